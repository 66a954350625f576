#pragma once
// The combo box: the drop-down editor whose popup shows the lookup list of its items. It sizes
// the list for its rows and the popup around it, snaps a user's resize to whole rows, picks an
// item by press-drag-release from the drop-down button, steps through its items on a double
// click (Revertable), and draws the current item in the edit area through OnDrawItem.
//
// The sizing rules are free of windows (ComboBoxSizing.h), tested by tables. The fixed list's edit
// area is drawn through OnDrawItem by the view info's content handler. The unit ("cxDropDownEdit",
// 105) registers the combo box's and the popup edit's properties and the combo box's filter helper.
#include "ui/editors/ComboBoxListBox.h"
#include "ui/editors/ComboBoxProperties.h"
#include "ui/editors/DropDownEdit.h"
#include "ui/editors/DropDownEditViewData.h"

class TcxCustomComboBox;

// Clears the editor's press on a left-button release before the edit box sees it.
class TcxCustomComboBoxInnerEdit : public TcxCustomDropDownInnerEdit {
public:
    VZ_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit)
    using TcxCustomDropDownInnerEdit::TcxCustomDropDownInnerEdit;

protected:
    void WndProc(TMessage& message) override;
    using TcxCustomDropDownInnerEdit::WndProc;
};

// The popup sized around the list: the drop-down width or the list's own width, the user's size
// for a sizeable list resized before.
class TcxComboBoxPopupWindow : public TcxCustomEditPopupWindow {
public:
    VZ_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
    using TcxCustomEditPopupWindow::TcxCustomEditPopupWindow;

    void FitToContent() override;
    // Left plus right and top plus bottom room of the frame.
    TSize BorderSize();
};

// The view info paints the current item through OnDrawItem in a fixed list's edit area.
class TcxCustomComboBoxViewInfo : public TcxCustomTextEditViewInfo {
public:
    VZ_CLASS(TcxCustomComboBoxViewInfo, TcxCustomTextEditViewInfo)
    static TcxContainerViewInfoClass Class();

    // The item drawn in the edit area (-1 none) and the handlers that draw it.
    int ItemIndex = -1;
    TcxCustomEdit* Edit = nullptr;
    TcxEditDrawItemEvent DrawItem;
    TcxEditDrawItemEvent RepositoryDrawItem;
    TOwnerDrawState ItemState;

    void AssignFromViewInfo(TcxContainerViewInfo* other) override;
    // Fills the content and hands it to the handlers.
    void DrawItemContent(TcxCanvas& canvas);
};

class TcxCustomComboBoxViewData : public TcxCustomDropDownEditViewData {
public:
    VZ_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
    using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
    static TcxCustomEditViewDataClass Class() { return ClassOf<TcxCustomComboBoxViewData>(); }

    // The current item of the editor, or for a value painted without one, its text's index.
    int ItemIndex = -1;
    // The handlers of the editor's own properties and of its repository item (filled by an
    // editor; without one the properties' handler draws).
    TcxEditDrawItemEvent OwnDrawItem;
    TcxEditDrawItemEvent RepositoryDrawItem;

    void EditValueToViewInfo(TcxCanvas& canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) override;
    // Hands the edit area of a fixed list with a drawing handler to that handler.
    void CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button, TShiftState shift,
                         TcxCustomEditViewInfo* viewInfo, bool isMouseEvent) override;
};

class TcxCustomComboBox : public TcxCustomDropDownEdit {
public:
    VZ_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit)
    explicit TcxCustomComboBox(TComponent* owner) : TcxCustomComboBox(owner, false) {}
    TcxCustomComboBox(TComponent* owner, bool isInplace);

    TcxCustomComboBoxProperties* ActiveProperties();
    TcxComboBoxLookupData* ComboLookupData() const;
    TcxCustomComboBoxListBox* ListBox() const;

    // Editing the text inplace: only the free-text list style.
    bool CanEditText() override;
    void DblClick() override;

    // --- the drop-down slots
    bool CanDropDown() override;
    TSize GetPopupContentSize() override;
    void AttachPopupContent() override;
    void CopyPopupSettings() override;
    void PlacePopupContent(const TRect& clientRect) override;
    void PreparePopup() override;
    void AfterPopupShown() override;
    bool PopupCanResize(int& newWidth, int& newHeight) override;
    // The screen space the popup may take beside the editor: the larger side of the work area.
    TSize AvailablePopupSpace();
    // The item drawn in the edit area through OnDrawItem: a fixed list with a handler.
    bool DrawsEditItem();
    // OnDrawItem of the editor's own properties and of its repository item.
    void GetDrawItemHandlers(TcxEditDrawItemEvent& own, TcxEditDrawItemEvent& shared);
    // The lookup keys move through the items, open or closed.
    bool CanNavigateLookup(bool byWheel) override { (void)byWheel; return true; }

protected:
    TClass PropertiesClass() override { return TcxCustomComboBoxProperties::StaticClass(); }
    TClass InnerEditClass() override { return TcxCustomComboBoxInnerEdit::StaticClass(); }
    void HandleInnerEditChange() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void FillViewData(TcxCustomEditViewData* viewData) override;
    void ApplyPropertiesChange(TObject* sender) override;

private:
    friend class TcxCustomComboBoxInnerEdit;
    // Whether a changed text picks the item it names.
    bool TextSelectsItem();
    // Runs f with change events caught and clicks held back, both released also when f raises.
    void WithChangesAndClicksLocked(const std::function<void()>& f);
};

// The published combo box.
class TcxComboBox : public TcxCustomComboBox {
public:
    VZ_CLASS(TcxComboBox, TcxCustomComboBox)
    using TcxCustomComboBox::TcxCustomComboBox;

    TcxComboBoxProperties* Properties();
    // Assigns into the editor's own properties.
    void SetProperties(TcxComboBoxProperties* value);

protected:
    TClass PropertiesClass() override { return TcxComboBoxProperties::StaticClass(); }
};

// The drop-down editors' unit ("cxDropDownEdit"): registers the combo box and its filter helper.
void ComboBoxUnitInitialize();
void ComboBoxUnitFinalize();
