#pragma once
// Mirdun as its user meets it: the class list, two lanes (a bar and a priority list each, taken
// from its resource.h) and the start button; the lists' entries with the system's values; what a
// pass leaves on the bars; and what the system reports of the process and its workers.
#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "DialogProcess.h"
#include "Mirdun/resource.h"

namespace mirdun {

inline constexpr char kName[] = "Mirdun";

inline constexpr int kClassList = IDC_PRIORITY_CLASS;  // "Classe de Prioridade:"
inline constexpr int kStart = IDC_START_RACE;          // "&Partir"

struct Lane {
    int bar, list;
};
// "Thread1" and "Thread2".
inline constexpr Lane kLanes[2] = {{IDC_LANE1_BAR, IDC_LANE1_PRIORITY}, {IDC_LANE2_BAR, IDC_LANE2_PRIORITY}};
// Every control, in tab order.
inline constexpr int kControls[] = {IDC_PRIORITY_CLASS, IDC_LANE1_BAR,       IDC_LANE1_PRIORITY,
                                    IDC_LANE2_BAR,      IDC_LANE2_PRIORITY, IDC_START_RACE};

// The class list's entries, with the classes they stand for.
struct ClassRow {
    const char* text;
    DWORD priorityClass;
};
inline constexpr ClassRow kClassRows[] = {{"REAL_TIME", 0x100},
                                          {"HIGH_PRIORITY", 0x80},
                                          {"NORMAL_PRIORITY", 0x20},
                                          {"IDLE_PRIORITY", 0x40}};
inline constexpr int kHighClass = 1;

// A lane list's entries, with the thread priority levels they stand for.
struct LevelRow {
    const char* text;
    int level;
};
inline constexpr LevelRow kLevelRows[] = {{"TIME_CRITICAL", 15}, {"HIGHEST", 2}, {"ABOVE_NORMAL", 1}, {"NORMAL", 0},
                                          {"BELOW_NORMAL", -1},  {"LOWEST", -2}, {"IDLE", -15}};
inline constexpr int kLevelCount = 7;
inline constexpr int kTimeCritical = 0, kHighest = 1, kAboveNormal = 2, kNormal = 3, kLowest = 5, kIdle = 6;

std::vector<std::wstring> ClassTexts();
std::vector<std::wstring> LevelTexts();

// The box for a lane whose worker could not be created (lane 0 or 1), with the error number.
std::wstring WorkerFailureText(int lane, DWORD error);

// ---- the bars ----------------------------------------------------------------------------

// A pass empties the lane's bar, then steps it once after each of ten blocks of work.
inline constexpr int kPassSteps = 10;
// The positions a pass gives a bar: 0, 1, ..., 10.
std::vector<int> OnePass();

int BarPosition(const DialogProcess& app, const Lane& lane);
bool BothBarsAt(const DialogProcess& app, int position);
// Every position the lane's bar has been given since the start, from the `from`-th on, as the
// test copy records them (seams/DialogProbe.cpp): a pass shows there whatever the test saw.
std::vector<int> BarHistory(const DialogProcess& seamed, const Lane& lane, size_t from = 0);
size_t BarHistoryLength(const DialogProcess& seamed, const Lane& lane);
// Where each lane's record stands: how many positions each bar has taken.
using Marks = std::array<size_t, 2>;
Marks BarMarks(const DialogProcess& seamed);
// Whether a pass of each lane has run since the marks: both bars have taken a pass's positions,
// and both workers wait for the next press.
bool PassesEnded(const DialogProcess& seamed, const Marks& since);
bool WaitForPasses(const DialogProcess& seamed, const Marks& since, DWORD timeoutMs = kTimeout.pass);
// Expects each lane's bar to have taken exactly one pass's positions since the marks.
void ExpectOnePassEach(const DialogProcess& seamed, const Marks& since, const std::string& what = "");

// ---- the workers ---------------------------------------------------------------------------

// How many threads of the process but the dialog's wait held by a suspension: a worker between
// passes, which a press resumes.
size_t WaitingWorkers(const DialogProcess& app);
// Waits until `count` workers wait for a press. A press before that, while a worker still sets
// up its bar or ends its pass, would be lost.
bool WaitForWaitingWorkers(const DialogProcess& app, size_t count = 2, DWORD timeoutMs = kTimeout.pass);

// The level of each thread of the process but the dialog's.
std::map<DWORD, int> OtherThreadLevels(const DialogProcess& app);
// Chooses a level in the lane's list with the arrow keys and returns the one thread that then
// changes to it (0 when there is none, or more than one). Wine may run service threads of its
// own in the process.
DWORD ThreadThatTakes(const DialogProcess& app, int lane, int index);

// The class that the system grants when a process of ours asks for real time: Windows gives
// HIGH_PRIORITY_CLASS without the privilege to raise priorities.
DWORD GrantedRealTime();

}  // namespace mirdun
