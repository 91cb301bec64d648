#include "MirdunPass.h"

#include <windows.h>

#include "Measure.h"

// The bars are watched closely only at the start and near the expected end, since every look
// wakes the workers.
double MirdunPassMs(DialogProcess& mirdun, double expectedMs) {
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
