#pragma once
// Date and time helpers beyond SysUtils: parts of a TDateTime, spans, increments and the
// bounds of months and days.

#include "rtl/SysUtils.h"

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond);
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second, Word MilliSecond,
                       TDateTime& Value);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Minute, Word& Second,
                    Word& MilliSecond);

Word YearOf(TDateTime Value);
Word MonthOf(TDateTime Value);
Word DayOf(TDateTime Value);
Word HourOf(TDateTime Value);
Word MinuteOf(TDateTime Value);
Word SecondOf(TDateTime Value);
Word MilliSecondOf(TDateTime Value);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

bool IsValidDate(Word Year, Word Month, Word Day);
bool IsValidTime(Word Hour, Word Minute, Word Second, Word MilliSecond);
Word DaysInAMonth(Word Year, Word Month);
Word DaysInMonth(TDateTime Value);
Word DaysInYear(TDateTime Value);
Word DayOfTheYear(TDateTime Value);   // 1 = January 1st
Word DayOfTheWeek(TDateTime Value);   // ISO: 1 = Monday ... 7 = Sunday
Word WeekOfTheYear(TDateTime Value);  // ISO 8601 week number
Word WeekOfTheYear(TDateTime Value, Word& Year);

TDateTime StartOfTheDay(TDateTime Value);
TDateTime EndOfTheDay(TDateTime Value);
TDateTime StartOfTheMonth(TDateTime Value);
TDateTime EndOfTheMonth(TDateTime Value);
TDateTime StartOfTheYear(TDateTime Value);
TDateTime EndOfTheYear(TDateTime Value);

// Increments move along time itself, so they also work for dates before 1899-12-30.
TDateTime IncYear(TDateTime Value, Integer NumberOfYears = 1);
TDateTime IncWeek(TDateTime Value, Integer NumberOfWeeks = 1);
TDateTime IncDay(TDateTime Value, Integer NumberOfDays = 1);
TDateTime IncHour(TDateTime Value, Int64 NumberOfHours = 1);
TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes = 1);
TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds = 1);

// Whole units between two moments, ignoring order.
Integer YearsBetween(TDateTime Now, TDateTime Then);
Integer MonthsBetween(TDateTime Now, TDateTime Then);
Integer DaysBetween(TDateTime Now, TDateTime Then);
Int64 HoursBetween(TDateTime Now, TDateTime Then);
Int64 MinutesBetween(TDateTime Now, TDateTime Then);
Int64 SecondsBetween(TDateTime Now, TDateTime Then);
Int64 MilliSecondsBetween(TDateTime Now, TDateTime Then);

// Replaces the date and keeps the time of day; EConvertError for an invalid date.
TDateTime RecodeDate(TDateTime Value, Word Year, Word Month, Word Day);
TDateTime RecodeTime(TDateTime Value, Word Hour, Word Minute, Word Second, Word MilliSecond);
bool SameDate(TDateTime A, TDateTime B);
