#pragma once
// How many handles each process holds, from the system's list of every open handle
// (NtQuerySystemInformation's extended handle information, looked up at run time in ntdll).
// Wine 8 answers 0 to GetProcessHandleCount for every process; its list of handles is right.
#include <windows.h>

#include <vector>

class HandleTable {
public:
    // Reads the list anew; false when it cannot be read (the counts are then 0).
    bool Take();
    // The handles that the process held when the list was read.
    DWORD CountOf(DWORD processId) const;

private:
    std::vector<ULONG_PTR> buffer_;  // kept between reads
    size_t entries_ = 0;
};
