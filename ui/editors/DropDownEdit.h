#pragma once
// The drop-down editor: a mask editor with a drop-down button that opens a popup window below or
// above it. The popup's life cycle (opening by a posted request, initialisation, preparation,
// closing with a reason), its keys, and the popup size kept by inplace editors.
//
// The popup opens by a posted request (CM_SHOWPOPUPWINDOW, one at a time: OpenRequestQueued) that
// the popup answers through the editor (RunOpenRequest), so a popup that takes the focus runs its
// loop inside that message. Every road that hides the popup (the editor's CloseUp with a reason,
// the hooks, the popup's own close request with a reason kept by PostClosePopup) ends in the
// editor's close processing once (HandlePopupClosed, AfterPopupClosed). The content goes into the
// popup's ClientRect through PlacePopupContent. InitPopup tells the lookup data that the popup
// opens (PopupOpening) and FinalizePopup that it closed (PopupClosed); a focus-taking popup opened
// by typing has the lookup find the text typed so far. The edit box hands Alt+Up and Alt+Down
// (system keys) to its editor; characters for a popup that takes the focus go to it as
// CM_POPUPFORWARDCHAR, a double-byte character's trail after its lead. PreparePopup gives the popup
// its editor's form's AlphaBlend, AlphaBlendValue, TransparentColor and TransparentColorValue.
//
// The window tests (ui_editors_dropdown_tests, serial) drive a small concrete editor whose popup
// holds a panel (tests/ui/editors/DropDownTestEditor.h), resize through SendInput, and act on
// focus-taking popups from OnPopup or a timer with a watchdog.
#include <memory>

#include "ui/editors/DropDownEditPopup.h"
#include "ui/editors/DropDownEditProperties.h"
#include "ui/editors/MaskEdit.h"
#include "ui/editors/TextEditInner.h"

// Posted to the popup: a typed character for its focused window (wParam: the byte).
constexpr UINT CM_POPUPFORWARDCHAR = 0x8096;
// Posted to the editor after a paste opened the popup: take the lookup item matching the text.
constexpr UINT CM_DROPDOWNPASTELOOKUP = 0x8097;

// Why the popup closed.
constexpr uint8_t crOther = 0;   // focus lost, from code, close button
constexpr uint8_t crTab = 1;     // Tab with PostPopupValueOnTab
constexpr uint8_t crDropDownKey = 2; // F4, Alt+Up, Alt+Down again
constexpr uint8_t crCancel = 3;  // Escape, mrCancel
constexpr uint8_t crAccept = 4;  // Enter, an item clicked, mrOk

// The popup size the user gave an inplace editor, kept by its host between activations.
class TcxCustomDropDownEditData : public TcxCustomEditData {
public:
    VZ_CLASS(TcxCustomDropDownEditData, TcxCustomEditData)
    bool Initialized = false;
    int Width = 0;
    int Height = 0;
};

// Shows no hint while the popup is open.
class TcxCustomDropDownInnerEdit : public TcxCustomInnerTextEdit {
public:
    VZ_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit)
    using TcxCustomInnerTextEdit::TcxCustomInnerTextEdit;

protected:
    void WndProc(TMessage& message) override;
    using TcxCustomInnerTextEdit::WndProc;
};

class TcxCustomDropDownEdit : public TcxCustomMaskEdit {
public:
    VZ_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
    explicit TcxCustomDropDownEdit(TComponent* owner) : TcxCustomDropDownEdit(owner, false) {}
    TcxCustomDropDownEdit(TComponent* owner, bool isInplace);
    ~TcxCustomDropDownEdit() override;

    TcxCustomDropDownEditProperties* ActiveProperties();
    // nullptr before the editor is initialised.
    TcxCustomEditPopupWindow* PopupWindow() const { return popupWindow_.get(); }
    TcxEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return popupLookAndFeel_.get(); }

    bool DroppedDown();
    void SetDroppedDown(bool value);
    // An open request is posted and not yet handled.
    bool OpenRequestQueued() const { return openRequestQueued_; }

    // --- state
    bool ClickReplaying() const { return clickReplaying_; }
    bool HotAndOpen() const { return hotAndOpen_; }
    bool PopupInitialized() const { return popupInitialized_; }
    bool IgnoreNextMouseMove = false;
    bool ResizedByUser = false;
    bool ResizedSinceShow = false;
    uint8_t CloseReason() const { return closeReason_; }

    // --- the life cycle's slots
    virtual bool CanDropDown() { return false; }
    virtual void CloseUp(uint8_t reason);
    virtual void CreatePopupWindow();
    virtual void FireCloseUpEvents();
    virtual void FinalizePopup();
    virtual void InitPopup();
    virtual void FirePopupEvents();
    virtual void DoDropDown();
    virtual void AfterPopupShown() {}
    virtual TWinControl* GetPopupFocusControl();
    // The content's size (without borders).
    virtual TSize GetPopupContentSize() = 0;
    virtual void AttachPopupContent() {}
    virtual void CopyPopupSettings();
    virtual void PopupLookAndFeelChanged() {}
    // Places the content into the popup's client rectangle.
    virtual void PlacePopupContent(const TRect& clientRect) { (void)clientRect; }
    virtual void PreparePopup();
    virtual bool CanShowPopup() { return true; }
    // The popup asks while the user resizes it (the content may adjust the size, or refuse).
    virtual bool PopupCanResize(int& newWidth, int& newHeight) { (void)newWidth, (void)newHeight; return true; }
    // The popup's close button or its own close request: OnCloseQuery of the properties, then of
    // the repository item.
    bool CanClosePopup();
    // Closes through the popup's close request (a posted message), with reason.
    void PostClosePopup(uint8_t reason);

    // --- editor overrides
    bool Focused() override;
    bool IsPopupOpen() override;
    bool DeactivateInplace() override;
    void ActivateInplace(TcxCustomEditData*& editData) override;
    void ActivateByKey(char key, TcxCustomEditData*& editData) override;
    void KeyPress(char& key) override;
    void PasteClipboardText() override;
    bool WantsTab() override;

protected:
    TClass PropertiesClass() override { return TcxCustomDropDownEditProperties::StaticClass(); }
    TClass EditDataClass() override { return TcxCustomDropDownEditData::StaticClass(); }
    TClass InnerEditClass() override { return TcxCustomDropDownInnerEdit::StaticClass(); }
    void InitializeEditor() override;
    void SetUpInnerEdit() override;
    void HandleKeyDown(WORD& key, TShiftState shift) override;
    bool HandleKeyPress(char& key) override;
    void ButtonDown(int viewInfoIndex) override;
    void PrepareTabExit(TShiftState shift) override;
    bool IsClickKey(WORD key, TShiftState shift) override;
    void DoExit() override;
    void HandleFocusLoss() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    TcxContainerStyleValues GetUnsupportedStyleValues() override;
    void DestroyWindowHandle() override;
    void FillViewData(TcxCustomEditViewData* viewData) override;
    void WndProc(TMessage& message) override;
    using TcxCustomMaskEdit::WndProc;

    // After the popup closed: keeps a user's size, finalizes, fires the close-up events, posts.
    virtual void AfterPopupClosed();
    // The popup's own closing (its window hidden by any road): runs the close processing once.
    void HandlePopupClosed(TObject* sender);
    void HandlePopupShown(TObject* sender);
    // The popup's size and position for this opening, then its region and content.
    void SetupPopupWindow();

private:
    friend class TcxCustomEditPopupWindow;
    bool IsDropDownKey(WORD key, TShiftState shift);
    void OpenPopup();
    void RunOpenRequest();

    std::unique_ptr<TcxEditPopupControlLookAndFeel> popupLookAndFeel_;
    std::unique_ptr<TcxCustomEditPopupWindow> popupWindow_;
    bool clickReplaying_ = false;
    bool hotAndOpen_ = false;
    bool popupInitialized_ = false;
    bool openRequestQueued_ = false;
    bool closing_ = false;
    // The popup was closed by the hooks for a press on the drop-down button: that press does not
    // open it again.
    bool closedByOwnerClick_ = false;
    // The character of a dialog key that closed the popup.
    char dialogCharPending_ = 0;
    // A lead byte went to the popup; its trail follows.
    bool forwardingDoubleByte_ = false;
    int pendingCloseReason_ = -1;
    uint8_t closeReason_ = crOther;
};
