#pragma once
// Waiting for what a program leaves behind: a state that lasts, checked until it holds.
#include <windows.h>

#include <vector>

// How long the tests wait, by what they wait for, in milliseconds. A wait ends as soon as what it
// waits for holds, so only a failing test waits one out: each is many times what the thing takes
// on a loaded machine.
struct Timeouts {
    DWORD answer = 5000;   // a program's thread answers a message sent to it
    DWORD shows = 5000;    // what an input changes at once shows: a box, a button, a focus, a level, pixels
    DWORD entry = 5000;    // what comes on a clock of a second: a worker's first entry, the view's next tables
    DWORD exit = 5000;     // a process ends once it is closed or ended
    DWORD report = 10000;  // a child started through Vorlam has written its report
    DWORD held = 10000;    // a test copy's worker has come to its hold
    DWORD pass = 30000;    // Mirdun's workers have ended a pass and wait for the next press
};
inline constexpr Timeouts kTimeout{};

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
