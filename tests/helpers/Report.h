#pragma once
// Children that the tests start through the programs report what they received in the folder
// named by kReportFolderVariable: <pid>.txt holds their command line exactly. It is written as
// <pid>.tmp and then renamed, so a .txt is always whole.
#include <windows.h>

#include <cstdio>

inline constexpr char kReportFolderVariable[] = "PROBE_DIR";
inline constexpr char kUnfinishedReport[] = ".tmp", kFinishedReport[] = ".txt";

inline void ReportCommandLine() {
    char folder[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(kReportFolderVariable, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    char temp[MAX_PATH + 32], final[MAX_PATH + 32];
    std::snprintf(temp, sizeof temp, "%s\\%lu%s", folder, GetCurrentProcessId(), kUnfinishedReport);
    std::snprintf(final, sizeof final, "%s\\%lu%s", folder, GetCurrentProcessId(), kFinishedReport);
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const char* line = GetCommandLineA();
    DWORD written = 0;
    WriteFile(h, line, lstrlenA(line), &written, nullptr);
    CloseHandle(h);
    MoveFileA(temp, final);  // appears whole
}
