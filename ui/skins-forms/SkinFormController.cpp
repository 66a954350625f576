/*
 * Computes and paints a skinned frame for a form-like window. TdxSkinFormNonClientAreaInfo
 * measures the window in window-relative coordinates: Calculate reads styles and rectangles, then
 * derives frame sizes, border strips, caption text and button rectangles, button states and
 * scroll-bar parts, which hit testing and hover tracking use. TdxSkinFormController takes over the
 * window's messages, sends non-client ones to handlers that recalculate the info and let
 * TdxSkinFormPainter draw, and passes everything else to the previous procedure. Handlers that
 * pass a message on hold a TWeakLink and touch nothing once the controller is freed. Redraw locks
 * nest through a counter around WM_SETREDRAW.
 */
#include "ui/skins-forms/SkinFormController.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/core/Canvas.h"
#include "ui/core/Geometry.h"
#include "ui/core/PainterRegistry.h"
#include "ui/core/SystemInfo.h"
#include "ui/core/ThemeBinding.h"
#include "ui/core/WindowServices.h"
#include "ui/skins-forms/SkinFormPainter.h"

namespace {
bool Contains(const TRect& r, TPoint p) {
    // Right and bottom edges are exclusive.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

TPoint ScreenPointOf(LPARAM lParam) {
    // Signed 16-bit halves: points left of or above the primary monitor are negative.
    return TPoint{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Keeps a weak link to an object for the length of a call that may free it.
class TWeakLink {
public:
    explicit TWeakLink(TObject* object) : link_(CreateObjectLink(object)) {}
    ~TWeakLink() { FreeObjectLink(link_); }
    // Dead when no link was made or the link has been cleared.
    bool Alive() const { return link_ && link_->Ref; }

private:
    TcxObjectLink* link_;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// TdxSkinFormNonClientAreaInfo

TdxSkinFormNonClientAreaInfo::TdxSkinFormNonClientAreaInfo(TdxSkinFormController* controller)
    : FormController(controller) {
    // Read once here; after this only WM_SETTEXT changes it, through SetCaption.
    Caption = GetWindowTextOf(controller->Handle);
}

TdxSkinFormNonClientAreaInfo::~TdxSkinFormNonClientAreaInfo() = default;

HWND TdxSkinFormNonClientAreaInfo::Handle() const {
    return FormController->Handle;
}

bool TdxSkinFormNonClientAreaInfo::HasBorder() const {
    return (GetWindowLongPtrA(Handle(), GWL_STYLE) & WS_BORDER) != 0;
}

bool TdxSkinFormNonClientAreaInfo::HasCaption() const {
    // WS_CAPTION has two bits, and both must be set.
    return (GetWindowLongPtrA(Handle(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

void TdxSkinFormNonClientAreaInfo::ResetMetrics() {
    // The next UpdateCaptionFont reads the system metrics again and rebuilds the font whenever the
    // font or the delta differs from what is stored.
    metricsRead_ = false;
    captionFontDelta_ = -1;
}

bool TdxSkinFormNonClientAreaInfo::ThemeActive() {
    // Asked every time: a theme switched on or off changes the frame at once.
    return dxUxTheme::IsThemeActive() != FALSE;
}

bool TdxSkinFormNonClientAreaInfo::UsesSystemMetrics() {
    // System metrics are used unless the window has no menu, is not an MDI client and a theme is
    // active. Example: a themed form with a menu still uses system metrics.
    return !(!HasMenu && !IsMDIClient && ThemeActive());
}

bool TdxSkinFormNonClientAreaInfo::UsesSkinFrame() {
    // The skin draws the frame only for a bordered window without system metrics that is not a
    // maximised MDI child.
    return HasBorder() && !UsesSystemMetrics() && !(IsMaximized() && IsMDIChild);
}

void TdxSkinFormNonClientAreaInfo::Calculate() {
    // The order matters. The style flags and skin info come first because the reads below depend
    // on UsesSystemMetrics, and the frame sizes come before the border strips the buttons are laid
    // in. Example: window (100,50)-(500,350) with client (108,80)-(492,342) gives WindowRect
    // (0,0,400,300) and ClientRect (8,30,392,292).
    HWND window = Handle();
    IsMDIChild = TdxSkinWinController::IsMDIChild(window);
    IsMDIClient = TdxSkinWinController::IsMDIClient(window);
    HasMenu = IsMenu(GetMenu(window)) && !IsMDIChild;
    HasClientEdge = TdxSkinFormHelper::HasClientEdge(window);
    SkinPainter = FormController->GetSkinPainter();
    SkinInfo = nullptr;
    TObject* data = nullptr;
    if (SkinPainter && GetStylePainterRegistry() && GetStylePainterRegistry()->FindDataOfPainter(SkinPainter, data))
        SkinInfo = CheckedSkinInfo(dynamic_cast<TdxSkinInfo*>(data));
    ReadWindowInfo();
    CalculateMetrics();
    const RECT& w = WindowInfo.rcWindow;
    WindowRect = TRect{0, 0, w.right - w.left, w.bottom - w.top};
    const RECT& c = WindowInfo.rcClient;
    ClientRect = TRect{c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top};
    Buttons = GetButtonSet();
    Icon = GetIcon();
    UpdateCaptionFont();
    CalculateFrameSizes();
    // The menu bar lies between the bottom of the caption and the top of the client area.
    MenuBarRect = ClientRect;
    MenuBarRect.top = FrameSizes.top;
    MenuBarRect.bottom = ClientRect.top;
    CalculateBorderRects();
    CalculateCaptionButtons();
    CalculateScrollBars();
}

void TdxSkinFormNonClientAreaInfo::ReadWindowInfo() {
    // GetWindowInfo also asks for the active window, a round trip to the window server under
    // Wine; the rectangles and styles are the window's own and cheap to read.
    HWND window = Handle();
    WindowInfo = WINDOWINFO{};
    WindowInfo.cbSize = sizeof(WindowInfo);
    // The border widths are needed only in this case, by CalculateFrameSizes.
    if (UsesSystemMetrics() && HasBorder()) {
        GetWindowInfo(window, &WindowInfo); // the border widths too
    } else {
        GetWindowRect(window, &WindowInfo.rcWindow);
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (client.left > client.right) std::swap(client.left, client.right); // a mirrored window
        WindowInfo.rcClient = client;
        WindowInfo.dwStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
        WindowInfo.dwExStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
    }
    // A mouse position read before the window moved or changed its size no longer says what is
    // under the cursor; the next mouse message tells.
    if (!EqualRect(&mouseWindowRect_, &WindowInfo.rcWindow)) {
        MousePos = TPoint{-1, -1};
        MouseLeftDown = false;
    }
}

void TdxSkinFormNonClientAreaInfo::ReadMouse() {
    MousePos = GetCursorPosOrInvalid();
    MouseLeftDown = (GetAsyncMouseKeys() & MK_LBUTTON) != 0;
    // The window's rectangle is stored with the mouse, so ReadWindowInfo can tell whether the
    // window has moved since.
    GetWindowRect(Handle(), &mouseWindowRect_);
}

void TdxSkinFormNonClientAreaInfo::CalculateMetrics() {
    EdgeSize = TSize{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    FrameSize = TSize{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    // A skinned frame has fixed 4×4 corners.
    CornerSize = UsesSystemMetrics() ? FrameSize : TSize{4, 4};
}

void TdxSkinFormNonClientAreaInfo::UpdateCaptionFont() {
    // The system's metrics are read once until a setting or the theme changes (ResetMetrics).
    if (!metricsRead_) {
        metrics_ = NONCLIENTMETRICSA{};
        metrics_.cbSize = sizeof(metrics_);
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics_), &metrics_, 0);
        metricsRead_ = true;
    }
    // A tool window uses the small caption font and never the skin's delta. The delta is one less
    // than the skin's, and only a positive delta enlarges the font: a skin delta of 3 adds 2
    // points, while 1 or less adds nothing.
    const LOGFONTA& font = IsToolWindow() ? metrics_.lfSmCaptionFont : metrics_.lfCaptionFont;
    const int delta = SkinInfo && !IsToolWindow() ? SkinInfo->FormCaptionFontDelta - 1 : 0;
    // The font is rebuilt and measured again only when the font or the delta changed. Its height
    // sets the caption height in CalculateFrameSizes.
    if (memcmp(&font, &captionLogFont_, sizeof(font)) != 0 || delta != captionFontDelta_) {
        captionLogFont_ = font;
        captionFontDelta_ = delta;
        CaptionFont.SetLogFont(font);
        if (delta > 0) CaptionFont.SetSize(CaptionFont.Size() + delta);
        TcxScreenCanvas canvas;
        captionFontHeight_ = canvas.MeasureFontHeight(CaptionFont);
    }
    TextShadowColor = clBtnShadow;
    ActiveTextColor = static_cast<TColor>(GetSysColor(COLOR_CAPTIONTEXT));
    InactiveTextColor = static_cast<TColor>(GetSysColor(COLOR_INACTIVECAPTIONTEXT));
    if (!SkinInfo) return;
    // A skin replaces a colour only where it defines one; otherwise the system colour stays.
    if (TdxSkinElement* caption = SkinInfo->FormFrames[1][1]) ActiveTextColor = caption->TextColor();
    if (SkinInfo->FormTextColorInactive) InactiveTextColor = SkinInfo->FormTextColorInactive->Value();
    if (SkinInfo->FormTextShadowColor) TextShadowColor = SkinInfo->FormTextShadowColor->Value();
}

void TdxSkinFormNonClientAreaInfo::CalculateFrameSizes() {
    // Skinned frames take their border from the skin, and tool windows add a corner height at the
    // top.
    FrameSizes = TRect{0, 0, 0, 0};
    if (!UsesSystemMetrics() && HasBorder()) {
        if (SkinInfo) FrameSizes = SkinInfo->FormFrameSizes[Kind()];
        if (IsToolWindow()) FrameSizes.top += CornerSize.cy;
    }
    if (HasCaption()) {
        if (UsesSystemMetrics() || IsToolWindow()) {
            FrameSizes.top += GetSystemMetrics(Kind() == 1 ? SM_CYCAPTION : SM_CYSMCAPTION);
        } else {
            // Example: cyEdge 2, small icon 16 and font height 13 add 2·2 + 4 + 16 = 24 to the
            // top.
            FrameSizes.top += 2 * GetSystemMetrics(SM_CYEDGE) + CornerSize.cy +
                              std::max(GetSystemMetrics(SM_CYSMICON), captionFontHeight_);
        }
    }
    // With system metrics, only the window's own border widths are added, on every side.
    if (UsesSystemMetrics() && HasBorder()) {
        FrameSizes.left += static_cast<LONG>(WindowInfo.cxWindowBorders);
        FrameSizes.right += static_cast<LONG>(WindowInfo.cxWindowBorders);
        FrameSizes.top += static_cast<LONG>(WindowInfo.cyWindowBorders);
        FrameSizes.bottom += static_cast<LONG>(WindowInfo.cyWindowBorders);
    }
}

void TdxSkinFormNonClientAreaInfo::CalculateBorderRects() {
    // The strips are left, top, right and bottom in that order. Each starts as the whole window
    // and is cut to its frame thickness.
    for (int side = 0; side < 4; ++side)
        BorderRects[side] = WindowRect;
    BorderRects[0].right = WindowRect.left + FrameSizes.left;
    BorderRects[1].bottom = WindowRect.top + FrameSizes.top;
    BorderRects[2].left = WindowRect.right - FrameSizes.right;
    BorderRects[3].top = WindowRect.bottom - FrameSizes.bottom;
    // On a maximised window with a thick skinned frame, the caption strip moves down by
    // FrameSize.cy − CornerSize.cy.
    if (IsMaximized() && IsThickFrame() && !UsesSystemMetrics())
        OffsetRect(&BorderRects[1], 0, FrameSize.cy - CornerSize.cy);
}

TdxSkinButtonSet TdxSkinFormNonClientAreaInfo::GetButtonSet() {
    TdxSkinButtonSet result;
    const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(Handle(), GWL_EXSTYLE);
    // The icon shows only with a system menu, and only when the window is neither a tool window
    // nor a modal dialog frame.
    if (style & WS_SYSMENU) {
        result.Include(sbClose);
        if (!(exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_DLGMODALFRAME)) result.Include(sbIcon);
    }
    // A minimised window has restore in place of minimise and a maximised one has it in place of
    // maximise, so a minimised window that can also maximise carries both sbMaximize and
    // sbRestore.
    if (style & WS_MINIMIZEBOX) result.Include((style & WS_MINIMIZE) ? sbRestore : sbMinimize);
    if (style & WS_MAXIMIZEBOX) result.Include((style & WS_MAXIMIZE) ? sbRestore : sbMaximize);
    if (exStyle & WS_EX_CONTEXTHELP) result.Include(sbHelp);
    return result;
}

HICON TdxSkinFormNonClientAreaInfo::GetIcon() {
    // The request goes straight to DefWindowProcA, not through the window's own handler.
    WPARAM type = IsWinXPOrLater() ? ICON_SMALL2 : IsToolWindow() ? ICON_SMALL : ICON_BIG;
    return reinterpret_cast<HICON>(DefWindowProcA(Handle(), WM_GETICON, type, 0));
}

void TdxSkinFormNonClientAreaInfo::CalculateCaptionButtons() {
    for (TRect& r : ButtonRects)
        r = TRect{};
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);
    // Buttons are sized from the small caption for tool windows, otherwise from the small icon.
    const int size = IsToolWindow() ? GetSystemMetrics(SM_CYSMCAPTION) - 2 * cyEdge : GetSystemMetrics(SM_CYSMICON);
    const bool maximizedSkinFrame = IsMaximized() && IsThickFrame() && !UsesSystemMetrics();
    CaptionTextRect = BorderRects[1];
    CaptionTextRect.top += IsToolWindow() ? 2 : 1;
    InflateRect(&CaptionTextRect, -(maximizedSkinFrame ? FrameSize.cx : CornerSize.cx), -cyEdge);
    if (IsThickFrame()) {
        if (IsMaximized())
            CaptionTextRect.top += CornerSize.cy;
        else if (UsesSystemMetrics())
            CaptionTextRect.top += FrameSize.cy - 4;
    }
    TRect r = CaptionTextRect;
    // The icon row is centred vertically in the text rectangle: top 5, bottom 25 and size 16 give
    // 7 to 23.
    r.top = (r.top + r.bottom - size) / 2;
    r.bottom = r.top + size;
    if (Buttons.Contains(sbIcon)) {
        const int left = r.left;
        ButtonRects[sbIcon] = TRect{left, r.top, left + size, r.top + size};
        CaptionTextRect.left = ButtonRects[sbIcon].right + 5;
    } else {
        // With no icon, the text starts at a fixed x of 7.
        CaptionTextRect.left = 7;
    }
    // The caption buttons are squares as tall as the top strip minus the skin's content offsets,
    // placed from the right edge of the text area.
    r = BorderRects[1];
    TRect offsets{};
    if (SkinInfo && SkinInfo->FormFrames[Kind()][1]) offsets = SkinInfo->FormFrames[Kind()][1]->ContentOffset().Rect();
    r.top += UsesSystemMetrics() && IsThickFrame() ? FrameSize.cy : offsets.top;
    r.bottom -= offsets.bottom;
    r.right = CaptionTextRect.right;
    r.left = r.right - (r.bottom - r.top);
    // When both maximise and restore are present, the minimise slot is laid out in place of
    // restore, and restore takes the minimise rectangle afterwards.
    TdxSkinButtonSet placed = Buttons;
    if (placed.Contains(sbMaximize) && placed.Contains(sbRestore)) placed.Exclude(sbRestore).Include(sbMinimize);
    // Buttons go from right to left, sbClose down to sbHelp, 2 pixels apart; the text ends 5
    // pixels left of the last one placed.
    for (int index = sbClose; index >= sbHelp; --index) {
        if (!placed.Contains(index)) continue;
        ButtonRects[index] = r;
        OffsetRect(&r, -(r.right - r.left + 2), 0);
        CaptionTextRect.right = ButtonRects[index].left - 5;
    }
    // A minimised window's restore button takes the minimise button's place.
    if (Buttons.Contains(sbMaximize) && Buttons.Contains(sbRestore)) ButtonRects[sbRestore] = ButtonRects[sbMinimize];
    UpdateButtonStates();
}

// Returns whether any state changed, so callers repaint only then. Buttons of an inactive window
// start as esActiveDisabled and can still turn hot or pressed; a disabled box never does.
bool TdxSkinFormNonClientAreaInfo::UpdateButtonStates() {
    TdxSkinElementState old[6];
    std::copy(std::begin(ButtonStates), std::end(ButtonStates), old);
    const int under = ButtonUnderMouse();
    const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
    // While a button is held, HotButton stays on it, so tracking and the pressed look follow that
    // button.
    HotButton = PressedButton;
    for (int index = 0; index < 6; ++index) {
        TdxSkinElementState state = esNormal;
        if (!Active)
            state = esActiveDisabled;
        else if ((index == sbMinimize && !(style & WS_MINIMIZEBOX)) || (index == sbMaximize && !(style & WS_MAXIMIZEBOX)))
            state = esDisabled;
        if (index == under && state != esDisabled) {
            if (MouseLeftDown && index == PressedButton) {
                state = esPressed;
            } else if (PressedButton == 0) {
                state = esHot;
                HotButton = index;
            }
        }
        ButtonStates[index] = state;
    }
    return !std::equal(std::begin(old), std::end(old), std::begin(ButtonStates));
}

// start is the hit code the message brings in. Resize codes are worked out only when it is 0, on a
// thick frame that is not maximised. The grip is CornerSize wide with system metrics and 2 pixels
// on a skinned frame, and corners are tested before edges, so corners win. Example: point (1,1) on
// a skinned frame gives HTTOPLEFT.
int TdxSkinFormNonClientAreaInfo::HitTest(TPoint screenPoint, int start) {
    const TPoint p{screenPoint.x - WindowInfo.rcWindow.left, screenPoint.y - WindowInfo.rcWindow.top};
    int result = start;
    if (IsThickFrame() && !IsMaximized() && result == 0) {
        const TSize s = UsesSystemMetrics() ? CornerSize : TSize{2, 2};
        const TRect& w = WindowRect;
        const struct {
            TRect r;
            int code;
        } areas[] = {
            {TRect{w.left, w.top, w.left + s.cx, FrameSizes.top}, HTTOPLEFT},
            {TRect{w.right - s.cx, w.top, w.right, FrameSizes.top}, HTTOPRIGHT},
            {TRect{w.left, w.bottom - s.cy, w.left + s.cx, w.bottom}, HTBOTTOMLEFT},
            {TRect{w.right - s.cx, w.bottom - s.cy, w.right, w.bottom}, HTBOTTOMRIGHT},
            {TRect{w.left, FrameSizes.top, w.left + s.cx, w.bottom}, HTLEFT},
            {TRect{w.left, w.top, w.right, w.top + s.cy}, HTTOP},
            {TRect{w.right - s.cx, FrameSizes.top, w.right, w.bottom}, HTRIGHT},
            {TRect{w.left, w.bottom - s.cy, w.right, w.bottom}, HTBOTTOM},
        };
        for (const auto& area : areas)
            if (Contains(area.r, p)) return area.code;
    }
    // Outside the caption strip the answer is 0, so the caller falls back to the previous
    // procedure. Inside it the answer is HTCAPTION unless a button covers the point, and a
    // minimised window's restore button reports HTMINBUTTON.
    if (result != 0) return result;
    if (!Contains(BorderRects[1], p)) return 0;
    static const int codes[6] = {HTSYSMENU, HTHELP, HTMINBUTTON, HTMAXBUTTON, HTMAXBUTTON, HTCLOSE};
    result = HTCAPTION;
    for (int index = 0; index < 6; ++index)
        if (Buttons.Contains(index) && Contains(ButtonRects[index], p))
            result = index == sbRestore && IsMinimized() ? HTMINBUTTON : codes[index];
    return result;
}

int TdxSkinFormNonClientAreaInfo::ButtonUnderMouse() {
    // A MousePos of (−1,−1), set after a move, hits nothing.
    return HitCodeToButton(HitTest(MousePos, 0));
}

int TdxSkinFormNonClientAreaInfo::HitCodeToButton(int code) const {
    switch (code) {
    case HTMINBUTTON:
        return IsMinimized() ? sbRestore : sbMinimize;
    case HTMAXBUTTON:
        return IsMaximized() ? sbRestore : sbMaximize;
    case HTCLOSE:
        return sbClose;
    case HTHELP:
        return sbHelp;
    default:
        return 0;
    }
}

// Without reset, this records the button under the mouse and returns the earlier press. With
// reset, for a release, it returns the pressed button only when the mouse is still on it, and
// clears the press. Example: press close, release over minimise, and 0 comes back.
int TdxSkinFormNonClientAreaInfo::UpdatePressedButton(bool reset) {
    ReadMouse();
    int old = PressedButton;
    PressedButton = ButtonUnderMouse();
    if (reset) {
        if (old != PressedButton) old = 0;
        PressedButton = 0;
    }
    return old;
}

void TdxSkinFormNonClientAreaInfo::SetActive(bool value) {
    if (value == Active) return;
    Active = value;
    UpdateButtonStates();
}

void TdxSkinFormNonClientAreaInfo::SetCaption(const AnsiString& text) {
    Caption = text;
    UpdateMDIChildCaption();
}

void TdxSkinFormNonClientAreaInfo::SetSizeType(int value) {
    if (value == SizeType) return;
    // Leaving the maximised state of an MDI child trims the system menu, checked against the old
    // size type.
    if (IsMDIChild && SizeType == SIZE_MAXIMIZED) TrimSystemMenu();
    SizeType = value;
}

// Returns true only when the text changed, so callers repaint only then. Example: caption "Editor"
// and child "Doc1" make GetFullCaption give "Editor - [Doc1]".
bool TdxSkinFormNonClientAreaInfo::UpdateMDIChildCaption() {
    HWND child = TdxSkinFormHelper::GetMaximizedMDIChild(Handle());
    AnsiString text = child ? GetWindowTextOf(child) : AnsiString();
    if (text == MDIChildCaption) return false;
    MDIChildCaption = text;
    return true;
}

AnsiString TdxSkinFormNonClientAreaInfo::GetFullCaption() const {
    return MDIChildCaption.empty() ? Caption : Caption + " - [" + MDIChildCaption + "]";
}

// Bar 0 is horizontal and 1 vertical; a TrackingBar of 2 matches neither.
void TdxSkinFormNonClientAreaInfo::ReadScrollBarInfo(int bar) {
    SCROLLBARINFO& info = ScrollBarInfos[bar];
    info = SCROLLBARINFO{};
    info.cbSize = sizeof(info);
    const LONG object = bar == 0 ? OBJID_HSCROLL : OBJID_VSCROLL;
    if (bar != TrackingBar) {
        GetScrollBarInfo(Handle(), object, &info);
        return;
    }
    // The thumb follows the mouse while it is dragged: read the bar with the tracking position.
    const int kind = bar == 0 ? SB_HORZ : SB_VERT;
    SCROLLINFO scroll{sizeof(scroll), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(Handle(), kind, &scroll);
    // With drawing locked and redraw off, the position is moved to the drag position and straight
    // back, so the window never shows it while GetScrollBarInfo reports the dragged thumb.
    FormController->BeginRedrawLock();
    SetScrollPos(Handle(), kind, scroll.nTrackPos, FALSE);
    GetScrollBarInfo(Handle(), object, &info);
    SetScrollPos(Handle(), kind, scroll.nPos, FALSE);
    FormController->EndRedrawLock();
}

// The bars lie just outside the client rectangle: the horizontal one below it, the vertical one to
// its right.
void TdxSkinFormNonClientAreaInfo::CalculateScrollBars() {
    ScrollBars = {};
    for (TRect& r : ScrollBarRects)
        r = TRect{};
    const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
    if (style & WS_HSCROLL) {
        ReadScrollBarInfo(0);
        ScrollBars.Include(0);
        ScrollBarRects[0] = TRect{ClientRect.left, ClientRect.bottom, ClientRect.right,
                                  ClientRect.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    if (style & WS_VSCROLL) {
        ReadScrollBarInfo(1);
        ScrollBars.Include(1);
        ScrollBarRects[1] = TRect{ClientRect.right, ClientRect.top, ClientRect.right + GetSystemMetrics(SM_CXVSCROLL),
                                  ClientRect.bottom};
    }
    // When both bars show, index 2 is the corner square and both bars are shortened to end at it.
    if (ScrollBars.Contains(0) && ScrollBars.Contains(1)) {
        ScrollBars.Include(2);
        ScrollBarRects[0].right = ScrollBarRects[1].left;
        ScrollBarRects[1].bottom = ScrollBarRects[0].top;
        ScrollBarRects[2] = TRect{ClientRect.right, ClientRect.bottom, ScrollBarRects[1].right, ScrollBarRects[0].bottom};
    }
    CalculateScrollParts();
}

// For each bar, parts 1 to 5 are filled and part 0 stays empty. A part's state is 0 when hidden; 3
// when pressed or when it is the thumb being dragged; 4 when unavailable; 1 when neither
// hot-tracked nor under the mouse; otherwise 2, or 3 while the left button is down on it.
void TdxSkinFormNonClientAreaInfo::CalculateScrollParts() {
    static const int stateIndex[6] = {0, 1, 5, 3, 2, 4};
    const TPoint p{MousePos.x - WindowInfo.rcWindow.left, MousePos.y - WindowInfo.rcWindow.top};
    for (int bar = 0; bar < 2; ++bar) {
        for (int part = 0; part < 6; ++part) {
            ScrollPartRects[bar][part] = TRect{};
            ScrollPartStates[bar][part] = 0;
        }
        if (!ScrollBars.Contains(bar)) continue;
        const SCROLLBARINFO& info = ScrollBarInfos[bar];
        const TRect& r = ScrollBarRects[bar];
        const int low = bar == 0 ? r.left : r.top, high = bar == 0 ? r.right : r.bottom;
        const int a = info.dxyLineButton, t1 = info.xyThumbTop, t2 = info.xyThumbBottom;
        // Along the bar: part 1 is the first arrow, part 2 the last arrow, part 3 the thumb, part
        // 4 the area between the first arrow and the thumb, and part 5 the area between the thumb
        // and the last arrow.
        const int from[6] = {0, low, high - a, low + t1, low + a, low + t2};
        const int to[6] = {0, low + a, high, low + t2, low + t1, high - a};
        for (int part = 1; part <= 5; ++part) {
            const DWORD state = info.rgstate[stateIndex[part]];
            if (state & STATE_SYSTEM_INVISIBLE) continue;
            TRect partRect = r;
            // A part with no extent keeps the whole bar's rectangle.
            if (to[part] > from[part]) {
                if (bar == 0) {
                    partRect.left = from[part];
                    partRect.right = to[part];
                } else {
                    partRect.top = from[part];
                    partRect.bottom = to[part];
                }
            }
            ScrollPartRects[bar][part] = partRect;
            uint8_t value;
            if (part == 3 && bar == TrackingBar)
                value = 3;
            else if (state & STATE_SYSTEM_PRESSED)
                value = 3;
            else if (state & STATE_SYSTEM_UNAVAILABLE)
                value = 4;
            else if (!(state & STATE_SYSTEM_HOTTRACKED) && !Contains(partRect, p))
                value = 1;
            else
                value = MouseLeftDown && Contains(partRect, p) ? 3 : 2;
            ScrollPartStates[bar][part] = value;
        }
    }
}

// Hidden parts are skipped and the first hit wins; bar and part are meaningful only when this
// returns true.
bool TdxSkinFormNonClientAreaInfo::GetScrollPartUnderMouse(int& bar, int& part) {
    const TPoint p{MousePos.x - WindowInfo.rcWindow.left, MousePos.y - WindowInfo.rcWindow.top};
    for (bar = 0; bar < 2; ++bar) {
        if (!ScrollBars.Contains(bar) || !Contains(ScrollBarRects[bar], p)) continue;
        for (part = 1; part <= 5; ++part)
            if (ScrollPartStates[bar][part] != 0 && Contains(ScrollPartRects[bar][part], p)) return true;
    }
    return false;
}

// The region is a ring EdgeSize thick around the window; the caller owns it.
HRGN TdxSkinFormNonClientAreaInfo::CreateClientEdgeRegion() {
    HRGN outer = CreateRectRgn(WindowRect.left, WindowRect.top, WindowRect.right, WindowRect.bottom);
    HRGN inner = CreateRectRgn(WindowRect.left + EdgeSize.cx, WindowRect.top + EdgeSize.cy,
                               WindowRect.right - EdgeSize.cx, WindowRect.bottom - EdgeSize.cy);
    CombineRgn(outer, outer, inner, RGN_DIFF);
    DeleteObject(inner);
    return outer;
}

HRGN TdxSkinFormNonClientAreaInfo::CreateSkinnedRegion() {
    // The region joins the visible border strips, the client edge of an MDI client, the last row
    // of the menu bar and the scroll bars with their corner.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    auto add = [&](const TRect& r) {
        if (IsEmptyRect(r)) return;
        HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(result, result, part, RGN_OR);
        DeleteObject(part);
    };
    for (const TRect& r : BorderRects)
        add(r);
    if (IsMDIClient) {
        HRGN edge = CreateClientEdgeRegion();
        CombineRgn(result, result, edge, RGN_OR);
        DeleteObject(edge);
    }
    if (HasMenu) add(TRect{MenuBarRect.left, MenuBarRect.bottom - 1, MenuBarRect.right, MenuBarRect.bottom});
    for (int bar = 0; bar < 3; ++bar)
        if (ScrollBars.Contains(bar)) add(ScrollBarRects[bar]);
    // The region is built in window coordinates and moved to screen coordinates, which is how
    // WM_NCPAINT compares it. The caller owns it.
    OffsetRgn(result, WindowInfo.rcWindow.left, WindowInfo.rcWindow.top);
    return result;
}

void TdxSkinFormNonClientAreaInfo::TrimSystemMenu() {
    if (!IsWin2000() && !UsesSystemMetrics()) return;
    HWND window = Handle();
    // The system menu is reset to its default copy first. Only bordered windows with a dialog
    // frame that are not MDI children then lose items, and Close becomes the default.
    GetSystemMenu(window, TRUE);
    if (!IsDialogFrame() || !HasBorder() || IsMDIChild) return;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    DeleteMenu(menu, SC_TASKLIST, MF_BYCOMMAND);
    DeleteMenu(menu, 7, MF_BYPOSITION);
    DeleteMenu(menu, 5, MF_BYPOSITION);
    for (UINT command : {SC_MAXIMIZE, SC_MINIMIZE, SC_SIZE, SC_RESTORE})
        DeleteMenu(menu, command, MF_BYCOMMAND);
    SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
}

// ---------------------------------------------------------------------------------------------
// TdxSkinFormController

TdxSkinFormController::TdxSkinFormController(HWND window) : TdxSkinWinController(window) {
    // NonClientInfo must exist before the painter that is given it.
    NonClientInfo = std::make_unique<TdxSkinFormNonClientAreaInfo>(this);
    Painter = std::make_unique<TdxSkinFormPainter>(NonClientInfo.get());
    // A message form gets its set-up from a posted message, after this constructor returns.
    if (IsMessageForm(window)) PostMessageA(window, WM_POSTMSGFORMINIT, 0, 0);
}

TdxSkinFormController::~TdxSkinFormController() {
    // Links are cleared here, before the members are destroyed, so weak links held in this class's
    // handlers already read as dead.
    ResetObjectLinks(this);
}

TdxSkinWinController* TdxSkinFormController::Create(HWND window) {
    // Built in two steps so that the virtual calls in AfterConstruction reach this class's
    // overrides.
    auto* controller = new TdxSkinFormController(window);
    controller->AfterConstruction();
    return controller;
}

bool TdxSkinFormController::IsSkinned() {
    return TdxSkinWinController::IsSkinned() && NonClientInfo;
}

void TdxSkinFormController::InitSkinPainter() {
    TForm* form = GetForm();
    if (!form) return;
    // Here the oldest controller picks first. A later one is asked only while no painter is set,
    // and then with an empty name and useSkin false, since only a set painter has a name; so only
    // its OnSkinForm can pick one.
    const std::vector<TdxSkinController*> list = SkinControllers();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0) {
            SkinPainter = list[i]->GetFormPainter(form);
        } else if (!SkinPainter) {
            AnsiString name;
            bool found = GetSkinPainterName(name);
            SkinPainter = list[i]->DoSkinForm(form, name, found);
        }
    }
}

void TdxSkinFormController::Refresh() {
    TdxSkinWinController::Refresh();
    if (Painter && !IsSkinned()) Painter->FreePictures(); // a plain window keeps no frame pictures
    // Only a platform form that lost its skin drops its region, and without a redraw.
    if (Handle && HasRegion && !IsSkinned() && GetForm()) {
        HasRegion = false;
        SetWindowRgn(Handle, nullptr, FALSE);
    }
}

// Text, theme and setting messages are handled whether or not the window is skinned. Everything
// else goes to HandleSkinnedMessage only while skinned, and to the previous procedure when that
// handler declines it.
void TdxSkinFormController::WndProc(TMessage& message) {
    if (message.Msg == WM_SETTEXT) {
        WMSetText(message);
    } else if (message.Msg == WM_THEMECHANGED) {
        // Every window hears of a theme change; a skinned frame changes its sizes with it.
        NonClientInfo->ResetMetrics();
        TWeakLink self(this);
        CallDefaultProc(message);
        if (self.Alive() && IsSkinned()) UpdateFrame();
    } else if (message.Msg == WM_SETTINGCHANGE) {
        NonClientInfo->ResetMetrics();
        CallDefaultProc(message);
    } else if (message.Msg == WM_POSTMSGFORMINIT && WM_POSTMSGFORMINIT) {
        InitMessageForm();
    } else if (!IsSkinned() || !HandleSkinnedMessage(message)) {
        CallDefaultProc(message);
    }
}

void TdxSkinFormController::CalculateNonClient() {
    NonClientInfo->Calculate();
}

void TdxSkinFormController::RedrawNonClient() {
    CalculateNonClient();
    PaintNonClient();
}

void TdxSkinFormController::PaintNonClient() {
    if (!Handle || !IsSkinned()) return;
    Painter->BeginPaint(nullptr);
    Painter->PaintNonClient();
    Painter->EndPaint();
}

void TdxSkinFormController::PaintBackground(HDC dc) {
    Painter->BeginPaint(dc);
    Painter->PaintClientBackground();
    Painter->EndPaint();
}

void TdxSkinFormController::InitMessageForm() {
    TForm* form = GetForm();
    if (!form) return;
    for (int i = form->ControlCount() - 1; i >= 0; --i)
        if (auto* label = dynamic_cast<TLabel*>(form->Controls(i))) label->SetTransparent(true);
}

void TdxSkinFormController::MouseLeave() {
    // Lifts a redraw lock held during a scroll-bar press just long enough to repaint, then takes
    // it again, so the count is unchanged.
    EndRedrawLock();
    UpdateHotTracking(true);
    UpdateWindow(Handle);
    BeginRedrawLock();
}

void TdxSkinFormController::BeginRedrawLock() {
    // Locks nest: only the outermost Begin switches drawing off, and only the matching End
    // switches it on again. Begin, Begin, End leaves drawing off. DefWindowProcA is called
    // directly, so the message skips the subclassed chain.
    if (RedrawLockCount++ == 0 && Handle) DefWindowProcA(Handle, WM_SETREDRAW, 0, 0);
}

void TdxSkinFormController::EndRedrawLock() {
    if (--RedrawLockCount == 0 && Handle) DefWindowProcA(Handle, WM_SETREDRAW, 1, 0);
}

// true sets a rectangular region the size of the window. false removes the region only from a
// zoomed window that has one, with drawing locked, and posts a redraw for later. Each skinned
// message calls this with false first.
void TdxSkinFormController::SetRegion(bool wanted) {
    if (wanted) {
        HasRegion = true;
        RECT r;
        GetWindowRect(Handle, &r);
        SetWindowRgn(Handle, CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top), TRUE);
    } else if (IsZoomed(Handle) && HasRegion) {
        HasRegion = false;
        BeginRedrawLock();
        SetWindowRgn(Handle, nullptr, FALSE);
        EndRedrawLock();
        PostMessageA(Handle, WM_POSTREDRAW, 0, 0);
    }
}

// A maximised top-level form needs no region, a maximised form with a parent still does, and a
// borderless form never does.
bool TdxSkinFormController::NeedsRegion(int sizeType) {
    TForm* form = GetForm();
    if (!form) return sizeType != SIZE_MAXIMIZED;
    if (form->BorderStyle() == bsNone) return false;
    return !(sizeType == SIZE_MAXIMIZED && !form->Parent());
}

// Returns whether the frame needed a repaint.
bool TdxSkinFormController::UpdateHotTracking(bool forceRepaint) {
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    const bool wasTracking = IsMouseLeaveTracking(this);
    // Every mouse message and the tracking timer come here: the one place the cursor is read.
    info.ReadMouse();
    bool result = info.UpdateButtonStates();
    int bar = 0, part = 0;
    auto screenRect = [&](TRect r) {
        OffsetRect(&r, info.WindowInfo.rcWindow.left, info.WindowInfo.rcWindow.top);
        return r;
    };
    // Over a hot button, leave tracking watches that button's screen rectangle.
    if (info.HotButton) {
        StartMouseLeaveTracking(nullptr, screenRect(info.ButtonRects[info.HotButton]), this);
    } else if (info.GetScrollPartUnderMouse(bar, part)) {
        StartMouseLeaveTracking(nullptr, screenRect(info.ScrollPartRects[bar][part]), this);
        result = !wasTracking;
    } else {
        // Off every target, the frame repaints if states changed or tracking was on, which clears
        // the old hover.
        result = result || wasTracking;
        StopMouseLeaveTracking(this);
    }
    if (forceRepaint || result) RedrawNonClient();
    return result;
}

bool TdxSkinFormController::HandleSkinnedMessage(TMessage& message) {
    TWeakLink self(this);
    SetRegion(false);
    // A repaint owed from a button press is done first.
    if (PendingNCPaint) {
        PaintNonClient();
        PendingNCPaint = false;
    }
    // Returns false once the controller has been freed, so nothing after it is touched.
    auto passOn = [&] {
        CallDefaultProc(message);
        return self.Alive();
    };
    switch (message.Msg) {
    case WM_DESTROY:
    case WM_MDIDESTROY:
        WMDestroy(message);
        return true;
    case WM_SIZE:
        WMSize(message);
        return true;
    case WM_ACTIVATE:
    case WM_MOUSEACTIVATE:
        if (passOn()) PaintNonClient();
        return true;
    case WM_ERASEBKGND:
        WMEraseBkgnd(message);
        return true;
    case 0x003F:
        if (passOn()) UpdateFrame();
        return true;
    case WM_NCCALCSIZE:
        WMNCCalcSize(message);
        return true;
    case WM_NCHITTEST:
        WMNCHitTest(message);
        return true;
    case WM_NCPAINT:
        WMNCPaint(message);
        return true;
    case WM_NCACTIVATE:
        WMNCActivate(message);
        return true;
    case WM_SYNCPAINT:
    case 0x00AE:
    case 0x00AF:
        PaintNonClient();
        return true;
    case WM_NCMOUSEMOVE:
        // A move that changes nothing on the skinned frame goes on with its hit code replaced by
        // HTNOWHERE, and the frame is repainted afterwards.
        if (!UpdateHotTracking(false)) {
            message.WParam = HTNOWHERE;
            if (passOn()) PaintNonClient();
        }
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        WMNCLButtonDown(message);
        return true;
    case WM_NCLBUTTONUP:
        WMNCLButtonUp(message);
        return true;
    case WM_SYSCOMMAND:
        WMSysCommand(message);
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        WMScroll(message);
        return true;
    default:
        return HandleRegisteredMessage(message);
    }
}

bool TdxSkinFormController::HandleRegisteredMessage(TMessage& message) {
    const UINT msg = message.Msg;
    // Registered ids are 0 before the unit starts, and a zero message must not match them.
    if (msg == 0) return false;
    if (msg == WM_CHILDCHANGED) {
        if (NonClientInfo->UpdateMDIChildCaption()) PaintNonClient();
    } else if (msg == CM_REEVALUATEPAINTER) {
        UpdateSkinPainter();
    } else if (msg == WM_POSTREDRAW) {
        Redraw(false);
    } else if (msg == WM_POSTCHECKRGN) {
        // Runs from the message posted when the controller was made, after the window was created.
        const int sizeType = IsZoomed(Handle) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        NonClientInfo->SetSizeType(sizeType);
        SetRegion(NeedsRegion(sizeType));
        NonClientInfo->TrimSystemMenu();
    } else {
        return false;
    }
    return true;
}

void TdxSkinFormController::WMDestroy(TMessage& message) {
    TWeakLink self(this);
    CallDefaultProc(message);
    // The painter and subclassing are dropped only when wParam is 0, and only if the controller
    // survived the previous procedure.
    if (self.Alive() && message.WParam == 0) {
        SkinPainter = nullptr;
        Unsubclass();
    }
}

void TdxSkinFormController::WMSize(TMessage& message) {
    TWeakLink self(this);
    CallDefaultProc(message);
    if (!self.Alive()) return;
    NonClientInfo->SetSizeType(static_cast<int>(message.WParam));
    SetRegion(NeedsRegion(static_cast<int>(message.WParam)));
}

void TdxSkinFormController::WMEraseBkgnd(TMessage& message) {
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    const int saved = SaveDC(dc);
    PaintBackground(dc);
    RestoreDC(dc, saved);
    message.Result = 1;
}

void TdxSkinFormController::WMNCCalcSize(TMessage& message) {
    auto* rects = reinterpret_cast<RECT*>(message.LParam);
    // The proposed window rectangle is saved before the previous procedure turns it into the
    // client rectangle.
    const RECT proposed = rects[0];
    TWeakLink self(this);
    CallDefaultProc(message);
    if (!self.Alive()) return;
    CalculateNonClient();
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // With wParam set and a skin frame, the client area is rebuilt from the proposed rectangle
    // minus the frame and scroll bars. Example: proposed (0,0,400,300), FrameSizes (4,30,4,4) and
    // a 17-pixel vertical bar give client (4,30,379,296).
    if (!message.WParam || !info.UsesSkinFrame()) return;
    TRect m = info.FrameSizes;
    const LONG_PTR style = GetWindowLongPtrA(Handle, GWL_STYLE);
    if (style & WS_VSCROLL) m.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) m.bottom += GetSystemMetrics(SM_CYHSCROLL);
    // A maximised thick frame grows by FrameSize − CornerSize on the left, right and top, and the
    // scroll bars replace the skin's right and bottom frame with a corner.
    if (info.IsMaximized() && info.IsThickFrame()) {
        m.left += info.FrameSize.cx - info.CornerSize.cx;
        m.right += info.FrameSize.cx - info.CornerSize.cx;
        m.top += info.FrameSize.cy - info.CornerSize.cy;
        if (style & WS_VSCROLL) m.right += info.CornerSize.cx - info.FrameSizes.right;
        if (style & WS_HSCROLL) m.bottom += info.CornerSize.cy - info.FrameSizes.bottom;
    }
    // A minimised window keeps the platform's answer.
    if (!info.IsMinimized())
        rects[0] = RECT{proposed.left + m.left, proposed.top + m.top, proposed.right - m.right, proposed.bottom - m.bottom};
}

void TdxSkinFormController::WMNCHitTest(TMessage& message) {
    // The hit code the message brings in goes to HitTest as its starting value.
    message.Result = NonClientInfo->HitTest(ScreenPointOf(message.LParam), static_cast<int>(message.Result));
    // Codes 0 and HTSYSMENU are left for the previous procedure to decide.
    if (message.Result == 0 || message.Result == HTSYSMENU) CallDefaultProc(message);
}

void TdxSkinFormController::WMNCPaint(TMessage& message) {
    // The skin paints first. For a menu or an MDI client, the platform then paints only what the
    // skin leaves: the window minus the skinned region, intersected with the incoming region
    // unless wParam is 1, which stands for the whole frame.
    RedrawNonClient();
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    if (info.HasMenu || info.IsMDIClient) {
        // What the skin does not cover the platform still paints; the region that came in belongs
        // to the system, which deletes it after the message.
        const RECT& w = info.WindowInfo.rcWindow;
        HRGN rest = CreateRectRgn(w.left, w.top, w.right, w.bottom);
        HRGN skinned = info.CreateSkinnedRegion();
        CombineRgn(rest, rest, skinned, RGN_XOR);
        DeleteObject(skinned);
        if (message.WParam != 1) CombineRgn(rest, rest, reinterpret_cast<HRGN>(message.WParam), RGN_AND);
        const WPARAM original = message.WParam;
        message.WParam = reinterpret_cast<WPARAM>(rest);
        TWeakLink self(this);
        CallDefaultProc(message);
        DeleteObject(rest);
        message.WParam = original;
        if (!self.Alive()) return;
    }
    // When this returns, the message carries wParam 1 and result 0, whatever the previous
    // procedure did.
    message.WParam = 1;
    message.Result = 0;
}

void TdxSkinFormController::WMNCActivate(TMessage& message) {
    NonClientInfo->SetActive(message.WParam != 0);
    // The active MDI child is told of the activation directly, through its own window procedure.
    if (HWND child = TdxSkinFormHelper::GetActiveMDIChild(Handle)) {
        if (auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(child, GWLP_WNDPROC)))
            CallWindowProcA(proc, child, WM_NCACTIVATE, message.WParam, message.LParam);
    }
    if (NonClientInfo->IsMDIChild) {
        // WS_VISIBLE is cleared around the default handling, so the activation is processed
        // without the default frame painting, then restored.
        const LONG_PTR style = GetWindowLongPtrA(Handle, GWL_STYLE);
        SetWindowLongPtrA(Handle, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
        message.Result = DefWindowProcA(Handle, WM_NCACTIVATE, message.WParam, message.LParam);
        SetWindowLongPtrA(Handle, GWL_STYLE, style);
    } else {
        message.Result = 1;
    }
    PaintNonClient();
}

void TdxSkinFormController::WMNCLButtonDown(TMessage& message) {
    TWeakLink self(this);
    TdxSkinFormNonClientAreaInfo& info = *NonClientInfo;
    // The next skinned message repaints the frame once the press is over.
    PendingNCPaint = true;
    info.UpdatePressedButton(false);
    info.UpdateButtonStates();
    const bool scrollHit = message.WParam == HTHSCROLL || message.WParam == HTVSCROLL;
    // A scroll-bar press keeps drawing locked during the platform's scroll loop; WMScroll lifts
    // the lock for each repaint.
    if (scrollHit) BeginRedrawLock();
    if (info.PressedButton == 0) CallDefaultProc(message); // the platform's move, size or menu loop
    if (self.Alive()) {
        if (scrollHit) EndRedrawLock();
        UpdateHotTracking(true);
        PaintNonClient();
    }
    message.Result = 0;
}

void TdxSkinFormController::WMNCLButtonUp(TMessage& message) {
    // A button counts only when it is released over the button that was pressed; it is then sent
    // as that button's system command. Example: releasing on close sends SC_CLOSE. Nothing is
    // touched after the send.
    const int button = NonClientInfo->UpdatePressedButton(true);
    TWeakLink self(this);
    UpdateHotTracking(true);
    static const WPARAM commands[6] = {0, SC_CONTEXTHELP, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE};
    if (button >= sbHelp) {
        // The help button too: its press was kept from the platform, so its release acts.
        SendMessageA(Handle, WM_SYSCOMMAND, commands[button], 0);
    } else if (self.Alive()) {
        CallDefaultProc(message);
    }
}

void TdxSkinFormController::WMSysCommand(TMessage& message) {
    TWeakLink self(this);
    CallDefaultProc(message);
    if (self.Alive()) PaintNonClient();
}

void TdxSkinFormController::WMScroll(TMessage& message) {
    const int kind = LOWORD(message.WParam);
    // TrackingBar names a bar only during a thumb drag and is 2 otherwise, so ReadScrollBarInfo
    // reads the drag position only then.
    NonClientInfo->TrackingBar = kind == SB_THUMBTRACK ? (message.Msg == WM_HSCROLL ? 0 : 1) : 2;
    TWeakLink self(this);
    CallDefaultProc(message);
    if (!self.Alive()) return;
    // The platform's scroll loop holds the mouse: its messages are the ones that tell where it is.
    NonClientInfo->ReadMouse();
    // The lock taken at the press is lifted for an immediate redraw and then taken again.
    EndRedrawLock();
    Redraw(true);
    BeginRedrawLock();
}

void TdxSkinFormController::WMSetText(TMessage& message) {
    TWeakLink self(this);
    CallDefaultProc(message);
    if (!self.Alive()) return;
    // The caption is taken from LParam after the platform has stored the text; a null LParam gives
    // an empty caption. UpdateFrame then recalculates and repaints the frame.
    NonClientInfo->SetCaption(message.LParam ? AnsiString(reinterpret_cast<const char*>(message.LParam)) : AnsiString());
    UpdateFrame();
}
