// Figures 10 to 12: the bridge that gives the lab's threads Linux scheduling (build/Escalona.exe
// and build-linux/sched-apply, started by scripts/start-bridge.sh as ./run starts it). The race's
// order on one processor, the delay from a choice in a lane's list to the Linux task's new
// scheduling, and what the bridge costs. Real-time scheduling needs root: without it, one row says
// why and misses its target.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "MirdunPass.h"
#include "Table.h"

namespace {

constexpr int kRoundRobin = 2;  // SCHED_RR, as field 41 of a task's stat gives it
// The lane lists' rows and the base priority each gives in a NORMAL_PRIORITY_CLASS process,
// which the bridge asks Linux for as the task's round-robin priority.
constexpr int kBaseOfRow[mirdun::kLevelCount] = {15, 10, 9, 8, 7, 6, 1};

// Starts the bridge as ./run does, through a shell of Linux's (bench/run gives the tree's folder
// as LAB_TREE); the script returns at once, leaving the bridge in the background.
void StartBridge() {
    std::string line = "Z:\\bin\\sh -c \"cd \\\"$LAB_TREE\\\" && exec scripts/start-bridge.sh\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

// The applier's status file in the prefix, through the Z: drive.
std::string StatusFile() {
    char prefix[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    return std::string("Z:") + prefix + "\\linux-priorities.status";
}

std::string BridgeStatus() {
    std::string text = ReadWholeFile(StatusFile());
    return text.substr(0, text.find('\n'));
}

// Starts the bridge and waits until its applier holds the privilege; otherwise prints a row
// that says why and returns false.
bool BridgeApplies(const FigureRun& run) {
    DeleteFileA(StatusFile().c_str());
    StartBridge();
    WaitUntil([] { return !BridgeStatus().empty(); }, 30000, 50);
    std::string status = BridgeStatus();
    if (status == "applied") return true;
    run.Row("not applied", status.empty() ? "no bridge" : status, "needs root or CAP_SYS_NICE", "-", 1e9);
    return false;
}

// Once its programs have ended, the bridge ends too; the next figure then runs without it.
void WaitForBridgeEnd() {
    WaitUntil([] { return !PrefixLinuxPid("Escalona.exe") && !PrefixLinuxPid("sched-apply"); }, 30000, 100);
}

// The highest processor that this process may use, as a mask.
DWORD_PTR OneProcessor() {
    DWORD_PTR mask = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &mask, &system);
    DWORD_PTR bit = 1;
    while (mask >> 1 >= bit) bit <<= 1;
    return mask & bit ? bit : 1;
}

// A user's choice in a lane's list: the entry selected, and the notice that the dialog acts on.
void Choose(DialogProcess& mirdun, int lane, int row) {
    const int list = mirdun::kLanes[lane].list;
    SendMessageA(mirdun.Item(list), CB_SETCURSEL, row, 0);
    PostMessageA(mirdun.Dialog(), WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(mirdun.Item(list)));
}

struct Lanes {
    DWORD pid = 0, tid[2] = {0, 0};
};

Lanes FindLanes() {
    Lanes lanes;
    WaitUntil([&] {
        lanes.pid = LinuxPidOf(ExePath(mirdun::kName));
        for (int i = 0; i < 2; ++i)
            lanes.tid[i] = lanes.pid ? LinuxTaskNamed(lanes.pid, "Thread" + std::to_string(i + 1)) : 0;
        return lanes.tid[0] && lanes.tid[1];
    }, 30000, 50);
    return lanes;
}

bool HasRoundRobin(const Lanes& lanes, int lane, int priority) {
    int policy = -1, rt = -1;
    return LinuxScheduling(lanes.pid, lanes.tid[lane], &policy, &rt) && policy == kRoundRobin && rt == priority;
}

bool BothApplied(const Lanes& lanes, int row1, int row2, DWORD timeoutMs) {
    return WaitUntil([&] { return HasRoundRobin(lanes, 0, kBaseOfRow[row1]) && HasRoundRobin(lanes, 1, kBaseOfRow[row2]); },
                     timeoutMs, 10);
}

// A race on one processor: the lanes' levels, a level changed once lane 1 has made its first
// step (lane -1 for none), and the lane whose full bar is looked for.
struct OrderCase {
    const char* subject;
    int row1, row2;
    int changedLane, changedRow;
    int first;
};

// On a fresh Mirdun on one processor: the other lane's steps at the first look that shows the
// `first` lane full; -1 when the race could not be run.
double OtherWhenFull(const OrderCase& c) {
    DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
    if (!mirdun.Dialog()) return -1;
    SetProcessAffinityMask(mirdun.Process(), OneProcessor());
    Lanes lanes = FindLanes();
    if (!lanes.tid[1]) return -1;
    if (c.row1 != mirdun::kNormal) Choose(mirdun, 0, c.row1);
    if (c.row2 != mirdun::kNormal) Choose(mirdun, 1, c.row2);
    if (!BothApplied(lanes, c.row1, c.row2, 10000) || !mirdun::WaitForWaitingWorkers(mirdun)) return -1;
    const int bars[2] = {mirdun::kLanes[0].bar, mirdun::kLanes[1].bar};
    if (!mirdun.Click(mirdun::kStart)) return -1;
    if (c.changedLane >= 0) {
        WaitUntil([&] { return mirdun.BarPosition(bars[0]) >= 1; }, 10000, 2);
        Choose(mirdun, c.changedLane, c.changedRow);
    }
    const int other = 1 - c.first;
    double start = Now();
    while (Now() - start < 30000) {
        if (mirdun.BarPosition(bars[c.first]) >= 10) return mirdun.BarPosition(bars[other]);
        Sleep(2);
    }
    return -1;
}

// The rows of a table of race cases: the other lane's steps, median and range over fresh
// Mirduns, and the worst of them (the most, or with `least`, the fewest) against the target.
void OrderRows(const FigureRun& run, const std::vector<OrderCase>& cases, bool least) {
    // An idle Vorlam keeps the bridge running from one fresh Mirdun to the next.
    DialogProcess keeper(ExePath(vorlam::kName), vorlam::kName);
    if (!keeper.Dialog() || !BridgeApplies(run)) return;
    for (const OrderCase& c : cases) {
        std::vector<double> steps;
        for (int i = 0; i < run.Repetitions(); ++i) {
            double s = OtherWhenFull(c);
            if (s >= 0) steps.push_back(s);
        }
        if (steps.empty()) continue;
        Stats s = Summary(steps);
        double worst = least ? s.low : s.high;
        run.Row(c.subject, Cell("%.0f of 10", s.median) + Cell(" (%.0f", s.low) + Cell("-%.0f)", s.high),
                std::string("lane ") + std::to_string(c.first + 1) + " full", Cell("%.0f of 10", worst), worst);
    }
}

// On a fresh Mirdun once the bridge has given both its lanes' workers NORMAL's priority:
// measure(mirdun, lanes). Then the bridge ends with it, before the next figure.
template <class Measure>
void OnBridgedMirdun(const FigureRun& run, Measure measure) {
    {
        DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
        if (mirdun.Dialog() && BridgeApplies(run)) {
            Lanes lanes = FindLanes();
            if (lanes.tid[1] && BothApplied(lanes, mirdun::kNormal, mirdun::kNormal, 10000)) measure(mirdun, lanes);
        }
    }
    WaitForBridgeEnd();
}

}  // namespace

void RaceOrderApart(const FigureRun& run) {
    OrderRows(run,
              {{"TIME_CRITICAL vs IDLE", mirdun::kTimeCritical, mirdun::kIdle, -1, 0, 0},
               {"IDLE vs TIME_CRITICAL", mirdun::kIdle, mirdun::kTimeCritical, -1, 0, 1},
               {"ABOVE_NORMAL vs NORMAL", mirdun::kAboveNormal, mirdun::kNormal, -1, 0, 0}},
              false);
    WaitForBridgeEnd();
}

void RaceOrderEqual(const FigureRun& run) {
    OrderRows(run, {{"NORMAL vs NORMAL", mirdun::kNormal, mirdun::kNormal, -1, 0, 0}}, true);
    WaitForBridgeEnd();
}

void RaceOrderChanged(const FigureRun& run) {
    OrderRows(run,
              {{"lane 2 raised to TIME_CRITICAL", mirdun::kNormal, mirdun::kNormal, 1, mirdun::kTimeCritical, 1},
               {"lane 1 lowered to IDLE", mirdun::kNormal, mirdun::kNormal, 0, mirdun::kIdle, 1}},
              false);
    WaitForBridgeEnd();
}

// Lane 1's level chosen in turns TIME_CRITICAL and IDLE, each time timed from the choice to the
// first look at the task's stat that shows its new priority.
void PriorityDelay(const FigureRun& run) {
    OnBridgedMirdun(run, [&](DialogProcess& mirdun, const Lanes& lanes) {
        std::vector<double> delays;
        for (int i = 0; i < run.Repetitions(); ++i) {
            const int row = i % 2 == 0 ? mirdun::kTimeCritical : mirdun::kIdle;
            double start = Now();
            Choose(mirdun, 0, row);
            if (!WaitUntil([&] { return HasRoundRobin(lanes, 0, kBaseOfRow[row]); }, 5000, 1)) continue;
            delays.push_back(Now() - start);
            Sleep(37 + 13 * (i % 5));  // choices at varied moments of the bridge's 100-ms cycle
        }
        if (delays.empty()) return;
        Stats d = Summary(delays);
        std::string of = Cell("%.0f choices", static_cast<double>(delays.size()));
        run.Row("lane 1, median", Milliseconds(d), of, Cell("%.1f ms", d.median), d.median);
        run.Row("lane 1, worst", Milliseconds(d), of, Cell("%.1f ms", d.high), d.high);
    });
}

// Escalona's and the applier's processor time while they watch an idle Mirdun.
void BridgeProcessorTime(const FigureRun& run) {
    OnBridgedMirdun(run, [&](DialogProcess&, const Lanes&) {
        DWORD escalona = PrefixLinuxPid("Escalona.exe"), applier = PrefixLinuxPid("sched-apply");
        if (!escalona || !applier) return;
        double seconds = run.Repetitions();
        double before = LinuxCpuMilliseconds(escalona) + LinuxCpuMilliseconds(applier);
        Sleep(static_cast<DWORD>(seconds * 1000));
        double used = LinuxCpuMilliseconds(escalona) + LinuxCpuMilliseconds(applier) - before;
        run.ProcessorShareRow("Escalona + applier", Cell("%.1f ms", used), Cell("%.0f s, Mirdun idle", seconds), used,
                              seconds);
    });
}

// Mirdun's race pass on every processor: the passes without the bridge, then the same Mirdun's
// passes once the bridge has given its threads their priorities.
void RaceWithBridge(const FigureRun& run) {
    {
        DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
        if (!mirdun.Dialog()) return;
        Lanes lanes = FindLanes();
        if (!lanes.tid[1]) return;
        double expected = MirdunPassMs(mirdun, 0);  // a first pass, to know when to look closely
        std::vector<double> without, with;
        for (int i = 0; i < run.Repetitions(); ++i) {
            Sleep(300);
            double ms = MirdunPassMs(mirdun, expected);
            if (ms > 0) without.push_back(ms);
        }
        if (!BridgeApplies(run) || !BothApplied(lanes, mirdun::kNormal, mirdun::kNormal, 10000)) return;
        for (int i = 0; i < run.Repetitions(); ++i) {
            Sleep(300);
            double ms = MirdunPassMs(mirdun, expected);
            if (ms > 0) with.push_back(ms);
        }
        if (without.empty() || with.empty()) return;
        Stats w = Summary(with), a = Summary(without);
        double ratio = w.median / a.median;
        run.Row("Mirdun, bridged", Milliseconds(w), Cell("%.1f ms without", a.median), Cell("%.3f x", ratio), ratio);
    }
    WaitForBridgeEnd();
}
