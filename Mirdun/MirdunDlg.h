#pragma once
#include "MainDialog.h"

// The priority race: the process's priority class, and two processor-bound workers, each with a
// progress bar and a thread priority list, that run one pass each time the start button is pressed.
class MirdunDlg : public MainDialog {
public:
    explicit MirdunDlg(HWND parent) : MainDialog(parent) {}
    const CommandTable* GetCommandTable() const override;

protected:
    BOOL OnInitDialog() override;

    void OnStartRace();
    void OnPriorityClassChanged();
    // One handler per lane (0 for lane 1, 1 for lane 2), with one body.
    template <int Lane>
    void OnLanePriorityChanged();
};
