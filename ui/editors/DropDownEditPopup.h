#pragma once
// The drop-down editors' popup window: frame, shadow and region, the optional system panel with
// its size grip and close button, the minimum size, and resizing by the user (with a size frame or
// live). Its view info lays the frame out for a size and draws it.
//
// The view info's Calculate is pure, so tables test it on a DIB; descendants give their own view
// info with SetPopupViewInfo. The popup makes its window itself and so calls the platform form's
// UpdateLayeredAttributes for the looks PreparePopup gave it. With native style the system panel
// draws the "ScrollBar" size box (part 10) and the "Window" small close button (part 19) in the
// button's state, and their true sizes count in the panel's height; with a skin the skin's grip is
// drawn pointing to the bottom-right and turned to its corner (RotateBitmap), and a close button
// without a theme is the painter's PaintFilterCloseButton. CS_DROPSHADOW goes on the window class
// only for a native popup on the composed desktop, which Wine never reports, so that branch is not
// tested.
#include <functional>
#include <memory>

#include "ui/core/PopupWindow.h"
#include "ui/core/LookAndFeel.h"
#include "ui/editors/framework/ContainerPopup.h"
#include "ui/editors/framework/EditStyles.h"

class TcxCustomDropDownEdit;

// What HitTestSizing answers: no sizing, an edge, or a corner.
enum TcxPopupSizingHit {
    pshNone,
    pshLeft,
    pshTop,
    pshRight,
    pshBottom,
    pshTopLeft,
    pshTopRight,
    pshBottomLeft,
    pshBottomRight
};

// Draws the border into bounds and reports its width; handled False leaves the standard border.
using TcxCustomDrawBorderEvent =
    std::function<void(TObject* Sender, TcxCanvas& Canvas, const TRect& Bounds, bool& Handled, int& BorderWidth)>;

// The close button's states.
constexpr int cxPopupCloseButtonNormal = 1;
constexpr int cxPopupCloseButtonHot = 2;
constexpr int cxPopupCloseButtonPressed = 3;

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
public:
    VZ_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)

    // The popup window's switches, copied at each calculation.
    TcxEditPopupBorderStyle BorderStyle = epbsDefault;
    bool ClientEdge = false;
    bool NativeStyle = false;
    bool Shadow = false;
    bool Sizeable = false;
    bool SysPanel = false;
    bool ShowCloseButton = true;
    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: where the size grip sits.
    int Corner = 3;
    int CloseButtonState = cxPopupCloseButtonNormal;
    int CloseButtonThemedState = 1;
    TRect CloseButtonRect{};
    TRect SizeGripRect{};
    // The grip's share of the system panel (filled, the grip image in its corner).
    TRect SizeGripArea{};
    TRect SysPanelRect{};
    int SysPanelHeight = 0;
    // A larger system-panel height asked for (0: none).
    int MinSysPanelHeight = 0;
    int ScrollBarSize = 0;
    TcxLookAndFeelKind PainterKind = lfFlat;
    TcxCustomLookAndFeelPainterClass Painter = nullptr;
    // The window's client rectangle: frame, shadow and panel excluded.
    TRect ClientRect{};
    TcxCustomDrawBorderEvent OnCustomDrawBorder;

    // Lays everything out for bounds (the window's client area, shadow included).
    virtual void Calculate(const TRect& bounds);
    virtual void DrawBorder(TcxCanvas& canvas, TRect& rect);
    // The frame width of BorderStyle (and a custom border's).
    virtual int GetBorderExtent();
    // The client edge's width.
    virtual int GetClientExtent();
    // The system panel's height: the system's scroll-bar and caption-button heights, with native
    // style the themed close button's and size grip's, or the larger height asked for.
    virtual int GetSysPanelHeight();
    // The true sizes of the themed close button and size grip; False when the theme cannot tell.
    static bool ThemedCloseButtonSize(TSize& size);
    static bool ThemedSizeGripSize(TSize& size);
    // Where sizing starts at p (client coordinates of the window).
    virtual TcxPopupSizingHit HitTestSizing(TPoint p);

    // Left, top, right and bottom room of frame, client edge, shadow and panel.
    TRect GetBordersWidth();
    void DrawContainer(TcxCanvas& canvas) override;

protected:
    virtual void DrawSysPanel(TcxCanvas& canvas);
    virtual void DrawSizeGrip(TcxCanvas& canvas);
    virtual void DrawCloseButton(TcxCanvas& canvas);

private:
    int customBorderWidth_ = -1;
};

// The popup look and feel follows the editor's style; it tells its listeners of changes of kind,
// native style or skin name only.
class TcxEditPopupControlLookAndFeel : public TcxLookAndFeel {
public:
    VZ_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)
    explicit TcxEditPopupControlLookAndFeel(TPersistent* owner = nullptr) : TcxLookAndFeel(owner) {}
};

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
public:
    VZ_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
    // owner: the drop-down editor (any control works for a bare popup).
    explicit TcxCustomEditPopupWindow(TComponent* owner);
    ~TcxCustomEditPopupWindow() override;

    // The drop-down editor this popup belongs to (nullptr for another owner).
    TcxCustomDropDownEdit* Edit() const;

    // --- switches (the editor copies them before each opening)
    bool InSetup = false;
    bool AutoSize = true;
    TcxEditPopupBorderStyle BorderStyle = epbsDefault;
    bool ClientEdge = false;
    bool ShowCloseButton = true;
    int MinHeight = 0;
    int MinWidth = 0;
    bool NativeStyle = false;
    int PopupHeight = 0;
    int PopupWidth = 0;
    bool Shadow = false;
    bool LiveResize = false;
    bool Sizeable = false;
    bool SysPanel = false;
    // The control focused when the popup shows (it takes the focus only when TakesFocus).
    TWinControl* PopupFocusControl = nullptr;

    TcxCustomEditPopupWindowViewInfo& PopupViewInfo() const { return *popupViewInfo_; }
    // The size frame while the user resizes (nullptr otherwise).
    TcxSizeFrame* SizeFrame() const { return sizeFrame_.get(); }
    bool Resizing() const { return resizing_; }

    virtual void CalculatePopupViewInfo();
    // Sends WM_CHAR with ch to the popup's focused window.
    virtual void ForwardChar(char ch);
    // The smallest size: the border extents, and with Sizeable and SysPanel also room for the close
    // button, the grip and 10 pixels.
    virtual TSize GetMinSize();

    // --- popup window overrides
    void FitToContent() override;
    TPoint ComputePopupPosition() override;
    bool AdjustsToWorkArea() override;
    void CalculateViewInfo() override;
    TRect CalcContentRect() override;
    void CloseOnModalResult() override;
    bool CanResize(int& newWidth, int& newHeight) override;
    void AlignControls(TControl* control, TRect& rect) override;
    // The window region: frame plus shadow, without the part of an upward popup's shadow that
    // lies over the editor.
    void SetPopupRegion();
    // CS_DROPSHADOW on the window class while a native popup shows on the composed desktop.
    void UpdateDropShadow();

protected:
    void AdjustClientRect(TRect& rect) override;
    void PaintWindow(HDC dc) override;
    void CreateHandle() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    using TcxCustomPopupWindow::WndProc;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    virtual void DoClosePopup(int reason);
    // A descendant's own view info, given in its constructor.
    void SetPopupViewInfo(std::unique_ptr<TcxCustomEditPopupWindowViewInfo> viewInfo) {
        popupViewInfo_ = std::move(viewInfo);
    }
    // The new bounds (screen) for a drag to the screen point p.
    TRect SizingBounds(TPoint p);

private:
    void UpdateCloseButtonState(TPoint p, bool pressed, bool released);

    std::unique_ptr<TcxCustomEditPopupWindowViewInfo> popupViewInfo_;
    std::unique_ptr<TcxSizeFrame> sizeFrame_;
    bool resizing_ = false;
    bool closeButtonPressed_ = false;
    TcxPopupSizingHit sizingHit_ = pshNone;
    TPoint sizingStart_{};
    TRect sizingStartBounds_{};
    TRect sizingBounds_{};
};
