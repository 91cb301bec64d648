#pragma once
// What the view reads of one process or thread through a handle of its own. Every right asked
// for only queries (and SYNCHRONIZE, for polls that never wait), so nothing watched can change.
#include <windows.h>

#include <string>

// A handle that closes itself; moves, never copies.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : handle_(h) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    OwnedHandle& operator=(OwnedHandle&& other) noexcept;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Close(); }

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Close();

private:
    HANDLE handle_ = nullptr;
};

// Null with the system's error in *error when the system refuses.
OwnedHandle OpenProcessToWatch(DWORD processId, DWORD* error);
// The process's own number: the system ignores the low bits of a number given to open it, so
// 33 opens process 32. 0 when it cannot be read.
DWORD ProcessIdOf(HANDLE process);
OwnedHandle OpenThreadToWatch(DWORD threadId, DWORD* error);

// Whether the process or thread has ended, from a poll of its handle that does not wait: an
// exit code of 259 (STILL_ACTIVE) alone cannot tell, since a program may end with that code.
bool HasEnded(HANDLE processOrThread);
DWORD ProcessExitCode(HANDLE process);
DWORD ThreadExitCode(HANDLE thread);

// 0 when it cannot be read.
DWORD ReadPriorityClass(HANDLE process);
DWORD ReadHandleCount(HANDLE process);
// False when it cannot be read.
bool ReadPriorityLevel(HANDLE thread, int* level);
bool ReadSuspendCount(HANDLE thread, DWORD* count);
// Kernel and user time together, in 100 ns units.
bool ReadProcessorTime(HANDLE thread, ULONGLONG* time);
bool ReadDescription(HANDLE thread, std::wstring* description);
// When the thread was created: UTC, 100 ns units since 1601; 0 when it cannot be read.
ULONGLONG ReadThreadCreated(HANDLE thread);

// The file name of the process's program ("Bexund.exe"), empty when it cannot be read.
std::wstring ReadProgramName(HANDLE process);
