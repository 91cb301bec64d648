/*
 * Decodes resources of an executable mapped as data into plain structs that can be compared.
 * ResourceFile::Bytes copies a resource into a string, and ParseDialogTemplate or
 * ParseVersionBlock walks such a string with a Reader, a cursor whose ok flag goes false at the
 * first read past the end and stays so. TemplateDifferences then sets the parsed controls against
 * the expected ones, by position. ProgramIconOf stands apart: it keeps one ResourceFile per
 * program and has the system load the icon from it.
 */
#include "Resources.h"

#include <cstdio>
#include <iterator>

#include "Processes.h"
#include "Text.h"
#include "pages/Programs.h"

// Mapped as a data file, the executable serves the resource functions without any of its code
// being run.
ResourceFile::ResourceFile(const std::string& exe)
    : module_(LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

ResourceFile::~ResourceFile() {
    if (module_) FreeLibrary(module_);
}

// The result is a copy, so it outlives the module. Its length comes from SizeofResource, so zero
// bytes inside the resource are kept.
std::string ResourceFile::Bytes(LPCSTR type, LPCSTR name, WORD language) const {
    if (!module_) return {};
    HRSRC found = FindResourceExA(module_, type, name, language);
    if (!found) return {};
    auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    return data ? std::string(data, SizeofResource(module_, found)) : std::string();
}

namespace {

// Holds a reference to the bytes, so the string must outlive the reader. A read that would pass
// the end returns zero and leaves the cursor where it is.
struct Reader {
    const std::string& b;
    size_t at = 0;
    bool ok = true;
    WORD Word() {
        if (at + 2 > b.size()) { ok = false; return 0; }
        // Low byte first: 34 12 gives 0x1234. The casts to BYTE keep a char above 0x7F from
        // spreading its sign into the high byte.
        WORD w = static_cast<BYTE>(b[at]) | (static_cast<BYTE>(b[at + 1]) << 8);
        at += 2;
        return w;
    }
    // The low word is read in a statement of its own because C++ does not fix the order in which
    // the two operands of | are evaluated.
    DWORD Dword() { DWORD lo = Word(); return lo | (static_cast<DWORD>(Word()) << 16); }
    BYTE Byte() {
        if (at + 1 > b.size()) { ok = false; return 0; }
        return static_cast<BYTE>(b[at++]);
    }
    std::wstring Text() {
        std::wstring s;
        // Running out of data also ends the loop, since Word then returns 0. The closing zero is
        // consumed, which leaves the cursor on the next field.
        while (ok) {
            WORD c = Word();
            if (!c) break;
            s += static_cast<wchar_t>(c);
        }
        return s;
    }
    // A string or an ordinal (0xFFFF then a number, shown as "#number").
    std::wstring TextOrOrdinal() {
        // The first word decides: FF FF 80 00 gives "#128". Anything else is the first character
        // of a string, so the cursor goes back for Text to read it.
        size_t mark = at;
        if (Word() == 0xFFFF) return L"#" + std::to_wstring(Word());
        at = mark;
        return Text();
    }
    // Moves the cursor up to the next multiple of `to`, counted from `base`: 78 becomes 80 for 4,
    // and 80 stays.
    void Align(size_t to, size_t base = 0) {
        while ((at - base) % to) ++at;
    }
};

// The predefined classes are stored as ordinals from 0x80 on, so "#128" becomes "Button" and
// "#133" "ComboBox". Other names pass through unchanged.
std::wstring ClassName(const std::wstring& raw) {
    static const wchar_t* atoms[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
    for (int i = 0; i < 6; ++i)
        if (raw == L"#" + std::to_wstring(0x80 + i)) return atoms[i];
    return raw;
}

// Reads the node at `start` and, by recursion, its children. It takes the whole block and an
// offset, not a cut-out piece, because the padding to 4 bytes is counted from the start of the
// block.
VersionNode ParseNode(const std::string& b, size_t start) {
    Reader r{b, start};
    VersionNode node;
    WORD length = r.Word();
    WORD valueLength = r.Word();
    node.type = r.Word();
    node.key = r.Text();
    r.Align(4);
    // The node's length counts from its own first byte and takes in the header, value and
    // children.
    size_t end = start + length;
    if (node.type == 1) {
        size_t valueStart = r.at;
        for (WORD i = 0; i < valueLength && r.at + 2 <= end; ++i) {
            WORD c = r.Word();
            if (!c) break;
            node.text += static_cast<wchar_t>(c);
        }
        // A text value's length is in characters, hence the doubling: 6 characters from offset 40
        // end at 52. Counting from valueStart matters because the loop stops at the first zero.
        r.at = valueStart + valueLength * 2;
    } else {
        // A binary value's length is in bytes.
        node.binary = b.substr(r.at, valueLength);
        r.at += valueLength;
    }
    r.Align(4);
    while (r.at + 6 <= end && r.ok) {
        Reader child{b, r.at};
        WORD childLength = child.Word();
        // A length of zero would leave the cursor in place and the loop would never end.
        if (childLength == 0) break;
        node.children.push_back(ParseNode(b, r.at));
        // The child was parsed by a reader of its own, so this cursor must be moved past it here.
        // The padding after it is not part of its length.
        r.at += childLength;
        r.Align(4);
    }
    return node;
}

}  // namespace

DialogTemplate ParseDialogTemplate(const std::string& bytes) {
    DialogTemplate t;
    Reader r{bytes};
    // The extended format opens with version 1 and the mark 0xFFFF.
    if (r.Word() != 1 || r.Word() != 0xFFFF) return t;
    t.helpId = r.Dword();
    t.exStyle = r.Dword();
    t.style = r.Dword();
    WORD count = r.Word();
    t.x = r.Word(); t.y = r.Word(); t.cx = r.Word(); t.cy = r.Word();
    t.menu = r.TextOrOrdinal();
    t.windowClass = r.TextOrOrdinal();
    t.title = r.Text();
    // The font fields are there only under this style. Reading them without it would eat into the
    // first control.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.Word();
        t.weight = r.Word();
        t.italic = r.Byte();
        t.charset = r.Byte();
        t.typeface = r.Text();
    }
    for (WORD i = 0; i < count && r.ok; ++i) {
        // Each control starts on a 4-byte boundary, counted from the start of the template.
        r.Align(4);
        TemplateItem item;
        item.helpId = r.Dword();
        item.exStyle = r.Dword();
        item.style = r.Dword();
        item.x = r.Word(); item.y = r.Word(); item.cx = r.Word(); item.cy = r.Word();
        item.id = static_cast<int>(r.Dword());
        item.windowClass = ClassName(r.TextOrOrdinal());
        item.text = r.TextOrOrdinal();
        WORD extra = r.Word();
        // Steps over the control's creation data, which is not kept.
        r.at += extra;
        t.items.push_back(item);
    }
    // Set last, so a template that broke off stays marked as not extended, though the controls
    // read so far remain in it.
    t.extended = r.ok;
    return t;
}

VersionNode ParseVersionBlock(const std::string& bytes) {
    if (bytes.size() < 6) return {};
    return ParseNode(bytes, 0);
}

std::vector<std::string> TemplateDifferences(const DialogTemplate& t, const std::vector<ExpectedItem>& expected) {
    std::vector<std::string> out;
    if (!t.extended) out.push_back("not an extended dialog template");
    if (t.items.size() != expected.size())
        out.push_back("controls: " + std::to_string(t.items.size()) + ", expected " + std::to_string(expected.size()));
    // After a difference in number the common part is still compared. With 5 controls against 6,
    // the first 5 pairs are looked at.
    for (size_t i = 0; i < t.items.size() && i < expected.size(); ++i) {
        const TemplateItem& item = t.items[i];
        const ExpectedItem& e = expected[i];
        char line[256];
        auto differs = [&](const char* what) {
            std::snprintf(line, sizeof line, "control %u (id %d): %s", static_cast<unsigned>(i + 1), e.id, what);
            out.push_back(line);
        };
        if (item.id != e.id) differs("id");
        if (_wcsicmp(item.windowClass.c_str(), e.windowClass) != 0) differs("class");
        if (item.text != From1252(e.text)) differs("text");
        if (item.x != e.x || item.y != e.y || item.cx != e.cx || item.cy != e.cy) differs("position or size");
        if (item.style != e.style) {
            std::snprintf(line, sizeof line, "control %u (id %d): style 0x%08lX, expected 0x%08lX",
                          static_cast<unsigned>(i + 1), e.id, item.style, e.style);
            out.push_back(line);
        }
    }
    return out;
}

HICON ProgramIconOf(const std::string& program) {
    // The entries are never deleted: an icon from LoadIconA is shared and belongs to its module,
    // which must stay loaded while the icon is in use.
    static ResourceFile* files[std::size(kProgramNames)] = {};
    for (size_t i = 0; i < std::size(kProgramNames); ++i)
        if (program == kProgramNames[i]) {
            if (!files[i]) files[i] = new ResourceFile(ExePath(program));
            return files[i]->ProgramIcon();
        }
    return nullptr;
}
