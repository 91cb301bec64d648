#pragma once
// Texts as the screen shows them: the programs' Windows-1252 texts, and text in the system's code
// page, as UTF-16.
#include <string>

// Windows-1252 bytes as the UTF-16 text that the screen shows.
std::wstring From1252(const std::string& text);
// Text in the system's code page (CP_ACP) as UTF-16, as the A functions read it.
std::wstring FromSystemCodePage(const std::string& text);
