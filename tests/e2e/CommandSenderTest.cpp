// Commands from another process, posted and sent straight to the dialog whatever its buttons
// show, in every state of each program: the program stays alive and shows no box that a click
// would not, its buttons stay in step with its workers, and no worker is left without a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "Driver.h"

namespace {

constexpr int kHelpCommand = 57670;

// Every control number of the program, one that no control has, and the help command.
std::vector<int> CommandIds(std::span<const int> controls) {
    std::vector<int> ids(controls.begin(), controls.end());
    ids.push_back(*std::max_element(controls.begin(), controls.end()) + 1);
    ids.push_back(kHelpCommand);
    return ids;
}

// ---- Bexund ----------------------------------------------------------------------------------

using bexund::kSlots;
using bexund::Models;
using bexund::SlotState;

class BexundCommands : public ::testing::TestWithParam<SlotState> {
protected:
    void SetUp() override {
        app = std::make_unique<DialogProcess>(ExePath(bexund::kName), bexund::kName);
        ASSERT_TRUE(app->Dialog());
        baseThreads = ThreadIds(app->Pid()).size();
        ASSERT_GT(baseThreads, 0u);
    }

    void ExpectInStep(const std::string& where) {
        EXPECT_TRUE(app->Answers()) << where;
        EXPECT_TRUE(app->Boxes().empty()) << where << ": a box";
        size_t live = 0;
        for (int i = 0; i < 2; ++i) {
            live += model[i].live;
            EXPECT_EQ(bexund::SlotButtons(*app, kSlots[i]), bexund::ShownButtons(model[i]))
                << where << ", slot " << i + 1;
        }
        EXPECT_EQ(WaitForThreadCount(app->Pid(), baseThreads + live), baseThreads + live)
            << where << ": threads beyond the live workers";
    }

    // Each running slot adds its next count; a suspended one does not; every list counts from 1.
    void ExpectCounting() {
        size_t before[2];
        for (int i = 0; i < 2; ++i) before[i] = bexund::EntryCount(*app, kSlots[i]);
        Sleep(2300);
        for (int i = 0; i < 2; ++i) {
            auto entries = app->ListEntries(kSlots[i].list);
            if (model[i].Counting())
                EXPECT_GT(entries.size(), before[i]) << "slot " << i + 1 << " stopped counting";
            else
                EXPECT_EQ(entries.size(), before[i]) << "slot " << i + 1 << " counts while stopped";
            EXPECT_EQ(entries, bexund::CountedEntries(entries.size())) << "slot " << i + 1;
        }
    }

    std::unique_ptr<DialogProcess> app;
    size_t baseThreads = 0;
    Models model;
};

}  // namespace

TEST_P(BexundCommands, EveryCommandPostedOrSentKeepsTheSlotsInStep) {
    SlotState state = GetParam();
    // Slot 2 in the state under test, slot 1 in another, so that a command that reaches the
    // wrong slot shows.
    SlotState other = state == SlotState::Running ? SlotState::Suspended : SlotState::Running;
    BringTo(*app, 0, other, model);
    BringTo(*app, 1, state, model);
    ExpectInStep(std::string("start, slot 2 ") + bexund::Name(state));
    for (int id : CommandIds(bexund::kControls)) {
        for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
            std::string where = std::string(Name(way)) + " command " + std::to_string(id) + " with slot 2 " +
                                bexund::Name(state);
            SCOPED_TRACE(where);
            // What a click could reach: a button that is enabled now.
            HWND control = app->Item(id);
            bool clickable = control && IsWindowEnabled(control);
            ASSERT_TRUE(DeliverCommand(*app, way, id)) << "no answer";
            ASSERT_TRUE(Settle(*app, kSlots[0].list));
            if (clickable) Pressed(model, id);
            ExpectInStep(where);
            BringTo(*app, 0, other, model);
            BringTo(*app, 1, state, model);
        }
    }
    ExpectCounting();
}

INSTANTIATE_TEST_SUITE_P(EachSlotState, BexundCommands,
                         ::testing::Values(SlotState::Empty, SlotState::Running, SlotState::Suspended),
                         [](const auto& info) { return std::string(bexund::Name(info.param)); });

// An automation tool can also change the buttons themselves. Enabled from outside, a button of
// the wrong state still does nothing: a create for a live slot neither clears its list nor
// starts a second worker, and suspend, resume and terminate of an empty slot touch nothing.
TEST(BexundHandlers, ActOnlyInTheirOwnStateEvenWithTheirButtonEnabledFromOutside) {
    const bexund::Slot& s1 = kSlots[0];
    const bexund::Slot& s2 = kSlots[1];
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(s1.create));
    ASSERT_TRUE(WaitUntil([&] { return bexund::EntryCount(app, s1) > 0; }, kTimeout.entry));

    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        SCOPED_TRACE(Name(way));
        EnableWindow(app.Item(s1.create), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(s1.create); }, 2000));
        size_t entries = bexund::EntryCount(app, s1);
        ASSERT_TRUE(DeliverCommand(app, way, s1.create));
        ASSERT_TRUE(Settle(app, s1.list));
        EXPECT_GE(bexund::EntryCount(app, s1), entries) << "the live slot's list was cleared";
        EXPECT_EQ(WaitForThreadCount(app.Pid(), base + 1), base + 1) << "a second worker";
        EnableWindow(app.Item(s1.create), FALSE);

        for (int id : {s2.suspend, s2.resume, s2.terminate}) {
            EnableWindow(app.Item(id), TRUE);
            ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(id); }, 2000));
            ASSERT_TRUE(DeliverCommand(app, way, id)) << id << ": no answer";
            ASSERT_TRUE(Settle(app, s1.list));
            EXPECT_TRUE(app.Answers()) << id;
            EXPECT_TRUE(app.Boxes().empty()) << id;
            EnableWindow(app.Item(id), FALSE);
        }
    }
    // Slot 1 still has its one worker, counting, and obeys its own buttons.
    size_t n = bexund::EntryCount(app, s1);
    EXPECT_TRUE(WaitUntil([&] { return bexund::EntryCount(app, s1) > n; }, 2500));
    std::vector<std::wstring> counted = app.ListEntries(s1.list);
    EXPECT_EQ(counted, bexund::CountedEntries(counted.size()));
    ASSERT_TRUE(app.ClickAndWait(s1.terminate));
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
    EXPECT_TRUE(app.IsEnabled(s1.create));
    EXPECT_TRUE(app.IsEnabled(s2.create));
}

// ---- Vorlam ----------------------------------------------------------------------------------

// A click on a button that is disabled or hidden does nothing, whoever sends it: here the
// terminate button, whose click before any child shows the system's refusal.
TEST(DispatchRule, AClickOnADisabledOrHiddenButtonIsDropped) {
    DialogProcess app(ExePath(vorlam::kName), vorlam::kName);
    ASSERT_TRUE(app.Dialog());
    HWND button = app.Item(vorlam::kTerminate);
    struct Change {
        const char* name;
        void (*apply)(HWND);
        void (*undo)(HWND);
    } changes[] = {
        {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, [](HWND b) { EnableWindow(b, TRUE); }},
        {"hidden", [](HWND b) { ShowWindow(b, SW_HIDE); }, [](HWND b) { ShowWindow(b, SW_SHOWNA); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(button);
        for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
            ASSERT_TRUE(DeliverCommand(app, way, vorlam::kTerminate)) << Name(way);
            ASSERT_TRUE(Settle(app, vorlam::kCommandLine));
            EXPECT_EQ(app.WaitForBox(300), nullptr) << Name(way);
        }
        change.undo(button);
        // Back to its normal state the same command is a click again.
        ASSERT_TRUE(DeliverCommand(app, Delivery::Posted, vorlam::kTerminate));
        EXPECT_EQ(app.TakeBox(kTimeout.shows).rfind(From1252(std::string(vorlam::kTerminateFailed) + ": "), 0), 0u);
    }
    EXPECT_TRUE(app.Answers());
}

// While the wait polls, nothing reaches the dialog; what was sent or posted meanwhile arrives
// while "Processo terminado!" is open, inside the wait's handler, and is dropped there: no second
// child, no other box, and the dialog stays.
TEST(VorlamCommands, CommandsDuringAWaitAreDroppedWhileItsBoxIsOpen) {
    using namespace vorlam;
    ReportFolder children;
    EndSignal ends;  // the child ends once every command has been posted or is being sent
    DialogProcess app(ExePath(kName), kName, {children.Variable(), ends.Variable()});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(Create(app, ExePath("exit_after") + " 60000 0"));
    ASSERT_EQ(children.WaitFor(1).size(), 1u) << "box: " << testing::PrintToString(app.BoxText(app.WaitForBox(0)));
    ASSERT_TRUE(app.Click(kWait));
    ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, kTimeout.shows)) << "the wait did not start";

    // Sent commands block their senders until the program takes them: one thread each.
    struct Sender {
        const DialogProcess* app;
        int id;
        static DWORD WINAPI Run(void* p) {
            auto* s = static_cast<Sender*>(p);
            return DeliverCommand(*s->app, Delivery::Sent, s->id, BN_CLICKED, 20000) ? 0 : 1;
        }
    };
    const int ids[] = {kCreate, kTerminate, kWait, IDOK, IDCANCEL, kHelpCommand};
    Sender senders[std::size(ids)];
    HANDLE threads[std::size(ids)];
    for (size_t i = 0; i < std::size(ids); ++i) {
        ASSERT_TRUE(DeliverCommand(app, Delivery::Posted, ids[i]));
        senders[i] = {&app, ids[i]};
        threads[i] = CreateThread(nullptr, 0, &Sender::Run, &senders[i], 0, nullptr);
        ASSERT_TRUE(threads[i]);
    }
    // A command sent after the child's end still comes while the box is open: the senders are
    // waited for before it is closed.
    ends.EndOne();
    HWND box = app.WaitForBox(10000);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.BoxText(box), From1252(kEnded));
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(std::size(ids)), threads, TRUE, 10000), WAIT_OBJECT_0)
        << "a sent command was not answered while the box was open";
    for (HANDLE t : threads) {
        DWORD code = 1;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(t);
    }
    EXPECT_EQ(app.Boxes().size(), 1u);
    app.PressOk(box);
    ASSERT_TRUE(Settle(app, kCommandLine));
    EXPECT_EQ(app.WaitForBox(500), nullptr) << "a dropped command ran after the box";
    EXPECT_FALSE(app.WaitForExit(0)) << "OK or Cancel ended the dialog from inside the wait";
    EXPECT_EQ(children.Begun(), 1u) << "a create ran";
    EXPECT_TRUE(app.Answers());
}

// ---- Mirdun ----------------------------------------------------------------------------------

// Waiting and racing: the workers stay the two of the start, the lists keep the user's choices,
// no command but Partir starts a pass, a start command while a pass runs neither restarts nor
// queues one, and one while both wait runs a pass. The test copy's probe records every position
// each bar is given, so that a pass shows whatever moments the test's looks fall on.
TEST(MirdunCommands, EveryCommandPostedOrSentInEveryStateKeepsTheRace) {
    using namespace mirdun;
    DialogProcess app(SeamedExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(WaitForWaitingWorkers(app));
    size_t threads = ThreadIds(app.Pid()).size();
    const int lists[] = {kClassList, kLanes[0].list, kLanes[1].list};
    int selections[3];
    for (int i = 0; i < 3; ++i) selections[i] = app.ComboSelection(lists[i]);
    struct Command {
        int id;
        UINT code;
    };
    // A click for every control but Partir (below), a selection change for each list, a click for
    // a number that no control has, and the help command.
    std::vector<Command> commands;
    for (int id : CommandIds(kControls)) {
        if (id == kStart) continue;
        commands.push_back({id, BN_CLICKED});
        if (std::find(std::begin(lists), std::end(lists), id) != std::end(lists)) commands.push_back({id, CBN_SELCHANGE});
    }
    auto now = [&] { return BarMarks(app); };
    const size_t pass = OnePass().size();
    for (bool racing : {false, true}) {
        for (const Command& c : commands) {
            for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
                std::string where = std::string(Name(way)) + " " + std::to_string(c.id) + "/" +
                                    std::to_string(c.code) + (racing ? " racing" : " waiting");
                SCOPED_TRACE(where);
                const Marks before = now();
                if (racing) {
                    ASSERT_TRUE(app.ClickAndWait(kStart));
                    // Both bars emptied: the pass has begun in each lane.
                    ASSERT_TRUE(WaitUntil([&] { return now()[0] > before[0] && now()[1] > before[1]; }, kTimeout.shows));
                }
                ASSERT_TRUE(DeliverCommand(app, way, c.id, c.code));
                ASSERT_TRUE(Settle(app, kClassList));
                EXPECT_TRUE(app.Boxes().empty());
                EXPECT_EQ(ThreadIds(app.Pid()).size(), threads);
                for (int i = 0; i < 3; ++i) EXPECT_EQ(app.ComboSelection(lists[i]), selections[i]);
                if (!racing) {
                    EXPECT_EQ(now(), before) << "a pass ran";
                    continue;
                }
                // Whatever ran, both passes end, and nothing starts another.
                ASSERT_TRUE(WaitForPasses(app, before, 20000));
                Sleep(300);
                EXPECT_EQ(now(), (Marks{before[0] + pass, before[1] + pass})) << "a pass was queued";
            }
        }
    }
    // Partir itself, sent and posted while both wait: each runs one pass of both workers.
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        SCOPED_TRACE(Name(way));
        ASSERT_EQ(WaitingWorkers(app), 2u) << "the last pass has not ended";
        const Marks before = now();
        ASSERT_TRUE(DeliverCommand(app, way, kStart));
        EXPECT_TRUE(WaitForPasses(app, before, 20000)) << "no pass";
        ExpectOnePassEach(app, before);
    }
    EXPECT_EQ(ThreadIds(app.Pid()).size(), threads);
    EXPECT_TRUE(app.Answers());
}

// ---- messages the system alone should send -------------------------------------------------

// A second initial-dialog message (with any parameter), an end-of-window message for a window
// that lives on, or the dialog's own window data overwritten: each program goes on as before,
// its buttons still act, and Escape still ends it.
TEST(ForgedDialogMessages, LeaveEveryProgramWorkingAndClosable) {
    struct Program {
        const char* name;
        bool (*ready)(const DialogProcess&);  // ready for the press
        int button;                           // pressed afterwards: it must still act
        bool (*acted)(const DialogProcess&);  // what the press does
    } programs[] = {
        {vorlam::kName, [](const DialogProcess&) { return true; }, vorlam::kTerminate,
         [](const DialogProcess& a) { return a.WaitForBox(kTimeout.shows) != nullptr; }},
        {bexund::kName, [](const DialogProcess&) { return true; }, kSlots[0].create,
         [](const DialogProcess& a) {
             return WaitUntil([&] { return bexund::EntryCount(a, kSlots[0]) > 0; }, kTimeout.entry);
         }},
        {mirdun::kName, [](const DialogProcess& a) { return mirdun::WaitForWaitingWorkers(a); }, mirdun::kStart,
         [](const DialogProcess& a) {
             return WaitUntil([&] { return mirdun::BarPosition(a, mirdun::kLanes[0]) == mirdun::kPassSteps; }, 20000);
         }},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        DialogProcess app(ExePath(p.name), p.name);
        ASSERT_TRUE(app.Dialog());
        DWORD_PTR result = 0;
        for (LPARAM l : {LPARAM{0}, LPARAM{0x12345678}, reinterpret_cast<LPARAM>(app.Dialog())})
            EXPECT_TRUE(SendMessageTimeoutW(app.Dialog(), WM_INITDIALOG, 0, l, SMTO_NORMAL, kTimeout.answer, &result));
        EXPECT_TRUE(SendMessageTimeoutW(app.Dialog(), WM_NCDESTROY, 0, 0, SMTO_NORMAL, kTimeout.answer, &result));
        SetWindowLongPtrW(app.Dialog(), DWLP_USER, 0x12345678);
        EXPECT_TRUE(app.Answers());
        EXPECT_FALSE(app.WaitForExit(0)) << "ended";
        ASSERT_TRUE(p.ready(app));
        ASSERT_TRUE(app.Click(p.button));
        EXPECT_TRUE(p.acted(app)) << "the button no longer acts";
        for (HWND box : app.Boxes()) app.PressOk(box);
        app.PressKey(VK_ESCAPE, app.Dialog());
        DWORD code = 1;
        EXPECT_TRUE(app.WaitForExit(kTimeout.exit, &code)) << "Escape no longer ends it";
        EXPECT_EQ(code, 0u);
    }
}
