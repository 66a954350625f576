/*
 * Tests the sorting of an in-memory dataset: how IndexFieldNames is parsed into sort columns, the
 * order the row list takes after SetIndexFieldNames, and the value comparers used for key
 * matching. Most order tests fill a TTestMemData through StoreRow, sort it, walk the linked rows
 * from FirstItem and check them against CompareRecords, the dataset's own comparison of two
 * records. The list is therefore judged by that comparison rather than by fixed expectations,
 * except in small cases that spell out an exact order. Random input comes from a seeded
 * std::mt19937, so every run sees the same rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/core/Win.h"
#include "tests/data/memory/MemDataTestFixture.h"

namespace {
// Eight columns, one for each kind of key the sort handles: 32- and 16-bit integers, short, wide
// and external text, a date-time and a float, plus a name with a blank in it to exercise bracketed
// names.
std::vector<FieldSpec> SortFields() {
    return {{"ID", tcInt32},          {"NAME", tcString, 12},
            {"NUM", tcInt32},         {"WNAME", tcWideString, 12},
            {"EXT", tcExtString, 12}, {"Order Date", tcDateTime},
            {"AMOUNT", tcFloat},      {"SMALL", tcInt16}};
}

// Builds 0 to 5 pieces, so empty texts appear often. Mixing both cases of letters, non-ASCII
// pieces, a blank and a dash makes the case-sensitive, case-insensitive and binary orders
// disagree.
std::string RandomText(std::mt19937& rng) {
    static const char* const pieces[] = {"a", "A", "b", "B", "c", "C", "z", "Z", "中", "文", " ", "-"};
    int length = std::uniform_int_distribution<int>(0, 5)(rng);
    std::string s;
    for (int i = 0; i < length; ++i)
        s += pieces[std::uniform_int_distribution<int>(0, 11)(rng)];
    return s;
}

// ID is always the row index i, so it is unique. Every other column is null when the 0..19 draw is
// 0, a chance of 1 in 20. Narrow ranges give many equal keys, so later columns and ties get
// exercised: NUM lies in -50..50 and AMOUNT moves in quarter steps over -250..250. Braced lists
// are evaluated left to right, so the draws happen in a fixed order and a seed always yields the
// same rows.
void FillRandom(TMemData& data, int count, unsigned seed) {
    std::mt19937 rng(seed);
    auto maybeNull = [&](TestValue v) {
        return std::uniform_int_distribution<int>(0, 19)(rng) == 0 ? TestValue::Null() : v;
    };
    for (int i = 0; i < count; ++i) {
        std::string text = RandomText(rng);
        StoreRow(data,
                 {I(i), maybeNull(S(text)), maybeNull(I(std::uniform_int_distribution<int>(-50, 50)(rng))),
                  maybeNull(W(AnsiToWide(RandomText(rng)))), maybeNull(S(RandomText(rng))),
                  maybeNull(F(40000 + std::uniform_int_distribution<int>(0, 500)(rng) / 7.0)),
                  maybeNull(F(std::uniform_int_distribution<int>(-1000, 1000)(rng) / 4.0)),
                  maybeNull(I(std::uniform_int_distribution<int>(-300, 300)(rng)))});
    }
}

// Collects the records in list order by following NextItem from FirstItem; the tests sort and
// compare these pointers.
std::vector<void*> ListRecords(TMemData& data) {
    std::vector<void*> records;
    for (PRowItem item = data.FirstItem; item; item = item->NextItem())
        records.push_back(item->Record());
    return records;
}

// The expected result of parsing one column: the field name as the field desc holds it, the
// direction and the text comparison mode.
struct SortColumnExpect {
    const char* Name;
    bool Descending;
    TSortType Type;
};
} // namespace

// Blank text gives no columns. Both ';' and ',' separate, and empty entries are skipped. Names
// match case-insensitively ("name" finds NAME) and may be bracketed or quoted. Modifiers come in
// any case and order, and a column with none compares case-sensitively and ascending.
TEST(SortParseTest, IndexFieldNamesGiveTheirColumns) {
    struct Case {
        const char* Text;
        std::vector<SortColumnExpect> Columns;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"NAME;ID DESC", {{"NAME", false, stCaseSensitive}, {"ID", true, stCaseSensitive}}},
        {"name CIS, [Order Date] DESC BIN",
         {{"NAME", false, stCaseInsensitive}, {"Order Date", true, stBinary}}},
        {";;NUM bin asc", {{"NUM", false, stBinary}}},
        {"'EXT' cs;;", {{"EXT", false, stCaseSensitive}}},
        {"AMOUNT Desc Cis", {{"AMOUNT", true, stCaseInsensitive}}},
    };
    TTestMemData data(SortFields());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // IndexFieldNames is assigned directly and parsed with ParseIndexFieldNames, so only the
        // column list is checked; no data is opened or sorted.
        data.IndexFieldNames = c.Text;
        data.ParseIndexFieldNames();
        ASSERT_EQ(data.SortColumns().Count(), static_cast<int>(c.Columns.size()));
        for (size_t i = 0; i < c.Columns.size(); ++i) {
            TSortColumn* col = data.SortColumns().GetItem(static_cast<int>(i));
            EXPECT_EQ(col->ColumnDesc->FieldName, c.Columns[i].Name);
            EXPECT_EQ(col->IsDescending != 0, c.Columns[i].Descending);
            EXPECT_EQ(col->ColumnSortType, c.Columns[i].Type);
        }
    }
}

TEST(SortParseTest, MalformedIndexFieldNamesRaiseAndKeepTheColumnsSoFar) {
    struct Case {
        const char* Text;
        const char* Message;
        // ColumnsLeft counts the columns that a failed parse leaves behind, those completed before
        // the bad token. For example, "ID NAME" keeps ID and then fails on NAME, where a modifier
        // or separator was expected. "[Order  Date]" shows that the two blanks inside brackets are
        // not collapsed.
        int ColumnsLeft;
    } cases[] = {
        {"NAME DESC ASC", "Invalid IndexFieldNames format!", 1},
        {"NAME CIS CS", "Invalid IndexFieldNames format!", 1},
        {"NAME BIN BIN", "Invalid IndexFieldNames format!", 1},
        {"NAME UP", "Invalid IndexFieldNames format!", 1},
        {"NAME DESC = 1", "Invalid IndexFieldNames format!", 1},
        {"ID; OR", "Invalid IndexFieldNames format!", 1},
        {"NULL", "Invalid IndexFieldNames format!", 0},
        {"12", "Invalid IndexFieldNames format!", 0},
        {"(NAME)", "Invalid IndexFieldNames format!", 0},
        {"ID NAME", "Invalid IndexFieldNames format!", 1},
        {"ID;MISSING", "Field MISSING not found", 1},
        {"[Order  Date]", "Field Order  Date not found", 0},
    };
    TTestMemData data(SortFields());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        data.IndexFieldNames = c.Text;
        try {
            data.ParseIndexFieldNames();
            ADD_FAILURE() << "no error";
        } catch (const EAssertionFailed&) {
            ADD_FAILURE() << "assertion";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Checked whether or not the parse threw.
        EXPECT_EQ(data.SortColumns().Count(), c.ColumnsLeft);
    }
}

// OR is read as a keyword unless it is bracketed; the bracketed form finds the field and still
// takes DESC.
TEST(SortParseTest, KeywordNamesNeedBrackets) {
    TTestMemData data({{"OR", tcInt32}, {"ID", tcInt32}});
    data.IndexFieldNames = "[OR] DESC";
    data.ParseIndexFieldNames();
    ASSERT_EQ(data.SortColumns().Count(), 1);
    EXPECT_TRUE(data.SortColumns().GetItem(0)->IsDescending);
    data.IndexFieldNames = "OR";
    EXPECT_THROW(data.ParseIndexFieldNames(), Exception);
}

// 10,000 random rows: the list order must equal std::sort of the same rows through the same
// record comparison (equal keys may come in any order).
TEST(SortTest, RandomRowsSortLikeStdSortWithTheSameComparison) {
    TTestMemData data(SortFields());
    data.Open();
    FillRandom(data, 10000, 42);
    const char* orders[] = {
        "NAME",         "NAME CIS",       "NAME BIN", "NAME DESC",       "NUM;NAME DESC CIS",
        "WNAME CIS;ID", "WNAME BIN DESC", "EXT DESC", "AMOUNT DESC,NUM", "NUM DESC;EXT CIS",
        "[Order Date]", "ID DESC",        "NUM",      "NUM DESC",        "SMALL DESC",
        "SMALL"};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        data.SetIndexFieldNames(order);
        std::vector<void*> actual = ListRecords(data);
        ASSERT_EQ(actual.size(), 10000u);
        // expected is first sorted by address so that std::unique can prove each record appears
        // exactly once. It is then re-sorted with CompareRecords, which std::sort needs to be a
        // strict weak order.
        std::vector<void*> expected = actual;
        std::sort(expected.begin(), expected.end());
        std::vector<void*> unique = expected;
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        ASSERT_EQ(unique.size(), 10000u) << "rows lost or doubled";
        std::sort(expected.begin(), expected.end(),
                  [&](void* a, void* b) { return data.CompareRecords(a, b) < 0; });
        int mismatches = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            if (data.CompareRecords(actual[i], expected[i]) != 0) ++mismatches;
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(data.GetRecordCount(), 10000);
        // SetRecNo addresses the sorted list: record 1 is its head and 10000 its tail.
        data.SetRecNo(1);
        EXPECT_EQ(data.CurrentItem->Record(), actual.front());
        data.SetRecNo(10000);
        EXPECT_EQ(data.CurrentItem->Record(), actual.back());
    }
}

// Numbers at the ends of their ranges, both zeros and nulls: the order must match the record
// comparison, ties broken by the later column.
TEST(SortTest, ExtremeNumbersAndZerosSortLikeTheRecordComparison) {
    TTestMemData data({{"ID", tcInt32}, {"AMOUNT", tcFloat}, {"BIG", tcInt64}});
    data.Open();
    const double inf = std::numeric_limits<double>::infinity();
    const double doubles[] = {0.0,   -0.0, 1.5,     -1.5, inf, -inf, std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min(), 1e-300, -1e300};
    const int64_t bigs[] = {0, -1, 1, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1, int64_t(1) << 53};
    int id = 0;
    for (int round = 0; round < 3; ++round) {
        for (double d : doubles)
            StoreRow(data, {I(id++), F(d), I(bigs[id % 8])});
        StoreRow(data, {I(id++), TestValue::Null(), TestValue::Null()});
    }
    for (const char* order : {"AMOUNT", "AMOUNT DESC", "AMOUNT;ID", "AMOUNT DESC;ID DESC", "BIG", "BIG DESC",
                              "BIG;ID", "BIG DESC;AMOUNT;ID"}) {
        SCOPED_TRACE(order);
        data.SetIndexFieldNames(order);
        std::vector<void*> actual = ListRecords(data);
        ASSERT_EQ(actual.size(), static_cast<size_t>(id));
        // Only neighbours are compared, which is enough for a sorted order when CompareRecords is
        // transitive. The pointers are then sorted by address to show that no row was doubled.
        for (size_t i = 1; i < actual.size(); ++i)
            EXPECT_LE(data.CompareRecords(actual[i - 1], actual[i]), 0) << "at " << i;
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(std::unique(actual.begin(), actual.end()), actual.end()) << "rows doubled";
    }
}

TEST(SortTest, NullsComeFirstAscendingAndLastDescending) {
    TTestMemData data({{"ID", tcInt32}, {"NAME", tcString, 10}});
    data.Open();
    StoreRow(data, {I(1), S("b")});
    StoreRow(data, {I(2), TestValue::Null()});
    StoreRow(data, {I(3), S("a")});
    // Field 1 is ID. Ascending by NAME, the null row (2) comes first, then "a" (3), then "b" (1).
    auto ids = [&] {
        std::vector<int> out;
        for (PRowItem i = data.FirstItem; i; i = i->NextItem())
            out.push_back(ReadInt32(data, i->Record(), 1));
        return out;
    };
    data.SetIndexFieldNames("NAME");
    EXPECT_EQ(ids(), (std::vector<int>{2, 3, 1}));
    data.SetIndexFieldNames("NAME DESC");
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 2}));
}

TEST(SortTest, CaseAndBinaryModesOrderTextDifferently) {
    TTestMemData data({{"ID", tcInt32}, {"NAME", tcString, 10}});
    data.Open();
    StoreRow(data, {I(1), S("b")});
    StoreRow(data, {I(2), S("B")});
    StoreRow(data, {I(3), S("a")});
    StoreRow(data, {I(4), S("中")});
    StoreRow(data, {I(5), S("A")});
    auto names = [&] {
        std::string out;
        for (PRowItem i = data.FirstItem; i; i = i->NextItem())
            out += ReadText(data, i->Record(), 2) + "|";
        return out;
    };
    // BIN compares bytes unsigned, so capitals come before lowercase letters, and the non-ASCII
    // text, whose bytes lie above 0x7F, goes last.
    data.SetIndexFieldNames("NAME BIN");
    EXPECT_EQ(names(), "A|B|a|b|中|");
    data.SetIndexFieldNames("NAME CIS");
    std::string cis = names();
    // Case-insensitive order ties a with A, so either may come first; only the first two entries
    // are checked.
    EXPECT_TRUE(cis.rfind("a|A|", 0) == 0 || cis.rfind("A|a|", 0) == 0) << cis;
    data.SetIndexFieldNames("NAME");
    std::string cs = names();
    // The default mode is only required to put a before b; where it puts the capitals and the
    // non-ASCII text is left open.
    EXPECT_LT(cs.find("a|"), cs.find("b|")) << cs;
}

// Binary order of 16-bit text: code units compared unsigned (those from 0x8000 up after the
// rest), a text before the longer ones it begins, both directions.
TEST(SortTest, BinaryWideOrderComparesUnitsUnsignedAndPrefixesFirst) {
    TTestMemData data({{"ID", tcInt32}, {"WNAME", tcWideString, 10}});
    data.Open();
    const wchar_t* texts[] = {L"\xFF01", L"ab", L"", L"\x8000" L"b", L"a", L"\x7FFF", L"a\x8000"};
    for (int i = 0; i < 7; ++i)
        StoreRow(data, {I(i), W(texts[i])});
    auto ids = [&] {
        std::string out;
        for (PRowItem item = data.FirstItem; item; item = item->NextItem())
            out += std::to_string(LoadUnaligned<int32_t>(item->Record() + data.FieldDescOf(1)->RecordOffset, 0));
        return out;
    };
    data.SetIndexFieldNames("WNAME BIN");
    // Unsigned unit order gives "" (2), "a" (4), then "ab" (1) before "a\x8000" (6) because 'b' is
    // below 0x8000, then "\x7FFF" (5), "\x8000b" (3) and "\xFF01" (0). DESC is the exact reverse.
    EXPECT_EQ(ids(), "2416530");
    data.SetIndexFieldNames("WNAME BIN DESC");
    EXPECT_EQ(ids(), "0356142");
}

// Binary text keys of every storage, around the length where the leading word of a key ends:
// shared beginnings of 7, 8 and 9 bytes (3, 4 and 5 units), bytes and units with the top bit
// set, empty texts, duplicates and nulls, both directions, alone and with a later column. The
// list must come out in the order of the record comparison; with the unique ID last, exactly.
TEST(SortTest, BinaryTextKeysOrderLikeTheRecordComparisonAroundTheLeadingWord) {
    TTestMemData data({{"ID", tcInt32},
                       {"NAME", tcString, 16},
                       {"EXT", tcExtString, 16},
                       {"WNAME", tcWideString, 16},
                       {"WEXT", tcExtWideString, 16}});
    data.Open();
    const std::string texts[] = {"",         "a",          "abcdefg",   "abcdefgh",     "abcdefgi",
                                 "abcdefgh", "abcdefghi",  "abcdefghj", "abcdefgh\x80", "abcdefg\xff",
                                 "\xff",     "abcdefghij", "abcdefgha", "ABCDEFGH",     "abcdefgh\x01",
                                 "abc",      "abcdefghij", "z"};
    const std::wstring wides[] = {L"",      L"a",     L"abc",        L"abcd",      L"abce",   L"abcd",
                                  L"abcde", L"abcdf", L"abcd\x8000", L"abc\xFFFF", L"\xFFFF", L"abcdef",
                                  L"abcda", L"ABCD",  L"abcd\x0001", L"ab",        L"abcdef", L"z"};
    const int count = static_cast<int>(std::size(texts));
    for (int i = 0; i < 3 * count; ++i) {
        // Because 7 and 18 share no factor, t visits each of the 18 texts once every 18 rows, so
        // the 54 rows hold each text three times. EXT and WEXT take the text five places on, so
        // the columns do not move together. Rows with i % 11 == 3 (3, 14, 25, 36 and 47) are null
        // in every text column.
        const int t = (i * 7) % count;
        auto maybeNull = [&](TestValue v) { return i % 11 == 3 ? TestValue::Null() : v; };
        StoreRow(data, {I(i), maybeNull(S(texts[t])), maybeNull(S(texts[(t + 5) % count])),
                        maybeNull(W(wides[t])), maybeNull(W(wides[(t + 5) % count]))});
    }
    for (const char* field : {"NAME", "EXT", "WNAME", "WEXT"})
        for (const char* modifiers : {" BIN", " BIN DESC", " BIN;ID", " BIN DESC;ID DESC", " BIN DESC;ID"}) {
            const std::string order = std::string(field) + modifiers;
            SCOPED_TRACE(order);
            data.SetIndexFieldNames(order.c_str());
            std::vector<void*> actual = ListRecords(data);
            ASSERT_EQ(actual.size(), static_cast<size_t>(3 * count));
            std::vector<void*> expected = actual;
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(std::unique(expected.begin(), expected.end()), expected.end()) << "rows doubled";
            std::sort(expected.begin(), expected.end(),
                      [&](void* a, void* b) { return data.CompareRecords(a, b) < 0; });
            // Only the orders with ;ID are total, because ID is unique. Those must match position
            // by position; the others need only match up to equal keys.
            const bool total = std::string(modifiers).find(";ID") != std::string::npos;
            for (size_t i = 0; i < actual.size(); ++i) {
                EXPECT_EQ(data.CompareRecords(actual[i], expected[i]), 0) << "at " << i;
                if (total) {
                    EXPECT_EQ(actual[i], expected[i]) << "at " << i;
                }
            }
        }
}

// Every walk also checks that ItemRecNo plus RecNoBase equals the 1-based position, so record
// numbers must be renumbered after each move.
TEST(SortTest, InsertAndUpdateKeepTheSortedPlace) {
    TTestMemData data({{"ID", tcInt32}, {"NAME", tcString, 10}});
    data.Open();
    for (int id : {50, 10, 40, 20, 30})
        StoreRow(data, {I(id), S("x")});
    data.SetIndexFieldNames("ID");
    auto order = [&] {
        std::vector<int> out;
        for (PRowItem i = data.FirstItem; i; i = i->NextItem()) {
            out.push_back(ReadInt32(data, i->Record(), 1));
            EXPECT_EQ(i->ItemRecNo() + data.RecNoBase, static_cast<int>(out.size()));
        }
        return out;
    };
    EXPECT_EQ(order(), (std::vector<int>{10, 20, 30, 40, 50}));
    data.SetToBegin(); // an insert before the first row that belongs further on
    // Stored with false while the first row is current; the new row must still land between 30 and
    // 40.
    StoreRow(data, {I(35), S("y")}, false);
    StoreRow(data, {I(5), S("y")}); // an append that belongs first
    EXPECT_EQ(order(), (std::vector<int>{5, 10, 20, 30, 35, 40, 50}));
    // The current row follows the stored row to its sorted place.
    EXPECT_EQ(ReadInt32(data, data.CurrentItem->Record(), 1), 5);
    EXPECT_EQ(data.GetRecNo(), 1);
    data.SetRecNo(2);
    // Record 2 holds ID 10. Changing it to 45 moves it to sixth place, and GetRecNo must follow it
    // there.
    TRow moved(data, {I(45), S("m")});
    data.UpdateRecord(moved);
    EXPECT_EQ(order(), (std::vector<int>{5, 20, 30, 35, 40, 45, 50}));
    EXPECT_EQ(data.GetRecNo(), 6);
}

TEST(SortTest, ValueComparers) {
    TTestMemData data(SortFields());
    struct AnsiCase {
        const char* Key;
        const char* Text;
        int Flags;
        int Expected;
    } ansi[] = {
        {"ab", "abc", cfPartialKey, 0},
        {"ab", "a", cfPartialKey, 1},
        {"", "", cfPartialKey, 0},
        {"", "x", cfPartialKey, -1},
        {"bc", "abcd", cfSubstring, 0},
        {"BC", "abcd", cfSubstring, 1},
        {"BC", "abcd", cfSubstring | cfCaseInsensitive, 0},
        {"abc", "ABC", cfCaseInsensitive, 0},
        {"B", "a", cfBinary, -1},
        {"b", "a", 0, 1},
        {"a", "a", 0, 0},
    };
    for (const AnsiCase& c : ansi) {
        SCOPED_TRACE(std::string(c.Key) + " / " + c.Text);
        // Only the sign is checked. With cfPartialKey, "ab" against "abc" compares just two
        // characters and is equal, while against the shorter "a" the key is greater. With
        // cfSubstring, 0 means found, so a case-sensitive "BC" in "abcd" gives a nonzero result.
        int r = data.MatchAnsiValues(c.Key, c.Text, c.Flags);
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.Expected);
    }
    EXPECT_EQ(data.MatchWideValues(L"", L"anything", cfPartialKey), 0);
    EXPECT_EQ(data.MatchWideValues(L"ab", L"a", cfPartialKey), 1);
    EXPECT_EQ(data.MatchWideValues(L"AB", L"abc", cfPartialKey | cfCaseInsensitive), 0);
    EXPECT_EQ(data.MatchWideValues(L"bc", L"abcd", cfSubstring), 0);

    const uint8_t rec[] = {1, 2, 3, 4};
    const uint8_t v23[] = {2, 3}, v12[] = {1, 2}, v125[] = {1, 2, 5};
    // CompareBytes takes the value and its length, the flags, then the record's length and bytes.
    // {2,3} occurs inside {1,2,3,4} and {1,2,5} does not. Without flags, {1,2} is a shorter prefix
    // and so smaller, while {1,2,5} is larger at its third byte.
    EXPECT_EQ(data.CompareBytes(v23, 2, cfSubstring, 4, rec), 0);
    EXPECT_EQ(data.CompareBytes(v125, 3, cfSubstring, 4, rec), 1);
    EXPECT_EQ(data.CompareBytes(v12, 2, cfPartialKey, 4, rec), 0);
    EXPECT_EQ(data.CompareBytes(v12, 2, 0, 4, rec), -1); // a prefix is smaller
    EXPECT_EQ(data.CompareBytes(v125, 3, 0, 4, rec), 1);
    // With the roles swapped, a value longer than the record is not a partial key of it.
    EXPECT_EQ(data.CompareBytes(rec, 4, cfPartialKey, 2, v12), 1);
}

TEST(SortTest, FieldValueAgainstOtherTypesComparesAsText) {
    TTestMemData data(SortFields());
    data.Open();
    StoreRow(data, {I(1), S("Abc  "), I(42), W(L"Wide"), S("heap"), F(0), F(2.5)});
    void* record = data.FirstItem->Record();
    TFieldDesc* num = data.FieldDescByName("NUM");
    TFieldDesc* name = data.FieldDescByName("NAME");
    TFieldDesc* wname = data.FieldDescByName("WNAME");
    // The field's value is turned into text before comparing: NUM 42 becomes "42", so "4" matches
    // as a partial key, and an ANSI "Wide" meets the wide field.
    EXPECT_EQ(data.CompareFieldValues("42", tcString, 0, record, num), 0);
    EXPECT_EQ(data.CompareFieldValues("4", tcString, cfPartialKey, record, num), 0);
    EXPECT_EQ(data.CompareFieldValues(L"wi", tcWideString, cfPartialKey | cfCaseInsensitive, record, wname),
              0);
    EXPECT_EQ(data.CompareFieldValues("Wide", tcString, 0, record, wname), 0);
    // NAME was stored as "Abc" with two trailing blanks, which count until TrimVarChar is set.
    EXPECT_NE(data.CompareFieldValues("Abc", tcString, 0, record, name), 0);
    data.TrimVarChar = true; // trailing blanks no longer count
    EXPECT_EQ(data.CompareFieldValues("Abc", tcString, 0, record, name), 0);
    // A field with no text form cannot meet a text value.
    TTestMemData raw({{"B", tcBytes, 4}});
    TRecord rawRecord(raw);
    // A tcBytes field has no text form, so both ANSI and wide values raise EConvertError.
    EXPECT_THROW(raw.CompareFieldValues("x", tcString, 0, rawRecord, raw.FieldDescOf(1)), EConvertError);
    EXPECT_THROW(raw.CompareFieldValues(L"x", tcWideString, 0, rawRecord, raw.FieldDescOf(1)), EConvertError);
}

namespace {
// Carries the dataset and order to the worker thread and brings back whether the sort threw.
struct ThreadSort {
    TMemData* Data;
    const char* Order;
    bool Failed = false;
};

// No exception may leave the thread function, so any exception is caught here and reported through
// Failed.
DWORD WINAPI SortOnSmallStack(void* param) {
    auto* job = static_cast<ThreadSort*>(param);
    try {
        job->Data->SetIndexFieldNames(job->Order);
    } catch (...) {
        job->Failed = true;
    }
    return 0;
}
} // namespace

// Ordered, reversed and all-equal input are the classic worst cases of a naive quicksort; the
// sort must stay shallow enough for a small thread stack.
TEST(SortTest, LargeDegenerateInputsSortOnASmallStack) {
    TTestMemData data({{"ID", tcInt32}, {"SAME", tcInt32}, {"REV", tcInt32}});
    data.Open();
    // The three columns give sorted input (ID), reversed input (REV, from count down to 1) and
    // all-equal input (SAME = 7); in "SAME;REV" the first column ties everywhere.
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        StoreRow(data, {I(i), I(7), I(count - i)});
    for (const char* order : {"ID", "REV", "SAME", "ID DESC", "SAME;REV"}) {
        SCOPED_TRACE(order);
        ThreadSort job{&data, order};
        // Reserves only 128 KiB of stack, which recursion as deep as the 200,000 rows would
        // overflow.
        HANDLE thread = CreateThread(nullptr, 128 * 1024, SortOnSmallStack, &job,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        ASSERT_NE(thread, nullptr);
        // Waits for the thread, which uses job on this stack and the rows, before either is read.
        WaitForSingleObject(thread, INFINITE);
        // Starts nonzero so that a failed GetExitCodeThread cannot pass as success.
        DWORD code = 1;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        ASSERT_EQ(code, 0u);
        ASSERT_FALSE(job.Failed);
        int n = 0;
        // Counts the adjacent pairs; 199,999 of them show that the list still holds every row.
        for (PRowItem i = data.FirstItem; i && i->NextItem(); i = i->NextItem(), ++n)
            ASSERT_LE(data.CompareRecords(i->Record(), i->NextItem()->Record()), 0) << "at " << n;
        EXPECT_EQ(n, count - 1);
    }
}
