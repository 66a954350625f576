#pragma once
// The probe skin for the drop-down popup's tests under a painter of its own, its size grip's
// bottom-right quarter marked so that a turn of the grip shows.
#include <memory>
#include <vector>

#include "../skins-painters/SkinPaintersSupport.h"
#include "ui/core/PainterRegistry.h"

class TPopupProbePainter : public TdxSkinLookAndFeelPainter {
public:
    static TPopupProbePainter& Instance() {
        static TPopupProbePainter painter;
        return painter;
    }
};

inline constexpr COLORREF kGripMark = RGB(20, 240, 20);

// Registers the probe skin under name with the marked grip; false when the name is taken.
inline bool RegisterPopupProbeSkin(const char* name) {
    TdxSkin* skin = MakeProbeSkin();
    TdxSkinElement* grip = skin->GetGroupByName("Common")->GetElementByName("SizeGrip");
    std::vector<DWORD> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[y * 4 + x] = skindraw::Opaque(x >= 2 && y >= 2 ? kGripMark : kSizeGripColor);
    skindraw::SetPixels(grip->Image().Texture(), 4, 4, pixels);
    grip->Image().Changed();
    std::unique_ptr<TObject> info(new TdxSkinLookAndFeelPainterInfo(skin));
    return GetStylePainterRegistry()->Register(name, &TPopupProbePainter::Instance(), std::move(info));
}

// Where the mark lies in the grip picture drawn on surface: its box and the whole picture's box
// (neither colour shows anywhere else); the mark toward the corner (0 top-left ... 3
// bottom-right) is what a grip turned there shows.
inline void ExpectGripMarkToward(const TPaintSurface& surface, const RECT& grip, int corner) {
    const bool left = corner == 0 || corner == 2, top = corner == 0 || corner == 1;
    const RECT mark = surface.BoxOf(kGripMark);
    const RECT picture = surface.BoxWhere([](COLORREF c) { return c == kGripMark || c == kSizeGripColor; });
    ASSERT_GT(mark.right, 0) << "the skin's grip is not drawn";
    EXPECT_TRUE(picture.left >= grip.left && picture.right <= grip.right && picture.top >= grip.top &&
                picture.bottom <= grip.bottom);
    EXPECT_EQ(mark.left == picture.left, left);
    EXPECT_EQ(mark.right == picture.right, !left);
    EXPECT_EQ(mark.top == picture.top, top);
    EXPECT_EQ(mark.bottom == picture.bottom, !top);
    EXPECT_EQ((mark.right - mark.left) * 2, picture.right - picture.left);
}
