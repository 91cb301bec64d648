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
    HICON OnIcon() { return reinterpret_cast<HICON>(7); }
};

const CommandRow kBaseRows[] = {
    CommandRowFor(WM_COMMAND, BN_CLICKED, 1, 1, &Base::OnBaseOk),
    CommandRowFor(WM_COMMAND, BN_CLICKED, 1000, 1000, &Base::OnBaseOk),
    kEndOfTable,
};
const CommandTable kBase{nullptr, kBaseRows};

const CommandRow kDerivedRows[] = {
    CommandRowFor(WM_PAINT, 0, 0, 0, &Derived::OnFirst),
    CommandRowFor(WM_QUERYDRAGICON, 0, 0, 0, &Derived::OnIcon),
    OnControl(BN_CLICKED, 1000, &Derived::OnFirst),
    OnControl(BN_CLICKED, 1000, &Derived::OnSecond),  // shadowed by the row above
    OnControl(CBN_SELCHANGE, 1002, &Derived::OnSecond),
    CommandRowFor(WM_COMMAND, 0, 2000, 2010, &Derived::OnSecond),
    kEndOfTable,
};
const CommandTable kDerived{&kBase, kDerivedRows};

int HandlerThatRuns(UINT message, UINT code, UINT id) {
    Derived d;
    const CommandRow* row = FindCommandRow(&kDerived, message, code, id);
    if (!row) return -1;
    if (row->form == HandlerForm::Icon) return static_cast<int>(reinterpret_cast<INT_PTR>((d.*row->onIcon)()));
    (d.*row->onVoid)();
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
