// A skin picture that passes its pack's read but cannot be decoded at its first use never breaks
// the paint of a window: the element draws as a missing one, and the failure is told once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../skins/DamagedPictures.h"
#include "../skins/SkinTestSupport.h"
#include "SkinFormsSupport.h"
#include "platform/core/Win32Boundary.h"

using namespace skinforms;

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

// The window's own pixels after a paint through the system's messages (WM_NCPAINT, WM_ERASEBKGND,
// WM_PAINT); what a paint raised comes back here.
void PaintOnScreen(HWND window, TSurface& surface) {
    TExceptionCarrier::Run([&] { surface.CopyWindow(window); });
}

// The window printed (WM_PRINT: erase and client) into the surface at the client's place.
void Print(HWND window, TSurface& surface) {
    TExceptionCarrier::Run([&] {
        SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(surface.DC), PRF_CLIENT | PRF_ERASEBKGND);
    });
}

// Where the client area lies in the window's own coordinates.
RECT ClientInWindow(HWND window) {
    RECT w, c;
    GetWindowRect(window, &w);
    GetClientRect(window, &c);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&c, origin.x - w.left, origin.y - w.top);
    return c;
}

// While alive, keeps the skin's failure reports, and what reached a window's boundary with no
// carrier to take it (in place of the application's message box).
struct TFailureWatch {
    TFailureWatch() {
        savedHook = SetSkinFailureHook([this](const AnsiString& text) { Reports.push_back(text); });
        savedHandler =
            SetApplicationExceptionHandler([this](const std::exception& e) { Raised.push_back(e.what()); });
    }
    ~TFailureWatch() {
        SetSkinFailureHook(savedHook);
        SetApplicationExceptionHandler(savedHandler);
    }
    TFailureWatch(const TFailureWatch&) = delete;
    TFailureWatch& operator=(const TFailureWatch&) = delete;
    std::vector<std::string> Reports, Raised;

private:
    TdxSkinFailureHook savedHook;
    TApplicationExceptionHandler savedHandler;
};

// The missing element's look in r of the surface: framed in red, white inside.
void ExpectMissingLook(const TSurface& s, const RECT& r) {
    EXPECT_EQ(s.Pixel(r.left, (r.top + r.bottom) / 2), kRed);
    EXPECT_EQ(s.Pixel(r.right - 1, (r.top + r.bottom) / 2), kRed);
    EXPECT_EQ(s.Pixel((r.left + r.right) / 2, r.bottom - 1), kRed);
    EXPECT_EQ(s.Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), kWhite);
    EXPECT_EQ(s.Pixel(r.left + 3, r.top + 3), kWhite);
}
} // namespace

// Each damage, in the form's face (painted by WM_ERASEBKGND on screen and in a print) and in its
// caption (painted by WM_NCPAINT through the element cache), from a pack read from a stream and
// from a program's resource.
TEST_F(SkinnedForms, ADamagedPictureNeverBreaksAPaint) {
    TFailureWatch watch;
    std::string good;
    {
        std::unique_ptr<TdxSkin> skin(MakeFormSkin());
        skin->SetName("Damaged");
        good = SkinBytes(*skin);
    }
    struct TCase {
        std::string Name;
        std::string Element;
        std::string Pack;
    };
    std::vector<TCase> cases;
    std::vector<std::pair<std::string, std::string>> resources;
    for (const damaged_png::TDamage& damage : damaged_png::kDamages)
        for (const char* element : {"FormContent", "FormCaption"}) {
            std::string pack = good;
            const size_t png = damaged_png::ElementPicture(pack, element);
            ASSERT_NE(png, std::string::npos) << element;
            damage.Apply(pack, png);
            cases.push_back({std::string(damage.Name) + " in " + element, element, pack});
            resources.emplace_back("DAMAGED" + std::to_string(resources.size()), pack);
        }
    std::string path;
    HMODULE module = skintest::ModuleWithPacks(resources, path);
    ASSERT_NE(module, nullptr) << GetLastError();

    TForm* form = MakeForm(bsSizeable, "Caption");
    form->Show();
    const HWND window = form->Handle();
    TdxSkin& user = *UserSkinInfo()->Skin;
    for (size_t i = 0; i < cases.size(); ++i)
        for (bool fromResource : {false, true}) {
            const TCase& c = cases[i];
            SCOPED_TRACE(c.Name + (fromResource ? ", from a resource" : ", from a stream"));
            watch.Reports.clear();
            if (fromResource) {
                user.SetName(resources[i].first);
                ASSERT_NO_THROW(user.LoadFromResource(module));
            } else {
                TStringStream stream(c.Pack);
                ASSERT_NO_THROW(LoadUserSkinFromStream(&stream, ""));
            }

            TSurface screen(400, 300);
            EXPECT_NO_THROW(PaintOnScreen(window, screen));
            TSurface printed(400, 300);
            printed.Clear(RGB(0, 0, 0));
            EXPECT_NO_THROW(Print(window, printed));
            EXPECT_NO_THROW(PaintOnScreen(window, screen)); // and again, as a window is painted
            const RECT client = ClientInWindow(window);
            if (c.Element == "FormContent") {
                ExpectMissingLook(screen, client);
                ExpectMissingLook(printed,
                                  RECT{0, 0, client.right - client.left, client.bottom - client.top});
                EXPECT_EQ(screen.Count(client, kContentColor), 0);
            } else {
                const RECT caption = FormControllerOf(form)->NonClientInfo->BorderRects[1];
                EXPECT_EQ(screen.Pixel((caption.left + caption.right) / 2, caption.bottom - 1), kRed);
                EXPECT_EQ(screen.Pixel(caption.left + 150, (caption.top + caption.bottom) / 2), kWhite);
                EXPECT_EQ(screen.Count(caption, kFrameColor[1][0]), 0);
                // The rest of the window is the skin's as ever.
                EXPECT_EQ(screen.Pixel((client.left + client.right) / 2, (client.top + client.bottom) / 2),
                          kContentColor);
                EXPECT_EQ(screen.Pixel(1, (client.top + client.bottom) / 2), kFrameColor[0][0]);
            }
            EXPECT_TRUE(watch.Raised.empty()) << watch.Raised.front();
            EXPECT_EQ(watch.Reports.size(), 1u);
            if (!watch.Reports.empty()) {
                EXPECT_NE(watch.Reports[0].find("Form\\" + c.Element), std::string::npos) << watch.Reports[0];
            }
            watch.Raised.clear();
        }
    delete form;
    forms.clear();
    RestoreUserSkin(); // lets the module go
    FreeLibrary(module);
    DeleteFileA(path.c_str());
}
