// Mirdun driven from outside: its resources, the start state, the race, the priority lists as the
// system reports their effect, lanes whose worker could not be created, and closing mid-pass.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>

#include "Driver.h"

using namespace mirdun;

namespace {

// Each worker makes two window calls setting up its bar, then one for each of the eleven
// positions of a pass. Calls 9 and 10, whichever worker makes them, come once both have been
// resumed and before either can end its first pass: while the first held worker waits, both are
// in the middle of their pass.
constexpr char kHoldInsideTheFirstPass[] = "9,10";

// The test copy, whose probe records every position each bar is given (the bars themselves may
// pass 0 between two looks).
class Mirdun : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<DialogProcess>(SeamedExePath(kName), kName, Seams());
        dialog = app->Dialog();
        ASSERT_TRUE(dialog) << "no dialog";
        ASSERT_TRUE(WaitForWaitingWorkers(*app)) << "workers waiting: " << WaitingWorkers(*app);
    }

    // Both workers' thread ids, found by giving lane 1 "IDLE" and lane 2 "TIME_CRITICAL".
    void FindWorkers() {
        worker[0] = ThreadThatTakes(*app, 0, kIdle);
        ASSERT_NE(worker[0], 0u) << "lane 1's worker";
        worker[1] = ThreadThatTakes(*app, 1, kTimeCritical);
        ASSERT_NE(worker[1], 0u) << "lane 2's worker";
        ASSERT_NE(worker[0], worker[1]);
    }

    void PressStart() { ASSERT_TRUE(app->Click(kStart)); }

    Marks Now() const { return BarMarks(*app); }
    bool WaitForPasses(const Marks& since) const { return mirdun::WaitForPasses(*app, since); }

    // The seams' variables the copy starts with.
    virtual Environment Seams() const { return {}; }

    std::unique_ptr<DialogProcess> app;
    HWND dialog = nullptr;
    DWORD worker[2] = {0, 0};
};

// Its first held worker waits inside the first pass until the test releases it.
class MirdunHeld : public Mirdun {
protected:
    Environment Seams() const override { return hold.Holding(seam::Hold::WorkerCall, kHoldInsideTheFirstPass); }

    HoldEvents hold;
};

}  // namespace

// ---- resources ----------------------------------------------------------------------------

TEST(MirdunTemplate, ControlsInTabOrder) {
    const DialogTemplate t = ParseDialogTemplate(ResourceFile(ExePath(kName)).MainDialogBytes());
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD label = child | WS_GROUP | SS_LEFT;
    const DWORD bar = child | WS_BORDER;
    const wchar_t* progress = L"msctls_progress32";
    const std::vector<ExpectedItem> expected = {
        {-1, L"Static", "Classe de Prioridade:", 21, 15, 70, 10, label},
        {kClassList, L"ComboBox", "", 91, 13, 112, 32, child | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | WS_TABSTOP},
        {-1, L"Button", "Thread1", 22, 39, 150, 61, child | BS_GROUPBOX},
        {kLanes[0].bar, progress, "", 29, 55, 135, 11, bar},
        {-1, L"Static", "Prioridade:", 31, 78, 32, 8, label},
        {kLanes[0].list, L"ComboBox", "", 67, 76, 98, 36,
         child | CBS_DROPDOWN | CBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP},
        {-1, L"Button", "Thread2", 23, 110, 150, 61, child | BS_GROUPBOX},
        {kLanes[1].bar, progress, "", 31, 126, 135, 11, bar},
        {-1, L"Static", "Prioridade:", 33, 150, 32, 8, label},
        {kLanes[1].list, L"ComboBox", "", 69, 146, 98, 38, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {kStart, L"Button", "&Partir", 28, 175, 52, 12, child | BS_PUSHBUTTON | WS_TABSTOP},
    };
    EXPECT_EQ(TemplateDifferences(t, expected), std::vector<std::string>{});
}

TEST(MirdunResources, InitialListDataRecordsEveryEntryInTableOrder) {
    auto record = [](int list, const char* text) {
        std::string r;
        DWORD length = static_cast<DWORD>(strlen(text) + 1);
        const unsigned char head[8] = {
            static_cast<unsigned char>(list & 0xFF), static_cast<unsigned char>(list >> 8), 0x03, 0x04,
            static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>((length >> 8) & 0xFF),
            static_cast<unsigned char>((length >> 16) & 0xFF), static_cast<unsigned char>(length >> 24)};
        r.append(reinterpret_cast<const char*>(head), 8);
        r.append(text, length);
        return r;
    };
    std::string expected;
    for (const ClassRow& row : kClassRows) expected += record(kClassList, row.text);
    for (const Lane& lane : kLanes)
        for (const LevelRow& row : kLevelRows) expected += record(lane.list, row.text);
    expected.append(2, '\0');

    ResourceFile file(ExePath(kName));
    std::string bytes =
        file.Bytes(MAKEINTRESOURCEA(kListDataType), MAKEINTRESOURCEA(kMainDialogTemplateId), 1033);
    EXPECT_EQ(bytes.size(), 334u);
    EXPECT_EQ(bytes, expected);
}

// ---- start state --------------------------------------------------------------------------

TEST_F(Mirdun, ListsHoldTheTableEntriesInOrder) {
    EXPECT_EQ(app->ComboEntries(kClassList), ClassTexts());
    EXPECT_EQ(app->ComboEntries(kLanes[0].list), LevelTexts());
    EXPECT_EQ(app->ComboEntries(kLanes[1].list), LevelTexts());
}

TEST_F(Mirdun, StartsWithEmptyBarsWaitingWorkersAndNormalLevels) {
    for (const Lane& lane : kLanes) {
        EXPECT_EQ(BarPosition(*app, lane), 0) << lane.bar;
        EXPECT_EQ(app->ComboSelection(lane.list), kNormal) << lane.list;
        EXPECT_EQ(app->ItemText(lane.list), L"NORMAL") << lane.list;
    }
    // No pass before the first press: a pass would have taken the bars off 0 by now.
    EXPECT_FALSE(WaitUntil([&] { return !BothBarsAt(*app, 0); }, 700));
    EXPECT_EQ(BarHistory(*app, kLanes[0]), std::vector<int>{}) << "a bar was moved";
    EXPECT_EQ(BarHistory(*app, kLanes[1]), std::vector<int>{}) << "a bar was moved";
    EXPECT_EQ(ThreadLevel(GetWindowThreadProcessId(dialog, nullptr)), THREAD_PRIORITY_HIGHEST) << "dialog thread";
    // Both workers start at the normal level (Wine may add threads of its own).
    int normal = 0;
    for (auto [thread, level] : OtherThreadLevels(*app)) normal += level == 0;
    EXPECT_GE(normal, 2);
    EXPECT_TRUE(app->Boxes().empty());
}

TEST(MirdunStart, ClassListShowsTheClassTheProcessRunsAt) {
    struct Case {
        DWORD runsAt;  // 0: the class it inherits
        int shown;     // -1: a class in no row selects nothing
    } cases[] = {
        {0, 2},
        {IDLE_PRIORITY_CLASS, 3},
        {HIGH_PRIORITY_CLASS, 1},
        {ABOVE_NORMAL_PRIORITY_CLASS, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runsAt);
        DialogProcess app(ExePath(kName), kName, {}, LaunchOptions().AtPriorityClass(c.runsAt));
        ASSERT_TRUE(app.Dialog());
        ASSERT_EQ(PriorityClassOf(app.Pid()), c.runsAt ? c.runsAt : NORMAL_PRIORITY_CLASS) << "started at another class";
        EXPECT_EQ(app.ComboSelection(kClassList), c.shown);
        EXPECT_EQ(app.ItemText(kClassList), c.shown < 0 ? L"" : From1252(kClassRows[c.shown].text));
    }
}

// ---- the race -----------------------------------------------------------------------------

TEST_F(Mirdun, EachPressRunsBothPassesFromEmptyToFull) {
    for (const Lane& lane : kLanes) EXPECT_EQ(Ask(app->Item(lane.bar), PBM_GETSTEP), 1) << lane.bar;
    // The second press finds both bars full: its pass empties them first.
    for (int press = 1; press <= 2; ++press) {
        const std::string what = "press " + std::to_string(press);
        Marks before = Now();
        PressStart();
        EXPECT_TRUE(WaitForPasses(before)) << what;
        ExpectOnePassEach(*app, before, what);
        EXPECT_TRUE(BothBarsAt(*app, kPassSteps)) << what;
    }
}

TEST_F(MirdunHeld, PressDuringAPassNeitherStartsNorQueuesAnother) {
    Marks before = Now();
    PressStart();
    ASSERT_TRUE(hold.Held()) << "no worker came into its pass";
    PressStart();
    PressStart();
    ASSERT_TRUE(Settle(*app, kClassList)) << "the presses were not handled";
    hold.Release();
    ASSERT_TRUE(WaitForPasses(before));
    ExpectOnePassEach(*app, before, "a press restarted the running pass");
    // A remembered press would start the next pass, emptying the bars, at once.
    Marks after = Now();
    EXPECT_FALSE(WaitUntil([&] { return Now() != after; }, 1000)) << "a press was queued";
    PressStart();  // the workers still answer a press once they wait
    EXPECT_TRUE(WaitForPasses(after));
    ExpectOnePassEach(*app, after, "the press after the pass");
}

// ---- priorities ---------------------------------------------------------------------------

TEST_F(Mirdun, ClassChoiceSetsTheProcessClassAndShowsTheChoice) {
    const DWORD realTime = GrantedRealTime();
    ASSERT_NE(realTime, 0u);
    // Each choice changes the class, so that seeing the new class shows the choice was handled.
    const int order[] = {3, 0, 2, 1, 3, 2};
    for (int index : order) {
        DWORD expected = index == 0 ? realTime : kClassRows[index].priorityClass;
        ChooseWithKeys(dialog, kClassList, index);
        EXPECT_TRUE(WaitUntil([&] { return PriorityClassOf(app->Pid()) == expected; }, kTimeout.shows))
            << kClassRows[index].text;
        EXPECT_EQ(app->ComboSelection(kClassList), index);
        EXPECT_EQ(app->ItemText(kClassList), From1252(kClassRows[index].text));
        EXPECT_TRUE(app->Boxes().empty()) << kClassRows[index].text;
    }
}

TEST_F(Mirdun, LaneChoiceSetsThatWorkersLevelAlone) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    for (int lane = 0; lane < 2; ++lane) {
        const DWORD other = worker[1 - lane];
        const int otherLevel = ThreadLevel(other);
        // Every row once, starting after the current one, so that each choice changes the level.
        int current = lane == 0 ? kIdle : kTimeCritical;
        for (int step = 1; step <= kLevelCount; ++step) {
            int index = (current + step) % kLevelCount;
            const LevelRow& row = kLevelRows[index];
            ChooseWithKeys(dialog, kLanes[lane].list, index);
            EXPECT_TRUE(WaitUntil([&] { return ThreadLevel(worker[lane]) == row.level; }, kTimeout.shows))
                << "lane " << lane + 1 << " " << row.text;
            EXPECT_EQ(ThreadLevel(other), otherLevel) << "lane " << lane + 1 << " " << row.text;
            EXPECT_EQ(app->ItemText(kLanes[lane].list), From1252(row.text));
        }
    }
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(MirdunHeld, LaneChoiceAppliesToTheRunningWorkerAtOnce) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    Marks before = Now();
    PressStart();
    ASSERT_TRUE(hold.Held()) << "no worker came into its pass";
    // Both workers stay in their pass until the hold is released.
    ChooseWithKeys(dialog, kLanes[0].list, kLowest);
    ChooseWithKeys(dialog, kLanes[1].list, kHighest);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ThreadLevel(worker[0]) == kLevelRows[kLowest].level &&
                   ThreadLevel(worker[1]) == kLevelRows[kHighest].level;
        },
        kTimeout.shows))
        << "the levels were read only after the pass";
    hold.Release();
    EXPECT_TRUE(WaitForPasses(before));
    ExpectOnePassEach(*app, before, "the pass whose levels changed");
}

TEST_F(Mirdun, NoSelectionChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    const DWORD classBefore = PriorityClassOf(app->Pid());
    // Posted messages are handled in order: once a later valid choice shows, the earlier ones
    // have been handled.
    ChooseListEntry(dialog, kClassList, CB_ERR);
    ChooseListEntry(dialog, kLanes[0].list, CB_ERR);
    ChooseListEntry(dialog, kLanes[1].list, kNormal);
    ASSERT_TRUE(WaitUntil([&] { return ThreadLevel(worker[1]) == 0; }, kTimeout.shows));
    EXPECT_EQ(PriorityClassOf(app->Pid()), classBefore);
    EXPECT_EQ(ThreadLevel(worker[0]), -15);

    ChooseListEntry(dialog, kLanes[1].list, CB_ERR);
    ChooseListEntry(dialog, kLanes[0].list, kNormal);
    ASSERT_TRUE(WaitUntil([&] { return ThreadLevel(worker[0]) == 0; }, kTimeout.shows));
    EXPECT_EQ(ThreadLevel(worker[1]), 0);
    EXPECT_TRUE(app->Answers());
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(Mirdun, TextTypedIntoLaneOnesFieldIsNotRead) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    ChooseWithKeys(dialog, kLanes[0].list, kAboveNormal);
    ASSERT_TRUE(WaitUntil([&] { return ThreadLevel(worker[0]) == 1; }, kTimeout.shows)) << "ABOVE_NORMAL";
    HWND field = FindWindowExW(app->Item(kLanes[0].list), nullptr, L"Edit", nullptr);
    ASSERT_TRUE(field);
    Ask(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    PostChars(field, "TIME_CRITICAL");
    // Each character's notifications to the dialog are sent, and handled, before the text shows.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(field) == L"TIME_CRITICAL"; }, kTimeout.shows));
    EXPECT_EQ(ThreadLevel(worker[0]), 1) << "typing changed the level";
    // The field and the selection now disagree (the list drops its selection as the text changes):
    // a selection change reads the selection, not the text.
    ASSERT_NE(app->ComboSelection(kLanes[0].list), kTimeCritical);
    Ask(dialog, WM_COMMAND, MAKEWPARAM(kLanes[0].list, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(app->Item(kLanes[0].list)));
    EXPECT_EQ(ThreadLevel(worker[0]), 1) << "the field's text was read";
    EXPECT_EQ(ThreadLevel(worker[1]), 15) << "lane 2";
}

// ---- a lane whose worker could not be created ---------------------------------------------

TEST(MirdunWithoutWorker, ReportsTheLaneBeforeTheDialogAndRacesTheOtherLaneAlone) {
    struct Case {
        const char* failures;
        bool fails[2];
    } cases[] = {{"1", {true, false}}, {"2", {false, true}}, {"1,2", {true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("failing creations ") + c.failures);
        // The failure boxes show before the dialog: nothing to wait for at the start.
        DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadCreation, c.failures}}), {}, DialogWait::No);
        ASSERT_TRUE(app.Started());
        size_t workers = 0;
        for (int lane = 0; lane < 2; ++lane) {
            if (!c.fails[lane]) {
                ++workers;
                continue;
            }
            HWND box = app.WaitForBox(30000);
            ASSERT_TRUE(box) << "lane " << lane + 1;
            EXPECT_EQ(app.BoxText(box), WorkerFailureText(lane, ERROR_NOT_ENOUGH_MEMORY));
            EXPECT_EQ(WindowText(box), From1252(kName));
            HWND owner = GetWindow(box, GW_OWNER);
            EXPECT_EQ(owner, app.MainDialogWindow());
            EXPECT_FALSE(IsWindowVisible(owner)) << "the dialog showed before the box";
            app.PressOk(box);
            ASSERT_FALSE(IsWindow(box));
        }
        HWND dialog = app.WaitForDialog(10000);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(app.Boxes().empty()) << "a box too many";
        ASSERT_TRUE(WaitForWaitingWorkers(app, workers)) << "workers waiting: " << WaitingWorkers(app);
        const std::map<DWORD, int> levelsBefore = OtherThreadLevels(app);
        // A lane without a worker shows no level, and a choice in its list changes no thread.
        for (int lane = 0; lane < 2; ++lane) {
            EXPECT_EQ(app.ComboSelection(kLanes[lane].list), c.fails[lane] ? CB_ERR : kNormal) << lane + 1;
            if (c.fails[lane]) ChooseWithKeys(dialog, kLanes[lane].list, kIdle);
        }
        // A later choice in the class list, once it shows, has been handled after those.
        ChooseWithKeys(dialog, kClassList, kHighClass);
        ASSERT_TRUE(WaitUntil([&] { return PriorityClassOf(app.Pid()) == HIGH_PRIORITY_CLASS; }, kTimeout.shows));
        for (int lane = 0; lane < 2; ++lane)
            if (c.fails[lane]) {
                EXPECT_EQ(app.ItemText(kLanes[lane].list), L"IDLE") << "lane " << lane + 1;
            }
        EXPECT_EQ(OtherThreadLevels(app), levelsBefore) << "a lane without a worker changed a thread";
        // The working lane's list reaches the one worker there is.
        DWORD worker = 0;
        for (int lane = 0; lane < 2; ++lane) {
            if (c.fails[lane]) continue;
            worker = ThreadThatTakes(app, lane, kTimeCritical);
            EXPECT_NE(worker, 0u) << "lane " << lane + 1 << "'s list reaches no worker";
        }
        ASSERT_TRUE(app.Click(kStart));
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (int lane = 0; lane < 2; ++lane)
                    if (!c.fails[lane] && BarPosition(app, kLanes[lane]) != kPassSteps) return false;
                return true;
            },
            kTimeout.pass));
        if (c.fails[0] && c.fails[1]) Sleep(500);  // no lane to wait for: give a pass its chance
        for (int lane = 0; lane < 2; ++lane) {
            if (c.fails[lane]) {
                EXPECT_EQ(BarHistory(app, kLanes[lane]), std::vector<int>{}) << lane + 1;
            }
        }
        for (auto [thread, level] : OtherThreadLevels(app)) {
            auto was = levelsBefore.find(thread);
            if (thread != worker && was != levelsBefore.end()) {
                EXPECT_EQ(level, was->second) << thread;
            }
        }
        EXPECT_TRUE(app.Running());
        EXPECT_TRUE(app.Boxes().empty());
    }
}

// ---- closing ------------------------------------------------------------------------------

class MirdunClosing : public ::testing::TestWithParam<CloseWay> {};

TEST_P(MirdunClosing, DuringAPassEndsTheProgramAtOnce) {
    const CloseWay& way = GetParam();
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(WaitForWaitingWorkers(app));
    ASSERT_TRUE(app.Click(kStart));
    // Both bars off 0: the first pass has begun in each lane (they stay off 0 from then on).
    ASSERT_TRUE(WaitUntil([&] { return BarPosition(app, kLanes[0]) > 0 && BarPosition(app, kLanes[1]) > 0; },
                          kTimeout.pass, 5));
    HWND focus = way.key == CloseKey::Enter   ? app.Item(kClassList)
                 : way.key == CloseKey::AltF4 ? app.Item(kStart)
                                              : app.Dialog();
    CloseDialog(app, way, focus);
    bool boxSeen = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!app.Boxes().empty()) boxSeen = true;
            return app.WaitForExit(0);
        },
        kTimeout.shows));
    DWORD code = 1;
    EXPECT_TRUE(app.WaitForExit(0, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(boxSeen);
}

INSTANTIATE_TEST_SUITE_P(EachWay, MirdunClosing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return CaseName(info.param.name); });
