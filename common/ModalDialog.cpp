/*
 * Runs a modal dialog from a resource template and routes its messages to member handlers. DoModal
 * passes the object along as the init parameter; Procedure stores it with the window and hands
 * later messages to Dispatch, which searches the dialog's table and then, for commands, the
 * application's. On opening, the lists are filled and data goes out to the controls; OK reads it
 * back before closing, and Cancel closes without reading.
 */
#include "ModalDialog.h"

#include <commctrl.h>

#include "Application.h"
#include "DialogTemplateScan.h"
#include "InitialListData.h"

namespace {

// Registers the common controls' classes, loading their library only for a template that uses
// them: a program without them does not pay for the library.
void PrepareClassesFor(HMODULE module, UINT templateId) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return;
    auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    if (!data || !TemplateHasNamedClass(data, SizeofResource(module, found))) return;
    // Shared by every dialog of the process. It stays false when loading or registering fails, so
    // the next dialog that needs the classes tries again.
    static bool registered = false;
    if (registered) return;
    HMODULE library = LoadLibraryA("comctl32.dll");
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Looked up at run time, because an ordinary import would load the library with every program.
    auto init = library ? reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx"))) : nullptr;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    registered = init && init(&classes);
}

}  // namespace

const CommandTable* ModalDialog::GetCommandTable() const {
    static const CommandRow rows[] = {
        CommandRowFor(WM_COMMAND, BN_CLICKED, IDOK, IDOK, &ModalDialog::OnOK),
        CommandRowFor(WM_COMMAND, BN_CLICKED, IDCANCEL, IDCANCEL, &ModalDialog::OnCancel),
        kEndOfTable,
    };
    static const CommandTable table{nullptr, rows};
    return &table;
}

INT_PTR ModalDialog::DoModal() {
    Application* app = Application::Current();
    HMODULE module = app ? app->Instance() : GetModuleHandleA(nullptr);
    PrepareClassesFor(module, templateId_);
    return DialogBoxParamA(module,
                           MAKEINTRESOURCEA(templateId_), parent_, &ModalDialog::Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(l);
        // Stored before OnInitDialog runs, since filling the controls can already send
        // notifications back to this procedure.
        SetWindowLongPtrA(hwnd, DWLP_USER, l);
        self->hwnd_ = hwnd;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is stored yet; they
    // get the default handling.
    if (!self) return FALSE;
    INT_PTR result = self->Dispatch(message, w, l);
    // This is the window's last message, so the handle is dropped after the handlers have had
    // their turn.
    if (message == WM_NCDESTROY) self->hwnd_ = nullptr;
    return result;
}

INT_PTR ModalDialog::Dispatch(UINT message, WPARAM w, LPARAM l) {
    (void)l;
    // A click on OK arrives with code BN_CLICKED, 0, and id IDOK, 1, and so meets the OnOK row.
    UINT code = message == WM_COMMAND ? HIWORD(w) : 0;
    UINT id = message == WM_COMMAND ? LOWORD(w) : 0;
    if (const CommandRow* row = FindCommandRow(GetCommandTable(), message, code, id))
        return Invoke(this, *row);
    // Commands the dialog does not handle go on to the application, as a menu command would.
    Application* app = Application::Current();
    if (message == WM_COMMAND && app) {
        if (const CommandRow* row = FindCommandRow(app->GetCommandTable(), message, code, id))
            return Invoke(app, *row);
    }
    return FALSE;
}

INT_PTR ModalDialog::Invoke(CommandTarget* target, const CommandRow& row) {
    // Cleared before the handler runs, so that a request left from an earlier message does not
    // count. If it is set afterwards, FALSE makes the dialog manager do its own handling.
    defaultRequested_ = false;
    INT_PTR result = TRUE;
    if (row.form == HandlerForm::Icon)
        result = reinterpret_cast<INT_PTR>((target->*row.onIcon)());
    else
        (target->*row.onVoid)();
    return defaultRequested_ ? FALSE : result;
}

BOOL ModalDialog::OnInitDialog() {
    // The lists need their entries before the data exchange can select one of them.
    ApplyInitialListData();
    UpdateData(false);
    return TRUE;
}

void ModalDialog::UpdateData(bool saving) {
    DataExchange dx{saving};
    DoDataExchange(&dx);
}

void ModalDialog::OnOK() {
    UpdateData(true);
    EndDialog(hwnd_, IDOK);
}

void ModalDialog::OnCancel() { EndDialog(hwnd_, IDCANCEL); }

void ModalDialog::ApplyInitialListData() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId_),
                                MAKEINTRESOURCEA(kInitialListDataType));
    if (!found) return;
    HGLOBAL loaded = LoadResource(module, found);
    auto* data = static_cast<const unsigned char*>(LockResource(loaded));
    if (!data) return;
    ForEachInitialListEntry(data, SizeofResource(module, found), [&](const InitialListEntry& e) {
        // The entry names its own message, so one loop can serve list boxes and combo boxes alike.
        SendDlgItemMessageA(hwnd_, e.controlId, e.message, 0, reinterpret_cast<LPARAM>(e.text));
    });
}
