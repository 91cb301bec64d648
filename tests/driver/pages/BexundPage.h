#pragma once
// Bexund as its user meets it: two slots, each a list and its buttons taken from its resource.h;
// what a slot's buttons show and what a press does to the slot; what its counting leaves in the
// list; its boxes' texts; and the steps a test takes with it. A new button of the slots is its
// member of Slot, its numbers in kSlots and its row in kSlotButtons.
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "Bexund/resource.h"
#include "DialogProcess.h"
#include "Wait.h"

namespace bexund {

inline constexpr char kName[] = "Bexund";

struct Slot {
    int list, create, suspend, resume, terminate;
    const char* name;   // as the boxes name the slot's thread
    const char* group;  // its group box's title
    short groupY, listY;  // where its group box and its list start, in dialog units
};

// "Thread1" and "Thread2", in tab order.
inline constexpr Slot kSlots[2] = {
    {IDC_LIST1, IDC_CREATE1, IDC_SUSPEND1, IDC_RESUME1, IDC_TERMINATE1, "thread1", "Thread1", 23, 37},
    {IDC_LIST2, IDC_CREATE2, IDC_SUSPEND2, IDC_RESUME2, IDC_TERMINATE2, "thread2", "Thread2", 143, 158},
};

// What a slot is, by the test's own account of the presses that reached its handlers.
struct SlotModel {
    bool live = false;
    int suspends = 0;
    // A live worker that is not suspended adds an entry a second.
    bool Counting() const { return live && suspends == 0; }
};

// A slot's buttons, each once, in tab order: its control in the slot, its text (Windows-1252),
// where it stands in each slot (dialog units, below the list's right), whether it takes clicks
// while the slot is empty and while it is live, and what a press that reaches its handler does
// to the slot (whatever the button shows: an automation tool can send the command anyway).
// kControls, SlotButtons(), Pressed() and the expected dialog template are made from this table.
struct SlotButton {
    int Slot::*id;
    const char* text;
    short y[std::size(kSlots)];
    bool whenEmpty, whenLive;
    void (*press)(SlotModel&);
};
inline constexpr SlotButton kSlotButtons[] = {
    {&Slot::create, "&Criar", {40, 161}, true, false, [](SlotModel& m) { if (!m.live) m = {true, 0}; }},
    {&Slot::suspend, "&Suspender", {62, 183}, false, true, [](SlotModel& m) { if (m.live) ++m.suspends; }},
    {&Slot::resume, "&Ativar", {84, 205}, false, true,
     [](SlotModel& m) { if (m.live && m.suspends > 0) --m.suspends; }},
    {&Slot::terminate, "&Terminar", {106, 226}, false, true, [](SlotModel& m) { if (m.live) m = {}; }},
};

// Every control, in tab order: each slot's list, then its buttons.
inline constexpr auto kControls = [] {
    std::array<int, std::size(kSlots) * (1 + std::size(kSlotButtons))> ids{};
    size_t n = 0;
    for (const Slot& slot : kSlots) {
        ids[n++] = slot.list;
        for (const SlotButton& button : kSlotButtons) ids[n++] = slot.*button.id;
    }
    return ids;
}();

// A command with the control number `id` reached the handlers: what it does to the slot, and to
// both slots.
void Pressed(SlotModel& model, const Slot& slot, int id);
using Models = std::array<SlotModel, std::size(kSlots)>;
void Pressed(Models& models, int id);

// What the slot's buttons show: "empty" when each takes clicks as in an empty slot, "live" as in
// a live one, "mixed" otherwise.
std::string SlotButtons(const DialogProcess& app, const Slot& slot);
// What they should show by the model.
inline const char* ShownButtons(const SlotModel& model) { return model.live ? "live" : "empty"; }

// The states a test brings a slot to, and the clicks that bring it there from what the model
// says it is in.
enum class SlotState { Empty, Running, Suspended };
const char* Name(SlotState state);
void BringTo(DialogProcess& app, int slot, SlotState state, Models& models);

// ---- the lists ----------------------------------------------------------------------------

// The number of entries in the slot's list.
size_t EntryCount(const DialogProcess& app, const Slot& slot);
// The entries that counting from 1 to n leaves in a list sorted as text ("1", "10", "2", ...).
std::vector<std::wstring> CountedEntries(size_t n);
// Waits until the slot's list has at least n entries (by default as long as n seconds of
// counting take on a loaded machine).
bool WaitForCount(const DialogProcess& app, const Slot& slot, size_t n, DWORD timeoutMs = 0);
// The count stays the same for a while: the worker is not adding.
bool StaysAt(const DialogProcess& app, const Slot& slot, size_t n, DWORD ms = 2300);
// Expects the slot's list to count from 1 without a gap or a repeat; returns its length.
size_t ExpectCountedFromOne(const DialogProcess& app, const Slot& slot, const std::string& what = "");

// ---- pressing -----------------------------------------------------------------------------

// Clicks and returns once the dialog has handled the click; fails the test when the button is
// disabled or the dialog does not answer.
void Press(DialogProcess& app, int id);

// ---- boxes --------------------------------------------------------------------------------

// The words of each failure box, in Windows-1252; the text goes on with the slot's name, ": "
// and the error number (FailureText below).
inline constexpr char kCreateFailed[] = "N\xE3o foi poss\xEDvel criar a";
inline constexpr char kSuspendFailed[] = "Erro ao tentar suspender";
inline constexpr char kResumeFailed[] = "Erro ao tentar ativar";
inline constexpr char kTerminateFailed[] = "Erro ao tentar terminar";
std::wstring FailureText(const char* words, const Slot& slot, DWORD error);
// The text of a failure box for the slot up to its error number.
std::wstring FailurePrefix(const char* words, const Slot& slot);

}  // namespace bexund
