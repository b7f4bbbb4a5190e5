/*
 * Provides string helpers used across the items: character classes, 1-based searches, delimited
 * field coding, integer and hexadecimal parsing, text forms of points, rectangles and fonts, and
 * two reversible byte codings. Returned positions are 1-based with 0 for not found, matching the
 * 1-based Index parameters. Points and rectangles use the first character of IDS_DEFAULTDELIMITER,
 * are split by SplitFields and are read by ReadIntDef, which turns unreadable fields into 0. Case
 * conversion and comparison are passed on to the Unicode routines.
 */
#include "core/QOZStrings.h"

#include "core/QOZClass.h"
#include "core/QOZUnicode.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

constexpr Char kDelim = IDS_DEFAULTDELIMITER[0];

// Classification by Unicode properties, whatever the user's locale says.
locale_t UnicodeCType() {
    // Created on first use and kept for the process; falls back to the C locale when C.UTF-8 is
    // not available.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return loc;
}

// Blank means any code up to space, so tabs, line breaks and other control characters are trimmed
// as well.
bool IsBlankChar(Char C) { return C <= 32; }

String IntText(long long V) {
    std::string d = std::to_string(V);
    return String(d.begin(), d.end());
}

// Decimal with an optional sign, or hexadecimal after "$" or "0x"; false when unreadable or
// out of the 32-bit range.
bool TryReadInt(const String& S, Integer& Value) {
    std::size_t i = 0, n = S.size();
    bool neg = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) neg = S[i++] == u'-';
    int base = 10;
    if (i < n && S[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, like the empty string, is unreadable.
    if (i >= n) return false;
    long long acc = 0;
    for (; i < n; ++i) {
        Char c = S[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0'
                : base == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
        if (d < 0) return false;
        acc = acc * base + d;
        // Checked after every digit, so the accumulator cannot overflow on long input.
        if (acc > 0xFFFFFFFFLL) return false;
    }
    // Decimal is held to the signed range, one further on the negative side: -2147483648 reads,
    // 2147483648 does not.
    if (base == 10 && acc > (neg ? 2147483648LL : 2147483647LL)) return false;
    // Hexadecimal keeps all 32 bits and wraps: $FFFFFFFF reads as -1, -$10 as -16.
    Value = Integer(std::uint32_t(neg ? -acc : acc));
    return true;
}

Integer ReadIntDef(const String& S, Integer Default) {
    Integer v;
    return TryReadInt(QOZTrim(S), v) ? v : Default;
}

// Fields of S: an empty field before a delimiter counts, a trailing delimiter adds none.
std::vector<String> SplitFields(const String& S, Char Delim) {
    std::vector<String> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < S.size(); ++i)
        if (S[i] == Delim) {
            fields.push_back(S.substr(start, i - start));
            start = i + 1;
        }
    // Example: "a,,b," split at commas gives "a", "" and "b"; an empty S gives no field.
    if (start < S.size()) fields.push_back(S.substr(start));
    return fields;
}

} // namespace

// ---------------------------------------------------------------------------------------------
bool QOZIsCharAlpha(Char C) { return iswalpha_l(wint_t(C), UnicodeCType()); }
bool QOZIsCharAlphaNumeric(Char C) { return iswalnum_l(wint_t(C), UnicodeCType()); }
bool QOZIsCharUpper(Char C) { return iswupper_l(wint_t(C), UnicodeCType()); }
bool QOZIsCharLower(Char C) { return iswlower_l(wint_t(C), UnicodeCType()); }
// Characters above 255 are never in a byte set.
bool QOZCharInSet(Char C, const TQOZAnsiCharSet& CharSet) { return C < 256 && CharSet.Contains(Byte(C)); }

// ---------------------------------------------------------------------------------------------
bool QOZEmpty(const String& S) { return S.find_first_not_of(u' ') == String::npos; }

int QOZCount(const String& S, Char C) { return int(std::count(S.begin(), S.end(), C)); }

// 1-based position of the last C, 0 when absent.
int QOZBackPos(Char C, const String& S) {
    std::size_t p = S.rfind(C);
    return p == String::npos ? 0 : int(p) + 1;
}

int QOZLastPos(const String& Sub, const String& S) {
    // An empty Sub never matches.
    if (Sub.empty() || S.empty() || Sub.size() > S.size()) return 0;
    std::size_t p = S.rfind(Sub);
    return p == String::npos ? 0 : int(p) + 1;
}

int QOZAnsiPosEx(const AnsiString& Sub, const AnsiString& S, int Offset) {
    // Offset is 1-based and raised to at least 1; an Offset past the end of S gives 0.
    if (Offset < 1) Offset = 1;
    if (Sub.empty() || S.empty() || std::size_t(Offset) > S.size()) return 0;
    std::size_t p = S.find(Sub, std::size_t(Offset - 1));
    return p == AnsiString::npos ? 0 : int(p) + 1;
}

bool QOZStrStartsWith(const Char* P, const Char* Prefix) {
    // A null Prefix matches anything and a null P matches nothing else; a P shorter than the
    // prefix fails at its terminator, which differs from the prefix character.
    if (!Prefix) return true;
    if (!P) return false;
    for (; *Prefix; ++P, ++Prefix)
        if (*P != *Prefix) return false;
    return true;
}

bool QOZContainsAt(const String& S, int Index, const String& Sub) {
    if (Index < 1 || std::size_t(Index) > S.size()) return false;
    // compare clips to the rest of S, so the length test is what rejects a Sub running past the
    // end.
    return S.compare(std::size_t(Index - 1), Sub.size(), Sub) == 0 && S.size() - std::size_t(Index - 1) >= Sub.size();
}

String QOZGetFirstString(const String& S, Char C) {
    std::size_t p = S.find(C);
    return p == String::npos ? S : S.substr(0, p);
}

// Without C the whole S comes back here too, not an empty string.
String QOZGetSecondString(const String& S, Char C) {
    std::size_t p = S.find(C);
    return p == String::npos ? S : S.substr(p + 1);
}

// Cuts at the last C; without C, S comes back unchanged.
String QOZGetRightTrimmedString(const String& S, Char C) {
    std::size_t p = S.rfind(C);
    return p == String::npos ? S : S.substr(0, p);
}

// Removes the part from S as well as returning it; a Count past the end takes the rest of S.
String QOZExtractStr(String& S, int Index, int Count) {
    if (Index < 1 || Count <= 0 || std::size_t(Index) > S.size()) return String();
    String part = S.substr(std::size_t(Index - 1), std::size_t(Count));
    S.erase(std::size_t(Index - 1), part.size());
    return part;
}

// ---------------------------------------------------------------------------------------------
String QOZFillString(int Count, Char C) { return Count > 0 ? String(std::size_t(Count), C) : String(); }

String QOZTrim(const String& S) {
    std::size_t b = 0, e = S.size();
    while (b < e && IsBlankChar(S[b])) ++b;
    while (e > b && IsBlankChar(S[e - 1])) --e;
    return S.substr(b, e - b);
}

String QOZSlashAdd(const String& S) {
    // An empty or all-space S gets a backslash, since QOZEmpty counts spaces as empty.
    if (!QOZEmpty(S) && S.back() == u'\\') return S;
    return S + u'\\';
}

String QOZSlashRemove(const String& S) {
    // Only one trailing backslash is removed.
    if (!QOZEmpty(S) && S.back() == u'\\') return S.substr(0, S.size() - 1);
    return S;
}

// ---------------------------------------------------------------------------------------------
String QOZCodeString(const std::vector<String>& Values, Char Delim) {
    String r;
    for (std::size_t i = 0; i < Values.size(); ++i) {
        if (i > 0) r += Delim;
        r += Values[i];
    }
    return r;
}

// Delim goes only between values; an empty vector gives an empty string.
String QOZCodeInt(const std::vector<Integer>& Values, Char Delim) {
    String r;
    for (std::size_t i = 0; i < Values.size(); ++i) {
        if (i > 0) r += Delim;
        r += IntText(Values[i]);
    }
    return r;
}

WideString QOZWideCodeInt(const std::vector<Integer>& Values, Char Delim) { return QOZCodeInt(Values, Delim); }

// Index is 0-based: Index 1 of "a,b,c" at commas is "b". With fewer fields than Index, or a
// negative Index, the result is empty.
String QOZGetCodedString(const String& S, Char Delim, int Index) {
    if (Index < 0) return String();
    std::size_t start = 0;
    for (int k = 0; k < Index; ++k) {
        std::size_t p = S.find(Delim, start);
        if (p == String::npos) return String();
        start = p + 1;
    }
    std::size_t end = S.find(Delim, start);
    return S.substr(start, end == String::npos ? String::npos : end - start);
}

void QOZSetCodedString(String& S, const String& Value, Char Delim, int Index) {
    if (Index < 0) return;
    std::size_t start = 0;
    int found = 0;
    while (found < Index) {
        std::size_t p = S.find(Delim, start);
        if (p == String::npos) break;
        start = p + 1;
        ++found;
    }
    std::size_t end;
    // Missing fields are added: S "a", Index 2, Value "x" at commas appends two delimiters and
    // gives "a,,x".
    if (found < Index) {
        S.append(std::size_t(Index - found), Delim);
        start = end = S.size();
    } else {
        end = S.find(Delim, start);
        if (end == String::npos) end = S.size();
    }
    S.replace(start, end - start, Value);
}

void QOZParseToStrList(const String& S, Char Delim, TStrings* List) {
    // An empty S leaves List as it was, without clearing it.
    if (!List || S.empty()) return;
    List->Clear();
    for (const String& field : SplitFields(S, Delim)) List->Add(field);
}

// ---------------------------------------------------------------------------------------------
Integer QOZAnsiH2D(const AnsiString& S) {
    auto fail = [&]() -> Integer { throw EConvertError(u"''%s'' is not a valid Integer value", {AnsiToString(S)}); };
    AnsiString t = S;
    // A '$' is dropped only as the very first character, before blanks are trimmed and before the
    // sign is read.
    if (!t.empty() && t[0] == '$') t.erase(0, 1);
    std::size_t b = 0, e = t.size();
    while (b < e && Byte(t[b]) <= 32) ++b;
    while (e > b && Byte(t[e - 1]) <= 32) --e;
    t = t.substr(b, e - b);
    if (t.empty()) return fail();
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        t.erase(0, 1);
    }
    if (t.empty()) return fail();
    std::uint64_t acc = 0;
    for (char c : t) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return fail();
        acc = acc * 16 + std::uint64_t(d);
        // More than 32 bits would wrap to a different number without a word.
        if (acc > 0xFFFFFFFFull) return fail();
    }
    std::uint32_t v = std::uint32_t(acc);
    // Negatives and values above $7FFFFFFF wrap into the 32-bit range: "FF" gives 255, "-1" gives
    // -1, and "FFFFFFFF" gives -1 as well.
    return Integer(neg ? 0u - v : v);
}

Integer QOZH2D(const String& S) { return QOZAnsiH2D(StringToAnsi(S)); }

// Any exception from the conversion, not only EConvertError, returns Default.
Integer QOZH2DDef(const String& S, Integer Default) {
    try {
        return QOZH2D(S);
    } catch (...) {
        return Default;
    }
}

// ---------------------------------------------------------------------------------------------
String QOZPointToString(const TPoint& P) { return IntText(P.X) + kDelim + IntText(P.Y); }

TPoint QOZStringToPoint(const String& S) {
    std::size_t p = S.find(kDelim);
    // Without the delimiter, or with nothing after it, a default TPoint comes back; unreadable
    // coordinates read as 0.
    if (p == String::npos || p == S.size() - 1) return TPoint();
    return TPoint(ReadIntDef(S.substr(0, p), 0), ReadIntDef(S.substr(p + 1), 0));
}

String QOZFontToString(TFont* Font) {
    const TFontStyles style = Font->Style();
    // Seven comma-separated fields: name, size, colour text, then 1 or 0 for bold, italic,
    // underline and strike-out, the order QOZStringToFont reads them back in.
    String r = Font->Name() + u"," + IntToStr(Font->Size()) + u"," + ColorToString(Font->Color());
    for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) r += style.Contains(f) ? u",1" : u",0";
    return r;
}

void QOZStringToFont(const String& S, TFont* Font) {
    TStringList fields;
    QOZParseToStrList(S, u',', &fields);
    // Any other field count leaves the font untouched.
    if (fields.Count() != 7) return;
    // Everything that can raise is read before the font changes, so a bad text leaves it whole.
    const TColor color = StringToColor(fields[2]);
    TFontStyles style;
    const TFontStyle order[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int i = 0; i < 4; ++i)
        if ((StrToInt(fields[3 + i]) & 0xFF) != 0) style.Include(order[i]);
    Font->SetName(fields[0]);
    // An unreadable size becomes 10 rather than raising.
    Font->SetSize(StrToIntDef(fields[1], 10));
    Font->SetColor(color);
    Font->SetStyle(style);
}

String QOZRectToString(const TRect& R) {
    return QOZCodeInt({R.Left, R.Top, R.Right, R.Bottom}, kDelim);
}

TRect QOZStringToRect(const String& S) {
    std::vector<String> f = SplitFields(S, kDelim);
    // Exactly four fields are needed; a delimiter after the last value adds none, so such a text
    // still reads.
    if (f.size() != 4) return TRect();
    return TRect(ReadIntDef(f[0], 0), ReadIntDef(f[1], 0), ReadIntDef(f[2], 0), ReadIntDef(f[3], 0));
}

// ---------------------------------------------------------------------------------------------
Integer QOZAnsiStringToStream(const AnsiString& S, TStream* Stream) {
    // Returns the bytes written; no length or terminator goes with them, so the reader must know
    // Count.
    return S.empty() ? 0 : Stream->Write(S.data(), Integer(S.size()));
}

AnsiString QOZAnsiStreamToString(TStream* Stream, Integer Count) {
    if (Count <= 0) return AnsiString();
    Int64 left = Stream->Size() - Stream->Position();
    // Checked before allocating, so a large Count from damaged data reserves no memory.
    if (left < Count) throw EReadError(u"Stream read error");
    AnsiString s(std::size_t(Count), '\0');
    Stream->ReadBuffer(s.data(), Count);
    return s;
}

// ---------------------------------------------------------------------------------------------
String QOZUpperCase(const String& S) { return QOZUnicodeUpper(S); }
String QOZLowerCase(const String& S) { return QOZUnicodeLower(S); }
Char QOZUpperCaseChar(Char C) { return QOZUnicodeUpperChar(C); }
bool QOZSameText(const String& S1, const String& S2) { return QOZUnicodeSameText(S1, S2); }
int QOZCompareStr(const String& S1, const String& S2) { return QOZUnicodeCompareStr(S1, S2); }

// ---------------------------------------------------------------------------------------------
namespace {
// Each byte is XORed with the key's high byte, then the key advances from the coded byte: the
// output when encoding, the input when decoding. Both directions feed the same bytes into the key,
// so decoding with the same Key restores the text.
AnsiString KeyCode(const AnsiString& S, Word Key, bool Encoding) {
    AnsiString r(S.size(), '\0');
    Word k = Key;
    for (std::size_t i = 0; i < S.size(); ++i) {
        Byte in = Byte(S[i]);
        Byte out = Byte(in ^ (k >> 8));
        r[i] = char(out);
        k = Word((std::uint32_t(Encoding ? out : in) + k) * QOZCR1 + QOZCR2); // unsigned: no int overflow
    }
    return r;
}
} // namespace

AnsiString QOZAnsiEncode(const AnsiString& S, Word Key) { return KeyCode(S, Key, true); }
AnsiString QOZAnsiDecode(const AnsiString& S, Word Key) { return KeyCode(S, Key, false); }
String QOZEncode(const String& S, Word Key) { return AnsiToString(QOZAnsiEncode(StringToAnsi(S), Key)); }
String QOZDecode(const String& S, Word Key) { return AnsiToString(QOZAnsiDecode(StringToAnsi(S), Key)); }

AnsiString QOZAnsiEncode64(const AnsiString& S) {
    std::size_t n = S.size();
    AnsiString data = S;
    // Padded to whole groups of 3 with spaces: n = 1 adds 2, n = 3 adds none, n = 4 adds 2. An
    // empty string is coded as three bytes, one group.
    if (n == 0) data = AnsiString("  \0", 3);
    else data.append(std::size_t(2 - int(n - 1) % 3), ' ');
    // The true length comes first, before a colon, so decoding can drop the padding.
    std::string r = std::to_string(n) + ":";
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (std::uint32_t(Byte(data[i])) << 16) | (std::uint32_t(Byte(data[i + 1])) << 8) | Byte(data[i + 2]);
        // Each 6-bit value is written as a byte 48 higher, four output bytes for three input
        // bytes.
        for (int shift = 18; shift >= 0; shift -= 6) r += char(((v >> shift) & 63) + 48);
    }
    return r;
}

AnsiString QOZAnsiDecode64(const AnsiString& S) {
    // The count is read with the platform's integer conversion, so a value that was never
    // encoded (no count before a ":") raises its conversion error instead of reading as empty.
    const std::size_t colon = S.find(':');
    const Integer count = StrToInt(AnsiToString(S.substr(0, colon == AnsiString::npos ? 0 : colon)));
    const std::size_t n = count > 0 ? std::size_t(count) : 0;
    AnsiString r;
    // Groups of four are read until n bytes exist; an incomplete trailing group is ignored.
    for (std::size_t i = colon + 1; i + 3 < S.size() && r.size() < n; i += 4) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 6) | (std::uint32_t(Byte(S[i + k]) - 48) & 63);
        r += char(v >> 16);
        r += char(v >> 8);
        r += char(v);
    }
    // The last group's padding is cut off: "5:" with two groups gives 6 bytes, trimmed to 5.
    if (r.size() > n) r.resize(n);
    return r;
}

String QOZEncode64(const String& S) { return AnsiToString(QOZAnsiEncode64(StringToAnsi(S))); }
String QOZDecode64(const String& S) { return AnsiToString(QOZAnsiDecode64(StringToAnsi(S))); }
