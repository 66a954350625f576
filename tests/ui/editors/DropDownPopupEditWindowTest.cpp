// The popup edit on a real form: its popup takes the focus and runs its own loop, so each test
// acts from OnPopup while the popup is open (a watchdog timer closes it should anything hang).
// The control named by PopupControl is borrowed into the popup and given back afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/editors/DropDownTestEditor.h"
#include "ui/editors/PopupEdit.h"

namespace {

class PopupEditWindowTest : public testing::Test {
public:
    THostForm form;
    TPanel* host = new TPanel(&form);   // where the popup control lives
    TPanel* holder = new TPanel(&form); // where the editor lives
    TPanel* content = nullptr;
    std::unique_ptr<TcxPopupEdit> edit;
    std::vector<std::string> errors;
    std::vector<std::string> log;
    std::function<void()> whileOpen;

    void SetUp() override {
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        host->SetBounds(250, 10, 200, 200);
        host->SetParent(&form);
        holder->SetBounds(0, 0, 240, 100);
        holder->SetParent(&form);
        content = new TPanel(host);
        content->SetBounds(5, 6, 150, 90);
        content->SetParent(host);
        // Hidden, it holds no side of the host: it stays where it was put.
        content->SetVisible(false);
        content->SetAlign(alTop);
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
        edit = TcxCustomEdit::CreateWithMode<TcxPopupEdit>(nullptr, false);
        edit->SetBounds(10, 10, 150, 24);
        edit->SetParent(holder);
        edit->Handle();
        TcxPopupEditProperties* p = edit->Properties();
        p->SetPopupControl(content);
        p->OnPopup = [this](TObject*) {
            log.push_back("popup");
            if (whileOpen) whileOpen();
        };
        p->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
        edit->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    void TearDown() override {
        CloseEveryPopup(nullptr, 0, 0, 0);
        PumpMessages();
        edit.reset();
        whileOpen = nullptr;
        Application->OnException = nullptr;
    }
    HWND Inner() { return edit->InnerTextEditControl()->Handle(); }
    // F4, then whatever the popup's loop runs until it closes.
    void DropDown() {
        const UINT_PTR timer = SetTimer(nullptr, 0, 5000, &CloseEveryPopup);
        SendMessageA(Inner(), WM_KEYDOWN, VK_F4, 1);
        PumpMessages();
        KillTimer(nullptr, timer);
        PumpMessages();
    }
};

TEST_F(PopupEditWindowTest, ACircularReferenceRaisesAndOpensNothing) {
    auto form2 = std::make_unique<THostForm>();
    TControl* const candidates[] = {edit.get(), holder, &form, edit->PopupWindow()};
    for (TControl* control : candidates) {
        SCOPED_TRACE(control->ClassName().c_str());
        errors.clear();
        log.clear();
        edit->Properties()->SetPopupControl(control);
        DropDown();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Circular referencing is not allowed");
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_FALSE(edit->PopupInitialized());
        EXPECT_TRUE(log.empty());
    }
    // The editor's parent's sibling is no reference to the editor.
    edit->Properties()->SetPopupControl(content);
    errors.clear();
    whileOpen = [this] { edit->CloseUp(crOther); };
    DropDown();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
}

TEST_F(PopupEditWindowTest, TheControlIsBorrowedAtItsSizePlusBordersAndGivenBackAsItWas) {
    struct Case {
        int width, height;
    } cases[] = {{150, 90}, {40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        content->SetBounds(5, 6, c.width, c.height);
        TRect inside{}, window{};
        bool shown = false, parentIsPopup = false;
        TAlign align = alNone;
        int border = 0;
        whileOpen = [&] {
            border = edit->PopupWindow()->PopupViewInfo().GetBorderExtent();
            parentIsPopup = content->Parent() == edit->PopupWindow();
            shown = content->Visible();
            align = content->Align();
            inside = content->BoundsRect();
            window = edit->PopupWindow()->BoundsRect();
            edit->CloseUp(crOther);
        };
        DropDown();
        EXPECT_TRUE(parentIsPopup);
        EXPECT_TRUE(shown);
        EXPECT_EQ(align, alClient);
        // At least 100 by 100 while sizeable (the default).
        const int w = std::max(c.width + 2 * border, 100), h = std::max(c.height + 2 * border, 100);
        EXPECT_EQ(window.right - window.left, w);
        EXPECT_EQ(window.bottom - window.top, h);
        EXPECT_EQ(inside, Rect(border, border, w - border, h - border));
        EXPECT_EQ(content->Parent(), host);
        EXPECT_EQ(content->Align(), alTop);
        EXPECT_EQ(content->BoundsRect(), Rect(5, 6, 5 + c.width, 6 + c.height));
        EXPECT_FALSE(content->Visible());
        EXPECT_EQ(edit->BorrowedControl(), nullptr);
    }
}

TEST_F(PopupEditWindowTest, ABorderedFormComesBackWithItsBorderStyle) {
    TForm* floating = new TForm(&form);
    floating->SetBorderStyle(bsSizeToolWin);
    floating->SetBounds(400, 300, 160, 110);
    edit->Properties()->SetPopupControl(floating);
    TFormBorderStyle inside = bsSizeToolWin;
    whileOpen = [&] {
        inside = floating->BorderStyle();
        edit->CloseUp(crOther);
    };
    DropDown();
    EXPECT_EQ(inside, bsNone);
    EXPECT_EQ(floating->BorderStyle(), bsSizeToolWin);
    EXPECT_EQ(floating->Parent(), nullptr);
    EXPECT_EQ(floating->BoundsRect(), Rect(400, 300, 560, 410));
    EXPECT_FALSE(floating->Visible());
}

TEST_F(PopupEditWindowTest, ADestroyedPopupControlLeavesAnInertButton) {
    delete content;
    content = nullptr;
    EXPECT_EQ(edit->Properties()->PopupControl(), nullptr);
    DropDown();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PopupEditWindowTest, RequestCloseClosesWithTheReasonGiven) {
    whileOpen = [this] { edit->RequestClose(crAccept); };
    DropDown();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->CloseReason(), crAccept);
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
    EXPECT_EQ(content->Parent(), host);
}

TEST_F(PopupEditWindowTest, WhatChangesWhileOpenDoesNotMisleadTheGiveBack) {
    // Another control named while open: the borrowed one goes back, the new one stays put.
    TPanel* second = new TPanel(host);
    second->SetBounds(0, 120, 50, 50);
    second->SetParent(host);
    whileOpen = [&] {
        edit->Properties()->SetPopupControl(second);
        edit->CloseUp(crOther);
    };
    DropDown();
    EXPECT_EQ(content->Parent(), host);
    EXPECT_EQ(content->BoundsRect(), Rect(5, 6, 155, 96));
    EXPECT_EQ(second->Parent(), host);
    EXPECT_EQ(second->BoundsRect(), Rect(0, 120, 50, 170));

    // The borrowed control destroyed while open: nothing is given back, the name is cleared.
    edit->Properties()->SetPopupControl(content);
    whileOpen = [&] {
        delete content;
        content = nullptr;
        edit->CloseUp(crOther);
    };
    DropDown();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(edit->Properties()->PopupControl(), nullptr);
    EXPECT_EQ(edit->BorrowedControl(), nullptr);

    // The saved parent destroyed while open: the control comes back hidden and without parent.
    TPanel* orphanHost = new TPanel(&form);
    orphanHost->SetBounds(250, 250, 100, 100);
    orphanHost->SetParent(&form);
    std::unique_ptr<TPanel> orphan = std::make_unique<TPanel>(nullptr);
    orphan->SetBounds(1, 2, 60, 40);
    orphan->SetParent(orphanHost);
    edit->Properties()->SetPopupControl(orphan.get());
    whileOpen = [&] {
        delete orphanHost;
        edit->CloseUp(crOther);
    };
    DropDown();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(orphan->Parent(), nullptr);
    EXPECT_FALSE(orphan->Visible());
    EXPECT_EQ(orphan->BoundsRect(), Rect(1, 2, 61, 42));
    edit->Properties()->SetPopupControl(nullptr);
}

TEST_F(PopupEditWindowTest, AChineseCharacterTypedIntoTheClosedEditorArrivesWholeInThePopup) {
    auto target = TcxCustomEdit::CreateWithMode<TcxTextEdit>(nullptr, false);
    target->SetBounds(0, 0, 150, 24);
    target->SetParent(host);
    edit->Properties()->SetPopupControl(target.get());
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000, &CloseEveryPopup);
    // "中" (0xD6 0xD0): the lead byte opens the popup, both go to its focused edit box.
    SendMessageA(Inner(), WM_CHAR, 0xD6, 1);
    SendMessageA(Inner(), WM_CHAR, 0xD0, 1);
    PostMessageA(edit->PopupWindow()->Handle(), CM_CLOSEPOPUPWINDOW, 0, 0);
    PumpMessages();
    KillTimer(nullptr, timer);
    EXPECT_EQ(target->Text(), "\xD6\xD0");
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(target->Parent(), host);
    edit->Properties()->SetPopupControl(nullptr);
}

std::unique_ptr<TcxPopupEdit>* editToFree = nullptr;

void CALLBACK FreeTheEditor(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    editToFree->reset();
}

TEST_F(PopupEditWindowTest, TheEditorGoingAwayWhileOpenGivesTheControlBack) {
    // Freed from a timer inside the popup's loop, as a handler of the form might.
    editToFree = &edit;
    UINT_PTR timer = 0;
    whileOpen = [&] {
        timer = SetTimer(nullptr, 0, 10, FreeTheEditor);
    };
    DropDown();
    editToFree = nullptr;
    EXPECT_EQ(edit, nullptr);
    EXPECT_EQ(OpenPopupCount(), 0);
    EXPECT_EQ(content->Parent(), host);
    EXPECT_EQ(content->Align(), alTop);
    EXPECT_FALSE(content->Visible());
    EXPECT_TRUE(errors.empty());
}

} // namespace
