// A test program whose only test crashes: its run must fail, with the crash named.
//
// Wine maps the lowest page, so a write through a null pointer need not crash there: the probe
// writes to a read-only page instead.
#include <gtest/gtest.h>
#include <windows.h>

TEST(CrashProbe, WritesToAReadOnlyPage) {
    auto* page = static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY));
    ASSERT_NE(page, nullptr);
    *static_cast<int* volatile>(page) = 1;
}
