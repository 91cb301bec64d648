// Vigia writing where nobody reads: an output that cannot be written ends the view with one line
// on the error stream and exit code 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

#include "Driver.h"
#include "LiveView.h"

namespace {

std::wstring W(const char* text) { return From1252(text); }

std::wstring FromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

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
    };
    const std::wstring words = W("Vigia: a sa\xED" "da n\xE3o p\xF4" "de ser escrita (erro ");
    for (const Case& c : cases) {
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
        ASSERT_TRUE(view.Started()) << c.what;
        if (c.sink == Sink::PipeClosedAfterATable) {
            std::string read;
            auto tableCame = [&] { return (read += output.ReadAvailable()).find("Vigia: ") != std::string::npos; };
            EXPECT_TRUE(WaitUntil(tableCame, 10000)) << c.what;
            output.CloseReadEnd();
        }
        std::string written;
        ASSERT_TRUE(ReadUntilExit(view, {{&errors, &written}}, 30000)) << c.what << ": the view did not end";
        DWORD code = 0;
        view.WaitForExit(0, &code);
        EXPECT_EQ(code, 3u) << c.what;
        // One line: the words, the system's error number, the line's end, and nothing else.
        const std::wstring line = FromUtf8(written);
        ASSERT_EQ(line.rfind(words, 0), 0u) << c.what << ": " << testing::PrintToString(line);
        const size_t digits = line.find_first_not_of(L"0123456789", words.size());
        EXPECT_EQ(line.substr(digits == std::wstring::npos ? line.size() : digits), L")\n")
            << c.what << ": " << testing::PrintToString(line);
        const DWORD error = std::wcstoul(line.c_str() + words.size(), nullptr, 10);
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), error), c.errors.end()) << c.what << ": error " << error;
    }
}
