#include "BexundDlg.h"

#include "CountingWorker.h"
#include "ReportFailure.h"
#include "WorkerThread.h"
#include "resource.h"

namespace {

// Each slot's worker thread object, owned by the slot; the object holds the thread's handle.
// Plain data: workers may still run while the runtime tears down at exit.
WorkerThread* g_workerThread[2];

struct SlotTexts {
    int list;
    const char* createFailed;
    const char* suspendFailed;
    const char* resumeFailed;
    const char* terminateFailed;
};

const SlotTexts kSlots[2] = {
    {IDC_LIST1, "N\xE3o foi poss\xEDvel criar a thread1", "Erro ao tentar suspender thread1",
     "Erro ao tentar ativar thread1", "Erro ao tentar terminar thread1"},
    {IDC_LIST2, "N\xE3o foi poss\xEDvel criar a thread2", "Erro ao tentar suspender thread2",
     "Erro ao tentar ativar thread2", "Erro ao tentar terminar thread2"},
};

constexpr DWORD kFailed = static_cast<DWORD>(-1);

}  // namespace

const CommandTable* BexundDlg::GetCommandTable() const {
    static constexpr CommandRow rows[] = {
        PaintRow(),
        DragIconRow(),
        OnControl<&BexundDlg::OnCreateWorker<0>>(BN_CLICKED, IDC_CREATE1),
        OnControl<&BexundDlg::OnSuspendWorker<0>>(BN_CLICKED, IDC_SUSPEND1),
        OnControl<&BexundDlg::OnResumeWorker<0>>(BN_CLICKED, IDC_RESUME1),
        OnControl<&BexundDlg::OnTerminateWorker<0>>(BN_CLICKED, IDC_TERMINATE1),
        OnControl<&BexundDlg::OnCreateWorker<1>>(BN_CLICKED, IDC_CREATE2),
        OnControl<&BexundDlg::OnSuspendWorker<1>>(BN_CLICKED, IDC_SUSPEND2),
        OnControl<&BexundDlg::OnResumeWorker<1>>(BN_CLICKED, IDC_RESUME2),
        OnControl<&BexundDlg::OnTerminateWorker<1>>(BN_CLICKED, IDC_TERMINATE2),
        kEndOfTable,
    };
    static constexpr CommandTable table{&ModalDialog::kCommands, rows};
    return &table;
}

BOOL BexundDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    const int ids[2][4] = {{IDC_CREATE1, IDC_SUSPEND1, IDC_RESUME1, IDC_TERMINATE1},
                           {IDC_CREATE2, IDC_SUSPEND2, IDC_RESUME2, IDC_TERMINATE2}};
    for (int s = 0; s < 2; ++s) {
        slots_[s].create = As<Button>(ControlById(*this, ids[s][0]));
        slots_[s].suspend = As<Button>(ControlById(*this, ids[s][1]));
        slots_[s].resume = As<Button>(ControlById(*this, ids[s][2]));
        slots_[s].terminate = As<Button>(ControlById(*this, ids[s][3]));
    }
    return TRUE;
}

// The button that disables itself (Criar, Terminar) holds the focus, and the layer moves it on
// before the slot's other buttons are enabled: past them, out of the slot. Once the slot's state
// is complete the focus comes back to the slot's next step: Suspender after Criar, Criar after
// Terminar.
void BexundDlg::SetSlotLive(const WorkerSlot& slot, bool live) {
    const Button& next = live ? slot.suspend : slot.create;
    bool focusInSlot = HasFocus(slot.create) || HasFocus(slot.suspend) || HasFocus(slot.resume) ||
                       HasFocus(slot.terminate);
    SetControlEnabled(slot.create, !live);
    SetControlEnabled(slot.suspend, live);
    SetControlEnabled(slot.resume, live);
    SetControlEnabled(slot.terminate, live);
    if (focusInSlot) FocusControl(next);
}

// Each handler acts only in the state that its button stands for, whatever sent the command: a
// create for a live slot would orphan its worker, the others would use a worker that is not there.
template <int Slot>
void BexundDlg::OnCreateWorker() {
    if (g_workerThread[Slot]) return;
    ListBox list = As<ListBox>(ControlById(*this, kSlots[Slot].list));
    ClearList(list);
    WorkerThread* worker = StartWorkerThread(&CountingWorker, list.hwnd, THREAD_PRIORITY_NORMAL, 0,
                                             CREATE_SUSPENDED, nullptr);
    g_workerThread[Slot] = worker;
    if (!worker) {
        ReportFailure(kSlots[Slot].createFailed);
        return;
    }
    worker->autoDelete = false;
    ResumeWorker(worker);
    SetSlotLive(slots_[Slot], true);
}

template <int Slot>
void BexundDlg::OnSuspendWorker() {
    if (!g_workerThread[Slot]) return;
    if (SuspendWorker(g_workerThread[Slot]) == kFailed) ReportFailure(kSlots[Slot].suspendFailed);
}

template <int Slot>
void BexundDlg::OnResumeWorker() {
    if (!g_workerThread[Slot]) return;
    if (ResumeWorker(g_workerThread[Slot]) == kFailed) ReportFailure(kSlots[Slot].resumeFailed);
}

template <int Slot>
void BexundDlg::OnTerminateWorker() {
    if (!g_workerThread[Slot]) return;
    if (!TerminateWorker(g_workerThread[Slot], 0)) {
        ReportFailure(kSlots[Slot].terminateFailed);
        return;
    }
    DeleteWorker(g_workerThread[Slot]);
    g_workerThread[Slot] = nullptr;
    SetSlotLive(slots_[Slot], false);
}
