/*
 * Keeps named painters in a list sorted by AnsiCompareStr, with names unique under a
 * case-insensitive SameText match. After each registration or removal it tells every attached
 * IcxPainterRegistryListener, passing the painter concerned. CreateStylePainterRegistry makes the
 * one process-wide registry and FreeStylePainterRegistry destroys it; GetStylePainterRegistry
 * returns nullptr outside that span.
 */
#include "ui/core/PainterRegistry.h"

#include <algorithm>

namespace {
std::unique_ptr<TcxExtendedStylePainters> registry;
}

int TcxExtendedStylePainters::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name, name)) return i;
    return -1;
}

void TcxExtendedStylePainters::NotifyListeners(TcxCustomLookAndFeelPainterClass painter) {
    // From the last to the first; a listener may leave while it is told.
    for (int i = static_cast<int>(listeners_.size()) - 1; i >= 0; --i) {
        // If listeners detached during the loop, an index past the new end is skipped rather than
        // read.
        if (i >= static_cast<int>(listeners_.size())) continue;
        listeners_[i]->PainterListChanged(painter);
    }
}

bool TcxExtendedStylePainters::Register(const AnsiString& name, TcxCustomLookAndFeelPainterClass painter,
                                        std::unique_ptr<TObject>&& data) {
    // A name already present, in any letter case, is refused with false, and no listener is told.
    if (IndexOfName(name) >= 0) return false;
    // The new entry goes after every name that does not sort after it, as a stable sort of the
    // list with it appended would put it: a locale comparison is a system call, a handful a name.
    int low = 0, high = Count();
    // Upper-bound binary search. With names A and C, inserting B gives middle 1 (C sorts after B,
    // so high becomes 1), then middle 0 (low becomes 1), and B goes in at index 1.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (AnsiCompareStr(Items(middle)->Name, name) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    Insert(low, new TcxExtendedStylePainterInfo(name, painter, std::move(data)));
    NotifyListeners(painter);
    return true;
}

bool TcxExtendedStylePainters::Unregister(const AnsiString& name) {
    int index = IndexOfName(name);
    if (index < 0) return false;
    // The entry is held until return, so its Painter can still be passed to listeners after it
    // leaves the list; it is then freed.
    std::unique_ptr<TcxExtendedStylePainterInfo> entry(Items(index));
    Delete(index);
    NotifyListeners(entry->Painter);
    return true;
}

bool TcxExtendedStylePainters::FindPainterOfName(const AnsiString& name,
                                                 TcxCustomLookAndFeelPainterClass& painter) const {
    int index = IndexOfName(name);
    if (index >= 0) painter = Items(index)->Painter;
    return index >= 0;
}

bool TcxExtendedStylePainters::FindNameOfPainter(TcxCustomLookAndFeelPainterClass painter,
                                                 AnsiString& name) const {
    // Returns the first entry with that painter. On a miss, name is left empty.
    name.clear();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Painter == painter) {
            name = Items(i)->Name;
            return true;
        }
    return false;
}

bool TcxExtendedStylePainters::FindDataOfPainter(TcxCustomLookAndFeelPainterClass painter,
                                                 TObject*& data) const {
    // The data stays owned by its entry and lives only until that name is unregistered or the
    // registry is freed. On a miss it is nullptr.
    data = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Painter == painter) {
            data = Items(i)->Data.get();
            return true;
        }
    return false;
}

void TcxExtendedStylePainters::AttachListener(IcxPainterRegistryListener* listener) {
    // Null and already attached listeners are ignored, so each listener is told once per change.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TcxExtendedStylePainters::RemoveListener(IcxPainterRegistryListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

TcxExtendedStylePainters* GetStylePainterRegistry() {
    return registry.get();
}

void CreateStylePainterRegistry() {
    // A second call keeps the existing registry and its entries.
    if (!registry) registry = std::make_unique<TcxExtendedStylePainters>();
}

void FreeStylePainterRegistry() {
    registry.reset();
}
