/*
 * Judges a figure's value against its target and prints both in one table row, so the verdict and
 * the target's text come from the same object.
 */
#include "Figure.h"

#include "Table.h"

bool Target::Met(double result) const {
    switch (kind_) {
    case Kind::AtMost: return result <= bound_;
    case Kind::Below: return result < bound_;
    case Kind::AtLeast: return result >= bound_;
    // The bound plays no part here: any nonzero value meets the target, and format_ is the
    // finished text.
    case Kind::Holds: return result != 0;
    }
    return false;
}

std::string Target::Text() const {
    switch (kind_) {
    case Kind::AtMost: return "<= " + Cell(format_, bound_);
    case Kind::Below: return "< " + Cell(format_, bound_);
    case Kind::AtLeast: return ">= " + Cell(format_, bound_);
    case Kind::Holds: return format_;
    }
    return "";
}

void FigureRun::Row(const std::string& subject, const std::string& measured, const std::string& baseline,
                    const std::string& result, double value) const {
    // The verdict uses the unrounded value, so 1.104 misses a bound of 1.10 though both may print
    // alike.
    PrintTableRow(std::to_string(figure_.number) + " " + figure_.name, subject, measured, baseline, result,
                  figure_.target.Text(), figure_.target.Met(value));
}

void FigureRun::ProcessorShareRow(const std::string& subject, const std::string& used, const std::string& baseline,
                                  double usedMs, double seconds) const {
    // 30 ms used over 10 seconds is 0.30 %.
    const double share = 100.0 * usedMs / (seconds * 1000.0);
    Row(subject, used, baseline, Cell("%.2f %% of 1 CPU", share), share);
}
