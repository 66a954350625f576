/*
 * Keeps the unit-wide lists of skin controller components and of per-window controllers, and
 * attaches a window controller to each window of this thread that a WH_CALLWNDPROC hook sees being
 * created, freeing it when the window is destroyed. A foreign window reaches its controller
 * through ControllerWindowProc, which looks the controller up by handle; a platform control is
 * subclassed through its WindowProc instead. Refreshing clears every controller's painter, lets
 * top-level form controllers choose again from the skin controllers, then refreshes each
 * controller still listed. SkinFormsInitialize and SkinFormsFinalize are counted: only the first
 * call sets up the hook, lists, messages and scroll-bar replacements, and only the matching last
 * call tears them down.
 */
#include "ui/skins-forms/SkinController.h"

#include <algorithm>
#include <memory>

#include "platform/core/Win32Boundary.h"
#include "ui/core/PainterRegistry.h"
#include "ui/core/WindowServices.h"
#include "ui/skins-forms/SkinFormController.h"

// These stay 0 until SkinFormsInitialize registers them, which is why handlers compare a message
// with one of them and also check that the value is non-zero.
UINT WM_POSTREDRAW = 0, WM_CHILDCHANGED = 0, WM_POSTCREATE = 0, WM_POSTCHECKRGN = 0, WM_POSTMSGFORMINIT = 0,
     WM_HASOWNSKINENGINE = 0;
// Chooses the controller class for a new window; while it is nullptr no window gets a controller.
// SkinFormsInitialize sets it and SkinFormsFinalize clears it.
TdxControllerClassSelector ControllerClassSelector = nullptr;

namespace {
// How many SkinFormsInitialize calls are not yet matched by a SkinFormsFinalize.
int unitCount = 0;
// Not owned. Both lists are nullptr outside the unit's lifetime, so every reader checks for that
// first.
std::vector<TdxSkinController*>* skinControllerList = nullptr;
// Owned: a controller is freed when it leaves the list.
std::vector<TdxSkinWinController*>* windowControllerList = nullptr;
// Made lazily by UtilityWindow and freed by SkinFormsFinalize.
HWND utilityWindow = nullptr;
HHOOK callWndProcHook = nullptr;
// The flat-scroll-bar functions as they were before the hooks replaced them; the hooks call
// through these, and finalization puts them back.
TFlatSBSetScrollPos savedSetScrollPos = nullptr;
TFlatSBSetScrollInfo savedSetScrollInfo = nullptr;

bool IsDestroying(TComponent* component) {
    return component->HasState(csDestroying);
}

// The form asks to keep its own look.
bool RefusesSkinning(TForm* form) {
    // A zero message id means no form refuses. Only a form with a live window that answers exactly
    // 1 refuses; any other answer keeps skinning.
    return form && form->HandleAllocated() && CM_REFUSESKINNING &&
           SendMessageA(form->Handle(), CM_REFUSESKINNING, 0, 0) == 1;
}

TcxExtendedStylePainters* Painters() {
    return GetStylePainterRegistry();
}

bool SameText(const AnsiString& a, const char* b) {
    return lstrcmpiA(a.c_str(), b) == 0;
}

// A foreign window's messages reach its controller here.
LRESULT CALLBACK ControllerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a controller, or whose controller has no saved procedure, goes straight to
    // the default procedure.
    TdxSkinWinController* controller = FindControllerByHandle(window);
    if (!controller || !controller->PrevWndProc) return DefWindowProcA(window, message, wParam, lParam);
    // The previous procedure is copied first because the controller can be freed inside its own
    // WndProc. If the lambda does not run to its end, handled stays false and the message goes to
    // the copied procedure instead.
    const WNDPROC previous = controller->PrevWndProc;
    bool handled = false;
    const LRESULT result = GuardedCall(
        [&] {
            TMessage m{message, wParam, lParam, 0};
            controller->WndProc(m);
            handled = true;
            return m.Result;
        },
        LRESULT(0));
    return handled ? result : CallWindowProcA(previous, window, message, wParam, lParam);
}

// A window without a controller is left alone. The controller is taken out of the list before it
// is deleted, so the list walks made by its destructor (DetachChildren) no longer find it.
void RemoveController(HWND window) {
    if (!windowControllerList) return;
    auto& list = *windowControllerList;
    auto it = std::find_if(list.begin(), list.end(), [&](TdxSkinWinController* c) { return c->Handle == window; });
    if (it == list.end()) return;
    TdxSkinWinController* controller = *it;
    list.erase(it);
    delete controller;
}

// A window that already has a controller is skipped, so a repeated creation message adds nothing.
// A platform control that makes a new window keeps its existing controller, which is moved to the
// new handle, instead of getting a second one.
void AttachController(TdxSkinWinControllerClass controllerClass, HWND window) {
    if (FindControllerByHandle(window)) return;
    TdxSkinWinController* controller = FindControllerByControl(FindControl(window));
    if (controller) {
        // The control made its window again.
        controller->SetHandle(window);
    } else {
        controller = controllerClass->Create(window);
        // Non-null only for an MDI client: the controller of its parent frame, if that frame has
        // one.
        controller->ParentController = controller->FindParentController(window);
        windowControllerList->push_back(controller);
    }
    controller->InitSkinPainter();
    controller->Refresh();
}

// Returns 1 once a controller is attached. It returns 0 for a null window, when the unit is not
// running, for a window of another process, or when the selector gives no class.
LRESULT CreateControllerFor(HWND window) {
    if (!window || !windowControllerList) return 0;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return 0;
    TdxSkinWinControllerClass controllerClass = ControllerClassSelector ? ControllerClassSelector(window) : nullptr;
    if (!controllerClass) return 0;
    AttachController(controllerClass, window);
    // The region and system-menu check waits for a posted message, so it runs only after the
    // window's creation has finished.
    PostMessageA(window, WM_POSTCHECKRGN, 0, 0);
    return 1;
}

// Acts only when the window's parent is an MDI client. The message then goes to that client's
// parent, the frame, whose controller updates the caption of its maximised child.
void HandleChildChanged(HWND window) {
    HWND parent = GetParent(window);
    if (!parent || !TdxSkinWinController::IsMDIClient(parent)) return;
    if (HWND frame = GetParent(parent)) SendMessageA(frame, WM_CHILDCHANGED, 0, 0);
}

void UtilityWindowProc(TMessage& message);

// Made for the first window whose controller waits for a posted message: most programs never
// have one, and under Wine each hidden window costs milliseconds of the start.
HWND UtilityWindow() {
    // Made only while the unit runs; after finalization this returns nullptr.
    if (!utilityWindow && windowControllerList) utilityWindow = AllocateHWnd(&UtilityWindowProc);
    return utilityWindow;
}

// A window that answers WM_HASOWNSKINENGINE with a non-zero value gets no controller. MDI clients
// and Unicode windows get theirs later, through WM_POSTCREATE on the utility window; every other
// window gets one at once, inside its creation message.
void HandleWindowCreated(HWND window) {
    if (SendMessageA(window, WM_HASOWNSKINENGINE, 0, 0) != 0) return;
    if (TdxSkinWinController::IsMDIClient(window) || IsWindowUnicode(window))
        PostMessageA(UtilityWindow(), WM_POSTCREATE, 0, reinterpret_cast<LPARAM>(window));
    else
        CreateControllerFor(window);
}

void HandleWindowDestroyed(HWND window) {
    RemoveController(window);
    HandleChildChanged(window);
}

// The next hook runs first and its result is returned whatever this hook does. A negative code
// must be passed on and not handled.
LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
    if (code < 0) return result;
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    GuardedCall([&] {
        switch (message->message) {
        case WM_CREATE:
        case WM_MDICREATE:
            HandleWindowCreated(message->hwnd);
            break;
        case WM_DESTROY:
        case WM_MDIDESTROY:
            // Only when the message's wParam is 0 are the controller removed and the frame told.
            if (message->wParam == 0) HandleWindowDestroyed(message->hwnd);
            break;
        case WM_CHILDACTIVATE:
        case WM_MDIACTIVATE:
            HandleChildChanged(message->hwnd);
            break;
        default:
            break;
        }
    });
    return result;
}

// Only a registered WM_POSTCREATE is handled here: its LParam carries the window and the result is
// CreateControllerFor's. Every other message goes to DefWindowProcA.
void UtilityWindowProc(TMessage& message) {
    if (message.Msg == WM_POSTCREATE && WM_POSTCREATE) {
        message.Result = CreateControllerFor(reinterpret_cast<HWND>(message.LParam));
        return;
    }
    message.Result = DefWindowProcA(utilityWindow, message.Msg, message.WParam, message.LParam);
}

// A skinned window's scroll bars are drawn by its frame painter: the platform must not draw them.
int WINAPI SetScrollPosHook(HWND window, int bar, int pos, BOOL redraw) {
    // Only the redraw is held back, and only for windows whose controller currently has a painter;
    // the position itself is still set.
    return savedSetScrollPos(window, bar, pos, redraw && !IsWindowSkinned(window));
}

int WINAPI SetScrollInfoHook(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    return savedSetScrollInfo(window, bar, info, redraw && !IsWindowSkinned(window));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TdxSkinController

TdxSkinController::TdxSkinController(TComponent* owner) : TcxLookAndFeelController(owner) {
    // The new controller is listed before the refresh, so windows that already exist can take a
    // painter from it.
    if (skinControllerList) skinControllerList->push_back(this);
    RefreshSkinnedWindows();
}

TdxSkinController::~TdxSkinController() {
    // Still listed but destroying: the refresh passes it over.
    Destroying();
    RefreshSkinnedWindows();
    // Every occurrence of this controller is removed.
    if (skinControllerList)
        skinControllerList->erase(std::remove(skinControllerList->begin(), skinControllerList->end(), this),
                                  skinControllerList->end());
}

bool TdxSkinController::UseSkins() const {
    return cxUseSkins;
}

// An unchanged value does nothing. Otherwise the global flag flips, every look and feel under the
// root is told, and then all windows are refreshed.
void TdxSkinController::SetUseSkins(bool value) {
    if (value == cxUseSkins) return;
    cxUseSkins = value;
    if (TcxLookAndFeel* root = GetRootLookAndFeel()) root->UpdateAndNotifyAll();
    RefreshSkinnedWindows();
}

void TdxSkinController::Loaded() {
    TcxLookAndFeelController::Loaded();
    RefreshSkinnedWindows();
}

void TdxSkinController::MasterChanged() {
    TcxLookAndFeelController::MasterChanged();
    RefreshSkinnedWindows();
}

void TdxSkinController::MasterDestroying() {
    TcxLookAndFeelController::MasterDestroying();
    RefreshSkinnedWindows();
}

void TdxSkinController::RefreshSkinnedWindows() {
    RefreshSkinWindowControllers();
}

// A null control is never skinned. Without an OnSkinControl handler, every control is.
bool TdxSkinController::DoSkinControl(TWinControl* control) {
    if (!control) return false;
    bool useSkin = true;
    if (OnSkinControl) OnSkinControl(this, control, useSkin);
    return useSkin;
}

// A form that refuses starts with an empty skin name and useSkin false; it still goes through
// DoSkinForm, so OnSkinForm has the last word. Native style, or skins switched off, also starts
// useSkin as false.
TdxSkinPainterClass TdxSkinController::GetFormPainter(TForm* form) {
    AnsiString skinName;
    bool useSkin = false;
    if (!RefusesSkinning(form)) {
        skinName = SkinName();
        useSkin = cxUseSkins && !NativeStyle();
    }
    return DoSkinForm(form, skinName, useSkin);
}

// The handler may change both the name and the flag. A painter comes back only when the flag is
// true, the name is non-empty, the registry exists and knows the name, and the painter found is a
// skin painter. Example: a name the registry does not know gives nullptr.
TdxSkinPainterClass TdxSkinController::DoSkinForm(TForm* form, AnsiString& skinName, bool& useSkin) {
    if (!form) return nullptr;
    if (OnSkinForm) OnSkinForm(this, form, skinName, useSkin);
    TcxCustomLookAndFeelPainterClass painter = nullptr;
    if (!useSkin || skinName.empty() || !Painters() || !Painters()->FindPainterOfName(skinName, painter))
        return nullptr;
    return dynamic_cast<TdxSkinPainterClass>(painter);
}

// ---------------------------------------------------------------------------------------------
// TdxSkinWinController

TdxSkinWinController::TdxSkinWinController(HWND window) : Handle(window) {}

// Handle is cleared and then set again, so SetHandle's Unsubclass finds nothing subclassed. The
// virtual Subclass and Refresh then run on the finished derived object.
void TdxSkinWinController::AfterConstruction() {
    HWND window = Handle;
    Handle = nullptr;
    SetHandle(window);
}

// Object links are reset first, so handlers running further up the stack see this controller as
// gone. Then children drop their pointer to it, mouse tracking stops and the window procedure is
// restored.
TdxSkinWinController::~TdxSkinWinController() {
    ResetObjectLinks(this);
    DetachChildren();
    StopMouseLeaveTracking(this);
    Unsubclass();
    Handle = nullptr;
    Control = nullptr;
}

bool TdxSkinWinController::IsSkinned() {
    return GetSkinPainter() != nullptr;
}

// Non-null only for an MDI client: the controller of its parent frame.
TdxSkinWinController* TdxSkinWinController::FindParentController(HWND window) {
    return IsMDIClient(window) ? FindControllerByHandle(GetParent(window)) : nullptr;
}

// The first value is cxUseSkins with a control present. Each live skin controller, newest first,
// then replaces that value with its own answer, and the walk stops at the first yes. So any yes
// wins even with skins off; if all say no the result is false, and with no live controllers the
// first value stands.
bool TdxSkinWinController::CanSkinControl() {
    bool result = cxUseSkins && Control;
    if (Control && skinControllerList) {
        const auto& list = *skinControllerList;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (IsDestroying(*it)) continue;
            result = (*it)->DoSkinControl(Control);
            if (result) break;
        }
    }
    return result;
}

// A window subclassed by procedure uses the saved procedure; a platform control uses its saved
// WindowProc. With neither, the message's result is left as it is.
void TdxSkinWinController::CallDefaultProc(TMessage& message) {
    if (PrevWndProc)
        message.Result = CallWindowProcA(PrevWndProc, Handle, message.Msg, message.WParam, message.LParam);
    else if (SavedWindowProc)
        SavedWindowProc(message);
}

// Nothing happens without a handle or when CanSubclass refuses. Any earlier subclassing is undone
// first, so what is saved is never this controller's own procedure.
void TdxSkinWinController::Subclass() {
    if (!Handle || !CanSubclass()) return;
    Unsubclass();
    if (Control) {
        SavedWindowProc = Control->WindowProc;
        // The lambda captures this; Unsubclass, called from the destructor, puts the saved method
        // back before the controller is freed.
        Control->WindowProc = [this](TMessage& message) { WndProc(message); };
    } else {
        PrevWndProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Handle, GWLP_WNDPROC));
        SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControllerWindowProc));
    }
}

// A foreign window gets its procedure back only while the window still exists. Both saved
// procedures are cleared, so IsSubclassed is false afterwards.
void TdxSkinWinController::Unsubclass() {
    if (!IsSubclassed()) return;
    if (Control && SavedWindowProc) {
        Control->WindowProc = SavedWindowProc;
    } else if (PrevWndProc && IsWindow(Handle)) {
        SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PrevWndProc));
    }
    PrevWndProc = nullptr;
    SavedWindowProc = nullptr;
}

// Children lose their link to this controller, so GetSkinPainter never walks up to a freed parent.
void TdxSkinWinController::DetachChildren() {
    if (!windowControllerList) return;
    for (TdxSkinWinController* controller : *windowControllerList)
        if (controller->ParentController == this) controller->ParentController = nullptr;
}

void TdxSkinWinController::WndProc(TMessage& message) {
    CallDefaultProc(message);
}

void TdxSkinWinController::UpdateFrame() {
    // SWP_FRAMECHANGED with no move or resize makes the window recalculate its non-client area
    // (WM_NCCALCSIZE) and repaint its frame.
    if (Handle)
        SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TdxSkinWinController::Refresh() {
    // The frame is recalculated only after subclassing, so the controller sees the recalculation.
    // The repaint is immediate only when windowless children need their parent to draw them.
    Subclass();
    UpdateFrame();
    Redraw(HasGraphicChildren());
}

bool TdxSkinWinController::IsMDIChild(HWND window) {
    // The platform's forms have no MDI styles: a child of an MDI client is one.
    HWND parent = GetParent(window);
    return parent && (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0 && IsMDIClient(parent);
}

bool TdxSkinWinController::IsMDIClient(HWND window) {
    return SameText(GetClassNameOf(window), "MDICLIENT");
}

bool TdxSkinWinController::IsMessageForm(HWND window) {
    return SameText(GetClassNameOf(window), "TMessageForm");
}

void TdxSkinWinController::SetHandle(HWND window) {
    Unsubclass();
    Handle = window;
    Control = FindControl(window);
    Refresh();
}

// A controller under a parent uses its topmost ancestor's painter; its own SkinPainter counts only
// when it has no parent.
TdxSkinPainterClass TdxSkinWinController::GetSkinPainter() const {
    const TdxSkinWinController* top = this;
    while (top->ParentController)
        top = top->ParentController;
    return top->SkinPainter;
}

bool TdxSkinWinController::GetSkinPainterName(AnsiString& name) const {
    return Painters() && SkinPainter && Painters()->FindNameOfPainter(SkinPainter, name);
}

// True when any child is not a TWinControl, that is, a windowless control painted by this one.
bool TdxSkinWinController::HasGraphicChildren() const {
    if (!Control) return false;
    for (int i = 0; i < Control->ControlCount(); ++i)
        if (!dynamic_cast<TWinControl*>(Control->Controls(i))) return true;
    return false;
}

void TdxSkinWinController::Redraw(bool updateNow) {
    if (Handle)
        RedrawWindow(Handle, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | (updateNow ? RDW_UPDATENOW : 0));
}

TForm* TdxSkinWinController::GetForm() const {
    if (Control) return dynamic_cast<TForm*>(Control);
    return dynamic_cast<TForm*>(FindControl(Handle));
}

// The walk goes over a copy, because the event handlers it calls may add or free controllers. Each
// live skin controller, newest first, replaces the result. Without a painter it picks one; a
// refusing form clears it; otherwise DoSkinForm runs again with the current painter's name. So the
// oldest live controller decides last.
void TdxSkinWinController::UpdateSkinPainter() {
    if (!skinControllerList) return;
    const std::vector<TdxSkinController*> list = *skinControllerList;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TdxSkinController* component = *it;
        if (IsDestroying(component)) continue;
        if (!SkinPainter) {
            SkinPainter = component->GetFormPainter(GetForm());
        } else if (RefusesSkinning(GetForm())) {
            SkinPainter = nullptr;
        } else {
            AnsiString name;
            bool found = GetSkinPainterName(name);
            SkinPainter = component->DoSkinForm(GetForm(), name, found);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Form helpers

TForm* TdxSkinFormHelper::GetForm(HWND window) {
    return dynamic_cast<TForm*>(FindControl(window));
}

HWND TdxSkinFormHelper::GetActiveMDIChild(HWND window) {
    // MDI frames are windows with an MDI client child.
    HWND client = FindWindowExA(window, nullptr, "MDICLIENT", nullptr);
    return client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

// Returns a child only when it is both active and maximised.
HWND TdxSkinFormHelper::GetMaximizedMDIChild(HWND window) {
    HWND child = GetActiveMDIChild(window);
    return child && IsZoomed(child) ? child : nullptr;
}

bool TdxSkinFormHelper::HasClientEdge(HWND window) {
    return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
}

bool TdxSkinFormHelper::IsLayered(HWND window) {
    HWND owner = window;
    // For a child of an MDI client, the layered style is read from the MDI frame, the client's
    // parent.
    if (HWND parent = GetParent(window); parent && TdxSkinWinController::IsMDIClient(parent))
        owner = GetParent(parent);
    return owner && (GetWindowLongPtrA(owner, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

// ---------------------------------------------------------------------------------------------

const std::vector<TdxSkinController*>& SkinControllers() {
    // A static empty list lets callers iterate before the unit starts or after it ends.
    static const std::vector<TdxSkinController*> none;
    return skinControllerList ? *skinControllerList : none;
}

int WindowControllerCount() {
    return windowControllerList ? static_cast<int>(windowControllerList->size()) : 0;
}

// Unlike WindowControllerCount, this expects the unit to be running, and at throws for an index
// out of range.
TdxSkinWinController* WindowControllers(int index) {
    return windowControllerList->at(static_cast<size_t>(index));
}

// Linear search that returns the first match.
TdxSkinWinController* FindControllerByControl(TWinControl* control) {
    if (!control || !windowControllerList) return nullptr;
    for (TdxSkinWinController* controller : *windowControllerList)
        if (controller->Control == control) return controller;
    return nullptr;
}

TdxSkinWinController* FindControllerByHandle(HWND window) {
    if (!windowControllerList) return nullptr;
    for (TdxSkinWinController* controller : *windowControllerList)
        if (controller->Handle == window) return controller;
    return nullptr;
}

AnsiString GetWindowTextOf(HWND window) {
    // Platform controls answer from their Caption; other windows are asked with WM_GETTEXT.
    if (TWinControl* control = FindControl(window)) return control->Caption();
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // One extra character holds the terminator. The copied count is clamped to [0, length], so
    // text that shrank between the two messages is cut to what was copied: length 10 with 7 copied
    // gives 7 characters.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

AnsiString GetClassNameOf(HWND window) {
    char name[256];
    // Class names of 256 characters or more come back cut short by GetClassNameA.
    const int length = GetClassNameA(window, name, sizeof(name));
    return length > 0 ? AnsiString(name, static_cast<size_t>(length)) : AnsiString();
}

bool IsWindowSkinned(HWND window) {
    TdxSkinWinController* controller = FindControllerByHandle(window);
    return controller && controller->IsSkinned();
}

void RefreshSkinWindowControllers() {
    if (!windowControllerList) return;
    // The first pass over a copy clears every painter and lets only top-level form controllers
    // choose again; child controllers take their parent's painter through GetSkinPainter. The
    // second pass refreshes a controller only while it is still the listed controller of its
    // handle, because a refresh can destroy windows.
    const std::vector<TdxSkinWinController*> list = *windowControllerList;
    for (TdxSkinWinController* controller : list) {
        controller->SkinPainter = nullptr;
        if (!controller->HasParentController() && dynamic_cast<TdxSkinFormController*>(controller))
            controller->UpdateSkinPainter();
    }
    for (TdxSkinWinController* controller : list)
        if (FindControllerByHandle(controller->Handle) == controller) controller->Refresh();
}

HWND SkinUtilityWindow() {
    return utilityWindow;
}

void SkinFormsInitialize() {
    // Only the first call sets up; each later call only raises the count.
    if (unitCount++ > 0) return;
    ControllerClassSelector = &SelectControllerClass;
    savedSetScrollPos = FlatSBSetScrollPos;
    savedSetScrollInfo = FlatSBSetScrollInfo;
    FlatSBSetScrollPos = &SetScrollPosHook;
    FlatSBSetScrollInfo = &SetScrollInfoHook;
    skinControllerList = new std::vector<TdxSkinController*>();
    InstallThreadHook(callWndProcHook, WH_CALLWNDPROC, &CallWndProcHook);
    WM_POSTREDRAW = RegisterWindowMessageA("WM_POSTREDRAW");
    WM_CHILDCHANGED = RegisterWindowMessageA("WM_CHILDCHANGED");
    WM_POSTCREATE = RegisterWindowMessageA("WM_POSTCREATE");
    WM_POSTCHECKRGN = RegisterWindowMessageA("WM_POSTCHECKRGN");
    WM_POSTMSGFORMINIT = RegisterWindowMessageA("WM_POSTMSGFORMINIT");
    WM_HASOWNSKINENGINE = RegisterWindowMessageA("WM_HASOWNSKINENGINE");
    windowControllerList = new std::vector<TdxSkinWinController*>();
}

void SkinFormsFinalize() {
    // A call when the count is already 0 does nothing. The hook is removed before the controllers
    // are freed, so no new controller is attached during teardown.
    if (unitCount == 0 || --unitCount > 0) return;
    FlatSBSetScrollPos = savedSetScrollPos;
    FlatSBSetScrollInfo = savedSetScrollInfo;
    RemoveThreadHook(callWndProcHook);
    // Freed from the first on; each puts its window back as it was.
    while (!windowControllerList->empty()) {
        TdxSkinWinController* controller = windowControllerList->front();
        windowControllerList->erase(windowControllerList->begin());
        delete controller;
    }
    delete skinControllerList;
    skinControllerList = nullptr;
    delete windowControllerList;
    windowControllerList = nullptr;
    DeallocateHWnd(utilityWindow);
    utilityWindow = nullptr;
    ControllerClassSelector = nullptr;
}
