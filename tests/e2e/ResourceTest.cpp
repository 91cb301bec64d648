// What each built program carries in its resources: the dialog frame, the version block and the
// program icon.
#include <gtest/gtest.h>

#include "Driver.h"

namespace {

struct Program {
    // Serves as the executable's name, the expected dialog title and the stem of several version
    // strings.
    const char* name;
    // Compared directly with the template's cx and cy, so these are dialog units, not pixels.
    short width, height;
};

const Program kPrograms[] = {
    {vorlam::kName, 303, 76},
    {bexund::kName, 316, 269},
    {mirdun::kName, 218, 198},
};

// googletest finds this by argument-dependent lookup, so it has to stay in Program's namespace;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class ProgramResources : public ::testing::TestWithParam<Program> {};

std::wstring W(const char* s) { return From1252(s); }

}  // namespace

TEST_P(ProgramResources, DialogFrame) {
    const Program& p = GetParam();
    ResourceFile file(ExePath(p.name));
    ASSERT_TRUE(file.Module());
    DialogTemplate t = ParseDialogTemplate(file.MainDialogBytes());
    // The help number, weight, italic flag and character set checked below exist only in the
    // extended template format, so the test stops here for a plain one.
    ASSERT_TRUE(t.extended);
    EXPECT_EQ(t.style, 0x90C800C0u);
    EXPECT_EQ(t.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(t.helpId, 0u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, p.width);
    EXPECT_EQ(t.cy, p.height);
    EXPECT_EQ(t.menu, L"");
    EXPECT_EQ(t.windowClass, L"");
    EXPECT_EQ(t.title, W(p.name));
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    EXPECT_EQ(t.typeface, L"MS Sans Serif");
    // Every control is a visible child without extended style or help number.
    for (const TemplateItem& item : t.items) {
        // The mask leaves the other style bits out of the comparison, so controls may differ in
        // them; the id after it tells which control failed.
        EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE)) << item.id;
        EXPECT_EQ(item.exStyle, 0u) << item.id;
        EXPECT_EQ(item.helpId, 0u) << item.id;
    }
}

TEST_P(ProgramResources, VersionBlock) {
    const Program& p = GetParam();
    ResourceFile file(ExePath(p.name));
    VersionNode root = ParseVersionBlock(file.Bytes(RT_VERSION, MAKEINTRESOURCEA(1)));
    ASSERT_EQ(root.key, L"VS_VERSION_INFO");
    // This has to be an assertion that stops the test: the copy below reads exactly this many
    // bytes from the block.
    ASSERT_EQ(root.binary.size(), sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    memcpy(&fixed, root.binary.data(), sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, the high one first: 0x00010000 followed by 0x00000001
    // reads 1, 0, 0, 1, the same numbers as the FileVersion string further down.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileFlags, static_cast<DWORD>(VS_FF_DEBUG));
    EXPECT_EQ(fixed.dwFileOS, 4u);
    EXPECT_EQ(fixed.dwFileType, 1u);
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& strings = root.children[0];
    EXPECT_EQ(strings.key, L"StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    const VersionNode& table = strings.children[0];
    EXPECT_EQ(table.key, L"040904B0");
    std::string name = p.name;
    // Comparing whole vectors makes count and order part of the check: a missing, extra or moved
    // string fails just as a wrong value does.
    std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"CompanyName", L""},
        {L"FileDescription", W((name + " MFC Application").c_str())},
        {L"FileVersion", L"1, 0, 0, 1"},
        {L"InternalName", W(name.c_str())},
        {L"LegalTrademarks", L""},
        {L"OriginalFilename", W((name + ".EXE").c_str())},
        {L"ProductName", W((name + " Application").c_str())},
        {L"ProductVersion", L"1, 0, 0, 1"},
    };
    std::vector<std::pair<std::wstring, std::wstring>> actual;
    actual.reserve(table.children.size());
    for (const VersionNode& s : table.children) actual.emplace_back(s.key, s.text);
    EXPECT_EQ(actual, expected);

    const VersionNode& vars = root.children[1];
    EXPECT_EQ(vars.key, L"VarFileInfo");
    ASSERT_EQ(vars.children.size(), 1u);
    EXPECT_EQ(vars.children[0].key, L"Translation");
    // Two little-endian words, 0x0409 and 0x04B0: the same pair that the string table's key spells
    // in hexadecimal, so the two have to change together.
    EXPECT_EQ(vars.children[0].binary, std::string("\x09\x04\xB0\x04", 4));
}

TEST_P(ProgramResources, IconGroupOfTwoSixteenColourImages) {
    ResourceFile file(ExePath(GetParam().name));
    std::string group = file.Bytes(RT_GROUP_ICON, MAKEINTRESOURCEA(kProgramIconId));
    // A 6-byte header and two 14-byte entries make 34 bytes; the last read below touches bytes 32
    // and 33, so this check keeps every index inside the string.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    // Little-endian: bytes E8 02 give 0x02E8, which is 744. The casts to BYTE matter because a
    // signed char of E8 would sign-extend and overwrite the high byte.
    auto u16 = [&](size_t at) { return static_cast<BYTE>(group[at]) | (static_cast<BYTE>(group[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return static_cast<DWORD>(u16(at)) | (static_cast<DWORD>(u16(at + 2)) << 16); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u16(4), 2);
    struct Image {
        int size;
        // Header, 16 palette entries, 4-bit pixels and a 1-bit mask with rows padded to 4 bytes:
        // 40 + 64 + 512 + 128 = 744 for 32 pixels, 40 + 64 + 128 + 64 = 296 for 16.
        DWORD bytes;
    } images[] = {{32, 744}, {16, 296}};
    for (int i = 0; i < 2; ++i) {
        // Entries follow the header directly, so they begin at 6 and 20.
        size_t e = 6 + 14 * i;
        EXPECT_EQ(static_cast<BYTE>(group[e]), images[i].size);
        EXPECT_EQ(static_cast<BYTE>(group[e + 1]), images[i].size);
        EXPECT_EQ(static_cast<BYTE>(group[e + 2]), 16);
        EXPECT_EQ(u16(e + 4), 1);
        EXPECT_EQ(u16(e + 6), 4);
        EXPECT_EQ(u32(e + 8), images[i].bytes);
        // The entry ends with the id of an RT_ICON resource, which is how the group leads to the
        // image's own bytes.
        WORD id = static_cast<WORD>(u16(e + 12));
        std::string image = file.Bytes(RT_ICON, MAKEINTRESOURCEA(id));
        ASSERT_EQ(image.size(), images[i].bytes) << "image " << i;
        BITMAPINFOHEADER header;
        memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biWidth, images[i].size);
        // An icon's header counts the colour rows and the mask rows together, so the 32-pixel
        // image says 64.
        EXPECT_EQ(header.biHeight, 2 * images[i].size);
        EXPECT_EQ(header.biBitCount, 4);
    }
    // No other icon belongs to the program.
    EXPECT_TRUE(file.Bytes(RT_GROUP_ICON, MAKEINTRESOURCEA(kProgramIconId + 1)).empty());
}

// The generator turns each program's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// The progress bars' class is stored exactly as the script writes it, in lower case.
TEST(StoredTemplate, ProgressBarsKeepTheirClassAsWritten) {
    ResourceFile file(ExePath(mirdun::kName));
    DialogTemplate t = ParseDialogTemplate(file.MainDialogBytes());
    std::vector<std::wstring> bars;
    for (const TemplateItem& item : t.items)
        if (item.id == mirdun::kLanes[0].bar || item.id == mirdun::kLanes[1].bar) bars.push_back(item.windowClass);
    // The comparison also proves that exactly two bars were found, since a missing one would leave
    // the vector shorter.
    EXPECT_EQ(bars, (std::vector<std::wstring>{L"msctls_progress32", L"msctls_progress32"}));
}
