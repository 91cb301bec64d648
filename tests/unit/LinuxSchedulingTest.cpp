// Which Linux process and task run a Windows process and thread under Wine, and what a task's
// line of /proc says: a wrong answer would give one program's thread another's priority.
#include <gtest/gtest.h>

#include "LinuxScheduling.h"

namespace {

// A line of /proc/PID/task/TID/stat with the fields that are read set, the others as Linux
// writes them for a Wine thread.
std::string StatLine(DWORD id, const std::string& name, int nice, unsigned long long start, int rtPriority,
                     int policy) {
    // After the name, the values are told apart only by their place: nice is field 19, the start
    // field 22, the real-time priority field 40 and the policy field 41. Field 18 depends on them:
    // 20 plus nice for an ordinary task, so 25 at nice 5, and -1 minus the priority for a
    // real-time one, so -16 at 15.
    return std::to_string(id) + " (" + name + ") S 3200 3228 3100 34816 3228 4194560 1423 0 0 0 12 3 0 0 " +
           std::to_string(rtPriority ? -1 - rtPriority : 20 + nice) + " " + std::to_string(nice) + " 3 0 " +
           std::to_string(start) +
           " 65000000 4000 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 1 " + std::to_string(rtPriority) + " " +
           std::to_string(policy) + " 0 0 0 0 0 0 0 0 0 0 0\n";
}

constexpr long long kSecond = 10000000;  // 100 ns units

}  // namespace

TEST(LinuxScheduling, ATaskLineGivesItsNameStartAndScheduling) {
    struct Case {
        std::string line;
        bool parsed;
        LinuxTaskStat expected;
    } cases[] = {
        {StatLine(3287, "Thread1", 0, 747393, 0, 0), true, {3287, "Thread1", 747393, 0, 0, 0}},
        {StatLine(3288, "Thread2", 0, 747393, 15, 2), true, {3288, "Thread2", 747393, 0, 15, 2}},
        {StatLine(3290, "wine (x) ) y", 5, 12, 0, 3), true, {3290, "wine (x) ) y", 12, 5, 0, 3}},
        {StatLine(3291, "", -3, 7, 0, 0), true, {3291, "", 7, -3, 0, 0}},
        {"3287 (Thread1) S 3200 3228", false, {}},
        {"", false, {}},
        {"x (Thread1) " + StatLine(1, "a", 0, 1, 0, 0).substr(6), false, {}},
    };
    // The name ends at the line's last closing parenthesis, since it may hold blanks and
    // parentheses of its own, as "wine (x) ) y" does. The refused lines are one cut short, an
    // empty one, and one complete but for an id that is no number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LinuxTaskStat stat;
        ASSERT_EQ(ParseTaskStat(c.line, &stat), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(stat.id, c.expected.id);
        EXPECT_EQ(stat.name, c.expected.name);
        EXPECT_EQ(stat.startTicks, c.expected.startTicks);
        EXPECT_EQ(stat.nice, c.expected.nice);
        EXPECT_EQ(stat.rtPriority, c.expected.rtPriority);
        EXPECT_EQ(stat.policy, c.expected.policy);
    }
}

TEST(LinuxScheduling, AWindowsProcessIsTheOneLinuxProcessThatMayBeIt) {
    const ULONGLONG boot = 134426831845469129ULL;
    const ULONGLONG created = boot + 7475 * static_cast<ULONGLONG>(kSecond);  // Windows' side of the process
    auto at = [&](long long offset) {  // a Linux start, in ticks, `offset` 100 ns units from it
        // One tick is 100000 units, or 10 ms, so created itself falls at tick 747500 and an offset
        // of -0.2 s at 747480. The sum is signed because offsets can be negative.
        return static_cast<ULONGLONG>((static_cast<long long>(created - boot) + offset) / 100000);
    };
    // windowsLeft counts the program's Windows processes still without a match; an expected 0
    // means no decision. With one left on each side the start does not matter, even 19 s off.
    // Otherwise exactly one candidate must be near: 0.9 s before counts, 10 s before or 3 s after
    // does not, and two near ones, 0.2 s and 2 s before, give 0.
    struct Case {
        const char* what;
        std::vector<LinuxCandidate> candidates;
        size_t windowsLeft;
        DWORD expected;
    } cases[] = {
        {"the one left of each, whatever its start", {{3228, at(-19 * kSecond)}}, 1, 3228},
        {"started from Linux, 0.9 s before the server knew it", {{3228, at(-9 * kSecond / 10)}}, 2, 3228},
        {"started by a lab program, just after", {{3228, at(kSecond / 20)}}, 2, 3228},
        {"the nearer of two, the other long before", {{3100, at(-60 * kSecond)}, {3228, at(-kSecond / 5)}}, 1, 3228},
        {"the other started later, after this one's", {{3228, at(-kSecond / 5)}, {3300, at(5 * kSecond)}}, 2, 3228},
        {"two started within the same seconds", {{3228, at(-kSecond / 5)}, {3229, at(-2 * kSecond)}}, 2, 0},
        {"two left of each, neither near", {{3228, at(-10 * kSecond)}, {3300, at(3 * kSecond)}}, 2, 0},
        {"one, not near, and another Windows process of the program without its own",
         {{3228, at(-10 * kSecond)}}, 2, 0},
        {"none at all", {}, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchLinuxProcess(created, boot, c.candidates, c.windowsLeft), c.expected) << c.what;
}

TEST(LinuxScheduling, AThreadIsTheTaskThatAloneCarriesItsName) {
    const std::wstring program = L"Mirdun.exe";
    const std::vector<LinuxTaskStat> tasks = {
        {3228, "Mirdun.exe", 1, 0, 0, 0}, {3287, "Thread1", 2, 0, 0, 0}, {3288, "Thread2", 2, 0, 0, 0},
        {3289, "wine_threadpool", 3, 0, 0, 0}, {3290, "wine_threadpool", 3, 0, 0, 0}};
    // Results stand in the order of the threads given. The thread with the lowest second number
    // counts as the first wherever it is listed, and without a description it goes by the
    // program's name. A name must belong to one thread and one task alone, or the result is 0.
    struct Case {
        const char* what;
        std::vector<ThreadToFind> threads;
        std::vector<DWORD> expected;
    } cases[] = {
        {"the first thread by the program's name, workers by their descriptions",
         {{L"Thread2", 30}, {L"", 10}, {L"Thread1", 20}},
         {3288, 3228, 3287}},
        {"a thread without a description that is not the first",
         {{L"", 10}, {L"", 20}},
         {3228, 0}},
        {"two threads of one description", {{L"", 10}, {L"Thread1", 20}, {L"Thread1", 30}}, {3228, 0, 0}},
        {"a name that two tasks carry", {{L"", 10}, {L"wine_threadpool", 20}}, {3228, 0}},
        {"a description that no task carries yet", {{L"", 10}, {L"Thread3", 20}}, {3228, 0}},
        {"a first thread that was given a description", {{L"Thread1", 10}}, {3287}},
        {"a description longer than Linux keeps",
         {{L"", 10}, {L"Thread1 of lane one", 20}},
         {3228, 0}},
    };
    for (const Case& c : cases) {
        std::vector<DWORD> found = MatchTasks(ExpectedTaskNames(program, c.threads), tasks);
        EXPECT_EQ(found, c.expected) << c.what;
    }
    // Linux keeps 15 characters of a task's name, so a longer description is cut to that length.
    EXPECT_EQ(LinuxTaskName(L"Thread1 of lane one"), "Thread1 of lane");
    EXPECT_EQ(LinuxTaskName(L"Thread1 of lane one").size(), 15u);
}

TEST(LinuxScheduling, EachWindowsBasePriorityIsAskedAsThatRoundRobinPriority) {
    // Bases 1 to 31 map to themselves, while 0 and 32, just outside, give 0. kBridgePriority lies
    // above 31, so no priority from this mapping outranks it.
    for (int base = 1; base <= 31; ++base) EXPECT_EQ(RoundRobinPriorityFor(base), base);
    EXPECT_EQ(RoundRobinPriorityFor(0), 0);
    EXPECT_EQ(RoundRobinPriorityFor(32), 0);
    EXPECT_GT(kBridgePriority, RoundRobinPriorityFor(31));
}
