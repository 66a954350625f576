// The platform list box's item data: kept by the window (LB_GETITEMDATA/LB_SETITEMDATA) and beside
// it, following its item through insertions, deletions, new texts, exchanges and a new window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/ListBox.h"
#include "tests/platform/FormFixture.h"

namespace {

// Each test starts from a list box with the items a, b and c, created with the fixture's form as
// owner and parent; the first test checks that it has no window yet at this point.
class ListBoxItemData : public TFormFixture {
protected:
    void SetUp() override {
        TFormFixture::SetUp();
        list = new TListBox(form);
        list->SetBounds(10, 10, 120, 100);
        list->SetParent(form);
        for (const char* item : {"a", "b", "c"})
            list->Items().Add(item);
    }
    // The data of every item as the list answers it, and as its window does.
    std::vector<LONG_PTR> Data() {
        std::vector<LONG_PTR> data;
        // Reads through GetItemData only, so before a window exists the answers come from the data
        // kept beside it.
        for (int i = 0; i < list->Items().Count(); ++i) data.push_back(list->GetItemData(i));
        return data;
    }
    std::vector<LONG_PTR> WindowData() {
        std::vector<LONG_PTR> data;
        // Asks the window itself, so calling this creates the list's window if it has none.
        const int count = static_cast<int>(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            data.push_back(SendMessageA(list->Handle(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        return data;
    }
    AnsiString WindowText(int index) {
        // The buffer is zeroed and 64 chars long; the items read here are one letter, so
        // LB_GETTEXT always fits.
        char buffer[64] = {};
        SendMessageA(list->Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    TListBox* list = nullptr;
};

using TData = std::vector<LONG_PTR>;

TEST_F(ListBoxItemData, DataFollowsItsItemThroughEveryChange) {
    // A value wider than 32 bits where pointers are.
    const LONG_PTR wide = sizeof(LONG_PTR) > 4 ? static_cast<LONG_PTR>(0x123456789LL) : static_cast<LONG_PTR>(0x7654321);
    // The same sequence runs first with the data kept beside the list only, then again after a
    // window is made.
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "window" : "no window yet");
        if (withWindow) list->Handle();
        EXPECT_EQ(list->HandleAllocated(), withWindow);
        // Clearing and adding again drops the data left by the first pass, so the sequence starts
        // from zeros both times.
        list->Items().Clear();
        for (const char* item : {"a", "b", "c"}) list->Items().Add(item);

        EXPECT_EQ(Data(), (TData{0, 0, 0}));
        list->SetItemData(0, 10);
        list->SetItemData(1, wide);
        // An object set on an item is its item data: the next check reads the list's own pointer
        // back as a number.
        list->Items().SetObjects(2, list);
        EXPECT_EQ(Data(), (TData{10, wide, reinterpret_cast<LONG_PTR>(list)}));
        EXPECT_EQ(list->Items().Objects(2), list);
        list->Items().SetObjects(2, nullptr);
        list->SetItemData(2, 30);

        // Texts go from a, b, c to a, x, b, c here, and the data follows each item's place.
        list->Items().Insert(1, "x"); // a new item has none
        EXPECT_EQ(Data(), (TData{10, 0, wide, 30}));
        list->Items().Delete(0);
        EXPECT_EQ(Data(), (TData{0, wide, 30}));
        list->Items().SetStrings(1, "B"); // a new text keeps it
        EXPECT_EQ(Data(), (TData{0, wide, 30}));
        EXPECT_EQ(list->Items()[1], "B");
        list->Items().Exchange(0, 2);
        EXPECT_EQ(Data(), (TData{30, wide, 0}));
        list->Items().Move(0, 2);
        EXPECT_EQ(Data(), (TData{wide, 0, 30}));
        // The integer 40 travels as the object pointer and comes back as item data 40.
        list->Items().AddObject("d", reinterpret_cast<TObject*>(static_cast<LONG_PTR>(40)));
        EXPECT_EQ(Data(), (TData{wide, 0, 30, 40}));

        // The window, made now (with the form's) or already there, holds the same, once.
        EXPECT_EQ(WindowData(), Data());
        // The window holds the texts in the same order as the data, so each value stays beside its
        // item.
        EXPECT_EQ(WindowText(0), "B");
        EXPECT_EQ(WindowText(1), "x");
    }
}

TEST_F(ListBoxItemData, ANewWindowKeepsTheDataEvenWhatTheOldWindowWasToldDirectly) {
    list->Handle();
    list->SetItemData(0, 5);
    // This value goes straight to the window, past the list, and must still survive the window
    // being made again.
    SendMessageA(list->Handle(), LB_SETITEMDATA, 2, 77);
    list->SetItemIndex(2);
    const HWND before = list->Handle();
    // The check on the next lines proves a new window: the handle differs.
    list->SetBorderStyle(bsNone); // recreates the window
    const HWND after = list->Handle();
    EXPECT_NE(after, before);
    EXPECT_EQ(Data(), (TData{5, 0, 77}));
    EXPECT_EQ(WindowData(), (TData{5, 0, 77}));
    // The selection is carried over to the new window along with the data.
    EXPECT_EQ(list->ItemIndex(), 2);
}

// The refused calls run with and without a window; data set on item 1 must come out untouched
// after them.
TEST_F(ListBoxItemData, BadIndexesAndVirtualListsAreRefusedAndChangeNothing) {
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "window" : "no window");
        if (withWindow) list->Handle();
        list->SetItemData(1, 9);
        // -1 is below the range, 3 is one past the last of three items, 100 far past it.
        for (int index : {-1, 3, 100}) {
            EXPECT_THROW(list->GetItemData(index), EListError) << index;
            EXPECT_THROW(list->SetItemData(index, 1), EListError) << index;
            EXPECT_THROW(list->Items().Objects(index), EListError) << index;
        }
        EXPECT_EQ(Data(), (TData{0, 9, 0}));
    }
    // A virtual list holds no items of its own: reading data gives 0, setting it throws, and the
    // count stays 3.
    TListBox virtualList(form);
    virtualList.SetStyle(lbVirtual);
    virtualList.SetParent(form);
    virtualList.SetCount(3);
    virtualList.Handle();
    EXPECT_EQ(virtualList.GetItemData(1), 0);
    EXPECT_THROW(virtualList.SetItemData(1, 5), EListError);
    EXPECT_EQ(virtualList.Count(), 3);
}

} // namespace
