// The check box without a window: its values and texts, the setters' rules, the stored-when
// rules and the legacy caption entry, the state and Toggle with their events, loading, the action
// link, the filter helper and the unit's registrations.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "ui/editors/CheckBoxEdit.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/framework/EditRegistration.h"

namespace {
// Builds a box with no owner through CreateWithMode; with inplace true it is the in-place cell
// form, whose HostPostHandler the ImmediatePost test relies on.
std::unique_ptr<TcxCheckBox> MakeCheckBox(bool inplace = false) {
    return TcxCustomEdit::CreateWithMode<TcxCheckBox>(nullptr, inplace);
}

// Wraps a narrow literal as an AnsiString variant, so string values compare by both type and value
// in VarSameTypeAndValue against what the setters hold.
Variant Text(const char* text) {
    return Variant(AnsiString(text));
}

// Counts the events a toggle fires.
struct TEventCounts {
    // A fresh instance starts every count at zero, so attaching it after a case's setup leaves the
    // setup's own events uncounted.
    int change = 0, editValueChanged = 0, click = 0;
    // Assigning replaces any handlers already on the box, and the lambdas capture this, so the
    // counts must outlive every event the box can still fire.
    void Attach(TcxCheckBox& box) {
        box.Properties()->OnChange = [this](TObject*) { ++change; };
        box.Properties()->OnEditValueChanged = [this](TObject*) { ++editValueChanged; };
        box.OnClick = [this](TObject*) { ++click; };
    }
};
} // namespace

TEST(CheckBoxProperties, DefaultsAndWhatIsStored) {
    TcxCheckBoxProperties p;
    EXPECT_FALSE(p.AllowGrayed());
    // The checked and unchecked display texts default to True and False, while the grayed text is
    // empty, which is why grayed rows below show an empty text.
    EXPECT_EQ(p.DisplayChecked(), L"True");
    EXPECT_EQ(p.DisplayGrayed(), L"");
    EXPECT_EQ(p.DisplayUnchecked(), L"False");
    // Six images by default, matching the six-image rows of the glyph index table at the end.
    EXPECT_EQ(p.GlyphCount(), 6);
    EXPECT_FALSE(p.HasGlyph());
    EXPECT_EQ(p.NullStyle(), nssGrayedChecked);
    EXPECT_EQ(p.Alignment()->Horz(), taLeftJustify);
    // The checked value is accepted as either an ordinal or a boolean variant rather than pinned
    // to one type.
    EXPECT_TRUE(p.ValueChecked().IsOrdinal() || p.ValueChecked().VarType() == varBoolean);
    EXPECT_TRUE(p.ValueGrayed().IsNull());
    // At the defaults none of the texts, values or alignment count as stored.
    EXPECT_FALSE(p.IsDisplayCheckedStored() || p.IsDisplayGrayedStored() || p.IsDisplayUncheckedStored());
    EXPECT_FALSE(p.IsValueCheckedStored() || p.IsValueGrayedStored() || p.IsValueUncheckedStored());
    EXPECT_FALSE(p.IsAlignmentStored());

    // A text stored only when it differs from the resource text exactly; a value unless it is the
    // default of the same type.
    p.SetDisplayChecked(L"true");
    p.SetValueChecked(Variant(1));
    p.SetValueGrayed(Text("?"));
    p.SetValueUnchecked(Variant(0));
    p.Alignment()->SetHorz(taLeftJustify);
    EXPECT_TRUE(p.IsDisplayCheckedStored());
    // The unchecked text was never touched, so it stays unstored.
    EXPECT_FALSE(p.IsDisplayUncheckedStored());
    // All three values set here count as stored, the integers 1 and 0 included.
    EXPECT_TRUE(p.IsValueCheckedStored());
    EXPECT_TRUE(p.IsValueGrayedStored());
    EXPECT_TRUE(p.IsValueUncheckedStored());
    EXPECT_TRUE(p.IsAlignmentStored());

    // The whole operations mask is compared as one number, so adding or removing any operation
    // changes this expectation.
    EXPECT_EQ(p.GetSupportedOperations(), 1453u);
    // Only the bit of value 4 is pinned; the other feature bits are left free.
    EXPECT_EQ(p.GetFeatureFlags() & 4u, 4u);
    // Space activates the box in place; an ordinary letter does not.
    EXPECT_TRUE(p.IsActivationChar(' '));
    EXPECT_FALSE(p.IsActivationChar('x'));
    EXPECT_TRUE(p.NeedsValidation() && p.TracksDisplayChanges() && p.ComparesEditValues() &&
                p.RemembersEntryValue());
    EXPECT_FALSE(p.ShowsCaptionWhenInplace());
}

TEST(CheckBoxProperties, ValuesGiveStateAndDisplayText) {
    struct TCase {
        const char* what;
        Variant checked, grayed, unchecked, value;
        TcxCheckBoxState state;
        const wchar_t* text;
        bool valid;
    };
    // An empty variant in a row means leave that value at its default; the loop tests IsEmpty
    // before each setter.
    const Variant dflt = Variant::Empty(); // keep the default value
    const TCase cases[] = {
        {"True", dflt, dflt, dflt, Variant(true), cbsChecked, L"True", true},
        {"False", dflt, dflt, dflt, Variant(false), cbsUnchecked, L"False", true},
        {"Null", dflt, dflt, dflt, Variant::Null(), cbsGrayed, L"", true},
        {"5 is none of them", dflt, dflt, dflt, Variant(5), cbsGrayed, L"", false},
        {"Y", Text("Y"), Text("?"), Text("N"), Text("Y"), cbsChecked, L"True", true},
        {"N", Text("Y"), Text("?"), Text("N"), Text("N"), cbsUnchecked, L"False", true},
        {"?", Text("Y"), Text("?"), Text("N"), Text("?"), cbsGrayed, L"", true},
        {"X against Y/N", Text("Y"), Text("?"), Text("N"), Text("X"), cbsGrayed, L"", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TcxCheckBoxProperties p;
        // Grayed is set before checked and unchecked, and each new value stays distinct from those
        // already held, which the setters demand outside loading.
        if (!c.grayed.IsEmpty()) p.SetValueGrayed(c.grayed);
        if (!c.checked.IsEmpty()) p.SetValueChecked(c.checked);
        if (!c.unchecked.IsEmpty()) p.SetValueUnchecked(c.unchecked);
        EXPECT_EQ(p.GetState(c.value), c.state);
        EXPECT_EQ(p.FormatDisplayText(c.value), c.text);
        EXPECT_EQ(p.IsEditValueValid(c.value), c.valid);
        Variant display;
        // The display form of a value is its state as an integer, so 5 displays as the grayed
        // state's number.
        p.EditValueToDisplay(c.value, display, false);
        EXPECT_EQ(display.AsInteger(), static_cast<int>(c.state));
        // Maps the state back to a value and checks it displays the same; for 5, cbsGrayed gives
        // the grayed value Null, which must display like 5.
        EXPECT_TRUE(p.SameDisplayValue(c.value, p.StateToValue(c.state)));

        // The editor shows the same state and turns it back into the value.
        auto box = MakeCheckBox();
        // The box only points at the local properties; it is declared after p, so it is destroyed
        // first.
        box->SetProperties(&p);
        box->SetEditValue(c.value);
        EXPECT_EQ(box->State(), c.state);
        Variant back(static_cast<int>(c.state));
        box->ConvertDisplayToEdit(back, false);
        EXPECT_TRUE(VarSameTypeAndValue(back, p.StateToValue(c.state)));
    }
}

TEST(CheckBoxProperties, SettersRefuseValuesThatWouldMakeStatesAmbiguous) {
    auto box = MakeCheckBox();
    TcxCheckBoxProperties* p = box->Properties();
    int notified = 0;
    // Counts change notifications so refused sets can be shown to stay silent.
    p->ChangedHandler = [&](TObject*) { ++notified; };

    // False is already the unchecked value, so the set is refused and checked stays true.
    p->SetValueChecked(Variant(false)); // the unchecked value
    EXPECT_TRUE(VarSameTypeAndValue(p->ValueChecked(), Variant(true)));
    p->SetValueUnchecked(Variant::Null()); // Null only for grayed
    EXPECT_TRUE(VarSameTypeAndValue(p->ValueUnchecked(), Variant(false)));
    // True is already the checked value, so grayed stays Null.
    p->SetValueGrayed(Variant(true));
    EXPECT_TRUE(p->ValueGrayed().IsNull());
    EXPECT_EQ(notified, 0);
    p->SetValueGrayed(Text("?"));
    p->SetValueGrayed(Variant::Null());
    EXPECT_TRUE(p->ValueGrayed().IsNull());
    // Only the two accepted sets notify: Null to "?" and back to Null.
    EXPECT_EQ(notified, 2);

    // While the owner loads anything goes: the values arrive one by one.
    box->BeginLoading();
    p->SetValueChecked(Variant(false));
    p->SetValueUnchecked(Variant(true));
    EXPECT_TRUE(VarSameTypeAndValue(p->ValueChecked(), Variant(false)));
    EXPECT_TRUE(VarSameTypeAndValue(p->ValueUnchecked(), Variant(true)));
    // Ending the load keeps the swapped values; they are not re-checked.
    box->Loaded();

    // Assign takes the three values only when they are distinct and checked/unchecked not Null.
    struct TAssignCase {
        const char* what;
        Variant checked, grayed, unchecked;
        bool taken;
    } cases[] = {
        {"distinct", Text("Y"), Text("?"), Text("N"), true},
        {"checked equals unchecked", Text("Y"), Text("?"), Text("Y"), false},
        {"grayed equals checked", Text("Y"), Text("Y"), Text("N"), false},
        {"grayed Null", Text("A"), Variant::Null(), Text("B"), true},
    };
    for (const TAssignCase& c : cases) {
        SCOPED_TRACE(c.what);
        TcxCheckBoxProperties target;
        TcxCheckBoxProperties source;
        TComponent owner(nullptr);
        // A loading owner lets the properties below hold combinations the setters would otherwise
        // refuse, so Assign itself is what gets tested.
        owner.BeginLoading();
        // Built through a loading owner so that even the refused sets can be made.
        TcxCheckBoxProperties loading(&owner);
        loading.SetValueChecked(c.checked);
        loading.SetValueGrayed(c.grayed);
        loading.SetValueUnchecked(c.unchecked);
        // When Assign refuses the three values, the target keeps its defaults, and both
        // comparisons below come out false together.
        target.Assign(&loading);
        // The grayed Null row is taken: Null is allowed for grayed, only not for checked or
        // unchecked.
        EXPECT_EQ(VarSameTypeAndValue(target.ValueChecked(), c.checked), c.taken);
        EXPECT_EQ(VarSameTypeAndValue(target.ValueUnchecked(), c.unchecked), c.taken);
    }

    // GlyphCount notifies only while there is a glyph; a glyph change notifies.
    TcxCheckBoxProperties g;
    int changes = 0;
    g.ChangedHandler = [&](TObject*) { ++changes; };
    // With no glyph, changing the count raises no notification.
    g.SetGlyphCount(4);
    EXPECT_EQ(changes, 0);
    TBitmap strip(40, 10);
    // Assigning a 40 by 10 strip notifies at least once; the exact number is not pinned.
    g.SetGlyph(&strip);
    EXPECT_GE(changes, 1);
    changes = 0;
    // Once a glyph exists, a count change notifies exactly once.
    g.SetGlyphCount(3);
    EXPECT_EQ(changes, 1);
    g.SetGlyph(nullptr);
    EXPECT_FALSE(g.HasGlyph());
    // Clearing the glyph is a glyph change and notifies, bringing the count to two.
    EXPECT_EQ(changes, 2);
}

TEST(CheckBoxProperties, LegacyCaptionEntryIsReadNotWritten) {
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        writer.WritePropertyName("Caption");
        writer.WriteText("Old caption");
        // Ends the property list so ReadProperties stops after the one legacy Caption entry.
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    TcxCheckBoxProperties p;
    TReader reader(&stream);
    // The old Caption entry is read into the properties and marks the caption assigned.
    reader.ReadProperties(&p);
    EXPECT_EQ(p.Caption(), "Old caption");
    EXPECT_TRUE(p.IsCaptionAssigned());

    TMemoryStream written;
    TWriter writer(&written);
    // Writing p back out does not write the caption, so the copy read from it has none assigned.
    writer.WriteProperties(&p);
    written.SetPosition(0);
    TReader check(&written);
    TcxCheckBoxProperties copy;
    check.ReadProperties(&copy);
    EXPECT_FALSE(copy.IsCaptionAssigned());
}

TEST(CheckBoxEditor, ToggleCyclesAsTheUsersActionWithOneEventEach) {
    struct TCase {
        bool allowGrayed;
        TcxCheckBoxState from, to;
    } cases[] = {
        {false, cbsUnchecked, cbsChecked}, {false, cbsChecked, cbsUnchecked},
        {false, cbsGrayed, cbsChecked},    {true, cbsUnchecked, cbsGrayed},
        {true, cbsGrayed, cbsChecked},     {true, cbsChecked, cbsUnchecked},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowGrayed) + " from " + CheckBoxStateNames[c.from]);
        auto box = MakeCheckBox();
        box->Properties()->SetAllowGrayed(c.allowGrayed);
        // The start state is set before the counters attach, so only Toggle's events are counted.
        box->SetState(c.from);
        TEventCounts events;
        events.Attach(*box);
        // Toggle acts as the user: it marks the box modified and fires each event exactly once.
        box->Toggle();
        EXPECT_EQ(box->State(), c.to);
        EXPECT_TRUE(box->Modified());
        EXPECT_EQ(events.change, 1);
        EXPECT_EQ(events.editValueChanged, 1);
        EXPECT_EQ(events.click, 1);
    }
}

TEST(CheckBoxEditor, ReadOnlyOrRefusedEditingKeepsTheState) {
    auto readOnly = MakeCheckBox();
    readOnly->Properties()->SetReadOnly(true);
    // A new box starts unchecked; read-only makes Toggle leave it so and unmodified.
    readOnly->Toggle();
    EXPECT_EQ(readOnly->State(), cbsUnchecked);
    EXPECT_FALSE(readOnly->Modified());

    auto refused = MakeCheckBox();
    int asked = 0;
    // Refusing edit mode makes Toggle do nothing; how often it is asked is not pinned, only that
    // it is.
    refused->OnEditing = [&](TObject*, bool& canEdit) {
        ++asked;
        canEdit = false;
    };
    TEventCounts events;
    events.Attach(*refused);
    refused->Toggle();
    EXPECT_GE(asked, 1);
    EXPECT_EQ(refused->State(), cbsUnchecked);
    EXPECT_EQ(events.change + events.editValueChanged + events.click, 0);

    // Setting the state by code is not the user's action: no edit mode is asked for.
    refused->SetChecked(true);
    EXPECT_TRUE(refused->Checked());
    // Clearing the value returns the box to unchecked.
    refused->ClearValue();
    EXPECT_EQ(refused->State(), cbsUnchecked);
}

TEST(CheckBoxEditor, ImmediatePostPostsTheToggledValue) {
    auto cell = MakeCheckBox(true);
    int posted = 0;
    Variant value;
    cell->HostPostHandler = [&](TObject*) {
        ++posted;
        value = cell->EditValue();
    };
    // Without ImmediatePost the toggle (unchecked to checked) reaches no post.
    cell->Toggle();
    EXPECT_EQ(posted, 0);
    cell->Properties()->ImmediatePost = true;
    // The second toggle goes checked to unchecked and posts at once, so the posted value is false.
    cell->Toggle();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(VarSameTypeAndValue(value, Variant(false)));
}

TEST(CheckBoxEditor, StateReadBeforeLoadingEndsIsAppliedAfterwards) {
    struct TCase {
        const char* what;
        bool setState;
        TcxCheckBoxState state;
        TcxCheckBoxState after;
    } cases[] = {
        {"a checked state", true, cbsChecked, cbsChecked},
        {"a grayed state", true, cbsGrayed, cbsGrayed},
        {"no state: unchecked by the loaded values", false, cbsChecked, cbsUnchecked},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = MakeCheckBox();
        TEventCounts events;
        events.Attach(*box);
        // While loading, the state arrives before the values that give it meaning.
        box->BeginLoading();
        // The state comes before the values it maps to.
        if (c.setState) box->SetState(c.state);
        box->Properties()->SetValueChecked(Text("Y"));
        box->Properties()->SetValueUnchecked(Text("N"));
        box->Properties()->SetValueGrayed(Text("?"));
        // Loaded applies the held state through the final values; with no state set the box ends
        // unchecked, and a checked state's edit value becomes "Y".
        box->Loaded();
        EXPECT_EQ(box->State(), c.after);
        EXPECT_TRUE(VarSameTypeAndValue(box->EditValue(), box->Properties()->StateToValue(c.after)));
        // Applying the state at load end fires no click or change events; edit-value events are
        // not checked here.
        EXPECT_EQ(events.click + events.change, 0);
    }
}

TEST(CheckBoxEditor, ActionLinkFollowsCheckedQuietlyUnlessGrayedOrChangedByHand) {
    auto box = MakeCheckBox();
    TAction action(nullptr);
    action.SetChecked(true);
    TEventCounts events;
    events.Attach(*box);
    // Linking a checked action checks the box, and the state then needs no storing because the
    // action supplies it.
    box->SetAction(&action);
    EXPECT_TRUE(box->Checked());
    EXPECT_FALSE(box->IsStateStored());
    action.SetChecked(false);
    EXPECT_FALSE(box->Checked());
    action.SetChecked(true);
    EXPECT_TRUE(box->Checked());
    // Following the action is quiet: none of the three events fired.
    EXPECT_EQ(events.change + events.editValueChanged + events.click, 0);

    // A grayed box is not linked.
    box->SetState(cbsGrayed);
    EXPECT_TRUE(box->IsStateStored());
    EXPECT_FALSE(box->ActionLink()->IsCheckedLinked());
    action.SetChecked(false);
    EXPECT_EQ(box->State(), cbsGrayed);

    // Nor one changed by hand to differ from the action; it follows again once they agree.
    box->SetChecked(true);
    EXPECT_FALSE(box->ActionLink()->IsCheckedLinked());
    action.SetChecked(true);
    // When the action agrees again the link resumes, and the next change is followed.
    EXPECT_TRUE(box->ActionLink()->IsCheckedLinked());
    action.SetChecked(false);
    EXPECT_FALSE(box->Checked());

    // The action going leaves the box without one.
    {
        TAction shortLived(nullptr);
        box->SetAction(&shortLived);
        EXPECT_EQ(box->Action(), &shortLived);
    }
    EXPECT_EQ(box->Action(), nullptr);
}

TEST(CheckBoxFilter, ComboOfTheTwoTextsAndRegistration) {
    TcxCheckBoxProperties p;
    p.SetDisplayChecked(L"Yes");
    p.SetDisplayUnchecked(L"No");
    WideString items[2];
    // Fills the two-element array with the checked text first and the unchecked text second.
    TcxFilterCheckBoxHelper::GetFilterItems(&p, items);
    EXPECT_EQ(items[0], L"Yes");
    EXPECT_EQ(items[1], L"No");
    struct {
        Variant value;
        int item;
    } selects[] = {{Variant(true), 0}, {Variant(false), 1}, {Variant::Null(), -1}, {Variant(7), -1}};
    for (const auto& s : selects) {
        EXPECT_EQ(TcxFilterCheckBoxHelper::FilterItemIndex(&p, s.value), s.item);
        const Variant back = TcxFilterCheckBoxHelper::FilterItemValue(&p, s.item);
        if (s.item < 0)
            EXPECT_TRUE(back.IsNull());
        else
            EXPECT_TRUE(VarSameTypeAndValue(back, p.StateToValue(s.item == 0 ? cbsChecked : cbsUnchecked)));
    }

    TcxCustomFilterEditHelperClass helper = FilterEditHelperClass<TcxFilterCheckBoxHelper>();
    // Through a filter editor that holds the chosen item's text.
    TcxCustomEdit filterEdit(nullptr);
    struct {
        Variant value;
        const wchar_t* text;
        Variant back;
    } roundTrips[] = {{Variant(true), L"Yes", Variant(true)},
                      {Variant(false), L"No", Variant(false)},
                      {Variant::Null(), L"", Variant::Null()},
                      {Variant(7), L"", Variant::Null()}};
    for (const auto& r : roundTrips) {
        // Put then Read round-trips through a plain editor; 7 is neither value, so it reads as an
        // empty text and Null.
        helper->PutFilterValue(&filterEdit, &p, r.value);
        WideString text;
        Variant back;
        helper->ReadFilterValue(&filterEdit, &p, text, back);
        EXPECT_EQ(text, r.text);
        EXPECT_TRUE(VarSameTypeAndValue(back, r.back)) << back.AsAnsiString();
    }
    // A text that is neither item reads back as none.
    filterEdit.SetEditValue(Variant(AnsiString("Maybe")));
    WideString text = L"?";
    Variant back;
    helper->ReadFilterValue(&filterEdit, &p, text, back);
    EXPECT_TRUE(back.IsNull());
    EXPECT_EQ(text, L"");
    TcxFilterOperators operators;
    helper->ListFilterOperators(nullptr, operators, true);
    TcxFilterOperators expected;
    // Exactly these four operator bits are expected, no more.
    for (size_t bit : {1, 2, 9, 10})
        expected.set(bit);
    EXPECT_EQ(operators, expected);
    EXPECT_TRUE(helper->FiltersByDisplayText());
    EXPECT_FALSE(helper->KeepsValuesProvider(&p));

    // The unit registered both; its end withdraws the filter entry and the mask.
    EXPECT_EQ(GetFilterEditsController()->FindHelper(TcxCheckBoxProperties::StaticClass()), helper);
    TcxRegisteredClasses* registered = GetEditPropertiesClassList();
    const int index = registered->IndexOfClass(TcxCheckBoxProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registered->GetDescription(index), "CheckBox");
    ASSERT_NE(CheckBoxMarkMask(), nullptr);
    // Finalizing frees the mark mask and withdraws the filter helper; the controller may be gone
    // altogether.
    CheckBoxUnitFinalize();
    EXPECT_EQ(CheckBoxMarkMask(), nullptr);
    EXPECT_TRUE(!FilterEditsControllerExists() ||
                GetFilterEditsController()->FindHelper(TcxCheckBoxProperties::StaticClass()) != helper);
    // Reinitializing restores the registration and the mask, which the mask test below needs.
    CheckBoxUnitInitialize();
    EXPECT_EQ(GetFilterEditsController()->FindHelper(TcxCheckBoxProperties::StaticClass()), helper);
}

TEST(CheckBoxFilter, TheFilterEditorIsAComboBoxOfTheTwoTexts) {
    TcxCustomFilterEditHelperClass helper = FilterEditHelperClass<TcxFilterCheckBoxHelper>();
    ASSERT_EQ(helper->FilterEditorClass(), TcxComboBox::StaticClass());
    EXPECT_TRUE(helper->KeepsButtons());

    TcxCustomEditDefaultValuesProvider provider;
    TcxCheckBoxProperties source;
    source.SetDisplayChecked(L"Yes");
    source.SetDisplayUnchecked(L"No");
    source.SetDisplayGrayed(L"Maybe");
    source.SetValueChecked(Variant(AnsiString("Y")));
    source.SetValueUnchecked(Variant(AnsiString("N")));
    source.SetDefaultValuesProvider(&provider);
    source.SetReadOnly(true);

    std::unique_ptr<TcxCustomEdit> filterEdit = helper->FilterEditorClass()->Create<TcxCustomEdit>();
    auto* combo = dynamic_cast<TcxComboBox*>(filterEdit.get());
    ASSERT_NE(combo, nullptr);
    // Whatever the combo box held before is replaced.
    combo->Properties()->Items()->Add("stale");
    combo->Properties()->SetDefaultValuesProvider(&provider);
    helper->PrepareFilterEditor(combo, &source);
    TcxComboBoxProperties* prepared = combo->Properties();
    // Only the checked and unchecked texts become items; the grayed text Maybe does not.
    ASSERT_EQ(prepared->Items()->Count(), 2);
    EXPECT_EQ(prepared->Items()->Strings(0), "Yes");
    EXPECT_EQ(prepared->Items()->Strings(1), "No");
    EXPECT_EQ(prepared->DropDownListStyle(), lsFixedList);
    EXPECT_EQ(prepared->DefaultValuesProvider(), nullptr);
    // The source's read-only setting is not carried over to the filter editor.
    EXPECT_FALSE(prepared->ReadOnly());
    // The drop-down button stays.
    ASSERT_EQ(prepared->Buttons()->Count(), 1);
    EXPECT_EQ(prepared->Buttons()->GetItem(0)->Kind(), bkDown);

    // Values in and out through the combo box: the checked value selects the first item, the
    // unchecked one the second, anything else none.
    struct {
        Variant value;
        int itemIndex;
        const wchar_t* text;
        Variant back;
    } cases[] = {{Variant(AnsiString("Y")), 0, L"Yes", Variant(AnsiString("Y"))},
                 {Variant(AnsiString("N")), 1, L"No", Variant(AnsiString("N"))},
                 {Variant::Null(), -1, L"", Variant::Null()},
                 {Variant(7), -1, L"", Variant::Null()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(VarToStr(c.value).c_str());
        helper->PutFilterValue(combo, &source, c.value);
        EXPECT_EQ(combo->ItemIndex(), c.itemIndex);
        WideString text;
        Variant back;
        helper->ReadFilterValue(combo, &source, text, back);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(VarSameTypeAndValue(back, c.back)) << VarToStr(back).c_str();
    }
    // Leaves neither properties object holding the local provider when the test ends.
    source.SetDefaultValuesProvider(nullptr);
    prepared->SetDefaultValuesProvider(nullptr);
}

TEST(CheckBoxMask, MarkIsBlackOnlyWhereCheckedDiffersFromUnchecked) {
    TBitmap* mask = CheckBoxMarkMask();
    ASSERT_NE(mask, nullptr);
    HDC dc = mask->Canvas().Handle();
    int black = 0, white = 0;
    for (int y = 0; y < mask->Height(); ++y)
        for (int x = 0; x < mask->Width(); ++x) {
            // Only the low 24 bits are compared, so every pixel has to be pure black or pure
            // white.
            const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
            black += c == 0;
            white += c == 0xFFFFFF;
        }
    // More than five differing pixels must appear, so an all-white mask fails.
    EXPECT_GT(black, 5);
    EXPECT_EQ(black + white, mask->Width() * mask->Height());
    // The frame of the box is the same in both images: the border stays white.
    for (int x = 0; x < mask->Width(); ++x)
        EXPECT_EQ(GetPixel(dc, x, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(CheckBoxDrawing, GlyphIndexThemeStateAndHotFrameTables) {
    struct {
        int count;
        TcxCheckBoxState state;
        bool pressed;
        int index;
    } glyphs[] = {
        {6, cbsUnchecked, false, 0},
        {6, cbsChecked, false, 1},
        {6, cbsGrayed, false, 2},
        {6, cbsChecked, true, 4},
        {6, cbsGrayed, true, 5},
        {3, cbsChecked, true, 1},
        {4, cbsChecked, false, 1},
        {4, cbsChecked, true, 3},
        {4, cbsUnchecked, true, 2},
        {2, cbsChecked, true, 1},
        {5, cbsGrayed, true, 2},
        {1, cbsUnchecked, false, 0},
        // One image: checked and grayed stay past the strip after modulo 3 and take image 0.
        {1, cbsChecked, false, 0},
        {1, cbsGrayed, true, 0},
    };
    for (const auto& g : glyphs)
        EXPECT_EQ(CheckBoxGlyphIndex(g.count, g.state, g.pressed), g.index)
            << g.count << " images, state " << g.state << (g.pressed ? " pressed" : "");

    // Only these four state and button-state pairs are pinned to theme state numbers.
    EXPECT_EQ(CheckBoxThemeState(cbsUnchecked, cbbsNormal), 1);
    EXPECT_EQ(CheckBoxThemeState(cbsUnchecked, cbbsDisabled), 4);
    EXPECT_EQ(CheckBoxThemeState(cbsChecked, cbbsHot), 6);
    EXPECT_EQ(CheckBoxThemeState(cbsGrayed, cbbsPressed), 11);

    // Pairs of a border style and the hot style expected for it: none becomes flat, single thick
    // and flat 3D, while 3D, thick and ultra-flat stay as they are.
    const TcxEditBorderStyle hot[][2] = {{ebsNone, ebsFlat},   {ebsSingle, ebsThick},
                                         {ebsFlat, ebs3D},     {ebs3D, ebs3D},
                                         {ebsThick, ebsThick}, {ebsUltraFlat, ebsUltraFlat}};
    for (const auto& h : hot)
        EXPECT_EQ(CheckBoxHotFrameStyle(h[0]), h[1]) << h[0];
}
