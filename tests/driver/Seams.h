#pragma once
// The test copies of the programs (build\seamed\, with tests/seams/): the faults and holds they
// are started with, the events through which a held worker meets the test, and what the probe
// inside the process answers. Both sides take their names from tests/seams/SeamProtocol.h.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Processes.h"
#include "Wait.h"
#include "tests/seams/SeamProtocol.h"

using seam::Fault;

// Calls of one worker operation that fail: their 1-based numbers, "2" or "1,3", or "all".
struct FailAt {
    Fault fault;
    const char* calls;
};
// The variables that make a test copy fail those calls, each with `error` in place of its own
// error number when one is given.
Environment Failing(std::initializer_list<FailAt> faults, DWORD error = 0);

// Named events through which a held worker and the test meet (see tests/seams/WorkerFaults.cpp).
class HoldEvents {
public:
    HoldEvents();
    ~HoldEvents();
    HoldEvents(const HoldEvents&) = delete;
    HoldEvents& operator=(const HoldEvents&) = delete;

    // The variables that make a test copy hold its workers at those moments, with these events.
    Environment Holding(seam::Hold at, const char* calls) const {
        return {{seam::Variable(at), calls}, {seam::kHoldEvents, name_}};
    }
    // A worker is held, busy, at the moment chosen.
    bool Held(DWORD ms = kTimeout.held) const { return WaitForSingleObject(held_, ms) == WAIT_OBJECT_0; }
    // The interface thread is waiting in the safe-point gate for the held worker.
    bool GateWaiting(DWORD ms = kTimeout.held) const { return WaitForSingleObject(gate_, ms) == WAIT_OBJECT_0; }
    // Lets every held worker go on, and every later one pass.
    void Release() const { SetEvent(release_); }

private:
    std::string name_;
    HANDLE held_, release_, gate_;
};

// The main dialog's own answer to `message` with `wParam`, asked inside its process through the
// probe (seams/DialogProbe.cpp): 128 for the program's icon, seam::kNoIcon, seam::kOtherIcon, or
// kProbeSilent when the probe does not answer.
inline constexpr LRESULT kProbeSilent = -3;
LRESULT AskDialogInside(DWORD pid, UINT message, WPARAM wParam);

// How many positions the progress bar `barId` of the dialog's thread has been given so far, as
// the probe recorded them; 0 when the probe does not answer.
size_t RecordedBarCount(DWORD pid, int barId);
// Those positions, in order, from the one numbered `from` (counted from 0) on.
std::vector<int> RecordedBarPositions(DWORD pid, int barId, size_t from = 0);
