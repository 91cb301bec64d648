#pragma once
// Bexund as its user meets it: two slots, each a list and four buttons taken from its resource.h,
// what a slot's buttons show, what its counting leaves in the list, and its boxes' texts.
#include <windows.h>

#include <string>
#include <vector>

#include "Bexund/resource.h"
#include "DialogProcess.h"

namespace bexund {

inline constexpr char kName[] = "Bexund";

struct Slot {
    int list, create, suspend, resume, terminate;
    const char* name;  // as the boxes name the slot's thread
};

// "Thread1" and "Thread2", in tab order.
inline constexpr Slot kSlots[2] = {
    {IDC_LIST1, IDC_CREATE1, IDC_SUSPEND1, IDC_RESUME1, IDC_TERMINATE1, "thread1"},
    {IDC_LIST2, IDC_CREATE2, IDC_SUSPEND2, IDC_RESUME2, IDC_TERMINATE2, "thread2"},
};
// Every control, in tab order.
inline constexpr int kControls[] = {IDC_LIST1, IDC_CREATE1, IDC_SUSPEND1, IDC_RESUME1, IDC_TERMINATE1,
                                    IDC_LIST2, IDC_CREATE2, IDC_SUSPEND2, IDC_RESUME2, IDC_TERMINATE2};

// What the slot's buttons show: "empty" when only Criar takes clicks, "live" when only the other
// three do, "mixed" otherwise.
std::string SlotButtons(const DialogProcess& app, const Slot& slot);
// The number of entries in the slot's list.
size_t EntryCount(const DialogProcess& app, const Slot& slot);
// The entries that counting from 1 to n leaves in a list sorted as text ("1", "10", "2", ...).
std::vector<std::wstring> CountedEntries(size_t n);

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
