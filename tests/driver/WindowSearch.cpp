/*
 * Finds windows by process, class, title and visibility, and reads their contents through messages
 * with a time limit. The enumeration callbacks get a pointer to a search struct on the caller's
 * stack, which works because the enumeration ends before the caller returns. Ask is the common way
 * to send a message, and ReadItems builds on it to read list boxes and combo boxes with one
 * routine.
 */
#include "WindowSearch.h"

#include "Wait.h"
#include <commctrl.h>

#include <algorithm>

namespace {

struct Search {
    const WindowQuery* query;
    std::vector<HWND> found;
};

bool Matches(HWND h, const WindowQuery& q) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != q.pid || !HasClass(h, q.className)) return false;
    if (q.shownOnly && !IsWindowVisible(h)) return false;
    // Owner::None demands a window without an owner; any other value leaves ownership unchecked.
    if (q.owner == Owner::None && GetWindow(h, GW_OWNER) != nullptr) return false;
    if (!q.title.empty()) {
        wchar_t text[256] = L"";
        // For a window of another process this reads the stored caption and sends no message, so a
        // hung program cannot block the search. At most 255 characters are compared.
        GetWindowTextW(h, text, 256);
        if (q.title != text) return false;
    }
    return true;
}

BOOL CALLBACK CollectTopLevel(HWND h, LPARAM l) {
    auto* search = reinterpret_cast<Search*>(l);
    if (Matches(h, *search->query)) search->found.push_back(h);
    return TRUE;
}

struct ChildSearch {
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChildren(HWND h, LPARAM l) {
    auto* search = reinterpret_cast<ChildSearch*>(l);
    if (HasClass(h, search->className) && IsWindowVisible(h)) search->found.push_back(h);
    return TRUE;
}

// The three message numbers are parameters because list boxes and combo boxes use different ones
// for the same questions.
std::vector<std::wstring> ReadItemsOnce(HWND list, UINT count, UINT lengthOf, UINT textOf) {
    std::vector<std::wstring> items;
    LRESULT n = Ask(list, count);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = Ask(list, lengthOf, i);
        // A negative length means that the entry is no longer there. The list then comes out
        // shorter than the count taken before.
        if (len < 0) break;
        // One more than the length, for the terminator that the control writes: "10" needs 3
        // characters.
        std::wstring s(len + 1, L'\0');
        LRESULT got = Ask(list, textOf, i, reinterpret_cast<LPARAM>(s.data()));
        // Cuts the terminator off again. A failed read leaves an empty entry, so the later ones
        // keep their index.
        s.resize(got < 0 ? 0 : std::min<LRESULT>(got, len));
        items.push_back(s);
    }
    return items;
}

// The entries as they stood at one moment. They are read one by one, and a worker may add one
// meanwhile: in a list sorted by text "10" goes in at index 1 and moves every later entry on, so
// a read that the count shows was overtaken is made again.
std::vector<std::wstring> ReadItems(HWND list, UINT count, UINT lengthOf, UINT textOf) {
    std::vector<std::wstring> items;
    // After 20 attempts the last read is returned even if the count still disagrees.
    for (int attempt = 0; attempt < 20; ++attempt) {
        items = ReadItemsOnce(list, count, lengthOf, textOf);
        if (Ask(list, count) == static_cast<LRESULT>(items.size())) break;
    }
    return items;
}

}  // namespace

std::vector<HWND> TopLevelWindows(const WindowQuery& query) {
    Search search{&query, {}};
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND TopLevelWindow(const WindowQuery& query) {
    std::vector<HWND> found = TopLevelWindows(query);
    return found.empty() ? nullptr : found.front();
}

std::vector<HWND> ChildWindows(HWND parent, const wchar_t* className) {
    ChildSearch search{className, {}};
    // The enumeration also reaches children of children, not just the direct ones.
    EnumChildWindows(parent, &CollectChildren, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

LRESULT Ask(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT unanswered, DWORD timeoutMs) {
    DWORD_PTR answer = 0;
    // The call's own result tells whether an answer came, so an answer of 0 is not mistaken for
    // silence. `unanswered` is best a value that the message cannot return.
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, timeoutMs, &answer)) return unanswered;
    return static_cast<LRESULT>(answer);
}

bool HasClass(HWND window, const wchar_t* className) {
    // If the name cannot be read, the buffer stays empty and matches no real class.
    wchar_t cls[64] = L"";
    GetClassNameW(window, cls, 64);
    return _wcsicmp(cls, className) == 0;
}

std::wstring WindowText(HWND window) {
    DWORD_PTR len = 0;
    // Sent as messages because GetWindowTextW does not fetch the text of a control in another
    // process. A window that is hung or too slow gives an empty text.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeout.answer, &len)) return L"";
    std::wstring s(len + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(s.data()), SMTO_ABORTIFHUNG, kTimeout.answer,
                        &got);
    // The text may have changed between the two messages, so the shorter of both lengths counts.
    s.resize(std::min<DWORD_PTR>(got, len));
    return s;
}

std::vector<std::wstring> ListBoxEntries(HWND list) { return ReadItems(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT); }

std::vector<std::wstring> ComboBoxEntries(HWND list) {
    return ReadItems(list, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// The position is the message's result itself, so no buffer has to cross between the processes.
int ProgressBarPosition(HWND bar) { return static_cast<int>(Ask(bar, PBM_GETPOS)); }
