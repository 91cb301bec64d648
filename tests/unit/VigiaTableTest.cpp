// The view's table in the cases that Wine never produces, so that no test beside the programs
// reaches them: a process the system refuses to open, a thread or a child the view cannot read,
// the system's list that cannot be read; and cells wider than their columns.
#include <gtest/gtest.h>

#include "TableText.h"

namespace {

// Accented letters are given as bytes of code page 1252. Where a hexadecimal digit follows, as the
// d in "c\xF3" "digo", the literal is split so that the digit is not taken into the escape.
std::wstring W(const char* text) { return From1252(text); }

}  // namespace

TEST(VigiaTable, WhatCannotBeReadIsSaidAndTheRestShown) {
    Frame frame;
    // With byName false the title lists the process numbers; with it true it gives program names.
    frame.byName = false;
    frame.intervalMs = 250;
    // The failure gets a line under the title, with the status as eight hexadecimal digits, and
    // the processes are shown all the same.
    frame.snapshotStatus = static_cast<LONG>(0xC0000022);

    ProcessRow refused;
    refused.id = 4;
    refused.program = L"System";
    refused.state = ProcessState::Unreadable;
    refused.error = ERROR_ACCESS_DENIED;

    // Denied access has words of its own; this other error gets the general line with its number,
    // 6.
    ProcessRow other = refused;
    other.id = 8;
    other.error = ERROR_INVALID_HANDLE;

    ProcessRow live;
    live.id = 12;
    live.program = L"Vorlam.exe";
    live.state = ProcessState::Live;
    // Class 0 shows as a question mark, and no base follows it.
    live.priorityClass = 0;  // unreadable class
    // The id alone is set, so each of the other six columns shows a question mark.
    ThreadRow unreadable;
    unreadable.id = 16;
    live.threads.push_back(unreadable);
    ChildRow child;
    child.id = 20;
    child.program = L"notepad.exe";
    // A child that could not be opened shows a question mark and the error number as its state.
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
        W("  thread  nome        estado                prioridade     base  tempo CPU   uso"),
        W("  16      ?           ?                     ?                 ?          ?     ?"),
        W("  filho   programa           estado"),
        W("  20      notepad.exe        ? (erro 5)"),
        L"",
        W("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"),
    };
    EXPECT_EQ(TableLines(frame), expected);
}

// A long state, a long description and a child whose program the system does not know yet: the
// columns of every process's threads, and of the children, stay apart and in line.
TEST(VigiaTable, ColumnsStayApartWhateverTheWidths) {
    Frame frame;
    frame.byName = true;
    frame.intervalMs = 250;
    ProcessRow vorlam;
    vorlam.id = 32;
    vorlam.program = L"Vorlam.exe";
    vorlam.state = ProcessState::Live;
    vorlam.priorityClass = NORMAL_PRIORITY_CLASS;
    vorlam.listsChildren = true;
    // Owning a window and having no description, this thread is named as the dialog. Its level
    // stays at the default, which reads as NORMAL, so the base is the class's own 8. 1300000 units
    // of 100 ns print as 0,13 s, with a decimal comma.
    ThreadRow dialog;
    dialog.id = 36;
    dialog.ownsWindow = true;
    dialog.descriptionKnown = true;
    dialog.state = ThreadState::Waiting;
    dialog.levelKnown = true;
    dialog.timeKnown = true;
    dialog.processorTime = 1300000;
    dialog.shareTenths = 0;
    // The copy keeps the dialog's level and share, yet an ended thread shows a dash for priority,
    // base and use; its processor time stays.
    ThreadRow ended = dialog;
    ended.id = 1044;
    ended.ownsWindow = false;
    ended.description = L"wine_rpcrt4_io";
    ended.state = ThreadState::Ended;
    ended.exitCode = 145;
    // The frame holds thread 1044 before 36, and the table shows 36 first.
    vorlam.threads = {ended, dialog};
    // Neither a program nor an end is set, so the name shows as a question mark and the state as
    // running.
    ChildRow unnamed;
    unnamed.id = 320;
    ChildRow named;
    named.id = 100444;
    // At 30 characters this name widens the program column, and the six digits of its number fill
    // the first one.
    named.program = L"a_program_with_a_long_name.exe";
    named.ended = true;
    named.exitCode = 259;
    vorlam.children = {unnamed, named};

    ProcessRow bexund;
    bexund.id = 48;
    bexund.program = L"Bexund.exe";
    bexund.state = ProcessState::Live;
    bexund.priorityClass = NORMAL_PRIORITY_CLASS;
    // Its texts are short, but its columns take the widths set by Vorlam's longest cells: 14
    // characters for wine_rpcrt4_io and 22 for the ended state.
    ThreadRow worker = dialog;
    worker.id = 288;
    worker.ownsWindow = false;
    worker.description = L"Thread1";
    worker.state = ThreadState::Suspended;
    worker.suspendCount = 2;
    bexund.threads = {worker};
    frame.processes = {vorlam, bexund};

    const std::vector<std::wstring> expected = {
        W("Vigia: Vorlam, Bexund e Mirdun, intervalo de 250 ms"),
        L"",
        W("Vorlam.exe  processo 32  classe NORMAL_PRIORITY (base 8)"),
        W("  thread  nome            estado                  prioridade     base  tempo CPU   uso"),
        W("  36      di\xE1logo         em espera               NORMAL            8     0,13 s    0%"),
        W("  1044    wine_rpcrt4_io  terminada (c\xF3" "digo 145)  -                 -     0,13 s     -"),
        W("  filho   programa                        estado"),
        W("  320     ?                               em execu\xE7\xE3o"),
        W("  100444  a_program_with_a_long_name.exe  terminado (c\xF3" "digo 259)"),
        L"",
        W("Bexund.exe  processo 48  classe NORMAL_PRIORITY (base 8)"),
        W("  thread  nome            estado                  prioridade     base  tempo CPU   uso"),
        W("  288     Thread1         suspensa (2)            NORMAL            8     0,13 s    0%"),
        L"",
        W("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"),
    };
    EXPECT_EQ(TableLines(frame), expected);
}

// Under Wine a last column tells how Linux schedules each thread, and a last line whether the
// Windows priorities are applied, and why not.
TEST(VigiaTable, UnderWineEachThreadShowsHowLinuxSchedulesIt) {
    Frame frame;
    frame.intervalMs = 250;
    ProcessRow mirdun;
    mirdun.id = 40;
    mirdun.program = L"Mirdun.exe";
    mirdun.state = ProcessState::Live;
    mirdun.priorityClass = NORMAL_PRIORITY_CLASS;
    ThreadRow dialog;
    dialog.id = 44;
    dialog.ownsWindow = true;
    dialog.state = ThreadState::Waiting;
    dialog.levelKnown = true;
    dialog.level = THREAD_PRIORITY_HIGHEST;
    dialog.timeKnown = true;
    dialog.shareTenths = 0;
    dialog.linuxTask = 3228;
    // Policy 2 is SCHED_RR, shown as RR with its priority; 10 is the normal class's 8 plus 2 for
    // HIGHEST.
    dialog.linuxPolicy = 2;
    dialog.linuxPriority = 10;
    ThreadRow niced = dialog;
    niced.id = 272;
    niced.ownsWindow = false;
    niced.description = L"Thread1";
    niced.level = THREAD_PRIORITY_NORMAL;
    niced.linuxTask = 3287;
    niced.linuxPolicy = 0;
    niced.linuxPriority = 0;
    niced.linuxNice = -5;
    // The policy and the nice of -5 are still those of niced, but with task 0 the cell shows a
    // dash instead.
    ThreadRow untold = niced;
    untold.id = 276;
    untold.description = L"Thread2";
    untold.linuxTask = 0;
    ThreadRow plain = niced;
    plain.id = 280;
    plain.description = L"Thread3";
    // A nice of 0 leaves just the word normal, without a number.
    plain.linuxNice = 0;
    mirdun.threads = {dialog, niced, untold, plain};
    frame.processes = {mirdun};
    struct Case {
        LinuxBridge bridge;
        const char* lastLine;  // null: none
    } cases[] = {
        {LinuxBridge::Applied, "Linux: a base do Windows aplicada como RR da mesma prioridade (Escalona)"},
        {LinuxBridge::NotPermitted,
         "Linux: prioridades do Windows n\xE3o aplicadas: falta o privil\xE9gio CAP_SYS_NICE (veja ./run)"},
        {LinuxBridge::Refused,
         "Linux: prioridades do Windows n\xE3o aplicadas: o Linux recusa o tempo real a este usu\xE1rio"},
        {LinuxBridge::NotRunning,
         "Linux: prioridades do Windows n\xE3o aplicadas: Escalona n\xE3o est\xE1 em execu\xE7\xE3o (inicie com ./run)"},
        {LinuxBridge::NotWine, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bridge));
        // The bridge alone changes between rounds. The Linux cells stay the same in each state but
        // NotWine, which drops the whole column although the threads still carry their tasks.
        frame.bridge = c.bridge;
        const std::vector<std::wstring> lines = TableLines(frame);
        // Entries 0 to 2 are the title, a blank and the process, 3 is the heading and 4 to 7 are
        // the four threads. The assertion must come before the indexing, which would run past the
        // end of a shorter vector.
        ASSERT_GE(lines.size(), 8u);
        const std::wstring heading = W("  thread  nome        estado                prioridade     base  tempo CPU   uso");
        if (!c.lastLine) {
            EXPECT_EQ(lines[3], heading);
            EXPECT_EQ(lines[4], W("  44      di\xE1logo     em espera             HIGHEST          10     0,00 s    0%"));
            EXPECT_EQ(lines.back(), W("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"));
            continue;
        }
        EXPECT_EQ(lines[3], heading + L"  Linux");
        EXPECT_EQ(lines[4], W("  44      di\xE1logo     em espera             HIGHEST          10     0,00 s    0%  RR 10"));
        EXPECT_EQ(lines[5], W("  272     Thread1     em espera             NORMAL            8     0,00 s    0%  normal (nice -5)"));
        EXPECT_EQ(lines[6], W("  276     Thread2     em espera             NORMAL            8     0,00 s    0%  -"));
        EXPECT_EQ(lines[7], W("  280     Thread3     em espera             NORMAL            8     0,00 s    0%  normal"));
        EXPECT_EQ(lines.back(), W(c.lastLine));
    }
}
