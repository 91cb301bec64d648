// Linked only into the test copies of the programs (build/seamed/): a message-only window, named
// after the process id, through which a test asks what the main dialog answers to a message
// inside its own process. Under Wine 8.0, WM_GETICON and WM_QUERYDRAGICON sent from another
// process answer 0 even when the icons are set, so a test cannot ask the dialog directly.
//
// SendMessage(probe, kAskDialog, message, wParam) sends `message` with `wParam` (and lParam 0)
// to the process's main dialog, from the dialog's own thread, and answers what an icon answer
// is: the number of the program's icon resource (128) when it is that icon, 0 for none, and -1
// for any other icon.
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kAskDialog = WM_APP + 1;
constexpr UINT kProgramIcon = 128;

BOOL CALLBACK FindMainDialog(HWND h, LPARAM l) {
    char cls[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && !GetWindow(h, GW_OWNER)) {
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message != kAskDialog) return DefWindowProcA(hwnd, message, w, l);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindMainDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return -2;
    auto answer = reinterpret_cast<HICON>(SendMessageA(dialog, static_cast<UINT>(w), static_cast<WPARAM>(l), 0));
    if (!answer) return 0;
    return answer == LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon)) ? kProgramIcon : -1;
}

struct Install {
    Install() {
        WNDCLASSA cls{};
        cls.lpfnWndProc = &ProbeProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "DialogProbe";
        RegisterClassA(&cls);
        char name[16];
        std::snprintf(name, sizeof name, "%lu", GetCurrentProcessId());
        CreateWindowExA(0, "DialogProbe", name, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
    }
} g_install;

}  // namespace
