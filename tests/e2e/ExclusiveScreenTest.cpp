// What needs the screen to itself: keys that depend on where the input focus is (the dialog
// must be the active window) and pixels read off the screen (no other window may cover them).
// This executable's tests run while no other test does.
#include <gtest/gtest.h>

#include "Driver.h"
#include "Resources.h"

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
    Sleep(200);  // painted
    EXPECT_EQ(app.BoxIcon(box), IDI_EXCLAMATION);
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
        Sleep(300);  // painted
        EXPECT_TRUE(app.CaptionShowsIcon(icon)) << name;
        // A different picture is not found there: the search can tell icons apart.
        EXPECT_FALSE(app.CaptionShowsIcon(LoadIconA(nullptr, IDI_HAND))) << name;
    }
}
