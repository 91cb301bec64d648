#pragma once
// Drives a program's dialog from another process, as a user would: finds its window, clicks,
// types, presses keys, reads controls and message boxes, and watches the process end.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The folder holding the programs, the helper programs and this test executable.
std::string BuildFolder();

// BuildFolder()\name.exe: a program, helper program or test executable of the build.
std::string ExePath(const std::string& name);

// The entries that counting from 1 to n leaves in a list sorted as text ("1", "10", "2", ...).
std::vector<std::wstring> CountedEntries(size_t n);

// A choice in a drop-down list made for the user: the selection, then the notification to the
// dialog (also "no selection", index -1, which no user can make).
void ChooseListEntry(HWND dialog, int listId, int index);

// A user's choice in a closed drop-down list, with the arrow keys from the entry it shows: each
// key moves the selection by one, and the list tells the dialog. Returns once the list shows the
// entry (or a key moved nothing).
void ChooseWithKeys(HWND dialog, int listId, int index);

// Runs a console program to its end with its output read through a pipe: returns its exit code,
// or -1 when it did not start or did not end in time, and what it printed goes to *output.
int RunConsole(const std::string& commandLine, std::string* output, DWORD timeoutMs = 10000);

// The whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Windows-1252 bytes as the UTF-16 text that the screen shows.
std::wstring From1252(const std::string& text);
// Text in the system's code page (CP_ACP) as UTF-16, as the A functions read it.
std::wstring FromSystemCodePage(const std::string& text);

// Polls check() until it holds or the time is up; returns its last answer.
template <class Check>
bool WaitUntil(Check check, DWORD timeoutMs, DWORD pollMs = 20) {
    DWORD start = GetTickCount();
    for (;;) {
        if (check()) return true;
        if (GetTickCount() - start >= timeoutMs) return check();
        Sleep(pollMs);
    }
}

// Real input, as the keyboard and the mouse make it, to whatever window the system routes it:
// the keys are pressed in order and released in reverse ({VK_MENU, 'C'} is Alt+C).
void RealKeys(std::initializer_list<WORD> keys);
// A left click in the middle of the window, at its place on the screen.
void RealClick(HWND window);

// A program's main dialog while the box of its start-up hides it: the window of the box's
// thread, other than the box, that holds the control.
HWND HiddenDialogBeside(HWND box, int control);

class DialogProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts BuildFolder()\exe (or exe when it is a full path) and waits for its dialog titled
    // `title` to answer. On failure Dialog() is null.
    DialogProcess(const std::string& exe, const std::string& title, const Environment& extra = {},
                  DWORD creationFlags = 0);
    // The same for a full path that may hold letters outside the system's code page.
    DialogProcess(const std::wstring& path, const std::string& title, const Environment& extra = {},
                  DWORD creationFlags = 0);
    ~DialogProcess();
    DialogProcess(const DialogProcess&) = delete;
    DialogProcess& operator=(const DialogProcess&) = delete;

    HWND Dialog() const { return dialog_; }
    DWORD Pid() const { return info_.dwProcessId; }
    HANDLE Process() const { return info_.hProcess; }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    // A user's click: fails the calling test when the button is disabled. Posted, because the
    // handler may open a message box.
    bool Click(int id);
    // A click whose handler opens no box: returns once the handler has returned.
    bool ClickAndWait(int id, DWORD timeoutMs = 10000);
    // Types the text into the control, one character at a time, and waits until it shows.
    bool Type(int id, const std::string& text);
    std::wstring Text(HWND window) const;
    std::wstring ItemText(int id) const { return Text(Item(id)); }
    bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

    // Key presses go to the given window, or to the one that has the input focus in the program.
    // Focus needs the dialog to be the active window, so tests that rely on it run alone.
    HWND FocusWindow() const;
    // The window that has the input focus in the program, null when none has.
    HWND FocusOrNull() const;
    void Activate();
    // Puts the dialog's focus on the control, as a click on it or Tab would (a key then acts
    // where the focus is: Enter presses a focused push button, elsewhere the default one).
    void FocusOn(HWND control);
    void PressKey(WORD vk, HWND target = nullptr);
    void PressAltF4(HWND target = nullptr);
    void CloseCommand();  // the system menu's Close, as the caption's close button sends

    std::vector<std::wstring> ListEntries(int id) const;
    std::vector<std::wstring> ComboEntries(int id) const;
    int ComboSelection(int id) const;
    int BarPosition(int id) const;

    // Message boxes: the program's dialog windows other than its main dialog.
    std::vector<HWND> Boxes() const;
    HWND WaitForBox(DWORD timeoutMs) const;
    std::wstring BoxText(HWND box) const;
    // The identifiers of the box's visible push buttons.
    std::vector<int> BoxButtons(HWND box) const;
    // Which of the system's message-box icons the box shows, compared pixel by pixel on the
    // screen: IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION, or null for none.
    LPCSTR BoxIcon(HWND box) const;
    // Whether the dialog's caption shows this icon at the small icon size, found pixel by pixel
    // among the caption's pixels on the screen.
    bool CaptionShowsIcon(HICON icon) const;
    // Where the client area shows this icon at the large icon size, in client coordinates;
    // {-1, -1} when it is not there.
    POINT ClientIconPosition(HICON icon) const;
    // The client area's pixels as the screen shows them.
    std::vector<COLORREF> ClientPixels() const;
    // The dialog's own answer to `message` with `wParam`, asked inside its process through the
    // probe of the test copies in build/seamed/ (seams/DialogProbe.cpp): 128 for the program's
    // icon, 0 for none, -1 for another icon; -3 when the probe does not answer.
    LRESULT AskInside(UINT message, WPARAM wParam) const;
    void PressOk(HWND box);
    // Waits for a box, returns its text and closes it ("" when none came).
    std::wstring TakeBox(DWORD timeoutMs = 10000);

    // Whether the dialog's thread answers a message within the time.
    bool Answers(DWORD timeoutMs = 5000) const;
    // Whether the process ended within the time; its exit code goes to *code.
    bool WaitForExit(DWORD timeoutMs, DWORD* code = nullptr) const;

private:
    void Start(const std::wstring& path, const std::string& title, const Environment& extra, DWORD creationFlags);

    PROCESS_INFORMATION info_{};
    HWND dialog_ = nullptr;
};

// A folder of its own for one test, under the system's temporary folder; removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return path_; }
    std::vector<std::string> Files() const;  // names, sorted
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};
