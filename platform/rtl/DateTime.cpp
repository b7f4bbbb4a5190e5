// TDateTime encoding, decoding, formatting and parsing of SysUtils.
#include "rtl/Clock.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// Indexed as [IsLeapYear][Month - 1]. The two rows differ only in February.
const Word MonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

namespace {
constexpr Int64 DayMSecs = MSecsPerDay;
// Day numbers of 0001-01-01 and 9999-12-31 on the TDateTime scale.
constexpr Int64 MinDay = -693593;
constexpr Int64 MaxDay = 2958465;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) {
    // Counts years from March so the leap day ends a year, which moves January and February into
    // the previous year. Example 1970-01-01: y 1969, era 4, yoe 369, doy (1530+2)/5 = 306, doe
    // 134685+92-3+306 = 135080, and 584388+135080-719468 = 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, so each era starts on a
    // multiple of 400.
    const Int64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + Int64(doe) - 719468;
}

void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) {
    // Inverse of DaysFromCivil. It shifts to days since 0000-03-01, splits off 400-year eras of
    // 146097 days, then finds the year and the March-based day of year. Example z 0: doe 135080,
    // yoe 369, doy 306, mp 10, d 1, m 1, and year 1969+1 = 1970.
    z += 719468;
    const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = Int64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr Int64 UnixToDateTimeDays = 25569; // 1970-01-01 on the TDateTime scale

// Calendar fields of a TDateTime. A value SplitDateTime refuses leaves every field zero, and
// FormatInto tests Month and DayOfWeek for that.
struct TParts {
    Word Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
    Integer DayOfWeek = 0; // 1 = Sunday
};

// Splits the value into whole days and milliseconds since midnight, then rebases the days from the
// TDateTime scale to 1970 for CivilFromDays.
TParts Decompose(TDateTime dt) {
    TParts p;
    Int64 days;
    Integer ms;
    if (!qoz_detail::SplitDateTime(dt, days, ms)) return p;
    Int64 y;
    unsigned m, d;
    CivilFromDays(days - UnixToDateTimeDays, y, m, d);
    p.Year = Word(y);
    p.Month = Word(m);
    p.Day = Word(d);
    p.Hour = Word(ms / 3600000);
    p.Min = Word(ms / 60000 % 60);
    p.Sec = Word(ms / 1000 % 60);
    p.MSec = Word(ms % 1000);
    // C++ remainder keeps the sign of days, and adding 7 keeps the sum non-negative. Day 0 gives
    // (0+7+6)%7+1 = 7, and day -1 gives 6.
    p.DayOfWeek = Integer(((days % 7) + 7 + 6) % 7) + 1; // 1899-12-30 was a Saturday
    return p;
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime.
bool MatchAt(const String& f, std::size_t i, const char16_t* word) {
    // Case-insensitive prefix test at position i. Running past the end of f returns false instead
    // of reading beyond it.
    for (std::size_t k = 0; word[k]; ++k)
        if (i + k >= f.size() || UpCase(f[i + k]) != UpCase(word[k])) return false;
    return true;
}

// Whether an am/pm marker follows, which puts the hours on the 12-hour clock.
bool TwelveHourAhead(const String& f, std::size_t i) {
    // Scans forward from i only and skips quoted text. A marker before the hour or inside quotes
    // does not count; one anywhere later in the format does.
    Char quote = 0;
    for (; i < f.size(); ++i) {
        Char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (MatchAt(f, i, u"am/pm") || MatchAt(f, i, u"a/p") || MatchAt(f, i, u"ampm")) {
            return true;
        }
    }
    return false;
}

void AppendNumber(String& out, unsigned v, unsigned minDigits) {
    // Digits are collected least significant first and written back in reverse after the zero
    // padding. Padding never shortens a number: 7 with minDigits 2 gives "07", and 123 gives
    // "123".
    char buf[12];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (unsigned k = unsigned(n); k < minDigits; ++k) out.push_back(u'0');
    while (n) out.push_back(Char(buf[--n]));
}

void FormatInto(String& out, const String& f, const TParts& p, const TFormatSettings& fs, int depth) {
    if (depth > 3) return; // settings that refer to themselves must not recurse forever
    // Holds the last letter token seen. An M run whose previous letter token was H becomes
    // minutes, so "hh:mm" prints minutes while "mm/dd" prints the month. Separators and quoted
    // text leave this token unchanged.
    Char lastToken = 0;
    std::size_t i = 0;
    const std::size_t n = f.size();
    // Consumes the case-insensitive run of one letter starting at i, moves i past it and returns
    // its length. Every letter case calls it to advance.
    auto run = [&](Char upper) {
        std::size_t k = i;
        while (k < n && UpCase(f[k]) == upper) ++k;
        std::size_t count = k - i;
        i = k;
        return count;
    };
    while (i < n) {
        Char c = f[i];
        Char token = UpCase(c);
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H') token = u'N';
            lastToken = token;
        }
        switch (token) {
        case u'Y': {
            std::size_t count = run(u'Y');
            // One or two Y print the last two digits, and three or more print the year padded to
            // four. For 2024 that is "24" or "2024".
            if (count <= 2) AppendNumber(out, p.Year % 100, 2);
            else AppendNumber(out, p.Year, 4);
            break;
        }
        case u'M': {
            std::size_t count = run(u'M');
            // Month 0 marks a value Decompose could not split. Nothing is written for it, and the
            // name lookups below need Month of at least 1.
            if (p.Month < 1) break;
            if (count == 1) AppendNumber(out, p.Month, 1);
            else if (count == 2) AppendNumber(out, p.Month, 2);
            else if (count == 3) out += fs.ShortMonthNames[p.Month - 1];
            else out += fs.LongMonthNames[p.Month - 1];
            break;
        }
        case u'D': {
            std::size_t count = run(u'D');
            // d and dd pad to the run length. ddd and dddd look up names by DayOfWeek, where 1 is
            // Sunday. Five and six D expand the short and long date formats one level deeper.
            if (count <= 2) AppendNumber(out, p.Day, unsigned(count));
            else if (count == 3 && p.DayOfWeek) out += fs.ShortDayNames[p.DayOfWeek - 1];
            else if (count == 4 && p.DayOfWeek) out += fs.LongDayNames[p.DayOfWeek - 1];
            else if (count == 5) FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
            else if (count >= 6) FormatInto(out, fs.LongDateFormat, p, fs, depth + 1);
            break;
        }
        case u'H': {
            std::size_t count = run(u'H');
            unsigned h = p.Hour;
            // The search starts after the hour run. With a later marker, hour 0 prints 12 and hour
            // 13 prints 1.
            if (TwelveHourAhead(f, i)) {
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendNumber(out, h, count >= 2 ? 2 : 1);
            break;
        }
        case u'N': {
            // Uses the run's own letter, because an M run remapped to N must still consume M
            // letters.
            std::size_t count = run(UpCase(c)); // "n" runs, or "m" runs after an hour
            AppendNumber(out, p.Min, count >= 2 ? 2 : 1);
            break;
        }
        case u'S': {
            std::size_t count = run(u'S');
            AppendNumber(out, p.Sec, count >= 2 ? 2 : 1);
            break;
        }
        case u'Z': {
            std::size_t count = run(u'Z');
            // z prints milliseconds unpadded and zz or longer pads them to three. For 5 ms that
            // gives "5" or "005".
            AppendNumber(out, p.MSec, count >= 2 ? 3 : 1);
            break;
        }
        case u'T': {
            std::size_t count = run(u'T');
            // A single t expands the short time format, and two or more expand the long one.
            FormatInto(out, count >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, fs, depth + 1);
            break;
        }
        case u'C': {
            // Only one letter is consumed, so "cc" writes the whole value twice. The time part is
            // added only when the time of day is not exactly midnight.
            ++i;
            FormatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
            if (p.Hour || p.Min || p.Sec || p.MSec) {
                out.push_back(u' ');
                FormatInto(out, fs.LongTimeFormat, p, fs, depth + 1);
            }
            break;
        }
        case u'A': {
            // Hours 12 through 23 count as afternoon. am/pm copies the letters at i or i+3, a/p
            // copies the letter at i or i+2, and ampm uses the settings' strings. Any other A is
            // literal.
            bool pm = p.Hour >= 12;
            if (MatchAt(f, i, u"am/pm")) {
                out.append(f, pm ? i + 3 : i, 2); // in the letter case the format uses
                i += 5;
            } else if (MatchAt(f, i, u"a/p")) {
                out.push_back(f[pm ? i + 2 : i]);
                i += 3;
            } else if (MatchAt(f, i, u"ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out.push_back(c);
                ++i;
            }
            break;
        }
        case u'"':
        case u'\'': {
            // Quoted text is copied without its quotes. A missing closing quote takes the rest of
            // the format, and i = n + 1 then ends the loop.
            std::size_t close = f.find(c, i + 1);
            if (close == String::npos) close = n;
            out.append(f, i + 1, close - i - 1);
            i = close + 1;
            break;
        }
        case u'/':
            // The format's slash stands for the settings' date separator. A zero separator writes
            // nothing at all.
            if (fs.DateSeparator) out.push_back(fs.DateSeparator);
            ++i;
            break;
        case u':':
            if (fs.TimeSeparator) out.push_back(fs.TimeSeparator);
            ++i;
            break;
        default:
            out.push_back(c);
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Parsing.
struct TScanner {
    // Holds a reference to the input, so the String must outlive the scanner. Pos moves only
    // forward, except where ScanDate restores a saved position.
    const String& S;
    std::size_t Pos = 0;

    // Only the space character counts as a blank. Each read below skips blanks first, so blanks
    // may surround numbers and separators.
    void SkipBlanks() {
        while (Pos < S.size() && S[Pos] == u' ') ++Pos;
    }
    bool AtEnd() {
        SkipBlanks();
        return Pos >= S.size();
    }
    // Reads at most nine digits, which keeps v within unsigned range, and a tenth digit fails the
    // whole number. "0012" gives value 12 with length 4, and ScanDate uses that length to tell
    // two-digit years from longer ones.
    bool Number(unsigned& value, std::size_t& length) {
        SkipBlanks();
        std::size_t start = Pos;
        unsigned v = 0;
        while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9' && Pos - start < 9) v = v * 10 + (S[Pos++] - u'0');
        length = Pos - start;
        if (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9') return false; // absurdly long
        value = v;
        return length > 0;
    }
    bool Separator(Char c) {
        SkipBlanks();
        // A zero separator never matches.
        if (c && Pos < S.size() && S[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Matches one of the words case-insensitively; returns its index or -1.
    int Word(std::initializer_list<const String*> words) {
        // The longest match wins, and among equal lengths the first listed wins. Empty words are
        // skipped, and Pos moves only on a match.
        SkipBlanks();
        int best = -1;
        std::size_t bestLen = 0, idx = 0;
        for (const String* w : words) {
            if (!w->empty() && w->size() > bestLen && MatchAt(S, Pos, w->c_str())) {
                best = int(idx);
                bestLen = w->size();
            }
            ++idx;
        }
        if (best >= 0) Pos += bestLen;
        return best;
    }
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first of D, Y or M in the short date format decides the order. A format with none of them
// reads as month first.
TDateOrder DateOrder(const String& ShortDateFormat) {
    for (Char c : ShortDateFormat) {
        Char u = UpCase(c);
        if (u == u'D') return doDMY;
        if (u == u'Y') return doYMD;
        if (u == u'M') return doMDY;
    }
    return doMDY;
}

bool ScanDate(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
    // Needs two numbers joined by the date separator, with a third one optional. Without the
    // third, Pos returns to before the blanks that Separator skipped.
    unsigned n1, n2, n3 = 0;
    std::size_t l1, l2, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Separator(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
    bool three = false;
    std::size_t save = sc.Pos;
    if (sc.Separator(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        three = true;
    } else
        sc.Pos = save;
    unsigned y, m, d;
    std::size_t yLen;
    TDateOrder order = DateOrder(fs.ShortDateFormat);
    // With only two numbers the year is the current one, and a year-first order reads them as
    // month then day.
    if (!three) {
        y = CurrentYear();
        yLen = 4;
        if (order == doDMY) d = n1, m = n2;
        else m = n1, d = n2;
    } else if (order == doMDY) {
        m = n1, d = n2, y = n3, yLen = l3;
    } else if (order == doDMY) {
        d = n1, m = n2, y = n3, yLen = l3;
    } else {
        y = n1, yLen = l1, m = n2, d = n3;
    }
    // Only years typed with at most two digits are windowed, so "0012" stays year 12. With the
    // current year 2024 and window 50: century 1974, base 1900, so 24 becomes 1924 and then 2024,
    // while 80 stays 1980. With window 0 the base is 2000 and no year wraps.
    if (y <= 99 && yLen <= 2) {
        Integer century = Integer(CurrentYear()) - fs.TwoDigitYearCenturyWindow;
        y += unsigned(century / 100 * 100);
        if (fs.TwoDigitYearCenturyWindow > 0 && Integer(y) < century) y += 100;
    }
    // These bounds are checked before the Word casts. TryEncodeDate rejects the remaining invalid
    // days, such as 31 April.
    if (y > 9999 || m > 12 || d > 31) return false;
    return TryEncodeDate(Word(y), Word(m), Word(d), out);
}

bool ScanTime(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
    // English markers are accepted beside the settings' ones. Both lists alternate AM and PM, so
    // index % 2 gives 0 for AM and 1 for PM.
    static const String am = u"AM", pm = u"PM", a = u"A", p = u"P";
    int marker = sc.Word({&fs.TimeAMString, &fs.TimePMString, &am, &pm});
    unsigned h, m = 0, s = 0, ms = 0;
    std::size_t len;
    if (!sc.Number(h, len)) return false;
    // A bare hour is accepted only with an AM or PM marker, so "7" fails and "7 PM" gives 19:00.
    bool haveMinutes = false;
    if (sc.Separator(fs.TimeSeparator)) {
        if (!sc.Number(m, len)) return false;
        haveMinutes = true;
        if (sc.Separator(fs.TimeSeparator)) {
            if (!sc.Number(s, len)) return false;
            if (sc.Separator(fs.DecimalSeparator)) {
                // A fraction of the second: ".5" is 500 ms.
                std::size_t start = sc.Pos;
                while (sc.Pos < sc.S.size() && sc.S[sc.Pos] >= u'0' && sc.S[sc.Pos] <= u'9') ++sc.Pos;
                if (sc.Pos == start) return false;
                // Only the first three fraction digits count, shorter fractions are padded, and
                // any further digits are consumed unused. ".25" gives 250 and ".1239" gives 123.
                for (std::size_t k = 0; k < 3; ++k)
                    ms = ms * 10 + (start + k < sc.Pos ? unsigned(sc.S[start + k] - u'0') : 0);
            }
        }
    }
    // A trailing marker is looked for only when none led the time. This trailing search also
    // accepts the single letters A and P.
    if (marker < 0) {
        int w = sc.Word({&fs.TimeAMString, &fs.TimePMString, &am, &pm, &a, &p});
        if (w >= 0) marker = w % 2;
    } else
        marker %= 2;
    if (marker >= 0) {
        // With a marker, 12 AM becomes hour 0 and 12 PM stays 12. Hour 0 or hours above 12 fail.
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        if (marker == 1) h += 12;
    } else if (!haveMinutes)
        return false;
    if (h > 23 || m > 59 || s > 59) return false;
    return TryEncodeTime(Word(h), Word(m), Word(s), Word(ms), out);
}

// Before day 0 the time of day is stored as a subtracted fraction, so day -1 at 06:00 is -1.25.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }
} // namespace

// ---------------------------------------------------------------------------------------------
bool qoz_detail::SplitDateTime(TDateTime DateTime, Int64& Days, Integer& MSecs) {
    // Refuses non-finite values and anything more than a day outside 0001-01-01 to 9999-12-31
    // before the casts. The final range check catches the rest.
    if (!std::isfinite(DateTime) || DateTime < double(MinDay) - 1 || DateTime > double(MaxDay) + 1) return false;
    double whole = std::trunc(DateTime);
    // Takes the magnitude of the fraction, because values before day 0 carry a negative one. -1.25
    // splits into day -1 and 21600000 ms, which is 06:00.
    Int64 ms = std::llround(std::fabs(DateTime - whole) * double(DayMSecs));
    Days = Int64(whole);
    if (ms >= DayMSecs) { // 23:59:59.9996 shows as the next midnight, never as 24:00
        ms -= DayMSecs;
        Days += 1;
    }
    MSecs = Integer(ms);
    return Days >= MinDay && Days <= MaxDay;
}

TDateTime qoz_detail::JoinDateTime(Int64 Days, Integer MSecs) {
    // Inverse of SplitDateTime: the sign of Days decides whether the time fraction is added or
    // subtracted, and day 0 adds it.
    double t = double(MSecs) / double(DayMSecs);
    return Days >= 0 ? double(Days) + t : double(Days) - t;
}

// Gives a millisecond count that rises steadily across day 0, unlike the raw double. Day -1 at
// 06:00 gives -86400000 + 21600000 = -64800000. Values SplitDateTime refuses give 0.
Int64 qoz_detail::DateTimeToLinearMSecs(TDateTime DateTime) {
    Int64 days;
    Integer ms;
    if (!SplitDateTime(DateTime, days, ms)) return 0;
    return days * DayMSecs + ms;
}

TDateTime qoz_detail::LinearMSecsToDateTime(Int64 MSecs) {
    // Divides rounding down, so a negative count lands on the earlier day with a non-negative
    // remainder. -64800000 gives day -1 and 21600000 ms, which is -1.25 again.
    Int64 days = MSecs >= 0 ? MSecs / DayMSecs : -((-MSecs + DayMSecs - 1) / DayMSecs);
    return JoinDateTime(days, Integer(MSecs - days * DayMSecs));
}

bool IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return false;
    if (Day > MonthDays[IsLeapYear(Year)][Month - 1]) return false;
    // DaysFromCivil counts from 1970, and adding 25569 moves the result onto the TDateTime scale.
    // 1970-01-01 becomes 25569.0.
    Date = double(DaysFromCivil(Year, Month, Day) + UnixToDateTimeDays);
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime d;
    if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError(u"Invalid argument to date encode");
    return d;
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
    // A value Decompose cannot split yields 0 for all three parts.
    TParts p = Decompose(Date);
    Year = p.Year;
    Month = p.Month;
    Day = p.Day;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) return false;
    // Word operands promote to int. The largest sum, 23:59:59.999, is 86399999 ms, and the result
    // is that count as a fraction of a day.
    Time = double(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / double(DayMSecs);
    return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime t;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError(u"Invalid argument to time encode");
    return t;
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    TParts p = Decompose(Time);
    Hour = p.Hour;
    Min = p.Min;
    Sec = p.Sec;
    MSec = p.MSec;
}

// 1 is Sunday through 7 Saturday, and 0 for values that cannot be split.
Integer DayOfWeek(TDateTime Date) { return Decompose(Date).DayOfWeek; }

TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths) {
    Int64 days;
    Integer ms;
    // Values SplitDateTime refuses are returned unchanged.
    if (!qoz_detail::SplitDateTime(Date, days, ms)) return Date;
    TParts p = Decompose(Date);
    // Counts months from year 0 so division restores year and month. 2024-01 minus 2 gives 24286,
    // which is year 2023, month 11. The day is then clamped, so 31 January plus one month gives 29
    // February 2024.
    Int64 m = Int64(p.Year) * 12 + (p.Month - 1) + NumberOfMonths;
    Int64 y = m / 12;
    Word month = Word(m % 12 + 1);
    if (y < 1 || y > 9999) throw EConvertError(u"Invalid argument to date encode");
    Word day = std::min<Word>(p.Day, MonthDays[IsLeapYear(Word(y))][month - 1]);
    TDateTime d = EncodeDate(Word(y), month, day);
    // Reattaches the original time of day using the sign rule of the new date.
    return qoz_detail::JoinDateTime(Int64(d), ms);
}

// Reads the installed clock, so a virtual clock drives Now, Date, Time and CurrentYear, and
// through CurrentYear the year ScanDate fills in.
TDateTime Now() { return CurrentClock().LocalNow(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
    TDateTime n = Now();
    return n - std::trunc(n);
}
Word CurrentYear() { return Decompose(Now()).Year; }

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings) {
    String out;
    TParts p = Decompose(DateTime);
    // An empty format prints as "c": the short date, plus the long time unless it is midnight.
    FormatInto(out, Format.empty() ? String(u"c") : Format, p, Settings, 0);
    return out;
}
String FormatDateTime(const String& Format, TDateTime DateTime) { return FormatDateTime(Format, DateTime, FormatSettings); }

String DateToStr(TDateTime Date, const TFormatSettings& Settings) { return FormatDateTime(u"ddddd", Date, Settings); }
String DateToStr(TDateTime Date) { return DateToStr(Date, FormatSettings); }
String TimeToStr(TDateTime Time, const TFormatSettings& Settings) { return FormatDateTime(u"tt", Time, Settings); }
String TimeToStr(TDateTime Time) { return TimeToStr(Time, FormatSettings); }
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) { return FormatDateTime(u"c", DateTime, Settings); }
String DateTimeToStr(TDateTime DateTime) { return DateTimeToStr(DateTime, FormatSettings); }

bool TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc{S};
    TDateTime d;
    // The whole string must be consumed apart from trailing blanks. Value is left untouched on
    // failure.
    if (!ScanDate(sc, d, Settings) || !sc.AtEnd()) return false;
    Value = d;
    return true;
}
bool TryStrToDate(const String& S, TDateTime& Value) { return TryStrToDate(S, Value, FormatSettings); }
TDateTime StrToDate(const String& S, const TFormatSettings& Settings) {
    TDateTime d;
    if (!TryStrToDate(S, d, Settings)) throw EConvertError(u"'%s' is not a valid date", {S});
    return d;
}
TDateTime StrToDate(const String& S) { return StrToDate(S, FormatSettings); }
TDateTime StrToDateDef(const String& S, TDateTime Default) {
    TDateTime d;
    return TryStrToDate(S, d) ? d : Default;
}

bool TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc{S};
    TDateTime t;
    if (!ScanTime(sc, t, Settings) || !sc.AtEnd()) return false;
    Value = t;
    return true;
}
bool TryStrToTime(const String& S, TDateTime& Value) { return TryStrToTime(S, Value, FormatSettings); }
TDateTime StrToTime(const String& S, const TFormatSettings& Settings) {
    TDateTime t;
    if (!TryStrToTime(S, t, Settings)) throw EConvertError(u"'%s' is not a valid time", {S});
    return t;
}
TDateTime StrToTime(const String& S) { return StrToTime(S, FormatSettings); }
TDateTime StrToTimeDef(const String& S, TDateTime Default) {
    TDateTime t;
    return TryStrToTime(S, t) ? t : Default;
}

bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings) {
    TScanner sc{S};
    TDateTime d, t = 0;
    // A date may be followed by a time, and a missing time is 0, which is midnight. Without a
    // leading date, a fresh scan reads the whole string as a time alone.
    if (ScanDate(sc, d, Settings)) {
        if (!sc.AtEnd() && (!ScanTime(sc, t, Settings) || !sc.AtEnd())) return false;
        Value = Combine(d, t);
        return true;
    }
    return TryStrToTime(S, Value, Settings);
}
bool TryStrToDateTime(const String& S, TDateTime& Value) { return TryStrToDateTime(S, Value, FormatSettings); }
TDateTime StrToDateTime(const String& S, const TFormatSettings& Settings) {
    TDateTime v;
    if (!TryStrToDateTime(S, v, Settings)) throw EConvertError(u"'%s' is not a valid date and time", {S});
    return v;
}
TDateTime StrToDateTime(const String& S) { return StrToDateTime(S, FormatSettings); }
TDateTime StrToDateTimeDef(const String& S, TDateTime Default) {
    TDateTime v;
    return TryStrToDateTime(S, v) ? v : Default;
}
