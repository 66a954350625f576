#pragma once
// A small concrete drop-down editor for the window tests: its popup holds a panel of a fixed
// size (or another control a test puts in) and may take the focus; and a watchdog for popups.
#include <memory>

#include "ui/editors/DropDownEdit.h"

// The settings of the test editor: whether its popup takes the focus.
class TTestDropDownProperties : public TcxCustomDropDownEditProperties {
public:
    VZ_CLASS(TTestDropDownProperties, TcxCustomDropDownEditProperties)
    using TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties;
    bool takesFocus = false;
    bool PopupTakesFocus() override { return takesFocus; }
};

class TTestDropDown : public TcxCustomDropDownEdit {
public:
    VZ_CLASS(TTestDropDown, TcxCustomDropDownEdit)
    using TcxCustomDropDownEdit::TcxCustomDropDownEdit;
    ~TTestDropDown() override {
        // The content goes before the popup that holds it.
        if (content) content->SetParent(nullptr);
    }

    TTestDropDownProperties* Props() { return static_cast<TTestDropDownProperties*>(ActiveProperties()); }
    // The popup's content: a panel, or another control a test puts in.
    TWinControl* content = nullptr;
    std::unique_ptr<TPanel> panel = std::make_unique<TPanel>(nullptr);
    TSize contentSize{120, 80};
    bool canDropDown = true;
    TRect placed{};

    bool CanDropDown() override { return canDropDown; }
    TSize GetPopupContentSize() override { return contentSize; }
    void AttachPopupContent() override {
        if (!content) content = panel.get();
        content->SetParent(PopupWindow());
    }
    void PlacePopupContent(const TRect& r) override {
        placed = r;
        if (content) content->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

protected:
    TClass PropertiesClass() override { return TTestDropDownProperties::StaticClass(); }
};

// The test editor on parent with bounds, its window made.
inline std::unique_ptr<TTestDropDown> MakeTestDropDown(TWinControl* parent, const TRect& bounds) {
    auto edit = TcxCustomEdit::CreateWithMode<TTestDropDown>(nullptr, false);
    edit->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    edit->SetParent(parent);
    edit->Handle();
    return edit;
}

// A watchdog's timer procedure (and a tear-down step): closes every open popup, so that a popup
// running its own loop cannot hang a failing test.
inline void CALLBACK CloseEveryPopup(HWND, UINT, UINT_PTR, DWORD) {
    while (OpenPopupCount() > 0)
        OpenPopup(0)->ClosePopup();
}
