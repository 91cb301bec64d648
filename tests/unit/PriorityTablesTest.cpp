// The priority tables read both ways, the list selection that the Show operations make, and the
// tables' agreement with the initial list data that fills the lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "InitialListData.h"
#include "PriorityTables.h"
#include "resource.h"

namespace {

// Rows in list order, with the system's numbers spelled out.
struct ClassRow {
    int index;
    DWORD priorityClass;
};
// The order is that of the list, not of the numbers: idle, 0x40, comes last, after normal, 0x20.
const ClassRow kClassRows[] = {{0, 0x100}, {1, 0x80}, {2, 0x20}, {3, 0x40}};

struct LevelRow {
    int index;
    int level;
};
const LevelRow kLevelRows[] = {{0, 15}, {1, 2}, {2, 1}, {3, 0}, {4, -1}, {5, -2}, {6, -15}};

// Indexes a list can report that no row has, CB_ERR (nothing selected) among them.
const int kClassIndexesOutside[] = {CB_ERR, 4, 7, 1000};
// 15 and -15 are levels that the table holds, yet as indexes they must find nothing.
const int kLevelIndexesOutside[] = {CB_ERR, 7, 15, -15};

// Real classes and levels outside the tables, and the byte forms of the negative levels.
const DWORD kClassesInNoRow[] = {0, 3, 0x8000 /* above normal */, 0x4000 /* below normal */, 0x60, 0xFFFFFFFF};
// -1, -2 and -15 cut to a byte read 255, 254 and 241, and none of these may be taken for its
// level.
const int kLevelsInNoRow[] = {3, -3, 0x8000, 16, -16, 255, 254, 241, THREAD_PRIORITY_ERROR_RETURN};

// The initial list data compiled into this executable, as texts per list.
std::map<WORD, std::vector<std::string>> InitialListTexts() {
    std::map<WORD, std::vector<std::string>> texts;
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(kInitialListDataType), MAKEINTRESOURCEA(102), 1033);
    // Without the resource the map is empty, which the counts asserted in the Show test turn into
    // a failure.
    if (!found) return texts;
    auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    // Texts are appended as the reader meets them, so each vector keeps the order of its list's
    // entries.
    ForEachInitialListEntry(data, SizeofResource(module, found),
                            [&](const InitialListEntry& e) { texts[e.controlId].push_back(e.text); });
    return texts;
}

// A hidden drop-down list filled as the dialog fills the given list.
class FilledList {
public:
    // The window has no WS_VISIBLE, so it stays hidden, and no CBS_SORT, so the texts keep the
    // order in which they are added and an index means the same row as in the tables. A list id
    // without entries leaves the list empty.
    explicit FilledList(WORD listId) {
        hwnd_ = CreateWindowA("COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        auto texts = InitialListTexts();
        for (const std::string& text : texts[listId])
            SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The object owns the window: a ComboBox from List refers to it and must not be used after
    // this.
    ~FilledList() { DestroyWindow(hwnd_); }
    ComboBox List() const { return As<ComboBox>(Control{hwnd_}); }
    int Count() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCOUNT, 0, 0)); }
    int Selection() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)); }
    // An index of CB_ERR, which is -1, clears the selection.
    void Select(int index) { SendMessageA(hwnd_, CB_SETCURSEL, index, 0); }
    // What the closed list shows in its field.
    std::string SelectedText() const {
        // With CBS_DROPDOWNLIST the window text is that of the selected entry, and empty when
        // nothing is selected. The buffer takes up to 63 characters.
        char text[64] = "";
        GetWindowTextA(hwnd_, text, sizeof text);
        return text;
    }

private:
    HWND hwnd_;
};

}  // namespace

TEST(PriorityTables, IndexGivesTheRowsValueAndValueGivesItsRow) {
    for (const ClassRow& row : kClassRows) {
        EXPECT_EQ(PriorityClassAt(row.index), std::optional<DWORD>(row.priorityClass)) << row.index;
        EXPECT_EQ(PriorityClassIndex(row.priorityClass), row.index) << row.priorityClass;
    }
    for (const LevelRow& row : kLevelRows) {
        EXPECT_EQ(ThreadPriorityAt(row.index), std::optional<int>(row.level)) << row.index;
        EXPECT_EQ(ThreadPriorityIndex(row.level), row.index) << row.level;
    }
    // The loops look at the expected rows alone; equal sizes rule out a further row in either
    // table.
    EXPECT_EQ(std::size(PriorityClassTable), std::size(kClassRows));
    EXPECT_EQ(std::size(ThreadPriorityTable), std::size(kLevelRows));
}

TEST(PriorityTables, IndexOutsideAndValueInNoRowGiveNothing) {
    for (int index : kClassIndexesOutside) EXPECT_FALSE(PriorityClassAt(index).has_value()) << index;
    for (int index : kLevelIndexesOutside) EXPECT_FALSE(ThreadPriorityAt(index).has_value()) << index;
    for (DWORD value : kClassesInNoRow) EXPECT_EQ(PriorityClassIndex(value), -1) << value;
    for (int value : kLevelsInNoRow) EXPECT_EQ(ThreadPriorityIndex(value), -1) << value;
}

TEST(PriorityTables, AgreeWithTheEntriesOfEachList) {
    auto texts = InitialListTexts();
    // Comparing whole vectors checks the number of entries, their texts and their order together.
    // Both lanes use the one table of levels.
    std::vector<std::string> classTexts, levelTexts;
    for (const PriorityClassRow& row : PriorityClassTable) classTexts.push_back(row.text);
    for (const ThreadPriorityRow& row : ThreadPriorityTable) levelTexts.push_back(row.text);
    EXPECT_EQ(texts[IDC_PRIORITY_CLASS], classTexts);
    EXPECT_EQ(texts[IDC_LANE1_PRIORITY], levelTexts);
    EXPECT_EQ(texts[IDC_LANE2_PRIORITY], levelTexts);
}

TEST(PriorityTables, ShowSelectsTheValuesEntry) {
    FilledList classes(IDC_PRIORITY_CLASS);
    ASSERT_EQ(classes.Count(), 4);
    for (const ClassRow& row : kClassRows) {
        // Clearing first makes sure that the selection read below comes from this call and is not
        // left from the row before.
        classes.Select(CB_ERR);
        ShowPriorityClass(classes.List(), row.priorityClass);
        EXPECT_EQ(classes.Selection(), row.index) << row.priorityClass;
        EXPECT_EQ(classes.SelectedText(), PriorityClassTable[row.index].text);
    }
    FilledList levels(IDC_LANE1_PRIORITY);
    ASSERT_EQ(levels.Count(), 7);
    for (const LevelRow& row : kLevelRows) {
        levels.Select(CB_ERR);
        ShowThreadPriority(levels.List(), row.level);
        EXPECT_EQ(levels.Selection(), row.index) << row.level;
        EXPECT_EQ(levels.SelectedText(), ThreadPriorityTable[row.index].text);
    }
}

TEST(PriorityTables, ShowOfAValueInNoRowLeavesTheSelection) {
    FilledList classes(IDC_PRIORITY_CLASS), levels(IDC_LANE1_PRIORITY);
    // Starting once with nothing selected and once with row 1 shows that an unknown value neither
    // selects an entry nor clears the one chosen.
    for (int before : {CB_ERR, 1}) {
        for (DWORD value : kClassesInNoRow) {
            classes.Select(before);
            ShowPriorityClass(classes.List(), value);
            EXPECT_EQ(classes.Selection(), before) << value;
        }
        for (int value : kLevelsInNoRow) {
            levels.Select(before);
            ShowThreadPriority(levels.List(), value);
            EXPECT_EQ(levels.Selection(), before) << value;
        }
    }
}
