#pragma once
// The lab's programs, as the system names their program files.
#include <string>

struct LabProgram {
    const wchar_t* image;
    bool launcher;  // starts children, so the view's table always has their part
};

// The program's place in the lab's list (Vorlam, Bexund, Mirdun), or -1 for any other.
int LabIndex(const std::wstring& image);
const LabProgram& LabProgramAt(int index);
