#pragma once
// What the test copies of the programs (build\seamed\, with WorkerFaults.cpp and DialogProbe.cpp)
// and the driver that starts them agree on: the probe's window and questions, the variables that
// make worker operations fail or hold, and the events through which a held worker meets the test.
#include <windows.h>

namespace seam {

// The probe: a message-only window of this class, titled with the process id in decimal.
inline constexpr char kProbeClass[] = "DialogProbe";
// SendMessage(probe, kAskDialog, message, wParam): the main dialog's icon answer to `message`.
inline constexpr UINT kAskDialog = WM_APP + 1;
// SendMessage(probe, kRecordedCount, barId, 0): how many positions the bar has been given.
inline constexpr UINT kRecordedCount = WM_APP + 2;
// SendMessage(probe, kRecordedPosition, barId, n): the n-th of them (from 0), or -1.
inline constexpr UINT kRecordedPosition = WM_APP + 3;
// The probe's answers to kAskDialog besides the program's icon resource number.
inline constexpr LRESULT kNoIcon = 0, kOtherIcon = -1, kNoDialog = -2;

// The worker operations that can be made to fail, in the order of the layer's WorkerCall.
enum class Fault { ThreadCreation, ThreadResume, ThreadSuspend, ThreadTerminate, Allocation };
// Each one's variable: the 1-based numbers of the calls that fail, separated by commas ("2",
// "1,3"), or "all". The threads' calls fail with their own error (8 for a creation, 5 for the
// others) or kFaultError's; an allocation gives null with no error.
inline constexpr const char* kFaultVariables[] = {"FAIL_THREAD_CREATION", "FAIL_THREAD_RESUME",
                                                  "FAIL_THREAD_SUSPEND", "FAIL_THREAD_TERMINATE",
                                                  "FAIL_ALLOCATION"};
inline constexpr char kFaultError[] = "FAIL_THREAD_ERROR";
constexpr const char* Variable(Fault fault) { return kFaultVariables[static_cast<int>(fault)]; }

// The moments at which a worker can be held while busy, counted over all workers, in the same form.
enum class Hold { WorkerStart, WorkerCall };
inline constexpr const char* kHoldVariables[] = {"HOLD_WORKER_START", "HOLD_WORKER_CALL"};
constexpr const char* Variable(Hold hold) { return kHoldVariables[static_cast<int>(hold)]; }

// NAME: a held worker sets the event NAME + kHeld and waits up to 30 s for NAME + kRelease; each
// retry of the safe-point gate sets NAME + kGate.
inline constexpr char kHoldEvents[] = "HOLD_EVENTS";
inline constexpr char kHeld[] = ".held", kRelease[] = ".release", kGate[] = ".gate";

}  // namespace seam
