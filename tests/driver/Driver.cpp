/*
 * Runs programs in child processes, drives their dialogs with posted messages or real input, and
 * reads back what they show, down to the pixels on the screen. Start builds the environment,
 * launches the program and polls for its titled dialog; the process handles in info_ and the
 * window in dialog_ serve the later calls, and the destructor ends a process that still runs.
 * Message boxes are the process's other visible dialogs, so dialog_ has to be known to tell them
 * apart. The icon checks compare screen pixels with icons drawn here, so the windows must be
 * uncovered. Scratch folders and captured console output support the tests around this.
 */
#include "Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Cuts the running program's own path before its last slash: C:\out\tests.exe gives C:\out, so
// callers add the separator themselves.
std::string BuildFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of("\\/"));
}

std::string ExePath(const std::string& name) { return BuildFolder() + "\\" + name + ".exe"; }

std::vector<std::wstring> CountedEntries(size_t n) {
    std::vector<std::wstring> v;
    for (size_t i = 1; i <= n; ++i) v.push_back(std::to_wstring(i));
    // The order is that of text, not of numbers: 11 entries come out as 1, 10, 11, 2, 3 and so on
    // to 9.
    std::sort(v.begin(), v.end());
    return v;
}

void ChooseListEntry(HWND dialog, int listId, int index) {
    HWND list = GetDlgItem(dialog, listId);
    SendMessageW(list, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // posted by hand, after the selection it reports is in place.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Moves the selection with arrow keys, one step at a time, reading it back after each. From entry
// 1 to entry 3 it posts Down twice; with nothing selected the current index is -1, so it also
// starts with Down.
void ChooseWithKeys(HWND dialog, int listId, int index) {
    HWND list = GetDlgItem(dialog, listId);
    auto selection = [&] { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); };
    int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    // The limit ends the loop even if the selection moves without reaching the index, for example
    // when the index is past the last entry.
    for (int presses = 0; presses <= count + 1; ++presses) {
        int current = selection();
        if (current == index) return;
        WORD vk = current < index ? VK_DOWN : VK_UP;
        UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        // The low word is the repeat count and the scan code starts at bit 16. The key up also
        // sets bits 30 and 31: the key was down before and is now being released.
        PostMessageW(list, WM_KEYDOWN, vk, 1 | (scan << 16));
        PostMessageW(list, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
        // The next key waits for this one to take effect; otherwise the old selection would be
        // read again and one press too many could be posted. A selection that stays put for 5 s
        // ends the attempt.
        if (!WaitUntil([&] { return selection() != current; }, 5000, 2)) return;
    }
}

namespace {

std::wstring Widen(const std::string& text, UINT codePage) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call measures and the second converts. With an explicit length no terminating null
    // is counted, so n is exactly the length of the result.
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

namespace {

struct HiddenDialogSearch {
    HWND box;
    int control;
    HWND found;
};

BOOL CALLBACK MatchHiddenDialog(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<HiddenDialogSearch*>(p);
    // The match is by control identifier and not by visibility; the box itself is left out because
    // it may have a control with the same identifier.
    if (h != s->box && GetDlgItem(h, s->control)) s->found = h;
    // Returning FALSE at the first match stops the enumeration.
    return s->found == nullptr;
}

}  // namespace

HWND HiddenDialogBeside(HWND box, int control) {
    HiddenDialogSearch search{box, control, nullptr};
    // Looks among the windows of the thread that owns the box. This enumeration includes hidden
    // windows, which a search for visible dialogs would pass over.
    EnumThreadWindows(GetWindowThreadProcessId(box, nullptr), &MatchHiddenDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring From1252(const std::string& text) { return Widen(text, 1252); }

std::wstring FromSystemCodePage(const std::string& text) { return Widen(text, CP_ACP); }

namespace {

struct FindArgs {
    DWORD pid;
    const wchar_t* title;
    HWND exclude;
    std::vector<HWND>* found;
};

// #32770 is the system's window class for dialogs, and message boxes have it too.
bool IsDialogClass(HWND h) {
    wchar_t cls[32] = L"";
    GetClassNameW(h, cls, 32);
    return wcscmp(cls, L"#32770") == 0;
}

// Returns TRUE on every path so that the enumeration goes on and gathers all matches. EnumWindows
// goes from front to back, so the first entry is the frontmost dialog. A null title accepts any
// title; otherwise the text must be equal, not merely contain it.
BOOL CALLBACK CollectDialogs(HWND h, LPARAM l) {
    auto* a = reinterpret_cast<FindArgs*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != a->pid || h == a->exclude || !IsDialogClass(h) || !IsWindowVisible(h)) return TRUE;
    if (a->title) {
        wchar_t text[256] = L"";
        GetWindowTextW(h, text, 256);
        if (wcscmp(text, a->title) != 0) return TRUE;
    }
    a->found->push_back(h);
    return TRUE;
}

// List boxes and combo boxes differ here just in their message numbers, which the caller passes
// in.
std::vector<std::wstring> ReadItems(HWND list, UINT count, UINT lengthOf, UINT textOf) {
    std::vector<std::wstring> items;
    LRESULT n = SendMessageW(list, count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = SendMessageW(list, lengthOf, i, 0);
        // A negative length means the entry no longer exists, as when the list shrinks during the
        // reading; the entries read so far are returned.
        if (len < 0) break;
        // The message also writes a terminating null, hence the extra character; the resize below
        // takes it off again.
        std::wstring s(len + 1, L'\0');
        LRESULT got = SendMessageW(list, textOf, i, reinterpret_cast<LPARAM>(s.data()));
        s.resize(got < 0 ? 0 : std::min<LRESULT>(got, len));
        items.push_back(s);
    }
    return items;
}

}  // namespace

void RealKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, DWORD flags) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = flags;
        inputs.push_back(in);
    };
    for (WORD vk : keys) key(vk, 0);
    // Releases run in reverse order, as fingers leave a chord: Ctrl and A become Ctrl down, A
    // down, A up, Ctrl up.
    for (auto it = keys.end(); it != keys.begin();) key(*--it, KEYEVENTF_KEYUP);
    // One call for the whole chord keeps other keyboard or mouse input from getting in between.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void RealClick(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[2]{};
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    // The pointer first, so that the press lands where it has arrived.
    in[0].mi.dx = (target.x * 65536 + sw / 2) / sw;
    // Absolute moves divide the screen into 65536 units each way, and adding half the screen size
    // rounds to the nearest. On a screen 1080 high, y = 101 gives (6619136 + 540) / 1080 = 6129,
    // where plain division would give 6128.
    in[0].mi.dy = (target.y * 65536 + sh / 2) / sh;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, in, sizeof(INPUT));
    // The pointer moves some time after SendInput returns. One pixel of difference is accepted,
    // since the conversion to units and back can be off by that much.
    WaitUntil(
        [&] {
            POINT at;
            return GetCursorPos(&at) && std::abs(at.x - target.x) <= 1 && std::abs(at.y - target.y) <= 1;
        },
        2000, 10);
    // Clears the move's coordinates and flags, so that this entry is a plain button press where
    // the pointer stands.
    in[0].mi = {};
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

DialogProcess::DialogProcess(const std::string& exe, const std::string& title,
                             const Environment& extra, DWORD creationFlags) {
    std::string path = exe.find('\\') == std::string::npos && exe.find('/') == std::string::npos
                           ? BuildFolder() + "\\" + exe
                           : exe;
    Start(FromSystemCodePage(path), title, extra, creationFlags);
}

DialogProcess::DialogProcess(const std::wstring& path, const std::string& title, const Environment& extra,
                             DWORD creationFlags) {
    Start(path, title, extra, creationFlags);
}

void DialogProcess::Start(const std::wstring& path, const std::string& title, const Environment& extra,
                          DWORD creationFlags) {
    // The current environment with the extra variables set.
    std::string block;
    if (char* env = GetEnvironmentStringsA()) {
        // The entries follow one another, each ended by a null, and an empty entry ends the block.
        for (char* p = env; *p; p += strlen(p) + 1) {
            std::string entry(p);
            bool replaced = std::any_of(extra.begin(), extra.end(), [&](auto& kv) {
                // The comparison takes in the equals sign and ignores case: an extra PATH replaces
                // Path=... but leaves PATHEXT=... alone.
                return _strnicmp(entry.c_str(), (kv.first + "=").c_str(), kv.first.size() + 1) == 0;
            });
            if (!replaced) block += entry + '\0';
        }
        FreeEnvironmentStringsA(env);
    }
    for (auto& [k, v] : extra) block.append(k).append(1, '=').append(v).append(1, '\0');
    // The second null in a row ends the block; without it the system would read on past the last
    // variable.
    block += '\0';

    // The quotes keep a path with spaces together as the program's first argument. The string is a
    // local one because CreateProcessW may write into the command line.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The block stays in the ANSI form: the variables the tests set are plain ASCII.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags,
                        block.data(), nullptr, &startup, &info_))
        return;
    std::wstring wanted = From1252(title);
    WaitUntil(
        [&] {
            // A fresh list for each poll, as the windows can change between two looks.
            std::vector<HWND> found;
            FindArgs args{info_.dwProcessId, wanted.c_str(), nullptr, &found};
            EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&args));
            if (!found.empty()) dialog_ = found.front();
            // The wait of zero only asks whether the process has ended, in which case there is no
            // dialog left to wait for.
            return dialog_ != nullptr || WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0;
        },
        30000);
}

DialogProcess::~DialogProcess() {
    // The handle is null when no process was started, and then there is nothing to end or close.
    if (info_.hProcess) {
        if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(info_.hProcess, 1);
            // TerminateProcess returns before the process is gone. Waiting gives it time to let go
            // of its files, which a test may want to delete next.
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool DialogProcess::Click(int id) {
    HWND button = Item(id);
    if (!button || !IsWindowEnabled(button)) return false;
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

bool DialogProcess::ClickAndWait(int id, DWORD timeoutMs) {
    HWND button = Item(id);
    if (!button || !IsWindowEnabled(button)) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool DialogProcess::Type(int id, const std::string& text) {
    HWND edit = Item(id);
    std::wstring before = Text(edit);
    // Taking each character as unsigned keeps a letter such as 0xE9 at 233; as a signed char it
    // would widen to a huge message parameter.
    for (unsigned char c : text) PostMessageA(edit, WM_CHAR, c, 1);
    std::wstring expected = before + From1252(text);
    return WaitUntil([&] { return Text(edit) == expected; }, 10000);
}

// Asks the window itself by message, because GetWindowText does not read a control's text in
// another process. A window that does not answer gives an empty string, the same as one without
// text.
std::wstring DialogProcess::Text(HWND window) const {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len)) return L"";
    std::wstring s(len + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(s.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    // Drops the room for the null, and leaves an empty string when the second message failed and
    // got is still 0.
    s.resize(std::min<DWORD_PTR>(got, len));
    return s;
}

HWND DialogProcess::FocusWindow() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    DWORD thread = GetWindowThreadProcessId(dialog_, nullptr);
    // Falls back to the dialog when no window has the focus, so that a key press still has a
    // target.
    if (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus) return gui.hwndFocus;
    return dialog_;
}

HWND DialogProcess::FocusOrNull() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    DWORD thread = GetWindowThreadProcessId(dialog_, nullptr);
    return GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : nullptr;
}

void DialogProcess::Activate() {
    SetForegroundWindow(dialog_);
    // The change of foreground may come after the call returns, or be refused by the system; the
    // poll gives up after 5 s without reporting it.
    WaitUntil([&] { return GetForegroundWindow() == dialog_; }, 5000);
}

void DialogProcess::FocusOn(HWND control) {
    DWORD_PTR result = 0;
    // TRUE says that the parameter is a window handle. Letting the dialog move its own focus also
    // keeps its default button up to date, which setting the focus directly would not do.
    SendMessageTimeoutW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_NORMAL, 5000, &result);
}

void DialogProcess::PressKey(WORD vk, HWND target) {
    if (!target) target = FocusWindow();
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // Posted to the window's queue, so the key arrives even when another program is in the
    // foreground.
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

void DialogProcess::PressAltF4(HWND target) {
    if (!target) target = FocusWindow();
    UINT scan = MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
    // Bit 29 says that Alt is held. No Alt key is pressed for this: the message type and that bit
    // are what default handling goes by to turn F4 into a Close command.
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4, 1 | (scan << 16) | (1u << 29));
    PostMessageW(target, WM_SYSKEYUP, VK_F4, 1 | (scan << 16) | (1u << 29) | (3u << 30));
}

void DialogProcess::CloseCommand() { PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::vector<std::wstring> DialogProcess::ListEntries(int id) const {
    return ReadItems(Item(id), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::wstring> DialogProcess::ComboEntries(int id) const {
    return ReadItems(Item(id), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

int DialogProcess::ComboSelection(int id) const {
    return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
}

int DialogProcess::BarPosition(int id) const {
    return static_cast<int>(SendMessageW(Item(id), PBM_GETPOS, 0, 0));
}

std::vector<HWND> DialogProcess::Boxes() const {
    std::vector<HWND> found;
    // The null title accepts any dialog, and dialog_ is passed as the one to leave out.
    FindArgs args{info_.dwProcessId, nullptr, dialog_, &found};
    EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&args));
    return found;
}

HWND DialogProcess::WaitForBox(DWORD timeoutMs) const {
    HWND box = nullptr;
    WaitUntil(
        [&] {
            auto boxes = Boxes();
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

std::wstring DialogProcess::BoxText(HWND box) const { return Text(GetDlgItem(box, 0xFFFF)); }

std::vector<int> DialogProcess::BoxButtons(HWND box) const {
    std::vector<int> ids;
    // Goes through the box's direct children in their stacking order; hidden buttons are skipped
    // because a user could not press them.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = L"";
        GetClassNameW(child, cls, 16);
        if (_wcsicmp(cls, L"Button") == 0 && IsWindowVisible(child)) ids.push_back(GetDlgCtrlID(child));
    }
    return ids;
}

namespace {

// The window's pixels as the screen shows them.
std::vector<COLORREF> Capture(HDC source, int x, int y, int w, int h) {
    // Pixels are stored row by row, so the one at (i, j) has the index j * w + i; FindIcon counts
    // on this order.
    std::vector<COLORREF> pixels;
    HDC memory = CreateCompatibleDC(source);
    // Made to match the source and not the memory context, which starts out monochrome and would
    // lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(source, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, source, x, y, SRCCOPY);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) pixels.push_back(GetPixel(memory, i, j));
    // A bitmap cannot be deleted properly while it is selected, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

struct IconSearch {
    HWND found;
};

BOOL CALLBACK FindIconStatic(HWND child, LPARAM l) {
    wchar_t cls[16] = L"";
    GetClassNameW(child, cls, 16);
    // The mask separates the static's type from its other style bits, so an icon is recognised
    // whatever else is set.
    if (_wcsicmp(cls, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        IsWindowVisible(child)) {
        reinterpret_cast<IconSearch*>(l)->found = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Finds the box's icon control, copies its pixels from the screen and compares them with four
// system icons drawn at the same size. The match must be exact. Null means either that the box has
// no visible icon or that none of the four matched.
LPCSTR DialogProcess::BoxIcon(HWND box) const {
    IconSearch search{nullptr};
    EnumChildWindows(box, &FindIconStatic, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return nullptr;
    RECT r;
    GetWindowRect(search.found, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> shown = Capture(screen, r.left, r.top, w, h);
    LPCSTR result = nullptr;
    for (LPCSTR id : {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION}) {
        // The same icon drawn here on the dialog's face colour, as the box's static draws it.
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all{0, 0, w, h};
        FillRect(memory, &all, GetSysColorBrush(COLOR_3DFACE));
        // Zero width and height together with DI_DEFAULTSIZE draw the icon at the system's icon
        // size.
        DrawIconEx(memory, 0, 0, LoadIconA(nullptr, id), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
        std::vector<COLORREF> drawn = Capture(memory, 0, 0, w, h);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        // The drawing objects are already freed at this point, so leaving the loop here leaks
        // none.
        if (drawn == shown) {
            result = id;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return result;
}

namespace {

// Where the icon, drawn at cx by cy, shows among the pixels of a w-wide picture: its opaque
// pixels (those it draws alike on black and on white) all match. {-1, -1} when nowhere.
POINT FindIcon(HICON icon, int cx, int cy, const std::vector<COLORREF>& picture, int w) {
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> drawn[2];
    for (int i = 0; i < 2; ++i) {
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, cx, cy);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all{0, 0, cx, cy};
        // Black in the first pass, white in the second: where the icon is transparent the
        // background shows and the two pictures differ.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(i ? WHITE_BRUSH : BLACK_BRUSH)));
        DrawIconEx(memory, 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
        drawn[i] = Capture(memory, 0, 0, cx, cy);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    // The height follows from the pixel count: 7000 pixels at a width of 200 make 35 rows. A width
    // of zero gives no rows instead of a division by zero.
    int h = w > 0 ? static_cast<int>(picture.size()) / w : 0;
    int opaque = 0;
    for (size_t p = 0; p < drawn[0].size(); ++p) opaque += drawn[0][p] == drawn[1][p];
    // With no opaque pixel to compare, every position would match, so such an icon counts as not
    // found.
    if (opaque == 0) return {-1, -1};
    // The bounds keep the whole icon inside the picture: with 35 rows and an icon 16 high, y runs
    // from 0 to 19.
    for (int y = 0; y + cy <= h; ++y)
        for (int x = 0; x + cx <= w; ++x) {
            bool match = true;
            for (int j = 0; j < cy && match; ++j)
                for (int i = 0; i < cx && match; ++i) {
                    size_t p = static_cast<size_t>(j * cx + i);
                    // Compares opaque pixels alone. In a picture 200 wide, with the icon tried at
                    // x = 8, y = 3, its pixel i = 2, j = 1 is held against index (3 + 1) * 200 + 8
                    // + 2 = 810.
                    if (drawn[0][p] == drawn[1][p] && picture[static_cast<size_t>((y + j) * w + x + i)] != drawn[0][p])
                        match = false;
                }
            if (match) return {x, y};
        }
    return {-1, -1};
}

}  // namespace

bool DialogProcess::CaptionShowsIcon(HICON icon) const {
    RECT window;
    GetWindowRect(dialog_, &window);
    int w = window.right - window.left;
    // Covers a strip from the window's top edge down: a caption of 23 and a frame of 4 give 23 + 8
    // + 4 = 35 rows.
    int h = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2 + 4;
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> caption = Capture(screen, window.left, window.top, w, h);
    ReleaseDC(nullptr, screen);
    // FindIcon returns -1 for x when the icon is nowhere, and 0 is a valid place at the left edge.
    return FindIcon(icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), caption, w).x >= 0;
}

std::vector<COLORREF> DialogProcess::ClientPixels() const {
    RECT r;
    GetClientRect(dialog_, &r);
    POINT origin{0, 0};
    // The capture reads from the screen, so the client area's corner has to be turned into screen
    // coordinates. The client rectangle starts at 0, 0, which makes its right and bottom the width
    // and height.
    ClientToScreen(dialog_, &origin);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels = Capture(screen, origin.x, origin.y, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    return pixels;
}

POINT DialogProcess::ClientIconPosition(HICON icon) const {
    RECT r;
    GetClientRect(dialog_, &r);
    // The picture starts at the client area's corner, so the result is in client coordinates, or
    // {-1, -1} when the icon does not show.
    return FindIcon(icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), ClientPixels(), r.right);
}

// Puts a question to a helper window inside the program, found by its class and by the process id
// as its title. It is a message-only window, which ordinary enumeration leaves out, hence the
// search under HWND_MESSAGE. The message to ask travels as the first parameter and its own wParam
// as the second; -3 means that there was no such window or no answer in time.
LRESULT DialogProcess::AskInside(UINT message, WPARAM wParam) const {
    std::wstring name = std::to_wstring(Pid());
    HWND probe = FindWindowExW(HWND_MESSAGE, nullptr, L"DialogProbe", name.c_str());
    DWORD_PTR answer = 0;
    if (!probe || !SendMessageTimeoutW(probe, WM_APP + 1, message, static_cast<LPARAM>(wParam), SMTO_NORMAL, 5000,
                                       &answer))
        return -3;
    return static_cast<LRESULT>(answer);
}

void DialogProcess::PressOk(HWND box) {
    // Gives the dialog the same identifier, code and button handle that a click on OK would.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    WaitUntil([&] { return !IsWindow(box); }, 5000);
}

std::wstring DialogProcess::TakeBox(DWORD timeoutMs) {
    HWND box = WaitForBox(timeoutMs);
    if (!box) return L"";
    std::wstring text = BoxText(box);
    PressOk(box);
    return text;
}

bool DialogProcess::Answers(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(dialog_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool DialogProcess::WaitForExit(DWORD timeoutMs, DWORD* code) const {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    // The exit code is stored only once the process has ended; after a timeout *code keeps its old
    // value.
    if (code) GetExitCodeProcess(info_.hProcess, code);
    return true;
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    static LONG counter = 0;
    char name[MAX_PATH];
    // The process id separates test programs running side by side, and the counter separates
    // folders within one: the second folder of process 1234 ends in ptlab-1234-2. The temporary
    // path already ends in a backslash.
    std::snprintf(name, sizeof name, "%sptlab-%lu-%ld", temp, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // RemoveDirectoryA takes only an empty folder, so the files go first.
    for (auto& f : Files()) DeleteFileA((path_ + "\\" + f).c_str());
    RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> ScratchFolder::Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    // The file system decides the order in which names are found; sorting lets tests compare the
    // list directly.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ScratchFolder::Read(const std::string& name) const { return ReadWholeFile(path_ + "\\" + name); }

// Runs the command without a window and collects its normal and error output in one string.
// Returns the exit code, or -1 when the pipe or the process could not be made or the process did
// not end in time.
int RunConsole(const std::string& commandLine, std::string* output, DWORD timeoutMs) {
    output->clear();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    // Both ends were created inheritable; this takes the reading end back, so that the child gets
    // just the end it writes to.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &info);
    CloseHandle(writeEnd);  // the child's copy alone keeps the pipe open: its end is the reader's end
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    char buf[4096];
    // The output is read to its end before the wait for the exit. A child that fills the pipe
    // stops until someone reads, so waiting first could leave both sides stuck.
    DWORD got = 0;
    while (ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got) output->append(buf, got);
    CloseHandle(readEnd);
    DWORD code = 0;
    bool ended = WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

// Returns the bytes unchanged, and an empty string both for an empty file and for one that cannot
// be opened.
std::string ReadWholeFile(const std::string& path) {
    std::string out;
    // Sharing for writing lets the file be read while the program still has it open for output.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}
