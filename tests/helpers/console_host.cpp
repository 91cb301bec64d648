// console_host ROWS COLUMNS DUMPFILE [option ...] COMMAND [ARGUMENT ...]: runs the command in a
// console of its own whose window shows ROWS rows of COLUMNS columns, and every 100 ms writes the
// rows that the window shows to DUMPFILE: UTF-8, a line for each row, its trailing blanks
// trimmed, written to DUMPFILE.tmp and renamed into place, so that a reader never sees half a dump.
//   --buffer ROWS   the screen buffer's height (by default the window's): room above and below
//   --lines N       writes N lines before the command starts, as a shell's earlier output would
//   --resize ROWS   each time the event named by RESIZE_EVENT is set, the window takes the next of
//                   these heights (the option is given once for each), the buffer too when it had
//                   the window's height
// The command ends with the host: when the event named by EXIT_EVENT is set, or when the host is
// ended (the command is in a job that dies with it). When the command ends by itself, the host
// writes a last dump and ends with the command's exit code.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

SHORT Number(const char* text) { return static_cast<SHORT>(std::strtol(text, nullptr, 10)); }

HANDLE EventFromEnvironment(const char* variable) {
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(variable, name, MAX_PATH);
    return n > 0 && n < MAX_PATH ? OpenEventA(SYNCHRONIZE, FALSE, name) : nullptr;
}

// The window at `rows` rows of `columns`, keeping its top where the buffer has room. The window
// must lie within the buffer at every step: first the smaller of both, then the buffer, then the
// window.
void SetSize(HANDLE output, SHORT rows, SHORT columns, SHORT bufferRows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    SMALL_RECT small{0, 0, static_cast<SHORT>(std::min<SHORT>(columns, info.dwSize.X) - 1),
                     static_cast<SHORT>(std::min<SHORT>(rows, info.dwSize.Y) - 1)};
    SetConsoleWindowInfo(output, TRUE, &small);
    SetConsoleScreenBufferSize(output, COORD{columns, bufferRows});
    SHORT top = std::min<SHORT>(info.srWindow.Top, static_cast<SHORT>(bufferRows - rows));
    SMALL_RECT window{0, top, static_cast<SHORT>(columns - 1), static_cast<SHORT>(top + rows - 1)};
    SetConsoleWindowInfo(output, TRUE, &window);
}

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// The window's rows as they stood at one moment: one read of the whole window, which the console
// answers between two writes of the command's, never in the middle of one.
void Dump(HANDLE output, const std::string& path) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    SMALL_RECT window = info.srWindow;
    const SHORT width = static_cast<SHORT>(window.Right - window.Left + 1);
    const SHORT height = static_cast<SHORT>(window.Bottom - window.Top + 1);
    std::vector<CHAR_INFO> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!ReadConsoleOutputW(output, cells.data(), COORD{width, height}, COORD{0, 0}, &window)) return;
    std::string text;
    for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
        std::wstring line;
        for (size_t column = 0; column < static_cast<size_t>(width); ++column)
            line += cells[row * static_cast<size_t>(width) + column].Char.UnicodeChar;
        line.erase(line.find_last_not_of(L' ') + 1);
        text += Utf8(line) + "\n";
    }
    std::string temporary = path + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const BOOL whole =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    // A reader holding the last dump open may refuse the rename: the next dump comes soon.
    if (whole) MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const SHORT rows = Number(argv[1]), columns = Number(argv[2]);
    const std::string dump = argv[3];
    SHORT bufferRows = rows;
    bool bufferOfItsOwn = false;
    int lines = 0;
    std::vector<SHORT> resizes;
    int at = 4;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (std::strcmp(argv[at], "--buffer") == 0) {
            bufferRows = Number(argv[at + 1]);
            bufferOfItsOwn = true;
        } else if (std::strcmp(argv[at], "--lines") == 0) {
            lines = Number(argv[at + 1]);
        } else if (std::strcmp(argv[at], "--resize") == 0) {
            resizes.push_back(Number(argv[at + 1]));
        } else {
            return 2;
        }
    }
    if (at >= argc) return 2;
    std::string commandLine;
    for (int i = at; i < argc; ++i) commandLine += (i > at ? " \"" : "\"") + std::string(argv[i]) + "\"";

    FreeConsole();
    if (!AllocConsole()) return 3;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) return 3;
    SetSize(output, rows, columns, bufferRows);
    for (int i = 1; i <= lines; ++i) {
        std::wstring line = L"antes " + std::to_wstring(i) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &child))
        return 4;
    if (job) AssignProcessToJobObject(job, child.hProcess);
    ResumeThread(child.hThread);

    HANDLE end = EventFromEnvironment("EXIT_EVENT");
    HANDLE resize = EventFromEnvironment("RESIZE_EVENT");
    size_t nextResize = 0;
    for (;;) {
        Dump(output, dump);
        HANDLE waits[3] = {child.hProcess, end ? end : child.hProcess, resize ? resize : child.hProcess};
        DWORD woke = WaitForMultipleObjects(3, waits, FALSE, 100);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 1) {
            TerminateProcess(child.hProcess, 1);
            return 0;
        }
        if (woke == WAIT_OBJECT_0 + 2 && nextResize < resizes.size()) {
            SHORT height = resizes[nextResize++];
            SetSize(output, height, columns, bufferOfItsOwn ? bufferRows : height);
        }
    }
    Dump(output, dump);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    return static_cast<int>(code);
}
