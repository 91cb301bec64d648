// A request to close (WM_CLOSE, as taskkill without /f or an automation tool sends it, or the
// system menu's Close, as Alt+F4 and automation tools send it) that arrives while a handler runs
// is kept: the program ends once the box is closed or the wait is over, and no handler runs a
// second time on the way.
#include <gtest/gtest.h>

#include <string>

#include "Driver.h"

namespace {

// Each form posted as taskkill does, or sent: a sent message waits in the program's queue of sent
// messages until the running handler's loop serves it, without holding this thread. The system
// menu's Close is what the default handling ignores while a box disables the dialog; the system
// may set the low four bits of its command.
struct Way {
    const char* name;
    UINT message;
    WPARAM w;
    bool sent;
};
const Way kWays[] = {
    {"WM_CLOSE posted", WM_CLOSE, 0, false},
    {"WM_CLOSE sent", WM_CLOSE, 0, true},
    {"SC_CLOSE posted", WM_SYSCOMMAND, SC_CLOSE, false},
    {"SC_CLOSE sent", WM_SYSCOMMAND, SC_CLOSE, true},
    {"SC_CLOSE with the system's bits posted", WM_SYSCOMMAND, SC_CLOSE | 0x000F, false},
};
const char* Name(const Way& way) { return way.name; }

bool RequestClose(HWND dialog, const Way& way) {
    return (way.sent ? SendNotifyMessageW(dialog, way.message, way.w, 0)
                     : PostMessageW(dialog, way.message, way.w, 0)) != FALSE;
}

// The box is open and the program waits for it; once OK is pressed the program ends at once,
// with no other box on the way (a second run of a handler would show one and hold the end).
void ExpectEndOnceTheBoxIsClosed(DialogProcess& app, HWND box, const std::string& where) {
    Sleep(300);
    EXPECT_FALSE(app.WaitForExit(0)) << where << ": ended with the box still open";
    EXPECT_TRUE(IsWindowVisible(box)) << where;
    app.PressOk(box);
    DWORD code = 1;
    EXPECT_TRUE(app.WaitForExit(kTimeout.exit, &code)) << where << ": the close request was lost";
    EXPECT_EQ(code, 0u) << where;
}

}  // namespace

TEST(CloseRequest, DuringVorlamsWaitEndsTheProgramOnceProcessoTerminadoIsClosed) {
    using namespace vorlam;
    for (const Way& way : kWays) {
        ScratchFolder probe;
        EndSignal ends;  // the child ends once the request has come during the wait
        DialogProcess app(ExePath(kName), kName, {{"PROBE_DIR", probe.Path()}, ends.Variable()});
        ASSERT_TRUE(app.Dialog()) << Name(way);
        ASSERT_TRUE(app.Type(kCommandLine, ExePath("exit_after") + " 60000 0"));
        ASSERT_TRUE(app.Click(kCreate));
        ASSERT_TRUE(WaitUntil([&] { return probe.Files().size() == 1; }, 10000)) << Name(way);
        ASSERT_TRUE(app.Click(kWait));
        ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, kTimeout.shows)) << Name(way) << ": the wait did not start";
        ASSERT_TRUE(RequestClose(app.Dialog(), way));
        ends.EndOne();
        HWND box = app.WaitForBox(10000);
        ASSERT_TRUE(box) << Name(way);
        EXPECT_EQ(app.BoxText(box), From1252(kEnded)) << Name(way);
        ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
        EXPECT_EQ(probe.Files().size(), 1u) << Name(way) << ": a second child";
    }
}

TEST(CloseRequest, DuringBexundsFailureBoxEndsTheProgramOnceTheBoxIsClosed) {
    using namespace bexund;
    const Slot& slot = kSlots[1];
    for (const Way& way : kWays) {
        DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadSuspend, "1"}}));
        ASSERT_TRUE(app.Dialog()) << Name(way);
        ASSERT_TRUE(app.ClickAndWait(slot.create));
        ASSERT_TRUE(app.Click(slot.suspend));
        HWND box = app.WaitForBox(kTimeout.shows);
        ASSERT_TRUE(box) << Name(way);
        EXPECT_EQ(app.BoxText(box), FailureText(kSuspendFailed, slot, ERROR_ACCESS_DENIED)) << Name(way);
        ASSERT_TRUE(RequestClose(app.Dialog(), way));
        ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
    }
}

TEST(CloseRequest, DuringMirdunsStartUpBoxEndsTheProgramOnceTheBoxIsClosed) {
    using namespace mirdun;
    for (const Way& way : kWays) {
        // The box shows before the dialog: nothing to wait for at the start.
        DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadCreation, "2"}}, 1450),
                          {}, DialogWait::No);
        HWND box = app.WaitForBox(30000);
        ASSERT_TRUE(box) << Name(way);
        ASSERT_EQ(app.BoxText(box), WorkerFailureText(1, 1450)) << Name(way);
        HWND dialog = app.MainDialogWindow();
        ASSERT_TRUE(dialog) << Name(way);
        ASSERT_TRUE(RequestClose(dialog, way));
        ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
    }
}

TEST(CloseRequest, DuringVorlamsFailureBoxesEndsTheProgramOnceTheBoxIsClosed) {
    using namespace vorlam;
    // No child yet: an empty command line names no program, and there is none to terminate.
    const struct {
        int button;
        const char* failure;
    } cases[] = {{kCreate, kCreateFailed}, {kTerminate, kTerminateFailed}};
    for (const auto& c : cases)
        for (const Way& way : kWays) {
            std::string where = std::string(c.failure) + ", " + Name(way);
            DialogProcess app(ExePath(kName), kName);
            ASSERT_TRUE(app.Dialog()) << where;
            ASSERT_TRUE(app.Click(c.button));
            HWND box = app.WaitForBox(kTimeout.shows);
            ASSERT_TRUE(box) << where;
            EXPECT_EQ(app.BoxText(box).rfind(From1252(std::string(c.failure) + ": "), 0), 0u) << where;
            ASSERT_TRUE(RequestClose(app.Dialog(), way));
            ExpectEndOnceTheBoxIsClosed(app, box, where);
        }
}
