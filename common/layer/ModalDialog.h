#pragma once
// The modal dialog: runs a dialog template, routes its messages through the command tables and
// keeps the standard behaviour: Enter runs the data exchange and ends with IDOK, Escape and the
// Close command end with IDCANCEL, Enter on a focused push button presses it.
//
// Any program can post or send a command at any moment, so the dispatch does not trust the
// message; it holds to two rules before any handler runs:
// - a BN_CLICKED whose control is disabled or hidden is dropped, as the control's own state
//   (read from its window) would stop a real click;
// - one command at a time: a command that arrives while the initial-dialog handler or another
//   command's handler still runs (in a box's modal loop, or while a worker operation serves sent
//   messages) is dropped. The user cannot click then either: a box disables its owner.
// A request to close (WM_CLOSE, or the system menu's Close: WM_SYSCOMMAND with SC_CLOSE) is not
// dropped: one that arrives while a handler runs is kept, and asked again as WM_CLOSE once the
// handler has returned, so the dialog ends then (the box closed, the wait over). Only the request
// is kept; the Cancel command that it becomes is a command, and other system commands go on to
// the default handling.
#include <windows.h>

#include "CommandTable.h"

struct DataExchange {
    bool saving;  // true on OK: controls to variables
};

class ModalDialog : public CommandTarget {
public:
    ModalDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    HWND Window() const { return hwnd_; }

    // Returns the code that ended the dialog, or -1 when it could not be created.
    INT_PTR RunModal();

    const CommandTable* GetCommandTable() const override { return &kCommands; }
    // OK and Cancel; the base of every dialog's own table.
    static const CommandTable kCommands;

    // Where commands that no row of the dialog's tables matches go next (the application).
    void SetCommandFallback(CommandTarget* target) { fallback_ = target; }

protected:
    // Applies the template's initial list data, then the data exchange. Returns TRUE: the system
    // gives the focus to the first control.
    virtual BOOL OnInitDialog();
    // The exchange that initial-dialog and OK run; no dialog here binds a control to a variable.
    virtual void DoDataExchange(DataExchange*) {}
    void UpdateData(bool saving);

    void OnOK();
    void OnCancel();

    // From a handler: let the system's default handling have the current message too.
    void Default() { defaultRequested_ = true; }

private:
    static const CommandRow kRows[];
    static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    INT_PTR Dispatch(UINT message, WPARAM w, LPARAM l);
    INT_PTR Invoke(CommandTarget* target, const CommandRow& row);
    void HandlerReturned();
    bool RefusesClick(UINT id) const;
    void ApplyInitialListData();

    UINT templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
    CommandTarget* fallback_ = nullptr;
    bool defaultRequested_ = false;
    bool handlerRunning_ = false;
    bool closeRequested_ = false;  // a WM_CLOSE or SC_CLOSE came while a handler ran
};
