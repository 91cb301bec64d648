#pragma once
// Initial list data of a dialog template: resource type 240 with the template's name. Records of
// {u16 control, u16 message, u32 length, length bytes of zero-terminated text}, no alignment,
// ended by a 16-bit zero; all little-endian.
#include <windows.h>

#include <cstddef>

constexpr WORD kInitialListDataType = 240;

struct InitialListEntry {
    WORD controlId;
    UINT message;      // the window message that adds the text
    const char* text;  // points into the resource
};

// Calls visit(entry) for each record; stops at the end marker or at a record that would run past
// the end. Returns the number of records visited.
template <class Visit>
int ForEachInitialListEntry(const unsigned char* data, size_t size, Visit visit) {
    auto u16 = [&](size_t at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); };
    auto u32 = [&](size_t at) {
        return static_cast<DWORD>(u16(at)) | (static_cast<DWORD>(u16(at + 2)) << 16);
    };
    int count = 0;
    size_t at = 0;
    while (at + 2 <= size && u16(at) != 0) {
        if (at + 8 > size) break;
        DWORD length = u32(at + 4);
        if (length == 0 || length > size - at - 8 || data[at + 8 + length - 1] != '\0') break;
        WORD message = u16(at + 2);
        // The records carry the 16-bit era's message numbers.
        UINT translated = message == 0x0401 ? LB_ADDSTRING : message == 0x0403 ? CB_ADDSTRING : message;
        visit(InitialListEntry{u16(at), translated, reinterpret_cast<const char*>(data + at + 8)});
        ++count;
        at += 8 + length;
    }
    return count;
}
