/*
 * Enters a command line and presses "Cria Processo", and for helper programs goes on to wait for
 * the child's report.
 */
#include "VorlamPage.h"

#include "WindowSearch.h"

namespace vorlam {

void ClearCommandLine(const DialogProcess& app) {
    Ask(app.Item(kCommandLine), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

::testing::AssertionResult Create(DialogProcess& app, const std::string& commandLine) {
    ClearCommandLine(app);
    // An empty command line needs no typing, as the field has just been cleared.
    if (!commandLine.empty() && !app.Type(kCommandLine, commandLine))
        return ::testing::AssertionFailure() << "the field does not show " << commandLine;
    if (!app.Click(kCreate)) return ::testing::AssertionFailure() << "Cria Processo took no click";
    return ::testing::AssertionSuccess();
}

DWORD CreateChild(DialogProcess& app, const std::string& commandLine, const ReportFolder& reports,
                  std::set<DWORD>& seen) {
    // When Create fails, 0 comes back at once, with no wait.
    return Create(app, commandLine) ? reports.WaitForNewChild(seen) : 0;
}

}  // namespace vorlam
