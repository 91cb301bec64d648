#pragma once
// What the live view costs: its own processor time at its refresh rate, the Wine server's work
// for its requests, and the race pass of Mirdun with the view watching against without.
#include <string>

// The table's row printer of the runner (figure, program, measured, baseline, result, target, met).
using BenchRow = void (*)(const char* figure, const std::string& subject, const std::string& measured,
                          const std::string& baseline, const std::string& result, const char* target, bool met);

// `seconds` of watching for the processor time, `passes` race passes on each side.
void ViewCost(double seconds, int passes, BenchRow row);
