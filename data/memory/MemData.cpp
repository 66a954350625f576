// TMemData: the record list, its numbering, filter cache, bookmarks and cached updates.
#include "data/memory/MemData.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "data/memory/Blob.h"

namespace {
// Keeps an in-memory row set as a doubly linked list of items from a block manager. Each item
// holds a record, a cached filter state, a stored record number and, under cached updates, a
// status, an update result and an optional rollback copy. The effective number of a shown item is
// its stored number plus RecNoBase, and hidden items get 0. Navigation, numbering and RecordCount
// all go through IsItemFilteredOut, and RecNoCache is dropped after any change that can shift
// numbers. Pending changes form a singly linked list from CacheHead to CacheTail, which the apply,
// commit and cancel walks read. Bookmarks pair an item pointer with ListGeneration and are checked
// against the items freed in that generation.
int32_t listGenerationCounter = 1;

// A scratch record buffer freed on every exit.
struct ScratchBuffer {
    void* p = nullptr;
    // Asks for at least one byte so a zero size still yields a non-null pointer, which the
    // out-of-memory check depends on.
    explicit ScratchBuffer(size_t size) {
        p = std::malloc(size > 0 ? size : 1);
        if (!p) throw EOutOfMemory("Out of memory");
    }
    ~ScratchBuffer() { std::free(p); }
    // Copying is deleted so exactly one owner frees the block.
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
};
} // namespace

// The counter is shared by every list and starts at 1, so the first value handed out is 2 and two
// lists never start with the same generation.
int32_t NextListGeneration() {
    return ++listGenerationCounter;
}

TSortColumns::~TSortColumns() {
    Clear();
}

// The list owns its column objects: each is deleted before the pointers are dropped, and the
// destructor relies on this.
void TSortColumns::Clear() {
    for (int i = 0; i < Count(); ++i)
        delete GetItem(i);
    TList::Clear();
}

// ---- lifecycle ----

TMemData::TMemData() {
    InitData();
}

TMemData::~TMemData() {
    // The base destructor can no longer reach this class's FreeData: release the rows here.
    try {
        // Errors from Close and FreeData are swallowed so the destructor never throws.
        Close();
    } catch (...) {
    }
    try {
        FreeData();
    } catch (...) {
    }
}

// Deletes every cache entry but not the items they point to, and forgets the block manager's
// free-item list. FreeData calls it only after all blocks are released, so nothing stays reachable
// through those pointers. The new generation makes every earlier bookmark fail BookmarkItem.
void TMemData::InitData() {
    TData::InitData();
    FirstItem = LastItem = CurrentItem = nullptr;
    while (CacheHead) {
        TCacheItem* next = CacheHead->NextCacheItem;
        delete CacheHead;
        CacheHead = next;
    }
    CacheTail = nullptr;
    blockManager_.FreeItems = nullptr;
    RecNoCache.clear();
    NewListGeneration();
}

void TMemData::NewListGeneration() {
    ListGeneration = NextListGeneration();
    // Bookmarks from older generations are rejected by the generation check alone, so the
    // freed-item set can start empty.
    freedItems_.clear();
}

void TMemData::FreeData() {
    // ApplyCachedUpdates compares this counter before and after each callback to learn that the
    // rows were freed under it.
    ++freeDataCount_;
    TStringHeap& heap = StringHeap();
    bool visit;
    TFieldDescs& descs = FieldDescs();
    // Decides whether record-owned objects must be released row by row. Without large buffers, it
    // looks for a top-level, non-calculated blob or variant field. Otherwise
    // UpdateHasComplexFields decides.
    if (!heap.HasLargeBuffers()) {
        heap.Clear();
        visit = false;
        for (int i = 0; i < descs.Count(); ++i) {
            TFieldDesc* d = descs[i];
            if (d && !d->HasParent() && d->FieldKind != fkCalculated &&
                (IsBlobDataType(d->TypeCode) || d->TypeCode == tcVariant))
                visit = true;
        }
    } else {
        visit = UpdateHasComplexFields();
    }
    if (visit) {
        for (PRowItem item = FirstItem; item; item = item->NextItem())
            FreeComplexFields(item->Record(), true);
        // Rollback copies hold their own references (see MakeRollback), so they are released apart
        // from the live rows.
        for (TCacheItem* e = CacheHead; e; e = e->NextCacheItem)
            if (PRowItem rb = e->CachedItem->RollbackItem()) FreeComplexFields(rb->Record(), true);
    }
    while (CacheHead) {
        TCacheItem* next = CacheHead->NextCacheItem;
        delete CacheHead;
        CacheHead = next;
    }
    CacheTail = nullptr;
    heap.Clear();
    blockManager_.FreeAllBlocks();
    InitData();
}

// ---- items ----

PRowItem TMemData::NewItem() {
    PRowItem item;
    // The item comes back unlinked, and the caller must place it with LinkBefore.
    blockManager_.AllocItem(item);
    item->SetPrevItem(nullptr);
    item->SetNextItem(nullptr);
    return item;
}

void TMemData::ReleaseItem(PRowItem item) {
    blockManager_.FreeItem(item);
    // Past the bound, older bookmarks simply go by their record number.
    constexpr size_t MaxFreedItems = 65536;
    // When the set reaches 65536 entries a new generation starts and the set is emptied before
    // this item is added, so it never grows past that bound.
    if (freedItems_.size() >= MaxFreedItems) NewListGeneration();
    // Recording the freed pointer lets a bookmark that still holds the same address, now maybe
    // reused for another row, be told apart.
    freedItems_.insert(item);
}

void TMemData::LinkBefore(PRowItem item, PRowItem before) {
    // A null anchor means append at the tail. In an empty list the item also becomes FirstItem.
    if (!before) {
        item->SetPrevItem(LastItem);
        item->SetNextItem(nullptr);
        if (LastItem)
            LastItem->SetNextItem(item);
        else
            FirstItem = item;
        LastItem = item;
        return;
    }
    PRowItem prev = before->PrevItem();
    item->SetPrevItem(prev);
    item->SetNextItem(before);
    before->SetPrevItem(item);
    if (prev)
        prev->SetNextItem(item);
    else
        FirstItem = item;
}

// Fixes FirstItem or LastItem when the item was at an end. Clearing its links keeps stale
// neighbours from being followed later.
void TMemData::Unlink(PRowItem item) {
    PRowItem prev = item->PrevItem();
    PRowItem next = item->NextItem();
    if (prev)
        prev->SetNextItem(next);
    else
        FirstItem = next;
    if (next)
        next->SetPrevItem(prev);
    else
        LastItem = prev;
    item->SetPrevItem(nullptr);
    item->SetNextItem(nullptr);
}

PRowItem TMemData::AppendItem() {
    PRowItem item = NewItem();
    // The number follows the last item's stored number, or is 1 in an empty list. If the last item
    // is hidden (stored 0), this also gives 1. Callers renumber through ShownAdded or set 0
    // afterwards.
    item->SetItemRecNo(LastItem ? LastItem->ItemRecNo() + 1 : 1);
    LinkBefore(item, nullptr);
    return item;
}

PRowItem TMemData::InsertItem() {
    // At EOF, or with no anchor at all, the new item goes to the end. At BOF with no current item
    // it goes before the first one. Otherwise it goes before CurrentItem. Its record number is
    // left to the caller.
    if (IsEOF()) return AppendItem();
    PRowItem before = CurrentItem;
    if (IsBOFFlag && !CurrentItem) before = FirstItem;
    if (!before) return AppendItem();
    PRowItem item = NewItem();
    LinkBefore(item, before);
    return item;
}

void TMemData::DeleteItem(PRowItem item) {
    // The cursor moves to the next item, or to the previous one at the tail, before the item is
    // unlinked, so it never points at freed memory. The record's own objects are not released
    // here: callers call ReleaseRecordObjects first.
    if (item == CurrentItem) CurrentItem = item->NextItem() ? item->NextItem() : item->PrevItem();
    Unlink(item);
    FreeRollback(item);
    ReleaseItem(item);
    RecNoCache.clear();
    // An emptied list sets both BOF and EOF with no current item.
    if (!FirstItem) {
        CurrentItem = nullptr;
        IsBOFFlag = IsEOFFlag = true;
    }
}

void TMemData::ItemToCurrent(PRowItem item) {
    CurrentItem = item;
    IsBOFFlag = IsEOFFlag = false;
}

void TMemData::ReleaseRecordObjects(void* record) {
    // Releases the record's complex-field references only when the field layout has such fields.
    if (HasComplexFields) FreeComplexFields(record, true);
}

void TMemData::FreeRollback(PRowItem item) {
    PRowItem rb = item->RollbackItem();
    if (!rb) return;
    // The link is cleared before the rollback item is freed, so the item never points at a freed
    // copy.
    item->SetRollbackItem(nullptr);
    ReleaseRecordObjects(rb->Record());
    ReleaseItem(rb);
}

// ---- navigation ----

void TMemData::SetToBegin() {
    // BOF with no current item means the next GetNextRecord starts at FirstItem. On an empty list
    // EOF keeps whatever value it had.
    CurrentItem = nullptr;
    IsBOFFlag = true;
    if (FirstItem) IsEOFFlag = false;
}

void TMemData::SetToEnd() {
    // EOF with no current item means the next GetPriorRecord starts at LastItem. On an empty list
    // BOF keeps its value.
    CurrentItem = nullptr;
    IsEOFFlag = true;
    if (FirstItem) IsBOFFlag = false;
}

void TMemData::GetRecord(void* buffer) {
    if (!CurrentItem) return;
    // A current item that the filter now hides is not returned. The cursor moves on to the next
    // shown item, or to EOF, which leaves the buffer untouched.
    if (IsItemFilteredOut(CurrentItem)) {
        GetNextRecord(buffer);
        return;
    }
    blockManager_.GetRecord(CurrentItem, buffer);
}

void TMemData::GetNextRecord(void* buffer) {
    if (IsEOF()) return;
    PRowItem item;
    // At BOF the walk starts with FirstItem itself. Otherwise it starts after the current item, or
    // at FirstItem when there is no current item.
    if (IsBOFFlag && !CurrentItem) {
        IsBOFFlag = false;
        item = FirstItem;
    } else {
        item = CurrentItem ? CurrentItem->NextItem() : FirstItem;
    }
    while (item && IsItemFilteredOut(item))
        item = item->NextItem();
    // Running off the end sets EOF with no current item. A null buffer only moves the cursor.
    if (!item) {
        CurrentItem = nullptr;
        IsEOFFlag = true;
        return;
    }
    ItemToCurrent(item);
    if (buffer) blockManager_.GetRecord(item, buffer);
}

void TMemData::GetPriorRecord(void* buffer) {
    if (IsBOF()) return;
    PRowItem item;
    // Mirror of GetNextRecord. At EOF the walk starts with LastItem itself, and running off the
    // front sets BOF.
    if (IsEOFFlag && !CurrentItem) {
        IsEOFFlag = false;
        item = LastItem;
    } else {
        item = CurrentItem ? CurrentItem->PrevItem() : LastItem;
    }
    while (item && IsItemFilteredOut(item))
        item = item->PrevItem();
    if (!item) {
        CurrentItem = nullptr;
        IsBOFFlag = true;
        return;
    }
    ItemToCurrent(item);
    if (buffer) blockManager_.GetRecord(item, buffer);
}

bool TMemData::Fetch(bool) {
    // Always reports that no further rows arrived, so forward walks in SetRecNo stop at the last
    // item.
    return false;
}

void TMemData::SetRecNo(int n) {
    // n is a 1-based number among shown records. Values below 1, an empty list, or no match leave
    // the cursor where it was.
    if (!FirstItem || n < 1) return;
    // A built RecNoCache holds shown items in list order, so index n-1 is the nth shown record.
    if (n <= static_cast<int>(RecNoCache.size())) {
        ItemToCurrent(RecNoCache[static_cast<size_t>(n) - 1]);
        return;
    }
    // The walk starts from whichever of three points has the closest effective number: the first
    // item (taken as number 1), the last shown item, or a shown current item.
    PRowItem lastNumbered = LastItem;
    while (lastNumbered && IsItemFilteredOut(lastNumbered))
        lastNumbered = lastNumbered->PrevItem();
    if (!lastNumbered) return;
    // A hidden current item carries no number to start from.
    PRowItem current = CurrentItem && !IsItemFilteredOut(CurrentItem) ? CurrentItem : nullptr;
    auto recNo = [this](PRowItem item) { return item->ItemRecNo() + RecNoBase; };
    auto distance = [&](PRowItem item) {
        int64_t d = static_cast<int64_t>(recNo(item)) - n;
        return d < 0 ? -d : d;
    };
    PRowItem start;
    bool forward;
    int64_t dLast = distance(lastNumbered);
    int64_t dCurrent = current ? distance(current) : INT64_MAX;
    // Example: n=90, last shown numbered 100, current 50 gives dLast=10 and dCurrent=40. 90 is not
    // below both, and 10<40, so the walk goes backward from the last item. With n=3, both
    // distances exceed 3, so it walks forward from FirstItem. Ties between last and current go to
    // current.
    if (n < dLast && n < dCurrent) {
        start = FirstItem;
        forward = true;
    } else if (dLast < dCurrent) {
        start = lastNumbered;
        forward = recNo(lastNumbered) < n;
    } else {
        start = current;
        forward = recNo(current) < n;
    }
    PRowItem item = start;
    while (item) {
        if (recNo(item) == n && !IsItemFilteredOut(item)) {
            ItemToCurrent(item);
            return;
        }
        if (forward) {
            // At the end of the list a forward walk asks Fetch for more rows and stops when none
            // arrive.
            if (!item->NextItem() && !Fetch(false)) break;
            item = item->NextItem();
        } else {
            item = item->PrevItem();
        }
    }
}

void TMemData::BuildRecNoCache() {
    // A non-empty cache is taken as current. Every change that can shift numbers clears it first.
    if (!RecNoCache.empty()) return;
    RecNoCache.reserve(static_cast<size_t>(RecordCount > 0 ? RecordCount : 0));
    // Only shown items are collected, in list order, which is the layout SetRecNo indexes by n-1.
    for (PRowItem item = FirstItem; item; item = item->NextItem())
        if (!IsItemFilteredOut(item)) RecNoCache.push_back(item);
}

// ---- filtering ----

bool TMemData::IsItemFilteredOut(PRowItem item) {
    // A null item counts as hidden. A checked state is returned as cached, and only fsNotChecked
    // triggers evaluation.
    if (!item) return true;
    uint8_t state = item->FilterState();
    if (state != fsNotChecked) return state == fsOmitted;
    bool omitted;
    // Under cached updates the item's status selects one bit of the VisibleStatuses mask: status 2
    // tests bit 1<<2. A clear bit hides the row before any filter runs.
    if (CachedUpdates && (VisibleStatuses & (1u << item->ItemStatus())) == 0) {
        omitted = true;
    } else if (!HasFilter()) {
        omitted = false;
    } else {
        FilterRecord = item->Record();
        std::unique_ptr<ScratchBuffer> scratch;
        // When calculated fields exist, the record is copied into a buffer of RecordSize plus
        // CalcRecordSize bytes and the hook fills the calculated part there. The filter then sees
        // those values without the stored record changing. The unique_ptr frees the buffer on
        // every exit.
        if (CalcRecordSize > 0 && CalcFieldsHook) {
            scratch = std::make_unique<ScratchBuffer>(static_cast<size_t>(RecordSize + CalcRecordSize));
            std::memcpy(scratch->p, item->Record(), static_cast<size_t>(RecordSize));
            CalcFieldsHook(scratch->p, nullptr);
            FilterRecord = scratch->p;
        }
        // The record hook, the extra hook and the filter expression run in that order and stop at
        // the first that rejects. EvalExprNode reads the record through FilterRecord, which is set
        // only for this evaluation.
        bool shown = (!FilterRecordHook || FilterRecordHook(FilterRecord)) &&
                     (!ExtraFilterHook || ExtraFilterHook(FilterRecord)) &&
                     (!FilterRoot || EvalExprNode(FilterRoot));
        FilterRecord = nullptr;
        omitted = !shown;
    }
    // The result is cached until PutRecord, a status change or ClearFilterCache resets it to
    // fsNotChecked.
    item->SetFilterState(omitted ? fsOmitted : fsShown);
    return omitted;
}

void TMemData::ClearFilterCache() {
    RecNoCache.clear();
    // Every item goes back to unchecked, so each visibility test runs the filter again.
    for (PRowItem item = FirstItem; item; item = item->NextItem())
        item->SetFilterState(fsNotChecked);
}

bool TMemData::Refilter() {
    // Re-evaluates every row and renumbers from the first. A true result, with EOF set, means no
    // record is shown.
    ClearFilterCache();
    RenumberFrom(nullptr, 2);
    IsEOFFlag = RecordCount == 0;
    return RecordCount == 0;
}

void TMemData::SetVisibleStatuses(uint8_t statuses) {
    // An unchanged mask returns at once and skips the full recount.
    if (statuses == VisibleStatuses) return;
    VisibleStatuses = statuses;
    ClearFilterCache();
    RenumberFrom(nullptr, 2);
    IsEOFFlag = RecordCount == 0;
}

void TMemData::CalcFieldsForItems(PRowItem first, PRowItem last) {
    // Runs only when a hook exists and CalcDataSize is below 1. It calls the hook on the stored
    // records themselves, from first to last inclusive, and null bounds mean the list ends.
    if (!CalcFieldsHook || CalcDataSize >= 1) return;
    if (!first) first = FirstItem;
    if (!last) last = LastItem;
    for (PRowItem item = first; item; item = item->NextItem()) {
        CalcFieldsHook(item->Record(), nullptr);
        if (item == last) break;
    }
}

// ---- numbering ----

void TMemData::RenumberFrom(PRowItem item, int mode) {
    // Mode 2 renumbers every item from the first, sets RecordCount to the shown count and zeroes
    // RecNoBase. Mode 0 follows an added shown item (ShownAdded) and mode 1 a removed one
    // (ShownRemoved). Those two renumber from the given item toward whichever list end is nearer.
    RecNoCache.clear();
    if (mode == 2) {
        item = FirstItem;
        if (!item) {
            RecordCount = 0;
            RecNoBase = 0;
            return;
        }
    } else if (!item) {
        return;
    }
    bool forward = mode == 2;
    if (!forward) {
        int k;
        // The neighbour's stored number k estimates where the item sits. A single item with no
        // neighbours just gets 1 (or 0 if hidden).
        if (item->NextItem())
            k = item->NextItem()->ItemRecNo();
        else if (item->PrevItem())
            k = item->PrevItem()->ItemRecNo();
        else {
            item->SetItemRecNo(IsItemFilteredOut(item) ? 0 : 1);
            RecNoBase = 0;
            return;
        }
        // Example: A1 B2 C3 D4 and X inserted before C gives RecordCount 5, k=3 and 5/2=2<3, so it
        // goes forward: X=3, C=4, D=5. Inserted before B instead, k=2 is not above 2, so it goes
        // backward.
        forward = (RecordCount + RecNoBase) / 2 < k;
    }
    if (forward) {
        int d = 1;
        PRowItem before = item->PrevItem();
        while (before && IsItemFilteredOut(before))
            before = before->PrevItem();
        // The forward pass continues from the nearest shown item before the start, or from 1 at
        // the list head, and hidden items get 0.
        if (before)
            d = before->ItemRecNo() + 1;
        else
            RecNoBase = 0;
        int shown = 0;
        for (PRowItem i = item; i; i = i->NextItem()) {
            if (IsItemFilteredOut(i)) {
                i->SetItemRecNo(0);
            } else {
                i->SetItemRecNo(d++);
                ++shown;
            }
        }
        if (mode == 2) RecordCount = shown;
        return;
    }
    PRowItem after = item->NextItem();
    while (after && IsItemFilteredOut(after))
        after = after->NextItem();
    int d;
    if (after) {
        // Backward pass: the items up to the head are numbered down from the next shown item's
        // number minus one, and RecNoBase absorbs the shift. Example: X before B in A1 B2 gives
        // X=1 and A=0 with RecNoBase 1, so the effective numbers are A=1, X=2 and B=3.
        d = after->ItemRecNo() - 1;
        RecNoBase += mode == 0 ? 1 : -1;
    } else {
        // With no shown item after, numbering ends at RecordCount and RecNoBase returns to 0.
        d = RecordCount;
        RecNoBase = 0;
    }
    for (PRowItem i = item; i; i = i->PrevItem()) {
        if (IsItemFilteredOut(i))
            i->SetItemRecNo(0);
        else
            i->SetItemRecNo(d--);
    }
}

void TMemData::NumberItems(PRowItem item, bool noCount, bool backward) {
    if (!item) return;
    RecNoCache.clear();
    // Backward mode counts down from the item's own stored number. Hidden items are skipped, and
    // here they keep their old number instead of getting 0.
    if (backward) {
        int d = item->ItemRecNo();
        for (PRowItem i = item; i; i = i->PrevItem())
            if (!IsItemFilteredOut(i)) i->SetItemRecNo(d--);
        return;
    }
    PRowItem before = item->PrevItem();
    while (before && IsItemFilteredOut(before))
        before = before->PrevItem();
    // Forward mode continues from the previous shown item, or from 1. Each shown item also raises
    // RecordCount unless noCount is set.
    int d = before ? before->ItemRecNo() + 1 : 1;
    for (PRowItem i = item; i; i = i->NextItem()) {
        if (IsItemFilteredOut(i)) continue;
        i->SetItemRecNo(d++);
        if (!noCount) ++RecordCount;
    }
}

void TMemData::ShownAdded(PRowItem item) {
    // The count is raised first because RenumberFrom uses RecordCount to choose its direction.
    ++RecordCount;
    RenumberFrom(item, 0);
}

void TMemData::ShownRemoved(PRowItem at) {
    --RecordCount;
    // A null position means nothing follows the removal point, so only the cache is dropped.
    if (at)
        RenumberFrom(at, 1);
    else
        RecNoCache.clear();
}

// ---- editing ----

void TMemData::PutRecord(void* buffer) {
    MEMDATA_ASSERT(CurrentItem != nullptr, "No current record");
    // New content can change both visibility and numbering, so the filter state and RecNoCache are
    // reset before the copy.
    RecNoCache.clear();
    CurrentItem->SetFilterState(fsNotChecked);
    blockManager_.PutRecord(CurrentItem, buffer);
}

void TMemData::AppendRecord(void* buffer) {
    TData::SetToEnd();
    // With EOF set and no current item, InsertItem takes its append path.
    CurrentItem = nullptr;
    InsertRecord(buffer);
}

void TMemData::InsertItemFromBuf(void* buffer) {
    InsertItemWithStatus(buffer, isUnmodified);
}

void TMemData::InsertItemWithStatus(void* buffer, uint8_t status) {
    PRowItem item = InsertItem();
    ItemToCurrent(item);
    // The status is set before PutRecord and before the filter check, because under cached updates
    // visibility depends on it.
    item->SetItemStatus(status);
    PutRecord(buffer);
    if (HasBlobFields()) {
        TFieldDescs& descs = FieldDescs();
        for (int i = 0; i < descs.Count(); ++i) {
            TFieldDesc* d = descs[i];
            if (!d || d->HasParent() || d->FieldKind == fkCalculated || !IsBlobDataType(d->TypeCode))
                continue;
            // Each top-level, non-calculated blob referenced by the incoming buffer is committed
            // once the row is stored.
            if (auto* blob = LoadAt<TBlob*>(FieldPtr(buffer, d))) blob->Commit();
        }
    }
    if (sortColumns_.Count() > 0) {
        // Compared with its actual neighbours, so an insert at either end also finds its place.
        int direction = 0;
        // The new record goes down (+1) if it sorts after its next neighbour, and up (-1) if it
        // sorts before its previous one. Otherwise it stays (0). MoveToSortedPlace acts on
        // CurrentItem, which is the new item.
        if (item->NextItem() && CompareRecords(item->Record(), item->NextItem()->Record()) > 0)
            direction = 1;
        else if (item->PrevItem() && CompareRecords(item->Record(), item->PrevItem()->Record()) < 0)
            direction = -1;
        MoveToSortedPlace(direction);
    }
    // A new record that the filter hides is kept but not counted.
    if (IsItemFilteredOut(item)) {
        item->SetItemRecNo(0);
        RecNoCache.clear();
    } else {
        ShownAdded(item);
    }
}

void TMemData::InsertRecord(void* buffer) {
    // The notification goes out before the row exists, and only when updates are not cached.
    if (!CachedUpdates) NotifyInsert(buffer);
    // A cached insert becomes an isInserted row with a cache entry and no result yet. A local
    // update, or non-cached mode, stores it as unmodified with no entry.
    if (CachedUpdates && !LocalUpdate) {
        InsertItemWithStatus(buffer, isInserted);
        auto* entry = new TCacheItem();
        entry->CachedItem = CurrentItem;
        AppendCacheItem(entry);
        CurrentItem->SetUpdateResult(urNone);
    } else {
        InsertItemWithStatus(buffer, isUnmodified);
    }
}

void TMemData::MakeRollback(PRowItem item) {
    // The copy shares the live record's complex-field objects, so their references are raised once
    // for the rollback record.
    PRowItem rb = NewItem();
    blockManager_.CopyRecord(item, rb);
    if (HasComplexFields) AddRefComplexFields(rb->Record());
    item->SetRollbackItem(rb);
    TFieldDescs& descs = FieldDescs();
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* d = descs[i];
        if (!d || d->HasParent() || d->FieldKind == fkCalculated || !IsBlobDataType(d->TypeCode)) continue;
        auto* blob = LoadAt<TBlob*>(FieldPtr(item->Record(), d));
        // Only blobs that keep old content and are still shared by both records are split off.
        if (!blob || !blob->HasRollback() || LoadAt<TBlob*>(FieldPtr(rb->Record(), d)) != blob) continue;
        // The rollback record keeps the old content in a blob of its own.
        auto* old = new TBlob(blob->IsUnicode());
        blob->SetShowOldData(true);
        TCRBlobData* oldData = blob->GetData();
        blob->SetShowOldData(false);
        old->SetData(oldData);
        blob->Commit();
        StoreAt<TBlob*>(FieldPtr(rb->Record(), d), old);
        blob->Release();
    }
}

void TMemData::UpdateRecord(void* buffer) {
    MEMDATA_ASSERT(CurrentItem != nullptr, "No current record");
    if (!CachedUpdates) NotifyUpdate(buffer);
    PRowItem item = CurrentItem;
    // Visibility is taken before any change so the count can be fixed afterwards.
    bool wasShown = !IsItemFilteredOut(item);
    if (CachedUpdates && !LocalUpdate) {
        // An entry is queued only the first time an unmodified row changes. Later edits reuse it.
        if (item->ItemStatus() == isUnmodified) {
            auto* entry = new TCacheItem();
            entry->CachedItem = item;
            AppendCacheItem(entry);
        }
        // An inserted row not yet applied stays isInserted with no rollback. Any other row becomes
        // modified, and the rollback is taken only once, so it keeps the first version.
        if (!(item->ItemStatus() == isInserted && item->UpdateResult() != urApplied)) {
            item->SetItemStatus(isModified);
            if (!item->RollbackItem()) MakeRollback(item);
        }
        item->SetUpdateResult(urNone);
    }
    bool sorted = sortColumns_.Count() > 0;
    // The sort direction compares the new buffer with the stored record before it is overwritten.
    int direction = sorted ? CompareRecords(buffer, item->Record()) : 0;
    PutRecord(buffer);
    if (sorted) {
        MoveToSortedPlace(direction);
        // A move can shift many rows, so everything is renumbered and recounted.
        RenumberFrom(nullptr, 2);
        return;
    }
    // The record may have left (or joined) the shown ones: count it and renumber from it.
    bool nowShown = !IsItemFilteredOut(item);
    if (wasShown && !nowShown) {
        item->SetItemRecNo(0);
        ShownRemoved(item);
    } else if (!wasShown && nowShown) {
        ShownAdded(item);
    }
}

void TMemData::DeleteRecord() {
    MEMDATA_ASSERT(CurrentItem != nullptr, "No current record");
    // Deleting the last loaded row first asks for more rows, which Fetch never supplies here.
    if (CurrentItem == LastItem) Fetch(false);
    if (!CachedUpdates) {
        NotifyDelete();
        // Outside cached updates the source is told first and the row is then removed for good. A
        // local update removes it without notice.
        RemoveRecord();
        return;
    }
    if (LocalUpdate) {
        RemoveRecord();
        return;
    }
    PRowItem item = CurrentItem;
    PRowItem prev = item->PrevItem();
    PRowItem next = item->NextItem();
    bool wasShown = !IsItemFilteredOut(item);
    bool modified = false;
    bool moved = false;
    switch (item->ItemStatus()) {
    // An unmodified row stays in the list as isDeleted with a new cache entry. Whether it still
    // shows depends on VisibleStatuses.
    case isUnmodified: {
        auto* entry = new TCacheItem();
        entry->CachedItem = item;
        AppendCacheItem(entry);
        item->SetItemStatus(isDeleted);
        item->SetUpdateResult(urNone);
        break;
    }
    case isModified:
        modified = true;
        // A modified row first gets its original values back, which may move it in sorted order,
        // and then becomes isDeleted. Its entry already exists. Its stored number is set to 0 at
        // once.
        RestoreRollback(item);
        moved = sortColumns_.Count() > 0;
        item->SetItemStatus(isDeleted);
        item->SetUpdateResult(urNone);
        item->SetItemRecNo(0);
        break;
    case isInserted:
        // An inserted row never reached the source, so its entry and the row itself are freed
        // outright.
        delete UnlinkCacheItem(item);
        ReleaseRecordObjects(item->Record());
        DeleteItem(item);
        item = nullptr;
        break;
    // Rows already deleted, or with any other status, are left as they are.
    default:
        return;
    }
    if (item) item->SetFilterState(fsNotChecked);
    PRowItem current;
    // The neighbours were saved before the change. A modified row can have moved, so the cursor
    // goes to the row now before its old next neighbour. Otherwise it goes to the row now after
    // its old previous one, which is the row itself when it stayed in the list.
    if (modified) {
        current = next ? next->PrevItem() : LastItem;
        if (!current) current = FirstItem;
    } else {
        current = prev ? prev->NextItem() : FirstItem;
        if (!current) current = LastItem;
    }
    CurrentItem = current;
    if (!current) {
        IsBOFFlag = IsEOFFlag = true;
    }
    // A freed row counts as no longer shown.
    bool nowShown = item && !IsItemFilteredOut(item);
    if (moved) {
        RenumberFrom(nullptr, 2);
    } else if (wasShown && !nowShown) {
        if (item) item->SetItemRecNo(0);
        ShownRemoved(item ? item : current);
    } else {
        RecNoCache.clear();
    }
}

void TMemData::RemoveRecord() {
    MEMDATA_ASSERT(CurrentItem != nullptr, "No current record");
    PRowItem item = CurrentItem;
    bool wasShown = !IsItemFilteredOut(item);
    bool gone = false;
    bool moved = false;
    if (CachedUpdates) {
        // A row with a pending change is reverted first. RemoveRecord counts its rows only by
        // wasShown, but RevertItem already adjusted RecordCount, so that change is undone here.
        if (TCacheItem* entry = UnlinkCacheItem(item)) {
            gone = item->ItemStatus() == isInserted;
            // Restoring the first version may move the record in sorted order first.
            moved = item->ItemStatus() == isModified && sortColumns_.Count() > 0;
            RevertItem(item);
            delete entry;
            // The revert counted the record by its new visibility; the removal below undoes that.
            if (!gone && !IsItemFilteredOut(item) != wasShown) RecordCount += wasShown ? 1 : -1;
            // A shown inserted row was freed by RevertItem with -1, so +1 here leaves
            // ShownRemoved's decrement as the only one.
            if (gone && wasShown) ++RecordCount;
        }
    }
    if (!gone) {
        ReleaseRecordObjects(item->Record());
        DeleteItem(item);
    }
    if (moved) {
        RenumberFrom(nullptr, 2);
        return;
    }
    if (wasShown)
        ShownRemoved(CurrentItem);
    else
        RecNoCache.clear();
}

// ---- bookmarks ----

void TMemData::FillBookmark(TRowBookmark* bookmark) {
    // An item handed out again after it was freed cannot tell its old bookmarks from new ones:
    // the old ones are made older.
    if (CurrentItem && !ItemKept(CurrentItem)) NewListGeneration();
    // The generation, the item pointer and the shown number are all stored, and the number is -1
    // with no current row.
    bookmark->ListGeneration = ListGeneration;
    bookmark->Item = CurrentItem;
    bookmark->RecNo = CurrentItem ? GetRecNo() : -1;
}

PRowItem TMemData::BookmarkItem(const TRowBookmark* bookmark) const {
    // A pointer is used only in the same generation and only if the item was not freed since and
    // is still marked in use. In any other case the caller falls back to the base class.
    if (!bookmark || !bookmark->Item || bookmark->ListGeneration != ListGeneration) return nullptr;
    // Same generation and never freed since: the item's block is still allocated and the item
    // holds the bookmarked record.
    if (!ItemKept(bookmark->Item) || bookmark->Item->ItemMarker() != ItemMarkerUsed) return nullptr;
    return bookmark->Item;
}

void TMemData::GotoBookmark(const TRowBookmark* bookmark) {
    if (PRowItem item = BookmarkItem(bookmark)) {
        ItemToCurrent(item);
        return;
    }
    TData::GotoBookmark(bookmark);
}

bool TMemData::IsBookmarkValid(const TRowBookmark* bookmark) {
    if (!bookmark) return false;
    PRowItem item = BookmarkItem(bookmark);
    // The stored number is trusted when it lies within 1..RecordCount. Otherwise the live item's
    // effective number is tried, and a stored 0 counts as hidden. A row that the filter now hides
    // is invalid either way.
    bool valid = bookmark->RecNo != -1 && bookmark->RecNo >= 1 && bookmark->RecNo <= RecordCount;
    if (!valid && item) {
        int recNo = item->ItemRecNo() + RecNoBase;
        valid = item->ItemRecNo() != 0 && recNo >= 1 && recNo <= RecordCount;
    }
    if (valid && item && HasFilter() && IsItemFilteredOut(item)) valid = false;
    return valid;
}

int TMemData::CompareBookmarkRecs(const TRowBookmark* a, const TRowBookmark* b) {
    PRowItem ia = BookmarkItem(a), ib = BookmarkItem(b);
    if (ia && ib) {
        if (ia == ib) return 0;
        // Both items share one RecNoBase, so their stored numbers alone give the order.
        int x = ia->ItemRecNo(), y = ib->ItemRecNo();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return TData::CompareBookmarkRecs(a, b);
}

// ---- fields and reopening ----

void TMemData::Reopen() {
    TData::Reopen();
    // The base reopen changes the rows, so the number cache is dropped, the filter runs again if
    // one is set, and the sort order is restored.
    RecNoCache.clear();
    if (!FilterText.empty()) Refilter();
    if (sortColumns_.Count() > 0) SortItems();
}

void TMemData::InitFields() {
    TData::InitFields();
    // Must follow TData::InitFields, which sets the RecordSize passed on to the block manager.
    blockManager_.RecordSize = RecordSize;
    ParseIndexFieldNames();
}

void TMemData::ClearFields() {
    sortColumns_.Clear();
    TData::ClearFields();
}

// ---- cached updates ----

bool TMemData::HasPendingUpdates() const {
    // True while any queued entry lacks an urApplied result.
    for (TCacheItem* e = CacheHead; e; e = e->NextCacheItem)
        if (e->CachedItem->UpdateResult() != urApplied) return true;
    return false;
}

bool TMemData::HasUnappliedEditsOrDeletes() {
    for (TCacheItem* e = CacheHead; e; e = e->NextCacheItem) {
        uint8_t status = e->CachedItem->ItemStatus();
        // Inserts are ignored: only modified or deleted rows that were not applied count.
        if ((status == isModified || status == isDeleted) && e->CachedItem->UpdateResult() != urApplied)
            return true;
    }
    return false;
}

void TMemData::SetApplyBuffers(void* newBuffer, void* oldBuffer) {
    // Non-null buffers replace the scratch buffers of RecordSize bytes that ApplyCachedUpdates
    // would otherwise allocate for each walk.
    ApplyNewBuffer = newBuffer;
    ApplyOldBuffer = oldBuffer;
}

void TMemData::ResetUpdateResults() {
    if (!CachedUpdates) return;
    // Every queued entry goes back to urNone, so the next apply visits each one again.
    for (TCacheItem* e = CacheHead; e; e = e->NextCacheItem)
        e->CachedItem->SetUpdateResult(urNone);
}

void TMemData::AppendCacheItem(TCacheItem* cacheItem) {
    cacheItem->NextCacheItem = nullptr;
    if (CacheTail)
        CacheTail->NextCacheItem = cacheItem;
    else
        CacheHead = cacheItem;
    CacheTail = cacheItem;
}

TCacheItem* TMemData::UnlinkCacheItem(PRowItem item) {
    TCacheItem* prev = nullptr;
    TCacheItem* e = CacheHead;
    // A linear search from the head. A null result means the row has no pending entry, and the
    // caller deletes a returned entry.
    while (e && e->CachedItem != item) {
        prev = e;
        e = e->NextCacheItem;
    }
    if (!e) return nullptr;
    if (prev)
        prev->NextCacheItem = e->NextCacheItem;
    else
        CacheHead = e->NextCacheItem;
    if (CacheTail == e) CacheTail = prev;
    // Keep a running apply walk off the removed entry.
    if (applying_) {
        if (applyEntry_ == e) applyEntry_ = nullptr;
        if (applyNext_ == e) applyNext_ = e->NextCacheItem;
        if (applyBatch_ == e) applyBatch_ = e->NextCacheItem;
    }
    e->NextCacheItem = nullptr;
    return e;
}

void TMemData::RestoreRollback(PRowItem item) {
    PRowItem rb = item->RollbackItem();
    if (!rb) return;
    TFieldDescs& descs = FieldDescs();
    for (int i = 0; i < descs.Count(); ++i) {
        TFieldDesc* d = descs[i];
        if (!d || d->HasParent() || d->FieldKind == fkCalculated || !IsBlobDataType(d->TypeCode)) continue;
        auto* current = LoadAt<TBlob*>(FieldPtr(item->Record(), d));
        auto* old = LoadAt<TBlob*>(FieldPtr(rb->Record(), d));
        // For a differing blob, the live blob object is kept but takes the old content, and it is
        // placed into the rollback record so the copy below puts it back. The old blob is
        // released, and AddRef balances the release of the live record's objects that follows.
        if (!current || !old || current == old) continue;
        current->AddRef();
        current->SetData(old->GetData());
        StoreAt<TBlob*>(FieldPtr(rb->Record(), d), current);
        old->Release();
    }
    // The direction is measured before the copy: the rollback record against the current content.
    int direction = sortColumns_.Count() > 0 ? CompareRecords(rb->Record(), item->Record()) : 0;
    ReleaseRecordObjects(item->Record());
    blockManager_.CopyRecord(rb, item);
    item->SetRollbackItem(nullptr);
    // The rollback item is freed without releasing its objects, because the live record now owns
    // them.
    ReleaseItem(rb);
    item->SetFilterState(fsNotChecked);
    RecNoCache.clear();
    if (direction != 0) {
        // MoveToSortedPlace works on CurrentItem, so the item is made current only for the move.
        PRowItem saved = CurrentItem;
        CurrentItem = item;
        MoveToSortedPlace(direction);
        CurrentItem = saved;
    }
}

void TMemData::RevertItem(PRowItem item) {
    // Undoes one row's pending change but leaves its cache entry to the caller. Visibility is
    // compared before and after so RecordCount follows what is shown.
    bool wasShown = !IsItemFilteredOut(item);
    switch (item->ItemStatus()) {
    case isUnmodified:
        item->SetUpdateResult(urNone);
        item->SetFilterState(fsNotChecked);
        break;
    case isModified:
        RestoreRollback(item);
        item->SetItemStatus(isUnmodified);
        item->SetUpdateResult(urNone);
        item->SetFilterState(fsNotChecked);
        break;
    case isInserted:
        // An inserted row is freed, and the count drops if it was shown.
        ReleaseRecordObjects(item->Record());
        DeleteItem(item);
        if (wasShown) --RecordCount;
        item = nullptr;
        break;
    case isDeleted:
        item->SetItemStatus(isUnmodified);
        item->SetUpdateResult(urNone);
        item->SetFilterState(fsNotChecked);
        break;
    default:
        break;
    }
    // Counted by what is shown now, whatever VisibleStatuses holds.
    if (item) {
        bool nowShown = !IsItemFilteredOut(item);
        if (nowShown != wasShown) RecordCount += nowShown ? 1 : -1;
        if (!nowShown) item->SetItemRecNo(0);
    }
    RecNoCache.clear();
    NotifyRecordReverted();
}

void TMemData::RevertCurrentRecord() {
    if (!CurrentItem) return;
    TCacheItem* entry = UnlinkCacheItem(CurrentItem);
    // Only a row with a pending entry is reverted, and the entry is unlinked before the revert.
    if (!entry) return;
    RevertItem(CurrentItem);
    delete entry;
    RenumberFrom(nullptr, 2);
}

void TMemData::CancelCachedUpdates() {
    if (!CacheHead) return;
    NotifyCancellingUpdates();
    // Each entry is taken off the head before its row is reverted, and the walk ends with a full
    // recount.
    while (CacheHead) {
        TCacheItem* entry = CacheHead;
        CacheHead = entry->NextCacheItem;
        if (!CacheHead) CacheTail = nullptr;
        RevertItem(entry->CachedItem);
        delete entry;
    }
    CacheTail = nullptr;
    RenumberFrom(nullptr, 2);
}

void TMemData::CommitCachedUpdates() {
    // Pending entries are applied first, for every kind. Afterwards only entries with an urApplied
    // result are removed.
    if (HasPendingUpdates()) ApplyCachedUpdates(ukSetAll);
    bool changed = false;
    TCacheItem* prev = nullptr;
    TCacheItem* e = CacheHead;
    while (e) {
        TCacheItem* next = e->NextCacheItem;
        PRowItem item = e->CachedItem;
        if (item->UpdateResult() != urApplied) {
            prev = e;
            e = next;
            continue;
        }
        if (prev)
            prev->NextCacheItem = next;
        else
            CacheHead = next;
        if (CacheTail == e) CacheTail = prev;
        delete e;
        changed = true;
        // An applied row drops its rollback. A deleted one is freed, and any other becomes
        // unmodified with its filter state reset.
        FreeRollback(item);
        if (item->ItemStatus() == isDeleted) {
            ReleaseRecordObjects(item->Record());
            DeleteItem(item);
        } else {
            item->SetItemStatus(isUnmodified);
            item->SetUpdateResult(urNone);
            item->SetFilterState(fsNotChecked);
        }
        e = next;
    }
    // Statuses changed, so visibility may have: count again.
    if (changed) RenumberFrom(nullptr, 2);
}

void TMemData::ApplyCachedUpdates(uint8_t kinds) {
    if (!CachedUpdates) return;
    // The cursor, flags, generation and FreeData count are saved so the position can be restored
    // and a mid-walk FreeData detected.
    PRowItem saved = CurrentItem;
    bool savedBOF = IsBOFFlag, savedEOF = IsEOFFlag;
    int32_t savedGeneration = ListGeneration;
    int freeCount = freeDataCount_;
    bool renumber = false;
    std::unique_ptr<ScratchBuffer> ownNew, ownOld;
    void* newBuffer = ApplyNewBuffer;
    void* oldBuffer = ApplyOldBuffer;
    if (!newBuffer) {
        ownNew = std::make_unique<ScratchBuffer>(static_cast<size_t>(RecordSize));
        newBuffer = ownNew->p;
    }
    if (!oldBuffer) {
        ownOld = std::make_unique<ScratchBuffer>(static_cast<size_t>(RecordSize));
        oldBuffer = ownOld->p;
    }
    // The flag and cursors are reset on every exit, including thrown errors, so UnlinkCacheItem
    // only adjusts them during a walk.
    struct WalkScope {
        TMemData* self;
        explicit WalkScope(TMemData* s) : self(s) {
            self->applying_ = true;
            self->applyEntry_ = self->applyNext_ = self->applyBatch_ = nullptr;
        }
        ~WalkScope() {
            self->applying_ = false;
            self->applyEntry_ = self->applyNext_ = self->applyBatch_ = nullptr;
        }
    } walk(this);

    // The remembered item is trusted only while it was not freed (nor the record list refilled).
    auto restore = [&] {
        if (!saved) {
            CurrentItem = nullptr;
            IsBOFFlag = savedBOF;
            IsEOFFlag = savedEOF;
        } else if (ListGeneration == savedGeneration && ItemKept(saved)) {
            CurrentItem = saved;
            IsBOFFlag = savedBOF;
            IsEOFFlag = savedEOF;
        } else {
            SetToBegin();
        }
    };

    TCacheItem* entry = CacheHead;
    while (entry) {
        PRowItem item = entry->CachedItem;
        if (item->UpdateResult() == urApplied) {
            entry = entry->NextCacheItem;
            continue;
        }
        applyEntry_ = entry;
        applyNext_ = entry->NextCacheItem;
        ItemToCurrent(item);
        // The handler called by NotifyApplyRecord chooses the result, and without a choice it
        // stays urFail. A kind not selected in kinds also leaves urFail, which is then stored for
        // that entry.
        int action = urFail;
        std::exception_ptr error;
        try {
            bool isLast = entry->NextCacheItem == nullptr;
            switch (item->ItemStatus()) {
            case isModified:
            case isInserted: {
                bool modified = item->ItemStatus() == isModified;
                if ((kinds & (modified ? ukSetModify : ukSetInsert)) == 0) break;
                blockManager_.GetRecord(item, newBuffer);
                // The old buffer holds the rollback copy for a modified row. For an insert, or a
                // modified row without one, it holds the same record.
                PRowItem old = modified && item->RollbackItem() ? item->RollbackItem() : item;
                blockManager_.GetRecord(old, oldBuffer);
                NotifyApplyRecord(modified ? ukModify : ukInsert, action, isLast);
                // If the rows were freed or the entry was unlinked during the handler, nothing is
                // written back.
                if (freeDataCount_ != freeCount || !applyEntry_) break;
                int direction = sortColumns_.Count() > 0 ? CompareRecords(newBuffer, item->Record()) : 0;
                // The new buffer is written back because the handler may have changed it. A
                // changed sort position moves the row and marks the list for renumbering.
                blockManager_.PutRecord(item, newBuffer);
                item->SetFilterState(fsNotChecked);
                if (direction != 0) {
                    CurrentItem = item;
                    MoveToSortedPlace(direction);
                    renumber = true;
                }
                break;
            }
            case isDeleted:
                if ((kinds & ukSetDelete) == 0) break;
                blockManager_.GetRecord(item, newBuffer);
                // Both buffers get the same record for a delete.
                blockManager_.GetRecord(item, oldBuffer);
                NotifyApplyRecord(ukDelete, action, isLast);
                break;
            default:
                MEMDATA_ASSERT(false, "Unmodified record in the cached updates");
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (freeDataCount_ != freeCount || !Active) {
            // The rows went away under the apply step: touch nothing of them.
            if (error) std::rethrow_exception(error);
            return;
        }
        // The result goes on the entry and, unless deferred, on each entry of the preceding
        // deferred batch. Example: A and B deferred, then C applied, marks A, B and C applied.
        if (applyEntry_) applyEntry_->CachedItem->SetUpdateResult(static_cast<uint8_t>(action));
        if (action != urDeferred) {
            TCacheItem* stop = applyEntry_ ? applyEntry_ : applyNext_;
            for (TCacheItem* e = applyBatch_; e && e != stop; e = e->NextCacheItem)
                e->CachedItem->SetUpdateResult(static_cast<uint8_t>(action));
        }
        TCacheItem* next = applyNext_;
        // A retry restarts at the first deferred entry of the batch, or else at the entry itself.
        // A deferral opens a batch if none is open.
        if (action == urRetry) {
            next = applyBatch_ ? applyBatch_ : (applyEntry_ ? applyEntry_ : applyNext_);
            applyBatch_ = nullptr;
        } else if (action == urDeferred) {
            if (!applyBatch_) applyBatch_ = applyEntry_ ? applyEntry_ : applyNext_;
        } else {
            applyBatch_ = nullptr;
        }
        // On an error the cursor goes to the next entry (or is restored), the list is renumbered
        // if needed, and the error is rethrown. Later entries are left unvisited.
        if (error) {
            if (next)
                ItemToCurrent(next->CachedItem);
            else
                restore();
            if (renumber) RenumberFrom(nullptr, 2);
            std::rethrow_exception(error);
        }
        entry = next;
    }
    restore();
    if (renumber) RenumberFrom(nullptr, 2);
    NotifyUpdatesApplied();
}

void TMemData::GetOldRecord(void* buffer) {
    if (!CurrentItem) return;
    if (IsItemFilteredOut(CurrentItem)) {
        GetNextRecord(buffer);
        if (!CurrentItem) return;
    }
    // The old values come from the rollback copy when one exists, and from the current record
    // otherwise. A hidden current row first moves on to the next shown row.
    PRowItem source = CurrentItem->RollbackItem() ? CurrentItem->RollbackItem() : CurrentItem;
    blockManager_.GetRecord(source, buffer);
}
