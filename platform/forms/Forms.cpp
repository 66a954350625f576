/*
 * Runs the control library on Win32. A window-less TControl keeps its bounds, colour, font and
 * visibility and paints through its parent. A TWinControl owns an HWND that Handle() makes on
 * first request; StdWndProc sends the window's messages through WindowProc and WndProc, and a
 * child's notifications come back to that child as CN_ messages. TCustomControl, TButton,
 * TCustomPanel, TLabel and TForm build on these, and TForm adds frame styles, layering, activation
 * notices and a modal message loop. TApplication owns a hidden window that owns the forms, pumps
 * messages and reports exceptions. The screen, mouse, cursor and drag-and-drop state are
 * process-wide singletons shared by all controls, and the message loops let IsKeyMessageConsumed
 * see key messages before they are dispatched.
 */
#include "platform/forms/Forms.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <objbase.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Win32Boundary.h"
#include "platform/graphics/ImageList.h"

// The single application object. It is null until FormsInitialize makes it and null again after
// FormsFinalize, so ShowMessage and TForm::CreateHandle check it before use.
TApplication* Application = nullptr;

namespace {

const char* const ApplicationWindowClass = "TApplication";

// The executable's module handle (a null name). It is used both to register the classes and to
// look them up, so the two always agree.
HINSTANCE ModuleInstance() {
    return GetModuleHandleA(nullptr);
}

// Registers a class under name once; a later call with a name already registered returns true and
// keeps the first registration. With superClass, the system class's procedure is handed out
// through superProc before that check, so each control of an already registered class still learns
// where to forward unhandled messages. Returns false when the system class is unknown or
// registration fails.
bool RegisterWindowClass(const AnsiString& name, WNDPROC proc, const char* superClass = nullptr,
                         WNDPROC* superProc = nullptr) {
    WNDCLASSA base{};
    if (superClass) {
        if (!GetClassInfoA(nullptr, superClass, &base)) return false;
        if (superProc) *superProc = base.lpfnWndProc;
    }
    WNDCLASSA existing{};
    if (GetClassInfoA(ModuleInstance(), name.c_str(), &existing)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name.c_str();
    // CS_DBLCLKS makes the system send the double-click messages, which MouseMessage turns into
    // presses with ssDouble.
    wc.style = CS_DBLCLKS;
    if (superClass) {
        // The system class keeps its per-window data in the window's extra bytes.
        wc.style = base.style & ~CS_GLOBALCLASS;
        wc.cbClsExtra = base.cbClsExtra;
        wc.cbWndExtra = base.cbWndExtra;
        wc.hCursor = base.hCursor;
        wc.hbrBackground = base.hbrBackground;
    }
    return RegisterClassA(&wc) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
TShiftState MouseKeysToShiftState(WPARAM keys) {
    TShiftState shift;
    if (keys & MK_SHIFT) shift.Include(ssShift);
    if (keys & MK_CONTROL) shift.Include(ssCtrl);
    if (keys & MK_LBUTTON) shift.Include(ssLeft);
    if (keys & MK_RBUTTON) shift.Include(ssRight);
    if (keys & MK_MBUTTON) shift.Include(ssMiddle);
    // Alt has no MK_ flag, so it is read from the keyboard state; a negative GetKeyState means the
    // key is down.
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

// Gives the modifiers as they stood when the current message was queued, since GetKeyState follows
// the message queue. Key messages need it because their WPARAM carries no modifiers.
TShiftState KeyboardShiftState() {
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Perform and StdWndProc call WindowProc, not WndProc, so a caller may replace this hook to
    // see or swallow messages before the virtual handler runs.
    WindowProc = [this](TMessage& message) { WndProc(message); };
    font_.OnChange = [this](TObject*) {
        // A font set on the control itself ends following the parent.
        if (!followingParent_) parentFont_ = false;
        // FontChanged runs before CM_FONTCHANGED, so a container has already passed the font on to
        // its children when the control's message handlers see the change.
        FontChanged();
        Perform(CM_FONTCHANGED, 0, 0);
    };
}

TControl::~TControl() {
    // A running drag names this control as its source. It is cancelled first so the shared drag
    // state keeps no pointer to a freed control.
    if (Dragging()) FinishDrag(false);
    if (parent_) parent_->RemoveControl(this);
}

// Delivers a message synchronously through WindowProc, with no window and no queue involved. The
// result is whatever the handlers left in Result, 0 if none set it.
LRESULT TControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage m{message, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) {
    DefaultHandler(message);
}

// A window-less control has no system procedure behind it, so each unhandled message answers 0.
void TControl::DefaultHandler(TMessage& message) {
    message.Result = 0;
}

// The order matters. The old area is invalidated while the control still belongs to the old
// parent, InsertControl then sets parent_ and alignment, and only after that does
// ParentFontChanged copy the new parent's font and the second Invalidate paint the new place. A
// null parent only detaches.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        Invalidate();
        parent_->RemoveControl(this);
    }
    if (parent) parent->InsertControl(this);
    ParentFontChanged();
    Invalidate();
}

// Applies a new position in steps. CanResize may veto the whole call, the constraints clamp width
// and height (a clamped result equal to the old bounds does nothing), BoundsChanged repaints or
// moves the window, and anchor rules are recorded again unless the move comes from anchoring
// itself. Last, the parent realigns around the control. Example: with MaxWidth 100,
// SetBounds(0,0,150,20) stores a width of 100.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (!CanResize(width, height)) return;
    constraints_.Apply(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    TRect old = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(old);
    if (!anchorMove_) UpdateAnchorRules();
    // A window tells its children of a new size through WM_SIZE; without one they hear it here.
    if (auto* windowed = dynamic_cast<TWinControl*>(this);
        windowed && !windowed->HandleAllocated() && (old.right - old.left != width || old.bottom - old.top != height))
        windowed->Realign();
    if (parent_) parent_->Realign(this);
}

// ---------------------------------------------------------------------------------------------
// TSizeConstraints

namespace {

// Zero is allowed and means no limit; a negative value throws before anything changes.
void CheckConstraint(int value) {
    if (value < 0) throw EInvalidOperation("Size constraint " + IntToStr(value) + " is below 0");
}

} // namespace

// Shared by the four setters: limit is the field being set and other its counterpart on the same
// axis. A non-zero maximum below the minimum pulls the minimum down to it, and a minimum above a
// non-zero maximum pushes the maximum up, so min never exceeds max when both are set. Example:
// with MinWidth 150, SetMaxWidth(100) leaves both at 100; with MaxWidth 100, SetMinWidth(200)
// leaves both at 200. Setting the same value again neither changes nor re-applies anything.
void TSizeConstraints::SetLimit(int& limit, int& other, bool isMaximum, int value) {
    CheckConstraint(value);
    if (value == limit) return;
    limit = value;
    if (isMaximum ? value > 0 && value < other : other > 0 && value > other) other = value;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int value) {
    SetLimit(maxHeight_, minHeight_, true, value);
}

void TSizeConstraints::SetMaxWidth(int value) {
    SetLimit(maxWidth_, minWidth_, true, value);
}

void TSizeConstraints::SetMinHeight(int value) {
    SetLimit(minHeight_, maxHeight_, false, value);
}

void TSizeConstraints::SetMinWidth(int value) {
    SetLimit(minWidth_, maxWidth_, false, value);
}

// Zero limits are skipped. The minimum is applied after the maximum, so it would win if the two
// ever crossed. Example: with MinHeight 30 and MaxHeight 0, a height of 10 becomes 30.
void TSizeConstraints::Apply(int& width, int& height) const {
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
    if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
}

// Copies the four limits as they are, without SetLimit's min/max adjustment, and re-applies them
// once. Any other source goes to the base Assign.
void TSizeConstraints::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TSizeConstraints*>(source);
    if (!other) return TPersistent::Assign(source);
    maxHeight_ = other->maxHeight_;
    maxWidth_ = other->maxWidth_;
    minHeight_ = other->minHeight_;
    minWidth_ = other->minWidth_;
    Changed();
}

// The control's bounds are set again, so that they obey the new limits.
void TSizeConstraints::Changed() {
    if (!control_) return;
    const TRect r = control_->BoundsRect();
    // SetBounds with the current bounds still runs the clamp in Apply, and it returns early when
    // the clamped size equals the old one.
    control_->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Scales position, size and font size by multiplier/divider, then scales every child, whose
// coordinates lie in this control's client space. The font is skipped when it follows the parent,
// because the parent's font is scaled in turn. MulDiv rounds to nearest: at 120/96 a left of 10
// becomes 13 and a width of 75 becomes 94. Equal factors or a zero divider change nothing.
void TControl::ChangeScale(int multiplier, int divider) {
    if (multiplier == divider || divider == 0) return;
    SetBounds(MulDiv(left_, multiplier, divider), MulDiv(top_, multiplier, divider),
              MulDiv(width_, multiplier, divider), MulDiv(height_, multiplier, divider));
    if (!parentFont_) font_.SetSize(MulDiv(font_.Size(), multiplier, divider));
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < windowed->ControlCount(); ++i)
            windowed->Controls(i)->ChangeScale(multiplier, divider);
}

// A window-less control has only the client rectangle its bounds give; TWinControl and TForm ask
// the window when there is one.
TRect TControl::GetClientRect() {
    return ClientRect();
}

// Both the old rectangle and the new one (through Invalidate) are repainted in the parent's
// window, so nothing of the control stays behind. A hidden control, or one whose parent has no
// window, needs no repaint.
void TControl::BoundsChanged(const TRect& oldBounds) {
    if (parent_ && parent_->HandleAllocated() && visible_) {
        InvalidateRect(parent_->Handle(), &oldBounds, TRUE);
        Invalidate();
    }
}

// Invalidate does nothing while visible_ is false, so the area is invalidated before hiding and
// after showing. Either way the parent repaints the control's rectangle.
void TControl::SetVisible(bool value) {
    if (value == visible_) return;
    if (!value) Invalidate();
    visible_ = value;
    if (value) Invalidate();
    Perform(CM_VISIBLECHANGED, value, 0);
    // An aligned control shown or hidden gives its side back or takes it.
    if (parent_ && align_ != alNone) parent_->Realign(this);
}

// A control without a window keeps only the flag; TCustomControl puts WS_DISABLED into its styles
// from it when the window is made.
void TControl::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    if (auto* windowed = dynamic_cast<TWinControl*>(this); windowed && windowed->HandleAllocated())
        EnableWindow(windowed->Handle(), value);
    Invalidate();
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
    if (value == cursor_) return;
    cursor_ = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

// An explicit value always ends following the parent, even when it equals the current value.
void TControl::SetCtl3D(bool value) {
    parentCtl3D_ = false;
    if (value == ctl3D_) return;
    ctl3D_ = value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

// Turning it on copies the parent's value at once and notifies only when that changes the value.
// Turning it off keeps the current value.
void TControl::SetParentCtl3D(bool value) {
    parentCtl3D_ = value;
    if (value && parent_ && parent_->Ctl3D() != ctl3D_) {
        ctl3D_ = parent_->Ctl3D();
        Perform(CM_CTL3DCHANGED, 0, 0);
    }
}

// && binds tighter than ?:, so the parent is asked only when following is on and there is a
// parent. The parent may follow its own parent in turn, up the chain.
bool TControl::ShowHint() const {
    return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_;
}

void TControl::SetShowHint(bool value) {
    showHint_ = value;
    parentShowHint_ = false;
}

// Before following stops, the inherited value is stored as the control's own, so turning it off
// leaves ShowHint unchanged.
void TControl::SetParentShowHint(bool value) {
    if (value == parentShowHint_) return;
    if (!value) showHint_ = ShowHint();
    parentShowHint_ = value;
}

// TextChanged lets a subclass resize or retitle its window before handlers of CM_TEXTCHANGED see
// the new caption.
void TControl::SetCaption(const AnsiString& value) {
    if (value == caption_) return;
    caption_ = value;
    TextChanged();
    Perform(CM_TEXTCHANGED, 0, 0);
}

// Turning it off keeps the copied font as the control's own; turning it on copies the parent's
// font at once.
void TControl::SetParentFont(bool value) {
    parentFont_ = value;
    if (value) ParentFontChanged();
}

// followingParent_ is set around the Assign. The font's OnChange handler (see the constructor)
// then knows the change comes from the parent and keeps parentFont_ on.
void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    followingParent_ = true;
    font_.Assign(parent_->Font());
    followingParent_ = false;
}

// Resolved on every read, so a child that follows its parent always shows the parent's current
// colour, through any number of levels.
TColor TControl::Color() const {
    return parentColor_ && parent_ ? parent_->Color() : color_;
}

// Setting a colour ends following the parent. The child list is copied because a child's handler
// may add or remove controls while the loop runs. Every child is told, also those with a colour of
// their own.
void TControl::SetColor(TColor value) {
    color_ = value;
    parentColor_ = false;
    Invalidate();
    Perform(CM_COLORCHANGED, 0, 0);
    // Children that take this colour hear of it.
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        for (TControl* child : std::vector<TControl*>(windowed->controls_))
            child->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Turning following on makes the control take up the parent's current colour at once, as it would
// on a change of that colour.
void TControl::SetParentColor(bool value) {
    if (value == parentColor_) return;
    parentColor_ = value;
    Invalidate();
    if (value) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// A window-less control has no window of its own. Its bounds are invalidated in the parent's
// window, and PaintControls then redraws them.
void TControl::Invalidate() {
    if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
    TRect r = BoundsRect();
    InvalidateRect(parent_->Handle(), &r, TRUE);
}

// For a windowed control, Handle() makes the window if there is none yet. A window-less control
// adds its position and asks its parent: a label at (10,20) in a panel maps (5,5) to (15,25) in
// the panel's client space, and the panel then maps that to the screen.
TPoint TControl::ClientToScreen(TPoint point) {
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
        ::ClientToScreen(windowed->Handle(), &point);
        return point;
    }
    TPoint shifted{point.x + left_, point.y + top_};
    return parent_ ? parent_->ClientToScreen(shifted) : shifted;
}

// The inverse of ClientToScreen: the parent maps the screen point into its client space, and the
// control's position is subtracted.
TPoint TControl::ScreenToClient(TPoint point) {
    if (auto* windowed = dynamic_cast<TWinControl*>(this)) {
        ::ScreenToClient(windowed->Handle(), &point);
        return point;
    }
    TPoint inParent = parent_ ? parent_->ScreenToClient(point) : point;
    return TPoint{inParent.x - left_, inParent.y - top_};
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    // A windowed control starts with its own font rather than following its parent's.
    parentFont_ = false;
}

// Destroying runs first. The form then forgets this control as its ActiveControl so no pointer to
// it remains, and after that the window goes together with the windows of its children.
TWinControl::~TWinControl() {
    Destroying();
    if (TForm* form = GetParentForm(this); form && form->ActiveControl == this) form->ActiveControl = nullptr;
    DestroyHandle();
    // Children owned elsewhere (or freed after this window by the owner) must not reach back.
    for (TControl* control : controls_)
        control->parent_ = nullptr;
    controls_.clear();
}

// Windows are made on first request. Making one also makes the windows of its windowed children
// that have none, so a form's whole tree exists once its own handle is asked for.
HWND TWinControl::Handle() {
    if (!handle_) {
        CreateHandle();
        CreateChildHandles();
    }
    return handle_;
}

// The list is copied because making a child's window may run handlers that insert or remove
// controls.
void TWinControl::CreateChildHandles() {
    for (TControl* control : std::vector<TControl*>(controls_))
        if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed && !windowed->handle_)
            windowed->Handle();
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    // The children's windows go with this one; they are made again with it.
    for (TControl* control : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->DestroyHandle();
    HWND window = handle_;
    // The user data is cleared first, so messages sent while the window is destroyed find no
    // control in StdWndProc and go straight to DefWindowProcA. handle_ is cleared so that Handle()
    // makes a new window, and mouseInside_ so that the new window arms leave tracking again.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    handle_ = nullptr;
    mouseInside_ = false;
    DestroyWindow(window);
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// Without a window it falls back to TControl's rectangle. With one it uses the system's client
// rectangle, whose left and top are 0.
TRect TWinControl::GetClientRect() {
    if (!handle_) return ClientRect();
    RECT r;
    ::GetClientRect(handle_, &r);
    return r;
}

// The flag is kept for window creation; a live window gets WS_TABSTOP set or cleared in place.
void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    if (!handle_) return;
    LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
    SetWindowLongPtrA(handle_, GWL_STYLE,
                      value ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

bool TWinControl::Focused() const {
    return handle_ && GetFocus() == handle_;
}

// Every ancestor must be visible and enabled, and the chain must end in a form or be one. A
// control on a panel that has no parent cannot take the focus.
bool TWinControl::CanFocus() {
    for (TControl* control = this; control; control = control->Parent())
        if (!control->Visible() || !control->Enabled()) return false;
    return GetParentForm(this) != nullptr || dynamic_cast<TForm*>(this) != nullptr;
}

// ActiveControl is set before the focus moves, so the WM_SETFOCUS handling already finds it.
// Handle() makes the window if needed.
void TWinControl::SetFocus() {
    if (TForm* form = GetParentForm(this)) form->ActiveControl = this;
    ::SetFocus(Handle());
}

bool TWinControl::MouseCapture() const {
    return handle_ && GetCapture() == handle_;
}

// The early return compares with MouseCapture(), so the capture is released only when this window
// holds it.
void TWinControl::SetMouseCapture(bool value) {
    if (value == MouseCapture()) return;
    if (value)
        SetCapture(Handle());
    else
        ReleaseCapture();
}

// Appends at the end of both lists, so a new windowed child comes last in the tab order. Anchor
// rules are taken from the child's bounds as they stand, and a visible aligned child takes its
// side at once.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) tabList_.push_back(windowed);
    control->parent_ = this;
    control->UpdateAnchorRules();
    if (control->align_ != alNone && control->visible_) Realign(control);
}

// Removes the control from both lists. A window-less control is never in tabList_, so that erase
// finds nothing for it.
void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
    // The side an aligned child held goes to the others (not while this control goes itself).
    if (control->align_ != alNone && control->visible_ && !HasState(csDestroying)) Realign();
}

// Returns -1 without a parent; otherwise the index in the parent's tab list.
int TWinControl::TabOrder() const {
    const TWinControl* parent = Parent();
    if (!parent) return -1;
    const auto& list = parent->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// Out-of-range values put the control last. Example: with the order [A, B, C], C.SetTabOrder(0)
// gives [C, A, B], and C.SetTabOrder(7) leaves [A, B, C].
void TWinControl::SetTabOrder(int value) {
    TWinControl* parent = Parent();
    if (!parent) return;
    auto& list = parent->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const int last = static_cast<int>(list.size());
    const int place = value < 0 || value > last ? last : value;
    list.insert(list.begin() + place, this);
}

void TWinControl::SetParentBackground(bool value) {
    if (value == ParentBackground()) return;
    if (value)
        ControlStyle.Include(csParentBackground);
    else
        ControlStyle.Exclude(csParentBackground);
    Invalidate();
}

// Children first take the new font (if they follow the parent) and hear CM_PARENTFONTCHANGED. The
// list is copied in case handlers change it.
void TWinControl::FontChanged() {
    for (TControl* control : std::vector<TControl*>(controls_)) {
        control->ParentFontChanged();
        control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    }
    TControl::FontChanged();
}

// Depth first: each child is followed by its own descendants before the next sibling, so tabbing
// walks into a container before leaving it.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TWinControl* windowed : tabList_) {
        list.push_back(windowed);
        windowed->GetTabOrderList(list);
    }
}

// Without the parent check, any focusable control in the whole subtree can be chosen.
bool TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    TWinControl* next = FindNextControl(current, goForward, checkTabStop, false);
    if (!next) return false;
    next->SetFocus();
    return true;
}

// Walks the flattened tab list as a ring, starting after current, and visits each entry at most
// once, stopping when it comes back to current. If current is not in the list, the start is set so
// that the first step lands on the first entry (forward) or the last one (backward). Example: with
// the order [A, B, C], current B and forward, C is tried, then A, and the walk stops at B. Adding
// count-1 instead of subtracting 1 keeps the index non-negative.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    int index = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    for (int step = 0; step < count; ++step) {
        index = (index + (goForward ? 1 : count - 1)) % count;
        TWinControl* candidate = list[index];
        if (candidate == current) break;
        if ((!checkTabStop || candidate->TabStop()) && (!checkParent || candidate->Parent() == this) &&
            candidate->CanFocus())
            return candidate;
    }
    return nullptr;
}

// The class is named after the control's class and registered on first use. The control itself
// goes along as the creation parameter, which StdWndProc picks up at WM_NCCREATE to bind the
// window to it.
HWND TWinControl::CreateWindowHandle(DWORD style, DWORD exStyle, HWND owner, const TRect& bounds,
                                     const char* superClass) {
    AnsiString className = ClassName();
    if (!RegisterWindowClass(className, &TWinControl::StdWndProc, superClass, &defWndProc_)) RaiseLastOSError();
    HWND window = CreateWindowExA(exStyle, className.c_str(), Caption().c_str(), style, bounds.left,
                                  bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, owner,
                                  nullptr, ModuleInstance(), this);
    if (!window) RaiseLastOSError();
    return window;
}

// The single window procedure of every control class. Messages that arrive before WM_NCCREATE, or
// after the binding is cleared, find no control and go to DefWindowProcA.
LRESULT CALLBACK TWinControl::StdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* control = static_cast<TWinControl*>(create->lpCreateParams);
        control->handle_ = window;
        // The window is bound before anything else is handled, so WM_NCCREATE and WM_CREATE
        // already reach the control's handlers.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!control) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: the control forgets it (a form the system closed is made again).
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        const LRESULT result = control->defWndProc_ ? CallWindowProcA(control->defWndProc_, window, message, wParam, lParam)
                                                    : DefWindowProcA(window, message, wParam, lParam);
        // handle_ is cleared only if it still names this window, so a control that has already
        // made a new window keeps it.
        if (control->handle_ == window) control->handle_ = nullptr;
        return result;
    }
    // handled becomes true only when WindowProc returns normally; otherwise the system's default
    // procedure answers the message instead.
    bool handled = false;
    LRESULT result = GuardedCall(
        [&] {
            TMessage m{message, wParam, lParam, 0};
            control->WindowProc(m);
            handled = true;
            return m.Result;
        },
        LRESULT(0));
    if (handled) return result;
    return control->defWndProc_ ? CallWindowProcA(control->defWndProc_, window, message, wParam, lParam)
                                : DefWindowProcA(window, message, wParam, lParam);
}

void TWinControl::DefaultHandler(TMessage& message) {
    message.Result = DefaultHandler(message.Msg, message.WParam, message.LParam);
}

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    // The control messages are ours: the system knows nothing of them.
    if (!handle_ || (message >= CM_BASE && message < CN_BASE + 0x400)) return 0;
    // A superclassed control, such as a button, forwards to the system class's procedure and so
    // keeps that class's own behaviour.
    if (defWndProc_) return CallWindowProcA(defWndProc_, handle_, message, wParam, lParam);
    // A child hands a menu request to its parent window as the system would, but answers what
    // the parent answered, so that a caller knows whether a menu was shown.
    if (message == WM_CONTEXTMENU && (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_CHILD))
        if (const HWND parent = GetParent(handle_))
            return SendMessageA(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle_), lParam);
    return DefWindowProcA(handle_, message, wParam, lParam);
}

namespace {
// The coordinates are signed 16-bit halves, so points left of or above the primary screen, and the
// keyboard's -1,-1, come out negative instead of as 65535.
TPoint MessagePoint(LPARAM lParam) {
    return TPoint{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
} // namespace

// Turns the raw mouse messages into MouseDown, MouseMove and MouseUp, with the shift state and the
// client coordinates of the message. Other messages pass untouched.
void TWinControl::MouseMessage(TMessage& message) {
    const TPoint p = MessagePoint(message.LParam);
    TShiftState shift = MouseKeysToShiftState(message.WParam);
    // The left button takes the mouse for the press (csCaptureMouse) and lets it go on release.
    auto press = [&](TMouseButton button, bool dbl) {
        if (dbl) shift.Include(ssDouble);
        if (button == mbLeft && ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
        // csClicked marks a left press whose release may count as a click; every left release
        // clears it.
        if (button == mbLeft && ControlStyle.Contains(csClickEvents)) ControlState.Include(csClicked);
        MouseDown(button, shift, p.x, p.y);
    };
    auto release = [&](TMouseButton button) {
        if (button == mbLeft) {
            ControlState.Exclude(csClicked);
            if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
        }
        MouseUp(button, shift, p.x, p.y);
    };
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        press(mbLeft, false);
        break;
    case WM_LBUTTONDBLCLK:
        press(mbLeft, true);
        break;
    case WM_RBUTTONDOWN:
        press(mbRight, false);
        break;
    case WM_RBUTTONDBLCLK:
        press(mbRight, true);
        break;
    case WM_MBUTTONDOWN:
        press(mbMiddle, false);
        break;
    case WM_MBUTTONDBLCLK:
        press(mbMiddle, true);
        break;
    case WM_LBUTTONUP:
        release(mbLeft);
        break;
    case WM_RBUTTONUP:
        release(mbRight);
        break;
    case WM_MBUTTONUP:
        release(mbMiddle);
        break;
    case WM_MOUSEMOVE:
        // The first move after entering arms one leave notice from the system and announces
        // CM_MOUSEENTER. WM_MOUSELEAVE clears mouseInside_, so the next entry arms it again.
        if (!mouseInside_ && handle_) {
            mouseInside_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
            Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
        }
        MouseMove(shift, p.x, p.y);
        break;
    default:
        break;
    }
}

// Turns messages into events or reflections. Messages not answered here end in the three-argument
// WndProc below.
void TWinControl::WndProc(TMessage& message) {
    // A handler may free the control: its window then goes with it, and nothing of it is touched.
    const HWND window = handle_;
    // With no window at the start, gone is always false. Otherwise it becomes true once the
    // window's binding no longer names this control, because the control was freed or its window
    // destroyed.
    auto gone = [&] { return window && FindControl(window) != this; };
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        MouseMessage(message);
        if (gone()) return;
        break;
    case WM_MOUSELEAVE:
        mouseInside_ = false;
        Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
        if (gone()) return;
        break;
    case WM_MOUSEWHEEL: {
        const TPoint screen = MessagePoint(message.LParam);
        // The delta is the signed high word of WPARAM, for example 120 for one notch away from the
        // user, and the point is in screen coordinates.
        const int delta = static_cast<short>(HIWORD(message.WParam));
        const bool handled = DoMouseWheel(MouseKeysToShiftState(LOWORD(message.WParam)), delta, screen);
        if (handled || gone()) {
            // A handled wheel answers 1 and skips the default procedure, which would otherwise
            // pass the wheel on to the parent window.
            message.Result = handled;
            return;
        }
        break;
    }
    case WM_KEYDOWN: {
        // key is passed by reference. A preview handler, or the control's own, that sets it to 0
        // swallows the key, and it then reaches neither KeyDown nor the default procedure.
        WORD key = static_cast<WORD>(message.WParam);
        const TShiftState shift = KeyboardShiftState();
        // A form with KeyPreview sees its controls' keys first.
        if (TForm* form = GetParentForm(this); form && form != this && form->KeyPreview) {
            static_cast<TWinControl*>(form)->KeyDown(key, shift);
            if (gone()) return;
        }
        if (key != 0) KeyDown(key, shift);
        if (key == 0 || gone()) {
            message.Result = 0;
            return;
        }
        break;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        // Before the key reaches the control: the form's shortcuts.
        if (TForm* form = GetParentForm(this);
            form && form->IsShortCut(static_cast<WORD>(message.WParam), KeyboardShiftState())) {
            // Result 1 tells IsKeyMessageConsumed that the key is used, so the message loops
            // neither translate nor dispatch it.
            message.Result = 1;
            return;
        }
        break;
    case WM_SETFOCUS:
        // The form records the focused control and sends its activation notices before OnEnter
        // runs, and either step may free this control.
        if (TForm* form = GetParentForm(this)) {
            form->SetFocusedControl(this);
            if (gone()) return;
        }
        if (OnEnter) OnEnter(this);
        if (gone()) return;
        break;
    case WM_KILLFOCUS:
        if (OnExit) OnExit(this);
        if (gone()) return;
        break;
    case WM_SETCURSOR:
        // WPARAM names the window under the cursor. A child's request bubbling up carries the
        // child's handle, so only this window's own client area is decided here. A screen cursor
        // other than crDefault wins over the control's; when both are crDefault, the default
        // procedure sets the class cursor.
        if (reinterpret_cast<HWND>(message.WParam) == handle_ && LOWORD(message.LParam) == HTCLIENT) {
            TCursor cursor = Screen().Cursor() != crDefault ? Screen().Cursor() : cursor_;
            if (cursor != crDefault) {
                ::SetCursor(Screen().Cursors(cursor));
                message.Result = 1;
                return;
            }
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSCROLLBAR:
    case WM_COMMAND:
        // A child's notification goes back to the child.
        if (message.LParam) {
            // Only a child of ours is found, and its answer becomes this message's answer. A
            // foreign child's notification, or a message with no window in LPARAM such as a menu
            // command, goes on to the default handling.
            if (TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam))) {
                message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
                return;
            }
        }
        break;
    case WM_DRAWITEM:
        // An owner-drawn child draws its own items.
        if (auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam); item && item->CtlType != ODT_MENU) {
            // Menu items are left out because their hwndItem is a menu handle, not a window.
            if (TWinControl* child = FindControl(item->hwndItem)) {
                message.Result = child->Perform(CN_BASE + WM_DRAWITEM, message.WParam, message.LParam);
                return;
            }
        }
        break;
    case WM_CONTEXTMENU: {
        // A result already set before this handler is kept, and nothing more is done here.
        if (message.Result) return;
        const TPoint p = MessagePoint(message.LParam);
        // The keyboard sends -1,-1; such a point is not mapped, nor tested against the client
        // area.
        const bool keyboard = p.x == -1 && p.y == -1;
        const TPoint client = keyboard ? p : ScreenToClient(p);
        // A point outside the client area (a scroll bar, the frame) is left to the system.
        if (const TRect r = GetClientRect(); !keyboard && !PtInRect(&r, client)) break;
        bool handled = false;
        DoContextPopup(client, handled);
        // OnContextPopup may set handled to keep the menu from showing. Otherwise the menu opens
        // at the click, or, for the keyboard, at the screen position of the client's top-left
        // corner. A false result leaves the message to the default handling, which passes it to
        // the parent window.
        if (!handled && !gone()) handled = ShowPopupMenuAt(keyboard ? ClientToScreen(TPoint{0, 0}) : p);
        if (handled || gone()) {
            // The answer tells whether a menu was shown; DefaultHandler hands it back to a child
            // that forwarded the request.
            message.Result = handled;
            return;
        }
        break;
    }
    default:
        break;
    }
    message.Result = WndProc(message.Msg, message.WParam, message.LParam);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

// handled starts false, so a control without OnMouseWheel reports the wheel as unused.
bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole face
    case WM_PRINTCLIENT:
        // The theme library asks parents for their background this way.
        PaintWindow(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT: {
        if (wParam) {
            // Painting into a DC handed over by the caller (a copy of the picture).
            HDC dc = reinterpret_cast<HDC>(wParam);
            // SaveDC and RestoreDC keep PaintWindow's changes to the DC (origin, clip, selected
            // objects) from outliving the call, whether the DC came from the caller or from
            // BeginPaint.
            int saved = SaveDC(dc);
            PaintWindow(dc);
            RestoreDC(dc, saved);
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        int saved = SaveDC(dc);
        PaintWindow(dc);
        RestoreDC(dc, saved);
        EndPaint(handle_, &ps);
        return 0;
    }
    // Resize tells the control first, then the aligned children are laid out in the new client
    // area; the default procedure still sees the message.
    case WM_SIZE:
        Resize();
        Realign();
        return DefaultHandler(message, wParam, lParam);
    default:
        return DefaultHandler(message, wParam, lParam);
    }
}

// Fills the whole client area with the resolved colour, which may be the parent's, then draws the
// window-less children on top. Windowed children paint in their own windows.
void TWinControl::PaintWindow(HDC dc) {
    RECT client;
    ::GetClientRect(handle_, &client);
    HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &client, face);
    DeleteObject(face);
    PaintControls(dc);
}

// Each visible window-less child that overlaps the client area gets the DC clipped to its bounds,
// with the origin moved to its top-left corner so it paints in its own coordinates. Example: a
// child at (10,20) sized 65x17 is clipped to (10,20)-(75,37), and its rectangle (0,0)-(65,17)
// lands there. Children are painted in list order, so later ones cover earlier ones.
void TWinControl::PaintControls(HDC dc) {
    RECT client;
    ::GetClientRect(handle_, &client);
    for (TControl* control : controls_) {
        if (!control->Visible() || dynamic_cast<TWinControl*>(control)) continue;
        TRect bounds = control->BoundsRect();
        RECT visible;
        if (!IntersectRect(&visible, &bounds, &client)) continue;
        int saved = SaveDC(dc);
        IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
        SetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
        {
            TCanvas canvas;
            // The canvas only borrows the DC and is detached before it goes out of scope.
            canvas.SetHandle(dc);
            control->Paint(canvas);
            canvas.SetHandle(nullptr);
        }
        RestoreDC(dc, saved);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    // A custom control takes the mouse on left presses, may count clicks and accepts double
    // clicks; subclasses replace the whole set.
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks};
    width_ = 185;
    height_ = 41;
}

// Destroying runs and the window goes here, while this class's part of the object still exists and
// before TWinControl's destructor runs.
TCustomControl::~TCustomControl() {
    Destroying();
    DestroyHandle();
}

// The styles follow the current fields, so a window made or remade later reflects them. Asking for
// the parent's Handle() makes the parent's window if it has none.
void TCustomControl::CreateParams(TCreateParams& params) {
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | (visible_ ? WS_VISIBLE : 0) | (tabStop_ ? WS_TABSTOP : 0) |
                   (enabled_ ? 0 : WS_DISABLED);
    params.ExStyle = 0;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    params.WndParent = Parent() ? Parent()->Handle() : nullptr;
}

void TCustomControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // Making the parent's window made this one with it.
    if (handle_) return;
    if (!params.WndParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // csCreating is set only while CreateWindowHandle runs, and it is cleared on both the normal
    // and the throwing path.
    ControlState.Include(csCreating);
    try {
        CreateWindowHandle(params.Style, params.ExStyle, params.WndParent,
                           Bounds(params.X, params.Y, params.Width, params.Height), params.SuperClass);
    } catch (...) {
        ControlState.Exclude(csCreating);
        throw;
    }
    ControlState.Exclude(csCreating);
}

void TCustomControl::CreateHandle() {
    if (handle_) return;
    CreateWnd();
    // A control already showing when its window appears is told at once, as if its showing state
    // had changed.
    if (Showing()) Perform(CM_SHOWINGCHANGED, 0, 0);
}

// Only an existing window is remade; without one, the new parameters apply whenever the window is
// first made. The children's windows go with it and come back through Handle().
void TCustomControl::RecreateWnd() {
    if (!handle_) return;
    DestroyHandle();
    Handle();
}

// Without a parent, the window goes. An existing window moves under the new parent's window, which
// is made if needed. A control without a window gets one now only if the new parent already has a
// window; otherwise it is made later, with the parent's.
void TCustomControl::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    TWinControl::SetParent(parent);
    if (!parent) {
        DestroyHandle();
    } else if (handle_) {
        ::SetParent(handle_, parent->Handle());
    } else if (parent->HandleAllocated()) {
        Handle();
    }
}

void TCustomControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
}

// The system moves and sizes the window, and its WM_SIZE then runs Resize and Realign. A control
// without a window calls Resize itself.
void TCustomControl::BoundsChanged(const TRect& oldBounds) {
    (void)oldBounds;
    if (handle_)
        SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    else
        Resize();
}

// Unlike TControl, nothing is invalidated in the parent: the window shows itself (SW_SHOWNA,
// without activating) or hides itself. Without a window only the flag changes, and CreateParams
// later turns it into WS_VISIBLE.
void TCustomControl::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    if (handle_) ShowWindow(handle_, value ? SW_SHOWNA : SW_HIDE);
    Perform(CM_VISIBLECHANGED, value, 0);
    if (handle_) Perform(CM_SHOWINGCHANGED, 0, 0);
    if (Parent() && align_ != alNone) Parent()->Realign(this);
}

// canvas_ holds the DC only while Paint runs, and it is detached even when Paint throws.
void TCustomControl::PaintWindow(HDC dc) {
    canvas_.SetHandle(dc);
    try {
        Paint();
    } catch (...) {
        canvas_.SetHandle(nullptr);
        throw;
    }
    canvas_.SetHandle(nullptr);
}

// The default face is the resolved colour over the whole client area.
void TCustomControl::Paint() {
    RECT client;
    ::GetClientRect(handle_, &client);
    canvas_.Brush().SetColor(Color());
    FillRect(canvas_.Handle(), &client, canvas_.Brush().Handle());
}

LRESULT TCustomControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return TWinControl::WndProc(message, wParam, lParam);
}

// Climbs to the topmost ancestor and returns it only if it is a form. A form answers itself, and a
// form placed inside another form yields the outer one.
TForm* GetParentForm(TControl* control) {
    while (control && control->Parent())
        control = control->Parent();
    return dynamic_cast<TForm*>(control);
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    // Forms start hidden and with a colour of their own, so they never follow a parent's colour.
    visible_ = false;
    parentColor_ = false;
    color_ = clBtnFace;
    width_ = 320;
    height_ = 240;
}

// ActiveControl is recorded even when the focus cannot move yet. The focus moves only while this
// form is the active window or one of its children already holds the focus.
void TForm::FocusControl(TWinControl* control) {
    ActiveControl = control;
    if (!control || !handle_ || !control->CanFocus()) return;
    if (GetActiveWindow() == handle_ || IsChild(handle_, GetFocus())) control->SetFocus();
}

TForm::~TForm() {
    Destroying();
    // The screen's pointer to the focused form is cleared, so SetFocusedControl cannot reach a
    // freed form through it.
    if (Screen().focusedForm_ == this) Screen().focusedForm_ = nullptr;
}

// bsSingle and the two tool styles have no WS_POPUP and so are overlapped windows. Every style
// clips its children, so the form's erase does not paint over child windows.
DWORD TForm::Style() const {
    switch (borderStyle_) {
    case bsNone:
        return WS_POPUP | WS_CLIPCHILDREN;
    case bsSingle:
        return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER | WS_CLIPCHILDREN;
    case bsDialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
    case bsToolWindow:
        return WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
    case bsSizeToolWin:
        return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
    case bsSizeable:
    default:
        return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    }
}

// The window is layered whenever alpha blending or a colour key is on; UpdateLayeredAttributes
// sets the values.
DWORD TForm::ExStyle() const {
    DWORD style = 0;
    switch (borderStyle_) {
    case bsDialog:
        style = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        style = WS_EX_TOOLWINDOW;
        break;
    default:
        break;
    }
    if (formStyle_ == fsStayOnTop) style |= WS_EX_TOPMOST;
    if (alphaBlend_ || transparentColor_) style |= WS_EX_LAYERED;
    return style;
}

// The style bits alone do not change the topmost state, so SetWindowPos puts the window into or
// out of the topmost band. The layered attributes are set again after the style is written.
void TForm::ApplyExStyle() {
    if (!handle_) return;
    SetWindowLongA(handle_, GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
    UpdateLayeredAttributes();
    SetWindowPos(handle_, formStyle_ == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetFormStyle(TFormStyle value) {
    if (value == formStyle_) return;
    formStyle_ = value;
    ApplyExStyle();
}

void TForm::SetAlphaBlend(bool value) {
    if (value == alphaBlend_) return;
    alphaBlend_ = value;
    UpdateLayeredAttributes();
}

void TForm::SetAlphaBlendValue(BYTE value) {
    if (value == alphaBlendValue_) return;
    alphaBlendValue_ = value;
    if (alphaBlend_) UpdateLayeredAttributes();
}

void TForm::SetTransparentColor(bool value) {
    if (value == transparentColor_) return;
    transparentColor_ = value;
    UpdateLayeredAttributes();
}

void TForm::SetTransparentColorValue(TColor value) {
    if (value == transparentColorValue_) return;
    transparentColorValue_ = value;
    if (transparentColor_) UpdateLayeredAttributes();
}

// With both effects off, the layered style is removed. Otherwise the style is added if missing and
// both values are handed over, with the flags choosing which apply. Example: AlphaBlend on with
// value 128 and no colour key gives LWA_ALPHA with 128; a colour key alone gives LWA_COLORKEY with
// a full 255 alpha.
void TForm::UpdateLayeredAttributes() {
    if (!handle_) return;
    const LONG_PTR exStyle = GetWindowLongPtrA(handle_, GWL_EXSTYLE);
    if (!alphaBlend_ && !transparentColor_) {
        if (!(exStyle & WS_EX_LAYERED)) return;
        SetWindowLongPtrA(handle_, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        // What the layered window covered is drawn again at once.
        RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrA(handle_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    DWORD flags = 0;
    if (alphaBlend_) flags |= LWA_ALPHA;
    if (transparentColor_) flags |= LWA_COLORKEY;
    SetLayeredWindowAttributes(handle_, ColorToRGB(transparentColorValue_), alphaBlend_ ? alphaBlendValue_ : 255,
                               flags);
}

// Measures the frame of the current styles around a 100x100 client rectangle. If the frame adds 8
// on the left, right and bottom and 31 above, r grows to (-8,-31,108,108), so dx is 16 and dy is
// 39.
void TForm::FrameSize(int& dx, int& dy) const {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, Style(), FALSE, ExStyle());
    dx = (r.right - r.left) - 100;
    dy = (r.bottom - r.top) - 100;
}

// With a window the client area is the window's own (a skinned frame differs from the system's
// frame); before it the system's frame of the styles is assumed.
int TForm::ClientWidth() const {
    RECT r;
    // The system's client rectangle starts at 0,0, so its right edge is the width.
    if (handle_ && ::GetClientRect(handle_, &r)) return r.right;
    int dx, dy;
    FrameSize(dx, dy);
    return width_ - dx;
}

int TForm::ClientHeight() const {
    RECT r;
    if (handle_ && ::GetClientRect(handle_, &r)) return r.bottom;
    int dx, dy;
    FrameSize(dx, dy);
    return height_ - dy;
}

TRect TForm::GetClientRect() {
    return handle_ ? TWinControl::GetClientRect() : TRect{0, 0, ClientWidth(), ClientHeight()};
}

// The requested size is remembered for CreateHandle, and the window width changes by the
// difference. Example: a width of 320 with a client width of 304 and a request of 400 gives 416.
void TForm::SetClientWidth(int value) {
    designedClient_.cx = value;
    SetWidth(width_ + value - ClientWidth());
}

void TForm::SetClientHeight(int value) {
    designedClient_.cy = value;
    SetHeight(height_ + value - ClientHeight());
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == borderStyle_) return;
    // The client area keeps its size; the frame around it changes.
    int clientWidth = ClientWidth();
    int clientHeight = ClientHeight();
    borderStyle_ = value;
    int dx, dy;
    FrameSize(dx, dy);
    // The fields are set directly, not through SetBounds. A live window then gets its new styles,
    // and SWP_FRAMECHANGED makes the system measure the new frame.
    width_ = clientWidth + dx;
    height_ = clientHeight + dy;
    if (handle_) {
        SetWindowLongA(handle_, GWL_STYLE, static_cast<LONG>(Style() | (visible_ ? WS_VISIBLE : 0)));
        SetWindowLongA(handle_, GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
        SetWindowPos(handle_, nullptr, left_, top_, width_, height_,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// Runs once per form, before its first window is made. All four centred positions centre on the
// primary screen here, except poDesktopCenter, which uses the whole virtual screen. Example: a
// 320-wide form on a 1920-wide screen gets a left of 800.
void TForm::PlaceOnScreen() {
    if (placed_) return;
    placed_ = true;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter: {
        int screenWidth = GetSystemMetrics(position_ == poDesktopCenter ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        int screenHeight = GetSystemMetrics(position_ == poDesktopCenter ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        left_ = (screenWidth - width_) / 2;
        top_ = (screenHeight - height_) / 2;
        break;
    }
    default:
        break;
    }
}

void TForm::CreateHandle() {
    PlaceOnScreen();
    // When there is an application, the hidden application window owns every form.
    HWND owner = Application ? Application->Handle() : nullptr;
    CreateWindowHandle(Style(), ExStyle(), owner, BoundsRect());
    UpdateLayeredAttributes();
    // A frame other than the system's (a skin's) must not change a client size set by design.
    if (designedClient_.cx >= 0) SetClientWidth(designedClient_.cx);
    if (designedClient_.cy >= 0) SetClientHeight(designedClient_.cy);
}

// Without a window, the new bounds are only stored; they take effect when CreateHandle uses
// BoundsRect().
void TForm::BoundsChanged(const TRect& oldBounds) {
    (void)oldBounds;
    if (handle_) SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::TextChanged() {
    if (handle_) SetWindowTextA(handle_, Caption().c_str());
}

// Showing makes the window if there is none; hiding a form that has no window only clears the
// flag.
void TForm::SetVisible(bool value) {
    visible_ = value;
    if (value)
        ShowWindow(Handle(), SW_SHOWNORMAL);
    else if (handle_)
        ShowWindow(handle_, SW_HIDE);
}

void TForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::BringToFront() {
    if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TForm::Invalidate() {
    // The face comes from WM_ERASEBKGND: every repaint erases.
    if (handle_) RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The resolved colour fills the client area; returning 1 tells the system the background is
    // erased.
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        ::GetClientRect(handle_, &client);
        HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
        FillRect(dc, &client, face);
        DeleteObject(face);
        return 1;
    }
    case WM_PRINTCLIENT:
        // A copy has no erase of its own: the face goes first, through WindowProc.
        Perform(WM_ERASEBKGND, wParam, 0);
        PaintWindow(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT:
        // A WM_PAINT that carries a DC has had no BeginPaint to erase it, so the face is drawn
        // first.
        if (wParam) Perform(WM_ERASEBKGND, wParam, 0);
        return TWinControl::WndProc(message, wParam, lParam);
    // A modal form is not destroyed: mrCancel ends the loop in ShowModal. Otherwise the default
    // procedure destroys the window; the form object stays, and Handle() makes a new window when
    // asked.
    case WM_CLOSE:
        if (formState_.Contains(fsModal)) {
            ModalResult = mrCancel;
            return 0;
        }
        return TWinControl::WndProc(message, wParam, lParam);
    // CM_ACTIVATE and CM_DEACTIVATE are the notices sent when the focus moves between forms, and
    // they become OnActivate and OnDeactivate.
    case CM_ACTIVATE:
        Activate();
        return 0;
    case CM_DEACTIVATE:
        Deactivate();
        return 0;
    default:
        return TWinControl::WndProc(message, wParam, lParam);
    }
}

void TForm::PaintWindow(HDC dc) {
    // Only the controls without windows: the face was erased.
    PaintControls(dc);
}

// A non-modal close only hides the form, and only if CloseQuery allows it. A modal close ends
// ShowModal, which then hides the form.
void TForm::Close() {
    if (formState_.Contains(fsModal))
        ModalResult = mrCancel;
    else if (CloseQuery())
        Hide();
}

// Closing is allowed unless OnCloseQuery clears the flag.
bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

// The form's shortcut hook: a key that OnShortCut marks as handled is used up before it reaches
// the focused control.
bool TForm::IsShortCut(WORD key, TShiftState shift) {
    bool handled = false;
    if (OnShortCut) OnShortCut(this, key, shift, handled);
    return handled;
}

namespace {
// Collects the visible, enabled windows; returning TRUE keeps EnumThreadWindows going.
BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM list) {
    return GuardedCall(
        [&] {
            if (IsWindowVisible(window) && IsWindowEnabled(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        FALSE);
}
} // namespace

// Runs a nested message loop until ModalResult is set, the window is destroyed or remade, or
// WM_QUIT arrives; WM_QUIT is then posted again so the outer loop ends too. The thread's other
// windows are collected before Handle() makes this form's window, so this window is filtered out
// by comparison. Each message goes first to the shortcut path and then to IsDialogMessageA, which
// gives keyboard navigation between controls.
int TForm::ShowModal() {
    if (formState_.Contains(fsModal) || Visible()) throw EInvalidOperation("Cannot make a visible window modal");
    // Every other enabled top-level window of the thread waits until the form ends.
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&disabled));
    const HWND window = Handle();
    for (HWND other : disabled)
        if (other != window) EnableWindow(other, FALSE);
    ModalResult = mrNone;
    formState_.Include(fsModal);
    Show();
    MSG msg;
    while (ModalResult == mrNone && handle_ == window && IsWindow(window)) {
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsKeyMessageConsumed(msg)) continue;
        if (!IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Only windows that this call disabled, and that still exist, are enabled again.
    for (HWND other : disabled)
        if (other != window && IsWindow(other)) EnableWindow(other, TRUE);
    // Still modal while it hides: a control losing the focus now sees a modal form closing.
    if (handle_ == window) {
        try {
            Hide();
        } catch (...) {
            formState_.Exclude(fsModal);
            throw;
        }
    }
    formState_.Exclude(fsModal);
    // A loop ended by a destroyed window or by a quit reports mrCancel.
    if (ModalResult == mrNone) ModalResult = mrCancel;
    return ModalResult;
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
    // A button is 75x25 by default and is a tab stop. Without csCaptureMouse, the system button
    // class handles capture and clicking itself.
    width_ = 75;
    height_ = 25;
    tabStop_ = true;
    ControlStyle = TControlStyle{csDoubleClicks};
}

// The BS_ styles are given only when the window is made, so a change remakes the window. Without a
// window nothing is remade, and CreateParams applies the value later.
void TButton::SetWordWrap(bool value) {
    if (value == wordWrap_) return;
    wordWrap_ = value;
    RecreateWnd();
}

void TButton::SetDefault(bool value) {
    if (value == default_) return;
    default_ = value;
    RecreateWnd();
}

void TButton::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.SuperClass = "BUTTON";
    params.Style |= (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (wordWrap_ ? BS_MULTILINE : 0);
}

void TButton::TextChanged() {
    if (handle_) SetWindowTextA(handle_, Caption().c_str());
}

// A non-zero ModalResult goes to the parent form first. A running ShowModal sees it and ends with
// that value once OnClick has returned.
void TButton::Click() {
    if (ModalResult != mrNone)
        if (TForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
    if (OnClick) OnClick(this);
}

LRESULT TButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The parent reflects the button's WM_COMMAND back as CN_COMMAND; the high word of WPARAM is
    // the notification code.
    case CN_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) Click();
        return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // The system class draws the button.
        return DefaultHandler(message, wParam, lParam);
    default:
        return TCustomControl::WndProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // A panel is opaque and takes its parent's background by default, but keeps a colour of its
    // own.
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque, csParentBackground};
    parentColor_ = false;
    width_ = 185;
    height_ = 41;
}

void TCustomPanel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    bevelInner_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    bevelOuter_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    bevelWidth_ = value;
    Invalidate();
}

UINT TCustomPanel::AlignmentFlags() const {
    switch (alignment_) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}

// Draws width nested one-pixel rings and shrinks rect by one on each side per ring, so the
// caller's rect ends inside the frame. Top and left take topColor; right and bottom take
// bottomColor and are drawn last, so they own the lower-left and upper-right corners. It stops
// early once the rect is one pixel or less across. Example: width 2 on (0,0,100,40) leaves
// (2,2,98,38).
void Frame3D(HDC dc, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    HBRUSH top = CreateSolidBrush(ColorToRGB(topColor));
    HBRUSH bottom = CreateSolidBrush(ColorToRGB(bottomColor));
    for (int i = 0; i < width && rect.right - rect.left > 1 && rect.bottom - rect.top > 1; ++i) {
        RECT line{rect.left, rect.top, rect.right - 1, rect.top + 1};
        FillRect(dc, &line, top);
        line = RECT{rect.left, rect.top, rect.left + 1, rect.bottom - 1};
        FillRect(dc, &line, top);
        line = RECT{rect.right - 1, rect.top, rect.right, rect.bottom};
        FillRect(dc, &line, bottom);
        line = RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom};
        FillRect(dc, &line, bottom);
        InflateRect(&rect, -1, -1);
    }
    DeleteObject(top);
    DeleteObject(bottom);
}

// The outer bevel is drawn first and both bevels shrink r, so the face and the caption fill only
// what lies inside them. The caption is a single line, centred vertically and placed horizontally
// by Alignment.
void TCustomPanel::Paint() {
    HDC dc = Canvas().Handle();
    TRect r = GetClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        const bool raised = cut == bvRaised;
        Frame3D(dc, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, bevelWidth_);
    };
    bevel(bevelOuter_);
    bevel(bevelInner_);
    HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &r, face);
    DeleteObject(face);
    if (Caption().empty()) return;
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    DrawTextA(dc, Caption().c_str(), static_cast<int>(Caption().size()), &r,
              AlignmentFlags() | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    SelectObject(dc, old);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    // A label has no window: it paints through its parent's PaintControls.
    width_ = 65;
    height_ = 17;
}

void TLabel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

// Turning AutoSize on measures at once; turning it off keeps the present size.
void TLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustSize();
}

void TLabel::SetWordWrap(bool value) {
    wordWrap_ = value;
    AdjustSize();
    Invalidate();
}

void TLabel::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout value) {
    layout_ = value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    AdjustSize();
    Invalidate();
}

void TLabel::TextChanged() {
    AdjustSize();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustSize();
    Invalidate();
}

// Without ShowAccelChar, an ampersand is drawn as itself instead of underlining the next
// character.
UINT TLabel::DrawFlags() const {
    UINT flags = DT_EXPANDTABS;
    if (wordWrap_) flags |= DT_WORDBREAK;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    if (alignment_ == taCenter) flags |= DT_CENTER;
    if (alignment_ == taRightJustify) flags |= DT_RIGHT;
    return flags;
}

// With AutoSize the label takes the size of its text (its width stays when it wraps).
void TLabel::AdjustSize() {
    if (!autoSize_ || HasState(csLoading)) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    // Measured on the screen DC with the label's font. A zero right edge lets DT_CALCRECT widen
    // the rectangle to the text; with word wrap the present width is kept and only the height
    // grows. An empty caption is measured as one space, so the label keeps the height of one line.
    // SetBounds then applies, constraints included.
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    AnsiString text = Caption().empty() ? AnsiString(" ") : Caption();
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SetBounds(left_, top_, wordWrap_ ? width_ : r.right - r.left, r.bottom - r.top);
}

// Draws in the label's own coordinates, since PaintControls moved the origin. A transparent label
// skips the fill and leaves the parent's face, already painted, showing beneath. For a layout
// other than the top, the text is measured first: with a label 40 high and text 16 high, the text
// moves down 12 for the centre and 24 for the bottom.
void TLabel::Paint(TCanvas& canvas) {
    HDC dc = canvas.Handle();
    RECT r{0, 0, width_, height_};
    if (!transparent_) {
        HBRUSH face = CreateSolidBrush(ColorToRGB(Color()));
        FillRect(dc, &r, face);
        DeleteObject(face);
    }
    if (Caption().empty()) return;
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    const AnsiString& text = Caption();
    if (layout_ != tlTop) {
        RECT measure = r;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measure, DrawFlags() | DT_CALCRECT);
        int textHeight = measure.bottom - measure.top;
        int offset = layout_ == tlCenter ? (height_ - textHeight) / 2 : height_ - textHeight;
        OffsetRect(&r, 0, offset);
    }
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DrawFlags());
    SelectObject(dc, old);
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
    Destroying();
    DestroyComponents(); // the forms go before the window that owns them
    if (handle_) {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    // Matches a successful Initialize only.
    if (comInitialized_) CoUninitialize();
}

// comInitialized_ makes repeated calls do nothing and records whether this object owes a
// CoUninitialize; a failure leaves it false.
void TApplication::Initialize() {
    if (comInitialized_) return;
    // S_FALSE: this thread already had the apartment; it still needs its matching uninitialise.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comInitialized_ = SUCCEEDED(hr);
}

void TApplication::SetTitle(const AnsiString& value) {
    title_ = value;
    if (handle_) SetWindowTextA(handle_, title_.c_str());
}

// Made on first request, with the title; it is never shown and has no size.
HWND TApplication::Handle() {
    if (handle_) return handle_;
    if (!RegisterWindowClass(ApplicationWindowClass, &TApplication::WindowProc)) RaiseLastOSError();
    // Hidden: it only owns the forms and the message boxes and carries the title.
    handle_ = CreateWindowExA(0, ApplicationWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              0, 0, 0, 0, nullptr, nullptr, ModuleInstance(), nullptr);
    if (!handle_) RaiseLastOSError();
    return handle_;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Drains the queue without waiting. WM_QUIT only sets terminated_, and draining goes on. Keys
// claimed by IsKeyMessageConsumed are neither translated nor dispatched.
void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            continue;
        }
        if (IsKeyMessageConsumed(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Waits for one message. WM_QUIT marks the application terminated and is posted again, so any loop
// further out sees it too.
void TApplication::HandleMessage() {
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
        terminated_ = true;
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
    }
    if (IsKeyMessageConsumed(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// The application window owns the box and is made if needed.
int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
    return ::MessageBoxA(Handle(), text.c_str(), caption.c_str(), flags);
}

// Without an application, the box has no owner and an empty caption.
void ShowMessage(const AnsiString& text) {
    if (Application)
        Application->MessageBox(text, Application->Title(), MB_OK);
    else
        ::MessageBoxA(nullptr, text.c_str(), "", MB_OK);
}

// ---------------------------------------------------------------------------------------------
// The message dialog

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {
    // The dialog frame and centred placement are set before any window exists. The label and
    // button are owned by the form and freed with it, and the OK button's ModalResult ends
    // ShowModal with mrOk. Default is set before parenting, so no window is remade.
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Message = new TLabel(this);
    Message->SetParent(this);
    OkButton = new TButton(this);
    OkButton->SetCaption("OK");
    OkButton->ModalResult = mrOk;
    OkButton->SetDefault(true);
    OkButton->SetParent(this);
}

// Lays out the button from the label's size. If the label measures 200x17, the client width is
// max(200, 75) + 24 = 224, the button sits at (74, 39), and the client height is 39 + 25 + 12 =
// 76. For mtCustom the caption is the application's title when there is an application. The
// application owns the dialog; the caller runs and frees it.
TMessageForm* CreateMessageDialog(const AnsiString& text, TMsgDlgType type) {
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    auto* dialog = new TMessageForm(Application);
    const AnsiString title = type == mtCustom && Application ? Application->Title() : AnsiString(captions[type]);
    dialog->SetCaption(title);
    const int margin = 12, gap = 10;
    dialog->Message->SetWordWrap(false);
    dialog->Message->SetCaption(text);
    dialog->Message->SetBounds(margin, margin, dialog->Message->Width(), dialog->Message->Height());
    const int clientWidth = std::max(dialog->Message->Width(), dialog->OkButton->Width()) + 2 * margin;
    dialog->OkButton->SetBounds((clientWidth - dialog->OkButton->Width()) / 2,
                                margin + dialog->Message->Height() + gap, dialog->OkButton->Width(),
                                dialog->OkButton->Height());
    dialog->SetClientWidth(clientWidth);
    dialog->SetClientHeight(dialog->OkButton->Top() + dialog->OkButton->Height() + margin);
    return dialog;
}

// The dialog is freed when the call returns, and also when ShowModal throws.
int MessageDlg(const AnsiString& text, TMsgDlgType type) {
    std::unique_ptr<TMessageForm> dialog(CreateMessageDialog(text, type));
    return dialog->ShowModal();
}

namespace {
// Plain forwards to the system's scroll bar functions; the two pointers below start on them and
// can be pointed elsewhere.
int WINAPI SystemSetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    return SetScrollPos(window, bar, pos, redraw);
}
int WINAPI SystemSetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    return SetScrollInfo(window, bar, info, redraw);
}
} // namespace

TFlatSBSetScrollPos FlatSBSetScrollPos = &SystemSetScrollPos;
TFlatSBSetScrollInfo FlatSBSetScrollInfo = &SystemSetScrollInfo;

// EAbort is reported silently, that is, not at all. An OnException handler replaces the standard
// report.
void TApplication::HandleException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (OnException) {
        try {
            OnException(error);
            return;
        } catch (...) {
            // A failing handler falls back to the plain report.
        }
    }
    ShowException(error);
}

// A null pointer reports nothing; an exception not derived from std::exception is reported as
// "Unknown error".
void TApplication::HandleException(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception("Unknown error"));
    }
}

// Trailing spaces and line breaks are cut, and a full stop is added if missing: "File not
// found\r\n" is shown as "File not found.". If the owner window cannot be made, the box appears
// without an owner.
void TApplication::ShowException(const std::exception& error) {
    AnsiString text = error.what();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (!text.empty() && text.back() != '.') text += '.';
    HWND owner = nullptr;
    try {
        owner = Handle();
    } catch (...) {
    }
    ::MessageBoxA(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

// Calling it again does nothing. The handler goes through the global, so it does nothing once
// Application is gone.
void FormsInitialize() {
    if (Application) return;
    Application = new TApplication(nullptr);
    SetApplicationExceptionHandler([](const std::exception& error) {
        if (Application) Application->HandleException(error);
    });
}

// The handler is removed before the application is deleted, so no report can reach a freed object.
void FormsFinalize() {
    if (!Application) return;
    SetApplicationExceptionHandler(nullptr);
    delete Application;
    Application = nullptr;
}

// Only windows whose procedure is StdWndProc are ours. For any other window, including one
// subclassed since, the user data belongs to someone else and is not read.
TWinControl* FindControl(HWND window) {
    if (!window) return nullptr;
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    if (proc != reinterpret_cast<WNDPROC>(&TWinControl::StdWndProc)) return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Gives the control under a key message the first look before translation. The message is sent as
// CN_BASE plus its number, and a non-zero answer means the key was used, so the loops skip
// TranslateMessage and DispatchMessageA.
bool IsKeyMessageConsumed(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN && msg.message != WM_KEYUP &&
        msg.message != WM_CHAR)
        return false;
    TWinControl* control = FindControl(msg.hwnd);
    return control && control->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

// Negative ids are the built-in cursors: a cursor registered through SetCursors wins, crNone gives
// no cursor, and otherwise the system table is searched. Any other id, or a negative one not
// found, takes a registered cursor or falls back to the arrow.
HCURSOR TScreen::Cursors(int id) const {
    if (id < 0) {
        // The system's own cursors.
        static const struct {
            int id;
            LPCSTR name;
        } system[] = {{crArrow, IDC_ARROW},
                      {crCross, IDC_CROSS},
                      {crIBeam, IDC_IBEAM},
                      {crSizeNESW, IDC_SIZENESW},
                      {crSizeNS, IDC_SIZENS},
                      {crSizeNWSE, IDC_SIZENWSE},
                      {crSizeWE, IDC_SIZEWE},
                      {crUpArrow, IDC_UPARROW},
                      {crHourGlass, IDC_WAIT},
                      {-12, IDC_ARROW},
                      {-13, IDC_NO},
                      {crNo, IDC_NO},
                      {crAppStart, IDC_APPSTARTING},
                      {-21, IDC_HAND},
                      {crSizeAll, IDC_SIZEALL}};
        auto own = cursors_.find(id);
        if (own != cursors_.end() && own->second) return own->second;
        if (id == crNone) return nullptr;
        for (const auto& entry : system)
            if (entry.id == id) return LoadCursorA(nullptr, entry.name);
    }
    auto found = cursors_.find(id);
    return found != cursors_.end() && found->second ? found->second : LoadCursorA(nullptr, IDC_ARROW);
}

void TScreen::SetCursors(int id, HCURSOR cursor) {
    cursors_[id] = cursor;
}

// A new cursor shows at once, and WM_SETCURSOR handling keeps it for as long as it is not
// crDefault.
void TScreen::SetCursor(TCursor value) {
    if (value == cursor_) return;
    cursor_ = value;
    if (value != crDefault) {
        ::SetCursor(Cursors(value));
    } else {
        // Back to what the window under the cursor asks for.
        POINT p;
        // Moving the cursor to where it already is produces a mouse move, after which the window
        // underneath sets its own cursor again.
        if (GetCursorPos(&p)) ::SetCursorPos(p.x, p.y);
    }
}

// Null when the active window is not one of ours, or is not a form.
TForm* TScreen::ActiveForm() const {
    return dynamic_cast<TForm*>(FindControl(GetActiveWindow()));
}

// Made on first use and shared by all callers.
TScreen& Screen() {
    static TScreen screen;
    return screen;
}

TMouse& Mouse() {
    static TMouse mouse;
    return mouse;
}

namespace {
TWheelScrollLinesSource wheelScrollLinesSource = nullptr;
TSystemMetricsSource systemMetricsSource = nullptr;
} // namespace

// An installed source wins; otherwise the system setting is used, or 3 if that cannot be read.
UINT TMouse::ScrollLines() const {
    if (wheelScrollLinesSource) return wheelScrollLinesSource();
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    return lines;
}

// Returns the previous source so a caller can put it back.
TWheelScrollLinesSource SetWheelScrollLinesSource(TWheelScrollLinesSource source) {
    TWheelScrollLinesSource previous = wheelScrollLinesSource;
    wheelScrollLinesSource = source;
    return previous;
}

// A negative answer from the source means it has no value for that index, and the system is asked
// instead.
int GetSystemMetric(int index) {
    if (systemMetricsSource) {
        int value = systemMetricsSource(index);
        if (value >= 0) return value;
    }
    return GetSystemMetrics(index);
}

TSystemMetricsSource SetSystemMetricsSource(TSystemMetricsSource source) {
    TSystemMetricsSource previous = systemMetricsSource;
    systemMetricsSource = source;
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Platform drag and drop

namespace {
// The single running drag: only one exists at a time, and a default-made value means none.
// finishing keeps FinishDrag from being entered again.
struct TRunningDrag {
    TControl* source = nullptr;
    TDragObject* object = nullptr;
    TControl* target = nullptr;
    bool accepted = false;
    bool finishing = false;
    // The source's images, shown over the source's top-level window while over a control that
    // displays drag images.
    TDragImageList* images = nullptr;
    HWND imageWindow = nullptr;
    // Tracks whether the image is shown, so MoveDragImage calls ShowDragImage or HideDragImage
    // only on a change.
    bool imageShown = true;
};
TRunningDrag drag;

// Moves the drag image to the screen point and shows it only where the target displays it.
void MoveDragImage(TPoint screen) {
    if (!drag.images || !drag.images->Dragging()) return;
    const bool show = drag.target && drag.target->ControlStyle.Contains(csDisplayDragImage);
    if (show != drag.imageShown) {
        drag.imageShown = show;
        if (show)
            drag.images->ShowDragImage();
        else
            drag.images->HideDragImage();
    }
    RECT window{};
    // DragMove takes coordinates relative to the top-level window the images began on.
    GetWindowRect(drag.imageWindow, &window);
    drag.images->DragMove(screen.x - window.left, screen.y - window.top);
}

// The image is anchored to the source's top-level window, with the hotspot where the cursor lies
// within it. If there is no such window or BeginDrag fails, images is cleared, so later moves do
// nothing.
void StartDragImage(TControl* source, TPoint screen) {
    drag.images = source->GetDragImages();
    if (!drag.images) return;
    HWND window = nullptr;
    if (auto* windowed = dynamic_cast<TWinControl*>(source))
        window = windowed->Handle();
    else if (source->Parent())
        window = source->Parent()->Handle();
    drag.imageWindow = window ? GetAncestor(window, GA_ROOT) : nullptr;
    RECT r{};
    GetWindowRect(drag.imageWindow, &r);
    if (!drag.imageWindow || !drag.images->BeginDrag(drag.imageWindow, screen.x - r.left, screen.y - r.top))
        drag.images = nullptr;
    drag.imageShown = true;
}

// The control under a screen point: the deepest window of ours, then its window-less child.
TControl* ControlAtPoint(TPoint screen) {
    TWinControl* windowed = nullptr;
    // The walk starts at the window under the point and goes up through the parents until it meets
    // one of ours, so foreign child windows inside a form are passed over.
    for (HWND window = WindowFromPoint(screen); window && !windowed; window = GetParent(window))
        windowed = FindControl(window);
    if (!windowed) return nullptr;
    TPoint client = windowed->ScreenToClient(screen);
    // Searched from the end because later children are painted over earlier ones, so the topmost
    // visible window-less child wins.
    for (int i = windowed->ControlCount() - 1; i >= 0; --i) {
        TControl* child = windowed->Controls(i);
        const TRect bounds = child->BoundsRect();
        if (child->Visible() && !dynamic_cast<TWinControl*>(child) && PtInRect(&bounds, client)) return child;
    }
    return windowed;
}
} // namespace

TCursor TDragObject::GetDragCursor(bool accepted, int, int) {
    return accepted ? crArrow : -13;
}

void TDragObject::Finished(TObject*, int, int, bool) {}

// Acts only when this object is the running drag and there are images.
void TDragObject::HideDragImage() {
    if (drag.object == this && drag.images) drag.images->HideDragImage();
}

void TDragObject::ShowDragImage() {
    if (drag.object == this && drag.images) drag.images->ShowDragImage();
}

TCursor TDragControlObject::GetDragCursor(bool accepted, int, int) {
    return accepted ? Control->DragCursor : -13;
}

TCursor TDragDockObject::GetDragCursor(bool, int, int) {
    return crArrow;
}

TDragObject* DragObject() {
    return drag.object;
}

bool TControl::Dragging() const {
    return drag.source == this;
}

// Always true here. BeginDrag gives up the drag when an override answers false, and uses any
// object the handler provided.
bool TControl::DoStartDrag(TDragObject*& dragObject) {
    if (OnStartDrag) OnStartDrag(this, dragObject);
    return true;
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

void TControl::DoStartDock(TDragDockObject*& dragObject) {
    if (OnStartDock) OnStartDock(this, dragObject);
}

void TControl::DoEndDock(TObject* target, int x, int y) {
    if (OnEndDock) OnEndDock(this, target, x, y);
}

// A control without OnDragOver refuses the drop; with one, the handler starts from acceptance and
// may refuse.
void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

// Moves the drag to a screen point. When the target changes, the old target gets dsDragLeave and
// the new one dsDragEnter, and acceptance is reset; the same target gets dsDragMove. Coordinates
// are the target's client coordinates. The image follows, then the cursor. A handler may finish
// the drag meanwhile, which resets the shared state, so drag.object is checked again before the
// cursor is set.
void DragTo(TPoint screen) {
    if (!drag.object) return;
    drag.object->DragPos = screen;
    // A dock drag looks for docking sites, and no control is one.
    TControl* target = dynamic_cast<TDragDockObject*>(drag.object) ? nullptr : ControlAtPoint(screen);
    TObject* source = drag.object;
    if (target != drag.target) {
        if (drag.target) {
            TPoint p = drag.target->ScreenToClient(screen);
            bool ignored = false;
            drag.target->DragOver(source, p.x, p.y, dsDragLeave, ignored);
        }
        drag.target = target;
        drag.object->DragTarget = target;
        drag.accepted = false;
        if (target) {
            TPoint p = target->ScreenToClient(screen);
            target->DragOver(source, p.x, p.y, dsDragEnter, drag.accepted);
        }
    } else if (target) {
        TPoint p = target->ScreenToClient(screen);
        target->DragOver(source, p.x, p.y, dsDragMove, drag.accepted);
    }
    MoveDragImage(screen);
    TPoint p = target ? target->ScreenToClient(screen) : screen;
    if (drag.object) ::SetCursor(Screen().Cursors(drag.object->GetDragCursor(drag.accepted, p.x, p.y)));
}

// Ends the running drag. The unique_ptr owns the object and frees it when the call leaves, even by
// exception. The target is kept only for an accepted drop; otherwise the previous target hears
// dsDragLeave. The shared state is cleared before any handler runs, so Dragging() is false in the
// handlers, while finishing stays set to keep nested calls out.
void FinishDrag(bool drop) {
    if (!drag.object || drag.finishing) return;
    drag.finishing = true;
    std::unique_ptr<TDragObject> object(drag.object);
    TControl* source = drag.source;
    TControl* target = drop && drag.accepted ? drag.target : nullptr;
    object->Cancelling = !drop;
    TPoint screen = object->DragPos;
    if (drag.target && !target) {
        TPoint p = drag.target->ScreenToClient(screen);
        bool ignored = false;
        drag.target->DragOver(object.get(), p.x, p.y, dsDragLeave, ignored);
    }
    if (drag.images) drag.images->EndDrag();
    drag = TRunningDrag{};
    drag.finishing = true;
    if (auto* windowed = dynamic_cast<TWinControl*>(source); windowed && windowed->MouseCapture())
        ReleaseCapture();
    // The drop point in the target's client coordinates; 0,0 when there is no target.
    TPoint p = target ? target->ScreenToClient(screen) : TPoint{0, 0};
    const bool dock = dynamic_cast<TDragDockObject*>(object.get()) != nullptr;
    // The order is fixed: the target's DragDrop, then the object's Finished, then the source's end
    // event for a dock or for a drag.
    auto end = [&] {
        if (target) target->DragDrop(object.get(), p.x, p.y);
        object->Finished(target, p.x, p.y, target != nullptr);
        if (dock)
            source->DoEndDock(target, p.x, p.y);
        else
            source->DoEndDrag(target, p.x, p.y);
    };
    try {
        end();
    } catch (...) {
        drag.finishing = false;
        throw;
    }
    drag.finishing = false;
}

// Starts a drag from this control unless one is running. The capture goes to the control's own
// window or, for a window-less control, to its parent's. With a non-negative threshold and
// immediate false, it first waits. Example: with threshold 5 and a press at (100,100), a move to
// (103,105) starts the drag, while a button release or Esc before that starts nothing. Other
// messages are dispatched during the wait.
void TControl::BeginDrag(bool immediate, int threshold) {
    if (drag.object) return;
    auto* windowed = dynamic_cast<TWinControl*>(this);
    HWND window = windowed ? windowed->Handle() : parent_ ? parent_->Handle() : nullptr;
    if (!window) return;
    if (!immediate && threshold >= 0) {
        // Waits until the mouse leaves the threshold square; a release or Esc starts nothing.
        POINT start;
        GetCursorPos(&start);
        SetCapture(window);
        bool go = false;
        while (GetCapture() == window && !go) {
            MSG msg;
            if (!GetMessageA(&msg, nullptr, 0, 0)) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (msg.message == WM_MOUSEMOVE) {
                POINT p;
                GetCursorPos(&p);
                go = std::abs(p.x - start.x) >= threshold || std::abs(p.y - start.y) >= threshold;
            } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
                       ((msg.message == WM_KEYDOWN) && msg.wParam == VK_ESCAPE)) {
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!go) {
            if (GetCapture() == window) ReleaseCapture();
            return;
        }
    }
    TDragObject* object = nullptr;
    // A dock drag takes the object OnStartDock gives, or a default one. A plain drag may be
    // refused by DoStartDrag, and any object made by then is deleted.
    if (dragKind_ == dkDock) {
        TDragDockObject* dockObject = nullptr;
        DoStartDock(dockObject);
        object = dockObject ? dockObject : new TDragDockObject(this);
    } else {
        if (!DoStartDrag(object)) {
            delete object;
            if (GetCapture() == window) ReleaseCapture();
            return;
        }
        if (!object) object = new TDragControlObject(this);
    }
    drag.source = this;
    drag.object = object;
    POINT at;
    GetCursorPos(&at);
    SetCapture(window);
    // A dock drag shows no drag images.
    if (dragKind_ != dkDock) StartDragImage(this, at);
    // The first DragTo finds the target under the cursor at once.
    DragTo(at);
    // The drag's own loop: moves follow the mouse; the release drops; Esc, WM_CANCELMODE and a
    // lost capture cancel.
    while (drag.object == object) {
        if (GetCapture() != window) {
            FinishDrag(false);
            break;
        }
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            FinishDrag(false);
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            // Moves are read from the cursor position in screen coordinates rather than from the
            // message, whose point is relative to the window that got it.
            POINT p;
            GetCursorPos(&p);
            DragTo(p);
            continue;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            FinishDrag(true);
            continue;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                FinishDrag(false);
                continue;
            }
            break;
        case WM_CANCELMODE:
            FinishDrag(false);
            continue;
        default:
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Only the source of the running drag can end it.
void TControl::EndDrag(bool drop) {
    if (Dragging()) FinishDrag(drop);
}

// Looks at the first single ampersand only; a doubled one stands for a literal ampersand and is
// skipped. Letters compare without regard to case, and a character code of 256 or more never
// matches. Example: "Save &As" matches 'a' and 'A', "A&&B" matches nothing, and a trailing
// ampersand is never looked at.
bool IsAccel(WORD ch, const AnsiString& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        ++i;
        if (caption[i] == '&') continue;
        const auto upper = [](unsigned char c) { return static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 32 : c); };
        return ch < 256 && upper(static_cast<unsigned char>(caption[i])) == upper(static_cast<unsigned char>(ch));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    HFONT font = nullptr;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = CreateFontIndirectA(&metrics.lfStatusFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TRect r{0, 0, maxWidth, 0};
    // A length of -1 makes DrawTextA take the length from the terminating null.
    DrawTextA(dc, hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);
    r.right += 6;
    r.bottom += 2;
    return r;
}
