/*
 * Provides string helpers for ANSI and wide text: code page conversion, trimming and case,
 * byte-order and locale comparison, integer parsing with decimal or hex prefixes, 1-based Pos and
 * Copy, file name splitting, directory creation, and a printf-like Format over FormatArg values.
 * The ANSI case and path routines step through text with IsDBCSLeadByte, so the trail byte of a
 * double-byte character is never taken for a letter or a path delimiter. Format reads each
 * specifier, picks the next argument by a running index, converts it by type, then pads it to the
 * width.
 */
#include "platform/core/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Exceptions.h"

WideString AnsiToWide(std::string_view text, unsigned codePage) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the needed length in wide characters, and the second
    // fills a string of exactly that size. A failed conversion returns 0 and so gives an empty
    // result.
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    WideString out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

AnsiString WideToAnsi(std::wstring_view text, unsigned codePage) {
    if (text.empty()) return {};
    // This uses the same two-pass sizing as AnsiToWide. Characters the code page cannot represent
    // are replaced by the system default character, because both default-character arguments are
    // null.
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    AnsiString out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// --- trimming and case ---------------------------------------------------------------------------

namespace {
bool Blank(char c) {
    // Every byte from 0 to 32 counts as blank, so tabs, line breaks and other control bytes are
    // trimmed as well as spaces. The unsigned cast keeps bytes of 0x80 and above from counting as
    // blank.
    return static_cast<unsigned char>(c) <= ' ';
}

// Calls f(index) for every byte that starts a character (skips trail bytes of DBCS pairs).
template <class F> void ForEachLeadByte(std::string_view s, F f) {
    for (size_t i = 0; i < s.size(); ++i) {
        f(i);
        // A lead byte in the last position has no trail byte to skip, so it is visited alone.
        if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) ++i;
    }
}
} // namespace

AnsiString Trim(std::string_view s) {
    return TrimLeft(TrimRight(s));
}

AnsiString TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && Blank(s[i]))
        ++i;
    return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && Blank(s[n - 1]))
        --n;
    return AnsiString(s.substr(0, n));
}

WideString Trim(std::wstring_view s) {
    size_t b = 0, e = s.size();
    // The wide Trim also treats every code unit up to L' ' as blank, trimming both ends in one
    // pass without a copy in between.
    while (b < e && s[b] <= L' ')
        ++b;
    while (e > b && s[e - 1] <= L' ')
        --e;
    return WideString(s.substr(b, e - b));
}

AnsiString UpperCase(std::string_view s) {
    AnsiString r(s);
    ForEachLeadByte(r, [&](size_t i) {
        // Only ASCII letters at lead positions change, so a trail byte in the range 'a' to 'z'
        // keeps its value. For locale-aware case mapping, AnsiUpperCase uses the system's mapping
        // instead.
        if (r[i] >= 'a' && r[i] <= 'z') r[i] = static_cast<char>(r[i] - 'a' + 'A');
    });
    return r;
}

AnsiString LowerCase(std::string_view s) {
    AnsiString r(s);
    ForEachLeadByte(r, [&](size_t i) {
        if (r[i] >= 'A' && r[i] <= 'Z') r[i] = static_cast<char>(r[i] - 'A' + 'a');
    });
    return r;
}

AnsiString AnsiUpperCase(std::string_view s) {
    AnsiString r(s);
    // The text is converted in place over exactly its length, so the result has as many bytes as
    // the input. StringReplace depends on this to line up positions.
    if (!r.empty()) CharUpperBuffA(r.data(), static_cast<DWORD>(r.size()));
    return r;
}

AnsiString AnsiLowerCase(std::string_view s) {
    AnsiString r(s);
    if (!r.empty()) CharLowerBuffA(r.data(), static_cast<DWORD>(r.size()));
    return r;
}

WideString WideUpperCase(std::wstring_view s) {
    WideString r(s);
    if (!r.empty()) CharUpperBuffW(r.data(), static_cast<DWORD>(r.size()));
    return r;
}

WideString WideLowerCase(std::wstring_view s) {
    WideString r(s);
    if (!r.empty()) CharLowerBuffW(r.data(), static_cast<DWORD>(r.size()));
    return r;
}

// --- comparison ------------------------------------------------------------------------------------

int CompareStr(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    // The std::string_view result, which can be any sign and size, is narrowed to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {
// Walks one text as UpperCase would change it, a byte at a time, without making the copy.
class TUpperCaseWalk {
public:
    unsigned char Next(char c) {
        auto b = static_cast<unsigned char>(c);
        bool starts = !trail_;
        // A byte is a trail byte only when the byte before it started a character and was a DBCS
        // lead. Checking b >= 0x80 first skips the system call for ASCII bytes.
        trail_ = starts && b >= 0x80 && IsDBCSLeadByte(b);
        return starts && b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
    }

private:
    bool trail_ = false;
};
} // namespace

// The same order as comparing UpperCase of both texts byte by byte; class and property names
// are looked up this way on every pack read and stream load, so no copies are made.
int CompareText(std::string_view a, std::string_view b) {
    // Each text needs its own walker, because each tracks its own lead and trail state.
    TUpperCaseWalk wa, wb;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = wa.Next(a[i]);
        unsigned char cb = wb.Next(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "AB" against "abc" gives
    // -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts of different lengths can never match, so the byte walk is skipped for them.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

namespace {
int FromCompareString(int result) {
    // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3; 0 is failure.
    if (result == 0) throw EConvertError("CompareString failed");
    // The API's 1, 2 and 3 become -1, 0 and 1, and any failure raises instead of being taken for a
    // result.
    return result - 2;
}
} // namespace

int AnsiCompareStr(std::string_view a, std::string_view b) {
    return FromCompareString(CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()),
                                            b.data(), static_cast<int>(b.size())));
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    // The order here comes from the user's locale, not from byte values, so it can differ from
    // CompareText for letters outside ASCII.
    return FromCompareString(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                            static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size())));
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    // This raises EConvertError when the comparison fails instead of returning false.
    return AnsiCompareText(a, b) == 0;
}

int WideCompareStr(std::wstring_view a, std::wstring_view b) {
    return FromCompareString(CompareStringW(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()),
                                            b.data(), static_cast<int>(b.size())));
}

int WideCompareText(std::wstring_view a, std::wstring_view b) {
    return FromCompareString(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                            static_cast<int>(a.size()), b.data(),
                                            static_cast<int>(b.size())));
}

// --- numbers -------------------------------------------------------------------------------------

AnsiString IntToStr(int64_t value) {
    return std::to_string(value);
}

AnsiString IntToHex(int64_t value, int digits) {
    char buf[32];
    // digits is clamped to 0 to 16. The value is printed as an unsigned 64-bit number, so
    // IntToHex(-1, 4) gives "FFFFFFFFFFFFFFFF", not "FFFF".
    std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(digits, 0, 16),
                  static_cast<unsigned long long>(value));
    return buf;
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
    std::string_view s = text;
    // Blank bytes are trimmed at both ends, so " 12\t" parses as 12.
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    // The sign comes before any hex prefix, so "-$10" gives -16, while "$-10" fails on the '-'.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A text that is empty after taking off the sign and prefix fails, for example "-", "$" or
    // "0x".
    if (s.empty()) return false;
    // Accumulate as unsigned so that the most negative value is reachable.
    uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                              : uint64_t(std::numeric_limits<int64_t>::max());
    // "$FFFFFFFFFFFFFFFF" is accepted and becomes -1 through the cast below.
    if (base == 16) limit = std::numeric_limits<uint64_t>::max(); // hex may spell a negative bit pattern
    uint64_t acc = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // This rejects acc * base + d > limit before it can wrap. In decimal with limit INT64_MAX
        // and acc 922337203685477580, d = 8 gives (limit - 8) / 10 = 922337203685477579, which is
        // less than acc, so it fails, while d = 7 passes.
        if (acc > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        acc = acc * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // The negation happens in unsigned arithmetic, so acc = 2^63 becomes INT64_MIN without a
    // signed overflow.
    value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

bool TryStrToInt(std::string_view s, int& value) {
    int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    // Hex is detected by looking for '$', "0x" or "0X" anywhere in the original text.
    bool hex = s.find('$') != std::string_view::npos || s.find("0x") != std::string_view::npos ||
               s.find("0X") != std::string_view::npos;
    // Hex values up to 0xFFFFFFFF are read as 32-bit bit patterns: "$FFFFFFFF" gives -1 and
    // "$80000000" gives INT_MIN. Decimal 4294967295 still fails the range check below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", {s}));
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", {s}));
    return v;
}

int StrToIntDef(std::string_view s, int defaultValue) {
    int v;
    // Any failure, including a value out of int's range, gives defaultValue.
    return TryStrToInt(s, v) ? v : defaultValue;
}

// --- substrings ----------------------------------------------------------------------------------

int Pos(std::string_view sub, std::string_view s) {
    // Positions are 1-based and 0 means not found, so Pos("lo", "hello") is 4. An empty sub always
    // gives 0.
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int Pos(std::wstring_view sub, std::wstring_view s) {
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::wstring_view::npos ? 0 : static_cast<int>(p) + 1;
}

namespace {
template <class S> S CopyOf(S s, int index, int count) {
    // Indexes are 1-based and an index below 1 counts as 1. For "hello", Copy(s, 0, 2) is "he",
    // Copy(s, 4, 10) keeps only the 2 bytes left and gives "lo", and an index past the end gives
    // "".
    if (index < 1) index = 1;
    int len = static_cast<int>(s.size());
    if (count <= 0 || index > len) return {};
    count = std::min(count, len - index + 1);
    return S(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}
} // namespace

AnsiString Copy(std::string_view s, int index, int count) {
    return AnsiString(CopyOf(s, index, count));
}
WideString Copy(std::wstring_view s, int index, int count) {
    return WideString(CopyOf(s, index, count));
}

AnsiString StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                         TReplaceFlags flags) {
    // An empty pattern would match at the same position every time and never advance, so the text
    // is returned unchanged.
    if (oldPattern.empty()) return AnsiString(s);
    bool ignoreCase = (flags & rfIgnoreCase) != 0;
    // For a case-insensitive search, the match is found in an uppercased copy, but the pieces kept
    // are copied from the original s. This works because AnsiUpperCase keeps every byte in its
    // place.
    AnsiString searchIn = ignoreCase ? AnsiUpperCase(s) : AnsiString(s);
    AnsiString pattern = ignoreCase ? AnsiUpperCase(oldPattern) : AnsiString(oldPattern);
    AnsiString result;
    size_t from = 0;
    while (true) {
        size_t p = searchIn.find(pattern, from);
        if (p == AnsiString::npos) break;
        result.append(s.substr(from, p - from));
        result.append(newPattern);
        // The search resumes after the match and never looks at the inserted text, so replacing
        // "a" with "aa" in "aa" gives "aaaa".
        from = p + pattern.size();
        if (!(flags & rfReplaceAll)) break;
    }
    result.append(s.substr(from));
    return result;
}

// --- file names ----------------------------------------------------------------------------------

namespace {
// Index of the last byte that is one of delims and not the trail byte of a double-byte character.
size_t LastDelimiter(std::string_view delims, std::string_view s) {
    size_t found = std::string_view::npos;
    ForEachLeadByte(s, [&](size_t i) {
        // Each match overwrites found, so the last delimiter wins; a delimiter value sitting in a
        // trail byte is never checked.
        if (delims.find(s[i]) != std::string_view::npos) found = i;
    });
    return found;
}

bool EndsWithDelimiter(std::string_view s) {
    size_t p = LastDelimiter("\\", s);
    // An empty text returns npos first, so s.size() - 1 is only compared when there is a
    // delimiter.
    return p != std::string_view::npos && p == s.size() - 1;
}
} // namespace

AnsiString IncludeTrailingPathDelimiter(std::string_view path) {
    AnsiString r(path);
    // Only a backslash counts as a trailing delimiter here, so "C:\dir/" gets another PathDelim.
    if (!EndsWithDelimiter(r)) r += PathDelim;
    return r;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view path) {
    AnsiString r(path);
    if (EndsWithDelimiter(r)) r.pop_back();
    return r;
}

AnsiString ExtractFilePath(std::string_view fileName) {
    size_t p = LastDelimiter("\\:/", fileName);
    // ':' and '/' count as delimiters too, so "C:file.txt" gives "C:". The path keeps its trailing
    // delimiter.
    return p == std::string_view::npos ? AnsiString() : AnsiString(fileName.substr(0, p + 1));
}

AnsiString ExtractFileDir(std::string_view fileName) {
    size_t p = LastDelimiter("\\:/", fileName);
    if (p == std::string_view::npos) return {};
    // Keep the delimiter of a root ("C:\", "\").
    if (p > 0 && (fileName[p] == '\\' || fileName[p] == '/') &&
        LastDelimiter("\\:/", fileName.substr(0, p)) != p - 1)
        return AnsiString(fileName.substr(0, p));
    return AnsiString(fileName.substr(0, p + 1));
}

AnsiString ExtractFileName(std::string_view fileName) {
    size_t p = LastDelimiter("\\:/", fileName);
    // With no delimiter, the whole text is the name.
    return AnsiString(p == std::string_view::npos ? fileName : fileName.substr(p + 1));
}

AnsiString ExtractFileExt(std::string_view fileName) {
    // '.' is searched together with the path delimiters, so a dot in a directory part does not
    // count: "dir.d\file" has no extension, while "a.txt" gives ".txt".
    size_t p = LastDelimiter(".\\:/", fileName);
    if (p == std::string_view::npos || fileName[p] != '.') return {};
    return AnsiString(fileName.substr(p));
}

AnsiString ChangeFileExt(std::string_view fileName, std::string_view extension) {
    size_t p = LastDelimiter(".\\:/", fileName);
    // Without an extension, the new one is appended. The dot must be part of extension: ("a.txt",
    // ".bak") gives "a.bak".
    if (p == std::string_view::npos || fileName[p] != '.') p = fileName.size();
    return AnsiString(fileName.substr(0, p)) + AnsiString(extension);
}

AnsiString ExpandFileName(std::string_view fileName) {
    AnsiString name(fileName);
    char buf[MAX_PATH * 2];
    char* filePart = nullptr;
    // A result of 0 is a failure. A result of at least the buffer size is the length the API
    // needs, so both cases return the name unchanged.
    DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, &filePart);
    if (n == 0 || n >= sizeof buf) return name;
    return AnsiString(buf, n);
}

bool FileExists(std::string_view fileName) {
    DWORD attr = GetFileAttributesA(AnsiString(fileName).c_str());
    // A path that exists but is a directory is not a file here.
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::string_view directory) {
    DWORD attr = GetFileAttributesA(AnsiString(directory).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(std::string_view directory) {
    // Taking off the trailing backslash first makes ExtractFileDir return the real parent instead
    // of the directory itself.
    AnsiString dir = ExcludeTrailingPathDelimiter(directory);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    AnsiString parent = ExtractFileDir(dir);
    // A drive ("C:") or a root that does not exist cannot be made.
    if (parent.empty() || parent == dir || (dir.size() < 3 && dir.back() == ':')) return false;
    if (!ForceDirectories(parent)) return false;
    // Parents are created first, from the top down. A creation that fails because the directory
    // now exists still counts as success.
    return CreateDirectoryA(dir.c_str(), nullptr) || DirectoryExists(dir);
}

// --- Format --------------------------------------------------------------------------------------

namespace {
[[noreturn]] void FormatError(std::string_view fmt) {
    throw EConvertError("Format '" + AnsiString(fmt) + "' invalid or incompatible with argument");
}

AnsiString Pad(AnsiString s, int width, bool left) {
    // A text already at least width long is left as it is, since width never truncates.
    if (width > 0 && static_cast<int>(s.size()) < width) {
        AnsiString fill(static_cast<size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

// Digits of an integer with at least precision digits; the sign goes before the zeros.
AnsiString IntDigits(const FormatArg& a, bool asUnsigned, int precision) {
    // The magnitude is negated in unsigned arithmetic, so INT64_MIN prints correctly.
    bool negative = !asUnsigned && !a.IsUnsigned() && a.AsInt() < 0;
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(a.AsInt()) : static_cast<uint64_t>(a.AsInt());
    // For 'u', a negative value in 32-bit range prints as its 32-bit unsigned value: -1 gives
    // 4294967295. A value below INT32_MIN keeps its 64-bit magnitude.
    if (asUnsigned && !a.IsUnsigned() && a.AsInt() < 0 && a.AsInt() >= INT32_MIN)
        mag = static_cast<uint32_t>(a.AsInt()); // a negative 32-bit int prints as its unsigned value
    AnsiString digits = std::to_string(mag);
    // The zeros from precision go after the sign: -5 with precision 3 gives "-005".
    if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

AnsiString FloatText(double v, char type, int precision) {
    char buf[512];
    switch (type) {
    case 'F':
    case 'N':
    case 'M': {
        if (precision < 0) precision = 2;
        // The default is 2 decimals, and the precision is capped at 18.
        std::snprintf(buf, sizeof buf, "%.*f", std::min(precision, 18), v);
        AnsiString s = buf;
        if (type == 'F') return s;
        // Thousands separators for 'n' and 'm'.
        size_t start = s[0] == '-' ? 1 : 0;
        size_t dot = s.find('.');
        if (dot == AnsiString::npos) dot = s.size();
        // Commas go in every three digits counting left from the dot, without passing the sign:
        // "1234567.89" gets one at 4, then at 1, giving "1,234,567.89".
        for (size_t i = dot; i > start + 3; i -= 3)
            s.insert(i - 3, 1, ',');
        return s;
    }
    case 'E': {
        if (precision < 0 || precision > 18) precision = 15;
        // Precision counts significant digits, so %E gets one fewer. 1234.5 with precision 3 gives
        // "1.23E+03", and the inserted zero makes it "1.23E+003".
        std::snprintf(buf, sizeof buf, "%.*E", std::max(precision - 1, 0), v);
        // Three exponent digits, as the platform writes them.
        AnsiString s = buf;
        size_t e = s.find('E');
        if (e != AnsiString::npos && s.size() - e == 4) s.insert(e + 2, 1, '0');
        return s;
    }
    default: { // 'G'
        // A missing or out-of-range precision means 15 significant digits.
        if (precision <= 0 || precision > 18) precision = 15;
        std::snprintf(buf, sizeof buf, "%.*G", precision, v);
        return buf;
    }
    }
}
} // namespace

AnsiString Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
    const FormatArg* argv = args.begin();
    const int argc = static_cast<int>(args.size());
    AnsiString out;
    // next is the running argument index. A '*' width or precision uses up an argument from it as
    // well.
    int next = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // ["index:"] ["-"] [width] ["." precision] type; width and precision may be '*'.
        auto readNumber = [&](int& value) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= argc || argv[next].kind() != FormatArg::Kind::Int) FormatError(fmt);
                value = static_cast<int>(argv[next++].AsInt());
                return true;
            }
            if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
            value = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                // The value is capped at 100000 so that a long string of digits cannot overflow
                // int.
                value = std::min(value * 10 + (fmt[i] - '0'), 100000);
                ++i;
            }
            return true;
        };
        int number = -1;
        bool left = false;
        int width = -1, precision = -1;
        // A leading number followed by ':' selects an argument and moves the running index, so
        // "%1:s %s" uses arguments 1 and then 2. Without ':', the number is the width, and no '-'
        // can follow it.
        if (readNumber(number)) {
            if (i < fmt.size() && fmt[i] == ':') {
                next = number;
                ++i;
                number = -1;
            }
        }
        if (number < 0) {
            if (i < fmt.size() && fmt[i] == '-') {
                left = true;
                ++i;
            }
            readNumber(width);
        } else {
            width = number;
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A '.' with no digits after it means precision 0.
            if (!readNumber(precision)) precision = 0;
        }
        // A format that ends inside a specifier, such as "abc%5", raises.
        if (i >= fmt.size()) FormatError(fmt);
        // Type letters are accepted in either case.
        char type = static_cast<char>(std::toupper(static_cast<unsigned char>(fmt[i])));
        ++i;
        if (next < 0 || next >= argc) FormatError(fmt);
        const FormatArg& a = argv[next++];
        using K = FormatArg::Kind;
        AnsiString text;
        switch (type) {
        case 'D':
        case 'U':
            if (a.kind() != K::Int) FormatError(fmt);
            text = IntDigits(a, type == 'U', precision);
            break;
        case 'X': {
            if (a.kind() != K::Int) FormatError(fmt);
            uint64_t v = static_cast<uint64_t>(a.AsInt());
            // As with 'u', a negative value in 32-bit range is shown as 32 bits: -1 gives
            // "FFFFFFFF". Precision pads with leading zeros.
            if (!a.IsUnsigned() && a.AsInt() < 0 && a.AsInt() >= INT32_MIN)
                v = static_cast<uint32_t>(a.AsInt());
            char buf[32];
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
            text = buf;
            if (precision > static_cast<int>(text.size())) text.insert(0, precision - text.size(), '0');
            break;
        }
        case 'E':
        case 'F':
        case 'G':
        case 'N':
        case 'M':
            if (a.kind() != K::Float) FormatError(fmt);
            text = FloatText(a.AsFloat(), type, precision);
            break;
        case 'P': {
            if (a.kind() != K::Pointer) FormatError(fmt);
            char buf[32];
            // Pointers print as uppercase hex, padded to at least 8 digits.
            std::snprintf(buf, sizeof buf, "%08lX",
                          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a.AsPointer())));
            text = buf;
            break;
        }
        case 'S':
            // Both text kinds are accepted; wide text is converted with WideToAnsi's default code
            // page.
            if (a.kind() == K::Ansi)
                text = a.AsAnsi();
            else if (a.kind() == K::Wide)
                text = WideToAnsi(a.AsWide());
            else
                FormatError(fmt);
            // For 's', precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0 && precision < static_cast<int>(text.size())) text.resize(precision);
            break;
        default:
            FormatError(fmt);
        }
        // Padding comes last, so width counts the sign, zeros and separators; '-' puts the spaces
        // on the right.
        out += Pad(std::move(text), width, left);
    }
    return out;
}
