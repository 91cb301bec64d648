/*
 * Carries a program from WinMain to its exit code. The constructor records the object as the
 * current application, so it has to be built before WinMain runs, as a global object is; WinMain
 * then hands over to Run. Run sets the instance and name before InitInstance, which can therefore
 * use both, and ends through ExitInstance whether or not the message loop ran.
 */
#include "Application.h"

#include <cstring>

#include "ModalDialog.h"
#include "WorkerThread.h"

Application* Application::current_ = nullptr;

Application::Application() { current_ = this; }

Application::~Application() {
    // A later object may have taken the place, and its pointer must stay.
    if (current_ == this) current_ = nullptr;
}

int Application::Run(HINSTANCE instance) {
    instance_ = instance;
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    // A path ending in "\Vorlam.exe" leaves "Vorlam", which ShowMessage uses as its caption.
    lstrcpynA(name_, base, MAX_PATH);
    if (char* dot = std::strrchr(name_, '.')) *dot = '\0';

    if (InitInstance()) {
        MSG msg;
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Workers end with the process; stop them where they hold no lock the exit processing needs.
    ParkAllWorkers();
    return ExitInstance();
}

// Controls look three-dimensional by default on every Windows that runs these programs.
bool UseThreeDLook(Application&) { return true; }

void SetMainWindow(Application& app, ModalDialog& dialog) {
    app.mainWindow_ = &dialog;
    dialog.SetCommandFallback(&app);
}

INT_PTR RunModal(ModalDialog& dialog) { return dialog.DoModal(); }

int ShowMessage(const char* text, UINT type, UINT helpContext) {
    (void)helpContext;
    Application* app = Application::Current();
    HWND owner = app && app->MainWindow() ? app->MainWindow()->Window() : nullptr;
    // MB_OK is 0, so a type of 0 gets the exclamation icon, while MB_YESNO or a type with its own
    // icon stays as passed.
    if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK) type |= MB_ICONEXCLAMATION;
    return MessageBoxA(owner, text, app ? app->Name() : "", type);
}

HICON LoadAppIcon(Application& app, UINT iconId) {
    return LoadIconA(app.Instance(), MAKEINTRESOURCEA(iconId));
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Application* app = Application::Current();
    return app ? app->Run(instance) : 0;
}
