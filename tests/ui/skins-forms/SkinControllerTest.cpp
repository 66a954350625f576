// Which windows get a controller and of what kind, the skin controller component's switches and
// events, and what the unit puts back when it ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SkinFormsSupport.h"
#include "ui/core/WindowServices.h"

using namespace skinforms;

namespace {
// A form that keeps its own look, or answers the skin engine question.
class TPlainForm : public TForm {
public:
    VZ_CLASS(TPlainForm, TForm)
    using TForm::TForm;
    // The message number this form answers with 1 instead of passing it on; zero answers nothing.
    UINT Answered = 0;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The second test keeps a zero Answered from swallowing message 0, which would otherwise
        // equal it.
        if (message == Answered && Answered) return 1;
        return TForm::WndProc(message, wParam, lParam);
    }
    using TForm::WndProc;
};

// A TButton descendant that adds nothing: the cases below expect a plain TButton to get a button
// controller and this descendant to get none.
class TBigButton : public TButton {
public:
    VZ_CLASS(TBigButton, TButton)
    using TButton::TButton;
};

// Tries the controller classes by dynamic_cast in a fixed order, so a controller deriving from
// more than one of them reports the first match; a controller of any other class gives "other".
std::string KindOf(HWND window) {
    TdxSkinWinController* controller = FindControllerByHandle(window);
    if (!controller) return "none";
    if (dynamic_cast<TdxSkinButtonController*>(controller)) return "button";
    if (dynamic_cast<TdxSkinPanelController*>(controller)) return "panel";
    if (dynamic_cast<TdxSkinFormController*>(controller)) return "form";
    return "other";
}
} // namespace

TEST_F(SkinnedForms, NewWindowsGetTheControllerOfTheirKind) {
    TForm* form = MakeForm(bsSizeable);
    struct TCase {
        const char* what;
        std::function<HWND()> make;
        const char* kind;
        bool skinned;
    };
    // Each case makes its window only when the loop reaches it, so the form and the windows of
    // earlier cases already exist.
    const TCase cases[] = {
        {"form", [&] { return form->Handle(); }, "form", true},
        {"message dialog", [&] { forms.push_back(CreateMessageDialog("Text", mtError)); return forms.back()->Handle(); },
         "form", true},
        {"button",
         [&] {
             // SetParent comes before Handle, so the button's window is made as a child of the
             // form.
             auto* b = new TButton(form);
             b->SetParent(form);
             return b->Handle();
         },
         "button", true},
        {"button descendant",
         [&] {
             auto* b = new TBigButton(form);
             b->SetParent(form);
             return b->Handle();
         },
         "none", false},
        {"panel",
         [&] {
             auto* p = new TPanel(form);
             p->SetParent(form);
             return p->Handle();
         },
         "panel", true},
        {"raw system button",
         [&] {
             // Made straight through CreateWindowExA with no framework object behind it, so this
             // window gets no controller.
             return CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 10, 10, form->Handle(), nullptr, nullptr,
                                    nullptr);
         },
         "none", false},
        {"raw MDI client",
         [&] {
             // No window menu, and MDI children would take ids from 1000; the structure goes in as
             // the create parameter, which an MDICLIENT window reads.
             CLIENTCREATESTRUCT ccs{nullptr, 1000};
             return CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                    form->Handle(), nullptr, nullptr, &ccs);
         },
         "form", true},
        {"form with a skin engine of its own",
         [&] {
             // Answered is set before Handle makes the window, so the WM_HASOWNSKINENGINE question
             // is answered 1 from the window's first message.
             auto* own = new TPlainForm(nullptr);
             own->Answered = WM_HASOWNSKINENGINE;
             forms.push_back(own);
             return own->Handle();
         },
         "none", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = c.make();
        ProcessMessages(); // the MDI client's controller is made from a posted message
        EXPECT_EQ(KindOf(window), c.kind);
        EXPECT_EQ(IsWindowSkinned(window), c.skinned);
    }
    // The MDI client paints with its frame form's painter.
    HWND client = FindWindowExA(form->Handle(), nullptr, "MDICLIENT", nullptr);
    EXPECT_EQ(FindControllerByHandle(client)->ParentController, FindControllerByHandle(form->Handle()));
    // A message dialog's labels turn transparent (posted after the controller is made).
    auto* dialog = static_cast<TMessageForm*>(forms[1]);
    // forms[1] is the dialog because MakeForm put the test's form at forms[0] before the dialog
    // case pushed it.
    EXPECT_TRUE(dialog->Message->Transparent());
    // Only a child's own WM_DESTROY removes its controller, never WM_MDIDESTROY's with a child.
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, client, nullptr, nullptr, nullptr);
    // Counted after the STATIC child is made; as a raw system window it adds no controller.
    const int count = WindowControllerCount();
    SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    EXPECT_EQ(WindowControllerCount(), count);
    DestroyWindow(client);
    // Destroying the client removes exactly one controller, its own; the child destroyed with it
    // never had one.
    EXPECT_EQ(WindowControllerCount(), count - 1);
    EXPECT_EQ(FindControllerByHandle(client), nullptr);
}

TEST_F(SkinnedForms, RecreatedWindowKeepsAController) {
    TForm* form = MakeForm(bsDialog);
    auto* button = new TButton(form);
    button->SetParent(form);
    const HWND old = button->Handle();
    button->SetWordWrap(true); // made again
    ASSERT_NE(button->Handle(), old);
    EXPECT_EQ(KindOf(button->Handle()), "button");
    EXPECT_TRUE(IsWindowSkinned(button->Handle()));
    // The old handle's controller is gone, so a recreated window leaves no stale entry behind.
    EXPECT_EQ(FindControllerByHandle(old), nullptr);
}

TEST_F(SkinnedForms, UseSkinsSwitchesEveryWindowAndNotifiesOnlyOnChange) {
    TForm* form = MakeForm(bsDialog);
    int notifications = 0;
    GetRootLookAndFeel()->OnChanged = [&](TcxLookAndFeel*, TcxLookAndFeelValues) { ++notifications; };
    // Skins are already on here, so asking for them again changes nothing and must raise no
    // notification.
    controller->SetUseSkins(true);
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(IsWindowSkinned(form->Handle()));
    controller->SetUseSkins(false);
    // At least one notification is required when the switch really changes, not exactly one.
    EXPECT_GE(notifications, 1);
    EXPECT_FALSE(IsWindowSkinned(form->Handle()));
    controller->SetUseSkins(true);
    EXPECT_TRUE(IsWindowSkinned(form->Handle()));
    // Cleared so the handler, which holds a reference to the local counter, is never called after
    // the test returns.
    GetRootLookAndFeel()->OnChanged = nullptr;
}

TEST_F(SkinnedForms, LastComponentDecidesFirstAndEarlierOnesRefineThroughTheirEvent) {
    TForm* form = MakeForm(bsDialog);
    auto* later = new TdxSkinController(nullptr);
    // The later component turns skinning off for this form; the earlier one hears no painter.
    later->OnSkinForm = [&](TObject*, TForm*, AnsiString& name, bool& use) {
        name = "Black";
        use = true;
    };
    AnsiString heardName;
    bool heardFound = false;
    // The earlier component's handler sees the name and flag the later one already set, through
    // the same references.
    controller->OnSkinForm = [&](TObject*, TForm* f, AnsiString& name, bool& use) {
        if (f != form) return;
        heardName = name;
        heardFound = use;
    };
    // Makes every controller ask the components again, so both OnSkinForm handlers run for the
    // form.
    RefreshSkinWindowControllers();
    TdxSkinWinController* formController = FindControllerByHandle(form->Handle());
    EXPECT_EQ(heardName, "Black");
    EXPECT_TRUE(heardFound);
    AnsiString name;
    ASSERT_TRUE(formController->GetSkinPainterName(name));
    EXPECT_EQ(name, "Black");
    // With the later component gone, the form falls back to the earlier component's skin,
    // "UserSkin".
    delete later;
    ASSERT_TRUE(formController->GetSkinPainterName(name));
    EXPECT_EQ(name, "UserSkin");
    // Freeing the last component leaves every window plain.
    delete controller;
    controller = nullptr;
    EXPECT_FALSE(IsWindowSkinned(form->Handle()));
}

TEST_F(SkinnedForms, FormRefusingSkinsStaysPlain) {
    auto* form = new TPlainForm(nullptr);
    forms.push_back(form);
    // Set before Handle, so the form refuses skinning from its window's first message.
    form->Answered = CM_REFUSESKINNING;
    form->Handle();
    // A refusing form still gets a form controller; it is only left unskinned.
    EXPECT_EQ(KindOf(form->Handle()), "form");
    EXPECT_FALSE(IsWindowSkinned(form->Handle()));
    form->Answered = 0;
    // The refusal is asked again on each refresh, so with Answered back to zero the form becomes
    // skinned.
    RefreshSkinWindowControllers();
    EXPECT_TRUE(IsWindowSkinned(form->Handle()));
}

namespace {
// The redraw flag last handed to either recording procedure; each call below resets it to TRUE
// first, so a FALSE can only come from that call.
BOOL lastRedraw = TRUE;
int WINAPI RecordScrollPos(HWND, int, int, BOOL redraw) {
    lastRedraw = redraw;
    return 0;
}
int WINAPI RecordScrollInfo(HWND, int, const SCROLLINFO*, BOOL redraw) {
    lastRedraw = redraw;
    return 0;
}
} // namespace

TEST_F(SkinnedForms, UnitEndRestoresHookProceduresAndWindowsAndFlatScrollBarsSkipSkinnedRedraws) {
    TForm* form = MakeForm(bsSizeable);
    TForm* plain = MakeForm(bsSizeable);
    // The unit is started again over recording procedures, so that the replacements call them.
    SkinFormsFinalize();
    // The system procedures are saved here and put back before the unit starts again at the end.
    const TFlatSBSetScrollPos systemPos = FlatSBSetScrollPos;
    const TFlatSBSetScrollInfo systemInfo = FlatSBSetScrollInfo;
    FlatSBSetScrollPos = &RecordScrollPos;
    FlatSBSetScrollInfo = &RecordScrollInfo;
    SkinFormsInitialize();
    delete controller;
    controller = new TdxSkinController(nullptr);
    controller->SetSkinName("UserSkin");
    // The first form is made again so its window is created under the restarted unit.
    delete form;
    forms.erase(forms.begin());
    form = MakeForm(bsSizeable);
    ASSERT_TRUE(IsWindowSkinned(form->Handle()));
    // Fields in order: cbSize, fMask SIF_POS, nMin 0, nMax 0, nPage 0, nPos 3, nTrackPos 0; with
    // SIF_POS only the position 3 is meant.
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 3, 0};
    // Both calls ask for a redraw; for a skinned window the unit's replacement passes FALSE on,
    // for a window without a controller it passes the caller's TRUE.
    for (auto call : {std::function<void(HWND)>([](HWND w) { FlatSBSetScrollPos(w, SB_VERT, 3, TRUE); }),
                      std::function<void(HWND)>([&](HWND w) { FlatSBSetScrollInfo(w, SB_VERT, &info, TRUE); })}) {
        lastRedraw = TRUE;
        call(form->Handle());
        EXPECT_FALSE(lastRedraw);
        // A window without a controller: what the caller asked.
        HWND foreign = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        call(foreign);
        EXPECT_TRUE(lastRedraw);
        DestroyWindow(foreign);
    }
    // The end puts the procedures, the hook and the windows back.
    auto* button = new TButton(form);
    button->SetParent(form);
    // Read before the end, to check that the unit's end puts the same procedure back.
    const WNDPROC formProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(form->Handle(), GWLP_WNDPROC));
    CLIENTCREATESTRUCT ccs{nullptr, 1000};
    HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD, 0, 0, 100, 100, form->Handle(), nullptr, nullptr,
                                  &ccs);
    // The class's procedure, compared with the window's own below to show the client's window
    // procedure was replaced while it has a controller.
    const LONG_PTR clientClassProc = GetClassLongPtrA(client, GCLP_WNDPROC);
    ProcessMessages();
    ASSERT_NE(FindControllerByHandle(client), nullptr);
    EXPECT_NE(GetWindowLongPtrA(client, GWLP_WNDPROC), clientClassProc);
    delete controller;
    controller = nullptr;
    SkinFormsFinalize();
    // The end restores the procedures that were current when the unit started, the recording ones,
    // not the system ones saved above.
    EXPECT_EQ(FlatSBSetScrollPos, &RecordScrollPos);
    EXPECT_EQ(FlatSBSetScrollInfo, &RecordScrollInfo);
    EXPECT_EQ(GetWindowLongPtrA(client, GWLP_WNDPROC), clientClassProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(form->Handle(), GWLP_WNDPROC)), formProc);
    EXPECT_EQ(FindControllerByHandle(form->Handle()), nullptr);
    // No hook: a new window gets nothing, and every message still reaches the form.
    TForm* late = MakeForm(bsDialog);
    EXPECT_EQ(FindControllerByHandle(late->Handle()), nullptr);
    EXPECT_EQ(WindowControllerCount(), 0);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The click still reaches OnClick, so the restored procedure chain passes messages through.
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    DestroyWindow(client);
    // The system procedures go back before the unit starts, so the restarted unit wraps them; a
    // fresh component with the user skin follows.
    FlatSBSetScrollPos = systemPos;
    FlatSBSetScrollInfo = systemInfo;
    SkinFormsInitialize();
    controller = new TdxSkinController(nullptr);
    controller->SetSkinName("UserSkin");
    (void)plain;
}

TEST_F(SkinnedForms, UtilityWindowIsMadeForTheFirstPostedControllerOnceAndFreedByTheUnitEnd) {
    TForm* form = MakeForm(bsSizeable);
    // An MDI client's controller is made from a posted message, which is what needs the utility
    // window.
    const auto makeClient = [&] {
        CLIENTCREATESTRUCT ccs{nullptr, 1000};
        return CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD, 0, 0, 100, 100, form->Handle(), nullptr, nullptr,
                               &ccs);
    };
    // Started again, with and without a window that needs the utility window before the end.
    for (bool posted : {false, true}) {
        SCOPED_TRACE(posted);
        // The unit is ended and started again so each round begins with no utility window.
        delete controller;
        controller = nullptr;
        SkinFormsFinalize();
        EXPECT_EQ(SkinUtilityWindow(), nullptr);
        SkinFormsInitialize();
        controller = new TdxSkinController(nullptr);
        controller->SetSkinName("UserSkin");
        EXPECT_EQ(SkinUtilityWindow(), nullptr);
        // Windows whose controller is made at once need none.
        TForm* other = MakeForm(bsDialog);
        EXPECT_EQ(KindOf(other->Handle()), "form");
        EXPECT_EQ(SkinUtilityWindow(), nullptr);
        // Without a posted controller the round ends here, still with no utility window.
        if (!posted) continue;
        HWND first = makeClient();
        // The first posted controller makes the utility window at once, before any message is
        // processed.
        HWND utility = SkinUtilityWindow();
        ASSERT_NE(utility, nullptr);
        EXPECT_TRUE(IsWindow(utility));
        EXPECT_EQ(KindOf(utility), "none");
        HWND second = makeClient();
        // A second posted controller reuses the same utility window.
        EXPECT_EQ(SkinUtilityWindow(), utility);
        ProcessMessages();
        EXPECT_EQ(KindOf(first), "form");
        EXPECT_EQ(KindOf(second), "form");
        DestroyWindow(first);
        DestroyWindow(second);
        delete controller;
        controller = nullptr;
        SkinFormsFinalize();
        // The unit's end destroys the utility window.
        EXPECT_FALSE(IsWindow(utility));
        EXPECT_EQ(SkinUtilityWindow(), nullptr);
        SkinFormsInitialize();
        controller = new TdxSkinController(nullptr);
        controller->SetSkinName("UserSkin");
    }
}
