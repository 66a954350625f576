// The drop-down editors' settings without an editor: the size floors, the alignment mapping, the
// drop-down button's glyph rule and the copy of every setting and event.
#include <gtest/gtest.h>

#include "ui/editors/DropDownEditProperties.h"
#include "ui/editors/framework/EditButtons.h"

namespace {

TEST(DropDownEditProperties, SizeSettersKeepTheirFloors) {
    struct Case {
        int minWidth, width, expectedWidth;
        int minHeight, height, expectedHeight;
    } cases[] = {
        {100, 50, 100, 100, 50, 100}, // below the minimum: raised to it
        {100, 0, 0, 100, 150, 150},   // width 0 is the editor's width and stays
        {100, -1, 0, 0, -5, 0},       // negative width is 0; height floors at the minimum 0
        {-10, 30, 30, -3, 20, 20},    // negative minimums are 0
    };
    for (const Case& c : cases) {
        TcxCustomDropDownEditProperties p;
        p.SetPopupMinWidth(c.minWidth);
        p.SetPopupWidth(c.width);
        p.SetPopupMinHeight(c.minHeight);
        p.SetPopupHeight(c.height);
        EXPECT_EQ(p.PopupWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(p.PopupHeight(), c.expectedHeight) << c.height;
        EXPECT_GE(p.PopupMinWidth(), 0);
        EXPECT_GE(p.PopupMinHeight(), 0);
    }
    // A minimum raised later applies to the size already set.
    TcxCustomDropDownEditProperties p;
    p.SetPopupMinWidth(0);
    p.SetPopupWidth(60);
    p.SetPopupMinHeight(0);
    p.SetPopupHeight(40);
    p.SetPopupMinWidth(90);
    p.SetPopupMinHeight(70);
    EXPECT_EQ(p.PopupWidth(), 90);
    EXPECT_EQ(p.PopupHeight(), 70);
}

TEST(DropDownEditProperties, OneDropDownButtonAndTheAlignmentMapping) {
    TcxCustomDropDownEditProperties p;
    ASSERT_EQ(p.Buttons()->Count(), 1);
    EXPECT_EQ(p.Buttons()->GetItem(0)->Kind(), bkDown);
    int changes = 0;
    p.ChangedHandler = [&](TObject*) { ++changes; };
    for (TAlignment a : {taCenter, taRightJustify, taLeftJustify}) {
        p.SetPopupAlignment(a);
        EXPECT_EQ(p.PopupAlignment(), a);
    }
    EXPECT_EQ(changes, 3);
    p.SetPopupAlignment(taLeftJustify); // the same value tells nobody
    p.SetPopupSizeable(false);
    EXPECT_EQ(changes, 3);
    p.SetPopupSizeable(true);
    p.SetPopupSysPanelStyle(true);
    p.SetPopupClientEdge(true);
    p.SetKeepButtonDownWhileOpen(true);
    EXPECT_EQ(changes, 7);
}

TEST(DropDownEditProperties, AUsableGlyphMakesTheDropDownButtonAGlyphButton) {
    TcxCustomDropDownEditProperties p;
    TBitmap glyph;
    glyph.SetSize(8, 8);
    p.SetButtonGlyph(&glyph);
    EXPECT_EQ(p.Buttons()->GetItem(0)->Kind(), bkGlyph);
    ASSERT_NE(p.ButtonGlyph(), nullptr);
    EXPECT_EQ(p.ButtonGlyph()->Width(), 8);
    TBitmap empty;
    p.SetButtonGlyph(&empty);
    EXPECT_EQ(p.Buttons()->GetItem(0)->Kind(), bkDown);
    // Every change applies the rule again: a glyph given to the button directly counts too.
    p.Buttons()->GetItem(0)->SetGlyph(&glyph);
    p.NotifyChanged();
    EXPECT_EQ(p.Buttons()->GetItem(0)->Kind(), bkGlyph);
    // Without the button there is no glyph, and setting one changes nothing.
    p.Buttons()->Clear();
    EXPECT_EQ(p.ButtonGlyph(), nullptr);
    p.SetButtonGlyph(&glyph);
    EXPECT_EQ(p.Buttons()->Count(), 0);
}

TEST(DropDownEditProperties, AssignCopiesSettingsAndEventsInOneChange) {
    TcxCustomDropDownEditProperties source, target;
    source.ImmediateDropDown = false;
    source.ImmediatePopup = true;
    source.SetKeepButtonDownWhileOpen(true);
    source.PopupAutoSize = false;
    source.SetPopupClientEdge(true);
    source.PopupDirection = podHorizontal;
    source.SetPopupMinWidth(10);
    source.SetPopupWidth(20);
    source.SetPopupMinHeight(5);
    source.SetPopupHeight(7);
    source.SetPopupAlignment(taRightJustify);
    source.SetPopupSizeable(true);
    source.SetPopupSysPanelStyle(true);
    source.PopupVertAlign = pevaTop;
    source.PostPopupValueOnTab = true;
    int fired = 0;
    source.OnPopup = [&](TObject*) { ++fired; };
    source.OnCloseUp = [&](TObject*) { ++fired; };
    source.OnInitPopup = [&](TObject*) { ++fired; };
    source.OnCloseQuery = [&](TObject*, bool&) { ++fired; };
    source.OnFinalizePopup = [&](TObject*) { ++fired; };
    int changes = 0;
    target.ChangedHandler = [&](TObject*) { ++changes; };
    target.Assign(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(target.ImmediateDropDown);
    EXPECT_TRUE(target.ImmediatePopup);
    EXPECT_TRUE(target.KeepButtonDownWhileOpen());
    EXPECT_FALSE(target.PopupAutoSize);
    EXPECT_TRUE(target.PopupClientEdge());
    EXPECT_EQ(target.PopupDirection, podHorizontal);
    // The sizes below the target's old minimums (100) come over as they were.
    EXPECT_EQ(target.PopupWidth(), 20);
    EXPECT_EQ(target.PopupHeight(), 7);
    EXPECT_EQ(target.PopupMinWidth(), 10);
    EXPECT_EQ(target.PopupMinHeight(), 5);
    EXPECT_EQ(target.PopupAlignment(), taRightJustify);
    EXPECT_TRUE(target.PopupSizeable());
    EXPECT_TRUE(target.PopupSysPanelStyle());
    EXPECT_EQ(target.PopupVertAlign, pevaTop);
    EXPECT_TRUE(target.PostPopupValueOnTab);
    bool canClose = true;
    target.OnPopup(nullptr);
    target.OnCloseUp(nullptr);
    target.OnInitPopup(nullptr);
    target.OnCloseQuery(nullptr, canClose);
    target.OnFinalizePopup(nullptr);
    EXPECT_EQ(fired, 5);
}

} // namespace
