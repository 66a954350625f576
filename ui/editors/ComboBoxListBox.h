#pragma once
// The combo box's list and its lookup data. The list shows the combo box's items with the row
// height of its properties (each row asked through OnMeasureItem when there is a handler), draws
// them through OnDrawItem when there is one, chooses an item on a left-button release, and ignores
// the mouse move that follows an item index set from code. The lookup data sizes the list for the
// rows it shows and snaps a user's resize to whole rows.
//
// The list holds empty rows whose texts come from the lookup items; it learns its editor from the
// lookup data, which adds all rows in one batch (no repaint and no scroll-bar sync per row: a sync
// per row made a long list's opening take minutes). It chooses its style before the rows go in
// (owner-drawn variable only while an OnMeasureItem handler is set, the heights then set row by row
// with LB_SETITEMHEIGHT), tracks a press itself so that the list never takes the focus from the
// editor, and sets a horizontal extent only wider than its client area (Wine shows a bar for an
// extent exactly as wide).
#include "ui/editors/ComboBoxSizing.h"
#include "ui/editors/EditListBox.h"
#include "ui/editors/TextEditLookupData.h"

class TcxCustomComboBox;
class TcxCustomComboBoxProperties;

class TcxCustomComboBoxListBox : public TcxCustomEditListBox {
public:
    VZ_CLASS(TcxCustomComboBoxListBox, TcxCustomEditListBox)
    explicit TcxCustomComboBoxListBox(TComponent* owner);

    // The combo box served (nullptr when the list serves another editor or none).
    TcxCustomComboBox* ComboBox() const;
    TcxCustomComboBoxProperties* ComboProperties() const;

    // The properties' ItemHeight when positive, else the font's row height; then the handlers of
    // OnMeasureItem (the editor's properties, then its repository item's) may change it.
    int GetItemHeight(int index) override;
    // The sum of the first count rows' heights.
    int GetItemsHeight(int count) override;
    // The text of the lookup item (the list's own items stay empty).
    AnsiString GetItemText(int index) override;
    bool CustomDrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    // Reads the style and the row heights again: variable rows while OnMeasureItem is set.
    void AfterItemsSet() override;
    // From code: the next mouse move over the list is ignored.
    void SetItemIndex(int value) override;
    // Whether rows are measured one by one.
    bool MeasuresRows();
    // Whether OnDrawItem draws the rows.
    bool DrawsItems();
    // Sets the style for the rows, then count rows without a repaint or a bar update for each.
    void FillItems(int count);
    // Nothing while rows are being added.
    void SyncScrollBars() override;

protected:
    void CreateWnd() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    using TcxCustomEditListBox::WndProc;

private:
    void ApplyRowHeights();
    int DefaultItemHeight();

    int defaultItemHeight_ = -1; // read again at every refresh
    int fillDepth_ = 0;
    bool hotTracking_ = false;
    int lastWidth_ = -1;
};

// The list the combo box shows.
class TcxComboBoxListBox : public TcxCustomComboBoxListBox {
public:
    VZ_CLASS(TcxComboBoxListBox, TcxCustomComboBoxListBox)
    using TcxCustomComboBoxListBox::TcxCustomComboBoxListBox;
};

class TcxComboBoxLookupData : public TcxCustomTextEditLookupData {
public:
    VZ_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
    using TcxCustomTextEditLookupData::TcxCustomTextEditLookupData;

    TClass GetListBoxClass() override { return TcxComboBoxListBox::StaticClass(); }
    TcxCustomComboBoxListBox* ComboList() const;
    // The list's rows for every item, added in one batch.
    void SyncListItemCount() override;
    // What the list's size rules need: row heights, the widest item, the rows, the bars.
    TcxComboListMeasure Measure();
    // The list's size within limit; the widest item plus 4 becomes its scroll width.
    TcxComboListSize CalculateListSize(TSize limit);
    // Sets the bounds, then the scroll width of the last size calculation.
    void PlaceList(const TRect& bounds) override;
    // A user's resize of the list: the height snapped to whole rows within heightLimit.
    bool SnapListSize(int& width, int& height, int heightLimit);
    // The next item (the first after the last).
    void SelectNextItem();

private:
    int WidestItem();
    int scrollWidth_ = -1;
};
