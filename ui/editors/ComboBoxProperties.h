#pragma once
// The combo box's settings: the list style that chooses the editing style, the rows shown, the
// row height and the owner-drawing events, and the published names that map onto the drop-down
// and lookup settings (DropDownWidth is PopupWidth, Items the lookup items, and so on).
#include <functional>

#include "platform/forms/ListBox.h"
#include "ui/editors/DropDownEditProperties.h"

class TcxCanvas;
class TcxCustomEdit;

enum TcxEditDropDownListStyle { lsEditFixedList, lsEditList, lsFixedList };

// Draws an item: the editor (nullptr for a value painted without one), the canvas, the item's
// index, its rectangle and state.
using TcxEditDrawItemEvent = std::function<void(TcxCustomEdit* AControl, TcxCanvas* ACanvas, int AIndex,
                                                const TRect& ARect, TOwnerDrawState AState)>;
// Asks an item's height: the editor, the item's index, the height to change.
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TcxCustomComboBoxProperties : public TcxCustomDropDownEditProperties {
public:
    VZ_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
    explicit TcxCustomComboBoxProperties(TPersistent* owner = nullptr);

    TcxEditDropDownListStyle DropDownListStyle() const { return dropDownListStyle_; }
    void SetDropDownListStyle(TcxEditDropDownListStyle value);
    // Values of 0 or less are ignored.
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int value);
    // 0 keeps the list's own row height.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    bool Revertable = false;
    TcxEditDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    // --- published names
    bool DropDownAutoWidth() const { return PopupAutoSize; }
    void SetDropDownAutoWidth(bool value);
    bool DropDownSizeable() const { return PopupSizeable(); }
    void SetDropDownSizeable(bool value) { SetPopupSizeable(value); }
    int DropDownWidth() const { return PopupWidth(); }
    void SetDropDownWidth(int value) { SetPopupWidth(value); }
    TStrings* Items() const { return LookupItems(); }
    void SetItems(TStrings* value) { SetLookupItems(value); }
    bool Sorted() const { return LookupItemsSorted(); }
    void SetSorted(bool value) { SetLookupItemsSorted(value); }

    // --- overrides
    void Assign(TPersistent* source) override;
    TcxTextEditingStyle GetEditingStyle() override;
    int GetLookupPageSize() override { return dropDownRows_; }
    TClass LookupDataClass() override;
    TClass PopupWindowClass() override;
    bool OpensOnTextClick() override { return dropDownListStyle_ == lsFixedList; }
    TcxCustomEditViewDataClass ViewDataClass() const override;
    TClass EditClass() const override; // TcxComboBox
    TcxContainerViewInfoClass ViewInfoClass() const override;

private:
    TcxEditDropDownListStyle dropDownListStyle_ = lsEditList;
    int dropDownRows_ = 8;
    int itemHeight_ = 0;
};

// The published combo box settings.
class TcxComboBoxProperties : public TcxCustomComboBoxProperties {
public:
    VZ_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties)
    explicit TcxComboBoxProperties(TPersistent* owner = nullptr) : TcxCustomComboBoxProperties(owner) {}
};

// How filters use a combo box: a free-text list without glyph, eight rows, no drop-down on typing.
class TcxFilterComboBoxHelper : public TcxFilterMaskEditHelper {
public:
    VZ_CLASS(TcxFilterComboBoxHelper, TcxFilterMaskEditHelper)
    // TcxComboBox.
    TClass FilterEditorClass() const override;
    // The drop-down button stays: without it the filter's list could not open.
    bool KeepsButtons() const override { return true; }
    void SetUpFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* source,
                               bool keepButtons) const override;
};
