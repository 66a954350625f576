// A control's popup menu. A right click, Shift+F10 and the menu key reach a control as
// WM_CONTEXTMENU (the keyboard's with the point -1,-1); after OnContextPopup the control shows
// GetPopupMenu at the point, or near its client corner for the keyboard. A control without a menu
// leaves the request to the default handling, which gives it to the parent window (and answers
// what the parent answered), so a child without a menu shows its parent's.
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"

void TControl::SetPopupMenu(TPopupMenu* value) {
    if (value == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = value;
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::ShowPopupMenuAt(TPoint screenPoint) {
    TPopupMenu* menu = GetPopupMenu();
    if (!menu || !menu->AutoPopup) return false;
    menu->PopupComponent = this;
    menu->Popup(screenPoint.x, screenPoint.y);
    return true;
}
