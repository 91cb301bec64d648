#pragma once
// What the system reports of another process and its threads: their ids, suspensions, priorities
// and descriptions, and the handles that a process holds on others.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "Wait.h"

// The ids of the process's threads.
std::vector<DWORD> ThreadIds(DWORD pid);
// Waits until the process has `count` threads; returns the number it has at the end.
size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs = 3000);
// The threads that `after` lists and `before` does not.
std::vector<DWORD> NewThreads(const std::vector<DWORD>& before, const std::vector<DWORD>& after);
// How many suspensions hold the thread (0 while it may run), read without changing it; -1 when
// the system does not say.
long SuspendCount(DWORD threadId);
// The process's priority class; 0 when it cannot be read.
DWORD PriorityClassOf(DWORD pid);
// The thread's priority level; THREAD_PRIORITY_ERROR_RETURN when it cannot be read.
int ThreadLevel(DWORD threadId);
// The level of each thread of the process but `except`.
std::map<DWORD, int> ThreadLevels(DWORD pid, DWORD except);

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
