// exit_on_event NAME CODE: reports its command line, waits (up to a minute) until the event NAME
// is set, then ends with exit code CODE. A test ends it when it has seen it running.
#include <cstdlib>

#include "Report.h"

int main(int argc, char** argv) {
    ReportCommandLine();
    HANDLE event = argc > 1 ? CreateEventA(nullptr, TRUE, FALSE, argv[1]) : nullptr;
    UINT code = argc > 2 ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0;
    if (event) WaitForSingleObject(event, 60000);
    ExitProcess(code);
}
