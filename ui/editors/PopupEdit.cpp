/*
 * The popup edit's properties keep a watched, unowned PopupControl, and the editor borrows that
 * control into its popup window in PreparePopup and gives it back in AfterPopupClosed, in its
 * destructor, or when PreparePopup meets a different control. InitPopup refuses a control that is
 * the editor, its popup window or any of the editor's parents. While a control is borrowed, the
 * editor's own notificator watches it and its saved parent, and Forget clears whichever is
 * destroyed so GiveBack never touches it. The popup takes its content size from the bounds saved
 * at borrowing and stretches the borrowed control over its client area.
 */
#include "ui/editors/PopupEdit.h"

#include "ui/editors/framework/EditError.h"
#include "ui/editors/framework/EditorStrings.h"

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner) {
    ImmediatePopup = true;
    SetPopupSizeable(true);
}

TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties() {
    // Unwatches only while a notificator still exists at destruction; SetPopupControl calls it
    // without that check.
    if (popupControl_ && Notificator()) Notificator()->Unwatch(popupControl_);
}

void TcxCustomPopupEditProperties::SetPopupControl(TControl* value) {
    // Setting the same control again neither unwatches nor rewatches it.
    if (value == popupControl_) return;
    if (popupControl_) Notificator()->Unwatch(popupControl_);
    popupControl_ = value;
    if (popupControl_) Notificator()->Watch(popupControl_);
}

void TcxCustomPopupEditProperties::HandleFreeNotification(TComponent* component) {
    TcxCustomDropDownEditProperties::HandleFreeNotification(component);
    // After the control is destroyed PopupControl reads nullptr, so CanDropDown turns false.
    if (component == popupControl_) popupControl_ = nullptr;
}

TClass TcxCustomPopupEditProperties::PopupWindowClass() { return TcxPopupEditPopupWindow::StaticClass(); }

void TcxCustomPopupEditProperties::Assign(TPersistent* source) {
    TcxCustomDropDownEditProperties::Assign(source);
    // Only the pointer is copied; the control stays unowned and is watched anew by this object.
    if (auto* other = dynamic_cast<TcxCustomPopupEditProperties*>(source); other && other != this)
        SetPopupControl(other->popupControl_);
}

// ---------------------------------------------------------------------------------------------
void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas& canvas, TRect& rect) {
    // Any other border style, native or skinned painting, or a custom-draw handler leaves the
    // whole border to the base view info.
    if (BorderStyle != epbsFrame3D || NativeStyle || SkinPainter || OnCustomDrawBorder) {
        TcxCustomEditPopupWindowViewInfo::DrawBorder(canvas, rect);
        return;
    }
    // Each ring is followed by a shrink of one pixel, so rect leaves four pixels smaller on every
    // side as the content area.
    canvas.Draw3DEdge(rect, false, true);
    InflateRect(&rect, -1, -1);
    canvas.Draw3DEdge(rect, false, false);
    InflateRect(&rect, -1, -1);
    canvas.DrawRectFrame(rect, clInactiveBorder);
    InflateRect(&rect, -1, -1);
    canvas.DrawRectFrame(rect, clBtnFace);
    InflateRect(&rect, -1, -1);
}

TcxPopupEditPopupWindow::TcxPopupEditPopupWindow(TComponent* owner) : TcxCustomEditPopupWindow(owner) {
    SetPopupViewInfo(std::make_unique<TcxPopupEditPopupWindowViewInfo>());
}

// ---------------------------------------------------------------------------------------------
TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* owner, bool isInplace)
    : TcxCustomDropDownEdit(owner, isInplace), watch_(std::make_unique<TcxFreeNotificator>(nullptr)) {
    // The notificator has no owner; its free notifications only clear the pointers through Forget.
    watch_->OnFreeNotification = [this](TComponent* component) { Forget(component); };
}

TcxCustomPopupEdit::~TcxCustomPopupEdit() {
    // An open popup gives the control back before the editor goes.
    GiveBack();
    // Reset only after GiveBack, which unwatches through it.
    watch_.reset();
}

TcxCustomPopupEditProperties* TcxCustomPopupEdit::ActiveProperties() {
    return static_cast<TcxCustomPopupEditProperties*>(GetEffectiveProperties());
}

bool TcxCustomPopupEdit::CanDropDown() { return ActiveProperties()->PopupControl() != nullptr; }

void TcxCustomPopupEdit::InitPopup() {
    TControl* control = ActiveProperties()->PopupControl();
    // A control that is the editor, its popup window or, from the loop, any parent up the chain
    // would be moved inside its own popup; the error is raised before the base class prepares
    // anything.
    bool circular = control && (control == this || control == PopupWindow());
    for (TWinControl* parent = Parent(); control && parent && !circular; parent = parent->Parent())
        circular = control == parent;
    if (circular) throw EcxEditError(cxSEditPopupCircularReferencingError);
    TcxCustomDropDownEdit::InitPopup();
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusControl() {
    // Yields nullptr for a control that has no window.
    return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

TSize TcxCustomPopupEdit::GetPopupContentSize() {
    // A borrowed control has been placed into the popup's old client area already: its own size
    // is the one it came with.
    if (borrowed_) return TSize{savedBounds_.right - savedBounds_.left, savedBounds_.bottom - savedBounds_.top};
    // With nothing borrowed yet, the size comes from the control as it stands, or zero without
    // one.
    TControl* control = ActiveProperties()->PopupControl();
    return control ? TSize{control->Width(), control->Height()} : TSize{0, 0};
}

void TcxCustomPopupEdit::PlacePopupContent(const TRect& r) {
    // Does nothing while no control is borrowed.
    if (borrowed_) borrowed_->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TcxCustomPopupEdit::PreparePopup() {
    TControl* control = ActiveProperties()->PopupControl();
    // The control already borrowed is not saved again, which would capture its popup placement; a
    // different one first sends the previous back.
    if (control && control != borrowed_) {
        GiveBack();
        borrowed_ = control;
        savedParent_ = control->Parent();
        // Kept apart from savedParent_, which Forget may clear, so GiveBack can tell a lost parent
        // from none.
        savedHadParent_ = savedParent_ != nullptr;
        savedAlign_ = control->Align();
        savedBounds_ = control->BoundsRect();
        savedVisible_ = control->Visible();
        auto* form = dynamic_cast<TForm*>(control);
        savedIsForm_ = form != nullptr;
        if (form) {
            savedBorderStyle_ = form->BorderStyle();
            form->SetBorderStyle(bsNone);
        }
        watch_->Watch(borrowed_);
        if (savedParent_) watch_->Watch(savedParent_);
        control->SetParent(PopupWindow());
        control->SetVisible(true);
    }
    TcxCustomDropDownEdit::PreparePopup();
    // Aligned to the client area after the base preparation, each time the popup opens.
    if (borrowed_) borrowed_->SetAlign(alClient);
}

void TcxCustomPopupEdit::AfterPopupClosed() {
    GiveBack();
    TcxCustomDropDownEdit::AfterPopupClosed();
}

void TcxCustomPopupEdit::GiveBack() {
    TControl* control = borrowed_;
    if (!control) return;
    // Both pointers are cleared before anything moves, so a second call returns at once.
    borrowed_ = nullptr;
    TWinControl* parent = savedParent_;
    savedParent_ = nullptr;
    watch_->Unwatch(control);
    if (parent) watch_->Unwatch(parent);
    // Hidden first so it does not show while moving back to its parent.
    control->SetVisible(false);
    control->SetParent(parent);
    control->SetAlign(savedAlign_);
    const TRect b = savedBounds_;
    control->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    if (savedIsForm_)
        if (auto* form = dynamic_cast<TForm*>(control)) {
            // A form keeps its client size across a border change: its bounds are set again.
            form->SetBorderStyle(savedBorderStyle_);
            form->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
        }
    // Without its parent the control stays hidden.
    control->SetVisible(savedVisible_ && (parent || !savedHadParent_));
}

void TcxCustomPopupEdit::Forget(TComponent* component) {
    // Called by free notification for the borrowed control or its saved parent.
    if (component == borrowed_) borrowed_ = nullptr;
    if (component == savedParent_) savedParent_ = nullptr;
}

TcxPopupEditProperties* TcxPopupEdit::Properties() {
    return static_cast<TcxPopupEditProperties*>(GetEffectiveProperties());
}

TClass TcxCustomPopupEditProperties::EditClass() const {
    return TcxPopupEdit::StaticClass();
}
