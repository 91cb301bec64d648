// Linked only into the test copies of the programs (build/seamed/): makes chosen worker-thread
// operations fail the way the system reports a failure, and holds a worker at a chosen moment,
// as the variables of SeamProtocol.h ask.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "SeamProtocol.h"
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
    seam::Fault fault;
    DWORD error;
    LONG calls;
    CallList list;
};

// In the order of WorkerCall, which seam::Fault follows.
Rule g_rules[] = {
    {seam::Fault::ThreadCreation, ERROR_NOT_ENOUGH_MEMORY, 0, {}},
    {seam::Fault::ThreadResume, ERROR_ACCESS_DENIED, 0, {}},
    {seam::Fault::ThreadSuspend, ERROR_ACCESS_DENIED, 0, {}},
    {seam::Fault::ThreadTerminate, ERROR_ACCESS_DENIED, 0, {}},
    // As the heap fails: with no error of its own, so that only the program's report can give one.
    {seam::Fault::Allocation, ERROR_SUCCESS, 0, {}},
};
static_assert(static_cast<int>(WorkerCall::Create) == static_cast<int>(seam::Fault::ThreadCreation) &&
              static_cast<int>(WorkerCall::Resume) == static_cast<int>(seam::Fault::ThreadResume) &&
              static_cast<int>(WorkerCall::Suspend) == static_cast<int>(seam::Fault::ThreadSuspend) &&
              static_cast<int>(WorkerCall::Terminate) == static_cast<int>(seam::Fault::ThreadTerminate) &&
              static_cast<int>(WorkerCall::Allocate) == static_cast<int>(seam::Fault::Allocation));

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
        DWORD n = GetEnvironmentVariableA(seam::kFaultError, error, sizeof error);
        for (Rule& rule : g_rules) {
            rule.list.Read(seam::Variable(rule.fault));
            if (n > 0 && n < sizeof error && rule.error != ERROR_SUCCESS) rule.error = std::strtoul(error, nullptr, 10);
        }
        g_holdStart.Read(seam::Variable(seam::Hold::WorkerStart));
        g_holdCall.Read(seam::Variable(seam::Hold::WorkerCall));
        char events[MAX_PATH];
        n = GetEnvironmentVariableA(seam::kHoldEvents, events, sizeof events);
        if (n > 0 && n < sizeof events) {
            g_held = NamedEvent(events, seam::kHeld, FALSE);
            g_release = NamedEvent(events, seam::kRelease, TRUE);
            g_gate = NamedEvent(events, seam::kGate, TRUE);
        }
        g_workerFaults = &Fail;
        g_workerSteps = &OnStep;
    }
} g_install;

}  // namespace
