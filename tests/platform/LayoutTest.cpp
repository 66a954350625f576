// The platform's layout: aligned children on their parent's sides, anchored children keeping
// their distances, held by DisableAlign, and a real form resized through its window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/forms/Forms.h"
#include "tests/ui/core/RectOperators.h"

namespace {

class LayoutTest : public testing::Test {
protected:
    void SetUp() override { FormsInitialize(); }
    void TearDown() override { FormsFinalize(); }
};

// A parent without a window: its client area is its bounds.
class TBox : public TCustomControl {
public:
    explicit TBox(int width, int height) : TCustomControl(nullptr) { SetBounds(0, 0, width, height); }
};

// A parent with a frame of its own inside which the children go.
class TFramedBox : public TBox {
public:
    using TBox::TBox;

protected:
    void AdjustClientRect(TRect& rect) override { InflateRect(&rect, -3, -3); }
};

// A child whose height follows its width, as wrapped text does.
class TWrappedChild : public TControl {
public:
    TWrappedChild() : TControl(nullptr) {}

protected:
    bool CanResize(int& newWidth, int& newHeight) override {
        newHeight = newWidth / 10;
        return true;
    }
};

std::unique_ptr<TControl> Child(TWinControl& parent, TAlign align, int left, int top, int width, int height) {
    auto child = std::make_unique<TControl>(nullptr);
    child->SetBounds(left, top, width, height);
    child->SetAlign(align);
    child->SetParent(&parent);
    return child;
}

} // namespace

TEST_F(LayoutTest, AlignedChildrenFillTheirSidesAndTheClientAreaTakesTheRest) {
    // Made in an order other than the sides': the sides go top, bottom, left, right, then the
    // client area; two children of one side stack in the order they joined.
    TBox parent(300, 200);
    auto client = Child(parent, alClient, 7, 7, 10, 10);
    auto right = Child(parent, alRight, 0, 0, 50, 10);
    auto bottom = Child(parent, alBottom, 0, 0, 10, 25);
    auto top1 = Child(parent, alTop, 0, 0, 10, 20);
    auto left = Child(parent, alLeft, 0, 0, 40, 10);
    auto top2 = Child(parent, alTop, 0, 0, 10, 30);
    struct Case {
        int width, height;
        TRect top1, top2, bottom, left, right, client;
    } cases[] = {
        {300, 200, {0, 0, 300, 20}, {0, 20, 300, 50}, {0, 175, 300, 200}, {0, 50, 40, 175}, {250, 50, 300, 175},
         {40, 50, 250, 175}},
        {150, 100, {0, 0, 150, 20}, {0, 20, 150, 50}, {0, 75, 150, 100}, {0, 50, 40, 75}, {100, 50, 150, 75},
         {40, 50, 100, 75}},
        // Too small for every side: the client area ends empty, never inside out.
        {80, 60, {0, 0, 80, 20}, {0, 20, 80, 50}, {0, 35, 80, 60}, {0, 50, 40, 50}, {30, 50, 80, 50}, {40, 50, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        parent.SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(top1->BoundsRect(), c.top1);
        EXPECT_EQ(top2->BoundsRect(), c.top2);
        EXPECT_EQ(bottom->BoundsRect(), c.bottom);
        EXPECT_EQ(left->BoundsRect(), c.left);
        EXPECT_EQ(right->BoundsRect(), c.right);
        EXPECT_EQ(client->BoundsRect(), c.client);
    }
    // A hidden child holds no side; shown again it takes it back.
    parent.SetBounds(0, 0, 300, 200);
    top2->SetVisible(false);
    EXPECT_EQ(left->BoundsRect(), (TRect{0, 20, 40, 175}));
    EXPECT_EQ(client->BoundsRect(), (TRect{40, 20, 250, 175}));
    top2->SetVisible(true);
    EXPECT_EQ(client->BoundsRect(), (TRect{40, 50, 250, 175}));
    // A child that leaves gives its side to the others.
    bottom.reset();
    EXPECT_EQ(client->BoundsRect(), (TRect{40, 50, 250, 200}));
}

TEST_F(LayoutTest, ChangesOfAChildLayOutItsSiblingsAgain) {
    TBox parent(300, 200);
    auto top = Child(parent, alTop, 0, 0, 10, 20);
    auto client = Child(parent, alClient, 0, 0, 10, 10);
    // An aligned child keeps the size along its side only: the rest is the layout's.
    top->SetBounds(50, 60, 70, 45);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 300, 45}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 45, 300, 200}));
    client->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 45, 300, 200}));
    // A new alignment moves the child at once; without one it stays where the layout put it.
    top->SetAlign(alLeft);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 300, 200}));
    EXPECT_EQ(client->BoundsRect(), (TRect{300, 0, 300, 200}));
    top->SetWidth(60);
    top->SetAlign(alNone);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 60, 200}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 300, 200}));
    // A child joining with an alignment is placed as it joins.
    auto bottom = Child(parent, alBottom, 0, 0, 10, 30);
    EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 170, 300, 200}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 300, 170}));
}

TEST_F(LayoutTest, TheClientRectOfTheParentAndTheChildsOwnLimitsAreKept) {
    TFramedBox parent(200, 100);
    auto top = Child(parent, alTop, 0, 0, 10, 20);
    auto client = Child(parent, alClient, 0, 0, 10, 10);
    EXPECT_EQ(top->BoundsRect(), (TRect{3, 3, 197, 23}));
    EXPECT_EQ(client->BoundsRect(), (TRect{3, 23, 197, 97}));
    // A bottom child whose height follows the width it gets still ends at the bottom side.
    TWrappedChild wrapped;
    wrapped.SetBounds(0, 0, 20, 2);
    wrapped.SetAlign(alBottom);
    wrapped.SetParent(&parent);
    EXPECT_EQ(wrapped.BoundsRect(), (TRect{3, 78, 197, 97}));
    EXPECT_EQ(client->BoundsRect(), (TRect{3, 23, 197, 78}));
    wrapped.SetParent(nullptr);
}

TEST_F(LayoutTest, AnchoredChildrenKeepTheirDistancesToTheAnchoredSides) {
    // Placed at (100, 50) 60 x 40 in 300 x 200: 140 from the right, 110 from the bottom, its centre
    // at (130, 70).
    struct Case {
        const char* name;
        TAnchors anchors;
        TRect at400x300, at240x160;
    } cases[] = {
        {"left top", {akLeft, akTop}, {100, 50, 160, 90}, {100, 50, 160, 90}},
        {"right bottom", {akRight, akBottom}, {200, 150, 260, 190}, {40, 10, 100, 50}},
        {"all four", {akLeft, akTop, akRight, akBottom}, {100, 50, 260, 190}, {100, 50, 100, 50}},
        {"none: the centre keeps its fraction", {}, {143, 85, 203, 125}, {74, 36, 134, 76}},
        {"left and right", {akLeft, akRight}, {100, 85, 260, 125}, {100, 36, 100, 76}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBox parent(300, 200);
        TControl child(nullptr);
        child.SetBounds(100, 50, 60, 40);
        child.SetParent(&parent);
        child.SetAnchors(c.anchors);
        parent.SetBounds(0, 0, 400, 300);
        EXPECT_EQ(child.BoundsRect(), c.at400x300);
        parent.SetBounds(0, 0, 240, 160);
        EXPECT_EQ(child.BoundsRect(), c.at240x160);
        // Back at the first size, every child is where it was put.
        parent.SetBounds(0, 0, 300, 200);
        EXPECT_EQ(child.BoundsRect(), (TRect{100, 50, 160, 90}));
    }
}

TEST_F(LayoutTest, AnchorsMeasureFromWhereTheChildWasLastPut) {
    TBox parent(300, 200);
    TControl child(nullptr);
    child.SetAnchors({akRight, akBottom}); // before it has a parent: measured as it joins
    child.SetBounds(200, 100, 50, 50);
    child.SetParent(&parent);
    parent.SetBounds(0, 0, 350, 250);
    EXPECT_EQ(child.BoundsRect(), (TRect{250, 150, 300, 200}));
    // Put somewhere else by hand in the bigger parent: the new distances are the ones kept.
    child.SetBounds(10, 10, 50, 50);
    parent.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(child.BoundsRect(), (TRect{-40, -40, 10, 10}));
    // Anchors set anew measure from the place now, moving nothing.
    child.SetAnchors({akLeft, akTop, akRight});
    EXPECT_EQ(child.BoundsRect(), (TRect{-40, -40, 10, 10}));
    parent.SetBounds(0, 0, 320, 200);
    EXPECT_EQ(child.BoundsRect(), (TRect{-40, -40, 30, 10}));
    // A new parent of another size: the distances are measured in it.
    TBox other(100, 100);
    child.SetParent(&other);
    other.SetBounds(0, 0, 110, 100);
    EXPECT_EQ(child.BoundsRect(), (TRect{-40, -40, 40, 10}));
}

TEST_F(LayoutTest, DisableAlignHoldsTheLayoutUntilTheLastEnableAlign) {
    TBox parent(300, 200);
    auto client = Child(parent, alClient, 0, 0, 10, 10);
    TControl anchored(nullptr);
    anchored.SetBounds(250, 150, 20, 20);
    anchored.SetParent(&parent);
    anchored.SetAnchors({akRight, akBottom});
    parent.DisableAlign();
    parent.DisableAlign();
    EXPECT_TRUE(parent.AlignDisabled());
    parent.SetBounds(0, 0, 200, 100);
    auto top = Child(parent, alTop, 0, 0, 10, 20);
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 300, 200}));
    EXPECT_EQ(anchored.BoundsRect(), (TRect{250, 150, 270, 170}));
    parent.EnableAlign();
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 300, 200}));
    parent.EnableAlign();
    EXPECT_FALSE(parent.AlignDisabled());
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 200, 20}));
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 20, 200, 100}));
    EXPECT_EQ(anchored.BoundsRect(), (TRect{150, 50, 170, 70}));
    // An EnableAlign too many changes nothing.
    parent.EnableAlign();
    EXPECT_FALSE(parent.AlignDisabled());
}

namespace {
// The place of a child window in its parent's client area.
TRect WindowPlace(TWinControl& control) {
    RECT r;
    GetWindowRect(control.Handle(), &r);
    MapWindowPoints(nullptr, GetParent(control.Handle()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
} // namespace

TEST_F(LayoutTest, AFormResizedThroughItsWindowPlacesItsChildWindows) {
    TForm form(nullptr);
    form.SetBounds(60, 60, 400, 300);
    TPanel top(nullptr), client(nullptr);
    top.SetHeight(30);
    top.SetAlign(alTop);
    top.SetParent(&form);
    client.SetAlign(alClient);
    client.SetParent(&form);
    TButton ok(nullptr);
    ok.SetParent(&form);
    form.Show();
    const int clientWidth = form.ClientWidth(), clientHeight = form.ClientHeight();
    // 10 pixels from the right and bottom sides of the real client area.
    ok.SetBounds(clientWidth - 85, clientHeight - 35, 75, 25);
    ok.SetAnchors({akRight, akBottom});
    SetWindowPos(form.Handle(), nullptr, 0, 0, 500, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int w = form.ClientWidth(), h = form.ClientHeight();
    ASSERT_EQ(w, clientWidth + 100);
    ASSERT_EQ(h, clientHeight + 60);
    EXPECT_EQ(WindowPlace(top), (TRect{0, 0, w, 30}));
    EXPECT_EQ(WindowPlace(client), (TRect{0, 30, w, h}));
    EXPECT_EQ(WindowPlace(ok), (TRect{w - 85, h - 35, w - 10, h - 10}));
    EXPECT_EQ(ok.BoundsRect(), (TRect{w - 85, h - 35, w - 10, h - 10}));
}
