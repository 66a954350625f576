/*
 * Implements the spin editor: turning text into numbers, stepping the value from buttons, keys and
 * the wheel, and storing Value as text. Two fields carry the value between methods. internalValue_
 * holds the last valid number. textTyped_ says whether the text must be parsed again, so GetValue
 * and Spin read typed text but otherwise use internalValue_. A mouse hold runs ButtonDown, which
 * spins once and then starts the timer; RepeatTick steps until StopRepeat ends the hold on button
 * up, lost capture, exit, key up or a click off the buttons. Stored values pass through
 * StoredNumberText and ReadStoredNumber, so a written value reads back unchanged.
 */
#include "ui/editors/SpinEdit.h"

#include <charconv>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/FormatSettings.h"
#include "ui/core/ControlServices.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/EditViewInfo.h"
#include "ui/editors/framework/EditorStrings.h"

namespace {
// Wait before the first repeat step; RepeatTick switches the timer to kRepeatInterval on its first
// tick, so a hold steps at 0, 400, 500, 600 ms and so on.
constexpr unsigned kFirstRepeatDelay = 400;
constexpr unsigned kRepeatInterval = 100;

// Down and Up give single steps, Page Down and Page Up fast ones; -1 tells HandleKeyDown and KeyUp
// that the key is no spin key.
int SpinIndexOfKey(WORD key) {
    switch (key) {
    case VK_DOWN:
        return spbDecrement;
    case VK_UP:
        return spbIncrement;
    case VK_NEXT:
        return spbFastDecrement;
    case VK_PRIOR:
        return spbFastIncrement;
    default:
        return -1;
    }
}
// The stored text of a number: the whole digits of an Int64, else the shortest text that reads
// back as the same Double; neither depends on the locale.
AnsiString StoredNumberText(const Variant& value) {
    // The longest shortest-form Double or Int64 text is far below 64 characters, so r.ptr marks
    // the end of the written text.
    char buffer[64];
    std::to_chars_result r = value.IsFloat() ? std::to_chars(buffer, buffer + sizeof(buffer), value.AsDouble())
                                             : std::to_chars(buffer, buffer + sizeof(buffer), value.AsInt64());
    return AnsiString(buffer, static_cast<size_t>(r.ptr - buffer));
}

// The number of a stored text; False when the text is not wholly one number.
bool ReadStoredNumber(const AnsiString& text, Variant& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    int64_t whole = 0;
    // Integer first, so "12" stays an Int64. "12.5" stops at '.', and "99999999999999999999"
    // overflows Int64; both then fall through to the Double read.
    std::from_chars_result r = std::from_chars(first, last, whole);
    if (r.ec == std::errc() && r.ptr == last && !text.empty()) {
        value = Variant::FromInteger(whole, varInt64);
        return true;
    }
    double real = 0;
    r = std::from_chars(first, last, real);
    // from_chars takes no leading blank or '+', so " 5" and "+5" are refused whole.
    if (r.ec != std::errc() || r.ptr != last || text.empty()) return false;
    value = Variant(real);
    return true;
}

// Both 0.0 and -0.0 count as zero, so neither is stored.
bool IsZeroNumber(const Variant& value) {
    return value.IsFloat() ? value.AsDouble() == 0 : value.AsInt64() == 0;
}
} // namespace

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* owner, bool isInplace)
    : TcxCustomMaskEdit(owner, isInplace) {}

TcxCustomSpinEdit::~TcxCustomSpinEdit() {
    // The timer's handler reaches this editor.
    repeatTimer_.reset();
}

TcxCustomSpinEditProperties* TcxCustomSpinEdit::ActiveProperties() {
    return static_cast<TcxCustomSpinEditProperties*>(GetEffectiveProperties());
}

// The edit value starts at 0 and no button is shown pressed.
void TcxCustomSpinEdit::InitializeEditor() {
    TcxCustomMaskEdit::InitializeEditor();
    AssignEditValueDirect(Variant(0));
    pressedCode_ = 0;
}

// --- values ---------------------------------------------------------------------------------------
bool TcxCustomSpinEdit::HasValueHandler() {
    // When either properties object has OnGetValue, IsCharAllowed lets every character through so
    // the handler can read free text.
    if (auto* own = dynamic_cast<TcxCustomSpinEditProperties*>(OwnProperties()); own && own->OnGetValue)
        return true;
    if (TcxEditRepositoryItem* item = RepositoryItem())
        if (auto* properties = dynamic_cast<TcxCustomSpinEditProperties*>(item->Properties()))
            return static_cast<bool>(properties->OnGetValue);
    return false;
}

bool TcxCustomSpinEdit::DisplayToValue(const AnsiString& text, bool raise, AnsiString& errorText,
                                       Variant& value) {
    TcxCustomSpinEditProperties* properties = ActiveProperties();
    errorText.clear();
    // Empty text gives Null, or, when a value is required, 0 put inside the bounds (bounds 5..10
    // give 5).
    if (text.empty()) {
        IcxEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
        const bool required = provider && provider->IsValueRequired();
        Variant empty = required ? properties->ClampToBounds(Variant(0)) : Variant::Null();
        value = empty.IsNull() ? empty : properties->ToValueType(empty);
        return true;
    }
    if (properties->TextToValue(text, value)) return true;
    // Starts as failed; a handler clears it to accept, and a second handler is asked only while it
    // is still set.
    bool error = true;
    auto offer = [&](TcxCustomSpinEditProperties* owner) {
        if (!error || !owner || !owner->OnGetValue) return;
        Variant given;
        try {
            owner->OnGetValue(this, text, given, errorText, error);
        } catch (const std::exception& e) {
            if (raise) throw;
            errorText = e.what();
            error = true;
            return;
        }
        if (!error) {
            // A numeric answer is converted to the value type; a string answer must parse, and any
            // other answer keeps the failure.
            if (given.IsNumeric())
                value = properties->ToValueType(given);
            else if (!given.IsString() || !properties->TextToValue(given.AsAnsiString(), value))
                error = true;
        }
    };
    offer(dynamic_cast<TcxCustomSpinEditProperties*>(OwnProperties()));
    if (TcxEditRepositoryItem* item = RepositoryItem())
        offer(dynamic_cast<TcxCustomSpinEditProperties*>(item->Properties()));
    if (!error) return true;
    if (errorText.empty()) errorText = cxSSpinEditInvalidNumericValue;
    // Without ExceptionOnInvalidInput the caller gets false with an empty errorText.
    if (!properties->ExceptionOnInvalidInput())
        errorText.clear();
    else if (raise)
        throw EcxEditError(errorText);
    value = internalValue_;
    return false;
}

// Editing means focused or modified. Only typed text is parsed again, with raise set, so invalid
// text can throw from here.
Variant TcxCustomSpinEdit::GetValue() {
    TcxCustomSpinEditProperties* properties = ActiveProperties();
    Variant value;
    const bool editing = Focused() || Modified();
    if (editing) {
        if (textTyped_) {
            AnsiString errorText;
            DisplayToValue(Text(), true, errorText, value);
        } else {
            value = internalValue_;
        }
        // Null from empty text becomes 0 put inside the bounds.
        if (!value.IsNumeric()) value = properties->ClampToBounds(Variant(0));
    } else {
        // Outside editing a numeric edit value is used as it is, a non-empty string is parsed, and
        // anything else gives 0 inside the bounds.
        const Variant edit = EditValue();
        if (edit.IsNumeric()) {
            value = edit;
        } else if (edit.IsString() && !edit.AsAnsiString().empty()) {
            if (!properties->TextToValue(edit.AsAnsiString(), value))
                value = properties->ClampToBounds(Variant(0));
        } else {
            value = properties->ClampToBounds(Variant(0));
        }
    }
    return properties->ToValueType(value);
}

// A rejected value changes nothing. On success textTyped_ is cleared, so GetValue returns
// internalValue_ until the next typing.
void TcxCustomSpinEdit::SetValue(const Variant& value) {
    if (!value.IsNumeric()) return;
    Variant typed = ActiveProperties()->ToValueType(value);
    if (!ActiveProperties()->IsEditValueValid(typed)) return;
    internalValue_ = typed;
    textTyped_ = false;
    AssignEditValueDirect(typed);
}

void TcxCustomSpinEdit::ValueToText(const Variant& value, AnsiString& text) {
    Variant display;
    ActiveProperties()->EditValueToDisplay(value, display, IsFocusedForConversion());
    text = VarToStr(display);
}

// An edit value that is neither a number nor a parsable string leaves internalValue_ as it was.
void TcxCustomSpinEdit::SyncDisplayFromValue() {
    const Variant edit = EditValue();
    Variant value;
    if (edit.IsNumeric())
        internalValue_ = ActiveProperties()->ToValueType(edit);
    else if (edit.IsString() && ActiveProperties()->TextToValue(edit.AsAnsiString(), value))
        internalValue_ = value;
    textTyped_ = false;
    TcxCustomMaskEdit::SyncDisplayFromValue();
}

// Empty text becomes a Null edit value and leaves internalValue_ untouched.
void TcxCustomSpinEdit::ConvertDisplayToEdit(Variant& displayValue, bool isFocused) {
    (void)isFocused;
    const AnsiString text = VarToStr(displayValue);
    Variant value;
    if (text.empty()) {
        displayValue = Variant::Null();
        return;
    }
    if (ActiveProperties()->TextToValue(text, value)) {
        displayValue = value;
        internalValue_ = value;
        textTyped_ = false;
    } else {
        // Text that is no number leaves the last valid value in place.
        displayValue = internalValue_;
    }
}

// Compares as Int64 for vtInt, else as Double. With bounds 0..10 an edit value of 12 becomes 10
// through SetValue; a non-numeric edit value stays.
void TcxCustomSpinEdit::ClampValue() {
    TcxCustomSpinEditProperties* properties = ActiveProperties();
    if (!properties->CanCheckBounds()) return;
    const Variant edit = EditValue();
    if (!edit.IsNumeric()) return;
    Variant lo, hi;
    properties->GetMinBound(lo);
    properties->GetMaxBound(hi);
    const Variant typed = properties->ToValueType(edit);
    const bool whole = properties->ValueType() == vtInt;
    const bool below = whole ? typed.AsInt64() < lo.AsInt64() : typed.AsDouble() < lo.AsDouble();
    const bool above = whole ? typed.AsInt64() > hi.AsInt64() : typed.AsDouble() > hi.AsDouble();
    if (below || above) SetValue(below ? lo : hi);
}

void TcxCustomSpinEdit::ApplyPropertiesChange(TObject* sender) {
    TcxCustomMaskEdit::ApplyPropertiesChange(sender);
    // Only standalone editors are clamped, and not while loading or destroying, so a value read
    // before its bounds is not cut.
    if (!IsInplace() && !IsLoading() && !IsDestroying()) ClampValue();
}

// --- spinning -------------------------------------------------------------------------------------
bool TcxCustomSpinEdit::Spin(int index) {
    bool changed = false;
    RunWithChangeEventsLocked([&] {
        if (!TryEnterEditMode()) return;
        Variant next;
        // Starts from GetValue, so typed text counts, and its parse may throw inside the locked
        // block.
        if (!ActiveProperties()->CalculateSpinValue(GetValue(), index, next)) return;
        const AnsiString old = Text();
        AnsiString text;
        ValueToText(next, text);
        // The selection is read before the text is written, so it can be put back afterwards.
        const int selStart = SelStart();
        const int selLength = SelLength();
        internalValue_ = next;
        textTyped_ = false;
        // The same text again would still tell the editor that its text changed.
        if (text != old) WriteDisplayValue(Variant(text));
        changed = true;
        if (text != old) {
            MarkModifiedAndClick();
            // Either the old selection comes back or the caret goes to the end of the new text.
            if (ActiveProperties()->KeepsSelectionOnSpin()) {
                SetSelStart(selStart);
                SetSelLength(selLength);
            } else {
                SetSelStart(static_cast<int>(text.size()));
            }
        }
        // Posts only a modified value that passes validation.
        if (ActiveProperties()->ImmediatePost && Modified() && ValidateValue(true)) PostValue(false);
    });
    return changed;
}

void TcxCustomSpinEdit::SetPressedCode(int value) {
    if (pressedCode_ == value) return;
    pressedCode_ = value;
    RefreshAtCursor();
}

// A read-only editor gets no timer. Assigning a new timer frees any earlier one.
void TcxCustomSpinEdit::StartRepeat() {
    if (IsValueReadOnly()) return;
    repeatTimer_ = std::make_unique<TcxTimer>();
    repeatTimer_->SetInterval(kFirstRepeatDelay);
    repeatTimer_->SetOnTimer([this](TObject*) { RepeatTick(); });
}

void TcxCustomSpinEdit::RepeatTick() {
    if (repeatTimer_ && repeatTimer_->Interval() != kRepeatInterval)
        repeatTimer_->SetInterval(kRepeatInterval);
    // A key hold gives pressedCode_ above 0; otherwise the index comes from the mouse-pressed
    // button, and an index outside the four spin buttons does nothing.
    int index = pressedCode_ - 1;
    if (index < 0)
        if (TcxCustomEditViewInfo* viewInfo = EditViewInfo()) index = viewInfo->PressedIndex;
    if (index >= spbDecrement && index <= spbFastIncrement) Spin(index);
}

void TcxCustomSpinEdit::StopRepeat() {
    const bool wasPressed = pressedCode_ != 0;
    pressedCode_ = 0;
    if (TcxCustomEditViewInfo* viewInfo = EditViewInfo()) {
        bool repaint = wasPressed;
        // Only the first two buttons, or fewer when there are fewer, are set back to normal.
        for (int i = 0; i < std::min(2, viewInfo->ButtonCount()); ++i)
            if (viewInfo->Button(i)->Data.State == ebsPressed) {
                viewInfo->Button(i)->Data.State = ebsNormal;
                repaint = true;
            }
        if (viewInfo->PressedIndex >= 0) viewInfo->PressedIndex = -1;
        // Repaints when a key had shown a button pressed or a button state changed, and only with
        // a window handle.
        if (repaint && HandleAllocated()) {
            RefreshAtCursor();
            Invalidate();
        }
    }
    repeatTimer_.reset();
    if (HandleAllocated() && MouseCapture()) SetMouseCapture(false);
}

void TcxCustomSpinEdit::ButtonDown(int viewInfoIndex) {
    TcxCustomMaskEdit::ButtonDown(viewInfoIndex);
    // Ignored while a key shows a button pressed or for a non-spin button, and without mouse
    // capture.
    if (pressedCode_ != 0 || viewInfoIndex < spbDecrement || viewInfoIndex > spbFastIncrement) return;
    if (!HandleAllocated() || !MouseCapture()) return;
    Spin(viewInfoIndex);
    StartRepeat();
}

void TcxCustomSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A click outside every button ends the hold before the base class sees it.
    if (GetButtonIndexAt(TPoint{x, y}) < 0) StopRepeat();
    TcxCustomMaskEdit::MouseDown(button, shift, x, y);
}

bool TcxCustomSpinEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    (void)shift, (void)mousePos;
    if (!GetEffectiveProperties()->AllowMouseWheel || wheelDelta == 0) return false;
    // Only the sign counts: a delta of -240 still gives one decrement.
    Spin(wheelDelta < 0 ? spbDecrement : spbIncrement);
    return true;
}

void TcxCustomSpinEdit::DoExit() {
    StopRepeat();
    TcxCustomMaskEdit::DoExit();
}

void TcxCustomSpinEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONUP:
        // The base handles the release first; the hold then ends.
        TcxCustomMaskEdit::WndProc(message);
        if (repeatTimer_ || pressedCode_ != 0) StopRepeat();
        return;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the held button is let go.
        if (repeatTimer_) StopRepeat();
        break;
    default:
        break;
    }
    TcxCustomMaskEdit::WndProc(message);
}

// --- keys -----------------------------------------------------------------------------------------
void TcxCustomSpinEdit::HandleKeyDown(WORD& key, TShiftState shift) {
    const int index = SpinIndexOfKey(key);
    TcxCustomSpinEditProperties* properties = ActiveProperties();
    // With UseCtrlIncrement the spin keys spin only with Ctrl; without it they fall through as
    // ordinary keys.
    if (index >= 0 && (!properties->UseCtrlIncrement() || shift.Contains(ssCtrl))) {
        if (TryEnterEditMode()) {
            SetPressedCode(index + 1);
            // The capture is released so a mouse hold does not also drive the steps.
            if (HandleAllocated() && MouseCapture()) SetMouseCapture(false);
            Spin(index);
        }
        // The key is swallowed even when edit mode was refused.
        key = 0;
        return;
    }
    if (index < 0) StopRepeat();
    if (key != VK_ESCAPE) typing_ = true;
    // On a read-only editor editing keys are swallowed.
    if (!properties->CanEdit() && IsEditingKey(key, shift)) {
        key = 0;
        return;
    }
    TcxCustomMaskEdit::HandleKeyDown(key, shift);
}

void TcxCustomSpinEdit::KeyUp(WORD& key, TShiftState shift) {
    typing_ = false;
    if (SpinIndexOfKey(key) >= 0) StopRepeat();
    TcxCustomMaskEdit::KeyUp(key, shift);
}

void TcxCustomSpinEdit::KeyPress(char& key) {
    // With a comma separator, typing '.' enters ','.
    if (key == '.' || key == ',') key = FormatSettings().DecimalSeparator;
    TcxCustomMaskEdit::KeyPress(key);
}

bool TcxCustomSpinEdit::HandleKeyPress(char& key) {
    // On a read-only editor IsCharAllowed refuses backspace, so the key is dropped with a beep.
    if (key == '\b' && !IsCharAllowed(key)) {
        key = 0;
        EditBeep();
        return false;
    }
    if (!TcxCustomMaskEdit::HandleKeyPress(key)) return false;
    const unsigned char c = static_cast<unsigned char>(key);
    // Backspace and printable characters mark the text typed; other control characters do not.
    if (c == 8 || c >= 32) textTyped_ = true;
    return true;
}

bool TcxCustomSpinEdit::IsCharAllowed(char ch) {
    TcxCustomSpinEditProperties* properties = ActiveProperties();
    const unsigned char c = static_cast<unsigned char>(ch);
    // Read-only allows only control characters other than backspace.
    if (!properties->CanEdit()) return c != 8 && c < 32;
    if (HasValueHandler()) return true;
    if (c < 32) return true;
    const bool whole = properties->ValueType() == vtInt;
    // Whole numbers still allow 'e' and 'E'; last come the properties' AllowedChars, looked up by
    // byte code.
    if (whole ? IsNumericInputChar(ch, 0) || ch == 'e' || ch == 'E' : IsNumericInputChar(ch, 2)) return true;
    return properties->AllowedChars.test(c);
}

void TcxCustomSpinEdit::PasteClipboardText() {
    if (!Focused() || ActiveProperties()->CanEdit()) {
        TcxCustomMaskEdit::PasteClipboardText();
        // Pasted text counts as typed, so GetValue parses it again.
        textTyped_ = true;
    }
}

// --- the published editor ---------------------------------------------------------------------------
TcxSpinEditProperties* TcxSpinEdit::Properties() {
    return static_cast<TcxSpinEditProperties*>(OwnProperties());
}

void TcxSpinEdit::SetProperties(TcxSpinEditProperties* value) {
    OwnProperties()->Assign(value);
}

void TcxSpinEdit::DefineProperties(TFiler* filer) {
    TcxCustomSpinEdit::DefineProperties(filer);
    bool stored = false;
    if (!filer->Reading()) {
        const Variant value = Value();
        auto* ancestor = dynamic_cast<TcxSpinEdit*>(filer->Ancestor);
        // Stored only when non-zero and different from the ancestor as stored text. Int64 1 and
        // Double 1.0 both give "1", so they count as equal.
        stored = !IsZeroNumber(value) && (!ancestor || StoredNumberText(ancestor->Value()) != StoredNumberText(value));
    }
    filer->DefineProperty(
        "Value",
        [this](TReader& reader) {
            const AnsiString text = reader.ReadText();
            Variant value;
            // A damaged entry is refused whole; the value in place stays.
            if (!ReadStoredNumber(text, value)) throw EReadError("Error reading Value: \"" + text + "\" is no number");
            // SetValue still ignores a number the properties reject.
            SetValue(value);
        },
        [this](TWriter& writer) { writer.WriteText(StoredNumberText(Value())); }, stored);
}
