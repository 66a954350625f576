/*
 * Converts between TDateTime values, which are whole days from a fixed origin plus the time of day
 * as a fraction, and calendar fields, time stamps and text. Encoding turns year, month and day
 * into a day count offset by DateDelta. Split is the one place that breaks a value back into days
 * and rounded milliseconds, and the decoders, DayOfWeek and DateTimeToTimeStamp all go through it.
 * FormatDateTime walks a format string token by token and recurses for composite tokens. The
 * parsers move a shared index forward, with Str* wrappers raising EConvertError where the Try*
 * forms answer false. Now reads the local clock unless SetNowFunction installed a replacement, and
 * that choice also decides the year of parsed dates that omit it or give only two digits.
 */
#include "platform/core/DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/Exceptions.h"

namespace {

const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char* const ShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};

// Empty until SetNowFunction sets it; one instance serves every caller in the process.
std::function<TDateTime()>& NowFunction() {
    static std::function<TDateTime()> f;
    return f;
}

// Pads with zeros to at least width digits and never cuts a wider value: Pad(7, 2) is "07",
// Pad(2024, 2) is "2024".
AnsiString Pad(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// Milliseconds of the day and the day count of a value; negative values count the fraction back.
void Split(TDateTime value, int& days, int& msecs) {
    double whole = std::trunc(value);
    // Only the fraction's size is kept, so -1.25 splits as -1 days and a quarter day, not -2 days
    // plus three quarters.
    double fraction = std::fabs(value - whole);
    // Dates without a time (most of them) need no rounding.
    long long ms = fraction == 0 ? 0 : std::llround(fraction * MSecsPerDay);
    // Rounding can reach a full day: a fraction just under 1 becomes 0 ms of the next day, moved
    // away from zero, so -1.9999999999 splits as -2 days and 0 ms.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    days = static_cast<int>(whole);
    msecs = static_cast<int>(ms);
}

} // namespace

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Answers 0 for a month outside 1 to 12 rather than raising.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // Days of the year before each month, in a year without 29 February.
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // y counts the whole years before this one. y*365 plus their leap days (y/4 - y/100 + y/400)
    // plus the day of the year gives the day number with 0001-01-01 as 1. For 2024-03-01, days is
    // 1 + 59 + 1 = 61.
    int y = year - 1;
    int days = day + before[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
    result = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + days - DateDelta);
    return true;
}

// Accepts only 00:00:00.000 to 23:59:59.999, so a seconds value of 60 fails.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    if (hour < 0 || min < 0 || sec < 0 || msec < 0 || hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, min, sec, msec);
    // Before the origin the time is subtracted, because a negative value's fraction counts away
    // from zero, as Split reads it.
    return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int days, msecs;
    Split(value, days, msecs);
    int n = days + DateDelta; // days since 0001-01-01, counting from 1
    // Days before 0001-01-01 have no calendar date and decode as 0, 0, 0.
    if (n <= 0) {
        year = month = day = 0;
        return;
    }
    --n;
    int y = 1;
    // Peels off 400-year cycles of 146097 days, centuries of 36524, four-year groups of 1461 and
    // years of 365 from the zero-based day index n.
    int q400 = n / 146097;
    n %= 146097;
    y += q400 * 400;
    int q100 = n / 36524;
    // Only a cycle's last day gives 4 centuries or 4 years. The clamp keeps it in the leap year:
    // index 146096 ends as year 400, remainder 365, which is 31 December.
    if (q100 == 4) q100 = 3;
    n -= q100 * 36524;
    y += q100 * 100;
    int q4 = n / 1461;
    n %= 1461;
    y += q4 * 4;
    int q1 = n / 365;
    if (q1 == 4) q1 = 3;
    n -= q1 * 365;
    y += q1;
    int m = 1;
    // n is now the zero-based day of year y; whole months come off until it falls inside one.
    while (n >= DaysInMonth(y, m)) {
        n -= DaysInMonth(y, m);
        ++m;
    }
    year = y;
    month = m;
    day = n + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    int days, msecs;
    Split(value, days, msecs);
    // msecs is never negative, so the fields are in range for values before the origin too.
    hour = msecs / 3600000;
    min = msecs / 60000 % 60;
    sec = msecs / 1000 % 60;
    msec = msecs % 1000;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
    int days, msecs;
    Split(value, days, msecs);
    // 0001-01-01 is day 1, a Monday, and maps to 2, so the answer runs from 1 for Sunday to 7 for
    // Saturday, indexing the day-name tables. A negative remainder is lifted by 7.
    int n = (days + DateDelta) % 7; // 0001-01-01 was a Monday
    if (n < 0) n += 7;
    return n + 1;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
    int days, msecs;
    Split(value, days, msecs);
    return TTimeStamp{msecs, days + DateDelta};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
    double days = static_cast<double>(stamp.Date - DateDelta);
    double fraction = static_cast<double>(stamp.Time) / MSecsPerDay;
    // Mirrors Split: a negative day count takes its fraction away from zero.
    return days >= 0 ? days + fraction : days - fraction;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    TSQLTimeStamp t;
    t.Year = static_cast<int16_t>(y);
    t.Month = static_cast<uint16_t>(mo);
    t.Day = static_cast<uint16_t>(d);
    t.Hour = static_cast<uint16_t>(h);
    t.Minute = static_cast<uint16_t>(mi);
    t.Second = static_cast<uint16_t>(s);
    // Fractions carries milliseconds, and TryEncodeSQLTimeStamp reads it back as such, so 1000 or
    // more fails there.
    t.Fractions = static_cast<uint32_t>(ms);
    return t;
}

bool TryEncodeSQLTimeStamp(const TSQLTimeStamp& stamp, TDateTime& result) {
    TDateTime d, t;
    if (!TryEncodeDate(stamp.Year, stamp.Month, stamp.Day, d)) return false;
    if (!TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, static_cast<int>(stamp.Fractions), t))
        return false;
    result = d < 0 ? d - t : d + t;
    return true;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& stamp) {
    TDateTime r;
    if (!TryEncodeSQLTimeStamp(stamp, r)) throw EConvertError("Invalid SQL timestamp");
    return r;
}

TDateTime Now() {
    if (NowFunction()) return NowFunction()();
    SYSTEMTIME st;
    GetLocalTime(&st);
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

TDateTime Date() {
    return std::trunc(Now());
}

TDateTime Time() {
    TDateTime n = Now();
    // fabs gives the time of day as a positive fraction also for values before the origin.
    return std::fabs(n - std::trunc(n));
}

void SetNowFunction(std::function<TDateTime()> now) {
    NowFunction() = std::move(now);
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& fs) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    AnsiString out;
    // An empty format acts as "c". Characters outside the tokens are copied as they stand, and
    // quoted runs are copied without their quotes, with an unclosed quote running to the end.
    const AnsiString& f = format.empty() ? AnsiString("c") : format;
    // A 12-hour clock is used when an AM/PM marker appears.
    const bool twelve = f.find("ampm") != AnsiString::npos || f.find("am/pm") != AnsiString::npos ||
                        f.find("AM/PM") != AnsiString::npos || f.find("a/p") != AnsiString::npos;
    // After an hour, m or mm means minutes, not month. In "hh:mm" the colon leaves the flag set,
    // while a year, month or day clears it.
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of c from i in either case: "MMM" and "mmm" both give 3.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < f.size() && (f[i + n] == c || f[i + n] == (c ^ 0x20)))
            ++n;
        return n;
    };
    while (i < f.size()) {
        char c = f[i];
        char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        if (c == '\'' || c == '"') {
            size_t j = f.find(c, i + 1);
            if (j == AnsiString::npos) j = f.size();
            out.append(f, i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        // "ampm" takes the locale's strings; the other markers print fixed English letters.
        if (f.compare(i, 4, "ampm") == 0) {
            out += h < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 4;
            continue;
        }
        if (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0) {
            out += h < 12 ? "am" : "pm";
            if (c == 'A') out = out.substr(0, out.size() - 2) + (h < 12 ? "AM" : "PM");
            i += 5;
            continue;
        }
        if (f.compare(i, 3, "a/p") == 0) {
            out += h < 12 ? "a" : "p";
            i += 3;
            continue;
        }
        size_t n;
        switch (lc) {
        case 'y':
            n = count('y');
            // Up to two letters give the year's last two digits (2024 as "24"); more letters give
            // it padded to four.
            out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            i += n;
            lastWasHour = false;
            break;
        case 'm':
            n = count('m');
            if (lastWasHour && n <= 2) {
                out += n == 1 ? Pad(mi, 1) : Pad(mi, 2);
            } else if (n == 1 || n == 2) {
                out += Pad(mo, static_cast<int>(n));
            } else if (n == 3) {
                out += ShortMonthNames[mo - 1];
            } else {
                out += LongMonthNames[mo - 1];
            }
            i += n;
            lastWasHour = false;
            break;
        case 'd':
            n = count('d');
            // One or two letters give the day number, three or four the day name, five the short
            // date format and six or more the long one.
            if (n <= 2)
                out += Pad(d, static_cast<int>(n));
            else if (n == 3)
                out += ShortDayNames[DayOfWeek(value) - 1];
            else if (n == 4)
                out += LongDayNames[DayOfWeek(value) - 1];
            else if (n == 5)
                out += FormatDateTime(fs.ShortDateFormat, value, fs);
            else
                out += FormatDateTime(fs.LongDateFormat, value, fs);
            i += n;
            lastWasHour = false;
            break;
        case 'h': {
            n = count('h');
            // With a marker the hour runs 12, 1 to 11: hour 0 shows as 12 and 13 as 1.
            int hh = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
            out += Pad(hh, n >= 2 ? 2 : 1);
            i += n;
            lastWasHour = true;
            break;
        }
        case 'n':
            n = count('n');
            out += Pad(mi, n >= 2 ? 2 : 1);
            i += n;
            break;
        case 's':
            n = count('s');
            out += Pad(s, n >= 2 ? 2 : 1);
            i += n;
            break;
        case 'z':
            n = count('z');
            out += Pad(ms, n >= 3 ? 3 : 1);
            i += n;
            break;
        case 't':
            n = count('t');
            out += FormatDateTime(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs);
            i += n;
            break;
        // Short date, then the long time after a blank unless the time is exactly midnight.
        case 'c': {
            out += FormatDateTime(fs.ShortDateFormat, value, fs);
            int hh, nn, ss, zz;
            DecodeTime(value, hh, nn, ss, zz);
            if (hh || nn || ss || zz) out += " " + FormatDateTime(fs.LongTimeFormat, value, fs);
            ++i;
            break;
        }
        // The separators print the locale's characters, not themselves.
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
    return FormatDateTime(format, value, FormatSettings());
}

AnsiString DateToStr(TDateTime value) {
    return FormatDateTime("ddddd", value);
}
AnsiString TimeToStr(TDateTime value) {
    return FormatDateTime("tt", value);
}
AnsiString DateTimeToStr(TDateTime value) {
    return FormatDateTime("c", value);
}

namespace {

// Reads up to maxDigits digits; false when none is there.
bool ReadNumber(const AnsiString& s, size_t& i, int& value, int maxDigits = 9, int* digits = nullptr) {
    int n = 0;
    value = 0;
    // maxDigits stops mid-number: "20240101" read with 4 gives 2024 and leaves i at the fifth
    // digit.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (digits) *digits = n;
    return n > 0;
}

void SkipBlanks(const AnsiString& s, size_t& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

bool ParseDate(const AnsiString& s, size_t& i, TDateTime& result, const TFormatSettings& fs) {
    // Order of year, month and day as the short date format gives them.
    AnsiString order;
    // The first y, m and d of the short date format give the field order, so "dd/MM/yyyy" yields
    // "dmy". A format lacking one of them falls back to "ymd".
    for (char c : fs.ShortDateFormat) {
        char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        if ((lc == 'y' || lc == 'm' || lc == 'd') && order.find(lc) == AnsiString::npos) order += lc;
    }
    if (order.size() != 3) order = "ymd";
    int parts[3];
    int digits[3] = {0, 0, 0};
    int count = 0;
    SkipBlanks(s, i);
    while (count < 3) {
        if (!ReadNumber(s, i, parts[count], 4, &digits[count])) break;
        ++count;
        if (count < 3) {
            if (i < s.size() && (s[i] == fs.DateSeparator || s[i] == '/' || s[i] == '-' || s[i] == '.'))
                ++i;
            else
                break;
        }
    }
    // A lone number is no date; TryStrToDateTime then reads the text as a time.
    if (count < 2) return false;
    int y = 0, m = 0, d = 0;
    int yearDigits = 4;
    // Two numbers are month and day in format order, in the year Now answers.
    if (count == 2) {
        // Day and month of the current year.
        int cy, cm, cd;
        DecodeDate(Now(), cy, cm, cd);
        y = cy;
        size_t k = 0;
        for (char c : order) {
            if (c == 'y') continue;
            (c == 'm' ? m : d) = parts[k++];
        }
    } else {
        for (size_t k = 0; k < 3; ++k) {
            if (order[k] == 'y') {
                y = parts[k];
                yearDigits = digits[k];
            } else if (order[k] == 'm') {
                m = parts[k];
            } else {
                d = parts[k];
            }
        }
        // Short years fall into the window around the current year. With 2024 and a window of 50
        // the pivot is 1974, so 5 becomes 2005 and 80 becomes 1980. A window of 0 keeps them in
        // the current century.
        if (yearDigits <= 2) {
            int cy, cm, cd;
            DecodeDate(Now(), cy, cm, cd);
            int pivot = cy - fs.TwoDigitYearCenturyWindow;
            y += pivot / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < pivot) y += 100;
        }
    }
    // Impossible dates such as 31 February fail here.
    return TryEncodeDate(y, m, d, result);
}

bool ParseTime(const AnsiString& s, size_t& i, TDateTime& result, const TFormatSettings& fs) {
    SkipBlanks(s, i);
    int h = 0, mi = 0, sec = 0, ms = 0;
    // Minutes, seconds and milliseconds are each optional after their separator, so "9" reads as
    // 09:00.
    if (!ReadNumber(s, i, h, 2)) return false;
    auto sep = [&](char c) { return i < s.size() && (s[i] == c || s[i] == ':'); };
    if (sep(fs.TimeSeparator)) {
        ++i;
        if (!ReadNumber(s, i, mi, 2)) return false;
        if (sep(fs.TimeSeparator)) {
            ++i;
            if (!ReadNumber(s, i, sec, 2)) return false;
            if (i < s.size() && (s[i] == '.' || s[i] == fs.DecimalSeparator)) {
                ++i;
                int digits = 0;
                if (!ReadNumber(s, i, ms, 3, &digits)) return false;
                // Fraction digits are scaled to milliseconds: ".5" gives 500 and ".05" gives 50.
                while (digits++ < 3)
                    ms *= 10;
            }
        }
    }
    SkipBlanks(s, i);
    auto match = [&](const AnsiString& word) {
        if (word.empty() || s.size() - i < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(s[i + k])) !=
                std::toupper(static_cast<unsigned char>(word[k])))
                return false;
        i += word.size();
        return true;
    };
    // PM moves 1 to 11 up by 12 and keeps 12, while AM turns 12 into 0. With either marker, an
    // hour of 0 or above 12 fails. Markers compare without case.
    if (match(fs.TimePMString) || match("PM")) {
        if (h > 12 || h == 0) return false;
        if (h < 12) h += 12;
    } else if (match(fs.TimeAMString) || match("AM")) {
        if (h > 12 || h == 0) return false;
        if (h == 12) h = 0;
    }
    return TryEncodeTime(h, mi, sec, ms, result);
}

// i is a copy, so trailing blanks are accepted without moving the caller's position.
bool AtEnd(const AnsiString& s, size_t i) {
    SkipBlanks(s, i);
    return i == s.size();
}

} // namespace

bool TryStrToDate(const AnsiString& text, TDateTime& result, const TFormatSettings& fs) {
    size_t i = 0;
    TDateTime d;
    if (!ParseDate(text, i, d, fs) || !AtEnd(text, i)) return false;
    result = d;
    return true;
}

bool TryStrToTime(const AnsiString& text, TDateTime& result, const TFormatSettings& fs) {
    size_t i = 0;
    TDateTime t;
    if (!ParseTime(text, i, t, fs) || !AtEnd(text, i)) return false;
    result = t;
    return true;
}

bool TryStrToDateTime(const AnsiString& text, TDateTime& result, const TFormatSettings& fs) {
    size_t i = 0;
    TDateTime d;
    // When no date leads the text, the whole text is read again from its start as a time alone.
    if (!ParseDate(text, i, d, fs)) return TryStrToTime(text, result, fs);
    if (AtEnd(text, i)) {
        result = d;
        return true;
    }
    TDateTime t;
    if (!ParseTime(text, i, t, fs) || !AtEnd(text, i)) return false;
    // Same sign rule as EncodeDateTime: the time is subtracted from a negative day.
    result = d < 0 ? d - t : d + t;
    return true;
}

TDateTime StrToDate(const AnsiString& text) {
    TDateTime r;
    if (!TryStrToDate(text, r, FormatSettings())) throw EConvertError("'" + text + "' is not a valid date");
    return r;
}

TDateTime StrToTime(const AnsiString& text) {
    TDateTime r;
    if (!TryStrToTime(text, r, FormatSettings())) throw EConvertError("'" + text + "' is not a valid time");
    return r;
}

TDateTime StrToDateTime(const AnsiString& text) {
    TDateTime r;
    if (!TryStrToDateTime(text, r, FormatSettings()))
        throw EConvertError("'" + text + "' is not a valid date and time");
    return r;
}
