#pragma once
// The window timer of one TWin32Timer, recorded instead of started (SetWin32TimerSource): the
// intervals it was started with and whether it runs. Nothing ticks but the test, so what a tick
// does and what follows it never depends on how fast the machine is.
#include <vector>

#include "data/memory/Win32Timer.h"

class RecordedTimer {
public:
    explicit RecordedTimer(const TWin32Timer& timer) {
        window_ = timer.WindowHandle();
        starts_.clear();
        runs_ = false;
        refuse_ = false;
        SetWin32TimerSource(Start, Stop);
    }
    ~RecordedTimer() { SetWin32TimerSource(nullptr, nullptr); }
    RecordedTimer(const RecordedTimer&) = delete;
    RecordedTimer& operator=(const RecordedTimer&) = delete;

    const std::vector<unsigned>& Starts() const { return starts_; }
    bool Runs() const { return runs_; }
    // The system has no timer left: starts fail.
    void RefuseStarts() { refuse_ = true; }
    // The end of a countdown, as the system delivers it.
    void Tick() const { SendMessageA(window_, WM_TIMER, 1, 0); }

private:
    static bool Start(HWND window, unsigned interval) {
        if (window != window_) return true;
        if (refuse_) return false;
        starts_.push_back(interval);
        runs_ = true;
        return true;
    }
    static void Stop(HWND window) {
        if (window == window_) runs_ = false;
    }
    static inline HWND window_ = nullptr;
    static inline std::vector<unsigned> starts_;
    static inline bool runs_ = false;
    static inline bool refuse_ = false;
};
