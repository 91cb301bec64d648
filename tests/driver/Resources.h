#pragma once
// Reads a built executable's resources as the system stores them.
#include <windows.h>

#include <string>
#include <vector>

// The numbers that every program's resource script gives its main dialog's template, its icon,
// and the type of the initial list data that fills its lists.
inline constexpr WORD kMainDialogTemplateId = 102;
inline constexpr WORD kProgramIconId = 128;
inline constexpr WORD kListDataType = 240;

// The executable loaded as data; null when it cannot be read.
class ResourceFile {
public:
    explicit ResourceFile(const std::string& exe);
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;
    HMODULE Module() const { return module_; }
    // The raw bytes of one resource in one language; empty when there is none.
    std::string Bytes(LPCSTR type, LPCSTR name, WORD language = 1033) const;
    // The raw bytes of the main dialog's template.
    std::string MainDialogBytes() const { return Bytes(RT_DIALOG, MAKEINTRESOURCEA(kMainDialogTemplateId)); }
    // The program icon, as the system loads it from the file.
    HICON ProgramIcon() const { return LoadIconA(module_, MAKEINTRESOURCEA(kProgramIconId)); }

private:
    HMODULE module_;
};

// The program's icon (Vorlam, Bexund or Mirdun), from its executable loaded once for the whole run.
HICON ProgramIconOf(const std::string& program);

struct TemplateItem {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    int id;
    std::wstring windowClass;  // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" or a name
    std::wstring text;
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0, exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, windowClass, title;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

// Parses an extended dialog template; `extended` stays false for anything else.
DialogTemplate ParseDialogTemplate(const std::string& bytes);

// One control as a template should hold it.
struct ExpectedItem {
    int id;
    const wchar_t* windowClass;
    const char* text;  // Windows-1252
    short x, y, cx, cy;
    DWORD style;
};

// How the template's controls differ from the expected ones, in order, one line per difference;
// empty when they match. Window classes compare without regard to case, as the system matches
// them (the resource compiler stores a class given by name upper-cased).
std::vector<std::string> TemplateDifferences(const DialogTemplate& t, const std::vector<ExpectedItem>& expected);

// One node of a version block: key, value (text for string values, bytes otherwise), children.
struct VersionNode {
    std::wstring key;
    WORD type = 0;  // 1 text, 0 binary
    std::wstring text;
    std::string binary;
    std::vector<VersionNode> children;
};

VersionNode ParseVersionBlock(const std::string& bytes);
