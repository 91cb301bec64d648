// Linked only into the test copies of the programs (build/seamed/): makes chosen worker-thread
// operations fail the way the system reports a failure, and holds a worker at a chosen moment.
// Each list variable names the 1-based numbers of the calls concerned, separated by commas ("2"
// or "1,3"), or "all":
//   FAIL_THREAD_CREATION   thread creations, failing with 8 (not enough memory)
//   FAIL_THREAD_RESUME     resumes, failing with 5 (access denied)
//   FAIL_THREAD_SUSPEND    suspends, failing with 5
//   FAIL_THREAD_TERMINATE  terminations, failing with 5
//   FAIL_THREAD_ERROR      the error number of every failure above instead, e.g. 1450
//   FAIL_ALLOCATION        allocations of a thread object, which give null with the last error 0
//   HOLD_WORKER_START      worker start-ups (counted over all workers) to hold while busy
//   HOLD_WORKER_CALL       worker window calls (counted over all workers) to hold while busy
//   HOLD_EVENTS            NAME: a held worker sets the event NAME.held and waits up to 30 s
//                          for NAME.release; each retry of the safe-point gate sets NAME.gate
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "WorkerThread.h"

namespace {

// Read once at start-up on the interface thread: a held worker must not touch the environment.
struct CallList {
    bool all = false;
    long numbers[16] = {};
    int count = 0;

    void Read(const char* variable) {
        char list[256];
        DWORD n = GetEnvironmentVariableA(variable, list, sizeof list);
        if (n == 0 || n >= sizeof list) return;
        all = std::strcmp(list, "all") == 0;
        for (char* p = list; *p && count < 16;) {
            char* end = nullptr;
            long value = std::strtol(p, &end, 10);
            if (end == p) break;
            numbers[count++] = value;
            p = *end ? end + 1 : end;
        }
    }
    bool Lists(long number) const {
        if (all) return true;
        for (int i = 0; i < count; ++i)
            if (numbers[i] == number) return true;
        return false;
    }
};

struct Rule {
    const char* variable;
    DWORD error;
    LONG calls;
    CallList list;
};

Rule g_rules[] = {
    {"FAIL_THREAD_CREATION", ERROR_NOT_ENOUGH_MEMORY, 0, {}},
    {"FAIL_THREAD_RESUME", ERROR_ACCESS_DENIED, 0, {}},
    {"FAIL_THREAD_SUSPEND", ERROR_ACCESS_DENIED, 0, {}},
    {"FAIL_THREAD_TERMINATE", ERROR_ACCESS_DENIED, 0, {}},
    // As the heap fails: with no error of its own, so that only the program's report can give one.
    {"FAIL_ALLOCATION", ERROR_SUCCESS, 0, {}},
};

CallList g_holdStart, g_holdCall;
volatile LONG g_starts = 0, g_calls = 0;
HANDLE g_held = nullptr, g_release = nullptr, g_gate = nullptr;

// Runs on the interface thread only, where the operations are called.
bool Fail(WorkerCall call) {
    Rule& rule = g_rules[static_cast<int>(call)];
    if (!rule.list.Lists(++rule.calls)) return false;
    SetLastError(rule.error);
    return true;
}

void Hold() {
    if (!g_release) return;
    SetEvent(g_held);
    WaitForSingleObject(g_release, 30000);
}

void OnStep(WorkerStep step) {
    switch (step) {
    case WorkerStep::Start:
        if (g_holdStart.Lists(InterlockedIncrement(&g_starts))) Hold();
        break;
    case WorkerStep::WindowCall:
        if (g_holdCall.Lists(InterlockedIncrement(&g_calls))) Hold();
        break;
    case WorkerStep::GateRetry:
        if (g_gate) SetEvent(g_gate);
        break;
    }
}

HANDLE NamedEvent(const char* name, const char* suffix, BOOL manualReset) {
    char full[MAX_PATH];
    lstrcpynA(full, name, MAX_PATH - 16);
    lstrcatA(full, suffix);
    return CreateEventA(nullptr, manualReset, FALSE, full);
}

struct Install {
    Install() {
        char error[16];
        DWORD n = GetEnvironmentVariableA("FAIL_THREAD_ERROR", error, sizeof error);
        for (Rule& rule : g_rules) {
            rule.list.Read(rule.variable);
            if (n > 0 && n < sizeof error && rule.error != ERROR_SUCCESS) rule.error = std::strtoul(error, nullptr, 10);
        }
        g_holdStart.Read("HOLD_WORKER_START");
        g_holdCall.Read("HOLD_WORKER_CALL");
        char events[MAX_PATH];
        n = GetEnvironmentVariableA("HOLD_EVENTS", events, sizeof events);
        if (n > 0 && n < sizeof events) {
            g_held = NamedEvent(events, ".held", FALSE);
            g_release = NamedEvent(events, ".release", TRUE);
            g_gate = NamedEvent(events, ".gate", TRUE);
        }
        g_workerFaults = &Fail;
        g_workerSteps = &OnStep;
    }
} g_install;

}  // namespace
