/*
 * Holds the Office 11 palette as process-wide colours, grip brushes and bitmaps, along with the
 * colour arithmetic and the gradient and size-grip painters that use them. ComputeOffice11Colors
 * takes the colours from one column of the scheme table when visual styles are on and
 * DetectOffice11Scheme names a scheme; otherwise it blends them from system colours.
 * AcquireOffice11Colors and DropOffice11Colors count users: the first acquire computes the colours
 * and builds the brushes and bitmaps, the last drop frees them, and ReloadOffice11Colors
 * recomputes in between. Office11ColorsInitialize looks up GradientFill in msimg32.dll, and when
 * that entry is absent PaintGradient draws bands itself.
 */
#include "ui/core/Office11Colors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/core/GraphicsRoutines.h"
#include "ui/core/ThemeBinding.h"
#include "ui/core/ThemeManager.h"

// ComputeOffice11Colors sets every one of these, so they hold no palette until the first acquire
// or reload. In the system-colour branch each colour is resolved to RGB at that moment and does
// not follow later system changes until it is recomputed.
TColor Office11LightColor;
TColor Office11DarkColor;
TColor Office11ButtonFaceColor;
TColor Office11TabColor;
TColor Office11GroupByBoxColor;
TColor Office11GripDarkColor;
TColor Office11GripLightColor;
TColor Office11HeaderShadowColor;
TColor Office11HeaderHighlightColor;
TColor Office11FilterBoxColor;
TColor Office11FilterBoxTextColor;
TColor Office11ControlBorderColor;
TColor Office11SelectedBorderColor;
TColor Office11HotColor;
TColor Office11HotDarkColor;
TColor Office11PressedColor;
TColor Office11PressedDarkColor;
TColor Office11TextColor;
TColor Office11DisabledTextColor;
TColor Office11GroupRowColor;
TColor Office11DateSelectionColor;
TColor Office11SchedulerControlColor;
TColor Office11SchedulerBorderColor;

namespace {

// Packs red, green and blue into a TColor at compile time, so the scheme table can be a constant
// array.
constexpr TColor C(int r, int g, int b) {
    return static_cast<TColor>(RGB(r, g, b));
}

// The entries of the three schemes' tables that this system uses (blue, olive, silver).
enum TSchemeEntry {
    seLight = 0,
    seDark = 1,
    seButtonFace = 2,
    seTab = 3,
    seGroupByBox1 = 4,
    seGroupByBox2 = 11,
    seGripDark = 12,
    seGripLight = 13,
    seHeaderShadow = 14,
    seHeaderHighlight = 15,
    seFilterBox = 16,
    seControlBorder = 18,
    seSelectedBorder = 21,
    seHot = 22,
    seHotDark = 23,
    sePressed = 24,
    sePressedDark = 25,
    seText = 30,
    seDisabledText = 31,
    seGroupRow = 32,
    seDateSelection = 33,
    seSchedulerControl = 34,
    seSchedulerBorder = 35,
};
// One palette entry with a colour for each scheme. SchemeColor reads column 0 for scheme 1, column
// 1 for scheme 2 and column 2 for scheme 3.
struct TSchemeRow {
    TSchemeEntry Entry;
    TColor Colors[3];
};
const TSchemeRow SchemeTable[] = {
    {seLight, {C(221, 236, 254), C(244, 247, 222), C(243, 244, 250)}},
    {seDark, {C(129, 169, 226), C(183, 198, 145), C(153, 151, 181)}},
    {seButtonFace, {C(158, 190, 245), C(217, 217, 167), C(215, 215, 229)}},
    {seTab, {C(195, 218, 249), C(242, 240, 228), C(243, 243, 247)}},
    {seGroupByBox1, {C(0, 53, 145), C(96, 119, 107), C(118, 116, 146)}},
    {seGroupByBox2, {C(123, 164, 224), C(181, 196, 143), C(147, 145, 176)}},
    {seGripDark, {C(39, 65, 118), C(81, 94, 51), C(84, 84, 117)}},
    {seGripLight, {C(255, 255, 255), C(255, 255, 255), C(255, 255, 255)}},
    {seHeaderShadow, {C(106, 140, 203), C(96, 128, 88), C(110, 109, 143)}},
    {seHeaderHighlight, {C(241, 249, 255), C(244, 247, 222), C(255, 255, 255)}},
    {seFilterBox, {C(42, 102, 201), C(116, 134, 94), C(122, 121, 153)}},
    {seControlBorder, {C(0, 45, 150), C(117, 141, 94), C(124, 124, 148)}},
    {seSelectedBorder, {C(0, 0, 128), C(63, 93, 56), C(75, 75, 111)}},
    {seHot, {C(255, 244, 204), C(255, 244, 204), C(255, 244, 204)}},
    {seHotDark, {C(255, 208, 145), C(255, 208, 145), C(255, 208, 145)}},
    {sePressed, {C(255, 211, 142), C(255, 211, 142), C(255, 211, 142)}},
    {sePressedDark, {C(254, 145, 78), C(254, 145, 78), C(254, 145, 78)}},
    {seText, {C(0, 0, 0), C(0, 0, 0), C(0, 0, 0)}},
    {seDisabledText, {C(141, 141, 141), C(141, 141, 141), C(141, 141, 141)}},
    {seGroupRow, {C(190, 218, 251), C(175, 186, 145), C(229, 229, 235)}},
    {seDateSelection, {C(251, 230, 148), C(251, 230, 148), C(251, 230, 148)}},
    {seSchedulerControl, {C(196, 218, 250), C(242, 241, 228), C(243, 243, 247)}},
    {seSchedulerBorder, {C(0, 45, 150), C(96, 128, 88), C(124, 124, 148)}},
};

// Counts outstanding AcquireOffice11Colors calls. The first acquire builds the brushes and bitmaps
// below, and they are freed when the count returns to zero.
int users = 0;
// Records whether the last compute took its colours from the scheme table. Office11SchemeInUse
// reads it.
bool schemeInUse = false;
HBRUSH gripDarkBrush = nullptr;
HBRUSH gripLightBrush = nullptr;
std::unique_ptr<TBitmap> expandButtonBitmaps[2]; // collapsed (plus), expanded (minus)
std::unique_ptr<TBitmap> subMenuExpandBitmap;
// Kept so Office11ColorsFinalize can release msimg32.dll. It is also the guard that keeps
// Office11ColorsInitialize from loading the library twice.
HMODULE gradientLibrary = nullptr;
TGradientFillProc gradientFill = nullptr;

// Searches the table linearly for the entry. scheme is used as a 1-based column, so it must be one
// of the three detected schemes and never Office11SchemeNone. An entry missing from the table
// gives clBlack.
TColor SchemeColor(int scheme, TSchemeEntry entry) {
    for (const TSchemeRow& row : SchemeTable)
        if (row.Entry == entry) return row.Colors[scheme - 1];
    return clBlack;
}

// ColorToRGB turns a system colour constant into its current RGB value, and the mask keeps only
// the 24 colour bits. The stored colour therefore no longer tracks the system colour.
TColor RGBOf(TColor color) {
    return static_cast<TColor>(ColorToRGB(color) & 0xFFFFFF);
}

void ComputeOffice11Colors() {
    int scheme = DetectOffice11Scheme();
    // The table is used only when visual styles are on and a known colour scheme was found;
    // otherwise every colour is derived from system colours.
    schemeInUse = CanUseVisualStyles(0) && scheme != Office11SchemeNone;
    TColor groupByBox1, groupByBox2;
    if (schemeInUse) {
        auto S = [scheme](TSchemeEntry entry) { return SchemeColor(scheme, entry); };
        Office11LightColor = S(seLight);
        Office11DarkColor = S(seDark);
        Office11ButtonFaceColor = S(seButtonFace);
        Office11TabColor = S(seTab);
        groupByBox1 = S(seGroupByBox1);
        groupByBox2 = S(seGroupByBox2);
        Office11GripDarkColor = S(seGripDark);
        Office11GripLightColor = S(seGripLight);
        Office11HeaderShadowColor = S(seHeaderShadow);
        Office11HeaderHighlightColor = S(seHeaderHighlight);
        Office11FilterBoxColor = S(seFilterBox);
        Office11ControlBorderColor = S(seControlBorder);
        Office11SelectedBorderColor = S(seSelectedBorder);
        Office11HotColor = S(seHot);
        Office11HotDarkColor = S(seHotDark);
        Office11PressedColor = S(sePressed);
        Office11PressedDarkColor = S(sePressedDark);
        Office11TextColor = S(seText);
        Office11DisabledTextColor = S(seDisabledText);
        Office11GroupRowColor = S(seGroupRow);
        Office11DateSelectionColor = S(seDateSelection);
        Office11SchedulerControlColor = S(seSchedulerControl);
        Office11SchedulerBorderColor = S(seSchedulerBorder);
        Office11FilterBoxTextColor = clWhite;
    } else {
        // MixColors weights its first colour by percent. Here the light colour is 22 percent
        // button face and 78 percent window colour.
        Office11LightColor = MixColors(clBtnFace, clWindow, 22);
        Office11DarkColor = MixColors(clBtnFace, clWindow, 96);
        Office11ButtonFaceColor = RGBOf(clBtnFace);
        Office11TabColor = MixColors(clBtnFace, clWindow, 20);
        groupByBox1 = RGBOf(clBtnShadow);
        groupByBox2 = RGBOf(clBtnFace);
        Office11GripDarkColor = MixColors(clBtnShadow, clWindow, 76);
        Office11GripLightColor = RGBOf(clWindow);
        Office11HeaderShadowColor = MixColors(clBtnShadow, clWindow, 70);
        Office11HeaderHighlightColor = clWhite;
        Office11FilterBoxColor = RGBOf(clBtnShadow);
        Office11ControlBorderColor = RGBOf(clBtnShadow);
        Office11SelectedBorderColor = RGBOf(clHighlight);
        Office11HotColor = GetLightPressedSelectionColor();
        Office11HotDarkColor = Office11HotColor;
        Office11PressedColor = GetLightSelectionColor();
        Office11PressedDarkColor = Office11PressedColor;
        Office11TextColor = RGBOf(clBtnText);
        Office11DisabledTextColor = RGBOf(clGrayText);
        Office11GroupRowColor = RGBOf(clBtnFace);
        Office11DateSelectionColor = MixSystemColors(41, 11, 48);
        Office11SchedulerControlColor = Office11ButtonFaceColor;
        Office11SchedulerBorderColor = RGBOf(clBtnShadow);
        Office11FilterBoxTextColor = RGBOf(clBtnHighlight);
    }
    // In both branches the group-by-box colour is an even blend of two colours. For example,
    // channels of 0 and 124 give MulDiv(124, 50, 100) = 62, before GetNearestScreenColor is
    // applied.
    Office11GroupByBoxColor = MixColors(groupByBox1, groupByBox2, 50);
}

} // namespace

// Maps the bitmap's shades onto the current light-to-dark range by their red channel. Pixels equal
// to the top-left pixel (taken as background) or black are kept; the lowest red found becomes the
// dark colour and the highest the light colour. For example, with reds from 100 to 200, a pixel of
// red 150 gets percent MulDiv(50, 100, 100) = 50, an even blend. The function reads
// Office11LightColor and Office11DarkColor, so the colours must be computed first.
void RecolorOffice11SubMenuExpand(TBitmap& bitmap) {
    TColor light = Office11LightColor, dark = Office11DarkColor;
    // Equal ends would paint every shade alike. Replacing the dark end with black, or with white
    // when the light colour is black, keeps a contrast.
    if (light == dark) dark = light == clBlack ? clWhite : clBlack;
    TCanvas& canvas = bitmap.Canvas();
    TColor background = canvas.Pixel(0, 0);
    // The first pass only finds the red range. A bitmap with no recoloured pixels leaves minRed
    // above maxRed, and the second pass then changes nothing.
    int minRed = 255, maxRed = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            TColor pixel = canvas.Pixel(x, y);
            if (pixel == background || pixel == clBlack) continue;
            minRed = std::min(minRed, static_cast<int>(GetRValue(pixel)));
            maxRed = std::max(maxRed, static_cast<int>(GetRValue(pixel)));
        }
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            TColor pixel = canvas.Pixel(x, y);
            if (pixel == background || pixel == clBlack) continue;
            // One red level alone leaves no range to map: it takes the dark end.
            int percent = maxRed > minRed ? MulDiv(GetRValue(pixel) - minRed, 100, maxRed - minRed) : 0;
            canvas.SetPixel(x, y, MixColors(light, dark, percent));
        }
}

namespace {

// Releases everything MakeOffice11Brushes builds and nulls the handles, so a repeated call deletes
// nothing twice.
void FreeOffice11Brushes() {
    if (gripDarkBrush) DeleteObject(gripDarkBrush);
    if (gripLightBrush) DeleteObject(gripLightBrush);
    gripDarkBrush = gripLightBrush = nullptr;
    expandButtonBitmaps[0].reset();
    expandButtonBitmaps[1].reset();
    subMenuExpandBitmap.reset();
}

// Loads the named bitmap resource from the module that started the process, which is what
// GetModuleHandleA returns for nullptr.
std::unique_ptr<TBitmap> LoadBitmapResource(const char* name) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName(GetModuleHandleA(nullptr), name);
    return bitmap;
}

// Frees the old set first, so a reload replaces handles instead of leaking them. The brushes and
// the submenu recolouring read the computed colours, so ComputeOffice11Colors must run before
// this, as it does in AcquireOffice11Colors and ReloadOffice11Colors.
void MakeOffice11Brushes() {
    FreeOffice11Brushes();
    gripDarkBrush = CreateSolidBrush(ColorToRGB(Office11GripDarkColor));
    gripLightBrush = CreateSolidBrush(ColorToRGB(Office11GripLightColor));
    expandButtonBitmaps[0] = LoadBitmapResource("DXEXPANDBUTTON_PLUS");
    expandButtonBitmaps[1] = LoadBitmapResource("DXEXPANDBUTTON_MINUS");
    subMenuExpandBitmap = LoadBitmapResource("DXSUBMENUEXPAND");
    RecolorOffice11SubMenuExpand(*subMenuExpandBitmap);
}

void FillWithBrush(HDC dc, TRect rect, HBRUSH brush) {
    ::FillRect(dc, &rect, brush);
}

} // namespace

// Returns nullptr while no user holds the colours. PaintOffice11SizeGrip falls back to this brush
// and the light one.
HBRUSH Office11GripDarkBrush() {
    return gripDarkBrush;
}

HBRUSH Office11GripLightBrush() {
    return gripLightBrush;
}

// true picks the minus bitmap and false the plus one. Either is nullptr while no user holds the
// colours.
TBitmap* Office11ExpandButtonBitmap(bool expanded) {
    return expandButtonBitmaps[expanded ? 1 : 0].get();
}

TBitmap* Office11SubMenuExpandBitmap() {
    return subMenuExpandBitmap.get();
}

// The first user computes the palette and builds the brushes and bitmaps; later users only raise
// the count and share them.
void AcquireOffice11Colors() {
    if (users == 0) {
        ComputeOffice11Colors();
        MakeOffice11Brushes();
    }
    ++users;
}

// Recomputes the colours even with no users, so the globals are current for the next acquire.
// Brushes and bitmaps are rebuilt only while someone holds them.
void ReloadOffice11Colors() {
    ComputeOffice11Colors();
    if (users > 0) MakeOffice11Brushes();
}

// A drop with no users is ignored, so the count never goes negative. The last drop frees the
// brushes and bitmaps, but the colour globals keep their values.
void DropOffice11Colors() {
    if (users == 0) return;
    if (--users == 0) FreeOffice11Brushes();
}

int Office11ColorsUsers() {
    return users;
}

int DetectOffice11Scheme() {
    // Without visual styles, or when the theme name query fails, the result is Office11SchemeNone.
    if (!CanUseVisualStyles(0)) return Office11SchemeNone;
    std::wstring fileName(1024, L'\0'), colorName(1024, L'\0'), sizeName(1024, L'\0');
    if (FAILED(dxUxTheme::GetCurrentThemeName(fileName.data(), 1024, colorName.data(), 1024, sizeName.data(),
                                              1024)))
        return Office11SchemeNone;
    // The API fills fixed buffers. Trimming each at its first null makes the comparisons below see
    // only the text.
    fileName.resize(wcsnlen(fileName.c_str(), 1024));
    colorName.resize(wcsnlen(colorName.c_str(), 1024));
    auto upper = [](std::wstring text) {
        if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    };
    // Only the file part of the theme path is compared, meaning the text after the last backslash,
    // slash or colon.
    size_t slash = fileName.find_last_of(L"\\/:");
    std::wstring file = upper(slash == std::wstring::npos ? fileName : fileName.substr(slash + 1));
    DWORD major = 0, minor = 0;
    dxUxTheme::GetWindowsVersion(major, minor);
    // With a major version of 5 or lower, only a theme file named LUNA.MSSTYLES qualifies. Above
    // that the file name is not checked, and the colour name alone decides.
    if (file != L"LUNA.MSSTYLES" && major <= 5) return Office11SchemeNone;
    // Both names are upper-cased before comparing, so the match ignores case. An unknown colour
    // name gives no scheme.
    std::wstring color = upper(colorName);
    if (color == L"NORMALCOLOR") return Office11SchemeBlue;
    if (color == L"HOMESTEAD") return Office11SchemeOlive;
    if (color == L"METALLIC") return Office11SchemeSilver;
    return Office11SchemeNone;
}

bool Office11SchemeInUse() {
    return schemeInUse;
}

// percent is the share of color1 and the rest is color2, computed per channel with MulDiv rounding
// and capped at 255. For example, channels 200 and 255 at 22 percent give 44 + 199 = 243. The
// result is snapped with GetNearestScreenColor.
TColor MixColors(TColor color1, TColor color2, int percent) {
    COLORREF c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
    auto channel = [&](int shift) {
        int value =
            MulDiv((c2 >> shift) & 0xFF, 100 - percent, 100) + MulDiv((c1 >> shift) & 0xFF, percent, 100);
        return std::min(value, 255);
    };
    return GetNearestScreenColor(static_cast<TColor>(RGB(channel(0), channel(8), channel(16))));
}

// Scales each channel by percent/100 and truncates, so 100 keeps the colour and 0 gives black. For
// example, 200 at 50 percent becomes 100.
TColor DarkenColor(TColor color, int percent) {
    COLORREF rgb = ColorToRGB(color);
    auto channel = [&](int shift) { return static_cast<int>(((rgb >> shift) & 0xFF) * percent / 100.0); };
    return static_cast<TColor>(RGB(channel(0), channel(8), channel(16)));
}

// Keeps percent of each channel's distance from white, so 100 keeps the colour and 0 gives white.
// For example, 55 at 50 percent gives 255 - 0.5 * 200 = 155.
TColor LightenColor(TColor color, int percent) {
    COLORREF rgb = ColorToRGB(color);
    auto channel = [&](int shift) {
        return static_cast<int>(
            std::trunc(255 - percent / 100.0 * (255 - static_cast<int>((rgb >> shift) & 0xFF))));
    };
    return static_cast<TColor>(RGB(channel(0), channel(8), channel(16)));
}

// Fills rect from color1 at the left (or top) to color2 at the right (or bottom); horizontal
// chooses left-to-right. Equal colours after masking become one solid fill.
void PaintGradient(HDC dc, const TRect& rect, TColor color1, TColor color2, bool horizontal) {
    COLORREF from = ColorToRGB(color1) & 0xFFFFFF, to = ColorToRGB(color2) & 0xFFFFFF;
    if (from == to) {
        FillRectSolid(dc, rect, static_cast<TColor>(from));
        return;
    }
    if (gradientFill) {
        // TRIVERTEX channels are 16-bit, so each 8-bit channel is shifted into the high byte.
        TRIVERTEX vertices[2] = {
            {rect.left, rect.top, static_cast<COLOR16>(GetRValue(from) << 8),
             static_cast<COLOR16>(GetGValue(from) << 8), static_cast<COLOR16>(GetBValue(from) << 8), 0},
            {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(to) << 8),
             static_cast<COLOR16>(GetGValue(to) << 8), static_cast<COLOR16>(GetBValue(to) << 8), 0}};
        GRADIENT_RECT mesh{0, 1};
        gradientFill(dc, vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    int extent = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    // Without GradientFill, the span is split into at most 256 bands. An empty or inverted
    // rectangle draws nothing.
    int bands = std::min(extent, 256);
    if (bands <= 0) return;
    // The bands are laid out as one line of pixels and stretched across the rectangle in one call:
    // the same pixels as a fill per band, without 256 trips through GDI.
    std::vector<RGBQUAD> line(static_cast<size_t>(extent));
    int reached = 0;
    for (int i = 0; i < bands; ++i) {
        // Band i covers pixels from MulDiv(i, extent, bands) up to MulDiv(i + 1, extent, bands).
        // With extent 512, each of the 256 bands is 2 pixels wide, and its colour steps from
        // color1 at band 0 to color2 at band 255.
        int start = MulDiv(i, extent, bands), end = MulDiv(i + 1, extent, bands);
        if (end > start) {
            // One band alone has no step to divide: it is the first colour.
            auto channel = [&](int shift) {
                int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
                return static_cast<BYTE>(bands > 1 ? a + MulDiv(i, b - a, bands - 1) : a);
            };
            std::fill(line.begin() + start, line.begin() + end,
                      RGBQUAD{channel(16), channel(8), channel(0), 0});
            reached = end;
        }
        if (end >= extent) break;
    }
    // reached is the end of the last band written, and the drawing below uses it as the length of
    // the line.
    if (reached <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (horizontal) {
        // One row stretched down the rectangle.
        info.bmiHeader.biWidth = reached;
        // A negative height makes the DIB top-down. The single row is stretched to the rectangle's
        // height under COLORONCOLOR, and the previous stretch mode is restored afterwards.
        info.bmiHeader.biHeight = -1;
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, rect.left, rect.top, reached, rect.bottom - rect.top, 0, 0, reached, 1, line.data(),
                      &info, DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        return;
    }
    // Rows of one colour each, copied a slice at a time through a buffer on the stack (a large
    // heap block per call costs more than the copy).
    const int width = rect.right - rect.left;
    if (width <= 0) return;
    constexpr int bufferPixels = 4096;
    // When the rectangle is wider than the buffer, a one-pixel column of reached rows is stretched
    // across the full width instead.
    if (width > bufferPixels) {
        info.bmiHeader.biWidth = 1;
        info.bmiHeader.biHeight = -reached;
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, rect.left, rect.top, width, reached, 0, 0, 1, reached, line.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        return;
    }
    RGBQUAD buffer[bufferPixels];
    // Each slice holds as many whole rows as fit in 4096 pixels. Width 1000 gives 4 rows per
    // slice, so 300 rows take 75 calls.
    const int sliceRows = bufferPixels / width;
    info.bmiHeader.biWidth = width;
    for (int top = 0; top < reached; top += sliceRows) {
        const int rows = std::min(sliceRows, reached - top);
        for (int y = 0; y < rows; ++y)
            std::fill_n(buffer + y * width, width, line[top + y]);
        info.bmiHeader.biHeight = -rows;
        // Each slice goes at its own offset from the top, with a negative height so that buffer
        // row 0 lands on top.
        SetDIBitsToDevice(dc, rect.left, rect.top + top, width, rows, 0, 0, 0, rows, buffer, &info,
                          DIB_RGB_COLORS);
    }
}

// Creates and deletes a brush on every call.
void FillRectSolid(HDC dc, const TRect& rect, TColor color) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
    FillWithBrush(dc, rect, brush);
    DeleteObject(brush);
}

// clDefault for either colour uses the shared grip brush, which exists only while the colours are
// acquired; if either brush is missing, nothing is drawn. Brushes made here for explicit colours
// are deleted before returning.
void PaintOffice11SizeGrip(HDC dc, const TRect& rect, TColor darkColor, TColor lightColor) {
    HBRUSH dark = darkColor == clDefault ? nullptr : CreateSolidBrush(ColorToRGB(darkColor));
    HBRUSH light = lightColor == clDefault ? nullptr : CreateSolidBrush(ColorToRGB(lightColor));
    HBRUSH darkBrush = dark ? dark : gripDarkBrush;
    HBRUSH lightBrush = light ? light : gripLightBrush;
    if (darkBrush && lightBrush) {
        // Rows of 3, 2 and 1 fingers from the bottom up, each 4 pixels right of the one below.
        for (int row = 0; row < 3; ++row) {
            TRect line =
                Rect(rect.right - 12 + 4 * row, rect.bottom - 3 - 4 * row, rect.right, rect.bottom - 4 * row);
            int extent = line.right - line.left;
            int rest = extent % 4;
            int x = line.left + (rest < 2 ? rest : rest / 2);
            for (; x + 4 <= line.right; x += 4) {
                // Each finger is a 2 by 2 light square with a dark square drawn one pixel up and
                // left over it. This leaves a light edge along the finger's lower right.
                TRect cell = Rect(x + 1, line.top + 1, x + 3, line.top + 3);
                FillWithBrush(dc, cell, lightBrush);
                FillWithBrush(dc, Rect(cell.left - 1, cell.top - 1, cell.right - 1, cell.bottom - 1),
                              darkBrush);
            }
        }
    }
    if (dark) DeleteObject(dark);
    if (light) DeleteObject(light);
}

TGradientFillProc GradientFillEntry() {
    return gradientFill;
}

// Swaps in a new GradientFill entry and returns the old one, so a caller can restore it. Passing
// nullptr makes PaintGradient draw its own bands.
TGradientFillProc SetGradientFillEntry(TGradientFillProc entry) {
    TGradientFillProc previous = gradientFill;
    gradientFill = entry;
    return previous;
}

// If msimg32.dll cannot be loaded, gradientFill is left as it was. If the export is missing,
// gradientFill becomes nullptr.
void Office11ColorsInitialize() {
    if (gradientLibrary) return;
    gradientLibrary = LoadLibraryA("msimg32.dll");
    if (gradientLibrary)
        gradientFill = reinterpret_cast<TGradientFillProc>(
            reinterpret_cast<void*>(GetProcAddress(gradientLibrary, "GradientFill")));
}

// Frees the brushes and bitmaps and zeroes the user count whatever it was, so later drops do
// nothing. The gradient entry is cleared before the library is unloaded.
void Office11ColorsFinalize() {
    FreeOffice11Brushes();
    users = 0;
    gradientFill = nullptr;
    if (gradientLibrary) FreeLibrary(gradientLibrary);
    gradientLibrary = nullptr;
}
