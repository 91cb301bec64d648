#pragma once
// The threads of another process and the handles held on them, as the system reports them.
#include <windows.h>

#include <string>
#include <vector>

std::vector<DWORD> ThreadIds(DWORD pid);

// Waits until the process has `count` threads; returns the number it has at the end.
size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs = 3000);

// The thread's suspend count as the system keeps it, read without changing it; -1 when it
// cannot be read.
long SuspendCount(DWORD threadId);

// The threads that `after` lists and `before` does not.
std::vector<DWORD> NewThreads(const std::vector<DWORD>& before, const std::vector<DWORD>& after);

// A thread's description as another process reads it ("" for none), through
// GetThreadDescription, looked up at run time; false when it cannot be read.
bool ReadThreadDescription(DWORD threadId, std::wstring* description);
// The descriptions of the process's threads, sorted.
std::vector<std::wstring> ThreadDescriptions(DWORD pid);
// The thread of the process whose description is `name`, or 0.
DWORD ThreadNamed(DWORD pid, const std::wstring& name);

// Each handle that the process `holder` has open on another process or on a thread of another
// process, from the system's handle table, with the rights it grants. `holder` needs the right
// to duplicate its handles: each one is identified through a copy.
struct HeldHandle {
    bool thread;   // or a process
    DWORD owner;   // the process (or the thread's process); 0 when the copy cannot tell
    ACCESS_MASK access;
};
std::vector<HeldHandle> HandlesOnOthers(HANDLE holder, DWORD holderPid);
