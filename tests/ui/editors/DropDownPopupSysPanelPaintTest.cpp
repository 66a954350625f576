// The drop-down popup's system panel by look, laid out without a window and compared with the
// same parts drawn the plain way on a second surface: the themed size box and close button, the
// system grip and the painter's close button with themes off, and a skin's grip turned to each
// corner with the skin's close button; and the themed window frame on the composed desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "tests/ui/editors/DropDownProbeSkin.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/ThemeSeam.h"
#include "ui/core/StandardPainters.h"
#include "ui/core/UltraFlatPainters.h"
#include "ui/editors/DropDownEditPopup.h"
#include "ui/editors/framework/ContainerViewInfo.h"

namespace {

// Every drawn surface starts in this colour rather than in the panel's face or the window colour,
// so a pixel the popup leaves unpainted shows up as a mismatch against any reference.
constexpr COLORREF Back = RGB(1, 2, 3);
// These are theme part and state ids passed to the theme library for the reference drawing and the
// size queries. A comparison passes only when the popup draws these same parts in these same
// states.
constexpr int SizeBoxPart = 10, SizeBoxRightAlign = 1, SmallCloseButtonPart = 19;

// A sizeable popup of 200 x 150 with a single border and a system panel, its grip in corner.
std::unique_ptr<TcxCustomEditPopupWindowViewInfo> PanelInfo(int corner, bool native,
                                                            TcxCustomLookAndFeelPainterClass skin = nullptr) {
    // Every field is set before Calculate, the one call here that lays the popup out over 200 x
    // 150. The rectangles the tests read later (SizeGripRect, CloseButtonRect, SysPanelRect,
    // SizeGripArea) therefore reflect these settings.
    auto info = std::make_unique<TcxCustomEditPopupWindowViewInfo>();
    info->BorderStyle = epbsSingle;
    info->Sizeable = true;
    info->SysPanel = true;
    info->Corner = corner;
    info->NativeStyle = native;
    info->SkinPainter = skin;
    info->FillColor = clWindow;
    info->Calculate(Rect(0, 0, 200, 150));
    return info;
}

// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, so the grip sits at
// the left for 0 and 2 and the panel at the top for 0 and 1.
bool GripAtLeft(int corner) {
    return corner == 0 || corner == 2;
}
bool PanelAtTop(int corner) {
    return corner == 0 || corner == 1;
}

// Draws a popup with native style asked for, its grip in each corner, and compares the grip with
// a bottom-right grip of the same size drawn by drawReference on clBtnFace, mirrored into the corner.
void ExpectGripMirroredIntoEachCorner(const std::function<void(HDC, RECT&)>& drawReference) {
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        // Native style is always asked for here. The reference stays in its bottom-right
        // orientation and is only mirrored, so one reference drawing serves all four corners.
        auto info = PanelInfo(corner, true);
        TPaintSurface drawn(200, 150, Back);
        info->DrawContainer(drawn.cx);
        const RECT grip = info->SizeGripRect;
        const int w = grip.right - grip.left, h = grip.bottom - grip.top;
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        // The reference surface is exactly the grip's size and starts in clBtnFace, the panel's
        // face. Pixels the reference part leaves untouched then match the face the popup paints
        // under its grip.
        TPaintSurface reference(w, h, Sys(clBtnFace));
        RECT r{0, 0, w, h};
        drawReference(reference.DC(), r);
        // If the reference draw changed no pixel, the comparison below would only check the face
        // colour, so the test stops here instead.
        ASSERT_LT(reference.Count(Sys(clBtnFace)), w * h) << "the reference grip leaves no ink";
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For corner 0 with a 13 x 13 grip, drawn pixel (0, 0) is compared with reference
                // pixel (12, 12), both axes flipped. For corner 3 the mapping is the identity.
                const int rx = GripAtLeft(corner) ? w - 1 - x : x, ry = PanelAtTop(corner) ? h - 1 - y : y;
                wrong += drawn.At(grip.left + x, grip.top + y) != reference.At(rx, ry);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Counts differing pixels inside r, reading both surfaces at the same coordinates, so both must
// cover r. An empty r gives 0.
int RectMismatches(const TPaintSurface& drawn, const TPaintSurface& reference, const RECT& r) {
    int wrong = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            wrong += drawn.At(x, y) != reference.At(x, y);
    return wrong;
}

// Small system metrics, so that the themed parts decide the panel's height.
class TSmallPanelMetrics {
public:
    // Installs Source as the system-metrics provider for the object's lifetime and keeps the
    // previous provider. The destructor puts it back even when an assertion ends the test early.
    TSmallPanelMetrics() : previous_(SetSystemMetricsSource(&Source)) {}
    ~TSmallPanelMetrics() { SetSystemMetricsSource(previous_); }

private:
    // Answers 6 for the horizontal scroll bar height and the caption button height, and -1 for
    // every other index.
    static int Source(int index) { return index == SM_CYHSCROLL || index == SM_CYSIZE ? 6 : -1; }
    TSystemMetricsSource previous_;
};

// Both classes must open: the size box is drawn from the scroll bar class, and the close button
// and frame from the window class.
bool PanelThemesOpen() {
    return CanUseVisualStyles(0) && OpenCachedTheme(totScrollBar) && OpenCachedTheme(totWindow);
}

// A failed query yields an empty size, so the callers' min and max then work with 0.
TSize TruePartSize(TdxThemedObjectType type, int part, int state) {
    SIZE size{};
    if (FAILED(dxUxTheme::GetThemePartSize(OpenCachedTheme(type), nullptr, part, state, TS_TRUE, &size)))
        return {};
    return TSize{size.cx, size.cy};
}

// Turns visual styles on with a fixed theme file and colour scheme for the rest of the enclosing
// scope.
#define VZ_LUNA_SEAM                                                                                         \
    TScopedThemeSeam seam(true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor")
// This must follow VZ_LUNA_SEAM, because PanelThemesOpen asks the theme library as the seam has
// set it up.
#define VZ_SKIP_WITHOUT_PANEL_THEMES                                                                         \
    if (!PanelThemesOpen())                                                                                  \
    GTEST_SKIP()                                                                                             \
        << "the theme library opens no \"ScrollBar\" or \"Window\" class in this prefix, so no themed "      \
           "panel part is drawn"

TEST(DropDownPopupSysPanel, NativeStyleDrawsTheThemedSizeBoxMirroredIntoEachCorner) {
    VZ_LUNA_SEAM;
    VZ_SKIP_WITHOUT_PANEL_THEMES;
    // The size box part in its right-aligned state is the bottom-right grip the helper mirrors
    // into each corner.
    ExpectGripMirroredIntoEachCorner([](HDC dc, RECT& r) {
        dxUxTheme::DrawThemeBackground(OpenCachedTheme(totScrollBar), dc, SizeBoxPart, SizeBoxRightAlign, &r,
                                       nullptr);
    });
}

TEST(DropDownPopupSysPanel, NativeStyleDrawsTheThemedCloseButtonInEachState) {
    VZ_LUNA_SEAM;
    VZ_SKIP_WITHOUT_PANEL_THEMES;
    // The size is read once for state 1 and used as the expected size for all three states.
    const TSize size = TruePartSize(totWindow, SmallCloseButtonPart, 1);
    for (int state : {cxPopupCloseButtonNormal, cxPopupCloseButtonHot, cxPopupCloseButtonPressed}) {
        SCOPED_TRACE(state);
        // Corner 3, with the grip and panel at the bottom right.
        auto info = PanelInfo(3, true);
        info->CloseButtonState = state;
        TPaintSurface drawn(200, 150, Back);
        info->DrawContainer(drawn.cx);
        // The view info reports the themed state it used, and that state equals the popup's own
        // state number, which is passed straight to the theme.
        EXPECT_EQ(info->CloseButtonThemedState, state);
        const RECT button = info->CloseButtonRect;
        // The button keeps the theme's size while the panel holds it, centred in the panel.
        const int room = info->SysPanelRect.bottom - info->SysPanelRect.top - 1;
        EXPECT_EQ(button.right - button.left, std::min<int>(size.cx, room));
        EXPECT_EQ(button.bottom - button.top, std::min<int>(size.cy, room));
        // The reference has the popup's full size and is drawn at the very same rectangle, so
        // RectMismatches can compare in place.
        TPaintSurface reference(200, 150, Sys(clBtnFace));
        dxUxTheme::DrawThemeBackground(OpenCachedTheme(totWindow), reference.DC(), SmallCloseButtonPart,
                                       state, &button, nullptr);
        EXPECT_EQ(RectMismatches(drawn, reference, button), 0);
    }
}

TEST(DropDownPopupSysPanel, ThePanelHeightTakesTheThemedCloseButtonAndSizeGrip) {
    VZ_LUNA_SEAM;
    VZ_SKIP_WITHOUT_PANEL_THEMES;
    // With both metrics at 6, any themed part taller than 6 decides the height in the native
    // cases.
    TSmallPanelMetrics metrics;
    const TSize close = TruePartSize(totWindow, SmallCloseButtonPart, 1);
    const TSize grip = TruePartSize(totScrollBar, SizeBoxPart, SizeBoxRightAlign);
    // The expected heights are: 6 from the metrics without native style; with it, the largest of 6
    // and the themed close button and grip heights. A missing close button drops the close
    // button's height, and a popup that is not sizeable drops the grip's. An asked height of 60
    // exceeds them all, and a skin makes native style give way, which leaves 6.
    struct Case {
        const char* name;
        bool native, closeButton, sizeable;
        int asked;
        int expected;
        bool skin = false;
    } cases[] = {
        {"plain", false, true, true, 0, 6},
        {"native", true, true, true, 0, std::max<int>({6, close.cy, grip.cy})},
        {"native without close button", true, false, true, 0, std::max<int>(6, grip.cy)},
        {"native, not sizeable", true, true, false, 0, std::max<int>(6, close.cy)},
        {"native, a larger height asked for", true, true, true, 60, 60},
        {"native under a skin, which comes first", true, true, true, 0, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No Calculate is called here. GetSysPanelHeight answers from these fields alone.
        TcxCustomEditPopupWindowViewInfo info;
        info.SysPanel = true;
        info.NativeStyle = c.native;
        info.ShowCloseButton = c.closeButton;
        info.Sizeable = c.sizeable;
        info.MinSysPanelHeight = c.asked;
        // The probe painter's instance is assigned directly; this test does not register the probe
        // skin.
        if (c.skin) info.SkinPainter = &TPopupProbePainter::Instance();
        EXPECT_EQ(info.GetSysPanelHeight(), c.expected);
    }
}

// With themes off (or no native style) the system grip and the painter's close button.
TEST(DropDownPopupSysPanel, WithoutThemesTheSystemGripAndThePaintersCloseButtonAreDrawn) {
    // Visual styles are off for the whole test, so even a popup asking for native style falls back
    // to plain drawing.
    TScopedThemeSeam off(false, L"", L"");
    // The reference grip is the system's own frame-control size grip, mirrored like the themed
    // one.
    ExpectGripMirroredIntoEachCorner(
        [](HDC dc, RECT& r) { DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP); });
    struct Case {
        const char* name;
        // Without a painter the popup is expected to draw with the standard painter; otherwise it
        // uses the one it was given.
        TcxCustomLookAndFeelPainterClass painter, expected;
    } cases[] = {
        {"no painter: the standard one", nullptr, TcxStandardLookAndFeelPainter::Painter()},
        {"flat", TcxFlatLookAndFeelPainter::Painter(), TcxFlatLookAndFeelPainter::Painter()},
        {"ultra flat", TcxUltraFlatLookAndFeelPainter::Painter(), TcxUltraFlatLookAndFeelPainter::Painter()},
    };
    // This array is indexed by the popup's close-button state value, mapping it to the painter's
    // button state; its first two entries are both normal.
    const TcxButtonPaintState states[] = {bpsNormal, bpsNormal, bpsHot, bpsPressed};
    for (const Case& c : cases)
        for (int state : {cxPopupCloseButtonNormal, cxPopupCloseButtonHot, cxPopupCloseButtonPressed}) {
            SCOPED_TRACE(testing::Message() << c.name << " state " << state);
            auto info = PanelInfo(3, false);
            info->Painter = c.painter;
            info->CloseButtonState = state;
            TPaintSurface drawn(200, 150, Back);
            info->DrawContainer(drawn.cx);
            const RECT button = info->CloseButtonRect;
            TPaintSurface reference(200, 150, Sys(clBtnFace));
            // The expected painter draws the close button at the popup's own rectangle on a
            // clBtnFace surface, which is then compared pixel by pixel.
            c.expected->PaintFilterCloseButton(&reference.cx, button, states[state]);
            EXPECT_EQ(RectMismatches(drawn, reference, button), 0);
        }
}

// --- a skin ---------------------------------------------------------------------------------------

class DropDownPopupSkin : public testing::Test {
protected:
    // An assertion in SetUp ends the test if the name is already taken. TearDown unregisters the
    // name so the next test can register it again.
    void SetUp() override { ASSERT_TRUE(RegisterPopupProbeSkin("PopupProbe")); }
    void TearDown() override { GetStylePainterRegistry()->Unregister("PopupProbe"); }
};

TEST_F(DropDownPopupSkin, TheSkinsGripIsTurnedToEachCornerAndItsCloseButtonTakesTheState) {
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        // The skin comes before native style.
        auto info = PanelInfo(corner, true, &TPopupProbePainter::Instance());
        TPaintSurface drawn(200, 150, Back);
        info->DrawContainer(drawn.cx);
        // The marked quadrant must face the corner, which shows that the skin's picture was turned
        // there.
        ExpectGripMarkToward(drawn, info->SizeGripRect, corner);
        // Around the picture the grip area is the panel's face.
        EXPECT_EQ(drawn.At(info->SizeGripArea.left, (info->SizeGripArea.top + info->SizeGripArea.bottom) / 2),
                  Sys(clBtnFace));
    }
    const int element = ElementNumber("CloseButton");
    // This array is indexed by the popup's close-button state, like the painter states in the test
    // without themes.
    const TdxSkinElementState skinStates[] = {esNormal, esNormal, esHot, esPressed};
    for (int state : {cxPopupCloseButtonNormal, cxPopupCloseButtonHot, cxPopupCloseButtonPressed}) {
        SCOPED_TRACE(state);
        auto info = PanelInfo(3, false, &TPopupProbePainter::Instance());
        info->CloseButtonState = state;
        TPaintSurface drawn(200, 150, Back);
        info->DrawContainer(drawn.cx);
        const RECT b = info->CloseButtonRect;
        // Only the button's centre pixel is checked, against the colour the probe skin gives the
        // close button element in the mapped state.
        EXPECT_EQ(drawn.At((b.left + b.right) / 2, (b.top + b.bottom) / 2),
                  ProbeColor(element, 0, skinStates[state]));
    }
}

// Answers every call with composition on and success.
HRESULT WINAPI CompositionOn(BOOL* enabled) {
    *enabled = TRUE;
    return S_OK;
}

// The composition library's answer replaced by "on" for the scope.
class TScopedComposition {
    // The function's address is kept as a data pointer and cast to the entry-point type in the
    // constructor.
    static inline void* const On = reinterpret_cast<void*>(&CompositionOn);

public:
    // Replaces the looked-up entry point and keeps the previous one. The destructor restores it
    // when the scope ends.
    TScopedComposition()
        : saved_(SetDwmEntryPointForTest("DwmIsCompositionEnabled", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(On)))) {}
    ~TScopedComposition() { SetDwmEntryPointForTest("DwmIsCompositionEnabled", saved_); }

private:
    FARPROC saved_;
};

TEST(DropDownPopupFrame, NativeStyleOnTheComposedDesktopWearsTheThemedWindowFrame) {
    VZ_LUNA_SEAM;
    VZ_SKIP_WITHOUT_PANEL_THEMES;
    // Without the library bound, no entry point can be replaced, so the test is skipped.
    if (!IsDwmLibraryBound()) GTEST_SKIP() << "the composition library is not bound on this system";
    TScopedComposition composition;
    // This confirms that the check the popup makes now reaches CompositionOn.
    ASSERT_TRUE(IsDwmCompositionEnabled());
    // The Frame and Active constants are the theme part and state ids used for the reference
    // sides.
    constexpr int W = 120, H = 90, FrameLeft = 7, FrameRight = 8, FrameBottom = 9, Active = 1;
    // Each of the three border styles is expected to get the same themed frame.
    for (TcxEditPopupBorderStyle style : {epbsSingle, epbsFlat, epbsFrame3D}) {
        SCOPED_TRACE(style);
        TcxCustomEditPopupWindowViewInfo info;
        info.BorderStyle = style;
        info.NativeStyle = true;
        info.FillColor = clWindow;
        info.Calculate(Rect(0, 0, W, H));
        // The reference sides are built from the border width the view info reports, so both
        // drawings cover the same border.
        const int b = info.GetBorderExtent();
        TPaintSurface drawn(W, H, Back);
        info.DrawContainer(drawn.cx);
        // The frame's sides drawn one by one; the caption-less top takes the bottom side's image.
        TPaintSurface reference(W, H, Back);
        HTHEME theme = OpenCachedTheme(totWindow);
        // Top and bottom span the full width, while left and right lie only between them, so the
        // four rectangles tile the border without overlapping.
        const RECT top{0, 0, W, b}, left{0, b, b, H - b}, right{W - b, b, W, H - b}, bottom{0, H - b, W, H};
        // The top side is drawn with the bottom side's part.
        dxUxTheme::DrawThemeBackground(theme, reference.DC(), FrameBottom, Active, &top, nullptr);
        dxUxTheme::DrawThemeBackground(theme, reference.DC(), FrameLeft, Active, &left, nullptr);
        dxUxTheme::DrawThemeBackground(theme, reference.DC(), FrameRight, Active, &right, nullptr);
        dxUxTheme::DrawThemeBackground(theme, reference.DC(), FrameBottom, Active, &bottom, nullptr);
        int plain = 0;
        for (const RECT& side : {top, left, right, bottom})
            for (int y = side.top; y < side.bottom; ++y)
                for (int x = side.left; x < side.right; ++x) plain += reference.At(x, y) == Sys(clBtnText);
        // The bound equals the whole border area. With W = 120, H = 90 and b = 3, that is 2 * 210
        // * 3 - 36 = 1224, the same as 120 * 90 - 114 * 84. The assertion fails only if every
        // border pixel carries the plain frame's text colour.
        ASSERT_LT(plain, 2 * (W + H) * b - 4 * b * b) << "the themed frame looks like the plain one";
        for (const RECT& side : {top, left, right, bottom})
            EXPECT_EQ(RectMismatches(drawn, reference, side), 0);
        // Just inside the border, the popup is filled with the window colour.
        EXPECT_EQ(drawn.At(b, H / 2), Sys(clWindow));
    }
}

} // namespace
