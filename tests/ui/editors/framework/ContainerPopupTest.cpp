// The editors' popup window as real windows: an owner button on a form, popups opened from it,
// the message hooks seen through posted and sent messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/MouseInput.h"
#include "tests/ui/core/PaintSurface.h"
#include "ui/core/WindowServices.h"
#include "ui/editors/framework/ContainerPopup.h"

namespace {

class TTestPopup : public TcxCustomPopupWindow {
public:
    explicit TTestPopup(TControl* owner, std::vector<std::string>* log = nullptr, const char* name = "popup")
        : TcxCustomPopupWindow(owner), log_(log), name_(name) {
        SetBounds(0, 0, 120, 80);
        if (log_) {
            OnPopupShowing = [this](TObject*) { Log("showing"); };
            OnPopupShown = [this](TObject*) { Log("shown"); };
            OnPopupClosing = [this](TObject*) { Log("closing"); };
            OnPopupClosed = [this](TObject*) { Log("closed"); };
        }
    }
    // Where the popup places its children.
    TRect Content() {
        // Starts from the full client rectangle and lets the popup's own AdjustClientRect cut its
        // frame away, so the frame test can compare the result with the inset it expects for each
        // border style.
        TRect r = GetClientRect();
        AdjustClientRect(r);
        return r;
    }
    // The answer SwallowsClosingClick gives, chosen per case by the click test.
    bool swallows = false;
    bool SwallowsClosingClick(HWND, UINT, TPoint, TShiftState) override { return swallows; }
    // The answer AdjustsToWorkArea gives; FitToWorkArea only shrinks the window when this is true,
    // as the last check of the work-area test shows.
    bool adjusts = false;
    bool AdjustsToWorkArea() override { return adjusts; }
    // The window's height comes out as a whole number of these (a list shows whole items).
    int heightStep = 1;
    // Integer division rounds the height down to a multiple of heightStep: with a step of 50, a
    // height of 320 becomes 300 and 560 becomes 550. In the constructor heightStep is already 1,
    // so the first 80 is kept as it is.
    void SetBounds(int left, int top, int width, int height) override {
        TcxCustomPopupWindow::SetBounds(left, top, width, height / heightStep * heightStep);
    }

private:
    // Called only from the handlers the constructor sets when a log is given, so log_ is never
    // null here. The vector is not owned and must outlive the popup.
    void Log(const char* what) { log_->push_back(name_ + " " + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

// Logs the messages the form's window gets, by kind.
class TLoggedForm : public THostForm {
public:
    // Keeps the window procedure the form already had and chains to it after logging, so the form
    // behaves as before. Only WM_NCACTIVATE and WM_SYSKEYDOWN are recorded, with their wParam. A
    // message swallowed before the form's WindowProc runs leaves no entry, which is how the tests
    // see what the popup hooks drop.
    TLoggedForm() {
        TWndMethod saved = WindowProc;
        WindowProc = [this, saved](TMessage& m) {
            if (m.Msg == WM_NCACTIVATE || m.Msg == WM_SYSKEYDOWN) log.push_back({m.Msg, m.WParam});
            saved(m);
        };
    }
    struct Entry {
        UINT msg;
        WPARAM wParam;
    };
    std::vector<Entry> log;
    // Counts the entries that match both the message and the wParam; each bool comparison adds 0
    // or 1.
    int Count(UINT msg, WPARAM wParam) const {
        int n = 0;
        for (const Entry& e : log)
            n += e.msg == msg && e.wParam == wParam;
        return n;
    }
};

class ContainerPopupTest : public testing::Test {
protected:
    // Declared before the buttons, so the form exists when they are created with it as their
    // owner.
    TLoggedForm form;
    TButton* owner = new TButton(&form);
    TButton* secondOwner = new TButton(&form);
    std::vector<std::string> log;

    void SetUp() override {
        // The two buttons lie far apart (x 10 and x 250), so a click at the centre of one never
        // lands on the other.
        owner->SetBounds(10, 10, 80, 24);
        owner->SetParent(&form);
        secondOwner->SetBounds(250, 10, 80, 24);
        secondOwner->SetParent(&form);
        form.Show();
        // Every test starts with the form active and its messages drained; the caption and
        // activation tests depend on this.
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
    void TearDown() override {
        // Closes from the last index down and reads the count again each time, because each close
        // lowers it.
        while (OpenPopupCount() > 0)
            OpenPopup(OpenPopupCount() - 1)->ClosePopup();
        PumpMessages();
    }
    // OwnerBounds is the button's rectangle in the form's coordinates, which is why OwnerParent is
    // the form. With loop set, RunPopup returns only once the popup has closed; the tests that
    // check IsOpen right after Open rely on this.
    void Open(TTestPopup& popup, TButton* from, bool loop = false) {
        popup.OwnerParent = &form;
        popup.OwnerBounds = from->BoundsRect();
        popup.ModalLoop = loop;
        popup.RunPopup(nullptr);
    }
};

TEST_F(ContainerPopupTest, OpensWithEventsInOrderAndFocusOnTheFirstTabStop) {
    TTestPopup popup(owner, &log);
    // This button is not a tab stop, so the expected focus skips it and falls on the second
    // button, the first tab stop.
    auto* plain = new TButton(&popup);
    plain->SetTabStop(false);
    plain->SetParent(&popup);
    auto* first = new TButton(&popup);
    first->SetBounds(0, 30, 60, 20);
    first->SetParent(&popup);
    Open(popup, owner);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_TRUE(IsWindowVisible(popup.Handle()));
    EXPECT_EQ(popup.FocusedControl(), first);
    EXPECT_EQ(GetFocus(), first->Handle());
    // Below the owner.
    EXPECT_EQ(popup.Top(), owner->ClientToScreen(TPoint{0, 0}).y + owner->Height());
    // The log at the end holds one showing/shown pair, so this second call fires no events.
    popup.RunPopup(nullptr); // open already: nothing
    popup.ClosePopup();
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_FALSE(IsWindowVisible(popup.Handle()));
    EXPECT_EQ(log,
              (std::vector<std::string>{"popup showing", "popup shown", "popup closing", "popup closed"}));
}

TEST_F(ContainerPopupTest, RequestedControlTakesTheFocus) {
    TTestPopup popup(owner);
    auto* first = new TButton(&popup);
    first->SetParent(&popup);
    auto* second = new TButton(&popup);
    second->SetBounds(0, 30, 60, 20);
    second->SetParent(&popup);
    popup.OwnerParent = &form;
    popup.OwnerBounds = owner->BoundsRect();
    popup.ModalLoop = false;
    // Both buttons are tab stops; passing the second one makes it take the focus instead of the
    // first tab stop.
    popup.RunPopup(second);
    EXPECT_EQ(popup.FocusedControl(), second);
    EXPECT_EQ(GetFocus(), second->Handle());
}

TEST_F(ContainerPopupTest, HiddenOwnerOpensNothing) {
    TTestPopup popup(owner);
    // With its owner hidden, RunPopup returns without showing the popup.
    owner->SetVisible(false);
    Open(popup, owner);
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(ContainerPopupTest, ModalResultClosesWhenCloseQueryAgrees) {
    // Runs once with the query agreeing and once refusing. In both cases the popup must end up
    // closed and the query asked once.
    for (bool agree : {true, false}) {
        SCOPED_TRACE(agree);
        TTestPopup popup(owner, &log);
        int queries = 0;
        popup.OnCloseQuery = [&](TObject*, bool& canClose) {
            ++queries;
            canClose = agree;
        };
        // Replaces the logging handler. It sets ModalResult, which asks OnCloseQuery, and posts a
        // close for the case where the query refuses and the modal loop would otherwise go on.
        popup.OnPopupShown = [&](TObject*) {
            popup.ModalResult = mrOk;
            // Ends the loop when the popup stays open.
            popup.PostClose();
        };
        Open(popup, owner, true);
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_EQ(queries, 1);
        // When the query refuses, ModalResult goes back to 0, and the posted close ends the popup
        // without asking a second time.
        EXPECT_EQ(popup.ModalResult, agree ? mrOk : 0);
        // In the agreeing case the posted close is still queued; it is drained here while the
        // popup still exists, before the popup is destroyed at the end of the iteration.
        PumpMessages();
    }
}

// Frees a popup when its message arrives.
class TPopupKiller : public TcxMessageWindow {
public:
    // Not owned until the message arrives; after the delete it is reset to null so the test can
    // see that the delete ran.
    TTestPopup* victim = nullptr;

protected:
    void WndProc(TMessage& message) override {
        // WM_APP is handled and not passed on; every other message goes to the base window.
        if (message.Msg == WM_APP) {
            delete victim;
            victim = nullptr;
            return;
        }
        TcxMessageWindow::WndProc(message);
    }
};

TEST_F(ContainerPopupTest, PopupFreedInsideItsLoopEndsTheLoop) {
    TPopupKiller killer;
    killer.victim = new TTestPopup(owner);
    // The post is dispatched by the popup's own modal loop, so the popup is deleted while RunPopup
    // is still running for it. The test expects the loop to end and no popup to remain registered
    // as open.
    killer.victim->OnPopupShown = [&](TObject*) { PostMessageA(killer.Handle(), WM_APP, 0, 0); };
    Open(*killer.victim, owner, true);
    EXPECT_EQ(killer.victim, nullptr);
    EXPECT_EQ(OpenPopupCount(), 0);
}

TEST_F(ContainerPopupTest, HidingTheOwnerClosesItsPopupAndTheLaterOnesLastFirst) {
    TTestPopup first(owner, &log, "first");
    TTestPopup second(secondOwner, &log, "second");
    TTestPopup third(owner, &log, "third");
    // Without focus, opening one popup does not activate it, so the three can be open together.
    for (TTestPopup* popup : {&first, &second, &third})
        popup->SetTakesFocus(false);
    Open(first, owner);
    Open(second, secondOwner);
    Open(third, owner);
    ASSERT_EQ(OpenPopupCount(), 3);
    // Drops the showing/shown entries so that only the closes are compared.
    log.clear();
    // Hides the window directly. Third is closed too even though its own owner stays visible,
    // because it was opened after second; first, opened earlier, stays open.
    ShowWindow(secondOwner->Handle(), SW_HIDE);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(third.IsOpen());
    EXPECT_EQ(log,
              (std::vector<std::string>{"third closing", "third closed", "second closing", "second closed"}));
}

TEST_F(ContainerPopupTest, PopupWithoutFocusNeverTakesTheForeground) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    Open(popup, owner);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(popup.Handle()));
    // The parent is the desktop while the style still carries WS_CHILD, so the form keeps both the
    // activation and the foreground.
    EXPECT_EQ(GetAncestor(popup.Handle(), GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(GetWindowLongA(popup.Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetActiveWindow(), form.Handle());
    EXPECT_NE(GetForegroundWindow(), popup.Handle());
}

TEST_F(ContainerPopupTest, SystemKeysOtherThanPagingArrowsAndF4AreDropped) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    Open(popup, owner);
    for (WPARAM key : {WPARAM(VK_TAB), WPARAM(VK_DOWN), WPARAM(VK_F4), WPARAM(VK_PRIOR), WPARAM('X')})
        PostMessageA(form.Handle(), WM_SYSKEYDOWN, key, 0x20000000);
    PumpMessages();
    // Tab and the letter key are dropped; the arrow key, F4 and the paging key reach the form once
    // each.
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, VK_TAB), 0);
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, 'X'), 0);
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, VK_DOWN), 1);
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, VK_F4), 1);
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, VK_PRIOR), 1);
    popup.ClosePopup();
    // With the popup closed, the same key is no longer dropped.
    PostMessageA(form.Handle(), WM_SYSKEYDOWN, VK_TAB, 0x20000000);
    PumpMessages();
    EXPECT_EQ(form.Count(WM_SYSKEYDOWN, VK_TAB), 1);
}

TEST_F(ContainerPopupTest, OwnersFormKeepsAnActiveCaptionWhileItsPopupIsOpen) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    Open(popup, owner);
    form.log.clear();
    // The deactivation is answered with 1 yet never reaches the form's WindowProc, so the caption
    // stays drawn as active.
    EXPECT_EQ(SendMessageA(form.Handle(), WM_NCACTIVATE, FALSE, 0), 1);
    EXPECT_EQ(form.Count(WM_NCACTIVATE, FALSE), 0);
    // The window procedure is the form's own again.
    EXPECT_EQ(FindControl(form.Handle()), &form);
    popup.ClosePopup();
    form.log.clear();
    // After the close, the same message reaches the form again.
    SendMessageA(form.Handle(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(form.Count(WM_NCACTIVATE, FALSE), 1);
}

TEST_F(ContainerPopupTest, PopupClosedWhileItsOwnersFormIsInactiveLeavesTheCaptionInactive) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    Open(popup, owner);
    THostForm other;
    other.SetBounds(600, 60, 100, 80);
    other.Show();
    // Activating another form while the popup is open: the test expects the owner's form to be
    // told nothing at that moment.
    SetActiveWindow(other.Handle());
    PumpMessages();
    ASSERT_EQ(GetActiveWindow(), other.Handle());
    // The deactivation of the owner's form was swallowed while the popup was open...
    EXPECT_EQ(form.Count(WM_NCACTIVATE, FALSE), 0);
    form.log.clear();
    popup.ClosePopup();
    // ...so closing it draws the caption inactive again.
    EXPECT_EQ(form.Count(WM_NCACTIVATE, FALSE), 1);
    // Gives the activation back to the form so later steps start from an active form.
    SetActiveWindow(form.Handle());
    PumpMessages();
}

TEST_F(ContainerPopupTest, FitToWorkAreaKeepsThePopupInside) {
    // The work area spans y 40 to 600 (560 high) and x 0 to 800. Each case states the point and
    // size given and the point and size expected. For example, at y 560 with height 80 the popup
    // keeps its top and is cut to 600 - 560 = 40. At x -30 the popup moves to 0 and its width
    // drops by 30 to 90.
    static const TRect area{0, 40, 800, 600};
    // The previous source is kept and restored at the end. EXPECT failures do not leave the test,
    // so the restore always runs.
    TWorkAreaSource previous = SetWorkAreaSource([](TPoint) { return area; });
    const struct {
        const char* name;
        TPoint p;
        TSize size;
        TPoint expectedP;
        TSize expectedSize;
        int heightStep = 1;
    } cases[] = {
        {"inside", {100, 100}, {120, 80}, {100, 100}, {120, 80}},
        {"below the bottom", {100, 560}, {120, 80}, {100, 560}, {120, 40}},
        {"past the right", {760, 100}, {120, 80}, {760, 100}, {40, 80}},
        {"left of the area", {-30, 100}, {120, 80}, {0, 100}, {90, 80}},
        {"above the area", {100, 10}, {120, 80}, {100, 40}, {120, 50}},
        {"taller than the area, at its top", {100, 40}, {120, 700}, {100, 40}, {120, 560}},
        {"shorter than set, at the top", {100, 40}, {120, 700}, {100, 50}, {120, 550}, 50},
        {"shorter than set, lower down", {100, 300}, {120, 320}, {100, 300}, {120, 300}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestPopup popup(owner);
        popup.adjusts = true;
        popup.SetBounds(0, 0, c.size.cx, c.size.cy);
        // Set after SetBounds so the starting height is not rounded: with a step of 50, 320 would
        // already become 300 here. Each case's starting height is kept, and the rounding applies
        // only inside FitToWorkArea. In the top case, 560 rounds to 550 and the top moves to 50 so
        // that the bottom stays at 600.
        popup.heightStep = c.heightStep;
        TPoint p = c.p;
        popup.FitToWorkArea(p);
        EXPECT_EQ(p.x, c.expectedP.x);
        EXPECT_EQ(p.y, c.expectedP.y);
        EXPECT_EQ(popup.Width(), c.expectedSize.cx);
        EXPECT_EQ(popup.Height(), c.expectedSize.cy);
    }
    TTestPopup popup(owner);
    // adjusts stays false, so the 700-high popup, taller than the 560 area, keeps its height.
    popup.SetBounds(0, 0, 120, 700);
    TPoint p{100, 40};
    popup.FitToWorkArea(p);
    EXPECT_EQ(popup.Height(), 700); // not asked to adjust
    SetWorkAreaSource(previous);
}

// Real input and what it brings: the mouse hook sees only input that comes from the devices. What
// is queued is taken at least once, however late this thread comes to run.
void SendMouseAndPump(DWORD flags, TPoint at) {
    // Pumps every 5 ms for at least 60 ms. The do-while pumps at least once even if the thread
    // runs late, and the unsigned subtraction still gives the elapsed time across a tick-count
    // wraparound.
    SendMouseInput(flags, at);
    const DWORD start = GetTickCount();
    do {
        PumpMessages();
        Sleep(5);
    } while (GetTickCount() - start < 60);
}

void ClickAt(TPoint at) {
    // Moves the pointer first, so the hook sees it over the target before the button goes down and
    // up.
    SendMouseAndPump(0, at);
    SendMouseAndPump(MOUSEEVENTF_LEFTDOWN, at);
    SendMouseAndPump(MOUSEEVENTF_LEFTUP, at);
}

TPoint CentreOf(TWinControl* control) {
    // The centre in screen coordinates, which is what the input functions expect.
    return control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
}

TEST_F(ContainerPopupTest, ClicksCloseThePopupAndReachTheirTargetUnlessSwallowed) {
    // Each case gives the popup's kind, whether it swallows the closing click, where to click, and
    // what must follow. A click on the owner always closes the popup and reaches the owner, even
    // when swallowing. A swallowed click elsewhere closes the popup but never reaches the other
    // button, and a click inside keeps the popup open.
    int ownerClicks = 0, otherClicks = 0;
    owner->OnClick = [&](TObject*) { ++ownerClicks; };
    secondOwner->OnClick = [&](TObject*) { ++otherClicks; };
    const struct {
        const char* name;
        bool takesFocus;
        bool swallows;
        std::function<TPoint(TTestPopup&)> where;
        bool staysOpen;
        int ownerClicks;
        int otherClicks;
    } cases[] = {
        {"on the owner", false, false, [&](TTestPopup&) { return CentreOf(owner); }, false, 1, 0},
        {"on the owner, swallowing", false, true, [&](TTestPopup&) { return CentreOf(owner); }, false, 1, 0},
        {"on the owner, focused popup", true, false, [&](TTestPopup&) { return CentreOf(owner); }, false, 1,
         0},
        {"elsewhere on the form", false, false, [&](TTestPopup&) { return CentreOf(secondOwner); }, false, 0,
         1},
        {"elsewhere, swallowed", false, true, [&](TTestPopup&) { return CentreOf(secondOwner); }, false, 0,
         0},
        {"inside the popup", false, false, [&](TTestPopup& p) { return CentreOf(&p); }, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ownerClicks = otherClicks = 0;
        TTestPopup popup(owner);
        popup.SetTakesFocus(c.takesFocus);
        popup.swallows = c.swallows;
        Open(popup, owner);
        PumpMessages();
        ASSERT_TRUE(popup.IsOpen());
        // where takes the popup because the inside case needs this iteration's window.
        ClickAt(c.where(popup));
        EXPECT_EQ(popup.IsOpen(), c.staysOpen);
        EXPECT_EQ(ownerClicks, c.ownerClicks);
        EXPECT_EQ(otherClicks, c.otherClicks);
        // Closes and gives the activation back to the form so the next case starts the same way.
        popup.ClosePopup();
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
}

TEST_F(ContainerPopupTest, ApplicationDeactivationClosesPopupsWithoutFocus) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    Open(popup, owner);
    // Sent straight to the form: an application deactivation closes a popup that does not take the
    // focus.
    SendMessageA(form.Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(popup.IsOpen());
}

TEST_F(ContainerPopupTest, PostedCloseAndReopenMessages) {
    TTestPopup popup(owner, &log);
    popup.SetTakesFocus(false);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    popup.OwnerParent = &form;
    popup.OwnerBounds = owner->BoundsRect();
    popup.ModalLoop = false;
    popup.RunPopup(inner);
    // The close is only posted, so the popup is still open until the queue is pumped.
    popup.PostClose();
    EXPECT_TRUE(popup.IsOpen());
    PumpMessages();
    EXPECT_FALSE(popup.IsOpen());
    // The posted show message reopens it, and FocusedControl is again the control first given to
    // RunPopup.
    PostMessageA(popup.Handle(), CM_SHOWPOPUPWINDOW, 0, 0);
    PumpMessages();
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.FocusedControl(), inner);
    // A change of kind while open closes the popup and opens it again as the other kind.
    log.clear();
    // Changing the kind while open closes and reopens the popup, with all four events. Afterwards
    // the window no longer has the child style, which a popup without focus has.
    popup.SetTakesFocus(true);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_FALSE(GetWindowLongA(popup.Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(log,
              (std::vector<std::string>{"popup closing", "popup closed", "popup showing", "popup shown"}));
}

TEST_F(ContainerPopupTest, FocusedPopupClosesWhenAnotherWindowIsActivated) {
    TTestPopup popup(owner);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    Open(popup, owner);
    PumpMessages();
    // A popup that takes focus becomes the active window itself; activating any other window then
    // closes it.
    ASSERT_EQ(GetActiveWindow(), popup.Handle());
    // The owner's form is activated: the popup loses the activation and closes.
    SetActiveWindow(form.Handle());
    PumpMessages();
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_FALSE(IsWindowVisible(popup.Handle()));
}

TEST_F(ContainerPopupTest, FrameIsPaintedFromTheStyleAroundTheContent) {
    // With w 120 and h 80, a single border insets the content by 1 and a thick one by 2. A shadow
    // adds 3 more on the right and bottom, so the content ends at 116 and 76.
    const COLORREF frame = RGB(200, 0, 0), face = RGB(0, 150, 0);
    const int w = 120, h = 80;
    const struct {
        const char* name;
        TcxContainerBorderStyle border;
        bool shadow;
        TRect content;
    } cases[] = {
        {"none", cbsNone, false, {0, 0, w, h}},
        {"single", cbsSingle, false, {1, 1, w - 1, h - 1}},
        {"thick", cbsThick, false, {2, 2, w - 2, h - 2}},
        {"single with a shadow", cbsSingle, true, {1, 1, w - 4, h - 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestPopup popup(owner);
        popup.SetTakesFocus(false);
        popup.Style().SetBorderStyle(c.border);
        popup.Style().SetBorderColor(static_cast<TColor>(frame));
        popup.Style().SetColor(static_cast<TColor>(face));
        popup.Style().SetShadow(c.shadow);
        Open(popup, owner);
        PumpMessages();
        EXPECT_EQ(popup.Content(), c.content);
        EXPECT_EQ(popup.ViewInfo().ContentRect, c.content);
        // The window's own picture, as it paints itself.
        TPaintSurface surface(w, h, RGB(255, 255, 255));
        SendMessageA(popup.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.DC()), PRF_CLIENT);
        const TRect& in = c.content;
        EXPECT_EQ(surface.At(in.left, in.top), face);
        EXPECT_EQ(surface.At(in.right - 1, in.bottom - 1), face);
        EXPECT_EQ(surface.At(w / 2, h / 2), face);
        // Only bordered cases have a frame. The two corner checks take the pixel just outside the
        // content's top-left and bottom-right corners.
        if (in.left > 0) {
            EXPECT_EQ(surface.At(0, h / 2), frame);
            EXPECT_EQ(surface.At(w / 2, 0), frame);
            EXPECT_EQ(surface.At(in.left - 1, in.top - 1), frame);
            EXPECT_EQ(surface.At(in.right, in.bottom), frame);
        }
        if (c.shadow) {
            // The shadow fills the last column and the last row.
            EXPECT_EQ(surface.At(w - 1, h / 2), Sys(clBtnShadow));
            EXPECT_EQ(surface.At(w / 2, h - 1), Sys(clBtnShadow));
        }
        // And on the screen.
        HDC screen = GetDC(popup.Handle());
        // GetPixel returns a COLORREF; the mask keeps the three bytes that hold the colour before
        // comparing.
        EXPECT_EQ(GetPixel(screen, w / 2, h / 2) & 0xFFFFFF, face);
        if (in.left > 0) {
            EXPECT_EQ(GetPixel(screen, 0, h / 2) & 0xFFFFFF, frame);
        }
        ReleaseDC(popup.Handle(), screen);
        popup.ClosePopup();
    }
}

TEST_F(ContainerPopupTest, MouseEnterAndLeaveNameTheControlOrThePopup) {
    TTestPopup popup(owner);
    popup.SetTakesFocus(false);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    std::vector<std::pair<std::string, TObject*>> seen;
    popup.OnMouseEnter = [&](TObject* sender) { seen.emplace_back("enter", sender); };
    popup.OnMouseLeave = [&](TObject* sender) { seen.emplace_back("leave", sender); };
    Open(popup, owner);
    // A real mouse move and leave sent to the popup report the popup itself as the sender.
    SendMessageA(popup.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(60, 70));
    SendMessageA(popup.Handle(), WM_MOUSELEAVE, 0, 0);
    // CM_MOUSEENTER carries the control in lParam and reports it; CM_MOUSELEAVE with 0 reports the
    // popup.
    popup.Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(inner));
    popup.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, TObject*>>{
                        {"enter", &popup}, {"leave", &popup}, {"enter", inner}, {"leave", &popup}}));
}

TEST_F(ContainerPopupTest, ShortcutsOfThePopupThenOfTheOwnersForm) {
    // asked records who was offered each key, in order. 'P' is taken by the popup, so the form is
    // never asked. 'F' goes on to the form, which takes it. 'N' is taken by neither and reaches
    // the focused button.
    const struct {
        WORD key;
        bool popupTakes, formTakes;
        const char* asked;
    } cases[] = {
        {'P', true, false, "popup "},
        {'F', false, true, "popup form "},
        {'N', false, false, "popup form "},
    };
    TTestPopup popup(owner);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    std::string asked;
    popup.OnShortCut = [&](TObject*, WORD key, TShiftState, bool& handled) {
        asked += "popup ";
        handled = key == 'P';
    };
    form.OnShortCut = [&](TObject*, WORD key, TShiftState, bool& handled) {
        asked += "form ";
        handled = key == 'F';
    };
    Open(popup, owner);
    PumpMessages();
    ASSERT_EQ(GetFocus(), inner->Handle());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        asked.clear();
        int reached = 0;
        // Reassigned each time so that reached counts only this case's key.
        inner->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++reached; };
        // A key for the focused control on the popup: the shortcuts are asked before it.
        PostMessageA(inner->Handle(), WM_KEYDOWN, c.key, 0);
        PumpMessages();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(reached, c.popupTakes || c.formTakes ? 0 : 1);
    }
    // The handler captures the local asked, which dies before the fixture's form, so it is removed
    // here.
    form.OnShortCut = nullptr;
}

TEST_F(ContainerPopupTest, EscapeOnAPopupHoldingTheCaptureOnlyReleasesIt) {
    TTestPopup popup(owner);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    int reached = 0;
    inner->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++reached; };
    Open(popup, owner);
    PumpMessages();
    // The popup previews its controls' keys: Escape takes the capture away first.
    SetCapture(inner->Handle());
    SendMessageA(inner->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    // The key only takes the capture away: the button's handler does not run and the popup stays
    // open.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(popup.IsOpen());
    // Without the capture the key goes on to the control.
    SendMessageA(inner->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(reached, 1);
}

TEST_F(ContainerPopupTest, OpeningAndClosingAFocusedPopupTellsNoFormOfActivation) {
    std::string notices;
    // Records activation and deactivation as name+ and name-. The name pointers are string
    // literals, so they outlive the handlers.
    auto noticeOf = [&notices](TForm& f, const char* name) {
        f.OnActivate = [&notices, name](TObject*) { notices += std::string(name) + "+ "; };
        f.OnDeactivate = [&notices, name](TObject*) { notices += std::string(name) + "- "; };
    };
    TTestPopup popup(owner);
    auto* inner = new TButton(&popup);
    inner->SetParent(&popup);
    THostForm other;
    other.SetLeft(700);
    noticeOf(form, "form");
    noticeOf(popup, "popup");
    noticeOf(other, "other");
    // Starts with the focus on the form's button, so the form is the focused form.
    owner->SetFocus();
    PumpMessages();
    ASSERT_EQ(Screen().FocusedForm(), &form);
    // The focus goes into the popup and back to the owner's form: both moves are held back.
    Open(popup, owner);
    PumpMessages();
    ASSERT_EQ(GetFocus(), inner->Handle());
    EXPECT_EQ(Screen().FocusedForm(), &popup);
    popup.ClosePopup();
    PumpMessages();
    EXPECT_EQ(Screen().FocusedForm(), &form);
    // The focus went from the form into the popup and back again, yet no form was told of
    // activation or deactivation.
    EXPECT_EQ(notices, "");
    // The same moves between forms without a popup are told.
    notices.clear();
    other.Show();
    PumpMessages();
    owner->SetFocus();
    PumpMessages();
    // The same kind of move between two plain forms is told: each form's deactivation comes before
    // the next form's activation.
    EXPECT_EQ(notices, "form- other+ other- form+ ");
}

} // namespace
