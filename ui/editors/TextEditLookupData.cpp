/*
 * Finds and tracks lookup items for a text editor. The items come from the side's
 * LookupProperties. Two indices are kept apart: currentKey_ is the chosen item and itemIndex_ is
 * the item highlighted in the drop-down list; SetCurrentKey and SyncListItemIndex keep them
 * aligned. Typed keys go HandleKeyPress → TypeChar → ApplyTyped, which searches the items, writes
 * the completed text back through Side and marks a changed key as a modification. AttachList must
 * run before PlaceList or IsPointOverList can do anything; list_ is cleared again when the list is
 * freed elsewhere. Item text is compared by QuickSameText where the bytes alone decide, and by the
 * locale otherwise.
 */
#include "ui/editors/TextEditLookupData.h"

#include <algorithm>
#include <array>

#include "platform/core/Exceptions.h"
#include "ui/editors/EditListBox.h"
#include "ui/editors/framework/EditStyles.h"
#include "ui/editors/TextEditProperties.h"

namespace {
// GetItem returns this for out-of-range indices, so it can hand back a reference without making a
// temporary.
const AnsiString emptyItem;

// Clears a flag of the side when the scope ends, also when a handler raises.
class TChangePendingScope {
public:
    explicit TChangePendingScope(IcxTextEditLookupSide* side) : side_(side) {
        if (side_) side_->LookupSetChangePending(true);
    }
    // Runs during unwinding too, so the flag never stays set after a handler raises; a null side
    // makes both ends do nothing.
    ~TChangePendingScope() {
        if (side_) side_->LookupSetChangePending(false);
    }
    TChangePendingScope(const TChangePendingScope&) = delete;
    TChangePendingScope& operator=(const TChangePendingScope&) = delete;

private:
    IcxTextEditLookupSide* side_;
};

// The user's locale weighs ASCII letters and digits one by one (no pair of them sorts as one
// letter, as some European locales have it): Chinese and English do.
bool LocaleWeighsAsciiSingly() {
    // Computed on the first call only; a locale change later in the process is not seen.
    static const bool singly = [] {
        const LANGID language = PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID()));
        return language == LANG_CHINESE || language == LANG_ENGLISH;
    }();
    return singly;
}

bool IsAsciiAlnum(unsigned char c) {
    // Setting bit 0x20 maps 'A'–'Z' onto 'a'–'z'; no other byte lands in 'a'–'z', so only ASCII
    // letters pass.
    const unsigned char lower = c | 0x20;
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
}

bool IsLeadByte(unsigned char c) {
    // Built once; bytes below 0x80 stay false, so the per-byte test needs no system call.
    static const auto table = [] {
        std::array<bool, 256> leads{};
        for (int i = 0x80; i < 256; ++i)
            leads[static_cast<size_t>(i)] = IsDBCSLeadByte(static_cast<BYTE>(i)) != FALSE;
        return leads;
    }();
    return table[c];
}

enum class TQuickSame { Same, Different, Unknown };

// Compares as the locale does without asking it where the bytes decide: identical texts are the
// same; after a start of identical characters (ASCII letters in either case), a letter or digit
// against another letter or digit makes them different, since both weigh and weigh differently.
// Anything else (other characters differing, a length reached, letters differing only in case)
// is left to the locale. Long lists are searched this way without a system call for each item.
TQuickSame QuickSameText(std::string_view a, std::string_view b) {
    // In other locales two letters may weigh as one, so no byte difference proves anything.
    if (!LocaleWeighsAsciiSingly()) return TQuickSame::Unknown;
    const size_t n = std::min(a.size(), b.size());
    bool folded = false;
    size_t i = 0;
    while (i < n) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) {
            if (x >= 0x80 && IsLeadByte(x)) {
                // A double-byte character: the same only with the same trail.
                if (i + 1 >= n || a[i + 1] != b[i + 1]) return TQuickSame::Unknown;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (!IsAsciiAlnum(x) || !IsAsciiAlnum(y)) return TQuickSame::Unknown;
        // Example: "apple" against "apricot" stops at 'p' versus 'r', two letters that differ even
        // when folded, so the result is Different. "Abc" against "abc" only sets folded.
        if ((x | 0x20) != (y | 0x20)) return TQuickSame::Different;
        folded = true;
        ++i;
    }
    // A same-length run without folding means identical bytes; a prefix ("ab" against "abc") or a
    // case difference is Unknown.
    return a.size() == b.size() && !folded ? TQuickSame::Same : TQuickSame::Unknown;
}

bool LocaleSameText(std::string_view a, std::string_view b) {
    switch (QuickSameText(a, b)) {
    case TQuickSame::Same: return true;
    case TQuickSame::Different: return false;
    default: return AnsiCompareText(a, b) == 0;
    }
}

bool StartsWithText(std::string_view item, std::string_view text) {
    if (text.size() > item.size()) return false;
    std::string_view head = item.substr(0, text.size());
    const TQuickSame quick = QuickSameText(head, text);
    // The typed length must end on a character boundary of the item, so text never matches half of
    // a double-byte character.
    if (quick == TQuickSame::Different || !IsCharBoundary(item, static_cast<int>(text.size()))) return false;
    return quick == TQuickSame::Same || AnsiCompareText(head, text) == 0;
}
} // namespace

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* owner) : TcxInterfacedPersistent(owner) {}

// The list's handler captures this, so it is removed and the watch dropped before this object
// goes.
TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() {
    if (list_ && listWatch_) {
        listWatch_->Unwatch(list_);
        list_->OnSelectItem = nullptr;
    }
}

TWinControl* TcxCustomTextEditLookupData::GetListControl() {
    return list_;
}

// Called when the watched list is destroyed elsewhere; later calls then see no list.
void TcxCustomTextEditLookupData::ListFreed(TComponent* component) {
    if (component == list_) list_ = nullptr;
}

void TcxCustomTextEditLookupData::AttachList(TWinControl* parent) {
    // The list is made only once. Without a list class nothing happens, and an instance of the
    // wrong class is deleted before the throw.
    if (!list_) {
        TClass listClass = GetListBoxClass();
        if (!listClass) return;
        TObject* made = listClass->CreateInstance(parent);
        list_ = dynamic_cast<TcxCustomEditListBox*>(made);
        if (!list_) {
            delete made;
            throw Exception("The lookup list class is no edit list box");
        }
        if (!listWatch_) {
            listWatch_ = std::make_unique<TcxFreeNotificator>(nullptr);
            listWatch_->OnFreeNotification = [this](TComponent* component) { ListFreed(component); };
        }
        listWatch_->Watch(list_);
    }
    if (Side) {
        if (TcxCustomEditStyle* style = Side->LookupStyle()) {
            list_->SetColor(style->GetColor());
            list_->Font().Assign(*style->GetEffectiveFont());
        }
    }
    // Every attach, even of an existing list, re-parents it, re-hooks it and re-syncs count and
    // highlight; it then matches the editor's current text.
    list_->SetParent(parent);
    list_->OnSelectItem = [this](TObject* sender) { HandleListSelectItem(sender); };
    SyncListItemCount();
    list_->SetItemIndex(itemIndex_);
    list_->AfterItemsSet();
    HandleTextChange();
}

void TcxCustomTextEditLookupData::PlaceList(const TRect& bounds) {
    if (!list_) return;
    list_->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // The scroll width is the widest item, so long items can be scrolled to horizontally.
    int widest = 0;
    for (int i = 0; i < list_->Items().Count(); ++i)
        widest = std::max(widest, list_->GetItemWidth(i));
    list_->SetScrollWidth(widest);
}

void TcxCustomTextEditLookupData::HandleListSelectItem(TObject*) {
    if (list_) itemIndex_ = list_->ItemIndex();
}

void TcxCustomTextEditLookupData::SyncListItemCount() {
    if (list_) list_->SetItemCount(GetItemCount());
}

bool TcxCustomTextEditLookupData::IsPointOverList(POINT screenPoint) {
    if (!list_ || !list_->HandleAllocated()) return false;
    RECT bounds{};
    GetWindowRect(list_->Handle(), &bounds);
    return PtInRect(&bounds, screenPoint) != FALSE;
}

void TcxCustomTextEditLookupData::SetCurrentKey(const Variant& key) {
    // An empty or null key means -1 (no item). An out-of-range key is ignored and leaves the
    // current key as it was.
    int index = key.IsEmptyOrNull() ? -1 : key.AsInteger();
    if (index < -1 || index >= GetItemCount()) return;
    currentKey_ = index;
    SyncListItemIndex(index);
}

const AnsiString& TcxCustomTextEditLookupData::GetItem(int index) {
    if (index < 0 || index >= GetItemCount()) return emptyItem;
    // Side is safe to use here: GetItemCount is 0 without a Side, so the range check has already
    // returned.
    return Side->LookupProperties()->LookupItems()->StringRef(index);
}

int TcxCustomTextEditLookupData::GetItemCount() {
    TcxCustomTextEditProperties* properties = Side ? Side->LookupProperties() : nullptr;
    return properties ? properties->LookupItems()->Count() : 0;
}

AnsiString TcxCustomTextEditLookupData::GetItemTextByKey(const Variant& key) {
    int index = key.IsEmptyOrNull() ? -1 : key.AsInteger();
    return index >= 0 && index < GetItemCount() ? GetItem(index) : AnsiString();
}

bool TcxCustomTextEditLookupData::IsItemText(const AnsiString& text) {
    int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (LocaleSameText(GetItem(i), text)) return true;
    return false;
}

TcxTextEditingStyle TcxCustomTextEditLookupData::Style() {
    TcxCustomTextEditProperties* properties = Side ? Side->LookupProperties() : nullptr;
    return properties ? properties->GetEditingStyle() : tesFreeText;
}

// Free text always drops the key. List text drops it on a text change or empty text. A fixed list
// drops it only on a text change.
void TcxCustomTextEditLookupData::NotFound(bool textChange, bool textEmpty) {
    switch (Style()) {
    case tesListText:
        if (textChange || textEmpty) SetCurrentKey(-1);
        break;
    case tesFixedList:
        if (textChange) SetCurrentKey(-1);
        break;
    default: SetCurrentKey(-1);
    }
}

// text and tail are in/out. An exact match clears tail. A prefix match rewrites text with the
// item's own bytes and puts the rest in tail. Example: items "Apple", "Apricot" and text "ap" give
// "Ap" + "ple" with key 0; with next and itemIndex_ 0 the search starts at 1 and finds "Apricot".
bool TcxCustomTextEditLookupData::SearchItems(AnsiString& text, AnsiString& tail, bool textChange, bool next) {
    int count = GetItemCount();
    if (count == 0) {
        NotFound(textChange, text.empty());
        return false;
    }
    if (textChange && Side->LookupProperties()->ExactLookupMatch()) {
        for (int i = 0; i < count; ++i)
            if (LocaleSameText(GetItem(i), text)) {
                tail.clear();
                SetCurrentKey(i);
                return true;
            }
        SetCurrentKey(-1);
        return false;
    }
    if (!text.empty()) {
        for (int i = (next ? itemIndex_ : -1) + 1; i < count; ++i) {
            const AnsiString& item = GetItem(i);
            if (!StartsWithText(item, text)) continue;
            text.assign(item, 0, text.size());
            tail.assign(item, text.size());
            SetCurrentKey(i);
            return true;
        }
    }
    NotFound(textChange, text.empty());
    return false;
}

int TcxCustomTextEditLookupData::NavigationTarget(TcxEditLookupDirection direction, bool cycle) {
    int count = GetItemCount();
    // The highlight wins over the current key. A page moves page−1 items, at least one, and the
    // page is 8 without a Side.
    int from = itemIndex_ != -1 ? itemIndex_ : currentKey_;
    int page = Side ? Side->LookupProperties()->GetLookupPageSize() : 8;
    int step = std::max(page - 1, 1);
    switch (direction) {
    case eldFirst: return 0;
    case eldLast: return count - 1;
    case eldNext:
        if (from + 1 < count) return from + 1;
        return cycle ? 0 : from;
    case eldPrev:
        if (from - 1 >= 0) return from - 1;
        return cycle ? count - 1 : from;
    case eldPageUp:
        // Example with page 8 and count 20: PageDown from 3 gives 10, PageUp from 3 gives 0, and
        // PageDown from -1 gives 7. Next from -1 gives 0.
        if (from == -1) return cycle ? count - 1 : -1;
        if (from == 0 && cycle) return count - 1;
        return std::max(from - step, 0);
    case eldPageDown:
        if (from == count - 1 && cycle) return 0;
        return std::min(from == -1 ? std::max(page - 1, 0) : from + step, count - 1);
    }
    // Reached only for a direction the switch does not list.
    return from;
}

void TcxCustomTextEditLookupData::Navigate(TcxEditLookupDirection direction, bool cycle) {
    // With no items there is nothing to move to, and NavigationTarget could return -1 or count−1.
    if (GetItemCount() == 0) return;
    const int target = NavigationTarget(direction, cycle);
    // Without a shown list the move changes the current item at once; over a shown one only the
    // highlight moves, unless the text follows it at once.
    TcxCustomTextEditProperties* properties = Side ? Side->LookupProperties() : nullptr;
    if (!list_ || !list_->IsVisible() ||
        (properties && properties->ImmediateUpdateText() && Side->LookupTryEnterEditMode()))
        ChangeCurrentKey(target);
    else
        SyncListItemIndex(target);
}

void TcxCustomTextEditLookupData::ChangeCurrentKey(const Variant& key) {
    int old = currentKey_;
    SetCurrentKey(key);
    // The change-pending flag is held while OnSelectItem runs.
    TChangePendingScope pending(Side);
    // An unchanged key still counts as a selection when the editor's text differs from the item,
    // so the handler can rewrite it.
    bool reselect = currentKey_ == old && currentKey_ >= 0 && currentKey_ < GetItemCount() && Side &&
                    GetItem(currentKey_) != Side->LookupText();
    if ((currentKey_ != old || reselect) && OnSelectItem) OnSelectItem(this);
}

void TcxCustomTextEditLookupData::CommitListItem() {
    if (itemIndex_ == -1) return;
    // A highlight other than the current key is committed only if the editor can enter edit mode.
    if (itemIndex_ != currentKey_ && !(Side && Side->LookupTryEnterEditMode())) return;
    int old = currentKey_;
    ChangeCurrentKey(itemIndex_);
    // When the key stays the same, the handler is still called, so the editor's text follows the
    // item.
    if (currentKey_ == old && OnSelectItem) OnSelectItem(this);
}

void TcxCustomTextEditLookupData::HandleTextChange() {
    if (!Side || Side->LookupLocked()) return;
    AnsiString text = Side->LookupText();
    // A highlighted item that already matches the text is kept, so no new search moves it
    // elsewhere.
    if (itemIndex_ >= 0 && itemIndex_ < GetItemCount() && LocaleSameText(GetItem(itemIndex_), text))
        return;
    AnsiString tail;
    SearchItems(text, tail, true, false);
}

void TcxCustomTextEditLookupData::RestoreListHighlight() {
    // Moves the list highlight back to the current key, unless the side is locked.
    if (Side && Side->LookupLocked()) return;
    SyncListItemIndex(currentKey_);
}

void TcxCustomTextEditLookupData::SyncListItemIndex(int index) {
    // Out-of-range indices are ignored. A repeat of the same index is skipped, except -1, which is
    // applied again so the list returns to the top.
    if (index < -1 || index >= GetItemCount() || (index == itemIndex_ && index != -1)) return;
    if (list_ && list_->Items().Count() > 0) {
        // Through the first item, so that the list scrolls to the top.
        if (index == -1) list_->SetItemIndex(0);
        list_->SetItemIndex(index);
    }
    // Recorded even without a list, so AttachList can restore it later.
    itemIndex_ = index;
}

// --- typing -----------------------------------------------------------------------------------------

TcxLookupKeyResult TcxCustomTextEditLookupData::HandleKeyPress(char key, char pendingImeTrail) {
    // A lead byte without an announced IME trail is held and joined with the next byte. One with
    // an announced trail is handled whole at once, and trailFate_ then decides what happens to the
    // trail when it arrives.
    TcxLookupKeyResult result;
    if (trailFate_ != TTrailFate::None) {
        // The trail of a character whose lead was handled whole.
        bool passOn = trailFate_ == TTrailFate::PassOn && key == announcedTrail_;
        bool isTrail = key == announcedTrail_;
        trailFate_ = TTrailFate::None;
        // A key other than the announced trail is not that trail; it falls through and is handled
        // as new input.
        if (isTrail) {
            result.Consumed = !passOn;
            if (passOn) result.PassOn.assign(1, key);
            return result;
        }
    }
    if (heldLead_) {
        char pair[2] = {heldLead_, key};
        heldLead_ = 0;
        return TypeChar(std::string_view(pair, 2));
    }
    if (IsDBCSLeadByte(static_cast<BYTE>(key))) {
        if (!pendingImeTrail) {
            heldLead_ = key;
            result.Consumed = true;
            return result;
        }
        char pair[2] = {key, pendingImeTrail};
        result = TypeChar(std::string_view(pair, 2));
        announcedTrail_ = pendingImeTrail;
        // The trail follows the lead: it is swallowed if the pair was consumed and passed on
        // otherwise.
        trailFate_ = result.Consumed ? TTrailFate::Consume : TTrailFate::PassOn;
        // Only the lead goes on now; the trail goes on when its own WM_CHAR arrives.
        if (!result.Consumed) result.PassOn.assign(1, key);
        return result;
    }
    return TypeChar(std::string_view(&key, 1));
}

bool TcxCustomTextEditLookupData::ApplyTyped(AnsiString text) {
    AnsiString tail;
    bool found = SearchPrefix(text, tail, false);
    Side->LookupSetCompletion(found);
    // Outside a fixed list, typing the text away empties the editor and drops completion.
    if (text.empty() && Style() != tesFixedList) {
        Side->LookupSetText(AnsiString(), 0, 0);
        Side->LookupSetCompletion(false);
        return false;
    }
    if (found) {
        int typed = static_cast<int>(text.size());
        // The editor gets the typed part plus the tail, with the typed length and the tail length.
        // Example: "Ap" + "ple" gives "Apple", 2, 3.
        Side->LookupSetText(text + tail, typed, static_cast<int>(tail.size()));
    }
    return found;
}

TcxLookupKeyResult TcxCustomTextEditLookupData::TypeChar(std::string_view ch) {
    TcxLookupKeyResult result;
    TcxCustomTextEditProperties* properties = Side ? Side->LookupProperties() : nullptr;
    // Without properties there are no items, so the character goes to the edit untouched.
    if (!properties) {
        result.PassOn.assign(ch);
        return result;
    }
    TcxTextEditingStyle style = Style();
    bool listStyle = style == tesListText || style == tesFixedList;
    bool active = style != tesFreeText || properties->IncrementalSearch();
    bool highlight = properties->HighlightListSelection();
    int oldKey = currentKey_;
    bool completionBefore = Side->LookupCompletion();
    AnsiString text = Side->LookupText();
    int length = static_cast<int>(text.size());
    // The selection is widened outward to whole characters, so a half of a double-byte character
    // is never kept or cut.
    int selStart = CharBoundaryAtOrBefore(text, Side->LookupSelStart());
    int selEnd = CharBoundaryAtOrAfter(text, selStart + std::max(Side->LookupSelLength(), 0));

    if (ch == "\b") {
        // A fixed list without highlight only drops completion; backspace changes no text.
        if (style == tesFixedList && !highlight) {
            Side->LookupSetCompletion(false);
            result.Consumed = true;
        } else if (active) {
            bool completion = completionBefore;
            // List text without completion selects from the caret to the end, so that backspace
            // shortens the typed part.
            if (style == tesListText && length > 0 && !completion) {
                selEnd = length;
                Side->LookupSetSelection(selStart, selEnd - selStart);
                Side->LookupSetCompletion(true);
                completion = true;
            }
            if (completion) {
                // The typed part is what precedes the selection, less its last whole character.
                // Example: "Apple" with 3..5 selected becomes "Ap", which is searched again.
                AnsiString typed = text.substr(0, static_cast<size_t>(selStart));
                typed.resize(static_cast<size_t>(PrevCharStart(typed, static_cast<int>(typed.size()))));
                result.Consumed = ApplyTyped(typed);
            }
            // A fixed list never lets backspace reach the edit.
            if (style == tesFixedList) result.Consumed = true;
        }
    } else if (static_cast<unsigned char>(ch[0]) >= 32 && ch[0] != 127) {
        // Free text completes only where what follows the caret is the completion tail (or nothing):
        // text after a selection that ends before the end is never dropped.
        bool mayComplete = listStyle || selEnd == length;
        if (active && mayComplete) {
            AnsiString typed;
            // A selection is replaced by the character. Otherwise the character is inserted at the
            // caret, or, in a fixed list, appended while completing and typed alone when not.
            if (selEnd > selStart) typed = text.substr(0, static_cast<size_t>(selStart)).append(ch);
            else if (style != tesFixedList) typed = AnsiString(text).insert(static_cast<size_t>(selStart), ch);
            else typed = completionBefore ? text + AnsiString(ch) : AnsiString(ch);
            bool found = ApplyTyped(typed);
            // Example: a fixed list holds "Apple", completed with no selection. Typing 'b' finds
            // no "Appleb", so "b" alone is searched.
            if (!found && style == tesFixedList && typed != ch &&
                ((selEnd == selStart && completionBefore) || !highlight))
                found = ApplyTyped(AnsiString(ch));
            if (found) {
                result.Consumed = true;
            } else if (listStyle) {
                result.Consumed = true;
                if (style == tesListText) Side->LookupSetCompletion(!Side->LookupText().empty());
                else Side->LookupSetCompletion(highlight && completionBefore);
            }
        }
    }
    // Only a change of the current key marks the editor modified.
    if (currentKey_ != oldKey) Side->LookupMarkModified();
    if (!result.Consumed) result.PassOn.assign(ch);
    return result;
}
