#pragma once
// The scheduler's names and numbers: priority classes, thread priority levels, and the base
// priority that a class and a level give together, as Windows documents it.
#include <windows.h>

// The class's name as Mirdun's class list shows it ("NORMAL_PRIORITY"), or null for a value
// that is no priority class.
const char* PriorityClassName(DWORD priorityClass);
// The class's base priority (NORMAL_PRIORITY: 8), or 0 for a value that is no priority class.
int ClassBasePriority(DWORD priorityClass);

// The level's name as Mirdun's lanes show it ("HIGHEST"), or null for a level without one (the
// real-time class also takes -7 to -3 and 3 to 6).
const char* PriorityLevelName(int level);

// The base priority of a thread at `level` in a process of `priorityClass` (1 to 31), or 0 when
// the class is unknown.
int BasePriority(DWORD priorityClass, int level);
