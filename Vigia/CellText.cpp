/*
 * Builds the wide text of each cell from the rows of one refresh. The level, base priority and
 * share cells test for an ended thread first, which gives a dash, then for an unknown value, which
 * gives a question mark, and only then format the number. Words written in Windows-1252 pass
 * through From1252 and unsigned numbers through DecimalText, so neither depends on the C locale.
 */
#include "CellText.h"

#include "LinuxScheduling.h"

#include "Priorities.h"

namespace {

std::wstring T(const char* text) { return From1252(text); }

std::wstring ExitCodeText(const char* ended, DWORD code) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the d
    // of "digo" would join \xF3.
    return T(ended) + T(" (c\xF3" "digo ") + DecimalText(code) + L")";
}

}  // namespace

const std::wstring kUnknownText = L"?";
const std::wstring kNotApplicableText = L"-";

std::wstring From1252(const char* text) {
    // With length -1 the count includes the terminator, so the string gets n - 1 characters; n is
    // 0 on failure, which yields an empty string.
    int n = MultiByteToWideChar(1252, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n - 1) : 0, L'\0');
    if (n > 1) MultiByteToWideChar(1252, 0, text, -1, wide.data(), n);
    return wide;
}

std::wstring DecimalText(ULONGLONG value) {
    // Filled from the end backwards. The largest 64-bit value has 20 digits, so 24 places also
    // hold the terminator.
    wchar_t digits[24];
    int at = 24;
    digits[--at] = L'\0';
    // The body runs before the test so that 0 still yields one digit.
    do {
        digits[--at] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    return digits + at;
}

std::wstring SignedDecimalText(int value) {
    // Widening before the negation keeps the lowest int valid: its magnitude does not fit in an
    // int.
    return value < 0 ? L"-" + DecimalText(0ULL - static_cast<ULONGLONG>(static_cast<LONGLONG>(value)))
                     : DecimalText(static_cast<ULONGLONG>(value));
}

std::wstring SecondsText(ULONGLONG hundredNs) {
    // 100,000 units of 100 ns make one centisecond, and the rest is cut off: 123,456,789 gives
    // 1234, shown as "12,34 s".
    ULONGLONG centiseconds = hundredNs / 100000;
    std::wstring cents = DecimalText(centiseconds % 100);
    // The padding keeps 5 centiseconds as ",05" rather than ",5".
    return DecimalText(centiseconds / 100) + L"," + (cents.size() < 2 ? L"0" : L"") + cents + L" s";
}

std::wstring ThreadStateText(const ThreadRow& t) {
    switch (t.state) {
    case ThreadState::Running: return T("em execu\xE7\xE3o");
    case ThreadState::Waiting: return T("em espera");
    case ThreadState::Suspended: return T("suspensa (") + DecimalText(t.suspendCount) + L")";
    case ThreadState::Ended: return ExitCodeText("terminada", t.exitCode);
    case ThreadState::Unknown: break;
    }
    return kUnknownText;
}

std::wstring ThreadNameText(const ThreadRow& t) {
    if (!t.description.empty()) return t.description;
    // A description wins over the window, so a named thread that owns one keeps its name.
    if (t.ownsWindow) return T("di\xE1logo");
    return t.descriptionKnown ? T("sem nome") : kUnknownText;
}

std::wstring LevelText(const ThreadRow& t) {
    if (t.state == ThreadState::Ended) return kNotApplicableText;
    if (!t.levelKnown) return kUnknownText;
    const char* name = PriorityLevelName(t.level);
    // Only a positive level needs its sign added; SignedDecimalText already writes the minus.
    return name ? T(name) : (t.level > 0 ? L"+" : L"") + SignedDecimalText(t.level);
}

std::wstring BasePriorityText(const ThreadRow& t, DWORD priorityClass) {
    if (t.state == ThreadState::Ended) return kNotApplicableText;
    // 0 stands for no known base, whether the level is unknown or BasePriority returns 0.
    int base = t.levelKnown ? BasePriority(priorityClass, t.level) : 0;
    return base > 0 ? DecimalText(static_cast<ULONGLONG>(base)) : kUnknownText;
}

std::wstring ShareText(const ThreadRow& t) {
    if (t.state == ThreadState::Ended) return kNotApplicableText;
    // A negative share means unknown. Tenths are cut, not rounded: 949 gives "94%".
    return t.shareTenths >= 0 ? DecimalText(static_cast<ULONGLONG>(t.shareTenths) / 10) + L"%" : kUnknownText;
}

std::wstring ChildStateText(const ChildRow& c) {
    if (c.openError) return kUnknownText + T(" (erro ") + DecimalText(c.openError) + L")";
    return c.ended ? ExitCodeText("terminado", c.exitCode) : T("em execu\xE7\xE3o");
}

std::wstring ProcessStateText(const ProcessRow& p) {
    switch (p.state) {
    case ProcessState::Live: {
        const char* name = PriorityClassName(p.priorityClass);
        if (!name) return T("classe ?");
        return T("classe ") + T(name) + T(" (base ") +
               DecimalText(static_cast<ULONGLONG>(ClassBasePriority(p.priorityClass))) + L")";
    }
    case ProcessState::Ended: return ExitCodeText("terminou", p.exitCode);
    case ProcessState::Unreadable:
        return T(p.error == ERROR_ACCESS_DENIED ? "acesso negado (erro " : "n\xE3o p\xF4" "de ser aberto (erro ") +
               DecimalText(p.error) + L")";
    case ProcessState::Missing: break;
    }
    return T("n\xE3o existe");
}

std::wstring LinuxSchedulingText(const ThreadRow& t) {
    if (!t.linuxTask) return kNotApplicableText;
    const std::wstring name = From1252(LinuxPolicyName(t.linuxPolicy));
    const auto policy = static_cast<LinuxPolicy>(t.linuxPolicy);
    // Only the real-time policies show a priority; the others show their nice value, and only when
    // it is not 0.
    if (policy == LinuxPolicy::RoundRobin || policy == LinuxPolicy::Fifo)
        return name + L" " + DecimalText(static_cast<ULONGLONG>(t.linuxPriority));
    return t.linuxNice ? name + L" (nice " + SignedDecimalText(t.linuxNice) + L")" : name;
}

std::wstring LinuxBridgeText(LinuxBridge bridge) {
    switch (bridge) {
    case LinuxBridge::Applied:
        return From1252("Linux: a base do Windows aplicada como RR da mesma prioridade (Escalona)");
    case LinuxBridge::NotPermitted:
        return From1252("Linux: prioridades do Windows n\xE3o aplicadas: falta o privil\xE9gio CAP_SYS_NICE (veja ./run)");
    case LinuxBridge::Refused:
        return From1252("Linux: prioridades do Windows n\xE3o aplicadas: o Linux recusa o tempo real a este usu\xE1rio");
    case LinuxBridge::NotRunning:
        return From1252("Linux: prioridades do Windows n\xE3o aplicadas: Escalona n\xE3o est\xE1 em execu\xE7\xE3o (inicie com ./run)");
    case LinuxBridge::NotWine: break;
    }
    // NotWine gets an empty line.
    return L"";
}
