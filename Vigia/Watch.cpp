#include "Watch.h"

#include <algorithm>
#include <iterator>

namespace {

struct LabProgram {
    const wchar_t* image;
    bool launcher;  // starts children, so its table always has their part
};

constexpr LabProgram kLabPrograms[] = {
    {L"Vorlam.exe", true},
    {L"Bexund.exe", false},
    {L"Mirdun.exe", false},
};

// Ended processes, threads of one process and children of one process that a list keeps.
constexpr size_t kEndedKept = 6;

// The refreshes from one survey to the next.
constexpr unsigned kSurveyEvery = 4;

int LabIndex(const std::wstring& image) {
    for (int i = 0; i < static_cast<int>(std::size(kLabPrograms)); ++i)
        if (lstrcmpiW(image.c_str(), kLabPrograms[i].image) == 0) return i;
    return -1;
}

bool Contains(const std::vector<DWORD>& ids, DWORD id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

BOOL CALLBACK CollectWindowThread(HWND window, LPARAM found) {
    if (IsWindowVisible(window))
        reinterpret_cast<std::vector<DWORD>*>(found)->push_back(GetWindowThreadProcessId(window, nullptr));
    return TRUE;
}

// The threads that own a visible top-level window: the dialogs' threads.
std::vector<DWORD> WindowThreads() {
    std::vector<DWORD> found;
    EnumWindows(&CollectWindowThread, reinterpret_cast<LPARAM>(&found));
    return found;
}


// Drops the ended entries beyond the kept number, those that ended first.
template <class Item>
void DropEarliestEnded(std::vector<Item>& items) {
    std::vector<unsigned> orders;
    for (const Item& item : items)
        if (item.endedOrder) orders.push_back(item.endedOrder);
    if (orders.size() <= kEndedKept) return;
    std::sort(orders.begin(), orders.end());
    unsigned firstKept = orders[orders.size() - kEndedKept];
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const Item& i) { return i.endedOrder && i.endedOrder < firstKept; }),
                items.end());
}

}  // namespace

Watch::Watch(std::vector<DWORD> processIds) : processIds_(std::move(processIds)) {
    lastRefresh_ = GetTickCount64();
}

void Watch::Track(DWORD processId, int order) {
    WatchedProcess process;
    process.row.id = processId;
    process.order = order;
    DWORD error = 0;
    process.handle = OpenProcessToWatch(processId, &error);
    process.row.error = error;
    if (process.handle) process.handleCount = ReadHandleCount(process.handle.Get());
    const ProcessEntry* entry = snapshot_.Find(processId);
    if (entry) process.row.program = entry->image;
    if (process.handle && process.row.program.empty()) process.row.program = ReadProgramName(process.handle.Get());
    int lab = LabIndex(process.row.program);
    process.row.listsChildren = lab >= 0 && kLabPrograms[lab].launcher;
    processes_.push_back(std::move(process));
}

bool Watch::HandlesChanged() {
    bool changed = false;
    for (WatchedProcess& process : processes_) {
        if (!process.handle || process.endedOrder) continue;
        DWORD count = ReadHandleCount(process.handle.Get());
        changed = changed || count != process.handleCount;
        process.handleCount = count;
    }
    return changed;
}

void Watch::FindProcesses() {
    if (processIds_.empty()) {
        for (const ProcessEntry& entry : snapshot_.Processes()) {
            int lab = LabIndex(entry.image);
            bool known = std::any_of(processes_.begin(), processes_.end(),
                                     [&](const WatchedProcess& p) { return p.row.id == entry.id && !p.endedOrder; });
            if (lab >= 0 && !known) Track(entry.id, lab);
        }
        return;
    }
    // A number that named no process, or one the system refused, is tried again.
    for (size_t i = 0; i < processIds_.size(); ++i) {
        auto at = std::find_if(processes_.begin(), processes_.end(),
                               [&](const WatchedProcess& p) { return p.row.id == processIds_[i]; });
        if (at != processes_.end() && (at->handle || at->endedOrder)) continue;
        if (at != processes_.end()) processes_.erase(at);
        Track(processIds_[i], static_cast<int>(i));
    }
}

void Watch::End(WatchedProcess& process) {
    process.row.state = ProcessState::Ended;
    process.row.exitCode = ProcessExitCode(process.handle.Get());
    process.handle.Close();
    process.threads.clear();
    process.children.clear();
    process.endedOrder = ++endings_;
}

void Watch::Update(WatchedProcess& process, DWORD intervalMs, bool survey) {
    if (process.endedOrder) return;
    const ProcessEntry* entry = survey ? snapshot_.Find(process.row.id) : nullptr;
    if (!process.handle) {
        if (survey) process.row.state = entry ? ProcessState::Unreadable : ProcessState::Missing;
        return;
    }
    if (HasEnded(process.handle.Get())) {
        End(process);
        return;
    }
    process.row.state = ProcessState::Live;
    process.row.priorityClass = ReadPriorityClass(process.handle.Get());
    auto& threads = process.threads;
    if (entry) {
        FindThreads(process, *entry);
        // A thread that has gone without a handle of the view's cannot tell how it ended.
        threads.erase(std::remove_if(threads.begin(), threads.end(),
                                     [&](const WatchedThread& t) {
                                         return !t.handle && !t.endedOrder && !Contains(entry->threadIds, t.row.id);
                                     }),
                      threads.end());
    }
    for (WatchedThread& thread : threads)
        if (!thread.endedOrder) UpdateThread(thread, intervalMs, survey);
    // An ended worker gives way to the live one that took its name, as a slot's new worker does.
    auto nameTaken = [&](const WatchedThread& ended) {
        return ended.endedOrder && !ended.row.description.empty() &&
               std::any_of(threads.begin(), threads.end(), [&](const WatchedThread& live) {
                   return !live.endedOrder && live.row.description == ended.row.description;
               });
    };
    threads.erase(std::remove_if(threads.begin(), threads.end(), nameTaken), threads.end());
    DropEarliestEnded(threads);
    if (survey) FindChildren(process);
    UpdateChildren(process, survey);
}

void Watch::FindThreads(WatchedProcess& process, const ProcessEntry& entry) {
    for (DWORD id : entry.threadIds) {
        bool known = std::any_of(process.threads.begin(), process.threads.end(),
                                 [&](const WatchedThread& w) { return w.row.id == id; });
        if (known) continue;
        WatchedThread thread;
        thread.row.id = id;
        DWORD error = 0;
        thread.handle = OpenThreadToWatch(id, &error);
        process.threads.push_back(std::move(thread));
    }
}

void Watch::UpdateThread(WatchedThread& thread, DWORD intervalMs, bool survey) {
    ThreadRow& row = thread.row;
    HANDLE h = thread.handle.Get();
    if (h && HasEnded(h)) {
        row.state = ThreadState::Ended;
        row.exitCode = ThreadExitCode(h);
        row.sharePercent = -1;
        thread.handle.Close();
        thread.endedOrder = ++endings_;
        return;
    }
    if (survey || !thread.described) {
        row.descriptionKnown = h && ReadDescription(h, &row.description);
        row.ownsWindow = Contains(windowThreads_, row.id);
        thread.described = true;
    }
    bool usedProcessor = false;
    row.sharePercent = -1;
    ULONGLONG time = 0;
    if (h && ReadProcessorTime(h, &time)) {
        if (thread.timeSeen && intervalMs > 0) {
            ULONGLONG used = time - row.processorTime;
            usedProcessor = used > 0;
            // Of one processor; the system counts in clock ticks, so a short interval can
            // overshoot a full processor by a tick.
            ULONGLONG percent = used / (static_cast<ULONGLONG>(intervalMs) * 100);
            row.sharePercent = static_cast<int>(percent > 100 ? 100 : percent);
        }
        row.processorTime = time;
        row.timeKnown = thread.timeSeen = true;
    }
    row.levelKnown = h && ReadPriorityLevel(h, &row.level);
    // Running or waiting needs both the suspend count and an interval's processor time.
    DWORD suspendCount = 0;
    bool countRead = h && ReadSuspendCount(h, &suspendCount);
    row.suspendCount = suspendCount;
    if (countRead && suspendCount > 0)
        row.state = ThreadState::Suspended;
    else if (countRead && row.sharePercent >= 0)
        row.state = usedProcessor ? ThreadState::Running : ThreadState::Waiting;
    else
        row.state = ThreadState::Unknown;
}

void Watch::FindChildren(WatchedProcess& process) {
    for (const ProcessEntry& entry : snapshot_.Processes()) {
        if (entry.parentId != process.row.id || entry.id == process.row.id) continue;
        bool known = std::any_of(process.children.begin(), process.children.end(),
                                 [&](const WatchedChild& c) { return c.row.id == entry.id; });
        if (known) continue;
        WatchedChild child;
        child.row.id = entry.id;
        child.row.program = entry.image;
        child.handle = OpenProcessToWatch(entry.id, &child.row.openError);
        process.children.push_back(std::move(child));
    }
}

void Watch::UpdateChildren(WatchedProcess& process, bool survey) {
    auto& children = process.children;
    for (WatchedChild& child : children) {
        if (child.endedOrder || !child.handle || !HasEnded(child.handle.Get())) continue;
        child.row.ended = true;
        child.row.exitCode = ProcessExitCode(child.handle.Get());
        child.handle.Close();
        child.endedOrder = ++endings_;
    }
    if (survey)
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const WatchedChild& c) {
                                          return !c.handle && !c.endedOrder && !snapshot_.Find(c.row.id);
                                      }),
                       children.end());
    DropEarliestEnded(children);
}

Frame Watch::Refresh() {
    Frame frame;
    frame.byName = processIds_.empty();
    ULONGLONG now = GetTickCount64();
    frame.intervalMs = static_cast<DWORD>(now - lastRefresh_);
    lastRefresh_ = now;
    bool handlesChanged = HandlesChanged();
    bool survey = !surveyed_ || handlesChanged || ++sinceSurvey_ >= kSurveyEvery;
    if (survey) {
        surveyed_ = true;
        sinceSurvey_ = 0;
        snapshotStatus_ = snapshot_.Take();
        FindProcesses();
        windowThreads_ = WindowThreads();
    }
    frame.snapshotStatus = snapshotStatus_;
    for (WatchedProcess& process : processes_) Update(process, frame.intervalMs, survey);
    // Found by name, a process that could not be opened and has gone is forgotten.
    if (frame.byName)
        processes_.erase(std::remove_if(processes_.begin(), processes_.end(),
                                        [](const WatchedProcess& p) { return p.row.state == ProcessState::Missing; }),
                         processes_.end());
    DropEarliestEnded(processes_);
    std::stable_sort(processes_.begin(), processes_.end(),
                     [](const WatchedProcess& a, const WatchedProcess& b) { return a.order < b.order; });
    for (const WatchedProcess& process : processes_) {
        ProcessRow row = process.row;
        for (const WatchedThread& t : process.threads) row.threads.push_back(t.row);
        for (const WatchedChild& c : process.children) row.children.push_back(c.row);
        frame.processes.push_back(std::move(row));
    }
    return frame;
}
