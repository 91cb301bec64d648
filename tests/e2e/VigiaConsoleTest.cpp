// Vigia in a console window of its own, as a learner runs it: a table taller than the window
// fitted to it and refreshed in place, wherever it began and however the window changes; a
// shorter table that leaves nothing of a longer one; and an output that cannot be written, which
// ends the view with one line on the error stream and exit code 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using Rows = std::vector<std::wstring>;

const bexund::Slot& kSlot1 = bexund::kSlots[0];
const bexund::Slot& kSlot2 = bexund::kSlots[1];

std::wstring W(const char* text) { return From1252(text); }

std::wstring FromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The last row of a table cut to the window.
std::wstring LeftOut(size_t rows) {
    return W("... mais ") + std::to_wstring(rows) + (rows == 1 ? L" linha" : L" linhas") +
           W(": aumente a janela para ver todas");
}

// The rows as one table, for the driver's readers of a table.
std::wstring Joined(const Rows& rows) {
    std::wstring text;
    for (const std::wstring& row : rows) text += row + L"\n";
    return text;
}

// What stays while the view refreshes: the first word of each row (a thread's number, "Vigia:",
// the program's name), "" for a blank one. A row that moved changes it.
std::vector<std::wstring> Shape(const Rows& rows) {
    std::vector<std::wstring> words;
    for (const std::wstring& row : rows) {
        std::wistringstream in(row);
        std::wstring word;
        in >> word;
        words.push_back(word);
    }
    return words;
}

std::wstring StateOf(const Rows& rows, const wchar_t* thread) {
    auto row = ThreadRow(Joined(rows), thread);
    return row ? row->state : L"";
}

bool Live(const std::wstring& state) { return state == W("em execu\xE7\xE3o") || state == W("em espera"); }

// An event that the console host opens by name: each Set() gives its window the next height.
class ResizeSignal {
public:
    ResizeSignal() : name_("ptlab-resize-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(Serial())) {
        event_ = CreateEventA(nullptr, FALSE, FALSE, name_.c_str());
    }
    ~ResizeSignal() { CloseHandle(event_); }
    ResizeSignal(const ResizeSignal&) = delete;
    ResizeSignal& operator=(const ResizeSignal&) = delete;

    std::pair<std::string, std::string> Variable() const { return {"RESIZE_EVENT", name_}; }
    void Set() const { SetEvent(event_); }

private:
    static LONG Serial() {
        static LONG serial = 0;
        return InterlockedIncrement(&serial);
    }

    std::string name_;
    HANDLE event_;
};

// The view in a console of its own, 100 columns wide (tests/helpers/console_host.cpp), whose
// window's rows come back through the host's dumps.
class ConsoleView {
public:
    ConsoleView(int rows, const std::vector<std::string>& hostOptions, const std::vector<std::string>& viewArguments)
        : dump_(folder_.Path() + "\\window.txt") {
        std::string line = std::to_string(rows) + " 100 \"" + dump_ + "\"";
        for (const std::string& option : hostOptions) line += " " + option;
        line += " \"" + ExePath("Vigia") + "\"";
        for (const std::string& argument : viewArguments) line += " " + argument;
        host_ = Launch(FromSystemCodePage(ExePath("console_host")), {ends_.Variable(), resize_.Variable()},
                       LaunchOptions().WithArguments(FromSystemCodePage(line)));
    }
    ~ConsoleView() {
        ends_.EndOne();  // the host ends the view, then itself
        host_.WaitForExit(kTimeout.exit);
    }
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    bool Started() const { return host_.Started(); }
    // The window's rows in the newest dump; none before the first.
    Rows Now() const {
        Rows rows;
        std::istringstream in(ReadWholeFile(dump_));
        for (std::string row; std::getline(in, row);) rows.push_back(FromUtf8(row));
        return rows;
    }
    // Waits for a dump whose rows pass the check and returns them; none when no dump did in time.
    template <class Check>
    Rows WaitFor(Check check, DWORD timeoutMs = 15000) const {
        Rows rows;
        return WaitUntil([&] { return check(rows = Now()); }, timeoutMs, 50) ? rows : Rows{};
    }
    // The window takes the next of the host's --resize heights.
    void Resize() const { resize_.Set(); }

private:
    ScratchFolder folder_;
    std::string dump_;
    EndSignal ends_;
    ResizeSignal resize_;
    ChildProcess host_;
};

// Bexund with both workers running, and the whole table of it, as the view writes it to a pipe.
class VigiaConsole : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app_.Dialog());
        ASSERT_TRUE(app_.ClickAndWait(kSlot1.create));
        ASSERT_TRUE(app_.ClickAndWait(kSlot2.create));
        ViewRun run;
        ASSERT_TRUE(WaitUntil(
            [&] {
                run = RunViewOnce({Pid()});
                return run.exitCode == 0 && ThreadRow(run.output, L"Thread2").has_value();
            },
            15000))
            << testing::PrintToString(run.output);
        table_ = TableLines(run.output);
    }

    std::string Pid() const { return std::to_string(app_.Pid()); }
    bool BeginsWithTheHeading(const Rows& rows) const {
        return !rows.empty() && rows[0].rfind(L"Vigia: processo " + std::to_wstring(app_.Pid()) + L",", 0) == 0;
    }
    // What a window of that many rows shows of the table: its first rows, the row that says how
    // many were left out, and the row where the cursor waits.
    Rows Fitted(size_t windowRows) const {
        Rows rows(table_.begin(), table_.begin() + static_cast<std::ptrdiff_t>(windowRows - 2));
        rows.push_back(LeftOut(table_.size() - rows.size()));
        rows.emplace_back();
        return rows;
    }

    DialogProcess app_{ExePath(bexund::kName), bexund::kName};
    std::vector<std::wstring> table_;
};

}  // namespace

TEST_F(VigiaConsole, ATallerTableShowsItsFirstRowsAndHowManyAreLeftOutAndStaysPut) {
    constexpr size_t kRows = 8;
    ASSERT_GT(table_.size(), kRows - 1) << "the table fits the window";
    const Rows expected = Fitted(kRows);
    struct Case {
        const char* start;
        std::vector<std::string> hostOptions;
    } cases[] = {
        {"at the window's top", {}},
        {"near the end of a buffer as tall as the window", {"--lines", "6"}},
        {"near the window's bottom, with buffer rows below it", {"--buffer", "40", "--lines", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ConsoleView view(kRows, c.hostOptions, {Pid()});
        ASSERT_TRUE(view.Started());
        auto fitted = [&](const Rows& r) { return r.size() == kRows && r[kRows - 2] == expected[kRows - 2]; };
        Rows rows = view.WaitFor(fitted);
        ASSERT_FALSE(rows.empty()) << "the window shows " << testing::PrintToString(view.Now());
        EXPECT_EQ(Shape(rows), Shape(expected)) << testing::PrintToString(rows);
        EXPECT_TRUE(BeginsWithTheHeading(rows));

        // Each change that the view shows is a refresh: the table stays where it was.
        struct Step {
            int button;
            bool (*shows)(const std::wstring& state);
        } steps[] = {{kSlot1.suspend, [](const std::wstring& s) { return s == L"suspensa (1)"; }},
                     {kSlot1.resume, Live}};
        for (const Step& step : steps) {
            ASSERT_TRUE(app_.ClickAndWait(step.button));
            rows = view.WaitFor([&](const Rows& r) { return step.shows(StateOf(r, L"Thread1")); });
            EXPECT_EQ(Shape(rows), Shape(expected)) << testing::PrintToString(view.Now());
            EXPECT_TRUE(fitted(rows) && BeginsWithTheHeading(rows));
        }
    }
}

TEST_F(VigiaConsole, AResizedWindowGetsTheTableFittedToItAgain) {
    ConsoleView view(8, {"--resize", "5", "--resize", "30"}, {Pid()});
    ASSERT_TRUE(view.Started());
    for (size_t height : {size_t{8}, size_t{5}}) {
        const Rows expected = Fitted(height);
        auto fitted = [&](const Rows& r) { return r.size() == height && r[height - 2] == expected[height - 2]; };
        Rows rows = view.WaitFor(fitted);
        ASSERT_FALSE(rows.empty()) << height << " rows: the window shows " << testing::PrintToString(view.Now());
        EXPECT_EQ(Shape(rows), Shape(expected)) << testing::PrintToString(rows);
        view.Resize();
    }
    // Tall enough for the whole table: every row of it, and nothing below.
    Rows rows = view.WaitFor([](const Rows& r) { return r.size() == 30 && !StateOf(r, L"Thread2").empty(); });
    ASSERT_FALSE(rows.empty()) << testing::PrintToString(view.Now());
    Rows expected = table_;
    expected.resize(30);
    EXPECT_EQ(Shape(rows), Shape(expected)) << testing::PrintToString(rows);
}

TEST_F(VigiaConsole, ATableShorterThanTheLastLeavesNoRowOfIt) {
    // One window shows the whole table, the other its first rows.
    ConsoleView tall(30, {}, {Pid()}), low(8, {}, {Pid()});
    ASSERT_TRUE(tall.Started() && low.Started());
    ASSERT_FALSE(tall.WaitFor([](const Rows& r) { return !StateOf(r, L"Thread2").empty(); }).empty())
        << testing::PrintToString(tall.Now());
    ASSERT_FALSE(low.WaitFor([&](const Rows& r) { return r.size() == 8 && r[6] == Fitted(8)[6]; }).empty())
        << testing::PrintToString(low.Now());

    app_.PressKey(VK_ESCAPE, app_.Dialog());
    ASSERT_TRUE(app_.WaitForExit(10000));
    const std::wstring ended =
        W("Bexund.exe  processo ") + std::to_wstring(app_.Pid()) + W("  terminou (c\xF3" "digo 0)");
    for (const ConsoleView* view : {&tall, &low}) {
        Rows rows = view->WaitFor([&](const Rows& r) { return r.size() > 2 && r[2] == ended; });
        ASSERT_FALSE(rows.empty()) << testing::PrintToString(view->Now());
        EXPECT_TRUE(BeginsWithTheHeading(rows));
        for (size_t i = 3; i < rows.size(); ++i) EXPECT_EQ(rows[i], L"") << "row " << i << " of " << rows.size();
    }
}

namespace {

// The device that every write fails on with "disk full", as an inheritable handle; empty when
// this system has none.
OwnedHandle OpenFullDevice() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return OwnedHandle(CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr));
}

}  // namespace

TEST(VigiaOutput, AnOutputThatCannotBeWrittenEndsTheViewWithOneLineAndExitCodeThree) {
    // A pipe's reader that has gone: Windows says ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED.
    const std::vector<DWORD> pipeErrors = {ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED};
    const std::vector<DWORD> fullErrors = {ERROR_DISK_FULL};
    enum class Sink { ClosedPipe, PipeClosedAfterATable, FullDevice };
    const std::string noProcess = "4000000000";  // a short table, whatever runs
    struct Case {
        const char* what;
        Sink sink;
        std::vector<std::string> arguments;
        const std::vector<DWORD>& errors;
    } cases[] = {
        {"--once to a closed pipe", Sink::ClosedPipe, {"--once", noProcess}, pipeErrors},
        {"the live view to a closed pipe", Sink::ClosedPipe, {noProcess}, pipeErrors},
        {"the live view to a pipe closed after a table", Sink::PipeClosedAfterATable, {noProcess}, pipeErrors},
        {"--help to a closed pipe", Sink::ClosedPipe, {"--help"}, pipeErrors},
        {"--once to a full device", Sink::FullDevice, {"--once", noProcess}, fullErrors},
        {"the live view to a full device", Sink::FullDevice, {noProcess}, fullErrors},
        {"--help to a full device", Sink::FullDevice, {"--help"}, fullErrors},
        {"records' header to a closed pipe", Sink::ClosedPipe, {"--tsv", noProcess}, pipeErrors},
        {"records to a pipe closed after the header", Sink::PipeClosedAfterATable, {"--tsv", noProcess}, pipeErrors},
        {"--once records to a full device", Sink::FullDevice, {"--tsv", "--once", noProcess}, fullErrors},
    };
    const std::wstring words = W("Vigia: a sa\xED" "da n\xE3o p\xF4" "de ser escrita (erro ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe output, errors;
        HANDLE sink = output.WriteEnd();
        OwnedHandle full;
        if (c.sink == Sink::FullDevice) {
            full = OpenFullDevice();
            if (!full) {
                std::cout << c.what << ": skipped, Z:\\dev\\full cannot be opened (error " << GetLastError() << ")\n";
                continue;
            }
            sink = full.Get();
        }
        if (c.sink == Sink::ClosedPipe) output.CloseReadEnd();
        std::wstring arguments;
        for (const std::string& a : c.arguments) arguments += (arguments.empty() ? L"" : L" ") + FromSystemCodePage(a);
        ChildProcess view = Launch(FromSystemCodePage(ExePath("Vigia")), {},
                                   LaunchOptions().WithArguments(arguments).WritingTo(sink, errors.WriteEnd()));
        output.CloseWriteEnd();
        errors.CloseWriteEnd();
        full = OwnedHandle();
        ASSERT_TRUE(view.Started());
        if (c.sink == Sink::PipeClosedAfterATable) {
            std::string read;
            auto aLineCame = [&] { return (read += output.ReadAvailable()).find('\n') != std::string::npos; };
            EXPECT_TRUE(WaitUntil(aLineCame, 10000));
            output.CloseReadEnd();
        }
        std::string written;
        ASSERT_TRUE(ReadUntilExit(view, {{&errors, &written}}, 30000)) << "the view did not end";
        DWORD code = 0;
        view.WaitForExit(0, &code);
        EXPECT_EQ(code, 3u);
        // One line: the words, the system's error number, the line's end, and nothing else.
        const std::wstring line = FromUtf8(written);
        ASSERT_EQ(line.rfind(words, 0), 0u) << testing::PrintToString(line);
        const size_t digits = line.find_first_not_of(L"0123456789", words.size());
        EXPECT_EQ(line.substr(digits == std::wstring::npos ? line.size() : digits), L")\n")
            << testing::PrintToString(line);
        const DWORD error = std::wcstoul(line.c_str() + words.size(), nullptr, 10);
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), error), c.errors.end()) << "error " << error;
    }
}
