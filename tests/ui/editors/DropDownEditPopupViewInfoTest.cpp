// The drop-down popup's frame without a window: its widths by border style and client edge, the
// colour of each ring, the system panel's side and grip corner, and where sizing starts.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "ui/editors/DropDownEditPopup.h"
#include "ui/editors/PopupEdit.h"

namespace {

// Each case gives the border and client-edge widths and the expected ring colours for one style.
struct FrameCase {
    TcxEditPopupBorderStyle style;
    bool clientEdge;
    int border, client;
    // The rings from the outside in, on the left and on the right side; then the fill.
    std::vector<TColor> left, right;
};

// Calculate shrinks the 100x80 rectangle by border plus client on each side: Frame3D with a client
// edge gives 4 + 2 = 6 and a ClientRect of (6, 6, 94, 74).
TEST(DropDownPopupViewInfo, FrameWidthsAndRingColoursByBorderStyleAndClientEdge) {
    const FrameCase cases[] = {
        {epbsDefault, false, 0, 0, {}, {}},
        {epbsDefault, true, 0, 0, {}, {}},
        {epbsSingle, false, 1, 0, {clBtnText}, {clBtnText}},
        {epbsSingle, true, 1, 2, {clBtnText, clBtnShadow, cl3DDkShadow}, {clBtnText, clBtnHighlight, cl3DLight}},
        {epbsFrame3D, false, 4, 0, {cl3DLight, clBtnHighlight, clBtnFace, clBtnShadow},
         {cl3DDkShadow, clBtnShadow, clBtnFace, clBtnHighlight}},
        {epbsFrame3D, true, 4, 2,
         {cl3DLight, clBtnHighlight, clInactiveBorder, clBtnFace, clBtnShadow, cl3DDkShadow},
         {cl3DDkShadow, clBtnShadow, clInactiveBorder, clBtnFace, clBtnHighlight, cl3DLight}},
        {epbsFlat, false, 2, 0, {cl3DLight, clBtnHighlight}, {cl3DDkShadow, clBtnShadow}},
        {epbsFlat, true, 2, 1, {cl3DLight, clBtnHighlight, clBtnShadow}, {cl3DDkShadow, clBtnShadow, clBtnHighlight}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " client edge " << c.clientEdge);
        TcxCustomEditPopupWindowViewInfo info;
        info.BorderStyle = c.style;
        info.ClientEdge = c.clientEdge;
        info.FillColor = clWindow;
        EXPECT_EQ(info.GetBorderExtent(), c.border);
        EXPECT_EQ(info.GetClientExtent(), c.client);
        info.Calculate(Rect(0, 0, 100, 80));
        const int frame = c.border + c.client;
        EXPECT_EQ(info.ClientRect, Rect(frame, frame, 100 - frame, 80 - frame));
        // The surface starts in RGB(1, 2, 3), a colour no ring uses, so any pixel left unpainted
        // shows up.
        TPaintSurface surface(100, 80, RGB(1, 2, 3));
        info.DrawContainer(surface.cx);
        for (size_t i = 0; i < c.left.size(); ++i) {
            const int ring = static_cast<int>(i);
            // Rings are sampled at row 40, ring i at x = i on the left and x = 99 - i on the
            // right, then the fill just inside the frame.
            EXPECT_EQ(surface.At(ring, 40), Sys(c.left[i])) << "left ring " << ring;
            EXPECT_EQ(surface.At(99 - ring, 40), Sys(c.right[i])) << "right ring " << ring;
        }
        EXPECT_EQ(surface.At(frame, 40), Sys(clWindow));
        EXPECT_EQ(surface.At(99 - frame, 40), Sys(clWindow));
    }
}

TEST(DropDownPopupViewInfo, NativeStyleAndSkinsThinTheFlatBorderAndWidenTheClientEdge) {
    TcxCustomEditPopupWindowViewInfo info;
    info.BorderStyle = epbsFlat;
    info.ClientEdge = true;
    info.NativeStyle = true;
    // Against plain flat with a client edge (2 and 1), the native style gives a border of 1 and a
    // client edge of 2.
    EXPECT_EQ(info.GetBorderExtent(), 1);
    EXPECT_EQ(info.GetClientExtent(), 2);
}

TEST(DropDownPopupViewInfo, TheShadowTakesThreePixelsRightAndBelow) {
    TcxCustomEditPopupWindowViewInfo info;
    info.BorderStyle = epbsSingle;
    info.Shadow = true;
    info.FillColor = clWindow;
    info.Calculate(Rect(0, 0, 60, 50));
    // The shadow adds 3 pixels on the right and bottom: 60 - 1 - 3 = 56 and 50 - 1 - 3 = 46, as
    // GetBordersWidth (1, 1, 4, 4) states.
    EXPECT_EQ(info.ClientRect, Rect(1, 1, 56, 46));
    EXPECT_EQ(info.GetBordersWidth(), Rect(1, 1, 4, 4));
    TPaintSurface surface(60, 50, RGB(1, 2, 3));
    info.DrawContainer(surface.cx);
    EXPECT_EQ(surface.At(56, 1), Sys(clBtnText)); // the frame's right side
    // The shadow is offset: its right band starts at y = 3 and its bottom band at x = 3, so (57,
    // 1) and (1, 48) keep the background.
    EXPECT_EQ(surface.At(57, 1), RGB(1, 2, 3));   // the shadow starts 3 pixels down
    EXPECT_TRUE(surface.AllOf(Rect(57, 3, 60, 50), Sys(clBtnShadow)));
    EXPECT_TRUE(surface.AllOf(Rect(3, 47, 60, 50), Sys(clBtnShadow)));
    EXPECT_EQ(surface.At(1, 48), RGB(1, 2, 3));
}

struct PanelCase {
    int corner;
    bool panelAtTop, gripAtLeft;
};

TEST(DropDownPopupViewInfo, TheSystemPanelAndGripFollowTheCorner) {
    // Corner 3 puts the panel at the bottom with the grip at the right, 2 at the bottom with the
    // grip at the left, 1 at the top with the grip at the right, and 0 at the top with the grip at
    // the left.
    const PanelCase cases[] = {{3, false, false}, {2, false, true}, {1, true, false}, {0, true, true}};
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.corner);
        TcxCustomEditPopupWindowViewInfo info;
        info.BorderStyle = epbsSingle;
        info.Sizeable = true;
        info.SysPanel = true;
        info.Corner = c.corner;
        info.FillColor = clWindow;
        info.Calculate(Rect(0, 0, 200, 150));
        const int height = info.GetSysPanelHeight();
        ASSERT_GT(height, 0);
        EXPECT_EQ(info.SysPanelRect.bottom - info.SysPanelRect.top, height);
        if (c.panelAtTop) {
            // Inside the single border of a 200x150 popup, the panel's outer edge lies at 1 or at
            // 149 and the grip's side at 1 or at 199.
            EXPECT_EQ(info.SysPanelRect.top, 1);
            EXPECT_EQ(info.ClientRect.top, 1 + height);
            EXPECT_EQ(info.SizeGripRect.top, 1);
        } else {
            EXPECT_EQ(info.SysPanelRect.bottom, 149);
            EXPECT_EQ(info.ClientRect.bottom, 149 - height);
            EXPECT_EQ(info.SizeGripRect.bottom, 149);
        }
        EXPECT_EQ(c.gripAtLeft ? info.SizeGripRect.left : info.SizeGripRect.right, c.gripAtLeft ? 1 : 199);
        // The close button sits at the panel's other end.
        EXPECT_EQ(info.CloseButtonRect.left < 100, !c.gripAtLeft);
        // The grip and the panel are painted; the grip's corner pixel stays the panel's face.
        TPaintSurface surface(200, 150, RGB(1, 2, 3));
        info.DrawContainer(surface.cx);
        const int y = (info.SysPanelRect.top + info.SysPanelRect.bottom) / 2;
        EXPECT_EQ(surface.At(100, y), Sys(clBtnFace));
        // The panel's shadow line is drawn on the side facing the list: the bottom row of a top
        // panel or the top row of a bottom panel.
        const int lineY = c.panelAtTop ? info.SysPanelRect.bottom - 1 : info.SysPanelRect.top;
        EXPECT_EQ(surface.At(100, lineY), Sys(clBtnShadow));
        // The grip's lines lie toward the grip's own corner.
        const TRect grip = info.SizeGripRect;
        const int cornerX = c.gripAtLeft ? grip.left + 1 : grip.right - 2;
        const int cornerY = c.panelAtTop ? grip.top + 1 : grip.bottom - 2;
        const int farX = c.gripAtLeft ? grip.right - 2 : grip.left + 1;
        const int farY = c.panelAtTop ? grip.bottom - 2 : grip.top + 1;
        int nearInk = 0, farInk = 0;
        // Four diagonal steps from the grip's own corner and four from its opposite corner count
        // the pixels that are not the face colour; the corner side must hold more.
        for (int d = 0; d < 4; ++d) {
            const int sx = c.gripAtLeft ? 1 : -1, sy = c.panelAtTop ? 1 : -1;
            nearInk += surface.At(cornerX + sx * d, cornerY + sy * d) != Sys(clBtnFace);
            farInk += surface.At(farX - sx * d, farY - sy * d) != Sys(clBtnFace);
        }
        EXPECT_GT(nearInk, farInk);
    }
}

TEST(DropDownPopupViewInfo, SizingStartsAtTheGripAndTheOuterEdgesAwayFromTheEditor) {
    struct Case {
        int corner;
        TPoint p;
        TcxPopupSizingHit hit;
    };
    TcxCustomEditPopupWindowViewInfo probe;
    probe.Calculate(Rect(0, 0, 10, 10));
    // ScrollBarSize read from a default view info sets the last probe just above the panel's inner
    // edge.
    const int s = probe.ScrollBarSize;
    const Case cases[] = {
        {3, {100, 75}, pshNone},       // the middle
        {3, {100, 1}, pshNone},        // the top faces the editor below which it opened
        {3, {198, 75}, pshRight},
        {3, {1, 75}, pshLeft},
        {3, {100, 148}, pshBottom},
        {3, {198, 148}, pshBottomRight}, // the grip
        {2, {2, 147}, pshBottomLeft},
        {1, {197, 2}, pshTopRight},
        {0, {2, 2}, pshTopLeft},
        {0, {100, 148}, pshNone}, // opened upwards: the bottom faces the editor
        {0, {100, 1}, pshTop},
        {3, {100, 150 - s - 1}, pshNone}, // above the panel's inner edge: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " at " << c.p.x << "," << c.p.y);
        TcxCustomEditPopupWindowViewInfo info;
        info.BorderStyle = epbsSingle;
        info.Sizeable = true;
        info.SysPanel = true;
        info.Corner = c.corner;
        info.Calculate(Rect(0, 0, 200, 150));
        EXPECT_EQ(info.HitTestSizing(c.p), c.hit);
        // After a recalculation without Sizeable, every point returns pshNone.
        info.Sizeable = false;
        info.Calculate(Rect(0, 0, 200, 150));
        EXPECT_EQ(info.HitTestSizing(c.p), pshNone);
    }
}

} // namespace

namespace {

TEST(DropDownPopupViewInfo, ThePopupEditsFrame3DHasTheInactiveBorderRingWithoutClientEdge) {
    TcxPopupEditPopupWindowViewInfo info;
    info.BorderStyle = epbsFrame3D;
    info.FillColor = clWindow;
    info.Calculate(Rect(0, 0, 100, 80));
    // This subclass's Frame3D has four rings with no client edge, clInactiveBorder third where the
    // base view info draws clBtnFace, so the client starts at 4.
    EXPECT_EQ(info.ClientRect, Rect(4, 4, 96, 76));
    TPaintSurface surface(100, 80, RGB(1, 2, 3));
    info.DrawContainer(surface.cx);
    const TColor left[] = {cl3DLight, clBtnHighlight, clInactiveBorder, clBtnFace};
    const TColor right[] = {cl3DDkShadow, clBtnShadow, clInactiveBorder, clBtnFace};
    for (int ring = 0; ring < 4; ++ring) {
        EXPECT_EQ(surface.At(ring, 40), Sys(left[ring])) << ring;
        EXPECT_EQ(surface.At(99 - ring, 40), Sys(right[ring])) << ring;
    }
    EXPECT_EQ(surface.At(4, 40), Sys(clWindow));
}

} // namespace
