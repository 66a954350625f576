/*
 * Drives the combo box's drop-down list and the lookup data that fills, sizes and places it. The
 * list takes row heights and drawing from the combo properties: the editor's own first, then its
 * repository item's. It switches between fixed and variable owner-drawn style, and skips
 * scroll-bar syncs while rows go in, counted by fillDepth_. Mouse code sets hotTracking_ around
 * its own item changes so that SetItemIndex does not arm IgnoreNextMouseMove. The lookup data
 * builds a TcxComboListMeasure for the sizing functions; CalculateListSize stores the scroll width
 * that PlaceList later applies.
 */
#include "ui/editors/ComboBoxListBox.h"

#include <algorithm>

#include "ui/core/Canvas.h"
#include "ui/core/ControlServices.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/ScopeExit.h"

namespace {
// The own properties' handler, then the repository item's.
template <class F> void ForEachComboProperties(TcxCustomComboBox* edit, F&& f) {
    // With no editor no handler runs.
    if (!edit) return;
    // Both properties may hold a handler and both then run, the own one first.
    if (auto* own = dynamic_cast<TcxCustomComboBoxProperties*>(edit->OwnProperties())) f(own);
    if (TcxEditRepositoryItem* item = edit->RepositoryItem())
        if (auto* shared = dynamic_cast<TcxCustomComboBoxProperties*>(item->Properties())) f(shared);
}
} // namespace

TcxCustomComboBoxListBox::TcxCustomComboBoxListBox(TComponent* owner) : TcxCustomEditListBox(owner) {
    // The starting style; FillItems and AfterItemsSet choose between variable and fixed again.
    SetStyle(lbOwnerDrawVariable);
}

TcxCustomComboBox* TcxCustomComboBoxListBox::ComboBox() const {
    // nullptr when the list serves an editor of another class.
    return dynamic_cast<TcxCustomComboBox*>(Edit());
}

TcxCustomComboBoxProperties* TcxCustomComboBoxListBox::ComboProperties() const {
    TcxCustomComboBox* edit = ComboBox();
    // This reads Properties(), not the own and repository properties that ForEachComboProperties
    // visits.
    return edit ? dynamic_cast<TcxCustomComboBoxProperties*>(edit->Properties()) : nullptr;
}

bool TcxCustomComboBoxListBox::MeasuresRows() {
    bool measures = false;
    ForEachComboProperties(ComboBox(), [&](TcxCustomComboBoxProperties* p) { measures |= bool(p->OnMeasureItem); });
    return measures;
}

int TcxCustomComboBoxListBox::DefaultItemHeight() {
    // -1 marks the value as unread; FillItems and AfterItemsSet reset it so that a changed font is
    // measured again.
    if (defaultItemHeight_ < 0) defaultItemHeight_ = TcxCustomEditListBox::GetItemHeight(0);
    return defaultItemHeight_;
}

int TcxCustomComboBoxListBox::GetItemHeight(int index) {
    TcxCustomComboBoxProperties* properties = ComboProperties();
    // ItemHeight 20 gives 20; ItemHeight 0 or below falls back to the base class's row height.
    int height = properties && properties->ItemHeight() > 0 ? properties->ItemHeight() : DefaultItemHeight();
    TcxCustomComboBox* edit = ComboBox();
    ForEachComboProperties(edit, [&](TcxCustomComboBoxProperties* p) {
        // Height is passed by reference, so the repository item's handler sees the value the own
        // handler left.
        if (p->OnMeasureItem) p->OnMeasureItem(edit, index, height);
    });
    // A handler that sets a negative height yields 0.
    return std::max(height, 0);
}

int TcxCustomComboBoxListBox::GetItemsHeight(int count) {
    if (count <= 0) return 0;
    // Without a measuring handler every row has the same height: 10 rows of 16 pixels give 160
    // from a single call.
    if (!MeasuresRows()) return count * GetItemHeight(0);
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += GetItemHeight(i);
    return total;
}

AnsiString TcxCustomComboBoxListBox::GetItemText(int index) {
    TcxCustomComboBox* edit = ComboBox();
    // The list's own items are empty, so the text comes from the lookup items whenever there is
    // lookup data.
    if (edit && edit->LookupData()) return edit->LookupData()->GetItem(index);
    return TcxCustomEditListBox::GetItemText(index);
}

bool TcxCustomComboBoxListBox::DrawsItems() {
    bool draws = false;
    ForEachComboProperties(ComboBox(), [&](TcxCustomComboBoxProperties* p) { draws |= bool(p->OnDrawItem); });
    return draws;
}

bool TcxCustomComboBoxListBox::CustomDrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    TcxCustomComboBox* edit = ComboBox();
    bool drawn = false;
    ForEachComboProperties(edit, [&](TcxCustomComboBoxProperties* p) {
        if (!p->OnDrawItem) return;
        // A fresh wrapper around the list's canvas is made for each handler.
        TcxCanvas canvas(&Canvas());
        p->OnDrawItem(edit, &canvas, index, rect, state);
        drawn = true;
    });
    // false when neither properties holds OnDrawItem.
    return drawn;
}

void TcxCustomComboBoxListBox::AfterItemsSet() {
    defaultItemHeight_ = -1;
    // Variable rows only while some OnMeasureItem handler exists.
    SetStyle(MeasuresRows() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
    ApplyRowHeights();
}

void TcxCustomComboBoxListBox::ApplyRowHeights() {
    if (Style() == lbOwnerDrawFixed) {
        // Fixed style takes one height for all rows.
        SetItemHeight(GetItemHeight(0));
        return;
    }
    // Without a window there is nothing to send; CreateWnd applies the heights once the window
    // exists.
    if (!HandleAllocated()) return;
    const int count = Items().Count();
    for (int i = 0; i < count; ++i)
        SendMessageA(Handle(), LB_SETITEMHEIGHT, static_cast<WPARAM>(i), std::min(GetItemHeight(i), 255));
    // Rows above may have moved, so the whole list repaints.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TcxCustomComboBoxListBox::CreateWnd() {
    {
        // The items go back into the new window without a bar update for each.
        ++fillDepth_;
        // The scope guard lowers the depth again even when window creation throws.
        TScopeExit filled([this] { --fillDepth_; });
        TcxCustomEditListBox::CreateWnd();
    }
    // Per-row heights live in the window, so a new window needs them sent again.
    if (Style() == lbOwnerDrawVariable) ApplyRowHeights();
    // Runs after the depth is back down, so one sync covers every restored row.
    SyncScrollBars();
}

void TcxCustomComboBoxListBox::SyncScrollBars() {
    // fillDepth_ counts nested batches; only the outermost level lets a sync through.
    if (fillDepth_ == 0) TcxCustomEditListBox::SyncScrollBars();
}

void TcxCustomComboBoxListBox::FillItems(int count) {
    // The style first, while the window may still be empty: a change of style makes it anew.
    defaultItemHeight_ = -1;
    // The style is chosen before the count check, so a changed handler takes effect even when the
    // count stays the same.
    SetStyle(MeasuresRows() ? lbOwnerDrawVariable : lbOwnerDrawFixed);
    const int current = Items().Count();
    // Same count: no rows are added or removed.
    if (count == current) return;
    {
        ++fillDepth_;
        TScopeExit filled([this] { --fillDepth_; });
        const bool window = HandleAllocated();
        if (window) {
            // Repainting stops for the whole batch.
            SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
            // Storage is reserved only for added rows: going from 10 to 1000 rows reserves 990.
            if (count > current) SendMessageA(Handle(), LB_INITSTORAGE, static_cast<WPARAM>(count - current), 0);
        }
        // Redraw is restored on every exit; the handle is checked again because the window may be
        // gone by then.
        TScopeExit redraw([this, window] {
            if (window && HandleAllocated()) {
                SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
                InvalidateRect(Handle(), nullptr, TRUE);
            }
        });
        SetItemCount(count);
    }
    // Both guards have run, so this sync is not skipped unless an outer batch is still open.
    SyncScrollBars();
}

void TcxCustomComboBoxListBox::SetItemIndex(int value) {
    // A change from code, not from the pointer, makes the next move over the list be dropped, so a
    // pointer resting on another row does not take the selection away.
    if (!hotTracking_)
        if (TcxCustomComboBox* edit = ComboBox()) edit->IgnoreNextMouseMove = true;
    TcxCustomEditListBox::SetItemIndex(value);
}

void TcxCustomComboBoxListBox::MouseMove(TShiftState shift, int x, int y) {
    TcxCustomComboBox* edit = ComboBox();
    // The capture is taken in WndProc on a left press, so holding it means a press is in progress.
    const bool pressed = HandleAllocated() && GetCapture() == Handle();
    // A move while a press is tracked is the user's own, never one to ignore.
    if (edit && edit->IgnoreNextMouseMove) {
        edit->IgnoreNextMouseMove = false;
        // The flag is consumed either way; without a press the move is dropped entirely.
        if (!pressed) return;
    }
    hotTracking_ = true;
    // The destructor clears hotTracking_ on both returns below.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{hotTracking_};
    if (pressed) {
        // A press on the list (or dragged in from the editor): the item under the pointer.
        const int index = ItemAtPos(TPoint{x, y});
        // -1 (no row under the pointer) and the current row change nothing.
        if (index >= 0 && index != ItemIndex()) SetItemIndex(index);
        return;
    }
    // Without a press the base class's hover handling applies.
    TcxCustomEditListBox::MouseMove(shift, x, y);
}

void TcxCustomComboBoxListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TcxCustomEditListBox::MouseUp(button, shift, x, y);
    // Only a left release chooses an item.
    if (button != mbLeft || !HandleAllocated()) return;
    const bool captured = GetCapture() == Handle();
    // Frees the capture taken on the press.
    if (captured) ReleaseCapture();
    const int index = ItemAtPos(TPoint{x, y});
    // A release outside every row leaves the list open.
    if (index < 0) return;
    hotTracking_ = true;
    SetItemIndex(index);
    hotTracking_ = false;
    // The item is set first, so CloseUp with crAccept sees the chosen row.
    if (TcxCustomComboBox* edit = ComboBox()) edit->CloseUp(crAccept);
}

LRESULT TcxCustomComboBoxListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The list never takes the focus from the editor: it tracks the press itself.
        const int index = ItemAtPos(TPoint{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        if (index >= 0 && index != ItemIndex()) {
            hotTracking_ = true;
            SetItemIndex(index);
            hotTracking_ = false;
        }
        // With the capture, moves and the release reach the list even outside it.
        SetCapture(Handle());
        // Clears a flag left by an earlier change from code, so the first drag move is followed.
        if (TcxCustomComboBox* edit = ComboBox()) edit->IgnoreNextMouseMove = false;
        // Returning here keeps the message from the base window procedure.
        return 0;
    }
    case WM_LBUTTONUP:
        return 0;
    case WM_SIZE: {
        const LRESULT result = TcxCustomEditListBox::WndProc(message, wParam, lParam);
        const int width = LOWORD(lParam);
        // Owner-drawn rows fill the whole width: a new width repaints them all. (The corner
        // between two bars is repainted by the inner list box itself.)
        if (HandleAllocated() && width != lastWidth_ && lastWidth_ >= 0 && DrawsItems())
            InvalidateRect(Handle(), nullptr, TRUE);
        // lastWidth_ starts at -1, so the first size never forces a repaint.
        lastWidth_ = width;
        return result;
    }
    default:
        return TcxCustomEditListBox::WndProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------

TcxCustomComboBoxListBox* TcxComboBoxLookupData::ComboList() const {
    // nullptr when the list is of another class.
    return dynamic_cast<TcxCustomComboBoxListBox*>(List());
}

int TcxComboBoxLookupData::WidestItem() {
    TcxCustomComboBoxListBox* list = ComboList();
    if (!list) return 0;
    TcxCanvas& canvas = *GetSharedScreenCanvas();
    // The list's font, so measured widths match what the list shows.
    canvas.AssignFont(list->Font());
    canvas.Canvas()->RequiredState(true, false, false);
    HDC dc = canvas.Handle();
    int widest = 0;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        const AnsiString& text = GetItem(i);
        SIZE size{};
        // Empty texts and failed measurements add nothing; with no items the result is 0.
        if (!text.empty() && GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size))
            widest = std::max(widest, static_cast<int>(size.cx));
    }
    return widest;
}

void TcxComboBoxLookupData::SyncListItemCount() {
    TcxCustomComboBoxListBox* list = ComboList();
    // Without a combo list the base class fills the list.
    if (!list) return TcxCustomTextEditLookupData::SyncListItemCount();
    // The list serves this lookup's editor, whatever window holds it.
    list->SetEdit(dynamic_cast<TcxCustomEdit*>(Side));
    list->FillItems(GetItemCount());
}

TcxComboListMeasure TcxComboBoxLookupData::Measure() {
    TcxComboListMeasure measure;
    measure.ItemCount = GetItemCount();
    TcxCustomComboBoxListBox* list = ComboList();
    auto* properties = Side ? dynamic_cast<TcxCustomComboBoxProperties*>(Side->LookupProperties()) : nullptr;
    // 8 rows when there are no combo properties.
    measure.DropDownRows = properties ? properties->DropDownRows() : 8;
    if (list) {
        if (list->MeasuresRows())
            measure.RowHeight = [list](int index) { return list->GetItemHeight(index); };
        else {
            const int height = list->GetItemHeight(0);
            // A fixed height is read once and captured; with no list, RowHeight stays empty and
            // the sizing reads every row as 0.
            measure.RowHeight = [height](int) { return height; };
        }
    }
    measure.WidestItem = WidestItem();
    measure.VScrollWidth = GetSystemMetric(SM_CXVSCROLL);
    measure.HScrollHeight = GetSystemMetric(SM_CYHSCROLL);
    return measure;
}

TcxComboListSize TcxComboBoxLookupData::CalculateListSize(TSize limit) {
    const TcxComboListSize size = CalculateComboListSize(Measure(), limit);
    // Kept for PlaceList.
    scrollWidth_ = size.ScrollWidth;
    return size;
}

void TcxComboBoxLookupData::PlaceList(const TRect& bounds) {
    TcxCustomComboBoxListBox* list = ComboList();
    if (!list) return TcxCustomTextEditLookupData::PlaceList(bounds);
    // With no earlier calculation it uses the same widest-plus-4 rule as the sizing.
    if (scrollWidth_ < 0) scrollWidth_ = WidestItem() + 4;
    // Without a horizontal extent while the size changes: a list that needs no bar at its new
    // size must not keep both bars, each one shrinking the room the other needs.
    if (list->HandleAllocated()) SendMessageA(list->Handle(), LB_SETHORIZONTALEXTENT, 0, 0);
    list->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // An extent that fits the client area scrolls nothing; Wine would still show a bar for one
    // exactly as wide.
    RECT client{};
    // Scroll width 200 in a client 200 wide sets nothing; 201 sets it.
    if (list->HandleAllocated() && GetClientRect(list->Handle(), &client) && scrollWidth_ > client.right)
        list->SetScrollWidth(scrollWidth_);
}

bool TcxComboBoxLookupData::SnapListSize(int& width, int& height, int heightLimit) {
    // Without a combo list the sizes stay as given.
    if (!ComboList()) return true;
    const TcxComboRowSnap snap = SnapComboListToRows(Measure(), TSize{width, height}, heightLimit);
    // Only the height is snapped; the width stays as requested.
    height = snap.Height;
    return true;
}

void TcxComboBoxLookupData::SelectNextItem() {
    const int count = GetItemCount();
    if (count == 0) return;
    // Wraps: with 5 items key 4 goes to 0, and key -1 goes to 0.
    const int next = CurrentKey() + 1 >= count ? 0 : CurrentKey() + 1;
    ChangeCurrentKey(next);
}
