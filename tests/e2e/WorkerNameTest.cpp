// The workers' names, "Thread1" and "Thread2", as Windows' side reads them (each thread's
// description) and as Linux's does under Wine (each task's name in Linux's /proc).
#include <gtest/gtest.h>

#include <algorithm>

#include "Driver.h"

namespace {

// A copy of the program in a folder of its own, so that its Linux process is told from those of
// other tests by its command line. Its members end in reverse: the program, the copy, the folder.
struct OwnCopy {
    ScratchFolder folder;
    std::string path;
    CopiedFile copy;
    DialogProcess app;

    explicit OwnCopy(const char* program)
        : path(folder.Path() + "\\" + program + ".exe"),
          copy(FromSystemCodePage(ExePath(program)), FromSystemCodePage(path)),
          app(copy.Path(), program) {}
};

}  // namespace

TEST(WorkerNames, EachWorkerCarriesItsSlotsOrLanesNameOnBothSides) {
    struct Case {
        const char* program;
        std::vector<int> clicks;  // what makes both workers
    } cases[] = {
        {bexund::kName, {bexund::kSlots[0].create, bexund::kSlots[1].create}},
        // The lanes' workers exist from the start; a new worker in slot 1 is named again.
        {mirdun::kName, {}},
        {bexund::kName,
         {bexund::kSlots[0].create, bexund::kSlots[1].create, bexund::kSlots[0].terminate, bexund::kSlots[0].create}},
    };
    const std::vector<std::wstring> descriptions = {L"", L"Thread1", L"Thread2"};  // the dialog's thread has none
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        OwnCopy copy(c.program);
        ASSERT_TRUE(copy.app.Dialog());
        for (int id : c.clicks) ASSERT_TRUE(copy.app.ClickAndWait(id)) << id;
        ASSERT_EQ(WaitForThreadCount(copy.app.Pid(), 3), 3u);
        EXPECT_EQ(ThreadDescriptions(copy.app.Pid()), descriptions)
            << "after " << c.clicks.size() << " clicks";

        if (!RunsUnderWine()) continue;
        // A worker gives its Linux thread the name at its own start-up, which may come later.
        std::vector<std::string> linux;
        auto named = [&](const char* name) { return std::count(linux.begin(), linux.end(), name); };
        WaitUntil([&] {
            const DWORD linuxPid = LinuxPidOf(copy.path);
            linux = linuxPid ? LinuxTaskNames(linuxPid) : std::vector<std::string>{};
            return named("Thread1") == 1 && named("Thread2") == 1;
        }, kTimeout.shows);
        ASSERT_FALSE(linux.empty()) << "no Linux process for " << copy.path;
        EXPECT_EQ(named("Thread1"), 1) << testing::PrintToString(linux);
        EXPECT_EQ(named("Thread2"), 1) << testing::PrintToString(linux);
    }
}
