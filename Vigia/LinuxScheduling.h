#pragma once
// Under Wine every thread is a Linux task of its own, scheduled by Linux, not by Windows' rules.
// This is what the lab asks of Linux for a thread, and what a task's line of /proc tells of it.
//
// Windows runs a ready thread of a higher base priority before any of a lower one, and threads
// of one base priority in turns. Linux's real-time round-robin policy does the same, above every
// ordinary task: a Windows base priority of 1 to 31 is asked as SCHED_RR at that priority.
#include <windows.h>

#include <string>
#include <vector>

enum class LinuxPolicy { Other = 0, Fifo = 1, RoundRobin = 2, Batch = 3, Idle = 5, Deadline = 6 };

// The Linux real-time priority asked for a thread of Windows base priority 1 to 31; 0 for none.
int RoundRobinPriorityFor(int basePriority);

// The bridge's own threads run above every thread of the lab, so that a spinning lab thread on
// their processor never keeps a change from being applied.
constexpr int kBridgePriority = 32;

// The policy's short name, as the view shows it: "RR", "FIFO", "normal", "batch", "idle",
// "deadline"; "?" for another.
const char* LinuxPolicyName(int policy);

// A line of /proc/PID/stat or /proc/PID/task/TID/stat.
struct LinuxTaskStat {
    DWORD id = 0;
    std::string name;          // the task's name, as Linux keeps it (15 bytes at most)
    ULONGLONG startTicks = 0;  // when it started: clock ticks since Linux booted
    int nice = 0;
    int rtPriority = 0;  // the real-time priority, 0 under an ordinary policy
    int policy = 0;
};

// False when the text is no such line.
bool ParseTaskStat(const std::string& text, LinuxTaskStat* stat);

// The name Wine gives a thread's Linux task: its description in UTF-8, cut to 15 bytes as Linux
// keeps it. Wine names the first thread after the program file until it is given a description.
std::string LinuxTaskName(const std::wstring& name);

// Linux's clock ticks per second, the unit of a task's start time on every Linux that Wine runs on.
constexpr ULONGLONG kLinuxTicksPerSecond = 100;

// A Wine process of the lab's program, as Linux lists it.
struct LinuxCandidate {
    DWORD pid;
    ULONGLONG startTicks;
};

// The Linux process of a Windows process created at `created` (UTC, 100 ns units since 1601),
// among the Linux processes of the same program in the same Wine prefix that no other Windows
// process has, given when Linux booted (same units) and how many Windows processes of that program
// are still without theirs; 0 when none or more than one may be it.
// One of each left: they are each other's. Otherwise by the start: Wine creates its side of a
// process started from Linux when the process first reaches the Wine server, about a second after
// its Linux start when the server itself has to start, many seconds when the prefix is set up
// first, and its side of a process started by another just before the Linux start.
constexpr ULONGLONG kLinuxStartBefore = 30000000;  // 3 s
constexpr ULONGLONG kLinuxStartAfter = 10000000;   // 1 s
DWORD MatchLinuxProcess(ULONGLONG created, ULONGLONG bootTime, const std::vector<LinuxCandidate>& candidates,
                        size_t windowsLeft);

// A Windows thread, as far as its Linux task's name goes.
struct ThreadToFind {
    std::wstring description;  // empty when it has none
    ULONGLONG created;         // when it was created, to tell the process's first thread
};

// The names that the threads' Linux tasks carry (empty: none that tells it apart): Wine gives
// a task its thread's description, and names the process's first thread, until it has one,
// after the program.
std::vector<std::string> ExpectedTaskNames(const std::wstring& program, const std::vector<ThreadToFind>& threads);

// For each Windows thread of a process, by the name its Linux task should carry (empty: none),
// the Linux task among `tasks` that carries that name, when no other task carries it and no other
// thread expects it; 0 for a thread whose task cannot be told for sure.
std::vector<DWORD> MatchTasks(const std::vector<std::string>& expectedNames, const std::vector<LinuxTaskStat>& tasks);
