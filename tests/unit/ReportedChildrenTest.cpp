// The clean-up of children that reported: the system gives a process's number out again once it
// has ended, and the clean-up must not end whichever program holds it now.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "Driver.h"

TEST(ReportedChildren, OnlyTheChildThatWroteTheReportIsEnded) {
    const std::wstring helper = FromSystemCodePage(ExePath("exit_after"));
    ReportFolder reports;
    ChildProcess child = Launch(helper, {reports.Variable()}, LaunchOptions().WithArguments(L"60000 0"));
    ASSERT_EQ(reports.WaitFor(1).size(), 1u);

    // A program that took the number of a child that ended after its report: here one started
    // after a report dated back to before it.
    ChildProcess other = Launch(helper, {}, LaunchOptions().WithArguments(L"60000 0"));
    ASSERT_TRUE(other.Started());
    ReportFolder taken;
    const std::string report = taken.Path() + "\\" + std::to_string(other.Pid()) + ".txt";
    std::ofstream(report) << "an ended child";
    HANDLE file = CreateFileA(report.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(other.Handle(), &created, &exited, &kernel, &user));
    ULARGE_INTEGER earlier{{created.dwLowDateTime, created.dwHighDateTime}};
    earlier.QuadPart -= 10'000'000;  // a second before it started
    FILETIME written{earlier.LowPart, earlier.HighPart};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    taken.EndChildren();
    reports.EndChildren();
    EXPECT_TRUE(child.WaitForExit(kTimeout.exit)) << "the child that reported runs on";
    EXPECT_FALSE(other.WaitForExit(500)) << "the program holding an ended child's number was ended";
}
