// The test copies of Bexund and Mirdun (build/seamed/), whose thread operations fail or hold on
// demand: each box shows the number of the call that failed; a worker is terminated in every
// state it can be in; and a command that arrives while a handler waits is not run inside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Driver.h"

using namespace bexund;

namespace {

const Slot& kSlot1 = kSlots[0];
const Slot& kSlot2 = kSlots[1];

// The slot's next worker starts again at "1".
void ExpectSlotReusable(DialogProcess& app) {
    ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
    EXPECT_EQ(SlotButtons(app, kSlot1), "live");
    ASSERT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) >= 1; }, kTimeout.entry)) << "the new worker does not count";
    std::vector<std::wstring> entries = app.ListEntries(kSlot1.list);
    EXPECT_EQ(entries, CountedEntries(entries.size()));
}

}  // namespace

// ---- every box shows the error of the call that failed ---------------------------------------

namespace {

struct BexundFailure {
    const char* name;
    Environment faults;
    int createFirst;  // slot create button to press before, or 0
    int press;        // the button whose operation fails
    std::wstring text;
};
void PrintTo(const BexundFailure& failure, std::ostream* os) { *os << failure.name; }

}  // namespace

class FailureBoxes : public ::testing::TestWithParam<BexundFailure> {};

TEST_P(FailureBoxes, ShowTheNumberOfTheCallThatFailedWhateverTheCleanUpDoes) {
    const BexundFailure& c = GetParam();
    DialogProcess app(SeamedExePath(kName), kName, c.faults);
    ASSERT_TRUE(app.Dialog());
    if (c.createFirst) {
        ASSERT_TRUE(app.ClickAndWait(c.createFirst));
    }
    ASSERT_TRUE(app.Click(c.press));
    EXPECT_EQ(app.TakeBox(), c.text);
    EXPECT_TRUE(app.Answers());
}

INSTANTIATE_TEST_SUITE_P(
    EachOperation, FailureBoxes,
    ::testing::Values(
        BexundFailure{"create", Failing({{Fault::ThreadCreation, "1"}}, 1450), 0, kSlot1.create,
                      FailureText(kCreateFailed, kSlot1, 1450)},
        // A failed allocation of the thread object is a failed creation, with the system's number
        // for lack of memory: the allocation itself sets no error.
        BexundFailure{"allocation", Failing({{Fault::Allocation, "1"}}), 0, kSlot2.create,
                      FailureText(kCreateFailed, kSlot2, ERROR_NOT_ENOUGH_MEMORY)},
        BexundFailure{"suspend", Failing({{Fault::ThreadSuspend, "1"}}, 1450), kSlot1.create, kSlot1.suspend,
                      FailureText(kSuspendFailed, kSlot1, 1450)},
        // Resume 1 is the create's own.
        BexundFailure{"resume", Failing({{Fault::ThreadResume, "2"}}, 1450), kSlot2.create, kSlot2.resume,
                      FailureText(kResumeFailed, kSlot2, 1450)},
        // The terminate's own stop is resumed again before the box.
        BexundFailure{"terminate", Failing({{Fault::ThreadTerminate, "1"}}, 1450), kSlot1.create, kSlot1.terminate,
                      FailureText(kTerminateFailed, kSlot1, 1450)}),
    [](const auto& info) { return CaseName(info.param.name); });

namespace {

struct MirdunFailure {
    const char* name;
    Environment faults;
    std::wstring text;
};
void PrintTo(const MirdunFailure& failure, std::ostream* os) { *os << failure.name; }

}  // namespace

class MirdunFailureBoxes : public ::testing::TestWithParam<MirdunFailure> {};

TEST_P(MirdunFailureBoxes, ShowTheirNumberBeforeTheDialog) {
    const MirdunFailure& c = GetParam();
    // The box is the first window of the program to show: the dialog shows only after it.
    DialogProcess app(SeamedExePath(mirdun::kName), mirdun::kName, c.faults, {}, DialogWait::No);
    HWND box = app.WaitForBox(30000);
    ASSERT_TRUE(box);
    EXPECT_FALSE(IsWindowVisible(app.MainDialogWindow())) << "the dialog showed before the box";
    EXPECT_EQ(app.BoxText(box), c.text);
    app.PressOk(box);
    EXPECT_FALSE(app.WaitForExit(300));
}

INSTANTIATE_TEST_SUITE_P(
    EachWorkerFault, MirdunFailureBoxes,
    ::testing::Values(MirdunFailure{"creation", Failing({{Fault::ThreadCreation, "2"}}, 1450),
                                    mirdun::WorkerFailureText(1, 1450)},
                      MirdunFailure{"allocation", Failing({{Fault::Allocation, "1"}}),
                                    mirdun::WorkerFailureText(0, ERROR_NOT_ENOUGH_MEMORY)}),
    [](const auto& info) { return CaseName(info.param.name); });

// ---- terminate in every state ------------------------------------------------------------------

TEST(TerminateInAnyState, SuspendedToTheLimitEndsTheWorkerAndFreesTheSlot) {
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
    ASSERT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) >= 1; }, kTimeout.entry));
    // The system's limit: 127 suspensions stack; the next is refused.
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(app.ClickAndWait(kSlot1.suspend)) << "suspend " << i + 1;
    EXPECT_TRUE(app.Boxes().empty()) << "a suspend below the limit was refused";
    ASSERT_TRUE(app.ClickAndWait(kSlot1.terminate));
    EXPECT_TRUE(SlotButtons(app, kSlot1) == "empty");
    EXPECT_TRUE(app.Boxes().empty());
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
    ExpectSlotReusable(app);
}

TEST(TerminateInAnyState, AWorkerEndedFromOutsideIsTerminatedWithoutABox) {
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    std::vector<DWORD> before = ThreadIds(app.Pid());
    ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
    std::vector<DWORD> after;
    ASSERT_TRUE(WaitUntil([&] { return (after = ThreadIds(app.Pid())).size() == before.size() + 1; }, 3000));
    DWORD worker = 0;
    for (DWORD id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) worker = id;
    // Ended from outside where it holds no lock: under Wine a thread ended during its start-up
    // freezes the program or ends it, so it first counts, then is stopped at its safe point.
    ASSERT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) >= 1; }, kTimeout.entry));
    ASSERT_TRUE(app.ClickAndWait(kSlot1.suspend));
    HANDLE thread = OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, worker);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(TerminateThread(thread, 9));
    EXPECT_EQ(WaitForSingleObject(thread, kTimeout.exit), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_TRUE(app.ClickAndWait(kSlot1.terminate));
    EXPECT_EQ(app.WaitForBox(500), nullptr);
    EXPECT_TRUE(SlotButtons(app, kSlot1) == "empty");
    ExpectSlotReusable(app);
}

// A worker held busy, at its start-up or inside a window call, is terminated once it leaves the
// busy stretch; the interface thread keeps answering meanwhile.
TEST(TerminateInAnyState, StartingOrInsideAWindowCallEndsOnceTheWorkerIsAtASafePoint) {
    struct Case {
        const char* name;
        seam::Hold at;
        size_t entriesAfter;  // a held window call is the add of "1", which still completes
    } cases[] = {{"starting", seam::Hold::WorkerStart, 0}, {"inside a window call", seam::Hold::WorkerCall, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoldEvents hold;
        DialogProcess app(SeamedExePath(kName), kName, hold.Holding(c.at, "1"));
        ASSERT_TRUE(app.Dialog());
        size_t base = ThreadIds(app.Pid()).size();
        ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
        ASSERT_TRUE(hold.Held());
        ASSERT_TRUE(app.Click(kSlot1.terminate));
        ASSERT_TRUE(hold.GateWaiting()) << "terminate did not wait for the safe point";
        EXPECT_TRUE(app.Answers()) << "the gate wait stopped the interface thread";
        EXPECT_TRUE(SlotButtons(app, kSlot1) == "live") << "terminated while busy";
        hold.Release();
        EXPECT_TRUE(WaitUntil([&] { return SlotButtons(app, kSlot1) == "empty"; }, kTimeout.shows));
        EXPECT_TRUE(app.Boxes().empty());
        EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
        Sleep(1300);
        EXPECT_EQ(EntryCount(app, kSlot1), c.entriesAfter) << "the terminated worker went on";
        ExpectSlotReusable(app);
    }
}

// ---- one command at a time -------------------------------------------------------------------

// A suspend waits in the gate for a worker held inside its window call, serving sent messages
// meanwhile. Commands sent then are answered but not run: a terminate run there would free the
// worker object that the waiting suspend still uses.
TEST(OneCommandAtATime, CommandsSentWhileASuspendWaitsAreNotRunInsideIt) {
    HoldEvents hold;
    DialogProcess app(SeamedExePath(kName), kName, hold.Holding(seam::Hold::WorkerCall, "1"));
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
    ASSERT_TRUE(hold.Held());
    ASSERT_TRUE(app.Click(kSlot1.suspend));
    ASSERT_TRUE(hold.GateWaiting());
    for (int id : {kSlot1.terminate, kSlot1.resume, kSlot1.create, kSlot2.create, IDCANCEL})
        EXPECT_TRUE(DeliverCommand(app, Delivery::Sent, id, BN_CLICKED, 3000)) << id << " was not answered";
    EXPECT_TRUE(app.Boxes().empty());
    EXPECT_TRUE(SlotButtons(app, kSlot1) == "live");
    EXPECT_TRUE(app.IsEnabled(kSlot2.create)) << "slot 2 was created";
    EXPECT_EQ(ThreadIds(app.Pid()).size(), base + 1);

    hold.Release();
    ASSERT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) == 1; }, kTimeout.entry)) << "the held add did not complete";
    ASSERT_TRUE(Settle(app, kSlot1.list));
    Sleep(1500);
    EXPECT_EQ(EntryCount(app, kSlot1), 1u) << "the suspend did not hold";
    EXPECT_TRUE(SlotButtons(app, kSlot1) == "live");
    EXPECT_FALSE(app.WaitForExit(0)) << "Cancel ran inside the suspend";
    ASSERT_TRUE(app.ClickAndWait(kSlot1.resume));
    EXPECT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) >= 2; }, 3000)) << "resume after the wait";
    ASSERT_TRUE(app.ClickAndWait(kSlot1.terminate));
    EXPECT_TRUE(SlotButtons(app, kSlot1) == "empty");
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
}

// A failure box runs a modal loop inside its handler: commands posted or sent meanwhile are
// dropped, as a click on the disabled dialog would be.
TEST(OneCommandAtATime, CommandsWhileAFailureBoxIsOpenAreDropped) {
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        SCOPED_TRACE(Name(way));
        DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadSuspend, "1"}}));
        ASSERT_TRUE(app.Dialog());
        size_t base = ThreadIds(app.Pid()).size();
        ASSERT_TRUE(app.ClickAndWait(kSlot1.create));
        ASSERT_TRUE(app.Click(kSlot1.suspend));
        HWND box = app.WaitForBox(kTimeout.shows);
        ASSERT_TRUE(box);
        for (int id : {kSlot1.terminate, kSlot2.create, kSlot1.create, IDCANCEL, IDOK})
            ASSERT_TRUE(DeliverCommand(app, way, id, BN_CLICKED, 3000)) << id;
        ASSERT_TRUE(Settle(app, kSlot1.list));
        EXPECT_EQ(app.Boxes(), std::vector<HWND>{box});
        app.PressOk(box);
        ASSERT_TRUE(Settle(app, kSlot1.list));
        EXPECT_FALSE(app.WaitForExit(300)) << "Cancel or OK ran inside the box";
        EXPECT_TRUE(SlotButtons(app, kSlot1) == "live");
        EXPECT_TRUE(app.IsEnabled(kSlot2.create)) << "slot 2 was created";
        EXPECT_EQ(ThreadIds(app.Pid()).size(), base + 1);
        size_t n = EntryCount(app, kSlot1);
        EXPECT_TRUE(WaitUntil([&] { return EntryCount(app, kSlot1) > n; }, 2500)) << "slot 1 stopped";
    }
}

// Mirdun's start-up box runs its modal loop inside the initial-dialog handler, before the dialog
// shows: a Partir run there would race lane 1 unseen, a Cancel or OK would end the dialog from
// inside its own start-up. All are dropped; once the box is closed the dialog shows, waiting.
TEST(OneCommandAtATime, CommandsWhileMirdunsStartUpBoxIsOpenAreDropped) {
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        SCOPED_TRACE(Name(way));
        DialogProcess app(SeamedExePath(mirdun::kName), mirdun::kName, Failing({{Fault::ThreadCreation, "2"}}), {},
                          DialogWait::No);
        HWND box = app.WaitForBox(30000);
        ASSERT_TRUE(box);
        HWND dialog = app.MainDialogWindow();
        ASSERT_TRUE(dialog);
        for (int id : {mirdun::kStart, IDCANCEL, IDOK})
            ASSERT_TRUE(DeliverCommandTo(dialog, way, id, BN_CLICKED, 3000)) << id;
        app.PressOk(box);
        ASSERT_TRUE(app.WaitForDialog(kTimeout.shows));
        EXPECT_FALSE(app.WaitForExit(300)) << "Cancel or OK ran inside the start-up";
        // A pass run then would be in lane 1's record of its bar, however soon it ended.
        EXPECT_FALSE(WaitUntil([&] { return !mirdun::BarHistory(app, mirdun::kLanes[0]).empty(); }, 3000))
            << "Partir ran inside the start-up";
    }
}
