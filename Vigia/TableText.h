#pragma once
// The table of one refresh as the lines a learner reads, Portuguese labels and all.
#include <string>
#include <vector>

#include "Frame.h"

std::vector<std::wstring> TableLines(const Frame& frame);

// Text of the view's own, written in Windows-1252 as every text of the lab is, in UTF-16.
std::wstring From1252(const char* text);
