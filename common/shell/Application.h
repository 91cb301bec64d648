#pragma once
// The application object: one per program, a program-wide variable. The process's entry point
// calls its initialisation once on the interface thread; when that returns, the program ends.
#include <windows.h>

#include "CommandTable.h"

class ModalDialog;

class Application : public CommandTarget {
public:
    Application();
    ~Application() override;

    static Application* Current() { return current_; }

    // Returns whether a message loop should run; the programs' dialogs return false.
    virtual bool InitInstance() = 0;

    HINSTANCE Instance() const { return instance_; }
    // The program file's name without folder and extension: the title of its message boxes. Read
    // as UTF-16, so that a name with letters outside the system's code page keeps them.
    const wchar_t* Name() const { return name_; }
    ModalDialog* MainWindow() const { return mainWindow_; }

    // The help command: the programs have no help content, so it shows nothing.
    void OnHelp() {}
    // The application's own commands: the help command, for the main window's commands that its
    // own table leaves.
    const CommandTable* GetCommandTable() const override;

    int Run(HINSTANCE instance);

private:
    friend void SetMainWindow(Application&, ModalDialog&);
    static Application* current_;
    HINSTANCE instance_ = nullptr;
    ModalDialog* mainWindow_ = nullptr;
    wchar_t name_[MAX_PATH] = L"";
};

constexpr UINT kHelpCommand = 57670;

// Start-up's first step: controls look three-dimensional on every Windows these programs run on.
inline void UseThreeDLook(Application&) {}
void SetMainWindow(Application& app, ModalDialog& dialog);

// A message box owned by the main window, titled with the application's name. A box of type 0
// (MB_OK) that names no icon gets the exclamation mark. The text is Windows-1252, as every text
// of the programs is; it is shown through UTF-16, so it reads the same under every code page.
int ShowMessage(const char* text, UINT type = MB_OK, UINT helpContext = 0);

HICON LoadAppIcon(Application& app, UINT iconId);
