// Theme binding and the cache of theme handles over Wine's uxtheme and the prefix's own theme.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ThemeSeam.h"
#include "platform/core/Win32Boundary.h"
#include "ui/core/PaintingStamp.h"
#include "ui/core/ThemeManager.h"

namespace {

// The themed tests need the theme library and a theme class that opens; they say why they skip.
#define REQUIRE_THEME_CLASS(type)                                                                            \
    do {                                                                                                     \
        if (!dxUxTheme::IsThemeLibraryBound()) GTEST_SKIP() << "UxTheme.dll did not load";                   \
        if (!ThemesActive()) GTEST_SKIP() << "no visual style is active in this prefix";                     \
        if (!OpenCachedTheme(type))                                                                          \
            GTEST_SKIP() << "the theme class of type " << int(type) << " does not open in this prefix";      \
    } while (0)

// Entry points are looked up by name, and an unknown one gives null. For the version check, the
// seam's GetVersion reports each case in turn: 4.10 and 5.0 fall below XP, while 5.1 and
// everything above it count. The previous seam is put back after each case, so the code that
// follows sees the real system.
TEST(ThemeBindingTest, BindsTheLibraryAndAnswersTheVersionTest) {
    ASSERT_TRUE(dxUxTheme::IsThemeLibraryBound());
    EXPECT_NE(dxUxTheme::ThemeEntryPoint("OpenThemeData"), nullptr);
    EXPECT_NE(dxUxTheme::ThemeEntryPoint("IsThemeActive"), nullptr);
    EXPECT_EQ(dxUxTheme::ThemeEntryPoint("NoSuchEntry"), nullptr);

    struct Case {
        DWORD major, minor;
        bool xp;
    };
    for (Case c : {Case{4, 10, false}, Case{5, 0, false}, Case{5, 1, true}, Case{5, 2, true},
                   Case{6, 0, true}, Case{10, 0, true}}) {
        dxUxTheme::TdxThemeSystemSeam seam;
        seam.GetVersion = [c](DWORD& major, DWORD& minor) {
            major = c.major;
            minor = c.minor;
        };
        auto previous = dxUxTheme::SetThemeSystemSeam(seam);
        EXPECT_EQ(dxUxTheme::IsOSAtLeastXP(), c.xp) << c.major << "." << c.minor;
        dxUxTheme::SetThemeSystemSeam(previous);
    }
}

// The cache holds one handle per type: reopening with the default list or with the class name in
// any letter case returns the same handle.
TEST(ThemeManagerTest, CachesOneHandlePerTypeWhateverTheCaseOfTheClassList) {
    REQUIRE_THEME_CLASS(totButton);
    HTHEME button = OpenCachedTheme(totButton);
    EXPECT_EQ(OpenCachedTheme(totButton), button);
    EXPECT_EQ(OpenCachedTheme(totButton, L"button"), button);
    EXPECT_EQ(OpenCachedTheme(totButton, L"BUTTON"), button);
    EXPECT_TRUE(IsThemeUsable(totButton));
    EXPECT_TRUE(CanUseVisualStyles(ThemedTypeBit(totButton)));

    // A mask asks every type in it to open.
    TdxThemedObjectTypes opening = 0;
    for (int i = 0; i < ThemedObjectTypeCount; ++i) {
        auto type = static_cast<TdxThemedObjectType>(i);
        bool opens = OpenCachedTheme(type) != nullptr;
        EXPECT_EQ(CanUseVisualStyles(ThemedTypeBit(type)), opens)
            << testing::PrintToString(std::wstring(DefaultThemeClassName(type)));
        if (opens) opening |= ThemedTypeBit(type);
    }
    EXPECT_TRUE(CanUseVisualStyles(opening));
    EXPECT_EQ(CanUseVisualStyles(0x1FFFFFF), opening == 0x1FFFFFF);

    // Another class list replaces the handle and is remembered.
    HTHEME other = OpenCachedTheme(totButton, L"NoSuchClass;Button");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(CachedThemeClassList(totButton), L"NoSuchClass;Button");
    EXPECT_EQ(CloseCachedTheme(totButton), S_OK);
    EXPECT_EQ(CachedThemeHandle(totButton), nullptr);
    EXPECT_EQ(CachedThemeClassList(totButton), L"");
    EXPECT_EQ(CloseCachedTheme(totButton), 0); // nothing open

    // A class that does not open gives 0 and forgets its list.
    EXPECT_EQ(OpenCachedTheme(totClock, L"NoSuchThemeClassAtAll"), nullptr);
    EXPECT_EQ(CachedThemeClassList(totClock), L"");
}

// Two handles are opened, one with a stored list. The notification closes every cached handle
// before the first notificator runs. An exception thrown by one notificator goes to the
// application's handler, and the others still run. The stored list survives, so the next open
// without a list reopens through it.
TEST(ThemeManagerTest, ThemeChangeClosesHandlesReopensWithTheStoredListAndTellsNotificators) {
    REQUIRE_THEME_CLASS(totWindow);
    ASSERT_NE(OpenCachedTheme(totWindow, L"NoSuchClass;Window"), nullptr);
    ASSERT_NE(OpenCachedTheme(totHeader), nullptr);

    std::vector<std::string> log;
    std::vector<std::string> handled;
    auto previousHandler =
        SetApplicationExceptionHandler([&](const std::exception& error) { handled.push_back(error.what()); });
    {
        // The notificators live only in this block, so they are gone before the previous exception
        // handler is restored.
        TdxThemeChangedNotificator first, second, third;
        first.OnThemeChanged = [&](TObject*) {
            // Handles are closed before anyone hears of the change.
            log.push_back(CachedThemeHandle(totWindow) ? "first: open" : "first: closed");
        };
        second.OnThemeChanged = [&](TObject*) {
            log.push_back("second");
            throw std::runtime_error("second failed");
        };
        third.OnThemeChanged = [&](TObject*) { log.push_back("third"); };
        TScopedThemeSeam::NotifyThemeChanged();
    }
    SetApplicationExceptionHandler(previousHandler);
    EXPECT_EQ(log, (std::vector<std::string>{"first: closed", "second", "third"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"second failed"}));

    EXPECT_EQ(CachedThemeHandle(totHeader), nullptr);
    EXPECT_EQ(CachedThemeClassList(totWindow), L"NoSuchClass;Window"); // kept for reopening
    EXPECT_NE(OpenCachedTheme(totWindow), nullptr);
    EXPECT_EQ(CachedThemeClassList(totWindow), L"NoSuchClass;Window");
    CloseCachedTheme(totWindow);
}

// With the seam reporting themes off, every question answers no and nothing opens. Closing a type
// then returns 1, unlike the 0 returned for closing nothing. Once the scope ends, the manager
// agrees with the library again.
TEST(ThemeManagerTest, ThemesSwitchedOffLeaveNothingUsable) {
    ASSERT_TRUE(dxUxTheme::IsThemeLibraryBound());
    {
        TScopedThemeSeam off(false, L"luna.msstyles", L"NormalColor");
        EXPECT_FALSE(ThemesActive());
        EXPECT_FALSE(CanUseVisualStyles(0));
        EXPECT_FALSE(IsThemeUsable(totButton));
        EXPECT_EQ(OpenCachedTheme(totButton), nullptr);
        EXPECT_EQ(CloseCachedTheme(totButton), 1);
    }
    EXPECT_EQ(ThemesActive(), dxUxTheme::IsThemeActive() != 0);
}

// The theme manager's unit started anew, so that its receiver window is not made yet; started
// anew again afterwards for the tests that follow.
class ThemeReceiverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dxUxTheme::IsThemeLibraryBound());
        ThemeManagerFinalize();
        ThemeManagerInitialize();
        // Each test below counts on making the receiver itself, so the restart must really have
        // left none.
        ASSERT_FALSE(ThemeChangeReceiverMade());
    }
    void TearDown() override {
        ThemeManagerFinalize();
        ThemeManagerInitialize();
    }
    // IsThemeActive answers this until the scope ends; the manager is not told.
    static dxUxTheme::TdxThemeSystemSeam ActiveSeam(bool active) {
        dxUxTheme::TdxThemeSystemSeam seam;
        seam.IsThemeActive = [active] { return active ? TRUE : FALSE; };
        return seam;
    }
};

// With no need yet, each question goes to the library. Switching the seam's answer from false to
// true therefore shows at once, and none of these questions makes the receiver window.
TEST_F(ThemeReceiverTest, QuestionsBeforeAnyNeedAskTheLibraryAndMakeNoWindow) {
    auto previous = dxUxTheme::SetThemeSystemSeam(ActiveSeam(false));
    EXPECT_FALSE(ThemesActive());
    EXPECT_FALSE(CanUseVisualStyles(0));
    EXPECT_FALSE(IsThemeUsable(totButton));
    EXPECT_EQ(OpenCachedTheme(totButton), nullptr);
    EXPECT_EQ(CloseCachedTheme(totButton), 1);
    // A switch that no message announced is seen at once: nothing was kept from before.
    dxUxTheme::SetThemeSystemSeam(ActiveSeam(true));
    EXPECT_TRUE(ThemesActive());
    EXPECT_TRUE(CanUseVisualStyles(0));
    dxUxTheme::SetThemeSystemSeam(std::move(previous));
    EXPECT_FALSE(ThemeChangeReceiverMade());
}

// Each need is met on a freshly restarted unit. It must make the receiver exactly when the need
// arose, and meeting it again must keep the same window. A WM_THEMECHANGED sent to that window
// tells a notificator, advances the painting stamp and empties the handle cache.
TEST_F(ThemeReceiverTest, EachNeedMakesTheReceiverOnceAndItHearsTheNextChange) {
    struct Case {
        const char* need;
        std::function<bool()> act; // whether the need arose
    };
    const Case cases[] = {
        {"window asked", [] { return ThemeChangeReceiverWindow() != nullptr; }},
        {"painting stamp read",
         [] {
             PaintingStamp();
             return true;
         }},
        {"notificator made",
         [] {
             TdxThemeChangedNotificator notificator;
             return true;
         }},
        // Only a handle that opened is kept: a failed open needs nothing.
        {"handle opened", [] { return OpenCachedTheme(totButton) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        ThemeManagerFinalize();
        ThemeManagerInitialize();
        ASSERT_FALSE(ThemeChangeReceiverMade());
        // A failed open reports no need; that case then only checks that no window was made.
        const bool needed = c.act();
        EXPECT_EQ(ThemeChangeReceiverMade(), needed);
        if (!needed) continue;
        HWND window = ThemeChangeReceiverWindow();
        ASSERT_TRUE(IsWindow(window));
        c.act();
        EXPECT_EQ(ThemeChangeReceiverWindow(), window); // made once
        EXPECT_EQ(ThemesActive(), dxUxTheme::IsThemeActive() != 0);

        bool told = false;
        TdxThemeChangedNotificator notificator;
        notificator.OnThemeChanged = [&](TObject*) { told = true; };
        const uint64_t stamp = PaintingStamp();
        SendMessageA(window, WM_THEMECHANGED, 0, 0);
        EXPECT_TRUE(told);
        EXPECT_GT(PaintingStamp(), stamp);
        EXPECT_EQ(CachedThemeHandle(totButton), nullptr);
    }
}

// A stamp read on another thread makes no window; the same read on this thread does.
TEST_F(ThemeReceiverTest, ANeedOnAnotherThreadMakesNoWindow) {
    std::thread reader([] { PaintingStamp(); });
    reader.join();
    EXPECT_FALSE(ThemeChangeReceiverMade());
    PaintingStamp();
    EXPECT_TRUE(ThemeChangeReceiverMade());
}

// After finalization the window, if one was made, is destroyed. Even with the seam reporting
// themes active, every question still answers no. A stamp read and a notificator make no new
// window, and the receiver stays unmade.
TEST_F(ThemeReceiverTest, TheEndFreesTheReceiverMadeOrNotAndQuestionsAfterItAreSafe) {
    for (bool made : {false, true}) {
        SCOPED_TRACE(made ? "made" : "never made");
        ThemeManagerFinalize();
        ThemeManagerInitialize();
        HWND window = made ? ThemeChangeReceiverWindow() : nullptr;
        ThemeManagerFinalize();
        if (made) {
            EXPECT_FALSE(IsWindow(window));
        }

        auto previous = dxUxTheme::SetThemeSystemSeam(ActiveSeam(true));
        EXPECT_FALSE(ThemesActive());
        EXPECT_FALSE(CanUseVisualStyles(0));
        EXPECT_EQ(OpenCachedTheme(totButton), nullptr);
        EXPECT_EQ(ThemeChangeReceiverWindow(), nullptr);
        PaintingStamp();
        { TdxThemeChangedNotificator notificator; }
        EXPECT_FALSE(ThemeChangeReceiverMade());
        dxUxTheme::SetThemeSystemSeam(std::move(previous));
    }
}

} // namespace
