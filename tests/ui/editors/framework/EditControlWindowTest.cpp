// The base editor as a control on a real form: activation by a host through keys and the mouse,
// with inner edits over the system's EDIT window (one a platform control, one a window the
// platform does not know), the double-click timer, deactivation and the stored size.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/editors/framework/TestSlotBinding.h"
#include "ui/editors/framework/Edit.h"
#include "ui/editors/framework/EditButtons.h"
#include "ui/editors/framework/FilterEditHelper.h"

namespace {

// An inner edit over the system's EDIT window. As a platform control its window procedure is the
// platform's; a foreign one keeps the EDIT procedure, so that the platform does not know it.
class TTestInnerEdit : public TWinControl, public IcxCustomInnerEdit {
public:
    VZ_CLASS(TTestInnerEdit, TWinControl)
    explicit TTestInnerEdit(TComponent* owner = nullptr) : TWinControl(owner) { SetBounds(2, 2, 80, 18); }
    // DestroyHandle runs here, so this class's DestroyWindowHandle puts EDIT's procedure back on a
    // platform edit.
    ~TTestInnerEdit() override {
        Destroying();
        DestroyHandle();
    }
    // Each new instance copies this into foreign. The editor builds its inner edit itself, so a
    // test sets this before making the editor, and TearDown resets it.
    static inline bool makeForeign = false;
    // Fixed when the object is built; a later change to makeForeign does not touch it.
    bool foreign = makeForeign;
    // Records only what the editor sets, for the read-only test.
    bool readOnly = false;
    TNotifyEvent onChange;
    // EDIT's class procedure, saved at creation; CallNativeWndProc and WndProc both forward to it.
    WNDPROC editProc = nullptr;

    TWinControl* GetControl() override { return this; }
    // Calls EDIT directly, past whatever procedure is installed on the window.
    LRESULT CallNativeWndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return CallWindowProcA(editProc, Handle(), message, wParam, lParam);
    }
    // An empty string value; no test puts text through this interface.
    Variant GetTextValue() override { return Variant(AnsiString()); }
    TNotifyEvent GetOnChange() override { return onChange; }
    bool GetReadOnly() override { return readOnly; }
    void LockInnerBounds(bool) override {}
    void FocusWithoutAutoSelect() override { SetFocus(); }
    void SetTextValue(const Variant&) override {}
    void SetParent(TWinControl* parent) override { TWinControl::SetParent(parent); }
    void SetOnChange(TNotifyEvent handler) override { onChange = std::move(handler); }
    void SetReadOnly(bool value) override { readOnly = value; }

protected:
    // A foreign edit returns once its window exists, keeping EDIT's procedure and no user data.
    // The platform's StdWndProc therefore never routes its messages, and only the editor's own
    // subclassing can see them.
    void CreateHandle() override {
        if (handle_ || !Parent()) return;
        HWND window = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, left_, top_, width_, height_,
                                      Parent()->Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        handle_ = window;
        if (foreign) return;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::StdWndProc));
    }
    // Only a platform edit had its procedure replaced, so only it gets EDIT's procedure back
    // before the window goes.
    void DestroyWindowHandle() override {
        if (!foreign) SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
        TWinControl::DestroyWindowHandle();
    }
    // Messages reaching a platform edit pass straight to EDIT without being logged.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return CallWindowProcA(editProc, handle_, message, wParam, lParam);
    }
    using TWinControl::WndProc;
};

// Properties that always ask for validation, so deactivation runs OnValidate.
class TValidatingProperties : public TcxCustomEditProperties {
public:
    VZ_CLASS(TValidatingProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
    bool NeedsValidation() override { return true; }
};

// A test editor: logs the characters its window takes and the inner edit's messages that pass
// through the subclassing; buttons lie right of x = 100.
class TControlTestEdit : public TcxCustomEdit {
public:
    VZ_CLASS(TControlTestEdit, TcxCustomEdit)
    TControlTestEdit(TComponent* owner, bool isInplace) : TcxCustomEdit(owner, isInplace) {}
    explicit TControlTestEdit(TComponent* owner = nullptr) : TcxCustomEdit(owner, false) {}
    ~TControlTestEdit() override { Destroying(); }

    // Each new editor copies this into hasInner; Make sets it before construction.
    static inline bool withInnerEdit = false;
    bool hasInner = withInnerEdit;
    std::string chars;         // taken by the key processing
    std::string windowChars;   // reaching the editor's window
    // Distinct messages the subclassing passed to InnerEditWndProc. It is a set, so only whether a
    // message came counts, not how often.
    std::set<UINT> innerMessages;
    // Makes ReplaysActivationKey throw.
    bool failReplay = false;
    // While true, GetButtonIndexAt ignores the real buttons. In a 120-wide editor, x = 110 is
    // button 0 and x = 30 is none.
    bool fakeButtons = true;
    std::vector<std::string> log;
    int GetButtonIndexAt(TPoint p) override {
        if (fakeButtons) return p.x > 100 ? 0 : -1;
        return TcxCustomEdit::GetButtonIndexAt(p);
    }
    // Logs the index ButtonDown and ButtonUp receive; clicks are logged separately by the tests'
    // OnButtonClicked handlers.
    void ButtonDown(int index) override { log.push_back("down " + std::to_string(index)); }
    void ButtonUp(int index) override { log.push_back("up " + std::to_string(index)); }
    // Valid only when the editor was made with an inner edit, since only then does InnerEditClass
    // name TTestInnerEdit.
    TTestInnerEdit* Inner() { return static_cast<TTestInnerEdit*>(InnerControl()); }

protected:
    TClass PropertiesClass() override { return TValidatingProperties::StaticClass(); }
    // nullptr means no inner edit, and keys go to the editor's own processing.
    TClass InnerEditClass() override { return hasInner ? TTestInnerEdit::StaticClass() : nullptr; }
    // Throws before the base replays the key, so activation fails partway; the failing test checks
    // what is left behind.
    bool ReplaysActivationKey(char key) override {
        if (failReplay) throw EcxEditError("replay failed");
        return TcxCustomEdit::ReplaysActivationKey(key);
    }
    // Records before the base runs, so every WM_CHAR that reaches the window counts, whatever the
    // base does with it.
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_CHAR) windowChars += static_cast<char>(message.WParam);
        TcxCustomEdit::WndProc(message);
    }
    using TcxCustomEdit::WndProc;
    // Takes every key and reports it handled.
    bool HandleKeyPress(char& key) override {
        chars += key;
        return true;
    }
    // Records only while the inner edit is subclassed, since only then does its traffic come here.
    void InnerEditWndProc(TMessage& message) override {
        innerMessages.insert(message.Msg);
        TcxCustomEdit::InnerEditWndProc(message);
    }
};

class EditControlTest : public testing::Test {
protected:
    THostForm form;
    std::unique_ptr<TControlTestEdit> edit;
    std::vector<std::string> errors;

    void SetUp() override {
        // Exceptions the application catches are collected; TearDown fails the test if any
        // arrived.
        Application->OnException = [this](const std::exception& e) { errors.push_back(e.what()); };
        form.Show();
        SetActiveWindow(form.Handle());
        PumpMessages();
    }
    void TearDown() override {
        // The editor goes first; the statics are then reset so the next test starts without an
        // inner edit.
        edit.reset();
        TControlTestEdit::withInnerEdit = false;
        TTestInnerEdit::makeForeign = false;
        Application->OnException = nullptr;
        // The streamed message is built only when the check fails, so front() is read only when an
        // error is there.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    // Standalone editors keep the bounds given: auto size has tests of its own.
    TControlTestEdit* Make(bool inplace, bool inner = false, bool foreign = false) {
        // Set before construction, because the editor and its inner edit copy these values at that
        // moment.
        TControlTestEdit::withInnerEdit = inner;
        TTestInnerEdit::makeForeign = foreign;
        edit = std::make_unique<TControlTestEdit>(nullptr, inplace);
        edit->EnsureInitialized();
        // Auto size is turned off before SetBounds, so 24 stays the height instead of a measured
        // one.
        edit->SetAutoSize(false);
        // At (10, 10) on the form, so form point (40, 20) is editor point (30, 10). At 120 wide, x
        // = 101 to 119 lies on the fake button.
        edit->SetBounds(10, 10, 120, 24);
        edit->SetParent(&form);
        edit->Handle();
        return edit.get();
    }
};

// --- activation by key ----------------------------------------------------------------------------

TEST_F(EditControlTest, KeyActivationReplaysTheCharacterAndRemovesTheSubclassing) {
    struct Case {
        const char* name;
        bool inner, foreign;
    } cases[] = {{"no inner edit", false, false}, {"platform inner edit", true, false}, {"foreign inner edit", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(true, c.inner, c.foreign);
        // Read before activation, to compare afterwards.
        HWND innerWindow = c.inner ? edit->Inner()->Handle() : nullptr;
        // The procedure as it stands before activation; activation must leave the same one
        // installed.
        const LONG_PTR procBefore = innerWindow ? GetWindowLongPtrA(innerWindow, GWLP_WNDPROC) : 0;
        TcxCustomEditData* data = nullptr;
        // Activation by the key 'x', with no edit data passed.
        edit->ActivateByKey('x', data);
        // The replayed character reaches the editor's window exactly once.
        EXPECT_EQ(edit->windowChars, "x");
        // Without an inner edit the editor's own key processing takes it.
        EXPECT_EQ(edit->chars, c.inner ? "" : "x");
        EXPECT_TRUE(edit->InplaceActivated());
        // The subclassing used during activation is gone once activation ends.
        EXPECT_FALSE(edit->IsInnerEditSubclassed());
        if (c.inner) {
            // The focus went to the inner edit while it was subclassed.
            EXPECT_TRUE(edit->innerMessages.count(WM_SETFOCUS)) << "messages seen: " << edit->innerMessages.size();
            EXPECT_EQ(GetWindowLongPtrA(innerWindow, GWLP_WNDPROC), procBefore);
            edit->innerMessages.clear();
            // After activation, a WM_SETTEXT to the inner edit no longer passes through
            // InnerEditWndProc, yet the edit still takes the text.
            SendMessageA(innerWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after"));
            EXPECT_TRUE(edit->innerMessages.empty());
            char text[16] = {};
            GetWindowTextA(innerWindow, text, sizeof(text));
            EXPECT_STREQ(text, "after");
        }
        // Freed before the next case builds its own editor.
        edit.reset();
    }
}

TEST_F(EditControlTest, KeyActivationThatFailsStillRemovesTheSubclassing) {
    // Covers both a platform and a foreign inner edit.
    for (bool foreign : {false, true}) {
        Make(true, true, foreign);
        HWND innerWindow = edit->Inner()->Handle();
        const LONG_PTR procBefore = GetWindowLongPtrA(innerWindow, GWLP_WNDPROC);
        // The replay throws after the subclassing is installed, so its removal has to happen on
        // the error path.
        edit->failReplay = true;
        TcxCustomEditData* data = nullptr;
        // The exception leaves ActivateByKey as thrown.
        EXPECT_THROW(edit->ActivateByKey('x', data), EcxEditError);
        EXPECT_FALSE(edit->IsInnerEditSubclassed());
        EXPECT_EQ(GetWindowLongPtrA(innerWindow, GWLP_WNDPROC), procBefore) << foreign;
        // The failing replay sent no character to the window.
        EXPECT_EQ(edit->windowChars, "");
        edit.reset();
    }
}

// --- activation by mouse and the double-click timer ----------------------------------------------

TEST_F(EditControlTest, ASecondClickWithinTheDoubleClickTimeIsADoubleClickUnlessOnAButton) {
    // x = 30 lies in the text and x = 110 on the fake button. Each row gives the double clicks
    // expected from a mouse activation followed by one click at that x.
    struct Case {
        const char* name;
        TShiftState shift;
        int secondX;
        int doubleClicks;
    } cases[] = {
        {"left press, second click in the text", {ssLeft}, 30, 1},
        {"left press, second click on a button", {ssLeft}, 110, 0},
        {"no button, second click in the text", {}, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(true);
        int doubleClicks = 0;
        edit->OnDblClick = [&](TObject*) { ++doubleClicks; };
        TcxCustomEditData* data = nullptr;
        // (40, 20) in the form's client area: (30, 10) in the editor.
        edit->ActivateByMouse(c.shift, 40, 20, data);
        EXPECT_TRUE(edit->InplaceActivated());
        // ssLeft in the shift state alone does not make the editor capture the mouse.
        EXPECT_NE(GetCapture(), edit->Handle()); // the left button is not really down
        // Mouse activation starts the timer with the system's double-click time.
        EXPECT_EQ(edit->DblClickTimer()->Interval(), GetDoubleClickTime());
        EXPECT_TRUE(edit->DblClickTimer()->Enabled());
        // A second click within that time stops the timer; in the text it fires OnDblClick, on a
        // button it does not.
        SendMouse(*edit, WM_LBUTTONDOWN, c.secondX, 10, MK_LBUTTON);
        SendMouse(*edit, WM_LBUTTONUP, c.secondX, 10);
        EXPECT_FALSE(edit->DblClickTimer()->Enabled());
        EXPECT_EQ(doubleClicks, c.doubleClicks);
        // A third click is a plain click again.
        SendMouse(*edit, WM_LBUTTONDOWN, 30, 10, MK_LBUTTON);
        SendMouse(*edit, WM_LBUTTONUP, 30, 10);
        EXPECT_EQ(doubleClicks, c.doubleClicks);
        edit.reset();
    }
}

TEST_F(EditControlTest, TheDoubleClickTimerRunsOutByItself) {
    Make(true);
    int doubleClicks = 0;
    edit->OnDblClick = [&](TObject*) { ++doubleClicks; };
    TcxCustomEditData* data = nullptr;
    edit->ActivateByMouse({ssLeft}, 40, 20, data);
    // The bound only ends a wait for a timer that never runs out.
    const DWORD start = GetTickCount();
    // Pumping lets the timer's messages run; the 15-second bound ends the loop even if the timer
    // never stops.
    while (edit->DblClickTimer()->Enabled() && GetTickCount() - start < 15000) {
        PumpMessages();
        Sleep(10);
    }
    EXPECT_FALSE(edit->DblClickTimer()->Enabled());
    // A click after the timer ran out is not a double click.
    SendMouse(*edit, WM_LBUTTONDOWN, 30, 10, MK_LBUTTON);
    SendMouse(*edit, WM_LBUTTONUP, 30, 10);
    EXPECT_EQ(doubleClicks, 0);
}

// --- buttons by the mouse ------------------------------------------------------------------------

TEST_F(EditControlTest, ButtonPressesReleasesAndClicksFollowTheMouse) {
    // Each action sends its message at the button's centre or at (5, 5). A click needs both press
    // and release on the button; leaving before the release logs press and release only, and
    // presses in the text or bare moves log nothing.
    enum TStep { Move, Down, Up };
    struct TAction {
        TStep step;
        bool onButton;
    };
    struct Case {
        const char* name;
        std::vector<TAction> actions;
        std::vector<std::string> log;
    } cases[] = {
        {"press and release on the button", {{Move, true}, {Down, true}, {Up, true}}, {"down 0", "up 0", "click 1"}},
        {"press, leave, release outside", {{Down, true}, {Move, false}, {Up, false}}, {"down 0", "up 0"}},
        {"press in the text", {{Down, false}, {Up, false}}, {}},
        {"moves only", {{Move, true}, {Move, false}, {Move, true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        edit->fakeButtons = false;
        // The hidden button is collection item 0 and absent from the view info. The ellipsis is
        // therefore view button 0 but collection item 1, which gives "down 0", "up 0" and "click
        // 1".
        TcxEditButton* hidden = edit->OwnProperties()->Buttons()->Add();
        hidden->SetVisible(false); // not in the view info: clicks name the collection index
        edit->OwnProperties()->Buttons()->Add()->SetKind(bkEllipsis);
        edit->OwnProperties()->OnButtonClicked = [this](TObject*, int index) {
            edit->log.push_back("click " + std::to_string(index));
        };
        // Lays the buttons out so their bounds can be read.
        edit->RefreshAtCursor();
        TcxCustomEditViewInfo* info = edit->EditViewInfo();
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->ButtonCount(), 1);
        const TRect b = info->Button(0)->Bounds;
        const TPoint on{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        const TPoint off{5, 5};
        // Tracks the left button, so moves between a press and a release carry MK_LBUTTON.
        bool down = false;
        for (const TAction& a : c.actions) {
            const TPoint p = a.onButton ? on : off;
            if (a.step == Down) down = true;
            if (a.step == Up) down = false;
            const UINT message = a.step == Move ? WM_MOUSEMOVE : a.step == Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            SendMouse(*edit, message, p.x, p.y, down ? MK_LBUTTON : 0);
        }
        EXPECT_EQ(edit->log, c.log);
        // Drops any capture a press left behind, before the editor goes.
        ReleaseCapture();
        edit.reset();
    }
}

TEST_F(EditControlTest, DialogCharClicksTheButtonWhoseCaptionHasTheAccelerator) {
    struct Case {
        const char* name;
        WORD ch;
        LRESULT result;
        std::vector<std::string> log;
    } cases[] = {
        {"g of &Go", 'g', 1, {"click 2"}},
        {"G of &Go", 'G', 1, {"click 2"}},
        {"s of a disabled &Stop", 's', 0, {}},
        {"D of R&&D (no accelerator)", 'D', 0, {}},
        {"x of nothing", 'x', 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        edit->fakeButtons = false;
        TcxEditButtons* buttons = edit->OwnProperties()->Buttons();
        // Three text buttons: "&Stop"; "R&&D", whose doubled ampersand is a literal character and
        // no accelerator; and "&Go".
        for (const char* caption : {"&Stop", "R&&D", "&Go"}) {
            TcxEditButton* button = buttons->Add();
            button->SetKind(bkText);
            button->SetCaption(caption);
        }
        // Disables the first button, "&Stop".
        buttons->GetItem(0)->SetEnabled(false);
        edit->OwnProperties()->OnButtonClicked = [this](TObject*, int index) {
            edit->log.push_back("click " + std::to_string(index));
        };
        edit->RefreshAtCursor();
        ASSERT_EQ(edit->EditViewInfo()->ButtonCount(), 3);
        // CM_DIALOGCHAR returns 1 only when a button is clicked. 'g' and 'G' both match &Go,
        // collection index 2; 's' matches the disabled button and does nothing; 'D' and 'x' match
        // none.
        EXPECT_EQ(edit->Perform(CM_DIALOGCHAR, c.ch, 0), c.result);
        EXPECT_EQ(edit->log, c.log);
        edit.reset();
    }
}

// --- deactivation ---------------------------------------------------------------------------------

TEST_F(EditControlTest, DeactivationValidatesAndAFailureRaisesAndStaysActive) {
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "invalid");
        Make(true);
        TcxCustomEditData* data = nullptr;
        // Activated first, because the test is about deactivation.
        edit->ActivateInplace(data);
        // Marks the value invalid in the failing pass and gives a message text.
        edit->OwnProperties()->OnValidate = [valid](TObject*, Variant&, AnsiString& text, bool& error) {
            error = !valid;
            text = "refused";
        };
        // Modified and with the double-click timer running: the state deactivation must settle
        // whichever way validation goes.
        edit->SetModified(true);
        edit->DblClickTimer()->SetEnabled(true);
        if (valid) {
            // Valid: deactivation succeeds and marks the editor validated.
            EXPECT_TRUE(edit->DeactivateInplace());
            EXPECT_TRUE(edit->Validated());
        } else {
            // Invalid: the validation error is raised, and the editor stays modified and
            // activated.
            EXPECT_THROW(edit->DeactivateInplace(), EcxEditValidationError);
            EXPECT_FALSE(edit->Validated());
            EXPECT_TRUE(edit->Modified());
            EXPECT_TRUE(edit->InplaceActivated());
        }
        // In both passes the timer is stopped and no user action is left pending.
        EXPECT_FALSE(edit->DblClickTimer()->Enabled());
        EXPECT_FALSE(edit->UserAction());
        edit.reset();
    }
}

// --- filter helper on an editor ---------------------------------------------------------------------

// Formats values as "<value>".
class TFormattingProperties : public TValidatingProperties {
public:
    VZ_CLASS(TFormattingProperties, TValidatingProperties)
    using TValidatingProperties::TValidatingProperties;
    // Wraps the value's text in angle brackets: 42 gives "<42>".
    WideString FormatDisplayText(const Variant& value) override {
        return L"<" + AnsiToWide(value.AsAnsiString()) + L">";
    }
};

TEST_F(EditControlTest, FilterHelperPreparesTheEditorAndReadsItsValue) {
    Make(false);
    // The base filter helper class, used through its class methods.
    TcxCustomFilterEditHelperClass helper = FilterEditHelperClass<TcxCustomFilterEditHelper>();
    TcxCustomEditProperties source;
    source.Buttons()->Add();
    source.SetReadOnly(true);
    source.OnChange = [](TObject*) {};
    // The source's button, read-only flag and change handler are all dropped on the editor. The
    // filter editor has no buttons, can be typed in, and fires no OnChange.
    helper->PrepareFilterEditor(edit.get(), &source);
    TcxCustomEditProperties* properties = edit->GetEffectiveProperties();
    EXPECT_EQ(properties->Buttons()->Count(), 0);
    EXPECT_FALSE(properties->ReadOnly());
    EXPECT_FALSE(properties->OnChange);

    edit->SetEditValue(Variant(42));
    TFormattingProperties formatting;
    WideString text;
    Variant value;
    // The value comes from the editor; the text comes from the formatting of the properties passed
    // in.
    helper->ReadFilterValue(edit.get(), &formatting, text, value);
    EXPECT_EQ(value.AsAnsiString(), "42");
    EXPECT_EQ(text, L"<42>");
    helper->PutFilterValue(edit.get(), &formatting, Variant(7)); // nothing in the base
    EXPECT_EQ(edit->EditValue().AsAnsiString(), "42");
    // The base helper neither filters by display text nor names an editor class.
    EXPECT_FALSE(helper->FiltersByDisplayText());
    EXPECT_EQ(helper->FilterEditorClass(), nullptr);
}

// --- stored size ----------------------------------------------------------------------------------

// A filer that records which defined properties would be written.
class TRecordingFiler : public TFiler {
public:
    // No owner. Reading is false, so DefineProperties takes the writing path.
    TRecordingFiler() : TFiler(nullptr) {}
    bool Reading() const override { return false; }
    // Records a property only when it would write data.
    void DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc&, bool hasData) override {
        if (hasData) written.insert(name);
    }
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc&, bool hasData) override {
        if (hasData) written.insert(name);
    }
    std::set<std::string> written;
};

TEST_F(EditControlTest, HeightAndWidthAreStoredUnlessAutoSizedOrAsTheAncestors) {
    // Auto size drops the height, and with button layout mode 2 the width too. A fixed size stores
    // both unless an ancestor has the same value, so an ancestor 200 wide leaves only the width
    // stored.
    struct Case {
        const char* name;
        bool autoSize;
        uint8_t layoutMode;
        int ancestorWidth, ancestorHeight; // 0: no ancestor
        bool height, width;
    } cases[] = {
        {"auto size", true, 0, 0, 0, false, true},
        {"auto size with automatic button widths", true, 2, 0, 0, false, false},
        {"fixed size", false, 0, 0, 0, true, true},
        {"fixed size as the ancestor", false, 0, 120, 24, false, false},
        {"fixed size, ancestor wider", false, 0, 200, 24, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        edit->SetAutoSize(c.autoSize);
        edit->OwnProperties()->SetButtonLayoutMode(c.layoutMode);
        // The same 120 x 24 in every case, compared against the ancestor's size.
        edit->SetBounds(10, 10, 120, 24);
        TControlTestEdit ancestor(nullptr);
        ancestor.SetBounds(0, 0, c.ancestorWidth, c.ancestorHeight);
        TRecordingFiler filer;
        // An ancestor is set only when the case gives one; otherwise its 0 x 0 size is never
        // looked at.
        if (c.ancestorWidth) filer.Ancestor = &ancestor;
        edit->DefineProperties(&filer);
        EXPECT_EQ(filer.written.count("Height") == 1, c.height);
        EXPECT_EQ(filer.written.count("Width") == 1, c.width);
        edit.reset();
    }
}

TEST_F(EditControlTest, StoredSizeReadsBackThroughTheFiler) {
    Make(false);
    // Auto size off, so 30 is kept rather than measured.
    edit->SetAutoSize(false);
    edit->SetBounds(10, 10, 150, 30);
    TMemoryStream stream;
    TWriter writer(&stream);
    // Writes the editor's stored properties, the size among them, to memory.
    writer.WriteRootComponent(edit.get());
    stream.SetPosition(0);
    TControlTestEdit copy(nullptr);
    copy.EnsureInitialized();
    // The copy also has auto size off, so the height read back is not measured over.
    copy.SetAutoSize(false);
    TReader reader(&stream);
    reader.ReadRootComponent(&copy);
    EXPECT_EQ(copy.Width(), 150);
    EXPECT_EQ(copy.Height(), 30);
}

// Inplace editors refuse auto size, even when it is set afterwards; a standalone editor has it on
// by default.
TEST_F(EditControlTest, InplaceEditorsDoNotAutoSize) {
    EXPECT_FALSE(Make(true)->AutoSize());
    edit->SetAutoSize(true);
    EXPECT_FALSE(edit->AutoSize());
    TControlTestEdit standalone(nullptr);
    standalone.EnsureInitialized();
    EXPECT_TRUE(standalone.AutoSize());
}

// --- painting a copy -------------------------------------------------------------------------------

// Shows an integer value as a fill of the client rect in that colour.
class TColorValueViewInfo : public TcxCustomEditViewInfo {
public:
    VZ_CLASS(TColorValueViewInfo, TcxCustomEditViewInfo)
    TColor Shown = clNone;
    // Draws the base picture first, then the value's colour over the content rect; clNone adds
    // nothing.
    void DrawOn(TcxCanvas& canvas) override {
        TcxCustomEditViewInfo::DrawOn(canvas);
        if (Shown != clNone) canvas.FillRectColor(ContentRect, Shown);
    }
};

class TColorValueViewData : public TcxCustomEditViewData {
public:
    VZ_CLASS(TColorValueViewData, TcxCustomEditViewData)
    using TcxCustomEditViewData::TcxCustomEditViewData;
    // A null value becomes clNone; any other value is taken as an integer colour.
    void EditValueToViewInfo(TcxCanvas&, const Variant& value, TcxCustomEditViewInfo* viewInfo) override {
        static_cast<TColorValueViewInfo*>(viewInfo)->Shown =
            value.IsNull() ? clNone : static_cast<TColor>(value.AsInteger());
    }
};

class TColorValueProperties : public TcxCustomEditProperties {
public:
    VZ_CLASS(TColorValueProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
    TcxCustomEditViewDataClass ViewDataClass() const override { return TcxCustomEditViewData::ClassOf<TColorValueViewData>(); }
    TcxContainerViewInfoClass ViewInfoClass() const override {
        // A factory for TColorValueViewInfo, so the view data can cast the info it receives.
        return [] { return std::unique_ptr<TcxContainerViewInfo>(std::make_unique<TColorValueViewInfo>()); };
    }
};

// An editor over a value slot; its live view info never shows a value.
class TSlotColorEdit : public TcxCustomEdit {
public:
    VZ_CLASS(TSlotColorEdit, TcxCustomEdit)
    explicit TSlotColorEdit(TComponent* owner = nullptr) : TcxCustomEdit(owner, false) {}
    ~TSlotColorEdit() override { Destroying(); }
    // The binding is a TTestSlotBinding, because DataBindingClass names that class.
    TTestSlotBinding* Binding() { return static_cast<TTestSlotBinding*>(DataBinding()); }

protected:
    TClass PropertiesClass() override { return TColorValueProperties::StaticClass(); }
    TClass DataBindingClass() override { return TTestSlotBinding::StaticClass(); }
};

// Three colours that tell apart, on a surface, the backdrop, the slot's stored value and the
// editor's own value.
constexpr COLORREF Backdrop = RGB(255, 0, 255);
constexpr COLORREF Stored = RGB(0, 128, 0);
constexpr COLORREF OwnValue = RGB(0, 0, 200);

class EditPaintCopyTest : public EditControlTest {
protected:
    std::unique_ptr<TSlotColorEdit> slotEdit;
    TTestValueSlot slot;
    // The editor's own value differs from the slot's, so a pixel shows which one a paint used.
    void MakeSlotEdit() {
        slotEdit = std::make_unique<TSlotColorEdit>();
        slotEdit->EnsureInitialized();
        slotEdit->SetAutoSize(false);
        slotEdit->SetBounds(10, 10, 60, 24);
        slotEdit->SetParent(&form);
        // Bound to the slot before the window is made.
        slotEdit->Binding()->SetSlot(&slot);
        slotEdit->Handle();
        slotEdit->SetEditValue(Variant(static_cast<int>(OwnValue)));
        PumpMessages();
    }
    // The editor goes before the base checks for collected errors.
    void TearDown() override {
        slotEdit.reset();
        EditControlTest::TearDown();
    }
    // The centre of the content rect; for example, a content rect from 2 to 58 gives x = 30.
    static TPoint Middle(const TcxCustomEditViewInfo* info) {
        return TPoint{(info->ContentRect.left + info->ContentRect.right) / 2,
                      (info->ContentRect.top + info->ContentRect.bottom) / 2};
    }
};

TEST_F(EditPaintCopyTest, DetachedPaintShowsTheStoredValueAndLeavesTheEditorOutOfTheClip) {
    struct Case {
        const char* name;
        TTestValueSlot::TState state;
        bool filled; // the stored value's colour in the middle of the client rect
    } cases[] = {
        {"browsing slot", TTestValueSlot::Browsing, true},
        {"editing slot", TTestValueSlot::Editing, true},
        {"closed slot: no value", TTestValueSlot::Closed, false},
    };
    // A browsing or editing slot gives its stored value to the copy; a closed slot gives none, so
    // the middle is not Stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slot.value = Variant(static_cast<int>(Stored));
        slot.state = c.state;
        MakeSlotEdit();
        // The surface is larger than the 60 x 24 editor, so the area around it shows what painting
        // outside the copy does.
        TPaintSurface surface(100, 40, Backdrop);
        slotEdit->PaintDetached(surface.cx);
        const TPoint middle = Middle(slotEdit->EditViewInfo());
        EXPECT_EQ(surface.At(middle.x, middle.y) == Stored, c.filled);
        EXPECT_FALSE(surface.AllOf(TRect{0, 0, 60, 24}, Backdrop)) << "the editor was drawn";
        EXPECT_EQ(surface.Count(OwnValue), 0) << "the editor's own value is not shown";
        // The copy draws with a view info of its own.
        EXPECT_EQ(static_cast<TColorValueViewInfo*>(slotEdit->EditViewInfo())->Shown, clNone)
            << "the live view info is left alone";
        // What is painted after the copy keeps off it.
        const COLORREF inside = surface.At(middle.x, middle.y);
        // A fill over the whole surface after the copy leaves the editor's middle untouched but
        // reaches (80, 30), outside the editor: the copy took its rectangle out of the clip.
        surface.cx.FillRectColor(TRect{0, 0, 100, 40}, clRed);
        EXPECT_EQ(surface.At(middle.x, middle.y), inside);
        EXPECT_EQ(surface.At(80, 30), RGB(255, 0, 0));
        slotEdit.reset();
    }
}

TEST_F(EditPaintCopyTest, PaintMessageDrawsACopyOnlyWhilePaintingACopy) {
    slot.value = Variant(static_cast<int>(Stored));
    MakeSlotEdit();
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "own window");
        TPaintSurface surface(60, 24, Backdrop);
        // csPaintCopy is on only for the copy pass and is cleared right after the paint, so later
        // paints are plain.
        if (copy) slotEdit->ControlState.Include(csPaintCopy);
        // WM_PAINT with a DC in wParam paints into that DC.
        SendMessageA(slotEdit->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(surface.DC()), 0);
        slotEdit->ControlState.Exclude(csPaintCopy);
        const TPoint middle = Middle(slotEdit->EditViewInfo());
        // The stored colour shows only in the copy pass; the own-window pass draws the live view
        // info, which shows no value.
        EXPECT_EQ(surface.At(middle.x, middle.y) == Stored, copy);
        EXPECT_FALSE(surface.AllOf(TRect{0, 0, 60, 24}, Backdrop)) << "painted through the view info";
    }
}

// --- parent, name and loading ----------------------------------------------------------------------

class TCountingSlotBinding : public TTestSlotBinding {
public:
    VZ_CLASS(TCountingSlotBinding, TTestSlotBinding)
    int stateChanges = 0;
    int displayRefreshes = 0;
    // Counts without calling the base.
    void EditorStateChanged() override { ++stateChanges; }
    void RefreshDisplayValue() override {
        ++displayRefreshes;
        TTestSlotBinding::RefreshDisplayValue();
    }
};

class TParentingEdit : public TControlTestEdit {
public:
    VZ_CLASS(TParentingEdit, TControlTestEdit)
    using TControlTestEdit::TControlTestEdit;
    TCountingSlotBinding* Binding() { return static_cast<TCountingSlotBinding*>(DataBinding()); }
    int applied = 0;
    // Counts every application of property changes, then applies them.
    void ApplyPropertiesChange(TObject* sender) override {
        ++applied;
        TControlTestEdit::ApplyPropertiesChange(sender);
    }

protected:
    TClass DataBindingClass() override { return TCountingSlotBinding::StaticClass(); }
};

TEST_F(EditControlTest, TheFirstParentAppliesThePropertiesAndShowsTheValueOnce) {
    TParentingEdit parented(nullptr);
    parented.EnsureInitialized();
    // Before any parent, the editor is still waiting for one and the binding has heard nothing.
    EXPECT_TRUE(parented.ParentPending());
    EXPECT_EQ(parented.Binding()->stateChanges, 0);
    // Applications made during initialisation are left out of the counts.
    const int appliedBefore = parented.applied;
    // Only the first parent applies the properties, tells the binding once and refreshes the value
    // once; taking the parent away and giving it again adds nothing.
    struct Step {
        const char* name;
        TWinControl* parent;
        int stateChanges, displayRefreshes, applied;
    } steps[] = {
        {"no parent yet", nullptr, 0, 0, 0},
        {"first parent", &form, 1, 1, 1},
        {"taken away", nullptr, 1, 1, 1},
        {"given again", &form, 1, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        parented.SetParent(step.parent);
        EXPECT_EQ(parented.Binding()->stateChanges, step.stateChanges);
        EXPECT_EQ(parented.Binding()->displayRefreshes, step.displayRefreshes);
        EXPECT_EQ(parented.applied - appliedBefore, step.applied);
        // Pending exactly until the first state change.
        EXPECT_EQ(parented.ParentPending(), step.stateChanges == 0);
    }
    // A new name tells the binding again.
    parented.SetName("Amount");
    EXPECT_EQ(parented.Binding()->stateChanges, 2);
}

TEST_F(EditControlTest, PropertiesChangesSetTheInnerEditsReadOnlyState) {
    TTestValueSlot slot;
    Make(false, true);
    EXPECT_FALSE(edit->Inner()->readOnly);
    struct Case {
        const char* name;
        bool readOnly;
        bool expected;
    } cases[] = {{"read-only properties", true, true}, {"writable again", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting read-only on the properties reaches the inner edit through SetReadOnly, and so
        // does clearing it.
        edit->OwnProperties()->SetReadOnly(c.readOnly);
        EXPECT_EQ(edit->Inner()->readOnly, c.expected);
    }
}

TEST_F(EditControlTest, LoadingRestoresThePropertiesHandlerWithoutFiringChanges) {
    TParentingEdit source(nullptr);
    source.EnsureInitialized();
    source.SetAutoSize(false);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteRootComponent(&source);
    stream.SetPosition(0);
    TParentingEdit copy(nullptr);
    copy.EnsureInitialized();
    const int appliedBefore = copy.applied;
    int changes = 0;
    // Counts OnChange; reading must fire none.
    copy.OwnProperties()->OnChange = [&changes](TObject*) { ++changes; };
    // Cleared before reading; reading must set it again.
    copy.OwnProperties()->ChangedHandler = nullptr;
    TReader reader(&stream);
    reader.ReadRootComponent(&copy);
    // Reading applies the properties once and tells the binding once, leaving no click lock or
    // change lock behind.
    EXPECT_EQ(copy.applied - appliedBefore, 1);
    EXPECT_EQ(copy.Binding()->stateChanges, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(copy.ClickLockCount(), 0);
    EXPECT_FALSE(copy.AreChangeEventsLocked());
    ASSERT_TRUE(copy.OwnProperties()->ChangedHandler);
    // Calling the restored handler applies the properties again, so it is the editor's own
    // handler.
    copy.OwnProperties()->ChangedHandler(copy.OwnProperties());
    EXPECT_EQ(copy.applied - appliedBefore, 2);
}

// --- hints -------------------------------------------------------------------------------------------

TEST_F(EditControlTest, HintsOfButtonsAndTheEditArea) {
    enum TWhere { OverFirstButton, OverEditArea, OutsideTheBorder };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> buttons; // hint, left-aligned
        bool showHint;
        TWhere where;
        const char* text; // nullptr: refused
    } cases[] = {
        {"button hint up to the bar", {{"A|B", false}}, false, OverFirstButton, "A"},
        {"empty button hint takes the editor's", {{"", false}}, true, OverFirstButton, "Editor"},
        {"empty button hint without ShowHint", {{"", false}}, false, OverFirstButton, nullptr},
        {"edit area with ShowHint", {{"A", false}}, true, OverEditArea, "Editor"},
        {"edit area without ShowHint", {{"A", false}}, false, OverEditArea, nullptr},
        {"edit area between left and right buttons", {{"L", true}, {"R", false}}, true, OverEditArea, "Editor"},
        {"edit area beside left buttons only", {{"L", true}, {"M", true}}, true, OverEditArea, "Editor"},
        {"left-aligned button", {{"L|x", true}, {"R", false}}, false, OverFirstButton, "L"},
        {"outside the border rect", {{"A", false}}, true, OutsideTheBorder, nullptr},
    };
    // Each case adds its buttons, 20 wide each. A hint's text runs up to the bar. An empty button
    // hint falls back to the editor's short hint only with ShowHint; the edit area gives the
    // editor's hint only with ShowHint; outside the border there is none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        edit->fakeButtons = false;
        edit->SetAutoSize(false);
        // 160 wide, so the check point at x = 200 lies outside.
        edit->SetBounds(10, 10, 160, 24);
        // The editor's short hint is "Editor", the text before the bar.
        edit->SetHint("Editor|long text");
        edit->SetShowHint(c.showHint);
        for (const auto& [hint, left] : c.buttons) {
            TcxEditButton* button = edit->OwnProperties()->Buttons()->Add();
            button->SetKind(bkEllipsis);
            button->SetWidth(20);
            button->SetLeftAlignment(left);
            button->SetHint(hint);
        }
        // Laid out with the cursor at (-1, -1), so no button is hot.
        edit->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        TcxCustomEditViewInfo* info = edit->EditViewInfo();
        ASSERT_EQ(info->ButtonCount(), static_cast<int>(c.buttons.size()));
        // The edit area as the buttons leave it, from their bounds.
        TRect area = info->InnerRect;
        for (int i = 0; i < info->ButtonCount(); ++i) {
            const TRect& b = info->Button(i)->Bounds;
            // CollectionIndex maps each view button back to its case entry. A left-aligned button
            // raises the area's left edge to its right; any other lowers the right edge to its
            // left. For example, a left button ending at 22 and a right one starting at 138 leave
            // 22 to 138.
            if (c.buttons[static_cast<size_t>(info->Button(i)->Data.CollectionIndex)].second)
                area.left = std::max(area.left, b.right);
            else
                area.right = std::min(area.right, b.left);
        }
        // The area must not be empty, or its middle point would not lie in it.
        ASSERT_LT(area.left, area.right);
        THintInfo hint;
        hint.HintControl = edit.get();
        TRect expectedRect{};
        switch (c.where) {
        case OverFirstButton: {
            int index = 0;
            // The view order can differ from the order added, so the first button added is found
            // by its collection index.
            for (int i = 0; i < info->ButtonCount(); ++i)
                if (info->Button(i)->Data.CollectionIndex == 0) index = i;
            expectedRect = info->Button(index)->Bounds;
            // y = 12 is halfway down the 24-pixel editor.
            hint.CursorPos = TPoint{(expectedRect.left + expectedRect.right) / 2, 12};
            break;
        }
        case OverEditArea:
            expectedRect = area;
            hint.CursorPos = TPoint{(area.left + area.right) / 2, 12};
            break;
        case OutsideTheBorder:
            hint.CursorPos = TPoint{200, 12};
            break;
        }
        // 0 means the hint is shown, with HintStr and CursorRect filled in; nonzero means it is
        // refused.
        const LRESULT result = edit->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&hint));
        if (!c.text) {
            EXPECT_NE(result, 0);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(hint.HintStr, AnsiString(c.text));
            // The hint holds while the cursor stays within the button or the edit area.
            EXPECT_TRUE(EqualRect(&hint.CursorRect, &expectedRect))
                << hint.CursorRect.left << "," << hint.CursorRect.right << " wanted " << expectedRect.left << ","
                << expectedRect.right;
        }
        edit.reset();
    }
}

TEST(HintWindowTest, MeasuresWrappedTextWithMargins) {
    THintWindow window;
    // A wide limit leaves "Amount" on one line.
    const TRect one = window.CalcHintRect(1000, "Amount");
    const TRect two = window.CalcHintRect(1000, "Amount\nAmount");
    // A limit only 5 pixels wider than one "Amount" forces "Amount Amount" onto two lines, as tall
    // as the text with a line break.
    const TRect wrapped = window.CalcHintRect(one.right - one.left + 5, "Amount Amount");
    EXPECT_GT(one.right, 6);
    EXPECT_GT(one.bottom, 2);
    EXPECT_EQ(two.right, one.right);
    EXPECT_GT(two.bottom, one.bottom);
    EXPECT_EQ(wrapped.bottom, two.bottom);
    const TRect empty = window.CalcHintRect(1000, "");
    // Empty text still measures 6 wide, a width every other text exceeds.
    EXPECT_EQ(empty.right, 6);
}

} // namespace

namespace {

// --- auto size ---------------------------------------------------------------------------------------

// Content one line of 30 pixels high, whatever the room.
class TTallContentViewData : public TcxCustomEditViewData {
public:
    VZ_CLASS(TTallContentViewData, TcxCustomEditViewData)
    using TcxCustomEditViewData::TcxCustomEditViewData;
    static constexpr int ContentHeight = 30;
    // Width 0 and height 30, for any value and any room.
    TSize MeasureContent(TcxCanvas&, const Variant&, int) override { return TSize{0, ContentHeight}; }
};

class TTallContentProperties : public TcxCustomEditProperties {
public:
    VZ_CLASS(TTallContentProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
    TcxCustomEditViewDataClass ViewDataClass() const override {
        return TcxCustomEditViewData::ClassOf<TTallContentViewData>();
    }
};

// An auto-sizing editor over that content, optionally keeping its right edge.
class TSizingEdit : public TcxCustomEdit {
public:
    VZ_CLASS(TSizingEdit, TcxCustomEdit)
    explicit TSizingEdit(TComponent* owner = nullptr) : TcxCustomEdit(owner, false) {}
    ~TSizingEdit() override { Destroying(); }
    bool keepsRightEdge = false;
    // The client rect of the current layout.
    TRect Client() { return EditViewInfo()->ContentRect; }
    // Drops the window but keeps the object, so sizes can be set without a window.
    void DropWindow() { DestroyHandle(); }

protected:
    TClass PropertiesClass() override { return TTallContentProperties::StaticClass(); }
    // Asked when the editor's width grows.
    bool KeepsRightEdge() override { return keepsRightEdge; }
};

int HeightOf(const TRect& r) { return r.bottom - r.top; }

class EditAutoSizeTest : public EditControlTest {
protected:
    std::unique_ptr<TSizingEdit> sized;
    void SetUp() override {
        EditControlTest::SetUp();
        // The editor sizes itself by its alignment here; the form holding its layout places nothing.
        form.DisableAlign();
    }
    // Placed at (100, 10) 120 x 50 before its window is made.
    TSizingEdit* MakeSized(TAlign align, uint8_t layoutMode = 0, bool keepsRightEdge = false,
                           const char* buttonCaption = nullptr) {
        sized = std::make_unique<TSizingEdit>();
        sized->EnsureInitialized();
        sized->keepsRightEdge = keepsRightEdge;
        sized->OwnProperties()->SetButtonLayoutMode(layoutMode);
        if (buttonCaption) {
            TcxEditButton* button = sized->OwnProperties()->Buttons()->Add();
            button->SetKind(bkText);
            button->SetCaption(buttonCaption);
        }
        // The alignment is set before the bounds and the window, so the first measuring already
        // knows which sides follow the content.
        sized->SetAlign(align);
        sized->SetBounds(100, 10, 120, 50);
        sized->SetParent(&form);
        sized->Handle();
        return sized.get();
    }
    // The window's place in the form.
    RECT WindowBounds() {
        RECT r;
        GetWindowRect(sized->Handle(), &r);
        // Converts screen coordinates to the form's client coordinates, two points at once.
        MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void TearDown() override {
        sized.reset();
        EditControlTest::TearDown();
    }
};

TEST_F(EditAutoSizeTest, TheAlignmentDecidesWhichSidesFollowTheContent) {
    struct Case {
        TAlign align;
        bool measuredHeight;
    } cases[] = {{alNone, true}, {alTop, true}, {alBottom, true}, {alLeft, false}, {alRight, false}, {alClient, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        MakeSized(c.align);
        EXPECT_EQ(sized->Width(), 120);
        if (c.measuredHeight) {
            // Exactly the content's height inside the border.
            EXPECT_EQ(HeightOf(sized->Client()), TTallContentViewData::ContentHeight);
            // The border is included and the total is still under 50.
            EXPECT_LT(sized->Height(), 50);
        } else {
            EXPECT_EQ(sized->Height(), 50);
        }
        // Sized by hand, the measured side stays measured.
        const int before = sized->Height();
        // A hand-set 80 is ignored on a measured side and taken otherwise.
        sized->SetHeight(80);
        EXPECT_EQ(sized->Height(), c.measuredHeight ? before : 80);
        sized.reset();
    }
}

TEST_F(EditAutoSizeTest, AlignmentAndAutoSizeChangesMeasureAgain) {
    MakeSized(alClient);
    EXPECT_EQ(sized->Height(), 50);
    // Leaving alClient measures the height at once. Turning auto size off lets 70 stand; turning
    // it on again brings the measured height back.
    sized->SetAlign(alNone);
    EXPECT_EQ(HeightOf(sized->Client()), TTallContentViewData::ContentHeight);
    const int measured = sized->Height();
    sized->SetAutoSize(false);
    sized->SetHeight(70);
    EXPECT_EQ(sized->Height(), 70);
    sized->SetAutoSize(true);
    EXPECT_EQ(sized->Height(), measured);
}

TEST_F(EditAutoSizeTest, OnAFormThatLaysItOutTheAlignedEditorTakesItsSideAndKeepsTheMeasuredSide) {
    // Here the form lays out its aligned children.
    form.EnableAlign();
    const int width = form.ClientWidth(), height = form.ClientHeight();
    for (TAlign align : {alTop, alBottom, alClient}) {
        SCOPED_TRACE(align);
        MakeSized(align);
        const TRect r = sized->BoundsRect();
        EXPECT_EQ(r.left, 0);
        // Every case spans the client width from 0. Client alignment also takes the full height,
        // while top and bottom keep the measured height at their edge.
        EXPECT_EQ(r.right, width);
        if (align == alClient) {
            EXPECT_EQ(r, (TRect{0, 0, width, height}));
        } else {
            EXPECT_EQ(HeightOf(sized->Client()), TTallContentViewData::ContentHeight);
            EXPECT_EQ(align == alTop ? r.top : r.bottom, align == alTop ? 0 : height);
        }
        const RECT window = WindowBounds();
        // The window sits where the bounds say.
        EXPECT_EQ(TRect(window), r);
        sized.reset();
    }
}

TEST_F(EditAutoSizeTest, AutomaticButtonWidthsSizeTheWidthUnlessAlignedToFill) {
    for (TAlign align : {alNone, alLeft, alRight, alTop, alClient}) {
        SCOPED_TRACE(align);
        // Button layout mode 2, with one text button added afterwards.
        MakeSized(align, 2);
        TcxEditButton* button = sized->OwnProperties()->Buttons()->Add();
        button->SetKind(bkText);
        button->SetCaption("Go");
        // The width is measured for none, left and right, and kept at 120 for top and client.
        const bool autoWidth = align == alNone || align == alLeft || align == alRight;
        TcxCustomEditViewInfo* info = sized->EditViewInfo();
        ASSERT_EQ(info->ButtonCount(), 1);
        if (autoWidth) {
            // Nothing but the frame and the button.
            const TRect& b = info->Button(0)->Bounds;
            // The width is the button's width plus what the frame takes: the outer width minus the
            // inner width.
            EXPECT_EQ(sized->Width(), (b.right - b.left) + (info->OuterRect.right - info->OuterRect.left) -
                                          (info->InnerRect.right - info->InnerRect.left));
        } else {
            EXPECT_EQ(sized->Width(), 120);
        }
        sized.reset();
    }
}

TEST_F(EditAutoSizeTest, AnEditorKeepingItsRightEdgeGrowsToTheLeftAfterTheFirstSize) {
    for (bool keepsRightEdge : {false, true}) {
        SCOPED_TRACE(keepsRightEdge ? "keeps the right edge" : "keeps the left edge");
        // Mode 2 with a one-letter button makes the first width smaller than 120.
        MakeSized(alNone, 2, keepsRightEdge, "A");
        // The first auto width keeps the left edge either way.
        EXPECT_EQ(sized->Left(), 100);
        EXPECT_LT(sized->Width(), 120);
        EXPECT_FALSE(sized->FirstAutoSizePending());
        TcxEditButton* button = sized->OwnProperties()->Buttons()->GetItem(0);
        // The right edge before the caption grows.
        const int right = sized->Left() + sized->Width();
        const int width = sized->Width();
        // A longer caption widens the editor. One keeping its right edge moves its left edge back
        // by the difference; the other keeps its left edge at 100.
        button->SetCaption("A much longer caption");
        ASSERT_GT(sized->Width(), width);
        if (keepsRightEdge) {
            EXPECT_EQ(sized->Left() + sized->Width(), right);
        } else {
            EXPECT_EQ(sized->Left(), 100);
        }
        // The window follows in either case.
        const RECT window = WindowBounds();
        EXPECT_EQ(window.left, sized->Left());
        EXPECT_EQ(window.right, sized->Left() + sized->Width());
        sized.reset();
    }
}

TEST_F(EditAutoSizeTest, AnAutoSizingEditorStoresNoHeight) {
    MakeSized(alNone);
    const int measured = sized->Height();
    // 77 differs from the measured height, so a copy still at 77 shows that no height was read.
    ASSERT_NE(measured, 77);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteRootComponent(sized.get());
    stream.SetPosition(0);
    TSizingEdit copy(nullptr);
    copy.EnsureInitialized();
    copy.SetAutoSize(false);
    // The copy starts at 40 x 77 with auto size off, so reading changes only stored values: the
    // width becomes 120 and the height stays 77.
    copy.SetBounds(0, 0, 40, 77);
    TReader reader(&stream);
    reader.ReadRootComponent(&copy);
    EXPECT_EQ(copy.Width(), 120);
    EXPECT_EQ(copy.Height(), 77);
}

TEST_F(EditAutoSizeTest, ReadingTheHeightMakesTheWindowSoTheMeasuredHeightIsRead) {
    // Without a parent window none can be made: the height given is read.
    TSizingEdit loose;
    loose.EnsureInitialized();
    loose.SetBounds(100, 10, 120, 50);
    EXPECT_EQ(loose.Height(), 50);
    // No window was made for the loose editor.
    EXPECT_FALSE(loose.HandleAllocated());

    MakeSized(alNone);
    const int measured = sized->Height();
    ASSERT_LT(measured, 50);
    // Without its window the editor takes any size; reading it makes the window, which measures.
    sized->DropWindow();
    sized->SetBounds(100, 10, 120, 50);
    ASSERT_FALSE(sized->HandleAllocated());
    EXPECT_EQ(sized->Height(), measured);
    EXPECT_TRUE(sized->HandleAllocated());
    EXPECT_EQ(HeightOf(sized->Client()), TTallContentViewData::ContentHeight);
    // The real window has the measured height too.
    RECT window;
    GetWindowRect(sized->Handle(), &window);
    EXPECT_EQ(window.bottom - window.top, measured);
}

TEST_F(EditAutoSizeTest, AutoSizeStaysWithinTheEditorsConstraints) {
    // A long caption in mode 2, so both width and height are measured.
    MakeSized(alNone, 2, false, "A much longer caption");
    const int height = sized->Height(), width = sized->Width();
    // Limits that leave the measured size inside them change nothing; the others pull the size to
    // the limit, so a maximum 5 below the height gives height - 5.
    struct Case {
        const char* name;
        int minWidth, maxWidth, minHeight, maxHeight;
        int wantWidth, wantHeight;
    } cases[] = {
        {"limits around the measured size", width - 2, width + 2, height - 2, height + 2, width, height},
        {"maximum height below the content", 0, 0, 0, height - 5, width, height - 5},
        {"minimum height above the content", 0, 0, height + 7, 0, width, height + 7},
        {"maximum width below the content", 0, width - 20, 0, 0, width - 20, height},
        {"minimum width above the content", width + 30, 0, 0, 0, width + 30, height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSizeConstraints& limits = sized->Constraints();
        // All four are cleared before the new ones are set, so a new minimum never meets the
        // previous case's maximum.
        limits.SetMinWidth(0);
        limits.SetMaxWidth(0);
        limits.SetMinHeight(0);
        limits.SetMaxHeight(0);
        limits.SetMinWidth(c.minWidth);
        limits.SetMaxWidth(c.maxWidth);
        limits.SetMinHeight(c.minHeight);
        limits.SetMaxHeight(c.maxHeight);
        // What auto size measures and what the editor takes, even when sized by hand.
        int w = 500, h = 90;
        // w and h are in-out; the 500 and 90 passed in are replaced by the measured, constrained
        // size.
        sized->CalculateAutoSize(w, h);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
        // A size set by hand ends at the same values.
        sized->SetBounds(sized->Left(), sized->Top(), 500, 90);
        EXPECT_EQ(sized->Width(), c.wantWidth);
        EXPECT_EQ(sized->Height(), c.wantHeight);
    }
}

// --- reading, menus, tab order, actions ------------------------------------------------------------

// Notes whether the properties' handler was set while the stored size was read.
class TReadingEdit : public TParentingEdit {
public:
    VZ_CLASS(TReadingEdit, TParentingEdit)
    using TParentingEdit::TParentingEdit;
    int readsWithHandler = 0, reads = 0;
    // Counts only the SetBounds calls made while reading, and how many of them found the
    // properties' handler set.
    void SetBounds(int left, int top, int width, int height) override {
        if (HasState(csReading)) {
            ++reads;
            if (OwnProperties()->ChangedHandler) ++readsWithHandler;
        }
        TParentingEdit::SetBounds(left, top, width, height);
    }
};

TEST_F(EditControlTest, ReadingTheStoredFormLeavesThePropertiesWithoutTheirHandler) {
    TReadingEdit source(nullptr);
    source.EnsureInitialized();
    source.SetAutoSize(false);
    source.SetBounds(0, 0, 90, 30);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteRootComponent(&source);
    stream.SetPosition(0);
    TReadingEdit copy(nullptr);
    copy.EnsureInitialized();
    copy.SetAutoSize(false);
    ASSERT_TRUE(copy.OwnProperties()->ChangedHandler);
    TReader reader(&stream);
    reader.ReadRootComponent(&copy);
    // Both calls made during reading found the handler unset.
    EXPECT_EQ(copy.reads, 2);
    EXPECT_EQ(copy.readsWithHandler, 0);
    EXPECT_TRUE(copy.OwnProperties()->ChangedHandler) << "set again once loaded";
}

TEST_F(EditControlTest, AnInplaceEditorKeepsMenuRequestsFromItsHost) {
    for (bool inplace : {false, true}) {
        SCOPED_TRACE(inplace ? "inplace" : "standalone");
        Make(inplace);
        edit->SetVisible(true);
        int hostMenus = 0;
        // Marks each request handled, so it goes no further than the form.
        form.OnContextPopup = [&hostMenus](TObject*, TPoint, bool& handled) {
            ++hostMenus;
            handled = true;
        };
        // Requests from a point of the host outside the editor and from one inside it that no
        // menu of the editor answers: a standalone editor passes both on.
        for (const TPoint at : {form.ClientToScreen(TPoint{300, 300}), edit->ClientToScreen(TPoint{2, 2})})
            SendMessageA(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()),
                         PointParam(at.x, at.y));
        // An inplace editor keeps both requests from its host; a standalone one passes both to the
        // form.
        EXPECT_EQ(hostMenus, inplace ? 0 : 2);
        form.OnContextPopup = nullptr;
        edit.reset();
    }
}

TEST_F(EditControlTest, AShownInplaceEditorTakesItsHostOutOfTheTabOrder) {
    // A tab-stop control on the form that hosts the inplace editor.
    TCustomControl host(nullptr);
    host.SetBounds(0, 0, 200, 60);
    host.SetTabStop(true);
    host.SetParent(&form);
    auto inplace = std::make_unique<TControlTestEdit>(nullptr, true);
    inplace->EnsureInitialized();
    inplace->SetParent(&host);
    struct Step {
        const char* name;
        bool visible;
        bool hostListed;
    } steps[] = {{"shown", true, false}, {"hidden", false, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Shown, the editor takes its host out of the form's tab order list; hidden, the host is
        // listed again.
        inplace->SetVisible(step.visible);
        std::vector<TWinControl*> list;
        form.GetTabOrderList(list);
        EXPECT_EQ(std::count(list.begin(), list.end(), &host) == 1, step.hostListed);
    }
    inplace.reset();
}

// A binding that handles the actions named "bound".
class TActionBinding : public TTestSlotBinding {
public:
    VZ_CLASS(TActionBinding, TTestSlotBinding)
    static inline TObject* handled = nullptr;
    bool HandleExecuteAction(TObject* action) override { return action == handled; }
    bool HandleUpdateAction(TObject* action) override { return action == handled; }
};

class TActionEdit : public TControlTestEdit {
public:
    VZ_CLASS(TActionEdit, TControlTestEdit)
    using TControlTestEdit::TControlTestEdit;

protected:
    TClass DataBindingClass() override { return TActionBinding::StaticClass(); }
};

TEST_F(EditControlTest, ActionsTheControlLeavesGoToTheBinding) {
    TActionEdit actionEdit(nullptr);
    actionEdit.EnsureInitialized();
    TObject bound, other;
    TActionBinding::handled = &bound;
    // Both calls reach the binding, which accepts only the action named in handled.
    EXPECT_TRUE(actionEdit.ExecuteAction(&bound));
    EXPECT_TRUE(actionEdit.UpdateAction(&bound));
    EXPECT_FALSE(actionEdit.ExecuteAction(&other));
    EXPECT_FALSE(actionEdit.UpdateAction(&other));
    TActionBinding::handled = nullptr;
}

} // namespace

namespace {

// --- skin colours ------------------------------------------------------------------------------------

TEST_F(EditControlTest, ASkinnedEditorShowsTheSkinsBackgroundUnlessItsColourIsAssigned) {
    // A colour no skin gives, to tell an assigned colour from the skin's.
    constexpr COLORREF Assigned = RGB(10, 200, 30);
    struct Case {
        const char* name;
        bool assignColor;
        bool enabled;
        bool unlikeUnskinned; // the skin's colour differs from the unskinned editor's (every skin's editors are white)
    } cases[] = {{"skin colour", false, true, false},
                 {"disabled skin colour", false, false, true},
                 {"assigned colour", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(false);
        edit->fakeButtons = false;
        edit->Style()->LookAndFeel().SetSkinName("Black");
        // An assigned colour takes precedence over the skin's.
        if (c.assignColor) edit->Style()->SetColor(static_cast<TColor>(Assigned));
        edit->SetEnabled(c.enabled);
        edit->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        TcxCustomEditViewInfo* info = edit->EditViewInfo();
        ASSERT_NE(info->SkinPainter, nullptr);
        // The skin's editor colour for the current enabled state, as an RGB pixel value.
        const COLORREF skin = ColorToRGB(info->SkinPainter->GetEditorBackColor(!c.enabled)) & 0xFFFFFF;
        const COLORREF wanted = c.assignColor ? Assigned : skin;
        TPaintSurface surface(120, 24, Backdrop);
        SendMessageA(edit->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(surface.DC()), 0);
        const TRect client = info->ContentRect;
        // Every pixel of the content rect has the expected colour.
        EXPECT_TRUE(surface.AllOf(client, wanted));
        // The same editor without the skin.
        edit->Style()->LookAndFeel().SetSkinName("");
        edit->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        surface.Clear(Backdrop);
        SendMessageA(edit->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(surface.DC()), 0);
        // Only the disabled pass is compared with the unskinned picture; the other passes are not.
        if (c.unlikeUnskinned) {
            EXPECT_FALSE(surface.AllOf(client, skin));
        }
        edit.reset();
    }
}

} // namespace
