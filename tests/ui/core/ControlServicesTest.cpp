/*
 * Tests the shared control services: accelerator marks and numeric input characters, the drag
 * threshold and drag detection, TcxTimer and the one window its timers share, mouse-leave
 * tracking, the settings controller, window geometry helpers, the unit's cursors and windows, the
 * system controller, popup menus, window handle creation and designer notification. The tests pump
 * this thread's messages themselves with PumpUntil, replace the cursor position source with
 * CursorSeam so that tracking sees a chosen point, and read what controls were sent from
 * TLoggingForm's log. Some tests end and restart the unit's services, and each of them leaves the
 * unit initialized again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/core/ControlServices.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Threads.h"
#include "ui/core/GraphicsRoutines.h"

#include <thread>

namespace {
// Pumps the thread's messages for a while or until done says so; the messages already queued are
// always taken, however late the thread comes to run.
template <class F> void PumpUntil(F done, DWORD timeoutMs = 15000) {
    // Elapsed time is an unsigned difference, so it stays right across a GetTickCount wraparound.
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // done is asked only after a full drain, so even a zero timeout dispatches what was queued
        // once.
        if (done() || GetTickCount() - start >= timeoutMs) return;
        // Yields between polls instead of spinning.
        Sleep(1);
    }
}

void Pump() {
    // Never done, so it pumps for about 30 ms, long enough for posted messages to be handled.
    PumpUntil([] { return false; }, 30);
}

// A borderless form at a known place that logs the private messages it gets.
class TLoggingForm : public TForm {
public:
    // Borderless at (100, 100), so a screen point is its client point plus 100 on each axis:
    // screen (150, 150) is client (50, 50), as the tracking tests rely on.
    TLoggingForm() : TForm(nullptr) {
        SetBorderStyle(bsNone);
        SetBounds(100, 100, 200, 150);
        // Makes the window at once so that messages can be sent and sized against it straight
        // away.
        Handle();
    }
    std::string log;
    std::function<void()> onMouseLeave;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CM_MOUSELEAVE) {
            // The message's lParam is compared with the form; any other value logs "cm-leave(?)",
            // which no expected log holds, so a wrong sender fails the check.
            log += lParam == reinterpret_cast<LPARAM>(this) ? "cm-leave " : "cm-leave(?) ";
            // Runs inside the message, so a test can change tracking while it is being delivered.
            if (onMouseLeave) onMouseLeave();
            return 0;
        }
        if (message == DXM_NCSIZECHANGED) {
            log += "nc-size ";
            return 0;
        }
        return TForm::WndProc(message, wParam, lParam);
    }
};

// Read by SeamCursor on every query; tests assign it to move the cursor that tracking sees.
TPoint seamCursor{0, 0};
// Always reports seamCursor and succeeds.
bool SeamCursor(TPoint& point) {
    point = seamCursor;
    return true;
}

class CursorSeam {
public:
    // SetCursorPosSource returns the source it replaces, which the destructor puts back even if
    // the test stops early.
    explicit CursorSeam(TPoint at) : previous_(SetCursorPosSource(SeamCursor)) { seamCursor = at; }
    ~CursorSeam() { SetCursorPosSource(previous_); }

private:
    TCursorPosSource previous_;
};
} // namespace

TEST(ControlText, StripAcceleratorMarksAndNumericInput) {
    // "&&" becomes "&", an "&" before a character is dropped, and a trailing "&" becomes "_" only
    // when the flag is true: "a&&b&c&" gives "a&bc_".
    EXPECT_EQ(StripAcceleratorMarks(AnsiString("a&&b&c&"), true), "a&bc_");
    EXPECT_EQ(StripAcceleratorMarks(AnsiString("a&&b&c&"), false), "a&bc");
    EXPECT_EQ(StripAcceleratorMarks(WideString(L"a&&b&c&"), true), L"a&bc_");
    EXPECT_EQ(StripAcceleratorMarks(WideString(L"&"), false), L"");
    EXPECT_EQ(StripAcceleratorMarks(AnsiString("plain"), true), "plain");

    // Taken from the current format settings, so the separator case holds under any locale.
    const char separator = FormatSettings().DecimalSeparator;
    struct {
        char ch;
        bool kind0, kind1, kind2;
    } cases[] = {
        {'7', true, true, true},        {'+', true, true, true},    {'-', true, true, true},
        {separator, false, true, true}, {'e', false, false, true},  {'E', false, false, true},
        {'x', false, false, false},     {' ', false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(IsNumericInputChar(c.ch, 0), c.kind0);
        EXPECT_EQ(IsNumericInputChar(c.ch, 1), c.kind1);
        EXPECT_EQ(IsNumericInputChar(c.ch, 2), c.kind2);
        // Kind 5 accepts the same characters as kind 0, the narrowest set.
        EXPECT_EQ(IsNumericInputChar(c.ch, 5), c.kind0);
    }
}

TEST(ControlGeometry, DragThresholdIsExclusive) {
    // Set to 5 here so that the cases below measure against a known threshold.
    Mouse().DragThreshold = 5;
    const TPoint down{50, 60};
    struct {
        int x, y;
        bool inside;
    } cases[] = {{54, 60, true},  {46, 64, true},  {55, 60, false},
                 {50, 65, false}, {45, 56, false}, {50, 60, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideDragThreshold(down, c.x, c.y), c.inside) << c.x << "," << c.y;
}

// ---------------------------------------------------------------------------------------------
TEST(CxTimer, StartsOnlyWithAHandlerAndIgnoresLateMessages) {
    TcxTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.TimerOn()); // no OnTimer: no system timer
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    // Turning Enabled off and on again still makes no system timer without a handler.
    EXPECT_FALSE(timer.TimerOn());

    int fired = 0;
    timer.SetOnTimer([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++fired;
    });
    EXPECT_TRUE(timer.TimerOn());
    // An interval of 0 is refused: the interval stays 1000 and the timer keeps running.
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_TRUE(timer.TimerOn());

    // A WM_TIMER of a timer that was killed while the message waited is dropped.
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.TimerOn());
    // The message carries the timer's address in wParam; the timer window must not run a handler
    // for a timer whose system timer was killed.
    PostMessageA(GetTimerWindowHandle(), WM_TIMER, reinterpret_cast<WPARAM>(&timer), 0);
    Pump();
    EXPECT_EQ(fired, 0);

    // A real one fires.
    timer.SetInterval(10);
    timer.SetEnabled(true);
    // With a 10 ms interval two ticks arrive well within PumpUntil's 15-second limit.
    PumpUntil([&] { return fired >= 2; });
    EXPECT_GE(fired, 2);
}

namespace {
// Globals, not captures: after the timer is freed the handler reads nothing it captured, so that
// the test itself stays sound when the fault it looks for is there.
bool handlerStateAlive = false;
bool aliveAfterFree = false;
int freedTimerFired = 0;
// The handler deletes the timer through this pointer and clears it.
TcxTimer* selfFreeingTimer = nullptr;

// Clears the flag when the last copy of the handler that holds it goes.
struct THandlerState {
    THandlerState() { handlerStateAlive = true; }
    ~THandlerState() { handlerStateAlive = false; }
};
} // namespace

TEST(CxTimer, FreedFromItsOwnHandlerFinishesTheHandlerSafely) {
    selfFreeingTimer = new TcxTimer();
    selfFreeingTimer->SetInterval(10);
    // Captured by value in the handler below, so after the reset the handler's copies are the only
    // owners.
    auto state = std::make_shared<THandlerState>();
    selfFreeingTimer->SetOnTimer([state](TObject*) {
        ++freedTimerFired;
        delete selfFreeingTimer;
        selfFreeingTimer = nullptr;
        // The handler's own captures must outlive the timer that ran it.
        aliveAfterFree = handlerStateAlive;
    });
    state.reset();
    // Still alive after the reset: the timer holds a copy of the handler.
    ASSERT_TRUE(handlerStateAlive);
    TcxTimer* sent = selfFreeingTimer;
    // SendMessage runs the handler before it returns, so its effects can be checked at once.
    SendMessageA(GetTimerWindowHandle(), WM_TIMER, reinterpret_cast<WPARAM>(sent), 0);
    EXPECT_EQ(freedTimerFired, 1);
    EXPECT_EQ(selfFreeingTimer, nullptr);
    // True means the flag was still set after the delete, while the handler was still running.
    EXPECT_TRUE(aliveAfterFree);
    EXPECT_FALSE(handlerStateAlive); // gone with the handler's last copy
    // A late message for the freed timer is dropped.
    SendMessageA(GetTimerWindowHandle(), WM_TIMER, reinterpret_cast<WPARAM>(sent), 0);
    // The count stays at 1: the late message found no timer to run.
    EXPECT_EQ(freedTimerFired, 1);
}

// Two timers with 10 and 15 ms intervals both fire through the one shared timer window.
TEST(CxTimer, ManyTimersShareOneWindow) {
    int a = 0, b = 0;
    TcxTimer first, second;
    first.SetInterval(10);
    second.SetInterval(15);
    first.SetOnTimer([&](TObject*) { ++a; });
    second.SetOnTimer([&](TObject*) { ++b; });
    PumpUntil([&] { return a > 0 && b > 0; });
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(GetTimerWindowHandle(), nullptr);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Logs "leave " into a shared log when told the mouse left; onLeave lets a test act from inside
// that call.
class TCaller : public IcxMouseTrackingCaller {
public:
    std::string* log = nullptr;
    std::function<void()> onLeave;
    void MouseLeave() override {
        if (log) *log += "leave ";
        if (onLeave) onLeave();
    }
};

// Adds its own hit test: only area decides whether a client point still counts as inside.
class THitTestCaller : public TCaller, public IcxMouseTrackingHitTest {
public:
    TRect area{};
    bool PtInCaller(const TPoint& clientPoint) override { return PtInRect(&area, clientPoint) != FALSE; }
};
} // namespace

TEST(MouseTracking, LeavingSendsMouseLeaveThenCallsTheCaller) {
    TLoggingForm form;
    TCaller caller;
    caller.log = &form.log;
    CursorSeam cursor({150, 150}); // client (50, 50)
    StartMouseLeaveTracking(&form, Rect(10, 10, 100, 100), &caller);
    // Starting a second time for the same caller keeps the one timer.
    StartMouseLeaveTracking(&form, Rect(10, 10, 100, 100), &caller);
    EXPECT_EQ(MouseTrackingCount(), 1);
    TMouseTrackingTimer* timer = FindMouseTrackingTimer(&caller);
    ASSERT_NE(timer, nullptr);
    // The client rectangle's left of 10 plus the form's left of 100 gives 110.
    EXPECT_EQ(timer->Bounds.left, 110); // screen coordinates
    EXPECT_EQ(timer->Interval(), 10u);

    // Client (50, 50) lies inside (10, 10, 100, 100), so this tick tells nobody.
    timer->Tick();
    EXPECT_TRUE(IsMouseLeaveTracking(&caller));
    EXPECT_EQ(form.log, "");

    seamCursor = {150, 205}; // client (50, 105): outside the bounds, inside the client area
    timer->Tick();
    // Only the caller is told; the cursor is still over the form, so the form gets no
    // CM_MOUSELEAVE.
    EXPECT_EQ(form.log, "leave ");
    EXPECT_FALSE(IsMouseLeaveTracking(&caller));

    form.log.clear();
    StartMouseLeaveTracking(&form, Rect(10, 10, 100, 100), &caller);
    seamCursor = {400, 400}; // outside the form too
    FindMouseTrackingTimer(&caller)->Tick();
    // Leaving the form as well sends CM_MOUSELEAVE to the form first, then calls the caller, and
    // the timer is gone.
    EXPECT_EQ(form.log, "cm-leave leave ");
    EXPECT_EQ(MouseTrackingCount(), 0);
}

TEST(MouseTracking, HitTestCallersDecideThemselves) {
    TLoggingForm form;
    THitTestCaller caller;
    caller.log = &form.log;
    caller.area = Rect(0, 0, 20, 20);
    CursorSeam cursor({150, 150}); // client (50, 50): inside the bounds, outside the hit-test area
    // The bounds cover the whole client area, so only the caller's hit test can say the cursor
    // left.
    StartMouseLeaveTracking(&form, Rect(0, 0, 200, 150), &caller);
    // Screen (105, 105) is client (5, 5), inside the 20 by 20 area.
    seamCursor = {105, 105};
    FindMouseTrackingTimer(&caller)->Tick();
    EXPECT_TRUE(IsMouseLeaveTracking(&caller));
    seamCursor = {150, 150};
    FindMouseTrackingTimer(&caller)->Tick();
    EXPECT_EQ(form.log, "leave ");
    EXPECT_FALSE(IsMouseLeaveTracking(&caller));

    // Without a control (bounds in screen coordinates) a hit-test caller has nothing to ask: it left.
    form.log.clear();
    caller.area = Rect(-1000, -1000, 1000, 1000);
    StartMouseLeaveTracking(nullptr, Rect(0, 0, 400, 400), &caller);
    // Without a control the bounds are kept as given, already in screen coordinates.
    EXPECT_EQ(FindMouseTrackingTimer(&caller)->Bounds.right, 400);
    FindMouseTrackingTimer(&caller)->Tick();
    EXPECT_EQ(form.log, "leave ");

    // A plain caller without a control follows the screen bounds alone.
    TCaller plain;
    plain.log = &form.log;
    StartMouseLeaveTracking(nullptr, Rect(0, 0, 400, 400), &plain);
    FindMouseTrackingTimer(&plain)->Tick();
    // (150, 150) is inside the screen rectangle, so tracking goes on; it is stopped so that no
    // timer outlives the test.
    EXPECT_TRUE(IsMouseLeaveTracking(&plain));
    StopMouseLeaveTracking(&plain);
}

TEST(MouseTracking, CallersThatStopOrRestartWhileToldAreSafe) {
    TLoggingForm form;
    TCaller caller;
    caller.log = &form.log;
    CursorSeam cursor({400, 400});
    // Stops its own tracking in CM_MOUSELEAVE and again in the leave call.
    form.onMouseLeave = [&] { StopMouseLeaveTracking(&caller); };
    caller.onLeave = [&] { StopMouseLeaveTracking(&caller); };
    StartMouseLeaveTracking(&form, Rect(0, 0, 10, 10), &caller);
    FindMouseTrackingTimer(&caller)->Tick();
    // Stopping twice during one tick still delivers the message and the call once each and leaves
    // no timer.
    EXPECT_EQ(form.log, "cm-leave leave ");
    EXPECT_EQ(MouseTrackingCount(), 0);

    // Starts again while told: the new timer stays.
    form.onMouseLeave = nullptr;
    caller.onLeave = [&] { StartMouseLeaveTracking(&form, Rect(0, 0, 10, 10), &caller); };
    StartMouseLeaveTracking(&form, Rect(0, 0, 10, 10), &caller);
    TMouseTrackingTimer* first = FindMouseTrackingTimer(&caller);
    first->Tick();
    // The tick dropped the old timer, and the restart made during the call left exactly one.
    EXPECT_EQ(MouseTrackingCount(), 1);
    caller.onLeave = nullptr;
    // onLeave is cleared first so that nothing starts tracking again, and the stop leaves no
    // timer.
    StopMouseLeaveTracking(&caller);
    EXPECT_EQ(MouseTrackingCount(), 0);
}

TEST(MouseTracking, TheTimerRunsOnItsOwn) {
    TLoggingForm form;
    TCaller caller;
    caller.log = &form.log;
    CursorSeam cursor({400, 400});
    StartMouseLeaveTracking(&form, Rect(0, 0, 10, 10), &caller);
    // No manual Tick: the timer's own messages, dispatched by the pump, find the cursor at (400,
    // 400) outside everything.
    PumpUntil([&] { return !IsMouseLeaveTracking(&caller); });
    EXPECT_EQ(form.log, "cm-leave leave ");
}

// ---------------------------------------------------------------------------------------------
TEST(SettingsController, OneEntryPerControlAndAWindowOnlyWhileAnyIsRegistered) {
    TcxSettingsController* controller = GetSettingsController();
    ASSERT_NE(controller, nullptr);
    // The controller has no window while no control is registered.
    EXPECT_EQ(controller->Handle(), nullptr);
    TLoggingForm a, b;
    controller->AddControl(&a);
    controller->AddControl(&a);
    controller->AddControl(&b);
    // Adding a twice still leaves one entry for it, so the count is 2.
    EXPECT_EQ(controller->ControlCount(), 2);
    HWND window = controller->Handle();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(SendMessageA(window, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0), 0);
    SendMessageA(window, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    Pump();
    // After both setting changes and the pump, each control has exactly one "nc-size", a included
    // despite being added twice.
    EXPECT_EQ(a.log, "nc-size ");
    EXPECT_EQ(b.log, "nc-size ");

    controller->RemoveControl(&a);
    EXPECT_NE(controller->Handle(), nullptr);
    controller->RemoveControl(&b);
    // Removing the last control destroys the window.
    EXPECT_EQ(controller->Handle(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

// ---------------------------------------------------------------------------------------------
TEST(DragDetection, PostedMessagesDecide) {
    Mouse().DragThreshold = 5;
    TLoggingForm form;
    // Shown without activation so that the form has a real visible window for the drag loop.
    ShowWindow(form.Handle(), SW_SHOWNA);
    HWND window = form.Handle();
    CursorSeam cursor({150, 150}); // client (50, 50)
    auto move = [&](int x, int y) { PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); };
    struct {
        const char* name;
        std::function<void()> post;
        int result;
    } cases[] = {
        {"button up", [&] { PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 50)); }, 0},
        {"small moves, then button up",
         [&] {
             // Both moves are 4 pixels off client (50, 50) on each axis, inside the threshold of
             // 5.
             move(54, 54);
             move(46, 46);
             PostMessageA(window, WM_RBUTTONUP, 0, 0);
         },
         0},
        {"a move past the threshold", [&] { move(55, 50); }, 1},
        {"a move past it upwards", [&] { move(50, 44); }, 1},
        {"Esc", [&] { PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0); }, 2},
        {"capture lost", [&] { PostMessageA(window, WM_CANCELMODE, 0, 0); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears leftover messages so that each case sees only what it posts.
        Pump();
        c.post();
        // 0 for a button release before any large move, 1 for a move 5 or more pixels away (55 or
        // 44 against 50), 2 for Esc or WM_CANCELMODE.
        EXPECT_EQ(DetectDragMove(window), c.result);
        // Capture is released whatever the outcome.
        EXPECT_NE(GetCapture(), window);
    }
}

TEST(ControlGeometry, WorkAreaAndWindowRoutines) {
    TRect area = GetMonitorWorkAreaAt({10, 10});
    EXPECT_GT(area.right - area.left, 0);
    TRect desktop{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
    // For the point (10, 10) the test expects the same rectangle as SPI_GETWORKAREA's.
    EXPECT_TRUE(EqualRect(&area, &desktop));

    TLoggingForm form;
    EXPECT_FALSE(HasChildWindowStyle(form.Handle()));
    EXPECT_TRUE(IsSameOrChildWindow(form.Handle(), form.Handle()));
    EXPECT_FALSE(IsSameOrChildWindow(nullptr, form.Handle()));
    TPoint p{5, 6};
    // A null target maps to the screen: client (5, 6) of the form at (100, 100) becomes (105,
    // 106).
    MapPointBetweenWindows(form.Handle(), nullptr, p);
    EXPECT_EQ(p.x, 105);
    TRect r = Rect(1, 2, 3, 4);
    MapRectBetweenWindows(form.Handle(), nullptr, r);
    // Right 3 and bottom 4 move by the form's 100 on each axis.
    EXPECT_EQ(r.right, 103);
    EXPECT_EQ(r.bottom, 104);
    EXPECT_EQ(GetSystemDoubleClickTime(), GetDoubleClickTime());
    EXPECT_EQ(ShiftStateToMouseKeys({ssShift, ssLeft, ssMiddle}), MK_SHIFT | MK_LBUTTON | MK_MBUTTON);
}

TEST(WindowServices, StartUpFillsTheCursorTableAndRegistersMessages) {
    // Each cursor id of the unit's own range has its own cursor, not the arrow.
    for (int id = crDragCopy; id <= crColorPicker; ++id) {
        SCOPED_TRACE(id);
        EXPECT_NE(Screen().Cursors(id), LoadCursorA(nullptr, IDC_ARROW));
    }
    EXPECT_EQ(Screen().Cursors(crHandPoint), LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
    EXPECT_NE(CM_REFUSESKINNING, 0u);
    // The registered messages are nonzero and distinct.
    EXPECT_NE(CM_REEVALUATEPAINTER, CM_REFUSESKINNING);
    EXPECT_NE(GetSharedMessageWindow(), nullptr);
    // The shared message window is the same on each call.
    EXPECT_EQ(GetSharedMessageWindow(), GetSharedMessageWindow());
}

TEST(WindowServices, OwnCursorsMeasureFromTheirHotSpots) {
    struct {
        int id;
        int height; // lowest visible row - hot spot y
    } cases[] = {{crDragCopy, 28 - 1}, {crVertSize, 28 - 16}, {crColorPicker, 30 - 29}};
    HCURSOR previous = GetCursor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SetCursor(Screen().Cursors(c.id));
        TSize size = MeasureCurrentCursor();
        // The width is always 32; the height runs from the hot spot to the lowest visible row, so
        // crVertSize gives 28 - 16 = 12.
        EXPECT_EQ(size.cx, 32);
        EXPECT_EQ(size.cy, c.height);
    }
    SetCursor(previous);
}

TEST(WindowServices, SystemControllerRunsSynchronizeInALibrary) {
    // Saved to check that neither controller leaves WakeMainThread changed.
    auto saved = WakeMainThread;
    {
        // As a library controller it runs the worker's Synchronize call when this thread pumps
        // messages.
        TcxSystemController controller(true);
        int ran = 0;
        std::thread worker([&] { TThread::Synchronize([&] { ++ran; }); });
        // The worker waits in Synchronize until the pump runs the call, so the join only follows a
        // finished call.
        PumpUntil([&] { return ran > 0; });
        worker.join();
        EXPECT_EQ(ran, 1);
    }
    EXPECT_EQ(static_cast<bool>(WakeMainThread), static_cast<bool>(saved));
    TcxSystemController program(false);
    EXPECT_EQ(static_cast<bool>(WakeMainThread), static_cast<bool>(saved));
}

namespace {
BOOL CALLBACK CountUtilWindow(HWND window, LPARAM counter) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    // Counts only windows of the utility window class.
    if (std::string(name) == "TPUtilWindow") ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// The hidden utility windows of this thread (AllocateHWnd's class).
int CountUtilWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountUtilWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}
} // namespace

TEST(WindowServices, SystemControllerMakesAWindowOnlyInALibraryOrWhenAsked) {
    struct {
        bool library;
        bool windowAtOnce;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        const int before = CountUtilWindows();
        HWND window = nullptr;
        {
            TcxSystemController controller(c.library);
            EXPECT_EQ(controller.HandleAllocated(), c.windowAtOnce);
            EXPECT_EQ(CountUtilWindows(), before + (c.windowAtOnce ? 1 : 0));
            window = controller.Handle();
            EXPECT_TRUE(IsWindow(window));
            // A second Handle call returns the same window.
            EXPECT_EQ(controller.Handle(), window); // made once
            EXPECT_EQ(CountUtilWindows(), before + 1);
            // The window made late answers like one made at once.
            EXPECT_EQ(SendMessageA(window, WM_NULL, 0, 0), 0);
        }
        // The window is destroyed with the controller, so the count returns to where it was.
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(CountUtilWindows(), before);
    }
}

TEST(WindowServices, UnitStartMakesNoWindowInAProgramAndItsEndFreesWhatWasMade) {
    WindowServicesFinalize();
    // Counted with the unit down, so the restart below can be shown to make no window.
    const int down = CountUtilWindows();
    WindowServicesInitialize();
    EXPECT_EQ(CountUtilWindows(), down);
    // The shared windows made on first use go with the unit's end.
    GetSharedMessageWindow();
    TcxTimer timer;
    timer.SetOnTimer([](TObject*) {});
    // Two windows: the shared message window and the timer window made for the first timer with a
    // handler.
    EXPECT_EQ(CountUtilWindows(), down + 2);
    timer.SetEnabled(false);
    WindowServicesFinalize();
    EXPECT_EQ(CountUtilWindows(), down);
    // Leaves the unit initialized for later tests.
    WindowServicesInitialize();
}

// ---------------------------------------------------------------------------------------------
namespace {
// A menu that records its popups instead of showing them.
class TRecordingMenu : public TPopupMenu {
public:
    TRecordingMenu() : TPopupMenu(nullptr) {}
    std::string log;
    // Logs the coordinates instead of showing a menu.
    void Popup(int x, int y) override { log += "popup " + std::to_string(x) + "," + std::to_string(y) + " "; }
};

// A component with popup behaviour of its own.
class TOwnMenu : public TComponent, public IcxPopupMenu {
public:
    TOwnMenu() : TComponent(nullptr) {}
    std::string log;
    bool IsShortCutKey(TShortCut key) override {
        log += "key ";
        // Only ShortCut('K', false, true, false) counts as this menu's key; every query is logged.
        return key == ShortCut('K', false, true, false);
    }
    void Popup(int x, int y) override { log += "own " + std::to_string(x) + "," + std::to_string(y) + " "; }
};
} // namespace

TEST(PopupMenus, ShortCutsAndPopupsByKindOfMenu) {
    TComponent control(nullptr), other(nullptr);
    EXPECT_FALSE(IsPopupMenuShortCut(nullptr, 'A'));
    // A null menu or a component of neither menu kind gives no shortcut and no popup.
    EXPECT_FALSE(ShowComponentPopupMenu(&control, nullptr, 1, 2));
    EXPECT_FALSE(IsPopupMenuShortCut(&other, 'A'));
    EXPECT_FALSE(ShowComponentPopupMenu(&control, &other, 1, 2));

    TOwnMenu own;
    EXPECT_TRUE(IsPopupMenuShortCut(&own, ShortCut('K', false, true, false)));
    EXPECT_FALSE(IsPopupMenuShortCut(&own, 'K'));
    EXPECT_TRUE(ShowComponentPopupMenu(&control, &own, 3, 4));
    // Both shortcut checks went to IsShortCutKey, and the popup passed its coordinates on
    // unchanged.
    EXPECT_EQ(own.log, "key key own 3,4 ");

    TRecordingMenu menu;
    int clicks = 0;
    menu.Items.push_back({"&Copy", ShortCut('C', false, true, false), true, [&](TObject*) { ++clicks; }});
    // The second item differs in its third field, false; below, its shortcut is not matched and
    // its handler never runs.
    menu.Items.push_back({"Gone", ShortCut('G', false, true, false), false, [&](TObject*) { clicks += 10; }});
    EXPECT_FALSE(IsPopupMenuShortCut(&menu, ShortCut('C', false, true, false))); // no command window yet
    TLoggingForm form;
    menu.WindowHandle = form.Handle();
    // With a command window the Copy shortcut matches and runs its handler once.
    EXPECT_TRUE(IsPopupMenuShortCut(&menu, ShortCut('C', false, true, false)));
    EXPECT_FALSE(IsPopupMenuShortCut(&menu, ShortCut('G', false, true, false)));
    EXPECT_FALSE(IsPopupMenuShortCut(&menu, 'C'));
    // Only the Copy handler ran: the second item's would have added 10.
    EXPECT_EQ(clicks, 1);
    // Both items, the second included, are in the system menu.
    EXPECT_EQ(GetMenuItemCount(menu.Handle()), 2);

    EXPECT_TRUE(ShowComponentPopupMenu(&control, &menu, 5, 6));
    // The menu records the component it popped up for.
    EXPECT_EQ(menu.PopupComponent, &control);
    menu.AutoPopup = false;
    // With AutoPopup off nothing is shown and false is returned, so the log keeps only the first
    // popup.
    EXPECT_FALSE(ShowComponentPopupMenu(&other, &menu, 7, 8));
    EXPECT_EQ(menu.log, "popup 5,6 ");
}

namespace {
class TPlainChild : public TWinControl {
public:
    explicit TPlainChild(TWinControl* parent) : TWinControl(nullptr) { SetParent(parent); }

protected:
    // A child window needs its parent's window, so asking for Parent()->Handle() makes the
    // parent's first.
    void CreateHandle() override { CreateWindowHandle(WS_CHILD, 0, Parent()->Handle(), BoundsRect()); }
};
} // namespace

TEST(ControlGeometry, CanCreateWindowHandleFollowsTheParents) {
    EXPECT_FALSE(CanCreateWindowHandle(nullptr));
    TForm form(nullptr);
    TPlainChild child(&form), grandChild(&child);
    TPlainChild orphan(nullptr);
    // A control with no parent cannot make a window.
    EXPECT_FALSE(CanCreateWindowHandle(&orphan));
    // A form without a window asks the application, which this test program has not made.
    EXPECT_EQ(CanCreateWindowHandle(&form), Application != nullptr);
    EXPECT_EQ(CanCreateWindowHandle(&grandChild), Application != nullptr);
    // Once the form has a window, its child and grandchild can make theirs.
    form.Handle();
    EXPECT_TRUE(CanCreateWindowHandle(&form));
    EXPECT_TRUE(CanCreateWindowHandle(&child));
    EXPECT_TRUE(CanCreateWindowHandle(&grandChild));
    grandChild.SetParent(nullptr);
}

TEST(ControlText, VirtualKeysAndKeyStates) {
    EXPECT_EQ(VirtualKeyToChar('A'), 'a');
    EXPECT_EQ(VirtualKeyToChar('7'), '7');
    // Letter keys give lowercase characters, digits themselves and keys with no character 0.
    EXPECT_EQ(VirtualKeyToChar(VK_F5), 0);
    EXPECT_EQ(NormalizeKeyCode(VK_RETURN), VK_RETURN);
    EXPECT_TRUE(IsNonControlChar(' '));
    EXPECT_FALSE(IsNonControlChar('\t'));
    // Expects no Ctrl and no Shift held while the tests run.
    EXPECT_FALSE(IsControlKeyDown());
    EXPECT_EQ(GetAsyncMouseKeys() & (MK_SHIFT | MK_CONTROL), 0);
}

TEST(WindowServices, ShutDownWithTrackingLeftIsAnError) {
    TLoggingForm form;
    TCaller caller;
    CursorSeam cursor({150, 150});
    StartMouseLeaveTracking(&form, Rect(0, 0, 100, 100), &caller);
    try {
        WindowServicesFinalize();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
        // Ending the unit with a tracking timer left throws, and the message names the count.
        EXPECT_STREQ(e.what(), "MouseTrackingTimerList.Count <> 0");
    }
    // Everything is gone and nothing is made again while the unit is down.
    EXPECT_EQ(MouseTrackingCount(), 0);
    EXPECT_EQ(GetSharedMessageWindow(), nullptr);
    EXPECT_EQ(GetSettingsController(), nullptr);
    // Starting tracking while the unit is down makes no timer.
    StartMouseLeaveTracking(&form, Rect(0, 0, 100, 100), &caller);
    EXPECT_FALSE(IsMouseLeaveTracking(&caller));
    EXPECT_EQ(MouseTrackingCount(), 0);

    WindowServicesInitialize();
    EXPECT_NE(GetSharedMessageWindow(), nullptr);
    // Once initialized again, tracking starts as usual; it is stopped so nothing is left behind.
    StartMouseLeaveTracking(&form, Rect(0, 0, 100, 100), &caller);
    EXPECT_TRUE(IsMouseLeaveTracking(&caller));
    StopMouseLeaveTracking(&caller);
}

namespace {
// Counts the Modified calls it receives.
class TCountingDesigner : public IDesignerNotify {
public:
    int modified = 0;
    void Modified() override { ++modified; }
};
} // namespace

TEST(ControlGeometry, FormDesignerHearsOfDesignTimeChanges) {
    TCountingDesigner designer;
    TForm form(nullptr);
    form.Designer = &designer;
    TPlainChild child(&form), grandChild(&child);
    NotifyFormDesigner(&grandChild);
    // The grandchild is not designing yet, so no call reaches the designer.
    EXPECT_EQ(designer.modified, 0); // not at design time
    grandChild.SetDesigning(true);
    NotifyFormDesigner(&grandChild);
    NotifyFormDesigner(nullptr);
    // Exactly one call: the designing grandchild reaches the form's designer through its parents,
    // and nullptr is ignored.
    EXPECT_EQ(designer.modified, 1);
    form.Designer = nullptr;
    NotifyFormDesigner(&grandChild);
    // Without a designer on the form nothing is counted.
    EXPECT_EQ(designer.modified, 1);
    grandChild.SetParent(nullptr);
}
