#pragma once
// The spin editor's layout and drawing: the spin buttons placed by their position (beside each
// other at the right, split between both ends, or stacked), the fast buttons beside them, and
// the buttons drawn as the "Spin" theme's parts, as a skin's spin buttons or as arrows in frames
// whose edges follow each button's place.
//
// Every spin button is placed when the base asks for the last one. A skin draws the spin kinds 4 to
// 7; arrows in frames follow the shape tables (SpinButtonShape). A fast button is half as wide
// again, MulDiv(W, 3, 2), without an extra pixel for an odd width (with a skin: 3W/2 plus the
// parity of the element's minimum height).
#include "ui/editors/SpinEditProperties.h"
#include "ui/editors/TextEditViewData.h"
#include "ui/editors/TextEditViewInfo.h"

// The frame shape of a spin button (which edges it draws) by its button style, place and count.
int SpinButtonShape(TcxSpinEditButtonsPosition position, bool hotFlat, int buttonCount, int index);

class TcxSpinEditViewInfo : public TcxCustomTextEditViewInfo {
public:
    VZ_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
    static TcxContainerViewInfoClass Class();

    // The arrow size of the plain look.
    int ArrowSize = 0;
    TcxSpinEditButtonsPosition Position = sbpVert;
    // The buttons are the "Spin" theme's parts.
    bool NativeSpin = false;
    // The line between the themed increment and decrement buttons (none when From equals To).
    TPoint DelimiterFrom{};
    TPoint DelimiterTo{};

    bool IsButtonCustomDrawn() const;
    void RenderButton(TcxCanvas& canvas, int index) override;
    void DrawContainer(TcxCanvas& canvas) override;
    void AssignFromViewInfo(TcxContainerViewInfo* other) override;
    void ShiftRects(int dx, int dy) override;

private:
    void DrawHotFlatFrame(TcxCanvas& canvas, int index, TRect& rect, TColor& background, TColor& text);
    // False when the button is not hot or pressed beside a border (the common frame applies).
    bool DrawUltraFlatEdges(TcxCanvas& canvas, int index, TRect& rect, TColor& background);
    void DrawSpinArrows(TcxCanvas& canvas, int index, const TRect& content, TColor text);
};

class TcxSpinEditViewData : public TcxCustomTextEditViewData {
public:
    VZ_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData)
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    static TcxCustomEditViewDataClass Class() { return ClassOf<TcxSpinEditViewData>(); }

    // The metrics of the last placement (for tests and the drawing).
    int HorzButtonWidth = 0; // W
    int FastButtonWidth = 0; // Wf
    int ArrowSize = 0;       // Ar

    void CalculateButtonStates(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, TPoint p,
                               TShiftState shift, bool isMouseEvent) override;
    void FillButtonViewInfo(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, int index,
                            TcxEditButton* button, int collectionIndex) override;
    void PlaceButton(TcxCustomEditViewInfo* viewInfo, int index, TRect& rest, int width) override;
    void DistributeButtonWidths(TcxCustomEditViewInfo* viewInfo, int totalWidth, int extraWidth) override;
    bool IsButtonWidthFixed(int index) override;
    bool ShowsButtonPressed(int index) override;
    bool CanButtonTrackMouse(int index) override;
    void CalcNativeButtonPart(TcxEditButtonViewInfo* button) override;

private:
    TcxSpinEditButtonsPosition Position() const;
    bool IsNativeSpin() const;
    int PressedCode() const;
    TcxCanvas* canvas_ = nullptr;
};
