/*
 * Checks the comparison, classification and stream encoding functions from Variants.h, with every
 * test fixture pinning the invariant format settings. Helpers in the anonymous namespace parse hex
 * text into bytes, capture the full encoding of one value, read a value back from given bytes, and
 * build one-based arrays. The comparison tests run tables of cases through CompareVariants,
 * VariantsEqual and VarEqualsForEdit in both argument orders. The stream tests check exact
 * encodings, a random round trip, every truncation, hostile input under an allocation ceiling,
 * shapes that cannot be written, and the untagged typed read and write procedures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "LargestAllocation.h"
#include "platform/core/FormatSettings.h"
#include "ui/editors/framework/Variants.h"

namespace {
// Spaces are skipped one at a time, and any other position takes exactly two characters as one
// byte, so "0C 00" yields two bytes; the input is expected to hold whole digit pairs.
TBytes Hex(const char* text) {
    TBytes bytes;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // The pair is copied into its own two-character string so strtoul stops after it instead
        // of running on into the following digits.
        bytes.push_back(static_cast<uint8_t>(std::strtoul(AnsiString(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

// A fresh stream holds only this value, so the returned bytes are its complete encoding and
// nothing else.
TBytes Written(const Variant& value) {
    TMemoryStream stream;
    WriteVariantToStream(&stream, value);
    const uint8_t* p = static_cast<const uint8_t*>(stream.Memory());
    return TBytes(p, p + stream.Size());
}

// The stream must be rewound after filling, or the read would start at the end; any read error
// propagates, which the truncation and hostile-input tests depend on.
Variant ReadFrom(const TBytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    return ReadVariantFromStream(&stream);
}

// Reduces a comparison result to -1, 0 or 1 so the tables can state signs rather than magnitudes.
int SignOf(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Bounds are 1..n, so an empty list gives bounds 1..0, an empty array whose low bound is still 1;
// comparison and writing are expected to ignore the low bound.
Variant OneBased(std::initializer_list<Variant> values) {
    Variant v = VarArrayCreate({1, static_cast<int>(values.size())}, varVariant);
    int i = 1;
    for (const Variant& value : values)
        v.ArrayItem(i++) = value;
    return v;
}

// Each test using this fixture holds the invariant settings pin for its whole lifetime, so
// conversions that consult format settings behave the same on every run.
struct InvariantFormats : testing::Test {
    TFormatSettingsPin pin{TFormatSettingsPin::Invariant()};
};
} // namespace

using VariantCompare = InvariantFormats;
using VariantStream = InvariantFormats;

// Order and reversed are listed separately because the relation is not always antisymmetric: text
// against a number gives -1 both ways. The table also shows that arrays compare by length before
// elements, so [1, 3] sorts below [1, 2, 3] but above [1, 2]. It also shows that a byte array
// equals the variant array of the same numbers, and that False and 0 order equal without being
// edit-equal.
TEST_F(VariantCompare, OrderAndEditEquality) {
    constexpr int32_t MaxInt = 2147483647;
    struct Case {
        const char* name;
        Variant a, b;
        int order;    // sign of CompareVariants(a, b)
        int reversed; // sign of CompareVariants(b, a)
        bool editEqual;
    } cases[] = {
        {"Empty, Empty", Variant(), Variant(), 0, 0, true},
        {"Empty, Null", Variant(), Variant::Null(), -1, 1, false},
        {"Null, Null", Variant::Null(), Variant::Null(), 0, 0, true},
        {"Empty, 0", Variant(), 0, -1, 1, false},
        {"Null, -5", Variant::Null(), -5, -1, 1, false},
        {"1, 1.0", 1, 1.0, 0, 0, true},
        {"MaxInt, -1", MaxInt, -1, 1, -1, false},
        {"abc, 5", "abc", 5, -1, -1, false}, // incomparable: -1 both ways
        {"b, a", "b", "a", 1, -1, false},
        {"text, wide text", "x", L"x", 0, 0, true},
        {"[1, 2], [1, 2, 3]", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), -1, 1, false},
        {"[1, 3], [1, 2, 3]", VarArrayOf({1, 3}), VarArrayOf({1, 2, 3}), -1, 1, false},
        {"[1, 3], [1, 2]", VarArrayOf({1, 3}), VarArrayOf({1, 2}), 1, -1, false},
        {"[1, [2]], [1, [2]]", VarArrayOf({1, VarArrayOf({2})}), VarArrayOf({1, VarArrayOf({2})}), 0, 0,
         true},
        {"1-based [7, 8], [7, 8]", OneBased({7, 8}), VarArrayOf({7, 8}), 0, 0, true},
        {"1-based [7, 9], [7, 8]", OneBased({7, 9}), VarArrayOf({7, 8}), 1, -1, false},
        {"1-based [], []", OneBased({}), VarArrayOf({}), 0, 0, true},
        {"bytes [1, 2], [1, 2]", Variant(TBytes{1, 2}), VarArrayOf({1, 2}), 0, 0, true},
        {"[1], 1", VarArrayOf({1}), 1, 1, -1, false},
        {"[], Empty", VarArrayOf({}), Variant(), 1, -1, false},
        {"True, True text", true, "True", -1, -1, true}, // compared as text for editing
        {"False, 0", false, 0, 0, 0, false},
        {"True, Null", true, Variant::Null(), 1, -1, false},
        {"True, [1]", true, VarArrayOf({1}), -1, 1, false},
        {"False, True", false, true, -1, 1, false},
        {"date, its time stamp", Variant::FromDateTime(36526), Variant(TSQLTimeStamp{2000, 1, 1, 0, 0, 0, 0}),
         0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SignOf(CompareVariants(c.a, c.b)), c.order);
        EXPECT_EQ(SignOf(CompareVariants(c.b, c.a)), c.reversed);
        // VariantsEqual must agree exactly with a zero sign from CompareVariants, while edit
        // equality is checked in both orders because it is listed independently of the order.
        EXPECT_EQ(VariantsEqual(c.a, c.b), c.order == 0);
        EXPECT_EQ(VarEqualsForEdit(c.a, c.b), c.editEqual);
        EXPECT_EQ(VarEqualsForEdit(c.b, c.a), c.editEqual);
    }
}

TEST_F(VariantCompare, ErrorsOtherThanTheCastErrorPassThrough) {
    // Int64 against Currency converts the integer to a currency, which overflows.
    Variant huge(static_cast<int64_t>(1) << 62);
    // The throw shows this overflow is not folded into the -1 result that an incomparable pair
    // such as text against a number gets.
    EXPECT_THROW(CompareVariants(huge, Variant(Currency::FromDouble(1))), EConvertError);
}

// Both TDateTime and SQL time stamps count as dates but not as numbers, while BCD and currency
// count as numbers. Only Null and zero-length text of either width count as null-or-empty; Empty
// and a single space do not.
TEST_F(VariantCompare, Classification) {
    struct Case {
        Variant value;
        bool date, numeric, nullOrEmptyText;
    } cases[] = {
        {Variant::FromDateTime(1), true, false, false},
        {Variant(TSQLTimeStamp{2000, 1, 1, 0, 0, 0, 0}), true, false, false},
        {1, false, true, false},
        {2.5, false, true, false},
        {Variant(TBcd::FromString("1.5")), false, true, false},
        {Variant(Currency::FromDouble(1)), false, true, false},
        {true, false, false, false},
        {Variant::Null(), false, false, true},
        {Variant(), false, false, false},
        {"", false, false, true},
        {L"", false, false, true},
        {" ", false, false, false},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace is built from the value's type name and its text.
        SCOPED_TRACE(Variant::TypeName(c.value.VarType()) + " " + VarToStr(c.value));
        EXPECT_EQ(VarHoldsDate(c.value), c.date);
        EXPECT_EQ(VarIsNumericOrBcd(c.value), c.numeric);
        EXPECT_EQ(VarIsNullOrEmptyStr(c.value), c.nullOrEmptyText);
    }
}

TEST_F(VariantStream, ValuesToExactBytesAndBack) {
    // The two lengths sit on either side of the point where the written length prefix changes
    // form, as the two different prefixes show.
    AnsiString s255(255, 'a'), s256(256, 'b');
    // Integers take the narrowest width that holds them, judging by the table: 5 and -128 have one
    // payload byte, 128 and -129 have two, and -2^31 fits in four while 2^31 needs eight. Time
    // stamps read back as dates, BCD as text, and one-based and byte arrays as zero-based variant
    // arrays.
    TBytes long255 = Hex("06 FF"), long256 = Hex("0C 00 01 00 00");
    long255.insert(long255.end(), s255.begin(), s255.end());
    long256.insert(long256.end(), s256.begin(), s256.end());
    struct Case {
        const char* name;
        Variant value;
        TBytes bytes;
        Variant back; // Empty: the value itself
        TVarType backType;
    } cases[] = {
        {"Empty", Variant(), Hex("0D"), Variant(), varEmpty},
        {"Null", Variant::Null(), Hex("00"), Variant(), varNull},
        {"5", 5, Hex("02 05"), Variant(), varShortInt},
        {"-128", -128, Hex("02 80"), Variant(), varShortInt},
        {"128", 128, Hex("03 80 00"), Variant(), varSmallint},
        {"-129", -129, Hex("03 7F FF"), Variant(), varSmallint},
        {"Word 65535", Variant(static_cast<uint16_t>(65535)), Hex("04 FF FF 00 00"), Variant(), varInteger},
        {"2^31", Variant(static_cast<int64_t>(2147483648LL)), Hex("13 00 00 00 80 00 00 00 00"), Variant(),
         varInt64},
        {"-2^31", Variant(static_cast<int64_t>(-2147483648LL)), Hex("04 00 00 00 80"), Variant(), varInteger},
        {"LongWord 2^32-1", Variant(0xFFFFFFFFu), Hex("13 FF FF FF FF 00 00 00 00"), Variant(), varInt64},
        {"1.5", 1.5, Hex("05 00 00 00 00 00 00 00 C0 FF 3F"), Variant(), varDouble},
        {"single -2", -2.0f, Hex("0F 00 00 00 C0"), Variant(), varSingle},
        {"currency 1.5", Variant(Currency::FromDouble(1.5)), Hex("10 98 3A 00 00 00 00 00 00"), Variant(),
         varCurrency},
        {"date 2.5", Variant::FromDateTime(2.5), Hex("11 00 00 00 00 00 00 04 40"), Variant(), varDate},
        {"time stamp", Variant(TSQLTimeStamp{1900, 1, 1, 12, 0, 0, 0}), Hex("11 00 00 00 00 00 00 04 40"),
         Variant::FromDateTime(2.5), varDate},
        {"BCD 1.25", Variant(TBcd::FromString("1.25")), Hex("06 04 31 2E 32 35"), "1.25", varString},
        {"True", true, Hex("09"), Variant(), varBoolean},
        {"False", false, Hex("08"), Variant(), varBoolean},
        {"empty text", "", Hex("06 00"), Variant(), varString},
        {"255 characters", s255, long255, Variant(), varString},
        {"256 characters", s256, long256, Variant(), varString},
        {"Chinese wide text", L"\u4E2D\u6587", Hex("12 02 00 00 00 2D 4E 87 65"), Variant(), varOleStr},
        {"nested arrays", VarArrayOf({1, VarArrayOf({300, "a"}), VarArrayOf({})}),
         Hex("01 02 03 02 01 01 02 02 03 2C 01 06 01 61 01 02 00"), Variant(), varArray | varVariant},
        {"1-based array", OneBased({Variant::Null()}), Hex("01 02 01 00"), VarArrayOf({Variant::Null()}),
         varArray | varVariant},
        {"bytes", Variant(TBytes{0xFF}), Hex("01 02 01 03 FF 00"), VarArrayOf({255}), varArray | varVariant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.value), c.bytes);
        Variant back = ReadFrom(c.bytes);
        // Reading back is checked for the type and the value, and arrays must always come back
        // with low bound 0, whatever bound they were written with.
        EXPECT_EQ(back.VarType(), c.backType);
        Variant expected = c.back.IsEmpty() ? c.value : c.back;
        // Arrays are replaced by Empty in the failure message, so only scalars are rendered as
        // text.
        EXPECT_TRUE(VariantsEqual(back, expected)) << VarToStr(back.IsVariantArray() ? Variant() : back);
        if (back.IsVariantArray()) {
            EXPECT_EQ(VarArrayLowBound(back, 1), 0);
        }
    }
}

TEST_F(VariantStream, RandomValuesRoundTrip) {
    // The fixed seed makes the 2000 values the same on every run.
    std::mt19937 random(46);
    // pick(n) yields a value in 0..n-1.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The lambda takes itself as a parameter so it can recurse. From depth 3 on, pick(10) can no
    // longer reach the array branch at index 10, so nesting stops there.
    auto value = [&](auto& self, int depth) -> Variant {
        switch (pick(depth < 3 ? 11 : 10)) {
        case 0:
            // A random 64-bit value is shifted right by 0 to 63 bits, so small and large
            // magnitudes both occur and exercise each integer width.
            return static_cast<int64_t>((static_cast<uint64_t>(random()) << 32) | random()) >> pick(64);
        case 1: {
            double d;
            // A random bit pattern reinterpreted as a double. Non-finite patterns are replaced by
            // 0.25, so every double in the run is finite.
            uint64_t bits = (static_cast<uint64_t>(random()) << 32) | random();
            std::memcpy(&d, &bits, sizeof d);
            return std::isfinite(d) ? d : 0.25;
        }
        case 2: {
            // Lengths of 0 to 299 arbitrary bytes, including zero bytes, cross the length at which
            // the text prefix changes form.
            AnsiString s(static_cast<size_t>(pick(300)), '\0');
            for (char& ch : s)
                ch = static_cast<char>(random());
            return s;
        }
        case 3: {
            WideString w(static_cast<size_t>(pick(40)), L'\0');
            for (wchar_t& ch : w)
                ch = static_cast<wchar_t>(random());
            return w;
        }
        case 4:
            return pick(2) == 1;
        case 5:
            // Subtracting 7 keeps the scaled value from ever being a multiple of 1000.
            return Variant(Currency::FromScaled(static_cast<int64_t>(random()) * 1000 - 7));
        case 6:
            // A whole day from 0 to 99999, plus a fraction in steps of one second.
            return Variant::FromDateTime(pick(100000) + pick(86400) / 86400.0);
        case 7:
            return Variant::Null();
        case 8:
            return Variant();
        case 9:
            return static_cast<float>(static_cast<int>(random())) / 8.0f;
        default: {
            // The high bound is pick(5) - 1, so arrays hold 0 to 4 elements, and a high bound of
            // -1 gives an empty array.
            Variant array = VarArrayCreate({0, pick(5) - 1}, varVariant);
            for (int i = 0; i <= VarArrayHighBound(array, 1); ++i)
                array.ArrayItem(i) = self(self, depth + 1);
            return array;
        }
        }
    };
    std::vector<Variant> values;
    TMemoryStream stream;
    // All values are written back to back into one stream, so each read must consume exactly its
    // own bytes, or every later read falls out of step.
    for (int i = 0; i < 2000; ++i) {
        values.push_back(value(value, 0));
        WriteVariantToStream(&stream, values.back());
    }
    stream.SetPosition(0);
    for (const Variant& expected : values) {
        Variant back = ReadVariantFromStream(&stream);
        // ASSERT stops at the first mismatch, because later reads would no longer be aligned with
        // their values.
        ASSERT_EQ(CompareVariants(back, expected), 0) << Variant::TypeName(expected.VarType());
        // Doubles also get an exact == check on top of CompareVariants.
        if (expected.VarType() == varDouble) {
            EXPECT_EQ(back.AsDouble(), expected.AsDouble());
        }
    }
    // Landing exactly at the end shows that no reader left bytes unconsumed.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(VariantStream, EveryTruncationRaisesReadError) {
    // One array holds every scalar kind plus nested empty arrays, so each field's reader sees a
    // cut somewhere.
    TBytes whole = Written(VarArrayOf({1, 300, 70000, int64_t{1} << 40, 1.5, 2.5f, "ab", AnsiString(300, 'x'),
                                       L"w", Variant(Currency::FromDouble(3)), Variant::FromDateTime(4), true,
                                       Variant(), Variant::Null(), VarArrayOf({VarArrayOf({})})}));
    // Every proper prefix, from length 0 to size - 1, must raise EReadError, so no prefix is ever
    // accepted as a complete value; the full encoding must still read.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(ReadFrom(TBytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length))),
                     EReadError);
    }
    EXPECT_NO_THROW(ReadFrom(whole));
}

TEST_F(VariantStream, HostileInputIsRefusedBeforeAnythingIsAllocated) {
    // The same three-byte prefix is repeated 100,000 times and ends with the byte the Empty case
    // writes.
    TBytes deep;
    for (int i = 0; i < 100000; ++i) {
        TBytes level = Hex("01 02 01");
        deep.insert(deep.end(), level.begin(), level.end());
    }
    deep.push_back(0x0D);
    TBytes limit, pastLimit;
    // The first VariantStreamMaxDepth levels go to limit and the last one to pastLimit.
    for (int i = 0; i < VariantStreamMaxDepth + 1; ++i) {
        TBytes level = Hex("01 02 01");
        (i < VariantStreamMaxDepth ? limit : pastLimit)
            .insert((i < VariantStreamMaxDepth ? limit : pastLimit).end(), level.begin(), level.end());
    }
    limit.push_back(0x0D);
    // pastLimit is then prefixed with limit's levels, dropping limit's closing Empty byte, which
    // gives MaxDepth + 1 levels closed by one Empty.
    pastLimit.insert(pastLimit.begin(), limit.begin(), limit.end() - 1);
    pastLimit.push_back(0x0D);

    // Negative, huge or oversized counts and lengths, unknown tags and excessive nesting must all
    // fail with exactly the generic read error message.
    struct Case {
        const char* name;
        TBytes bytes;
    } cases[] = {
        {"long text of MaxInt bytes", Hex("0C FF FF FF 7F 41")},
        {"long text of -1 bytes", Hex("0C FF FF FF FF")},
        {"wide text of 0x40000000 units (2C wraps)", Hex("12 00 00 00 40 41 00")},
        {"wide text of -1 units", Hex("12 FF FF FF FF")},
        {"array of -1", Hex("01 02 FF")},
        {"array of 2^40", Hex("01 13 00 00 00 00 00 01 00 00 0D")},
        {"array of 0x80000000", Hex("01 04 00 00 00 80 0D")},
        {"array of 2^31 - 1", Hex("01 04 FF FF FF 7F 0D 0D")},
        {"array of three with two left", Hex("01 02 03 0D 0D")},
        {"array counted by a float", Hex("01 05 00 00 00 00 00 00 00 80 FF 3F 0D")},
        {"100,000 nested arrays", deep},
        {"nesting one past the limit", pastLimit},
        {"tag 7", Hex("07")},
        {"tag 10", Hex("0A")},
        {"tag 11", Hex("0B")},
        {"tag 14", Hex("0E")},
        {"tag 20", Hex("14")},
        {"tag 255", Hex("FF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The largest allocation during the read must stay below 64 bytes per input byte plus
        // 4096; a five-byte case allows 320 + 4096 = 4416. A claimed length or count therefore
        // cannot make the reader reserve memory for bytes that are not there.
        size_t largest = LargestAllocationDuring([&] {
            try {
                ReadFrom(c.bytes);
                ADD_FAILURE() << "no error";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), "Stream read error");
            }
        });
        EXPECT_LT(largest, c.bytes.size() * 64 + 4096);
    }
    EXPECT_NO_THROW(ReadFrom(limit)); // nesting up to the limit is kept
}

// Arrays with two dimensions have no encoding, whether at the top level or nested three deep.
TEST_F(VariantStream, ValuesWithoutAFormAreRefusedWholeWithWriteError) {
    for (const Variant& value :
         {VarArrayCreate({0, 1, 0, 1}, varVariant),
          VarArrayOf({1, "a", VarArrayOf({VarArrayCreate({0, 0, 0, 0}, varVariant)})})}) {
        TMemoryStream stream;
        try {
            WriteVariantToStream(&stream, value);
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream write error");
        }
        // The stream must be empty after the error, so a partly written prefix is never left
        // behind.
        EXPECT_EQ(stream.Size(), 0);
    }
}

TEST_F(VariantStream, TypedValues) {
    // The typed procedures write fixed-width or length-prefixed fields with no tag, back to back,
    // so they must be read in the same order they were written.
    TMemoryStream stream;
    WriteBooleanProc(&stream, true);
    WriteSmallIntProc(&stream, -2);
    WriteWordProc(&stream, 65535);
    WriteIntegerProc(&stream, -3);
    WriteLargeIntProc(&stream, int64_t{1} << 40);
    WriteCurrencyProc(&stream, Currency::FromDouble(-1.5));
    WriteDateTimeProc(&stream, 2.5);
    WriteFloatProc(&stream, 1.5L);
    WriteAnsiStringProc(&stream, "ab");
    WriteWideStringProc(&stream, L"\u4E2D");
    const uint8_t* p = static_cast<const uint8_t*>(stream.Memory());
    EXPECT_EQ(TBytes(p, p + stream.Size()),
              Hex("01 FE FF FF FF FD FF FF FF 00 00 00 00 00 01 00 00"
                  " 68 C5 FF FF FF FF FF FF 00 00 00 00 00 00 04 40"
                  " 00 00 00 00 00 00 00 C0 FF 3F 02 00 00 00 61 62 01 00 00 00 2D 4E"));
    stream.SetPosition(0);
    EXPECT_TRUE(ReadBooleanFunc(&stream));
    EXPECT_EQ(ReadSmallIntFunc(&stream), -2);
    EXPECT_EQ(ReadWordFunc(&stream), 65535);
    EXPECT_EQ(ReadIntegerFunc(&stream), -3);
    EXPECT_EQ(ReadLargeIntFunc(&stream), int64_t{1} << 40);
    // Currency reads back as its scaled integer: -1.5 times 10000 gives -15000.
    EXPECT_EQ(ReadCurrencyFunc(&stream).Value, -15000);
    EXPECT_EQ(ReadDateTimeFunc(&stream), 2.5);
    EXPECT_EQ(ReadFloatFunc(&stream), 1.5L);
    EXPECT_EQ(ReadAnsiStringFunc(&stream), "ab");
    EXPECT_EQ(ReadWideStringFunc(&stream), L"\u4E2D");
    // The stream is exhausted at this point, so one more read must fail rather than return a
    // default.
    EXPECT_THROW(ReadBooleanFunc(&stream), EReadError);

    // Each hostile length prefix must be refused by both string readers without any allocation
    // reaching 4096 bytes. The position is reset before each reader because the first reader may
    // already have consumed the prefix.
    for (const char* hostile : {"FF FF FF 7F 61", "FF FF FF FF", "00 00 00 80"}) {
        SCOPED_TRACE(hostile);
        TBytes bytes = Hex(hostile);
        TMemoryStream input;
        input.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
        size_t largest = LargestAllocationDuring([&] {
            input.SetPosition(0);
            EXPECT_THROW(ReadAnsiStringFunc(&input), EReadError);
            input.SetPosition(0);
            EXPECT_THROW(ReadWideStringFunc(&input), EReadError);
        });
        EXPECT_LT(largest, 4096u);
    }
}
