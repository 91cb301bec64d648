// The view's table in the cases that Wine never produces, so that no test beside the programs
// reaches them: a process the system refuses to open, a thread or a child the view cannot read,
// the system's list that cannot be read.
#include <gtest/gtest.h>

#include "TableText.h"

namespace {

std::wstring W(const char* text) { return From1252(text); }

}  // namespace

TEST(VigiaTable, WhatCannotBeReadIsSaidAndTheRestShown) {
    Frame frame;
    frame.byName = false;
    frame.intervalMs = 250;
    frame.snapshotStatus = static_cast<LONG>(0xC0000022);

    ProcessRow refused;
    refused.id = 4;
    refused.program = L"System";
    refused.state = ProcessState::Unreadable;
    refused.error = ERROR_ACCESS_DENIED;

    ProcessRow other = refused;
    other.id = 8;
    other.error = ERROR_INVALID_HANDLE;

    ProcessRow live;
    live.id = 12;
    live.program = L"Vorlam.exe";
    live.state = ProcessState::Live;
    live.priorityClass = 0;  // unreadable class
    ThreadRow unreadable;
    unreadable.id = 16;
    live.threads.push_back(unreadable);
    ChildRow child;
    child.id = 20;
    child.program = L"notepad.exe";
    child.openError = ERROR_ACCESS_DENIED;
    live.children.push_back(child);

    frame.processes = {refused, other, live};
    const std::vector<std::wstring> expected = {
        W("Vigia: processos 4, 8, 12, intervalo de 250 ms"),
        W("A lista de processos do sistema n\xE3o p\xF4" "de ser lida (estado 0xC0000022)"),
        L"",
        W("System  processo 4  acesso negado (erro 5)"),
        L"",
        W("System  processo 8  n\xE3o p\xF4" "de ser aberto (erro 6)"),
        L"",
        W("Vorlam.exe  processo 12  classe ?"),
        W("  thread nome       estado                 prioridade    base tempo CPU  uso"),
        W("  16     ?          ?                      ?                ?         ?    ?"),
        W("  filho  programa          estado"),
        W("  20     notepad.exe       ? (erro 5)"),
        L"",
        W("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"),
    };
    EXPECT_EQ(TableLines(frame), expected);
}
