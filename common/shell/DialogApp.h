#pragma once
// The programs' application behaviour: run the main dialog modally, then end.
#include "Application.h"

template <class Dialog>
class DialogApp : public Application {
public:
    bool InitInstance() override {
        UseThreeDLook(*this);
        Dialog dialog(nullptr);
        SetMainWindow(*this, dialog);
        dialog.RunModal();  // closed by OK, Cancel or failure alike
        return false;
    }
};
