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
    if (size <= 0) return;
    buffer[0] = '\0';
    Send(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    buffer[size - 1] = '\0';
}

// A control that loses its input to EnableWindow keeps the focus, and a dialog whose focus is on
// a disabled control answers no key at all: the focus first moves on to the next control in tab
// order that takes it, as the dialog manager moves it for Tab.
void SetControlEnabled(Control control, bool enabled) {
    PlatformCallScope platformCall;
    if (!enabled && control.hwnd && GetFocus() == control.hwnd)
        SendMessageA(GetParent(control.hwnd), WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(control.hwnd, enabled);
}

bool HasFocus(Control control) {
    PlatformCallScope platformCall;
    return control.hwnd && GetFocus() == control.hwnd;
}

void FocusControl(Control control) {
    PlatformCallScope platformCall;
    if (control.hwnd)
        SendMessageA(GetParent(control.hwnd), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.hwnd), TRUE);
}

void ClearList(ListBox list) { Send(list, LB_RESETCONTENT, 0, 0); }

void AddListEntry(ListBox list, const char* text) {
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

int ListSelection(ComboBox list) { return static_cast<int>(Send(list, CB_GETCURSEL, 0, 0)); }

void SelectListEntry(ComboBox list, int index) { Send(list, CB_SETCURSEL, index, 0); }

// A drop-down list opens as high as its window was made, less the field: a template sized for
// two entries hides the rest, and without a scroll bar they cannot be reached. The window is
// made as high as the field and the entries from `first` on, at most last - first of them; the
// field itself keeps its height, and the list then opens with that entry at the top.
void AdjustList(ComboBox list, int first, int last) {
    PlatformCallScope platformCall;
    int count = static_cast<int>(SendMessageA(list.hwnd, CB_GETCOUNT, 0, 0)) - first;
    if (count > last - first) count = last - first;
    if (count < 1) count = 1;
    int itemHeight = static_cast<int>(SendMessageA(list.hwnd, CB_GETITEMHEIGHT, 0, 0));
    RECT field{};
    if (itemHeight <= 0 || !GetWindowRect(list.hwnd, &field)) return;
    int listBorders = 2 * GetSystemMetrics(SM_CYBORDER);
    SetWindowPos(list.hwnd, nullptr, 0, 0, field.right - field.left,
                 field.bottom - field.top + count * itemHeight + listBorders,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(list.hwnd, CB_SETTOPINDEX, first, 0);
}

void SetBarRange(ProgressBar bar, int low, int high) { Send(bar, PBM_SETRANGE32, low, high); }

void SetBarStep(ProgressBar bar, int step) { Send(bar, PBM_SETSTEP, step, 0); }

void SetBarPosition(ProgressBar bar, int position) { Send(bar, PBM_SETPOS, position, 0); }

void AdvanceBar(ProgressBar bar) { Send(bar, PBM_STEPIT, 0, 0); }
