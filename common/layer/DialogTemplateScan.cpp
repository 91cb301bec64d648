#include "DialogTemplateScan.h"

namespace {

struct Cursor {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    bool ok = true;

    WORD Word() {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        WORD w = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        at += 2;
        return w;
    }
    void Skip(size_t n) {
        at += n;
        if (at > size) ok = false;
    }
    void SkipText() {
        while (ok && Word() != 0) {
        }
    }
    // A text, or 0xFFFF and a number; returns true for a text.
    bool SkipTextOrOrdinal() {
        WORD first = Word();
        if (first == 0xFFFF) {
            Word();
            return false;
        }
        if (first != 0) SkipText();
        return first != 0;
    }
    void Align() { at = (at + 3) & ~static_cast<size_t>(3); }
};

}  // namespace

bool TemplateHasNamedClass(const unsigned char* data, size_t size) {
    Cursor c{data, size};
    if (c.Word() != 1 || c.Word() != 0xFFFF) return false;
    c.Skip(8);  // help id, extended style
    DWORD style = c.Word();
    style |= static_cast<DWORD>(c.Word()) << 16;
    WORD count = c.Word();
    c.Skip(8);               // position and size
    c.SkipTextOrOrdinal();   // menu
    c.SkipTextOrOrdinal();   // class
    c.SkipText();            // title
    if (style & DS_SETFONT) {
        c.Skip(6);  // size, weight, italic, character set
        c.SkipText();
    }
    for (WORD i = 0; i < count && c.ok; ++i) {
        c.Align();
        c.Skip(24);  // help id, extended style, style, position, size, id
        if (c.SkipTextOrOrdinal() && c.ok) return true;
        c.SkipTextOrOrdinal();  // title
        c.Skip(c.Word());       // creation data
    }
    return false;
}
