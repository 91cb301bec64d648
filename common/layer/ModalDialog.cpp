#include "ModalDialog.h"

#include <commctrl.h>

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
    static bool registered = false;
    if (registered) return;
    HMODULE library = LoadLibraryA("comctl32.dll");
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = library ? reinterpret_cast<Init>(reinterpret_cast<void (*)()>(GetProcAddress(library, "InitCommonControlsEx"))) : nullptr;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    registered = init && init(&classes);
}

// The dialog whose window is being made, and the dialogs whose windows exist. The procedure finds
// its dialog here by window handle, never through a value that another program can send (the
// initial-dialog message's parameter) or write (the window's own data).
ModalDialog* g_creating = nullptr;
constexpr int kMaxLiveDialogs = 8;
struct LiveDialog {
    HWND hwnd;
    ModalDialog* dialog;
};
LiveDialog g_live[kMaxLiveDialogs];

ModalDialog* LiveDialogOf(HWND hwnd) {
    for (const LiveDialog& d : g_live)
        if (d.hwnd == hwnd) return d.dialog;
    return nullptr;
}

void AddLiveDialog(HWND hwnd, ModalDialog* dialog) {
    for (LiveDialog& d : g_live)
        if (!d.hwnd) {
            d = {hwnd, dialog};
            return;
        }
}

void RemoveLiveDialog(HWND hwnd) {
    for (LiveDialog& d : g_live)
        if (d.hwnd == hwnd) d = {};
}

}  // namespace

constinit const CommandRow ModalDialog::kRows[] = {
    OnControl<&ModalDialog::OnOK>(BN_CLICKED, IDOK),
    OnControl<&ModalDialog::OnCancel>(BN_CLICKED, IDCANCEL),
    kEndOfTable,
};
constinit const CommandTable ModalDialog::kCommands{nullptr, kRows};

INT_PTR ModalDialog::RunModal() {
    HMODULE module = GetModuleHandleA(nullptr);
    PrepareClassesFor(module, templateId_);
    g_creating = this;
    INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(templateId_), parent_, &ModalDialog::Procedure, 0);
    g_creating = nullptr;
    // The window is gone: no message can reach it any more.
    if (hwnd_) RemoveLiveDialog(hwnd_);
    hwnd_ = nullptr;
    return result;
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        // The system's own comes once, while the window is being made; any other is ignored.
        ModalDialog* self = g_creating;
        if (!self || LiveDialogOf(hwnd)) return FALSE;
        g_creating = nullptr;
        AddLiveDialog(hwnd, self);
        self->hwnd_ = hwnd;
        // A failure box during start-up runs a modal loop: no command may run inside it.
        self->handlerRunning_ = true;
        BOOL focusDefault = self->OnInitDialog();
        self->HandlerReturned();
        return focusDefault;
    }
    ModalDialog* self = LiveDialogOf(hwnd);
    if (!self) return FALSE;
    // The system sends this last, once the controls are gone. One that comes while they are
    // there was sent by another program: the default handling would free the dialog manager's
    // own data under the running modal loop.
    if (message == WM_NCDESTROY && GetWindow(hwnd, GW_CHILD)) return TRUE;
    return self->Dispatch(message, w, l);
}

INT_PTR ModalDialog::Dispatch(UINT message, WPARAM w, LPARAM l) {
    (void)l;
    // The system menu's Close is kept too: while a box disables the dialog, the default handling
    // would ignore it. The system keeps the low four bits of the command for itself.
    bool closeRequest = message == WM_CLOSE || (message == WM_SYSCOMMAND && (w & 0xFFF0) == SC_CLOSE);
    if (closeRequest && handlerRunning_) {
        closeRequested_ = true;
        return TRUE;
    }
    if (message != WM_COMMAND) {
        const CommandRow* row = FindCommandRow(GetCommandTable(), message, 0, 0);
        return row ? Invoke(this, *row) : FALSE;
    }
    UINT code = HIWORD(w);
    UINT id = LOWORD(w);
    // Dropped commands count as handled, so the default handling does not act on them either.
    if (handlerRunning_ || (code == BN_CLICKED && RefusesClick(id))) return TRUE;
    CommandTarget* target = this;
    const CommandRow* row = FindCommandRow(GetCommandTable(), message, code, id);
    // Commands the dialog does not handle go on to the fallback, as a menu command would.
    if (!row && fallback_) {
        target = fallback_;
        row = FindCommandRow(fallback_->GetCommandTable(), message, code, id);
    }
    if (!row) return FALSE;
    handlerRunning_ = true;
    INT_PTR result = Invoke(target, *row);
    HandlerReturned();
    return result;
}

// A close kept during the handler is asked again through the queue, so it takes the default
// handling's own way (the Cancel command) once this handler's message has been answered.
void ModalDialog::HandlerReturned() {
    handlerRunning_ = false;
    if (!closeRequested_) return;
    closeRequested_ = false;
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
}

// A command with no control of its own (OK and Cancel from the keyboard, a menu command) passes.
bool ModalDialog::RefusesClick(UINT id) const {
    HWND control = GetDlgItem(hwnd_, static_cast<int>(id));
    if (!control) return false;
    return !IsWindowEnabled(control) || !(GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE);
}

INT_PTR ModalDialog::Invoke(CommandTarget* target, const CommandRow& row) {
    defaultRequested_ = false;
    INT_PTR result = TRUE;
    if (row.form == HandlerForm::Icon)
        result = reinterpret_cast<INT_PTR>(row.onIcon(*target));
    else
        row.onVoid(*target);
    return defaultRequested_ ? FALSE : result;
}

BOOL ModalDialog::OnInitDialog() {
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
        SendDlgItemMessageA(hwnd_, e.controlId, e.message, 0, reinterpret_cast<LPARAM>(e.text));
    });
}
