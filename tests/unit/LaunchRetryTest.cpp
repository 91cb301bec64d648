// The launcher starts a program once more when Wine itself refused the first start, and only then.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Processes.h"

TEST(LaunchRetry, OnlyWinesOwnRefusalIsTriedOnceMore) {
    struct Case {
        const char* name;
        std::vector<DWORD> results;  // what each attempt gives, in turn
        DWORD error;                 // what the launcher ends with
        size_t attempts;
    } cases[] = {
        {"started", {0}, 0, 1},
        {"refused by Wine, then started", {ERROR_INTERNAL_ERROR, 0}, 0, 2},
        {"refused by Wine twice", {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, ERROR_INTERNAL_ERROR, 2},
        {"missing file", {ERROR_FILE_NOT_FOUND, 0}, ERROR_FILE_NOT_FOUND, 1},
        {"not a program", {ERROR_BAD_EXE_FORMAT, 0}, ERROR_BAD_EXE_FORMAT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t attempts = 0;
        DWORD error = StartWithOneRetry(L"C:\\lab\\Bexund.exe", [&] {
            return attempts < c.results.size() ? c.results[attempts++] : (++attempts, DWORD{0});
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(attempts, c.attempts);
    }
}
