#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

// The exit code of a test program that crashed. Left to the system, a crash under Wine can end
// the program with 0, and a crash in the middle of a run would read as a run that passed.
constexpr UINT kCrashedExitCode = 70;

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\nCRASHED: exception 0x%08lX at %p%s%s%s%s\n",
                 record ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
                 record ? record->ExceptionAddress : nullptr, test ? " in " : "", test ? test->test_suite_name() : "",
                 test ? "." : "", test ? test->name() : "");
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashedExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    // No "program has crashed" dialogs: a crash fails the test run instead of hanging it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
