/*
 * Takes apart the stat lines of /proc and decides which Linux process or task belongs to which
 * Windows one, by start time for processes and by name for tasks. It works on the values it is
 * handed, opens no files and keeps no state. Where two answers are possible the matching gives 0
 * instead of choosing, so callers must be ready for a process or thread without a match.
 */
#include "LinuxScheduling.h"

#include <cstdlib>

int RoundRobinPriorityFor(int basePriority) { return basePriority >= 1 && basePriority <= 31 ? basePriority : 0; }

const char* LinuxPolicyName(int policy) {
    switch (static_cast<LinuxPolicy>(policy)) {
    case LinuxPolicy::Other: return "normal";
    case LinuxPolicy::Fifo: return "FIFO";
    case LinuxPolicy::RoundRobin: return "RR";
    case LinuxPolicy::Batch: return "batch";
    case LinuxPolicy::Idle: return "idle";
    case LinuxPolicy::Deadline: return "deadline";
    }
    return "?";
}

bool ParseTaskStat(const std::string& text, LinuxTaskStat* stat) {
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so it ends at the last ')'.
    const size_t open = text.find(" (");
    const size_t close = text.rfind(") ");
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 10);
    // The number has to start the line and run right up to the " (".
    if (end != text.c_str() + open || id == 0) return false;
    std::vector<std::string> fields;  // fields[0] is the third field, the state
    for (size_t at = close + 2; at < text.size();) {
        size_t next = text.find_first_of(" \n", at);
        if (next == std::string::npos) next = text.size();
        if (next > at) fields.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    // Counting from field 3, 39 fields reach field 41, the policy, which is the last one read
    // below.
    if (fields.size() < 39) return false;
    auto field = [&](int number) { return fields[static_cast<size_t>(number - 3)]; };
    stat->id = static_cast<DWORD>(id);
    // From "12 (a) b) S" this takes "a) b".
    stat->name = text.substr(open + 2, close - open - 2);
    stat->nice = std::atoi(field(19).c_str());
    stat->startTicks = std::strtoull(field(22).c_str(), nullptr, 10);
    stat->rtPriority = std::atoi(field(40).c_str());
    stat->policy = std::atoi(field(41).c_str());
    return true;
}

std::string LinuxTaskName(const std::wstring& name) {
    const int length = static_cast<int>(name.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), length, utf8.data(), bytes, nullptr, nullptr);
    // The cut counts bytes and may split a character, as it does in the name that Linux keeps, so
    // the two still compare equal.
    return utf8.substr(0, 15);
}

DWORD MatchLinuxProcess(ULONGLONG created, ULONGLONG bootTime, const std::vector<LinuxCandidate>& candidates,
                        size_t windowsLeft) {
    if (windowsLeft == 1 && candidates.size() == 1) return candidates[0].pid;
    DWORD found = 0;
    int plausible = 0;
    for (const LinuxCandidate& c : candidates) {
        // A tick is 100000 units of 100 ns.
        const ULONGLONG started = bootTime + c.startTicks * (10000000ULL / kLinuxTicksPerSecond);
        // For a process created at second 100, starts from second 97 to second 101 pass. The
        // margin is added to the start, not taken from `created`, so the unsigned values cannot go
        // below zero.
        if (started + kLinuxStartBefore >= created && started <= created + kLinuxStartAfter) {
            found = c.pid;
            ++plausible;
        }
    }
    return plausible == 1 ? found : 0;
}

std::vector<DWORD> MatchTasks(const std::vector<std::string>& expectedNames, const std::vector<LinuxTaskStat>& tasks) {
    std::vector<DWORD> matched(expectedNames.size(), 0);
    for (size_t i = 0; i < expectedNames.size(); ++i) {
        const std::string& name = expectedNames[i];
        if (name.empty()) continue;
        size_t expecting = 0, carrying = 0;
        // The name counts itself, so 1 means that no other thread expects it.
        for (const std::string& other : expectedNames) expecting += other == name ? 1 : 0;
        for (const LinuxTaskStat& task : tasks) {
            if (task.name != name) continue;
            ++carrying;
            matched[i] = task.id;
        }
        // The loop leaves the last task that carries the name; it stands only when the name is
        // unique on both sides.
        if (expecting != 1 || carrying != 1) matched[i] = 0;
    }
    return matched;
}

std::vector<std::string> ExpectedTaskNames(const std::wstring& program, const std::vector<ThreadToFind>& threads) {
    size_t first = 0;
    // Of threads created at the same time the earlier in the list counts as first.
    for (size_t i = 1; i < threads.size(); ++i)
        if (threads[i].created < threads[first].created) first = i;
    std::vector<std::string> names;
    for (size_t i = 0; i < threads.size(); ++i) {
        const std::wstring& description = threads[i].description;
        // A thread with no description that is not the first gets an empty name, which MatchTasks
        // skips.
        names.push_back(LinuxTaskName(!description.empty() ? description : i == first ? program : std::wstring()));
    }
    return names;
}
