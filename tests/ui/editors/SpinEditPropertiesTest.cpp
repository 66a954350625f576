/*
 * Checks TcxSpinEditProperties without a window. It covers the defaults, the edit buttons that
 * follow the spin buttons, and the value type taken from a default values provider unless one is
 * set. It also covers Assign, stream round trips of zero steps, Int64 conversion, text parsing and
 * validation, and the spin step arithmetic with clamping and wrapping. Most tests build fresh
 * properties per case, so cases share no state. The filter tests read global registries: the
 * filter edit helper controller and the edit properties class list. The unit test finalizes the
 * spin helper and initializes it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Filer.h"
#include "ui/editors/ProgressBar.h"
#include "ui/editors/SpinEdit.h"
#include "ui/editors/SpinEditProperties.h"
#include "ui/editors/SpinEditViewInfo.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/FilterEditHelper.h"
#include "ui/editors/framework/EditButtons.h"

#include "ui/editors/framework/EditError.h"

namespace {

// The saturation targets: integer results that would leave the Int64 range are expected to stop at
// these.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// ValueType consults this provider only while no type of its own is set; isFloat switches its
// answer.
class TFieldProvider : public TcxCustomEditDefaultValuesProvider {
public:
    VZ_CLASS(TFieldProvider, TcxCustomEditDefaultValuesProvider)
    bool isFloat = false;
    bool HoldsFloatValue() override { return isFloat; }
};

TEST(SpinEditProperties, DefaultsButtonsAndValueTypeResolution) {
    TcxSpinEditProperties properties;
    EXPECT_TRUE(properties.CanEdit());
    EXPECT_FALSE(properties.Circular());
    EXPECT_EQ(1.0, properties.Increment());
    EXPECT_EQ(10.0, properties.LargeIncrement());
    EXPECT_EQ(sbpVert, properties.SpinButtons()->Position());
    EXPECT_EQ(2, properties.Buttons()->Count());
    EXPECT_EQ(vtFloat, properties.ValueType());
    // Float is the default, yet it is not counted as stored, since no type was set.
    EXPECT_FALSE(properties.IsValueTypeStored());

    // The edit buttons follow the spin buttons: 4 with the fast ones, none hidden.
    properties.SpinButtons()->SetShowFastButtons(true);
    // Fast buttons add two to the pair. Hiding the spin buttons removes all edit buttons, and
    // showing them again brings back all four.
    EXPECT_EQ(4, properties.Buttons()->Count());
    properties.SpinButtons()->SetVisible(false);
    EXPECT_EQ(0, properties.Buttons()->Count());
    properties.SpinButtons()->SetVisible(true);
    EXPECT_EQ(4, properties.Buttons()->Count());

    // Without an own type the provider's field decides.
    TFieldProvider provider;
    properties.SetDefaultValuesProvider(&provider);
    // With a provider whose field is not float, the unset type reads vtInt.
    EXPECT_EQ(vtInt, properties.ValueType());
    provider.isFloat = true;
    EXPECT_EQ(vtFloat, properties.ValueType());
    properties.SetValueType(vtInt);
    EXPECT_EQ(vtInt, properties.ValueType());
    // A type of its own overrides the provider and is stored. ResetAssigned drops it, so the float
    // provider decides again.
    EXPECT_TRUE(properties.IsValueTypeStored());
    properties.AssignedValues()->ResetAssigned();
    EXPECT_EQ(vtFloat, properties.ValueType());
    // Detached so the properties no longer point at provider, which is declared later and
    // destroyed first.
    properties.SetDefaultValuesProvider(nullptr);
}

TEST(SpinEditProperties, AssignCopiesSettingsAndTheTypeOnlyWhenSet) {
    TcxSpinEditProperties source, target;
    source.SetCircular(true);
    source.SetCanEdit(false);
    source.SetIncrement(0.5);
    source.SetLargeIncrement(4);
    source.SetUseCtrlIncrement(true);
    source.SpinButtons()->SetPosition(sbpHorzRight);
    source.SpinButtons()->SetShowFastButtons(true);
    target.SetValueType(vtInt);
    // Assign copies whether the type is set: the source has none, so the target's own vtInt is
    // dropped.
    target.Assign(&source);
    EXPECT_TRUE(target.Circular());
    EXPECT_FALSE(target.CanEdit());
    EXPECT_EQ(0.5, target.Increment());
    EXPECT_EQ(4.0, target.LargeIncrement());
    EXPECT_TRUE(target.UseCtrlIncrement());
    EXPECT_EQ(sbpHorzRight, target.SpinButtons()->Position());
    // Four buttons, because the copied spin buttons show the fast ones.
    EXPECT_EQ(4, target.Buttons()->Count());
    EXPECT_FALSE(target.IsValueTypeStored());
    source.SetValueType(vtInt);
    TcxSpinEditProperties other;
    other.Assign(&source);
    EXPECT_EQ(vtInt, other.ValueType());
    EXPECT_TRUE(other.IsValueTypeStored());
}

TEST(SpinEditProperties, ZeroIncrementsRoundTripThroughTheStream) {
    struct Case {
        double increment, largeIncrement;
    } cases[] = {{0, 10}, {1, 0}, {0, 0}, {2, 3}};
    // Each case writes two steps, reads them into fresh properties and checks that only zero steps
    // come back. For example, {2, 3} reads back as the defaults 1 and 10.
    for (const auto& c : cases) {
        TcxSpinEditProperties written;
        written.SetIncrement(c.increment);
        written.SetLargeIncrement(c.largeIncrement);
        TMemoryStream stream;
        {
            // The inner scope destroys the writer, which flushes its buffer into the stream before
            // the stream is rewound and read.
            TWriter writer(&stream);
            writer.WriteProperties(&written);
        }
        stream.SetPosition(0);
        TcxSpinEditProperties read;
        TReader reader(&stream);
        reader.ReadProperties(&read);
        // Only the zero steps travel in these entries; other steps are the published values' business.
        EXPECT_EQ(c.increment == 0 ? 0.0 : 1.0, read.Increment()) << c.increment;
        EXPECT_EQ(c.largeIncrement == 0 ? 0.0 : 10.0, read.LargeIncrement()) << c.largeIncrement;
    }
    // Against an ancestor with a zero step nothing more is written.
    TcxSpinEditProperties ancestor, zero;
    ancestor.SetIncrement(0);
    zero.SetIncrement(0);
    TMemoryStream withAncestor, blank;
    {
        // Both writers are destroyed at the end of the scope, so both streams are complete before
        // their sizes are compared.
        TWriter writer(&withAncestor), blankWriter(&blank);
        writer.Ancestor = &ancestor;
        writer.WriteProperties(&zero);
        TcxSpinEditProperties plain;
        blankWriter.WriteProperties(&plain);
    }
    // Equal sizes mean that writing a zero step against an ancestor with the same zero step adds
    // nothing over a default object written without an ancestor.
    EXPECT_EQ(blank.Size(), withAncestor.Size());
}

TEST(SpinEditProperties, IntegerValuesSaturateAndRoundToEven) {
    TcxSpinEditProperties properties;
    properties.SetValueType(vtInt);
    struct Case {
        double value;
        int64_t expected;
    } cases[] = {
        {1e30, kMax}, {-1e30, kMin}, {9223372036854775808.0, kMax}, {-9223372036854775808.0, kMin},
        {2.5, 2},     {3.5, 4},      {-2.5, -2},                   {std::nan(""), 0},
    };
    // 1e30 and exactly 2^63 saturate to the bounds. Halves go to the even integer (2.5 to 2, 3.5
    // to 4, -2.5 to -2), and NaN becomes 0. Every result is varInt64.
    for (const auto& c : cases) {
        Variant typed = properties.ToValueTypeNumber(c.value);
        EXPECT_EQ(varInt64, typed.VarType()) << c.value;
        EXPECT_EQ(c.expected, typed.AsInt64()) << c.value;
    }
    // A maximum beyond the range is the largest value, not the smallest.
    properties.SetMaxValue(1e19);
    Variant hi;
    properties.GetMaxBound(hi);
    EXPECT_EQ(kMax, hi.AsInt64());
    // Whole values keep every digit on their way to the type.
    EXPECT_EQ(kMax - 1, properties.ToValueType(Variant(kMax - 1)).AsInt64());
}

TEST(SpinEditProperties, TextToValueByType) {
    TcxSpinEditProperties properties;
    struct Case {
        TcxSpinEditValueType type;
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {vtFloat, "2.5", true, 2.5},  {vtFloat, "-1e3", true, -1000}, {vtFloat, "1e400", false, 0},
        {vtFloat, "abc", false, 0},   {vtInt, "42", true, 42},        {vtInt, "2.5", false, 0},
        {vtInt, "-7", true, -7},      {vtInt, "99999999999999999999", false, 0}, {vtFloat, "", false, 0},
    };
    // 1e400 overflows a double and the 20-digit number overflows Int64, so both fail. An int type
    // rejects a fraction, and empty float text fails.
    for (const auto& c : cases) {
        properties.SetValueType(c.type);
        Variant value;
        EXPECT_EQ(c.ok, properties.TextToValue(c.text, value)) << c.text;
        if (c.ok) {
            // Integer types yield varInt64, float types varDouble.
            EXPECT_EQ(c.type == vtInt ? varInt64 : varDouble, value.VarType()) << c.text;
            EXPECT_EQ(c.value, value.AsDouble()) << c.text;
        }
    }
    properties.SetValueType(vtInt);
    // For an int type, numeric strings and a double such as 3.5 are valid edit values; other text
    // and Null are not.
    EXPECT_TRUE(properties.IsEditValueValid(Variant(AnsiString("12"))));
    EXPECT_FALSE(properties.IsEditValueValid(Variant(AnsiString("x"))));
    EXPECT_TRUE(properties.IsEditValueValid(Variant(3.5)));
    EXPECT_FALSE(properties.IsEditValueValid(Variant::Null()));
}

TEST(SpinEditProperties, ADisplayTextMustReadAsANumberBeyondItsMask) {
    struct Case {
        TcxSpinEditValueType type;
        const char* mask;
        const char* text;
        bool valid;
    } cases[] = {
        {vtInt, "", "", true},         {vtInt, "", "   ", true},     {vtInt, "", "12", true},
        {vtInt, "", " -12 ", true},    {vtInt, "", "2.5", true},     {vtFloat, "", "1e3", true},
        {vtFloat, "", "abc", false},   {vtFloat, "", "1e400", false}, {vtInt, "", "12x", false},
        {vtFloat, "", "1.5.1", false}, {vtInt, "000", "123", true},  {vtInt, "000", "12_", false},
    };
    // Blank and space-padded texts pass, and an int type still accepts 2.5. Trailing characters, a
    // second point or an overflowing exponent fail. With mask 000, "123" passes and "12_" fails.
    for (const Case& c : cases) {
        TcxSpinEditProperties properties;
        properties.SetValueType(c.type);
        properties.SetEditMask(c.mask);
        EXPECT_EQ(properties.IsDisplayValueValid(Variant(AnsiString(c.text))), c.valid)
            << c.mask << " '" << c.text << "'";
    }
}

TEST(SpinEditProperties, ValidationOfATextWithoutAnEditorChecksTheNumber) {
    struct Case {
        const char* text;
        bool error;
        const char* shown;
    } cases[] = {{"7", false, "7"}, {"15", false, "10"}, {"seven", true, "seven"}, {"", false, "0"}};
    // Without an editor, the number is parsed and clamped: 15 shows as the maximum 10 and empty
    // text shows 0. "seven" is an error and stays as typed.
    for (const Case& c : cases) {
        TcxSpinEditProperties properties;
        properties.SetValueType(vtInt);
        properties.SetMinValue(0);
        properties.SetMaxValue(10);
        Variant display = AnsiString(c.text);
        AnsiString errorText;
        bool error = false;
        properties.ValidateDisplayValue(display, errorText, nullptr, error);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(VarToStr(display), c.shown) << c.text;
    }
}

// One spin: the properties from type to large increment, a start value, the button index, whether
// a change is reported and the expected result.
struct SpinCase {
    const char* name;
    TcxSpinEditValueType type;
    double minValue, maxValue;
    bool circular;
    Variant value;
    int index;
    double increment, largeIncrement;
    bool changes;
    Variant expected;
};

// Int64-typed variants, so expected values compare in type with the varInt64 results.
Variant I(int64_t value) { return Variant::FromInteger(value, varInt64); }

TEST(SpinEditProperties, SpinStepsInsideTheBounds) {
    // Indexes 0 and 1 step down and up by the increment, 2 and 3 by the large increment. With min
    // and max both 0 there are no bounds. A wrap moves by the range width plus one: in 0..10, 9 +
    // 3 = 12 becomes 1 and 1 - 3 = -2 becomes 9. Across Int64, kMin + 2 - 10 wraps to kMax - 7.
    // Int increments round half to even: 2.5 steps by 2, 3.5 by 4.
    const SpinCase cases[] = {
        // name, type, min, max, circular, value, index, increment, large, changes, expected
        {"clamped at the top", vtInt, 0, 10, false, I(9), 1, 3, 10, true, I(10)},
        {"wraps past the top", vtInt, 0, 10, true, I(9), 1, 3, 10, true, I(1)},
        {"wraps past the bottom", vtInt, 0, 10, true, I(1), 0, 3, 10, true, I(9)},
        {"clamped at the bottom", vtInt, 0, 10, false, I(1), 0, 3, 10, true, I(0)},
        {"inside", vtInt, 0, 10, false, I(4), 3, 1, 5, true, I(9)},
        {"above: up keeps", vtInt, 0, 10, false, I(12), 1, 1, 10, false, I(0)},
        {"above: up wraps to min", vtInt, 0, 10, true, I(12), 1, 1, 10, true, I(0)},
        {"above: down to max", vtInt, 0, 10, false, I(12), 0, 1, 10, true, I(10)},
        {"below: up to min", vtInt, 0, 10, false, I(-3), 1, 1, 10, true, I(0)},
        {"below: down keeps", vtInt, 0, 10, false, I(-3), 0, 1, 10, false, I(0)},
        {"below: down wraps to max", vtInt, 0, 10, true, I(-3), 0, 1, 10, true, I(10)},
        {"2.5 steps by 2", vtInt, 0, 0, false, I(0), 1, 2.5, 10, true, I(2)},
        {"3.5 steps by 4", vtInt, 0, 0, false, I(0), 0, 3.5, 10, true, I(-4)},
        {"no bounds", vtInt, 0, 0, false, I(1000), 3, 1, 1e6, true, I(1001000)},
        {"only a maximum", vtInt, 0, -5, false, I(-100), 0, 1, 10, true, I(-101)},
        {"stops at the Int64 maximum", vtInt, 0, 0, false, I(kMax - 1), 3, 1, 10, true, I(kMax)},
        {"stops at the Int64 minimum", vtInt, 0, 0, false, I(kMin + 1), 2, 1, 10, true, I(kMin)},
        {"wraps across the Int64 maximum", vtInt, 0, 0, true, I(kMax), 1, 1, 10, true, I(kMin)},
        {"wraps across the Int64 minimum", vtInt, 0, 0, true, I(kMin + 2), 2, 1, 10, true, I(kMax - 7)},
        {"float inside", vtFloat, 0, 1, false, Variant(0.25), 1, 0.5, 10, true, Variant(0.75)},
        {"null counts as 0", vtFloat, -1, 1, false, Variant::Null(), 0, 0.5, 10, true, Variant(-0.5)},
        // A wrap that would still leave the range lands on the opposite bound.
        {"large step wrapping past", vtInt, 0, 5, true, I(3), 3, 1, 10, true, I(0)},
        {"large step wrapping below", vtInt, 0, 5, true, I(3), 2, 1, 10, true, I(5)},
        {"float wrap past the top", vtFloat, 0, 1, true, Variant(0.9), 1, 0.2, 10, true, Variant(0.0)},
        {"float wrap past the bottom", vtFloat, 0, 1, true, Variant(0.1), 0, 0.2, 10, true, Variant(1.0)},
        // Steps beyond the Int64 range saturate instead of turning round.
        {"huge large step up", vtInt, 0, 0, false, I(5), 3, 1, 1e19, true, I(kMax)},
        {"huge large step down", vtInt, 0, 0, false, I(5), 2, 1, 1e19, true, I(5 - kMax)},
        {"huge maximum", vtInt, 0, 1e19, false, I(5), 1, 1, 10, true, I(6)},
    };
    // A value above the range is kept on an up step unless circular, and a down step brings it to
    // the maximum. Below the range this is mirrored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcxSpinEditProperties properties;
        properties.SetValueType(c.type);
        properties.SetMinValue(c.minValue);
        properties.SetMaxValue(c.maxValue);
        properties.SetCircular(c.circular);
        properties.SetIncrement(c.increment);
        properties.SetLargeIncrement(c.largeIncrement);
        Variant result;
        // Returns whether the value changes; when it does not, the result is not checked.
        ASSERT_EQ(c.changes, properties.CalculateSpinValue(c.value, c.index, result));
        if (!c.changes) continue;
        // The result types must match too: int steps yield varInt64.
        EXPECT_EQ(c.expected.VarType(), result.VarType());
        if (c.type == vtInt)
            EXPECT_EQ(c.expected.AsInt64(), result.AsInt64());
        else
            EXPECT_DOUBLE_EQ(c.expected.AsDouble(), result.AsDouble());
    }
}

TEST(SpinEditProperties, BoundModesAndBadIndexes) {
    TcxSpinEditProperties properties;
    // The bound mode goes from 1 to 2 with Circular. Indexes outside 0 to 3 throw EcxEditError.
    EXPECT_EQ(1, properties.GetBoundMode());
    properties.SetCircular(true);
    EXPECT_EQ(2, properties.GetBoundMode());
    Variant result;
    EXPECT_THROW(properties.CalculateSpinValue(Variant(0), 4, result), EcxEditError);
    EXPECT_THROW(properties.CalculateSpinValue(Variant(0), -1, result), EcxEditError);
}

TEST(SpinEditProperties, CheckedValuesClampOrReportOutOfBounds) {
    struct Case {
        bool exceptionOnInvalidInput;
        Variant value;
        bool error;
        double expected;
    } cases[] = {
        {false, Variant(15), false, 10}, {false, Variant(-2), false, 0},  {false, Variant::Null(), false, 0},
        {false, Variant(4), false, 4},   {true, Variant(15), true, 15},  {true, Variant(4), false, 4},
    };
    // Without ExceptionOnInvalidInput, out-of-range values clamp silently (15 to 10, -2 to 0) and
    // Null becomes 0. With it, 15 is reported and left as it was.
    for (const auto& c : cases) {
        TcxSpinEditProperties properties;
        properties.SetValueType(vtInt);
        properties.SetMinValue(0);
        properties.SetMaxValue(10);
        properties.SetExceptionOnInvalidInput(c.exceptionOnInvalidInput);
        Variant value = c.value;
        AnsiString errorText;
        bool error = false;
        properties.CheckSpinValue(value, errorText, error);
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.error ? AnsiString("Value out of bounds") : AnsiString(), errorText);
        EXPECT_EQ(c.expected, value.AsDouble());
    }
}

TEST(SpinEditProperties, LayOutAndPaintThroughTheSpinCompanions) {
    TcxSpinEditProperties properties;
    // ViewInfoClass returns a factory, called here to make one view info whose type is checked.
    EXPECT_NE(dynamic_cast<TcxSpinEditViewInfo*>(properties.ViewInfoClass()().get()), nullptr);
    TcxEditStyle style(nullptr, false);
    EXPECT_NE(dynamic_cast<TcxSpinEditViewData*>(properties.MakeViewData(&style, false).get()), nullptr);
}

TEST(SpinEditFilters, BothHelpersEditWithTheSpinEditor) {
    struct Case {
        const char* name;
        TcxCustomFilterEditHelperClass helper;
        TClass registeredFor;
    } cases[] = {
        {"spin editor", FilterEditHelperClass<TcxFilterSpinEditHelper>(), TcxSpinEditProperties::StaticClass()},
        {"progress bar", FilterEditHelperClass<TcxFilterProgressBarHelper>(),
         TcxProgressBarProperties::StaticClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both helpers are registered for their own properties class, and both edit with
        // TcxSpinEdit.
        EXPECT_EQ(GetFilterEditsController()->FindHelper(c.registeredFor), c.helper);
        EXPECT_EQ(c.helper->FilterEditorClass(), TcxSpinEdit::StaticClass());
        EXPECT_TRUE(c.helper->KeepsButtons());
        for (bool extended : {false, true}) {
            TcxFilterOperators operators;
            operators.set(30); // whatever the list held goes
            TcxSpinEditProperties masked;
            masked.SetEditMask("000"); // a mask keeps "like" off the list only for text editors
            c.helper->ListFilterOperatorsFor(&masked, nullptr, operators, extended);
            // The extended list holds the basic bits and more; in both lists the bit set
            // beforehand is gone.
            EXPECT_EQ(operators.to_ullong(), extended ? 0x67Eull | 0x7800ull : 0x67Eull) << extended;
        }
        // The filter editor may always be typed in, and it keeps its two spin buttons.
        TcxSpinEditProperties filter;
        filter.SetCanEdit(false);
        filter.SetReadOnly(true);
        TcxProgressBarProperties bar;
        bar.SetMin(-5);
        bar.SetMax(40);
        TcxSpinEditProperties spin;
        spin.SetCanEdit(false);
        // The progress bar helper gets bar properties as its source, the spin helper gets spin
        // properties. The filter editor ends up editable, not read-only, with two buttons. From
        // the progress bar it takes the bar's Min and Max.
        c.helper->SetUpFilterProperties(&filter, c.registeredFor == TcxProgressBarProperties::StaticClass()
                                                     ? static_cast<TcxCustomEditProperties*>(&bar)
                                                     : &spin,
                                        c.helper->KeepsButtons());
        EXPECT_TRUE(filter.CanEdit());
        EXPECT_FALSE(filter.ReadOnly());
        EXPECT_EQ(filter.Buttons()->Count(), 2);
        if (c.registeredFor == TcxProgressBarProperties::StaticClass()) {
            EXPECT_EQ(filter.MinValue(), -5);
            EXPECT_EQ(filter.MaxValue(), 40);
        }
    }
}

TEST(SpinEditFilters, TheUnitsEndLeavesTheEditorsRegistryEntry) {
    TcxRegisteredClasses* list = GetEditPropertiesClassList();
    const TClass spin = TcxSpinEditProperties::StaticClass();
    const TcxCustomFilterEditHelperClass helper = FilterEditHelperClass<TcxFilterSpinEditHelper>();
    const int index = list->IndexOfClass(spin);
    ASSERT_GE(index, 0);
    // The class is listed under the description "SpinEdit".
    EXPECT_EQ(list->GetDescription(index), "SpinEdit");
    EXPECT_EQ(GetFilterEditsController()->FindHelper(spin), helper);
    // Finalizing removes the filter helper but keeps the class in the editor list.
    SpinEditUnitFinalize();
    EXPECT_GE(list->IndexOfClass(spin), 0);
    EXPECT_NE(GetFilterEditsController()->FindHelper(spin), helper);
    // Starting again does not list the properties twice.
    SpinEditUnitInitialize();
    EXPECT_EQ(GetFilterEditsController()->FindHelper(spin), helper);
    // Counting the descriptions shows that initializing again added no second entry.
    int count = 0;
    for (int i = 0; i < list->Count(); ++i) count += list->GetDescription(i) == "SpinEdit";
    EXPECT_EQ(count, 1);
}

} // namespace

// A provider that has a display format of its own.
class TFormattedFieldProvider : public TcxCustomEditDefaultValuesProvider {
public:
    VZ_CLASS(TFormattedFieldProvider, TcxCustomEditDefaultValuesProvider)
    bool HasDisplayFormat(bool) override { return true; }
};

TEST(SpinEditProperties, TheProvidersDisplayFormatServesOnlyWithoutAnOwnOne) {
    TFormattedFieldProvider provider;
    TcxSpinEditProperties properties;
    properties.SetDefaultValuesProvider(&provider);
    // The provider's display format serves only while the properties have none of their own.
    // CanUseProviderFormat answers false in both calls, whatever its argument.
    EXPECT_TRUE(properties.UsesProviderDisplayFormat());
    EXPECT_FALSE(properties.CanUseProviderFormat(true));
    properties.SetDisplayFormat("0.00");
    EXPECT_FALSE(properties.UsesProviderDisplayFormat());
    EXPECT_FALSE(properties.CanUseProviderFormat(false));
}
