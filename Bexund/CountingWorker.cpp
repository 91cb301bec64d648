#include "CountingWorker.h"

#include <windows.h>

#include "Controls.h"

// The worker may be stopped at any instruction, so it uses nothing that takes a lock: no heap,
// no stdio, no locale. Digits are written by hand into a stack buffer.
void FormatCount(int value, char* text) {
    char digits[11];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *text++ = '-';
    while (n) *text++ = digits[--n];
    *text = '\0';
}

unsigned CountingWorker(void* parameter) {
    ListBox list;
    list.hwnd = static_cast<HWND>(parameter);
    int count = 0;
    char text[12];
    for (;;) {
        Sleep(1000);
        ++count;
        FormatCount(count, text);
        AddListEntry(list, text);
    }
}
