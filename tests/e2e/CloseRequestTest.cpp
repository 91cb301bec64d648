// A request to close (WM_CLOSE, as taskkill without /f or an automation tool sends it) that
// arrives while a handler runs is kept: the program ends once the box is closed or the wait is
// over, and no handler runs a second time on the way.
#include <gtest/gtest.h>

#include <string>

#include "Driver.h"

namespace {

// Posted as taskkill does, or sent: a sent message waits in the program's queue of sent messages
// until the running handler's loop serves it, without holding this thread.
enum class Way { Posted, Sent };
const Way kWays[] = {Way::Posted, Way::Sent};
const char* Name(Way way) { return way == Way::Posted ? "posted" : "sent"; }

bool RequestClose(HWND dialog, Way way) {
    return (way == Way::Posted ? PostMessageW(dialog, WM_CLOSE, 0, 0) : SendNotifyMessageW(dialog, WM_CLOSE, 0, 0)) != FALSE;
}

// The box is open and the program waits for it; once OK is pressed the program ends at once,
// with no other box on the way (a second run of a handler would show one and hold the end).
void ExpectEndOnceTheBoxIsClosed(DialogProcess& app, HWND box, const std::string& where) {
    Sleep(300);
    EXPECT_FALSE(app.WaitForExit(0)) << where << ": ended with the box still open";
    EXPECT_TRUE(IsWindowVisible(box)) << where;
    app.PressOk(box);
    DWORD code = 1;
    EXPECT_TRUE(app.WaitForExit(5000, &code)) << where << ": the close request was lost";
    EXPECT_EQ(code, 0u) << where;
}

}  // namespace

TEST(CloseRequest, DuringVorlamsWaitEndsTheProgramOnceProcessoTerminadoIsClosed) {
    using namespace vorlam;
    for (Way way : kWays) {
        ScratchFolder probe;
        EndSignal ends;  // the child ends once the request has come during the wait
        DialogProcess app(ExePath(kName), kName, {{"PROBE_DIR", probe.Path()}, ends.Variable()});
        ASSERT_TRUE(app.Dialog()) << Name(way);
        ASSERT_TRUE(app.Type(kCommandLine, ExePath("exit_after") + " 60000 0"));
        ASSERT_TRUE(app.Click(kCreate));
        ASSERT_TRUE(WaitUntil([&] { return probe.Files().size() == 1; }, 10000)) << Name(way);
        ASSERT_TRUE(app.Click(kWait));
        ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, 5000)) << Name(way) << ": the wait did not start";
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
    for (Way way : kWays) {
        DialogProcess app(SeamedExePath(kName), kName, {{"FAIL_THREAD_SUSPEND", "1"}});
        ASSERT_TRUE(app.Dialog()) << Name(way);
        ASSERT_TRUE(app.ClickAndWait(slot.create));
        ASSERT_TRUE(app.Click(slot.suspend));
        HWND box = app.WaitForBox(5000);
        ASSERT_TRUE(box) << Name(way);
        EXPECT_EQ(app.BoxText(box), FailureText(kSuspendFailed, slot, ERROR_ACCESS_DENIED)) << Name(way);
        ASSERT_TRUE(RequestClose(app.Dialog(), way));
        ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
    }
}

TEST(CloseRequest, DuringMirdunsStartUpBoxEndsTheProgramOnceTheBoxIsClosed) {
    using namespace mirdun;
    for (Way way : kWays) {
        // The box shows before the dialog: nothing to wait for at the start.
        DialogProcess app(SeamedExePath(kName), kName, {{"FAIL_THREAD_CREATION", "2"}, {"FAIL_THREAD_ERROR", "1450"}},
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
