/*
 * Reads files whole and manages folders and copies whose life is tied to the object that made
 * them. ReportFolder rests on a ScratchFolder that children write into: its waits poll the
 * folder's listing, and the ending of a file's name tells finished reports from begun ones. No
 * listing is kept between calls, so each answer is the folder's state at that moment. Reports lead
 * to processes through the number that begins their names, so children must be ended before their
 * reports are deleted.
 */
#include "Files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Processes.h"
#include "tests/helpers/Report.h"

std::string ReadWholeFile(const std::string& path) {
    std::string out;
    // Without FILE_SHARE_WRITE the open would fail while a writer still holds the file open.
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
    // GetTempPathA ends its path with a backslash, so none is added. The process id keeps
    // concurrent runs apart and the counter keeps folders within one run apart: process 1234 makes
    // ptlab-1234-1, then ptlab-1234-2.
    std::snprintf(name, sizeof name, "%sptlab-%lu-%ld", temp, GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // RemoveDirectoryA fails on a folder that still holds anything, so the files go first.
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

// `path_` is declared before `made_`, so it is filled first; the copy must use it, as `to` has
// been moved from.
CopiedFile::CopiedFile(const std::wstring& from, std::wstring to)
    : path_(std::move(to)), made_(CopyFileW(from.c_str(), path_.c_str(), FALSE) != FALSE) {}

CopiedFile::~CopiedFile() {
    // After a failed copy, whatever stands at that path is left alone.
    if (made_) DeleteFileW(path_.c_str());
}

ReportFolder::~ReportFolder() { EndChildren(); }

std::pair<std::string, std::string> ReportFolder::Variable() const { return {kReportFolderVariable, folder_.Path()}; }

namespace {

bool EndsWith(const std::string& name, const std::string& ending) {
    return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

size_t ReportFolder::Begun() const {
    size_t begun = 0;
    for (const std::string& f : folder_.Files()) begun += EndsWith(f, kUnfinishedReport) || EndsWith(f, kFinishedReport);
    return begun;
}

std::vector<std::string> ReportFolder::Reports() const {
    std::vector<std::string> names;
    for (const std::string& f : folder_.Files())
        if (EndsWith(f, kFinishedReport)) names.push_back(f);
    return names;
}

std::vector<std::string> ReportFolder::WaitFor(size_t count, DWORD timeoutMs) const {
    std::vector<std::string> reports;
    // The listing is assigned at each poll, so after a timeout the caller gets the last one,
    // possibly shorter than `count`.
    WaitUntil([&] { return (reports = Reports()).size() >= count; }, timeoutMs);
    return reports;
}

DWORD ReportFolder::ChildOf(const std::string& report) { return std::strtoul(report.c_str(), nullptr, 10); }

DWORD ReportFolder::WaitForNewChild(std::set<DWORD>& seen, DWORD timeoutMs) const {
    DWORD child = 0;
    WaitUntil(
        [&] {
            // The loop runs on, so of several new children the last by name wins; the others stay
            // out of `seen` for later calls.
            for (const std::string& r : Reports())
                if (!seen.contains(ChildOf(r))) child = ChildOf(r);
            return child != 0;
        },
        timeoutMs);
    if (child) seen.insert(child);
    return child;
}

void ReportFolder::EndChildren() const {
    for (const std::string& report : Reports()) {
        // The system gives a number out again once its process has ended, so a report's number
        // may by now name another program: only a process created before its report was
        // written is ended.
        WIN32_FILE_ATTRIBUTE_DATA file;
        if (!GetFileAttributesExA((Path() + "\\" + report).c_str(), GetFileExInfoStandard, &file)) continue;
        OwnedHandle process = OpenProcessById(ChildOf(report), PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION);
        FILETIME created, exited, kernel, user;
        // A process created at 10:05 is spared if the report bearing its number was written at
        // 10:02.
        if (process && GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) &&
            CompareFileTime(&created, &file.ftLastWriteTime) <= 0)
            TerminateProcess(process.Get(), 0);
    }
}

void ReportFolder::Clear() const {
    EndChildren();
    folder_.Clear();
}
