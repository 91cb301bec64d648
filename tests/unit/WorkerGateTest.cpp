// The safe-point gate: a worker that calls the layer's control operations in a tight loop is
// suspended, resumed and terminated by the interface thread (this test's main thread) over and
// over. Under Wine a worker stopped inside a window call freezes every later window call of the
// process, so a watchdog ends the process with exit code 3 when the interface thread stops
// making progress.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Controls.h"
#include "WorkerThread.h"

namespace {

constexpr UINT kFrozen = 3;
volatile LONG g_heartbeat = 0;

// Uses nothing but Sleep and plain reads: any window call could itself be what freezes.
DWORD WINAPI Watchdog(void*) {
    LONG seen = g_heartbeat;
    DWORD still = 0;
    for (;;) {
        Sleep(100);
        LONG now = g_heartbeat;
        still = now == seen ? still + 100 : 0;
        seen = now;
        if (still >= 5000) {
            const char text[] = "interface thread froze\n";
            DWORD written;
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
            TerminateProcess(GetCurrentProcess(), kFrozen);
        }
    }
}

// Rounds of the busy worker's loop, counted by the worker itself (an interlocked add takes no lock).
volatile LONG g_loopRounds = 0;

unsigned BusyWorker(void* parameter) {
    ListBox list;
    list.hwnd = static_cast<HWND>(parameter);
    for (;;) {
        InterlockedIncrement(&g_loopRounds);
        AddListEntry(list, "entry");
        ClearList(list);
    }
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    InterlockedIncrement(&g_heartbeat);
}

class WorkerGate : public ::testing::Test {
protected:
    void SetUp() override {
        list.hwnd = CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(list.hwnd);
        static HANDLE watchdog = CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
        ASSERT_TRUE(watchdog);
    }
    void TearDown() override { DestroyWindow(list.hwnd); }

    WorkerThread* Start() {
        WorkerThread* w = StartWorkerThread(&BusyWorker, list.hwnd);
        if (w) {
            w->autoDelete = false;
            ResumeWorker(w);
        }
        return w;
    }

    // Suspends and resumes the running worker `times` times, through the gate or around it.
    void SuspendResume(WorkerThread* w, int times, bool gated) {
        for (int i = 0; i < times; ++i) {
            DWORD previous = gated ? SuspendWorker(w) : SuspendThread(w->Handle());
            ASSERT_EQ(previous, 0u) << "suspend " << i;
            // The interface thread's own window calls, as a dialog's handlers would make.
            SendMessageA(list.hwnd, LB_GETCOUNT, 0, 0);
            ASSERT_EQ(ResumeWorker(w), 1u);
            Pump();
        }
    }

    ListBox list;
};

}  // namespace

TEST_F(WorkerGate, TensOfThousandsOfSuspensionsNeverFreezeTheInterfaceThread) {
    WorkerThread* w = Start();
    ASSERT_TRUE(w);
    SuspendResume(w, 20000, true);
    ASSERT_TRUE(TerminateWorker(w, 0));
    DeleteWorker(w);
    Pump();
}

TEST_F(WorkerGate, HundredsOfTerminationsMidLoopNeverFreezeTheInterfaceThread) {
    std::mt19937 random(12345);
    const int kTerminations = 300;
    int midLoop = 0;  // terminations of a worker that had entered its loop
    for (int i = 0; i < kTerminations; ++i) {
        InterlockedExchange(&g_loopRounds, 0);
        WorkerThread* w = Start();
        ASSERT_TRUE(w) << "creation " << i << " failed: " << GetLastError();
        DWORD until = GetTickCount() + 1 + random() % 4;
        do Pump(); while (GetTickCount() < until);
        ASSERT_TRUE(TerminateWorker(w, 0));
        EXPECT_EQ(WaitForSingleObject(w->Handle(), 5000), WAIT_OBJECT_0);
        LONG rounds = g_loopRounds;
        midLoop += rounds > 0;
        DeleteWorker(w);
        SendMessageA(list.hwnd, LB_RESETCONTENT, 0, 0);
        Pump();
        // The worker is gone: its count stays where it was.
        EXPECT_EQ(g_loopRounds, rounds) << "termination " << i;
    }
    RecordProperty("midLoop", midLoop);
    EXPECT_GE(midLoop, kTerminations * 9 / 10) << "most terminations must stop a worker inside its loop";
}

TEST_F(WorkerGate, SuspendCountsAndFailuresPassThrough) {
    WorkerThread* w = Start();
    ASSERT_TRUE(w);
    EXPECT_EQ(SuspendWorker(w), 0u);
    EXPECT_EQ(SuspendWorker(w), 1u);  // already stopped: returns at once
    EXPECT_EQ(ResumeWorker(w), 2u);
    EXPECT_EQ(ResumeWorker(w), 1u);
    EXPECT_EQ(ResumeWorker(w), 0u);
    ASSERT_TRUE(TerminateWorker(w, 0));
    WaitForSingleObject(w->Handle(), 5000);
    // A terminated thread: the system's answers come back unchanged, with its last error.
    SetLastError(0);
    DWORD suspended = SuspendWorker(w);
    DWORD error = GetLastError();
    DWORD direct = SuspendThread(w->Handle());
    DWORD directError = GetLastError();
    EXPECT_EQ(suspended, direct);
    if (direct == static_cast<DWORD>(-1)) {
        EXPECT_EQ(error, directError);
    }
    DeleteWorker(w);
}

// Run in a child process by the test below: the same load with the gate bypassed.
TEST_F(WorkerGate, DISABLED_UngatedChild) {
    WorkerThread* w = Start();
    ASSERT_TRUE(w);
    SuspendResume(w, 30000, false);
}

TEST(WorkerGateWitness, TheSameWorkerWithoutTheGateFreezesTheInterfaceThread) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string line = std::string("\"") + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=WorkerGate.DISABLED_UngatedChild";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    bool ended = WaitForSingleObject(child.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(child.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    ASSERT_TRUE(ended);
    if (code == 0) GTEST_SKIP() << "this platform does not freeze on a worker suspended inside a window call";
    EXPECT_EQ(code, kFrozen);
}
