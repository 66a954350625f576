/*
 * Test helpers that put ANSI text on the process-wide clipboard and read it back in the CF_TEXT
 * format. Setting replaces everything on the clipboard. Reading gives an empty string when the
 * clipboard cannot be opened or holds no text.
 */
#pragma once
// Puts ANSI text on the real clipboard for a test, and reads it back.
#include <cstring>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/core/Strings.h"

inline void SetClipboardText(const AnsiString& text) {
    // On failure, ASSERT_TRUE returns from this void helper without touching the clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The extra byte copies the terminating null, and after SetClipboardData the system owns the
    // memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

inline AnsiString ClipboardText() {
    AnsiString text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}
