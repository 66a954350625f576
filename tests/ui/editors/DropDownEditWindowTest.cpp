// The drop-down editor on a real form with a small concrete editor whose popup holds a panel of a
// fixed size: the life cycle through real key messages, the popup's size and place by the work
// area, its region, the close button, resizing by the mouse (SendInput) and double-byte typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/KeyHeld.h"
#include "tests/ui/core/MouseInput.h"
#include "tests/ui/editors/DropDownTestEditor.h"
#include "ui/editors/DropDownEdit.h"
#include "ui/editors/framework/EditRepository.h"

namespace {

// A repository item whose editors are test drop-down editors.
class TTestDropDownItem : public TcxEditRepositoryItem {
public:
    VZ_CLASS(TTestDropDownItem, TcxEditRepositoryItem)
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TClass GetPropertiesClass() const override { return TTestDropDownProperties::StaticClass(); }
};

// This is a function-local static shared by the fixture and WorkAreaSource, so a test shrinks the
// popup's work area by assigning to it. SetUp resets it to the full screen before every test.
TRect& WorkArea() {
    static TRect area;
    return area;
}
// The point is ignored: every work-area query gets the same rectangle, whatever monitor the popup
// is placed on.
TRect WorkAreaSource(TPoint) { return WorkArea(); }

// Each test gets a shown, active form with a test drop-down editor at (10,10)-(160,34) that holds
// the focus. It also gets a second editor further down to move the focus to. The popup events are
// recorded into log, and exceptions from handlers are collected into errors.
class DropDownEditWindowTest : public testing::Test {
public:
    THostForm form;
    std::unique_ptr<TTestDropDown> edit;
    std::unique_ptr<TcxMaskEdit> other; // takes the focus away
    // Filled by the popup event handlers set in SetUp; Log() joins it for comparison.
    std::vector<std::string> log;
    // Application->OnException stores messages here, so a handler that raises fails a check rather
    // than the run.
    std::vector<std::string> errors;
    // Holds the work-area source that was in place before SetUp; TearDown puts it back.
    TWorkAreaSource savedWorkArea = nullptr;

    void SetUp() override {
        // The rectangle is set before the source is installed, so the first query already sees the
        // full screen.
        WorkArea() = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        savedWorkArea = SetWorkAreaSource(&WorkAreaSource);
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        // The form is shown, activated and pumped before any editor exists, so the later SetFocus
        // calls land in an active window.
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
        edit = MakeTestDropDown(&form, Rect(10, 10, 160, 34));
        // The false here is the same argument that the inplace test passes as true, so this editor
        // is a plain one.
        other = TcxCustomEdit::CreateWithMode<TcxMaskEdit>(nullptr, false);
        other->SetBounds(10, 300, 150, 24);
        other->SetParent(&form);
        // Creates the window now, so Focus(other) can move the focus at once.
        other->Handle();
        TTestDropDownProperties* p = edit->Props();
        p->OnInitPopup = [this](TObject*) { log.push_back("init"); };
        p->OnPopup = [this](TObject*) { log.push_back("popup"); };
        p->OnCloseUp = [this](TObject*) { log.push_back("closeup"); };
        p->OnFinalizePopup = [this](TObject*) { log.push_back("final"); };
        // The reason is logged as its number. For example, the F4 test logs "closed 2" for
        // crDropDownKey.
        p->OnPopupClosed = [this](TObject*, int reason) { log.push_back("closed " + std::to_string(reason)); };
        Focus(edit.get());
    }
    void TearDown() override {
        // Closes from the last open popup backwards until none is left. The pump then lets the
        // close messages run before the editors are destroyed.
        while (OpenPopupCount() > 0)
            OpenPopup(OpenPopupCount() - 1)->ClosePopup();
        PumpMessages();
        edit.reset();
        other.reset();
        // Cleared because the handler captures this fixture, which ends with the test.
        Application->OnException = nullptr;
        SetWorkAreaSource(savedWorkArea);
    }
    void Focus(TcxCustomTextEdit* target) {
        // The focus goes to the inner text control, since that is where the key messages are sent.
        target->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    HWND Inner() { return edit->InnerTextEditControl()->Handle(); }
    // lParam 1 is a repeat count of one. For WM_SYSKEYDOWN, bit 29 (0x20000000) marks Alt as held.
    // The key-up value 0xC0000001 sets bits 30 and 31: the key was down and is being released.
    void Key(WORD key, UINT down = WM_KEYDOWN) {
        SendMessageA(Inner(), down, key, down == WM_SYSKEYDOWN ? 0x20000001 : 1);
        // SendMessageA bypasses TranslateMessage, so the WM_CHAR that a real Escape or Enter would
        // produce is sent by hand between down and up.
        if (key == VK_ESCAPE) SendMessageA(Inner(), WM_CHAR, 27, 1);
        if (key == VK_RETURN) SendMessageA(Inner(), WM_CHAR, '\r', 1);
        SendMessageA(Inner(), down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
        PumpMessages();
    }
    void Type(const AnsiString& chars) {
        // The cast to BYTE keeps bytes above 0x7F from being sign-extended into wParam; this
        // matters for the double-byte tests.
        for (char ch : chars) SendMessageA(Inner(), WM_CHAR, static_cast<BYTE>(ch), 1);
        PumpMessages();
    }
    void Open() {
        // F4 is the drop-down key, as the first test shows with its crDropDownKey reason.
        Key(VK_F4);
        ASSERT_TRUE(edit->DroppedDown());
    }
    TcxCustomEditPopupWindow& Popup() { return *edit->PopupWindow(); }
    TRect EditScreenRect() {
        TRect r = edit->BoundsRect();
        // A null target window maps from the form's client coordinates to screen coordinates.
        MapRectBetweenWindows(form.Handle(), nullptr, r);
        return r;
    }
    TRect PopupScreenRect() {
        RECT r;
        GetWindowRect(Popup().Handle(), &r);
        return r;
    }
    // Joins the entries with ", ". For example, {"init", "popup"} gives "init, popup".
    std::string Log() {
        std::string all;
        for (const std::string& s : log)
            all += (all.empty() ? "" : ", ") + s;
        return all;
    }
};

TEST_F(DropDownEditWindowTest, F4OpensAndF4AgainClosesWithTheDropDownKeyReason) {
    Key(VK_F4);
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_TRUE(edit->PopupInitialized());
    EXPECT_TRUE(IsWindowVisible(Popup().Handle()));
    EXPECT_EQ(Log(), "init, popup");
    log.clear();
    Key(VK_F4);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(Popup().Handle()));
    EXPECT_EQ(edit->CloseReason(), crDropDownKey);
    // Closing runs finalize first, then the closed notice with its reason, then the close-up.
    EXPECT_EQ(Log(), "final, closed 2, closeup");
    EXPECT_TRUE(errors.empty());
}

TEST_F(DropDownEditWindowTest, AltDownAndAltUpToggleThePopup) {
    // Alt is held in the keyboard state for the scope, so Alt+Down and Alt+Up arrive as system
    // keys with Alt down.
    TKeyHeld alt(VK_MENU);
    Key(VK_DOWN, WM_SYSKEYDOWN);
    EXPECT_TRUE(edit->DroppedDown());
    Key(VK_UP, WM_SYSKEYDOWN);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->CloseReason(), crDropDownKey);
}

TEST_F(DropDownEditWindowTest, ClosingReasonsByKeyAndFocus) {
    struct Case {
        const char* name;
        bool postOnTab;
        int expected;
    } cases[] = {
        {"escape", false, crCancel},
        {"enter", false, crAccept},
        {"tab", true, crTab},
        {"focus", false, crOther},
    };
    // Each case focuses the editor again, because the "focus" case leaves the focus on the other
    // editor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the tab case sets PostPopupValueOnTab; its expected reason is crTab.
        edit->Props()->PostPopupValueOnTab = c.postOnTab;
        Focus(edit.get());
        Open();
        log.clear();
        const std::string name = c.name;
        if (name == "escape") Key(VK_ESCAPE);
        if (name == "enter") Key(VK_RETURN);
        if (name == "tab") Key(VK_TAB);
        if (name == "focus") Focus(other.get());
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(edit->CloseReason(), c.expected);
        EXPECT_EQ(Log(), "final, closed " + std::to_string(c.expected) + ", closeup");
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(DropDownEditWindowTest, EscapeThatClosesTheDropDownGoesNoFurther) {
    std::vector<int> chars;
    edit->OnKeyPress = [&](TObject*, char& key) { chars.push_back(static_cast<BYTE>(key)); };
    // With ImmediateDropDown off, typing "ab" leaves the popup closed, so the Escape that follows
    // sees only the F4-opened popup.
    edit->Props()->ImmediateDropDown = false;
    Type("ab");
    ASSERT_FALSE(edit->DroppedDown());
    Key(VK_F4);
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "ab");
    // The Escape that closes the popup never reaches OnKeyPress as character 27.
    EXPECT_EQ(std::count(chars.begin(), chars.end(), 27), 0);
    // Closed, Escape is the text editor's again: it takes back what was typed since the entry.
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(DropDownEditWindowTest, APrintableCharacterOpensWithImmediateDropDown) {
    edit->Props()->ImmediateDropDown = true;
    Type("x");
    EXPECT_TRUE(edit->DroppedDown());
    // The character that opens the popup still goes into the text.
    EXPECT_EQ(edit->Text(), "x");
    // Closes the popup before the setting changes, so the next character is typed into a closed
    // editor.
    Key(VK_F4);
    edit->Props()->ImmediateDropDown = false;
    Type("y");
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "xy");
}

TEST_F(DropDownEditWindowTest, AChineseCharacterTypedIntoTheClosedEditorArrivesWhole) {
    edit->Props()->ImmediateDropDown = true;
    // "中" is 0xD6 0xD0 in code page 936: the lead byte opens the popup, the trail follows it.
    Type("\xD6\xD0");
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "\xD6\xD0");
}

// A watchdog for tests whose popup runs its own loop: closes whatever is still open.
void CALLBACK CloseEveryPopup(HWND, UINT, UINT_PTR, DWORD) {
    // This timer callback closes the first open popup until none is left. WM_TIMER callbacks are
    // run by whatever loop dispatches the thread's messages, and that includes the popup's own
    // loop.
    while (OpenPopupCount() > 0)
        OpenPopup(0)->ClosePopup();
}

TEST_F(DropDownEditWindowTest, AChineseCharacterGoesWholeToAFocusTakingPopup) {
    edit->Props()->ImmediateDropDown = true;
    // A focus-taking popup with a text editor as its content receives the typed bytes itself.
    edit->Props()->takesFocus = true;
    auto target = TcxCustomEdit::CreateWithMode<TcxTextEdit>(nullptr, false);
    target->SetBounds(0, 0, 120, 24);
    edit->content = target.get();
    // The popup runs its own loop inside the open request: the typed bytes and a close request
    // wait in the queue behind it; a watchdog closes it should anything go wrong.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, CloseEveryPopup);
    SendMessageA(Inner(), WM_CHAR, 0xD6, 1);
    SendMessageA(Inner(), WM_CHAR, 0xD0, 1);
    // The character does not open the popup at once; it queues an open request, so the text is
    // still empty here.
    ASSERT_TRUE(edit->OpenRequestQueued());
    EXPECT_EQ(edit->Text(), "");
    // Posted, not sent: the close request waits behind the queued open request and runs inside the
    // popup's own loop after the bytes are delivered.
    PostMessageA(Popup().Handle(), CM_CLOSEPOPUPWINDOW, 0, 0);
    PumpMessages();
    // The popup closed normally, so the watchdog timer is removed before it can fire.
    KillTimer(nullptr, watchdog);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(target->Text(), "\xD6\xD0");
    EXPECT_EQ(edit->Text(), "");
    // Reason 0 is the one the posted close request gives.
    EXPECT_EQ(Log(), "init, popup, final, closed 0, closeup");
    // Detaches the content from the popup before target is destroyed at the end of the test.
    edit->content->SetParent(nullptr);
    edit->content = nullptr;
}

TEST_F(DropDownEditWindowTest, TheEditorsOwnHandlersFireBeforeTheRepositoryItems) {
    TTestDropDownItem item(nullptr);
    // The editor's own properties and the repository item's properties each get handlers that log
    // with their own prefix.
    auto* own = static_cast<TTestDropDownProperties*>(edit->OwnProperties());
    auto* shared = static_cast<TTestDropDownProperties*>(item.Properties());
    log.clear();
    for (auto [properties, name] : {std::pair{own, std::string("own")}, std::pair{shared, std::string("item")}}) {
        properties->OnInitPopup = [this, name](TObject*) { log.push_back(name + " init"); };
        properties->OnPopup = [this, name](TObject*) { log.push_back(name + " popup"); };
        properties->OnCloseUp = [this, name](TObject*) { log.push_back(name + " closeup"); };
        properties->OnFinalizePopup = [this, name](TObject*) { log.push_back(name + " final"); };
    }
    edit->SetRepositoryItem(&item);
    Key(VK_F4);
    Key(VK_F4);
    // For every event, the handler on the editor's own properties runs before the one on the item.
    EXPECT_EQ(Log(), "own init, item init, own popup, item popup, own final, item final, own closeup, item closeup");
    // Unlinks the item before the local item goes out of scope.
    edit->SetRepositoryItem(nullptr);
}

TEST_F(DropDownEditWindowTest, ASecondOpenRequestWhileOneIsQueuedIsIgnored) {
    edit->SetDroppedDown(true);
    EXPECT_TRUE(edit->OpenRequestQueued());
    // A second request while one is queued adds nothing: after the pump there is one init and one
    // popup.
    edit->SetDroppedDown(true);
    PumpMessages();
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_FALSE(edit->OpenRequestQueued());
    EXPECT_EQ(Log(), "init, popup");
}

TEST_F(DropDownEditWindowTest, AnOwnerHiddenBeforeTheRequestRunsFinalizesWithoutShowing) {
    edit->SetDroppedDown(true);
    // Hidden before the queued request runs, the editor still initializes and finalizes but never
    // shows the popup or sends its popup event.
    edit->SetVisible(false);
    PumpMessages();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(edit->PopupInitialized());
    EXPECT_EQ(Log(), "init, final");
}

TEST_F(DropDownEditWindowTest, AnInitPopupThatRaisesLeavesItClosedAndRunsAgainNextTime) {
    int calls = 0;
    edit->Props()->OnInitPopup = [&](TObject*) {
        // Only the first call raises. The error reaches errors through Application->OnException
        // and leaves PopupInitialized false, so the next F4 runs OnInitPopup again.
        if (++calls == 1) throw Exception("init failed");
    };
    Key(VK_F4);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_FALSE(edit->PopupInitialized());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "init failed");
    Key(VK_F4);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(edit->DroppedDown());
}

TEST_F(DropDownEditWindowTest, NothingOpensWhenTheEditorCannotDropDown) {
    // The init and final events still run; only the showing is skipped.
    edit->canDropDown = false;
    Key(VK_F4);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Log(), "init, final");
}

TEST_F(DropDownEditWindowTest, WidthAndHeightByTheSettings) {
    struct Case {
        bool autoSize, sizeable;
        int minWidth, width, minHeight, height;
        int expectedWidth, expectedHeight;
        bool plusBorders;
    } cases[] = {
        {true, false, 100, 250, 100, 200, 120, 80, true}, // the content's size and the borders
        {false, false, 100, 0, 100, 90, 150, 100, false}, // 0: the editor's width; height raised to 100
        {false, true, 100, 50, 100, 120, 100, 120, false}, // 50 with minimum 100 is stored as 100
        {false, true, 0, -1, 0, 60, 150, 60, false},       // -1 is 0
        {true, true, 200, 250, 150, 200, 200, 150, false}, // a sizeable popup is at least its minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TTestDropDownProperties* p = edit->Props();
        p->PopupAutoSize = c.autoSize;
        p->SetPopupSizeable(c.sizeable);
        p->SetPopupMinWidth(c.minWidth);
        p->SetPopupWidth(c.width);
        p->SetPopupMinHeight(c.minHeight);
        p->SetPopupHeight(c.height);
        Open();
        // The editor's style gives the popup a border.
        const int b = Popup().PopupViewInfo().GetBorderExtent();
        // plusBorders is set only where the size comes from the content, which excludes the
        // borders. In every other row the stored size is the whole window.
        const int w = c.expectedWidth + (c.plusBorders ? 2 * b : 0);
        const int h = c.expectedHeight + (c.plusBorders ? 2 * b : 0);
        EXPECT_EQ(Popup().Width(), w);
        EXPECT_EQ(Popup().Height(), h);
        // The content is placed inside a border of b on every side. For example, a window 150 wide
        // with b = 1 gives the content from 1 to 149.
        EXPECT_EQ(edit->placed, Rect(b, b, w - b, h - b));
        // Closes the popup, so the next case opens it afresh with its own settings.
        Key(VK_F4);
    }
}

TEST_F(DropDownEditWindowTest, TheMinimumSizeMakesRoomForThePanel) {
    TTestDropDownProperties* p = edit->Props();
    edit->Style()->SetShadow(true);
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    edit->contentSize = {10, 10};
    p->SetPopupMinWidth(0);
    p->SetPopupMinHeight(0);
    Open();
    TcxCustomEditPopupWindowViewInfo& info = Popup().PopupViewInfo();
    const TRect borders = info.GetBordersWidth();
    // With a shadow and a system panel, the bottom border is the panel's height plus the shadow.
    EXPECT_EQ(borders.bottom - borders.top, info.SysPanelHeight + cxShadowSize);
    const TSize minimum = Popup().GetMinSize();
    // Room for the close button (as high as the panel less 4), the grip and 10 pixels.
    EXPECT_EQ(minimum.cx, std::max<int>(info.ScrollBarSize + info.SysPanelHeight - 4 + 10, borders.left + borders.right));
    EXPECT_EQ(minimum.cy, borders.top + borders.bottom);
    // The minimums are 0 and the content is 10x10, so the popup is the larger of its minimum width
    // and 10 plus the side borders, and exactly 10 higher than its minimum height.
    EXPECT_EQ(Popup().Width(), std::max<int>(minimum.cx, 10 + borders.left + borders.right));
    EXPECT_EQ(Popup().Height(), minimum.cy + 10);
    EXPECT_EQ(edit->placed.bottom - edit->placed.top, 10);
}

struct PlaceCase {
    const char* name;
    TAlignment alignment;
    // This is the bottomTight field whose inline comment gives its meaning.
    bool bottomTight; // the work area ends just below the editor
    int corner;
};

TEST_F(DropDownEditWindowTest, DirectionCornerPanelAndShadowByTheWorkArea) {
    const PlaceCase cases[] = {
        {"down-right", taLeftJustify, false, 3},
        {"down-left", taRightJustify, false, 2},
        {"up-right", taLeftJustify, true, 1},
        {"up-left", taRightJustify, true, 0},
    };
    TTestDropDownProperties* p = edit->Props();
    p->PopupAutoSize = false;
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    p->SetPopupMinWidth(0);
    p->SetPopupWidth(220);
    p->SetPopupMinHeight(0);
    p->SetPopupHeight(100);
    edit->Style()->SetShadow(true);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect e = EditScreenRect();
        // A work area only 20 pixels below the editor leaves no room for the 100-pixel popup, so
        // it opens upwards.
        WorkArea() = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), c.bottomTight ? e.bottom + 20 : GetSystemMetrics(SM_CYSCREEN));
        // taLeftJustify lines up the left edges and grows to the right; taRightJustify lines up
        // the right edges.
        p->SetPopupAlignment(c.alignment);
        Open();
        const TRect r = PopupScreenRect();
        TcxCustomEditPopupWindowViewInfo& info = Popup().PopupViewInfo();
        EXPECT_EQ(info.Corner, c.corner);
        const int b = info.GetBorderExtent();
        const bool up = c.corner < 2, left = c.corner % 2 == 0;
        if (up) {
            // Moved down by the shadow: the shadow lies over the editor's top.
            EXPECT_EQ(r.bottom, e.top + cxShadowSize);
            EXPECT_EQ(info.SysPanelRect.top, b);
        } else {
            EXPECT_EQ(r.top, e.bottom);
            // Opening down, the panel lies at the frame's bottom, inside the border and above the
            // shadow.
            EXPECT_EQ(info.SysPanelRect.bottom, r.bottom - r.top - cxShadowSize - b);
        }
        if (left)
            EXPECT_EQ(r.right, e.right);
        else
            EXPECT_EQ(r.left, e.left);
        // The grip sits in the panel's outer corner on the side the popup grows to.
        EXPECT_EQ(left ? info.SizeGripRect.left : info.SizeGripRect.right,
                  left ? b : r.right - r.left - cxShadowSize - b);
        // The region: frame and shadow, less the shadow over the editor when opening upwards.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(Popup().Handle(), region), ERROR);
        // The frame's bottom in the popup window's own coordinates; the shadow strip begins just
        // below it.
        const int frameBottom = r.bottom - r.top - cxShadowSize;
        // This x lies 10 pixels inside the editor's left edge, measured from the popup's left.
        const int overEditor = e.left - r.left + 10;
        // Opening upwards, the shadow strip under the frame covers the editor, and that part is
        // cut from the region.
        EXPECT_EQ(PtInRegion(region, overEditor, frameBottom + 1) != 0, !up);
        EXPECT_TRUE(PtInRegion(region, 5, frameBottom - 1));
        EXPECT_FALSE(PtInRegion(region, 1, frameBottom + 1)); // left of the shadow
        DeleteObject(region);
        // Closes the popup before the next case changes the work area and alignment.
        Key(VK_F4);
    }
}

TEST_F(DropDownEditWindowTest, TheCloseButtonClosesUnlessOnCloseQueryRefuses) {
    TTestDropDownProperties* p = edit->Props();
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    bool allow = false;
    int asked = 0;
    // This handler counts the queries and answers with whatever allow holds at that moment.
    p->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++asked;
        canClose = allow;
    };
    Open();
    const TcxCustomEditPopupWindowViewInfo& info = Popup().PopupViewInfo();
    const TRect button = info.CloseButtonRect;
    ASSERT_FALSE(IsRectEmpty(&button));
    // The centre of the close button, in the popup's client coordinates.
    const int x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
    SendMouse(Popup(), WM_MOUSEMOVE, x, y);
    EXPECT_EQ(info.CloseButtonState, cxPopupCloseButtonHot);
    SendMouse(Popup(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_EQ(info.CloseButtonState, cxPopupCloseButtonPressed);
    SendMouse(Popup(), WM_LBUTTONUP, x, y);
    PumpMessages();
    EXPECT_EQ(asked, 1);
    // The refused query keeps the popup open, and the button goes back to hot because the mouse is
    // still over it.
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(info.CloseButtonState, cxPopupCloseButtonHot);
    // Released away from the button it is no click.
    SendMouse(Popup(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    // A release away from the button asks nothing and leaves the button in its normal state.
    SendMouse(Popup(), WM_LBUTTONUP, x + 100, y);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(info.CloseButtonState, cxPopupCloseButtonNormal);
    allow = true;
    log.clear();
    SendMouse(Popup(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouse(Popup(), WM_LBUTTONUP, x, y);
    PumpMessages();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Log(), "final, closed 0, closeup");
}

// Real mouse input through the X server, as the hooks and the capture see it.
void Drag(TPoint from, TPoint to) {
    // A plain move first, so the cursor is over the grip before the button goes down.
    SendMouseInput(0, from);
    PumpMessages();
    SendMouseInput(MOUSEEVENTF_LEFTDOWN, from);
    PumpMessages();
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        // Integer steps. For example, from y 100 to 130 the moves go to 107, 115, 122 and 130.
        SendMouseInput(0, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        PumpMessages();
    }
    SendMouseInput(MOUSEEVENTF_LEFTUP, to);
    PumpMessages();
    // The pause and the second pump let input still in flight after the release arrive and be
    // handled.
    Sleep(20);
    PumpMessages();
}

TEST_F(DropDownEditWindowTest, AGripDragResizesStopsAtTheWorkAreaAndIsKeptForTheNextOpening) {
    TTestDropDownProperties* p = edit->Props();
    p->PopupAutoSize = false;
    p->SetPopupSizeable(true);
    p->SetPopupSysPanelStyle(true);
    p->SetPopupMinWidth(100);
    p->SetPopupWidth(200);
    p->SetPopupMinHeight(100);
    p->SetPopupHeight(150);
    Open();
    TRect r = PopupScreenRect();
    // With auto-size off, the window is the stored 200 wide.
    ASSERT_EQ(r.right - r.left, 200);
    const TRect grip = Popup().PopupViewInfo().SizeGripRect;
    // The grip's centre in screen coordinates: the popup's screen corner plus the grip's position
    // inside the window.
    const TPoint start{r.left + (grip.left + grip.right) / 2, r.top + (grip.top + grip.bottom) / 2};
    Drag(start, {start.x + 40, start.y + 30});
    r = PopupScreenRect();
    // A drag of 40 by 30 gives 200+40 and 150+30.
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 180);
    // No sizing frame remains once the drag has ended.
    EXPECT_EQ(Popup().SizeFrame(), nullptr);
    EXPECT_TRUE(edit->ResizedSinceShow);
    // The content follows the new size, inside the right border.
    EXPECT_EQ(edit->placed.right, 240 - Popup().PopupViewInfo().GetBorderExtent());
    // Past the work area's bottom the popup stops at it.
    WorkArea().bottom = r.bottom + 20;
    Drag({start.x + 40, start.y + 30}, {start.x + 40, start.y + 200});
    r = PopupScreenRect();
    EXPECT_EQ(r.bottom, WorkArea().bottom);
    const int height = r.bottom - r.top;
    Key(VK_F4);
    // Closing writes the dragged size back into the properties, and the next opening uses it.
    EXPECT_EQ(p->PopupWidth(), 240);
    EXPECT_EQ(p->PopupHeight(), height);
    Open();
    r = PopupScreenRect();
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, height);
}

TEST_F(DropDownEditWindowTest, AnInplaceEditorKeepsTheUsersSizeInItsEditData) {
    auto inplace = TcxCustomEdit::CreateWithMode<TTestDropDown>(nullptr, true);
    inplace->SetBounds(10, 150, 150, 24);
    inplace->SetParent(&form);
    TcxCustomEditData* data = nullptr;
    inplace->ActivateInplace(data);
    // ActivateInplace hands back edit data that the test must free; owned takes it.
    std::unique_ptr<TcxCustomEditData> owned(data);
    auto* dropDownData = dynamic_cast<TcxCustomDropDownEditData*>(data);
    ASSERT_NE(dropDownData, nullptr);
    TTestDropDownProperties* p = inplace->Props();
    p->PopupAutoSize = false;
    p->SetPopupSizeable(true);
    p->SetPopupMinWidth(0);
    p->SetPopupWidth(200);
    p->SetPopupMinHeight(0);
    p->SetPopupHeight(120);
    inplace->SetDroppedDown(true);
    PumpMessages();
    ASSERT_TRUE(inplace->DroppedDown());
    // Stands in for a user resize: new bounds plus the flag that a drag would set.
    inplace->PopupWindow()->SetBounds(0, 0, 260, 170);
    inplace->ResizedSinceShow = true;
    // Closing an inplace editor stores the size in its edit data and marks that data initialized.
    inplace->CloseUp(crOther);
    EXPECT_TRUE(dropDownData->Initialized);
    EXPECT_EQ(dropDownData->Width, 260);
    EXPECT_EQ(dropDownData->Height, 170);
    EXPECT_EQ(p->PopupWidth(), 200); // the settings keep theirs
    inplace->SetDroppedDown(true);
    PumpMessages();
    // The reopened popup takes its width from the edit data, not from the properties' 200.
    EXPECT_EQ(inplace->PopupWindow()->Width(), 260);
    inplace->CloseUp(crOther);
    // The editor is destroyed here, before owned frees the edit data at the end of the scope.
    inplace.reset();
}

} // namespace
