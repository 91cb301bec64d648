// Figure 1: a race pass of Mirdun, per lane, against the same evaluations in a bare loop and on
// bare threads that make the same bar steps.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "MirdunPass.h"
#include "Table.h"

namespace {

// The milliseconds of each of `threads` bare loops of the pass's evaluations, run at once.
std::vector<double> BareSinMs(int threads) {
    std::vector<double> out;
    std::string text;
    if (RunConsole(FromSystemCodePage(ExePath("bare_sin")), std::to_wstring(threads), &text, 120000) != 0) return out;
    for (const char* p = text.c_str(); *p;) {
        char* end;
        double v = std::strtod(p, &end);
        if (end == p) break;
        out.push_back(v);
        p = end;
    }
    return out;
}

}  // namespace

// Runs alternate between the subject and its baselines, and each figure is the median of the
// runs' own ratios, so that the machine's drift in speed hits both sides of every ratio alike.
void RacePass(const FigureRun& run) {
    DialogProcess mirdun(ExePath(mirdun::kName), mirdun::kName);
    DialogProcess bare(ExePath("BareMirdunThreads"), mirdun::kName);
    if (!mirdun.Dialog() || !bare.Dialog()) return;
    std::vector<double> loopMs, oursMs, bareMs, vsLoop, vsBare;
    for (int i = 0; i < run.Repetitions(); ++i) {
        std::vector<double> loop = BareSinMs(2);
        if (loop.size() != 2) continue;
        double expected = (loop[0] + loop[1]) / 2;
        double ours[2], theirs[2];
        if (!TimeMirdunPass(mirdun, expected, ours) || !TimeMirdunPass(bare, expected, theirs)) continue;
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
