#pragma once
// One race pass of a running Mirdun, timed from the press of "&Partir" to the lanes' full bars.
#include "Driver.h"

// Presses "&Partir" and returns the lanes' mean time to a full bar, -1 when the pass did not
// end; `expectedMs` (0 when not known) is when to start looking closely.
double MirdunPassMs(DialogProcess& mirdun, double expectedMs);
