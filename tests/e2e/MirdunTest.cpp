// Mirdun driven from outside: its resources, the start state, the race, the priority lists as the
// system reports their effect, lanes whose worker could not be created, and closing mid-pass.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <map>
#include <memory>

#include "Driver.h"
#include "Resources.h"

namespace {

constexpr int kClassList = 1000, kStart = 1005;
struct Lane {
    int bar, list;
};
const Lane kLanes[2] = {{1001, 1002}, {1003, 1004}};

struct ClassRow {
    const char* text;
    DWORD priorityClass;
};
const ClassRow kClassRows[] = {
    {"REAL_TIME", 0x100}, {"HIGH_PRIORITY", 0x80}, {"NORMAL_PRIORITY", 0x20}, {"IDLE_PRIORITY", 0x40}};

struct LevelRow {
    const char* text;
    int level;
};
const LevelRow kLevelRows[] = {{"TIME_CRITICAL", 15}, {"HIGHEST", 2},  {"ABOVE_NORMAL", 1}, {"NORMAL", 0},
                               {"BELOW_NORMAL", -1},  {"LOWEST", -2},  {"IDLE", -15}};
constexpr int kLevelCount = 7, kNormal = 3, kIdle = 6, kTimeCritical = 0;

constexpr DWORD kPassMs = 30000;  // a pass takes under a second; this allows a busy machine

// ---- the dialog, read and operated from outside --------------------------------------------

int BarPosition(HWND dialog, int bar) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, bar), PBM_GETPOS, 0, 0));
}
int BarHigh(HWND dialog, int bar) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, bar), PBM_GETRANGE, FALSE, 0));
}
bool BothBarsAt(HWND dialog, int position) {
    return BarPosition(dialog, kLanes[0].bar) == position && BarPosition(dialog, kLanes[1].bar) == position;
}
// Both bars inside a pass, well before its end.
bool BothBarsMidPass(HWND dialog) {
    for (const Lane& lane : kLanes) {
        int p = BarPosition(dialog, lane.bar);
        if (p < 1 || p > 7) return false;
    }
    return true;
}

int Selection(HWND dialog, int list) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, list), CB_GETCURSEL, 0, 0));
}
// What the closed list shows in its field.
std::wstring Shown(HWND dialog, int list) {
    wchar_t text[64] = L"";
    SendMessageW(GetDlgItem(dialog, list), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// A user's choice, with the list's arrow keys.
void Choose(HWND dialog, int list, int index) { ChooseWithKeys(dialog, list, index); }

void PressStart(HWND dialog) { PostMessageW(GetDlgItem(dialog, kStart), BM_CLICK, 0, 0); }

// ---- the process and its threads, as the system reports them -------------------------------

DWORD ClassOf(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!h) return 0;
    DWORD c = GetPriorityClass(h);
    CloseHandle(h);
    return c;
}

int LevelOf(DWORD thread) {
    HANDLE h = OpenThread(THREAD_QUERY_INFORMATION, FALSE, thread);
    if (!h) return THREAD_PRIORITY_ERROR_RETURN;
    int level = GetThreadPriority(h);
    CloseHandle(h);
    return level;
}

// The level of each thread of the process but the dialog's.
std::map<DWORD, int> OtherThreadLevels(HWND dialog) {
    DWORD pid = 0;
    DWORD dialogThread = GetWindowThreadProcessId(dialog, &pid);
    std::map<DWORD, int> levels;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid && entry.th32ThreadID != dialogThread)
            levels[entry.th32ThreadID] = LevelOf(entry.th32ThreadID);
    CloseHandle(snapshot);
    return levels;
}

// Chooses a level in the lane's list and returns the one thread that then changes to it (0 when
// there is none, or more than one). Wine may run service threads of its own in the process.
DWORD ThreadThatTakes(HWND dialog, int lane, int index) {
    int level = kLevelRows[index].level;
    std::map<DWORD, int> before = OtherThreadLevels(dialog);
    Choose(dialog, kLanes[lane].list, index);
    DWORD found = 0;
    WaitUntil(
        [&] {
            found = 0;
            int changed = 0;
            for (auto [thread, now] : OtherThreadLevels(dialog)) {
                auto was = before.find(thread);
                if (now == level && was != before.end() && was->second != level) {
                    found = thread;
                    ++changed;
                }
            }
            if (changed != 1) found = 0;
            return found != 0;
        },
        10000);
    return found;
}

// Watches both bars through one pass: each first shows 0, then only grows, up to 10.
struct PassWatch {
    HWND dialog;
    bool emptied[2] = {false, false};
    int last[2] = {0, 0};
    bool grewOnly = true;
    // Whether both bars are full after having been emptied.
    bool Look() {
        bool full = true;
        for (int i = 0; i < 2; ++i) {
            int p = BarPosition(dialog, kLanes[i].bar);
            if (p == 0) emptied[i] = true;
            if (emptied[i]) {
                if (p < last[i]) grewOnly = false;
                last[i] = p;
            }
            full = full && emptied[i] && p == 10;
        }
        return full;
    }
};
constexpr DWORD kWatchPollMs = 2;  // a block of work takes some tens of milliseconds

// Mirdun started by the test itself, suspended until it has been given its priority class (Wine
// ignores a class among the creation flags), and watched without waiting for its dialog: the
// seamed copy, whose chosen worker-thread creations fail with error 8, shows its failure boxes
// before the dialog.
class StartedMirdun {
public:
    StartedMirdun(const std::string& exe, const char* failedCreations, DWORD priorityClass = 0) {
        std::string commandLine = "\"" + exe + "\"";
        if (failedCreations) SetEnvironmentVariableA("FAIL_THREAD_CREATION", failedCreations);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        BOOL created = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                      nullptr, nullptr, &startup, &info_);
        SetEnvironmentVariableA("FAIL_THREAD_CREATION", nullptr);
        if (!created) return;
        if (priorityClass) SetPriorityClass(info_.hProcess, priorityClass);
        ResumeThread(info_.hThread);
    }
    ~StartedMirdun() {
        if (!info_.hProcess) return;
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
    StartedMirdun(const StartedMirdun&) = delete;
    StartedMirdun& operator=(const StartedMirdun&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Pid() const { return info_.dwProcessId; }
    bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

    // The process's dialog windows, visible or not: the main dialog has no owner, a box has one.
    std::vector<HWND> Dialogs() const {
        Search search{info_.dwProcessId, {}};
        EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    HWND MainDialog() const {
        for (HWND h : Dialogs())
            if (!GetWindow(h, GW_OWNER)) return h;
        return nullptr;
    }
    HWND VisibleBox() const {
        for (HWND h : Dialogs())
            if (GetWindow(h, GW_OWNER) && IsWindowVisible(h)) return h;
        return nullptr;
    }
    HWND WaitForVisibleDialog(DWORD timeoutMs) const {
        HWND dialog = nullptr;
        WaitUntil([&] { return (dialog = MainDialog()) && IsWindowVisible(dialog); }, timeoutMs);
        return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
    }

private:
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    };
    static BOOL CALLBACK Collect(HWND h, LPARAM l) {
        auto* search = reinterpret_cast<Search*>(l);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        wchar_t cls[16] = L"";
        GetClassNameW(h, cls, 16);
        if (pid == search->pid && wcscmp(cls, L"#32770") == 0) search->found.push_back(h);
        return TRUE;
    }

    PROCESS_INFORMATION info_{};
};

std::wstring WindowText(HWND h) {
    wchar_t text[256] = L"";
    SendMessageTimeoutW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

class Mirdun : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<DialogProcess>("Mirdun.exe", "Mirdun");
        dialog = app->Dialog();
        ASSERT_TRUE(dialog) << "no dialog";
        // Each worker has set up its bar once the bar's range ends at 10.
        ASSERT_TRUE(WaitUntil([&] { return BarHigh(dialog, 1001) == 10 && BarHigh(dialog, 1003) == 10; }, 10000));
    }

    // Both workers' thread ids, found by giving lane 1 "IDLE" and lane 2 "TIME_CRITICAL".
    void FindWorkers() {
        worker[0] = ThreadThatTakes(dialog, 0, kIdle);
        ASSERT_NE(worker[0], 0u) << "lane 1's worker";
        worker[1] = ThreadThatTakes(dialog, 1, kTimeCritical);
        ASSERT_NE(worker[1], 0u) << "lane 2's worker";
        ASSERT_NE(worker[0], worker[1]);
    }

    std::unique_ptr<DialogProcess> app;
    HWND dialog = nullptr;
    DWORD worker[2] = {0, 0};
};

// The class that the system grants when a process of ours asks for real time: Windows gives
// HIGH_PRIORITY_CLASS without the privilege to raise priorities.
DWORD GrantedRealTime() {
    StartedMirdun probe(BuildFolder() + "\\Mirdun.exe", nullptr, REALTIME_PRIORITY_CLASS);
    return ClassOf(probe.Pid());
}

std::vector<std::wstring> ClassTexts() {
    std::vector<std::wstring> texts;
    for (const ClassRow& row : kClassRows) texts.push_back(From1252(row.text));
    return texts;
}
std::vector<std::wstring> LevelTexts() {
    std::vector<std::wstring> texts;
    for (const LevelRow& row : kLevelRows) texts.push_back(From1252(row.text));
    return texts;
}

}  // namespace

// ---- resources ----------------------------------------------------------------------------

TEST(MirdunTemplate, ControlsInTabOrder) {
    ResourceFile file(BuildFolder() + "\\Mirdun.exe");
    DialogTemplate t = ParseDialogTemplate(file.Bytes(RT_DIALOG, MAKEINTRESOURCEA(102)));
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD label = child | WS_GROUP | SS_LEFT;
    const DWORD bar = child | WS_BORDER;
    const wchar_t* progress = L"msctls_progress32";
    const std::vector<ExpectedItem> expected = {
        {-1, L"Static", "Classe de Prioridade:", 21, 15, 70, 10, label},
        {1000, L"ComboBox", "", 91, 13, 112, 32, child | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT | WS_TABSTOP},
        {-1, L"Button", "Thread1", 22, 39, 150, 61, child | BS_GROUPBOX},
        {1001, progress, "", 29, 55, 135, 11, bar},
        {-1, L"Static", "Prioridade:", 31, 78, 32, 8, label},
        {1002, L"ComboBox", "", 67, 76, 98, 36,
         child | CBS_DROPDOWN | CBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP},
        {-1, L"Button", "Thread2", 23, 110, 150, 61, child | BS_GROUPBOX},
        {1003, progress, "", 31, 126, 135, 11, bar},
        {-1, L"Static", "Prioridade:", 33, 150, 32, 8, label},
        {1004, L"ComboBox", "", 69, 146, 98, 38, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {1005, L"Button", "&Partir", 28, 175, 52, 12, child | BS_PUSHBUTTON | WS_TABSTOP},
    };
    EXPECT_EQ(TemplateDifferences(t, expected), std::vector<std::string>{});
}

TEST(MirdunResources, InitialListDataRecordsEveryEntryInTableOrder) {
    auto record = [](WORD list, const char* text) {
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
    for (const ClassRow& row : kClassRows) expected += record(1000, row.text);
    for (WORD list : {1002, 1004})
        for (const LevelRow& row : kLevelRows) expected += record(list, row.text);
    expected.append(2, '\0');

    ResourceFile file(BuildFolder() + "\\Mirdun.exe");
    std::string bytes = file.Bytes(MAKEINTRESOURCEA(240), MAKEINTRESOURCEA(102), 1033);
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
        EXPECT_EQ(BarPosition(dialog, lane.bar), 0) << lane.bar;
        EXPECT_EQ(Selection(dialog, lane.list), kNormal) << lane.list;
        EXPECT_EQ(Shown(dialog, lane.list), L"NORMAL") << lane.list;
    }
    // No pass before the first press: a pass would have taken the bars off 0 by now.
    EXPECT_FALSE(WaitUntil([&] { return !BothBarsAt(dialog, 0); }, 700));
    EXPECT_EQ(LevelOf(GetWindowThreadProcessId(dialog, nullptr)), THREAD_PRIORITY_HIGHEST) << "dialog thread";
    // Both workers start at the normal level (Wine may add threads of its own).
    int normal = 0;
    for (auto [thread, level] : OtherThreadLevels(dialog)) normal += level == 0;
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
        StartedMirdun app(BuildFolder() + "\\Mirdun.exe", nullptr, c.runsAt);
        HWND dialog = app.WaitForVisibleDialog(30000);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(ClassOf(app.Pid()), c.runsAt ? c.runsAt : NORMAL_PRIORITY_CLASS) << "started at another class";
        EXPECT_EQ(Selection(dialog, kClassList), c.shown);
        EXPECT_EQ(Shown(dialog, kClassList), c.shown < 0 ? L"" : From1252(kClassRows[c.shown].text));
    }
}

// ---- the race -----------------------------------------------------------------------------

TEST_F(Mirdun, EachPressRunsBothPassesFromEmptyToFull) {
    EXPECT_EQ(SendMessageW(app->Item(1001), PBM_GETSTEP, 0, 0), 1);
    EXPECT_EQ(SendMessageW(app->Item(1003), PBM_GETSTEP, 0, 0), 1);
    // The second press finds both bars full: its pass empties them first.
    for (int press = 1; press <= 2; ++press) {
        PassWatch watch{dialog};
        PressStart(dialog);
        EXPECT_TRUE(WaitUntil([&] { return watch.Look(); }, kPassMs, kWatchPollMs))
            << "press " << press << ": emptied " << watch.emptied[0] << watch.emptied[1] << ", at "
            << watch.last[0] << " and " << watch.last[1];
        EXPECT_TRUE(watch.grewOnly) << "press " << press;
    }
}

TEST_F(Mirdun, PressDuringAPassNeitherStartsNorQueuesAnother) {
    PassWatch watch{dialog};
    PressStart(dialog);
    ASSERT_TRUE(WaitUntil([&] { return watch.Look(), BothBarsMidPass(dialog); }, kPassMs, kWatchPollMs));
    PressStart(dialog);
    PressStart(dialog);
    ASSERT_TRUE(WaitUntil([&] { return watch.Look(); }, kPassMs, kWatchPollMs));
    EXPECT_TRUE(watch.grewOnly) << "a press restarted the running pass";
    // A remembered press would start the next pass, emptying the bars, at once.
    EXPECT_FALSE(WaitUntil([&] { return !BothBarsAt(dialog, 10); }, 1000)) << "a press was queued";
    PassWatch next{dialog};
    PressStart(dialog);  // the workers still answer a press once they wait
    EXPECT_TRUE(WaitUntil([&] { return next.Look(); }, kPassMs, kWatchPollMs));
}

// ---- priorities ---------------------------------------------------------------------------

TEST_F(Mirdun, ClassChoiceSetsTheProcessClassAndShowsTheChoice) {
    const DWORD realTime = GrantedRealTime();
    ASSERT_NE(realTime, 0u);
    // Each choice changes the class, so that seeing the new class shows the choice was handled.
    const int order[] = {3, 0, 2, 1, 3, 2};
    for (int index : order) {
        DWORD expected = index == 0 ? realTime : kClassRows[index].priorityClass;
        Choose(dialog, kClassList, index);
        EXPECT_TRUE(WaitUntil([&] { return ClassOf(app->Pid()) == expected; }, 5000)) << kClassRows[index].text;
        EXPECT_EQ(Selection(dialog, kClassList), index);
        EXPECT_EQ(Shown(dialog, kClassList), From1252(kClassRows[index].text));
        EXPECT_TRUE(app->Boxes().empty()) << kClassRows[index].text;
    }
}

TEST_F(Mirdun, LaneChoiceSetsThatWorkersLevelAlone) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    for (int lane = 0; lane < 2; ++lane) {
        const DWORD other = worker[1 - lane];
        const int otherLevel = LevelOf(other);
        // Every row once, starting after the current one, so that each choice changes the level.
        int current = lane == 0 ? kIdle : kTimeCritical;
        for (int step = 1; step <= kLevelCount; ++step) {
            int index = (current + step) % kLevelCount;
            const LevelRow& row = kLevelRows[index];
            Choose(dialog, kLanes[lane].list, index);
            EXPECT_TRUE(WaitUntil([&] { return LevelOf(worker[lane]) == row.level; }, 5000))
                << "lane " << lane + 1 << " " << row.text;
            EXPECT_EQ(LevelOf(other), otherLevel) << "lane " << lane + 1 << " " << row.text;
            EXPECT_EQ(Shown(dialog, kLanes[lane].list), From1252(row.text));
        }
    }
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(Mirdun, LaneChoiceAppliesToTheRunningWorkerAtOnce) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    PressStart(dialog);
    ASSERT_TRUE(WaitUntil([&] { return BothBarsMidPass(dialog); }, kPassMs, 5));
    const int lowest = 5, highest = 1;
    Choose(dialog, kLanes[0].list, lowest);
    Choose(dialog, kLanes[1].list, highest);
    EXPECT_TRUE(WaitUntil([&] { return LevelOf(worker[0]) == -2 && LevelOf(worker[1]) == 2; }, 5000));
    EXPECT_FALSE(BothBarsAt(dialog, 10)) << "the levels were read only after the pass";
    EXPECT_TRUE(WaitUntil([&] { return BothBarsAt(dialog, 10); }, kPassMs));
}

TEST_F(Mirdun, NoSelectionChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    const DWORD classBefore = ClassOf(app->Pid());
    // Posted messages are handled in order: once a later valid choice shows, the earlier ones
    // have been handled.
    ChooseListEntry(dialog, kClassList, CB_ERR);
    ChooseListEntry(dialog, kLanes[0].list, CB_ERR);
    ChooseListEntry(dialog, kLanes[1].list, kNormal);
    ASSERT_TRUE(WaitUntil([&] { return LevelOf(worker[1]) == 0; }, 5000));
    EXPECT_EQ(ClassOf(app->Pid()), classBefore);
    EXPECT_EQ(LevelOf(worker[0]), -15);

    ChooseListEntry(dialog, kLanes[1].list, CB_ERR);
    ChooseListEntry(dialog, kLanes[0].list, kNormal);
    ASSERT_TRUE(WaitUntil([&] { return LevelOf(worker[0]) == 0; }, 5000));
    EXPECT_EQ(LevelOf(worker[1]), 0);
    EXPECT_TRUE(app->Answers());
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(Mirdun, TextTypedIntoLaneOnesFieldIsNotRead) {
    ASSERT_NO_FATAL_FAILURE(FindWorkers());
    const int aboveNormal = 2;
    Choose(dialog, kLanes[0].list, aboveNormal);
    ASSERT_TRUE(WaitUntil([&] { return LevelOf(worker[0]) == 1; }, 5000)) << "ABOVE_NORMAL";
    HWND field = FindWindowExW(app->Item(kLanes[0].list), nullptr, L"Edit", nullptr);
    ASSERT_TRUE(field);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (char c : std::string("TIME_CRITICAL")) PostMessageW(field, WM_CHAR, c, 1);
    // Each character's notifications to the dialog are sent, and handled, before the text shows.
    ASSERT_TRUE(WaitUntil([&] { return app->Text(field) == L"TIME_CRITICAL"; }, 5000));
    EXPECT_EQ(LevelOf(worker[0]), 1) << "typing changed the level";
    // The field and the selection now disagree (the list drops its selection as the text changes):
    // a selection change reads the selection, not the text.
    ASSERT_NE(Selection(dialog, kLanes[0].list), kTimeCritical);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLanes[0].list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(app->Item(kLanes[0].list)));
    EXPECT_EQ(LevelOf(worker[0]), 1) << "the field's text was read";
    EXPECT_EQ(LevelOf(worker[1]), 15) << "lane 2";
}

// ---- a lane whose worker could not be created ---------------------------------------------

TEST(MirdunWithoutWorker, ReportsTheLaneBeforeTheDialogAndRacesTheOtherLaneAlone) {
    struct Case {
        const char* failures;
        bool fails[2];
    } cases[] = {{"1", {true, false}}, {"2", {false, true}}, {"1,2", {true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("failing creations ") + c.failures);
        StartedMirdun app(BuildFolder() + "\\seamed\\Mirdun.exe", c.failures);
        ASSERT_TRUE(app.Started());
        for (int lane = 0; lane < 2; ++lane) {
            if (!c.fails[lane]) continue;
            HWND box = nullptr;
            ASSERT_TRUE(WaitUntil([&] { return (box = app.VisibleBox()) != nullptr; }, 30000)) << "lane " << lane + 1;
            EXPECT_EQ(WindowText(GetDlgItem(box, 0xFFFF)),
                      L"Erro ao criar thread" + std::to_wstring(lane + 1) + L"!: 8");
            EXPECT_EQ(WindowText(box), L"Mirdun");
            HWND owner = GetWindow(box, GW_OWNER);
            EXPECT_EQ(owner, app.MainDialog());
            EXPECT_FALSE(IsWindowVisible(owner)) << "the dialog showed before the box";
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5000));
        }
        HWND dialog = app.WaitForVisibleDialog(10000);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(app.VisibleBox(), nullptr) << "a box too many";
        const std::map<DWORD, int> levelsBefore = OtherThreadLevels(dialog);
        // A lane without a worker shows no level, and a choice in its list changes no thread.
        for (int lane = 0; lane < 2; ++lane) {
            EXPECT_EQ(Selection(dialog, kLanes[lane].list), c.fails[lane] ? CB_ERR : kNormal) << lane + 1;
            if (c.fails[lane]) Choose(dialog, kLanes[lane].list, kIdle);
        }
        // A later choice in the class list, once it shows, has been handled after those.
        const int highClass = 1;
        Choose(dialog, kClassList, highClass);
        ASSERT_TRUE(WaitUntil([&] { return ClassOf(app.Pid()) == HIGH_PRIORITY_CLASS; }, 5000));
        for (int lane = 0; lane < 2; ++lane)
            if (c.fails[lane]) {
                EXPECT_EQ(Shown(dialog, kLanes[lane].list), L"IDLE") << "lane " << lane + 1;
            }
        EXPECT_EQ(OtherThreadLevels(dialog), levelsBefore) << "a lane without a worker changed a thread";
        // The working lane's list reaches the one worker there is.
        DWORD worker = 0;
        for (int lane = 0; lane < 2; ++lane) {
            if (c.fails[lane]) continue;
            worker = ThreadThatTakes(dialog, lane, kTimeCritical);
            EXPECT_NE(worker, 0u) << "lane " << lane + 1 << "'s list reaches no worker";
        }
        PressStart(dialog);
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (int lane = 0; lane < 2; ++lane)
                    if (!c.fails[lane] && BarPosition(dialog, kLanes[lane].bar) != 10) return false;
                return true;
            },
            kPassMs));
        if (c.fails[0] && c.fails[1]) Sleep(500);  // no lane to wait for: give a pass its chance
        for (int lane = 0; lane < 2; ++lane) {
            if (c.fails[lane]) {
                EXPECT_EQ(BarPosition(dialog, kLanes[lane].bar), 0) << lane + 1;
            }
        }
        for (auto [thread, level] : OtherThreadLevels(dialog)) {
            auto was = levelsBefore.find(thread);
            if (thread != worker && was != levelsBefore.end()) {
                EXPECT_EQ(level, was->second) << thread;
            }
        }
        EXPECT_TRUE(app.Running());
        EXPECT_EQ(app.VisibleBox(), nullptr);
    }
}

// ---- closing ------------------------------------------------------------------------------

TEST(MirdunClosing, DuringAPassEachWayEndsTheProgramAtOnce) {
    struct Case {
        const char* way;
        void (*close)(DialogProcess&);
    } cases[] = {
        {"Escape", [](DialogProcess& a) { a.PressKey(VK_ESCAPE, a.Dialog()); }},
        {"Enter", [](DialogProcess& a) { a.PressKey(VK_RETURN, a.Item(kClassList)); }},
        {"Alt+F4", [](DialogProcess& a) { a.PressAltF4(a.Item(kStart)); }},
        {"Close command", [](DialogProcess& a) { a.CloseCommand(); }},
    };
    for (const Case& c : cases) {
        DialogProcess app("Mirdun.exe", "Mirdun");
        HWND dialog = app.Dialog();
        ASSERT_TRUE(dialog) << c.way;
        ASSERT_TRUE(WaitUntil([&] { return BarHigh(dialog, 1001) == 10 && BarHigh(dialog, 1003) == 10; }, 10000));
        PressStart(dialog);
        ASSERT_TRUE(WaitUntil([&] { return BothBarsMidPass(dialog); }, kPassMs, 5)) << c.way;
        c.close(app);
        bool boxSeen = false;
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (!app.Boxes().empty()) boxSeen = true;
                return app.WaitForExit(0);
            },
            5000))
            << c.way;
        DWORD code = 1;
        EXPECT_TRUE(app.WaitForExit(0, &code));
        EXPECT_EQ(code, 0u) << c.way;
        EXPECT_FALSE(boxSeen) << c.way;
    }
}
