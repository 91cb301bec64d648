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
//
// What a worker's own code may call, since it can be stopped anywhere outside a busy scope:
// - the layer's control operations (Controls.h): each is one window call inside a busy scope;
// - Sleep, SuspendThread on itself, SwitchToThread, interlocked operations and pure computation
//   (sin, its own digit loop): none of them takes a lock;
// - nothing else. Not the heap (new, malloc, std::string: the heap lock), not the C runtime's
//   stdio, errno, locale or sprintf (their locks, and the heap), not LoadLibrary, GetProcAddress
//   on a module not yet loaded, thread_local or TLS that is set up on first use (the loader lock).
// A worker stopped while holding any of these would stop the interface thread at its next use.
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

    // When on, the object deletes itself as its thread function returns; the programs' owners
    // switch it off before the first resume, which keeps the object theirs.
    bool autoDelete = true;

private:
    friend WorkerThread* StartWorkerThread(WorkerProc, void*, int, unsigned, DWORD,
                                           SECURITY_ATTRIBUTES*);
    friend DWORD SuspendWorker(WorkerThread*);
    friend void DeleteWorker(WorkerThread*);
    friend DWORD WINAPI WorkerEntry(void*);

    WorkerThread() = default;
    ~WorkerThread();
    // From the process heap, and non-throwing: `new` gives null when the heap has no room, and
    // brings in none of the C++ runtime's exception machinery.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p) noexcept;

    WorkerProc proc_ = nullptr;
    void* parameter_ = nullptr;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
    SafePoint safePoint_;
};

// A thread object whose thread has not run yet when CREATE_SUSPENDED is given, or null with the
// system's last error (ERROR_NOT_ENOUGH_MEMORY when the object itself cannot be allocated).
WorkerThread* StartWorkerThread(WorkerProc proc, void* parameter, int priority = THREAD_PRIORITY_NORMAL,
                                unsigned stackSize = 0, DWORD flags = CREATE_SUSPENDED,
                                SECURITY_ATTRIBUTES* security = nullptr);

// Previous suspend count, or 0xFFFFFFFF with the system's last error.
DWORD ResumeWorker(WorkerThread* worker);
DWORD SuspendWorker(WorkerThread* worker);

// Ends the worker's thread where it holds no lock. On failure the worker runs on as before and
// the last error is that of TerminateThread.
BOOL TerminateWorker(WorkerThread* worker, DWORD exitCode);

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

// Test seams; shipped programs set neither.
// Asked in place of each operation's system call whether that call should fail instead; it sets
// the last error itself. The operation's own clean-up runs as after a real failure.
enum class WorkerCall { Create, Resume, Suspend, Terminate, Allocate };
using WorkerFaultCheck = bool (*)(WorkerCall call);
extern WorkerFaultCheck g_workerFaults;
// Told of the moments a test may want to hold: a worker's start-up and each of its window calls
// (on the worker, while it is busy), and each retry of the gate (on the stopping thread).
enum class WorkerStep { Start, WindowCall, GateRetry };
using WorkerStepHook = void (*)(WorkerStep step);
extern WorkerStepHook g_workerSteps;
