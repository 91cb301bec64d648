#pragma once
// The threads of another process, as the system lists them.
#include <windows.h>

#include <vector>

std::vector<DWORD> ThreadIds(DWORD pid);

// Waits until the process has `count` threads; returns the number it has at the end.
size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs = 3000);

// The thread's suspend count as the system keeps it, read without changing it; -1 when it
// cannot be read.
long SuspendCount(DWORD threadId);

// The threads that `after` lists and `before` does not.
std::vector<DWORD> NewThreads(const std::vector<DWORD>& before, const std::vector<DWORD>& after);
