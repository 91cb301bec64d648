#pragma once
// What the screen shows: pixels read off it, icons found among them, and when a dialog's pixels
// are there to read.
#include <windows.h>

#include <vector>

// The screen's device context, for as long as the object lives.
class ScreenDC {
public:
    ScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScreenDC() { ReleaseDC(nullptr, dc_); }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// A picture in memory, w by h, in the screen's format, to copy or draw into.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Get() const { return dc_; }
    void Fill(HBRUSH brush);
    // Its pixels, row by row.
    std::vector<COLORREF> Pixels() const;

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The pixels of a rectangle of the screen, row by row.
std::vector<COLORREF> ScreenPixels(int x, int y, int w, int h);
// The client area's pixels as the screen shows them.
std::vector<COLORREF> ClientPixels(HWND window);

// Which of the system's message-box icons the box shows, compared pixel by pixel on the screen:
// IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION, or null for none.
LPCSTR ShownBoxIcon(HWND box);
// Whether the window's caption shows this icon at the small icon size, found pixel by pixel
// among the caption's pixels on the screen.
bool CaptionShowsIcon(HWND window, HICON icon);
// Whether the dialog or one of its controls has still to paint.
bool PaintPending(HWND dialog);
// The client area once every control has painted: none has a paint pending, the dialog's thread
// has come back to its message loop (where Wine puts what was painted on the screen), and two
// looks a moment apart agree. The two looks alone are not enough: on a loaded machine a button's
// paint can reach the screen later than both.
std::vector<COLORREF> SettledClientPixels(HWND dialog);
// Minimizes the dialog as its system menu's Minimize does, and waits until it stays so. Under
// Wine a minimize that comes soon after the dialog was activated is now and then undone at once
// (never, here, after a second's wait): the command is then given again.
bool MinimizeAndStay(HWND dialog);

// Where the client area shows this icon at the large icon size, in client coordinates;
// {-1, -1} when it is not there.
POINT ClientIconPosition(HWND window, HICON icon);
