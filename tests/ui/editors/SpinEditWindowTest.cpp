// The spin editor on a real form: spin keys, the wheel, held buttons with their auto-repeat,
// typed text and its checks when the focus leaves, and the value handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditorWindowTest.h"
#include "KeysDown.h"
#include "tests/ui/core/ControlWindows.h"
#include "platform/core/Filer.h"
#include "ui/editors/SpinEdit.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/EditViewInfo.h"

namespace {

class SpinEditWindowTest : public TEditorWindowTest<TcxSpinEdit> {
public:
    SpinEditWindowTest() { autoSize = false; }
    void Key(WORD key) {
        // Per Win32, lParam 1 is a repeat count of one. On the key-up, 0xC0000001 also sets the
        // previous-state and transition bits.
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
    }
    // The centre of a spin button in the editor's client coordinates.
    TPoint ButtonCentre(int index) {
        // Refreshes the view info with the mouse outside the editor before the bounds are read, so
        // they match the current layout.
        edit->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        const TRect r = edit->EditViewInfo()->Button(index)->Bounds;
        return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Sets the minimum and maximum allowed values.
    void Bounds(double lo, double hi) {
        edit->Properties()->SetMinValue(lo);
        edit->Properties()->SetMaxValue(hi);
    }
};

TEST_F(SpinEditWindowTest, SpinKeysStepByTheirIncrementsInsideTheBounds) {
    struct Case {
        const char* name;
        bool circular;
        bool useCtrl;
        bool ctrlHeld;
        int start;
        WORD key;
        int result;
    } cases[] = {
        {"up", false, false, false, 5, VK_UP, 6},
        {"down", false, false, false, 5, VK_DOWN, 4},
        {"page up: the large increment", false, false, false, 50, VK_PRIOR, 60},
        {"page down", false, false, false, 50, VK_NEXT, 40},
        {"up clamps at the top", false, false, false, 99, VK_PRIOR, 100},
        {"down clamps at the bottom", false, false, false, 3, VK_NEXT, 0},
        {"circular up wraps", true, false, false, 100, VK_UP, 0},
        {"ctrl needed and not held: no spin", false, true, false, 5, VK_UP, 5},
        {"ctrl needed and held", false, true, true, 5, VK_UP, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same editor serves every case, so the bounds, Circular and UseCtrlIncrement are set
        // again each time.
        Bounds(0, 100);
        edit->Properties()->SetCircular(c.circular);
        edit->Properties()->SetUseCtrlIncrement(c.useCtrl);
        edit->SetValue(Variant(c.start));
        Focus(edit.get());
        {
            // Control is held only inside this block, so it is released before the values are
            // checked.
            TKeysDown keys(c.ctrlHeld ? std::initializer_list<int>{VK_CONTROL}
                                      : std::initializer_list<int>{});
            Key(c.key);
        }
        EXPECT_EQ(edit->Value().AsDouble(), c.result);
        // PressedCode is button index + 1 while a key holds a button down, and 0 once nothing is
        // pressed.
        EXPECT_EQ(edit->PressedCode(), 0); // the key's release lets the button go
        // Leaving the editor stores the spun value, which then shows in EditValue.
        Focus(other.get());
        EXPECT_EQ(edit->EditValue().AsDouble(), c.result);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpinEditWindowTest, AKeyShowsItsButtonPressedUntilReleased) {
    Focus(edit.get());
    SendMessageA(Inner(), WM_KEYDOWN, VK_PRIOR, 1);
    // PageUp from the starting 0 holds the fast increment, index + 1, and steps by the large
    // increment to 10.
    EXPECT_EQ(edit->PressedCode(), spbFastIncrement + 1);
    EXPECT_EQ(edit->Text(), "10");
    // 2 is the length of "10".
    EXPECT_EQ(edit->SelStart(), 2); // the caret at the end of the new text
    SendMessageA(Inner(), WM_KEYUP, VK_PRIOR, 0xC0000001);
    EXPECT_EQ(edit->PressedCode(), 0);
    // A value stored from outside while focused is where the next spin starts.
    edit->SetEditValue(Variant(40));
    // The text follows the stored value at once.
    EXPECT_EQ(edit->Text(), "40");
    Key(VK_UP);
    EXPECT_EQ(edit->Text(), "41");
}

TEST_F(SpinEditWindowTest, EachSpinChangesOnceAndImmediatePostStoresIt) {
    int changes = 0;
    edit->Properties()->OnChange = [&](TObject*) { ++changes; };
    // Bounds 0 to 2: the first spin goes 0 to 1, the second 1 to 2, and the third stops at 2.
    Bounds(0, 2);
    Focus(edit.get());
    // Reset after focusing, so only the spins are counted.
    changes = 0;
    Key(VK_UP);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->EditValue().AsInt64(), 0); // stored when the focus leaves
    // From here each spin is stored at once, so EditValue follows the text.
    edit->Properties()->ImmediatePost = true;
    changes = 0;
    Key(VK_UP);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->EditValue().AsInt64(), 2);
    // At the top of a clamped range nothing changes and nothing is told.
    changes = 0;
    Key(VK_UP);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit->Text(), "2");
}

TEST_F(SpinEditWindowTest, TheWheelSpinsByOneIncrement) {
    edit->Properties()->SetIncrement(0.5);
    edit->Properties()->SetValueType(vtFloat);
    Focus(edit.get());
    const POINT screen{80, 80};
    // Two notches of WHEEL_DELTA up, each one increment of 0.5: 0 to 0.5 to 1.0.
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_DOUBLE_EQ(edit->Value().AsDouble(), 1.0);
    // The negative delta is cast to WORD so that it fits the wParam's high word. One notch down
    // goes back to 0.5.
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(screen.x, screen.y));
    EXPECT_DOUBLE_EQ(edit->Value().AsDouble(), 0.5);
    EXPECT_TRUE(edit->Modified());
    // Wheel use switched off: the value stays.
    edit->Properties()->AllowMouseWheel = false;
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_DOUBLE_EQ(edit->Value().AsDouble(), 0.5);
}

TEST_F(SpinEditWindowTest, AHeldButtonStepsAtOnceThenByEveryTick) {
    Focus(edit.get());
    const TPoint up = ButtonCentre(spbIncrement);
    // A press steps once straight away (0 to 1) and starts the repeat timer at 400 ms.
    SendMouse(*edit, WM_LBUTTONDOWN, up.x, up.y, MK_LBUTTON);
    EXPECT_EQ(edit->Value().AsInt64(), 1);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->RepeatTimer()->Interval(), 400u);
    TickTimer(*edit->RepeatTimer());
    EXPECT_EQ(edit->Value().AsInt64(), 2);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    // After the first tick the timer runs every 100 ms; two more ticks take the value from 2 to 4.
    EXPECT_EQ(edit->RepeatTimer()->Interval(), 100u); // the first tick makes the repeat faster
    TickTimer(*edit->RepeatTimer());
    TickTimer(*edit->RepeatTimer());
    EXPECT_EQ(edit->Value().AsInt64(), 4);
    // Releasing stops the timer and leaves the value where it is.
    SendMouse(*edit, WM_LBUTTONUP, up.x, up.y);
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->Value().AsInt64(), 4);
    EXPECT_EQ(edit->EditViewInfo()->Button(spbIncrement)->Data.State != ebsPressed, true);

    // The decrement button, then another window takes the mouse.
    const TPoint down = ButtonCentre(spbDecrement);
    SendMouse(*edit, WM_LBUTTONDOWN, down.x, down.y, MK_LBUTTON);
    EXPECT_EQ(edit->Value().AsInt64(), 3);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    // Another window taking the capture also stops the timer; the value stays at 3 from the single
    // step.
    SetCapture(form.Handle());
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    ReleaseCapture();
    EXPECT_EQ(edit->Value().AsInt64(), 3);
    EXPECT_NE(edit->EditViewInfo()->Button(spbDecrement)->Data.State, ebsPressed);

    // A press beside the buttons (on the border) lets the held one go.
    SendMouse(*edit, WM_LBUTTONDOWN, up.x, up.y, MK_LBUTTON);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    SendMouse(*edit, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    SendMouse(*edit, WM_LBUTTONUP, 1, 1);
    EXPECT_EQ(edit->Value().AsInt64(), 4);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpinEditWindowTest, AReadOnlyEditorSpinsNothing) {
    // Read-only: neither the key nor the button press changes anything, and the editor is not
    // marked modified.
    edit->Properties()->SetReadOnly(true);
    Focus(edit.get());
    Key(VK_UP);
    const TPoint up = ButtonCentre(spbIncrement);
    SendMouse(*edit, WM_LBUTTONDOWN, up.x, up.y, MK_LBUTTON);
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    SendMouse(*edit, WM_LBUTTONUP, up.x, up.y);
    EXPECT_EQ(edit->Value().AsInt64(), 0);
    EXPECT_FALSE(edit->Modified());
}

TEST_F(SpinEditWindowTest, TypedCharactersFollowTheValueType) {
    struct Case {
        const char* name;
        TcxSpinEditValueType type;
        bool canEdit;
        const char* typed;
        const char* text;
        int beeps;
    } cases[] = {
        {"whole numbers refuse letters and the separator", vtInt, true, "1a2.3", "123", 2},
        {"floats take the separator", vtFloat, true, "1,5", "1.5", 0},
        {"floats take an exponent", vtFloat, true, "2e3", "2e3", 0},
        {"CanEdit off refuses every character", vtFloat, false, "12", "0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        edit->Properties()->SetValueType(c.type);
        // Editing is switched on so the value can be reset and the text selected; the case's own
        // setting is applied after that.
        edit->Properties()->SetCanEdit(true);
        edit->SetValue(Variant(0));
        Focus(edit.get());
        edit->SelectAll();
        edit->Properties()->SetCanEdit(c.canEdit);
        // Backspace is typed only when editing is allowed, because a refused Backspace would add a
        // beep to the count.
        if (c.canEdit) Type("\b");
        Type(c.typed);
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(beeps, c.beeps);
        // TextTyped holds only when the typed characters were accepted.
        EXPECT_EQ(edit->TextTyped(), c.canEdit);
        Focus(other.get());
    }
    // With CanEdit off Backspace is refused too.
    edit->Properties()->SetCanEdit(false);
    edit->SetValue(Variant(7.0));
    Focus(edit.get());
    beeps = 0;
    Type("\b");
    EXPECT_EQ(edit->Text(), "7");
    EXPECT_EQ(beeps, 1);
    // And Delete, while the spin keys still spin.
    edit->SetSelStart(0);
    Key(VK_DELETE);
    EXPECT_EQ(edit->Text(), "7");
    Key(VK_UP);
    EXPECT_EQ(edit->Text(), "8");
}

TEST_F(SpinEditWindowTest, LeavingChecksTheTypedValue) {
    struct Case {
        const char* name;
        bool raise;
        const char* typed;
        double value; // the edit value after leaving
        const char* text;
        const char* error; // "" none
    } cases[] = {
        {"in bounds", false, "42", 42, "42", ""},
        {"above: clamped", false, "250", 100, "100", ""},
        {"below: clamped", false, "-7", 0, "0", ""},
        {"no number: refused by the mask check, the text kept", false, "4-", 5, "4-", "Invalid input value"},
        {"above raises", true, "250", 5, "250", "Value out of bounds"},
        {"no number raises", true, "4-", 5, "4-", "Invalid numeric value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        Bounds(0, 100);
        // Without the exception setting, out-of-range text is clamped to the bounds. With it,
        // leaving reports an error and keeps the text.
        edit->Properties()->SetExceptionOnInvalidInput(c.raise);
        edit->SetValue(Variant(5));
        Focus(edit.get());
        edit->SelectAll();
        Type("\b");
        Type(c.typed);
        Focus(other.get());
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            // The typed text is kept for the user to mend.
            EXPECT_EQ(edit->Text(), c.text);
            EXPECT_EQ(edit->EditValue().AsDouble(), c.value);
            // Restores the settings and the value so the next case starts like the others.
            edit->Properties()->SetExceptionOnInvalidInput(false);
            edit->SetValue(Variant(5));
            Focus(other.get());
        } else {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
            EXPECT_EQ(edit->EditValue().AsDouble(), c.value);
            EXPECT_EQ(edit->Text(), c.text);
        }
    }
}

TEST_F(SpinEditWindowTest, ValueHandlersTurnOtherTextsIntoNumbers) {
    std::vector<std::string> asked;
    edit->Properties()->OnGetValue = [&](TObject*, const AnsiString& text, Variant& value, AnsiString&,
                                         bool& error) {
        asked.push_back("own:" + text);
        // Only "dozen" is converted; any other text leaves the value and the error flag untouched.
        if (text == "dozen") {
            value = Variant(12);
            error = false;
        }
    };
    Focus(edit.get());
    // A handler lets every character through.
    edit->SelectAll();
    Type("\b");
    Type("dozen");
    EXPECT_EQ(edit->Text(), "dozen");
    EXPECT_EQ(beeps, 0);
    // The spin starts from the handler's 12 and gives 13.
    Key(VK_UP); // spins from the handler's value
    EXPECT_EQ(edit->Value().AsInt64(), 13);
    edit->SelectAll();
    Type("\b");
    Type("dozen");
    Focus(other.get());
    EXPECT_EQ(edit->EditValue().AsInt64(), 12);
    // Leaving stores 12 and replaces the typed word with the number's text.
    EXPECT_EQ(edit->Text(), "12");

    // A handler that fails and one that raises.
    AnsiString errorText;
    Variant value;
    edit->Properties()->SetExceptionOnInvalidInput(true);
    // The handler does not convert "many", so conversion fails with the generic message and the
    // value stays at the last valid one.
    EXPECT_FALSE(edit->DisplayToValue("many", false, errorText, value));
    EXPECT_EQ(errorText, "Invalid numeric value");
    EXPECT_EQ(value.AsInt64(), 12); // the last valid value
    EXPECT_THROW(edit->DisplayToValue("many", true, errorText, value), EcxEditError);
    // A handler that throws: without raising, its message becomes the error text; with raising,
    // the same Exception reaches the caller.
    edit->Properties()->OnGetValue = [](TObject*, const AnsiString&, Variant&, AnsiString&, bool&) {
        throw Exception("no such word");
    };
    EXPECT_FALSE(edit->DisplayToValue("many", false, errorText, value));
    EXPECT_EQ(errorText, "no such word");
    EXPECT_THROW(edit->DisplayToValue("many", true, errorText, value), Exception);
}

// A repository item of spin settings.
class TSpinItem : public TcxEditRepositoryItem {
public:
    VZ_CLASS(TSpinItem, TcxEditRepositoryItem)
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    // Returning the spin properties class means item.Properties() holds TcxSpinEditProperties,
    // which the static_cast below depends on.
    TClass GetPropertiesClass() const override { return TcxSpinEditProperties::StaticClass(); }
};

TEST_F(SpinEditWindowTest, TheRepositoryItemsHandlerComesAfterTheOwnOne) {
    TSpinItem item(nullptr);
    std::vector<std::string> asked;
    edit->Properties()->OnGetValue = [&](TObject*, const AnsiString& text, Variant& value, AnsiString&,
                                         bool& error) {
        asked.push_back("own:" + text);
        // Converts only "one"; any other text leaves the value and the error flag as they were.
        if (text == "one") value = Variant(1), error = false;
    };
    static_cast<TcxSpinEditProperties*>(item.Properties())->OnGetValue =
        [&](TObject*, const AnsiString& text, Variant& value, AnsiString&, bool& error) {
            asked.push_back("item:" + text);
            if (text == "two") value = Variant(2), error = false;
        };
    edit->SetRepositoryItem(&item);
    ASSERT_EQ(edit->RepositoryItem(), &item);
    struct {
        const char* text;
        bool converted;
        std::vector<std::string> asked;
    } cases[] = {{"one", true, {"own:one"}},
                 {"two", true, {"own:two", "item:two"}},
                 {"three", false, {"own:three", "item:three"}},
                 {"4", true, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        asked.clear();
        AnsiString errorText;
        Variant value;
        EXPECT_EQ(edit->DisplayToValue(c.text, false, errorText, value), c.converted);
        EXPECT_EQ(asked, c.asked);
    }
    // Detached before the local item goes out of scope, so the editor is not left holding a
    // pointer to it.
    edit->SetRepositoryItem(nullptr);
}

} // namespace

// --- the stored form --------------------------------------------------------------------------------

// The stored form of the editor's published values.
void StoredForm(TcxSpinEdit* source, TMemoryStream& stream) {
    TWriter writer(&stream);
    writer.WriteRootComponent(source);
    // Rewound so that a reader starts at the beginning of what was written.
    stream.SetPosition(0);
}

TEST_F(SpinEditWindowTest, TheValueIsStoredWhenNotZero) {
    struct Case {
        const char* name;
        TcxSpinEditValueType type;
        Variant value;
        const char* text; // the value read back, as text
    } cases[] = {
        {"whole", vtInt, Variant(42), "42"},
        {"negative", vtInt, Variant(-7), "-7"},
        {"the Int64 maximum keeps every digit", vtInt, Variant::FromInteger(INT64_MAX, varInt64),
         "9223372036854775807"},
        {"a fraction", vtFloat, Variant(2.5), "2.5"},
        {"a Double keeps every bit", vtFloat, Variant(0.1), "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->Properties()->SetValueType(c.type);
        other->Properties()->SetValueType(c.type);
        edit->SetValue(c.value);
        // The reader starts from 3, so a correct read-back has to overwrite it.
        other->SetValue(Variant(3));
        TMemoryStream stream;
        StoredForm(edit.get(), stream);
        TReader reader(&stream);
        reader.ReadRootComponent(other.get());
        EXPECT_EQ(VarToStr(other->Value()), c.text);
        if (c.type == vtFloat) {
            // Floats must come back bit for bit, not just as the same text.
            EXPECT_EQ(other->Value().AsDouble(), c.value.AsDouble());
        }
    }
    // 0 is not written: what the reader holds stays.
    edit->SetValue(Variant(0));
    TMemoryStream stream;
    StoredForm(edit.get(), stream);
    // The raw stream bytes as a string, searched for the property name.
    const AnsiString zero(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    EXPECT_EQ(zero.find("Value"), AnsiString::npos);
    other->SetValue(Variant(3));
    TReader reader(&stream);
    reader.ReadRootComponent(other.get());
    EXPECT_EQ(other->Value().AsDouble(), 3);
}

TEST_F(SpinEditWindowTest, ADamagedStoredValueIsRefusedAndTheValueStays) {
    for (const char* damaged : {"", "12x", "x", "1e999", "--1"}) {
        SCOPED_TRACE(damaged);
        TMemoryStream stream;
        {
            TWriter writer(&stream);
            writer.WriteSignature(other->ClassName());
            writer.WritePropertyName("Value");
            writer.WriteText(damaged);
            writer.WriteListEnd();
        }
        stream.SetPosition(0);
        other->SetValue(Variant(3));
        TReader reader(&stream);
        try {
            reader.ReadRootComponent(other.get());
            // Reached only if reading raised nothing.
            ADD_FAILURE() << "read without an error";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find("Value"), std::string::npos) << e.what();
        }
        // The failed read leaves the value that was there before it.
        EXPECT_EQ(other->Value().AsDouble(), 3);
    }
}

TEST_F(SpinEditWindowTest, ADockKindEditorPressedWithAutomaticDragRunsADockDrag) {
    edit->SetDragMode(dmAutomatic);
    edit->SetDragKind(dkDock);
    EXPECT_EQ(edit->InnerTextEditControl()->DragKind(), dkDock) << "the edit box takes the kind";
    std::string log;
    edit->OnStartDrag = [&](TObject*, TDragObject*&) { log += "start-drag "; };
    edit->OnEndDrag = [&](TObject*, TObject*, int, int) { log += "end-drag "; };
    edit->OnStartDock = [&](TObject* sender, TDragDockObject*&) {
        log += sender == edit.get() ? "start-dock " : "start-dock of another ";
    };
    edit->OnEndDock = [&](TObject*, TObject* target, int, int) { log += target ? "end-dock on " : "end-dock "; };
    other->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
        log += "over ";
        accept = true;
    };
    // The release waits in the queue for the drag's own loop.
    PostMessageA(edit->Handle(), WM_LBUTTONUP, 0, 0);
    // The button-down runs the drag loop inside this call. The loop picks up the queued release
    // and ends the drag before SendMessageA returns.
    SendMessageA(Inner(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Only the dock events fire; the drag events and the other editor's drag-over do not. The dock
    // ends with no target.
    EXPECT_EQ(log, "start-dock end-dock ");
    EXPECT_FALSE(edit->Dragging());
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(errors.empty());
}
