// Navigation of a real TMemDataSet over 2,000 rows, each step checked against a plain vector
// model: record number, Bof/Eof, the current values and the rows held in the buffer ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "tests/data/memory/MemDataSetFixture.h"

namespace {

// One stored row: Id is its 1-based position in storage, so rows[Id - 1] finds it, Key is a
// shuffled permutation of 0..count-1, and Name is unique, so no sort order has ties.
struct NavRow {
    int Id;
    int Key;
    std::string Name;
};

// The seeded generator shuffles the keys, so one seed gives the same rows and the same run. Names
// use k = i * 7919 mod count, and 7919 shares no factor with 2000, so k takes every value once: i
// = 1 gives 1919, so "N01919", and i = 2 gives 1838.
std::vector<NavRow> MakeRows(int count, std::mt19937& rng) {
    std::vector<int> keys(static_cast<size_t>(count));
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), rng);
    std::vector<NavRow> rows;
    for (int i = 0; i < count; ++i) {
        // Unique names in an order of their own.
        int k = static_cast<int>((static_cast<int64_t>(i) * 7919) % count);
        char name[16];
        std::snprintf(name, sizeof name, "N%05d", k);
        rows.push_back({i + 1, keys[static_cast<size_t>(i)], name});
    }
    return rows;
}

class NavigationModel {
public:
    // rows_ is a reference, so the vector given here must outlive the model, which starts in
    // storage order.
    explicit NavigationModel(const std::vector<NavRow>& rows) : rows_(rows) { SetOrder(""); }
    // Ids in the order of the index field names.
    void SetOrder(const std::string& index) {
        // Each call rebuilds the order from storage order. "ID", "" and any other name leave it
        // that way, and because keys and names are unique the unstable std::sort can give only one
        // order.
        order.clear();
        for (const NavRow& r : rows_)
            order.push_back(r.Id);
        auto row = [&](int id) -> const NavRow& { return rows_[static_cast<size_t>(id - 1)]; };
        if (index == "K")
            std::sort(order.begin(), order.end(), [&](int a, int b) { return row(a).Key < row(b).Key; });
        else if (index == "NAME DESC")
            std::sort(order.begin(), order.end(), [&](int a, int b) { return row(a).Name > row(b).Name; });
    }
    // A linear search that returns Count() when the id is absent.
    int IndexOf(int id) const {
        return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
    }
    int Count() const { return static_cast<int>(order.size()); }
    // pos is a 0-based index into order, so the dataset's RecNo is pos + 1.
    const NavRow& Current() const { return rows_[static_cast<size_t>(order[static_cast<size_t>(pos)] - 1)]; }

    std::vector<int> order;
    int pos = 0;
    bool bof = true;
    bool eof = false;

private:
    const std::vector<NavRow>& rows_;
};

// The ASSERTs here return only from this function, so the caller checks HasFatalFailure to stop
// the run.
void CheckStep(TMemDataSet& ds, const NavigationModel& m, const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(m.pos + 1, ds.RecNo());
    ASSERT_EQ(m.bof, ds.Bof());
    ASSERT_EQ(m.eof, ds.Eof());
    const NavRow& row = m.Current();
    ASSERT_EQ(row.Id, ds.FieldByName("ID")->AsInteger());
    ASSERT_EQ(row.Key, ds.FieldByName("K")->AsInteger());
    ASSERT_EQ(row.Name, ds.FieldByName("NAME")->AsString());
    // The ring holds consecutive rows of the current order around the active record.
    int first = m.pos - ds.ActiveRecord();
    // For example, with pos 5 and active record 3, first is 2, so buffer i must hold order[2 + i]
    // with record number 3 + i.
    ASSERT_GE(ds.BufferRecordCount(), 1);
    ASSERT_LE(ds.BufferRecordCount(), ds.BufferCount());
    ASSERT_GE(first, 0);
    ASSERT_LE(first + ds.BufferRecordCount(), m.Count());
    for (int i = 0; i < ds.BufferRecordCount(); ++i) {
        TRecordBuffer buffer = ds.GetBuffer(i);
        ASSERT_EQ(m.order[static_cast<size_t>(first + i)], BufferInt(ds, buffer, 1)) << "buffer " << i;
        // Each buffer carries its record info after the field data, at RecordInfoOffset.
        auto* info = reinterpret_cast<TMemRecordInfo*>(buffer + ds.RecordInfoOffset());
        ASSERT_EQ(first + i + 1, info->RecordNumber) << "buffer " << i;
    }
}

// The seed fixes both the rows and the sequence of operations, so a failing step comes back with
// the same arguments.
void RunNavigation(int bufferCount, unsigned seed) {
    std::mt19937 rng(seed);
    const int count = 2000;
    std::vector<NavRow> rows = MakeRows(count, rng);
    TMemDataSet ds(nullptr);
    ds.SetRecordSet(
        new TRowsData({{"ID", tcInt32}, {"K", tcInt32}, {"NAME", tcString, 10}}, [&](TRowsData& d) {
            for (const NavRow& r : rows)
                d.AddRow([&](void* b) {
                    d.PutField(1, b, true, &r.Id);
                    d.PutField(2, b, true, &r.Key);
                    d.PutField(3, b, true, r.Name.c_str());
                });
        }));
    TDataSource source(nullptr);
    source.SetDataSet(&ds);
    // The buffer link asks the dataset for bufferCount record buffers, and the assertion after
    // Open checks that it got them.
    TBufferLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(bufferCount);
    ds.Open();
    ASSERT_EQ(bufferCount, ds.BufferCount());
    ASSERT_EQ(count, ds.RecordCount());

    NavigationModel m(rows);
    CheckStep(ds, m, "open");
    std::vector<std::pair<TBookmark, int>> bookmarks;
    const char* orders[] = {"K", "NAME DESC", "ID"};
    for (int step = 0; step < 3000; ++step) {
        // Out of 100: First 5, Last 5, Next 25, Prior 25, MoveBy 15, RecNo 8, GetBookmark 5,
        // GotoBookmark 5, Resync 3 and index change 4. While no bookmark is saved, GotoBookmark's
        // share falls to Resync.
        int op = static_cast<int>(rng() % 100);
        std::string what;
        if (op < 5) {
            what = "First";
            ds.First();
            m.pos = 0;
            m.bof = true;
            m.eof = false;
        } else if (op < 10) {
            what = "Last";
            // The model expects Last to set Eof at once, not only after a Next that fails.
            ds.Last();
            m.pos = m.Count() - 1;
            m.bof = false;
            m.eof = true;
        } else if (op < 35) {
            what = "Next";
            ds.Next();
            m.bof = false;
            // Next on the last row does not move and only sets Eof. From any other row it advances
            // and leaves Eof false.
            m.eof = m.pos == m.Count() - 1;
            if (!m.eof) ++m.pos;
        } else if (op < 60) {
            what = "Prior";
            ds.Prior();
            m.eof = false;
            m.bof = m.pos == 0;
            if (!m.bof) --m.pos;
        } else if (op < 75) {
            int distance = static_cast<int>(rng() % 41) - 20;
            // Most distances fall in -20..20. One time in ten the distance is scaled up to as much
            // as ±2000, so it runs past either end.
            if (rng() % 10 == 0) distance *= 100;
            what = "MoveBy " + std::to_string(distance);
            int moved = ds.MoveBy(distance);
            int expected = 0;
            // At Eof a forward move, and at Bof a backward one, moves 0 rows and keeps the flags,
            // as distance 0 does. For example, pos 1995 with distance 10 moves 4 to pos 1999 and
            // sets Eof because 4 < 10. Pos 3 with distance -10 moves -3 and sets Bof because -3 >
            // -10.
            if (distance > 0 && !m.eof) {
                expected = std::min(distance, m.Count() - 1 - m.pos);
                m.pos += expected;
                m.bof = false;
                m.eof = expected < distance;
            } else if (distance < 0 && !m.bof) {
                expected = -std::min(-distance, m.pos);
                m.pos += expected;
                m.eof = false;
                m.bof = expected > distance;
            }
            ASSERT_EQ(expected, moved) << what;
        } else if (op < 83) {
            int recNo = 1 + static_cast<int>(rng() % count);
            what = "RecNo " + std::to_string(recNo);
            ds.SetRecNo(recNo);
            m.pos = recNo - 1;
            m.bof = m.eof = false;
        } else if (op < 88) {
            what = "GetBookmark";
            // The bookmark is saved with the row's Id because the row's position changes with the
            // index order.
            bookmarks.emplace_back(ds.GetBookmark(), m.Current().Id);
        } else if (op < 93 && !bookmarks.empty()) {
            auto& [bookmark, id] = bookmarks[rng() % bookmarks.size()];
            what = "GotoBookmark " + std::to_string(id);
            // A bookmark saved under one index must still be valid after later index changes.
            ASSERT_TRUE(ds.BookmarkValid(bookmark.data()));
            ds.GotoBookmark(bookmark);
            m.pos = m.IndexOf(id);
            m.bof = m.eof = false;
        } else if (op < 96) {
            // Resync reads from where the record set's cursor is: put it on the active record.
            TResyncMode modes[] = {0, rmExact, rmCenter, rmExact | rmCenter};
            // Mode 0 resyncs with neither flag set.
            TResyncMode mode = modes[rng() % 4];
            what = "Resync " + std::to_string(mode);
            ds.UpdateCursorPos();
            ds.Resync(mode);
            // After a resync the model keeps its position and only clears both flags.
            m.bof = m.eof = false;
        } else {
            const char* order = orders[rng() % 3];
            what = std::string("IndexFieldNames ") + order;
            // The Id is read before the order changes, so the model can find where that row lands.
            int id = m.Current().Id;
            ds.SetIndexFieldNames(order);
            m.SetOrder(order);
            m.pos = m.IndexOf(id);
            m.bof = m.eof = false;
        }
        CheckStep(ds, m, std::to_string(step) + " " + what);
        // The run stops at the first failed step, so the trace names that step.
        if (testing::Test::HasFatalFailure()) return;
    }
}

} // namespace

TEST(MemDataSetNavigationTest, MatchesAVectorModelWithOneBuffer) {
    RunNavigation(1, 11);
}

TEST(MemDataSetNavigationTest, MatchesAVectorModelWithTenBuffers) {
    RunNavigation(10, 23);
}

// A record set with no fill function has no rows. When open it sits at both Bof and Eof, with
// RecNo 0 and null fields, and RecordCount is 0 before opening, while open and after closing.
TEST(MemDataSetNavigationTest, EmptyAndClosedDatasets) {
    TMemDataSet ds(nullptr);
    ds.SetRecordSet(new TRowsData({{"ID", tcInt32}}, nullptr));
    EXPECT_EQ(0, ds.RecordCount());
    ds.Open();
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(0, ds.RecNo());
    EXPECT_EQ(0, ds.RecordCount());
    EXPECT_TRUE(ds.FieldByName("ID")->IsNull());
    ds.Close();
    EXPECT_EQ(0, ds.RecordCount());
}
