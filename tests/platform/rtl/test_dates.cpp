// TDateTime: encoding, formatting, parsing and the DateUtils helpers.
#include "rtl/Clock.h"
#include "rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace {
// gtest streams only narrow strings, so String values are turned into UTF-8 before being appended
// to failure messages.
std::string U8(const String& s) { return UTF8Encode(s); }
// Shared fixture value, 2023-03-05 14:07:09.045, a Sunday; the formatting, part and week tests
// below all read it.
const TDateTime Sample = EncodeDateTime(2023, 3, 5, 14, 7, 9, 45); // a Sunday afternoon
} // namespace

TEST(Dates, EncodeAndDecode) {
    // Day numbers count from 1899-12-30 as day 0, so 1900-01-01 is 2 and 2000-01-01 is 36526; the
    // range runs from year 1 to year 9999.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(2023, 3, 15), 45000);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    // The fraction is the part of a day elapsed, so 06:00 is 6/24 = 0.25.
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Before day 0 the value is the day number minus the time fraction: day -1 at 06:00 is -1 -
    // 0.25 = -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25); // time counts forward

    // Round trips cover day 0, both ends of the range and dates before day 0.
    for (TDateTime d : {0.0, 36526.0, -693593.0, 2958465.0, 45000.0, -36522.0}) {
        Word y, m, dd;
        DecodeDate(d, y, m, dd);
        EXPECT_EQ(EncodeDate(y, m, dd), d);
    }
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));
    DecodeDateTime(Sample, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2023, 3, 5, 14, 7, 9, 45}));
    // A fraction that rounds to 24:00 is the next midnight.
    DecodeDateTime(0.999999999999, y, m, d, h, n, s, ms);
    // Decoding rounds to whole milliseconds: 0.999999999999 days is 86399999.9999 ms, which rounds
    // to 86400000.
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 31, 0, 0, 0, 0}));

    TDateTime out;
    // The Try forms return false instead of throwing: 2023 is not a leap year, year 0, month 13,
    // hour 24 and millisecond 1000 are out of range.
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, out));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(1, 0, 0, 1000, out));
    // The throwing forms raise EConvertError with this fixed message.
    try {
        EncodeDate(2023, 2, 29);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);

    // Century years are leap only when divisible by 400; MonthDays is indexed by [leap][month -
    // 1], so [1][1] is February of a leap year.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(MonthDays[1][1], 29);
    // DayOfWeek numbers Sunday as 1, so Sample gives 1, day 0 (a Saturday) gives 7 and 2023-03-15
    // (a Wednesday) gives 4.
    EXPECT_EQ(DayOfWeek(Sample), 1);
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(2023, 3, 15)), 4);
}

TEST(Dates, IncMonthClampsTheDayAndKeepsTheTime) {
    // The default step is one month; a day past the end of the target month is cut to its last
    // day, and -15 months from March 2023 lands in December 2021.
    EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31)), EncodeDate(2023, 2, 28));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2023, 3, 15), -15), EncodeDate(2021, 12, 15));
    EXPECT_DOUBLE_EQ(IncMonth(Sample, 12), EncodeDateTime(2024, 3, 5, 14, 7, 9, 45));
}

TEST(Dates, NowComesFromTheClock) {
    // The scoped clock fixes the current time for this scope, and Date, Now and Time read from it;
    // the arrow operator reaches the clock to advance it.
    TScopedVirtualClock clock(EncodeDateTime(2023, 3, 15, 12, 0, 0, 0));
    EXPECT_EQ(Date(), 45000);
    EXPECT_EQ(HourOf(Now()), 12);
    // Noon is half a day; the tolerance of 1/3600 day is 24 seconds.
    EXPECT_NEAR(Time(), 0.5, 1.0 / 3600);
    // 3600000 ms is one hour, moving the clock from 12:00 to 13:00.
    clock->AdvanceMilliseconds(3600000);
    EXPECT_EQ(HourOf(Now()), 13);
    EXPECT_EQ(CurrentYear(), 2023);
}

TEST(Dates, FormatDateTimeTokens) {
    // Tokens are matched case-insensitively, "c" and the empty format both give the short date
    // plus the long time, m right after an h token means minutes, am/pm markers copy their written
    // case, quoted text is literal and unknown characters are copied through.
    struct Case {
        const char16_t* fmt;
        const char16_t* want;
    } cases[] = {
        {u"c", u"3/5/2023 2:07:09 PM"},
        {u"", u"3/5/2023 2:07:09 PM"},
        {u"ddddd", u"3/5/2023"},
        {u"dddddd", u"Sunday, March 5, 2023"},
        {u"yyyy-mm-dd hh:nn:ss.zzz", u"2023-03-05 14:07:09.045"},
        {u"d/m/yy", u"5/3/23"},
        {u"dd/MM/YYYY", u"05/03/2023"},
        {u"ddd mmm", u"Sun Mar"},
        {u"dddd mmmm", u"Sunday March"},
        {u"h:mm am/pm", u"2:07 pm"},
        {u"h:mm AM/PM", u"2:07 PM"},
        {u"hh:nn a/p", u"02:07 p"},
        {u"h AMPM", u"2 PM"},
        {u"hh:mm", u"14:07"}, // m after h is minutes
        {u"h:n:s z", u"14:7:9 45"},
        {u"'Day' d \"of\" mmmm", u"Day 5 of March"},
        {u"t|tt", u"2:07 PM|2:07:09 PM"},
        {u"[x]", u"[x]"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, Sample), c.want) << U8(c.fmt);

    // On a 12-hour clock hour 0 prints as 12 AM and hour 12 as 12 PM.
    EXPECT_EQ(FormatDateTime(u"h:nn ampm", EncodeTime(0, 30, 0, 0)), u"12:30 AM");
    EXPECT_EQ(FormatDateTime(u"h:nn ampm", EncodeTime(12, 5, 0, 0)), u"12:05 PM");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2023, 3, 5)), u"3/5/2023"); // no time at midnight
    EXPECT_EQ(TimeToStr(0.5), u"12:00:00 PM");
    EXPECT_EQ(DateToStr(Sample), u"3/5/2023");
    // Only the day part is formatted, so -1.25 shows day -1, 1899-12-29.
    EXPECT_EQ(DateToStr(-1.25), u"12/29/1899");

    TFormatSettings fs;
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = u"dd/mm/yyyy";
    fs.LongTimeFormat = u"hh:nn:ss";
    // A '/' in the format is replaced by DateSeparator, so dd/mm/yyyy becomes 05.03.2023, and the
    // time uses LongTimeFormat.
    EXPECT_EQ(DateTimeToStr(Sample, fs), u"05.03.2023 14:07:09");
    fs.ShortDateFormat = u"ddddd"; // refers to itself: stops instead of recursing forever
    EXPECT_NO_THROW(DateToStr(Sample, fs));
}

TEST(Dates, StrToDateFollowsTheSettings) {
    // The clock fixes the year used when none is written, and two-digit years fall in a window
    // around it: with 2023, 72 becomes 2072 and 73 becomes 1973.
    TScopedVirtualClock clock(EncodeDate(2023, 3, 15));
    struct Case {
        const char16_t* s;
        TDateTime want;
    } good[] = {
        {u"3/5/2023", EncodeDate(2023, 3, 5)},
        {u" 3/5/2023 ", EncodeDate(2023, 3, 5)},
        {u"03/05/2023", EncodeDate(2023, 3, 5)},
        {u"3/5", EncodeDate(2023, 3, 5)},     // this year
        {u"3/5/30", EncodeDate(2030, 3, 5)},  // inside the 50-year window
        {u"3/5/73", EncodeDate(1973, 3, 5)},
        {u"3/5/72", EncodeDate(2072, 3, 5)},
        {u"3/5/0030", EncodeDate(30, 3, 5)},  // four digits are taken as written
        {u"2/29/2024", EncodeDate(2024, 2, 29)},
    };
    for (const Case& c : good) {
        // Preset to -1 so a success that leaves the output unwritten fails the next check.
        TDateTime d = -1;
        EXPECT_TRUE(TryStrToDate(c.s, d)) << U8(c.s);
        EXPECT_EQ(d, c.want) << U8(c.s);
    }
    // Rejected forms: empty text, one field, a day that does not exist, month 13, the wrong
    // separator, trailing text, a time part, letters, an empty field and a five-digit year.
    for (const char16_t* bad : {u"", u"3", u"2/29/2023", u"13/1/2023", u"3-5-2023", u"3/5/2023x", u"3/5/2023 1:00",
                                u"a/b/c", u"3//2023", u"3/5/10000"}) {
        TDateTime d;
        EXPECT_FALSE(TryStrToDate(bad, d)) << U8(bad);
    }
    try {
        StrToDate(u"x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'x' is not a valid date");
    }
    // The default value is returned in place of throwing.
    EXPECT_EQ(StrToDateDef(u"x", 7), 7);

    TFormatSettings dmy;
    dmy.ShortDateFormat = u"dd.mm.yyyy";
    dmy.DateSeparator = u'.';
    // The field order comes from ShortDateFormat, so dd.mm.yyyy reads the day first, and a missing
    // year again takes 2023 from the clock.
    EXPECT_EQ(StrToDate(u"05.03.2023", dmy), EncodeDate(2023, 3, 5));
    EXPECT_EQ(StrToDate(u"05.03", dmy), EncodeDate(2023, 3, 5));
    TFormatSettings ymd;
    ymd.ShortDateFormat = u"yyyy-MM-dd";
    ymd.DateSeparator = u'-';
    // Year-first order works with uppercase MM in the format.
    EXPECT_EQ(StrToDate(u"2023-03-05", ymd), EncodeDate(2023, 3, 5));
}

TEST(Dates, StrToTimeAndDateTime) {
    // 12:00 AM is midnight (0), the AM/PM marker may come before the time, and digits after the
    // seconds are a decimal fraction, so .5 is 500 ms and .045 is 45 ms.
    struct Case {
        const char16_t* s;
        TDateTime want;
    } good[] = {
        {u"14:07", EncodeTime(14, 7, 0, 0)},
        {u"2:07:09 PM", EncodeTime(14, 7, 9, 0)},
        {u"12:00 AM", 0},
        {u"12:30 pm", EncodeTime(12, 30, 0, 0)},
        {u"9 PM", EncodeTime(21, 0, 0, 0)},
        {u"10:00:00.5", EncodeTime(10, 0, 0, 500)},
        {u"10:00:00.045", EncodeTime(10, 0, 0, 45)},
        {u"AM 7:15", EncodeTime(7, 15, 0, 0)},
    };
    for (const Case& c : good) {
        TDateTime t = -1;
        EXPECT_TRUE(TryStrToTime(c.s, t)) << U8(c.s);
        EXPECT_DOUBLE_EQ(t, c.want) << U8(c.s);
    }
    // Rejected: hour 25, hours outside 1 to 12 with a marker, a lone number without a marker,
    // minute 60, an unknown marker and four fields.
    for (const char16_t* bad : {u"", u"25:00", u"13:00 PM", u"0:00 AM", u"10", u"10:60", u"abc", u"10:00 XM", u"1:2:3:4"}) {
        TDateTime t;
        EXPECT_FALSE(TryStrToTime(bad, t)) << U8(bad);
    }
    EXPECT_THROW(StrToTime(u"25:00"), EConvertError);

    // A space splits date and time; a date alone has no fraction, a time alone sits on day 0, and
    // a date before day 0 still decodes as -1.25.
    EXPECT_DOUBLE_EQ(StrToDateTime(u"3/5/2023 2:07:09 PM"), EncodeDateTime(2023, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime(u"3/5/2023"), EncodeDate(2023, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime(u"14:07"), EncodeTime(14, 7, 0, 0));
    EXPECT_DOUBLE_EQ(StrToDateTime(u"12/29/1899 6:00 AM"), -1.25);
    try {
        StrToDateTime(u"3/5/2023 x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'3/5/2023 x' is not a valid date and time");
    }
    // What DateTimeToStr writes reads back.
    TDateTime back = StrToDateTime(DateTimeToStr(Sample));
    // The default long time format drops milliseconds, so the value read back is 45 ms short of
    // Sample but the same to the second and formats identically.
    EXPECT_EQ(SecondsBetween(back, Sample), 0);
    EXPECT_EQ(FormatDateTime(u"c", back), FormatDateTime(u"c", Sample));
}

TEST(DateUtils, PartsAndBounds) {
    EXPECT_EQ(YearOf(Sample), 2023);
    EXPECT_EQ(MonthOf(Sample), 3);
    EXPECT_EQ(DayOf(Sample), 5);
    EXPECT_EQ(HourOf(Sample), 14);
    EXPECT_EQ(MinuteOf(Sample), 7);
    EXPECT_EQ(SecondOf(Sample), 9);
    EXPECT_EQ(MilliSecondOf(Sample), 45);
    EXPECT_EQ(DateOf(Sample), EncodeDate(2023, 3, 5));
    // The time part is dropped toward zero, so -1.25 keeps day -1 rather than going to -2.
    EXPECT_EQ(DateOf(-1.25), -1);

    TDateTime leapDay = EncodeDate(2024, 2, 10);
    EXPECT_EQ(StartOfTheMonth(leapDay), EncodeDate(2024, 2, 1));
    // The month ends at its last millisecond, 23:59:59.999.
    EXPECT_DOUBLE_EQ(EndOfTheMonth(leapDay), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(DaysInMonth(leapDay), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    // Day 74 is 31 + 28 + 15; a leap year ends on day 366.
    EXPECT_EQ(DayOfTheYear(EncodeDate(2023, 3, 15)), 74);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
    EXPECT_EQ(DayOfTheWeek(Sample), 7); // ISO Sunday

    Word isoYear;
    // Weeks follow ISO numbering, and the optional output gives the week's year: 2021-01-01, a
    // Friday, is week 53 of 2020, and 2024-12-30, a Monday, is week 1 of 2025.
    EXPECT_EQ(WeekOfTheYear(EncodeDate(2023, 3, 15)), 11);
    EXPECT_EQ(WeekOfTheYear(EncodeDate(2021, 1, 1), isoYear), 53);
    EXPECT_EQ(isoYear, 2020);
    EXPECT_EQ(WeekOfTheYear(EncodeDate(2024, 12, 30), isoYear), 1);
    EXPECT_EQ(isoYear, 2025);

    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    // The date is replaced and the time of day kept; a date that does not exist throws.
    EXPECT_DOUBLE_EQ(RecodeDate(Sample, 2020, 1, 2), EncodeDateTime(2020, 1, 2, 14, 7, 9, 45));
    EXPECT_THROW(RecodeDate(Sample, 2023, 2, 30), EConvertError);
}

TEST(DateUtils, SpansAndIncrementsFollowTimeBeforeTheEpochToo) {
    // Only whole days count: from the 1st at 18:00 to the 15th at midnight is 13.25 days, giving
    // 13.
    EXPECT_EQ(DaysBetween(EncodeDate(2023, 3, 15), EncodeDate(2023, 3, 1) + 0.75), 13);
    EXPECT_EQ(DaysBetween(EncodeDate(2023, 3, 1), EncodeDate(2023, 3, 15)), 14);
    // -1.25 is 1899-12-29 06:00, thirty hours before 1899-12-30 12:00.
    EXPECT_EQ(HoursBetween(-1.25, 0.5), 30);
    // The span is reported as a positive count whichever argument is earlier.
    EXPECT_EQ(MinutesBetween(Sample, IncMinute(Sample, -90)), 90);
    // Increments move along real time across day 0: 1899-12-29 06:00 plus 20 hours is 1899-12-30
    // 02:00, not the plain sum -1.25 + 20/24.
    EXPECT_DOUBLE_EQ(IncHour(-1.25, 20), EncodeTime(2, 0, 0, 0));
    // 06:00 on day 0 minus 12 hours is 18:00 on the day before, stored as -1.75.
    EXPECT_DOUBLE_EQ(IncHour(0.25, -12), EncodeDateTime(1899, 12, 29, 18, 0, 0, 0));
    EXPECT_EQ(IncDay(EncodeDate(2023, 3, 15), 20), EncodeDate(2023, 4, 4));
    // 51 seconds carry into the minute: 14:07:09 becomes 14:08:00.
    EXPECT_DOUBLE_EQ(IncSecond(Sample, 51), EncodeDateTime(2023, 3, 5, 14, 8, 0, 45));
    // January 31 to February 28 counts as one month, and January 15 to March 14, a day short of
    // two months, also counts as one.
    EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28)), 1);
    EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 15), EncodeDate(2023, 3, 14)), 1);
    // 2020-02-29 to 2024-02-28 is a day short of four years, so three.
    EXPECT_EQ(YearsBetween(EncodeDate(2020, 2, 29), EncodeDate(2024, 2, 28)), 3);
}
