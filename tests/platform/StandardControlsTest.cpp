// The push button over the system's "BUTTON" class, the panel, a form's face erased in
// WM_ERASEBKGND, the client size read from the window, modal forms and the message dialog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/forms/Forms.h"
#include "tests/platform/FormFixture.h"

namespace {

using StandardControls = TFormFixture;

// A top-down 32-bit picture of what a window draws through WM_PRINTCLIENT (or any call on a DC).
struct TSurface {
    // A negative height makes the DIB top-down, so row y starts at Bits[y * Width]; the picture is
    // filled black first so pixels nobody draws read as black.
    TSurface(int width, int height) : Width(width), Height(height) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        // The bitmap is selected into a memory DC, so whatever is drawn on DC lands in Bits.
        DC = CreateCompatibleDC(nullptr);
        Bitmap = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
        // The bitmap first in the DC is kept so the destructor can select it back before deleting
        // the DIB, which must not be deleted while selected.
        old_ = SelectObject(DC, Bitmap);
        RECT all{0, 0, width, height};
        FillRect(DC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ~TSurface() {
        SelectObject(DC, old_);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    // GdiFlush makes pending GDI drawing reach the bits before they are read; a 32-bit DIB pixel
    // has blue in the low byte and red in bits 16 to 23, so RGB(200, 10, 10) is stored as 200 <<
    // 16 | 10 << 8 | 10 and rebuilt here.
    COLORREF Pixel(int x, int y) const {
        GdiFlush();
        // There is no bounds check: callers keep x below Width and y below Height.
        const uint32_t v = Bits[y * Width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Pixels in r that are not the colour.
    int CountNot(const RECT& r, COLORREF color) const {
        // Counts over the half-open rectangle, right and bottom edges excluded.
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += Pixel(x, y) != color;
        return count;
    }
    int Width, Height;
    HDC DC;
    HBITMAP Bitmap;
    uint32_t* Bits = nullptr;

private:
    HGDIOBJ old_;
};

// Names longer than 63 chars come back cut; a failed call leaves an empty string.
std::string ClassNameOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

} // namespace

TEST_F(StandardControls, ButtonIsTheSystemButtonUnderItsOwnClassAndClicksIntoTheForm) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetCaption("Go");
    button->ModalResult = mrRetry;
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    const HWND window = button->Handle();
    // The window is registered under the control's class name yet answers as the system button, as
    // the BM_ messages below show.
    EXPECT_EQ(ClassNameOf(window), "TButton");
    EXPECT_EQ(FindControl(window), button);
    char text[16] = {};
    GetWindowTextA(window, text, sizeof(text));
    EXPECT_STREQ(text, "Go");
    // The system class answers its own messages: the push state is kept by it.
    SendMessageA(window, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(SendMessageA(window, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessageA(window, BM_SETSTATE, FALSE, 0);
    // One BM_CLICK runs OnClick once and hands the button's ModalResult, mrRetry, to the form.
    SendMessageA(window, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult, mrRetry);
    button->SetCaption("Again");
    GetWindowTextA(window, text, sizeof(text));
    EXPECT_STREQ(text, "Again");
    // BS_MULTILINE is off by default and SetWordWrap switches it on; the style is read again
    // through Handle() after the change.
    EXPECT_FALSE(GetWindowLongPtrA(window, GWL_STYLE) & BS_MULTILINE);
    button->SetWordWrap(true);
    EXPECT_TRUE(GetWindowLongPtrA(button->Handle(), GWL_STYLE) & BS_MULTILINE);
    // A button that is no descendant's: another class name for a descendant.
    class TBigButton : public TButton {
    public:
        VZ_CLASS(TBigButton, TButton)
        using TButton::TButton;
    };
    auto* big = new TBigButton(form);
    big->SetParent(form);
    EXPECT_EQ(ClassNameOf(big->Handle()), "TBigButton");
    // No result is checked: the message only has to reach the system class.
    SendMessageA(big->Handle(), BM_SETCHECK, BST_CHECKED, 0); // reaches the system class
}

TEST_F(StandardControls, PanelDrawsFaceBevelsAndAlignedCaption) {
    struct TCase {
        TAlignment alignment;
        TBevelCut outer, inner;
    };
    const TCase cases[] = {{taLeftJustify, bvRaised, bvNone},
                           {taCenter, bvLowered, bvRaised},
                           {taRightJustify, bvNone, bvNone}};
    // The face colour differs from the black the surface starts with, so undrawn pixels can be
    // told from the face.
    const COLORREF face = RGB(20, 140, 60);
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto panel = std::make_unique<TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 150, 40);
        panel->SetColor(static_cast<TColor>(face));
        panel->Font().SetColor(clBlack);
        panel->SetCaption("WWW");
        panel->SetAlignment(c.alignment);
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        TSurface s(150, 40);
        // PRF_CLIENT asks for the client area only, drawn into the surface at its origin.
        SendMessageA(panel->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s.DC), PRF_CLIENT);
        const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
        // Raised outer bevels are light on the left (x 0) and dark on the right (x 149); lowered
        // ones swap them; with none the corner shows the face.
        if (c.outer == bvNone) {
            EXPECT_EQ(s.Pixel(0, 0), face);
        } else {
            EXPECT_EQ(s.Pixel(0, 10), c.outer == bvRaised ? highlight : shadow);
            EXPECT_EQ(s.Pixel(149, 10), c.outer == bvRaised ? shadow : highlight);
        }
        if (c.inner != bvNone) {
            // The only case with an inner bevel has it raised, so its left line at x 1 is the
            // highlight.
            EXPECT_EQ(s.Pixel(1, 10), highlight);
        }
        // The caption's ink sits in the third of the width its alignment names.
        const int third = c.alignment == taLeftJustify ? 0 : c.alignment == taCenter ? 1 : 2;
        for (int part = 0; part < 3; ++part) {
            // Each third is 50 pixels wide and inset by 3 on every side, away from the bevel lines
            // at x 0, 1 and 149; part 1 covers x 53 to 96 and y 3 to 36.
            RECT r{part * 50 + 3, 3, part * 50 + 47, 37};
            EXPECT_EQ(s.CountNot(r, face) > 0, part == third) << part;
        }
    }
}

TEST_F(StandardControls, FormFaceIsErasedThroughWindowProcAndClientSizeIsTheWindows) {
    form->SetColor(static_cast<TColor>(RGB(200, 10, 10)));
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(5, 5, 20, 10);
    label->SetColor(static_cast<TColor>(RGB(0, 0, 250)));
    label->SetParentColor(false);
    const HWND window = form->Handle();
    {
        TSurface s(50, 50);
        // The label sits at 5,5 to 25,15 yet (10,10) shows red: erasing paints the form's face
        // only.
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(s.DC), 0);
        EXPECT_EQ(s.Pixel(30, 30), RGB(200, 10, 10));
        EXPECT_EQ(s.Pixel(10, 10), RGB(200, 10, 10)); // the label is not part of the face
    }
    // Whoever answers WM_ERASEBKGND in WindowProc draws the face of a copy; the label goes over it.
    TWndMethod saved = form->WindowProc;
    // Answering WM_ERASEBKGND with a nonzero Result marks the background as erased, so the default
    // face is not painted.
    form->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_ERASEBKGND) {
            RECT r{0, 0, 50, 50};
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush);
            DeleteObject(brush);
            m.Result = 1;
            return;
        }
        // With wParam set, rgrc[0] comes back as the client rectangle; shrinking it by 10 gives a
        // 10-pixel frame all round.
        if (m.Msg == WM_NCCALCSIZE && m.WParam) {
            // A frame of 10 pixels all round.
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
            InflateRect(&params->rgrc[0], -10, -10);
            m.Result = 0;
            return;
        }
        saved(m);
    };
    {
        TSurface s(50, 50);
        // (40,40) shows the handler's brush, so erasing for printing goes through WindowProc;
        // (10,10) shows the label drawn after it.
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s.DC), PRF_CLIENT);
        EXPECT_EQ(s.Pixel(40, 40), RGB(1, 2, 3));
        EXPECT_EQ(s.Pixel(10, 10), RGB(0, 0, 250));
    }
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again without moving or sizing, so the
    // new frame takes effect now.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // 20 pixels less than the form's outer size each way, 10 per side.
    EXPECT_EQ(form->ClientWidth(), 280);
    EXPECT_EQ(form->ClientHeight(), 180);
    form->SetClientWidth(100);
    // The frame is added back: 100 + 2 × 10 = 120.
    EXPECT_EQ(form->Width(), 120);
    EXPECT_EQ(form->ClientWidth(), 100);
    form->WindowProc = saved;
}

TEST_F(StandardControls, ShowModalRunsUntilAResultAndDisablesTheOtherWindows) {
    // A second shown form, owned by Application, must be disabled during the modal run and enabled
    // again after it.
    auto* other = new TForm(Application);
    other->Show();
    auto* ok = new TButton(form);
    ok->ModalResult = mrOk;
    ok->SetParent(form);
    struct TCase {
        const char* what;
        std::function<void()> end;
        int result;
    };
    bool otherDisabled = false;
    const TCase cases[] = {
        {"button with a result", [&] { PostMessageA(ok->Handle(), BM_CLICK, 0, 0); }, mrOk},
        {"closed", [&] { PostMessageA(form->Handle(), WM_CLOSE, 0, 0); }, mrCancel},
        {"result set", [&] { form->ModalResult = mrNo; }, mrNo},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The end comes once the form shows.
        bool fired = false;
        TWndMethod saved = form->WindowProc;
        // The saved procedure runs first so the form is already shown when the end is started;
        // fired limits this to the first WM_SHOWWINDOW that shows.
        form->WindowProc = [&](TMessage& m) {
            saved(m);
            if (!fired && m.Msg == WM_SHOWWINDOW && m.WParam) {
                fired = true;
                // Sampled inside the modal run, since afterwards the other form is enabled again.
                otherDisabled = !IsWindowEnabled(other->Handle());
                c.end();
            }
        };
        // A button click gives its own result, WM_CLOSE gives mrCancel, and a result set directly
        // ends the loop with that value.
        EXPECT_EQ(form->ShowModal(), c.result);
        form->WindowProc = saved;
        EXPECT_TRUE(otherDisabled);
        EXPECT_TRUE(IsWindowEnabled(other->Handle()));
        EXPECT_FALSE(IsWindowVisible(form->Handle()));
        // After ShowModal the form is hidden but its window still exists.
        EXPECT_TRUE(IsWindow(form->Handle())); // a modal form is closed by hiding
    }
}

TEST_F(StandardControls, MessageDialogIsADialogFormWithLabelAndOkButton) {
    std::unique_ptr<TMessageForm> dialog(CreateMessageDialog("Disk is full", mtError));
    const HWND window = dialog->Handle();
    EXPECT_EQ(ClassNameOf(window), "TMessageForm");
    EXPECT_EQ(dialog->BorderStyle(), bsDialog);
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(dialog->Message->Caption(), "Disk is full");
    EXPECT_EQ(ClassNameOf(dialog->OkButton->Handle()), "TButton");
    // Everything fits the client area, the button under the text.
    EXPECT_LE(dialog->OkButton->Left() + dialog->OkButton->Width(), dialog->ClientWidth());
    EXPECT_LE(dialog->OkButton->Top() + dialog->OkButton->Height(), dialog->ClientHeight());
    EXPECT_GT(dialog->OkButton->Top(), dialog->Message->Top() + dialog->Message->Height());
    // Posted before ShowModal so the click is handled inside the modal loop, where the button's
    // mrOk ends it.
    PostMessageA(dialog->OkButton->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
}

TEST_F(StandardControls, FlatScrollBarProceduresStartAsTheSystems) {
    // A hidden popup STATIC window with both scroll bars, only used to read positions back and
    // destroyed at the end.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    // Fields in order: size, mask, minimum 0, maximum 100, page 10, position 0, track position 0.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
    FlatSBSetScrollInfo(window, SB_VERT, &info, FALSE);
    // With a page of 10 the position can reach 100 - 10 + 1 = 91, so 40 is kept as given and the
    // system's GetScrollPos reads it.
    FlatSBSetScrollPos(window, SB_VERT, 40, FALSE);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 40);
    // The horizontal bar gets a range and a position but no page; 7 is inside 0 to 100.
    info.fMask = SIF_RANGE | SIF_POS;
    info.nPos = 7;
    FlatSBSetScrollInfo(window, SB_HORZ, &info, FALSE);
    EXPECT_EQ(GetScrollPos(window, SB_HORZ), 7);
    DestroyWindow(window);
}
