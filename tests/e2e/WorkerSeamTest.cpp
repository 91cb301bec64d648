// The test copies of Bexund and Mirdun (build/seamed/), whose thread operations fail or hold on
// demand: each box shows the number of the call that failed; a worker is terminated in every
// state it can be in; and a command that arrives while a handler waits is not run inside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Delivery.h"
#include "Driver.h"
#include "ProcessThreads.h"

namespace {

std::wstring W(const std::string& s) { return From1252(s); }

std::string Seamed(const char* program) { return BuildFolder() + "\\seamed\\" + program + ".exe"; }

// Named events through which a held worker and the test meet (see tests/seams/WorkerFaults.cpp).
class HoldEvents {
public:
    HoldEvents() {
        static LONG serial = 0;
        name_ = "ptlab-hold-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(InterlockedIncrement(&serial));
        held_ = CreateEventA(nullptr, FALSE, FALSE, (name_ + ".held").c_str());
        release_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + ".release").c_str());
        gate_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + ".gate").c_str());
    }
    ~HoldEvents() {
        Release();
        for (HANDLE h : {held_, release_, gate_}) CloseHandle(h);
    }
    const std::string& Name() const { return name_; }
    // A worker is held, busy, at the moment chosen.
    bool Held(DWORD ms = 10000) const { return WaitForSingleObject(held_, ms) == WAIT_OBJECT_0; }
    // The interface thread is waiting in the safe-point gate for the held worker.
    bool GateWaiting(DWORD ms = 10000) const { return WaitForSingleObject(gate_, ms) == WAIT_OBJECT_0; }
    void Release() const { SetEvent(release_); }

private:
    std::string name_;
    HANDLE held_, release_, gate_;
};

bool SlotIsEmpty(const DialogProcess& app) {
    return app.IsEnabled(1001) && !app.IsEnabled(1002) && !app.IsEnabled(1003) && !app.IsEnabled(1004);
}
bool SlotIsLive(const DialogProcess& app) {
    return !app.IsEnabled(1001) && app.IsEnabled(1002) && app.IsEnabled(1003) && app.IsEnabled(1004);
}

size_t Entries(const DialogProcess& app) { return app.ListEntries(1000).size(); }

// The slot's next worker starts again at "1".
void ExpectSlotReusable(DialogProcess& app) {
    ASSERT_TRUE(app.ClickAndWait(1001));
    EXPECT_TRUE(SlotIsLive(app));
    ASSERT_TRUE(WaitUntil([&] { return Entries(app) >= 1; }, 5000)) << "the new worker does not count";
    EXPECT_EQ(app.ListEntries(1000), CountedEntries(1));
}

}  // namespace

// ---- every box shows the error of the call that failed ---------------------------------------

TEST(FailureBoxes, ShowTheNumberOfTheCallThatFailedWhateverTheCleanUpDoes) {
    struct Case {
        const char* name;
        DialogProcess::Environment env;
        int createFirst;  // slot create button to press before, or 0
        int press;        // the button whose operation fails
        const char* text;
    } cases[] = {
        {"create", {{"FAIL_THREAD_CREATION", "1"}, {"FAIL_THREAD_ERROR", "1450"}}, 0, 1001,
         "N\xE3o foi poss\xEDvel criar a thread1: 1450"},
        // A failed allocation of the thread object is a failed creation, with the system's number
        // for lack of memory: the allocation itself sets no error.
        {"allocation", {{"FAIL_ALLOCATION", "1"}}, 0, 1006, "N\xE3o foi poss\xEDvel criar a thread2: 8"},
        {"suspend", {{"FAIL_THREAD_SUSPEND", "1"}, {"FAIL_THREAD_ERROR", "1450"}}, 1001, 1002,
         "Erro ao tentar suspender thread1: 1450"},
        // Resume 1 is the create's own.
        {"resume", {{"FAIL_THREAD_RESUME", "2"}, {"FAIL_THREAD_ERROR", "1450"}}, 1006, 1008,
         "Erro ao tentar ativar thread2: 1450"},
        // The terminate's own stop is resumed again before the box.
        {"terminate", {{"FAIL_THREAD_TERMINATE", "1"}, {"FAIL_THREAD_ERROR", "1450"}}, 1001, 1004,
         "Erro ao tentar terminar thread1: 1450"},
    };
    for (const Case& c : cases) {
        DialogProcess app(Seamed("Bexund"), "Bexund", c.env);
        ASSERT_TRUE(app.Dialog()) << c.name;
        if (c.createFirst) {
            ASSERT_TRUE(app.ClickAndWait(c.createFirst)) << c.name;
        }
        ASSERT_TRUE(app.Click(c.press)) << c.name;
        EXPECT_EQ(app.TakeBox(), W(c.text)) << c.name;
        EXPECT_TRUE(app.Answers()) << c.name;
    }
}

TEST(FailureBoxes, MirdunsWorkerFailuresShowTheirNumberBeforeTheDialog) {
    struct Case {
        const char* name;
        DialogProcess::Environment env;
        const char* text;
    } cases[] = {
        {"creation", {{"FAIL_THREAD_CREATION", "2"}, {"FAIL_THREAD_ERROR", "1450"}}, "Erro ao criar thread2!: 1450"},
        {"allocation", {{"FAIL_ALLOCATION", "1"}}, "Erro ao criar thread1!: 8"},
    };
    for (const Case& c : cases) {
        // The box is the first visible window of the program: the dialog shows only after it.
        DialogProcess app(Seamed("Mirdun"), "Mirdun", c.env);
        HWND box = app.Dialog();
        ASSERT_TRUE(box) << c.name;
        HWND text = GetDlgItem(box, 0xFFFF);
        ASSERT_TRUE(text) << c.name << ": the first window is not a box";
        EXPECT_EQ(app.Text(text), W(c.text)) << c.name;
        app.PressOk(box);
        EXPECT_FALSE(app.WaitForExit(300)) << c.name;
    }
}

// ---- terminate in every state ------------------------------------------------------------------

TEST(TerminateInAnyState, SuspendedToTheLimitEndsTheWorkerAndFreesTheSlot) {
    DialogProcess app(ExePath("Bexund"), "Bexund");
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(1001));
    ASSERT_TRUE(WaitUntil([&] { return Entries(app) >= 1; }, 5000));
    // The system's limit: 127 suspensions stack; the next is refused.
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(app.ClickAndWait(1002)) << "suspend " << i + 1;
    EXPECT_TRUE(app.Boxes().empty()) << "a suspend below the limit was refused";
    ASSERT_TRUE(app.ClickAndWait(1004));
    EXPECT_TRUE(SlotIsEmpty(app));
    EXPECT_TRUE(app.Boxes().empty());
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
    ExpectSlotReusable(app);
}

TEST(TerminateInAnyState, AWorkerEndedFromOutsideIsTerminatedWithoutABox) {
    DialogProcess app(ExePath("Bexund"), "Bexund");
    ASSERT_TRUE(app.Dialog());
    std::vector<DWORD> before = ThreadIds(app.Pid());
    ASSERT_TRUE(app.ClickAndWait(1001));
    std::vector<DWORD> after;
    ASSERT_TRUE(WaitUntil([&] { return (after = ThreadIds(app.Pid())).size() == before.size() + 1; }, 3000));
    DWORD worker = 0;
    for (DWORD id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) worker = id;
    HANDLE thread = OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, worker);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(TerminateThread(thread, 9));
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    ASSERT_TRUE(app.ClickAndWait(1004));
    EXPECT_EQ(app.WaitForBox(500), nullptr);
    EXPECT_TRUE(SlotIsEmpty(app));
    ExpectSlotReusable(app);
}

// A worker held busy, at its start-up or inside a window call, is terminated once it leaves the
// busy stretch; the interface thread keeps answering meanwhile.
TEST(TerminateInAnyState, StartingOrInsideAWindowCallEndsOnceTheWorkerIsAtASafePoint) {
    struct Case {
        const char* name;
        const char* variable;
        size_t entriesAfter;  // a held window call is the add of "1", which still completes
    } cases[] = {{"starting", "HOLD_WORKER_START", 0}, {"inside a window call", "HOLD_WORKER_CALL", 1}};
    for (const Case& c : cases) {
        HoldEvents hold;
        DialogProcess app(Seamed("Bexund"), "Bexund", {{c.variable, "1"}, {"HOLD_EVENTS", hold.Name()}});
        ASSERT_TRUE(app.Dialog()) << c.name;
        size_t base = ThreadIds(app.Pid()).size();
        ASSERT_TRUE(app.ClickAndWait(1001)) << c.name;
        ASSERT_TRUE(hold.Held()) << c.name;
        ASSERT_TRUE(app.Click(1004)) << c.name;
        ASSERT_TRUE(hold.GateWaiting()) << c.name << ": terminate did not wait for the safe point";
        EXPECT_TRUE(app.Answers()) << c.name << ": the gate wait stopped the interface thread";
        EXPECT_TRUE(SlotIsLive(app)) << c.name << ": terminated while busy";
        hold.Release();
        EXPECT_TRUE(WaitUntil([&] { return SlotIsEmpty(app); }, 5000)) << c.name;
        EXPECT_TRUE(app.Boxes().empty()) << c.name;
        EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base) << c.name;
        Sleep(1300);
        EXPECT_EQ(Entries(app), c.entriesAfter) << c.name << ": the terminated worker went on";
        ExpectSlotReusable(app);
    }
}

// ---- one command at a time -------------------------------------------------------------------

// A suspend waits in the gate for a worker held inside its window call, serving sent messages
// meanwhile. Commands sent then are answered but not run: a terminate run there would free the
// worker object that the waiting suspend still uses.
TEST(OneCommandAtATime, CommandsSentWhileASuspendWaitsAreNotRunInsideIt) {
    HoldEvents hold;
    DialogProcess app(Seamed("Bexund"), "Bexund", {{"HOLD_WORKER_CALL", "1"}, {"HOLD_EVENTS", hold.Name()}});
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(1001));
    ASSERT_TRUE(hold.Held());
    ASSERT_TRUE(app.Click(1002));
    ASSERT_TRUE(hold.GateWaiting());
    for (int id : {1004, 1003, 1001, 1006, IDCANCEL})
        EXPECT_TRUE(DeliverCommand(app, Delivery::Sent, id, BN_CLICKED, 3000)) << id << " was not answered";
    EXPECT_TRUE(app.Boxes().empty());
    EXPECT_TRUE(SlotIsLive(app));
    EXPECT_TRUE(app.IsEnabled(1006)) << "slot 2 was created";
    EXPECT_EQ(ThreadIds(app.Pid()).size(), base + 1);

    hold.Release();
    ASSERT_TRUE(WaitUntil([&] { return Entries(app) == 1; }, 5000)) << "the held add did not complete";
    ASSERT_TRUE(Settle(app, 1000));
    Sleep(1500);
    EXPECT_EQ(Entries(app), 1u) << "the suspend did not hold";
    EXPECT_TRUE(SlotIsLive(app));
    EXPECT_FALSE(app.WaitForExit(0)) << "Cancel ran inside the suspend";
    ASSERT_TRUE(app.ClickAndWait(1003));
    EXPECT_TRUE(WaitUntil([&] { return Entries(app) == 2; }, 3000)) << "resume after the wait";
    ASSERT_TRUE(app.ClickAndWait(1004));
    EXPECT_TRUE(SlotIsEmpty(app));
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
}

// A failure box runs a modal loop inside its handler: commands posted or sent meanwhile are
// dropped, as a click on the disabled dialog would be.
TEST(OneCommandAtATime, CommandsWhileAFailureBoxIsOpenAreDropped) {
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        DialogProcess app(Seamed("Bexund"), "Bexund", {{"FAIL_THREAD_SUSPEND", "1"}});
        ASSERT_TRUE(app.Dialog());
        size_t base = ThreadIds(app.Pid()).size();
        ASSERT_TRUE(app.ClickAndWait(1001));
        ASSERT_TRUE(app.Click(1002));
        HWND box = app.WaitForBox(5000);
        ASSERT_TRUE(box);
        for (int id : {1004, 1006, 1001, IDCANCEL, IDOK})
            ASSERT_TRUE(DeliverCommand(app, way, id, BN_CLICKED, 3000)) << Name(way) << " " << id;
        ASSERT_TRUE(Settle(app, 1000));
        EXPECT_EQ(app.Boxes(), std::vector<HWND>{box}) << Name(way);
        app.PressOk(box);
        ASSERT_TRUE(Settle(app, 1000));
        EXPECT_FALSE(app.WaitForExit(300)) << Name(way) << ": Cancel or OK ran inside the box";
        EXPECT_TRUE(SlotIsLive(app)) << Name(way);
        EXPECT_TRUE(app.IsEnabled(1006)) << Name(way) << ": slot 2 was created";
        EXPECT_EQ(ThreadIds(app.Pid()).size(), base + 1) << Name(way);
        size_t n = Entries(app);
        EXPECT_TRUE(WaitUntil([&] { return Entries(app) > n; }, 2500)) << Name(way) << ": slot 1 stopped";
    }
}

// Mirdun's start-up box runs its modal loop inside the initial-dialog handler, before the dialog
// shows: a Partir run there would race lane 1 unseen, a Cancel or OK would end the dialog from
// inside its own start-up. All are dropped; once the box is closed the dialog shows, waiting.
TEST(OneCommandAtATime, CommandsWhileMirdunsStartUpBoxIsOpenAreDropped) {
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        DialogProcess app(Seamed("Mirdun"), "Mirdun", {{"FAIL_THREAD_CREATION", "2"}});
        HWND box = app.Dialog();
        ASSERT_TRUE(box) << Name(way);
        HWND dialog = HiddenDialogBeside(box, 1005);
        ASSERT_TRUE(dialog) << Name(way);
        for (int id : {1005, IDCANCEL, IDOK})
            ASSERT_TRUE(DeliverCommandTo(dialog, way, id, BN_CLICKED, 3000)) << Name(way) << " " << id;
        app.PressOk(box);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(dialog) != FALSE; }, 5000)) << Name(way);
        EXPECT_FALSE(app.WaitForExit(300)) << Name(way) << ": Cancel or OK ran inside the start-up";
        HWND lane1 = GetDlgItem(dialog, 1001);
        EXPECT_FALSE(WaitUntil([&] { return SendMessageW(lane1, PBM_GETPOS, 0, 0) != 0; }, 3000))
            << Name(way) << ": Partir ran inside the start-up";
    }
}
