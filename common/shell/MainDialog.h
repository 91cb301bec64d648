#pragma once
// What every program's main dialog shares: template 102, the program icon, the minimized
// painting and the drag icon.
#include "ModalDialog.h"

constexpr UINT kMainDialogTemplate = 102;
constexpr UINT kProgramIcon = 128;

class MainDialog : public ModalDialog {
public:
    explicit MainDialog(HWND parent);

    // The first two rows of every main dialog's command table.
    static constexpr CommandRow PaintRow() { return CommandRowFor<&MainDialog::OnPaint>(WM_PAINT, 0, 0, 0); }
    static constexpr CommandRow DragIconRow() {
        return CommandRowFor<&MainDialog::OnQueryDragIcon>(WM_QUERYDRAGICON, 0, 0, 0);
    }

protected:
    BOOL OnInitDialog() override;

    void OnPaint();
    HICON OnQueryDragIcon() { return icon_; }

private:
    HICON icon_;
};
