// Figure 9: what the live view costs. Its own processor time while it watches the three programs
// at its refresh rate, with the prefix's Wine server's extra work for its requests; and Mirdun's
// race pass with the view watching, against the same pass unwatched.
#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "LiveView.h"
#include "Measure.h"
#include "MirdunPass.h"
#include "Table.h"

void ViewProcessorTime(const FigureRun& run) {
    DialogProcess vorlam(ExePath(vorlam::kName), vorlam::kName), bexund(ExePath(bexund::kName), bexund::kName);
    DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
    if (!vorlam.Dialog() || !bexund.Dialog() || !mirdun.Dialog()) return;
    bexund.ClickAndWait(bexund::kSlots[0].create);
    bexund.ClickAndWait(bexund::kSlots[1].create);
    double seconds = run.Repetitions();
    DWORD ms = static_cast<DWORD>(seconds * 1000);
    DWORD server = PrefixLinuxPid("wineserver");
    double serverAlone = 0;
    if (server) {
        double before = LinuxCpuMilliseconds(server);
        Sleep(ms);
        serverAlone = LinuxCpuMilliseconds(server) - before;
    }
    LiveView view({});  // watching by name, as a learner starts it
    view.WaitForTable([](const std::wstring&) { return true; });  // past its start-up
    DWORD pid = LinuxPidOf(ExePath("Vigia"));
    if (!pid) return;
    double viewBefore = LinuxCpuMilliseconds(pid), serverBefore = server ? LinuxCpuMilliseconds(server) : 0;
    Sleep(ms);
    double used = LinuxCpuMilliseconds(pid) - viewBefore;
    run.ProcessorShareRow("Vigia, 3 programs", Cell("%.1f ms", used), Cell("%.0f s, 4 tables/s", seconds), used, seconds);
    if (!server) return;
    double extra = (LinuxCpuMilliseconds(server) - serverBefore) - serverAlone;
    run.ProcessorShareRow("Wine server for it", Cell("%+.1f ms", extra), Cell("%.1f ms unwatched", serverAlone), extra,
                          seconds);
}

// Each pair of passes has one unwatched and one watched, in turns first, so that a drift of the
// machine or an order effect hits both sides alike; the figure is the median of the pairs' ratios.
void RaceWithView(const FigureRun& run) {
    DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
    if (!mirdun.Dialog()) return;
    double expected = MirdunPassMs(mirdun, 0);  // a first pass, to know when to look closely
    std::vector<double> alone, watched, ratios;
    for (int i = 0; i < run.Repetitions(); ++i) {
        double a = -1, w = -1;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (i % 2 == 1)) {
                LiveView view({});  // watching by name, as a learner starts it
                view.WaitForTable([](const std::wstring&) { return true; });  // past its start-up
                w = MirdunPassMs(mirdun, expected);
            } else {
                Sleep(500);
                a = MirdunPassMs(mirdun, expected);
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
