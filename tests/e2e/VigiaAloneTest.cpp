// Vigia finding the lab's programs by name, run alone (no other test starts one meanwhile): none
// running, then each of the three, one of them ending and another starting.
#include <gtest/gtest.h>

#include <memory>

#include "Driver.h"
#include "LiveView.h"

namespace {

std::wstring Heading(const char* program, DWORD pid) {
    return From1252(program) + L"  processo " + std::to_wstring(pid) + L"  ";
}

bool Shows(const std::wstring& table, const std::wstring& text) { return table.find(text) != std::wstring::npos; }

}  // namespace

TEST(VigiaAlone, NoProgramRunningIsALineAndExitCodeOne) {
    ViewRun run = RunViewOnce({});
    EXPECT_EQ(run.exitCode, 1u);
    std::vector<std::wstring> lines = TableLines(run.output);
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(run.output);
    EXPECT_EQ(lines[0].rfind(L"Vigia: Vorlam, Bexund e Mirdun", 0), 0u);
    EXPECT_EQ(lines[1], From1252("Nenhum Vorlam, Bexund ou Mirdun em execu\xE7\xE3o."));
}

TEST(VigiaAlone, FindsEachProgramByNameAndFollowsThemComingAndGoing) {
    DialogProcess vorlamApp(ExePath(vorlam::kName), vorlam::kName), mirdunApp(ExePath(mirdun::kName), mirdun::kName);
    auto bexundApp = std::make_unique<DialogProcess>(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(vorlamApp.Dialog() && bexundApp->Dialog() && mirdunApp.Dialog());
    ViewRun run = RunViewOnce({});
    EXPECT_EQ(run.exitCode, 0u);
    // In the lab's order, each with its class.
    size_t v = run.output.find(Heading("Vorlam.exe", vorlamApp.Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    size_t b = run.output.find(Heading("Bexund.exe", bexundApp->Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    size_t m = run.output.find(Heading("Mirdun.exe", mirdunApp.Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    EXPECT_TRUE(v != std::wstring::npos && b != std::wstring::npos && m != std::wstring::npos && v < b && b < m)
        << testing::PrintToString(run.output);

    LiveView view({});
    auto showsBexund = [&](const std::wstring& t) { return Shows(t, Heading("Bexund.exe", bexundApp->Pid())); };
    ASSERT_NE(view.WaitForTable(showsBexund), L"");
    DWORD ended = bexundApp->Pid();
    bexundApp->PressKey(VK_ESCAPE, bexundApp->Dialog());
    ASSERT_TRUE(bexundApp->WaitForExit(10000));
    std::wstring endedLine = Heading("Bexund.exe", ended) + From1252("terminou (c\xF3" "digo 0)");
    EXPECT_NE(view.WaitForTable([&](const std::wstring& t) { return Shows(t, endedLine); }), L"")
        << testing::PrintToString(view.LatestTable());

    bexundApp = std::make_unique<DialogProcess>(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(bexundApp->Dialog());
    std::wstring table = view.WaitForTable(showsBexund);  // the new one
    EXPECT_NE(table, L"") << testing::PrintToString(view.LatestTable());
    EXPECT_TRUE(Shows(table, endedLine)) << "the ended one keeps its line";
}
