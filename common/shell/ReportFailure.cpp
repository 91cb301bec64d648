/*
 * Shows a failure as one line of text, built in a fixed stack buffer without the heap.
 */
#include "ReportFailure.h"

#include "Application.h"
#include "DecimalText.h"

// "%s: %d", cut like snprintf at the buffer's end.
void FormatFailure(char (&buffer)[kFailureTextSize], const char* message, DWORD error) {
    char number[kDecimalTextSize];
    FormatDecimal(static_cast<int>(error), number);
    int at = 0;
    const char* parts[] = {message, ": ", number};
    // The + 1 reserves the terminator's byte: at most 199 characters fit, so an overlong message
    // loses its own tail and the number.
    for (const char* part : parts)
        for (; *part && at + 1 < kFailureTextSize; ++part) buffer[at++] = *part;
    buffer[at] = '\0';
}

void ReportFailure(const char* message) {
    DWORD error = GetLastError();
    char buffer[kFailureTextSize];
    FormatFailure(buffer, message, error);
    ShowMessage(buffer, MB_OK, 0);
}
