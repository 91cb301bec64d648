#pragma once
// Operations on a dialog's own window: icons, minimized state and painting.
#include <windows.h>

class ModalDialog;

enum class IconSize { Large, Small };

void SetWindowIcon(const ModalDialog& dialog, HICON icon, IconSize size);
bool IsMinimized(const ModalDialog& dialog);
LRESULT SendToWindow(const ModalDialog& dialog, UINT message, WPARAM w, LPARAM l);
RECT ClientArea(const ModalDialog& dialog);

// A device context for one paint, from BeginPaint to EndPaint.
class PaintContext {
public:
    explicit PaintContext(const ModalDialog& dialog);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC Handle() const { return paint_.hdc; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
};

void DrawIconAt(const PaintContext& context, int x, int y, HICON icon);

// Where an icon of iconExtent pixels goes to sit centred in an area of areaExtent pixels:
// (area - icon + 1) / 2, rounding toward zero.
constexpr int CentredIconOrigin(int areaExtent, int iconExtent) {
    return (areaExtent - iconExtent + 1) / 2;
}
