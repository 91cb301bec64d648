#pragma once
// Waiting for what a program leaves behind: a state that lasts, checked until it holds.
#include <windows.h>

#include <vector>

// Polls check() until it holds or the time is up; returns its last answer.
template <class Check>
bool WaitUntil(Check check, DWORD timeoutMs, DWORD pollMs = 20) {
    DWORD start = GetTickCount();
    for (;;) {
        if (check()) return true;
        if (GetTickCount() - start >= timeoutMs) return check();
        Sleep(pollMs);
    }
}

// When a number that only grows reached each value, as far as repeated looks can tell: after
// the start of the last look that saw less, and no later than the end of the first look that saw
// as much. However late the looks come on a loaded machine, the moment lies in that window.
struct Reached {
    DWORD notBefore;  // the start of the last look that saw less (or `since`)
    DWORD by;         // the end of the first look that saw as much
};

// Looks at count() until it reaches `target` or the time is up, and returns the window of each
// value from 1 on that it reached. `since`: a moment before which none of them can have come.
template <class Count>
std::vector<Reached> WatchCount(Count count, size_t target, DWORD since, DWORD timeoutMs, DWORD pollMs = 2) {
    std::vector<Reached> reached;
    DWORD lastBelow = since;
    for (;;) {
        DWORD start = GetTickCount();
        size_t now = count();
        DWORD end = GetTickCount();
        while (reached.size() < now && reached.size() < target) reached.push_back({lastBelow, end});
        if (reached.size() >= target || end - since >= timeoutMs) return reached;
        lastBelow = start;
        Sleep(pollMs);
    }
}
