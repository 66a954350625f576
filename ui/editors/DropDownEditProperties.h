#pragma once
// The drop-down editors' settings: the popup's size limits, alignment, frame switches and the
// events of its life cycle, and the glyph of the drop-down button.
#include <functional>

#include "ui/editors/MaskEditProperties.h"

// Where the popup opens beside the editor: below or above it, or to its side.
enum TcxPopupEditOpensDirection { podHorizontal, podVertical };
// 0 left, 1 centre, 2 right.
enum TcxPopupEditHorzAlignment { pehaLeft, pehaCenter, pehaRight };
// 0 top, 1 centre, 2 bottom.
enum TcxPopupEditVertAlignment { pevaTop, pevaCenter, pevaBottom };

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TcxCustomDropDownEditProperties : public TcxCustomMaskEditProperties {
public:
    VZ_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)
    explicit TcxCustomDropDownEditProperties(TPersistent* owner = nullptr);
    ~TcxCustomDropDownEditProperties() override;

    // --- settings
    bool ImmediateDropDown = true;
    bool ImmediatePopup = false;
    bool KeepButtonDownWhileOpen() const { return keepButtonDownWhileOpen_; }
    void SetKeepButtonDownWhileOpen(bool value);
    bool PopupAutoSize = true;
    bool PopupClientEdge() const { return popupClientEdge_; }
    void SetPopupClientEdge(bool value);
    TcxPopupEditOpensDirection PopupDirection = podVertical;
    // Raised to PopupMinHeight.
    int PopupHeight() const { return popupHeight_; }
    void SetPopupHeight(int value);
    // Floored at 0; re-applies the height.
    int PopupMinHeight() const { return popupMinHeight_; }
    void SetPopupMinHeight(int value);
    // Floored at 0; re-applies the width.
    int PopupMinWidth() const { return popupMinWidth_; }
    void SetPopupMinWidth(int value);
    // 0 is the editor's width; below 0 becomes 0, a positive value below PopupMinWidth that minimum.
    int PopupWidth() const { return popupWidth_; }
    void SetPopupWidth(int value);
    TcxPopupEditHorzAlignment PopupHorzAlign() const { return popupHorzAlign_; }
    void SetPopupHorzAlign(TcxPopupEditHorzAlignment value);
    TAlignment PopupAlignment() const;
    void SetPopupAlignment(TAlignment value);
    bool PopupSizeable() const { return popupSizeable_; }
    void SetPopupSizeable(bool value);
    bool PopupSysPanelStyle() const { return popupSysPanelStyle_; }
    void SetPopupSysPanelStyle(bool value);
    TcxPopupEditVertAlignment PopupVertAlign = pevaBottom;
    bool PostPopupValueOnTab = false;
    // The glyph of the drop-down button (nullptr when there is no such button). A usable glyph
    // makes the button a glyph button, an empty one a down-arrow button again.
    TBitmap* ButtonGlyph();
    void SetButtonGlyph(TBitmap* value);

    // --- events (the sender is the editor)
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnInitPopup;
    TNotifyEvent OnPopup;
    // Fired when the popup is finalized (not published).
    TNotifyEvent OnFinalizePopup;

    // --- what the editor asks
    // The index of the drop-down button among Buttons.
    virtual int DropDownButtonIndex() { return 0; }
    virtual bool OpensOnTextClick() { return false; }
    // ImmediatePost posts once the popup closed, rather than while it closes.
    virtual bool PostsOnCloseUp() { return false; }
    virtual TClass PopupWindowClass();
    virtual bool PopupFitsWorkArea() { return true; }
    virtual bool PopupTakesFocus() { return false; }

    // --- overrides
    void Assign(TPersistent* source) override;
    void NotifyChanged() override;
    TcxCustomEditViewDataClass ViewDataClass() const override;
    TClass EditClass() const override; // TcxCustomDropDownEdit

private:
    // Makes the drop-down button's kind follow its glyph.
    void ApplyButtonGlyphRule();

    bool keepButtonDownWhileOpen_ = false;
    bool popupClientEdge_ = false;
    int popupHeight_ = 200;
    int popupMinHeight_ = 100;
    int popupMinWidth_ = 100;
    int popupWidth_ = 250;
    TcxPopupEditHorzAlignment popupHorzAlign_ = pehaLeft;
    bool popupSizeable_ = false;
    bool popupSysPanelStyle_ = false;
    bool applyingGlyphRule_ = false;
};
