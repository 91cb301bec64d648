// Figure 3: from the process's start to a visible dialog that answers, against the program's
// own template on a bare dialog procedure.
#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"
#include "Figures.h"
#include "Measure.h"
#include "Table.h"

namespace {

// Starts the executable and measures from process start to a visible dialog titled `title`
// that answers.
double StartUpMs(const std::string& exe, const char* title) {
    std::string path = ExePath(exe);
    std::string line = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    double start = Now();
    if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return -1;
    double ready = -1;
    std::wstring caption = From1252(title);
    while (Now() - start < 30000) {
        HWND h = FindWindowW(L"#32770", caption.c_str());
        DWORD pid = 0;
        if (h) GetWindowThreadProcessId(h, &pid);
        DWORD_PTR r;
        if (h && pid == info.dwProcessId && IsWindowVisible(h) &&
            SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r)) {
            ready = Now() - start;
            break;
        }
        Sleep(0);
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return ready;
}

}  // namespace

void StartUp(const FigureRun& run) {
    for (const char* name : kProgramNames) {
        std::vector<double> v, base;
        for (int i = 0; i < run.Repetitions(); ++i) {  // interleaved, so that drift hits both alike
            v.push_back(StartUpMs(name, name));
            base.push_back(StartUpMs(std::string("Bare") + name, name));
        }
        Stats s = Summary(v), b = Summary(base);
        double ratio = s.median / b.median;
        run.Row(name, Milliseconds(s), Milliseconds(b), Cell("%.3f x", ratio), ratio);
    }
}
