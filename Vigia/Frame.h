#pragma once
// What one refresh found, as plain data: the readings (Watch) fill it, the table (TableText)
// shows it. The system's texts stay UTF-16, as the system gives them.
#include <windows.h>

#include <string>
#include <vector>

// Running and waiting tell whether the thread used the processor during the last interval.
enum class ThreadState { Unknown, Running, Waiting, Suspended, Ended };

struct ThreadRow {
    DWORD id = 0;
    bool descriptionKnown = false;
    std::wstring description;  // empty when the thread has none
    bool ownsWindow = false;   // the dialog's thread
    ThreadState state = ThreadState::Unknown;
    DWORD suspendCount = 0;  // when suspended
    DWORD exitCode = 0;      // when ended
    bool levelKnown = false;
    int level = 0;
    bool timeKnown = false;
    ULONGLONG processorTime = 0;  // kernel and user, in 100 ns units
    ULONGLONG usedInInterval = 0; // processor time used during the last interval, 100 ns units
    int shareTenths = -1;  // of one processor over the last interval, in tenths of a percent; -1 when unknown
    // Under Wine: the Linux task that runs the thread, and how Linux schedules it.
    DWORD linuxTask = 0;  // 0 when it cannot be told
    int linuxPolicy = 0;  // LinuxPolicy
    int linuxPriority = 0;  // the real-time priority
    int linuxNice = 0;
};

struct ChildRow {
    DWORD id = 0;
    std::wstring program;  // empty until the system knows it
    DWORD openError = 0;  // not 0: the view holds no handle and cannot tell its state
    bool ended = false;
    DWORD exitCode = 0;
};

enum class ProcessState { Live, Ended, Missing, Unreadable };

struct ProcessRow {
    DWORD id = 0;
    std::wstring program;  // empty when unknown
    ProcessState state = ProcessState::Missing;
    DWORD error = 0;          // when unreadable: the system's error number
    DWORD exitCode = 0;       // when ended
    DWORD priorityClass = 0;  // 0 when unknown
    bool listsChildren = false;  // the launcher shows its children's part also when it has none
    std::vector<ThreadRow> threads;
    std::vector<ChildRow> children;
};

// Under Wine, whether the Windows priorities are applied to Linux's scheduling.
enum class LinuxBridge { NotWine, Applied, NotPermitted, Refused, NotRunning };

struct Frame {
    bool byName = true;  // the lab's programs found by name, or the numbers given
    LONG snapshotStatus = 0;  // not 0: the system's list of processes could not be read
    DWORD intervalMs = 0;
    ULONGLONG readAt = 0;        // when the refresh read it: UTC, 100 ns units since 1601
    LinuxBridge bridge = LinuxBridge::NotWine;
    std::vector<ProcessRow> processes;
};
