#pragma once
// Context menus asked for by real input (SendInput: a right click, Shift+F10, the menu key) and a
// watch over the system's popup menus (the "#32768" windows): once a menu's loop waits for input
// (WM_ENTERIDLE, sent to the menu's owner window on this thread), the watch notes the menu's first
// item and its place on the screen and types the keys that end it (Escape unless told
// otherwise). Nothing waits for time: the menu loop itself calls the watch. Programs that use it
// run alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "tests/ui/core/MouseInput.h"

// Types each key down and up in turn; the keys in held stay down around them (Shift+F10).
inline void SendKeyInput(const std::vector<WORD>& keys, const std::vector<WORD>& held = {}) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD key : held)
        add(key, false);
    for (WORD key : keys) {
        add(key, false);
        add(key, true);
    }
    for (WORD key : held)
        add(key, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A right click at the control's client point, handled before it returns.
inline void SendRightClick(TWinControl& control, TPoint at) {
    const TPoint screen = control.ClientToScreen(at);
    SendMouseInput(0, screen);
    SendMouseInput(MOUSEEVENTF_RIGHTDOWN, screen);
    SendMouseInput(MOUSEEVENTF_RIGHTUP, screen);
    Application->ProcessMessages();
}

// A popup menu of plain items; clicked (when given) collects the captions chosen.
inline void AddMenuItems(TPopupMenu& menu, std::initializer_list<const char*> captions,
                         std::string* clicked = nullptr) {
    for (const char* caption : captions) {
        TMenuItem item;
        item.Caption = caption;
        if (clicked) item.OnClick = [clicked, caption](TObject*) { *clicked += caption; };
        menu.Items.push_back(item);
    }
}

class TMenuWatch {
public:
    struct TShown {
        std::string firstItem;
        TRect bounds;
    };

    explicit TMenuWatch(std::vector<WORD> closingKeys = {VK_ESCAPE}) : keys_(std::move(closingKeys)) {
        Current() = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~TMenuWatch() {
        UnhookWindowsHookEx(hook_);
        Current() = nullptr;
    }
    TMenuWatch(const TMenuWatch&) = delete;
    TMenuWatch& operator=(const TMenuWatch&) = delete;

    // The menus shown so far, in order.
    std::vector<TShown> shown;

private:
    static TMenuWatch*& Current() {
        static TMenuWatch* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && m->message == WM_ENTERIDLE && m->wParam == MSGF_MENU && Current())
            Current()->MenuWaits();
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    void MenuWaits() {
        const HWND window = FindWindowA("#32768", nullptr);
        if (!window || !IsWindowVisible(window)) return;
        TShown entry;
        RECT r;
        GetWindowRect(window, &r);
        entry.bounds = r;
        const auto menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
        char caption[256] = "";
        if (menu) GetMenuStringA(menu, 0, caption, sizeof caption, MF_BYPOSITION);
        entry.firstItem = caption;
        shown.push_back(entry);
        SendKeyInput(keys_);
    }

    std::vector<WORD> keys_;
    HHOOK hook_ = nullptr;
};

// Asks for the context menu the three ways, with the focus on focused: a right click at click
// (a client point of focused; the menu opens there) and Shift+F10 and the menu key (the menu opens
// at keyboardAt, a screen point). Each must show exactly one menu, firstItem first; then check
// runs (for what the menu was shown for).
inline void ExpectMenuByMouseAndKeys(TWinControl& focused, TPoint click, TPoint keyboardAt, const char* firstItem,
                                     const std::function<void()>& check) {
    const struct {
        const char* name;
        std::function<void()> invoke;
        TPoint at;
    } requests[] = {
        {"right click", [&] { SendRightClick(focused, click); }, focused.ClientToScreen(click)},
        {"Shift+F10", [] { SendKeyInput({VK_F10}, {VK_SHIFT}); }, keyboardAt},
        {"menu key", [] { SendKeyInput({VK_APPS}); }, keyboardAt},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        focused.SetFocus();
        Application->ProcessMessages();
        TMenuWatch watch;
        r.invoke();
        Application->ProcessMessages();
        ASSERT_EQ(watch.shown.size(), 1u);
        EXPECT_EQ(watch.shown[0].firstItem, firstItem);
        EXPECT_EQ(watch.shown[0].bounds.left, r.at.x);
        EXPECT_EQ(watch.shown[0].bounds.top, r.at.y);
        check();
    }
    const HWND left = FindWindowA("#32768", nullptr);
    EXPECT_TRUE(!left || !IsWindowVisible(left)) << "every menu was closed";
}
