#include "ConsoleOutput.h"

#include <algorithm>

#include "TableText.h"

namespace {

SHORT Coordinate(int value) { return static_cast<SHORT>(value); }

// Not std::to_wstring, whose formatting would add 12 KiB to the executable.
std::wstring Decimal(size_t value) {
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value);
    return digits;
}

// The first lines and, as the last of `rows`, how many were left out, when there are more.
std::vector<std::wstring> Fitted(const std::vector<std::wstring>& lines, size_t rows) {
    if (lines.size() <= rows) return lines;
    std::vector<std::wstring> shown(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(rows - 1));
    const size_t left = lines.size() - shown.size();
    shown.push_back(From1252("... mais ") + Decimal(left) + From1252(left == 1 ? " linha" : " linhas") +
                    From1252(": aumente a janela para ver todas"));
    return shown;
}

}  // namespace

ConsoleOutput::ConsoleOutput(DWORD standardHandle) : output_(GetStdHandle(standardHandle)) {
    DWORD mode = 0;
    console_ = GetConsoleMode(output_, &mode) != FALSE;
}

bool ConsoleOutput::Show(const std::vector<std::wstring>& lines) {
    bool shown = false;
    if (console_) {
        shown = ShowInConsole(lines);
    } else {
        std::wstring text = first_ ? L"" : L"\r\n";
        for (const std::wstring& line : lines) text += line + L"\r\n";
        shown = Write(text);
    }
    first_ = false;
    return shown;
}

bool ConsoleOutput::Append(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + (console_ ? L"\r\n" : L"\n");
    return Write(text);
}

bool ConsoleOutput::Write(const std::wstring& text) {
    DWORD written = 0;
    if (console_) {
        if (!WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return Failed(GetLastError());
        return written == text.size() || Failed(ERROR_WRITE_FAULT);
    }
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    if (!WriteFile(output_, utf8.data(), static_cast<DWORD>(bytes), &written, nullptr)) return Failed(GetLastError());
    return written == utf8.size() || Failed(ERROR_WRITE_FAULT);
}

bool ConsoleOutput::Failed(DWORD error) {
    error_ = error != 0 ? error : ERROR_WRITE_FAULT;
    return false;
}

// The table takes at most the window's rows less one, the row below it where the cursor waits,
// so that writing it never scrolls. It is written over the last table, each row to the window's
// width, and the rows that the last one had beyond this one's are blanked. When the window does
// not show the table whole (it began near the window's bottom, or the window was resized or
// scrolled away), the table takes the window from its top row, and stays there however it grows.
bool ConsoleOutput::ShowInConsole(const std::vector<std::wstring>& lines) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return Failed(GetLastError());
    const SMALL_RECT window = info.srWindow;
    const int windowRows = window.Bottom - window.Top + 1, bufferRows = info.dwSize.Y;
    // One column short of the width: a full row would wrap the cursor to the next one.
    const size_t width = static_cast<size_t>(std::max(window.Right - window.Left, 1));
    const std::vector<std::wstring> shown = Fitted(lines, static_cast<size_t>(std::max(windowRows - 1, 1)));
    const int rows = static_cast<int>(shown.size());
    // A table after a line that did not end begins on the next row.
    if (first_) top_ = Coordinate(info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0));
    int windowBottom = window.Bottom;
    if (top_ < window.Top || top_ + rows > window.Bottom) {
        // What is above the table scrolls up when the buffer ends before such a window would.
        const int lift = top_ + windowRows - bufferRows;
        if (lift > 0) {
            const SMALL_RECT below{0, Coordinate(lift), Coordinate(info.dwSize.X - 1), Coordinate(bufferRows - 1)};
            CHAR_INFO blank{};
            blank.Char.UnicodeChar = L' ';
            blank.Attributes = info.wAttributes;
            ScrollConsoleScreenBufferW(output_, &below, nullptr, COORD{0, 0}, &blank);
            top_ = Coordinate(top_ - lift);
        }
        // A console that refuses still has the table where it belongs in its buffer.
        windowBottom = top_ + windowRows - 1;
        const SMALL_RECT placed{window.Left, top_, window.Right, Coordinate(windowBottom)};
        SetConsoleWindowInfo(output_, TRUE, &placed);
    }
    // One write for what the window shows, so that it changes at once; the last table's rows
    // below the window (it was resized) are blanked after.
    const int written = std::max(rows, std::min<int>(lastRows_, windowBottom - top_ + 1));
    if (!SetConsoleCursorPosition(output_, COORD{0, top_})) return Failed(GetLastError());
    std::wstring text;
    for (int i = 0; i < written; ++i) {
        std::wstring row = i < rows ? shown[static_cast<size_t>(i)].substr(0, width) : L"";
        row.append(width - row.size(), L' ');
        text += row + (i + 1 < written ? L"\n" : L"");
    }
    if (!Write(text)) return false;
    const int blankFrom = top_ + written, blankTo = std::min(top_ + lastRows_, bufferRows);
    if (blankTo > blankFrom) {
        DWORD blanked = 0;
        const DWORD cells = static_cast<DWORD>(blankTo - blankFrom) * static_cast<DWORD>(info.dwSize.X);
        if (!FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, Coordinate(blankFrom)}, &blanked))
            return Failed(GetLastError());
    }
    lastRows_ = Coordinate(rows);
    if (rows < windowRows && !SetConsoleCursorPosition(output_, COORD{0, Coordinate(top_ + rows)}))
        return Failed(GetLastError());
    return true;
}
