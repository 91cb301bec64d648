#pragma once
// Writes each table to the standard output. In a console, as UTF-16 (WriteConsoleW, whatever
// the console's code page), over the table before it; to a pipe or a file, as UTF-8 with CRLF
// line ends, one table after the other, each after an empty line.
#include <windows.h>

#include <string>
#include <vector>

class ConsoleOutput {
public:
    explicit ConsoleOutput(DWORD standardHandle = STD_OUTPUT_HANDLE);

    // False once the output is gone (a closed pipe): nobody reads any more.
    bool Show(const std::vector<std::wstring>& lines);
    // The lines after what was written before, never in place; to a pipe or a file each ends
    // with a line feed alone, for scripts.
    bool Append(const std::vector<std::wstring>& lines);

private:
    bool ShowInConsole(const std::vector<std::wstring>& lines);
    bool ShowInStream(const std::vector<std::wstring>& lines);
    bool WriteUtf8(const std::wstring& text);

    HANDLE output_;
    bool console_;
    bool first_ = true;
    SHORT top_ = 0;         // the console row where the last table starts
    size_t lastLines_ = 0;  // and how many rows it took
};
