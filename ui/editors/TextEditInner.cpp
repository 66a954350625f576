/*
 * Wraps the system EDIT control as the editor's edit box and translates between the editor's byte
 * offsets and the control's positions, which are bytes or characters depending on a one-time
 * probe. The helper is the interface face of the control: it forwards property reads and writes,
 * and while an IME character is pending it answers and stores the selection saved when that
 * character arrived. The control's two window procedures send keys to the owning editor before the
 * native handling, and send clipboard commands to the editor's own rules. They pass paint, size,
 * font, scroll and change notices to the spell-checker hooks. Mouse and drag calls are moved into
 * the editor's coordinates.
 */
#include "ui/editors/TextEditInner.h"

#include <algorithm>

#include "platform/core/Win32Boundary.h"
#include "ui/editors/TextEdit.h"
#include "ui/editors/framework/SolidBrushCache.h"
#include "ui/editors/framework/ScopeExit.h"

// --- how the system's EDIT counts -------------------------------------------------------------
namespace {
// Set once by NativeEditUnits; after that probedUnits never changes except through
// SetNativeEditUnitsForTest.
bool unitsProbed = false;
TNativeEditUnits probedUnits = TNativeEditUnits::Bytes;

// A double-byte character selected whole: one position for it means the control counts characters.
TNativeEditUnits ProbeNativeEditUnits() {
    HWND window = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) return TNativeEditUnits::Bytes;
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xD6\xD0")); // one CP936 character
    SendMessageA(window, EM_SETSEL, 0, -1);
    DWORD start = 0, end = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    DestroyWindow(window);
    return end == 1 ? TNativeEditUnits::Characters : TNativeEditUnits::Bytes;
}

// Returns the raw EM_GETSEL start and puts the end in end. Both are in the control's own units,
// not bytes.
int SelectionMessageAnswer(HWND window, int& end) {
    DWORD s = 0, e = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    end = static_cast<int>(e);
    return static_cast<int>(s);
}
} // namespace

// Probes on the first call only. Every later call returns the cached answer.
TNativeEditUnits NativeEditUnits() {
    if (!unitsProbed) {
        probedUnits = ProbeNativeEditUnits();
        unitsProbed = true;
    }
    return probedUnits;
}

// Calls NativeEditUnits first so the probe has already run and cannot later overwrite the value
// set here. Returns the units in force before, so a test can put them back.
TNativeEditUnits SetNativeEditUnitsForTest(TNativeEditUnits units) {
    TNativeEditUnits previous = NativeEditUnits();
    probedUnits = units;
    return previous;
}

// The offset is first moved back to a character boundary, so an offset inside a double-byte
// character stands for that character's start. Example, with the text "a", one double-byte
// character, then "b" (four bytes): byte offset 2 snaps to 1, which is 1 in byte mode and one
// character in character mode. Byte offset 3 gives 3 or 2.
int TcxCustomInnerTextEdit::ToNative(std::string_view text, int byteOffset) {
    const int boundary = CharBoundaryAtOrBefore(text, byteOffset);
    if (NativeEditUnits() == TNativeEditUnits::Bytes) return boundary;
    return CharCount(text.substr(0, static_cast<size_t>(boundary)));
}

// Negative positions count as 0. In byte mode the position is snapped back to a boundary; in
// character mode it is turned into the byte offset of that many characters.
int TcxCustomInnerTextEdit::FromNative(std::string_view text, int nativePosition) {
    if (nativePosition < 0) nativePosition = 0;
    if (NativeEditUnits() == TNativeEditUnits::Bytes) return CharBoundaryAtOrBefore(text, nativePosition);
    return CharsToBytes(text, nativePosition);
}

// --- helper -------------------------------------------------------------------------------------
TcxCustomInnerTextEditHelper::TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* edit)
    : TcxInterfacedPersistent(edit), edit_(edit) {}

TWinControl* TcxCustomInnerTextEditHelper::GetControl() { return edit_; }
TcxContainer* TcxCustomInnerTextEditHelper::GetControlContainer() { return dynamic_cast<TcxContainer*>(edit_->Owner()); }

// WM_CHAR goes through PassCharToControl so that a lead byte is held and joined with its trail.
// All other messages go straight to the native procedure.
LRESULT TcxCustomInnerTextEditHelper::CallNativeWndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) return edit_->PassCharToControl(static_cast<char>(wParam), lParam);
    return edit_->Native(message, wParam, lParam);
}

Variant TcxCustomInnerTextEditHelper::GetTextValue() { return Variant(edit_->Text()); }
TNotifyEvent TcxCustomInnerTextEditHelper::GetOnChange() { return edit_->OnChange; }
bool TcxCustomInnerTextEditHelper::GetReadOnly() { return edit_->ReadOnly(); }

// Lock and unlock calls nest as a counter, and an unlock at zero is ignored. While the count is
// above zero, the control's SetBounds does nothing.
void TcxCustomInnerTextEditHelper::LockInnerBounds(bool lock) {
    if (lock)
        ++edit_->boundsLock_;
    else if (edit_->boundsLock_ > 0)
        --edit_->boundsLock_;
}

// AutoSelect is off only for the SetFocus call, so the focus handler's select-all does not run.
// The scope guard restores it even if SetFocus throws.
void TcxCustomInnerTextEditHelper::FocusWithoutAutoSelect() {
    const bool saved = edit_->AutoSelect;
    edit_->AutoSelect = false;
    TScopeExit restore([this, saved] { edit_->AutoSelect = saved; });
    edit_->SetFocus();
}

// A Null or empty variant clears the text. OnChange is fired here only while designing and only
// when the text actually differs. Otherwise the notice comes from the control's SetText.
void TcxCustomInnerTextEditHelper::SetTextValue(const Variant& value) {
    const AnsiString text = value.IsEmptyOrNull() ? AnsiString() : value.AsAnsiString();
    const bool changed = text != edit_->Text();
    edit_->SetText(text);
    if (changed && edit_->HasState(csDesigning) && edit_->OnChange) edit_->OnChange(edit_);
}

void TcxCustomInnerTextEditHelper::SetParent(TWinControl* parent) { edit_->SetParent(parent); }
void TcxCustomInnerTextEditHelper::SetOnChange(TNotifyEvent handler) { edit_->OnChange = std::move(handler); }
void TcxCustomInnerTextEditHelper::SetReadOnly(bool value) { edit_->SetReadOnly(value); }

void TcxCustomInnerTextEditHelper::ClearSelection() { edit_->SetSelText(AnsiString()); }

void TcxCustomInnerTextEditHelper::CopyToClipboard() {
    if (edit_->HandleAllocated()) edit_->Native(WM_COPY, 0, 0);
}

TAlignment TcxCustomInnerTextEditHelper::GetAlignment() { return edit_->Alignment(); }
bool TcxCustomInnerTextEditHelper::GetAutoSelect() { return edit_->AutoSelect; }
TEditCharCase TcxCustomInnerTextEditHelper::GetCharCase() { return edit_->CharCase(); }
TcxEditEchoMode TcxCustomInnerTextEditHelper::GetEchoMode() { return edit_->EchoMode(); }

// Asks for the character at the client point (0,0), the box's top-left corner, and converts it to
// a byte offset. Without a window the answer is 0.
int TcxCustomInnerTextEditHelper::GetTopCharIndex() {
    if (!edit_->HandleAllocated()) return 0;
    const LRESULT answer = edit_->Native(EM_CHARFROMPOS, 0, 0);
    return TcxCustomInnerTextEdit::FromNative(edit_->Text(), LOWORD(answer));
}

bool TcxCustomInnerTextEditHelper::GetHideSelection() { return edit_->HideSelection(); }

// Non-zero only while both bytes of a double-byte IME character are still to come as WM_CHAR. It
// is then the trail byte saved when WM_IME_CHAR arrived.
char TcxCustomInnerTextEditHelper::GetPendingImeByte() {
    return edit_->imeCount_ == 2 ? edit_->imeByte_ : '\0';
}

TImeMode TcxCustomInnerTextEditHelper::GetImeMode() { return edit_->ImeMode; }
AnsiString TcxCustomInnerTextEditHelper::GetImeName() { return edit_->ImeName; }
bool TcxCustomInnerTextEditHelper::GetKeyConsumed() { return edit_->KeyConsumed; }
int TcxCustomInnerTextEditHelper::GetMaxLength() { return edit_->MaxLength(); }
bool TcxCustomInnerTextEditHelper::GetOEMConvert() { return edit_->OEMConvert(); }
TNotifyEvent TcxCustomInnerTextEditHelper::GetOnSelChange() { return edit_->OnSelChange; }
char TcxCustomInnerTextEditHelper::GetPasswordChar() { return edit_->PasswordChar(); }

// While an IME character's WM_CHARs are pending, the selection taken at WM_IME_CHAR is reported
// instead of the live one.
int TcxCustomInnerTextEditHelper::GetSelLength() {
    return edit_->imeCount_ > 0 ? ImeSelLength : edit_->SelLength();
}

int TcxCustomInnerTextEditHelper::GetSelStart() {
    return edit_->imeCount_ > 0 ? ImeSelStart : edit_->SelStart();
}

AnsiString TcxCustomInnerTextEditHelper::GetSelText() { return edit_->SelText(); }

void TcxCustomInnerTextEditHelper::SelectAll() {
    if (edit_->HandleAllocated()) edit_->SelectAll();
}

// AlignmentLock stops a nested call during the change from changing it again. An in-place editor
// that is focused and asks for left alignment while editing always gets taLeftJustify, whatever
// value is passed.
void TcxCustomInnerTextEditHelper::SetAlignment(TAlignment value) {
    if (AlignmentLock) return;
    TcxCustomTextEdit* owner = edit_->Container();
    if (owner && owner->UsesLeftAlignmentOnEditing() && owner->IsInplace() && owner->Focused())
        value = taLeftJustify;
    if (value == edit_->Alignment()) return;
    AlignmentLock = true;
    TScopeExit unlock([this] { AlignmentLock = false; });
    edit_->SetAlignment(value);
}

void TcxCustomInnerTextEditHelper::SetAutoSelect(bool value) { edit_->AutoSelect = value; }
void TcxCustomInnerTextEditHelper::SetCharCase(TEditCharCase value) { edit_->SetCharCase(value); }
void TcxCustomInnerTextEditHelper::SetEchoMode(TcxEditEchoMode value) { edit_->SetEchoMode(value); }
void TcxCustomInnerTextEditHelper::SetHideSelection(bool value) { edit_->SetHideSelection(value); }
void TcxCustomInnerTextEditHelper::SetKeyConsumed(bool value) { edit_->KeyConsumed = value; }
void TcxCustomInnerTextEditHelper::SetImeMode(TImeMode value) { edit_->ImeMode = value; }
void TcxCustomInnerTextEditHelper::SetImeName(const AnsiString& value) { edit_->ImeName = value; }
void TcxCustomInnerTextEditHelper::SetMaxLength(int value) { edit_->SetMaxLength(value); }
void TcxCustomInnerTextEditHelper::SetOEMConvert(bool value) { edit_->SetOEMConvert(value); }
void TcxCustomInnerTextEditHelper::SetOnSelChange(TNotifyEvent handler) { edit_->OnSelChange = std::move(handler); }
void TcxCustomInnerTextEditHelper::SetPasswordChar(char value) { edit_->SetPasswordChar(value); }

// Without a window nothing happens, so the control's cached selection is not touched. While an IME
// character is pending, only the saved length is changed; HandleCharMessage applies it later.
void TcxCustomInnerTextEditHelper::SetSelLength(int value) {
    if (!edit_->HandleAllocated()) return;
    if (edit_->imeCount_ > 0)
        ImeSelLength = value;
    else
        edit_->SetSel(edit_->SelStart(), value);
}

// Sets the caret with an empty selection. While an IME character is pending, only the saved start
// is changed.
void TcxCustomInnerTextEditHelper::SetSelStart(int value) {
    if (!edit_->HandleAllocated()) return;
    if (edit_->imeCount_ > 0)
        ImeSelStart = value;
    else
        edit_->SetSel(value, 0);
}

void TcxCustomInnerTextEditHelper::SetSelText(const AnsiString& value) { edit_->SetSelText(value); }

// --- the control ----------------------------------------------------------------------------------
TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* owner) : TCustomControl(owner) {
    // creating_ makes SetBounds a no-op during construction, so the size is set through the fields
    // directly.
    creating_ = true;
    dblClickTimer_ = std::make_unique<TcxTimer>();
    dblClickTimer_->SetEnabled(false);
    dblClickTimer_->SetInterval(GetDoubleClickTime());
    TcxTimer* timer = dblClickTimer_.get();
    // The timer stops itself after one double-click interval, so Enabled() means "a double-click
    // interval since the last switching click has not yet passed".
    dblClickTimer_->SetOnTimer([timer](TObject*) { timer->SetEnabled(false); });
    helper_ = std::make_unique<TcxCustomInnerTextEditHelper>(this);
    ControlStyle.Include(csDoubleClicks);
    ControlStyle.Exclude(csCaptureMouse); // the edit box captures the mouse itself
    parentColor_ = true;
    parentFont_ = false;
    tabStop_ = true;
    width_ = 121;
    height_ = 21;
    color_ = clWindow;
    alignment_ = taLeftJustify;
    echoMode_ = eemNormal;
    // Without a window this does nothing; CreateWnd calls it again once the window exists.
    UpdateNativePasswordChar();
    creating_ = false;
}

// The change handlers are dropped before the timer and helper are released, so no notice reaches a
// caller while the control is torn down.
TcxCustomInnerTextEdit::~TcxCustomInnerTextEdit() {
    Destroying();
    DestroyHandle();
    OnChange = nullptr;
    OnSelChange = nullptr;
    dblClickTimer_.reset();
    helper_.reset();
}

TcxCustomTextEdit* TcxCustomInnerTextEdit::Container() const { return dynamic_cast<TcxCustomTextEdit*>(Owner()); }

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.SuperClass = "EDIT";
    // The table is indexed by alignment_, so its order must follow TAlignment: left, right,
    // centre.
    static const DWORD alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    params.Style |= alignments[alignment_] | ES_AUTOHSCROLL | (readOnly_ ? ES_READONLY : 0) |
                    (hideSelection_ ? 0 : ES_NOHIDESEL) | (oemConvert_ ? ES_OEMCONVERT : 0) |
                    (charCase_ == ecUpperCase ? ES_UPPERCASE : charCase_ == ecLowerCase ? ES_LOWERCASE : 0);
    // The box has no border, frame or client edge of its own.
    params.Style &= ~static_cast<DWORD>(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
}

// Once the window exists, it receives the font, text, limit, password character, selection and
// margins that were kept in fields while there was none. This is what lets RecreateWnd keep the
// state. EM_LIMITTEXT with 0 means the system's default limit.
void TcxCustomInnerTextEdit::CreateWnd() {
    if (TcxCustomTextEdit* owner = Container()) owner->ResetInnerControlBounds();
    TCustomControl::CreateWnd();
    if (!handle_) return;
    Native(WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
    Native(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
    Native(EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    UpdateNativePasswordChar();
    SetSel(selStart_, selLength_);
    SetEditMargins();
}

// Saves the live text and selection into the fields before the window goes, so the next CreateWnd
// puts them back.
void TcxCustomInnerTextEdit::DestroyWindowHandle() {
    if (handle_) {
        text_ = Text();
        selStart_ = SelStart();
        selLength_ = SelLength();
    }
    TCustomControl::DestroyWindowHandle();
}

void TcxCustomInnerTextEdit::SetEditMargins() {
    // Zero pixels on the left and one on the right.
    if (HandleAllocated()) Native(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 1));
}

void TcxCustomInnerTextEdit::SetBounds(int left, int top, int width, int height) {
    if (creating_ || boundsLock_ > 0) return;
    TCustomControl::SetBounds(left, top, width, height);
}

bool TcxCustomInnerTextEdit::CanFocus() {
    TcxCustomTextEdit* owner = Container();
    if (!owner) return TCustomControl::CanFocus();
    // Hidden in the list styles, where the editor itself takes the focus.
    return Visible() && owner->CanFocus();
}

// --- text and selection ---------------------------------------------------------------------------
AnsiString TcxCustomInnerTextEdit::Text() {
    // WM_GETTEXTLENGTH can overstate the length, so the buffer has room for it plus the
    // terminator. The result is cut to what WM_GETTEXT says it copied, held within 0..length.
    if (!handle_) return text_;
    const int length = static_cast<int>(Native(WM_GETTEXTLENGTH, 0, 0));
    AnsiString text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = static_cast<int>(Native(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<size_t>(std::clamp(copied, 0, length)));
    return text;
}

// Without a window, the text is stored, the selection collapses to 0, and OnChange is fired
// directly.
void TcxCustomInnerTextEdit::SetText(const AnsiString& value) {
    if (!handle_) {
        text_ = value;
        selStart_ = selLength_ = 0;
        if (OnChange) OnChange(this);
        return;
    }
    // Through the window procedure: the change notice comes back as EN_CHANGE.
    SendMessageA(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

int TcxCustomInnerTextEdit::SelStart() {
    if (!handle_) return selStart_;
    int end = 0;
    const int start = SelectionMessageAnswer(handle_, end);
    return FromNative(Text(), start);
}

// Both ends are converted from the control's units and subtracted, so the length is in bytes.
int TcxCustomInnerTextEdit::SelLength() {
    if (!handle_) return selLength_;
    int end = 0;
    const int start = SelectionMessageAnswer(handle_, end);
    const AnsiString text = Text();
    return FromNative(text, end) - FromNative(text, start);
}

// Without a window, only negative values are clamped; the range is checked once the window exists.
// With one, the start is snapped back and the end snapped forward, so a partly covered double-byte
// character is selected whole. Example, "a" plus a double-byte character plus "b": start 2 with
// length 1 gives bytes 1 to 3. The message goes through the window procedure, which fires
// OnSelChange.
void TcxCustomInnerTextEdit::SetSel(int start, int length) {
    if (!handle_) {
        selStart_ = std::max(start, 0);
        selLength_ = std::max(length, 0);
        return;
    }
    const AnsiString text = Text();
    const int size = static_cast<int>(text.size());
    const int from = CharBoundaryAtOrBefore(text, std::clamp(start, 0, size));
    const int to = CharBoundaryAtOrAfter(text, std::clamp(start + std::max(length, 0), from, size));
    SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(ToNative(text, from)), ToNative(text, to));
}

void TcxCustomInnerTextEdit::SelectAll() {
    if (handle_) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

// Clamping the start to the text size keeps substr from throwing. substr itself cuts a length that
// runs past the end.
AnsiString TcxCustomInnerTextEdit::SelText() {
    const AnsiString text = Text();
    const int start = std::min(SelStart(), static_cast<int>(text.size()));
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

// Without a window, the cached selection is replaced and the caret stands after the inserted
// bytes. With one, EM_REPLACESEL with TRUE lets the replacement be undone.
void TcxCustomInnerTextEdit::SetSelText(const AnsiString& value) {
    if (!handle_) {
        text_.replace(static_cast<size_t>(std::min<int>(selStart_, static_cast<int>(text_.size()))),
                      static_cast<size_t>(selLength_), value);
        selStart_ += static_cast<int>(value.size());
        selLength_ = 0;
        return;
    }
    SendMessageA(handle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(value.c_str()));
}

// The low word of EM_CHARFROMPOS is the character index; it is converted to a byte offset. Without
// a window the answer is 0.
int TcxCustomInnerTextEdit::CharFromPos(TPoint p) {
    if (!handle_) return 0;
    const LRESULT answer = Native(EM_CHARFROMPOS, 0, MAKELPARAM(p.x, p.y));
    return FromNative(Text(), LOWORD(answer));
}

// --- settings -------------------------------------------------------------------------------------
void TcxCustomInnerTextEdit::SetReadOnly(bool value) {
    // The field feeds ES_READONLY when the window is made; the message changes a live window.
    readOnly_ = value;
    if (handle_) Native(EM_SETREADONLY, value, 0);
}

// Negative limits become 0. Example: a limit of 10 characters sets 20 in byte mode and 10 in
// character mode.
void TcxCustomInnerTextEdit::SetMaxLength(int value) {
    maxLength_ = std::max(value, 0);
    // The editor's limit counts characters; where the control counts bytes a character may take
    // two, and the editor's own composition keeps the count.
    const int limit = NativeEditUnits() == TNativeEditUnits::Bytes ? maxLength_ * 2 : maxLength_;
    if (handle_) Native(EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// Case, hide-selection and OEM conversion are styles that CreateParams sets, so a change makes the
// window again; DestroyWindowHandle keeps the text across that.
void TcxCustomInnerTextEdit::SetCharCase(TEditCharCase value) {
    if (value == charCase_) return;
    charCase_ = value;
    RecreateWnd();
}

void TcxCustomInnerTextEdit::SetHideSelection(bool value) {
    if (value == hideSelection_) return;
    hideSelection_ = value;
    RecreateWnd();
}

void TcxCustomInnerTextEdit::SetOEMConvert(bool value) {
    if (value == oemConvert_) return;
    oemConvert_ = value;
    RecreateWnd();
}

namespace {
// Asks the box to make its window again once the message that changed its alignment is over: the
// change may come from inside the box's own focus or click handling.
constexpr UINT WM_RECREATEINNEREDIT = WM_APP + 0x50;
} // namespace

// The window is not made again here. The posted message's handler makes it again only if the live
// style still differs.
void TcxCustomInnerTextEdit::SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    if (handle_) PostMessageA(handle_, WM_RECREATEINNEREDIT, 0, 0);
}

// Focus is given back only if the old window had it. AutoSelect is off meanwhile, so the text is
// not all selected.
void TcxCustomInnerTextEdit::RecreateKeepingFocus() {
    const bool focused = GetFocus() == handle_;
    RecreateWnd();
    if (!focused || !handle_) return;
    const bool autoSelect = AutoSelect;
    AutoSelect = false;
    TScopeExit restore([this, autoSelect] { AutoSelect = autoSelect; });
    ::SetFocus(handle_);
}

void TcxCustomInnerTextEdit::SetEchoMode(TcxEditEchoMode value) {
    if (value == echoMode_) return;
    echoMode_ = value;
    UpdateNativePasswordChar();
}

// The native echo is changed only in password mode; otherwise the new character is just kept for
// later.
void TcxCustomInnerTextEdit::SetPasswordChar(char value) {
    if (value == passwordChar_) return;
    passwordChar_ = value;
    if (echoMode_ == eemPassword) UpdateNativePasswordChar();
}

// In password mode, a zero password character shows as '*'. In any other mode the echo is 0, which
// turns masking off. The repaint shows the change at once.
void TcxCustomInnerTextEdit::UpdateNativePasswordChar() {
    if (!handle_) return;
    const char echo = echoMode_ == eemPassword ? (passwordChar_ ? passwordChar_ : '*') : '\0';
    Native(EM_SETPASSWORDCHAR, static_cast<BYTE>(echo), 0);
    Invalidate();
}

// Only for an editor that asks for left alignment while editing. It is left while the editor is
// focused or activated in place, and otherwise the properties' horizontal alignment.
void TcxCustomInnerTextEdit::UpdateEditingAlignment() {
    TcxCustomTextEdit* owner = Container();
    if (!owner || !owner->UsesLeftAlignmentOnEditing()) return;
    const TAlignment wanted = owner->Focused() || owner->InplaceActivated()
                                  ? taLeftJustify
                                  : static_cast<TAlignment>(owner->ActiveProperties()->Alignment()->Horz());
    helper_->SetAlignment(wanted);
    owner->RefreshAtCursor();
}

// --- keys -----------------------------------------------------------------------------------------
void TcxCustomInnerTextEdit::KeyDown(WORD& key, TShiftState shift) {
    dblClickTimer_->SetEnabled(false);
    KeyConsumed = false;
    if (TcxCustomTextEdit* owner = Container()) {
        owner->KeyDown(key, shift);
        if (key == 0) KeyConsumed = true;
    } else {
        TCustomControl::KeyDown(key, shift);
    }
}

void TcxCustomInnerTextEdit::KeyPress(char& key) {
    // Tab is never typed into the box.
    if (key == '\t') key = 0;
    TcxCustomTextEdit* owner = Container();
    if (!owner) return;
    owner->KeyPress(key);
    // From here on only Enter and Escape matter. They are swallowed in place, or Enter when
    // BeepOnEnter is off. A descendant's pending dialog key is also swallowed, and that flag is
    // cleared here.
    if (key != '\r' && key != '\x1b') return;
    bool swallow = owner->IsInplace() || (key == '\r' && !owner->BeepOnEnter);
    if (owner->DialogKeyPending) {
        owner->DialogKeyPending = false;
        swallow = true;
    }
    if (swallow) key = 0;
}

void TcxCustomInnerTextEdit::KeyUp(WORD& key, TShiftState shift) {
    if (key == VK_TAB) key = 0;
    if (TcxCustomTextEdit* owner = Container()) owner->KeyUp(key, shift);
}

namespace {
struct TEditState {
    AnsiString Text;
    int SelStart, SelLength;
    bool operator==(const TEditState&) const = default;
};
} // namespace

// The handle is captured first because the editor's key handling may destroy or recreate the box.
// When FindControl no longer maps it to this object, the method stops. The host key event fires
// only for a key that went through to the control and left the text and the selection as they
// were.
void TcxCustomInnerTextEdit::HandleKeyDownMessage(TMessage& message) {
    const HWND window = handle_;
    WORD key = static_cast<WORD>(message.WParam);
    const TShiftState shift = KeyboardShiftState();
    TcxCustomTextEdit* owner = Container();
    const TEditState before{Text(), SelStart(), SelLength()};
    KeyDown(key, shift);
    if (FindControl(window) != this) return;
    if (key == 0) {
        message.Result = 0;
        return;
    }
    message.Result = Native(WM_KEYDOWN, key, message.LParam);
    if (FindControl(window) != this || !owner || KeyConsumed) return;
    if (TEditState{Text(), SelStart(), SelLength()} == before) owner->FireHostKeyEvent(key, shift);
}

// imeCount_ counts the WM_CHARs still expected from one IME character. When the last one arrives
// in completion mode, the selection saved at WM_IME_CHAR is put back. Any typed character ends a
// pending lookup change, and completion is reset when a key not consumed changed the text or
// selection.
void TcxCustomInnerTextEdit::HandleCharMessage(TMessage& message) {
    const HWND window = handle_;
    TcxCustomTextEdit* owner = Container();
    const TEditState before{Text(), SelStart(), SelLength()};
    char key = static_cast<char>(message.WParam);
    KeyPress(key);
    if (FindControl(window) != this) return;
    if (key != 0) message.Result = PassCharToControl(key, message.LParam);
    if (FindControl(window) != this) return;
    if (imeCount_ > 0 && --imeCount_ == 0 && owner && owner->Completion())
        SetSel(helper_->ImeSelStart, helper_->ImeSelLength);
    if (!owner) return;
    owner->SetLookupChangePending(false);
    if (!KeyConsumed && TEditState{Text(), SelStart(), SelLength()} != before) owner->ResetCompletion();
}

// The system control takes a double-byte character whole: its ANSI entry converts every byte of a
// WM_CHAR on its own (a lead byte alone becomes "?"), so the pair goes to its wide entry as one
// character.
LRESULT TcxCustomInnerTextEdit::PassCharToControl(char ch, LPARAM lParam) {
    // Example: lead L then trail T reach Native as one WM_CHAR with wParam (L << 8) | T. The call
    // for the lead alone returns 0.
    const BYTE byte = static_cast<BYTE>(ch);
    if (pendingLead_) {
        const BYTE lead = static_cast<BYTE>(pendingLead_);
        pendingLead_ = 0;
        return Native(WM_CHAR, MAKEWORD(byte, lead), lParam);
    }
    if (IsDBCSLeadByte(byte)) {
        pendingLead_ = ch;
        return 0;
    }
    return Native(WM_CHAR, byte, lParam);
}

LRESULT TcxCustomInnerTextEdit::Native(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a WM_CHAR whose low word has a non-zero high byte takes this path, so single bytes go
    // through the normal handler. A pair that does not convert to exactly one wide character is
    // dropped and returns 0.
    if (message == WM_CHAR && HIBYTE(LOWORD(wParam)) != 0 && handle_) {
        const char pair[2] = {static_cast<char>(HIBYTE(LOWORD(wParam))), static_cast<char>(LOBYTE(LOWORD(wParam)))};
        wchar_t wide = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, &wide, 1) != 1) return 0;
        // The wide EDIT procedure is looked up on the first pair and kept for every later call. If
        // it cannot be found, pairs are dropped.
        static WNDPROC editProcW = [] {
            WNDCLASSW info{};
            return GetClassInfoW(nullptr, L"EDIT", &info) ? info.lpfnWndProc : nullptr;
        }();
        if (!editProcW) return 0;
        return CallWindowProcW(editProcW, handle_, WM_CHAR, wide, lParam);
    }
    return DefaultHandler(message, wParam, lParam);
}

// --- messages -------------------------------------------------------------------------------------
void TcxCustomInnerTextEdit::WndProc(TMessage& message) {
    // The editor's shortcuts come first; a shortcut it takes never reaches the box.
    TcxCustomTextEdit* owner = Container();
    if (owner && owner->HandleInnerShortCut(message)) return;
    const HWND window = handle_;
    // True once the window captured at entry no longer belongs to this object, meaning the box was
    // destroyed or recreated during the message. Nothing touches the box after that.
    auto gone = [&] { return window && FindControl(window) != this; };
    // Marks the editor's user-action flag for the duration of f and restores the old value after.
    // Without an owner, f never runs, so cut, paste, clear and undo then do nothing.
    auto asUserInput = [&](auto&& f) {
        if (!owner) return;
        const bool saved = owner->UserInput();
        owner->SetUserInput(true);
        TScopeExit restore([owner, saved] { owner->SetUserInput(saved); });
        f();
    };
    bool handled = true;
    switch (message.Msg) {
    case WM_KEYDOWN:
        HandleKeyDownMessage(message);
        break;
    case WM_CHAR:
        HandleCharMessage(message);
        break;
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(message.WParam);
        KeyUp(key, KeyboardShiftState());
        if (!gone()) message.Result = key ? Native(WM_KEYUP, key, message.LParam) : 0;
        if (owner && !gone()) owner->SpellCheckSelectionChanged();
        break;
    }
    case WM_IME_CHAR: {
        // A double-byte IME character arrives as two WM_CHARs and a single-byte one as one. The
        // selection is saved now so the helper can report it until they are done.
        const bool doubleByte = HIBYTE(LOWORD(message.WParam)) != 0;
        imeCount_ = doubleByte ? 2 : 1;
        if (doubleByte) imeByte_ = static_cast<char>(LOBYTE(LOWORD(message.WParam)));
        helper_->ImeSelStart = SelStart();
        helper_->ImeSelLength = SelLength();
        message.Result = Native(message.Msg, message.WParam, message.LParam);
        break;
    }
    case WM_IME_COMPOSITION:
        // Composition goes ahead only when the editor can enter edit mode; otherwise the message
        // is answered with 0.
        message.Result = !owner || owner->TryEnterEditMode() ? Native(message.Msg, message.WParam, message.LParam) : 0;
        break;
    case WM_CUT:
        asUserInput([&] {
            // In a read-only box, cut copies and leaves the text.
            if (readOnly_)
                owner->CopySelectionToClipboard();
            else
                owner->CutSelectionToClipboard();
        });
        message.Result = 0;
        break;
    case WM_COPY:
        // The editor decides what may be copied (never a password).
        if (owner) {
            owner->CopySelectionToClipboard();
            message.Result = 0;
        } else {
            handled = false;
        }
        break;
    case WM_PASTE:
        if (!readOnly_) asUserInput([&] { owner->PasteClipboardText(); });
        message.Result = 0;
        break;
    case WM_CLEAR:
        if (!readOnly_) asUserInput([&] { owner->DeleteSelection(); });
        message.Result = 0;
        break;
    case WM_UNDO:
        asUserInput([&] {
            message.Result = Native(message.Msg, message.WParam, message.LParam);
            owner->AfterUndo();
        });
        break;
    case EM_SETSEL:
        message.Result = Native(message.Msg, message.WParam, message.LParam);
        if (OnSelChange) OnSelChange(this);
        break;
    case WM_GETDLGCODE:
        // The box always wants characters. Tab is wanted only when the editor asks and Ctrl is not
        // held. All keys are wanted in place or while a popup is open.
        message.Result = Native(message.Msg, message.WParam, message.LParam) | DLGC_WANTCHARS;
        if (owner) {
            if (owner->WantsTab() && GetKeyState(VK_CONTROL) >= 0) message.Result |= DLGC_WANTTAB;
            if (owner->IsInplace() || owner->IsPopupOpen()) message.Result |= DLGC_WANTALLKEYS;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const bool entering = message.Msg == WM_SETFOCUS;
        // The alignment is updated before the native focus change, except while the control is
        // being destroyed. Leaving the box stops the double-click timer.
        if (!HasState(csDestroying)) UpdateEditingAlignment();
        if (!entering) dblClickTimer_->SetEnabled(false);
        message.Result = Native(message.Msg, message.WParam, message.LParam);
        if (owner && !gone()) owner->InnerFocusChanged(entering, reinterpret_cast<HWND>(message.WParam));
        // A click places the caret itself; the keyboard's entry selects the whole text.
        if (entering && AutoSelect && !gone() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        handled = HandleMouseClickMessage(message);
        break;
    case WM_MOUSEWHEEL:
        // The edit box's own wheel does nothing; the editor decides.
        message.Result = owner ? owner->Perform(WM_MOUSEWHEEL, message.WParam, message.LParam) : 0;
        break;
    case WM_CONTEXTMENU:
        // Handled when there is no owner, or when the owner took the menu; otherwise the control's
        // default handling runs.
        handled = !(owner && !owner->HandleInnerControlMessage(message));
        break;
    default:
        handled = false;
        break;
    }
    // Every message the box survives is reported to the editor, whichever branch it took.
    if (!handled) TCustomControl::WndProc(message);
    if (gone()) return;
    if (owner) owner->TrackInnerEditMessage(message);
}

bool TcxCustomInnerTextEdit::HandleMouseClickMessage(TMessage& message) {
    TcxCustomTextEdit* owner = Container();
    if (!owner) return false;
    if (message.Msg == WM_LBUTTONDOWN) {
        // A click on an unfocused box whose alignment changes to left when editing takes the focus
        // and passes the press on at once. It then starts the double-click timer, so a second
        // press within the interval counts as a double click.
        const bool switches = owner->UsesLeftAlignmentOnEditing() && alignment_ != taLeftJustify && !Focused();
        if (switches) {
            ControlState.Include(csLButtonDown);
            SetFocus();
            TCustomControl::WndProc(message);
            dblClickTimer_->SetEnabled(false);
            dblClickTimer_->SetEnabled(true);
            clickFocused_ = true;
            return true;
        }
        // In automatic drag mode, outside design time, a press starts the editor's drag and never
        // reaches the box.
        if (owner->DragMode() == dmAutomatic && !HasState(csDesigning)) {
            owner->BeginDrag(false);
            return true;
        }
        if (dblClickTimer_->Enabled()) {
            // The second click after the one that switched the alignment: a double click.
            message.Msg = WM_LBUTTONDBLCLK;
            dblClickTimer_->SetEnabled(false);
            dblClickTimer_->SetEnabled(true);
        }
        return false;
    }
    // In automatic drag mode a double click starts a drag too. While the timer runs, a system
    // double click is answered with 0 and not passed on.
    if (owner->DragMode() == dmAutomatic && !HasState(csDesigning)) {
        owner->BeginDrag(false);
        return true;
    }
    if (dblClickTimer_->Enabled()) {
        message.Result = 0;
        return true;
    }
    return false;
}

LRESULT TcxCustomInnerTextEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    TcxCustomTextEdit* owner = Container();
    switch (message) {
    case WM_ERASEBKGND:
        // The background is never erased by the box, and no frame is painted (WM_NCPAINT answers
        // 0).
        return 1;
    case WM_NCPAINT:
        return 0;
    case WM_PAINT: {
        const LRESULT result = Native(message, wParam, lParam);
        if (owner) owner->SpellCheckRedraw();
        return result;
    }
    case WM_SIZE: {
        // A new size resets the margins and the spell checker's layout.
        const LRESULT result = TCustomControl::WndProc(message, wParam, lParam);
        SetEditMargins();
        if (owner) owner->SpellCheckReset();
        return result;
    }
    case WM_SETFONT: {
        const LRESULT result = Native(message, wParam, lParam);
        if (owner) owner->SpellCheckReset();
        return result;
    }
    case WM_PRINTCLIENT:
        return Native(message, wParam, lParam);
    case CN_COMMAND:
        switch (HIWORD(wParam)) {
        case EN_CHANGE:
            // OnChange comes first. The spell checker is told only if the handler left the box
            // alive.
            if (OnChange) OnChange(this);
            if (owner && FindControl(handle_) == this) owner->SpellCheckTextChanged();
            return 0;
        case EN_HSCROLL:
        case EN_VSCROLL:
            if (owner) owner->SpellCheckReset();
            return 0;
        default:
            return 0;
        }
    case CN_BASE + WM_CTLCOLOREDIT:
    case CN_BASE + WM_CTLCOLORSTATIC: {
        // The parent's colour answer: the edit box's own colours.
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ColorToRGB(Font().Color()));
        SetBkColor(dc, ColorToRGB(Color()));
        if (owner) PostMessageA(handle_, WM_REDRAWMISSPELLS(), 0, 0);
        return reinterpret_cast<LRESULT>(GetCachedSolidBrush(Color()));
    }
    case WM_RECREATEINNEREDIT: {
        static const DWORD alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(handle_, GWL_STYLE));
        // Compares only the alignment bits of the live style with alignment_. A request that
        // arrives after the window was already made again with the right style does nothing.
        if ((style & (ES_LEFT | ES_RIGHT | ES_CENTER)) != alignments[alignment_]) RecreateKeepingFocus();
        return 0;
    }
    default:
        // A zero registered message never matches, so the spell-check redraw only runs for a real
        // message number.
        if (message == WM_REDRAWMISSPELLS() && message != 0) {
            if (owner) owner->SpellCheckRedraw();
            return 0;
        }
        return TCustomControl::WndProc(message, wParam, lParam);
    }
}

void TcxCustomInnerTextEdit::FontChanged() {
    TCustomControl::FontChanged();
    // Sent through the window procedure with the redraw flag set, so the spell checker is reset as
    // well.
    if (handle_) SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

// --- mouse ------------------------------------------------------------------------------------------
void TcxCustomInnerTextEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TcxCustomTextEdit* owner = Container();
    if (!owner) return;
    // The flag is set only for this call; the scope guard clears it when the editor's handler
    // returns or throws.
    owner->ClickFromInnerEdit = true;
    TScopeExit clear([owner] { owner->ClickFromInnerEdit = false; });
    // Box coordinates plus the box's Left and Top give the point in the editor's client area. The
    // same shift applies to the move, up and drag calls below.
    owner->MouseDown(button, shift, x + Left(), y + Top());
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState shift, int x, int y) {
    if (TcxCustomTextEdit* owner = Container()) owner->MouseMove(shift, x + Left(), y + Top());
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (TcxCustomTextEdit* owner = Container()) owner->MouseUp(button, shift, x + Left(), y + Top());
}

// The box never handles the wheel itself; WndProc sends WM_MOUSEWHEEL to the editor instead.
bool TcxCustomInnerTextEdit::DoMouseWheel(TShiftState, int, TPoint) { return false; }

void TcxCustomInnerTextEdit::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    if (TcxCustomTextEdit* owner = Container())
        owner->DragOver(source, x + Left(), y + Top(), state, accept);
    else
        TCustomControl::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerTextEdit::DragDrop(TObject* source, int x, int y) {
    if (TcxCustomTextEdit* owner = Container())
        owner->DragDrop(source, x + Left(), y + Top());
    else
        TCustomControl::DragDrop(source, x, y);
}
