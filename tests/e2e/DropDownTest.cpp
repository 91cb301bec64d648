// Mirdun's three drop-down lists opened as a user opens them: every entry can be reached with
// the mouse, the class list showing all four at once.
#include <gtest/gtest.h>

#include <string>

#include "Driver.h"

namespace {

struct OpenList {
    HWND window = nullptr;  // the list that the open combo box shows
    int count = 0, rows = 0, top = 0;
    bool scrollBar = false;
};

OpenList Read(HWND list) {
    OpenList open;
    open.window = list;
    open.count = static_cast<int>(Ask(list, LB_GETCOUNT));
    int itemHeight = static_cast<int>(Ask(list, LB_GETITEMHEIGHT));
    RECT client{};
    GetClientRect(list, &client);
    open.rows = itemHeight > 0 ? (client.bottom - client.top) / itemHeight : 0;
    open.top = static_cast<int>(Ask(list, LB_GETTOPINDEX));
    open.scrollBar = (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0;
    return open;
}

// Opens the combo box and finds the list it shows.
OpenList Open(const DialogProcess& app, int id) {
    Ask(app.Item(id), CB_SHOWDROPDOWN, TRUE, 0);
    HWND found = nullptr;
    WaitUntil([&] { return (found = TopLevelWindow(WindowQuery(app.Pid(), L"ComboLBox"))) != nullptr; }, kTimeout.shows);
    return found ? Read(found) : OpenList{};
}

void Close(const DialogProcess& app, int id) { Ask(app.Item(id), CB_SHOWDROPDOWN, FALSE, 0); }

int ClosedHeight(const DialogProcess& app, int id) {
    RECT r{};
    GetWindowRect(app.Item(id), &r);
    return r.bottom - r.top;
}

}  // namespace

TEST(MirdunDropDowns, ClassListShowsAllFourEntriesAndEachLaneListReachesItsLast) {
    using namespace mirdun;
    DialogProcess app(ExePath(kName), kName);
    ASSERT_TRUE(app.Dialog());

    OpenList classes = Open(app, kClassList);
    ASSERT_TRUE(classes.window) << "the class list did not open";
    EXPECT_EQ(classes.count, 4);
    EXPECT_EQ(classes.top, 0);
    EXPECT_GE(classes.rows, 4) << "the open class list shows " << classes.rows << " of its 4 entries";
    Close(app, kClassList);
    // Closed, it keeps the height of a field, like the lane 2 list of the same kind.
    EXPECT_EQ(ClosedHeight(app, kClassList), ClosedHeight(app, kLanes[1].list));

    // The lanes' lists keep the heights they were made with, and scroll.
    for (const Lane& l : kLanes) {
        const int id = l.list;
        OpenList lane = Open(app, id);
        ASSERT_TRUE(lane.window) << id << " did not open";
        EXPECT_EQ(lane.count, kLevelCount) << id;
        EXPECT_GE(lane.rows, 1) << id << " shows no whole entry";
        EXPECT_LT(lane.rows, kLevelCount) << id << " was resized";
        EXPECT_TRUE(lane.scrollBar) << id;
        // Dragging the scroll bar to its end, as a mouse does.
        Ask(lane.window, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
        lane = Read(lane.window);
        EXPECT_GE(lane.top + lane.rows, kLevelCount) << id << "'s last entry cannot be reached";
        Close(app, id);
    }
    // Opening and closing chose nothing.
    EXPECT_EQ(app.ComboSelection(kLanes[0].list), kNormal);
    EXPECT_EQ(app.ComboSelection(kLanes[1].list), kNormal);
    EXPECT_TRUE(app.Answers());
}
