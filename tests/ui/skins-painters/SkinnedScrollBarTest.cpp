// The scroll bar under a built-in skin: the skin draws its own edges, so the 3-D frame is off while
// the skin paints it and the wanted value comes back when the skin goes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../core/ControlWindows.h"
#include "ui/core/ScrollBar.h"
#include "ui/skins/SkinPainters.h"

namespace {

// One step: a change to the bar or its master, and what the bar must report after it.
struct TCtl3DStep {
    const char* name;
    std::function<void(TcxScrollBar& bar, TcxLookAndFeel& master)> change;
    bool skinned; // the bar paints with a skin painter
    // What Ctl3D() reports: false whenever a skin paints the bar.
    bool ctl3D;
    // What RealCtl3D() reports: the value last asked through SetCtl3D, kept while skinned and
    // reported again by Ctl3D() once the skin goes.
    bool realCtl3D;
};

void RunSteps(TcxScrollBar& bar, TcxLookAndFeel& master, const std::vector<TCtl3DStep>& steps) {
    for (const TCtl3DStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(bar, master);
        // A bar counts as skinned when its look and feel yields a skin painter, whether that look
        // and feel or its master supplies the skin.
        EXPECT_EQ(step.skinned, bar.LookAndFeel().SkinPainter() != nullptr);
        if (step.skinned) {
            EXPECT_EQ(bar.LookAndFeel().SkinPainter(), bar.Painter());
        }
        EXPECT_EQ(step.ctl3D, bar.Ctl3D());
        EXPECT_EQ(step.realCtl3D, bar.RealCtl3D());
    }
}

} // namespace

TEST(SkinnedScrollBar, Ctl3DIsOffWhileASkinPaintsTheBar) {
    THostForm form;
    TcxLookAndFeel master;
    TcxScrollBar bar(nullptr);
    bar.SetParent(&form);
    form.Show();
    // Trace of the last two steps: with Ctl3D turned off while plain, skinning keeps Ctl3D()
    // false, and removing the skin leaves it false because RealCtl3D() is false.
    RunSteps(
        bar, master,
        {
            {"plain", [](TcxScrollBar&, TcxLookAndFeel&) {}, false, true, true},
            {"skinned", [](TcxScrollBar& b, TcxLookAndFeel&) { b.LookAndFeel().SetSkinName("Black"); }, true,
             false, true},
            {"Ctl3D off while skinned", [](TcxScrollBar& b, TcxLookAndFeel&) { b.SetCtl3D(false); }, true,
             false, false},
            {"Ctl3D on while skinned", [](TcxScrollBar& b, TcxLookAndFeel&) { b.SetCtl3D(true); }, true,
             false, true},
            {"another skin", [](TcxScrollBar& b, TcxLookAndFeel&) { b.LookAndFeel().SetSkinName("Blue"); },
             true, false, true},
            {"skin gone", [](TcxScrollBar& b, TcxLookAndFeel&) { b.LookAndFeel().SetSkinName(""); }, false,
             true, true},
            {"Ctl3D off plain", [](TcxScrollBar& b, TcxLookAndFeel&) { b.SetCtl3D(false); }, false, false,
             false},
            {"skinned with Ctl3D off",
             [](TcxScrollBar& b, TcxLookAndFeel&) { b.LookAndFeel().SetSkinName("Black"); }, true, false,
             false},
            {"skin gone, Ctl3D stays off",
             [](TcxScrollBar& b, TcxLookAndFeel&) { b.LookAndFeel().SetSkinName(""); }, false, false, false},
        });
    // The skinned bar paints through its window without trouble.
    bar.LookAndFeel().SetSkinName("Black");
    // Invalidate then Update forces a paint now, through the window's messages, with the skin
    // painter in use.
    bar.Invalidate();
    bar.Update();
    EXPECT_FALSE(bar.Ctl3D());
}

TEST(SkinnedScrollBar, ASkinOfTheMasterLookAndFeelCountsToo) {
    THostForm form;
    TcxLookAndFeel master;
    TcxScrollBar bar(nullptr);
    bar.SetParent(&form);
    // The bar's own look and feel has no skin, so only the master's skin can make it skinned in
    // these steps.
    bar.LookAndFeel().SetMaster(&master);
    RunSteps(bar, master,
             {
                 {"master plain", [](TcxScrollBar&, TcxLookAndFeel&) {}, false, true, true},
                 {"master skinned", [](TcxScrollBar&, TcxLookAndFeel& m) { m.SetSkinName("Black"); }, true,
                  false, true},
                 {"master's skin gone", [](TcxScrollBar&, TcxLookAndFeel& m) { m.SetSkinName(""); }, false,
                  true, true},
             });
    bar.LookAndFeel().SetMaster(nullptr);
}
