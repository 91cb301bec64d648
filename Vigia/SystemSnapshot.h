#pragma once
// The system's list of processes and their threads at one moment, read in one call
// (NtQuerySystemInformation, looked up at run time in ntdll).
#include <windows.h>

#include <string>
#include <vector>

struct ProcessEntry {
    DWORD id;
    DWORD parentId;
    std::wstring image;  // the program file's name, "Bexund.exe"; empty while the system does not know it
    std::vector<DWORD> threadIds;
    ULONGLONG created;  // UTC, 100 ns units since 1601; 0 when unknown
};

// Whether `child` was started by `parent`. Process numbers are given out again: an earlier
// process of the parent's number may have left children, and those were created before the
// parent, so they cannot be its own.
bool IsChildOf(const ProcessEntry& child, const ProcessEntry& parent);

class SystemSnapshot {
public:
    // Reads the list anew; returns 0, or the system's status when it could not be read (the
    // list is then empty).
    LONG Take();
    const std::vector<ProcessEntry>& Processes() const { return processes_; }
    // The process with that number, or null.
    const ProcessEntry* Find(DWORD processId) const;

private:
    std::vector<ULONGLONG> buffer_;  // kept between reads; 8-byte aligned for the times
    std::vector<ProcessEntry> processes_;
};
