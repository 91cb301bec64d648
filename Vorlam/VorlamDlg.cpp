#include "VorlamDlg.h"

#include "Application.h"
#include "Controls.h"
#include "ReportFailure.h"
#include "resource.h"

namespace {

// The newest child: written only by CreateProcessA, its handles kept open for the program's life
// so that terminate and wait still reach a child that has ended.
PROCESS_INFORMATION ChildProcessInfo;

}  // namespace

const CommandTable* VorlamDlg::GetCommandTable() const {
    static constexpr CommandRow rows[] = {
        PaintRow(),
        DragIconRow(),
        OnControl<&VorlamDlg::OnCreateProcess>(BN_CLICKED, IDC_CREATE_PROCESS),
        OnControl<&VorlamDlg::OnTerminateProcess>(BN_CLICKED, IDC_TERMINATE_PROCESS),
        OnControl<&VorlamDlg::OnWaitForProcess>(BN_CLICKED, IDC_WAIT_FOR_PROCESS),
        kEndOfTable,
    };
    static constexpr CommandTable table{&ModalDialog::kCommands, rows};
    return &table;
}

void VorlamDlg::OnCreateProcess() {
    Control edit = ControlById(*this, IDC_COMMAND_LINE);
    char commandLine[200];
    ReadControlText(edit, commandLine, sizeof commandLine);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &ChildProcessInfo))
        ReportFailure("Erro ao criar processo");
}

void VorlamDlg::OnTerminateProcess() {
    if (!TerminateProcess(ChildProcessInfo.hProcess, 0))
        ReportFailure("Erro ao tentar terminar processo");
}

// A busy poll on the interface thread: the dialog does not answer until the child has ended.
void VorlamDlg::OnWaitForProcess() {
    for (;;) {
        DWORD exitCode = 0;
        if (!GetExitCodeProcess(ChildProcessInfo.hProcess, &exitCode)) {
            ReportFailure("Erro ao tentar esperar pelo t\xE9rmino do processo");
            return;
        }
        // A child may itself end with the code that means "still running": its handle being
        // signalled tells the two apart.
        if (exitCode != STILL_ACTIVE || WaitForSingleObject(ChildProcessInfo.hProcess, 0) == WAIT_OBJECT_0)
            break;
    }
    ShowMessage("Processo terminado!", MB_OK, 0);
}
