#pragma once
// Linux's own view of the processes, read from its /proc under Wine, which maps Linux's files
// into the Windows file system. Nothing here runs on Windows: UnderWine() tells.
#include <windows.h>

#include <string>
#include <vector>

#include "LinuxScheduling.h"

bool UnderWine();

// A file of /proc, "/proc/self/stat": false when it cannot be read.
bool ReadLinuxFile(const std::string& path, std::string* text);

// When Linux booted: UTC, 100 ns units since 1601, to a hundredth of a second; 0 when unknown.
ULONGLONG LinuxBootTime();

// The Wine prefix this program runs in, as Wine was given it; empty when Wine took its default.
std::string OwnWinePrefix();

// The Wine prefix of a Linux process, from its environment; empty when it has none or it cannot
// be read.
std::string WinePrefixOf(DWORD linuxPid);

// The Linux processes that run the program file `image` in the Wine prefix `prefix`, but those
// in `taken`.
std::vector<LinuxCandidate> LinuxProcessesOf(const std::wstring& image, const std::string& prefix,
                                             const std::vector<DWORD>& taken = {});

// The Wine server of the prefix, the one Linux process that does for Wine what Windows' kernel
// does; 0 when it cannot be told.
DWORD WineServerOf(const std::string& prefix, ULONGLONG* startTicks);

// The Linux process of this program (its start in *startTicks), 0 when it cannot be told.
// Wine opens files in its server's process, so /proc/self is the server's.
DWORD OwnLinuxProcess(const std::string& prefix, ULONGLONG* startTicks);

// The tasks (threads) of a Linux process; empty when it has gone.
std::vector<LinuxTaskStat> LinuxTasksOf(DWORD linuxPid);
bool ReadLinuxTask(DWORD linuxPid, DWORD linuxTid, LinuxTaskStat* stat);

// The Linux task of each thread of Linux process `linuxPid` (see ExpectedTaskNames); a task of
// id 0 for a thread whose task cannot be told for sure.
std::vector<LinuxTaskStat> FindLinuxTasks(DWORD linuxPid, const std::wstring& program,
                                          const std::vector<ThreadToFind>& threads);
