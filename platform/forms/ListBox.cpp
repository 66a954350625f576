/*
 * The control wraps the system LISTBOX class and also keeps every item's text and data in
 * TListBoxStrings, so the items outlive any one window. Item changes update that vector and, when
 * a handle exists, send the matching LB_ message. CreateWnd fills a new window from the vector
 * once, and DestroyWindowHandle copies the selection, top index and item data back before the
 * window goes. While there is no handle, ItemIndex and TopIndex use the saved fields. Virtual
 * styles keep only a count and take row texts from OnData. Owner drawing arrives as the reflected
 * CN_DRAWITEM; CnDrawItem prepares Canvas and calls DrawItem.
 */
#include "platform/forms/ListBox.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TListBoxStrings

AnsiString TListBoxStrings::Get(int index) const {
    // Reads the vector rather than the window, so it answers the same with or without a handle.
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
    return items_[index].text;
}

void TListBoxStrings::Put(int index, const AnsiString& s) {
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
    // The text is replaced by deleting and reinserting the item, which drops its data and
    // selection, so both are read here first and restored afterwards.
    const int selected = listBox_->ItemIndex();
    // A new text keeps the item's data.
    const LONG_PTR data = listBox_->IsVirtual() ? 0 : listBox_->GetItemData(index);
    Delete(index);
    Insert(index, s);
    // A fresh item's data is 0, so only nonzero data needs restoring.
    if (data != 0) listBox_->SetItemData(index, data);
    // The selection is restored only when the replaced item was the selected one; other selected
    // indices end where they started, since Delete and Insert shift them back and forth.
    if (selected == index) listBox_->SetItemIndex(index);
}

TObject* TListBoxStrings::GetObject(int index) const {
    // The object pointer is stored as the item data, so a virtual list gives null here and an
    // index out of range raises EListError from GetItemData.
    return reinterpret_cast<TObject*>(listBox_->GetItemData(index));
}

void TListBoxStrings::PutObject(int index, TObject* object) {
    listBox_->SetItemData(index, reinterpret_cast<LONG_PTR>(object));
}

void TListBoxStrings::Insert(int index, const AnsiString& s) {
    // Index may equal the count, which appends: with 3 items, 3 appends and 4 is out of bounds.
    if (listBox_->IsVirtual()) throw EListError("Operation not supported on virtual list");
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    if (listBox_->HandleAllocated()) {
        // The window is changed before the vector, so a refused insertion raises with the vector
        // untouched and both still agree.
        const LRESULT result = SendMessageA(listBox_->Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(s.c_str()));
        if (result == LB_ERR || result == LB_ERRSPACE)
            throw EOutOfResources("Not enough storage for the list");
    }
    items_.insert(items_.begin() + index, TItem{s, 0});
}

void TListBoxStrings::Delete(int index) {
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
    items_.erase(items_.begin() + index);
    if (listBox_->HandleAllocated())
        SendMessageA(listBox_->Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void TListBoxStrings::Clear() {
    items_.clear();
    // Zeroing virtualCount_ makes Count() report 0 for a virtual list too.
    if (listBox_->IsVirtual()) listBox_->virtualCount_ = 0;
    if (listBox_->HandleAllocated()) SendMessageA(listBox_->Handle(), LB_RESETCONTENT, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), items_(this) {
    ControlStyle = TControlStyle{csDoubleClicks, csOpaque};
    width_ = 121;
    height_ = 97;
    tabStop_ = true;
    parentColor_ = false;
    color_ = clWindow;
}

TCustomListBox::~TCustomListBox() {
    Destroying();
    DestroyHandle();
}

void TCustomListBox::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // The window subclasses the system list box. LBS_NOINTEGRALHEIGHT keeps the set height instead
    // of trimming it to whole rows, and LBS_NOTIFY makes the list send the LBN_ notifications that
    // WndProc turns into Click and DblClick.
    params.SuperClass = "LISTBOX";
    // A virtual list keeps no data in the window: fixed-height rows drawn by their owner.
    params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                    (IsVirtual() ? LBS_NODATA : LBS_HASSTRINGS) | (multiSelect_ ? LBS_EXTENDEDSEL : 0) |
                    (style_ == lbOwnerDrawFixed || IsVirtual() ? LBS_OWNERDRAWFIXED
                     : style_ == lbOwnerDrawVariable           ? LBS_OWNERDRAWVARIABLE
                                                               : 0) |
                    (borderStyle_ == bsSingle ? WS_BORDER : 0);
}

void TCustomListBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // Making the parent's window may have made this one, items and all, already.
    if (!handle_ || handle_ == filled_) return;
    // Marks this handle as filled, so a second CreateWnd for the same window adds no item twice.
    filled_ = handle_;
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
    // Only owner-drawn styles take the stored height; the standard list sizes its rows itself.
    if (style_ != lbStandard) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    if (IsVirtual())
        SendMessageA(handle_, LB_SETCOUNT, static_cast<WPARAM>(virtualCount_), 0);
    else
        for (const TListBoxStrings::TItem& item : items_.items_) {
            // LB_ADDSTRING appends in vector order, so the window index matches the vector index
            // used for the data.
            const LRESULT index = SendMessageA(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
            if (index >= 0 && item.data != 0)
                SendMessageA(handle_, LB_SETITEMDATA, static_cast<WPARAM>(index), item.data);
        }
    // Restores what DestroyWindowHandle saved; on a first window the defaults 0 and -1 leave the
    // list unscrolled with nothing selected.
    SetTopIndex(savedTopIndex_);
    SetItemIndex(savedItemIndex_);
}

void TCustomListBox::DestroyWindowHandle() {
    if (handle_) {
        // Saved before the window goes, so the getters return them without a handle and CreateWnd
        // can reapply them.
        savedItemIndex_ = ItemIndex();
        savedTopIndex_ = TopIndex();
        // Data set on the window by its own messages goes to the next window too.
        if (!IsVirtual())
            for (size_t i = 0; i < items_.items_.size(); ++i)
                items_.items_[i].data = SendMessageA(handle_, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    }
    // Cleared so the next window is filled even if it gets the same handle value.
    filled_ = nullptr;
    TCustomControl::DestroyWindowHandle();
}

int TCustomListBox::ItemIndex() {
    if (!handle_) return savedItemIndex_;
    // A multi-select list answers with its caret item, which counts only if it is selected: a
    // caret on unselected item 4 gives -1.
    const UINT message = multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL;
    const LRESULT index = SendMessageA(handle_, message, 0, 0);
    if (multiSelect_ && index >= 0 && !Selected(static_cast<int>(index))) return -1;
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

void TCustomListBox::SetItemIndex(int value) {
    if (!handle_) {
        // Kept unchecked without a window; CreateWnd applies it.
        savedItemIndex_ = value;
        return;
    }
    if (multiSelect_) {
        // The caret moves and the item joins the selection; items already selected stay selected.
        SendMessageA(handle_, LB_SETCARETINDEX, static_cast<WPARAM>(value), FALSE);
        if (value >= 0) SendMessageA(handle_, LB_SETSEL, TRUE, value);
    } else {
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

int TCustomListBox::TopIndex() {
    if (!handle_) return savedTopIndex_;
    return static_cast<int>(SendMessageA(handle_, LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int value) {
    if (!handle_) {
        savedTopIndex_ = value;
        return;
    }
    // The message is skipped when already there, and negative values become 0.
    if (TopIndex() != value)
        SendMessageA(handle_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(value, 0)), 0);
}

int TCustomListBox::ItemHeight() {
    // A standard list reports the height it chose itself; owner-drawn lists use the stored value.
    if (handle_ && style_ == lbStandard)
        return static_cast<int>(SendMessageA(handle_, LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomListBox::SetItemHeight(int value) {
    // Zero or negative heights are ignored; without a window the value waits for CreateWnd.
    if (value <= 0 || value == itemHeight_) return;
    itemHeight_ = value;
    if (handle_ && style_ != lbStandard) {
        SendMessageA(handle_, LB_SETITEMHEIGHT, 0, value);
        Invalidate();
    }
}

void TCustomListBox::SetMultiSelect(bool value) {
    if (value == multiSelect_) return;
    multiSelect_ = value;
    // List box styles are fixed at creation (CreateParams), so the window is rebuilt; items
    // survive through the vector.
    RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
    if (value == style_) return;
    style_ = value;
    RecreateWnd();
}

int TCustomListBox::Count() const {
    return IsVirtual() ? virtualCount_ : items_.Count();
}

void TCustomListBox::SetCount(int value) {
    // The window is asked first, so a refused count leaves virtualCount_ as it was.
    if (!IsVirtual()) throw EListError("Operation not supported on non-virtual list");
    if (value < 0) throw EListError(Format("List count out of bounds (%d)", {value}));
    if (handle_ && SendMessageA(handle_, LB_SETCOUNT, static_cast<WPARAM>(value), 0) < 0)
        throw EOutOfResources("Not enough storage for the list");
    virtualCount_ = value;
}

LONG_PTR TCustomListBox::GetItemData(int index) {
    // A virtual list answers 0 for any index, with no range check.
    if (IsVirtual()) return 0;
    if (index < 0 || index >= items_.Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    // With a window, the window's value is the current one; the vector copy is refreshed only when
    // the window is destroyed.
    if (!handle_) return items_.items_[index].data;
    return SendMessageA(handle_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

void TCustomListBox::SetItemData(int index, LONG_PTR data) {
    if (IsVirtual()) throw EListError("Operation not supported on virtual list");
    if (index < 0 || index >= items_.Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    // The copy is updated too, so the next window gets the data back.
    if (handle_ && SendMessageA(handle_, LB_SETITEMDATA, static_cast<WPARAM>(index), data) == LB_ERR)
        throw EListError(Format("List index out of bounds (%d)", {index}));
    items_.items_[index].data = data;
}

AnsiString TCustomListBox::DoGetData(int index) {
    AnsiString data;
    if (OnData) OnData(this, index, data);
    return data;
}

int TCustomListBox::DoFindData(const AnsiString& data) {
    return OnDataFind ? OnDataFind(this, data) : -1;
}

void TCustomListBox::SetBorderStyle(TFormBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    RecreateWnd();
}

bool TCustomListBox::Selected(int index) {
    if (!handle_) return false;
    return SendMessageA(handle_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TCustomListBox::SetSelected(int index, bool value) {
    if (!handle_) return;
    // On a single-select list, false clears whatever is selected: with item 2 selected,
    // SetSelected(5, false) unselects item 2.
    if (multiSelect_)
        SendMessageA(handle_, LB_SETSEL, value, index);
    else
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(value ? index : -1), 0);
}

void TCustomListBox::ClearSelection() {
    if (!handle_) return;
    if (multiSelect_)
        SendMessageA(handle_, LB_SETSEL, FALSE, -1);
    else
        SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int TCustomListBox::SelCount() {
    if (!handle_) return 0;
    // A single-select list counts 0 or 1, from ItemIndex.
    if (!multiSelect_) return ItemIndex() >= 0 ? 1 : 0;
    return static_cast<int>(SendMessageA(handle_, LB_GETSELCOUNT, 0, 0));
}

int TCustomListBox::FindPrefix(const AnsiString& text) {
    if (handle_) {
        // Start -1 searches from the first item; the system search is a case-insensitive prefix
        // match.
        const LRESULT index = SendMessageA(handle_, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
        return index == LB_ERR ? -1 : static_cast<int>(index);
    }
    for (int i = 0; i < items_.Count(); ++i) {
        const AnsiString& item = items_.items_[i].text;
        // Without a window the same prefix match runs on the vector: "ab" matches "ABC" by
        // comparing its first two characters.
        if (item.size() >= text.size() &&
            CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, item.c_str(), static_cast<int>(text.size()),
                           text.c_str(), static_cast<int>(text.size())) == CSTR_EQUAL)
            return i;
    }
    return -1;
}

void TCustomListBox::Click() {
    if (OnClick) OnClick(this);
}

void TCustomListBox::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TCustomListBox::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
    // A handler replaces the default drawing entirely, background included.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas& canvas = Canvas();
    RECT r = rect;
    // The brush is the one CnDrawItem chose (highlight when selected); an index past the vector
    // only gets the fill.
    FillRect(canvas.Handle(), &r, canvas.Brush().Handle());
    if (IsVirtual() || index < items_.Count()) {
        const AnsiString text = IsVirtual() ? DoGetData(index) : items_.items_[index].text;
        // Transparent text keeps the fill just drawn behind it.
        SetBkMode(canvas.Handle(), TRANSPARENT);
        TextOutA(canvas.Handle(), rect.left + 2, rect.top, text.c_str(), static_cast<int>(text.size()));
    }
}

void TCustomListBox::CnDrawItem(DRAWITEMSTRUCT& item) {
    TOwnerDrawState state;
    if (item.itemState & ODS_SELECTED) state.Include(odSelected);
    if (item.itemState & ODS_GRAYED) state.Include(odGrayed);
    if (item.itemState & ODS_DISABLED) state.Include(odDisabled);
    if (item.itemState & ODS_FOCUS) state.Include(odFocused);
    TCanvas& canvas = Canvas();
    // Canvas borrows the system's DC only for this item; the handle is detached on both the normal
    // and the exception path.
    canvas.SetHandle(item.hDC);
    try {
        canvas.Font().Assign(Font());
        canvas.Brush().SetColor(Color());
        const int index = static_cast<int>(item.itemID);
        const TRect rect = item.rcItem;
        if (index >= 0 && state.Contains(odSelected)) {
            canvas.Brush().SetColor(clHighlight);
            canvas.Font().SetColor(clHighlightText);
        }
        // A negative itemID (the system sends -1 for an empty list) only gets the background.
        if (index >= 0) {
            DrawItem(index, rect, state);
        } else {
            RECT r = rect;
            FillRect(item.hDC, &r, canvas.Brush().Handle());
        }
        // DrawsFocusRect lets descendants leave out the focus rectangle.
        if (state.Contains(odFocused) && DrawsFocusRect()) DrawFocusRect(item.hDC, &item.rcItem);
    } catch (...) {
        canvas.SetHandle(nullptr);
        throw;
    }
    canvas.SetHandle(nullptr);
}

LRESULT TCustomListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_COMMAND:
        // The notification code sits in the high word of wParam; every notification returns 0.
        switch (HIWORD(wParam)) {
        case LBN_SELCHANGE:
            Click();
            break;
        case LBN_DBLCLK:
            DblClick();
            break;
        default:
            break;
        }
        return 0;
    case CN_DRAWITEM:
        CnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CHAR: {
        char key = static_cast<char>(wParam);
        KeyPress(key);
        // A handler that sets key to 0 keeps the character from the list. Otherwise the possibly
        // changed key goes on, cast through BYTE so that characters above 127 do not sign-extend.
        if (key == 0) return 0;
        return DefaultHandler(message, static_cast<BYTE>(key), lParam);
    }
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // The system class draws the list.
        return DefaultHandler(message, wParam, lParam);
    default:
        return TCustomControl::WndProc(message, wParam, lParam);
    }
}
