#pragma once
// Controls are values that hold a window handle and own nothing. Each operation is one message to
// the control, so a worker thread's call is carried out by the control's own thread while the
// worker waits, and a call on a window that no longer exists fails harmlessly.
#include <windows.h>

struct Control {
    HWND hwnd = nullptr;
};
struct Edit : Control {};
struct Button : Control {};
struct ListBox : Control {};
struct ComboBox : Control {};
struct ProgressBar : Control {};

class ModalDialog;

Control ControlById(const ModalDialog& dialog, int id);

// Typed views of a control looked up by number.
template <class T>
T As(Control c) {
    T t;
    t.hwnd = c.hwnd;
    return t;
}

// The control's text, at most size - 1 characters and a terminating zero.
void ReadControlText(Control control, char* buffer, int size);
// Disabling the control that has the focus first moves the focus on to the next control in tab
// order, as Tab would: a dialog whose focus sits on a disabled control answers no key.
void SetControlEnabled(Control control, bool enabled);
// Whether the control has the input focus; asked on the dialog's own thread.
bool HasFocus(Control control);
// Gives the control the focus the way the dialog manager does for Tab (the default button
// follows a focused push button, so Enter presses it).
void FocusControl(Control control);

void ClearList(ListBox list);
void AddListEntry(ListBox list, const char* text);

int ListSelection(ComboBox list);  // CB_ERR (-1) when nothing is selected
void SelectListEntry(ComboBox list, int index);
// Sizes the open list to show its entries from `first` on, at most last - first of them.
void AdjustList(ComboBox list, int first, int last);

void SetBarRange(ProgressBar bar, int low, int high);
void SetBarStep(ProgressBar bar, int step);
void SetBarPosition(ProgressBar bar, int position);
void AdvanceBar(ProgressBar bar);
