#pragma once
// Files of a test's own: scratch folders, copies of the programs, and the reports that children
// write.
#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Wait.h"

// The whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A folder of its own for one test, under the system's temporary folder; removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::vector<std::string> Files() const;  // names, sorted
    std::string Read(const std::string& name) const;
    void Clear() const;  // removes the files

private:
    std::string path_;
};

// A copy of a file under another full path, which may hold letters outside the system's code
// page; removed at the end.
class CopiedFile {
public:
    CopiedFile(const std::wstring& from, std::wstring to);
    ~CopiedFile();
    CopiedFile(const CopiedFile&) = delete;
    CopiedFile& operator=(const CopiedFile&) = delete;

    bool Made() const { return made_; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    bool made_;
};

// The folder that the helper children (echo_cmdline, exit_after) report to, for one test, with
// the variable that names it to them (tests/helpers/Report.h): a report is named after its
// child's process id and holds the command line the child received. At the end the children
// that reported and still run are ended (only they: the system gives an ended process's number
// out again), and the folder removed.
class ReportFolder {
public:
    ReportFolder() = default;
    ~ReportFolder();
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    // The variable that hands the folder to a program, whose children inherit it.
    std::pair<std::string, std::string> Variable() const;
    const std::string& Path() const { return folder_.Path(); }
    // How many children have begun their reports, finished or not: how many have started.
    size_t Begun() const;
    // The finished reports, by name, sorted; one still being written is not among them.
    std::vector<std::string> Reports() const;
    // Waits until there are at least `count` finished reports, and returns them all.
    std::vector<std::string> WaitFor(size_t count, DWORD timeoutMs = kTimeout.report) const;
    // The command line that the report holds.
    std::string Read(const std::string& report) const { return folder_.Read(report); }
    // The process id of the child that wrote the report.
    static DWORD ChildOf(const std::string& report);
    // Waits for a report from a child not in `seen`, adds it there and returns its process id;
    // 0 when none came in time.
    DWORD WaitForNewChild(std::set<DWORD>& seen, DWORD timeoutMs = kTimeout.report) const;
    // Ends the children that reported and still run.
    void EndChildren() const;
    // Ends them and removes every report.
    void Clear() const;

private:
    ScratchFolder folder_;
};
