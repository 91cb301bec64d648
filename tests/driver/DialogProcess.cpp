/*
 * Starts a program, finds its main dialog and drives it from outside through window messages. The
 * constructors launch the process and poll for an ownerless dialog with the given title; the
 * handle kept in dialog_ is then the root for control lookups, focus queries and key presses. A
 * click that may open a message box is posted, or sent with a callback, so this thread stays free
 * to find the box and press its OK. The waits have time limits, so a hung program ends in a false,
 * null or empty result.
 */
#include "DialogProcess.h"

#include <algorithm>
#include <cstdio>

#include "Input.h"
#include "Text.h"
#include "Wait.h"
#include "WindowSearch.h"

namespace {

// A name without a slash of either kind is looked for in the build folder; one with a slash, even
// a relative path, is used as it stands.
std::wstring FullPath(const std::string& exe) {
    bool bare = exe.find('\\') == std::string::npos && exe.find('/') == std::string::npos;
    return FromSystemCodePage(bare ? BuildFolder() + "\\" + exe : exe);
}

constexpr DWORD kDialogMs = 30000;  // a loaded machine starting a Wine process

}  // namespace

DialogProcess::DialogProcess(const std::string& exe, const std::string& title, const Environment& extra,
                             const LaunchOptions& options, DialogWait wait)
    : DialogProcess(FullPath(exe), title, extra, options, wait) {}

DialogProcess::DialogProcess(const std::wstring& path, const std::string& title, const Environment& extra,
                             const LaunchOptions& options, DialogWait wait)
    : process_(Launch(path, extra, options)), title_(From1252(title)) {
    if (Started() && wait == DialogWait::UntilShown) WaitForDialog(kDialogMs);
}

bool DialogProcess::Answers(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(dialog_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

HWND DialogProcess::WaitForDialog(DWORD timeoutMs) {
    WaitUntil(
        [&] {
            dialog_ = TopLevelWindow(WindowQuery(Pid()).Titled(title_).OwnedBy(Owner::None));
            // The end of the process also ends the wait, so a program that fails at startup does
            // not use up the whole timeout.
            return dialog_ != nullptr || !Running();
        },
        timeoutMs);
    DWORD code = 0;
    // The zero wait just reads the state: a program that still runs without its dialog gets no
    // message here.
    if (!dialog_ && Started() && process_.WaitForExit(0, &code))
        std::fwprintf(stderr, L"%ls ended with code %lu before its dialog showed\n", title_.c_str(), code);
    return dialog_;
}

// After a start with DialogWait::No, dialog_ is null even once the dialog is up. The search by
// title then lets Boxes() leave the main dialog out instead of taking it for a message box.
HWND DialogProcess::MainDialogWindow() const {
    return dialog_ ? dialog_ : TopLevelWindow(WindowQuery(Pid()).Titled(title_).ShownOrNot().OwnedBy(Owner::None));
}

std::wstring DialogProcess::ItemText(int id) const { return WindowText(Item(id)); }

std::vector<std::wstring> DialogProcess::ListEntries(int id) const { return ListBoxEntries(Item(id)); }

std::vector<std::wstring> DialogProcess::ComboEntries(int id) const { return ComboBoxEntries(Item(id)); }

int DialogProcess::ComboSelection(int id) const {
    return static_cast<int>(Ask(Item(id), CB_GETCURSEL));
}

int DialogProcess::BarPosition(int id) const { return ProgressBarPosition(Item(id)); }

bool DialogProcess::Click(int id) {
    HWND button = Item(id);
    if (!button || !IsWindowEnabled(button)) return false;
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

// The send returns when the handler does, so a handler that opens a box would hold it until the
// timeout.
bool DialogProcess::ClickAndWait(int id, DWORD timeoutMs) {
    HWND button = Item(id);
    if (!button || !IsWindowEnabled(button)) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

namespace {

// The clicks whose handlers have returned, by serial number: the system calls back on this
// thread, inside a look at its messages, once the program has handled the sent click.
LONG g_clicksSent = 0;
LONG g_clicksReturned = 0;

// The maximum keeps the count from going back when returns come out of order. If click 3 timed out
// and click 4 is waiting, a late return of 3 sets the count to 3, which does not satisfy 4.
void CALLBACK ClickReturned(HWND, UINT, ULONG_PTR serial, LRESULT) {
    g_clicksReturned = std::max(g_clicksReturned, static_cast<LONG>(serial));
}

}  // namespace

bool DialogProcess::ClickAndTakeAnyBox(int id, std::wstring* box, DWORD timeoutMs) {
    box->clear();
    HWND button = Item(id);
    if (!button || !IsWindowEnabled(button)) return false;
    const LONG serial = ++g_clicksSent;
    if (!SendMessageCallbackW(button, BM_CLICK, 0, 0, &ClickReturned, static_cast<ULONG_PTR>(serial))) return false;
    return WaitUntil(
        [&] {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // takes the system's call back
            if (g_clicksReturned >= serial) return true;
            std::vector<HWND> boxes = Boxes();
            if (box->empty() && !boxes.empty()) {
                *box = BoxText(boxes.front());
                PressOk(boxes.front());
            }
            return false;
        },
        timeoutMs, 1);
}

bool DialogProcess::Type(int id, const std::string& text) {
    HWND edit = Item(id);
    // Read before the characters are posted, since some may show at once. A field holding "ab"
    // that is sent "c" must come to read "abc", which takes the caret to be at the end.
    std::wstring expected = WindowText(edit) + From1252(text);
    PostChars(edit, text);
    return WaitUntil([&] { return WindowText(edit) == expected; }, 10000);
}

HWND DialogProcess::FocusWindow() const {
    HWND focus = FocusOrNull();
    return focus ? focus : dialog_;
}

HWND DialogProcess::FocusOrNull() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    DWORD thread = GetWindowThreadProcessId(dialog_, nullptr);
    return GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : nullptr;
}

void DialogProcess::Activate() {
    // The system's foreground changes at once; the dialog's thread takes its activation (and,
    // under Wine, asks the X server for the keyboard) when it next reads its messages. Real keys
    // sent before that go elsewhere: wait until it has, and has come back to its message loop.
    // Under Wine a late event from the X server can take the activation away again at once, and
    // on a loaded machine a dialog has been seen not to take it for seconds: it is asked again
    // until it has held for a moment.
    const DWORD thread = GetWindowThreadProcessId(dialog_, nullptr);
    auto taken = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == dialog_ && GetGUIThreadInfo(thread, &info) && info.hwndActive == dialog_ &&
               info.hwndFocus;
    };
    for (int request = 0; request < 5; ++request) {
        if (!taken()) SetForegroundWindow(dialog_);
        // The first wait gives the dialog 2 s to take the activation, the second watches 300 ms
        // for its loss. A loss makes the second wait true, so the loop asks again, five times at
        // most.
        if (WaitUntil(taken, 2000) && !WaitUntil([&] { return !taken(); }, 300)) break;
    }
    // A reply to this message shows that the dialog's thread is back to reading its messages.
    Answers();
}

void DialogProcess::FocusOn(HWND control) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_NORMAL, kTimeout.answer, &result);
}

void DialogProcess::PressKey(WORD vk, HWND target) { PostKey(target ? target : FocusWindow(), vk); }

void DialogProcess::PressAltF4(HWND target) { PostAltF4(target ? target : FocusWindow()); }

void DialogProcess::CloseCommand() { PostMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::vector<HWND> BoxesOf(DWORD pid, HWND mainDialog) {
    std::vector<HWND> boxes = TopLevelWindows(WindowQuery(pid));
    std::erase(boxes, mainDialog);
    return boxes;
}

std::wstring BoxTextOf(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

void PressBoxOk(HWND box) {
    // Posted, so that a slow handler cannot block this thread; the poll below then watches for the
    // window to go.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    WaitUntil([&] { return !IsWindow(box); }, kTimeout.shows);
}

std::vector<HWND> DialogProcess::Boxes() const { return BoxesOf(Pid(), MainDialogWindow()); }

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

std::wstring DialogProcess::BoxText(HWND box) const { return BoxTextOf(box); }

std::vector<int> DialogProcess::BoxButtons(HWND box) const {
    std::vector<int> ids;
    for (HWND button : ChildWindows(box, L"Button")) ids.push_back(GetDlgCtrlID(button));
    return ids;
}

void DialogProcess::PressOk(HWND box) { PressBoxOk(box); }

std::wstring DialogProcess::TakeBox(DWORD timeoutMs) {
    HWND box = WaitForBox(timeoutMs);
    if (!box) return L"";
    // Read before OK is pressed, because the text goes with the box.
    std::wstring text = BoxText(box);
    PressOk(box);
    return text;
}

int DialogProcess::FocusedControl() const {
    // Climbs from the focused window to the direct child of the dialog: focus in the edit field
    // inside combo box 5 gives 5.
    for (HWND h = FocusOrNull(); h; h = GetParent(h))
        if (GetParent(h) == dialog_) return GetDlgCtrlID(h);
    return 0;
}
