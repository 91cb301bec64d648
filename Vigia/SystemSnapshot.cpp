/*
 * Reads the system's process list into one buffer and copies it into ProcessEntry values. Take
 * grows the buffer until the list fits, then walks the chained records, each followed by its
 * thread records. Find searches the copy that the last Take left, and IsChildOf compares two of
 * its entries.
 */
#include "SystemSnapshot.h"

#include <winternl.h>

namespace {

constexpr ULONG kProcessInformation = 5;  // SystemProcessInformation
constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
constexpr LONG kNotImplemented = static_cast<LONG>(0xC0000002);

// Each process's record is followed by one record per thread.
static_assert(sizeof(SYSTEM_PROCESS_INFORMATION) == (sizeof(void*) == 8 ? 256 : 184));
// Take steps over the records by these sizes, so a header that declares them differently must not
// compile.
static_assert(sizeof(SYSTEM_THREAD_INFORMATION) == (sizeof(void*) == 8 ? 80 : 64));

using QuerySystem = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);

QuerySystem QuerySystemFunction() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<QuerySystem>(
                       reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                 : nullptr;
}

// The records hold numbers in fields of handle type; these are no handles and must not be closed.
DWORD IdOf(HANDLE id) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(id)); }

}  // namespace

LONG SystemSnapshot::Take() {
    processes_.clear();
    static QuerySystem query = QuerySystemFunction();
    if (!query) return kNotImplemented;
    if (buffer_.empty()) buffer_.resize(16384);
    LONG status = 0;
    for (;;) {
        ULONG bytes = static_cast<ULONG>(buffer_.size() * sizeof buffer_[0]);
        ULONG needed = 0;
        status = query(kProcessInformation, buffer_.data(), bytes, &needed);
        // Any other status, good or bad, ends the loop. If 200000 bytes are needed and 131072 were
        // there, the new size is 200000 / 8 + 1024 = 26024 elements, or 208192 bytes. When no
        // larger size is told, the buffer doubles, so each try has more room.
        if (status != kLengthMismatch) break;
        // Room for the processes and threads started since the size was told.
        buffer_.resize((needed > bytes ? needed : 2 * bytes) / sizeof buffer_[0] + 1024);
    }
    if (status < 0) return status;
    const auto* at = reinterpret_cast<const unsigned char*>(buffer_.data());
    for (;;) {
        const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(at);
        ProcessEntry entry{IdOf(process->UniqueProcessId), IdOf(process->InheritedFromUniqueProcessId),
                           std::wstring(process->ImageName.Buffer ? process->ImageName.Buffer : L"",
                                        process->ImageName.Length / sizeof(wchar_t)),
                           {},
                           static_cast<ULONGLONG>(process->CreateTime.QuadPart)};
        // The thread records start right behind the process's fixed part, which is what process +
        // 1 points to.
        const auto* threads = reinterpret_cast<const SYSTEM_THREAD_INFORMATION*>(process + 1);
        for (ULONG i = 0; i < process->NumberOfThreads; ++i)
            entry.threadIds.push_back(IdOf(threads[i].ClientId.UniqueThread));
        processes_.push_back(std::move(entry));
        // The offset counts from the current record, and 0 marks the last one, which has been
        // stored by now.
        if (process->NextEntryOffset == 0) break;
        at += process->NextEntryOffset;
    }
    return 0;
}

bool IsChildOf(const ProcessEntry& child, const ProcessEntry& parent) {
    // The second test keeps a process that names itself as its parent from being its own child.
    if (child.parentId != parent.id || child.id == parent.id) return false;
    // A time the system does not give tells nothing.
    return child.created == 0 || parent.created == 0 || child.created >= parent.created;
}

// The pointer leads into processes_, so the next Take makes it invalid.
const ProcessEntry* SystemSnapshot::Find(DWORD processId) const {
    for (const ProcessEntry& p : processes_)
        if (p.id == processId) return &p;
    return nullptr;
}
