#include "TableText.h"

#include <algorithm>

#include "Priorities.h"

namespace {

std::wstring T(const char* text) { return From1252(text); }

std::wstring Decimal(ULONGLONG value) {
    wchar_t digits[24];
    int at = 24;
    digits[--at] = L'\0';
    do {
        digits[--at] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    return digits + at;
}

std::wstring Hexadecimal(ULONG value) {
    std::wstring digits = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4) digits += L"0123456789ABCDEF"[(value >> shift) & 0xF];
    return digits;
}

std::wstring SignedDecimal(int value) {
    return value < 0 ? L"-" + Decimal(0ULL - static_cast<ULONGLONG>(static_cast<LONGLONG>(value)))
                     : Decimal(static_cast<ULONGLONG>(value));
}

std::wstring Pad(std::wstring text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), L' ');
    return text;
}

std::wstring PadLeft(const std::wstring& text, size_t width) {
    return text.size() < width ? std::wstring(width - text.size(), L' ') + text : text;
}

const std::wstring kUnknown = L"?";
const std::wstring kNotApplicable = L"-";

// Seconds with two decimals and a decimal comma: "12,34 s".
std::wstring Seconds(ULONGLONG hundredNs) {
    ULONGLONG centiseconds = hundredNs / 100000;
    std::wstring cents = Decimal(centiseconds % 100);
    return Decimal(centiseconds / 100) + L"," + (cents.size() < 2 ? L"0" : L"") + cents + L" s";
}

std::wstring ExitCodeText(const char* ended, DWORD code) {
    return T(ended) + T(" (c\xF3" "digo ") + Decimal(code) + L")";
}

std::wstring StateText(const ThreadRow& t) {
    switch (t.state) {
    case ThreadState::Running: return T("em execu\xE7\xE3o");
    case ThreadState::Waiting: return T("em espera");
    case ThreadState::Suspended: return T("suspensa (") + Decimal(t.suspendCount) + L")";
    case ThreadState::Ended: return ExitCodeText("terminada", t.exitCode);
    case ThreadState::Unknown: break;
    }
    return kUnknown;
}

std::wstring NameText(const ThreadRow& t) {
    if (!t.description.empty()) return t.description;
    if (t.ownsWindow) return T("di\xE1logo");
    return t.descriptionKnown ? T("sem nome") : kUnknown;
}

std::wstring LevelText(const ThreadRow& t) {
    if (!t.levelKnown) return kUnknown;
    const char* name = PriorityLevelName(t.level);
    return name ? T(name) : (t.level > 0 ? L"+" : L"") + SignedDecimal(t.level);
}

// Widths of the threads' columns: number, name, state, level, base, time, share.
constexpr size_t kColumns[] = {6, 10, 22, 13, 4, 9, 4};

std::wstring ThreadLine(const std::wstring (&cells)[7]) {
    std::wstring line = L"  ";
    for (size_t i = 0; i < 7; ++i) {
        bool number = i >= 4;  // base, time and share read from the right
        line += number ? PadLeft(cells[i], kColumns[i]) : Pad(cells[i], kColumns[i]);
        if (i < 6) line += L' ';
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    return line;
}

std::wstring ThreadRowLine(const ThreadRow& t, DWORD priorityClass) {
    bool ended = t.state == ThreadState::Ended;
    std::wstring base = kUnknown;
    if (ended)
        base = kNotApplicable;
    else if (t.levelKnown && BasePriority(priorityClass, t.level) > 0)
        base = Decimal(static_cast<ULONGLONG>(BasePriority(priorityClass, t.level)));
    std::wstring share = t.sharePercent >= 0 ? Decimal(static_cast<ULONGLONG>(t.sharePercent)) + L"%" : kUnknown;
    const std::wstring cells[7] = {
        Decimal(t.id),
        NameText(t),
        StateText(t),
        ended ? kNotApplicable : LevelText(t),
        base,
        t.timeKnown ? Seconds(t.processorTime) : kUnknown,
        ended ? kNotApplicable : share,
    };
    return ThreadLine(cells);
}

std::wstring ProgramText(const ProcessRow& p) { return p.program.empty() ? kUnknown : p.program; }

std::wstring ProcessHeading(const ProcessRow& p) {
    std::wstring heading = ProgramText(p) + T("  processo ") + Decimal(p.id) + L"  ";
    switch (p.state) {
    case ProcessState::Live: {
        const char* name = PriorityClassName(p.priorityClass);
        if (!name) return heading + T("classe ?");
        return heading + T("classe ") + T(name) + T(" (base ") +
               Decimal(static_cast<ULONGLONG>(ClassBasePriority(p.priorityClass))) + L")";
    }
    case ProcessState::Ended: return heading + ExitCodeText("terminou", p.exitCode);
    case ProcessState::Unreadable:
        return heading +
               T(p.error == ERROR_ACCESS_DENIED ? "acesso negado (erro " : "n\xE3o p\xF4" "de ser aberto (erro ") +
               Decimal(p.error) + L")";
    case ProcessState::Missing: break;
    }
    return T("processo ") + Decimal(p.id) + T(": n\xE3o existe");
}

// The dialog's thread first, then by name, then by number.
std::vector<ThreadRow> InTableOrder(std::vector<ThreadRow> threads) {
    std::stable_sort(threads.begin(), threads.end(), [](const ThreadRow& a, const ThreadRow& b) {
        if (a.ownsWindow != b.ownsWindow) return a.ownsWindow;
        int names = lstrcmpiW(NameText(a).c_str(), NameText(b).c_str());
        return names != 0 ? names < 0 : a.id < b.id;
    });
    return threads;
}

void AddChildren(const ProcessRow& p, std::vector<std::wstring>& lines) {
    if (p.children.empty()) {
        if (p.listsChildren) lines.push_back(T("  sem processos filhos"));
        return;
    }
    lines.push_back(T("  filho  programa          estado"));
    for (const ChildRow& c : p.children) {
        std::wstring state = c.openError ? kUnknown + T(" (erro ") + Decimal(c.openError) + L")"
                             : c.ended   ? ExitCodeText("terminado", c.exitCode)
                                         : T("em execu\xE7\xE3o");
        lines.push_back(L"  " + Pad(Decimal(c.id), 6) + L" " + Pad(c.program, 17) + L" " + state);
    }
}

std::wstring Heading(const Frame& frame) {
    std::wstring heading = T("Vigia: ");
    if (frame.byName) {
        heading += T("Vorlam, Bexund e Mirdun");
    } else {
        heading += T(frame.processes.size() == 1 ? "processo " : "processos ");
        for (size_t i = 0; i < frame.processes.size(); ++i)
            heading += (i ? L", " : L"") + Decimal(frame.processes[i].id);
    }
    return heading + T(", intervalo de ") + Decimal(frame.intervalMs) + L" ms";
}

}  // namespace

std::wstring From1252(const char* text) {
    int n = MultiByteToWideChar(1252, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n - 1) : 0, L'\0');
    if (n > 1) MultiByteToWideChar(1252, 0, text, -1, wide.data(), n);
    return wide;
}

std::vector<std::wstring> TableLines(const Frame& frame) {
    std::vector<std::wstring> lines{Heading(frame)};
    if (frame.snapshotStatus != 0)
        lines.push_back(T("A lista de processos do sistema n\xE3o p\xF4" "de ser lida (estado ") +
                        Hexadecimal(static_cast<ULONG>(frame.snapshotStatus)) + L")");
    if (frame.processes.empty() && frame.byName)
        lines.push_back(T("Nenhum Vorlam, Bexund ou Mirdun em execu\xE7\xE3o."));
    bool anyThread = false;
    for (const ProcessRow& p : frame.processes) {
        lines.emplace_back();
        lines.push_back(ProcessHeading(p));
        if (p.state != ProcessState::Live) continue;
        if (!p.threads.empty()) {
            const std::wstring header[7] = {L"thread", L"nome", L"estado", L"prioridade",
                                            L"base", L"tempo CPU", L"uso"};
            lines.push_back(ThreadLine(header));
            anyThread = true;
        }
        for (const ThreadRow& t : InTableOrder(p.threads)) lines.push_back(ThreadRowLine(t, p.priorityClass));
        AddChildren(p, lines);
    }
    if (anyThread) {
        lines.emplace_back();
        lines.push_back(T("em execu\xE7\xE3o: usou o processador no intervalo; uso: parte de um processador"));
    }
    return lines;
}
