#include "CountingWorker.h"

#include <windows.h>

#include "Controls.h"
#include "DecimalText.h"

// The worker may be stopped at any instruction, so it uses nothing that takes a lock: no heap,
// no stdio, no locale. The text lives on its stack.
unsigned CountingWorker(void* parameter) {
    ListBox list;
    list.hwnd = static_cast<HWND>(parameter);
    int count = 0;
    char text[kDecimalTextSize];
    for (;;) {
        Sleep(1000);
        ++count;
        FormatDecimal(count, text);
        AddListEntry(list, text);
    }
}
