/*
 * Runs the live view as a child process and turns what it writes into tables, records and cells.
 * For a LiveView, a reader thread moves the bytes from the pipe into one growing text, received_,
 * under lock_; Tables and Records copy that text under the same lock and parse the copy afresh at
 * each call. RunViewOnce needs no thread: it reads both streams itself until the view has exited.
 * The functions after it take the text of one table and keep no state.
 */
#include "LiveView.h"

#include <cwchar>
#include <sstream>

#include "Driver.h"

namespace {

// The first call only measures, the second fills. The length is passed, so no terminator is
// counted, and empty text gives an empty string. Callers cut the bytes at line feeds, which never
// fall inside a UTF-8 sequence.
std::wstring FromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// Joins with single blanks and adds no quotes: {"--once", "--tsv"} becomes "--once --tsv", and an
// argument that itself holds a blank would reach the view as two.
std::wstring Arguments(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (const std::string& a : arguments) line += (line.empty() ? L"" : L" ") + FromSystemCodePage(a);
    return line;
}

std::wstring BuiltView() { return FromSystemCodePage(ExePath("Vigia")); }

std::vector<std::wstring> Words(const std::wstring& line) {
    std::wistringstream in(line);
    std::vector<std::wstring> words;
    for (std::wstring w; in >> w;) words.push_back(w);
    return words;
}

std::wstring Joined(const std::vector<std::wstring>& words, size_t from, size_t to) {
    std::wstring text;
    for (size_t i = from; i < to; ++i) text += (i > from ? L" " : L"") + words[i];
    return text;
}

}  // namespace

// output_ is declared before view_, so the pipe already exists when Launch takes its write end.
// Output and errors share that one pipe and arrive as a single text.
LiveView::LiveView(const std::vector<std::string>& arguments)
    : view_(Launch(BuiltView(), {}, LaunchOptions().WithArguments(Arguments(arguments)).WritingTo(output_.WriteEnd(),
                                                                                               output_.WriteEnd()))) {
    // The lock has to be ready before the thread starts, since ReadAll enters it in its first
    // round.
    InitializeCriticalSection(&lock_);
    output_.CloseWriteEnd();
    if (Started()) reader_ = CreateThread(nullptr, 0, &LiveView::ReadAll, this, 0, nullptr);
}

LiveView::~LiveView() {
    view_.End();  // the reader stops once the view has ended
    if (reader_) {
        WaitForSingleObject(reader_, kTimeout.exit);
        CloseHandle(reader_);
    }
    DeleteCriticalSection(&lock_);
}

DWORD WINAPI LiveView::ReadAll(void* self) {
    auto* view = static_cast<LiveView*>(self);
    for (bool running = true; running;) {
        running = view->StillRuns();
        std::string text = view->output_.ReadAvailable();  // after the look: nothing written is left
        // The pipe is read before the lock is taken, so those who ask for tables wait only for the
        // append.
        EnterCriticalSection(&view->lock_);
        view->received_ += text;
        LeaveCriticalSection(&view->lock_);
        if (running && text.empty()) Sleep(10);
    }
    return 0;
}

// Each table begins with its heading line, "Vigia: ...".
std::vector<std::wstring> LiveView::Tables() const {
    EnterCriticalSection(&lock_);
    std::string text = received_;
    LeaveCriticalSection(&lock_);
    std::vector<size_t> starts;
    // The first search has no line feed in front, as the output may open with a heading; later
    // headings must begin a line. In "Vigia: a\nVigia: b\n" the finds are 0 and 8, and the second
    // moves past its line feed, so the starts are 0 and 9.
    for (size_t at = text.find("Vigia: "); at != std::string::npos; at = text.find("\nVigia: ", at + 1))
        starts.push_back(at == 0 || text[at] != '\n' ? at : at + 1);
    bool ended = !StillRuns();
    std::vector<std::wstring> tables;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The last table has no heading after it to show that it is complete, so it counts only
        // once the view has ended: with three headings received, a running view gives two tables.
        bool whole = i + 1 < starts.size() || ended;
        if (!whole) break;
        size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        tables.push_back(FromUtf8(text.substr(starts[i], end - starts[i])));
    }
    return tables;
}

std::wstring LiveView::LatestTable() const {
    std::vector<std::wstring> tables = Tables();
    return tables.empty() ? L"" : tables.back();
}

size_t LiveView::TableCount() const { return Tables().size(); }

std::wstring ViewRecord::operator[](const std::wstring& name) const {
    auto at = fields.find(name);
    return at == fields.end() ? L"" : at->second;
}

// Reads the number at the front of the text: "12.5" gives 12.5, and text that begins with no
// number gives 0. A name that the header lacks reads as empty and so gives -1 too.
double ViewRecord::Number(const std::wstring& name) const {
    std::wstring text = (*this)[name];
    return text.empty() ? -1 : std::wcstod(text.c_str(), nullptr);
}

std::vector<ViewRecord> LiveView::Records() const {
    EnterCriticalSection(&lock_);
    std::string text = received_;
    LeaveCriticalSection(&lock_);
    auto split = [](const std::wstring& line) {
        // Starts with one empty field, so even an empty line yields a field, and two tabs in a row
        // keep an empty cell in its place: "a\t\tb" gives "a", "" and "b".
        std::vector<std::wstring> fields(1);
        for (wchar_t c : line) {
            if (c == L'\t')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        return fields;
    };
    std::vector<ViewRecord> records;
    std::vector<std::wstring> names;
    // A record is whole once its line feed has come.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::wstring> fields = split(FromUtf8(text.substr(at, end - at)));
        // The first whole line names the columns. split never returns an empty list, so this
        // branch is taken once.
        if (names.empty()) {
            names = fields;
            continue;
        }
        ViewRecord record;
        // Stops at the shorter of the two lists: fields beyond the header are dropped, and missing
        // ones stay out of the map and read as "".
        for (size_t i = 0; i < fields.size() && i < names.size(); ++i) record.fields[names[i]] = fields[i];
        records.push_back(std::move(record));
    }
    return records;
}

bool LiveView::LineFeedsOnly() const {
    EnterCriticalSection(&lock_);
    bool only = received_.find('\r') == std::string::npos;
    LeaveCriticalSection(&lock_);
    return only;
}

ViewRun RunViewOnce(const std::vector<std::string>& arguments, const std::wstring& exe) {
    ViewRun run;
    std::vector<std::string> all = {"--once"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Pipe output, errors;
    ChildProcess view = Launch(exe.empty() ? BuiltView() : exe, {},
                               LaunchOptions().WithArguments(Arguments(all)).WritingTo(output.WriteEnd(), errors.WriteEnd()));
    output.CloseWriteEnd();
    errors.CloseWriteEnd();
    if (!view.Started()) return run;
    std::string out, err;
    // Both pipes are emptied in turn while the view runs, so it cannot stall on a full one. After
    // true the process has ended, and a wait of 0 merely fetches the code. When the time is up,
    // exitCode keeps 0xFFFFFFFF and the text read so far is still returned.
    if (ReadUntilExit(view, {{&output, &out}, {&errors, &err}}, 30000)) view.WaitForExit(0, &run.exitCode);
    run.output = FromUtf8(out);
    run.errors = FromUtf8(err);
    return run;
}

std::vector<std::wstring> TableLines(const std::wstring& table) {
    std::vector<std::wstring> lines;
    std::wistringstream in(table);
    for (std::wstring line; std::getline(in, line);) {
        // getline cuts at the line feed alone, so the carriage return of a "\r\n" end is taken off
        // here.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::optional<ThreadCells> ThreadRow(const std::wstring& table, const std::wstring& name) {
    for (const std::wstring& line : TableLines(table)) {
        // Two blanks or more keep the columns apart; no cell holds two in a row.
        std::vector<std::wstring> cells;
        // Each round starts at a cell's first character and ends at the next double blank: "12
        // Main loop  running" gives "12", "Main loop" and "running". Blanks at the end of the line
        // add no cell, because nothing follows them.
        for (size_t at = line.find_first_not_of(L' '); at != std::wstring::npos;) {
            size_t gap = line.find(L"  ", at);
            cells.push_back(line.substr(at, gap == std::wstring::npos ? std::wstring::npos : gap - at));
            at = gap == std::wstring::npos ? gap : line.find_first_not_of(L' ', gap);
        }
        // number, name, state, level, base, time, share, and under Wine how Linux schedules it
        if (cells.size() < 7 || cells[0].find_first_not_of(L"0123456789") != std::wstring::npos || cells[1] != name)
            continue;
        return ThreadCells{cells[0], cells[1], cells[2], cells[3], cells[4],
                           cells[5], cells[6], cells.size() > 7 ? cells[7] : L""};
    }
    return std::nullopt;
}

// Takes the first line of three words or more that begins with the number, passes over its second
// word and joins the rest with single blanks: for 420, "420 child.exe ended  early" gives "ended
// early".
std::optional<std::wstring> ChildState(const std::wstring& table, DWORD pid) {
    for (const std::wstring& line : TableLines(table)) {
        std::vector<std::wstring> w = Words(line);
        if (w.size() >= 3 && w[0] == std::to_wstring(pid)) return Joined(w, 2, w.size());
    }
    return std::nullopt;
}
