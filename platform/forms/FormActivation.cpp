// Form activation notices. The screen remembers the form the focus last came into; when a
// control of another form (or that form itself, as the system activates it) takes the focus,
// the form that had it is sent CM_DEACTIVATE and the new one CM_ACTIVATE. They go by SendMessage
// so that thread hooks see them (the editors' popups hold them back while they open and close).
// The focus moving on while a notice runs ends the change: the newer focus sends its own.
#include "platform/forms/Forms.h"

TForm* TScreen::FocusedForm() const {
    return focusedForm_;
}

namespace {
// Sends the notice; false when the focus moved meanwhile (or the window went).
bool SendFocusMessage(HWND window, UINT message) {
    const HWND focus = GetFocus();
    SendMessageA(window, message, 0, 0);
    return GetFocus() == focus;
}
} // namespace

void TForm::SetFocusedControl(TWinControl* control) {
    if (control != this) ActiveControl = control;
    TScreen& screen = Screen();
    if (screen.focusedForm_ == this) return;
    if (TForm* previous = screen.focusedForm_) {
        screen.focusedForm_ = nullptr;
        // A form on its way out is told nothing.
        if (previous->HandleAllocated() && !previous->HasState(csDestroying) &&
            !SendFocusMessage(previous->Handle(), CM_DEACTIVATE))
            return;
    }
    screen.focusedForm_ = this;
    if (HandleAllocated() && !HasState(csDestroying)) SendFocusMessage(Handle(), CM_ACTIVATE);
}

void TForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}
