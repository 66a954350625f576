// The base editor's value model on a real form: test editors that show their display value as a
// string, a neighbour that takes the focus, keys sent to the focused window, and the application's
// error report recording what reaches the window-procedure boundary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/KeyHeld.h"
#include "tests/ui/editors/framework/TestSlotBinding.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/EditRepository.h"

namespace {

// Wraps text in an AnsiString Variant, so tests compare edit values as strings and can tell "1"
// from the integer 1.
Variant Str(const char* s) {
    return Variant(AnsiString(s));
}

// Settings whose answers a test chooses.
class TTestEditProperties : public TcxCustomEditProperties {
public:
    VZ_CLASS(TTestEditProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
    // Each flag is returned unchanged by the override of the same meaning below, so a test steers
    // the base editor by flipping a field. The defaults compare edit values, remember the entry
    // value and validate, without tracking display changes or keeping Tab.
    bool compares = true;
    bool tracks = false;
    bool remembers = true;
    bool validates = true;
    bool keepsTab = false;
    bool KeepsTabKey() override { return keepsTab; }
    bool NeedsValidation() override { return validates; }
    bool ComparesEditValues() override { return compares; }
    bool TracksDisplayChanges() override { return tracks; }
    bool RemembersEntryValue() override { return remembers; }
};

// Properties of another family: not acceptable to the test editor.
class TOtherProperties : public TcxCustomEditProperties {
public:
    VZ_CLASS(TOtherProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
};

// Its properties class is TTestEditProperties, the class the test editor asks for, so
// SetRepositoryItem accepts it. TOtherItem names TOtherProperties instead, and the test at 319
// expects that item to be refused with EcxEditError.
class TTestItem : public TcxEditRepositoryItem {
public:
    VZ_CLASS(TTestItem, TcxEditRepositoryItem)
    explicit TTestItem(TComponent* owner = nullptr) : TcxEditRepositoryItem(owner) {}
    TClass GetPropertiesClass() const override { return TTestEditProperties::StaticClass(); }
};

class TOtherItem : public TcxEditRepositoryItem {
public:
    VZ_CLASS(TOtherItem, TcxEditRepositoryItem)
    explicit TOtherItem(TComponent* owner = nullptr) : TcxEditRepositoryItem(owner) {}
    TClass GetPropertiesClass() const override { return TOtherProperties::StaticClass(); }
};

// An editor that shows its value as text: typed characters append to the text, Backspace takes
// the last one off, and the text becomes the edit value on commit.
class TTestEdit : public TcxCustomEdit {
public:
    VZ_CLASS(TTestEdit, TcxCustomEdit)
    TTestEdit(TComponent* owner, bool isInplace) : TcxCustomEdit(owner, isInplace) {}
    explicit TTestEdit(TComponent* owner = nullptr) : TcxCustomEdit(owner, false) {}
    // Calls Destroying in the derived destructor, where virtual calls still resolve to TTestEdit's
    // overrides.
    ~TTestEdit() override { Destroying(); }

    // The cast assumes OwnProperties was created from the class that PropertiesClass names,
    // TTestEditProperties.
    TTestEditProperties* TestProperties() { return static_cast<TTestEditProperties*>(OwnProperties()); }
    // text is the whole display. Each counter counts one overridden command. pasteValue is what a
    // paste stores. slotBinding is read by DataBindingClass, so Make sets it before
    // EnsureInitialized.
    std::string text;
    int selectAlls = 0;
    int pastes = 0;
    Variant pasteValue = Str("pasted");
    int clicks = 0;
    bool slotBinding = false;

    AnsiString ReadDisplayText() override { return text; }
    // A Null value shows as empty text; any other value shows as its string form.
    void WriteDisplayValue(const Variant& value) override { text = value.IsNull() ? "" : value.AsAnsiString(); }
    // Converts the current edit value to a display value, passing whether the editor counts as
    // focused, then writes that value into text.
    void SyncDisplayFromValue() override {
        Variant display;
        ConvertEditToDisplay(EditValue(), display, IsFocusedForConversion());
        WriteDisplayValue(display);
    }
    void SelectAllContent() override { ++selectAlls; }
    // A paste stores pasteValue through AssignEditValue; the cases at 255-257 show that this store
    // counts as a user action and leaves the editor modified.
    void PasteClipboardText() override {
        ++pastes;
        AssignEditValue(pasteValue);
    }
    void ClickDefaultButton() override { ++clicks; }
    using TcxCustomEdit::HandleInnerEditChange;
    using TcxCustomEdit::StoreEditValue;

protected:
    TClass PropertiesClass() override { return TTestEditProperties::StaticClass(); }
    TClass DataBindingClass() override {
        return slotBinding ? TTestSlotBinding::StaticClass() : TcxEditDataBinding::StaticClass();
    }
    // Committing the display stores it as the edit value, so on exit or validation the typed text
    // becomes the value; "4x" minus one Backspace commits "4".
    void ApplyDisplayValue(const Variant& displayValue) override { StoreEditValue(displayValue, false); }
    // Only bytes 32 and up are editing characters; the unsigned cast keeps bytes 128-255 from
    // reading as negative. Backspace (8) and Escape (27) are therefore not editing characters.
    bool IsEditingChar(char ch) override { return static_cast<unsigned char>(ch) >= 32; }
    // Delete is the only editing key; the refused-editing test relies on it reaching the host.
    bool IsEditingKey(WORD key, TShiftState) override { return key == VK_DELETE; }
    // The base handler runs first, and a false answer drops the key before text changes; this is
    // how a read-only binding or a refused OnEditing keeps "ab" or "a" out. Backspace removes the
    // last character, and only if there is one. A printable byte is appended. Any other control
    // character, such as Escape, returns true without touching text or reporting a change.
    bool HandleKeyPress(char& key) override {
        if (!TcxCustomEdit::HandleKeyPress(key)) return false;
        if (key == '\b') {
            if (!text.empty()) text.pop_back();
        } else if (static_cast<unsigned char>(key) >= 32) {
            text += key;
        } else {
            return true;
        }
        // Reports the inner change to the base editor; the tests show that this is what marks the
        // editor modified after typing.
        HandleInnerEditChange();
        return true;
    }
};

// Counts calls of the beep procedure installed in SetUp; SetUp resets the count to zero for each
// test.
int beeps = 0;
void CountBeep() {
    ++beeps;
}

class EditValueTest : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TTestEdit> edit;
    std::unique_ptr<TTestEdit> other; // the neighbour that takes the focus
    TTestValueSlot slot;
    std::vector<std::string> events;
    std::vector<std::string> errors;
    TcxEditBeepProc savedBeep = nullptr;

    // Installs CountBeep and keeps the previous procedure for TearDown. Routes reported exceptions
    // into errors, so a test sees what reached the window-procedure boundary. The form is shown,
    // made active and pumped, so that SetFocus calls in the tests take effect.
    void SetUp() override {
        beeps = 0;
        savedBeep = SetEditBeepProc(CountBeep);
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
    // Every editor must end with no pushed modified states. The editors are freed before the
    // exception handler and beep procedure are put back.
    void TearDown() override {
        if (edit) {
            EXPECT_EQ(edit->ModifiedStateDepth(), 0);
        }
        edit.reset();
        other.reset();
        Application->OnException = nullptr;
        SetEditBeepProc(savedBeep);
    }
    // Replaces both editors; resetting the unique_ptrs frees any earlier pair. slotBinding is set
    // before EnsureInitialized because DataBindingClass reads it. A bound editor is attached to
    // the fixture's slot. The neighbour sits below the editor, so Tab has somewhere to go. Only
    // the main editor logs "change" and "value".
    TTestEdit* Make(bool inplace = false, bool bound = false) {
        edit = std::make_unique<TTestEdit>(nullptr, inplace);
        edit->slotBinding = bound;
        edit->EnsureInitialized();
        if (bound) static_cast<TTestSlotBinding*>(edit->DataBinding())->SetSlot(&slot);
        edit->SetBounds(10, 10, 120, 24);
        edit->SetParent(&form);
        edit->Handle();
        other = std::make_unique<TTestEdit>(nullptr, false);
        other->SetBounds(10, 50, 120, 24);
        other->SetParent(&form);
        other->Handle();
        TcxCustomEditProperties* p = edit->OwnProperties();
        p->OnChange = [this](TObject*) { events.push_back("change"); };
        p->OnEditValueChanged = [this](TObject*) { events.push_back("value"); };
        return edit.get();
    }
    // Sends synchronously to the focused window, so a key's effects are visible on the next line.
    // Char casts through unsigned char so bytes above 127 are not sign-extended into wParam.
    void Key(WORD key) { SendMessageA(GetFocus(), WM_KEYDOWN, key, 0); }
    void Char(char ch) { SendMessageA(GetFocus(), WM_CHAR, static_cast<unsigned char>(ch), 0); }
    void Type(const char* s) {
        for (; *s; ++s) Char(*s);
    }
    // Sets an OnValidate that refuses texts other than digits.
    void DigitsOnly(const char* errorText = "Digits only") {
        // The lambda copies the errorText pointer, which points at a string literal by default.
        // "4x" fails at 'x'. An empty text has no non-digit, so it passes.
        edit->OwnProperties()->OnValidate = [errorText](TObject*, Variant& dv, AnsiString& text, bool& error) {
            const std::string s = dv.AsAnsiString();
            error = s.find_first_not_of("0123456789") != std::string::npos;
            if (error) text = errorText;
        };
    }
};

// --- stores ------------------------------------------------------------------------------------------

TEST_F(EditValueTest, StoresGiveEventsByCompareTrackAndUserAction) {
    // compares and tracks set the properties. user makes the second store a paste instead of a
    // program store. events and modified are the expected outcome.
    struct Case {
        bool compares, tracks, user;
        Variant before, after;
        std::vector<std::string> events;
        bool modified;
    } cases[] = {
        // Equal for editing: 1 over 1.0 is no change, yet a program store still clears Modified.
        {true, false, false, Variant(1), Variant(1.0), {}, false},
        {true, false, false, Variant(1), Str("1"), {"value", "change"}, false},
        {true, false, false, Variant::Null(), Variant(5), {"value", "change"}, false},
        {true, true, false, Variant(1), Variant(2), {"value"}, false},
        // Without comparing, a store fires nothing.
        {false, false, false, Variant(1), Variant(2), {}, false},
        {false, true, false, Variant(1), Variant(2), {}, false},
        // A user command store marks the editor modified.
        {true, false, true, Variant(1), Variant(2), {"value", "change"}, true},
        {true, false, true, Variant(1), Variant(1), {}, true},
    };
    // Each case builds a fresh editor. The case 1 -> "1" fires "value" then "change", because a
    // string and an integer differ, while 1 -> 1.0 fires nothing.
    for (const Case& c : cases) {
        Make();
        edit->TestProperties()->compares = c.compares;
        edit->TestProperties()->tracks = c.tracks;
        edit->SetEditValue(c.before);
        // Forcing Modified true first makes the expected false prove that a program store clears
        // it.
        edit->SetModified(true);
        events.clear();
        if (c.user) {
            // A paste is a user command: its store goes through edit mode and marks a change.
            edit->SetModified(false);
            edit->pasteValue = c.after;
            SendMessageA(edit->Handle(), WM_PASTE, 0, 0);
        } else {
            edit->SetEditValue(c.after);
        }
        EXPECT_EQ(events, c.events) << c.before.AsAnsiString() << " -> " << c.after.AsAnsiString();
        EXPECT_EQ(edit->Modified(), c.modified);
        EXPECT_TRUE(SameText(edit->EditValue().AsAnsiString(), c.after.AsAnsiString()));
        EXPECT_EQ(edit->ModifiedStateDepth(), 0);
        // Frees both editors before the next case, so Make starts clean and TearDown does not see
        // a stale editor.
        edit.reset();
        other.reset();
    }
}

// Two nested locks. Only the outer unlock can fire, and it fires the caught events once, "change"
// before "value", the reverse of an unlocked store. Passing false drops them.
TEST_F(EditValueTest, StoresUnderALockGiveOneChangeThenOneValueChange) {
    Make();
    for (bool fire : {true, false}) {
        events.clear();
        edit->LockChangeEvents(true);
        edit->LockChangeEvents(true);
        edit->SetEditValue(Variant(1));
        edit->SetEditValue(Variant(2));
        edit->LockChangeEvents(false);
        EXPECT_TRUE(events.empty()); // the inner unlock fires nothing
        // The final store differs per pass: 3 in the first, 4 in the second after 1 and 2.
        edit->SetEditValue(Variant(fire ? 3 : 4));
        edit->LockChangeEvents(false, fire);
        const std::vector<std::string> expected =
            fire ? std::vector<std::string>{"change", "value"} : std::vector<std::string>{};
        EXPECT_EQ(events, expected);
    }
}

// For each event the editor's own handler runs before the item's, so the order is value, item
// value, change, item change.
TEST_F(EditValueTest, OwnHandlersComeBeforeTheItemsAndTheItemsSettingsRule) {
    Make();
    TTestItem item;
    edit->SetRepositoryItem(&item);
    item.Properties()->OnChange = [this](TObject*) { events.push_back("item change"); };
    item.Properties()->OnEditValueChanged = [this](TObject*) { events.push_back("item value"); };
    events.clear();
    edit->SetEditValue(Variant(7));
    EXPECT_EQ(events, (std::vector<std::string>{"value", "item value", "change", "item change"}));
    // The item's settings are the ones in force: it does not compare, so nothing fires.
    static_cast<TTestEditProperties*>(item.Properties())->compares = false;
    events.clear();
    edit->SetEditValue(Variant(8));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(edit->GetEffectiveProperties(), item.Properties());
    // While an item is set, the binding's default values provider moves to the item's properties,
    // and the own properties hold none.
    EXPECT_EQ(item.Properties()->DefaultValuesProvider(), edit->DataBinding()->QueryDefaultValuesProvider());
    EXPECT_EQ(edit->OwnProperties()->DefaultValuesProvider(), nullptr);
    TOtherItem otherItem;
    // The refused item leaves the earlier item in place; clearing the item gives the provider back
    // to the own properties.
    EXPECT_THROW(edit->SetRepositoryItem(&otherItem), EcxEditError);
    EXPECT_EQ(edit->RepositoryItem(), &item);
    edit->SetRepositoryItem(nullptr);
    EXPECT_EQ(edit->OwnProperties()->DefaultValuesProvider(), edit->DataBinding()->QueryDefaultValuesProvider());
}

TEST_F(EditValueTest, AfterTheItemIsFreedOwnPropertyChangesReachTheEditorAgain) {
    Make();
    auto item = std::make_unique<TTestItem>();
    edit->SetRepositoryItem(item.get());
    edit->SetModified(true);
    // Freeing the item alone clears the editor's link to it, with no call on the editor.
    item.reset();
    EXPECT_EQ(edit->RepositoryItem(), nullptr);
    EXPECT_EQ(edit->GetEffectiveProperties(), edit->OwnProperties());
    EXPECT_EQ(edit->OwnProperties()->DefaultValuesProvider(), edit->DataBinding()->QueryDefaultValuesProvider());
    // A read-only change of the own settings reaches the editor: a modified editor stops being so.
    edit->OwnProperties()->SetReadOnly(true);
    EXPECT_FALSE(edit->Modified());
}

// --- keys -------------------------------------------------------------------------------------------

TEST_F(EditValueTest, ClearKeyEmptiesTheValueAndMarksItModifiedAndValidated) {
    Make();
    std::vector<WORD> reached;
    // Records every key that reaches OnKeyDown; both Delete presses appear, even the one that
    // clears.
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { reached.push_back(key); };
    edit->SetEditValue(Str("12"));
    edit->SetFocus();
    Key(VK_DELETE); // ClearKey 0 matches nothing
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "12");
    edit->OwnProperties()->ClearKey = VK_DELETE;
    Key(VK_DELETE);
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_TRUE(edit->Modified());
    EXPECT_TRUE(edit->Validated());
    EXPECT_EQ(reached, (std::vector<WORD>{VK_DELETE, VK_DELETE})); // OnKeyDown comes first
}

// With ctrl in scope, Enter acts as the click shortcut. With no buttons it clicks nothing and
// reaches OnKeyDown; once a default button exists, it clicks and stops there.
TEST_F(EditValueTest, ClickShortCutClicksTheDefaultButtonOnlyWhenThereIsOne) {
    Make();
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
    edit->SetFocus();
    TKeyHeld ctrl(VK_CONTROL);
    Key(VK_RETURN);
    EXPECT_EQ(edit->clicks, 0);
    EXPECT_EQ(keyDowns, 1);
    edit->OwnProperties()->Buttons()->Add();
    static_cast<TcxEditButton*>(edit->OwnProperties()->Buttons()->Items(0))->SetDefault(true);
    // Posted, not sent, so 'q' waits in the queue while Ctrl+Enter is handled; after the later
    // pump, text is still empty.
    PostMessageA(edit->Handle(), WM_CHAR, 'q', 0);
    Key(VK_RETURN);
    EXPECT_EQ(edit->clicks, 1);
    EXPECT_EQ(keyDowns, 1); // the click key does not reach OnKeyDown
    PumpMessages();
    EXPECT_EQ(edit->text, ""); // its pending character was taken off the queue
}

// Escape on an unmodified editor passes through. After "3" is typed, Escape brings back "12",
// selects all and swallows its character, yet ChangedSinceEnter stays true.
TEST_F(EditValueTest, EscapeRestoresTheEntryValueAndSwallowsItsCharacter) {
    Make();
    std::string pressed;
    edit->OnKeyPress = [&](TObject*, char& key) { pressed += key; };
    edit->SetEditValue(Str("12"));
    edit->SetFocus();
    // Not modified: Escape is an ordinary key and its character reaches OnKeyPress.
    Key(VK_ESCAPE);
    Char('\x1b');
    EXPECT_EQ(pressed, "\x1b");
    Type("3");
    EXPECT_EQ(edit->text, "123");
    EXPECT_TRUE(edit->Modified());
    Key(VK_ESCAPE);
    Char('\x1b');
    // The first Escape character and '3' appear; the second Escape's character does not.
    EXPECT_EQ(pressed, "\x1b"
                       "3");
    EXPECT_EQ(edit->text, "12");
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "12");
    EXPECT_FALSE(edit->Modified());
    EXPECT_TRUE(edit->ChangedSinceEnter());
    EXPECT_EQ(edit->selectAlls, 1);
}

// PageUp, Home, Left and Down go to HostKeyHandler, and F5 does not. Enter validates only when
// ValidateOnEnter is set.
TEST_F(EditValueTest, ArrowKeysGoToTheHostAndEnterWaitsForValidateOnEnter) {
    Make();
    std::vector<WORD> hosted;
    edit->HostKeyHandler = [&](TObject*, WORD& key, TShiftState) { hosted.push_back(key); };
    edit->SetFocus();
    for (WORD key : {VK_PRIOR, VK_HOME, VK_LEFT, VK_DOWN}) Key(key);
    Key(VK_F5);
    EXPECT_EQ(hosted, (std::vector<WORD>{VK_PRIOR, VK_HOME, VK_LEFT, VK_DOWN}));
    DigitsOnly();
    // The editor starts empty, so the text is "x".
    Type("x");
    Key(VK_RETURN); // ValidateOnEnter is off: nothing is validated
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(edit->Validated());
    edit->OwnProperties()->ValidateOnEnter = true;
    Key(VK_RETURN);
    // The validation error reaches the report set up in SetUp, not the test code.
    EXPECT_EQ(errors, (std::vector<std::string>{"Digits only"}));
    // Backspace empties the text, then "5" passes the digits check on the next Enter.
    Char('\b');
    Type("5");
    Key(VK_RETURN);
    EXPECT_TRUE(edit->Validated());
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "5");
}

// --- validation and exit -----------------------------------------------------------------------------

TEST_F(EditValueTest, ValidationOnlyRunsForAModifiedEditor) {
    // ValidateValue answers true without calling OnValidate when nothing is modified. After a
    // change it runs once, and a second call skips it until the next change.
    Make();
    int calls = 0;
    edit->OwnProperties()->OnValidate = [&](TObject*, Variant&, AnsiString&, bool&) { ++calls; };
    EXPECT_TRUE(edit->ValidateValue(true));
    EXPECT_EQ(calls, 0);
    edit->SetModified(true);
    EXPECT_TRUE(edit->ValidateValue(true));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(edit->ValidateValue(true)); // validated since the change
    EXPECT_EQ(calls, 1);
}

// The handler replaces the value with "0" and the message, then sets error. The editor shows "0",
// selects it, beeps once, raises the message and stays modified.
TEST_F(EditValueTest, AHandlerThatChangesTheTextAndSetsErrorShowsItSelectsItAndRaises) {
    Make();
    edit->OwnProperties()->BeepOnError = true;
    edit->OwnProperties()->OnValidate = [](TObject*, Variant& dv, AnsiString& text, bool& error) {
        dv = Str("0");
        text = "Use a number";
        error = true;
    };
    edit->SetFocus();
    Type("ab");
    try {
        edit->ValidateValue(true);
        ADD_FAILURE() << "no error";
    } catch (const EcxEditValidationError& e) {
        EXPECT_STREQ(e.what(), "Use a number");
    }
    EXPECT_EQ(edit->text, "0");
    EXPECT_GE(edit->selectAlls, 1);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(edit->Validating());
    EXPECT_TRUE(edit->Modified());
    // Without raising, the changed text still shows and the answer is False.
    Type("c");
    // The text is "0c" before the call; the handler rewrites it to "0" even when no exception is
    // raised.
    EXPECT_FALSE(edit->ValidateValue(false));
    EXPECT_EQ(edit->text, "0");
    // A handler that empties the error text makes the error silent.
    edit->OwnProperties()->OnValidate = [](TObject*, Variant&, AnsiString& text, bool& error) {
        text.clear();
        error = true;
    };
    // An empty message turns the error into EAbort.
    EXPECT_THROW(edit->ValidateValue(true), EAbort);
}

// Tab from "4x" fails validation. The focus stays, OnExit is skipped and the error is reported
// once. After Backspace, Tab leaves, commits "4" and fires the caught events in order.
TEST_F(EditValueTest, TabOutOfAnInvalidEditorKeepsTheFocusAndReportsTheError) {
    Make();
    DigitsOnly();
    int exits = 0;
    edit->OnExit = [&](TObject*) { ++exits; };
    edit->SetFocus();
    Type("4x");
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), edit->Handle());
    EXPECT_EQ(errors, (std::vector<std::string>{"Digits only"}));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->text, "4x");
    // Mended, the exit goes through, commits the text and ends not modified.
    Char('\b');
    events.clear();
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), other->Handle());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(edit->Modified());
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "4");
    // Caught while the exit ran, fired once at its end: OnChange first.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "value"}));
}

// Entering fires OnEnter once, clears Modified, records "9" as PrevEditValue and shows it.
TEST_F(EditValueTest, EnteringStartsNotModifiedAndRemembersTheEntryValue) {
    Make();
    int enters = 0;
    edit->OnEnter = [&](TObject*) { ++enters; };
    edit->SetEditValue(Str("9"));
    edit->SetModified(true);
    edit->SetFocus();
    EXPECT_EQ(enters, 1);
    EXPECT_FALSE(edit->Modified());
    EXPECT_EQ(edit->PrevEditValue().AsAnsiString(), "9");
    EXPECT_EQ(edit->text, "9");
}

// This editor is inplace. Each store raises from a handler, yet the modified stack unwinds to
// depth 0 and Modified stays false.
TEST_F(EditValueTest, RaisingHandlersLeaveTheModifiedStackEmpty) {
    Make(true);
    edit->OwnProperties()->OnChange = [](TObject*) { throw Exception("change failed"); };
    edit->OwnProperties()->OnEditValueChanged = [](TObject*) { throw Exception("value failed"); };
    EXPECT_THROW(edit->SetEditValue(Variant(1)), Exception);
    EXPECT_EQ(edit->ModifiedStateDepth(), 0);
    // The inplace editor's own pushes around its events are undone too.
    EXPECT_FALSE(edit->Modified());
    // Only OnChange raises now; the result is the same.
    edit->OwnProperties()->OnEditValueChanged = nullptr;
    EXPECT_THROW(edit->SetEditValue(Variant(2)), Exception);
    EXPECT_EQ(edit->ModifiedStateDepth(), 0);
    EXPECT_FALSE(edit->Modified());
}

// --- posting ----------------------------------------------------------------------------------------

TEST_F(EditValueTest, AFailingWriteOrHostHandlerRefocusesBeepsOnceAndPropagates) {
    // The standalone pass is bound to the slot and the inplace pass is not. The host handler
    // always raises, and the slot is left browsing so a bound write fails.
    for (bool inplace : {false, true}) {
        Make(inplace, !inplace);
        edit->OwnProperties()->BeepOnError = true;
        edit->HostPostHandler = [](TObject*) { throw Exception("host refused"); };
        // The standalone editor's slot stays out of edit mode: its write fails.
        slot.state = TTestValueSlot::Browsing;
        other->SetFocus();
        edit->SetEditValue(Str("1"));
        edit->SetModified(true);
        beeps = 0;
        // The failed post moves the focus back from the neighbour, beeps once and keeps the value
        // and Modified. Posting is cleared, and nothing reaches the slot.
        EXPECT_THROW(edit->PostValue(false), Exception) << inplace;
        EXPECT_EQ(GetFocus(), edit->Handle()) << inplace;
        EXPECT_EQ(beeps, 1) << inplace;
        EXPECT_TRUE(edit->Modified()) << inplace;
        EXPECT_EQ(edit->EditValue().AsAnsiString(), "1");
        EXPECT_FALSE(edit->Posting());
        EXPECT_TRUE(slot.writes.empty());
        edit.reset();
        other.reset();
    }
}

// A silent EAbort from the host gives no beep and leaves the editor modified. An accepting host
// clears both Modified and ChangedSinceEnter.
TEST_F(EditValueTest, AnInplaceHostsSilentAbortStaysSilent) {
    Make(true);
    edit->OwnProperties()->BeepOnError = true;
    edit->HostPostHandler = [](TObject*) { throw EAbort(""); };
    edit->SetModified(true);
    EXPECT_THROW(edit->PostValue(false), EAbort);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(edit->Modified());
    // A host that takes the value clears the inplace editor's change.
    int posts = 0;
    edit->HostPostHandler = [&](TObject*) { ++posts; };
    edit->PostValue(false);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(edit->Modified());
    EXPECT_FALSE(edit->ChangedSinceEnter());
}

// --- binding ----------------------------------------------------------------------------------------

TEST_F(EditValueTest, EscapeRestoresTheBoundValueAndAValidExitWritesIt) {
    // Typing puts the slot into editing. A program store of "other" does not reach the slot, and
    // Escape still shows "stored". Tab then writes "stored2" exactly once.
    Make(false, true);
    slot.value = Str("stored");
    edit->SetEditValue(slot.value);
    edit->SetFocus();
    Type("!");
    EXPECT_EQ(slot.state, TTestValueSlot::Editing);
    edit->SetEditValue(Str("other")); // a program store in between does not touch the slot
    edit->SetModified(true);
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->text, "stored");
    Type("2");
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), other->Handle());
    ASSERT_EQ(slot.writes.size(), 1u);
    EXPECT_EQ(slot.writes[0].AsAnsiString(), "stored2");
    EXPECT_FALSE(edit->Modified());
}

// A read-only slot drops typed characters without marking a change. A closed slot stops a paste
// before PasteClipboardText runs. A browsing slot lets it run, and the slot moves to editing.
TEST_F(EditValueTest, AReadOnlyBindingDropsCharactersAndAClosedOneIgnoresPaste) {
    Make(false, true);
    slot.readOnly = true;
    edit->SetFocus();
    Type("ab");
    EXPECT_EQ(edit->text, "");
    EXPECT_FALSE(edit->Modified());
    slot.readOnly = false;
    slot.state = TTestValueSlot::Closed;
    SendMessageA(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->pastes, 0);
    slot.state = TTestValueSlot::Browsing;
    SendMessageA(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->pastes, 1);
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "pasted");
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(slot.state, TTestValueSlot::Editing);
}

} // namespace

namespace {

// --- edit mode refused ----------------------------------------------------------------------------

TEST_F(EditValueTest, WhenEditingIsRefusedCharactersDropEditingKeysGoToTheHostAndCommandsStoreNothing) {
    // OnEditing refuses every time. It is asked three times, once each for the character, the
    // Delete key and the paste. The character is dropped, Delete goes to the host, and the paste
    // stores nothing.
    for (bool inplace : {false, true}) {
        Make(inplace);
        int asked = 0;
        int lockDuringAsk = -1;
        edit->OnEditing = [&](TObject*, bool& canEdit) {
            ++asked;
            // Records the update lock during the ask: 1 for the inplace editor, 0 for the
            // standalone one.
            lockDuringAsk = edit->UpdateLockCount();
            EXPECT_TRUE(edit->EditingCheckActive());
            canEdit = false;
        };
        std::vector<WORD> hosted;
        edit->HostKeyHandler = [&](TObject*, WORD& key, TShiftState) { hosted.push_back(key); };
        edit->SetEditValue(Str("7"));
        edit->SetFocus();
        Type("a");
        EXPECT_EQ(edit->text, "7") << inplace;
        Key(VK_DELETE); // an editing key
        EXPECT_EQ(hosted, std::vector<WORD>{VK_DELETE}) << inplace;
        SendMessageA(edit->Handle(), WM_PASTE, 0, 0);
        EXPECT_EQ(edit->EditValue().AsAnsiString(), "7") << inplace;
        EXPECT_FALSE(edit->Modified()) << inplace;
        EXPECT_EQ(asked, 3) << inplace;
        // An inplace editor takes no values while its host is asked.
        EXPECT_EQ(lockDuringAsk, inplace ? 1 : 0) << inplace;
        EXPECT_FALSE(edit->EditingCheckActive());
        EXPECT_EQ(edit->UpdateLockCount(), 0);
        edit.reset();
        other.reset();
    }
}

TEST_F(EditValueTest, CutCopiesInsteadWhenTheValueIsReadOnly) {
    // Logs which clipboard command ran and whether it counted as a user action.
    struct TCutEdit : TTestEdit {
        std::vector<std::string> log;
        void CopySelectionToClipboard() override { log.push_back(UserAction() ? "copy by user" : "copy"); }
        void CutSelectionToClipboard() override { log.push_back(UserAction() ? "cut by user" : "cut"); }
    };
    auto cut = std::make_unique<TCutEdit>();
    cut->SetBounds(10, 10, 100, 20);
    cut->SetParent(&form);
    SendMessageA(cut->Handle(), WM_CUT, 0, 0);
    SendMessageA(cut->Handle(), WM_COPY, 0, 0);
    cut->OwnProperties()->SetReadOnly(true);
    SendMessageA(cut->Handle(), WM_CUT, 0, 0);
    // A writable cut is a user cut. A WM_COPY is not a user action. A read-only cut becomes a user
    // copy, and UserAction is false again afterwards.
    EXPECT_EQ(cut->log, (std::vector<std::string>{"cut by user", "copy", "copy by user"}));
    EXPECT_FALSE(cut->UserAction());
}

TEST_F(EditValueTest, AnInplaceEditorWantsEveryKeyAndDoesNotPostOnExit) {
    for (bool inplace : {false, true}) {
        Make(inplace);
        // Only the inplace editor asks for all keys, arrows and Tab.
        const LRESULT code = SendMessageA(edit->Handle(), WM_GETDLGCODE, 0, 0);
        const LRESULT all = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB;
        EXPECT_EQ(code & all, inplace ? all : 0) << inplace;
        int posts = 0;
        edit->HostPostHandler = [&](TObject*) { ++posts; };
        edit->SetFocus();
        // In both passes, leaving commits "5" and clears Modified without calling the host post
        // handler.
        Type("5");
        other->SetFocus();
        EXPECT_EQ(posts, 0) << inplace; // the host posts an inplace value itself
        EXPECT_FALSE(edit->Modified()) << inplace;
        EXPECT_EQ(edit->EditValue().AsAnsiString(), "5") << inplace;
        edit.reset();
        other.reset();
    }
}

TEST_F(EditValueTest, TheValueToPostComesFromTheDisplayOnlyWhileFocusedModifiedAndUnvalidated) {
    // GetValueFromDisplay returns a fixed string, so the test can see when the value to post comes
    // from it.
    struct TDisplayEdit : TTestEdit {
        Variant GetValueFromDisplay() override { return Variant(AnsiString("from display")); }
    };
    auto shown = std::make_unique<TDisplayEdit>();
    shown->SetBounds(10, 10, 100, 20);
    shown->SetParent(&form);
    shown->SetEditValue(Str("stored"));
    // Unfocused, the stored value is posted. Focused, modified and unvalidated, the display is
    // read. Once validated, the committed "storedx" is posted.
    EXPECT_EQ(shown->GetValueToPost().AsAnsiString(), "stored");
    shown->SetFocus();
    Type("x");
    EXPECT_EQ(shown->GetValueToPost().AsAnsiString(), "from display");
    EXPECT_TRUE(shown->ValidateValue(true));
    EXPECT_EQ(shown->GetValueToPost().AsAnsiString(), "storedx");
}

TEST_F(EditValueTest, LeavingTheOnlyControlOfAFormForAnotherWindowOfItValidatesQuietly) {
    // An editor alone on its form: a focus change that runs no exit processing still validates.
    THostForm single;
    single.Show();
    auto alone = std::make_unique<TTestEdit>();
    alone->SetBounds(10, 10, 100, 20);
    alone->SetParent(&single);
    // Always fails and rewrites the value, so "fixed" showing proves validation ran.
    alone->OwnProperties()->OnValidate = [](TObject*, Variant& dv, AnsiString&, bool& error) {
        error = true;
        dv = Str("fixed");
    };
    alone->SetFocus();
    Type("q");
    // The focus goes to a plain window of the same form, past the editor's exit.
    HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 100, 50, 20, single.Handle(), nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ::SetFocus(plain);
    // The focus moved to the plain window; the handler's text shows, Modified stays and Validated
    // stays false.
    EXPECT_EQ(alone->text, "fixed");
    EXPECT_TRUE(alone->Modified());
    EXPECT_FALSE(alone->Validated());
    DestroyWindow(plain);
    alone.reset();
}

TEST_F(EditValueTest, AModalFormClosingWithAResultValidatesItsEditorQuietly) {
    // An editor alone on its form loses the focus as the form hides: no exit processing runs, so
    // only a modal run ending with a result other than Cancel validates the typed value.
    constexpr UINT WM_CLOSE_WITH_RESULT = WM_APP + 9;
    // A modal run ended with OK or Yes validates once. Cancel and a plain Hide validate nothing,
    // so "q" stays.
    struct Case {
        const char* name;
        bool modal;
        int result;
        bool validated;
    } cases[] = {
        {"modal form ended with OK", true, mrOk, true},
        {"modal form ended with Yes", true, mrYes, true},
        {"modal form cancelled", true, mrCancel, false},
        {"plain form hidden", false, mrNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm dialog(nullptr);
        dialog.SetBorderStyle(bsNone);
        dialog.SetBounds(100, 100, 200, 80);
        auto alone = std::make_unique<TTestEdit>();
        alone->SetBounds(10, 10, 100, 20);
        alone->SetParent(&dialog);
        int validations = 0;
        alone->OwnProperties()->OnValidate = [&](TObject*, Variant& dv, AnsiString&, bool& error) {
            ++validations;
            error = true;
            dv = Str("fixed");
        };
        bool closedWhileFocused = false;
        // Runs inside the message loop. closedWhileFocused records that the editor still had the
        // focus when the form was told to close.
        auto typeAndClose = [&] {
            alone->SetFocus();
            Type("q");
            closedWhileFocused = alone->Focused();
            if (c.modal)
                dialog.ModalResult = c.result;
            else
                dialog.Hide();
        };
        TWndMethod saved = dialog.WindowProc;
        // Wraps the form's window procedure: the custom message first types and closes, then goes
        // to the saved procedure.
        dialog.WindowProc = [&](TMessage& message) {
            if (message.Msg == WM_CLOSE_WITH_RESULT) typeAndClose();
            saved(message);
        };
        if (c.modal) {
            // Posted before ShowModal, so the message is handled inside the modal loop and
            // ModalResult ends it.
            PostMessageA(dialog.Handle(), WM_CLOSE_WITH_RESULT, 0, 0);
            EXPECT_EQ(dialog.ShowModal(), c.result);
        } else {
            dialog.Show();
            typeAndClose();
        }
        // Put back before the scope ends; saved is declared after dialog and is destroyed first,
        // so the wrapper must not handle the dialog's last messages.
        dialog.WindowProc = saved;
        EXPECT_TRUE(closedWhileFocused);
        EXPECT_FALSE(alone->Focused());
        EXPECT_EQ(validations, c.validated ? 1 : 0);
        // Refused quietly: the handler's text shows, the value stays modified and unvalidated.
        EXPECT_EQ(alone->text, c.validated ? "fixed" : "q");
        EXPECT_TRUE(alone->Modified());
        EXPECT_FALSE(alone->Validated());
        EXPECT_TRUE(errors.empty());
        alone.reset();
    }
}

} // namespace

namespace {

// Validated "1", then Transparent: the editor is unvalidated but still modified and passes
// transparency on. ReadOnly then drops the modification.
TEST_F(EditValueTest, ChangedPropertiesUnvalidateDropAReadOnlyModificationAndPassTransparency) {
    Make();
    edit->SetFocus();
    Type("1");
    ASSERT_TRUE(edit->ValidateValue(true));
    ASSERT_TRUE(edit->Modified());
    edit->OwnProperties()->SetTransparent(true);
    EXPECT_FALSE(edit->Validated());
    EXPECT_TRUE(edit->Modified());
    EXPECT_TRUE(edit->Transparent());
    edit->OwnProperties()->SetReadOnly(true);
    EXPECT_FALSE(edit->Modified());
}

// With ImmediatePost, Escape shows "kept" again and writes it to the slot once.
TEST_F(EditValueTest, EscapeWithImmediatePostWritesTheRestoredValueBack) {
    Make(false, true);
    slot.value = Str("kept");
    edit->OwnProperties()->ImmediatePost = true;
    edit->SetEditValue(slot.value);
    edit->SetFocus();
    Type("z");
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->text, "kept");
    ASSERT_EQ(slot.writes.size(), 1u);
    EXPECT_EQ(slot.writes[0].AsAnsiString(), "kept");
}

} // namespace

namespace {

// OnChange logs and then raises. The first raise, from typing "8", is cleared. With the slot
// browsing, Enter fires the caught "change", and only the post's failure is reported. The editor
// keeps the focus, "8" and Modified.
TEST_F(EditValueTest, AFailedPostOnEnterStillFiresTheCaughtEventsAndReportsThePostError) {
    Make(false, true);
    edit->OwnProperties()->ValidateOnEnter = true;
    edit->OwnProperties()->OnChange = [this](TObject*) {
        events.push_back("change");
        throw Exception("change handler failed");
    };
    edit->SetFocus();
    Type("8"); // its OnChange already raises once
    events.clear();
    errors.clear();
    slot.state = TTestValueSlot::Browsing; // the slot left edit mode: the write fails
    Key(VK_RETURN);
    // The caught OnChange fires; its error gives way to the post's, which reaches the report.
    EXPECT_EQ(events, std::vector<std::string>{"change"});
    EXPECT_EQ(errors, (std::vector<std::string>{"The slot is not in edit mode"}));
    EXPECT_EQ(GetFocus(), edit->Handle());
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "8");
    EXPECT_TRUE(edit->Modified());
}

} // namespace

namespace {

TEST_F(EditValueTest, TabLeavesUnlessTheSettingsKeepItOrTheHostTakesIt) {
    // Without keepsTab the host sees Tab once, and zeroing the key keeps the focus. With keepsTab
    // the host is never asked and the focus stays.
    struct Case {
        bool keepsTab, hostTakesIt;
        bool leaves;
        int hostCalls;
    } cases[] = {
        {false, false, true, 1},
        {false, true, false, 1},
        {true, false, false, 0},
    };
    for (const Case& c : cases) {
        Make();
        edit->TestProperties()->keepsTab = c.keepsTab;
        int hostCalls = 0;
        edit->HostKeyHandler = [&](TObject*, WORD& key, TShiftState) {
            ++hostCalls;
            if (c.hostTakesIt) key = 0;
        };
        edit->SetFocus();
        Key(VK_TAB);
        EXPECT_EQ(GetFocus(), c.leaves ? other->Handle() : edit->Handle()) << c.keepsTab << c.hostTakesIt;
        EXPECT_EQ(hostCalls, c.hostCalls) << c.keepsTab << c.hostTakesIt;
        edit.reset();
        other.reset();
    }
}

} // namespace
