/*
 * Adjusts the drop-down editor's button state after the text editor's layout, and the native state
 * a closed fixed list shows. Both read IsPopupOpen, IsHotAndOpen and DropDownButtonIndex, which
 * the editor fills in before layout.
 */
#include "ui/editors/DropDownEditViewData.h"

#include "ui/editors/DropDownEditProperties.h"

void TcxCustomDropDownEditViewData::CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button,
                                                    TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                                    bool isMouseEvent) {
    TcxCustomTextEditViewData::CalculateLayout(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties);
    if (!properties || !viewInfo) return;
    // With a theme under desktop composition, the open popup's button is shown pressed even when
    // KeepButtonDownWhileOpen is off.
    const bool composition = viewInfo->UsesTheme && IsDwmCompositionEnabled();
    const bool open = IsPopupOpen || IsHotAndOpen;
    for (int i = 0; i < viewInfo->ButtonCount(); ++i) {
        TcxEditButtonViewInfo* info = viewInfo->Button(i);
        // Only the drop-down button is touched, and a disabled one keeps its state.
        if (info->Data.CollectionIndex != DropDownButtonIndex || info->Data.State == ebsDisabled) continue;
        if (open && (properties->KeepButtonDownWhileOpen() || composition)) {
            info->Data.State = ebsPressed;
        } else if (IsHotAndOpen && info->Data.State == ebsSelected) {
            // No hot tracking of the button while the popup is open under the mouse.
            info->Data.State = ebsNormal;
        }
    }
}

int TcxCustomDropDownEditViewData::GetNativeState(uint8_t state) {
    const int native = TcxCustomTextEditViewData::GetNativeState(state);
    auto* properties = dynamic_cast<TcxCustomTextEditProperties*>(Properties);
    const bool focusedLook = native == 3 || native == 5;
    // Any other native state, an open popup or an editing style other than tesFixedList keeps the
    // base answer; a native 3 without cxEditStateHot gives 1, with it 2.
    if (!focusedLook || IsPopupOpen || !properties || properties->GetEditingStyle() != tesFixedList) return native;
    return state & cxEditStateHot ? 2 : 1;
}
