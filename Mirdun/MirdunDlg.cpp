#include "MirdunDlg.h"

#include <cmath>

#include "Controls.h"
#include "PriorityTables.h"
#include "ReportFailure.h"
#include "WorkerThread.h"
#include "resource.h"

namespace {

// Written by the initial-dialog handler, read by the handlers, all on the interface thread.
// Plain data: workers still run while the C runtime ends, and nothing here is ever deleted.
struct RaceLane {
    ComboBox priorityList;
    WorkerThread* worker;  // null when the worker could not be created
    HANDLE thread;         // the worker's handle, never closed
};

ComboBox ClassList;
RaceLane Lanes[2];

struct LaneSetup {
    const wchar_t* threadName;  // the worker's thread description, as the lane's frame reads
    int bar;
    int priorityList;
    const char* failureText;
};

constexpr LaneSetup kLaneSetup[2] = {
    {L"Thread1", IDC_LANE1_BAR, IDC_LANE1_PRIORITY, "Erro ao criar thread1!"},
    {L"Thread2", IDC_LANE2_BAR, IDC_LANE2_PRIORITY, "Erro ao criar thread2!"},
};

// One block of work: the sines of 0 to 999,999. sin is a pure built-in, so the compiler would
// drop a call whose result is unused and work out one whose argument it knows: the volatile
// store keeps every call, and the volatile read hides each argument. Both cost a cycle or two
// beside a sine's tens of nanoseconds, and every compiler keeps them.
void WorkBlock() {
    [[maybe_unused]] volatile double sink;
    volatile int argument;
    for (int i = 0; i < 1000000; ++i) {
        argument = i;
        sink = std::sin(static_cast<double>(argument));
    }
}

// A lane's worker. It calls only the layer's bar operations, SuspendThread and sin, so that it
// holds no lock that the interface thread could wait for wherever it is stopped.
unsigned RaceWorker(void* parameter) {
    ProgressBar bar;
    bar.hwnd = static_cast<HWND>(parameter);
    SetBarRange(bar, 0, 10);
    SetBarStep(bar, 1);
    for (;;) {
        // Waits here until the start button resumes it; a press while a pass runs is lost.
        SuspendThread(GetCurrentThread());
        SetBarPosition(bar, 0);
        for (int block = 0; block < 10; ++block) {
            WorkBlock();
            AdvanceBar(bar);
        }
    }
    return 0;  // never reached
}

}  // namespace

const CommandTable* MirdunDlg::GetCommandTable() const {
    static constexpr CommandRow rows[] = {
        PaintRow(),
        DragIconRow(),
        OnControl<&MirdunDlg::OnStartRace>(BN_CLICKED, IDC_START_RACE),
        OnControl<&MirdunDlg::OnPriorityClassChanged>(CBN_SELCHANGE, IDC_PRIORITY_CLASS),
        OnControl<&MirdunDlg::OnLanePriorityChanged<0>>(CBN_SELCHANGE, IDC_LANE1_PRIORITY),
        OnControl<&MirdunDlg::OnLanePriorityChanged<1>>(CBN_SELCHANGE, IDC_LANE2_PRIORITY),
        kEndOfTable,
    };
    static constexpr CommandTable table{&ModalDialog::kCommands, rows};
    return &table;
}

BOOL MirdunDlg::OnInitDialog() {
    MainDialog::OnInitDialog();  // also fills the three lists from the initial list data
    ClassList = As<ComboBox>(ControlById(*this, IDC_PRIORITY_CLASS));
    AdjustList(ClassList, 0, 10);
    for (int i = 0; i < 2; ++i)
        Lanes[i].priorityList = As<ComboBox>(ControlById(*this, kLaneSetup[i].priorityList));
    ShowPriorityClass(ClassList, GetPriorityClass(GetCurrentProcess()));

    for (int i = 0; i < 2; ++i) {
        RaceLane& lane = Lanes[i];
        lane.worker = StartWorkerThread(&RaceWorker, ControlById(*this, kLaneSetup[i].bar).hwnd,
                                        THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
        if (!lane.worker) {
            ReportFailure(kLaneSetup[i].failureText);
            continue;  // the lane stays without a worker
        }
        lane.worker->autoDelete = false;
        NameWorker(lane.worker, kLaneSetup[i].threadName);
        ResumeWorker(lane.worker);  // lets it set up its bar; it then waits for the first press
        lane.thread = lane.worker->Handle();
        ShowThreadPriority(lane.priorityList, GetThreadPriority(lane.thread));
    }

    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    return TRUE;
}

// Resumes each waiting worker for one pass; a worker still in its pass is not suspended, so the
// resume leaves it as it is.
void MirdunDlg::OnStartRace() {
    for (RaceLane& lane : Lanes)
        if (lane.worker) ResumeWorker(lane.worker);
}

// The list shows the user's choice whatever the system grants; nothing is reported.
void MirdunDlg::OnPriorityClassChanged() {
    if (auto priorityClass = PriorityClassAt(ListSelection(ClassList)))
        SetPriorityClass(GetCurrentProcess(), *priorityClass);
}

// Only the selected entry counts: text typed into lane 1's field is never read.
template <int Lane>
void MirdunDlg::OnLanePriorityChanged() {
    RaceLane& lane = Lanes[Lane];
    if (!lane.worker) return;
    if (auto level = ThreadPriorityAt(ListSelection(lane.priorityList)))
        SetThreadPriority(lane.thread, *level);
}
