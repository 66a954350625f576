#pragma once
// Real keyboard and mouse input (SendInput) handled to its end: the inputs go to the system's
// input queue followed by a marker key, and the calling thread handles its messages until the
// marker comes through. Input is taken in the order it was sent, so by then every message the
// inputs caused has been handled, however slow the machine. Programs that use it run alone.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/forms/Forms.h"

// The marker: a key no control here acts on.
constexpr WORD kInputMarkerKey = VK_F24;

inline INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// A key pressed and let go.
inline void AddKeyStroke(std::vector<INPUT>& inputs, WORD key) {
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
}

// A key pressed while another (Shift, Ctrl) is held.
inline void AddKeyStroke(std::vector<INPUT>& inputs, WORD modifier, WORD key) {
    inputs.push_back(KeyInput(modifier, false));
    AddKeyStroke(inputs, key);
    inputs.push_back(KeyInput(modifier, true));
}

// ANSI text typed: a character of the keyboard by its key (with Shift where it needs it), any
// other one as the input method hands it over (a Unicode key stroke).
inline void AddTyping(std::vector<INPUT>& inputs, const AnsiString& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    for (wchar_t ch : wide) {
        const SHORT scan = ch < 0x80 ? VkKeyScanW(ch) : -1;
        if (scan != -1 && !(HIBYTE(scan) & ~1)) {
            const WORD key = LOBYTE(scan);
            if (HIBYTE(scan) & 1) AddKeyStroke(inputs, VK_SHIFT, key);
            else AddKeyStroke(inputs, key);
            continue;
        }
        for (bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<WORD>(ch);
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
}

// Sends the inputs and handles messages until the marker after them has been handled. False when
// it has not come within 15 s (the input went elsewhere): a failure, never a retry.
inline bool SendInputAndHandle(std::vector<INPUT> inputs) {
    AddKeyStroke(inputs, kInputMarkerKey);
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool marker = msg.message == WM_KEYUP && msg.wParam == kInputMarkerKey;
            if (!IsKeyMessageConsumed(msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (marker) return true;
        }
        const DWORD waited = GetTickCount() - start;
        if (waited >= 15000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 15000 - waited, QS_ALLINPUT);
    }
}
