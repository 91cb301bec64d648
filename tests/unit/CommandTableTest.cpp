/*
 * Checks which row FindCommandRow picks for a message, notification code and control number when
 * one table is chained to a base table. Every case runs the found row's handler on a fresh object,
 * and the number that comes back tells which handler it was.
 */
#include <gtest/gtest.h>

#include "CommandTable.h"

namespace {

struct Base : CommandTarget {
    int calls = 0;
    void OnBaseOk() { calls = 1; }
};

struct Derived : Base {
    void OnFirst() { calls = 2; }
    void OnSecond() { calls = 3; }
    // Not a real icon, only a marker that differs from the 1, 2 and 3 the other handlers store.
    HICON OnIcon() { return reinterpret_cast<HICON>(7); }
};

// Number 1000 is also in kDerivedRows, so a lookup that tried this table first would give 1
// instead of 2.
constexpr CommandRow kBaseRows[] = {
    CommandRowFor<&Base::OnBaseOk>(WM_COMMAND, BN_CLICKED, 1, 1),
    CommandRowFor<&Base::OnBaseOk>(WM_COMMAND, BN_CLICKED, 1000, 1000),
    kEndOfTable,
};
constexpr CommandTable kBase{nullptr, kBaseRows};

// Constant-initialised, as the programs' tables must be.
constinit const CommandRow kDerivedRows[] = {
    CommandRowFor<&Derived::OnFirst>(WM_PAINT, 0, 0, 0),
    CommandRowFor<&Derived::OnIcon>(WM_QUERYDRAGICON, 0, 0, 0),
    OnControl<&Derived::OnFirst>(BN_CLICKED, 1000),
    OnControl<&Derived::OnSecond>(BN_CLICKED, 1000),  // shadowed by the row above
    OnControl<&Derived::OnSecond>(CBN_SELCHANGE, 1002),
    CommandRowFor<&Derived::OnSecond>(WM_COMMAND, 0, 2000, 2010),
    kEndOfTable,
};
constinit const CommandTable kDerived{&kBase, kDerivedRows};

// Gives -1 when no row matches, a value that none of the handlers produces.
int HandlerThatRuns(UINT message, UINT code, UINT id) {
    Derived d;
    const CommandRow* row = FindCommandRow(&kDerived, message, code, id);
    if (!row) return -1;
    // The form decides which handler pointer to call; an icon handler returns its marker and
    // leaves calls at 0.
    if (row->form == HandlerForm::Icon) return static_cast<int>(reinterpret_cast<INT_PTR>(row->onIcon(d)));
    row->onVoid(d);
    return d.calls;
}

}  // namespace

TEST(CommandTable, FirstMatchingRowWinsThenBaseThenNothing) {
    struct Case {
        UINT message, code, id;
        int handledBy;
    } cases[] = {
        {WM_PAINT, 0, 0, 2},
        {WM_QUERYDRAGICON, 0, 0, 7},
        {WM_COMMAND, BN_CLICKED, 1000, 2},      // first of two matching rows; before the base's
        {WM_COMMAND, CBN_SELCHANGE, 1002, 3},
        {WM_COMMAND, BN_CLICKED, 1002, -1},     // notification differs
        {WM_COMMAND, CBN_SELCHANGE, 1000, -1},
        {WM_COMMAND, BN_CLICKED, 1, 1},         // only in the base table
        {WM_COMMAND, 0, 1999, -1},              // range edges
        {WM_COMMAND, 0, 2000, 3},
        {WM_COMMAND, 0, 2010, 3},
        {WM_COMMAND, 0, 2011, -1},
        {WM_CLOSE, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandlerThatRuns(c.message, c.code, c.id), c.handledBy) << c.message << "/" << c.code << "/" << c.id;
}
