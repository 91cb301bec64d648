// Vigia finding the lab's programs by name, run alone (no other test starts one meanwhile): none
// running, then each of the three, one of them ending and another starting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Driver.h"

namespace {

// The two spaces at the end close the number, so the heading for process 12 does not match the one
// for process 123.
std::wstring Heading(const char* program, DWORD pid) {
    return From1252(program) + L"  processo " + std::to_wstring(pid) + L"  ";
}

bool Shows(const std::wstring& table, const std::wstring& text) { return table.find(text) != std::wstring::npos; }

// The program's part of the table: from its heading to the blank line after it.
std::vector<std::wstring> PartOf(const std::wstring& table, const std::wstring& heading) {
    std::vector<std::wstring> part;
    bool in = false;
    for (const std::wstring& line : TableLines(table)) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (line.rfind(heading, 0) == 0) in = true;
        // Blank lines before the heading are passed over because the part has not begun. The
        // heading itself becomes element 0, and a heading that is not found gives an empty part.
        if (in && line.empty()) break;
        if (in) part.push_back(line);
    }
    return part;
}

bool HasLineStarting(const std::vector<std::wstring>& lines, const std::wstring& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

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
    // Held by pointer, unlike the other two, so that the test can replace it with a second Bexund
    // later on.
    auto bexundApp = std::make_unique<DialogProcess>(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(vorlamApp.Dialog() && bexundApp->Dialog() && mirdunApp.Dialog());
    ViewRun run = RunViewOnce({});
    EXPECT_EQ(run.exitCode, 0u);
    // In the lab's order, each with its class.
    size_t v = run.output.find(Heading("Vorlam.exe", vorlamApp.Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    size_t b = run.output.find(Heading("Bexund.exe", bexundApp->Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    size_t m = run.output.find(Heading("Mirdun.exe", mirdunApp.Pid()) + L"classe NORMAL_PRIORITY (base 8)");
    // The npos checks are not redundant: npos is the largest size_t, so a missing Mirdun would
    // still satisfy b < m.
    EXPECT_TRUE(v != std::wstring::npos && b != std::wstring::npos && m != std::wstring::npos && v < b && b < m)
        << testing::PrintToString(run.output);
    // In each part the dialog's thread comes first, under the threads' heading; only the
    // launcher's part has children.
    struct Part {
        const char* program;
        DWORD pid;
        bool launcher;
    } parts[] = {{"Vorlam.exe", vorlamApp.Pid(), true},
                 {"Bexund.exe", bexundApp->Pid(), false},
                 {"Mirdun.exe", mirdunApp.Pid(), false}};
    for (const Part& p : parts) {
        SCOPED_TRACE(p.program);
        std::vector<std::wstring> part = PartOf(run.output, Heading(p.program, p.pid));
        // Stops the test before indexes 1 and 2 are read: the heading, the threads' heading and
        // the dialog's thread are the least a part can hold.
        ASSERT_GE(part.size(), 3u) << testing::PrintToString(run.output);
        EXPECT_EQ(part[1].rfind(L"  thread ", 0), 0u) << testing::PrintToString(part[1]);
        EXPECT_NE(part[2].find(From1252("  di\xE1logo ")), std::wstring::npos) << testing::PrintToString(part);
        // Equality checks both ways: the launcher must have the line and the other two must not.
        EXPECT_EQ(HasLineStarting(part, From1252("  sem processos filhos")), p.launcher);
        EXPECT_FALSE(HasLineStarting(part, L"  filho ")) << "no child was started";
    }
    // The heading and the threads' heading plus three thread rows make 5.
    EXPECT_GE(PartOf(run.output, Heading("Mirdun.exe", mirdunApp.Pid())).size(), 5u) << "the dialog and two workers";

    LiveView view({});
    // Captures the pointer by reference and asks for the process number at each call, so the same
    // check means the first Bexund here and the second one after the replacement.
    auto showsBexund = [&](const std::wstring& t) { return Shows(t, Heading("Bexund.exe", bexundApp->Pid())); };
    // Makes sure the live view has listed Bexund before it is closed, so what follows is a change
    // the view has to notice.
    ASSERT_NE(view.WaitForTable(showsBexund), L"");
    // Kept now because bexundApp will refer to another process by the time the ended line is
    // looked for again.
    DWORD ended = bexundApp->Pid();
    bexundApp->PressKey(VK_ESCAPE, bexundApp->Dialog());
    ASSERT_TRUE(bexundApp->WaitForExit(10000));
    // The literal is split because a hexadecimal escape takes every hex digit after it, and the d
    // of the next letters would be read as part of \xF3.
    std::wstring endedLine = Heading("Bexund.exe", ended) + From1252("terminou (c\xF3" "digo 0)");
    EXPECT_NE(view.WaitForTable([&](const std::wstring& t) { return Shows(t, endedLine); }), L"")
        << testing::PrintToString(view.LatestTable());

    bexundApp = std::make_unique<DialogProcess>(ExePath(bexund::kName), bexund::kName);
    ASSERT_TRUE(bexundApp->Dialog());
    std::wstring table = view.WaitForTable(showsBexund);  // the new one
    EXPECT_NE(table, L"") << testing::PrintToString(view.LatestTable());
    // Looks in the very table that showed the new process, so both headings must appear together,
    // not in turn.
    EXPECT_TRUE(Shows(table, endedLine)) << "the ended one keeps its line";
}
