#pragma once
// The machine-readable form of the readings, for scripts: tab-separated values, a header line
// and then, for each refresh, one line per process, thread and child, each with the time of the
// reading, every cell that the table shows and the numbers behind them. An empty field is unknown
// or does not apply. The fields, in this order, stay as they are; new ones are only added at
// the end.
#include <string>
#include <vector>

#include "Frame.h"

std::wstring RecordHeader();
std::vector<std::wstring> RecordLines(const Frame& frame);
