#pragma once
// The printed table: its header, its rows, and the forms of its cells.
#include <string>

#include "Measure.h"

void PrintTableHeader();
void PrintTableRow(const std::string& figure, const std::string& subject, const std::string& measured,
                   const std::string& baseline, const std::string& result, const std::string& target, bool met);

// One number in a printf format: Cell("%.2f ms", 1.5) is "1.50 ms".
std::string Cell(const char* format, double value);
// "12.3 ms (11.0-14.2)": the median and the range.
std::string Milliseconds(const Stats& s);
// "1.023 x (0.990-1.050)": the median and the range.
std::string Times(const Stats& s);
