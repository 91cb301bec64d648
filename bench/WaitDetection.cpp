// Figure 6: from a child's end to Vorlam's "Processo terminado!" box, while Vorlam waits.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "Table.h"

namespace {

// Shared with the watcher thread: the handle goes in, and `ended` stays 0 until the wait on it
// returns.
struct EndWatch {
    HANDLE process;
    double ended;
};

// Runs on its own thread, so that the child's end is stamped while the measuring thread is busy
// looking for the box.
DWORD WINAPI WatchEnd(void* p) {
    auto* w = static_cast<EndWatch*>(p);
    WaitForSingleObject(w->process, INFINITE);
    w->ended = Now();
    return 0;
}

}  // namespace

void WaitDetection(const FigureRun& run) {
    std::vector<double> v;
    for (int i = 0; i < run.Repetitions(); ++i) {
        ScratchFolder probe;
        DialogProcess app(ExePath(vorlam::kName), vorlam::kName, {{"PROBE_DIR", probe.Path()}});
        if (!app.Dialog()) continue;
        app.Type(vorlam::kCommandLine, ExePath("exit_after") + " 400 0");
        app.Click(vorlam::kCreate);
        // A file in the scratch folder shows that the child is running; the digits that begin its
        // name are read as the process id.
        WaitUntil([&] { return !probe.Files().empty(); }, 10000, 1);
        if (probe.Files().empty()) continue;
        DWORD pid = std::strtoul(probe.Files()[0].c_str(), nullptr, 10);
        EndWatch watch{OpenProcess(SYNCHRONIZE, FALSE, pid), 0};
        // The watcher starts before the click, so that it is already in place when Vorlam begins
        // to wait.
        HANDLE watcher = CreateThread(nullptr, 0, &WatchEnd, &watch, 0, nullptr);
        app.Click(vorlam::kWait);
        double shown = 0;
        double start = Now();
        while (Now() - start < 20000) {
            if (!app.Boxes().empty()) {
                shown = Now();
                break;
            }
            // Gives up the time slice without a fixed pause, which would add to the measured
            // delay.
            Sleep(0);
        }
        // The watcher writes into `watch`, a local of this repetition, so it is given time to
        // finish before `ended` is read.
        WaitForSingleObject(watcher, 5000);
        CloseHandle(watcher);
        CloseHandle(watch.process);
        if (shown > 0 && watch.ended > 0) v.push_back(shown - watch.ended);
    }
    Stats s = Summary(v);
    run.Row(vorlam::kName, Milliseconds(s), "child's end", Milliseconds(s), s.median);
}
