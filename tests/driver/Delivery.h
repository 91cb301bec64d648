#pragma once
// Commands delivered to a program's dialog from this process, as an automation tool, a screen
// reader or a test robot sends them: straight to the dialog, whatever state its buttons are in.
#include <windows.h>

#include "DialogProcess.h"

enum class Delivery { Posted, Sent };

const char* Name(Delivery way);

// WM_COMMAND with the control's id, notification code and window. A sent command waits for the
// handler to return (at most timeoutMs); false when it did not return in time.
bool DeliverCommand(const DialogProcess& app, Delivery way, int id, UINT code = BN_CLICKED,
                    DWORD timeoutMs = kTimeout.answer);
// The same to a dialog window that the program does not show yet.
bool DeliverCommandTo(HWND dialog, Delivery way, int id, UINT code = BN_CLICKED, DWORD timeoutMs = kTimeout.answer);

// Returns once the program has handled everything posted to it before this call: a posted
// message that changes nothing the user sees is handled in turn, and its effect read back.
// `control` is a list box, combo box or edit control of the dialog.
bool Settle(const DialogProcess& app, int control, DWORD timeoutMs = 10000);
