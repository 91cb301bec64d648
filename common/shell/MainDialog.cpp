/*
 * Puts the program icon on the dialog's window at initialisation and, while minimized, paints it
 * centred by hand.
 */
#include "MainDialog.h"

#include "Application.h"
#include "WindowOperations.h"

MainDialog::MainDialog(HWND parent)
    : ModalDialog(kMainDialogTemplate, parent), icon_(LoadAppIcon(*Application::Current(), kProgramIcon)) {}

BOOL MainDialog::OnInitDialog() {
    ModalDialog::OnInitDialog();
    SetWindowIcon(*this, icon_, IconSize::Large);
    SetWindowIcon(*this, icon_, IconSize::Small);
    return TRUE;
}

void MainDialog::OnPaint() {
    // Default must run before any PaintContext exists: BeginPaint validates the update region,
    // which would leave the default painting nothing to draw.
    if (!IsMinimized(*this)) {
        Default();
        return;
    }
    PaintContext dc(*this);
    SendToWindow(*this, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Handle()), 0);
    int cx = GetSystemMetrics(SM_CXICON);
    int cy = GetSystemMetrics(SM_CYICON);
    RECT r = ClientArea(*this);
    int x = CentredIconOrigin(r.right - r.left, cx);
    int y = CentredIconOrigin(r.bottom - r.top, cy);
    DrawIconAt(dc, x, y, icon_);
}
