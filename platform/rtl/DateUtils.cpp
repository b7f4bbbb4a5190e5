/*
 * Builds the DateUtils helpers on the SysUtils split of a value into whole days and milliseconds.
 * Field getters and bounds decode through DecodeDate or Split, and increments and spans work on
 * the linear millisecond count. Results are recombined with the same rule as SysUtils, where times
 * before day 0 are subtracted. Values SplitDateTime refuses decode to zero parts and count as 0
 * linear milliseconds.
 */
#include "rtl/DateUtils.h"

#include <cmath>

using qoz_detail::DateTimeToLinearMSecs;
using qoz_detail::LinearMSecsToDateTime;

namespace {
// If SplitDateTime refuses the value, Valid is false and Days and MSecs stay 0, so the time
// getters return 0 and DateOf returns 0.0.
struct TSplit {
    Int64 Days = 0;
    Integer MSecs = 0;
    bool Valid = false;
};

TSplit Split(TDateTime v) {
    TSplit s;
    s.Valid = qoz_detail::SplitDateTime(v, s.Days, s.MSecs);
    return s;
}

TDateTime Compose(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Absolute difference in linear milliseconds. Each spans function except months and years
// truncates it, so 1.9 days apart counts as 1 day.
Int64 Span(TDateTime a, TDateTime b) {
    Int64 d = DateTimeToLinearMSecs(a) - DateTimeToLinearMSecs(b);
    return d < 0 ? -d : d;
}
} // namespace

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                       TDateTime& Value) {
    TDateTime d, t;
    if (!TryEncodeDate(Year, Month, Day, d) || !TryEncodeTime(Hour, Minute, Second, MilliSecond, t)) return false;
    Value = Compose(d, t);
    return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond) {
    TDateTime d = EncodeDate(Year, Month, Day);
    return Compose(d, EncodeTime(Hour, Minute, Second, MilliSecond));
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond) {
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Minute, Second, MilliSecond);
}

Word YearOf(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return y;
}
Word MonthOf(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return m;
}
Word DayOf(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return d;
}
Word HourOf(TDateTime Value) { return Word(Split(Value).MSecs / 3600000); }
Word MinuteOf(TDateTime Value) { return Word(Split(Value).MSecs / 60000 % 60); }
Word SecondOf(TDateTime Value) { return Word(Split(Value).MSecs / 1000 % 60); }
Word MilliSecondOf(TDateTime Value) { return Word(Split(Value).MSecs % 1000); }
// For -1.25, DateOf gives -1.0 and TimeOf gives 0.25, the positive time of day, which Compose
// subtracts again.
TDateTime DateOf(TDateTime Value) { return double(Split(Value).Days); }
TDateTime TimeOf(TDateTime Value) { return double(Split(Value).MSecs) / MSecsPerDay; }

bool IsValidDate(Word Year, Word Month, Word Day) {
    TDateTime d;
    return TryEncodeDate(Year, Month, Day, d);
}
bool IsValidTime(Word Hour, Word Minute, Word Second, Word MilliSecond) {
    TDateTime t;
    return TryEncodeTime(Hour, Minute, Second, MilliSecond, t);
}

Word DaysInAMonth(Word Year, Word Month) {
    if (Month < 1 || Month > 12) return 0;
    return MonthDays[IsLeapYear(Year)][Month - 1];
}
Word DaysInMonth(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return DaysInAMonth(y, m);
}
Word DaysInYear(TDateTime Value) { return IsLeapYear(YearOf(Value)) ? 366 : 365; }

Word DayOfTheYear(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    // Year 0 means the value could not be decoded.
    if (!y) return 0;
    return Word(Split(Value).Days - Int64(EncodeDate(y, 1, 1)) + 1);
}

// Maps DayOfWeek's Sunday-first numbering to ISO. Sunday gives (1+5)%7+1 = 7, and Monday gives
// (2+5)%7+1 = 1.
Word DayOfTheWeek(TDateTime Value) { return Word((DayOfWeek(Value) + 5) % 7 + 1); }

Word WeekOfTheYear(TDateTime Value, Word& Year) {
    // The ISO week belongs to the year that holds its Thursday.
    TSplit s = Split(Value);
    if (!s.Valid) return Year = 0;
    // Friday 2021-01-01 is ISO day 5, so its Thursday is 2020-12-31. The week is counted in 2020:
    // 365 days after 2020-01-01, giving week 53.
    Int64 thursday = s.Days - DayOfTheWeek(Value) + 4;
    Year = YearOf(double(thursday));
    return Word((thursday - Int64(EncodeDate(Year, 1, 1))) / 7 + 1);
}
Word WeekOfTheYear(TDateTime Value) {
    Word y;
    return WeekOfTheYear(Value, y);
}

TDateTime StartOfTheDay(TDateTime Value) { return DateOf(Value); }
TDateTime EndOfTheDay(TDateTime Value) { return Compose(DateOf(Value), EncodeTime(23, 59, 59, 999)); }
TDateTime StartOfTheMonth(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return EncodeDate(y, m, 1);
}
TDateTime EndOfTheMonth(TDateTime Value) {
    Word y, m, d;
    DecodeDate(Value, y, m, d);
    return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}
TDateTime StartOfTheYear(TDateTime Value) { return EncodeDate(YearOf(Value), 1, 1); }
TDateTime EndOfTheYear(TDateTime Value) { return EncodeDateTime(YearOf(Value), 12, 31, 23, 59, 59, 999); }

TDateTime IncYear(TDateTime Value, Integer NumberOfYears) { return IncMonth(Value, NumberOfYears * 12); }
TDateTime IncWeek(TDateTime Value, Integer NumberOfWeeks) { return IncDay(Value, NumberOfWeeks * 7); }
// Int64 is applied before the multiply so large day counts do not overflow Integer. IncHour of
// 0.25 by -12 reaches linear -21600000, which becomes day -1 at 18:00, stored as -1.75.
TDateTime IncDay(TDateTime Value, Integer NumberOfDays) { return IncMilliSecond(Value, Int64(NumberOfDays) * MSecsPerDay); }
TDateTime IncHour(TDateTime Value, Int64 NumberOfHours) { return IncMilliSecond(Value, NumberOfHours * 3600000); }
TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes) { return IncMilliSecond(Value, NumberOfMinutes * 60000); }
TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds) { return IncMilliSecond(Value, NumberOfSeconds * 1000); }
TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds) {
    return LinearMSecsToDateTime(DateTimeToLinearMSecs(Value) + NumberOfMilliSeconds);
}

Integer MonthsBetween(TDateTime Now, TDateTime Then) {
    // Whole calendar months: the later moment must reach the earlier one's day and time.
    if (DateTimeToLinearMSecs(Now) < DateTimeToLinearMSecs(Then)) std::swap(Now, Then);
    Word y1, m1, d1, y2, m2, d2;
    DecodeDate(Then, y1, m1, d1);
    DecodeDate(Now, y2, m2, d2);
    Integer months = (Integer(y2) - y1) * 12 + (Integer(m2) - m1);
    // 31 January 2023 to 28 February counts 1 month, because IncMonth clamps to 28 February, which
    // does not pass Now. From 31 January 12:00 to 28 February 08:00 it drops to 0.
    if (months > 0 && DateTimeToLinearMSecs(IncMonth(Then, months)) > DateTimeToLinearMSecs(Now)) --months;
    return months;
}
Integer YearsBetween(TDateTime Now, TDateTime Then) { return MonthsBetween(Now, Then) / 12; }
Integer DaysBetween(TDateTime Now, TDateTime Then) { return Integer(Span(Now, Then) / MSecsPerDay); }
Int64 HoursBetween(TDateTime Now, TDateTime Then) { return Span(Now, Then) / 3600000; }
Int64 MinutesBetween(TDateTime Now, TDateTime Then) { return Span(Now, Then) / 60000; }
Int64 SecondsBetween(TDateTime Now, TDateTime Then) { return Span(Now, Then) / 1000; }
Int64 MilliSecondsBetween(TDateTime Now, TDateTime Then) { return Span(Now, Then); }

TDateTime RecodeDate(TDateTime Value, Word Year, Word Month, Word Day) {
    return Compose(EncodeDate(Year, Month, Day), TimeOf(Value));
}
TDateTime RecodeTime(TDateTime Value, Word Hour, Word Minute, Word Second, Word MilliSecond) {
    return Compose(DateOf(Value), EncodeTime(Hour, Minute, Second, MilliSecond));
}
// Compares whole-day numbers only. Two values SplitDateTime refuses both have Days 0 and compare
// equal.
bool SameDate(TDateTime A, TDateTime B) { return Split(A).Days == Split(B).Days; }
