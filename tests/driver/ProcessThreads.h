#pragma once
// The threads of another process, as the system lists them.
#include <windows.h>

#include <vector>

std::vector<DWORD> ThreadIds(DWORD pid);

// Waits until the process has `count` threads; returns the number it has at the end.
size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs = 3000);
