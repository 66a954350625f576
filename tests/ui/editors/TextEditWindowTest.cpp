// The text editor on a real form: keys and characters through its edit box (the system's EDIT
// window, which counts characters where the editor counts bytes), IME characters and posted
// double-byte pairs, the maximum length, the clipboard, window-text messages, dialog keys, the
// alignment switch while editing, and lookup typing through the control.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ClipboardText.h"
#include "EditorWindowTest.h"
#include "KeysDown.h"
#include "tests/support/MenuWatch.h"
#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/editors/StyledTextProperties.h"
#include "ui/editors/TextEdit.h"

namespace {

// Records what reaches the system control's own handling.
class TLoggingInnerEdit : public TcxCustomInnerTextEdit {
public:
    VZ_CLASS(TLoggingInnerEdit, TcxCustomInnerTextEdit)
    explicit TLoggingInnerEdit(TComponent* owner = nullptr) : TcxCustomInnerTextEdit(owner) {}
    std::vector<UINT> nativeChars; // WM_CHAR codes the control got

protected:
    // Logs only WM_CHAR codes and then always forwards to the base handling, so the control
    // behaves as before. A key the editor swallows before this point leaves no entry.
    LRESULT Native(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHAR) nativeChars.push_back(static_cast<UINT>(wParam));
        return TcxCustomInnerTextEdit::Native(message, wParam, lParam);
    }
};

class TTestTextEdit : public TcxTextEdit {
public:
    VZ_CLASS(TTestTextEdit, TcxTextEdit)
    using TcxTextEdit::TcxTextEdit;
    // The static_cast holds because InnerEditClass below makes the editor build its inner control
    // as a TLoggingInnerEdit.
    TLoggingInnerEdit* Logging() { return static_cast<TLoggingInnerEdit*>(InnerTextEditControl()); }
    // The cast relies on PropertiesClass below, which makes every properties object of this editor
    // a TStyledTextProperties. The same holds for SetGrouped.
    void SetEditingStyle(TcxTextEditingStyle style) { static_cast<TStyledTextProperties*>(Properties())->Editing = style; }
    // As the drop-down editors: the navigation keys and the wheel move through the items.
    bool navigates = false;
    // Off by default, so the navigation keys go to the host in every test but the one that sets
    // it.
    bool CanNavigateLookup(bool) override { return navigates; }
    void SetGrouped(bool value) { static_cast<TStyledTextProperties*>(Properties())->Grouped = value; }
    // Counts AfterUndo calls, one for each WM_UNDO the editor handles. The read-only undo case in
    // the undo test expects no further call.
    int undos = 0;
    void AfterUndo() override { ++undos; }

protected:
    TClass InnerEditClass() override { return TLoggingInnerEdit::StaticClass(); }
    // The list styles come with list editors: tests choose the style.
    TClass PropertiesClass() override { return TStyledTextProperties::StaticClass(); }
};

// CP936 bytes of the characters the tests type.
constexpr BYTE zhong[] = {0xD6, 0xD0}; // 中
constexpr BYTE wen[] = {0xCE, 0xC4};   // 文
constexpr BYTE guo[] = {0xB9, 0xFA};   // 国
constexpr BYTE luan[] = {0x8A, 0x61};  // 奱: its trail byte is "a"


// Every test starts with the editor focused. The helpers below talk straight to the inner window
// (Inner()), bypassing the message loop's key translation unless they post and pump.
class TextEditWindowTest : public TEditorWindowTest<TTestTextEdit> {
public:
    void SetUp() override {
        TEditorWindowTest::SetUp();
        Focus(edit.get());
    }
    // TKeysDown keeps the modifier keys down for the duration of the call. The key-up lParam
    // 0xC0000001 sets the previous-state and transition bits with a repeat count of 1.
    void Key(WORD key, bool shift = false, bool ctrl = false) {
        TKeysDown state(shift && ctrl ? std::initializer_list<int>{VK_SHIFT, VK_CONTROL}
                        : shift       ? std::initializer_list<int>{VK_SHIFT}
                        : ctrl        ? std::initializer_list<int>{VK_CONTROL}
                                      : std::initializer_list<int>{});
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        // Sent messages skip TranslateMessage, so no WM_CHAR follows the key-down by itself. The
        // system edit box deletes on the backspace character, so it is sent by hand.
        if (key == VK_BACK) SendMessageA(Inner(), WM_CHAR, '\b', 1);
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
    }
    // The BYTE cast keeps bytes of 0x80 and above from sign-extending into a huge WPARAM.
    void Char(char ch) { SendMessageA(Inner(), WM_CHAR, static_cast<BYTE>(ch), 1); }
    void ImeChar(const BYTE (&ch)[2]) {
        // Lead byte high, trail byte low: 中's bytes D6 D0 become 0xD6D0. It is posted and pumped
        // so it arrives through the queue like real input.
        PostMessageA(Inner(), WM_IME_CHAR, static_cast<WPARAM>(ch[0] << 8 | ch[1]), 1);
        PumpMessages();
    }
    void PostedPair(const BYTE (&ch)[2]) {
        // Both bytes are queued before pumping, so the editor gets lead and trail back to back
        // from the message loop.
        PostMessageA(Inner(), WM_CHAR, ch[0], 1);
        PostMessageA(Inner(), WM_CHAR, ch[1], 1);
        PumpMessages();
    }
    // Two separate synchronous calls: the editor must hold the lead byte between them.
    void SentPair(const BYTE (&ch)[2]) {
        SendMessageA(Inner(), WM_CHAR, ch[0], 1);
        SendMessageA(Inner(), WM_CHAR, ch[1], 1);
    }
    // The selection is set after the text, so selStart and selLength are byte offsets into the new
    // text.
    void Show(const AnsiString& text, int selStart, int selLength = 0) {
        edit->SetText(text);
        edit->SetSelStart(selStart);
        edit->SetSelLength(selLength);
    }
};

// Appends exactly two bytes per pointer, so each entry must be one of the two-byte arrays above.
// An empty list gives an empty text.
AnsiString Cp936(std::initializer_list<const BYTE*> chars) {
    AnsiString text;
    for (const BYTE* ch : chars) text.append(reinterpret_cast<const char*>(ch), 2);
    return text;
}

// --- keys -----------------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, CaretKeysMoveOverWholeCharacters) {
    const AnsiString text = "a" + Cp936({zhong}) + "b"; // a中b: 中 takes bytes 1 and 2
    struct Step {
        WORD key;
        bool shift;
        int selStart, selLength;
    };
    // The caret starts at byte 4, the end of "a中b".
    Show(text, 4);
    // Traced from byte 4: Left passes "b" to 3, then jumps over both bytes of 中 to 1, and Right
    // returns to 3. Shift+Left from 3 selects 中 as start 1, length 2. Right then collapses the
    // selection to 3. After a second selection, Left collapses it to 1. Home and End go to 0 and
    // 4.
    const Step steps[] = {
        {VK_LEFT, false, 3, 0}, {VK_LEFT, false, 1, 0},   {VK_RIGHT, false, 3, 0},
        {VK_LEFT, true, 1, 2},  {VK_RIGHT, false, 3, 0}, // a selection collapses to its end
        {VK_LEFT, true, 1, 2},  {VK_LEFT, false, 1, 0},  // ... or its start
        {VK_HOME, false, 0, 0}, {VK_END, false, 4, 0},
    };
    int index = 0;
    for (const Step& step : steps) {
        Key(step.key, step.shift);
        // The text check in every step proves no caret key edits the text.
        EXPECT_EQ(edit->Text(), text) << index;
        EXPECT_EQ(edit->SelStart(), step.selStart) << index;
        EXPECT_EQ(edit->SelLength(), step.selLength) << index;
        ++index;
    }
}

TEST_F(TextEditWindowTest, BackspaceAndDeleteTakeWholeCharacters) {
    const AnsiString text = "a" + Cp936({zhong}) + "b";
    const struct {
        WORD key;
        int caret;
        const char* result;
        int selStart;
    } cases[] = {
        {VK_BACK, 3, "ab", 1}, {VK_DELETE, 1, "ab", 1}, {VK_BACK, 1, "\xD6\xD0" "b", 0},
        {VK_DELETE, 3, "a\xD6\xD0", 3}, {VK_BACK, 0, "a\xD6\xD0" "b", 0}, {VK_DELETE, 4, "a\xD6\xD0" "b", 4},
    };
    for (const auto& c : cases) {
        Show(text, c.caret);
        Key(c.key);
        EXPECT_EQ(edit->Text(), c.result) << c.key << " at " << c.caret;
        EXPECT_EQ(edit->SelStart(), c.selStart) << c.key << " at " << c.caret;
        EXPECT_EQ(edit->SelLength(), 0);
    }
}

// Only keys the control could not act on reach HostKeyHandler. With the caret at 0 in a single
// line, Up, Down, PageUp, PageDown, Left and Home have nothing to do there.
TEST_F(TextEditWindowTest, KeysThatChangeNothingGoToTheHost) {
    std::vector<WORD> hostKeys;
    edit->HostKeyHandler = [&](TObject*, WORD& key, TShiftState) { hostKeys.push_back(key); };
    Show("ab", 0);
    for (WORD key : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_LEFT, VK_HOME}) Key(key);
    EXPECT_EQ(hostKeys, (std::vector<WORD>{VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_LEFT, VK_HOME}));
    hostKeys.clear();
    Key(VK_RIGHT); // moves the caret: the control's own
    EXPECT_TRUE(hostKeys.empty());
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->Text(), "ab");
}

// --- double-byte input ------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, ImeCharactersAndPairsGiveOneText) {
    const AnsiString expected = Cp936({zhong, wen});
    // Member-function pointers let the same four checks run for each of the three ways of
    // delivering a double-byte character.
    const struct {
        const char* way;
        void (TextEditWindowTest::*type)(const BYTE (&)[2]);
    } ways[] = {{"ime", &TextEditWindowTest::ImeChar},
                {"posted pair", &TextEditWindowTest::PostedPair},
                {"sent pair", &TextEditWindowTest::SentPair}};
    for (const auto& way : ways) {
        // Emptying the text between ways keeps each way's result apart; the expected text is four
        // bytes, caret at 4.
        Show("", 0);
        (this->*way.type)(zhong);
        (this->*way.type)(wen);
        EXPECT_EQ(edit->Text(), expected) << way.way;
        EXPECT_EQ(edit->SelStart(), 4) << way.way;
        EXPECT_EQ(edit->SelLength(), 0) << way.way;
        // Both characters of each IME character arrived: nothing is pending any more.
        EXPECT_EQ(edit->InnerTextEditControl()->ImeCharsPending(), 0) << way.way;
        // A '\0' pending byte means no trail byte is held back waiting for its lead.
        EXPECT_EQ(edit->InnerTextEdit()->GetPendingImeByte(), '\0') << way.way;
    }
}

TEST_F(TextEditWindowTest, WhileAnImeCharacterArrivesTheSelectionIsTheOneItFound) {
    Show("abc", 1, 1);
    // The character is announced but not yet delivered.
    SendMessageA(Inner(), WM_IME_CHAR, static_cast<WPARAM>(zhong[0] << 8 | zhong[1]), 1);
    // Right after the sent WM_IME_CHAR the trail byte is held pending, and the selection of "b"
    // (start 1, length 1) still stands. When the pump delivers the bytes, 中 replaces "b" and the
    // caret lands at 1 + 2 = 3.
    EXPECT_EQ(edit->InnerTextEdit()->GetPendingImeByte(), static_cast<char>(zhong[1]));
    EXPECT_EQ(edit->InnerTextEdit()->GetSelStart(), 1);
    EXPECT_EQ(edit->InnerTextEdit()->GetSelLength(), 1);
    PumpMessages();
    EXPECT_EQ(edit->Text(), "a" + Cp936({zhong}) + "c");
    EXPECT_EQ(edit->SelStart(), 3);
}

// Three double-byte characters fill a maximum of 3 although they are 6 bytes. After that an IME
// character, a posted pair and a single-byte letter are all refused, and the caret stays at byte
// 6.
TEST_F(TextEditWindowTest, MaxLengthCountsCharacters) {
    edit->Properties()->SetMaxLength(3);
    Show("", 0);
    ImeChar(zhong);
    ImeChar(wen);
    ImeChar(guo);
    EXPECT_EQ(edit->Text(), Cp936({zhong, wen, guo}));
    ImeChar(wen);
    PostedPair(wen);
    Char('x');
    EXPECT_EQ(edit->Text(), Cp936({zhong, wen, guo}));
    EXPECT_EQ(edit->SelStart(), 6);
}

// --- clipboard ----------------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, PasteKeepsTheTextAfterTheSelectionWithinMaxLength) {
    // The paste goes through the message either way, so focused and unfocused editors must behave
    // alike.
    for (bool focused : {true, false}) {
        Focus(focused ? edit.get() : other.get());
        edit->Properties()->SetMaxLength(5);
        // Worked case: the maximum is 5 and "bc" is selected, so replacing it leaves room for 2.
        // Only "xy" of "xyz" goes in and "de" is kept, giving "axyde" with the caret at 1 + 2 = 3.
        Show("abcde", 1, 2);
        SetClipboardText("xyz");
        SendMessageA(Inner(), WM_PASTE, 0, 0);
        EXPECT_EQ(edit->Text(), "axyde") << focused;
        EXPECT_EQ(edit->SelStart(), 3) << focused;
        // No room at all: nothing changes.
        Show("abcde", 5);
        SendMessageA(Inner(), WM_PASTE, 0, 0);
        EXPECT_EQ(edit->Text(), "abcde") << focused;
        EXPECT_EQ(edit->SelStart(), 5) << focused;
        // Pasting reads the clipboard and leaves it as it was.
        EXPECT_EQ(ClipboardText(), "xyz");
    }
}

TEST_F(TextEditWindowTest, CutAndCopyTakeTheSelection) {
    const AnsiString text = "a" + Cp936({zhong}) + "b";
    for (bool focused : {true, false}) {
        Focus(focused ? edit.get() : other.get());
        // The selection covers exactly the two bytes of 中.
        Show(text, 1, 2);
        // Emptying the clipboard first proves that the copy or cut wrote it.
        SetClipboardText("");
        SendMessageA(Inner(), WM_COPY, 0, 0);
        EXPECT_EQ(ClipboardText(), Cp936({zhong})) << focused;
        EXPECT_EQ(edit->Text(), text);
        SetClipboardText("");
        SendMessageA(Inner(), WM_CUT, 0, 0);
        EXPECT_EQ(ClipboardText(), Cp936({zhong})) << focused;
        EXPECT_EQ(edit->Text(), "ab") << focused;
        EXPECT_EQ(edit->SelStart(), 1) << focused;
    }
}

TEST_F(TextEditWindowTest, ReadOnlyCutOnlyCopiesAndPasteDoesNothing) {
    // Read-only: cut still copies the selection "ab" to the clipboard but keeps the text, and
    // paste changes nothing.
    edit->Properties()->SetReadOnly(true);
    Show("abc", 0, 2);
    SetClipboardText("");
    SendMessageA(Inner(), WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), "ab");
    EXPECT_EQ(edit->Text(), "abc");
    SendMessageA(Inner(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(TextEditWindowTest, APasswordIsNeitherCopiedNorCut) {
    edit->Properties()->SetEchoMode(eemPassword);
    for (bool focused : {true, false}) {
        Focus(focused ? edit.get() : other.get());
        Show("secret", 0, 3);
        // "kept" surviving both messages shows that neither copy nor cut wrote to the clipboard.
        SetClipboardText("kept");
        SendMessageA(Inner(), WM_COPY, 0, 0);
        SendMessageA(Inner(), WM_CUT, 0, 0);
        EXPECT_EQ(ClipboardText(), "kept") << focused;
        EXPECT_EQ(edit->Text(), "secret") << focused;
    }
    // Pasting into it still works.
    Focus(edit.get());
    // The caret at the end with no maximum length set, so the clipboard's "kept" is appended.
    Show("secret", 6);
    SendMessageA(Inner(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), "secretkept");
}

TEST_F(TextEditWindowTest, ClearDeletesTheSelectionUnlessTheListRefusesTheRest) {
    // The selection covers 中 exactly, so clearing leaves "ab" with the caret at 1.
    Show("a" + Cp936({zhong}) + "b", 1, 2);
    SendMessageA(Inner(), WM_CLEAR, 0, 0);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(edit->SelStart(), 1);
    // In list-text style the text left after the clear must still be an item, or the clear is
    // refused.
    edit->SetEditingStyle(tesListText);
    TStringList list;
    list.Add("apple");
    edit->Properties()->SetLookupItems(&list);
    Show("apple", 1, 2);
    SendMessageA(Inner(), WM_CLEAR, 0, 0); // "ale" is no item
    EXPECT_EQ(edit->Text(), "apple");
    Show("apple", 0, 5);
    SendMessageA(Inner(), WM_CLEAR, 0, 0); // an empty text is always taken
    EXPECT_EQ(edit->Text(), "");
}

// --- window text ----------------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, WindowTextFitsSmallBuffersAtCharacterBoundaries) {
    edit->SetText("a" + Cp936({zhong}) + "b");
    // The length is in bytes: 1 + 2 + 1.
    EXPECT_EQ(SendMessageA(edit->Handle(), WM_GETTEXTLENGTH, 0, 0), 4);
    const struct {
        int size;
        const char* text;
    } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\xD6\xD0"}, {5, "a\xD6\xD0" "b"}, {10, "a\xD6\xD0" "b"}};
    for (const auto& c : cases) {
        char buffer[16];
        // Filling with '#' shows where the copy stopped: the byte at index size must still be '#'.
        std::memset(buffer, '#', sizeof buffer);
        const LRESULT copied = SendMessageA(edit->Handle(), WM_GETTEXT, static_cast<WPARAM>(c.size),
                                            reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(copied, static_cast<LRESULT>(std::strlen(c.text))) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer, size " << c.size;
    }
    // A size of zero writes nothing at all, not even a null, and returns 0.
    char untouched = '#';
    EXPECT_EQ(SendMessageA(edit->Handle(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(TextEditWindowTest, SetTextSetsTheValueAndAReentryGoesToTheDefaultHandler) {
    int nested = 0;
    LRESULT nestedResult = 0;
    // The nested counter makes only the first change send a second WM_SETTEXT, so the handler
    // cannot recurse without end.
    edit->Properties()->OnChange = [&](TObject*) {
        if (nested++ == 0)
            nestedResult = SendMessageA(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("inner"));
    };
    // The outer set returns 1 and its text becomes both the shown text and the value. The nested
    // "inner" still returns TRUE but leaves the editor at "outer".
    EXPECT_EQ(SendMessageA(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("outer")), 1);
    EXPECT_EQ(edit->Text(), "outer");
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "outer");
    // One change only: the nested set raised no second OnChange.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(nestedResult, TRUE);
}

// --- dialog keys ------------------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, DialogCodesAndTheKeysTheEditBoxSwallows) {
    // The second editor serves as the in-place target of the cases below.
    std::unique_ptr<TTestTextEdit> inplace = Make(90, true);
    const struct {
        const char* name;
        bool inplace;
        bool beepOnEnter;
        bool dialogKey;
        char key;
        bool reachesControl;
    } cases[] = {
        {"standalone enter", false, true, false, '\r', true},
        {"standalone enter, no beep", false, false, false, '\r', false},
        {"standalone escape", false, true, false, '\x1b', true},
        {"standalone escape, no beep", false, false, false, '\x1b', true},
        {"dialog-key enter", false, true, true, '\r', false},
        // The editor drops the flag for Escape before it sees the key.
        {"dialog-key escape", false, true, true, '\x1b', true},
        {"inplace enter", true, true, false, '\r', false},
        {"inplace escape", true, true, false, '\x1b', false},
        {"standalone tab", false, true, false, '\t', false},
        {"inplace tab", true, true, false, '\t', false},
        {"letter", false, true, false, 'q', true},
    };
    for (const auto& c : cases) {
        TTestTextEdit* target = c.inplace ? inplace.get() : edit.get();
        target->BeepOnEnter = c.beepOnEnter;
        target->DialogKeyPending = c.dialogKey;
        TLoggingInnerEdit* inner = target->Logging();
        // Clearing the log first means only this case's character can count.
        inner->nativeChars.clear();
        SendMessageA(inner->Handle(), WM_CHAR, static_cast<BYTE>(c.key), 1);
        // A key counts as reached only if it is the last code the system control got.
        const bool reached = !inner->nativeChars.empty() && inner->nativeChars.back() == static_cast<BYTE>(c.key);
        EXPECT_EQ(reached, c.reachesControl) << c.name;
        // Whatever the key, the pending dialog-key flag is cleared once the character is handled.
        EXPECT_FALSE(target->DialogKeyPending) << c.name;
    }
    // The standalone box wants characters but not all keys or Tab, so the dialog keeps Tab, Enter
    // and Escape. The in-place box asks for all keys.
    const LRESULT standalone = SendMessageA(edit->InnerTextEditControl()->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(standalone & DLGC_WANTCHARS);
    EXPECT_FALSE(standalone & DLGC_WANTALLKEYS);
    EXPECT_FALSE(standalone & DLGC_WANTTAB);
    const LRESULT cell = SendMessageA(inplace->InnerTextEditControl()->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(cell & DLGC_WANTCHARS);
    EXPECT_TRUE(cell & DLGC_WANTALLKEYS);
}

// --- alignment while editing ------------------------------------------------------------------------------
TEST_F(TextEditWindowTest, ARightAlignedEditorEditsLeftAlignedAndItsSwitchingClickStartsADoubleClick) {
    // Focus starts elsewhere so that the click below is the one that focuses the editor.
    Focus(other.get());
    edit->Properties()->Alignment()->SetHorz(taRightJustify);
    edit->Properties()->SetUseLeftAlignmentOnEditing(true);
    TcxCustomInnerTextEdit* inner = edit->InnerTextEditControl();
    // Unfocused, the box shows the display alignment.
    EXPECT_EQ(inner->Alignment(), taRightJustify);
    int doubleClicks = 0;
    edit->OnDblClick = [&](TObject*) { ++doubleClicks; };
    // The focusing click switches the box to left alignment, marks it as click-focused and starts
    // the double-click timer.
    SendMouse(*inner, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    SendMouse(*inner, WM_LBUTTONUP, 5, 5);
    PumpMessages();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(inner->Alignment(), taLeftJustify);
    EXPECT_TRUE(inner->ClickFocused());
    EXPECT_TRUE(inner->DblClickTimer()->Enabled());
    // A second click while the timer runs counts as one double click, though no double-click
    // message was sent.
    SendMouse(*inner, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    SendMouse(*inner, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(doubleClicks, 1);
    // Leaving restores the display alignment and stops the timer.
    Focus(other.get());
    EXPECT_EQ(inner->Alignment(), taRightJustify);
    EXPECT_FALSE(inner->DblClickTimer()->Enabled());
}

TEST_F(TextEditWindowTest, TheEditBoxSitsAtTheTopCentreOrBottomOfATallEditor) {
    // With auto-size off, the height of 60 stays and leaves room for the box to move vertically.
    edit->SetAutoSize(false);
    edit->SetBounds(10, 10, 150, 60);
    TcxCustomInnerTextEdit* inner = edit->InnerTextEditControl();
    std::vector<TRect> placed;
    // For each vertical alignment, the layout is pumped and the box's rectangle recorded, in the
    // order top, centre, bottom.
    for (TcxEditVertAlignment vert : {taTopJustify, taVCenter, taBottomJustify}) {
        edit->Properties()->Alignment()->SetVert(vert);
        PumpMessages();
        placed.push_back(inner->BoundsRect());
    }
    const TRect content = edit->EditViewInfo()->ContentRect;
    const int height = placed[0].bottom - placed[0].top;
    ASSERT_GT(height, 8);
    ASSERT_GT(content.bottom - content.top, 2 * height) << "the editor leaves room to move in";
    // All three positions share the height and the left and right edges, and stay inside the
    // content rectangle.
    for (const TRect& r : placed) {
        EXPECT_EQ(r.bottom - r.top, height);
        EXPECT_EQ(r.left, placed[0].left);
        EXPECT_EQ(r.right, placed[0].right);
        EXPECT_GE(r.top, content.top);
        EXPECT_LE(r.bottom, content.bottom);
    }
    // Top and bottom alignment put the box within 2 pixels of the content's edge.
    EXPECT_LE(placed[0].top - content.top, 2);
    EXPECT_LE(content.bottom - placed[2].bottom, 2);
    // Centred: as far from the top as from the bottom, give or take the rounding.
    EXPECT_LE(std::abs((placed[1].top - content.top) - (content.bottom - placed[1].bottom)), 2);
    // The real window is where the control says.
    RECT window;
    // GetWindowRect gives screen coordinates, and MapWindowPoints from the screen (nullptr) turns
    // the RECT's two corner points into the editor's client coordinates.
    GetWindowRect(inner->Handle(), &window);
    MapWindowPoints(nullptr, edit->Handle(), reinterpret_cast<POINT*>(&window), 2);
    // The last alignment applied was bottom, so the window must match that rectangle.
    EXPECT_EQ(TRect(window), placed[2]);
}

TEST_F(TextEditWindowTest, TheEditorPlacesItsEditBoxWhateverTheBoxsAlignment) {
    // The parent's layout would stretch a box aligned to the client area over the whole content.
    edit->SetAutoSize(false);
    edit->SetBounds(10, 10, 150, 60);
    TcxCustomInnerTextEdit* inner = edit->InnerTextEditControl();
    PumpMessages();
    const TRect placed = inner->BoundsRect();
    // Client alignment would let the parent's layout stretch the box over the whole content.
    inner->SetAlign(alClient);
    // Widening to 180 and back to 150 runs the layout twice; the box must come back to the
    // rectangle recorded before alignment was set.
    for (int width : {180, 150}) {
        edit->SetBounds(10, 10, width, 60);
        PumpMessages();
    }
    EXPECT_EQ(inner->BoundsRect(), placed);
    RECT window;
    GetWindowRect(inner->Handle(), &window);
    MapWindowPoints(nullptr, edit->Handle(), reinterpret_cast<POINT*>(&window), 2);
    EXPECT_EQ(TRect(window), placed);
}

// --- painting without the edit box -----------------------------------------------------------------------
// --- menus -------------------------------------------------------------------------------------
class TextEditMenuWindowTest : public TextEditWindowTest {
public:
    // Each menu gets one item whose caption tells which menu came up: "Editor" or "Form".
    TPopupMenu editMenu{nullptr};
    TPopupMenu formMenu{nullptr};
    void SetUp() override {
        TextEditWindowTest::SetUp();
        AddMenuItems(editMenu, {"Editor"});
        AddMenuItems(formMenu, {"Form"});
        // The form is brought to the foreground before focusing the editor.
        SetForegroundWindow(form.Handle());
        Focus(edit.get());
    }
    TcxCustomInnerTextEdit& EditBox() { return *edit->InnerTextEditControl(); }
};

TEST_F(TextEditMenuWindowTest, TheEditorsMenuOpensOverItsEditBoxByMouseAndKeys) {
    edit->SetPopupMenu(&editMenu);
    // The callback checks that the editor is the menu's popup component, then clears it so a later
    // check sees only what the next opening set.
    ExpectMenuByMouseAndKeys(EditBox(), TPoint{6, 4}, edit->ClientToScreen(TPoint{0, 0}), "Editor", [&] {
        EXPECT_EQ(editMenu.PopupComponent, edit.get());
        editMenu.PopupComponent = nullptr;
    });
}

TEST_F(TextEditMenuWindowTest, AnEditorWithoutAMenuShowsItsParentsElseTheEditBoxsOwn) {
    form.SetPopupMenu(&formMenu);
    {
        // Each TMenuWatch is scoped to its block, so it lists only the menus shown there.
        TMenuWatch watch;
        SendRightClick(EditBox(), TPoint{6, 4});
        ASSERT_EQ(watch.shown.size(), 1u);
        EXPECT_EQ(watch.shown[0].firstItem, "Form");
        // With no menu of its own, the editor shows the form's menu, and the form is its popup
        // component.
        EXPECT_EQ(formMenu.PopupComponent, &form);
    }
    // With no menu up the chain the system's edit box shows its own.
    form.SetPopupMenu(nullptr);
    TMenuWatch watch;
    SendRightClick(EditBox(), TPoint{6, 4});
    ASSERT_EQ(watch.shown.size(), 1u);
    // The system box's own menu is shown: it has a first item, and it is not the form's.
    EXPECT_NE(watch.shown[0].firstItem, "Form");
    EXPECT_NE(watch.shown[0].firstItem, "");
}

class TextEditPaintWindowTest : public TextEditWindowTest {
public:
    std::unique_ptr<TPaintSurface> Print(TcxCustomTextEdit* target) {
        PumpMessages();
        // The surface is pre-filled with RGB(1, 2, 3), so pixels the editor leaves unpainted can
        // be told apart. Pumping first applies any pending layout.
        auto surface = std::make_unique<TPaintSurface>(target->Width(), target->Height(), RGB(1, 2, 3));
        SendMessageA(target->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface->DC()), PRF_CLIENT);
        return surface;
    }
    // Pixels of the row that differ from the content's fill.
    static int Marked(const TPaintSurface& surface, int y, int left, int right, COLORREF fill) {
        int marked = 0;
        for (int x = left; x < right; ++x) marked += surface.At(x, y) != fill;
        return marked;
    }
};

TEST_F(TextEditPaintWindowTest, AFocusedFixedListShowsItsTextOnAHighlightBar) {
    Focus(other.get());
    edit->SetEditingStyle(tesFixedList);
    TStringList list;
    list.Add("Apple");
    edit->Properties()->SetLookupItems(&list);
    edit->RefreshProperties();
    edit->SetText("Apple");
    // In fixed-list style the edit box is hidden and the editor paints the text itself.
    EXPECT_FALSE(edit->InnerTextEditControl()->Visible());
    const TRect content = edit->EditViewInfo()->ContentRect;
    const int y = (content.top + content.bottom) / 2;
    // Six pixels inside the right edge lies beyond the short text, so the pixel belongs to the
    // bar, not a glyph.
    const int x = content.right - 6; // right of the text
    auto unfocused = Print(edit.get());
    EXPECT_NE(unfocused->At(x, y), Sys(clHighlight));
    edit->SetFocus();
    PumpMessages();
    ASSERT_TRUE(edit->Focused());
    auto focused = Print(edit.get());
    EXPECT_EQ(focused->At(x, y), Sys(clHighlight));
    // BoxOf gives the bounding box of the highlight pixels; the bar must span the content to
    // within 2 pixels on each side.
    const RECT bar = focused->BoxOf(Sys(clHighlight));
    EXPECT_LE(bar.left, content.left + 2);
    EXPECT_GE(bar.right, content.right - 2);
}

TEST_F(TextEditPaintWindowTest, AFocusedNoTextEditorDrawsAFocusRectangle) {
    Focus(other.get());
    edit->SetEditingStyle(tesNoText);
    edit->RefreshProperties();
    const TRect content = edit->EditViewInfo()->ContentRect;
    const COLORREF fill = Sys(edit->EditViewInfo()->FillColor);
    // The focus rectangle runs a pixel inside the content.
    const int y = content.top + 1;
    auto before = Print(edit.get());
    // Before focus, no pixel on that row differs from the fill. The 2-pixel margins keep the
    // border's corners out of the count.
    EXPECT_EQ(Marked(*before, y, content.left + 2, content.right - 2, fill), 0);
    edit->SetFocus();
    PumpMessages();
    ASSERT_TRUE(edit->Focused());
    auto after = Print(edit.get());
    // After focus, more than a quarter of the content width is marked, so a line that is not solid
    // still passes.
    EXPECT_GT(Marked(*after, y, content.left + 2, content.right - 2, fill), (content.right - content.left) / 4);
}

// --- the spell checker's calls -----------------------------------------------------------------------------
class TCountingSpellChecker : public IcxSpellCheckerHook {
public:
    int redraws = 0, resets = 0, selections = 0, texts = 0;
    void Redraw(TcxCustomTextEdit*) override { ++redraws; }
    void Reset(TcxCustomTextEdit*) override { ++resets; }
    void SelectionChanged(TcxCustomTextEdit*) override { ++selections; }
    void TextChanged(TcxCustomTextEdit*) override { ++texts; }
    // Claims no window, so the editor does not treat any window as the spell checker's.
    bool OwnsWindow(HWND) override { return false; }
};

TEST_F(TextEditWindowTest, ARegisteredSpellCheckerHearsRedrawsResetsSelectionsAndTextChanges) {
    TCountingSpellChecker checker;
    // The previous hook is returned and put back at the end of the test.
    IcxSpellCheckerHook* previous = SetSpellCheckerHook(&checker);
    Show("one two", 0);
    EXPECT_GE(checker.texts, 1);
    // Assigning a fresh object zeroes all four counters, so each phase counts only its own calls.
    checker = TCountingSpellChecker{};
    // Invalidating and then UpdateWindow forces a synchronous WM_PAINT of the inner box.
    InvalidateRect(Inner(), nullptr, TRUE);
    UpdateWindow(Inner());
    EXPECT_GE(checker.redraws, 1);
    edit->SetBounds(10, 10, 180, 24);
    PumpMessages();
    EXPECT_GE(checker.resets, 1);
    checker = TCountingSpellChecker{};
    // The selection goes from empty to one character (one call), then from one to empty on Home (a
    // second call). End from an empty selection changes nothing, so the total stays 2.
    Key(VK_RIGHT, true); // a selection of one: told at the key's release
    EXPECT_EQ(checker.selections, 1);
    Key(VK_HOME); // no selection any more
    Key(VK_END);  // still none: nothing to tell
    EXPECT_EQ(checker.selections, 2);
    SetSpellCheckerHook(previous);
}

// --- numbers, caret and undo ---------------------------------------------------------------------------
TEST_F(TextEditWindowTest, TypedDigitsAreRegroupedAndTheCaretKeepsItsDigits) {
    TFormatSettings fs = FormatSettings();
    fs.ThousandSeparator = ',';
    fs.DecimalSeparator = '.';
    // Grouping follows the format settings, so comma and point are fixed here.
    TFormatSettingsPin pin(fs);
    edit->SetGrouped(true);
    const struct {
        const char* before;
        int caret;
        char typed; // '\b' for Backspace
        const char* after;
        int caretAfter;
    } cases[] = {
        {"123", 3, '4', "1,234", 5},         {"1,234", 5, '5', "12,345", 6},
        {"1,234", 2, '9', "19,234", 2},      {"1,234", 0, '7', "71,234", 1},
        {"1,234", 5, '\b', "123", 3},        {"12,345", 2, '\b', "1,345", 1},
        // A separator taken away comes back: the caret stays after its two digits.
        {"12,345", 3, '\b', "12,345", 2},
        {"1,234.5", 7, '6', "1,234.56", 8},  {"-123", 4, '4', "-1,234", 6},
        {"999,999", 7, '9', "9,999,999", 9},
    };
    for (const auto& c : cases) {
        Show(c.before, c.caret);
        if (c.typed == '\b')
            Key(VK_BACK);
        else
            Char(c.typed);
        EXPECT_EQ(edit->Text(), c.after) << c.before << " + " << c.typed;
        EXPECT_EQ(edit->SelStart(), c.caretAfter) << c.before << " + " << c.typed;
        EXPECT_EQ(edit->SelLength(), 0) << c.before << " + " << c.typed;
    }
    // Unfocused, a text set from outside is left as it is.
    Focus(other.get());
    edit->SetText("12345");
    EXPECT_EQ(edit->Text(), "12345");
    // Without grouping nothing is inserted.
    Focus(edit.get());
    edit->SetGrouped(false);
    Show("123", 3);
    Char('4');
    EXPECT_EQ(edit->Text(), "1234");
}

TEST_F(TextEditWindowTest, CursorPosIsTheCaretsByteOffsetOnACharacterBoundary) {
    const AnsiString text = "a" + Cp936({zhong, wen}) + "bc"; // bytes: a 中 文 b c
    // Byte offsets are a 0, 中 1, 文 3, b 5, c 6 and the end 7. Offsets 2 and 4 fall inside
    // characters, so they are not tried.
    for (int caret : {0, 1, 3, 5, 6, 7}) {
        Show(text, caret);
        EXPECT_EQ(edit->CursorPos(), caret) << caret;
    }
    // The caret at the moving end of a selection made backwards and forwards.
    Show(text, 7);
    // Two Shift+Left presses from 7 select "bc", and CursorPos reports the moving end, 5.
    Key(VK_LEFT, true);
    Key(VK_LEFT, true);
    EXPECT_EQ(edit->CursorPos(), 5);
    Show("", 0);
    EXPECT_EQ(edit->CursorPos(), 0);
    // Unfocused, the caret is not the box's: the selection's end stands for it.
    Focus(other.get());
    other->SetText("other text");
    other->SetSelStart(8);
    Show(text, 3, 2);
    EXPECT_EQ(edit->CursorPos(), 5);
}

TEST_F(TextEditWindowTest, TheFirstCharacterShownIsAByteOffsetOnACharacterBoundary) {
    AnsiString text = "a"; // every double-byte character starts at an odd byte offset
    // 1 + 40 × 2 = 81 bytes, with characters starting at bytes 1, 3, …, 79.
    for (int i = 0; i < 40; ++i) text += Cp936({i % 2 ? zhong : wen});
    Show(text, 0);
    EXPECT_EQ(edit->InnerTextEdit()->GetTopCharIndex(), 0);
    // The caret at byte 81 makes the box scroll; an odd top index means it starts on a character.
    Show(text, static_cast<int>(text.size())); // the box scrolls to show the caret
    const int top = edit->InnerTextEdit()->GetTopCharIndex();
    EXPECT_GT(top, 1);
    EXPECT_LT(top, static_cast<int>(text.size()));
    EXPECT_EQ(top % 2, 1) << top;
}

TEST_F(TextEditWindowTest, UndoTakesBackTheLastEditAndTellsTheEditor) {
    Show("ab", 2);
    // The modified flag is cleared first, so Modified() being true afterwards shows the undo marks
    // the editor modified.
    edit->SetModified(false);
    Char('c');
    EXPECT_EQ(edit->Text(), "abc");
    SendMessageA(Inner(), WM_UNDO, 0, 0);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->undos, 1);
    // A second undo redoes, as the system control's single-step undo does.
    SendMessageA(Inner(), WM_UNDO, 0, 0);
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_EQ(edit->undos, 2);
    // A double-byte character is undone whole.
    Show("", 0);
    ImeChar(zhong);
    SendMessageA(Inner(), WM_UNDO, 0, 0);
    EXPECT_EQ(edit->Text(), "");
    // A read-only editor keeps its text.
    Show("ab", 2);
    Char('c');
    // Read-only is set after typing, so there is an edit to undo, and WM_UNDO still leaves "abc".
    edit->Properties()->SetReadOnly(true);
    SendMessageA(Inner(), WM_UNDO, 0, 0);
    EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(TextEditWindowTest, ADragOverTheEditBoxIsOneOverTheEditorAtItsPoint) {
    TcxCustomInnerTextEdit* box = edit->InnerTextEditControl();
    // The box must sit off the editor's origin, or the coordinate translation checked below would
    // show nothing.
    ASSERT_GT(box->Left() + box->Top(), 0);
    TPoint over{-1, -1}, dropped{-1, -1};
    TObject* droppedSource = nullptr;
    edit->OnDragOver = [&](TObject* sender, TObject*, int x, int y, TDragState, bool& accept) {
        EXPECT_EQ(sender, edit.get());
        over = TPoint{x, y};
        // Accepts only points right of x = 10 in the editor's coordinates.
        accept = x > 10;
    };
    edit->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
        droppedSource = source;
        dropped = TPoint{x, y};
    };
    bool accept = true;
    // A point given in box coordinates reaches the editor's handler shifted by the box's left and
    // top. Acceptance is the handler's answer for that shifted point.
    box->DragOver(other.get(), 3, 4, dsDragMove, accept);
    EXPECT_EQ(over.x, 3 + box->Left());
    EXPECT_EQ(over.y, 4 + box->Top());
    EXPECT_EQ(accept, 3 + box->Left() > 10);
    box->DragOver(other.get(), 20, 4, dsDragMove, accept);
    EXPECT_TRUE(accept);
    // The drop is translated the same way, and the drag source is passed through unchanged.
    box->DragDrop(other.get(), 5, 6);
    EXPECT_EQ(dropped.x, 5 + box->Left());
    EXPECT_EQ(dropped.y, 6 + box->Top());
    EXPECT_EQ(droppedSource, other.get());
}

TEST_F(TextEditWindowTest, SetTextAndPostInsertsAsTypedAndPostsOnlyAnUnfocusedEditor) {
    edit->Properties()->SetMaxLength(5);
    const struct {
        bool focused;
        const char* shown;
        const char* value;
    } cases[] = {{false, "axyde", "axyde"}, {true, "axyde", "abcde"}};
    for (const auto& c : cases) {
        Focus(c.focused ? edit.get() : other.get());
        Show("abcde", 1, 2);
        edit->SetModified(false);
        edit->SetTextAndPost("xyz", true);
        EXPECT_EQ(edit->Text(), c.shown) << c.focused;
        EXPECT_EQ(edit->EditValue().AsAnsiString(), c.value) << c.focused;
        EXPECT_TRUE(edit->Modified()) << c.focused;
    }
    // Refused (no room left): nothing changes.
    Focus(other.get());
    // The caret is at the end of a full text, so "q" is refused and neither text nor value change.
    Show("abcde", 5);
    edit->SetModified(false);
    edit->SetTextAndPost("q", true);
    EXPECT_EQ(edit->Text(), "abcde");
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "abcde");
}

// --- lookup typing ----------------------------------------------------------------------------------------
class TextEditLookupWindowTest : public TextEditWindowTest {
protected:
    void Items(std::initializer_list<AnsiString> items) {
        TStringList list;
        for (const AnsiString& item : items) list.Add(item);
        edit->Properties()->SetLookupItems(&list);
    }
};

TEST_F(TextEditLookupWindowTest, TypedLettersCompleteTheFirstItemInEveryStyle) {
    for (TcxTextEditingStyle style : {tesFreeText, tesListText}) {
        edit->SetEditingStyle(style);
        Items({"Apple", "apricot", "Banana"});
        Show("", 0);
        // "ap" matches "Apple" without regard to case; the item's own text is shown with the
        // untyped "ple" selected (start 2, length 3). Adding "r" moves the match to "apricot",
        // with start 3 and length 4.
        Char('a');
        Char('p');
        EXPECT_EQ(edit->Text(), "Apple") << style;
        EXPECT_EQ(edit->SelStart(), 2) << style;
        EXPECT_EQ(edit->SelLength(), 3) << style;
        EXPECT_EQ(edit->ItemIndex(), 0) << style;
        Char('r');
        EXPECT_EQ(edit->Text(), "apricot") << style;
        EXPECT_EQ(edit->SelStart(), 3) << style;
        EXPECT_EQ(edit->SelLength(), 4) << style;
        EXPECT_EQ(edit->ItemIndex(), 1) << style;
        // Enter while a completion shows selects the whole text.
        Key(VK_RETURN);
        EXPECT_EQ(edit->SelStart(), 0) << style;
        EXPECT_EQ(edit->SelLength(), 7) << style;
        // Typing "z" replaces the whole selection. No item starts with "z", so free text keeps it
        // and list text refuses it.
        Char('z');
        // Free text takes what no item starts with; a list style drops it.
        EXPECT_EQ(edit->Text(), style == tesFreeText ? "z" : "apricot") << style;
    }
}

TEST_F(TextEditLookupWindowTest, ImeCharactersCompleteAndBackspaceTakesAWholeCharacter) {
    // Both items start with 中, so typing 中 completes the first, selecting its second character
    // (start 2, length 2).
    Items({Cp936({zhong, guo}), Cp936({zhong, wen})});
    Show("", 0);
    ImeChar(zhong);
    EXPECT_EQ(edit->Text(), Cp936({zhong, guo}));
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 2);
    ImeChar(wen);
    EXPECT_EQ(edit->Text(), Cp936({zhong, wen}));
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->ItemIndex(), 1);
    // Backspace removes 文's two bytes whole, and the remaining 中 completes to the first item
    // again.
    Key(VK_BACK);
    EXPECT_EQ(edit->Text(), Cp936({zhong, guo}));
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 2);
}

TEST_F(TextEditLookupWindowTest, ADoubleByteCharacterIsNeverSearchedAsItsTrailByte) {
    edit->SetEditingStyle(tesListText);
    for (auto type : {&TextEditWindowTest::ImeChar, &TextEditWindowTest::PostedPair, &TextEditWindowTest::SentPair}) {
        Items({"apple", "banana"});
        Show("", 0);
        // Clearing the item index on each pass makes a -1 afterwards show that no item was
        // matched.
        edit->SetItemIndexValue(-1);
        (this->*type)(luan);
        // Whichever way it arrives, the character is neither taken as its trail byte "a" (which
        // would match "apple") nor accepted as text.
        EXPECT_EQ(edit->Text(), "");
        EXPECT_EQ(edit->ItemIndex(), -1);
    }
    // In free text the character goes to the control whole.
    edit->SetEditingStyle(tesFreeText);
    for (auto type : {&TextEditWindowTest::ImeChar, &TextEditWindowTest::PostedPair, &TextEditWindowTest::SentPair}) {
        Show("", 0);
        (this->*type)(luan);
        EXPECT_EQ(edit->Text(), Cp936({luan}));
        EXPECT_EQ(edit->ItemIndex(), -1);
    }
}

TEST_F(TextEditLookupWindowTest, ItemIndexWritesTheItemAndClicksOnlyWhenItChanges) {
    TObject first, second;
    // The first two items carry objects and the third none, so GetSelectedObject can be checked
    // against each.
    edit->Properties()->LookupItems()->AddObject("one", &first);
    edit->Properties()->LookupItems()->AddObject("two", &second);
    edit->Properties()->LookupItems()->Add("three");
    int clicks = 0;
    edit->OnClick = [&](TObject*) { ++clicks; };
    const struct {
        int set;
        int index;
        const char* text;
        TObject* object;
        int clicks;
    } steps[] = {
        {1, 1, "two", &second, 1}, {1, 1, "two", &second, 1}, // the same index: no click
        {0, 0, "one", &first, 2},  {2, 2, "three", nullptr, 3},
        {7, 2, "three", nullptr, 3}, // out of range: ignored
        {-1, -1, "", nullptr, 4},
    };
    for (const auto& step : steps) {
        edit->SetItemIndexValue(step.set);
        EXPECT_EQ(edit->ItemIndex(), step.index) << step.set;
        EXPECT_EQ(edit->Text(), step.text) << step.set;
        // With no item selected the value may be empty or null, so it is compared as an empty
        // text.
        EXPECT_EQ(edit->EditValue().IsEmptyOrNull() ? AnsiString() : edit->EditValue().AsAnsiString(), step.text)
            << step.set;
        EXPECT_EQ(edit->GetSelectedObject(), step.object) << step.set;
        EXPECT_EQ(clicks, step.clicks) << step.set;
    }
}

TEST_F(TextEditLookupWindowTest, AListStyleEmptiesATextThatIsNoItemWhenItsSettingsChange) {
    Items({"Apple", "Banana"});
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {{"pear", ""}, {"banana", "banana"}, {"", ""}};
    for (const auto& c : cases) {
        edit->SetEditingStyle(tesFreeText);
        // NotifyChanged after each style switch makes the editor apply the new style.
        edit->Properties()->NotifyChanged();
        edit->SetText(c.text);
        edit->SetModified(false);
        edit->SetEditingStyle(tesListText);
        edit->Properties()->NotifyChanged();
        EXPECT_EQ(edit->Text(), c.kept) << c.text;
        const Variant value = edit->EditValue();
        EXPECT_EQ(value.IsEmptyOrNull() ? AnsiString() : value.AsAnsiString(), c.kept) << c.text;
    }
}

TEST_F(TextEditLookupWindowTest, AFreeTextThatIsNoItemIsAnnouncedWhenTheEditorIsLeft) {
    Items({"Apple", "Banana"});
    std::vector<AnsiString> announced;
    edit->Properties()->OnNewLookupDisplayText = [&](TObject* sender, const AnsiString& text) {
        EXPECT_EQ(sender, edit.get());
        announced.push_back(text);
    };
    Show("", 0);
    Char('x');
    Char('y');
    // Leaving the editor announces "xy" once through OnNewLookupDisplayText and keeps it as the
    // value.
    Focus(other.get());
    EXPECT_EQ(announced, (std::vector<AnsiString>{"xy"}));
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "xy");
    // A completed item is no new text.
    Focus(edit.get());
    Show("", 0);
    // "b" completes to "Banana", an item, so leaving the editor announces nothing new.
    Char('b');
    EXPECT_EQ(edit->Text(), "Banana");
    Focus(other.get());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "Banana");
}

TEST_F(TextEditLookupWindowTest, FreeTextKeepsWhatFollowsASelectionInTheMiddle) {
    Items({"world cup"});
    Show("hello world", 0, 5);
    // "w" replaces "hello", and the text after the selection keeps it from being completed to
    // "world cup".
    Char('w');
    EXPECT_EQ(edit->Text(), "w world");
    EXPECT_EQ(edit->SelStart(), 1);
}

TEST_F(TextEditLookupWindowTest, NavigationKeysAndTheWheelMoveThroughTheItemsWithoutCycling) {
    TStringList list;
    // Twenty items, "itema" to "itemt".
    for (int i = 0; i < 20; ++i) list.Add(AnsiString("item") + char('a' + i));
    edit->Properties()->SetLookupItems(&list);
    edit->navigates = true;
    Show("", 0);
    const struct {
        WORD key;
        bool ctrl;
        int index;
    } steps[] = {{VK_DOWN, false, 0}, {VK_NEXT, false, 7}, {VK_DOWN, false, 8}, {VK_PRIOR, false, 1},
                 {VK_UP, false, 0},   {VK_UP, false, 0},   {VK_NEXT, true, 19}, {VK_DOWN, false, 19},
                 {VK_PRIOR, true, 0}};
    for (const auto& step : steps) {
        Key(step.key, false, step.ctrl);
        EXPECT_EQ(edit->ItemIndex(), step.index) << step.key;
        EXPECT_EQ(edit->Text(), list[step.index]) << step.key;
    }
    const POINT screen{20, 20};
    // The screen point travels in lParam. A negative delta moves one item forward (0 to 1), and a
    // positive one moves back to 0.
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(edit->ItemIndex(), 1);
    SendMessageA(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(edit->ItemIndex(), 0);
    // Moving through the items changed the text, so the editor is marked modified.
    EXPECT_TRUE(edit->Modified());
}

} // namespace
