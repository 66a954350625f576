/*
 * Implements the spin editor's settings: the spin button layout, the value type, the steps, and
 * the stepping arithmetic. CalculateSpinValue turns the current value into the value type, takes
 * typed bounds from GetMinBound and GetMaxBound, takes a signed step from GetIncrement and picks
 * the bound mode. It then calls SpinNumber, which handles a value already outside the range before
 * StepInside takes one step. CheckSpinValue and ValidateDisplayValue run when the user leaves the
 * editor: the text becomes a typed value, which is clamped or rejected against the bounds and
 * written back as display text. Most setters return early on an unchanged value. NotifyChanged
 * also keeps the edit button collection the same length as the spin buttons' Count.
 */
#include "ui/editors/SpinEditProperties.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Filer.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Strings.h"
#include "ui/editors/SpinEdit.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/EditError.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditorStrings.h"
#include "ui/editors/framework/FilterEditHelper.h"

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

using TUpdateScope = TcxPropertiesUpdateScope;

// Whole-number results are wrapped here so they carry varInt64 rather than a narrower integer
// variant type.
Variant Int64Value(int64_t value) { return Variant::FromInteger(value, varInt64); }

// a - b, held at the Int64 limits where it does not fit.
int64_t SaturatedSub(int64_t a, int64_t b) {
    int64_t result;
    if (!__builtin_sub_overflow(a, b, &result)) return result;
    // When a - b overflows, the true difference has the opposite sign to b. For example,
    // SaturatedSub(kInt64Max, -1) gives kInt64Max and SaturatedSub(kInt64Min, 1) gives kInt64Min.
    return b < 0 ? kInt64Max : kInt64Min;
}

// One step of value by step inside [lo, hi], value lying in it: mode 1 stops at the bound,
// mode 2 wraps around (landing on the opposite bound when the wrap would still leave the range),
// mode 0 refuses a step past the type's limits.
template <typename T>
bool StepInside(T value, T step, T lo, T hi, int mode, T& result) {
    // Because value lies in [lo, hi], roomBelow (lo - value) is zero or negative and roomAbove (hi
    // - value) is zero or positive. A step fits exactly when it lies between them.
    T roomBelow, roomAbove;
    if constexpr (std::is_same_v<T, int64_t>) {
        // For Int64 the true room can exceed the type, as with hi = kInt64Max and value = -5.
        // Saturating keeps it large enough that every representable step still compares on the
        // correct side.
        roomBelow = SaturatedSub(lo, value);
        roomAbove = SaturatedSub(hi, value);
    } else {
        // A double difference that overflows becomes an infinity, which still compares on the
        // correct side.
        roomBelow = lo - value;
        roomAbove = hi - value;
    }
    // Example: value 7, step 5 and range [0, 10] give roomBelow -7 and roomAbove 3. Since 5 > 3
    // the step does not fit, and the code falls through with up true.
    if (roomBelow <= step && step <= roomAbove) {
        result = value + step;
        return true;
    }
    bool up = step > roomAbove;
    // In clamped mode the example above gives 10.
    if (mode == 1) {
        result = up ? hi : lo;
        return true;
    }
    // Mode 0 refuses, and CalculateSpinValue then reports that nothing changes.
    if (mode != 2) return false;
    T wrapped;
    bool fits;
    if (up) {
        // step > roomAbove >= 0, so the offset is in 0 .. step - 1
        T offset = step - 1 - roomAbove;
        if constexpr (std::is_same_v<T, int64_t>)
            fits = !__builtin_add_overflow(lo, offset, &wrapped);
        else
            fits = true, wrapped = lo + offset;
        // An offset that overflows, or that passes hi again because the step is longer than the
        // whole range, lands on lo and does not wrap a second time.
        result = fits && wrapped >= lo && wrapped <= hi ? wrapped : lo;
    } else {
        // step < roomBelow <= 0, so the offset is in step + 1 .. 0
        T offset = step + 1 - roomBelow;
        if constexpr (std::is_same_v<T, int64_t>)
            fits = !__builtin_add_overflow(hi, offset, &wrapped);
        else
            fits = true, wrapped = hi + offset;
        result = fits && wrapped >= lo && wrapped <= hi ? wrapped : hi;
    }
    return true;
}

// For a value inside [lo, hi] this is StepInside. A value outside is moved to a bound instead of
// being stepped, and increasing decides which bound.
template <typename T>
bool SpinNumber(T value, T step, T lo, T hi, int mode, bool increasing, T& result) {
    // For a value above hi, decreasing moves to hi in every mode. Increasing moves to lo only in
    // circular mode and otherwise changes nothing.
    if (value > hi) {
        if (increasing && mode != 2) return false;
        result = increasing ? lo : hi;
        return true;
    }
    // For a value below lo, increasing moves to lo in every mode. Decreasing moves to hi only in
    // circular mode and otherwise changes nothing.
    if (value < lo) {
        if (!increasing && mode != 2) return false;
        result = increasing ? lo : hi;
        return true;
    }
    return StepInside(value, step, lo, hi, mode, result);
}

} // namespace

// ---------------------------------------------------------------------------------------------
void TcxSpinEditButtons::Changed() {
    // Without an owner, a change only updates the field.
    if (OwnerProperties) OwnerProperties->NotifyChanged();
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition value) {
    if (position_ == value) return;
    position_ = value;
    Changed();
}

void TcxSpinEditButtons::SetShowFastButtons(bool value) {
    if (showFastButtons_ == value) return;
    showFastButtons_ = value;
    Changed();
}

void TcxSpinEditButtons::SetVisible(bool value) {
    if (visible_ == value) return;
    visible_ = value;
    Changed();
}

// The three fields are copied inside one update scope, so the setters' notices reach the owner as
// one batch. A source that is not a TcxSpinEditButtons goes to TPersistent's handling.
void TcxSpinEditButtons::Assign(TPersistent* source) {
    auto* buttons = dynamic_cast<TcxSpinEditButtons*>(source);
    if (!buttons) {
        TPersistent::Assign(source);
        return;
    }
    TUpdateScope update(OwnerProperties);
    SetPosition(buttons->position_);
    SetShowFastButtons(buttons->showFastButtons_);
    SetVisible(buttons->visible_);
}

// ---------------------------------------------------------------------------------------------
void TcxSpinEditPropertiesValues::ResetAssigned() {
    // Clearing the ValueType flag makes ValueType() fall back to the provider or to vtFloat.
    TUpdateScope update(Owner);
    TcxTextEditPropertiesValues::ResetAssigned();
    valueType_ = false;
}

void TcxSpinEditPropertiesValues::Assign(TPersistent* source) {
    TUpdateScope update(Owner);
    TcxTextEditPropertiesValues::Assign(source);
    // The flag is copied only from another spin values object.
    if (auto* values = dynamic_cast<TcxSpinEditPropertiesValues*>(source)) valueType_ = values->valueType_;
}

// ---------------------------------------------------------------------------------------------
TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* owner)
    : TcxCustomMaskEditProperties(owner) {
    // These two edit buttons match the default SpinButtons (visible, no fast buttons, so Count is
    // 2). spinButtons_ is still null while they are added, and NotifyChanged skips its syncing
    // while it is null.
    Buttons()->Add();
    Buttons()->Add();
    spinButtons_ = std::make_unique<TcxSpinEditButtons>(this);
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() = default;

void TcxCustomSpinEditProperties::SetCanEdit(bool value) {
    if (canEdit_ == value) return;
    canEdit_ = value;
    NotifyChanged();
}

void TcxCustomSpinEditProperties::SetCircular(bool value) {
    if (circular_ == value) return;
    circular_ = value;
    NotifyChanged();
}

void TcxCustomSpinEditProperties::SetExceptionOnInvalidInput(bool value) {
    if (exceptionOnInvalidInput_ == value) return;
    exceptionOnInvalidInput_ = value;
    NotifyChanged();
}

void TcxCustomSpinEditProperties::SetIncrement(double value) {
    if (increment_ == value) return;
    increment_ = value;
    NotifyChanged();
}

void TcxCustomSpinEditProperties::SetLargeIncrement(double value) {
    if (largeIncrement_ == value) return;
    largeIncrement_ = value;
    NotifyChanged();
}

void TcxCustomSpinEditProperties::SetUseCtrlIncrement(bool value) {
    if (useCtrlIncrement_ == value) return;
    useCtrlIncrement_ = value;
    NotifyChanged();
}

TcxSpinEditValueType TcxCustomSpinEditProperties::ValueType() {
    // The assigned flag, not valueType_, decides whether the stored type counts.
    if (AssignedValues()->ValueType()) return valueType_;
    if (auto* provider = DefaultValuesProvider()) return provider->HoldsFloatValue() ? vtFloat : vtInt;
    return vtFloat;
}

void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType value) {
    // A set always marks the type as assigned, so choosing the current default still becomes an
    // explicit choice and notifies once.
    if (AssignedValues()->ValueType() && valueType_ == value) return;
    AssignedValues()->SetValueType(true);
    valueType_ = value;
    NotifyChanged();
}

Variant TcxCustomSpinEditProperties::ToValueTypeNumber(double value) {
    if (ValueType() == vtFloat) return Variant(value);
    if (std::isnan(value)) return Int64Value(0);
    // 2^63 is the first double past the Int64 range; -2^63 is its minimum exactly.
    if (value >= 9223372036854775808.0) return Int64Value(kInt64Max);
    if (value <= -9223372036854775808.0) return Int64Value(kInt64Min);
    // With the default round-to-nearest mode, 2.5 becomes 2 and 3.5 becomes 4. The cast is exact
    // because the number is already whole and inside the range.
    return Int64Value(static_cast<int64_t>(std::nearbyint(value)));
}

Variant TcxCustomSpinEditProperties::ToValueType(const Variant& value) {
    // Ordinal values skip the double path, so Int64 values beyond 2^53 keep every digit. Anything
    // else is read as a double and converted.
    if (ValueType() == vtInt && value.IsOrdinal()) return Int64Value(value.AsInt64());
    return ToValueTypeNumber(value.AsDouble());
}

bool TcxCustomSpinEditProperties::TextToValue(const AnsiString& text, Variant& value) {
    if (ValueType() == vtFloat) {
        double number;
        // Writing the test as !(fabs <= DBL_MAX) also rejects NaN, which fails every comparison,
        // as well as both infinities.
        if (!TryStrToFloat(text, number, FormatSettings()) || !(std::fabs(number) <= DBL_MAX)) return false;
        value = Variant(number);
        return true;
    }
    int64_t number;
    if (!TryStrToInt64(text, number)) return false;
    value = Int64Value(number);
    return true;
}

void TcxCustomSpinEditProperties::GetMaxBound(Variant& value) {
    // IsBoundActive(1) is asked for the maximum and IsBoundActive(0) for the minimum. An inactive
    // bound yields the type's extreme, so stepping and checking always have a finite range.
    if (IsBoundActive(1))
        value = ToValueTypeNumber(MaxValue());
    else
        value = ValueType() == vtFloat ? Variant(DBL_MAX) : Int64Value(kInt64Max);
}

void TcxCustomSpinEditProperties::GetMinBound(Variant& value) {
    if (IsBoundActive(0))
        value = ToValueTypeNumber(MinValue());
    else
        value = ValueType() == vtFloat ? Variant(-DBL_MAX) : Int64Value(kInt64Min);
}

// Comparison is done as doubles, and a crossed bound comes back as a double Variant rather than
// typed. Callers that need the value type convert afterwards.
Variant TcxCustomSpinEditProperties::ClampToBounds(const Variant& value) {
    if (!value.IsNumeric()) return value;
    double number = value.AsDouble();
    if (IsBoundActive(0) && number < MinValue()) return Variant(MinValue());
    if (IsBoundActive(1) && number > MaxValue()) return Variant(MaxValue());
    return value;
}

void TcxCustomSpinEditProperties::PrepareValue(const Variant& value, Variant& result) {
    result = ToValueType(value.IsEmptyOrNull() ? Variant(0) : value);
}

int TcxCustomSpinEditProperties::GetBoundMode() {
    // Circular wins over the limited check, and IsValueLimited is virtual (true here), so a
    // subclass can get unbounded stepping.
    if (circular_) return 2;
    return IsValueLimited() ? 1 : 0;
}

// Example: LargeIncrement 2.5 with vtInt and spbFastDecrement rounds to 2 and is negated to -2.
Variant TcxCustomSpinEditProperties::GetIncrement(int index) {
    bool fast = index == spbFastDecrement || index == spbFastIncrement;
    bool down = index == spbDecrement || index == spbFastDecrement;
    double step = fast ? largeIncrement_ : increment_;
    if (ValueType() == vtFloat) return Variant(down ? -step : step);
    int64_t whole = ToValueTypeNumber(step).AsInt64();
    // The negation of the Int64 minimum holds at the maximum.
    if (down) whole = whole == kInt64Min ? kInt64Max : -whole;
    return Int64Value(whole);
}

bool TcxCustomSpinEditProperties::CalculateSpinValue(const Variant& value, int index, Variant& result) {
    // An index outside 0..3 throws instead of returning false, so callers must pass one of the spb
    // constants.
    if (index < spbDecrement || index > spbFastIncrement)
        throw EcxEditError("Spin button index out of range (" + std::to_string(index) + ")");
    Variant typed, lo, hi;
    // A value that is not numeric, such as a string, is stepped from 0.
    PrepareValue(value.IsNumeric() ? value : Variant(0), typed);
    GetMinBound(lo);
    GetMaxBound(hi);
    Variant step = GetIncrement(index);
    // The direction comes from the index rather than the step's sign, so SpinNumber still knows
    // which bound a value outside the range moves to when the step is zero.
    bool increasing = index == spbIncrement || index == spbFastIncrement;
    int mode = GetBoundMode();
    // In the integer branch the bounds and the step are already Int64-typed, so none of the reads
    // here loses digits.
    if (ValueType() == vtInt) {
        int64_t next;
        if (!SpinNumber(typed.AsInt64(), step.AsInt64(), lo.AsInt64(), hi.AsInt64(), mode, increasing, next))
            return false;
        result = Int64Value(next);
    } else {
        double next;
        if (!SpinNumber(typed.AsDouble(), step.AsDouble(), lo.AsDouble(), hi.AsDouble(), mode, increasing, next))
            return false;
        result = Variant(next);
    }
    return true;
}

void TcxCustomSpinEditProperties::CheckSpinValue(Variant& value, AnsiString& errorText, bool& error) {
    // An Empty or Null value becomes 0 moved inside the active bounds, so with MinValue 5 it
    // becomes 5.
    if (value.IsEmptyOrNull()) value = ClampToBounds(Variant(0));
    if (!value.IsNumeric()) {
        error = true;
        errorText = cxSSpinEditInvalidNumericValue;
        return;
    }
    Variant lo, hi;
    GetMinBound(lo);
    GetMaxBound(hi);
    // Comparison is made in the value type. With vtInt and bounds [0, 10], 10.4 rounds to 10 and
    // passes, while 10.6 rounds to 11 and counts as above.
    Variant typed = ToValueType(value);
    bool below = ValueType() == vtInt ? typed.AsInt64() < lo.AsInt64() : typed.AsDouble() < lo.AsDouble();
    bool above = ValueType() == vtInt ? typed.AsInt64() > hi.AsInt64() : typed.AsDouble() > hi.AsDouble();
    if ((below || above) && exceptionOnInvalidInput_) {
        error = true;
        errorText = cxSEditValueOutOfBounds;
        return;
    }
    // Without ExceptionOnInvalidInput, an out-of-range value silently becomes the bound it passed.
    // Otherwise it becomes the typed value.
    value = below ? lo : above ? hi : typed;
}

bool TcxCustomSpinEditProperties::IsEditValueValid(const Variant& value) {
    // A string is valid only when it parses in the current value type. Other values are valid when
    // numeric or a varDate.
    if (value.IsString()) {
        Variant parsed;
        return TextToValue(value.AsAnsiString(), parsed);
    }
    return value.IsNumeric() || value.VarType() == varDate;
}

TClass TcxCustomSpinEditProperties::EditClass() const {
    return TcxSpinEdit::StaticClass();
}

bool TcxCustomSpinEditProperties::IsDisplayValueValid(const Variant& displayValue) {
    if (!TcxCustomMaskEditProperties::IsDisplayValueValid(displayValue)) return false;
    const AnsiString text = Trim(VarToStr(displayValue));
    // Blank text passes this check.
    if (text.empty()) return true;
    // Read as a number of either type: the check is about the text, not the value type's range.
    double number;
    return TryStrToFloat(text, number, FormatSettings()) && std::fabs(number) <= DBL_MAX;
}

void TcxCustomSpinEditProperties::NotifyChanged() {
    // syncingButtons_ stops the sync from re-entering itself. SuspendChanged(true) mutes the
    // notices from Add and Delete, and SuspendChanged(locked) restores the lock state found on
    // entry.
    if (spinButtons_ && !syncingButtons_) {
        syncingButtons_ = true;
        bool locked = NotifyLocked();
        SuspendChanged(true);
        int wanted = spinButtons_->Count();
        while (Buttons()->Count() < wanted) Buttons()->Add();
        while (Buttons()->Count() > wanted) Buttons()->Delete(0);
        SuspendChanged(locked);
        syncingButtons_ = false;
    }
    // The base notification always runs, including while spinButtons_ is null or a sync is
    // running.
    TcxCustomMaskEditProperties::NotifyChanged();
}

void TcxCustomSpinEditProperties::Assign(TPersistent* source) {
    auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(source);
    if (!spin) {
        TcxCustomMaskEditProperties::Assign(source);
        return;
    }
    // Assigning an object to itself changes nothing.
    if (spin == this) return;
    TUpdateScope update(this);
    SetDefaultValuesProvider(spin->DefaultValuesProvider());
    // If the source never set its type, this object's flag is cleared, so ValueType falls back to
    // the provider copied just above.
    if (spin->AssignedValues()->ValueType())
        SetValueType(spin->valueType_);
    else
        AssignedValues()->SetValueType(false);
    TcxCustomMaskEditProperties::Assign(source);
    SetCanEdit(spin->canEdit_);
    SetCircular(spin->circular_);
    SetExceptionOnInvalidInput(spin->exceptionOnInvalidInput_);
    SetIncrement(spin->increment_);
    SetLargeIncrement(spin->largeIncrement_);
    // The spin buttons copy through their own Assign, which batches their three notices.
    spinButtons_->Assign(spin->spinButtons_.get());
    SetUseCtrlIncrement(spin->useCtrlIncrement_);
    // The handler is copied, so both objects then call the same function.
    OnGetValue = spin->OnGetValue;
}

void TcxCustomSpinEditProperties::DefineProperties(TFiler* filer) {
    TcxCustomMaskEditProperties::DefineProperties(filer);
    // A zero step is the one value the default rule cannot tell from "not stored".
    auto* ancestor = dynamic_cast<TcxCustomSpinEditProperties*>(filer->Ancestor);
    // The flag is written only when the step is zero and differs from the ancestor's, so an
    // inherited zero is not written again. Reading true sets the step back to 0.
    filer->DefineProperty(
        "ZeroIncrement", [this](TReader& reader) { if (reader.ReadBoolean()) SetIncrement(0); },
        [](TWriter& writer) { writer.WriteBoolean(true); },
        increment_ == 0 && (!ancestor || ancestor->increment_ != 0));
    filer->DefineProperty(
        "ZeroLargeIncrement", [this](TReader& reader) { if (reader.ReadBoolean()) SetLargeIncrement(0); },
        [](TWriter& writer) { writer.WriteBoolean(true); },
        largeIncrement_ == 0 && (!ancestor || ancestor->largeIncrement_ != 0));
}

void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                       IcxEditSide* edit, bool& error) {
    // When the edit side is not a spin edit, or there is none, the text is converted with
    // TextToValue.
    auto* spin = edit ? dynamic_cast<TcxCustomSpinEdit*>(edit->EditComponent()) : nullptr;
    Variant value;
    // When nothing was typed, the spin edit's internal value is checked as it stands, so a value
    // reached by spinning is not parsed again from text.
    if (spin && !spin->TextTyped()) {
        value = spin->InternalValue();
    } else {
        const AnsiString text = VarToStr(displayValue);
        AnsiString conversionError;
        bool converted = true;
        if (spin)
            converted = spin->DisplayToValue(text, false, conversionError, value);
        else if (!text.empty())
            converted = TextToValue(text, value);
        else
            value = Variant::Null();
        // A text that is no number is an error; without ExceptionOnInvalidInput it tells nothing,
        // and the text stays for the user to mend.
        if (!converted) {
            error = true;
            if (exceptionOnInvalidInput_)
                errorText = conversionError.empty() ? AnsiString(cxSSpinEditInvalidNumericValue) : conversionError;
        }
    }
    // Only a converted value reaches the bounds check, which can itself set the error flag.
    if (!error) {
        CheckSpinValue(value, errorText, error);
        if (!error) {
            AnsiString text;
            if (spin) {
                // A valid value is rendered back through the editor's own formatting when there is
                // one, else through EditValueToDisplay, so the text shows the typed, clamped
                // value.
                spin->ValueToText(value, text);
            } else {
                Variant display;
                EditValueToDisplay(value, display, true);
                text = VarToStr(display);
            }
            displayValue = Variant(text);
        }
    }
    // The base handling runs even after an error, with the error flag and text as set here.
    TcxCustomMaskEditProperties::ValidateDisplayValue(displayValue, errorText, edit, error);
}

// --- filters ----------------------------------------------------------------------------------------

TClass TcxFilterSpinEditHelper::FilterEditorClass() const {
    return TcxSpinEdit::StaticClass();
}

void TcxFilterSpinEditHelper::ListFilterOperators(TcxValueTypeClass, TcxFilterOperators& operators,
                                                  bool extended) const {
    // The six comparisons, between and not between; the extended filter's four more when asked.
    operators = TcxFilterOperators(0x67E);
    if (extended) operators |= TcxFilterOperators(0x7800);
}

void TcxFilterSpinEditHelper::SetUpFilterProperties(TcxCustomEditProperties* properties,
                                                    TcxCustomEditProperties* source, bool keepButtons) const {
    TcxFilterMaskEditHelper::SetUpFilterProperties(properties, source, keepButtons);
    // CanEdit is forced on after the base setup, so a filter's spin editor accepts typed text
    // whatever the source had.
    if (auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(properties)) spin->SetCanEdit(true);
}

// --- unit -------------------------------------------------------------------------------------------

void SpinEditUnitInitialize() {
    GetEditPropertiesClassList()->Register(TcxSpinEditProperties::StaticClass(), "SpinEdit|Represents a spin editor");
    GetFilterEditsController()->Register(TcxSpinEditProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterSpinEditHelper>());
}

// The filter controller may already be gone at shutdown, and unregistering is skipped then.
void SpinEditUnitFinalize() {
    // The properties stay in the editors' registry, which the base editor's unit frees.
    if (FilterEditsControllerExists())
        GetFilterEditsController()->Unregister(TcxSpinEditProperties::StaticClass(),
                                               FilterEditHelperClass<TcxFilterSpinEditHelper>());
}
