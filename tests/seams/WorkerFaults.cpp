// Linked only into the test copies of the programs (build/seamed/): makes chosen worker-thread
// operations fail the way the system reports a failure. Each variable lists the 1-based numbers
// of the calls that fail, separated by commas ("2" or "1,3"), or "all":
//   FAIL_THREAD_CREATION   thread creations, failing with 8 (not enough memory)
//   FAIL_THREAD_RESUME     resumes, failing with 5 (access denied)
//   FAIL_THREAD_SUSPEND    suspends, failing with 5
//   FAIL_THREAD_TERMINATE  terminations, failing with 5
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "WorkerThread.h"

namespace {

struct Rule {
    const char* variable;
    DWORD error;
    LONG calls;
};

Rule g_rules[] = {
    {"FAIL_THREAD_CREATION", ERROR_NOT_ENOUGH_MEMORY, 0},
    {"FAIL_THREAD_RESUME", ERROR_ACCESS_DENIED, 0},
    {"FAIL_THREAD_SUSPEND", ERROR_ACCESS_DENIED, 0},
    {"FAIL_THREAD_TERMINATE", ERROR_ACCESS_DENIED, 0},
};

bool Listed(const char* variable, LONG number) {
    char list[256];
    DWORD n = GetEnvironmentVariableA(variable, list, sizeof list);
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

// Runs on the interface thread only, where the operations are called.
bool Fail(WorkerCall call) {
    Rule& rule = g_rules[static_cast<int>(call)];
    if (!Listed(rule.variable, ++rule.calls)) return false;
    SetLastError(rule.error);
    return true;
}

struct Install {
    Install() { g_workerFaults = &Fail; }
} g_install;

}  // namespace
