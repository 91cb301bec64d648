#pragma once
// The watched processes from one refresh to the next: the handles the view holds on them, their
// threads and children, and each thread's processor time at the last refresh. A process, thread
// or child seen running keeps its handle until it has ended, so that its exit code can be read
// after the program that started it has let it go.
//
// The system's list of processes costs Wine a read of every thread of the system, so it is
// taken only at every fourth refresh (a survey): new processes, threads and children, window
// ownership and thread descriptions show within that many refreshes. A watched process whose
// number of handles has changed (a child or a thread it has started) brings the survey forward
// to the refresh that sees it. Wine 8 counts no handles (it answers 0 for every process): while
// a launcher is watched there, the list is taken at every refresh. Every refresh reads each
// watched thread's state, level and processor time through the view's own handle.
//
// Under Wine, each process's Linux process and each thread's Linux task are found at a survey
// (LinuxProc.h), and how Linux schedules the task is read at every refresh.
//
// Only a launcher (Vorlam) has children: the processes that name it as their parent and were
// created after it. Under Wine, the console host (conhost.exe) that Wine starts for a program run
// from a terminal is one of them too; it is not listed, as nobody started it from the launcher.
//
// A thread is listed once the view has read it whole while it ran. One that ended before that
// (alive in the system's list, gone by the time the view read it: a short-lived thread) could
// only show as a row of unknowns, and is dropped.
#include <windows.h>

#include <string>
#include <vector>

#include "Frame.h"
#include "Readings.h"
#include "SystemSnapshot.h"

class Watch {
public:
    // No numbers: the lab's programs, found by name at every survey.
    explicit Watch(std::vector<DWORD> processIds);

    // Reads everything anew; the interval is the time since the last refresh.
    Frame Refresh();

private:
    struct WatchedThread {
        OwnedHandle handle;
        ThreadRow row;
        bool timeSeen = false;
        bool described = false;   // description and window read at least once
        bool readLive = false;    // read whole while it ran: only then is it listed
        bool denied = false;      // the system refused the view a handle: listed, with unknowns
        ULONGLONG created = 0;    // when the system created it, 0 until read
        unsigned endedOrder = 0;  // when it ended: the lists drop the earliest first
    };
    struct WatchedChild {
        OwnedHandle handle;
        ChildRow row;
        unsigned endedOrder = 0;
    };
    struct WatchedProcess {
        OwnedHandle handle;
        ProcessRow row;
        DWORD asked = 0;  // the number it was given as, or 0 when found by name
        int order = 0;    // where it stands in the table
        std::vector<WatchedThread> threads;
        std::vector<WatchedChild> children;
        DWORD handleCount = 0;  // at the last refresh
        ULONGLONG created = 0;  // when the system created it, from its list
        DWORD linuxPid = 0;     // under Wine, its Linux process once told for sure
        unsigned endedOrder = 0;
    };

    bool HandlesChanged();
    void FindProcesses();
    void Track(DWORD processId, DWORD asked, int order);
    bool IsWatched(DWORD processId) const;  // with a handle of the view's
    void Update(WatchedProcess& process, ULONGLONG intervalTime, bool survey);
    void FindThreads(WatchedProcess& process, const ProcessEntry& entry);
    void UpdateThread(WatchedThread& thread, ULONGLONG intervalTime, bool survey);
    void FindChildren(WatchedProcess& process, const ProcessEntry& entry);
    void UpdateChildren(WatchedProcess& process, bool survey);
    void End(WatchedProcess& process);
    void FindLinuxSide(WatchedProcess& process);
    LinuxBridge ReadLinuxBridge() const;

    std::vector<DWORD> processIds_;
    std::vector<DWORD> aliases_;  // numbers given that opened a process already watched
    std::vector<WatchedProcess> processes_;
    SystemSnapshot snapshot_;
    LONG snapshotStatus_ = 0;
    std::vector<DWORD> windowThreads_;  // the threads owning a visible top-level window
    LONGLONG lastRefresh_ = 0;          // the performance counter at the last refresh
    bool surveyed_ = false;
    unsigned sinceSurvey_ = 0;  // refreshes since the last survey
    unsigned endings_ = 0;
    LinuxBridge bridge_ = LinuxBridge::NotWine;
    std::string winePrefix_;  // under Wine
    ULONGLONG linuxBootTime_ = 0;
};
