// The students' release archive as a Windows user meets it, unpacked into a folder whose name has
// blanks and accented letters (ARCHIVE_DIR): every file is there, and each program starts from it,
// with the live view from there finding it.
#include <gtest/gtest.h>

#include <string>

#include "Driver.h"
#include "LiveView.h"

namespace {

std::wstring ArchiveFolder() {
    wchar_t value[MAX_PATH] = L"";
    DWORD n = GetEnvironmentVariableW(L"ARCHIVE_DIR", value, MAX_PATH);
    std::wstring folder(value, n < MAX_PATH ? n : 0);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool IsFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(UnpackedArchive, HoldsTheProgramsTheFirstPageAndTheWorksheetInBothLanguages) {
    std::wstring folder = ArchiveFolder();
    ASSERT_FALSE(folder.empty()) << "ARCHIVE_DIR is not set";
    ASSERT_NE(folder.find(L"A\u00E7\u00E3o"), std::wstring::npos) << "not the accented folder";
    for (const wchar_t* file :
         {L"Vorlam.exe", L"Bexund.exe", L"Mirdun.exe", L"Minimiza.exe", L"Vigia.exe", L"COMECE-AQUI.html",
          L"COMECE-AQUI.md", L"docs\\ficha.html", L"docs\\ficha.pdf", L"docs\\worksheet.html",
          L"docs\\worksheet.pdf"})
        EXPECT_TRUE(IsFile(folder + L"\\" + file)) << testing::PrintToString(std::wstring(file));
}

TEST(UnpackedArchive, EachProgramStartsFromItAndEnds) {
    std::wstring folder = ArchiveFolder();
    ASSERT_FALSE(folder.empty());
    for (const char* name : kProgramNames) {
        std::wstring exe = folder + L"\\" + std::wstring(name, name + strlen(name)) + L".exe";
        DialogProcess app(exe, name);
        ASSERT_TRUE(app.Dialog()) << name << " showed no dialog";
        EXPECT_TRUE(app.Answers()) << name;
        // The live view from the archive finds it.
        ViewRun view = RunViewOnce({std::to_string(app.Pid())}, folder + L"\\Vigia.exe");
        EXPECT_EQ(view.exitCode, 0u) << name;
        EXPECT_NE(view.output.find(std::wstring(name, name + strlen(name)) + L".exe  processo " + std::to_wstring(app.Pid())),
                  std::wstring::npos)
            << testing::PrintToString(view.output);
        app.PressKey(VK_ESCAPE, app.Dialog());
        DWORD code = 1;
        EXPECT_TRUE(app.WaitForExit(kTimeout.exit, &code)) << name;
        EXPECT_EQ(code, 0u) << name;
    }
}
