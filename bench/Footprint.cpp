// Figure 7: what each program needs of the machine: the DLLs it imports, and its private memory
// beside its own template on a bare dialog procedure.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "Driver.h"
#include "ExecutableFile.h"
#include "Figures.h"
#include "Table.h"

namespace {

// The private memory of the executable's process half a second after its dialog titled `title`
// has answered.
long PrivateKilobytesOf(const std::string& exe, const std::string& title) {
    DialogProcess app(ExePath(exe), title);
    Sleep(500);
    return LinuxPrivateKilobytes(LinuxPidOf(ExePath(exe)));
}

}  // namespace

void Imports(const FigureRun& run) {
    const char* systemDlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll"};
    for (const char* name : kProgramNames) {
        std::vector<std::string> imports = ImportedDlls(ExePath(name));
        bool systemOnly = !imports.empty();
        std::string list;
        for (auto& i : imports) {
            std::string lower = i;
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            systemOnly &= std::find(std::begin(systemDlls), std::end(systemDlls), lower) != std::end(systemDlls);
            if (!list.empty()) list += ' ';
            list.append(lower, 0, lower.find('.'));
        }
        run.Row(name, list, Cell("%.0f KiB file", FileBytes(ExePath(name)) / 1024.0),
                systemOnly ? "system only" : "OTHER", systemOnly);
    }
}

void PrivateMemory(const FigureRun& run) {
    for (const char* name : kProgramNames) {
        long baseKb = PrivateKilobytesOf(std::string("Bare") + name, name);
        long kb = PrivateKilobytesOf(name, name);
        double ratio = baseKb ? double(kb) / baseKb : 0;
        run.Row(name, Cell("%.0f KiB", double(kb)), Cell("%.0f KiB", double(baseKb)), Cell("%.3f x", ratio), ratio);
    }
    // Where Mirdun's extra goes: the bare dialog with two bare race threads on its bars.
    long threadsKb = PrivateKilobytesOf("BareMirdunThreads", mirdun::kName);
    long kb = PrivateKilobytesOf(mirdun::kName, mirdun::kName);
    double ratio = threadsKb ? double(kb) / threadsKb : 0;
    run.Row("Mirdun vs threads", Cell("%.0f KiB", double(kb)), Cell("%.0f KiB, 2 threads", double(threadsKb)),
            Cell("%.3f x", ratio), ratio);
}
