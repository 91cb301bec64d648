// Figure 2: the processor time that each program uses while the user does nothing, beside the
// bare Vorlam dialog's; Bexund with both slots suspended.
#include <windows.h>

#include <memory>
#include <string>

#include "Driver.h"
#include "Figures.h"
#include "Table.h"

void IdleCost(const FigureRun& run) {
    struct Subject {
        const char* name;
        std::unique_ptr<DialogProcess> app;
        DWORD pid = 0;
        double before = 0;
    } subjects[] = {{"BareVorlam", {}}, {vorlam::kName, {}}, {bexund::kName, {}}, {mirdun::kName, {}}};
    for (auto& s : subjects) {
        std::string title = s.name;
        // The bare program's dialog carries the plain title, so "BareVorlam" is looked for as
        // "Vorlam".
        if (title.rfind("Bare", 0) == 0) title = title.substr(4);
        s.app = std::make_unique<DialogProcess>(ExePath(s.name), title);
    }
    // Index 2 relies on the order of the array above. The variable does not hide the namespace,
    // because a name before :: is never looked up as a variable.
    DialogProcess& bexund = *subjects[2].app;
    bexund.ClickAndWait(bexund::kSlots[0].create);
    bexund.ClickAndWait(bexund::kSlots[1].create);
    Sleep(1500);
    bexund.ClickAndWait(bexund::kSlots[0].suspend);
    bexund.ClickAndWait(bexund::kSlots[1].suspend);
    // Lets the work of the clicks die down before the first readings, so that it is not counted as
    // idle cost.
    Sleep(1000);
    for (auto& s : subjects) {
        s.pid = LinuxPidOf(ExePath(s.name));
        s.before = LinuxCpuMilliseconds(s.pid);
    }
    Sleep(static_cast<DWORD>(run.Repetitions() * 1000));  // seconds
    // The difference of two readings leaves out what start-up used.
    double base = LinuxCpuMilliseconds(subjects[0].pid) - subjects[0].before;
    for (auto& s : subjects) {
        // The baseline gets no row of its own, and a program whose process was not found is
        // skipped.
        if (s.pid == 0 || s.name == std::string("BareVorlam")) continue;
        double used = LinuxCpuMilliseconds(s.pid) - s.before;
        run.Row(std::string(s.name) + (s.name == std::string(bexund::kName) ? " (suspended)" : ""), Cell("%.2f ms", used),
                Cell("%.2f ms", base), Cell("%.2f ms", used), used);
    }
}
