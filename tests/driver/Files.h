#pragma once
// Files of a test's own: scratch folders, copies of the programs, and reading what children wrote.
#include <string>
#include <vector>

// The helper programs report to the folder named by PROBE_DIR (tests/helpers/Report.h): the
// process id in a report's name ("<pid>.txt").
unsigned long PidOfReport(const std::string& reportName);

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

// Ends each child that reported in the folder and still runs. The system gives a number out
// again once its process has ended, so a report's number may by now name another program: only a
// process created before its report was written is ended.
void EndReportedChildren(const ScratchFolder& folder);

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
