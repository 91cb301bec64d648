// Commands from another process, posted and sent straight to the dialog whatever its buttons
// show, in every state of each program: the program stays alive and shows no box that a click
// would not, its buttons stay in step with its workers, and no worker is left without a slot.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "Delivery.h"
#include "Driver.h"
#include "ProcessThreads.h"

namespace {

constexpr int kHelpCommand = 57670;

std::wstring W(const std::string& s) { return From1252(s); }

// ---- Bexund ----------------------------------------------------------------------------------

struct BexundSlot {
    int list, create, suspend, resume, terminate;
};
const BexundSlot kSlots[2] = {{1000, 1001, 1002, 1003, 1004}, {1005, 1006, 1007, 1008, 1009}};

// What the test expects of one slot.
struct SlotModel {
    bool live = false;
    int suspends = 0;
};

enum class SlotState { Empty, Running, Suspended };

const char* Name(SlotState s) {
    return s == SlotState::Empty ? "empty" : s == SlotState::Running ? "running" : "suspended";
}

class BexundCommands : public ::testing::TestWithParam<SlotState> {
protected:
    void SetUp() override {
        app = std::make_unique<DialogProcess>(ExePath("Bexund"), "Bexund");
        ASSERT_TRUE(app->Dialog());
        baseThreads = ThreadIds(app->Pid()).size();
        ASSERT_GT(baseThreads, 0u);
    }

    void Press(int id) { ASSERT_TRUE(app->ClickAndWait(id)) << "button " << id; }

    // Brings the slot to the state with real clicks, from whatever the model says it is in.
    void BringTo(int slot, SlotState state) {
        const BexundSlot& s = kSlots[slot];
        SlotModel& m = model[slot];
        if (state == SlotState::Empty) {
            if (m.live) Press(s.terminate);
            m = {};
            return;
        }
        if (!m.live) {
            Press(s.create);
            m = {true, 0};
        }
        int wanted = state == SlotState::Suspended ? 1 : 0;
        for (; m.suspends < wanted; ++m.suspends) Press(s.suspend);
        for (; m.suspends > wanted; --m.suspends) Press(s.resume);
    }

    // The model's answer to a command that reached the handlers.
    void Apply(int id) {
        for (int i = 0; i < 2; ++i) {
            const BexundSlot& s = kSlots[i];
            SlotModel& m = model[i];
            if (id == s.create && !m.live) m = {true, 0};
            if (id == s.suspend && m.live) ++m.suspends;
            if (id == s.resume && m.live && m.suspends > 0) --m.suspends;
            if (id == s.terminate && m.live) m = {};
        }
    }

    void ExpectInStep(const std::string& where) {
        EXPECT_TRUE(app->Answers()) << where;
        EXPECT_TRUE(app->Boxes().empty()) << where << ": a box";
        size_t live = 0;
        for (int i = 0; i < 2; ++i) {
            const BexundSlot& s = kSlots[i];
            bool on = model[i].live;
            live += on;
            EXPECT_EQ(app->IsEnabled(s.create), !on) << where << ", slot " << i + 1;
            for (int id : {s.suspend, s.resume, s.terminate})
                EXPECT_EQ(app->IsEnabled(id), on) << where << ", slot " << i + 1 << ", button " << id;
        }
        EXPECT_EQ(WaitForThreadCount(app->Pid(), baseThreads + live), baseThreads + live)
            << where << ": threads beyond the live workers";
    }

    // Each running slot adds its next count; a suspended one does not; every list counts from 1.
    void ExpectCounting() {
        size_t before[2];
        for (int i = 0; i < 2; ++i) before[i] = app->ListEntries(kSlots[i].list).size();
        Sleep(2300);
        for (int i = 0; i < 2; ++i) {
            auto entries = app->ListEntries(kSlots[i].list);
            bool running = model[i].live && model[i].suspends == 0;
            if (running)
                EXPECT_GT(entries.size(), before[i]) << "slot " << i + 1 << " stopped counting";
            else
                EXPECT_EQ(entries.size(), before[i]) << "slot " << i + 1 << " counts while stopped";
            EXPECT_EQ(entries, CountedEntries(entries.size())) << "slot " << i + 1;
        }
    }

    std::unique_ptr<DialogProcess> app;
    size_t baseThreads = 0;
    SlotModel model[2];
};

}  // namespace

TEST_P(BexundCommands, EveryCommandPostedOrSentKeepsTheSlotsInStep) {
    SlotState state = GetParam();
    // Slot 2 in the state under test, slot 1 in another, so that a command that reaches the
    // wrong slot shows.
    SlotState other = state == SlotState::Running ? SlotState::Suspended : SlotState::Running;
    BringTo(0, other);
    BringTo(1, state);
    ExpectInStep(std::string("start, slot 2 ") + Name(state));
    const int ids[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, kHelpCommand};
    for (int id : ids) {
        for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
            std::string where = std::string(Name(way)) + " command " + std::to_string(id) + " with slot 2 " +
                                Name(state);
            // What a click could reach: a button that is enabled now.
            HWND control = app->Item(id);
            bool clickable = control && IsWindowEnabled(control);
            ASSERT_TRUE(DeliverCommand(*app, way, id)) << where << ": no answer";
            ASSERT_TRUE(Settle(*app, kSlots[0].list)) << where;
            if (clickable) Apply(id);
            ExpectInStep(where);
            BringTo(0, other);
            BringTo(1, state);
        }
    }
    ExpectCounting();
}

INSTANTIATE_TEST_SUITE_P(EachSlotState, BexundCommands,
                         ::testing::Values(SlotState::Empty, SlotState::Running, SlotState::Suspended),
                         [](const auto& info) { return std::string(Name(info.param)); });

// An automation tool can also change the buttons themselves. Enabled from outside, a button of
// the wrong state still does nothing: a create for a live slot neither clears its list nor
// starts a second worker, and suspend, resume and terminate of an empty slot touch nothing.
TEST(BexundHandlers, ActOnlyInTheirOwnStateEvenWithTheirButtonEnabledFromOutside) {
    DialogProcess app(ExePath("Bexund"), "Bexund");
    ASSERT_TRUE(app.Dialog());
    size_t base = ThreadIds(app.Pid()).size();
    ASSERT_TRUE(app.ClickAndWait(1001));
    ASSERT_TRUE(WaitUntil([&] { return !app.ListEntries(1000).empty(); }, 5000));

    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        EnableWindow(app.Item(1001), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(1001); }, 2000));
        size_t entries = app.ListEntries(1000).size();
        ASSERT_TRUE(DeliverCommand(app, way, 1001)) << Name(way);
        ASSERT_TRUE(Settle(app, 1000));
        EXPECT_GE(app.ListEntries(1000).size(), entries) << Name(way) << ": the live slot's list was cleared";
        EXPECT_EQ(WaitForThreadCount(app.Pid(), base + 1), base + 1) << Name(way) << ": a second worker";
        EnableWindow(app.Item(1001), FALSE);

        for (int id : {1007, 1008, 1009}) {
            EnableWindow(app.Item(id), TRUE);
            ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(id); }, 2000));
            ASSERT_TRUE(DeliverCommand(app, way, id)) << Name(way) << " " << id << ": no answer";
            ASSERT_TRUE(Settle(app, 1000));
            EXPECT_TRUE(app.Answers()) << Name(way) << " " << id;
            EXPECT_TRUE(app.Boxes().empty()) << Name(way) << " " << id;
            EnableWindow(app.Item(id), FALSE);
        }
    }
    // Slot 1 still has its one worker, counting, and obeys its own buttons.
    size_t n = app.ListEntries(1000).size();
    EXPECT_TRUE(WaitUntil([&] { return app.ListEntries(1000).size() > n; }, 2500));
    EXPECT_EQ(app.ListEntries(1000), CountedEntries(app.ListEntries(1000).size()));
    ASSERT_TRUE(app.ClickAndWait(1004));
    EXPECT_EQ(WaitForThreadCount(app.Pid(), base), base);
    EXPECT_TRUE(app.IsEnabled(1001));
    EXPECT_TRUE(app.IsEnabled(1006));
}

// ---- Vorlam ----------------------------------------------------------------------------------

// A click on a button that is disabled or hidden does nothing, whoever sends it: here the
// terminate button, whose click before any child shows the system's refusal.
TEST(DispatchRule, AClickOnADisabledOrHiddenButtonIsDropped) {
    DialogProcess app(ExePath("Vorlam"), "Vorlam");
    ASSERT_TRUE(app.Dialog());
    HWND button = app.Item(1002);
    struct Change {
        const char* name;
        void (*apply)(HWND);
        void (*undo)(HWND);
    } changes[] = {
        {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, [](HWND b) { EnableWindow(b, TRUE); }},
        {"hidden", [](HWND b) { ShowWindow(b, SW_HIDE); }, [](HWND b) { ShowWindow(b, SW_SHOWNA); }},
    };
    for (const Change& change : changes) {
        change.apply(button);
        for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
            ASSERT_TRUE(DeliverCommand(app, way, 1002)) << change.name << ", " << Name(way);
            ASSERT_TRUE(Settle(app, 1000));
            EXPECT_EQ(app.WaitForBox(300), nullptr) << change.name << ", " << Name(way);
        }
        change.undo(button);
        // Back to its normal state the same command is a click again.
        ASSERT_TRUE(DeliverCommand(app, Delivery::Posted, 1002));
        EXPECT_EQ(app.TakeBox(5000).rfind(W("Erro ao tentar terminar processo: "), 0), 0u) << change.name;
    }
    EXPECT_TRUE(app.Answers());
}

// While the wait polls, nothing reaches the dialog; what was sent or posted meanwhile arrives
// while "Processo terminado!" is open, inside the wait's handler, and is dropped there: no second
// child, no other box, and the dialog stays.
TEST(VorlamCommands, CommandsDuringAWaitAreDroppedWhileItsBoxIsOpen) {
    ScratchFolder probe;
    DialogProcess app(ExePath("Vorlam"), "Vorlam", {{"PROBE_DIR", probe.Path()}});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Type(1000, ExePath("exit_after") + " 1500 0"));
    ASSERT_TRUE(app.Click(1001));
    ASSERT_TRUE(WaitUntil([&] { return probe.Files().size() == 1; }, 10000));
    ASSERT_TRUE(app.Click(1003));
    ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, 5000)) << "the wait did not start";

    // Sent commands block their senders until the program takes them: one thread each.
    struct Sender {
        const DialogProcess* app;
        int id;
        static DWORD WINAPI Run(void* p) {
            auto* s = static_cast<Sender*>(p);
            return DeliverCommand(*s->app, Delivery::Sent, s->id, BN_CLICKED, 20000) ? 0 : 1;
        }
    };
    const int ids[] = {1001, 1002, 1003, IDOK, IDCANCEL, kHelpCommand};
    Sender senders[std::size(ids)];
    HANDLE threads[std::size(ids)];
    for (size_t i = 0; i < std::size(ids); ++i) {
        ASSERT_TRUE(DeliverCommand(app, Delivery::Posted, ids[i]));
        senders[i] = {&app, ids[i]};
        threads[i] = CreateThread(nullptr, 0, &Sender::Run, &senders[i], 0, nullptr);
        ASSERT_TRUE(threads[i]);
    }
    HWND box = app.WaitForBox(10000);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.BoxText(box), W("Processo terminado!"));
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
    ASSERT_TRUE(Settle(app, 1000));
    EXPECT_EQ(app.WaitForBox(500), nullptr) << "a dropped command ran after the box";
    EXPECT_FALSE(app.WaitForExit(0)) << "OK or Cancel ended the dialog from inside the wait";
    EXPECT_EQ(probe.Files().size(), 1u) << "a create ran";
    EXPECT_TRUE(app.Answers());
}

// ---- Mirdun ----------------------------------------------------------------------------------

namespace {

int Bar(const DialogProcess& app, int lane) { return app.BarPosition(lane == 0 ? 1001 : 1003); }

}  // namespace

// Waiting and racing: the workers stay the two of the start, the lists keep the user's choices,
// a start command while a pass runs neither restarts nor queues one, and one while both wait
// runs a pass.
TEST(MirdunCommands, EveryCommandPostedOrSentInEveryStateKeepsTheRace) {
    DialogProcess app(ExePath("Mirdun"), "Mirdun");
    ASSERT_TRUE(app.Dialog());
    size_t threads = ThreadIds(app.Pid()).size();
    int selections[3] = {app.ComboSelection(1000), app.ComboSelection(1002), app.ComboSelection(1004)};
    struct Command {
        int id;
        UINT code;
    };
    const Command commands[] = {{1000, BN_CLICKED}, {1000, CBN_SELCHANGE}, {1001, BN_CLICKED},
                                {1002, BN_CLICKED}, {1002, CBN_SELCHANGE}, {1003, BN_CLICKED},
                                {1004, BN_CLICKED}, {1004, CBN_SELCHANGE}, {1006, BN_CLICKED},
                                {kHelpCommand, 0}};
    for (bool racing : {false, true}) {
        for (const Command& c : commands) {
            for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
                std::string where = std::string(Name(way)) + " " + std::to_string(c.id) + "/" +
                                    std::to_string(c.code) + (racing ? " racing" : " waiting");
                if (racing) {
                    ASSERT_TRUE(app.ClickAndWait(1005));
                    ASSERT_TRUE(WaitUntil([&] { return Bar(app, 0) < 10 && Bar(app, 1) < 10; }, 2000)) << where;
                }
                ASSERT_TRUE(DeliverCommand(app, way, c.id, c.code)) << where;
                ASSERT_TRUE(Settle(app, 1000)) << where;
                EXPECT_TRUE(app.Boxes().empty()) << where;
                EXPECT_EQ(ThreadIds(app.Pid()).size(), threads) << where;
                EXPECT_EQ(app.ComboSelection(1000), selections[0]) << where;
                EXPECT_EQ(app.ComboSelection(1002), selections[1]) << where;
                EXPECT_EQ(app.ComboSelection(1004), selections[2]) << where;
                // Whatever ran, both passes end, and nothing starts another.
                if (racing) {
                    ASSERT_TRUE(WaitUntil([&] { return Bar(app, 0) == 10 && Bar(app, 1) == 10; }, 20000)) << where;
                    Sleep(300);
                    EXPECT_EQ(Bar(app, 0), 10) << where << ": a pass was queued";
                    EXPECT_EQ(Bar(app, 1), 10) << where << ": a pass was queued";
                }
            }
        }
    }
    // Partir itself, sent and posted while both wait: each runs one pass of both workers.
    for (Delivery way : {Delivery::Posted, Delivery::Sent}) {
        ASSERT_TRUE(Bar(app, 0) == 10 && Bar(app, 1) == 10) << "the last pass has not ended";
        ASSERT_TRUE(DeliverCommand(app, way, 1005));
        EXPECT_TRUE(WaitUntil([&] { return Bar(app, 0) < 10 && Bar(app, 1) < 10; }, 3000)) << Name(way) << ": no pass";
        EXPECT_TRUE(WaitUntil([&] { return Bar(app, 0) == 10 && Bar(app, 1) == 10; }, 20000)) << Name(way);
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
        int button;                           // pressed afterwards: it must still act
        bool (*acted)(const DialogProcess&);  // what the press does
    } programs[] = {
        {"Vorlam", 1002, [](const DialogProcess& a) { return a.WaitForBox(5000) != nullptr; }},
        {"Bexund", 1001,
         [](const DialogProcess& a) { return WaitUntil([&] { return !a.ListEntries(1000).empty(); }, 5000); }},
        {"Mirdun", 1005, [](const DialogProcess& a) { return WaitUntil([&] { return a.BarPosition(1001) == 10; }, 20000); }},
    };
    for (const Program& p : programs) {
        DialogProcess app(ExePath(p.name), p.name);
        ASSERT_TRUE(app.Dialog()) << p.name;
        DWORD_PTR result = 0;
        for (LPARAM l : {LPARAM{0}, LPARAM{0x12345678}, reinterpret_cast<LPARAM>(app.Dialog())})
            EXPECT_TRUE(SendMessageTimeoutW(app.Dialog(), WM_INITDIALOG, 0, l, SMTO_NORMAL, 5000, &result)) << p.name;
        EXPECT_TRUE(SendMessageTimeoutW(app.Dialog(), WM_NCDESTROY, 0, 0, SMTO_NORMAL, 5000, &result)) << p.name;
        SetWindowLongPtrW(app.Dialog(), DWLP_USER, 0x12345678);
        EXPECT_TRUE(app.Answers()) << p.name;
        EXPECT_FALSE(app.WaitForExit(0)) << p.name << " ended";
        ASSERT_TRUE(app.Click(p.button)) << p.name;
        EXPECT_TRUE(p.acted(app)) << p.name << ": the button no longer acts";
        for (HWND box : app.Boxes()) app.PressOk(box);
        app.PressKey(VK_ESCAPE, app.Dialog());
        DWORD code = 1;
        EXPECT_TRUE(app.WaitForExit(5000, &code)) << p.name << ": Escape no longer ends it";
        EXPECT_EQ(code, 0u) << p.name;
    }
}
