/*
 * Paints and compares the editor layout that a view data fills in: the standard or themed frame
 * and background, the edit buttons, hit tests and hints, and the areas to repaint when a new
 * layout replaces an old one. DrawEditBackground is the painting entry. It clips out the buttons
 * when needed, lets an inplace host draw the background, otherwise draws the theme or a standard
 * frame, and then PaintButtons takes each button through a host handler, a frame by style, a
 * background and content. Buttons drawn by a skin painter or a theme part may be drawn off-screen
 * and kept as pictures keyed by the settings that shape them. GetChangedRegion and RepaintChanges
 * compare against a previous view info button by button, and fall back to larger areas when the
 * frame, theme state, fill or button count differ.
 */
#include "ui/editors/framework/EditViewInfo.h"

#include <algorithm>

#include "ui/core/GraphicsRoutines.h"
#include "ui/core/Office11Colors.h"
#include "ui/core/PaintingStamp.h"
#include "ui/core/StandardPainters.h"
#include "ui/core/ThemeBinding.h"
#include "ui/core/ThemeManager.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditPaintUtils.h"
#include "ui/editors/framework/EditViewData.h"

namespace {

// The not-set marker as a colour, so painter colours that nobody supplied compare equal to it.
const TColor NotSet = static_cast<TColor>(cxEditNotSet);

// Zero or negative width or height counts as empty, e.g. {5, 0, 5, 10}.
bool RectIsEmpty(const TRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Moves each edge inwards by dx and dy; negative values grow the rect, as the themed button rect
// in DrawNativeBackground does with -1.
TRect Shrunk(const TRect& r, int dx, int dy) {
    return TRect{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

// The painter's button kind and state for a skin-drawn edit button.
TcxEditBtnKind SkinButtonKind(TcxEditButtonKind kind) {
    switch (kind) {
    case bkEllipsis:
        return static_cast<TcxEditBtnKind>(3);
    case bkDown:
        return static_cast<TcxEditBtnKind>(1);
    default:
        return static_cast<TcxEditBtnKind>(2);
    }
}

// Maps a button state to a paint state by its ordinal position in the table.
TcxButtonPaintState SkinButtonState(TcxEditButtonState state) {
    static const TcxButtonPaintState states[] = {bpsDisabled, bpsNormal, bpsPressed, bpsHot};
    return states[state];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TcxEditButtonViewInfo

void TcxEditButtonViewInfo::Assign(TPersistent* source) {
    // Copies only the bounds, data, glyph and background flag; a source that is not a button view
    // info goes to the base Assign.
    auto* other = dynamic_cast<TcxEditButtonViewInfo*>(source);
    if (!other) return TPersistent::Assign(source);
    Bounds = other->Bounds;
    Data = other->Data;
    Glyph = other->Glyph;
    HasBackground = other->HasBackground;
}

// A null predecessor never looks the same, so a button with no old counterpart is always
// repainted. Otherwise the bounds, the visible bounds, every drawn data field and the glyph must
// all match.
bool TcxEditButtonViewInfo::IsSameLook(const TcxEditButtonViewInfo* other) const {
    if (!other) return false;
    const TcxEditButtonViewInfoData& a = Data;
    const TcxEditButtonViewInfoData& b = other->Data;
    return EqualRect(&Bounds, &other->Bounds) && EqualRect(&a.VisibleBounds, &b.VisibleBounds) &&
           a.Kind == b.Kind && a.Caption == b.Caption && a.VisibleCaption == b.VisibleCaption &&
           a.BackgroundColor == b.BackgroundColor && a.TextColor == b.TextColor &&
           a.ContentAlignment == b.ContentAlignment && a.Default == b.Default && a.Gradient == b.Gradient &&
           a.LeftAlignment == b.LeftAlignment && a.FirstInGroup == b.FirstInGroup &&
           a.LastInGroup == b.LastInGroup && a.State == b.State && a.Style == b.Style &&
           a.NativeStyle == b.NativeStyle && a.NativePart == b.NativePart && a.NativeState == b.NativeState &&
           a.Transparent == b.Transparent && Glyph == other->Glyph;
}

// Empty when nothing changed; otherwise the union of the new and old bounds, so a button that
// moved also clears the place it left.
std::unique_ptr<TcxRegion> TcxEditButtonViewInfo::GetUpdateRegion(const TcxEditButtonViewInfo* other) const {
    std::unique_ptr<TcxRegion> region = TcxRegion::CreateEmpty();
    if (IsSameLook(other)) return region;
    region->CombineWith(TcxRegion(Bounds), rcmAdd);
    if (other) region->CombineWith(TcxRegion(other->Bounds), rcmAdd);
    return region;
}

// Invalidates without erasing, first the new bounds and then the old bounds if they differ. Empty
// rects are skipped, but any change in look still returns true.
bool TcxEditButtonViewInfo::Repaint(HWND window, const TcxEditButtonViewInfo* other) const {
    if (!window || IsSameLook(other)) return false;
    if (!RectIsEmpty(Bounds)) InvalidateRect(window, &Bounds, FALSE);
    if (other && !EqualRect(&other->Bounds, &Bounds) && !RectIsEmpty(other->Bounds))
        InvalidateRect(window, &other->Bounds, FALSE);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TcxCustomEditViewInfo

TcxCustomEditViewInfo::TcxCustomEditViewInfo() = default;
TcxCustomEditViewInfo::~TcxCustomEditViewInfo() = default;

// A factory for this class; descendants return factories of their own view info class.
TcxContainerViewInfoClass TcxCustomEditViewInfo::Class() {
    return []() -> std::unique_ptr<TcxContainerViewInfo> { return std::make_unique<TcxCustomEditViewInfo>(); };
}

// The same count keeps the existing infos and their states. Any other count drops every info and
// makes count fresh ones through ButtonViewInfoClass, so a descendant's button class is used.
// Going from 2 to 3 therefore discards both old infos.
void TcxCustomEditViewInfo::SetButtonCount(int count) {
    if (count == ButtonCount()) return;
    ButtonInfos.clear();
    TcxEditButtonViewInfoClass make = ButtonViewInfoClass();
    for (int i = 0; i < count; ++i) ButtonInfos.push_back(make());
}

TcxEditButtonViewInfoClass TcxCustomEditViewInfo::ButtonViewInfoClass() {
    return [] { return std::make_unique<TcxEditButtonViewInfo>(); };
}

// Either the view info's own flag or the editor's Transparent makes the editor transparent.
bool TcxCustomEditViewInfo::IsTransparent() {
    return Transparent || (Editor && Editor->Transparent());
}

// Both colours start as NotSet. Only a standalone editor drawn by a skin painter takes the
// painter's colours, and only for a colour that neither the active style nor the editor's style
// assigns. The painter is asked for its disabled colours when EnabledFlag is false.
void TcxCustomEditViewInfo::GetPainterEditorColors(TColor& background, TColor& text) {
    background = NotSet;
    text = NotSet;
    if (!SkinPainter || InplaceMode || !Editor) return;
    auto assigns = [&](TcxContainerStyleValue value) {
        TcxContainerStyle* active = Editor->GetActiveStyle();
        return (active && active->IsStyleValueAssigned(value)) || Editor->Style()->IsStyleValueAssigned(value);
    };
    if (!assigns(svColor)) background = SkinPainter->GetEditorBackColor(!EnabledFlag);
    if (!assigns(svTextColor)) text = SkinPainter->GetEditorTextColor(!EnabledFlag);
}

// --- drawing

void TcxCustomEditViewInfo::DrawOn(TcxCanvas& canvas) {
    // The host's paint handler runs first and cannot stop the container from being drawn.
    if (OnPaintHandler) OnPaintHandler(this, canvas);
    DrawContainer(canvas);
}

void TcxCustomEditViewInfo::DrawContainer(TcxCanvas& canvas) {
    DrawEditBackground(canvas, this, true, 0);
}

// background chooses whether the interior is filled, and mode is passed on only to
// DrawNativeBackground. Buttons are painted last, after the clip is restored.
void DrawEditBackground(TcxCanvas& canvas, TcxCustomEditViewInfo* viewInfo, bool background, int mode) {
    if (!viewInfo) return;
    // Buttons are kept out of the fill unless the first one lets what is under it show.
    bool excludeButtons = !viewInfo->ButtonInfos.empty() && !viewInfo->Button(0)->Data.PartiallyTransparent;
    // The plain frame of a standalone editor whose buttons are whole-height strips of the border
    // rect: its fill leaves the strips out by itself, without clipping.
    viewInfo->FillsEditAreaOnly = false;
    if (excludeButtons && !viewInfo->UsesTheme && !viewInfo->InplaceMode) {
        bool strips = true;
        for (const auto& info : viewInfo->ButtonInfos) {
            const TRect& visible = info->Data.VisibleBounds;
            // A visible button that starts below or ends above the inner rect is not a full-height
            // strip, so the fill has to clip it out.
            if (!RectIsEmpty(visible) && (visible.top > viewInfo->InnerRect.top ||
                                          visible.bottom < viewInfo->InnerRect.bottom))
                strips = false;
        }
        viewInfo->FillsEditAreaOnly = strips;
        excludeButtons = !strips;
    }
    if (excludeButtons) {
        // The saved DC state is restored at PopDC below, which removes the button exclusions
        // before the buttons paint into those same areas.
        canvas.PushDC();
        for (const auto& info : viewInfo->ButtonInfos)
            if (!RectIsEmpty(info->Data.VisibleBounds)) canvas.ExcludeFromClip(info->Data.VisibleBounds);
    }
    bool handled = false;
    // Only an inplace editor consults the host's background handler. If the handler sets handled,
    // neither the theme nor the frame is drawn, but the buttons still are.
    if (viewInfo->InplaceMode && viewInfo->OnDrawBackgroundHandler)
        viewInfo->OnDrawBackgroundHandler(viewInfo, canvas, handled);
    if (!handled) {
        if (viewInfo->UsesTheme)
            viewInfo->DrawNativeBackground(canvas, background, viewInfo->FillColor, mode);
        else
            viewInfo->DrawStandardFrame(canvas, background);
    }
    if (excludeButtons) canvas.PopDC();
    viewInfo->PaintButtons(canvas);
}

// The frame rect grows out from InnerRect by FrameWidth, always on the left and top, and on the
// right and bottom only for sides in FrameSides before the shadow is drawn. The missing sides are
// then added, so the frame covers all four sides. For InnerRect {10,10,100,30}, width 2 and
// FrameSides without bRight, the shadow gets {8,8,100,32} and the frame {8,8,102,32}.
void TcxCustomEditViewInfo::DrawStandardFrame(TcxCanvas& canvas, bool background) {
    const int width = FrameWidth;
    TRect r = InnerRect;
    r.left -= width;
    r.top -= width;
    if (FrameSides.Contains(bRight)) r.right += width;
    if (FrameSides.Contains(bBottom)) r.bottom += width;
    if (DropShadow) DrawContainerShadow(canvas, r);
    if (!FrameSides.Contains(bRight)) r.right += width;
    if (!FrameSides.Contains(bBottom)) r.bottom += width;
    const bool transparent = IsTransparent();
    if (SkinPainter) {
        // With a skin painter, the parent's background is painted under the outer rect unless the
        // editor is transparent and inplace. The frame is drawn only for a positive width.
        if (!(transparent && InplaceMode) && Editor) PaintParentBackground(Editor, canvas, OuterRect);
        if (width > 0) canvas.DrawRectFrame(r, FrameColor, width);
    } else {
        // Without a skin painter, single and thick borders draw a plain frame of FrameWidth. Flat
        // and 3D borders draw a 3D edge and then a one-pixel ring inside it. Any other style draws
        // no frame.
        switch (EditBorderStyle) {
        case ebsSingle:
        case ebsThick:
            canvas.DrawRectFrame(r, FrameColor, width);
            break;
        case ebsFlat:
        case ebs3D: {
            canvas.Draw3DEdge(r, true, true, FrameSides);
            TRect inner = Shrunk(r, 1, 1);
            if (EditBorderStyle == ebsFlat)
                canvas.DrawRectFrame(inner, clBtnFace);
            else
                canvas.DrawTwoColorFrame(inner, cl3DDkShadow, cl3DLight, FrameSides);
            break;
        }
        default:
            break;
        }
    }
    if (NoFill) return;
    // Inplace: a transparent editor fills nothing. With background the whole outer rect is filled;
    // without it only the ring between the outer and inner rects, and only when an inplace border
    // extent exists.
    if (InplaceMode) {
        if (transparent) return;
        if (background)
            FillRectByColor(canvas, OuterRect, FillColor);
        else if (HasInplaceBorderExtent)
            FillRectOutside(canvas, OuterRect, InnerRect, FillColor);
    } else if (background && !transparent) {
        // Standalone: when DrawEditBackground found whole-height strip buttons, only the edit area
        // beside them is filled, so the unclipped fill does not paint over the buttons.
        FillRectByColor(canvas, FillsEditAreaOnly ? GetEditAreaRect() : InnerRect, FillColor);
    }
}

// Only a standalone editor with a border draws the theme. content becomes the part left for the
// fill, and stays OuterRect in every other case.
void TcxCustomEditViewInfo::DrawNativeBackground(TcxCanvas& canvas, bool background, TColor brushColor, int mode) {
    TRect content = OuterRect;
    if (!InplaceMode && EditBorderStyle != ebsNone) {
        const bool composition = IsDwmCompositionEnabled();
        TdxThemedObjectType type = totEdit;
        // Desktop composition selects a different edit part. Mode 2 under composition draws a
        // button part on a rect one pixel larger on every side.
        int part = composition ? 6 : 1;
        TRect themeRect = OuterRect;
        if (composition && mode == 2) {
            type = totButton;
            part = 1;
            themeRect = Shrunk(OuterRect, -1, -1);
        }
        HTHEME theme = OpenCachedTheme(type);
        // Mode 0 insets by 2 under composition; otherwise it takes the theme's content rect, or
        // InnerRect when the theme or the call fails. Mode 1 insets by 3 and one more on the
        // right, so {0,0,100,21} gives {3,3,96,18}. Any other mode uses an empty rect under
        // composition, else ContentRect.
        switch (mode) {
        case 0:
            if (composition) {
                content = Shrunk(OuterRect, 2, 2);
            } else {
                RECT r{};
                if (theme && SUCCEEDED(dxUxTheme::GetThemeBackgroundContentRect(theme, canvas.Handle(), part,
                                                                                ThemeState, &themeRect, &r)))
                    content = r;
                else
                    content = InnerRect;
            }
            break;
        case 1:
            content = Shrunk(OuterRect, 3, 3);
            --content.right;
            break;
        default:
            content = composition ? TRect{} : ContentRect;
            break;
        }
        if (theme) {
            // The content is clipped out so the theme paints only the border band. A partly
            // transparent part first gets the parent's background, but only when the editor has a
            // window handle.
            canvas.PushClipRegion();
            if (!RectIsEmpty(content)) canvas.ExcludeFromClip(content);
            if (dxUxTheme::IsThemeBackgroundPartiallyTransparent(theme, part, ThemeState) && Editor &&
                Editor->HandleAllocated())
                dxUxTheme::DrawThemeParentBackground(Editor->Handle(), canvas.Handle(), &themeRect);
            dxUxTheme::DrawThemeBackground(theme, canvas.Handle(), part, ThemeState, &themeRect, nullptr);
            canvas.PopClipRegion();
        }
    }
    if (IsTransparent() || NoFill) return;
    // A bordered standalone editor without background fills only the band between content and
    // InnerRect, and nothing at all in mode 2. Inplace and borderless editors fill the whole
    // content rect, which is then OuterRect.
    if (!background && !InplaceMode && EditBorderStyle != ebsNone) {
        if (mode != 2) FillRectOutside(canvas, content, InnerRect, brushColor);
    } else {
        FillRectByColor(canvas, content, brushColor);
    }
}

// Inplace: 0 when a host background handler exists, 2 when transparent, 3 otherwise. Standalone: 4
// when transparent, 5 when the editor uses its parent's background, 3 when themed, 1 otherwise.
// PaintBackground draws nothing for kind 2.
int TcxCustomEditViewInfo::GetBackgroundKind() {
    if (InplaceMode) {
        if (OnDrawBackgroundHandler) return 0;
        return IsTransparent() ? 2 : 3;
    }
    if (IsTransparent()) return 4;
    if (Editor && Editor->UsesParentBackground()) return 5;
    return UsesTheme ? 3 : 1;
}

// rect is the area painted; clipToRect narrows the clip further to clipRect. The DC is saved and
// restored, so clip changes do not leak to the caller.
void TcxCustomEditViewInfo::PaintBackground(TcxCanvas& canvas, const TRect& rect, bool clipToRect,
                                            const TRect& clipRect) {
    canvas.PushDC();
    if (clipToRect) canvas.IntersectClip(clipRect);
    switch (GetBackgroundKind()) {
    case 0: {
        canvas.IntersectClip(rect);
        bool handled = false;
        // GetBackgroundKind returns 0 only when the handler is set, so the handler is called
        // without a check here.
        OnDrawBackgroundHandler(this, canvas, handled);
        break;
    }
    case 1:
        // Kind 1 redraws the whole standard background, the buttons included.
        DrawEditBackground(canvas, this, true, 0);
        break;
    case 3:
        FillRectByColor(canvas, rect, FillColor);
        break;
    case 4:
        if (Editor) PaintParentBackground(Editor, canvas, rect);
        break;
    case 5:
        if (Editor && Editor->HandleAllocated())
            dxUxTheme::DrawThemeParentBackground(Editor->Handle(), canvas.Handle(), &rect);
        break;
    default:
        break;
    }
    canvas.PopDC();
}

// --- buttons

void TcxCustomEditViewInfo::PaintButtons(TcxCanvas& canvas) {
    // Bit 0 of PaintState blocks re-entry: a handler that causes the buttons to paint again while
    // they are being painted returns at once. The bit is cleared after the loop.
    if ((PaintState & 1) != 0 || (Editor && Editor->SuppressesButtonPaint())) return;
    PaintState |= 1;
    for (int i = 0; i < ButtonCount(); ++i) PaintButton(canvas, i);
    PaintState &= static_cast<uint8_t>(~1u);
}

void TcxCustomEditViewInfo::PaintButton(TcxCanvas& canvas, int index) {
    TcxEditButtonViewInfo* button = Button(index);
    // The fill colour is copied into each button on every paint, even an invisible one, so
    // transparent buttons and picture keys follow the current colour.
    button->Data.BackgroundColor = FillColor;
    if (RectIsEmpty(button->Data.VisibleBounds)) return;
    const TRect& b = button->Bounds;
    // A button that reaches past InnerRect is clipped to its VisibleBounds, so its part outside
    // stays unpainted.
    const bool sticksOut = b.left < InnerRect.left || b.right > InnerRect.right || b.top < InnerRect.top ||
                           b.bottom > InnerRect.bottom;
    if (sticksOut) {
        canvas.PushClipRegion();
        canvas.IntersectClip(button->Data.VisibleBounds);
    }
    bool handled = false;
    if (OnDrawButtonHandler) OnDrawButtonHandler(this, canvas, index, handled);
    if (!handled) RenderButton(canvas, index);
    if (sticksOut) canvas.PopClipRegion();
}

// ---------------------------------------------------------------------------------------------
// Kept button pictures. Drawing a skin element or a themed part costs far more than copying its
// picture, so a button drawn from the same settings over the same pixels is copied. A picture
// that covers whatever is under it (drawn alike over black and over white) is copied over
// anything; one that lets the ground show only over the very pixels it was drawn over.

struct TcxCustomEditViewInfo::TButtonPictures {
    // A kept picture: its key, whether it covers any ground, the bytes it was drawn over (kept
    // only when it does not cover), and its pixels.
    struct TPicture {
        std::string Key;
        bool Opaque = false;
        std::vector<uint8_t> Under;
        std::unique_ptr<TBitmap> Picture;
    };
    // At most eight pictures are kept. After that, Next cycles through the slots, replacing them
    // in order.
    static constexpr size_t MaxPictures = 8;
    std::unique_ptr<TBitmap> Buffer; // the off-screen picture of every button, reused
    std::unique_ptr<TBitmap> Ground; // the second ground of the opacity test
    std::vector<TPicture> Pictures;
    size_t Next = 0; // the one replaced next once all are in use
};

namespace {

// Creates a 32-bit bitmap on first use and resizes it only when the size differs, so one bitmap
// per role is reused across buttons.
TBitmap& SizedBitmap(std::unique_ptr<TBitmap>& bitmap, int width, int height) {
    if (!bitmap)
        bitmap = std::make_unique<TBitmap>(width, height, pf32bit);
    else if (bitmap->Width() != width || bitmap->Height() != height)
        bitmap->SetSize(width, height);
    return *bitmap;
}

// The pixels of a 32-bit DIB section as one block.
std::pair<const uint8_t*, size_t> PixelBlock(TBitmap& bitmap) {
    // GdiFlush finishes pending GDI drawing before the bits are read. A bottom-up DIB stores row 0
    // last, so the lower of the first and last row addresses starts the block, which is the stride
    // times the height.
    GdiFlush();
    const auto* first = static_cast<const uint8_t*>(bitmap.ScanLine(0));
    const auto* last = static_cast<const uint8_t*>(bitmap.ScanLine(bitmap.Height() - 1));
    return {std::min(first, last), static_cast<size_t>(bitmap.BytesPerScanLine()) * bitmap.Height()};
}

// Equal only when both blocks have the same size and the same bytes.
bool SamePixels(TBitmap& a, TBitmap& b) {
    const auto [pa, na] = PixelBlock(a);
    const auto [pb, nb] = PixelBlock(b);
    return na == nb && std::equal(pa, pa + na, pb);
}

void FillBitmap(TBitmap& bitmap, int stockBrush) {
    RECT all{0, 0, bitmap.Width(), bitmap.Height()};
    FillRect(bitmap.Canvas().Handle(), &all, static_cast<HBRUSH>(GetStockObject(stockBrush)));
}

// Appends the raw bytes of the value. Each field keeps its fixed width, so two keys are equal only
// when every field appended matches byte for byte.
template <class T> void AppendKey(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

} // namespace

// Only down and ellipsis buttons qualify, only without host background or border handlers, and
// only when a skin painter or a native theme part draws them.
bool TcxCustomEditViewInfo::KeepsButtonPicture(int index) {
    const TcxEditButtonViewInfoData& data = Button(index)->Data;
    // Glyphs and captions depend on objects that may change unseen; a host may draw anything.
    if (data.Kind != bkDown && data.Kind != bkEllipsis) return false;
    if (OnDrawButtonBackgroundHandler || OnDrawButtonBorderHandler) return false;
    return SkinPainter != nullptr || (data.NativeStyle && data.NativePart != 0);
}

std::string TcxCustomEditViewInfo::ButtonPictureKey(int index) {
    const TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& d = button->Data;
    // Everything the drawing of a kept button reads goes in: painter, theme handles, composition,
    // button and inner rects, colours, border and paint settings, and the button's data fields. A
    // change in any of them gives a new key and a fresh drawing.
    std::string key;
    key.reserve(256);
    AppendKey(key, PaintingStamp());
    AppendKey(key, SkinPainter);
    AppendKey(key, UsesTheme);
    AppendKey(key, CachedThemeHandle(totButton));
    AppendKey(key, CachedThemeHandle(totComboBox));
    AppendKey(key, IsDwmCompositionEnabled());
    AppendKey(key, button->Bounds);
    AppendKey(key, InnerRect);
    AppendKey(key, FillColor);
    AppendKey(key, InplaceMode);
    AppendKey(key, EditBorderStyle);
    AppendKey(key, PaintFlagSet);
    AppendKey(key, Transparent);
    AppendKey(key, IsTransparent());
    TColor painterBackground = NotSet, painterText = NotSet;
    if (SkinPainter) GetPainterEditorColors(painterBackground, painterText);
    AppendKey(key, painterBackground);
    AppendKey(key, painterText);
    TcxCustomEditStyle* style = Editor ? Editor->ActiveEditStyle() : nullptr;
    AppendKey(key, style ? ColorToRGB(style->GetColor()) : 0);
    // -1 marks an editor without valid offsets; it can never equal a Flags value, which lies
    // between 0 and 255.
    AppendKey(key, Editor && Editor->InnerEditOffsetsValid ? Editor->InnerEditOffsets.Flags : -1);
    // System colours are resolved to RGB, so a change of the system colours changes the key.
    for (TColor color : {clBtnFace, clBtnText, clBtnShadow, clBtnHighlight, cl3DLight, cl3DDkShadow, clWindow,
                         clHighlight})
        AppendKey(key, ColorToRGB(color));
    AppendKey(key, d.Kind);
    AppendKey(key, d.State);
    AppendKey(key, d.Style);
    AppendKey(key, d.NativeStyle);
    AppendKey(key, d.NativePart);
    AppendKey(key, d.NativeState);
    AppendKey(key, d.LoneDropDown);
    AppendKey(key, d.PartiallyTransparent);
    AppendKey(key, d.LeftAlignment);
    AppendKey(key, d.FirstInGroup);
    AppendKey(key, d.LastInGroup);
    AppendKey(key, d.Transparent);
    AppendKey(key, d.Gradient);
    AppendKey(key, d.Default);
    AppendKey(key, d.Inplace);
    AppendKey(key, d.BackgroundColor);
    AppendKey(key, d.TextColor);
    return key;
}

int TcxCustomEditViewInfo::KeptButtonPictureCount() const {
    return buttonPictures_ ? static_cast<int>(buttonPictures_->Pictures.size()) : 0;
}

// Draws into an off-screen buffer that starts as a copy of the canvas under the button, then
// copies it back in one piece. Kept buttons are looked up first and stored after drawing.
void TcxCustomEditViewInfo::RenderButton(TcxCanvas& canvas, int index) {
    TcxEditButtonViewInfo* button = Button(index);
    const TRect bounds = button->Bounds;
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const bool keep = KeepsButtonPicture(index);
    const bool offScreen = keep || IsNonEmptyBitmap(button->Glyph) || SkinPainter != nullptr;
    // Buttons that are not kept, have no glyph and have no skin painter, as well as empty bounds,
    // draw straight on the canvas.
    if (!offScreen || width <= 0 || height <= 0) return DrawButtonParts(canvas, index);
    if (!buttonPictures_) buttonPictures_ = std::make_unique<TButtonPictures>();
    TButtonPictures& pictures = *buttonPictures_;
    const TRect local{0, 0, width, height};
    TBitmap& buffer = SizedBitmap(pictures.Buffer, width, height);
    TcxCanvas bufferCanvas(&buffer.Canvas());
    // Anything the frame leaves untouched shows what the editor shows there.
    bufferCanvas.CopyRectFrom(local, canvas, bounds);
    // Moves the window origin so DrawButtonParts, which works in editor coordinates, lands at 0,0
    // of the bitmap; the origin is reset afterwards.
    const auto drawInto = [&](TcxCanvas& target) {
        target.SetWindowOrigin(TPoint{bounds.left, bounds.top});
        DrawButtonParts(target, index);
        target.SetWindowOrigin(TPoint{0, 0});
    };
    // Not kept: the button is drawn over the copied ground and copied back, which keeps flicker
    // off the screen.
    if (!keep) {
        drawInto(bufferCanvas);
        canvas.CopyRectFrom(bounds, bufferCanvas, local);
        return;
    }
    const std::string key = ButtonPictureKey(index);
    // A picture matches on its key. One that does not cover its ground also needs the current
    // ground to be byte-equal to the stored one.
    for (TButtonPictures::TPicture& picture : pictures.Pictures) {
        if (picture.Key != key) continue;
        if (!picture.Opaque) {
            const auto [under, size] = PixelBlock(buffer);
            if (size != picture.Under.size() || !std::equal(under, under + size, picture.Under.begin())) continue;
        }
        canvas.CopyRectFrom(bounds, picture.Picture->Canvas(), local);
        return;
    }
    // On a miss, the ground is saved before the opacity test overwrites the buffer.
    const auto [underBits, underSize] = PixelBlock(buffer);
    std::vector<uint8_t> under(underBits, underBits + underSize);
    // Over black and over white alike: the picture covers whatever is under it.
    TBitmap& ground = SizedBitmap(pictures.Ground, width, height);
    TcxCanvas groundCanvas(&ground.Canvas());
    FillBitmap(buffer, BLACK_BRUSH);
    drawInto(bufferCanvas);
    FillBitmap(ground, WHITE_BRUSH);
    drawInto(groundCanvas);
    // Equal results over black and over white mean the picture covers its ground, and the buffer
    // already holds it. Otherwise the saved ground is put back and the button drawn again over it.
    const bool opaque = SamePixels(buffer, ground);
    if (!opaque) {
        std::copy(under.begin(), under.end(), const_cast<uint8_t*>(PixelBlock(buffer).first));
        drawInto(bufferCanvas);
    }
    canvas.CopyRectFrom(bounds, bufferCanvas, local);

    TButtonPictures::TPicture* slot;
    // The first eight misses append a slot; later ones replace slots in turn, so the ninth miss
    // replaces slot 0 and the tenth slot 1.
    if (pictures.Pictures.size() < TButtonPictures::MaxPictures) {
        slot = &pictures.Pictures.emplace_back();
    } else {
        slot = &pictures.Pictures[pictures.Next];
        pictures.Next = (pictures.Next + 1) % TButtonPictures::MaxPictures;
    }
    slot->Key = key;
    slot->Opaque = opaque;
    slot->Under = opaque ? std::vector<uint8_t>{} : std::move(under);
    TBitmap& kept = SizedBitmap(slot->Picture, width, height);
    kept.Canvas().CopyRect(local, buffer.Canvas(), local);
}

// The frame step draws the border and narrows the background and content rects, choosing the
// colours; the background and content steps then draw inside. An empty rect skips its step.
void TcxCustomEditViewInfo::DrawButtonParts(TcxCanvas& canvas, int index) {
    TcxEditButtonViewInfo* button = Button(index);
    const TRect bounds = button->Bounds;
    TcxCanvas* target = &canvas;
    TColor background = button->Data.BackgroundColor;
    TColor text = clBtnText;
    TRect backgroundRect = bounds;
    TRect contentRect = bounds;
    DrawButtonFrameByStyle(*target, index, backgroundRect, contentRect, background, text);
    if (!RectIsEmpty(backgroundRect)) {
        bool handled = false;
        if (OnDrawButtonBackgroundHandler) OnDrawButtonBackgroundHandler(this, *target, backgroundRect, index, handled);
        if (!handled) {
            if (button->Data.NativeStyle && button->Data.NativePart != 0)
                DrawThemedButton(*target, index, backgroundRect);
            else
                FillButtonBackground(*target, index, backgroundRect, background);
        }
    }
    if (!RectIsEmpty(contentRect)) {
        // A pressed button's content moves by one pixel. When the editor has no valid offsets, or
        // there is no editor, the move always applies.
        const bool pressedOffset = button->Data.State == ebsPressed &&
                                   (!Editor || !Editor->InnerEditOffsetsValid ||
                                    (Editor->InnerEditOffsets.Flags & 2) != 0);
        DrawButtonContent(*target, index, pressedOffset, text, contentRect);
    }
}

// A border handler that sets handled supplies the rects itself. Native parts use the theme's
// content rect. A skin painter only picks colours and leaves both rects at the whole bounds,
// because the painter draws the button later. Simple buttons that are pressed or hot are drawn as
// flat.
void TcxCustomEditViewInfo::DrawButtonFrameByStyle(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                   TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    bool handled = false;
    if (OnDrawButtonBorderHandler) OnDrawButtonBorderHandler(this, index, handled, backgroundRect, contentRect);
    if (handled) return;
    if (button->Data.NativeStyle && button->Data.NativePart != 0) {
        DrawButtonFrameNative(canvas, index, backgroundRect, contentRect);
        return;
    }
    if (SkinPainter) {
        TColor painterBackground, painterText;
        GetPainterEditorColors(painterBackground, painterText);
        // Background: the painter's colour, else the active style's colour, else window or
        // button-face depending on whether the button is disabled.
        if (painterBackground != NotSet)
            background = painterBackground;
        else if (TcxCustomEditStyle* style = Editor ? Editor->ActiveEditStyle() : nullptr)
            background = style->GetColor();
        else
            background = button->Data.State != ebsDisabled ? clWindow : clBtnFace;
        text = painterText != NotSet ? painterText : clBtnText;
        return;
    }
    TcxEditButtonStyle style = button->Data.Style;
    if (style == btsSimple && (button->Data.State == ebsPressed || button->Data.State == ebsSelected))
        style = btsFlat;
    switch (style) {
    case btsFlat:
        DrawButtonFrameFlat(canvas, index, backgroundRect, contentRect, background, text);
        break;
    case btsHotFlat:
        DrawButtonFrameHotFlat(canvas, index, backgroundRect, contentRect, background, text);
        break;
    case btsSimple:
        DrawButtonFrameSimple(canvas, index, backgroundRect, contentRect, background, text);
        break;
    case btsUltraFlat:
    case btsOffice11:
        DrawButtonFrameUltraFlat(canvas, index, backgroundRect, contentRect, background, text);
        break;
    default:
        DrawButtonFrame3D(canvas, index, backgroundRect, contentRect, background, text);
        break;
    }
}

// Pressed draws a shadow frame and a background ring; otherwise two two-colour frames. Either way
// the rects shrink by 2 on each side, so {80,2,97,19} gives {82,4,95,17}.
void TcxCustomEditViewInfo::DrawButtonFrame3D(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                              TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    background = button->Data.Transparent ? button->Data.BackgroundColor : clBtnFace;
    text = clBtnText;
    TRect r = button->Bounds;
    if (button->Data.State == ebsPressed) {
        canvas.DrawRectFrame(r, clBtnShadow);
        r = Shrunk(r, 1, 1);
        canvas.DrawRectFrame(r, background);
        r = Shrunk(r, 1, 1);
    } else {
        canvas.DrawTwoColorFrame(r, cl3DLight, cl3DDkShadow);
        r = Shrunk(r, 1, 1);
        canvas.DrawTwoColorFrame(r, clBtnHighlight, clBtnShadow);
        r = Shrunk(r, 1, 1);
    }
    backgroundRect = contentRect = r;
}

// A single two-colour frame, reversed when pressed, shrinks the rects by one on each side.
void TcxCustomEditViewInfo::DrawButtonFrameFlat(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    background = button->Data.Transparent ? button->Data.BackgroundColor : clBtnFace;
    text = clBtnText;
    TRect r = button->Bounds;
    DrawRectEdges(canvas, r, 1, background);
    if (button->Data.State == ebsPressed)
        canvas.DrawTwoColorFrame(r, clBtnShadow, clBtnHighlight);
    else
        canvas.DrawTwoColorFrame(r, clBtnHighlight, clBtnShadow);
    r = Shrunk(r, 1, 1);
    DrawRectEdges(canvas, r, 4, background);
    backgroundRect = contentRect = r;
}

// The background comes from the state table unless the button is transparent. Normal and disabled
// text stays button text, a transparent hot button gets shadow text, and every other case gets
// hotText.
void TcxCustomEditViewInfo::GetHotFlatButtonColors(int index, TColor hotText, TColor& background, TColor& text) {
    const TcxEditButtonViewInfoData& data = Button(index)->Data;
    static const TColor byState[] = {clBtnFace, clBtnFace, clBtnText, clBtnShadow};
    background = data.Transparent ? data.BackgroundColor : byState[data.State];
    if (data.State == ebsDisabled || data.State == ebsNormal)
        text = clBtnText;
    else if (data.Transparent && data.State == ebsSelected)
        text = clBtnShadow;
    else
        text = hotText;
}

void TcxCustomEditViewInfo::DrawButtonFrameHotFlat(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                   TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    GetHotFlatButtonColors(index, clWindow, background, text);
    TRect r = button->Bounds;
    // The last button of a left group or the first of a right group gets a full shadow frame.
    // Others get shadow lines on three edges chosen by alignment and a background line on one.
    const bool innermost = data.LeftAlignment ? data.LastInGroup : data.FirstInGroup;
    if (innermost) {
        canvas.DrawRectFrame(r, clBtnShadow);
        r = Shrunk(r, 1, 1);
    } else {
        const int outer = data.LeftAlignment ? 1 : 4;
        const int inner = data.LeftAlignment ? 4 : 1;
        DrawRectEdges(canvas, r, 2 | 8 | outer, clBtnShadow);
        DrawRectEdges(canvas, r, inner, background);
    }
    DrawRectEdges(canvas, r, 1 | 4, background);
    backgroundRect = contentRect = r;
}

// An opaque editor draws a background-coloured frame and shrinks by one; a transparent editor
// keeps the whole bounds.
void TcxCustomEditViewInfo::DrawButtonFrameSimple(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                  TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    background = button->Data.Transparent ? button->Data.BackgroundColor : clBtnFace;
    text = clBtnText;
    TRect r = button->Bounds;
    if (!IsTransparent()) {
        canvas.DrawRectFrame(r, background);
        r = Shrunk(r, 1, 1);
    }
    DrawRectEdges(canvas, r, 1 | 4, background);
    backgroundRect = contentRect = r;
}

// The background is the editor's colour for transparent buttons, a flat hot or pressed colour for
// active ones, the Office 11 face for normal Office 11 buttons, and button face otherwise.
void TcxCustomEditViewInfo::DrawButtonFrameUltraFlat(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                     TRect& contentRect, TColor& background, TColor& text) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    const bool office11 = data.Style == btsOffice11;
    const bool active = data.State == ebsPressed || data.State == ebsSelected;
    const TColor hotBorder = GetHotBorderColor(office11);
    if (data.Transparent)
        background = data.BackgroundColor;
    else if (active)
        background = GetFlatButtonColor(data.State == ebsPressed, office11);
    else if (data.State == ebsNormal && office11)
        background = Office11ButtonFaceColor;
    else
        background = clBtnFace;
    text = clBtnText;
    TRect r = button->Bounds;
    // Inplace editors take the border from the external-border paint flag; standalone ones from
    // the border style.
    const bool hasBorder = InplaceMode ? (PaintFlagSet & cxEditPaintExternalBorder) != 0 : EditBorderStyle != ebsNone;
    // Without the border case, the background rect is inset by one and the content by one more
    // horizontally, so {80,2,97,19} gives {81,3,96,18} and {82,3,95,18}.
    if (!active || !hasBorder) {
        if (active)
            canvas.DrawRectFrame(r, hotBorder);
        else if (!data.Transparent)
            canvas.DrawRectFrame(r, background);
        backgroundRect = Shrunk(r, 1, 1);
        contentRect = Shrunk(backgroundRect, 1, 0);
        return;
    }
    // Hot or pressed next to a border: only the inner vertical lines.
    int edges = 0;
    // For a left button, one line unless it is first in its group, and the other while its right
    // edge falls short of InnerRect's right. A right button mirrors this.
    if (data.LeftAlignment) {
        if (!data.FirstInGroup) edges |= 1;
        if (r.right < InnerRect.right) edges |= 4;
    } else {
        if (!data.LastInGroup) edges |= 4;
        if (r.left > InnerRect.left) edges |= 1;
    }
    DrawRectEdges(canvas, r, edges, hotBorder);
    backgroundRect = contentRect = r;
}

// A lone drop-down gets no content rect, so only its theme part shows. Other buttons take the
// theme's content rect, or the whole bounds when the theme or the call fails.
void TcxCustomEditViewInfo::DrawButtonFrameNative(TcxCanvas& canvas, int index, TRect& backgroundRect,
                                                  TRect& contentRect) {
    TcxEditButtonViewInfo* button = Button(index);
    backgroundRect = button->Bounds;
    if (button->Data.LoneDropDown) {
        contentRect = TRect{};
        return;
    }
    contentRect = button->Bounds;
    HTHEME theme = OpenCachedTheme(totButton);
    RECT content{};
    if (theme && SUCCEEDED(dxUxTheme::GetThemeBackgroundContentRect(theme, canvas.Handle(), 1,
                                                                    button->Data.NativeState, &button->Bounds,
                                                                    &content)))
        contentRect = content;
}

// A lone drop-down uses the combo-box theme, with a part chosen by alignment for a standalone
// editor under composition. Without an open theme nothing is drawn.
void TcxCustomEditViewInfo::DrawThemedButton(TcxCanvas& canvas, int index, const TRect& rect) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    int part = 1;
    TdxThemedObjectType type = totButton;
    if (data.LoneDropDown) {
        type = totComboBox;
        part = !InplaceMode && IsDwmCompositionEnabled() ? (data.LeftAlignment ? 7 : 6) : 1;
    }
    HTHEME theme = OpenCachedTheme(type);
    if (!theme) return;
    dxUxTheme::DrawThemeBackground(theme, canvas.Handle(), part, data.NativeState, &rect, nullptr);
}

// The Office 11 gradient spans InnerRect's height, not the background rect, and is clipped to the
// rect, so the gradients of neighbouring buttons line up. A normal button's gradient reaches one
// pixel further up and down.
void TcxCustomEditViewInfo::FillButtonBackground(TcxCanvas& canvas, int index, const TRect& rect, TColor color) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    if (data.State != ebsDisabled && data.Style == btsOffice11 && data.Gradient && !data.Transparent &&
        !SkinPainter) {
        TColor from = Office11LightColor, to = Office11DarkColor;
        if (data.State == ebsPressed) {
            from = Office11PressedColor;
            to = Office11PressedDarkColor;
        } else if (data.State == ebsSelected) {
            from = Office11HotColor;
            to = Office11HotDarkColor;
        }
        TRect gradient{button->Bounds.left, InnerRect.top, button->Bounds.right, InnerRect.bottom};
        if (data.State == ebsNormal) {
            --gradient.top;
            ++gradient.bottom;
        }
        canvas.PushClipRegion();
        canvas.IntersectClip(rect);
        PaintGradient(canvas.Handle(), gradient, from, to, false);
        canvas.PopClipRegion();
        return;
    }
    FillRectByColor(canvas, rect, color);
}

namespace {

// side is 2 for content wider than 11, else 1. total is three dots and two 2-pixel gaps. For
// content {0,0,15,17}: side 2, total 10, x 2, y 7, dots at x 2, 6 and 10. Pressed moves them by
// one only while there is room (2+10+1 <= 15 gives x 3).
void DrawDots(TcxCanvas& canvas, const TRect& content, bool pressed, TColor color, int shift) {
    const int side = content.right - content.left > 11 ? 2 : 1;
    const int total = 3 * side + 4;
    int x = content.left + (content.right - content.left - total) / 2;
    int y = content.top + (content.bottom - content.top - side) / 2;
    if (pressed && x + total + 1 <= content.right) ++x;
    if (pressed && y + side + 1 <= content.bottom) ++y;
    for (int i = 0; i < 3; ++i) {
        const int left = x + shift + i * (side + 2);
        FillRectByColor(canvas, TRect{left, y + shift, left + side, y + shift + side}, color);
    }
}

} // namespace

// A skin painter draws the whole button first, so ellipsis and down draw nothing more, while
// glyphs and captions are still drawn over it.
void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas& canvas, int index, bool pressedOffset, TColor textColor,
                                              const TRect& contentRect) {
    TcxEditButtonViewInfo* button = Button(index);
    const TcxEditButtonViewInfoData& data = button->Data;
    const bool enabled = data.State != ebsDisabled;
    // Dots and arrows are placed inside the content; a glyph, a caption or a skin may not be.
    const bool clip = SkinPainter || data.Kind == bkGlyph || data.Kind == bkText;
    if (clip) {
        canvas.PushClipRegion();
        canvas.IntersectClip(contentRect);
    }
    if (SkinPainter) SkinPainter->PaintEditButton(&canvas, button->Bounds, SkinButtonKind(data.Kind),
                                                  SkinButtonState(data.State));
    switch (data.Kind) {
    case bkEllipsis:
        if (SkinPainter) break;
        if (enabled) {
            DrawDots(canvas, contentRect, pressedOffset, textColor, 0);
        } else {
            // A disabled ellipsis is embossed: highlight dots one pixel down and right, then
            // shadow dots over them.
            DrawDots(canvas, contentRect, pressedOffset, clBtnHighlight, 1);
            DrawDots(canvas, contentRect, pressedOffset, clBtnShadow, 0);
        }
        break;
    case bkDown: {
        if (SkinPainter) break;
        TRect r = contentRect;
        if (pressedOffset) OffsetRect(&r, 1, 1);
        const TcxCustomLookAndFeelPainterClass painter = TcxStandardLookAndFeelPainter::Painter();
        if (enabled) {
            painter->PaintArrow(&canvas, r, apDown, textColor);
        } else {
            TRect shadow = r;
            OffsetRect(&shadow, 1, 1);
            // The same embossing for a disabled arrow.
            painter->PaintArrow(&canvas, shadow, apDown, clBtnHighlight);
            painter->PaintArrow(&canvas, r, apDown, clBtnShadow);
        }
        break;
    }
    case bkGlyph:
        if (IsNonEmptyBitmap(button->Glyph)) {
            // The glyph size is clamped to the content, centred in it and moved by one pixel when
            // pressed.
            const int w = std::min(button->Glyph->Width(), static_cast<int>(contentRect.right - contentRect.left));
            const int h = std::min(button->Glyph->Height(), static_cast<int>(contentRect.bottom - contentRect.top));
            int x = contentRect.left + (contentRect.right - contentRect.left - w) / 2;
            int y = contentRect.top + (contentRect.bottom - contentRect.top - h) / 2;
            if (pressedOffset) ++x, ++y;
            DrawEditGlyph(canvas, x, y, button->Glyph, data.BackgroundColor, enabled);
        }
        break;
    case bkText: {
        // Captions are inset by 1 on the left and 2 on the right, and a standalone editor's by 1
        // more at the top and bottom.
        TRect r{contentRect.left + 1, contentRect.top, contentRect.right - 2, contentRect.bottom};
        if (!InplaceMode) r = TRect{r.left, r.top + 1, r.right, r.bottom - 1};
        if (pressedOffset) OffsetRect(&r, 1, 1);
        if (DrawFont) canvas.AssignFont(*DrawFont);
        canvas.Brush().SetStyle(bsClear);
        int flags = DT_SINGLELINE | DT_VCENTER;
        if (data.ContentAlignment == taCenter) flags |= DT_CENTER;
        if (data.ContentAlignment == taRightJustify) flags |= DT_RIGHT;
        // clDefault takes the editor's content text colour. A pressed or hot hot-flat button uses
        // the frame's text colour instead.
        TColor color = data.TextColor == clDefault ? ContentTextColor : data.TextColor;
        if (data.Style == btsHotFlat && (data.State == ebsPressed || data.State == ebsSelected)) color = textColor;
        if (enabled) {
            canvas.Font().SetColor(color);
            DrawAnsiText(canvas.Handle(), data.VisibleCaption, -1, r, static_cast<UINT>(flags));
        } else {
            TRect shadow = r;
            OffsetRect(&shadow, 1, 1);
            canvas.Font().SetColor(clBtnHighlight);
            DrawAnsiText(canvas.Handle(), data.VisibleCaption, -1, shadow, static_cast<UINT>(flags));
            canvas.Font().SetColor(clBtnShadow);
            DrawAnsiText(canvas.Handle(), data.VisibleCaption, -1, r, static_cast<UINT>(flags));
        }
        break;
    }
    }
    if (clip) canvas.PopClipRegion();
}

// --- hit tests and hints

int TcxCustomEditViewInfo::ButtonAt(TPoint p) {
    for (int i = 0; i < ButtonCount(); ++i)
        if (PtInRect(&Button(i)->Bounds, p)) return i;
    return -1;
}

bool TcxCustomEditViewInfo::IsPointOnButton(TPoint p) {
    // Moves p by OffsetX and OffsetY into the coordinates the layout uses.
    return ButtonAt(TPoint{p.x - OffsetX, p.y - OffsetY}) >= 0;
}

// The hot button is the first one in the selected state; index is -1 when there is none.
bool TcxCustomEditViewInfo::FindHotButton(int& index) {
    for (int i = 0; i < ButtonCount(); ++i)
        if (Button(i)->Data.State == ebsSelected) {
            index = i;
            return true;
        }
    index = -1;
    return false;
}

// Each visible left button pushes the left edge to its right side, and each right button pulls the
// right edge to its left side; the width never goes below zero. InnerRect {2,2,100,20} with a
// right button {83,2,100,20} gives {2,2,83,20}.
TRect TcxCustomEditViewInfo::GetEditAreaRect() {
    TRect r = InnerRect;
    for (const auto& info : ButtonInfos) {
        const TRect& visible = info->Data.VisibleBounds;
        if (RectIsEmpty(visible)) continue;
        if (info->Data.LeftAlignment)
            r.left = std::max(r.left, visible.right);
        else
            r.right = std::min(r.right, visible.left);
    }
    if (r.right < r.left) r.right = r.left;
    return r;
}

// Hints come only from the hot button, and only when its collection index lies within the
// properties' buttons. The text is the hint up to the first bar. The rect is placed at p, below
// the cursor's height. The result is true only for non-empty text.
bool TcxCustomEditViewInfo::GetHintInfo(TPoint p, bool& flag, AnsiString& text, TRect& rect) {
    flag = false;
    text = AnsiString();
    rect = TRect{};
    int index = -1;
    if (!FindHotButton(index) || !EditorProperties) return false;
    const int collectionIndex = Button(index)->Data.CollectionIndex;
    if (collectionIndex < 0 || collectionIndex >= EditorProperties->Buttons()->Count()) return false;
    const AnsiString hint = EditorProperties->Buttons()->GetItem(collectionIndex)->Hint();
    const size_t bar = hint.find('|');
    text = bar == AnsiString::npos ? hint : hint.substr(0, bar);
    rect = CalcHintRect(hint);
    OffsetRect(&rect, p.x, p.y + MeasureCurrentCursor().cy);
    return !text.empty();
}

void TcxCustomEditViewInfo::GetHintText(TPoint p, AnsiString& text) {
    bool flag = false;
    TRect rect;
    GetHintInfo(p, flag, text, rect);
}

TRect TcxCustomEditViewInfo::CalcHintRect(const AnsiString& hint) {
    // As a hint window measures its text, within the screen width.
    return THintWindow().CalcHintRect(GetSystemMetrics(SM_CXSCREEN), hint);
}

// --- repainting

std::unique_ptr<TcxRegion> TcxCustomEditViewInfo::GetChangedRegion(TcxContainerViewInfo* other) {
    std::unique_ptr<TcxRegion> region = TcxContainerViewInfo::GetChangedRegion(other);
    auto* old = dynamic_cast<TcxCustomEditViewInfo*>(other);
    const bool bordered = EditBorderStyle != ebsNone;
    if (old && (!bordered || old->FrameColor == FrameColor) && old->EditBorderStyle == EditBorderStyle &&
        old->ButtonCount() == ButtonCount() && old->ThemeState == ThemeState) {
        for (int i = 0; i < ButtonCount(); ++i) region->CombineWith(Button(i)->GetUpdateRegion(old->Button(i)), rcmAdd);
    } else {
        region->CombineWith(TcxRegion(OuterRect), rcmAdd);
    }
    return region;
}

// The part of innerRect inside ContentRect is never invalidated here. Without a previous edit view
// info, everything else in the outer rect is invalidated.
bool TcxCustomEditViewInfo::RepaintChanges(TWinControl* control, const TRect& innerRect, TcxContainerViewInfo* old) {
    if (!control || !control->HandleAllocated()) return false;
    HWND window = control->Handle();
    TRect inner;
    if (!IntersectRect(&inner, &innerRect, &ContentRect)) inner = TRect{};
    auto* previous = dynamic_cast<TcxCustomEditViewInfo*>(old);
    if (!previous) {
        InvalidateRectOutside(window, OuterRect, inner);
        return true;
    }
    bool invalidated = false;
    // A change of theme state, fill, state set (when the class repaints on state changes) or
    // button count invalidates everything outside the inner part. A change of frame colour or
    // border style invalidates only the band outside InnerRect.
    if (previous->ThemeState != ThemeState || previous->FillColor != FillColor ||
        (RepaintsOnStateChange() && !(previous->StateSet == StateSet)) ||
        previous->ButtonCount() != ButtonCount()) {
        InvalidateRectOutside(window, OuterRect, inner);
        invalidated = true;
    } else if ((EditBorderStyle != ebsNone && previous->FrameColor != FrameColor) ||
               previous->EditBorderStyle != EditBorderStyle) {
        InvalidateRectOutside(window, OuterRect, InnerRect);
        invalidated = true;
    }
    // Buttons are compared one by one only when the counts match, and the result is whether
    // anything was invalidated.
    if (previous->ButtonCount() == ButtonCount())
        for (int i = 0; i < ButtonCount(); ++i)
            if (Button(i)->Repaint(window, previous->Button(i))) invalidated = true;
    return invalidated;
}

// Moves the edit-specific rects and each button's bounds and visible bounds together with the base
// rects, so hit tests and painting stay in step after a move.
void TcxCustomEditViewInfo::ShiftRects(int dx, int dy) {
    TcxContainerViewInfo::ShiftRects(dx, dy);
    OffsetRect(&ContentArea, dx, dy);
    OffsetRect(&ShadowArea, dx, dy);
    for (auto& info : ButtonInfos) {
        OffsetRect(&info->Bounds, dx, dy);
        OffsetRect(&info->Data.VisibleBounds, dx, dy);
    }
}

// Copies colours, styles, states and theme state, then resizes and assigns the buttons so a later
// comparison sees the same button list, and finally the pressed and hot indexes.
void TcxCustomEditViewInfo::AssignFromViewInfo(TcxContainerViewInfo* other) {
    TcxContainerViewInfo::AssignFromViewInfo(other);
    auto* source = dynamic_cast<TcxCustomEditViewInfo*>(other);
    if (!source) return;
    FillColor = source->FillColor;
    FrameColor = source->FrameColor;
    EditBorderStyle = source->EditBorderStyle;
    FrameStyle = source->FrameStyle;
    StateSet = source->StateSet;
    ThemeState = source->ThemeState;
    SetButtonCount(source->ButtonCount());
    for (int i = 0; i < ButtonCount(); ++i) Button(i)->Assign(source->Button(i));
    PressedIndex = source->PressedIndex;
    HotIndex = source->HotIndex;
}
