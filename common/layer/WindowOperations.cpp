/*
 * Thin wrappers that apply icon, message, geometry and painting calls to a dialog's window.
 */
#include "WindowOperations.h"

#include "ModalDialog.h"

void SetWindowIcon(const ModalDialog& dialog, HICON icon, IconSize size) {
    SendMessageA(dialog.Window(), WM_SETICON, size == IconSize::Large ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(icon));
}

bool IsMinimized(const ModalDialog& dialog) { return IsIconic(dialog.Window()) != FALSE; }

LRESULT SendToWindow(const ModalDialog& dialog, UINT message, WPARAM w, LPARAM l) {
    return SendMessageA(dialog.Window(), message, w, l);
}

RECT ClientArea(const ModalDialog& dialog) {
    // Client coordinates start at 0,0, so right and bottom are the width and height.
    RECT r{};
    GetClientRect(dialog.Window(), &r);
    return r;
}

PaintContext::PaintContext(const ModalDialog& dialog) : hwnd_(dialog.Window()) {
    // Validates the update region, so WM_PAINT stops repeating; the destructor's EndPaint must
    // follow once drawing is done.
    BeginPaint(hwnd_, &paint_);
}

PaintContext::~PaintContext() { EndPaint(hwnd_, &paint_); }

void DrawIconAt(const PaintContext& context, int x, int y, HICON icon) {
    DrawIcon(context.Handle(), x, y, icon);
}
