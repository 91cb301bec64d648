// exit_after MS CODE: reports its command line, waits MS milliseconds, ends with exit code CODE.
// With EXIT_EVENT naming an event, it ends as soon as that event lets it go, if that comes first:
// a test then chooses the moment the child ends by itself.
#include <cstdlib>

#include "Report.h"

int main(int argc, char** argv) {
    ReportCommandLine();
    DWORD ms = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    UINT code = argc > 2 ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0;
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("EXIT_EVENT", name, MAX_PATH);
    HANDLE event = n > 0 && n < MAX_PATH ? OpenEventA(SYNCHRONIZE, FALSE, name) : nullptr;
    if (event)
        WaitForSingleObject(event, ms);
    else
        Sleep(ms);
    ExitProcess(code);
}
