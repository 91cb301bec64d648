/*
 * Shows a message box with the caller's text and the last system error as a number.
 */
#include "ReportFailure.h"

#include <cstdio>

#include "Application.h"

void FormatFailure(char (&buffer)[kFailureTextSize], const char* message, DWORD error) {
    std::snprintf(buffer, sizeof buffer, "%s: %d", message, static_cast<int>(error));
}

void ReportFailure(const char* message) {
    // Read first, because any later call may overwrite the thread's last error.
    DWORD error = GetLastError();
    char buffer[kFailureTextSize];
    FormatFailure(buffer, message, error);
    ShowMessage(buffer, MB_OK, 0);
}
