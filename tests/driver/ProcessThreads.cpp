/*
 * Asks the system about other processes' threads and handles, each time anew. Most questions start
 * from ThreadIds, a snapshot filtered by process, and then open the threads one at a time; a
 * thread may end in between, so each reader has a value for one that cannot be opened.
 * HandlesOnOthers works differently: it takes the system-wide handle table and copies the holder's
 * handles into this process to learn whom they refer to. Functions that may be absent are looked
 * up at run time.
 */
#include "ProcessThreads.h"

#include <tlhelp32.h>

#include <algorithm>

#include "Processes.h"

namespace {

// Finds a function in a module that is already loaded, without loading it. Null when the module or
// the function is missing, so callers test the result before the call.
template <class Function>
Function Lookup(const wchar_t* module, const char* name) {
    HMODULE h = GetModuleHandleW(module);
    return h ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(h, name))) : nullptr;
}

// SystemExtendedHandleInformation's entries.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ACCESS_MASK access;
    USHORT creatorBackTrace;
    USHORT typeIndex;
    ULONG attributes;
    ULONG reserved;
};

std::vector<HandleEntry> HandleTable() {
    using QuerySystem = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = Lookup<QuerySystem>(L"ntdll.dll", "NtQuerySystemInformation");
    // Counted in ULONG_PTR, which also aligns the entries: 65536 elements to begin with.
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (int attempt = 0; query && attempt < 8; ++attempt) {
        ULONG needed = 0;
        LONG status = query(64, buffer.data(), static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &needed);
        // The status for a buffer that is too small. Handles keep being opened meanwhile, so the
        // buffer grows to twice its size plus the size asked for, rather than to that size alone;
        // after eight attempts the result is empty.
        if (status == static_cast<LONG>(0xC0000004)) {
            buffer.resize(buffer.size() * 2 + needed / sizeof(ULONG_PTR));
            continue;
        }
        if (status < 0) break;
        // Two pointer-sized words come before the entries; the first holds their number.
        auto* first = reinterpret_cast<const HandleEntry*>(buffer.data() + 2);
        return std::vector<HandleEntry>(first, first + buffer[0]);
    }
    return {};
}

}  // namespace

std::vector<DWORD> ThreadIds(DWORD pid) {
    std::vector<DWORD> ids;
    // A thread snapshot covers the whole system whatever process id is passed, hence the test of
    // the owner below. A failed snapshot gives an empty list, the same as a process that is gone.
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return ids;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry))
        if (entry.th32OwnerProcessID == pid) ids.push_back(entry.th32ThreadID);
    return ids;
}

size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs) {
    size_t now = 0;
    // Each look stores its count in now, so after a timeout the caller gets the number last seen,
    // not the one it hoped for.
    WaitUntil([&] { return (now = ThreadIds(pid).size()) == count; }, timeoutMs);
    return now;
}

// Goes by id alone and keeps the order of `after`: {1, 2} and {2, 3} give {3}. A new thread that
// was given the id of an ended one does not show.
std::vector<DWORD> NewThreads(const std::vector<DWORD>& before, const std::vector<DWORD>& after) {
    std::vector<DWORD> added;
    for (DWORD id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
    return added;
}

long SuspendCount(DWORD threadId) {
    // ThreadSuspendCount, which Windows 8.1 and Wine answer.
    constexpr int kThreadSuspendCount = 35;
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    OwnedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId));
    ULONG count = 0;
    if (!query || !thread || query(thread.Get(), kThreadSuspendCount, &count, sizeof count, nullptr) != 0) return -1;
    return static_cast<long>(count);
}

DWORD PriorityClassOf(DWORD pid) {
    OwnedHandle process = OpenProcessById(pid, PROCESS_QUERY_INFORMATION);
    return process ? GetPriorityClass(process.Get()) : 0;
}

int ThreadLevel(DWORD threadId) {
    OwnedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId));
    return thread ? GetThreadPriority(thread.Get()) : THREAD_PRIORITY_ERROR_RETURN;
}

// A thread that ends after the listing stays in the map, with THREAD_PRIORITY_ERROR_RETURN as its
// level.
std::map<DWORD, int> ThreadLevels(DWORD pid, DWORD except) {
    std::map<DWORD, int> levels;
    for (DWORD thread : ThreadIds(pid))
        if (thread != except) levels[thread] = ThreadLevel(thread);
    return levels;
}

bool ReadThreadDescription(DWORD threadId, std::wstring* description) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static auto get = Lookup<GetDescription>(L"kernel32.dll", "GetThreadDescription");
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId);
    if (!thread) return false;
    PWSTR text = nullptr;
    // *description is written only on success. The text belongs to the caller of
    // GetThreadDescription and is freed with LocalFree, which accepts the null left by a failure.
    bool read = get && SUCCEEDED(get(thread, &text)) && text;
    if (read) *description = text;
    LocalFree(text);
    CloseHandle(thread);
    return read;
}

std::vector<std::wstring> ThreadDescriptions(DWORD pid) {
    std::vector<std::wstring> names;
    for (DWORD id : ThreadIds(pid)) {
        std::wstring name;
        if (ReadThreadDescription(id, &name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// When several threads share the description, the first in the snapshot's order is returned.
DWORD ThreadNamed(DWORD pid, const std::wstring& name) {
    for (DWORD id : ThreadIds(pid)) {
        std::wstring description;
        if (ReadThreadDescription(id, &description) && description == name) return id;
    }
    return 0;
}

std::vector<HeldHandle> HandlesOnOthers(HANDLE holder, DWORD holderPid) {
    // The kinds of object are numbered by the system: learnt from handles of our own.
    HANDLE ownProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    // Both handles must be open before the table is taken, or their entries would not be in it.
    HANDLE ownThread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
    std::vector<HandleEntry> table = HandleTable();
    // No entry can have type -1, so if the table is empty or a kind was not learnt, nothing is
    // mistaken for it.
    int processType = -1, threadType = -1;
    for (const HandleEntry& e : table) {
        if (e.processId != GetCurrentProcessId()) continue;
        if (e.handle == reinterpret_cast<ULONG_PTR>(ownProcess)) processType = e.typeIndex;
        if (e.handle == reinterpret_cast<ULONG_PTR>(ownThread)) threadType = e.typeIndex;
    }
    CloseHandle(ownProcess);
    CloseHandle(ownThread);
    std::vector<HeldHandle> held;
    for (const HandleEntry& e : table) {
        if (e.processId != holderPid || (e.typeIndex != processType && e.typeIndex != threadType)) continue;
        bool thread = e.typeIndex == threadType;
        HANDLE copy = nullptr;
        DWORD owner = 0;
        // A handle's value means something only inside the holder, so the question is put to a
        // copy in this process.
        if (DuplicateHandle(holder, reinterpret_cast<HANDLE>(e.handle), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            owner = thread ? GetProcessIdOfThread(copy) : GetProcessId(copy);
            CloseHandle(copy);
        }
        // Handles on the holder itself are left out: for holder 100, a thread of 100 is dropped
        // and a process 200 is listed. An owner of 0, from a failed copy or query, is listed as
        // well.
        if (owner != holderPid) held.push_back({thread, owner, e.access});
    }
    return held;
}
