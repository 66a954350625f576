// Properties controls publish beside the layout: ShowHint taken from the parent while
// ParentShowHint, and the dock kind of drag with its start and end events.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Forms.h"
#include "tests/ui/core/RectOperators.h"

namespace {

// A private message posted into the drag, so the drag object can be read while the drag runs.
constexpr UINT WM_LOOK = WM_APP + 5;

class DockAndHintTest : public testing::Test {
protected:
    void SetUp() override { FormsInitialize(); }
    void TearDown() override { FormsFinalize(); }
};

class TPlainForm : public TForm {
public:
    TPlainForm() : TForm(nullptr) {
        SetBorderStyle(bsNone);
        SetBounds(80, 80, 300, 200);
    }
};

class TBlock : public TCustomControl {
public:
    TBlock(TWinControl* parent, int left) : TCustomControl(nullptr) {
        SetBounds(left, 20, 80, 40);
        SetParent(parent);
    }
};

// A dock drag object that tells how its drag ended.
class TLoggingDockObject : public TDragDockObject {
public:
    TLoggingDockObject(TControl* control, std::string& log) : TDragDockObject(control), log_(log) {}
    // Called when the drag ends. The log records whether a target was given and whether the drop
    // was accepted, so a test can tell how the drag ended.
    void Finished(TObject* target, int, int, bool accepted) override {
        log_ += std::string("finished(") + (target ? "target" : "none") + (accepted ? ", accepted" : "") + ") ";
    }

private:
    std::string& log_;
};

} // namespace

TEST_F(DockAndHintTest, ShowHintFollowsTheParentUntilSetOnTheControl) {
    TPlainForm form;
    TBlock child(&form, 10);
    TBlock grandchild(&child, 0);
    // A new control follows its parent's ShowHint, which starts false on the form.
    EXPECT_TRUE(child.ParentShowHint());
    EXPECT_FALSE(child.ShowHint());
    form.SetShowHint(true);
    EXPECT_TRUE(child.ShowHint());
    EXPECT_TRUE(grandchild.ShowHint()) << "through every parent that follows its own";
    // Set on the control, ShowHint is its own from then on.
    child.SetShowHint(false);
    EXPECT_FALSE(child.ParentShowHint());
    EXPECT_FALSE(child.ShowHint());
    // grandchild still follows child, so child's own false reaches it as well.
    EXPECT_FALSE(grandchild.ShowHint());
    form.SetShowHint(false);
    form.SetShowHint(true);
    EXPECT_FALSE(child.ShowHint());
    child.SetParentShowHint(true);
    EXPECT_TRUE(child.ShowHint());
    // Let go of the parent, the control keeps what it had from it.
    child.SetParentShowHint(false);
    form.SetShowHint(false);
    EXPECT_TRUE(child.ShowHint());
    // A control that follows follows its new parent.
    TBlock moved(&child, 0);
    EXPECT_TRUE(moved.ShowHint());
    moved.SetParent(&form);
    EXPECT_FALSE(moved.ShowHint());
}

TEST_F(DockAndHintTest, ADockKindDragLooksForNoTargetAndEndsInOnEndDock) {
    struct {
        const char* name;
        UINT end;
        bool ownObject;
        const char* log;
    } cases[] = {
        {"released", WM_LBUTTONUP, false, "start-dock end-dock(none,0,0) "},
        {"Esc", WM_KEYDOWN, false, "start-dock end-dock(none,0,0) "},
        {"the handler's own object", WM_LBUTTONUP, true, "start-dock finished(none) end-dock(none,0,0) "},
    };
    // Each case builds a fresh form and controls, so the log, the handlers and the drag state do
    // not carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlainForm form;
        TBlock source(&form, 10);
        TBlock target(&form, 150);
        source.SetDragKind(dkDock);
        form.Show();
        Application->ProcessMessages();
        std::string log;
        // The plain-drag handlers log too. None of their entries appear in the expected logs, so a
        // dock drag neither asks the target nor raises OnStartDrag or OnEndDrag.
        target.OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& accept) {
            log += "over ";
            accept = true;
        };
        source.OnStartDrag = [&](TObject*, TDragObject*&) { log += "start-drag "; };
        source.OnEndDrag = [&](TObject*, TObject*, int, int) { log += "end-drag "; };
        TDragDockObject* started = nullptr;
        source.OnStartDock = [&](TObject* sender, TDragDockObject*& object) {
            log += "start-dock ";
            EXPECT_EQ(sender, &source);
            EXPECT_EQ(object, nullptr);
            // The object the handler makes is the one the drag runs, so its Finished entry comes
            // before end-dock.
            if (c.ownObject) object = new TLoggingDockObject(&source, log);
        };
        source.OnEndDock = [&](TObject*, TObject* at, int x, int y) {
            log += std::string("end-dock(") + (at ? "target" : "none") + "," + std::to_string(x) + "," +
                   std::to_string(y) + ") ";
        };
        TWndMethod saved = source.WindowProc;
        // Catches WM_LOOK and passes every message on to the saved procedure.
        source.WindowProc = [&](TMessage& message) {
            // The drag object of the running drag.
            if (message.Msg == WM_LOOK) started = dynamic_cast<TDragDockObject*>(DragObject());
            saved(message);
        };
        // Over the target, which would take a plain drag.
        const TPoint over = target.ClientToScreen(TPoint{10, 12});
        SetCursorPos(over.x, over.y);
        // Posted before BeginDrag so the drag meets them in order: a move, the look, then the end,
        // either a button release or Esc as a key press.
        PostMessageA(source.Handle(), WM_MOUSEMOVE, MK_LBUTTON, 0);
        PostMessageA(source.Handle(), WM_LOOK, 0, 0);
        PostMessageA(source.Handle(), c.end, c.end == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
        // Returns only after the drag has ended. The saved procedure is put back right after,
        // before the lambda's captured locals leave scope.
        source.BeginDrag(true);
        source.WindowProc = saved;
        EXPECT_EQ(log, c.log);
        ASSERT_NE(started, nullptr) << "a dock drag object ran the drag";
        EXPECT_FALSE(source.Dragging());
        // Afterwards no drag object, drag state or mouse capture remains.
        EXPECT_EQ(DragObject(), nullptr);
        EXPECT_NE(GetCapture(), source.Handle());
        EXPECT_EQ(source.BoundsRect(), (TRect{10, 20, 90, 60})) << "no docking site moved it";
    }
}
