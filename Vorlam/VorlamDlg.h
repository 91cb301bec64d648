#pragma once
#include "MainDialog.h"

// The process launcher: starts a child from the typed command line, terminates it, waits for it.
class VorlamDlg : public MainDialog {
public:
    explicit VorlamDlg(HWND parent) : MainDialog(parent) {}
    const CommandTable* GetCommandTable() const override;

protected:
    void OnCreateProcess();
    void OnTerminateProcess();
    void OnWaitForProcess();
};
