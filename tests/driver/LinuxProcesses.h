#pragma once
// Linux's own view of the Wine processes, read from its /proc, which Wine shows to any program as
// \\?\unix\proc whatever its drives map. Under Wine every process is a Linux process and every
// thread a Linux task; Wine 8 reports neither the processor time nor the private memory of
// another process, nor anything of Linux's scheduling. The programs read /proc with code of their
// own (Vigia/LinuxProc), which the tests check against this one.
#include <windows.h>

#include <string>
#include <vector>

bool RunsUnderWine();

// A Linux file's bytes ("/proc/123/stat"); empty when it cannot be read (not under Wine, or gone).
std::string LinuxFile(const std::string& path);
// The numbered entries of a Linux folder: "/proc" gives the processes, "/proc/N/task" N's tasks.
std::vector<DWORD> LinuxNumbers(const std::string& folder);
// A file of a task of a process: LinuxTaskFile(pid, tid, "stat").
std::string LinuxTaskFile(DWORD pid, DWORD tid, const char* file);
// Field `number` (from 1, as proc(5) counts them) of a stat line, read after the name, which may
// hold blanks and parentheses; empty when the line has no such field.
std::string LinuxStatField(const std::string& stat, int number);

// The task's name as Linux keeps it (15 bytes at most: Wine gives it the thread's description).
std::string LinuxTaskName(DWORD pid, DWORD tid);
// When the task started: clock ticks since Linux booted (field 22); 0 when it cannot be read.
ULONGLONG LinuxTaskStart(DWORD pid, DWORD tid);
// The task of the process that Linux names `name`, or 0.
DWORD LinuxTaskNamed(DWORD pid, const std::string& name);
// The names of all the process's tasks, sorted.
std::vector<std::string> LinuxTaskNames(DWORD pid);
// A task's scheduling policy (field 41: 0 other, 2 round-robin) and real-time priority (field 40);
// false when it cannot be read.
bool LinuxScheduling(DWORD pid, DWORD tid, int* policy, int* rtPriority);

// Whether the Linux process runs in this process's Wine prefix: other suites and benchmarks may
// run the same programs in theirs meanwhile.
bool InThisWinePrefix(DWORD pid);
// The Linux process of the running Wine program started from `exePath`, its Windows path, or 0.
// The whole path: other builds' programs of the same name may run on the machine too.
DWORD LinuxPidOf(const std::string& exePath);
// The first Linux process of this Wine prefix whose program, the first word of its command
// line, holds `part` ("wineserver", "sched-apply"), or 0.
DWORD PrefixLinuxPid(const std::string& part);
// The Linux processes of this Wine prefix whose first task Linux names `name` ("Mirdun.exe"),
// oldest first.
std::vector<DWORD> LinuxProcessesNamed(const std::string& name);

// Processor time used by all the process's tasks so far, in milliseconds (the scheduler's figures).
double LinuxCpuMilliseconds(DWORD pid);
// The process's private memory (clean and dirty) in kilobytes.
long LinuxPrivateKilobytes(DWORD pid);
