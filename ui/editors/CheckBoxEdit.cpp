/*
 * Implements the check box editor on top of TcxCustomEdit. The state is never stored; it is always
 * worked out from the edit value through the properties' GetState, so every state change goes
 * through the edit value. SetState turns a state into a display number and then into the mapped
 * value. StoreEditValue notices a changed state, repaints the box and, outside loading, raises
 * Click and the change. Space down and up, an accelerator and a mouse release over a pressed box
 * each end in Toggle. An action link ties the check mark to a TAction, and click and change events
 * are locked while it or Loaded sets the state.
 */
#include "ui/editors/CheckBoxEdit.h"

#include "platform/core/Strings.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/ScopeExit.h"

TClass TcxCustomCheckBoxProperties::EditClass() const {
    return TcxCheckBox::StaticClass();
}

TcxContainerStyleClass TcxCheckBoxStyle::Class() {
    // A factory the style machinery calls to create this editor's style class.
    return [](TPersistent* owner, bool directAccessMode, TcxContainerStyle* parentStyle,
              TcxContainerStyleState state) -> std::unique_ptr<TcxContainerStyle> {
        return std::make_unique<TcxCheckBoxStyle>(owner, directAccessMode, parentStyle, state);
    };
}

// --- action link ---------------------------------------------------------------------------------
TcxCheckBoxActionLink::TcxCheckBoxActionLink(TcxCustomCheckBox* client)
    : TWinControlActionLink(client), checkBox_(client) {}

bool TcxCheckBoxActionLink::IsCheckedLinked() const {
    // The box counts as linked only when the base link is, the box is not grayed, and its check
    // mark already matches the action's.
    return TWinControlActionLink::IsCheckedLinked() && checkBox_->State() != cbsGrayed &&
           checkBox_->Checked() == Action()->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool value) {
    if (!IsCheckedLinked()) return;
    // Click and change events are locked so that a change driven by the action raises neither. The
    // scope exit unlocks them in reverse order, even on exceptions.
    checkBox_->LockClick(true);
    checkBox_->LockChangeEvents(true);
    TScopeExit unlock([this] {
        checkBox_->LockChangeEvents(false, false);
        checkBox_->LockClick(false);
    });
    checkBox_->SetChecked(value);
}

// --- editor --------------------------------------------------------------------------------------
TcxCustomCheckBox::TcxCustomCheckBox(TComponent* owner, bool isInplace) : TcxCustomEdit(owner, isInplace) {}

TcxCustomCheckBox::~TcxCustomCheckBox() {
    // The action link is freed before the base destructor runs.
    actionLink_.reset();
}

TcxCustomCheckBoxProperties* TcxCustomCheckBox::ActiveProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(GetEffectiveProperties());
}

TcxCustomCheckBoxViewInfo* TcxCustomCheckBox::CheckBoxViewInfo() const {
    return dynamic_cast<TcxCustomCheckBoxViewInfo*>(ViewInfo());
}

void TcxCustomCheckBox::InitializeEditor() {
    TcxCustomEdit::InitializeEditor();
    // A click toggles; the click event comes from the state change, and double clicks are none.
    ControlStyle.Exclude(csClickEvents);
    ControlStyle.Exclude(csDoubleClicks);
    SetWidth(121);
    // Calls the base StoreEditValue, not this class's override, so the first value raises no Click
    // and no change.
    TcxCustomEdit::StoreEditValue(ActiveProperties()->ValueUnchecked(), false);
}

TcxCheckBoxState TcxCustomCheckBox::State() {
    return ActiveProperties()->GetState(EditValue());
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState value) {
    // While loading, the state is only kept for Loaded, because the values it maps to may not be
    // loaded yet.
    if (IsLoading()) {
        loadedState_ = value;
        return;
    }
    if (value == State()) return;
    Variant displayValue(static_cast<int>(value));
    // The state number becomes the mapped value here, so SetState and any display-to-edit
    // conversion share one mapping.
    ConvertDisplayToEdit(displayValue, IsFocusedForConversion());
    AssignEditValueDirect(displayValue);
}

void TcxCustomCheckBox::ConvertDisplayToEdit(Variant& displayValue, bool) {
    // A value that is not numeric, or any number other than checked or unchecked, becomes the
    // grayed value.
    const int state = displayValue.IsNumeric() ? displayValue.AsInteger() : static_cast<int>(cbsGrayed);
    displayValue = ActiveProperties()->StateToValue(state == cbsChecked     ? cbsChecked
                                                    : state == cbsUnchecked ? cbsUnchecked
                                                                            : cbsGrayed);
}

bool TcxCustomCheckBox::IsStateStored() {
    TAction* action = Action();
    // Always stored without an action. With one, it is stored only when it differs from what the
    // action's Checked would set.
    return !action || State() != (action->Checked() ? cbsChecked : cbsUnchecked);
}

void TcxCustomCheckBox::StoreEditValue(const Variant& value, bool spare) {
    // Compares states, not values. Swapping in another value that maps to the same state neither
    // repaints nor raises Click.
    const TcxCheckBoxState before = State();
    TcxCustomEdit::StoreEditValue(value, spare);
    if (State() == before) return;
    InvalidateBox();
    if (IsLoading()) return;
    Click();
    ProcessChange();
}

void TcxCustomCheckBox::SyncDisplayFromValue() {
    InvalidateBox();
}

void TcxCustomCheckBox::InvalidateBox() {
    TcxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    if (!viewInfo) return;
    const TcxCheckBoxState state = State();
    // The state cached in the view info means repeated calls repaint only on a real change. Only
    // the box's rectangle is invalidated, without erasing.
    if (viewInfo->State == state) return;
    viewInfo->State = state;
    if (HandleAllocated() && !IsRectEmpty(&viewInfo->BoxRect))
        InvalidateRect(Handle(), &viewInfo->BoxRect, FALSE);
}

void TcxCustomCheckBox::Toggle() {
    if (IsDestroying()) return;
    // The cycle is checked to unchecked, unchecked to grayed when AllowGrayed is on and to checked
    // otherwise, and grayed to checked.
    TcxCheckBoxState next = cbsChecked;
    switch (State()) {
    case cbsChecked:
        next = cbsUnchecked;
        break;
    case cbsUnchecked:
        next = ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked;
        break;
    default:
        break;
    }
    RunWithChangeEventsLocked([this, next] {
        const bool saved = UserAction();
        // The change counts as the user's and the old flag comes back even on an exception.
        // ImmediatePost posts only a modified value that validates.
        SetUserAction(true);
        TScopeExit restore([this, saved] { SetUserAction(saved); });
        SetState(next);
        if (ActiveProperties()->ImmediatePost && Modified() && ValidateValue(true)) PostValue(false);
    });
}

void TcxCustomCheckBox::SetKeyPressed(bool value) {
    if (value == keyPressed_) return;
    keyPressed_ = value;
    // Repaints at the cursor so the pressed look follows the key.
    RefreshAtCursor(true);
}

void TcxCustomCheckBox::HandleKeyDown(WORD& key, TShiftState shift) {
    // Space down only marks the box pressed and eats the key; the toggle waits for key up.
    // Auto-repeated Space goes to the base handler because keyPressed_ is already set.
    if (key == VK_SPACE && !keyPressed_ && Enabled()) {
        SetKeyPressed(true);
        key = 0;
        return;
    }
    TcxCustomEdit::HandleKeyDown(key, shift);
}

bool TcxCustomCheckBox::HandleKeyPress(char& key) {
    if (key != ' ') return TcxCustomEdit::HandleKeyPress(key);
    TcxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    // Only an inplace editor toggles on the Space character, and only with no Space press in
    // progress and the box in its normal state. Either way the character is eaten.
    if (IsInplace() && !keyPressed_ && (!viewInfo || viewInfo->BoxState == cbbsNormal)) Toggle();
    key = 0;
    return false;
}

void TcxCustomCheckBox::HandleKeyUp(WORD& key, TShiftState shift) {
    if (key == VK_SPACE && keyPressed_) {
        SetKeyPressed(false);
        key = 0;
        Toggle();
        return;
    }
    TcxCustomEdit::HandleKeyUp(key, shift);
}

void TcxCustomCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Double clicks are plain presses here: two quick clicks toggle twice.
    shift.Exclude(ssDouble);
    TcxCustomEdit::MouseDown(button, shift, x, y);
}

bool TcxCustomCheckBox::RefreshAtPoint(TPoint p, int button, TShiftState shift, bool isMouseEvent) {
    TcxCustomCheckBoxViewInfo* viewInfo = CheckBoxViewInfo();
    // Taken before the base recomputes the box state. keyPressedInLayout_ keeps a pressed look
    // caused by Space from being read as a mouse press.
    const bool pressedByMouse = viewInfo && viewInfo->BoxState == cbbsPressed && !keyPressedInLayout_;
    const bool result = TcxCustomEdit::RefreshAtPoint(p, button, shift, isMouseEvent);
    viewInfo = CheckBoxViewInfo();
    if (viewInfo) keyPressedInLayout_ = keyPressed_;
    // The left button released over the control after pressing it there.
    if (isMouseEvent && button == 1 && pressedByMouse && viewInfo && viewInfo->BoxState == cbbsHot) Toggle();
    return result;
}

void TcxCustomCheckBox::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CM_DIALOGCHAR:
        EnsureInitialized();
        // On a matching accelerator the box is focused, and it toggles only if the focus took. A
        // result of 1 marks the character as handled.
        if (IsAccel(static_cast<WORD>(message.WParam), Caption()) && CanFocus()) {
            SetFocus();
            if (Focused()) Toggle();
            message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
        TcxCustomEdit::WndProc(message);
        // A changed caption can change the layout, so the states at the cursor are recomputed and
        // the whole control repaints.
        RefreshAtCursor();
        Invalidate();
        return;
    case CM_MOUSELEAVE:
    case WM_KILLFOCUS:
        // A Space released elsewhere never comes back: the press ends here.
        if (keyPressed_) SetKeyPressed(false);
        break;
    default:
        break;
    }
    TcxCustomEdit::WndProc(message);
}

AnsiString TcxCustomCheckBox::ReadDisplayText() {
    // The text follows the state's display text, not the raw value.
    return WideToAnsi(ActiveProperties()->FormatDisplayText(EditValue()));
}

void TcxCustomCheckBox::Loaded() {
    TcxCustomEdit::Loaded();
    // Restoring the stored state raises no Click and no change.
    LockClick(true);
    LockChangeEvents(true);
    TScopeExit unlock([this] {
        LockChangeEvents(false, false);
        LockClick(false);
    });
    // The stored state gives its own value, also when the value before loading already showed
    // that state under the values loaded since.
    std::optional<TcxCheckBoxState> state = loadedState_;
    loadedState_.reset();
    // No stored state and no data storage: the box starts unchecked under the values just loaded.
    if (!state && !UsesDataStorage()) state = cbsUnchecked;
    if (!state) return;
    const Variant& value = ActiveProperties()->StateToValue(*state);
    // Assigns only when the type or the value differs, so an unchanged value is left alone.
    if (!VarSameTypeAndValue(EditValue(), value)) AssignEditValueDirect(value);
}

void TcxCustomCheckBox::SetAction(TAction* value) {
    if (!value) {
        // A null action drops the link.
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = std::make_unique<TcxCheckBoxActionLink>(this);
    actionLink_->SetAction(value);
    // Asks to be told when the action is destroyed, so Notification can drop the link before it
    // dangles.
    value->FreeNotification(this);
    // The box takes the action's state as the action would set it.
    LockClick(true);
    LockChangeEvents(true);
    TScopeExit unlock([this] {
        LockChangeEvents(false, false);
        LockClick(false);
    });
    SetChecked(value->Checked());
}

void TcxCustomCheckBox::Notification(TComponent* component, TOperation operation) {
    TcxCustomEdit::Notification(component, operation);
    // Drops the link only when the action being removed is the linked one.
    if (operation == opRemove && actionLink_ && component == actionLink_->Action()) actionLink_.reset();
}

// --- published editor ----------------------------------------------------------------------------
TcxCheckBoxProperties* TcxCheckBox::Properties() {
    // The cast assumes the active properties are of the published class.
    return static_cast<TcxCheckBoxProperties*>(ActiveProperties());
}

void TcxCheckBox::SetProperties(TcxCheckBoxProperties* value) {
    // Copies into this editor's own properties; the caller keeps ownership of value.
    OwnProperties()->Assign(value);
}

TcxCheckBoxStyle* TcxCheckBox::Style() {
    return dynamic_cast<TcxCheckBoxStyle*>(TcxCustomEdit::Style());
}
