/*
 * Two constant tables, one keyed by priority class and one by thread level, are searched row by
 * row for names and numbers. BasePriority builds on the class search: it takes the class's base,
 * adds the level as an offset and keeps the sum inside the class's half of the range. A value
 * found in no row gives null or 0, so a caller must test the result before using it.
 */
#include "Priorities.h"

namespace {

struct ClassRow {
    DWORD priorityClass;
    const char* name;
    int base;
};

constexpr ClassRow kClasses[] = {
    {IDLE_PRIORITY_CLASS, "IDLE_PRIORITY", 4},
    {BELOW_NORMAL_PRIORITY_CLASS, "BELOW_NORMAL_PRIORITY", 6},
    {NORMAL_PRIORITY_CLASS, "NORMAL_PRIORITY", 8},
    {ABOVE_NORMAL_PRIORITY_CLASS, "ABOVE_NORMAL_PRIORITY", 10},
    {HIGH_PRIORITY_CLASS, "HIGH_PRIORITY", 13},
    {REALTIME_PRIORITY_CLASS, "REAL_TIME", 24},
};

struct LevelRow {
    int level;
    const char* name;
};

constexpr LevelRow kLevels[] = {
    {THREAD_PRIORITY_TIME_CRITICAL, "TIME_CRITICAL"}, {THREAD_PRIORITY_HIGHEST, "HIGHEST"},
    {THREAD_PRIORITY_ABOVE_NORMAL, "ABOVE_NORMAL"},   {THREAD_PRIORITY_NORMAL, "NORMAL"},
    {THREAD_PRIORITY_BELOW_NORMAL, "BELOW_NORMAL"},   {THREAD_PRIORITY_LOWEST, "LOWEST"},
    {THREAD_PRIORITY_IDLE, "IDLE"},
};

const ClassRow* FindClass(DWORD priorityClass) {
    for (const ClassRow& row : kClasses)
        if (row.priorityClass == priorityClass) return &row;
    return nullptr;
}

}  // namespace

const char* PriorityClassName(DWORD priorityClass) {
    const ClassRow* row = FindClass(priorityClass);
    return row ? row->name : nullptr;
}

int ClassBasePriority(DWORD priorityClass) {
    const ClassRow* row = FindClass(priorityClass);
    return row ? row->base : 0;
}

const char* PriorityLevelName(int level) {
    for (const LevelRow& row : kLevels)
        if (row.level == level) return row.name;
    return nullptr;
}

int BasePriority(DWORD priorityClass, int level) {
    int base = ClassBasePriority(priorityClass);
    // No row has base 0, so 0 can stand for an unknown class. Going on would make that class with
    // HIGHEST look like a real priority, 0 + 2 = 2.
    if (base == 0) return 0;
    // The real-time class has the upper half of the range to itself; every other class shares
    // the lower half, and IDLE and TIME_CRITICAL pin a thread to the ends of its half.
    bool realTime = priorityClass == REALTIME_PRIORITY_CLASS;
    int lowest = realTime ? 16 : 1, highest = realTime ? 31 : 15;
    if (level == THREAD_PRIORITY_IDLE) return lowest;
    if (level == THREAD_PRIORITY_TIME_CRITICAL) return highest;
    // NORMAL_PRIORITY with HIGHEST gives 8 + 2 = 10. HIGH_PRIORITY with HIGHEST just reaches its
    // limit, 13 + 2 = 15; a level of 5 there would give 18 and be cut to 15.
    int priority = base + level;
    return priority < lowest ? lowest : priority > highest ? highest : priority;
}
