/*
 * Looks into Linux's /proc through the Z: drive to find processes and tasks and to read their
 * processor time, memory and scheduling. The finders walk the numbered folders and keep the first
 * match; the readers take the ids found and parse one text file per process or task. Nothing is
 * cached, so each call shows the moment it is made.
 */
#include "LinuxView.h"

#include "Driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The lambda takes an unsigned char because tolower is undefined for negative values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

template <class Visit>
void ForEachNumericEntry(const std::string& folder, Visit visit) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return;
    // FindFirstFileA has already filled in the first entry, so the body runs before the next one
    // is fetched.
    do {
        // The digit test passes over ".", ".." and named entries such as "self".
        if (data.cFileName[0] >= '0' && data.cFileName[0] <= '9') visit(std::atoi(data.cFileName));
    } while (FindNextFileA(h, &data));
    FindClose(h);
}

}  // namespace

int LinuxPidOf(const std::string& exePath) {
    std::string wanted = Lower(exePath);
    int found = 0;
    ForEachNumericEntry("Z:\\proc", [&](int pid) {
        // The visitor cannot stop the walk, so after a match the remaining entries return at once.
        if (found) return;
        std::string line = ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\cmdline");
        // NUL bytes separate the words of cmdline; the first word is the program's path.
        if (Lower(line.substr(0, line.find('\0'))) == wanted) found = pid;
    });
    return found;
}

double CpuMilliseconds(int linuxPid) {
    double ns = 0;
    std::string tasks = "Z:\\proc\\" + std::to_string(linuxPid) + "\\task";
    ForEachNumericEntry(tasks, [&](int tid) {
        std::string stat = ReadWholeFile(tasks + "\\" + std::to_string(tid) + "\\schedstat");
        // The first number in schedstat is the time spent running, in nanoseconds; strtod stops at
        // the space after it. A sum of 3500000 becomes 3.5 ms.
        ns += std::strtod(stat.c_str(), nullptr);
    });
    return ns / 1e6;
}

long PrivateKilobytes(int linuxPid) {
    std::string text = ReadWholeFile("Z:\\proc\\" + std::to_string(linuxPid) + "\\smaps_rollup");
    long kb = 0;
    for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
        size_t at = text.find(key);
        // strtol skips the padding before the number and stops at the unit; a key that is absent
        // adds nothing.
        if (at != std::string::npos) kb += std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
    }
    return kb;
}

int PrefixLinuxPid(const std::string& part) {
    char prefix[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    // 0 means the variable is unset or empty, and MAX_PATH or more that the buffer was too small.
    if (n == 0 || n >= MAX_PATH) return 0;
    const std::string nul(1, '\0');
    // The NULs on both sides force a whole-variable match, so prefix "/p" does not match "/p2".
    const std::string wanted = nul + "WINEPREFIX=" + prefix + nul;
    int found = 0;
    ForEachNumericEntry("Z:\\proc", [&](int pid) {
        if (found) return;
        std::string folder = "Z:\\proc\\" + std::to_string(pid);
        std::string line = ReadWholeFile(folder + "\\cmdline");
        if (line.substr(0, line.find('\0')).find(part) == std::string::npos) return;
        // The added NUL lets the first variable match too, as nothing precedes it in the file.
        std::string environment = nul + ReadWholeFile(folder + "\\environ");
        if (environment.find(wanted) != std::string::npos) found = pid;
    });
    return found;
}

int LinuxTaskNamed(int linuxPid, const std::string& name) {
    std::string tasks = "Z:\\proc\\" + std::to_string(linuxPid) + "\\task";
    int found = 0;
    ForEachNumericEntry(tasks, [&](int tid) {
        // Linux ends comm with a newline, so the comparison includes one.
        if (!found && ReadWholeFile(tasks + "\\" + std::to_string(tid) + "\\comm") == name + "\n") found = tid;
    });
    return found;
}

bool LinuxScheduling(int linuxPid, int tid, int* policy, int* rtPriority) {
    std::string stat =
        ReadWholeFile("Z:\\proc\\" + std::to_string(linuxPid) + "\\task\\" + std::to_string(tid) + "\\stat");
    // The name may itself contain spaces and parentheses, so only the last ")" surely ends it.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    // After the name's closing parenthesis: field 3, the state's letter, then numbers.
    const char* p = stat.c_str() + close + 1;
    while (*p == ' ') ++p;
    if (!*p) return false;
    ++p;
    // Field n is kept at index n - 1, so priority, field 40, is at 39 and policy at 40.
    long fields[41] = {};
    for (int field = 4; field <= 41; ++field) {
        char* end;
        // A number too large for long is clamped but still consumed, which keeps later fields
        // aligned.
        fields[field - 1] = std::strtol(p, &end, 10);
        if (end == p) return false;
        p = end;
    }
    *rtPriority = static_cast<int>(fields[39]);
    *policy = static_cast<int>(fields[40]);
    return true;
}
