#include "BexundPage.h"

#include <algorithm>

#include "Programs.h"
#include "Text.h"
#include "WindowSearch.h"

namespace bexund {

std::string SlotButtons(const DialogProcess& app, const Slot& slot) {
    bool create = app.IsEnabled(slot.create), suspend = app.IsEnabled(slot.suspend),
         resume = app.IsEnabled(slot.resume), terminate = app.IsEnabled(slot.terminate);
    if (create && !suspend && !resume && !terminate) return "empty";
    if (!create && suspend && resume && terminate) return "live";
    return "mixed";
}

size_t EntryCount(const DialogProcess& app, const Slot& slot) {
    LRESULT count = Ask(app.Item(slot.list), LB_GETCOUNT);
    return count < 0 ? 0 : static_cast<size_t>(count);
}

std::vector<std::wstring> CountedEntries(size_t n) {
    std::vector<std::wstring> v;
    for (size_t i = 1; i <= n; ++i) v.push_back(std::to_wstring(i));
    std::sort(v.begin(), v.end());
    return v;
}

std::wstring FailureText(const char* words, const Slot& slot, DWORD error) {
    return ::FailureText(std::string(words) + " " + slot.name, error);
}

std::wstring FailurePrefix(const char* words, const Slot& slot) {
    return From1252(std::string(words) + " " + slot.name + ": ");
}

}  // namespace bexund
