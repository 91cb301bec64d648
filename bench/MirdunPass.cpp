#include "MirdunPass.h"

#include <windows.h>

#include "Measure.h"

// Every look at a bar is a round trip through the Wine server, which also wakes the workers, so
// the bars are watched closely only at the start (for the reset) and near the expected end.
bool TimeMirdunPass(DialogProcess& mirdun, double expectedMs, double lane[2]) {
    const int bars[2] = {mirdun::kLanes[0].bar, mirdun::kLanes[1].bar};
    lane[0] = lane[1] = -1;
    if (!mirdun.Click(mirdun::kStart)) return false;
    double start = Now();
    bool reset[2] = {false, false};
    while (Now() - start < 1000 && !(reset[0] && reset[1])) {
        for (int i = 0; i < 2; ++i) reset[i] = reset[i] || mirdun.BarPosition(bars[i]) < 10;
        Sleep(1);
    }
    while (Now() < start + 0.9 * expectedMs) Sleep(5);
    while (Now() - start < 60000 && (lane[0] < 0 || lane[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (lane[i] < 0 && reset[i] && mirdun.BarPosition(bars[i]) == 10) lane[i] = Now() - start;
        Sleep(1);
    }
    return lane[0] >= 0 && lane[1] >= 0;
}

double MirdunPassMs(DialogProcess& mirdun, double expectedMs) {
    double lane[2];
    return TimeMirdunPass(mirdun, expectedMs, lane) ? (lane[0] + lane[1]) / 2 : -1;
}
