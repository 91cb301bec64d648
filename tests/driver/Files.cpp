#include "Files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Processes.h"

unsigned long PidOfReport(const std::string& reportName) { return std::strtoul(reportName.c_str(), nullptr, 10); }

void EndReportedChildren(const ScratchFolder& folder) {
    for (const std::string& report : folder.Files()) {
        WIN32_FILE_ATTRIBUTE_DATA file;
        if (!GetFileAttributesExA((folder.Path() + "\\" + report).c_str(), GetFileExInfoStandard, &file)) continue;
        OwnedHandle process = OpenProcessById(PidOfReport(report), PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION);
        FILETIME created, exited, kernel, user;
        if (process && GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) &&
            CompareFileTime(&created, &file.ftLastWriteTime) <= 0)
            TerminateProcess(process.Get(), 0);
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::string out;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    CloseHandle(h);
    return out;
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    static LONG counter = 0;
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%sptlab-%lu-%ld", temp, GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    Clear();
    RemoveDirectoryA(path_.c_str());
}

std::vector<std::string> ScratchFolder::Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ScratchFolder::Read(const std::string& name) const { return ReadWholeFile(path_ + "\\" + name); }

void ScratchFolder::Clear() const {
    for (const std::string& f : Files()) DeleteFileA((path_ + "\\" + f).c_str());
}

CopiedFile::CopiedFile(const std::wstring& from, std::wstring to)
    : path_(std::move(to)), made_(CopyFileW(from.c_str(), path_.c_str(), FALSE) != FALSE) {}

CopiedFile::~CopiedFile() {
    if (made_) DeleteFileW(path_.c_str());
}
