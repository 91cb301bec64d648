#include "Application.h"

#include <cwchar>

#include "ModalDialog.h"
#include "WorkerThread.h"

Application* Application::current_ = nullptr;

Application::Application() { current_ = this; }

Application::~Application() {
    if (current_ == this) current_ = nullptr;
}

const CommandTable* Application::GetCommandTable() const {
    static constexpr CommandRow rows[] = {
        CommandRowFor<&Application::OnHelp>(WM_COMMAND, 0, kHelpCommand, kHelpCommand),
        kEndOfTable,
    };
    static constexpr CommandTable table{nullptr, rows};
    return &table;
}

int Application::Run(HINSTANCE instance) {
    instance_ = instance;
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') base = p + 1;
    lstrcpynW(name_, base, MAX_PATH);
    if (wchar_t* dot = std::wcsrchr(name_, L'.')) *dot = L'\0';

    if (InitInstance()) {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Workers end with the process; stop them where they hold no lock the exit processing needs.
    ParkAllWorkers();
    return 0;  // the programs set no exit code of their own
}

void SetMainWindow(Application& app, ModalDialog& dialog) {
    app.mainWindow_ = &dialog;
    dialog.SetCommandFallback(&app);
}

int ShowMessage(const char* text, UINT type, UINT helpContext) {
    (void)helpContext;
    Application* app = Application::Current();
    HWND owner = app && app->MainWindow() ? app->MainWindow()->Window() : nullptr;
    if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK) type |= MB_ICONEXCLAMATION;
    // One byte of 1252 is one UTF-16 unit.
    constexpr int kLongest = 1023;
    wchar_t shown[kLongest + 1];
    int length = lstrlenA(text);
    int n = MultiByteToWideChar(1252, 0, text, length < kLongest ? length : kLongest, shown, kLongest);
    shown[n > 0 ? n : 0] = L'\0';
    // A handler that ran long without reading messages (Vorlam's wait) may have been handed the
    // activation meanwhile, by another program's window closing; taken only in the box's loop,
    // Wine makes the disabled owner the active window, above its own box, where nothing reaches
    // the box. Sent messages are served before the box opens; no input is taken from the queue.
    MSG pending;
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    return MessageBoxW(owner, shown, app ? app->Name() : L"", type);
}

HICON LoadAppIcon(Application& app, UINT iconId) {
    return LoadIconA(app.Instance(), MAKEINTRESOURCEA(iconId));
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Application* app = Application::Current();
    return app ? app->Run(instance) : 0;
}
