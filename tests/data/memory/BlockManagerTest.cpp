/*
 * Tests for two allocators, run under gtest: the row-item block manager and the string heap. Each
 * has a helper that walks every block and free list and checks links, markers, counts and
 * reference words against a set the test keeps. Fixed cases pin the byte layout and size rules.
 * Seeded random soaks then run thousands of mixed operations, calling the helper at intervals and
 * again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "data/memory/BlockManager.h"
#include "data/memory/StringHeap.h"

namespace {

// Counts by following OlderBlock from NewestBlock, so it only sees blocks still linked into the
// chain.
int CountBlocks(const TBlockManager& m) {
    int n = 0;
    for (PRowBlock b = m.NewestBlock; b; b = b->OlderBlock())
        ++n;
    return n;
}

// Walks blocks and the free list and checks every link, marker and count against each other.
void CheckBlockManager(const TBlockManager& m, const std::set<PRowItem>& used) {
    std::set<PRowItem> seenFree;
    std::map<PRowBlock, int> freeInBlock;
    PRowItem prev = nullptr;
    // Each free item must point back to the one before it, carry the free marker and appear once;
    // a repeat means the list loops.
    for (PRowItem i = m.FreeItems; i; i = i->NextItem()) {
        ASSERT_EQ(i->PrevItem(), prev);
        ASSERT_EQ(i->ItemMarker(), ItemMarkerFree);
        ASSERT_TRUE(seenFree.insert(i).second) << "free list cycles";
        // Free items are tallied per owner block so each block's free count can be compared with
        // its unused slots below.
        ++freeInBlock[i->OwnerBlock()];
        prev = i;
    }
    std::set<PRowItem> allItems;
    PRowBlock newer = nullptr;
    for (PRowBlock b = m.NewestBlock; b; b = b->OlderBlock()) {
        // Blocks are walked newest to oldest, so each block's NewerBlock must be the block visited
        // just before it.
        ASSERT_EQ(b->NewerBlock(), newer);
        int usedHere = 0;
        for (int k = 0; k < b->ItemCount(); ++k) {
            PRowItem item = b->Item(k, m.RecordSize);
            ASSERT_EQ(item->OwnerBlock(), b);
            allItems.insert(item);
            if (item->ItemMarker() == ItemMarkerUsed) {
                ++usedHere;
                ASSERT_TRUE(used.count(item));
            } else {
                ASSERT_EQ(item->ItemMarker(), ItemMarkerFree);
                ASSERT_TRUE(seenFree.count(item)) << "free item missing from the free list";
            }
        }
        ASSERT_EQ(b->UsedCount(), usedHere);
        // A block with no items in use should already have been released by FreeItem, so reaching
        // one here is a failure.
        ASSERT_GT(usedHere, 0) << "a block without items in use must have been released";
        ASSERT_EQ(freeInBlock[b], b->ItemCount() - usedHere);
        newer = b;
    }
    // Every item the test holds, and every free-list item, must lie in a block still in the chain.
    for (PRowItem i : used)
        ASSERT_TRUE(allItems.count(i));
    for (PRowItem i : seenFree)
        ASSERT_TRUE(allItems.count(i)) << "free list holds an item of a released block";
}

} // namespace

// On a 64-bit build the headers are 21 and 41 bytes, so with 7-byte records item 2 starts at 21 +
// 2 × 48 = 117 bytes from the block.
TEST(BlockManagerTest, HeaderLayoutAndItemAddresses) {
    // 13 and 25 bytes where pointers take 4.
    const size_t blockHeader = 5 + 2 * sizeof(void*), itemHeader = 9 + 4 * sizeof(void*);
    EXPECT_EQ(sizeof(TRowBlockHeader), blockHeader);
    EXPECT_EQ(sizeof(TRowItemHeader), itemHeader);
    TBlockManager m;
    m.RecordSize = 7;
    PRowBlock block;
    // AllocBlock hands out all three items at once, as the used count of 3 shows.
    m.AllocBlock(block, 3);
    EXPECT_EQ(block->ItemCount(), 3);
    EXPECT_EQ(block->UsedCount(), 3);
    auto* base = reinterpret_cast<uint8_t*>(block);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(block->Item(2, 7)), base + blockHeader + 2 * (itemHeader + 7));
    PRowItem item = block->Item(1, 7);
    EXPECT_EQ(m.GetRecordPtr(item), reinterpret_cast<uint8_t*>(item) + itemHeader);
    // Members sit at their byte offsets, unaligned: the record number after the four links and
    // two status bytes, the marker after it.
    item->SetItemRecNo(0x11223344);
    item->SetItemMarker(ItemMarkerUsed);
    auto* raw = reinterpret_cast<uint8_t*>(item);
    const size_t recNo = 4 * sizeof(void*) + 2;
    // The low byte 0x44 at the lowest address and 0x11 three bytes on assume a little-endian
    // target.
    EXPECT_EQ(raw[recNo], 0x44);
    EXPECT_EQ(raw[recNo + 3], 0x11);
    EXPECT_EQ(raw[recNo + 4], 0xEE);
    m.FreeBlock(block);
    EXPECT_EQ(m.NewestBlock, nullptr);
}

// With 5-byte records one block holds ten items: after ten allocations the free list is empty, so
// the eleventh must start a second block.
TEST(BlockManagerTest, EleventhItemOpensSecondBlock) {
    TBlockManager m;
    m.RecordSize = 5;
    std::set<PRowItem> used;
    for (int i = 0; i < 10; ++i) {
        PRowItem item;
        m.AllocItem(item);
        EXPECT_EQ(item->ItemMarker(), ItemMarkerUsed);
        EXPECT_EQ(item->UpdateResult(), urNone);
        EXPECT_EQ(item->RollbackItem(), nullptr);
        used.insert(item);
    }
    EXPECT_EQ(CountBlocks(m), 1);
    EXPECT_EQ(m.FreeItems, nullptr);
    PRowItem eleventh;
    m.AllocItem(eleventh);
    used.insert(eleventh);
    EXPECT_EQ(CountBlocks(m), 2);
    for (PRowItem i : used)
        if (i != eleventh) {
            EXPECT_NE(i->OwnerBlock(), eleventh->OwnerBlock());
        }
    CheckBlockManager(m, used);
}

// Twelve items fill one block of ten and start a second. Freeing the first block's ten in a
// shuffled order must release that block every time. The fixed seed makes the twenty orders
// repeatable.
TEST(BlockManagerTest, BlockReleasedWhateverOrderItemsAreFreed) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        TBlockManager m;
        m.RecordSize = 3;
        std::vector<PRowItem> items(12);
        for (auto& i : items)
            m.AllocItem(i);
        ASSERT_EQ(CountBlocks(m), 2);
        PRowBlock first = items[0]->OwnerBlock();
        std::vector<PRowItem> firstBlock;
        std::set<PRowItem> rest;
        for (PRowItem i : items)
            (i->OwnerBlock() == first ? firstBlock.push_back(i) : (void)rest.insert(i));
        ASSERT_EQ(firstBlock.size(), 10u);
        std::shuffle(firstBlock.begin(), firstBlock.end(), rng);
        for (PRowItem i : firstBlock)
            m.FreeItem(i);
        EXPECT_EQ(CountBlocks(m), 1);
        CheckBlockManager(m, rest);
    }
}

TEST(BlockManagerTest, MarkerChecksRaiseAssertions) {
    TBlockManager m;
    m.RecordSize = 1;
    PRowItem a, b;
    m.AllocItem(a);
    // The second item keeps the block alive, so the second FreeItem of a meets a free marker and
    // not a released block.
    m.AllocItem(b);
    m.FreeItem(a);
    EXPECT_THROW(m.FreeItem(a), EAssertionFailed);
}

TEST(BlockManagerTest, RandomSoakKeepsInvariants) {
    std::mt19937 rng(12345);
    TBlockManager m;
    m.RecordSize = 9;
    std::vector<PRowItem> live;
    for (int step = 0; step < 3000; ++step) {
        // Allocating 55% of the time lets the live set grow, so blocks fill, empty and get
        // released throughout the run.
        if (live.empty() || rng() % 100 < 55) {
            PRowItem item;
            m.AllocItem(item);
            // Each record is filled with one tag byte; reading back a record whose bytes differ
            // would show a neighbour writing over it.
            uint8_t tag = static_cast<uint8_t>(step);
            std::vector<uint8_t> rec(9, tag);
            m.PutRecord(item, rec.data());
            live.push_back(item);
        } else {
            size_t k = rng() % live.size();
            std::vector<uint8_t> rec(9);
            m.GetRecord(live[k], rec.data());
            ASSERT_TRUE(std::all_of(rec.begin(), rec.end(), [&](uint8_t c) { return c == rec[0]; }));
            m.FreeItem(live[k]);
            live.erase(live.begin() + static_cast<long>(k));
        }
        // The full check walks every item, so it runs only every 97 steps to keep the soak fast.
        if (step % 97 == 0) CheckBlockManager(m, std::set<PRowItem>(live.begin(), live.end()));
    }
    CheckBlockManager(m, std::set<PRowItem>(live.begin(), live.end()));
    for (PRowItem i : live)
        m.FreeItem(i);
    EXPECT_EQ(m.NewestBlock, nullptr);
    EXPECT_EQ(m.FreeItems, nullptr);
}

// ---- string heap ----

namespace {

// Walks every heap block buffer by buffer and every free list, and checks they agree.
void CheckHeap(const TStringHeap& heap, const std::map<void*, int>& holders) {
    std::set<void*> onLists;
    for (int k = 1; k <= TStringHeap::SmallClassCount; ++k) {
        // Free buffers of class k are chained through a pointer stored in their first bytes; each
        // must hold a size that rounds up to k × 8.
        for (void* b = heap.SmallTab(k); b; b = LoadUnaligned<void*>(b, 0)) {
            ASSERT_EQ(TStringHeap::RefWord(b), TStringHeap::RefFree);
            ASSERT_EQ(static_cast<int>((TStringHeap::RecordedSize(b) + 7) / 8), k);
            ASSERT_TRUE(onLists.insert(b).second) << "buffer twice on the free lists";
        }
    }
    std::set<void*> walked;
    bool newest = true;
    for (auto* block = static_cast<uint8_t*>(heap.CurrentBlock()); block;
         block = LoadUnaligned<uint8_t*>(block, 0)) {
        // Only the newest block is partly used; it is filled up to BlockUsable minus BlockFree,
        // while older blocks count as full.
        int end = newest ? TStringHeap::BlockUsable - heap.BlockFree() : TStringHeap::BlockUsable;
        int offset = 0;
        // Each buffer has a 6-byte header before it, and the smallest buffer is 8 bytes, so fewer
        // than 14 bytes left cannot hold another.
        while (offset + 14 <= end) {
            uint8_t* buffer = block + TStringHeap::BlockLinkSize + offset + 6;
            uint32_t size = TStringHeap::RecordedSize(buffer);
            uint16_t ref = TStringHeap::RefWord(buffer);
            ASSERT_TRUE(size >= 8 && size <= 2000 && size % 8 == 0) << size;
            ASSERT_GE(ref, TStringHeap::RefFree);
            if (ref == TStringHeap::RefFree) {
                ASSERT_TRUE(onLists.count(buffer)) << "free buffer lost";
            } else {
                // A buffer in use holds RefOne for its first holder plus one for each added
                // reference, so the holder count is ref − RefOne + 1.
                ASSERT_EQ(ref - TStringHeap::RefOne + 1, holders.at(buffer));
            }
            walked.insert(buffer);
            offset += 6 + static_cast<int>(size);
        }
        ASSERT_LE(offset, end);
        if (!newest) {
            // An older block must not end in a gap of 14 bytes or more, because such a gap could
            // have been handed out as a buffer.
            ASSERT_LT(end - offset, 14) << "block ends in a usable gap";
        }
        newest = false;
    }
    for (void* b : onLists)
        ASSERT_TRUE(walked.count(b));
    for (auto& [b, n] : holders)
        if (TStringHeap::RecordedSize(b) <= 2000) {
            ASSERT_TRUE(walked.count(b));
        }
}

} // namespace

TEST(StringHeapTest, SizeClassesAndLargeBuffers) {
    TStringHeap heap;
    EXPECT_EQ(heap.NewBuf(0), nullptr);
    EXPECT_TRUE(heap.HeapEmpty());
    struct Case {
        int size;
        uint32_t recorded;
    } cases[] = {{1, 8}, {8, 8}, {9, 16}, {2000, 2000}};
    for (const auto& c : cases) {
        void* b = heap.NewBuf(c.size);
        EXPECT_EQ(TStringHeap::RecordedSize(b), c.recorded) << c.size;
        EXPECT_EQ(TStringHeap::RefWord(b), TStringHeap::RefOne);
        heap.DisposeBuf(b);
        EXPECT_EQ(heap.SmallTab(static_cast<int>(c.recorded / 8)), b) << "reused by size class";
    }
    EXPECT_FALSE(heap.HasLargeBuffers());
    // 2001 bytes is past the largest size class, so the buffer is recorded at its exact size and
    // counted as large.
    void* large = heap.NewBuf(2001);
    EXPECT_TRUE(heap.HasLargeBuffers());
    EXPECT_EQ(TStringHeap::RecordedSize(large), 2001u);
    heap.DisposeBuf(large);
    EXPECT_TRUE(TStringHeap::IsSmallSize(250));
    EXPECT_FALSE(TStringHeap::IsSmallSize(251));
}

TEST(StringHeapTest, ReferenceWordCountsHolders) {
    TStringHeap heap;
    void* b = heap.NewBuf(10);
    heap.AddRefStr(b);
    // RefOne is 101 here, so one added reference gives 102. The first dispose only drops the
    // count, and the second puts the 16-byte buffer on list 2.
    EXPECT_EQ(TStringHeap::RefWord(b), 102);
    heap.DisposeBuf(b);
    EXPECT_EQ(TStringHeap::RefWord(b), 101);
    EXPECT_EQ(heap.SmallTab(2), nullptr);
    heap.DisposeBuf(b);
    EXPECT_EQ(heap.SmallTab(2), b);
    try {
        heap.DisposeBuf(b);
        FAIL() << "third dispose must fail";
    } catch (const EAssertionFailed& e) {
        EXPECT_NE(e.Message().find("DisposeBuf failed"), AnsiString::npos) << e.Message();
    }
    // Both calls on an already-free buffer raise, while null is accepted by either.
    EXPECT_THROW(heap.AddRefStr(b), EAssertionFailed);
    heap.AddRefStr(nullptr);
    heap.DisposeBuf(nullptr);
}

TEST(StringHeapTest, AllocStrTrimsAndTerminates) {
    TStringHeap heap;
    char* s = heap.AllocStr("ab  ", true);
    EXPECT_STREQ(s, "ab");
    EXPECT_EQ(TStringHeap::RecordedSize(s), 8u);
    // A length limit of 0 gives an empty string, and a limit of 3 cuts "hello" to "hel".
    char* z = heap.AllocStr("abc", false, 0);
    EXPECT_STREQ(z, "");
    EXPECT_EQ(heap.AllocStr(nullptr), nullptr);
    wchar_t* w = heap.AllocWideStr(L"\u4e2d\u6587 ", true);
    EXPECT_STREQ(w, L"\u4e2d\u6587");
    char* cut = heap.AllocStr("hello", false, 3);
    EXPECT_STREQ(cut, "hel");
}

TEST(StringHeapTest, ClearStartsFreshBlockAndIgnoresUnusedHeap) {
    TStringHeap heap;
    heap.Clear();
    EXPECT_EQ(heap.CurrentBlock(), nullptr);
    void* a = heap.NewBuf(100);
    ASSERT_NE(a, nullptr);
    heap.Clear();
    EXPECT_TRUE(heap.HeapEmpty());
    EXPECT_EQ(heap.CurrentBlock(), nullptr);
    for (int k = 1; k <= 250; ++k)
        EXPECT_EQ(heap.SmallTab(k), nullptr);
    void* b = heap.NewBuf(8);
    // The first buffer of a fresh block takes 6 + 8 = 14 bytes and starts just after the block
    // link and its own header.
    EXPECT_EQ(heap.BlockFree(), TStringHeap::BlockUsable - 14);
    EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(heap.CurrentBlock()) + TStringHeap::BlockLinkSize + 6);
}

TEST(StringHeapTest, BlockRestBecomesFreeBufferAndSliversAreAbsorbed) {
    TStringHeap heap;
    std::map<void*, int> holders;
    // 8 buffers of 2000 bytes use 8 x 2006 = 16048 bytes; 332 remain (328 in a 64-bit build),
    // too few for another.
    for (int i = 0; i < 8; ++i)
        holders[heap.NewBuf(2000)] = 1;
    const int rest = TStringHeap::BlockUsable - 8 * 2006;
    EXPECT_EQ(heap.BlockFree(), rest);
    holders[heap.NewBuf(2000)] = 1;
    // The rest, 332 bytes in a 32-bit build, is too small for a 2006-byte request and becomes a
    // free buffer: (332 − 6) ÷ 8 = 40, so class 40 holds a 320-byte buffer.
    int r = (rest - 6) / 8;
    ASSERT_NE(heap.SmallTab(r), nullptr);
    EXPECT_EQ(TStringHeap::RecordedSize(heap.SmallTab(r)), static_cast<uint32_t>(8 * r));
    CheckHeap(heap, holders);
    // Fill a fresh heap so that a request leaves fewer than 14 bytes: the rest joins that buffer.
    TStringHeap h2;
    std::map<void*, int> h2holders;
    for (int i = 0; i < 8; ++i)
        h2holders[h2.NewBuf(2000)] = 1;
    void* last = h2.NewBuf(320); // 332 - 326 = 6 bytes left
    h2holders[last] = 1;
    EXPECT_EQ(TStringHeap::RecordedSize(last), 320u);
    // With fewer than 14 bytes left the block counts as full, so the next block is already fresh
    // and BlockFree is the whole usable size.
    EXPECT_EQ(h2.BlockFree(), TStringHeap::BlockUsable) << "a new block was started at once";
    CheckHeap(h2, h2holders);
}

TEST(StringHeapTest, RandomSoakKeepsHeapConsistent) {
    std::mt19937 rng(99);
    TStringHeap heap;
    std::map<void*, int> holders;
    std::vector<void*> live;
    for (int step = 0; step < 4000; ++step) {
        int op = static_cast<int>(rng() % 10);
        if (live.empty() || op < 5) {
            // About one request in eight is 1800 to 2199 bytes, so some land above 2000 and take
            // the large-buffer path.
            int size =
                rng() % 8 == 0 ? 1800 + static_cast<int>(rng() % 400) : 1 + static_cast<int>(rng() % 120);
            void* b = heap.NewBuf(size);
            // Writing every requested byte means an overrun would corrupt a neighbour's header and
            // fail the next CheckHeap.
            std::memset(b, 0x5A, static_cast<size_t>(size));
            holders[b] = 1;
            live.push_back(b);
        } else if (op < 7) {
            void* b = live[rng() % live.size()];
            heap.AddRefStr(b);
            ++holders[b];
        } else {
            size_t k = rng() % live.size();
            void* b = live[k];
            heap.DisposeBuf(b);
            // A holder entry and its live slot go away only when the last reference is disposed,
            // matching when the heap frees the buffer.
            if (--holders[b] == 0) {
                holders.erase(b);
                live.erase(live.begin() + static_cast<long>(k));
            }
        }
        if (step % 101 == 0) {
            CheckHeap(heap, holders);
            // An ASSERT inside CheckHeap returns only from that helper, so the test must stop here
            // itself once a fatal failure is recorded.
            if (HasFatalFailure()) return;
        }
    }
    CheckHeap(heap, holders);
    for (void* b : live)
        while (holders[b]-- > 0)
            heap.DisposeBuf(b);
    heap.Clear();
    EXPECT_FALSE(heap.HasLargeBuffers());
}
