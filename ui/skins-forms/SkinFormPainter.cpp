/*
 * Paints the skinned form frame and the skinned child buttons and panels, and picks the controller
 * class each window gets. The form painter reads the geometry and states that the non-client info
 * computed, composes the caption strip (and border sides that can be buffered) in memory pictures
 * keyed by the bytes of everything they show, and copies them to the window DC between BeginPaint
 * and EndPaint. Child controllers build a view info and a painter in Build, and while skinned
 * route WM_PAINT and WM_ERASEBKGND to their own Paint. The button controller updates its hot,
 * pressed and disabled state after the default procedure has run. SelectControllerClass maps a
 * window to a class info whose Create builds the controller.
 */
#include "ui/skins-forms/SkinFormPainter.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "ui/core/ControlServices.h"
#include "ui/core/Geometry.h"
#include "ui/core/GraphicsRoutines.h"

namespace {
// A window DC covers the whole window, frame included, so frame rectangles are drawn with the
// window's top-left corner as the origin.
constexpr DWORD kWindowDCFlags = DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_VALIDATE;

// The bytes of the values a kept picture depends on, in one string to compare.
class TPictureKey {
public:
    // Appends the value's raw bytes, so two keys match only when every value fed in was byte for
    // byte the same. The static_assert rejects types such as strings, whose bytes would only be
    // pointers.
    template <class T> TPictureKey& operator<<(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof(value));
        return *this;
    }
    // The length goes in before the text, so "ab" then "c" and "a" then "bc" give different keys.
    TPictureKey& operator<<(const AnsiString& text) {
        *this << text.size();
        bytes_ += text;
        return *this;
    }
    // An element by address and stamp: another element, or a change of this one, draws anew.
    TPictureKey& operator<<(TdxSkinElement* element) {
        // A null element adds a null address and stamp 0, so "no element" is a key of its own.
        return *this << static_cast<const void*>(element) << (element ? element->Stamp : uint64_t{0});
    }
    // Moves the bytes out; the builder is empty afterwards.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// A canvas taken over a DC for one paint: the window's own when none is given.
void BeginCanvasPaint(HWND window, HDC given, HDC& dc, bool& ownsDC, TCanvas& canvas) {
    dc = given;
    // Ownership decides who releases the DC: a DC passed in belongs to the caller, and one fetched
    // here is released by EndCanvasPaint.
    ownsDC = given == nullptr;
    if (ownsDC) dc = GetDCEx(window, nullptr, kWindowDCFlags);
    canvas.SetHandle(dc);
}

void EndCanvasPaint(HWND window, HDC& dc, bool& ownsDC, TCanvas& canvas) {
    // The canvas lets go of the handle before the DC is released, so it never holds a released DC.
    // The reset fields make a second call do nothing.
    canvas.SetHandle(nullptr);
    if (ownsDC && dc) ReleaseDC(window, dc);
    dc = nullptr;
    ownsDC = false;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TdxSkinFramePicture

HDC TdxSkinFramePicture::Prepare(HDC dc, int width, int height) {
    // A zero or negative size is clamped to 1, so a bitmap is never created empty.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The bitmap only grows, one axis at a time. Example: with 800x30 held, a request for 600x40
    // creates 800x40; a later 700x20 reuses it.
    if (!dc_ || width > width_ || height > height_) {
        const int newWidth = std::max(width, width_), newHeight = std::max(height, height_);
        Free();
        dc_ = CreateCompatibleDC(dc);
        bitmap_ = CreateCompatibleBitmap(dc, newWidth, newHeight);
        old_ = SelectObject(dc_, bitmap_);
        width_ = newWidth;
        height_ = newHeight;
    }
    // As a new picture starts: elements with alpha blend over black.
    PatBlt(dc_, 0, 0, width, height, BLACKNESS);
    // The picture counts as showing nothing until Keep stores the key of what was just drawn.
    shown_ = false;
    return dc_;
}

void TdxSkinFramePicture::Keep(std::string key) {
    key_ = std::move(key);
    shown_ = true;
}

void TdxSkinFramePicture::Free() {
    if (dc_) {
        // The original bitmap is selected back first, so the skin bitmap is no longer in the DC
        // when it is deleted.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_ = nullptr;
    // A zero size makes the next Prepare create a new DC and bitmap.
    width_ = height_ = 0;
    shown_ = false;
    key_.clear();
}

// ---------------------------------------------------------------------------------------------
// TdxSkinFormPainter

TdxSkinFormPainter::TdxSkinFormPainter(TdxSkinFormNonClientAreaInfo* nonClientInfo)
    : CxCanvas(std::make_unique<TcxCanvas>(&Canvas)), NonClientInfo(nonClientInfo) {}

TdxSkinFormPainter::~TdxSkinFormPainter() = default;

void TdxSkinFormPainter::BeginPaint(HDC dc) {
    // These are copied from the non-client info at every paint, so a skin change made there is
    // used by the next paint.
    SkinPainter = NonClientInfo->SkinPainter;
    SkinInfo = NonClientInfo->SkinInfo;
    BeginCanvasPaint(NonClientInfo->Handle(), dc, DC, OwnsDC, Canvas);
}

void TdxSkinFormPainter::EndPaint() {
    EndCanvasPaint(NonClientInfo->Handle(), DC, OwnsDC, Canvas);
}

void TdxSkinFormPainter::DrawElement(TdxSkinElementCache& cache, TdxSkinElement* element, HDC dc, const TRect& r,
                                     TdxSkinElementState state) {
    // A missing element or an empty rectangle draws nothing. Otherwise the cache is brought up to
    // date for this element, size and state before it draws.
    if (!element || IsEmptyRect(r)) return;
    cache.CheckCacheState(element, r, 0, state);
    cache.Draw(dc, r);
}

TdxSkinElement* TdxSkinFormPainter::Frame(int side) const {
    // The frame elements are indexed by Kind (0 for tool windows, 1 otherwise) and by side: 0
    // left, 1 caption, 2 right, 3 bottom.
    return SkinInfo ? SkinInfo->FormFrames[NonClientInfo->Kind()][side] : nullptr;
}

// The borders are thin when any side's image is under 3 pixels thick, or missing (which counts as
// 0). Left and right are measured by width, caption and bottom by height. Example: a left image 2
// pixels wide makes every border thin.
bool TdxSkinFormPainter::HasThinBorders() const {
    for (int side = 0; side < 4; ++side) {
        TdxSkinElement* element = Frame(side);
        const TSize size = element ? element->GetImageSize() : TSize{0, 0};
        const int thickness = side == 0 || side == 2 ? size.cx : size.cy;
        if (thickness < 3) return true;
    }
    return false;
}

void TdxSkinFormPainter::DrawBackground(HDC dc, const TRect& r) {
    // Without a skin or a content element, nothing is painted.
    if (!SkinInfo || !SkinInfo->FormContent) return;
    SkinInfo->FormContent->Render(dc, r, 0, esNormal);
}

void TdxSkinFormPainter::PaintClientBackground() {
    if (!SkinInfo || !SkinInfo->FormContent) return;
    RECT client;
    GetClientRect(NonClientInfo->Handle(), &client);
    SkinInfo->FormContent->Render(DC, client, 0, esNormal);
}

void TdxSkinFormPainter::PaintNonClient() {
    // Needs BeginPaint first, since DC is null until then. The drawing order is client edge,
    // caption, borders, menu line, scroll bars.
    if (!DC || !SkinInfo) return;
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    DrawClientEdge();
    const TRect& caption = info.BorderRects[1];
    // Composed in memory and copied at once: no flicker. The picture, one for each frame state, is
    // kept and drawn again only when something it shows changed. A borderless window's strip is
    // empty.
    if (caption.right > 0 && caption.bottom > 0) {
        TdxSkinFramePicture& picture = captionPictures_[StateIndex()];
        std::string key = CaptionKey(caption, Frame(1));
        // The caption is drawn again only when its key differs from the one the picture was drawn
        // with.
        if (!picture.Shows(key)) {
            DrawCaption(picture.Prepare(DC, caption.right, caption.bottom), caption, Frame(1));
            picture.Keep(std::move(key));
        }
        // The caption's right and bottom are used as its width and height, so the strip is taken
        // to start at the window's top-left corner.
        BitBlt(DC, 0, 0, caption.right, caption.bottom, picture.DC(), 0, 0, SRCCOPY);
    }
    if (HasThinBorders())
        DrawThinBorders();
    else
        DrawBorders();
    DrawMenuSeparator();
    // A minimized window gets no scroll bars.
    if (!info.ScrollBars.Empty() && !info.IsMinimized()) DrawScrollBars(DC);
}

// The key holds everything DrawCaption reads. Buttons that are not in the set add nothing, so
// stale rectangles or states of absent buttons never force a redraw.
std::string TdxSkinFormPainter::CaptionKey(const TRect& r, TdxSkinElement* element) const {
    const TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    TPictureKey key;
    key << r << element << FrameState() << info.Kind() << info.Buttons.Bits() << info.Icon;
    for (int index = 0; index < 6; ++index)
        if (info.Buttons.Contains(index))
            key << info.ButtonRects[index] << info.ButtonStates[index]
                << (SkinInfo ? SkinInfo->FormCaptionButtons[info.Kind()][index] : nullptr);
    key << info.GetFullCaption() << info.CaptionTextRect << info.CaptionFont.LogFont() << info.Active
        << info.TextShadowColor << info.ActiveTextColor << info.InactiveTextColor;
    return key.Take();
}

void TdxSkinFormPainter::FreePictures() {
    // Both frame states' caption and border pictures, and the scroll bar buffer, are released; the
    // next paint draws each of them anew.
    for (int state = 0; state < 2; ++state) {
        captionPictures_[state].Free();
        for (TdxSkinFramePicture& picture : borderPictures_[state])
            picture.Free();
    }
    scrollBarBuffer_.Free();
}

void TdxSkinFormPainter::DrawClientEdge() {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // Only an MDI client with a client edge gets one, and only when the skin has a content
    // element.
    if (!info.IsMDIClient || !info.HasClientEdge || !SkinInfo || !SkinInfo->FormContent) return;
    const int saved = SaveDC(DC);
    const TRect& w = info.WindowRect;
    // Cutting out the inner rectangle leaves only a ring EdgeSize thick to paint. Example: window
    // 0,0,500,400 with a 2x2 edge paints only outside 2,2,498,398. RestoreDC then puts the clip
    // region back.
    ExcludeClipRect(DC, w.left + info.EdgeSize.cx, w.top + info.EdgeSize.cy, w.right - info.EdgeSize.cx,
                    w.bottom - info.EdgeSize.cy);
    SkinInfo->FormContent->Render(DC, w, 0, esNormal);
    RestoreDC(DC, saved);
}

void TdxSkinFormPainter::DrawMenuSeparator() {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    if (!info.HasMenu) return;
    // A one-pixel line on the bottom row of the menu bar, in the system menu colour.
    RECT line{info.MenuBarRect.left, info.MenuBarRect.bottom - 1, info.MenuBarRect.right, info.MenuBarRect.bottom};
    FillRect(DC, &line, GetSysColorBrush(COLOR_MENU));
}

void TdxSkinFormPainter::DrawBorders() {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // Sides are drawn through pictures with content beneath them only for layered windows.
    const bool buffered = TdxSkinFormHelper::IsLayered(info.Handle());
    for (int side : {0, 2, 3}) {
        TRect r = info.BorderRects[side];
        if (side != 3) {
            // The left and right sides are trimmed to run from the caption's bottom to the bottom
            // border's top, so the corners are drawn only by the caption and bottom elements.
            r.top = info.BorderRects[1].bottom;
            r.bottom = info.BorderRects[3].top;
        }
        // Sides outside the current clip region are skipped.
        if (!IsEmptyRect(r) && CxCanvas->IsRectVisible(r)) DrawBorder(r, side, buffered);
    }
}

void TdxSkinFormPainter::DrawThinBorders() {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // In this path every side goes through a picture with content beneath it.
    if (!IsEmptyRect(info.BorderRects[3])) DrawBorder(info.BorderRects[3], 3, true);
    TdxSkinElement* bottom = Frame(3);
    const int bottomSize = bottom ? bottom->GetImageSize().cy : 0;
    for (int side : {0, 2}) {
        TRect r = info.BorderRects[side];
        r.top = info.BorderRects[1].bottom;
        // The sides run down to the window's bottom minus the bottom image's height, not down to
        // the bottom border's rectangle. Example: window bottom 600 with a bottom image 4 high
        // ends the sides at 596.
        r.bottom = info.WindowRect.bottom - bottomSize;
        if (!IsEmptyRect(r) && CxCanvas->IsRectVisible(r)) DrawBorder(r, side, true);
    }
}

void TdxSkinFormPainter::DrawBorder(TRect r, int side, bool buffered) {
    TdxSkinElement* element = Frame(side);
    // A missing element or an alpha element that is not buffered is drawn straight onto the window
    // each time.
    if (!buffered && (!element || element->HasAlpha())) {
        // Blended over what the window shows: drawn every time.
        DrawElement(BorderCaches[side], element, DC, r, FrameState());
        return;
    }
    TRect local{0, 0, r.right - r.left, r.bottom - r.top};
    TRect target = local;
    // With thin borders the element fills only a strip as thick as its image, on the outer edge of
    // the side. Example: a left side 8 wide with a 2-wide image draws the element at x 0 to 2; the
    // rest of the picture keeps the content or the black fill.
    if (element && HasThinBorders()) {
        const TSize size = element->GetImageSize();
        if (side == 0) target.right = target.left + size.cx;
        if (side == 2) target.left = target.right - size.cx;
        if (side == 3) target.top = target.bottom - size.cy;
    }
    // The side's picture, one for each frame state, is kept until its size or elements change. An
    // opaque element unbuffered covers its picture as it would cover the window.
    TdxSkinFramePicture& picture = borderPictures_[StateIndex()][side];
    std::string key =
        (TPictureKey() << buffered << local << target << element << SkinInfo->FormContent << FrameState()).Take();
    if (!picture.Shows(key)) {
        HDC memory = picture.Prepare(DC, local.right, local.bottom);
        // Buffered pictures first get the form content, so alpha in the element blends over the
        // content rather than over black.
        if (buffered && SkinInfo->FormContent) SkinInfo->FormContent->Render(memory, local, 0, FrameState());
        DrawElement(BorderCaches[side], element, memory, target, FrameState());
        picture.Keep(std::move(key));
    }
    BitBlt(DC, r.left, r.top, local.right, local.bottom, picture.DC(), 0, 0, SRCCOPY);
}

void TdxSkinFormPainter::DrawCaption(HDC dc, const TRect& r, TdxSkinElement* element) {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // Drawn in this order: the caption frame, then the buttons on it, then the text on top.
    DrawElement(BorderCaches[1], element, dc, r, FrameState());
    for (int index = 0; index < 6; ++index)
        if (info.Buttons.Contains(index))
            DrawCaptionButton(dc, info.ButtonRects[index],
                              SkinInfo ? SkinInfo->FormCaptionButtons[info.Kind()][index] : nullptr, index);
    const AnsiString text = info.GetFullCaption();
    // With no text, no font or colour is changed.
    if (text.empty()) return;
    HGDIOBJ oldFont = SelectObject(dc, info.CaptionFont.Handle());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    constexpr UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
    RECT t = info.CaptionTextRect;
    // The shadow is drawn only for an active, non-tool window with a shadow colour. The text
    // itself is then drawn one pixel up and left of the shadow.
    if (info.Active && !info.IsToolWindow() && info.TextShadowColor != clNone) {
        SetTextColor(dc, ColorToRGB(info.TextShadowColor));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, flags);
    }
    OffsetRect(&t, -1, -1);
    SetTextColor(dc, ColorToRGB(info.Active ? info.ActiveTextColor : info.InactiveTextColor));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, flags);
    // The DC's colour, background mode and font are put back, so later drawing into the picture
    // finds it as before.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void TdxSkinFormPainter::DrawCaptionButton(HDC dc, const TRect& r, TdxSkinElement* element, int index) {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // The icon slot needs a window icon. Every other slot needs a skin element.
    if (index == sbIcon && !info.Icon) return;
    if (index != sbIcon && !element) return;
    if (IsEmptyRect(r) || !RectVisible(dc, &r)) return;
    // When the icon slot also has an element, the element is drawn instead of the icon.
    if (element)
        DrawElement(ButtonCaches[index], element, dc, r, info.ButtonStates[index]);
    else
        DrawIconEx(dc, r.left, r.top, info.Icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
}

void TdxSkinFormPainter::DrawScrollBars(HDC dc) {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // Items 0 and 1 are the two scroll bars. Item 2 is the corner between them, which gets the
    // content background and a size grip.
    for (int item = 0; item < 3; ++item) {
        if (!info.ScrollBars.Contains(item)) continue;
        const TRect& r = info.ScrollBarRects[item];
        if (item == 2) {
            DrawBackground(dc, r);
            if (SkinPainter) SkinPainter->PaintSizeGrip(CxCanvas.get(), r, clDefault);
            continue;
        }
        // Each bar is composed in the shared buffer, sized to the bar, and then copied in one
        // blit.
        HDC memory = scrollBarBuffer_.Prepare(dc, r.right - r.left, r.bottom - r.top);
        // Shifting the origin lets part rectangles given in window coordinates land in the buffer.
        // Example: with a bar at 0,380, the point 10,385 maps to 10,5.
        SetWindowOrgEx(memory, r.left, r.top, nullptr);
        DrawScrollBarParts(memory, item, r);
        // The origin is reset because the next Prepare clears the buffer from logical 0,0.
        SetWindowOrgEx(memory, 0, 0, nullptr);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
    }
}

void TdxSkinFormPainter::DrawScrollBarParts(HDC dc, int bar, const TRect& r) {
    // Parts 1 to 5 are painted over the content background, and parts with state 0 are skipped.
    // The canvas is pointed at this DC for the loop and then handed back its previous handle.
    DrawBackground(dc, r);
    if (!SkinPainter) return;
    HDC saved = Canvas.Handle();
    Canvas.SetHandle(dc);
    for (int part = 1; part <= 5; ++part) {
        const uint8_t state = NonClientInfo->ScrollPartStates[bar][part];
        if (state == 0) continue;
        SkinPainter->PaintScrollBarPart(CxCanvas.get(), bar == 0, NonClientInfo->ScrollPartRects[bar][part],
                                        static_cast<TcxScrollBarPart>(part), static_cast<TcxButtonPaintState>(state));
    }
    Canvas.SetHandle(saved);
}

// ---------------------------------------------------------------------------------------------
// Child controls

TRect TdxSkinCustomControlViewInfo::GetBounds() const {
    // The bounds are in the control's own coordinates, sized from its window rectangle.
    RECT r{};
    GetWindowRect(OwnerController->Handle, &r);
    return TRect{0, 0, r.right - r.left, r.bottom - r.top};
}

bool TdxSkinCustomControlViewInfo::IsMouseOver() const {
    // The mouse counts as over the control only when the topmost window at the cursor is the
    // control itself.
    const TPoint p = GetCursorPosOrInvalid();
    return WindowFromPoint(p) == OwnerController->Handle;
}

void TdxSkinButtonViewInfo::Initialize() {
    Caption = GetWindowTextOf(OwnerController->Handle);
    UpdateFromEnabled();
}

void TdxSkinButtonViewInfo::SetState(uint8_t state) {
    // The states follow the code: 1 normal, 2 hot, 3 pressed, 4 when disabled (forced whatever was
    // asked). A redraw is asked only when the state changes.
    if (!IsEnabled()) state = 4;
    if (state == State) return;
    State = state;
    Pressed = state == 3;
    OwnerController->Redraw(true);
}

void TdxSkinButtonViewInfo::SetPressed(bool value) {
    SetState(value ? 3 : 1);
}

void TdxSkinButtonViewInfo::SetHot(bool value) {
    // Hot while pressed keeps state 3. Leaving sets 1, which also clears Pressed.
    SetState(!value ? 1 : Pressed ? 3 : 2);
}

void TdxSkinButtonViewInfo::UpdateFromEnabled() {
    SetState(IsEnabled() ? 1 : 4);
}

TdxSkinCustomControlPainter::TdxSkinCustomControlPainter(TdxSkinCustomControlViewInfo* viewInfo)
    : CxCanvas(std::make_unique<TcxCanvas>(&Canvas)), ViewInfo(viewInfo) {}

TdxSkinCustomControlPainter::~TdxSkinCustomControlPainter() = default;

void TdxSkinCustomControlPainter::BeginPaint(HDC dc) {
    BeginCanvasPaint(ViewInfo->OwnerController->Handle, dc, DC, OwnsDC, Canvas);
}

void TdxSkinCustomControlPainter::EndPaint() {
    EndCanvasPaint(ViewInfo->OwnerController->Handle, DC, OwnsDC, Canvas);
}

void TdxSkinCustomControlPainter::DrawParentBackground() {
    if (TWinControl* control = ViewInfo->OwnerController->Control)
        PaintBackgroundBehindControl(control, *CxCanvas, ViewInfo->GetBounds(), true);
}

void TdxSkinCustomControlPainter::DrawButton(const AnsiString& text, const TRect& r, uint8_t state) {
    TdxSkinPainterClass painter = ViewInfo->OwnerController->GetSkinPainter();
    if (!painter) return;
    const auto paintState = static_cast<TcxButtonPaintState>(state);
    // The face is painted without text, and the caption is drawn afterwards with the control's
    // font.
    painter->PaintButton(CxCanvas.get(), r, "", paintState, true, clNone, clNone);
    if (text.empty()) return;
    CxCanvas->Brush().SetStyle(bsClear);
    const bool multiLine = (GetWindowLongPtrA(ViewInfo->OwnerController->Handle, GWL_STYLE) & BS_MULTILINE) != 0;
    const int flags = tfAlignHCenter | tfAlignVCenter | tfShowPrefix | (multiLine ? tfWordBreak : tfSingleLine);
    if (ViewInfo->OwnerController->Control) CxCanvas->AssignFont(ViewInfo->OwnerController->Control->Font());
    // When disabled, the text is first drawn in the highlight colour one pixel down and right,
    // then in the glyph colour on top, which gives an etched look.
    if (state == 4) {
        TRect shifted = r;
        OffsetRect(&shifted, 1, 1);
        CxCanvas->Font().SetColor(clBtnHighlight);
        CxCanvas->DrawTextWithFlags(text, shifted, flags);
    }
    CxCanvas->Font().SetColor(painter->GetButtonGlyphColor(paintState, clNone));
    CxCanvas->DrawTextWithFlags(text, r, flags);
}

void TdxSkinCustomControlPainter::DrawFocusRect(const TRect& r) {
    ::DrawFocusRect(DC, &r);
}

TdxSkinCustomController::TdxSkinCustomController(HWND window) : TdxSkinWinController(window) {}

TdxSkinCustomController::~TdxSkinCustomController() {
    // The window goes back before the painter and view info it may still paint with.
    StopMouseLeaveTracking(this);
    Unsubclass();
}

void TdxSkinCustomController::Build() {
    // Build runs after construction because CreateViewInfo is virtual. The painter must exist
    // before Initialize, since SetState asks the controller to redraw.
    ViewInfo.reset(CreateViewInfo());
    Painter = std::make_unique<TdxSkinCustomControlPainter>(ViewInfo.get());
    ViewInfo->Initialize();
    AfterConstruction();
}

TdxSkinCustomControlViewInfo* TdxSkinCustomController::CreateViewInfo() {
    return new TdxSkinCustomControlViewInfo(this);
}

TdxSkinWinController* TdxSkinCustomController::FindParentController(HWND window) {
    (void)window;
    // The parent controller is the one registered for the control's parent form. There is none
    // when the control has no form, the form has no handle, or the control can't be skinned.
    TForm* form = Control ? GetParentForm(Control) : nullptr;
    if (!form || !form->HandleAllocated() || !CanSkinControl()) return nullptr;
    return FindControllerByHandle(form->Handle());
}

void TdxSkinCustomController::WndProc(TMessage& message) {
    // While skinned, paint and erase messages that a handler claims skip the default procedure.
    // Everything else goes to it.
    if (IsSkinned()) {
        if (message.Msg == WM_PAINT && WMPaint(message)) return;
        if (message.Msg == WM_ERASEBKGND && WMEraseBkgnd(message)) return;
    }
    CallDefaultProc(message);
}

bool TdxSkinCustomController::WMEraseBkgnd(TMessage& message) {
    // Erasing is reported as done, because Paint covers the whole control.
    message.Result = 1;
    return true;
}

bool TdxSkinCustomController::WMPaint(TMessage& message) {
    // A DC in WParam (as the panel's WM_PRINTCLIENT forwarding passes) is painted directly.
    // Otherwise BeginPaint and EndPaint also validate the update region.
    if (message.WParam) {
        Paint(reinterpret_cast<HDC>(message.WParam));
    } else {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(Handle, &ps);
        Paint(dc);
        ::EndPaint(Handle, &ps);
    }
    message.Result = 0;
    return true;
}

TdxSkinWinController* TdxSkinButtonController::Create(HWND window) {
    auto* controller = new TdxSkinButtonController(window);
    // Build has to follow the constructor, for the virtual CreateViewInfo.
    controller->Build();
    return controller;
}

TdxSkinCustomControlViewInfo* TdxSkinButtonController::CreateViewInfo() {
    return new TdxSkinButtonViewInfo(this);
}

void TdxSkinButtonController::WndProc(TMessage& message) {
    if (message.Msg == WM_SETTEXT)
        Info().Caption = message.LParam ? AnsiString(reinterpret_cast<const char*>(message.LParam)) : AnsiString();
    // The link shows whether the default procedure freed this controller. When it has (the link's
    // Ref is cleared), no member is touched.
    TcxObjectLink* link = CreateObjectLink(this);
    TdxSkinCustomController::WndProc(message);
    const bool alive = link->Ref != nullptr;
    FreeObjectLink(link);
    if (!alive || !IsSkinned()) return;
    switch (message.Msg) {
    case WM_ENABLE:
        Info().UpdateFromEnabled();
        break;
    case BM_SETSTATE:
        Info().SetPressed(message.WParam != 0);
        break;
    case WM_UPDATEUISTATE:
        // A change of keyboard cues repaints the button.
        if (LOWORD(message.WParam) == UIS_SET || LOWORD(message.WParam) == UIS_CLEAR) Paint(nullptr);
        break;
    case WM_SETTEXT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The system button drew itself straight to its window: the skin goes back over it.
        Paint(nullptr);
        break;
    case WM_MOUSEMOVE:
    case WM_MOUSEHOVER:
        // Hover is taken only when the cursor is over this window itself.
        if (ViewInfo->IsMouseOver()) Info().SetHot(true);
        break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
        Info().SetHot(false);
        break;
    default:
        break;
    }
}

void TdxSkinButtonController::MouseLeave() {
    TdxSkinCustomController::MouseLeave();
    Info().SetHot(false);
}

void TdxSkinButtonController::Paint(HDC dc) {
    Painter->BeginPaint(dc);
    const TRect bounds = ViewInfo->GetBounds();
    Painter->DrawParentBackground();
    Painter->DrawButton(Info().Caption, bounds, Info().State);
    // The focus rectangle sits 4 pixels inside the button's bounds.
    if (ViewInfo->IsFocused()) {
        TRect focus = bounds;
        InflateRect(&focus, -4, -4);
        Painter->DrawFocusRect(focus);
    }
    Painter->EndPaint();
}

TdxSkinWinController* TdxSkinPanelController::Create(HWND window) {
    auto* controller = new TdxSkinPanelController(window);
    controller->Build();
    return controller;
}

void TdxSkinPanelController::Paint(HDC dc) {
    auto* panel = dynamic_cast<TCustomPanel*>(Control);
    TdxSkinPainterClass painter = GetSkinPainter();
    if (!panel || !painter) return;
    Painter->BeginPaint(dc);
    TcxCanvas& canvas = *Painter->CxCanvas;
    const TRect r = ViewInfo->GetBounds();
    // Chosen in order: the parent's background, then the skin's panel body for the button-face
    // colour, then the panel's own colour.
    if (panel->ControlStyle.Contains(csParentBackground))
        PaintBackgroundBehindControl(panel, canvas, r, false);
    else if (panel->Color() == clBtnFace)
        painter->PaintPanelBody(&canvas, r);
    else
        painter->PaintPanelBackground(&canvas, panel, r, clNone, panel->Color());
    if (panel->BevelInner() != bvNone || panel->BevelOuter() != bvNone) painter->PaintPanelFrame(&canvas, r);
    HDC target = Painter->DC;
    const AnsiString& caption = panel->Caption();
    if (!caption.empty()) {
        const int oldMode = SetBkMode(target, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(target, panel->Font().Handle());
        const COLORREF oldColor = SetTextColor(target, ColorToRGB(panel->Font().Color()));
        RECT text = r;
        DrawTextA(target, caption.c_str(), static_cast<int>(caption.size()), &text,
                  panel->AlignmentFlags() | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
        SetTextColor(target, oldColor);
        SelectObject(target, oldFont);
        SetBkMode(target, oldMode);
    }
    // The panel's child controls are painted onto the same DC.
    panel->PaintControls(target);
    Painter->EndPaint();
}

bool TdxSkinPanelController::WMEraseBkgnd(TMessage& message) {
    message.Result = 1;
    return true;
}

bool TdxSkinPanelController::WMPaint(TMessage& message) {
    // The flag blocks re-entry. A WM_PAINT that arrives during a paint returns false, and WndProc
    // then hands it to the default procedure.
    if (Painting) return false;
    Painting = true;
    const bool result = TdxSkinCustomController::WMPaint(message);
    Painting = false;
    return result;
}

void TdxSkinPanelController::WndProc(TMessage& message) {
    if (IsSkinned() && message.Msg == WM_PRINTCLIENT) {
        // Printing is skipped when an earlier handler set Result to 1, or when PRF_CHECKVISIBLE is
        // asked and the panel is hidden. Either way the default procedure is not called while
        // skinned.
        const bool skip = message.Result == 1 ||
                          ((message.LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(Handle));
        if (!skip) {
            // The print request is replayed as a WM_PAINT whose WParam is the given DC, so the
            // painting uses that DC.
            TMessage paint{WM_PAINT, message.WParam, 0, 0};
            WMPaint(paint);
        }
        return;
    }
    TdxSkinCustomController::WndProc(message);
}

TdxSkinWinController* TdxSkinFrameController::FindParentController(HWND window) {
    (void)window;
    TForm* form = Control ? GetParentForm(Control) : nullptr;
    if (!form || !form->HandleAllocated() || !CanSkinControl()) return nullptr;
    return FindControllerByHandle(form->Handle());
}

// ---------------------------------------------------------------------------------------------
// The controller classes and the choice between them.

const TdxSkinWinControllerClassInfo dxSkinFormControllerClass{"TdxSkinFormController", &TdxSkinFormController::Create};
const TdxSkinWinControllerClassInfo dxSkinButtonControllerClass{"TdxSkinButtonController",
                                                               &TdxSkinButtonController::Create};
const TdxSkinWinControllerClassInfo dxSkinPanelControllerClass{"TdxSkinPanelController",
                                                              &TdxSkinPanelController::Create};

TdxSkinWinControllerClass SelectControllerClass(HWND window) {
    // MDI clients get the form controller. Other windows need a control found by FindControl, or
    // they get nothing.
    if (TdxSkinWinController::IsMDIClient(window)) return &dxSkinFormControllerClass;
    TWinControl* control = FindControl(window);
    if (!control) return nullptr;
    // The last test that holds wins.
    TdxSkinWinControllerClass result = nullptr;
    // The later class-name tests override the form test. The names must equal TButton or TPanel
    // (ignoring case), so descendants with other names get no button or panel controller.
    if (dynamic_cast<TForm*>(control)) result = &dxSkinFormControllerClass;
    const AnsiString name = control->ClassName();
    if (lstrcmpiA(name.c_str(), "TButton") == 0) result = &dxSkinButtonControllerClass;
    if (lstrcmpiA(name.c_str(), "TPanel") == 0) result = &dxSkinPanelControllerClass;
    return result;
}
