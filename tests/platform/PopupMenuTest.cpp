// A control's popup menu driven by real input (a right click, Shift+F10, the menu key): the menu
// opens where the system says, a child without a menu shows its parent's, and a chosen item runs.
// The system's menu window is watched from the menu's own loop (tests/support/MenuWatch.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "tests/support/MenuWatch.h"

namespace {

class THost : public TForm {
public:
    THost() : TForm(nullptr) {
        SetBorderStyle(bsNone);
        SetBounds(100, 100, 400, 300);
    }
};

// A focusable control of the default window procedure.
class TSpot : public TCustomControl {
public:
    VZ_CLASS(TSpot, TCustomControl)
    TSpot(TWinControl* parent, int left, int top) : TCustomControl(nullptr) {
        SetBounds(left, top, 120, 80);
        SetTabStop(true);
        SetParent(parent);
    }
};

class PopupMenuTest : public testing::Test {
protected:
    void SetUp() override {
        FormsInitialize();
        form = std::make_unique<THost>();
        form->Show();
        SetForegroundWindow(form->Handle());
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        FormsFinalize();
    }
    std::unique_ptr<THost> form;
};

} // namespace

TEST_F(PopupMenuTest, RightClickShiftF10AndTheMenuKeyShowTheMenuWhereTheSystemSays) {
    TSpot spot(form.get(), 40, 30);
    TPopupMenu menu(nullptr);
    AddMenuItems(menu, {"Spot", "Second"});
    spot.SetPopupMenu(&menu);
    ExpectMenuByMouseAndKeys(spot, TPoint{30, 20}, spot.ClientToScreen(TPoint{0, 0}), "Spot", [&] {
        EXPECT_EQ(menu.PopupComponent, &spot);
        menu.PopupComponent = nullptr;
    });
}

TEST_F(PopupMenuTest, AChildWithoutAMenuShowsItsParentsAndAChosenItemRuns) {
    TPanel panel(nullptr);
    panel.SetBounds(20, 20, 300, 200);
    panel.SetParent(form.get());
    TSpot plain(&panel, 10, 10);
    TSpot own(&panel, 150, 10);
    std::string clicked;
    TPopupMenu panelMenu(nullptr);
    AddMenuItems(panelMenu, {"Panel", "Second"}, &clicked);
    auto ownMenu = std::make_unique<TPopupMenu>(nullptr);
    AddMenuItems(*ownMenu, {"Own", "Second"}, &clicked);
    panel.SetPopupMenu(&panelMenu);
    own.SetPopupMenu(ownMenu.get());
    {
        // Down selects the first item, Enter chooses it.
        TMenuWatch watch({VK_DOWN, VK_RETURN});
        SendRightClick(plain, TPoint{5, 5});
        SendRightClick(own, TPoint{5, 5});
        ASSERT_EQ(watch.shown.size(), 2u);
        EXPECT_EQ(watch.shown[0].firstItem, "Panel");
        EXPECT_EQ(watch.shown[1].firstItem, "Own");
    }
    EXPECT_EQ(clicked, "PanelOwn");
    EXPECT_EQ(panelMenu.PopupComponent, &panel);
    EXPECT_EQ(ownMenu->PopupComponent, &own);

    // A handled OnContextPopup shows no menu; a freed menu is forgotten and the request goes up.
    TMenuWatch watch;
    own.OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
    SendRightClick(own, TPoint{5, 5});
    EXPECT_TRUE(watch.shown.empty());
    own.OnContextPopup = nullptr;
    ownMenu.reset();
    EXPECT_EQ(own.PopupMenu(), nullptr);
    SendRightClick(own, TPoint{5, 5});
    ASSERT_EQ(watch.shown.size(), 1u);
    EXPECT_EQ(watch.shown[0].firstItem, "Panel");
}

TEST_F(PopupMenuTest, NoMenuUpTheChainShowsNothing) {
    TSpot spot(form.get(), 40, 30);
    spot.SetFocus();
    TMenuWatch watch;
    SendRightClick(spot, TPoint{5, 5});
    SendKeyInput({VK_APPS});
    Application->ProcessMessages();
    EXPECT_TRUE(watch.shown.empty());
}
