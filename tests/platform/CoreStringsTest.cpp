/*
 * Checks the string, conversion, file-name and exception helpers from SysUtils against tables of
 * inputs and expected results. Most tests walk an array of cases and tag each failed expectation
 * with its input, so one run reports every failing row. Several tables include double-byte text
 * whose trail byte may equal an ASCII letter or '\'. The expected results show that such a byte is
 * never treated on its own. The directory test works in the real temporary folder and removes what
 * it makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/SysUtils.h"

namespace {
// One row of a Format table: the picture, its arguments and the expected text. Rows that must fail
// leave expected null, and only fmt and args are used.
struct FormatCase {
    const char* fmt;
    std::initializer_list<FormatArg> args;
    const char* expected;
};
} // namespace

TEST(CoreFormat, FormatsEachKindOfItem) {
    // Worked examples from these rows: %u of -1 gives the 32-bit wrap 4294967295, and %x prints
    // upper-case hex. %f without a precision keeps two decimals, so 2.5 gives "2.50". %e keeps
    // fifteen significant digits and a three-digit exponent. %*d takes its width 4 from the
    // argument list, before the value 9.
    const FormatCase cases[] = {
        {"%s and %s", {"a", AnsiString("b")}, "a and b"},
        {"%d", {-42}, "-42"},
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%.3d", {5}, "005"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.8x", {0x1A}, "0000001A"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%d", {int64_t(1) << 40}, "1099511627776"},
        {"%.2f", {3.14159}, "3.14"},
        {"%f", {2.5}, "2.50"},
        {"%g", {0.5}, "0.5"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"100%%", {}, "100%"},
        {"%s", {L"\u4E2D\u6587"}, "中文"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%8s|", {"ab"}, "      ab|"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        // An unindexed item continues after the last indexed one.
        {"%1:s %s %0:s", {"a", "b", "c"}, "b c a"},
        {"%*d", {4, 9}, "   9"},
        {"%p", {reinterpret_cast<const void*>(0x1234)}, "00001234"},
        {"%d%%", {50}, "50%"},
        {"%D %S", {1, "x"}, "1 x"},
    };
    // Streaming fmt names the failing row, since EXPECT_EQ alone shows only the two strings.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Format(c.fmt, c.args)) << c.fmt;
}

TEST(CoreFormat, MismatchedOrMissingArgumentRaisesConvertError) {
    // Each row breaks Format in a different way: a wrong argument type, too few arguments, an
    // index past the list, a lone '%', or an unknown conversion letter. All of them must raise the
    // same message naming the picture.
    const FormatCase cases[] = {
        {"%d", {"text"}, nullptr}, {"%s", {5}, nullptr}, {"%f", {5}, nullptr}, {"%s %s", {"one"}, nullptr},
        {"%2:s", {"a"}, nullptr},  {"%", {1}, nullptr},  {"%k", {1}, nullptr}, {"%x", {1.5}, nullptr},
    };
    for (const auto& c : cases) {
        try {
            Format(c.fmt, c.args);
            // Reached only if Format returned, so a picture that formats counts as a failure
            // instead of passing silently.
            ADD_FAILURE() << c.fmt << " formatted";
        } catch (const EConvertError& e) {
            EXPECT_EQ("Format '" + AnsiString(c.fmt) + "' invalid or incompatible with argument",
                      e.Message());
        }
    }
}

TEST(CoreStrings, StrToIntAcceptsDecimalAndHexAndRejectsTheRest) {
    // value is read only when valid is true. Hex after '$' or '0x' is read as 32 bits, so
    // "$FFFFFFFF" gives -1, while decimal "2147483648" is one past INT32_MAX and is refused.
    // Blanks are allowed around the number but not inside it.
    const struct {
        const char* text;
        bool valid;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"  42 ", true, 42},
        {"+8", true, 8},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"$FFFFFFFF", true, -1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"-", false, 0},
        {"$", false, 0},
    };
    for (const auto& c : cases) {
        // StrToIntDef returns the fallback -99 for every invalid row, so no valid row may expect
        // -99.
        EXPECT_EQ(c.valid ? c.value : -99, StrToIntDef(c.text, -99)) << c.text;
        // Only rejected texts go on to StrToInt, which must throw and quote the text in its
        // message.
        if (c.valid) continue;
        try {
            StrToInt(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ("'" + AnsiString(c.text) + "' is not a valid integer value", e.Message());
        }
    }
    EXPECT_EQ("-5", IntToStr(-5));
    EXPECT_EQ("00FF", IntToHex(255, 4));
    // The digit count is a minimum: 0xFFFFFFFF still prints all eight digits with a requested
    // width of 1.
    EXPECT_EQ("FFFFFFFF", IntToHex(0xFFFFFFFFLL, 1));
}

TEST(CoreStrings, TrimCaseAndComparison) {
    // Trim removes tabs and line breaks as well as spaces, and only at the two ends.
    EXPECT_EQ("a b", Trim(" \t a b \r\n"));
    EXPECT_EQ("a  ", TrimLeft("  a  "));
    EXPECT_EQ("  a", TrimRight("  a  "));
    EXPECT_EQ("ABC中文", UpperCase("abc中文"));
    // 0x81 0x61 is one double-byte character: its trail byte is not a letter to change.
    EXPECT_EQ("A\x81\x61Z", UpperCase("a\x81\x61z"));
    EXPECT_EQ("abc", LowerCase("ABC"));
    EXPECT_EQ(L"\u00C4BC", WideUpperCase(L"\u00E4bc"));
    EXPECT_EQ("ABC", AnsiUpperCase("abc"));

    // CompareStr is case-sensitive: "A" sorts before "a".
    EXPECT_LT(CompareStr("A", "a"), 0);
    EXPECT_EQ(0, CompareText("abc", "ABC"));
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_TRUE(SameText("Name", "NAME"));
    EXPECT_EQ(0, AnsiCompareText("Hello", "hELLO"));
    EXPECT_NE(0, AnsiCompareStr("Hello", "hello"));
    EXPECT_LT(AnsiCompareStr("a", "b"), 0);
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
    EXPECT_EQ(0, AnsiCompareText("中文", "中文"));
}

// Case-blind comparison orders texts exactly as comparing their UpperCase forms would, also where
// a double-byte character's trail byte looks like a letter, or a lead byte ends the text.
TEST(CoreStrings, CompareTextOrdersAsTheUpperCaseForms) {
    // The list mixes ASCII next to the letter ranges ('[', '_', '`', '{'), bytes above 0x7F, and
    // double-byte sequences. Some of those have a trail byte that looks like a letter, and some
    // end on a lone lead byte.
    const std::vector<std::string> texts = {
        "", "a", "A", "b", "ab", "AB", "abc", "aBd", "Z", "[", "_", "`", "{", "\x7f", "\x80", "\xff",
        "TdxSkinColor", "TDXSKINCOLOR", "TdxSkinColour", "tdxskincolor ",
        "\x81\x61", "\x81\x41", "\x81\x61z", "\x81\x41Z", "a\x81\x61z", "A\x81\x61Z", "A\x81\x41Z",
        "\x81", "a\x81", "A\x81", "\x81\x61\x81\x62", "\x81\x41\x81\x42", "中文", "中文a", "中文A", "中"};
    // Every ordered pair is tried, including each text against itself. CompareText must match the
    // upper-case comparison in exact value, not only in sign.
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            int upper = CompareStr(UpperCase(a), UpperCase(b));
            EXPECT_EQ(upper, CompareText(a, b)) << '"' << a << "\" against \"" << b << '"';
            EXPECT_EQ(upper == 0, SameText(a, b)) << '"' << a << "\" against \"" << b << '"';
        }
}

TEST(CoreStrings, PosCopyAndReplace) {
    // Pos counts from 1 and returns 0 for no match; an empty needle also gives 0.
    EXPECT_EQ(3, Pos("c", "abcabc"));
    EXPECT_EQ(0, Pos("x", "abc"));
    EXPECT_EQ(0, Pos("", "abc"));
    // Copy's start is 1-based, so Copy("abcde", 2, 3) starts at 'b'. A count past the end is cut
    // to the rest, a start past the end gives "", and a start of 0 is read as 1.
    EXPECT_EQ("bcd", Copy("abcde", 2, 3));
    EXPECT_EQ("de", Copy("abcde", 4, 100));
    EXPECT_EQ("", Copy("abcde", 6, 1));
    EXPECT_EQ("ab", Copy("abcde", 0, 2));

    // Without rfReplaceAll only the first match changes. Without rfIgnoreCase, "aB" matches only
    // text in its own case.
    EXPECT_EQ("x.b.c", StringReplace("a.b.c", "a", "x", rfNone));
    EXPECT_EQ("a-b.c", StringReplace("a.b.c", ".", "-", rfNone));
    EXPECT_EQ("a-b-c", StringReplace("a.b.c", ".", "-", rfReplaceAll));
    EXPECT_EQ("x x", StringReplace("Ab aB", "ab", "x", rfReplaceAll | rfIgnoreCase));
    EXPECT_EQ("Ab x", StringReplace("Ab aB", "aB", "x", rfReplaceAll));
    // The replacement is not searched again: each of the two 'a's becomes "aa" once, giving four.
    EXPECT_EQ("aaaa", StringReplace("aa", "a", "aa", rfReplaceAll));
}

TEST(CoreStrings, FileNamePartsAreDoubleByteAware) {
    // "\x81\x5C" is one CP936 character whose trail byte equals '\'.
    const AnsiString dbcs = "C:\\dir\\a\x81\x5C.txt";
    const struct {
        // path keeps its trailing delimiter. dir drops it, except after a drive root, where "C:\"
        // stays whole.
        AnsiString name, path, file, ext, dir;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt", ".txt", "C:\\dir"},
        {"C:\\file", "C:\\", "file", "", "C:\\"},
        {"file.tar.gz", "", "file.tar.gz", ".gz", ""},
        {"C:\\d.x\\file", "C:\\d.x\\", "file", "", "C:\\d.x"},
        {dbcs, "C:\\dir\\", "a\x81\x5C.txt", ".txt", "C:\\dir"},
        {"C:\\目录\\文件.mdb", "C:\\目录\\", "文件.mdb", ".mdb", "C:\\目录"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, ExtractFilePath(c.name)) << c.name;
        EXPECT_EQ(c.file, ExtractFileName(c.name)) << c.name;
        EXPECT_EQ(c.ext, ExtractFileExt(c.name)) << c.name;
        EXPECT_EQ(c.dir, ExtractFileDir(c.name)) << c.name;
    }
    EXPECT_EQ("C:\\dir\\a.bak", ChangeFileExt("C:\\dir\\a.txt", ".bak"));
    EXPECT_EQ("C:\\d.x\\a.bak", ChangeFileExt("C:\\d.x\\a", ".bak"));
    EXPECT_EQ("C:\\dir\\", IncludeTrailingPathDelimiter("C:\\dir"));
    EXPECT_EQ("C:\\dir\\", IncludeTrailingPathDelimiter("C:\\dir\\"));
    // The trailing byte of "\x81\x5C" is no delimiter: one is added.
    EXPECT_EQ("C:\\\x81\x5C\\", IncludeTrailingPathDelimiter("C:\\\x81\x5C"));
    EXPECT_EQ("C:\\dir", ExcludeTrailingPathDelimiter("C:\\dir\\"));
}

TEST(CoreStrings, ForceDirectoriesMakesEveryLevel) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps the folder name apart from other runs. The Chinese level makes sure a
    // non-ASCII path gets created too.
    AnsiString base = IncludeTrailingPathDelimiter(temp) + "vz_force_" + IntToStr(GetCurrentProcessId());
    AnsiString deep = base + "\\一\\two\\three";
    EXPECT_FALSE(DirectoryExists(deep));
    // A trailing delimiter is accepted, and the call still reports true when the path already
    // exists.
    EXPECT_TRUE(ForceDirectories(deep + "\\"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_FALSE(FileExists(deep));
    EXPECT_TRUE(ForceDirectories(deep)); // already there
    // Removed from the deepest level up, since RemoveDirectoryA only removes an empty directory.
    RemoveDirectoryA(deep.c_str());
    RemoveDirectoryA((base + "\\一\\two").c_str());
    RemoveDirectoryA((base + "\\一").c_str());
    RemoveDirectoryA(base.c_str());
}

TEST(CoreExceptions, AssertCarriesFileAndLine) {
    try {
        Assert(false, "broken");
        FAIL();
    } catch (const EAssertionFailed& e) {
        // __LINE__ - 3 lands on the Assert call, so any line added between them breaks this check.
        EXPECT_EQ(__LINE__ - 3, e.LineNumber());
        EXPECT_NE(AnsiString::npos, e.FileName().find("CoreStringsTest.cpp"));
        EXPECT_EQ("broken (" + e.FileName() + ", line " + IntToStr(e.LineNumber()) + ")", e.Message());
    }
    EXPECT_NO_THROW(Assert(true, "fine"));
    try {
        RaiseLastOSError(ERROR_FILE_NOT_FOUND);
        FAIL();
    } catch (const EOSError& e) {
        EXPECT_EQ(unsigned(ERROR_FILE_NOT_FOUND), e.ErrorCode);
        // The message only has to contain the system's text for the code, so other wording may
        // surround it.
        EXPECT_NE(AnsiString::npos, e.Message().find(SysErrorMessage(ERROR_FILE_NOT_FOUND)));
    }
}
