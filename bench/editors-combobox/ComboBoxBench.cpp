// A combo box of 100,000 items (ASCII and Chinese): opening its list (the row heights, the widest
// item, the list window made, filled, sized and painted) and one typed character that searches
// the list, open in its popup, for an item near its end, after the characters before it were
// typed. The baseline is the best plain way to do the same: a native LISTBOX filled by
// LB_ADDSTRING, measured by GetTextExtentPoint32 per item, sized by LB_GETITEMHEIGHT, painted, and
// searched by LB_FINDSTRING with LB_SETCURSEL from the item the shorter prefix found.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRounds.h"
#include "platform/core/UnitTable.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FormsUnits.h"
#include "ui/core/PaintingCoreUnits.h"
#include "ui/editors/ComboBox.h"
#include "ui/editors/EditorsUnits.h"
#include "ui/editors/framework/EditorFrameworkUnits.h"
#include "ui/skins/SkinsUnits.h"

namespace {
int Items = 100000;
int Rounds = 5;
volatile long sink;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<std::string> MakeItems(const char* stem) {
    std::vector<std::string> items;
    items.reserve(Items);
    for (int i = 0; i < Items; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", i);
        items.push_back(std::string(stem) + number + "-尾部tail");
    }
    return items;
}
} // namespace

int main(int argc, char** argv) {
    // Optional: the item count and the rounds.
    if (argc > 1) Items = std::max(std::atoi(argv[1]), 10);
    if (argc > 2) Rounds = std::max(std::atoi(argv[2]), 1);
    InitializeUnits(JoinUnits({PaintingCoreUnits(), FormsUnits(), SkinsUnits(), EditorFrameworkUnits(), EditorsUnits()}));
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(20, 20, 600, 500);
    form.Show();
    Pump();
    std::printf("%d items, %d rounds; median [range] per round\n", Items, Rounds);
    for (const char* stem : {"item-", "条目-"}) {
        const std::vector<std::string> items = MakeItems(stem);
        TStringList source;
        source.BeginUpdate();
        for (const std::string& item : items)
            source.Add(item);
        source.EndUpdate();
        char target[32];
        std::snprintf(target, sizeof target, "%s%06d", stem, Items - 5);
        const std::string prefix = target;

        std::unique_ptr<TcxComboBox> combo;
        long found = -1; // the item the last keystroke found
        HWND native = nullptr;
        auto makeCombo = [&] {
            combo = TcxCustomEdit::CreateWithMode<TcxComboBox>(nullptr, false);
            combo->SetBounds(10, 10, 200, 24);
            combo->Properties()->SetItems(&source);
            combo->SetParent(&form);
            combo->Handle();
        };
        // Opening: what the popup asks of the list before it shows.
        auto open = [&] {
            makeCombo();
            const auto start = std::chrono::steady_clock::now();
            TcxComboBoxLookupData& lookup = *combo->ComboLookupData();
            lookup.AttachList(&form);
            const TcxComboListSize size = lookup.CalculateListSize(TSize{560, 400});
            lookup.PlaceList(TRect{10, 40, 10 + static_cast<int>(size.Size.cx), 40 + static_cast<int>(size.Size.cy)});
            combo->ListBox()->SetVisible(true);
            UpdateWindow(combo->ListBox()->Handle());
            const double seconds = BenchSeconds(start);
            sink = size.Size.cx;
            return seconds;
        };
        auto nativeOpen = [&] {
            if (native) DestroyWindow(native);
            const auto start = std::chrono::steady_clock::now();
            native = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                                                          LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                                     10, 40, 100, 100, form.Handle(), nullptr, nullptr, nullptr);
            SendMessageA(native, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font().Handle()), 0);
            HDC dc = GetDC(native);
            HGDIOBJ old = SelectObject(dc, form.Font().Handle());
            int widest = 0;
            for (const std::string& item : items) {
                SendMessageA(native, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
                SIZE extent{};
                GetTextExtentPoint32A(dc, item.data(), static_cast<int>(item.size()), &extent);
                widest = std::max(widest, static_cast<int>(extent.cx));
            }
            SelectObject(dc, old);
            ReleaseDC(native, dc);
            const int rowHeight = static_cast<int>(SendMessageA(native, LB_GETITEMHEIGHT, 0, 0));
            SendMessageA(native, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 4), 0);
            SetWindowPos(native, nullptr, 10, 40, std::min(widest + 4 + GetSystemMetrics(SM_CXVSCROLL), 560),
                         8 * rowHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
            UpdateWindow(native);
            const double seconds = BenchSeconds(start);
            ShowWindow(native, SW_HIDE);
            return seconds;
        };
        // One typed character that completes the prefix to the item near the end of the open list.
        auto search = [&] {
            if (!combo) open();
            combo->InnerTextEditControl()->SetFocus();
            // The list open in its popup before the key: the keystroke searches, it does not open.
            if (!combo->DroppedDown()) {
                combo->SetDroppedDown(true);
                Pump();
            }
            // What the keys before it leave: the prefix but its last character typed, completed
            // to the first item it starts, that item highlighted and shown.
            combo->SetText("");
            HWND inner = combo->InnerTextEditControl()->Handle();
            for (size_t i = 0; i + 1 < prefix.size(); ++i)
                SendMessageA(inner, WM_CHAR, static_cast<BYTE>(prefix[i]), 1);
            Pump();
            const auto start = std::chrono::steady_clock::now();
            SendMessageA(inner, WM_CHAR, static_cast<BYTE>(prefix.back()), 1);
            UpdateWindow(combo->ListBox()->Handle());
            const double seconds = BenchSeconds(start);
            sink = combo->ComboLookupData()->ItemIndex();
            found = static_cast<long>(sink);
            return seconds;
        };
        auto nativeSearch = [&] {
            if (!native) nativeOpen();
            ShowWindow(native, SW_SHOWNA);
            // As the keys before it leave the list: the prefix but its last character found.
            const std::string typed = prefix.substr(0, prefix.size() - 1);
            SendMessageA(native, LB_SETCURSEL,
                         static_cast<WPARAM>(SendMessageA(native, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(typed.c_str()))),
                         0);
            UpdateWindow(native);
            const auto start = std::chrono::steady_clock::now();
            const LRESULT match = SendMessageA(native, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(prefix.c_str()));
            SendMessageA(native, LB_SETCURSEL, static_cast<WPARAM>(match), 0);
            UpdateWindow(native);
            const double seconds = BenchSeconds(start);
            ShowWindow(native, SW_HIDE);
            sink = static_cast<long>(match);
            return seconds;
        };
        std::vector<BenchPhase> phases{{"LISTBOX fill", nativeOpen, "", {}},
                                       {"combo open", open, "LISTBOX fill", {}},
                                       {"LB_FINDSTRING", nativeSearch, "", {}},
                                       {"combo keystroke", search, "LB_FINDSTRING", {}}};
        RunRounds(phases, Rounds);
        std::printf("%s items\n", stem[0] == 'i' ? "ASCII" : "Chinese");
        PrintRounds(phases);
        std::printf("  the keystroke found item %ld\n", found);
        combo.reset();
        if (native) DestroyWindow(native);
        native = nullptr;
    }
    FinalizeUnits();
    return 0;
}
