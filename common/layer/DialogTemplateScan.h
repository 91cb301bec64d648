#pragma once
// Looks into an extended dialog template for controls of a named (non-predefined) window class,
// such as the common controls' progress bar, which must be registered before the dialog is made.
#include <windows.h>

#include <cstddef>

bool TemplateHasNamedClass(const unsigned char* data, size_t size);
