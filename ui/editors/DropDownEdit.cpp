#include "ui/editors/DropDownEdit.h"

void TcxCustomDropDownInnerEdit::WndProc(TMessage& message) { TcxCustomInnerTextEdit::WndProc(message); }

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* owner, bool isInplace)
    : TcxCustomMaskEdit(owner, isInplace) {}
TcxCustomDropDownEdit::~TcxCustomDropDownEdit() = default;
TcxCustomDropDownEditProperties* TcxCustomDropDownEdit::ActiveProperties() {
    return static_cast<TcxCustomDropDownEditProperties*>(GetEffectiveProperties());
}
bool TcxCustomDropDownEdit::DroppedDown() { return IsPopupOpen(); }
void TcxCustomDropDownEdit::SetDroppedDown(bool) {}
void TcxCustomDropDownEdit::CloseUp(uint8_t) {}
void TcxCustomDropDownEdit::CreatePopupWindow() {}
void TcxCustomDropDownEdit::FireCloseUpEvents() {}
void TcxCustomDropDownEdit::FinalizePopup() {}
void TcxCustomDropDownEdit::InitPopup() {}
void TcxCustomDropDownEdit::FirePopupEvents() {}
void TcxCustomDropDownEdit::DoDropDown() {}
TWinControl* TcxCustomDropDownEdit::GetPopupFocusControl() { return nullptr; }
void TcxCustomDropDownEdit::CopyPopupSettings() {}
void TcxCustomDropDownEdit::PreparePopup() {}
bool TcxCustomDropDownEdit::CanClosePopup() { return true; }
void TcxCustomDropDownEdit::PostClosePopup(uint8_t) {}
bool TcxCustomDropDownEdit::Focused() { return TcxCustomMaskEdit::Focused(); }
bool TcxCustomDropDownEdit::IsPopupOpen() { return popupWindow_ && popupWindow_->IsOpen(); }
bool TcxCustomDropDownEdit::DeactivateInplace() { return TcxCustomMaskEdit::DeactivateInplace(); }
void TcxCustomDropDownEdit::ActivateInplace(TcxCustomEditData*& d) { TcxCustomMaskEdit::ActivateInplace(d); }
void TcxCustomDropDownEdit::ActivateByKey(char key, TcxCustomEditData*& d) { TcxCustomMaskEdit::ActivateByKey(key, d); }
void TcxCustomDropDownEdit::KeyPress(char& key) { TcxCustomMaskEdit::KeyPress(key); }
void TcxCustomDropDownEdit::PasteClipboardText() { TcxCustomMaskEdit::PasteClipboardText(); }
void TcxCustomDropDownEdit::InitializeEditor() { TcxCustomMaskEdit::InitializeEditor(); }
void TcxCustomDropDownEdit::SetUpInnerEdit() { TcxCustomMaskEdit::SetUpInnerEdit(); }
void TcxCustomDropDownEdit::HandleKeyDown(WORD& key, TShiftState shift) { TcxCustomMaskEdit::HandleKeyDown(key, shift); }
bool TcxCustomDropDownEdit::HandleKeyPress(char& key) { return TcxCustomMaskEdit::HandleKeyPress(key); }
void TcxCustomDropDownEdit::ButtonDown(int) {}
void TcxCustomDropDownEdit::PrepareTabExit(TShiftState) {}
bool TcxCustomDropDownEdit::IsClickKey(WORD key, TShiftState shift) { return TcxCustomMaskEdit::IsClickKey(key, shift); }
void TcxCustomDropDownEdit::DoExit() { TcxCustomMaskEdit::DoExit(); }
void TcxCustomDropDownEdit::HandleFocusLoss() { TcxCustomMaskEdit::HandleFocusLoss(); }
void TcxCustomDropDownEdit::MouseDown(TMouseButton b, TShiftState s, int x, int y) { TcxCustomMaskEdit::MouseDown(b, s, x, y); }
bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState s, int d, TPoint p) { return TcxCustomMaskEdit::DoMouseWheel(s, d, p); }
TcxContainerStyleValues TcxCustomDropDownEdit::GetUnsupportedStyleValues() { return TcxCustomMaskEdit::GetUnsupportedStyleValues(); }
void TcxCustomDropDownEdit::DestroyWindowHandle() { TcxCustomMaskEdit::DestroyWindowHandle(); }
void TcxCustomDropDownEdit::FillViewData(TcxCustomEditViewData* v) { TcxCustomMaskEdit::FillViewData(v); }
void TcxCustomDropDownEdit::WndProc(TMessage& m) { TcxCustomMaskEdit::WndProc(m); }
void TcxCustomDropDownEdit::AfterPopupClosed() {}
void TcxCustomDropDownEdit::HandlePopupClosed(TObject*) {}
void TcxCustomDropDownEdit::HandlePopupShown(TObject*) {}
void TcxCustomDropDownEdit::SetupPopupWindow() {}
bool TcxCustomDropDownEdit::IsDropDownKey(WORD, TShiftState) { return false; }
void TcxCustomDropDownEdit::OpenPopup() {}
void TcxCustomDropDownEdit::RunOpenRequest() {}
