// Drawing of skin elements: the canvas, the state map, the nine parts, the element and its
// borders, and the element cache. No paint of an element, a glyph, a border or a cache raises: an
// element whose picture failed to decode draws as a missing one, any other failure draws that look
// where it can, and each element's failure is told once through the skin's failure hook.
#include <atomic>

#include "ui/core/Geometry.h"
#include "ui/core/GraphicsRoutines.h"
#include "ui/core/Office11Colors.h"
#include "ui/core/PaintingStamp.h"
#include "ui/skins/SkinCanvas.h"
#include "ui/skins/SkinModel.h"

namespace {
// GDI+ enumeration values, passed as plain ints to the flat API calls in this file; the pixel
// format feeds only the transparent element cache.
constexpr int InterpolationModeNearestNeighbor = 5;
constexpr int LinearGradientModeForwardDiagonal = 2;
constexpr int LinearGradientModeBackwardDiagonal = 3;
constexpr int WrapModeTile = 0;
constexpr int kPixelFormat32bppPARGB = 0x000E200B;

// Restores the graphics object's interpolation mode when drawing leaves the scope, also on failure.
class TInterpolationScope {
public:
    // Reads the mode before switching it. GetInterpolationMode answers from the canvas's cache
    // when the graphics object is unchanged, so nesting two scopes costs no extra GDI+ query.
    TInterpolationScope(TdxSkinCanvas& canvas, int mode)
        : canvas_(canvas), saved_(canvas.GetInterpolationMode()) {
        canvas_.SetInterpolationMode(mode);
    }
    ~TInterpolationScope() {
        try {
            canvas_.SetInterpolationMode(saved_);
        } catch (...) {
            // Restoring is best effort; the drawing's own failure, if any, is the one reported.
        }
    }
    TInterpolationScope(const TInterpolationScope&) = delete;
    TInterpolationScope& operator=(const TInterpolationScope&) = delete;

private:
    TdxSkinCanvas& canvas_;
    int saved_;
};

// The graphics object's device context for the length of one GDI call.
class TGraphicsDC {
public:
    // If GdipGetDC fails, CheckGdiPlusStatus raises inside the constructor, so the destructor
    // never runs and no DC is released that was never taken.
    explicit TGraphicsDC(GpGraphics* graphics) : graphics_(graphics) {
        CheckGdiPlusStatus(dxGpApi.GdipGetDC(graphics_, &dc_));
    }
    // Every use is a local scoped to one GDI call, so the graphics object is never drawn on while
    // its DC is out.
    ~TGraphicsDC() { dxGpApi.GdipReleaseDC(graphics_, dc_); }
    TGraphicsDC(const TGraphicsDC&) = delete;
    TGraphicsDC& operator=(const TGraphicsDC&) = delete;
    HDC Handle() const { return dc_; }

private:
    GpGraphics* graphics_;
    HDC dc_ = nullptr;
};
// The colour depth that drawing on dc lands in. A memory DC draws into its selected bitmap, whose
// depth GetDeviceCaps does not tell (it answers the display's), so the bitmap is asked; that also
// spares the display query, several wineserver round trips per paint under Wine.
int TargetBitsPerPixel(HDC dc) {
    // Only memory DCs take the bitmap path; window and printer DCs go straight to GetDeviceCaps.
    if (GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP bitmap;
        HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
        // GetObject returns the number of bytes written, so anything short of a full BITMAP falls
        // through to the display query.
        if (selected && GetObject(selected, sizeof(bitmap), &bitmap) == sizeof(bitmap))
            return bitmap.bmBitsPixel * bitmap.bmPlanes;
    }
    return GetDeviceCaps(dc, BITSPIXEL);
}

// Opens a paint on dc for r, draws, and closes the paint also when drawing fails.
template <class F> void PaintOn(TdxSkinCanvas& canvas, HDC dc, const TRect& r, F draw) {
    // Both paths call EndPaint exactly once, so a buffered paint is copied back to dc and its
    // graphics object deleted even when draw raises.
    canvas.BeginPaint(dc, r);
    try {
        draw(&canvas);
    } catch (...) {
        canvas.EndPaint();
        throw;
    }
    canvas.EndPaint();
}

// Tells once for the element (SetSkinFailureHook) that one of its paints failed.
void ReportPaintFailure(TdxSkinElement* element, const char* error) noexcept {
    // The catch-all keeps this noexcept. Building the AnsiString text is the only step here that
    // can raise.
    try {
        const AnsiString what = "a paint failed (" + AnsiString(error) + ")";
        // A paint with no owning element, such as a border outside any element, goes to the
        // skin-wide hook with its own prefix.
        if (element)
            element->ReportFailure(what);
        else
            ReportSkinFailure("A skin paint: " + what);
    } catch (...) {
        // Out of memory for the text: nothing to tell it with.
    }
}

// Runs a paint of element's (the element, its glyph, a border, a cache of it): a paint raises
// nothing, since the window painting it would fail at every paint. A failure is told once for the
// element and fallback draws in place of what failed.
template <class Paint, class Fallback>
void PaintSafely(TdxSkinElement* element, Paint paint, Fallback fallback) noexcept {
    // The fallback runs only after a failure has been reported. A fallback that raises in turn is
    // swallowed, so nothing ever leaves this function.
    try {
        paint();
        return;
    } catch (const std::exception& e) {
        ReportPaintFailure(element, e.what());
    } catch (...) {
        ReportPaintFailure(element, "unknown error");
    }
    try {
        fallback();
    } catch (...) {
        // What failed is told already.
    }
}

// The missing element's look on the canvas, for an element whose picture failed to decode.
void DrawMissingOn(TdxSkinCanvas* canvas, const TRect& r) {
    // GDI drawing on a canvas must go through the graphics object's own DC, borrowed only for this
    // one call.
    TGraphicsDC dc(canvas->Graphics);
    DrawMissingSkinElement(dc.Handle(), r);
}

// The element that owns a border, if any.
TdxSkinElement* BorderElement(const TdxSkinBorder& border) {
    // dynamic_cast yields nullptr for an owner of another type, so a border that is not inside an
    // element's borders gives nullptr.
    auto* borders = dynamic_cast<TdxSkinBorders*>(border.Owner);
    return borders ? dynamic_cast<TdxSkinElement*>(borders->Owner) : nullptr;
}
} // namespace

// A white fill with a one-pixel red frame. The brush is made and deleted on every call, so the
// function keeps no GDI state between calls.
void DrawMissingSkinElement(HDC dc, const TRect& r) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FrameRect(dc, &r, red);
    DeleteObject(red);
}

// Element stamps share the painting stamp, so that pictures kept by painting callers go too.
uint64_t NextSkinElementStamp() {
    // A skin element stamp and a painting stamp come from one counter, so the two sequences never
    // repeat each other's values.
    return AdvancePaintingStamp();
}

// ---------------------------------------------------------------------------------------------
bool TdxSkinCanvas::ForceBuffer = false;

// Deletes only a graphics object left open by a paint that never reached EndPaint, because
// EndPaint sets Graphics to nullptr.
TdxSkinCanvas::~TdxSkinCanvas() {
    if (Graphics) dxGpApi.GdipDeleteGraphics(Graphics);
}

// Targets of 16 bits or less, or any target when ForceBuffer is set, are drawn in a 32-bit copy.
// For r = (10,20,110,70) the buffer is 100×50, starts with the pixels under r, and gets window
// origin (10,20), so drawing at (10,20) lands on the buffer's (0,0).
void TdxSkinCanvas::BeginPaint(HDC dc, const TRect& r) {
    // A new graphics object may reuse a deleted one's address, so the cached interpolation mode is
    // forgotten here and in EndPaint.
    interpolationGraphics_ = nullptr;
    Bounds = r;
    SourceDC = dc;
    if (ForceBuffer || TargetBitsPerPixel(dc) <= 16) {
        Buffer = std::make_unique<TcxBitmap>(r, pf32bit);
        HDC bufferDC = Buffer->Canvas().Handle();
        BitBltRect(bufferDC, dc, Buffer->GetImageRect(), TPoint{r.left, r.top}, SRCCOPY);
        SetWindowOrgEx(bufferDC, r.left, r.top, nullptr);
        GpStatus status = dxGpApi.GdipCreateFromHDC(bufferDC, &Graphics);
        // The half-made state is undone before raising, so EndPaint in PaintOn finds no buffer to
        // copy back and no graphics object to delete.
        if (status != GpOk) {
            Buffer.reset();
            Graphics = nullptr;
            CheckGdiPlusStatus(status);
        }
    } else {
        CheckGdiPlusStatus(dxGpApi.GdipCreateFromHDC(dc, &Graphics));
    }
}

// No buffer and no source DC. The canvas takes the graphics object as its own: EndPaint deletes it
// like one it created.
void TdxSkinCanvas::BeginPaintOnGraphics(GpGraphics* graphics, const TRect& r) {
    interpolationGraphics_ = nullptr;
    Bounds = r;
    SourceDC = nullptr;
    Graphics = graphics;
}

// Graphics is cleared before deletion, so a second EndPaint or the destructor cannot delete it
// again. The status is checked only after the buffer is copied back, so a failed delete still
// leaves the drawing on the target.
void TdxSkinCanvas::EndPaint() {
    interpolationGraphics_ = nullptr;
    GpGraphics* graphics = Graphics;
    Graphics = nullptr;
    GpStatus status = graphics ? dxGpApi.GdipDeleteGraphics(graphics) : GpOk;
    if (Buffer) {
        std::unique_ptr<TcxBitmap> buffer = std::move(Buffer);
        // The origin is reset so Draw copies from the buffer's real (0,0) to Bounds' top-left on
        // the source DC.
        SetWindowOrgEx(buffer->Canvas().Handle(), 0, 0, nullptr);
        // SaveDC/RestoreDC undo whatever the temporary TCanvas selects into the caller's DC while
        // it draws the buffer.
        int saved = SaveDC(SourceDC);
        TCanvas canvas;
        canvas.SetHandle(SourceDC);
        canvas.Draw(Bounds.left, Bounds.top, *buffer);
        canvas.SetHandle(nullptr);
        RestoreDC(SourceDC, saved);
    }
    CheckGdiPlusStatus(status);
}

// An empty rectangle answers false without asking GDI. Otherwise the answer is whether any part of
// r lies in dc's clipping region.
bool TdxSkinCanvas::IsRectVisible(HDC dc, const TRect& r) {
    return !IsEmptyRect(r) && RectVisible(dc, &r);
}

void TdxSkinCanvas::FillRectSolid(const TRect& r, TColor color) {
    TGraphicsDC dc(Graphics);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FillRect(dc.Handle(), &r, brush);
    DeleteObject(brush);
}

// A second colour that is equal, clNone or clDefault gives a solid fill. Horizontal and vertical
// gradients go through GDI, and only the diagonals use a GDI+ line brush, fully opaque at both
// ends.
void TdxSkinCanvas::FillGradient(const TRect& r, TColor color1, TdxSkinGradientMode mode, TColor color2) {
    if (color2 == color1 || color2 == clNone || color2 == clDefault) {
        FillRectSolid(r, color1);
        return;
    }
    if (mode == gmHorizontal || mode == gmVertical) {
        TGraphicsDC dc(Graphics);
        PaintGradient(dc.Handle(), r, color1, color2, mode == gmHorizontal);
        return;
    }
    TdxGpRect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    GpLineGradient* brush = nullptr;
    CheckGdiPlusStatus(dxGpApi.GdipCreateLineBrushFromRectI(
        &rect, dxColorToARGB(color1, 255), dxColorToARGB(color2, 255),
        mode == gmForwardDiagonal ? LinearGradientModeForwardDiagonal : LinearGradientModeBackwardDiagonal,
        WrapModeTile, &brush));
    // The fill's status is checked after the brush is deleted, so a failed fill does not leak the
    // brush.
    GpStatus status = dxGpApi.GdipFillRectangleI(Graphics, brush, rect.X, rect.Y, rect.Width, rect.Height);
    dxGpApi.GdipDeleteBrush(brush);
    CheckGdiPlusStatus(status);
}

// Parts drawn at their own size use nearest-neighbour sampling, so no neighbouring source pixels
// blend in; the scope restores the previous mode afterwards.
void TdxSkinCanvas::DrawImage(TdxPNGImage& texture, const TRect& dest, const TRect& source) {
    TInterpolationScope nearest(*this, InterpolationModeNearestNeighbor);
    StretchImage(texture, dest, source);
}

// As the picture's own part drawing, but the target of a stretched axis starts a hair before its
// first column or row: mapped back from there, rounding in GDI+ could put that column just before
// the source, and it would stay empty (an 8-pixel picture with margin 1 at width 21, for one).
void TdxSkinCanvas::StretchImage(TdxPNGImage& texture, const TRect& dest, const TRect& source) {
    // Nothing is drawn for a missing image or for a source or target under one pixel on either
    // axis.
    if (!texture.Image()) return;
    float srcW = static_cast<float>(GetRectWidth(source)), srcH = static_cast<float>(GetRectHeight(source));
    float dstX = static_cast<float>(dest.left), dstY = static_cast<float>(dest.top);
    float dstW = static_cast<float>(GetRectWidth(dest)), dstH = static_cast<float>(GetRectHeight(dest));
    if (srcW < 1 || srcH < 1 || dstW < 1 || dstH < 1) return;
    const float nudge = 1.0f / 64;
    // Only an enlarged axis whose source is wider than one pixel is adjusted. For a source of 8
    // drawn at 20, srcW becomes 7 and the target spans 20+1/64 pixels, starting 1/64 before
    // dest.left.
    if (dstW > srcW && srcW > 1) {
        srcW -= 1;
        dstX -= nudge;
        dstW += nudge;
    }
    if (dstH > srcH && srcH > 1) {
        srcH -= 1;
        dstY -= nudge;
        dstH += nudge;
    }
    CheckGdiPlusStatus(dxGpApi.GdipDrawImageRectRect(
        Graphics, texture.Image()->Handle(), dstX, dstY, dstW, dstH, static_cast<float>(source.left),
        static_cast<float>(source.top), srcW, srcH, UnitPixel, nullptr, nullptr, nullptr));
}

// Copies of source are laid from dest's top-left, and the last row and column are cut to fit. For
// dw 20 and sw 8, columns = 2: tiles sit at 0, 8 and 16, and the last is 4 wide. For dw 16,
// columns = 1. For dw 0 it is -1 and nothing is drawn.
void TdxSkinCanvas::TileImage(TdxPNGImage& texture, const TRect& dest, const TRect& source) {
    TInterpolationScope nearest(*this, InterpolationModeNearestNeighbor);
    const int sw = GetRectWidth(source), sh = GetRectHeight(source);
    const int dw = GetRectWidth(dest), dh = GetRectHeight(dest);
    if (sw <= 0 || sh <= 0) return;
    // columns and rows are the index of the last tile; an exact fit drops the extra, empty one.
    int columns = dw / sw - (dw % sw == 0 ? 1 : 0);
    int rows = dh / sh - (dh % sh == 0 ? 1 : 0);
    for (int row = 0; row <= rows; ++row) {
        // Each row starts with a fresh copy of source, so only the last row has its bottom cut.
        TRect tile{0, dest.top + row * sh, 0, dest.top + row * sh + sh};
        TRect part = source;
        if (tile.bottom > dest.bottom) {
            part.bottom -= tile.bottom - dest.bottom;
            tile.bottom = dest.bottom;
        }
        for (int column = 0; column <= columns; ++column) {
            tile.left = dest.left + column * sw;
            tile.right = tile.left + sw;
            // part.right is restored for each column, because only the last column may cut it.
            part.right = source.right;
            if (tile.right > dest.right) {
                part.right -= tile.right - dest.right;
                tile.right = dest.right;
            }
            texture.DrawToGraphics(Graphics, tile, part);
        }
    }
}

// The mode is asked of GDI+ only when Graphics differs from the one it was last read or set on.
int TdxSkinCanvas::GetInterpolationMode() {
    if (interpolationGraphics_ != Graphics) {
        int mode = 0;
        CheckGdiPlusStatus(dxGpApi.GdipGetInterpolationMode(Graphics, &mode));
        interpolationMode_ = mode;
        interpolationGraphics_ = Graphics;
    }
    return interpolationMode_;
}

void TdxSkinCanvas::SetInterpolationMode(int mode) {
    // Every corner and tile switches the mode and back: skip the calls that change nothing.
    if (interpolationGraphics_ == Graphics && interpolationMode_ == mode) return;
    CheckGdiPlusStatus(dxGpApi.GdipSetInterpolationMode(Graphics, mode));
    interpolationMode_ = mode;
    interpolationGraphics_ = Graphics;
}

// ---------------------------------------------------------------------------------------------
TRect TdxSkinImage::GetStateBounds(int imageIndex, TdxSkinElementState state) {
    // The frames for image index i follow i blocks of stateCount_ frames along the layout. With a
    // horizontal layout, 5 states and 16-pixel frames, index 2 shifts the state's rectangle right
    // by 160.
    TRect r = StateBounds(state);
    if (imageIndex > 0) {
        if (imageLayout_ == ilHorizontal)
            OffsetRect(&r, imageIndex * stateCount_ * frameSize_.cx, 0);
        else
            OffsetRect(&r, 0, imageIndex * stateCount_ * frameSize_.cy);
    }
    return r;
}

// states_ 0 means every state exists. Otherwise a missing state falls back to the lowest state
// whose bit is set, or stays as asked if no bit in range is set.
TdxSkinElementState TdxSkinImage::ValidateState(TdxSkinElementState state) {
    if (states_ == 0 || (states_ & StateBit(state))) return state;
    for (int s = 0; s < dxSkinElementStateCount; ++s)
        if (states_ & (1u << s)) return static_cast<TdxSkinElementState>(s);
    return state;
}

// Nine parts, indexed column*3 + row. By default only the middle column and middle row scale. With
// shrink, margins wider than r lose size in proportion: left 6 and right 4 at width 5 give d = 5,
// so they become 3 and 2, and the corners on that axis are then marked resized.
void TdxSkinImage::CalculatePartRects(const TRect& r, TRect parts[9], bool present[9], bool shrink) {
    TRect m = margins_->Rect();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            PartResized[column][row] = column == 1 || row == 1;
    if (shrink) {
        int s = m.left + m.right;
        int d = s - GetRectWidth(r);
        if (d > 0) {
            for (int row = 0; row < 3; ++row)
                PartResized[0][row] = PartResized[2][row] = true;
            m.left -= MulDiv(m.left, d, s);
            m.right -= MulDiv(m.right, d, s);
        }
        s = m.top + m.bottom;
        d = s - GetRectHeight(r);
        if (d > 0) {
            for (int column = 0; column < 3; ++column)
                PartResized[column][0] = PartResized[column][2] = true;
            m.top -= MulDiv(m.top, d, s);
            m.bottom -= MulDiv(m.bottom, d, s);
        }
    }
    TRect in = RectInsideMargins(r, m);
    // Clamping keeps the inner rectangle inside r and not inverted when margins still exceed r, as
    // they may for an unshrunk source.
    in.left = std::min(in.left, r.right);
    in.right = std::min(std::max(in.right, in.left), r.right);
    in.top = std::min(in.top, r.bottom);
    in.bottom = std::min(std::max(in.bottom, in.top), r.bottom);
    const int xs[4] = {r.left, in.left, in.right, r.right};
    const int ys[4] = {r.top, in.top, in.bottom, r.bottom};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            int k = column * 3 + row;
            // present is shared by both calls in DrawEx: a part empty in the source is skipped in
            // the target, and a part empty in the target is dropped too.
            if (!present[k]) continue;
            parts[k] = TRect{xs[column], ys[row], xs[column + 1], ys[row + 1]};
            present[k] = !IsEmptyRect(parts[k]);
        }
}

// A picture that failed to decode draws the missing look straight on dc, without opening a canvas.
// A frame size under one pixel draws nothing.
void TdxSkinImage::Draw(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state) {
    PaintSafely(
        Owner,
        [&] {
            if (!TdxSkinCanvas::IsRectVisible(dc, r)) return;
            if (PictureFailed()) {
                DrawMissingSkinElement(dc, r);
                return;
            }
            CheckInfo();
            if (frameSize_.cx < 1 || frameSize_.cy < 1) return;
            TdxSkinCanvas canvas;
            PaintOn(canvas, dc, r, [&](TdxSkinCanvas* c) { DrawEx(c, r, imageIndex, state); });
        },
        [&] { DrawMissingSkinElement(dc, r); });
}

// The state is corrected before the source is taken, so a state the picture lacks draws with an
// existing one.
void TdxSkinImage::DrawEx(TdxSkinCanvas* canvas, const TRect& r, int imageIndex, TdxSkinElementState state) {
    if (PictureFailed()) {
        DrawMissingOn(canvas, r);
        return;
    }
    if (IsEmpty()) return;
    CheckInfo();
    state = ValidateState(state);
    if (frameSize_.cx < 1 || frameSize_.cy < 1) return;
    const TRect source = GetStateBounds(imageIndex, state);
    // Without resizing, the whole frame is drawn once at its own size, centred in r; parts that
    // stick out of r are not clipped here.
    if (stretch_ == smNoResize) {
        canvas->DrawImage(*texture_, CenteredRect(r, frameSize_), source);
        return;
    }
    bool present[9];
    std::fill(std::begin(present), std::end(present), true);
    TRect sourceParts[9], destParts[9];
    CalculatePartRects(source, sourceParts, present, false);
    CalculatePartRects(r, destParts, present, true);
    // The walk goes row by row; k == 4 is the centre, the only part a gradient may replace.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            int k = column * 3 + row;
            if (present[k]) DrawPart(canvas, destParts[k], k == 4, PartResized[column][row], sourceParts[k]);
        }
}

void TdxSkinImage::DrawPart(TdxSkinCanvas* canvas, const TRect& dest, bool isCenter, bool resize,
                            const TRect& source) {
    // A gradient replaces only the centre, and only when a begin colour is set. Unscaled parts are
    // copied as they are; scaled ones are tiled or stretched as the image's stretch mode says.
    if (gradientBeginColor_ != clNone && isCenter)
        canvas->FillGradient(dest, gradientBeginColor_, gradient_, gradientEndColor_);
    else if (!resize)
        canvas->DrawImage(*texture_, dest, source);
    else if (stretch_ == smTile)
        canvas->TileImage(*texture_, dest, source);
    else
        canvas->StretchImage(*texture_, dest, source);
}

// ---------------------------------------------------------------------------------------------
void TdxSkinBorder::DrawEx(TdxSkinCanvas* canvas, const TRect& r) {
    // Kind picks the side: 0 is the left strip, 1 the top, 2 the right, and any other value the
    // bottom, each thin_ pixels deep inside r.
    if (color_ == clNone) return;
    TRect strip = r;
    switch (Kind) {
    case 0:
        strip.right = r.left + thin_;
        break;
    case 1:
        strip.bottom = r.top + thin_;
        break;
    case 2:
        strip.left = r.right - thin_;
        break;
    default:
        strip.top = r.bottom - thin_;
        break;
    }
    canvas->FillRectSolid(strip, color_);
}

// A border has no missing look to fall back to, so a failed border draws nothing after being
// reported for its element.
void TdxSkinBorder::Draw(HDC dc, const TRect& r) {
    if (color_ == clNone) return;
    PaintSafely(
        BorderElement(*this),
        [&] {
            TdxSkinCanvas canvas;
            PaintOn(canvas, dc, r, [&](TdxSkinCanvas* c) { DrawEx(c, r); });
        },
        [] {});
}

// ---------------------------------------------------------------------------------------------
void TdxSkinElement::Changed() {
    // A new stamp changes the key of every element cache and kept picture that records this
    // element, so they render again.
    Stamp = NextSkinElementStamp();
    TdxSkinPersistent::Changed();
}

void TdxSkinElement::DoChanged() {
    Stamp = NextSkinElementStamp();
    TdxSkinPersistent::DoChanged();
}

// Uses the element's own shared canvas and skips invisible rectangles before opening a paint.
void TdxSkinElement::Render(HDC dc, const TRect& r, int imageIndex, TdxSkinElementState state) {
    PaintSafely(
        this,
        [&] {
            TdxSkinCanvas& canvas = *Canvas();
            if (!canvas.IsRectVisible(dc, r)) return;
            PaintOn(canvas, dc, r, [&](TdxSkinCanvas* c) { DrawEx(c, r, imageIndex, state); });
        },
        [&] { DrawMissingSkinElement(dc, r); });
}

// Without an image, each border with a colour is drawn, and the colour fills only what the drawn
// borders leave. With an image, the colour lies under the whole image. The glyph always comes
// last, inside the content offset.
void TdxSkinElement::DrawEx(TdxSkinCanvas* canvas, const TRect& r, int imageIndex,
                            TdxSkinElementState state) {
    if (PictureFailed()) {
        DrawMissingOn(canvas, r);
        return;
    }
    if (Image().IsEmpty()) {
        TRect inner = r;
        for (int kind = 0; borders_ && kind < 4; ++kind) {
            TdxSkinBorder& border = borders_->Items(kind);
            if (border.Color() == clNone) continue;
            border.DrawEx(canvas, r);
            switch (kind) {
            case 0:
                inner.left += border.Thin();
                break;
            case 1:
                inner.top += border.Thin();
                break;
            case 2:
                inner.right -= border.Thin();
                break;
            default:
                inner.bottom -= border.Thin();
                break;
            }
        }
        DrawColor(canvas, inner);
    } else {
        DrawColor(canvas, r);
        image_->DrawEx(canvas, r, imageIndex, state);
    }
    if (glyph_) glyph_->DrawEx(canvas, RectInsideMargins(r, contentOffset_->Rect()), imageIndex, state);
}

// The colour is skipped under a resizing image without alpha, since that image covers all of r.
// Full alpha fills through GDI; partial alpha fills through the element's GDI+ brush, and nothing
// is drawn when there is no brush.
void TdxSkinElement::DrawColor(TdxSkinCanvas* canvas, const TRect& r) {
    if (!isColorAssigned_) return;
    if (!Image().IsEmpty() && image_->Stretch() != smNoResize && !HasAlpha()) return;
    if (IsEmptyRect(r)) return;
    if (alpha_ == 255)
        canvas->FillRectSolid(r, color_);
    else if (GpSolidFill* brush = Brush())
        dxGpApi.GdipFillRectangleI(canvas->Graphics, brush, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top);
}

// The empty element ignores the image index and state and always shows the missing look.
void TdxSkinEmptyElement::Render(HDC dc, const TRect& r, int, TdxSkinElementState) {
    DrawMissingSkinElement(dc, r);
}

// ---------------------------------------------------------------------------------------------
TdxSkinElementCache::~TdxSkinElementCache() {
    // Frees both kinds of cached picture.
    FreeCache();
}

// Only the size of r is compared, not its position: the cache is rendered at (0,0) and copied to
// wherever Draw is asked. A matching element, stamp, state and image index reuses the cached
// picture.
void TdxSkinElementCache::CheckCacheState(TdxSkinElement* element, const TRect& r, int imageIndex,
                                          TdxSkinElementState state) {
    if (element == Element && element && element->Stamp == ElementStamp && state == State &&
        imageIndex == ImageIndex && GetRectWidth(r) == GetRectWidth(Bounds) &&
        GetRectHeight(r) == GetRectHeight(Bounds))
        return;
    FreeCache();
    Element = element;
    ElementStamp = element ? element->Stamp : 0;
    ImageIndex = imageIndex;
    Bounds = r;
    State = state;
    // The new key is kept even when nothing is rendered, so a repeat with a null element or empty
    // rectangle returns early and draws nothing.
    if (!element || IsEmptyRect(r)) return;
    // A rendering that fails leaves the cache empty, to be tried again at the next call.
    PaintSafely(
        element,
        [&] {
            // An element with alpha renders into a GDI+ bitmap that keeps its transparency. Others
            // render into a 32-bit memory bitmap that Draw copies with BitBlt.
            IsTransparent = element->HasAlpha();
            const TRect r0{0, 0, GetRectWidth(r), GetRectHeight(r)};
            TdxSkinCanvas canvas;
            if (IsTransparent) {
                CheckGdiPlusStatus(dxGpApi.GdipCreateBitmapFromScan0(
                    r0.right, r0.bottom, 0, kPixelFormat32bppPARGB, nullptr, &Cache));
                GpGraphics* graphics = nullptr;
                CheckGdiPlusStatus(dxGpApi.GdipGetImageGraphicsContext(Cache, &graphics));
                canvas.BeginPaintOnGraphics(graphics, r0);
            } else {
                CacheOpaque = std::make_unique<TcxBitmap>(r0, pf32bit);
                canvas.BeginPaint(CacheOpaque->Canvas().Handle(), r0);
            }
            try {
                element->DrawEx(&canvas, r0, imageIndex, state);
            } catch (...) {
                canvas.EndPaint();
                throw;
            }
            canvas.EndPaint();
        },
        [&] {
            // Clearing Element makes the next CheckCacheState miss the key, so the rendering is
            // tried again.
            FreeCache();
            Element = nullptr;
        });
}

// Opaque caches are copied from their (0,0); transparent ones blend through GDI+. With nothing
// cached, nothing is drawn. The status is checked after the graphics object is deleted, so it does
// not leak.
void TdxSkinElementCache::Draw(HDC dc, const TRect& r) {
    PaintSafely(
        Element,
        [&] {
            if (CacheOpaque) {
                BitBltRect(dc, CacheOpaque->Canvas().Handle(), r, TPoint{0, 0}, SRCCOPY);
            } else if (Cache) {
                GpGraphics* graphics = nullptr;
                CheckGdiPlusStatus(dxGpApi.GdipCreateFromHDC(dc, &graphics));
                GpStatus status = dxGpApi.GdipDrawImageRectI(graphics, Cache, r.left, r.top, r.right - r.left,
                                                             r.bottom - r.top);
                dxGpApi.GdipDeleteGraphics(graphics);
                CheckGdiPlusStatus(status);
            }
        },
        [] {});
}

// The GDI+ image is disposed only while GdiPlusActive reports true. The pointer is cleared either
// way, so the cache is never freed twice.
void TdxSkinElementCache::FreeCache() {
    if (Cache) {
        GpImage* cache = Cache;
        Cache = nullptr;
        if (GdiPlusActive()) dxGpApi.GdipDisposeImage(cache);
    }
    CacheOpaque.reset();
}
