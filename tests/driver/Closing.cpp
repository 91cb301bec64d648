/*
 * Turns the chosen way of closing into one call on the driven program; `focus` matters to key
 * presses alone.
 */
#include "Closing.h"

void CloseDialog(DialogProcess& app, const CloseWay& way, HWND focus) {
    switch (way.key) {
    case CloseKey::Escape: app.PressKey(VK_ESCAPE, focus); break;
    case CloseKey::AltF4: app.PressAltF4(focus); break;
    case CloseKey::Enter: app.PressKey(VK_RETURN, focus); break;
    case CloseKey::CloseCommand: app.CloseCommand(); break;
    }
}
