/*
 * Serves one static table, built at compile time, whose single row routes help to
 * Application::OnHelp.
 */
#include "DialogApp.h"

const CommandTable* DialogAppCommandTable() {
    static constexpr CommandRow rows[] = {
        CommandRowFor<&Application::OnHelp>(WM_COMMAND, 0, kHelpCommand, kHelpCommand),
        kEndOfTable,
    };
    static constexpr CommandTable table{nullptr, rows};
    return &table;
}
