// What needs the screen to itself: keys that depend on where the input focus is (the dialog
// must be the active window) and pixels read off the screen (no other window may cover them).
// This executable's tests run while no other test does.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Driver.h"

namespace {

// The test copy of the program (build/seamed/), whose dialog the test can ask from inside.
std::unique_ptr<DialogProcess> StartSeamed(const std::string& name) {
    return std::make_unique<DialogProcess>(SeamedExePath(name), name);
}

// Whether `upper` comes before `lower` in the system's order of top-level windows.
bool Above(HWND upper, HWND lower) {
    for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h == lower) return true;
    return false;
}

}  // namespace

TEST(VorlamFocus, FocusStartsInTheFieldAndEnterOnAFocusedButtonPressesIt) {
    using namespace vorlam;
    ReportFolder children;
    DialogProcess app(ExePath(kName), kName, {children.Variable()});
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    EXPECT_EQ(app.FocusWindow(), app.Item(kCommandLine));
    ASSERT_TRUE(app.Type(kCommandLine, ExePath("echo_cmdline") + " via enter"));
    app.PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return app.FocusWindow() == app.Item(kCreate); }, kTimeout.shows));
    app.PressKey(VK_RETURN);
    EXPECT_EQ(children.WaitFor(1).size(), 1u);
    EXPECT_FALSE(app.WaitForExit(500)) << "Enter on the button must not end the dialog";
    EXPECT_EQ(app.WaitForBox(300), nullptr);
}

TEST(VorlamScreen, FailureBoxShowsTheExclamationMark) {
    DialogProcess app(ExePath(vorlam::kName), vorlam::kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Click(vorlam::kTerminate));  // terminate before any create: refused
    HWND box = app.WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    EXPECT_TRUE(WaitUntil([&] { return ShownBoxIcon(box) == IDI_EXCLAMATION; }, kTimeout.shows))
        << "shows " << (ShownBoxIcon(box) ? "another icon" : "no icon");
    EXPECT_EQ(app.BoxButtons(box), std::vector<int>{IDOK});
    app.PressOk(box);
}

// Another program's window is closed while Vorlam waits: the system hands the activation to the
// frozen dialog, which takes it only once it reads messages again, as its box opens. The box must
// still be the active window, above the dialog it disables; under Wine the late activation put the
// disabled dialog above its own box, where nothing could reach the box.
TEST(VorlamScreen, BoxAfterAWaitStaysAboveTheDialogWhenAnotherWindowClosedMeanwhile) {
    using namespace vorlam;
    EndSignal ends;
    DialogProcess app(ExePath(kName), kName, {ends.Variable()});
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(Create(app, ExePath("exit_after") + " 60000 0"));
    app.Activate();  // above the child's console window
    HWND other = CreateWindowExW(0, L"STATIC", L"outra janela", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    ASSERT_TRUE(Above(other, app.Dialog()));

    ASSERT_TRUE(app.Click(kWait));
    ASSERT_TRUE(WaitUntil([&] { return !app.Answers(100); }, kTimeout.answer)) << "the wait did not start";
    DestroyWindow(other);
    ends.EndOne();
    HWND box = app.WaitForBox(10000);
    ASSERT_TRUE(box);
    ASSERT_TRUE(app.Answers()) << "the box's loop did not answer";  // the handed activation is taken by now
    EXPECT_TRUE(Above(box, app.Dialog())) << "the box is beneath the dialog";
    EXPECT_EQ(GetForegroundWindow(), box) << "keys go to the disabled dialog, not to the box";
    EXPECT_EQ(app.BoxText(box), From1252(kEnded));
    app.PressOk(box);
}

TEST(ProgramIcon, EveryDialogsCaptionShowsTheProgramIcon) {
    for (const char* name : kProgramNames) {
        ResourceFile file(ExePath(name));
        HICON icon = file.ProgramIcon();
        ASSERT_TRUE(icon) << name;
        DialogProcess app(ExePath(name), name);
        ASSERT_TRUE(app.Dialog()) << name;
        app.Activate();
        EXPECT_TRUE(WaitUntil([&] { return CaptionShowsIcon(app.Dialog(), icon); }, kTimeout.shows)) << name;
        // A different picture is not found there: the search can tell icons apart.
        EXPECT_FALSE(CaptionShowsIcon(app.Dialog(), LoadIconA(nullptr, IDI_HAND))) << name;
    }
}

TEST(ProgramIcon, LargeSmallAndDragIconAreAllTheProgramIcon) {
    for (const char* name : kProgramNames) {
        auto app = StartSeamed(name);
        ASSERT_TRUE(app->Dialog()) << name;
        EXPECT_EQ(AskDialogInside(app->Pid(), WM_GETICON, ICON_BIG), kProgramIconId) << name;
        EXPECT_EQ(AskDialogInside(app->Pid(), WM_GETICON, ICON_SMALL), kProgramIconId) << name;
        EXPECT_EQ(AskDialogInside(app->Pid(), WM_QUERYDRAGICON, 0), kProgramIconId) << name;
    }
}

TEST(MinimizedDialog, StaysAnsweringAndRepaintsWhenRestored) {
    for (const char* name : kProgramNames) {
        auto app = StartSeamed(name);
        ASSERT_TRUE(app->Dialog()) << name;
        HWND dialog = app->Dialog();
        app->Activate();
        ASSERT_TRUE(WaitUntil([&] { return CaptionShowsIcon(dialog, ProgramIconOf(name)); }, kTimeout.shows)) << name;
        const std::vector<COLORREF> face = SettledClientPixels(app->Dialog());
        ASSERT_TRUE(MinimizeAndStay(dialog)) << name;
        EXPECT_TRUE(app->Answers()) << name;
        EXPECT_EQ(AskDialogInside(app->Pid(), WM_QUERYDRAGICON, 0), kProgramIconId) << name;
        EXPECT_TRUE(app->Boxes().empty()) << name;
        PostMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsIconic(dialog) && ClientPixels(dialog) == face; }, kTimeout.shows))
            << name << ": not repainted as before";
        EXPECT_TRUE(app->Boxes().empty()) << name;
    }
}

// A minimized window has no client area, under Wine as on Windows: what the dialog draws there
// shows nowhere. Marked minimized with its client area kept, the dialog shows what it draws.
TEST(MinimizedDialog, DrawsTheProgramIconCentredInItsClientArea) {
    for (const char* name : kProgramNames) {
        DialogProcess app(ExePath(name), name);
        HWND dialog = app.Dialog();
        ASSERT_TRUE(dialog) << name;
        app.Activate();
        HICON icon = ProgramIconOf(name);
        ASSERT_TRUE(WaitUntil([&] { return CaptionShowsIcon(dialog, icon); }, kTimeout.shows)) << name;
        SettledClientPixels(app.Dialog());
        ASSERT_EQ(ClientIconPosition(dialog, icon).x, -1) << name << ": the icon shows before";
        LONG style = GetWindowLongW(dialog, GWL_STYLE);
        SetWindowLongW(dialog, GWL_STYLE, style | WS_MINIMIZE);
        RECT client, window;
        GetClientRect(dialog, &client);
        GetWindowRect(dialog, &window);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        // Centred on the client area, halves rounded toward zero, in the painting of a minimized
        // window, whose origin is the window's corner (the two agree when it has no frame).
        const POINT centred{(client.right - cx + 1) / 2 + window.left - origin.x,
                            (client.bottom - cy + 1) / 2 + window.top - origin.y};
        POINT at{-1, -1};
        // Marked and painted again at each look: the mark, set from outside, can be taken away
        // again as a minimize can (above).
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (!IsIconic(dialog)) SetWindowLongW(dialog, GWL_STYLE, style | WS_MINIMIZE);
                RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                at = ClientIconPosition(dialog, icon);
                return at.x == centred.x && at.y == centred.y;
            },
            kTimeout.shows, 100))
            << name << ": icon at " << at.x << "," << at.y << ", centre " << centred.x << "," << centred.y;
        SetWindowLongW(dialog, GWL_STYLE, style);
    }
}

// ---- the keyboard, as a user presses it ----------------------------------------------------

TEST(Keyboard, TabAndShiftTabWalkEachDialogInOrder) {
    struct Case {
        const char* name;
        std::vector<int> order;  // from the control that has the focus at the start
    } cases[] = {
        {vorlam::kName, {std::begin(vorlam::kControls), std::end(vorlam::kControls)}},
        // The disabled buttons are passed over.
        {bexund::kName, {bexund::kSlots[0].list, bexund::kSlots[0].create, bexund::kSlots[1].list,
                         bexund::kSlots[1].create}},
        // The bars take no focus.
        {mirdun::kName, {mirdun::kClassList, mirdun::kLanes[0].list, mirdun::kLanes[1].list, mirdun::kStart}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogProcess app(ExePath(c.name), c.name);
        ASSERT_TRUE(app.Dialog());
        app.Activate();
        ASSERT_TRUE(WaitUntil([&] { return app.FocusedControl() == c.order[0]; }, kTimeout.shows))
            << "starts at " << app.FocusedControl();
        const size_t n = c.order.size();
        for (size_t step = 1; step <= n; ++step) {
            RealKeys({VK_TAB});
            int expected = c.order[step % n];
            EXPECT_TRUE(WaitUntil([&] { return app.FocusedControl() == expected; }, kTimeout.shows))
                << "Tab " << step << ": at " << app.FocusedControl() << ", expected " << expected;
        }
        for (size_t step = 1; step <= n; ++step) {
            RealKeys({VK_SHIFT, VK_TAB});
            int expected = c.order[(n - step) % n];
            EXPECT_TRUE(WaitUntil([&] { return app.FocusedControl() == expected; }, kTimeout.shows))
                << "Shift+Tab " << step << ": at " << app.FocusedControl() << ", expected " << expected;
        }
    }
}

TEST(Keyboard, AltAndEachMnemonicPressesItsButton) {
    {
        using namespace vorlam;
        SetLastError(0);
        TerminateProcess(nullptr, 0);
        const DWORD terminateError = GetLastError();
        DWORD code;
        GetExitCodeProcess(nullptr, &code);
        const DWORD waitError = GetLastError();
        ReportFolder children;
        DialogProcess app(ExePath(kName), kName, {children.Variable()});
        ASSERT_TRUE(app.Dialog());
        app.Activate();
        // Before any create, Termina and Espera each show their own refusal.
        RealKeys({VK_MENU, 'T'});
        EXPECT_EQ(app.TakeBox(kTimeout.shows), FailureText(kTerminateFailed, terminateError));
        app.Activate();  // the keys go to the dialog again once the box has handed it back
        RealKeys({VK_MENU, 'E'});
        EXPECT_EQ(app.TakeBox(kTimeout.shows), FailureText(kWaitFailed, waitError));
        app.Activate();
        ASSERT_TRUE(app.Type(kCommandLine, ExePath("echo_cmdline") + " via alt"));
        RealKeys({VK_MENU, 'C'});
        EXPECT_EQ(children.WaitFor(1).size(), 1u) << "Alt+C started nothing";
        EXPECT_EQ(app.WaitForBox(300), nullptr);
        for (const std::string& r : children.Reports()) EXPECT_EQ(children.Read(r), ExePath("echo_cmdline") + " via alt");
    }
    {
        using namespace bexund;
        const Slot& s = kSlots[0];
        DialogProcess app(ExePath(kName), kName);
        ASSERT_TRUE(app.Dialog());
        app.Activate();
        auto count = [&] { return EntryCount(app, s); };
        RealKeys({VK_MENU, 'C'});
        ASSERT_TRUE(WaitUntil([&] { return SlotButtons(app, s) == "live"; }, kTimeout.shows)) << "Alt+C";
        EXPECT_TRUE(app.IsEnabled(kSlots[1].create)) << "Alt+C pressed the second slot's Criar too";
        ASSERT_TRUE(WaitUntil([&] { return count() >= 1; }, kTimeout.entry));
        RealKeys({VK_MENU, 'S'});
        // The keys come in their own time: a suspended worker leaves its count as it is for
        // longer than a second, a running one never does.
        size_t suspendedAt = count();
        auto staysForASecondAndAHalf = [&] {
            suspendedAt = count();
            Sleep(1500);
            return count() == suspendedAt;
        };
        EXPECT_TRUE(WaitUntil(staysForASecondAndAHalf, 6000, 0)) << "Alt+S: the worker kept adding";
        RealKeys({VK_MENU, 'A'});
        EXPECT_TRUE(WaitUntil([&] { return count() > suspendedAt; }, 3000)) << "Alt+A: the worker stayed suspended";
        RealKeys({VK_MENU, 'T'});
        EXPECT_TRUE(WaitUntil([&] { return SlotButtons(app, s) == "empty"; }, kTimeout.shows)) << "Alt+T";
        EXPECT_TRUE(app.Boxes().empty());
    }
    {
        using namespace mirdun;
        DialogProcess app(ExePath(kName), kName);
        ASSERT_TRUE(app.Dialog());
        ASSERT_TRUE(WaitForWaitingWorkers(app));
        app.Activate();
        RealKeys({VK_MENU, 'P'});
        EXPECT_TRUE(WaitUntil([&] { return BothBarsAt(app, kPassSteps); }, 30000)) << "Alt+P ran no pass";
    }
}

// A button that disables itself in its own handler held the focus: the keyboard must still
// reach the dialog afterwards.
TEST(Keyboard, EscapeEndsBexundAfterAltCDisabledCriar) {
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    RealKeys({VK_MENU, 'C'});
    ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(bexund::kSlots[0].create); }, kTimeout.shows)) << "Alt+C";
    RealKeys({VK_ESCAPE});
    DWORD code = 1;
    ASSERT_TRUE(app.WaitForExit(3000, &code))
        << "Escape did not end Bexund; the focus is on control " << app.FocusedControl();
    EXPECT_EQ(code, 0u);
}

TEST(Keyboard, TabReachesAControlAfterAClickDisabledCriar) {
    DialogProcess app(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    RealClick(app.Item(bexund::kSlots[1].create));
    ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(bexund::kSlots[1].create); }, kTimeout.shows)) << "the click on Criar";
    RealKeys({VK_TAB});
    EXPECT_TRUE(WaitUntil(
        [&] {
            int id = app.FocusedControl();
            return id != 0 && app.IsEnabled(id);
        },
        3000))
        << "after Tab the focus is on control " << app.FocusedControl();
}

// Minimiza, the guide's way to a minimized dialog: it minimizes the named program's dialog and
// nothing else, not the boxes that carry the same title, and says what it did. A dialog under a
// box, or busy in a handler, is left as it is, with a word why.
TEST(MinimizeCommand, MinimizesTheNamedDialogOnlyAndSaysWhatItDid) {
    using namespace vorlam;
    EndSignal ends;  // Vorlam's child ends when the test has seen the busy dialog left alone
    DialogProcess mirdunApp(ExePath(mirdun::kName), mirdun::kName);
    DialogProcess vorlamApp(ExePath(kName), kName, {ends.Variable()});
    ASSERT_TRUE(mirdunApp.Dialog() && vorlamApp.Dialog());
    auto expectMinimiza = [](const char* name, int exitCode, const char* printed) {
        std::string output;
        EXPECT_EQ(RunConsole(FromSystemCodePage(ExePath("Minimiza")), FromSystemCodePage(name), &output), exitCode)
            << name;
        output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
        EXPECT_EQ(output, printed) << name;
    };

    expectMinimiza("Mirdun", 0, "Mirdun minimizado.\n");
    EXPECT_TRUE(IsIconic(mirdunApp.Dialog()));
    EXPECT_FALSE(IsIconic(vorlamApp.Dialog()));
    expectMinimiza("Mirdun", 0, "Mirdun continua minimizado.\n");

    ASSERT_TRUE(vorlamApp.Click(kTerminate));  // before any child: a box titled "Vorlam"
    HWND box = vorlamApp.WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    expectMinimiza("Vorlam", 1, "Vorlam tem uma caixa aberta: feche-a antes.\n");
    EXPECT_FALSE(IsIconic(vorlamApp.Dialog()) || IsIconic(box));
    vorlamApp.PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return vorlamApp.Boxes().empty(); }, kTimeout.shows));

    ASSERT_TRUE(vorlamApp.Type(kCommandLine, ExePath("exit_after") + " 60000 0"));
    ASSERT_TRUE(vorlamApp.Click(kCreate));
    ASSERT_TRUE(vorlamApp.Click(kWait));
    ASSERT_TRUE(WaitUntil([&] { return !vorlamApp.Answers(200); }, kTimeout.shows));
    expectMinimiza("Vorlam", 1, "Vorlam ocupado: tente de novo quando responder.\n");
    ends.EndOne();
    EXPECT_EQ(vorlamApp.TakeBox(10000), From1252(kEnded));
    EXPECT_FALSE(IsIconic(vorlamApp.Dialog())) << "the command was carried out later";
    expectMinimiza("Vorlam", 0, "Vorlam minimizado.\n");
    EXPECT_TRUE(IsIconic(vorlamApp.Dialog()));

    expectMinimiza("Bexund", 1, "Nenhuma janela Bexund aberta.\n");
    expectMinimiza("", 2, "Uso: Minimiza NOME   (NOME: Vorlam, Bexund ou Mirdun)\n");
    EXPECT_TRUE(mirdunApp.Answers() && vorlamApp.Answers());
}

// Criar and Terminar disable themselves while they have the focus. The focus stays in the slot
// the user works in, on its next step, so that Enter goes on there: Suspender after Criar, Criar
// after Terminar. Reached with the keyboard and with the mouse, in each slot.
TEST(Keyboard, AfterCriarOrTerminarTheFocusStaysInTheSlotAndEnterPressesItsNextButton) {
    using namespace bexund;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    for (const Slot& s : kSlots) {
        SCOPED_TRACE(s.name);
        auto focusOn = [&](int id) { return WaitUntil([&] { return app.FocusedControl() == id; }, 3000); };
        std::vector<DWORD> before = ThreadIds(app.Pid());
        RealClick(app.Item(s.list));
        ASSERT_TRUE(focusOn(s.list));
        RealKeys({VK_TAB});
        ASSERT_TRUE(focusOn(s.create)) << "Tab from the list";
        RealKeys({VK_SPACE});
        ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(s.create); }, kTimeout.shows)) << "Space on Criar";
        EXPECT_TRUE(focusOn(s.suspend)) << "after Criar: on control " << app.FocusedControl();
        std::vector<DWORD> workers;
        ASSERT_TRUE(WaitUntil([&] { return (workers = NewThreads(before, ThreadIds(app.Pid()))).size() == 1; }, kTimeout.shows));
        RealKeys({VK_RETURN});
        EXPECT_TRUE(WaitUntil([&] { return SuspendCount(workers[0]) == 1; }, kTimeout.shows))
            << "Enter did not press Suspender (suspend count " << SuspendCount(workers[0]) << ")";
        ASSERT_FALSE(app.WaitForExit(0)) << "Enter ended the dialog";

        RealClick(app.Item(s.terminate));
        ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(s.create); }, kTimeout.shows)) << "the click on Terminar";
        EXPECT_TRUE(focusOn(s.create)) << "after Terminar: on control " << app.FocusedControl();
        RealKeys({VK_RETURN});
        EXPECT_TRUE(WaitUntil([&] { return !app.IsEnabled(s.create); }, kTimeout.shows)) << "Enter did not press Criar";
        EXPECT_TRUE(focusOn(s.suspend)) << "after the second Criar: on control " << app.FocusedControl();
        ASSERT_FALSE(app.WaitForExit(0)) << "Enter ended the dialog";
    }
}
