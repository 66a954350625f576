// The forms' activation notices: the form the focus leaves is told (CM_DEACTIVATE, OnDeactivate)
// before the form it comes to (CM_ACTIVATE, OnActivate), whether the system activates a form or
// a control of another form is focused; a move within one form tells nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/Forms.h"

namespace {

class TNoticedForm : public TForm {
public:
    TNoticedForm(const char* name, int left, std::string& log) : TForm(nullptr) {
        SetBorderStyle(bsNone);
        SetBounds(left, 100, 200, 150);
        OnActivate = [&log, name](TObject*) { log += std::string(name) + "+ "; };
        OnDeactivate = [&log, name](TObject*) { log += std::string(name) + "- "; };
        first = new TButton(this);
        first->SetParent(this);
        second = new TButton(this);
        second->SetTop(40);
        second->SetParent(this);
    }
    TButton* first;
    TButton* second;
};

class FormActivationTest : public testing::Test {
protected:
    void SetUp() override {
        FormsInitialize();
        a = std::make_unique<TNoticedForm>("A", 100, log);
        b = std::make_unique<TNoticedForm>("B", 400, log);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        FormsFinalize();
    }
    std::string Take() {
        Application->ProcessMessages();
        std::string taken = log;
        log.clear();
        return taken;
    }
    std::string log;
    std::unique_ptr<TNoticedForm> a;
    std::unique_ptr<TNoticedForm> b;
};

} // namespace

TEST_F(FormActivationTest, TheFormTheFocusLeavesIsToldBeforeTheFormItComesTo) {
    a->Show();
    EXPECT_EQ(Take(), "A+ ");
    EXPECT_EQ(Screen().FocusedForm(), a.get());
    const struct {
        const char* name;
        std::function<void()> step;
        const char* notices;
    } steps[] = {
        {"the system activates another form", [&] { b->Show(); }, "A- B+ "},
        {"the system activates the first again", [&] { SetActiveWindow(a->Handle()); }, "B- A+ "},
        {"a control of the same form", [&] { a->second->SetFocus(); }, ""},
        {"a control of another form", [&] { b->first->SetFocus(); }, "A- B+ "},
        {"the form itself, after one of its controls", [&] { ::SetFocus(b->Handle()); }, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(Take(), s.notices);
    }
    EXPECT_EQ(Screen().FocusedForm(), b.get());
    EXPECT_EQ(b->ActiveControl, b->first) << "the form's own focus keeps its active control";
    // A freed form is forgotten: whether the system or the program gives the focus on, only the
    // form that takes it is told.
    b.reset();
    a->first->SetFocus();
    EXPECT_EQ(Take(), "A+ ");
    EXPECT_EQ(Screen().FocusedForm(), a.get());
}
