#pragma once
// The spin editor: a mask editor for one number, stepped by its spin buttons (held down they
// repeat), by the arrow and page keys and by the wheel, inside the bounds of its settings.
//
// The editor keeps the last valid value (InternalValue) beside the text and reads a typed text
// through DisplayToValue (the own properties' OnGetValue, then the repository item's); the
// properties' ValidateDisplayValue reaches it through the edit side. A key shows its button pressed
// (PressedCode) until released; a held button steps at once and then by its TcxTimer (400 ms, then
// 100 ms), which a release, a lost capture, leaving the control or a click beside the buttons
// frees. A spin that leaves the text as it was writes nothing, so it tells no change. The unit
// ("cxSpinEdit", 104) removes only its filter entry at its end. The input tests drive a real window
// alone (ui_editors_spinedit_tests).
#include <memory>

#include "ui/core/WindowServices.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/SpinEditProperties.h"

class TcxCustomSpinEdit : public TcxCustomMaskEdit {
public:
    VZ_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
    explicit TcxCustomSpinEdit(TComponent* owner) : TcxCustomSpinEdit(owner, false) {}
    TcxCustomSpinEdit(TComponent* owner, bool isInplace);
    ~TcxCustomSpinEdit() override;

    TcxCustomSpinEditProperties* ActiveProperties();

    // The typed value: while editing from the text (or the last valid value), else the edit value.
    Variant Value() { return GetValue(); }
    void SetValueOf(const Variant& value) { SetValue(value); }
    // The last valid value.
    const Variant& InternalValue() const { return internalValue_; }
    // The inner text was changed by typing since the last valid value.
    bool TextTyped() const { return textTyped_; }
    // A key is being handled.
    bool Typing() const { return typing_; }
    // 0 none, else the spin button index + 1 shown pressed.
    int PressedCode() const { return pressedCode_; }
    // The auto-repeat timer while a button is held (nullptr none).
    TcxTimer* RepeatTimer() const { return repeatTimer_.get(); }

    virtual Variant GetIncrement(int index) { return ActiveProperties()->GetIncrement(index); }
    virtual Variant GetValue();
    virtual void ValueToText(const Variant& value, AnsiString& text);
    // Numeric values only; assigned directly when the properties accept them.
    virtual void SetValue(const Variant& value);
    // One step of the spin button index (0 down, 1 up, 2 fast down, 3 fast up); False when the
    // value did not change.
    virtual bool Spin(int index);

    // The value of a text: parsed, else offered to OnGetValue of the properties and of the
    // repository item's properties. False with errorText when neither gives one (value then the
    // last valid value); raises with raise and ExceptionOnInvalidInput.
    bool DisplayToValue(const AnsiString& text, bool raise, AnsiString& errorText, Variant& value);
    // Puts the value inside the bounds.
    void ClampValue();
    // Ends a held button: the buttons shown normal, the timer freed, the capture released.
    void StopRepeat();

    // --- overrides
    // The shown value becomes the last valid one, so that the next spin starts from it.
    void SyncDisplayFromValue() override;
    void ConvertDisplayToEdit(Variant& displayValue, bool isFocused) override;
    void ApplyPropertiesChange(TObject* sender) override;
    void PasteClipboardText() override;
    void KeyPress(char& key) override;
    void KeyUp(WORD& key, TShiftState shift) override;

protected:
    TClass PropertiesClass() override { return TcxCustomSpinEditProperties::StaticClass(); }
    void InitializeEditor() override;
    void HandleKeyDown(WORD& key, TShiftState shift) override;
    bool HandleKeyPress(char& key) override;
    bool IsCharAllowed(char ch) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void ButtonDown(int viewInfoIndex) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    void WndProc(TMessage& message) override;
    using TcxCustomMaskEdit::WndProc;
    // The button style, its transparency and gradient buttons apply to the spin buttons.
    TcxContainerStyleValues GetUnsupportedStyleValues() override {
        return TcxCustomMaskEdit::GetUnsupportedStyleValues() & ~static_cast<TcxContainerStyleValues>(0x2C00);
    }

private:
    bool HasValueHandler();
    void StartRepeat();
    void RepeatTick();
    void SetPressedCode(int value);

    Variant internalValue_ = Variant::FromInteger(0, varInt64);
    bool textTyped_ = false;
    bool typing_ = false;
    int pressedCode_ = 0;
    std::unique_ptr<TcxTimer> repeatTimer_;
};

// The published spin editor.
class TcxSpinEdit : public TcxCustomSpinEdit {
public:
    VZ_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
    using TcxCustomSpinEdit::TcxCustomSpinEdit;

    TcxSpinEditProperties* Properties();
    // Assigns into the editor's own properties.
    void SetProperties(TcxSpinEditProperties* value);
    bool CanEditText() override { return CanEditPlainText(); }
    // Value is stored when not 0, as its text (whole numbers keep every digit).
    void DefineProperties(TFiler* filer) override;

protected:
    TClass PropertiesClass() override { return TcxSpinEditProperties::StaticClass(); }
};
