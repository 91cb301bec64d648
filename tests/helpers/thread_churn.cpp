// thread_churn MS: for MS milliseconds starts threads one after another, most of which end within
// a millisecond, and every fiftieth of which lives 400 ms; then ends with code 0. With START_EVENT
// naming an event, it begins once that event lets it go (within 30 s). The short ones
// are in the system's list of threads for moments only: a watcher that lists the list's threads
// finds many of them gone, or ended, by the time it reads them.
#include <windows.h>

#include <cstdlib>

#include "Report.h"

namespace {

DWORD WINAPI Short(void*) { return 0; }

DWORD WINAPI Long(void*) {
    Sleep(400);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ReportCommandLine();
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("START_EVENT", name, MAX_PATH);
    if (HANDLE go = n > 0 && n < MAX_PATH ? OpenEventA(SYNCHRONIZE, FALSE, name) : nullptr) {
        WaitForSingleObject(go, 30000);
        CloseHandle(go);
    }
    DWORD ms = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    DWORD start = GetTickCount();
    for (unsigned n = 0; GetTickCount() - start < ms; ++n) {
        HANDLE thread = CreateThread(nullptr, 0, n % 50 == 0 ? Long : Short, nullptr, 0, nullptr);
        if (thread) CloseHandle(thread);
        if (n % 8 == 0) Sleep(1);
    }
    Sleep(500);  // the last long-lived one ends first
    return 0;
}
