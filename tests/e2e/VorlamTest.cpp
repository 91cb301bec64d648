// Vorlam driven from outside: typed command lines, the three buttons, the boxes, closing.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Driver.h"

using namespace vorlam;

namespace {

// Drives the Vorlam launcher from another process and checks its message boxes and its children
// against what Windows answers to the same calls made by the test. The fixture starts a fresh
// program with two environment variables that the launched children inherit: one leads them to the
// report folder, the other lets the test end them. Most tests type a command line through Create,
// wait for the child's report, take the process number from it, then click and look at the box or
// the process. Expected error numbers come from calls made at run time, not from constants.
// Further tests read the dialog template, close the dialog in several ways and run renamed copies.
const std::wstring kEndedText = From1252(kEnded);
// How soon the box follows the click, or the child's end: the box's creation on a loaded machine.
constexpr DWORD kPromptMs = 400;

std::string Helper(const char* name) { return ExePath(name); }

// Waits for a box and says how soon after `since` it showed, as far as the looks tell: it was
// still missing at *missingAt ms, and there by *seenBy ms. Null when none came.
HWND WatchForBox(const DialogProcess& app, DWORD since, DWORD* missingAt, DWORD* seenBy) {
    // Both times in the result are tick counts, so since is subtracted below; unsigned arithmetic
    // keeps the difference right even when the tick counter wraps.
    std::vector<Reached> shown = WatchCount([&] { return app.Boxes().size(); }, 1, since, kTimeout.shows);
    // The two outputs stay untouched on this path, which is why callers set them to 0 first.
    if (shown.empty()) return nullptr;
    *missingAt = shown[0].notBefore - since;
    *seenBy = shown[0].by - since;
    // A box has already been seen, so a wait of 0 ms is enough to fetch its handle.
    return app.WaitForBox(0);
}

// Takes the string by value because CreateProcessA wants a writable command line. A child that
// starts after all is ended at once, and 0 then stands for no error.
DWORD CreateProcessError(std::string commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        TerminateProcess(info.hProcess, 0);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return 0;
    }
    return GetLastError();
}

DWORD ChildOf(const std::string& report) { return ReportFolder::ChildOf(report); }

// Member order matters: app is destroyed first, then ends, then children, so the program is gone
// before the folder cleans up. Both variables must exist before SetUp launches the program, since
// a process gets its environment at creation.
class Vorlam : public ::testing::Test {
protected:
    void SetUp() override {
        // Children report in the folder, and each exit_after child may be ended by the test.
        app = std::make_unique<DialogProcess>(ExePath(kName), kName, Environment{children.Variable(), ends.Variable()});
        // A fatal failure in SetUp makes gtest skip the test body, so tests may use app without
        // checking the dialog again.
        ASSERT_TRUE(app->Dialog()) << "no dialog";
    }

    ReportFolder children;  // ends those still running
    EndSignal ends;
    // A pointer, so that the launch can wait until SetUp, where ASSERT may be used.
    std::unique_ptr<DialogProcess> app;
};

}  // namespace

TEST(VorlamTemplate, ControlsInTabOrder) {
    const DialogTemplate t = ParseDialogTemplate(ResourceFile(ExePath(kName)).MainDialogBytes());
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD button = child | WS_TABSTOP | BS_PUSHBUTTON;
    // The list is in template order, which is also the tab order. Positions and sizes are in
    // dialog units, not pixels, and the label carries the id -1.
    const std::vector<ExpectedItem> expected = {
        {-1, L"Static", "Processo:", 19, 19, 32, 11, child | WS_GROUP | SS_LEFT},
        {kCommandLine, L"Edit", "", 63, 18, 217, 12, child | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL},
        {kCreate, L"Button", "&Cria Processo", 51, 45, 63, 14, button},
        {kTerminate, L"Button", "&Termina Processo", 120, 45, 63, 14, button},
        {kWait, L"Button", "&Espera Processo Terminar", 189, 45, 88, 14, button},
    };
    EXPECT_EQ(TemplateDifferences(t, expected), std::vector<std::string>{});
}

TEST_F(Vorlam, StartsWithEmptyFieldFocusedAndEveryButtonEnabled) {
    EXPECT_EQ(app->ItemText(kCommandLine), L"");
    EXPECT_TRUE(app->IsEnabled(kCreate) && app->IsEnabled(kTerminate) && app->IsEnabled(kWait));
    // The mask keeps three style bits; a nonzero result means the dialog has a minimize box, a
    // maximize box or a sizing border.
    EXPECT_EQ(GetWindowLongW(app->Dialog(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

TEST_F(Vorlam, CreateRunsTheTypedCommandLineUnchanged) {
    const std::string echo = Helper("echo_cmdline");
    // In the last line the extra 1 is the blank: a helper path of 60 characters gets 138 x's, and
    // 60 + 1 + 138 = 199. The path must be shorter than 199 characters or the subtraction wraps.
    const std::string lines[] = {
        echo,
        echo + " hello world",
        echo + "   spaced   out  ",
        "\"" + echo + "\" \"quoted arg\" tail",
        echo + " acentua\xE7\xE3o \xE9 ok",
        echo + " " + std::string(199 - echo.size() - 1, 'x'),  // exactly 199
    };
    size_t started = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE("'" + line + "'");
        ASSERT_TRUE(Create(*app, line));
        // Reports pile up in the one folder over the loop, so the number to wait for grows by one
        // with each line.
        auto reports = children.WaitFor(++started);
        ASSERT_EQ(reports.size(), started);
        EXPECT_TRUE(app->Boxes().empty());
        // Newest report: the one not seen before.
        std::string text;
        // The new report is found by content, not by position. The lines all differ, so an older
        // report cannot match; if none does, text stays empty and the check below fails.
        for (auto& r : reports) {
            std::string content = children.Read(r);
            if (content == line) text = content;
        }
        EXPECT_EQ(text, line) << "child got something else";
    }
}

TEST_F(Vorlam, LongerTextReachesTheChildCutAfter199Characters) {
    std::string line = Helper("echo_cmdline") + " " + std::string(300, 'y');
    ASSERT_TRUE(Create(*app, line));
    auto reports = children.WaitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    // The typed line is over 300 characters long, so it passes the limit wherever the helper lies.
    // The child must see the first 199 unchanged.
    EXPECT_EQ(children.Read(reports[0]), line.substr(0, 199));
}

TEST_F(Vorlam, CreateFailuresShowTheSystemsNumber) {
    struct Case {
        std::string commandLine;
    } cases[] = {
        {""},
        {BuildFolder() + "\\no_such_program.exe"},
        {"no_such_program_anywhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.commandLine + "'");
        ASSERT_TRUE(Create(*app, c.commandLine));
        // The expected number is that of the same call made here with the same text, so the test
        // holds whatever number the system gives for each case.
        EXPECT_EQ(app->TakeBox(), FailureText(kCreateFailed, CreateProcessError(c.commandLine)));
    }
    EXPECT_EQ(children.Begun(), 0u);
}

TEST_F(Vorlam, TerminateAndWaitBeforeAnyCreateAreRefused) {
    SetLastError(0);
    // The null handle stands for a program that has created no child. Each error is read straight
    // after its call, before another call can overwrite it.
    ASSERT_FALSE(TerminateProcess(nullptr, 0));
    DWORD terminateError = GetLastError();
    DWORD code;
    ASSERT_FALSE(GetExitCodeProcess(nullptr, &code));
    DWORD waitError = GetLastError();

    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_EQ(app->TakeBox(), FailureText(kTerminateFailed, terminateError));
    ASSERT_TRUE(app->Click(kWait));
    EXPECT_EQ(app->TakeBox(), FailureText(kWaitFailed, waitError));
    EXPECT_TRUE(app->Answers());
}

TEST_F(Vorlam, WaitAfterTheChildEndedShowsEndedAtOnce) {
    ASSERT_TRUE(Create(*app, Helper("echo_cmdline")));
    auto reports = children.WaitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    // The child has to be gone before the click; otherwise its remaining run time would count as
    // delay of the box.
    ASSERT_TRUE(WaitUntil([&] { return !IsRunning(ChildOf(reports[0])); }, 10000));
    DWORD clicked = GetTickCount();
    ASSERT_TRUE(app->Click(kWait));
    DWORD missingAt = 0, seenBy = 0;
    HWND box = WatchForBox(*app, clicked, &missingAt, &seenBy);
    ASSERT_TRUE(box);
    // Judged by the last moment the box was known to be missing, not by when it was first seen.
    // Looks at 350 and 900 ms prove no lateness on a slow machine; a box still missing at 450 ms
    // does.
    EXPECT_LE(missingAt, kPromptMs) << "the box was still missing " << missingAt << " ms after the click";
    RecordProperty("boxAfterMs", static_cast<int>(seenBy));
    EXPECT_EQ(app->BoxText(box), kEndedText);
    EXPECT_EQ(app->BoxButtons(box), std::vector<int>{IDOK});
    EXPECT_EQ(WindowText(box), From1252(kName));
    EXPECT_EQ(GetWindow(box, GW_OWNER), app->Dialog());
    EXPECT_FALSE(IsWindowEnabled(app->Dialog()));  // modal to the dialog
    app->PressOk(box);
    EXPECT_TRUE(app->Boxes().empty());
}

TEST_F(Vorlam, TerminateThenWaitEndsTheChildWithCodeZero) {
    // Left alone, this child would end with 7, so a code of 0 can only come from the terminate.
    ASSERT_TRUE(Create(*app, Helper("exit_after") + " 60000 7"));
    auto reports = children.WaitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    // Opened while the child runs: the handle keeps the exit code readable after the end and stops
    // the process number from being reused.
    OwnedHandle child = OpenProcessById(ChildOf(reports[0]), SYNCHRONIZE | PROCESS_QUERY_INFORMATION);
    ASSERT_TRUE(child);
    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_EQ(WaitForSingleObject(child.Get(), 10000), WAIT_OBJECT_0);
    // Starts at 99, so a failed query cannot pass for exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(child.Get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(app->Boxes().empty());
    ASSERT_TRUE(app->Click(kWait));
    EXPECT_EQ(app->TakeBox(), kEndedText);
}

namespace {

// What the system says to a terminate of an ended child whose handle is kept: the box that
// "Termina Processo" shows then, or "" for none. A closed handle would be refused with 6 instead.
std::wstring TerminateOfAnEndedChild(const std::string& line) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION own{};
    std::string buffer = line;
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &own))
        return L"(the test could not start " + From1252(line) + L")";
    TerminateProcess(own.hProcess, 0);
    // TerminateProcess returns before the process is really gone. Without this wait the second
    // terminate might still meet a living child and give a different answer.
    WaitForSingleObject(own.hProcess, 10000);
    BOOL again = TerminateProcess(own.hProcess, 0);
    // Read before the CloseHandle calls, which could change the last error.
    DWORD againError = GetLastError();
    CloseHandle(own.hProcess);
    CloseHandle(own.hThread);
    return again ? L"" : FailureText(kTerminateFailed, againError);
}

}  // namespace

TEST_F(Vorlam, TerminateTwiceShowsABoxOnlyWhereTheSystemRefuses) {
    std::string line = Helper("exit_after") + " 60000 0";
    std::wstring expected = TerminateOfAnEndedChild(line);
    ASSERT_TRUE(Create(*app, line));
    children.WaitFor(1);
    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_EQ(app->WaitForBox(1000), nullptr);
    // Gives the first terminate time to take effect, so that the second click meets an ended
    // child, as in the expected case.
    Sleep(300);
    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_EQ(app->TakeBox(1500), expected);
}

// The handles stay open after a wait: a second wait and a terminate still reach the ended child.
TEST_F(Vorlam, AfterAWaitTheChildIsStillReachedByWaitAndTerminate) {
    std::wstring expected = TerminateOfAnEndedChild(Helper("exit_after") + " 60000 0");
    // This child ends by itself after a short run, so the wait returns without help from the test
    // and its handle then refers to an ended process.
    ASSERT_TRUE(Create(*app, Helper("exit_after") + " 300 0"));
    ASSERT_EQ(children.WaitFor(1).size(), 1u);
    ASSERT_TRUE(app->Click(kWait));
    EXPECT_EQ(app->TakeBox(), kEndedText);
    ASSERT_TRUE(app->Click(kWait));
    EXPECT_EQ(app->TakeBox(), kEndedText) << "the second wait";
    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_EQ(app->TakeBox(1500), expected) << "the terminate after the waits";
}

TEST_F(Vorlam, TwoCreatesInARowActOnTheSecondOnly) {
    ASSERT_TRUE(Create(*app, Helper("exit_after") + " 60000 0 first"));
    auto first = children.WaitFor(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(Create(*app, Helper("exit_after") + " 60000 0 second"));
    auto both = children.WaitFor(2);
    ASSERT_EQ(both.size(), 2u);
    // The order of the reports is not relied on: whichever of the two is not the first child's
    // belongs to the second.
    std::string second = both[0] == first[0] ? both[1] : both[0];
    ASSERT_TRUE(app->Click(kTerminate));
    EXPECT_TRUE(WaitUntil([&] { return !IsRunning(ChildOf(second)); }, 10000));
    ASSERT_TRUE(app->Click(kWait));
    EXPECT_EQ(app->TakeBox(), kEndedText);
    // Shows that the terminate and the wait reached the second child alone. The first one is left
    // running for the report folder to end.
    EXPECT_TRUE(IsRunning(ChildOf(first[0])));
}

TEST_F(Vorlam, WaitPollsWithoutAnsweringUntilTheChildEnds) {
    struct Case {
        const char* code;
    } cases[] = {{"3"}, {"259"}};  // 259 is also the code that means "still running"
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("exit code ") + c.code);
        // Removes the report of the case before; otherwise WaitFor(1) would return at once with
        // the old child's number.
        children.Clear();
        // The child runs until the test lets it end, by itself, with its code.
        ASSERT_TRUE(Create(*app, Helper("exit_after") + " 60000 " + c.code));
        auto reports = children.WaitFor(1);
        ASSERT_EQ(reports.size(), 1u);
        OwnedHandle child = OpenProcessById(ChildOf(reports[0]), SYNCHRONIZE);
        ASSERT_TRUE(child);
        ASSERT_TRUE(app->Click(kWait));
        // The click is handled in its own time, so the dialog may still answer just after it. The
        // longer check below has meaning only once the wait has begun.
        ASSERT_TRUE(WaitUntil([&] { return !app->Answers(100); }, kTimeout.shows)) << "the wait did not start";
        EXPECT_FALSE(app->Answers(300)) << "the wait is a busy poll on the dialog's thread";
        EXPECT_EQ(app->WaitForBox(0), nullptr) << "the box came before the child ended";
        ends.EndOne();
        ASSERT_EQ(WaitForSingleObject(child.Get(), 15000), WAIT_OBJECT_0);
        // Read after the child's end has been observed, so the delay measured is the program's and
        // leaves out the child's own run time.
        DWORD ended = GetTickCount();
        DWORD missingAt = 0, seenBy = 0;
        HWND box = WatchForBox(*app, ended, &missingAt, &seenBy);
        ASSERT_TRUE(box);
        EXPECT_LE(missingAt, kPromptMs) << "the box was still missing " << missingAt
                                        << " ms after the child's end";
        RecordProperty(std::string("boxAfterEndMs") + c.code, static_cast<int>(seenBy));
        EXPECT_EQ(app->BoxText(box), kEndedText);
        app->PressOk(box);
    }
}

TEST_F(Vorlam, HelpCommandShowsNothingAndKeepsTheDialog) {
    PostMessageW(app->Dialog(), WM_COMMAND, 57670, 0);
    // The command was posted, not sent, so it may be handled later; the full second gives a box
    // time to appear.
    EXPECT_EQ(app->WaitForBox(1000), nullptr);
    EXPECT_TRUE(app->Answers());
    EXPECT_TRUE(IsWindowVisible(app->Dialog()));
}

// Has no members of its own: the closing test builds its program itself, and the parameter says
// which way to close it.
class VorlamClosing : public ::testing::TestWithParam<CloseWay> {};

TEST_P(VorlamClosing, EndsTheProgramAndEnterStartsNothing) {
    ReportFolder children;
    DialogProcess app(ExePath(kName), kName, {children.Variable()});
    ASSERT_TRUE(app.Dialog());
    // The field holds a command line that would run, so an Enter that pressed the create button
    // would leave a report.
    ASSERT_TRUE(app.Type(kCommandLine, Helper("echo_cmdline") + " must not start"));
    CloseDialog(app, GetParam(), app.Item(kCommandLine));
    // Starts at 1, so the 0 expected below has to come from the program's exit.
    DWORD code = 1;
    EXPECT_TRUE(app.WaitForExit(kTimeout.exit, &code));
    EXPECT_EQ(code, 0u);
    // A child started by mistake needs a moment before its report can be counted.
    Sleep(200);
    EXPECT_EQ(children.Begun(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachWay, VorlamClosing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(Vorlam, RunningChildSurvivesTheProgramsEnd) {
    ASSERT_TRUE(Create(*app, Helper("exit_after") + " 60000 0"));
    auto reports = children.WaitFor(1);
    ASSERT_EQ(reports.size(), 1u);
    app->PressKey(VK_ESCAPE, app->Item(kCommandLine));
    ASSERT_TRUE(app->WaitForExit(kTimeout.exit));
    // Leaves time for a child that was going down with the program to disappear before the check.
    Sleep(300);
    EXPECT_TRUE(IsRunning(ChildOf(reports[0])));
}

// The title is the file's name without its last extension only.
TEST(VorlamRenamed, BoxTitleIsTheFilesNewName) {
    struct Case {
        const char* file;
        const wchar_t* title;
    } cases[] = {{"Renamed Launcher.exe", L"Renamed Launcher"}, {"Vorlam.v2.exe", L"Vorlam.v2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Declared before app, so the program is destroyed before its copied file is. The copy's
        // folder is the build folder, under the new name.
        CopiedFile copy(FromSystemCodePage(ExePath(kName)), FromSystemCodePage(BuildFolder() + "\\" + c.file));
        ASSERT_TRUE(copy.Made());
        DialogProcess app(copy.Path(), kName);
        ASSERT_TRUE(app.Dialog());
        // With no child created, this click is refused at once, which is a quick way to a box
        // whose title can be read.
        ASSERT_TRUE(app.Click(kWait));
        HWND box = app.WaitForBox(kTimeout.shows);
        ASSERT_TRUE(box);
        EXPECT_EQ(WindowText(box), c.title);
        app.PressOk(box);
    }
}

namespace {

// What the system does with a command line: the same call as the program's, made by the test.
struct SystemAnswer {
    bool starts;
    // Has meaning when starts is false; a successful start returns 0 here.
    DWORD error;
    std::string received;  // the command line that the started child reported
};

SystemAnswer AskTheSystem(const std::string& commandLine) {
    // A folder of its own keeps this child's report out of the fixture's folder, where the test
    // counts reports.
    ReportFolder own;
    const auto [variable, folder] = own.Variable();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::string buffer = commandLine;
    // The null environment argument below makes the child inherit the test's own, so the variable
    // is set around the call and removed straight after. The error is saved before the removal,
    // which could overwrite it.
    SetEnvironmentVariableA(variable.c_str(), folder.c_str());
    BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    DWORD error = GetLastError();
    SetEnvironmentVariableA(variable.c_str(), nullptr);
    if (!started) return {false, error, ""};
    // The report is read once the child has ended, so that it is complete.
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    auto reports = own.Reports();
    return {true, 0, reports.empty() ? "" : own.Read(reports[0])};
}

}  // namespace

TEST_F(Vorlam, AnyTypedTextGivesTheRightChildOrTheExactBox) {
    const std::string echo = Helper("echo_cmdline");
    // Copies of the helper under awkward names.
    std::string blanks = children.Path() + "\\dir with blanks";
    CreateDirectoryA(blanks.c_str(), nullptr);
    std::string spaced = blanks + "\\echo cmdline.exe";
    std::string accented = children.Path() + "\\a\xE7\xE3o.exe";
    ASSERT_TRUE(CopyFileA(echo.c_str(), spaced.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(echo.c_str(), accented.c_str(), FALSE));

    // The lengths 199, 200 and 1000 sit at, just past and far past the limit; the rest tries
    // blanks, open quotes, folders and accented names.
    const std::string lines[] = {
        "",
        "   ",
        echo + " " + std::string(199 - echo.size() - 1, 'a'),
        echo + " " + std::string(200 - echo.size() - 1, 'b'),
        echo + " " + std::string(1000, 'c'),
        "\"" + echo,                       // quote never closed
        echo + " \"open argument",
        "\"\"",
        BuildFolder(),                     // a folder
        BuildFolder() + "\\",
        BuildFolder() + "\\no_such_program.exe",
        "\"" + spaced + "\" quoted path",
        spaced + " unquoted path",
        accented + " \xE9\xE0\xFC",
    };
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        SCOPED_TRACE("'" + line + "'");
        // The program passes on 199 characters at most, so the system must be asked about the same
        // cut text: the 200-character line loses one b.
        std::string sent = line.substr(0, 199);
        SystemAnswer answer = AskTheSystem(sent);
        ASSERT_TRUE(Create(*app, line));
        if (!answer.starts) {
            EXPECT_EQ(app->TakeBox(), FailureText(kCreateFailed, answer.error));
            // A refused line leaves no report, so seen does not grow and the next wait count stays
            // right.
            continue;
        }
        EXPECT_EQ(app->WaitForBox(300), nullptr);
        auto reports = children.WaitFor(seen.size() + 1);
        std::string received;
        // insert tells whether the name is new, so the one report not read before is taken,
        // whatever the order of the list.
        for (auto& r : reports)
            if (seen.insert(r).second) received = children.Read(r);
        // What the system hands the child for the text sent; Wine, unlike Windows, quotes a
        // program path with blanks that it had to search for.
        EXPECT_EQ(received, answer.received);
        // Without this, two missing reports would compare as equal empty strings and pass.
        EXPECT_FALSE(received.empty());
    }
    EXPECT_TRUE(app->Answers());
}
