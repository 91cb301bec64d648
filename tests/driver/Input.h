#pragma once
// Input to another process's windows: keys and characters posted to a window as the keyboard
// would deliver them, real input through the system, and choices in drop-down lists.
#include <windows.h>

#include <initializer_list>
#include <string>

// A key pressed and released on the window.
void PostKey(HWND target, WORD vk);
// Alt+F4 on the window, as the system delivers it.
void PostAltF4(HWND target);
// Windows-1252 characters typed into the window, one message each.
void PostChars(HWND target, const std::string& text);

// Real input, as the keyboard and the mouse make it, to whatever window the system routes it:
// the keys are pressed in order and released in reverse ({VK_MENU, 'C'} is Alt+C).
void RealKeys(std::initializer_list<WORD> keys);
// A left click in the middle of the window, at its place on the screen.
void RealClick(HWND window);

// A choice in a drop-down list made for the user: the selection, then the notification to the
// dialog (also "no selection", index -1, which no user can make).
void ChooseListEntry(HWND dialog, int listId, int index);
// A user's choice in a closed drop-down list, with the arrow keys from the entry it shows: each
// key moves the selection by one, and the list tells the dialog. Returns once the list shows the
// entry (or a key moved nothing).
void ChooseWithKeys(HWND dialog, int listId, int index);
