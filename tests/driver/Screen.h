#pragma once
// What the screen shows: pixels read off it, and icons found among them.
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
// Where the client area shows this icon at the large icon size, in client coordinates;
// {-1, -1} when it is not there.
POINT ClientIconPosition(HWND window, HICON icon);
