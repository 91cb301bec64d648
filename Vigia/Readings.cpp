/*
 * Thin wrappers turn Windows calls on process and thread handles into plain values, with failure
 * told by false, 0 or an empty text. The two open functions come first and hand out an
 * OwnedHandle; the readers borrow its raw handle and never close it. Calls that an older system
 * may lack are looked up by name at run time, once, and their readers return false when the lookup
 * finds nothing.
 */
#include "Readings.h"

namespace {

constexpr ULONG kThreadSuspendCount = 35;  // NtQueryInformationThread's class, Windows 8.1 on

template <class Function>
Function Lookup(const wchar_t* module, const char* name) {
    // GetModuleHandleW finds only a module that is already loaded and takes no reference on it, so
    // there is nothing to release.
    HMODULE h = GetModuleHandleW(module);
    return h ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(h, name))) : nullptr;
}

using QueryThread = LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);

// The high half must be widened before the shift, since shifting a 32-bit value by 32 is
// undefined. High 1 and low 0 give 4294967296.
ULONGLONG TimeValue(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    // Without this test a move onto itself would close the handle and leave the object empty.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void OwnedHandle::Close() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

OwnedHandle OpenProcessToWatch(DWORD processId, DWORD* error) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    *error = h ? 0 : GetLastError();
    return OwnedHandle(h);
}

DWORD ProcessIdOf(HANDLE process) { return GetProcessId(process); }

OwnedHandle OpenThreadToWatch(DWORD threadId, DWORD* error) {
    // The suspend count may want the full query right; the limited one gives the rest.
    HANDLE h = OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, threadId);
    // GetLastError, read after this, tells of the second attempt, as a success here replaces the
    // first refusal.
    if (!h) h = OpenThread(THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, threadId);
    *error = h ? 0 : GetLastError();
    return OwnedHandle(h);
}

// The handle needs the SYNCHRONIZE right that both open functions ask for. A wait that fails also
// counts as not ended.
bool HasEnded(HANDLE processOrThread) { return WaitForSingleObject(processOrThread, 0) == WAIT_OBJECT_0; }

DWORD ProcessExitCode(HANDLE process) {
    // While the process runs the system gives 259 here, so the code means something only once
    // HasEnded is true.
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

DWORD ThreadExitCode(HANDLE thread) {
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

DWORD ReadPriorityClass(HANDLE process) { return GetPriorityClass(process); }

DWORD ReadHandleCount(HANDLE process) {
    DWORD count = 0;
    return GetProcessHandleCount(process, &count) ? count : 0;
}

bool ReadPriorityLevel(HANDLE thread, int* level) {
    *level = GetThreadPriority(thread);
    // The error value has already been stored in *level by now, so on false the caller must not
    // use it.
    return *level != THREAD_PRIORITY_ERROR_RETURN;
}

bool ReadSuspendCount(HANDLE thread, DWORD* count) {
    static const auto query = Lookup<QueryThread>(L"ntdll.dll", "NtQueryInformationThread");
    ULONG value = 0;
    // A negative status is a failure; *count is then left as it was.
    if (!query || query(thread, kThreadSuspendCount, &value, sizeof value, nullptr) < 0) return false;
    *count = value;
    return true;
}

bool ReadProcessorTime(HANDLE thread, ULONGLONG* time) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return false;
    *time = TimeValue(kernel) + TimeValue(user);
    return true;
}

ULONGLONG ReadThreadCreated(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    return GetThreadTimes(thread, &created, &exited, &kernel, &user) ? TimeValue(created) : 0;
}

bool ReadDescription(HANDLE thread, std::wstring* description) {
    // Windows 10 1607 exports the call from kernelbase.dll only; later versions from kernel32.dll too.
    static const auto get = [] {
        auto found = Lookup<GetThreadDescriptionFunction>(L"kernel32.dll", "GetThreadDescription");
        return found ? found : Lookup<GetThreadDescriptionFunction>(L"kernelbase.dll", "GetThreadDescription");
    }();
    PWSTR text = nullptr;
    if (!get || FAILED(get(thread, &text)) || !text) return false;
    *description = text;
    // The system allocated the text for the caller, so it is freed here, after the copy into
    // *description.
    LocalFree(text);
    return true;
}

std::wstring ReadProgramName(HANDLE process) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
    // On success size no longer holds the room in the buffer but the length of the path without
    // its ending null.
    std::wstring full(path, size);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // text.
    return full.substr(full.find_last_of(L"\\/") + 1);
}
