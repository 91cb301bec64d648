#include "LinuxView.h"

#include "Driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

template <class Visit>
void ForEachNumericEntry(const std::string& folder, Visit visit) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (data.cFileName[0] >= '0' && data.cFileName[0] <= '9') visit(std::atoi(data.cFileName));
    } while (FindNextFileA(h, &data));
    FindClose(h);
}

}  // namespace

int LinuxPidOf(const std::string& exePath) {
    std::string wanted = Lower(exePath);
    int found = 0;
    ForEachNumericEntry("Z:\\proc", [&](int pid) {
        if (found) return;
        std::string line = ReadWholeFile("Z:\\proc\\" + std::to_string(pid) + "\\cmdline");
        if (Lower(line.substr(0, line.find('\0'))) == wanted) found = pid;
    });
    return found;
}

double CpuMilliseconds(int linuxPid) {
    double ns = 0;
    std::string tasks = "Z:\\proc\\" + std::to_string(linuxPid) + "\\task";
    ForEachNumericEntry(tasks, [&](int tid) {
        std::string stat = ReadWholeFile(tasks + "\\" + std::to_string(tid) + "\\schedstat");
        ns += std::strtod(stat.c_str(), nullptr);
    });
    return ns / 1e6;
}

long PrivateKilobytes(int linuxPid) {
    std::string text = ReadWholeFile("Z:\\proc\\" + std::to_string(linuxPid) + "\\smaps_rollup");
    long kb = 0;
    for (const char* key : {"Private_Clean:", "Private_Dirty:"}) {
        size_t at = text.find(key);
        if (at != std::string::npos) kb += std::strtol(text.c_str() + at + std::strlen(key), nullptr, 10);
    }
    return kb;
}
