// Closing at random moments, rapid clicking, and handle use over many cycles, for the three
// programs. Each test is bounded in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "Driver.h"

namespace {

std::string Exe(const char* name) { return ExePath(name); }

using CloseWay = std::function<void(DialogProcess&, HWND focus)>;

const std::pair<const char*, CloseWay> kCloseWays[] = {
    {"Escape", [](DialogProcess& a, HWND f) { a.PressKey(VK_ESCAPE, f); }},
    {"Alt+F4", [](DialogProcess& a, HWND f) { a.PressAltF4(f); }},
    {"Enter", [](DialogProcess& a, HWND f) { a.PressKey(VK_RETURN, f); }},
    {"Close", [](DialogProcess& a, HWND) { a.CloseCommand(); }},
};

// Closes the dialog one random way and expects the process to end within 2 s, by itself.
void CloseAndExpectPromptEnd(DialogProcess& app, HWND focus, std::mt19937& random, const std::string& when) {
    auto& way = kCloseWays[random() % std::size(kCloseWays)];
    way.second(app, focus);
    DWORD code = 1;
    ASSERT_TRUE(app.WaitForExit(2000, &code)) << way.first << " " << when << ": still running (a box or a hang)";
    EXPECT_EQ(code, 0u) << way.first << " " << when << ": ended abnormally";
}

// Handles open in another process, found by trying to duplicate every possible handle value.
int HandleCount(HANDLE process) {
    int count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
        }
    }
    return count;
}

}  // namespace

TEST(CloseAtAnyMoment, VorlamWithARunningChild) {
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 12; ++round) {
        ScratchFolder probe;
        DialogProcess app(Exe("Vorlam"), "Vorlam", {{"PROBE_DIR", probe.Path()}});
        ASSERT_TRUE(app.Dialog());
        ASSERT_TRUE(app.Type(1000, Exe("exit_after") + " 20000 0"));
        app.Click(1001);
        Sleep(random() % 600);
        CloseAndExpectPromptEnd(app, app.Item(1000), random, "round " + std::to_string(round));
        WaitUntil([&] { return !probe.Files().empty(); }, 5000);
        for (auto& f : probe.Files())
            if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, std::strtoul(f.c_str(), nullptr, 10))) {
                TerminateProcess(h, 0);
                CloseHandle(h);
            }
    }
}

TEST(CloseAtAnyMoment, BexundWithWorkersSleepingAddingOrSuspended) {
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 16; ++round) {
        DialogProcess app(Exe("Bexund"), "Bexund");
        ASSERT_TRUE(app.Dialog());
        app.ClickAndWait(1001);
        app.ClickAndWait(1006);
        Sleep(random() % 2500);
        std::string when = "round " + std::to_string(round);
        if (random() % 3 == 0) {
            app.ClickAndWait(1002);
            when += ", slot 1 suspended";
        }
        // The keys go to a list that has the focus: Criar leaves it on a push button, which
        // Enter would press.
        HWND list = app.Item(random() % 2 ? 1000 : 1005);
        app.FocusOn(list);
        CloseAndExpectPromptEnd(app, list, random, when);
    }
}

TEST(CloseAtAnyMoment, MirdunWaitingOrMidPass) {
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 16; ++round) {
        DialogProcess app(Exe("Mirdun"), "Mirdun");
        ASSERT_TRUE(app.Dialog());
        bool racing = random() % 4 != 0;
        if (racing) app.ClickAndWait(1005);
        Sleep(random() % 1200);
        CloseAndExpectPromptEnd(app, app.Item(1005), random,
                                "round " + std::to_string(round) + (racing ? " mid-pass" : " waiting"));
    }
}

TEST(RapidClicking, BexundStaysAnsweringAndConsistent) {
    DialogProcess app(Exe("Bexund"), "Bexund");
    ASSERT_TRUE(app.Dialog());
    const int slots[2][5] = {{1000, 1001, 1002, 1003, 1004}, {1005, 1006, 1007, 1008, 1009}};
    std::mt19937 random(GetTickCount());
    int clicks = 0;
    DWORD start = GetTickCount();
    while (clicks < 500 && GetTickCount() - start < 40000) {
        const int* s = slots[random() % 2];
        std::vector<int> enabled;
        for (int b = 1; b < 5; ++b)
            if (app.IsEnabled(s[b])) enabled.push_back(s[b]);
        ASSERT_FALSE(enabled.empty());
        int id = enabled[random() % enabled.size()];
        // Sent, so that each click is handled before the next is chosen; a box makes it wait.
        if (!app.ClickAndWait(id, 2000)) {
            std::wstring box = app.TakeBox(3000);
            ASSERT_EQ(box.rfind(From1252("N\xE3o foi poss\xEDvel criar a thread"), 0), 0u) << "click " << clicks;
        }
        ++clicks;
        if (random() % 20 == 0) Sleep(random() % 1200);
    }
    ASSERT_TRUE(app.Answers());
    for (auto& s : slots) {
        bool live = !app.IsEnabled(s[1]);
        for (int b = 2; b < 5; ++b) EXPECT_EQ(app.IsEnabled(s[b]), live) << "slot with list " << s[0];
        auto entries = app.ListEntries(s[0]);
        EXPECT_EQ(entries, CountedEntries(entries.size())) << "slot with list " << s[0];
    }
    RecordProperty("clicks", clicks);
}

TEST(RapidClicking, MirdunStaysAnsweringWithBarsInRange) {
    DialogProcess app(Exe("Mirdun"), "Mirdun");
    ASSERT_TRUE(app.Dialog());
    std::mt19937 random(GetTickCount());
    const int lists[3] = {1000, 1002, 1004};
    const int sizes[3] = {4, 7, 7};
    for (int i = 0; i < 400; ++i) {
        if (random() % 3) {
            ASSERT_TRUE(app.ClickAndWait(1005));
        } else {
            int l = random() % 3;
            // Never the real-time class: on Windows it would starve the machine.
            int index = l == 0 ? 1 + random() % 3 : random() % sizes[l];
            ChooseListEntry(app.Dialog(), lists[l], index);
        }
        for (int bar : {1001, 1003}) {
            int pos = app.BarPosition(bar);
            ASSERT_TRUE(pos >= 0 && pos <= 10) << "bar " << bar << " at " << pos;
        }
        if (random() % 20 == 0) Sleep(random() % 300);
    }
    EXPECT_TRUE(app.Boxes().empty());
    // Once the last passes end, one more press still races both lanes: each bar shows 0, then 10.
    ASSERT_TRUE(WaitUntil([&] { return app.BarPosition(1001) == 10 && app.BarPosition(1003) == 10; }, 60000));
    bool emptied[2] = {false, false};
    auto emptiedThenFull = [&] {
        bool full = true;
        for (int i = 0; i < 2; ++i) {
            int pos = app.BarPosition(i ? 1003 : 1001);
            emptied[i] = emptied[i] || pos == 0;
            full = full && emptied[i] && pos == 10;
        }
        return full;
    };
    app.Click(1005);
    EXPECT_TRUE(WaitUntil(emptiedThenFull, 60000, 2)) << "emptied " << emptied[0] << emptied[1];
}

TEST(RapidClicking, VorlamStaysAnsweringAndShowsOnlyItsOwnTexts) {
    ScratchFolder probe;
    DialogProcess app(Exe("Vorlam"), "Vorlam", {{"PROBE_DIR", probe.Path()}});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Type(1000, Exe("exit_after") + " 30 0"));
    const std::wstring allowed[] = {L"Processo terminado!", From1252("Erro ao tentar terminar processo: "),
                                    From1252("Erro ao tentar esperar pelo t\xE9rmino do processo: "),
                                    From1252("Erro ao criar processo: ")};
    std::mt19937 random(GetTickCount());
    int boxes = 0;
    for (int i = 0; i < 300; ++i) {
        int id = 1001 + random() % 3;
        // Every handler without a box returns within a moment; a box keeps it waiting.
        if (!app.ClickAndWait(id, 300)) {
            std::wstring text = app.TakeBox(5000);
            bool known = std::any_of(std::begin(allowed), std::end(allowed),
                                     [&](const std::wstring& a) { return text.rfind(a, 0) == 0; });
            ASSERT_TRUE(known) << "click " << i << ": " << testing::PrintToString(text);
            ++boxes;
        }
    }
    EXPECT_TRUE(app.Answers());
    EXPECT_GT(boxes, 0);
    // Every child was a short one; none is left running for long.
    Sleep(500);
    for (auto& f : probe.Files()) {
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(f.c_str(), nullptr, 10));
        if (!h) continue;
        EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
        CloseHandle(h);
    }
}

TEST(Handles, BexundCreateTerminateCyclesLeaveTheHandleCountFlat) {
    DialogProcess app(Exe("Bexund"), "Bexund");
    ASSERT_TRUE(app.Dialog());
    auto cycles = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (!app.ClickAndWait(1001) || !app.ClickAndWait(1004)) return false;
        }
        return true;
    };
    ASSERT_TRUE(cycles(5));
    int before = HandleCount(app.Process());
    ASSERT_GT(before, 0);
    ASSERT_TRUE(cycles(200)) << "a box interrupted the cycles";
    int after = HandleCount(app.Process());
    EXPECT_EQ(after, before) << "handles before " << before << ", after 200 cycles " << after;
}
