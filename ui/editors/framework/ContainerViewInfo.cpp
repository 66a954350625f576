/*
 * Paints a container's frame and background from the values held in its view info, either through
 * the platform theme or by drawing the border style by hand. It also supplies the window helpers
 * and the desktop-composition binding that the container unit shares. DrawContainer picks the path
 * from UsesTheme. The hand-drawn path draws the shadow, then the border, then fills InnerRect; the
 * themed path asks the theme for the content rectangle and the border colour. The composition
 * library and GetScrollBarInfo live in one process-wide binding: DesktopCompositionInitialize only
 * marks the library wanted, the first DwmBinding call loads it, and the finalize routines clear
 * it.
 */
#include "ui/editors/framework/ContainerViewInfo.h"

#include "ui/editors/framework/ContainerPopup.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/core/Strings.h"
#include "ui/core/ControlServices.h"
#include "ui/core/ThemeBinding.h"

// ---------------------------------------------------------------------------------------------
// TcxContainerViewInfo

void TcxContainerViewInfo::AssignFromViewInfo(TcxContainerViewInfo* other) {
    // Only ContentRect is copied, and a null other is ignored; every other field keeps this view
    // info's own value.
    if (other) ContentRect = other->ContentRect;
}

std::unique_ptr<TcxRegion> TcxContainerViewInfo::GetChangedRegion(TcxContainerViewInfo*) {
    return TcxRegion::CreateEmpty();
}

void TcxContainerViewInfo::ShiftRects(int dx, int dy) {
    // All three rectangles move by the same amount, so the frame, interior and content stay
    // aligned.
    OffsetRect(&InnerRect, dx, dy);
    OffsetRect(&OuterRect, dx, dy);
    OffsetRect(&ContentRect, dx, dy);
}

void TcxContainerViewInfo::DrawContainer(TcxCanvas& canvas) {
    if (UsesTheme)
        DrawNativeContainer(canvas);
    else
        DrawBorderStyleContainer(canvas);
}

void TcxContainerViewInfo::DrawBorderStyleContainer(TcxCanvas& canvas) {
    // The frame rectangle: the right and bottom sides grow only where there is an edge, so the
    // shadow hugs the frame that is drawn.
    TRect r = InnerRect;
    // Example: InnerRect {10,10,50,30}, FrameWidth 2, FrameSides without bRight gives the shadow
    // rectangle {8,8,50,32}, so the shadow starts at x 50, where no right edge is drawn.
    r.left -= FrameWidth;
    r.top -= FrameWidth;
    if (FrameSides.Contains(bRight)) r.right += FrameWidth;
    if (FrameSides.Contains(bBottom)) r.bottom += FrameWidth;
    if (DropShadow) DrawContainerShadow(canvas, r);
    // After the shadow, the missing sides grow too, so the border rectangle is always FrameWidth
    // wider than InnerRect on every side ({8,8,52,32} in the example).
    if (!FrameSides.Contains(bRight)) r.right += FrameWidth;
    if (!FrameSides.Contains(bBottom)) r.bottom += FrameWidth;
    DrawContainerBorder(canvas, r);
    canvas.FillRectColor(InnerRect, FillColor);
}

void TcxContainerViewInfo::DrawContainerBorder(TcxCanvas& canvas, const TRect& rect) {
    // With a skin painter, the plain frame in FrameColor is drawn whatever FrameStyle is; without
    // one, cbsNone, cbsUltraFlat and cbsOffice11 draw no border here.
    if (SkinPainter || FrameStyle == cbsSingle || FrameStyle == cbsThick) {
        canvas.DrawRectFrame(rect, FrameColor, FrameWidth);
        return;
    }
    if (FrameStyle != cbsFlat && FrameStyle != cbs3D) return;
    // Flat and 3D share the outer two-colour line on FrameSides. One pixel in, flat draws a
    // clBtnFace frame on all four sides, while 3D draws a second two-colour line on FrameSides
    // only.
    canvas.DrawTwoColorFrame(rect, clBtnShadow, clBtnHighlight, FrameSides);
    TRect inner = rect;
    InflateRect(&inner, -1, -1);
    if (FrameStyle == cbsFlat)
        canvas.DrawRectFrame(inner, clBtnFace);
    else
        canvas.DrawTwoColorFrame(inner, cl3DDkShadow, cl3DLight, FrameSides);
}

void TcxContainerViewInfo::DrawNativeContainer(TcxCanvas& canvas) {
    // A borderless container fills its whole OuterRect without asking the theme.
    if (FrameStyle == cbsNone) {
        canvas.FillRectColor(OuterRect, FillColor);
        return;
    }
    HTHEME theme = OpenCachedTheme(static_cast<TdxThemedObjectType>(ThemeClassKind));
    // Without an open theme nothing is drawn, not even the fill.
    if (!theme) return;
    RECT content{};
    if (FAILED(dxUxTheme::GetThemeBackgroundContentRect(theme, canvas.Handle(), 1, ThemeState, &OuterRect,
                                                         &content)))
        return;
    const bool composition = IsDwmCompositionEnabled();
    // The border colour comes from the list box theme under composition and from the combo box
    // theme otherwise.
    HTHEME borderTheme = OpenCachedTheme(composition ? totListBox : totComboBox);
    COLORREF border = 0;
    if (!borderTheme || FAILED(dxUxTheme::GetThemeColor(borderTheme, composition ? 3 : 1, 1,
                                                        cxThemeBorderColorProperty, &border)))
        return;
    canvas.FillRectColor(content, FillColor);
    // The content is excluded from the clip so that filling OuterRect with the border colour only
    // paints the band around it; popping restores the clip for later painting.
    canvas.PushClipRegion();
    canvas.ExcludeFromClip(content);
    canvas.FillRectColor(OuterRect, static_cast<TColor>(border));
    canvas.PopClipRegion();
}

// ---------------------------------------------------------------------------------------------
// Window routines

int GetContainerBorderWidth(TcxContainerBorderStyle style) {
    // Indexed by the enum's order: cbsNone 0, cbsSingle 1, cbsThick, cbsFlat and cbs3D 2,
    // cbsUltraFlat and cbsOffice11 1. There is no range check, so style must be one of those seven
    // values.
    static const int widths[] = {0, 1, 2, 2, 2, 1, 1};
    return widths[style];
}

TRect GetControlBoundsRect(TControl* control) {
    // Starts at the origin, so the control's position is ignored.
    return TRect{0, 0, control->Width(), control->Height()};
}

void DeflateUnedgedSides(TRect& rect, int width, TcxBorders edges) {
    // Example: rect {0,0,100,20}, width 2, and edges holding only bLeft and bTop gives
    // {0,0,98,18}.
    if (!edges.Contains(bLeft)) rect.left += width;
    if (!edges.Contains(bTop)) rect.top += width;
    if (!edges.Contains(bRight)) rect.right -= width;
    if (!edges.Contains(bBottom)) rect.bottom -= width;
}

void DrawContainerShadow(TcxCanvas& canvas, const TRect& rect) {
    // Both strips start cxShadowSize in from the top-left so those corners stay bare. For rect
    // {0,0,100,20}: bottom {3,20,100,23}, right {100,3,103,23}, and the right strip covers the
    // lower-right corner square.
    const TRect bottom{rect.left + cxShadowSize, rect.bottom, rect.right, rect.bottom + cxShadowSize};
    const TRect right{rect.right, rect.top + cxShadowSize, rect.right + cxShadowSize, rect.bottom + cxShadowSize};
    canvas.FillRectColor(bottom, clBtnShadow);
    canvas.FillRectColor(right, clBtnShadow);
    // Excluding the strips keeps later painting on this canvas, such as the interior fill, off the
    // shadow.
    canvas.ExcludeFromClip(bottom);
    canvas.ExcludeFromClip(right);
}

void InvalidateRectOutside(HWND window, const TRect& rect, const TRect& inner) {
    if (!window) return;
    // The side strips span the full height and the top and bottom strips only lie between
    // inner.left and inner.right, so no pixel is invalidated twice; a strip that is empty because
    // inner touches that side is skipped.
    const TRect strips[] = {
        {rect.left, rect.top, inner.left, rect.bottom},
        {inner.left, rect.top, inner.right, inner.top},
        {inner.right, rect.top, rect.right, rect.bottom},
        {inner.left, inner.bottom, inner.right, rect.bottom},
    };
    for (const TRect& strip : strips)
        if (!IsRectEmpty(&strip)) InvalidateRect(window, &strip, FALSE);
}

void SetWindowRegionIfChanged(HWND window, HRGN region) {
    if (!window || !IsWindow(window)) {
        if (region) DeleteObject(region);
        return;
    }
    // GetWindowRgn returns ERROR when the window has no region, so hasCurrent separates "no
    // region" from an empty one.
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    const bool hasCurrent = GetWindowRgn(window, current) != ERROR;
    // A null region matches only a window without a region; a non-null one matches only an equal
    // current region.
    const bool same = region ? hasCurrent && EqualRgn(region, current) : !hasCurrent;
    DeleteObject(current);
    if (same) {
        // On a match the new region is never handed to the window, so it is deleted here.
        if (region) DeleteObject(region);
        return;
    }
    // The window owns the region from here.
    SetWindowRgn(window, region, TRUE);
}

bool IsNativeThemeActive(bool nativeStyle, TdxThemedObjectType objectType) {
    return nativeStyle && OpenCachedTheme(objectType) != nullptr;
}

bool IsControlWindow(TWinControl* control, HWND window, bool withChildren) {
    if (!control || !control->HandleAllocated() || !window) return false;
    HWND own = control->Handle();
    return window == own || (withChildren && IsChild(own, window));
}

bool IsChildOrPopupWindow(TWinControl* control, HWND window) {
    if (!control || !control->HandleAllocated()) return false;
    HWND own = control->Handle();
    // Walks the owner chain. A window with the child style is swapped for its root ancestor, so
    // the next step follows the top-level window's owner.
    for (HWND w = window; w; w = GetWindow(w, GW_OWNER)) {
        if (w == own || IsChild(own, w)) return true;
        if (HasChildWindowStyle(w)) w = GetAncestor(w, GA_ROOT);
        // The jump to the root may land on the control itself, so it is checked again before the
        // owner step.
        if (w == own) return true;
    }
    return false;
}

void RemovePendingMessages(HWND window, UINT first, UINT last, bool all) {
    MSG msg;
    // With all false the loop stops after one removed message; otherwise it runs until the range
    // has none left for the window.
    while (PeekMessageA(&msg, window, first, last, PM_REMOVE))
        if (!all) break;
}

TPoint GetCursorScreenPos() {
    return GetCursorPosOrInvalid();
}

TShiftState GetShiftStateFromKeyboard() {
    TShiftState shift = KeyboardShiftState();
    // GetKeyState is negative while the button is down.
    if (GetKeyState(VK_LBUTTON) < 0) shift.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) shift.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) shift.Include(ssMiddle);
    return shift;
}

bool StringsEqual(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    return caseSensitive ? a == b : AnsiSameText(a, b);
}

void AssignFont(TFont& dest, const TFont& source) {
    dest.Assign(source);
}

HWND FindTopLevelAncestorWindow(HWND window) {
    // A window without the child style, a top-level one included, is returned as it is; null stays
    // null.
    while (window && HasChildWindowStyle(window))
        window = GetParent(window);
    return window;
}

// ---------------------------------------------------------------------------------------------
// Desktop composition

namespace {

const char* const DwmEntryPointNames[] = {
    "DwmDefWindowProc",           "DwmEnableBlurBehindWindow", "DwmEnableComposition",
    "DwmEnableMMCSS",             "DwmExtendFrameIntoClientArea", "DwmGetColorizationColor",
    "DwmGetWindowAttribute",      "DwmIsCompositionEnabled",   "DwmSetWindowAttribute",
};

struct TDwmBinding {
    // Set by the unit's start on Windows 6 or later: the library is loaded at the first question.
    bool wanted = false;
    HMODULE library = nullptr;
    // Names map to addresses, filled once on load; a name missing from the library maps to null.
    std::map<std::string, FARPROC> entries;
    TGetScrollBarInfoProc getScrollBarInfo = nullptr;
};

TDwmBinding& Binding() {
    // A function-local static: one binding per process, built at the first call.
    static TDwmBinding binding;
    return binding;
}

// Loading dwmapi costs every start (a second copy too) milliseconds under Wine, and most runs
// never ask about composition; so the start only notes that it may be bound.
TDwmBinding& DwmBinding() {
    TDwmBinding& binding = Binding();
    if (!binding.wanted) return binding;
    // Cleared before loading, so a failed LoadLibrary is not retried and later calls return the
    // binding as it stands.
    binding.wanted = false;
    binding.library = LoadLibraryA("dwmapi.dll");
    if (binding.library)
        for (const char* name : DwmEntryPointNames)
            binding.entries[name] = GetProcAddress(binding.library, name);
    return binding;
}

} // namespace

bool IsDwmLibraryBound() {
    return DwmBinding().library != nullptr;
}

FARPROC DwmEntryPoint(const char* name) {
    TDwmBinding& binding = DwmBinding();
    // find rather than operator[], so asking for an unknown name adds no entry.
    auto it = binding.entries.find(name);
    return it == binding.entries.end() ? nullptr : it->second;
}

FARPROC SetDwmEntryPointForTest(const char* name, FARPROC proc) {
    // DwmEntryPoint runs the pending load first; otherwise a later first load would overwrite the
    // entry set here.
    FARPROC previous = DwmEntryPoint(name);
    Binding().entries[name] = proc;
    return previous;
}

bool IsDwmCompositionEnabled() {
    // A library without the entry point counts as no composition, never as a call through null.
    if (!IsDwmLibraryBound()) return false;
    using TProc = HRESULT(WINAPI*)(BOOL*);
    auto proc = reinterpret_cast<TProc>(reinterpret_cast<void*>(DwmEntryPoint("DwmIsCompositionEnabled")));
    if (!proc) return false;
    BOOL enabled = FALSE;
    return SUCCEEDED(proc(&enabled)) && enabled;
}

TGetScrollBarInfoProc GetScrollBarInfoProc() {
    return Binding().getScrollBarInfo;
}

TGetScrollBarInfoProc SetGetScrollBarInfoProcForTest(TGetScrollBarInfoProc proc) {
    TGetScrollBarInfoProc previous = Binding().getScrollBarInfo;
    Binding().getScrollBarInfo = proc;
    return previous;
}

void DesktopCompositionInitialize() {
    TDwmBinding& binding = Binding();
    DWORD major = 0, minor = 0;
    dxUxTheme::GetWindowsVersion(major, minor);
    // Not wanted when the library is already loaded, so a second initialize does not load it over
    // the held handle.
    binding.wanted = major >= 6 && !binding.library;
}

void DesktopCompositionFinalize() {
    TDwmBinding& binding = Binding();
    // Cleared so that a question after finalize does not load the library again.
    binding.wanted = false;
    binding.entries.clear();
    if (binding.library) FreeLibrary(binding.library);
    binding.library = nullptr;
}

void ContainerUnitInitialize() {
    PopupHooksInitialize();
    // GetModuleHandleA loads nothing: when User32 is not in the process, the pointer stays as it
    // was.
    if (HMODULE user = GetModuleHandleA("User32"))
        Binding().getScrollBarInfo = reinterpret_cast<TGetScrollBarInfoProc>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetScrollBarInfo")));
}

void ContainerUnitFinalize() {
    PopupHooksFinalize();
    // Only the pointer is cleared; its module was never loaded here, so nothing is freed.
    Binding().getScrollBarInfo = nullptr;
}
