#pragma once
// A figure of the table: what it is called, the target its result must meet, how many times it
// repeats its measurement, and the function that measures it and prints its rows.
#include <string>
#include <utility>
#include <vector>

// The bound that a figure's result must keep, and its text in the table.
class Target {
public:
    // result <= bound, shown as "<= " and the bound in `format` ("%.2f x": "<= 1.10 x").
    static constexpr Target AtMost(double bound, const char* format) { return {Kind::AtMost, bound, format}; }
    // result < bound, shown as "< " and the bound in `format`.
    static constexpr Target Below(double bound, const char* format) { return {Kind::Below, bound, format}; }
    // result >= bound, shown as ">= " and the bound in `format`.
    static constexpr Target AtLeast(double bound, const char* format) { return {Kind::AtLeast, bound, format}; }
    // A result that holds (not 0) or not, shown as `text`.
    static constexpr Target Holds(const char* text) { return {Kind::Holds, 0, text}; }

    bool Met(double result) const;
    std::string Text() const;

private:
    enum class Kind { AtMost, Below, AtLeast, Holds };
    constexpr Target(Kind kind, double bound, const char* format) : kind_(kind), bound_(bound), format_(format) {}
    Kind kind_;
    double bound_;
    const char* format_;
};

// What the whole run was asked for.
struct BenchOptions {
    bool quick = false;
    // The release builds whose files figure 8 weighs: architecture and folder.
    std::vector<std::pair<std::string, std::string>> releaseBuilds;
};

// What a figure needs built besides this build's programs and baselines (the bench target):
// bench/run asks the runner (--builds) and builds it first.
enum class Needs {
    OwnBuild,
    EveryArchitecture,  // each architecture's release programs, in its preset's folder
    Bridge,             // the priority bridge: this build's Escalona and build-linux/sched-apply
};

class FigureRun;

struct Figure {
    int number;
    const char* name;
    Target target;
    // Repetitions in a quick run and in a full one, in the figure's own unit (runs, seconds,
    // ticks, samples); 0 for a figure that measures once.
    int quickRepetitions, fullRepetitions;
    void (*measure)(const FigureRun& run);
    Needs needs = Needs::OwnBuild;
};

// One figure being measured: its rows go to the table with its label and target.
class FigureRun {
public:
    FigureRun(const Figure& figure, const BenchOptions& options) : figure_(figure), options_(options) {}

    int Repetitions() const { return options_.quick ? figure_.quickRepetitions : figure_.fullRepetitions; }
    const BenchOptions& Options() const { return options_; }
    // A row: `result` is the text of `value`, the figure checked against the target.
    void Row(const std::string& subject, const std::string& measured, const std::string& baseline,
             const std::string& result, double value) const;
    // A row of `usedMs` of processor time over `seconds`, shown as `used`: the result is its share
    // of one processor.
    void ProcessorShareRow(const std::string& subject, const std::string& used, const std::string& baseline,
                           double usedMs, double seconds) const;

private:
    const Figure& figure_;
    const BenchOptions& options_;
};
