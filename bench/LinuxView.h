#pragma once
// Wine 8 reports neither the processor time nor the private memory of another process, so the
// benchmarks read them where Linux keeps them, through Wine's Z: drive.
#include <string>

// The Linux process id of the running Wine process whose command line names `exe` (a file
// name such as "Bexund.exe"), or 0.
int LinuxPidOf(const std::string& exe);
// Processor time used by all its threads so far, in milliseconds (from the scheduler's figures).
double CpuMilliseconds(int linuxPid);
// Private memory (clean and dirty) in kilobytes.
long PrivateKilobytes(int linuxPid);
