// The edit list box as a real window on a form: owner drawing read back by WM_PRINT, the select
// notice of clicks and item changes, hot tracking, the wheel, the item count; and the lookup data
// with a shown list (attach, highlight, navigation that moves only the highlight).
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/editors/StyledTextProperties.h"
#include "ui/editors/EditListBox.h"
#include "ui/editors/TextEditLookupData.h"
#include "ui/editors/TextEditProperties.h"
#include "ui/editors/framework/Edit.h"

namespace {

// These are wheel-line sources for the wheel test, answering one line and three lines per notch.
UINT OneLine() {
    return 1;
}
UINT ThreeLines() {
    return 3;
}

// Each test gets a shown form holding a 150 x 100 white list of 30 items and a count of the list's
// select notices.
class EditListBoxTest : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TcxCustomEditListBox> list = std::make_unique<TcxCustomEditListBox>(nullptr);
    int selectNotices = 0;

    void SetUp() override {
        list->SetBounds(10, 10, 150, 100);
        list->SetColor(clWhite);
        list->Font().SetColor(clBlack);
        list->SetParent(&form);
        list->OnSelectItem = [this](TObject*) { ++selectNotices; };
        for (int i = 0; i < 30; ++i)
            list->Items().Add("item " + std::to_string(i));
        form.Show();
        PumpMessages();
    }
    // The list is freed while the form that parents it still exists.
    void TearDown() override { list.reset(); }
    // The height is read from the window itself, so it can be compared with what the list
    // computes.
    int ItemHeight() { return static_cast<int>(SendMessageA(list->Handle(), LB_GETITEMHEIGHT, 0, 0)); }
};

TEST_F(EditListBoxTest, ItemsAreOwnerDrawnOneTextLineHighAndInsetByTwo) {
    EXPECT_EQ(list->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(list->BorderStyle(), bsNone);
    EXPECT_EQ(ItemHeight(), list->GetItemHeight(0));
    EXPECT_EQ(list->GetItemsHeight(4), 4 * ItemHeight());
    TcxCanvas& screen = *GetSharedScreenCanvas();
    screen.AssignFont(list->Font());
    // The item height is the height of "Wg" measured in the list's font.
    EXPECT_EQ(list->GetItemHeight(0), screen.MeasureTextHeight("Wg"));
    EXPECT_EQ(list->GetItemWidth(3), screen.MeasureTextWidth("item 3"));

    list->SetItemIndex(1);
    // The magenta fill shows any pixel that neither the erase nor the item drawing covered.
    TPaintSurface surface(150, 100, RGB(255, 0, 255));
    SendMessageA(list->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(surface.DC()), PRF_CLIENT | PRF_ERASEBKGND);
    const int h = ItemHeight();
    // Item 0: white with black ink starting two pixels in; item 1: the highlight.
    int inkLeft = 150, inkRows = 0;
    // Only the first item's row is scanned, and only left of x = 100, looking for black ink.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 100; ++x)
            if (surface.At(x, y) == RGB(0, 0, 0)) {
                inkLeft = std::min(inkLeft, x);
                ++inkRows;
            }
    EXPECT_GT(inkRows, 0);
    // Two pixels in, and the glyph's own side bearing (a pixel at most).
    EXPECT_GE(inkLeft, 2);
    EXPECT_LE(inkLeft, 3);
    // The middle of item 1's row, away from its text, shows the highlight colour.
    EXPECT_EQ(surface.At(100, h + h / 2), Sys(clHighlight));
}

TEST_F(EditListBoxTest, ClicksAndNewItemIndexesTellTheOwner) {
    list->SetItemIndex(4);
    EXPECT_EQ(list->ItemIndex(), 4);
    // Setting the index from code gives exactly one notice.
    EXPECT_EQ(selectNotices, 1);
    // A click on an item: the list's own selection change.
    const int h = ItemHeight();
    // Rows are h high from y = 0, so y = 2h + 1 falls in item 2. For h = 16 that is y = 33, inside
    // [32, 48).
    SendMouse(*list, WM_LBUTTONDOWN, 20, 2 * h + 1, MK_LBUTTON);
    SendMouse(*list, WM_LBUTTONUP, 20, 2 * h + 1);
    PumpMessages();
    EXPECT_EQ(list->ItemIndex(), 2);
    // At least one more notice is expected; the click is not required to give exactly one.
    EXPECT_GE(selectNotices, 2);
}

TEST_F(EditListBoxTest, HotTrackingFollowsTheMouseUnlessOff) {
    const int h = ItemHeight();
    // Hot tracking selects the item under the mouse, here row 3, with one notice.
    SendMouse(*list, WM_MOUSEMOVE, 30, 3 * h + 2);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(selectNotices, 1);
    // The same item again: no new notice.
    SendMouse(*list, WM_MOUSEMOVE, 40, 3 * h + 3);
    EXPECT_EQ(selectNotices, 1);
    list->HotTrack = false;
    // With hot tracking off, moving over item 1 leaves the index at 3.
    SendMouse(*list, WM_MOUSEMOVE, 30, 1 * h + 2);
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(EditListBoxTest, TheWheelScrollsByTheSystemsLines) {
    // Rows give: one line per notch, one notch down, top 1; three lines, two notches down, top 6;
    // three lines, one notch up from top 2, top 0.
    struct Row {
        UINT (*lines)();
        int notches;
        int top;
    } rows[] = {{&OneLine, -1, 1}, {&ThreeLines, -2, 6}, {&ThreeLines, 1, 0}};
    for (const Row& row : rows) {
        TWheelScrollLinesSource previous = SetWheelScrollLinesSource(row.lines);
        list->SetTopIndex(0);
        // Upward rows start at top 2 so there is room to scroll up.
        if (row.notches > 0) list->SetTopIndex(2);
        for (int i = 0; i < std::abs(row.notches); ++i) {
            const RECT r = list->BoundsRect();
            // The wheel message carries screen coordinates, so the list's centre is converted from
            // the form's client coordinates.
            POINT center{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(form.Handle(), &center);
            SendMessageA(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, row.notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA),
                         MAKELPARAM(center.x, center.y));
        }
        // The previous source is restored after every row, before the check.
        SetWheelScrollLinesSource(previous);
        EXPECT_EQ(list->TopIndex(), row.top) << row.notches;
    }
}

TEST_F(EditListBoxTest, ItemCountIsReachedByEmptyItemsOrCuttingTheLast) {
    struct Row {
        int count;
        int want;
        const char* last;
    } rows[] = {{32, 32, ""}, {5, 5, "item 4"}, {0, 0, nullptr}, {-3, 0, nullptr}, {2, 2, ""}};
    for (const Row& row : rows) {
        // Rows: 32 adds two items to the 30; 5 cuts down to "item 4"; 0 empties the list; -3 also
        // gives 0; 2 grows the emptied list with empty items.
        list->SetItemCount(row.count);
        EXPECT_EQ(list->Items().Count(), row.want) << row.count;
        EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), row.want) << row.count;
        // Rows with no expected last item, the empty lists, skip the content check.
        if (row.last) {
            EXPECT_EQ(list->Items()[row.want - 1], row.last) << row.count;
        }
    }
}

TEST_F(EditListBoxTest, ItemsKeepNoDataOfTheirOwn) {
    // Both item data and an item's object are written, yet both read back as 0 or null, in the
    // list and in its window alike.
    list->SetItemData(3, 1234);
    list->Items().SetObjects(4, list.get());
    EXPECT_EQ(list->GetItemData(3), 0);
    EXPECT_EQ(list->Items().Objects(4), nullptr);
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETITEMDATA, 3, 0), 0);
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETITEMDATA, 4, 0), 0);
    EXPECT_EQ(list->Items()[3], "item 3");
}

// Records the state each item is drawn in.
class TStateListBox : public TcxCustomEditListBox {
public:
    using TcxCustomEditListBox::TcxCustomEditListBox;
    // Each recorded pair holds the index and state of one item-drawing call, in call order.
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    int focusGains = 0;
    // Counts every focus message the window receives.
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_SETFOCUS) ++focusGains;
        TcxCustomEditListBox::WndProc(message);
    }
    // Records each call's index and state, then returns false.
    bool CustomDrawItem(int index, const TRect&, TOwnerDrawState state) override {
        drawn.emplace_back(index, state);
        return false;
    }
    // Whether the item was drawn as the focused one at a print (the list draws its focused item
    // once more for the focus).
    bool DrawnFocused(int index) {
        // Cleared first, so only the calls of this print are searched.
        drawn.clear();
        TPaintSurface surface(150, 100, RGB(255, 0, 255));
        SendMessageA(Handle(), WM_PRINT, reinterpret_cast<WPARAM>(surface.DC()), PRF_CLIENT | PRF_ERASEBKGND);
        for (const auto& [i, state] : drawn)
            if (i == index && state.Contains(odFocused)) return true;
        return false;
    }
};

TEST(EditListBoxShowing, AShownListDrawsItsItemFocusedWithoutTakingTheFocus) {
    THostForm form;
    form.Show();
    TStateListBox list(nullptr);
    list.SetBounds(10, 10, 150, 100);
    // The list is hidden before it gets a parent, so its window is made while it is hidden.
    list.SetVisible(false);
    list.SetParent(&form);
    for (const char* item : {"one", "two", "three"})
        list.Items().Add(item);
    list.Handle();
    list.SetItemIndex(1);
    const HWND focusBefore = GetFocus();
    EXPECT_FALSE(list.DrawnFocused(1)) << "hidden, the list has never been told of a focus";
    list.SetVisible(true);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(list.Handle()));
    EXPECT_TRUE(list.DrawnFocused(1));
    // The list must draw its item as focused without ever having received a focus message.
    EXPECT_EQ(list.focusGains, 0);
    // Another program's window on the shared desktop may take the thread's focus meanwhile; this
    // program's windows may not.
    if (HWND focus = GetFocus()) {
        EXPECT_EQ(focus, focusBefore);
    }

    // A list whose window is made while it shows.
    TStateListBox shown(nullptr);
    shown.SetBounds(170, 10, 150, 100);
    shown.Items().Add("one");
    shown.SetItemIndex(0);
    shown.SetParent(&form);
    shown.Handle();
    PumpMessages();
    EXPECT_TRUE(shown.DrawnFocused(0));
    EXPECT_NE(GetFocus(), shown.Handle());
}

// This editor's settings are TStyledTextProperties, whose editing style the focus-rectangle test
// varies.
class TStyledListEdit : public TcxCustomEdit {
public:
    VZ_CLASS(TStyledListEdit, TcxCustomEdit)
    explicit TStyledListEdit(TComponent* owner = nullptr) : TcxCustomEdit(owner, false) {}
    ~TStyledListEdit() override { Destroying(); }

protected:
    TClass PropertiesClass() override { return TStyledTextProperties::StaticClass(); }
};

// Makes the protected DrawsFocusRect callable from the test.
class TFocusRectListBox : public TcxCustomEditListBox {
public:
    using TcxCustomEditListBox::TcxCustomEditListBox;
    using TcxCustomEditListBox::DrawsFocusRect;
};

TEST(EditListBoxFocusRect, OnlyTheListAndNoTextStylesDrawIt) {
    TStyledListEdit edit;
    auto* properties = dynamic_cast<TStyledTextProperties*>(edit.Properties());
    ASSERT_NE(properties, nullptr);
    TFocusRectListBox list(nullptr);
    EXPECT_FALSE(list.DrawsFocusRect()) << "no editor";
    list.SetEdit(&edit);
    EXPECT_EQ(list.Edit(), &edit);
    // Rows: free text and list text styles do not draw the focus rectangle; fixed list and no-text
    // styles do.
    struct Row {
        TcxTextEditingStyle style;
        bool draws;
    } rows[] = {{tesFreeText, false}, {tesListText, false}, {tesFixedList, true}, {tesNoText, true}};
    for (const Row& row : rows) {
        properties->Editing = row.style;
        EXPECT_EQ(list.DrawsFocusRect(), row.draws) << row.style;
    }
}

// --- the lookup data with a shown list ---------------------------------------------------------

class TListLookup : public TcxCustomTextEditLookupData {
public:
    // A lookup whose list is a plain edit list box.
    VZ_CLASS(TListLookup, TcxCustomTextEditLookupData)
    TClass GetListBoxClass() override { return TcxCustomEditListBox::StaticClass(); }
};

// An editing side with fixed answers. It keeps only the text it is given and a count of select
// notices.
class TListSide : public IcxTextEditLookupSide {
public:
    TcxTextEditProperties properties;
    AnsiString text;
    int selectNotices = 0;
    TcxCustomTextEditProperties* LookupProperties() override { return &properties; }
    AnsiString LookupText() override { return text; }
    int LookupSelStart() override { return 0; }
    int LookupSelLength() override { return 0; }
    void LookupSetText(const AnsiString& value, int, int) override { text = value; }
    void LookupSetSelection(int, int) override {}
    bool LookupCompletion() override { return false; }
    void LookupSetCompletion(bool) override {}
    bool LookupLocked() override { return false; }
    bool LookupTryEnterEditMode() override { return true; }
    void LookupSetChangePending(bool) override {}
    void LookupMarkModified() override {}
};

class LookupListTest : public testing::Test {
protected:
    THostForm form;
    TListSide side;
    TListLookup lookup;

    void SetUp() override {
        for (int i = 0; i < 20; ++i)
            side.properties.LookupItems()->Add("entry " + std::to_string(i));
        lookup.Side = &side;
        // The handler copies the current key's item text into the side's text, so the test can see
        // what a select committed.
        lookup.OnSelectItem = [this](TObject*) {
            ++side.selectNotices;
            side.text = lookup.GetItemTextByKey(lookup.GetCurrentKey());
        };
        form.Show();
    }
};

TEST_F(LookupListTest, AttachedListTakesTheItemsAndFollowsTheHighlight) {
    // The form is passed as the owner of the new list.
    lookup.AttachList(&form);
    TcxCustomEditListBox* list = lookup.List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lookup.GetListControl(), list);
    EXPECT_EQ(list->Owner(), &form);
    EXPECT_EQ(list->Items().Count(), 20);
    lookup.PlaceList(TRect{0, 0, 120, 80});
    list->SetVisible(true);
    PumpMessages();
    EXPECT_EQ(list->Width(), 120);

    // Over a shown list navigation moves only the highlight.
    lookup.Navigate(eldPageDown, false);
    // Page down from no highlight moves the highlight to item 7 in this 80-high list; the current
    // key stays unset and no notice is sent.
    EXPECT_EQ(lookup.ItemIndex(), 7);
    EXPECT_EQ(list->ItemIndex(), 7);
    EXPECT_EQ(lookup.CurrentKey(), -1);
    EXPECT_EQ(side.selectNotices, 0);
    // Picking it commits it.
    lookup.CommitListItem();
    EXPECT_EQ(lookup.CurrentKey(), 7);
    EXPECT_EQ(side.text, "entry 7");
    // A choice in the list is the new highlight.
    list->SetItemIndex(3);
    EXPECT_EQ(lookup.ItemIndex(), 3);
    // With the text following at once, navigation changes the item.
    side.properties.SetImmediateUpdateText(true);
    lookup.Navigate(eldNext, false);
    EXPECT_EQ(lookup.CurrentKey(), 4);
    EXPECT_EQ(side.text, "entry 4");
    // A hidden list leaves navigation to the current item as well.
    side.properties.SetImmediateUpdateText(false);
    // Once the list is hidden, navigation moves the current key even though immediate updates are
    // off.
    list->SetVisible(false);
    lookup.Navigate(eldFirst, false);
    EXPECT_EQ(lookup.CurrentKey(), 0);
}

TEST_F(LookupListTest, NoHighlightScrollsTheListToTheTopAndAFreedListIsForgotten) {
    lookup.AttachList(&form);
    TcxCustomEditListBox* list = lookup.List();
    lookup.PlaceList(TRect{0, 0, 120, 60});
    list->SetVisible(true);
    // Key 15 in a 60-high list is highlighted and scrolled into view, so the top index is above 0.
    lookup.ChangeCurrentKey(Variant(15));
    lookup.RestoreListHighlight();
    EXPECT_EQ(list->ItemIndex(), 15);
    EXPECT_GT(list->TopIndex(), 0);
    // Key -1 clears the highlight and scrolls back to item 0.
    lookup.ChangeCurrentKey(Variant(-1));
    lookup.RestoreListHighlight();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->TopIndex(), 0);
    // The owner frees the list: the lookup no longer reaches it.
    delete list;
    EXPECT_EQ(lookup.List(), nullptr);
    lookup.Navigate(eldLast, false);
    EXPECT_EQ(lookup.CurrentKey(), 19);
}

} // namespace
