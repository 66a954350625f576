// A test program whose only test crashes: its run must fail, with the crash named.
#include <gtest/gtest.h>
#include <windows.h>

TEST(CrashProbe, WritesToAReadOnlyPage) {
    auto* page = static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY));
    ASSERT_NE(page, nullptr);
    *static_cast<int* volatile>(page) = 1;
}
