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
#include "ProcessThreads.h"
#include "Resources.h"

namespace {

const char* const kPrograms[] = {"Vorlam", "Bexund", "Mirdun"};

// The test copy of the program (build/seamed/), whose dialog the test can ask from inside.
std::unique_ptr<DialogProcess> StartSeamed(const std::string& name) {
    return std::make_unique<DialogProcess>(BuildFolder() + "\\seamed\\" + name + ".exe", name);
}

HICON ProgramIcon(const std::string& name) {
    static ResourceFile* files[3] = {};
    for (int i = 0; i < 3; ++i)
        if (name == kPrograms[i]) {
            if (!files[i]) files[i] = new ResourceFile(ExePath(name));
            return LoadIconA(files[i]->Module(), MAKEINTRESOURCEA(128));
        }
    return nullptr;
}

// The dialog's control that holds the focus, or that holds the focused window (a drop-down
// list's field); 0 when no control of the dialog has it.
int FocusedControl(const DialogProcess& app) {
    for (HWND h = app.FocusOrNull(); h; h = GetParent(h))
        if (GetParent(h) == app.Dialog()) return GetDlgCtrlID(h);
    return 0;
}

// The client area once two looks a moment apart agree: every control has painted.
std::vector<COLORREF> SettledClientPixels(const DialogProcess& app) {
    std::vector<COLORREF> last = app.ClientPixels(), now;
    WaitUntil(
        [&] {
            now = app.ClientPixels();
            bool same = now == last;
            last = now;
            return same;
        },
        5000, 150);
    return now;
}

}  // namespace

TEST(VorlamFocus, FocusStartsInTheFieldAndEnterOnAFocusedButtonPressesIt) {
    ScratchFolder probe;
    DialogProcess app("Vorlam.exe", "Vorlam", {{"PROBE_DIR", probe.Path()}});
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    EXPECT_EQ(app.FocusWindow(), app.Item(1000));
    ASSERT_TRUE(app.Type(1000, BuildFolder() + "\\echo_cmdline.exe via enter"));
    app.PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return app.FocusWindow() == app.Item(1001); }, 5000));
    app.PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return probe.Files().size() == 1; }, 10000));
    EXPECT_FALSE(app.WaitForExit(500)) << "Enter on the button must not end the dialog";
    EXPECT_EQ(app.WaitForBox(300), nullptr);
}

TEST(VorlamScreen, FailureBoxShowsTheExclamationMark) {
    DialogProcess app("Vorlam.exe", "Vorlam");
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Click(1002));  // terminate before any create: refused
    HWND box = app.WaitForBox(5000);
    ASSERT_TRUE(box);
    EXPECT_TRUE(WaitUntil([&] { return app.BoxIcon(box) == IDI_EXCLAMATION; }, 5000))
        << "shows " << (app.BoxIcon(box) ? "another icon" : "no icon");
    EXPECT_EQ(app.BoxButtons(box), std::vector<int>{IDOK});
    app.PressOk(box);
}

TEST(ProgramIcon, EveryDialogsCaptionShowsTheProgramIcon) {
    for (const char* name : {"Vorlam", "Bexund", "Mirdun"}) {
        ResourceFile file(BuildFolder() + "\\" + name + ".exe");
        HICON icon = LoadIconA(file.Module(), MAKEINTRESOURCEA(128));
        ASSERT_TRUE(icon) << name;
        DialogProcess app(std::string(name) + ".exe", name);
        ASSERT_TRUE(app.Dialog()) << name;
        app.Activate();
        EXPECT_TRUE(WaitUntil([&] { return app.CaptionShowsIcon(icon); }, 5000)) << name;
        // A different picture is not found there: the search can tell icons apart.
        EXPECT_FALSE(app.CaptionShowsIcon(LoadIconA(nullptr, IDI_HAND))) << name;
    }
}

TEST(ProgramIcon, LargeSmallAndDragIconAreAllTheProgramIcon) {
    for (const char* name : kPrograms) {
        auto app = StartSeamed(name);
        ASSERT_TRUE(app->Dialog()) << name;
        EXPECT_EQ(app->AskInside(WM_GETICON, ICON_BIG), 128) << name;
        EXPECT_EQ(app->AskInside(WM_GETICON, ICON_SMALL), 128) << name;
        EXPECT_EQ(app->AskInside(WM_QUERYDRAGICON, 0), 128) << name;
    }
}

TEST(MinimizedDialog, StaysAnsweringAndRepaintsWhenRestored) {
    for (const char* name : kPrograms) {
        auto app = StartSeamed(name);
        ASSERT_TRUE(app->Dialog()) << name;
        HWND dialog = app->Dialog();
        app->Activate();
        ASSERT_TRUE(WaitUntil([&] { return app->CaptionShowsIcon(ProgramIcon(name)); }, 5000)) << name;
        const std::vector<COLORREF> face = SettledClientPixels(*app);
        PostMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(WaitUntil([&] { return IsIconic(dialog) != FALSE; }, 5000)) << name;
        EXPECT_TRUE(app->Answers()) << name;
        EXPECT_EQ(app->AskInside(WM_QUERYDRAGICON, 0), 128) << name;
        EXPECT_TRUE(app->Boxes().empty()) << name;
        PostMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsIconic(dialog) && app->ClientPixels() == face; }, 5000))
            << name << ": not repainted as before";
        EXPECT_TRUE(app->Boxes().empty()) << name;
    }
}

// A minimized window has no client area, under Wine as on Windows: what the dialog draws there
// shows nowhere. Marked minimized with its client area kept, the dialog shows what it draws.
TEST(MinimizedDialog, DrawsTheProgramIconCentredInItsClientArea) {
    for (const char* name : kPrograms) {
        DialogProcess app(std::string(name) + ".exe", name);
        HWND dialog = app.Dialog();
        ASSERT_TRUE(dialog) << name;
        app.Activate();
        HICON icon = ProgramIcon(name);
        ASSERT_TRUE(WaitUntil([&] { return app.CaptionShowsIcon(icon); }, 5000)) << name;
        ASSERT_EQ(app.ClientIconPosition(icon).x, -1) << name << ": the icon shows before";
        LONG style = GetWindowLongW(dialog, GWL_STYLE);
        SetWindowLongW(dialog, GWL_STYLE, style | WS_MINIMIZE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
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
        EXPECT_TRUE(WaitUntil(
            [&] {
                at = app.ClientIconPosition(icon);
                return at.x == centred.x && at.y == centred.y;
            },
            5000))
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
        {"Vorlam", {1000, 1001, 1002, 1003}},
        {"Bexund", {1000, 1001, 1005, 1006}},  // the disabled buttons are passed over
        {"Mirdun", {1000, 1002, 1004, 1005}},
    };
    for (const Case& c : cases) {
        DialogProcess app(std::string(c.name) + ".exe", c.name);
        ASSERT_TRUE(app.Dialog()) << c.name;
        app.Activate();
        ASSERT_TRUE(WaitUntil([&] { return FocusedControl(app) == c.order[0]; }, 5000))
            << c.name << ": starts at " << FocusedControl(app);
        const size_t n = c.order.size();
        for (size_t step = 1; step <= n; ++step) {
            RealKeys({VK_TAB});
            int expected = c.order[step % n];
            EXPECT_TRUE(WaitUntil([&] { return FocusedControl(app) == expected; }, 5000))
                << c.name << " Tab " << step << ": at " << FocusedControl(app) << ", expected " << expected;
        }
        for (size_t step = 1; step <= n; ++step) {
            RealKeys({VK_SHIFT, VK_TAB});
            int expected = c.order[(n - step) % n];
            EXPECT_TRUE(WaitUntil([&] { return FocusedControl(app) == expected; }, 5000))
                << c.name << " Shift+Tab " << step << ": at " << FocusedControl(app) << ", expected " << expected;
        }
    }
}

TEST(Keyboard, AltAndEachMnemonicPressesItsButton) {
    {
        ScratchFolder probe;
        DialogProcess app("Vorlam.exe", "Vorlam", {{"PROBE_DIR", probe.Path()}});
        ASSERT_TRUE(app.Dialog());
        app.Activate();
        SetLastError(0);
        TerminateProcess(nullptr, 0);
        const DWORD terminateError = GetLastError();
        DWORD code;
        GetExitCodeProcess(nullptr, &code);
        const DWORD waitError = GetLastError();
        // Before any create, Termina and Espera each show their own refusal.
        RealKeys({VK_MENU, 'T'});
        EXPECT_EQ(app.TakeBox(5000), From1252("Erro ao tentar terminar processo: " + std::to_string(terminateError)));
        app.Activate();  // the keys go to the dialog again once the box has handed it back
        RealKeys({VK_MENU, 'E'});
        EXPECT_EQ(app.TakeBox(5000),
                  From1252("Erro ao tentar esperar pelo t\xE9rmino do processo: " + std::to_string(waitError)));
        app.Activate();
        ASSERT_TRUE(app.Type(1000, ExePath("echo_cmdline") + " via alt"));
        RealKeys({VK_MENU, 'C'});
        EXPECT_TRUE(WaitUntil([&] { return probe.Files().size() == 1; }, 10000)) << "Alt+C started nothing";
        EXPECT_EQ(app.WaitForBox(300), nullptr);
        for (auto& f : probe.Files()) EXPECT_EQ(probe.Read(f), ExePath("echo_cmdline") + " via alt");
    }
    {
        DialogProcess app("Bexund.exe", "Bexund");
        ASSERT_TRUE(app.Dialog());
        app.Activate();
        auto count = [&] { return SendMessageW(app.Item(1000), LB_GETCOUNT, 0, 0); };
        RealKeys({VK_MENU, 'C'});
        ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(1004) && !app.IsEnabled(1001); }, 5000)) << "Alt+C";
        EXPECT_TRUE(app.IsEnabled(1006)) << "Alt+C pressed the second slot's Criar too";
        ASSERT_TRUE(WaitUntil([&] { return count() >= 1; }, 5000));
        RealKeys({VK_MENU, 'S'});
        Sleep(300);
        LRESULT suspendedAt = count();
        Sleep(1500);
        EXPECT_EQ(count(), suspendedAt) << "Alt+S: the worker kept adding";
        RealKeys({VK_MENU, 'A'});
        EXPECT_TRUE(WaitUntil([&] { return count() > suspendedAt; }, 3000)) << "Alt+A: the worker stayed suspended";
        RealKeys({VK_MENU, 'T'});
        EXPECT_TRUE(WaitUntil([&] { return app.IsEnabled(1001) && !app.IsEnabled(1004); }, 5000)) << "Alt+T";
        EXPECT_TRUE(app.Boxes().empty());
    }
    {
        DialogProcess app("Mirdun.exe", "Mirdun");
        HWND dialog = app.Dialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(app.Item(1003), PBM_GETRANGE, FALSE, 0) == 10; }, 10000));
        app.Activate();
        RealKeys({VK_MENU, 'P'});
        EXPECT_TRUE(WaitUntil([&] { return app.BarPosition(1001) == 10 && app.BarPosition(1003) == 10; }, 30000))
            << "Alt+P ran no pass";
    }
}

// A button that disables itself in its own handler held the focus: the keyboard must still
// reach the dialog afterwards.
TEST(Keyboard, EscapeEndsBexundAfterAltCDisabledCriar) {
    DialogProcess app("Bexund.exe", "Bexund");
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    RealKeys({VK_MENU, 'C'});
    ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(1001); }, 5000)) << "Alt+C";
    RealKeys({VK_ESCAPE});
    DWORD code = 1;
    ASSERT_TRUE(app.WaitForExit(3000, &code))
        << "Escape did not end Bexund; the focus is on control " << FocusedControl(app);
    EXPECT_EQ(code, 0u);
}

TEST(Keyboard, TabReachesAControlAfterAClickDisabledCriar) {
    DialogProcess app("Bexund.exe", "Bexund");
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    RealClick(app.Item(1006));
    ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(1006); }, 5000)) << "the click on Criar";
    RealKeys({VK_TAB});
    EXPECT_TRUE(WaitUntil(
        [&] {
            int id = FocusedControl(app);
            return id != 0 && app.IsEnabled(id);
        },
        3000))
        << "after Tab the focus is on control " << FocusedControl(app);
}

// Minimiza, the guide's way to a minimized dialog: it minimizes the named program's dialog and
// nothing else, not the boxes that carry the same title, and says what it did. A dialog under a
// box, or busy in a handler, is left as it is, with a word why.
TEST(MinimizeCommand, MinimizesTheNamedDialogOnlyAndSaysWhatItDid) {
    constexpr int kCommandLine = 1000, kTerminate = 1002, kWait = 1003;
    DialogProcess mirdun("Mirdun.exe", "Mirdun");
    DialogProcess vorlam("Vorlam.exe", "Vorlam");
    ASSERT_TRUE(mirdun.Dialog() && vorlam.Dialog());
    auto expectMinimiza = [](const char* name, int exitCode, const char* printed) {
        std::string output;
        std::string line = ExePath("Minimiza") + (*name ? " " : "") + name;
        EXPECT_EQ(RunConsole(line, &output), exitCode) << name;
        output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
        EXPECT_EQ(output, printed) << name;
    };

    expectMinimiza("Mirdun", 0, "Mirdun minimizado.\n");
    EXPECT_TRUE(IsIconic(mirdun.Dialog()));
    EXPECT_FALSE(IsIconic(vorlam.Dialog()));
    expectMinimiza("Mirdun", 0, "Mirdun continua minimizado.\n");

    ASSERT_TRUE(vorlam.Click(kTerminate));  // before any child: a box titled "Vorlam"
    HWND box = vorlam.WaitForBox(5000);
    ASSERT_TRUE(box);
    expectMinimiza("Vorlam", 1, "Vorlam tem uma caixa aberta: feche-a antes.\n");
    EXPECT_FALSE(IsIconic(vorlam.Dialog()) || IsIconic(box));
    vorlam.PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return vorlam.Boxes().empty(); }, 5000));

    ASSERT_TRUE(vorlam.Type(kCommandLine, ExePath("exit_after") + " 4000 0"));
    ASSERT_TRUE(vorlam.Click(1001));
    ASSERT_TRUE(vorlam.Click(kWait));
    ASSERT_TRUE(WaitUntil([&] { return !vorlam.Answers(200); }, 5000));
    expectMinimiza("Vorlam", 1, "Vorlam ocupado: tente de novo quando responder.\n");
    EXPECT_EQ(vorlam.TakeBox(10000), L"Processo terminado!");
    EXPECT_FALSE(IsIconic(vorlam.Dialog())) << "the command was carried out later";
    expectMinimiza("Vorlam", 0, "Vorlam minimizado.\n");
    EXPECT_TRUE(IsIconic(vorlam.Dialog()));

    expectMinimiza("Bexund", 1, "Nenhuma janela Bexund aberta.\n");
    expectMinimiza("", 2, "Uso: Minimiza NOME   (NOME: Vorlam, Bexund ou Mirdun)\n");
    EXPECT_TRUE(mirdun.Answers() && vorlam.Answers());
}

// Criar and Terminar disable themselves while they have the focus. The focus stays in the slot
// the user works in, on its next step, so that Enter goes on there: Suspender after Criar, Criar
// after Terminar. Reached with the keyboard and with the mouse, in each slot.
TEST(Keyboard, AfterCriarOrTerminarTheFocusStaysInTheSlotAndEnterPressesItsNextButton) {
    struct Slot {
        const char* name;
        int list, create, suspend, terminate;
    } slots[] = {{"slot 1", 1000, 1001, 1002, 1004}, {"slot 2", 1005, 1006, 1007, 1009}};
    DialogProcess app("Bexund.exe", "Bexund");
    ASSERT_TRUE(app.Dialog());
    app.Activate();
    for (const Slot& s : slots) {
        auto focusOn = [&](int id) { return WaitUntil([&] { return FocusedControl(app) == id; }, 3000); };
        std::vector<DWORD> before = ThreadIds(app.Pid());
        RealClick(app.Item(s.list));
        ASSERT_TRUE(focusOn(s.list)) << s.name;
        RealKeys({VK_TAB});
        ASSERT_TRUE(focusOn(s.create)) << s.name << ": Tab from the list";
        RealKeys({VK_SPACE});
        ASSERT_TRUE(WaitUntil([&] { return !app.IsEnabled(s.create); }, 5000)) << s.name << ": Space on Criar";
        EXPECT_TRUE(focusOn(s.suspend)) << s.name << " after Criar: on control " << FocusedControl(app);
        std::vector<DWORD> workers;
        ASSERT_TRUE(WaitUntil([&] { return (workers = NewThreads(before, ThreadIds(app.Pid()))).size() == 1; }, 5000));
        RealKeys({VK_RETURN});
        EXPECT_TRUE(WaitUntil([&] { return SuspendCount(workers[0]) == 1; }, 5000))
            << s.name << ": Enter did not press Suspender (suspend count " << SuspendCount(workers[0]) << ")";
        ASSERT_FALSE(app.WaitForExit(0)) << s.name << ": Enter ended the dialog";

        RealClick(app.Item(s.terminate));
        ASSERT_TRUE(WaitUntil([&] { return app.IsEnabled(s.create); }, 5000)) << s.name << ": the click on Terminar";
        EXPECT_TRUE(focusOn(s.create)) << s.name << " after Terminar: on control " << FocusedControl(app);
        RealKeys({VK_RETURN});
        EXPECT_TRUE(WaitUntil([&] { return !app.IsEnabled(s.create); }, 5000)) << s.name << ": Enter did not press Criar";
        EXPECT_TRUE(focusOn(s.suspend)) << s.name << " after the second Criar: on control " << FocusedControl(app);
        ASSERT_FALSE(app.WaitForExit(0)) << s.name << ": Enter ended the dialog";
    }
}
