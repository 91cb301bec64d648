/*
 * Converts bytes in a given code page to UTF-16 and turns a case's text into a test name.
 */
#include "Text.h"

#include <windows.h>

namespace {

std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return {};
    // The first call only measures. With the length passed in, no terminator is counted or
    // written.
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::wstring From1252(const std::string& text) { return Widen(text, 1252); }

std::wstring FromSystemCodePage(const std::string& text) { return Widen(text, CP_ACP); }

std::string CaseName(const std::string& text) {
    std::string name;
    bool capital = false;
    for (char c : text) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || (c >= '0' && c <= '9') || c == '_') {
            name += capital && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            capital = false;
        } else if (c != '\'') {
            capital = true;
        }
    }
    return name;
}
