#pragma once
// The texts of what one refresh found, cell by cell, Portuguese words and all: the table shows
// them, and the records give them beside the numbers behind them.
#include <string>

#include "Frame.h"

// Text of the view's own, written in Windows-1252 as every text of the lab is, in UTF-16.
std::wstring From1252(const char* text);

std::wstring DecimalText(ULONGLONG value);
std::wstring SignedDecimalText(int value);

// The unknown ("?") and the not applicable ("-").
extern const std::wstring kUnknownText;
extern const std::wstring kNotApplicableText;

// A thread's description, or "diálogo" for the dialog's thread, "sem nome" for none.
std::wstring ThreadNameText(const ThreadRow& t);
// "em execução", "em espera", "suspensa (2)", "terminada (código 0)".
std::wstring ThreadStateText(const ThreadRow& t);
// The level's name ("HIGHEST"), or its number for a level without one ("+3").
std::wstring LevelText(const ThreadRow& t);
// The base priority of the thread's class and level ("10"), "-" for an ended thread.
std::wstring BasePriorityText(const ThreadRow& t, DWORD priorityClass);
// Processor time in seconds with a decimal comma ("12,34 s").
std::wstring SecondsText(ULONGLONG hundredNs);
// "94%", "-" for an ended thread.
std::wstring ShareText(const ThreadRow& t);

// How Linux schedules the thread under Wine: "RR 10", "normal", "normal (nice 5)"; "-" when its
// task is not known.
std::wstring LinuxSchedulingText(const ThreadRow& t);
// What the table's last line says of it.
std::wstring LinuxBridgeText(LinuxBridge bridge);

// "em execução", "terminado (código 259)", "? (erro 5)".
std::wstring ChildStateText(const ChildRow& c);

// What the process's heading says after its number: "classe NORMAL_PRIORITY (base 8)",
// "terminou (código 0)", "acesso negado (erro 5)"; "não existe" for a number that names none.
std::wstring ProcessStateText(const ProcessRow& p);
