// The container as a real child window on a form, with an inner control over the system's EDIT
// class and two neighbours, driven by sent and posted messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/MenuWatch.h"
#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/KeyHeld.h"
#include "tests/ui/core/PaintSurface.h"
#include "ui/core/ThemeBinding.h"
#include "ui/editors/framework/Container.h"
#include "ui/editors/framework/InnerListBox.h"

namespace {

// A platform control over the system's EDIT window that logs every message reaching it.
class TLoggingEdit : public TWinControl {
public:
    // Owner is nullptr, so the form does not free these objects; their unique_ptr or scope does.
    // The control takes part in tab order and starts at the given bounds before it joins its
    // parent.
    TLoggingEdit(TWinControl* parent, int left, int top, int width, int height) : TWinControl(nullptr) {
        SetTabStop(true);
        SetBounds(left, top, width, height);
        SetParent(parent);
        // The window is made at once only when the parent already has one. CreateHandle asks
        // Parent()->Handle(), so calling Handle() earlier would force the parent's window into
        // being; otherwise the window comes later, when something asks for it.
        if (parent->HandleAllocated()) Handle();
    }
    // DestroyHandle runs here, while the object is still a TLoggingEdit, so this class's
    // DestroyWindowHandle runs and puts the EDIT procedure back. From the base destructor the
    // virtual call would no longer reach this class.
    ~TLoggingEdit() override {
        Destroying();
        DestroyHandle();
    }
    // Every message this window's procedure received, in arrival order and with repeats, so Count
    // can tell one delivery from two.
    std::vector<UINT> log;
    // Returned for WM_KEYUP in place of EDIT's own result. Only this procedure produces it, so a
    // caller that gets 42 (or whatever a test sets) got this window's answer.
    LRESULT keyUpAnswer = 42;
    int Count(UINT message) const { return static_cast<int>(std::count(log.begin(), log.end(), message)); }
    // Reads at most 63 characters plus the terminator; Handle() makes the window first if it is
    // missing.
    std::string Text() {
        char text[64] = {};
        GetWindowTextA(Handle(), text, sizeof(text));
        return text;
    }

protected:
    // Does nothing when a window exists or no parent can hold it. The EDIT class procedure is
    // saved before the procedure is swapped, because WndProc forwards to it. handle_ and the user
    // data are set before StdWndProc is installed, so both are in place before any message arrives
    // through the new procedure.
    void CreateHandle() override {
        if (handle_ || !Parent()) return;
        HWND window = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, left_, top_, width_,
                                      height_, Parent()->Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        editProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        handle_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::StdWndProc));
    }
    // The EDIT procedure goes back before the base destroys the window, so the destruction
    // messages go to EDIT alone and never reach the WndProc of an object being torn down.
    void DestroyWindowHandle() override {
        SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
        TWinControl::DestroyWindowHandle();
    }
    // Keeps the real window on the control's bounds, leaving Z order and activation alone. Before
    // the window exists nothing moves, and CreateHandle uses the stored bounds.
    void BoundsChanged(const TRect& oldBounds) override {
        (void)oldBounds;
        if (handle_) SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Logs first, so a message counts even when EDIT ignores it.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        log.push_back(message);
        const LRESULT result = CallWindowProcA(editProc_, handle_, message, wParam, lParam);
        return message == WM_KEYUP ? keyUpAnswer : result;
    }
    using TWinControl::WndProc;

private:
    // Null until CreateHandle runs; WndProc and DestroyWindowHandle depend on a window having been
    // made.
    WNDPROC editProc_ = nullptr;
};

// A container at (20, 40) on its parent, 100 wide and 40 high; the content, border and region
// checks below rest on these sizes.
class TTestContainer : public TcxContainer {
public:
    explicit TTestContainer(TWinControl* parent) : TcxContainer(nullptr) {
        SetBounds(20, 40, 100, 40);
        SetParent(parent);
    }
    // What the inner control of an editor does with its keys.
    void InnerKeyDown(WORD& key, TShiftState shift) { KeyDown(key, shift); }
    // Counts Paint calls on the container itself.
    int painted = 0;

protected:
    void Paint() override {
        ++painted;
        TcxContainer::Paint();
    }
};

// Two colours unlike the system colours the frame and fill otherwise take, so a pixel read back
// shows which one painted it.
const TColor FocusedFrame = 0x0000FF;
const TColor HotFill = 0x00FFFF;

// Members are built in declaration order, so the three controls join the form as before,
// container, after, which is the order the Tab test walks. The inner edit is made in SetUp, after
// the container's styles are set.
class ContainerWindowTest : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TLoggingEdit> before = std::make_unique<TLoggingEdit>(&form, 20, 10, 80, 20);
    std::unique_ptr<TTestContainer> container = std::make_unique<TTestContainer>(&form);
    std::unique_ptr<TLoggingEdit> inner;
    std::unique_ptr<TLoggingEdit> after = std::make_unique<TLoggingEdit>(&form, 20, 100, 80, 20);
    // Puts the cursor at screen point (5, 5), the point the tests move back to when they mean "not
    // over the container".
    TCursorAt cursor{TPoint{5, 5}};

    void SetUp() override {
        // A single border in the window frame colour for the normal state; the focused style
        // changes only the colour. The pixel checks at column 1 read this ring.
        container->Style()->SetBorderStyle(cbsSingle);
        container->Style()->SetBorderColor(clWindowFrame);
        container->StyleFocused()->SetBorderColor(FocusedFrame);
        // Made at (0, 0), 10 x 10. SetInnerControl then lays it over the content rect, which the
        // first test checks.
        inner = std::make_unique<TLoggingEdit>(container.get(), 0, 0, 10, 10);
        // Routes the edit's keys to the container's KeyDown, as an editor's inner control would,
        // so Tab handling can be tested through the inner window.
        inner->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { container->InnerKeyDown(key, shift); };
        // An editor's inner control tells its container when the focus comes or goes.
        inner->OnEnter = inner->OnExit = [this](TObject*) { container->RefreshAtCursor(); };
        container->SetInnerControl(inner.get());
        // Shown, activated and pumped, so creation, focus and first-paint messages are handled
        // before a test begins.
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
    // The container goes first and takes the inner edit's window with it; the edit object is freed
    // afterwards. The reverse order, inner control first, is what FreedInnerControlIsForgotten
    // covers.
    void TearDown() override {
        container.reset();
        inner.reset();
    }
    // A point of the container in screen coordinates.
    TPoint At(int x, int y) { return container->ClientToScreen(TPoint{x, y}); }
    // The real cursor is moved before the message is sent, because the hot state is also checked
    // against the cursor position; a message at (1, 20) with the cursor elsewhere would disagree.
    // keys carries MK_ flags such as MK_LBUTTON.
    void MoveOver(int x, int y, WPARAM keys = 0) {
        cursor.MoveTo(At(x, y));
        SendMouse(*container, WM_MOUSEMOVE, x, y, keys);
    }
    TcxContainerState State() { return container->DrawInfo()->StateSet; }
    // The container's own picture, as printing it draws it.
    COLORREF PixelOf(int x, int y) {
        // Printing into a surface of the container's size reads only the container's own picture.
        // The inner edit's window does not draw here, and nothing on screen over the container
        // matters.
        TPaintSurface surface(container->Width(), container->Height());
        SendMessageA(container->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.DC()), PRF_CLIENT);
        return surface.At(x, y);
    }
};

TEST_F(ContainerWindowTest, InnerControlFillsTheContentAreaAndTakesColourAndFont) {
    const TRect content = container->DrawInfo()->ContentRect;
    // In the 100-wide container, column 0 is the transparent band, 1 the single border, 2 to 97
    // the content, 98 the border and 99 the band again. So left is 2 and the exclusive right is
    // 98.
    EXPECT_EQ(content.left, 2);
    EXPECT_EQ(content.right, 98);
    const TRect innerBounds = inner->BoundsRect();
    EXPECT_TRUE(EqualRect(&content, &innerBounds));
    // The inner edit takes the active style's fill and font, and a later style change reaches it
    // at once.
    EXPECT_EQ(inner->Color(), container->DrawInfo()->FillColor);
    container->Style()->SetColor(HotFill);
    EXPECT_EQ(inner->Color(), HotFill);
    container->Style()->Font()->SetSize(15);
    EXPECT_EQ(inner->Font().Size(), 15);
}

TEST_F(ContainerWindowTest, FocusLandsInTheInnerEditAndTheFrameShowsTheFocusedStyle) {
    // Column 1 is the single border ring; unfocused, it shows the normal border colour.
    EXPECT_EQ(PixelOf(1, 20), Sys(clWindowFrame));
    container->SetFocus();
    EXPECT_EQ(GetFocus(), inner->Handle());
    EXPECT_TRUE(container->Focused());
    EXPECT_TRUE(State().Contains(cstFocused));
    EXPECT_EQ(container->GetActiveStyle(), container->StyleFocused());
    // Focused, the single border is raised to thick: both rings in the focused colour.
    EXPECT_EQ(PixelOf(0, 20), Sys(FocusedFrame));
    EXPECT_EQ(PixelOf(1, 20), Sys(FocusedFrame));
    // Moving focus to a neighbour clears the focused state and flag.
    after->SetFocus();
    EXPECT_FALSE(container->Focused());
    EXPECT_FALSE(State().Contains(cstFocused));
    // Focus given to the container's own window moves on to the inner edit.
    ::SetFocus(container->Handle());
    EXPECT_EQ(GetFocus(), inner->Handle());
}

TEST_F(ContainerWindowTest, MouseMoveWithoutButtonsMakesItHotAndLeavingEndsItAfterTheTick) {
    // With an ultra flat border, the state shows in the border colour at column 1.
    container->Style()->SetBorderStyle(cbsUltraFlat);
    container->StyleHot()->SetColor(HotFill);
    // A move with the left button down does not make the container hot.
    MoveOver(1, 20, MK_LBUTTON);
    EXPECT_FALSE(State().Contains(cstHot));
    MoveOver(1, 20);
    EXPECT_TRUE(State().Contains(cstHot));
    EXPECT_EQ(container->GetActiveStyle(), container->StyleHot());
    EXPECT_EQ(inner->Color(), HotFill);
    // A hot ultra flat border reads clHighlight; after leaving it goes back to clBtnShadow.
    EXPECT_EQ(PixelOf(1, 20), Sys(clHighlight));
    // The tracking timer exists only while the container is hot; the test ticks it by hand instead
    // of waiting.
    TMouseTrackingTimer* timer = FindMouseTrackingTimer(container.get());
    ASSERT_NE(timer, nullptr);
    // Still inside at the tick: hot stays.
    TickTimer(*timer);
    EXPECT_TRUE(State().Contains(cstHot));
    // The cursor leaves without any mouse message to the container, so only the next tick can
    // notice.
    cursor.MoveTo(TPoint{5, 5});
    TickTimer(*timer);
    EXPECT_FALSE(State().Contains(cstHot));
    // Leaving ends the hot state and also ends leave tracking for the container.
    EXPECT_FALSE(IsMouseLeaveTracking(container.get()));
    EXPECT_EQ(PixelOf(1, 20), Sys(clBtnShadow));
}

TEST_F(ContainerWindowTest, AHotChangeInvalidatesOnlyTheStripsAroundTheInnerEdit) {
    container->Style()->SetBorderStyle(cbsUltraFlat);
    // Pending paints from showing are drawn and the queue emptied first, so the update region read
    // afterwards holds only what the hot change invalidated.
    UpdateWindow(form.Handle());
    RedrawWindow(container->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    inner->log.clear();
    MoveOver(1, 20);
    ASSERT_TRUE(State().Contains(cstHot));
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    // NULLREGION would mean the hot change invalidated nothing.
    ASSERT_NE(GetUpdateRgn(container->Handle(), update, FALSE), NULLREGION);
    const TRect content = container->DrawInfo()->ContentRect;
    // The content rect under the inner edit is left out of the update region, while the border
    // pixel at (1, 20) is in it.
    EXPECT_FALSE(RectInRegion(update, &content));
    EXPECT_TRUE(PtInRegion(update, 1, 20));
    DeleteObject(update);
    RECT innerUpdate;
    // The inner edit gets no update rect, and pumping then sends it no WM_PAINT.
    EXPECT_FALSE(GetUpdateRect(inner->Handle(), &innerUpdate, FALSE));
    PumpMessages();
    EXPECT_EQ(inner->Count(WM_PAINT), 0);
}

TEST_F(ContainerWindowTest, DisabledShowsTheDisabledStyle) {
    container->StyleDisabled()->SetBorderColor(clBtnShadow);
    container->SetEnabled(false);
    // Exactly the disabled state, with neither hot nor focused beside it.
    EXPECT_TRUE(State() == TcxContainerState{cstDisabled});
    EXPECT_EQ(container->GetActiveStyle(), container->StyleDisabled());
    // The disabled fill is clBtnFace, though no disabled colour was set here.
    EXPECT_EQ(container->DrawInfo()->FillColor, clBtnFace);
    EXPECT_EQ(PixelOf(1, 20), Sys(clBtnShadow));
    // Hot over a disabled container still shows the Disabled style.
    MoveOver(1, 20);
    EXPECT_EQ(container->GetActiveStyle(), container->StyleDisabled());
    container->SetEnabled(true);
    EXPECT_FALSE(State().Contains(cstDisabled));
}

TEST_F(ContainerWindowTest, KeyMessagesSentToTheContainerReachTheEditWithItsResult) {
    // 'x' goes through the container and 'y' straight to the edit. Equal results and the text "xy"
    // show that the container hands the key on and returns the edit's answer.
    const LRESULT throughContainer = SendMessageA(container->Handle(), WM_CHAR, 'x', 1);
    EXPECT_EQ(throughContainer, SendMessageA(inner->Handle(), WM_CHAR, 'y', 1));
    EXPECT_EQ(inner->Text(), "xy");
    // 42 is keyUpAnswer, which only the edit's WndProc returns. The lParam carries repeat count 1
    // plus the previous-state and transition bits of a key release.
    EXPECT_EQ(SendMessageA(container->Handle(), WM_KEYUP, 'X', 0xC0000001), 42);
    // Changing the answer to 7 shows it is read on each send, not kept from the first.
    inner->keyUpAnswer = 7;
    EXPECT_EQ(container->Perform(CN_KEYUP, 'X', 0), 0); // reflected twin: the inner control's own answer
    EXPECT_EQ(SendMessageA(container->Handle(), WM_KEYUP, 'X', 0xC0000001), 7);
    inner->log.clear();
    // One send gives exactly one WM_KEYDOWN in the edit, not one per path.
    SendMessageA(container->Handle(), WM_KEYDOWN, VK_END, 1);
    EXPECT_EQ(inner->Count(WM_KEYDOWN), 1);
    // A posted character is delivered once the queue is pumped, and lands after "xy".
    PostMessageA(container->Handle(), WM_CHAR, 'z', 1);
    PumpMessages();
    EXPECT_EQ(inner->Text(), "xyz");
}

TEST_F(ContainerWindowTest, TabAndShiftTabMoveAmongTheThreeControlsCtrlAndAltTabPass) {
    container->SetFocus();
    ASSERT_EQ(GetFocus(), inner->Handle());
    // Tab reaches the inner edit, goes through OnKeyDown to the container, and moves focus to the
    // next control.
    SendMessageA(inner->Handle(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), after->Handle());
    container->SetFocus();
    {
        // Shift is held only inside the block, so later steps see it released.
        TKeyHeld shift(VK_SHIFT);
        SendMessageA(inner->Handle(), WM_KEYDOWN, VK_TAB, 1);
    }
    EXPECT_EQ(GetFocus(), before->Handle());
    // With Ctrl or Alt held, the container leaves Tab alone: the key is unchanged and focus stays
    // in the edit. The modifier is streamed on failure to tell the two passes apart.
    for (int modifier : {VK_CONTROL, VK_MENU}) {
        container->SetFocus();
        TKeyHeld held(modifier);
        WORD key = VK_TAB;
        // KeyboardShiftState reads the keys held now, so it includes the modifier held by
        // TKeyHeld.
        container->InnerKeyDown(key, KeyboardShiftState());
        EXPECT_EQ(key, VK_TAB) << modifier;
        EXPECT_EQ(GetFocus(), inner->Handle()) << modifier;
    }
    // From a neighbour the form's tab order reaches the inner edit through the container.
    before->SetFocus();
    // SelectNext reports that it found a control to focus.
    EXPECT_TRUE(form.SelectNext(before.get(), true, true));
    EXPECT_EQ(GetFocus(), inner->Handle());
}

TEST_F(ContainerWindowTest, SetCursorOutsideTheContentGivesTheArrow) {
    // A cursor set on the container is passed to the inner control too.
    container->SetCursor(crHourGlass);
    EXPECT_EQ(inner->Cursor(), crHourGlass);
    // The value the system sends for a move in the client area: the hit code in the low word, the
    // mouse message in the high word.
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // Column 1 is the border, outside the content rect.
    cursor.MoveTo(At(1, 20));
    ::SetCursor(Screen().Cursors(crHourGlass));
    // 1 means the container set the cursor itself.
    EXPECT_EQ(SendMessageA(container->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(container->Handle()), hit), 1);
    EXPECT_EQ(GetCursor(), Screen().Cursors(crArrow));
    // A container without an inner control shows its own cursor there.
    container->SetInnerControl(nullptr);
    SendMessageA(container->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(container->Handle()), hit);
    EXPECT_EQ(GetCursor(), Screen().Cursors(crHourGlass));
}

// RefreshAtCursor reads the real cursor. Over the inner edit the container is hot; over a
// neighbour it is not, although both are children of the same form.
TEST_F(ContainerWindowTest, CursorOutsideTheWindowTreeGivesNoHotState) {
    cursor.MoveTo(inner->ClientToScreen(TPoint{5, 5})); // over the inner edit: the container's tree
    container->RefreshAtCursor();
    EXPECT_TRUE(State().Contains(cstHot));
    cursor.MoveTo(before->ClientToScreen(TPoint{5, 5}));
    container->RefreshAtCursor();
    EXPECT_FALSE(State().Contains(cstHot));
}

TEST_F(ContainerWindowTest, ColourAndFontSetOnTheControlReachTheNormalStyleAndSurviveAStyleChange) {
    // SetColor on the control writes into the normal style and marks the colour as assigned there.
    container->SetColor(HotFill);
    EXPECT_EQ(container->Style()->GetColor(), HotFill);
    EXPECT_NE(container->Style()->AssignedValues() & StyleValueBit(svColor), 0u);
    const int defaultSize = container->Style()->Font()->Size();
    // The new size goes through the control's font to the style's font.
    container->Font().SetSize(defaultSize + 6);
    EXPECT_EQ(container->Style()->Font()->Size(), defaultSize + 6);
    // Not the style's own font: the bit goes again, but the font is not read back to its defaults.
    EXPECT_EQ(container->Style()->AssignedValues() & StyleValueBit(svFont), 0u);
    // A style change that touches neither colour nor font rebuilds the look; colour and size
    // survive on both the control and the inner edit.
    container->Style()->SetBorderStyle(cbsThick);
    EXPECT_EQ(container->Color(), HotFill);
    EXPECT_EQ(container->Font().Size(), defaultSize + 6);
    EXPECT_EQ(inner->Color(), HotFill);
    EXPECT_EQ(inner->Font().Size(), defaultSize + 6);
}

TEST_F(ContainerWindowTest, ParentColourReachesAContainerThatTakesIt) {
    // Once the container takes its parent's colour, the form's colour reaches the style, the fill
    // and the inner edit, and the colour bit stays clear.
    container->SetParentColor(true);
    form.SetColor(HotFill);
    EXPECT_EQ(container->Style()->GetColor(), HotFill);
    EXPECT_EQ(container->DrawInfo()->FillColor, HotFill);
    EXPECT_EQ(inner->Color(), HotFill);
    EXPECT_EQ(container->Style()->AssignedValues() & StyleValueBit(svColor), 0u);
}

TEST_F(ContainerWindowTest, WindowRegionLeavesOutTheTransparentBand) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // ERROR would mean the container has no window region at all.
    ASSERT_NE(GetWindowRgn(container->Handle(), region), ERROR);
    // Columns 0 and 99 are the transparent band and lie outside the region; border and content are
    // inside it.
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_TRUE(PtInRegion(region, 98, 38));
    EXPECT_FALSE(PtInRegion(region, 99, 20));
    // With a shadow the frame joins itself shifted by (3, 3).
    container->Style()->SetShadow(true);
    ASSERT_NE(GetWindowRgn(container->Handle(), region), ERROR);
    EXPECT_TRUE(PtInRegion(region, 98, 38));
    EXPECT_FALSE(PtInRegion(region, 2, 38));
    EXPECT_FALSE(PtInRegion(region, 98, 2));
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    DeleteObject(region);
}

TEST_F(ContainerWindowTest, AnotherChildAlignedLeavesNoStaleRegionOnTheInnerControl) {
    const TRect content = container->DrawInfo()->ContentRect;
    // The inner control sticks out of the content area: only its inside part stays visible.
    inner->SetBounds(content.left - 1, content.top, 50, 10);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(inner->Handle(), region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 5));
    // InnerBounds records where the inner control really sits: column 1 here.
    EXPECT_TRUE(container->InnerBounds().Rect.left == 1);
    // Another child placed wholly inside.
    TLoggingEdit other(container.get(), content.left + 1, content.top + 1, 10, 10);
    other.SetBounds(content.left + 2, content.top + 1, 10, 10);
    EXPECT_FALSE(container->InnerBounds().Empty);
    // The inner control back inside: its region goes.
    inner->SetBounds(content.left, content.top, 50, 10);
    EXPECT_EQ(GetWindowRgn(inner->Handle(), region), ERROR);
    DeleteObject(region);
}

TEST_F(ContainerWindowTest, DestroyingAFocusedHotContainer) {
    container->SetFocus();
    // Focused and hot, so leave tracking is registered for the container when it is freed.
    MoveOver(1, 20);
    ASSERT_TRUE(IsMouseLeaveTracking(container.get()));
    // Only the address is compared: kept as a number, since the object is gone.
    const auto gone = reinterpret_cast<uintptr_t>(static_cast<IcxMouseTrackingCaller*>(container.get()));
    container.reset();
    // No leave tracking stays registered for the freed address.
    EXPECT_FALSE(IsMouseLeaveTracking(reinterpret_cast<IcxMouseTrackingCaller*>(gone)));
    // The inner edit's window went with its parent's, though the edit object lives on.
    EXPECT_FALSE(inner->HandleAllocated());
    // Pumped so anything posted to the destroyed windows is handled before focus moves.
    PumpMessages();
    after->SetFocus();
    EXPECT_EQ(GetFocus(), after->Handle());
}

TEST_F(ContainerWindowTest, FreedInnerControlIsForgotten) {
    // Freeing the inner control first: the container drops it, and refresh and hot tracking carry
    // on without it.
    inner.reset();
    EXPECT_EQ(container->HostedControl(), nullptr);
    container->RefreshAtCursor();
    MoveOver(1, 20);
    EXPECT_TRUE(State().Contains(cstHot));
}

TEST_F(ContainerWindowTest, PostedCreationMessageGivesTheFirstRefresh) {
    // A container made after the form is shown posts itself CM_CONTAINERCREATED; PM_NOREMOVE
    // leaves the message queued.
    TTestContainer late(&form);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, late.Handle(), CM_CONTAINERCREATED, CM_CONTAINERCREATED, PM_NOREMOVE));
    // Emptied, so the value read after pumping can come only from the refresh the message
    // triggers: 100, the container's width.
    late.DrawInfo()->OuterRect = TRect{};
    PumpMessages();
    EXPECT_EQ(late.DrawInfo()->OuterRect.right, 100);
}

TEST_F(ContainerWindowTest, SkinnedFrameIsOnePixelInTheEditBorderColourOverTheParentsBackground) {
    // The form's colour marks what shows behind the control outside the skinned frame.
    form.SetColor(HotFill);
    container->Style()->SetBorderStyle(cbsThick);
    container->Style()->LookAndFeel().SetSkinName("Black");
    const TcxContainerViewInfo& info = *container->DrawInfo();
    ASSERT_NE(info.SkinPainter, nullptr);
    // A skin gives a one-pixel frame in the edit border colour, with the inner rect at 2 for a
    // thick border.
    EXPECT_EQ(info.FrameWidth, 1);
    EXPECT_EQ(info.FrameColor, info.SkinPainter->GetEditBorderColor(false));
    EXPECT_EQ(info.InnerRect.left, 2); // a thick border's extent, no transparent band with a skin
    // The skin colour converted to RGB with the top byte cleared, the way the surface reports
    // pixels.
    const COLORREF border = ColorToRGB(info.SkinPainter->GetEditBorderColor(false)) & 0xFFFFFF;
    EXPECT_EQ(PixelOf(1, 20), border);
    EXPECT_EQ(PixelOf(98, 20), border);
    EXPECT_EQ(PixelOf(50, 1), border);
    EXPECT_EQ(PixelOf(0, 20), Sys(HotFill)) << "outside the frame: what lies behind the control";
    EXPECT_EQ(PixelOf(50, 39), Sys(HotFill));
    // Focused, the frame takes the skin's focused border colour.
    container->SetFocus();
    EXPECT_EQ(container->DrawInfo()->FrameColor, info.SkinPainter->GetEditBorderColor(true));
}

TEST_F(ContainerWindowTest, ScalingScalesTheStyleFontAndKeepsItTheStylesOwn) {
    // Setting the style's font marks the font bit, so the font is scaled as the style's own.
    container->Style()->Font()->SetSize(10);
    ASSERT_NE(container->Style()->AssignedValues() & StyleValueBit(svFont), 0u);
    // Scaling by 3/2 turns font size 10 into 15 and width 100 into 150.
    container->ChangeScale(3, 2);
    EXPECT_EQ(container->Style()->Font()->Size(), 15);
    EXPECT_EQ(container->Font().Size(), 15);
    EXPECT_EQ(container->Width(), 150);
    // A shared controller's font is scaled once while loading, however many containers ask.
    TcxStyleController controller(nullptr);
    controller.Style()->Font()->SetSize(8);
    TTestContainer a(&form), b(&form);
    for (TTestContainer* c : {&a, &b}) {
        c->Style()->SetStyleController(&controller);
        c->BeginLoading();
        c->ScaleFontWhileLoading = true; // the form scales fonts as it loads
        c->ChangeScale(2, 1);
        c->Loaded();
    }
    EXPECT_EQ(controller.Style()->Font()->Size(), 16);
    EXPECT_EQ(a.Style()->Font()->Size(), 16);
    // Loading without font scaling asked for leaves the fonts alone.
    TTestContainer c(&form);
    c.Style()->Font()->SetSize(10);
    c.BeginLoading();
    c.ChangeScale(2, 1);
    c.Loaded();
    EXPECT_EQ(c.Style()->Font()->Size(), 10);
}

// ---------------------------------------------------------------------------------------------
// The platform theme

HRESULT WINAPI CompositionOn(BOOL* enabled) {
    *enabled = TRUE;
    // Success, so the caller reads the TRUE just written.
    return S_OK;
}

TEST_F(ContainerWindowTest, NativeContainerFillsTheThemeContentAndItsBorderColour) {
    container->Style()->LookAndFeel().SetNativeStyle(true);
    // Skipped where the system's Edit theme class cannot be opened.
    if (!OpenCachedTheme(totEdit)) GTEST_SKIP() << "the theme class \"Edit\" does not open here";
    ASSERT_TRUE(container->DrawInfo()->UsesTheme);
    container->Style()->SetColor(HotFill);
    // The current entry point is saved and put back after the loop, so later tests see the one
    // found at start.
    const FARPROC saved = DwmEntryPoint("DwmIsCompositionEnabled");
    for (bool composition : {false, true}) {
        SCOPED_TRACE(composition ? "composition on" : "composition off");
        // The pass with composition on needs the DWM library bound; without it only the pass with
        // composition off runs.
        if (composition && !IsDwmLibraryBound()) continue;
        SetDwmEntryPointForTest("DwmIsCompositionEnabled",
                                composition ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CompositionOn)) : nullptr);
        // Refreshed so the theme part is chosen again for the composition setting: part 3 with
        // composition on, 1 with it off.
        container->RefreshAtCursor();
        const TcxContainerViewInfo& info = *container->DrawInfo();
        EXPECT_EQ(info.ThemePart, composition ? 3 : 1);
        // The border colour comes from the list box theme with composition on and the combo box
        // theme with it off, same part, state 1. When the theme gives no colour, that pass skips
        // the pixel checks.
        HTHEME borderTheme = OpenCachedTheme(composition ? totListBox : totComboBox);
        COLORREF border = 0;
        if (!borderTheme ||
            FAILED(dxUxTheme::GetThemeColor(borderTheme, composition ? 3 : 1, 1, cxThemeBorderColorProperty, &border)))
            continue;
        // Column 0 is inside a native frame, unlike the transparent band of the plain border.
        EXPECT_EQ(PixelOf(0, 20), border & 0xFFFFFF);
        EXPECT_EQ(PixelOf(50, 20), Sys(HotFill)) << "under the inner edit: the container's own picture";
    }
    SetDwmEntryPointForTest("DwmIsCompositionEnabled", saved);
    // Native frames need no window region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(container->Handle(), region), ERROR);
    DeleteObject(region);
    // Disabled without a colour of its own: the theme's fill.
    container->Style()->SetAssignedValues(0);
    container->SetEnabled(false);
    COLORREF fill = 0;
    // When the theme gives a fill for the current part in state 4, the disabled fill must match
    // it; otherwise it must be the disabled style's colour.
    if (SUCCEEDED(dxUxTheme::GetThemeColor(OpenCachedTheme(totEdit), container->DrawInfo()->ThemePart, 4,
                                           cxThemeFillColorProperty, &fill)))
        EXPECT_EQ(static_cast<COLORREF>(container->DrawInfo()->FillColor), fill);
    else
        EXPECT_EQ(container->DrawInfo()->FillColor, container->StyleDisabled()->GetColor());
}

// The container's menu over its inner list box, by real input: the list hands the container's
// menu back as its own, and a container without a menu passes the request on to its parent.
class InnerListMenuTest : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TTestContainer> container = std::make_unique<TTestContainer>(&form);
    // No owner; SetUp gives the list its parent and its container.
    std::unique_ptr<TcxCustomInnerListBox> list = std::make_unique<TcxCustomInnerListBox>(nullptr);
    TPopupMenu containerMenu{nullptr};
    TPopupMenu formMenu{nullptr};

    void SetUp() override {
        container->SetBounds(20, 20, 200, 150);
        // The list sits on the container's window and knows the container, whose menu it hands out
        // as its own.
        list->SetParent(container.get());
        list->SetContainer(container.get());
        container->SetInnerControl(list.get());
        for (const char* item : {"one", "two", "three"})
            list->Items().Add(item);
        AddMenuItems(containerMenu, {"Container"});
        AddMenuItems(formMenu, {"Form"});
        form.Show();
        // Brought to the foreground, so the real input the tests send reaches this form.
        SetForegroundWindow(form.Handle());
        list->SetFocus();
        PumpMessages();
    }
    // The list goes before the container that parents it.
    void TearDown() override {
        list.reset();
        container.reset();
    }
};

TEST_F(InnerListMenuTest, TheContainersMenuOpensOverTheListByMouseAndKeys) {
    container->SetPopupMenu(&containerMenu);
    // Clearing PopupComponent after the check means any later check sees a value set anew.
    ExpectMenuByMouseAndKeys(*list, TPoint{30, 10}, list->ClientToScreen(TPoint{0, 0}), "Container", [&] {
        EXPECT_EQ(containerMenu.PopupComponent, list.get()) << "the list shows it as its own";
        containerMenu.PopupComponent = nullptr;
    });
}

TEST_F(InnerListMenuTest, AContainerWithoutAMenuPassesTheRequestToItsParentOnce) {
    int asked = 0;
    // Counts each time the request reaches the form.
    form.OnContextPopup = [&asked](TObject*, TPoint, bool&) { ++asked; };
    {
        TMenuWatch watch;
        // With no menu anywhere, the request reaches the form exactly once and no menu is shown.
        SendRightClick(*list, TPoint{30, 10});
        EXPECT_TRUE(watch.shown.empty());
        EXPECT_EQ(asked, 1);
    }
    // With a form menu, that menu shows with the form as its popup component, and the count
    // reaches 2, one per click.
    form.SetPopupMenu(&formMenu);
    TMenuWatch watch;
    SendRightClick(*list, TPoint{30, 10});
    ASSERT_EQ(watch.shown.size(), 1u);
    EXPECT_EQ(watch.shown[0].firstItem, "Form");
    EXPECT_EQ(formMenu.PopupComponent, &form);
    EXPECT_EQ(asked, 2);
}

} // namespace
