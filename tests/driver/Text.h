#pragma once
// Texts as the screen shows them: the programs' Windows-1252 texts, and text in the system's code
// page, as UTF-16; and a case's text as a test name.
#include <string>

// Windows-1252 bytes as the UTF-16 text that the screen shows.
std::wstring From1252(const std::string& text);
// Text in the system's code page (CP_ACP) as UTF-16, as the A functions read it.
std::wstring FromSystemCodePage(const std::string& text);

// A case's text as GoogleTest takes it for a parameter's name: letters, digits and underscores,
// a word after a blank or a sign capitalized ("Alt+F4" "AltF4", "Close command" "CloseCommand").
std::string CaseName(const std::string& text);
