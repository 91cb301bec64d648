/*
 * Starts child processes, collects what they write and makes sure they end with their owners.
 * Launch builds the environment and command line, creates the process suspended, sets its priority
 * class and lets it go; the ChildProcess it returns ends the process when destroyed. For output, a
 * Pipe's write end is handed to Launch, the caller closes its own copy, and ReadUntilExit polls
 * the pipes and the process together until both are done.
 */
#include "Processes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Text.h"
#include "Wait.h"

std::string BuildFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    // Cuts at the last separator of either kind: "C:\build\tests.exe" gives "C:\build", without a
    // trailing backslash.
    return s.substr(0, s.find_last_of("\\/"));
}

std::string ExePath(const std::string& name) { return BuildFolder() + "\\" + name + ".exe"; }

std::string SeamedExePath(const std::string& name) { return BuildFolder() + "\\seamed\\" + name + ".exe"; }

OwnedHandle::~OwnedHandle() {
    if (handle_) CloseHandle(handle_);
}

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close it and leave the owner empty.
    if (this != &other) {
        if (handle_) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

OwnedHandle OpenProcessById(DWORD pid, DWORD access) { return OwnedHandle(OpenProcess(access, FALSE, pid)); }

// An ended process can still be opened while someone holds a handle on it, so the wait decides: it
// times out only while the process runs. One that cannot be opened counts as not running.
bool IsRunning(DWORD pid) {
    OwnedHandle process = OpenProcessById(pid, SYNCHRONIZE);
    return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

void EndProcess(DWORD pid) {
    if (OwnedHandle process = OpenProcessById(pid, PROCESS_TERMINATE)) TerminateProcess(process.Get(), 0);
}

namespace {

// This process's environment with the extra variables set, as an ANSI block: the variables the
// tests set are plain ASCII.
std::string EnvironmentBlock(const Environment& extra) {
    std::string block;
    if (char* env = GetEnvironmentStringsA()) {
        // The block is a row of zero-terminated "NAME=value" entries, closed by an empty one.
        for (char* p = env; *p; p += strlen(p) + 1) {
            std::string entry(p);
            bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto& kv) {
                // Compares the name together with its "=", ignoring case: an extra PATH replaces
                // "Path=..." but leaves "PATHEXT=..." alone.
                return _strnicmp(entry.c_str(), (kv.first + "=").c_str(), kv.first.size() + 1) == 0;
            });
            if (!replaced) block += entry + '\0';
        }
        FreeEnvironmentStringsA(env);
    }
    for (const auto& [name, value] : extra) block.append(name).append(1, '=').append(value).append(1, '\0');
    block += '\0';
    return block;
}

}  // namespace

DWORD StartWithOneRetry(const std::wstring& path, const std::function<DWORD()>& start) {
    DWORD error = start();
    // Any other error, such as a missing file, is returned after the first attempt.
    if (error == ERROR_INTERNAL_ERROR) {
        std::fwprintf(stderr, L"launch: Wine could not start %ls (error %lu); starting it once more\n", path.c_str(),
                      error);
        error = start();
    }
    return error;
}

ChildProcess Launch(const std::wstring& path, const Environment& extra, const LaunchOptions& options) {
    ChildProcess child;
    std::string block = EnvironmentBlock(extra);
    // The quotes keep a path with blanks together as the program's first argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!options.arguments.empty()) commandLine += L" " + options.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const bool piped = options.output || options.errors;
    if (piped) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = options.output;
        startup.hStdError = options.errors;
    }
    // Held suspended so that the priority class is in place before the program's first
    // instruction; without the ResumeThread below it would never run.
    DWORD flags = CREATE_SUSPENDED | (piped ? CREATE_NO_WINDOW : 0);
    const DWORD error = StartWithOneRetry(path, [&]() -> DWORD {
        // Handles are inherited only when the output is piped. The command line is passed as a
        // writable buffer, which CreateProcessW requires, and without CREATE_UNICODE_ENVIRONMENT
        // the block is read as ANSI.
        return CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, piped, flags, block.data(), nullptr,
                              &startup, &child.info_)
                   ? 0
                   : GetLastError();
    });
    if (error) {
        // Said here, where the error is known: the test then only sees a program that is missing.
        std::fwprintf(stderr, L"launch: %ls was not started, error %lu\n", path.c_str(), error);
        child.info_ = {};
        return child;
    }
    if (options.priorityClass) SetPriorityClass(child.info_.hProcess, options.priorityClass);
    ResumeThread(child.info_.hThread);
    return child;
}

Pipe::Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    // Both ends are created inheritable. If the child also inherited the read end, its writes
    // would not fail after CloseReadEnd, because a reader would still exist.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    read_ = OwnedHandle(readEnd);
    write_ = OwnedHandle(writeEnd);
}

std::string Pipe::ReadAvailable() const {
    std::string text;
    char buffer[4096];
    DWORD waiting = 0, got = 0;
    // ReadFile would block on an empty pipe, so it is called only when the peek finds bytes, and
    // for no more than are there: 5000 waiting bytes are read as 4096 and then 904. Once the write
    // ends are closed and the pipe is empty, the peek fails and the loop stops.
    while (PeekNamedPipe(read_.Get(), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
           ReadFile(read_.Get(), buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

int RunConsole(const std::wstring& path, const std::wstring& arguments, std::string* output, DWORD timeoutMs) {
    output->clear();
    Pipe pipe;
    ChildProcess child =
        Launch(path, {}, LaunchOptions().WithArguments(arguments).WritingTo(pipe.WriteEnd(), pipe.WriteEnd()));
    pipe.CloseWriteEnd();
    DWORD code = 0;
    // The steps run in order and stop at the first that fails, giving -1. A child that outlasts
    // its time is ended by its destructor on return.
    return child.Started() && ReadUntilExit(child, {{&pipe, output}}, timeoutMs) && child.WaitForExit(0, &code)
               ? static_cast<int>(code)
               : -1;
}

bool ReadUntilExit(const ChildProcess& child, std::initializer_list<std::pair<const Pipe*, std::string*>> pipes,
                   DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Once the child has ended, everything it wrote is in the pipes: one more round empties them.
        bool ended = !child.Running();
        bool read = false;
        for (const auto& [pipe, text] : pipes) {
            std::string more = pipe->ReadAvailable();
            read = read || !more.empty();
            *text += more;
        }
        // Finished only after a round that began with the child ended and found nothing more to
        // read.
        if (ended && !read) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms. The limit also holds for a child that never stops writing.
        if (GetTickCount() - start >= timeoutMs) return false;
        if (!read) Sleep(5);
    }
}

ChildProcess::~ChildProcess() { Release(); }

// The source is left without handles, so its destructor ends nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : info_(std::exchange(other.info_, {})) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The process owned until now is ended, not just let go, before the new one is taken over.
        Release();
        info_ = std::exchange(other.info_, {});
    }
    return *this;
}

void ChildProcess::End() const {
    if (!Running()) return;
    TerminateProcess(info_.hProcess, 1);
    // TerminateProcess returns before the process is gone, hence the wait, which is itself
    // limited.
    WaitForSingleObject(info_.hProcess, kTimeout.exit);
}

void ChildProcess::Release() {
    // A null process handle means that nothing is owned. Otherwise the process must be ended while
    // its handle is still open; clearing info_ then makes a second call harmless.
    if (!info_.hProcess) return;
    End();
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    info_ = {};
}

// False as well for a child that was never started: the wait on a null handle fails instead of
// timing out.
bool ChildProcess::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

// *code is written only when the process has ended; a timeout of 0 just looks.
bool ChildProcess::WaitForExit(DWORD timeoutMs, DWORD* code) const {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(info_.hProcess, code);
    return true;
}

EndSignal::EndSignal() {
    static LONG serial = 0;
    // The process id and a counter keep the names apart, between test processes and within one:
    // process 1234 makes "ptlab-end-1234-1", then "ptlab-end-1234-2".
    name_ = "ptlab-end-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(InterlockedIncrement(&serial));
    // Auto-reset and unset at first, so one SetEvent releases one waiter. Signals do not add up:
    // two of them with no wait in between release a single child.
    event_ = CreateEventA(nullptr, FALSE, FALSE, name_.c_str());
}
