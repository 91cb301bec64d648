#include "ViewCost.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Driver.h"
#include "LinuxView.h"

namespace {

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

std::string Fmt(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The view watching the lab's programs by name, its tables into NUL.
class RunningView {
public:
    RunningView() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        sink_ = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = sink_;
        std::string line = "\"";  // piece by piece: GCC 12 warns falsely on "\"" + string
        line += ExePath("Vigia");
        line += '"';
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &info_);
    }
    ~RunningView() {
        if (info_.hProcess) {
            TerminateProcess(info_.hProcess, 0);
            WaitForSingleObject(info_.hProcess, 5000);
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
        CloseHandle(sink_);
    }
    RunningView(const RunningView&) = delete;
    RunningView& operator=(const RunningView&) = delete;

private:
    HANDLE sink_;
    PROCESS_INFORMATION info_{};
};

// The Linux process of this prefix's Wine server, which does the work of every request.
int WineServerPid() {
    char prefix[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    const std::string nul(1, '\0');
    const std::string wanted = nul + "WINEPREFIX=" + prefix + nul;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("Z:\\proc\\*", &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int found = 0;
    do {
        if (data.cFileName[0] < '1' || data.cFileName[0] > '9') continue;
        std::string folder = std::string("Z:\\proc\\") + data.cFileName;
        if (ReadWholeFile(folder + "\\cmdline").find("wineserver") == std::string::npos) continue;
        std::string environment = nul + ReadWholeFile(folder + "\\environ");
        if (environment.find(wanted) != std::string::npos) found = std::atoi(data.cFileName);
    } while (!found && FindNextFileA(h, &data));
    FindClose(h);
    return found;
}

// Presses "&Partir" and returns the lanes' mean time to a full bar; the bars are watched closely
// only at the start and near the expected end, since every look wakes the workers.
double PassMs(DialogProcess& mirdun, double expectedMs) {
    const int bars[2] = {1001, 1003};
    if (!mirdun.Click(1005)) return -1;
    double start = Now();
    bool reset[2] = {false, false};
    while (Now() - start < 1000 && !(reset[0] && reset[1])) {
        for (int i = 0; i < 2; ++i) reset[i] = reset[i] || mirdun.BarPosition(bars[i]) < 10;
        Sleep(1);
    }
    while (Now() < start + 0.9 * expectedMs) Sleep(5);
    double done[2] = {-1, -1};
    while (Now() - start < 60000 && (done[0] < 0 || done[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (done[i] < 0 && reset[i] && mirdun.BarPosition(bars[i]) == 10) done[i] = Now() - start;
        Sleep(1);
    }
    return done[0] < 0 || done[1] < 0 ? -1 : (done[0] + done[1]) / 2;
}

void ProcessorTime(double seconds, BenchRow row) {
    DialogProcess vorlam(ExePath("Vorlam"), "Vorlam"), bexund(ExePath("Bexund"), "Bexund");
    DialogProcess mirdun(ExePath("Mirdun"), "Mirdun");
    if (!vorlam.Dialog() || !bexund.Dialog() || !mirdun.Dialog()) return;
    bexund.ClickAndWait(1001);
    bexund.ClickAndWait(1006);
    int server = WineServerPid();
    DWORD ms = static_cast<DWORD>(seconds * 1000);
    double serverAlone = 0;
    if (server) {
        double before = CpuMilliseconds(server);
        Sleep(ms);
        serverAlone = CpuMilliseconds(server) - before;
    }
    RunningView view;
    Sleep(1000);  // past its start-up
    int pid = LinuxPidOf("Vigia.exe");
    if (!pid) return;
    double viewBefore = CpuMilliseconds(pid), serverBefore = server ? CpuMilliseconds(server) : 0;
    Sleep(ms);
    double used = CpuMilliseconds(pid) - viewBefore;
    double share = 100.0 * used / (seconds * 1000.0);
    std::string period = Fmt("%.0f s, 4 tables/s", seconds);
    row("9 view cost", "Vigia, 3 programs", Fmt("%.1f ms", used), period, Fmt("%.2f %% of 1 CPU", share), "< 1 %",
        share < 1.0);
    if (server) {
        double extra = (CpuMilliseconds(server) - serverBefore) - serverAlone;
        double serverShare = 100.0 * extra / (seconds * 1000.0);
        row("9 view cost", "Wine server for it", Fmt("%+.1f ms", extra), Fmt("%.1f ms unwatched", serverAlone),
            Fmt("%.2f %% of 1 CPU", serverShare), "< 1 %", serverShare < 1.0);
    }
}

// Runs alternate between the two sides, and the figure is the median of the runs' own ratios.
void RacePass(int passes, BenchRow row) {
    DialogProcess mirdun(ExePath("Mirdun"), "Mirdun");
    if (!mirdun.Dialog()) return;
    double expected = PassMs(mirdun, 0);  // a first pass, to know when to look closely
    std::vector<double> alone, watched, ratios;
    for (int i = 0; i < passes; ++i) {
        double a = PassMs(mirdun, expected);
        double w = -1;
        {
            RunningView view;
            Sleep(1000);
            w = PassMs(mirdun, expected);
        }
        if (a <= 0 || w <= 0) continue;
        alone.push_back(a);
        watched.push_back(w);
        ratios.push_back(w / a);
    }
    if (ratios.empty()) return;
    double ratio = Median(ratios);
    auto range = [](const std::vector<double>& v) {
        auto [low, high] = std::minmax_element(v.begin(), v.end());
        return Fmt("%.3f", *low) + "-" + Fmt("%.3f", *high);
    };
    row("9 view cost", "Mirdun, watched", Fmt("%.1f ms", Median(watched)), Fmt("%.1f ms unwatched", Median(alone)),
        Fmt("%.3f x", ratio) + " (" + range(ratios) + ")", "<= 1.02 x", ratio <= 1.02);
}

}  // namespace

void ViewCost(double seconds, int passes, BenchRow row) {
    ProcessorTime(seconds, row);
    RacePass(passes, row);
}
