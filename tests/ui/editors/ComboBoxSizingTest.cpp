// The combo box's sizing rules over row-height tables: the list's size for its rows and the space
// it may take, the popup's size around it, and a user's resize snapped to whole rows.
#include <gtest/gtest.h>

#include <vector>

#include "ui/editors/ComboBoxSizing.h"

namespace {

TcxComboListMeasure Uniform(int count, int rowHeight, int widest, int rows = 8) {
    TcxComboListMeasure m;
    m.ItemCount = count;
    m.RowHeight = [rowHeight](int) { return rowHeight; };
    m.WidestItem = widest;
    m.DropDownRows = rows;
    m.VScrollWidth = 17;
    m.HScrollHeight = 15;
    return m;
}

struct ListCase {
    const char* name;
    int count, rows, widest;
    TSize limit;
    TSize size;
    bool vscroll, hscroll;
};

TEST(ComboBoxSizing, ListTakesItsRowsTheWidestItemAndTheBarsItNeeds) {
    const ListCase cases[] = {
        // Fewer items than rows: every row, no bar.
        {"three items", 3, 8, 60, {500, 500}, {64, 45}, false, false},
        // Twenty items, eight rows: eight rows high and a vertical bar.
        {"twenty items", 20, 8, 60, {500, 500}, {64 + 17, 120}, true, false},
        // Exactly as many items as rows: no bar.
        {"eight items", 8, 8, 60, {500, 500}, {64, 120}, false, false},
        // Rows taller than the space: a vertical bar, cut to the space.
        {"tall rows", 5, 8, 60, {500, 50}, {64 + 17, 50}, true, false},
        // Items wider than the space: a horizontal bar under the rows, cut to the space.
        {"wide items", 3, 8, 400, {200, 500}, {200, 45 + 15}, false, true},
        // Both bars.
        {"both bars", 20, 8, 400, {200, 500}, {200, 120 + 15}, true, true},
        // No items: nothing but the margin.
        {"empty", 0, 8, 0, {500, 500}, {4, 0}, false, false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TcxComboListSize s = CalculateComboListSize(Uniform(c.count, 15, c.widest, c.rows), c.limit);
        EXPECT_EQ(s.Size.cx, c.size.cx);
        EXPECT_EQ(s.Size.cy, c.size.cy);
        EXPECT_EQ(s.VScroll, c.vscroll);
        EXPECT_EQ(s.HScroll, c.hscroll);
        EXPECT_EQ(s.ScrollWidth, c.widest + 4);
    }
}

TEST(ComboBoxSizing, ListHeightAddsTheRowsOwnHeights) {
    TcxComboListMeasure m = Uniform(6, 0, 30, 4);
    const std::vector<int> heights{10, 20, 30, 40, 50, 60};
    m.RowHeight = [&heights](int i) { return heights[static_cast<size_t>(i)]; };
    const TcxComboListSize s = CalculateComboListSize(m, TSize{300, 300});
    EXPECT_EQ(s.Size.cy, 100); // the first four rows
    EXPECT_TRUE(s.VScroll);
}

TEST(ComboBoxSizing, WidthLimitFollowsTheDropDownWidthUnlessTheListSizesItself) {
    struct {
        bool sizeable, autoWidth;
        int dropDownWidth, editorWidth, available, expected;
    } cases[] = {
        {false, true, 300, 120, 800, 800},  // auto width: the space available
        {true, false, 300, 120, 800, 800},  // sizeable: the space available
        {false, false, 300, 120, 800, 296}, // the drop-down width less the borders
        {false, false, 0, 120, 800, 116},   // 0: the editor's width
        {false, false, 900, 120, 800, 800}, // never past the space
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComboListWidthLimit(c.sizeable, c.autoWidth, c.dropDownWidth, c.editorWidth, 4, c.available),
                  c.expected)
            << c.dropDownWidth << " " << c.autoWidth << " " << c.sizeable;
}

TEST(ComboBoxSizing, PopupSizeByAutoWidthDropDownWidthAndUserSize) {
    struct {
        const char* name;
        bool autoWidth, sizeable, resized;
        int popupWidth, popupHeight;
        TSize expected;
    } cases[] = {
        // Auto width: the list plus borders, at least the editor's width.
        {"auto, narrow content", true, false, false, 0, 0, {150, 104}},
        {"auto, a drop-down width is ignored", true, false, false, 300, 0, {150, 104}},
        // A fixed drop-down width; 0 takes the editor's width.
        {"fixed width", false, false, false, 300, 0, {300, 104}},
        {"editor width", false, false, false, 0, 0, {150, 104}},
        // A height set applies to a list that is not auto-sized.
        {"fixed height", false, false, false, 0, 60, {150, 60}},
        {"auto ignores the height", true, false, false, 0, 60, {150, 104}},
        // A sizeable list the user resized keeps the user's size, at least the minimum.
        {"resized", true, true, true, 260, 90, {260, 90}},
        {"resized below the minimum", true, true, true, 20, 20, {50, 40}},
        // Not resized: content size, then the minimum of a sizeable list.
        {"sizeable, not resized", true, true, false, 0, 0, {150, 104}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcxComboPopupSizeInput in;
        in.Content = TSize{96, 100};
        in.Borders = TSize{4, 4};
        in.EditorWidth = 150;
        in.AutoWidth = c.autoWidth;
        in.Sizeable = c.sizeable;
        in.ResizedByUser = c.resized;
        in.PopupWidth = c.popupWidth;
        in.PopupHeight = c.popupHeight;
        in.MinWidth = 50;
        in.MinHeight = 40;
        in.MinSize = TSize{4, 4};
        const TSize s = CalculateComboPopupSize(in);
        EXPECT_EQ(s.cx, c.expected.cx);
        EXPECT_EQ(s.cy, c.expected.cy);
    }
}

TEST(ComboBoxSizing, PopupIsAtLeastItsMinimumSize) {
    TcxComboPopupSizeInput in;
    in.Content = TSize{0, 0};
    in.EditorWidth = 10;
    in.MinSize = TSize{60, 30};
    const TSize s = CalculateComboPopupSize(in);
    EXPECT_EQ(s.cx, 60);
    EXPECT_EQ(s.cy, 30);
}

TEST(ComboBoxSizing, UserResizeSnapsToWholeRows) {
    struct {
        const char* name;
        int count, widest;
        TSize requested;
        int limit;
        int height, rows;
        bool vscroll, hscroll;
    } cases[] = {
        // 52 pixels hold three 15-pixel rows: 45, with a vertical bar for the rest.
        {"between rows", 20, 50, {200, 52}, 1000, 45, 3, true, false},
        {"on a row edge", 20, 50, {200, 60}, 1000, 60, 4, true, false},
        // Room for more than every row: every row, no bar.
        {"all rows", 5, 50, {200, 400}, 1000, 75, 5, false, false},
        // The limit wins over the request.
        {"limited", 20, 50, {200, 400}, 100, 90, 6, true, false},
        // Items wider than the list: the horizontal bar's height counts first.
        {"wide items", 20, 300, {200, 70}, 1000, 45 + 15, 3, true, true},
        // The vertical bar's width makes items that just fit too wide.
        {"bar narrows the list", 20, 190, {200, 70}, 1000, 45 + 15, 3, true, true},
        {"just fits without bar", 3, 190, {200, 70}, 1000, 45, 3, false, false},
        // Less than one row: one row stays.
        {"tiny", 20, 50, {200, 5}, 1000, 15, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TcxComboRowSnap snap = SnapComboListToRows(Uniform(c.count, 15, c.widest), c.requested, c.limit);
        EXPECT_EQ(snap.Height, c.height);
        EXPECT_EQ(snap.Rows, c.rows);
        EXPECT_EQ(snap.VScroll, c.vscroll);
        EXPECT_EQ(snap.HScroll, c.hscroll);
    }
}

TEST(ComboBoxSizing, SnapFollowsVariableRowHeights) {
    TcxComboListMeasure m = Uniform(5, 0, 20);
    const std::vector<int> heights{10, 30, 12, 40, 8};
    m.RowHeight = [&heights](int i) { return heights[static_cast<size_t>(i)]; };
    EXPECT_EQ(SnapComboListToRows(m, TSize{100, 51}, 1000).Height, 40);
    EXPECT_EQ(SnapComboListToRows(m, TSize{100, 52}, 1000).Height, 52);
    EXPECT_EQ(SnapComboListToRows(m, TSize{100, 52}, 1000).Rows, 3);
}

} // namespace
