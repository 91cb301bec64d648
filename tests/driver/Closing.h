#pragma once
// The ways a user closes a program's dialog: a key at the control that has the focus, or the
// system menu's Close.
#include <windows.h>

#include <ostream>

#include "DialogProcess.h"

enum class CloseKey { Escape, AltF4, Enter, CloseCommand };

struct CloseWay {
    const char* name;
    CloseKey key;
};

inline constexpr CloseWay kCloseWays[] = {
    {"Escape", CloseKey::Escape},
    {"Alt+F4", CloseKey::AltF4},
    {"Enter", CloseKey::Enter},
    {"Close command", CloseKey::CloseCommand},
};

// A way's name, as a test parameter's value prints.
inline void PrintTo(const CloseWay& way, std::ostream* os) { *os << way.name; }

// Closes the dialog that way; a key goes to `focus` (the Close command needs none).
void CloseDialog(DialogProcess& app, const CloseWay& way, HWND focus);
