#pragma once
// The test copies of the programs (build\seamed\, with tests/seams/): the events through which a
// held worker meets the test, and what the probe inside the process answers.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// Named events through which a held worker and the test meet (see tests/seams/WorkerFaults.cpp).
class HoldEvents {
public:
    HoldEvents();
    ~HoldEvents();
    HoldEvents(const HoldEvents&) = delete;
    HoldEvents& operator=(const HoldEvents&) = delete;

    // The variable that hands the events to the test copy.
    std::pair<std::string, std::string> Variable() const { return {"HOLD_EVENTS", name_}; }
    // A worker is held, busy, at the moment chosen.
    bool Held(DWORD ms = 10000) const { return WaitForSingleObject(held_, ms) == WAIT_OBJECT_0; }
    // The interface thread is waiting in the safe-point gate for the held worker.
    bool GateWaiting(DWORD ms = 10000) const { return WaitForSingleObject(gate_, ms) == WAIT_OBJECT_0; }
    // Lets every held worker go on, and every later one pass.
    void Release() const { SetEvent(release_); }

private:
    std::string name_;
    HANDLE held_, release_, gate_;
};

// The main dialog's own answer to `message` with `wParam`, asked inside its process through the
// probe (seams/DialogProbe.cpp): 128 for the program's icon, 0 for none, -1 for another icon;
// -3 when the probe does not answer.
LRESULT AskDialogInside(DWORD pid, UINT message, WPARAM wParam);

// How many positions the progress bar `barId` of the dialog's thread has been given so far, as
// the probe recorded them; 0 when the probe does not answer.
size_t RecordedBarCount(DWORD pid, int barId);
// Those positions, in order, from the one numbered `from` (counted from 0) on.
std::vector<int> RecordedBarPositions(DWORD pid, int barId, size_t from = 0);
