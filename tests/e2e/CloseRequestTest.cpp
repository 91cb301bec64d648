// A request to close (WM_CLOSE, as taskkill without /f or an automation tool sends it, or the
// system menu's Close, as Alt+F4 and automation tools send it) that arrives while a handler runs
// is kept: the program ends once the box is closed or the wait is over, and no handler runs a
// second time on the way.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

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
void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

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

class CloseRequest : public ::testing::TestWithParam<Way> {};

TEST_P(CloseRequest, DuringVorlamsWaitEndsTheProgramOnceProcessoTerminadoIsClosed) {
    using namespace vorlam;
    const Way& way = GetParam();
    ReportFolder children;
    EndSignal ends;  // the child ends once the request has come during the wait
    DialogProcess app(ExePath(kName), kName, {children.Variable(), ends.Variable()});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(Create(app, ExePath("exit_after") + " 60000 0"));
    ASSERT_EQ(children.WaitFor(1).size(), 1u);
    ASSERT_TRUE(app.Click(kWait));
    ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, kTimeout.shows)) << "the wait did not start";
    ASSERT_TRUE(RequestClose(app.Dialog(), way));
    ends.EndOne();
    HWND box = app.WaitForBox(10000);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.BoxText(box), From1252(kEnded));
    ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
    EXPECT_EQ(children.Begun(), 1u) << "a second child";
}

TEST_P(CloseRequest, DuringBexundsFailureBoxEndsTheProgramOnceTheBoxIsClosed) {
    using namespace bexund;
    const Way& way = GetParam();
    const Slot& slot = kSlots[1];
    DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadSuspend, "1"}}));
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.ClickAndWait(slot.create));
    ASSERT_TRUE(app.Click(slot.suspend));
    HWND box = app.WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.BoxText(box), FailureText(kSuspendFailed, slot, ERROR_ACCESS_DENIED));
    ASSERT_TRUE(RequestClose(app.Dialog(), way));
    ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
}

TEST_P(CloseRequest, DuringMirdunsStartUpBoxEndsTheProgramOnceTheBoxIsClosed) {
    using namespace mirdun;
    const Way& way = GetParam();
    // The box shows before the dialog: nothing to wait for at the start.
    DialogProcess app(SeamedExePath(kName), kName, Failing({{Fault::ThreadCreation, "2"}}, 1450), {}, DialogWait::No);
    HWND box = app.WaitForBox(30000);
    ASSERT_TRUE(box);
    ASSERT_EQ(app.BoxText(box), WorkerFailureText(1, 1450));
    HWND dialog = app.MainDialogWindow();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(RequestClose(dialog, way));
    ExpectEndOnceTheBoxIsClosed(app, box, Name(way));
}

INSTANTIATE_TEST_SUITE_P(EachWay, CloseRequest, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return CaseName(info.param.name); });

namespace {

// No child yet: an empty command line names no program, and there is none to terminate.
struct VorlamFailure {
    const char* name;
    int button;
    const char* failure;
};
void PrintTo(const VorlamFailure& failure, std::ostream* os) { *os << failure.name; }
const VorlamFailure kVorlamFailures[] = {{"Create", vorlam::kCreate, vorlam::kCreateFailed},
                                         {"Terminate", vorlam::kTerminate, vorlam::kTerminateFailed}};

}  // namespace

class CloseRequestDuringVorlamsFailureBox : public ::testing::TestWithParam<std::tuple<VorlamFailure, Way>> {};

TEST_P(CloseRequestDuringVorlamsFailureBox, EndsTheProgramOnceTheBoxIsClosed) {
    using namespace vorlam;
    const auto& [c, way] = GetParam();
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Click(c.button));
    HWND box = app.WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.BoxText(box).rfind(From1252(std::string(c.failure) + ": "), 0), 0u);
    ASSERT_TRUE(RequestClose(app.Dialog(), way));
    ExpectEndOnceTheBoxIsClosed(app, box, std::string(c.failure) + ", " + Name(way));
}

INSTANTIATE_TEST_SUITE_P(EachBoxAndWay, CloseRequestDuringVorlamsFailureBox,
                         ::testing::Combine(::testing::ValuesIn(kVorlamFailures), ::testing::ValuesIn(kWays)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    CaseName(std::get<1>(info.param).name);
                         });
