// The progress bar on a real form: painted through its own window (WM_PAINT, WM_PRINT), read back
// by pixels; a position change that moves nothing is not repainted, yet an uncovered bar or a copy
// is painted in full; a hidden bar is never painted; animation ticks repaint at once.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/core/ControlWindows.h"
#include "tests/ui/core/PaintSurface.h"
#include "tests/ui/core/ThemeSeam.h"
#include "ui/editors/ProgressBarEdit.h"
#include "ui/editors/ProgressBarViewData.h"

namespace {
// FormColor and Face are one colour, once as the form's TColor and once as a COLORREF. ExpectBarAt
// expects the unfilled track to show Face, the form's own colour.
constexpr TColor FormColor = 0xF0DCC8; // RGB(200, 220, 240)
constexpr COLORREF Face = RGB(200, 220, 240);

class ProgressBarWindow : public testing::Test {
protected:
    // The bar is created standalone (second argument false) and sized. It shows no text, so only
    // the fill and the track are painted. It is parented to the form before its window procedure
    // is wrapped.
    void SetUp() override {
        form.SetColor(FormColor);
        bar = TcxCustomEdit::CreateWithMode<TcxProgressBar>(nullptr, false);
        bar->SetBounds(10, 10, 297, 21);
        bar->Properties()->SetShowText(false);
        bar->SetParent(&form);
        // Every paint message that reaches the bar, from the system or sent.
        TWndMethod saved = bar->WindowProc;
        // The hook keeps the previous window procedure and forwards every message to it after
        // counting, so the bar paints as before. It captures this, so paints belongs to the
        // running test.
        bar->WindowProc = [this, saved](TMessage& message) {
            if (message.Msg == WM_PAINT) ++paints;
            saved(message);
        };
    }
    void TearDown() override {
        // The bar is destroyed before the form is hidden, while its parent window still exists.
        bar.reset();
        form.Hide();
    }

    void ShowForm() {
        form.Show();
        // UpdateWindow makes the form paint synchronously. PumpMessages then lets the bar handle
        // whatever paint requests are still pending.
        UpdateWindow(form.Handle());
        PumpMessages();
    }
    // What the bar's window shows now.
    std::unique_ptr<TPaintSurface> Shown() {
        // The surface starts magenta, so any pixel still magenta afterwards was not drawn.
        auto surface = std::make_unique<TPaintSurface>(bar->Width(), bar->Height(), RGB(255, 0, 255));
        // Copying from the window's DC reads the screen, so whatever lies over the bar, such as
        // the cover window used below, is copied too.
        HDC dc = GetDC(bar->Handle());
        BitBlt(surface->DC(), 0, 0, bar->Width(), bar->Height(), dc, 0, 0, SRCCOPY);
        ReleaseDC(bar->Handle(), dc);
        return surface;
    }
    // A copy of the bar through WM_PRINT.
    std::unique_ptr<TPaintSurface> Printed() {
        auto surface = std::make_unique<TPaintSurface>(bar->Width(), bar->Height(), RGB(255, 0, 255));
        // WM_PRINT with PRF_CLIENT makes the bar paint its client area into the surface's DC,
        // whatever the screen shows.
        SendMessageA(bar->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(surface->DC()), PRF_CLIENT);
        return surface;
    }
    // True while the bar's window has a non-empty update region, that is, while a repaint is
    // pending; FALSE asks for no erase.
    bool Invalid() { return GetUpdateRect(bar->Handle(), nullptr, FALSE) != FALSE; }
    TcxCustomProgressBarViewInfo& ViewInfo() { return bar->ProgressViewInfo(); }
    // The fill up to the position and the track beyond it, at the middle row.
    void ExpectBarAt(const TPaintSurface& s) {
        // Samples one pixel inside each end of the fill, one pixel past it, and two pixels before
        // the track's right end. The width check keeps the two fill samples apart. An ASSERT
        // failure here only returns from this helper, and the calling test goes on.
        const TRect f = ViewInfo().FilledRect, t = ViewInfo().TrackRect;
        ASSERT_GT(GetRectWidth(f), 4);
        const int y = (f.top + f.bottom) / 2;
        const COLORREF fill = ColorToRGB(bar->Properties()->BeginColor());
        EXPECT_EQ(s.At(f.left + 1, y), fill);
        EXPECT_EQ(s.At(f.right - 1, y), fill);
        EXPECT_EQ(s.At(f.right + 1, y), Face);
        EXPECT_EQ(s.At(t.right - 2, y), Face);
    }

    // Members are destroyed in reverse order, so the theme seam and cursor outlive the form and
    // the bar.
    TScopedThemeSeam themesOff{false, L"", L""};
    TCursorAt cursor{TPoint{0, 0}};
    THostForm form;
    std::unique_ptr<TcxProgressBar> bar;
    // Counts WM_PAINT messages seen by the hook since SetUp.
    int paints = 0;
};
} // namespace

TEST_F(ProgressBarWindow, PaintsItsPositionThroughItsWindow) {
    // The position is set before the form is shown, so the first paint already draws it.
    bar->SetPosition(40);
    ShowForm();
    EXPECT_GT(paints, 0);
    auto shown = Shown();
    ExpectBarAt(*shown);
    const TRect f = ViewInfo().FilledRect;
    // The fill is 40 percent of the content width, truncated: a content width of 290 would give
    // 290 * 40 / 100 = 116 pixels.
    EXPECT_EQ(GetRectWidth(f), GetRectWidth(ViewInfo().ContentRect) * 40 / 100);

    // A new position reaches the screen at the next paint.
    bar->SetPosition(75);
    // Setting a position only invalidates; the screen changes once UpdateWindow delivers the
    // WM_PAINT.
    EXPECT_TRUE(Invalid());
    UpdateWindow(bar->Handle());
    auto moved = Shown();
    ExpectBarAt(*moved);
    // The fill grew rightwards past its previous right edge.
    EXPECT_GT(ViewInfo().FilledRect.right, f.right);
    EXPECT_EQ(moved->At(ViewInfo().FilledRect.right - 1, 10), RGB(0, 0, 128));
}

TEST_F(ProgressBarWindow, OnlyChangesThatShowAreInvalidated) {
    struct {
        const char* name;
        bool showText;
        double to;
        bool invalidated;
    } cases[] = {
        {"within the same pixel, no text", false, 50.01, false},
        {"one pixel further", false, 51, true},
        {"within the same pixel, text shown", true, 50.01, true},
        {"back to the start", false, 0, true},
    };
    ShowForm();
    // Each case starts from a bar painted at 50 with no pending update, then checks whether the
    // new position alone left an update region. With text shown, even a move that stays within the
    // same pixel invalidates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text setting changes before the reset to 50 and the paint, so any repaint it causes
        // is flushed before the check below.
        bar->Properties()->SetShowText(c.showText);
        bar->SetPosition(50);
        UpdateWindow(bar->Handle());
        ASSERT_FALSE(Invalid());
        bar->SetPosition(c.to);
        // The stored position is the new one in every case, whether or not a repaint was asked.
        EXPECT_EQ(ViewInfo().Position, c.to);
        EXPECT_EQ(Invalid(), c.invalidated);
        UpdateWindow(bar->Handle());
    }
}

TEST_F(ProgressBarWindow, AnUncoveredBarAndACopyArePaintedInFullAfterAChangeThatMovedNothing) {
    bar->SetPosition(50);
    ShowForm();
    bar->SetPosition(50.01); // moves nothing: no repaint asked, the layout kept
    EXPECT_FALSE(ViewInfo().LayoutChanged);
    EXPECT_FALSE(Invalid());

    // A sibling laid over the bar, then taken away: the system asks the bar to paint again.
    HWND cover = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, 400, 50,
                                 form.Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(cover, nullptr);
    // HWND_TOP puts the cover above the bar in the z-order, so the cover hides the bar on screen.
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(cover);
    // Read from the screen, this pixel now shows the cover, not the track.
    const COLORREF covered = Shown()->At(150, 10);
    ASSERT_NE(covered, Face);
    const int before = paints;
    // Destroying the cover leaves the exposed part of the bar invalid, though the bar's own
    // content did not change.
    DestroyWindow(cover);
    ASSERT_TRUE(Invalid());
    UpdateWindow(bar->Handle());
    EXPECT_GT(paints, before);
    auto uncovered = Shown();
    ExpectBarAt(*uncovered);
    // No pixel of the cover's colour remains. So the exposed area was repainted in full, not
    // skipped after the position change that moved nothing.
    EXPECT_EQ(uncovered->Count(covered), 0);

    // A copy through WM_PRINT paints in full too.
    auto printed = Printed();
    ExpectBarAt(*printed);
    const TRect t = ViewInfo().TrackRect;
    // Every track pixel in the copy must differ from the magenta the surface started with.
    for (int y = t.top; y < t.bottom; ++y)
        for (int x = t.left; x < t.right; ++x)
            ASSERT_NE(printed->At(x, y), RGB(255, 0, 255)) << "the whole track is drawn, at " << x << "," << y;
}

TEST_F(ProgressBarWindow, AHiddenBarOnAShownFormIsNeverPainted) {
    bar->Properties()->SetBarStyle(cxbsAnimation);
    // Hidden before the form is shown, so the bar is never visible during the paints below.
    bar->SetVisible(false);
    ShowForm();
    // The call forces the window to exist, so the zero count below comes from a real but hidden
    // window.
    bar->Handle();
    // RDW_ALLCHILDREN with RDW_UPDATENOW repaints the form and its child windows at once; a hidden
    // child window receives no paint.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    bar->SetPosition(30);
    bar->SetPosition(60);
    // The animation style gives the bar a step timer; TickTimer fires it once.
    ASSERT_NE(ViewInfo().StepTimer(), nullptr);
    TickTimer(*ViewInfo().StepTimer());
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(bar->Handle()));
    EXPECT_EQ(paints, 0);

    // The count is real: shown, it paints its position.
    bar->Properties()->SetBarStyle(cxbsSolid);
    bar->SetVisible(true);
    UpdateWindow(bar->Handle());
    EXPECT_GT(paints, 0);
    ExpectBarAt(*Shown());
}

TEST_F(ProgressBarWindow, EachAnimationTickRepaintsTheWindowAtOnce) {
    bar->Properties()->SetBarStyle(cxbsAnimation);
    bar->SetPosition(100);
    ShowForm();
    TcxTimer* timer = ViewInfo().StepTimer();
    ASSERT_NE(timer, nullptr);
    const int offset = ViewInfo().BandOffset();
    const int before = paints;
    // One tick gives exactly one WM_PAINT, moves the band by 20 and leaves nothing invalid. So the
    // tick paints at once rather than only invalidating.
    TickTimer(*timer);
    EXPECT_EQ(paints, before + 1);
    EXPECT_EQ(ViewInfo().BandOffset(), offset + 20);
    EXPECT_FALSE(Invalid());
}

TEST_F(ProgressBarWindow, AutoSizeTakesTheFilledPartAndTheFontHeight) {
    bar->SetPosition(50);
    ShowForm();
    TcxCanvas& canvas = *GetSharedScreenCanvas();
    struct {
        const char* name;
        bool inPlace;
        int margin;
    } cases[] = {{"standalone", false, 4}, {"in place", true, 0}};
    // Each case builds its own bar, standalone or in place, which is destroyed at the end of the
    // iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = TcxCustomEdit::CreateWithMode<TcxProgressBar>(nullptr, c.inPlace);
        edit->SetBounds(10, 40, 200, 21);
        edit->SetParent(&form);
        edit->SetPosition(50);
        edit->Handle();
        // The refresh comes before FilledRect is read, and the next assert requires that rectangle
        // to be non-empty.
        edit->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        const int filled = GetRectWidth(edit->ProgressViewInfo().FilledRect);
        ASSERT_GT(filled, 0);
        std::unique_ptr<TcxCustomEditViewData> data = edit->CreateViewData();
        const int fontHeight = canvas.MeasureFontHeight(*edit->ActiveEditStyle()->GetEffectiveFont());
        const TSize content = data->GetTextContentSize(canvas, edit->EditValue(), -1);
        // The content width is the filled width plus the mode's margin (4 standalone, 0 in place)
        // plus 3. For example, a 100-pixel fill standalone gives 107.
        EXPECT_EQ(content.cx, filled + c.margin + 3);
        EXPECT_EQ(content.cy, fontHeight);
        // The height auto size asks for: the borders and one line of the font.
        const TSize size = data->CalculateAutoSize(canvas, edit->EditValue(), TcxEditSizeLimits{});
        const TcxCustomEditViewInfo& vi = edit->ProgressViewInfo();
        // The borders are the outer rectangle's height beyond the content rectangle's.
        const int borders = GetRectHeight(vi.OuterRect) - GetRectHeight(vi.ContentRect);
        EXPECT_EQ(size.cy, borders + fontHeight);
    }
}

namespace {
// Shows the limits the bar measures its auto size in.
class TLimitsBar : public TcxProgressBar {
public:
    // The using-declarations inherit the constructors that CreateWithMode calls. They also make
    // the protected FillSizeLimits callable from the test.
    VZ_CLASS(TLimitsBar, TcxProgressBar)
    using TcxProgressBar::TcxProgressBar;
    using TcxCustomProgressBar::FillSizeLimits;
};
} // namespace

TEST_F(ProgressBarWindow, AutoSizeMeasuresOneLineAsWideAsTheTextRectangle) {
    ShowForm();
    std::unique_ptr<TLimitsBar> sized = TcxCustomEdit::CreateWithMode<TLimitsBar>(nullptr, false);
    sized->SetBounds(10, 40, 297, 21);
    sized->SetParent(&form);
    sized->SetPosition(50);
    sized->Handle();
    TcxCustomProgressBarViewInfo& info = sized->ProgressViewInfo();
    // The bar's text may take the whole client rect.
    EXPECT_TRUE(EqualRect(&info.TextRect, &info.ContentRect));
    ASSERT_GT(GetRectWidth(info.TextRect), 0);
    TcxEditSizeLimits limits;
    sized->FillSizeLimits(limits);
    EXPECT_EQ(limits.Height, -1);
    EXPECT_EQ(limits.LineCount, 1);
    EXPECT_EQ(limits.Width, GetRectWidth(info.TextRect));
    // Measured within that width nothing overflows: the frame, the filled part and its margins.
    const TSize size = sized->CreateViewData()->CalculateAutoSize(*GetSharedScreenCanvas(), sized->EditValue(), limits);
    // The frame is the part of the bar's width beyond its content rectangle.
    const int frame = sized->Width() - GetRectWidth(info.ContentRect);
    EXPECT_EQ(size.cx, frame + GetRectWidth(info.FilledRect) + 4 + 3);
    // The bar's own height already equals the computed one once its window exists.
    EXPECT_EQ(sized->Height(), size.cy);
}

TEST_F(ProgressBarWindow, AnAutoSizedBarKeepsItsWidthWhateverItsPosition) {
    bar->Properties()->SetShowText(true);
    ShowForm();
    // With text shown, auto size is still on, so the width checks below concern an auto-sized bar.
    ASSERT_TRUE(bar->AutoSize());
    const int width = bar->Width();
    for (double position : {0.0, 50.0, 100.0}) {
        SCOPED_TRACE(position);
        bar->SetPosition(position);
        // Pumping lets any resize a position change triggers take place before the width is read.
        PumpMessages();
        EXPECT_EQ(bar->Width(), width);
    }
}

TEST_F(ProgressBarWindow, TheHintShowsWhileTheFormOrTheBarItselfSaysSo) {
    struct Case {
        const char* name;
        bool formShowHint;
        int barShowHint; // -1: taken from the form
        bool shown;
    } cases[] = {
        {"the form shows hints", true, -1, true},
        {"the form shows none", false, -1, false},
        {"the bar's own refusal", true, 0, false},
        {"the bar's own consent", false, 1, true},
    };
    ShowForm();
    bar->SetHint("Progress|of the download");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetShowHint(c.formShowHint);
        // Each case first puts the bar back to following the form, so the case's own setting, if
        // any, is the only override.
        bar->SetParentShowHint(true);
        if (c.barShowHint >= 0) bar->SetShowHint(c.barShowHint != 0);
        bar->RefreshAtPoint(TPoint{-1, -1}, 0, TShiftState{}, false);
        THintInfo hint;
        hint.HintControl = bar.get();
        hint.CursorPos = TPoint{bar->Width() / 2, bar->Height() / 2};
        // A nonzero result means the bar refuses the hint. The hint record carries the control and
        // a cursor point at its centre.
        const LRESULT refused = bar->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&hint));
        EXPECT_EQ(refused == 0, c.shown);
        if (c.shown) {
            // Only the part of the hint before '|' is shown.
            EXPECT_EQ(hint.HintStr, "Progress");
        }
    }
}
