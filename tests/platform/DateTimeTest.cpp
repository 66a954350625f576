/*
 * Checks the day-number calendar: encoding and decoding dates and times, time stamps, and
 * formatting and parsing under pinned or locale settings. It also covers the replaceable clock and
 * SQL time stamps. A date is a double whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

TEST(DateTimeTest, EncodeDecodeRoundTrip) {
    // On the negative side the fraction still counts forward: -1.5 is noon of 1899-12-29, day -1
    // plus half a day.
    struct Case {
        int y, m, d, h, n, s, z;
        double value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0},       {1899, 12, 29, 12, 0, 0, 0, -1.5},
        {1, 1, 1, 0, 0, 0, 0, -693593},      {2000, 2, 29, 6, 0, 0, 0, 36585.25},
        {9999, 12, 31, 0, 0, 0, 0, 2958465}, {1900, 3, 1, 18, 0, 0, 0, 61.75},
        {2024, 12, 31, 23, 59, 59, 999, 0},
    };
    for (const Case& c : cases) {
        TDateTime v = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.z);
        // A value of 0 means the row's number is not checked, except in the 1899 rows, where it is
        // real. The last row is checked only by its round trip.
        if (c.value != 0 || c.y == 1899) {
            EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        }
        int y, m, d, h, n, s, z;
        DecodeDateTime(v, y, m, d, h, n, s, z);
        EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}),
                  (std::vector<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.z}));
    }
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // DayOfWeek numbers Sunday as 1.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1); // a Sunday
    // 2100 is a century year not divisible by 400, so its February has 28 days.
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    // The stamp's day is the date's day plus 693594, so 0001-01-01 (-693593) is stamp day 1 and
    // -1.5 gives day 693593. Its time is 43200000 milliseconds, half of a day's 86400000.
    TTimeStamp ts = DateTimeToTimeStamp(-1.5);
    EXPECT_EQ(ts.Date, 693593);
    EXPECT_EQ(ts.Time, 43200000);
    EXPECT_EQ(TimeStampToDateTime(ts), -1.5);
}

TEST(DateTimeTest, EveryDayEncodesToTheNextDayNumber) {
    // Across leap years, century years and the calendar's ends, each day follows the one before
    // it, and decodes back to itself; days that do not exist are refused.
    for (auto [from, to] : {std::pair{1, 5}, {1895, 1905}, {1996, 2104}, {9995, 9999}}) {
        // Starts one day before the first date, so the first comparison checks it too.
        double previous = EncodeDate(from, 1, 1) - 1;
        for (int y = from; y <= to; ++y)
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                    TDateTime v;
                    // ASSERT stops at the first bad day instead of logging thousands of failures.
                    ASSERT_TRUE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
                    ASSERT_EQ(previous + 1, v) << y << "-" << m << "-" << d;
                    previous = v;
                    int yy, mm, dd;
                    DecodeDate(v, yy, mm, dd);
                    ASSERT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{yy, mm, dd}));
                }
    }
    TDateTime v;
    // These are refused: February 29 in a century year and in a common year, April 31, months 13
    // and 0, years 0 and 10000, and day 0.
    for (auto [y, m, d] : {std::tuple{1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                           {10000, 1, 1}, {0, 12, 31}, {2024, 1, 0}})
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
    // 2000 is divisible by 400, so February 29 exists and is the day before March 1.
    EXPECT_EQ(EncodeDate(2000, 3, 1) - 1, v);
    // A whole day number and one with a time split alike into the stamp's day.
    EXPECT_EQ(DateTimeToTimeStamp(36585).Date, DateTimeToTimeStamp(36585.75).Date);
    EXPECT_EQ(0, DateTimeToTimeStamp(36585).Time);
    // 0.75 of a day is 18 hours, or 64800000 milliseconds.
    EXPECT_EQ(64800000, DateTimeToTimeStamp(36585.75).Time);
}

TEST(DateTimeTest, FormatAndParseWithPinnedSettings) {
    TFormatSettings fs = TFormatSettingsPin::Invariant();
    // While pin is in scope, the calls below that take no settings argument give the invariant
    // results.
    TFormatSettingsPin pin(fs);
    TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v), "2024-03-05 14:07:09.045");
    // '/' prints the settings' date separator, '-' here, and single letters drop leading zeros.
    EXPECT_EQ(FormatDateTime("d/m/yy h:n", v), "5-3-24 14:7");
    // mm right after hh means minutes, and ampm switches hh to a 12-hour clock, so 14 becomes "02
    // PM".
    EXPECT_EQ(FormatDateTime("hh:mm ampm", v), "02:07 PM");
    EXPECT_EQ(FormatDateTime("'at' hh'h'", v), "at 14h");
    EXPECT_EQ(FormatDateTime("mmm dddd", v), "Mar Tuesday");
    EXPECT_EQ(DateTimeToStr(v), "2024-03-05 14:07:09");
    EXPECT_EQ(DateToStr(v), "2024-03-05");

    TDateTime parsed;
    ASSERT_TRUE(TryStrToDateTime("2024-03-05 14:07:09", parsed, fs));
    EXPECT_NEAR(parsed, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), 1e-9);
    // Parsing also takes '/' separators, unpadded fields and a 12-hour time with PM.
    ASSERT_TRUE(TryStrToDateTime("2024/3/5 2:07 PM", parsed, fs));
    EXPECT_NEAR(parsed, EncodeDateTime(2024, 3, 5, 14, 7, 0, 0), 1e-9);
    EXPECT_FALSE(TryStrToDate("2023-02-29", parsed, fs));
    EXPECT_FALSE(TryStrToDate("2024-03-05x", parsed, fs));
    EXPECT_THROW(StrToDateTime("soon"), EConvertError);
    // 12:30 is half a day plus 30 of the day's 1440 minutes.
    EXPECT_NEAR(StrToTime("12:30"), 0.5 + 30.0 / 1440, 1e-12);

    // Only the local copy passed to TryStrToDate changes, and that call then reads the day before
    // the month.
    fs.ShortDateFormat = "dd/mm/yyyy";
    ASSERT_TRUE(TryStrToDate("05/03/2024", parsed, fs));
    EXPECT_EQ(parsed, EncodeDate(2024, 3, 5));
}

TEST(DateTimeTest, ClockSeamAndSqlTimeStamps) {
    // Now comes from the installed function until nullptr restores the system clock. Date and Time
    // split its whole and fractional parts.
    SetNowFunction([] { return 45000.25; });
    EXPECT_EQ(Now(), 45000.25);
    EXPECT_EQ(Date(), 45000);
    EXPECT_EQ(Time(), 0.25);
    SetNowFunction(nullptr);
    EXPECT_GT(Now(), 40000);

    TSQLTimeStamp t = DateTimeToSQLTimeStamp(EncodeDateTime(2020, 7, 8, 9, 10, 11, 12));
    EXPECT_EQ(t, (TSQLTimeStamp{2020, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(SQLTimeStampToDateTime(t), EncodeDateTime(2020, 7, 8, 9, 10, 11, 12));
    // A month of 13 is rejected on the way back, not wrapped into the next year.
    EXPECT_THROW(SQLTimeStampToDateTime(TSQLTimeStamp{2020, 13, 1, 0, 0, 0, 0}), EConvertError);
}

TEST(DateTimeTest, LocaleSettingsAreRead) {
    TFormatSettings fs = GetLocaleFormatSettings();
    EXPECT_NE(fs.DecimalSeparator, '\0');
    EXPECT_FALSE(fs.ShortDateFormat.empty());
    // The picture is in our letters: months "m", minutes "n".
    EXPECT_EQ(fs.ShortDateFormat.find('M'), AnsiString::npos);
    EXPECT_NE(fs.LongTimeFormat.find('n'), AnsiString::npos);
}

TEST(DateTimeTest, LocaleMonthNamesAndFirstDayOfWeekAreRead) {
    const struct {
        LCID lcid;
        AnsiString january, jan, december, firstDay;
    } cases[] = {
        {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), "January", "Jan", "December",
         "6"},
        {MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT), "Januar", "Jan", "Dezember", "0"},
        {MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT), "一月", "1月",
         "十二月", "0"},
    };
    for (const auto& c : cases) {
        const TFormatSettings fs = GetLocaleFormatSettings(c.lcid);
        EXPECT_EQ(fs.LongMonthNames[0], c.january) << c.lcid;
        EXPECT_EQ(fs.ShortMonthNames[0], c.jan) << c.lcid;
        EXPECT_EQ(fs.LongMonthNames[11], c.december) << c.lcid;
        EXPECT_EQ(fs.FirstDayOfWeek, c.firstDay) << c.lcid;
    }
}
