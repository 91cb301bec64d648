#pragma once
// What the three programs show alike: their names, and the form of every failure box.
#include <windows.h>

#include <string>

// Each program's file name (without ".exe") and its dialog's title.
inline constexpr const char* kProgramNames[] = {"Vorlam", "Bexund", "Mirdun"};

// A failure box's text: the program's Windows-1252 message, ": " and the system's error number
// (printed signed, as the programs print it).
std::wstring FailureText(const std::string& message, DWORD error);
