#include "Watch.h"

#include <algorithm>
#include <iterator>

#include "LabPrograms.h"
#include "LinuxProc.h"

namespace {

// Ended processes, threads of one process and children of one process that a list keeps.
constexpr size_t kEndedKept = 6;

// The refreshes from one survey to the next.
constexpr unsigned kSurveyEvery = 4;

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

LONGLONG PerformanceCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// 100 ns units in a number of the performance counter's ticks; its frequency is fixed at boot.
ULONGLONG CounterTicksToTime(LONGLONG ticks) {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return static_cast<ULONGLONG>(ticks) * 10000000ULL / static_cast<ULONGLONG>(frequency);
}

// Fills a program's name that the system did not know yet: from its list, else through the
// view's handle.
void LearnProgram(std::wstring& program, const std::wstring& image, HANDLE process) {
    if (program.empty()) program = image;
    if (program.empty() && process) program = ReadProgramName(process);
}

// The time now, UTC: the precise clock where the system has it (Windows 8 on).
ULONGLONG SystemTimeNow() {
    using GetTime = void(WINAPI*)(FILETIME*);
    static GetTime precise = [] {
        HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
        return kernel32 ? reinterpret_cast<GetTime>(reinterpret_cast<void (*)()>(
                              GetProcAddress(kernel32, "GetSystemTimePreciseAsFileTime")))
                        : nullptr;
    }();
    FILETIME now;
    if (precise)
        precise(&now);
    else
        GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace

Watch::Watch(std::vector<DWORD> processIds) : processIds_(std::move(processIds)) {
    lastRefresh_ = PerformanceCounter();
    if (UnderWine()) {
        bridge_ = LinuxBridge::NotRunning;
        winePrefix_ = OwnWinePrefix();
        linuxBootTime_ = LinuxBootTime();
    }
}

// Whether Escalona runs, and what the Linux half that applies its requests left in the prefix.
LinuxBridge Watch::ReadLinuxBridge() const {
    std::string status;
    if (!ReadLinuxFile(winePrefix_ + "/linux-priorities.status", &status)) status.clear();
    if (status.rfind("not-applied refused", 0) == 0) return LinuxBridge::Refused;
    if (status.rfind("not-applied", 0) == 0) return LinuxBridge::NotPermitted;
    const bool running = std::any_of(snapshot_.Processes().begin(), snapshot_.Processes().end(),
                                     [](const ProcessEntry& e) { return lstrcmpiW(e.image.c_str(), L"Escalona.exe") == 0; });
    return running && status.rfind("applied", 0) == 0 ? LinuxBridge::Applied : LinuxBridge::NotRunning;
}

void Watch::FindLinuxSide(WatchedProcess& process) {
    if (!process.linuxPid) {
        std::vector<DWORD> taken;
        size_t left = 0;
        for (const WatchedProcess& p : processes_) {
            if (p.linuxPid) taken.push_back(p.linuxPid);
            left += !p.linuxPid && !p.endedOrder && p.handle && p.row.program == process.row.program ? 1 : 0;
        }
        process.linuxPid = MatchLinuxProcess(process.created, linuxBootTime_,
                                             LinuxProcessesOf(process.row.program, winePrefix_, taken), left);
    }
    if (!process.linuxPid) return;
    std::vector<ThreadToFind> threads;
    bool unknown = false;
    for (const WatchedThread& t : process.threads) {
        threads.push_back({t.row.description, t.created});
        unknown = unknown || (!t.endedOrder && !t.row.linuxTask);
    }
    if (!unknown) return;
    const std::vector<LinuxTaskStat> tasks = FindLinuxTasks(process.linuxPid, process.row.program, threads);
    for (size_t i = 0; i < tasks.size(); ++i)
        if (!process.threads[i].row.linuxTask) process.threads[i].row.linuxTask = tasks[i].id;
}

bool Watch::IsWatched(DWORD processId) const {
    return std::any_of(processes_.begin(), processes_.end(),
                       [&](const WatchedProcess& p) { return p.row.id == processId && p.handle; });
}

void Watch::Track(DWORD processId, DWORD asked, int order) {
    WatchedProcess process;
    process.row.id = processId;
    process.asked = asked;
    process.order = order;
    DWORD error = 0;
    process.handle = OpenProcessToWatch(processId, &error);
    process.row.error = error;
    if (process.handle) {
        DWORD own = ProcessIdOf(process.handle.Get());
        if (own != 0) process.row.id = own;
        // Two numbers that open the same process show it once.
        if (IsWatched(own)) {
            aliases_.push_back(asked);
            return;
        }
        process.handleCount = ReadHandleCount(process.handle.Get());
    }
    const ProcessEntry* entry = snapshot_.Find(process.row.id);
    LearnProgram(process.row.program, entry ? entry->image : std::wstring(), process.handle.Get());
    int lab = LabIndex(process.row.program);
    process.row.listsChildren = lab >= 0 && LabProgramAt(lab).launcher;
    processes_.push_back(std::move(process));
}

bool Watch::HandlesChanged() {
    bool changed = false;
    for (WatchedProcess& process : processes_) {
        if (!process.handle || process.endedOrder) continue;
        DWORD count = ReadHandleCount(process.handle.Get());
        // A live process holds handles: 0 comes from a system that does not count them, and a
        // launcher's short children would then go unseen between surveys.
        bool uncounted = count == 0 && process.row.listsChildren;
        changed = changed || uncounted || count != process.handleCount;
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
            if (lab >= 0 && !known) Track(entry.id, 0, lab);
        }
        return;
    }
    // A number that named no process, or one the system refused, is tried again.
    for (size_t i = 0; i < processIds_.size(); ++i) {
        DWORD asked = processIds_[i];
        if (Contains(aliases_, asked)) continue;
        auto at = std::find_if(processes_.begin(), processes_.end(),
                               [&](const WatchedProcess& p) { return p.asked == asked; });
        if (at != processes_.end() && (at->handle || at->endedOrder)) continue;
        if (at != processes_.end()) processes_.erase(at);
        Track(asked, asked, static_cast<int>(i));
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

void Watch::Update(WatchedProcess& process, ULONGLONG intervalTime, bool survey) {
    if (process.endedOrder) return;
    const ProcessEntry* entry = survey ? snapshot_.Find(process.row.id) : nullptr;
    // A process seen before the system knew its program is read again.
    if (entry) LearnProgram(process.row.program, entry->image, process.handle.Get());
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
        process.created = entry->created;
        FindThreads(process, *entry);
        // A thread that has gone without a handle of the view's cannot tell how it ended.
        threads.erase(std::remove_if(threads.begin(), threads.end(),
                                     [&](const WatchedThread& t) {
                                         return !t.handle && !t.endedOrder && !Contains(entry->threadIds, t.row.id);
                                     }),
                      threads.end());
    }
    for (WatchedThread& thread : threads)
        if (!thread.endedOrder) UpdateThread(thread, intervalTime, survey);
    // Ended before the view read it running, or gone before it could be opened: nothing to show.
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const WatchedThread& t) { return !t.readLive && !t.denied && !t.handle; }),
                  threads.end());
    if (entry && bridge_ != LinuxBridge::NotWine) FindLinuxSide(process);
    for (WatchedThread& thread : threads) {
        LinuxTaskStat task;
        if (thread.endedOrder || !thread.row.linuxTask || !ReadLinuxTask(process.linuxPid, thread.row.linuxTask, &task))
            continue;
        thread.row.linuxPolicy = task.policy;
        thread.row.linuxPriority = task.rtPriority;
        thread.row.linuxNice = task.nice;
    }
    // An ended worker gives way to the live one that took its name, as a slot's new worker does.
    auto nameTaken = [&](const WatchedThread& ended) {
        return ended.endedOrder && !ended.row.description.empty() &&
               std::any_of(threads.begin(), threads.end(), [&](const WatchedThread& live) {
                   return !live.endedOrder && live.row.description == ended.row.description;
               });
    };
    threads.erase(std::remove_if(threads.begin(), threads.end(), nameTaken), threads.end());
    DropEarliestEnded(threads);
    if (entry && process.row.listsChildren) FindChildren(process, *entry);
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
        thread.denied = !thread.handle && error == ERROR_ACCESS_DENIED;
        process.threads.push_back(std::move(thread));
    }
}

void Watch::UpdateThread(WatchedThread& thread, ULONGLONG intervalTime, bool survey) {
    ThreadRow& row = thread.row;
    HANDLE h = thread.handle.Get();
    if (h && HasEnded(h)) {
        if (!thread.readLive) {  // never listed: Update drops it
            thread.handle.Close();
            return;
        }
        row.state = ThreadState::Ended;
        row.exitCode = ThreadExitCode(h);
        row.shareTenths = -1;
        thread.handle.Close();
        thread.endedOrder = ++endings_;
        return;
    }
    if (survey || !thread.described) {
        row.descriptionKnown = h && ReadDescription(h, &row.description);
        row.ownsWindow = Contains(windowThreads_, row.id);
        if (h && !thread.created) thread.created = ReadThreadCreated(h);
        thread.described = true;
    }
    bool usedProcessor = false;
    row.shareTenths = -1;
    row.usedInInterval = 0;
    ULONGLONG time = 0;
    if (h && ReadProcessorTime(h, &time)) {
        if (thread.timeSeen && intervalTime > 0) {
            ULONGLONG used = time > row.processorTime ? time - row.processorTime : 0;
            row.usedInInterval = used;
            usedProcessor = used > 0;
            // Of one processor; the system counts in clock ticks, so a short interval can
            // overshoot a full processor by a tick.
            ULONGLONG tenths = (used * 1000 + intervalTime / 2) / intervalTime;
            row.shareTenths = static_cast<int>(tenths > 1000 ? 1000 : tenths);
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
    else if (countRead && row.shareTenths >= 0)
        row.state = usedProcessor ? ThreadState::Running : ThreadState::Waiting;
    else
        row.state = ThreadState::Unknown;
    // A thread that ended while it was read for the first time may have left unknowns.
    if (!thread.readLive) thread.readLive = h && !HasEnded(h);
}

void Watch::FindChildren(WatchedProcess& process, const ProcessEntry& entry) {
    for (const ProcessEntry& candidate : snapshot_.Processes()) {
        if (!IsChildOf(candidate, entry)) continue;
        auto known = std::find_if(process.children.begin(), process.children.end(),
                                  [&](const WatchedChild& c) { return c.row.id == candidate.id; });
        // A child seen before the system knew its program is read again.
        if (known != process.children.end()) {
            LearnProgram(known->row.program, candidate.image, known->handle.Get());
            continue;
        }
        WatchedChild child;
        child.row.id = candidate.id;
        child.handle = OpenProcessToWatch(candidate.id, &child.row.openError);
        LearnProgram(child.row.program, candidate.image, child.handle.Get());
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
    frame.readAt = SystemTimeNow();
    LONGLONG now = PerformanceCounter();
    const ULONGLONG interval = CounterTicksToTime(now - lastRefresh_);  // for the shares, in 100 ns units
    lastRefresh_ = now;
    frame.intervalMs = static_cast<DWORD>((interval + 5000) / 10000);
    bool handlesChanged = HandlesChanged();
    bool survey = !surveyed_ || handlesChanged || ++sinceSurvey_ >= kSurveyEvery;
    if (survey) {
        surveyed_ = true;
        sinceSurvey_ = 0;
        snapshotStatus_ = snapshot_.Take();
        FindProcesses();
        windowThreads_ = WindowThreads();
        if (bridge_ != LinuxBridge::NotWine) bridge_ = ReadLinuxBridge();
    }
    frame.bridge = bridge_;
    frame.snapshotStatus = snapshotStatus_;
    for (WatchedProcess& process : processes_) Update(process, interval, survey);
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
        for (const WatchedThread& t : process.threads)
            if (t.readLive || t.denied) row.threads.push_back(t.row);
        for (const WatchedChild& c : process.children)
            if (bridge_ == LinuxBridge::NotWine || lstrcmpiW(c.row.program.c_str(), L"conhost.exe") != 0)
                row.children.push_back(c.row);
        frame.processes.push_back(std::move(row));
    }
    return frame;
}
