// Skin elements drawn into a 32-bit DIB section through Wine's GDI+, checked by pixels.
#include <gtest/gtest.h>

#include "SkinDrawingSupport.h"

using namespace skindraw;

namespace {
// Six opaque colours, each channel 20 or 220, so one pixel's colour tells which frame of a strip
// was drawn.
const COLORREF kDrawRed = RGB(220, 20, 20), kDrawGreen = RGB(20, 220, 20), kDrawBlue = RGB(20, 20, 220);
const COLORREF kYellow = RGB(220, 220, 20), kCyan = RGB(20, 220, 220), kMagenta = RGB(220, 20, 220);

// One state-map case: a strip of frameWidth-wide frames in the strip's colours and the states and
// image count that cut it, then the image index and state asked for, with the frame bounds and
// centre colour expected.
struct StateMapCase {
    const char* name;
    int frameWidth;
    std::vector<COLORREF> strip;
    TdxSkinElementStates states;
    int imageCount;
    int imageIndex;
    TdxSkinElementState state;
    TRect bounds;
    COLORREF centre;
};

// A frame is found by imageIndex times the number of states plus the state's place among them
// (normal 0, hot 1, pressed 2 here), and each frame is 20 pixels wide.
TEST(SkinImageStateMap, FrameOfEachStateByTheColourAtTheCentre) {
    const TdxSkinElementStates three = MakeStates({esNormal, esHot, esPressed});
    // Worked case "index 1 hot": 1 * 3 + 1 = frame 4, so x 80..100 and cyan. "index 1 normal":
    // frame 3, x 60..80, yellow. "pressed": frame 2, x 40..60, blue.
    const std::vector<StateMapCase> cases = {
        {"normal", 20, {kDrawRed, kDrawGreen, kDrawBlue}, three, 1, 0, esNormal, {0, 0, 20, 10}, kDrawRed},
        {"pressed",
         20,
         {kDrawRed, kDrawGreen, kDrawBlue},
         three,
         1,
         0,
         esPressed,
         {40, 0, 60, 10},
         kDrawBlue},
        {"missing state falls back",
         20,
         {kDrawRed, kDrawGreen, kDrawBlue},
         three,
         1,
         0,
         esDisabled,
         {0, 0, 20, 10},
         kDrawRed},
        {"index 1 hot",
         20,
         {kDrawRed, kDrawGreen, kDrawBlue, kYellow, kCyan, kMagenta},
         three,
         2,
         1,
         esHot,
         {80, 0, 100, 10},
         kCyan},
        {"index 1 normal",
         20,
         {kDrawRed, kDrawGreen, kDrawBlue, kYellow, kCyan, kMagenta},
         three,
         2,
         1,
         esNormal,
         {60, 0, 80, 10},
         kYellow},
        {"hot only strip: normal takes hot",
         20,
         {kDrawGreen},
         MakeStates({esHot}),
         1,
         0,
         esNormal,
         {0, 0, 20, 10},
         kDrawGreen},
    };
    for (const StateMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh element for each case, so no image count, states or texture carries over from
        // the case before.
        TdxSkinElement element(nullptr, "Strip");
        element.SetImageCount(c.imageCount);
        SetStrip(element.Image(), c.frameWidth, 10, c.strip);
        element.Image().SetStates(c.states);
        // ValidateState moves a state the strip lacks onto one it has. Disabled falls back to
        // normal, and in the hot-only strip normal becomes hot; the bounds are then taken for that
        // state.
        TdxSkinElementState valid = element.Image().ValidateState(c.state);
        TRect bounds = element.Image().GetStateBounds(c.imageIndex, valid);
        EXPECT_TRUE(EqualRect(&bounds, &c.bounds)) << bounds.left << " " << bounds.right;
        TPaintSurface surface(40, 30);
        // Render gets the state as asked, not the validated one, so it must do the same fallback
        // on its own to reach the expected centre colour.
        element.Render(surface.DC(), TRect{5, 5, 35, 25}, c.imageIndex, c.state);
        // (20, 15) is the centre of R {5, 5, 35, 25}; (2, 2) lies outside R on the surface's white
        // background.
        EXPECT_EQ(surface.At(20, 15), c.centre);
        EXPECT_EQ(surface.At(2, 2), RGB(255, 255, 255)); // outside R untouched
    }
}

// Four images of three states make twelve frames, but the strip is only two pixels wide, so no
// frame gets a whole pixel.
TEST(SkinImageStateMap, TooShortStripGivesEmptyFramesAndDrawsNothing) {
    TdxSkinElement element(nullptr, "Short");
    element.SetImageCount(4);
    SetStrip(element.Image(), 1, 10, {kDrawRed, kDrawGreen});
    element.Image().SetStates(MakeStates({esNormal, esHot, esPressed}));
    EXPECT_EQ(element.Image().FrameSize().cx, 0);
    TPaintSurface surface(20, 20);
    element.Render(surface.DC(), TRect{0, 0, 20, 20}, 0, esNormal);
    // 400 is every pixel of the 20 x 20 surface, so nothing at all was drawn.
    EXPECT_EQ(surface.Count(RGB(255, 255, 255)), 400);
}

// The part index is column * 3 + row, matching kPart[column][row]: 1 and 7 are the left and right
// edges, 4 is the centre, 0, 2, 6 and 8 are the corners. The 20 pixels of left and right margin do
// not fit in a width of 12.
TEST(SkinImageNineParts, PartRectsShrinkAndPresentFlags) {
    TdxSkinImage image;
    image.Margins().AssignRect(TRect{10, 0, 10, 0});
    bool present[9];
    std::fill(std::begin(present), std::end(present), true);
    TRect parts[9];
    image.CalculatePartRects(TRect{0, 0, 12, 30}, parts, present, true);
    // The 12 pixels are shared evenly between the two edges: 6 and 6, with nothing left for the
    // centre.
    EXPECT_EQ(parts[1].right - parts[1].left, 6); // left edge
    EXPECT_EQ(parts[7].right - parts[7].left, 6); // right edge
    EXPECT_EQ(parts[4].right - parts[4].left, 0); // centre empty
    EXPECT_FALSE(present[4]);
    // A zero top and bottom margin: no corners, no top or bottom edge.
    for (int k : {0, 2, 3, 5, 6, 8})
        EXPECT_FALSE(present[k]) << k;
    EXPECT_TRUE(present[1] && present[7]);
    // Columns 0 and 2 became resized; corners otherwise are copied.
    EXPECT_TRUE(image.PartResized[0][1] && image.PartResized[2][1] && image.PartResized[0][0]);

    // The first call cleared the flags of absent parts; they are set again because only entries
    // that are true on entry are computed.
    std::fill(std::begin(present), std::end(present), true);
    // A width of 40 holds both 10-pixel margins, so corners are copied and the centre spans 10..30
    // while the edges stretch vertically.
    image.CalculatePartRects(TRect{0, 0, 40, 30}, parts, present, true);
    EXPECT_FALSE(image.PartResized[0][0]);
    EXPECT_TRUE(image.PartResized[1][1] && image.PartResized[0][1]);
    EXPECT_EQ(parts[4].left, 10);
    EXPECT_EQ(parts[4].right, 30);

    // A part not present on entry is not computed.
    std::fill(std::begin(present), std::end(present), false);
    // A marker value: if the call computed the centre anyway, it would overwrite this.
    parts[4] = TRect{-1, -1, -1, -1};
    image.CalculatePartRects(TRect{0, 0, 40, 30}, parts, present, true);
    EXPECT_EQ(parts[4].left, -1);
}

// A 30-pixel picture with margin 10 drawn into 80 x 60: 10 x 10 corners, top and bottom edges
// stretched from 10 to 60 wide, side edges from 10 to 40 tall, and the centre from 10 x 10 to 60 x
// 40.
TEST(SkinImageNineParts, CornersCopiedEdgesAndCentreStretched) {
    TdxSkinElement element(nullptr, "Nine");
    SetNinePartPicture(element.Image(), 30, 10);
    TPaintSurface surface(80, 60);
    element.Render(surface.DC(), TRect{0, 0, 80, 60}, 0, esNormal);
    // Corners pixel for pixel.
    EXPECT_TRUE(surface.AllOf(RECT{0, 0, 10, 10}, kPart[0][0]));
    EXPECT_TRUE(surface.AllOf(RECT{70, 0, 80, 10}, kPart[2][0]));
    EXPECT_TRUE(surface.AllOf(RECT{0, 50, 10, 60}, kPart[0][2]));
    EXPECT_TRUE(surface.AllOf(RECT{70, 50, 80, 60}, kPart[2][2]));
    // Edges and centre fill their stretched rectangles; the default interpolation may blend the
    // pixel rows next to a neighbouring part.
    EXPECT_TRUE(surface.AllOf(RECT{0, 12, 10, 48}, kPart[0][1]));
    EXPECT_TRUE(surface.AllOf(RECT{12, 0, 68, 10}, kPart[1][0]));
    EXPECT_TRUE(surface.AllOf(RECT{70, 12, 80, 48}, kPart[2][1]));
    EXPECT_TRUE(surface.AllOf(RECT{12, 50, 68, 60}, kPart[1][2]));
    EXPECT_TRUE(surface.AllOf(RECT{12, 12, 68, 48}, kPart[1][1]));
}

// Every column and row of the target gets the picture, whatever the stretch factor.
TEST(SkinImageNineParts, StretchedPartsLeaveNoGapAtAnySize) {
    TdxSkinElement element(nullptr, "Nine");
    // An 8-pixel picture with margin 1: one-pixel edges and corners around a 6 x 6 centre.
    SetNinePartPicture(element.Image(), 8, 1);
    // The target's middle runs from 7 to 38 pixels against the picture's 6, so the stretch factor
    // is fractional for most sizes.
    for (int size = 9; size <= 40; ++size) {
        SCOPED_TRACE(size);
        TPaintSurface surface(48, 48);
        element.Render(surface.DC(), TRect{2, 2, 2 + size, 2 + size}, 0, esNormal);
        // In R {2, 2, 2 + size, 2 + size}, column 2 is R's first column and column 1 + size its
        // last.
        const int middle = 2 + size / 2;
        EXPECT_EQ(surface.At(2, middle), kPart[0][1]);
        EXPECT_EQ(surface.At(1 + size, middle), kPart[2][1]);
        EXPECT_EQ(surface.At(middle, 2), kPart[1][0]);
        EXPECT_EQ(surface.At(middle, 1 + size), kPart[1][2]);
        // Every interior column and row from 3 up to size must be painted. A white pixel would
        // mean a gap between stretched parts.
        for (int i = 3; i < 1 + size; ++i) {
            EXPECT_NE(surface.At(i, middle), RGB(255, 255, 255)) << "column " << i;
            EXPECT_NE(surface.At(middle, i), RGB(255, 255, 255)) << "row " << i;
        }
    }
}

// The picture is a 10 x 4 tile whose column 0 is red and the rest blue.
TEST(SkinImageNineParts, TileDrawsWholeTilesAndClipsTheLast) {
    // A 10 x 4 picture whose first column is red: one red column per tile.
    std::vector<DWORD> pixels(40);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            pixels[y * 10 + x] = Opaque(x == 0 ? kDrawRed : kDrawBlue);
    struct Case {
        int width;
        std::vector<int> redColumns;
    };
    // Width 25 gives tiles at 0, 10 and 20, the last cut to 5 columns. Width 20 gives exactly two
    // tiles. Width 7 gives one tile cut to 7 columns.
    for (const Case& c : {Case{25, {0, 10, 20}}, Case{20, {0, 10}}, Case{7, {0}}}) {
        SCOPED_TRACE(c.width);
        TdxSkinElement element(nullptr, "Tile");
        SetPixels(element.Image().Texture(), 10, 4, pixels);
        element.Image().SetStretch(smTile);
        TPaintSurface surface(40, 4);
        element.Render(surface.DC(), TRect{0, 0, c.width, 4}, 0, esNormal);
        // The blue box must end exactly at R's right edge: a short last tile would end earlier,
        // and an unclipped one would end later.
        RECT box = surface.BoxOf(kDrawBlue);
        EXPECT_EQ(box.right, c.width); // the last tile ends at R
        for (int x = 0; x < c.width; ++x) {
            bool red = std::find(c.redColumns.begin(), c.redColumns.end(), x) != c.redColumns.end();
            EXPECT_EQ(surface.At(x, 2), red ? kDrawRed : kDrawBlue) << x;
        }
    }
}

// No-resize centres the 10 x 6 frame: (40 - 10) / 2 = 15 and (30 - 6) / 2 = 12, giving the box
// {15, 12, 25, 18}. The red gradient colours must not be painted around it.
TEST(SkinImageNineParts, NoResizeCentredWithoutGradient) {
    TdxSkinElement element(nullptr, "Centred");
    SetStrip(element.Image(), 10, 6, {kDrawGreen});
    element.Image().SetStretch(smNoResize);
    element.Image().SetGradientBeginColor(TColor(kDrawRed));
    element.Image().SetGradientEndColor(TColor(kDrawRed));
    TPaintSurface surface(40, 30);
    element.Render(surface.DC(), TRect{0, 0, 40, 30}, 0, esNormal);
    EXPECT_EQ(surface.BoxOf(kDrawGreen), (RECT{15, 12, 25, 18}));
    EXPECT_EQ(surface.Count(kDrawRed), 0);
}

// The picture is 30 pixels with margin 10 in a 60 x 60 target, so the centre is 10..50. It is
// filled by the gradient, while corners and edges still come from the picture.
TEST(SkinImageNineParts, GradientReplacesOnlyTheCentre) {
    TdxSkinElement element(nullptr, "Gradient");
    SetNinePartPicture(element.Image(), 30, 10);
    element.Image().SetGradientBeginColor(TColor(kDrawRed));
    element.Image().SetGradientEndColor(TColor(kDrawRed));
    TPaintSurface surface(60, 60);
    element.Render(surface.DC(), TRect{0, 0, 60, 60}, 0, esNormal);
    EXPECT_TRUE(surface.AllOf(RECT{10, 10, 50, 50}, kDrawRed));
    EXPECT_TRUE(surface.AllOf(RECT{0, 0, 10, 10}, kPart[0][0]));
    EXPECT_TRUE(surface.AllOf(RECT{12, 0, 48, 10}, kPart[1][0]));
    EXPECT_TRUE(surface.AllOf(RECT{50, 12, 60, 48}, kPart[2][1]));
}

TEST(SkinCanvas, GradientModesByTheirEndColours) {
    struct Case {
        TdxSkinGradientMode mode;
        POINT begin, end; // pixels nearest the first and the second colour
    };
    // Each mode lists the pixel nearest the start colour and the pixel nearest the end colour. The
    // diagonals go corner to corner across the 100 x 40 rectangle.
    const Case cases[] = {{gmHorizontal, {0, 20}, {99, 20}},
                          {gmVertical, {50, 0}, {50, 39}},
                          {gmForwardDiagonal, {0, 0}, {99, 39}},
                          {gmBackwardDiagonal, {99, 0}, {0, 39}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TPaintSurface surface(100, 40);
        TdxSkinCanvas canvas;
        canvas.BeginPaint(surface.DC(), TRect{0, 0, 100, 40});
        // The fill goes from black to white, so the red channel alone shows how far along the
        // gradient a pixel lies.
        canvas.FillGradient(TRect{0, 0, 100, 40}, TColor(RGB(0, 0, 0)), c.mode, TColor(RGB(255, 255, 255)));
        canvas.EndPaint();
        // Below 40 means near black, above 215 means near white; the margins allow for the
        // gradient not reaching its colours exactly at the pixel.
        EXPECT_LT(GetRValue(surface.At(c.begin.x, c.begin.y)), 40);
        EXPECT_GT(GetRValue(surface.At(c.end.x, c.end.y)), 215);
        // The other diagonal's corners lie half way.
        if (c.mode == gmForwardDiagonal) {
            // On a forward diagonal, the top-right corner lies half way between black and white,
            // within 50 of grey 128.
            EXPECT_TRUE(Near(surface.At(99, 0), RGB(128, 128, 128), 50));
        }
    }
    // Equal colours, clNone or clDefault as the second colour: solid.
    for (TColor second : {TColor(kDrawBlue), clNone, clDefault}) {
        TPaintSurface surface(20, 20);
        TdxSkinCanvas canvas;
        canvas.BeginPaint(surface.DC(), TRect{0, 0, 20, 20});
        canvas.FillGradient(TRect{0, 0, 20, 20}, TColor(kDrawBlue), gmForwardDiagonal, second);
        canvas.EndPaint();
        // All 400 pixels must be the first colour, so none of the three second colours produced
        // any gradient.
        EXPECT_EQ(surface.Count(kDrawBlue), 400);
    }
}

// The same half-alpha blue over red, drawn once directly and once through the forced 32-bit
// buffer. Both must blend alike and leave what lies outside R.
TEST(SkinCanvas, BufferedPaintKeepsWhatLiesUnderAndDrawsTheSame) {
    TdxSkinElement element(nullptr, "Half");
    element.SetColor(TColor(kDrawBlue));
    element.SetAlpha(128);
    TPaintSurface direct(30, 30, kDrawRed), buffered(30, 30, kDrawRed);
    element.Render(direct.DC(), TRect{5, 5, 25, 25}, 0, esNormal);
    // ForceBuffer is static and shared by every canvas, so it is reset straight after the one
    // render to keep later tests unbuffered.
    TdxSkinCanvas::ForceBuffer = true;
    element.Render(buffered.DC(), TRect{5, 5, 25, 25}, 0, esNormal);
    TdxSkinCanvas::ForceBuffer = false;
    for (POINT p : {POINT{10, 10}, POINT{2, 2}, POINT{24, 24}, POINT{25, 25}})
        EXPECT_TRUE(Near(direct.At(p.x, p.y), buffered.At(p.x, p.y), 1)) << p.x << "," << p.y;
    // At (10, 10) inside R the pixel must differ from red, so the buffer was blended and not just
    // copied back unchanged.
    EXPECT_NE(buffered.At(10, 10), kDrawRed);
}

// An element that notes whether its paint went through the 32-bit buffer.
class TBufferWatchElement : public TdxSkinElement {
public:
    using TdxSkinElement::TdxSkinElement;
    // The element notes whether the canvas it was drawn with had a buffer, then draws as usual.
    void DrawEx(TdxSkinCanvas* canvas, const TRect& r, int imageIndex, TdxSkinElementState state) override {
        Buffered = canvas->Buffer != nullptr;
        TdxSkinElement::DrawEx(canvas, r, imageIndex, state);
    }
    bool Buffered = false;
};

// A negative height makes the DIB top-down. The bit count alone decides the depth that the canvas
// must detect.
HBITMAP MakeDib(int width, int height, int bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    void* pixels = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
}

TEST(SkinCanvas, MemoryDCBufferedByTheDepthOfItsSelectedBitmap) {
    TBufferWatchElement element(nullptr, "Half");
    element.SetColor(TColor(RGB(0, 0, 255)));
    element.SetAlpha(128);
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmaps are 16, 32 and 24 bits per pixel; only the 16-bit one is expected to need the
    // buffer.
    HBITMAP bitmaps[] = {MakeDib(20, 20, 16), MakeDib(20, 20, 32), MakeDib(20, 20, 24)};
    // The DC's own first bitmap is kept so it can be selected back before the DC and the DIBs are
    // deleted.
    HGDIOBJ old = SelectObject(dc, bitmaps[0]);
    // The same DC in turn: an answer kept from an earlier bitmap would be wrong for the next.
    struct Case {
        int bitmap;
        bool buffered;
    };
    // The 16-bit bitmap comes again after the 32-bit one, so a buffering answer cached for the DC
    // would show up as wrong.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.bitmap);
        SelectObject(dc, bitmaps[c.bitmap]);
        RECT all{0, 0, 20, 20};
        // Each case repaints the whole bitmap red, so an earlier blend cannot affect this case's
        // pixels.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        // Buffered is preset to the opposite of the expected answer, so the check fails unless
        // DrawEx really ran and set it.
        element.Buffered = !c.buffered;
        element.Render(dc, TRect{5, 5, 15, 15}, 0, esNormal);
        EXPECT_EQ(element.Buffered, c.buffered);
        // Blended over red inside R (16-bit pixels keep 5 bits of red), red left around it.
        EXPECT_TRUE(Near(GetPixel(dc, 10, 10), RGB(127, 0, 128), 8)) << std::hex << GetPixel(dc, 10, 10);
        // (4, 4) lies just outside R {5, 5, 15, 15}, so it must still be red.
        EXPECT_TRUE(Near(GetPixel(dc, 4, 4), RGB(255, 0, 0), 8)) << std::hex << GetPixel(dc, 4, 4);
    }
    // The bitmaps are deselected before deletion, since a bitmap selected into a DC cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HBITMAP bitmap : bitmaps)
        DeleteObject(bitmap);

    // Any other device by its own depth.
    HDC screen = GetDC(nullptr);
    element.Render(screen, TRect{0, 0, 2, 2}, 0, esNormal);
    // For the screen DC, buffering follows the device's own bits per pixel: 16 or fewer are
    // buffered.
    EXPECT_EQ(element.Buffered, GetDeviceCaps(screen, BITSPIXEL) <= 16);
    ReleaseDC(nullptr, screen);
}

TEST(SkinElementDrawing, BordersAlongRAndColourInsetByThin) {
    TdxSkinElement element(nullptr, "Bordered");
    element.SetColor(TColor(kDrawGreen));
    element.Borders().Left().SetColor(TColor(kDrawRed));
    element.Borders().Top().SetColor(TColor(kDrawBlue));
    element.Borders().Top().SetThin(2);
    TPaintSurface surface(30, 30);
    element.Render(surface.DC(), TRect{5, 5, 25, 25}, 0, esNormal);
    // The top border is 2 pixels thick, so the left border is checked only from y 7 down; above
    // that the top border is drawn over it.
    EXPECT_TRUE(surface.AllOf(RECT{5, 7, 6, 25}, kDrawRed));    // left along the whole R below the top
    EXPECT_TRUE(surface.AllOf(RECT{5, 5, 25, 7}, kDrawBlue));   // top drawn after left, over it
    // Right and bottom borders keep no colour, so the fill reaches R's right and bottom edges and
    // is inset only by the left and top borders.
    EXPECT_TRUE(surface.AllOf(RECT{6, 7, 25, 25}, kDrawGreen)); // colour less the borders
    EXPECT_EQ(surface.At(4, 10), RGB(255, 255, 255));
    EXPECT_EQ(surface.At(25, 10), RGB(255, 255, 255));
}

TEST(SkinElementDrawing, AlphaColourBlendsWithTheBackground) {
    TdxSkinElement element(nullptr, "Half");
    element.SetColor(TColor(RGB(0, 0, 255)));
    element.SetAlpha(128);
    TPaintSurface surface(20, 20, RGB(255, 0, 0));
    element.Render(surface.DC(), TRect{0, 0, 20, 20}, 0, esNormal);
    // Alpha 128 of blue over red: blue 255 * 128 / 255 = 128, red 255 * 127 / 255 = 127, within a
    // tolerance of 2 for rounding.
    EXPECT_TRUE(Near(surface.At(10, 10), RGB(127, 0, 128), 2)) << std::hex << surface.At(10, 10);
}

TEST(SkinElementDrawing, OpaqueStretchedPictureDrawsNoColourButANoResizeOneDoes) {
    TdxSkinElement element(nullptr, "Picture");
    SetStrip(element.Image(), 4, 4, {kDrawGreen});
    element.SetColor(TColor(kDrawRed));
    TPaintSurface surface(20, 20);
    // The opaque 4 x 4 picture, stretched, covers all 400 pixels, so the element's red colour is
    // never visible.
    element.Render(surface.DC(), TRect{0, 0, 20, 20}, 0, esNormal);
    EXPECT_EQ(surface.Count(kDrawGreen), 400);
    element.Image().SetStretch(smNoResize);
    element.Render(surface.DC(), TRect{0, 0, 20, 20}, 0, esNormal);
    // Without resizing, the picture keeps its 16 pixels and the colour fills the other 384.
    EXPECT_EQ(surface.Count(kDrawGreen), 16);
    EXPECT_EQ(surface.Count(kDrawRed), 400 - 16);
}

TEST(SkinElementDrawing, GlyphInsideTheContentOffset) {
    TdxSkinElement element(nullptr, "Glyph");
    element.SetColor(TColor(kDrawBlue));
    SetStrip(element.Glyph(), 4, 4, {kDrawRed});
    element.ContentOffset().AssignRect(TRect{2, 3, 8, 1});
    TPaintSurface surface(30, 30);
    element.Render(surface.DC(), TRect{0, 0, 30, 30}, 0, esNormal);
    // Content offset {2, 3, 8, 1} in a 30 x 30 R leaves x 2..22 (30 - 8) and y 3..29 (30 - 1); the
    // glyph is stretched over exactly that.
    EXPECT_EQ(surface.BoxOf(kDrawRed), (RECT{2, 3, 22, 29}));
}

TEST(SkinElementDrawing, EmptyElementWhiteWithARedFrame) {
    TPaintSurface surface(20, 20, RGB(0, 0, 0));
    // SkinElementOrEmpty(nullptr) gives an element that Render can still be called on.
    SkinElementOrEmpty(nullptr)->Render(surface.DC(), TRect{2, 2, 12, 10}, 0, esNormal);
    EXPECT_EQ(surface.BoxOf(RGB(255, 0, 0)), (RECT{2, 2, 12, 10}));
    EXPECT_TRUE(surface.AllOf(RECT{3, 3, 11, 9}, RGB(255, 255, 255)));
    // R is 10 x 8 = 80 pixels; every other pixel stays black.
    EXPECT_EQ(surface.Count(RGB(0, 0, 0)), 400 - 80);
}

TEST(SkinElementDrawing, NothingForEmptyOrInvisibleRectanglesOrZeroFrames) {
    TdxSkinElement element(nullptr, "Solid");
    element.SetColor(TColor(kDrawRed));
    TPaintSurface surface(20, 20);
    // A zero-width R, an inverted R, and an R wholly off the 20 x 20 surface each draw nothing.
    element.Render(surface.DC(), TRect{5, 5, 5, 15}, 0, esNormal);
    element.Render(surface.DC(), TRect{10, 10, 5, 5}, 0, esNormal);
    element.Render(surface.DC(), TRect{30, 30, 40, 40}, 0, esNormal);
    // The clip region 0..4 does not meet R {5, 5, 15, 15}, so the render is clipped away entirely;
    // the clip is removed again before the empty image is drawn.
    IntersectClipRect(surface.DC(), 0, 0, 4, 4);
    element.Render(surface.DC(), TRect{5, 5, 15, 15}, 0, esNormal);
    SelectClipRgn(surface.DC(), nullptr);
    TdxSkinImage empty;
    // A TdxSkinImage with no texture draws nothing either, so all 400 pixels stay white.
    empty.Draw(surface.DC(), TRect{0, 0, 20, 20}, 0, esNormal);
    EXPECT_EQ(surface.Count(RGB(255, 255, 255)), 400);
}

TEST(SkinElementDrawing, BorderDrawOnItsOwn) {
    TdxSkinBorders borders;
    borders.Right().SetColor(TColor(kDrawRed));
    borders.Right().SetThin(3);
    TPaintSurface surface(20, 20);
    // A right border 3 thick in a 10 x 10 R covers x 7..10 over the full height: 3 * 10 = 30
    // pixels.
    borders.Right().Draw(surface.DC(), TRect{0, 0, 10, 10});
    borders.Left().Draw(surface.DC(), TRect{0, 0, 10, 10}); // clNone: nothing
    EXPECT_EQ(surface.BoxOf(kDrawRed), (RECT{7, 0, 10, 10}));
    EXPECT_EQ(surface.Count(kDrawRed), 30);
}
} // namespace
