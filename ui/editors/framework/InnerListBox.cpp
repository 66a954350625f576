/*
 * A borderless list box that lives inside an editor container and hands its keys, clicks, wheel,
 * drag, mouse and focus events to that container, shifting mouse coordinates by its own position.
 * The native scroll bars stay in charge of scrolling, but their look is taken over by two
 * TcxScrollBar controls: SyncScrollBars reads each native bar's state and screen rectangle,
 * parents the matching control to the list's parent at the same place, and copies range, page and
 * position into it. Typing also moves the selection to the first item that starts with the
 * characters typed within AutoCompleteDelay milliseconds of each other. The corner where both bars
 * meet is filled as a size grip in non-client painting.
 */
#include "ui/editors/framework/InnerListBox.h"

#include <algorithm>

#include "platform/core/Win32Boundary.h"

namespace {
// Null means GetTickCount; tests can install their own clock through
// SetInnerListBoxTickCountSource.
TcxTickCountSource tickCountSource = nullptr;

DWORD TickCount() {
    return tickCountSource ? tickCountSource() : GetTickCount();
}

// The length of the text without its last character, a double-byte character counted whole.
// The walk starts at the beginning: a trail byte may have any value, that of a lead byte too.
size_t WithoutLastCharacter(const AnsiString& text) {
    // Example: for "ab" followed by a lead and trail byte, the walk visits 0, 1 and 2, then jumps
    // to 4, so 2 is returned and the whole double-byte character goes.
    size_t last = 0;
    for (size_t i = 0; i < text.size();) {
        last = i;
        // A lead byte in the last position has no trail byte and counts as one character.
        i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return last;
}
} // namespace

// The previous source is returned so that a caller can put it back.
TcxTickCountSource SetInnerListBoxTickCountSource(TcxTickCountSource source) {
    TcxTickCountSource previous = tickCountSource;
    tickCountSource = source;
    return previous;
}

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* owner) : TListBox(owner) {
    canvas_ = std::make_unique<TcxCanvas>(&Canvas());
    lookAndFeel_ = std::make_unique<TcxLookAndFeel>(this);
    // Any look-and-feel change repaints the list.
    lookAndFeel_->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { Redraw(); };
    // The bars start hidden and owned by this list; FreeNotification makes Notification clear the
    // pointer when a bar is freed, and the master look and feel makes them follow the list's.
    auto makeBar = [this](TScrollBarKind kind) {
        auto* bar = new TcxScrollBar(this);
        bar->SetKind(kind);
        bar->SetSmallChange(1);
        bar->SetVisible(false);
        bar->FreeNotification(this);
        bar->LookAndFeel().SetMaster(lookAndFeel_.get());
        return bar;
    };
    hScrollBar_ = makeBar(sbHorizontal);
    hScrollBar_->OnScroll = [this](TObject*, TScrollCode code, int& pos) { HScrollEvent(code, pos); };
    vScrollBar_ = makeBar(sbVertical);
    vScrollBar_->OnScroll = [this](TObject*, TScrollCode code, int& pos) { VScrollEvent(code, pos); };
    SetBorderStyle(bsNone);
    ControlStyle.Exclude(csOpaque);
    ControlStyle.Include(csDoubleClicks);
    SetParentColor(false);
    SetParentFont(true);
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() {
    // Marks the component as destroying first, so SyncScrollBars returns early for the rest of the
    // teardown.
    TComponent::Destroying();
    // The bars that were given a parent go with their owner, this list box, as components; the
    // window goes first so that no message reaches a half-destroyed list.
    DestroyHandle();
    // Drops the free notifications so that freeing the bars afterwards does not call back into
    // this object.
    if (hScrollBar_) hScrollBar_->RemoveFreeNotification(this);
    if (vScrollBar_) vScrollBar_->RemoveFreeNotification(this);
}

void TcxCustomInnerListBox::Notification(TComponent* component, TOperation operation) {
    TListBox::Notification(component, operation);
    if (operation != opRemove) return;
    // Every use of the bars checks for null, so a freed bar is simply forgotten here.
    if (component == hScrollBar_) hScrollBar_ = nullptr;
    if (component == vScrollBar_) vScrollBar_ = nullptr;
}

void TcxCustomInnerListBox::Redraw() {
    if (HandleAllocated()) Invalidate();
}

// The grip rectangle is relative to the list's window rectangle, not its client area, because it
// is painted with the window DC; it is empty unless both bars are shown and both the list and its
// parent have windows.
TRect TcxCustomInnerListBox::GetSizeGripRect() {
    if (!hScrollBar_ || !vScrollBar_ || !hScrollBar_->Visible() || !vScrollBar_->Visible() || !Parent() ||
        !HandleAllocated())
        return TRect{};
    // The vertical bar's left and the horizontal bar's top are in the parent's client coordinates;
    // they go to screen coordinates and then become relative to the list's window.
    POINT corner{vScrollBar_->Left(), hScrollBar_->Top()};
    ::ClientToScreen(Parent()->Handle(), &corner);
    RECT window;
    GetWindowRect(Handle(), &window);
    const int left = corner.x - window.left;
    const int top = corner.y - window.top;
    return TRect{left, top, left + vScrollBar_->Width(), top + hScrollBar_->Height()};
}

// ---------------------------------------------------------------------------------------------
// Keys

void TcxCustomInnerListBox::KeyPress(char& key) {
    // Tab is dropped; the container sees the key next and may clear it; Enter is dropped only
    // after the container has had it.
    if (key == VK_TAB) key = 0;
    if (key != 0 && container_) container_->KeyPress(key);
    if (key == VK_RETURN) key = 0;
    if (key != 0) TListBox::KeyPress(key);
    if (key != 0) ProcessAutoCompleteChar(key);
}

void TcxCustomInnerListBox::ProcessAutoCompleteChar(char& key) {
    if (!AutoComplete) return;
    const DWORD now = TickCount();
    // DWORD subtraction stays correct across a wrap of the tick count; a pause of
    // AutoCompleteDelay or more starts a new filter.
    if (now - prevKeyPressTime_ >= AutoCompleteDelay) autoCompleteFilter_.clear();
    prevKeyPressTime_ = now;
    if (key == VK_BACK) {
        autoCompleteFilter_.resize(WithoutLastCharacter(autoCompleteFilter_));
    } else if (!IsDBCSLeadByte(static_cast<BYTE>(key))) {
        autoCompleteFilter_ += key;
    } else {
        // A double-byte character comes as two WM_CHAR: the trail byte waits in the queue. A lead
        // byte without one is no character at all and is dropped.
        MSG trail;
        // Taking the trail byte out of the queue keeps it from arriving later as a key of its own.
        const bool found =
            HandleAllocated() && PeekMessageA(&trail, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE) != FALSE;
        if (found) {
            autoCompleteFilter_ += key;
            autoCompleteFilter_ += static_cast<char>(trail.wParam);
        }
        // The lead byte is always consumed, whether or not its trail byte was found.
        key = 0;
        if (!found) return;
    }
    // An emptied filter, such as after backspacing its only character, selects the first item.
    if (autoCompleteFilter_.empty()) {
        SetItemIndex(0);
        Click();
        return;
    }
    // Virtual lists look the text up through DoFindData; others search their item prefixes.
    const int index = IsVirtual() ? DoFindData(autoCompleteFilter_) : FindPrefix(autoCompleteFilter_);
    if (index >= 0) {
        // In a multi-select list the found item becomes the only selected one.
        if (MultiSelect()) {
            ClearSelection();
            SetSelected(index, true);
        }
        SetItemIndex(index);
        Click();
    }
    // Typed characters are consumed; Backspace, Enter and Escape remain in key for the caller.
    if (key != VK_BACK && key != VK_RETURN && key != VK_ESCAPE) key = 0;
}

void TcxCustomInnerListBox::KeyDown(WORD& key, TShiftState shift) {
    // The container sees the key first and may clear it to keep it from the list.
    if (container_) container_->KeyDown(key, shift);
    if (key != 0) TListBox::KeyDown(key, shift);
}

// ---------------------------------------------------------------------------------------------
// Forwarding to the container

void TcxCustomInnerListBox::Click() {
    TListBox::Click();
    // Keeps the custom vertical bar on the current top item after the selection has moved.
    if (vScrollBar_ && vScrollBar_->Visible()) vScrollBar_->SetPosition(TopIndex());
    if (container_) container_->Click();
}

void TcxCustomInnerListBox::DblClick() {
    TListBox::DblClick();
    if (container_) container_->DblClick();
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (container_ && container_->DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    return TListBox::DoMouseWheel(shift, wheelDelta, mousePos);
}

void TcxCustomInnerListBox::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    if (container_)
        container_->DragOver(source, x + Left(), y + Top(), state, accept);
    else
        TListBox::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerListBox::DragDrop(TObject* source, int x, int y) {
    if (container_)
        container_->DragDrop(source, x + Left(), y + Top());
    else
        TListBox::DragDrop(source, x, y);
}

void TcxCustomInnerListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TListBox::MouseDown(button, shift, x, y);
    if (!container_) return;
    // InnerMouseDown is true only while the container handles this press; TReset clears it on
    // every way out, exceptions included.
    container_->InnerMouseDown = true;
    struct TReset {
        TcxContainer* container;
        ~TReset() { container->InnerMouseDown = false; }
    } reset{container_};
    container_->MouseDown(button, shift, x + Left(), y + Top());
}

void TcxCustomInnerListBox::MouseMove(TShiftState shift, int x, int y) {
    TListBox::MouseMove(shift, x, y);
    if (container_) container_->MouseMove(shift, x + Left(), y + Top());
}

void TcxCustomInnerListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TListBox::MouseUp(button, shift, x, y);
    if (container_) container_->MouseUp(button, shift, x + Left(), y + Top());
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void TcxCustomInnerListBox::HScrollEvent(TScrollCode scrollCode, int& scrollPos) {
    if (!HandleAllocated()) return;
    // Horizontal scrolling is left to the native handler; MAKEWPARAM keeps only the low 16 bits of
    // the position.
    DefaultHandler(WM_HSCROLL, MAKEWPARAM(scrollCode, scrollPos), 0);
    // Reading the native position back keeps the custom bar's thumb where the list actually
    // scrolled.
    scrollPos = GetScrollPos(Handle(), SB_HORZ);
}

void TcxCustomInnerListBox::VScrollEvent(TScrollCode scrollCode, int& scrollPos) {
    if (!HandleAllocated()) return;
    switch (scrollCode) {
    // Line steps move the top item by one and return without reading the native position back.
    case scLineUp:
        SetTopIndex(TopIndex() - 1);
        return;
    case scLineDown:
        SetTopIndex(TopIndex() + 1);
        return;
    case scPosition:
    case scTrack:
        // Thumb positions are taken as item indexes for the top row.
        SetTopIndex(scrollPos);
        break;
    default:
        DefaultHandler(WM_VSCROLL, MAKEWPARAM(scrollCode, scrollPos), 0);
        break;
    }
    scrollPos = GetScrollPos(Handle(), SB_VERT);
}

void TcxCustomInnerListBox::SyncScrollBar(TcxScrollBar* bar, TScrollBarKind kind) {
    if (!bar) return;
    bool shown = false;
    TRect bounds{};
    TGetScrollBarInfoProc getInfo = GetScrollBarInfoProc();
    TWinControl* parent = Parent();
    if (parent && parent->HandleAllocated()) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof(info);
        if (getInfo(Handle(), kind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &info)) {
            const DWORD state = info.rgstate[0];
            // A native bar that is invisible or off screen is not mirrored.
            shown = (state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
            // The custom bar is enabled only while the native bar is available and the parent is
            // enabled.
            bar->SetEnabled((state & STATE_SYSTEM_UNAVAILABLE) == 0 && parent->Enabled());
            POINT topLeft{info.rcScrollBar.left, info.rcScrollBar.top};
            POINT bottomRight{info.rcScrollBar.right, info.rcScrollBar.bottom};
            ::ScreenToClient(parent->Handle(), &topLeft);
            ::ScreenToClient(parent->Handle(), &bottomRight);
            bounds = TRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
            // A rectangle that starts left of or above the parent's client area, or is wider or
            // taller than the list, is not treated as a shown bar.
            if (bounds.left < 0 || bounds.top < 0 || bounds.right - bounds.left > Width() ||
                bounds.bottom - bounds.top > Height())
                shown = false;
        }
    }
    if (shown) {
        if (bar->Parent() != parent) {
            // While the bar is reparented, the lock makes nested SyncScrollBars calls return at
            // once; TUnlock lowers it again even on an exception.
            ++scrollBarsLockCount_;
            struct TUnlock {
                int& count;
                ~TUnlock() { --count; }
            } unlock{scrollBarsLockCount_};
            bar->SetParent(parent);
        }
        bar->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        bar->SetCtl3D(false);
        // Raised to the top of the z-order so it covers the native bar it mirrors.
        if (bar->HandleAllocated())
            SetWindowPos(bar->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        // A hidden bar is shrunk to nothing.
        bar->SetBounds(0, 0, 0, 0);
    }
    bar->SetVisible(shown);
    if (!shown) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), kind == sbHorizontal ? SB_HORZ : SB_VERT, &info);
    // One call: the range, the page and the position are checked together, so a list that lost
    // items while its box shrank never meets the old page size with its new range.
    const int max = std::max(info.nMax, info.nMin);
    const int page = std::min(static_cast<int>(info.nPage), max);
    bar->SetScrollValues(info.nMin, max, true, std::max(page, 0), info.nPos);
}

void TcxCustomInnerListBox::SyncScrollBars() {
    // Nothing is synced while destroying, while reparenting, without the scroll bar info function,
    // while redraw is off, or without a window.
    if (Destroying() || scrollBarsLockCount_ > 0 || !GetScrollBarInfoProc() || isRedrawLocked_ ||
        !HandleAllocated())
        return;
    // The flag stays set during the sync so that the WM_NCCALCSIZE it can cause does not start
    // another; TDone clears it on every exit.
    scrollBarsCalculating_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{scrollBarsCalculating_};
    SyncScrollBar(hScrollBar_, sbHorizontal);
    SyncScrollBar(vScrollBar_, sbVertical);
}

void TcxCustomInnerListBox::PaintSizeGrip(HDC dc) {
    const TRect corner = GetSizeGripRect();
    // An empty rectangle means at least one bar is hidden, so there is no grip to paint.
    if (corner.right <= corner.left || corner.bottom <= corner.top) return;
    // The grip takes the container painter's color, or the button face color without a container.
    const TColor color = container_ ? container_->LookAndFeel().GetEffectivePainter()->GetSizeGripAreaColor()
                                    : TColor(clBtnFace);
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    RECT r = corner;
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void TcxCustomInnerListBox::DestroyWindowHandle() {
    // The redraw lock belongs to the window being destroyed; leaving it set would block every
    // later sync.
    isRedrawLocked_ = false;
    TListBox::DestroyWindowHandle();
}

// ---------------------------------------------------------------------------------------------
// Messages

void TcxCustomInnerListBox::LeftButtonDown(TMessage& message) {
    // Only reached with a container set. For automatic drag, the container is switched to manual
    // while the list handles the press, and TRestore switches it back on every exit.
    const bool automatic = container_->DragMode() == dmAutomatic && !container_->IsDesigning();
    if (!automatic) {
        TListBox::WndProc(message);
        return;
    }
    const HWND window = Handle();
    container_->SetDragMode(dmManual);
    struct TRestore {
        TcxContainer* container;
        ~TRestore() { container->SetDragMode(dmAutomatic); }
    } restore{container_};
    const TShiftState shift = MouseKeysToShiftState(message.WParam);
    if (MultiSelect()) {
        const LRESULT hit = SendMessageA(window, LB_ITEMFROMPOINT, 0, message.LParam);
        // LB_ITEMFROMPOINT puts the item in the low word and a nonzero high word when the point is
        // outside the client area.
        const int index = HIWORD(hit) == 0 ? LOWORD(hit) : -1;
        // Pressing on an already selected item, without Shift or with Ctrl, starts the drag
        // without passing the press on, so the multiple selection stays.
        if ((!shift.Contains(ssShift) || shift.Contains(ssCtrl)) && index >= 0 && Selected(index)) {
            container_->BeginDrag(false, Mouse().DragThreshold);
            return;
        }
    }
    // The container is kept in a local and the window is checked afterwards, because the list may
    // no longer exist once the base handler returns.
    TcxContainer* container = container_;
    TListBox::WndProc(message);
    if (FindControl(window) != this) return;
    // A Ctrl or Shift click that extends a multiple selection starts no drag.
    if (!(MultiSelect() && (shift.Contains(ssCtrl) || shift.Contains(ssShift))))
        container->BeginDrag(false, Mouse().DragThreshold);
}

void TcxCustomInnerListBox::WndProc(TMessage& message) {
    // The container may take the message as a shortcut before the list sees it.
    if (container_ && container_->HandleInnerShortCut(message)) return;
    if (message.Msg == WM_LBUTTONDOWN && container_) {
        LeftButtonDown(message);
        return;
    }
    TListBox::WndProc(message);
}

LRESULT TcxCustomInnerListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (container_) {
        TMessage m{message, wParam, lParam, 0};
        // The container gets the raw message first and its answer is returned as is.
        if (container_->HandleInnerControlMessage(m)) return m.Result;
        // The container passed an unanswered menu request on to its parents already; the list's
        // own default would only hand it to the container again.
        if (message == WM_CONTEXTMENU) return 0;
    }
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (container_) {
            result |= DLGC_WANTCHARS;
            // Inside a container the list asks for characters, and for Tab unless Ctrl is down, so
            // Ctrl+Tab stays with the dialog.
            if (GetKeyState(VK_CONTROL) >= 0) result |= DLGC_WANTTAB;
        }
        return result;
    }
    case WM_SETFOCUS: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        // A focus change is reported unless focus came from the container's own window, whose
        // handle is in wParam.
        if (container_ && !container_->IsDestroying() && !Destroying() &&
            !(container_->HandleAllocated() && reinterpret_cast<HWND>(wParam) == container_->Handle()))
            container_->DoFocusChanged();
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (container_ && !container_->IsDestroying()) container_->DoFocusChanged();
        return result;
    }
    case WM_PRINTCLIENT:
        return DefaultHandler(message, wParam, lParam);
    case WM_SETREDRAW:
        // Redraw off holds back scroll bar syncing; turning it back on syncs once.
        isRedrawLocked_ = wParam == 0;
        {
            const LRESULT result = TListBox::WndProc(message, wParam, lParam);
            if (wParam) SyncScrollBars();
            return result;
        }
    case WM_NCPAINT: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        // The grip is painted after the native non-client drawing, through the window DC that
        // GetSizeGripRect's coordinates assume.
        if (GetScrollBarInfoProc()) {
            HDC dc = GetWindowDC(Handle());
            PaintSizeGrip(dc);
            ReleaseDC(Handle(), dc);
        }
        return result;
    }
    case WM_PRINT:
        if ((lParam & PRF_NONCLIENT) && GetScrollBarInfoProc()) {
            PaintSizeGrip(reinterpret_cast<HDC>(wParam));
            // With the grip printed, the base handler is asked to print without the non-client
            // part.
            lParam &= ~static_cast<LPARAM>(PRF_NONCLIENT);
        }
        return TListBox::WndProc(message, wParam, lParam);
    case WM_NCCALCSIZE: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (!scrollBarsCalculating_) SyncScrollBars();
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        SyncScrollBars();
        // After a move or resize, only the corner is repainted; adding the window origin gives the
        // screen coordinates that the WM_NCPAINT region uses.
        if (hScrollBar_ && vScrollBar_ && hScrollBar_->Visible() && vScrollBar_->Visible()) {
            const TRect corner = GetSizeGripRect();
            RECT window;
            GetWindowRect(Handle(), &window);
            HRGN region = CreateRectRgn(window.left + corner.left, window.top + corner.top,
                                        window.left + corner.right, window.top + corner.bottom);
            SendMessageA(Handle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
            DeleteObject(region);
        }
        return result;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case LB_SETCOUNT: // a virtual list's rows change the range as added items do
    // These messages can change the scroll range, page or position, so the bars are synced after
    // the base handler.
    case WM_WININICHANGE: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        SyncScrollBars();
        return result;
    }
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(wParam);
        // Tab is dropped; the container's KeyUp may clear the key, and a cleared key is swallowed.
        if (key == VK_TAB) key = 0;
        if (container_) container_->KeyUp(key, KeyboardShiftState());
        if (key == 0) return 0;
        return TListBox::WndProc(message, wParam, lParam);
    }
    case CM_MOUSELEAVE: {
        const LRESULT result = TListBox::WndProc(message, wParam, lParam);
        // Once the mouse leaves the list, the container refreshes itself at the cursor.
        if (container_) container_->RefreshAtCursor(true);
        return result;
    }
    default:
        return TListBox::WndProc(message, wParam, lParam);
    }
}
