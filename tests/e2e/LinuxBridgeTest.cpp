// Escalona, the Windows half of the bridge to Linux's scheduler, beside the real programs: what
// it asks for each thread (read from its output, as the Linux half reads it), checked against
// Linux's own files for the tasks that it names; and the live view's Linux column against the
// same files. Run alone: the bridge serves every lab program of the prefix, and both tell Linux
// processes apart by when they started.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "Driver.h"
#include "pages/BexundPage.h"
#include "pages/MirdunPage.h"

namespace {

struct Request {
    DWORD pid, tid;
    ULONGLONG start;
    int priority;
};

// Escalona with its output read as the Linux half would.
class Bridge {
public:
    Bridge()
        : escalona_(Launch(FromSystemCodePage(ExePath("Escalona")), {},
                           LaunchOptions().WritingTo(output_.WriteEnd(), errors_.WriteEnd()))) {
        output_.CloseWriteEnd();
        errors_.CloseWriteEnd();
    }
    ~Bridge() { escalona_.End(); }  // it would serve the next test's programs
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
    const ChildProcess& Process() const { return escalona_; }
    Pipe& Output() { return output_; }

    // Every line so far.
    std::vector<std::string> Lines() {
        received_ += output_.ReadAvailable();
        std::vector<std::string> lines;
        std::istringstream in(received_.substr(0, received_.rfind('\n') + 1));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<Request> Requests() {
        std::vector<Request> requests;
        for (const std::string& line : Lines()) {
            std::istringstream in(line);
            std::string verb, policy;
            Request r{};
            if (in >> verb >> r.pid >> r.tid >> r.start >> policy >> r.priority && verb == "set" && policy == "rr")
                requests.push_back(r);
        }
        return requests;
    }
    // The priority last asked for each task of the Linux process, by the task's name.
    std::map<std::string, int> AskedOf(DWORD pid) {
        std::map<std::string, int> asked;
        for (const Request& r : Requests()) {
            const std::string name = LinuxTaskName(r.pid, r.tid);
            if (r.pid == pid && !name.empty()) asked[name] = r.priority;  // empty: the task has ended
        }
        return asked;
    }
    bool WaitUntilAsked(DWORD pid, const std::map<std::string, int>& expected, DWORD timeoutMs = kTimeout.shows) {
        return WaitUntil([&] { return AskedOf(pid) == expected; }, timeoutMs);
    }

private:
    Pipe output_, errors_;
    ChildProcess escalona_;
    std::string received_;
};

// The one Linux process of the program started since `before` (the Linux processes named after
// it then), 0 when there is not exactly one.
DWORD NewLinuxProcess(const std::string& name, const std::vector<DWORD>& before) {
    std::vector<DWORD> now = LinuxProcessesNamed(name), added;
    for (DWORD pid : now)
        if (std::find(before.begin(), before.end(), pid) == before.end()) added.push_back(pid);
    return added.size() == 1 ? added[0] : 0;
}

// Mirdun started by the test, and the one Linux process it runs as.
struct MirdunOnLinux {
    MirdunOnLinux() : MirdunOnLinux(LinuxProcessesNamed("Mirdun.exe")) {}
    explicit MirdunOnLinux(const std::vector<DWORD>& before)
        : app(ExePath(mirdun::kName), mirdun::kName), pid(NewLinuxProcess("Mirdun.exe", before)) {}
    bool Started() const { return app.Dialog() && pid != 0; }

    DialogProcess app;
    DWORD pid;  // 0 when there is not exactly one
};

}  // namespace

TEST(Escalona, EachThreadOfMirdunIsAskedItsBasePriorityOnItsOwnTaskAndFollowsEveryChoice) {
    using namespace mirdun;
    MirdunOnLinux started;
    ASSERT_TRUE(started.Started()) << "dialog " << started.app.Dialog() << ", Linux process " << started.pid;
    auto& [app, pid] = started;
    Bridge bridge;
    ASSERT_TRUE(bridge.Process().Started());
    // The dialog's thread asks HIGHEST for itself; the workers start at NORMAL.
    ASSERT_TRUE(bridge.WaitUntilAsked(pid, {{"Mirdun.exe", 10}, {"Thread1", 8}, {"Thread2", 8}}, 10000))
        << testing::PrintToString(bridge.Lines());
    for (const Request& r : bridge.Requests())
        if (r.pid == pid) {
            EXPECT_EQ(r.start, LinuxTaskStart(r.pid, r.tid)) << LinuxTaskName(r.pid, r.tid);
        }
    const std::vector<std::string> first = bridge.Lines();
    ASSERT_FALSE(first.empty());
    std::istringstream own(first[0]);
    std::string verb;
    DWORD bridgePid = 0;
    ULONGLONG bridgeStart = 0;
    ASSERT_TRUE(own >> verb >> bridgePid >> bridgeStart);
    EXPECT_EQ(verb, "bridge");
    EXPECT_EQ(LinuxTaskName(bridgePid, bridgePid), "Escalona.exe");
    EXPECT_EQ(bridgeStart, LinuxTaskStart(bridgePid, bridgePid));
    // The prefix's Wine server, which the lab's threads wait on, is named to be raised with it.
    const auto server = std::find_if(first.begin(), first.end(), [](const std::string& l) { return l.rfind("server ", 0) == 0; });
    ASSERT_NE(server, first.end()) << testing::PrintToString(first);
    std::istringstream named(*server);
    DWORD serverPid = 0;
    ULONGLONG serverStart = 0;
    ASSERT_TRUE(named >> verb >> serverPid >> serverStart);
    EXPECT_EQ(LinuxTaskName(serverPid, serverPid).rfind("wineserver", 0), 0u) << LinuxTaskName(serverPid, serverPid);
    EXPECT_EQ(serverStart, LinuxTaskStart(serverPid, serverPid));

    // Base priorities from Windows' table: class and level together.
    struct Choice {
        const char* what;
        int list, index;
        int dialog, lane1, lane2;
    } choices[] = {
        {"lane 1 TIME_CRITICAL", kLanes[0].list, kTimeCritical, 10, 15, 8},
        {"lane 2 IDLE", kLanes[1].list, kIdle, 10, 15, 1},
        {"class HIGH_PRIORITY", kClassList, kHighClass, 15, 15, 1},
        {"lane 2 ABOVE_NORMAL", kLanes[1].list, kAboveNormal, 15, 15, 14},
        {"class IDLE_PRIORITY", kClassList, 3, 6, 15, 5},
        {"lane 1 LOWEST", kLanes[0].list, kLowest, 6, 2, 5},
        {"class NORMAL_PRIORITY", kClassList, 2, 10, 6, 9},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.what);
        ChooseWithKeys(app.Dialog(), c.list, c.index);
        EXPECT_TRUE(bridge.WaitUntilAsked(pid, {{"Mirdun.exe", c.dialog}, {"Thread1", c.lane1}, {"Thread2", c.lane2}}))
            << testing::PrintToString(bridge.AskedOf(pid));
    }
    // Nothing else was asked: each line names a task of this Mirdun.
    for (const Request& r : bridge.Requests()) EXPECT_EQ(r.pid, pid);
}

TEST(Escalona, AWorkerCreatedLaterOrAgainIsFoundAndTheBridgeEndsAfterTheLastProgram) {
    using namespace bexund;
    const std::vector<DWORD> before = LinuxProcessesNamed("Bexund.exe");
    auto app = std::make_unique<DialogProcess>(ExePath(kName), kName);
    ASSERT_TRUE(app->Dialog());
    const DWORD pid = NewLinuxProcess("Bexund.exe", before);
    ASSERT_NE(pid, 0u);
    Bridge bridge;
    ASSERT_TRUE(bridge.WaitUntilAsked(pid, {{"Bexund.exe", 8}}, 10000)) << testing::PrintToString(bridge.Lines());
    ASSERT_TRUE(app->Click(kSlots[1].create));
    EXPECT_TRUE(bridge.WaitUntilAsked(pid, {{"Bexund.exe", 8}, {"Thread2", 8}}))
        << testing::PrintToString(bridge.AskedOf(pid));
    // Terminar, then Criar: the new worker takes the ended one's name, and gets its own request.
    auto thread2Tasks = [&] {
        std::vector<DWORD> tids;
        for (const Request& r : bridge.Requests())
            if (r.pid == pid && LinuxTaskName(r.pid, r.tid) == "Thread2") tids.push_back(r.tid);
        return tids;
    };
    const std::vector<DWORD> first = thread2Tasks();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(app->Click(kSlots[1].terminate));
    ASSERT_TRUE(WaitUntil([&] { return thread2Tasks().empty(); }, kTimeout.shows)) << "the first worker's task still runs";
    ASSERT_TRUE(app->Click(kSlots[1].create));
    EXPECT_TRUE(WaitUntil([&] { return thread2Tasks().size() == 1 && thread2Tasks()[0] != first[0]; }, kTimeout.shows))
        << testing::PrintToString(bridge.Lines());
    app.reset();  // the dialog closed, the program ends
    DWORD code = 1;
    EXPECT_TRUE(bridge.Process().WaitForExit(15000, &code)) << "the bridge outlived the last program";
    EXPECT_EQ(code, 0u);
}

TEST(Escalona, TwoMirdunsAtOnceEachGetTheirOwnThreadsPriorities) {
    using namespace mirdun;
    std::vector<DWORD> before = LinuxProcessesNamed("Mirdun.exe");
    DialogProcess first(ExePath(kName), kName);
    ASSERT_TRUE(first.Dialog());
    const DWORD firstPid = NewLinuxProcess("Mirdun.exe", before);
    // Linux processes that start within a few seconds of each other cannot be told apart by their
    // starts: the second comes well after.
    Sleep(4000);
    before = LinuxProcessesNamed("Mirdun.exe");
    DialogProcess second(ExePath(kName), kName);
    ASSERT_TRUE(second.Dialog());
    const DWORD secondPid = NewLinuxProcess("Mirdun.exe", before);
    ASSERT_NE(firstPid, 0u);
    ASSERT_NE(secondPid, 0u);
    ChooseWithKeys(first.Dialog(), kLanes[0].list, kTimeCritical);
    ChooseWithKeys(second.Dialog(), kLanes[0].list, kIdle);
    ChooseWithKeys(second.Dialog(), kLanes[1].list, kLowest);
    Bridge bridge;
    EXPECT_TRUE(bridge.WaitUntilAsked(firstPid, {{"Mirdun.exe", 10}, {"Thread1", 15}, {"Thread2", 8}}, 10000))
        << testing::PrintToString(bridge.Lines());
    EXPECT_TRUE(bridge.WaitUntilAsked(secondPid, {{"Mirdun.exe", 10}, {"Thread1", 1}, {"Thread2", 6}}, 10000))
        << testing::PrintToString(bridge.Lines());
    // No task was ever asked another's priority.
    for (const Request& r : bridge.Requests()) {
        const std::string name = LinuxTaskName(r.pid, r.tid);
        if (r.pid == firstPid && name == "Thread1") {
            EXPECT_EQ(r.priority, 15);
        }
        if (r.pid == secondPid && name == "Thread1") {
            EXPECT_EQ(r.priority, 1);
        }
    }
}

TEST(Escalona, EndsWhenNobodyReadsItsRequests) {
    using namespace mirdun;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    Bridge bridge;
    ASSERT_TRUE(WaitUntil([&] { return !bridge.Requests().empty(); }, 10000));
    bridge.Output().CloseReadEnd();
    // A change gives it something to write, which then fails.
    ChooseWithKeys(app.Dialog(), kLanes[0].list, kTimeCritical);
    DWORD code = 1;
    EXPECT_TRUE(bridge.Process().WaitForExit(10000, &code));
    EXPECT_EQ(code, 0u);
}

TEST(VigiaLinux, EachThreadShowsItsOwnTasksSchedulingAndThatNothingIsApplied) {
    using namespace mirdun;
    MirdunOnLinux started;
    ASSERT_TRUE(started.Started()) << "dialog " << started.app.Dialog() << ", Linux process " << started.pid;
    auto& [app, pid] = started;
    LiveView view({"--tsv", std::to_string(app.Pid())});
    // Thread names as the view gives them, and the names of their Linux tasks.
    const std::map<std::wstring, std::string> tasks = {
        {From1252("di\xE1logo"), "Mirdun.exe"}, {L"Thread1", "Thread1"}, {L"Thread2", "Thread2"}};
    std::vector<ViewRecord> threads;
    ASSERT_TRUE(WaitUntil([&] {
        threads.clear();
        for (const ViewRecord& r : view.Records())
            if (r[L"kind"] == L"thread" && !r[L"linux_task"].empty()) threads.push_back(r);
        return threads.size() >= 3;
    }, 10000));
    for (const ViewRecord& r : threads) {
        SCOPED_TRACE(testing::PrintToString(r[L"name"]));
        ASSERT_EQ(tasks.count(r[L"name"]), 1u);
        const DWORD tid = static_cast<DWORD>(r.Number(L"linux_task"));
        EXPECT_EQ(LinuxTaskName(pid, tid), tasks.at(r[L"name"]));
        const std::string stat = LinuxTaskFile(pid, tid, "stat");
        const std::map<std::string, std::wstring> policies = {{"0", L"other"}, {"1", L"fifo"}, {"2", L"rr"},
                                                              {"3", L"batch"}, {"5", L"idle"}};
        EXPECT_EQ(r[L"linux_policy"], policies.at(LinuxStatField(stat, 41)));
        EXPECT_EQ(r[L"linux_priority"], FromSystemCodePage(LinuxStatField(stat, 40)));
        EXPECT_EQ(r[L"linux_nice"], FromSystemCodePage(LinuxStatField(stat, 19)));
    }
    const std::vector<ViewRecord> records = view.Records();
    const auto process = std::find_if(records.begin(), records.end(), [](const ViewRecord& r) { return r[L"kind"] == L"process"; });
    ASSERT_NE(process, records.end());
    EXPECT_EQ((*process)[L"linux_bridge"], L"not-running");
}
