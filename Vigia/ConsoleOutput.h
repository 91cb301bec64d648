#pragma once
// Writes to a standard handle. In a console, as UTF-16 (WriteConsoleW, whatever the console's
// code page); to a pipe or a file, as UTF-8. Show writes a table: in a console over the table
// before it, fitted to the window; elsewhere each table after the last, CRLF line ends, after an
// empty line. Append writes lines after whatever came before, each ending in LF outside a console.
#include <windows.h>

#include <string>
#include <vector>

class ConsoleOutput {
public:
    explicit ConsoleOutput(DWORD standardHandle = STD_OUTPUT_HANDLE);

    // False when a write failed or wrote less than it was given (a closed pipe, a full disk, a
    // closed console): Error() then tells the system's error number.
    bool Show(const std::vector<std::wstring>& lines);
    // The lines after what was written before, never in place; to a pipe or a file each ends
    // with a line feed alone, for scripts.
    bool Append(const std::vector<std::wstring>& lines);
    DWORD Error() const { return error_; }

private:
    bool ShowInConsole(const std::vector<std::wstring>& lines);
    bool Write(const std::wstring& text);
    bool Failed(DWORD error);

    HANDLE output_;
    bool console_;
    bool first_ = true;
    DWORD error_ = 0;
    SHORT top_ = 0;       // the console row where the last table starts
    SHORT lastRows_ = 0;  // and how many rows it took
};
