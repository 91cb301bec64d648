#pragma once
// The table of one refresh as the lines a learner reads.
#include <string>
#include <vector>

#include "CellText.h"
#include "Frame.h"

std::vector<std::wstring> TableLines(const Frame& frame);
