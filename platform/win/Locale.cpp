// Locale strings of the one locale there is, read from FormatSettings.

#include "win/WinBase.h"
#include "rtl/SysUtils.h"

namespace {

String Num(int v) { return IntToStr(v); }

// The platform writes AM/PM as "tt" in locale time formats; the format settings say "AMPM".
String LocaleTimeFormat(const String& f) { return StringReplace(f, u"AMPM", u"tt", {rfReplaceAll, rfIgnoreCase}); }

// Maps an LCTYPE to its string and returns true when the type is known; the LOCALE_NOUSEROVERRIDE
// bit is masked off first so that it never changes the answer.
bool Lookup(LCTYPE type, String& out) {
    const TFormatSettings& fs = FormatSettings;
    type &= ~LOCALE_NOUSEROVERRIDE;
    // The platform numbers day names from Monday, while the format-settings arrays start with
    // Sunday, so adding one modulo 7 shifts them: LOCALE_SDAYNAME1 gives index 1, and
    // LOCALE_SDAYNAME7 gives (6+1)%7 = 0.
    if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) { // Monday first
        out = fs.LongDayNames[(type - LOCALE_SDAYNAME1 + 1) % 7];
        return true;
    }
    if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) {
        out = fs.ShortDayNames[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7];
        return true;
    }
    // Month arrays need no shift: month one is at index 0.
    if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) {
        out = fs.LongMonthNames[type - LOCALE_SMONTHNAME1];
        return true;
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
        out = fs.ShortMonthNames[type - LOCALE_SABBREVMONTHNAME1];
        return true;
    }
    switch (type) {
    case LOCALE_ILANGUAGE: out = u"0409"; return true;
    case LOCALE_SLANGUAGE: out = u"English (United States)"; return true;
    case LOCALE_SENGLANGUAGE: out = u"English"; return true;
    case LOCALE_SABBREVLANGNAME: out = u"ENU"; return true;
    case LOCALE_SNATIVELANGNAME: out = u"English"; return true;
    case LOCALE_ICOUNTRY: out = u"1"; return true;
    case LOCALE_SCOUNTRY: out = u"United States"; return true;
    case LOCALE_SENGCOUNTRY: out = u"United States"; return true;
    case LOCALE_SISO639LANGNAME: out = u"en"; return true;
    case LOCALE_SISO3166CTRYNAME: out = u"US"; return true;
    case LOCALE_SNAME: out = u"en-US"; return true;
    case LOCALE_IDEFAULTCODEPAGE: out = u"437"; return true;
    case LOCALE_IDEFAULTANSICODEPAGE: out = u"1252"; return true;
    case LOCALE_SLIST: out = String(1, fs.ListSeparator); return true;
    case LOCALE_IMEASURE: out = u"1"; return true; // U.S. units
    case LOCALE_SDECIMAL: out = String(1, fs.DecimalSeparator); return true;
    case LOCALE_STHOUSAND: out = String(1, fs.ThousandSeparator); return true;
    case LOCALE_SGROUPING: out = u"3;0"; return true;
    case LOCALE_IDIGITS: out = u"2"; return true;
    case LOCALE_ILZERO: out = u"1"; return true;
    case LOCALE_INEGNUMBER: out = u"1"; return true;
    case LOCALE_SCURRENCY: out = fs.CurrencyString; return true;
    case LOCALE_SMONDECIMALSEP: out = String(1, fs.DecimalSeparator); return true;
    case LOCALE_SMONTHOUSANDSEP: out = String(1, fs.ThousandSeparator); return true;
    case LOCALE_SMONGROUPING: out = u"3;0"; return true;
    case LOCALE_ICURRDIGITS: out = Num(fs.CurrencyDecimals); return true;
    case LOCALE_ICURRENCY: out = Num(fs.CurrencyFormat); return true;
    case LOCALE_INEGCURR: out = Num(fs.NegCurrFormat); return true;
    case LOCALE_SDATE: out = String(1, fs.DateSeparator); return true;
    case LOCALE_STIME: out = String(1, fs.TimeSeparator); return true;
    case LOCALE_SSHORTDATE: out = fs.ShortDateFormat; return true;
    case LOCALE_SLONGDATE: out = fs.LongDateFormat; return true;
    // The time format "hh:nn:ss AMPM" comes back as "hh:nn:ss tt"; the replacement ignores case,
    // so "ampm" is replaced too.
    case LOCALE_STIMEFORMAT: out = LocaleTimeFormat(fs.LongTimeFormat); return true;
    case LOCALE_IDATE: out = u"0"; return true; // month, day, year
    case LOCALE_ILDATE: out = u"0"; return true;
    // 1 when the long time format contains an uppercase H, otherwise 0.
    case LOCALE_ITIME: out = fs.LongTimeFormat.find(u'H') != String::npos ? u"1" : u"0"; return true;
    case LOCALE_ICENTURY: out = u"1"; return true;
    case LOCALE_ITLZERO: out = u"0"; return true;
    case LOCALE_IDAYLZERO: out = u"0"; return true;
    case LOCALE_IMONLZERO: out = u"0"; return true;
    case LOCALE_S1159: out = fs.TimeAMString; return true;
    case LOCALE_S2359: out = fs.TimePMString; return true;
    case LOCALE_SPOSITIVESIGN: out = u""; return true;
    case LOCALE_SNEGATIVESIGN: out = u"-"; return true;
    case LOCALE_ICALENDARTYPE: out = u"1"; return true; // Gregorian
    case LOCALE_IFIRSTDAYOFWEEK: out = u"6"; return true; // Sunday (0 is Monday)
    case LOCALE_IFIRSTWEEKOFYEAR: out = u"0"; return true;
    default: return false;
    }
}

} // namespace

// All three report the one fixed locale, and GetLocaleInfo ignores its LCID argument, so every
// locale yields these same strings.
LCID GetUserDefaultLCID() { return LOCALE_EN_US; }
LCID GetSystemDefaultLCID() { return LOCALE_EN_US; }
LCID GetThreadLocale() { return LOCALE_EN_US; }

// Follows the two-call pattern: with DataSize 0 it returns the length needed, and a second call
// with that size copies the text.
int GetLocaleInfo(LCID, LCTYPE LCType, LPWSTR Data, int DataSize) {
    String value;
    // An unknown type fails with ERROR_INVALID_FLAGS and a negative size fails with
    // ERROR_INVALID_PARAMETER; when both hold, the negative-size error is the one set.
    if (!Lookup(LCType, value) || DataSize < 0) {
        SetLastError(DataSize < 0 ? DWORD(ERROR_INVALID_PARAMETER) : DWORD(ERROR_INVALID_FLAGS));
        return 0;
    }
    // The count includes the terminating zero, so "en-US" needs 6.
    int needed = int(value.size()) + 1;
    if (DataSize == 0) return needed;
    // A null buffer with a nonzero size, or a buffer that is too short, fails without anything
    // being written.
    if (!Data || DataSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(value.begin(), value.end(), Data);
    Data[value.size()] = 0;
    return needed;
}

// An unknown type gives an empty string, which cannot be told apart from a type whose value is
// empty, such as LOCALE_SPOSITIVESIGN; the Locale argument is not used.
String GetLocaleString(LCID Locale, LCTYPE LCType) {
    String value;
    return Lookup(LCType, value) ? value : String();
}
