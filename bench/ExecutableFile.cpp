/*
 * Reads an executable's size and import list as plain data, without loading it. The import walk
 * maps the whole file into a string and follows its PE headers, turning each virtual address into
 * a file offset first.
 */
#include "ExecutableFile.h"

#include <windows.h>

#include "Driver.h"

long long FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // Widening before the shift matters, since the high half is only 32 bits wide.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<std::string> ImportedDlls(const std::string& path) {
    std::vector<std::string> names;
    std::string b = ReadWholeFile(path);
    if (b.size() < sizeof(IMAGE_DOS_HEADER)) return names;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(b.data());
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(b.data() + dos->e_lfanew);
    auto* sections = IMAGE_FIRST_SECTION(nt);
    // Addresses count from the loaded image, not the file: 0x2010 in a section at 0x2000 with raw
    // data at 0x600 is offset 0x610.
    auto offset = [&](DWORD rva) -> size_t {
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
            if (rva >= sections[i].VirtualAddress && rva < sections[i].VirtualAddress + sections[i].Misc.VirtualSize)
                return rva - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return 0;
    };
    DWORD rva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // A descriptor whose Name is zero ends the array.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(b.data() + offset(rva)); d->Name; ++d)
        names.push_back(b.data() + offset(d->Name));
    return names;
}
