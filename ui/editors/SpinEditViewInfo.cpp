/*
 * Lays out and paints the spin editor's buttons. During a layout pass, TcxSpinEditViewData works
 * out the button rectangles for the three positions (with or without fast buttons), their theme
 * parts, and the delimiter line between a themed pair. CalculateButtonStates keeps canvas_ only
 * for the length of the base pass, so that PlaceButton can measure text in it. TcxSpinEditViewInfo
 * holds the results (arrow size, position, native flag, delimiter) and draws each button with the
 * theme, a skin painter or classic frames. For classic frames, it picks the edges from the shape
 * number SpinButtonShape returns.
 */
#include "ui/editors/SpinEditViewInfo.h"

#include <algorithm>

#include "ui/core/ThemeManager.h"
#include "ui/core/ThemeBinding.h"
#include "ui/editors/SpinEdit.h"
#include "ui/editors/framework/EditPaintUtils.h"

namespace {

bool IsIncreasing(int index) {
    return index == spbIncrement || index == spbFastIncrement;
}

bool IsFast(int index) {
    return index == spbFastDecrement || index == spbFastIncrement;
}

// An empty or inverted overlap comes back as a default TRect.
TRect Intersection(const TRect& a, const TRect& b) {
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return TRect{};
    return r;
}

// Edges of DrawRectEdges.
constexpr int eLeft = 1, eTop = 2, eRight = 4, eBottom = 8;

} // namespace

// Example: two buttons, sbpVert, flat style and the increment button give row 1, column 2 and
// shape 5. DrawUltraFlatEdges then draws the bottom edge, plus the left one unless the button sits
// at the inner left edge.
int SpinButtonShape(TcxSpinEditButtonsPosition position, bool hotFlat, int buttonCount, int index) {
    // Rows: decrement and increment of two buttons, of four, fast decrement, fast increment;
    // columns: sbpHorzLeftRight, sbpHorzRight, sbpVert.
    static const int hotFlatShapes[6][3] = {{1, 3, 7}, {3, 2, 6}, {1, 2, 5}, {3, 2, 4}, {0, 3, 3}, {2, 2, 2}};
    static const int flatShapes[6][3] = {{0, 1, 6}, {2, 2, 5}, {1, 1, 4}, {1, 1, 3}, {0, 1, 1}, {2, 2, 2}};
    int row = 0;
    if (IsFast(index))
        row = index == spbFastDecrement ? 4 : 5;
    else
        row = (buttonCount > 2 ? 2 : 0) + (index == spbIncrement ? 1 : 0);
    // The position's enum value indexes the column directly, so the enum order must match the
    // table columns.
    return (hotFlat ? hotFlatShapes : flatShapes)[row][position];
}

// ---------------------------------------------------------------------------------------------
// TcxSpinEditViewData

TcxSpinEditButtonsPosition TcxSpinEditViewData::Position() const {
    auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(Properties);
    // Without spin properties, the layout uses sbpVert, the same default as TcxSpinEditButtons.
    return spin ? spin->SpinButtons()->Position() : sbpVert;
}

bool TcxSpinEditViewData::IsNativeSpin() const {
    return Style && IsNativeThemeActive(Style->LookAndFeel().NativeStyle(), totSpin);
}

int TcxSpinEditViewData::PressedCode() const {
    auto* spin = dynamic_cast<TcxCustomSpinEdit*>(Edit);
    return spin ? spin->PressedCode() : 0;
}

bool TcxSpinEditViewData::ShowsButtonPressed(int index) {
    // PressedCode counts from 1, where 0 means nothing is pressed. So button i shows as pressed
    // when the code is i + 1.
    return PressedCode() == index + 1;
}

bool TcxSpinEditViewData::CanButtonTrackMouse(int index) {
    (void)index;
    // While any button is held, no button tracks the mouse until the press ends.
    return PressedCode() == 0;
}

void TcxSpinEditViewData::CalculateButtonStates(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, TPoint p,
                                                TShiftState shift, bool isMouseEvent) {
    // canvas_ is valid only during the base pass, where PlaceButton reads it for native metrics.
    // It is cleared afterwards so no stale pointer remains.
    canvas_ = &canvas;
    if (auto* spin = dynamic_cast<TcxSpinEditViewInfo*>(viewInfo)) {
        spin->Position = Position();
        // The delimiter and the native flag are cleared before the base pass, so a layout with
        // fewer than two buttons keeps them cleared.
        spin->DelimiterFrom = spin->DelimiterTo = TPoint{};
        spin->NativeSpin = false;
    }
    TcxCustomTextEditViewData::CalculateButtonStates(canvas, viewInfo, p, shift, isMouseEvent);
    canvas_ = nullptr;
    auto* spin = dynamic_cast<TcxSpinEditViewInfo*>(viewInfo);
    if (!spin || viewInfo->ButtonCount() < 2) return;
    spin->ArrowSize = ArrowSize;
    spin->NativeSpin = NativeLook && IsNativeSpin();
    if (!spin->NativeSpin || spin->IsButtonCustomDrawn()) return;
    const TRect& decrement = viewInfo->Button(spbDecrement)->Bounds;
    const TRect& increment = viewInfo->Button(spbIncrement)->Bounds;
    // sbpHorzRight gets a vertical line at the decrement button's right edge, and sbpVert a
    // horizontal line along the increment button's bottom. sbpHorzLeftRight gets none because its
    // buttons sit at opposite ends.
    if (spin->Position == sbpHorzRight) {
        spin->DelimiterFrom = TPoint{decrement.right, decrement.top};
        spin->DelimiterTo = TPoint{decrement.right, decrement.bottom - 1};
    } else if (spin->Position == sbpVert) {
        spin->DelimiterFrom = TPoint{increment.left, increment.bottom};
        spin->DelimiterTo = TPoint{increment.right - 1, increment.bottom};
    }
}

void TcxSpinEditViewData::FillButtonViewInfo(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, int index,
                                             TcxEditButton* button, int collectionIndex) {
    TcxCustomTextEditViewData::FillButtonViewInfo(canvas, viewInfo, index, button, collectionIndex);
    TcxEditButtonViewInfoData& data = viewInfo->Button(index)->Data;
    // In sbpHorzLeftRight, both decrement buttons are aligned to the left end.
    data.LeftAlignment =
        Position() == sbpHorzLeftRight && (index == spbDecrement || index == spbFastDecrement);
    data.NativeStyle = NativeLook && IsNativeSpin();
}

void TcxSpinEditViewData::PlaceButton(TcxCustomEditViewInfo* viewInfo, int index, TRect& rest, int width) {
    // Every button is placed at once, when the last one is asked for.
    if (index != VisibleButtonCount - 1) return;
    const int count = VisibleButtonCount;
    // With fewer than two visible buttons, the base places the button like an ordinary edit
    // button.
    if (count < 2) {
        TcxCustomTextEditViewData::PlaceButton(viewInfo, index, rest, width);
        return;
    }
    const TcxSpinEditButtonsPosition position = Position();
    auto* spinViewInfo = dynamic_cast<TcxSpinEditViewInfo*>(viewInfo);
    const bool native = NativeLook && IsNativeSpin();
    const bool customDrawn = spinViewInfo && spinViewInfo->IsButtonCustomDrawn();
    const bool fast = count >= 4;
    TRect r = rest;

    // Metrics.
    const int w1 = width;
    const int height = r.bottom - r.top;
    // The arrow is sized for a box 2 pixels wider than the button and half the height plus 2.
    ArrowSize = CalculateArrowSize(TSize{w1 + 2, height / 2 + 2}, apUp).cy;
    TcxCustomLookAndFeelPainterClass skin = SkinPainter();
    const TSize minSize = skin ? skin->GetEditButtonMinSize() : TSize{0, 0};
    // The plain width follows the arrow size, so ArrowSize 4 gives 13.
    int w = 4 * ArrowSize - 3;
    if (native && canvas_) {
        if (viewInfo->DrawFont) canvas_->AssignFont(*viewInfo->DrawFont);
        const TRect margins = CalcEditSize(*canvas_, viewInfo);
        const TRect border = GetNativeBorderExtent();
        // The native width is half the text-based height h, rounded up, so h = 17 gives 9.
        const int h = SumContentOffsets().cy + canvas_->MeasureTextHeight("Zg") + margins.top +
                      margins.bottom - border.top - border.bottom - 1;
        w = h / 2 + h % 2;
    } else if (skin) {
        w = minSize.cy / 2 + ArrowSize;
    }
    // The fast buttons are half as wide again (no extra pixel for an odd width).
    const int wf = skin && !native ? 3 * w / 2 + minSize.cy % 2 : MulDiv(w, 3, 2);
    HorzButtonWidth = w;
    FastButtonWidth = wf;
    // d trims one pixel off the bottom of several buttons under native DWM composition. dl leaves
    // a one-pixel gap between the increment button and its neighbour in native look.
    const int d = native && IsDwmCompositionEnabled() && !customDrawn ? 1 : 0;
    const int dl = native && !customDrawn ? 1 : 0;

    TRect bounds[4]{};
    // Placement works from the right. The fast increment goes at the far right, then the main
    // pair, and, except in sbpHorzLeftRight, the fast decrement to their left.
    if (fast) {
        bounds[spbFastIncrement] = TRect{r.right - wf, r.top, r.right, r.bottom - d};
        r.right = bounds[spbFastIncrement].left;
    }
    if (position == sbpVert) {
        // The stacked pair uses the width passed in, not w. With height 20 and dl 1, the increment
        // button takes the top 9 rows and the decrement starts 10 rows down.
        bounds[spbIncrement] = TRect{r.right - w1, r.top, r.right, r.top + (r.bottom - r.top - dl) / 2};
        bounds[spbDecrement] = TRect{r.right - w1, bounds[spbIncrement].bottom + dl, r.right, r.bottom};
        r.right = bounds[spbDecrement].left;
        if (fast) {
            bounds[spbFastDecrement] = TRect{r.right - wf, r.top, r.right, r.bottom - d};
            r.right = bounds[spbFastDecrement].left;
        }
    } else {
        bounds[spbIncrement] = TRect{r.right - w, r.top, r.right, r.bottom - d};
        r.right = bounds[spbIncrement].left - dl;
        // In sbpHorzLeftRight the decrement buttons move to the left end of the remaining space,
        // with the fast decrement outermost.
        if (position == sbpHorzLeftRight) {
            if (fast) {
                bounds[spbFastDecrement] = TRect{r.left, r.top, r.left + wf, r.bottom - d};
                r.left = bounds[spbFastDecrement].right;
            }
            bounds[spbDecrement] = TRect{r.left, r.top, r.left + w, r.bottom - d};
            r.left = bounds[spbDecrement].right;
        } else {
            bounds[spbDecrement] = TRect{r.right - w, r.top, r.right, r.bottom};
            r.right = bounds[spbDecrement].left;
            if (fast) {
                bounds[spbFastDecrement] = TRect{r.right - wf, r.top, r.right, r.bottom - d};
                r.right = bounds[spbFastDecrement].left;
            }
        }
    }
    // The count is capped at 4 because only four rectangles exist.
    for (int i = 0; i < std::min(count, 4); ++i) {
        TcxEditButtonViewInfo* info = viewInfo->Button(i);
        info->Bounds = bounds[i];
        // Each button's visible part is clipped to the editor's bounds.
        info->Data.VisibleBounds = Intersection(bounds[i], BoundsRect);
    }
    // Group marks: the left group at the left end, the rest at the right.
    const bool leftGroup = position == sbpHorzLeftRight;
    // Only the sbpHorzLeftRight layout sets the left group marks here.
    if (leftGroup) {
        LeftGroupFirst = fast ? spbFastDecrement : spbDecrement;
        LeftGroupLast = spbDecrement;
        RightGroupFirst = spbIncrement;
        RightGroupLast = fast ? spbFastIncrement : spbIncrement;
    } else {
        RightGroupFirst = fast ? spbFastDecrement : spbDecrement;
        RightGroupLast = fast ? spbFastIncrement : spbIncrement;
    }
    // When the buttons take more than the space, the remaining rect is left with zero width rather
    // than negative.
    if (r.right < r.left) r.right = r.left;
    rest = r;
}

bool TcxSpinEditViewData::IsButtonWidthFixed(int index) {
    // The stacked decrement's width stays fixed while widths are distributed.
    return index == spbDecrement && Position() == sbpVert;
}

void TcxSpinEditViewData::DistributeButtonWidths(TcxCustomEditViewInfo* viewInfo, int totalWidth,
                                                 int extraWidth) {
    TcxCustomTextEditViewData::DistributeButtonWidths(viewInfo, totalWidth, extraWidth);
    if (Position() != sbpVert || viewInfo->ButtonCount() < 2) return;
    // The stacked pair keeps one column.
    TcxEditButtonViewInfo* decrement = viewInfo->Button(spbDecrement);
    const TcxEditButtonViewInfo* increment = viewInfo->Button(spbIncrement);
    // Because the bounds changed after the base distribution, the visible part is clipped again
    // below.
    decrement->Bounds.left = increment->Bounds.left;
    decrement->Bounds.right = increment->Bounds.right;
    decrement->Data.VisibleBounds = Intersection(decrement->Bounds, BoundsRect);
}

void TcxSpinEditViewData::CalcNativeButtonPart(TcxEditButtonViewInfo* button) {
    TcxEditButtonViewInfoData& data = button->Data;
    // Clearing these lets the non-native paths see NativePart 0, which RenderButton and
    // DrawContainer test.
    data.NativePart = 0;
    data.NativeState = 0;
    data.PartiallyTransparent = false;
    if (!NativeLook || !IsNativeSpin()) return;
    HTHEME theme = OpenCachedTheme(totSpin);
    if (!theme) return;
    // The collection holds exactly the spin buttons (0 down, 1 up, 2 fast down, 3 fast up).
    const int index = data.CollectionIndex;
    // Fast buttons use the horizontal parts even in sbpVert.
    const bool vertical = Position() == sbpVert && !IsFast(index);
    if (IsIncreasing(index))
        data.NativePart = vertical ? 1 : 3;
    else
        data.NativePart = vertical ? 2 : 4;
    static const int states[] = {4, 1, 3, 2}; // disabled, normal, pressed, hot
    // data.State indexes the table directly, so it must lie in 0..3.
    data.NativeState = states[data.State];
    data.PartiallyTransparent =
        dxUxTheme::IsThemeBackgroundPartiallyTransparent(theme, data.NativePart, data.NativeState) != FALSE;
}

// ---------------------------------------------------------------------------------------------
// TcxSpinEditViewInfo

TcxContainerViewInfoClass TcxSpinEditViewInfo::Class() {
    return []() -> std::unique_ptr<TcxContainerViewInfo> { return std::make_unique<TcxSpinEditViewInfo>(); };
}

bool TcxSpinEditViewInfo::IsButtonCustomDrawn() const {
    // Any one of the three handlers counts as custom drawing, which turns off the native
    // delimiter.
    return OnDrawButtonHandler || OnDrawButtonBackgroundHandler || OnDrawButtonBorderHandler;
}

void TcxSpinEditViewInfo::AssignFromViewInfo(TcxContainerViewInfo* other) {
    // The spin fields are copied only from another spin view info.
    TcxCustomTextEditViewInfo::AssignFromViewInfo(other);
    if (auto* spin = dynamic_cast<TcxSpinEditViewInfo*>(other)) {
        ArrowSize = spin->ArrowSize;
        Position = spin->Position;
        NativeSpin = spin->NativeSpin;
        DelimiterFrom = spin->DelimiterFrom;
        DelimiterTo = spin->DelimiterTo;
    }
}

void TcxSpinEditViewInfo::ShiftRects(int dx, int dy) {
    TcxCustomTextEditViewInfo::ShiftRects(dx, dy);
    // The delimiter moves with the other rects so it stays between the buttons.
    DelimiterFrom = TPoint{DelimiterFrom.x + dx, DelimiterFrom.y + dy};
    DelimiterTo = TPoint{DelimiterTo.x + dx, DelimiterTo.y + dy};
}

void TcxSpinEditViewInfo::DrawContainer(TcxCanvas& canvas) {
    TcxCustomTextEditViewInfo::DrawContainer(canvas);
    // No delimiter is drawn with fewer than two buttons, with an unthemed first button, in
    // sbpHorzLeftRight, or under custom drawing.
    if (ButtonCount() < 2 || Button(0)->Data.NativePart == 0 || Position == sbpHorzLeftRight ||
        IsButtonCustomDrawn())
        return;
    // Two equal ends with x at 0 mean that no delimiter was set.
    if (DelimiterFrom.x == DelimiterTo.x && DelimiterFrom.y == DelimiterTo.y && DelimiterFrom.x == 0) return;
    // The themed parts leave the line between them: it takes the editor's background.
    canvas.PushClipRegion();
    canvas.IntersectClip(InnerRect);
    // The ends are inclusive, hence the +1. From (50, 0) to (50, 19) fills the one-pixel-wide rect
    // 50, 0, 51, 20.
    const TRect line{DelimiterFrom.x, DelimiterFrom.y, DelimiterTo.x + 1, DelimiterTo.y + 1};
    FillRectByColor(canvas, line, FillColor);
    canvas.PopClipRegion();
}

void TcxSpinEditViewInfo::RenderButton(TcxCanvas& canvas, int index) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    const TRect bounds = button->Bounds;
    const int spinIndex = data.CollectionIndex;
    // A themed button is drawn by the theme alone and skips every other path.
    if (data.NativePart != 0) {
        if (HTHEME theme = OpenCachedTheme(totSpin))
            dxUxTheme::DrawThemeBackground(theme, canvas.Handle(), data.NativePart, data.NativeState, &bounds,
                                           nullptr);
        return;
    }
    if (SkinPainter) {
        static const TcxButtonPaintState states[] = {bpsDisabled, bpsNormal, bpsPressed, bpsHot};
        int kind = IsIncreasing(spinIndex) ? 7 : 6; // spin right, spin left
        if (Position == sbpVert && !IsFast(spinIndex)) kind = IsIncreasing(spinIndex) ? 4 : 5; // up, down
        SkinPainter->PaintEditButton(&canvas, bounds, static_cast<TcxEditBtnKind>(kind), states[data.State]);
        return;
    }
    TRect backgroundRect = bounds;
    TRect contentRect = bounds;
    TColor background = data.BackgroundColor;
    TColor text = clBtnText;
    // Each frame path may shrink the background and content rects before filling them, and both
    // are skipped once they are empty.
    if (data.Style == btsHotFlat) {
        DrawHotFlatFrame(canvas, index, backgroundRect, background, text);
        contentRect = backgroundRect;
    } else if ((data.Style == btsUltraFlat || data.Style == btsOffice11) &&
               DrawUltraFlatEdges(canvas, index, backgroundRect, background)) {
        contentRect = backgroundRect;
    } else {
        DrawButtonFrameByStyle(canvas, index, backgroundRect, contentRect, background, text);
    }
    if (!IsRectEmpty(&backgroundRect)) FillButtonBackground(canvas, index, backgroundRect, background);
    if (!IsRectEmpty(&contentRect)) DrawSpinArrows(canvas, index, contentRect, text);
}

void TcxSpinEditViewInfo::DrawHotFlatFrame(TcxCanvas& canvas, int index, TRect& rect, TColor& background,
                                           TColor& text) {
    const TcxEditButtonViewInfoData& data = Button(index)->Data;
    GetHotFlatButtonColors(index, clBtnHighlight, background, text);
    int shadow = eLeft | eTop | eRight | eBottom;
    // The shape picks the edges drawn in the shadow colour, and the remaining edges take the
    // background colour. Shape 5, for example, shades right and bottom and paints left and top in
    // the background.
    switch (SpinButtonShape(Position, true, ButtonCount(), data.CollectionIndex)) {
    case 0:
        shadow = eLeft | eTop | eBottom;
        break;
    case 2:
    case 4:
        shadow = eTop | eRight | eBottom;
        break;
    case 5:
        shadow = eRight | eBottom;
        break;
    case 7:
        shadow = eLeft | eRight | eBottom;
        break;
    default: // 1, 3, 6
        break;
    }
    const int rest = (eLeft | eTop | eRight | eBottom) & ~shadow;
    DrawRectEdges(canvas, rect, shadow, clBtnShadow);
    DrawRectEdges(canvas, rect, rest, background);
}

bool TcxSpinEditViewInfo::DrawUltraFlatEdges(TcxCanvas& canvas, int index, TRect& rect, TColor& background) {
    const TcxEditButtonViewInfoData& data = Button(index)->Data;
    // Edges are drawn only for a pressed or selected button inside a bordered editor. Otherwise
    // this returns false and RenderButton falls back to DrawButtonFrameByStyle.
    const bool active = data.State == ebsPressed || data.State == ebsSelected;
    const bool hasBorder =
        InplaceMode ? (PaintFlagSet & cxEditPaintExternalBorder) != 0 : EditBorderStyle != ebsNone;
    if (!active || !hasBorder) return false;
    const bool office11 = data.Style == btsOffice11;
    background =
        data.Transparent ? data.BackgroundColor : GetFlatButtonColor(data.State == ebsPressed, office11);
    // A button touching the inner left edge leaves out its left edge, since the editor's border
    // already lies there.
    const bool atLeftEdge = rect.left <= InnerRect.left;
    int edges = 0;
    switch (SpinButtonShape(Position, false, ButtonCount(), data.CollectionIndex)) {
    case 0:
        edges = eRight;
        break;
    case 1:
        edges = atLeftEdge ? eRight : eLeft | eRight;
        break;
    case 2:
        edges = eLeft;
        break;
    case 3:
        edges = eLeft | eRight | eBottom;
        break;
    case 4:
        edges = eLeft | eTop | eRight;
        break;
    case 5:
        edges = atLeftEdge ? eBottom : eBottom | eLeft;
        break;
    default: // 6
        edges = atLeftEdge ? eTop : eTop | eLeft;
        break;
    }
    DrawRectEdges(canvas, rect, edges, GetHotBorderColor(office11));
    return true;
}

void TcxSpinEditViewInfo::DrawSpinArrows(TcxCanvas& canvas, int index, const TRect& content, TColor text) {
    const TcxEditButtonViewInfoData& data = Button(index)->Data;
    const int spinIndex = data.CollectionIndex;
    TcxArrowPointing direction = IsIncreasing(spinIndex) ? apRight : apLeft;
    // Only the stacked main pair points up and down, while fast buttons and horizontal layouts
    // point right and left.
    if (Position == sbpVert && !IsFast(spinIndex)) direction = IsIncreasing(spinIndex) ? apUp : apDown;
    const int extra = IsFast(spinIndex) ? 1 : 0;
    const bool pressed = data.State == ebsPressed;
    // A disabled arrow is drawn twice: in highlight offset by one pixel, then in shadow on top,
    // giving an embossed look.
    if (data.State == ebsDisabled) {
        TRect shadow = content;
        OffsetRect(&shadow, 1, 1);
        DrawArrows(canvas, ArrowSize, shadow, clBtnHighlight, false, extra, direction);
        DrawArrows(canvas, ArrowSize, content, clBtnShadow, false, extra, direction);
        return;
    }
    DrawArrows(canvas, ArrowSize, content, text, pressed, extra, direction);
}

// ---------------------------------------------------------------------------------------------
// The properties' layout companions

TcxCustomEditViewDataClass TcxCustomSpinEditProperties::ViewDataClass() const {
    return TcxSpinEditViewData::Class();
}

TcxContainerViewInfoClass TcxCustomSpinEditProperties::ViewInfoClass() const {
    return TcxSpinEditViewInfo::Class();
}
