#pragma once
// The entries of the class list and of the lanes' priority lists, each tied to the system's value.
// Rows run from the highest scheduling precedence to the lowest, not by numeric value, so every
// lookup from a value is by exact equality.
#include <windows.h>

#include <optional>

#include "Controls.h"

struct PriorityClassRow {
    const char* text;
    DWORD priorityClass;
};

struct ThreadPriorityRow {
    const char* text;
    int level;
};

inline constexpr PriorityClassRow PriorityClassTable[] = {
    {"REAL_TIME", REALTIME_PRIORITY_CLASS},
    {"HIGH_PRIORITY", HIGH_PRIORITY_CLASS},
    {"NORMAL_PRIORITY", NORMAL_PRIORITY_CLASS},
    {"IDLE_PRIORITY", IDLE_PRIORITY_CLASS},
};

inline constexpr ThreadPriorityRow ThreadPriorityTable[] = {
    {"TIME_CRITICAL", THREAD_PRIORITY_TIME_CRITICAL},
    {"HIGHEST", THREAD_PRIORITY_HIGHEST},
    {"ABOVE_NORMAL", THREAD_PRIORITY_ABOVE_NORMAL},
    {"NORMAL", THREAD_PRIORITY_NORMAL},
    {"BELOW_NORMAL", THREAD_PRIORITY_BELOW_NORMAL},
    {"LOWEST", THREAD_PRIORITY_LOWEST},
    {"IDLE", THREAD_PRIORITY_IDLE},
};

// The value of a row; none for an index outside the table, such as CB_ERR for no selection.
std::optional<DWORD> PriorityClassAt(int index);
std::optional<int> ThreadPriorityAt(int index);

// The row holding exactly that value, or -1 when no row does.
int PriorityClassIndex(DWORD priorityClass);
int ThreadPriorityIndex(int level);

// Selects the value's entry in the list; a value in no row leaves the list as it is.
void ShowPriorityClass(ComboBox classList, DWORD priorityClass);
void ShowThreadPriority(ComboBox priorityList, int level);
