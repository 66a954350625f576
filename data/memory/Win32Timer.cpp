/*
 * Drives each TWin32Timer from the WM_TIMER messages of its own hidden window, whose user data
 * points back at the timer for the shared window procedure. Every setter ends in UpdateTimer,
 * which stops the window timer and restarts it only when an interval, Enabled and a handler are
 * all set. Starting and stopping use the functions given to SetWin32TimerSource, or otherwise
 * SetTimer and KillTimer with identifier 1.
 */
#include "data/memory/Win32Timer.h"

#include "platform/core/Win32Boundary.h"

namespace {
const char* const timerClassName = "VzWin32TimerWindow";
constexpr UINT_PTR timerId = 1;
TWin32TimerStart startSource = nullptr;
TWin32TimerStop stopSource = nullptr;

bool StartSystemTimer(HWND window, unsigned interval) {
    if (startSource) return startSource(window, interval);
    // SetTimer with the same identifier on the same window replaces a running timer; zero means
    // the system refused.
    return SetTimer(window, timerId, interval, nullptr) != 0;
}

void StopSystemTimer(HWND window) {
    if (stopSource)
        stopSource(window);
    else
        KillTimer(window, timerId);
}
} // namespace

void SetWin32TimerSource(TWin32TimerStart start, TWin32TimerStop stop) {
    startSource = start;
    stopSource = stop;
}

// A new timer is enabled with 1000 ms but has no handler, so no window timer runs until
// SetOnTimer.
TWin32Timer::TWin32Timer(TComponent* owner) : TComponent(owner) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing = {};
    // A class left by an earlier timer of this module is reused, because RegisterClassA fails on a
    // name already taken.
    bool registered = GetClassInfoA(instance, timerClassName, &existing) != 0;
    if (registered && existing.lpfnWndProc != &TWin32Timer::WindowProc) {
        // A class of our name with someone else's procedure would route ticks elsewhere.
        UnregisterClassA(timerClassName, instance);
        registered = false;
    }
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &TWin32Timer::WindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = timerClassName;
        if (!RegisterClassA(&wc)) RaiseLastOSError();
    }
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, timerClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr);
    if (!window_) RaiseLastOSError();
    // This is set only after the window exists, so messages sent during creation find 0 and
    // WindowProc skips them.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWin32Timer::~TWin32Timer() {
    enabled_ = false;
    if (window_) {
        StopSystemTimer(window_);
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TWin32Timer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TWin32Timer::SetInterval(unsigned value) {
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TWin32Timer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TWin32Timer::UpdateTimer() {
    // Stopping first makes any change restart the countdown from now.
    StopSystemTimer(window_);
    if (interval_ != 0 && enabled_ && onTimer_ && !StartSystemTimer(window_, interval_))
        throw EOutOfResources("Not enough timers available");
}

void TWin32Timer::DoTimer() {
    if (onTimer_) onTimer_(this);
}

LRESULT CALLBACK TWin32Timer::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return DefWindowProcA(window, message, wParam, lParam);
    auto* timer = reinterpret_cast<TWin32Timer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A handler error goes to the application's handler; the timer keeps running.
    if (timer) GuardedCall([timer] { timer->DoTimer(); });
    return 1;
}
