#pragma once
// What the benchmarks read of an executable file without running it.
#include <string>
#include <vector>

// The file's size in bytes, or -1 when it cannot be opened.
long long FileBytes(const std::string& path);

// The names of the DLLs that a 32-bit PE file imports, in its import directory's order.
std::vector<std::string> ImportedDlls(const std::string& path);
