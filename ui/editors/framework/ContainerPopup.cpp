/*
 * Keeps every open drop-down popup in one process-wide list and closes them through three thread
 * hooks: the call-window hook reacts to an owner being destroyed, closed, hidden or moved and to
 * the program losing activation, the get-message hook drops system keys the newest popup does not
 * take, and the mouse hook closes popups when a button goes down outside them. RunPopup lists a
 * popup, places and shows it, and, when it takes the focus with ModalLoop set, pumps messages
 * until it is hidden or freed. ClosePopup unlists and hides it and hands activation and focus back
 * to the owner's form. The globals closingCount and showing, raised by scoped guards around
 * opening and closing, make the call-window hook swallow the activation notices those moves cause,
 * by giving the target window a one-shot window procedure. PopupHooksInitialize must run before
 * the hooks can close anything; PopupHooksFinalize unhooks and empties the list.
 */
#include "ui/editors/framework/ContainerPopup.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/Win32Boundary.h"
#include "ui/core/ControlServices.h"
#include "ui/core/CoreClasses.h"
#include "ui/core/WindowServices.h"
#include "ui/editors/framework/Container.h"

namespace {
// Popups are appended as they open, so back() is the most recently opened one.
std::vector<TcxCustomPopupWindow*>& OpenList() {
    static std::vector<TcxCustomPopupWindow*> list;
    return list;
}
// Raised while a popup closes, and while one is shown (or closed by the mouse hook).
int closingCount = 0;
// Saved and restored rather than counted, so nested shows leave it set until the outermost guard
// ends; while it is set, every WM_NCACTIVATE False the hook sees is swallowed.
bool showing = false;

// Scoped increment: the count drops back even if the guarded code throws, which keeps closingCount
// and closeLockCount_ balanced across nested closes.
struct TCounter {
    int& count;
    explicit TCounter(int& c) : count(c) { ++count; }
    ~TCounter() { --count; }
};
// Restores the previous value rather than clearing it, so an inner guard ending does not clear a
// flag an outer guard still holds.
struct TFlag {
    bool& flag;
    bool saved;
    explicit TFlag(bool& f) : flag(f), saved(f) { flag = true; }
    ~TFlag() { flag = saved; }
};

// IsOpen is this test, so a popup listed for a moment by CreateHandle also counts as open then.
bool Contains(TcxCustomPopupWindow* popup) {
    auto& list = OpenList();
    return std::find(list.begin(), list.end(), popup) != list.end();
}

// Erase-remove drops every occurrence and does nothing for a popup not in the list, so closing
// twice or destroying a closed popup changes nothing.
void Remove(TcxCustomPopupWindow* popup) {
    auto& list = OpenList();
    list.erase(std::remove(list.begin(), list.end(), popup), list.end());
}

// Null when the owner is null or not a windowed control; only a windowed owner has a handle the
// hooks can compare with.
TWinControl* OwnerWindowed(TControl* owner) {
    return dynamic_cast<TWinControl*>(owner);
}

// A component being destroyed counts as gone, so the hooks and the close code skip it instead of
// calling into an object half torn down.
bool Alive(TComponent* component) {
    return component && !component->HasState(csDestroying);
}

// Null when there is no owner, no form, or the form has no handle yet; the handle is never created
// here.
HWND FormWindow(TControl* owner) {
    TForm* form = owner ? GetParentForm(owner) : nullptr;
    return form && form->HandleAllocated() ? form->Handle() : nullptr;
}

// The saved window procedures of windows whose next message is swallowed.
std::map<HWND, WNDPROC>& SwallowedWindows() {
    static std::map<HWND, WNDPROC> windows;
    return windows;
}

// For the first message after Swallow, puts the saved procedure back, forgets the window and
// answers 1 without passing the message on. A window not in the map goes to DefWindowProcA.
LRESULT CALLBACK SwallowOnce(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& windows = SwallowedWindows();
    auto found = windows.find(window);
    if (found == windows.end()) return DefWindowProcA(window, message, wParam, lParam);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    windows.erase(found);
    return 1;
}

// The message about to reach the window never gets there: it is answered 1.
void Swallow(HWND window) {
    auto& windows = SwallowedWindows();
    // A window already waiting keeps its first saved procedure; subclassing it again would save
    // SwallowOnce itself and the real procedure would be lost.
    if (windows.count(window)) return;
    // SetWindowLongPtrA returns the previous procedure, kept for SwallowOnce to restore. Swallow
    // runs from the call-window hook before the message is delivered, so the message swallowed is
    // the one being sent.
    windows[window] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowOnce)));
}

// Kept for CallNextHookEx and for unhooking; null while not installed.
HHOOK callWndProcHook = nullptr;
HHOOK getMessageHook = nullptr;
HHOOK mouseHook = nullptr;
} // namespace

// A friend of the popup, so the hook bodies read takesFocus_, ownerControl_ and closeLockCount_
// directly.
struct TcxPopupHooks {
    // Sees each message sent to a window of this thread before that window's procedure gets it.
    static void CallWndProc(const CWPSTRUCT& m) {
        const HWND w = m.hwnd;
        // A popup opening, taking the focus or closing moves the focus between forms: the forms'
        // activation notices of that move are held back (the last popup may already have left
        // the list).
        if ((m.message == CM_ACTIVATE || m.message == CM_DEACTIVATE) && closingCount > 0) {
            Swallow(w);
            return;
        }
        auto& list = OpenList();
        // Past the activation test, nothing is done while no popup is open.
        if (list.empty()) return;
        switch (m.message) {
        // The popup's own window being destroyed closes that popup, so it leaves the list along
        // with its window.
        case WM_DESTROY:
            for (TcxCustomPopupWindow* popup : list)
                if (Alive(popup) && popup->HandleAllocated() && popup->Handle() == w) {
                    popup->ClosePopup();
                    break;
                }
            break;
        case WM_CLOSE:
            // Iterates a copy because ClosePopup and the sent WM_CLOSE change the list.
            for (TcxCustomPopupWindow* popup : std::vector<TcxCustomPopupWindow*>(list)) {
                if (!Alive(popup)) continue;
                if (popup->HandleAllocated() && popup->Handle() == w) {
                    if (popup->CloseQuery()) popup->ClosePopup();
                    // A focus-taking popup that did close passes the close on to the top-level
                    // window of its owner, so that window closes too.
                    if (!popup->IsOpen() && popup->takesFocus_ && Alive(popup->ownerControl_))
                        if (TWinControl* owner = OwnerWindowed(popup->ownerControl_);
                            owner && owner->HandleAllocated())
                            SendMessageA(FindTopLevelAncestorWindow(owner->Handle()), WM_CLOSE, 0, 0);
                    break;
                }
                // For the first live popup that does not take the focus, WM_CLOSE reaching its
                // owner's form, or any window when the form has no handle, closes it; the loop
                // stops at that popup either way.
                if (!popup->takesFocus_ && Alive(popup->ownerControl_)) {
                    const HWND form = FormWindow(popup->ownerControl_);
                    if (!form || form == w) popup->ClosePopup();
                    break;
                }
            }
            break;
        case WM_SHOWWINDOW:
            // Only hiding (wParam 0) matters.
            if (m.wParam) break;
            // From the newest down: the first match is the newest popup whose owner is being
            // hidden. Each ClosePopup removes list.back(), so e.g. with five open and a match at i
            // = 2, indices 4, 3 and 2 close.
            for (size_t i = list.size(); i-- > 0;) {
                TcxCustomPopupWindow* popup = list[i];
                TWinControl* owner = OwnerWindowed(popup->ownerControl_);
                if (!Alive(owner) || !owner->HandleAllocated() || owner->Handle() != w) continue;
                // This popup and every later one, the last first.
                while (list.size() > i)
                    list.back()->ClosePopup();
                break;
            }
            break;
        case WM_ACTIVATEAPP:
            // Only the program losing activation (wParam 0) matters.
            if (m.wParam) break;
            // Each pass works on a fresh copy and stops at its first close, since a close can
            // change the list; the loop ends when a full pass closes nothing.
            for (bool closed = true; closed;) {
                closed = false;
                for (TcxCustomPopupWindow* popup : std::vector<TcxCustomPopupWindow*>(list)) {
                    // Every pass also posts each owner form a WM_NCACTIVATE False so it draws its
                    // frame inactive.
                    if (const HWND form = FormWindow(popup->ownerControl_))
                        PostMessageA(form, WM_NCACTIVATE, FALSE, 0);
                    const bool active = popup->HandleAllocated() && GetActiveWindow() == popup->Handle();
                    // A popup that does not take the focus, or is not the active window, closes if
                    // its window is enabled; a focus-taking popup that is still active stays open.
                    if ((!popup->takesFocus_ || !active) && popup->HandleAllocated() &&
                        IsWindowEnabled(popup->Handle())) {
                        // The owner is read before the close; when it is a container, it is then
                        // told its focus changed.
                        TControl* owner = popup->ownerControl_;
                        popup->ClosePopup();
                        if (auto* container = dynamic_cast<TcxContainer*>(owner); Alive(container))
                            container->DoFocusChanged();
                        closed = true;
                        break;
                    }
                }
            }
            break;
        case WM_WINDOWPOSCHANGED:
            // Closes, one per pass, each popup whose owner is the window just moved or resized and
            // that window is now not visible.
            for (bool closed = true; closed;) {
                closed = false;
                for (TcxCustomPopupWindow* popup : std::vector<TcxCustomPopupWindow*>(list)) {
                    TWinControl* owner = OwnerWindowed(popup->ownerControl_);
                    if (!Alive(popup) || !popup->HandleAllocated() || !Alive(owner) ||
                        !owner->HandleAllocated() || owner->Handle() != w || IsWindowVisible(w))
                        continue;
                    popup->ClosePopup();
                    closed = true;
                    break;
                }
            }
            break;
        case WM_NCACTIVATE:
            // Only the deactivating form of the notice (wParam 0) is considered.
            if (m.wParam) break;
            // While a popup is being shown, every such notice is swallowed and never reaches its
            // window.
            if (showing) {
                Swallow(w);
                break;
            }
            // Otherwise only the form of an open popup's owner has it swallowed.
            for (TcxCustomPopupWindow* popup : list)
                if (FormWindow(popup->ownerControl_) == w) {
                    Swallow(w);
                    break;
                }
            break;
        default:
            break;
        }
    }

    // Runs on each message removed from this thread's queue, before dispatch, so the message can
    // be rewritten in place.
    static void GetMessage(MSG& msg) {
        auto& list = OpenList();
        if (list.empty() || msg.message != WM_SYSKEYDOWN) return;
        TcxCustomPopupWindow* last = list.back();
        // Only the newest popup decides: one that takes the focus and runs its loop lets every
        // system key through, any other only the keys AcceptsSysKey accepts; the rest become
        // WM_NULL, which windows ignore.
        if (!(last->takesFocus_ && last->ModalLoop) && !last->AcceptsSysKey(static_cast<WORD>(msg.wParam)))
            msg.message = WM_NULL;
    }

    // False: the click is discarded.
    static bool MouseDown(UINT message, const MOUSEHOOKSTRUCT& m) {
        // Restarts at index 0 after each close, since closing may change the list. A popup is
        // passed over when it takes the focus but is not active, or when IsChildOrPopupWindow
        // holds for it and the clicked window.
        auto& list = OpenList();
        bool answer = true;
        for (size_t i = 0; i < list.size();) {
            TcxCustomPopupWindow* popup = list[i];
            const HWND w = m.hwnd;
            const bool active = popup->HandleAllocated() && GetActiveWindow() == popup->Handle();
            if ((popup->takesFocus_ && !active) || IsChildOrPopupWindow(popup, w)) {
                ++i;
                continue;
            }
            TControl* owner = popup->ownerControl_;
            TForm* form = owner ? GetParentForm(owner) : nullptr;
            // The click is on the owner's form when it hits a window of the form, or, for a form
            // with no parent, any window whose top-level ancestor is the form.
            const bool onForm = form && form->HandleAllocated() &&
                                (IsControlWindow(form, w, true) ||
                                 (!form->Parent() && FindTopLevelAncestorWindow(w) == form->Handle()));
            auto* formPopup = dynamic_cast<TcxCustomPopupWindow*>(form);
            // A click off the form still closes the popup when that form is itself a popup that is
            // closed.
            if (!onForm && !(formPopup && !formPopup->IsOpen())) {
                ++i;
                continue;
            }
            TWinControl* windowed = OwnerWindowed(owner);
            const TPoint point{m.pt.x, m.pt.y};
            const TRect bounds = popup->GetOwnerScreenBounds();
            // A left press or double click on the owner's window inside its screen bounds closes
            // the popup but keeps the click, unless the owner is gone or hidden after the close.
            const bool onOwner = windowed && IsControlWindow(windowed, w, true) &&
                                 (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
                                 PtInRect(&bounds, point);
            // Any other click is discarded when SwallowsClosingClick says so; once one popup has
            // discarded it, later popups are not asked.
            if (!onOwner && answer)
                answer = !popup->SwallowsClosingClick(w, message, point, GetShiftStateFromKeyboard());
            {
                // Under the popup's close lock, a WM_ACTIVATE inactive caused by hiding it does
                // not start Deactivate's sweep; with showing set, the form's WM_NCACTIVATE False
                // is swallowed.
                TCounter lock(popup->closeLockCount_);
                TFlag show(showing);
                popup->ClosePopup();
            }
            if (onOwner && (!Alive(owner) || !owner->Visible())) answer = false;
            // Back to the first popup: the list may have lost more than one entry.
            i = 0;
        }
        return answer;
    }
};

namespace {
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    // Each hook acts only on HC_ACTION and always chains on to the next hook.
    if (code == HC_ACTION)
        GuardedCall([&] { TcxPopupHooks::CallWndProc(*reinterpret_cast<CWPSTRUCT*>(lParam)); });
    return CallNextHookEx(callWndProcHook, code, wParam, lParam);
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    // Only messages being removed are inspected, so a message merely peeked is not rewritten.
    if (code == HC_ACTION && wParam == PM_REMOVE)
        GuardedCall([&] { TcxPopupHooks::GetMessage(*reinterpret_cast<MSG*>(lParam)); });
    return CallNextHookEx(getMessageHook, code, wParam, lParam);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    // Nothing is done while no popup is open.
    if (code == HC_ACTION && !OpenList().empty()) {
        switch (wParam) {
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            const bool pass = GuardedCall(
                [&] {
                    return TcxPopupHooks::MouseDown(static_cast<UINT>(wParam),
                                                    *reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam));
                },
                true);
            // A nonzero return from a WH_MOUSE hook keeps the mouse message from its window, so
            // the discarded click is not delivered.
            if (!pass) return 1;
            break;
        }
        default:
            break;
        }
    }
    return CallNextHookEx(mouseHook, code, wParam, lParam);
}
} // namespace

// Thread hooks on the calling thread only, with no module handle; popups on other threads are not
// watched.
void PopupHooksInitialize() {
    const DWORD thread = GetCurrentThreadId();
    callWndProcHook = SetWindowsHookExA(WH_CALLWNDPROC, &CallWndProcHook, nullptr, thread);
    getMessageHook = SetWindowsHookExA(WH_GETMESSAGE, &GetMessageHook, nullptr, thread);
    mouseHook = SetWindowsHookExA(WH_MOUSE, &MouseHook, nullptr, thread);
}

void PopupHooksFinalize() {
    // Unhooks in reverse order of installing and nulls each handle, so a second call does nothing;
    // the list is emptied without closing its popups.
    for (HHOOK* hook : {&mouseHook, &getMessageHook, &callWndProcHook}) {
        if (*hook) UnhookWindowsHookEx(*hook);
        *hook = nullptr;
    }
    OpenList().clear();
}

int OpenPopupCount() {
    return static_cast<int>(OpenList().size());
}

TcxCustomPopupWindow* OpenPopup(int index) {
    // at throws std::out_of_range for an index outside 0 to count - 1.
    return OpenList().at(index);
}

// ---------------------------------------------------------------------------------------------
// TcxCustomPopupWindow

TcxCustomPopupWindow::TcxCustomPopupWindow(TControl* ownerControl) : TcxPopupWindow(nullptr) {
    SetFormStyle(fsNormal);
    visible_ = false;
    style_ = std::make_unique<TcxContainerStyle>(this, false, nullptr, csNormal);
    // The style's change notice goes to the virtual HandleStyleChanged; the destructor unhooks it
    // before freeing the style.
    style_->OnChanged = [this](TObject*) { HandleStyleChanged(); };
    viewInfo_ = std::make_unique<TcxContainerViewInfo>();
    ownerControl_ = ownerControl;
    // Escape releasing the capture must be seen before the focused control takes the key.
    KeyPreview = true;
}

TcxCustomPopupWindow::~TcxCustomPopupWindow() {
    Destroying();
    ResetObjectLinks(this);
    // Leaves the list so the hooks do not reach a freed popup.
    Remove(this);
    viewInfo_.reset();
    // Cleared before the style is freed, so its teardown cannot call back into a popup being
    // destroyed.
    style_->OnChanged = nullptr;
    style_.reset();
    DestroyHandle();
}

bool TcxCustomPopupWindow::IsOpen() const {
    // The list holds non-const pointers, hence the cast.
    return Contains(const_cast<TcxCustomPopupWindow*>(this));
}

bool TcxCustomPopupWindow::IsOwnerVisible() const {
    // An owner that is not a windowed control counts as not visible, so RunPopup does nothing for
    // it.
    TWinControl* owner = OwnerWindowed(ownerControl_);
    return owner && owner->HandleAllocated() && IsWindowVisible(owner->Handle());
}

void TcxCustomPopupWindow::PostClose() {
    // Posted, so the close runs later from the message loop, in WndProc under the close lock;
    // without a handle nothing is posted.
    if (HandleAllocated()) PostMessageA(Handle(), CM_CLOSEPOPUPWINDOW, 0, 0);
}

void TcxCustomPopupWindow::FireClosed() {
    if (OnPopupClosed) OnPopupClosed(this);
}
void TcxCustomPopupWindow::FireClosing() {
    if (OnPopupClosing) OnPopupClosing(this);
}
void TcxCustomPopupWindow::FireShown() {
    if (OnPopupShown) OnPopupShown(this);
}
void TcxCustomPopupWindow::FireShowing() {
    if (OnPopupShowing) OnPopupShowing(this);
}

bool TcxCustomPopupWindow::SwallowsClosingClick(HWND, UINT, TPoint, TShiftState) {
    return false;
}

void TcxCustomPopupWindow::SetTakesFocus(bool value) {
    // A new value needs a new window, since CreateHandle picks the window's styles from it.
    if (value == takesFocus_) return;
    takesFocus_ = value;
    Reopen();
}

void TcxCustomPopupWindow::SetTopMost(bool value) {
    // A new value needs a new window, since CreateHandle picks the window's extended style from
    // it.
    if (value == topMost_) return;
    topMost_ = value;
    Reopen();
}

// An open popup is closed, gets a new window and reopens with its last focused control; a closed
// one only has its window rebuilt, and only if it had one. Handle() creates the window again.
void TcxCustomPopupWindow::Reopen() {
    const bool open = IsOpen();
    if (open) ClosePopup();
    if (HandleAllocated()) {
        DestroyHandle();
        Handle();
    }
    if (open) RunPopup(focusedControl_);
}

TRect TcxCustomPopupWindow::GetOwnerScreenBounds() {
    // OwnerBounds is mapped from the client coordinates of the owner's parent to the screen when
    // the owner is a child window with a parent; otherwise it is returned as is.
    TRect bounds = OwnerBounds;
    TWinControl* owner = OwnerWindowed(ownerControl_);
    if (owner && owner->HandleAllocated() && HasChildWindowStyle(owner->Handle()) && owner->Parent())
        MapRectBetweenWindows(owner->Parent()->Handle(), nullptr, bounds);
    return bounds;
}

void TcxCustomPopupWindow::FitToWorkArea(TPoint& p) {
    if (!AdjustsToWorkArea()) return;
    int w = Width(), h = Height();
    const TRect a = GetMonitorWorkAreaAt(p);
    // With work area (0,0)-(1000,800) and a 300x200 popup at (-50,-30): w becomes 250, h 170 and p
    // (0,0); both fit, so the size is 250x170.
    if (p.x < a.left) {
        w -= a.left - p.x;
        p.x = a.left;
    }
    if (p.y < a.top) {
        h -= a.top - p.y;
        p.y = a.top;
    }
    SetWidth(std::min(w, static_cast<int>(a.right - p.x)));
    SetHeight(std::min(h, static_cast<int>(a.bottom - p.y)));
    // A popup at the top of the work area whose window came out shorter moves down by what it
    // lost, as far as the work area's bottom: it never leaves the work area.
    if (Height() < h && p.y == a.top) p.y = std::min<int>(p.y + h - Height(), a.bottom - Height());
}

void TcxCustomPopupWindow::RunPopup(TWinControl* controlToFocus) {
    // Does nothing when already open or when the owner's window is not visible.
    if (IsOpen() || !IsOwnerVisible()) return;
    InheritOwnerFont();
    FitToContent();
    TPoint p = ComputePopupPosition();
    FitToWorkArea(p);
    {
        TFlag show(showing);
        // Listed before showing, so the hooks treat it as open while Show and SetFocus send their
        // messages.
        OpenList().push_back(this);
        FireShowing();
        SetBounds(p.x, p.y, Width(), Height());
        // Show activates a focus-taking popup; the other kind is shown without activation and
        // visible_ is set directly.
        if (takesFocus_) {
            Show();
        } else {
            visible_ = true;
            ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        }
        TWinControl* focus = controlToFocus;
        if (takesFocus_) {
            // A given control is used only if it can take the focus and is a tab stop; otherwise
            // FindNextControl's pick, else the popup itself.
            if (!(focus && focus->CanFocus() && focus->TabStop()))
                focus = FindNextControl(nullptr, true, true, true);
            if (!focus) focus = this;
        }
        focusedControl_ = focus;
        if (focus) focus->SetFocus();
        TForm* form = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
        // Topmost when the popup does not take the focus, the owner has no form, or the form is
        // itself topmost; otherwise it only goes to the top of the normal z-order.
        const bool topmost =
            !takesFocus_ || !form ||
            (form->HandleAllocated() && (GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST));
        SetWindowPos(Handle(), topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
    // Reset so a value left from the last run does not end the new loop at once.
    ModalResult = 0;
    FireShown();
    // Only a focus-taking popup with ModalLoop set blocks here; the others return at once.
    if (!takesFocus_ || !ModalLoop) return;
    // A handler may free the popup inside its own loop: the link tells.
    TcxObjectLink* link = CreateObjectLink(this);
    // Frees the link on every way out of the loop, exceptions included.
    struct TFree {
        TcxObjectLink* link;
        ~TFree() { FreeObjectLink(link); }
    } freeLink{link};
    // Ends when the popup is freed (link->Ref cleared), hidden, or the application terminates.
    while (link->Ref && Visible() && Application && !Application->Terminated()) {
        MSG msg;
        // A pending WM_SYSKEYDOWN for Enter, Alt or Space is removed before it can be dispatched.
        if (PeekMessageA(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
            (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
            PeekMessageA(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
        if (ModalResult != 0) {
            // A nonzero ModalResult closes through CloseOnModalResult when CloseQuery agrees; when
            // refused it is reset, but only if the popup still exists.
            if (CloseQuery()) {
                CloseOnModalResult();
            } else if (link->Ref) {
                ModalResult = 0;
            }
            continue;
        }
        Application->HandleMessage();
    }
}

void TcxCustomPopupWindow::ClosePopup() {
    if (!IsOpen()) return;
    {
        // closingCount stays raised through hiding and the close events, so the activation notices
        // they cause are swallowed by the hook.
        TCounter closing(closingCount);
        // Removed first, so a handler or hook reached during the close sees it closed and a nested
        // ClosePopup returns at once.
        Remove(this);
        FireClosing();
        if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
        visible_ = false;
        FireClosed();
        if (HandleAllocated()) {
            // A capture held by the popup or one of its children is released, so a hidden window
            // does not keep the mouse.
            const HWND capture = GetCapture();
            if (capture && (capture == Handle() || IsChild(Handle(), capture))) ReleaseCapture();
        }
    }
    TForm* form = ownerControl_ && Alive(ownerControl_) ? GetParentForm(ownerControl_) : nullptr;
    // When no popup is left open and the form is not the active window, the form is told to draw
    // its frame inactive.
    if (OpenList().empty() && form && form->HandleAllocated() && GetActiveWindow() != form->Handle())
        SendMessageA(form->Handle(), WM_NCACTIVATE, FALSE, 0);
    // The focus goes back to the owner when it sat on the owner's form itself.
    TWinControl* owner = OwnerWindowed(ownerControl_);
    if (takesFocus_ && Alive(owner) && form && form->HandleAllocated() && GetFocus() == form->Handle() &&
        owner->CanFocus())
        owner->SetFocus();
}

void TcxCustomPopupWindow::ClosePopupLocked() {
    // With the lock held, a WM_ACTIVATE inactive during the close returns from Deactivate at once.
    TCounter lock(closeLockCount_);
    ClosePopup();
}

void TcxCustomPopupWindow::Deactivate(HWND activated) {
    // Runs on WM_ACTIVATE inactive; a popup closing itself under the lock is left alone.
    if (closeLockCount_ > 0) return;
    auto& list = OpenList();
    // From the newest down: stops, leaving the rest open, as soon as IsChildOrPopupWindow holds
    // for a popup and the activated window; otherwise closes each enabled, unlocked popup, then
    // this one if still open.
    for (size_t i = list.size(); i-- > 0;) {
        // One close can remove several popups, so an index past the shrunken list is skipped.
        if (i >= list.size()) continue;
        TcxCustomPopupWindow* popup = list[i];
        if (activated && IsChildOrPopupWindow(popup, activated)) return;
        if (popup->HandleAllocated() && IsWindowEnabled(popup->Handle()) && popup->closeLockCount_ == 0)
            popup->ClosePopup();
    }
    if (IsOpen()) ClosePopup();
}

void TcxCustomPopupWindow::SetFocusedControl(TWinControl* control) {
    // The counter is held only for the base call.
    TCounter closing(closingCount);
    TcxPopupWindow::SetFocusedControl(control);
}

void TcxCustomPopupWindow::CreateHandle() {
    // A window that exists already is kept.
    if (handle_) return;
    const bool listed = IsOpen();
    // Listed while its window is made, so the hooks treat that window's messages as an open
    // popup's; TUnlist takes it out again on any exit unless it was listed before.
    if (!listed) OpenList().push_back(this);
    struct TUnlist {
        TcxCustomPopupWindow* popup;
        bool listed;
        ~TUnlist() {
            if (!listed) Remove(popup);
        }
    } unlist{this, listed};
    TForm* form = ownerControl_ ? GetParentForm(ownerControl_) : nullptr;
    if (takesFocus_) {
        // The parent of a WS_POPUP window is its owner: the owner's form, or the application
        // window when there is no form.
        HWND parent = form ? form->Handle() : (Application ? Application->Handle() : nullptr);
        DWORD exStyle = 0;
        // Topmost only when asked and the owner's form, if any, is topmost as well.
        if (topMost_ && (!form || (GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST)))
            exStyle |= WS_EX_TOPMOST;
        CreateWindowHandle(WS_POPUP | WS_CLIPCHILDREN, exStyle, parent, BoundsRect());
    } else {
        // WS_EX_TOOLWINDOW keeps the window off the taskbar.
        CreateWindowHandle(WS_CHILD | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, GetSharedMessageWindow()->Handle(),
                           BoundsRect());
        // Detached: it shows on the desktop and is never activated.
        ::SetParent(handle_, nullptr);
    }
}

void TcxCustomPopupWindow::KeyDown(WORD& key, TShiftState shift) {
    // Escape first only frees a mouse capture held in the popup, zeroing the key so it goes no
    // further; the next Escape reaches the base.
    if (key == VK_ESCAPE && IsOpen() && HandleAllocated()) {
        const HWND capture = GetCapture();
        if (capture && (capture == Handle() || IsChild(Handle(), capture))) {
            ReleaseCapture();
            key = 0;
            return;
        }
    }
    TcxPopupWindow::KeyDown(key, shift);
}

bool TcxCustomPopupWindow::IsShortCut(WORD key, TShiftState shift) {
    if (TcxPopupWindow::IsShortCut(key, shift)) return true;
    TForm* form = ownerControl_ && Alive(ownerControl_) ? GetParentForm(ownerControl_) : nullptr;
    // form != this keeps a popup that is its owner's form from asking itself twice.
    return form && form != this && form->IsShortCut(key, shift);
}

void TcxCustomPopupWindow::CalculateViewInfo() {
    TcxContainerViewInfo& info = *viewInfo_;
    const TcxContainerStyle& style = *style_;
    info.UsesTheme = false;
    info.SkinPainter = style.LookAndFeel().SkinPainter();
    info.StateSet = TcxContainerState{cstNormal};
    const TcxContainerBorderStyle border = style.BorderStyle();
    // UltraFlat and Office11 borders are drawn as a single line in the button-shadow colour.
    const bool flatLook = border == cbsUltraFlat || border == cbsOffice11;
    info.FrameStyle = flatLook ? cbsSingle : border;
    // A skin painter always gets a frame 1 pixel wide and the skin's edit border colour.
    info.FrameWidth = info.SkinPainter ? 1 : GetContainerBorderWidth(info.FrameStyle);
    info.FrameSides = style.Edges();
    info.DropShadow = style.Shadow();
    if (info.SkinPainter)
        info.FrameColor = info.SkinPainter->GetEditBorderColor(false);
    else
        info.FrameColor = flatLook ? TColor(clBtnShadow) : style.BorderColor();
    info.FillColor = style.GetColor();
    const TRect client = GetClientRect();
    info.OuterRect = client;
    // A frame style of cbsNone without a skin insets nothing.
    const int width = info.FrameStyle == cbsNone && !info.SkinPainter ? 0 : info.FrameWidth;
    const TcxBorders edges = info.FrameSides;
    // Only the listed edges are inset; e.g. client (0,0)-(200,100), width 1 and all four edges
    // give (1,1)-(199,99) before the shadow.
    TRect inner{client.left + (edges.Contains(bLeft) ? width : 0), client.top + (edges.Contains(bTop) ? width : 0),
                client.right - (edges.Contains(bRight) ? width : 0),
                client.bottom - (edges.Contains(bBottom) ? width : 0)};
    // The shadow takes cxShadowSize from the right and bottom only.
    if (info.DropShadow) {
        inner.right -= cxShadowSize;
        inner.bottom -= cxShadowSize;
    }
    // Clamped so a window too small for its frame gives an empty rectangle, not an inverted one.
    inner.right = std::max(inner.right, inner.left);
    inner.bottom = std::max(inner.bottom, inner.top);
    info.InnerRect = inner;
    info.ContentRect = inner;
}

void TcxCustomPopupWindow::AdjustClientRect(TRect& rect) {
    // Recomputed from the current size, so children are placed inside the current ContentRect.
    CalculateViewInfo();
    rect = viewInfo_->ContentRect;
}

void TcxCustomPopupWindow::DoMouseEnter(TControl* control) {
    if (OnMouseEnter) OnMouseEnter(control);
}

void TcxCustomPopupWindow::DoMouseLeave(TControl* control) {
    if (OnMouseLeave) OnMouseLeave(control);
}

void TcxCustomPopupWindow::PaintWindow(HDC dc) {
    // Recomputed at each paint, so a resize or style change shows without a separate notice.
    CalculateViewInfo();
    TCanvas canvas;
    canvas.SetHandle(dc);
    {
        TcxCanvas cx(&canvas);
        viewInfo_->DrawOn(cx);
    }
    // The canvas is detached from the DC before it goes out of scope; the child controls paint
    // after the frame.
    canvas.SetHandle(nullptr);
    PaintControls(dc);
}

LRESULT TcxCustomPopupWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // For WM_ACTIVATE inactive, lParam is the window gaining activation; the message then
            // goes to TForm's handler, past TcxPopupWindow's.
            Deactivate(reinterpret_cast<HWND>(lParam));
            return TForm::WndProc(message, wParam, lParam);
        }
        return TcxPopupWindow::WndProc(message, wParam, lParam);
    case WM_ACTIVATEAPP:
        // Answered 0 and not passed on.
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 tells Windows the background is erased, so it is left to the paint.
        if (!ErasesBackground()) return 1;
        return TcxPopupWindow::WndProc(message, wParam, lParam);
    case CM_CLOSEPOPUPWINDOW: {
        // Closes under the lock, then sends the owner a WM_SETFOCUS notice directly.
        ClosePopupLocked();
        TWinControl* owner = OwnerWindowed(ownerControl_);
        if (Alive(owner) && owner->HandleAllocated()) SendMessageA(owner->Handle(), WM_SETFOCUS, 0, 0);
        return 0;
    }
    case CM_SHOWPOPUPWINDOW:
        RunPopup(focusedControl_);
        return 0;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // The base handles the message first; the control named in lParam, or the popup itself, is
        // then reported.
        const LRESULT result = TcxPopupWindow::WndProc(message, wParam, lParam);
        auto* control = reinterpret_cast<TControl*>(lParam);
        if (!control) control = this;
        if (message == CM_MOUSEENTER)
            DoMouseEnter(control);
        else
            DoMouseLeave(control);
        return result;
    }
    default:
        return TcxPopupWindow::WndProc(message, wParam, lParam);
    }
}
