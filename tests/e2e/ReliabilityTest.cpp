// Closing at random moments, rapid clicking, and handle use over many cycles, for the three
// programs. Each test is bounded in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "Driver.h"

namespace {

// Closes the dialog one random way and expects the process to end within 2 s, by itself.
void CloseAndExpectPromptEnd(DialogProcess& app, HWND focus, std::mt19937& random, const std::string& when) {
    const CloseWay& way = kCloseWays[random() % std::size(kCloseWays)];
    CloseDialog(app, way, focus);
    DWORD code = 1;
    ASSERT_TRUE(app.WaitForExit(2000, &code)) << way.name << " " << when << ": still running (a box or a hang)";
    EXPECT_EQ(code, 0u) << way.name << " " << when << ": ended abnormally";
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
    using namespace vorlam;
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 12; ++round) {
        ReportFolder children;
        DialogProcess app(ExePath(kName), kName, {children.Variable()});
        ASSERT_TRUE(app.Dialog());
        ASSERT_TRUE(app.Type(kCommandLine, ExePath("exit_after") + " 20000 0"));
        app.Click(kCreate);
        Sleep(random() % 600);
        CloseAndExpectPromptEnd(app, app.Item(kCommandLine), random, "round " + std::to_string(round));
        children.WaitFor(1);  // the child may still be starting: it is ended with the folder
    }
}

TEST(CloseAtAnyMoment, BexundWithWorkersSleepingAddingOrSuspended) {
    using namespace bexund;
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 16; ++round) {
        DialogProcess app(ExePath(kName), kName);
        ASSERT_TRUE(app.Dialog());
        app.ClickAndWait(kSlots[0].create);
        app.ClickAndWait(kSlots[1].create);
        Sleep(random() % 2500);
        std::string when = "round " + std::to_string(round);
        if (random() % 3 == 0) {
            app.ClickAndWait(kSlots[0].suspend);
            when += ", slot 1 suspended";
        }
        // The keys go to a list that has the focus: Criar leaves it on a push button, which
        // Enter would press.
        HWND list = app.Item(kSlots[random() % 2].list);
        app.FocusOn(list);
        CloseAndExpectPromptEnd(app, list, random, when);
    }
}

TEST(CloseAtAnyMoment, MirdunWaitingOrMidPass) {
    using namespace mirdun;
    std::mt19937 random(GetTickCount());
    for (int round = 0; round < 16; ++round) {
        DialogProcess app(ExePath(kName), kName);
        ASSERT_TRUE(app.Dialog());
        bool racing = random() % 4 != 0;
        if (racing) app.ClickAndWait(kStart);
        Sleep(random() % 1200);
        CloseAndExpectPromptEnd(app, app.Item(kStart), random,
                                "round " + std::to_string(round) + (racing ? " mid-pass" : " waiting"));
    }
}

TEST(RapidClicking, BexundStaysAnsweringAndConsistent) {
    using namespace bexund;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    std::mt19937 random(GetTickCount());
    int clicks = 0;
    DWORD start = GetTickCount();
    while (clicks < 500 && GetTickCount() - start < 40000) {
        const Slot& s = kSlots[random() % 2];
        std::vector<int> enabled;
        for (int id : {s.create, s.suspend, s.resume, s.terminate})
            if (app.IsEnabled(id)) enabled.push_back(id);
        ASSERT_FALSE(enabled.empty());
        int id = enabled[random() % enabled.size()];
        // Each click is handled before the next is chosen; a box is taken.
        std::wstring box;
        ASSERT_TRUE(app.ClickAndTakeAnyBox(id, &box)) << "click " << clicks << ": no answer";
        if (!box.empty()) {
            ASSERT_EQ(box.rfind(FailurePrefix(kCreateFailed, s), 0), 0u) << "click " << clicks;
        }
        ++clicks;
        if (random() % 20 == 0) Sleep(random() % 1200);
    }
    ASSERT_TRUE(app.Answers());
    for (const Slot& s : kSlots) {
        SCOPED_TRACE(s.name);
        std::string buttons = SlotButtons(app, s);
        EXPECT_TRUE(buttons == "live" || buttons == "empty") << buttons;
        auto entries = app.ListEntries(s.list);
        EXPECT_EQ(entries, CountedEntries(entries.size()));
    }
    RecordProperty("clicks", clicks);
}

TEST(RapidClicking, MirdunStaysAnsweringWithBarsInRange) {
    using namespace mirdun;
    // The test copy, whose probe records every position each bar is given.
    DialogProcess app(SeamedExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    std::mt19937 random(GetTickCount());
    const int lists[3] = {kClassList, kLanes[0].list, kLanes[1].list};
    const int sizes[3] = {static_cast<int>(std::size(kClassRows)), kLevelCount, kLevelCount};
    for (int i = 0; i < 400; ++i) {
        if (random() % 3) {
            ASSERT_TRUE(app.ClickAndWait(kStart));
        } else {
            int l = random() % 3;
            // Never the real-time class: on Windows it would starve the machine.
            int index = l == 0 ? 1 + random() % 3 : random() % sizes[l];
            ChooseListEntry(app.Dialog(), lists[l], index);
        }
        for (const Lane& lane : kLanes) {
            int pos = BarPosition(app, lane);
            ASSERT_TRUE(pos >= 0 && pos <= kPassSteps) << "bar " << lane.bar << " at " << pos;
        }
        if (random() % 20 == 0) Sleep(random() % 300);
    }
    EXPECT_TRUE(app.Boxes().empty());
    // Once the last passes end, one more press still races both lanes: each bar goes from 0 to 10.
    ASSERT_TRUE(WaitForWaitingWorkers(app, 2, 60000));
    Marks before = BarMarks(app);
    ASSERT_TRUE(app.Click(kStart));
    EXPECT_TRUE(WaitForPasses(app, before, 60000));
    ExpectOnePassEach(app, before);
}

TEST(RapidClicking, VorlamStaysAnsweringAndShowsOnlyItsOwnTexts) {
    using namespace vorlam;
    ReportFolder children;
    DialogProcess app(ExePath(kName), kName, {children.Variable()});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Type(kCommandLine, ExePath("exit_after") + " 30 0"));
    const std::wstring allowed[] = {From1252(kEnded), From1252(std::string(kTerminateFailed) + ": "),
                                    From1252(std::string(kWaitFailed) + ": "),
                                    From1252(std::string(kCreateFailed) + ": ")};
    std::mt19937 random(GetTickCount());
    int boxes = 0;
    for (int i = 0; i < 300; ++i) {
        int id = kControls[1 + random() % 3];  // one of the three buttons
        // Each click is handled, and its box taken, before the next.
        std::wstring text;
        ASSERT_TRUE(app.ClickAndTakeAnyBox(id, &text)) << "click " << i << ": no answer";
        if (text.empty()) continue;
        bool known = std::any_of(std::begin(allowed), std::end(allowed),
                                 [&](const std::wstring& a) { return text.rfind(a, 0) == 0; });
        ASSERT_TRUE(known) << "click " << i << ": " << testing::PrintToString(text);
        ++boxes;
    }
    EXPECT_TRUE(app.Answers());
    EXPECT_GT(boxes, 0);
    // Every child was a short one; none is left running for long.
    Sleep(500);
    for (const std::string& report : children.Reports()) {
        OwnedHandle child = OpenProcessById(ReportFolder::ChildOf(report), SYNCHRONIZE);
        if (!child) continue;
        EXPECT_EQ(WaitForSingleObject(child.Get(), kTimeout.exit), WAIT_OBJECT_0);
    }
}

TEST(Handles, BexundCreateTerminateCyclesLeaveTheHandleCountFlat) {
    using namespace bexund;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    auto cycles = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (!app.ClickAndWait(kSlots[0].create) || !app.ClickAndWait(kSlots[0].terminate)) return false;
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
