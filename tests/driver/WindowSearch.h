#pragma once
// Finding another process's windows and reading what they show.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// The class of dialogs and of message boxes.
inline constexpr wchar_t kDialogClass[] = L"#32770";

enum class Owner { Any, None };

// Which top-level windows of a process to find: by default its shown dialogs and boxes. Classes
// compare without regard to case, as the system's do.
struct WindowQuery {
    explicit WindowQuery(DWORD processId, const wchar_t* windowClass = kDialogClass)
        : pid(processId), className(windowClass) {}
    WindowQuery& Titled(std::wstring text) {
        title = std::move(text);
        return *this;
    }
    WindowQuery& ShownOrNot() {
        shownOnly = false;
        return *this;
    }
    WindowQuery& OwnedBy(Owner kind) {
        owner = kind;
        return *this;
    }

    DWORD pid;
    const wchar_t* className;
    std::wstring title;     // empty: any title
    bool shownOnly = true;  // only visible windows
    Owner owner = Owner::Any;
};

// The matching top-level windows, front to back.
std::vector<HWND> TopLevelWindows(const WindowQuery& query);
// The frontmost match, or null.
HWND TopLevelWindow(const WindowQuery& query);
// The visible descendants of `parent` of the class.
std::vector<HWND> ChildWindows(HWND parent, const wchar_t* className);

// A message sent to another process's window, as SendMessage sends it, but never waited on for
// longer than timeoutMs: a program that stops answering fails the test instead of hanging it.
// Returns the answer, or `unanswered` when none came in time.
LRESULT Ask(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0, LRESULT unanswered = -1, DWORD timeoutMs = 10000);

bool HasClass(HWND window, const wchar_t* className);
// The window's text; empty when its thread does not answer within seconds.
std::wstring WindowText(HWND window);
// The entries of a list box, and of a combo box's list.
std::vector<std::wstring> ListBoxEntries(HWND list);
std::vector<std::wstring> ComboBoxEntries(HWND list);
// A progress bar's position; -1 when its thread does not answer.
int ProgressBarPosition(HWND bar);
