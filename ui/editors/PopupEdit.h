#pragma once
// The popup edit: a drop-down editor whose popup shows any control of the form (PopupControl).
// The control is borrowed into the popup while it is open and given back afterwards with its
// parent, alignment, bounds, visibility and, for a form, its border style.
//
// The borrowed control and its saved parent are watched by free notification, and exactly that
// control is given back.
#include <memory>

#include "ui/editors/DropDownEdit.h"

class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
public:
    VZ_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
    explicit TcxCustomPopupEditProperties(TPersistent* owner = nullptr);
    ~TcxCustomPopupEditProperties() override;

    // Not owned; becomes nullptr when the control is destroyed.
    TControl* PopupControl() const { return popupControl_; }
    void SetPopupControl(TControl* value);

    bool PopupTakesFocus() override { return true; }
    TClass PopupWindowClass() override;
    void Assign(TPersistent* source) override;
    TClass EditClass() const override; // TcxPopupEdit

protected:
    void HandleFreeNotification(TComponent* component) override;

private:
    TControl* popupControl_ = nullptr;
};

// The published popup edit settings.
class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
public:
    VZ_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)
    explicit TcxPopupEditProperties(TPersistent* owner = nullptr) : TcxCustomPopupEditProperties(owner) {}
};

// The 3-D frame of the popup edit: two raised edges, a clInactiveBorder ring and a clBtnFace ring.
class TcxPopupEditPopupWindowViewInfo : public TcxCustomEditPopupWindowViewInfo {
public:
    VZ_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
    void DrawBorder(TcxCanvas& canvas, TRect& rect) override;
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
public:
    VZ_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
    explicit TcxPopupEditPopupWindow(TComponent* owner);
};

class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
public:
    VZ_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)
    explicit TcxCustomPopupEdit(TComponent* owner) : TcxCustomPopupEdit(owner, false) {}
    TcxCustomPopupEdit(TComponent* owner, bool isInplace);
    ~TcxCustomPopupEdit() override;

    TcxCustomPopupEditProperties* ActiveProperties();
    // The control in the popup now (nullptr when none is borrowed).
    TControl* BorrowedControl() const { return borrowed_; }
    // Closes from code: the reason is kept and the popup's own close request posted.
    void RequestClose(uint8_t reason) { PostClosePopup(reason); }

    bool CanDropDown() override;
    void InitPopup() override;
    TWinControl* GetPopupFocusControl() override;
    TSize GetPopupContentSize() override;
    void PlacePopupContent(const TRect& clientRect) override;
    void PreparePopup() override;

protected:
    TClass PropertiesClass() override { return TcxCustomPopupEditProperties::StaticClass(); }
    void AfterPopupClosed() override;

private:
    // Puts the borrowed control back as it was (hidden and without parent when its parent is gone).
    void GiveBack();
    void Forget(TComponent* component);

    std::unique_ptr<TcxFreeNotificator> watch_;
    TControl* borrowed_ = nullptr;
    TWinControl* savedParent_ = nullptr;
    bool savedHadParent_ = false;
    TAlign savedAlign_ = alNone;
    TRect savedBounds_{};
    bool savedVisible_ = false;
    bool savedIsForm_ = false;
    TFormBorderStyle savedBorderStyle_ = bsNone;
};

// The published popup edit.
class TcxPopupEdit : public TcxCustomPopupEdit {
public:
    VZ_CLASS(TcxPopupEdit, TcxCustomPopupEdit)
    using TcxCustomPopupEdit::TcxCustomPopupEdit;
    TcxPopupEditProperties* Properties();

protected:
    TClass PropertiesClass() override { return TcxPopupEditProperties::StaticClass(); }
};
