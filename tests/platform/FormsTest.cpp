/*
 * Exercises forms on real windows: border styles and placement, label painting read back from
 * screen captures, and exceptions thrown in a window procedure. It also covers the application's
 * message box, the COM apartment and message pumping, and layered-window attributes. The fixture
 * starts and ends the forms unit around each test. Painting checks first call ShowAndPaint, which
 * polls until the screen matches the window's own device context. They then measure pixels that
 * differ from the background with InkOf and PixelOf.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <objbase.h>

#include "platform/core/Exceptions.h"
#include "platform/forms/Forms.h"
#include "tests/support/LayeredWindow.h"
#include "tools/capture/ScreenCapture.h"

namespace {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FormsInitialize();
        Application->Initialize();
    }
    void TearDown() override { FormsFinalize(); }
};

using screen_capture::CaptureScreen;

// Bounds of the pixels in the client area that differ from the background colour.
struct Ink {
    // Starts as an empty box: Left and Top lie above any pixel index, and Right and Bottom are -1.
    // The first inked pixel sets all four, and Any stays false if none was found.
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    bool Any() const { return Right >= 0; }
};

// within is in client coordinates and must lie inside the client area, since the capture covers
// only that area.
Ink InkOf(TForm& form, COLORREF background, const RECT& within) {
    POINT origin{0, 0};
    ClientToScreen(form.Handle(), &origin);
    RECT screen{origin.x, origin.y, origin.x + form.ClientWidth(), origin.y + form.ClientHeight()};
    std::vector<COLORREF> shot = CaptureScreen(screen);
    Ink ink;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (shot[static_cast<size_t>(y) * form.ClientWidth() + x] != background) {
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
                ink.Top = std::min(ink.Top, y);
                ink.Bottom = std::max(ink.Bottom, y);
            }
    return ink;
}

COLORREF PixelOf(TForm& form, int x, int y) {
    POINT p{x, y};
    ClientToScreen(form.Handle(), &p);
    RECT r{p.x, p.y, p.x + 1, p.y + 1};
    return CaptureScreen(r)[0];
}

// Whether the screen shows the client area as the form's own device context holds it.
bool ScreenShowsClient(TForm& form) {
    POINT origin{0, 0};
    ClientToScreen(form.Handle(), &origin);
    const int width = form.ClientWidth(), height = form.ClientHeight();
    const std::vector<COLORREF> shot =
        CaptureScreen(RECT{origin.x, origin.y, origin.x + width, origin.y + height});
    // A capture of the wrong size counts as a mismatch instead of being indexed.
    if (shot.size() != static_cast<size_t>(width) * height) return false;
    HDC dc = GetDC(form.Handle());
    bool same = true;
    for (int y = 0; y < height && same; ++y)
        for (int x = 0; x < width && same; ++x)
            same = (GetPixel(dc, x, y) & 0xFFFFFF) == shot[static_cast<size_t>(y) * width + x];
    ReleaseDC(form.Handle(), dc);
    return same;
}

// Painted, and on the screen: the screen takes the painting in the system's own time, so it is
// read until it shows it.
void ShowAndPaint(TForm& form) {
    form.Show();
    form.Update();
    // Gives up after 15 seconds, and callers then measure whatever the screen shows.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(10)) {
        Application->ProcessMessages();
        if (ScreenShowsClient(form)) break;
    }
}

class ThrowingForm : public TForm {
public:
    VZ_CLASS(ThrowingForm, TForm)
    using TForm::TForm;
    static constexpr UINT WM_FAIL = WM_APP + 7;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Throws straight out of the window procedure, so the test can see where the exception
        // lands.
        if (message == WM_FAIL) throw EConvertError("failed inside the window");
        return TForm::WndProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(FormsTest, BorderStylesKeepTheClientSizeAndCentreOnTheScreen) {
    TForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(Application, form->Owner());
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(321);
    form->SetClientHeight(98);
    form->SetPosition(poScreenCenter);
    form->SetCaption("标题");
    EXPECT_EQ(321, form->Width());
    // No window exists yet, so the settings made so far are only stored.
    EXPECT_FALSE(form->HandleAllocated());
    // Placed when its window is made; kept hidden so that it covers no other test's window.
    RECT r;
    // Handle() makes the window here, and that is when it is centred. The expected left is (screen
    // width - 321) / 2, within 1 for rounding.
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(321, r.right - r.left);
    EXPECT_EQ(98, r.bottom - r.top);
    EXPECT_NEAR((GetSystemMetrics(SM_CXSCREEN) - 321) / 2, r.left, 1);
    EXPECT_NEAR((GetSystemMetrics(SM_CYSCREEN) - 98) / 2, r.top, 1);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(Application->Handle(), GetWindow(form->Handle(), GW_OWNER));
    char text[64] = {};
    GetWindowTextA(form->Handle(), text, sizeof(text));
    EXPECT_STREQ("标题", text);
    char cls[64] = {};
    GetClassNameA(form->Handle(), cls, sizeof(cls));
    EXPECT_STREQ("TForm", cls);

    // A frame added later goes around the same client area.
    form->SetBorderStyle(bsSingle);
    // Setting bsSingle after the window exists keeps the client area at 321 by 98, so the frame
    // widens the outer Width.
    RECT client;
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(321, client.right);
    EXPECT_EQ(98, client.bottom);
    EXPECT_EQ(321, form->ClientWidth());
    EXPECT_GT(form->Width(), 321);

    delete form; // leaves the application's components
    // The deleted form was the application's only component.
    EXPECT_EQ(0, Application->ComponentCount());
}

TEST_F(FormsTest, LabelsArePaintedByTheirFormWithAlignmentWrapAndTransparency) {
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(300);
    form->SetClientHeight(120);
    form->SetColor(clWhite);
    form->Font().SetColor(clBlack);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 280, 40);
    label->SetTransparent(true);
    label->SetCaption("Centred words");
    label->SetAlignment(taCenter);
    ShowAndPaint(*form);
    const COLORREF white = RGB(255, 255, 255);
    // (2, 2) lies outside the label, so it shows the form's white background.
    EXPECT_EQ(white, PixelOf(*form, 2, 2));
    Ink centred = InkOf(*form, white, RECT{0, 0, 300, 120});
    ASSERT_TRUE(centred.Any());
    EXPECT_GE(centred.Top, 10);
    EXPECT_LE(centred.Bottom, 50);
    // The label spans x = 10 to 290, so centred text has its middle near 150.
    EXPECT_NEAR(150, (centred.Left + centred.Right) / 2, 3);

    label->SetAlignment(taLeftJustify);
    ShowAndPaint(*form);
    Ink left = InkOf(*form, white, RECT{0, 0, 300, 120});
    // Left-justified ink starts within three pixels of the label's edge at x = 10.
    EXPECT_LE(left.Left, 13);

    // Word wrap breaks a long caption into lines within the label's width.
    label->SetCaption("one two three four five six seven eight nine ten eleven twelve thirteen");
    label->SetWordWrap(false);
    ShowAndPaint(*form);
    // The ink height of one line is the base for the wrapped check.
    int oneLine =
        InkOf(*form, white, RECT{0, 0, 300, 120}).Bottom - InkOf(*form, white, RECT{0, 0, 300, 120}).Top;
    label->SetWordWrap(true);
    ShowAndPaint(*form);
    Ink wrapped = InkOf(*form, white, RECT{0, 0, 300, 120});
    // More than five pixels taller means at least one more line, and the right edge stays inside
    // the label's 290.
    EXPECT_GT(wrapped.Bottom - wrapped.Top, oneLine + 5);
    EXPECT_LE(wrapped.Right, 290);

    // An opaque label fills its box with its colour.
    label->SetTransparent(false);
    label->SetColor(clRed);
    ShowAndPaint(*form);
    // (288, 48) lies inside the label's box of 10..290 by 10..50 and (295, 55) lies outside it, so
    // red fills the box and nothing more.
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(*form, 288, 48));
    EXPECT_EQ(white, PixelOf(*form, 295, 55));
}

TEST_F(FormsTest, ErrorsInsideAWindowGoToTheApplicationsReport) {
    std::vector<std::string> reported;
    Application->OnException = [&](const std::exception& e) { reported.push_back(e.what()); };
    ThrowingForm* form = nullptr;
    Application->CreateForm(form);
    // SendMessageA runs WndProc before it returns, so the report is already filled.
    SendMessageA(form->Handle(), ThrowingForm::WM_FAIL, 0, 0);
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ("failed inside the window", reported[0]);
    // EAbort is handled without reaching OnException, so the count stays at one.
    Application->HandleException(EAbort("quiet"));
    EXPECT_EQ(1u, reported.size());
}

TEST_F(FormsTest, MessageBoxIsOwnedByTheApplicationWindow) {
    Application->SetTitle("程序");
    HWND appWindow = Application->Handle();
    std::atomic<bool> seen{false};
    std::string caption, text;
    HWND owner = nullptr;
    DWORD pid = GetCurrentProcessId();
    // MessageBox blocks this thread, so another thread finds the dialog and closes it. It polls
    // every 20 ms, up to 500 times, about ten seconds.
    std::thread closer([&] {
        for (int i = 0; i < 500 && !seen; ++i) {
            Sleep(20);
            HWND box = nullptr;
            while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr) {
                DWORD owning = 0;
                GetWindowThreadProcessId(box, &owning);
                // Dialogs of other processes are skipped.
                if (owning != pid) continue;
                char buffer[256] = {};
                GetWindowTextA(box, buffer, sizeof(buffer));
                caption = buffer;
                GetWindowTextA(GetDlgItem(box, 0xFFFF), buffer, sizeof(buffer));
                text = buffer;
                owner = GetWindow(box, GW_OWNER);
                seen = true;
                // Posting IDOK closes the box, which makes MessageBox return IDOK.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                break;
            }
        }
    });
    int answer = Application->MessageBox("内容", "标题", MB_ICONERROR);
    closer.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ("标题", caption);
    EXPECT_EQ("内容", text);
    EXPECT_EQ(appWindow, owner);
    char title[64] = {};
    GetWindowTextA(appWindow, title, sizeof(title));
    EXPECT_STREQ("程序", title);
}

TEST_F(FormsTest, InitializeJoinsASingleThreadedApartmentAndProcessMessagesDispatches) {
    // Asking for a multithreaded apartment fails with RPC_E_CHANGED_MODE only when the thread is
    // already single-threaded, which the fixture's Initialize arranged.
    EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));

    TForm* form = nullptr;
    Application->CreateForm(form);
    form->Handle();
    PostMessageA(form->Handle(), WM_APP + 3, 0, 0);
    Application->ProcessMessages();
    MSG msg;
    // ProcessMessages emptied the queue, including the posted message.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(Application->Terminated());
    // No message loop is running here, so Terminate only sets the flag.
    Application->Terminate();
    EXPECT_TRUE(Application->Terminated());
}

namespace {

TEST_F(FormsTest, AlphaBlendAndTransparentColourMakeTheWindowLayeredBeforeAndAfterItExists) {
    struct Case {
        const char* name;
        bool alphaBlend;
        bool transparent;
        DWORD flags;
    } cases[] = {
        {"neither", false, false, 0},
        {"alpha", true, false, LWA_ALPHA},
        {"colour key", false, true, LWA_COLORKEY},
        {"both", true, true, LWA_ALPHA | LWA_COLORKEY},
    };
    // Both orders are tried. Properties set before the window exists must reach it when it is
    // made, and properties set after must reach the live window.
    for (bool before : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (before ? " set before the window" : " set after"));
            TForm form(nullptr);
            form.SetBorderStyle(bsNone);
            form.SetBounds(0, 0, 50, 40);
            auto apply = [&] {
                // The values go in before the switches, so each switch turns on with the value the
                // case expects.
                form.SetAlphaBlendValue(128);
                form.SetTransparentColorValue(RGB(10, 20, 30));
                form.SetAlphaBlend(c.alphaBlend);
                form.SetTransparentColor(c.transparent);
            };
            if (before) apply();
            const HWND window = form.Handle();
            if (!before) apply();
            const TLayeredState state = ReadLayeredState(window);
            EXPECT_EQ(state.layered, c.flags != 0);
            // Cases with neither effect stop here, after checking that the window is not layered.
            if (!state.layered) continue;
            EXPECT_EQ(state.flags, c.flags);
            if (c.alphaBlend) {
                EXPECT_EQ(state.alpha, 128);
            }
            if (c.transparent) {
                EXPECT_EQ(state.key, RGB(10, 20, 30));
            }
            // A value changed while in force reaches the window; switching both off ends the layering.
            form.SetAlphaBlendValue(200);
            form.SetTransparentColorValue(RGB(1, 2, 3));
            const TLayeredState changed = ReadLayeredState(window);
            if (c.alphaBlend) {
                EXPECT_EQ(changed.alpha, 200);
            }
            if (c.transparent) {
                EXPECT_EQ(changed.key, RGB(1, 2, 3));
            }
            form.SetAlphaBlend(false);
            form.SetTransparentColor(false);
            EXPECT_FALSE(ReadLayeredState(window).layered);
        }
    }
}

} // namespace
