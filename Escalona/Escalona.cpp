// Escalona: under Wine, the Windows half of the bridge that has Linux schedule the lab's threads
// as Windows would. It finds each thread of Vorlam, Bexund and Mirdun in this Wine prefix, tells
// which Linux task runs it, and writes on its standard output, for the Linux half that applies
// them, the real-time round-robin priority that the thread's Windows base priority asks
// (LinuxScheduling.h), whenever it changes:
//   bridge <linux pid> <start>                 this program's own Linux process, raised above the lab
//   server <linux pid> <start>                 the prefix's Wine server, which does the kernel's work
//                                              for the lab's threads: raised above them as well, or a
//                                              thread that waits on it would wait behind a lower one
//   set <linux pid> <linux tid> <start> rr <priority>
// where <start> is the task's start time in Linux's clock ticks, so that a number Linux gives out
// again is never taken for the task. It reads only, through query rights, and ends a few seconds
// after the last of the lab's programs, or when its output is closed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "LabPrograms.h"
#include "LinuxProc.h"
#include "LinuxScheduling.h"
#include "Priorities.h"
#include "Readings.h"
#include "SystemSnapshot.h"

namespace {

constexpr DWORD kCycleMs = 100;      // the priorities are read this often
constexpr unsigned kSurveyEvery = 5;  // cycles from one survey of the processes and threads to the next
constexpr DWORD kFirstWaitMs = 30000;  // for the first program, which ./run starts beside this one
constexpr DWORD kLastWaitMs = 5000;    // after the last program, for one started again

struct BridgedThread {
    DWORD id = 0;
    OwnedHandle handle;
    ULONGLONG created = 0;
    std::wstring description;
    DWORD linuxTid = 0;
    ULONGLONG linuxStart = 0;
    int sent = 0;  // the priority last asked for, 0 before any
};

struct BridgedProcess {
    DWORD id = 0;
    ULONGLONG created = 0;
    std::wstring program;
    OwnedHandle handle;
    DWORD linuxPid = 0;
    std::vector<BridgedThread> threads;
};

class Bridge {
public:
    // False when the output is closed: nobody applies anything any more.
    bool Start();
    bool Cycle(bool survey);
    bool Idle() const { return processes_.empty(); }

private:
    bool Send(const std::string& line);
    void Survey();
    void FindThreads(BridgedProcess& process, const ProcessEntry& entry);
    void FindTasks(BridgedProcess& process);

    SystemSnapshot snapshot_;
    std::string prefix_;
    ULONGLONG bootTime_ = 0;
    std::vector<BridgedProcess> processes_;
    bool serverSent_ = false;
};

std::string Number(ULONGLONG value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llu", value);
    return text;
}

bool Bridge::Send(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) &&
           written == text.size();
}

bool Bridge::Start() {
    prefix_ = OwnWinePrefix();
    bootTime_ = LinuxBootTime();
    ULONGLONG start = 0;
    const DWORD own = OwnLinuxProcess(prefix_, &start);
    return !own || Send("bridge " + Number(own) + " " + Number(start));
}

void Bridge::FindThreads(BridgedProcess& process, const ProcessEntry& entry) {
    auto& threads = process.threads;
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [&](const BridgedThread& t) {
                                     return std::find(entry.threadIds.begin(), entry.threadIds.end(), t.id) ==
                                            entry.threadIds.end();
                                 }),
                  threads.end());
    bool unmatched = false;
    for (DWORD id : entry.threadIds) {
        auto at = std::find_if(threads.begin(), threads.end(), [&](const BridgedThread& t) { return t.id == id; });
        if (at == threads.end()) {
            BridgedThread thread;
            thread.id = id;
            DWORD error = 0;
            thread.handle = OpenThreadToWatch(id, &error);
            if (!thread.handle) continue;
            thread.created = ReadThreadCreated(thread.handle.Get());
            threads.push_back(std::move(thread));
            at = threads.end() - 1;
        }
        // A worker is named just after it starts: read again until its task is known.
        if (!at->linuxTid) {
            ReadDescription(at->handle.Get(), &at->description);
            unmatched = true;
        }
    }
    if (unmatched) FindTasks(process);
}

void Bridge::FindTasks(BridgedProcess& process) {
    if (!process.linuxPid) return;
    std::vector<ThreadToFind> threads;
    for (const BridgedThread& t : process.threads) threads.push_back({t.description, t.created});
    const std::vector<LinuxTaskStat> tasks = FindLinuxTasks(process.linuxPid, process.program, threads);
    for (size_t i = 0; i < tasks.size(); ++i) {
        BridgedThread& thread = process.threads[i];
        if (thread.linuxTid || !tasks[i].id) continue;
        thread.linuxTid = tasks[i].id;
        thread.linuxStart = tasks[i].startTicks;
    }
}

void Bridge::Survey() {
    if (!serverSent_) {
        ULONGLONG start = 0;
        const DWORD server = WineServerOf(prefix_, &start);
        serverSent_ = server && Send("server " + Number(server) + " " + Number(start));
    }
    if (snapshot_.Take() != 0) return;
    for (const ProcessEntry& entry : snapshot_.Processes()) {
        if (LabIndex(entry.image) < 0) continue;
        auto at = std::find_if(processes_.begin(), processes_.end(),
                               [&](const BridgedProcess& p) { return p.id == entry.id && p.created == entry.created; });
        if (at == processes_.end()) {
            BridgedProcess process;
            DWORD error = 0;
            process.handle = OpenProcessToWatch(entry.id, &error);
            if (!process.handle) continue;
            process.id = entry.id;
            process.created = entry.created;
            process.program = entry.image;
            processes_.push_back(std::move(process));
            at = processes_.end() - 1;
        }
        if (!at->linuxPid) {
            std::vector<DWORD> taken;
            size_t left = 0;
            for (const BridgedProcess& p : processes_) {
                if (p.linuxPid) taken.push_back(p.linuxPid);
                left += !p.linuxPid && p.program == at->program ? 1 : 0;
            }
            at->linuxPid =
                MatchLinuxProcess(at->created, bootTime_, LinuxProcessesOf(at->program, prefix_, taken), left);
        }
        FindThreads(*at, entry);
    }
}

bool Bridge::Cycle(bool survey) {
    processes_.erase(std::remove_if(processes_.begin(), processes_.end(),
                                    [](const BridgedProcess& p) { return HasEnded(p.handle.Get()); }),
                     processes_.end());
    if (survey) Survey();
    for (BridgedProcess& process : processes_) {
        const DWORD priorityClass = ReadPriorityClass(process.handle.Get());
        for (BridgedThread& thread : process.threads) {
            int level = 0;
            if (!thread.linuxTid || HasEnded(thread.handle.Get()) || !ReadPriorityLevel(thread.handle.Get(), &level))
                continue;
            const int priority = RoundRobinPriorityFor(BasePriority(priorityClass, level));
            if (!priority || priority == thread.sent) continue;
            if (!Send("set " + Number(process.linuxPid) + " " + Number(thread.linuxTid) + " " +
                      Number(thread.linuxStart) + " rr " + Number(static_cast<ULONGLONG>(priority))))
                return false;
            thread.sent = priority;
        }
    }
    return true;
}

}  // namespace

int main() {
    if (!UnderWine()) {
        std::fputs("Escalona: only under Wine; Windows schedules its threads by itself.\n", stderr);
        return 1;
    }
    Bridge bridge;
    if (!bridge.Start()) return 0;
    DWORD idleMs = 0;
    bool seen = false;
    for (unsigned cycle = 0;; ++cycle) {
        if (!bridge.Cycle(cycle % kSurveyEvery == 0)) return 0;
        if (!bridge.Idle()) {
            seen = true;
            idleMs = 0;
        } else if ((idleMs += kCycleMs) >= (seen ? kLastWaitMs : kFirstWaitMs)) {
            return 0;
        }
        Sleep(kCycleMs);
    }
}
