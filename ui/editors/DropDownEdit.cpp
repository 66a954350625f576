/*
 * Runs the drop-down editor's popup life cycle on top of the mask editor. Opening goes through
 * DoDropDown (InitPopup, CanDropDown, PreparePopup). It then posts CM_SHOWPOPUPWINDOW, and the
 * popup answers through RunOpenRequest; once the popup is shown, HandlePopupShown lays out the
 * content and fires OnPopup. Closing, whether from CloseUp or from the popup itself, reaches
 * HandlePopupClosed and AfterPopupClosed through the callback set in CreatePopupWindow; these keep
 * a user's size, finalize and fire the close-up events. The key, mouse, focus and paste handlers
 * share flags such as openRequestQueued_, closing_, closedByOwnerClick_ and dialogCharPending_ to
 * decide when to open, close or forward typed characters.
 */
#include "ui/editors/DropDownEdit.h"

#include <algorithm>

#include "ui/core/ControlServices.h"
#include "ui/core/SystemInfo.h"
#include "ui/editors/DropDownEditViewData.h"
#include "ui/editors/TextEditLookupData.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/ScopeExit.h"

namespace {
// Every byte from 32 up counts, so Enter (13) and Escape (27) never trigger an immediate
// drop-down; the unsigned cast keeps high bytes from reading as negative.
bool IsPrintable(char ch) { return static_cast<unsigned char>(ch) >= 32; }

// The editor's own drop-down settings, then the repository item's: their handlers fire in that order.
template <class F> void ForEachEventSource(TcxCustomDropDownEdit* edit, F&& f) {
    // Either source may be missing or may not hold drop-down properties, and dynamic_cast skips it
    // then. The own handler always runs before the repository item's.
    if (auto* own = dynamic_cast<TcxCustomDropDownEditProperties*>(edit->OwnProperties())) f(*own);
    if (TcxEditRepositoryItem* item = edit->RepositoryItem())
        if (auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(item->Properties())) f(*properties);
}
} // namespace

void TcxCustomDropDownInnerEdit::WndProc(TMessage& message) {
    // Alt+Up and Alt+Down come as system keys, which the edit box does not hand to its editor.
    if (message.Msg == WM_SYSKEYDOWN && (message.WParam == VK_UP || message.WParam == VK_DOWN)) {
        // The message is swallowed with result 0 only when the editor's KeyDown consumed the key
        // by setting it to 0; otherwise it falls through to the default handling below.
        if (TcxCustomTextEdit* owner = Container()) {
            WORD key = static_cast<WORD>(message.WParam);
            TShiftState shift = KeyboardShiftState();
            // Alt is forced into the shift state because the drop-down key test accepts Up and
            // Down only together with ssAlt.
            shift.Include(ssAlt);
            owner->KeyDown(key, shift);
            if (key == 0) {
                message.Result = 0;
                return;
            }
        }
    }
    // A result of 1 cancels the hint, so no hint appears over the editor while its popup is open.
    if (message.Msg == CM_HINTSHOW) {
        auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Container());
        if (edit && edit->DroppedDown()) {
            message.Result = 1;
            return;
        }
    }
    TcxCustomInnerTextEdit::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* owner, bool isInplace)
    : TcxCustomMaskEdit(owner, isInplace) {}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
    if (popupWindow_) {
        // Going away, the editor closes its popup without events.
        popupWindow_->OnPopupClosed = nullptr;
        popupWindow_->OnPopupShown = nullptr;
        popupWindow_->ClosePopup();
        popupWindow_.reset();
    }
}

TcxCustomDropDownEditProperties* TcxCustomDropDownEdit::ActiveProperties() {
    return static_cast<TcxCustomDropDownEditProperties*>(GetEffectiveProperties());
}

void TcxCustomDropDownEdit::InitializeEditor() {
    TcxCustomMaskEdit::InitializeEditor();
    popupLookAndFeel_ = std::make_unique<TcxEditPopupControlLookAndFeel>(this);
    // The popup controls' look and feel takes the editor style's look and feel as its master, and
    // its change notification routes to PopupLookAndFeelChanged.
    popupLookAndFeel_->SetMaster(&Style()->LookAndFeel());
    popupLookAndFeel_->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { PopupLookAndFeelChanged(); };
}

void TcxCustomDropDownEdit::SetUpInnerEdit() {
    TcxCustomMaskEdit::SetUpInnerEdit();
    // No popup is created at design time; DoDropDown creates one later if it is still missing.
    if (!popupWindow_ && !HasState(csDesigning)) CreatePopupWindow();
}

void TcxCustomDropDownEdit::CreatePopupWindow() {
    // The class comes from the properties, so a subclass chooses its popup type. Any class not
    // derived from TcxCustomEditPopupWindow is refused with EInvalidCast before the static_cast
    // below.
    TClass popupClass = ActiveProperties()->PopupWindowClass();
    if (!popupClass || !popupClass->InheritsFrom(TcxCustomEditPopupWindow::StaticClass()))
        throw EInvalidCast("Invalid class typecast");
    popupWindow_.reset(static_cast<TcxCustomEditPopupWindow*>(popupClass->CreateInstance(this)));
    popupWindow_->OnPopupClosed = [this](TObject* sender) { HandlePopupClosed(sender); };
    popupWindow_->OnPopupShown = [this](TObject* sender) { HandlePopupShown(sender); };
    popupWindow_->Style().LookAndFeel().SetMaster(&Style()->LookAndFeel());
}

bool TcxCustomDropDownEdit::DroppedDown() { return IsPopupOpen(); }

void TcxCustomDropDownEdit::SetDroppedDown(bool value) {
    // Asking for the current state does nothing, and a second open request is not posted while one
    // is queued.
    if (value == DroppedDown()) return;
    if (value) {
        if (!openRequestQueued_) DoDropDown();
    } else {
        CloseUp(crOther);
    }
}

bool TcxCustomDropDownEdit::IsPopupOpen() { return popupWindow_ && popupWindow_->IsOpen(); }

bool TcxCustomDropDownEdit::Focused() {
    // The editor still counts as focused while its popup is open, even when the popup holds the
    // real focus.
    return TcxCustomMaskEdit::Focused() || IsPopupOpen();
}

// --- opening ---------------------------------------------------------------------------------
void TcxCustomDropDownEdit::InitPopup() {
    // popupInitialized_ pairs InitPopup with FinalizePopup, so each runs its events at most once
    // per opening.
    if (popupInitialized_) return;
    popupInitialized_ = true;
    try {
        ForEachEventSource(this, [&](TcxCustomDropDownEditProperties& p) {
            if (p.OnInitPopup) p.OnInitPopup(this);
        });
    } catch (...) {
        // A throwing OnInitPopup handler leaves the flag clear, so the next attempt initializes
        // again and FinalizePopup skips an opening that never started.
        popupInitialized_ = false;
        throw;
    }
    if (TcxCustomTextEditLookupData* lookup = LookupData()) lookup->PopupOpening();
}

void TcxCustomDropDownEdit::FinalizePopup() {
    if (!popupInitialized_) return;
    popupInitialized_ = false;
    // This reverses InitPopup's order: the lookup hears PopupClosed before the OnFinalizePopup
    // handlers run.
    if (TcxCustomTextEditLookupData* lookup = LookupData()) lookup->PopupClosed();
    ForEachEventSource(this, [&](TcxCustomDropDownEditProperties& p) {
        if (p.OnFinalizePopup) p.OnFinalizePopup(this);
    });
}

void TcxCustomDropDownEdit::DoDropDown() {
    // Without a window, or with a hidden one, there is nothing to anchor the popup to, so not even
    // initialization happens.
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    InitPopup();
    // CanDropDown is asked after InitPopup so OnInitPopup handlers can fill the content first, and
    // a refusal undoes the initialization. The base CanDropDown returns false, so opening needs a
    // subclass override.
    if (!CanDropDown()) {
        FinalizePopup();
        return;
    }
    if (!popupWindow_) CreatePopupWindow();
    PreparePopup();
    popupWindow_->PopupFocusControl = GetPopupFocusControl();
    // The flag is set before posting so that typing and SetDroppedDown do not queue a second
    // request; RunOpenRequest clears it when the popup answers.
    openRequestQueued_ = true;
    PostMessageA(popupWindow_->Handle(), CM_SHOWPOPUPWINDOW, 0, 0);
}

void TcxCustomDropDownEdit::RunOpenRequest() {
    // A request already handled, or a popup gone since the post, is ignored.
    if (!openRequestQueued_ || !popupWindow_) return;
    openRequestQueued_ = false;
    // The owner may have been hidden while the message waited; the opening is then dropped and its
    // initialization undone.
    if (!popupWindow_->IsOwnerVisible()) {
        FinalizePopup();
        return;
    }
    // For a popup that takes the focus, RunPopup may run its own loop inside this message until
    // the popup closes.
    popupWindow_->RunPopup(popupWindow_->PopupFocusControl);
}

void TcxCustomDropDownEdit::PreparePopup() {
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    popupWindow_->SetTakesFocus(properties->PopupTakesFocus());
    // The content is attached before the settings are copied and before SetupPopupWindow measures
    // and places it.
    AttachPopupContent();
    CopyPopupSettings();
    SetupPopupWindow();
    // Layered windows need Windows XP: there the popup is as translucent as its editor's form.
    TForm* form = GetParentForm(this);
    if (form && IsWinXPOrLater()) {
        TcxCustomEditPopupWindow& popup = *popupWindow_;
        popup.SetAlphaBlendValue(form->AlphaBlendValue());
        popup.SetAlphaBlend(form->AlphaBlend());
        popup.SetTransparentColorValue(form->TransparentColorValue());
        popup.SetTransparentColor(form->TransparentColor());
    }
}

void TcxCustomDropDownEdit::CopyPopupSettings() {
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    TcxCustomEditPopupWindow& popup = *popupWindow_;
    popup.OwnerParent = Parent();
    popup.OwnerBounds = BoundsRect();
    popup.Direction = properties->PopupDirection == podVertical ? pdrVertical : pdrHorizontal;
    // These casts rely on the properties' alignment values lining up one-to-one with the popup's
    // enumerations.
    popup.AlignHorz = static_cast<TcxPopupAlignHorz>(properties->PopupHorzAlign());
    popup.AlignVert = static_cast<TcxPopupAlignVert>(properties->PopupVertAlign);
    popup.ClientEdge = properties->PopupClientEdge();
    popup.MinHeight = properties->PopupMinHeight();
    popup.MinWidth = properties->PopupMinWidth();
    popup.AutoSize = properties->PopupAutoSize;
    popup.Sizeable = properties->PopupSizeable();
    popup.SysPanel = properties->PopupSysPanelStyle();
    auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData());
    // An inplace editor with a sizeable popup reuses the size that AfterPopupClosed kept in its
    // edit data; otherwise the size comes from the properties.
    if (IsInplace() && popup.Sizeable && data && data->Initialized) {
        popup.PopupWidth = data->Width;
        popup.PopupHeight = data->Height;
    } else {
        popup.PopupWidth = properties->PopupWidth();
        popup.PopupHeight = properties->PopupHeight();
    }
    popup.ShowCloseButton = true;
    // Border style, theme use and shadow are copied only when view info exists; otherwise the
    // popup keeps its earlier values.
    if (TcxCustomEditViewInfo* info = EditViewInfo()) {
        popup.BorderStyle = info->PopupBorderStyle;
        popup.NativeStyle = info->UsesTheme;
        popup.Shadow = Style()->Shadow();
    }
}

void TcxCustomDropDownEdit::SetupPopupWindow() {
    TcxCustomEditPopupWindow& popup = *popupWindow_;
    popup.InSetup = true;
    // The scope guard clears InSetup even if a step below throws.
    TScopeExit done([&popup] { popup.InSetup = false; });
    // The order matters: size first, then a position from that size fitted to the work area, then
    // SetBounds. The view info, content placement, region and shadow follow because they depend on
    // the final bounds.
    popup.FitToContent();
    TPoint p = popup.ComputePopupPosition();
    popup.FitToWorkArea(p);
    popup.SetBounds(p.x, p.y, popup.Width(), popup.Height());
    popup.CalculatePopupViewInfo();
    PlacePopupContent(popup.PopupViewInfo().ClientRect);
    popup.SetPopupRegion();
    popup.UpdateDropShadow();
}

TWinControl* TcxCustomDropDownEdit::GetPopupFocusControl() {
    // With lookup data and a focus-taking popup, the lookup list gets the focus; otherwise the
    // focus stays in the inner edit box.
    if (LookupData() && ActiveProperties()->PopupTakesFocus()) return LookupData()->GetListControl();
    return InnerControl();
}

void TcxCustomDropDownEdit::HandlePopupShown(TObject*) {
    TPoint cursor = GetCursorScreenPos();
    if (HandleAllocated()) {
        TRect bounds = BoundsRect();
        // The editor's bounds are mapped from the parent's client coordinates to the screen (null
        // target) so they can be compared with the screen cursor for hotAndOpen_.
        if (Parent() && Parent()->HandleAllocated()) MapRectBetweenWindows(Parent()->Handle(), nullptr, bounds);
        hotAndOpen_ = PtInRect(&bounds, cursor) != 0;
        ::ScreenToClient(Handle(), &cursor);
        RefreshAtPoint(cursor, 0, {}, false);
        Invalidate();
    }
    // The layout is computed again now that the popup is shown, before the OnPopup handlers run.
    popupWindow_->CalculatePopupViewInfo();
    PlacePopupContent(popupWindow_->PopupViewInfo().ClientRect);
    popupWindow_->SetPopupRegion();
    FirePopupEvents();
    RefreshDisplayText();
    // Opened by typing into a popup that takes the focus: the lookup finds what was typed so far.
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    if (TcxCustomTextEditLookupData* lookup = LookupData();
        lookup && properties->ImmediateDropDown && properties->PopupTakesFocus() && UserInput()) {
        // Only the text before the caret counts, and a negative CursorPos becomes 0. For example,
        // text "abcd" with the caret at 2 searches for "ab".
        AnsiString text = Text().substr(0, static_cast<size_t>(std::max(CursorPos(), 0))), tail;
        lookup->SearchPrefix(text, tail, false);
    }
    // Resizes are tracked per showing; AfterPopupClosed keeps the size only if the user resized
    // after this point.
    ResizedSinceShow = false;
}

void TcxCustomDropDownEdit::FirePopupEvents() {
    // The reason is reset so that a close reporting no reason of its own reads as crOther.
    closeReason_ = crOther;
    ForEachEventSource(this, [&](TcxCustomDropDownEditProperties& p) {
        if (p.OnPopup) p.OnPopup(this);
    });
}

// --- closing ---------------------------------------------------------------------------------
void TcxCustomDropDownEdit::CloseUp(uint8_t reason) {
    // closing_ blocks re-entry while ClosePopup runs, and a closed popup has nothing to close.
    if (!IsPopupOpen() || closing_) return;
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    RunWithChangeEventsLocked([&] {
        // Only accepting reasons commit the lookup's item. LockClick holds back click events
        // during the commit, and one click fires only if the key actually changed; Escape and
        // crOther skip the commit.
        if ((reason == crTab || reason == crDropDownKey || reason == crAccept) && LookupData()) {
            const int key = LookupData()->CurrentKey();
            LockClick(true);
            TScopeExit unlock([this] { LockClick(false); });
            LookupData()->CommitListItem();
            if (LookupData()->CurrentKey() != key) MarkModifiedAndClick();
        }
        // Properties that post on close-up leave posting to AfterPopupClosed, after validation;
        // the others post here, before the popup hides.
        if (!properties->PostsOnCloseUp() && properties->ImmediatePost && IsValueModified()) PostValue(false);
    });
    // The reason and closing_ are set before ClosePopup, so HandlePopupClosed, reached during it,
    // keeps this reason instead of choosing one; the guard clears closing_ afterwards.
    closeReason_ = reason;
    closing_ = true;
    TScopeExit closed([this] { closing_ = false; });
    popupWindow_->ClosePopup();
}

void TcxCustomDropDownEdit::HandlePopupClosed(TObject*) {
    // Closed by the hooks (a click elsewhere, another program) rather than by CloseUp.
    if (!closing_) closeReason_ = pendingCloseReason_ >= 0 ? static_cast<uint8_t>(pendingCloseReason_) : crOther;
    pendingCloseReason_ = -1;
    closedByOwnerClick_ = false;
    // A held left button means a press closed the popup. If that press is on the drop-down button,
    // closedByOwnerClick_ makes the coming ButtonDown skip reopening.
    if (!closing_ && HandleAllocated() && GetKeyState(VK_LBUTTON) < 0) {
        TPoint p = GetCursorScreenPos();
        ::ScreenToClient(Handle(), &p);
        const int index = GetButtonIndexAt(p);
        closedByOwnerClick_ = index >= 0 && index == ActiveProperties()->DropDownButtonIndex();
    }
    AfterPopupClosed();
}

void TcxCustomDropDownEdit::AfterPopupClosed() {
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    // Only a sizeable popup the user resized while shown keeps its size: in the edit data for
    // inplace editors, otherwise in the properties for the next opening.
    if (properties->PopupSizeable() && ResizedSinceShow) {
        const int width = popupWindow_->Width(), height = popupWindow_->Height();
        if (IsInplace()) {
            if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData())) {
                data->Initialized = true;
                data->Width = width;
                data->Height = height;
            }
        } else {
            properties->SetPopupWidth(width);
            properties->SetPopupHeight(height);
        }
    }
    // Finalization precedes the close-up events, and posting comes last, only after
    // ValidateValue(true) accepts the value.
    FinalizePopup();
    FireCloseUpEvents();
    RunWithChangeEventsLocked([&] {
        if (properties->PostsOnCloseUp() && properties->ImmediatePost && IsValueModified() && ValidateValue(true))
            PostValue(false);
    });
    // The hot state is cleared and the editor refreshed at the current cursor so the button stops
    // painting as open.
    hotAndOpen_ = false;
    if (HandleAllocated()) {
        TPoint cursor = GetCursorScreenPos();
        ::ScreenToClient(Handle(), &cursor);
        RefreshAtPoint(cursor, 0, {}, false);
        Invalidate();
    }
}

void TcxCustomDropDownEdit::FireCloseUpEvents() {
    // The effective properties' OnPopupClosed receives the reason; the OnCloseUp handlers that
    // follow do not.
    if (TcxCustomEditProperties* properties = GetEffectiveProperties(); properties->OnPopupClosed)
        properties->OnPopupClosed(this, closeReason_);
    ForEachEventSource(this, [&](TcxCustomDropDownEditProperties& p) {
        if (p.OnCloseUp) p.OnCloseUp(this);
    });
}

bool TcxCustomDropDownEdit::CanClosePopup() {
    bool canClose = true;
    ForEachEventSource(this, [&](TcxCustomDropDownEditProperties& p) {
        // Each handler sees the running canClose, so a later handler can overturn an earlier one;
        // the last value wins.
        if (p.OnCloseQuery) p.OnCloseQuery(this, canClose);
    });
    return canClose;
}

void TcxCustomDropDownEdit::PostClosePopup(uint8_t reason) {
    if (!IsPopupOpen()) return;
    // The reason waits in pendingCloseReason_ until HandlePopupClosed picks it up, because the
    // close itself is posted.
    pendingCloseReason_ = reason;
    popupWindow_->PostClose();
}

// --- keys ------------------------------------------------------------------------------------
bool TcxCustomDropDownEdit::IsDropDownKey(WORD key, TShiftState shift) {
    const bool alt = shift.Contains(ssAlt);
    // F4 without Alt, or Alt with Up or Down; Alt+F4 does not count.
    return (key == VK_F4 && !alt) || (alt && (key == VK_UP || key == VK_DOWN));
}

void TcxCustomDropDownEdit::HandleKeyDown(WORD& key, TShiftState shift) {
    // A dialog character not delivered (the edit box drops the character of a consumed key) is
    // forgotten at the next key.
    if (dialogCharPending_) {
        // Any new key ends the wait for a dialog character, so a later, unrelated character is
        // never swallowed.
        dialogCharPending_ = 0;
        DialogKeyPending = false;
    }
    if (IsDropDownKey(key, shift)) {
        if (DroppedDown())
            CloseUp(crDropDownKey);
        else
            SetDroppedDown(true);
        // The key is consumed either way, so the edit box does not act on it too.
        key = 0;
        return;
    }
    if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssAlt) && DroppedDown()) {
        const bool escape = key == VK_ESCAPE;
        // Enter accepts only when TryEnterEditMode succeeds; otherwise it closes with crCancel
        // like Escape.
        if (!escape && TryEnterEditMode())
            CloseUp(crAccept);
        else
            CloseUp(crCancel);
        // If a handler kept the popup open, the key goes on to the base handling. Once the popup
        // is closed, dialogCharPending_ holds the character ('\r' or Escape) that KeyPress must
        // drop.
        if (!DroppedDown()) {
            if (escape && GetCapture()) ReleaseCapture();
            key = 0;
            DialogKeyPending = true;
            dialogCharPending_ = escape ? '\x1b' : '\r';
            return;
        }
    }
    TcxCustomMaskEdit::HandleKeyDown(key, shift);
}

void TcxCustomDropDownEdit::KeyPress(char& key) {
    // The character of an Enter or Escape that closed the popup goes no further.
    if (dialogCharPending_ && key == dialogCharPending_) {
        dialogCharPending_ = 0;
        DialogKeyPending = false;
        key = 0;
        return;
    }
    dialogCharPending_ = 0;
    TcxCustomMaskEdit::KeyPress(key);
}

bool TcxCustomDropDownEdit::HandleKeyPress(char& key) {
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    const bool takesFocus = properties->PopupTakesFocus();
    // The trail byte of a character whose lead went to the popup follows it there.
    if (takesFocus && forwardingDoubleByte_) {
        forwardingDoubleByte_ = false;
        if (popupWindow_ && popupWindow_->HandleAllocated())
            PostMessageA(popupWindow_->Handle(), CM_POPUPFORWARDCHAR, static_cast<unsigned char>(key), 0);
        key = 0;
        return false;
    }
    // A printable character with ImmediateDropDown opens the popup unless it is already open or
    // requested.
    if (IsPrintable(key) && properties->ImmediateDropDown && !DroppedDown() && !openRequestQueued_ &&
        !IsClickKey(0, {}))
        SetDroppedDown(true);
    // Once the popup is open or requested, a focus-taking popup receives every character but Enter
    // as a posted message after the open request, and the edit box gets none of them.
    if (takesFocus && key != '\r' && (DroppedDown() || openRequestQueued_) && CanDropDown()) {
        if (popupWindow_ && popupWindow_->HandleAllocated()) {
            PostMessageA(popupWindow_->Handle(), CM_POPUPFORWARDCHAR, static_cast<unsigned char>(key), 0);
            // A lead byte arms forwardingDoubleByte_ so that the trail byte follows on the next
            // key press.
            forwardingDoubleByte_ = IsDBCSLeadByteEx(936, static_cast<BYTE>(key)) != 0;
        }
        key = 0;
        return false;
    }
    return TcxCustomMaskEdit::HandleKeyPress(key);
}

bool TcxCustomDropDownEdit::IsClickKey(WORD key, TShiftState shift) {
    if (key == 0) return false;
    if (DroppedDown()) {
        const bool printable = key >= 0x20 && key != VK_RETURN && key != VK_ESCAPE;
        // While the popup is open, a plain printable key is not a click key, so typing reaches the
        // popup; Enter, Escape, control keys and Ctrl or Alt combinations still go to the base
        // test.
        if (!(shift.Contains(ssCtrl) || shift.Contains(ssAlt) || !printable)) return false;
    }
    return TcxCustomMaskEdit::IsClickKey(key, shift);
}

void TcxCustomDropDownEdit::PrepareTabExit(TShiftState shift) {
    TcxCustomMaskEdit::PrepareTabExit(shift);
    // With PostPopupValueOnTab, Tab commits the lookup item through CloseUp(crTab), which does
    // nothing when the popup is closed.
    if (ActiveProperties()->PostPopupValueOnTab) CloseUp(crTab);
}

bool TcxCustomDropDownEdit::WantsTab() {
    // The editor claims Tab while open so that Tab can close the popup and post.
    return TcxCustomMaskEdit::WantsTab() || (DroppedDown() && ActiveProperties()->PostPopupValueOnTab);
}

// --- activation, focus, mouse --------------------------------------------------------------
void TcxCustomDropDownEdit::ActivateInplace(TcxCustomEditData*& editData) {
    TcxCustomMaskEdit::ActivateInplace(editData);
    if (ActiveProperties()->ImmediatePopup) SetDroppedDown(true);
}

void TcxCustomDropDownEdit::ActivateByKey(char key, TcxCustomEditData*& editData) {
    EnsureInitialized();
    TcxCustomDropDownEditProperties* properties = ActiveProperties();
    // Only a printable key with ImmediateDropDown, a focus-taking popup and no ImmediatePopup
    // opens here; every other key uses the base activation.
    const bool opens = IsPrintable(key) && properties->ImmediateDropDown && !properties->ImmediatePopup &&
                       properties->PopupTakesFocus();
    if (!opens) {
        TcxCustomMaskEdit::ActivateByKey(key, editData);
        return;
    }
    // The base ActivateInplace is called directly, keeping the key out of the edit box; the key is
    // posted to the popup after the open request, on the same window.
    TcxCustomMaskEdit::ActivateInplace(editData);
    SetDroppedDown(true);
    if (key != '\r' && popupWindow_ && popupWindow_->HandleAllocated())
        PostMessageA(popupWindow_->Handle(), CM_POPUPFORWARDCHAR, static_cast<unsigned char>(key), 0);
}

bool TcxCustomDropDownEdit::DeactivateInplace() {
    // Deactivation, exit and handle destruction all close the popup first, as crOther.
    CloseUp(crOther);
    return TcxCustomMaskEdit::DeactivateInplace();
}

void TcxCustomDropDownEdit::DoExit() {
    CloseUp(crOther);
    TcxCustomMaskEdit::DoExit();
}

void TcxCustomDropDownEdit::HandleFocusLoss() {
    // A focus-taking popup takes the focus by design, so only other popups close here, and only
    // when the focus left both editor and popup.
    if (DroppedDown() && !ActiveProperties()->PopupTakesFocus()) {
        // The focus may have gone into the popup's own windows.
        const HWND focus = GetFocus();
        const bool intoPopup = focus && popupWindow_ && popupWindow_->HandleAllocated() &&
                               (focus == popupWindow_->Handle() || IsChild(popupWindow_->Handle(), focus));
        if (!intoPopup) CloseUp(crOther);
    }
    TcxCustomMaskEdit::HandleFocusLoss();
}

void TcxCustomDropDownEdit::DestroyWindowHandle() {
    CloseUp(crOther);
    TcxCustomMaskEdit::DestroyWindowHandle();
}

void TcxCustomDropDownEdit::ButtonDown(int viewInfoIndex) {
    TcxCustomMaskEdit::ButtonDown(viewInfoIndex);
    if (viewInfoIndex != ActiveProperties()->DropDownButtonIndex()) return;
    // The hooks closed the popup for this very press, so it must not reopen.
    if (closedByOwnerClick_) {
        // This very click closed the popup on its way here.
        closedByOwnerClick_ = false;
        return;
    }
    if (DroppedDown())
        CloseUp(crOther);
    else
        SetDroppedDown(true);
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // This is read before the base handler, which may reach ButtonDown and clear
    // closedByOwnerClick_.
    const bool wasOpen = DroppedDown() || closedByOwnerClick_;
    TcxCustomMaskEdit::MouseDown(button, shift, x, y);
    // A text click opens the popup only with the left button, OpensOnTextClick, a focused editor
    // and a point outside every button.
    if (button != mbLeft || wasOpen || clickReplaying_ || !ActiveProperties()->OpensOnTextClick()) return;
    if (!TcxCustomMaskEdit::Focused()) return;
    if (GetButtonIndexAt({x, y}) >= 0) return;
    SetDroppedDown(true);
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (DroppedDown() && LookupData()) {
        if (TWinControl* list = LookupData()->GetListControl(); list && list->HandleAllocated()) {
            // WM_MOUSEWHEEL carries the delta in the high word of wParam, here with no key flags,
            // so the open list scrolls instead of the editor.
            SendMessageA(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(wheelDelta)),
                         MAKELPARAM(mousePos.x, mousePos.y));
            return true;
        }
    }
    return TcxCustomMaskEdit::DoMouseWheel(shift, wheelDelta, mousePos);
}

TcxContainerStyleValues TcxCustomDropDownEdit::GetUnsupportedStyleValues() {
    // The button values (10 to 13) apply to drop-down editors.
    return TcxCustomMaskEdit::GetUnsupportedStyleValues() & ~TcxContainerStyleValues((1u << 10) | (1u << 11) | (1u << 12) | (1u << 13));
}

void TcxCustomDropDownEdit::PasteClipboardText() {
    const AnsiString before = Text();
    TcxCustomMaskEdit::PasteClipboardText();
    // Only a paste that changed the text of a focused editor opens the popup.
    if (Focused() && Text() != before && ActiveProperties()->ImmediateDropDown && !DroppedDown()) {
        SetDroppedDown(true);
        // The lookup search runs later, from the queue, through WndProc below.
        if (LookupData() && HandleAllocated()) PostMessageA(Handle(), CM_DROPDOWNPASTELOOKUP, 0, 0);
    }
}

void TcxCustomDropDownEdit::FillViewData(TcxCustomEditViewData* viewData) {
    TcxCustomMaskEdit::FillViewData(viewData);
    if (auto* data = dynamic_cast<TcxCustomDropDownEditViewData*>(viewData)) {
        // The painter reads these to draw the button as open or hot.
        data->IsPopupOpen = DroppedDown();
        data->IsHotAndOpen = hotAndOpen_;
        data->DropDownButtonIndex = ActiveProperties()->DropDownButtonIndex();
    }
}

void TcxCustomDropDownEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CM_DROPDOWNPASTELOOKUP:
        if (LookupData()) {
            AnsiString text = Text(), tail;
            // The whole text is searched here, unlike typed input, which uses only the text before
            // the caret.
            LookupData()->SearchItems(text, tail, true, false);
        }
        return;
    default:
        break;
    }
    TcxCustomMaskEdit::WndProc(message);
}
