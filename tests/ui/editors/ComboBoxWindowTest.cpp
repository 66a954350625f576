// The combo box as a real window on a form: its list attached and sized for the rows it shows,
// row heights from ItemHeight and OnMeasureItem, owner-drawn rows and edit area read back as
// pixels, the mouse move ignored after an item index set from code, the keys, Revertable double
// clicks and the fixed list's typing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/framework/EditRepository.h"

namespace {

// Rows and the fixed list's edit area are filled with this colour so the pixels read back prove
// the handler's drawing reached the surface; a selected list row uses kSelectedMark instead, so
// the two can be told apart.
const COLORREF kMarked = RGB(0, 200, 0);

// A repository item whose editors are combo boxes.
class TComboRepositoryItem : public TcxEditRepositoryItem {
public:
    VZ_CLASS(TComboRepositoryItem, TcxEditRepositoryItem)
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    // The repository item hands out combo box properties, which is why its Properties() can be
    // cast to TcxComboBoxProperties further down.
    TClass GetPropertiesClass() const override { return TcxComboBoxProperties::StaticClass(); }
};

const COLORREF kSelectedMark = RGB(200, 0, 200);

// Each test gets a shown, active host form and builds at most one combo at a time with Make;
// TearDown checks that the combo's modified-state nesting has returned to zero, then destroys it.
class ComboBoxWindow : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TcxComboBox> combo;
    // The cursor away from the editor unless a test moves it.
    TCursorAt cursor{TPoint{-200, -200}};

    // Showing and activating the form and pumping its messages first lets creation and activation
    // settle before any test sends input.
    void SetUp() override {
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
    void TearDown() override {
        if (combo) {
            EXPECT_EQ(combo->ModifiedStateDepth(), 0);
        }
        combo.reset();
    }
    // Assigning to combo destroys any combo made earlier, so a loop can call Make once per case;
    // items are named "item 0" to "item N-1", and Handle() forces the window into existence so
    // messages can be sent to it at once.
    TcxComboBox& Make(int items, int rows = 8) {
        combo = TcxCustomEdit::CreateWithMode<TcxComboBox>(nullptr, false);
        combo->SetBounds(10, 10, 150, 24);
        for (int i = 0; i < items; ++i)
            combo->Properties()->Items()->Add("item " + std::to_string(i));
        combo->Properties()->SetDropDownRows(rows);
        combo->SetParent(&form);
        combo->Handle();
        return *combo;
    }
    TcxComboBoxLookupData& Lookup() { return *combo->ComboLookupData(); }
    // The list attached to the form (the popup's place), laid out for the space given.
    TcxCustomComboBoxListBox& AttachList(TSize space = TSize{400, 600}) {
        Lookup().AttachList(&form);
        TcxCustomComboBoxListBox& list = *combo->ListBox();
        const TcxComboListSize size = Lookup().CalculateListSize(space);
        Lookup().PlaceList(TRect{200, 20, 200 + static_cast<int>(size.Size.cx), 20 + static_cast<int>(size.Size.cy)});
        list.SetVisible(true);
        PumpMessages();
        return list;
    }
    // The height is asked of the native list window with LB_GETITEMHEIGHT, so the checks read what
    // Windows holds, not the object's own record.
    static int RowHeight(TcxCustomComboBoxListBox& list, int index) {
        return static_cast<int>(SendMessageA(list.Handle(), LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
    }
    void Focus() {
        combo->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    HWND Inner() { return combo->InnerTextEditControl()->Handle(); }
    // lParam 1 means a repeat count of one; 0xC0000001 also sets the previous-state and transition
    // bits that mark a key release.
    void Key(WORD key) {
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
    }
    // The cast to BYTE keeps a character above 127 from being sign-extended into a huge WPARAM.
    void Char(char ch) { SendMessageA(Inner(), WM_CHAR, static_cast<BYTE>(ch), 1); }
};

TEST_F(ComboBoxWindow, ListShowsItsRowsAndAVerticalBarOnlyForMoreItems) {
    const struct {
        int items, rows, shown;
        bool bar;
    } cases[] = {{20, 8, 8, true}, {5, 8, 5, false}, {8, 8, 8, false}, {5, 2, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.rows << " rows");
        Make(c.items, c.rows);
        TcxCustomComboBoxListBox& list = AttachList();
        const int row = RowHeight(list, 0);
        RECT client{};
        GetClientRect(list.Handle(), &client);
        // The list is exactly as tall as its shown rows and its client area holds that many whole
        // rows, so no margin is added vertically.
        EXPECT_EQ(list.Height(), c.shown * row);
        EXPECT_EQ((client.bottom - client.top) / row, c.shown);
        ASSERT_NE(list.VScrollBar(), nullptr);
        EXPECT_EQ(list.VScrollBar()->Visible(), c.bar);
        // The widest item plus 4 pixels, and the bar's width beside it.
        TcxCanvas& screen = *GetSharedScreenCanvas();
        screen.AssignFont(list.Font());
        int widest = 0;
        for (int i = 0; i < c.items; ++i)
            widest = std::max(widest, screen.MeasureTextWidth("item " + std::to_string(i)));
        // For example, a widest item of 40 pixels with a bar gives 40 + 4 + SM_CXVSCROLL.
        EXPECT_EQ(list.Width(), widest + 4 + (c.bar ? GetSystemMetric(SM_CXVSCROLL) : 0));
        // Destroying the combo before the next case lets Make start from a fresh window.
        combo.reset();
    }
}

TEST_F(ComboBoxWindow, RowHeightsComeFromItemHeightThenMeasureItemOwnThenRepository) {
    Make(6);
    // An ItemHeight alone keeps every row the same height, so the list stays lbOwnerDrawFixed.
    combo->Properties()->SetItemHeight(25);
    TcxCustomComboBoxListBox& list = AttachList();
    EXPECT_EQ(list.Style(), lbOwnerDrawFixed);
    EXPECT_EQ(RowHeight(list, 0), 25);
    EXPECT_EQ(list.Height(), 6 * 25);

    // With a repository item: its ItemHeight, then the own properties' handler, then the item's,
    // each seeing the height the one before left.
    std::vector<int> seen;
    // The own handler records the height it is handed, then sets 12 for even rows and 30 for odd
    // ones.
    combo->Properties()->OnMeasureItem = [&](TWinControl* control, int index, int& height) {
        EXPECT_EQ(control, combo.get());
        seen.push_back(height);
        height = index % 2 ? 30 : 12;
    };
    TcxEditRepository repository(nullptr);
    TcxEditRepositoryItem* item = repository.CreateItem(TComboRepositoryItem::StaticClass());
    auto* shared = static_cast<TcxComboBoxProperties*>(item->Properties());
    shared->SetItemHeight(24);
    for (int i = 0; i < 6; ++i)
        shared->Items()->Add("shared " + std::to_string(i));
    // The repository item's handler runs after the own one and adds 1, so rows become 13 and 31.
    shared->OnMeasureItem = [](TWinControl*, int, int& height) { ++height; };
    combo->SetRepositoryItem(item);
    // Once a measure handler is set, the list switches to lbOwnerDrawVariable so each row can keep
    // its own height.
    EXPECT_EQ(list.Style(), lbOwnerDrawVariable);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RowHeight(list, i), i % 2 ? 31 : 13) << i;
    // GetItemsHeight(4) sums the first four rows: 13 + 31 + 13 + 31 = 88.
    EXPECT_EQ(list.GetItemsHeight(4), 13 + 31 + 13 + 31);
    ASSERT_FALSE(seen.empty());
    // The first height the own handler sees is the repository's ItemHeight of 24, not the combo's
    // own 25.
    EXPECT_EQ(seen.front(), 24);
    // Without handlers the rows are fixed again, of the font's height.
    combo->SetRepositoryItem(nullptr);
    combo->Properties()->OnMeasureItem = nullptr;
    combo->Properties()->SetItemHeight(0);
    EXPECT_EQ(list.Style(), lbOwnerDrawFixed);
    EXPECT_EQ(RowHeight(list, 0), list.GetItemHeight(0));
    TcxCanvas& screen = *GetSharedScreenCanvas();
    screen.AssignFont(list.Font());
    // With no ItemHeight and no handler, the row height equals the text height of "Wg" in the
    // list's font.
    EXPECT_EQ(RowHeight(list, 0), screen.MeasureTextHeight("Wg"));
}

TEST_F(ComboBoxWindow, OwnerDrawnRowsPaintWhatTheHandlerDraws) {
    Make(5);
    std::vector<std::pair<int, bool>> drawn;
    combo->Properties()->OnDrawItem = [&](TcxCustomEdit* edit, TcxCanvas* canvas, int index, const TRect& rect,
                                          TOwnerDrawState state) {
        EXPECT_EQ(edit, combo.get());
        drawn.emplace_back(index, state.Contains(odSelected));
        canvas->FillRectColor(rect, static_cast<TColor>(state.Contains(odSelected) ? kSelectedMark : kMarked));
    };
    TcxCustomComboBoxListBox& list = AttachList();
    list.SetItemIndex(2);
    const int row = RowHeight(list, 0);
    TPaintSurface surface(list.Width(), list.Height(), RGB(255, 255, 255));
    // WM_PRINT with PRF_CLIENT and PRF_ERASEBKGND renders the client area into the memory surface,
    // so individual pixels can be checked.
    SendMessageA(list.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(surface.DC()), PRF_CLIENT | PRF_ERASEBKGND);
    // Row 0, row 2 (selected, sampled near its right edge) and row 4 are probed at mid-row height.
    EXPECT_EQ(surface.At(5, row / 2), kMarked);
    EXPECT_EQ(surface.At(list.Width() - 2, 2 * row + row / 2), kSelectedMark);
    EXPECT_EQ(surface.At(5, 4 * row + row / 2), kMarked);
    EXPECT_FALSE(drawn.empty());
}

TEST_F(ComboBoxWindow, MouseMoveAfterAnItemIndexFromCodeIsIgnored) {
    Make(10);
    TcxCustomComboBoxListBox& list = AttachList();
    const int row = RowHeight(list, 0);
    combo->IgnoreNextMouseMove = false;
    // Setting the index from code raises IgnoreNextMouseMove, since the list may scroll under a
    // mouse that never moved.
    list.SetItemIndex(2);
    EXPECT_TRUE(combo->IgnoreNextMouseMove);
    // The move after it (a list scrolled under a resting mouse) keeps the item.
    SendMouse(list, WM_MOUSEMOVE, 5, 5 * row + 2);
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_FALSE(combo->IgnoreNextMouseMove);
    // The next real move hot-tracks, and does not ask to ignore another.
    SendMouse(list, WM_MOUSEMOVE, 5, 5 * row + 3);
    EXPECT_EQ(list.ItemIndex(), 5);
    EXPECT_FALSE(combo->IgnoreNextMouseMove);
    EXPECT_EQ(Lookup().ItemIndex(), 5);
}

TEST_F(ComboBoxWindow, PageKeysMoveAPageLessOneAndAtLeastOneItem) {
    const struct {
        int rows, from, down, up;
    } cases[] = {{1, 2, 3, 1}, {3, 2, 4, 0}, {8, 3, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        Make(20, c.rows);
        Focus();
        // The start index is set again before each key so that both directions begin from the same
        // item.
        combo->SetItemIndexValue(c.from);
        Key(VK_NEXT);
        EXPECT_EQ(combo->ItemIndex(), c.down);
        EXPECT_EQ(combo->Text(), "item " + std::to_string(c.down));
        combo->SetItemIndexValue(c.from);
        Key(VK_PRIOR);
        EXPECT_EQ(combo->ItemIndex(), c.up);
        combo.reset();
    }
}

TEST_F(ComboBoxWindow, RevertableDoubleClickStepsToTheNextItemAndWraps) {
    Make(3);
    combo->Properties()->Revertable = true;
    int changes = 0;
    combo->Properties()->OnEditValueChanged = [&](TObject*) { ++changes; };
    Focus();
    combo->SetItemIndexValue(1);
    // With three items, index 1 steps to 2 and the next double click wraps from 2 back to 0.
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "item 2");
    EXPECT_TRUE(combo->Modified());
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "item 0");
    // Without Revertable a double click changes nothing.
    combo->Properties()->Revertable = false;
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ComboBoxWindow, FixedListTypingFindsItemsAndNeverTakesFreeText) {
    Make(0);
    for (const char* item : {"apple", "banana", "cherry"})
        combo->Properties()->Items()->Add(item);
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Focus();
    EXPECT_FALSE(combo->CanEditText());
    // 'b' selects "banana"; 'z' continues no item and is dropped, so both the text and the index
    // stay.
    Char('b');
    EXPECT_EQ(combo->Text(), "banana");
    EXPECT_EQ(combo->ItemIndex(), 1);
    Char('z');
    EXPECT_EQ(combo->Text(), "banana");
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Without the highlight a character that continues nothing starts a new search.
    combo->Properties()->SetHighlightListSelection(false);
    Char('c');
    EXPECT_EQ(combo->Text(), "cherry");
    // The free-text style does take it.
    combo->Properties()->SetDropDownListStyle(lsEditList);
    EXPECT_TRUE(combo->CanEditText());
}

TEST_F(ComboBoxWindow, FixedListEditAreaShowsTheItemDrawnByTheHandler) {
    Make(3);
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    std::vector<TOwnerDrawState> states;
    std::vector<int> indexes;
    combo->Properties()->OnDrawItem = [&](TcxCustomEdit* edit, TcxCanvas* canvas, int index, const TRect& rect,
                                          TOwnerDrawState state) {
        // The handler ignores list rows and draws only the edit area, the call that carries
        // odComboBoxEdit.
        if (!state.Contains(odComboBoxEdit)) return;
        EXPECT_EQ(edit, combo.get());
        states.push_back(state);
        indexes.push_back(index);
        canvas->FillRectColor(rect, static_cast<TColor>(index == 1 ? kMarked : RGB(0, 0, 0)));
    };
    combo->SetItemIndexValue(1);
    const RECT bounds{0, 0, combo->Width(), combo->Height()};
    auto paint = [&] {
        TPaintSurface surface(bounds.right, bounds.bottom, RGB(255, 255, 255));
        // PRF_NONCLIENT is added because the pixel read back is in whole-window coordinates, frame
        // included.
        SendMessageA(combo->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(surface.DC()),
                     PRF_CLIENT | PRF_ERASEBKGND | PRF_NONCLIENT);
        return surface.At(20, bounds.bottom / 2);
    };
    EXPECT_EQ(paint(), kMarked);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(indexes.back(), 1);
    // Unfocused, the edit area is drawn neither selected nor focused; after Focus() both states
    // are set.
    EXPECT_FALSE(states.back().Contains(odSelected));
    EXPECT_FALSE(states.back().Contains(odFocused));
    Focus();
    states.clear();
    EXPECT_EQ(paint(), kMarked);
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back().Contains(odSelected));
    EXPECT_TRUE(states.back().Contains(odFocused));
    // Another list style shows the text, not the handler's drawing.
    combo->Properties()->SetDropDownListStyle(lsEditFixedList);
    states.clear();
    EXPECT_NE(paint(), kMarked);
    EXPECT_TRUE(states.empty());
}

} // namespace

namespace {

// The combo box with its popup: opened by keys, the button and a text click; items chosen by
// keys, by a release over the list and by press-drag-release from the button.
class ComboBoxPopup : public ComboBoxWindow {
protected:
    // Every open popup is closed, from the last opened to the first, and messages are pumped
    // before the base TearDown destroys the combo.
    void TearDown() override {
        while (OpenPopupCount() > 0)
            OpenPopup(OpenPopupCount() - 1)->ClosePopup();
        PumpMessages();
        ComboBoxWindow::TearDown();
    }
    void KeyAndPump(WORD key) {
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        // Enter also gets the WM_CHAR that message translation would produce; pumping afterwards
        // runs the posted messages that open and close the popup.
        if (key == VK_RETURN) SendMessageA(Inner(), WM_CHAR, '\r', 1);
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
        PumpMessages();
    }
    // The middle of the drop-down button, in the editor's client coordinates.
    TPoint ButtonPoint() {
        const TRect r = combo->EditViewInfo()->Button(0)->Bounds;
        return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    int Row() { return RowHeight(*combo->ListBox(), 0); }
};

TEST_F(ComboBoxPopup, TwentyItemsOpenEightRowsWithAVerticalBar) {
    Make(20, 8);
    Focus();
    KeyAndPump(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    TcxCustomComboBoxListBox& list = *combo->ListBox();
    EXPECT_TRUE(list.IsVisible());
    // On opening, the list is reparented into the combo's popup window.
    EXPECT_EQ(list.Parent(), combo->PopupWindow());
    RECT client{};
    GetClientRect(list.Handle(), &client);
    EXPECT_EQ(list.Height(), 8 * Row());
    EXPECT_EQ((client.bottom - client.top) / Row(), 8);
    ASSERT_NE(list.VScrollBar(), nullptr);
    EXPECT_TRUE(list.VScrollBar()->Visible());
    // The popup is at least as wide as the editor.
    EXPECT_GE(combo->PopupWindow()->Width(), combo->Width());
    KeyAndPump(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
}

// With no items neither F4 nor a click on the button opens the popup.
TEST_F(ComboBoxPopup, EmptyItemsNeverOpen) {
    Make(0);
    Focus();
    KeyAndPump(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
    const TPoint p = ButtonPoint();
    SendMouse(*combo, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    PumpMessages();
    SendMouse(*combo, WM_LBUTTONUP, p.x, p.y);
    PumpMessages();
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboBoxPopup, KeysMoveTheHighlightAndEnterTakesIt) {
    Make(10);
    Focus();
    KeyAndPump(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    // The first Down highlights item 0 and the second item 1.
    KeyAndPump(VK_DOWN);
    KeyAndPump(VK_DOWN);
    EXPECT_EQ(combo->ListBox()->ItemIndex(), 1);
    // Over the open list only the highlight moves.
    EXPECT_EQ(combo->Text(), "");
    KeyAndPump(VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    // Enter closes with crAccept and only then commits item 1 as the value and the text.
    EXPECT_EQ(combo->CloseReason(), crAccept);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "item 1");
}

TEST_F(ComboBoxPopup, ReleaseOverAnItemChoosesItAndCloses) {
    Make(10);
    Focus();
    KeyAndPump(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    TcxCustomComboBoxListBox& list = *combo->ListBox();
    // The press lands 2 pixels inside row 3, so the release at the same spot picks item 3.
    SendMouse(list, WM_LBUTTONDOWN, 5, 3 * Row() + 2, MK_LBUTTON);
    // The press never takes the focus from the editor.
    EXPECT_NE(GetFocus(), list.Handle());
    SendMouse(list, WM_LBUTTONUP, 5, 3 * Row() + 2);
    PumpMessages();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->CloseReason(), crAccept);
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), "item 3");
}

TEST_F(ComboBoxPopup, PressOnTheButtonDragOntoAnItemAndReleasePicksIt) {
    Make(10);
    Focus();
    const TPoint p = ButtonPoint();
    SendMouse(*combo, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    PumpMessages();
    ASSERT_TRUE(combo->DroppedDown());
    // The press on the button opens the popup and leaves the mouse captured by the editor.
    ASSERT_EQ(GetCapture(), combo->Handle());
    TcxCustomComboBoxListBox& list = *combo->ListBox();
    // The drag reaches the list: the editor, which holds the mouse, hands the press on.
    POINT over{5, 4 * Row() + 2};
    ClientToScreen(list.Handle(), &over);
    ScreenToClient(combo->Handle(), &over);
    SendMouse(*combo, WM_MOUSEMOVE, over.x, over.y, MK_LBUTTON);
    // Once the drag is over the list, capture passes to it and the row under the mouse, row 4, is
    // highlighted.
    EXPECT_EQ(GetCapture(), list.Handle());
    EXPECT_EQ(list.ItemIndex(), 4);
    SendMouse(list, WM_MOUSEMOVE, 5, 5 * Row() + 2, MK_LBUTTON);
    EXPECT_EQ(list.ItemIndex(), 5);
    SendMouse(list, WM_LBUTTONUP, 5, 5 * Row() + 2);
    PumpMessages();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 5);
    EXPECT_NE(GetCapture(), list.Handle());
}

TEST_F(ComboBoxPopup, FixedListTextClickOpensOtherStylesDoNot) {
    const struct {
        TcxEditDropDownListStyle style;
        bool opens;
    } cases[] = {{lsFixedList, true}, {lsEditFixedList, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Make(5);
        combo->Properties()->SetDropDownListStyle(c.style);
        Focus();
        // A click in the text area (the editor's window for a fixed list, the edit box else).
        HWND target = c.style == lsFixedList ? combo->Handle() : Inner();
        SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(10, 8));
        SendMessageA(target, WM_LBUTTONUP, 0, PointParam(10, 8));
        PumpMessages();
        EXPECT_EQ(combo->DroppedDown(), c.opens);
        // Popups are closed inside each case so the next Make starts with none open.
        while (OpenPopupCount() > 0)
            OpenPopup(OpenPopupCount() - 1)->ClosePopup();
        PumpMessages();
        combo.reset();
    }
}

} // namespace

namespace {

TEST_F(ComboBoxPopup, ChineseTypedIntoTheOpenListHighlightsTheMatch) {
    Make(0);
    for (const char* item : {"中文", "中国", "英文", "英国"})
        combo->Properties()->Items()->Add(item);
    Focus();
    KeyAndPump(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    // These are the two bytes of the character in the narrow literal; WM_IME_CHAR takes a
    // double-byte character with its lead byte in the high byte.
    const BYTE ying[2] = {static_cast<BYTE>("英"[0]), static_cast<BYTE>("英"[1])};
    PostMessageA(Inner(), WM_IME_CHAR, static_cast<WPARAM>(ying[0] << 8 | ying[1]), 1);
    PumpMessages();
    // The whole character searched: the first item that starts with it, completed.
    EXPECT_EQ(combo->ListBox()->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "英文");
    EXPECT_TRUE(combo->DroppedDown());
    KeyAndPump(VK_RETURN);
    EXPECT_EQ(combo->ItemIndex(), 2);
}

} // namespace
