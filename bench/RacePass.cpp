// Figure 1: a race pass of Mirdun, per lane, against the same evaluations in a bare loop and on
// bare threads that make the same bar steps.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "Table.h"

namespace {

// The milliseconds of each of `threads` bare loops of the pass's evaluations, run at once.
std::vector<double> BareSinMs(int threads) {
    std::string line = "\"";
    line.append(ExePath("bare_sin")).append("\" ").append(std::to_string(threads));
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read, write;
    CreatePipe(&read, &write, &sa, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION info{};
    std::vector<double> out;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return out;
    CloseHandle(write);
    std::string text;
    char buf[256];
    DWORD got;
    while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(read);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    for (const char* p = text.c_str(); *p;) {
        char* end;
        double v = std::strtod(p, &end);
        if (end == p) break;
        out.push_back(v);
        p = end;
    }
    return out;
}

// Presses "&Partir" and times each lane from the press to its full bar. Every look at a bar is a
// round trip through the Wine server, which also wakes the workers, so the bars are watched
// closely only at the start (for the reset) and near the expected end.
bool TimePass(DialogProcess& app, double expectedMs, double lane[2]) {
    if (!app.Click(mirdun::kStart)) return false;
    double start = Now();
    const int bars[2] = {mirdun::kLanes[0].bar, mirdun::kLanes[1].bar};
    bool reset[2] = {false, false};
    lane[0] = lane[1] = -1;
    while (Now() - start < 1000 && !(reset[0] && reset[1])) {
        for (int i = 0; i < 2; ++i) reset[i] = reset[i] || app.BarPosition(bars[i]) < 10;
        Sleep(1);
    }
    double wake = start + 0.9 * expectedMs;
    while (Now() < wake) Sleep(5);
    while (Now() - start < 60000 && (lane[0] < 0 || lane[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (lane[i] < 0 && reset[i] && app.BarPosition(bars[i]) == 10) lane[i] = Now() - start;
        Sleep(1);
    }
    return lane[0] >= 0 && lane[1] >= 0;
}

}  // namespace

// Runs alternate between the subject and its baselines, and each figure is the median of the
// runs' own ratios, so that the machine's drift in speed hits both sides of every ratio alike.
void RacePass(const FigureRun& run) {
    DialogProcess mirdun(ExePath("Mirdun"), "Mirdun");
    DialogProcess bare(ExePath("BareMirdunThreads"), "Mirdun");
    if (!mirdun.Dialog() || !bare.Dialog()) return;
    std::vector<double> loopMs, oursMs, bareMs, vsLoop, vsBare;
    for (int i = 0; i < run.Repetitions(); ++i) {
        std::vector<double> loop = BareSinMs(2);
        if (loop.size() != 2) continue;
        double expected = (loop[0] + loop[1]) / 2;
        double ours[2], theirs[2];
        if (!TimePass(mirdun, expected, ours) || !TimePass(bare, expected, theirs)) continue;
        double o = (ours[0] + ours[1]) / 2, t = (theirs[0] + theirs[1]) / 2;
        loopMs.push_back(expected);
        oursMs.push_back(o);
        bareMs.push_back(t);
        vsLoop.push_back(o / expected);
        vsBare.push_back(o / t);
    }
    Stats r1 = Summary(vsLoop), r2 = Summary(vsBare);
    run.Row("Mirdun, per lane", Milliseconds(Summary(oursMs)), Milliseconds(Summary(loopMs)) + " loop", Times(r1),
            r1.median);
    // Bare threads doing the same evaluations and the same ten bar steps: the platform's part.
    run.Row("Mirdun, per lane", Milliseconds(Summary(oursMs)), Milliseconds(Summary(bareMs)) + " bare", Times(r2),
            r2.median);
}
