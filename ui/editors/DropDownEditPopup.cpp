#include "ui/editors/DropDownEditPopup.h"

#include "ui/editors/DropDownEdit.h"

void TcxCustomEditPopupWindowViewInfo::Calculate(const TRect& bounds) { ClientRect = bounds; }
void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas&, TRect&) {}
int TcxCustomEditPopupWindowViewInfo::GetBorderExtent() { return 0; }
int TcxCustomEditPopupWindowViewInfo::GetClientExtent() { return 0; }
int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() { return 0; }
TcxPopupSizingHit TcxCustomEditPopupWindowViewInfo::HitTestSizing(TPoint) { return pshNone; }
TRect TcxCustomEditPopupWindowViewInfo::GetBordersWidth() { return {}; }
void TcxCustomEditPopupWindowViewInfo::DrawContainer(TcxCanvas&) {}
void TcxCustomEditPopupWindowViewInfo::DrawSysPanel(TcxCanvas&) {}
void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas&) {}
void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas&) {}

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TComponent* owner)
    : TcxCustomPopupWindow(dynamic_cast<TControl*>(owner)),
      popupViewInfo_(std::make_unique<TcxCustomEditPopupWindowViewInfo>()) {}
TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() = default;
TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const {
    return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}
void TcxCustomEditPopupWindow::CalculatePopupViewInfo() {}
void TcxCustomEditPopupWindow::ForwardChar(char) {}
TSize TcxCustomEditPopupWindow::GetMinSize() { return {0, 0}; }
void TcxCustomEditPopupWindow::FitToContent() {}
TPoint TcxCustomEditPopupWindow::ComputePopupPosition() { return TcxCustomPopupWindow::ComputePopupPosition(); }
bool TcxCustomEditPopupWindow::AdjustsToWorkArea() { return true; }
void TcxCustomEditPopupWindow::CalculateViewInfo() { TcxCustomPopupWindow::CalculateViewInfo(); }
TRect TcxCustomEditPopupWindow::CalcContentRect() { return TcxCustomPopupWindow::CalcContentRect(); }
void TcxCustomEditPopupWindow::CloseOnModalResult() { TcxCustomPopupWindow::CloseOnModalResult(); }
bool TcxCustomEditPopupWindow::CanResize(int& w, int& h) { return TcxCustomPopupWindow::CanResize(w, h); }
void TcxCustomEditPopupWindow::AlignControls(TControl*, TRect&) {}
void TcxCustomEditPopupWindow::SetPopupRegion() {}
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& rect) { TcxCustomPopupWindow::AdjustClientRect(rect); }
void TcxCustomEditPopupWindow::PaintWindow(HDC dc) { TcxCustomPopupWindow::PaintWindow(dc); }
void TcxCustomEditPopupWindow::CreateHandle() { TcxCustomPopupWindow::CreateHandle(); }
LRESULT TcxCustomEditPopupWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return TcxCustomPopupWindow::WndProc(message, wParam, lParam);
}
void TcxCustomEditPopupWindow::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
    TcxCustomPopupWindow::MouseDown(b, s, x, y);
}
void TcxCustomEditPopupWindow::MouseMove(TShiftState s, int x, int y) { TcxCustomPopupWindow::MouseMove(s, x, y); }
void TcxCustomEditPopupWindow::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
    TcxCustomPopupWindow::MouseUp(b, s, x, y);
}
void TcxCustomEditPopupWindow::KeyDown(WORD& key, TShiftState shift) { TcxCustomPopupWindow::KeyDown(key, shift); }
void TcxCustomEditPopupWindow::DoClosePopup(int) {}
TRect TcxCustomEditPopupWindow::SizingBounds(TPoint) { return BoundsRect(); }
void TcxCustomEditPopupWindow::UpdateCloseButtonState(TPoint, bool, bool) {}
