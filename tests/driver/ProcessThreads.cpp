#include "ProcessThreads.h"

#include <tlhelp32.h>

#include <algorithm>

#include "Driver.h"

std::vector<DWORD> ThreadIds(DWORD pid) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid) ids.push_back(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

size_t WaitForThreadCount(DWORD pid, size_t count, DWORD timeoutMs) {
    size_t now = 0;
    WaitUntil([&] { return (now = ThreadIds(pid).size()) == count; }, timeoutMs);
    return now;
}

long SuspendCount(DWORD threadId) {
    // ThreadSuspendCount, a class of NtQueryInformationThread that changes nothing.
    constexpr ULONG kThreadSuspendCount = 35;
    using Query = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    if (!query || !thread) {
        if (thread) CloseHandle(thread);
        return -1;
    }
    ULONG count = 0;
    LONG status = query(thread, kThreadSuspendCount, &count, sizeof count, nullptr);
    CloseHandle(thread);
    return status == 0 ? static_cast<long>(count) : -1;
}

std::vector<DWORD> NewThreads(const std::vector<DWORD>& before, const std::vector<DWORD>& after) {
    std::vector<DWORD> added;
    for (DWORD id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
    return added;
}
