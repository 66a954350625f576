// Buttons drawn by a skin or a theme keep their pictures between repaints: every repaint shows
// exactly what a fresh view info draws, over any ground and in every state, and a changed look
// (a new state, a changed skin or theme) is drawn anew.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/ThemeSeam.h"
#include "ui/core/PaintingStamp.h"
#include "ui/editors/framework/EditViewData.h"

namespace {

constexpr int W = 160;
constexpr int H = 24;

// An editor's view with an ellipsis and a drop-down button, laid out without an editor.
struct TButtonView {
    TcxCustomEditProperties properties;
    TcxEditStyle style{nullptr, false};
    TcxCustomEditViewInfo info;
    TButtonView(bool native, const char* skin) {
        style.SetBorderStyle(ebs3D);
        style.SetColor(clWindow);
        style.LookAndFeel().SetNativeStyle(native);
        if (skin) style.LookAndFeel().SetSkinName(skin);
        properties.Buttons()->Add()->SetKind(bkEllipsis);
        properties.Buttons()->Add()->SetKind(bkDown);
    }
    // Laid out with the cursor at p; pressed: the left button went down there.
    void Layout(TcxCanvas& canvas, TPoint p, bool pressed) {
        std::unique_ptr<TcxCustomEditViewData> data = properties.MakeViewData(&style, false);
        data->CalculateLayout(canvas, TRect{0, 0, W, H}, p, pressed ? mbLeft : -1,
                              pressed ? TShiftState{ssLeft} : TShiftState{}, &info, pressed);
    }
    void Draw(TPaintSurface& surface, COLORREF ground) {
        surface.Clear(ground);
        info.DrawOn(surface.cx);
    }
};

// The first pixel where two surfaces differ, as text; empty when none does.
std::string FirstDifference(const TPaintSurface& a, const TPaintSurface& b) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (a.At(x, y) != b.At(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.At(x, y)) +
                       " against " + std::to_string(b.At(x, y));
    return "";
}

struct TLook {
    const char* name;
    bool native;
    const char* skin;
};

class EditButtonPictures : public testing::TestWithParam<TLook> {
protected:
    TScopedThemeSeam theme{true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor"};
    TPaintSurface surface{W, H};
    TButtonView kept{GetParam().native, GetParam().skin};

    void SetUp() override {
        kept.Layout(surface.cx, TPoint{-1, -1}, false);
        if (GetParam().native && !kept.info.UsesTheme)
            GTEST_SKIP() << "the theme library opens no button class in this prefix, so no native look applies";
        if (GetParam().skin) {
            ASSERT_NE(kept.info.SkinPainter, nullptr) << "the built-in skin is not registered";
        }
        ASSERT_EQ(kept.info.ButtonCount(), 2);
        ASSERT_TRUE(kept.info.KeepsButtonPicture(0));
    }
    // The middle of a button.
    TPoint On(int index) {
        const TRect& b = kept.info.Button(index)->Bounds;
        return TPoint{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
};

TEST_P(EditButtonPictures, EveryRepaintShowsWhatAFreshViewDraws) {
    const TPoint nowhere{-1, -1};
    struct Step {
        const char* name;
        TPoint p;
        bool pressed;
        COLORREF ground;
    } steps[] = {
        {"normal", nowhere, false, RGB(255, 255, 255)},
        {"normal again", nowhere, false, RGB(255, 255, 255)},
        {"first button hot", On(0), false, RGB(255, 255, 255)},
        {"first button pressed", On(0), true, RGB(255, 255, 255)},
        {"normal over another ground", nowhere, false, RGB(20, 90, 200)},
        {"hot over that ground", On(0), false, RGB(20, 90, 200)},
        {"second button hot over black", On(1), false, RGB(0, 0, 0)},
        {"normal once more", nowhere, false, RGB(255, 255, 255)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        kept.Layout(surface.cx, step.p, step.pressed);
        kept.Draw(surface, step.ground);
        // A second paint over what the first left copies the kept pictures.
        kept.Draw(surface, step.ground);
        TButtonView fresh(GetParam().native, GetParam().skin);
        TPaintSurface expected(W, H);
        fresh.Layout(expected.cx, step.p, step.pressed);
        fresh.Draw(expected, step.ground);
        EXPECT_EQ(FirstDifference(surface, expected), "");
    }
}

TEST_P(EditButtonPictures, APictureIsKeptPerLookAndDrawnAnewWhenPaintingChanges) {
    kept.Draw(surface, RGB(255, 255, 255));
    const int normal = kept.info.KeptButtonPictureCount();
    EXPECT_GE(normal, 1);
    EXPECT_LE(normal, 2);
    kept.Draw(surface, RGB(255, 255, 255));
    EXPECT_EQ(kept.info.KeptButtonPictureCount(), normal) << "the same look is copied, not drawn again";
    kept.Layout(surface.cx, On(0), false);
    kept.Draw(surface, RGB(255, 255, 255));
    EXPECT_EQ(kept.info.KeptButtonPictureCount(), normal + 1) << "the hot button is a new picture";
    // A skin element or the theme changed: nothing kept before is copied again.
    AdvancePaintingStamp();
    kept.Draw(surface, RGB(255, 255, 255));
    EXPECT_EQ(kept.info.KeptButtonPictureCount(), normal + 3);
    // A layout copy keeps no pictures of its own.
    TcxCustomEditViewInfo copy;
    copy.AssignFromViewInfo(&kept.info);
    EXPECT_EQ(copy.KeptButtonPictureCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(EditViewInfo, EditButtonPictures,
                         testing::Values(TLook{"skin", false, "Black"}, TLook{"native", true, nullptr}),
                         [](const testing::TestParamInfo<TLook>& info) { return std::string(info.param.name); });

TEST(EditButtonPicturesOfOtherLooks, PlainAndGlyphButtonsAreDrawnEveryTime) {
    TButtonView plain(false, nullptr);
    TPaintSurface surface(W, H);
    plain.Layout(surface.cx, TPoint{-1, -1}, false);
    ASSERT_EQ(plain.info.SkinPainter, nullptr);
    EXPECT_FALSE(plain.info.KeepsButtonPicture(0));
    plain.Draw(surface, RGB(255, 255, 255));
    EXPECT_EQ(plain.info.KeptButtonPictureCount(), 0);

    TButtonView skinned(false, "Black");
    skinned.properties.Buttons()->GetItem(1)->SetKind(bkText);
    skinned.Layout(surface.cx, TPoint{-1, -1}, false);
    EXPECT_TRUE(skinned.info.KeepsButtonPicture(0));
    EXPECT_FALSE(skinned.info.KeepsButtonPicture(1)) << "a caption depends on a font that may change unseen";
    // A host that draws the buttons decides alone.
    skinned.info.OnDrawButtonBackgroundHandler = [](TcxCustomEditViewInfo*, TcxCanvas&, const TRect&, int,
                                                    bool& handled) { handled = false; };
    EXPECT_FALSE(skinned.info.KeepsButtonPicture(0));
}

} // namespace
