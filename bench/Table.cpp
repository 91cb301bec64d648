/*
 * Prints the results as a table of bar-separated columns on standard output and forms the numbers
 * that go into its cells. Header and rows pass through one line printer, which keeps their columns
 * aligned. The cell functions return strings, which the caller hands back as the text of a row.
 */
#include "Table.h"

#include <cstdio>

namespace {

void PrintLine(const char* figure, const char* subject, const char* measured, const char* baseline,
               const char* result, const char* target, const char* met) {
    std::printf("| %-24s | %-18s | %-26s | %-22s | %-14s | %-14s | %-4s |\n", figure, subject, measured, baseline,
                result, target, met);
    // Lets a finished row show at once, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

}  // namespace

void PrintTableHeader() {
    PrintLine("figure", "program", "measured (median, range)", "baseline", "result", "target", "met");
    // The dashes are two longer than the column's width, for the space on either side of the text:
    // 24 becomes 26.
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(20, '-').c_str(),
                std::string(28, '-').c_str(), std::string(24, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(6, '-').c_str());
}

void PrintTableRow(const std::string& figure, const std::string& subject, const std::string& measured,
                   const std::string& baseline, const std::string& result, const std::string& target, bool met) {
    PrintLine(figure.c_str(), subject.c_str(), measured.c_str(), baseline.c_str(), result.c_str(), target.c_str(),
              met ? "yes" : "NO");
}

std::string Cell(const char* format, double value) {
    char b[64];
    std::snprintf(b, sizeof b, format, value);
    return b;
}

std::string Milliseconds(const Stats& s) {
    char b[96];
    std::snprintf(b, sizeof b, "%.1f ms (%.1f-%.1f)", s.median, s.low, s.high);
    return b;
}

std::string Times(const Stats& s) {
    char b[96];
    std::snprintf(b, sizeof b, "%.3f x (%.3f-%.3f)", s.median, s.low, s.high);
    return b;
}
