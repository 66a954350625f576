#pragma once
// A form with two editors of one class on it, the second to take the focus away: the fixture of
// the window tests of the text-based editors. Beeps are counted, and errors that reach the
// application's handler are kept as their texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "ui/editors/TextEdit.h"

template <class TEdit> class TEditorWindowTest : public testing::Test {
public:
    static inline int beeps = 0;
    static void CountBeep() { ++beeps; }

    THostForm form;
    std::unique_ptr<TEdit> edit;
    std::unique_ptr<TEdit> other; // takes the focus away
    std::vector<std::string> errors;
    TcxEditBeepProc savedBeep = nullptr;
    bool autoSize = true; // of the editors SetUp makes

    void SetUp() override {
        beeps = 0;
        savedBeep = SetEditBeepProc(CountBeep);
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
        edit = Make(10);
        other = Make(50);
    }
    void TearDown() override {
        edit.reset();
        other.reset();
        Application->OnException = nullptr;
        SetEditBeepProc(savedBeep);
    }
    std::unique_ptr<TEdit> Make(int top, bool inplace = false) {
        auto made = TcxCustomEdit::CreateWithMode<TEdit>(nullptr, inplace);
        if (!autoSize) made->SetAutoSize(false);
        made->SetBounds(10, top, 150, 24);
        made->SetParent(&form);
        made->Handle();
        return made;
    }
    void Focus(TcxCustomTextEdit* target) {
        target->InnerTextEditControl()->SetFocus();
        PumpMessages();
    }
    HWND Inner() { return edit->InnerTextEditControl()->Handle(); }
    void Type(const AnsiString& chars) {
        for (char ch : chars)
            SendMessageA(Inner(), WM_CHAR, static_cast<BYTE>(ch), 1);
    }
};
