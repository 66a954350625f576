/*
 * Implements a control base that owns a horizontal and a vertical scroll bar and a corner size
 * grip, and that runs in-control drag and drop, platform drag and drop, middle-button content
 * panning and popup menus. Scroll bar layout is worked out in two stages: SetScrollBarInfo writes
 * each bar's planned range and visibility into its Data block, and ApplyData later puts that plan
 * in force on the real bar. In-control drag and drop moves dragAndDropState_ from ddsNone through
 * ddsStarting (waiting for the drag threshold) to ddsInProcess, and back to ddsNone in
 * FinishDragAndDrop. The work of each stage goes to a replaceable drag object that is created on
 * demand. Handlers, focus changes and scroll calls may free the control, so code that touches
 * members after them first checks a TLinkGuard.
 */
#include "ui/core/Control.h"

#include <algorithm>
#include <cstdlib>

#include "ui/core/Geometry.h"

namespace {
// Drops the weak link however the guarded code ends.
class TLinkGuard {
public:
    // Takes a weak link on the object for the guard's lifetime; the destructors here call
    // ResetObjectLinks, which is what lets Alive notice that the object has gone.
    explicit TLinkGuard(TObject* object) : link_(CreateObjectLink(object)) {}
    ~TLinkGuard() { FreeObjectLink(link_); }
    TLinkGuard(const TLinkGuard&) = delete;
    TLinkGuard& operator=(const TLinkGuard&) = delete;
    // The guarded object counts as alive only while the link exists and still refers to something.
    bool Alive() const { return link_ && link_->Ref; }

private:
    TcxObjectLink* link_;
};

// Sets a re-entrance flag for the guarded span and clears it however the span ends.
class TFlagGuard {
public:
    // The flag is set to false on exit, not back to its earlier value, so the guard suits only
    // spans that return early when the flag is already set.
    explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagGuard() { flag_ = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& flag_;
};

// The casts to short sign-extend each half, so a position left of or above the primary screen
// comes out negative; for example, a low word of 0xFFFF gives x = -1.
TPoint MessagePoint(LPARAM lParam) {
    return TPoint{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Message coordinates are 16 bits wide.
constexpr int MaxMessageCoordinate = 32768;
// Cursor ids returned by GetDragAndDropCursor for a refused and an accepted in-control drop.
constexpr TCursor NoDropCursor = -13;
constexpr TCursor DragCursor = -12;
} // namespace

// ---------------------------------------------------------------------------------------------
TcxControlChildComponent::TcxControlChildComponent(TcxControl* control, bool assignOwner)
    : TcxComponent(assignOwner && control ? control->Owner() : nullptr) {
    // Initialize runs before SetControl, so the component is set up before it is tied to a
    // control.
    Initialize();
    SetControl(control);
}

TcxControlChildComponent::~TcxControlChildComponent() {
    // Detaches from the control so it keeps no pointer to a freed child; RemoveChildComponent
    // clears control_ through SetControl(nullptr).
    Destroying();
    if (control_) control_->RemoveChildComponent(this);
}

void TcxControlChildComponent::SetParentComponent(TComponent* parent) {
    // A parent that is not a TcxControl is ignored, and the child keeps whatever control it had.
    if (auto* control = dynamic_cast<TcxControl*>(parent)) control->AddChildComponent(this);
}

TComponent* TcxControlChildComponent::GetParentComponent() const {
    return control_;
}

// ---------------------------------------------------------------------------------------------
TcxSizeGrip::TcxSizeGrip(TComponent* owner) : TCustomControl(owner) {
    color_ = clBtnFace;
    parentColor_ = false;
    ControlStyle.Include(csNoDesignVisible);
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    // Any look-and-feel change repaints the grip, because its fill colour comes from the effective
    // painter.
    lookAndFeel_->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); };
    visible_ = false;
}

TcxSizeGrip::~TcxSizeGrip() {
    Destroying();
    DestroyHandle();
}

void TcxSizeGrip::Paint() {
    TcxCanvas canvas(&Canvas());
    // Paint covers the whole client rectangle with the painter's grip colour, so no separate
    // background erase is needed.
    canvas.FillRectColor(GetClientRect(), lookAndFeel_->GetEffectivePainter()->GetSizeGripAreaColor());
}

LRESULT TcxSizeGrip::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Reporting the background as erased leaves every pixel to Paint and avoids a flash of the
    // default brush.
    if (message == WM_ERASEBKGND) return 1;
    return TCustomControl::WndProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* control)
    : Control(control), Canvas(&control->Canvas()) {}

void TcxDragAndDropObject::SetDirty(bool value) {
    // DirtyChanged fires only on a real change of value, never when the same value is set twice.
    if (value == dirty_) return;
    dirty_ = value;
    DirtyChanged();
}

TCursor TcxDragAndDropObject::GetDragAndDropCursor(bool accepted) {
    return accepted ? DragCursor : NoDropCursor;
}

void TcxDragAndDropObject::DragAndDrop(TPoint, bool& accepted) {
    // The base behaviour for each move clears the dirty mark and shows the accepted or refused
    // cursor; EndDragAndDrop sets the mark again.
    SetDirty(false);
    Screen().SetCursor(GetDragAndDropCursor(accepted));
}

void TcxDragAndDropObject::EndDragAndDrop(bool) {
    SetDirty(true);
}

void TcxDragAndDropObject::DoBeginDragAndDrop() {
    // Starting positions come from the live cursor and are converted to client coordinates only
    // once a window handle exists.
    TPoint p = GetCursorPosOrInvalid();
    if (Control->HandleAllocated()) p = Control->ScreenToClient(p);
    // With both positions equal, the first move measures its offset from the starting point.
    CurMousePos = PrevMousePos = p;
    BeginDragAndDrop();
}

void TcxDragAndDropObject::DoDragAndDrop(TPoint point, bool& accepted) {
    // The previous position is saved before the new one is stored, so handlers can compute the
    // offset of this step.
    PrevMousePos = CurMousePos;
    CurMousePos = point;
    DragAndDrop(point, accepted);
}

void TcxDragAndDropObject::DoEndDragAndDrop(bool accepted) {
    // The end handler runs before AfterDragAndDrop, so follow-up work sees the drop already
    // finished.
    EndDragAndDrop(accepted);
    AfterDragAndDrop(accepted);
}

TCursor TcxDragControlObject::GetDragCursor(bool accepted, int x, int y) {
    auto* source = dynamic_cast<TcxControl*>(Control);
    // The copy cursor appears only for an accepted drop whose source is a TcxControl that reports
    // a copy drag; every other case falls back to the inherited cursor.
    if (accepted && source && source->IsCopyDragDrop()) return crDragCopy;
    return TDragControlObject::GetDragCursor(accepted, x, y);
}

// ---------------------------------------------------------------------------------------------
TcxControlScrollBar::TcxControlScrollBar(TComponent* owner) : TcxScrollBar(owner) {
    SetColor(clBtnFace);
    // Each bar starts hidden and without a tab stop; the owning control shows it through
    // ApplyData.
    ControlStyle.Exclude(csFramed);
    ControlStyle.Include(csNoDesignVisible);
    SetTabStop(false);
    visible_ = false;
}

TcxControlScrollBar::~TcxControlScrollBar() {
    // Clears weak links to this bar so that any TLinkGuard still held on it reports it as dead.
    ResetObjectLinks(this);
}

void TcxControlScrollBar::ApplyData() {
    // Range, page and step values are pushed only to a visible bar; a hidden bar keeps its old
    // values, and only its enabled and visible state is updated.
    if (Data.Visible) {
        // The range is set before the bar is shown, so it never appears with stale values.
        SetScrollValues(Data.Min, Data.Max, true, Data.PageSize, Data.Position);
        SetSmallChange(Data.SmallChange);
        SetLargeChange(Data.LargeChange);
    }
    SetEnabled(Data.Enabled);
    SetVisible(Data.Visible);
}

void TcxControlScrollBar::FocusParentControl() {
    // An owning TcxControl decides whether a click on its bar takes focus; any other parent is
    // focused only if it can take focus.
    if (auto* control = dynamic_cast<TcxControl*>(Parent())) {
        if (control->CanFocusOnScrollBarClick()) control->SetFocus();
    } else if (Parent() && Parent()->CanFocus()) {
        Parent()->SetFocus();
    }
}

void TcxControlScrollBar::WndProc(TMessage& message) {
    if (message.Msg == WM_LBUTTONDOWN) {
        // Focusing the parent can free this bar, so the message goes on only if the bar still
        // exists.
        TLinkGuard link(this);
        FocusParentControl();
        if (!link.Alive()) return;
    }
    TcxScrollBar::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
TcxControl::TcxControl(TComponent* owner) : TCustomControl(owner) {
    // Wraps the inherited canvas, and Paint draws through this wrapper.
    canvas_ = std::make_unique<TcxCanvas>(&TCustomControl::Canvas());
    // Keeps the cursor set at construction as the default, because MouseMove later overwrites
    // cursor_ for each point.
    defaultCursor_ = cursor_;
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    lookAndFeel_->OnChanged = [this](TcxLookAndFeel* sender, TcxLookAndFeelValues changed) {
        // Look-and-feel changes are ignored while the control is being destroyed, since the
        // handler may touch parts already torn down.
        if (!HasState(csDestroying)) HandleLookAndFeelChange(sender, changed);
    };
    CreateScrollBars();
    tabStop_ = DefaultTabStop();
    ControlStyle.Include(csParentBackground);
    // Matches the csParentBackground style just included, so SetParentBackground reacts only to a
    // real change.
    lastParentBackground_ = true;
}

TcxControl::~TcxControl() {
    Destroying();
    // An active platform drag is ended first, while the handle and scroll bars still exist.
    if (Dragging()) EndDrag(false);
    DestroyHandle();
    // The scroll bars go after the handle, since they are children of its window.
    DestroyScrollBars();
    fontListeners_.clear();
    dragAndDropObject_.reset();
    // Clears weak links last so that guards held further up the stack see the control as dead.
    ResetObjectLinks(this);
}

void TcxControl::CreateScrollBars() {
    // The three parts are always created and freed together, so a non-null hScrollBar_ means all
    // of them exist.
    if (hScrollBar_ || !HasScrollBars()) return;
    // The parts are created with no owner; this control owns them and deletes them in
    // DestroyScrollBars.
    hScrollBar_ = new TcxControlScrollBar(nullptr);
    hScrollBar_->SetKind(sbHorizontal);
    vScrollBar_ = new TcxControlScrollBar(nullptr);
    vScrollBar_->SetKind(sbVertical);
    // Only the thickness of each bar is set here, from the system metrics; PlaceScrollBars later
    // sets its length and position.
    vScrollBar_->SetBounds(0, 0, GetSystemMetric(SM_CXVSCROLL), vScrollBar_->Height());
    hScrollBar_->SetBounds(0, 0, hScrollBar_->Width(), GetSystemMetric(SM_CYHSCROLL));
    hScrollBar_->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
        HandleScroll(sbHorizontal, code, pos);
    };
    vScrollBar_->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
        HandleScroll(sbVertical, code, pos);
    };
    sizeGrip_ = new TcxSizeGrip(nullptr);
    for (TControl* part : {static_cast<TControl*>(hScrollBar_), static_cast<TControl*>(vScrollBar_),
                           static_cast<TControl*>(sizeGrip_)})
        part->ControlStyle.Include(csReplicatable);
    // Every part follows this control's look and feel, so a single change restyles all of them.
    hScrollBar_->LookAndFeel().SetMaster(lookAndFeel_.get());
    vScrollBar_->LookAndFeel().SetMaster(lookAndFeel_.get());
    sizeGrip_->LookAndFeel().SetMaster(lookAndFeel_.get());
    // The registration is undone in DestroyScrollBars, which is the only place the parts are
    // freed.
    GetSettingsController()->AddControl(this);
}

void TcxControl::DestroyScrollBars() {
    // Nothing to do when the parts were never created; this check also makes a second call
    // harmless.
    if (!hScrollBar_) return;
    GetSettingsController()->RemoveControl(this);
    delete sizeGrip_;
    sizeGrip_ = nullptr;
    delete vScrollBar_;
    vScrollBar_ = nullptr;
    delete hScrollBar_;
    hScrollBar_ = nullptr;
}

void TcxControl::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Child windows are clipped out of the control's painting, so it never paints over its scroll
    // bars.
    params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd() {
    // csCreating marks the span of window creation and is cleared on every exit, including an
    // exception thrown by the inherited CreateWnd.
    ControlState.Include(csCreating);
    try {
        TCustomControl::CreateWnd();
    } catch (...) {
        ControlState.Exclude(csCreating);
        throw;
    }
    ControlState.Exclude(csCreating);
    // Creating the window is the first point where a descendant's HasDragImages answer can be
    // trusted.
    SyncDragImageStyle();
    // HasScrollBars is asked again here because its answer may have changed since construction.
    if (HasScrollBars())
        CreateScrollBars();
    else
        DestroyScrollBars();
    // The parts can be parented only once this window exists.
    if (HandleAllocated()) AttachScrollBars();
}

void TcxControl::AttachScrollBars() {
    // Without the parts there is nothing to attach; all three exist whenever hScrollBar_ is set.
    if (!hScrollBar_) return;
    hScrollBar_->SetParent(this);
    vScrollBar_->SetParent(this);
    sizeGrip_->SetParent(this);
}

void TcxControl::DestroyWindowHandle() {
    TCustomControl::DestroyWindowHandle();
    // A click begun before the window was recreated does not carry over to the new window.
    ControlState.Exclude(csClicked);
}

bool TcxControl::IsOwnScrollControl(TControl* control) {
    // Null is never an own part, even if no parts exist.
    return control && (control == hScrollBar_ || control == vScrollBar_ || control == sizeGrip_);
}

void TcxControl::SetBorderStyle(int value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    // The border width changes the client bounds, so scroll bars are recalculated before
    // repainting.
    BoundsChanged();
    Invalidate();
}

void TcxControl::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    scrollBars_ = value;
    BoundsChanged();
}

// ---------------------------------------------------------------------------------------------
// Geometry

TRect TcxControl::GetBounds() {
    // A non-empty BoundsOverride takes precedence; after that come the live client rectangle and,
    // without a handle, the stored size.
    if (!IsEmptyRect(BoundsOverride)) return BoundsOverride;
    if (HandleAllocated()) return GetClientRect();
    return TRect{0, 0, Width(), Height()};
}

int TcxControl::GetBorderWidth() {
    return borderStyle_ == 0 ? 0 : lookAndFeel_->GetEffectivePainter()->GetBorderWidth();
}

TRect TcxControl::GetClientBounds() {
    const int border = GetBorderWidth();
    // For example, bounds 0,0,200,100 with a 1-pixel border and both 17-pixel bars visible give
    // 1,1,182,82.
    TRect r = GrowRect(GetBounds(), -border, -border);
    if (IsHorzScrollBarVisible()) r.bottom -= hScrollBar_->Height();
    if (IsVertScrollBarVisible()) r.right -= vScrollBar_->Width();
    return r;
}

bool TcxControl::IsHorzScrollBarVisible() const {
    if (!hScrollBar_) return false;
    // While the parameters are being calculated, the planned Data visibility counts instead of the
    // real one, so each round of layout sees the other bar's planned state.
    return calculatingScrollBarsParams_ ? hScrollBar_->Data.Visible : hScrollBar_->Visible();
}

bool TcxControl::IsVertScrollBarVisible() const {
    if (!vScrollBar_) return false;
    return calculatingScrollBarsParams_ ? vScrollBar_->Data.Visible : vScrollBar_->Visible();
}

TRect TcxControl::CalcHScrollBarRect() {
    const TRect cb = GetClientBounds();
    // The bar runs along the bottom edge of the client bounds, as wide as the client area.
    return TRect{cb.left, cb.bottom, cb.right, cb.bottom + hScrollBar_->Height()};
}

TRect TcxControl::CalcVScrollBarRect() {
    const TRect cb = GetClientBounds();
    return TRect{cb.right, cb.top, cb.right + vScrollBar_->Width(), cb.bottom};
}

TRect TcxControl::CalcSizeGripRect() {
    const TRect h = CalcHScrollBarRect(), v = CalcVScrollBarRect();
    // The grip fills the corner square below the vertical bar and to the right of the horizontal
    // bar.
    return TRect{v.left, h.top, v.right, h.bottom};
}

void TcxControl::PlaceScrollBars() {
    auto place = [](TControl* control, const TRect& r) {
        // Hidden parts are left where they are; only visible ones are moved.
        if (control->Visible()) control->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    place(hScrollBar_, CalcHScrollBarRect());
    place(vScrollBar_, CalcVScrollBarRect());
    place(sizeGrip_, CalcSizeGripRect());
}

void TcxControl::RefreshScrollBarStates() {
    // Refreshes the visible parts after the control has painted itself, since that painting may
    // have dirtied them.
    for (TcxScrollBar* bar :
         {static_cast<TcxScrollBar*>(hScrollBar_), static_cast<TcxScrollBar*>(vScrollBar_)})
        if (bar && bar->Visible()) bar->Update();
    if (sizeGrip_ && sizeGrip_->Visible()) sizeGrip_->Update();
}

void TcxControl::BringScrollBarsToFront() {
    for (TWinControl* part : {static_cast<TWinControl*>(hScrollBar_), static_cast<TWinControl*>(vScrollBar_),
                              static_cast<TWinControl*>(sizeGrip_)})
        if (part->HandleAllocated())
            SetWindowPos(part->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TcxControl::SetScrollBarInfo(TScrollBarKind kind, int min, int max, int smallChange, int pageSize,
                                  int position, bool allowShow, bool allowHide) {
    if (!hScrollBar_) return;
    // Writes only the planned Data block; nothing changes on screen until ApplyData runs.
    TcxScrollBarData& data = (kind == sbHorizontal ? hScrollBar_ : vScrollBar_)->Data;
    // A bar may be shown only if the ScrollBars setting includes its direction.
    const bool permitted = kind == sbHorizontal ? scrollBars_ == ssHorizontal || scrollBars_ == ssBoth
                                                : scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    data.AllowShow = allowShow && permitted;
    data.AllowHide = allowHide;
    if (!data.AllowShow) {
        data.Visible = false;
    } else if (min > max || static_cast<int64_t>(pageSize) >= static_cast<int64_t>(max) - min + 1 ||
               position < min || max < pageSize) {
        // Nothing to scroll, or (below a negative min) a page above max, which the bar refuses:
        // put in force later, inside a window procedure, it would raise there.
        if (allowHide) {
            // When the bar is not needed it is hidden if hiding is allowed; otherwise it stays
            // visible and disabled, and its old range is kept.
            data.Visible = false;
        } else {
            data.Visible = true;
            data.Enabled = false;
        }
    } else {
        data.Min = min;
        data.Max = max;
        data.Position = position;
        data.PageSize = pageSize;
        // The steps are 16 bits wide: a larger page would wrap negative and scroll backwards.
        data.SmallChange = static_cast<TScrollBarInc>(std::clamp(smallChange, 1, 32767));
        // The large step follows the page size; for example, a page of 20 gives steps of 20, and
        // any page from 32768 up gives 32767.
        data.LargeChange = static_cast<TScrollBarInc>(std::clamp(pageSize, 1, 32767));
        data.Enabled = true;
        data.Visible = true;
    }
}

void TcxControl::CalcScrollBarsParams() {
    // A nested call during the calculation is ignored; the outer call is already iterating toward
    // a settled layout.
    if (calculatingScrollBarsParams_) return;
    TFlagGuard calculating(calculatingScrollBarsParams_);
    TcxScrollBarData& h = hScrollBar_->Data;
    TcxScrollBarData& v = vScrollBar_->Data;
    // Starting with both bars planned as hidden means the first round measures the full client
    // area.
    h.Visible = v.Visible = false;
    for (int round = 0; round < MaxScrollBarParamsRounds; ++round) {
        const bool hVisible = h.Visible, vVisible = v.Visible;
        // Showing one bar shrinks the client area and may make the other bar necessary, so rounds
        // repeat until neither planned visibility changes or MaxScrollBarParamsRounds is reached.
        CalcScrollBarParams();
        if (h.Visible == hVisible && v.Visible == vVisible) break;
    }
    if (h.Visible && h.Enabled && h.AllowHide && v.Visible && v.Enabled && v.AllowHide) {
        const int vWidth = vScrollBar_->Width(), hHeight = hScrollBar_->Height();
        // A bar counts as needless if the page plus the other bar's thickness covers the whole
        // range; for example, range 0..499 with page 490 and a 17-pixel vertical bar gives 507 >=
        // 500.
        const bool hNeedless =
            CanAutoHideScrollBar(sbHorizontal) &&
            static_cast<int64_t>(vWidth) + h.PageSize >= static_cast<int64_t>(h.Max) - h.Min + 1;
        const bool vNeedless =
            CanAutoHideScrollBar(sbVertical) &&
            static_cast<int64_t>(hHeight) + v.PageSize >= static_cast<int64_t>(v.Max) - v.Min + 1;
        if (hNeedless && vNeedless) {
            // Each bar is there only because of the other.
            const TcxScrollBarData hData = h, vData = v;
            // Copies are taken first because SetScrollBarInfo overwrites the Data blocks; growing
            // each page by the other bar's thickness and allowing hiding makes both bars drop out
            // together.
            SetScrollBarInfo(sbHorizontal, hData.Min, hData.Max, hData.SmallChange, hData.PageSize + vWidth,
                             hData.Position, hData.AllowShow, true);
            SetScrollBarInfo(sbVertical, vData.Min, vData.Max, vData.SmallChange, vData.PageSize + hHeight,
                             vData.Position, vData.AllowShow, true);
        }
    }
}

void TcxControl::RecalcScrollBars() {
    if (!hScrollBar_) return;
    // While scroll bars are locked, the request is only noted; UnlockScrollBars repeats it when
    // the last lock is released.
    if (scrollBarsLockCount_ > 0) {
        scrollBarsUpdateNeeded_ = true;
        return;
    }
    // Applying the results or calling BoundsChanged can re-enter this method, and only the
    // outermost call records the starting visibility.
    const bool outermost = !updatingScrollBars_;
    if (outermost) {
        initialHScrollBarVisible_ = hScrollBar_->Visible();
        initialVScrollBarVisible_ = vScrollBar_->Visible();
    }
    const bool savedUpdating = updatingScrollBars_;
    updatingScrollBars_ = true;
    struct TRestore {
        TcxControl* self;
        bool saved, outermost;
        // Runs on every exit: it restores the nesting flag, and the outermost call also clears the
        // settled marker so that the next recalculation starts fresh.
        ~TRestore() {
            self->updatingScrollBars_ = saved;
            if (outermost) self->isInitialScrollBarsParams_ = false;
        }
    } restore{this, savedUpdating, outermost};
    const bool hBefore = hScrollBar_->Visible(), vBefore = vScrollBar_->Visible();
    // Once a nested call has settled on the starting layout, deeper calls skip the calculation
    // until the outermost call returns.
    if (!isInitialScrollBarsParams_) {
        CalcScrollBarsParams();
        if (!outermost && hScrollBar_->Data.Visible == initialHScrollBarVisible_ &&
            vScrollBar_->Data.Visible == initialVScrollBarVisible_) {
            // Back where we started: a bar that appeared only because the other one changed the
            // client size stays, disabled, instead of flipping on and off.
            isInitialScrollBarsParams_ = true;
            if (hScrollBar_->Visible() != initialHScrollBarVisible_) {
                hScrollBar_->SetVisible(true);
                hScrollBar_->SetEnabled(false);
            }
            if (vScrollBar_->Visible() != initialVScrollBarVisible_) {
                vScrollBar_->SetVisible(true);
                vScrollBar_->SetEnabled(false);
            }
        } else {
            // Puts the planned ranges and visibility into force on the real bars.
            hScrollBar_->ApplyData();
            vScrollBar_->ApplyData();
        }
    }
    // A change of visibility alters the client bounds, so the layout runs again through
    // BoundsChanged, which re-enters here nested; otherwise the parts are positioned now.
    if (hScrollBar_->Visible() != hBefore || vScrollBar_->Visible() != vBefore) {
        BoundsChanged();
    } else {
        // The grip is shown only when both bars are, since only then is there a corner to fill.
        sizeGrip_->SetVisible(hScrollBar_->Visible() && vScrollBar_->Visible());
        PlaceScrollBars();
        if (KeepScrollBarsOnTop()) BringScrollBarsToFront();
    }
}

void TcxControl::UnlockScrollBars() {
    // An unlock with no lock held is ignored, so the count never goes negative.
    if (scrollBarsLockCount_ == 0) return;
    if (--scrollBarsLockCount_ == 0 && scrollBarsUpdateNeeded_) {
        scrollBarsUpdateNeeded_ = false;
        RecalcScrollBars();
    }
}

void TcxControl::BoundsChanged() {
    // Every change to bounds, border or scroll settings ends up recalculating the scroll bars.
    RecalcScrollBars();
}

void TcxControl::Resize() {
    TCustomControl::Resize();
    BoundsChanged();
}

void TcxControl::AdoptScrollBarMetrics() {
    if (!hScrollBar_) return;
    const int height = GetSystemMetric(SM_CYHSCROLL), width = GetSystemMetric(SM_CXVSCROLL);
    // Relayout happens only when a system scroll bar size actually differs from the current parts.
    if (height == hScrollBar_->Height() && width == vScrollBar_->Width()) return;
    hScrollBar_->SetHeight(height);
    vScrollBar_->SetWidth(width);
    BoundsChanged();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TcxScrollKind TcxControl::GetWheelScrollKind() {
    // The wheel scrolls only vertically, and only while the vertical bar is visible.
    return IsVertScrollBarVisible() ? skVertical : skNone;
}

void TcxControl::ScrollContentStep(TcxDirection direction) {
    if (direction == dirNone) return;
    // Without scroll bars, stepping still works if CanScrollWithoutBars allows it, and the
    // position passed on is then 0.
    if (!hScrollBar_ && !CanScrollWithoutBars(direction)) return;
    const bool horizontal = direction == dirLeft || direction == dirRight;
    // Left and up map to a line-up step; right and down map to a line-down step.
    const TScrollCode code = direction == dirLeft || direction == dirUp ? scLineUp : scLineDown;
    TcxControlScrollBar* bar = horizontal ? hScrollBar_ : vScrollBar_;
    int pos = bar ? bar->Position() : 0;
    TLinkGuard link(this);
    // HandleScroll may free the control, so the immediate repaint happens only if it still exists.
    HandleScroll(horizontal ? sbHorizontal : sbVertical, code, pos);
    if (link.Alive()) Update();
}

bool TcxControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    TLinkGuard link(this);
    // An inherited wheel handler that takes the message ends processing here.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    // If that handler freed the control, the message counts as handled.
    if (!link.Alive()) return true;
    const TcxScrollKind kind = GetWheelScrollKind();
    if (kind == skNone) return false;
    // A zero delta counts as upward.
    const bool up = wheelDelta >= 0;
    const UINT lines = Mouse().ScrollLines();
    if (lines == WHEEL_PAGESCROLL) {
        // A screen per notch: one page step, not four thousand million line steps.
        TcxControlScrollBar* bar = kind == skHorizontal ? hScrollBar_ : vScrollBar_;
        int pos = bar ? bar->Position() : 0;
        HandleScroll(kind == skHorizontal ? sbHorizontal : sbVertical, up ? scPageUp : scPageDown, pos);
        if (link.Alive()) Update();
        return true;
    }
    const TcxDirection direction = kind == skHorizontal ? (up ? dirLeft : dirRight) : (up ? dirUp : dirDown);
    // Each wheel message scrolls by the system lines setting, whatever the size of wheelDelta, and
    // stops as soon as a step frees the control.
    for (UINT i = 0; i < lines && link.Alive(); ++i)
        ScrollContentStep(direction);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TcxControl::WndProc(TMessage& message) {
    TLinkGuard link(this);
    const UINT msg = message.Msg;
    switch (msg) {
    case WM_GETDLGCODE:
        // The keys the control wants from the dialog come from keys_ through DlgCode.
        message.Result = DlgCode();
        return;
    case WM_RBUTTONUP:
        // The release is only noted; the message then takes the common path below.
        mouseRightButtonReleased_ = true;
        break;
    case WM_PAINT: {
        // Painting beneath a shown drag image would leave it in the picture.
        TDragObject* dragObject = DragObject();
        if (dragObject) dragObject->HideDragImage();
        TCustomControl::WndProc(message);
        // The image is shown again only if the same drag object is still active after painting.
        if (dragObject && DragObject() == dragObject) dragObject->ShowDragImage();
        return;
    }
    case WM_ERASEBKGND:
        if (!ErasesBackground()) {
            // Claiming that the background is erased suppresses the default erase when the control
            // paints every pixel itself.
            message.Result = 1;
            return;
        }
        message.Result = DefaultHandler(msg, message.WParam, message.LParam);
        return;
    case WM_NCCALCSIZE:
        TCustomControl::WndProc(message);
        // Posting defers the metrics check until the frame change finishes, instead of resizing
        // the parts while it is in progress.
        if (link.Alive() && HandleAllocated()) PostMessageA(Handle(), DXM_NCSIZECHANGED, 0, 0);
        return;
    case DXM_NCSIZECHANGED:
        AdoptScrollBarMetrics();
        message.Result = 0;
        return;
    case WM_CANCELMODE:
        TCustomControl::WndProc(message);
        if (!link.Alive()) return;
        // Cancel mode ends any in-control drag without accepting it and drops mouse capture.
        FinishDragAndDrop(false);
        CancelMouseOperations();
        return;
    case WM_CAPTURECHANGED:
        TCustomControl::WndProc(message);
        // Taken away, not let go by the release that ends the drag.
        if (link.Alive() && dragAndDropState_ == ddsInProcess && !releasingButton_ &&
            reinterpret_cast<HWND>(message.LParam) != handle_)
            FinishDragAndDrop(false);
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
        const WORD key = static_cast<WORD>(message.WParam);
        // A shortcut of any popup menu on this control or a TcxControl ancestor is taken before
        // normal key handling.
        if (TryPopupMenuShortCut(key)) {
            message.Result = 1;
            return;
        }
        // During any drag-and-drop stage, plain keys are swallowed; Escape is passed on as
        // WM_KEYDOWN so that KeyDown can cancel the drag.
        if (msg == CN_KEYDOWN && dragAndDropState_ != ddsNone) {
            message.Result = 1;
            if (key == VK_ESCAPE) Perform(WM_KEYDOWN, VK_ESCAPE, message.LParam);
            return;
        }
        break;
    }
    case WM_CONTEXTMENU: {
        // A non-zero result means an earlier handler already answered the request.
        if (message.Result) return;
        const TPoint p = MessagePoint(message.LParam);
        bool handled = false;
        // The point -1,-1 marks a menu requested from the keyboard, and it is passed on
        // unconverted.
        if (p.x == -1 && p.y == -1) {
            DoContextPopup(p, handled);
        } else {
            const TPoint client = ScreenToClient(p);
            const TRect r = GetClientRect();
            // Outside the client area (over the border) the request is the parent's business.
            if (PtInRect(&r, client)) DoContextPopup(client, handled);
        }
        if (!link.Alive()) return;
        // A request no menu of this control answered goes on to the parent.
        if (handled)
            message.Result = 1;
        else
            DefaultHandler(message);
        return;
    }
    case CM_COLORCHANGED:
        // Colour handling runs before the inherited processing, which runs only if the control
        // still exists.
        DoColorChanged();
        if (!link.Alive()) return;
        TCustomControl::WndProc(message);
        return;
    case CM_TEXTCHANGED:
    case CM_VISIBLECHANGED:
        TCustomControl::WndProc(message);
        if (!link.Alive()) return;
        if (msg == CM_TEXTCHANGED)
            DoTextChanged();
        else
            DoVisibleChanged();
        return;
    case CM_DESIGNHITTEST:
        TCustomControl::WndProc(message);
        // The control's own hit test is asked only when the inherited processing did not already
        // claim the point.
        if (link.Alive() && message.Result == 0) {
            const TPoint p = MessagePoint(message.LParam);
            message.Result = GetDesignHitTest(p.x, p.y, MouseKeysToShiftState(message.WParam));
        }
        return;
    case CM_CURSORCHANGED:
        DoCursorChanged();
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        TCustomControl::WndProc(message);
        if (!link.Alive()) return;
        auto* control = reinterpret_cast<TControl*>(message.LParam);
        // A null control in LParam means the mouse entered or left this control itself.
        if (!control) control = this;
        if (msg == CM_MOUSEENTER)
            DoMouseEnter(control);
        else
            DoMouseLeave(control);
        return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::WndProc(message);
        if (link.Alive()) DoFocusChanged();
        return;
    default:
        break;
    }
    const bool leftDown = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    // csLButtonDown is set only while the inherited processing of a left press or double click
    // runs.
    if (leftDown) ControlState.Include(csLButtonDown);
    // The flag stays set while the inherited handler releases capture, so the WM_CAPTURECHANGED
    // that this causes does not cancel the drag.
    if (msg == WM_LBUTTONUP) releasingButton_ = true;
    TCustomControl::WndProc(message);
    if (!link.Alive()) return;
    releasingButton_ = false;
    if (leftDown) ControlState.Exclude(csLButtonDown);
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
        TPoint p = MessagePoint(message.LParam);
        // When either dimension is larger than the packed coordinates can hold, the point is read
        // again from the live cursor.
        if (Width() > MaxMessageCoordinate || Height() > MaxMessageCoordinate)
            p = ScreenToClient(GetCursorPosOrInvalid());
        const TMouseButton button = msg == WM_LBUTTONDOWN   ? mbLeft
                                    : msg == WM_RBUTTONDOWN ? mbRight
                                                            : mbMiddle;
        // Drag or panning starts only after the inherited press handling, which is what sets up
        // mouse capture.
        StartDragOrPanning(button, p.x, p.y);
    }
}

int TcxControl::DlgCode() {
    int code = 0;
    if (keys_.Contains(kAll)) code |= DLGC_WANTALLKEYS;
    if (keys_.Contains(kArrows)) code |= DLGC_WANTARROWS;
    if (keys_.Contains(kChars)) code |= DLGC_WANTCHARS;
    // Tab is claimed only while Ctrl is up, which leaves Ctrl+Tab to the dialog's own handling.
    if (keys_.Contains(kTab) && !IsControlKeyDown()) code |= DLGC_WANTTAB;
    return code;
}

bool TcxControl::CanFocusOnClick() {
    // Focus on click is off at design time and while FocusOnClick is false.
    return !IsDesigning() && FocusOnClick && CanFocus();
}

void TcxControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TLinkGuard link(this);
    mouseDownPos_ = TPoint{x, y};
    // Double clicks skip focusing, because the first click of the pair already did it.
    if (CanFocusOnMouseDown(x, y) && !shift.Contains(ssDouble)) {
        const TPoint before = HandleAllocated() ? ClientToScreen(TPoint{0, 0}) : TPoint{0, 0};
        SetFocus();
        if (!link.Alive()) return;
        TForm* form = GetParentForm(this);
        // When the form already names this control as active but the window lacks focus, the
        // window handle is focused directly.
        if (form && form->ActiveControl == this && !HasFocus()) ::SetFocus(Handle());
        if (!HasFocus() && !AllowsMouseDownWithoutFocus()) {
            // Without focus, and unless the control allows it, the press is dropped and capture is
            // released.
            SetMouseCapture(false);
            return;
        }
        // Focusing may have scrolled the control into view.
        const TPoint after = HandleAllocated() ? ClientToScreen(TPoint{0, 0}) : TPoint{0, 0};
        // Shifts the point by the control's screen offset; for example, if focusing moved the
        // control up by 30 pixels, y grows by 30.
        x -= after.x - before.x;
        y -= after.y - before.y;
    }
    if (button == mbLeft && !shift.Contains(ssDouble)) {
        // An immediate start begins the drag now; otherwise the drag waits in ddsStarting until
        // MouseMove leaves the drag threshold.
        if (StartDragAndDrop(mouseDownPos_)) {
            if (DragAndDropObject()->GetImmediateStart())
                BeginDragAndDrop();
            else
                dragAndDropState_ = ddsStarting;
        } else {
            // When no drag starts, any leftover state is reset and the drag object is freed.
            FinishDragAndDrop(false);
        }
        if (!link.Alive()) return;
    }
    BeforeMouseDown(button, shift, x, y);
    if (!link.Alive()) return;
    TCustomControl::MouseDown(button, shift, x, y);
    // Records whether the inherited press handling took mouse capture.
    if (link.Alive()) mouseButtonPressed_ = MouseCapture();
}

void TcxControl::MouseMove(TShiftState shift, int x, int y) {
    TLinkGuard link(this);
    // The part under the mouse decides the cursor; DefaultCursor stays what was set.
    cursor_ = GetDefaultCursor(x, y);
    TCustomControl::MouseMove(shift, x, y);
    if (!link.Alive()) return;
    // A pending drag begins only once the pointer leaves the threshold around the press point.
    if (dragAndDropState_ == ddsStarting && !IsInsideDragThreshold(mouseDownPos_, x, y)) {
        BeginDragAndDrop();
    } else if (dragAndDropState_ == ddsInProcess) {
        // The drag object may change accepted; it starts out refused.
        bool accepted = false;
        DragAndDrop(TPoint{x, y}, accepted);
    }
}

void TcxControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TLinkGuard link(this);
    mouseButtonPressed_ = false;
    // Releasing the button ends any drag as accepted and drops the capture object.
    EndMouseAction();
    if (link.Alive()) TCustomControl::MouseUp(button, shift, x, y);
}

void TcxControl::EndMouseAction() {
    FinishDragAndDrop(true);
    SetMouseCaptureObject(nullptr);
}

void TcxControl::CancelMouseOperations() {
    mouseButtonPressed_ = false;
    SetMouseCaptureObject(nullptr);
}

void TcxControl::SetMouseCaptureObject(TObject* value) {
    if (value == mouseCaptureObject_) return;
    // The outgoing capture object is told that its mode is cancelled before it is replaced.
    if (auto* previous = dynamic_cast<IcxMouseCaptureObject*>(mouseCaptureObject_)) previous->DoCancelMode();
    const bool wasCaptured = MouseCapture();
    mouseCaptureObject_ = value;
    // Mouse capture is held exactly while a capture object is set.
    SetMouseCapture(value != nullptr);
    // Losing capture while the drag is only pending abandons the drag through the cancel-mode
    // path; that path clears the capture object again, but it is already null, so nothing
    // recurses.
    if (wasCaptured && !MouseCapture() && dragAndDropState_ == ddsStarting && HandleAllocated())
        SendMessageA(Handle(), WM_CANCELMODE, 0, 0);
}

void TcxControl::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_ESCAPE) {
        TLinkGuard link(this);
        // Escape cancels an in-control drag before the key reaches the inherited handling.
        FinishDragAndDrop(false);
        if (!link.Alive()) return;
    }
    TCustomControl::KeyDown(key, shift);
}

void TcxControl::StartDragOrPanning(TMouseButton button, int x, int y) {
    // An automatic drag needs a left press that holds capture, design-time approval of the point
    // and a positive DetectDragMove result; a middle press starts panning instead.
    if (dragMode_ == dmAutomatic && button == mbLeft && MouseCapture() &&
        (!IsDesigning() || CanDragAt(x, y)) && CanBeginDragAndDrop() && DetectDragMove(Handle()) == 1)
        BeginDrag(true, -1);
    else if (button == mbMiddle)
        RunContentPanning();
}

bool TcxControl::CanStartDragAt(int x, int y) {
    return dragMode_ == dmManual || IsInsideDragThreshold(mouseDownPos_, x, y);
}

void TcxControl::DoFocusChanged() {
    if (OnFocusChanged) OnFocusChanged(this);
}

void TcxControl::DoMouseEnter(TControl* control) {
    if (OnMouseEnter) OnMouseEnter(control);
}

void TcxControl::DoMouseLeave(TControl* control) {
    if (OnMouseLeave) OnMouseLeave(control);
}

bool TcxControl::CanTakeFocus() {
    // A control on a form can take focus only if the form itself is focusable, enabled and
    // visible; without a form, the control's own CanFocus decides.
    if (!CanFocus()) return false;
    TForm* form = GetParentForm(this);
    return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

// ---------------------------------------------------------------------------------------------
// In-control drag and drop

std::unique_ptr<TcxDragAndDropObject> TcxControl::CreateDragAndDropObject() {
    // A factory set in DragAndDropObjectClass replaces the default drag object.
    if (DragAndDropObjectClass) return DragAndDropObjectClass(this);
    return std::make_unique<TcxDragAndDropObject>(this);
}

TcxDragAndDropObject* TcxControl::DragAndDropObject() {
    // The object is made on first use, and FinishDragAndDrop frees it, so each drag gets a fresh
    // one.
    if (!dragAndDropObject_) dragAndDropObject_ = CreateDragAndDropObject();
    return dragAndDropObject_.get();
}

void TcxControl::SetDragAndDropState(TcxDragAndDropState value) {
    if (value == dragAndDropState_) return;
    dragAndDropState_ = value;
    // Returning to ddsNone from outside FinishDragAndDrop also drops button and capture state.
    if (value == ddsNone && !finishingDragAndDrop_) CancelMouseOperations();
}

void TcxControl::BeginDragAndDrop() {
    // The object records its starting point before capture is taken, and the screen cursor is
    // saved for EndDragAndDrop to restore.
    DragAndDropObject()->DoBeginDragAndDrop();
    SetMouseCapture(true);
    dragAndDropPrevCursor_ = Screen().Cursor();
    dragAndDropState_ = ddsInProcess;
}

void TcxControl::DragAndDrop(TPoint point, bool& accepted) {
    DragAndDropObject()->DoDragAndDrop(point, accepted);
}

void TcxControl::EndDragAndDrop(bool accepted) {
    // The state is cleared first so that handlers called below already see the drag as over.
    dragAndDropState_ = ddsNone;
    Screen().SetCursor(dragAndDropPrevCursor_);
    SetMouseCapture(false);
    SetMouseCaptureObject(nullptr);
    // The object's end handlers run last, after the cursor and capture have been restored.
    DragAndDropObject()->DoEndDragAndDrop(accepted);
}

void TcxControl::FinishDragAndDrop(bool accepted) {
    // Re-entrant calls, for example from the cancel-mode message raised while ending, return at
    // once.
    if (finishingDragAndDrop_) return;
    TLinkGuard link(this);
    finishingDragAndDrop_ = true;
    try {
        // Only a drag in progress runs the end handlers; a pending drag is simply reset.
        if (dragAndDropState_ == ddsInProcess)
            EndDragAndDrop(accepted);
        else
            dragAndDropState_ = ddsNone;
    } catch (...) {
        // On an exception the flag is cleared only if the control still exists, since it would
        // otherwise be written into freed memory.
        if (link.Alive()) finishingDragAndDrop_ = false;
        throw;
    }
    // The end handlers may have freed the control.
    if (!link.Alive()) return;
    dragAndDropObject_.reset();
    finishingDragAndDrop_ = false;
}

// ---------------------------------------------------------------------------------------------
// Platform drag and drop

bool TcxControl::DoStartDrag(TDragObject*& dragObject) {
    // Pending painting is finished before the drag starts, so the drag image shows the current
    // content.
    Update();
    if (!TCustomControl::DoStartDrag(dragObject)) return false;
    // When the inherited step supplies no object, a TcxDragControlObject is made; a rejected
    // object is deleted here and the result is cleared.
    if (!dragObject) dragObject = new TcxDragControlObject(this);
    if (!AcceptsDragObject(dragObject)) {
        delete dragObject;
        dragObject = nullptr;
        return false;
    }
    return true;
}

void TcxControl::SyncDragImageStyle() {
    // Asked late rather than at construction, where a descendant's answer is not yet in force.
    if (HasDragImages()) ControlStyle.Include(csDisplayDragImage);
}

void TcxControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    // The style is kept in step before the inherited hover handling, so drag images can show over
    // this control.
    SyncDragImageStyle();
    TCustomControl::DragOver(source, x, y, state, accept);
}

void TcxControl::DoEndDrag(TObject* target, int x, int y) {
    TLinkGuard link(this);
    TCustomControl::DoEndDrag(target, x, y);
    // Dropping the cached images lets the next drag rebuild them from current content.
    if (link.Alive()) dragImages_.reset();
}

TDragImageList* TcxControl::GetDragImages() {
    if (!HasDragImages()) return nullptr;
    if (!dragImages_) {
        dragImages_ = GetDragImageListClass()->Create<TDragImageList>();
        FillDragImageList(dragImages_.get());
    }
    // An empty list is reported as none, so no drag image is shown.
    return dragImages_->Count() > 0 ? dragImages_.get() : nullptr;
}

void TcxControl::FillDragImageList(TDragImageList* list) {
    const TSize size = GetDragImageSize();
    list->SetSize(size.cx, size.cy);
    // The list still takes the size when it is zero or negative, but gets no image, so
    // GetDragImages returns null.
    if (size.cx <= 0 || size.cy <= 0) return;
    TBitmap bitmap(size.cx, size.cy, pf32bit);
    {
        // The canvas wrapper lives only in this scope and is gone before the bitmap is added to
        // the list.
        TcxCanvas canvas(&bitmap.Canvas());
        PaintDragImage(canvas, TRect{0, 0, size.cx, size.cy});
    }
    list->AddMasked(&bitmap, bitmap.TransparentColor());
}

// ---------------------------------------------------------------------------------------------
// Content panning

TcxPanningMove CalcPanningMove(TPoint anchor, TPoint point, int zoneSize, bool canH, bool canV,
                               TSize screen) {
    const int half = zoneSize / 2;
    // The dead zone is a zoneSize square centred on the anchor; for zoneSize 32 it spans anchor-16
    // up to anchor+16, the right and bottom edges excluded.
    TRect zone{anchor.x - half, anchor.y - half, anchor.x - half + zoneSize, anchor.y - half + zoneSize};
    // An axis that cannot scroll gets a zone as wide as the screen, so movement along it never
    // leaves the zone.
    if (!canH) {
        zone.left = 0;
        zone.right = screen.cx;
    }
    if (!canV) {
        zone.top = 0;
        zone.bottom = screen.cy;
    }
    if (PtInRect(&zone, point)) return TcxPanningMove{dirNone, 0, false};
    const int dx = std::abs(point.x - anchor.x), dy = std::abs(point.y - anchor.y);
    // The larger offset picks the direction, and a tie goes to vertical.
    const bool vertical = !canH || (canV && dy >= dx);
    const TcxDirection direction =
        vertical ? (point.y < anchor.y ? dirUp : dirDown) : (point.x < anchor.x ? dirLeft : dirRight);
    const int distance = vertical ? dy : dx;
    // Speed grows by one for every 5 pixels past the zone edge, capped at 12; for example, half 16
    // at a distance of 56 gives 40 / 5 + 1 = 9.
    return TcxPanningMove{direction, std::min((distance - half) / 5 + 1, 12), true};
}

TCursor PanningCursor(TcxDirection direction, bool canH, bool canV) {
    switch (direction) {
    case dirLeft:
        return crLeftScroll;
    case dirRight:
        return crRightScroll;
    case dirUp:
        return crUpScroll;
    case dirDown:
        return crDownScroll;
    default:
        // Inside the dead zone the cursor shows which axes can pan.
        return canH && canV ? crFullScroll : canH ? crHorScroll : crVerScroll;
    }
}

HWND TcxControl::PanningAnchorWindow() const {
    return panningAnchor_;
}

void TcxControl::RunContentPanning() {
    const bool canH = IsHorzScrollBarVisible(), canV = IsVertScrollBarVisible();
    // Panning needs at least one visible scroll bar.
    if (!canH && !canV) return;
    TLinkGuard link(this);
    isScrollingContent_ = true;
    const TPoint anchor = GetCursorPosOrInvalid();
    const char* name = canH && canV ? "CX_FULLSCROLLBITMAP"
                       : canH       ? "CX_HORSCROLLBITMAP"
                                    : "CX_VERSCROLLBITMAP";
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), name);
    BITMAP info{};
    if (bitmap) GetObjectA(bitmap, sizeof(info), &info);
    // A bitmap that is missing or has no size falls back to a 32 by 32 anchor.
    const int w = info.bmWidth > 0 ? info.bmWidth : 32, h = info.bmHeight > 0 ? info.bmHeight : 32;
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "STATIC", "", WS_POPUP,
                                  anchor.x - w / 2, anchor.y - h / 2, w, h, Handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    panningAnchor_ = window;
    // Draws the anchor bitmap, if any, and then a 1-pixel ring in the window text colour.
    auto paintAnchor = [&] {
        if (!window) return;
        HDC dc = GetDC(window);
        if (bitmap) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, bitmap);
            BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        HRGN frame = CreateEllipticRgn(0, 0, w + 1, h + 1);
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
        FrameRgn(dc, frame, brush, 1, 1);
        DeleteObject(brush);
        DeleteObject(frame);
        ReleaseDC(window, dc);
    };
    if (window) {
        // The elliptic region clips the popup window to a circle around the bitmap.
        SetWindowRgn(window, CreateEllipticRgn(0, 0, w + 1, h + 1), FALSE);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        paintAnchor();
    }
    // A thread timer (with no window) drives the scrolling; its messages are matched by the id
    // returned here.
    const UINT_PTR timer = SetTimer(nullptr, 0, PanningTickMs, nullptr);
    panningTimer_ = timer;
    SetMouseCapture(true);
    TcxPanningMove move{dirNone, 1, false};
    int ticks = 0;
    bool leftZone = false;
    const TCursor prevCursor = Screen().Cursor();
    Screen().SetCursor(PanningCursor(dirNone, canH, canV));
    TPoint last = anchor;
    const TSize screen{GetSystemMetric(SM_CXSCREEN), GetSystemMetric(SM_CYSCREEN)};
    const HWND self = Handle();
    bool done = false;
    // The loop runs until it is told to stop, the control is freed or mouse capture moves
    // elsewhere.
    while (!done && link.Alive() && GetCapture() == self) {
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the outer message loop also sees it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_PAINT:
            if (msg.hwnd != window) break;
            ValidateRect(window, nullptr);
            paintAnchor();
            continue;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg.wParam != VK_ESCAPE) break;
            DispatchMessageA(&msg);
            done = true;
            continue;
        case WM_TIMER:
            if (msg.hwnd != nullptr || msg.wParam != timer) break;
            ++ticks;
            // Steps occur every 13 - Speed ticks; for example, speed 9 scrolls on every fourth
            // tick, and speed 12 on every tick.
            if (move.Speed > 0 && ticks % (13 - move.Speed) == 0) ScrollContentStep(move.Direction);
            continue;
        case WM_MOUSEMOVE: {
            TPoint p = MessagePoint(msg.lParam);
            ::ClientToScreen(msg.hwnd, &p);
            if (p.x != last.x || p.y != last.y) {
                last = p;
                move = CalcPanningMove(anchor, p, w, canH, canV, screen);
                // leftZone stays set once the pointer has been outside the dead zone.
                leftZone = leftZone || move.Outside;
                Screen().SetCursor(PanningCursor(move.Direction, canH, canV));
            }
            continue;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // Any other click or wheel message ends panning and is swallowed.
            done = true;
            continue;
        case WM_MBUTTONUP:
            DispatchMessageA(&msg);
            // A click without moving keeps panning until the next click.
            done = leftZone;
            continue;
        default:
            break;
        }
        if (IsKeyMessageConsumed(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Cleanup runs on every exit from the loop; the control's members are reset only if the
    // control still exists.
    if (GetCapture() == self) ReleaseCapture();
    KillTimer(nullptr, timer);
    if (window) DestroyWindow(window);
    if (bitmap) DeleteObject(bitmap);
    Screen().SetCursor(prevCursor);
    if (link.Alive()) {
        panningAnchor_ = nullptr;
        panningTimer_ = 0;
        isScrollingContent_ = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Popup menus

void TcxControl::SetPopupMenu(TComponent* value) {
    // A component that is neither a TPopupMenu nor an IcxPopupMenu is treated as null, which
    // clears the menu.
    if (value && !dynamic_cast<TPopupMenu*>(value) && !dynamic_cast<IcxPopupMenu*>(value)) value = nullptr;
    if (value == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = value;
    // A free notification lets Notification clear the pointer when the menu is destroyed.
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TcxControl::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

bool TcxControl::ShowPopupMenu(TComponent* menu, int x, int y) {
    return ShowComponentPopupMenu(this, menu, x, y);
}

void TcxControl::DoContextPopup(TPoint mousePos, bool& handled) {
    TCustomControl::DoContextPopup(mousePos, handled);
    if (handled) return;
    // A keyboard request is shown at the client origin, converted to screen coordinates.
    TPoint p = mousePos.x == -1 && mousePos.y == -1 ? TPoint{0, 0} : mousePos;
    p = ClientToScreen(p);
    handled = ShowPopupMenu(popupMenu_, p.x, p.y);
}

bool TcxControl::TryPopupMenuShortCut(WORD key) {
    if (IsDesigning()) return false;
    const TShiftState shift = KeyboardShiftState();
    const TShortCut shortCut =
        ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
    // Walks up the parent chain, letting the popup menu of any TcxControl ancestor claim the
    // shortcut.
    for (TControl* control = this; control; control = control->Parent())
        if (auto* cx = dynamic_cast<TcxControl*>(control);
            cx && IsPopupMenuShortCut(cx->PopupMenu(), shortCut))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Painting and the rest

void TcxControl::Paint() {
    // Border style 1 draws the border and then clips to the client bounds, so the inherited
    // painting leaves the border and the bar area alone.
    if (borderStyle_ == 1) {
        GetCurrentPainter()->PaintControlBorder(canvas_.get(), GetBounds());
        const TRect client = GetClientBounds();
        IntersectClipRect(canvas_->Handle(), client.left, client.top, client.right, client.bottom);
    }
    TCustomControl::Paint();
    RefreshScrollBarStates();
}

void TcxControl::InvalidateArea(const TRect& rect, bool erase) {
    if (HandleAllocated()) InvalidateRect(Handle(), &rect, erase);
}

void TcxControl::AddFontListener(IcxFontListener* listener) {
    // A listener that is already registered is not added again.
    if (std::find(fontListeners_.begin(), fontListeners_.end(), listener) == fontListeners_.end())
        fontListeners_.push_back(listener);
}

void TcxControl::RemoveFontListener(IcxFontListener* listener) {
    fontListeners_.erase(std::remove(fontListeners_.begin(), fontListeners_.end(), listener),
                         fontListeners_.end());
}

void TcxControl::FontChanged() {
    TCustomControl::FontChanged();
    // Iterating a copy lets a listener add or remove listeners while it is being notified.
    for (IcxFontListener* listener : std::vector<IcxFontListener*>(fontListeners_))
        listener->Changed(this, &Font());
    Invalidate();
}

void TcxControl::SetParentBackground(bool value) {
    TCustomControl::SetParentBackground(value);
    // Reacts only when the effective setting changes, not on every call.
    if (ParentBackground() == lastParentBackground_) return;
    lastParentBackground_ = ParentBackground();
    HandleParentBackgroundChange();
}

bool TcxControl::GetDesignHitTest(int, int, TShiftState) {
    // At design time, the control keeps the mouse while a drag or a pressed button is under way.
    return dragAndDropState_ != ddsNone || mouseButtonPressed_;
}

void TcxControl::NotifyDesignerModified() {
    if (!IsDesigning()) return;
    // No designer notice is sent while this control or any ancestor is loading, writing or being
    // destroyed.
    for (TControl* control = this; control; control = control->Parent())
        if (control->HasState(csLoading) || control->HasState(csWriting) || control->HasState(csDestroying))
            return;
    NotifyFormDesigner(this);
}

void TcxControl::AddChildComponent(TcxControlChildComponent* child) {
    child->SetControl(this);
}

void TcxControl::RemoveChildComponent(TcxControlChildComponent* child) {
    child->SetControl(nullptr);
}
