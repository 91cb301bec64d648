// The view's names and base priorities: the base priorities against the table that Windows
// documents for every class and level, and the names against the entries of Mirdun's lists,
// where a learner chooses them.
#include <gtest/gtest.h>

#include <cstring>

#include "PriorityTables.h"
#include "Priorities.h"

TEST(VigiaPriorities, BasePriorityOfEachClassAndLevelIsTheDocumentedOne) {
    const int levels[] = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                          THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                          THREAD_PRIORITY_TIME_CRITICAL};
    struct Row {
        DWORD priorityClass;
        int base[7];  // at each level above, from IDLE to TIME_CRITICAL
    } table[] = {
        {IDLE_PRIORITY_CLASS, {1, 2, 3, 4, 5, 6, 15}},
        {BELOW_NORMAL_PRIORITY_CLASS, {1, 4, 5, 6, 7, 8, 15}},
        {NORMAL_PRIORITY_CLASS, {1, 6, 7, 8, 9, 10, 15}},
        {ABOVE_NORMAL_PRIORITY_CLASS, {1, 8, 9, 10, 11, 12, 15}},
        {HIGH_PRIORITY_CLASS, {1, 11, 12, 13, 14, 15, 15}},
        {REALTIME_PRIORITY_CLASS, {16, 22, 23, 24, 25, 26, 31}},
    };
    for (const Row& row : table)
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(BasePriority(row.priorityClass, levels[i]), row.base[i])
                << PriorityClassName(row.priorityClass) << " at " << PriorityLevelName(levels[i]);
    // The real-time class also takes the levels between, -7 to 6.
    for (int level = -7; level <= 6; ++level)
        EXPECT_EQ(BasePriority(REALTIME_PRIORITY_CLASS, level), 24 + level) << level;
    EXPECT_EQ(BasePriority(0, THREAD_PRIORITY_NORMAL), 0) << "no class, no base priority";
}

TEST(VigiaPriorities, NamesAreThoseOfMirdunsLists) {
    for (const PriorityClassRow& row : PriorityClassTable) {
        ASSERT_TRUE(PriorityClassName(row.priorityClass)) << row.text;
        EXPECT_STREQ(PriorityClassName(row.priorityClass), row.text);
    }
    for (const ThreadPriorityRow& row : ThreadPriorityTable) {
        ASSERT_TRUE(PriorityLevelName(row.level)) << row.text;
        EXPECT_STREQ(PriorityLevelName(row.level), row.text);
    }
    EXPECT_EQ(PriorityLevelName(3), nullptr) << "a real-time level without a name";
}
