/*
 * Holds the settings of a text editor and turns edit values into shown text. Each setter stores
 * its value and calls NotifyChanged only on a real change. The assigned-values flags record which
 * of display format, edit format and max length were set explicitly, so their getters fall back
 * first to the default values provider's presets and then to class defaults. Values are shown by
 * two paths: EditValueToDisplay calls FormatNumber, which calls GetEditFormatInfo, and
 * FormatDisplayText calls PrepareDisplayValue and then TransformDisplayText. The unit also
 * registers a filter helper, the property class and a window message.
 */
#include "ui/editors/TextEditProperties.h"

#include <optional>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FloatText.h"
#include "platform/core/FormatFloat.h"
#include "ui/editors/TextEdit.h"
#include "ui/editors/TextEditLookupData.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditorStrings.h"

namespace {
using TUpdateScope = TcxPropertiesUpdateScope;

// Stores a value and notifies only when it differs.
template <class T> void StoreChanged(TcxCustomEditProperties* properties, T& field, const T& value) {
    // The equality test means that setting the same value again raises no NotifyChanged.
    if (field == value) return;
    field = value;
    properties->NotifyChanged();
}
} // namespace

// --- assigned flags -------------------------------------------------------------------------------

void TcxTextEditPropertiesValues::SetDisplayFormat(bool value) {
    // Owner may be null; the flag still changes, but no one is notified.
    if (displayFormat_ == value) return;
    displayFormat_ = value;
    if (Owner) Owner->NotifyChanged();
}

void TcxTextEditPropertiesValues::SetEditFormat(bool value) {
    if (editFormat_ == value) return;
    editFormat_ = value;
    if (Owner) Owner->NotifyChanged();
}

// The three flag setters notify only when the flag actually flips.
void TcxTextEditPropertiesValues::SetMaxLength(bool value) {
    if (maxLength_ == value) return;
    maxLength_ = value;
    // A text-properties owner gets MaxLengthChanged rather than a plain NotifyChanged, so its
    // max-length reaction runs; any other owner gets NotifyChanged.
    if (auto* text = dynamic_cast<TcxCustomTextEditProperties*>(Owner)) text->MaxLengthChanged();
    else if (Owner) Owner->NotifyChanged();
}

void TcxTextEditPropertiesValues::ResetAssigned() {
    // The base reset and the three flag changes all run within one update scope of Owner.
    TUpdateScope update(Owner);
    TcxCustomEditPropertiesValues::ResetAssigned();
    SetDisplayFormat(false);
    SetEditFormat(false);
    SetMaxLength(false);
}

void TcxTextEditPropertiesValues::Assign(TPersistent* source) {
    TUpdateScope update(Owner);
    TcxCustomEditPropertiesValues::Assign(source);
    // The three text flags are copied only from a source of this exact values type; any other
    // source gets the base copy alone.
    if (auto* values = dynamic_cast<TcxTextEditPropertiesValues*>(source)) {
        SetDisplayFormat(values->displayFormat_);
        SetEditFormat(values->editFormat_);
        SetMaxLength(values->maxLength_);
    }
}

bool TcxTextEditPropertiesValues::IsDisplayFormatStored() {
    auto* owner = dynamic_cast<TcxCustomTextEditProperties*>(Owner);
    // With the flag set, DisplayFormat() returns the stored field, so an empty result means an
    // explicitly assigned empty format. Only this flag records that, so it is written out just in
    // that case and only when the owner publishes formats.
    return displayFormat_ && owner && owner->DisplayFormat().empty() && owner->PublishesFormats();
}

bool TcxTextEditPropertiesValues::IsEditFormatStored() {
    auto* owner = dynamic_cast<TcxCustomTextEditProperties*>(Owner);
    return editFormat_ && owner && owner->EditFormat().empty() && owner->PublishesFormats();
}

// --- properties -------------------------------------------------------------------------------------

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* owner) : TcxCustomEditProperties(owner) {
    lookupItems_ = std::make_unique<TStringList>();
    // Duplicate lookup items are kept, and any list change notifies these properties through
    // OnChange.
    lookupItems_->Duplicates = dupAccept;
    lookupItems_->OnChange = [this](TObject*) { NotifyChanged(); };
    if (TcxFormatController* controller = GetFormatController()) controller->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties() {
    if (TcxFormatController* controller = GetFormatController()) controller->RemoveListener(this);
    // The list is destroyed with the members after this body. Clearing OnChange keeps a change
    // notice raised then from reaching NotifyChanged on this object.
    lookupItems_->OnChange = nullptr;
}

void TcxCustomTextEditProperties::SetCharCase(TEditCharCase value) {
    StoreChanged(this, charCase_, value);
}

AnsiString TcxCustomTextEditProperties::DisplayFormat() {
    // Fallback order: the assigned field, then a non-empty provider preset, then the class
    // default.
    if (AssignedValues()->DisplayFormat()) return displayFormat_;
    if (DefaultValuesProvider()) {
        AnsiString preset = DefaultValuesProvider()->DisplayFormatPreset();
        if (!preset.empty()) return preset;
    }
    return GetDefaultDisplayFormat();
}

void TcxCustomTextEditProperties::SetDisplayFormat(const AnsiString& value) {
    // The early return needs both the assigned flag and equal text. Setting an unassigned property
    // to text equal to its default therefore still marks it assigned.
    if (AssignedValues()->DisplayFormat() && displayFormat_ == value) return;
    TUpdateScope update(this);
    displayFormat_ = value;
    AssignedValues()->SetDisplayFormat(true);
    DisplayFormatChanged();
}

void TcxCustomTextEditProperties::SetEchoMode(TcxEditEchoMode value) {
    StoreChanged(this, echoMode_, value);
}

AnsiString TcxCustomTextEditProperties::EditFormat() {
    bool isCurrency, useProviderText;
    AnsiString format;
    // The format comes from GetEditFormatInfo with no edit, so the in-place test treats the caller
    // as not in place. A provider text handler then yields an empty format.
    GetEditFormatInfo(isCurrency, useProviderText, format, nullptr);
    return format;
}

void TcxCustomTextEditProperties::SetEditFormat(const AnsiString& value) {
    if (AssignedValues()->EditFormat() && editFormat_ == value) return;
    TUpdateScope update(this);
    editFormat_ = value;
    AssignedValues()->SetEditFormat(true);
    NotifyChanged();
}

void TcxCustomTextEditProperties::SetHighlightListSelection(bool value) {
    if (highlightListSelection_ == value) return;
    highlightListSelection_ = value;
    // Outside the fixed-list style the value is stored without a notice.
    if (GetEditingStyle() == tesFixedList) NotifyChanged();
}

void TcxCustomTextEditProperties::SetNoTextEditing(bool value) {
    StoreChanged(this, noTextEditing_, value);
}

void TcxCustomTextEditProperties::SetHideSelection(bool value) {
    StoreChanged(this, hideSelection_, value);
}

void TcxCustomTextEditProperties::SetImeMode(TImeMode value) {
    StoreChanged(this, imeMode_, value);
}

void TcxCustomTextEditProperties::SetImeName(const AnsiString& value) {
    StoreChanged(this, imeName_, value);
}

void TcxCustomTextEditProperties::SetImmediateUpdateText(bool value) {
    StoreChanged(this, immediateUpdateText_, value);
}

void TcxCustomTextEditProperties::SetIncrementalSearch(bool value) {
    StoreChanged(this, incrementalSearch_, value);
}

int TcxCustomTextEditProperties::MaxLength() {
    // When unassigned, the limit is the provider's preset, or 0 with no provider.
    return AssignedValues()->MaxLength() ? maxLength_ : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(int value) {
    // Negative limits are clamped to 0 before the comparison. Setting -5 therefore stores 0 and
    // marks the limit assigned.
    if (value < 0) value = 0;
    if (AssignedValues()->MaxLength() && maxLength_ == value) return;
    TUpdateScope update(this);
    maxLength_ = value;
    AssignedValues()->SetMaxLength(true);
    MaxLengthChanged();
}

void TcxCustomTextEditProperties::SetExactLookupMatch(bool value) {
    StoreChanged(this, exactLookupMatch_, value);
}

void TcxCustomTextEditProperties::SetOEMConvert(bool value) {
    StoreChanged(this, oemConvert_, value);
}

void TcxCustomTextEditProperties::SetPasswordChar(char value) {
    StoreChanged(this, passwordChar_, value);
}

void TcxCustomTextEditProperties::SetUseDisplayFormatWhenEditing(bool value) {
    StoreChanged(this, useDisplayFormatWhenEditing_, value);
}

int TcxCustomTextEditProperties::ViewMode() {
    // Button layout 1 reads as view mode 2 and layout 2 as mode 3. Any other layout gives mode 1
    // when text editing is off and mode 0 otherwise.
    switch (ButtonLayoutMode()) {
    case 1: return 2;
    case 2: return 3;
    default: return noTextEditing_ ? 1 : 0;
    }
}

void TcxCustomTextEditProperties::SetViewMode(int value) {
    // Out-of-range or unchanged modes are ignored. For example, SetViewMode(2) sets layout 1 and
    // turns text editing off, and ViewMode then reads layout 1 back as 2. SetViewMode(1) keeps
    // layout 0 with no text editing, and ViewMode reads 1.
    if (value < 0 || value > 3 || value == ViewMode()) return;
    static constexpr uint8_t layouts[] = {0, 0, 1, 2};
    TUpdateScope update(this);
    SetButtonLayoutMode(layouts[value]);
    SetNoTextEditing(value != 0);
}

void TcxCustomTextEditProperties::NotifyFormatChanged() {
    // formatChanging_ is true only while NotifyChanged runs; the local destructor clears it even
    // if NotifyChanged throws.
    formatChanging_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{formatChanging_};
    NotifyChanged();
}

void TcxCustomTextEditProperties::CheckValueBounds(Variant& displayValue, AnsiString& errorText,
                                                   TcxCustomEdit* edit, bool& error) {
    Variant value = displayValue;
    // With an edit, the display value is first converted to an edit value, so bounds compare the
    // stored number and not the shown text.
    if (edit) edit->ConvertDisplayToEdit(value, edit->IsFocusedForConversion());
    // Values that are neither numeric nor dates pass unchecked.
    if (!value.IsNumeric() && value.VarType() != varDate) return;
    double number = value.AsDouble();
    // For example, with only the minimum assigned as 5, a value of 3 sets error and the
    // out-of-bounds text.
    if ((IsBoundActive(0) && number < MinValue()) || (IsBoundActive(1) && number > MaxValue())) {
        error = true;
        errorText = cxSEditValueOutOfBounds;
    }
}

bool TcxCustomTextEditProperties::IsLookupItemText(const AnsiString& text) {
    // Comparison ignores case, so "abc" matches an item "ABC".
    for (int i = 0; i < lookupItems_->Count(); ++i)
        if (AnsiSameText(lookupItems_->Strings(i), text)) return true;
    return false;
}

int TcxCustomTextEditProperties::GetDefaultMaxLength() {
    return DefaultValuesProvider() ? DefaultValuesProvider()->MaxLengthPreset() : 0;
}

TClass TcxCustomTextEditProperties::LookupDataClass() {
    return TcxCustomTextEditLookupData::StaticClass();
}

void TcxCustomTextEditProperties::GetEditFormatInfo(bool& isCurrency, bool& useProviderText, AnsiString& format,
                                                    TcxCustomEdit* edit) {
    isCurrency = false;
    useProviderText = false;
    format.clear();
    // An assigned edit format always wins, whatever useDisplayFormatWhenEditing_ says.
    if (AssignedValues()->EditFormat()) {
        format = editFormat_;
        return;
    }
    IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // A provider with a text handler takes over unless the edit is in place; the format then stays
    // empty.
    if ((!edit || !edit->IsInplace()) && provider && provider->HasTextHandler()) {
        useProviderText = true;
        return;
    }
    if (provider && !provider->EditFormatPreset().empty()) {
        format = provider->EditFormatPreset();
        return;
    }
    // Only this display-derived chain reaches the final clear. isCurrency is set only when no
    // display format exists at all and the provider display-form option is off.
    if (AssignedValues()->DisplayFormat()) {
        format = displayFormat_;
    } else if (provider && !provider->DisplayFormatPreset().empty()) {
        format = provider->DisplayFormatPreset();
    } else if (!GetDefaultDisplayFormat().empty()) {
        format = GetDefaultDisplayFormat();
    } else if (provider && (GetDisplayFormatOptions() & dfoProviderDisplayForm) == 0) {
        isCurrency = provider->IsCurrencyValue();
    }
    // A display-derived format is dropped unless it is meant to apply while editing.
    if (!useDisplayFormatWhenEditing_) format.clear();
}

bool TcxCustomTextEditProperties::IsBoundActive(int which) {
    bool minAssigned = AssignedValues()->MinValue();
    bool maxAssigned = AssignedValues()->MaxValue();
    // When exactly one bound is assigned, only that bound is active. Otherwise both are active
    // exactly when max exceeds min, so min 0 and max 0 activate neither.
    if (minAssigned != maxAssigned) return which == 0 ? minAssigned : maxAssigned;
    return MaxValue() > MinValue();
}

AnsiString TcxCustomTextEditProperties::TransformDisplayText(const AnsiString& text) {
    // Password mode shows one mask character per character, since CharCount counts a double-byte
    // pair as one. The mask is '*' when passwordChar_ is 0, and char case is skipped.
    if (echoMode_ == eemPassword) return AnsiString(static_cast<size_t>(CharCount(text)), passwordChar_ ? passwordChar_ : '*');
    switch (charCase_) {
    case ecUpperCase: return AnsiUpperCase(text);
    case ecLowerCase: return AnsiLowerCase(text);
    default: return text;
    }
}

bool TcxCustomTextEditProperties::AcceptsLookupValue(Variant& value) {
    AnsiString text = VarToStr(value);
    TcxTextEditingStyle style = GetEditingStyle();
    // Empty text is always accepted. Non-empty text must match a lookup item, ignoring case, but
    // only in the list-text and fixed-list styles with lookup data.
    if (!text.empty() && (style == tesListText || style == tesFixedList) && UsesLookupData() &&
        !IsLookupItemText(text))
        return false;
    if (charCase_ != ecNormal) {
        AnsiString converted = charCase_ == ecUpperCase ? AnsiUpperCase(text) : AnsiLowerCase(text);
        // The value is replaced when the case conversion changes it or when it was not a string,
        // so a non-string value leaves here as text.
        if (converted != text || !value.IsString()) value = converted;
    }
    return true;
}

AnsiString TcxCustomTextEditProperties::FormatNumber(const Variant& value, bool editFocused) {
    const TFormatSettings& fs = FormatSettings();
    auto number = [&] {
        double d;
        if (value.IsString()) {
            // String values are parsed with the format settings; if parsing fails, the Variant's
            // own double conversion is used.
            if (!TryStrToFloat(value.AsAnsiString(), d, fs)) return value.AsDouble();
            return d;
        }
        return value.AsDouble();
    };
    if (!editFocused) {
        AnsiString display = DisplayFormat();
        if (!display.empty()) return FormatFloat(display, number(), fs);
        // With no display format, an unfocused value is shown as plain text.
        return VarToStr(value);
    }
    bool isCurrency, useProviderText;
    AnsiString format;
    GetEditFormatInfo(isCurrency, useProviderText, format, nullptr);
    int precision = DefaultValuesProvider() ? DefaultValuesProvider()->PrecisionPreset() : 15;
    // The precision falls back to 15 when there is no provider or the preset is not positive.
    if (precision <= 0) precision = 15;
    TBcd bcd;
    // Currency values are shown fixed with the locale's currency decimals. Text that cannot be
    // read as a BCD is shown unchanged.
    if (isCurrency) {
        if (TBcd::TryFromString(VarToStr(value), bcd))
            return FloatToStrFixed(bcd.ToDouble(), precision, fs.CurrencyDecimals, fs);
        return VarToStr(value);
    }
    if (!format.empty()) return FormatFloat(format, number(), fs);
    // Without a format, text that does not parse as a BCD is shown unchanged; otherwise it is
    // written at the precision and grouped with thousands separators if enabled.
    if (!TBcd::TryFromString(VarToStr(value), bcd)) return VarToStr(value);
    AnsiString text = FloatToStrPrecision(bcd.ToDouble(), precision, fs);
    if (UsesThousandSeparator()) text = FormatNumberWithThousands(text, fs);
    return text;
}

void TcxCustomTextEditProperties::EditValueToDisplay(const Variant& editValue, Variant& displayValue,
                                                     bool isFocused) {
    if (IsNumericDisplay()) {
        // Empty or null becomes empty text, numbers and strings are formatted, and any other type
        // throws EConvertError.
        if (editValue.IsEmptyOrNull()) {
            displayValue = AnsiString();
        } else if (editValue.IsNumeric() || editValue.IsString()) {
            displayValue = FormatNumber(editValue, isFocused);
        } else {
            throw EConvertError(cxSEditNumericValueConvertError);
        }
        return;
    }
    // Arrays show as empty text.
    if (VarIsArray(editValue)) displayValue = AnsiString();
    else displayValue = VarToStr(editValue);
}

TClass TcxCustomTextEditProperties::EditClass() const {
    return TcxTextEdit::StaticClass();
}

AnsiString TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& value, bool editFocused) {
    // Invalid values skip formatting: dates still show through DateTimeToStr, and everything else
    // shows as plain text.
    if (IsEditValueValid(value)) {
        Variant display;
        EditValueToDisplay(value, display, editFocused);
        return VarToStr(display);
    }
    if (value.VarType() == varDate) return DateTimeToStr(value.AsDateTime());
    return VarToStr(value);
}

WideString TcxCustomTextEditProperties::FormatDisplayText(const Variant& value) {
    // When the provider's display format is used, the value's plain text takes the place of this
    // class's formatting; the case or password transform still applies.
    AnsiString text = UsesProviderDisplayFormat() ? VarToStr(value) : PrepareDisplayValue(value, false);
    return AnsiToWide(TransformDisplayText(text));
}

bool TcxCustomTextEditProperties::SameDisplayValue(const Variant& a, const Variant& b) {
    // Values count as the same when their shown text matches. With upper char case, "abc" and
    // "ABC" both show "ABC" and so compare equal.
    return FormatDisplayText(a) == FormatDisplayText(b);
}

unsigned TcxCustomTextEditProperties::GetSupportedOperations() {
    return TcxCustomEditProperties::GetSupportedOperations() | 0x15E;
}

bool TcxCustomTextEditProperties::IsEditValueValid(const Variant& value) {
    // Null and non-string values are always valid. Strings are checked on a copy, so the caller's
    // value keeps its original case.
    if (value.IsNull() || !value.IsString()) return true;
    Variant copy = value;
    return AcceptsLookupValue(copy);
}

void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                       IcxEditSide* edit, bool& error) {
    // Bounds are checked before the base validation, and only for numeric display with bounds.
    if (IsNumericDisplay() && HasValueBounds())
        CheckValueBounds(displayValue, errorText, dynamic_cast<TcxCustomEdit*>(edit), error);
    TcxCustomEditProperties::ValidateDisplayValue(displayValue, errorText, edit, error);
}

void TcxCustomTextEditProperties::HandleAlignmentChange(TObject* sender) {
    TUpdateScope update(this);
    TcxCustomEditProperties::HandleAlignmentChange(sender);
}

void TcxCustomTextEditProperties::SetAlignment(TcxEditAlignment* value) {
    TUpdateScope update(this);
    TcxCustomEditProperties::SetAlignment(value);
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* filer) {
    TcxCustomEditProperties::DefineProperties(filer);
    // Older stored forms flag an assigned display format on its own.
    filer->DefineProperty(
        "IsDisplayFormatAssigned",
        [this](TReader& reader) { AssignedValues()->SetDisplayFormat(reader.ReadBoolean()); }, nullptr, false);
}

void TcxCustomTextEditProperties::Assign(TPersistent* source) {
    auto* text = dynamic_cast<TcxCustomTextEditProperties*>(source);
    if (!text) {
        TcxCustomEditProperties::Assign(source);
        return;
    }
    // Assigning an object to itself does nothing; a source that is not text properties gets only
    // the base copy.
    if (text == this) return;
    TUpdateScope update(this);
    TcxCustomEditProperties::Assign(source);
    SetCharCase(text->charCase_);
    SetEchoMode(text->echoMode_);
    SetHighlightListSelection(text->highlightListSelection_);
    SetNoTextEditing(text->noTextEditing_);
    SetHideSelection(text->hideSelection_);
    SetImmediateUpdateText(text->immediateUpdateText_);
    SetIncrementalSearch(text->incrementalSearch_);
    SetExactLookupMatch(text->exactLookupMatch_);
    AllowedChars = text->AllowedChars;
    // Sorting is turned off before the copy, so the items arrive in the source's order, and is
    // then set to match the source.
    lookupItems_->SetSorted(false);
    lookupItems_->Assign(text->lookupItems_.get());
    lookupItems_->SetSorted(text->lookupItems_->Sorted());
    // The flags are cleared first and are set again only through the setters for values the source
    // had assigned. Unassigned source values thus leave this object on its defaults.
    AssignedValues()->SetDisplayFormat(false);
    AssignedValues()->SetEditFormat(false);
    AssignedValues()->SetMaxLength(false);
    if (text->AssignedValues()->DisplayFormat()) SetDisplayFormat(text->displayFormat_);
    if (text->AssignedValues()->EditFormat()) SetEditFormat(text->editFormat_);
    if (text->AssignedValues()->MaxLength()) SetMaxLength(text->maxLength_);
    SetOEMConvert(text->oemConvert_);
    SetImeMode(text->imeMode_);
    SetImeName(text->imeName_);
    SetPasswordChar(text->passwordChar_);
    SetUseDisplayFormatWhenEditing(text->useDisplayFormatWhenEditing_);
    OnNewLookupDisplayText = text->OnNewLookupDisplayText;
}

// --- filters --------------------------------------------------------------------------------------

void TcxFilterTextEditHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                    TcxCustomEditProperties* source, bool keepButtons) const {
    TcxCustomFilterEditHelper::SetUpFilterProperties(properties, source, keepButtons);
    auto* text = dynamic_cast<TcxCustomTextEditProperties*>(properties);
    if (!text) return;
    // Filter editors select all on entry, hide the selection, and use view mode 0, which is layout
    // 0 with text editing on.
    text->SetAutoSelect(true);
    text->SetHideSelection(true);
    text->SetViewMode(0);
}

void TcxFilterTextEditHelper::PutFilterValue(TcxCustomEdit* edit, TcxCustomEditProperties*,
                                             const Variant& value) const {
    // A null edit receives no value.
    if (edit) edit->SetEditValue(value);
}

// --- unit -------------------------------------------------------------------------------------------

namespace {
UINT redrawMisspellsMessage = 0;
} // namespace

UINT WM_REDRAWMISSPELLS() {
    // This returns 0 before TextEditInitialize and after TextEditFinalize.
    return redrawMisspellsMessage;
}

void TextEditInitialize() {
    // The message id is registered by name, so every module registering the same name gets the
    // same id.
    redrawMisspellsMessage = RegisterWindowMessageA("WM_REDRAWMISSPELLS");
    GetEditPropertiesClassList()->Register(TcxTextEditProperties::StaticClass(), scxSEditRepositoryTextItem);
    GetFilterEditsController()->Register(TcxTextEditProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterTextEditHelper>());
}

void TextEditFinalize() {
    // Finalize undoes the registrations made in TextEditInitialize.
    GetFilterEditsController()->Unregister(TcxTextEditProperties::StaticClass(),
                                           FilterEditHelperClass<TcxFilterTextEditHelper>());
    // The class list is touched only when EditPropertiesClassListExists answers true.
    if (EditPropertiesClassListExists())
        GetEditPropertiesClassList()->Unregister(TcxTextEditProperties::StaticClass());
    redrawMisspellsMessage = 0;
}
