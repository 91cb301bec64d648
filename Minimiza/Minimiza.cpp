// Minimiza NAME: minimizes the lab dialog titled NAME (Vorlam, Bexund or Mirdun) from outside.
// The dialogs have no minimize box and their system menu's Minimize is greyed, so a learner
// without a window manager's own command has no other way to see a minimized dialog. The dialog
// gets the command its system menu would send, and its own window procedure carries it out.
#include <windows.h>

#include <cstdio>

namespace {

// A lab program's main dialog: a visible top-level dialog with no owner. Its message boxes,
// which carry the same title, are owned by it.
bool IsMainDialog(HWND window) {
    return IsWindowVisible(window) && !GetWindow(window, GW_OWNER);
}

bool Answers(HWND window) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored) != 0;
}

bool BecomesIconic(HWND window) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 2000; Sleep(20))
        if (IsIconic(window)) return true;
    return IsIconic(window) != FALSE;
}

// Minimizes one dialog and says what happened; false when it is not minimized. A disabled dialog
// (a box is open) drops the command, and a busy one (Vorlam's wait) would carry it out at some
// later moment: neither gets it.
bool Minimize(HWND window, const char* title) {
    if (IsIconic(window)) {
        std::printf("%s continua minimizado.\n", title);
        return true;
    }
    if (!IsWindowEnabled(window)) {
        std::printf("%s tem uma caixa aberta: feche-a antes.\n", title);
        return false;
    }
    if (!Answers(window)) {
        std::printf("%s ocupado: tente de novo quando responder.\n", title);
        return false;
    }
    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!BecomesIconic(window)) {
        std::printf("%s continua aberto.\n", title);
        return false;
    }
    std::printf("%s minimizado.\n", title);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("Uso: Minimiza NOME   (NOME: Vorlam, Bexund ou Mirdun)\n");
        return 2;
    }
    const char* title = argv[1];
    int found = 0, minimized = 0;
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", title));) {
        if (!IsMainDialog(window)) continue;
        ++found;
        if (Minimize(window, title)) ++minimized;
    }
    if (!found) std::printf("Nenhuma janela %s aberta.\n", title);
    return found && minimized == found ? 0 : 1;
}
