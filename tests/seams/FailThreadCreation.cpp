// Linked only into the test copies of the programs (build/seamed/): makes chosen worker-thread
// creations fail as the system does when it is out of memory. FAIL_THREAD_CREATION lists the
// 1-based numbers of the creations that fail, separated by commas ("2" or "1,3"); "all" fails
// every one.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "WorkerThread.h"

namespace {

LONG g_creations = 0;

bool ShouldFail(LONG number) {
    char list[256];
    DWORD n = GetEnvironmentVariableA("FAIL_THREAD_CREATION", list, sizeof list);
    if (n == 0 || n >= sizeof list) return false;
    if (std::strcmp(list, "all") == 0) return true;
    for (char* p = list; *p;) {
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        if (end == p) break;
        if (value == number) return true;
        p = *end ? end + 1 : end;
    }
    return false;
}

HANDLE WINAPI CreateOrFail(SECURITY_ATTRIBUTES* security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                           void* parameter, DWORD flags, DWORD* id) {
    if (ShouldFail(InterlockedIncrement(&g_creations))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateThread(security, stack, start, parameter, flags, id);
}

struct Install {
    Install() { g_threadCreator = &CreateOrFail; }
} g_install;

}  // namespace
