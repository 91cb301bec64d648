// Figure 5: the 99th percentile of a message's round trip to the dialog while Mirdun races and
// while Bexund counts, beside the same when idle.
#include <windows.h>

#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "Table.h"

namespace {

// Sends `count` empty messages one after another and keeps the time of each. WM_NULL asks nothing
// of the dialog, so what is timed is mostly how soon its thread gets to the message. A send that
// gives up at 5000 ms is recorded too, with the time it took.
std::vector<double> RoundTrips(HWND dialog, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) {
        double t = Now();
        DWORD_PTR r;
        SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r);
        v.push_back(Now() - t);
        Sleep(1);
    }
    return v;
}

}  // namespace

void Responsiveness(const FigureRun& run) {
    int samples = run.Repetitions();
    {
        DialogProcess app(ExePath(mirdun::kName), mirdun::kName);
        if (app.Dialog()) {
            std::vector<double> idle = RoundTrips(app.Dialog(), samples);
            std::vector<double> loaded;
            // Samples come in batches of 20, so that the race can be pressed on again between
            // batches; 50 wanted samples end as 60.
            while (loaded.size() < size_t(samples)) {
                if (mirdun::BothBarsAt(app, mirdun::kPassSteps)) app.Click(mirdun::kStart);
                // Starts the first pass; once a batch is in, a lane at 0 no longer causes a press.
                if (mirdun::BarPosition(app, mirdun::kLanes[0]) == 0 && loaded.empty()) app.Click(mirdun::kStart);
                for (double v : RoundTrips(app.Dialog(), 20)) loaded.push_back(v);
            }
            double p99 = Percentile(loaded, 0.99);
            run.Row("Mirdun, racing", Cell("%.2f ms", p99), Cell("%.2f ms idle", Percentile(idle, 0.99)),
                    Cell("%.2f ms", p99), p99);
        }
    }
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    if (!app.Dialog()) return;
    // The idle samples must come before the two create clicks, which start the counting.
    std::vector<double> idle = RoundTrips(app.Dialog(), samples);
    app.ClickAndWait(bexund::kSlots[0].create);
    app.ClickAndWait(bexund::kSlots[1].create);
    std::vector<double> loaded = RoundTrips(app.Dialog(), samples);
    double p99 = Percentile(loaded, 0.99);
    run.Row("Bexund, counting", Cell("%.2f ms", p99), Cell("%.2f ms idle", Percentile(idle, 0.99)), Cell("%.2f ms", p99),
            p99);
}
