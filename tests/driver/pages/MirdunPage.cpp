/*
 * Reads the two lanes' bars and workers from outside the process, and tells when a pass is over. A
 * test takes BarMarks before it presses start, waits with WaitForPasses, then hands the same marks
 * to ExpectOnePassEach. Those three rest on the positions the test copy records, while BarPosition
 * asks the bar itself. The worker checks tell the dialog's thread from the others by the window it
 * owns.
 */
#include "MirdunPage.h"

#include <gtest/gtest.h>

#include "Input.h"
#include "ProcessThreads.h"
#include "Programs.h"
#include "Seams.h"
#include "Text.h"
#include "Wait.h"
#include "WindowSearch.h"

namespace mirdun {

std::vector<std::wstring> ClassTexts() {
    std::vector<std::wstring> texts;
    for (const ClassRow& row : kClassRows) texts.push_back(From1252(row.text));
    return texts;
}

std::vector<std::wstring> LevelTexts() {
    std::vector<std::wstring> texts;
    for (const LevelRow& row : kLevelRows) texts.push_back(From1252(row.text));
    return texts;
}

std::wstring WorkerFailureText(int lane, DWORD error) {
    // Lanes count from 0 and the box from 1: lane 0 with error 8 gives "Erro ao criar thread1!:
    // 8".
    return FailureText("Erro ao criar thread" + std::to_string(lane + 1) + "!", error);
}

std::vector<int> OnePass() {
    std::vector<int> positions;
    for (int p = 0; p <= kPassSteps; ++p) positions.push_back(p);
    return positions;
}

int BarPosition(const DialogProcess& app, const Lane& lane) { return app.BarPosition(lane.bar); }

bool BothBarsAt(const DialogProcess& app, int position) {
    return BarPosition(app, kLanes[0]) == position && BarPosition(app, kLanes[1]) == position;
}

std::vector<int> BarHistory(const DialogProcess& seamed, const Lane& lane, size_t from) {
    return RecordedBarPositions(seamed.Pid(), lane.bar, from);
}

size_t BarHistoryLength(const DialogProcess& seamed, const Lane& lane) {
    return RecordedBarCount(seamed.Pid(), lane.bar);
}

Marks BarMarks(const DialogProcess& seamed) {
    return {BarHistoryLength(seamed, kLanes[0]), BarHistoryLength(seamed, kLanes[1])};
}

bool PassesEnded(const DialogProcess& seamed, const Marks& since) {
    // A pass is 11 positions, 0 to 10, so a mark of 11 needs a record of 22. The last position
    // alone is not enough: both workers must also be suspended again, or the next press could be
    // lost.
    const size_t pass = OnePass().size();
    Marks now = BarMarks(seamed);
    return now[0] >= since[0] + pass && now[1] >= since[1] + pass && WaitingWorkers(seamed) == 2;
}

bool WaitForPasses(const DialogProcess& seamed, const Marks& since, DWORD timeoutMs) {
    return WaitUntil([&] { return PassesEnded(seamed, since); }, timeoutMs);
}

void ExpectOnePassEach(const DialogProcess& seamed, const Marks& since, const std::string& what) {
    // The whole record after the mark is compared, so a position too many fails as well as one
    // missing.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(BarHistory(seamed, kLanes[i], since[i]), OnePass()) << what << (what.empty() ? "" : ", ") << "lane "
                                                                        << i + 1;
}

size_t WaitingWorkers(const DialogProcess& app) {
    DWORD dialogThread = GetWindowThreadProcessId(app.Dialog(), nullptr);
    size_t waiting = 0;
    for (DWORD thread : ThreadIds(app.Pid()))
        if (thread != dialogThread && SuspendCount(thread) > 0) ++waiting;
    return waiting;
}

bool WaitForWaitingWorkers(const DialogProcess& app, size_t count, DWORD timeoutMs) {
    return WaitUntil([&] { return WaitingWorkers(app) == count; }, timeoutMs);
}

std::map<DWORD, int> OtherThreadLevels(const DialogProcess& app) {
    return ThreadLevels(app.Pid(), GetWindowThreadProcessId(app.Dialog(), nullptr));
}

DWORD ThreadThatTakes(const DialogProcess& app, int lane, int index) {
    int level = kLevelRows[index].level;
    // Taken before the keys are sent, so that a change can be told from a level already held. With
    // HIGHEST (2) chosen, a thread going from 0 to 2 counts; one already at 2 or started since
    // does not.
    std::map<DWORD, int> before = OtherThreadLevels(app);
    ChooseWithKeys(app.Dialog(), kLanes[lane].list, index);
    DWORD found = 0;
    WaitUntil(
        [&] {
            // Each look starts afresh, so an earlier candidate does not linger.
            found = 0;
            int changed = 0;
            for (auto [thread, now] : OtherThreadLevels(app)) {
                auto was = before.find(thread);
                if (now == level && was != before.end() && was->second != level) {
                    found = thread;
                    ++changed;
                }
            }
            if (changed != 1) found = 0;
            return found != 0;
        },
        10000);
    return found;
}

DWORD GrantedRealTime() {
    DialogProcess probe(ExePath(kName), kName, {}, LaunchOptions().AtPriorityClass(REALTIME_PRIORITY_CLASS), DialogWait::No);
    return PriorityClassOf(probe.Pid());
}

}  // namespace mirdun
