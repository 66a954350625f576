#pragma once
// What a window shows of its layering: the style bit and, while it is set, the attributes.
#include <windows.h>

struct TLayeredState {
    bool layered = false;
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
};

inline TLayeredState ReadLayeredState(HWND window) {
    TLayeredState state;
    state.layered = (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (state.layered) GetLayeredWindowAttributes(window, &state.key, &state.alpha, &state.flags);
    return state;
}
