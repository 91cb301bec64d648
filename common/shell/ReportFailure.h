#pragma once
#include <windows.h>

constexpr int kFailureTextSize = 200;

// "message: error" with the error as a signed 32-bit decimal.
void FormatFailure(char (&buffer)[kFailureTextSize], const char* message, DWORD error);

// Shows the message with the calling thread's last error, read before anything else.
void ReportFailure(const char* message);
