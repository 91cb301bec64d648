#pragma once
// Processes: the one launcher of the programs and helpers, the handles that own them, and the
// pipes that children write to (what the system says of their threads: ProcessThreads.h).
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The folder holding the programs, the helper programs and this test executable.
std::string BuildFolder();
// BuildFolder()\name.exe: a program, helper program or test executable of the build.
std::string ExePath(const std::string& name);
// The test copy of a program (build\seamed\name.exe), with the seams of tests/seams/.
std::string SeamedExePath(const std::string& name);

// A handle that is closed with its owner; empty when the call that gave it failed.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~OwnedHandle();
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// Another process, opened by its id with the given access; empty when it cannot be opened.
OwnedHandle OpenProcessById(DWORD pid, DWORD access);
// Whether the process with that id runs.
bool IsRunning(DWORD pid);
// Ends the process with that id, when it still runs, with code 0.
void EndProcess(DWORD pid);

// Variables set for a started process on top of this process's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

struct LaunchOptions {
    // What follows the quoted path on its command line.
    LaunchOptions& WithArguments(std::wstring text) {
        arguments = std::move(text);
        return *this;
    }
    // The priority class it starts with, given while it is held at its start: Wine ignores a class
    // among the creation flags.
    LaunchOptions& AtPriorityClass(DWORD value) {
        priorityClass = value;
        return *this;
    }
    // A console program's standard output and errors go to these inheritable handles (the write
    // ends of pipes), and it gets no console window.
    LaunchOptions& WritingTo(HANDLE outputHandle, HANDLE errorsHandle) {
        output = outputHandle;
        errors = errorsHandle;
        return *this;
    }

    std::wstring arguments;
    DWORD priorityClass = 0;  // 0: the class it inherits
    HANDLE output = nullptr, errors = nullptr;
};

// A pipe whose write end a child inherits and whose read end the test keeps; both closed with it.
class Pipe {
public:
    Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    HANDLE WriteEnd() const { return write_.Get(); }
    // Once the child has its copy: its end is then the reader's end.
    void CloseWriteEnd() { write_ = OwnedHandle(); }
    // The reader goes away: the child's writes fail from then on.
    void CloseReadEnd() { read_ = OwnedHandle(); }
    // What has come through and not been read yet, without waiting for more.
    std::string ReadAvailable() const;

private:
    OwnedHandle read_, write_;
};

// A process started by the test and owned by it: ended, if still running, with its owner.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return info_.hProcess != nullptr; }
    DWORD Pid() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    bool Running() const;
    // Ends it now, when it still runs, with code 1, and waits for its end.
    void End() const;
    // Whether the process ended within the time; its exit code goes to *code.
    bool WaitForExit(DWORD timeoutMs, DWORD* code = nullptr) const;

private:
    friend ChildProcess Launch(const std::wstring&, const Environment&, const LaunchOptions&);
    void Release();

    PROCESS_INFORMATION info_{};
};

// Starts the executable at `path` with the options' arguments; Started() is false when the system refused.
// A start that Wine itself refuses (ERROR_INTERNAL_ERROR: on a loaded machine a new Wine process
// has died before it ran) is tried once more, with a line on the error stream that says so.
ChildProcess Launch(const std::wstring& path, const Environment& extra = {}, const LaunchOptions& options = {});

// Launch's retry: `start` makes one attempt and gives 0, or the system's error; the error of the
// last attempt is returned.
DWORD StartWithOneRetry(const std::wstring& path, const std::function<DWORD()>& start);

// Reads the pipes into their texts until the child has ended and they are empty, or the time is
// up; false when the child did not end in time. The pipes' end is not waited for: a process that
// the child starts may hold their write ends (Wine's console host does) long after the child.
bool ReadUntilExit(const ChildProcess& child, std::initializer_list<std::pair<const Pipe*, std::string*>> pipes,
                   DWORD timeoutMs);

// Runs a console program to its end with its output and errors read through one pipe: returns
// its exit code, or -1 when it did not start or did not end in time; what it printed goes to
// *output.
int RunConsole(const std::wstring& path, const std::wstring& arguments, std::string* output, DWORD timeoutMs = 10000);

// The event that the helper exit_after, given it as EXIT_EVENT, waits for besides its time: each
// EndOne() lets one waiting child end by itself, at a moment the test chooses.
class EndSignal {
public:
    EndSignal();
    ~EndSignal() { CloseHandle(event_); }
    EndSignal(const EndSignal&) = delete;
    EndSignal& operator=(const EndSignal&) = delete;

    std::pair<std::string, std::string> Variable() const { return {"EXIT_EVENT", name_}; }
    void EndOne() const { SetEvent(event_); }

private:
    std::string name_;
    HANDLE event_;
};
