#pragma once
// The platform's system utilities: string routines with 1-based positions, number and date
// conversions that read a TFormatSettings (never the host locale), and Format.

#include "rtl/Exceptions.h"
#include "rtl/Types.h"
#if __has_include("rtl/FileUtils.h")
#include "rtl/FileUtils.h"
#endif

#include <climits>

constexpr Integer MaxInt = INT32_MAX;
constexpr Int64 MaxInt64 = INT64_MAX;

// ---------------------------------------------------------------------------------------------
// Locale settings that the value formats read. The global FormatSettings holds fixed en-US
// values; tests and programs may replace it.
struct TFormatSettings {
    Byte CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    Byte NegCurrFormat = 0;   // 0 "($1)" ... 15 "(1 $)", as the platform numbers them
    Char ThousandSeparator = u',';
    Char DecimalSeparator = u'.';
    Byte CurrencyDecimals = 2;
    Char DateSeparator = u'/';
    Char TimeSeparator = u':';
    Char ListSeparator = u',';
    String CurrencyString = u"$";
    String ShortDateFormat = u"M/d/yyyy";
    String LongDateFormat = u"dddd, MMMM d, yyyy";
    String TimeAMString = u"AM";
    String TimePMString = u"PM";
    String ShortTimeFormat = u"h:mm AMPM";
    String LongTimeFormat = u"h:mm:ss AMPM";
    String ShortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    String LongMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                 u"July",    u"August",   u"September", u"October", u"November", u"December"};
    String ShortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    String LongDayNames[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    Word TwoDigitYearCenturyWindow = 50;

    // The fixed en-US settings (the platform's TFormatSettings.Create).
    static TFormatSettings Create() { return TFormatSettings(); }
};
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------------------------
// Strings. Positions are 1-based; 0 means "not found".
String Copy(const String& S, Integer Index, Integer Count = MaxInt);
Integer Pos(const String& SubStr, const String& S, Integer Offset = 1);
Integer Pos(Char C, const String& S, Integer Offset = 1);
Integer PosEx(const String& SubStr, const String& S, Integer Offset = 1);
void Delete(String& S, Integer Index, Integer Count);
void Insert(const String& Source, String& S, Integer Index);
String StringOfChar(Char C, Integer Count);

// Trim removes spaces and control characters (everything up to ' ').
String Trim(const String& S);
String TrimLeft(const String& S);
String TrimRight(const String& S);

// ASCII-only case mapping and comparison, as the platform's plain forms.
String UpperCase(const String& S);
String LowerCase(const String& S);
Char UpCase(Char C);
Char LoCase(Char C);
Integer CompareStr(const String& S1, const String& S2);
Integer CompareText(const String& S1, const String& S2);
bool SameStr(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);

// Unicode simple case mapping (locale-independent) and the comparisons built on it. AnsiCompareStr
// orders case-insensitively first and puts lower case before upper case on a tie, as a
// linguistic sort does; AnsiCompareText ignores case.
String AnsiUpperCase(const String& S);
String AnsiLowerCase(const String& S);
Char ToUpper(Char C);
Char ToLower(Char C);
Integer AnsiCompareStr(const String& S1, const String& S2);
Integer AnsiCompareText(const String& S1, const String& S2);
bool AnsiSameStr(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);
Integer AnsiPos(const String& SubStr, const String& S);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags);

String QuotedStr(const String& S);
String AnsiQuotedStr(const String& S, Char Quote);
// Reads a quoted string at Src (which must start with Quote), undoubling inner quotes, and
// leaves Src after the closing quote (or at the end when the quote is not closed). Returns ""
// and leaves Src alone when Src does not start with Quote.
String AnsiExtractQuotedStr(const Char*& Src, Char Quote);
// The dequoted text, or S itself when S is not a complete quoted string.
String AnsiDequotedStr(const String& S, Char Quote);

bool IsDelimiter(const String& Delimiters, const String& S, Integer Index);
Integer LastDelimiter(const String& Delimiters, const String& S);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style = tlbsCRLF);

// ---------------------------------------------------------------------------------------------
// Integers. StrToInt accepts optional leading blanks, a sign, decimal digits or hexadecimal with
// "$", "0x" or "x"; anything else raises EConvertError "'%s' is not a valid integer value".
// Hexadecimal wraps into the type's range as on the platform ("$FFFFFFFF" is -1).
String IntToStr(Integer Value);
String IntToStr(Cardinal Value);
String IntToStr(Int64 Value);
String IntToStr(UInt64 Value);
String UIntToStr(UInt64 Value);
String IntToHex(Integer Value, Integer Digits);
String IntToHex(Cardinal Value, Integer Digits);
String IntToHex(Int64 Value, Integer Digits);
String IntToHex(UInt64 Value, Integer Digits);
Integer StrToInt(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
bool TryStrToInt(const String& S, Integer& Value);
Int64 StrToInt64(const String& S);
Int64 StrToInt64Def(const String& S, Int64 Default);
bool TryStrToInt64(const String& S, Int64& Value);

String BoolToStr(bool B, bool UseBoolStrs = false); // "-1"/"0", or "True"/"False"
bool StrToBool(const String& S);                    // EConvertError "'%s' is not a valid boolean value"
bool StrToBoolDef(const String& S, bool Default);
bool TryStrToBool(const String& S, bool& Value);

// ---------------------------------------------------------------------------------------------
// Floating point. Values are formatted from their exact binary value and rounded half away from
// zero, as the platform does. FloatToStr gives up to 15 significant digits, switching to
// exponent form ("1E20", "1.5E-5") for values of 1E15 and above or below 0.0001.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

String FloatToStr(Extended Value);
String FloatToStr(Extended Value, const TFormatSettings& Settings);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& Settings);
// Sections "positive;negative;zero" of "0", "#", ".", ",", "E+"/"E-" and literal text.
String FormatFloat(const String& Format, Extended Value);
String FormatFloat(const String& Format, Extended Value, const TFormatSettings& Settings);
// Accepts blanks around the number, a sign, the decimal separator and an exponent; no thousand
// separators. EConvertError "'%s' is not a valid floating point value" otherwise.
Extended StrToFloat(const String& S);
Extended StrToFloat(const String& S, const TFormatSettings& Settings);
Extended StrToFloatDef(const String& S, Extended Default);
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& Settings);
bool TryStrToFloat(const String& S, Extended& Value);
bool TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const String& S, Double& Value);
bool TryStrToFloat(const String& S, Double& Value, const TFormatSettings& Settings);

// Currency: exact in units of 1/10000.
Currency FloatToCurr(Extended Value); // EConvertError when out of range
bool TryFloatToCurr(Extended Value, Currency& Result);
Extended CurrToFloat(Currency Value);
String CurrToStr(Currency Value);
String CurrToStr(Currency Value, const TFormatSettings& Settings);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings);
String FormatCurr(const String& Format, Currency Value);
Currency StrToCurr(const String& S);
Currency StrToCurrDef(const String& S, Currency Default);
bool TryStrToCurr(const String& S, Currency& Value);
bool TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& Settings);
inline Currency operator-(Currency C) { return Currency::FromUnits(-C.Value); }
inline Currency operator*(Currency C, Int64 N) { return Currency::FromUnits(C.Value * N); }

// ---------------------------------------------------------------------------------------------
// Format: "%" [index ":"] ["-"] [width] ["." precision] type, with types d u x e f g n m p s c;
// index, width and precision may be "*". A bad format or argument raises EConvertError
// "Format '%s' invalid or incompatible with argument".
String Format(const String& Fmt, TVarRecs Args, const TFormatSettings& Settings);
void FmtStr(String& Result, const String& Fmt, TVarRecs Args);

// ---------------------------------------------------------------------------------------------
// Dates and times: TDateTime counts days since 1899-12-30; the fraction is the time of day
// (for dates before that day, the fraction still counts forward from midnight).
extern const Word MonthDays[2][12];
constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerDay = 24 * 60;
constexpr Integer SecsPerDay = MinsPerDay * 60;
constexpr Integer MSecsPerDay = SecsPerDay * 1000;

bool IsLeapYear(Word Year);
TDateTime EncodeDate(Word Year, Word Month, Word Day); // EConvertError "Invalid argument to date encode"
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec); // EConvertError "Invalid argument to time encode"
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
Integer DayOfWeek(TDateTime Date); // 1 = Sunday ... 7 = Saturday
TDateTime IncMonth(TDateTime Date, Integer NumberOfMonths = 1);
TDateTime Now();
TDateTime Date();
TDateTime Time();
Word CurrentYear();

// Tokens (case-insensitive): c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz t tt am/pm a/p ampm / : and "quoted" or 'quoted' text; m after h means minutes.
String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings);
String DateToStr(TDateTime Date);
String DateToStr(TDateTime Date, const TFormatSettings& Settings);
String TimeToStr(TDateTime Time);
String TimeToStr(TDateTime Time, const TFormatSettings& Settings);
String DateTimeToStr(TDateTime DateTime);
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings);

// Parse numbers in the order of ShortDateFormat, with DateSeparator, and times as
// h:n[:s[.z]] with an optional AM/PM marker; a two-digit year falls in the century window.
TDateTime StrToDate(const String& S); // EConvertError "'%s' is not a valid date"
TDateTime StrToDate(const String& S, const TFormatSettings& Settings);
TDateTime StrToDateDef(const String& S, TDateTime Default);
bool TryStrToDate(const String& S, TDateTime& Value);
bool TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToTime(const String& S); // "'%s' is not a valid time"
TDateTime StrToTime(const String& S, const TFormatSettings& Settings);
TDateTime StrToTimeDef(const String& S, TDateTime Default);
bool TryStrToTime(const String& S, TDateTime& Value);
bool TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToDateTime(const String& S); // "'%s' is not a valid date and time"
TDateTime StrToDateTime(const String& S, const TFormatSettings& Settings);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default);
bool TryStrToDateTime(const String& S, TDateTime& Value);
bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings);

namespace qoz_detail {
// Unicode simple case mapping of one code point.
std::uint32_t UpperCodePoint(std::uint32_t cp);
std::uint32_t LowerCodePoint(std::uint32_t cp);
// Shortest decimal digits of a value rounded to Precision significant digits and at most
// Decimals places after the point, half away from zero: Value = 0.Digits * 10^Exponent.
// Digits is empty for zero and has no trailing zeros.
struct TFloatDecimal {
    bool Negative = false;
    Integer Exponent = 0;
    std::string Digits;
};
TFloatDecimal FloatToDecimal(double Value, Integer Precision, Integer Decimals);

// A TDateTime as whole days (the integral part, as TDateTime counts them) and milliseconds
// into that day, rounded, with a rounding to 24:00 carried into the next day. False for values
// outside years 1..9999 and for non-finite values.
bool SplitDateTime(TDateTime DateTime, Int64& Days, Integer& MSecs);
TDateTime JoinDateTime(Int64 Days, Integer MSecs);
// Milliseconds on one continuous time line (0 = 1899-12-30 00:00), and back.
Int64 DateTimeToLinearMSecs(TDateTime DateTime);
TDateTime LinearMSecsToDateTime(Int64 MSecs);
} // namespace qoz_detail
