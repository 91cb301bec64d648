// Linked only into the test copies of the programs (build/seamed/): a message-only window, named
// after the process id, through which a test asks what happens inside the process.
//
// SendMessage(probe, seam::kAskDialog, message, wParam) sends `message` with `wParam` (and lParam 0)
// to the process's main dialog, from the dialog's own thread, and answers what an icon answer
// is: the number of the program's icon resource (128) when it is that icon, 0 for none, and -1
// for any other icon. Under Wine 8.0, WM_GETICON and WM_QUERYDRAGICON sent from another process
// answer 0 even when the icons are set, so a test cannot ask the dialog directly.
//
// A hook on the dialog's thread records every position that a progress bar there is given, by
// any thread, as the call returns: SendMessage(probe, kRecordedCount, barId, 0) answers how many
// the bar with that control number has taken, SendMessage(probe, kRecordedPosition, barId, n) the
// n-th of them (from 0), or -1 (SeamProtocol.h). A test that looked at the bar itself could miss a position that
// lasts less than its polling.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <iterator>

#include "SeamProtocol.h"

namespace {

using seam::kAskDialog, seam::kRecordedCount, seam::kRecordedPosition;
constexpr UINT kProgramIcon = 128;

// Plain data, on the dialog's thread only: the hook and the probe both run there.
struct BarRecord {
    int id;
    int count;
    short positions[16384];
};
BarRecord g_bars[4];

BarRecord* RecordOf(int id, bool add) {
    for (BarRecord& bar : g_bars)
        if (bar.count > 0 && bar.id == id) return &bar;
    if (!add) return nullptr;
    for (BarRecord& bar : g_bars)
        if (bar.count == 0) {
            bar.id = id;
            return &bar;
        }
    return nullptr;
}

LRESULT CALLBACK AfterWindowCall(int code, WPARAM w, LPARAM l) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(l);
    if (code == HC_ACTION &&
        (call->message == PBM_SETPOS || call->message == PBM_STEPIT || call->message == PBM_DELTAPOS)) {
        char cls[32] = "";
        GetClassNameA(call->hwnd, cls, sizeof cls);
        BarRecord* bar = lstrcmpiA(cls, PROGRESS_CLASSA) == 0 ? RecordOf(GetDlgCtrlID(call->hwnd), true) : nullptr;
        if (bar && bar->count < static_cast<int>(std::size(bar->positions)))
            bar->positions[bar->count++] = static_cast<short>(SendMessageA(call->hwnd, PBM_GETPOS, 0, 0));
    }
    return CallNextHookEx(nullptr, code, w, l);
}

BOOL CALLBACK FindMainDialog(HWND h, LPARAM l) {
    char cls[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && !GetWindow(h, GW_OWNER)) {
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
    }
    return TRUE;
}

LRESULT AskDialog(UINT message, WPARAM w) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindMainDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return seam::kNoDialog;
    auto answer = reinterpret_cast<HICON>(SendMessageA(dialog, message, w, 0));
    if (!answer) return seam::kNoIcon;
    return answer == LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon)) ? kProgramIcon
                                                                                          : seam::kOtherIcon;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case kAskDialog: return AskDialog(static_cast<UINT>(w), static_cast<WPARAM>(l));
    case kRecordedCount: {
        const BarRecord* bar = RecordOf(static_cast<int>(w), false);
        return bar ? bar->count : 0;
    }
    case kRecordedPosition: {
        const BarRecord* bar = RecordOf(static_cast<int>(w), false);
        return bar && l >= 0 && l < bar->count ? bar->positions[l] : -1;
    }
    default: return DefWindowProcA(hwnd, message, w, l);
    }
}

struct Install {
    Install() {
        WNDCLASSA cls{};
        cls.lpfnWndProc = &ProbeProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = seam::kProbeClass;
        RegisterClassA(&cls);
        char name[16];
        std::snprintf(name, sizeof name, "%lu", GetCurrentProcessId());
        CreateWindowExA(0, seam::kProbeClass, name, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        SetWindowsHookExA(WH_CALLWNDPROCRET, &AfterWindowCall, nullptr, GetCurrentThreadId());
    }
} g_install;

}  // namespace
