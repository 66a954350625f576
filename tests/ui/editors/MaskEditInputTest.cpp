// The mask editor's standard mode driven by real input (SendInput: keys, input-method characters
// and clicks) on a real form, with texts that mix one- and two-byte characters of code page 936.
// One mask position holds one byte, so a two-byte character fills two positions; whatever the
// user does, the edit box holds whole characters, and none moves that the user did not touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClipboardText.h"
#include "EditorWindowTest.h"
#include "tests/ui/core/InputQueue.h"
#include "tests/ui/core/MouseInput.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/TextEditInner.h"

namespace {

class MaskEditInputTest : public TEditorWindowTest<TcxMaskEdit> {
public:
    void SetUp() override {
        TEditorWindowTest<TcxMaskEdit>::SetUp();
        SetForegroundWindow(form.Handle());
        PumpMessages();
    }
    void StandardMask(const char* mask) {
        edit->Properties()->SetEditMask("");
        edit->Properties()->SetMaskKind(emkStandard);
        edit->Properties()->SetEditMask(mask);
        Focus(edit.get());
    }

    // The screen point a little inside the left edge of the character at the byte offset: the
    // edit box puts its caret before that character.
    TPoint CharPoint(int offset) {
        const AnsiString text = edit->Text();
        const int native = TcxCustomInnerTextEdit::ToNative(text, offset);
        const LRESULT at = SendMessageA(Inner(), EM_POSFROMCHAR, static_cast<WPARAM>(native), 0);
        POINT point{static_cast<short>(LOWORD(at)) + 2, static_cast<short>(HIWORD(at)) + 4};
        ClientToScreen(Inner(), &point);
        return {point.x, point.y};
    }
    TPoint FarRight() {
        RECT client;
        GetClientRect(Inner(), &client);
        POINT point{client.right - 3, client.bottom / 2};
        ClientToScreen(Inner(), &point);
        return {point.x, point.y};
    }

    // Steps: {H} Home, {E} End, {<} Left, {>} Right, {D} Delete, {B} Backspace, {SE} Shift+End,
    // {V} Ctrl+V, {@n} a click on the character at byte n; any other text is typed.
    void Run(const std::string& steps) {
        std::vector<INPUT> inputs;
        for (size_t i = 0; i < steps.size();) {
            if (steps[i] != '{') {
                const size_t end = steps.find('{', i);
                AddTyping(inputs, steps.substr(i, end == std::string::npos ? std::string::npos : end - i));
                i = end == std::string::npos ? steps.size() : end;
                continue;
            }
            const size_t close = steps.find('}', i);
            const std::string step = steps.substr(i + 1, close - i - 1);
            i = close + 1;
            if (step == "H") AddKeyStroke(inputs, VK_HOME);
            else if (step == "E") AddKeyStroke(inputs, VK_END);
            else if (step == "<") AddKeyStroke(inputs, VK_LEFT);
            else if (step == ">") AddKeyStroke(inputs, VK_RIGHT);
            else if (step == "D") AddKeyStroke(inputs, VK_DELETE);
            else if (step == "B") AddKeyStroke(inputs, VK_BACK);
            else if (step == "SE") AddKeyStroke(inputs, VK_SHIFT, VK_END);
            else if (step == "V") AddKeyStroke(inputs, VK_CONTROL, 'V');
            else if (step[0] == '@') {
                // The click before it is far off, so that the two never make a double click.
                const TPoint at = CharPoint(std::stoi(step.substr(1)));
                inputs.push_back(MouseInputAt(MOUSEEVENTF_LEFTDOWN, FarRight()));
                inputs.push_back(MouseInputAt(MOUSEEVENTF_LEFTUP, FarRight()));
                inputs.push_back(MouseInputAt(MOUSEEVENTF_LEFTDOWN, at));
                inputs.push_back(MouseInputAt(MOUSEEVENTF_LEFTUP, at));
            } else {
                FAIL() << "unknown step " << step;
            }
        }
        ASSERT_TRUE(SendInputAndHandle(std::move(inputs))) << "the input did not reach the form";
    }
};

// "中" D6 D0, "文" CE C4, "年" C4 EA; "丄" 81 41 and "乤" 81 61: their trail bytes are the letters
// A and a.
TEST_F(MaskEditInputTest, TheStandardModeKeepsEveryCharacterWhole) {
    struct Case {
        const char* mask;
        const char* value;
        const char* steps;
        const char* text;
        int selStart, selLength;
        const char* clipboard = "";
    } cases[] = {
        // A typed character as long as the one under the block replaces exactly it.
        {"CCCC", "中文", "{H}文", "文文", 2, 2},
        {"CCCC", "abcd", "{H}x", "xbcd", 1, 1},
        // A one-byte character over a two-byte one: the freed position shows the blank.
        {"CCCC", "中12", "{H}x", "x_12", 1, 1},
        {"CC-CC", "中-ab", "{H}x", "x_-ab", 1, 1},
        {"CCCC", "中文", "{H}x", "x_文", 1, 1},
        {"cccc", "a中b", "{@1}x", "ax_b", 2, 1},
        {"CCCC", "丄a", "{H}x", "x_a_", 1, 1},
        {"CC年CC", "中年ab", "{H}x", "x_年ab", 1, 1},
        // A two-byte character over a one-byte one: into a blank position after it, over the
        // character after it (a two-byte one whole), never over a literal or past the end.
        {"cccc", "a___", "{H}文", "文__", 2, 1},
        {"CCCC", "abcd", "{H}文", "文cd", 2, 1},
        {"CCCC", "a中b", "{H}文", "文_b", 2, 1},
        {"CCCC", "ab中", "{@1}文", "a文_", 3, 1},
        {"CC-CC", "ab-cd", "{@1}文", "ab-cd", 1, 1},
        {"CC年CC", "ab年cd", "{@1}文", "ab年cd", 1, 1},
        {"CCCC", "abcd", "{E}{<}文", "abcd", 3, 1},
        {"cccc", "", "{H}文x丄", "文x_", 3, 1},
        {"CC年CC", "", "{H}中文", "中年文", 6, 0},
        // A position whose check refuses a byte refuses the character: a lead byte is no letter.
        {"LLCC", "ab", "{H}丄", "ab__", 0, 1},
        {"LLCC", "ab", "{@2}丄", "ab丄", 4, 0},
        {"LLLL", "", "{H}丄a", "a___", 1, 1},
        {"LLCC", "ab丄", "{@2}x", "abx_", 3, 1},
        // A two-byte character is neither a letter nor a digit, whatever its trail byte reads as:
        // it goes on no position but C or c, typed, pasted or set as the value.
        {"CL", "", "{H}丄", "__", 0, 1},
        {"cA", "", "{H}丄", "__", 0, 1},
        {"Ca", "", "{H}乤", "__", 0, 1},
        {"CA", "", "{H}{V}", "__", 1, 1, "丄"},
        {"Cl", "丄", "{H}", "__", 0, 1},
        {"CLCC", "丄", "{H}", "__丄", 0, 1},
        // Neither of its bytes is case-converted: either would make it another character.
        {">CC", "", "{H}乤", "乤", 2, 0},
        {"<CC", "", "{H}{V}", "丄", 0, 2, "丄"},
        {">CC", "乤", "{H}", "乤", 0, 2},
        // Delete and Backspace blank whole characters; literals stay; nothing else moves.
        {"CCCC", "中12", "{H}{D}", "__12", 0, 1},
        {"CCCC", "中文", "{H}{D}", "__文", 0, 1},
        {"CCCC", "中文", "{H}{B}", "__文", 0, 1},
        {"CCCC", "中文", "{E}{B}", "中__", 2, 1},
        {"CCCC", "a中b", "{@3}{B}", "a__b", 1, 1},
        {"CCCC", "abcd", "{E}{B}{B}", "ab__", 2, 1},
        {"CC-CC", "中-文", "{H}{SE}{D}", "__-__", 0, 1},
        {"CC年CC", "中年文", "{@4}{B}", "__年文", 0, 1},
        {"LLCC", "ab丄", "{@2}{D}", "ab__", 2, 1},
        // A click shows the block over the character clicked, both bytes of a two-byte one.
        {"CCCC", "a中b", "{@0}", "a中b", 0, 1},
        {"CCCC", "a中b", "{@1}", "a中b", 1, 2},
        {"CCCC", "a中b", "{@3}", "a中b", 3, 1},
        {"CC-CC", "ab-中", "{@3}", "ab-中", 3, 2},
        // A paste fits as typing does and leaves whole characters behind it.
        {"CCCC", "a中b", "{H}{V}", "xy_b", 2, 1, "xy"},
        {"CCCC", "a中b", "{@1}{V}", "ax_b", 2, 1, "x"},
        {"CCCC", "abcd", "{@1}{V}", "a文d", 3, 1, "文"},
        {"CCCC", "ab中", "{@1}{V}", "a文_", 3, 1, "文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " \"" + c.value + "\" " + c.steps);
        StandardMask(c.mask);
        edit->SetText(c.value);
        if (*c.clipboard) SetClipboardText(c.clipboard);
        Run(c.steps);
        char shown[64] = {};
        GetWindowTextA(Inner(), shown, sizeof(shown));
        EXPECT_EQ(std::string(shown), c.text); // what the edit box itself holds
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->SelStart(), c.selStart);
        EXPECT_EQ(edit->SelLength(), c.selLength);
        Focus(other.get());
    }
}

} // namespace
