/*
 * Reads Linux's /proc through Wine's file names and pairs Windows processes and threads with their
 * Linux counterparts. The numbered folders give the candidates, a stat line gives each one's name
 * and start, and its environment gives its Wine prefix; the choice among them is left to
 * MatchLinuxProcess and MatchTasks. Apart from UnderWine's answer nothing is kept between calls. A
 * process may end between the listing and the reading, so an entry that cannot be read is passed
 * over.
 */
#include "LinuxProc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Wine's name for a Linux path, whatever its drives map: "\\?\unix\proc\self\stat".
std::wstring WineName(const std::string& path) {
    std::wstring name = L"\\\\?\\unix";
    // Each byte becomes one character without decoding, which suits the plain ASCII paths of
    // /proc.
    for (char c : path) name += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return name;
}

// Keeps out "self", "." and "..", and the empty text too.
bool IsNumber(const wchar_t* text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < L'0' || *text > L'9') return false;
    return true;
}

// The numbered entries of a folder of /proc: processes, or a process's tasks.
std::vector<DWORD> NumberedEntries(const std::string& folder) {
    std::vector<DWORD> numbers;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((WineName(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return numbers;
    do {
        if (IsNumber(found.cFileName)) numbers.push_back(static_cast<DWORD>(std::wcstoul(found.cFileName, nullptr, 10)));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return numbers;
}

std::string Decimal(DWORD value) {
    // Filled from the end backwards: a DWORD has at most 10 digits, so 16 places hold them and the
    // closing null.
    char digits[16];
    int at = 15;
    digits[at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return digits + at;
}

// Linux's name for the server: "wineserver", or "wineserver64" in a 64-bit build.
bool IsWineServerName(const std::string& name) { return name.rfind("wineserver", 0) == 0; }

std::string ProcFolder(DWORD linuxPid) { return "/proc/" + Decimal(linuxPid); }

}  // namespace

bool UnderWine() {
    // Wine's ntdll exports wine_get_version and Windows' own does not. The answer cannot change
    // while the program runs, so it is looked up once.
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

bool ReadLinuxFile(const std::string& path, std::string* text) {
    text->clear();
    HANDLE file = CreateFileW(WineName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // /proc's files tell no size: read to the end.
    char buffer[4096];
    DWORD read = 0;
    // A read that succeeds with 0 bytes is the end of the file. After a failed read the result is
    // false, but the text keeps what was read before it.
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0) text->append(buffer, read);
    CloseHandle(file);
    return ok;
}

ULONGLONG LinuxBootTime() {
    std::string uptime;
    if (!ReadLinuxFile("/proc/uptime", &uptime)) return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG utc = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // "12345.67 ...": seconds since boot, to a hundredth.
    char* end = nullptr;
    const ULONGLONG seconds = std::strtoull(uptime.c_str(), &end, 10);
    ULONGLONG hundredths = 0;
    if (*end == '.') hundredths = std::strtoull(end + 1, nullptr, 10);
    // "12345.67" gives 12345 * 10000000 + 67 * 100000 = 123456700000 units. The fraction is taken
    // as a count of hundredths, so this relies on its having two digits.
    const ULONGLONG since = seconds * 10000000ULL + hundredths * 100000ULL;
    return since < utc ? utc - since : 0;
}

std::string OwnWinePrefix() {
    char prefix[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    // For a buffer too small the function returns the size it needs, so a length that reaches the
    // buffer's size means that no value was stored.
    if (length == 0 || length >= sizeof prefix) return "";
    // Closing slashes go, here as in WinePrefixOf, because the two prefixes are compared as plain
    // text. A lone "/" stays.
    std::string text(prefix, length);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

DWORD OwnLinuxProcess(const std::string& prefix, ULONGLONG* startTicks) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    const std::wstring full(path, length);
    // Only the file name is searched for. Without a separator find_last_of gives npos, and npos +
    // 1 is 0, so the whole text is taken.
    const std::vector<LinuxCandidate> candidates = LinuxProcessesOf(full.substr(full.find_last_of(L"\\/") + 1), prefix);
    const ULONGLONG createdTime = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    // The 1 says that one Windows process is left to place, so a sole candidate is taken without
    // comparing times. With several the start decides; when that gives 0, no candidate equals it
    // and *startTicks stays as it was.
    const DWORD pid = MatchLinuxProcess(createdTime, LinuxBootTime(), candidates, 1);
    for (const LinuxCandidate& c : candidates)
        if (c.pid == pid) *startTicks = c.startTicks;
    return pid;
}

std::string WinePrefixOf(DWORD linuxPid) {
    std::string environment;
    if (!ReadLinuxFile(ProcFolder(linuxPid) + "/environ", &environment)) return "";
    const char kName[] = "WINEPREFIX=";
    // The entries are separated by null characters, and the last one may lack its own.
    for (size_t at = 0; at < environment.size();) {
        const size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The comparison takes in the "=", so a longer variable name that begins alike does not
        // pass.
        if (entry.compare(0, sizeof kName - 1, kName) == 0) {
            std::string prefix = entry.substr(sizeof kName - 1);
            while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
            return prefix;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

namespace {

// The Linux processes of the prefix whose name passes `named`, but those in `taken`.
template <class Named>
std::vector<LinuxCandidate> PrefixProcesses(const std::string& prefix, Named named, const std::vector<DWORD>& taken = {}) {
    std::vector<LinuxCandidate> found;
    // WinePrefixOf answers empty both for no prefix and for an unreadable environment, so an empty
    // prefix here would match processes of unknown origin.
    if (prefix.empty()) return found;
    for (DWORD pid : NumberedEntries("/proc")) {
        if (std::find(taken.begin(), taken.end(), pid) != taken.end()) continue;
        std::string text;
        LinuxTaskStat stat;
        if (!ReadLinuxFile(ProcFolder(pid) + "/stat", &text) || !ParseTaskStat(text, &stat)) continue;
        // The name is tested first, so that the environment is read only for processes whose name
        // fits.
        if (named(stat.name) && WinePrefixOf(pid) == prefix) found.push_back({pid, stat.startTicks});
    }
    return found;
}

}  // namespace

DWORD WineServerOf(const std::string& prefix, ULONGLONG* startTicks) {
    const std::vector<LinuxCandidate> servers = PrefixProcesses(prefix, IsWineServerName);
    // With two or more servers there is no telling which is meant, so that counts as none, and
    // *startTicks is not written.
    if (servers.size() != 1) return 0;
    *startTicks = servers[0].startTicks;
    return servers[0].pid;
}

std::vector<LinuxCandidate> LinuxProcessesOf(const std::wstring& image, const std::string& prefix,
                                             const std::vector<DWORD>& taken) {
    // The name is cut to 15 bytes before comparing, as the task's is: "LongProgramName.exe" looks
    // for "LongProgramName", and finds other programs that begin with it too.
    const std::string name = LinuxTaskName(image);
    return PrefixProcesses(
        prefix, [&](const std::string& task) { return _stricmp(task.c_str(), name.c_str()) == 0; }, taken);
}

bool ReadLinuxTask(DWORD linuxPid, DWORD linuxTid, LinuxTaskStat* stat) {
    std::string text;
    return ReadLinuxFile(ProcFolder(linuxPid) + "/task/" + Decimal(linuxTid) + "/stat", &text) &&
           ParseTaskStat(text, stat);
}

std::vector<LinuxTaskStat> LinuxTasksOf(DWORD linuxPid) {
    std::vector<LinuxTaskStat> tasks;
    for (DWORD tid : NumberedEntries(ProcFolder(linuxPid) + "/task")) {
        LinuxTaskStat stat;
        if (ReadLinuxTask(linuxPid, tid, &stat)) tasks.push_back(stat);
    }
    return tasks;
}

std::vector<LinuxTaskStat> FindLinuxTasks(DWORD linuxPid, const std::wstring& program,
                                          const std::vector<ThreadToFind>& threads) {
    // The same reading of the tasks serves the matching and the result, so each matched id is sure
    // to be found in it below.
    const std::vector<LinuxTaskStat> tasks = LinuxTasksOf(linuxPid);
    const std::vector<DWORD> matched = MatchTasks(ExpectedTaskNames(program, threads), tasks);
    // In the order of `threads`; a thread without a match keeps the default entry, whose id is 0.
    std::vector<LinuxTaskStat> found(threads.size());
    for (size_t i = 0; i < threads.size(); ++i)
        for (const LinuxTaskStat& task : tasks)
            if (matched[i] && task.id == matched[i]) found[i] = task;
    return found;
}
