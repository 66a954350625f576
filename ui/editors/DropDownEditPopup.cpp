/*
 * Lays out, paints and resizes the popup window of a drop-down editor: an optional shadow, a
 * border, a system panel holding a size grip and a close button, an optional client edge, and the
 * client area. The window copies its current properties into a view-info object through
 * CalculatePopupViewInfo before each layout, hit test and paint. Calculate turns the outer bounds
 * into rectangles, and DrawContainer paints from those same rectangles. ComputePopupPosition sets
 * Corner, which puts the panel at the top or bottom and the grip at the left or right. Mouse down
 * on the grip or an edge starts a captured drag, mouse move computes bounds through SizingBounds,
 * and mouse up applies them.
 */
#include "ui/editors/DropDownEditPopup.h"

#include <algorithm>

#include "ui/core/ControlServices.h"
#include "ui/core/StandardPainters.h"
#include "ui/core/ThemeBinding.h"
#include "ui/core/ThemeManager.h"
#include "ui/editors/DropDownEdit.h"

namespace {
// Theme parts of the system panel: the scroll bar's size box (right-aligned state) and the
// window's small close button.
constexpr int SbpSizeBox = 10;
constexpr int SzbRightAlign = 1;
constexpr int WpSmallCloseButton = 19;
// The window's frame sides in the active state; a popup has no caption, so its top side takes the
// bottom's image.
constexpr int WpFrameLeft = 7, WpFrameRight = 8, WpFrameBottom = 9, FsActive = 1;

// The true size of a theme part, or nothing when the theme does not open or cannot tell.
bool ThemedPartSize(TdxThemedObjectType type, int part, int state, TSize& size) {
    HTHEME theme = OpenCachedTheme(type);
    SIZE value{};
    // On any failure size is left as it was, so callers keep their fallback values.
    if (!theme ||
        FAILED(dxUxTheme::GetThemePartSize(theme, GetSharedScreenCanvas()->Handle(), part, state, TS_TRUE, &value)))
        return false;
    size = TSize{value.cx, value.cy};
    return true;
}

// The grip points to the bottom-right as drawn; a quarter turn or a half turn brings it to the
// other corners.
TcxRotationAngle GripRotation(int corner) {
    // Indexed by corner & 3, so any int stays in range. Corner 3 (bottom-right) needs no turn,
    // corner 0 (top-left) a half turn, and corners 1 and 2 a quarter turn each way.
    static const TcxRotationAngle rotations[] = {ra180, raPlus90, raMinus90, ra0};
    return rotations[corner & 3];
}

// Shrinks each side by dx and dy, but never lets the width or height go negative. For example, a
// rect 6 wide deflated by 4 would end with right before left, so right is set to left and the
// width is 0.
TRect Deflated(TRect r, int dx, int dy) {
    InflateRect(&r, -dx, -dy);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// Corner numbering used throughout: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. The
// top corners put the panel at the top, and the left corners put the grip at the left.
bool PanelAtTop(int corner) { return corner == 0 || corner == 1; }
bool GripAtLeft(int corner) { return corner == 0 || corner == 2; }

// The themed window frame, width pixels wide, inside rect; False when the window theme does not
// open or one of its frame parts cannot be drawn.
bool DrawThemedWindowFrame(HDC dc, const TRect& rect, int width) {
    HTHEME theme = OpenCachedTheme(totWindow);
    if (!theme || width <= 0) return false;
    // Inner band limits are clamped so they never cross when the rect is thinner than two frame
    // widths. For example, with height 5 and width 4, inTop = top+4 and inBottom = max(top+1,
    // top+4) = top+4, so the side bands have zero height and are skipped.
    const int inTop = std::min<int>(rect.top + width, rect.bottom);
    const int inBottom = std::max<int>(rect.bottom - width, inTop);
    const struct {
        int part;
        RECT band;
    } sides[] = {
        {WpFrameBottom, {rect.left, rect.top, rect.right, inTop}},
        {WpFrameLeft, {rect.left, inTop, std::min<int>(rect.left + width, rect.right), inBottom}},
        {WpFrameRight, {std::max<int>(rect.right - width, rect.left), inTop, rect.right, inBottom}},
        {WpFrameBottom, {rect.left, inBottom, rect.right, rect.bottom}},
    };
    bool drawn = true;
    for (const auto& side : sides) {
        const RECT& band = side.band;
        // An empty band is skipped and does not count as a failure.
        if (band.right <= band.left || band.bottom <= band.top) continue;
        const HRESULT result = dxUxTheme::DrawThemeBackground(theme, dc, side.part, FsActive, &band, nullptr);
        // A failed side makes the result false, but the remaining sides are still drawn; the
        // caller then paints its plain frame over the whole band.
        drawn = drawn && SUCCEEDED(result);
    }
    return drawn;
}

} // namespace

// ---------------------------------------------------------------------------------------------
int TcxCustomEditPopupWindowViewInfo::GetBorderExtent() {
    // customBorderWidth_ is non-negative only after a custom-draw handler took over the border at
    // the last DrawBorder; otherwise it is -1 and the style decides.
    if (customBorderWidth_ >= 0) return customBorderWidth_;
    switch (BorderStyle) {
    case epbsSingle:
        return 1;
    case epbsFrame3D:
        // Matches the non-native drawing in DrawBorder: two one-pixel 3D edges plus two one-pixel
        // rings.
        return 4;
    case epbsFlat:
        // A native or skinned flat border is one frame of this width, while the plain flat border
        // is two one-pixel 3D edges.
        return NativeStyle || SkinPainter ? 1 : 2;
    default:
        return 0;
    }
}

int TcxCustomEditPopupWindowViewInfo::GetClientExtent() {
    // The client edge is the sunken ring drawn inside the border; 2 gives two rings in
    // DrawContainer and 1 gives one.
    if (!ClientEdge) return 0;
    if (NativeStyle || SkinPainter) return 2;
    switch (BorderStyle) {
    case epbsSingle:
    case epbsFrame3D:
        return 2;
    case epbsFlat:
        return 1;
    default:
        return 0;
    }
}

int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
    if (!SysPanel) return 0;
    // The panel is at least as tall as a horizontal scroll bar, a caption button and
    // MinSysPanelHeight; in the native unskinned style the themed button and grip can only make it
    // taller.
    int height = std::max({GetSystemMetric(SM_CYHSCROLL), GetSystemMetric(SM_CYSIZE), MinSysPanelHeight});
    if (NativeStyle && !SkinPainter) {
        TSize size;
        if (ShowCloseButton && ThemedCloseButtonSize(size)) height = std::max<int>(height, size.cy);
        if (Sizeable && ThemedSizeGripSize(size)) height = std::max<int>(height, size.cy);
    }
    return height;
}

bool TcxCustomEditPopupWindowViewInfo::ThemedCloseButtonSize(TSize& size) {
    return ThemedPartSize(totWindow, WpSmallCloseButton, cxPopupCloseButtonNormal, size);
}

bool TcxCustomEditPopupWindowViewInfo::ThemedSizeGripSize(TSize& size) {
    return ThemedPartSize(totScrollBar, SbpSizeBox, SzbRightAlign, size);
}

TRect TcxCustomEditPopupWindowViewInfo::GetBordersWidth() {
    // Thickness of everything around the client area on each side. For example, a Frame3D border
    // of 4 plus a client edge of 2 gives 6 on every side; a shadow adds cxShadowSize to the right
    // and bottom, and a 21-pixel panel is added to the top or bottom according to Corner.
    const int frame = GetBorderExtent() + GetClientExtent();
    TRect result{frame, frame, frame, frame};
    if (Shadow) {
        result.right += cxShadowSize;
        result.bottom += cxShadowSize;
    }
    const int panel = GetSysPanelHeight();
    if (PanelAtTop(Corner))
        result.top += panel;
    else
        result.bottom += panel;
    return result;
}

void TcxCustomEditPopupWindowViewInfo::Calculate(const TRect& bounds) {
    // The vertical scroll bar width serves as the grip width here and as the sizing margin in
    // HitTestSizing.
    ScrollBarSize = GetSystemMetric(SM_CXVSCROLL);
    OuterRect = bounds;
    TRect frame = bounds;
    // The shadow takes a strip of the bounds on the right and bottom, outside the frame.
    if (Shadow) {
        frame.right -= cxShadowSize;
        frame.bottom -= cxShadowSize;
    }
    frame.right = std::max(frame.right, frame.left);
    frame.bottom = std::max(frame.bottom, frame.top);
    // A custom border reports its width once the handler ran at the last paint.
    const int border = GetBorderExtent();
    TRect inner = Deflated(frame, border, border);
    InnerRect = inner;
    SysPanelHeight = GetSysPanelHeight();
    SysPanelRect = {};
    SizeGripRect = SizeGripArea = CloseButtonRect = {};
    if (SysPanelHeight > 0) {
        // The panel is capped at the height inside the border, so it never overflows a small
        // popup.
        const int height = std::min<int>(SysPanelHeight, inner.bottom - inner.top);
        if (PanelAtTop(Corner)) {
            SysPanelRect = {inner.left, inner.top, inner.right, inner.top + height};
            inner.top += height;
        } else {
            SysPanelRect = {inner.left, inner.bottom - height, inner.right, inner.bottom};
            inner.bottom -= height;
        }
        // The line between the panel and the client area belongs to the panel.
        TRect panel = SysPanelRect;
        // The pixel taken off here is the separator line that DrawSysPanel paints on the
        // client-facing side.
        if (PanelAtTop(Corner))
            panel.bottom -= 1;
        else
            panel.top += 1;
        if (Sizeable) {
            // The grip area spans the panel height, and the grip itself is at most ScrollBarSize
            // tall, anchored to the outer edge. For example, with ScrollBarSize 17 and a 20-pixel
            // panel, the area is 17x20 and the grip 17x17.
            const int grip = std::min<int>(ScrollBarSize, panel.bottom - panel.top);
            SizeGripArea = GripAtLeft(Corner) ? TRect{panel.left, panel.top, panel.left + ScrollBarSize, panel.bottom}
                                              : TRect{panel.right - ScrollBarSize, panel.top, panel.right, panel.bottom};
            SizeGripRect = SizeGripArea;
            if (PanelAtTop(Corner))
                SizeGripRect.bottom = SizeGripRect.top + grip;
            else
                SizeGripRect.top = SizeGripRect.bottom - grip;
        }
        if (ShowCloseButton) {
            const int room = std::max(0, static_cast<int>(panel.bottom - panel.top));
            // The default button is the panel height less 4, which leaves a 2-pixel margin above
            // and below.
            TSize size{room - 4, room - 4};
            TSize themed;
            // The themed button keeps its own size, as far as the panel holds it.
            if (NativeStyle && !SkinPainter && ThemedCloseButtonSize(themed))
                size = TSize{std::min<int>(themed.cx, room), std::min<int>(themed.cy, room)};
            // If the panel is less than 4 pixels tall, the size would go negative; it is clamped
            // to 0, and DrawCloseButton then skips the empty rect.
            size.cx = std::max<LONG>(size.cx, 0);
            size.cy = std::max<LONG>(size.cy, 0);
            // Centred vertically in the panel. The button goes on the side opposite the grip,
            // inset 2 pixels from the panel edge.
            const int top = panel.top + (room - size.cy) / 2;
            if (GripAtLeft(Corner))
                CloseButtonRect = {panel.right - 2 - size.cx, top, panel.right - 2, top + size.cy};
            else
                CloseButtonRect = {panel.left + 2, top, panel.left + 2 + size.cx, top + size.cy};
        }
    }
    const int edge = GetClientExtent();
    // The client area is what remains after the border and panel, inset by the client edge;
    // ContentRect is the same rect.
    ClientRect = Deflated(inner, edge, edge);
    ContentRect = ClientRect;
}

void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas& canvas, TRect& rect) {
    // The handler gets the rect and the standard width. If it reports handled, its width (never
    // below 0) is stored so that the next Calculate lays out with it, and the rect is deflated by
    // that width.
    if (OnCustomDrawBorder) {
        bool handled = false;
        int width = GetBorderExtent();
        OnCustomDrawBorder(this, canvas, rect, handled, width);
        if (handled) {
            customBorderWidth_ = std::max(0, width);
            rect = Deflated(rect, customBorderWidth_, customBorderWidth_);
            return;
        }
    }
    // Resets the stored width so that the standard extents apply again when no handler takes over.
    customBorderWidth_ = -1;
    // On the composed desktop a native popup wears the themed window frame; where the theme cannot
    // draw it, the plain frame below covers the whole band.
    if (BorderStyle != epbsDefault && NativeStyle && !SkinPainter && IsDwmCompositionEnabled()) {
        const int width = GetBorderExtent();
        if (DrawThemedWindowFrame(canvas.Handle(), rect, width)) {
            rect = Deflated(rect, width, width);
            return;
        }
    }
    switch (BorderStyle) {
    case epbsSingle:
        canvas.DrawRectFrame(rect, SkinPainter ? SkinPainter->GetEditBorderColor(false) : TColor(clBtnText));
        rect = Deflated(rect, 1, 1);
        break;
    case epbsFlat:
    case epbsFrame3D:
        if (NativeStyle || SkinPainter) {
            const int width = GetBorderExtent();
            canvas.DrawRectFrame(rect, SkinPainter ? SkinPainter->GetEditBorderColor(false) : TColor(clBtnText),
                                 width);
            rect = Deflated(rect, width, width);
            break;
        }
        // The plain style draws two one-pixel 3D edges, and Frame3D adds two more one-pixel rings,
        // for the total of 4 that GetBorderExtent reports.
        canvas.Draw3DEdge(rect, false, true);
        rect = Deflated(rect, 1, 1);
        canvas.Draw3DEdge(rect, false, false);
        rect = Deflated(rect, 1, 1);
        if (BorderStyle == epbsFrame3D) {
            canvas.DrawRectFrame(rect, ClientEdge ? TColor(clInactiveBorder) : TColor(clBtnFace));
            rect = Deflated(rect, 1, 1);
            if (ClientEdge)
                canvas.DrawRectFrame(rect, clBtnFace);
            else
                canvas.Draw3DEdge(rect, true, true);
            rect = Deflated(rect, 1, 1);
        }
        break;
    default:
        break;
    }
}

void TcxCustomEditPopupWindowViewInfo::DrawContainer(TcxCanvas& canvas) {
    // Painting order is shadow, border, panel, client edge, then client fill; the frame is reduced
    // by the shadow exactly as in Calculate.
    TRect frame = OuterRect;
    if (Shadow) {
        frame.right -= cxShadowSize;
        frame.bottom -= cxShadowSize;
        DrawContainerShadow(canvas, frame);
    }
    TRect rect = frame;
    DrawBorder(canvas, rect);
    if (SysPanelHeight > 0) DrawSysPanel(canvas);
    const int edge = GetClientExtent();
    if (edge > 0) {
        // The edge rings lie just outside ClientRect, so the rect is inflated by the edge width;
        // the second ring sits one pixel further in when the edge is 2.
        TRect client = ClientRect;
        InflateRect(&client, edge, edge);
        canvas.Draw3DEdge(client, true, true);
        if (edge > 1) canvas.Draw3DEdge(Deflated(client, 1, 1), true, false);
    }
    canvas.FillRectColor(ClientRect, FillColor);
}

void TcxCustomEditPopupWindowViewInfo::DrawSysPanel(TcxCanvas& canvas) {
    canvas.FillRectColor(SysPanelRect, clBtnFace);
    // The one-pixel separator is the client-facing row that Calculate kept out of the grip and
    // button space.
    const int y = PanelAtTop(Corner) ? SysPanelRect.bottom - 1 : SysPanelRect.top;
    canvas.FillRectColor({SysPanelRect.left, y, SysPanelRect.right, y + 1}, clBtnShadow);
    if (Sizeable) DrawSizeGrip(canvas);
    if (ShowCloseButton) DrawCloseButton(canvas);
}

void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas& canvas) {
    // The whole grip area is filled first, because the grip rect can be shorter than the area.
    canvas.FillRectColor(SizeGripArea, clBtnFace);
    const int w = SizeGripRect.right - SizeGripRect.left, h = SizeGripRect.bottom - SizeGripRect.top;
    if (w <= 0 || h <= 0) return;
    if (SkinPainter) {
        // The skin's grip points to the bottom-right: it is turned to the grip's corner.
        const TcxRotationAngle rotation = GripRotation(Corner);
        const bool across = rotation == raPlus90 || rotation == raMinus90;
        // For a quarter turn the bitmap is made with swapped sides, so after rotation it is w by
        // h. For example, with w=17, h=20 and corner 1, the bitmap is painted 20x17 and then
        // turned to 17x20.
        TBitmap bitmap(across ? h : w, across ? w : h, pf32bit);
        TcxCanvas buffer(&bitmap.Canvas());
        SkinPainter->PaintSizeGrip(&buffer, Rect(0, 0, bitmap.Width(), bitmap.Height()), clBtnFace);
        buffer.RotateBitmap(&bitmap, rotation, false);
        canvas.CopyRectFrom(SizeGripRect, bitmap.Canvas(), Rect(0, 0, w, h));
        return;
    }
    // The system grip points to the bottom-right; it is drawn off screen and mirrored into the
    // grip's corner.
    HDC screen = canvas.Handle();
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT r{0, 0, w, h};
    FillRect(memory, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The themed size box is used only in the native style when the theme opens; otherwise the
    // classic frame-control grip is drawn.
    HTHEME theme = NativeStyle ? OpenCachedTheme(totScrollBar) : nullptr;
    if (theme)
        dxUxTheme::DrawThemeBackground(theme, memory, SbpSizeBox, SzbRightAlign, &r, nullptr);
    else
        DrawFrameControl(memory, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    const bool mirrorX = GripAtLeft(Corner), mirrorY = PanelAtTop(Corner);
    // Negative extents make StretchBlt mirror, starting from the far pixel of the target. For
    // example, corner 0 mirrors on both axes, so the bottom-right grip lands in the top-left.
    StretchBlt(screen, mirrorX ? SizeGripRect.right - 1 : SizeGripRect.left,
               mirrorY ? SizeGripRect.bottom - 1 : SizeGripRect.top, mirrorX ? -w : w, mirrorY ? -h : h, memory, 0, 0,
               w, h, SRCCOPY);
    // The old bitmap is selected back before the bitmap and DC are deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas& canvas) {
    // An empty rect, from an absent button or a panel too small, is not drawn.
    if (CloseButtonRect.right <= CloseButtonRect.left) return;
    // The themed states (normal, hot, pushed) are numbered as the button's.
    CloseButtonThemedState = CloseButtonState;
    if (!SkinPainter && NativeStyle) {
        if (HTHEME theme = OpenCachedTheme(totWindow)) {
            const RECT r = CloseButtonRect;
            dxUxTheme::DrawThemeBackground(theme, canvas.Handle(), WpSmallCloseButton, CloseButtonThemedState, &r,
                                           nullptr);
            return;
        }
    }
    static const TcxButtonPaintState states[] = {bpsNormal, bpsNormal, bpsHot, bpsPressed};
    // CloseButtonState is clamped to 0..3 before indexing, and the first two entries both paint as
    // normal.
    const TcxButtonPaintState state = states[std::clamp(CloseButtonState, 0, 3)];
    // Falls back to the effective look-and-feel painter, and then to the standard painter if
    // neither is set.
    TcxCustomLookAndFeelPainterClass painter = SkinPainter ? SkinPainter : Painter;
    if (!painter) painter = TcxStandardLookAndFeelPainter::Painter();
    painter->PaintFilterCloseButton(&canvas, CloseButtonRect, state);
}

TcxPopupSizingHit TcxCustomEditPopupWindowViewInfo::HitTestSizing(TPoint p) {
    // Only a sizeable popup can be resized. A point inside the grip area gives the diagonal hit of
    // the popup's corner.
    if (!Sizeable) return pshNone;
    if (!IsRectEmpty(&SizeGripArea) && PtInRect(&SizeGripArea, p)) {
        static const TcxPopupSizingHit corners[] = {pshTopLeft, pshTopRight, pshBottomLeft, pshBottomRight};
        return corners[Corner & 3];
    }
    TRect frame = OuterRect;
    if (Shadow) {
        frame.right -= cxShadowSize;
        frame.bottom -= cxShadowSize;
    }
    // Points in the shadow or on a visible close button never start sizing.
    if (!PtInRect(&frame, p) || (ShowCloseButton && PtInRect(&CloseButtonRect, p))) return pshNone;
    const int size = std::max(ScrollBarSize, 1);
    // The edge facing the editor stays where it is; the panel's inner edge is no outer edge.
    const bool up = PanelAtTop(Corner);
    const bool left = p.x < frame.left + size, right = p.x >= frame.right - size;
    // The left and right strips, each ScrollBarSize wide, are always live, but only the outer
    // vertical edge is. For example, with Corner 3, a point in the bottom strip near the right
    // side gives pshBottomRight, while the top strip gives nothing.
    const bool top = up && p.y < frame.top + size;
    const bool bottom = !up && p.y >= frame.bottom - size;
    if (top) return left ? pshTopLeft : right ? pshTopRight : pshTop;
    if (bottom) return left ? pshBottomLeft : right ? pshBottomRight : pshBottom;
    if (left) return pshLeft;
    if (right) return pshRight;
    return pshNone;
}

// ---------------------------------------------------------------------------------------------
TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TComponent* owner)
    : TcxCustomPopupWindow(dynamic_cast<TControl*>(owner)),
      popupViewInfo_(std::make_unique<TcxCustomEditPopupWindowViewInfo>()) {
    SetTakesFocus(false);
}

TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() {
    // The sizing outline is dropped first, and the mouse capture is released only if this window
    // still holds it.
    sizeFrame_.reset();
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const {
    return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

// The window's properties are copied on every call, so the layout follows their current values.
// Corner is not copied: it keeps what ComputePopupPosition or FitToContent last set. The layout
// uses client coordinates from (0,0).
void TcxCustomEditPopupWindow::CalculatePopupViewInfo() {
    TcxCustomEditPopupWindowViewInfo& info = *popupViewInfo_;
    info.BorderStyle = BorderStyle;
    info.ClientEdge = ClientEdge;
    info.NativeStyle = NativeStyle;
    info.Shadow = Shadow;
    info.Sizeable = Sizeable;
    info.SysPanel = SysPanel;
    info.ShowCloseButton = ShowCloseButton;
    info.SkinPainter = Style().LookAndFeel().SkinPainter();
    info.Painter = Style().LookAndFeel().GetEffectivePainter();
    info.PainterKind = Style().LookAndFeel().Kind();
    info.FillColor = clWindow;
    info.Calculate(Rect(0, 0, Width(), Height()));
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
    CalculatePopupViewInfo();
    // The base calculation runs after this one, and its content rect is then replaced by the
    // client rect computed here.
    TcxCustomPopupWindow::CalculateViewInfo();
    // The base frame is not drawn: this popup paints its own.
    ViewInfo().ContentRect = popupViewInfo_->ClientRect;
}

TRect TcxCustomEditPopupWindow::CalcContentRect() {
    CalculatePopupViewInfo();
    return popupViewInfo_->ClientRect;
}

void TcxCustomEditPopupWindow::AdjustClientRect(TRect& rect) {
    CalculatePopupViewInfo();
    rect = popupViewInfo_->ClientRect;
}

void TcxCustomEditPopupWindow::AlignControls(TControl* control, TRect& rect) {
    (void)control;
    // Child placement is left entirely to the editor, using the rect from AdjustClientRect; the
    // control argument is ignored.
    if (TcxCustomDropDownEdit* edit = Edit()) edit->PlacePopupContent(rect);
}

void TcxCustomEditPopupWindow::ForwardChar(char ch) {
    HWND focus = GetFocus();
    // If focus is outside the popup, the character goes to the popup's focused control instead. It
    // is cast through unsigned char so that codes above 127 are not sign-extended.
    if (!focus || !HandleAllocated() || !(focus == Handle() || IsChild(Handle(), focus))) {
        TWinControl* control = FocusedControl();
        focus = control && control->HandleAllocated() ? control->Handle() : nullptr;
    }
    if (focus) SendMessageA(focus, WM_CHAR, static_cast<unsigned char>(ch), 0);
}

TSize TcxCustomEditPopupWindow::GetMinSize() {
    CalculatePopupViewInfo();
    TcxCustomEditPopupWindowViewInfo& info = *popupViewInfo_;
    const TRect borders = info.GetBordersWidth();
    TSize size{borders.left + borders.right, borders.top + borders.bottom};
    // A sizeable panel must also fit the close button, the grip and 10 pixels. For example, with a
    // 21-pixel panel and no theme, that is 17 + 17 + 10 = 44 pixels.
    if (Sizeable && SysPanel) {
        int closeWidth = ShowCloseButton ? std::max(0, info.SysPanelHeight - 4) : 0;
        TSize themed;
        if (ShowCloseButton && NativeStyle && !info.SkinPainter && info.ThemedCloseButtonSize(themed))
            closeWidth = std::min<int>(themed.cx, std::max(0, info.SysPanelHeight - 1));
        size.cx = std::max<LONG>(size.cx, closeWidth + info.ScrollBarSize + 10);
    }
    return size;
}

void TcxCustomEditPopupWindow::FitToContent() {
    // Corner 3 (panel at the bottom) is assumed for measuring, before the position is known;
    // ComputePopupPosition may change it later.
    popupViewInfo_->Corner = 3;
    TcxCustomDropDownEdit* edit = Edit();
    CalculatePopupViewInfo();
    const TRect borders = popupViewInfo_->GetBordersWidth();
    const TRect owner = GetOwnerScreenBounds();
    const bool userSize = Sizeable && edit && edit->ResizedByUser;
    int width, height;
    // Auto size adds the editor's content size to the borders unless the user has resized the
    // popup. Otherwise the popup takes PopupWidth or the editor's width, and PopupHeight or
    // MinHeight.
    if (AutoSize && !userSize && edit) {
        const TSize content = edit->GetPopupContentSize();
        width = borders.left + borders.right + content.cx;
        height = borders.top + borders.bottom + content.cy;
    } else {
        width = PopupWidth != 0 ? PopupWidth : owner.right - owner.left;
        height = PopupHeight > 0 ? PopupHeight : MinHeight;
    }
    if (Sizeable) {
        if (MinWidth > 0) width = std::max(width, MinWidth);
        height = std::max(height, MinHeight);
    }
    const TSize minimum = GetMinSize();
    // Only the size changes here; Left and Top stay, and nothing goes below GetMinSize.
    SetBounds(Left(), Top(), std::max<int>(width, minimum.cx), std::max<int>(height, minimum.cy));
}

TPoint TcxCustomEditPopupWindow::ComputePopupPosition() {
    TPoint p = TcxCustomPopupWindow::ComputePopupPosition();
    const TRect o = GetOwnerScreenBounds();
    const TRect wa = GetMonitorWorkAreaAt(p);
    const int w = Width(), h = Height();
    const int right = p.x + w, bottom = p.y + h;
    // The grip goes left when the popup was aligned to the editor's right edge, ends at the
    // editor's left, or was pushed against the work area's right edge. The up test is the same for
    // vertical placement.
    const bool left = (right == o.right && AlignHorz == phaRight && p.x >= wa.left) || right == o.left ||
                      (right == wa.right && p.x < o.right);
    const bool up = (bottom == o.bottom && AlignVert == pvaTop && p.y >= wa.top) || bottom == o.top ||
                    (bottom == wa.bottom && p.y < o.bottom);
    // For example, a popup dropped below the editor and aligned to its left matches none of the
    // tests, so Corner is 3: panel at the bottom and grip at the right.
    popupViewInfo_->Corner = up ? (left ? 0 : 1) : (left ? 2 : 3);
    // Opening upwards, the shadow strip hangs below the frame, so the window moves down by it;
    // this brings the frame's bottom to where it would sit without a shadow. SetPopupRegion cuts
    // away the part over the editor.
    if (Shadow && up) p.y += cxShadowSize;
    return p;
}

bool TcxCustomEditPopupWindow::AdjustsToWorkArea() {
    TcxCustomDropDownEdit* edit = Edit();
    // Without an editor the popup always keeps to the work area.
    return !edit || edit->ActiveProperties()->PopupFitsWorkArea();
}

void TcxCustomEditPopupWindow::CloseOnModalResult() {
    TcxCustomDropDownEdit* edit = Edit();
    if (!edit) {
        TcxCustomPopupWindow::CloseOnModalResult();
        return;
    }
    // OK accepts, Cancel cancels, and any other modal result closes with crOther.
    edit->CloseUp(ModalResult == mrOk ? crAccept : ModalResult == mrCancel ? crCancel : crOther);
}

bool TcxCustomEditPopupWindow::CanResize(int& newWidth, int& newHeight) {
    // The limits apply only during a user drag: the size is raised to the minimums, and the editor
    // can veto it before the base check runs.
    if (resizing_) {
        const TSize minimum = GetMinSize();
        newWidth = std::max<int>({newWidth, static_cast<int>(minimum.cx), MinWidth});
        newHeight = std::max<int>({newHeight, static_cast<int>(minimum.cy), MinHeight});
        if (TcxCustomDropDownEdit* edit = Edit(); edit && !edit->PopupCanResize(newWidth, newHeight)) return false;
    }
    return TcxCustomPopupWindow::CanResize(newWidth, newHeight);
}

void TcxCustomEditPopupWindow::SetPopupRegion() {
    if (!HandleAllocated()) return;
    CalculatePopupViewInfo();
    // A native popup and a popup without a shadow use no region, so their window stays
    // rectangular.
    if (NativeStyle) {
        SetWindowRegionIfChanged(Handle(), nullptr);
        return;
    }
    const TcxCustomEditPopupWindowViewInfo& info = *popupViewInfo_;
    TRect frame = info.OuterRect;
    if (!Shadow) {
        SetWindowRegionIfChanged(Handle(), nullptr);
        return;
    }
    frame.right -= cxShadowSize;
    frame.bottom -= cxShadowSize;
    // The frame plus two shadow strips offset by cxShadowSize, which leaves the top-right and
    // bottom-left corners of the window see-through.
    TcxRegion region(frame);
    region.CombineWith(TcxRegion(frame.left + cxShadowSize, frame.bottom, frame.right + cxShadowSize,
                                 frame.bottom + cxShadowSize),
                       rcmAdd);
    region.CombineWith(TcxRegion(frame.right, frame.top + cxShadowSize, frame.right + cxShadowSize, frame.bottom),
                       rcmAdd);
    // Opening upwards, the bottom shadow lies over the editor's top edge: that part is cut out.
    if (PanelAtTop(info.Corner) && OwnerControl()) {
        TRect owner = GetOwnerScreenBounds();
        TRect window = BoundsRect();
        // The editor's screen bounds are moved into window coordinates before the strip under it
        // is cut out.
        OffsetRect(&owner, -window.left, -window.top);
        region.CombineWith(TcxRegion(owner.left, frame.bottom, owner.right - cxShadowSize, frame.bottom + cxShadowSize),
                           rcmSubtract);
    }
    // ReleaseHandle hands the region's ownership over to the window call.
    SetWindowRegionIfChanged(Handle(), region.ReleaseHandle());
}

void TcxCustomEditPopupWindow::PaintWindow(HDC dc) {
    // Layout is recalculated before every paint. The wrapping canvas lives in its own scope, so it
    // is gone before the DC is detached and the child controls paint.
    CalculateViewInfo();
    TCanvas canvas;
    canvas.SetHandle(dc);
    {
        TcxCanvas cx(&canvas);
        popupViewInfo_->DrawContainer(cx);
    }
    canvas.SetHandle(nullptr);
    PaintControls(dc);
}

void TcxCustomEditPopupWindow::CreateHandle() {
    TcxCustomPopupWindow::CreateHandle();
    // Both need a window handle, so they run after the base creates it.
    UpdateLayeredAttributes();
    UpdateDropShadow();
}

void TcxCustomEditPopupWindow::UpdateDropShadow() {
    if (!HandleAllocated()) return;
    // The system draws the shadow of a themed popup on the composed desktop; it is a style of the
    // window class, read when a window of it shows.
    const bool wanted = NativeStyle && ThemesActive() && IsDwmCompositionEnabled();
    // The class style applies to the whole window class, so it is written only when it differs
    // from what is wanted.
    const ULONG_PTR style = GetClassLongPtrA(Handle(), GCL_STYLE);
    const bool present = (style & CS_DROPSHADOW) != 0;
    if (wanted != present)
        SetClassLongPtrA(Handle(), GCL_STYLE,
                         static_cast<LONG_PTR>(wanted ? style | CS_DROPSHADOW : style & ~static_cast<ULONG_PTR>(CS_DROPSHADOW)));
}

void TcxCustomEditPopupWindow::KeyDown(WORD& key, TShiftState shift) {
    TcxCustomPopupWindow::KeyDown(key, shift);
    TcxCustomDropDownEdit* edit = Edit();
    // A key that the base handling set to 0 is treated as consumed.
    if (!key || !edit || !IsOpen()) return;
    const bool alt = shift.Contains(ssAlt);
    // F4, or Alt with Up or Down, closes with the drop-down-key reason; Escape cancels. Zeroing
    // the key stops any further handling.
    if ((key == VK_F4 && !alt) || (alt && (key == VK_UP || key == VK_DOWN))) {
        edit->CloseUp(crDropDownKey);
        key = 0;
    } else if (key == VK_ESCAPE && !alt) {
        edit->CloseUp(crCancel);
        key = 0;
    }
}

void TcxCustomEditPopupWindow::DoClosePopup(int reason) {
    if (TcxCustomDropDownEdit* edit = Edit())
        edit->CloseUp(static_cast<uint8_t>(reason));
    else
        ClosePopup();
}

TRect TcxCustomEditPopupWindow::SizingBounds(TPoint p) {
    TRect r = sizingStartBounds_;
    // Deltas are measured from the drag start, not from the last step, so rounding never
    // accumulates.
    const int dx = p.x - sizingStart_.x, dy = p.y - sizingStart_.y;
    const bool left = sizingHit_ == pshLeft || sizingHit_ == pshTopLeft || sizingHit_ == pshBottomLeft;
    const bool right = sizingHit_ == pshRight || sizingHit_ == pshTopRight || sizingHit_ == pshBottomRight;
    const bool top = sizingHit_ == pshTop || sizingHit_ == pshTopLeft || sizingHit_ == pshTopRight;
    const bool bottom = sizingHit_ == pshBottom || sizingHit_ == pshBottomLeft || sizingHit_ == pshBottomRight;
    // An edge never passes the opposite one.
    if (left) r.left = std::min<int>(r.left + dx, r.right);
    if (right) r.right = std::max<int>(r.right + dx, r.left);
    if (top) r.top = std::min<int>(r.top + dy, r.bottom);
    if (bottom) r.bottom = std::max<int>(r.bottom + dy, r.top);
    int w = r.right - r.left, h = r.bottom - r.top;
    // A vetoed size returns the last accepted bounds, so the popup does not move.
    if (!CanResize(w, h)) return sizingBounds_;
    // The grabbed edge gives way to the size CanResize returned, while the opposite edge stays
    // anchored. For example, dragging the left edge to a width of 30 when the minimum is 44 gives
    // left = right - 44.
    if (left) r.left = r.right - w; else r.right = r.left + w;
    if (top) r.top = r.bottom - h; else r.bottom = r.top + h;
    // The monitor's work area holds the popup.
    const TRect wa = GetMonitorWorkAreaAt({sizingStartBounds_.left, sizingStartBounds_.top});
    r.left = std::max(r.left, wa.left);
    r.top = std::max(r.top, wa.top);
    r.right = std::min(r.right, wa.right);
    r.bottom = std::min(r.bottom, wa.bottom);
    return r;
}

void TcxCustomEditPopupWindow::UpdateCloseButtonState(TPoint p, bool pressed, bool released) {
    TcxCustomEditPopupWindowViewInfo& info = *popupViewInfo_;
    // A press over the button arms it. Hovering gives hot, and hovering while armed gives pressed
    // until the release. A click fires only when a release lands over a button that was pressed
    // on.
    const bool over = info.ShowCloseButton && PtInRect(&info.CloseButtonRect, p);
    if (pressed && over) closeButtonPressed_ = true;
    int state = cxPopupCloseButtonNormal;
    if (over) state = closeButtonPressed_ && !released ? cxPopupCloseButtonPressed : cxPopupCloseButtonHot;
    const bool fire = released && over && closeButtonPressed_;
    if (released) closeButtonPressed_ = false;
    if (state != info.CloseButtonState) {
        info.CloseButtonState = state;
        // Only the button's rect is repainted, and only when the state changed.
        if (HandleAllocated()) InvalidateRect(Handle(), &info.CloseButtonRect, FALSE);
    }
    if (fire) {
        TcxCustomDropDownEdit* edit = Edit();
        // The editor may refuse to close; without an editor the popup closes itself.
        if (!edit || edit->CanClosePopup()) DoClosePopup(crOther);
    }
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TcxCustomPopupWindow::MouseDown(button, shift, x, y);
    if (button != mbLeft || !HandleAllocated()) return;
    CalculatePopupViewInfo();
    const TPoint p{x, y};
    const TcxPopupSizingHit hit = popupViewInfo_->HitTestSizing(p);
    // A sizing hit starts a drag: it records the screen cursor and starting bounds, and captures
    // the mouse so moves outside the window still arrive.
    if (hit != pshNone) {
        resizing_ = true;
        sizingHit_ = hit;
        GetCursorPos(&sizingStart_);
        sizingStartBounds_ = BoundsRect();
        sizingBounds_ = sizingStartBounds_;
        SetCapture(Handle());
        // Without live resizing, only an outline frame, at least 2 pixels thick, follows the drag;
        // the window itself changes on mouse up.
        if (!LiveResize) {
            sizeFrame_ = std::make_unique<TcxSizeFrame>(std::max(2, popupViewInfo_->GetBorderExtent()));
            sizeFrame_->SetFrameRect(sizingBounds_);
            sizeFrame_->ShowNoActivate();
        }
        return;
    }
    UpdateCloseButtonState(p, true, false);
    // Capturing the mouse on a press over the button lets a release outside the button still
    // arrive and disarm it.
    if (closeButtonPressed_) SetCapture(Handle());
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState shift, int x, int y) {
    TcxCustomPopupWindow::MouseMove(shift, x, y);
    if (resizing_) {
        TPoint p;
        // The screen cursor is used instead of x and y, because the window itself may move during
        // a live drag.
        GetCursorPos(&p);
        const TRect r = SizingBounds(p);
        if (EqualRect(&r, &sizingBounds_)) return;
        sizingBounds_ = r;
        // Marks the popup as user-sized, so FitToContent keeps its size instead of auto-sizing.
        if (TcxCustomDropDownEdit* edit = Edit()) edit->ResizedByUser = edit->ResizedSinceShow = true;
        if (sizeFrame_) {
            sizeFrame_->SetFrameRect(r);
        } else {
            SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            SetPopupRegion();
            Invalidate();
        }
        return;
    }
    UpdateCloseButtonState({x, y}, false, false);
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TcxCustomPopupWindow::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    if (resizing_) {
        resizing_ = false;
        sizeFrame_.reset();
        if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
        const TRect r = sizingBounds_;
        // The final bounds are applied and the content is placed in the new client rect before the
        // region and repaint.
        SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        CalculatePopupViewInfo();
        if (TcxCustomDropDownEdit* edit = Edit()) edit->PlacePopupContent(popupViewInfo_->ClientRect);
        SetPopupRegion();
        Invalidate();
        return;
    }
    // The capture goes after the click is worked out: its loss forgets the press.
    const bool wasPressed = closeButtonPressed_;
    UpdateCloseButtonState({x, y}, false, true);
    if (wasPressed && HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

LRESULT TcxCustomEditPopupWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        // Only the popup's own client area is handled. During a drag the cursor keeps the grabbed
        // edge's shape, even when the pointer leaves that edge.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == Handle()) {
            TPoint p;
            GetCursorPos(&p);
            ::ScreenToClient(Handle(), &p);
            CalculatePopupViewInfo();
            const TcxPopupSizingHit hit = resizing_ ? sizingHit_ : popupViewInfo_->HitTestSizing(p);
            LPCSTR cursor = nullptr;
            switch (hit) {
            case pshTopLeft:
            case pshBottomRight:
                cursor = IDC_SIZENWSE;
                break;
            case pshTopRight:
            case pshBottomLeft:
                cursor = IDC_SIZENESW;
                break;
            case pshLeft:
            case pshRight:
                cursor = IDC_SIZEWE;
                break;
            case pshTop:
            case pshBottom:
                cursor = IDC_SIZENS;
                break;
            default:
                break;
            }
            if (cursor) {
                ::SetCursor(LoadCursorA(nullptr, cursor));
                // Returning 1 tells the system that the cursor is set, so the default cursor does
                // not replace it.
                return 1;
            }
        }
        break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
        // Leaving the window clears the hover state, but not while a press is armed.
        if (!closeButtonPressed_) UpdateCloseButtonState({-1, -1}, false, false);
        break;
    case WM_CAPTURECHANGED:
        // If another window takes the capture, the drag ends without applying its bounds, and any
        // armed press is forgotten.
        if (resizing_ && reinterpret_cast<HWND>(lParam) != Handle()) {
            resizing_ = false;
            sizeFrame_.reset();
        }
        closeButtonPressed_ = false;
        break;
    case CM_POPUPFORWARDCHAR:
        ForwardChar(static_cast<char>(wParam));
        return 0;
    case CM_SHOWPOPUPWINDOW:
        if (TcxCustomDropDownEdit* edit = Edit()) {
            // A show request is handed to the editor when there is one; otherwise the base handles
            // it.
            edit->RunOpenRequest();
            return 0;
        }
        break;
    default:
        break;
    }
    return TcxCustomPopupWindow::WndProc(message, wParam, lParam);
}
