// dialog_poke TITLE ACTION...: puts a running program's dialog into a state, for screenshots.
//   click ID        presses the button with that control number
//   text ID TEXT    sets the control's text
//   select ID INDEX selects a list entry as a user's choice would
//   open ID         opens the drop-down list
//   wait MS         waits
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    HWND dialog = nullptr;
    for (int i = 0; i < 100 && !dialog; ++i) {
        dialog = FindWindowA("#32770", argv[1]);
        if (!dialog) Sleep(100);
    }
    if (!dialog) return 1;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "click") && i + 1 < argc) {
            PostMessageA(GetDlgItem(dialog, std::atoi(argv[++i])), BM_CLICK, 0, 0);
        } else if (!std::strcmp(argv[i], "text") && i + 2 < argc) {
            int id = std::atoi(argv[++i]);
            SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[++i]));
        } else if (!std::strcmp(argv[i], "select") && i + 2 < argc) {
            int id = std::atoi(argv[++i]);
            HWND list = GetDlgItem(dialog, id);
            SendMessageA(list, CB_SETCURSEL, std::atoi(argv[++i]), 0);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        } else if (!std::strcmp(argv[i], "open") && i + 1 < argc) {
            PostMessageA(GetDlgItem(dialog, std::atoi(argv[++i])), CB_SHOWDROPDOWN, TRUE, 0);
        } else if (!std::strcmp(argv[i], "wait") && i + 1 < argc) {
            Sleep(std::atoi(argv[++i]));
        }
        Sleep(50);
    }
    return 0;
}
