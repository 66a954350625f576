/*
 * Manages row memory: blocks are taken from malloc, each a packed header followed by items of one
 * item header and RecordSize record bytes, chained newest to oldest. Items not in use sit on the
 * doubly linked FreeItems list. AllocItem pops its head, adding a whole block when the list is
 * empty, and FreeItem pushes an item back or frees its block once the block's last used item goes.
 * Item addresses are computed from RecordSize, so it must not change while blocks exist.
 */
#include "data/memory/BlockManager.h"

#include <cstdlib>

void MemDataAssert(bool condition, const char* message, int line) {
    if (!condition) throw EAssertionFailed(message, "MemData", line);
}

namespace {
// Turns a null from malloc into EOutOfMemory, so callers never see a null block.
void* AllocOrThrow(size_t size) {
    void* p = std::malloc(size);
    if (!p) throw EOutOfMemory("Out of memory");
    return p;
}
} // namespace

TBlockManager::~TBlockManager() {
    FreeAllBlocks();
}

void TBlockManager::AllocBlock(PRowBlock& block, int itemCount) {
    // With the 32-bit headers, 10 items of 40 bytes take 13 + 10 * (40 + 25) = 663 bytes.
    size_t size = RowBlockHeaderSize + static_cast<size_t>(itemCount) * (RecordSize + RowItemHeaderSize);
    block = static_cast<PRowBlock>(AllocOrThrow(size));
    block->SetItemCount(static_cast<uint16_t>(itemCount));
    block->SetUsedCount(static_cast<uint16_t>(itemCount));
    block->SetNewerBlock(nullptr);
    block->SetOlderBlock(NewestBlock);
    if (NewestBlock) NewestBlock->SetNewerBlock(block);
    NewestBlock = block;
}

// Only the block chain is mended; any of its items still on FreeItems must be unlinked first, as
// FreeItem does.
void TBlockManager::FreeBlock(PRowBlock block) {
    PRowBlock newer = block->NewerBlock();
    PRowBlock older = block->OlderBlock();
    if (newer) newer->SetOlderBlock(older);
    if (older) older->SetNewerBlock(newer);
    if (NewestBlock == block) NewestBlock = older;
    std::free(block);
}

void TBlockManager::FreeAllBlocks() {
    while (NewestBlock) {
        PRowBlock older = NewestBlock->OlderBlock();
        std::free(NewestBlock);
        NewestBlock = older;
    }
    // Every free item lived inside a freed block, so the list head would dangle.
    FreeItems = nullptr;
}

void TBlockManager::AddFreeBlock() {
    PRowBlock block;
    AllocBlock(block, ItemsPerBlock);
    for (int i = 0; i < ItemsPerBlock; ++i) {
        PRowItem item = block->Item(i, RecordSize);
        item->SetOwnerBlock(block);
        item->SetItemMarker(ItemMarkerFree);
        item->SetPrevItem(nullptr);
        item->SetNextItem(FreeItems);
        if (FreeItems) FreeItems->SetPrevItem(item);
        FreeItems = item;
    }
    // AllocBlock counted every item as used; AllocItem counts them up again one by one.
    block->SetUsedCount(0);
}

void TBlockManager::AllocItem(PRowItem& item) {
    if (!FreeItems) AddFreeBlock();
    item = FreeItems;
    MEMDATA_ASSERT(item->ItemMarker() == ItemMarkerFree, "Item is not free");
    item->SetItemMarker(ItemMarkerUsed);
    FreeItems = item->NextItem();
    if (FreeItems) FreeItems->SetPrevItem(nullptr);
    // Only the header is reset; the record bytes keep whatever the previous row left there.
    item->SetRollbackItem(nullptr);
    item->SetItemStatus(isUnmodified);
    item->SetUpdateResult(urNone);
    item->SetItemRecNo(0);
    item->SetFilterState(fsNotChecked);
    PRowBlock block = item->OwnerBlock();
    block->SetUsedCount(static_cast<uint16_t>(block->UsedCount() + 1));
}

void TBlockManager::FreeItem(PRowItem item) {
    MEMDATA_ASSERT(item->ItemMarker() == ItemMarkerUsed, "Item is not in use");
    PRowBlock block = item->OwnerBlock();
    // Another item of the block is still used, so this one simply goes back to the head of the
    // free list.
    if (block->UsedCount() != 1) {
        item->SetItemMarker(ItemMarkerFree);
        item->SetPrevItem(nullptr);
        item->SetNextItem(FreeItems);
        if (FreeItems) FreeItems->SetPrevItem(item);
        FreeItems = item;
        block->SetUsedCount(static_cast<uint16_t>(block->UsedCount() - 1));
        return;
    }
    // Last item in use: check the others before touching any list, then drop them all.
    int count = block->ItemCount();
    for (int i = 0; i < count; ++i) {
        PRowItem other = block->Item(i, RecordSize);
        if (other != item) MEMDATA_ASSERT(other->ItemMarker() == ItemMarkerFree, "Block item is not free");
    }
    item->SetItemMarker(ItemMarkerFree);
    // The other items are free, so each is unlinked, moving the head when it is first.
    for (int i = 0; i < count; ++i) {
        PRowItem other = block->Item(i, RecordSize);
        if (other == item) continue;
        PRowItem prev = other->PrevItem();
        PRowItem next = other->NextItem();
        if (prev)
            prev->SetNextItem(next);
        else if (FreeItems == other)
            FreeItems = next;
        if (next) next->SetPrevItem(prev);
    }
    FreeBlock(block);
}

void TBlockManager::PutRecord(PRowItem item, const void* buffer) const {
    // CopyShortBytes needs buffers that do not overlap.
    CopyShortBytes(item->Record(), buffer, static_cast<size_t>(RecordSize));
}

void TBlockManager::GetRecord(PRowItem item, void* buffer) const {
    CopyShortBytes(buffer, item->Record(), static_cast<size_t>(RecordSize));
}

void TBlockManager::CopyRecord(PRowItem source, PRowItem dest) const {
    // memmove allows the source and the destination to be the same item.
    std::memmove(dest->Record(), source->Record(), static_cast<size_t>(RecordSize));
}
