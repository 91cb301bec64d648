// Bexund driven from outside: the two slots' buttons, the counting lists, failures and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>

#include "Driver.h"

using namespace bexund;

namespace {

DWORD WINAPI DoNothing(void*) { return 0; }

// How far an entry may come from its second: a loaded machine's wake-up of the worker.
constexpr DWORD kTickToleranceMs = 200;

// The most entries a worker started at `created` can have added by now.
size_t MostSince(DWORD created) { return (GetTickCount() - created + kTickToleranceMs) / 1000; }

class Bexund : public ::testing::Test {
protected:
    void SetUp() override {
        const Environment faults = Faults();
        app = std::make_unique<DialogProcess>(faults.empty() ? ExePath(kName) : SeamedExePath(kName), kName, faults);
        ASSERT_TRUE(app->Dialog());
    }

    // The faults the program starts with: none, or those of the test copy (build\seamed\).
    virtual Environment Faults() const { return {}; }

    std::unique_ptr<DialogProcess> app;
};

// The second and third worker creations fail, as when the system is out of memory.
class BexundFailingCreations : public Bexund {
    Environment Faults() const override { return Failing({{Fault::ThreadCreation, "2,3"}}); }
};

// The first suspend, the second resume and the first terminate are refused. Resume 1 is the
// create's own, 2 the first "Ativar"; the terminate's own stop is suspend 2.
class BexundRefusingEachOnce : public Bexund {
    Environment Faults() const override {
        return Failing({{Fault::ThreadSuspend, "1"}, {Fault::ThreadResume, "2"}, {Fault::ThreadTerminate, "1"}});
    }
};

// The create's own resume is refused.
class BexundRefusingTheFirstResume : public Bexund {
    Environment Faults() const override { return Failing({{Fault::ThreadResume, "1"}}); }
};

}  // namespace

TEST(BexundTemplate, ControlsInTabOrder) {
    const DialogTemplate t = ParseDialogTemplate(ResourceFile(ExePath(kName)).MainDialogBytes());
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD list = child | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    const DWORD on = child | WS_TABSTOP | BS_PUSHBUTTON, off = on | WS_DISABLED;
    // Each slot's group box, its list, and its buttons beside the list, in the page's order.
    std::vector<ExpectedItem> expected;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        const Slot& s = kSlots[i];
        expected.push_back({-1, L"Button", s.group, 13, s.groupY, 283, 110, child | BS_GROUPBOX});
        expected.push_back({s.list, L"ListBox", "", 25, s.listY, 204, 80, list});
        for (const SlotButton& b : kSlotButtons)
            expected.push_back({s.*b.id, L"Button", b.text, 239, b.y[i], 50, 14, b.whenEmpty ? on : off});
    }
    EXPECT_EQ(TemplateDifferences(t, expected), std::vector<std::string>{});
}

TEST_F(Bexund, StartsWithBothSlotsEmpty) {
    for (const Slot& s : kSlots) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(SlotButtons(*app, s), "empty");
        EXPECT_EQ(EntryCount(*app, s), 0u);
    }
}

// Entry n comes n seconds after the create. The looks at the list tell a window for the moment
// each entry showed, however late they come; each window must meet its second.
TEST_F(Bexund, CreateCountsAboutOnceASecondAndLeavesTheOtherSlotAlone) {
    int largestMiss = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kSlots[i].name);
        const Slot& s = kSlots[i];
        const Slot& other = kSlots[1 - i];
        size_t otherBefore = EntryCount(*app, other);
        std::string otherState = SlotButtons(*app, other);
        const DWORD pressed = GetTickCount();
        Press(*app, s.create);
        const DWORD created = GetTickCount();  // the worker started in between
        EXPECT_EQ(SlotButtons(*app, s), "live");
        std::vector<Reached> entries = WatchCount([&] { return EntryCount(*app, s); }, 4, pressed, 8000);
        ASSERT_EQ(entries.size(), 4u) << "the first four entries did not come";
        for (size_t n = 1; n <= 4; ++n) {
            const Reached& seen = entries[n - 1];
            // How soon and how late, from the press, entry n may show.
            const DWORD earliest = static_cast<DWORD>(n) * 1000 - kTickToleranceMs;
            const DWORD latest = created - pressed + static_cast<DWORD>(n) * 1000 + kTickToleranceMs;
            const DWORD seenBy = seen.by - pressed, missingAt = seen.notBefore - pressed;
            EXPECT_GE(seenBy, earliest) << "entry " << n << " showed by " << seenBy << " ms";
            EXPECT_LE(missingAt, latest) << "entry " << n << " still missing at " << missingAt << " ms";
            int miss = seenBy < earliest ? static_cast<int>(earliest - seenBy)
                                         : missingAt > latest ? static_cast<int>(missingAt - latest) : 0;
            largestMiss = std::max(largestMiss, miss);
        }
        EXPECT_GE(ExpectCountedFromOne(*app, s), 4u);
        EXPECT_EQ(SlotButtons(*app, other), otherState) << "other slot's buttons";
        if (i == 0) {
            EXPECT_EQ(EntryCount(*app, other), otherBefore) << "other slot's list";
        }
    }
    RecordProperty("largestMissMs", largestMiss);
}

TEST_F(Bexund, TwelveEntriesReadInTextOrder) {
    Press(*app, kSlots[0].create);
    ASSERT_TRUE(WaitForCount(*app, kSlots[0], 12));
    std::vector<std::wstring> entries = app->ListEntries(kSlots[0].list);
    // Whatever came after the twelfth, the first twelve keep their places among themselves.
    std::erase_if(entries, [](const std::wstring& e) { return std::wcstol(e.c_str(), nullptr, 10) > 12; });
    std::vector<std::wstring> expected = {L"1", L"10", L"11", L"12", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
    EXPECT_EQ(entries, expected);
}

TEST_F(Bexund, SuspendsStackAndResumeGoesOnWithTheNextNumber) {
    const Slot& s = kSlots[1];
    Press(*app, s.create);
    ASSERT_TRUE(WaitForCount(*app, s, 1));
    Press(*app, s.suspend);
    size_t n = EntryCount(*app, s);
    EXPECT_TRUE(StaysAt(*app, s, n)) << "suspended worker added";
    Press(*app, s.resume);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1));
    EXPECT_GE(ExpectCountedFromOne(*app, s, "a number skipped or repeated"), n + 1);

    // Two suspends need two resumes.
    Press(*app, s.suspend);
    Press(*app, s.suspend);
    n = EntryCount(*app, s);
    Press(*app, s.resume);
    EXPECT_TRUE(StaysAt(*app, s, n));
    Press(*app, s.resume);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1));

    // Resuming a running worker does nothing visible.
    Press(*app, s.resume);
    n = EntryCount(*app, s);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1));
    ExpectCountedFromOne(*app, s);
    EXPECT_TRUE(app->Boxes().empty());
    EXPECT_EQ(SlotButtons(*app, s), "live");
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

    const Slot& s = kSlots[0];
    Press(*app, s.create);
    ASSERT_TRUE(WaitForCount(*app, s, 1));
    // Each press handled before the next: a refused one would keep its box open.
    for (int i = 1; i <= accepted; ++i) {
        ASSERT_TRUE(app->ClickAndWait(s.suspend, 3000)) << "suspend " << i << " of " << accepted << " refused";
    }
    EXPECT_TRUE(app->Boxes().empty());
    ASSERT_TRUE(app->Click(s.suspend));
    EXPECT_EQ(app->TakeBox(), FailureText(kSuspendFailed, s, error));
    size_t n = EntryCount(*app, s);
    EXPECT_TRUE(StaysAt(*app, s, n));
    EXPECT_EQ(SlotButtons(*app, s), "live");
}

TEST_F(Bexund, TerminateEmptiesTheSlotKeepsTheListAndTheNextCreateStartsAtOne) {
    const Slot& s = kSlots[0];
    const Slot& other = kSlots[1];
    Press(*app, other.create);
    for (bool suspendedFirst : {false, true}) {
        DWORD pressed = GetTickCount();
        Press(*app, s.create);
        EXPECT_LE(EntryCount(*app, s), MostSince(pressed)) << "create empties the list";
        ASSERT_TRUE(WaitForCount(*app, s, 2));
        if (suspendedFirst) Press(*app, s.suspend);
        Press(*app, s.terminate);
        EXPECT_EQ(SlotButtons(*app, s), "empty");
        size_t n = EntryCount(*app, s);
        EXPECT_GE(n, 2u);
        EXPECT_TRUE(StaysAt(*app, s, n, 1500)) << "terminated worker added";
        EXPECT_EQ(ExpectCountedFromOne(*app, s, "list kept"), n);
    }
    DWORD pressed = GetTickCount();
    Press(*app, s.create);
    EXPECT_LE(EntryCount(*app, s), MostSince(pressed));
    ASSERT_TRUE(WaitForCount(*app, s, 1));
    ExpectCountedFromOne(*app, s);
    // The other slot counted on throughout and still obeys its buttons.
    EXPECT_GE(ExpectCountedFromOne(*app, other), 6u);
    Press(*app, other.terminate);
    EXPECT_EQ(SlotButtons(*app, other), "empty");
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(BexundFailingCreations, CreationFailureIsReportedWithTheListClearedAndTheButtonsUnchanged) {
    const Slot& s1 = kSlots[0];
    const Slot& s2 = kSlots[1];
    Press(*app, s1.create);
    ASSERT_TRUE(WaitForCount(*app, s1, 1));
    Press(*app, s1.terminate);
    ASSERT_TRUE(app->Click(s1.create));
    HWND box = app->WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    EXPECT_EQ(app->BoxText(box), FailureText(kCreateFailed, s1, ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(EntryCount(*app, s1), 0u) << "the list is emptied before the creation";
    app->PressOk(box);
    EXPECT_EQ(SlotButtons(*app, s1), "empty");

    ASSERT_TRUE(app->Click(s2.create));
    EXPECT_EQ(app->TakeBox(), FailureText(kCreateFailed, s2, ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(SlotButtons(*app, s2), "empty");
    // The slot works again once creation succeeds.
    Press(*app, s2.create);
    EXPECT_EQ(SlotButtons(*app, s2), "live");
    ASSERT_TRUE(WaitForCount(*app, s2, 1));
    ExpectCountedFromOne(*app, s2);
    EXPECT_EQ(EntryCount(*app, s1), 0u);
}

class BexundClosing : public ::testing::TestWithParam<CloseWay> {};

TEST_P(BexundClosing, EndsPromptlyWhateverTheWorkersDo) {
    const CloseWay& way = GetParam();
    // Moments after the first entries of both slots: sleeping, around the next tick (when both
    // workers add), and with both workers suspended.
    struct Moment {
        const char* name;
        int afterFirstMs;
        bool suspend;
    } moments[] = {{"sleeping", 500, false},   {"adding, -40 ms", 960, false}, {"adding, -10 ms", 990, false},
                   {"adding, +5 ms", 1005, false}, {"adding, +30 ms", 1030, false}, {"suspended", 1300, true}};
    const size_t n = std::size(moments);
    const Slot& s1 = kSlots[0];
    const Slot& s2 = kSlots[1];
    // One program for each moment, all at once.
    std::vector<std::unique_ptr<DialogProcess>> apps;
    for (size_t m = 0; m < n; ++m) {
        apps.push_back(std::make_unique<DialogProcess>(ExePath(kName), kName));
        ASSERT_TRUE(apps.back()->Dialog());
    }
    for (auto& app : apps) ASSERT_TRUE(app->ClickAndWait(s1.create) && app->ClickAndWait(s2.create));
    // When both first entries had shown, as the looks tell: after firstNotBefore, by firstBy.
    std::vector<DWORD> firstNotBefore(n, GetTickCount()), firstBy(n, 0);
    std::vector<bool> closed(n, false), suspended(n, false);
    std::vector<size_t> countsSuspended[2] = {std::vector<size_t>(n), std::vector<size_t>(n)};
    const DWORD created = GetTickCount();
    for (size_t done = 0; done < n;) {
        ASSERT_LT(GetTickCount() - created, 10000u) << way.name << ": a worker never added its first entry";
        for (size_t m = 0; m < n; ++m) {
            DialogProcess& app = *apps[m];
            const Moment& moment = moments[m];
            std::string what = std::string(way.name) + " while " + moment.name;
            if (closed[m]) continue;
            if (!firstBy[m]) {
                DWORD lookStart = GetTickCount();
                bool both = EntryCount(app, s1) >= 1 && EntryCount(app, s2) >= 1;
                if (both)
                    firstBy[m] = GetTickCount();
                else
                    firstNotBefore[m] = lookStart;
                continue;
            }
            DWORD since = GetTickCount() - firstBy[m];
            if (moment.suspend && since >= 200 && !suspended[m]) {
                ASSERT_TRUE(app.ClickAndWait(s1.suspend) && app.ClickAndWait(s2.suspend)) << what;
                ASSERT_TRUE(app.Boxes().empty()) << what;
                countsSuspended[0][m] = EntryCount(app, s1);
                countsSuspended[1][m] = EntryCount(app, s2);
                suspended[m] = true;
                continue;
            }
            if (since < static_cast<DWORD>(moment.afterFirstMs)) continue;
            // Both workers live; the suspended ones have let their tick pass without adding.
            ASSERT_TRUE(app.IsEnabled(s1.terminate) && app.IsEnabled(s2.terminate)) << what;
            ASSERT_GE(EntryCount(app, s2), 1u) << what;
            if (moment.suspend) {
                ASSERT_EQ(EntryCount(app, s1), countsSuspended[0][m]) << what << ": slot 1 added while suspended";
                ASSERT_EQ(EntryCount(app, s2), countsSuspended[1][m]) << what << ": slot 2 added while suspended";
            } else if (GetTickCount() - firstNotBefore[m] < 1000 - kTickToleranceMs) {
                // Looked at well before the next second of the first entries.
                ASSERT_EQ(EntryCount(app, s1), 1u) << what << ": the next tick came early";
            }
            // The keys go to a list that has the focus: Criar leaves it on a push button,
            // which Enter would press.
            HWND focus = app.Item(way.key == CloseKey::Enter ? s2.list : s1.list);
            app.FocusOn(focus);
            CloseDialog(app, way, focus);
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

INSTANTIATE_TEST_SUITE_P(EachWay, BexundClosing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Bexund, RandomUseKeepsTheDialogAnsweringAndEveryListCountingFromOne) {
    std::mt19937 random(GetTickCount());
    // What each slot should be, by the test's own account of its presses, and what it showed.
    struct Expected {
        SlotModel model;
        size_t count = 0;          // entries when last seen
        DWORD countingSince = 0;   // when it last started counting or showed a new entry
        bool confirmed = false;    // a new entry showed since then
    } slot[2];
    const DWORD kNewEntryMs = 2500;
    int creationFailures = 0;
    // A live, unsuspended slot shows a new entry within kNewEntryMs of starting to count.
    auto checkCounting = [&](int i, bool waitForIt) {
        Expected& e = slot[i];
        if (!e.model.Counting()) return;
        auto grew = [&] { return EntryCount(*app, kSlots[i]) > e.count; };
        DWORD left = kNewEntryMs - std::min(kNewEntryMs, GetTickCount() - e.countingSince);
        if (grew() || (waitForIt || left == 0 ? WaitUntil(grew, left) : false)) {
            e.count = EntryCount(*app, kSlots[i]);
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
        const Slot& s = kSlots[i];
        Expected& e = slot[i];
        int action = random() % 4;
        int id = e.model.live ? (action == 0 ? s.terminate : action == 1 ? s.suspend : s.resume) : s.create;
        // A period of counting is checked before a press ends it.
        if (id == s.terminate || id == s.suspend) {
            ASSERT_NO_FATAL_FAILURE(checkCounting(i, !e.confirmed));
        }
        ++steps;
        std::wstring box;
        ASSERT_TRUE(app->ClickAndTakeAnyBox(id, &box)) << "step " << steps << ": no answer";
        if (!box.empty()) {
            // Wine frees nothing of a terminated thread, so creation fails after enough cycles.
            ASSERT_EQ(box.rfind(FailurePrefix(kCreateFailed, s), 0), 0u)
                << "step " << steps << ": " << testing::PrintToString(box);
            ASSERT_EQ(id, s.create) << "step " << steps;
            e = Expected{};  // the list was cleared before the creation
            ++creationFailures;
        } else {
            const SlotModel before = e.model;
            Pressed(e.model, s, id);
            if (e.model.Counting() && !before.Counting()) {
                // Created, with its list cleared, or resumed for the last time.
                e.count = before.live ? EntryCount(*app, s) : 0;
                e.countingSince = GetTickCount();
                e.confirmed = false;
            } else if (id == s.suspend || id == s.terminate) {
                e.count = EntryCount(*app, s);
            }
        }
        Sleep(random() % 400);
        ASSERT_TRUE(app->Answers(kTimeout.answer)) << "dialog stopped answering at step " << steps;
        ASSERT_TRUE(app->Boxes().empty()) << "step " << steps;
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(SlotButtons(*app, kSlots[k]), ShownButtons(slot[k].model)) << "step " << steps;
            auto entries = app->ListEntries(kSlots[k].list);
            ASSERT_EQ(entries, CountedEntries(entries.size())) << "step " << steps;
            if (!slot[k].model.Counting()) {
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
    const Slot& s = kSlots[0];
    int cycles = 0;
    std::wstring failure;
    DWORD start = GetTickCount();
    while (cycles < 3000 && GetTickCount() - start < 40000) {
        ASSERT_TRUE(app->Click(s.create));
        bool settled = WaitUntil([&] { return SlotButtons(*app, s) == "live" || !app->Boxes().empty(); }, kTimeout.shows, 1);
        ASSERT_TRUE(settled) << "cycle " << cycles;
        if (!app->Boxes().empty()) {
            failure = app->TakeBox();
            break;
        }
        Press(*app, s.terminate);
        ASSERT_EQ(SlotButtons(*app, s), "empty");
        ++cycles;
    }
    RecordProperty("cycles", cycles);
    if (failure.empty()) return;  // the system kept up (Windows frees terminated threads)
    // Under Wine the memory of terminated threads is never freed: creation fails at last, and
    // that is reported like any other failure, with the slot left empty and its list cleared.
    std::wstring prefix = FailurePrefix(kCreateFailed, s);
    ASSERT_EQ(failure.rfind(prefix, 0), 0u) << "box: " << testing::PrintToString(failure);
    EXPECT_GT(std::stoi(failure.substr(prefix.size())), 0);
    EXPECT_EQ(SlotButtons(*app, s), "empty");
    EXPECT_EQ(EntryCount(*app, s), 0u);
    EXPECT_TRUE(app->Answers());
}

TEST_F(BexundRefusingEachOnce, RefusedSuspendResumeAndTerminateAreReportedAndChangeNothing) {
    const Slot& s = kSlots[0];
    Press(*app, s.create);
    ASSERT_TRUE(WaitForCount(*app, s, 1));

    ASSERT_TRUE(app->Click(s.suspend));
    EXPECT_EQ(app->TakeBox(), FailureText(kSuspendFailed, s, ERROR_ACCESS_DENIED));
    size_t n = EntryCount(*app, s);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1)) << "a refused suspend stopped the worker";

    Press(*app, s.suspend);
    n = EntryCount(*app, s);
    ASSERT_TRUE(app->Click(s.resume));
    EXPECT_EQ(app->TakeBox(), FailureText(kResumeFailed, s, ERROR_ACCESS_DENIED));
    EXPECT_TRUE(StaysAt(*app, s, n)) << "a refused resume started the worker";
    Press(*app, s.resume);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1));

    ASSERT_TRUE(app->Click(s.terminate));
    EXPECT_EQ(app->TakeBox(), FailureText(kTerminateFailed, s, ERROR_ACCESS_DENIED));
    EXPECT_EQ(SlotButtons(*app, s), "live");
    n = EntryCount(*app, s);
    ASSERT_TRUE(WaitForCount(*app, s, n + 1)) << "a refused terminate left the worker stopped";
    Press(*app, s.terminate);
    EXPECT_EQ(SlotButtons(*app, s), "empty");
    ExpectCountedFromOne(*app, s);
}

TEST_F(BexundRefusingTheFirstResume, ARefusedResumeInsideCreateGoesUnreportedAndAtivarStartsTheWorker) {
    const Slot& s = kSlots[1];
    Press(*app, s.create);
    EXPECT_EQ(SlotButtons(*app, s), "live");
    EXPECT_TRUE(StaysAt(*app, s, 0));
    EXPECT_TRUE(app->Boxes().empty());
    Press(*app, s.resume);
    ASSERT_TRUE(WaitForCount(*app, s, 1));
    ExpectCountedFromOne(*app, s);
}
