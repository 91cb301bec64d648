#pragma once
#include "Controls.h"
#include "MainDialog.h"

// The thread panel: two slots, each with a list and a counting worker that the user creates,
// suspends, resumes and terminates.
class BexundDlg : public MainDialog {
public:
    explicit BexundDlg(HWND parent) : MainDialog(parent) {}
    const CommandTable* GetCommandTable() const override;

protected:
    BOOL OnInitDialog() override;

    template <int Slot> void OnCreateWorker();
    template <int Slot> void OnSuspendWorker();
    template <int Slot> void OnResumeWorker();
    template <int Slot> void OnTerminateWorker();

private:
    // A slot's buttons; its thread lives in the dialog's source file.
    struct WorkerSlot {
        Button create, suspend, resume, terminate;
    };
    void SetSlotLive(const WorkerSlot& slot, bool live);

    WorkerSlot slots_[2];
};
