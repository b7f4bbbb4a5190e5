// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type.
#include "rtl/SysUtils.h"

#include <algorithm>

// Float formatting shared with FloatConv.cpp.
String FormatFloatArg(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                      const TFormatSettings& Settings);
// Currency counterpart of the float routine declared above. Convert appends the result of one of
// these two for the E, F, G, N and M types.
String FormatCurrArg(Currency Value, TFloatFormat Format, Integer Precision, Integer Digits,
                     const TFormatSettings& Settings);

namespace {
// Cap for width, precision and literal index digits: 1 << 20 = 1048576. Number rejects a digit run
// as soon as its running value passes this cap, so the Int64 accumulation cannot overflow.
constexpr Integer MaxFieldWidth = 1 << 20; // a wider field is a broken format, not a request

// Every parse error and type mismatch ends here. The message carries the whole format string, not
// the one specifier that failed.
[[noreturn]] void BadFormat(const String& Fmt) {
    throw EConvertError(u"Format '%s' invalid or incompatible with argument", {Fmt});
}

// Digits go into buf least significant first and are then copied out in reverse. Zeros are
// prepended up to minDigits, so v = 0x1F with minDigits 4 and hex gives "001F", and a minDigits of
// -1 adds no zeros.
void AppendUnsigned(String& out, UInt64 v, Integer minDigits, bool hex) {
    static const char digitsHex[] = "0123456789ABCDEF";
    char buf[24];
    int n = 0;
    unsigned base = hex ? 16 : 10;
    // The do-while lets zero still produce the single digit "0".
    do {
        buf[n++] = digitsHex[v % base];
        v /= base;
    } while (v);
    for (Integer k = n; k < minDigits; ++k) out.push_back(u'0');
    while (n) out.push_back(Char(buf[--n]));
}

// Run copies literal text, Spec parses one specifier and pads it, and Convert renders its
// argument. ArgIndex is the shared cursor: each specifier takes the next argument, "*" also takes
// one, and an explicit index moves the cursor so later specifiers continue from there. Fmt and FS
// are references, so the object must not outlive the call that builds it.
class TFormatter {
public:
    TFormatter(const String& fmt, TVarRecs args, const TFormatSettings& fs)
        : Fmt(fmt), Args(args.begin()), ArgCount(args.size()), FS(fs) {}

    String Run() {
        String out;
        out.reserve(Fmt.size() + 16 * ArgCount);
        const std::size_t n = Fmt.size();
        for (std::size_t i = 0; i < n; ++i) {
            Char c = Fmt[i];
            if (c != u'%') {
                // The whole literal run up to the next '%' is copied in one append. i is set to
                // next-1 because the loop's ++i then lands on the '%'.
                std::size_t next = Fmt.find(u'%', i);
                if (next == String::npos) next = n;
                out.append(Fmt, i, next - i);
                i = next - 1;
                continue;
            }
            // A trailing lone '%' is an error, while "%%" emits one '%'.
            if (++i >= n) BadFormat(Fmt);
            if (Fmt[i] == u'%') {
                out.push_back(u'%');
                continue;
            }
            // Spec leaves i on the type letter, and the loop increment steps past it.
            Spec(i, out);
        }
        return out;
    }

private:
    const String& Fmt;
    const TVarRec* Args;
    std::size_t ArgCount;
    const TFormatSettings& FS;
    std::size_t ArgIndex = 0;

    const TVarRec& NextArg() {
        // Asking for more arguments than were passed raises instead of reading past Args.
        if (ArgIndex >= ArgCount) BadFormat(Fmt);
        return Args[ArgIndex++];
    }

    // Digits or "*"; returns false when neither is present.
    bool Number(std::size_t& i, Integer& value) {
        // "*" takes its value from the next argument, which must be vtInteger. A negative value is
        // passed through for Spec to interpret.
        if (i < Fmt.size() && Fmt[i] == u'*') {
            const TVarRec& a = NextArg();
            if (a.VType != TVarRec::vtInteger) BadFormat(Fmt);
            value = a.VInteger;
            ++i;
            return true;
        }
        if (i >= Fmt.size() || Fmt[i] < u'0' || Fmt[i] > u'9') return false;
        Int64 v = 0;
        while (i < Fmt.size() && Fmt[i] >= u'0' && Fmt[i] <= u'9') {
            v = v * 10 + (Fmt[i++] - u'0');
            if (v > MaxFieldWidth) BadFormat(Fmt);
        }
        value = Integer(v);
        return true;
    }

    void Spec(std::size_t& i, String& out) {
        Integer width = -1, prec = -1, num = 0;
        bool left = false;
        // The first number has two meanings. Followed by ':' it is an argument index, otherwise it
        // is the width: "%1:5d" sets ArgIndex 1, then width 5.
        bool haveNum = Number(i, num);
        if (haveNum && i < Fmt.size() && Fmt[i] == u':') {
            if (num < 0) BadFormat(Fmt);
            // The index is zero-based and may point backwards, so "%0:s %0:s" prints the first
            // argument twice. The range is checked only when NextArg reads.
            ArgIndex = std::size_t(num);
            ++i;
            haveNum = false;
        }
        if (!haveNum) {
            if (i < Fmt.size() && Fmt[i] == u'-') {
                left = true;
                ++i;
            }
            haveNum = Number(i, num);
        }
        if (haveNum) {
            // A negative width from "*" left-justifies: -6 becomes width 6, left.
            if (num < 0) {
                left = true;
                num = -num;
            }
            if (num > MaxFieldWidth) BadFormat(Fmt);
            width = num;
        }
        if (i < Fmt.size() && Fmt[i] == u'.') {
            ++i;
            Integer p;
            // "." with no digits means precision 0. A negative "*" precision means no precision
            // (-1).
            if (!Number(i, p)) p = 0;
            if (p > MaxFieldWidth) BadFormat(Fmt);
            prec = p < 0 ? -1 : p;
        }
        if (i >= Fmt.size()) BadFormat(Fmt);
        Char type = UpCase(Fmt[i]);
        const TVarRec& a = NextArg();
        // The width is measured after conversion. Right justification inserts spaces at start, so
        // width 5 on "42" gives "   42".
        std::size_t start = out.size();
        Convert(type, a, prec, out);
        std::size_t len = out.size() - start;
        if (width > 0 && std::size_t(width) > len) {
            std::size_t pad = std::size_t(width) - len;
            if (left) out.append(pad, u' ');
            else out.insert(start, pad, u' ');
        }
    }

    void Convert(Char type, const TVarRec& a, Integer prec, String& out) {
        switch (type) {
        // For D the precision is a minimum digit count, not counting the sign: -5 with precision 3
        // gives "-005".
        case u'D': {
            Int64 v;
            if (a.VType == TVarRec::vtInteger) v = a.VInteger;
            else if (a.VType == TVarRec::vtInt64) v = a.VInt64;
            else if (a.VType == TVarRec::vtUInt64) {
                AppendUnsigned(out, a.VUInt64, prec, false);
                return;
            } else BadFormat(Fmt);
            if (v < 0) out.push_back(u'-');
            // Negating in unsigned arithmetic keeps the most negative Int64 exact, giving
            // 9223372036854775808.
            AppendUnsigned(out, v < 0 ? UInt64(0) - UInt64(v) : UInt64(v), prec, false);
            return;
        }
        case u'U':
        case u'X': {
            UInt64 v;
            // A 32-bit Integer is widened through uint32_t, so -1 prints as 4294967295 or
            // FFFFFFFF.
            if (a.VType == TVarRec::vtInteger) v = std::uint32_t(a.VInteger);
            else if (a.VType == TVarRec::vtInt64) v = UInt64(a.VInt64);
            else if (a.VType == TVarRec::vtUInt64) v = a.VUInt64;
            else BadFormat(Fmt);
            AppendUnsigned(out, v, prec, type == u'X');
            return;
        }
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': {
            TFloatFormat ff;
            Integer precision, digits;
            switch (type) {
            // E and G read the precision as significant digits, defaulting to 15. F, N and M fix
            // precision at 18 and read it as decimals, defaulting to 2, or to CurrencyDecimals for
            // M.
            case u'E': ff = ffExponent, precision = prec < 0 ? 15 : prec, digits = 3; break;
            case u'G': ff = ffGeneral, precision = prec < 0 ? 15 : prec, digits = 0; break;
            case u'F': ff = ffFixed, precision = 18, digits = prec < 0 ? 2 : prec; break;
            case u'N': ff = ffNumber, precision = 18, digits = prec < 0 ? 2 : prec; break;
            default: ff = ffCurrency, precision = 18, digits = prec < 0 ? FS.CurrencyDecimals : prec; break;
            }
            if (a.VType == TVarRec::vtExtended) out += FormatFloatArg(a.VExtended, ff, precision, digits, FS);
            else if (a.VType == TVarRec::vtCurrency) out += FormatCurrArg(a.VCurrency, ff, precision, digits, FS);
            else BadFormat(Fmt);
            return;
        }
        case u'P': {
            const void* p;
            if (a.VType == TVarRec::vtPointer) p = a.VPointer;
            else if (a.VType == TVarRec::vtObject) p = a.VObject;
            else if (a.VType == TVarRec::vtClass) p = a.VClass;
            else if (a.VType == TVarRec::vtPWideChar) p = a.VPWideChar;
            else if (a.VType == TVarRec::vtPChar) p = a.VPChar;
            else BadFormat(Fmt);
            // Pointers print as uppercase hex padded to two digits per byte of a pointer.
            AppendUnsigned(out, UInt64(reinterpret_cast<std::uintptr_t>(p)), Integer(2 * sizeof(void*)), true);
            return;
        }
        case u'S': {
            // The precision caps the string length, and npos means no cap.
            std::size_t limit = prec < 0 ? String::npos : std::size_t(prec);
            switch (a.VType) {
            case TVarRec::vtUnicodeString: out.append(*a.VUnicodeString, 0, limit); return;
            case TVarRec::vtPWideChar: {
                // A null PWideChar formats as empty.
                String s = a.VPWideChar ? String(a.VPWideChar) : String();
                out.append(s, 0, limit);
                return;
            }
            case TVarRec::vtAnsiString: out.append(AnsiToString(*a.VAnsiString), 0, limit); return;
            case TVarRec::vtPChar: out.append(Str(a.VPChar), 0, limit); return;
            case TVarRec::vtChar:
                // A Char under S still honours the precision, so precision 0 drops it.
                if (limit) out.push_back(a.VChar);
                return;
            default: BadFormat(Fmt);
            }
        }
        case u'C':
            if (a.VType != TVarRec::vtChar) BadFormat(Fmt);
            out.push_back(a.VChar);
            return;
        default: BadFormat(Fmt);
        }
    }
};
} // namespace

String Format(const String& Fmt, TVarRecs Args, const TFormatSettings& Settings) {
    return TFormatter(Fmt, Args, Settings).Run();
}

// Uses the global FormatSettings.
String Format(const String& Fmt, TVarRecs Args) { return TFormatter(Fmt, Args, FormatSettings).Run(); }

void FmtStr(String& Result, const String& Fmt, TVarRecs Args) { Result = Format(Fmt, Args); }
