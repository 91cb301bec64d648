// Measures the three programs against baselines taken in the same run and prints one table.
// bench_runner [--quick] [--only N] [--release ARCHITECTURE=FOLDER]... [--builds]
//   --quick     fewer repetitions
//   --only N    figure N alone
//   --release   another release build whose files figure 8 weighs (this build's own and the
//               tree's other architecture always are)
//   --builds    measures nothing: prints the builds that the figures need besides this one, a
//               line each, "preset PRESET TARGET..." or "linux TARGET", for bench/run to make
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Driver.h"
#include "Figures.h"
#include "Table.h"

namespace {

// Every figure, in the table's order: its number and name, its target, its repetitions in a
// quick and in a full run, and its measuring function. Each result is a median of runs with its
// range, against a baseline measured in the same run.
const Figure kFigures[] = {
    {1, "race pass", Target::AtMost(1.02, "%.2f x"), 3, 7, &RacePass},                  // passes
    {2, "idle cost", Target::Below(10, "%.0f ms in 10 s"), 3, 10, &IdleCost},           // seconds
    {3, "start-up", Target::AtMost(1.10, "%.2f x"), 3, 9, &StartUp},                    // starts
    {4, "counting period", Target::Below(2, "%+.0f ms"), 5, 20, &CountingPeriod},       // ticks
    {5, "responsiveness p99", Target::Below(20, "%.0f ms"), 300, 1500, &Responsiveness},  // samples
    {6, "wait detection", Target::Below(50, "%.0f ms"), 3, 9, &WaitDetection},          // waits
    {7, "imports", Target::Holds("system DLLs"), 0, 0, &Imports},
    {7, "private memory", Target::AtMost(1.2, "%.1f x"), 0, 0, &PrivateMemory},
    {8, "release file size", Target::AtMost(32, "%.0f KiB"), 0, 0, &ReleaseFileSize, Needs::EveryArchitecture},
    {9, "view cost", Target::Below(1, "%.0f %% of 1 CPU"), 3, 10, &ViewProcessorTime},     // seconds
    {9, "view beside race", Target::AtMost(1.02, "%.2f x"), 3, 15, &RaceWithView},         // pass pairs
    {10, "race order, 1 CPU", Target::AtMost(2, "%.0f of 10"), 2, 5, &RaceOrderApart, Needs::Bridge},      // fresh Mirduns
    {10, "race order, 1 CPU", Target::AtLeast(7, "%.0f of 10"), 2, 5, &RaceOrderEqual, Needs::Bridge},     // fresh Mirduns
    {10, "race order, changed", Target::AtMost(9, "%.0f of 10"), 2, 5, &RaceOrderChanged, Needs::Bridge},  // fresh Mirduns
    {11, "priority delay", Target::Below(200, "%.0f ms"), 20, 50, &PriorityDelay, Needs::Bridge},          // choices
    {12, "bridge cost", Target::Below(1, "%.0f %% of 1 CPU"), 3, 10, &BridgeProcessorTime, Needs::Bridge},  // seconds
    {12, "bridge beside race", Target::AtMost(1.02, "%.2f x"), 3, 15, &RaceWithBridge, Needs::Bridge},      // passes each
};

constexpr const char* kOwnArchitecture = sizeof(void*) == 8 ? "x86_64" : "i686";

// Each architecture's build of the tree: its CMake preset and the folder the preset builds into.
struct ArchitectureBuild {
    const char* architecture;
    const char* preset;
    const char* folder;
};
constexpr ArchitectureBuild kArchitectures[] = {{"i686", "default", "build"}, {"x86_64", "x86_64", "build-x86_64"}};

// The tree's folder: this build's parent.
std::string TreeFolder() {
    const std::string build = BuildFolder();
    return build.substr(0, build.find_last_of("\\/"));
}

// The lines of --builds for the figures chosen, each build once.
void PrintBuilds(int only) {
    bool everyArchitecture = false, bridge = false;
    for (const Figure& figure : kFigures) {
        if (only != 0 && only != figure.number) continue;
        everyArchitecture |= figure.needs == Needs::EveryArchitecture;
        bridge |= figure.needs == Needs::Bridge;
    }
    if (everyArchitecture) {
        std::string programs;
        for (const char* name : kProgramNames) programs += std::string(" ") + name;
        for (const ArchitectureBuild& build : kArchitectures)
            if (std::string(build.architecture) != kOwnArchitecture) std::printf("preset %s%s\n", build.preset, programs.c_str());
    }
    if (bridge) {
        // Escalona is this build's, which the bench target leaves out.
        for (const ArchitectureBuild& build : kArchitectures)
            if (std::string(build.architecture) == kOwnArchitecture) std::printf("preset %s Escalona\n", build.preset);
        std::printf("linux sched-apply\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    options.releaseBuilds.emplace_back(kOwnArchitecture, BuildFolder());
    for (const ArchitectureBuild& build : kArchitectures)
        if (std::string(build.architecture) != kOwnArchitecture)
            options.releaseBuilds.emplace_back(build.architecture, TreeFolder() + "\\" + build.folder);
    int only = 0;
    bool builds = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") options.quick = true;
        if (a == "--builds") builds = true;
        if (a == "--only" && i + 1 < argc) only = std::atoi(argv[++i]);
        if (a == "--release" && i + 1 < argc) {
            std::string build = argv[++i];
            size_t equals = build.find('=');
            if (equals != std::string::npos) options.releaseBuilds.emplace_back(build.substr(0, equals), build.substr(equals + 1));
        }
    }
    if (builds) {
        PrintBuilds(only);
        return 0;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    std::printf("processors: %lu%s\n\n", info.dwNumberOfProcessors, options.quick ? " (quick run: fewer repetitions)" : "");
    PrintTableHeader();
    for (const Figure& figure : kFigures)
        if (only == 0 || only == figure.number) figure.measure(FigureRun(figure, options));
    return 0;
}
