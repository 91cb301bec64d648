/*
 * Converts between list positions and Windows priority values, using a row's index in its table as
 * the entry's index in the combo box. Reading a choice checks the bounds, then takes the row's
 * value; showing a value searches the rows and selects the match. The lists must therefore hold
 * their entries in table order.
 */
#include "PriorityTables.h"

#include <iterator>

namespace {

template <class Table>
bool InTable(const Table& table, int index) {
    return index >= 0 && index < static_cast<int>(std::size(table));
}

}  // namespace

std::optional<DWORD> PriorityClassAt(int index) {
    if (!InTable(PriorityClassTable, index)) return std::nullopt;
    return PriorityClassTable[index].priorityClass;
}

std::optional<int> ThreadPriorityAt(int index) {
    if (!InTable(ThreadPriorityTable, index)) return std::nullopt;
    return ThreadPriorityTable[index].level;
}

int PriorityClassIndex(DWORD priorityClass) {
    for (int i = 0; i < static_cast<int>(std::size(PriorityClassTable)); ++i)
        if (PriorityClassTable[i].priorityClass == priorityClass) return i;
    return -1;
}

// THREAD_PRIORITY_NORMAL, value 0, gives index 3; index 0 is TIME_CRITICAL.
int ThreadPriorityIndex(int level) {
    for (int i = 0; i < static_cast<int>(std::size(ThreadPriorityTable)); ++i)
        if (ThreadPriorityTable[i].level == level) return i;
    return -1;
}

void ShowPriorityClass(ComboBox classList, DWORD priorityClass) {
    int index = PriorityClassIndex(priorityClass);
    if (index >= 0) SelectListEntry(classList, index);
}

void ShowThreadPriority(ComboBox priorityList, int level) {
    int index = ThreadPriorityIndex(level);
    if (index >= 0) SelectListEntry(priorityList, index);
}
