/*
 * Reads pixels off the screen and compares them with icons drawn in memory. Screen content is
 * copied into a Canvas and becomes a row-by-row vector, which ShownBoxIcon compares whole and
 * FindIcon searches for an icon at any place. Since the pixels come from the screen and not from
 * the window, whatever covers the window is read too. PaintPending, SettledClientPixels and
 * MinimizeAndStay wait for or report the state that such a reading depends on.
 */
#include "Screen.h"

#include "Wait.h"
#include "WindowSearch.h"

namespace {

BOOL CALLBACK NotePaintPending(HWND control, LPARAM pending) {
    // Hidden controls are passed over because they get no paint and could keep the answer true.
    // The FALSE asks about the update region without erasing the background.
    if (IsWindowVisible(control) && GetUpdateRect(control, nullptr, FALSE)) *reinterpret_cast<bool*>(pending) = true;
    return TRUE;
}

}  // namespace

bool PaintPending(HWND dialog) {
    bool pending = GetUpdateRect(dialog, nullptr, FALSE) != FALSE;
    EnumChildWindows(dialog, NotePaintPending, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

std::vector<COLORREF> SettledClientPixels(HWND dialog) {
    WaitUntil([&] { return !PaintPending(dialog); }, kTimeout.shows);
    // WM_NULL does nothing in itself, but its answer shows that the dialog's thread is handling
    // messages again.
    Ask(dialog, WM_NULL, 0, 0, -1, kTimeout.answer);
    std::vector<COLORREF> last = ClientPixels(dialog), now;
    // Each look is compared with the one before it. If the picture never comes to rest, the newest
    // look is returned when the time is up.
    WaitUntil(
        [&] {
            now = ClientPixels(dialog);
            bool same = now == last;
            last = now;
            return same;
        },
        kTimeout.shows, 150);
    return now;
}

bool MinimizeAndStay(HWND dialog) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Posted, so this thread does not wait on the dialog. An attempt counts only if the dialog
        // is minimized within 1000 ms and is not seen restored in the next 300 ms.
        if (!IsIconic(dialog)) PostMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        if (WaitUntil([&] { return IsIconic(dialog) != FALSE; }, 1000) &&
            !WaitUntil([&] { return IsIconic(dialog) == FALSE; }, 300))
            return true;
    }
    return false;
}

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    ScreenDC screen;
    dc_ = CreateCompatibleDC(screen.Get());
    // Made to match the screen's context, not dc_: a new memory context holds a one-pixel
    // monochrome bitmap, and a bitmap matching that would lose the colours.
    bitmap_ = CreateCompatibleBitmap(screen.Get(), w, h);
    old_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void Canvas::Fill(HBRUSH brush) {
    RECT all{0, 0, w_, h_};
    FillRect(dc_, &all, brush);
}

std::vector<COLORREF> Canvas::Pixels() const {
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<size_t>(w_) * static_cast<size_t>(h_));
    // Pixel (i, j) lands at index j * w_ + i, the layout that FindIcon counts on.
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) pixels.push_back(GetPixel(dc_, i, j));
    return pixels;
}

std::vector<COLORREF> ScreenPixels(int x, int y, int w, int h) {
    Canvas copy(w, h);
    ScreenDC screen;
    // One copy takes the whole rectangle at once, and the single pixels are then read from memory.
    BitBlt(copy.Get(), 0, 0, w, h, screen.Get(), x, y, SRCCOPY);
    return copy.Pixels();
}

std::vector<COLORREF> ClientPixels(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    return ScreenPixels(origin.x, origin.y, r.right, r.bottom);
}

LPCSTR ShownBoxIcon(HWND box) {
    HWND icon = nullptr;
    // ChildWindows returns visible children only, so a hidden icon static is not taken. The mask
    // leaves the type bits of the style, without the flags beside them.
    for (HWND child : ChildWindows(box, L"Static"))
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = child;
            break;
        }
    if (!icon) return nullptr;
    RECT r;
    GetWindowRect(icon, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<COLORREF> shown = ScreenPixels(r.left, r.top, w, h);
    for (LPCSTR id : {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION}) {
        // The same icon drawn here on the dialog's face colour, as the box's static draws it.
        Canvas drawn(w, h);
        drawn.Fill(GetSysColorBrush(COLOR_3DFACE));
        DrawIconEx(drawn.Get(), 0, 0, LoadIconA(nullptr, id), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
        if (drawn.Pixels() == shown) return id;
    }
    return nullptr;
}

namespace {

// Where the icon, drawn at cx by cy, shows among the pixels of a w-wide picture: its opaque
// pixels (those it draws alike on black and on white) all match. {-1, -1} when nowhere.
POINT FindIcon(HICON icon, int cx, int cy, const std::vector<COLORREF>& picture, int w) {
    std::vector<COLORREF> drawn[2];
    for (int i = 0; i < 2; ++i) {
        Canvas canvas(cx, cy);
        canvas.Fill(static_cast<HBRUSH>(GetStockObject(i ? WHITE_BRUSH : BLACK_BRUSH)));
        DrawIconEx(canvas.Get(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
        drawn[i] = canvas.Pixels();
    }
    // The height follows from the pixel count: 3000 pixels at a width of 100 make 30 rows. A width
    // of zero gives no rows and avoids the division.
    int h = w > 0 ? static_cast<int>(picture.size()) / w : 0;
    int opaque = 0;
    for (size_t p = 0; p < drawn[0].size(); ++p) opaque += drawn[0][p] == drawn[1][p];
    // Without this, an icon with no opaque pixel would match at the first place tried.
    if (opaque == 0) return {-1, -1};
    // Goes row by row from the top left and returns the first match. The <= lets the icon touch
    // the far edge: 32 wide in 100, x runs up to 68.
    for (int y = 0; y + cy <= h; ++y)
        for (int x = 0; x + cx <= w; ++x) {
            bool match = true;
            for (int j = 0; j < cy && match; ++j)
                for (int i = 0; i < cx && match; ++i) {
                    size_t p = static_cast<size_t>(j * cx + i);
                    if (drawn[0][p] == drawn[1][p] && picture[static_cast<size_t>((y + j) * w + x + i)] != drawn[0][p])
                        match = false;
                }
            if (match) return {x, y};
        }
    return {-1, -1};
}

}  // namespace

bool CaptionShowsIcon(HWND window, HICON icon) {
    RECT frame;
    GetWindowRect(window, &frame);
    int w = frame.right - frame.left;
    // Only a strip at the top is searched: a caption of 23 and a frame of 4 give 23 + 8 + 4 = 35
    // rows.
    int h = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2 + 4;
    std::vector<COLORREF> caption = ScreenPixels(frame.left, frame.top, w, h);
    return FindIcon(icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), caption, w).x >= 0;
}

POINT ClientIconPosition(HWND window, HICON icon) {
    RECT r;
    GetClientRect(window, &r);
    // The picture begins at the client area's origin, so the place found needs no conversion.
    return FindIcon(icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), ClientPixels(window), r.right);
}
