#include "Delivery.h"

#include "Wait.h"
#include "WindowSearch.h"

const char* Name(Delivery way) { return way == Delivery::Posted ? "posted" : "sent"; }

bool DeliverCommand(const DialogProcess& app, Delivery way, int id, UINT code, DWORD timeoutMs) {
    return DeliverCommandTo(app.Dialog(), way, id, code, timeoutMs);
}

bool DeliverCommandTo(HWND dialog, Delivery way, int id, UINT code, DWORD timeoutMs) {
    WPARAM w = MAKEWPARAM(id, code);
    LPARAM l = reinterpret_cast<LPARAM>(GetDlgItem(dialog, id));
    if (way == Delivery::Posted) return PostMessageW(dialog, WM_COMMAND, w, l) != FALSE;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(dialog, WM_COMMAND, w, l, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool Settle(const DialogProcess& app, int control, DWORD timeoutMs) {
    HWND window = app.Item(control);
    // A list's horizontal extent does nothing without a horizontal scroll bar, which none of the
    // programs' lists has; an edit field's text limit does nothing for a text shorter than it.
    UINT set = LB_SETHORIZONTALEXTENT, get = LB_GETHORIZONTALEXTENT;
    if (HasClass(window, L"ComboBox")) set = CB_SETHORIZONTALEXTENT, get = CB_GETHORIZONTALEXTENT;
    if (HasClass(window, L"Edit")) set = EM_SETLIMITTEXT, get = EM_GETLIMITTEXT;
    static LONG serial = 0;
    WPARAM token = set == EM_SETLIMITTEXT ? 0x7FFF0000 + (InterlockedIncrement(&serial) & 0xFFFF)
                                          : 1 + (InterlockedIncrement(&serial) & 0x3FF);
    if (!PostMessageW(window, set, token, 0)) return false;
    return WaitUntil([&] { return static_cast<WPARAM>(Ask(window, get)) == token; }, timeoutMs, 5);
}
