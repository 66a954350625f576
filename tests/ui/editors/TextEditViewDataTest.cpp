// The text editor's layout and painting without an editor: text rectangle and flags, selection
// colours, size measurement, the inner edit's place, and what the view info leaves on a DIB.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/editors/StyledTextProperties.h"
#include "ui/core/Geometry.h"
#include "ui/editors/TextEditViewData.h"

namespace {

// EqualRect returns a BOOL, so comparing with zero turns it into a bool for EXPECT_TRUE.
inline bool SameRect(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != 0;
}
// Formats a rectangle as {left,top,right,bottom} for failure messages.
std::string ShowRect(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

// A text editor laid out without an editor on a white DIB of its own size.
struct TTextEditLayout {
    // Bounds and surface share one size, so layout coordinates are surface pixels. White
    // background and black text make any ink stand apart from the cleared surface.
    explicit TTextEditLayout(int width = 120, int height = 24, bool inplace = false)
        : bounds{0, 0, width, height}, surface(width, height), inplaceMode(inplace) {
        style.SetColor(clWhite);
        style.SetTextColor(clBlack);
    }
    TStyledTextProperties properties;
    TcxEditStyle style{nullptr, false};
    // Created lazily by Data(); owning it here keeps the view data alive as long as the layout.
    std::unique_ptr<TcxCustomEditViewData> made;
    // Filled by Calculate and drawn by Paint; tests also set its fields directly between the two.
    TcxCustomTextEditViewInfo info;
    TRect bounds;
    TPaintSurface surface;
    bool inplaceMode;

    // Makes the view data only once, so values set on it (selection, WordWrap, Focused) persist
    // across Calculate calls. The reference dynamic_cast throws std::bad_cast if MakeViewData
    // returns another type.
    TcxCustomTextEditViewData& Data() {
        if (!made) made = properties.MakeViewData(&style, inplaceMode);
        return dynamic_cast<TcxCustomTextEditViewData&>(*made);
    }
    void Calculate(const AnsiString& text) {
        // The layout runs first, with the point (-1,-1) and an empty shift state; only then is the
        // value turned into the view info's text, after the rectangles are set.
        Data().CalculateLayout(surface.cx, bounds, TPoint{-1, -1}, -1, TShiftState{}, &info, false);
        Data().EditValueToViewInfo(surface.cx, Variant(text), &info);
    }
    void Paint() {
        // Clearing to white first keeps pixels of an earlier Paint out of the result.
        surface.Clear(RGB(255, 255, 255));
        info.DrawOn(surface.cx);
    }
    int LineHeight() {
        // "Zg" spans both ascender and descender, so its height is a full line in the view info's
        // font.
        surface.cx.AssignFont(info.Font());
        return surface.cx.MeasureTextHeight("Zg");
    }
    // Bounding box of every pixel that is neither white nor the given colours.
    RECT InkBox(COLORREF a = RGB(255, 255, 255), COLORREF b = RGB(255, 255, 255)) {
        // White is always excluded, and a and b default to white too, so by default every
        // non-white pixel counts.
        return surface.BoxWhere([&](COLORREF c) { return c != RGB(255, 255, 255) && c != a && c != b; });
    }
};

// --- selection colours -------------------------------------------------------------------------

TEST(TextEditSelectionColors, ReachTheViewInfoWithTheSelection) {
    // Selection start, length and background set on the view data reach the view info. No text
    // colour is set here; the expected 0xFF00FF is the 24-bit bitwise inverse of the 0x00FF00
    // background.
    TTextEditLayout layout;
    layout.Data().SelStart = 1;
    layout.Data().SelLength = 2;
    layout.Data().SelBackgroundColor = static_cast<TColor>(0x00FF00);
    layout.Calculate("abcd");
    EXPECT_EQ(layout.info.SelStart, 1);
    EXPECT_EQ(layout.info.SelLength, 2);
    EXPECT_EQ(layout.info.SelBackgroundColor, static_cast<TColor>(0x00FF00));
    EXPECT_EQ(layout.info.SelTextColor, static_cast<TColor>(0xFF00FF));
}

// --- text rectangle and flags ------------------------------------------------------------------

TEST(TextEditLayout, ListAndNoTextStylesMoveTheTextOfAStandaloneEditor) {
    // Each style is compared with a free-text twin of the same size and alignment. In a standalone
    // editor a fixed list moves the text 1 right and 1 down. tesNoText moves it 1 right when
    // centred, and 1 down with the right edge 1 in when right-justified. Inplace, nothing moves,
    // and the bottom always matches the free text.
    struct Row {
        const char* name;
        TcxTextEditingStyle editing;
        bool inplace;
        TAlignment horz;
        TcxEditVertAlignment vert;
        TRect extra; // added to the free-text offsets
    } rows[] = {
        {"free text", tesFreeText, false, taLeftJustify, taTopJustify, {0, 0, 0, 0}},
        {"list text", tesListText, false, taLeftJustify, taTopJustify, {0, 0, 0, 0}},
        {"fixed list, top", tesFixedList, false, taLeftJustify, taTopJustify, {1, 1, 0, 0}},
        {"no text, centred", tesNoText, false, taLeftJustify, taVCenter, {1, 0, 0, 0}},
        {"no text, right", tesNoText, false, taRightJustify, taTopJustify, {0, 1, 1, 0}},
        {"fixed list inplace", tesFixedList, true, taLeftJustify, taTopJustify, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        TTextEditLayout free(120, 40, row.inplace), styled(120, 40, row.inplace);
        for (TTextEditLayout* layout : {&free, &styled}) {
            layout->properties.Alignment()->SetHorz(row.horz);
            layout->properties.Alignment()->SetVert(row.vert);
        }
        // Only the styled twin changes editing style, so any difference in TextRect comes from the
        // style.
        styled.properties.Editing = row.editing;
        free.Calculate("x");
        styled.Calculate("x");
        const TRect& f = free.info.TextRect;
        const TRect want{f.left + row.extra.left, f.top + row.extra.top, f.right - row.extra.right, f.bottom};
        EXPECT_TRUE(SameRect(styled.info.TextRect, want))
            << row.name << ": " << ShowRect(styled.info.TextRect) << " want " << ShowRect(want);
        EXPECT_EQ(styled.info.EditingStyle, row.editing) << row.name;
        // Layout alone leaves HasInnerEdit false for every style here.
        EXPECT_FALSE(styled.info.HasInnerEdit) << row.name;
    }
}

// At 40 pixels the text rectangle sits 1 below the content top and 3 above its bottom. At 8 pixels
// a line does not fit, so the bottom is clamped to the content bottom while the height stays
// positive.
TEST(TextEditLayout, TextRectangleIsOneLineHighAtLeastWithinTheContent) {
    TTextEditLayout tall(120, 40), low(120, 8);
    tall.Calculate("x");
    low.Calculate("x");
    const TRect& content = tall.info.ContentRect;
    EXPECT_EQ(tall.info.TextRect.top, content.top + 1);
    EXPECT_EQ(tall.info.TextRect.bottom, content.bottom - 3); // the offsets of a standalone editor
    // Too low for a line: as high as the content lets it be, never beyond.
    EXPECT_EQ(low.info.TextRect.bottom, low.info.ContentRect.bottom);
    EXPECT_GT(low.info.TextRect.bottom - low.info.TextRect.top, 0);
}

TEST(TextEditLayout, WrappedTextTurnsMultiLineAndStartsAtTheTopWhenItOverflows) {
    const AnsiString longText = "one two three four five six seven eight nine ten";
    struct Row {
        const char* name;
        int height;
        bool wordWrap;
        AnsiString text;
        int set, cleared;
    } rows[] = {
        {"fits one row", 80, true, "one", txoSingleLine | txoAlignVCenter, txoWordBreak},
        {"wraps and fits", 200, true, longText, txoWordBreak | txoEditControl | txoAlignVCenter, txoSingleLine},
        {"wraps and overflows", 24, true, longText, txoWordBreak, txoSingleLine | txoAlignVertMask},
        {"no wrap asked", 200, false, longText, txoSingleLine | txoAlignVCenter, txoWordBreak},
    };
    // At width 60 with vertical centring, one word stays a centred single line. The long text
    // wraps; in 200 pixels it also gets txoEditControl and keeps centring. In 24 pixels it
    // overflows, so only txoWordBreak remains and the vertical alignment bits are cleared, placing
    // it at the top. Without WordWrap even the long text is one centred line.
    for (const Row& row : rows) {
        TTextEditLayout layout(60, row.height);
        layout.properties.Alignment()->SetVert(taVCenter);
        layout.Data().WordWrap = row.wordWrap;
        layout.Calculate(row.text);
        EXPECT_EQ(layout.info.DrawTextFlags & row.set, row.set) << row.name;
        EXPECT_EQ(layout.info.DrawTextFlags & row.cleared, 0) << row.name;
    }
}

// The view info's text gets the same echo and case transforms as the properties. The view data is
// reused across the three Calculate calls, and setting NoDisplayText on it empties the text.
TEST(TextEditLayout, DisplayTextIsTransformedOrLeftOut) {
    TTextEditLayout layout;
    layout.properties.SetEchoMode(eemPassword);
    layout.Calculate("中a");
    EXPECT_EQ(layout.info.Text, "**");
    layout.properties.SetEchoMode(eemNormal);
    layout.properties.SetCharCase(ecUpperCase);
    layout.Calculate("ab");
    EXPECT_EQ(layout.info.Text, "AB");
    layout.Data().NoDisplayText = true;
    layout.Calculate("ab");
    EXPECT_EQ(layout.info.Text, "");
}

// --- measurement -------------------------------------------------------------------------------

TEST(TextEditMeasure, SingleLineEmptyAndStyledTexts) {
    // A single line measures as its text width by one line height plus the summed vertical content
    // offsets. An empty text still takes a line's height unless EmptyTextHasNoHeight is set, and
    // tesNoText adds one pixel to the width.
    TTextEditLayout layout;
    TcxCanvas& cx = layout.surface.cx;
    // The expected line height is measured with the style's effective font on the same canvas
    // MeasureContent receives.
    const int line = [&] {
        cx.AssignFont(*layout.style.GetEffectiveFont());
        return cx.MeasureTextHeight("Zg");
    }();
    const int offsets = layout.Data().SumContentOffsets().cy;
    const int width = cx.MeasureTextWidth("Hello 中文");

    TSize size = layout.Data().MeasureContent(cx, Variant(AnsiString("Hello 中文")), -1);
    EXPECT_EQ(size.cx, width);
    EXPECT_EQ(size.cy, line + offsets);

    size = layout.Data().MeasureContent(cx, Variant(AnsiString()), -1);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, line + offsets);
    layout.Data().EmptyTextHasNoHeight = true;
    size = layout.Data().MeasureContent(cx, Variant(AnsiString()), -1);
    EXPECT_EQ(size.cy, 0);

    TTextEditLayout noText;
    noText.properties.Editing = tesNoText;
    size = noText.Data().MeasureContent(cx, Variant(AnsiString("Hello 中文")), -1);
    // The extra pixel is the no-text style's addition to the plain text width.
    EXPECT_EQ(size.cx, width + 1);
}

// A limit of word + 2 fits one "wwww" per row but not two with a space, so three words give three
// rows and a width between one word and the limit.
TEST(TextEditMeasure, WrappedTextTakesRowsOfTheWidthLimit) {
    TTextEditLayout layout;
    TcxCanvas& cx = layout.surface.cx;
    cx.AssignFont(*layout.style.GetEffectiveFont());
    const int line = cx.MeasureTextHeight("Zg");
    const int offsets = layout.Data().SumContentOffsets().cy;
    const int word = cx.MeasureTextWidth("wwww");
    layout.Data().WordWrap = true;
    const TSize size = layout.Data().MeasureContent(cx, Variant(AnsiString("wwww wwww wwww")), word + 2);
    EXPECT_EQ(size.cy, 3 * line + offsets);
    EXPECT_LE(size.cx, word + 2);
    EXPECT_GE(size.cx, word);
    // A text with its own line breaks is measured row by row even without wrapping.
    TTextEditLayout plain;
    const TSize lines = plain.Data().MeasureContent(cx, Variant(AnsiString("a\r\nwwww wwww")), -1);
    EXPECT_EQ(lines.cy, 2 * line + offsets);
    // The width is that of the widest row, "wwww wwww", not of the whole string.
    EXPECT_EQ(lines.cx, cx.MeasureTextWidth("wwww wwww"));
}

// --- the inner edit's place --------------------------------------------------------------------

TEST(TextEditInnerEditRect, FollowsTheVerticalAlignment) {
    // With client {2,2,102,42} and offsets {1,1,1,3}, the left is 2+1=3, and the right comes to
    // 102: the width 100 less both side offsets plus one pixel. The free height is 42-3-3=36, so
    // top alignment gives 3, centring a 16-high line gives 3+(36-16)/2=13, bottom gives
    // 42-16-3=23, and 21 free pixels for a 15-high line truncate to 10.
    const TRect client{2, 2, 102, 42};
    const TRect offsets{1, 1, 1, 3};
    struct Row {
        TcxEditVertAlignment alignment;
        int lineHeight;
        int top;
    } rows[] = {
        {taTopJustify, 16, 3},
        {taVCenter, 16, 3 + (42 - 3 - 3 - 16) / 2},
        {taBottomJustify, 16, 42 - 16 - 3},
        {taVCenter, 15, 3 + (42 - 3 - 3 - 15) / 2}, // odd free space: truncated
        {taBottomJustify, 60, 3},                    // never above the top offset
        {taVCenter, 60, 3},
    };
    // A 60-high line exceeds the 36 free pixels, so bottom and centre both fall back to the top
    // offset. The bottom at 3+60=63 then runs past the client, since the rectangle always spans
    // exactly one line.
    for (const Row& row : rows) {
        const TRect rect = CalcInnerTextEditRect(client, offsets, row.lineHeight, row.alignment);
        EXPECT_EQ(rect.left, 3);
        EXPECT_EQ(rect.right, 3 + 100 - 1 - 1 + 1);
        EXPECT_EQ(rect.top, row.top) << row.alignment << " " << row.lineHeight;
        EXPECT_EQ(rect.bottom, row.top + row.lineHeight);
    }
}

// --- painting ----------------------------------------------------------------------------------

TEST(TextEditPaint, TextLandsInTheTextRectangleByItsVerticalAlignment) {
    // With no border, the ink of "Zg" lies inside the text rectangle for each alignment. The tops
    // for top, centre and bottom placement are each more than half a line apart.
    struct Row {
        TcxEditVertAlignment vert;
    } rows[] = {{taTopJustify}, {taVCenter}, {taBottomJustify}};
    int tops[3] = {};
    int i = 0;
    for (const Row& row : rows) {
        TTextEditLayout layout(120, 60);
        layout.style.SetBorderStyle(ebsNone);
        layout.properties.Alignment()->SetVert(row.vert);
        layout.Calculate("Zg");
        layout.Paint();
        const RECT ink = layout.InkBox();
        ASSERT_FALSE(IsRectEmpty(&ink)) << row.vert;
        const TRect& text = layout.info.TextRect;
        EXPECT_GE(ink.left, text.left) << row.vert;
        EXPECT_GE(ink.top, text.top) << row.vert;
        EXPECT_LE(ink.bottom, text.bottom) << row.vert;
        tops[i++] = ink.top;
    }
    // The line height is measured on a fresh default layout with the same font settings.
    const int line = TTextEditLayout().LineHeight();
    EXPECT_LT(tops[0] + line / 2, tops[1]);
    EXPECT_LT(tops[1] + line / 2, tops[2]);
}

// SelStart and SelLength count bytes. The bar painted in SelBack must begin one first-character
// width into the row and span only the second character. A zero length must leave no pixel of that
// colour.
TEST(TextEditPaint, SelectionOfADoubleByteCharacterIsPaintedInItsColours) {
    constexpr COLORREF SelBack = RGB(0, 160, 0);
    TTextEditLayout layout(160, 24);
    layout.style.SetBorderStyle(ebsNone);
    // Bytes 2..3: the second character of "中文ab".
    layout.Data().SelStart = 2;
    layout.Data().SelLength = 2;
    layout.Data().SelBackgroundColor = static_cast<TColor>(SelBack);
    layout.Data().SelTextColor = clWhite;
    layout.Calculate("中文ab");
    layout.Paint();
    const RECT bar = layout.surface.BoxOf(SelBack);
    ASSERT_FALSE(IsRectEmpty(&bar));
    layout.surface.cx.AssignFont(layout.info.Font());
    const int first = layout.surface.cx.MeasureTextWidth("中");
    const int both = layout.surface.cx.MeasureTextWidth("中文");
    // Measured from where the text row starts.
    const int left = layout.info.TextRows().Row(0).Left;
    // Exactly the second character (the layout's extents may round a pixel apart from GDI's).
    EXPECT_NEAR(bar.left, left + first, 1);
    EXPECT_NEAR(bar.right - bar.left, both - first, 1);
    // Nothing selected: no selection colour at all.
    layout.Data().SelLength = 0;
    layout.Calculate("中文ab");
    layout.Paint();
    EXPECT_EQ(layout.surface.Count(SelBack), 0);
}

// With DrawSelectionBar set, a fixed list fills the content rectangle inset by one pixel with the
// system highlight and draws its text in the highlight text colour, so the bar is not uniformly
// highlight.
TEST(TextEditPaint, FixedListCompletionBarFillsTheContentInHighlight) {
    TTextEditLayout layout(120, 24);
    layout.properties.Editing = tesFixedList;
    layout.Calculate("Apple");
    // Set directly on the view info, between layout and painting.
    layout.info.DrawSelectionBar = true;
    layout.Paint();
    TRect bar = layout.info.ContentRect;
    InflateRect(&bar, -1, -1);
    const COLORREF highlight = Sys(clHighlight);
    const RECT box = layout.surface.BoxOf(highlight);
    EXPECT_TRUE(SameRect(box, bar)) << ShowRect(box) << " want " << ShowRect(bar);
    // The text is in the highlight text colour on the bar.
    EXPECT_GT(layout.surface.Count(Sys(clHighlightText)), 0);
    const RECT ink = layout.InkBox(highlight, Sys(clHighlightText));
    EXPECT_FALSE(layout.surface.AllOf(bar, highlight));
    (void)ink;
}

TEST(TextEditPaint, FocusedNoTextEditorDrawsAFocusRectangle) {
    // Each paint gets its own heap layout returned by unique_ptr, so the layout and its surface
    // are never copied or moved. HasInnerEdit is set after Calculate to choose whether an inner
    // edit counts as shown.
    auto paint = [](bool focused, bool innerEditShown) {
        auto layout = std::make_unique<TTextEditLayout>(120, 24);
        layout->properties.Editing = tesNoText;
        layout->Data().Focused = focused;
        layout->Calculate("");
        layout->info.HasInnerEdit = innerEditShown;
        layout->Paint();
        return layout;
    };
    // Focused alike (a focused frame may differ): only the rectangle tells them apart. A visible
    // inner edit shows its own caret and gets none.
    auto plain = paint(true, true);
    auto focused = paint(true, false);
    TRect rect = focused->info.ContentRect;
    InflateRect(&rect, -1, -1);
    // Pixels that differ between the two focused paints are split into those on the outline of the
    // inset content rectangle and all others.
    int changedOnEdge = 0, changedElsewhere = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x) {
            if (plain->surface.At(x, y) == focused->surface.At(x, y)) continue;
            // A pixel is on the edge when it lies on one of the four outline rows or columns and
            // inside the inset rectangle.
            const bool edge = (x == rect.left || x == rect.right - 1 || y == rect.top || y == rect.bottom - 1) &&
                              x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            ++(edge ? changedOnEdge : changedElsewhere);
        }
    // The changed edge pixels must outnumber half the rectangle's width, leaving room for a broken
    // outline, and no other pixel may differ.
    EXPECT_GT(changedOnEdge, (rect.right - rect.left) / 2);
    EXPECT_EQ(changedElsewhere, 0);
    // Not focused: no rectangle either.
    auto unfocused = paint(false, false);
    // Unfocused, the inner edit flag changes no pixel at all.
    auto unfocusedInner = paint(false, true);
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            changed += unfocused->surface.At(x, y) != unfocusedInner->surface.At(x, y);
    EXPECT_EQ(changed, 0);
}

// Even with no border and text present, a shown inner edit leaves the surface free of ink: the
// text is not painted.
TEST(TextEditPaint, VisibleInnerEditLeavesTheTextToIt) {
    TTextEditLayout layout(120, 24);
    layout.style.SetBorderStyle(ebsNone);
    layout.Calculate("Hello");
    layout.info.HasInnerEdit = true;
    layout.Paint();
    const RECT ink = layout.InkBox();
    EXPECT_TRUE(IsRectEmpty(&ink)) << ShowRect(ink);
}

// --- hint and offset ---------------------------------------------------------------------------

TEST(TextEditHint, ACutTextShowsWhole) {
    // A hint appears only when the text is cut and the point lies over it: 40 pixels cut the long
    // text, y=60 is below the 22-high editor, and a short or empty text is not cut. When shown,
    // the hint is the whole text placed over the TextRect.
    const AnsiString longText = "a text far too long for so narrow an editor";
    struct Row {
        const char* name;
        int width;
        AnsiString text;
        TPoint p;
        bool shown;
    } rows[] = {
        {"cut, over the text", 40, longText, {10, 8}, true},
        {"cut, outside the text", 40, longText, {10, 60}, false},
        {"fits", 400, "short", {10, 8}, false},
        {"empty", 40, "", {10, 8}, false},
    };
    for (const Row& row : rows) {
        TTextEditLayout layout(row.width, 22);
        layout.Calculate(row.text);
        bool flag = true;
        AnsiString hint;
        TRect rect{};
        EXPECT_EQ(layout.info.GetHintInfo(row.p, flag, hint, rect), row.shown) << row.name;
        if (!row.shown) continue;
        EXPECT_EQ(hint, row.text) << row.name;
        EXPECT_TRUE(SameRect(rect, layout.info.TextRect)) << row.name;
    }
}

// PrepareTextRows builds the row before Offset, so the test sees Offset move the rows and their
// bounding rectangle by (5,7) along with TextRect.
TEST(TextEditOffset, MovesTheTextItsRowsAndTheirRectangle) {
    TTextEditLayout layout(120, 24);
    layout.Calculate("Zg");
    layout.info.PrepareTextRows(layout.surface.cx);
    ASSERT_EQ(layout.info.TextRowCount(), 1);
    const TRect text = layout.info.TextRect;
    const TcxTextRow row = layout.info.TextRows().Row(0);
    layout.info.Offset(5, 7);
    EXPECT_TRUE(SameRect(layout.info.TextRect, ShiftRect(text, 5, 7)));
    EXPECT_TRUE(SameRect(layout.info.TextRowsRect(), ShiftRect(text, 5, 7)));
    EXPECT_EQ(layout.info.TextRows().Row(0).Left, row.Left + 5);
    EXPECT_EQ(layout.info.TextRows().Row(0).Top, row.Top + 7);
}

} // namespace
