/*
 * Looks at Linux processes from inside Wine by opening /proc through Windows file calls. Paths go
 * through WineName, LinuxFile and LinuxNumbers read files and numbered folders, and the remaining
 * functions pick fields out of that text. The ids here are Linux's, not the ones Windows calls
 * give. A process may end between the listing and a read; its files then read as empty, which the
 * functions turn into an empty string, 0 or false.
 */
#include "LinuxProcesses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

std::wstring WineName(const std::string& path) {
    std::wstring name = L"\\\\?\\unix";
    for (char c : path) name += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return name;
}

std::string ProcessFolder(DWORD pid) { return "/proc/" + std::to_string(pid); }

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The program of a command line: its first word, up to the first NUL.
std::string ProgramOf(DWORD pid) {
    const std::string line = LinuxFile(ProcessFolder(pid) + "/cmdline");
    // A process without a command line gives an empty name.
    return line.substr(0, line.find('\0'));
}

// The prefix's processes that pass `wanted`, in /proc's order.
template <class Wanted>
std::vector<DWORD> PrefixProcesses(Wanted wanted) {
    std::vector<DWORD> found;
    // `wanted` is asked first, so the environment is read just for the processes that pass it.
    for (DWORD pid : LinuxNumbers("/proc"))
        if (wanted(pid) && InThisWinePrefix(pid)) found.push_back(pid);
    return found;
}

}  // namespace

bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function; that of Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string LinuxFile(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileW(WineName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    // /proc's files tell no size: read to the end.
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

std::vector<DWORD> LinuxNumbers(const std::string& folder) {
    std::vector<DWORD> numbers;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((WineName(folder) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return numbers;
    do {
        wchar_t* end = nullptr;
        const unsigned long number = std::wcstoul(entry.cFileName, &end, 10);
        // The whole name must be a number: "self" and "." parse to 0 and "12ab" leaves a rest, so
        // all three are passed over.
        if (number && !*end) numbers.push_back(static_cast<DWORD>(number));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return numbers;
}

std::string LinuxTaskFile(DWORD pid, DWORD tid, const char* file) {
    return LinuxFile(ProcessFolder(pid) + "/task/" + std::to_string(tid) + "/" + file);
}

std::string LinuxStatField(const std::string& stat, int number) {
    // The name in field 2 may itself hold spaces and parentheses, so the last one is sought: in
    // "42 (a) b) S 1" field 3 is S and field 4 is 1.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || number < 3) return "";
    // After the name's closing parenthesis: field 3, the state's letter, then numbers.
    std::istringstream after(stat.substr(close + 1));
    std::string field;
    for (int at = 3; at <= number; ++at)
        if (!(after >> field)) return "";
    return field;
}

std::string LinuxTaskName(DWORD pid, DWORD tid) {
    std::string name = LinuxTaskFile(pid, tid, "comm");
    // The kernel ends comm with a newline, which would defeat comparisons with a plain name.
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

ULONGLONG LinuxTaskStart(DWORD pid, DWORD tid) {
    // Field 22 is the start time in clock ticks since boot; a task that has gone gives 0.
    return std::strtoull(LinuxStatField(LinuxTaskFile(pid, tid, "stat"), 22).c_str(), nullptr, 10);
}

DWORD LinuxTaskNamed(DWORD pid, const std::string& name) {
    for (DWORD tid : LinuxNumbers(ProcessFolder(pid) + "/task"))
        if (LinuxTaskName(pid, tid) == name) return tid;
    return 0;
}

std::vector<std::string> LinuxTaskNames(DWORD pid) {
    std::vector<std::string> names;
    for (DWORD tid : LinuxNumbers(ProcessFolder(pid) + "/task")) names.push_back(LinuxTaskName(pid, tid));
    // /proc's order follows the task ids; sorting lets two lists be compared by name, with
    // duplicates kept.
    std::sort(names.begin(), names.end());
    return names;
}

bool LinuxScheduling(DWORD pid, DWORD tid, int* policy, int* rtPriority) {
    const std::string stat = LinuxTaskFile(pid, tid, "stat");
    // Both fields come from one reading, so they belong to the same moment. On failure the outputs
    // are left untouched.
    const std::string rt = LinuxStatField(stat, 40), kind = LinuxStatField(stat, 41);
    if (rt.empty() || kind.empty()) return false;
    *rtPriority = std::atoi(rt.c_str());
    *policy = std::atoi(kind.c_str());
    return true;
}

bool InThisWinePrefix(DWORD pid) {
    char prefix[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    // When the buffer is too small the call returns the size needed, and the buffer cannot be
    // used.
    if (length == 0 || length >= sizeof prefix) return false;
    const std::string nul(1, '\0');
    // Entries in environ are ended by NULs; one more in front lets the first entry match like the
    // others. Searching with a NUL on both sides compares whole entries, so prefix /home/a does
    // not match /home/ab.
    const std::string environment = nul + LinuxFile(ProcessFolder(pid) + "/environ");
    return environment.find(nul + "WINEPREFIX=" + std::string(prefix, length) + nul) != std::string::npos;
}

// Compares the whole program path without regard to case, across every process in /proc and not
// just this prefix's. Returns the first match, or 0.
DWORD LinuxPidOf(const std::string& exePath) {
    const std::string wanted = Lower(exePath);
    for (DWORD pid : LinuxNumbers("/proc"))
        if (Lower(ProgramOf(pid)) == wanted) return pid;
    return 0;
}

// Here a part of the program's path is enough, but case counts and the process must belong to this
// prefix.
DWORD PrefixLinuxPid(const std::string& part) {
    const std::vector<DWORD> found =
        PrefixProcesses([&](DWORD pid) { return ProgramOf(pid).find(part) != std::string::npos; });
    return found.empty() ? 0 : found.front();
}

// A process's own name is that of its main thread, whose task id equals the process id. Linux
// keeps 15 bytes of a name, so a longer `name` finds nothing.
std::vector<DWORD> LinuxProcessesNamed(const std::string& name) {
    std::vector<std::pair<ULONGLONG, DWORD>> byStart;
    for (DWORD pid : PrefixProcesses([&](DWORD pid) { return LinuxTaskName(pid, pid) == name; }))
        byStart.push_back({LinuxTaskStart(pid, pid), pid});
    // Pairs compare by start time first, then by id, so the oldest process leads and ties have a
    // fixed order.
    std::sort(byStart.begin(), byStart.end());
    std::vector<DWORD> pids(byStart.size());
    std::transform(byStart.begin(), byStart.end(), pids.begin(), [](const auto& entry) { return entry.second; });
    return pids;
}

double LinuxCpuMilliseconds(DWORD pid) {
    double ns = 0;
    // The first number in schedstat is the nanoseconds spent running, and strtod stops after it:
    // "2500000 1200 7" adds 2.5 ms. Threads that have ended are no longer listed, so their time is
    // not in the sum.
    for (DWORD tid : LinuxNumbers(ProcessFolder(pid) + "/task"))
        ns += std::strtod(LinuxTaskFile(pid, tid, "schedstat").c_str(), nullptr);
    return ns / 1e6;
}

long LinuxPrivateKilobytes(DWORD pid) {
    const std::string text = LinuxFile(ProcessFolder(pid) + "/smaps_rollup");
    long kb = 0;
    for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
        const size_t at = text.find(key);
        // strtol skips the padding and stops before the unit: 120 kB clean and 880 kB dirty give
        // 1000. A key that is absent adds nothing.
        if (at != std::string::npos) kb += std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
    }
    return kb;
}
