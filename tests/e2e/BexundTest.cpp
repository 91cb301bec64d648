// Bexund driven from outside: the two slots' buttons, the counting lists, failures and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>

#include "Driver.h"
#include "Resources.h"

namespace {

struct SlotIds {
    int list, create, suspend, resume, terminate;
    const char* name;  // "thread1" or "thread2"
};

const SlotIds kSlots[2] = {
    {1000, 1001, 1002, 1003, 1004, "thread1"},
    {1005, 1006, 1007, 1008, 1009, "thread2"},
};

std::wstring W(const std::string& s) { return From1252(s); }

std::wstring Failure(const std::string& message, DWORD error) {
    return W(message + ": " + std::to_string(static_cast<int>(error)));
}

std::vector<std::wstring> Counted(size_t n) { return CountedEntries(n); }

DWORD WINAPI DoNothing(void*) { return 0; }

class Bexund : public ::testing::Test {
protected:
    void SetUp() override { Start(BuildFolder() + "\\Bexund.exe", {}); }

    void Start(const std::string& exe, const DialogProcess::Environment& env) {
        app = std::make_unique<DialogProcess>(exe, "Bexund", env);
        ASSERT_TRUE(app->Dialog());
    }

    size_t Count(const SlotIds& s) { return app->ListEntries(s.list).size(); }

    // Waits until the slot's list has at least n entries.
    bool WaitForCount(const SlotIds& s, size_t n, DWORD timeoutMs = 0) {
        return WaitUntil([&] { return Count(s) >= n; }, timeoutMs ? timeoutMs : 3000 + 1500 * static_cast<DWORD>(n));
    }

    // "empty": only Criar takes clicks; "live": only the other three do.
    std::string ButtonState(const SlotIds& s) {
        bool c = app->IsEnabled(s.create), su = app->IsEnabled(s.suspend), r = app->IsEnabled(s.resume),
             t = app->IsEnabled(s.terminate);
        if (c && !su && !r && !t) return "empty";
        if (!c && su && r && t) return "live";
        return "mixed";
    }

    // Clicks and waits until the dialog has handled the click.
    void Press(int id) { ASSERT_TRUE(app->ClickAndWait(id)) << "button " << id << " disabled or no answer"; }

    // The count stays the same for a while: the worker is not adding.
    bool StaysAt(const SlotIds& s, size_t n, DWORD ms = 2300) {
        Sleep(ms);
        return Count(s) == n;
    }

    std::unique_ptr<DialogProcess> app;
};

}  // namespace

TEST(BexundTemplate, ControlsInTabOrder) {
    ResourceFile file(BuildFolder() + "\\Bexund.exe");
    DialogTemplate t = ParseDialogTemplate(file.Bytes(RT_DIALOG, MAKEINTRESOURCEA(102)));
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD list = child | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    const DWORD on = child | WS_TABSTOP | BS_PUSHBUTTON, off = on | WS_DISABLED;
    const std::vector<ExpectedItem> expected = {
        {-1, L"Button", "Thread1", 13, 23, 283, 110, child | BS_GROUPBOX},
        {1000, L"ListBox", "", 25, 37, 204, 80, list},
        {1001, L"Button", "&Criar", 239, 40, 50, 14, on},
        {1002, L"Button", "&Suspender", 239, 62, 50, 14, off},
        {1003, L"Button", "&Ativar", 239, 84, 50, 14, off},
        {1004, L"Button", "&Terminar", 239, 106, 50, 14, off},
        {-1, L"Button", "Thread2", 13, 143, 283, 110, child | BS_GROUPBOX},
        {1005, L"ListBox", "", 25, 158, 204, 80, list},
        {1006, L"Button", "&Criar", 239, 161, 50, 14, on},
        {1007, L"Button", "&Suspender", 239, 183, 50, 14, off},
        {1008, L"Button", "&Ativar", 239, 205, 50, 14, off},
        {1009, L"Button", "&Terminar", 239, 226, 50, 14, off},
    };
    EXPECT_EQ(TemplateDifferences(t, expected), std::vector<std::string>{});
}

TEST_F(Bexund, StartsWithBothSlotsEmpty) {
    for (const SlotIds& s : kSlots) {
        EXPECT_EQ(ButtonState(s), "empty") << s.name;
        EXPECT_EQ(Count(s), 0u) << s.name;
    }
}

// How far a gap between two entries may be from a second: the poll, and a loaded machine.
constexpr DWORD kTickToleranceMs = 200;

TEST_F(Bexund, CreateCountsAboutOnceASecondAndLeavesTheOtherSlotAlone) {
    int largestMiss = 0;
    for (int i = 0; i < 2; ++i) {
        const SlotIds& s = kSlots[i];
        const SlotIds& other = kSlots[1 - i];
        size_t otherBefore = Count(other);
        std::string otherState = ButtonState(other);
        Press(s.create);
        DWORD at[5] = {GetTickCount()};
        EXPECT_EQ(ButtonState(s), "live") << s.name;
        // The moment each of the first four entries shows, from the create on.
        for (size_t n = 1; n <= 4; ++n) {
            ASSERT_TRUE(WaitUntil([&] { return Count(s) >= n; }, 3000, 5)) << s.name << " entry " << n;
            at[n] = GetTickCount();
            EXPECT_EQ(Count(s), n) << s.name << ": more than one entry at a time";
        }
        for (int n = 1; n <= 4; ++n) {
            EXPECT_NEAR(static_cast<double>(at[n] - at[n - 1]), 1000.0, kTickToleranceMs)
                << s.name << ": entry " << n << " after " << at[n] - at[n - 1] << " ms";
            largestMiss = std::max(largestMiss, std::abs(static_cast<int>(at[n] - at[n - 1]) - 1000));
        }
        EXPECT_EQ(app->ListEntries(s.list), Counted(4)) << s.name;
        EXPECT_EQ(ButtonState(other), otherState) << "other slot's buttons";
        if (i == 0) {
            EXPECT_EQ(Count(other), otherBefore) << "other slot's list";
        }
    }
    RecordProperty("largestMissMs", largestMiss);
}

TEST_F(Bexund, TwelveEntriesReadInTextOrder) {
    Press(kSlots[0].create);
    ASSERT_TRUE(WaitForCount(kSlots[0], 12));
    std::vector<std::wstring> expected = {L"1", L"10", L"11", L"12", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
    EXPECT_EQ(app->ListEntries(kSlots[0].list), expected);
}

TEST_F(Bexund, SuspendsStackAndResumeGoesOnWithTheNextNumber) {
    const SlotIds& s = kSlots[1];
    Press(s.create);
    ASSERT_TRUE(WaitForCount(s, 1));
    Press(s.suspend);
    size_t n = Count(s);
    EXPECT_TRUE(StaysAt(s, n)) << "suspended worker added";
    Press(s.resume);
    ASSERT_TRUE(WaitForCount(s, n + 1));
    EXPECT_EQ(app->ListEntries(s.list), Counted(n + 1)) << "a number skipped or repeated";

    // Two suspends need two resumes.
    Press(s.suspend);
    Press(s.suspend);
    n = Count(s);
    Press(s.resume);
    EXPECT_TRUE(StaysAt(s, n));
    Press(s.resume);
    ASSERT_TRUE(WaitForCount(s, n + 1));

    // Resuming a running worker does nothing visible.
    Press(s.resume);
    n = Count(s);
    ASSERT_TRUE(WaitForCount(s, n + 1));
    EXPECT_EQ(app->ListEntries(s.list), Counted(Count(s)));
    EXPECT_TRUE(app->Boxes().empty());
    EXPECT_EQ(ButtonState(s), "live");
}

TEST_F(Bexund, SuspendPastTheSystemsLimitIsReportedAndTheWorkerStaysSuspended) {
    // How many suspends the system takes, and what it says to one more.
    HANDLE own = CreateThread(nullptr, 0, &DoNothing, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(own);
    int accepted = 1;  // created suspended
    DWORD error = 0;
    for (;;) {
        if (SuspendThread(own) == static_cast<DWORD>(-1)) {
            error = GetLastError();
            break;
        }
        ++accepted;
        ASSERT_LT(accepted, 100000);
    }
    TerminateThread(own, 0);
    CloseHandle(own);

    const SlotIds& s = kSlots[0];
    Press(s.create);
    ASSERT_TRUE(WaitForCount(s, 1));
    // Each press handled before the next: a refused one would keep its box open.
    for (int i = 1; i <= accepted; ++i) {
        ASSERT_TRUE(app->ClickAndWait(s.suspend, 3000)) << "suspend " << i << " of " << accepted << " refused";
    }
    EXPECT_TRUE(app->Boxes().empty());
    ASSERT_TRUE(app->Click(s.suspend));
    EXPECT_EQ(app->TakeBox(), Failure("Erro ao tentar suspender thread1", error));
    size_t n = Count(s);
    EXPECT_TRUE(StaysAt(s, n));
    EXPECT_EQ(ButtonState(s), "live");
}

TEST_F(Bexund, TerminateEmptiesTheSlotKeepsTheListAndTheNextCreateStartsAtOne) {
    const SlotIds& s = kSlots[0];
    const SlotIds& other = kSlots[1];
    Press(other.create);
    for (bool suspendedFirst : {false, true}) {
        Press(s.create);
        EXPECT_EQ(Count(s), 0u) << "create empties the list";
        ASSERT_TRUE(WaitForCount(s, 2));
        if (suspendedFirst) Press(s.suspend);
        Press(s.terminate);
        EXPECT_EQ(ButtonState(s), "empty");
        size_t n = Count(s);
        EXPECT_GE(n, 2u);
        EXPECT_TRUE(StaysAt(s, n, 1500)) << "terminated worker added";
        EXPECT_EQ(app->ListEntries(s.list), Counted(n)) << "list kept";
    }
    Press(s.create);
    EXPECT_EQ(Count(s), 0u);
    ASSERT_TRUE(WaitForCount(s, 1));
    EXPECT_EQ(app->ListEntries(s.list), Counted(1));
    // The other slot counted on throughout and still obeys its buttons.
    EXPECT_EQ(app->ListEntries(other.list), Counted(Count(other)));
    EXPECT_GE(Count(other), 6u);
    Press(other.terminate);
    EXPECT_EQ(ButtonState(other), "empty");
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(Bexund, CreationFailureIsReportedWithTheListClearedAndTheButtonsUnchanged) {
    app.reset();
    // The second and third worker creations fail, as when the system is out of memory.
    Start(BuildFolder() + "\\seamed\\Bexund.exe", {{"FAIL_THREAD_CREATION", "2,3"}});
    const SlotIds& s1 = kSlots[0];
    const SlotIds& s2 = kSlots[1];
    Press(s1.create);
    ASSERT_TRUE(WaitForCount(s1, 1));
    Press(s1.terminate);
    ASSERT_TRUE(app->Click(s1.create));
    HWND box = app->WaitForBox(5000);
    ASSERT_TRUE(box);
    EXPECT_EQ(app->BoxText(box), W("N\xE3o foi poss\xEDvel criar a thread1: 8"));
    EXPECT_EQ(Count(s1), 0u) << "the list is emptied before the creation";
    app->PressOk(box);
    EXPECT_EQ(ButtonState(s1), "empty");

    ASSERT_TRUE(app->Click(s2.create));
    EXPECT_EQ(app->TakeBox(), W("N\xE3o foi poss\xEDvel criar a thread2: 8"));
    EXPECT_EQ(ButtonState(s2), "empty");
    // The slot works again once creation succeeds.
    Press(s2.create);
    EXPECT_EQ(ButtonState(s2), "live");
    ASSERT_TRUE(WaitForCount(s2, 1));
    EXPECT_EQ(app->ListEntries(s2.list), Counted(1));
    EXPECT_EQ(Count(s1), 0u);
}

TEST(BexundClosing, EveryWayEndsPromptlyWhateverTheWorkersDo) {
    struct Way {
        const char* name;
        void (*close)(DialogProcess&);
    } ways[] = {
        {"Escape", [](DialogProcess& a) { a.PressKey(VK_ESCAPE, a.Item(1000)); }},
        {"Alt+F4", [](DialogProcess& a) { a.PressAltF4(a.Item(1000)); }},
        {"Enter in list 2", [](DialogProcess& a) {
             a.FocusOn(a.Item(1005));
             a.PressKey(VK_RETURN, a.Item(1005));
         }},
        {"Close", [](DialogProcess& a) { a.CloseCommand(); }},
    };
    // Moments after the first entry of slot 1: sleeping, around the next tick (when both workers
    // add), and with both workers suspended.
    struct Moment {
        const char* name;
        int afterFirstMs;
        bool suspend;
    } moments[] = {{"sleeping", 500, false},   {"adding, -40 ms", 960, false}, {"adding, -10 ms", 990, false},
                   {"adding, +5 ms", 1005, false}, {"adding, +30 ms", 1030, false}, {"suspended", 1300, true}};
    const size_t n = std::size(moments);
    auto count = [](DialogProcess& a, int list) { return SendMessageW(a.Item(list), LB_GETCOUNT, 0, 0); };
    for (const Way& way : ways) {
        // One program for each moment, all at once.
        std::vector<std::unique_ptr<DialogProcess>> apps;
        for (size_t m = 0; m < n; ++m) {
            apps.push_back(std::make_unique<DialogProcess>(BuildFolder() + "\\Bexund.exe", "Bexund"));
            ASSERT_TRUE(apps.back()->Dialog());
        }
        for (auto& app : apps) ASSERT_TRUE(app->ClickAndWait(1001) && app->ClickAndWait(1006));
        std::vector<DWORD> first(n, 0);
        std::vector<bool> closed(n, false), suspended(n, false);
        const DWORD created = GetTickCount();
        for (size_t done = 0; done < n;) {
            ASSERT_LT(GetTickCount() - created, 10000u) << way.name << ": a worker never added its first entry";
            for (size_t m = 0; m < n; ++m) {
                DialogProcess& app = *apps[m];
                const Moment& moment = moments[m];
                std::string what = std::string(way.name) + " while " + moment.name;
                if (closed[m]) continue;
                if (!first[m]) {
                    if (count(app, 1000) >= 1) first[m] = GetTickCount();
                    continue;
                }
                DWORD since = GetTickCount() - first[m];
                if (moment.suspend && since >= 200 && !suspended[m]) {
                    ASSERT_TRUE(app.ClickAndWait(1002) && app.ClickAndWait(1007)) << what;
                    ASSERT_TRUE(app.Boxes().empty()) << what;
                    suspended[m] = true;
                    continue;
                }
                if (since < static_cast<DWORD>(moment.afterFirstMs)) continue;
                // Both workers live; the suspended ones have let their tick pass without adding.
                ASSERT_TRUE(app.IsEnabled(1004) && app.IsEnabled(1009)) << what;
                ASSERT_GE(count(app, 1005), 1) << what;
                if (moment.suspend) {
                    ASSERT_EQ(count(app, 1000), 1) << what << ": slot 1 added while suspended";
                    ASSERT_LE(count(app, 1005), 2) << what;
                } else if (moment.afterFirstMs < 900) {
                    ASSERT_EQ(count(app, 1000), 1) << what << ": the next tick came early";
                }
                way.close(app);
                closed[m] = true;
                ++done;
            }
            Sleep(1);
        }
        for (size_t m = 0; m < n; ++m) {
            DWORD code = 1;
            EXPECT_TRUE(apps[m]->WaitForExit(3000, &code)) << way.name << " while " << moments[m].name;
            EXPECT_EQ(code, 0u) << way.name << " while " << moments[m].name;
        }
    }
}

TEST_F(Bexund, RandomUseKeepsTheDialogAnsweringAndEveryListCountingFromOne) {
    std::mt19937 random(GetTickCount());
    // What each slot should be, by the test's own account of its presses.
    struct Expected {
        bool live = false;
        int suspends = 0;
        size_t count = 0;          // entries when last seen
        DWORD countingSince = 0;   // when it last started counting or showed a new entry
        bool confirmed = false;    // a new entry showed since then
    } slot[2];
    const DWORD kNewEntryMs = 2500;
    int creationFailures = 0;
    // A live, unsuspended slot shows a new entry within kNewEntryMs of starting to count.
    auto checkCounting = [&](int i, bool waitForIt) {
        Expected& e = slot[i];
        if (!e.live || e.suspends > 0) return;
        auto grew = [&] { return Count(kSlots[i]) > e.count; };
        DWORD left = kNewEntryMs - std::min(kNewEntryMs, GetTickCount() - e.countingSince);
        if (grew() || (waitForIt || left == 0 ? WaitUntil(grew, left) : false)) {
            e.count = Count(kSlots[i]);
            e.countingSince = GetTickCount();
            e.confirmed = true;
        } else if (waitForIt || left == 0) {
            FAIL() << kSlots[i].name << ": live and not suspended, no new entry for " << kNewEntryMs << " ms";
        }
    };
    DWORD start = GetTickCount();
    int steps = 0;
    while (GetTickCount() - start < 25000) {
        int i = random() % 2;
        const SlotIds& s = kSlots[i];
        Expected& e = slot[i];
        int action = random() % 4;
        int id = e.live ? (action == 0 ? s.terminate : action == 1 ? s.suspend : s.resume) : s.create;
        // A period of counting is checked before a press ends it.
        if (id == s.terminate || id == s.suspend) {
            ASSERT_NO_FATAL_FAILURE(checkCounting(i, !e.confirmed));
        }
        ++steps;
        if (!app->ClickAndWait(id, 3000)) {
            // Wine frees nothing of a terminated thread, so creation fails after enough cycles.
            std::wstring text = app->TakeBox(3000);
            ASSERT_EQ(text.rfind(W("N\xE3o foi poss\xEDvel criar a ") + W(s.name) + L": ", 0), 0u)
                << "step " << steps << ": " << testing::PrintToString(text);
            ASSERT_EQ(id, s.create) << "step " << steps;
            e = Expected{};  // the list was cleared before the creation
            ++creationFailures;
        } else if (id == s.create) {
            e = Expected{true, 0, 0, GetTickCount(), false};
        } else if (id == s.terminate) {
            e = Expected{false, 0, Count(s), 0, false};
        } else if (id == s.suspend) {
            ++e.suspends;
            e.count = Count(s);
        } else if (e.suspends > 0 && --e.suspends == 0) {
            e.count = Count(s);
            e.countingSince = GetTickCount();
            e.confirmed = false;
        }
        Sleep(random() % 400);
        ASSERT_TRUE(app->Answers(5000)) << "dialog stopped answering at step " << steps;
        ASSERT_TRUE(app->Boxes().empty()) << "step " << steps;
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(ButtonState(kSlots[k]), slot[k].live ? "live" : "empty") << "step " << steps;
            auto entries = app->ListEntries(kSlots[k].list);
            ASSERT_EQ(entries, Counted(entries.size())) << "step " << steps;
            if (!slot[k].live || slot[k].suspends > 0) {
                ASSERT_EQ(entries.size(), slot[k].count) << kSlots[k].name << " added while stopped, step " << steps;
            }
            ASSERT_NO_FATAL_FAILURE(checkCounting(k, false)) << "step " << steps;
        }
    }
    for (int k = 0; k < 2; ++k) ASSERT_NO_FATAL_FAILURE(checkCounting(k, true));
    DWORD code;
    EXPECT_FALSE(app->WaitForExit(0, &code));
    RecordProperty("steps", steps);
    RecordProperty("creationFailures", creationFailures);
}

TEST_F(Bexund, ManyCreateTerminateCyclesStayConsistentUntilCreationFails) {
    const SlotIds& s = kSlots[0];
    int cycles = 0;
    std::wstring failure;
    DWORD start = GetTickCount();
    while (cycles < 3000 && GetTickCount() - start < 40000) {
        ASSERT_TRUE(app->Click(s.create));
        bool settled = WaitUntil([&] { return ButtonState(s) == "live" || !app->Boxes().empty(); }, 5000, 1);
        ASSERT_TRUE(settled) << "cycle " << cycles;
        if (!app->Boxes().empty()) {
            failure = app->TakeBox();
            break;
        }
        Press(s.terminate);
        ASSERT_EQ(ButtonState(s), "empty");
        ++cycles;
    }
    RecordProperty("cycles", cycles);
    if (failure.empty()) return;  // the system kept up (Windows frees terminated threads)
    // Under Wine the memory of terminated threads is never freed: creation fails at last, and
    // that is reported like any other failure, with the slot left empty and its list cleared.
    std::wstring prefix = W("N\xE3o foi poss\xEDvel criar a thread1: ");
    ASSERT_EQ(failure.rfind(prefix, 0), 0u) << "box: " << testing::PrintToString(failure);
    EXPECT_GT(std::stoi(failure.substr(prefix.size())), 0);
    EXPECT_EQ(ButtonState(s), "empty");
    EXPECT_EQ(Count(s), 0u);
    EXPECT_TRUE(app->Answers());
}

TEST_F(Bexund, RefusedSuspendResumeAndTerminateAreReportedAndChangeNothing) {
    app.reset();
    // Resume 1 is the create's own, 2 the first "Ativar"; the terminate's own stop is suspend 2.
    Start(BuildFolder() + "\\seamed\\Bexund.exe",
          {{"FAIL_THREAD_SUSPEND", "1"}, {"FAIL_THREAD_RESUME", "2"}, {"FAIL_THREAD_TERMINATE", "1"}});
    const SlotIds& s = kSlots[0];
    Press(s.create);
    ASSERT_TRUE(WaitForCount(s, 1));

    ASSERT_TRUE(app->Click(s.suspend));
    EXPECT_EQ(app->TakeBox(), W("Erro ao tentar suspender thread1: 5"));
    size_t n = Count(s);
    ASSERT_TRUE(WaitForCount(s, n + 1)) << "a refused suspend stopped the worker";

    Press(s.suspend);
    n = Count(s);
    ASSERT_TRUE(app->Click(s.resume));
    EXPECT_EQ(app->TakeBox(), W("Erro ao tentar ativar thread1: 5"));
    EXPECT_TRUE(StaysAt(s, n)) << "a refused resume started the worker";
    Press(s.resume);
    ASSERT_TRUE(WaitForCount(s, n + 1));

    ASSERT_TRUE(app->Click(s.terminate));
    EXPECT_EQ(app->TakeBox(), W("Erro ao tentar terminar thread1: 5"));
    EXPECT_EQ(ButtonState(s), "live");
    n = Count(s);
    ASSERT_TRUE(WaitForCount(s, n + 1)) << "a refused terminate left the worker stopped";
    Press(s.terminate);
    EXPECT_EQ(ButtonState(s), "empty");
    EXPECT_EQ(app->ListEntries(s.list), Counted(Count(s)));
}

TEST_F(Bexund, ARefusedResumeInsideCreateGoesUnreportedAndAtivarStartsTheWorker) {
    app.reset();
    Start(BuildFolder() + "\\seamed\\Bexund.exe", {{"FAIL_THREAD_RESUME", "1"}});
    const SlotIds& s = kSlots[1];
    Press(s.create);
    EXPECT_EQ(ButtonState(s), "live");
    EXPECT_TRUE(StaysAt(s, 0));
    EXPECT_TRUE(app->Boxes().empty());
    Press(s.resume);
    ASSERT_TRUE(WaitForCount(s, 1));
    EXPECT_EQ(app->ListEntries(s.list), Counted(1));
}
