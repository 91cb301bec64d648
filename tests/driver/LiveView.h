#pragma once
// The live view, Vigia.exe, run by a test with its output in a pipe: read table by table, and
// each table's rows taken apart into the cells a learner reads.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Processes.h"

// One record of `Vigia --tsv`: its fields by the names of the header line.
struct ViewRecord {
    std::map<std::wstring, std::wstring> fields;
    // The field's text; "" for a field that the header does not name.
    std::wstring operator[](const std::wstring& name) const;
    // The field as a number; -1 when it is empty.
    double Number(const std::wstring& name) const;
};

// The view refreshing until the object goes; a table is whole once the next one has begun.
class LiveView {
public:
    explicit LiveView(const std::vector<std::string>& arguments);
    ~LiveView();
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    bool Started() const { return view_.Started(); }
    DWORD Pid() const { return view_.Pid(); }
    HANDLE Process() const { return view_.Handle(); }
    bool StillRuns() const { return view_.Running(); }

    // The newest whole table; "" while none has come.
    std::wstring LatestTable() const;
    // How many whole tables have come.
    size_t TableCount() const;
    // With --tsv: every whole record that has come, after the header line; and whether the
    // output so far holds only line feeds as line ends.
    std::vector<ViewRecord> Records() const;
    bool LineFeedsOnly() const;
    // Waits for a whole table, begun after the call, that passes the check; returns it ("" when
    // none passed in the time).
    template <class Check>
    std::wstring WaitForTable(Check check, DWORD timeoutMs = 10000) const;

private:
    static DWORD WINAPI ReadAll(void* self);
    std::vector<std::wstring> Tables() const;

    Pipe output_;
    ChildProcess view_;
    HANDLE reader_ = nullptr;
    mutable CRITICAL_SECTION lock_;
    std::string received_;  // UTF-8, as the view writes to a pipe
};

// One run of `Vigia --once ...` (the build's, or the one at the full path `exe`): what it wrote
// to each stream, and its exit code.
struct ViewRun {
    std::wstring output, errors;
    DWORD exitCode = 0xFFFFFFFF;
};
ViewRun RunViewOnce(const std::vector<std::string>& arguments, const std::wstring& exe = L"");

// A thread's row. The number and the name come first, the level, base priority, processor time
// and share last; the state is what stands between.
struct ThreadCells {
    std::wstring id, name, state, level, base, time, share;
    std::wstring linux;  // under Wine: "RR 10", "normal"; empty elsewhere
};
// The row of the thread shown under that name (a description, or the dialog's label).
std::optional<ThreadCells> ThreadRow(const std::wstring& table, const std::wstring& name);
// The state that the child's row shows, from its process number.
std::optional<std::wstring> ChildState(const std::wstring& table, DWORD pid);
// The table's lines.
std::vector<std::wstring> TableLines(const std::wstring& table);

template <class Check>
std::wstring LiveView::WaitForTable(Check check, DWORD timeoutMs) const {
    size_t seen = TableCount() + 1;  // the newest table may have begun before the call
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<std::wstring> tables = Tables();
        for (size_t i = seen; i < tables.size(); ++i)
            if (check(tables[i])) return tables[i];
        if (tables.size() > seen) seen = tables.size();
        if (GetTickCount() - start >= timeoutMs) return L"";
        Sleep(20);
    }
}
