#include "WorkerThread.h"

namespace {

// Every live worker object, for ParkAllWorkers. Plain data: it is read at exit while workers
// may still run, and must not need a destructor.
constexpr int kMaxWorkers = 64;
WorkerThread* g_workers[kMaxWorkers];

// TLS slot holding the calling worker's busy flag (null on other threads). Win32 TLS rather than
// thread_local: the emulated form allocates on first use, inside a worker.
DWORD g_busySlot = TLS_OUT_OF_INDEXES;

DWORD BusySlot() {
    if (g_busySlot == TLS_OUT_OF_INDEXES) g_busySlot = TlsAlloc();
    return g_busySlot;
}

void Register(WorkerThread* w) {
    for (auto& slot : g_workers)
        if (!slot) {
            slot = w;
            return;
        }
}

void Unregister(WorkerThread* w) {
    for (auto& slot : g_workers)
        if (slot == w) slot = nullptr;
}

}  // namespace

ThreadCreator g_threadCreator = nullptr;

DWORD WINAPI WorkerEntry(void* p) {
    auto* w = static_cast<WorkerThread*>(p);
    TlsSetValue(g_busySlot, const_cast<LONG*>(&w->busy_));
    InterlockedExchange(&w->busy_, 0);
    unsigned code = w->proc_(w->parameter_);
    if (w->autoDelete) {
        InterlockedExchange(&w->busy_, 1);
        DeleteWorker(w);
    }
    return code;
}

WorkerThread::~WorkerThread() {
    if (handle_) CloseHandle(handle_);
}

WorkerThread* StartWorkerThread(WorkerProc proc, void* parameter, int priority, unsigned stackSize,
                                DWORD flags, SECURITY_ATTRIBUTES* security) {
    BusySlot();
    auto* w = new WorkerThread;
    w->proc_ = proc;
    w->parameter_ = parameter;
    auto create = g_threadCreator ? g_threadCreator : &CreateThread;
    w->handle_ = create(security, stackSize, &WorkerEntry, w, flags | CREATE_SUSPENDED, &w->id_);
    if (!w->handle_) {
        DWORD error = GetLastError();
        delete w;
        SetLastError(error);
        return nullptr;
    }
    Register(w);
    if (priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(w->handle_, priority);
    if (!(flags & CREATE_SUSPENDED)) ResumeThread(w->handle_);
    return w;
}

DWORD ResumeWorker(WorkerThread* worker) { return ResumeThread(worker->Handle()); }

DWORD SuspendWorker(WorkerThread* worker) {
    for (;;) {
        DWORD previous = SuspendThread(worker->handle_);
        if (previous == static_cast<DWORD>(-1)) return previous;
        // Already stopped: every earlier stop was at a safe point.
        if (previous > 0) return previous;
        // Returns only once the thread has really stopped.
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(worker->handle_, &context);
        if (!InterlockedCompareExchange(&worker->busy_, 0, 0)) return previous;
        // Inside a window call: let it finish, serving the messages it may be sending us.
        ResumeThread(worker->handle_);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        SwitchToThread();
    }
}

BOOL TerminateWorker(WorkerThread* worker, HANDLE threadHandle, DWORD exitCode) {
    DWORD previous = SuspendWorker(worker);
    if (TerminateThread(threadHandle, exitCode)) return TRUE;
    DWORD error = GetLastError();
    if (previous != static_cast<DWORD>(-1)) ResumeThread(worker->Handle());
    SetLastError(error);
    return FALSE;
}

void DeleteWorker(WorkerThread* worker) {
    if (!worker) return;
    Unregister(worker);
    delete worker;
}

void ParkAllWorkers() {
    for (WorkerThread* w : g_workers)
        if (w && w->Id() != GetCurrentThreadId()) SuspendWorker(w);
}

PlatformCallScope::PlatformCallScope()
    : busy_(g_busySlot == TLS_OUT_OF_INDEXES ? nullptr
                                             : static_cast<volatile LONG*>(TlsGetValue(g_busySlot))) {
    if (busy_) InterlockedExchange(busy_, 1);
}

PlatformCallScope::~PlatformCallScope() {
    if (busy_) InterlockedExchange(busy_, 0);
}
