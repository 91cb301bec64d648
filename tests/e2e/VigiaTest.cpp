// Vigia beside the real programs, each driven as a user would: what its table shows of their
// threads and children, what it says of numbers that name nothing, and that watching changes
// nothing in what it watches.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Driver.h"

namespace {

// Runs the Vigia view beside live Bexund, Mirdun and Vorlam processes and compares the text it
// prints with what the test has just made those programs do. A watched program starts first,
// because the view takes its process number as an argument; then come clicks or keys, and
// WaitForTable polls until a table satisfies a predicate. An empty string from that wait means no
// such table came in time, and the messages then print LatestTable. Single runs through
// RunViewOnce cover arguments and exit codes. The last test drives Bexund with and without the
// view and compares the suspend counts.
const bexund::Slot& kSlot1 = bexund::kSlots[0];
const bexund::Slot& kSlot2 = bexund::kSlots[1];

// Accented letters are written as code page 1252 bytes, which keeps the source plain ASCII: in
// "execu\xE7\xE3o" the bytes E7 and E3 become ç and ã.
std::wstring W(const char* text) { return From1252(text); }
std::string Number(DWORD n) { return std::to_string(n); }

// Not suspended, not ended: the view's two words for a live thread.
bool Live(const std::optional<ThreadCells>& row) {
    // A missing row counts as not live, so a wait built on this keeps polling until the row
    // appears. The check on row must stay first, since the rest dereferences it.
    return row && (row->state == W("em execu\xE7\xE3o") || row->state == W("em espera"));
}

// "(no row)" equals none of the states the tests expect, so callers can compare or print the
// result without unwrapping an optional.
std::wstring StateOf(const std::wstring& table, const wchar_t* name) {
    auto row = ThreadRow(table, name);
    return row ? row->state : L"(no row)";
}

std::wstring Ended(const char* word, DWORD code) {
    // The literal is split after \xF3 because a hex escape swallows the hex digits that follow,
    // and the d of "digo" is one. Ended("terminada", 0) gives "terminada (código 0)".
    return W(word) + W(" (c\xF3" "digo ") + std::to_wstring(code) + L")";
}

}  // namespace

TEST(VigiaBexund, SlotOneShowsEachSuspendCountThenRunsAgain) {
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
    LiveView view({Number(app.Pid())});
    ASSERT_TRUE(view.Started());
    std::wstring table = view.WaitForTable([](const std::wstring& t) { return Live(ThreadRow(t, L"Thread1")); });
    ASSERT_NE(table, L"") << "no live Thread1 in\n" << testing::PrintToString(view.LatestTable());
    EXPECT_FALSE(ThreadRow(table, L"Thread2")) << "slot 2 has no worker yet";
    EXPECT_TRUE(ThreadRow(table, W("di\xE1logo")));

    struct Step {
        int button;
        // Null stands for running again, where either of the two live words will do; the other
        // steps demand the exact text with its count.
        const char* state;
    } steps[] = {
        {kSlot1.suspend, "suspensa (1)"}, {kSlot1.suspend, "suspensa (2)"}, {kSlot1.resume, "suspensa (1)"}, {kSlot1.resume, nullptr}};
    for (const Step& step : steps) {
        ASSERT_TRUE(app.ClickAndWait(step.button));
        // The view refreshes in its own time, so the next click has to wait for this state or the
        // count could pass between two tables. Neighbouring steps expect different texts, so a
        // table left from the step before cannot match.
        table = view.WaitForTable([&](const std::wstring& t) {
            return step.state ? StateOf(t, L"Thread1") == W(step.state) : Live(ThreadRow(t, L"Thread1"));
        });
        EXPECT_NE(table, L"") << (step.state ? step.state : "running") << "; the view shows "
                              << testing::PrintToString(StateOf(view.LatestTable(), L"Thread1"));
    }
}

TEST(VigiaBexund, AWorkerEndedByTerminarShowsAsEndedUntilTheNextCriar) {
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.ClickAndWait(kSlot2.create));
    LiveView view({Number(app.Pid())});
    ASSERT_NE(view.WaitForTable([](const std::wstring& t) { return Live(ThreadRow(t, L"Thread2")); }), L"");
    ASSERT_TRUE(app.ClickAndWait(kSlot2.terminate));
    // The wait looks at the start of the state alone; rfind with position 0 is a prefix test. The
    // exit code is compared afterwards, so a wrong one is reported as a value and not as a
    // timeout.
    std::wstring table = view.WaitForTable([](const std::wstring& t) {
        auto row = ThreadRow(t, L"Thread2");
        return row && row->state.rfind(W("terminada"), 0) == 0;
    });
    ASSERT_NE(table, L"") << testing::PrintToString(view.LatestTable());
    auto row = ThreadRow(table, L"Thread2");
    // FAIL returns from the test, which protects the dereferences of row below.
    if (!row) FAIL() << "no row for Thread2";
    EXPECT_EQ(row->state, Ended("terminada", 0));
    EXPECT_EQ(row->level, L"-");
    EXPECT_EQ(row->share, L"-");

    // The new worker takes the slot's row.
    ASSERT_TRUE(app.ClickAndWait(kSlot2.create));
    table = view.WaitForTable([](const std::wstring& t) { return Live(ThreadRow(t, L"Thread2")); });
    ASSERT_NE(table, L"");
    size_t rows = 0;
    // The comparison adds 0 or 1 per line. The blanks around the name make it match as a whole
    // cell, and a leftover row of the ended worker would bring the sum to 2.
    for (const std::wstring& line : TableLines(table)) rows += line.find(L" Thread2 ") != std::wstring::npos;
    EXPECT_EQ(rows, 1u) << testing::PrintToString(table);
}

TEST(VigiaMirdun, ALaneShowsTheLevelJustChosenAndItsBasePriority) {
    DialogProcess app(ExePath(mirdun::kName), mirdun::kName);
    ASSERT_TRUE(app.Dialog());
    LiveView view({Number(app.Pid())});
    // The lists' entries are the page's rows (mirdun::kClassRows, kLevelRows); the base
    // priorities are those of the system's documented table.
    struct Case {
        int classEntry;
        const char* className;
        int classBase;
        int list;
        const wchar_t* lane;
        int levelEntry;
        const wchar_t* level;
        // Class base plus the level's offset: NORMAL with HIGHEST is 8 + 2 = 10, HIGH with LOWEST
        // is 13 - 2 = 11, IDLE with ABOVE_NORMAL is 4 + 1 = 5. TIME_CRITICAL and IDLE ignore the
        // class base here and give 15 and 1.
        int base;
    } cases[] = {
        {2, "NORMAL_PRIORITY", 8, mirdun::kLanes[0].list, L"Thread1", 1, L"HIGHEST", 10},
        {2, "NORMAL_PRIORITY", 8, mirdun::kLanes[1].list, L"Thread2", 5, L"LOWEST", 6},
        {1, "HIGH_PRIORITY", 13, mirdun::kLanes[0].list, L"Thread1", 1, L"HIGHEST", 15},
        {1, "HIGH_PRIORITY", 13, mirdun::kLanes[1].list, L"Thread2", 5, L"LOWEST", 11},
        {3, "IDLE_PRIORITY", 4, mirdun::kLanes[0].list, L"Thread1", 0, L"TIME_CRITICAL", 15},
        {3, "IDLE_PRIORITY", 4, mirdun::kLanes[1].list, L"Thread2", 2, L"ABOVE_NORMAL", 5},
        {3, "IDLE_PRIORITY", 4, mirdun::kLanes[1].list, L"Thread2", 6, L"IDLE", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ChooseWithKeys(app.Dialog(), mirdun::kClassList, c.classEntry);
        ChooseWithKeys(app.Dialog(), c.list, c.levelEntry);
        std::wstring heading = W("classe ") + W(c.className) + W(" (base ") + std::to_wstring(c.classBase) + L")";
        // Class and level are two separate choices, so a table printed between them may show the
        // new class beside the old level; both must match in one table. The base priority stays
        // out of the predicate, so that a wrong one fails below with its value.
        std::wstring table = view.WaitForTable([&](const std::wstring& t) {
            auto row = ThreadRow(t, c.lane);
            return t.find(heading) != std::wstring::npos && row && row->level == c.level;
        });
        ASSERT_NE(table, L"") << testing::PrintToString(std::wstring(c.level))
                              << " not shown in\n" << testing::PrintToString(view.LatestTable());
        auto row = ThreadRow(table, c.lane);
        if (!row) FAIL() << "no row for " << testing::PrintToString(std::wstring(c.lane));
        EXPECT_EQ(row->base, std::to_wstring(c.base));
    }
}

// 259 is STILL_ACTIVE, the code GetExitCodeProcess also gives for a running process. A view that
// went by the code alone would go on showing the second child as running.
TEST(VigiaVorlam, ChildrenShowRunningThenTheirExitCodeAlso259) {
    using namespace vorlam;
    ReportFolder children;
    EndSignal ends;  // the second child ends, by itself, when the test has seen it running
    DialogProcess app(ExePath(kName), kName, {children.Variable(), ends.Variable()});
    ASSERT_TRUE(app.Dialog());
    LiveView view({Number(app.Pid())});
    auto noChildren = [](const std::wstring& t) { return t.find(W("sem processos filhos")) != std::wstring::npos; };
    ASSERT_NE(view.WaitForTable(noChildren), L"");

    // Lives outside the lambda, so what CreateChild records for the first child is still there
    // when the second is created.
    std::set<DWORD> reported;
    auto create = [&](const std::string& commandLine) { return CreateChild(app, commandLine, children, reported); };
    auto waitForChild = [&](DWORD pid, const std::wstring& state) {
        return view.WaitForTable([&](const std::wstring& t) { return ChildState(t, pid) == state; }, 15000);
    };
    const std::wstring running = W("em execu\xE7\xE3o");

    DWORD first = create(ExePath("exit_after") + " 60000 0");
    ASSERT_NE(first, 0u);
    ASSERT_NE(waitForChild(first, running), L"") << testing::PrintToString(view.LatestTable());
    ASSERT_TRUE(app.Click(kTerminate));
    EXPECT_NE(waitForChild(first, Ended("terminado", 0)), L"") << testing::PrintToString(view.LatestTable());

    // The long run time is a mere upper limit: EndOne lets this child finish with its own code
    // 259, which a terminate from the dialog would replace with 0.
    DWORD second = create(ExePath("exit_after") + " 60000 259");
    ASSERT_NE(second, 0u);
    ASSERT_NE(waitForChild(second, running), L"") << "a child still running";
    ends.EndOne();
    std::wstring table = waitForChild(second, Ended("terminado", 259));
    EXPECT_NE(table, L"") << testing::PrintToString(view.LatestTable());
    // Checked in the same table that shows the second child ended, so both lines must stand there
    // together. If the wait above failed, table is empty and this fails too.
    EXPECT_EQ(ChildState(table, first), Ended("terminado", 0)) << "the first child keeps its line";
}

TEST(VigiaVorlam, AProgramThatEndsUnderItsEyesGetsALineAndTheViewGoesOn) {
    DialogProcess app(ExePath(vorlam::kName), vorlam::kName);
    ASSERT_TRUE(app.Dialog());
    LiveView view({Number(app.Pid())});
    ASSERT_NE(view.WaitForTable([](const std::wstring& t) { return ThreadRow(t, W("di\xE1logo")).has_value(); }), L"");
    app.PressKey(VK_ESCAPE, app.Dialog());
    ASSERT_TRUE(app.WaitForExit(10000));
    // For process 1234 the line reads "Vorlam.exe  processo 1234  terminou (código 0)", with two
    // blanks between the parts.
    std::wstring ended = W("Vorlam.exe  processo ") + std::to_wstring(app.Pid()) + L"  " + Ended("terminou", 0);
    std::wstring table = view.WaitForTable([&](const std::wstring& t) { return t.find(ended) != std::wstring::npos; });
    EXPECT_NE(table, L"") << testing::PrintToString(view.LatestTable());
    size_t tables = view.TableCount();
    // Two more tables are asked for because one might already have been under way when the count
    // was read.
    EXPECT_TRUE(WaitUntil([&] { return view.TableCount() >= tables + 2; }, kTimeout.entry)) << "the view stopped";
}

TEST(VigiaArguments, ANumberThatNamesNoProcessOrNoNumberAtAll) {
    // Process numbers are multiples of 4; this one is far above any the system hands out.
    ViewRun run = RunViewOnce({"4000000000"});
    // 4000000000 still fits in 32 unsigned bits, so it is a well-formed number without a process
    // and gives exit code 1. Malformed arguments, among them the too large 99999999999, give 2.
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find(W("processo 4000000000: n\xE3o existe")), std::wstring::npos)
        << testing::PrintToString(run.output);

    // The first wrong argument is named, in quotes, then the usage follows.
    for (const char* wrong : {"abc", "12x", "0", "-5", "99999999999", "--tsvx", "n\xFAmero"}) {
        // The valid --tsv in front and a second bad argument behind show that the message names
        // the first wrong one, not simply the first or the last.
        run = RunViewOnce({"--tsv", wrong, "also-wrong"});
        EXPECT_EQ(run.exitCode, 2u) << wrong;
        EXPECT_EQ(run.output, L"") << wrong;
        std::vector<std::wstring> lines = TableLines(run.errors);
        // Must be an ASSERT: the checks below index lines[0] and lines[1].
        ASSERT_GE(lines.size(), 2u) << wrong << ": " << testing::PrintToString(run.errors);
        EXPECT_EQ(lines[0], W("Vigia: argumento inv\xE1lido: \"") + From1252(wrong) + L"\"")
            << testing::PrintToString(lines[0]);
        EXPECT_EQ(lines[1].rfind(L"Uso: Vigia [--once]", 0), 0u) << wrong << ": " << testing::PrintToString(run.errors);
    }

    // Watching, it keeps saying so and keeps looking.
    LiveView view({"4000000000"});
    std::wstring table =
        view.WaitForTable([&](const std::wstring& t) { return t.find(W("n\xE3o existe")) != std::wstring::npos; });
    EXPECT_NE(table, L"");
    size_t tables = view.TableCount();
    EXPECT_TRUE(WaitUntil([&] { return view.TableCount() >= tables + 2; }, kTimeout.entry));
}

// The system ignores the low bits of a process number: 33, 34 and 35 open process 32. The view
// shows the process under its own number, once.
TEST(VigiaArguments, NumbersThatOpenTheSameProcessShowItOnceUnderItsOwnNumber) {
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    const DWORD pid = app.Pid();
    // With process 32 the arguments are 33, 32 and 35. The true number is not the first, so a view
    // that kept the first spelling it was given would fail.
    ViewRun run = RunViewOnce({Number(pid + 1), Number(pid), Number(pid + 3)});
    EXPECT_EQ(run.exitCode, 0u);
    std::vector<std::wstring> lines = TableLines(run.output);
    ASSERT_FALSE(lines.empty());
    // The comma straight after the number matters: a second process listed in this heading would
    // break the prefix.
    EXPECT_EQ(lines[0].rfind(W("Vigia: processo ") + std::to_wstring(pid) + L", intervalo de ", 0), 0u)
        << testing::PrintToString(lines[0]);
    size_t headings = 0;
    for (const std::wstring& line : lines) {
        headings += line.rfind(W("Bexund.exe  processo ") + std::to_wstring(pid) + L"  ", 0) == 0;
        EXPECT_EQ(line.find(W("processo ") + std::to_wstring(pid + 1)), std::wstring::npos) << testing::PrintToString(line);
        EXPECT_EQ(line.find(W("processo ") + std::to_wstring(pid + 3)), std::wstring::npos) << testing::PrintToString(line);
    }
    EXPECT_EQ(headings, 1u) << testing::PrintToString(run.output);
}

namespace {

// What the system itself reports of Bexund's slot-1 worker after each click, with or without
// the view watching, and which rights the view holds on what it watches.
struct Observed {
    // One entry per click, in click order. It stays empty if the program did not start, which
    // makes the comparison in the test fail.
    std::vector<long> suspendCounts;
    DWORD bexund = 0;
    size_t bexundThreads = 0;
    std::vector<HeldHandle> viewHandles;
};

Observed DriveBexund(bool watched) {
    Observed seen;
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    if (!app.Dialog() || !app.ClickAndWait(kSlot1.create)) return seen;
    seen.bexund = app.Pid();
    std::unique_ptr<LiveView> view;
    if (watched) {
        view = std::make_unique<LiveView>(std::vector<std::string>{Number(app.Pid())});
        view->WaitForTable([](const std::wstring& t) { return Live(ThreadRow(t, L"Thread1")); });
    }
    // Looked up once: suspending and resuming leave the same thread in the slot, so this number
    // holds for the whole click sequence.
    DWORD worker = ThreadNamed(app.Pid(), L"Thread1");
    for (int button : {kSlot1.suspend, kSlot1.suspend, kSlot1.resume, kSlot1.suspend, kSlot1.resume, kSlot1.resume}) {
        app.ClickAndWait(button);
        if (view) view->WaitForTable([](const std::wstring&) { return true; });  // a refresh in between
        seen.suspendCounts.push_back(SuspendCount(worker));
    }
    if (view) {
        // Taken while the view and Bexund both still run. On return the locals are destroyed, the
        // view before the program, and there would be nothing left to inspect.
        seen.viewHandles = HandlesOnOthers(view->Process(), view->Pid());
        seen.bexundThreads = ThreadIds(app.Pid()).size();
    }
    return seen;
}

}  // namespace

TEST(VigiaBexund, WatchingChangesNothingAndHoldsOnlyQueryRights) {
    Observed alone = DriveBexund(false), watched = DriveBexund(true);
    // Two suspends give 1 and 2, a resume 1, a suspend 2, and two resumes 1 and 0. The worker ends
    // up running in both runs.
    EXPECT_EQ(alone.suspendCounts, (std::vector<long>{1, 2, 1, 2, 1, 0}));
    EXPECT_EQ(watched.suspendCounts, alone.suspendCounts);

    // Windows adds the limited query right by itself to a handle opened with the full one, so it
    // has to be allowed too. SYNCHRONIZE permits waiting for the end and changes nothing.
    const ACCESS_MASK processQuery = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
    const ACCESS_MASK threadQuery = THREAD_QUERY_INFORMATION | THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
    size_t onBexund = 0;
    for (const HeldHandle& h : watched.viewHandles) {
        // The console host that the system starts for the view holds nothing watched. A handle
        // whose copy cannot tell its process lacks the query rights, so it counts.
        if (h.owner != watched.bexund && h.owner != 0) continue;
        // Clears the permitted bits; whatever remains is a right beyond querying. A handle that
        // also held PROCESS_TERMINATE (0x1) would leave 1.
        ACCESS_MASK beyond = h.access & ~(h.thread ? threadQuery : processQuery);
        EXPECT_EQ(beyond, 0u) << (h.thread ? "thread" : "process") << " handle on process " << h.owner << " grants 0x"
                              << std::hex << h.access;
        // Handles with owner 0 had their rights checked but are not counted here. The total is
        // compared exactly: with three threads it must be 4, so a handle kept from an earlier
        // refresh would show.
        onBexund += h.owner == watched.bexund;
    }
    // The process itself and each of its threads.
    EXPECT_EQ(onBexund, 1 + watched.bexundThreads);
}
