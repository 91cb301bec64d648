#pragma once
// Wine 8 reports neither the processor time nor the private memory of another process, so the
// benchmarks read them where Linux keeps them, through Wine's Z: drive.
#include <string>

// The Linux process id of the running Wine process started from `exePath`, its Windows path, or
// 0. The whole path: other builds' programs of the same name may run on the machine too.
int LinuxPidOf(const std::string& exePath);
// Processor time used by all its threads so far, in milliseconds (from the scheduler's figures).
double CpuMilliseconds(int linuxPid);
// Private memory (clean and dirty) in kilobytes.
long PrivateKilobytes(int linuxPid);
// The first Linux process of this Wine prefix (its WINEPREFIX) whose program, the first
// word of its command line, holds `part` ("wineserver", "sched-apply"), or 0.
int PrefixLinuxPid(const std::string& part);
// The task of the process that Linux names `name` (Wine gives a thread its description), or 0.
int LinuxTaskNamed(int linuxPid, const std::string& name);
// A task's scheduling policy (field 41 of its stat: 0 other, 2 round-robin) and real-time
// priority (field 40); false when it cannot be read.
bool LinuxScheduling(int linuxPid, int tid, int* policy, int* rtPriority);
