// The drop-down editor with lookup data, on a real combo box on a form: the fixed list's native
// look while closed, the lookup told when the popup opens and when it closed, the search of the
// text before the caret when a focus-taking popup opens, and when ImmediatePost posts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/ThemeSeam.h"
#include "ui/editors/ComboBox.h"

namespace {

std::vector<std::string>& LookupLog() {
    static std::vector<std::string> log;
    return log;
}

// The combo box's lookup, noting the popup's hand-offs.
class TNotedLookupData : public TcxComboBoxLookupData {
public:
    VZ_CLASS(TNotedLookupData, TcxComboBoxLookupData)
    using TcxComboBoxLookupData::TcxComboBoxLookupData;
    void PopupOpening() override {
        LookupLog().push_back("lookup opens");
        TcxComboBoxLookupData::PopupOpening();
    }
    void PopupClosed() override {
        LookupLog().push_back("lookup closed");
        TcxComboBoxLookupData::PopupClosed();
    }
};

class TLookupComboProperties : public TcxComboBoxProperties {
public:
    VZ_CLASS(TLookupComboProperties, TcxComboBoxProperties)
    using TcxComboBoxProperties::TcxComboBoxProperties;
    bool postsOnCloseUp = false;
    bool takesFocus = false;
    bool PostsOnCloseUp() override { return postsOnCloseUp; }
    bool PopupTakesFocus() override { return takesFocus; }
    TClass LookupDataClass() override { return TNotedLookupData::StaticClass(); }
};

class TLookupCombo : public TcxComboBox {
public:
    VZ_CLASS(TLookupCombo, TcxComboBox)
    using TcxComboBox::TcxComboBox;
    TLookupComboProperties* Props() { return static_cast<TLookupComboProperties*>(ActiveProperties()); }

protected:
    TClass PropertiesClass() override { return TLookupComboProperties::StaticClass(); }
};

// What a one-shot timer does (from inside a popup's own loop too).
std::function<void()>& LaterAction() {
    static std::function<void()> action;
    return action;
}
void CALLBACK RunLaterAction(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (auto action = std::move(LaterAction())) action();
    LaterAction() = nullptr;
}

// Closes every open popup: the watchdog of a popup that runs its own loop, and the tests' end.
void CloseAllPopups() {
    while (OpenPopupCount() > 0)
        OpenPopup(OpenPopupCount() - 1)->ClosePopup();
}
void CALLBACK CloseAllPopupsLater(HWND, UINT, UINT_PTR, DWORD) {
    CloseAllPopups();
}

class DropDownLookupWindow : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TLookupCombo> combo;
    std::unique_ptr<TcxTextEdit> other; // takes the focus away
    std::vector<std::string> errors;
    TCursorAt cursor{TPoint{-200, -200}};

    std::unique_ptr<TcxCustomEditData> editData;

    void SetUp() override {
        LookupLog().clear();
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
        other = TcxCustomEdit::CreateWithMode<TcxTextEdit>(nullptr, false);
        other->SetBounds(10, 300, 150, 24);
        other->SetParent(&form);
        other->Handle();
        Make(false);
    }
    // A combo box of five fruits, focused; an inplace one is activated as a host would.
    void Make(bool inplace) {
        CloseAllPopups();
        combo.reset();
        editData.reset();
        combo = TcxCustomEdit::CreateWithMode<TLookupCombo>(nullptr, inplace);
        combo->SetBounds(10, 10, 150, 24);
        for (const char* item : {"apple", "banana", "cherry", "date", "elder"})
            combo->Properties()->Items()->Add(item);
        combo->SetParent(&form);
        combo->Handle();
        if (inplace) {
            TcxCustomEditData* data = nullptr;
            combo->ActivateInplace(data);
            editData.reset(data);
        }
        Focus();
    }
    void TearDown() override {
        CloseAllPopups();
        PumpMessages();
        if (combo) {
            EXPECT_EQ(combo->ModifiedStateDepth(), 0);
        }
        combo.reset();
        editData.reset();
        other.reset();
        Application->OnException = nullptr;
    }
    void Focus() {
        combo->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    HWND Inner() { return combo->InnerTextEditControl()->Handle(); }
    void Key(WORD key) {
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        if (key == VK_RETURN) SendMessageA(Inner(), WM_CHAR, '\r', 1);
        if (key == VK_ESCAPE) SendMessageA(Inner(), WM_CHAR, 27, 1);
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
        PumpMessages();
    }
    // Opens the list, moves the highlight down by downs rows and takes it with Enter.
    void PickByKeys(int downs) {
        Key(VK_F4);
        ASSERT_TRUE(combo->DroppedDown());
        for (int i = 0; i < downs; ++i)
            Key(VK_DOWN);
        Key(VK_RETURN);
        EXPECT_FALSE(combo->DroppedDown());
    }
    // The native state the editor's frame is drawn in, laid out for the cursor at p (client).
    int NativeStateAt(TPoint p) {
        combo->RefreshAtPoint(p, 0, {}, false);
        return combo->EditViewInfo()->ThemeState;
    }
};

// --- the fixed list's native look ------------------------------------------------------------------

TEST_F(DropDownLookupWindow, AClosedFixedListShowsHotOrNormalInsteadOfTheFocusedLook) {
    TScopedThemeSeam theme(true, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", L"NormalColor");
    combo->Style()->LookAndFeel().SetNativeStyle(true);
    const int focusedLook = IsDwmCompositionEnabled() ? 3 : 5;
    const TPoint over{20, 10}, away{-50, -50};
    struct Case {
        const char* name;
        TcxEditDropDownListStyle style;
        bool focused, open;
        TPoint at;
        int state;
    } cases[] = {
        {"fixed list, focused, mouse away", lsFixedList, true, false, away, 1},
        {"fixed list, focused, mouse over", lsFixedList, true, false, over, 2},
        {"fixed list, focused, open", lsFixedList, true, true, away, focusedLook},
        {"fixed list, not focused, mouse over", lsFixedList, false, false, over, 2},
        {"fixed list, not focused, mouse away", lsFixedList, false, false, away, 1},
        {"edit list, focused, mouse away", lsEditList, true, false, away, focusedLook},
        {"edit list, focused, mouse over", lsEditList, true, false, over, focusedLook},
        {"edit fixed list, focused, mouse away", lsEditFixedList, true, false, away, focusedLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->Properties()->SetDropDownListStyle(c.style);
        if (c.focused)
            Focus();
        else {
            other->InnerTextEditControl()->SetFocus();
            PumpMessages();
        }
        if (c.open) {
            Key(VK_F4);
            ASSERT_TRUE(combo->DroppedDown());
        }
        EXPECT_EQ(NativeStateAt(c.at), c.state);
        CloseAllPopups();
        PumpMessages();
    }
    // A disabled or read-only fixed list keeps its own look.
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    Focus();
    combo->Properties()->SetReadOnly(true);
    EXPECT_EQ(NativeStateAt(over), 6);
    combo->Properties()->SetReadOnly(false);
    combo->SetEnabled(false);
    EXPECT_EQ(NativeStateAt(over), 4);
}

// --- the lookup told of the popup ------------------------------------------------------------------

TEST_F(DropDownLookupWindow, TheLookupHearsOfTheOpeningAfterOnInitPopupAndOfTheClosingBeforeCloseUp) {
    auto& log = LookupLog();
    TLookupComboProperties* p = combo->Props();
    int initCalls = 0;
    p->OnInitPopup = [&](TObject*) {
        log.push_back("init");
        if (++initCalls == 1) throw Exception("init refused");
    };
    p->OnPopup = [&](TObject*) { log.push_back("popup"); };
    p->OnFinalizePopup = [&](TObject*) { log.push_back("final"); };
    p->OnCloseUp = [&](TObject*) { log.push_back("closeup"); };
    // An OnInitPopup that raises: the lookup hears nothing, the popup stays closed.
    Key(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "init refused");
    EXPECT_EQ(log, (std::vector<std::string>{"init"}));
    log.clear();
    Key(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    Key(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(log, (std::vector<std::string>{"init", "lookup opens", "popup", "lookup closed", "final", "closeup"}));
    // Nothing can drop down without items: opened and finalized at once, the lookup told both.
    combo->Properties()->Items()->Clear();
    log.clear();
    Key(VK_F4);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(log, (std::vector<std::string>{"init", "lookup opens", "lookup closed", "final"}));
}

TEST_F(DropDownLookupWindow, ACancelledHighlightIsNoStartingPointForTheNextMove) {
    struct Case {
        const char* name;
        WORD closeKey;
        int keyAfterClose; // the current item once closed
        const char* textAfterDown;
    } cases[] = {
        // Escape: the highlight goes back to the current item, so Down starts from there.
        {"escape", VK_ESCAPE, 0, "banana"},
        // Enter takes the highlight, which stays where it is.
        {"enter", VK_RETURN, 2, "date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        combo->SetItemIndexValue(0);
        EXPECT_EQ(combo->Text(), "apple");
        Key(VK_F4);
        ASSERT_TRUE(combo->DroppedDown());
        Key(VK_DOWN);
        Key(VK_DOWN);
        EXPECT_EQ(combo->ListBox()->ItemIndex(), 2);
        Key(c.closeKey);
        ASSERT_FALSE(combo->DroppedDown());
        EXPECT_EQ(combo->ItemIndex(), c.keyAfterClose);
        EXPECT_EQ(combo->ComboLookupData()->ItemIndex(), c.keyAfterClose);
        EXPECT_EQ(combo->ListBox()->ItemIndex(), c.keyAfterClose);
        // Closed, Down moves the current item from the current item.
        Key(VK_DOWN);
        EXPECT_EQ(combo->Text(), c.textAfterDown);
    }
}

// --- the search when a focus-taking popup opens ------------------------------------------------------

TEST_F(DropDownLookupWindow, AFocusTakingPopupOpenedByTypingFindsTheTextBeforeTheCaret) {
    struct Case {
        const char* name;
        bool immediateDropDown, takesFocus, typing;
        int key; // the current item once shown
    } cases[] = {
        {"all set", true, true, true, 2},
        {"not typing", true, true, false, -1},
        {"no immediate drop-down", false, true, true, -1},
        {"popup keeps no focus", true, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLookupComboProperties* p = combo->Props();
        p->ImmediateDropDown = c.immediateDropDown;
        p->takesFocus = c.takesFocus;
        // "che" before the caret, more after it: only the part before the caret is searched.
        combo->SetText("chex");
        combo->SetSelStart(3);
        ASSERT_EQ(combo->ComboLookupData()->CurrentKey(), -1);
        int keyShown = -100;
        bool shown = false;
        // A popup that takes the focus runs its own loop inside the open request: a timer looks at
        // it from there once the popup events are through, and closes it. A watchdog closes it
        // should anything go wrong.
        LaterAction() = [&] {
            keyShown = combo->ComboLookupData()->CurrentKey();
            CloseAllPopups();
        };
        p->OnPopup = [&](TObject*) {
            shown = true;
            SetTimer(nullptr, 0, 1, RunLaterAction);
        };
        // Both bounds only end a wait for a popup that never shows.
        const UINT_PTR watchdog = SetTimer(nullptr, 0, 15000, CloseAllPopupsLater);
        // The open request runs while the typing goes on.
        combo->SetUserInput(c.typing);
        combo->SetDroppedDown(true);
        const DWORD start = GetTickCount();
        while (keyShown == -100 && GetTickCount() - start < 16000) {
            PumpMessages();
            Sleep(2);
        }
        combo->SetUserInput(false);
        KillTimer(nullptr, watchdog);
        ASSERT_TRUE(shown);
        EXPECT_EQ(keyShown, c.key);
        EXPECT_EQ(combo->Text(), "chex");
        p->OnPopup = nullptr;
        combo->SetText("");
        combo->ComboLookupData()->SetCurrentKey(-1);
        Focus();
    }
    EXPECT_TRUE(errors.empty());
}

// --- ImmediatePost: while closing or after closing -----------------------------------------------------

TEST_F(DropDownLookupWindow, ImmediatePostPostsWhileClosingOrAfterByPostsOnCloseUp) {
    struct Case {
        const char* name;
        bool immediatePost, postsOnCloseUp;
        std::vector<std::string> log;
    } cases[] = {
        {"posted while closing", true, false, {"post banana open", "closeup"}},
        {"posted after closing", true, true, {"closeup", "post banana closed"}},
        {"not posted", false, false, {"closeup"}},
        {"not posted after closing either", false, true, {"closeup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(true);
        TLookupComboProperties* p = combo->Props();
        p->postsOnCloseUp = c.postsOnCloseUp;
        p->ImmediatePost = c.immediatePost;
        std::vector<std::string> log;
        combo->HostPostHandler = [&](TObject*) {
            log.push_back("post " + combo->Text() + (combo->PopupWindow()->IsOpen() ? " open" : " closed"));
        };
        p->OnCloseUp = [&](TObject*) { log.push_back("closeup"); };
        PickByKeys(2);
        EXPECT_EQ(combo->Text(), "banana");
        EXPECT_EQ(log, c.log);
        // Closed without a change of item: nothing to post.
        log.clear();
        Key(VK_F4);
        Key(VK_ESCAPE);
        EXPECT_EQ(log, (std::vector<std::string>{"closeup"}));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(DropDownLookupWindow, AValidationErrorAfterClosingKeepsTheValueAndClosesCleanly) {
    Make(true);
    TLookupComboProperties* p = combo->Props();
    p->postsOnCloseUp = true;
    p->ImmediatePost = true;
    p->OnValidate = [](TObject*, Variant& value, AnsiString& text, bool& error) {
        error = value.AsAnsiString() == "banana";
        if (error) text = "No bananas";
    };
    std::vector<std::string> log;
    combo->HostPostHandler = [&](TObject*) { log.push_back("post " + combo->Text()); };
    p->OnCloseUp = [&](TObject*) { log.push_back("closeup"); };
    PickByKeys(2);
    // Closed all the way, the events told, the error reported, and nothing posted or lost.
    EXPECT_FALSE(IsWindowVisible(combo->PopupWindow()->Handle()));
    EXPECT_EQ(OpenPopupCount(), 0);
    EXPECT_FALSE(combo->PopupInitialized());
    EXPECT_EQ(log, (std::vector<std::string>{"closeup"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "No bananas");
    EXPECT_EQ(combo->Text(), "banana");
    EXPECT_TRUE(combo->Modified());
    EXPECT_NE(GetCapture(), combo->PopupWindow()->Handle());
    // A valid item next time is posted after closing.
    errors.clear();
    log.clear();
    PickByKeys(1);
    EXPECT_EQ(log, (std::vector<std::string>{"closeup", "post cherry"}));
    EXPECT_TRUE(errors.empty());
}

} // namespace
