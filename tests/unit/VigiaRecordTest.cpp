// The view's records for scripts: the header that names the fields, and each process, thread and
// child as one line of tab-separated fields with the numbers behind the table's words.
#include <gtest/gtest.h>

#include <sstream>

#include "RecordText.h"
#include "TableText.h"

namespace {

// Keeps empty fields, the one after a final tab included, so a line with three tabs gives four
// fields. The comparison of column counts depends on this, as several of the expected lines end in
// empty fields.
std::vector<std::wstring> Fields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::wstring field;
    for (wchar_t c : line) {
        if (c == L'\t') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

}  // namespace

TEST(VigiaRecords, EachRowCarriesTheReadingsTimeItsWordsAndItsNumbers) {
    const std::wstring header = RecordHeader();
    EXPECT_EQ(header,
              L"time\tinterval_ms\tkind\tprocess\tprogram\tid\tname\tdialog\tstate\tstate_text\tsuspend_count\t"
              L"exit_code\terror\tpriority_class\tclass_name\tclass_base\tlevel\tlevel_name\tbase_priority\t"
              L"cpu_100ns\tcpu_interval_100ns\tshare_percent\tlinux_task\tlinux_policy\tlinux_priority\tlinux_nice\t"
              L"linux_bridge");

    Frame frame;
    frame.intervalMs = 250;
    frame.bridge = LinuxBridge::Applied;
    // The third member is the day of the week, which SystemTimeToFileTime ignores; the time is
    // UTC.
    SYSTEMTIME at{2026, 12, 5, 25, 14, 40, 35, 123};
    FILETIME file;
    ASSERT_TRUE(SystemTimeToFileTime(&at, &file));
    // Joins the two halves into one count of 100 ns units.
    frame.readAt = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;

    ProcessRow mirdun;
    mirdun.id = 40;
    mirdun.program = L"Mirdun.exe";
    mirdun.state = ProcessState::Live;
    mirdun.priorityClass = HIGH_PRIORITY_CLASS;
    ThreadRow racer;
    racer.id = 272;
    // The tab, carriage return and line feed each come out as a blank, so the name ends in two
    // blanks and cannot split a field or a line.
    racer.description = L"Thread\t1\r\n";  // any text another program set
    racer.descriptionKnown = true;
    racer.state = ThreadState::Running;
    racer.levelKnown = true;
    racer.level = THREAD_PRIORITY_LOWEST;
    racer.timeKnown = true;
    racer.processorTime = 8300000;
    // 250 ms are 2500000 units of 100 ns, so 2357500 used make 94.3 percent, held as 943 tenths.
    racer.usedInInterval = 2357500;
    racer.shareTenths = 943;
    racer.linuxTask = 3287;
    racer.linuxPolicy = 2;  // SCHED_RR
    racer.linuxPriority = 11;
    ThreadRow suspended = racer;
    suspended.id = 276;
    suspended.description = L"Thread2";
    suspended.state = ThreadState::Suspended;
    suspended.suspendCount = 3;
    suspended.level = 3;  // no name; the high class keeps it at 15
    suspended.linuxTask = 3288;
    suspended.linuxPolicy = 0;
    suspended.linuxPriority = 0;
    suspended.linuxNice = 5;
    // The copy still holds racer's level, interval use, share and Linux task, but an ended
    // thread's line leaves those fields empty and keeps the total time, 8300000, beside the exit
    // code.
    ThreadRow ended = racer;
    ended.id = 280;
    ended.state = ThreadState::Ended;
    ended.exitCode = 7;
    mirdun.threads = {racer, suspended, ended};
    ChildRow child;
    child.id = 320;
    child.program = L"exit_after.exe";
    child.ended = true;
    // 259 is also the value of STILL_ACTIVE, so the end must be taken from the flag and not from
    // the code.
    child.exitCode = 259;
    mirdun.children = {child};
    ProcessRow gone;
    gone.id = 48;
    gone.program = L"Bexund.exe";
    gone.state = ProcessState::Ended;
    gone.exitCode = 7;
    frame.processes = {mirdun, gone};

    const std::wstring time = L"2026-12-25T14:40:35.123Z\t250\t";
    // Each process is followed by its threads and then its children. A child's own program stands
    // in the name field, while the process and program fields stay those of its parent. The bridge
    // is given on process lines alone.
    const std::vector<std::wstring> expected = {
        time + L"process\t40\tMirdun.exe\t40\t\t\tlive\tclasse HIGH_PRIORITY (base 13)\t\t\t\t128\tHIGH_PRIORITY\t13\t\t\t\t\t\t\t\t\t\t\tapplied",
        time + L"thread\t40\tMirdun.exe\t272\tThread 1  \t0\trunning\t" + From1252("em execu\xE7\xE3o") +
            L"\t\t\t\t\t\t\t-2\tLOWEST\t11\t8300000\t2357500\t94.3\t3287\trr\t11\t0\t",
        time + L"thread\t40\tMirdun.exe\t276\tThread2\t0\tsuspended\tsuspensa (3)\t3\t\t\t\t\t\t3\t\t15\t8300000\t2357500\t94.3\t3288\tother\t0\t5\t",
        time + L"thread\t40\tMirdun.exe\t280\tThread 1  \t0\tended\t" + From1252("terminada (c\xF3" "digo 7)") +
            L"\t\t7\t\t\t\t\t\t\t\t8300000\t\t\t\t\t\t\t",
        time + L"child\t40\tMirdun.exe\t320\texit_after.exe\t\tended\t" + From1252("terminado (c\xF3" "digo 259)") +
            L"\t\t259\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
        time + L"process\t48\tBexund.exe\t48\t\t\tended\t" + From1252("terminou (c\xF3" "digo 7)") +
            L"\t\t7\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tapplied",
    };
    const std::vector<std::wstring> lines = RecordLines(frame);
    EXPECT_EQ(lines, expected);
    for (const std::wstring& line : lines) EXPECT_EQ(Fields(line).size(), Fields(header).size()) << line;
}
