/*
 * Tests a windowless TcxContainer's view info: its rectangles, frame width, hot area and window
 * shape for each border setup, how hot tracking responds, the colours it paints, and the routines
 * that bind the desktop composition library. TContainerAt sets up the container's bounds and
 * style, and then recalculates the view info at a chosen mouse point through RefreshAtPoint. The
 * geometry and paint tests are driven by tables whose entries give expected values and name the
 * generated tests. Paint tests draw the view info on a surface filled with Background and read
 * single pixels back. The composition tests replace entry points, the theme system seam or the
 * library's load state, and put them back before they end so later tests see the usual setup.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/RectOperators.h"
#include "ui/core/Office11Colors.h"
#include "ui/core/ThemeBinding.h"
#include "ui/editors/framework/Container.h"

namespace {

// Every expected rectangle in the tables is measured against these 100 by 40 bounds.
constexpr int W = 100;
constexpr int H = 40;
// Each paint surface starts filled with this colour, so a pixel that still reads Background was
// not painted.
const COLORREF Background = RGB(255, 0, 255);

// Arguments are in left, top, right, bottom order, the same order as the table columns.
TRect R(int l, int t, int r, int b) {
    return TRect{l, t, r, b};
}
// EqualRect returns nonzero for equal rectangles, so the result is turned into a bool for
// EXPECT_TRUE.
bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}

// A container without a window: its view info is calculated for a point by hand.
struct TContainerAt {
    TcxContainer container{nullptr};
    // The bounds are set before the style, so every Calculate starts from the same outer rectangle
    // (0, 0, W, H).
    TContainerAt(TcxContainerBorderStyle border, TcxBorders edges, bool transparent, bool shadow) {
        container.SetBounds(0, 0, W, H);
        container.Style()->SetBorderStyle(border);
        container.Style()->SetEdges(edges);
        container.Style()->SetTransparentBorder(transparent);
        container.Style()->SetShadow(shadow);
    }
    // The default point (-1, -1) lies outside the bounds, so the container is calculated in its
    // normal state. A button value of 0 and an empty shift state mean no button or key is held.
    TcxContainerViewInfo& Calculate(TPoint p = TPoint{-1, -1}) {
        container.RefreshAtPoint(p, 0, TShiftState{}, false);
        return *container.DrawInfo();
    }
};

// NoRight leaves out bRight; LeftTop keeps only the left and top sides.
const TcxBorders NoRight{bLeft, bTop, bBottom};
const TcxBorders LeftTop{bLeft, bTop};

// inner is expected both as InnerRect and as ContentRect; hot is the hot-track rectangle and shape
// the window shape rectangle.
struct TGeometryCase {
    const char* name;
    TcxContainerBorderStyle border;
    TcxBorders edges;
    bool transparent;
    bool shadow;
    TRect inner;
    int frameWidth;
    TRect hot;
    TRect shape;
};

class TGeometryTest : public testing::TestWithParam<TGeometryCase> {};

TEST_P(TGeometryTest, InnerRectFrameHotAreaAndWindowShape) {
    const TGeometryCase& c = GetParam();
    TContainerAt at(c.border, c.edges, c.transparent, c.shadow);
    TcxContainerViewInfo& info = at.Calculate();
    EXPECT_TRUE(Same(info.OuterRect, R(0, 0, W, H))) << info.OuterRect;
    EXPECT_TRUE(Same(info.InnerRect, c.inner)) << info.InnerRect;
    EXPECT_TRUE(Same(info.ContentRect, c.inner)) << info.ContentRect;
    EXPECT_EQ(info.FrameWidth, c.frameWidth);
    EXPECT_EQ(info.DropShadow, c.shadow);
    TRect extent;
    at.container.GetBorderExtent(extent);
    // The border extent is the inner rectangle's distance from each edge. For SingleTransparent,
    // (2, 2, 98, 38) gives (2, 2, 2, 2).
    EXPECT_TRUE(Same(extent, R(c.inner.left, c.inner.top, W - c.inner.right, H - c.inner.bottom))) << extent;
    TRect hot, shape;
    at.container.GetHotTrackRect(hot);
    at.container.GetWindowShapeRect(shape);
    EXPECT_TRUE(Same(hot, c.hot)) << hot;
    EXPECT_TRUE(Same(shape, c.shape)) << shape;
    // From the normal state, the hot state follows the hot area of the normal frame.
    EXPECT_FALSE(at.Calculate(TPoint{c.hot.left - 1, c.hot.top}).StateSet.Contains(cstHot));
    // For SingleTransparent, hot.left is 1, so x = 0 stays normal and x = 1 turns hot.
    EXPECT_TRUE(at.Calculate(TPoint{c.hot.left, c.hot.top}).StateSet.Contains(cstHot));
}

// Worked rows: a transparent border adds one ring outside the frame (SingleTransparent inner 2
// against SingleOpaque 1). A shadow takes three more pixels off the right and bottom (98 → 95, 38
// → 35). A missing side keeps the inner rectangle at the control's edge on that side.
// NoneTransparent has no frame, so its hot area equals the inner rectangle.
const TGeometryCase GeometryCases[] = {
    {"SingleTransparent", cbsSingle, cxBordersAll, true, false, R(2, 2, 98, 38), 1, R(1, 1, 99, 39), R(1, 1, 99, 39)},
    {"SingleOpaque", cbsSingle, cxBordersAll, false, false, R(1, 1, 99, 39), 1, R(0, 0, 100, 40), R(0, 0, 100, 40)},
    {"ThickLeftTopOnly", cbsThick, LeftTop, false, false, R(2, 2, 100, 40), 2, R(0, 0, 100, 40), R(0, 0, 100, 40)},
    {"SingleShadow", cbsSingle, cxBordersAll, true, true, R(2, 2, 95, 35), 1, R(1, 1, 96, 36), R(1, 1, 96, 36)},
    {"NoneTransparent", cbsNone, cxBordersAll, true, false, R(2, 2, 98, 38), 0, R(2, 2, 98, 38), R(2, 2, 98, 38)},
    {"NoneOpaque", cbsNone, cxBordersAll, false, false, R(0, 0, 100, 40), 0, R(0, 0, 100, 40), R(0, 0, 100, 40)},
    {"SingleWithoutRight", cbsSingle, NoRight, true, false, R(2, 2, 98, 38), 1, R(1, 1, 98, 39), R(1, 1, 98, 39)},
    {"FlatTransparent", cbsFlat, cxBordersAll, true, false, R(2, 2, 98, 38), 2, R(0, 0, 100, 40), R(0, 0, 100, 40)},
    {"UltraFlatAsSingle", cbsUltraFlat, cxBordersAll, false, false, R(1, 1, 99, 39), 1, R(0, 0, 100, 40),
     R(0, 0, 100, 40)},
};
// The generated test names come from each case's name field, so every name must be unique and a
// valid identifier.
INSTANTIATE_TEST_SUITE_P(ViewInfo, TGeometryTest, testing::ValuesIn(GeometryCases),
                         [](const testing::TestParamInfo<TGeometryCase>& info) { return info.param.name; });

// Traced: the normal hot area is (1, 1, 99, 39), so x = 0 misses it. x = 1 hits it and the frame
// turns thick with hot area (0, 0, 100, 40), so x = 0 then stays hot. Leaving to (-1, -1) restores
// the normal state and the single frame.
TEST(ContainerViewInfo, HotAreaFollowsTheFrameItWasComputedWith) {
    // Hot, the single frame turns thick (2 pixels), whose hot area reaches the control's edge:
    // a point on the outermost ring stays hot; once the state is normal again it is not hot.
    TContainerAt at(cbsSingle, cxBordersAll, true, false);
    EXPECT_FALSE(at.Calculate(TPoint{0, 20}).StateSet.Contains(cstHot));
    EXPECT_TRUE(at.Calculate(TPoint{1, 20}).StateSet.Contains(cstHot));
    EXPECT_EQ(at.container.DrawInfo()->FrameStyle, cbsThick);
    EXPECT_TRUE(at.Calculate(TPoint{0, 20}).StateSet.Contains(cstHot));
    EXPECT_FALSE(at.Calculate(TPoint{-1, -1}).StateSet.Contains(cstHot));
    EXPECT_EQ(at.container.DrawInfo()->FrameStyle, cbsSingle);
}

TEST(ContainerViewInfo, HeldButtonsOrKeysSwitchHotTrackingOff) {
    TContainerAt at(cbsSingle, cxBordersAll, true, false);
    EXPECT_TRUE(at.Calculate(TPoint{50, 20}).StateSet.Contains(cstHot));
    // With the left button held, the point in the middle no longer counts as hot.
    at.container.RefreshAtPoint(TPoint{50, 20}, 1, TShiftState{ssLeft}, true);
    EXPECT_FALSE(at.container.DrawInfo()->StateSet.Contains(cstHot));
    // A held Ctrl key also stops hot tracking, even with no button down.
    at.container.RefreshAtPoint(TPoint{50, 20}, 0, TShiftState{ssCtrl}, true);
    EXPECT_FALSE(at.container.DrawInfo()->StateSet.Contains(cstHot));
    // With HotTrack off in the style, a point inside the control is not hot and HotMode reads 0.
    at.container.Style()->SetHotTrack(false);
    EXPECT_FALSE(at.Calculate(TPoint{50, 20}).StateSet.Contains(cstHot));
    EXPECT_EQ(at.container.DrawInfo()->HotMode, 0);
}

// ---------------------------------------------------------------------------------------------
// Painting by border style

enum TPaintState { psNormal, psHot, psDisabled };

// Disabled cases call SetEnabled(false), and hot cases calculate at (50, 20). The inner colours
// are checked only for two-pixel frames, so rows with clNone there are one-pixel frames.
struct TPaintCase {
    const char* name;
    TcxContainerBorderStyle border;
    TPaintState state;
    // The outer frame ring (one pixel in from the control's edge with a transparent border of
    // width 1, at the edge for width 2): left/top and right/bottom colours, then the ring inside it.
    TColor outerLeftTop, outerRightBottom, innerLeftTop, innerRightBottom;
    TColor fill;
};

class TPaintTest : public testing::TestWithParam<TPaintCase> {};

TEST_P(TPaintTest, EachSideOuterAndInnerColoursAndTheFill) {
    const TPaintCase& c = GetParam();
    TContainerAt at(c.border, cxBordersAll, true, false);
    if (c.state == psDisabled) at.container.SetEnabled(false);
    TcxContainerViewInfo& info = at.Calculate(c.state == psHot ? TPoint{50, 20} : TPoint{-1, -1});
    TPaintSurface surface(W, H, Background);
    info.DrawOn(surface.cx);
    const TRect& in = info.InnerRect;
    // For Single, 2 - 1 gives o = 1; for Flat, 2 - 2 gives o = 0, the control's edge.
    const int o = in.left - info.FrameWidth; // the outer ring
    // Probe the middle of each side.
    EXPECT_EQ(surface.At(o, H / 2), Sys(c.outerLeftTop)) << "left";
    EXPECT_EQ(surface.At(W / 2, o), Sys(c.outerLeftTop)) << "top";
    // Right and bottom are exclusive, so the last column is W - 1 and the ring on that side is at
    // W - 1 - o.
    EXPECT_EQ(surface.At(W - 1 - o, H / 2), Sys(c.outerRightBottom)) << "right";
    EXPECT_EQ(surface.At(W / 2, H - 1 - o), Sys(c.outerRightBottom)) << "bottom";
    // Only two-pixel frames have a second ring, at o + 1 and W - 2 - o.
    if (info.FrameWidth == 2) {
        EXPECT_EQ(surface.At(o + 1, H / 2), Sys(c.innerLeftTop)) << "inner left";
        EXPECT_EQ(surface.At(W / 2, o + 1), Sys(c.innerLeftTop)) << "inner top";
        EXPECT_EQ(surface.At(W - 2 - o, H / 2), Sys(c.innerRightBottom)) << "inner right";
        EXPECT_EQ(surface.At(W / 2, H - 2 - o), Sys(c.innerRightBottom)) << "inner bottom";
    } else {
        // A one-pixel frame sits inside a one-pixel transparent ring, so columns 0 and W - 1 stay
        // unpainted.
        EXPECT_EQ(o, 1);
        // Outside the frame nothing is drawn.
        EXPECT_EQ(surface.At(0, H / 2), Background);
        EXPECT_EQ(surface.At(W - 1, H / 2), Background);
    }
    // Every pixel of InnerRect must carry the fill colour, not just the probes.
    EXPECT_TRUE(surface.AllOf(in, Sys(c.fill)));
}

// A hot Single frame paints like Thick, and a hot Flat frame like ThreeD. Disabled cases switch
// the fill to clBtnFace.
const TPaintCase PaintCases[] = {
    {"Single", cbsSingle, psNormal, clWindowFrame, clWindowFrame, clNone, clNone, clWindow},
    {"SingleHotIsThick", cbsSingle, psHot, clWindowFrame, clWindowFrame, clWindowFrame, clWindowFrame, clWindow},
    {"SingleDisabled", cbsSingle, psDisabled, clBtnShadow, clBtnShadow, clNone, clNone, clBtnFace},
    {"Thick", cbsThick, psNormal, clWindowFrame, clWindowFrame, clWindowFrame, clWindowFrame, clWindow},
    {"Flat", cbsFlat, psNormal, clBtnShadow, clBtnHighlight, clBtnFace, clBtnFace, clWindow},
    {"FlatHotIs3D", cbsFlat, psHot, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow},
    {"ThreeD", cbs3D, psNormal, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow},
    {"ThreeDDisabled", cbs3D, psDisabled, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnFace},
    {"UltraFlat", cbsUltraFlat, psNormal, clBtnShadow, clBtnShadow, clNone, clNone, clWindow},
    {"UltraFlatHot", cbsUltraFlat, psHot, clHighlight, clHighlight, clNone, clNone, clWindow},
    {"Office11", cbsOffice11, psNormal, clBtnShadow, clBtnShadow, clNone, clNone, clWindow},
};
INSTANTIATE_TEST_SUITE_P(ViewInfo, TPaintTest, testing::ValuesIn(PaintCases),
                         [](const testing::TestParamInfo<TPaintCase>& info) { return info.param.name; });

TEST(ContainerViewInfo, Office11HotFrameIsTheSchemeHighlight) {
    TContainerAt at(cbsOffice11, cxBordersAll, true, false);
    TcxContainerViewInfo& info = at.Calculate(TPoint{50, 20});
    // Only the hot Office11 frame takes the scheme colour; the normal row in PaintCases expects
    // clBtnShadow.
    EXPECT_EQ(info.FrameColor, Office11SelectedBorderColor);
    TPaintSurface surface(W, H, Background);
    info.DrawOn(surface.cx);
    EXPECT_EQ(surface.At(1, H / 2), Sys(Office11SelectedBorderColor));
    EXPECT_EQ(surface.At(W - 2, H / 2), Sys(Office11SelectedBorderColor));
}

TEST(ContainerViewInfo, ShadowStripsStartThreePixelsInAndFrameSitsAboveThem) {
    TContainerAt at(cbsSingle, cxBordersAll, true, true);
    TcxContainerViewInfo& info = at.Calculate();
    TPaintSurface surface(W, H, Background);
    info.DrawOn(surface.cx);
    // The frame (1, 1, 96, 36), the shadow below and right of it.
    const COLORREF shadow = Sys(clBtnShadow);
    // The frame's right edge is x = 95 because the frame rectangle (1, 1, 96, 36) has an exclusive
    // right.
    EXPECT_EQ(surface.At(1, 20), Sys(clWindowFrame));
    EXPECT_EQ(surface.At(95, 20), Sys(clWindowFrame));
    // The strips begin three pixels in from the frame's corner, so (3, 37) and (97, 3) are still
    // Background.
    EXPECT_EQ(surface.At(3, 37), Background);
    // The bottom strip spans rows 36 to 38 and the right strip columns 96 to 98.
    EXPECT_TRUE(surface.AllOf(R(4, 36, 96, 39), shadow));
    EXPECT_EQ(surface.At(97, 3), Background);
    EXPECT_TRUE(surface.AllOf(R(96, 4, 99, 39), shadow));
    // Column 99 is the transparent ring, so the shadow does not reach it.
    EXPECT_EQ(surface.At(99, 20), Background);
    EXPECT_TRUE(surface.AllOf(info.InnerRect, Sys(clWindow)));
}

TEST(ContainerViewInfo, MissingEdgePassesTheInnerRectByTheFrameWidth) {
    TContainerAt at(cbsSingle, NoRight, true, false);
    TcxContainerViewInfo& info = at.Calculate();
    TPaintSurface surface(W, H, Background);
    info.DrawOn(surface.cx);
    // The right side of the frame lies at InnerRect.right + 1, outside the window shape (98 wide).
    EXPECT_EQ(surface.At(98, 20), Sys(clWindowFrame));
    TRect shape;
    at.container.GetWindowShapeRect(shape);
    // The shape is 98 wide, so column 98, where the right side of the frame is drawn, lies outside
    // it.
    EXPECT_EQ(shape.right, 98);
}

TEST(ContainerViewInfo, NoneStyleDrawsOnlyTheFill) {
    // With no frame and an opaque border, the inner rectangle covers the whole control.
    TContainerAt at(cbsNone, cxBordersAll, false, false);
    at.container.Style()->SetColor(clInfoBk);
    TcxContainerViewInfo& info = at.Calculate();
    TPaintSurface surface(W, H, Background);
    info.DrawOn(surface.cx);
    // The fill comes from the style colour, so all W by H pixels read clInfoBk.
    EXPECT_TRUE(surface.AllOf(R(0, 0, W, H), Sys(clInfoBk)));
}

TEST(ContainerViewInfo, ShiftRectsAndAssignMoveTheRectangles) {
    TcxContainerViewInfo a, b;
    a.InnerRect = R(1, 1, 5, 5);
    a.OuterRect = R(0, 0, 6, 6);
    a.ContentRect = R(2, 2, 4, 4);
    // All three rectangles move by the same dx = 10 and dy = 20.
    a.ShiftRects(10, 20);
    EXPECT_TRUE(Same(a.InnerRect, R(11, 21, 15, 25)));
    EXPECT_TRUE(Same(a.OuterRect, R(10, 20, 16, 26)));
    EXPECT_TRUE(Same(a.ContentRect, R(12, 22, 14, 24)));
    // The test shows that only ContentRect is copied: InnerRect stays empty and the state stays
    // cstNormal.
    b.AssignFromViewInfo(&a);
    EXPECT_TRUE(Same(b.ContentRect, a.ContentRect));
    EXPECT_TRUE(Same(b.InnerRect, R(0, 0, 0, 0)));
    EXPECT_TRUE(b.StateSet == TcxContainerState{cstNormal});
}

TEST(ContainerWindowRoutines, BorderWidthsAndUnedgedSides) {
    // The widths are indexed by the style's enum value from cbsNone to cbsOffice11, so there are
    // seven entries in that order.
    const int widths[] = {0, 1, 2, 2, 2, 1, 1};
    for (int style = cbsNone; style <= cbsOffice11; ++style)
        EXPECT_EQ(GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(style)), widths[style]);
    TRect r = R(0, 0, 10, 10);
    // Sides missing from the set shrink by 2, here top and right, so (0, 0, 10, 10) becomes (0, 2,
    // 8, 10).
    DeflateUnedgedSides(r, 2, TcxBorders{bLeft, bBottom});
    EXPECT_TRUE(Same(r, R(0, 2, 8, 10)));
    // With the last argument false, case is ignored; with true, "Abc" and "aBC" differ.
    EXPECT_TRUE(StringsEqual("Abc", "aBC", false));
    EXPECT_FALSE(StringsEqual("Abc", "aBC", true));
}

// ---------------------------------------------------------------------------------------------
// Desktop composition

HRESULT WINAPI CompositionOn(BOOL* enabled) {
    *enabled = TRUE;
    // Reports composition on and returns success, with the signature of DwmIsCompositionEnabled,
    // so it can be installed as that entry point.
    return S_OK;
}

TEST(DesktopComposition, OnOnlyWhenTheEntryPointWasFoundAndSaysSo) {
    // The test needs a bound library to replace its entry point.
    if (!IsDwmLibraryBound()) GTEST_SKIP() << "the composition library is not bound on this system";
    // The real entry point is saved so it can be put back at the end.
    const FARPROC saved = DwmEntryPoint("DwmIsCompositionEnabled");
    SetDwmEntryPointForTest("DwmIsCompositionEnabled", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CompositionOn)));
    EXPECT_TRUE(IsDwmCompositionEnabled());
    TcxContainer container(nullptr);
    // A library whose lookup failed reports no composition, without a call through null.
    SetDwmEntryPointForTest("DwmIsCompositionEnabled", nullptr);
    EXPECT_FALSE(IsDwmCompositionEnabled());
    // Restoring the saved entry point keeps later tests from calling CompositionOn.
    SetDwmEntryPointForTest("DwmIsCompositionEnabled", saved);
}

TEST(DesktopComposition, LibraryLoadsAtTheFirstQuestionOnceAndTheUnitEndFreesIt) {
    const auto loaded = [] { return GetModuleHandleA("dwmapi.dll") != nullptr; };
    // Finalizing first gives a start with the library unloaded.
    DesktopCompositionFinalize();
    // ASSERT stops here, because the load checks below would mean nothing if the module stays
    // loaded anyway.
    ASSERT_FALSE(loaded()) << "something else holds the composition library";
    // The end frees it whether or not anything asked.
    DesktopCompositionInitialize();
    // Initializing alone loads nothing; loading waits for the first question.
    EXPECT_FALSE(loaded());
    DesktopCompositionFinalize();
    EXPECT_FALSE(loaded());
    using TQuestion = std::function<void()>;
    const std::pair<const char*, TQuestion> questions[] = {
        {"bound", [] { IsDwmLibraryBound(); }},
        {"composition", [] { IsDwmCompositionEnabled(); }},
        {"entry point", [] { DwmEntryPoint("DwmGetWindowAttribute"); }},
    };
    for (const auto& [what, ask] : questions) {
        SCOPED_TRACE(what);
        DesktopCompositionInitialize();
        EXPECT_FALSE(loaded());
        ask();
        // Any of the three questions is enough to load the library.
        EXPECT_TRUE(loaded());
        EXPECT_TRUE(IsDwmLibraryBound());
        // Found by name in the library the first question loaded, and loaded only once.
        HMODULE library = GetModuleHandleA("dwmapi.dll");
        EXPECT_EQ(DwmEntryPoint("DwmIsCompositionEnabled"), GetProcAddress(library, "DwmIsCompositionEnabled"));
        // An unknown name gives nullptr.
        EXPECT_EQ(DwmEntryPoint("NoSuchEntry"), nullptr);
        DesktopCompositionFinalize();
        EXPECT_FALSE(loaded());
        // A question after the end loads nothing.
        EXPECT_FALSE(IsDwmLibraryBound());
        EXPECT_FALSE(loaded());
    }
    // The unit is left initialized, as later tests expect.
    DesktopCompositionInitialize();
}

TEST(DesktopComposition, NothingIsBoundBeforeVersionSix) {
    dxUxTheme::TdxThemeSystemSeam seam;
    // The seam reports version 5.1, below six.
    seam.GetVersion = [](DWORD& major, DWORD& minor) {
        major = 5;
        minor = 1;
    };
    auto previous = dxUxTheme::SetThemeSystemSeam(seam);
    DesktopCompositionFinalize();
    // Initializing again makes the binding use the seam's version.
    DesktopCompositionInitialize();
    EXPECT_FALSE(IsDwmLibraryBound());
    EXPECT_FALSE(IsDwmCompositionEnabled());
    // The previous seam is put back, then the unit is finalized and initialized again so later
    // tests see the binding from the system's real version.
    dxUxTheme::SetThemeSystemSeam(std::move(previous));
    DesktopCompositionFinalize();
    DesktopCompositionInitialize();
}

} // namespace
