#include "ConsoleOutput.h"

ConsoleOutput::ConsoleOutput(DWORD standardHandle) : output_(GetStdHandle(standardHandle)) {
    DWORD mode = 0;
    console_ = GetConsoleMode(output_, &mode) != FALSE;
}

bool ConsoleOutput::Show(const std::vector<std::wstring>& lines) {
    bool shown = console_ ? ShowInConsole(lines) : ShowInStream(lines);
    first_ = false;
    return shown;
}

bool ConsoleOutput::Append(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + (console_ ? L"\r\n" : L"\n");
    first_ = false;
    if (!console_) return WriteUtf8(text);
    DWORD written = 0;
    return WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

bool ConsoleOutput::ShowInStream(const std::vector<std::wstring>& lines) {
    std::wstring text = first_ ? L"" : L"\r\n";
    for (const std::wstring& line : lines) text += line + L"\r\n";
    return WriteUtf8(text);
}

bool ConsoleOutput::WriteUtf8(const std::wstring& text) {
    int length = static_cast<int>(text.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    return WriteFile(output_, utf8.data(), static_cast<DWORD>(bytes), &written, nullptr) && written == utf8.size();
}

// Each row is written to the window's width, so that it covers what the last table left there,
// and rows the last table had beyond this one's are blanked.
bool ConsoleOutput::ShowInConsole(const std::vector<std::wstring>& lines) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    // One column short of the width: a full row would wrap the cursor to the next one.
    size_t width = static_cast<size_t>(info.srWindow.Right - info.srWindow.Left);
    if (width == 0) width = 79;
    if (first_) top_ = info.dwCursorPosition.Y;
    COORD start{0, top_};
    if (!SetConsoleCursorPosition(output_, start)) return false;
    std::wstring text;
    size_t rows = lines.size() > lastLines_ ? lines.size() : lastLines_;
    for (size_t i = 0; i < rows; ++i) {
        std::wstring row = i < lines.size() ? lines[i].substr(0, width) : L"";
        row.append(width - row.size(), L' ');
        text += row + L"\n";
    }
    DWORD written = 0;
    if (!WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
    // Where the table really starts: the console scrolls when it reaches the buffer's end.
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    top_ = static_cast<SHORT>(info.dwCursorPosition.Y - static_cast<SHORT>(rows));
    if (top_ < 0) top_ = 0;
    lastLines_ = lines.size();
    COORD end{0, static_cast<SHORT>(top_ + static_cast<SHORT>(lines.size()))};
    SetConsoleCursorPosition(output_, end);
    return true;
}
