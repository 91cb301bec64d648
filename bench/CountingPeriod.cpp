// Figure 4: the spacing of Bexund's entries, one a second, against the second and against bare
// threads that add the same entries.
#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "Table.h"

namespace {

// Mean spacing of each list's entries over `ticks` ticks.
std::vector<double> MeanTicks(const std::string& exe, int ticks) {
    // An empty result means the dialog never appeared; a result with one value means only one list
    // reached its count in time.
    std::vector<double> means;
    DialogProcess app(ExePath(exe), bexund::kName);
    if (!app.Dialog()) return means;
    app.ClickAndWait(bexund::kSlots[0].create);
    app.ClickAndWait(bexund::kSlots[1].create);
    const int lists[2] = {bexund::kSlots[0].list, bexund::kSlots[1].list};
    std::vector<double> when[2];
    size_t seen[2] = {0, 0};
    double start = Now();
    // Measuring `ticks` spacings takes ticks + 1 stamps, so 10 ticks need 11 entries in each list.
    // The 60-second limit ends the wait when a list stops growing.
    while ((when[0].size() < size_t(ticks) + 1 || when[1].size() < size_t(ticks) + 1) && Now() - start < 60000) {
        for (int i = 0; i < 2; ++i) {
            size_t n = static_cast<size_t>(Ask(app.Item(lists[i]), LB_GETCOUNT));
            if (n != seen[i]) {
                seen[i] = n;
                // The stamp is the moment a look first saw the new count, so it trails the entry
                // by up to one polling round.
                when[i].push_back(Now());
            }
        }
        Sleep(2);
    }
    // Counting from the first entry leaves out the time its thread took to start. With 10 ticks,
    // stamps 10020 ms apart give 1002 ms.
    for (int i = 0; i < 2; ++i)
        if (when[i].size() >= size_t(ticks) + 1) means.push_back((when[i][ticks] - when[i][0]) / ticks);
    return means;
}

}  // namespace

void CountingPeriod(const FigureRun& run) {
    int ticks = run.Repetitions();
    std::vector<double> bare = MeanTicks("BareBexundCounting", ticks);
    std::vector<double> ours = MeanTicks(bexund::kName, ticks);
    // Both slots are indexed below, so a list missing from either run drops the whole figure.
    if (bare.size() < 2 || ours.size() < 2) return;
    for (int i = 0; i < 2; ++i) {
        std::string slot = std::string("Bexund slot ") + std::to_string(i + 1);
        double extra = ours[i] - 1000.0;
        run.Row(slot, Cell("%.2f ms/tick", ours[i]), "1000 ms", Cell("%+.2f ms", extra), extra);
        // At 1002.5 ms against a bare 1001.0 ms, this row shows +1.50 ms where the row above shows
        // +2.50 ms.
        double layer = ours[i] - bare[i];
        run.Row(slot, Cell("%.2f ms/tick", ours[i]), Cell("%.2f ms, bare thread", bare[i]), Cell("%+.2f ms", layer),
                layer);
    }
}
