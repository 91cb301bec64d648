// A program's own dialog template run straight on the system's dialog manager, with no layer
// and no handlers: the baseline that the programs are measured against.
#include <windows.h>

#include <initializer_list>
#ifdef NEEDS_COMMON_CONTROLS
#include <commctrl.h>
#endif

#ifdef WORKER_BARS
// Two threads that set up a progress bar each and wait: what the race workers cost by themselves.
static DWORD WINAPI BareWorker(void* bar) {
    SendMessageA(static_cast<HWND>(bar), PBM_SETRANGE32, 0, 10);
    SuspendThread(GetCurrentThread());
    return 0;
}
#endif

static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM) {
    if (message == WM_INITDIALOG) {
#ifdef WORKER_BARS
        for (int bar : {WORKER_BARS}) CreateThread(nullptr, 0, &BareWorker, GetDlgItem(hwnd, bar), 0, nullptr);
#endif
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef NEEDS_COMMON_CONTROLS
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
#endif
    DialogBoxParamA(instance, MAKEINTRESOURCEA(102), nullptr, &Procedure, 0);
    return 0;
}
