/*
 * Keeps the lab's programs in a fixed order, so that a file name gives an index, whatever its
 * case, and the index its entry.
 */
#include "LabPrograms.h"

#include <windows.h>

#include <iterator>

namespace {

constexpr LabProgram kLabPrograms[] = {
    {L"Vorlam.exe", true},
    {L"Bexund.exe", false},
    {L"Mirdun.exe", false},
};

}  // namespace

int LabIndex(const std::wstring& image) {
    for (int i = 0; i < static_cast<int>(std::size(kLabPrograms)); ++i)
        if (lstrcmpiW(image.c_str(), kLabPrograms[i].image) == 0) return i;
    return -1;
}

// The index is not checked: callers have to sort out LabIndex's -1 first.
const LabProgram& LabProgramAt(int index) { return kLabPrograms[index]; }
