/*
 * Prepares the environment variables that choose failing calls, owns the named events on which a
 * held worker and the test meet, and puts questions to a probe window in another process. The
 * probe functions go through AskProbe, which finds the window by process id and limits the wait.
 */
#include "Seams.h"

Environment Failing(std::initializer_list<FailAt> faults, DWORD error) {
    Environment variables;
    for (const FailAt& f : faults) variables.emplace_back(seam::Variable(f.fault), f.calls);
    // One error number serves all the faults given; 0 leaves the variable out.
    if (error) variables.emplace_back(seam::kFaultError, std::to_string(error));
    return variables;
}

HoldEvents::HoldEvents() {
    static LONG serial = 0;
    // Process id and serial keep the names apart between test processes and between objects in one
    // process, as in "ptlab-hold-1234-2".
    name_ = "ptlab-hold-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(InterlockedIncrement(&serial));
    // Resets itself, so each successful Held uses up one signal. The other two events stay set
    // once set.
    held_ = CreateEventA(nullptr, FALSE, FALSE, (name_ + seam::kHeld).c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + seam::kRelease).c_str());
    gate_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + seam::kGate).c_str());
}

HoldEvents::~HoldEvents() {
    // Comes before the handles are closed, so that a worker still held can go on.
    Release();
    for (HANDLE h : {held_, release_, gate_}) CloseHandle(h);
}

namespace {

bool AskProbe(DWORD pid, UINT question, WPARAM w, LPARAM l, DWORD_PTR* answer) {
    std::string name = std::to_string(pid);
    // The probe is a message-only window, which has to be looked for under HWND_MESSAGE; its title
    // is the process id in decimal.
    HWND probe = FindWindowExA(HWND_MESSAGE, nullptr, seam::kProbeClass, name.c_str());
    return probe && SendMessageTimeoutW(probe, question, w, l, SMTO_NORMAL, kTimeout.answer, answer) != 0;
}

}  // namespace

LRESULT AskDialogInside(DWORD pid, UINT message, WPARAM wParam) {
    DWORD_PTR answer = 0;
    // The message to ask about travels as the WPARAM and its own wParam as the LPARAM.
    if (!AskProbe(pid, seam::kAskDialog, message, static_cast<LPARAM>(wParam), &answer)) return kProbeSilent;
    return static_cast<LRESULT>(answer);
}

size_t RecordedBarCount(DWORD pid, int barId) {
    DWORD_PTR count = 0;
    return AskProbe(pid, seam::kRecordedCount, static_cast<WPARAM>(barId), 0, &count) ? count : 0;
}

std::vector<int> RecordedBarPositions(DWORD pid, int barId, size_t from) {
    std::vector<int> positions;
    // The count is taken once, so positions recorded later are left out. The first unanswered
    // question ends the list, which therefore has no gaps.
    size_t count = RecordedBarCount(pid, barId);
    for (size_t i = from; i < count; ++i) {
        DWORD_PTR position = 0;
        if (!AskProbe(pid, seam::kRecordedPosition, static_cast<WPARAM>(barId), static_cast<LPARAM>(i), &position)) break;
        positions.push_back(static_cast<int>(position));
    }
    return positions;
}
