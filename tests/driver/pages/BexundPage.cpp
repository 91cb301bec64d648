/*
 * Clicks the two slots' buttons and reads back what the buttons and lists show. BringTo sends each
 * click through Press and replays it on the models with Pressed, so its next choice rests on the
 * model, not on the screen. The list helpers ask the dialog anew each time and keep nothing
 * between calls.
 */
#include "BexundPage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Programs.h"
#include "Text.h"
#include "WindowSearch.h"

namespace bexund {

void Pressed(SlotModel& model, const Slot& slot, int id) {
    for (const SlotButton& button : kSlotButtons)
        if (slot.*button.id == id) button.press(model);
}

void Pressed(Models& models, int id) {
    for (size_t i = 0; i < std::size(kSlots); ++i) Pressed(models[i], kSlots[i], id);
}

std::string SlotButtons(const DialogProcess& app, const Slot& slot) {
    // Both cannot stay true: Criar takes clicks only in an empty slot, the others only in a live
    // one.
    bool asEmpty = true, asLive = true;
    for (const SlotButton& button : kSlotButtons) {
        bool enabled = app.IsEnabled(slot.*button.id);
        asEmpty = asEmpty && enabled == button.whenEmpty;
        asLive = asLive && enabled == button.whenLive;
    }
    return asEmpty ? "empty" : asLive ? "live" : "mixed";
}

const char* Name(SlotState state) {
    return state == SlotState::Empty ? "empty" : state == SlotState::Running ? "running" : "suspended";
}

void BringTo(DialogProcess& app, int slot, SlotState state, Models& models) {
    const Slot& s = kSlots[slot];
    SlotModel& m = models[slot];
    auto press = [&](int id) {
        Press(app, id);
        Pressed(models, id);
    };
    if (state == SlotState::Empty) {
        if (m.live) press(s.terminate);
        return;
    }
    if (!m.live) press(s.create);
    // Suspends stack: from a model with three, Running takes three resumes and Suspended two. The
    // loops look for a fatal failure because the ASSERT in Press leaves only Press.
    const int wanted = state == SlotState::Suspended ? 1 : 0;
    while (m.suspends < wanted && !::testing::Test::HasFatalFailure()) press(s.suspend);
    while (m.suspends > wanted && !::testing::Test::HasFatalFailure()) press(s.resume);
}

size_t EntryCount(const DialogProcess& app, const Slot& slot) {
    LRESULT count = Ask(app.Item(slot.list), LB_GETCOUNT);
    // A dialog that does not answer gives -1, which counts as no entries.
    return count < 0 ? 0 : static_cast<size_t>(count);
}

std::vector<std::wstring> CountedEntries(size_t n) {
    std::vector<std::wstring> v;
    for (size_t i = 1; i <= n; ++i) v.push_back(std::to_wstring(i));
    std::sort(v.begin(), v.end());
    return v;
}

bool WaitForCount(const DialogProcess& app, const Slot& slot, size_t n, DWORD timeoutMs) {
    // Twelve entries get 3000 + 1500 * 12 = 21000 ms.
    return WaitUntil([&] { return EntryCount(app, slot) >= n; },
                     timeoutMs ? timeoutMs : 3000 + 1500 * static_cast<DWORD>(n));
}

bool StaysAt(const DialogProcess& app, const Slot& slot, size_t n, DWORD ms) {
    Sleep(ms);
    return EntryCount(app, slot) == n;
}

size_t ExpectCountedFromOne(const DialogProcess& app, const Slot& slot, const std::string& what) {
    std::vector<std::wstring> entries = app.ListEntries(slot.list);
    // The length comes from the same reading, so a later entry cannot disturb the comparison; 1,
    // 2, 4 is held against 1, 2, 3 and fails.
    EXPECT_EQ(entries, CountedEntries(entries.size())) << slot.name << " " << what;
    return entries.size();
}

void Press(DialogProcess& app, int id) {
    ASSERT_TRUE(app.ClickAndWait(id)) << "button " << id << " disabled or no answer";
}

std::wstring FailureText(const char* words, const Slot& slot, DWORD error) {
    return ::FailureText(std::string(words) + " " + slot.name, error);
}

std::wstring FailurePrefix(const char* words, const Slot& slot) {
    return From1252(std::string(words) + " " + slot.name + ": ");
}

}  // namespace bexund
