// Which processes of the system's list are a launcher's children: process numbers are given out
// again, so a process that names the launcher's number as its parent may be the child of an
// earlier process of that number.
#include <gtest/gtest.h>

#include "SystemSnapshot.h"

TEST(VigiaChildren, OnlyAProcessCreatedAfterItsParentIsItsChild) {
    const ULONGLONG parentStart = 1000000;
    const ProcessEntry parent{32, 8, L"Vorlam.exe", {36}, parentStart};
    struct Case {
        const char* what;
        ProcessEntry candidate;
        bool child;
    } cases[] = {
        {"started after the parent", {292, 32, L"exit_after.exe", {296}, parentStart + 5000}, true},
        {"started in the parent's own tick", {292, 32, L"exit_after.exe", {296}, parentStart}, true},
        {"left by an earlier process of the parent's number", {292, 32, L"exit_after.exe", {296}, parentStart - 1}, false},
        {"another parent's", {292, 40, L"exit_after.exe", {296}, parentStart + 5000}, false},
        {"the parent itself", parent, false},
        {"a start the system does not give yet", {292, 32, L"", {296}, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsChildOf(c.candidate, parent), c.child) << c.what;
    ProcessEntry parentWithoutTime = parent;
    parentWithoutTime.created = 0;
    EXPECT_TRUE(IsChildOf(cases[2].candidate, parentWithoutTime)) << "a parent whose start is unknown";
}
