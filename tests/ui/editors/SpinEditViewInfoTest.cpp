// The spin editor's buttons without an editor: where each position puts them (with and without
// the fast buttons, plain, skinned and themed) and what each look leaves on a DIB.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../skins-painters/SkinPaintersSupport.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/ThemeSeam.h"
#include "ui/core/ControlServices.h"
#include "ui/core/Geometry.h"
#include "ui/core/PainterRegistry.h"
#include "ui/editors/SpinEditViewInfo.h"
#include "ui/editors/framework/EditPaintUtils.h"

namespace {

// Builds a "{left,top,right,bottom}" string so that comparing two rectangles as strings prints all
// four edges when a check fails.
std::string Show(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

// Used to clear the surface before each paint, so any pixel that no button draws stays this
// colour.
constexpr COLORREF White = RGB(255, 255, 255);

// Plain edit buttons 17 pixels wide, whatever the system's scroll bars are.
class TButtonWidth17 {
public:
    // Swaps Source in as the system metrics source and keeps whatever was there before; the
    // destructor puts that back, so the override lasts exactly as long as the object.
    TButtonWidth17() : previous_(SetSystemMetricsSource(&Source)) {}
    ~TButtonWidth17() { SetSystemMetricsSource(previous_); }

private:
    // Answers only SM_CYHSCROLL, with 17; every other index gets -1.
    static int Source(int index) { return index == SM_CYHSCROLL ? 17 : -1; }
    TSystemMetricsSource previous_;
};

// A spin editor of 120 x 24 with a single border, laid out on a white DIB of its size.
struct TSpinLayout {
    // Applies the spin position, the fast buttons, a single border and a white background. The
    // button style is set only when a caller asks for one other than btsDefault, so the
    // two-argument form keeps the style's own button style.
    TSpinLayout(TcxSpinEditButtonsPosition position, bool fast, TcxEditButtonStyle buttonStyle = btsDefault) {
        properties.SpinButtons()->SetPosition(position);
        properties.SpinButtons()->SetShowFastButtons(fast);
        style.SetBorderStyle(ebsSingle);
        style.SetColor(clWhite);
        if (buttonStyle != btsDefault) style.SetButtonStyle(buttonStyle);
    }
    // Declared first, so its metrics override is installed before the properties, style and view
    // info are built and is removed only after they are destroyed.
    TButtonWidth17 metrics;
    TcxSpinEditProperties properties;
    TcxEditStyle style{nullptr, false};
    // Owns the view data from the latest Calculate; each call replaces it.
    std::unique_ptr<TcxCustomEditViewData> made;
    TcxSpinEditViewInfo info;
    // Matches the 120 x 24 rectangle that Calculate lays out into, so every button's bounds fall
    // inside the bitmap.
    TPaintSurface surface{120, 24};

    // Makes fresh view data on each call, so style or property changes since the last call are
    // picked up, and lays the editor out into info. The default mouse point (-1, -1) lies outside
    // the editor. The dynamic_cast to a reference throws std::bad_cast if the properties make any
    // other kind of view data.
    TcxSpinEditViewData& Calculate(TPoint mouse = TPoint{-1, -1}, TShiftState shift = {}) {
        made = properties.MakeViewData(&style, false);
        made->CalculateLayout(surface.cx, TRect{0, 0, 120, 24}, mouse, -1, shift, &info, false);
        return dynamic_cast<TcxSpinEditViewData&>(*made);
    }
    // Bounds of the button at index, in the order decrement, increment, fast decrement, fast
    // increment.
    RECT Button(int index) const { return info.Button(index)->Bounds; }
    // Clears first so nothing from an earlier paint stays on the surface.
    void Paint() {
        surface.Clear(White);
        info.DrawOn(surface.cx);
    }
};

TEST(SpinEditLayout, PlainButtonsByPositionWithAndWithoutFastButtons) {
    // Inside the border (2, 2, 118, 22): stacked buttons take the plain button width 17, side by
    // side ones 9 (four times the arrow size 3, less 3) and fast ones 14 (half as wide again,
    // rounded).
    struct Case {
        const char* name;
        TcxSpinEditButtonsPosition position;
        bool fast;
        std::vector<RECT> buttons; // decrement, increment, fast decrement, fast increment
        // The expected left and right edges of ContentRect, the room the text keeps.
        int contentLeft, contentRight;
    } cases[] = {
        {"stacked", sbpVert, false, {{101, 12, 118, 22}, {101, 2, 118, 12}}, 2, 101},
        {"stacked with fast buttons around",
         sbpVert,
         true,
         {{87, 12, 104, 22}, {87, 2, 104, 12}, {73, 2, 87, 22}, {104, 2, 118, 22}},
         2,
         73},
        {"right", sbpHorzRight, false, {{100, 2, 109, 22}, {109, 2, 118, 22}}, 2, 100},
        {"right with fast buttons",
         sbpHorzRight,
         true,
         {{86, 2, 95, 22}, {95, 2, 104, 22}, {72, 2, 86, 22}, {104, 2, 118, 22}},
         2,
         72},
        {"both ends", sbpHorzLeftRight, false, {{2, 2, 11, 22}, {109, 2, 118, 22}}, 11, 109},
        {"both ends with fast buttons",
         sbpHorzLeftRight,
         true,
         {{16, 2, 25, 22}, {95, 2, 104, 22}, {2, 2, 16, 22}, {104, 2, 118, 22}},
         25,
         95},
    };
    // For example, stacked with fast buttons: fast increment 118 - 14 = 104, the stacked pair 104
    // - 17 = 87, fast decrement 87 - 14 = 73, and the text ends at 73.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layout for each case, so no settings carry over from the previous one.
        TSpinLayout layout(c.position, c.fast);
        TcxSpinEditViewData& data = layout.Calculate();
        // ASSERT so that the index loop below never asks for a button the layout does not have (2
        // without fast buttons, 4 with them).
        ASSERT_EQ(layout.info.ButtonCount(), static_cast<int>(c.buttons.size()));
        // The same in every case, because the position only moves the buttons and does not change
        // their sizes.
        EXPECT_EQ(data.ArrowSize, 3);
        EXPECT_EQ(data.HorzButtonWidth, 9);
        EXPECT_EQ(data.FastButtonWidth, 14);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(Show(layout.Button(static_cast<int>(i))), Show(c.buttons[i])) << "button " << i;
            // In these plain layouts the visible bounds are expected to equal the full bounds.
            EXPECT_EQ(Show(layout.info.Button(static_cast<int>(i))->Data.VisibleBounds), Show(c.buttons[i]));
            // Unthemed buttons carry no native part.
            EXPECT_EQ(layout.info.Button(static_cast<int>(i))->Data.NativePart, 0);
        }
        // The text keeps the room between the buttons.
        EXPECT_EQ(layout.info.ContentRect.left, c.contentLeft);
        EXPECT_EQ(layout.info.ContentRect.right, c.contentRight);
    }
}

TEST(SpinEditLayout, HiddenButtonsLeaveNoneAndOnlyTheSpinCountStays) {
    TSpinLayout layout(sbpVert, true);
    layout.properties.SpinButtons()->SetVisible(false);
    // Checked before Calculate, so the button list empties as soon as the spin buttons are hidden.
    EXPECT_EQ(layout.properties.Buttons()->Count(), 0);
    layout.Calculate();
    EXPECT_EQ(layout.info.ButtonCount(), 0);
    // 118 is the inner edge of the single border, so the text runs all the way across.
    EXPECT_EQ(layout.info.ContentRect.right, 118);
}

// A skin painter over the probe skin that notes the spin kinds it is asked to draw.
class TSpinProbePainter : public TdxSkinLookAndFeelPainter {
public:
    // One function-local painter is shared by every test that registers it. Its log therefore
    // outlives each test and has to be cleared before use.
    static TSpinProbePainter& Instance() {
        static TSpinProbePainter painter;
        return painter;
    }
    // Mutable because PaintEditButton is const. Each entry is a (kind, state) pair, in the order
    // the buttons are drawn.
    mutable std::vector<std::pair<int, int>> painted; // kind, state
    void PaintEditButton(TcxCanvas* canvas, const TRect& r, TcxEditBtnKind kind,
                         TcxButtonPaintState state) const override {
        // Records the call and then lets the skin draw, because the test also checks the pixels
        // the skin leaves.
        painted.emplace_back(static_cast<int>(kind), static_cast<int>(state));
        TdxSkinLookAndFeelPainter::PaintEditButton(canvas, r, kind, state);
    }
};

// Registers the probe painter under "SpinProbe" for each test. TearDown removes it so the name
// does not reach other tests.
class SpinEditSkin : public testing::Test {
protected:
    void SetUp() override {
        TdxSkin* skin = MakeProbeSkin();
        std::unique_ptr<TObject> info(new TdxSkinLookAndFeelPainterInfo(skin));
        // The info object is moved into the registration along with a pointer to the shared
        // painter.
        ASSERT_TRUE(GetStylePainterRegistry()->Register("SpinProbe", &TSpinProbePainter::Instance(),
                                                        std::move(info)));
        TSpinProbePainter::Instance().painted.clear();
    }
    void TearDown() override { GetStylePainterRegistry()->Unregister("SpinProbe"); }
};

TEST_F(SpinEditSkin, SkinnedButtonsTakeTheSkinsWidthsAndSpinKinds) {
    const TSize minSize = TSpinProbePainter::Instance().GetEditButtonMinSize();
    ASSERT_GT(minSize.cy, 0);
    // Inside the skin's one-pixel border the arrows are 4 high.
    const int w = minSize.cy / 2 + 4;
    const int wf = 3 * w / 2 + minSize.cy % 2;
    struct Case {
        TcxSpinEditButtonsPosition position;
        // Stacked buttons give the decrement and increment kinds of their own (5 and 4).
        // Side-by-side layouts draw them with the same kinds as the fast buttons (6 and 7). Every
        // button is in state 1 here.
        std::vector<std::pair<int, int>>
            kinds; // by button: decrement, increment, fast decrement, fast increment
    } cases[] = {
        {sbpVert, {{5, 1}, {4, 1}, {6, 1}, {7, 1}}},
        {sbpHorzRight, {{6, 1}, {7, 1}, {6, 1}, {7, 1}}},
        {sbpHorzLeftRight, {{6, 1}, {7, 1}, {6, 1}, {7, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TSpinLayout layout(c.position, true);
        // Set after the layout is built and before Calculate, so the new view data picks up the
        // skin.
        layout.style.LookAndFeel().SetSkinName("SpinProbe");
        TcxSpinEditViewData& data = layout.Calculate();
        // ASSERT so that the width and kind checks below are known to come from the skin path.
        ASSERT_NE(layout.info.SkinPainter, nullptr);
        EXPECT_EQ(data.HorzButtonWidth, w);
        EXPECT_EQ(data.FastButtonWidth, wf);
        // Every position checks the fast increment's width. The plain increment is checked against
        // the horizontal width only for side-by-side positions, because stacked buttons do not
        // take HorzButtonWidth.
        EXPECT_EQ(layout.Button(spbFastIncrement).right - layout.Button(spbFastIncrement).left, wf);
        if (c.position != sbpVert) {
            EXPECT_EQ(layout.Button(spbIncrement).right - layout.Button(spbIncrement).left, w);
        }
        // Cleared after Calculate so the log holds only this paint's calls.
        TSpinProbePainter::Instance().painted.clear();
        layout.Paint();
        // Comparing the whole vector also checks the drawing order.
        EXPECT_EQ(TSpinProbePainter::Instance().painted, c.kinds);
        // The skin's button picture covers each button.
        const COLORREF face = ProbeColor(ElementNumber("EditorButton"), 0, esNormal);
        for (int i = 0; i < 4; ++i) {
            const RECT r = layout.Button(i);
            // One pixel in from each button's top-left corner.
            EXPECT_EQ(layout.surface.At(r.left + 1, r.top + 1), face) << i;
        }
    }
    // A disabled, a pressed and a hot button take the skin's states.
    TSpinLayout layout(sbpVert, false);
    layout.style.LookAndFeel().SetSkinName("SpinProbe");
    layout.Calculate();
    layout.info.Button(spbDecrement)->Data.State = ebsPressed;
    layout.info.Button(spbIncrement)->Data.State = ebsSelected;
    TSpinProbePainter::Instance().painted.clear();
    layout.Paint();
    // A pressed decrement is drawn with state 3 and a selected increment with state 2.
    EXPECT_EQ(TSpinProbePainter::Instance().painted, (std::vector<std::pair<int, int>>{{5, 3}, {4, 2}}));
    layout.info.Button(spbDecrement)->Data.State = ebsDisabled;
    TSpinProbePainter::Instance().painted.clear();
    layout.Paint();
    // Only the first call is checked; the decrement is always drawn first.
    EXPECT_EQ(TSpinProbePainter::Instance().painted.front(), std::make_pair(5, 4));
}

// --- plain drawing -------------------------------------------------------------------------------

// The bounding box of the pixels of colour inside r.
RECT InkIn(const TPaintSurface& s, const RECT& r, COLORREF color) {
    // Starts inverted (left at r.right, right at r.left), so the first matching pixel sets all
    // four edges through the min and max.
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (s.At(x, y) == color) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    // With no matching pixel right stays at or below left, and a zero rectangle is returned;
    // callers test right > left, or right == 0.
    if (box.right <= box.left) return RECT{0, 0, 0, 0};
    return box;
}

TEST(SpinEditPaint, ArrowsPointTheWayEachButtonSteps) {
    const COLORREF text = ColorToRGB(clBtnText);
    struct Case {
        TcxSpinEditButtonsPosition position;
        int index;
        bool wide; // an arrow wider than high points left or right
        // Fast buttons draw two arrows side by side, so the ink is twice as wide (checked below).
        bool twoArrows;
    } cases[] = {
        {sbpVert, spbIncrement, true, false},           {sbpVert, spbDecrement, true, false},
        {sbpVert, spbFastIncrement, false, true},       {sbpVert, spbFastDecrement, false, true},
        {sbpHorzRight, spbIncrement, false, false},     {sbpHorzRight, spbDecrement, false, false},
        {sbpHorzLeftRight, spbDecrement, false, false}, {sbpHorzRight, spbFastIncrement, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.index));
        // The 3D button style and fast buttons in every case, so each of the four indices exists.
        TSpinLayout layout(c.position, true, bts3D);
        layout.Calculate();
        layout.Paint();
        const RECT button = layout.Button(c.index);
        // Inset by 2 pixels on each side, so only the inside of the button frame is searched.
        const RECT ink =
            InkIn(layout.surface, TRect{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2},
                  text);
        ASSERT_GT(ink.right, ink.left) << "no arrow in " << Show(button);
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        const int size = layout.info.ArrowSize;
        // With arrow size 3, a wide arrow is 5 across and 3 high, a tall one 3 across and 5 high,
        // and a double one 6 across.
        ASSERT_EQ(size, 3);
        if (c.wide) {
            EXPECT_EQ(w, 2 * size - 1);
            EXPECT_EQ(h, size);
            // Up: the widest row at the bottom; down: at the top.
            const int row = c.index == spbIncrement ? ink.bottom - 1 : ink.top;
            EXPECT_EQ(layout.surface.At(ink.left, row), text);
        } else {
            EXPECT_EQ(h, 2 * size - 1);
            EXPECT_EQ(w, c.twoArrows ? 2 * size : size);
            // Right: the tallest column at the left; left: at the right.
            const bool right = c.index == spbIncrement || c.index == spbFastIncrement;
            const int column = right ? ink.left : ink.right - 1;
            EXPECT_EQ(layout.surface.At(column, ink.top), text);
        }
    }
}

TEST(SpinEditPaint, ADisabledArrowHasItsHighlightBelowRight) {
    // A single 3D side button pair, with the increment disabled before the paint.
    TSpinLayout layout(sbpHorzRight, false, bts3D);
    layout.Calculate();
    layout.info.Button(spbIncrement)->Data.State = ebsDisabled;
    layout.Paint();
    const RECT b = layout.Button(spbIncrement);
    const RECT inner{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
    const RECT shadow = InkIn(layout.surface, inner, ColorToRGB(clBtnShadow));
    // InkIn returns a zero rectangle when it finds no pixel, so a right edge of 0 means there is
    // no text-coloured ink at all.
    EXPECT_EQ(InkIn(layout.surface, inner, ColorToRGB(clBtnText)).right, 0); // no text-coloured arrow
    ASSERT_GT(shadow.right, shadow.left);
    // The highlight copy shows one pixel right of the shadow arrow's tip column.
    EXPECT_EQ(layout.surface.At(shadow.right, (shadow.top + shadow.bottom) / 2 + 1),
              ColorToRGB(clBtnHighlight));
}

TEST(SpinEditPaint, HotFlatFramesFollowTheButtonShapes) {
    const COLORREF shadow = ColorToRGB(clBtnShadow);
    const COLORREF face = ColorToRGB(clBtnFace);
    struct Case {
        const char* name;
        TcxSpinEditButtonsPosition position;
        bool fast;
        int index;
        // Edge colours at the middle of each side: left, top, right, bottom.
        COLORREF left, top, right, bottom;
    } cases[] = {
        {"stacked decrement: open at the top (7)", sbpVert, false, spbDecrement, shadow, face, shadow,
         shadow},
        {"stacked increment: closed (6)", sbpVert, false, spbIncrement, shadow, shadow, shadow, shadow},
        {"right increment of two: open at the left (2)", sbpHorzRight, false, spbIncrement, face, shadow,
         shadow, shadow},
        {"fast decrement at both ends: open at the right (0)", sbpHorzLeftRight, true, spbFastDecrement,
         shadow, shadow, face, shadow},
        {"stacked decrement of four: open left and top (5)", sbpVert, true, spbDecrement, face, face, shadow,
         shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hot flat buttons; where a side of the frame is open, the button face shows at the middle
        // of that side instead of the shadow.
        TSpinLayout layout(c.position, c.fast, btsHotFlat);
        layout.Calculate();
        layout.Paint();
        const RECT b = layout.Button(c.index);
        // The middle of each side. Bounds exclude right and bottom, so the right and bottom edges
        // are read at right - 1 and bottom - 1.
        const int mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
        EXPECT_EQ(layout.surface.At(b.left, my), c.left);
        EXPECT_EQ(layout.surface.At(mx, b.top), c.top);
        EXPECT_EQ(layout.surface.At(b.right - 1, my), c.right);
        EXPECT_EQ(layout.surface.At(mx, b.bottom - 1), c.bottom);
    }
    // SpinButtonShape is also asked directly for two combinations that the painted cases do not
    // cover.
    EXPECT_EQ(SpinButtonShape(sbpHorzRight, true, 2, spbDecrement), 3);
    EXPECT_EQ(SpinButtonShape(sbpHorzLeftRight, false, 4, spbFastIncrement), 2);
}

TEST(SpinEditPaint, UltraFlatHotButtonsDrawOnlyTheirInnerEdgesBesideTheBorder) {
    // The hot border colour, compared against the middle pixel of each side.
    const COLORREF hot = ColorToRGB(GetHotBorderColor(false));
    struct Case {
        const char* name;
        TcxSpinEditButtonsPosition position;
        int index;
        bool left, top, right, bottom;
    } cases[] = {
        {"right decrement of two (1): left and right", sbpHorzRight, spbDecrement, true, false, true, false},
        {"right increment (2): left", sbpHorzRight, spbIncrement, true, false, false, false},
        {"stacked increment (5): bottom and left", sbpVert, spbIncrement, true, false, false, true},
        {"stacked decrement (6): top and left", sbpVert, spbDecrement, true, true, false, false},
        {"left-end decrement (0): right", sbpHorzLeftRight, spbDecrement, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpinLayout layout(c.position, false, btsUltraFlat);
        layout.Calculate();
        // Set between Calculate and Paint, so the paint draws the button as hot.
        layout.info.Button(c.index)->Data.State = ebsSelected;
        layout.Paint();
        const RECT b = layout.Button(c.index);
        const int mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
        // Each side must show the hot colour exactly where the case says, and no other colour
        // where it says not.
        EXPECT_EQ(layout.surface.At(b.left, my) == hot, c.left);
        EXPECT_EQ(layout.surface.At(mx, b.top) == hot, c.top);
        EXPECT_EQ(layout.surface.At(b.right - 1, my) == hot, c.right);
        EXPECT_EQ(layout.surface.At(mx, b.bottom - 1) == hot, c.bottom);
    }
    // Without a border of its own the hot button gets the whole frame.
    TSpinLayout layout(sbpHorzRight, false, btsUltraFlat);
    // With no editor border, the button draws its own frame on the sides that otherwise lie
    // against the border; the right and top edges are checked.
    layout.style.SetBorderStyle(ebsNone);
    layout.Calculate();
    layout.info.Button(spbIncrement)->Data.State = ebsSelected;
    layout.Paint();
    const RECT b = layout.Button(spbIncrement);
    EXPECT_EQ(layout.surface.At(b.right - 1, (b.top + b.bottom) / 2), hot);
    EXPECT_EQ(layout.surface.At((b.left + b.right) / 2, b.top), hot);
}

// --- the themed look -----------------------------------------------------------------------------

bool SpinThemeOpens() {
    // The theme is opened only when visual styles are usable; the && stops the call otherwise.
    return CanUseVisualStyles(0) && OpenCachedTheme(totSpin) != nullptr;
}

TEST(SpinEditTheme, ThemedButtonsAreTheSpinPartsInTheirStates) {
    // Themes on through the seam, with a style file and colour scheme. Without an openable "Spin"
    // class there is nothing themed to check, so the test is skipped.
    TScopedThemeSeam seam(true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor");
    if (!SpinThemeOpens())
        GTEST_SKIP()
            << "the theme library opens no \"Spin\" class in this prefix, so no themed button is drawn";
    // The same theme handle is used below to paint the expected picture of each button.
    const HTHEME theme = OpenCachedTheme(totSpin);
    struct Case {
        TcxSpinEditButtonsPosition position;
        int decrementPart, incrementPart;
    } cases[] = {{sbpVert, 2, 1}, {sbpHorzRight, 4, 3}, {sbpHorzLeftRight, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TSpinLayout layout(c.position, true);
        layout.style.LookAndFeel().SetNativeStyle(true);
        layout.Calculate();
        ASSERT_TRUE(layout.info.NativeSpin);
        EXPECT_EQ(layout.info.Button(spbDecrement)->Data.NativePart, c.decrementPart);
        EXPECT_EQ(layout.info.Button(spbIncrement)->Data.NativePart, c.incrementPart);
        EXPECT_EQ(layout.info.Button(spbFastDecrement)->Data.NativePart, 4);
        EXPECT_EQ(layout.info.Button(spbFastIncrement)->Data.NativePart, 3);
        // One pixel between the themed parts (the delimiter) that the editor's background fills.
        if (c.position == sbpVert) {
            // Stacked themed buttons leave a one-pixel row between them.
            EXPECT_EQ(layout.Button(spbDecrement).top, layout.Button(spbIncrement).bottom + 1);
            // The line between them shows the editor's background.
            const COLORREF green = RGB(0, 200, 0);
            layout.style.SetColor(static_cast<TColor>(green));
            // Calculate again so the new colour reaches the view data before painting.
            layout.Calculate();
            const RECT up = layout.Button(spbIncrement);
            layout.Paint();
            // up.bottom is the first row below the increment button, which is the gap row.
            EXPECT_EQ(layout.surface.At((up.left + up.right) / 2, up.bottom), green);
        } else if (c.position == sbpHorzRight) {
            // Side-by-side buttons at the right also leave a one-pixel column between them.
            EXPECT_EQ(layout.Button(spbDecrement).right + 1, layout.Button(spbIncrement).left);
        }
        // A non-default native state on one button, to check that the state reaches the drawing.
        layout.info.Button(spbIncrement)->Data.NativeState = 3;
        layout.Paint();
        for (int i : {spbDecrement, spbIncrement}) {
            const TcxEditButtonViewInfoData& data = layout.info.Button(i)->Data;
            // A separate surface painted with only DrawThemeBackground for the same part, state
            // and rectangle. Every pixel of the button must match it.
            TPaintSurface expected(120, 24);
            const RECT r = layout.Button(i);
            dxUxTheme::DrawThemeBackground(theme, expected.DC(), data.NativePart, data.NativeState, &r,
                                           nullptr);
            // Counts the differing pixels, so a failure reports how many differ.
            int wrong = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    wrong += layout.surface.At(x, y) != expected.At(x, y);
            EXPECT_EQ(wrong, 0) << "button " << i;
        }
    }
    // Themes off by the seam: plain buttons again.
    TScopedThemeSeam off(false, L"", L"");
    TSpinLayout layout(sbpVert, false);
    layout.style.LookAndFeel().SetNativeStyle(true);
    layout.Calculate();
    EXPECT_FALSE(layout.info.NativeSpin);
    EXPECT_EQ(layout.info.Button(spbIncrement)->Data.NativePart, 0);
    EXPECT_EQ(Show(layout.Button(spbIncrement)), Show(RECT{101, 2, 118, 12}));
}

TEST(SpinEditTheme, NativeSideButtonsAreHalfALineOfTheFontWide) {
    TScopedThemeSeam seam(true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor");
    if (!SpinThemeOpens())
        GTEST_SKIP()
            << "the theme library opens no \"Spin\" class in this prefix, so no themed button is drawn";
    struct Case {
        const char* name;
        int height;
    } cases[] = {{"Tahoma", -11}, {"Arial", -20}, {"Arial", -33}, {"Courier New", -15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height));
        TSpinLayout layout(sbpHorzRight, true);
        layout.style.LookAndFeel().SetNativeStyle(true);
        layout.style.Font()->SetName(c.name);
        layout.style.Font()->SetHeight(c.height);
        TcxSpinEditViewData& data = layout.Calculate();
        ASSERT_TRUE(layout.info.NativeSpin);
        // The line height of the font, measured apart from the editor.
        HFONT font = CreateFontA(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.name);
        HGDIOBJ old = SelectObject(layout.surface.DC(), font);
        SIZE zg{};
        GetTextExtentPoint32A(layout.surface.DC(), "Zg", 2, &zg);
        // The old font is put back before the new one is deleted, because a GDI font must not be
        // deleted while it is selected into a DC.
        SelectObject(layout.surface.DC(), old);
        DeleteObject(font);
        // H = the content offsets, the "Zg" line and the margins less the native border and 1: for
        // this single-bordered editor everything but the line comes to 5. W is half of H, rounded
        // up (odd totals in the second and fourth fonts); a fast button is half as wide again,
        // rounded up.
        const int h = 5 + static_cast<int>(zg.cy);
        // Worked example: a 16-pixel line gives h = 21, w = 10 + 1 = 11, and wf = (33 + 1) / 2 =
        // 17.
        const int w = h / 2 + h % 2;
        const int wf = (w * 3 + 1) / 2; // MulDiv rounds a half up
        EXPECT_EQ(data.HorzButtonWidth, w) << "line " << zg.cy;
        EXPECT_EQ(data.FastButtonWidth, wf);
        const struct {
            int index, width;
        } widths[] = {{spbDecrement, w}, {spbIncrement, w}, {spbFastDecrement, wf}, {spbFastIncrement, wf}};
        for (const auto& b : widths) {
            const RECT r = layout.Button(b.index);
            EXPECT_EQ(r.right - r.left, b.width) << "button " << b.index;
        }
    }
}

} // namespace
