// Paints of elements, glyphs and borders raise nothing: a picture that fails to decode at its first
// use makes its element draw as a missing one, a paint that fails in GDI+ draws that look too, and
// each element's failure is told once through the skin's failure hook.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DamagedPictures.h"
#include "SkinDrawingSupport.h"
#include "SkinTestSupport.h"

using namespace skindraw;

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kFailRed = RGB(255, 0, 0), kBackground = RGB(30, 160, 90);

// Keeps the failure reports while alive.
struct TReports {
    TReports() : saved_(SetSkinFailureHook([this](const AnsiString& text) { Texts.push_back(text); })) {}
    ~TReports() { SetSkinFailureHook(std::move(saved_)); }
    TReports(const TReports&) = delete;
    TReports& operator=(const TReports&) = delete;
    std::vector<std::string> Texts;

private:
    TdxSkinFailureHook saved_;
};

// The missing element's look over r: framed in red, white inside.
void ExpectMissingLook(const TPaintSurface& s, const RECT& r) {
    EXPECT_EQ(s.At(r.left, r.top), kFailRed);
    EXPECT_EQ(s.At(r.right - 1, r.bottom - 1), kFailRed);
    EXPECT_TRUE(s.AllOf(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kWhite));
}

// A skin with an element that has an image picture and one that has a glyph picture only.
std::string PicturedPack() {
    TdxSkin skin("Pictured");
    skin.SetName("Pictured");
    TdxSkinControlGroup* common = skin.AddGroup("Common");
    TdxSkinElement* imaged = common->AddElement("Imaged");
    imaged->Image().SetStates(MakeStates({esNormal, esHot}));
    SetStrip(imaged->Image(), 6, 6, {RGB(10, 20, 30), RGB(40, 50, 60)});
    TdxSkinElement* glyphed = common->AddElement("Glyphed");
    glyphed->SetColor(TColor(RGB(70, 80, 90)));
    glyphed->Glyph().SetStates(MakeStates({esNormal}));
    SetStrip(glyphed->Glyph(), 4, 4, {RGB(100, 110, 120)});
    TMemoryStream stream;
    skin.SaveToStream(&stream);
    return skintest::BytesOf(stream);
}

// GDI+ entry points that fail while a TFailingGdiPlus lives.
GpStatus WINAPI FailDrawImage(GpGraphics*, GpImage*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL, INT,
                              const void*, void*, void*) {
    return 3; // OutOfMemory
}
GpStatus WINAPI FailGetDC(GpGraphics*, HDC*) {
    return 3;
}
GpStatus WINAPI FailDrawImageRectI(GpGraphics*, GpImage*, INT, INT, INT, INT) {
    return 3;
}

struct TFailingGdiPlus {
    TFailingGdiPlus()
        : drawImage(std::exchange(dxGpApi.GdipDrawImageRectRect, FailDrawImage)),
          getDC(std::exchange(dxGpApi.GdipGetDC, FailGetDC)),
          drawImageRectI(std::exchange(dxGpApi.GdipDrawImageRectI, FailDrawImageRectI)) {}
    ~TFailingGdiPlus() {
        dxGpApi.GdipDrawImageRectRect = drawImage;
        dxGpApi.GdipGetDC = getDC;
        dxGpApi.GdipDrawImageRectI = drawImageRectI;
    }
    TFailingGdiPlus(const TFailingGdiPlus&) = delete;
    TFailingGdiPlus& operator=(const TFailingGdiPlus&) = delete;
    decltype(dxGpApi.GdipDrawImageRectRect) drawImage;
    decltype(dxGpApi.GdipGetDC) getDC;
    decltype(dxGpApi.GdipDrawImageRectI) drawImageRectI;
};
} // namespace

// Each damage of an image's picture and of a glyph's, in a pack read from a stream and from a
// program's resource: the element draws as a missing one at every paint, as does the glyph drawn
// alone, and the failure is told once; the picture is empty from then on, and its element's stamp
// moved, so that kept renderings of it are drawn again.
TEST(SkinPaintFailure, APictureThatFailsToDecodeDrawsItsElementAsAMissingOne) {
    const std::string good = PicturedPack();
    struct TCase {
        std::string Name;
        const char* Element;
        bool Glyph;
        std::string Pack;
    };
    std::vector<TCase> cases;
    std::vector<std::pair<std::string, std::string>> resources;
    for (const damaged_png::TDamage& damage : damaged_png::kDamages)
        for (auto [element, glyph] : {std::pair{"Imaged", false}, std::pair{"Glyphed", true}}) {
            std::string pack = good;
            const size_t png = damaged_png::ElementPicture(pack, element);
            ASSERT_NE(png, std::string::npos);
            damage.Apply(pack, png);
            cases.push_back({std::string(damage.Name) + " in " + element, element, glyph, pack});
            resources.emplace_back("DAMAGED" + std::to_string(resources.size()), pack);
        }
    std::string path;
    HMODULE module = skintest::ModuleWithPacks(resources, path);
    ASSERT_NE(module, nullptr) << GetLastError();
    for (size_t i = 0; i < cases.size(); ++i)
        for (bool fromResource : {false, true}) {
            const TCase& c = cases[i];
            SCOPED_TRACE(c.Name + (fromResource ? ", from a resource" : ", from a stream"));
            TReports reports;
            TdxSkin skin(resources[i].first);
            if (fromResource) {
                ASSERT_NO_THROW(skin.LoadFromResource(module));
            } else {
                std::unique_ptr<TMemoryStream> stream = skintest::StreamOf(c.Pack);
                ASSERT_NO_THROW(skin.LoadFromStream(stream.get()));
            }
            TdxSkinElement* element = skin.GetGroupByName("Common")->GetElementByName(c.Element);
            ASSERT_NE(element, nullptr);
            TdxSkinImage& picture = c.Glyph ? element->Glyph() : element->Image();
            ASSERT_TRUE(picture.Texture().Undecoded());
            const uint64_t stamp = element->Stamp;

            TPaintSurface surface(40, 60, kBackground);
            EXPECT_NO_THROW(element->Render(surface.DC(), TRect{2, 2, 22, 14}, 0, esHot));
            EXPECT_NE(element->Stamp, stamp);
            EXPECT_NO_THROW(element->Render(surface.DC(), TRect{2, 20, 30, 34}, 0, esNormal));
            EXPECT_NO_THROW(element->Glyph().Draw(surface.DC(), TRect{2, 40, 12, 50}, 0, esNormal));
            EXPECT_FALSE(element->HasAlpha());
            ExpectMissingLook(surface, RECT{2, 2, 22, 14});
            ExpectMissingLook(surface, RECT{2, 20, 30, 34});
            if (c.Glyph) ExpectMissingLook(surface, RECT{2, 40, 12, 50});
            EXPECT_EQ(surface.At(1, 1), kBackground);

            EXPECT_TRUE(picture.Texture().DecodeFailed());
            EXPECT_FALSE(picture.Texture().Undecoded());
            EXPECT_TRUE(picture.Texture().Empty());
            EXPECT_EQ(reports.Texts.size(), 1u);
            if (!reports.Texts.empty()) {
                EXPECT_NE(reports.Texts[0].find("Common\\" + std::string(c.Element)), std::string::npos)
                    << reports.Texts[0];
            }
        }
    FreeLibrary(module);
    DeleteFileA(path.c_str());
}

// GDI+ failing under a paint (a picture too large to draw, memory running out): the element, its
// glyph drawn alone, a border and an element cache raise nothing; the element draws the missing
// look, and each element tells its failure once.
TEST(SkinPaintFailure, PaintsThatFailInGdiPlusRaiseNothing) {
    TdxSkinElement pictured(nullptr, "Pictured");
    pictured.Image().SetStates(MakeStates({esNormal}));
    SetStrip(pictured.Image(), 6, 6, {RGB(10, 20, 30)});
    pictured.Glyph().SetStates(MakeStates({esNormal}));
    pictured.Glyph().SetStretch(smNoResize);
    SetStrip(pictured.Glyph(), 4, 4, {RGB(100, 110, 120)});
    TdxSkinElement bordered(nullptr, "Bordered");
    bordered.Borders().Left().SetColor(TColor(RGB(1, 2, 3)));
    TdxSkinElement translucent(nullptr, "Translucent"); // rendered into a GDI+ bitmap by a cache
    translucent.SetColor(TColor(RGB(4, 5, 6)));
    translucent.SetAlpha(128);
    TReports reports;
    TPaintSurface surface(40, 60, kBackground);
    {
        TFailingGdiPlus failing;
        for (int paint = 0; paint < 2; ++paint) {
            EXPECT_NO_THROW(pictured.Render(surface.DC(), TRect{2, 2, 22, 14}, 0, esNormal));
            EXPECT_NO_THROW(pictured.Glyph().Draw(surface.DC(), TRect{2, 20, 12, 30}, 0, esNormal));
            EXPECT_NO_THROW(bordered.Borders().Left().Draw(surface.DC(), TRect{30, 2, 38, 12}));
            TdxSkinElementCache opaque, transparent;
            EXPECT_NO_THROW(opaque.CheckCacheState(&pictured, TRect{0, 0, 10, 10}, 0, esNormal));
            EXPECT_NO_THROW(opaque.Draw(surface.DC(), TRect{2, 40, 12, 50}));
            EXPECT_NO_THROW(transparent.CheckCacheState(&translucent, TRect{0, 0, 10, 10}, 0, esNormal));
            EXPECT_NO_THROW(transparent.Draw(surface.DC(), TRect{20, 40, 30, 50}));
        }
    }
    ExpectMissingLook(surface, RECT{2, 2, 22, 14});
    ExpectMissingLook(surface, RECT{2, 20, 12, 30});
    ASSERT_EQ(reports.Texts.size(), 3u);
    EXPECT_NE(reports.Texts[0].find("Pictured"), std::string::npos) << reports.Texts[0];
    EXPECT_NE(reports.Texts[1].find("Bordered"), std::string::npos) << reports.Texts[1];
    EXPECT_NE(reports.Texts[2].find("Translucent"), std::string::npos) << reports.Texts[2];
    // With GDI+ well again, the same element draws its picture.
    pictured.Render(surface.DC(), TRect{2, 2, 22, 14}, 0, esNormal);
    EXPECT_EQ(surface.At(4, 4), RGB(10, 20, 30));
}
