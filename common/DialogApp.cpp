/*
 * Supplies the command table that routes the help command to the application's OnHelp handler.
 */
#include "DialogApp.h"

const CommandTable* DialogAppCommandTable() {
    static const CommandRow rows[] = {
        CommandRowFor(WM_COMMAND, 0, kHelpCommand, kHelpCommand, &Application::OnHelp),
        kEndOfTable,
    };
    static const CommandTable table{nullptr, rows};
    return &table;
}
