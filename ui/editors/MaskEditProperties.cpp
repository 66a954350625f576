/*
 * Holds the mask editor's kind, mask and case and blank settings, and formats values for display
 * through a cached mode that runs over a windowless side. A mask is checked by applying it to a
 * throwaway mode before any setter or Assign stores it. Each setter that changes something calls
 * NotifyChanged, which drops the cached mode, so the next TempMode builds one for the current
 * kind, mask and settings. While masked, the text editor's display format options, lookup data,
 * max length and two filter operators are turned off. The init and final functions register and
 * unregister the properties class with the edit and filter lists.
 */
#include "ui/editors/MaskEditProperties.h"

#include "ui/editors/MaskEdit.h"

#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditorStrings.h"
#include "ui/editors/framework/ScopeExit.h"

namespace {

// The side of a mode that only formats texts: no window, no selection, no keys.
class TWindowlessMaskEditSide : public IcxMaskEditSide {
public:
    // Every query answers as an editor with no window, no selection and empty text, and every
    // command is dropped, so ApplyMask, FitToMask and the other text-only calls work while key and
    // caret calls do nothing.
    bool HandleAllocated() const override { return false; }
    int SelStart() const override { return 0; }
    int SelLength() const override { return 0; }
    int CaretPos() const override { return 0; }
    void SetSelStart(int) override {}
    void SetSelStartGuarded(int) override {}
    void SetSelLengthGuarded(int) override {}
    AnsiString DisplayText() const override { return {}; }
    void WriteDisplayValue(const AnsiString&) override {}
    void PutDisplayValue(const AnsiString&) override {}
    void SendKeyDown(unsigned short) override {}
    void SendChar(char) override {}
    bool ShiftHeld() const override { return false; }
    void SetShiftHeld(bool) override {}
    void BeepIfAllowed() override {}
};

// Each instantiation is a plain function that GetModeClass can return, building that mode over the
// given side with the given properties.
template <class T>
std::unique_ptr<TcxMaskEditCustomMode> MakeMode(IcxMaskEditSide* edit, const TcxMaskModeProperties& properties) {
    return std::make_unique<T>(edit, properties);
}

} // namespace

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner), tempSide_(std::make_unique<TWindowlessMaskEditSide>()) {
    ValidateOnEnter = true;
}

TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() = default;

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool value) {
    if (alwaysShowBlanksAndLiterals_ == value) return;
    alwaysShowBlanksAndLiterals_ = value;
    NotifyChanged();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(bool value) {
    // A CharCase other than ecNormal forces case insensitivity: a call with false while CharCase
    // is ecUpperCase still stores true.
    if (CharCase() != ecNormal) value = true;
    if (caseInsensitive_ == value) return;
    caseInsensitive_ = value;
    NotifyChanged();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase value) {
    BeginUpdate();
    // The scope guard ends the update on every exit, including an exception from the base setter,
    // so the case-insensitive change and the char case change fall inside one update.
    TScopeExit endUpdate([this] { EndUpdate(true); });
    if (value != ecNormal) SetCaseInsensitive(true);
    TcxCustomTextEditProperties::SetCharCase(value);
}

void TcxCustomMaskEditProperties::CheckMask(TcxEditMaskKind kind, const AnsiString& mask) {
    // A blank mask is accepted without building a mode. Every caller checks before it assigns, so
    // anything ApplyMask raises for a bad mask leaves the properties as they were.
    if (TcxMaskEditCustomMode::IsBlankMask(mask)) return;
    TWindowlessMaskEditSide side;
    GetModeClass(kind)(&side, ModeProperties())->ApplyMask(mask);
}

void TcxCustomMaskEditProperties::SetEditMask(const TcxEditMask& value) {
    // A value equal to the effective mask, which for a blank standard mask is the provider's
    // preset, is stored without a check or a notification.
    if (value == EffectiveEditMask()) {
        editMask_ = value;
        return;
    }
    CheckMask(maskKind_, value);
    editMask_ = value;
    NotifyChanged();
}

void TcxCustomMaskEditProperties::SetIgnoreMaskBlank(bool value) {
    if (ignoreMaskBlank_ == value) return;
    ignoreMaskBlank_ = value;
    NotifyChanged();
}

void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind value) {
    if (maskKind_ == value) return;
    // A regular expression is no standard mask.
    const bool clearsMask = value == emkStandard;
    // Standard kind clears the mask, so nothing needs checking; a regular-expression kind checks
    // the stored mask, not the effective one, under the new kind before anything changes.
    if (!clearsMask) CheckMask(value, editMask_);
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    maskKind_ = value;
    if (clearsMask) editMask_.clear();
    NotifyChanged();
}

AnsiString TcxCustomMaskEditProperties::EffectiveEditMask() {
    // Only a blank standard mask falls back to the defaults provider's preset, or to an empty mask
    // without a provider; a regular-expression mask is used as it is.
    if (maskKind_ == emkStandard && TcxMaskEditCustomMode::IsBlankMask(editMask_))
        return DefaultValuesProvider() ? DefaultValuesProvider()->EditMaskPreset() : AnsiString();
    return editMask_;
}

TClass TcxCustomMaskEditProperties::EditClass() const {
    return TcxMaskEdit::StaticClass();
}

TcxMaskEditModeClass TcxCustomMaskEditProperties::GetModeClass(TcxEditMaskKind kind) {
    switch (kind) {
    case emkStandard: return MakeMode<TcxMaskEditStandardMode>;
    case emkRegExpr: return MakeMode<TcxMaskEditRegExprMode>;
    // Covers emkRegExprEx.
    default: return MakeMode<TcxMaskEditRegExprExMode>;
    }
}

TcxMaskModeProperties TcxCustomMaskEditProperties::ModeProperties() {
    TcxMaskModeProperties properties;
    properties.CaseInsensitive = caseInsensitive_;
    properties.IgnoreMaskBlank = ignoreMaskBlank_;
    // EchoMode keeps its default; a mode reads these values only when it is built.
    properties.CharCase = CharCase();
    return properties;
}

TcxMaskEditCustomMode* TcxCustomMaskEditProperties::TempMode() {
    const AnsiString mask = EffectiveEditMask();
    // A blank effective mask gives no mode and frees any cached one.
    if (TcxMaskEditCustomMode::IsBlankMask(mask)) {
        tempMode_.reset();
        return nullptr;
    }
    // The cached mode is rebuilt when missing or when its kind or EditMask differ from the current
    // ones.
    if (!tempMode_ || tempMode_->KindOfMode() != maskKind_ || tempMode_->EditMask != mask) {
        // The old mode is freed first and the new one is stored only after ApplyMask returns, so a
        // failing build leaves the cache empty rather than holding a mode for the old mask.
        tempMode_.reset();
        auto mode = GetModeClass(maskKind_)(tempSide_.get(), ModeProperties());
        mode->ApplyMask(mask);
        tempMode_ = std::move(mode);
    }
    return tempMode_.get();
}

AnsiString TcxCustomMaskEditProperties::FormatValue(const Variant& value, bool isFocused) {
    Variant display;
    EditValueToDisplay(value, display, isFocused);
    return VarToStr(display);
}

void TcxCustomMaskEditProperties::Assign(TPersistent* source) {
    auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(source);
    if (!mask || mask == this) {
        TcxCustomTextEditProperties::Assign(source);
        return;
    }
    // The pair assigned is checked as a whole, before anything changes: a kind and a mask that only
    // compile together are taken.
    const TcxEditMaskKind kind = mask->maskKind_;
    // The source's effective mask is taken, so a preset the source falls back to becomes this
    // object's stored mask.
    const AnsiString editMask = mask->EffectiveEditMask();
    // The check is skipped only when both kind and effective mask match the current ones.
    if (kind != maskKind_ || editMask != EffectiveEditMask()) CheckMask(kind, editMask);
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TcxCustomTextEditProperties::Assign(source);
    if (maskKind_ != kind || editMask_ != editMask) {
        maskKind_ = kind;
        editMask_ = editMask;
        NotifyChanged();
    }
    // These setters notify only on a real change, and they run inside the same update.
    SetCaseInsensitive(mask->caseInsensitive_);
    SetIgnoreMaskBlank(mask->ignoreMaskBlank_);
    SetAlwaysShowBlanksAndLiterals(mask->alwaysShowBlanksAndLiterals_);
}

void TcxCustomMaskEditProperties::NotifyChanged() {
    // The cached mode copied the properties when it was built, so it is dropped at every change
    // and TempMode never formats with stale settings.
    tempMode_.reset();
    TcxCustomTextEditProperties::NotifyChanged();
}

void TcxCustomMaskEditProperties::MaxLengthChanged() {
    // Any MaxLengthChanged that SetMaxLength(0) leads to takes the base path while the flag is
    // set, so it does not come back into this branch.
    if (maxLengthSetting_ || !IsMasked()) {
        TcxCustomTextEditProperties::MaxLengthChanged();
        return;
    }
    // A masked editor takes as many characters as its mask has room for.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    maxLengthSetting_ = true;
    // Declared after endUpdate, this guard runs first, so the flag is cleared before
    // EndUpdate(true).
    TScopeExit reset([this] { maxLengthSetting_ = false; });
    SetMaxLength(0);
}

unsigned TcxCustomMaskEditProperties::GetDisplayFormatOptions() {
    return IsMasked() ? 0 : TcxCustomTextEditProperties::GetDisplayFormatOptions();
}

TClass TcxCustomMaskEditProperties::LookupDataClass() {
    return IsMasked() ? nullptr : TcxCustomTextEditProperties::LookupDataClass();
}

bool TcxCustomMaskEditProperties::IsEditValueValid(const Variant& value) {
    return IsMasked() || TcxCustomTextEditProperties::IsEditValueValid(value);
}

void TcxCustomMaskEditProperties::EditValueToDisplay(const Variant& editValue, Variant& displayValue,
                                                     bool isFocused) {
    IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // Unmasked, or unfocused with a display format from the provider: the text editor's own
    // formatting.
    if (!IsMasked() || (!isFocused && provider && provider->HasDisplayFormat(true))) {
        TcxCustomTextEditProperties::EditValueToDisplay(editValue, displayValue, isFocused);
        return;
    }
    // A variant array shows as empty text.
    const AnsiString text = VarIsArray(editValue) ? AnsiString() : VarToStr(editValue);
    TcxMaskEditCustomMode* mode = TempMode();
    if (!mode) {
        displayValue = AnsiString();
        return;
    }
    // Focused, a regular-expression kind, or AlwaysShowBlanksAndLiterals: the text is fitted into
    // the mask; otherwise a standard mask shows its DisplayToValue result.
    if (isFocused || mode->KindOfMode() != emkStandard || alwaysShowBlanksAndLiterals_)
        displayValue = mode->FitToMask(text, false);
    else
        displayValue = mode->DisplayToValue(text, false);
}

Variant TcxCustomMaskEditProperties::GetEmptyDisplayValue() {
    TcxMaskEditCustomMode* mode = TempMode();
    if (!mode) return TcxCustomTextEditProperties::GetEmptyDisplayValue();
    // The mode's empty value fitted to its mask.
    return Variant(mode->FitToMask(mode->EmptyValueOfMask(), false));
}

bool TcxCustomMaskEditProperties::IsDisplayValueValid(const Variant& displayValue) {
    if (!IsMasked()) return TcxCustomTextEditProperties::IsDisplayValueValid(displayValue);
    TcxMaskEditCustomMode* mode = TempMode();
    // A masked editor with a blank effective mask has no mode, and any display value counts as
    // valid.
    return !mode || mode->IsTextValid(VarToStr(displayValue));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                       IcxEditSide* edit, bool& error) {
    // The mask check runs only when no earlier error was found, and the base validation still runs
    // afterwards.
    if (!error && !IsDisplayValueValid(displayValue)) {
        error = true;
        errorText = GetResourceStringText(&scxMaskEditInvalidEditValue);
    }
    TcxCustomTextEditProperties::ValidateDisplayValue(displayValue, errorText, edit, error);
}

// --- filters --------------------------------------------------------------------------------------

TClass TcxFilterMaskEditHelper::FilterEditorClass() const {
    return TcxMaskEdit::StaticClass();
}

void TcxFilterMaskEditHelper::ListFilterOperatorsFor(TcxCustomEditProperties* properties,
                                                     TcxValueTypeClass valueType, TcxFilterOperators& operators,
                                                     bool extended) const {
    ListFilterOperators(valueType, operators, extended);
    auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
    if (mask && mask->IsMasked()) {
        // A masked editor drops operators 7 and 8 from the list.
        operators.reset(7);
        operators.reset(8);
    }
}

void TcxFilterMaskEditHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                    TcxCustomEditProperties* source, bool keepButtons) const {
    TcxFilterTextEditHelper::SetUpFilterProperties(properties, source, keepButtons);
    auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(properties);
    if (!mask) return;
    // A filter editor turns a plain regular-expression kind into emkRegExprEx; SetMaskKind checks
    // the mask under that kind first. Auto select stays on only when there is no mask.
    if (mask->MaskKind() == emkRegExpr) mask->SetMaskKind(emkRegExprEx);
    mask->SetAutoSelect(!mask->IsMasked());
}

// --- unit -------------------------------------------------------------------------------------------

void MaskEditInitialize() {
    GetEditPropertiesClassList()->Register(TcxMaskEditProperties::StaticClass(), scxSEditRepositoryMaskItem);
    GetFilterEditsController()->Register(TcxMaskEditProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterMaskEditHelper>());
}

void MaskEditFinalize() {
    GetFilterEditsController()->Unregister(TcxMaskEditProperties::StaticClass(),
                                           FilterEditHelperClass<TcxFilterMaskEditHelper>());
    // The properties class is unregistered only while the class list still exists.
    if (EditPropertiesClassListExists())
        GetEditPropertiesClassList()->Unregister(TcxMaskEditProperties::StaticClass());
}
