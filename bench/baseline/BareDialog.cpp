// A program's own dialog template run straight on the system's dialog manager, with no layer
// and no handlers: the baseline that the programs are measured against.
#include <windows.h>

#include <initializer_list>

#include "resource.h"
#ifdef NEEDS_COMMON_CONTROLS
#include <commctrl.h>
#endif
#ifdef WORKER_BARS
#include <cmath>
#endif
#ifdef COUNTING_LISTS
#include <cstdio>
#endif

namespace {

#ifdef WORKER_BARS
// Bare race threads on the bars, raced by the start button: the evaluations and the ten bar
// steps of a pass, with nothing of the layer.
HANDLE g_racers[2];
DWORD WINAPI BareRacer(void* barWindow) {
    HWND bar = static_cast<HWND>(barWindow);
    SendMessageA(bar, PBM_SETRANGE32, 0, 10);
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
    for (;;) {
        SuspendThread(GetCurrentThread());
        SendMessageA(bar, PBM_SETPOS, 0, 0);
        for (int block = 0; block < 10; ++block) {
            for (int i = 0; i < 1000000; ++i) {
                int n = i;
                asm("" : "+r"(n));
                double r = std::sin(static_cast<double>(n));
                asm volatile("" : : "m"(r));
            }
            SendMessageA(bar, PBM_STEPIT, 0, 0);
        }
    }
}
#endif

#ifdef COUNTING_LISTS
// A bare counting thread on a list, started by the button after the list: what counting costs
// the platform by itself.
DWORD WINAPI BareCounter(void* list) {
    char text[12];
    for (int count = 1;; ++count) {
        Sleep(1000);
        std::snprintf(text, sizeof text, "%d", count);
        SendMessageA(static_cast<HWND>(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}
#endif

INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM) {
#ifdef WORKER_BARS
    if (message == WM_COMMAND && LOWORD(w) == IDC_START_RACE) {
        for (HANDLE racer : g_racers) ResumeThread(racer);
        return TRUE;
    }
#endif
#ifdef COUNTING_LISTS
    for (int list : {COUNTING_LISTS})
        if (message == WM_COMMAND && LOWORD(w) == list + 1) {
            CreateThread(nullptr, 0, &BareCounter, GetDlgItem(hwnd, list), 0, nullptr);
            return TRUE;
        }
#endif
    if (message == WM_INITDIALOG) {
#ifdef WORKER_BARS
        int lane = 0;
        for (int bar : {WORKER_BARS}) g_racers[lane++] = CreateThread(nullptr, 0, &BareRacer, GetDlgItem(hwnd, bar), 0, nullptr);
#endif
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef NEEDS_COMMON_CONTROLS
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
#endif
    DialogBoxParamA(instance, MAKEINTRESOURCEA(102), nullptr, &Procedure, 0);
    return 0;
}
