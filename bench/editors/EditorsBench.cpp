// Mask expressions and standard masks beside std::regex of the same language, measured in the same
// run: several rounds each, median and range printed. Then a long paste into a mask editor in the
// expression kind, and the same text assigned in code, beside feeding that text to the expression
// alone and beside the system's edit control taking it: both should grow as these do.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/UnitTable.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsUnits.h"
#include "ui/core/PaintingCoreUnits.h"
#include "ui/editors/EditorsUnits.h"
#include "ui/editors/MaskEditModel.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/RegExpr.h"
#include "ui/editors/StandardMask.h"
#include "ui/editors/TypicalMasks.h"
#include "ui/editors/framework/EditorFrameworkUnits.h"
#include "ui/skins/SkinsUnits.h"

namespace {

constexpr int Rounds = 7;

struct Timing {
    double median, low, high; // milliseconds per round
};

template <class F> Timing Measure(F f) {
    std::vector<double> times;
    for (int r = 0; r < Rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

void Print(const char* what, const char* name, const Timing& ours, const Timing& baseline) {
    std::printf("%-26s %-9s %9.2f ms [%8.2f-%8.2f]  baseline %9.2f ms [%8.2f-%8.2f]  ratio %.2f\n", what,
                name, ours.median, ours.low, ours.high, baseline.median, baseline.low, baseline.high,
                ours.median / baseline.median);
}

void Compile(TcxRegExpr& expression, const char* pattern) {
    TStringStream stream(pattern);
    expression.Compile(&stream);
}

volatile int sink;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PutOnClipboard(const std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    return put;
}

// The median of each round's ratio of one phase to another.
std::string RatioTo(const std::vector<BenchPhase>& phases, const BenchPhase& p, const std::string& other) {
    const BenchPhase* b = FindPhase(phases, other);
    if (!b || b == &p) return {};
    std::vector<double> ratios;
    for (size_t i = 0; i < p.Times.size() && i < b->Times.size(); ++i)
        ratios.push_back(p.Times[i] / b->Times[i]);
    char text[64];
    std::snprintf(text, sizeof text, "  %.2fx %s", Median(ratios), other.c_str());
    return text;
}

// A long text pasted into an empty focused editor in the expression kind (WM_PASTE to its edit
// box), pasted and followed by one typed character, and assigned as its text, beside the same text
// fed to the compiled expression one character at a time. "mode alone" is the mode's share of the
// paste and the key, over the text-and-selection model: the text fitted, assigned after the paste
// and a character typed behind it. "EDIT alone" is what the system's edit control itself takes
// for the text: WM_SETTEXT and the caret to the end. Under Wine that control analyses the whole
// text at every change, in a time that grows with the square of the length of a run of digits
// (the bidirectional levels of European numbers), so long digits go to the mode alone.
void PasteRounds(int rounds) {
    InitializeUnits(JoinUnits({PaintingCoreUnits(), FormsUnits(), SkinsUnits(), EditorFrameworkUnits(), EditorsUnits()}));
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsNone);
        form.SetBounds(20, 20, 400, 200);
        form.Show();
        Pump();
        auto edit = TcxCustomEdit::CreateWithMode<TcxMaskEdit>(nullptr, false);
        edit->SetBounds(10, 10, 300, 24);
        edit->SetParent(&form);
        edit->Handle();
        edit->Properties()->SetMaskKind(emkRegExpr);
        HWND inner = edit->InnerTextEditControl()->Handle();
        HWND native = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 300, 24,
                                      form.Handle(), nullptr, nullptr, nullptr);
        SendMessageA(native, WM_SETFONT, SendMessageA(inner, WM_GETFONT, 0, 0), 0);
        SendMessageA(native, EM_LIMITTEXT, 0, 0);
        struct Case {
            const char* mask;
            char first;
            int letters; // of the alphabet cycled through
            char typed;
            std::vector<size_t> kilobytes;
            size_t windowUpTo; // the longest text the window takes
        } cases[] = {{"\\d+", '0', 10, '7', {8, 32, 1024}, 32}, {"[a-z]+", 'a', 26, 'x', {128, 1024}, 1024}};
        std::printf("%d rounds of a paste into an expression mask; median [range] per round\n", rounds);
        for (const Case& c : cases) {
            edit->Properties()->SetEditMask(c.mask);
            edit->InnerTextEditControl()->SetFocus();
            Pump();
            TcxRegExpr expression;
            Compile(expression, c.mask);
            TMaskEditModel model;
            TcxMaskEditRegExprMode mode(&model, TcxMaskModeProperties{});
            mode.ApplyMask(c.mask);
            for (const size_t kilobytes : c.kilobytes) {
                const size_t length = kilobytes * 1024;
                std::string text(length, c.first);
                for (size_t i = 0; i < length; ++i)
                    text[i] = static_cast<char>(c.first + static_cast<int>(i * 7 % static_cast<size_t>(c.letters)));
                bool whole = true; // every paste and assignment kept the whole text
                auto feed = [&] {
                    const auto start = std::chrono::steady_clock::now();
                    expression.Restart();
                    int fed = 0;
                    for (char ch : text)
                        fed += expression.Feed(ch);
                    const double seconds = BenchSeconds(start);
                    sink = fed;
                    return seconds;
                };
                auto modeAlone = [&] {
                    model.Start(mode, "");
                    const auto start = std::chrono::steady_clock::now();
                    const AnsiString pasted = mode.PreparePaste(text);
                    mode.PastedLength = static_cast<int>(pasted.size());
                    model.text = mode.FitToMask(pasted, true);
                    mode.TextAssigned(model.text);
                    model.selStart = static_cast<int>(model.text.size());
                    mode.FinishPaste();
                    model.Type(AnsiString(1, c.typed));
                    const double seconds = BenchSeconds(start);
                    whole = whole && model.text.size() == length + 1;
                    return seconds;
                };
                auto alone = [&] {
                    SendMessageA(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
                    const auto start = std::chrono::steady_clock::now();
                    SendMessageA(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
                    SendMessageA(native, EM_SETSEL, length, length);
                    return BenchSeconds(start);
                };
                auto paste = [&](bool key) {
                    edit->SetText("");
                    PutOnClipboard(text);
                    Pump();
                    const auto start = std::chrono::steady_clock::now();
                    SendMessageA(inner, WM_PASTE, 0, 0);
                    if (key) SendMessageA(inner, WM_CHAR, static_cast<BYTE>(c.typed), 1);
                    const double seconds = BenchSeconds(start);
                    whole = whole && edit->Text().size() == length + key;
                    return seconds;
                };
                auto assign = [&] {
                    edit->SetText("");
                    Pump();
                    const auto start = std::chrono::steady_clock::now();
                    edit->SetText(text);
                    const double seconds = BenchSeconds(start);
                    whole = whole && edit->Text().size() == length;
                    return seconds;
                };
                std::vector<BenchPhase> phases{{"feed", feed, "", {}}, {"mode alone", modeAlone, "feed", {}}};
                if (kilobytes <= c.windowUpTo)
                    phases.insert(phases.end(), {{"EDIT alone", alone, "feed", {}},
                                                 {"paste", [&] { return paste(false); }, "feed", {}},
                                                 {"paste + key", [&] { return paste(true); }, "feed", {}},
                                                 {"Text assigned", assign, "feed", {}}});
                RunRounds(phases, rounds);
                std::printf("%s, %zu KB%s\n", c.mask, kilobytes, whole ? "" : " (A TEXT WAS CUT)");
                PrintRounds(phases, [&](const BenchPhase& p) {
                    return p.Name == "feed" || p.Name.find("alone") != std::string::npos
                               ? std::string()
                               : RatioTo(phases, p, "EDIT alone");
                });
            }
        }
        DestroyWindow(native);
        edit.reset();
    }
    FinalizeUnits();
}

} // namespace

int main(int argc, char** argv) {
    // "paste [rounds]": only the paste rounds.
    if (argc > 1 && std::strcmp(argv[1], "paste") == 0) {
        PasteRounds(argc > 2 ? std::max(std::atoi(argv[2]), 1) : Rounds);
        return 0;
    }
    TFormatSettings settings = TFormatSettingsPin::Invariant();
    settings.DateSeparator = '/';
    TFormatSettingsPin pin{settings};
    std::mt19937 random(51);

    std::printf("%d rounds; median [range] per round\n", Rounds);
    for (size_t m = 0; m < TypicalMasks().size(); ++m) {
        const TypicalMask& mask = TypicalMasks()[m];
        std::vector<std::string> inputs;
        for (int i = 0; i < 100000; ++i)
            inputs.push_back(TypicalInput(m, random));

        // A compiled expression stepped over each input beside regex_match with the regex built once.
        TcxRegExpr expression;
        Compile(expression, mask.pattern);
        const std::regex regex(mask.regex);
        const Timing fed = Measure([&] {
            int valid = 0;
            for (const auto& text : inputs) {
                expression.Restart();
                bool all = true;
                for (char ch : text)
                    if (!(all = expression.Feed(ch))) break;
                valid += all && expression.AtFinal();
            }
            sink = valid;
        });
        const Timing matched = Measure([&] {
            int valid = 0;
            for (const auto& text : inputs)
                valid += std::regex_match(text, regex);
            sink = valid;
        });
        Print("compiled feed / match", mask.name, fed, matched);

        // Validation as the mode does it, compiling for each text, beside building the regex each time.
        const size_t fewer = 10000;
        const Timing compiled = Measure([&] {
            int valid = 0;
            for (size_t i = 0; i < fewer; ++i) {
                TcxRegExpr once;
                Compile(once, mask.pattern);
                bool all = true;
                for (char ch : inputs[i])
                    if (!(all = once.Feed(ch))) break;
                valid += all && once.AtFinal();
            }
            sink = valid;
        });
        const Timing built = Measure([&] {
            int valid = 0;
            for (size_t i = 0; i < fewer; ++i)
                valid += std::regex_match(inputs[i], std::regex(mask.regex));
            sink = valid;
        });
        Print("compile+feed / build+match", mask.name, compiled, built);

        // The standard mask's completeness beside regex_match of its language.
        TcxStandardMask standard;
        standard.SetMask(mask.standard);
        const std::regex standardRegex(mask.standardRegex);
        // IsComplete converts case in place; these masks convert nothing, so the texts are checked as they
        // are.
        std::vector<AnsiString> texts(inputs.begin(), inputs.end());
        const Timing complete = Measure([&] {
            int valid = 0;
            for (auto& text : texts)
                valid += standard.IsComplete(text);
            sink = valid;
        });
        const Timing standardMatched = Measure([&] {
            int valid = 0;
            for (const auto& text : inputs)
                valid += std::regex_match(text, standardRegex);
            sink = valid;
        });
        Print("IsComplete / match", mask.name, complete, standardMatched);
    }

    // Growth: ten times the text should cost about ten times, with sets that do not grow.
    for (const char* pattern : {"(\\d|\\d)+", "\\d*\\d*\\d*"}) {
        auto run = [&](size_t length) {
            TcxRegExpr expression;
            Compile(expression, pattern);
            const std::string digits(length, '5');
            const Timing t = Measure([&] {
                expression.Restart();
                for (char ch : digits)
                    expression.Feed(ch);
            });
            return std::make_pair(t, expression.LargestSet());
        };
        const auto [small, smallSet] = run(1000);
        const auto [large, largeSet] = run(10000);
        std::printf("growth %-12s 1,000: %.3f ms [%.3f-%.3f]  10,000: %.3f ms [%.3f-%.3f]  ratio %.1f  "
                    "largest set %zu/%zu\n",
                    pattern, small.median, small.low, small.high, large.median, large.low, large.high,
                    large.median / small.median, smallSet, largeSet);
    }
    PasteRounds(Rounds);
    return 0;
}
