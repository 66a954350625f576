/*
 * Holds the combo box's settings and the classes it builds with. Each setter stores a value and
 * notifies only on a real change. Assign copies within one update scope, and the filter helper
 * turns a combo into a plain free-text list.
 */
#include "ui/editors/ComboBoxProperties.h"

#include "ui/editors/ComboBox.h"
#include "ui/editors/ComboBoxListBox.h"

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {
    // A list sizes itself: no popup width, height or minimum unless one is given.
    BeginUpdate();
    // The four popup sizes go to 0 inside one update.
    SetPopupMinHeight(0);
    SetPopupMinWidth(0);
    SetPopupHeight(0);
    SetPopupWidth(0);
    EndUpdate(false);
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle value) {
    if (value == dropDownListStyle_) return;
    dropDownListStyle_ = value;
    NotifyChanged();
}

void TcxCustomComboBoxProperties::SetDropDownRows(int value) {
    // 0 or a negative count keeps the previous value, 8 at first.
    if (value <= 0 || value == dropDownRows_) return;
    dropDownRows_ = value;
    NotifyChanged();
}

void TcxCustomComboBoxProperties::SetItemHeight(int value) {
    // Any value is stored; GetItemHeight uses it only when above 0.
    if (value == itemHeight_) return;
    itemHeight_ = value;
    NotifyChanged();
}

void TcxCustomComboBoxProperties::SetDropDownAutoWidth(bool value) {
    if (value == PopupAutoSize) return;
    PopupAutoSize = value;
    NotifyChanged();
}

void TcxCustomComboBoxProperties::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TcxCustomComboBoxProperties*>(source);
    // A source of another class gets only the base class's copy.
    if (!other) return TcxCustomDropDownEditProperties::Assign(source);
    // The setters' NotifyChanged calls happen inside this scope.
    TcxPropertiesUpdateScope update(this);
    TcxCustomDropDownEditProperties::Assign(source);
    SetDropDownListStyle(other->dropDownListStyle_);
    SetDropDownRows(other->dropDownRows_);
    SetItemHeight(other->itemHeight_);
    Revertable = other->Revertable;
    // The handlers are copied, so both properties call the same targets.
    OnDrawItem = other->OnDrawItem;
    OnMeasureItem = other->OnMeasureItem;
}

TcxTextEditingStyle TcxCustomComboBoxProperties::GetEditingStyle() {
    switch (dropDownListStyle_) {
    // lsEditList, the default, maps to free text.
    case lsEditFixedList: return tesListText;
    case lsFixedList: return tesFixedList;
    default: return tesFreeText;
    }
}

TClass TcxCustomComboBoxProperties::LookupDataClass() {
    return TcxComboBoxLookupData::StaticClass();
}

TClass TcxCustomComboBoxProperties::PopupWindowClass() {
    return TcxComboBoxPopupWindow::StaticClass();
}

TClass TcxCustomComboBoxProperties::EditClass() const {
    return TcxComboBox::StaticClass();
}

TcxCustomEditViewDataClass TcxCustomComboBoxProperties::ViewDataClass() const {
    return TcxCustomComboBoxViewData::Class();
}

TcxContainerViewInfoClass TcxCustomComboBoxProperties::ViewInfoClass() const {
    return TcxCustomComboBoxViewInfo::Class();
}

// ---------------------------------------------------------------------------------------------

TClass TcxFilterComboBoxHelper::FilterEditorClass() const {
    return TcxComboBox::StaticClass();
}

void TcxFilterComboBoxHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                    TcxCustomEditProperties* source, bool keepButtons) const {
    TcxFilterMaskEditHelper::SetUpFilterProperties(properties, source, keepButtons);
    auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    if (!combo) return;
    combo->SetButtonGlyph(nullptr);
    // The setters skip values equal to the current ones, so only real changes notify.
    combo->SetDropDownRows(8);
    combo->SetDropDownListStyle(lsEditList);
    combo->ImmediateDropDown = false;
    combo->SetPopupAlignment(taLeftJustify);
    combo->Revertable = false;
}
