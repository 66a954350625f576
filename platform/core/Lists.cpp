/*
 * TList keeps untyped pointers in a vector and calls the virtual Notify whenever a non-null item
 * enters or leaves the list. TObjectList overrides Notify to delete an object on lnDeleted when it
 * owns its objects. Delete, Remove, Clear, SetCount and SetItems therefore free owned objects,
 * while Extract hands them back unfreed. TThreadList puts a recursive mutex in front of a private
 * TList. Each LockList must be matched by an UnlockList, and because the mutex is recursive, the
 * same thread may call Add, Remove or Clear while holding it.
 */
#include "platform/core/Lists.h"

#include <algorithm>

TList::~TList() {
    // Descendants that react to Notify clear themselves in their own destructors.
}

void TList::Error(const char* fmt, int data) {
    throw EListError(Format(fmt, {data}));
}

void TList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

int TList::Add(void* item) {
    items_.push_back(item);
    // Notify runs after the push, so the item is already in the list. The result is the new item's
    // index, for example 3 when the list held 3 items.
    if (item) Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // Count itself is a valid index here, which appends: with 3 items, Insert(3, p) is the same as
    // Add(p).
    if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
    items_.insert(items_.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
    CheckIndex(index);
    // The item is taken before the erase so that Notify gets it after it has left the list;
    // TObjectList deletes it only once it is no longer reachable through the list.
    void* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
    int i = IndexOf(item);
    // IndexOf finds the first match, so only the first of several equal pointers is removed.
    if (i >= 0) Delete(i);
    return i;
}

void* TList::Extract(void* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    // This erases directly instead of calling Delete, so lnDeleted never fires and an owning
    // TObjectList does not free the object.
    items_.erase(items_.begin() + i);
    if (item) Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() {
    // Take items out one by one from the end so that Notify sees a consistent list.
    while (!items_.empty())
        Delete(Count() - 1);
    // Clear also gives back the vector's storage, so Capacity drops after it.
    items_.shrink_to_fit();
}

void TList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    // Exchange and Move only rearrange the list; no Notify is sent because nothing enters or
    // leaves it.
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = items_[static_cast<size_t>(curIndex)];
    // newIndex is the item's position after the move: [a,b,c] with Move(0,2) erases a to give
    // [b,c], then inserts it at 2 to give [b,c,a].
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() {
    // Nil entries are dropped without Notify, which matches nil items never being notified on the
    // way in.
    std::erase(items_, nullptr);
}

void TList::Sort(const TListSortCompare& compare) {
    // Items that compare equal keep their relative order.
    std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::First() const {
    // On an empty list both First and Last raise EListError through Items; Last passes -1, which
    // the unsigned check rejects.
    return Items(0);
}
void* TList::Last() const {
    return Items(Count() - 1);
}

void TList::SetCount(int count) {
    if (count < 0) Error("List count out of bounds (%d)", count);
    // Shrinking goes through Delete, so an owning TObjectList frees the dropped objects. Growing
    // pads with nullptr and sends no Notify.
    while (Count() > count)
        Delete(Count() - 1);
    items_.resize(static_cast<size_t>(count), nullptr);
}

void TList::SetCapacity(int capacity) {
    // Capacity may only grow past Count; asking for less than Count raises instead of dropping
    // items.
    if (capacity < Count()) Error("List capacity out of bounds (%d)", capacity);
    items_.reserve(static_cast<size_t>(capacity));
}

void TList::SetItems(int index, void* item) {
    CheckIndex(index);
    void* old = items_[static_cast<size_t>(index)];
    // Storing the same pointer again returns early, so an owning TObjectList does not delete an
    // object that stays in the list.
    if (old == item) return;
    items_[static_cast<size_t>(index)] = item;
    // The old item is reported as deleted before the new one is reported as added.
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

TObjectList::~TObjectList() {
    // Clear runs here, while Notify still dispatches to TObjectList. Once the TList destructor
    // runs, the object is a TList, so an owned object would no longer be freed.
    Clear();
}

void TObjectList::Notify(void* item, TListNotification action) {
    // lnAdded and lnExtracted are ignored, and lnDeleted does nothing when OwnsObjects is false.
    if (ownsObjects_ && action == lnDeleted) delete static_cast<TObject*>(item);
}

void TThreadList::Add(void* item) {
    std::lock_guard guard(lock_);
    // dupAccept adds without searching. With dupIgnore a pointer already present is dropped
    // silently, and with dupError it raises.
    if (Duplicates == dupAccept || list_.IndexOf(item) < 0)
        list_.Add(item);
    else if (Duplicates == dupError)
        throw EListError("Duplicate item in list");
}

void TThreadList::Remove(void* item) {
    std::lock_guard guard(lock_);
    list_.Remove(item);
}

void TThreadList::Clear() {
    std::lock_guard guard(lock_);
    list_.Clear();
}

TList* TThreadList::LockList() {
    // Returns with the lock still held; the caller must call UnlockList on the same thread, even
    // when its own code raises.
    lock_.lock();
    return &list_;
}

void TThreadList::UnlockList() {
    lock_.unlock();
}
