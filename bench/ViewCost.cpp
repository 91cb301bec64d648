// Figure 9: what the live view costs. Its own processor time while it watches the three programs
// at its refresh rate, with the prefix's Wine server's extra work for its requests; and Mirdun's
// race pass with the view watching, against the same pass unwatched.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "LinuxView.h"
#include "LiveView.h"
#include "Measure.h"
#include "Table.h"

namespace {

// The Linux process of this prefix's Wine server, which does the work of every request.
int WineServerPid() {
    char prefix[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    const std::string nul(1, '\0');
    const std::string wanted = nul + "WINEPREFIX=" + prefix + nul;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("Z:\\proc\\*", &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int found = 0;
    do {
        if (data.cFileName[0] < '1' || data.cFileName[0] > '9') continue;
        std::string folder = std::string("Z:\\proc\\") + data.cFileName;
        if (ReadWholeFile(folder + "\\cmdline").find("wineserver") == std::string::npos) continue;
        std::string environment = nul + ReadWholeFile(folder + "\\environ");
        if (environment.find(wanted) != std::string::npos) found = std::atoi(data.cFileName);
    } while (!found && FindNextFileA(h, &data));
    FindClose(h);
    return found;
}

// Presses "&Partir" and returns the lanes' mean time to a full bar; the bars are watched closely
// only at the start and near the expected end, since every look wakes the workers.
double PassMs(DialogProcess& mirdun, double expectedMs) {
    const int bars[2] = {mirdun::kLanes[0].bar, mirdun::kLanes[1].bar};
    if (!mirdun.Click(mirdun::kStart)) return -1;
    double start = Now();
    bool reset[2] = {false, false};
    while (Now() - start < 1000 && !(reset[0] && reset[1])) {
        for (int i = 0; i < 2; ++i) reset[i] = reset[i] || mirdun.BarPosition(bars[i]) < 10;
        Sleep(1);
    }
    while (Now() < start + 0.9 * expectedMs) Sleep(5);
    double done[2] = {-1, -1};
    while (Now() - start < 60000 && (done[0] < 0 || done[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (done[i] < 0 && reset[i] && mirdun.BarPosition(bars[i]) == 10) done[i] = Now() - start;
        Sleep(1);
    }
    return done[0] < 0 || done[1] < 0 ? -1 : (done[0] + done[1]) / 2;
}

}  // namespace

void ViewProcessorTime(const FigureRun& run) {
    DialogProcess vorlam(ExePath("Vorlam"), "Vorlam"), bexund(ExePath("Bexund"), "Bexund");
    DialogProcess mirdun(ExePath("Mirdun"), "Mirdun");
    if (!vorlam.Dialog() || !bexund.Dialog() || !mirdun.Dialog()) return;
    bexund.ClickAndWait(bexund::kSlots[0].create);
    bexund.ClickAndWait(bexund::kSlots[1].create);
    double seconds = run.Repetitions();
    DWORD ms = static_cast<DWORD>(seconds * 1000);
    int server = WineServerPid();
    double serverAlone = 0;
    if (server) {
        double before = CpuMilliseconds(server);
        Sleep(ms);
        serverAlone = CpuMilliseconds(server) - before;
    }
    LiveView view({});  // watching by name, as a learner starts it
    view.WaitForTable([](const std::wstring&) { return true; });  // past its start-up
    int pid = LinuxPidOf(ExePath("Vigia"));
    if (!pid) return;
    double viewBefore = CpuMilliseconds(pid), serverBefore = server ? CpuMilliseconds(server) : 0;
    Sleep(ms);
    double used = CpuMilliseconds(pid) - viewBefore;
    double share = 100.0 * used / (seconds * 1000.0);
    run.Row("Vigia, 3 programs", Cell("%.1f ms", used), Cell("%.0f s, 4 tables/s", seconds),
            Cell("%.2f %% of 1 CPU", share), share);
    if (!server) return;
    double extra = (CpuMilliseconds(server) - serverBefore) - serverAlone;
    double serverShare = 100.0 * extra / (seconds * 1000.0);
    run.Row("Wine server for it", Cell("%+.1f ms", extra), Cell("%.1f ms unwatched", serverAlone),
            Cell("%.2f %% of 1 CPU", serverShare), serverShare);
}

// Each pair of passes has one unwatched and one watched, in turns first, so that a drift of the
// machine or an order effect hits both sides alike; the figure is the median of the pairs' ratios.
void RaceWithView(const FigureRun& run) {
    DialogProcess mirdun(ExePath("Mirdun"), "Mirdun");
    if (!mirdun.Dialog()) return;
    double expected = PassMs(mirdun, 0);  // a first pass, to know when to look closely
    std::vector<double> alone, watched, ratios;
    for (int i = 0; i < run.Repetitions(); ++i) {
        double a = -1, w = -1;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (i % 2 == 1)) {
                LiveView view({});  // watching by name, as a learner starts it
                view.WaitForTable([](const std::wstring&) { return true; });  // past its start-up
                w = PassMs(mirdun, expected);
            } else {
                Sleep(500);
                a = PassMs(mirdun, expected);
            }
        }
        if (a <= 0 || w <= 0) continue;
        alone.push_back(a);
        watched.push_back(w);
        ratios.push_back(w / a);
    }
    if (ratios.empty()) return;
    Stats ratio = Summary(ratios);
    run.Row("Mirdun, watched", Milliseconds(Summary(watched)), Cell("%.1f ms unwatched", Summary(alone).median),
            Times(ratio), ratio.median);
}
