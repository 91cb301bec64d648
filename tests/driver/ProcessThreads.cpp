#include "ProcessThreads.h"

#include <tlhelp32.h>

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
