#include "WorkerThread.h"

#include <initializer_list>

WorkerFaultCheck g_workerFaults = nullptr;
WorkerStepHook g_workerSteps = nullptr;

namespace {

// Every live worker object, for ParkAllWorkers. Plain data: it is read at exit while workers
// may still run, and must not need a destructor.
constexpr int kMaxWorkers = 64;
WorkerThread* g_workers[kMaxWorkers];

// TLS slot holding the calling worker's safe point (null on other threads). Win32 TLS rather
// than thread_local: the emulated form allocates on first use, inside a worker.
DWORD g_safePointSlot = TLS_OUT_OF_INDEXES;

bool IsSet(volatile LONG& flag) { return InterlockedCompareExchange(&flag, 0, 0) != 0; }

// Waits without any lock while the interface thread wants to stop this worker.
void YieldWhileStopRequested(SafePoint& p) {
    while (IsSet(p.stopRequested)) SwitchToThread();
}

DWORD SafePointSlot() {
    if (g_safePointSlot == TLS_OUT_OF_INDEXES) g_safePointSlot = TlsAlloc();
    return g_safePointSlot;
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

// SetThreadDescription, looked up at run time by NameWorker on the creating thread (a lookup takes
// the loader's lock, which a worker must not), so that the programs still start without it.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
SetDescription g_setDescription = nullptr;

bool InjectedFault(WorkerCall call) { return g_workerFaults && g_workerFaults(call); }

void Step(WorkerStep step) {
    if (g_workerSteps) g_workerSteps(step);
}

}  // namespace

DWORD WINAPI WorkerEntry(void* p) {
    auto* w = static_cast<WorkerThread*>(p);
    TlsSetValue(g_safePointSlot, &w->safePoint_);
    if (w->name_) g_setDescription(GetCurrentThread(), w->name_);
    Step(WorkerStep::Start);
    InterlockedExchange(&w->safePoint_.busy, 0);
    unsigned code = w->proc_(w->parameter_);
    if (w->autoDelete) {
        InterlockedExchange(&w->safePoint_.busy, 1);
        DeleteWorker(w);
    }
    return code;
}

WorkerThread::~WorkerThread() {
    if (handle_) CloseHandle(handle_);
}

void* WorkerThread::operator new(size_t size) noexcept {
    return InjectedFault(WorkerCall::Allocate) ? nullptr : HeapAlloc(GetProcessHeap(), 0, size);
}

void WorkerThread::operator delete(void* p) noexcept { HeapFree(GetProcessHeap(), 0, p); }

WorkerThread* StartWorkerThread(WorkerProc proc, void* parameter, int priority, unsigned stackSize,
                                DWORD flags, SECURITY_ATTRIBUTES* security) {
    SafePointSlot();
    // Called from window procedures: a failed allocation is a failed creation, never a throw.
    auto* w = new WorkerThread;
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->proc_ = proc;
    w->parameter_ = parameter;
    w->handle_ = InjectedFault(WorkerCall::Create)
                     ? nullptr
                     : CreateThread(security, stackSize, &WorkerEntry, w, flags | CREATE_SUSPENDED, &w->id_);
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

void NameWorker(WorkerThread* worker, const wchar_t* name) {
    // Windows 10 1607 exports the call from kernelbase.dll only; later versions from kernel32.dll too.
    for (const wchar_t* module : {L"kernel32.dll", L"kernelbase.dll"}) {
        if (g_setDescription) break;
        HMODULE kernel = GetModuleHandleW(module);
        g_setDescription = kernel ? reinterpret_cast<SetDescription>(
                                        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")))
                                  : nullptr;
    }
    if (!g_setDescription) return;
    worker->name_ = name;
    g_setDescription(worker->Handle(), name);
}

DWORD ResumeWorker(WorkerThread* worker) {
    return InjectedFault(WorkerCall::Resume) ? static_cast<DWORD>(-1) : ResumeThread(worker->Handle());
}

DWORD SuspendWorker(WorkerThread* worker) {
    bool refused = InjectedFault(WorkerCall::Suspend);
    SafePoint& p = worker->safePoint_;
    InterlockedExchange(&p.stopRequested, 1);
    for (;;) {
        DWORD previous = refused ? static_cast<DWORD>(-1) : SuspendThread(worker->handle_);
        // Already stopped (every earlier stop was at a safe point), or refused.
        if (previous != 0) {
            InterlockedExchange(&p.stopRequested, 0);
            return previous;
        }
        // Returns only once the thread has really stopped.
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(worker->handle_, &context);
        if (!IsSet(p.busy)) {
            InterlockedExchange(&p.stopRequested, 0);
            return previous;
        }
        // Inside a window call: let it finish, serving the messages it may be sending us. A
        // command among them is not run here: the dialog runs one command at a time.
        ResumeThread(worker->handle_);
        Step(WorkerStep::GateRetry);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        SwitchToThread();
    }
}

BOOL TerminateWorker(WorkerThread* worker, HANDLE threadHandle, DWORD exitCode) {
    DWORD previous = SuspendWorker(worker);
    if (!InjectedFault(WorkerCall::Terminate) && TerminateThread(threadHandle, exitCode)) return TRUE;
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
    : safePoint_(g_safePointSlot == TLS_OUT_OF_INDEXES ? nullptr
                                                  : static_cast<SafePoint*>(TlsGetValue(g_safePointSlot))) {
    if (!safePoint_) return;
    YieldWhileStopRequested(*safePoint_);
    InterlockedExchange(&safePoint_->busy, 1);
    Step(WorkerStep::WindowCall);
}

PlatformCallScope::~PlatformCallScope() {
    if (!safePoint_) return;
    InterlockedExchange(&safePoint_->busy, 0);
    YieldWhileStopRequested(*safePoint_);
}
