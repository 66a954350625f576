// The combo box's settings without an editor: the published names and what they map onto, the
// list style's editing style, the setters' floors and change notices, Assign, the registration
// and the filter helper's preparation.
#include <gtest/gtest.h>

#include "tests/ui/editors/NotificationCount.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/PopupEdit.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/FilterEditHelper.h"

namespace {

// Only lsFixedList opens the list on a click in the text.
TEST(ComboBoxProperties, ListStyleChoosesTheEditingStyle) {
    TcxComboBoxProperties p;
    EXPECT_EQ(p.DropDownListStyle(), lsEditList);
    const struct {
        TcxEditDropDownListStyle style;
        TcxTextEditingStyle editing;
        bool opensOnTextClick;
    } cases[] = {
        {lsEditList, tesFreeText, false},
        {lsEditFixedList, tesListText, false},
        {lsFixedList, tesFixedList, true},
    };
    for (const auto& c : cases) {
        p.SetDropDownListStyle(c.style);
        // Streaming c.style prints the style value when a case fails.
        EXPECT_EQ(p.GetEditingStyle(), c.editing) << c.style;
        EXPECT_EQ(p.OpensOnTextClick(), c.opensOnTextClick) << c.style;
    }
}

TEST(ComboBoxProperties, PublishedNamesMapOntoTheDropDownAndLookupSettings) {
    TcxComboBoxProperties p;
    // Defaults of the table.
    EXPECT_TRUE(p.DropDownAutoWidth());
    EXPECT_EQ(p.DropDownRows(), 8);
    EXPECT_FALSE(p.DropDownSizeable());
    EXPECT_EQ(p.DropDownWidth(), 0);
    EXPECT_TRUE(p.ImmediateDropDown);
    EXPECT_EQ(p.ItemHeight(), 0);
    EXPECT_EQ(p.Items()->Count(), 0);
    EXPECT_FALSE(p.Sorted());
    EXPECT_FALSE(p.Revertable);
    EXPECT_EQ(p.PopupAlignment(), taLeftJustify);
    EXPECT_FALSE(p.PostPopupValueOnTab);

    p.SetDropDownAutoWidth(false);
    // The drop-down names are aliases, so SetDropDownAutoWidth writes PopupAutoSize.
    EXPECT_FALSE(p.PopupAutoSize);
    p.SetDropDownSizeable(true);
    EXPECT_TRUE(p.PopupSizeable());
    p.SetDropDownWidth(230);
    EXPECT_EQ(p.PopupWidth(), 230);
    p.Items()->Add("b");
    p.Items()->Add("a");
    // Items and LookupItems show the same two strings.
    EXPECT_EQ(p.LookupItems()->Count(), 2);
    p.SetSorted(true);
    EXPECT_TRUE(p.LookupItemsSorted());
    // Once the list is sorted, "a" comes first even though it was added second.
    EXPECT_EQ(p.LookupItems()->Strings(0), "a");
    // The page of the lookup keys is the rows shown.
    p.SetDropDownRows(3);
    EXPECT_EQ(p.GetLookupPageSize(), 3);
    // The combo box always searches its items, masked or not.
    EXPECT_TRUE(p.UsesLookupData());
    EXPECT_EQ(p.LookupDataClass(), TcxComboBoxLookupData::StaticClass());
    EXPECT_EQ(p.PopupWindowClass(), TcxComboBoxPopupWindow::StaticClass());
}

TEST(ComboBoxProperties, SettersNotifyChangesAndIgnoreRowsBelowOne) {
    TcxComboBoxProperties p;
    // CountNotifications counts change notices raised inside the lambda. 0 and -3 are ignored, and
    // 8 equals the default, so none of the three calls raises a notice.
    EXPECT_EQ(CountNotifications(p, [&] {
                  p.SetDropDownRows(0);
                  p.SetDropDownRows(-3);
                  p.SetDropDownRows(8);
              }),
              0);
    EXPECT_EQ(p.DropDownRows(), 8);
    EXPECT_EQ(CountNotifications(p, [&] { p.SetDropDownRows(1); }), 1);
    EXPECT_EQ(p.DropDownRows(), 1);
    EXPECT_EQ(CountNotifications(p, [&] {
                  p.SetItemHeight(20);
                  // Setting the same value again raises no second notice.
                  p.SetItemHeight(20);
              }),
              1);
    EXPECT_EQ(CountNotifications(p, [&] {
                  p.SetDropDownListStyle(lsFixedList);
                  p.SetDropDownListStyle(lsFixedList);
              }),
              1);
}

TEST(ComboBoxProperties, AssignCopiesTheListSettingsAndBothEvents) {
    TcxComboBoxProperties source;
    source.SetDropDownListStyle(lsEditFixedList);
    source.SetDropDownRows(12);
    source.SetItemHeight(22);
    source.Revertable = true;
    source.Items()->Add("x");
    int drawn = 0, measured = 0;
    source.OnDrawItem = [&](TcxCustomEdit*, TcxCanvas*, int, const TRect&, TOwnerDrawState) { ++drawn; };
    source.OnMeasureItem = [&](TWinControl*, int, int&) { ++measured; };

    TcxComboBoxProperties target;
    // Assign copies several settings but raises only one notice.
    EXPECT_EQ(CountNotifications(target, [&] { target.Assign(&source); }), 1);
    EXPECT_EQ(target.DropDownListStyle(), lsEditFixedList);
    EXPECT_EQ(target.DropDownRows(), 12);
    EXPECT_EQ(target.ItemHeight(), 22);
    EXPECT_TRUE(target.Revertable);
    EXPECT_EQ(target.Items()->Count(), 1);
    ASSERT_TRUE(target.OnDrawItem);
    ASSERT_TRUE(target.OnMeasureItem);
    int height = 0;
    // Calling the copied handlers raises the source's counters, which shows that both events were
    // copied as callables.
    target.OnMeasureItem(nullptr, 0, height);
    target.OnDrawItem(nullptr, nullptr, 0, TRect{}, TOwnerDrawState{});
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(measured, 1);
}

TEST(ComboBoxProperties, RegisteredWithItsDescriptionAndFilterHelper) {
    TcxRegisteredClasses* list = GetEditPropertiesClassList();
    const int index = list->IndexOfClass(TcxComboBoxProperties::StaticClass());
    // IndexOfClass gives a negative index when the class is missing, and ASSERT stops the test
    // there.
    ASSERT_GE(index, 0);
    EXPECT_EQ(list->GetDescription(index), "ComboBox");
    TcxCustomFilterEditHelperClass helper = GetFilterEditsController()->FindHelper(TcxComboBoxProperties::StaticClass());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->FilterEditorClass(), TcxComboBox::StaticClass());
    // The same unit registers the popup edit, which has no filter helper of its own.
    const int popupIndex = list->IndexOfClass(TcxPopupEditProperties::StaticClass());
    ASSERT_GE(popupIndex, 0);
    EXPECT_EQ(list->GetDescription(popupIndex), "PopupEdit");
}

TEST(ComboBoxProperties, FilterPreparationGivesAPlainFreeTextList) {
    TcxComboBoxProperties source;
    source.SetDropDownRows(3);
    source.SetDropDownListStyle(lsFixedList);
    source.Revertable = true;
    source.SetPopupAlignment(taRightJustify);
    TBitmap glyph;
    glyph.SetSize(8, 8);
    source.SetButtonGlyph(&glyph);
    source.Items()->Add("one");

    TcxComboBoxProperties filter;
    TcxCustomFilterEditHelperClass helper = FilterEditHelperClass<TcxFilterComboBoxHelper>();
    EXPECT_TRUE(helper->KeepsButtons());
    // The third argument passes KeepsButtons, which is true, so the button survives the
    // preparation.
    helper->SetUpFilterProperties(&filter, &source, helper->KeepsButtons());
    // The drop-down button stays, a plain down arrow.
    ASSERT_EQ(filter.Buttons()->Count(), 1);
    EXPECT_EQ(filter.Buttons()->GetItem(0)->Kind(), bkDown);
    // The preparation sets the rows back to 8, forces lsEditList, turns off ImmediateDropDown and
    // Revertable, and restores left alignment. It keeps the items.
    EXPECT_EQ(filter.DropDownRows(), 8);
    EXPECT_EQ(filter.DropDownListStyle(), lsEditList);
    EXPECT_FALSE(filter.ImmediateDropDown);
    EXPECT_EQ(filter.PopupAlignment(), taLeftJustify);
    EXPECT_FALSE(filter.Revertable);
    TBitmap* kept = filter.ButtonGlyph();
    // This passes when no glyph is left or the one left is empty.
    EXPECT_TRUE(!kept || kept->Empty());
    EXPECT_EQ(filter.Items()->Count(), 1);
}

} // namespace
