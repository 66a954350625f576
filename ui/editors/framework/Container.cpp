/*
 * Wraps an optional hosted inner window control and paints its own frame, fill and shadow through
 * a view info object whose look is picked from per-state styles. Mouse, focus, colour, font and
 * enable changes all end in RefreshAtCursor or RefreshAtPoint, which recompute the view info
 * (state set, frame style, rectangles, colours), realign the inner control, push the fill colour
 * and font to it, reset the window region and invalidate. The styles and the view info are made
 * together in the constructor and replaced together by RecreateStylesAndViewInfo. The
 * internalSetting_ flag marks colour and font writes the container makes itself, so the change
 * handlers refresh instead of copying them back into the normal style. While an inner control is
 * hosted, keyboard messages and focus are passed on to it.
 */
#include "ui/editors/framework/Container.h"

#include <algorithm>
#include <cstring>

#include "ui/core/ControlServices.h"
#include "ui/core/GraphicsRoutines.h"
#include "ui/core/Office11Colors.h"
#include "ui/core/ThemeBinding.h"

namespace {

// Fonts match only when the colours match and every LOGFONTA field is byte-identical; callers use
// this to skip an Assign that would raise a font change with nothing changed.
bool SameFont(const TFont& a, const TFont& b) {
    const LOGFONTA la = a.LogFont(), lb = b.LogFont();
    return a.Color() == b.Color() && std::memcmp(&la, &lb, sizeof(LOGFONTA)) == 0;
}

// Two empty bounds are equal whatever their rectangles hold; an empty and a non-empty one never
// are; otherwise the rectangles decide.
bool SameInnerBounds(const TcxContainer::TcxInnerBounds& a, const TcxContainer::TcxInnerBounds& b) {
    if (a.Empty || b.Empty) return a.Empty == b.Empty;
    return EqualRect(&a.Rect, &b.Rect) != 0;
}

// Runs a write the container makes itself, so that the change it causes is not taken for the user's.
class TInternalSetting {
public:
    // The previous value is restored rather than cleared, so a nested scope inside another one
    // leaves the flag set for the outer one.
    explicit TInternalSetting(bool& flag) : flag_(flag), previous_(flag) { flag = true; }
    ~TInternalSetting() { flag_ = previous_; }

private:
    bool& flag_;
    bool previous_;
};

} // namespace

// creating_ stays true for the whole body so HandleStylesChanged, HandleFontChanged and
// AlignControls return early while the styles and view info are still being built. The styles must
// exist before activeStyle_ and the look-and-feel master, which both come from the normal style.
TcxContainer::TcxContainer(TComponent* owner) : TcxControl(owner) {
    creating_ = true;
    sizeGripVisible_ = false;
    stateStyles_ = StylesClass()(this, StyleClass());
    stateStyles_->SetOnChanged([this](TObject*) { HandleStylesChanged(); });
    activeState_ = TcxContainerState{cstNormal};
    activeStyle_ = GetNormalStyle();
    drawInfo_ = ViewInfoClass()();
    LookAndFeel().SetMaster(&GetNormalStyle()->LookAndFeel());
    ControlStyle.Include(csCaptureMouse);
    SetTabStop(true);
    // Example: a non-inplace editor whose class defaults to parent colour and whose normal style
    // has no colour of its own follows its parent; an inplace editor always gets clWindow.
    const bool parentColor =
        DefaultParentColor() && !IsInplace() && !GetNormalStyle()->IsStyleValueAssigned(svColor);
    if (parentColor) {
        SetParentColor(true);
    } else {
        // The write is internal, so HandleColorChanged only refreshes and clWindow is not recorded
        // as the normal style's own colour.
        TInternalSetting internal(internalSetting_);
        SetColor(clWindow);
    }
    ResetInnerControlBounds();
    creating_ = false;
}

TcxContainer::~TcxContainer() {
    StopMouseLeaveTracking(this);
    // destroying_ is set before the inner control is released, so change handlers that check
    // IsDestroying stop early.
    destroying_ = true;
    SetInnerControl(nullptr);
    // The window dies in the base destructor: nothing reached from there may find these.
    drawInfo_.reset();
    // The change handler is detached before the styles are freed, so freeing them cannot call back
    // into a half-destroyed container.
    stateStyles_->SetOnChanged(nullptr);
    stateStyles_.reset();
    activeStyle_ = nullptr;
}

void TcxContainer::RecreateStylesAndViewInfo() {
    // The master is cleared first because it points into the old normal style, which the next
    // assignment frees; activeStyle_ is nulled for the same reason.
    LookAndFeel().SetMaster(nullptr);
    stateStyles_->SetOnChanged(nullptr);
    activeStyle_ = nullptr;
    stateStyles_ = StylesClass()(this, StyleClass());
    stateStyles_->SetOnChanged([this](TObject*) { HandleStylesChanged(); });
    // The new normal style is taken as the active one; GetActiveStyle keeps returning it until the
    // view info's state set differs from activeState_.
    activeStyle_ = GetNormalStyle();
    drawInfo_ = ViewInfoClass()();
    LookAndFeel().SetMaster(&GetNormalStyle()->LookAndFeel());
}

TcxContainerViewInfoClass TcxContainer::ViewInfoClass() {
    // The base factory makes a plain view info; classes that paint more return their own factory.
    return [] { return std::make_unique<TcxContainerViewInfo>(); };
}

// ---------------------------------------------------------------------------------------------
// Styles and state

TcxContainerStyle* TcxContainer::GetActiveStyle() {
    // Without a view info or styles there is no state to match: the normal style is returned when
    // styles exist, else nullptr. Otherwise the style is cached and looked up again only when the
    // view info's state set changes.
    if (!drawInfo_ || !stateStyles_) return stateStyles_ ? GetNormalStyle() : nullptr;
    if (activeStyle_ && drawInfo_->StateSet == activeState_) return activeStyle_;
    activeState_ = drawInfo_->StateSet;
    activeStyle_ = SelectStyleForState(activeState_);
    return activeStyle_;
}

TcxContainerStyle* TcxContainer::SelectStyleForState(TcxContainerState state) {
    // Priority is disabled, then focused, then hot (only when the normal style hot-tracks), then
    // normal; for example a focused and hot state gets StyleFocused.
    if (state.Contains(cstDisabled)) return StyleDisabled();
    if (state.Contains(cstFocused)) return StyleFocused();
    if (GetNormalStyle()->HotTrack() && state.Contains(cstHot)) return StyleHot();
    return Style();
}

bool TcxContainer::UsesNativeStyle() {
    return IsNativeThemeActive(GetNormalStyle()->LookAndFeel().NativeStyle(),
                               static_cast<TdxThemedObjectType>(GetNativeObjectType()));
}

bool TcxContainer::HasShadow() {
    return GetActiveStyle()->Shadow() && !UsesNativeStyle();
}

int TcxContainer::GetNativePart() {
    // The theme part depends only on whether desktop composition is on.
    return IsDwmCompositionEnabled() ? 3 : 1;
}

int TcxContainer::GetNativeState() {
    // The checks run in a fixed order, so a disabled editor reports the disabled state even when
    // it is read-only or focused.
    if (!Enabled()) return 4;
    if (IsReadOnly()) return 6;
    if (Focused()) return 5;
    if (drawInfo_->StateSet.Contains(cstHot)) return 2;
    return 1;
}

bool TcxContainer::NeedsWindowRegion() {
    // A region is needed unless the theme draws a frame; a themed editor with no frame still gets
    // one.
    return !(drawInfo_->UsesTheme && drawInfo_->FrameStyle != cbsNone);
}

bool TcxContainer::IsStyleValueStored(const AnsiString& name, bool isStateStyle) {
    // A state style stores only the values it publishes. Values with an index of 0 to 31 whose bit
    // is in GetUnsupportedStyleValues are never stored; an index outside that range, such as a
    // name not found, is stored.
    if (isStateStyle && !Style()->IsPropertyPublished(name)) return false;
    const TcxContainerStyleValue value = Style()->FindStyleValueIndex(name);
    if (value >= 0 && value < 32 && (GetUnsupportedStyleValues() & StyleValueBit(value)) != 0) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// View info and geometry

void TcxContainer::CalculateViewInfo(TPoint p, bool hot) {
    TcxContainerViewInfo& info = *drawInfo_;
    TcxContainerStyle* normal = GetNormalStyle();
    info.UsesTheme = UsesNativeStyle();
    info.SkinPainter = normal->LookAndFeel().SkinPainter();
    const bool native = info.UsesTheme;
    // The border width of the previous pass, kept to detect a border that grew thinner.
    const int previousWidth = GetContainerBorderWidth(info.FrameStyle);
    // The hot test uses GetHotTrackRect, which reads drawInfo_->FrameStyle; that field still holds
    // the previous pass's style until this step sets it, which is why the step may run twice.
    auto stateStep = [&] {
        TcxContainerState state;
        if (!Enabled())
            state = TcxContainerState{cstDisabled};
        else if (IsDesigning())
            state = TcxContainerState{cstNormal};
        else
            state = Focused() ? TcxContainerState{cstFocused} : TcxContainerState{cstNormal};
        if (hot) {
            TRect hotRect;
            GetHotTrackRect(hotRect);
            if (PtInRect(&hotRect, p)) state.Include(cstHot);
        }
        info.StateSet = state;
        TcxContainerStyle* active = GetActiveStyle();
        // HotMode is 0 when the active style does not hot-track, 2 when focused or hot, 1
        // otherwise.
        info.HotMode = !active->HotTrack() ? 0 : state.Contains(cstFocused) || state.Contains(cstHot) ? 2 : 1;
        if (native) {
            info.FrameStyle = normal->BorderStyle();
        } else {
            info.FrameStyle = active->BorderStyle();
            // Without a theme, the ultra-flat and Office 11 frames are drawn as single frames;
            // their look comes only through FrameColor below.
            if (info.FrameStyle == cbsUltraFlat || info.FrameStyle == cbsOffice11) info.FrameStyle = cbsSingle;
        }
    };
    stateStep();
    // The hot area depends on the border: a thinner one asks again.
    if (!native && GetContainerBorderWidth(info.FrameStyle) < previousWidth) stateStep();
    if (native) {
        info.ThemeClassKind = static_cast<uint8_t>(GetNativeObjectType());
        info.ThemePart = GetNativePart();
        info.ThemeState = GetNativeState();
    }
    // Fetched again because the state step may have changed the active style.
    TcxContainerStyle* active = GetActiveStyle();
    info.OuterRect = TRect{0, 0, Width(), Height()};
    TRect extent;
    GetBorderExtent(extent);
    // Example: a 100 by 20 editor with an extent of 2 on every side gets an inner rectangle of {2,
    // 2, 98, 18}.
    info.InnerRect = TRect{extent.left, extent.top, Width() - extent.right, Height() - extent.bottom};
    info.ContentRect = info.InnerRect;
    // A skin painter always draws a one-pixel frame, whatever the border style.
    info.FrameWidth = info.SkinPainter ? 1 : GetContainerBorderWidth(info.FrameStyle);
    info.FrameSides = active->Edges();
    info.DropShadow = HasShadow();

    // The frame is highlighted when focused, when hot with hot tracking, or always at design time
    // in an enabled editor.
    const bool highlighted = info.StateSet.Contains(cstFocused) ||
                             (info.StateSet.Contains(cstHot) && active->HotTrack()) ||
                             (IsDesigning() && Enabled());
    const TcxContainerBorderStyle activeBorder = active->BorderStyle();
    if (info.SkinPainter)
        info.FrameColor = info.SkinPainter->GetEditBorderColor(highlighted);
    else if (activeBorder != cbsUltraFlat && activeBorder != cbsOffice11)
        info.FrameColor = active->BorderColor();
    else if (!highlighted)
        info.FrameColor = clBtnShadow;
    else
        info.FrameColor = activeBorder == cbsOffice11 ? Office11SelectedBorderColor : clHighlight;

    info.FillColor = active->GetColor();
    // A disabled themed editor with no colour of its own takes its fill from the theme; if the
    // theme or the colour query fails, the style's colour stays.
    if (native && !Enabled() && !active->IsStyleValueAssigned(svColor)) {
        COLORREF fill = 0;
        HTHEME theme = OpenCachedTheme(static_cast<TdxThemedObjectType>(info.ThemeClassKind));
        if (theme && SUCCEEDED(dxUxTheme::GetThemeColor(theme, info.ThemePart, info.ThemeState,
                                                        cxThemeFillColorProperty, &fill)))
            info.FillColor = static_cast<TColor>(fill);
    }
}

void TcxContainer::GetBorderExtent(TRect& extent) {
    TcxContainerStyle* active = GetActiveStyle();
    TcxContainerStyle* normal = GetNormalStyle();
    const bool native = drawInfo_->UsesTheme;
    // A transparent border always reserves 2 pixels per side unless a skin painter draws.
    if (active->TransparentBorder() && !normal->LookAndFeel().SkinPainter()) {
        extent = TRect{2, 2, 2, 2};
    } else if (!active->IsBorderShown() || (native && normal->BorderStyle() == cbsNone)) {
        extent = TRect{0, 0, 0, 0};
    } else if (native) {
        extent = TRect{2, 2, 2, 2};
    } else {
        // Without a theme, each side takes the border width only when the style draws that edge;
        // for example a width of 1 with only the left and top edges gives {1, 1, 0, 0}.
        const int width = GetContainerBorderWidth(drawInfo_->FrameStyle);
        const TcxBorders edges = active->Edges();
        extent = TRect{edges.Contains(bLeft) ? width : 0, edges.Contains(bTop) ? width : 0,
                       edges.Contains(bRight) ? width : 0, edges.Contains(bBottom) ? width : 0};
    }
    // The shadow adds room on the right and bottom only, after the border extent is chosen.
    if (HasShadow()) {
        extent.right += cxShadowSize;
        extent.bottom += cxShadowSize;
    }
}

void TcxContainer::GetHotTrackRect(TRect& rect) {
    rect = TRect{0, 0, Width(), Height()};
    // An inplace editor is hot over its whole area; a standalone one excludes the shadow band and
    // adjusts for transparent borders.
    if (!IsInplace()) {
        TcxContainerStyle* normal = GetNormalStyle();
        const bool transparent = GetActiveStyle()->TransparentBorder();
        const bool native = drawInfo_->UsesTheme;
        if (drawInfo_->DropShadow) {
            rect.right -= cxShadowSize;
            rect.bottom -= cxShadowSize;
        }
        if (normal->IsBorderShown()) {
            if (native) {
                if (transparent && normal->BorderStyle() == cbsNone) InflateRect(&rect, -2, -2);
            } else if (transparent) {
                const int width = GetContainerBorderWidth(drawInfo_->FrameStyle);
                // Inflating by width minus 2 shrinks the rectangle when the border is thinner than
                // 2; for a width of 1 every side moves in by 1 before the sides without edges are
                // adjusted.
                InflateRect(&rect, width - 2, width - 2);
                DeflateUnedgedSides(rect, width, GetActiveStyle()->Edges());
            }
        } else if (transparent) {
            InflateRect(&rect, -2, -2);
        }
    }
    // A rectangle turned inside out collapses to zero height at the top, so no point is ever found
    // in it.
    if (rect.bottom < rect.top) rect = TRect{rect.left, 0, rect.right, 0};
}

void TcxContainer::GetWindowShapeRect(TRect& rect) {
    TRect extent;
    GetBorderExtent(extent);
    const TRect& outer = drawInfo_->OuterRect;
    // The extent includes the shadow, so this rectangle covers the frame without the shadow band;
    // the border width is added back and the sides without edges are pulled in again.
    rect = TRect{outer.left + extent.left, outer.top + extent.top, outer.right - extent.right,
                 outer.bottom - extent.bottom};
    const int width = GetContainerBorderWidth(drawInfo_->EffectiveBorderStyle());
    InflateRect(&rect, width, width);
    DeflateUnedgedSides(rect, width, GetActiveStyle()->Edges());
}

HRGN TcxContainer::CreateWindowShapeRegion() {
    TRect rect;
    GetWindowShapeRect(rect);
    HRGN region = CreateRectRgnIndirect(&rect);
    // The shadow part of the region is the same rectangle offset by the shadow size; the temporary
    // region is deleted once it is merged.
    if (drawInfo_->DropShadow) {
        HRGN shadow = CreateRectRgnIndirect(&rect);
        OffsetRgn(shadow, cxShadowSize, cxShadowSize);
        CombineRgn(region, region, shadow, RGN_OR);
        DeleteObject(shadow);
    }
    return region;
}

void TcxContainer::UpdateWindowRegion() {
    if (!HandleAllocated()) return;
    // With no region needed, nullptr is passed so the window's region is removed.
    SetWindowRegionIfChanged(Handle(), NeedsWindowRegion() ? CreateWindowShapeRegion() : nullptr);
}

void TcxContainer::ClipCanvasToWindowRegion() {
    // The clip uses the same shape as the window region, for paints that do not go through the
    // window.
    auto region = std::make_unique<TcxRegion>(CreateWindowShapeRegion());
    Canvas().ApplyClipRegion(std::move(region), rcmIntersect);
}

// ---------------------------------------------------------------------------------------------
// Refreshing

bool TcxContainer::RefreshAtPoint(TPoint p, int button, TShiftState shift, bool isMouseEvent) {
    (void)button, (void)isMouseEvent;
    // refreshLocked_ is set while AlignInnerControl moves the inner control, so a refresh caused
    // by that move returns at once. The return value is true on every path.
    if (refreshLocked_ || IsDestroying()) return true;
    viewInfoCalculated_ = true;
    // Hot tracking is tested only when no key or button is held and the active style hot-tracks.
    CalculateViewInfo(p, shift.Empty() && GetActiveStyle()->HotTrack());
    AlignInnerControl();
    UpdateInnerControlStyle();
    UpdateWindowRegion();
    if (HandleAllocated()) {
        // With an inner control only the band outside the inner rectangle is invalidated, so the
        // inner window is not repainted on each refresh.
        if (!hostedControl_)
            InvalidateRect(Handle(), nullptr, FALSE);
        else
            InvalidateRectOutside(Handle(), GetControlBoundsRect(this), drawInfo_->InnerRect);
    }
    // While hot, leave tracking starts with the current hot rectangle, so leaving it triggers
    // another refresh.
    if (drawInfo_->StateSet.Contains(cstHot) && HandleAllocated()) {
        TRect hotRect;
        GetHotTrackRect(hotRect);
        StartMouseLeaveTracking(this, hotRect, this);
    }
    return true;
}

void TcxContainer::RefreshAtCursor(bool isMouseEvent) {
    // refreshing_ stops a refresh from re-entering through the messages it causes.
    if (!HandleAllocated() || IsDestroying() || refreshing_) return;
    refreshing_ = true;
    // The point stays at {-1, -1}, which lies outside the hot rectangle, when the cursor is over
    // another window.
    TPoint p{-1, -1};
    const TPoint screen = GetCursorScreenPos();
    if (IsControlWindow(this, WindowFromPoint(screen), true)) p = ScreenToClient(screen);
    RefreshAtPoint(p, 0, GetShiftStateFromKeyboard(), isMouseEvent);
    refreshing_ = false;
}

void TcxContainer::HandleStylesChanged() {
    // Changes during creation, loading or destruction are dropped; Loaded calls this once after
    // loading.
    if (creating_ || HasState(csLoading) || IsDestroying()) return;
    RefreshAtCursor();
    TcxContainerStyle* normal = GetNormalStyle();
    // The control's colour follows the style unless it uses its parent's colour and the style has
    // no colour of its own.
    if (!ParentColor() || (normal->AssignedValues() & StyleValueBit(svColor)) != 0)
        SetInternalColor(normal->GetControlColor());
    if (TFont* font = normal->Font()) {
        TInternalSetting internal(internalSetting_);
        // parentFont_ is saved and restored around the copy, so taking the style's font does not
        // change whether the parent's font is followed.
        const bool parentFont = parentFont_;
        if (!SameFont(Font(), *font)) Font().Assign(*font);
        parentFont_ = parentFont;
    }
    // Only a font of the style's own turns parent font off.
    if (normal->IsStyleValueAssigned(svFont)) SetParentFont(false);
}

void TcxContainer::SetInternalColor(TColor color) {
    // Skipped when the colour already matches, except while parent colour is on; the write is
    // marked internal so it is not stored back into the style.
    if (!ParentColor() && color_ == color) return;
    TInternalSetting internal(internalSetting_);
    SetColor(color);
}

void TcxContainer::HandleColorChanged() {
    if (IsDestroying() || !stateStyles_) return;
    // A colour the container wrote itself is only shown; any other colour becomes the normal
    // style's colour.
    if (internalSetting_) {
        RefreshAtCursor();
        return;
    }
    GetNormalStyle()->SetColor(color_);
}

void TcxContainer::HandleFontChanged() {
    if (IsDestroying() || !stateStyles_ || creating_) return;
    // A font the container wrote itself only realigns the inner control, syncs the scroll bars and
    // refreshes; a font set from outside goes into the normal style.
    if (internalSetting_) {
        AlignInnerControl();
        SyncScrollBars();
        RefreshAtCursor();
        return;
    }
    TcxContainerStyle* normal = GetNormalStyle();
    const bool wasAssigned = (normal->AssignedValues() & StyleValueBit(svFont)) != 0;
    normal->SetFont(&Font());
    // The font still counts as not the style's own; the bit goes without the font being re-read.
    if (!wasAssigned) normal->ClearFontAssigned();
}

void TcxContainer::HandleParentColorChanged() {
    if (IsDestroying() || !stateStyles_) return;
    TcxContainerStyle* normal = GetNormalStyle();
    const TcxContainerStyleValues assigned = normal->AssignedValues();
    // Turning parent colour on drops the style's own colour, so the parent's colour is the one
    // used.
    if (ParentColor() && (assigned & StyleValueBit(svColor)) != 0)
        normal->SetAssignedValues(assigned & ~StyleValueBit(svColor));
    // When the style colour and the control colour differ, a full style pass reconciles them;
    // otherwise a refresh is enough.
    if (normal->GetColor() != Color())
        HandleStylesChanged();
    else
        RefreshAtCursor();
    if (IsTransparent() && !ParentColor()) Invalidate();
}

void TcxContainer::HandleParentFontChanged() {
    if (IsDestroying() || !stateStyles_) return;
    // Only when parent font is off does the style re-read its font.
    if (!ParentFont()) GetNormalStyle()->RefreshFont();
}

void TcxContainer::HandleEnabledChanged() {
    // Both scroll bars, where present, follow the enabled state.
    for (TcxControlScrollBar* bar : {HScrollBar(), VScrollBar()})
        if (bar) bar->SetEnabled(Enabled());
    RefreshAtCursor();
}

// ---------------------------------------------------------------------------------------------
// The inner control

void TcxContainer::SetInnerControl(TWinControl* value) {
    // The old control's free notification is removed and the new one's added, so Notification
    // clears the pointer if the hosted control is destroyed elsewhere.
    if (value == hostedControl_) return;
    if (hostedControl_) hostedControl_->RemoveFreeNotification(this);
    hostedControl_ = value;
    ResetInnerControlBounds();
    if (value) value->FreeNotification(this);
}

void TcxContainer::Notification(TComponent* component, TOperation operation) {
    TcxControl::Notification(component, operation);
    // The hosted control is going away: it is forgotten and its remembered bounds are reset, so no
    // pointer to it is used again.
    if (operation == opRemove && component == hostedControl_) {
        hostedControl_ = nullptr;
        ResetInnerControlBounds();
    }
}

// Computes, in the control's own coordinates, the part of it that lies inside clientRect. Example:
// bounds {-5, 0, 50, 20} inside a client of {0, 0, 40, 20} give {5, 0, 45, 20}. Empty means the
// control lies wholly inside, so no clipping is needed.
void TcxContainer::CalculateInnerControlBounds(const TRect& clientRect, TControl* control, TcxInnerBounds& result) {
    const TRect bounds = control->BoundsRect();
    result.Rect = TRect{0, 0, control->Width(), control->Height()};
    bool cut = false;
    if (bounds.left < clientRect.left) {
        result.Rect.left = clientRect.left - bounds.left;
        cut = true;
    }
    if (bounds.top < clientRect.top) {
        result.Rect.top = clientRect.top - bounds.top;
        cut = true;
    }
    if (bounds.right > clientRect.right) {
        result.Rect.right -= bounds.right - clientRect.right;
        cut = true;
    }
    if (bounds.bottom > clientRect.bottom) {
        result.Rect.bottom -= bounds.bottom - clientRect.bottom;
        cut = true;
    }
    result.Empty = !cut;
}

void TcxContainer::AlignControls(TControl* control, TRect& rect) {
    // The exits run in order: standard layout, locked alignment or the container's own scroll
    // bars, a general realign with no control, and then creation.
    if (UsesStandardChildLayout()) return TcxControl::AlignControls(control, rect);
    if (alignLockCount_ > 0 || (control && IsOwnScrollControl(control))) return;
    if (!control) return TcxControl::AlignControls(control, rect);
    if (creating_) return;
    auto* child = dynamic_cast<TWinControl*>(control);
    if (!child || !child->HandleAllocated()) return;
    TcxInnerBounds visible;
    CalculateInnerControlBounds(rect, control, visible);
    const bool inner = control == hostedControl_;
    if (inner && SameInnerBounds(visible, innerBounds_)) return;
    // A control that lies wholly inside gets its window region removed; otherwise it is clipped to
    // its visible part.
    SetWindowRgn(child->Handle(), visible.Empty ? nullptr : CreateRectRgnIndirect(&visible.Rect), TRUE);
    // Only the inner control's part is remembered: another child's would be compared with it later.
    if (inner) innerBounds_ = visible;
}

void TcxContainer::AdjustClientRect(TRect& rect) {
    // The client area is the view info's content rectangle, so aligned children stay inside the
    // frame.
    if (!IsDestroying() && drawInfo_) rect = drawInfo_->ContentRect;
}

void TcxContainer::LockAlignControls(bool lock) {
    // A nesting counter: each lock needs one unlock, and an unlock at zero is ignored.
    if (lock)
        ++alignLockCount_;
    else if (alignLockCount_ > 0)
        --alignLockCount_;
}

void TcxContainer::AlignInnerControl() {
    if (!hostedControl_) return;
    const TRect content = drawInfo_->ContentRect;
    const TRect bounds = hostedControl_->BoundsRect();
    // Skipped when the control already covers the content rectangle, so no move or refresh
    // follows.
    if (EqualRect(&bounds, &content)) return;
    refreshLocked_ = true;
    hostedControl_->SetBounds(content.left, content.top, content.right - content.left, content.bottom - content.top);
    refreshLocked_ = false;
}

void TcxContainer::UpdateInnerControlStyle() {
    if (!hostedControl_) return;
    // Only real changes: a repaint of the inner window on every hot change would flicker.
    if (hostedControl_->ParentColor() || hostedControl_->Color() != drawInfo_->FillColor)
        hostedControl_->SetColor(drawInfo_->FillColor);
    TFont* font = GetActiveStyle()->GetEffectiveFont();
    // The font is copied only when it differs, for the same reason.
    if (!SameFont(hostedControl_->Font(), *font)) hostedControl_->Font().Assign(*font);
}

void TcxContainer::CallSavedInnerWndProc(TMessage& message) {
    // The saved window procedure may be empty, and then the message is dropped.
    if (SavedInnerWndProc) SavedInnerWndProc(message);
}

bool TcxContainer::HandleInnerControlMessage(TMessage& message) {
    // Only a context-menu request from the inner control is forwarded to the container; it counts
    // as handled when the container's result is non-zero.
    if (message.Msg != WM_CONTEXTMENU) return false;
    message.Result = Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
    return message.Result != 0;
}

bool TcxContainer::HandleInnerShortCut(TMessage& message) {
    if (message.Msg != CN_KEYDOWN && message.Msg != CN_SYSKEYDOWN) return false;
    // A key-down counts as handled only when a popup menu shortcut took it.
    if (!TryPopupMenuShortCut(static_cast<WORD>(message.WParam))) return false;
    message.Result = 1;
    return true;
}

bool TcxContainer::GetInnerScrollBarInfo(SCROLLBARINFO& info, TScrollBarKind kind) {
    TGetScrollBarInfoProc proc = GetScrollBarInfoProc();
    if (!proc || IsDestroying() || !HandleAllocated() || !hostedControl_ || !hostedControl_->HandleAllocated())
        return false;
    // The structure is zeroed and its size set before the query, as the scroll bar info API
    // requires.
    info = SCROLLBARINFO{};
    info.cbSize = sizeof(info);
    return proc(hostedControl_->Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &info) != FALSE;
}

void TcxContainer::SyncScrollBars() {
    if (!HasScrollBars() || scrollBarsCalculating_) return;
}

void TcxContainer::DoCursorChanged() {
    TcxControl::DoCursorChanged();
    // The inner control takes the container's cursor, drag mode and drag kind, so the editor acts
    // as one control.
    if (hostedControl_) hostedControl_->SetCursor(Cursor());
}

void TcxContainer::SetDragMode(TDragMode value) {
    TcxControl::SetDragMode(value);
    if (hostedControl_) hostedControl_->SetDragMode(value);
}

void TcxContainer::SetDragKind(TDragKind value) {
    TcxControl::SetDragKind(value);
    if (hostedControl_) hostedControl_->SetDragKind(value);
}

// ---------------------------------------------------------------------------------------------
// Focus

bool TcxContainer::IsWindowTreeFocused() {
    if (!HandleAllocated()) return false;
    HWND focus = GetFocus();
    // The container counts as focused when the focus is on its own window or on the inner
    // control's window.
    if (focus == handle_) return true;
    return hostedControl_ && hostedControl_->HandleAllocated() && focus == hostedControl_->Handle();
}

bool TcxContainer::Focused() {
    if (IsDesigning() || IsDestroying()) return false;
    return IsWindowTreeFocused();
}

void TcxContainer::SetFocus() {
    if (IsDesigning() || SkipsSetFocus()) return;
    TcxControl::SetFocus();
    // When the container's own window took the focus, it passes the focus on and tells the form,
    // so the form's active control is the inner one.
    if (hostedControl_ && hostedControl_->HandleAllocated() && HandleAllocated() && GetFocus() == handle_) {
        FocusInnerControl();
        if (TForm* form = GetParentForm(this)) form->FocusControl(hostedControl_);
    }
}

void TcxContainer::FocusInnerControl() {
    if (hostedControl_) hostedControl_->SetFocus();
}

bool TcxContainer::CanTakeFocus() {
    // Focus is also refused while the parent form cannot take focus or is disabled.
    if (!CanFocus()) return false;
    TForm* form = GetParentForm(this);
    return !form || (form->CanFocus() && form->Enabled());
}

bool TcxContainer::CanFocusOnClick() {
    // A click does not focus the container while the inner control handles the mouse or already
    // has the focus.
    if (!TcxControl::CanFocusOnClick() || InnerMouseDown) return false;
    return !(hostedControl_ && hostedControl_->Focused());
}

bool TcxContainer::DefaultTabStop() {
    return !(hostedControl_ && hostedControl_->Focused());
}

void TcxContainer::GetTabOrderList(std::vector<TWinControl*>& list) {
    if (UsesStandardChildLayout()) return TcxControl::GetTabOrderList(list);
    TForm* form = GetParentForm(this);
    // While the inner control is the form's active control, it takes the container's place in the
    // tab list, so tabbing continues from the right position.
    if (form && hostedControl_ && form->ActiveControl == hostedControl_ && CanFocus())
        std::replace(list.begin(), list.end(), static_cast<TWinControl*>(this), hostedControl_);
}

void TcxContainer::KeyDown(WORD& key, TShiftState shift) {
    TcxControl::KeyDown(key, shift);
    // Plain Tab or Shift+Tab only, and only when the editor is focused and navigates on Tab.
    if (key != VK_TAB || shift.Contains(ssCtrl) || shift.Contains(ssAlt) || !Focused() || !NavigatesOnTab())
        return;
    // The key is consumed, then the form moves to the next or previous control.
    key = 0;
    if (TForm* form = GetParentForm(this)) {
        TWinControl* current = form->ActiveControl ? form->ActiveControl : this;
        form->SelectNext(current, !shift.Contains(ssShift), true);
    }
    // If the focus came back to the container's own window, it is passed on to the inner control.
    if (HandleAllocated() && GetFocus() == handle_ && hostedControl_ && hostedControl_->CanFocus())
        hostedControl_->SetFocus();
}

void TcxContainer::DoFocusChanged() {
    TcxControl::DoFocusChanged();
    RefreshAtCursor();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TcxContainer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TcxControl::MouseDown(button, shift, x, y);
    if (IsDestroying()) return;
    // Buttons are passed as 1 for left, 2 for right and 3 for any other.
    RefreshAtPoint(TPoint{x, y}, button == mbLeft ? 1 : button == mbRight ? 2 : 3, shift, true);
}

void TcxContainer::MouseMove(TShiftState shift, int x, int y) {
    TcxControl::MouseMove(shift, x, y);
    if (IsDestroying()) return;
    RefreshAtPoint(TPoint{x, y}, 0, shift, true);
    // Leave tracking is restarted with the current hot rectangle on each move, as the rectangle
    // can change with the state.
    if (HandleAllocated()) {
        TRect hotRect;
        GetHotTrackRect(hotRect);
        StartMouseLeaveTracking(this, hotRect, this);
    }
}

void TcxContainer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TcxControl::MouseUp(button, shift, x, y);
    if (IsDestroying()) return;
    RefreshAtPoint(TPoint{x, y}, button == mbLeft ? 1 : button == mbRight ? 2 : 3, shift, true);
}

void TcxContainer::DoMouseEnter(TControl* control) {
    TcxControl::DoMouseEnter(control);
    RefreshAtCursor(true);
    if (HandleAllocated() && !IsDestroying()) {
        TRect hotRect;
        GetHotTrackRect(hotRect);
        StartMouseLeaveTracking(this, hotRect, this);
    }
}

void TcxContainer::DoMouseLeave(TControl* control) {
    TcxControl::DoMouseLeave(control);
    RefreshAtCursor(true);
    StopMouseLeaveTracking(this);
}

void TcxContainer::MouseLeave() {
    LeaveMouseTracking();
}

void TcxContainer::LeaveMouseTracking() {
    DoMouseLeave(this);
    StopMouseLeaveTracking(this);
}

void TcxContainer::DoContextPopup(TPoint mousePos, bool& handled) {
    // {-1, -1} is the position of a menu asked for from the keyboard, which is always shown; a
    // mouse position is checked first, and a refused one is marked handled so no menu shows.
    if ((mousePos.x == -1 && mousePos.y == -1) || CanShowContextPopupAt(mousePos))
        TcxControl::DoContextPopup(mousePos, handled);
    else
        handled = true;
}

// ---------------------------------------------------------------------------------------------
// Window and painting

void TcxContainer::CreateWnd() {
    TcxControl::CreateWnd();
    // The first refresh is posted rather than made here, so it runs after window creation has
    // finished; WndProc handles the message.
    if (HandleAllocated()) PostMessageA(handle_, CM_CONTAINERCREATED, 0, 0);
}

void TcxContainer::Resize() {
    // refreshing_ is cleared so the refresh below cannot be skipped by a flag left over from an
    // interrupted refresh.
    refreshing_ = false;
    TcxControl::Resize();
    if (!creating_) RefreshAtCursor();
}

void TcxContainer::Paint() {
    if (IsDestroying()) return;
    TcxCanvas& canvas = Canvas();
    // RefreshAtCursor does nothing without a handle or during a refresh; the direct call then
    // makes sure a view info exists before drawing, with no hot point.
    if (!viewInfoCalculated_) {
        RefreshAtCursor();
        if (!viewInfoCalculated_) RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
    }
    if (!canvas.IsRectVisible(drawInfo_->OuterRect)) return;
    if (ControlState.Contains(csPaintCopy)) ClipCanvasToWindowRegion();
    if (drawInfo_->SkinPainter && drawInfo_->FrameStyle != cbsNone) {
        // The band outside the frame shows what lies behind the control.
        canvas.PushClipRegion();
        TRect frame = drawInfo_->InnerRect;
        InflateRect(&frame, 1, 1);
        canvas.ExcludeFromClip(frame);
        PaintBackgroundBehindControl(this, canvas, drawInfo_->OuterRect, false);
        canvas.PopClipRegion();
    }
    drawInfo_->DrawOn(canvas);
}

void TcxContainer::ChangeScale(int multiplier, int divider) {
    const bool previous = internalSetting_;
    // A font of its own is scaled through the style below, not taken back from the control.
    if (!ParentFont()) internalSetting_ = true;
    TcxControl::ChangeScale(multiplier, divider);
    internalSetting_ = previous;
    // Nothing else changes when the scale is 1, or before the styles exist.
    if (multiplier == divider || !stateStyles_) return;
    TcxContainerStyle* normal = GetNormalStyle();
    // An own font is scaled by MulDiv, for example size 8 at 120 over 96 becomes 10. A font that
    // is assigned without the style's own bit is scaled through the style controller, and only
    // while loading.
    if (!normal->IsStyleValueAssigned(svFont) || (HasState(csLoading) && !ScaleFontWhileLoading)) return;
    if ((normal->AssignedValues() & StyleValueBit(svFont)) != 0) {
        TFont* font = normal->Font();
        font->SetSize(MulDiv(font->Size(), multiplier, divider));
    } else if (HasState(csLoading)) {
        if (TcxStyleController* controller = normal->ActiveStyleController())
            controller->ScaleFont(multiplier, divider);
    }
}

void TcxContainer::Loaded() {
    TcxControl::Loaded();
    HandleStylesChanged();
}

void TcxContainer::WndProc(TMessage& message) {
    const UINT msg = message.Msg;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Key messages go straight to the inner window, and the container's own handling is
        // skipped.
        if (hostedControl_ && hostedControl_->HandleAllocated()) {
            message.Result = SendMessageA(hostedControl_->Handle(), msg, message.WParam, message.LParam);
            return;
        }
        break;
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
        if (hostedControl_) {
            message.Result = hostedControl_->Perform(msg, message.WParam, message.LParam);
            return;
        }
        break;
    case WM_NCPAINT:
        // The non-client area is never painted; the container draws its frame in the client area.
        message.Result = 0;
        return;
    case WM_SETCURSOR:
        if (hostedControl_ && reinterpret_cast<HWND>(message.WParam) == handle_ &&
            LOWORD(message.LParam) == HTCLIENT && drawInfo_) {
            const TPoint p = ScreenToClient(GetCursorScreenPos());
            // Outside the content rectangle, such as over the frame, the cursor is an arrow.
            if (!PtInRect(&drawInfo_->ContentRect, p)) {
                ::SetCursor(Screen().Cursors(crArrow));
                message.Result = 1;
                return;
            }
        }
        break;
    case WM_SETFOCUS:
        // An invisible container keeps no focus.
        if (!Visible()) {
            message.Result = 0;
            return;
        }
        // Focus coming back from the inner control is not passed on again, so the focus does not
        // bounce between the two windows.
        if (HandleAllocated() && hostedControl_ && hostedControl_->HandleAllocated() &&
            reinterpret_cast<HWND>(message.WParam) == hostedControl_->Handle()) {
            message.Result = 0;
            return;
        }
        TcxControl::WndProc(message);
        if (!IsDestroying() && hostedControl_ && hostedControl_->HandleAllocated() && hostedControl_->CanFocus() &&
            GetFocus() == handle_)
            hostedControl_->SetFocus();
        return;
    case WM_KILLFOCUS:
        // Losing focus to the inner control is not passed on to the base handler, so the
        // container's focus handling does not run for it.
        if (hostedControl_ && hostedControl_->HandleAllocated() &&
            reinterpret_cast<HWND>(message.WParam) == hostedControl_->Handle()) {
            message.Result = 0;
            return;
        }
        break;
    case WM_WINDOWPOSCHANGING:
        if (IsDestroying()) {
            message.Result = 0;
            return;
        }
        TcxControl::WndProc(message);
        // After a move or resize the focus is handed back to the inner control, unless a focus
        // change is already under way.
        if (HandleAllocated() && GetFocus() == handle_ && hostedControl_ && hostedControl_->CanFocus() &&
            !ControlState.Contains(csFocusing)) {
            if (TForm* form = GetParentForm(this))
                form->FocusControl(hostedControl_);
        }
        return;
    case WM_WINDOWPOSCHANGED:
        TcxControl::WndProc(message);
        // A transparent editor shows what lies behind it, so it is refreshed after each move.
        if (IsTransparent()) RefreshAtCursor();
        return;
    case CM_CONTAINERCREATED:
        RefreshAtCursor();
        message.Result = 0;
        return;
    case CM_SYNCSCROLLBARS:
        SyncScrollBars();
        message.Result = 0;
        return;
    case CM_COLORCHANGED:
        TcxControl::WndProc(message);
        HandleColorChanged();
        return;
    case CM_ENABLEDCHANGED:
        TcxControl::WndProc(message);
        HandleEnabledChanged();
        return;
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE:
        TcxControl::WndProc(message);
        RefreshAtCursor();
        return;
    case CM_PARENTCOLORCHANGED:
        TcxControl::WndProc(message);
        HandleParentColorChanged();
        return;
    case CM_PARENTFONTCHANGED:
        TcxControl::WndProc(message);
        HandleParentFontChanged();
        return;
    case CM_FONTCHANGED:
        TcxControl::WndProc(message);
        HandleFontChanged();
        return;
    default:
        break;
    }
    TcxControl::WndProc(message);
}

LRESULT TcxContainer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message-triple form is passed unchanged to the base class.
    return TcxControl::WndProc(message, wParam, lParam);
}
