// Libraries bound at the first call of one of their functions.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/LazyLibrary.h"

namespace {

TEST(LazyLibraryTest, LoadsAtTheFirstLookUpAndGivesTheLibrarysOwnEntryPoint) {
    // A library the test program does not import, so that only the binding can load it.
    ASSERT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);
    TLazyLibrary library("msacm32.dll");
    EXPECT_FALSE(library.Loaded());
    EXPECT_EQ(GetModuleHandleA("msacm32.dll"), nullptr);

    auto version = library.Get<DWORD(WINAPI*)()>("acmGetVersion");
    EXPECT_TRUE(library.Loaded());
    HMODULE module = GetModuleHandleA("msacm32.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(version),
              reinterpret_cast<void*>(GetProcAddress(module, "acmGetVersion")));
    EXPECT_NE(version(), 0u);
    // A second function comes from the same load.
    EXPECT_NE(library.Proc("acmMetrics"), nullptr);
}

TEST(LazyLibraryTest, AMissingFunctionOrLibraryRaisesAnErrorNamingItEveryTime) {
    struct Case {
        const char* library;
        const char* function;
        const char* named; // what the message must name
        bool loaded;       // whether the library stays loaded after the failure
    };
    const Case cases[] = {
        {"kernel32.dll", "NoSuchFunctionAnywhere", "NoSuchFunctionAnywhere", true},
        {"no-such-library-here.dll", "AnyFunction", "no-such-library-here.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        TLazyLibrary library(c.library);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                library.Proc(c.function);
                ADD_FAILURE() << "no error";
            } catch (const EOSError& error) {
                EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find(c.library), std::string::npos) << error.what();
            }
        }
        EXPECT_EQ(library.Loaded(), c.loaded);
    }
}

} // namespace
