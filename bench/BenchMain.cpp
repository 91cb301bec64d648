// Measures the three programs against baselines taken in the same run and prints a table.
// Each figure is the median of several runs, with the spread (lowest to highest).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Driver.h"
#include "LinuxView.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * t.QuadPart / frequency.QuadPart;
}

struct Stats {
    double median, low, high;
};

Stats Summary(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

void Row(const char* figure, const std::string& subject, const std::string& measured, const std::string& baseline,
         const std::string& result, const char* target, bool met) {
    std::printf("| %-24s | %-18s | %-26s | %-22s | %-14s | %-14s | %-4s |\n", figure, subject.c_str(), measured.c_str(),
                baseline.c_str(), result.c_str(), target, met ? "yes" : "NO");
    std::fflush(stdout);
}

std::string Ms(const Stats& s) {
    char b[96];
    std::snprintf(b, sizeof b, "%.1f ms (%.1f-%.1f)", s.median, s.low, s.high);
    return b;
}

std::string Fmt(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

std::string Exe(const char* name) { return ExePath(name); }

// Starts the executable and measures from process start to a visible dialog titled `title`
// that answers.
double StartUpMs(const std::string& exe, const char* title) {
    std::string path = Exe(exe.c_str());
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

void StartUp(int runs) {
    for (const char* name : {"Vorlam", "Bexund", "Mirdun"}) {
        std::vector<double> v, base;
        for (int i = 0; i < runs; ++i) {  // interleaved, so that drift hits both alike
            v.push_back(StartUpMs(name, name));
            base.push_back(StartUpMs(std::string("Bare") + name, name));
        }
        Stats s = Summary(v), b = Summary(base);
        double ratio = s.median / b.median;
        Row("3 start-up", name, Ms(s), Ms(b), Fmt("%.3f x", ratio), "<= 1.10 x", ratio <= 1.10);
    }
}

std::vector<double> BareSinMs(int threads) {
    std::string line = "\"";
    line.append(Exe("bare_sin")).append("\" ").append(std::to_string(threads));
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read, write;
    CreatePipe(&read, &write, &sa, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION info{};
    std::vector<double> out;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return out;
    CloseHandle(write);
    std::string text;
    char buf[256];
    DWORD got;
    while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(read);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    for (const char* p = text.c_str(); *p;) {
        char* end;
        double v = std::strtod(p, &end);
        if (end == p) break;
        out.push_back(v);
        p = end;
    }
    return out;
}

// Presses "&Partir" and times each lane from the press to its full bar. Every look at a bar is a
// round trip through the Wine server, which also wakes the workers, so the bars are watched
// closely only at the start (for the reset) and near the expected end.
bool TimePass(DialogProcess& app, double expectedMs, double lane[2]) {
    if (!app.Click(mirdun::kStart)) return false;
    double start = Now();
    const int bars[2] = {mirdun::kLanes[0].bar, mirdun::kLanes[1].bar};
    bool reset[2] = {false, false};
    lane[0] = lane[1] = -1;
    while (Now() - start < 1000 && !(reset[0] && reset[1])) {
        for (int i = 0; i < 2; ++i) reset[i] = reset[i] || app.BarPosition(bars[i]) < 10;
        Sleep(1);
    }
    double wake = start + 0.9 * expectedMs;
    while (Now() < wake) Sleep(5);
    while (Now() - start < 60000 && (lane[0] < 0 || lane[1] < 0)) {
        for (int i = 0; i < 2; ++i)
            if (lane[i] < 0 && reset[i] && app.BarPosition(bars[i]) == 10) lane[i] = Now() - start;
        Sleep(1);
    }
    return lane[0] >= 0 && lane[1] >= 0;
}

// Runs alternate between the subject and its baselines, and each figure is the median of the
// runs' own ratios, so that the machine's drift in speed hits both sides of every ratio alike.
void RacePass(int runs) {
    DialogProcess mirdun(Exe("Mirdun"), "Mirdun");
    DialogProcess bare(Exe("BareMirdunThreads"), "Mirdun");
    if (!mirdun.Dialog() || !bare.Dialog()) return;
    std::vector<double> loopMs, oursMs, bareMs, vsLoop, vsBare;
    for (int i = 0; i < runs; ++i) {
        std::vector<double> loop = BareSinMs(2);
        if (loop.size() != 2) continue;
        double expected = (loop[0] + loop[1]) / 2;
        double ours[2], theirs[2];
        if (!TimePass(mirdun, expected, ours) || !TimePass(bare, expected, theirs)) continue;
        double o = (ours[0] + ours[1]) / 2, t = (theirs[0] + theirs[1]) / 2;
        loopMs.push_back(expected);
        oursMs.push_back(o);
        bareMs.push_back(t);
        vsLoop.push_back(o / expected);
        vsBare.push_back(o / t);
    }
    Stats r1 = Summary(vsLoop), r2 = Summary(vsBare);
    auto ratio = [](const Stats& r) {
        char b[64];
        std::snprintf(b, sizeof b, "%.3f x (%.3f-%.3f)", r.median, r.low, r.high);
        return std::string(b);
    };
    Row("1 race pass", "Mirdun, per lane", Ms(Summary(oursMs)), Ms(Summary(loopMs)) + " loop", ratio(r1), "<= 1.02 x",
        r1.median <= 1.02);
    // Bare threads doing the same evaluations and the same ten bar steps: the platform's part.
    Row("1 race pass", "Mirdun, per lane", Ms(Summary(oursMs)), Ms(Summary(bareMs)) + " bare", ratio(r2), "<= 1.02 x",
        r2.median <= 1.02);
}

void Idle(double seconds) {
    struct Subject {
        const char* name;
        std::unique_ptr<DialogProcess> app;
        int pid = 0;
        double before = 0;
    } subjects[] = {{"BareVorlam", {}}, {"Vorlam", {}}, {"Bexund", {}}, {"Mirdun", {}}};
    for (auto& s : subjects) {
        std::string title = s.name;
        if (title.rfind("Bare", 0) == 0) title = title.substr(4);
        s.app = std::make_unique<DialogProcess>(Exe(s.name), title);
    }
    // Bexund with both slots suspended.
    DialogProcess& bexund = *subjects[2].app;
    bexund.ClickAndWait(bexund::kSlots[0].create);
    bexund.ClickAndWait(bexund::kSlots[1].create);
    Sleep(1500);
    bexund.ClickAndWait(bexund::kSlots[0].suspend);
    bexund.ClickAndWait(bexund::kSlots[1].suspend);
    Sleep(1000);
    for (auto& s : subjects) {
        s.pid = LinuxPidOf(std::string(s.name) + ".exe");
        s.before = CpuMilliseconds(s.pid);
    }
    Sleep(static_cast<DWORD>(seconds * 1000));
    double base = CpuMilliseconds(subjects[0].pid) - subjects[0].before;
    for (auto& s : subjects) {
        if (s.pid == 0) continue;
        double used = CpuMilliseconds(s.pid) - s.before;
        if (s.name == std::string("BareVorlam")) continue;
        Row("2 idle cost", std::string(s.name) + (s.name == std::string("Bexund") ? " (suspended)" : ""),
            Fmt("%.2f ms", used), Fmt("%.2f ms", base), Fmt("%.2f ms", used), "< 10 ms in 10 s", used < 10);
    }
}

// Mean spacing of each list's entries over `ticks` ticks.
std::vector<double> MeanTicks(const std::string& exe, int ticks) {
    std::vector<double> means;
    DialogProcess app(Exe(exe.c_str()), "Bexund");
    if (!app.Dialog()) return means;
    app.ClickAndWait(bexund::kSlots[0].create);
    app.ClickAndWait(bexund::kSlots[1].create);
    const int lists[2] = {bexund::kSlots[0].list, bexund::kSlots[1].list};
    std::vector<double> when[2];
    size_t seen[2] = {0, 0};
    double start = Now();
    while ((when[0].size() < size_t(ticks) + 1 || when[1].size() < size_t(ticks) + 1) && Now() - start < 60000) {
        for (int i = 0; i < 2; ++i) {
            size_t n = static_cast<size_t>(SendMessageW(app.Item(lists[i]), LB_GETCOUNT, 0, 0));
            if (n != seen[i]) {
                seen[i] = n;
                when[i].push_back(Now());
            }
        }
        Sleep(2);
    }
    for (int i = 0; i < 2; ++i)
        if (when[i].size() >= size_t(ticks) + 1) means.push_back((when[i][ticks] - when[i][0]) / ticks);
    return means;
}

void CountingPeriod(int ticks) {
    std::vector<double> bare = MeanTicks("BareBexundCounting", ticks);
    std::vector<double> ours = MeanTicks("Bexund", ticks);
    if (bare.size() < 2 || ours.size() < 2) return;
    for (int i = 0; i < 2; ++i) {
        double extra = ours[i] - 1000.0;
        Row("4 counting period", std::string("Bexund slot ") + std::to_string(i + 1), Fmt("%.2f ms/tick", ours[i]),
            "1000 ms", Fmt("+%.2f ms", extra), "< +2 ms", extra < 2.0);
        double layer = ours[i] - bare[i];
        Row("4 counting period", std::string("Bexund slot ") + std::to_string(i + 1), Fmt("%.2f ms/tick", ours[i]),
            Fmt("%.2f ms, bare thread", bare[i]), Fmt("%+.2f ms", layer), "< +2 ms", layer < 2.0);
    }
}

std::vector<double> RoundTrips(HWND dialog, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) {
        double t = Now();
        DWORD_PTR r;
        SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r);
        v.push_back(Now() - t);
        Sleep(1);
    }
    return v;
}

void Responsiveness(int samples) {
    {
        DialogProcess app(Exe("Mirdun"), "Mirdun");
        if (app.Dialog()) {
            std::vector<double> idle = RoundTrips(app.Dialog(), samples);
            std::vector<double> loaded;
            while (loaded.size() < size_t(samples)) {
                if (mirdun::BothBarsAt(app, mirdun::kPassSteps)) app.Click(mirdun::kStart);
                if (mirdun::BarPosition(app, mirdun::kLanes[0]) == 0 && loaded.empty()) app.Click(mirdun::kStart);
                for (double v : RoundTrips(app.Dialog(), 20)) loaded.push_back(v);
            }
            double p99 = Percentile(loaded, 0.99);
            Row("5 responsiveness p99", "Mirdun, racing", Fmt("%.2f ms", p99), Fmt("%.2f ms idle", Percentile(idle, 0.99)),
                Fmt("%.2f ms", p99), "< 20 ms", p99 < 20);
        }
    }
    DialogProcess app(Exe("Bexund"), "Bexund");
    if (!app.Dialog()) return;
    std::vector<double> idle = RoundTrips(app.Dialog(), samples);
    app.ClickAndWait(bexund::kSlots[0].create);
    app.ClickAndWait(bexund::kSlots[1].create);
    std::vector<double> loaded = RoundTrips(app.Dialog(), samples);
    double p99 = Percentile(loaded, 0.99);
    Row("5 responsiveness p99", "Bexund, counting", Fmt("%.2f ms", p99), Fmt("%.2f ms idle", Percentile(idle, 0.99)),
        Fmt("%.2f ms", p99), "< 20 ms", p99 < 20);
}

struct EndWatch {
    HANDLE process;
    double ended;
};

DWORD WINAPI WatchEnd(void* p) {
    auto* w = static_cast<EndWatch*>(p);
    WaitForSingleObject(w->process, INFINITE);
    w->ended = Now();
    return 0;
}

void WaitDetection(int runs) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        ScratchFolder probe;
        DialogProcess app(Exe("Vorlam"), "Vorlam", {{"PROBE_DIR", probe.Path()}});
        if (!app.Dialog()) continue;
        app.Type(vorlam::kCommandLine, Exe("exit_after") + " 400 0");
        app.Click(vorlam::kCreate);
        WaitUntil([&] { return !probe.Files().empty(); }, 10000, 1);
        if (probe.Files().empty()) continue;
        DWORD pid = std::strtoul(probe.Files()[0].c_str(), nullptr, 10);
        EndWatch watch{OpenProcess(SYNCHRONIZE, FALSE, pid), 0};
        HANDLE watcher = CreateThread(nullptr, 0, &WatchEnd, &watch, 0, nullptr);
        app.Click(vorlam::kWait);
        double shown = 0;
        double start = Now();
        while (Now() - start < 20000) {
            if (!app.Boxes().empty()) {
                shown = Now();
                break;
            }
            Sleep(0);
        }
        WaitForSingleObject(watcher, 5000);
        CloseHandle(watcher);
        CloseHandle(watch.process);
        if (shown && watch.ended) v.push_back(shown - watch.ended);
    }
    Stats s = Summary(v);
    Row("6 wait detection", "Vorlam", Ms(s), "child's end", Ms(s), "< 50 ms", s.median < 50);
}

std::vector<std::string> Imports(const std::string& path) {
    std::vector<std::string> names;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return names;
    DWORD size = GetFileSize(f, nullptr), got = 0;
    std::string b(size, '\0');
    ReadFile(f, b.data(), size, &got, nullptr);
    CloseHandle(f);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(b.data());
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(b.data() + dos->e_lfanew);
    auto* sections = IMAGE_FIRST_SECTION(nt);
    auto offset = [&](DWORD rva) -> size_t {
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
            if (rva >= sections[i].VirtualAddress && rva < sections[i].VirtualAddress + sections[i].Misc.VirtualSize)
                return rva - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return 0;
    };
    DWORD rva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(b.data() + offset(rva)); d->Name; ++d)
        names.push_back(b.data() + offset(d->Name));
    return names;
}

void Footprint() {
    const char* systemDlls[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll"};
    for (const char* name : {"Vorlam", "Bexund", "Mirdun"}) {
        std::string bareName = std::string("Bare") + name;
        long baseKb = 0;
        {
            DialogProcess bare(Exe(bareName.c_str()), name);
            Sleep(500);
            baseKb = PrivateKilobytes(LinuxPidOf(bareName + ".exe"));
        }
        std::vector<std::string> imports = Imports(Exe(name));
        bool systemOnly = !imports.empty();
        std::string list;
        for (auto& i : imports) {
            std::string lower = i;
            for (auto& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            systemOnly &= std::find(std::begin(systemDlls), std::end(systemDlls), lower) != std::end(systemDlls);
            if (!list.empty()) list += ' ';
            list.append(lower, 0, lower.find('.'));
        }
        HANDLE f = CreateFileA(Exe(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD size = GetFileSize(f, nullptr);
        CloseHandle(f);
        Row("7 imports", name, list, Fmt("%.0f KiB file", size / 1024.0), systemOnly ? "system only" : "OTHER", "system DLLs", systemOnly);
        long kb = 0;
        {
            DialogProcess app(Exe(name), name);
            Sleep(500);
            kb = PrivateKilobytes(LinuxPidOf(std::string(name) + ".exe"));
        }
        double ratio = baseKb ? double(kb) / baseKb : 0;
        Row("7 private memory", name, Fmt("%.0f KiB", double(kb)), Fmt("%.0f KiB", double(baseKb)), Fmt("%.3f x", ratio),
            "<= 1.2 x", ratio <= 1.2);
    }
    // Where Mirdun's extra goes: the bare dialog with two bare race threads on its bars.
    long threadsKb = 0;
    {
        DialogProcess bare(Exe("BareMirdunThreads"), "Mirdun");
        Sleep(500);
        threadsKb = PrivateKilobytes(LinuxPidOf("BareMirdunThreads.exe"));
    }
    long kb = 0;
    {
        DialogProcess app(Exe("Mirdun"), "Mirdun");
        Sleep(500);
        kb = PrivateKilobytes(LinuxPidOf("Mirdun.exe"));
    }
    double ratio = threadsKb ? double(kb) / threadsKb : 0;
    Row("7 private memory", "Mirdun vs threads", Fmt("%.0f KiB", double(kb)), Fmt("%.0f KiB, 2 threads", double(threadsKb)),
        Fmt("%.3f x", ratio), "<= 1.2 x", ratio <= 1.2);
}

}  // namespace

int main(int argc, char** argv) {
    // --quick: fewer repetitions; --only N: figure N alone.
    bool quick = false;
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") quick = true;
        if (a == "--only" && i + 1 < argc) only = std::atoi(argv[++i]);
    }
    auto wanted = [&](int figure) { return only == 0 || only == figure; };
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    std::printf("processors: %lu%s\n\n", info.dwNumberOfProcessors, quick ? " (quick run: fewer repetitions)" : "");
    std::printf("| %-24s | %-18s | %-26s | %-22s | %-14s | %-14s | %-4s |\n", "figure", "program", "measured (median, range)",
                "baseline", "result", "target", "met");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(26, '-').c_str(), std::string(20, '-').c_str(),
                std::string(28, '-').c_str(), std::string(24, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(6, '-').c_str());
    if (wanted(1)) RacePass(quick ? 3 : 7);
    if (wanted(2)) Idle(quick ? 3.0 : 10.0);
    if (wanted(3)) StartUp(quick ? 3 : 9);
    if (wanted(4)) CountingPeriod(quick ? 5 : 20);
    if (wanted(5)) Responsiveness(quick ? 300 : 1500);
    if (wanted(6)) WaitDetection(quick ? 3 : 9);
    if (wanted(7)) Footprint();
    return 0;
}
