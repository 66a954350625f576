// A form's modal state: set by ShowModal and kept until the form has hidden at the end of the run,
// so that what happens while it hides can tell a modal form closing.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Forms.h"

namespace {

constexpr UINT WM_END = WM_APP + 6;

class ModalStateTest : public testing::Test {
protected:
    void SetUp() override { FormsInitialize(); }
    void TearDown() override { FormsFinalize(); }
};

} // namespace

TEST_F(ModalStateTest, AFormIsModalFromShowModalUntilItHasHidden) {
    TForm form(nullptr);
    form.SetBounds(80, 80, 200, 150);
    std::string log;
    auto state = [&](const char* when) {
        log += std::string(when) + (form.FormState().Contains(fsModal) ? ":modal" : ":plain") +
               (form.Visible() ? ",visible " : ",hidden ");
    };
    TWndMethod saved = form.WindowProc;
    form.WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_END) {
            state("running");
            form.ModalResult = mrOk;
        }
        if (message.Msg == WM_SHOWWINDOW && !message.WParam) state("hiding");
        saved(message);
    };
    state("before");
    PostMessageA(form.Handle(), WM_END, 0, 0);
    EXPECT_EQ(form.ShowModal(), mrOk);
    state("after");
    form.WindowProc = saved;
    EXPECT_EQ(log, "before:plain,hidden running:modal,visible hiding:modal,hidden after:plain,hidden ");
    // Shown without ShowModal, the form is not modal.
    form.Show();
    EXPECT_FALSE(form.FormState().Contains(fsModal));
}
