/*
 * Joins message and signed error number: 0xFFFFFFFF ends as "-1".
 */
#include "Programs.h"

#include "Text.h"

std::wstring FailureText(const std::string& message, DWORD error) {
    return From1252(message + ": " + std::to_string(static_cast<int>(error)));
}
