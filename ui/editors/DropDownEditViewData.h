#pragma once
// The drop-down editor's layout step: the drop-down button drawn pressed while the popup is open
// (when the properties keep it down, or under desktop composition), no hot tracking of it while
// the popup is open under the mouse, and the fixed-list look of a closed editor.
//
// A closed fixed list never shows the native focused look (GetNativeState: hot or normal).
#include "ui/editors/TextEditViewData.h"

class TcxCustomDropDownEditViewData : public TcxCustomTextEditViewData {
public:
    VZ_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    static TcxCustomEditViewDataClass Class() { return ClassOf<TcxCustomDropDownEditViewData>(); }

    // Filled by the editor.
    bool IsPopupOpen = false;
    bool IsHotAndOpen = false;
    int DropDownButtonIndex = 0;

    void CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button, TShiftState shift,
                         TcxCustomEditViewInfo* viewInfo, bool isMouseEvent) override;
    // A closed fixed list never shows the native focused look: hot under the mouse, else normal.
    int GetNativeState(uint8_t state) override;
};
