#include "ui/editors/DropDownEditViewData.h"

void TcxCustomDropDownEditViewData::CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button,
                                                    TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                                    bool isMouseEvent) {
    TcxCustomTextEditViewData::CalculateLayout(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
}
