// The drop-down popup's looks on a real form: the popup takes its form's translucency and
// transparent colour, and its system panel shows the themed size box and close button, read back
// from the popup's window and compared with the parts drawn the plain way on a second surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/ThemeSeam.h"
#include "tests/support/LayeredWindow.h"
#include "tests/ui/editors/DropDownProbeSkin.h"
#include "tests/ui/editors/DropDownTestEditor.h"
#include "ui/core/ControlServices.h"
#include "ui/editors/framework/ContainerViewInfo.h"

namespace {

// Fixture for the popup-looks tests: it shows a host form, makes it active, swaps the work-area
// source for a plain function reading a rectangle the tests can shrink, and creates a test
// drop-down on the form with the focus in its inner edit box; TearDown undoes each of these steps.
class DropDownPopupLooksTest : public testing::Test {
public:
    THostForm form;
    std::unique_ptr<TTestDropDown> edit;
    TWorkAreaSource savedWorkArea = nullptr;

    // A function-local static, so WorkArea, a plain function that cannot capture the fixture,
    // reads the same rectangle the tests write; it outlives each test, which is why SetUp resets
    // it to the full screen.
    static TRect& Area() {
        static TRect area;
        return area;
    }
    // The point is ignored, so every work-area query gets the same rectangle, whichever monitor it
    // asks about.
    static TRect WorkArea(TPoint) { return Area(); }

    void SetUp() override {
        Area() = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // The previous source is kept so TearDown can hand it back once the test is done.
        savedWorkArea = SetWorkAreaSource(&WorkArea);
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
        edit = MakeTestDropDown(&form, Rect(10, 10, 160, 34));
        edit->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    void TearDown() override {
        // Popups are closed and their messages pumped while the editor still exists; only then is
        // the editor freed.
        CloseEveryPopup(nullptr, 0, 0, 0);
        PumpMessages();
        edit.reset();
        form.SetAlphaBlend(false);
        form.SetTransparentColor(false);
        SetWorkAreaSource(savedWorkArea);
    }
    HWND Inner() { return edit->InnerTextEditControl()->Handle(); }
    TcxCustomEditPopupWindow& Popup() { return *edit->PopupWindow(); }
    // Sends a full key press: the up message's lParam has the previous-state and transition bits
    // set, as a real release has. Each call toggles the popup, so tests call it once to open and
    // once to close.
    void F4() {
        SendMessageA(Inner(), WM_KEYDOWN, VK_F4, 1);
        SendMessageA(Inner(), WM_KEYUP, VK_F4, 0xC0000001);
        PumpMessages();
    }
    // What the popup shows in its client area, copied from its window.
    void ReadBack(TPaintSurface& surface) {
        // Repaints the popup and all its children at once (RDW_UPDATENOW) before copying, so the
        // copy holds fresh pixels and not whatever the window showed before.
        RedrawWindow(Popup().Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        HDC dc = GetDC(Popup().Handle());
        BitBlt(surface.DC(), 0, 0, surface.Width(), surface.Height(), dc, 0, 0, SRCCOPY);
        ReleaseDC(Popup().Handle(), dc);
    }
};

TEST_F(DropDownPopupLooksTest, ThePopupTakesItsFormsAlphaAndTransparentColour) {
    struct Case {
        const char* name;
        bool alphaBlend, transparent, takesFocus;
        DWORD flags;
    } cases[] = {
        {"an opaque form", false, false, false, 0},
        {"alpha 128", true, false, false, LWA_ALPHA},
        // Switching the focus rule makes the popup's window anew, after the settings were taken.
        {"alpha 128, a popup that takes the focus", true, false, true, LWA_ALPHA},
        {"alpha 128, a popup that does not", true, false, false, LWA_ALPHA},
        {"a transparent colour", false, true, false, LWA_COLORKEY},
        {"both", true, true, false, LWA_ALPHA | LWA_COLORKEY},
        {"back to an opaque form", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set in every case, even with their switches off, so whether the popup is
        // layered depends only on the switches; the last case checks that turning both off removes
        // the layering.
        form.SetAlphaBlendValue(128);
        form.SetTransparentColorValue(static_cast<TColor>(RGB(10, 20, 30)));
        form.SetAlphaBlend(c.alphaBlend);
        form.SetTransparentColor(c.transparent);
        edit->Props()->takesFocus = c.takesFocus;
        TLayeredState seen;
        bool opened = false;
        edit->Props()->OnPopup = [&](TObject*) {
            opened = true;
            // Read inside OnPopup because, when the popup takes the focus, this handler is the
            // only code that runs while it is open.
            seen = ReadLayeredState(Popup().Handle());
        };
        if (c.takesFocus) {
            // The popup runs its own loop inside the open request; the close waits behind it.
            const UINT_PTR timer = SetTimer(nullptr, 0, 5000, &CloseEveryPopup);
            SendMessageA(Inner(), WM_KEYDOWN, VK_F4, 1);
            // Here the key down returns with the open only queued; the posted close sits behind
            // it, so PumpMessages runs the popup's own loop, which then receives the close. Should
            // that fail, the 5-second timer closes every popup.
            ASSERT_TRUE(edit->OpenRequestQueued());
            PostMessageA(Popup().Handle(), CM_CLOSEPOPUPWINDOW, 0, 0);
            PumpMessages();
            KillTimer(nullptr, timer);
        } else {
            F4();
            ASSERT_TRUE(edit->DroppedDown());
            F4();
        }
        ASSERT_TRUE(opened);
        EXPECT_FALSE(edit->DroppedDown());
        // Layering is expected exactly when some flag is expected, so the opaque cases check that
        // the window is not layered and then skip the value checks.
        EXPECT_EQ(seen.layered, c.flags != 0);
        if (!seen.layered) continue;
        EXPECT_EQ(seen.flags, c.flags);
        // Alpha and colour key are compared only when their flag is expected, since the window's
        // value means nothing without it.
        if (c.alphaBlend) {
            EXPECT_EQ(seen.alpha, 128);
        }
        if (c.transparent) {
            EXPECT_EQ(seen.key, RGB(10, 20, 30));
        }
    }
}

TEST_F(DropDownPopupLooksTest, ANativePopupsPanelShowsTheThemedSizeBoxAndCloseButton) {
    TScopedThemeSeam seam(true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor");
    // The references below are drawn with the same cached theme handles, so the test is skipped
    // unless all three classes open.
    if (!CanUseVisualStyles(0) || !OpenCachedTheme(totScrollBar) || !OpenCachedTheme(totWindow) ||
        !OpenCachedTheme(totEdit))
        GTEST_SKIP()
            << "the theme library opens no \"ScrollBar\", \"Window\" or \"Edit\" class in this prefix, so "
               "no native popup is drawn";
    edit->Style()->LookAndFeel().SetNativeStyle(true);
    TTestDropDownProperties* p = edit->Props();
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    F4();
    ASSERT_TRUE(edit->DroppedDown());
    ASSERT_TRUE(Popup().NativeStyle);
    // Opened downwards on the left: the grip is in the bottom-right corner.
    const TcxCustomEditPopupWindowViewInfo& info = Popup().PopupViewInfo();
    // The expected corner is the one the skinned test expects for its down-right case.
    ASSERT_EQ(info.Corner, 3);
    // The fill colour differs from the button-face background of both references, so any pixel the
    // popup leaves unpainted counts as a mismatch.
    TPaintSurface shown(Popup().Width(), Popup().Height(), RGB(1, 2, 3));
    ReadBack(shown);

    const RECT grip = info.SizeGripRect;
    const int w = grip.right - grip.left, h = grip.bottom - grip.top;
    // The grip reference is drawn at the grip's size at the origin and compared with an offset:
    // with the grip at left 180, top 60, reference pixel (2, 3) is checked against shown pixel
    // (182, 63).
    TPaintSurface gripReference(w, h, Sys(clBtnFace));
    const RECT r{0, 0, w, h};
    dxUxTheme::DrawThemeBackground(OpenCachedTheme(totScrollBar), gripReference.DC(), 10, 1, &r, nullptr);
    // Counts mismatching pixels; the parts must match exactly, with no tolerance.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += shown.At(grip.left + x, grip.top + y) != gripReference.At(x, y);
    EXPECT_EQ(wrong, 0) << "size box";

    const RECT button = info.CloseButtonRect;
    // An empty button would make the loop below compare nothing and pass.
    ASSERT_GT(button.right, button.left);
    // This reference has the popup's size and the part is drawn at the button's own rectangle, so
    // the same coordinates are used on both surfaces.
    TPaintSurface buttonReference(Popup().Width(), Popup().Height(), Sys(clBtnFace));
    dxUxTheme::DrawThemeBackground(OpenCachedTheme(totWindow), buttonReference.DC(), 19,
                                   info.CloseButtonThemedState, &button, nullptr);
    wrong = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x)
            wrong += shown.At(x, y) != buttonReference.At(x, y);
    EXPECT_EQ(wrong, 0) << "close button";
    F4();
    EXPECT_FALSE(edit->DroppedDown());
}

TEST_F(DropDownPopupLooksTest, ASkinnedPopupTurnsTheSkinsGripToItsCornerAndDrawsTheSkinsCloseButton) {
    ASSERT_TRUE(RegisterPopupProbeSkin("PopupLooksProbe"));
    // The destructor unregisters the probe skin even when an ASSERT leaves the test early.
    struct TUnregister {
        ~TUnregister() { GetStylePainterRegistry()->Unregister("PopupLooksProbe"); }
    } unregister;
    edit->Style()->LookAndFeel().SetSkinName("PopupLooksProbe");
    TTestDropDownProperties* p = edit->Props();
    // A fixed 200 by 100 popup with no minimums, so its height (and so whether it fits below the
    // editor) does not vary with the content.
    p->PopupAutoSize = false;
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    p->SetPopupMinWidth(0);
    p->SetPopupWidth(200);
    p->SetPopupMinHeight(0);
    p->SetPopupHeight(100);
    struct Case {
        const char* name;
        TAlignment alignment;
        bool bottomTight; // the work area ends just below the editor: the popup opens upwards
        int corner;
    } cases[] = {
        {"down-right", taLeftJustify, false, 3},
        {"down-left", taRightJustify, false, 2},
        {"up-right", taLeftJustify, true, 1},
        {"up-left", taRightJustify, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRect editor = edit->BoundsRect();
        // The editor's bounds are mapped from the form to the screen, where the work-area
        // rectangle lives.
        MapRectBetweenWindows(form.Handle(), nullptr, editor);
        // In the tight cases the area ends 20 pixels below the editor, less than the popup's
        // 100-pixel height: with the editor's bottom at 150 the area ends at 170, so the popup
        // must open upwards.
        Area() = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN),
                      c.bottomTight ? editor.bottom + 20 : GetSystemMetrics(SM_CYSCREEN));
        p->SetPopupAlignment(c.alignment);
        F4();
        ASSERT_TRUE(edit->DroppedDown());
        const TcxCustomEditPopupWindowViewInfo& info = Popup().PopupViewInfo();
        // The colours checked below come from the probe skin, so its painter must be the one in
        // use.
        ASSERT_EQ(info.SkinPainter, &TPopupProbePainter::Instance());
        ASSERT_EQ(info.Corner, c.corner);
        TPaintSurface shown(Popup().Width(), Popup().Height(), RGB(1, 2, 3));
        ReadBack(shown);
        ExpectGripMarkToward(shown, info.SizeGripRect, c.corner);
        const RECT b = info.CloseButtonRect;
        // The middle pixel of the close button must carry the probe colour for the CloseButton
        // element in its normal state.
        EXPECT_EQ(shown.At((b.left + b.right) / 2, (b.top + b.bottom) / 2),
                  ProbeColor(ElementNumber("CloseButton"), 0, esNormal));
        F4();
        ASSERT_FALSE(edit->DroppedDown());
    }
}

// These have the signature of DwmIsCompositionEnabled, so SetDwmEntryPointForTest can route that
// call here and each case picks the answer the popup sees.
HRESULT WINAPI CompositionOn(BOOL* enabled) {
    *enabled = TRUE;
    return S_OK;
}
HRESULT WINAPI CompositionOff(BOOL* enabled) {
    *enabled = FALSE;
    return S_OK;
}

// The system draws a drop shadow under a native popup on the composed desktop, with themes
// active; the class style follows every opening, so turning a condition off takes it away again.
TEST_F(DropDownPopupLooksTest, ANativePopupOnTheComposedDesktopCastsTheSystemShadow) {
    if (!IsDwmLibraryBound()) GTEST_SKIP() << "the composition library is not bound on this system";
    struct Case {
        const char* name;
        bool composition, native, themes, shadow;
    } cases[] = {
        {"all three", true, true, true, true},
        {"no composition", false, true, true, false},
        {"all three again", true, true, true, true},
        {"no native style", true, false, true, false},
        {"all three once more", true, true, true, true},
        {"themes off", true, true, false, false},
    };
    // TRestore puts the saved entry point back on scope exit, even after a failed ASSERT.
    const FARPROC saved = DwmEntryPoint("DwmIsCompositionEnabled");
    struct TRestore {
        FARPROC proc;
        ~TRestore() { SetDwmEntryPointForTest("DwmIsCompositionEnabled", proc); }
    } restore{saved};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDwmEntryPointForTest("DwmIsCompositionEnabled",
                                reinterpret_cast<FARPROC>(reinterpret_cast<void*>(
                                    c.composition ? &CompositionOn : &CompositionOff)));
        // The seam lives only for one pass of the loop, so each case starts from its own theme
        // setting.
        TScopedThemeSeam seam(c.themes, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles",
                              L"NormalColor");
        edit->Style()->LookAndFeel().SetNativeStyle(c.native);
        F4();
        ASSERT_TRUE(edit->DroppedDown());
        // CS_DROPSHADOW belongs to the window class, so it is read with GetClassLongPtrA while the
        // popup is open; the cases alternate on and off to show each opening sets it anew.
        const ULONG_PTR style = GetClassLongPtrA(Popup().Handle(), GCL_STYLE);
        EXPECT_EQ((style & CS_DROPSHADOW) != 0, c.shadow);
        F4();
        ASSERT_FALSE(edit->DroppedDown());
    }
}

} // namespace
