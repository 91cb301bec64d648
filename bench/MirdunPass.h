#pragma once
// One race pass of a running Mirdun, timed from the press of "&Partir" to the lanes' full bars.
#include "Driver.h"

// Presses "&Partir" and times each lane from the press to its full bar; false when the pass did
// not end. `expectedMs` (0 when not known) is when to start looking closely.
bool TimeMirdunPass(DialogProcess& mirdun, double expectedMs, double lane[2]);
// The same pass's lanes' mean time to a full bar, -1 when the pass did not end.
double MirdunPassMs(DialogProcess& mirdun, double expectedMs);
