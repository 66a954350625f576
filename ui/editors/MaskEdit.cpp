/*
 * Implements the masked text editor. A mode object, built from the properties' mask kind, handles
 * keys, paste, cut and selection, and reaches the editor back through TSide. Each override falls
 * back to the text editor when there is no mode or no mask. The flags settingSelection_,
 * sendingKey_ and shiftHeld_ are shared by the editor and TSide. Selection changes made for the
 * mode are not fed back into RefreshSelection, and keys that TSide sends to the inner edit skip
 * the editor's KeyDown, KeyPress and KeyUp. InitializeEditor builds the mode, and
 * ApplyPropertiesChange rebuilds it when the mask kind changes.
 */
#include "ui/editors/MaskEdit.h"

#include <algorithm>

#include "ui/editors/framework/ScopeExit.h"
#include "ui/editors/framework/Variants.h"

namespace {
// Sets the flag for the call and then restores its earlier value rather than false, so a nested
// use keeps an outer setting; the restore also runs when f throws.
template <class F> void WithFlagSet(bool& flag, F&& f) {
    const bool saved = flag;
    flag = true;
    TScopeExit restore([&flag, saved] { flag = saved; });
    f();
}
} // namespace

// The editor as its mode sees it: the inner edit's text and selection, keys sent past the
// editor's own handling.
class TcxCustomMaskEdit::TSide : public IcxMaskEditSide {
public:
    explicit TSide(TcxCustomMaskEdit* edit) : edit_(edit) {}

    bool HandleAllocated() const override {
        TcxCustomInnerTextEdit* inner = edit_->InnerTextEditControl();
        return inner && inner->HandleAllocated();
    }
    int SelStart() const override { return edit_->SelStart(); }
    int SelLength() const override { return edit_->SelLength(); }
    int CaretPos() const override { return edit_->CursorPos(); }
    void SetSelStart(int value) override {
        WithFlagSet(edit_->settingSelection_, [&] { edit_->SetSelStart(value); });
        // Unlike SetSelStartGuarded, this asks the mode to refresh its selection after the move,
        // outside the guarded part.
        if (edit_->mode_) edit_->mode_->RefreshSelection();
    }
    void SetSelStartGuarded(int value) override {
        WithFlagSet(edit_->settingSelection_, [&] { edit_->SetSelStart(value); });
    }
    void SetSelLengthGuarded(int value) override {
        WithFlagSet(edit_->settingSelection_, [&] { edit_->SetSelLength(value); });
    }
    AnsiString DisplayText() const override { return edit_->Text(); }
    void WriteDisplayValue(const AnsiString& text) override {
        // The qualified call reaches the text editor's WriteDisplayValue directly, past the
        // overrides of this class.
        WithFlagSet(edit_->settingSelection_, [&] { edit_->TcxCustomTextEdit::WriteDisplayValue(Variant(text)); });
    }
    void PutDisplayValue(const AnsiString& text) override {
        WithFlagSet(edit_->settingSelection_, [&] { edit_->DataBinding()->PutDisplayValue(Variant(text)); });
    }
    void SendKeyDown(unsigned short key) override { Send(WM_KEYDOWN, key); }
    void SendChar(char ch) override { Send(WM_CHAR, static_cast<BYTE>(ch)); }
    bool ShiftHeld() const override { return edit_->shiftHeld_; }
    void SetShiftHeld(bool value) override { edit_->shiftHeld_ = value; }
    bool AcceptsMaskChar(char& ch, int position) override { return edit_->AcceptsMaskChar(ch, position); }
    void BeepIfAllowed() override {
        if (edit_->ActiveProperties()->BeepOnError) EditBeep();
    }
    void AssignEditValue(const AnsiString& value) override { edit_->AssignEditValueDirect(Variant(value)); }

private:
    // Keys go only to an existing inner edit window, with lParam 1 as the repeat count;
    // sendingKey_ makes the editor's own key handlers ignore them.
    void Send(UINT message, WPARAM wParam) {
        TcxCustomInnerTextEdit* inner = edit_->InnerTextEditControl();
        if (!inner || !inner->HandleAllocated()) return;
        WithFlagSet(edit_->sendingKey_, [&] { SendMessageA(inner->Handle(), message, wParam, 1); });
    }

    TcxCustomMaskEdit* edit_;
};

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* owner, bool isInplace)
    : TcxCustomTextEdit(owner, isInplace), side_(std::make_unique<TSide>(this)) {}

TcxCustomMaskEdit::~TcxCustomMaskEdit() = default;

TcxCustomMaskEditProperties* TcxCustomMaskEdit::ActiveProperties() {
    return static_cast<TcxCustomMaskEditProperties*>(GetEffectiveProperties());
}

bool TcxCustomMaskEdit::IsMasked() {
    return ActiveProperties()->IsMasked();
}

void TcxCustomMaskEdit::MakeMode() {
    TcxCustomMaskEditProperties* properties = ActiveProperties();
    // GetModeClass gives a factory for the mask kind; the new mode gets TSide and the mode
    // properties, then the effective mask.
    mode_ = properties->GetModeClass(properties->MaskKind())(side_.get(), properties->ModeProperties());
    mode_->ApplyMask(properties->EffectiveEditMask());
}

void TcxCustomMaskEdit::InitializeEditor() {
    TcxCustomTextEdit::InitializeEditor();
    MakeMode();
    shiftHeld_ = false;
}

void TcxCustomMaskEdit::ReapplyDisplayText() {
    ApplyDisplayValue(Variant(Text()));
}

// --- display and value -----------------------------------------------------------------------------
void TcxCustomMaskEdit::ApplyDisplayValue(const Variant& displayValue) {
    // While there is no mode, no mask or the editor is loading, the text editor applies the value
    // unchanged; Loaded reapplies the text later.
    if (!mode_ || !IsMasked() || IsLoading()) {
        TcxCustomTextEdit::ApplyDisplayValue(displayValue);
        return;
    }
    const AnsiString text = VarToStr(displayValue);
    AnsiString shown;
    // The text is fitted to the mask, with blanks and literals, when the editor is focused, the
    // mode is not standard, or AlwaysShowBlanksAndLiterals is set. Only an unfocused standard mask
    // without that setting shows the value form.
    if (Focused() || mode_->KindOfMode() != emkStandard || ActiveProperties()->AlwaysShowBlanksAndLiterals())
        shown = mode_->FitToMask(text, true);
    else
        shown = mode_->DisplayToValue(text, true);
    TcxCustomTextEdit::ApplyDisplayValue(Variant(shown));
    // The mode is told the text as the editor now holds it, read back after the assignment.
    mode_->TextAssigned(Text());
}

void TcxCustomMaskEdit::ConvertDisplayToEdit(Variant& displayValue, bool isFocused) {
    if (mode_ && IsMasked()) {
        auto* standard = dynamic_cast<TcxMaskEditStandardMode*>(mode_.get());
        const bool alwaysShow = ActiveProperties()->AlwaysShowBlanksAndLiterals();
        // Masked text becomes the value form when focused, in a non-standard mode, or when blanks
        // always show and the standard mask does not keep literals; every other case uses the text
        // editor's conversion.
        if (isFocused || !standard || (alwaysShow && !standard->Mask.KeepsLiterals)) {
            displayValue = mode_->DisplayToValue(VarToStr(displayValue), true);
            return;
        }
    }
    TcxCustomTextEdit::ConvertDisplayToEdit(displayValue, isFocused);
}

void TcxCustomMaskEdit::SyncDisplayFromValue() {
    TcxCustomTextEdit::SyncDisplayFromValue();
    if (mode_ && IsMasked()) mode_->TextAssigned(Text());
}

void TcxCustomMaskEdit::HandleInnerEditChange() {
    // valueText_ is refreshed from the shown text before the base change handling runs.
    if (mode_ && IsMasked()) valueText_ = mode_->DisplayToValue(Text(), true);
    TcxCustomTextEdit::HandleInnerEditChange();
}

bool TcxCustomMaskEdit::CanEditPlainText() {
    // Plain-text editing needs a blank mask; a real mask refuses it before the base class is
    // asked.
    if (!TcxMaskEditCustomMode::IsBlankMask(ActiveProperties()->EffectiveEditMask())) return false;
    return TcxCustomTextEdit::CanEditPlainText();
}

// --- clipboard ---------------------------------------------------------------------------------------
void TcxCustomMaskEdit::PasteClipboardText() {
    if (!mode_ || !IsMasked()) {
        TcxCustomTextEdit::PasteClipboardText();
        return;
    }
    AnsiString text;
    // A failed clipboard read pastes nothing; an editor without a window handle passes nullptr.
    if (!ReadClipboardText(HandleAllocated() ? Handle() : nullptr, text)) return;
    InsertText(text);
}

void TcxCustomMaskEdit::InsertText(const AnsiString& text) {
    if (!mode_ || !IsMasked()) {
        TcxCustomTextEdit::InsertText(text);
        return;
    }
    // PastedLength holds the raw length for PreparePaste, then the prepared length. The caret goes
    // to the end of the pasted text: SelStart 2 with 3 prepared characters gives 5, capped at the
    // final text length.
    mode_->PastedLength = static_cast<int>(text.size());
    const AnsiString pasted = mode_->PreparePaste(text);
    mode_->PastedLength = static_cast<int>(pasted.size());
    const int caret = SelStart() + static_cast<int>(pasted.size());
    // settingSelection_ stays set while the text is replaced and the caret placed, so these
    // selection changes do not reach RefreshSelection.
    WithFlagSet(settingSelection_, [&] {
        AnsiString result = Text();
        // The start is clamped to the text length so that replace never begins past the end.
        const size_t start = static_cast<size_t>(std::min(SelStart(), static_cast<int>(result.size())));
        result.replace(start, static_cast<size_t>(SelLength()), pasted);
        // When the editor refuses the new text the caret stays put, but FinishPaste still runs.
        if (!TrySetDisplayText(result)) return;
        TcxCustomTextEdit::SetSelStart(std::min(caret, static_cast<int>(Text().size())));
    });
    mode_->FinishPaste();
    // A paste the editor refused leaves nothing pending for the next assignment.
    mode_->PastedLength = 0;
}

void TcxCustomMaskEdit::CutSelectionToClipboard() {
    if (!mode_ || !IsMasked()) {
        TcxCustomTextEdit::CutSelectionToClipboard();
        return;
    }
    // A focused editor that cannot enter edit mode copies nothing; an unfocused one skips that
    // check.
    if (Focused() && !TryEnterEditMode()) return;
    CopySelectionToClipboard();
    // The selection is deleted by sending a backspace to the inner edit, and only when
    // HandleDelete returns true.
    if (mode_->HandleDelete()) side_->SendChar('\b');
}

// --- keys ----------------------------------------------------------------------------------------------
void TcxCustomMaskEdit::KeyDown(WORD& key, TShiftState shift) {
    // Keys that TSide sends to the inner edit come back through these three handlers; sendingKey_
    // makes each of them skip those keys.
    if (!sendingKey_) TcxCustomTextEdit::KeyDown(key, shift);
}

void TcxCustomMaskEdit::KeyPress(char& key) {
    if (!sendingKey_) TcxCustomTextEdit::KeyPress(key);
}

void TcxCustomMaskEdit::KeyUp(WORD& key, TShiftState shift) {
    if (!sendingKey_) TcxCustomTextEdit::KeyUp(key, shift);
}

void TcxCustomMaskEdit::HandleKeyDown(WORD& key, TShiftState shift) {
    TcxCustomMaskEditProperties* properties = ActiveProperties();
    const TShortCut shortCut = ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
    // Unmasked editors, the clear shortcut (when ClearKey is not 0) and click keys go straight to
    // the text editor's handling.
    if (!mode_ || !IsMasked() || (properties->ClearKey != 0 && shortCut == properties->ClearKey) ||
        IsClickKey(key, shift)) {
        TcxCustomTextEdit::HandleKeyDown(key, shift);
        return;
    }
    auto drop = [&] { key = 0; };
    // A key that AllowsKey rejects goes to the host's key event and is then dropped.
    if (!AllowsKey(key, shift)) {
        FireHostKeyEvent(key, shift);
        drop();
        return;
    }
    if (key == VK_TAB) {
        TcxCustomTextEdit::HandleKeyDown(key, shift);
        return;
    }
    shiftHeld_ = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        // Up and down go to the host and are dropped while no popup is open; with an open popup
        // they pass on.
        if (!IsPopupOpen()) {
            FireHostKeyEvent(key, shift);
            drop();
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        // Ctrl+Left and Ctrl+Right act as Home and End: when HandleHome or HandleEnd returns
        // false, Home or End is sent to the inner edit and the original key dropped.
        if (ctrl) {
            if (!(left ? mode_->HandleHome() : mode_->HandleEnd())) {
                side_->SendKeyDown(left ? VK_HOME : VK_END);
                drop();
            }
            break;
        }
        // atEdge is read before the mode moves the caret. When the mode returns false the key is
        // dropped, and at the start for Left or the end for Right the host also gets it.
        const bool atEdge = left ? mode_->IsCaretAtStart() : mode_->IsCaretAtEnd();
        if (!(left ? mode_->HandleLeft() : mode_->HandleRight())) {
            if (atEdge) FireHostKeyEvent(key, shift);
            drop();
        }
        break;
    }
    case VK_DELETE:
        // Delete without Shift is dropped when HandleDelete returns false. Shift+Delete with no
        // selection acts as a backspace through HandleBackspace, while Shift+Delete over a
        // selection passes on.
        if (!shiftHeld_) {
            if (!mode_->HandleDelete()) drop();
        } else if (SelLength() == 0 && !mode_->HandleBackspace()) {
            drop();
        }
        break;
    case VK_HOME:
        if (!mode_->HandleHome()) drop();
        break;
    case VK_END:
        if (!mode_->HandleEnd()) drop();
        break;
    default:
        break;
    }
    // Every key not dropped, including those the mode accepted, reaches the text editor's
    // handling.
    if (key != 0) TcxCustomTextEdit::HandleKeyDown(key, shift);
}

bool TcxCustomMaskEdit::HandleKeyPress(char& key) {
    if (!mode_ || !IsMasked()) return TcxCustomTextEdit::HandleKeyPress(key);
    // Tab, Escape and keys that FilterKeyPress refuses are cleared and reported unhandled; Enter
    // is reported handled without the mode.
    if (key == '\t' || key == '\x1b' || !FilterKeyPress(key)) {
        key = 0;
        return false;
    }
    if (key == '\r') return true;
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as the control codes 0x03, 0x16 and 0x18 and go to the text
    // editor's handling.
    if (key == '\x03' || key == '\x16' || key == '\x18') return TcxCustomTextEdit::HandleKeyPress(key);
    if (!TryEnterEditMode()) {
        key = 0;
        return false;
    }
    // Backspace goes to HandleBackspace and any other character to HandleChar; a refused key is
    // cleared to 0.
    const bool accepted = key == '\b' ? mode_->HandleBackspace() : mode_->HandleChar(key);
    if (!accepted) key = 0;
    return accepted;
}

// --- selection, focus and mouse -------------------------------------------------------------------------
void TcxCustomMaskEdit::HandleInnerSelChange(TObject* sender) {
    TcxCustomTextEdit::HandleInnerSelChange(sender);
    // Selection changes made through the guarded setters are skipped, so the mode is not asked to
    // refresh a change it made itself.
    if (mode_ && IsMasked() && !settingSelection_) mode_->RefreshSelection();
}

void TcxCustomMaskEdit::DblClick() {
    if (mode_ && IsMasked()) mode_->HandleSelectAll();
    TcxCustomTextEdit::DblClick();
}

void TcxCustomMaskEdit::DoEnter() {
    // With AutoSelect, the mode selects everything before the base DoEnter runs.
    if (mode_ && IsMasked() && ActiveProperties()->AutoSelect()) mode_->HandleSelectAll();
    TcxCustomTextEdit::DoEnter();
}

void TcxCustomMaskEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only the left button refreshes the mode's selection, before the base handling.
    if (button == mbLeft && mode_ && IsMasked()) mode_->RefreshSelection();
    TcxCustomTextEdit::MouseDown(button, shift, x, y);
}

// The edit box places its caret for a click, and moves it while the button is held, after the mouse
// events have run: the block follows it there.
void TcxCustomMaskEdit::TrackInnerEditMessage(const TMessage& message) {
    TcxCustomTextEdit::TrackInnerEditMessage(message);
    // A left press, or a move with MK_LBUTTON in wParam, counts as pressed.
    const bool pressed = message.Msg == WM_LBUTTONDOWN ||
                         (message.Msg == WM_MOUSEMOVE && (message.WParam & MK_LBUTTON));
    if (pressed && mode_ && IsMasked() && !settingSelection_) mode_->RefreshSelection();
}

void TcxCustomMaskEdit::MouseMove(TShiftState shift, int x, int y) {
    // A drag with the left button extends the selection as Shift would.
    if (shift.Contains(ssLeft) && mode_ && IsMasked()) WithFlagSet(shiftHeld_, [this] { mode_->RefreshSelection(); });
    TcxCustomTextEdit::MouseMove(shift, x, y);
}

void TcxCustomMaskEdit::SubclassInnerEdit() {
    if (!mode_ || !IsMasked()) {
        TcxCustomTextEdit::SubclassInnerEdit();
        return;
    }
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    // redrawSwitchedOff_ keeps WM_SETREDRAW FALSE from being sent twice; without an inner edit
    // nothing happens.
    if (!inner || redrawSwitchedOff_) return;
    SendMessageA(inner->Handle(), WM_SETREDRAW, FALSE, 0);
    redrawSwitchedOff_ = true;
}

void TcxCustomMaskEdit::UnsubclassInnerEdit() {
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    // Redraw is switched back on and the whole inner edit, frame included, is invalidated only
    // when it was off and the window still exists; the flag is cleared in every case before the
    // base class runs.
    if (redrawSwitchedOff_ && inner && inner->HandleAllocated()) {
        redrawSwitchedOff_ = false;
        SendMessageA(inner->Handle(), WM_SETREDRAW, TRUE, 0);
        RedrawWindow(inner->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
    redrawSwitchedOff_ = false;
    TcxCustomTextEdit::UnsubclassInnerEdit();
}

void TcxCustomMaskEdit::Loaded() {
    TcxCustomTextEdit::Loaded();
    // Showing the loaded text under the mask changes no value: no change events follow.
    LockChangeEvents(true);
    // The lock is released on exit, even when ReapplyDisplayText throws.
    TScopeExit unlock([this] { LockChangeEvents(false, false); });
    ReapplyDisplayText();
}

// --- properties ---------------------------------------------------------------------------------------
void TcxCustomMaskEdit::ApplyPropertiesChange(TObject* sender) {
    // An editor without a mode, or a nested call made while this one runs, goes straight to the
    // base class.
    if (!mode_ || applyingProperties_) {
        TcxCustomTextEdit::ApplyPropertiesChange(sender);
        return;
    }
    TcxCustomMaskEditProperties* properties = ActiveProperties();
    const bool locked = properties->NotifyLocked();
    // Change notifications are suspended while the mode is updated; the guard then restores the
    // earlier lock state rather than simply unlocking.
    properties->SuspendChanged(true);
    applyingProperties_ = true;
    TScopeExit restore([&] {
        applyingProperties_ = false;
        properties->SuspendChanged(locked);
    });
    const AnsiString mask = properties->EffectiveEditMask();
    // A different kind forces a new mode and counts as a mask change, as does the same kind with a
    // different mask text.
    const bool kindChanged = mode_->KindOfMode() != properties->MaskKind();
    const bool maskChanged = kindChanged || mode_->EditMask != mask;
    const bool caseChanged = mode_->Properties.CharCase != properties->CharCase();
    const bool echoChanged = mode_->Properties.EchoMode != properties->EchoMode();
    if (kindChanged) mode_ = properties->GetModeClass(properties->MaskKind())(side_.get(), properties->ModeProperties());
    // The case and echo comparisons above need the old mode properties, so they must run before
    // this copy.
    mode_->Properties = properties->ModeProperties();
    const bool masked = !TcxMaskEditCustomMode::IsBlankMask(mask);
    if (maskChanged) mode_->ApplyMask(mask);
    if (masked && mode_->NeedsEmptyValue) {
        // Only an empty value takes the mask's empty value: a value already there stays.
        const Variant value = EditValue();
        const bool innerAvailable = side_->HandleAllocated();
        // An empty value takes the pending empty value when the inner edit has no window, or when
        // it has one and the value is not Null.
        if (VarToStr(value).empty() && (!innerAvailable || !VarIsNull(value)))
            mode_->ApplyPendingEmptyValue();
    }
    if (auto* expression = dynamic_cast<TcxMaskEditRegExprMode*>(mode_.get()))
        expression->SetCaseInsensitive(properties->CaseInsensitive());
    // The selection is kept across a change of the echo mode.
    const int savedSelStart = SelStart(), savedSelLength = SelLength();
    TcxCustomTextEdit::ApplyPropertiesChange(sender);
    // The saved selection is restored through the guarded setters only when the echo mode changed,
    // the mask is real and the inner edit has a window.
    if (echoChanged && masked && side_->HandleAllocated()) {
        side_->SetSelStartGuarded(savedSelStart);
        side_->SetSelLengthGuarded(savedSelLength);
    }
    // A real mask sets the inner edit's maximum length to 0.
    if (IcxInnerTextEdit* inner = InnerTextEdit(); inner && masked) inner->SetMaxLength(0);
    if ((maskChanged || caseChanged) && masked) SyncDisplayFromValue();
    // A standard mode whose mask became blank drops a one-character selection.
    if (maskChanged && !masked && mode_->KindOfMode() == emkStandard && SelLength() == 1)
        TcxCustomTextEdit::SetSelLength(0);
    // valueText_ is rebuilt last, from the text as it now shows: the value form under a mask, the
    // plain text otherwise.
    if (maskChanged || caseChanged) valueText_ = masked ? mode_->DisplayToValue(Text(), true) : Text();
}

// --- published editor -------------------------------------------------------------------------------
TcxMaskEditProperties* TcxMaskEdit::Properties() {
    return static_cast<TcxMaskEditProperties*>(OwnProperties());
}

void TcxMaskEdit::SetProperties(TcxMaskEditProperties* value) {
    // The published setter copies into the editor's own properties through Assign instead of
    // taking the given object.
    OwnProperties()->Assign(value);
}
