/*
 * Copies the system's whole handle list into a buffer and counts one process's entries from that
 * copy. Take has to run before CountOf, which makes no system call and goes through the last list
 * once per call, so counts taken after one Take all describe the same moment.
 */
#include "HandleTable.h"

namespace {

constexpr ULONG kExtendedHandleInformation = 64;  // SystemExtendedHandleInformation
constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);

// The list is a count and a reserved word, then one entry per handle.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ACCESS_MASK access;
    USHORT creatorBackTrace;
    USHORT typeIndex;
    ULONG attributes;
    ULONG reserved;
};
constexpr size_t kHeaderWords = 2;
static_assert(sizeof(HandleEntry) % sizeof(ULONG_PTR) == 0);

using QuerySystem = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);

QuerySystem QuerySystemFunction() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<QuerySystem>(
                       reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                 : nullptr;
}

}  // namespace

bool HandleTable::Take() {
    entries_ = 0;
    static QuerySystem query = QuerySystemFunction();
    if (!query) return false;
    // Later calls start from the size the buffer last grew to.
    if (buffer_.empty()) buffer_.resize(16384);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG bytes = static_cast<ULONG>(buffer_.size() * sizeof buffer_[0]);
        ULONG needed = 0;
        LONG status = query(kExtendedHandleInformation, buffer_.data(), bytes, &needed);
        // The size told is used when it is larger, else the buffer doubles. With 131072 bytes
        // offered and 200000 needed, a 64-bit build takes 25000 + 4096 words.
        if (status == kLengthMismatch) {
            // Room for the handles opened since the size was told.
            buffer_.resize((needed > bytes ? needed : 2 * bytes) / sizeof buffer_[0] + 4096);
            continue;
        }
        if (status < 0) return false;
        // The count is capped at the whole entries that fit, so that CountOf stays inside the
        // buffer.
        size_t room = (buffer_.size() - kHeaderWords) * sizeof buffer_[0] / sizeof(HandleEntry);
        entries_ = buffer_[0] < room ? buffer_[0] : room;
        return true;
    }
    return false;
}

DWORD HandleTable::CountOf(DWORD processId) const {
    const auto* entry = reinterpret_cast<const HandleEntry*>(buffer_.data() + kHeaderWords);
    DWORD count = 0;
    for (size_t i = 0; i < entries_; ++i) count += entry[i].processId == processId;
    return count;
}
