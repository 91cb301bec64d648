#pragma once
// The worker-thread object: a thread started suspended, its handle, the automatic-deletion switch
// and the safe-point gate.
//
// Under Wine every window call takes a process-wide lock, and a thread suspended or terminated
// while it holds that lock freezes the interface thread. A worker is therefore "busy" during its
// own start-up and around every window call it makes through the layer (PlatformCallScope);
// SuspendWorker and TerminateWorker stop a worker only where it is not busy. While a stop is
// requested, a worker waits outside its window calls, so that a worker that makes them back to
// back is still caught between two of them.
#include <windows.h>

using WorkerProc = unsigned (*)(void* parameter);

struct SafePoint {
    volatile LONG busy = 1;  // set until the thread has started
    volatile LONG stopRequested = 0;
};

class WorkerThread {
public:
    HANDLE Handle() const { return handle_; }
    DWORD Id() const { return id_; }

    bool autoDelete = true;  // the object deletes itself when the thread function returns

private:
    friend WorkerThread* StartWorkerThread(WorkerProc, void*, int, unsigned, DWORD,
                                           SECURITY_ATTRIBUTES*);
    friend DWORD SuspendWorker(WorkerThread*);
    friend void DeleteWorker(WorkerThread*);
    friend DWORD WINAPI WorkerEntry(void*);

    WorkerThread() = default;
    ~WorkerThread();

    WorkerProc proc_ = nullptr;
    void* parameter_ = nullptr;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
    SafePoint safePoint_;
};

// A thread object whose thread has not run yet when CREATE_SUSPENDED is given, or null with the
// system's last error.
WorkerThread* StartWorkerThread(WorkerProc proc, void* parameter, int priority = THREAD_PRIORITY_NORMAL,
                                unsigned stackSize = 0, DWORD flags = CREATE_SUSPENDED,
                                SECURITY_ATTRIBUTES* security = nullptr);

// Previous suspend count, or 0xFFFFFFFF with the system's last error.
DWORD ResumeWorker(WorkerThread* worker);
DWORD SuspendWorker(WorkerThread* worker);

// Ends the worker where it holds no lock. On failure the worker runs on as before and the last
// error is that of TerminateThread.
BOOL TerminateWorker(WorkerThread* worker, HANDLE threadHandle, DWORD exitCode);

// Deletes the object and closes its thread handle.
void DeleteWorker(WorkerThread* worker);

// Stops every worker of the process at a safe point, so that the process can end without a
// worker holding a lock that the exit processing needs.
void ParkAllWorkers();

// Marks the calling worker busy for the scope's life; does nothing on other threads.
class PlatformCallScope {
public:
    PlatformCallScope();
    ~PlatformCallScope();
    PlatformCallScope(const PlatformCallScope&) = delete;
    PlatformCallScope& operator=(const PlatformCallScope&) = delete;

private:
    SafePoint* safePoint_;
};

// Test seam: when set, asked before each operation's system call whether that call should fail
// instead; it sets the last error itself. Shipped programs never set it.
enum class WorkerCall { Create, Resume, Suspend, Terminate };
using WorkerFaultCheck = bool (*)(WorkerCall call);
extern WorkerFaultCheck g_workerFaults;
