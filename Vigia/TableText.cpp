/*
 * Lays out one Frame as aligned text lines. TableLines goes over the processes twice: first it
 * turns the threads and children of the live ones into cells, then, with the column widths taken
 * from all of those cells, it writes each process's heading and rows. Widths, Headings and Line
 * share a column list and match cells to it by position. Widths count characters, so the columns
 * line up in a font of fixed width.
 */
#include "TableText.h"

#include <algorithm>

namespace {

std::wstring T(const char* text) { return From1252(text); }

std::wstring Hexadecimal(ULONG value) {
    std::wstring digits = L"0x";
    // Takes four bits at a time from the top, so there are always eight digits, leading zeros
    // included: 10 gives 0x0000000A.
    for (int shift = 28; shift >= 0; shift -= 4) digits += L"0123456789ABCDEF"[(value >> shift) & 0xF];
    return digits;
}

std::wstring Pad(std::wstring text, size_t width) {
    // A longer text is returned whole, never cut; the test also keeps the unsigned subtraction
    // from wrapping.
    if (text.size() < width) text.append(width - text.size(), L' ');
    return text;
}

std::wstring PadLeft(const std::wstring& text, size_t width) {
    return text.size() < width ? std::wstring(width - text.size(), L' ') + text : text;
}

using Cells = std::vector<std::wstring>;

// A table's columns: its heading, the least width of each (so that the columns stay put as the
// states change) and which read from the right. Each column is as wide as its widest cell, and
// two blanks keep it apart from the next, whatever the widths.
struct Column {
    const char* heading;
    size_t leastWidth;
    bool fromTheRight;
};
using Columns = std::vector<Column>;
// The last, how Linux schedules the thread, only under Wine.
const Columns kThreadColumns = {
    {"thread", 6, false},     {"nome", 10, false},     {"estado", 20, false}, {"prioridade", 13, false},
    {"base", 4, true},        {"tempo CPU", 9, true},  {"uso", 4, true},      {"Linux", 6, false},
};
const Columns kChildColumns = {{"filho", 6, false}, {"programa", 17, false}, {"estado", 0, false}};
constexpr size_t kGap = 2;

std::vector<size_t> Widths(const Columns& columns, const std::vector<Cells>& rows) {
    std::vector<size_t> widths;
    // A heading may be wider than the least width given: "estado" in the child table has 0 and so
    // starts at 6.
    for (const Column& c : columns) widths.push_back(c.leastWidth > T(c.heading).size() ? c.leastWidth : T(c.heading).size());
    for (const Cells& row : rows)
        for (size_t i = 0; i < columns.size() && i < row.size(); ++i)
            if (row[i].size() > widths[i]) widths[i] = row[i].size();
    return widths;
}

Cells Headings(const Columns& columns) {
    Cells cells;
    for (const Column& c : columns) cells.push_back(T(c.heading));
    return cells;
}

// Needs at least one cell for each column. Cells beyond the last column are ignored, which lets
// the Linux cell be present when its column is not.
std::wstring Line(const Columns& columns, const std::vector<size_t>& widths, const Cells& cells) {
    std::wstring line = L"  ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line.append(kGap, L' ');
        // Padding the last column leaves blanks at the end of the line, which are taken off below;
        // blanks between columns stay.
        line += columns[i].fromTheRight ? PadLeft(cells[i], widths[i]) : Pad(cells[i], widths[i]);
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    return line;
}

// The cells must stand in the order of kThreadColumns, since nothing but the position ties a cell
// to its heading.
Cells ThreadCells(const ThreadRow& t, DWORD priorityClass) {
    return {
        DecimalText(t.id),    ThreadNameText(t),
        ThreadStateText(t),   LevelText(t),
        BasePriorityText(t, priorityClass),
        t.timeKnown ? SecondsText(t.processorTime) : kUnknownText,
        ShareText(t),
        LinuxSchedulingText(t),
    };
}

Cells ChildCells(const ChildRow& c) {
    return {DecimalText(c.id), c.program.empty() ? kUnknownText : c.program, ChildStateText(c)};
}

std::wstring ProcessHeading(const ProcessRow& p) {
    // No program name is shown for a missing process, not even the text for an unknown one.
    if (p.state == ProcessState::Missing) return T("processo ") + DecimalText(p.id) + L": " + ProcessStateText(p);
    return (p.program.empty() ? kUnknownText : p.program) + T("  processo ") + DecimalText(p.id) + L"  " +
           ProcessStateText(p);
}

// The dialog's thread first, then by name, then by number.
std::vector<ThreadRow> InTableOrder(std::vector<ThreadRow> threads) {
    std::stable_sort(threads.begin(), threads.end(), [](const ThreadRow& a, const ThreadRow& b) {
        // Two threads that differ here are settled at once: the one that owns the window goes
        // first.
        if (a.ownsWindow != b.ownsWindow) return a.ownsWindow;
        // The comparison ignores case. Threads with equal names fall back to their numbers, so
        // rows keep their places from one refresh to the next even if the system lists the threads
        // in another order.
        int names = lstrcmpiW(ThreadNameText(a).c_str(), ThreadNameText(b).c_str());
        return names != 0 ? names < 0 : a.id < b.id;
    });
    return threads;
}

std::wstring Heading(const Frame& frame) {
    std::wstring heading = T("Vigia: ");
    if (frame.byName) {
        heading += T("Vorlam, Bexund e Mirdun");
    } else {
        // The singular is only for exactly one process; several are listed as "processos 12, 40".
        heading += T(frame.processes.size() == 1 ? "processo " : "processos ");
        for (size_t i = 0; i < frame.processes.size(); ++i)
            heading += (i ? L", " : L"") + DecimalText(frame.processes[i].id);
    }
    return heading + T(", intervalo de ") + DecimalText(frame.intervalMs) + L" ms";
}

}  // namespace

std::vector<std::wstring> TableLines(const Frame& frame) {
    std::vector<std::wstring> lines{Heading(frame)};
    // A failed snapshot adds this line but does not end the table. The literal is split before
    // "de" because a hexadecimal escape takes in the hex digits that follow it, and d is one.
    if (frame.snapshotStatus != 0)
        lines.push_back(T("A lista de processos do sistema n\xE3o p\xF4" "de ser lida (estado ") +
                        Hexadecimal(static_cast<ULONG>(frame.snapshotStatus)) + L")");
    if (frame.processes.empty() && frame.byName)
        lines.push_back(T("Nenhum Vorlam, Bexund ou Mirdun em execu\xE7\xE3o."));
    // Every process's threads share their columns, and so do the children.
    std::vector<std::vector<Cells>> threadCells(frame.processes.size()), childCells(frame.processes.size());
    std::vector<Cells> allThreads, allChildren;
    // First pass: the widths depend on the cells of all processes, so no row can be written until
    // they are gathered.
    for (size_t i = 0; i < frame.processes.size(); ++i) {
        const ProcessRow& p = frame.processes[i];
        // The process keeps its place with empty cell lists, so index i means the same process in
        // both passes.
        if (p.state != ProcessState::Live) continue;
        // InTableOrder sorts a copy, so the frame stays as it was; the loop keeps that copy alive
        // until it ends.
        for (const ThreadRow& t : InTableOrder(p.threads)) threadCells[i].push_back(ThreadCells(t, p.priorityClass));
        for (const ChildRow& c : p.children) childCells[i].push_back(ChildCells(c));
        allThreads.insert(allThreads.end(), threadCells[i].begin(), threadCells[i].end());
        allChildren.insert(allChildren.end(), childCells[i].begin(), childCells[i].end());
    }
    // Outside Wine the end moves back by one and the Linux column is dropped. ThreadCells still
    // makes its cell, but Widths and Line stop at the last column.
    const Columns threadColumns(kThreadColumns.begin(),
                                kThreadColumns.end() - (frame.bridge == LinuxBridge::NotWine ? 1 : 0));
    const std::vector<size_t> threadWidths = Widths(threadColumns, allThreads);
    const std::vector<size_t> childWidths = Widths(kChildColumns, allChildren);
    bool anyThread = false;
    for (size_t i = 0; i < frame.processes.size(); ++i) {
        const ProcessRow& p = frame.processes[i];
        // An empty line sets each process apart from what stands above it.
        lines.emplace_back();
        lines.push_back(ProcessHeading(p));
        // A process that is not live gets its heading alone, which already tells its state.
        if (p.state != ProcessState::Live) continue;
        if (!threadCells[i].empty()) {
            // The headings go through Line like any row, so they take the same widths and sides.
            lines.push_back(Line(threadColumns, threadWidths, Headings(threadColumns)));
            anyThread = true;
        }
        for (const Cells& cells : threadCells[i]) lines.push_back(Line(threadColumns, threadWidths, cells));
        if (!childCells[i].empty()) {
            lines.push_back(Line(kChildColumns, childWidths, Headings(kChildColumns)));
            for (const Cells& cells : childCells[i]) lines.push_back(Line(kChildColumns, childWidths, cells));
        } else if (p.listsChildren) {
            // Said only for a process whose children were looked for; for the others an empty list
            // tells nothing.
            lines.push_back(T("  sem processos filhos"));
        }
    }
    // The legend explains words in the thread rows, so it is left out when no process showed a
    // thread.
    if (anyThread) {
        lines.emplace_back();
        lines.push_back(T("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"));
        if (frame.bridge != LinuxBridge::NotWine) lines.push_back(LinuxBridgeText(frame.bridge));
    }
    return lines;
}
