/*
 * Keeps the drop-down editors' settings. Setters notify only on a real change, and the size
 * setters clamp against the minimums. A rule keeps the drop-down button's kind in step with its
 * glyph. NotifyChanged runs that rule before passing the change on, so the notifying setters,
 * Assign and SetButtonGlyph all end with the button's kind matching its glyph. The drop-down
 * button is found through DropDownButtonIndex, and each access checks that index against the count
 * of Buttons first.
 */
#include "ui/editors/DropDownEditProperties.h"

#include <algorithm>

#include "ui/editors/DropDownEdit.h"
#include "ui/editors/DropDownEditPopup.h"
#include "ui/editors/DropDownEditViewData.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/ScopeExit.h"

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
    // The properties start with one button of kind bkDown; with DropDownButtonIndex's default of
    // 0, it is the drop-down button.
    Buttons()->Add()->SetKind(bkDown);
}

TcxCustomDropDownEditProperties::~TcxCustomDropDownEditProperties() = default;

namespace {
// Assigns value and reports whether it differed, so a setter calls NotifyChanged only on a real
// change; storing the same value twice notifies at most once.
template <class T> bool Store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}
} // namespace

void TcxCustomDropDownEditProperties::SetKeepButtonDownWhileOpen(bool value) {
    if (Store(keepButtonDownWhileOpen_, value)) NotifyChanged();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool value) {
    if (Store(popupClientEdge_, value)) NotifyChanged();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool value) {
    if (Store(popupSizeable_, value)) NotifyChanged();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool value) {
    if (Store(popupSysPanelStyle_, value)) NotifyChanged();
}

void TcxCustomDropDownEditProperties::SetPopupHorzAlign(TcxPopupEditHorzAlignment value) {
    if (Store(popupHorzAlign_, value)) NotifyChanged();
}

// Raises the height to the minimum without notifying: with a minimum of 100, SetPopupHeight(50)
// stores 100.
void TcxCustomDropDownEditProperties::SetPopupHeight(int value) {
    popupHeight_ = std::max(value, popupMinHeight_);
}

// A negative minimum becomes 0, and the current height then passes through SetPopupHeight again.
// Raising the minimum from 100 to 300 lifts a height of 200 to 300, while lowering it leaves the
// height as it is.
void TcxCustomDropDownEditProperties::SetPopupMinHeight(int value) {
    popupMinHeight_ = std::max(value, 0);
    SetPopupHeight(popupHeight_);
}

// The current width passes through SetPopupWidth again, so a width of 0 stays 0 whatever the new
// minimum.
void TcxCustomDropDownEditProperties::SetPopupMinWidth(int value) {
    popupMinWidth_ = std::max(value, 0);
    SetPopupWidth(popupWidth_);
}

// With a minimum of 100: -5 gives 0, 0 stays 0, 50 gives 100 and 300 stays 300.
void TcxCustomDropDownEditProperties::SetPopupWidth(int value) {
    if (value < 0) value = 0;
    // 0 stands for the editor's width and is kept.
    if (value > 0 && value < popupMinWidth_) value = popupMinWidth_;
    popupWidth_ = value;
}

// pehaLeft, and any value other than centre or right, gives taLeftJustify.
TAlignment TcxCustomDropDownEditProperties::PopupAlignment() const {
    switch (popupHorzAlign_) {
    case pehaCenter:
        return taCenter;
    case pehaRight:
        return taRightJustify;
    default:
        return taLeftJustify;
    }
}

void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment value) {
    // The inverse mapping: anything but taCenter or taRightJustify becomes pehaLeft, and the
    // change goes through SetPopupHorzAlign, so it notifies only when it differs.
    SetPopupHorzAlign(value == taCenter ? pehaCenter : value == taRightJustify ? pehaRight : pehaLeft);
}

TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() {
    const int index = DropDownButtonIndex();
    if (index < 0 || index >= Buttons()->Count()) return nullptr;
    return Buttons()->GetItem(index)->Glyph();
}

// Does nothing when DropDownButtonIndex is out of range. Otherwise it sets the glyph and applies
// the glyph rule at once, so the button's kind follows the new glyph.
void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* value) {
    const int index = DropDownButtonIndex();
    if (index < 0 || index >= Buttons()->Count()) return;
    TcxPropertiesUpdateScope update(this);
    Buttons()->GetItem(index)->SetGlyph(value);
    ApplyButtonGlyphRule();
}

// A glyph counts as usable only when the button has one and it is not empty. bkDown with a usable
// glyph becomes bkGlyph, bkGlyph without one becomes bkDown, and any other kind is left alone.
void TcxCustomDropDownEditProperties::ApplyButtonGlyphRule() {
    const int index = DropDownButtonIndex();
    if (applyingGlyphRule_ || index < 0 || index >= Buttons()->Count()) return;
    // While the rule runs, a nested call returns at once; TScopeExit clears the flag on every way
    // out.
    applyingGlyphRule_ = true;
    TScopeExit done([this] { applyingGlyphRule_ = false; });
    TcxEditButton* button = Buttons()->GetItem(index);
    const bool usable = button->HasGlyph() && !button->Glyph()->Empty();
    if (usable && button->Kind() == bkDown) button->SetKind(bkGlyph);
    if (!usable && button->Kind() == bkGlyph) button->SetKind(bkDown);
}

void TcxCustomDropDownEditProperties::NotifyChanged() {
    // The glyph rule runs before the base notification, so the listeners see the button's final
    // kind.
    ApplyButtonGlyphRule();
    TcxCustomMaskEditProperties::NotifyChanged();
}

TClass TcxCustomDropDownEditProperties::PopupWindowClass() {
    return TcxCustomEditPopupWindow::StaticClass();
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TcxCustomDropDownEditProperties*>(source);
    // A source of another class, or this object itself, gets only the base class's assignment.
    if (!other || other == this) {
        TcxCustomMaskEditProperties::Assign(source);
        return;
    }
    TcxPropertiesUpdateScope update(this);
    TcxCustomMaskEditProperties::Assign(source);
    ImmediateDropDown = other->ImmediateDropDown;
    ImmediatePopup = other->ImmediatePopup;
    SetKeepButtonDownWhileOpen(other->keepButtonDownWhileOpen_);
    PopupAutoSize = other->PopupAutoSize;
    SetPopupClientEdge(other->popupClientEdge_);
    PopupDirection = other->PopupDirection;
    // The minimums first, so that the sizes are not raised by the old ones.
    popupMinHeight_ = other->popupMinHeight_;
    popupMinWidth_ = other->popupMinWidth_;
    // The sizes are copied as they are, without clamping, so the source's sizes and minimums
    // arrive as one consistent set.
    popupHeight_ = other->popupHeight_;
    popupWidth_ = other->popupWidth_;
    SetPopupHorzAlign(other->popupHorzAlign_);
    SetPopupSizeable(other->popupSizeable_);
    SetPopupSysPanelStyle(other->popupSysPanelStyle_);
    PopupVertAlign = other->PopupVertAlign;
    PostPopupValueOnTab = other->PostPopupValueOnTab;
    OnCloseQuery = other->OnCloseQuery;
    OnCloseUp = other->OnCloseUp;
    OnInitPopup = other->OnInitPopup;
    OnPopup = other->OnPopup;
    OnFinalizePopup = other->OnFinalizePopup;
    // One final NotifyChanged covers the fields copied directly, which notify nothing on their
    // own.
    NotifyChanged();
}

TClass TcxCustomDropDownEditProperties::EditClass() const {
    return TcxCustomDropDownEdit::StaticClass();
}

TcxCustomEditViewDataClass TcxCustomDropDownEditProperties::ViewDataClass() const {
    return TcxCustomDropDownEditViewData::Class();
}
