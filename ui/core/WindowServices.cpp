/*
 * Hidden-window services shared by the user interface: a message window made on demand, a system
 * controller, a timer window, cursors and two registered window messages. The timer window hands
 * each WM_TIMER to the TcxTimer whose address is the timer identifier, but only while that timer
 * is listed as active. When the code runs inside a library module, the controller turns
 * WakeMainThread into a posted DXM_SYNCHRONIZE message. WindowServicesFinalize sets finalizing
 * before anything else, so the on-demand getters make no new window during teardown.
 */
#include "ui/core/WindowServices.h"

#include <algorithm>

#include "platform/core/Threads.h"
#include "platform/forms/Forms.h"
#include "ui/core/ControlServices.h"
#include "ui/core/SystemInfo.h"

namespace {
bool finalizing = false;
// When SetLibraryModuleForTest has set this, IsLibraryModule returns libraryModule without asking
// the system.
bool libraryModuleForced = false;
bool libraryModule = false;
TcxMessageWindow* sharedMessageWindow = nullptr;
TcxSystemController* systemController = nullptr;
HMODULE user32 = nullptr;
} // namespace

// Both stay zero until WindowServicesInitialize registers them; the same string gives the same
// number in every process.
UINT CM_REFUSESKINNING = 0;
UINT CM_REEVALUATEPAINTER = 0;

bool WindowServicesFinalizing() {
    return finalizing;
}

void SetLibraryModuleForTest(bool library) {
    libraryModuleForced = true;
    libraryModule = library;
}

HMODULE User32Module() {
    return user32;
}

// ---------------------------------------------------------------------------------------------
TcxMessageWindow::TcxMessageWindow() {
    Handle();
}

TcxMessageWindow::~TcxMessageWindow() {
    DeallocateHWnd(handle_);
}

// Makes the window on first call, even through a const object; the callback calls the virtual
// WndProc, so messages reach a derived override.
HWND TcxMessageWindow::Handle() const {
    if (!handle_) {
        auto* self = const_cast<TcxMessageWindow*>(this);
        handle_ = AllocateHWnd([self](TMessage& message) { self->WndProc(message); });
    }
    return handle_;
}

void TcxMessageWindow::WndProc(TMessage& message) {
    message.Result = DefWindowProcA(handle_, message.Msg, message.WParam, message.LParam);
}

TcxSystemController::TcxSystemController(bool library) : TcxMessageWindow(TOnDemand{}), library_(library) {
    if (!library_) return;
    // Only inside a library: the previous WakeMainThread is saved so the destructor can put it
    // back.
    prevWakeMainThread_ = WakeMainThread;
    HWND window = Handle();
    // Threads that need synchronization post to this window, and CheckSynchronize then runs on the
    // thread that owns it.
    WakeMainThread = [window] { PostMessageA(window, DXM_SYNCHRONIZE, 0, 0); };
}

TcxSystemController::~TcxSystemController() {
    // A controller made outside a library never replaced WakeMainThread, so it leaves it alone.
    if (library_) WakeMainThread = prevWakeMainThread_;
}

void TcxSystemController::WndProc(TMessage& message) {
    if (message.Msg == DXM_SYNCHRONIZE) {
        CheckSynchronize();
        message.Result = 0;
        return;
    }
    TcxMessageWindow::WndProc(message);
}

TcxMessageWindow* GetSharedMessageWindow() {
    // After finalizing starts, this returns the existing window or nullptr and never makes a new
    // one.
    if (!sharedMessageWindow && !finalizing) sharedMessageWindow = new TcxMessageWindow();
    return sharedMessageWindow;
}

// ---------------------------------------------------------------------------------------------
class TcxTimerWindow : public TcxMessageWindow {
public:
    VZ_CLASS(TcxTimerWindow, TcxMessageWindow)
    std::vector<TcxTimer*> active;

protected:
    void WndProc(TMessage& message) override {
        if (message.Msg != WM_TIMER) {
            TcxMessageWindow::WndProc(message);
            return;
        }
        // A message of a timer killed or freed while it was queued finds no listed identifier.
        auto* timer = reinterpret_cast<TcxTimer*>(message.WParam);
        // A listed pointer is a live timer, because Stop removes it from the list before the timer
        // is freed.
        if (std::find(active.begin(), active.end(), timer) != active.end()) timer->TimerEvent();
        message.Result = 0;
    }
};

namespace {
TcxTimerWindow* timerWindow = nullptr;

TcxTimerWindow* GetTimerWindow() {
    if (!timerWindow && !finalizing) timerWindow = new TcxTimerWindow();
    return timerWindow;
}
} // namespace

HWND GetTimerWindowHandle() {
    // Asks without making the window; this is nullptr until some timer has started.
    return timerWindow ? timerWindow->Handle() : nullptr;
}

TcxTimer::TcxTimer(TComponent* owner) : TComponent(owner) {}

TcxTimer::~TcxTimer() {
    Stop();
}

bool TcxTimer::CanStart() const {
    return enabled_ && !timerOn_ && onTimer_ != nullptr;
}

void TcxTimer::Stop() {
    // Once finalize has deleted the timer window, only the flag is cleared.
    if (!timerOn_) return;
    if (timerWindow) {
        KillTimer(timerWindow->Handle(), reinterpret_cast<UINT_PTR>(this));
        std::erase(timerWindow->active, this);
    }
    timerOn_ = false;
}

void TcxTimer::Restart() {
    Stop();
    // Stopping first makes every change start a fresh period; a disabled timer, or one with no
    // handler, stays stopped.
    if (!CanStart()) return;
    TcxTimerWindow* window = GetTimerWindow();
    if (!window) return;
    // If SetTimer fails it returns 0, and the timer then stays off and unlisted.
    timerOn_ = SetTimer(window->Handle(), reinterpret_cast<UINT_PTR>(this), interval_, nullptr) != 0;
    if (timerOn_) window->active.push_back(this);
}

void TcxTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Restart();
}

void TcxTimer::SetInterval(unsigned value) {
    // A zero interval is ignored, so the previous interval stays.
    if (value == 0 || value == interval_) return;
    interval_ = value;
    Restart();
}

void TcxTimer::SetOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    // This restarts on every assignment, even when the same handler is given again.
    Restart();
}

void TcxTimer::TimerEvent() {
    if (!onTimer_) return;
    // A copy: the handler may free this timer, and with it the handler it runs in.
    TNotifyEvent handler = onTimer_;
    handler(this);
}

// ---------------------------------------------------------------------------------------------
namespace {
struct TCursorEntry {
    int id;
    const char* resource;
};
const TCursorEntry libraryCursors[] = {
    {crDragCopy, "CX_DRAGCOPYCURSOR"},
    {crFullScroll, "CX_FULLSCROLLCURSOR"},
    {crHorScroll, "CX_HORSCROLLCURSOR"},
    {crVerScroll, "CX_VERSCROLLCURSOR"},
    {crUpScroll, "CX_UPSCROLLCURSOR"},
    {crRightScroll, "CX_RIGHTSCROLLCURSOR"},
    {crDownScroll, "CX_DOWNSCROLLCURSOR"},
    {crLeftScroll, "CX_LEFTSCROLLCURSOR"},
    {crRemove, "CX_REMOVECURSOR"},
    {crVertSize, "CX_VERTSIZECURSOR"},
    {crHorzSize, "CX_HORZSIZECURSOR"},
    {crMultiDrag, "CX_MULTIDRAGCURSOR"},
    {crNoDrop, "CX_NODROPCURSOR"},
    {crDrag, "CX_DRAGCURSOR"},
    {crHandPoint, nullptr},
    {crColorPicker, "CX_COLORPICKERCURSOR"},
};

bool IsLibraryModule() {
    if (libraryModuleForced) return libraryModule;
    HMODULE self = nullptr;
    // Finds the module that holds this function without changing its reference count; inside a DLL
    // this differs from the executable's handle.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&IsLibraryModule), &self);
    return self != GetModuleHandleA(nullptr);
}
} // namespace

void WindowServicesInitialize() {
    finalizing = false;
    InitializeSystemInfo();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Resources are looked up in the executable; the entry with no resource name takes a cursor
    // from the system.
    for (const TCursorEntry& entry : libraryCursors)
        Screen().SetCursors(entry.id, entry.resource ? LoadCursorA(instance, entry.resource)
                                                     : LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));
    // Kept for User32Module and freed in WindowServicesFinalize.
    user32 = LoadLibraryA("USER32");
    CM_REFUSESKINNING = RegisterWindowMessageA("{B2CE3777-44D8-4998-9701-47BBBC10B656}");
    CM_REEVALUATEPAINTER = RegisterWindowMessageA("{B2CE3777-44D8-1321-4656-12C54AA613BB}");
    systemController = new TcxSystemController(IsLibraryModule());
}

void WindowServicesFinalize() {
    // This is set first, so no window is made again while the others are freed.
    finalizing = true;
    // The controller goes first, which puts WakeMainThread back before the windows go.
    delete systemController;
    systemController = nullptr;
    // The count is read before the list is freed, and the raise waits until every resource is
    // released.
    bool trackingLeft = MouseTrackingCount() != 0;
    FreeMouseTrackingList();
    if (reinterpret_cast<UINT_PTR>(user32) > 32) FreeLibrary(user32);
    user32 = nullptr;
    FreeSettingsController();
    delete timerWindow;
    timerWindow = nullptr;
    delete sharedMessageWindow;
    sharedMessageWindow = nullptr;
    if (trackingLeft) throw EInvalidOperation("MouseTrackingTimerList.Count <> 0");
}
