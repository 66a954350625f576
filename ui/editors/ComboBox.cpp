/*
 * Implements the combo box editor: sizing and filling its list popup, picking items from typed
 * text or a double click, and drawing a fixed list's current item through OnDrawItem handlers.
 * FillViewData copies the editor's current key and both handlers into the view data.
 * CalculateLayout then moves them into the view info and installs a content handler that calls
 * DrawItemContent. Popup size flows from GetPopupContentSize, which measures the list within the
 * screen space left after the popup's borders, into FitToContent, which adds the borders, the
 * editor's width and any earlier user size. Item changes made by code run under
 * WithChangesAndClicksLocked, and the modified mark and click come only after the locks are
 * released and only if the current key moved.
 */
#include "ui/editors/ComboBox.h"

#include <algorithm>

#include "ui/core/ControlServices.h"
#include "ui/editors/framework/EditRegistration.h"
#include "ui/editors/framework/EditRepository.h"
#include "ui/editors/framework/ScopeExit.h"
#include "ui/editors/PopupEdit.h"

// --- inner edit ------------------------------------------------------------------------------------

void TcxCustomComboBoxInnerEdit::WndProc(TMessage& message) {
    // A left-button release over the inner edit clears the press state on its combo box parent
    // before the base handling runs. A parent that is not a combo box is left alone.
    if (message.Msg == WM_LBUTTONUP)
        if (auto* combo = dynamic_cast<TcxCustomComboBox*>(Parent())) combo->ControlState.Exclude(csClicked);
    TcxCustomDropDownInnerEdit::WndProc(message);
}

// --- popup window ----------------------------------------------------------------------------------

TSize TcxComboBoxPopupWindow::BorderSize() {
    // The popup view info is recalculated first so the border widths read below match the current
    // settings.
    CalculatePopupViewInfo();
    const TRect borders = PopupViewInfo().GetBordersWidth();
    // Sums opposite sides: borders {left 2, top 2, right 2, bottom 18} give {4, 20}.
    return TSize{borders.left + borders.right, borders.top + borders.bottom};
}

void TcxComboBoxPopupWindow::FitToContent() {
    // The base fitting runs first and its size is then replaced; for an editor that is not a combo
    // box the base size stays.
    TcxCustomEditPopupWindow::FitToContent();
    auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit());
    if (!combo) return;
    TcxCustomComboBoxProperties* properties = combo->ActiveProperties();
    TcxComboPopupSizeInput input;
    input.Content = combo->GetPopupContentSize();
    input.Borders = BorderSize();
    input.EditorWidth = combo->Width();
    input.AutoWidth = properties->DropDownAutoWidth();
    input.Sizeable = properties->DropDownSizeable();
    input.ResizedByUser = combo->ResizedByUser;
    input.PopupWidth = PopupWidth;
    input.PopupHeight = PopupHeight;
    input.MinWidth = MinWidth;
    input.MinHeight = MinHeight;
    input.MinSize = GetMinSize();
    const TSize size = CalculateComboPopupSize(input);
    // Only the size changes; Left and Top keep the popup where it was placed.
    SetBounds(Left(), Top(), size.cx, size.cy);
}

// --- view info and view data -----------------------------------------------------------------------

TcxContainerViewInfoClass TcxCustomComboBoxViewInfo::Class() {
    // Returns a factory that creates a fresh combo view info each time it is called.
    return []() -> std::unique_ptr<TcxContainerViewInfo> { return std::make_unique<TcxCustomComboBoxViewInfo>(); };
}

void TcxCustomComboBoxViewInfo::AssignFromViewInfo(TcxContainerViewInfo* other) {
    // Base fields are copied for any source, but the item fields only when the source is also a
    // combo view info.
    TcxCustomTextEditViewInfo::AssignFromViewInfo(other);
    auto* source = dynamic_cast<TcxCustomComboBoxViewInfo*>(other);
    if (!source) return;
    ItemIndex = source->ItemIndex;
    Edit = source->Edit;
    DrawItem = source->DrawItem;
    RepositoryDrawItem = source->RepositoryDrawItem;
    ItemState = source->ItemState;
}

void TcxCustomComboBoxViewInfo::DrawItemContent(TcxCanvas& canvas) {
    TRect rect = ContentRect;
    // A standalone editor keeps one pixel clear on each side, so {0,0,100,20} becomes {1,1,99,19};
    // in place, the full content rectangle is used.
    if (!InplaceMode) InflateRect(&rect, -1, -1);
    const bool selected = ItemState.Contains(odSelected);
    canvas.AssignFont(Font());
    canvas.Font().SetColor(selected ? clHighlightText : TextColor);
    canvas.SetBrushColor(selected ? clHighlight : FillColor);
    // Colors, font and brush are set and the area filled before the handlers run, so a handler
    // that draws nothing still leaves a correct background and text colors to inherit.
    canvas.FillRectColor(rect, selected ? clHighlight : FillColor);
    // Painting never raises: a failing handler leaves the filled area.
    try {
        // Both handlers run, the editor's own first, so the repository item's handler draws on top
        // of it.
        if (DrawItem) DrawItem(Edit, &canvas, ItemIndex, rect, ItemState);
        if (RepositoryDrawItem) RepositoryDrawItem(Edit, &canvas, ItemIndex, rect, ItemState);
    } catch (...) {
    }
}

void TcxCustomComboBoxViewData::EditValueToViewInfo(TcxCanvas& canvas, const Variant& value,
                                                    TcxCustomEditViewInfo* viewInfo) {
    // The base fills the view info first; the item index is looked up only when no editor is
    // present and properties exist.
    TcxCustomDropDownEditViewData::EditValueToViewInfo(canvas, value, viewInfo);
    // A value painted without an editor: the item that has its text.
    if (Edit || !Properties) return;
    // An empty or null value searches for an empty string; IndexOf yields -1 when no item has that
    // text.
    const AnsiString text = value.IsEmptyOrNull() ? AnsiString() : value.AsAnsiString();
    ItemIndex = static_cast<TcxCustomTextEditProperties*>(Properties)->LookupItems()->IndexOf(text);
}

void TcxCustomComboBoxViewData::CalculateLayout(TcxCanvas& canvas, const TRect& bounds, TPoint p, int button,
                                                TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                                bool isMouseEvent) {
    TcxCustomDropDownEditViewData::CalculateLayout(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(viewInfo);
    auto* properties = dynamic_cast<TcxCustomComboBoxProperties*>(Properties);
    if (!info || !properties) return;
    // All three are cleared on every layout, so a view info whose list style or handlers have
    // changed stops drawing through old ones.
    info->OnDrawContentHandler = nullptr;
    info->DrawItem = nullptr;
    info->RepositoryDrawItem = nullptr;
    // An editor fills both handlers; a value painted without one has its properties' handler.
    const TcxEditDrawItemEvent own = Edit ? OwnDrawItem : properties->OnDrawItem;
    // Only a fixed list with at least one handler gets owner drawing; otherwise the cleared fields
    // leave normal text painting in place.
    if (properties->DropDownListStyle() != lsFixedList || (!own && !RepositoryDrawItem)) return;
    info->ItemIndex = ItemIndex;
    info->Edit = Edit;
    info->DrawItem = own;
    info->RepositoryDrawItem = RepositoryDrawItem;
    info->ItemState = TOwnerDrawState{odComboBoxEdit};
    // odComboBoxEdit is always set; focus adds odSelected and odFocused, which DrawItemContent
    // turns into highlight colors.
    if (Focused) info->ItemState.Include(odSelected).Include(odFocused);
    // The handler captures nothing and reaches the item data through the sender, so it stays valid
    // when the view info is copied.
    info->OnDrawContentHandler = [](TcxCustomEditViewInfo* sender, TcxCanvas& c) {
        if (auto* combo = dynamic_cast<TcxCustomComboBoxViewInfo*>(sender)) combo->DrawItemContent(c);
    };
}

// --- editor ----------------------------------------------------------------------------------------

TcxCustomComboBox::TcxCustomComboBox(TComponent* owner, bool isInplace) : TcxCustomDropDownEdit(owner, isInplace) {
    // Click events are taken off the control's style.
    ControlStyle.Exclude(csClickEvents);
}

TcxCustomComboBoxProperties* TcxCustomComboBox::ActiveProperties() {
    // The cast relies on PropertiesClass returning a combo box properties class.
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomDropDownEdit::ActiveProperties());
}

TcxComboBoxLookupData* TcxCustomComboBox::ComboLookupData() const {
    return dynamic_cast<TcxComboBoxLookupData*>(LookupData());
}

TcxCustomComboBoxListBox* TcxCustomComboBox::ListBox() const {
    TcxComboBoxLookupData* lookup = ComboLookupData();
    return lookup ? lookup->ComboList() : nullptr;
}

bool TcxCustomComboBox::CanEditText() {
    // Both must agree: the list style must be lsEditList and the base editor must allow text
    // editing.
    return ActiveProperties()->DropDownListStyle() == lsEditList && TcxCustomDropDownEdit::CanEditText();
}

bool TcxCustomComboBox::CanDropDown() {
    TcxComboBoxLookupData* lookup = ComboLookupData();
    // No lookup data or an empty item list means the list never opens.
    return lookup && !lookup->HasNoItems();
}

TSize TcxCustomComboBox::AvailablePopupSpace() {
    const TPoint topLeft = ClientToScreen(TPoint{0, 0});
    const TRect editor{topLeft.x, topLeft.y, topLeft.x + Width(), topLeft.y + Height()};
    // The work area is taken from the monitor under the editor's center. With area top 0, bottom
    // 1040 and editor top 900, bottom 921, below is 119 and above is 900, so the height is 900;
    // the width is the whole area width, with negatives clamped to 0.
    const TRect area = GetMonitorWorkAreaAt(TPoint{(editor.left + editor.right) / 2, (editor.top + editor.bottom) / 2});
    const int below = static_cast<int>(area.bottom - editor.bottom);
    const int above = static_cast<int>(editor.top - area.top);
    return TSize{std::max(static_cast<int>(area.right - area.left), 0), std::max(std::max(below, above), 0)};
}

TSize TcxCustomComboBox::GetPopupContentSize() {
    TcxComboBoxLookupData* lookup = ComboLookupData();
    if (!lookup) return TSize{0, 0};
    TcxCustomComboBoxProperties* properties = ActiveProperties();
    auto* popup = dynamic_cast<TcxComboBoxPopupWindow*>(PopupWindow());
    const TSize borders = popup ? popup->BorderSize() : TSize{0, 0};
    const TSize space = AvailablePopupSpace();
    // Borders are removed from the screen space: a 1920-pixel area with 4 pixels of side borders
    // leaves 1916 for the list.
    const int availableWidth = std::max(static_cast<int>(space.cx - borders.cx), 0);
    const int widthLimit =
        ComboListWidthLimit(properties->DropDownSizeable(), properties->DropDownAutoWidth(),
                            properties->DropDownWidth(), Width(), borders.cx, availableWidth);
    const int heightLimit = std::max(static_cast<int>(space.cy - borders.cy), 0);
    // Only the measured size is used from the list's calculation.
    return lookup->CalculateListSize(TSize{widthLimit, heightLimit}).Size;
}

void TcxCustomComboBox::AttachPopupContent() {
    TcxCustomDropDownEdit::AttachPopupContent();
    // The list is attached to the popup window after the base has attached its own content.
    if (TcxComboBoxLookupData* lookup = ComboLookupData()) lookup->AttachList(PopupWindow());
}

void TcxCustomComboBox::CopyPopupSettings() {
    TcxCustomDropDownEdit::CopyPopupSettings();
    // The size grip shows only for a sizeable list.
    if (TcxCustomEditPopupWindow* popup = PopupWindow()) popup->SysPanel = ActiveProperties()->DropDownSizeable();
}

void TcxCustomComboBox::PlacePopupContent(const TRect& clientRect) {
    TcxCustomDropDownEdit::PlacePopupContent(clientRect);
    if (TcxComboBoxLookupData* lookup = ComboLookupData()) lookup->PlaceList(clientRect);
}

void TcxCustomComboBox::PreparePopup() {
    TcxCustomDropDownEdit::PreparePopup();
    // An existing list handle is invalidated so the list repaints before it is shown again.
    if (TcxCustomComboBoxListBox* list = ListBox(); list && list->HandleAllocated())
        InvalidateRect(list->Handle(), nullptr, TRUE);
}

void TcxCustomComboBox::AfterPopupShown() {
    TcxCustomDropDownEdit::AfterPopupShown();
    // A mouse resting over the list must not pick the item under it.
    TcxComboBoxLookupData* lookup = ComboLookupData();
    const TPoint cursor = GetCursorPosOrInvalid();
    // A cursor already over the list when it appears sets IgnoreNextMouseMove, so the next move
    // does not pick an item.
    if (lookup && lookup->IsPointOverList(cursor)) IgnoreNextMouseMove = true;
}

bool TcxCustomComboBox::PopupCanResize(int& newWidth, int& newHeight) {
    // The base can veto the resize before any snapping.
    if (!TcxCustomDropDownEdit::PopupCanResize(newWidth, newHeight)) return false;
    TcxComboBoxLookupData* lookup = ComboLookupData();
    auto* popup = dynamic_cast<TcxComboBoxPopupWindow*>(PopupWindow());
    // Without lookup data or a combo popup, the size the base accepted stands.
    if (!lookup || !popup) return true;
    const TSize borders = popup->BorderSize();
    const int borderWidth = static_cast<int>(borders.cx), borderHeight = static_cast<int>(borders.cy);
    int width = newWidth - borderWidth;
    int height = newHeight - borderHeight;
    const int limit = std::max(static_cast<int>(AvailablePopupSpace().cy) - borderHeight, 0);
    // SnapListSize works on the list's own size within the height limit; only the height is
    // written back. For newHeight 200 and borderHeight 4, a list height 196 snapped to 192 gives
    // newHeight 196.
    if (!lookup->SnapListSize(width, height, limit)) return false;
    newHeight = height + borderHeight;
    return true;
}

bool TcxCustomComboBox::DrawsEditItem() {
    if (ActiveProperties()->DropDownListStyle() != lsFixedList) return false;
    TcxEditDrawItemEvent own, shared;
    GetDrawItemHandlers(own, shared);
    return own || shared;
}

bool TcxCustomComboBox::TextSelectsItem() {
    // Returns false in these states so text set while they hold does not pick an item.
    if (LookupLocked() || LookupChangePending() || DisplaySyncing()) return false;
    // An open or opening list and any editing style other than free text always pick; free text
    // picks only when focused and the text equals the current item's display text.
    if (DroppedDown() || OpenRequestQueued()) return true;
    if (ActiveProperties()->GetEditingStyle() != tesFreeText) return true;
    TcxComboBoxLookupData* lookup = ComboLookupData();
    return Focused() && lookup && Text() == DisplayTextOf(lookup->GetItemTextByKey(lookup->GetCurrentKey()));
}

void TcxCustomComboBox::WithChangesAndClicksLocked(const std::function<void()>& f) {
    LockChangeEvents(true);
    LockClick(true);
    // Unlocking runs in the reverse order of locking, and the scope guard releases both also when
    // f throws.
    TScopeExit unlock([this] {
        LockClick(false);
        LockChangeEvents(false);
    });
    f();
}

void TcxCustomComboBox::HandleInnerEditChange() {
    TcxComboBoxLookupData* lookup = ComboLookupData();
    // Without lookup data only the base handling runs.
    if (!lookup) return TcxCustomDropDownEdit::HandleInnerEditChange();
    // The key is recorded before the change so a moved item can be detected after the locks are
    // released.
    const int old = lookup->CurrentKey();
    WithChangesAndClicksLocked([&] {
        TcxCustomDropDownEdit::HandleInnerEditChange();
        if (TextSelectsItem()) {
            AnsiString text = Text(), tail;
            lookup->SearchItems(text, tail, true, false);
        }
    });
    // The modified mark and click are raised outside the locks, so the click is not held back, and
    // only when the key moved with IncrementalSearch on.
    if (lookup->CurrentKey() != old && ActiveProperties()->IncrementalSearch()) MarkModifiedAndClick();
}

void TcxCustomComboBox::DblClick() {
    TcxCustomDropDownEdit::DblClick();
    TcxComboBoxLookupData* lookup = ComboLookupData();
    // Stepping needs Revertable, a closed list and at least one item.
    if (!ActiveProperties()->Revertable || DroppedDown() || !lookup || lookup->HasNoItems()) return;
    const int old = lookup->CurrentKey();
    WithChangesAndClicksLocked([&] {
        // If edit mode cannot be entered, nothing is selected and the unchanged key ends the
        // method below.
        if (!TryEnterEditMode()) return;
        SetUserInput(true);
        // The user-input flag covers only SelectNextItem and is reset by the guard even if
        // selection throws.
        TScopeExit user([this] { SetUserInput(false); });
        lookup->SelectNextItem();
    });
    if (lookup->CurrentKey() == old) return;
    SetModified(true);
    // With ImmediatePost, a modified value is posted only after it validates.
    if (Modified() && ActiveProperties()->ImmediatePost && ValidateValue(false)) PostValue(false);
}

void TcxCustomComboBox::MouseMove(TShiftState shift, int x, int y) {
    TcxCustomDropDownEdit::MouseMove(shift, x, y);
    // Press-drag-release: the editor still holds the mouse from the press that opened the list;
    // over the list, the press goes on there.
    if (!HandleAllocated() || GetCapture() != Handle() || !DroppedDown()) return;
    TcxCustomComboBoxListBox* list = ListBox();
    TcxComboBoxLookupData* lookup = ComboLookupData();
    if (!list || !list->IsVisible()) return;
    POINT p{x, y};
    ::ClientToScreen(Handle(), &p);
    // The list exists only through the lookup data, so lookup is non-null here; the point is
    // tested in screen coordinates.
    if (!lookup->IsPointOverList(p)) return;
    ::ScreenToClient(list->Handle(), &p);
    // The point is converted to list client coordinates and sent as a left-button press, so the
    // list handles the held press as its own.
    SendMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

void TcxCustomComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Matches the inner edit: the press state is cleared before the base handles the release.
    if (button == mbLeft) ControlState.Exclude(csClicked);
    TcxCustomDropDownEdit::MouseUp(button, shift, x, y);
}

void TcxCustomComboBox::FillViewData(TcxCustomEditViewData* viewData) {
    TcxCustomDropDownEdit::FillViewData(viewData);
    auto* comboData = dynamic_cast<TcxCustomComboBoxViewData*>(viewData);
    if (!comboData) return;
    TcxComboBoxLookupData* lookup = ComboLookupData();
    // With no lookup data the view data carries -1, no current item.
    comboData->ItemIndex = lookup ? lookup->CurrentKey() : -1;
    GetDrawItemHandlers(comboData->OwnDrawItem, comboData->RepositoryDrawItem);
}

void TcxCustomComboBox::GetDrawItemHandlers(TcxEditDrawItemEvent& own, TcxEditDrawItemEvent& shared) {
    // Either handler is null when the matching properties are missing or are not combo box
    // properties.
    auto* ownProperties = dynamic_cast<TcxCustomComboBoxProperties*>(OwnProperties());
    own = ownProperties ? ownProperties->OnDrawItem : nullptr;
    TcxEditRepositoryItem* item = RepositoryItem();
    auto* itemProperties = item ? dynamic_cast<TcxCustomComboBoxProperties*>(item->Properties()) : nullptr;
    shared = itemProperties ? itemProperties->OnDrawItem : nullptr;
}

void TcxCustomComboBox::ApplyPropertiesChange(TObject* sender) {
    TcxCustomDropDownEdit::ApplyPropertiesChange(sender);
    // After the properties change, an existing list rereads its items.
    if (TcxCustomComboBoxListBox* list = ListBox()) list->AfterItemsSet();
}

// --- published -------------------------------------------------------------------------------------

TcxComboBoxProperties* TcxComboBox::Properties() {
    // The cast relies on PropertiesClass returning TcxComboBoxProperties.
    return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::Properties());
}

void TcxComboBox::SetProperties(TcxComboBoxProperties* value) {
    // The values are copied into the editor's own properties; the passed object is not kept.
    OwnProperties()->Assign(value);
}

// --- unit --------------------------------------------------------------------------------------------

void ComboBoxUnitInitialize() {
    // Each entry is registered with a name and description joined by a bar.
    GetEditPropertiesClassList()->Register(TcxComboBoxProperties::StaticClass(),
                                           "ComboBox|Represents the combo box editor");
    GetEditPropertiesClassList()->Register(TcxPopupEditProperties::StaticClass(),
                                           "PopupEdit|Represents an edit control with a dropdown list");
    GetFilterEditsController()->Register(TcxComboBoxProperties::StaticClass(),
                                         FilterEditHelperClass<TcxFilterComboBoxHelper>());
}

void ComboBoxUnitFinalize() {
    // Each registry is touched only if it still exists; the filter helper is removed before the
    // properties classes.
    if (FilterEditsControllerExists())
        GetFilterEditsController()->Unregister(TcxComboBoxProperties::StaticClass(),
                                               FilterEditHelperClass<TcxFilterComboBoxHelper>());
    if (EditPropertiesClassListExists()) {
        GetEditPropertiesClassList()->Unregister(TcxComboBoxProperties::StaticClass());
        GetEditPropertiesClassList()->Unregister(TcxPopupEditProperties::StaticClass());
    }
}
