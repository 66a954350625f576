// The mask editor on a real form: the three modes through its edit box (keys, characters,
// double-byte pairs, the clipboard), the display of the value with and without the focus, the
// validation when the focus leaves, and the block caret drawn by the system control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClipboardText.h"
#include "EditorWindowTest.h"
#include "tests/ui/core/ControlWindows.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/framework/Variants.h"

namespace {

// A standard mode that notes whether Shift counted as held at each selection refresh.
std::vector<bool> refreshes;
// Before delegating, each selection refresh records into the shared refreshes vector whether Shift
// counted as held. A test can then clear the vector, send one message and ask whether any refresh
// ran as if with Shift. Nothing here clears the vector, so the drag test clears it before each
// message.
class TRecordingMode : public TcxMaskEditStandardMode {
public:
    using TcxMaskEditStandardMode::TcxMaskEditStandardMode;
    void RefreshSelection() override {
        // The state is taken before the base refresh runs, so it is the state that refresh worked
        // under.
        refreshes.push_back(Edit().ShiftHeld());
        TcxMaskEditStandardMode::RefreshSelection();
    }
};

// Only the standard kind gets the recording mode. Every other kind goes to the base factory, so
// expression masks behave as they normally do.
class TRecordingProperties : public TcxMaskEditProperties {
public:
    VZ_CLASS(TRecordingProperties, TcxMaskEditProperties)
    using TcxMaskEditProperties::TcxMaskEditProperties;
    TcxMaskEditModeClass GetModeClass(TcxEditMaskKind kind) override {
        if (kind != emkStandard) return TcxMaskEditProperties::GetModeClass(kind);
        // The lambda captures nothing and builds a new recording mode from the side and mode
        // properties it is handed.
        return [](IcxMaskEditSide* side, const TcxMaskModeProperties& properties)
                   -> std::unique_ptr<TcxMaskEditCustomMode> {
            return std::make_unique<TRecordingMode>(side, properties);
        };
    }
};

class TRecordingMaskEdit : public TcxMaskEdit {
public:
    VZ_CLASS(TRecordingMaskEdit, TcxMaskEdit)
    using TcxMaskEdit::TcxMaskEdit;

protected:
    // Naming the recording properties class is what gives this edit the recording mode whenever
    // its mask kind is standard.
    TClass PropertiesClass() override { return TRecordingProperties::StaticClass(); }
};

class MaskEditWindowTest : public TEditorWindowTest<TcxMaskEdit> {
public:
    // The kind is set before the mask because, as a later test shows, leaving an expression kind
    // clears the mask. BeepOnError makes each refused character count in beeps. The focus comes
    // last so the focused display and the block caret apply.
    void Masked(TcxEditMaskKind kind, const char* mask) {
        edit->Properties()->SetMaskKind(kind);
        edit->Properties()->SetEditMask(mask);
        edit->Properties()->BeepOnError = true;
        Focus(edit.get());
    }
    void Key(WORD key) {
        // The lParam of 1 is a repeat count of one.
        SendMessageA(Inner(), WM_KEYDOWN, key, 1);
        // Only Backspace gets a character message, as the system's key translation would send it;
        // the other keys here send no character.
        if (key == VK_BACK) SendMessageA(Inner(), WM_CHAR, '\b', 1);
        // 0xC0000001 sets the previous-state and transition bits a key release carries, with a
        // repeat count of one.
        SendMessageA(Inner(), WM_KEYUP, key, 0xC0000001);
    }
    void Select(int start, int length) {
        // The start is set before the length, so the length runs from the new start.
        edit->SetSelStart(start);
        edit->SetSelLength(length);
    }
};

TEST_F(MaskEditWindowTest, TheStandardModeFillsPositionsAndShowsTheValueByFocus) {
    // The mask "000-00" gives three digit positions, a "-" literal and two more positions. The
    // ";0" leaves the literals out of the value, as the later "12349" shows.
    Masked(emkStandard, "000-00;0");
    edit->SetSelStart(0);
    // The "x" is refused and the "-" literal is stepped over, so "12345" fills all five positions
    // as "123-45".
    Type("12x345");
    EXPECT_EQ(edit->Text(), "123-45");
    Key(VK_HOME);
    EXPECT_EQ(edit->SelStart(), 0);
    // With the focus in, even an empty selection shows as one position selected.
    EXPECT_EQ(edit->SelLength(), 1); // the block caret
    Key(VK_END);
    // Backspace at the end blanks the last position, which shows as "_".
    Key(VK_BACK);
    EXPECT_EQ(edit->Text(), "123-4_");
    Type("9");
    Focus(other.get());
    // All five positions are filled, so leaving raises no validation error.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(VarToStr(edit->EditValue()), "12349");
    EXPECT_EQ(edit->Text(), "12349"); // unfocused: the value without literals
    Focus(edit.get());
    EXPECT_EQ(edit->Text(), "123-49");
    // The inner box itself has no length limit (0). It is the mode that bounds what can be typed.
    EXPECT_EQ(edit->InnerTextEdit()->GetMaxLength(), 0);
}

TEST_F(MaskEditWindowTest, ExpressionModesRefuseWhatDoesNotFitAndComplete) {
    struct Case {
        TcxEditMaskKind kind;
        const char* mask;
        const char* typed;
        const char* text;
        int beeps;
    } cases[] = {
        {emkRegExpr, "\\d{3}-\\d{0,4}", "12a3-45", "123-45", 1},
        {emkRegExpr, "[ABC]+", "AbD", "AB", 1}, // case-insensitive by default, in the pattern's case
        {emkRegExprEx, "\\d\\d/\\d\\d", "1234", "12/34", 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so the count belongs to that case alone.
        beeps = 0;
        // The mask is cleared before Masked sets the case's mask, so each case starts from no
        // mask.
        edit->Properties()->SetEditMask("");
        Masked(c.kind, c.mask);
        edit->SetText("");
        Type(c.typed);
        EXPECT_EQ(edit->Text(), c.text) << c.mask;
        EXPECT_EQ(beeps, c.beeps) << c.mask;
        // The focus leaves at the end of each case, so the next Masked gives the focus anew.
        Focus(other.get());
    }
}

TEST_F(MaskEditWindowTest, ADoubleByteCharacterGoesInWholeOrNotAtAll) {
    // "丄" is 0x81 0x41: its trail byte reads as "A".
    struct Case {
        TcxEditMaskKind kind;
        const char* mask;
        const char* text;
    } cases[] = {
        {emkStandard, "LLL;0;_", "___"},
        {emkStandard, "CCC;0;_", "\x81\x41_"},
        {emkRegExpr, "\\w+", ""},
        {emkRegExpr, ".+", "\x81\x41"},
    };
    for (const Case& c : cases) {
        // The kind goes back to standard and the mask is cleared, so each case's Masked starts
        // from the same state.
        edit->Properties()->SetMaskKind(emkStandard);
        edit->Properties()->SetEditMask("");
        Masked(c.kind, c.mask);
        edit->SetText("");
        edit->SetSelStart(0);
        Type("\x81\x41");
        EXPECT_EQ(edit->Text(), c.text) << c.mask;
        Focus(other.get());
    }
}

TEST_F(MaskEditWindowTest, TheBlockCaretPassesOneAndTwoByteLiteralsAlike) {
    // Keys: H Home, E End, < Left, > Right, B Backspace, @n the caret put at n as a click leaves
    // it; anything else is typed. The block over a double-byte character holds both its bytes.
    struct Case {
        const char* mask;
        const char* keys;
        const char* text;
        int selStart, selLength;
    } cases[] = {
        // a literal at the start
        {"(00;0;_", "H", "(__", 1, 1},
        {"中00;0;_", "H", "中__", 2, 1},
        {"年月00;0;_", "H", "年月__", 4, 1},
        {"(中00;0;_", "H", "(中__", 3, 1},
        {"(00;0;_", "H12", "(12", 3, 0},
        {"中00;0;_", "H12", "中12", 4, 0},
        {"中00;0;_", "H<", "中__", 2, 1},
        {"中00;0;_", "H>", "中__", 3, 1},
        {"中00;0;_", "@0", "中__", 0, 2},
        {"中00;0;_", "@07", "中7_", 3, 1},
        {"中00;0;_", "@0>", "中__", 2, 1},
        // in the middle
        {"0-0;0;_", "H>", "_-_", 2, 1},
        {"0中0;0;_", "H>", "_中_", 3, 1},
        {"0-0;0;_", "E<<", "_-_", 0, 1},
        {"0中0;0;_", "E<<", "_中_", 0, 1},
        {"0中0;0;_", "H12", "1中2", 4, 0},
        {"0中0;0;_", "H12BB>", "_中_", 3, 1}, // the second Backspace blanks the position before the literal
        {"0-0;0;_", "H12BB>", "_-_", 2, 1},
        {"0-0;0;_", "@15", "_-5", 3, 0},
        {"0中0;0;_", "@15", "_中5", 4, 0},
        {"0中0;0;_", "@1>", "_中_", 3, 1},
        {"0中0;0;_", "@1<", "_中_", 0, 1},
        {"0000年00月;0;_", "H123456", "1234年56月", 10, 0},
        // at the end
        {"00);0;_", "H123", "12)", 3, 0},
        {"00中;0;_", "H123", "12中", 4, 0},
        {"00中;0;_", "E<", "__中", 1, 1},
        {"00中;0;_", "@2<", "__中", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.keys);
        edit->Properties()->SetEditMask("");
        Masked(emkStandard, c.mask);
        edit->SetText("");
        // Each character of keys is one step, read as in the legend above.
        for (const char* key = c.keys; *key; ++key) {
            switch (*key) {
            case 'H': Key(VK_HOME); break;
            case 'E': Key(VK_END); break;
            case '<': Key(VK_LEFT); break;
            case '>': Key(VK_RIGHT); break;
            case 'B': Key(VK_BACK); break;
            // The '@' consumes the next character as a single digit, so only positions 0 to 9 can
            // be given.
            case '@': edit->SetSelStart(*++key - '0'); break;
            default: Type(AnsiString(1, *key)); break;
            }
        }
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->SelStart(), c.selStart);
        EXPECT_EQ(edit->SelLength(), c.selLength);
        Focus(other.get());
    }
}

// With the caret at 3 of four positions, only one position is left, so "123" keeps just "1" at the
// last position. The second paste starts at Home: 9 fills position 0, the "a" is refused, and 8
// fills position 1.
TEST_F(MaskEditWindowTest, APasteNearTheEndIsCutToThePositionsLeft) {
    Masked(emkStandard, "0000;0;_");
    edit->SetSelStart(3);
    SetClipboardText("123");
    SendMessageA(Inner(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), "___1");
    Key(VK_HOME);
    SetClipboardText("9a8");
    SendMessageA(Inner(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), "98_1"); // the refused "a" is dropped; the "1" stays where it was
}

TEST_F(MaskEditWindowTest, AnExpressionPasteSplitsTheTextAtTheCaretBehindIt) {
    // The paste feeds the text before the caret once; the next key goes on from there.
    const AnsiString digits = [] {
        AnsiString text;
        for (int i = 0; i < 4000; ++i)
            text += static_cast<char>('0' + i * 7 % 10);
        return text;
    }();
    struct Case {
        const char* typed;
        int start, length;
        AnsiString clipboard;
        AnsiString prefix, suffix;
    } cases[] = {
        {"1289", 2, 0, "45", "1245", "89"},
        {"1289", 1, 2, "45", "145", "9"},  // over a selection
        {"", 0, 0, digits, digits, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard.substr(0, 8));
        edit->Properties()->SetEditMask("");
        Masked(emkRegExpr, "\\d+");
        edit->SetText("");
        Type(c.typed);
        Select(c.start, c.length);
        SetClipboardText(c.clipboard);
        SendMessageA(Inner(), WM_PASTE, 0, 0);
        // The cast checks that the live mode is the expression mode, whose Prefix and Suffix split
        // the text at the caret.
        auto* mode = dynamic_cast<TcxMaskEditRegExprMode*>(edit->Mode());
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(edit->Text(), c.prefix + c.suffix);
        EXPECT_EQ(edit->SelStart(), static_cast<int>(c.prefix.size()));
        EXPECT_EQ(mode->Prefix(), c.prefix);
        EXPECT_EQ(mode->Suffix(), c.suffix);
        // The 7 goes in after the prefix. The "x" does not fit \d+ and is dropped, so the suffix
        // follows the 7 unchanged.
        Type("7x");
        EXPECT_EQ(edit->Text(), c.prefix + "7" + c.suffix);
        Focus(other.get());
    }
}

TEST_F(MaskEditWindowTest, AnIncompleteValueFailsOnExitUnlessBlanksAreIgnored) {
    // Three positions with only "12" typed leave one blank, so the value is incomplete when the
    // focus leaves.
    Masked(emkStandard, "000;0;_");
    Type("12");
    Focus(other.get());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The edit value is invalid");
    EXPECT_TRUE(edit->InnerTextEditControl()->Focused()); // the focus went back

    errors.clear();
    edit->Properties()->SetIgnoreMaskBlank(true);
    // Home puts the block on position 0. Each Delete blanks the position under it, and Right moves
    // to position 1. Position 2 was already blank, so all three end up blank.
    Key(VK_HOME);
    Key(VK_DELETE);
    Key(VK_RIGHT);
    Key(VK_DELETE);
    EXPECT_EQ(edit->Text(), "___");
    Focus(other.get());
    EXPECT_TRUE(errors.empty());
}

TEST_F(MaskEditWindowTest, LeavingAnExpressionKindClearsTheMask) {
    // The mask is set under an expression kind, so the kind change below is a departure from an
    // expression kind.
    Masked(emkRegExpr, "\\d+");
    Type("12");
    edit->Properties()->SetMaskKind(emkStandard);
    EXPECT_EQ(edit->Properties()->EditMask(), "");
    EXPECT_EQ(edit->Mode()->KindOfMode(), emkStandard);
    // With the mask cleared by the kind change, the standard mode takes any text, letters
    // included.
    EXPECT_TRUE(edit->CanEditText()); // a plain text editor again
    Type("ab");
    EXPECT_EQ(edit->Text().find("ab") != AnsiString::npos, true);
}

TEST_F(MaskEditWindowTest, TheBlockCaretsCellIsHighlighted) {
    // The text is six "_" blanks, so every cell is as wide as one "_". With the caret at 2, the
    // block caret covers the third cell.
    Masked(emkStandard, "000000;0;_");
    edit->SetSelStart(2);
    ASSERT_EQ(edit->SelLength(), 1);
    RedrawWindow(Inner(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    PumpMessages();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    HDC dc = GetDC(Inner());
    RECT client;
    GetClientRect(Inner(), &client);
    // The highlighted columns, by the x of the first and last highlighted pixel.
    int first = -1, last = -1;
    // Each column that holds a highlighted pixel is recorded once: the row scan stops at the first
    // hit, and last keeps the rightmost such column.
    for (int x = 0; x < client.right; ++x)
        for (int y = 0; y < client.bottom; ++y)
            if (GetPixel(dc, x, y) == highlight) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    ReleaseDC(Inner(), dc);
    SIZE cell{};
    HDC measure = GetDC(Inner());
    // The extent is measured in the box's own font, and the device context's previous font is put
    // back.
    HGDIOBJ font = SelectObject(measure, reinterpret_cast<HGDIOBJ>(SendMessageA(Inner(), WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(measure, "_", 1, &cell);
    SelectObject(measure, font);
    ReleaseDC(Inner(), measure);
    ASSERT_GE(first, 0) << "no highlighted pixel";
    // One cell, the third: two cells of text before it.
    EXPECT_NEAR(last - first + 1, cell.cx, 2);
    const LRESULT margins = SendMessageA(Inner(), EM_GETMARGINS, 0, 0);
    // LOWORD gives the box's left margin, and two cell widths come before the block. Both checks
    // allow two pixels of slack.
    EXPECT_NEAR(first, LOWORD(margins) + 2 * cell.cx, 2);
}

TEST_F(MaskEditWindowTest, CutCopiesTheSelectionAndTheModeTakesItOut) {
    struct Case {
        TcxEditMaskKind kind;
        const char* mask;
        const char* typed;
        int start, length;
        const char* clipboard;
        const char* text;
    } cases[] = {
        {emkStandard, "000-00;0;_", "12345", 1, 3, "23-", "1__-45"}, // literals stay, inputs blank
        {emkRegExpr, "\\d+", "1234", 1, 2, "23", "14"},
        {emkRegExpr, "\\d\\d-\\d", "12-3", 1, 1, "2", "1"}, // "1-3" does not fit: cut at the caret
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        edit->Properties()->SetMaskKind(emkStandard);
        edit->Properties()->SetEditMask("");
        Masked(c.kind, c.mask);
        edit->SetText("");
        edit->SetSelStart(0);
        Type(c.typed);
        // The clipboard is set to "before" first, so a cut that copied nothing would leave
        // "before" and fail the check.
        SetClipboardText("before");
        Select(c.start, c.length);
        SendMessageA(Inner(), WM_CUT, 0, 0);
        EXPECT_EQ(ClipboardText(), c.clipboard);
        EXPECT_EQ(edit->Text(), c.text);
        Focus(other.get());
    }
}

TEST_F(MaskEditWindowTest, ADoubleClickHandsTheWholeTextToTheExpression) {
    Masked(emkRegExpr, "\\d+");
    Type("123");
    // The caret starts at 1, so the prefix would be "1" if the double click did not hand over the
    // whole text.
    edit->SetSelStart(1);
    RECT client;
    GetClientRect(Inner(), &client);
    // The point is two pixels in from the left, halfway down, inside the text.
    const LPARAM point = MAKELPARAM(2, client.bottom / 2);
    SendMessageA(Inner(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(Inner(), WM_LBUTTONUP, 0, point);
    SendMessageA(Inner(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageA(Inner(), WM_LBUTTONUP, 0, point);
    auto* mode = dynamic_cast<TcxMaskEditRegExprMode*>(edit->Mode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Prefix(), "123");
    EXPECT_EQ(mode->Suffix(), "");
}

TEST_F(MaskEditWindowTest, LoadedShowsTheStoredTextUnderTheMaskWithoutAChange) {
    // The text is set while loading, and the change handler is attached only afterwards. The count
    // therefore sees only what Loaded itself does: it should show "12345" under the mask as
    // "123-45" with no change event.
    auto loading = TcxCustomEdit::CreateWithMode<TcxMaskEdit>(nullptr, false);
    int changes = 0;
    loading->BeginLoading();
    loading->Properties()->SetEditMask("000-00;0;_");
    loading->Properties()->SetAlwaysShowBlanksAndLiterals(true);
    loading->SetBounds(10, 90, 150, 24);
    loading->SetParent(&form);
    loading->Handle();
    loading->SetText("12345");
    loading->Properties()->OnChange = [&](TObject*) { ++changes; };
    static_cast<TComponent*>(loading.get())->Loaded();
    EXPECT_EQ(loading->Text(), "123-45");
    EXPECT_EQ(changes, 0);
}

TEST_F(MaskEditWindowTest, AMaskAppliedBeforeTheWindowGivesAnEmptyValueItsBlanks) {
    // Only an empty value: a value already set is never replaced.
    struct Case {
        TcxEditMaskKind kind;
        const char* mask;
        const char* value; // nullptr: none set
        const char* after;
    } cases[] = {
        {emkStandard, "000-00;1;_", nullptr, "   -  "},
        {emkStandard, "000-00;1;_", "", "   -  "},
        {emkStandard, "000-00;1;_", "12345", "12345"},
        {emkRegExprEx, "x\\d+", nullptr, "x"}, // the characters the expression forces first
        {emkRegExprEx, "x\\d+", "x12", "x12"},
        {emkRegExpr, "x\\d+", nullptr, ""},
    };
    for (const Case& c : cases) {
        auto windowless = TcxCustomEdit::CreateWithMode<TcxMaskEdit>(nullptr, false);
        // A null value leaves the edit value untouched. An empty string is set, and per the cases
        // it ends the same as no value.
        if (c.value) windowless->SetEditValue(Variant(AnsiString(c.value)));
        windowless->Properties()->SetMaskKind(c.kind);
        windowless->Properties()->SetEditMask(c.mask);
        EXPECT_EQ(VarToStr(windowless->EditValue()), c.after) << c.mask << " " << (c.value ? c.value : "none");
    }
}

TEST_F(MaskEditWindowTest, EchoModeChangeKeepsTheBlockCaret) {
    Masked(emkStandard, "000000;0;_");
    Type("123");
    // "123" fills three of six positions. The block is put on position 1 before the echo mode is
    // switched both ways.
    Select(1, 1);
    edit->Properties()->SetEchoMode(eemPassword);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 1);
    edit->Properties()->SetEchoMode(eemNormal);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 1);
    Type("9");
    // The 9 replaces the "2" under the kept block.
    EXPECT_EQ(edit->Text(), "193___");
}

TEST_F(MaskEditWindowTest, CaseInsensitiveReachesTheLiveExpression) {
    Masked(emkRegExpr, "abc");
    // Case-insensitive is the default, and the "A" shows in the pattern's case as "a".
    Type("A");
    EXPECT_EQ(edit->Text(), "a"); // in the pattern's case
    edit->Properties()->SetCaseInsensitive(false);
    Type("B");
    EXPECT_EQ(edit->Text(), "a");
    // The beep comes only from "B": the earlier "A" was accepted.
    EXPECT_EQ(beeps, 1);
    Type("b");
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(MaskEditWindowTest, DraggingWithTheLeftButtonRefreshesTheSelectionAsWithShift) {
    auto recording = TcxCustomEdit::CreateWithMode<TRecordingMaskEdit>(nullptr, false);
    recording->SetBounds(10, 90, 150, 24);
    recording->SetParent(&form);
    recording->Handle();
    recording->Properties()->SetEditMask("000000;0;_");
    Focus(recording.get());
    HWND box = recording->InnerTextEditControl()->Handle();
    // The mouse moves once with no button held and once with the left button held. Per the
    // expectation, only the second should make a refresh run as if Shift were held.
    for (WPARAM keys : {WPARAM{0}, WPARAM{MK_LBUTTON}}) {
        refreshes.clear();
        SendMessageA(box, WM_MOUSEMOVE, keys, MAKELPARAM(2, 2));
        const bool withShift = std::find(refreshes.begin(), refreshes.end(), true) != refreshes.end();
        EXPECT_EQ(withShift, keys == MK_LBUTTON) << keys;
        // Shift is held only for the refresh call and is released afterwards.
        EXPECT_FALSE(recording->ShiftHeld()); // forced for the call only
    }
}

TEST_F(MaskEditWindowTest, KeyActivationSwitchesRedrawingOffInsteadOfSubclassing) {
    Masked(emkStandard, "000;0;_");
    Focus(other.get());
    // The redraw switches that reach the edit box, and how many had come when the key went in.
    std::vector<WPARAM> redraws;
    size_t redrawsAtKey = 0;
    TWinControl* box = edit->InnerTextEditControl();
    auto saved = box->WindowProc;
    // Every WM_SETREDRAW that reaches the box is recorded and then passed on to the saved
    // procedure.
    box->WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_SETREDRAW) redraws.push_back(message.WParam);
        saved(message);
    };
    edit->Properties()->OnChange = [&](TObject*) {
        // This fires when the typed "7" arrives and notes how many redraw switches had come by
        // then. The check that follows requires that the box is not subclassed at that moment.
        if (edit->Text().substr(0, 1) == "7") redrawsAtKey = redraws.size();
        EXPECT_FALSE(edit->IsInnerEditSubclassed());
    };
    TcxCustomEditData* data = nullptr;
    // The data pointer is passed as null.
    edit->ActivateByKey('7', data);
    PumpMessages();
    // The saved procedure is put back before the local vectors the hook writes to go out of scope.
    box->WindowProc = saved;
    EXPECT_EQ(edit->Text().substr(0, 1), "7");
    EXPECT_EQ(redraws, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_EQ(redrawsAtKey, 1u); // off while the key went in
}

} // namespace
