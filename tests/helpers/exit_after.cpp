// exit_after MS CODE: reports its command line, waits MS milliseconds, ends with exit code CODE.
#include <cstdlib>

#include "Report.h"

int main(int argc, char** argv) {
    ReportCommandLine();
    DWORD ms = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    UINT code = argc > 2 ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0;
    Sleep(ms);
    ExitProcess(code);
}
