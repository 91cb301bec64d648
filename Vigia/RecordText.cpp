/*
 * Turns a Frame into tab-separated lines for scripts. RecordLines walks the processes and has one
 * builder make each kind of line; a builder fills an array of texts indexed by Field, starting
 * with the columns that Common sets, and Line joins them. A field that a builder does not set
 * stays empty, which is how a reading that is unknown or does not apply is written. The header is
 * joined from kFields in the same order, so names and values meet only by position.
 */
#include "RecordText.h"

#include "CellText.h"
#include "LinuxScheduling.h"
#include "Priorities.h"

namespace {

// These names and the Field values below run in parallel: the text at place n heads the column
// that Field value n fills.
constexpr const wchar_t* kFields[] = {
    L"time",          L"interval_ms",    L"kind",          L"process",     L"program",
    L"id",            L"name",           L"dialog",        L"state",       L"state_text",
    L"suspend_count", L"exit_code",      L"error",         L"priority_class", L"class_name",
    L"class_base",    L"level",          L"level_name",    L"base_priority",  L"cpu_100ns",
    L"cpu_interval_100ns", L"share_percent", L"linux_task", L"linux_policy", L"linux_priority",
    L"linux_nice",    L"linux_bridge",
};
enum Field {
    kTime, kIntervalMs, kKind, kProcess, kProgram, kId, kName, kDialog, kState, kStateText, kSuspendCount,
    kExitCode, kError, kPriorityClass, kClassName, kClassBase, kLevel, kLevelName, kBasePriority, kCpu,
    kCpuInterval, kShare, kLinuxTask, kLinuxPolicy, kLinuxPriority, kLinuxNice, kLinuxBridge, kFieldCount
};
// Catches a column added to only one of the two lists. It compares counts alone, so two names in
// swapped places would still compile and mislabel their columns.
static_assert(sizeof kFields / sizeof kFields[0] == kFieldCount);

using Record = std::wstring[kFieldCount];

std::wstring Number(ULONGLONG value) { return DecimalText(value); }

// "2026-12-25T14:40:35.123Z"
std::wstring IsoTime(ULONGLONG utc) {
    // FILETIME wants the 64-bit time as two 32-bit halves; the first cast keeps the low one. A
    // time that the system cannot convert leaves the field empty.
    FILETIME file{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME t;
    if (!FileTimeToSystemTime(&file, &t)) return L"";
    wchar_t text[32];
    wsprintfW(text, L"%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
              t.wSecond, t.wMilliseconds);
    return text;
}

// A percentage with one decimal and a decimal point: "94.3".
std::wstring Share(int tenths) {
    // The caller must rule out a negative value, which would turn into a huge unsigned number
    // here. 943 gives 94 and 3, so "94.3"; 5 gives "0.5".
    auto t = static_cast<ULONGLONG>(tenths);
    return Number(t / 10) + L"." + Number(t % 10);
}

// A text from the system (a thread's description) may hold anything: no tab or line end may
// split a record.
std::wstring Field(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
    return text;
}

std::wstring Line(const Record& record) {
    std::wstring line;
    // The tab goes before each field but the first, and empty fields keep theirs. A line thus has
    // 27 fields and 26 tabs whatever is known, and a script can count on the position. Cleaning
    // each text with Field here covers the names from the system without the builders having to
    // think of it.
    for (int i = 0; i < kFieldCount; ++i) line += (i ? L"\t" : L"") + Field(record[i]);
    return line;
}

const wchar_t* ProcessStateWord(ProcessState state) {
    switch (state) {
    case ProcessState::Live: return L"live";
    case ProcessState::Ended: return L"ended";
    case ProcessState::Missing: return L"missing";
    case ProcessState::Unreadable: return L"unreadable";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new state is not handled.
    return L"";
}

const wchar_t* ThreadStateWord(ThreadState state) {
    switch (state) {
    case ThreadState::Running: return L"running";
    case ThreadState::Waiting: return L"waiting";
    case ThreadState::Suspended: return L"suspended";
    case ThreadState::Ended: return L"ended";
    case ThreadState::Unknown: break;
    }
    return L"unknown";
}

// Linux's names of its policies, without their SCHED_.
const wchar_t* LinuxPolicyWord(int policy) {
    // The policy comes as a plain number, so one without a case here falls through to the empty
    // text.
    switch (static_cast<LinuxPolicy>(policy)) {
    case LinuxPolicy::Other: return L"other";
    case LinuxPolicy::Fifo: return L"fifo";
    case LinuxPolicy::RoundRobin: return L"rr";
    case LinuxPolicy::Batch: return L"batch";
    case LinuxPolicy::Idle: return L"idle";
    case LinuxPolicy::Deadline: return L"deadline";
    }
    return L"";
}

const wchar_t* LinuxBridgeWord(LinuxBridge bridge) {
    switch (bridge) {
    case LinuxBridge::Applied: return L"applied";
    case LinuxBridge::NotPermitted: return L"not-permitted";
    case LinuxBridge::Refused: return L"refused";
    case LinuxBridge::NotRunning: return L"not-running";
    case LinuxBridge::NotWine: break;
    }
    return L"";
}

// Process and program name the owner in thread and child lines too, so a script can group lines by
// the process column; id, set by each builder, is the row's own number.
void Common(Record& r, const Frame& frame, const wchar_t* kind, const ProcessRow& p) {
    r[kTime] = IsoTime(frame.readAt);
    r[kIntervalMs] = Number(frame.intervalMs);
    r[kKind] = kind;
    r[kProcess] = Number(p.id);
    r[kProgram] = p.program;
}

std::wstring ProcessLine(const Frame& frame, const ProcessRow& p) {
    Record r;
    Common(r, frame, L"process", p);
    r[kId] = Number(p.id);
    r[kState] = ProcessStateWord(p.state);
    r[kStateText] = ProcessStateText(p);
    // An exit code of 0 is a real value, so the field is filled only for an ended process and
    // stays empty otherwise.
    if (p.state == ProcessState::Ended) r[kExitCode] = Number(p.exitCode);
    if (p.state == ProcessState::Unreadable) r[kError] = Number(p.error);
    r[kLinuxBridge] = LinuxBridgeWord(frame.bridge);
    // ReadPriorityClass gives 0 when the class cannot be read, and 0 is no class. A class without
    // a row in the table still has its number written, with name and base left empty.
    if (p.state == ProcessState::Live && p.priorityClass != 0) {
        r[kPriorityClass] = Number(p.priorityClass);
        const char* name = PriorityClassName(p.priorityClass);
        if (name) {
            r[kClassName] = From1252(name);
            r[kClassBase] = Number(static_cast<ULONGLONG>(ClassBasePriority(p.priorityClass)));
        }
    }
    return Line(r);
}

std::wstring ThreadLine(const Frame& frame, const ProcessRow& p, const ThreadRow& t) {
    Record r;
    Common(r, frame, L"thread", p);
    bool ended = t.state == ThreadState::Ended;
    r[kId] = Number(t.id);
    r[kName] = ThreadNameText(t);
    r[kDialog] = t.ownsWindow ? L"1" : L"0";
    r[kState] = ThreadStateWord(t.state);
    r[kStateText] = ThreadStateText(t);
    if (t.state == ThreadState::Suspended) r[kSuspendCount] = Number(t.suspendCount);
    if (ended) r[kExitCode] = Number(t.exitCode);
    // Level 0 is THREAD_PRIORITY_NORMAL, a real reading, so a separate flag has to tell whether it
    // is known.
    if (t.levelKnown && !ended) {
        r[kLevel] = SignedDecimalText(t.level);
        const char* name = PriorityLevelName(t.level);
        if (name) r[kLevelName] = From1252(name);
        // A thread at HIGHEST (2) in a NORMAL_PRIORITY process gets 8 + 2 = 10. An unknown class
        // gives 0, and the field stays empty.
        int base = BasePriority(p.priorityClass, t.level);
        if (base > 0) r[kBasePriority] = Number(static_cast<ULONGLONG>(base));
    }
    // Unlike the level and the share, the total is also written for an ended thread.
    if (t.timeKnown) r[kCpu] = Number(t.processorTime);
    // A negative share marks that there is none; the time used in the interval is then left out
    // with it.
    if (t.shareTenths >= 0 && !ended) {
        r[kCpuInterval] = Number(t.usedInInterval);
        r[kShare] = Share(t.shareTenths);
    }
    if (t.linuxTask && !ended) {
        r[kLinuxTask] = Number(t.linuxTask);
        r[kLinuxPolicy] = LinuxPolicyWord(t.linuxPolicy);
        r[kLinuxPriority] = Number(static_cast<ULONGLONG>(t.linuxPriority));
        r[kLinuxNice] = SignedDecimalText(t.linuxNice);
    }
    return Line(r);
}

std::wstring ChildLine(const Frame& frame, const ProcessRow& p, const ChildRow& c) {
    Record r;
    Common(r, frame, L"child", p);
    r[kId] = Number(c.id);
    r[kName] = c.program;
    // The open error is tested first: a child with one is "unknown" whatever its ended flag says,
    // and its error number goes in the error field.
    r[kState] = c.openError ? L"unknown" : c.ended ? L"ended" : L"running";
    r[kStateText] = ChildStateText(c);
    if (c.ended) r[kExitCode] = Number(c.exitCode);
    if (c.openError) r[kError] = Number(c.openError);
    return Line(r);
}

}  // namespace

std::wstring RecordHeader() {
    std::wstring line;
    for (int i = 0; i < kFieldCount; ++i) line += (i ? L"\t" : L"") + std::wstring(kFields[i]);
    return line;
}

std::vector<std::wstring> RecordLines(const Frame& frame) {
    std::vector<std::wstring> lines;
    // The threads and children of a process follow its own line directly. They keep the frame's
    // order; the sorting by name is done only for the table.
    for (const ProcessRow& p : frame.processes) {
        lines.push_back(ProcessLine(frame, p));
        for (const ThreadRow& t : p.threads) lines.push_back(ThreadLine(frame, p, t));
        for (const ChildRow& c : p.children) lines.push_back(ChildLine(frame, p, c));
    }
    return lines;
}
