/*
 * Implements the check box's settings, where three values map an edit value to the checked,
 * unchecked or grayed state, each with a display text. Most setters go through Store, which
 * notifies only on a real change. GetState is the pivot: display conversion, display text, display
 * comparison and the filter helper all turn a value into a state through it. The filter helper
 * shows a check box as a two-item fixed combo list and maps the chosen text back to a value. The
 * unit's start registers the properties class and the filter helper and builds the check-mark
 * mask; its end frees the mask and unregisters the helper.
 */
#include "ui/editors/CheckBox.h"

#include "platform/core/Components.h"
#include "platform/core/Filer.h"
#include "platform/core/Strings.h"
#include "ui/core/PainterResources.h"
#include "ui/editors/TextEdit.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditorStrings.h"
#include "ui/editors/framework/Variants.h"

const char* const CheckBoxStateNames[3] = {"cbsUnchecked", "cbsChecked", "cbsGrayed"};
// Follows the order of TcxCheckBoxNullValueShowingStyle, so an enum value indexes its own name.
const char* const CheckBoxNullStyleNames[3] = {"nssUnchecked", "nssInactive", "nssGrayedChecked"};

namespace {
// Owned here from CheckBoxUnitInitialize to CheckBoxUnitFinalize; CheckBoxMarkMask hands out a
// pointer that does not own it.
std::unique_ptr<TBitmap> markMask;

// The mask from the system's check-box strip: its first cell (unchecked) against its second
// (checked), both of the painter's check-box size.
std::unique_ptr<TBitmap> MakeMarkMask() {
    // Both cells are compared at this size. For a 13 by 13 box, pixel (x, y) of the first cell is
    // compared with pixel (x + 13, y) of the second.
    const TSize size = MeasureSystemCheckBoxSize();
    auto mask = std::make_unique<TBitmap>(size.cx, size.cy);
    HDC maskDC = mask->Canvas().Handle();
    RECT all{0, 0, size.cx, size.cy};
    // The mask starts all white, so only pixels that differ between the two cells turn black.
    FillRect(maskDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBITMAP strip = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32759)); // OBM_CHECKBOXES
    // A failed load returns the all-white mask rather than nullptr, so the unit still has a mask
    // after it starts.
    if (!strip) return mask;
    HDC stripDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(stripDC, strip);
    // Reads pixel by pixel with GetPixel; this runs once, at the unit's start.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetPixel(stripDC, x, y) != GetPixel(stripDC, x + size.cx, y))
                SetPixel(maskDC, x, y, RGB(0, 0, 0));
    // The DC's first bitmap goes back in before the DC and the strip are deleted, because GDI
    // won't delete a bitmap that is still selected into a DC.
    SelectObject(stripDC, old);
    DeleteDC(stripDC);
    DeleteObject(strip);
    return mask;
}
} // namespace

TBitmap* CheckBoxMarkMask() {
    return markMask.get();
}

// ---------------------------------------------------------------------------------------------
TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), displayChecked_(AnsiToWide(cxSEditCheckBoxChecked)),
      displayGrayed_(AnsiToWide(cxSEditCheckBoxGrayed)),
      displayUnchecked_(AnsiToWide(cxSEditCheckBoxUnchecked)) {}

TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() = default;

// The shared setter path. An equal value returns early, so setting a property to what it already
// holds raises no change. T needs == and assignment.
template <class T> void TcxCustomCheckBoxProperties::Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    NotifyChanged();
}

// The properties are not a component, so the loading state comes from the component
// FindOwningComponent returns. With no such component, the properties are not loading.
bool TcxCustomCheckBoxProperties::IsLoading() const {
    TComponent* owner = FindOwningComponent(const_cast<TcxCustomCheckBoxProperties*>(this));
    return owner && owner->HasState(csLoading);
}

void TcxCustomCheckBoxProperties::SetAllowGrayed(bool value) {
    Store(allowGrayed_, value);
}

void TcxCustomCheckBoxProperties::SetCaption(const AnsiString& value) {
    // This is set even when the caption is unchanged and is never cleared here. Once set, Assign
    // copies the caption from this object.
    captionAssigned_ = true;
    Store(caption_, value);
}

void TcxCustomCheckBoxProperties::SetDisplayChecked(const WideString& value) {
    Store(displayChecked_, value);
}

void TcxCustomCheckBoxProperties::SetDisplayGrayed(const WideString& value) {
    Store(displayGrayed_, value);
}

void TcxCustomCheckBoxProperties::SetDisplayUnchecked(const WideString& value) {
    Store(displayUnchecked_, value);
}

void TcxCustomCheckBoxProperties::SetFullFocusRect(bool value) {
    Store(fullFocusRect_, value);
}

// The bitmap is made on first read, so HasGlyph stays false until something reads or assigns a
// glyph. Its OnChange routes every edit of the bitmap to NotifyChanged.
TBitmap* TcxCustomCheckBoxProperties::Glyph() {
    if (!glyph_) {
        glyph_ = std::make_unique<TBitmap>();
        glyph_->OnChange = [this](TObject* sender) { GlyphChanged(sender); };
    }
    return glyph_.get();
}

void TcxCustomCheckBoxProperties::GlyphChanged(TObject*) {
    NotifyChanged();
}

void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* value) {
    // Clearing an absent glyph does nothing and raises no change.
    if (!value) {
        if (!glyph_) return;
        glyph_.reset();
        NotifyChanged();
        return;
    }
    // Assigning into the glyph fires its OnChange, which notifies.
    Glyph()->Assign(*value);
}

// Without a glyph the count has no visible effect, so the number is only stored.
void TcxCustomCheckBoxProperties::SetGlyphCount(int value) {
    if (value == glyphCount_) return;
    glyphCount_ = value;
    if (glyph_) NotifyChanged();
}

void TcxCustomCheckBoxProperties::SetMultiLine(bool value) {
    Store(multiLine_, value);
}

void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle value) {
    Store(nullStyle_, value);
}

void TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool value) {
    Store(useAlignmentWhenInplace_, value);
}

// While loading, anything is accepted, so the values can be restored in any order even if they
// overlap for a moment. Otherwise a value equal to any of the three is refused, including the one
// being replaced. With the defaults true, Null and false, SetValueChecked(false) is refused
// because it equals the unchecked value.
bool TcxCustomCheckBoxProperties::AcceptsValue(const Variant& value, bool nullAllowed) const {
    if (IsLoading()) return true;
    if (value.IsNull() && !nullAllowed) return false;
    return !VarEqualsForEdit(value, valueChecked_) && !VarEqualsForEdit(value, valueGrayed_) &&
           !VarEqualsForEdit(value, valueUnchecked_);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& value) {
    // A refused value is dropped quietly, with no notification.
    if (!AcceptsValue(value, false)) return;
    valueChecked_ = value;
    NotifyChanged();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& value) {
    if (!AcceptsValue(value, true)) return;
    valueGrayed_ = value;
    NotifyChanged();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& value) {
    if (!AcceptsValue(value, false)) return;
    valueUnchecked_ = value;
    NotifyChanged();
}

bool TcxCustomCheckBoxProperties::IsDisplayCheckedStored() const {
    // The default is the resource text, so only a changed text is written out.
    return displayChecked_ != AnsiToWide(cxSEditCheckBoxChecked);
}

bool TcxCustomCheckBoxProperties::IsDisplayGrayedStored() const {
    return displayGrayed_ != AnsiToWide(cxSEditCheckBoxGrayed);
}

bool TcxCustomCheckBoxProperties::IsDisplayUncheckedStored() const {
    return displayUnchecked_ != AnsiToWide(cxSEditCheckBoxUnchecked);
}

bool TcxCustomCheckBoxProperties::IsValueCheckedStored() const {
    // Compares type as well as value against the constructor's default of true.
    return !VarSameTypeAndValue(valueChecked_, Variant(true));
}

bool TcxCustomCheckBoxProperties::IsValueUncheckedStored() const {
    return !VarSameTypeAndValue(valueUnchecked_, Variant(false));
}

void TcxCustomCheckBoxProperties::Assign(TPersistent* source) {
    auto* properties = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
    // A source that is not a check box, or this object itself, copies only the base part.
    if (!properties || properties == this) {
        TcxCustomEditProperties::Assign(source);
        return;
    }
    // One update batches all the notifications. The guard's destructor ends it even if a setter
    // throws.
    BeginUpdate();
    struct TEnd {
        TcxCustomEditProperties* p;
        ~TEnd() { p->EndUpdate(); }
    } end{this};
    TcxCustomEditProperties::Assign(source);
    SetAllowGrayed(properties->AllowGrayed());
    // The caption is copied only if the source ever set one, so a source with the default caption
    // leaves this one alone.
    if (properties->IsCaptionAssigned()) SetCaption(properties->Caption());
    SetDisplayChecked(properties->DisplayChecked());
    SetDisplayGrayed(properties->DisplayGrayed());
    SetDisplayUnchecked(properties->DisplayUnchecked());
    SetFullFocusRect(properties->FullFocusRect());
    // A source with no glyph passes nullptr, which frees this object's glyph.
    SetGlyph(properties->glyph_.get());
    SetGlyphCount(properties->GlyphCount());
    SetMultiLine(properties->MultiLine());
    SetNullStyle(properties->NullStyle());
    SetUseAlignmentWhenInplace(properties->UseAlignmentWhenInplace());
    const Variant& checked = properties->ValueChecked();
    const Variant& grayed = properties->ValueGrayed();
    const Variant& unchecked = properties->ValueUnchecked();
    // The three values skip the setters. Copied one at a time, a new value could collide with an
    // old one still in place and be refused: to swap checked and unchecked, SetValueChecked(false)
    // would fail while valueUnchecked_ still holds false. So they are checked as a set and either
    // all taken or all kept.
    if (!checked.IsNull() && !unchecked.IsNull() && !VarEqualsForEdit(checked, grayed) &&
        !VarEqualsForEdit(checked, unchecked) && !VarEqualsForEdit(grayed, unchecked)) {
        valueChecked_ = checked;
        valueGrayed_ = grayed;
        valueUnchecked_ = unchecked;
        NotifyChanged();
    }
}

void TcxCustomCheckBoxProperties::DefineProperties(TFiler* filer) {
    TcxCustomEditProperties::DefineProperties(filer);
    // Reading the legacy entry through SetCaption also marks the caption as assigned.
    filer->DefineProperty(
        "Caption", [this](TReader& reader) { SetCaption(reader.ReadText()); }, nullptr, false);
}

// Checked is tested first, so it wins if the checked and unchecked values compare equal. Any value
// that matches neither reads as grayed, whatever valueGrayed_ holds.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetState(const Variant& value) const {
    if (VarEqualsForEdit(value, valueChecked_)) return cbsChecked;
    if (VarEqualsForEdit(value, valueUnchecked_)) return cbsUnchecked;
    return cbsGrayed;
}

// Every state other than checked and unchecked maps to the grayed value, which may be Null.
const Variant& TcxCustomCheckBoxProperties::StateToValue(TcxCheckBoxState state) const {
    switch (state) {
    case cbsChecked:
        return valueChecked_;
    case cbsUnchecked:
        return valueUnchecked_;
    default:
        return valueGrayed_;
    }
}

WideString TcxCustomCheckBoxProperties::StateDisplayText(TcxCheckBoxState state) const {
    switch (state) {
    case cbsChecked:
        return displayChecked_;
    case cbsUnchecked:
        return displayUnchecked_;
    default:
        return displayGrayed_;
    }
}

bool TcxCustomCheckBoxProperties::UsesGlyph() const {
    // A strip narrower than its count has no cell of a pixel: the box is drawn as without one.
    return glyph_ && !glyph_->Empty() && glyphCount_ > 0 && glyph_->Width() >= glyphCount_;
}

void TcxCustomCheckBoxProperties::EditValueToDisplay(const Variant& editValue, Variant& displayValue, bool) {
    // The display value is the state's number, not a text. The focus flag is ignored.
    displayValue = Variant(static_cast<int>(GetState(editValue)));
}

WideString TcxCustomCheckBoxProperties::FormatDisplayText(const Variant& value) {
    return StateDisplayText(GetState(value));
}

bool TcxCustomCheckBoxProperties::SameDisplayValue(const Variant& a, const Variant& b) {
    // Two values show the same when they map to the same state; for example, two different
    // unmatched values both read as grayed.
    return GetState(a) == GetState(b);
}

// Stricter than GetState: the value must match one of the three in type and value. So a value
// GetState shows as grayed can still be invalid.
bool TcxCustomCheckBoxProperties::IsEditValueValid(const Variant& value) {
    return VarSameTypeAndValue(value, valueChecked_) || VarSameTypeAndValue(value, valueGrayed_) ||
           VarSameTypeAndValue(value, valueUnchecked_);
}

// ---------------------------------------------------------------------------------------------
void TcxFilterCheckBoxHelper::ListFilterOperators(TcxValueTypeClass, TcxFilterOperators& operators,
                                                  bool) const {
    // Exactly these four operator bits are offered, whatever the value type or the extended flag.
    operators.reset();
    for (size_t bit : {1, 2, 9, 10})
        operators.set(bit);
}

// items must have room for two. Both texts go through FormatDisplayText, so they follow the
// current display texts.
void TcxFilterCheckBoxHelper::GetFilterItems(TcxCustomCheckBoxProperties* properties, WideString items[2]) {
    items[0] = properties->FormatDisplayText(properties->ValueChecked());
    items[1] = properties->FormatDisplayText(properties->ValueUnchecked());
}

// Grayed, which includes any value matching neither of the two, gives -1 because the list has no
// grayed item.
int TcxFilterCheckBoxHelper::FilterItemIndex(TcxCustomCheckBoxProperties* properties, const Variant& value) {
    switch (properties->GetState(value)) {
    case cbsChecked:
        return 0;
    case cbsUnchecked:
        return 1;
    default:
        return -1;
    }
}

Variant TcxFilterCheckBoxHelper::FilterItemValue(TcxCustomCheckBoxProperties* properties, int itemIndex) {
    if (itemIndex == 0) return properties->ValueChecked();
    if (itemIndex == 1) return properties->ValueUnchecked();
    // Any index other than 0 or 1 reads back as Null.
    return Variant::Null();
}

void TcxFilterCheckBoxHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                    TcxCustomEditProperties* source, bool keepButtons) const {
    auto* checkBox = dynamic_cast<TcxCustomCheckBoxProperties*>(source);
    auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(properties);
    if (!checkBox || !combo) return TcxFilterComboBoxHelper::SetUpFilterProperties(properties, source, keepButtons);
    // Nothing of a check box's settings serves a combo box (its missing buttons would take the
    // drop-down button away): the combo box's own settings are prepared, then given the list.
    TcxFilterComboBoxHelper::SetUpFilterProperties(properties, properties, keepButtons);
    WideString items[2];
    GetFilterItems(checkBox, items);
    TcxPropertiesUpdateScope update(combo);
    // The list is rebuilt from scratch, so texts from an earlier setup don't linger.
    combo->Items()->Clear();
    for (const WideString& item : items)
        combo->Items()->Add(WideToAnsi(item));
    // A fixed list lets the user pick only one of the two texts.
    combo->SetDropDownListStyle(lsFixedList);
}

void TcxFilterCheckBoxHelper::PutFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                             const Variant& value) const {
    auto* checkBox = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
    if (!checkBox) return TcxCustomFilterEditHelper::PutFilterValue(edit, properties, value);
    WideString items[2];
    GetFilterItems(checkBox, items);
    const int index = FilterItemIndex(checkBox, value);
    // A negative index writes an empty string; the guard also keeps items from being read at -1.
    edit->SetEditValue(Variant(index < 0 ? AnsiString() : WideToAnsi(items[index])));
    // A list editor selects the item itself.
    if (auto* list = dynamic_cast<TcxCustomTextEdit*>(edit)) list->SetItemIndexValue(index);
}

void TcxFilterCheckBoxHelper::ReadFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                              WideString& displayText, Variant& value) const {
    auto* checkBox = dynamic_cast<TcxCustomCheckBoxProperties*>(properties);
    if (!checkBox) return TcxCustomFilterEditHelper::ReadFilterValue(edit, properties, displayText, value);
    const Variant shown = edit->EditValue();
    // A non-string edit value reads as an empty text.
    displayText = shown.IsString() ? AnsiToWide(shown.AsAnsiString()) : WideString();
    WideString items[2];
    GetFilterItems(checkBox, items);
    int index = -1;
    // The text must match an item exactly. If both display texts are equal, the checked item wins
    // because it is tested first.
    if (!displayText.empty()) index = displayText == items[0] ? 0 : displayText == items[1] ? 1 : -1;
    value = FilterItemValue(checkBox, index);
    // Text that matches no item is cleared along with the Null value, so no stray text is kept.
    if (index < 0) displayText.clear();
}

// ---------------------------------------------------------------------------------------------
void CheckBoxUnitInitialize() {
    // Registration comes first; the mask is built last, from the system strip.
    GetEditPropertiesClassList()->Register(
        TcxCheckBoxProperties::StaticClass(),
        "CheckBox|Represents a check box control that allows selecting an option");
    GetFilterEditsController()->Register(TcxCheckBoxProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterCheckBoxHelper>());
    markMask = MakeMarkMask();
}

void CheckBoxUnitFinalize() {
    // The properties' registry goes with the base editor unit.
    markMask.reset();
    // Unregisters only while the controller still exists, so this end does not depend on the order
    // in which units finish.
    if (FilterEditsControllerExists())
        GetFilterEditsController()->Unregister(TcxCheckBoxProperties::StaticClass(),
                                               FilterEditHelperClass<TcxFilterCheckBoxHelper>());
}
