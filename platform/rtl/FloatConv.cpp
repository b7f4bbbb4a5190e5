// Float and currency conversions of SysUtils: FloatToStr, FloatToStrF, FormatFloat,
// StrToFloat and the currency forms. Digits come from the exact binary value; rounding is half
// away from zero, as the platform formats.
#include "rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using qoz_detail::TFloatDecimal;

namespace {
// Passed as Decimals when only Precision should limit the digits: min(Precision, X + 2^20) is
// Precision for any double's exponent.
constexpr Integer NoDecimalLimit = 1 << 20;

// "d.ddde+XX" (or "de+XX") into its digits and decimal exponent of the first digit.
void SplitScientific(const char* b, const char* e, std::string& digits, int& exp10) {
    digits.clear();
    const char* p = b;
    for (; p < e && *p != 'e'; ++p)
        if (*p != '.') digits.push_back(*p);
    exp10 = 0;
    if (p < e) std::from_chars(p + 1 + (p[1] == '+'), e, exp10);
}

// An all-zero string becomes empty, which is how these routines represent zero.
void StripTrailingZeros(std::string& s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
}

// Adds one unit in the last place; returns true when it carried out ("99" -> "100").
bool IncrementDigits(std::string& s) {
    // "129" becomes "130" without carry; "99" becomes "100" and returns true, and callers then set
    // "1" and raise the exponent, since the trailing zeros would be stripped anyway.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return false;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
    return true;
}

// Rounds exact digits (Value = 0.Digits * 10^Exponent) half away from zero.
void RoundDecimal(TFloatDecimal& d, Integer Precision, Integer Decimals) {
    // keep is the number of digits up to the rounding place. Digits "12345" with Exponent 2
    // (12.345) and Decimals 2 gives keep 4; digit '5' rounds up to "1235", that is 12.35.
    Int64 keep = std::min<Int64>(Precision, Int64(d.Exponent) + Decimals);
    if (keep >= Int64(d.Digits.size())) {
        StripTrailingZeros(d.Digits);
        return;
    }
    if (keep < 0) {
        // keep < 0 means the first digit lies at least two places past the last kept decimal, so
        // the value rounds to zero.
        d.Digits.clear();
    } else {
        bool up = d.Digits[std::size_t(keep)] >= '5';
        d.Digits.resize(std::size_t(keep));
        // keep 0 can still round up: 0.005 (Digits "5", Exponent -2) at 2 decimals increments an
        // empty string to "1" with a carry, giving Exponent -1, that is 0.01.
        if (up && IncrementDigits(d.Digits)) {
            d.Exponent++;
            d.Digits = "1";
        }
    }
    StripTrailingZeros(d.Digits);
    // Clearing the sign stops -0.001 at two decimals from printing as "-0.00".
    if (d.Digits.empty()) d.Negative = false;
}

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

void AppendDigits(String& out, const std::string& s, std::size_t from, std::size_t to) {
    // Positions past the end of the digit string are written as '0'.
    for (std::size_t i = from; i < to; ++i) out.push_back(i < s.size() ? Char(s[i]) : u'0');
}

// e 5 with minDigits 2 and plusSign gives "+05"; e -123 with minDigits 2 gives "-123".
void AppendExponent(String& out, Integer e, Integer minDigits, bool plusSign) {
    if (e < 0) out.push_back(u'-');
    else if (plusSign) out.push_back(u'+');
    std::string t = std::to_string(e < 0 ? -e : e);
    for (Integer i = Integer(t.size()); i < minDigits; ++i) out.push_back(u'0');
    out += Ascii(t);
}

bool NonFinite(double v, String& out) {
    if (std::isnan(v)) out = u"NAN";
    else if (std::isinf(v)) out = v < 0 ? u"-INF" : u"INF";
    else return false;
    return true;
}

// Scientific form is used when the exponent is above Precision or below -3. 0.000015 (Digits "15",
// Exponent -4) gives "1.5E-5", while 0.00015 (Exponent -3) gives "0.00015".
String GeneralText(const TFloatDecimal& d, Integer Precision, Integer Digits, const TFormatSettings& fs) {
    if (d.Digits.empty()) return u"0";
    String out;
    if (d.Negative) out.push_back(u'-');
    if (d.Exponent > Precision || d.Exponent < -3) {
        out.push_back(Char(d.Digits[0]));
        if (d.Digits.size() > 1) {
            out.push_back(fs.DecimalSeparator);
            AppendDigits(out, d.Digits, 1, d.Digits.size());
        }
        out.push_back(u'E');
        // Digits is the minimum exponent width, capped at 4; FloatToStr passes 0, so there is no
        // padding.
        AppendExponent(out, d.Exponent - 1, std::clamp(Digits, 0, 4), false);
        return out;
    }
    if (d.Exponent <= 0) {
        out.push_back(u'0');
        out.push_back(fs.DecimalSeparator);
        out.append(std::size_t(-d.Exponent), u'0');
        AppendDigits(out, d.Digits, 0, d.Digits.size());
        return out;
    }
    // Digits "125" with Exponent 1 gives "1.25"; Digits "12" with Exponent 4 gives "1200", padded
    // with zeros.
    AppendDigits(out, d.Digits, 0, std::size_t(d.Exponent));
    if (d.Digits.size() > std::size_t(d.Exponent)) {
        out.push_back(fs.DecimalSeparator);
        AppendDigits(out, d.Digits, std::size_t(d.Exponent), d.Digits.size());
    }
    return out;
}

// Exactly Precision significant digits, padded with zeros, and a signed exponent. 1234.5 with
// Precision 3 and Digits 2 gives "1.23E+03"; zero gives "0.00E+00".
String ExponentText(const TFloatDecimal& d, Integer Precision, Integer Digits, const TFormatSettings& fs) {
    String out;
    if (d.Negative) out.push_back(u'-');
    out.push_back(d.Digits.empty() ? u'0' : Char(d.Digits[0]));
    if (Precision > 1) {
        out.push_back(fs.DecimalSeparator);
        AppendDigits(out, d.Digits, 1, std::size_t(Precision));
    }
    out.push_back(u'E');
    AppendExponent(out, d.Digits.empty() ? 0 : d.Exponent - 1, std::clamp(Digits, 0, 4), true);
    return out;
}

// The unsigned integer and fraction parts of ffFixed/ffNumber, without sign.
String FixedBody(const TFloatDecimal& d, Integer Digits, bool thousands, const TFormatSettings& fs) {
    String out;
    // Grouping counts the digits left of each one: "1234567" with Exponent 7 gives "1,234,567". A
    // zero ThousandSeparator turns grouping off.
    std::size_t intLen = d.Exponent > 0 ? std::size_t(d.Exponent) : 0;
    if (intLen == 0) out.push_back(u'0');
    for (std::size_t i = 0; i < intLen; ++i) {
        out.push_back(i < d.Digits.size() ? Char(d.Digits[i]) : u'0');
        std::size_t left = intLen - 1 - i;
        if (thousands && left > 0 && left % 3 == 0 && fs.ThousandSeparator) out.push_back(fs.ThousandSeparator);
    }
    if (Digits > 0) {
        out.push_back(fs.DecimalSeparator);
        for (Integer k = 0; k < Digits; ++k) {
            // Place k after the point is digit Exponent + k of 0.Digits.
            Int64 idx = Int64(d.Exponent) + k;
            out.push_back(idx >= 0 && idx < Int64(d.Digits.size()) ? Char(d.Digits[std::size_t(idx)]) : u'0');
        }
    }
    return out;
}

// CurrencyFormat 0 and unknown values put the symbol before the body with no space; NegCurrFormat
// 0 and values past 15 use parentheses. With "$", body "1.00" and NegCurrFormat 8 the result is
// "-1.00 $".
String CurrencyText(const String& body, bool negative, const TFormatSettings& fs) {
    const String& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return body + c;
        case 2: return c + u" " + body;
        case 3: return body + u" " + c;
        default: return c + body;
        }
    }
    switch (fs.NegCurrFormat) {
    case 1: return u"-" + c + body;
    case 2: return c + u"-" + body;
    case 3: return c + body + u"-";
    case 4: return u"(" + body + c + u")";
    case 5: return u"-" + body + c;
    case 6: return body + u"-" + c;
    case 7: return body + c + u"-";
    case 8: return u"-" + body + u" " + c;
    case 9: return u"-" + c + u" " + body;
    case 10: return body + u" " + c + u"-";
    case 11: return c + u" " + body + u"-";
    case 12: return c + u" -" + body;
    case 13: return body + u"- " + c;
    case 14: return u"(" + c + u" " + body + u")";
    case 15: return u"(" + body + u" " + c + u")";
    default: return u"(" + c + body + u")";
    }
}

// Formats a decimal already rounded for the format.
String DecimalToText(const TFloatDecimal& d, TFloatFormat Format, Integer Precision, Integer Digits,
                     const TFormatSettings& fs) {
    switch (Format) {
    case ffExponent: return ExponentText(d, Precision, Digits, fs);
    case ffFixed:
    case ffNumber: {
        String body = FixedBody(d, Digits, Format == ffNumber, fs);
        return d.Negative ? u"-" + body : body;
    }
    case ffCurrency: return CurrencyText(FixedBody(d, Digits, true, fs), d.Negative, fs);
    // ffGeneral and any unrecognised format fall back to the general form.
    default: return GeneralText(d, Precision, Digits, fs);
    }
}

String FloatText(double v, TFloatFormat Format, Integer Precision, Integer Digits, const TFormatSettings& fs) {
    String special;
    if (NonFinite(v, special)) return special;
    // Precision is clamped to 1..18 before any digits are produced.
    Precision = std::clamp(Precision, 1, 18);
    switch (Format) {
    case ffExponent:
        return ExponentText(qoz_detail::FloatToDecimal(v, Precision, NoDecimalLimit), Precision, Digits, fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        Digits = std::clamp(Digits, 0, 18);
        // The digits are rounded at Digits decimals, but never to more than Precision significant
        // digits.
        TFloatDecimal d = qoz_detail::FloatToDecimal(v, Precision, Digits);
        // FloatToStrF(123456, ffFixed, 4, 2) has Exponent 6 > 4, so it falls back to "1.235E5".
        if (d.Exponent > Precision) // too many integer digits for the precision
            return GeneralText(qoz_detail::FloatToDecimal(v, Precision, NoDecimalLimit), Precision, 0, fs);
        return DecimalToText(d, Format, Precision, Digits, fs);
    }
    default:
        return GeneralText(qoz_detail::FloatToDecimal(v, Precision, NoDecimalLimit), Precision, Digits, fs);
    }
}

// ---------------------------------------------------------------------------------------------
// FormatFloat sections.
struct TSection {
    // Text keeps the whole section, quotes included, for ApplySection. IntPlaceholders counts '#'
    // and '0' before the point, and MinInt counts those from the first '0' on; MinFrac is the
    // position of the last '0' after the point. "#,##0.0#" gives 4, 1, 2 and 1, with Thousands
    // set.
    String Text;
    Integer IntPlaceholders = 0, MinInt = 0, FracPlaceholders = 0, MinFrac = 0;
    bool HasPoint = false, Thousands = false, Scientific = false, ExpPlus = false;
    Integer ExpDigits = 0;
    bool HasDigits() const { return IntPlaceholders + FracPlaceholders > 0; }
};

// A ';' inside quotes is kept as text; the separators themselves are dropped. "0.00;(0.00);'zero'"
// gives three sections.
std::vector<String> SplitSections(const String& f) {
    std::vector<String> out(1);
    Char quote = 0;
    for (Char c : f) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    return out;
}

bool IsExponentAt(const String& t, std::size_t i) {
    // 'E' counts as an exponent only when followed by a sign; otherwise it is literal text.
    return (t[i] == u'E' || t[i] == u'e') && i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-');
}

TSection AnalyseSection(const String& t) {
    TSection s;
    s.Text = t;
    Char quote = 0;
    bool firstZeroSeen = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        Char c = t[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') quote = c;
        else if (c == u'#' || c == u'0') {
            if (!s.HasPoint) {
                s.IntPlaceholders++;
                if (c == u'0') firstZeroSeen = true;
                if (firstZeroSeen) s.MinInt++;
            } else {
                s.FracPlaceholders++;
                if (c == u'0') s.MinFrac = s.FracPlaceholders;
            }
        } else if (c == u'.') s.HasPoint = true;
        else if (c == u',') s.Thousands = true;
        else if (IsExponentAt(t, i) && s.HasDigits()) {
            s.Scientific = true;
            s.ExpPlus = t[i + 1] == u'+';
            std::size_t j = i + 2;
            while (j < t.size() && t[j] == u'0') ++j;
            s.ExpDigits = Integer(std::min<std::size_t>(j - i - 2, 4));
            break; // digits after the exponent belong to it
        }
    }
    return s;
}

// Computes the digit strings first, then walks the format text and emits literals, placeholders
// and separators in order. isZero tells FormatFloatText that the value rounded to nothing, so it
// can switch to the zero section.
String ApplySection(const TSection& s, double v, bool withMinus, const TFormatSettings& fs, bool& isZero) {
    const String& t = s.Text;
    std::string intDigits, fracDigits;
    Integer exp10 = 0;
    double a = std::fabs(v);
    if (s.Scientific) {
        // Scientific form keeps IntPlaceholders + FracPlaceholders significant digits (1..17) and
        // sets the exponent so that intCount digits sit before the point. 1234.5 with "0.00E+00"
        // gives digits "123" and exp10 3, so "1.23E+03".
        Integer intCount = std::max(s.IntPlaceholders, 1);
        TFloatDecimal d = qoz_detail::FloatToDecimal(a, std::clamp(intCount + s.FracPlaceholders, 1, 17), NoDecimalLimit);
        isZero = d.Digits.empty();
        std::string all = d.Digits;
        if (isZero) all = "0";
        else exp10 = d.Exponent - intCount;
        all.resize(std::max(all.size(), std::size_t(intCount)), '0');
        intDigits = all.substr(0, std::size_t(intCount));
        fracDigits = all.substr(std::size_t(intCount));
    } else {
        // Fixed form uses 15 significant digits, rounded at FracPlaceholders decimals. When
        // Exponent <= 0 the fraction gets -Exponent leading zeros: Digits "25" with Exponent -1
        // gives "025", that is 0.025.
        TFloatDecimal d = qoz_detail::FloatToDecimal(a, 15, s.FracPlaceholders);
        isZero = d.Digits.empty();
        if (d.Exponent > 0) {
            intDigits = d.Digits.substr(0, std::min(d.Digits.size(), std::size_t(d.Exponent)));
            intDigits.resize(std::size_t(d.Exponent), '0');
            if (d.Digits.size() > std::size_t(d.Exponent)) fracDigits = d.Digits.substr(std::size_t(d.Exponent));
        } else if (!isZero) {
            fracDigits = std::string(std::size_t(-d.Exponent), '0') + d.Digits;
        }
    }
    // Optional '#' places drop trailing zeros, then the digits are refilled up to MinFrac: 1.5
    // with "0.00#" gives fraction "50", so "1.50".
    StripTrailingZeros(fracDigits);
    if (fracDigits.size() < std::size_t(s.MinFrac)) fracDigits.resize(std::size_t(s.MinFrac), '0');
    if (intDigits.size() < std::size_t(s.MinInt)) intDigits.insert(0, std::size_t(s.MinInt) - intDigits.size(), '0');

    String out;
    if (withMinus && !isZero) out.push_back(u'-');
    Integer intSeen = 0;
    std::size_t fracSeen = 0;
    bool afterPoint = false;
    Char quote = 0;
    // Integer digits beyond the placeholders all print at the first placeholder: 12345 with "#0"
    // has shift 3, so the first placeholder writes "1234" and the second "5". A negative shift
    // makes the leading '#' places print nothing: 5 with "##0" prints only at the last one.
    const Int64 shift = Int64(intDigits.size()) - s.IntPlaceholders; // extra leading digits
    auto putInt = [&](std::size_t i) {
        out.push_back(Char(intDigits[i]));
        std::size_t left = intDigits.size() - 1 - i;
        // Grouping follows the digit's position from the right in intDigits, not where ',' appears
        // in the format.
        if (s.Thousands && !s.Scientific && left > 0 && left % 3 == 0 && fs.ThousandSeparator)
            out.push_back(fs.ThousandSeparator);
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        Char c = t[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out.push_back(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'#' || c == u'0') {
            if (!afterPoint) {
                Int64 p = shift + intSeen;
                if (intSeen == 0)
                    for (Int64 k = 0; k < p; ++k) putInt(std::size_t(k));
                if (p >= 0) putInt(std::size_t(p));
                ++intSeen;
            } else {
                if (fracSeen < fracDigits.size()) out.push_back(Char(fracDigits[fracSeen]));
                ++fracSeen;
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                // Integer digits owed to a format without integer placeholders come first.
                if (s.IntPlaceholders == 0)
                    for (std::size_t k = 0; k < intDigits.size(); ++k) putInt(k);
                afterPoint = true;
                // The separator is written only if fraction digits remain, so 2 with "0.##" gives
                // "2".
                if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
            }
        } else if (c == u',') {
            // grouping only
        } else if (s.Scientific && IsExponentAt(t, i)) {
            out.push_back(c);
            AppendExponent(out, exp10, s.ExpDigits, s.ExpPlus);
            // Skips the sign and ExpDigits zeros, then any further zeros beyond the cap of four.
            i += 1 + std::size_t(s.ExpDigits);
            while (i + 1 < t.size() && t[i + 1] == u'0') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

String FormatFloatText(const String& Format, double v, const TFormatSettings& fs) {
    String special;
    if (NonFinite(v, special)) return special;
    // An empty format gives the general form with 15 digits.
    if (Format.empty()) return FloatText(v, ffGeneral, 15, 0, fs);
    std::vector<String> parts = SplitSections(Format);
    auto section = [&](std::size_t i) -> const String* {
        // A missing or empty section is null here, so the first section is used in its place.
        return i < parts.size() && !parts[i].empty() ? &parts[i] : nullptr;
    };
    const String* pos = &parts[0];
    const String* neg = section(1);
    const String* zero = section(2);
    bool isZero = false;
    String out;
    if (v == 0 && zero) return ApplySection(AnalyseSection(*zero), 0, false, fs, isZero);
    // The negative section gets no minus of its own (withMinus false), since its text supplies any
    // sign; with one section, negatives get a leading '-' unless they round to zero.
    if (v < 0 && neg) out = ApplySection(AnalyseSection(*neg), v, false, fs, isZero);
    else out = ApplySection(AnalyseSection(*pos), v, v < 0, fs, isZero);
    // A non-zero value that rounds to nothing also uses the zero section: 0.001 with
    // "0.00;;'zero'" gives "zero".
    if (isZero && zero) return ApplySection(AnalyseSection(*zero), 0, false, fs, isZero);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parsing: the platform's float syntax, normalised to ASCII for from_chars.
struct TNumberText {
    bool Negative = false;
    std::string IntPart, FracPart;
    Int64 Exponent = 0;
};

// Accepts optional blanks or control characters at both ends, one sign, digits, the settings'
// decimal separator with more digits, and an exponent that needs at least one digit. Thousand
// separators are rejected. "5.", ".5" and "1.5e3" parse; "e5" does not.
bool ParseNumber(const String& S, Char decSep, TNumberText& n) {
    std::size_t i = 0, e = S.size();
    while (i < e && S[i] <= u' ') ++i;
    while (e > i && S[e - 1] <= u' ') --e;
    if (i < e && (S[i] == u'+' || S[i] == u'-')) n.Negative = S[i++] == u'-';
    while (i < e && S[i] >= u'0' && S[i] <= u'9') n.IntPart.push_back(char(S[i++]));
    if (i < e && S[i] == decSep) {
        ++i;
        while (i < e && S[i] >= u'0' && S[i] <= u'9') n.FracPart.push_back(char(S[i++]));
    }
    if (n.IntPart.empty() && n.FracPart.empty()) return false;
    if (i < e && (S[i] == u'e' || S[i] == u'E')) {
        ++i;
        bool eneg = false;
        if (i < e && (S[i] == u'+' || S[i] == u'-')) eneg = S[i++] == u'-';
        if (i >= e) return false;
        Int64 x = 0;
        for (; i < e; ++i) {
            if (S[i] < u'0' || S[i] > u'9') return false;
            // Once the exponent reaches 100000000 it stops growing, so a long exponent cannot
            // overflow Int64 and still over- or underflows in from_chars.
            if (x < 100000000) x = x * 10 + (S[i] - u'0');
        }
        n.Exponent = eneg ? -x : x;
    }
    // Any text left over makes the parse fail.
    return i == e;
}

bool TextToDouble(const String& S, double& out, const TFormatSettings& fs) {
    TNumberText n;
    if (!ParseNumber(S, fs.DecimalSeparator, n)) return false;
    std::string a;
    a.reserve(n.IntPart.size() + n.FracPart.size() + 16);
    if (n.Negative) a.push_back('-');
    // The number is rebuilt in ASCII with a '.', so from_chars reads it whatever the decimal
    // separator is.
    a += n.IntPart.empty() ? "0" : n.IntPart;
    if (!n.FracPart.empty()) a += "." + n.FracPart;
    if (n.Exponent) a += "e" + std::to_string(n.Exponent);
    double v = 0;
    auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is an error.
        std::size_t lead = n.IntPart.find_first_not_of('0');
        // mag is the exponent of the first significant digit: "1e400" gives 1 + 400 > 0 and fails,
        // while "1e-400" gives -399 and becomes a signed zero.
        Int64 mag = lead != std::string::npos ? Int64(n.IntPart.size() - lead) : -Int64(n.FracPart.find_first_not_of('0'));
        if (mag + n.Exponent > 0) return false;
        v = n.Negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != a.data() + a.size())
        return false;
    out = v;
    return true;
}

// Currency text read exactly (no binary rounding); half to even past four decimals.
bool TextToCurrency(const String& S, Currency& out, const TFormatSettings& fs) {
    TNumberText n;
    if (!ParseNumber(S, fs.DecimalSeparator, n)) return false;
    std::string digits = n.IntPart + n.FracPart;
    // Works in units of 1/10000. "12.34567" gives digits "1234567", point 2 and unitsLen 6, so
    // units 123456; the next digit '7' rounds up to 123457, that is 12.3457.
    Int64 point = Int64(n.IntPart.size()) + n.Exponent; // digits before the point
    std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        out = Currency();
        return true;
    }
    digits.erase(0, lead);
    point -= Int64(lead);
    Int64 unitsLen = point + 4; // digits that form whole units of 1/10000
    // More than 19 unit digits cannot fit an Int64; each step below also checks against INT64_MAX.
    if (unitsLen > 19) return false;
    UInt64 units = 0;
    for (Int64 i = 0; i < unitsLen; ++i) {
        // Places past the digit string count as zeros, so "5e3" gives 5 followed by seven zero
        // digits.
        unsigned d = i < Int64(digits.size()) && i >= 0 ? unsigned(digits[std::size_t(i)] - '0') : 0;
        if (units > (UInt64(INT64_MAX) - d) / 10) return false;
        units = units * 10 + d;
    }
    if (unitsLen >= 0 && unitsLen < Int64(digits.size())) {
        int first = digits[std::size_t(unitsLen)] - '0';
        bool rest = digits.find_first_not_of('0', std::size_t(unitsLen) + 1) != std::string::npos;
        // A tail of exactly 5 rounds to even: "0.00015" has unitsLen 1 and units 1 (odd), so it
        // becomes 2; "0.00005" stays 0. A negative unitsLen means a value below 0.00001, which
        // rounds to 0.
        if (first > 5 || (first == 5 && (rest || (units & 1)))) ++units;
        if (units > UInt64(INT64_MAX)) return false;
    }
    out = Currency::FromUnits(n.Negative ? -Int64(units) : Int64(units));
    return true;
}

TFloatDecimal CurrencyDecimal(Currency c) {
    TFloatDecimal d;
    d.Negative = c.Value < 0;
    // Unsigned negation also handles the most negative Int64 without overflow.
    UInt64 u = d.Negative ? UInt64(0) - UInt64(c.Value) : UInt64(c.Value);
    d.Digits = std::to_string(u);
    // Value holds 1/10000 units: 123450 gives "123450" with Exponent 2, then "12345" once
    // stripped, that is 12.345.
    d.Exponent = Integer(d.Digits.size()) - 4;
    if (u == 0) {
        d.Digits.clear();
        d.Exponent = 0;
        d.Negative = false;
    }
    StripTrailingZeros(d.Digits);
    return d;
}
} // namespace

// ---------------------------------------------------------------------------------------------
TFloatDecimal qoz_detail::FloatToDecimal(double Value, Integer Precision, Integer Decimals) {
    TFloatDecimal r;
    if (Value == 0 || !std::isfinite(Value)) return r;
    r.Negative = Value < 0;
    double a = std::fabs(Value);
    char buf[40];
    // The shortest scientific form that reads back to a. X is the exponent in the 0.Digits form,
    // one more than the scientific exponent; n is the number of digits to keep.
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string digits;
    int e10;
    SplitScientific(buf, res.ptr, digits, e10);
    Integer X = e10 + 1;
    Int64 n = std::min<Int64>(Precision, Int64(X) + Decimals);
    // n < 0 means even the first digit lies past the rounding place by more than one, so the
    // result is zero.
    if (n < 0) {
        r.Negative = false;
        return r;
    }
    // Up to 15 digits the shortest form that reads back is the rounded one when it fits (a
    // double's half-spacing is below half a unit of the 15th digit), except for subnormals.
    if (n <= 15 && n >= Int64(digits.size()) && a >= std::numeric_limits<double>::min()) {
        r.Digits = digits;
        r.Exponent = X;
        StripTrailingZeros(r.Digits);
        return r;
    }
    // Three guard digits: only a rounded tail of exactly "500" leaves the direction open.
    char big[64];
    // Precision n + 2 after the point gives n + 3 significant digits.
    res = std::to_chars(big, big + sizeof big, a, std::chars_format::scientific, int(n) + 2);
    int e2;
    SplitScientific(big, res.ptr, digits, e2);
    if (e2 + 1 != X) { // rounding to n+3 digits carried into a new leading digit
        r.Digits = "1";
        r.Exponent = e2 + 1;
        return r;
    }
    // The three guard digits as a number: 1.2501 kept to n 2 gives "12501" and tail 501, which
    // rounds up to "13".
    int tail = (digits[std::size_t(n)] - '0') * 100 + (digits[std::size_t(n) + 1] - '0') * 10 + (digits[std::size_t(n) + 2] - '0');
    digits.resize(std::size_t(n));
    bool up = tail > 500;
    if (tail == 500) {
        // Near a tie the rounded digits cannot tell: look at the exact expansion.
        static thread_local std::string exact(900, '\0');
        auto ex = std::to_chars(exact.data(), exact.data() + exact.size(), a, std::chars_format::scientific, 800);
        std::string all;
        int e3;
        SplitScientific(exact.data(), ex.ptr, all, e3);
        up = all[std::size_t(n)] >= '5';
    }
    r.Exponent = X;
    if (up && IncrementDigits(digits)) {
        digits = "1";
        r.Exponent++;
    }
    StripTrailingZeros(digits);
    r.Digits = digits;
    if (r.Digits.empty()) r.Negative = false;
    return r;
}

// FloatToStr is the general form with 15 significant digits.
String FloatToStr(Extended Value) { return FloatText(double(Value), ffGeneral, 15, 0, FormatSettings); }
String FloatToStr(Extended Value, const TFormatSettings& Settings) {
    return FloatText(double(Value), ffGeneral, 15, 0, Settings);
}

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
    return FloatText(double(Value), Format, Precision, Digits, FormatSettings);
}
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& Settings) {
    return FloatText(double(Value), Format, Precision, Digits, Settings);
}

String FormatFloat(const String& Format, Extended Value) { return FormatFloatText(Format, double(Value), FormatSettings); }
String FormatFloat(const String& Format, Extended Value, const TFormatSettings& Settings) {
    return FormatFloatText(Format, double(Value), Settings);
}

bool TryStrToFloat(const String& S, Double& Value, const TFormatSettings& Settings) {
    return TextToDouble(S, Value, Settings);
}
bool TryStrToFloat(const String& S, Double& Value) { return TextToDouble(S, Value, FormatSettings); }
bool TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& Settings) {
    double d;
    if (!TextToDouble(S, d, Settings)) return false;
    Value = d;
    return true;
}
bool TryStrToFloat(const String& S, Extended& Value) { return TryStrToFloat(S, Value, FormatSettings); }

Extended StrToFloat(const String& S, const TFormatSettings& Settings) {
    double d;
    // The message quotes the whole input text.
    if (!TextToDouble(S, d, Settings)) throw EConvertError(u"'%s' is not a valid floating point value", {S});
    return d;
}
Extended StrToFloat(const String& S) { return StrToFloat(S, FormatSettings); }
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& Settings) {
    double d;
    return TextToDouble(S, d, Settings) ? Extended(d) : Default;
}
Extended StrToFloatDef(const String& S, Extended Default) { return StrToFloatDef(S, Default, FormatSettings); }

// ---------------------------------------------------------------------------------------------
bool TryFloatToCurr(Extended Value, Currency& Result) {
    long double units = Value * 10000.0L;
    // The range test is exclusive at both ends, and a NaN fails both comparisons, so it returns
    // false as well.
    if (!(units > -9223372036854775808.0L && units < 9223372036854775807.0L)) return false;
    // nearbyint uses the current rounding mode: 1.23456 gives 12345.6, stored as 12346 units.
    Result = Currency::FromUnits(Int64(std::nearbyint(units)));
    return true;
}

Currency FloatToCurr(Extended Value) {
    Currency c;
    if (!TryFloatToCurr(Value, c)) throw EConvertError(u"'%s' is not a valid currency value", {FloatToStr(Value)});
    return c;
}

Extended CurrToFloat(Currency Value) { return Extended(Value.Value) / 10000.0L; }

String CurrToStr(Currency Value, const TFormatSettings& Settings) {
    TFloatDecimal d = CurrencyDecimal(Value);
    // Precision 19 shows every digit; currency exponents run from -3 to 15, so the result is never
    // scientific: one unit prints as "0.0001".
    return GeneralText(d, 19, 0, Settings);
}
String CurrToStr(Currency Value) { return CurrToStr(Value, FormatSettings); }

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings) {
    if (Format == ffGeneral) return CurrToStr(Value, Settings);
    // ffExponent goes through double and 15 digits.
    if (Format == ffExponent) return FloatText(double(CurrToFloat(Value)), ffExponent, 15, Digits, Settings);
    TFloatDecimal d = CurrencyDecimal(Value);
    Digits = std::clamp(Digits, 0, 18);
    // Rounds the exact decimal: 12.345 with Digits 2 keeps four digits and gives "12.35".
    RoundDecimal(d, 19, Digits);
    return DecimalToText(d, Format, 19, Digits, Settings);
}
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
    return CurrToStrF(Value, Format, Digits, FormatSettings);
}

String FormatCurr(const String& Format, Currency Value) {
    // FormatCurr converts to double first, unlike CurrToStrF.
    return FormatFloatText(Format, double(CurrToFloat(Value)), FormatSettings);
}

bool TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& Settings) {
    return TextToCurrency(S, Value, Settings);
}
bool TryStrToCurr(const String& S, Currency& Value) { return TextToCurrency(S, Value, FormatSettings); }
Currency StrToCurr(const String& S) {
    Currency c;
    // Failures raise EConvertError with the same text as StrToFloat.
    if (!TextToCurrency(S, c, FormatSettings)) throw EConvertError(u"'%s' is not a valid floating point value", {S});
    return c;
}
Currency StrToCurrDef(const String& S, Currency Default) {
    Currency c;
    return TextToCurrency(S, c, FormatSettings) ? c : Default;
}

// Used by Format for %f %n %m %e %g.
String FormatFloatArg(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                      const TFormatSettings& Settings) {
    return FloatText(double(Value), Format, Precision, Digits, Settings);
}
String FormatCurrArg(Currency Value, TFloatFormat Format, Integer Precision, Integer Digits,
                     const TFormatSettings& Settings) {
    // Fixed, number and currency formats use the exact decimal path; the others go through double.
    if (Format == ffFixed || Format == ffNumber || Format == ffCurrency) return CurrToStrF(Value, Format, Digits, Settings);
    return FloatText(double(CurrToFloat(Value)), Format, Precision, Digits, Settings);
}
