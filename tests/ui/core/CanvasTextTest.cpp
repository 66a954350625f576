/*
 * Tests text drawing and measuring on a canvas: how the canvas's own tf flags become DrawText
 * flags, the embossed look of disabled text, alignment, clipping and vertical placement of drawn
 * text, text and font measuring, font rotation and the shared screen canvas. Each drawing test
 * paints onto a TPaintSurface filled with a known background colour, draws in a non-antialiased
 * font so that text pixels carry exactly one colour, and then checks the bounding box or pixel
 * counts of each colour read back from the surface.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PaintSurface.h"

namespace {
// Background of the drawing tests; the red text and the emboss colours are found by their
// difference from it.
constexpr COLORREF kTextGreen = RGB(0, 128, 0);

// Crisp glyphs: every text pixel has exactly the font colour.
void UseCrispFont(TcxCanvas& cx, int height = -16) {
    // Starts from the canvas's current font, so only height, quality and face change; a negative
    // LOGFONT height asks for a character height in pixels.
    LOGFONTA lf = cx.Font().LogFont();
    lf.lfHeight = height;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    std::strcpy(lf.lfFaceName, "Tahoma");
    cx.Font().SetLogFont(lf);
}
} // namespace

// DT_NOPREFIX comes with every combination except one holding tfShowPrefix; tfWordBreak brings
// DT_EDITCONTROL unless tfNoCharBreak is also set, and tfNoCharBreak alone adds nothing; left and
// top alignment add nothing because DT_LEFT and DT_TOP are zero.
TEST(CanvasText, FlagTranslation) {
    struct Case {
        int flags;
        UINT expected;
    } cases[] = {
        {0, DT_NOPREFIX},
        {tfAlignLeft | tfAlignTop, DT_NOPREFIX},
        {tfAlignRight | tfAlignBottom, DT_NOPREFIX | DT_RIGHT | DT_BOTTOM},
        {tfAlignHCenter | tfAlignVCenter | tfSingleLine,
         DT_NOPREFIX | DT_CENTER | DT_VCENTER | DT_SINGLELINE},
        {tfDontClip | tfExpandTabs, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS},
        {tfShowPrefix, 0},
        {tfWordBreak, DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL},
        {tfWordBreak | tfNoCharBreak, DT_NOPREFIX | DT_WORDBREAK},
        {tfNoCharBreak, DT_NOPREFIX},
        {tfShowEndEllipsis | tfShowPathEllipsis | tfCalcOnly,
         DT_NOPREFIX | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_CALCRECT},
    };
    // The failing case's flags are printed in hex to name it.
    for (const Case& c : cases)
        EXPECT_EQ(TextFlagsToDrawTextFlags(c.flags), c.expected) << std::hex << c.flags;
}

TEST(CanvasText, DisabledTextIsEmbossedAndStateRestored) {
    for (int flags : {tfSingleLine, tfSingleLine | tfShowPrefix}) { // ExtTextOut and DrawText paths
        TPaintSurface s(120, 40, kTextGreen);
        UseCrispFont(s.cx);
        s.cx.Font().SetColor(clRed);
        s.cx.Brush().SetColor(clWhite);
        // The final false draws the text as disabled, so instead of red it appears in the system's
        // button highlight and shadow colours.
        s.cx.DrawTextWithFlags("WHW", Rect(10, 10, 110, 38), flags, false);

        // Both passes are transparent: only the two text colours appear on the background.
        COLORREF highlight = Sys(clBtnHighlight), shadow = Sys(clBtnShadow);
        // If the two system colours were equal, the two boxes below could not be told apart.
        ASSERT_NE(highlight, shadow);
        RECT light = s.BoxOf(highlight), dark = s.BoxOf(shadow);
        ASSERT_FALSE(IsRectEmpty(&dark));
        ASSERT_FALSE(IsRectEmpty(&light));
        // The shadow pass covers part of the highlight; its right and bottom edges stay visible.
        EXPECT_EQ(light.right, dark.right + 1);
        EXPECT_EQ(light.bottom, dark.bottom + 1);
        // All 4800 pixels are background or one of the two emboss colours, so neither the red font
        // colour nor the solid white brush was painted.
        EXPECT_EQ(s.Count(kTextGreen) + s.Count(highlight) + s.Count(shadow), 120 * 40);

        // The brush style, brush colour and font colour set before the call are back afterwards.
        EXPECT_EQ(s.cx.Brush().Style(), bsSolid);
        EXPECT_EQ(s.cx.Brush().Color(), clWhite);
        EXPECT_EQ(s.cx.Font().Color(), clRed);
    }
}

TEST(CanvasText, SingleLineAlignmentAndClipping) {
    TPaintSurface s(200, 40, kTextGreen);
    UseCrispFont(s.cx);
    s.cx.Font().SetColor(clRed);
    s.cx.Brush().SetStyle(bsClear);
    TSize extent = s.cx.MeasureTextExtent("WWW");
    ASSERT_GT(extent.cx, 0);

    s.cx.DrawTextWithFlags("WWW", Rect(0, 0, 150, 40), tfSingleLine | tfAlignRight | tfAlignBottom);
    RECT box = s.BoxOf(RGB(255, 0, 0));
    // Right alignment in a 150-pixel-wide rectangle: for a 45-pixel-wide text the glyphs start no
    // further left than 105.
    EXPECT_GE(box.left, 150 - extent.cx);
    EXPECT_LE(box.right, 150);
    // Bottom alignment keeps the glyphs within the last extent.cy pixels of the 40-pixel height.
    EXPECT_GE(box.top, 40 - extent.cy);

    // A text wider than its rectangle is clipped to it.
    TPaintSurface t(200, 40, kTextGreen);
    UseCrispFont(t.cx);
    t.cx.Font().SetColor(clRed);
    t.cx.Brush().SetStyle(bsClear);
    // The rectangle is only 20 pixels wide, far narrower than eight W's, so without clipping red
    // would reach past x = 25.
    t.cx.DrawTextWithFlags("WWWWWWWW", Rect(5, 5, 25, 35), tfSingleLine);
    box = t.BoxOf(RGB(255, 0, 0));
    ASSERT_FALSE(IsRectEmpty(&box));
    EXPECT_GE(box.left, 5);
    EXPECT_LE(box.right, 25);
    EXPECT_TRUE(t.AllOf(Rect(25, 0, 200, 40), kTextGreen));

    // An empty text draws nothing at all.
    t.cx.Brush().SetStyle(bsSolid);
    t.cx.DrawTextWithFlags("", Rect(0, 0, 200, 40), tfSingleLine);
    EXPECT_TRUE(t.AllOf(Rect(25, 0, 200, 40), kTextGreen));
}

TEST(CanvasText, MultiLineTextIsAlignedToTheBottom) {
    TPaintSurface s(200, 120, kTextGreen);
    UseCrispFont(s.cx);
    s.cx.Font().SetColor(clRed);
    s.cx.Brush().SetStyle(bsClear);
    // Without tfSingleLine the newline splits the text into two lines.
    s.cx.DrawTextWithFlags("AB\nCD", Rect(0, 0, 200, 120), tfAlignBottom);
    RECT box = s.BoxOf(RGB(255, 0, 0));
    TSize line = s.cx.MeasureTextExtent("AB");
    // With 19-pixel lines the two lines can start no higher than 120 - 38 = 82.
    EXPECT_GE(box.top, 120 - 2 * line.cy);
    EXPECT_LE(box.bottom, 120);

    // Centred: two lines of height h start at (120 - 2h) div 2.
    TPaintSurface c(200, 120, kTextGreen);
    UseCrispFont(c.cx);
    c.cx.Font().SetColor(clRed);
    c.cx.Brush().SetStyle(bsClear);
    c.cx.DrawTextWithFlags("AB\nCD", Rect(0, 0, 200, 120), tfAlignVCenter);
    box = c.BoxOf(RGB(255, 0, 0));
    ASSERT_FALSE(IsRectEmpty(&box));
    // With 19-pixel lines the block lies between (120 - 38) / 2 = 41 and (120 + 38) / 2 + 1 = 80;
    // the +1 allows for rounding.
    EXPECT_GE(box.top, (120 - 2 * line.cy) / 2);
    EXPECT_LE(box.bottom, (120 + 2 * line.cy) / 2 + 1);
    EXPECT_GT(box.top, line.cy); // well below the top: DrawText alone would leave it there
}

TEST(CanvasText, MeasureTextBoundsMovesTheResultBackIntoTheArea) {
    TPaintSurface s(10, 10);
    UseCrispFont(s.cx);
    TSize extent = s.cx.MeasureTextExtent("Abc");

    TRect r = Rect(0, 0, 200, 100);
    // MeasureTextBounds rewrites r in place to the text's own size, placed within the original
    // area by the alignment flags.
    s.cx.MeasureTextBounds("Abc", r, tfSingleLine | tfAlignHCenter | tfAlignVCenter);
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.bottom - r.top, extent.cy);
    // Centred in 200 by 100: a 30-pixel-wide text gets left = (200 - 30) / 2 = 85.
    EXPECT_EQ(r.left, (200 - extent.cx) / 2);
    EXPECT_EQ(r.top, (100 - extent.cy) / 2);

    r = Rect(0, 0, 200, 100);
    s.cx.MeasureTextBounds("Abc", r, tfSingleLine | tfAlignRight | tfAlignBottom);
    // Right and bottom alignment put the measured box flush with the area's right and bottom
    // edges.
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);

    // No width: the text is measured as one unbroken line.
    r = Rect(7, 3, 7, 3);
    s.cx.MeasureTextBounds("Abc", r, tfAlignLeft);
    // The measured box keeps the given left edge.
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.right - r.left, extent.cx);
}

TEST(CanvasText, MeasuringAndRotation) {
    TPaintSurface s(10, 10);
    // An empty text measures zero in both directions.
    EXPECT_EQ(s.cx.MeasureTextExtent("").cx, 0);
    EXPECT_EQ(s.cx.MeasureTextExtent("").cy, 0);

    TFont big;
    big.SetHeight(-30);
    TFont small;
    small.SetHeight(-10);
    int bigHeight = s.cx.MeasureFontHeight(big);
    int smallHeight = s.cx.MeasureFontHeight(small);
    EXPECT_GT(bigHeight, smallHeight);
    EXPECT_EQ(s.cx.Font().Height(), -10); // the last measured font stays assigned

    s.cx.RotateFont(90);
    LOGFONTA lf{};
    ASSERT_NE(GetObjectA(s.cx.Font().Handle(), sizeof(lf), &lf), 0);
    // Escapement is kept in tenths of a degree, so 90 degrees becomes 900, while the orientation
    // stays 0.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(lf.lfOrientation, 0);
}

TEST(ScreenCanvas, SharedInstanceMeasuresText) {
    TcxScreenCanvas* canvas = GetSharedScreenCanvas();
    ASSERT_NE(canvas, nullptr);
    // A second call hands back the same instance.
    EXPECT_EQ(GetSharedScreenCanvas(), canvas);
    EXPECT_GT(canvas->MeasureTextWidth("abc"), 0);
    EXPECT_NE(canvas->GetDCHandle(), nullptr);
    FreeSharedScreenCanvas();
    // After a free the next call makes a new canvas; the final free releases that one too.
    EXPECT_NE(GetSharedScreenCanvas(), nullptr);
    FreeSharedScreenCanvas();
}
