// String routines and integer conversions of SysUtils.
#include "rtl/SysUtils.h"

#include <algorithm>

// Default-constructed, so it holds the fixed en-US values from the struct's member initializers
// until a program assigns other settings to it.
TFormatSettings FormatSettings;

namespace {
// Clamps a 1-based (Index, Count) pair onto S; returns the 0-based start and the length.
bool ClampRange(std::size_t len, Integer Index, Integer Count, std::size_t& start, std::size_t& n) {
    // A zero or negative Count selects nothing. Otherwise Index below 1 still counts toward the
    // end: len 5, Index 0, Count 3 gives first 1 and last 3, so start 0 and n 2.
    if (Count <= 0) return false;
    Int64 first = Index < 1 ? 1 : Index;
    // Computed in 64 bits because Copy's default Count is MaxInt, and Index + MaxInt would
    // overflow Integer.
    Int64 last = Int64(Index) + Count; // one past, 1-based
    if (first > Int64(len) || last <= first) return false;
    // The range is cut at the string's end: len 5, Index 4, Count MaxInt gives start 3 and n 2.
    if (last > Int64(len) + 1) last = Int64(len) + 1;
    start = std::size_t(first - 1);
    n = std::size_t(last - first);
    return true;
}

// Treats every code unit up to and including the space as blank, so tabs, CR, LF and other control
// characters are trimmed too.
bool IsBlank(Char c) { return c <= u' '; }

// Decodes the code point at i (a lone surrogate stands for itself) and its length.
std::uint32_t CodePointAt(const String& s, std::size_t i, std::size_t& len) {
    Char c = s[i];
    // Only a high surrogate followed by a low surrogate is combined. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
        len = 2;
        return 0x10000 + ((std::uint32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    len = 1;
    return c;
}

void AppendCodePoint(String& out, std::uint32_t cp) {
    // Reverses CodePointAt: code points from 0x10000 up are split into a high and a low surrogate,
    // and all others, lone surrogates included, are written as one unit.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(Char(0xD800 + (cp >> 10)));
        out.push_back(Char(0xDC00 + (cp & 0x3FF)));
    } else
        out.push_back(Char(cp));
}

String MapCase(const String& S, std::uint32_t (*map)(std::uint32_t)) {
    String out;
    out.reserve(S.size());
    for (std::size_t i = 0; i < S.size();) {
        std::size_t len;
        std::uint32_t cp = CodePointAt(S, i, len);
        AppendCodePoint(out, map(cp));
        i += len;
    }
    return out;
}

Integer Sign(Integer v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Returns the difference of the first pair of mapped units that differ, not just its sign. When
// one string is a prefix of the other, the length difference decides, so the shorter string sorts
// first.
template <class Map> Integer CompareMapped(const String& a, const String& b, Map map) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        Integer ca = map(a[i]), cb = map(b[i]);
        if (ca != cb) return ca - cb;
    }
    return Integer(a.size()) - Integer(b.size());
}

// Case folding for comparisons: code-point based so that pairs compare as one character.
std::vector<std::uint32_t> Folded(const String& s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len;
        // Mapping to upper case and then back to lower case makes characters that share an
        // upper-case form compare equal. Each surrogate pair becomes one element, so pairs are
        // ordered by code point rather than by unit.
        out.push_back(qoz_detail::LowerCodePoint(qoz_detail::UpperCodePoint(CodePointAt(s, i, len))));
        i += len;
    }
    return out;
}

Integer CompareFolded(const String& a, const String& b) {
    // Vector comparison is lexicographic: a folded prefix sorts before the longer string, and the
    // result is always -1, 0 or 1.
    auto fa = Folded(a), fb = Folded(b);
    if (fa < fb) return -1;
    if (fb < fa) return 1;
    return 0;
}

[[noreturn]] void RaiseNotInteger(const String& S) {
    throw EConvertError(u"'%s' is not a valid integer value", {S});
}

// Parses the platform's integer syntax into magnitude and sign. Hexadecimal is unsigned and
// limited to Bits; decimal to the type's magnitude (MaxNeg for negative values).
bool ParseInteger(const String& S, int Bits, UInt64 MaxPos, UInt64 MaxNeg, Int64& out) {
    // Only space characters are skipped before the sign. No trailing characters are accepted,
    // because the digit loops reject anything that is not a digit.
    std::size_t i = 0, n = S.size();
    while (i < n && S[i] == u' ') ++i;
    bool neg = false;
    // The sign comes before any hexadecimal prefix, so "-$10" parses as -16.
    if (i < n && (S[i] == u'+' || S[i] == u'-')) neg = S[i++] == u'-';
    bool hex = false;
    if (i < n && S[i] == u'$') {
        hex = true;
        ++i;
    } else if (i < n && (S[i] == u'x' || S[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Rejects input with no digits, such as "", "-" or "$".
    if (i >= n) return false;
    UInt64 v = 0;
    if (hex) {
        int digits = 0;
        for (; i < n; ++i) {
            Char c = S[i];
            unsigned d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else return false;
            // Leading zeros are not counted as digits, so "$00000000FF" still fits in 32 bits.
            if (v == 0 && d == 0) continue; // leading zeros do not count against the width
            // Bits / 4 hexadecimal digits are allowed: 8 digits for Integer and 16 for Int64.
            if (++digits > Bits / 4) return false;
            v = v * 16 + d;
        }
        if (Bits == 32) {
            // The value wraps through int32: "$FFFFFFFF" becomes -1, and "-$FFFFFFFF" becomes 1.
            Int64 w = std::int32_t(std::uint32_t(v));
            out = neg ? -w : w;
        } else {
            Int64 w = Int64(v);
            // Negation is done in unsigned arithmetic, so it wraps instead of overflowing;
            // "-$8000000000000000" gives INT64_MIN.
            out = neg ? Int64(0 - v) : w;
        }
        return true;
    }
    // A negative limit is one larger than the positive one, so "-2147483648" is accepted but
    // "2147483648" is not.
    UInt64 limit = neg ? MaxNeg : MaxPos;
    for (; i < n; ++i) {
        Char c = S[i];
        if (c < u'0' || c > u'9') return false;
        unsigned d = c - u'0';
        // This checks v * 10 + d <= limit without overflowing. With limit 2147483647 and v
        // 214748364, d 7 passes because (2147483647 - 7) / 10 = 214748364, while d 8 fails because
        // the quotient is 214748363.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // Unsigned negation followed by conversion maps the magnitude MaxNeg to the type's minimum.
    out = neg ? Int64(0 - v) : Int64(v);
    return true;
}

template <class T> String DecimalText(T v) {
    // Digits are written backward from the end of the buffer; 24 chars hold the 20 digits of
    // UInt64 plus a sign.
    char buf[24];
    char* p = buf + sizeof buf;
    bool neg = v < 0;
    // Negating in UInt64 gives INT64_MIN its magnitude without signed overflow.
    UInt64 u = neg ? UInt64(0) - UInt64(v) : UInt64(v);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) *--p = '-';
    return String(p, buf + sizeof buf);
}

// Digits are stored least significant first and appended in reverse. For v 0x1F and Digits 4, buf
// holds "F1", two zeros are padded, and the result is "001F".
String HexText(UInt64 v, Integer Digits) {
    static const char hex[] = "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = hex[v & 15];
        v >>= 4;
    } while (v);
    String out;
    // Padding is added only when Digits exceeds the digit count, and the total width is capped at
    // 64 characters.
    if (Digits > n) out.assign(std::size_t(std::min(Digits, 64) - n), u'0');
    while (n) out.push_back(Char(buf[--n]));
    return out;
}
} // namespace

// ---------------------------------------------------------------------------------------------
String Copy(const String& S, Integer Index, Integer Count) {
    std::size_t start, n;
    if (Index < 1) Index = 1; // the platform clamps Index and keeps Count
    if (!ClampRange(S.size(), Index, Count, start, n)) return String();
    return S.substr(start, n);
}

Integer PosEx(const String& SubStr, const String& S, Integer Offset) {
    // An empty SubStr, an Offset below 1 or an Offset past the last character all return 0, even
    // when S is empty.
    if (SubStr.empty() || Offset < 1 || std::size_t(Offset) > S.size()) return 0;
    std::size_t p = S.find(SubStr, std::size_t(Offset - 1));
    return p == String::npos ? 0 : Integer(p + 1);
}

Integer Pos(const String& SubStr, const String& S, Integer Offset) { return PosEx(SubStr, S, Offset); }

Integer Pos(Char C, const String& S, Integer Offset) {
    if (Offset < 1 || std::size_t(Offset) > S.size()) return 0;
    std::size_t p = S.find(C, std::size_t(Offset - 1));
    return p == String::npos ? 0 : Integer(p + 1);
}

void Delete(String& S, Integer Index, Integer Count) {
    // Unlike Copy, an Index below 1 deletes nothing at all.
    if (Index < 1) return;
    std::size_t start, n;
    if (ClampRange(S.size(), Index, Count, start, n)) S.erase(start, n);
}

void Insert(const String& Source, String& S, Integer Index) {
    if (Index < 1) Index = 1;
    // An Index past the end appends Source, and an Index below 1 inserts it at the front.
    std::size_t at = std::min(std::size_t(Index - 1), S.size());
    S.insert(at, Source);
}

String StringOfChar(Char C, Integer Count) { return Count > 0 ? String(std::size_t(Count), C) : String(); }

String Trim(const String& S) {
    std::size_t b = 0, e = S.size();
    while (b < e && IsBlank(S[b])) ++b;
    while (e > b && IsBlank(S[e - 1])) --e;
    return S.substr(b, e - b);
}

String TrimLeft(const String& S) {
    std::size_t b = 0;
    while (b < S.size() && IsBlank(S[b])) ++b;
    return S.substr(b);
}

String TrimRight(const String& S) {
    std::size_t e = S.size();
    while (e > 0 && IsBlank(S[e - 1])) --e;
    return S.substr(0, e);
}

// Only ASCII letters change; every other unit is returned as it is.
Char UpCase(Char C) { return C >= u'a' && C <= u'z' ? Char(C - 32) : C; }
Char LoCase(Char C) { return C >= u'A' && C <= u'Z' ? Char(C + 32) : C; }

String UpperCase(const String& S) {
    String out(S);
    for (Char& c : out) c = UpCase(c);
    return out;
}

String LowerCase(const String& S) {
    String out(S);
    for (Char& c : out) c = LoCase(c);
    return out;
}

Integer CompareStr(const String& S1, const String& S2) {
    return CompareMapped(S1, S2, [](Char c) { return Integer(c); });
}

Integer CompareText(const String& S1, const String& S2) {
    return CompareMapped(S1, S2, [](Char c) { return Integer(UpCase(c)); });
}

bool SameStr(const String& S1, const String& S2) { return S1 == S2; }
// Lengths are compared first. CompareText would also report a difference for unequal lengths, so
// this check only short-cuts that case.
bool SameText(const String& S1, const String& S2) { return S1.size() == S2.size() && CompareText(S1, S2) == 0; }

Char ToUpper(Char C) {
    // Surrogate units are left as they are, and so is any character whose mapping lies outside the
    // Basic Multilingual Plane, because a single Char cannot hold it.
    if (C >= 0xD800 && C < 0xE000) return C;
    std::uint32_t m = qoz_detail::UpperCodePoint(C);
    return m < 0x10000 ? Char(m) : C;
}

Char ToLower(Char C) {
    if (C >= 0xD800 && C < 0xE000) return C;
    std::uint32_t m = qoz_detail::LowerCodePoint(C);
    return m < 0x10000 ? Char(m) : C;
}

String AnsiUpperCase(const String& S) { return MapCase(S, qoz_detail::UpperCodePoint); }
String AnsiLowerCase(const String& S) { return MapCase(S, qoz_detail::LowerCodePoint); }

Integer AnsiCompareText(const String& S1, const String& S2) { return CompareFolded(S1, S2); }

Integer AnsiCompareStr(const String& S1, const String& S2) {
    // The case-insensitive order decides first; only strings that fold to the same sequence reach
    // the tie-break below.
    if (Integer r = CompareFolded(S1, S2)) return r;
    // Equal but for case: the first difference decides, lower case first.
    for (std::size_t i = 0; i < S1.size() && i < S2.size(); ++i) {
        if (S1[i] == S2[i]) continue;
        // A unit counts as lower case when ToUpper changes it. For "a" against "A", lower1 is true
        // and lower2 is false, so the result is -1.
        bool lower1 = ToUpper(S1[i]) != S1[i];
        bool lower2 = ToUpper(S2[i]) != S2[i];
        if (lower1 != lower2) return lower1 ? -1 : 1;
        return Sign(Integer(S1[i]) - Integer(S2[i]));
    }
    return Sign(Integer(S1.size()) - Integer(S2.size()));
}

bool AnsiSameStr(const String& S1, const String& S2) { return S1 == S2; }
bool AnsiSameText(const String& S1, const String& S2) { return CompareFolded(S1, S2) == 0; }
Integer AnsiPos(const String& SubStr, const String& S) { return Pos(SubStr, S); }

String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags) {
    // An empty pattern would match everywhere, so S is returned unchanged.
    if (OldPattern.empty()) return S;
    bool ignoreCase = Flags.Contains(rfIgnoreCase);
    // Searching in a case-mapped copy keeps indices aligned: the simple mapping of a BMP
    // character stays one unit, and of a supplementary one stays two.
    const String searchIn = ignoreCase ? AnsiUpperCase(S) : String();
    const String pattern = ignoreCase ? AnsiUpperCase(OldPattern) : OldPattern;
    const String& hay = ignoreCase ? searchIn : S;
    String out;
    std::size_t from = 0;
    while (true) {
        std::size_t p = hay.find(pattern, from);
        if (p == String::npos) break;
        // Text is copied from S, not from the search copy, so parts that are not replaced keep
        // their original case.
        out.append(S, from, p - from);
        out += NewPattern;
        // The search resumes after the match, so matches never overlap: replacing every "aa" in
        // "aaa" with "b" gives "ba".
        from = p + pattern.size();
        if (!Flags.Contains(rfReplaceAll)) break;
    }
    out.append(S, from, String::npos);
    return out;
}

String AnsiQuotedStr(const String& S, Char Quote) {
    String out;
    out.reserve(S.size() + 2);
    out.push_back(Quote);
    // Each quote inside S is doubled: QuotedStr of it's gives 'it''s', with the outer quotes
    // added.
    for (Char c : S) {
        out.push_back(c);
        if (c == Quote) out.push_back(Quote);
    }
    out.push_back(Quote);
    return out;
}

String QuotedStr(const String& S) { return AnsiQuotedStr(S, u'\''); }

String AnsiExtractQuotedStr(const Char*& Src, Char Quote) {
    if (!Src || *Src != Quote) return String();
    const Char* p = Src + 1;
    String out;
    // Scanning stops at the first NUL, which ends an unclosed string early.
    while (*p) {
        if (*p == Quote) {
            // A doubled quote stands for one quote inside the text; a single quote closes the
            // string.
            if (p[1] == Quote) {
                out.push_back(Quote);
                p += 2;
                continue;
            }
            ++p; // past the closing quote
            Src = p;
            return out;
        }
        out.push_back(*p++);
    }
    Src = p;
    return out;
}

String AnsiDequotedStr(const String& S, Char Quote) {
    if (S.size() < 2 || S.front() != Quote) return S;
    const Char* p = S.c_str();
    const Char* start = p;
    String r = AnsiExtractQuotedStr(p, Quote);
    // Complete only when the closing quote was the last character.
    if (std::size_t(p - start) != S.size() || S.back() != Quote) return S;
    return r;
}

bool IsDelimiter(const String& Delimiters, const String& S, Integer Index) {
    // Index is 1-based, and an index outside S returns false instead of reading out of range.
    if (Index < 1 || std::size_t(Index) > S.size()) return false;
    return Delimiters.find(S[std::size_t(Index - 1)]) != String::npos;
}

Integer LastDelimiter(const String& Delimiters, const String& S) {
    // Finds the last character of S that appears anywhere in Delimiters and returns its 1-based
    // position, or 0 when there is none.
    std::size_t p = S.find_last_of(Delimiters);
    return p == String::npos ? 0 : Integer(p + 1);
}

String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style) {
    String out;
    out.reserve(S.size() + S.size() / 16);
    for (std::size_t i = 0; i < S.size(); ++i) {
        Char c = S[i];
        if (c == u'\r' || c == u'\n') {
            // A CR LF pair becomes one break, and a lone CR or LF also becomes a break. For
            // example, "a\rb\r\n" with tlbsLF gives "a\nb\n".
            if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') ++i;
            if (Style == tlbsCRLF) out.push_back(u'\r');
            out.push_back(u'\n');
        } else
            out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
String IntToStr(Integer Value) { return DecimalText(Value); }
String IntToStr(Cardinal Value) { return DecimalText(UInt64(Value)); }
String IntToStr(Int64 Value) { return DecimalText(Value); }
String IntToStr(UInt64 Value) { return DecimalText(Value); }
String UIntToStr(UInt64 Value) { return DecimalText(Value); }

// Casting to uint32 shows negative values in 32-bit two's complement, so IntToHex(-1, 0) gives
// "FFFFFFFF".
String IntToHex(Integer Value, Integer Digits) { return HexText(std::uint32_t(Value), Digits); }
String IntToHex(Cardinal Value, Integer Digits) { return HexText(Value, Digits); }
String IntToHex(Int64 Value, Integer Digits) { return HexText(UInt64(Value), Digits); }
String IntToHex(UInt64 Value, Integer Digits) { return HexText(Value, Digits); }

bool TryStrToInt(const String& S, Integer& Value) {
    Int64 v;
    // INT32_MAX + 1 is formed in UInt64, which makes -2147483648 reachable without overflow.
    if (!ParseInteger(S, 32, UInt64(INT32_MAX), UInt64(INT32_MAX) + 1, v)) return false;
    // Both parse paths produce a value within int32 range, so this narrowing conversion does not
    // lose information.
    Value = Integer(v);
    return true;
}

Integer StrToInt(const String& S) {
    Integer v;
    if (!TryStrToInt(S, v)) RaiseNotInteger(S);
    return v;
}

Integer StrToIntDef(const String& S, Integer Default) {
    Integer v;
    return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToInt64(const String& S, Int64& Value) {
    return ParseInteger(S, 64, UInt64(INT64_MAX), UInt64(INT64_MAX) + 1, Value);
}

Int64 StrToInt64(const String& S) {
    Int64 v;
    if (!TryStrToInt64(S, v)) RaiseNotInteger(S);
    return v;
}

Int64 StrToInt64Def(const String& S, Int64 Default) {
    Int64 v;
    return TryStrToInt64(S, v) ? v : Default;
}

String BoolToStr(bool B, bool UseBoolStrs) {
    // UseBoolStrs picks the "True"/"False" words; otherwise true becomes "-1" and false becomes
    // "0".
    if (UseBoolStrs) return B ? u"True" : u"False";
    return B ? u"-1" : u"0";
}

bool TryStrToBool(const String& S, bool& Value) {
    // Blanks are trimmed first. "True" and "False" match in any case, and any other text is
    // accepted if TryStrToFloat parses it, with nonzero meaning true: "-1" is true and "0.0" is
    // false.
    String t = Trim(S);
    if (SameText(t, u"True")) {
        Value = true;
        return true;
    }
    if (SameText(t, u"False")) {
        Value = false;
        return true;
    }
    Extended f;
    if (TryStrToFloat(t, f)) {
        Value = f != 0;
        return true;
    }
    return false;
}

bool StrToBool(const String& S) {
    bool b;
    if (!TryStrToBool(S, b)) throw EConvertError(u"'%s' is not a valid boolean value", {S});
    return b;
}

bool StrToBoolDef(const String& S, bool Default) {
    bool b;
    return TryStrToBool(S, b) ? b : Default;
}
