/*
 * Implements a text editor control that wraps an inner edit box and keeps three things in step:
 * the edit value, the display text shown in the box, and optional lookup data that maps keys to
 * item texts. Text and selection calls go to the inner box's helper, and every such call falls
 * back to an empty result when there is no inner box. Value-to-display and display-to-value
 * syncing share the displaySyncing_ flag, set through WithFlag, so one direction does not trigger
 * the other. Keys, the mouse wheel and lookup selection callbacks move through the lookup data,
 * while clipboard and window-text messages are routed through the same insertion and display
 * paths. A process-wide spell-checker hook is notified of redraws, resets, text changes and
 * selection changes.
 */
#include "ui/editors/TextEdit.h"

#include <algorithm>
#include <cstring>

#include "ui/editors/TextEditViewData.h"
#include "ui/editors/framework/ScopeExit.h"
#include "ui/editors/framework/Variants.h"

// Returns false if no CF_TEXT data is available, if the clipboard cannot be opened, or if the data
// cannot be fetched or locked. On success the text holds at most GlobalSize bytes, cut at the
// first zero byte.
bool ReadClipboardText(HWND owner, AnsiString& text) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner)) return false;
    // The close guard is created only after OpenClipboard succeeded, so every later return,
    // including the failure returns, closes the clipboard exactly once.
    TScopeExit close([] { CloseClipboard(); });
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) return false;
    const char* locked = static_cast<const char*>(GlobalLock(data));
    if (!locked) return false;
    // strnlen is bounded by the block size, so a block without a terminating zero is not read past
    // its end.
    text.assign(locked, strnlen(locked, GlobalSize(data)));
    GlobalUnlock(data);
    return true;
}

namespace {
// Shared by every editor in the process; while it is null, all SpellCheck* calls only update local
// state.
IcxSpellCheckerHook* spellCheckerHook = nullptr;

// Sets the flag for the duration of f and restores the saved value even when f throws. A nested
// call therefore leaves the flag true until the outermost call ends.
template <class F> void WithFlag(bool& flag, F&& f) {
    const bool saved = flag;
    flag = true;
    TScopeExit restore([&flag, saved] { flag = saved; });
    f();
}
} // namespace

// Returns the previously installed hook so that a caller can put it back later.
IcxSpellCheckerHook* SetSpellCheckerHook(IcxSpellCheckerHook* hook) {
    IcxSpellCheckerHook* previous = spellCheckerHook;
    spellCheckerHook = hook;
    return previous;
}

IcxSpellCheckerHook* SpellCheckerHook() { return spellCheckerHook; }

// --- life -----------------------------------------------------------------------------------------
TcxCustomTextEdit::TcxCustomTextEdit(TComponent* owner, bool isInplace) : TcxCustomEdit(owner, isInplace) {}

// The inner text is captured before destroyed_ is set, because once destroyed_ is true Text()
// returns textAtDestruction_ instead of asking the inner box.
TcxCustomTextEdit::~TcxCustomTextEdit() {
    // Window-text queries after this point answer the text the editor had.
    if (TcxCustomInnerTextEdit* inner = InnerTextEditControl()) textAtDestruction_ = inner->Text();
    destroyed_ = true;
    // The lookup data's callbacks are cleared before it is released, so nothing it does while
    // being destroyed reaches this half-destroyed editor.
    if (lookupData_) {
        lookupData_->OnSelectItem = nullptr;
        lookupData_->Side = nullptr;
    }
    lookupData_.reset();
}

TClass TcxCustomTextEdit::InnerEditClass() { return TcxCustomInnerTextEdit::StaticClass(); }

IcxCustomInnerEdit* TcxCustomTextEdit::QueryInnerEdit(TWinControl* control) {
    auto* inner = dynamic_cast<TcxCustomInnerTextEdit*>(control);
    // Inner text edits answer through their helper; any other control type is left to the base
    // class.
    return inner ? static_cast<IcxCustomInnerEdit*>(inner->Helper()) : TcxCustomEdit::QueryInnerEdit(control);
}

// The base class is initialised first, so the inner box and the active properties exist before the
// selection-change handler is hooked and lookup data is created.
void TcxCustomTextEdit::InitializeEditor() {
    TcxCustomEdit::InitializeEditor();
    BeepOnEnter = true;
    completion_ = false;
    if (TcxCustomInnerTextEdit* inner = InnerTextEditControl()) {
        inner->SetColor(clWindow);
        inner->OnSelChange = [this](TObject* sender) { HandleInnerSelChange(sender); };
    }
    // Keeps the current position and gives the default size of 121 by 21.
    SetBounds(Left(), Top(), 121, 21);
    // Lookup data exists only when the properties name a lookup class, which is why every lookup
    // path checks lookupData_ first.
    if (TClass lookupClass = ActiveProperties()->LookupDataClass()) {
        lookupData_ = lookupClass->Create<TcxCustomTextEditLookupData>();
        lookupData_->Side = this;
        lookupData_->OnSelectItem = [this](TObject* sender) { HandleLookupSelectItem(sender); };
    }
}

TcxCustomTextEditProperties* TcxCustomTextEdit::ActiveProperties() {
    return static_cast<TcxCustomTextEditProperties*>(GetEffectiveProperties());
}

TcxCustomInnerTextEdit* TcxCustomTextEdit::InnerTextEditControl() {
    IcxCustomInnerEdit* inner = InnerEdit();
    return inner ? dynamic_cast<TcxCustomInnerTextEdit*>(inner->GetControl()) : nullptr;
}

IcxInnerTextEdit* TcxCustomTextEdit::InnerTextEdit() {
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    return inner ? inner->Helper() : nullptr;
}

IcxInnerTextEdit* TcxCustomTextEdit::Inner() { return InnerTextEdit(); }

TcxCustomTextEditViewInfo* TcxCustomTextEdit::TextViewInfo() const {
    return dynamic_cast<TcxCustomTextEditViewInfo*>(ViewInfo());
}

TcxTextEditingStyle TcxCustomTextEdit::EditingStyle() { return ActiveProperties()->GetEditingStyle(); }

// --- text and selection ---------------------------------------------------------------------------
AnsiString TcxCustomTextEdit::Text() {
    // After destruction the inner box is never touched.
    TcxCustomInnerTextEdit* inner = destroyed_ ? nullptr : InnerTextEditControl();
    return inner ? inner->Text() : textAtDestruction_;
}

void TcxCustomTextEdit::SetText(const AnsiString& value) { SetEditValue(Variant(value)); }

int TcxCustomTextEdit::SelStart() {
    IcxInnerTextEdit* inner = Inner();
    return inner ? inner->GetSelStart() : 0;
}

void TcxCustomTextEdit::SetSelStart(int value) {
    if (IcxInnerTextEdit* inner = Inner()) inner->SetSelStart(value);
}

int TcxCustomTextEdit::SelLength() {
    const TcxTextEditingStyle style = EditingStyle();
    // A fixed list without completion, and a style with no text, always report an empty selection
    // whatever the inner box holds.
    if ((style == tesFixedList && !completion_) || style == tesNoText) return 0;
    IcxInnerTextEdit* inner = Inner();
    return inner ? inner->GetSelLength() : 0;
}

void TcxCustomTextEdit::SetSelLength(int value) {
    if (IcxInnerTextEdit* inner = Inner()) inner->SetSelLength(value);
}

AnsiString TcxCustomTextEdit::SelText() {
    IcxInnerTextEdit* inner = Inner();
    return inner ? inner->GetSelText() : AnsiString();
}

void TcxCustomTextEdit::SetSelText(const AnsiString& value) {
    if (IcxInnerTextEdit* inner = Inner()) inner->SetSelText(value);
}

void TcxCustomTextEdit::SelectAll() {
    if (IcxInnerTextEdit* inner = Inner()) inner->SelectAll();
}

// Returns a byte offset into the text and 0 when there is no inner box or window.
int TcxCustomTextEdit::CursorPos() {
    TcxCustomInnerTextEdit* inner = InnerTextEditControl();
    if (!inner || !inner->HandleAllocated()) return 0;
    // Without the focus the box has no caret (the thread's caret is another window's): the
    // caret comes back at the selection's end.
    if (GetFocus() != inner->Handle()) return SelStart() + SelLength();
    // The caret's point, then the character whose left edge is there, by halving.
    POINT caret{};
    GetCaretPos(&caret);
    const AnsiString text = inner->Text();
    const int count = CharCount(text);
    auto leftOf = [&](int chars) {
        return SendMessageA(inner->Handle(), EM_POSFROMCHAR,
                            static_cast<WPARAM>(TcxCustomInnerTextEdit::ToNative(text, CharsToBytes(text, chars))), 0);
    };
    // The search finds the largest character index whose left edge is at or left of the caret. The
    // middle rounds up so that low = middle always makes progress.
    int low = 0, high = count;
    while (low < high) {
        // Example: with "abc", count 3 and the caret on the left edge of 'c', middle 2 is reached
        // and low becomes 2. Middle 3 is the end, where EM_POSFROMCHAR gives -1, and the left edge
        // of 'c' is not strictly left of the caret, so high becomes 2 and the result is 2.
        const int middle = (low + high + 1) / 2;
        const LRESULT at = leftOf(middle);
        bool reached;
        if (at != -1) {
            // The low word is cast to short so that an x left of the client area stays negative.
            reached = static_cast<short>(LOWORD(at)) <= caret.x;
        } else {
            // The end of the text has no character of its own: the caret is there when it stands
            // right of the last character's left edge.
            const LRESULT last = middle == count ? leftOf(count - 1) : -1;
            reached = last != -1 && static_cast<short>(LOWORD(last)) < caret.x;
        }
        if (reached)
            low = middle;
        else
            high = middle - 1;
    }
    // The character count is turned back into bytes for callers that work in byte offsets.
    return CharsToBytes(text, low);
}

// --- lookup side ------------------------------------------------------------------------------------
void TcxCustomTextEdit::LookupSetText(const AnsiString& text, int selStart, int selLength) {
    // lookupLocked_ is set only around putting the display value. The selection and the repaint
    // follow, so the view reflects both.
    WithFlag(lookupLocked_, [&] { DataBinding()->PutDisplayValue(Variant(text)); });
    LookupSetSelection(selStart, selLength);
    RefreshDisplayText();
}

void TcxCustomTextEdit::LookupSetSelection(int selStart, int selLength) {
    SetSelStart(selStart);
    SetSelLength(selLength);
}

// --- display and value ------------------------------------------------------------------------------
AnsiString TcxCustomTextEdit::ReadDisplayText() { return Text(); }

void TcxCustomTextEdit::WriteDisplayValue(const Variant& value) {
    IcxCustomInnerEdit* inner = destroyed_ ? nullptr : InnerEdit();
    if (!inner) return;
    Variant text = value;
    // An empty or null value reaches the inner box as an empty string.
    if (text.IsEmptyOrNull()) text = Variant(AnsiString());
    inner->SetTextValue(text);
}

// Returns at once while a sync is already running, which breaks the cycle of storing a value,
// updating the display and storing again.
void TcxCustomTextEdit::SyncDisplayFromValue() {
    if (destroyed_ || displaySyncing_) return;
    TcxCustomTextEditProperties* properties = ActiveProperties();
    Variant display;
    const Variant value = EditValue();
    // There are three cases: a valid value goes through the normal edit-to-display conversion; an
    // invalid value while focused shows the properties' empty display; an invalid value while
    // unfocused shows its raw string form.
    if (!properties->NeedsValidation() || properties->IsEditValueValid(value)) {
        ConvertEditToDisplay(value, display, IsFocusedForConversion());
    } else if (Focused()) {
        display = properties->GetEmptyDisplayValue();
    } else {
        try {
            // A value that cannot become a string shows as empty text instead of letting the
            // exception out.
            display = Variant(value.IsEmptyOrNull() ? AnsiString() : value.AsAnsiString());
        } catch (const Exception&) {
            display = Variant(AnsiString());
        }
    }
    // The modified state is pushed before putting the display and popped by the scope guard even
    // on failure, so a display refresh does not mark the editor as modified.
    PushModifiedState();
    {
        TScopeExit pop([this] { PopModifiedState(); });
        WithFlag(displaySyncing_, [&] { DataBinding()->PutDisplayValue(display); });
    }
    ResetCompletion();
    RefreshDisplayText();
}

// During a user action only the display changes. Otherwise completion is reset, the display is
// converted and stored as the value, and the changed-since-enter mark is cleared.
void TcxCustomTextEdit::ApplyDisplayValue(const Variant& displayValue) {
    DataBinding()->PutDisplayValue(displayValue);
    if (UserAction()) return;
    ResetCompletion();
    SyncValueFromDisplay();
    SetChangedSinceEnter(false);
}

void TcxCustomTextEdit::SyncValueFromDisplay() {
    Variant value(Text());
    ConvertDisplayToEdit(value, IsFocusedForConversion());
    // The display is the source here: storing the value must not write it back.
    WithFlag(displaySyncing_, [&] { TcxCustomEdit::StoreEditValue(value, false); });
}

void TcxCustomTextEdit::CommitDisplayValue(const Variant& displayValue) {
    TcxCustomTextEditProperties* properties = ActiveProperties();
    // In free-text mode with lookup data, a non-empty text that is not one of the lookup items
    // fires the new-text event before the base class commits it.
    if (EditingStyle() == tesFreeText && lookupData_ && !displayValue.IsEmptyOrNull()) {
        const AnsiString text = displayValue.AsAnsiString();
        if (!text.empty() && !properties->IsLookupItemText(text)) FireNewLookupDisplayText(text);
    }
    TcxCustomEdit::CommitDisplayValue(displayValue);
}

// Both the properties' handler and the repository item's handler run when both are set, in that
// order.
void TcxCustomTextEdit::FireNewLookupDisplayText(const AnsiString& text) {
    if (TcxNewLookupDisplayTextEvent handler = ActiveProperties()->OnNewLookupDisplayText) handler(this, text);
    if (TcxEditRepositoryItem* item = RepositoryItem())
        if (auto* properties = dynamic_cast<TcxCustomTextEditProperties*>(item->Properties()))
            if (TcxNewLookupDisplayTextEvent handler = properties->OnNewLookupDisplayText) handler(this, text);
}

// Fills the view info's text before the window check, so an editor without a handle still has its
// text ready for painting.
void TcxCustomTextEdit::RefreshDisplayText() {
    TcxCustomTextEditViewInfo* viewInfo = TextViewInfo();
    if (!viewInfo || destroyed_) return;
    {
        // The view data lives only for this block and is released at its end.
        std::unique_ptr<TcxCustomEditViewData> data = CreateViewData();
        if (auto* textData = dynamic_cast<TcxCustomTextEditViewData*>(data.get()))
            textData->SetTextFromValue(Variant(Text()), viewInfo);
        else
            viewInfo->Text = DisplayTextOf(Text());
    }
    if (!HandleAllocated()) return;
    RefreshAtCursor();
    const TcxTextEditingStyle style = EditingStyle();
    // List styles without a visible box draw no native selection, so the selection is reset here
    // and rebuilt only for highlighted completion.
    if (style == tesFixedList || style == tesNoText) {
        // A focused list without an edit box shows its whole content as a bar.
        viewInfo->DrawSelectionBar = style == tesFixedList && Focused() && !IsInplace() && !IsPopupOpen();
        viewInfo->SelStart = viewInfo->SelLength = 0;
        if (style == tesFixedList && completion_ && ActiveProperties()->HighlightListSelection()) {
            IcxInnerTextEdit* inner = Inner();
            const int selStart = inner ? inner->GetSelStart() : 0;
            // On the bar the typed prefix is shown from 0 to the caret with inverted colours. For
            // example, after typing "ab" of "abc", the caret is 2, so SelStart is 0 and SelLength
            // is 2.
            if (viewInfo->DrawSelectionBar) {
                // The typed part, inverted on the bar.
                viewInfo->SelLength = selStart;
                viewInfo->SelBackgroundColor = clHighlightText;
                viewInfo->SelTextColor = clHighlight;
            } else {
                viewInfo->SelStart = selStart;
                viewInfo->SelLength = inner ? inner->GetSelLength() : 0;
                viewInfo->SelBackgroundColor = clHighlight;
                viewInfo->SelTextColor = clHighlightText;
            }
        }
    }
    Invalidate();
}

AnsiString TcxCustomTextEdit::DisplayTextOf(const AnsiString& text) { return ActiveProperties()->TransformDisplayText(text); }

// Change events are locked around the base handler and unlocked by the scope guard even if it
// throws.
void TcxCustomTextEdit::HandleInnerEditChange() {
    LockChangeEvents(true);
    {
        TScopeExit unlock([this] { LockChangeEvents(false); });
        TcxCustomEdit::HandleInnerEditChange();
    }
    if (!IsInnerEditVisible()) RefreshDisplayText();
    TcxCustomTextEditProperties* properties = ActiveProperties();
    // Thousands grouping runs only for the focused editor and never while a sync is running, which
    // also stops the recursive change that is caused by writing the grouped text below.
    if (!Focused() || displaySyncing_) return;
    bool numeric = false;
    WithFlag(displaySyncing_, [&] { numeric = properties->IsNumericDisplay() && properties->UsesThousandSeparator(); });
    if (!numeric) return;
    const TFormatSettings& fs = FormatSettings();
    const AnsiString text = Text();
    const AnsiString grouped = FormatNumberWithThousands(text, fs);
    // Text that is already grouped ends the process, so the regrouping reaches a fixed point.
    if (grouped == text) return;
    // The caret stays after the same number of characters other than separators.
    const int caret = SelStart();
    // Counts the non-separator characters before the caret, then walks the grouped text until as
    // many have been passed. Example with ',' as the separator: "1234" with the caret at 2 keeps
    // 2, and in "1,234" the walk stops after "1,2" at position 3.
    int kept = 0;
    for (int i = 0; i < caret && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] != fs.ThousandSeparator) ++kept;
    // displaySyncing_ is held so that the change event raised by the new text returns early.
    WithFlag(displaySyncing_, [&] { InnerEdit()->SetTextValue(Variant(grouped)); });
    int position = 0;
    while (position < static_cast<int>(grouped.size()) && kept > 0) {
        if (grouped[static_cast<size_t>(position)] != fs.ThousandSeparator) --kept;
        ++position;
    }
    SetSelStart(position);
}

// The order matters: the inner box settings are applied before its visibility and value bounds,
// lookup rules are checked on the updated box, and the base class runs last before the inner
// control is repainted.
void TcxCustomTextEdit::ApplyPropertiesChange(TObject* sender) {
    TcxCustomTextEditProperties* properties = ActiveProperties();
    IcxInnerTextEdit* inner = Inner();
    if (inner) inner->SetAlignment(static_cast<TAlignment>(properties->Alignment()->Horz()));
    if (lookupData_) {
        lookupData_->HandlePropertiesChange();
        // While a lookup change is pending, the lookup data's text handling is not repeated.
        if (!lookupChangePending_) lookupData_->HandleTextChange();
    }
    if (!IsInnerEditVisible()) RefreshDisplayText();
    if (inner) {
        inner->SetAutoSelect(properties->AutoSelect() && !IsInplace());
        inner->SetCharCase(properties->CharCase());
        // The spell checker is reset only when the echo mode really changes.
        if (inner->GetEchoMode() != properties->EchoMode()) {
            inner->SetEchoMode(properties->EchoMode());
            SpellCheckReset();
        }
        inner->SetHideSelection(properties->HideSelection());
        inner->SetImeMode(properties->ImeMode());
        inner->SetImeName(properties->ImeName());
        inner->SetMaxLength(properties->MaxLength());
        inner->SetOEMConvert(properties->OEMConvert());
        inner->SetPasswordChar(properties->PasswordChar());
    }
    if (TWinControl* control = InnerControl()) control->SetVisible(IsInnerEditVisible());
    ApplyValueBoundsOnEntry();
    if (inner) SyncTextWithLookupRules();
    RefreshDisplayText();
    TcxCustomEdit::ApplyPropertiesChange(sender);
    if (TWinControl* control = InnerControl()) control->Invalidate();
}

// Free text and no-text styles only refresh the display, and only if the user has not modified it.
// List styles either check the typed text against the lookup rules or rebuild the display from the
// value.
void TcxCustomTextEdit::SyncTextWithLookupRules() {
    if (!Inner()) return;
    TcxCustomTextEditProperties* properties = ActiveProperties();
    const TcxTextEditingStyle style = EditingStyle();
    if (style == tesFreeText || style == tesNoText) {
        if (!Modified()) DataBinding()->RefreshDisplayValue();
        return;
    }
    // Text that was modified but not validated, or an editor with no value storage, is checked
    // against the lookup. Text that is not accepted is replaced by the empty display without
    // changing the modified state.
    if ((Modified() && !Validated()) || HasNoDataStorage()) {
        Variant display(Text());
        if (!properties->AcceptsLookupValue(display)) {
            PushModifiedState();
            {
                TScopeExit pop([this] { PopModifiedState(); });
                DataBinding()->PutDisplayValue(properties->GetEmptyDisplayValue());
            }
            // When the editor is still unmodified, the emptied display is also written back as the
            // value.
            if (!Modified()) SyncValueFromDisplay();
        }
    } else {
        SyncDisplayFromValue();
    }
}

// True only for a standalone editor whose default-values provider does not store values.
bool TcxCustomTextEdit::HasNoDataStorage() {
    return !IsInplace() && !DataBinding()->QueryDefaultValuesProvider()->IsValueStorage();
}

// --- composing and inserting ------------------------------------------------------------------------
bool TcxCustomTextEdit::ComposeInsertedText(const AnsiString& text, AnsiString& result, int& caret) {
    const TcxTextEditingStyle style = EditingStyle();
    const bool userInput = UserAction();
    if (userInput && style == tesNoText) return false;
    IcxInnerTextEdit* inner = Inner();
    const int selStart = inner ? inner->GetSelStart() : 0;
    const int selLength = inner ? inner->GetSelLength() : 0;
    const TcxTextInsertion insertion = ComposeTextInsertion(style, Text(), selStart, selLength, text,
                                                            ActiveProperties()->MaxLength(), userInput);
    if (!insertion.Accepted) return false;
    Variant value(insertion.Text);
    if (!ActiveProperties()->AcceptsLookupValue(value)) return false;
    if (userInput && !TryEnterEditMode()) return false;
    result = value.AsAnsiString();
    // The caret is clamped so that it never points past the end of the result.
    caret = std::min(insertion.Caret, static_cast<int>(result.size()));
    return true;
}

void TcxCustomTextEdit::InsertText(const AnsiString& text) {
    AnsiString result;
    int caret = 0;
    if (!ComposeInsertedText(text, result, caret)) return;
    ApplyDisplayValue(Variant(result));
    SetSelStart(caret);
}

bool TcxCustomTextEdit::TrySetDisplayText(const AnsiString& text) {
    Variant value(text);
    if (!ActiveProperties()->AcceptsLookupValue(value)) return false;
    if (UserAction() && !TryEnterEditMode()) return false;
    ApplyDisplayValue(value);
    return true;
}

bool TcxCustomTextEdit::SetTextIfEditable(const AnsiString& text) {
    // Editing is allowed for plain editable text, inplace editors, and at design time.
    if (!CanEditPlainText() && !IsInplace() && !HasState(csDesigning)) return false;
    return TrySetDisplayText(text);
}

// Uses SelLength(), so list styles with no completion report length 0 and delete nothing. The
// caret goes back to where the selection began only when the shorter text is accepted.
void TcxCustomTextEdit::DeleteSelection() {
    const int length = SelLength();
    if (length <= 0) return;
    const int start = SelStart();
    AnsiString text = Text();
    text.erase(static_cast<size_t>(start), static_cast<size_t>(length));
    if (TrySetDisplayText(text)) SetSelStart(start);
}

// The text is always inserted as user input. The value is stored and posted at once only for a
// standalone, modified, unfocused editor, and the editor is marked modified in every case.
void TcxCustomTextEdit::SetTextAndPost(const AnsiString& text, bool post) {
    WithUserInput([&] { InsertText(text); });
    if (post && !IsInplace() && Modified() && !Focused()) {
        StoreEditValueQuiet(Variant(Text()));
        PostValue(false);
    }
    SetModified(true);
}

// The previous user-action state is restored even if f throws.
void TcxCustomTextEdit::WithUserInput(const std::function<void()>& f) {
    const bool saved = UserAction();
    SetUserAction(true);
    TScopeExit restore([this, saved] { SetUserAction(saved); });
    f();
}

// --- clipboard ------------------------------------------------------------------------------------------
// A password never leaves the editor: copying is refused, and so is a cut, which would otherwise
// delete text that reached no clipboard.
bool TcxCustomTextEdit::SelectionLeavesEditor() {
    // Also false when there is no inner box.
    IcxInnerTextEdit* inner = Inner();
    return inner && inner->GetEchoMode() != eemPassword;
}

void TcxCustomTextEdit::CopySelectionToClipboard() {
    if (!SelectionLeavesEditor()) return;
    const TcxTextEditingStyle style = EditingStyle();
    // List styles copy their whole text, not a partial selection.
    if (style == tesFixedList || style == tesNoText) SelectAll();
    IcxInnerTextEdit* inner = Inner();
    if (inner && inner->GetSelLength() > 0) inner->CopyToClipboard();
}

void TcxCustomTextEdit::CutSelectionToClipboard() {
    IcxInnerTextEdit* inner = Inner();
    // The selection and echo mode are checked first, so a cut that would not reach the clipboard
    // deletes nothing.
    if (!inner || inner->GetSelLength() <= 0 || !SelectionLeavesEditor()) return;
    if (Focused()) {
        AnsiString result;
        int caret = 0;
        // When focused, the deletion is only tested here. If it would be accepted, the native box
        // performs the cut itself.
        if (ComposeInsertedText(AnsiString(), result, caret)) InnerEdit()->CallNativeWndProc(WM_CUT, 0, 0);
    } else {
        CopySelectionToClipboard();
        // When unfocused, the text is copied and the selection is then replaced by an empty
        // insertion.
        InsertText(AnsiString());
    }
}

void TcxCustomTextEdit::PasteClipboardText() {
    AnsiString text;
    // Without a window handle the clipboard is opened with no owner.
    if (!ReadClipboardText(HandleAllocated() ? Handle() : nullptr, text)) return;
    if (Focused()) {
        AnsiString result;
        int caret = 0;
        // The composed result only decides whether to paste. The native box inserts the clipboard
        // text itself, and the result and caret are discarded.
        if (ComposeInsertedText(text, result, caret)) InnerEdit()->CallNativeWndProc(WM_PASTE, 0, 0);
    } else {
        InsertText(text);
    }
}

// --- lookup ---------------------------------------------------------------------------------------------
int TcxCustomTextEdit::GetItemIndex() {
    // Gives -1 without lookup data and for an empty or null current key.
    return lookupData_ ? LookupKeyToIndex(lookupData_->GetCurrentKey()) : -1;
}

// Lookup keys are item indices, so the integer key is the index.
int TcxCustomTextEdit::LookupKeyToIndex(const Variant& key) { return key.IsEmptyOrNull() ? -1 : key.AsInteger(); }

Variant TcxCustomTextEdit::LookupKeyToEditValue(const Variant& key) {
    Variant display(lookupData_ ? lookupData_->GetItemTextByKey(key) : AnsiString());
    ConvertDisplayToEdit(display, IsFocusedForConversion());
    return display;
}

// Clicks stay locked while the key and value change, so Click fires once, after the unlock, and
// only if the index really changed.
void TcxCustomTextEdit::SetItemIndex(int value) {
    if (!lookupData_) return;
    LockClick(true);
    const int old = GetItemIndex();
    {
        TScopeExit unlock([this] { LockClick(false); });
        const Variant key = LookupKeyFromIndex(value);
        lookupData_->SetCurrentKey(key);
        const Variant edit = LookupKeyToEditValue(lookupData_->GetCurrentKey());
        // The edit value is written only when it differs, which avoids a needless change cycle.
        if (!VarEqualsForEdit(edit, EditValue())) SetEditValue(edit);
    }
    if (GetItemIndex() != old) {
        SetChangedSinceEnter(false);
        Click();
    }
}

TObject* TcxCustomTextEdit::GetSelectedObject() {
    const int index = GetItemIndex();
    TStringList* items = ActiveProperties()->LookupItems();
    // A negative or out-of-range index gives null instead of reading past the list.
    return index < 0 || index >= items->Count() ? nullptr : items->Objects(index);
}

// During typing or navigation only the display is put and the value follows later. A selection
// from elsewhere is applied fully through ApplyDisplayValue.
void TcxCustomTextEdit::HandleLookupSelectItem(TObject* sender) {
    (void)sender;
    if (!lookupData_) return;
    const AnsiString text = lookupData_->GetItemTextByKey(lookupData_->GetCurrentKey());
    WithFlag(lookupLocked_, [&] {
        if (UserAction() || lookupNavigating_)
            DataBinding()->PutDisplayValue(Variant(text));
        else
            ApplyDisplayValue(Variant(text));
    });
    ResetCompletion();
    if (Focused() && Inner()) SelectAll();
    RefreshDisplayText();
}

void TcxCustomTextEdit::NavigateLookup(TcxEditLookupDirection direction) {
    LockChangeEvents(true);
    LockClick(true);
    // Callers check lookupData_ first; this method dereferences it directly.
    const int old = lookupData_->CurrentKey();
    {
        TScopeExit unlock([this] {
            LockClick(false);
            LockChangeEvents(false);
        });
        WithFlag(lookupNavigating_, [&] { lookupData_->Navigate(direction, false); });
    }
    // A navigation that leaves the key unchanged fires no click, modification or post.
    if (lookupData_->CurrentKey() == old) return;
    MarkModifiedAndClick();
    // An immediate post happens only after the value validates.
    if (Modified() && ActiveProperties()->ImmediatePost && ValidateValue(false)) PostValue(false);
}

bool TcxCustomTextEdit::NavigateLookupByKey(WORD key, TShiftState shift) {
    if (!lookupData_ || !CanNavigateLookup(false) || lookupData_->HasNoItems()) return false;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool fixedList = EditingStyle() == tesFixedList;
    switch (key) {
    // With Ctrl, Page Up and Page Down jump to the first and last item.
    case VK_PRIOR: NavigateLookup(ctrl ? eldFirst : eldPageUp); return true;
    case VK_NEXT: NavigateLookup(ctrl ? eldLast : eldPageDown); return true;
    case VK_UP: NavigateLookup(eldPrev); return true;
    case VK_DOWN: NavigateLookup(eldNext); return true;
    case VK_HOME:
        // Home and End navigate only in a fixed list, because in other styles they move the caret.
        if (!fixedList) return false;
        NavigateLookup(eldFirst);
        return true;
    case VK_END:
        if (!fixedList) return false;
        NavigateLookup(eldLast);
        return true;
    default: return false;
    }
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TcxCustomEdit::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    if (!CanNavigateLookup(true) || IsPopupOpen() || !lookupData_ || lookupData_->HasNoItems() || !Focused())
        return false;
    // A positive delta, such as 120, goes to the previous item; zero or a negative delta goes to
    // the next.
    NavigateLookup(wheelDelta >= 1 ? eldPrev : eldNext);
    return true;
}

// --- keys -----------------------------------------------------------------------------------------------
void TcxCustomTextEdit::KeyDown(WORD& key, TShiftState shift) { TcxCustomEdit::KeyDown(key, shift); }

void TcxCustomTextEdit::KeyUp(WORD& key, TShiftState shift) { TcxCustomEdit::KeyUp(key, shift); }

void TcxCustomTextEdit::KeyPress(char& key) {
    // Escape cancels a pending dialog key unless a popup is open.
    if (key == '\x1b' && DialogKeyPending && !IsPopupOpen()) DialogKeyPending = false;
    TcxCustomEdit::KeyPress(key);
}

void TcxCustomTextEdit::HandleKeyDown(WORD& key, TShiftState shift) {
    if (NavigateLookupByKey(key, shift)) {
        key = 0;
        return;
    }
    IcxInnerTextEdit* inner = Inner();
    // The key is marked consumed while it is handled and released at the end only if it survived.
    if (inner) inner->SetKeyConsumed(true);
    const bool completionBefore = completion_;
    TcxCustomEdit::HandleKeyDown(key, shift);
    if (key == 0) return;
    const TcxTextEditingStyle style = EditingStyle();
    // Click keys and the properties' clear key are not treated as plain navigation keys.
    const bool plainKey = !IsClickKey(key, shift) &&
                          ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt)) !=
                              ActiveProperties()->ClearKey;
    switch (key) {
    case VK_RETURN:
        // Enter after completion selects the whole completed text.
        if (completionBefore) SelectAll();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
        if (style == tesFixedList && plainKey) {
            ResetCompletion();
            FireHostKeyEvent(key, shift);
            key = 0;
            break;
        }
        if (key == VK_DELETE) {
            if (style == tesListText) {
                FireHostKeyEvent(key, shift);
                key = 0;
            } else {
                ResetCompletion();
            }
            break;
        }
        // Without Shift, Left or Right collapses a selection to its matching edge. For a selection
        // starting at 2 with length 3, Left leaves the caret at 2 and Right at 5.
        if (!shift.Contains(ssShift) && inner && inner->GetSelLength() > 0) {
            const int start = inner->GetSelStart();
            const int length = inner->GetSelLength();
            inner->SetSelStart(key == VK_LEFT ? start : start + length);
            key = 0;
        }
        ResetCompletion();
        break;
    case VK_END:
        if (style != tesFixedList && inner && inner->GetSelLength() == 0) ResetCompletion();
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // A single-line box does not handle vertical keys itself, so they go to the host and are
        // swallowed here.
        if (inner && !inner->IsMultiLineEdit()) {
            FireHostKeyEvent(key, shift);
            key = 0;
        }
        break;
    default:
        break;
    }
    if (key != 0 && inner) inner->SetKeyConsumed(false);
}

bool TcxCustomTextEdit::HandleKeyPress(char& key) {
    IcxInnerTextEdit* inner = Inner();
    if (inner) inner->SetKeyConsumed(true);
    if (!TcxCustomEdit::HandleKeyPress(key)) return false;
    if (lookupData_ && ActiveProperties()->UsesLookupData()) {
        // A pending lookup change is cleared before the lookup data handles the key as user input.
        lookupChangePending_ = false;
        LockClick(true);
        TcxLookupKeyResult result;
        {
            TScopeExit unlock([this] { LockClick(false); });
            WithUserInput([&] { result = lookupData_->HandleKeyPress(key, inner ? inner->GetPendingImeByte() : '\0'); });
        }
        // A consumed key, or one with nothing to pass on, ends here with key 0.
        if (result.Consumed || result.PassOn.empty()) {
            key = 0;
        } else {
            // A held lead byte goes on first; its trail takes the key's own way.
            for (size_t i = 0; i + 1 < result.PassOn.size(); ++i)
                if (InnerEdit()) InnerEdit()->CallNativeWndProc(WM_CHAR, static_cast<BYTE>(result.PassOn[i]), 0);
            // All bytes but the last are sent to the native box as WM_CHAR. The last one replaces
            // the key and continues on the normal path.
            key = result.PassOn.back();
        }
    }
    if (key != 0 && inner) inner->SetKeyConsumed(false);
    return key != 0;
}

bool TcxCustomTextEdit::IsCharAllowed(char ch) {
    // AllowedChars is indexed by the unsigned byte value, so characters above 127 do not index
    // with a negative value.
    return TcxCustomEdit::IsCharAllowed(ch) || ActiveProperties()->AllowedChars.test(static_cast<unsigned char>(ch));
}

bool TcxCustomTextEdit::IsEditingKey(WORD key, TShiftState shift) {
    if (key == VK_DELETE) return true;
    TcxCustomTextEditProperties* properties = ActiveProperties();
    // Apart from Delete, keys count as editing keys only when the lookup can be navigated, has
    // items and no popup is open.
    if (!properties->UsesLookupData() || !lookupData_ || lookupData_->HasNoItems() || !CanNavigateLookup(false) ||
        IsPopupOpen())
        return false;
    if (key == VK_PRIOR || key == VK_NEXT) return true;
    // Up and Down count only without Alt.
    return (key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt);
}

bool TcxCustomTextEdit::IsEditingChar(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c == 8 || c == 22 || c == 24 || c >= 32;
}

// --- state ----------------------------------------------------------------------------------------------
bool TcxCustomTextEdit::CanEditPlainText() {
    // A password or other non-normal echo mode is never plain editable, whatever CanEditValue
    // says.
    return ActiveProperties()->EchoMode() == eemNormal && ActiveProperties()->CanEditValue();
}

bool TcxCustomTextEdit::IsEditingPossible() { return EditingStyle() != tesNoText; }

bool TcxCustomTextEdit::IsInnerEditVisible() {
    // ForceInnerEditShown takes precedence over ForceInnerEditHidden and over the design-time
    // check.
    if (ForceInnerEditShown) return true;
    if (ForceInnerEditHidden || !InnerEdit() || HasState(csDesigning)) return false;
    const TcxTextEditingStyle style = EditingStyle();
    return style != tesFixedList && style != tesNoText;
}

void TcxCustomTextEdit::ActivateInplace(TcxCustomEditData*& editData) {
    TcxCustomEdit::ActivateInplace(editData);
    // The caret goes to the start first, so that without AutoSelect the editor starts at the
    // beginning of the text.
    SetSelStart(0);
    if (ActiveProperties()->AutoSelect()) SelectAll();
}

void TcxCustomTextEdit::DoExit() {
    TcxCustomEdit::DoExit();
    ResetCompletion();
}

void TcxCustomTextEdit::Loaded() {
    TcxCustomEdit::Loaded();
    RefreshAtCursor();
}

void TcxCustomTextEdit::InnerFocusChanged(bool entering, HWND other) {
    if (IsDestroying()) return;
    // Focus moving between the inner box and the editor's own window raises no enter or exit
    // event; DoFocusChanged runs in every case.
    const bool fromOwner = HandleAllocated() && other == Handle();
    if (entering) {
        if (!fromOwner) DoEnter();
    } else if (!fromOwner && IsFocusExitTo(other)) {
        DoExit();
    }
    DoFocusChanged();
}

// --- layout ---------------------------------------------------------------------------------------------
bool TcxCustomTextEdit::UsesLeftAlignmentOnEditing() {
    TcxCustomTextEditProperties* properties = ActiveProperties();
    return properties->UseLeftAlignmentOnEditing() && properties->Alignment()->Horz() != taLeftJustify;
}

int TcxCustomTextEdit::GetInnerEditTextHeight() {
    TWinControl* control = InnerControl();
    if (!control) return 0;
    // The font is measured on a screen device context. The old object is selected back before the
    // context is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, control->Font().Handle());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

void TcxCustomTextEdit::AlignInnerControl() { AlignInnerEdit(); }

void TcxCustomTextEdit::FillViewData(TcxCustomEditViewData* viewData) {
    TcxCustomEdit::FillViewData(viewData);
    if (auto* textData = dynamic_cast<TcxCustomTextEditViewData*>(viewData)) textData->HasPopupWindow = IsPopupOpen();
}

void TcxCustomTextEdit::AlignInnerEdit() {
    TWinControl* control = InnerControl();
    TcxCustomEditViewInfo* viewInfo = EditViewInfo();
    // aligningInnerEdit_ blocks re-entry, because SetBounds can lead back into alignment.
    if (!control || !viewInfo || aligningInnerEdit_) return;
    WithFlag(aligningInnerEdit_, [&] {
        TRect bounds{};
        // A hidden box gets an empty rectangle. Bounds are set only when they differ, which avoids
        // needless resize messages.
        if (IsInnerEditVisible())
            bounds = CalcInnerTextEditRect(viewInfo->ContentRect, InnerEditOffsets.ContentOffsets,
                                           GetInnerEditTextHeight(), ActiveProperties()->Alignment()->Vert());
        const TRect current = control->BoundsRect();
        if (!EqualRect(&bounds, &current))
            control->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    });
}

void TcxCustomTextEdit::CalculateInnerControlBounds(const TRect& clientRect, TControl* control, TcxInnerBounds& result) {
    // A hidden box reports no bounds instead of the base class's layout.
    if (!IsInnerEditVisible()) {
        result = TcxInnerBounds{false, TRect{}};
        return;
    }
    TcxCustomEdit::CalculateInnerControlBounds(clientRect, control, result);
}

void TcxCustomTextEdit::AlignControls(TControl* control, TRect& rect) {
    // Inplace editors lose one pixel at the top and bottom; native-style free and list text lose
    // one pixel at the right and bottom.
    if (IsInplace()) {
        ++rect.top;
        --rect.bottom;
    } else if (UsesNativeStyle() && (EditingStyle() == tesFreeText || EditingStyle() == tesListText)) {
        --rect.right;
        --rect.bottom;
    }
    TcxCustomEdit::AlignControls(control, rect);
}

void TcxCustomTextEdit::SyncInnerEditColors() {
    TWinControl* control = InnerControl();
    TcxCustomEditViewInfo* viewInfo = EditViewInfo();
    if (!control || !viewInfo || IsLoading()) return;
    // The inner bounds stay locked while the colour and font change and are unlocked by the scope
    // guard.
    InnerEdit()->LockInnerBounds(true);
    TScopeExit unlock([this] { InnerEdit()->LockInnerBounds(false); });
    control->SetColor(viewInfo->FillColor);
    TFont* font = GetActiveStyle()->GetEffectiveFont();
    control->Font().Assign(*font);
    // The text colour from the view info overrides the colour taken from the style's font.
    if (TcxCustomTextEditViewInfo* text = TextViewInfo()) control->Font().SetColor(text->TextColor);
}

// --- spell checker --------------------------------------------------------------------------------------
void TcxCustomTextEdit::SpellCheckRedraw() {
    if (spellCheckerHook) spellCheckerHook->Redraw(this);
}

void TcxCustomTextEdit::SpellCheckReset() {
    // The echo mode is recorded before the hook is told to reset.
    if (IcxInnerTextEdit* inner = Inner()) lastEchoMode_ = inner->GetEchoMode();
    if (spellCheckerHook) spellCheckerHook->Reset(this);
}

void TcxCustomTextEdit::SpellCheckSelectionChanged() {
    IcxInnerTextEdit* inner = Inner();
    if (!inner) return;
    const int length = inner->GetSelLength();
    const char password = inner->GetPasswordChar();
    // The hook is notified only when the selection length or the password character changed since
    // the last call.
    if (length == lastSelLength_ && password == lastPasswordChar_) return;
    lastSelLength_ = length;
    lastPasswordChar_ = password;
    if (spellCheckerHook) spellCheckerHook->SelectionChanged(this);
}

void TcxCustomTextEdit::SpellCheckTextChanged() {
    if (spellCheckerHook) spellCheckerHook->TextChanged(this);
}

void TcxCustomTextEdit::TrackInnerEditMessage(const TMessage& message) {
    switch (message.Msg) {
    // A mouse button release can end a selection drag, so the selection is checked again.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        SpellCheckSelectionChanged();
        break;
    default:
        break;
    }
}

// --- window text ----------------------------------------------------------------------------------------
AnsiString TcxCustomTextEdit::GetInnerText() { return Text(); }

bool TcxCustomTextEdit::SetInnerText(const AnsiString& text) {
    if (destroyed_ || !InnerEdit()) return false;
    ApplyDisplayValue(Variant(text));
    return true;
}

void TcxCustomTextEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
    case WM_SETTEXT:
        // A WM_SETTEXT that arrives while one is already being handled goes straight to the
        // default handler instead of recursing.
        if (settingWindowText_) {
            DefaultHandler(message);
            return;
        }
        WithFlag(settingWindowText_, [&] {
            const char* text = reinterpret_cast<const char*>(message.LParam);
            // A null text is set as an empty string. The result is 1 only when an inner box took
            // the text.
            message.Result = SetInnerText(text ? AnsiString(text) : AnsiString()) ? 1 : 0;
        });
        return;
    case WM_GETTEXT: {
        const AnsiString text = GetInnerText();
        // The buffer size in WParam is clamped to the int range. A size below 1 or a null buffer
        // copies nothing and returns 0.
        const int size = message.WParam > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(message.WParam);
        char* buffer = reinterpret_cast<char*>(message.LParam);
        if (size < 1 || !buffer) {
            message.Result = 0;
            return;
        }
        const int length = WindowTextCopyLength(text, size);
        std::memcpy(buffer, text.data(), static_cast<size_t>(length));
        buffer[length] = '\0';
        // The result is the number of bytes copied, not counting the terminating zero.
        message.Result = length;
        return;
    }
    case WM_GETTEXTLENGTH:
        // The length is in bytes of the ANSI text.
        message.Result = static_cast<LRESULT>(GetInnerText().size());
        return;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // The edit box answers its own colours.
        if (TWinControl* control = InnerControl();
            control && control->HandleAllocated() && reinterpret_cast<HWND>(message.LParam) == control->Handle()) {
            // The colour query is passed to the inner control as a CN_BASE notification, and its
            // answer becomes the result.
            message.Result = control->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
            return;
        }
        break;
    default:
        break;
    }
    TcxCustomEdit::WndProc(message);
}

// --- TcxTextEdit ----------------------------------------------------------------------------------------
TcxTextEditProperties* TcxTextEdit::Properties() {
    return static_cast<TcxTextEditProperties*>(OwnProperties());
}

// The given properties are passed to Assign on the editor's own properties object, which is not
// replaced.
void TcxTextEdit::SetProperties(TcxTextEditProperties* value) { OwnProperties()->Assign(value); }

// Filter editing for this kind of column uses the plain text editor class.
TClass TcxFilterTextEditHelper::FilterEditorClass() const { return TcxTextEdit::StaticClass(); }
