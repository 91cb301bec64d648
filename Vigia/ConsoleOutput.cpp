#include "ConsoleOutput.h"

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

// Each row is written to the window's width, so that it covers what the last table left there,
// and rows the last table had beyond this one's are blanked.
bool ConsoleOutput::ShowInConsole(const std::vector<std::wstring>& lines) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return Failed(GetLastError());
    // One column short of the width: a full row would wrap the cursor to the next one.
    size_t width = static_cast<size_t>(info.srWindow.Right - info.srWindow.Left);
    if (width == 0) width = 79;
    if (first_) top_ = info.dwCursorPosition.Y;
    COORD start{0, top_};
    if (!SetConsoleCursorPosition(output_, start)) return Failed(GetLastError());
    std::wstring text;
    size_t rows = lines.size() > lastLines_ ? lines.size() : lastLines_;
    for (size_t i = 0; i < rows; ++i) {
        std::wstring row = i < lines.size() ? lines[i].substr(0, width) : L"";
        row.append(width - row.size(), L' ');
        text += row + L"\n";
    }
    if (!Write(text)) return false;
    // Where the table really starts: the console scrolls when it reaches the buffer's end.
    if (!GetConsoleScreenBufferInfo(output_, &info)) return Failed(GetLastError());
    top_ = static_cast<SHORT>(info.dwCursorPosition.Y - static_cast<SHORT>(rows));
    if (top_ < 0) top_ = 0;
    lastLines_ = lines.size();
    COORD end{0, static_cast<SHORT>(top_ + static_cast<SHORT>(lines.size()))};
    SetConsoleCursorPosition(output_, end);
    return true;
}
