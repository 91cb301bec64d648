/*
 * Wraps the messages and system calls that work on a dialog's controls. The message wrappers share
 * one helper, and it and the two direct calls hold a PlatformCallScope until the system call has
 * returned. A sent message returns after the control's own thread has handled it, so a worker that
 * calls these waits for the dialog's thread.
 */
#include "Controls.h"

#include <commctrl.h>

#include "ModalDialog.h"
#include "WorkerThread.h"

namespace {

LRESULT Send(Control c, UINT message, WPARAM w, LPARAM l) {
    PlatformCallScope platformCall;
    return SendMessageA(c.hwnd, message, w, l);
}

}  // namespace

Control ControlById(const ModalDialog& dialog, int id) {
    PlatformCallScope platformCall;
    return Control{GetDlgItem(dialog.Window(), id)};
}

void ReadControlText(Control control, char* buffer, int size) {
    // With a size of 0, the last line would write before the buffer.
    if (size <= 0) return;
    // Leaves an empty string if the control does not answer.
    buffer[0] = '\0';
    Send(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    buffer[size - 1] = '\0';
}

void SetControlEnabled(Control control, bool enabled) {
    PlatformCallScope platformCall;
    EnableWindow(control.hwnd, enabled);
}

void ClearList(ListBox list) { Send(list, LB_RESETCONTENT, 0, 0); }

void AddListEntry(ListBox list, const char* text) {
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Gives CB_ERR, which is -1, when nothing is selected.
int ListSelection(ComboBox list) { return static_cast<int>(Send(list, CB_GETCURSEL, 0, 0)); }

// An index of -1 clears the selection.
void SelectListEntry(ComboBox list, int index) { Send(list, CB_SETCURSEL, index, 0); }

// Selects characters first to last of the list's edit field; a list without one ignores it.
void AdjustList(ComboBox list, int first, int last) {
    Send(list, CB_SETEDITSEL, 0, MAKELPARAM(first, last));
}

void SetBarRange(ProgressBar bar, int low, int high) { Send(bar, PBM_SETRANGE32, low, high); }

void SetBarStep(ProgressBar bar, int step) { Send(bar, PBM_SETSTEP, step, 0); }

void SetBarPosition(ProgressBar bar, int position) { Send(bar, PBM_SETPOS, position, 0); }

void AdvanceBar(ProgressBar bar) { Send(bar, PBM_STEPIT, 0, 0); }
