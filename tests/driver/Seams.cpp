#include "Seams.h"

HoldEvents::HoldEvents() {
    static LONG serial = 0;
    name_ = "ptlab-hold-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(InterlockedIncrement(&serial));
    held_ = CreateEventA(nullptr, FALSE, FALSE, (name_ + ".held").c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + ".release").c_str());
    gate_ = CreateEventA(nullptr, TRUE, FALSE, (name_ + ".gate").c_str());
}

HoldEvents::~HoldEvents() {
    Release();
    for (HANDLE h : {held_, release_, gate_}) CloseHandle(h);
}

namespace {

// The probe's questions (seams/DialogProbe.cpp).
constexpr UINT kAskDialog = WM_APP + 1;
constexpr UINT kRecordedCount = WM_APP + 2;
constexpr UINT kRecordedPosition = WM_APP + 3;

bool AskProbe(DWORD pid, UINT question, WPARAM w, LPARAM l, DWORD_PTR* answer) {
    std::wstring name = std::to_wstring(pid);
    HWND probe = FindWindowExW(HWND_MESSAGE, nullptr, L"DialogProbe", name.c_str());
    return probe && SendMessageTimeoutW(probe, question, w, l, SMTO_NORMAL, 5000, answer) != 0;
}

}  // namespace

LRESULT AskDialogInside(DWORD pid, UINT message, WPARAM wParam) {
    DWORD_PTR answer = 0;
    if (!AskProbe(pid, kAskDialog, message, static_cast<LPARAM>(wParam), &answer)) return -3;
    return static_cast<LRESULT>(answer);
}

size_t RecordedBarCount(DWORD pid, int barId) {
    DWORD_PTR count = 0;
    return AskProbe(pid, kRecordedCount, static_cast<WPARAM>(barId), 0, &count) ? count : 0;
}

std::vector<int> RecordedBarPositions(DWORD pid, int barId, size_t from) {
    std::vector<int> positions;
    size_t count = RecordedBarCount(pid, barId);
    for (size_t i = from; i < count; ++i) {
        DWORD_PTR position = 0;
        if (!AskProbe(pid, kRecordedPosition, static_cast<WPARAM>(barId), static_cast<LPARAM>(i), &position)) break;
        positions.push_back(static_cast<int>(position));
    }
    return positions;
}
