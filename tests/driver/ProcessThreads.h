#pragma once
// Another process's thread descriptions and the handles that a process holds on others, as the
// system reports them (the threads themselves: Processes.h).
#include <windows.h>

#include <string>
#include <vector>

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
