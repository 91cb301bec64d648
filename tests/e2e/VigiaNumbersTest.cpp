// The view's numbers and states against what the system itself reports of the same threads and
// processes: processor times, shares and intervals beside the kernel's own counts, states beside
// what the kernel saw a thread do, exit codes, and children that live a fraction of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Driver.h"

namespace {

std::wstring W(const char* text) { return From1252(text); }
std::string Number(DWORD n) { return std::to_string(n); }

ULONGLONG Value(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

ULONGLONG SystemTimeNow() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return Value(now);
}

// A record's time, "2026-12-25T14:40:35.123Z", in the system's 100 ns units; 0 when it is not one.
ULONGLONG RecordTime(const std::wstring& text) {
    SYSTEMTIME t{};
    unsigned year, month, day, hour, minute, second, ms;
    if (swscanf(text.c_str(), L"%4u-%2u-%2uT%2u:%2u:%2u.%3uZ", &year, &month, &day, &hour, &minute, &second, &ms) != 7)
        return 0;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    FILETIME file;
    return SystemTimeToFileTime(&t, &file) ? Value(file) : 0;
}

// The system counts processor time in clock ticks (15.6 ms on Windows, 10 ms on Linux).
constexpr double kTwoTicks = 2 * 156250.0;

// The kernel's count of one thread's processor time, read again and again by the test, each
// reading with its moment.
class KernelCount {
public:
    explicit KernelCount(DWORD threadId) : thread_(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, threadId)) {}
    ~KernelCount() {
        if (thread_) CloseHandle(thread_);
    }
    KernelCount(const KernelCount&) = delete;
    KernelCount& operator=(const KernelCount&) = delete;

    bool Opened() const { return thread_ != nullptr; }
    void Read() {
        FILETIME created, exited, kernel, user;
        ULONGLONG before = SystemTimeNow();
        if (!GetThreadTimes(thread_, &created, &exited, &kernel, &user)) return;
        readings_.push_back({before, SystemTimeNow(), Value(kernel) + Value(user)});
    }
    // The count at the last reading begun before `at`, or -1.
    double Before(ULONGLONG at) const {
        double count = -1;
        for (const Reading& r : readings_)
            if (r.end <= at) count = static_cast<double>(r.count);
        return count;
    }
    // The count at the first reading begun after `at`, or -1.
    double After(ULONGLONG at) const {
        for (const Reading& r : readings_)
            if (r.begin >= at) return static_cast<double>(r.count);
        return -1;
    }

private:
    struct Reading {
        ULONGLONG begin, end, count;
    };
    HANDLE thread_;
    std::vector<Reading> readings_;
};

// The records of one thread, in the order the view wrote them.
std::vector<ViewRecord> RecordsOf(const std::vector<ViewRecord>& all, DWORD threadId) {
    std::vector<ViewRecord> records;
    for (const ViewRecord& r : all)
        if (r[L"kind"] == L"thread" && r[L"id"] == std::to_wstring(threadId)) records.push_back(r);
    return records;
}

}  // namespace

// Mirdun's worker spins through three passes and its dialog's thread then waits: each reading of
// the view, beside the test's own readings of the kernel's counts around it.
TEST(VigiaNumbers, ProcessorTimesSharesAndStatesAreTheKernels) {
    using namespace mirdun;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(WaitForWaitingWorkers(app));
    const DWORD worker = ThreadNamed(app.Pid(), L"Thread1");
    const DWORD dialog = GetWindowThreadProcessId(app.Dialog(), nullptr);
    KernelCount workerCount(worker), dialogCount(dialog);
    ASSERT_TRUE(worker && workerCount.Opened() && dialogCount.Opened());
    LiveView view({"--tsv", Number(app.Pid())});
    ASSERT_TRUE(view.Started());
    auto readUntil = [&](auto done, DWORD timeoutMs) {
        DWORD start = GetTickCount();
        for (;;) {
            workerCount.Read();
            dialogCount.Read();
            if (done() || GetTickCount() - start > timeoutMs) return done();
            Sleep(5);
        }
    };
    ASSERT_TRUE(readUntil([&] { return !view.Records().empty(); }, 10000)) << "no record from the view";
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(app.Click(kStart));
        ASSERT_TRUE(readUntil([&] { return BothBarsAt(app, kPassSteps) && WaitingWorkers(app) == 2; }, 30000))
            << "pass " << pass << " did not end";
    }
    // The dialog's thread idle: enough readings for whole intervals in which it waited.
    const size_t raced = RecordsOf(view.Records(), dialog).size();
    ASSERT_TRUE(readUntil([&] { return RecordsOf(view.Records(), dialog).size() >= raced + 6; }, 15000));
    EXPECT_TRUE(view.LineFeedsOnly()) << "records end with a line feed alone";
    const std::vector<ViewRecord> all = view.Records();

    size_t provedRunning = 0, provedWaiting = 0;
    for (DWORD thread : {worker, dialog}) {
        SCOPED_TRACE(thread == worker ? "Thread1" : "the dialog's thread");
        const KernelCount& kernel = thread == worker ? workerCount : dialogCount;
        std::vector<ViewRecord> records = RecordsOf(all, thread);
        ASSERT_GE(records.size(), 6u);
        for (size_t i = 1; i + 1 < records.size(); ++i) {
            const ViewRecord &last = records[i - 1], &r = records[i], &next = records[i + 1];
            SCOPED_TRACE("reading at " + testing::PrintToString(r[L"time"]));
            ULONGLONG lastAt = RecordTime(last[L"time"]), at = RecordTime(r[L"time"]), nextAt = RecordTime(next[L"time"]);
            ASSERT_TRUE(lastAt && at && nextAt);
            // The view reads the thread after the moment its record gives, before its next one.
            double cpu = r.Number(L"cpu_100ns"), low = kernel.Before(at), high = kernel.After(nextAt);
            if (low >= 0 && high >= 0) {
                EXPECT_GE(cpu, low - kTwoTicks);
                EXPECT_LE(cpu, high + kTwoTicks);
            }
            EXPECT_EQ(r.Number(L"cpu_interval_100ns"), cpu - last.Number(L"cpu_100ns"));
            double intervalMs = r.Number(L"interval_ms");
            EXPECT_NEAR(intervalMs, static_cast<double>(at - lastAt) / 10000, 15) << "the interval is the time between readings";
            double share = 100 * r.Number(L"cpu_interval_100ns") / (intervalMs * 10000);
            EXPECT_NEAR(r.Number(L"share_percent"), share > 100 ? 100 : share, 1 + share / 200);

            bool used = r.Number(L"cpu_interval_100ns") > 0;
            if (r[L"state"] != L"suspended") {
                EXPECT_EQ(r[L"state"], used ? L"running" : L"waiting");
                EXPECT_EQ(r[L"state_text"], W(used ? "em execu\xE7\xE3o" : "em espera"));
            }
            // What the kernel surely saw: a count that grew between the two readings, or none.
            double grewAtLeast = kernel.Before(at) - kernel.After(lastAt);
            double grewAtMost = kernel.After(nextAt) - kernel.Before(lastAt);
            if (kernel.After(lastAt) >= 0 && kernel.Before(at) >= 0 && grewAtLeast > kTwoTicks) {
                // A worker that ends its pass suspends itself: it ran, and now it is suspended.
                if (r[L"state"] != L"suspended") {
                    EXPECT_EQ(r[L"state"], L"running");
                }
                EXPECT_GT(r.Number(L"share_percent"), 0);
                ++provedRunning;
            }
            if (r[L"state"] != L"suspended" && kernel.Before(lastAt) >= 0 && kernel.After(nextAt) >= 0 &&
                grewAtMost == 0) {
                EXPECT_EQ(r[L"state"], L"waiting");
                EXPECT_EQ(r[L"state_text"], W("em espera"));
                EXPECT_EQ(r[L"share_percent"], L"0.0");
                ++provedWaiting;
            }
        }
    }
    EXPECT_GT(provedRunning, 0u) << "no reading in which the kernel surely saw the worker run";
    EXPECT_GT(provedWaiting, 0u) << "no reading in which the kernel surely saw the dialog's thread wait";
}

TEST(VigiaNumbers, AWatchedProgramThatEndsShowsItsExitCode) {
    for (DWORD code : {7u, 259u}) {
        SCOPED_TRACE("exit code " + std::to_string(code));
        DialogProcess app(ExePath(bexund::kName), bexund::kName);
        ASSERT_TRUE(app.Dialog());
        LiveView view({Number(app.Pid())});
        ASSERT_NE(view.WaitForTable([](const std::wstring& t) { return ThreadRow(t, W("di\xE1logo")).has_value(); }), L"");
        ASSERT_TRUE(TerminateProcess(app.Process(), code));
        std::wstring ended = W("Bexund.exe  processo ") + std::to_wstring(app.Pid()) + W("  terminou (c\xF3" "digo ") +
                             std::to_wstring(code) + L")";
        EXPECT_NE(view.WaitForTable([&](const std::wstring& t) { return t.find(ended) != std::wstring::npos; }), L"")
            << testing::PrintToString(view.LatestTable());
    }
}

// Each child of Vorlam lives 300 ms, one after the other: the view lists every one of them.
TEST(VigiaNumbers, ChildrenThatLiveAFractionOfASecondAreSeen) {
    using namespace vorlam;
    ReportFolder reports;
    DialogProcess app(ExePath(kName), kName, {reports.Variable()});
    ASSERT_TRUE(app.Dialog());
    LiveView view({Number(app.Pid())});
    ASSERT_NE(view.WaitForTable([](const std::wstring& t) { return t.find(W("sem processos filhos")) != std::wstring::npos; }), L"");
    std::set<DWORD> children;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Create(app, ExePath("exit_after") + " 300 0"));
        DWORD child = reports.WaitForNewChild(children);
        ASSERT_NE(child, 0u) << "child " << i << " did not start";
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, child);
        if (h) {
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
    }
    size_t tables = view.TableCount();
    ASSERT_TRUE(WaitUntil([&] { return view.TableCount() >= tables + 2; }, 10000));
    // The view keeps the last six ended children: every one of these.
    std::wstring table = view.LatestTable();
    for (DWORD child : children)
        EXPECT_TRUE(ChildState(table, child).has_value()) << "child " << child << " never listed in\n"
                                                          << testing::PrintToString(table);
}

// A program that starts thousands of threads, most of which live a millisecond: many are in the
// system's list when the view takes it and have ended, or gone, by the time the view reads them.
// The view lists a thread only once it has read it running, so no row is left with an unknown
// name; the longer-lived ones are listed running, then ended with their code.
TEST(VigiaNumbers, ThreadsThatLiveAMomentLeaveNoRowOfUnknowns) {
    EndSignal go;  // the churn begins once the view watches
    ChildProcess churn = Launch(FromSystemCodePage(ExePath("thread_churn")), {{"START_EVENT", go.Variable().second}},
                                LaunchOptions().WithArguments(L"4000"));
    ASSERT_TRUE(churn.Started());
    LiveView view({"--tsv", Number(churn.Pid())});
    ASSERT_TRUE(WaitUntil([&] { return !view.Records().empty(); }, 15000)) << "no record from the view";
    go.EndOne();
    ASSERT_TRUE(churn.WaitForExit(30000));
    ASSERT_TRUE(WaitUntil([&] {
        for (const ViewRecord& r : view.Records())
            if (r[L"kind"] == L"process" && r[L"state"] == L"ended") return true;
        return false;
    }, 10000)) << "the view did not see the program end";

    // The view's first table follows a reading it does not show (the churn not begun): a thread
    // read running then may show ended in the first table.
    const std::vector<ViewRecord> records = view.Records();
    ASSERT_FALSE(records.empty());
    const std::wstring firstTable = records.front()[L"time"];
    std::set<std::wstring> seenRunning, listed, endedAfterRunning;
    for (const ViewRecord& r : records) {
        if (r[L"kind"] != L"thread") continue;
        const std::wstring id = r[L"id"];
        listed.insert(id);
        EXPECT_NE(r[L"name"], L"?") << "thread " << id << " listed with an unknown name, " << r[L"state_text"];
        if (r[L"state"] != L"ended")
            seenRunning.insert(id);
        else if (seenRunning.contains(id))
            endedAfterRunning.insert(id);
        else
            EXPECT_EQ(r[L"time"], firstTable) << "thread " << id << " listed only once it had ended";
    }
    EXPECT_GE(listed.size(), 3u) << "the main thread and some of the longer-lived ones";
    EXPECT_FALSE(endedAfterRunning.empty()) << "no thread listed running, then ended";
}
