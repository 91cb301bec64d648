// The programs under a system code page other than 1252 (the run sets the locale, and
// EXPECTED_ACP the code page it gives): their boxes read the same letters as under 1252, and a
// box's title keeps the letters of the program file's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Driver.h"

namespace {

UINT ExpectedCodePage() {
    char value[16] = "";
    GetEnvironmentVariableA("EXPECTED_ACP", value, sizeof value);
    return static_cast<UINT>(std::strtoul(value, nullptr, 10));
}

}  // namespace

TEST(CodePage, TheRunUsesTheCodePageUnderTest) {
    ASSERT_NE(ExpectedCodePage(), 0u) << "EXPECTED_ACP is not set";
    EXPECT_EQ(GetACP(), ExpectedCodePage()) << "the locale of this run is missing: scripts/install-deps.sh makes it";
}

TEST(CodePage, BoxTextsReadAsUnder1252) {
    DWORD exitCode = 0;
    ASSERT_FALSE(GetExitCodeProcess(nullptr, &exitCode));
    DWORD refused = GetLastError();
    {
        DialogProcess app(ExePath(vorlam::kName), vorlam::kName);
        ASSERT_TRUE(app.Dialog());
        ASSERT_TRUE(app.Click(vorlam::kWait));  // wait before any child
        EXPECT_EQ(app.TakeBox(), FailureText(vorlam::kWaitFailed, refused));
    }
    {
        const bexund::Slot& slot = bexund::kSlots[0];
        DialogProcess app(SeamedExePath(bexund::kName), bexund::kName, Failing({{Fault::ThreadCreation, "1"}}));
        ASSERT_TRUE(app.Dialog());
        ASSERT_TRUE(app.Click(slot.create));
        EXPECT_EQ(app.TakeBox(), bexund::FailureText(bexund::kCreateFailed, slot, ERROR_NOT_ENOUGH_MEMORY));
    }
}

TEST(CodePage, BoxTitleKeepsTheLettersOfTheFilesName) {
    const std::wstring name = L"Lan\u00E7ador A\u00E7\u00E3o";  // "Lançador Ação"
    ScratchFolder folder;  // one of its own: the runs of the three code pages go at once
    CopiedFile copy(FromSystemCodePage(ExePath(vorlam::kName)), FromSystemCodePage(folder.Path()) + L"\\" + name + L".exe");
    ASSERT_TRUE(copy.Made()) << "error " << GetLastError();
    DialogProcess app(copy.Path(), vorlam::kName);
    ASSERT_TRUE(app.Dialog());
    ASSERT_TRUE(app.Click(vorlam::kWait));
    HWND box = app.WaitForBox(kTimeout.shows);
    ASSERT_TRUE(box);
    EXPECT_EQ(WindowText(box), name);
    app.PressOk(box);
}
