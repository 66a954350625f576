#pragma once
// The keyboard state GetKeyState answers while the scope lasts (Shift and Ctrl up unless named).
#include <windows.h>

#include <cstring>
#include <initializer_list>

class TKeysDown {
public:
    explicit TKeysDown(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::memcpy(state, saved_, sizeof state);
        state[VK_SHIFT] = state[VK_CONTROL] = 0;
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~TKeysDown() { SetKeyboardState(saved_); }
    TKeysDown(const TKeysDown&) = delete;
    TKeysDown& operator=(const TKeysDown&) = delete;

private:
    BYTE saved_[256];
};
