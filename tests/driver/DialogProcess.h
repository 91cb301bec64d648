#pragma once
// A program driven from another process, as a user drives it: its process, its main dialog, the
// controls in it and the message boxes it shows.
#include <windows.h>

#include <string>
#include <vector>

#include "Processes.h"
#include "Wait.h"

enum class DialogWait { UntilShown, No };

// The message boxes of a process that another started: its shown dialog windows other than its
// main dialog, front to back.
std::vector<HWND> BoxesOf(DWORD pid, HWND mainDialog);
// A message box's text.
std::wstring BoxTextOf(HWND box);
// Presses OK in the box, and returns once it has gone (or after 5 s).
void PressBoxOk(HWND box);

class DialogProcess {
public:
    // Starts the program (a file name in the build folder, or a full path) and, unless told not
    // to, waits until its main dialog titled `title` (Windows-1252) shows.
    // Dialog() is null when none showed.
    DialogProcess(const std::string& exe, const std::string& title, const Environment& extra = {},
                  const LaunchOptions& options = {}, DialogWait wait = DialogWait::UntilShown);
    // The same for a full path that may hold letters outside the system's code page.
    DialogProcess(const std::wstring& path, const std::string& title, const Environment& extra = {},
                  const LaunchOptions& options = {}, DialogWait wait = DialogWait::UntilShown);

    // ---- the process ----
    bool Started() const { return process_.Started(); }
    DWORD Pid() const { return process_.Pid(); }
    HANDLE Process() const { return process_.Handle(); }
    bool Running() const { return process_.Running(); }
    // Whether the process ended within the time; its exit code goes to *code.
    bool WaitForExit(DWORD timeoutMs, DWORD* code = nullptr) const { return process_.WaitForExit(timeoutMs, code); }
    // Whether the dialog's thread answers a message within the time.
    bool Answers(DWORD timeoutMs = kTimeout.answer) const;

    // ---- the main dialog and its controls ----
    HWND Dialog() const { return dialog_; }
    // Waits until the main dialog shows (or the process ends), and returns it.
    HWND WaitForDialog(DWORD timeoutMs);
    // The main dialog, shown or not yet: the process's dialog with the title and no owner.
    HWND MainDialogWindow() const;
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    std::wstring ItemText(int id) const;
    bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    std::vector<std::wstring> ListEntries(int id) const;
    std::vector<std::wstring> ComboEntries(int id) const;
    int ComboSelection(int id) const;
    int BarPosition(int id) const;

    // A user's click: false when the button is disabled. Posted, because the handler may open a
    // message box.
    bool Click(int id);
    // A click whose handler opens no box: returns once the handler has returned.
    bool ClickAndWait(int id, DWORD timeoutMs = 10000);
    // A click whose handler may open a box: closes the box it opens, and returns once the handler
    // has returned. *box gets the box's text, "" when none came; false when the button is
    // disabled or the handler did not return in time.
    bool ClickAndTakeAnyBox(int id, std::wstring* box, DWORD timeoutMs = 10000);
    // Types the text into the control, one character at a time, and waits until it shows.
    bool Type(int id, const std::string& text);

    // Key presses go to the given window, or to the one that has the input focus in the program.
    // Focus needs the dialog to be the active window, so tests that rely on it run alone.
    HWND FocusWindow() const;
    // The window that has the input focus in the program, null when none has.
    HWND FocusOrNull() const;
    // The dialog's control that holds the focus, or that holds the focused window (a drop-down
    // list's field); 0 when no control of the dialog has it.
    int FocusedControl() const;
    // Makes the dialog the active window, and returns once its thread has taken the activation.
    void Activate();
    // Puts the dialog's focus on the control, as a click on it or Tab would (a key then acts
    // where the focus is: Enter presses a focused push button, elsewhere the default one).
    void FocusOn(HWND control);
    void PressKey(WORD vk, HWND target = nullptr);
    void PressAltF4(HWND target = nullptr);
    void CloseCommand();  // the system menu's Close, as the caption's close button sends

    // ---- message boxes: the program's shown dialog windows other than its main dialog ----
    std::vector<HWND> Boxes() const;
    HWND WaitForBox(DWORD timeoutMs) const;
    std::wstring BoxText(HWND box) const;
    // The identifiers of the box's visible push buttons.
    std::vector<int> BoxButtons(HWND box) const;
    void PressOk(HWND box);
    // Waits for a box, returns its text and closes it ("" when none came).
    std::wstring TakeBox(DWORD timeoutMs = 10000);

private:
    ChildProcess process_;
    std::wstring title_;
    HWND dialog_ = nullptr;
};
