// TMemData: IndexFieldNames, the value comparers, record comparison and sorting the list.
//
// Sorting by IndexFieldNames reads the first column's key once per row into an array beside the
// row's item, so that the sort compares plain integers. Integer keys of 32 bits or less, sorted
// alone, are radix-sorted (SortByNarrowInteger); 64-bit integers, doubles, currencies and dates
// become signed words that order as the values do (a negative double's magnitude reversed, -0 taken
// as 0; SortByWideNumber). A binary text (8-bit or 16-bit, in the record or on the heap) is keyed
// by its first 8 bytes or 4 units, zero-padded so that a shorter text orders first
// (SortByBinaryText); only rows with equal words compare the rest of their texts. Keys are
// complemented when descending; nulls are set apart and go first, or last when descending. Locale
// and case-blind texts still compare through the locale on every comparison.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "data/memory/Blob.h"
#include "data/memory/BoolParser.h"
#include "data/memory/MemData.h"
#include "data/memory/MemUtils.h"
#include "data/memory/SharedObject.h"
#include "platform/core/Bcd.h"

namespace {
// Three-way result of -1, 0 or 1 built only from operator<, so a pair where neither is less (two
// NaN doubles, for instance) counts as equal; Sign(3, 7) gives -1.
template <class T> int Sign(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Marked noreturn so that the parser can call it in a branch and carry on without a return value
// or a dummy assignment.
[[noreturn]] void InvalidIndexFieldNames() {
    throw Exception("Invalid IndexFieldNames format!");
}

[[noreturn]] void CannotConvertType() {
    throw EConvertError("Cannot convert type");
}

// A column list may use ";" or "," between names; both arrive from the parser as symbol lexemes.
bool IsSeparator(int code, const AnsiString& lexeme) {
    return code == lcSymbol && (lexeme == ";" || lexeme == ",");
}

// Only trailing blanks are removed, not tabs; the same template serves AnsiString and WideString
// because it needs only size, indexing and resize. For example, "ab  " becomes "ab".
template <class S> S TrimRight(S s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    s.resize(n);
    return s;
}

// strcmp may return any negative or positive value, so the result is folded to -1, 0 or 1 like the
// other comparers.
int OrdinalPChar(const char* a, const char* b) {
    int c = std::strcmp(a, b); // compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Units are compared as unsigned 16-bit values over the common length, then the shorter text
// orders first; "ab" against "abc" matches over 2 units and Sign(2, 3) gives -1.
int OrdinalWide(const wchar_t* a, size_t an, const wchar_t* b, size_t bn) {
    size_t n = std::min(an, bn);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<uint16_t>(a[i]) < static_cast<uint16_t>(b[i]) ? -1 : 1;
    return Sign(an, bn);
}

// The same order for zero-terminated texts, in one pass without measuring them first.
int OrdinalWideZ(const wchar_t* a, const wchar_t* b) {
    // When one text ends first, its terminator (0) differs from the other's unit and is smaller,
    // so the shorter text orders first; both ending together gives 0.
    for (;; ++a, ++b) {
        const auto x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// Decides which Variant types count as numbers, so that CompareVariantValues can order two values
// of different numeric types against each other instead of by type code.
bool IsNumericVarType(TVarType t) {
    switch (t) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case 0x000E: // decimal
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// Ordering of two Variants of the same type or both numeric.
int VariantOrder(const Variant& a, const Variant& b) {
    // The type is taken from a alone; callers pass only pairs of the same type or two numeric
    // types.
    TVarType t = a.VarType();
    // Empty or null orders before any value, and two of them are equal.
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return Sign(a.IsEmptyOrNull() ? 0 : 1, b.IsEmptyOrNull() ? 0 : 1);
    if (a.IsString() && b.IsString()) {
        // Only a wide-string pair compares as wide text; any other string pair compares through
        // the Ansi locale comparison.
        if (t == varOleStr) return Sign(WideCompareStr(a.AsWideString(), b.AsWideString()), 0);
        return Sign(AnsiCompareStr(a.AsAnsiString(), b.AsAnsiString()), 0);
    }
    if (t == varBoolean) return Sign(a.AsBoolean() ? 1 : 0, b.AsBoolean() ? 1 : 0);
    if (t == varFMTBcd) return TBcd::Compare(a.AsBcd(), b.AsBcd());
    // Timestamps compare field by field from year down to fractions, so the first field that
    // differs decides.
    if (t == varSQLTimeStamp) {
        TSQLTimeStamp x = a.AsSQLTimeStamp(), y = b.AsSQLTimeStamp();
        if (int c = Sign(x.Year, y.Year)) return c;
        if (int c = Sign(x.Month, y.Month)) return c;
        if (int c = Sign(x.Day, y.Day)) return c;
        if (int c = Sign(x.Hour, y.Hour)) return c;
        if (int c = Sign(x.Minute, y.Minute)) return c;
        if (int c = Sign(x.Second, y.Second)) return c;
        return Sign(x.Fractions, y.Fractions);
    }
    // Two ordinals compare exactly as 64-bit integers; any other mix, such as an integer against a
    // single, goes through doubles.
    if (a.IsOrdinal() && b.IsOrdinal()) return Sign(a.AsInt64(), b.AsInt64());
    return Sign(a.AsDouble(), b.AsDouble());
}

// ---- a sort of an array that stays within its bounds whatever the comparison answers ----

constexpr ptrdiff_t InsertionLimit = 16;

// Shifts each element left while it is less than its neighbour; j > 0 keeps the scan inside the
// array whatever less answers.
template <class T, class Less> void InsertionSort(T* a, ptrdiff_t n, Less& less) {
    for (ptrdiff_t i = 1; i < n; ++i) {
        T x = a[i];
        ptrdiff_t j = i;
        while (j > 0 && less(x, a[j - 1])) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = x;
    }
}

// Max-heap sift: the larger child moves up until x is not less than it. The indexes depend only on
// root and n, so a contradictory less cannot push them out of range.
template <class T, class Less> void SiftDown(T* a, ptrdiff_t root, ptrdiff_t n, Less& less) {
    T x = a[root];
    for (;;) {
        ptrdiff_t child = 2 * root + 1;
        if (child >= n) break;
        if (child + 1 < n && less(a[child], a[child + 1])) ++child;
        if (!less(x, a[child])) break;
        a[root] = a[child];
        root = child;
    }
    a[root] = x;
}

// Builds the heap from the last parent down to the root, then moves the largest element to the end
// and shrinks the heap by one each round.
template <class T, class Less> void HeapSort(T* a, ptrdiff_t n, Less& less) {
    for (ptrdiff_t i = n / 2; i-- > 0;)
        SiftDown(a, i, n, less);
    for (ptrdiff_t end = n - 1; end > 0; --end) {
        std::swap(a[0], a[end]);
        SiftDown(a, 0, end, less);
    }
}

// Quicksort with an explicit stack of ranges (the smaller part is sorted first, so the stack
// stays logarithmic) and heapsort once the partitions degrade.
template <class T, class Less> void SortArray(T* a, ptrdiff_t n, Less less) {
    // A half-open range [lo, hi) and the number of partitioning rounds it may still take before
    // falling back to heapsort.
    struct Range {
        ptrdiff_t lo, hi;
        int depth;
    };
    // The budget is 2 plus 2 for each halving of n. For n = 1000 there are 9 halvings (1000 down
    // to 3), so the budget is 20.
    int budget = 2;
    for (ptrdiff_t m = n; m > 1; m >>= 1)
        budget += 2;
    // Ranges are pushed only while top is below 126, and the larger part is always the one pushed,
    // so 128 entries are enough.
    Range stack[128];
    int top = 0;
    stack[top++] = {0, n, budget};
    while (top > 0) {
        Range r = stack[--top];
        while (r.hi - r.lo > InsertionLimit) {
            // The depth is tested before it is decremented. A range that runs out of budget, or a
            // nearly full stack, is finished by heapsort, and setting hi = lo marks it as done.
            if (r.depth-- == 0 || top >= 126) {
                HeapSort(a + r.lo, r.hi - r.lo, less);
                r.hi = r.lo;
                break;
            }
            // Median of three: under a consistent less, these swaps leave a[lo] <= a[mid] <=
            // a[hi], and the middle value becomes the pivot.
            ptrdiff_t lo = r.lo, hi = r.hi - 1, mid = lo + (hi - lo) / 2;
            if (less(a[mid], a[lo])) std::swap(a[mid], a[lo]);
            if (less(a[hi], a[mid])) {
                std::swap(a[hi], a[mid]);
                if (less(a[mid], a[lo])) std::swap(a[mid], a[lo]);
            }
            T pivot = a[mid];
            // Hoare partition. The i < hi and j > lo guards keep both scans inside the range even
            // if less contradicts itself.
            ptrdiff_t i = lo - 1, j = hi + 1;
            for (;;) {
                do
                    ++i;
                while (i < hi && less(a[i], pivot));
                do
                    --j;
                while (j > lo && less(pivot, a[j]));
                if (i >= j) break;
                std::swap(a[i], a[j]);
            }
            // The left part is [lo, j] and the right part is [j + 1, hi). An empty side would make
            // the loop repeat the same range forever, so that case is handed to heapsort.
            ptrdiff_t split = j + 1;
            if (split <= r.lo || split >= r.hi) {
                // Only a comparison that contradicts itself gets here.
                HeapSort(a + r.lo, r.hi - r.lo, less);
                r.hi = r.lo;
                break;
            }
            // Both halves inherit the depth already decremented for this round.
            Range left{r.lo, split, r.depth}, right{split, r.hi, r.depth};
            // The larger half is pushed and the smaller one is carried on in r. The pushed ranges
            // therefore shrink at least by half per level.
            if (left.hi - left.lo < right.hi - right.lo) {
                stack[top++] = right;
                r = left;
            } else {
                stack[top++] = left;
                r = right;
            }
        }
        // Ranges of 16 or fewer left over by partitioning are finished here; a range closed by
        // heapsort has hi == lo and is skipped.
        if (r.hi - r.lo > 1) InsertionSort(a + r.lo, r.hi - r.lo, less);
    }
}

// Sorts words by their upper 32 bits (a stable radix sort, three passes of 11, 11 and 10 bits;
// a pass is skipped when every word has the same digit there). The lower bits ride along.
void RadixSortHigh32(std::vector<uint64_t>& words) {
    // Only the upper 32 bits decide the order. The lower 32 bits carry the item reference through
    // every move.
    const size_t n = words.size();
    if (n < 2) return;
    // Under 1024 words a comparison sort is used. Here, words with equal upper halves may come out
    // in any order, while the radix passes keep them in input order.
    if (n < 1024) {
        std::sort(words.begin(), words.end(), [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });
        return;
    }
    std::vector<uint64_t> scratch(n);
    uint64_t* from = words.data();
    uint64_t* to = scratch.data();
    // The digits are bits 32–42, 43–53 and 54–63, least significant first. That is 11 + 11 + 10 =
    // 32 bits, and 2048 counters fit the widest digit.
    for (int shift : {32, 43, 54}) {
        const int bits = shift == 54 ? 10 : 11;
        const uint64_t mask = (uint64_t(1) << bits) - 1;
        size_t counts[2048] = {};
        for (size_t i = 0; i < n; ++i)
            ++counts[(from[i] >> shift) & mask];
        // If the first word's digit accounts for all n words, every word shares that digit, so the
        // pass is skipped and the buffers are not swapped.
        if (counts[(from[0] >> shift) & mask] == n) continue;
        // An exclusive prefix sum turns each count into the first output slot for its digit;
        // counts {3, 0, 2} become {0, 3, 3}.
        size_t sum = 0;
        for (size_t d = 0; d <= mask; ++d) {
            size_t c = counts[d];
            counts[d] = sum;
            sum += c;
        }
        // Words are scattered in input order, which keeps each pass stable; the lower digits
        // sorted by earlier passes therefore stay in order.
        for (size_t i = 0; i < n; ++i) {
            uint64_t w = from[i];
            to[counts[(w >> shift) & mask]++] = w;
        }
        std::swap(from, to);
    }
    // After an odd number of performed passes the result lies in scratch and is copied back.
    if (from != words.data()) std::memcpy(words.data(), from, n * sizeof(uint64_t));
}

// Sort key of the first column, taken once per row.
struct TKeyedItem {
    union {
        int64_t I;
        const char* A;
        const wchar_t* W;
    } Key;
    PRowItem Item;
    bool IsNull;
};

// None means the first column has no precomputed key, and every comparison goes through
// CompareRecords.
enum class TKeyKind { None, Integer, Float, Ansi, Wide };

// A binary text's first bytes (or 16-bit units), zero-padded, as a word that orders as they do:
// two texts whose words differ order as their words, and with equal words the texts are equal
// when the last slot is zero (both ended within the word); otherwise the rest decides.
struct TPrefixedItem {
    uint64_t Prefix;
    // Points to the start of the whole text, so that equal prefixes can compare the remainder from
    // unit 4 or byte 8.
    const void* Text;
    PRowItem Item;
};

// Units are taken unsigned: 8 bytes or 4 16-bit units.
template <class Unit, class Unsigned> uint64_t LeadingWord(const Unit* s) {
    // For 8-bit units this gives 8 slots of 8 bits; for 16-bit units, 4 slots of 16 bits.
    constexpr int bits = 8 * sizeof(Unsigned), slots = 64 / bits;
    uint64_t word = 0;
    int i = 0;
    // Stops at the terminator, so a short text is never read past its end.
    for (; i < slots && s[i]; ++i)
        word = word << bits | static_cast<Unsigned>(s[i]);
    // A text of i units is shifted so that its units fill the top slots and the missing ones are
    // zero, below any real unit; a 2-byte text is shifted by 8 * 6 = 48. The i == 0 case returns 0
    // because a 64-bit shift by 64 is undefined.
    return i == 0 ? 0 : word << (bits * (slots - i));
}

uint64_t AnsiPrefix(const char* s) {
    return LeadingWord<char, uint8_t>(s);
}

uint64_t WidePrefix(const wchar_t* s) {
    return LeadingWord<wchar_t, uint16_t>(s);
}

// Walks the list once: items whose field is null are collected apart, every other item is
// handed to take with its field's bytes.
template <class Take>
void WalkSplittingNulls(const TData& data, PRowItem first, const TFieldDesc* desc,
                        std::vector<PRowItem>& nulls, Take take) {
    // A field's null flag is looked up by its Position, while its bytes are found at RecordOffset.
    const int nullFieldNo = desc->Position;
    // Visits items in list order from first, so items in take and in nulls keep their walk order.
    for (PRowItem item = first; item; item = item->NextItem()) {
        const uint8_t* record = item->Record();
        if (data.NullFlag(record, nullFieldNo)) {
            nulls.push_back(item);
            continue;
        }
        take(item, record + desc->RecordOffset);
    }
}

// The sorted items with the nulls, all equal in the first column, first (last when descending).
template <class Sorted, class ItemOf>
void JoinNulls(std::vector<PRowItem>& items, const Sorted& sorted, const std::vector<PRowItem>& nulls,
               bool descending, ItemOf itemOf) {
    // Any previous content of items is discarded; the nulls keep their own order inside their
    // block.
    items.clear();
    items.reserve(sorted.size() + nulls.size());
    if (!descending) items.insert(items.end(), nulls.begin(), nulls.end());
    for (const auto& s : sorted)
        items.push_back(itemOf(s));
    if (descending) items.insert(items.end(), nulls.begin(), nulls.end());
}

// A double's bits as a signed word that orders as the number does: the magnitude of a negative
// number reversed, -0 taken as 0 (the two compare equal).
int64_t OrderedDoubleKey(double d) {
    // -0 == 0 holds, so assigning +0 clears the sign bit and both zeros get the same key.
    if (d == 0) d = 0;
    int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // For a negative double the sign bit makes bits negative. XOR with INT64_MAX flips every other
    // bit, so a larger magnitude gives a smaller key: -2.0 orders before -1.0. Non-negative
    // doubles' bits already order as their values.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}
} // namespace

// ---- IndexFieldNames ----

void TMemData::InitSortColumn(TSortColumn* column) {
    // New columns default to ascending and case-sensitive until a modifier in IndexFieldNames says
    // otherwise.
    column->IsDescending = 0;
    column->ColumnSortType = stCaseSensitive;
}

// The text is always stored. An active dataset parses it and re-sorts at once; a prepared one only
// parses it, which checks the names against the fields.
void TMemData::SetIndexFieldNames(const AnsiString& text) {
    IndexFieldNames = text;
    if (Active) {
        ParseIndexFieldNames();
        SortItems();
    } else if (Prepared) {
        ParseIndexFieldNames();
    }
}

void TMemData::ParseIndexFieldNames() {
    // Columns are rebuilt from scratch. If parsing throws, the columns added before the error stay
    // in the list.
    sortColumns_.Clear();
    // A blank or all-space text leaves no sort columns, which SortItems treats as nothing to do.
    if (Trim(IndexFieldNames).empty()) return;
    TBoolParser parser(IndexFieldNames);
    AnsiString lexeme;
    int code = parser.GetNext(lexeme);
    while (code != lcEnd) {
        // Separators are skipped wherever they appear, so doubled or leading separators are
        // accepted.
        if (IsSeparator(code, lexeme)) {
            code = parser.GetNext(lexeme);
            continue;
        }
        AnsiString name;
        if (code == lcIdent || code == lcString) {
            name = lexeme;
        } else if (code == bxLeftBracket) {
            // Everything up to "]" is the name, blanks included.
            parser.SkipBlankLexemes = false;
            // Blank lexemes are kept while reading a bracketed name so that its inner spaces
            // survive. The flag is restored both on an exception and after the loop. A text that
            // ends before "]" gives the name gathered so far.
            try {
                code = parser.GetNext(lexeme);
                while (code != bxRightBracket && code != lcEnd) {
                    name += lexeme;
                    code = parser.GetNext(lexeme);
                }
            } catch (...) {
                parser.SkipBlankLexemes = true;
                throw;
            }
            parser.SkipBlankLexemes = true;
        } else {
            InvalidIndexFieldNames();
        }
        // The name must match a field; otherwise the error names it.
        TFieldDesc* desc = FindFieldDesc(name);
        if (!desc) throw Exception(Format("Field %s not found", {name}));
        // The column is added before its modifiers are read, so later modifiers set it in place.
        auto* column = new TSortColumn();
        column->ColumnDesc = desc;
        InitSortColumn(column);
        sortColumns_.Add(column);

        bool hasDirection = false, hasType = false;
        // After a bracketed name that ran to the end of the text, no further lexeme is read.
        code = code == lcEnd ? lcEnd : parser.GetNext(lexeme);
        // Modifiers follow the name until a separator or the end. Each must be an identifier,
        // matched case-blind, with at most one direction (ASC, DESC) and one comparison type (CIS,
        // CS, BIN); "Name desc cis; Id" gives a descending, case-insensitive Name and then an
        // ascending Id.
        while (code != lcEnd && !IsSeparator(code, lexeme)) {
            if (code != lcIdent) InvalidIndexFieldNames();
            AnsiString word = UpperCase(lexeme);
            if (word == "ASC" || word == "DESC") {
                if (hasDirection) InvalidIndexFieldNames();
                hasDirection = true;
                column->IsDescending = word == "DESC" ? 1 : 0;
            } else if (word == "CIS" || word == "CS" || word == "BIN") {
                if (hasType) InvalidIndexFieldNames();
                hasType = true;
                column->ColumnSortType = word == "CIS"  ? stCaseInsensitive
                                         : word == "CS" ? stCaseSensitive
                                                        : stBinary;
            } else {
                InvalidIndexFieldNames();
            }
            code = parser.GetNext(lexeme);
        }
    }
}

// ---- text comparers ----

int TMemData::ComparePCharValues(const char* a, const char* b, int flags) {
    // cfBinary takes precedence over cfCaseInsensitive; with neither, the comparison is
    // case-sensitive.
    if (flags & cfBinary) return OrdinalPChar(a, b);
    if (flags & cfCaseInsensitive) return ComparePCharText(a, b);
    return ComparePCharStr(a, b);
}

int TMemData::CompareAnsiValues(const AnsiString& a, const AnsiString& b, int flags) {
    // Binary compares the strings with compare(), normalised to -1, 0 or 1.
    if (flags & cfBinary) return Sign(a.compare(b), 0);
    // Lengths are passed explicitly, so the whole string takes part, embedded zeros included.
    if (flags & cfCaseInsensitive)
        return CompareAnsiText(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return CompareAnsiStr(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
}

int TMemData::ComparePWideValues(const wchar_t* a, const wchar_t* b, int flags) {
    // n, taken from a, bounds every branch. In the binary case b is cut to at most n units, so a
    // longer b whose start equals a compares as equal, which is what a partial-key match needs.
    int n = WideLen(a);
    if (flags & cfBinary) {
        size_t bn = std::min(std::wcslen(b), static_cast<size_t>(n));
        return OrdinalWide(a, static_cast<size_t>(n), b, bn);
    }
    if (flags & cfCaseInsensitive) return CompareWideTextN(a, b, n);
    return CompareWideStrN(a, b, n);
}

int TMemData::CompareWideValues(const WideString& a, const WideString& b, int flags) {
    // The binary order compares 16-bit units over the lengths, with the shorter text first.
    if (flags & cfBinary) return OrdinalWide(a.data(), a.size(), b.data(), b.size());
    if (flags & cfCaseInsensitive) return CompareWideText(a.c_str(), b.c_str());
    return CompareWideStr(a.c_str(), b.c_str());
}

// In substring mode the result is 0 when the key occurs in the text and 1 when it does not. The
// other modes return a three-way order of key against text.
int TMemData::MatchAnsiValues(const AnsiString& key, const AnsiString& text, int flags) {
    if (flags & cfSubstring) {
        // Case-blind substring search uppercases both sides before searching.
        if (flags & cfCaseInsensitive)
            return AnsiUpperCase(text).find(AnsiUpperCase(key)) != AnsiString::npos ? 0 : 1;
        return text.find(key) != AnsiString::npos ? 0 : 1;
    }
    if (flags & cfPartialKey) {
        // A partial key is compared with the text's first key.size() units: key "ab" against text
        // "abc" compares "ab" with "ab" and gives 0. A text shorter than the key gives 1. An empty
        // key takes the text's whole length as n.
        size_t n = key.empty() ? text.size() : key.size();
        if (text.size() < n) return 1;
        return CompareAnsiValues(key, text.substr(0, n), flags);
    }
    return CompareAnsiValues(key, text, flags);
}

int TMemData::MatchWideValues(const WideString& key, const WideString& text, int flags) {
    // This platform flag sends every wide match through the Ansi path after converting both sides.
    if (IsWin9x) return MatchAnsiValues(WideToAnsi(key), WideToAnsi(text), flags);
    if (flags & cfSubstring) {
        if (flags & cfCaseInsensitive)
            return WideUpperCase(text).find(WideUpperCase(key)) != WideString::npos ? 0 : 1;
        return text.find(key) != WideString::npos ? 0 : 1;
    }
    if (flags & cfPartialKey) {
        // A text shorter than the key cannot start with it and gives 1; otherwise
        // ComparePWideValues compares only as many units as the key has.
        if (text.size() < key.size()) return 1;
        return ComparePWideValues(key.c_str(), text.c_str(), flags);
    }
    return CompareWideValues(key, text, flags);
}

int TMemData::CompareBytes(const void* value, int valueLength, int flags, int recordLength,
                           const void* recordBytes) {
    // value is the search key and recordBytes are the field's bytes, each with its own length.
    auto* v = static_cast<const uint8_t*>(value);
    auto* r = static_cast<const uint8_t*>(recordBytes);
    if (flags & cfSubstring) {
        // Substring mode tries every offset from 0 to recordLength - valueLength; a 2-byte value
        // in a 5-byte field tries offsets 0 to 3. An empty value matches at once.
        if (valueLength > recordLength) return 1;
        for (int offset = 0; offset <= recordLength - valueLength; ++offset)
            if (valueLength == 0 || std::memcmp(v, r + offset, static_cast<size_t>(valueLength)) == 0)
                return 0;
        return 1;
    }
    if (flags & cfPartialKey) {
        // Partial mode compares only the value's length against the record's start; an empty value
        // matches anything.
        if (valueLength > recordLength) return 1;
        return valueLength > 0 ? Sign(std::memcmp(v, r, static_cast<size_t>(valueLength)), 0) : 0;
    }
    // A full comparison uses the common prefix and then the lengths: {1, 2} against {1, 2, 3}
    // gives -1.
    int n = std::min(valueLength, recordLength);
    if (n > 0)
        if (int c = std::memcmp(v, r, static_cast<size_t>(n))) return c < 0 ? -1 : 1;
    return Sign(valueLength, recordLength);
}

// ---- field values ----

namespace {
// The locale's text form of a number, Boolean or date field, as key comparisons against text use it.
AnsiString ScalarFieldText(TData& data, const uint8_t* field, TFieldDesc* desc) {
    // Int8 fields stored in 2 bytes are read as 16-bit values. This function is reached only for
    // the scalar codes its callers list, so the default case handles date, time and datetime.
    switch (desc->TypeCode) {
    case tcInt8:
        return IntToStr(desc->StorageSize == 2 ? LoadAt<int16_t>(field) : LoadAt<int8_t>(field));
    case tcInt16:
        return IntToStr(LoadAt<int16_t>(field));
    case tcInt32:
        return IntToStr(LoadAt<int32_t>(field));
    case tcInt64:
        return IntToStr(LoadAt<int64_t>(field));
    case tcUInt16:
        return IntToStr(LoadAt<uint16_t>(field));
    case tcUInt32:
        // The unsigned 32-bit value is widened to 64 bits first, so values above 2^31 - 1 never
        // pass through a signed 32-bit type.
        return IntToStr(static_cast<int64_t>(LoadAt<uint32_t>(field)));
    case tcBoolean:
        // Booleans are stored in 16 bits with any non-zero value meaning true; their text is the
        // fixed "True" or "False".
        return LoadAt<uint16_t>(field) ? "True" : "False";
    case tcFloat:
    case tcCurrency:
        return FloatToStr(LoadAt<double>(field));
    default: {
        double d;
        // Date and time fields are turned into their external double form before being formatted.
        data.DateTimeToExternal(field, desc, dkDateTime, &d);
        return desc->TypeCode == tcDate   ? DateToStr(d)
               : desc->TypeCode == tcTime ? TimeToStr(d)
                                          : DateTimeToStr(d);
    }
    }
}
} // namespace

// Builds the field's 8-bit text form and matches the key against it. The result is ordered key
// first, as in CompareFieldValues.
int TMemData::CompareAnsiTextField(const char* value, int flags, void* record, TFieldDesc* desc) {
    const uint8_t* field = static_cast<const uint8_t*>(record) + desc->RecordOffset;
    // Fixed-length and variable-length fields each follow their own trim setting.
    bool trim = desc->IsFixedLength ? TrimFixedChar : TrimVarChar;
    AnsiString text;
    switch (desc->TypeCode) {
    case tcString: {
        auto* stored = reinterpret_cast<const char*>(field);
        // An exact comparison of an untrimmed in-record text reads the field in place without
        // copying it.
        if (!(flags & (cfPartialKey | cfSubstring)) && !trim) return ComparePCharValues(value, stored, flags);
        text = stored;
        if (trim) text = TrimRight(text);
        break;
    }
    case tcExtString: {
        const char* stored = LoadAt<const char*>(field);
        if (!stored) stored = "";
        // A null pointer in an external text counts as an empty text; external texts are never
        // trimmed.
        if (!(flags & (cfPartialKey | cfSubstring))) return ComparePCharValues(value, stored, flags);
        text = stored;
        break;
    }
    case tcInt8:
    case tcInt16:
    case tcInt32:
    case tcInt64:
    case tcUInt16:
    case tcUInt32:
    case tcBoolean:
    case tcFloat:
    case tcCurrency:
    case tcDate:
    case tcTime:
    case tcDateTime:
        text = ScalarFieldText(*this, field, desc);
        break;
    case tcVariant: {
        auto* holder = LoadAt<TVariantObject*>(field);
        text = holder ? VarToStr(holder->Value) : AnsiString();
        break;
    }
    case tcWideString:
        text = WideToAnsi(reinterpret_cast<const wchar_t*>(field));
        if (trim) text = TrimRight(text);
        break;
    case tcExtWideString: {
        const wchar_t* stored = LoadAt<const wchar_t*>(field);
        text = stored ? WideToAnsi(stored) : AnsiString();
        break;
    }
    case tcBlob:
    case tcMemo:
    case tcWideMemo: {
        auto* blob = LoadAt<TBlob*>(field);
        text = blob ? blob->ReadAsAnsi() : AnsiString();
        break;
    }
    case tcBCD:
        // BCD fields hold a 64-bit integer scaled by 10000, so a stored 12345 is matched as the
        // text of 1.2345, case-blind.
        return MatchAnsiValues(value, FloatToStr(static_cast<double>(LoadAt<int64_t>(field)) / 10000.0),
                               flags | cfCaseInsensitive);
    case tcFMTBCD: {
        TBcdRecord bcd;
        std::memcpy(&bcd, field, sizeof bcd);
        return MatchAnsiValues(value, RecordToBcd(bcd).ToString(), flags | cfCaseInsensitive);
    }
    case tcGuid:
        // A GUID is matched as its stored text, ignoring case.
        return MatchAnsiValues(value, reinterpret_cast<const char*>(field), flags | cfCaseInsensitive);
    default:
        // Any type code not listed above cannot be compared with an 8-bit text and throws.
        CannotConvertType();
    }
    AnsiString key = value;
    // When the field is trimmed, the key is trimmed too, so a key "ab " still equals a stored "ab
    // ".
    if ((desc->TypeCode == tcString || desc->TypeCode == tcWideString) && trim) key = TrimRight(key);
    return MatchAnsiValues(key, text, flags);
}

// Mirrors CompareAnsiTextField for wide keys: the field becomes wide text and MatchWideValues
// decides.
int TMemData::CompareWideTextField(const wchar_t* value, int flags, void* record, TFieldDesc* desc) {
    const uint8_t* field = static_cast<const uint8_t*>(record) + desc->RecordOffset;
    bool trim = desc->IsFixedLength ? TrimFixedChar : TrimVarChar;
    WideString text;
    switch (desc->TypeCode) {
    case tcString:
        text = AnsiToWide(reinterpret_cast<const char*>(field));
        if (trim) text = TrimRight(text);
        break;
    case tcExtString: {
        const char* stored = LoadAt<const char*>(field);
        text = stored ? AnsiToWide(stored) : WideString();
        break;
    }
    case tcInt8:
    case tcInt16:
    case tcInt32:
    case tcInt64:
    case tcUInt16:
    case tcUInt32:
    case tcBoolean:
    case tcFloat:
    case tcCurrency:
    case tcDate:
    case tcTime:
    case tcDateTime:
    case tcVariant:
    case tcBlob:
    case tcMemo: {
        // Numbers, dates, Variants and 8-bit blobs take the same text form as for 8-bit keys.
        if (desc->TypeCode == tcVariant) {
            auto* holder = LoadAt<TVariantObject*>(field);
            text = holder ? VarToWideStr(holder->Value) : WideString();
        } else if (desc->TypeCode == tcBlob || desc->TypeCode == tcMemo) {
            auto* blob = LoadAt<TBlob*>(field);
            // A blob marked as Unicode is read as wide text; any other blob is read as 8-bit text
            // and converted.
            text = blob ? (blob->IsUnicode() ? blob->ReadAsWide() : AnsiToWide(blob->ReadAsAnsi()))
                        : WideString();
        } else {
            // Numbers and dates in the locale's text form.
            text = AnsiToWide(ScalarFieldText(*this, field, desc));
        }
        break;
    }
    case tcWideString:
        text = reinterpret_cast<const wchar_t*>(field);
        if (trim) text = TrimRight(text);
        break;
    case tcExtWideString: {
        const wchar_t* stored = LoadAt<const wchar_t*>(field);
        text = stored ? WideString(stored) : WideString();
        break;
    }
    case tcWideMemo: {
        auto* blob = LoadAt<TBlob*>(field);
        text = blob ? blob->ReadAsWide() : WideString();
        break;
    }
    case tcBCD:
        // BCD values are matched case-blind as the text of the stored integer divided by 10000.
        return MatchWideValues(value,
                               AnsiToWide(FloatToStr(static_cast<double>(LoadAt<int64_t>(field)) / 10000.0)),
                               flags | cfCaseInsensitive);
    default:
        // Codes not listed here, including FMTBCD and GUID fields, throw for a wide key.
        CannotConvertType();
    }
    WideString key = value;
    // Trimmed in-record texts have their key trimmed to match.
    if ((desc->TypeCode == tcString || desc->TypeCode == tcWideString) && trim) key = TrimRight(key);
    return MatchWideValues(key, text, flags);
}

int TMemData::CompareVariantValues(const Variant& a, const Variant& b, int flags) {
    // If either value is a byte array, null orders first and two nulls are equal. A byte array
    // against a non-null value of another kind falls through to the type-code order at the end.
    if (a.IsByteArray() || b.IsByteArray()) {
        if (a.IsNull() && b.IsNull()) return 0;
        if (a.IsNull()) return -1;
        if (b.IsNull()) return 1;
        if (a.IsByteArray() && b.IsByteArray()) {
            const TBytes& x = a.Bytes();
            const TBytes& y = b.Bytes();
            // The length decides before the contents, so {9} orders before {1, 2}, unlike the
            // prefix order inside CompareBytes.
            if (int c = Sign(x.size(), y.size())) return c;
            return CompareBytes(x.data(), static_cast<int>(x.size()), flags, static_cast<int>(y.size()),
                                y.data());
        }
    } else if (a.VarType() == b.VarType() ||
               (IsNumericVarType(a.VarType()) && IsNumericVarType(b.VarType()))) {
        // Same types, or two numeric types, are ordered by value.
        return VariantOrder(a, b);
    } else if (a.IsString() || b.IsString()) {
        // If one side is a string, both are turned into text and compared under flags.
        return MatchAnsiValues(VarToStr(a), VarToStr(b), flags);
    }
    // Otherwise the values are ordered by their Variant type codes.
    return Sign(a.VarType(), b.VarType());
}

int TMemData::CompareFieldValues(const void* value, TDataTypeCode valueType, int flags, void* record,
                                 TFieldDesc* desc) {
    // value holds the key in the layout of valueType. field points to the record's bytes, or to a
    // separately fetched attribute value.
    void* field;
    bool mustFree = false;
    if (desc->HasParent()) {
        bool isNull = false;
        // A child attribute is fetched through GetAttributeValue, which may hand back memory to
        // free. No value at all places the key after the record (1).
        field = GetAttributeValue(desc, record, isNull, mustFree);
        if (!field) return 1;
    } else {
        field = static_cast<uint8_t*>(record) + desc->RecordOffset;
    }
    // Frees the attribute copy on every return path, exceptions from the comparers included.
    struct FreeScope {
        void* p;
        bool owned;
        ~FreeScope() {
            if (owned) std::free(p);
        }
    } scope{field, mustFree};
    // Attribute values come back on their own; the text comparers read them at offset 0.
    if (desc->HasParent() && (valueType == tcString || valueType == tcGuid || valueType == tcWideString)) {
        if (valueType == tcWideString)
            return MatchWideValues(static_cast<const wchar_t*>(value), static_cast<const wchar_t*>(field),
                                   flags);
        return MatchAnsiValues(static_cast<const char*>(value), static_cast<const char*>(field), flags);
    }
    switch (valueType) {
    case tcString:
    case tcGuid:
        return CompareAnsiTextField(static_cast<const char*>(value), flags, record, desc);
    case tcWideString:
        return CompareWideTextField(static_cast<const wchar_t*>(value), flags, record, desc);
    case tcInt8:
        // An Int8 field with a storage size of 2 is compared as 16-bit on both sides.
        if (desc->StorageSize == 2) return Sign(LoadAt<int16_t>(value), LoadAt<int16_t>(field));
        return Sign(LoadAt<int8_t>(value), LoadAt<int8_t>(field));
    case tcInt16:
        return Sign(LoadAt<int16_t>(value), LoadAt<int16_t>(field));
    case tcInt32:
        return Sign(LoadAt<int32_t>(value), LoadAt<int32_t>(field));
    case tcInt64:
        return Sign(LoadAt<int64_t>(value), LoadAt<int64_t>(field));
    case tcUInt16:
        return Sign(LoadAt<uint16_t>(value), LoadAt<uint16_t>(field));
    case tcUInt32:
        return Sign(LoadAt<uint32_t>(value), LoadAt<uint32_t>(field));
    case tcFloat:
    case tcCurrency:
        return Sign(LoadAt<double>(value), LoadAt<double>(field));
    case tcDate:
    case tcTime:
    case tcDateTime: {
        double d;
        // The field's date is converted to the external double, the form the key already has.
        DateTimeToExternal(field, desc, dkDateTime, &d);
        return Sign(LoadAt<double>(value), d);
    }
    case tcBoolean:
        // Any non-zero Boolean counts as 1, so two different non-zero stored values are equal.
        return Sign(LoadAt<uint16_t>(value) != 0 ? 1 : 0, LoadAt<uint16_t>(field) != 0 ? 1 : 0);
    case tcVariant: {
        auto* a = LoadAt<TVariantObject*>(value);
        auto* b = LoadAt<TVariantObject*>(field);
        // A missing holder compares as an empty Variant, which orders before any value.
        return CompareVariantValues(a ? a->Value : Variant(), b ? b->Value : Variant(), flags);
    }
    case tcBytes: {
        auto* v = static_cast<const uint8_t*>(value);
        // The key carries a 16-bit length and then its bytes; the field is a fixed block of
        // DeclaredLength bytes.
        return CompareBytes(v + 2, LoadAt<uint16_t>(v), flags, desc->DeclaredLength, field);
    }
    case tcVarBytes: {
        auto* v = static_cast<const uint8_t*>(value);
        auto* r = static_cast<const uint8_t*>(field);
        // Here the field also starts with a 16-bit length, followed by the bytes.
        return CompareBytes(v + 2, LoadAt<uint16_t>(v), flags, LoadAt<uint16_t>(r), r + 2);
    }
    case tcExtVarBytes: {
        auto* v = static_cast<const uint8_t*>(value);
        // The field holds a pointer to a length-prefixed block; a null pointer on either side
        // counts as zero length.
        auto* r = LoadAt<const uint8_t*>(field);
        int vn = v ? LoadAt<uint16_t>(v) : 0;
        int rn = r ? LoadAt<uint16_t>(r) : 0;
        return CompareBytes(v ? v + 2 : nullptr, vn, flags, rn, r ? r + 2 : nullptr);
    }
    case tcBCD:
        // The key double is scaled by 10000 and rounded to match the stored integer; 1.23456
        // becomes 12346.
        return Sign(static_cast<int64_t>(std::llround(LoadAt<double>(value) * 10000.0)),
                    LoadAt<int64_t>(field));
    case tcFMTBCD: {
        TBcdRecord x, y;
        std::memcpy(&x, value, sizeof x);
        std::memcpy(&y, field, sizeof y);
        return TBcd::Compare(RecordToBcd(x), RecordToBcd(y));
    }
    case tcSQLTimeStamp: {
        TSQLTimeStamp x, y;
        std::memcpy(&x, value, sizeof x);
        std::memcpy(&y, field, sizeof y);
        return VariantOrder(Variant(x), Variant(y));
    }
    default:
        // An unexpected type asserts and then counts as equal.
        MEMDATA_ASSERT(false, ("Unknown ValueType = " + IntToStr(valueType)).c_str());
        return 0;
    }
}

int TMemData::CompareRecordField(void* record1, void* record2, int flags, TFieldDesc* desc) {
    bool borrowed = true, isNull1 = false;
    TDataTypeCode valueType = desc->TypeCode;
    // Takes record1's value in comparable form, with its null flag and possibly a different value
    // type. A value that is not borrowed is a copy and is freed on return.
    void* value = GetComparableValue(record1, desc, borrowed, isNull1, valueType);
    struct FreeScope {
        void* p;
        bool owned;
        ~FreeScope() {
            if (owned) TData::FreeComparableValue(p);
        }
    } scope{value, !borrowed};
    // record2's null flag comes from the attribute for child fields and from the record's flags
    // otherwise.
    bool isNull2 = desc->HasParent() ? GetAttributeNull(desc, record2) : GetNull(desc->Position, record2);
    if (isNull1 && isNull2) return 0;
    // Nulls order first unless cfNullsLast is set. CompareBySortColumn never sets it, so for a
    // descending column the negation in CompareRecordsFrom moves nulls last.
    if (isNull1) return (flags & cfNullsLast) ? 1 : -1;
    if (isNull2) return (flags & cfNullsLast) ? -1 : 1;
    // record1's value is the key and record2 is the record, so the result orders record1 against
    // record2.
    return CompareFieldValues(value, valueType, flags, record2, desc);
}

int TMemData::CompareBySortColumn(void* record1, void* record2, TSortColumn* column) {
    // BIN maps to binary and CIS to case-insensitive comparison; CS passes no flags.
    int flags = column->ColumnSortType == stCaseInsensitive ? cfCaseInsensitive
                : column->ColumnSortType == stBinary        ? cfBinary
                                                            : 0;
    return CompareRecordField(record1, record2, flags, column->ColumnDesc);
}

int TMemData::CompareRecords(void* record1, void* record2) {
    return CompareRecordsFrom(0, record1, record2);
}

int TMemData::CompareRecordsFrom(int firstColumn, void* record1, void* record2) {
    // The copies for calculated fields are made lazily, at most once per call, shared by every
    // calculated column and released with free.
    std::unique_ptr<uint8_t, void (*)(void*)> calc1(nullptr, std::free), calc2(nullptr, std::free);
    for (int i = firstColumn; i < sortColumns_.Count(); ++i) {
        TSortColumn* column = sortColumns_.GetItem(i);
        void* r1 = record1;
        void* r2 = record2;
        if (column->ColumnDesc->FieldKind == fkCalculated) {
            // Calculated-area fields live beyond the stored record: compute them on copies.
            if (!calc1) {
                // At least 1 byte is allocated so that a null result from calloc always means
                // failure.
                size_t size = static_cast<size_t>(RecordSize + CalcRecordSize);
                calc1.reset(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)));
                calc2.reset(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1)));
                if (!calc1 || !calc2) throw EOutOfMemory("Out of memory");
                // Only the stored part is copied; calloc zeroes the calculated area, and the hook,
                // when set, fills it from the original record.
                std::memcpy(calc1.get(), record1, static_cast<size_t>(RecordSize));
                std::memcpy(calc2.get(), record2, static_cast<size_t>(RecordSize));
                if (CalcFieldsHook) {
                    CalcFieldsHook(calc1.get(), record1);
                    CalcFieldsHook(calc2.get(), record2);
                }
            }
            r1 = calc1.get();
            r2 = calc2.get();
        }
        int result = CompareBySortColumn(r1, r2, column);
        // A descending column negates its result. The first non-zero column decides, folded to -1
        // or 1, and all-equal columns give 0.
        if (column->IsDescending) result = -result;
        if (result != 0) return result < 0 ? -1 : 1;
    }
    return 0;
}

// ---- moving items ----

void TMemData::SwapItems(PRowItem left, PRowItem right) {
    // Exchanges the positions of two items in the doubly linked list; the records themselves stay
    // where they are.
    if (left == right) return;
    // When the two are adjacent in reverse order, they are swapped so that left is the one
    // directly before right.
    if (right->NextItem() == left) std::swap(left, right);
    // Links a to b in both directions; a null end updates FirstItem or LastItem instead.
    auto link = [this](PRowItem a, PRowItem b) {
        if (a)
            a->SetNextItem(b);
        else
            FirstItem = b;
        if (b)
            b->SetPrevItem(a);
        else
            LastItem = a;
    };
    // All four neighbours are read before any link changes.
    PRowItem lp = left->PrevItem(), ln = left->NextItem();
    PRowItem rp = right->PrevItem(), rn = right->NextItem();
    // Adjacent items become lp, right, left, rn; the general relinking below would link each item
    // to itself.
    if (ln == right) {
        link(lp, right);
        link(right, left);
        link(left, rn);
    } else {
        // Non-adjacent items take each other's neighbours.
        link(lp, right);
        link(right, ln);
        link(rp, left);
        link(left, rn);
    }
    // Positions changed, so cached record numbers are dropped; item record numbers are not
    // renumbered here.
    RecNoCache.clear();
}

// Moves the current item step by step toward its place, assuming the rest of the list is already
// sorted. The sign of direction chooses the way, and the cost grows with the distance moved.
void TMemData::MoveToSortedPlace(int direction) {
    PRowItem item = CurrentItem;
    if (direction == 0 || !item) return;
    if (direction < 0) {
        // After each swap, PrevItem is the item that was two places back, so the loop keeps
        // comparing against the new neighbour.
        while (item->PrevItem() && CompareRecords(item->Record(), item->PrevItem()->Record()) < 0)
            SwapItems(item->PrevItem(), item);
    } else {
        while (item->NextItem() && CompareRecords(item->Record(), item->NextItem()->Record()) > 0)
            SwapItems(item, item->NextItem());
    }
}

void TMemData::SortItems() {
    // With no sort columns or an empty list there is nothing to sort, which also keeps items
    // non-empty below.
    if (sortColumns_.Count() == 0 || !FirstItem) return;
    std::vector<PRowItem> items;
    SortItemArray(items);
    // Relink in the sorted order and number everything in the same pass (what renumbering
    // everything would do); the records themselves never move. The items now lie scattered in
    // memory, so the next ones are fetched ahead.
    PRowItem prev = nullptr;
    int shown = 0;
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        // The item eight places ahead is prefetched for writing, because it is about to be
        // relinked and renumbered.
        if (i + 8 < count) __builtin_prefetch(items[i + 8], 1);
        PRowItem item = items[i];
        item->SetPrevItem(prev);
        if (prev) prev->SetNextItem(item);
        // Filtered-out items get record number 0 and are not counted. Visible, filtered and
        // visible items get 1, 0 and 2, and RecordCount becomes 2.
        item->SetItemRecNo(IsItemFilteredOut(item) ? 0 : ++shown);
        prev = item;
    }
    prev->SetNextItem(nullptr);
    FirstItem = items.front();
    LastItem = items.back();
    RecNoCache.clear();
    RecNoBase = 0;
    RecordCount = shown;
}

void TMemData::SortItemArray(std::vector<PRowItem>& items) {
    // Only the first column chooses the path; any later columns only break its ties.
    TSortColumn* first = sortColumns_.GetItem(0);
    TFieldDesc* desc = first->ColumnDesc;
    bool trim = desc->IsFixedLength ? TrimFixedChar : TrimVarChar;
    TKeyKind kind = TKeyKind::None;
    // Attributes and calculated fields are not at RecordOffset in the stored record, so they keep
    // the full comparison.
    if (!desc->HasParent() && desc->FieldKind != fkCalculated) {
        switch (desc->TypeCode) {
        case tcInt8:
        case tcInt16:
        case tcInt32:
        case tcInt64:
        case tcUInt16:
        case tcUInt32:
        case tcBoolean:
            kind = TKeyKind::Integer;
            break;
        case tcFloat:
        case tcCurrency:
        case tcDate:
        case tcTime:
        case tcDateTime:
            kind = TKeyKind::Float;
            break;
        case tcString:
            // Trimmed in-record texts keep the full comparison, which trims them.
            if (!trim) kind = TKeyKind::Ansi;
            break;
        case tcExtString:
            kind = TKeyKind::Ansi;
            break;
        case tcWideString:
            if (!trim) kind = TKeyKind::Wide;
            break;
        case tcExtWideString:
            kind = TKeyKind::Wide;
            break;
        default:
            break;
        }
    }
    // RecordCount serves only as a capacity hint; a negative count is clamped to 0.
    const size_t reserve = static_cast<size_t>(std::max(RecordCount, 0));
    const bool more = sortColumns_.Count() > 1;
    // A single narrow-integer column takes the radix sort.
    if (kind == TKeyKind::Integer && desc->TypeCode != tcInt64 && !more) {
        SortByNarrowInteger(items, desc, first->IsDescending != 0);
        return;
    }
    // 64-bit integers and double-based values use signed words, with or without later columns.
    if (kind == TKeyKind::Float || (kind == TKeyKind::Integer && desc->TypeCode == tcInt64)) {
        SortByWideNumber(items, desc, first->IsDescending != 0, more);
        return;
    }
    // Binary texts use leading words; locale texts continue below with keyed items.
    if ((kind == TKeyKind::Ansi || kind == TKeyKind::Wide) && first->ColumnSortType == stBinary) {
        SortByBinaryText(items, desc, first->IsDescending != 0, more);
        return;
    }
    // Any other first column sorts items through the full record comparison.
    if (kind == TKeyKind::None) {
        items.reserve(reserve);
        for (PRowItem item = FirstItem; item; item = item->NextItem())
            items.push_back(item);
        SortArray(items.data(), static_cast<ptrdiff_t>(items.size()),
                  [this](PRowItem a, PRowItem b) { return CompareRecords(a->Record(), b->Record()) < 0; });
        return;
    }

    // Narrow integers with later columns and locale texts: the first column's key is read once
    // per row, in the same walk that collects the items; later columns go through
    // CompareRecords. These codes keep their null flag in the record.
    std::vector<TKeyedItem> keyed;
    keyed.reserve(reserve);
    // Paths that reach this walk use only codes whose null flag sits in the record's own flags.
    const int nullFieldNo = desc->Position;
    for (PRowItem item = FirstItem; item; item = item->NextItem()) {
        keyed.emplace_back();
        TKeyedItem& k = keyed.back();
        k.Item = item;
        uint8_t* record = item->Record();
        k.IsNull = NullFlag(record, nullFieldNo);
        const uint8_t* field = record + desc->RecordOffset;
        // Null rows keep a zero key so that no union member is left unset.
        k.Key.I = 0;
        if (k.IsNull) continue;
        switch (desc->TypeCode) {
        case tcInt8:
            k.Key.I = desc->StorageSize == 2 ? LoadAt<int16_t>(field) : LoadAt<int8_t>(field);
            break;
        case tcInt16:
            k.Key.I = LoadAt<int16_t>(field);
            break;
        case tcInt32:
            k.Key.I = LoadAt<int32_t>(field);
            break;
        case tcUInt16:
            k.Key.I = LoadAt<uint16_t>(field);
            break;
        case tcUInt32:
            k.Key.I = LoadAt<uint32_t>(field);
            break;
        case tcBoolean:
            k.Key.I = LoadAt<uint16_t>(field) != 0 ? 1 : 0;
            break;
        case tcString:
            k.Key.A = reinterpret_cast<const char*>(field);
            break;
        case tcExtString:
            k.Key.A = LoadAt<const char*>(field);
            if (!k.Key.A) k.Key.A = "";
            break;
        case tcWideString:
            k.Key.W = reinterpret_cast<const wchar_t*>(field);
            break;
        // Only external wide texts reach this default; a null pointer becomes an empty text.
        default:
            k.Key.W = LoadAt<const wchar_t*>(field);
            if (!k.Key.W) k.Key.W = L"";
            break;
        }
    }
    const bool descending = first->IsDescending != 0;
    // Binary texts took their own road above: these compare through the locale.
    const int flags = first->ColumnSortType == stCaseInsensitive ? cfCaseInsensitive : 0;
    // Negates for a descending first column, then lets later columns break ties. A null on one
    // side is negated too, so nulls go last when descending.
    auto finish = [&](int c, const TKeyedItem& a, const TKeyedItem& b) {
        if (descending) c = -c;
        if (c == 0 && more) c = CompareRecordsFrom(1, a.Item->Record(), b.Item->Record());
        return c < 0;
    };
    // Null orders before non-null; two nulls give 0 and are ordered by the later columns.
    auto nulls = [](const TKeyedItem& a, const TKeyedItem& b) {
        return Sign(a.IsNull ? 0 : 1, b.IsNull ? 0 : 1);
    };
    ptrdiff_t n = static_cast<ptrdiff_t>(keyed.size());
    if (kind == TKeyKind::Integer) {
        // Keys of 32 bits or less leave room for nulls at either end and for the direction in
        // the key itself, which makes the comparison a plain integer one.
        for (TKeyedItem& k : keyed) {
            // A negated 32-bit value always fits in 64 bits and never reaches INT64_MIN or
            // INT64_MAX, so nulls stay at the ends. Descending keys 5 and -3 become -5 and 3,
            // which puts 5 first.
            if (k.IsNull)
                k.Key.I = descending ? INT64_MAX : INT64_MIN;
            else if (descending)
                k.Key.I = -k.Key.I;
        }
        SortArray(keyed.data(), n, [&](const TKeyedItem& a, const TKeyedItem& b) {
            // This path is reached only with later columns, which then order equal keys, nulls
            // included.
            if (a.Key.I != b.Key.I) return a.Key.I < b.Key.I;
            return CompareRecordsFrom(1, a.Item->Record(), b.Item->Record()) < 0;
        });
        // The items are read back in sorted key order.
        items.resize(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            items[i] = keyed[i].Item;
        return;
    }
    switch (kind) {
    case TKeyKind::Ansi:
        SortArray(keyed.data(), n, [&](const TKeyedItem& a, const TKeyedItem& b) {
            int c = (a.IsNull || b.IsNull) ? nulls(a, b) : ComparePCharValues(a.Key.A, b.Key.A, flags);
            return finish(c, a, b);
        });
        break;
    default:
        SortArray(keyed.data(), n, [&](const TKeyedItem& a, const TKeyedItem& b) {
            int c = 0;
            if (a.IsNull || b.IsNull)
                c = nulls(a, b);
            else if (flags & cfCaseInsensitive)
                c = CompareWideText(a.Key.W, b.Key.W);
            else
                c = CompareWideStr(a.Key.W, b.Key.W);
            return finish(c, a, b);
        });
        break;
    }
    items.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        items[i] = keyed[i].Item;
}

void TMemData::SortByNarrowInteger(std::vector<PRowItem>& items, TFieldDesc* desc, bool descending) {
    // One column of 32 bits or less: each row becomes a word of its key, mapped to an unsigned
    // number in sort order (reversed when descending), above a reference to its item, and the
    // words are radix-sorted. Nulls are all equal and go first, or last when descending.
    // With 32-bit pointers the word carries the item itself; otherwise its index in the walk.
    constexpr bool itemInWord = sizeof(PRowItem) <= sizeof(uint32_t);
    // Filled only when words carry an index; listed[index] then gives back the item.
    std::vector<PRowItem> listed;
    std::vector<uint64_t> words;
    std::vector<PRowItem> nulls;
    const size_t reserve = static_cast<size_t>(std::max(RecordCount, 0));
    if (!itemInWord) listed.reserve(reserve);
    words.reserve(reserve);
    // For signed types the top bit is flipped so that unsigned order matches signed order: -1
    // becomes 0x7FFFFFFF and 0 becomes 0x80000000.
    const bool isSigned = desc->TypeCode == tcInt8 || desc->TypeCode == tcInt16 || desc->TypeCode == tcInt32;
    // Complementing every bit reverses the unsigned order for a descending column.
    const uint32_t flip = descending ? 0xFFFFFFFFu : 0;
    WalkSplittingNulls(*this, FirstItem, desc, nulls, [&](PRowItem item, const uint8_t* field) {
        uint32_t key;
        switch (desc->TypeCode) {
        case tcInt8:
            // Narrow signed values are sign-extended to 32 bits before being viewed as unsigned,
            // so the top-bit flip applies to them.
            key = static_cast<uint32_t>(static_cast<int32_t>(desc->StorageSize == 2 ? LoadAt<int16_t>(field)
                                                                                    : LoadAt<int8_t>(field)));
            break;
        case tcInt16:
            key = static_cast<uint32_t>(static_cast<int32_t>(LoadAt<int16_t>(field)));
            break;
        case tcInt32:
            key = static_cast<uint32_t>(LoadAt<int32_t>(field));
            break;
        case tcUInt16:
            key = LoadAt<uint16_t>(field);
            break;
        case tcUInt32:
            key = LoadAt<uint32_t>(field);
            break;
        default: // tcBoolean
            key = LoadAt<uint16_t>(field) != 0 ? 1 : 0;
            break;
        }
        if (isSigned) key ^= 0x80000000u;
        key ^= flip;
        uint32_t low;
        if constexpr (itemInWord) {
            low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
        } else {
            // The index is the item's position in the walk of non-null rows.
            low = static_cast<uint32_t>(listed.size());
            listed.push_back(item);
        }
        // The key fills the upper half that the radix sort orders, and the item reference rides in
        // the lower half.
        words.push_back(static_cast<uint64_t>(key) << 32 | low);
    });
    RadixSortHigh32(words);
    // Each sorted word's lower half is turned back into its item.
    JoinNulls(items, words, nulls, descending, [&listed](uint64_t w) {
        const uint32_t low = static_cast<uint32_t>(w);
        if constexpr (itemInWord)
            return reinterpret_cast<PRowItem>(static_cast<uintptr_t>(low));
        else
            return listed[low];
    });
}

void TMemData::SortByBinaryText(std::vector<PRowItem>& items, TFieldDesc* desc, bool descending, bool more) {
    // Each row's text is read once for its leading word (complemented when descending), which
    // decides almost every comparison without reaching the rows; equal words compare the rest of
    // the two texts. Nulls are all equal in this column and go first, or last when descending;
    // later columns break ties through the record comparison.
    const bool wide = desc->TypeCode == tcWideString || desc->TypeCode == tcExtWideString;
    const uint64_t flip = descending ? ~uint64_t(0) : 0;
    // Masks the word's lowest slot, which is non-zero only when the text fills every slot of the
    // word.
    const uint64_t lastSlot = wide ? 0xFFFF : 0xFF;
    std::vector<TPrefixedItem> keyed;
    std::vector<PRowItem> nulls;
    keyed.reserve(static_cast<size_t>(std::max(RecordCount, 0)));
    WalkSplittingNulls(*this, FirstItem, desc, nulls, [&](PRowItem item, const uint8_t* field) {
        const void* text;
        uint64_t prefix;
        switch (desc->TypeCode) {
        case tcString:
            text = field;
            prefix = AnsiPrefix(static_cast<const char*>(text));
            break;
        case tcExtString:
            text = LoadAt<const char*>(field);
            // A null external pointer counts as an empty text with prefix 0.
            if (!text) text = "";
            prefix = AnsiPrefix(static_cast<const char*>(text));
            break;
        case tcWideString:
            text = field;
            prefix = WidePrefix(static_cast<const wchar_t*>(text));
            break;
        default: // tcExtWideString
            text = LoadAt<const wchar_t*>(field);
            if (!text) text = L"";
            prefix = WidePrefix(static_cast<const wchar_t*>(text));
            break;
        }
        // The prefix is complemented for a descending column, reversing the word order.
        keyed.push_back({prefix ^ flip, text, item});
    });
    auto rest = [&](const TPrefixedItem& a, const TPrefixedItem& b) {
        int c = 0;
        // With equal prefixes, both texts share their first slots. A zero last slot (checked after
        // undoing the complement) means both ended inside the word and are equal; otherwise
        // comparison resumes at byte 8 or unit 4.
        if (((a.Prefix ^ flip) & lastSlot) != 0)
            c = wide ? OrdinalWideZ(static_cast<const wchar_t*>(a.Text) + 4,
                                    static_cast<const wchar_t*>(b.Text) + 4)
                     : OrdinalPChar(static_cast<const char*>(a.Text) + 8,
                                    static_cast<const char*>(b.Text) + 8);
        // The remainder is negated for a descending column to match the complemented prefix.
        if (descending) c = -c;
        if (c == 0 && more) c = CompareRecordsFrom(1, a.Item->Record(), b.Item->Record());
        return c < 0;
    };
    SortArray(keyed.data(), static_cast<ptrdiff_t>(keyed.size()),
              [&](const TPrefixedItem& a, const TPrefixedItem& b) {
                  if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
                  return rest(a, b);
              });
    // Nulls tie in the first column, so with later columns they are ordered among themselves by
    // those columns.
    if (more) SortByLaterColumns(nulls);
    JoinNulls(items, keyed, nulls, descending, [](const TPrefixedItem& k) { return k.Item; });
}

void TMemData::SortByWideNumber(std::vector<PRowItem>& items, TFieldDesc* desc, bool descending, bool more) {
    // 64-bit integers and numbers kept as doubles: each row's key becomes a signed word in sort
    // order (complemented when descending) beside its item, read once in the walk, and the pairs
    // are sorted as plain integers. Nulls, all equal in this column, go first, or last when
    // descending; later columns break ties through the record comparison.
    struct TWordItem {
        int64_t Word;
        PRowItem Item;
    };
    std::vector<TWordItem> keyed;
    std::vector<PRowItem> nulls;
    keyed.reserve(static_cast<size_t>(std::max(RecordCount, 0)));
    WalkSplittingNulls(*this, FirstItem, desc, nulls, [&](PRowItem item, const uint8_t* field) {
        int64_t word;
        switch (desc->TypeCode) {
        case tcInt64:
            // A 64-bit integer already orders as a signed word.
            word = LoadAt<int64_t>(field);
            break;
        case tcFloat:
        case tcCurrency:
            word = OrderedDoubleKey(LoadAt<double>(field));
            break;
        default: { // tcDate, tcTime, tcDateTime
            double d;
            DateTimeToExternal(field, desc, dkDateTime, &d);
            word = OrderedDoubleKey(d);
            break;
        }
        }
        // ~word equals -word - 1, which reverses the order without overflowing even for INT64_MIN.
        keyed.push_back({descending ? ~word : word, item});
    });
    SortArray(keyed.data(), static_cast<ptrdiff_t>(keyed.size()), [&](const TWordItem& a, const TWordItem& b) {
        if (a.Word != b.Word) return a.Word < b.Word;
        // Without later columns, equal words compare as not-less, so their relative order is left
        // to the sort.
        return more && CompareRecordsFrom(1, a.Item->Record(), b.Item->Record()) < 0;
    });
    // The null group is ordered by later columns only.
    if (more) SortByLaterColumns(nulls);
    JoinNulls(items, keyed, nulls, descending, [](const TWordItem& k) { return k.Item; });
}

void TMemData::SortByLaterColumns(std::vector<PRowItem>& items) {
    // Orders items by columns 1 onward, skipping the first column on which they all tie.
    SortArray(items.data(), static_cast<ptrdiff_t>(items.size()),
              [this](PRowItem a, PRowItem b) { return CompareRecordsFrom(1, a->Record(), b->Record()) < 0; });
}
