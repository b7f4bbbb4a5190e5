// The text form of component streams (form files) and its conversion to and from the binary form.
#include "vcl/Filer.h"

#include <cmath>

namespace {

// Upper-cases only ASCII a–z, so keyword matching ignores case for ASCII letters and compares
// every other character exactly.
Char Up(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }
// Compares a token with a null-terminated literal ignoring ASCII case, so "OBJECT", "Object" and
// "object" all match u"object"; a length mismatch fails before any character is compared.
bool SameName(const String& a, const char16_t* b) {
    std::size_t n = std::char_traits<char16_t>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}
// Decimal text of v, widened byte by byte; the digits and sign are ASCII, so no decoding is
// needed.
String IntText(Int64 v) {
    std::string s = std::to_string(v);
    return String(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------
// Text to binary

enum TokenKind { tkEOF, tkSymbol, tkStr, tkInt, tkFlt, tkChr, tkBin };

// Splits the UTF-8 text into one current token at a time: Next fills Kind and the matching field,
// and the converter reads those fields before calling Next again. Line counts newlines for error
// messages.
class Parser {
public:
    explicit Parser(std::string Text) : FText(std::move(Text)) {
        // A leading UTF-8 byte-order mark is skipped so the first token starts after it; then Next
        // primes the first token, so Kind is valid as soon as the parser exists.
        if (FText.size() >= 3 && FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
        Next();
    }

    TokenKind Kind = tkEOF;
    String Text;    // symbol, or the decoded string
    Int64 Int = 0;
    Extended Flt = 0;
    // Set only by Number, and cleared by every Next, so a stale suffix never leaks into the
    // following token.
    char Suffix = 0; // s, c, d after a float
    Char Chr = 0;
    std::string Bin;
    int Line = 1;

    [[noreturn]] void Fail(const String& What) { throw EParserError(u"%s on line %d", {What, Line}); }
    void Expect(Char c) {
        if (Kind != tkChr || Chr != c) Fail(String(u"'") + c + u"' expected");
        Next();
    }
    bool IsChar(Char c) const { return Kind == tkChr && Chr == c; }
    bool IsSymbol(const char16_t* s) const { return Kind == tkSymbol && SameName(Text, s); }

    // Picks the token kind from its first byte. A sign counts as part of a number only when a
    // digit follows it, so a lone '-' or '+' comes out as a tkChr and '+' can join string pieces.
    void Next() {
        SkipBlanks();
        Suffix = 0;
        if (FPos >= FText.size()) {
            Kind = tkEOF;
            return;
        }
        unsigned char c = Peek();
        if (IsAlpha(c)) return Symbol();
        if (c == '\'' || c == '#') return StringToken();
        if (IsDigit(c) || ((c == '-' || c == '+') && FPos + 1 < FText.size() && IsDigit(Byte(FText[FPos + 1]))))
            return Number();
        if (c == '$') return Hex();
        if (c == '{') return Binary();
        // Any other byte, including '=', '[', '(', '<' and bytes of 0x80 or above, becomes a
        // one-character tkChr token.
        ++FPos;
        Kind = tkChr;
        Chr = Char(c);
    }

private:
    std::string FText;
    std::size_t FPos = 0;

    unsigned char Peek() const { return Byte(FText[FPos]); }
    static bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static int HexVal(unsigned char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }

    // Bytes at or below space are blanks; a newline is counted before it is skipped, so Line stays
    // correct across blank lines.
    void SkipBlanks() {
        while (FPos < FText.size()) {
            unsigned char c = Peek();
            if (c == '\n') ++Line;
            if (c > ' ') break;
            ++FPos;
        }
    }

    // A dot stays inside the symbol only when a letter follows it, so "Form2.Edit1" is one symbol,
    // while in "a.1" the symbol stops before the dot.
    void Symbol() {
        std::size_t start = FPos;
        while (FPos < FText.size() && (IsAlpha(Peek()) || IsDigit(Peek()) ||
                                       (Peek() == '.' && FPos + 1 < FText.size() && IsAlpha(Byte(FText[FPos + 1])))))
            ++FPos;
        Kind = tkSymbol;
        Text.assign(FText.begin() + std::ptrdiff_t(start), FText.begin() + std::ptrdiff_t(FPos));
    }

    // 'quoted' pieces and #code characters, adjacent: 'a'#13#10'b'
    void StringToken() {
        Text.clear();
        std::string run; // UTF-8 bytes of a quoted piece
        for (;;) {
            if (FPos < FText.size() && Peek() == '\'') {
                ++FPos;
                run.clear();
                for (;;) {
                    // A quoted piece must close on its own line; reaching a line break or the end
                    // of the text raises "Unterminated string".
                    if (FPos >= FText.size() || Peek() == '\n' || Peek() == '\r') Fail(u"Unterminated string");
                    char c = FText[FPos++];
                    if (c == '\'') {
                        if (FPos < FText.size() && Peek() == '\'') {
                            ++FPos;
                            run.push_back('\'');
                            continue;
                        }
                        break;
                    }
                    run.push_back(c);
                }
                // Each quoted piece is decoded as UTF-8 on its own, so its bytes are never split
                // by a #code.
                Text += UTF8Decode(run);
            } else if (FPos < FText.size() && Peek() == '#') {
                ++FPos;
                UInt64 code = 0;
                // #$ starts a hex code and # alone a decimal one, so #65 and #$41 both give 'A'.
                bool hex = FPos < FText.size() && Peek() == '$';
                if (hex) ++FPos;
                std::size_t digits = 0;
                while (FPos < FText.size() && (hex ? HexVal(Peek()) >= 0 : IsDigit(Peek()))) {
                    code = code * (hex ? 16 : 10) + UInt64(hex ? HexVal(Peek()) : Peek() - '0');
                    // Checked after each digit, so a long run of digits fails before code could
                    // overflow.
                    if (code > 0x10FFFF) Fail(u"Invalid character code");
                    ++FPos, ++digits;
                }
                if (!digits) Fail(u"Invalid character code");
                // Codes above the 16-bit range become a surrogate pair: #128512 is 0x1F600, minus
                // 0x10000 gives 0xF600, giving 0xD83D then 0xDE00.
                if (code >= 0x10000) {
                    code -= 0x10000;
                    Text.push_back(Char(0xD800 + (code >> 10)));
                    Text.push_back(Char(0xDC00 + (code & 0x3FF)));
                } else {
                    Text.push_back(Char(code));
                }
            } else {
                break;
            }
        }
        Kind = tkStr;
    }

    // Scans sign, digits, an optional fraction and an optional exponent. The text stays an integer
    // unless one of these or a suffix makes it a float.
    void Number() {
        std::size_t start = FPos;
        if (Peek() == '-' || Peek() == '+') ++FPos;
        bool isFloat = false;
        while (FPos < FText.size() && IsDigit(Peek())) ++FPos;
        // A dot makes the number a float only when a digit follows, so "1." leaves the dot as its
        // own token.
        if (FPos < FText.size() && Peek() == '.' && FPos + 1 < FText.size() && IsDigit(Byte(FText[FPos + 1]))) {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && IsDigit(Peek())) ++FPos;
        }
        if (FPos < FText.size() && (Peek() == 'e' || Peek() == 'E')) {
            std::size_t save = FPos++;
            if (FPos < FText.size() && (Peek() == '-' || Peek() == '+')) ++FPos;
            if (FPos < FText.size() && IsDigit(Peek())) {
                isFloat = true;
                while (FPos < FText.size() && IsDigit(Peek())) ++FPos;
            } else {
                // An 'e' without exponent digits is rewound, so "12e" reads as the integer 12
                // followed by the symbol "e".
                FPos = save;
            }
        }
        std::string num = FText.substr(start, FPos - start);
        if (FPos < FText.size()) {
            // The byte is lower-cased by setting bit 0x20. It counts as a suffix only when no
            // letter or digit follows, so "1.5s" takes the Single suffix while "1.5sx" does not.
            char s = char(Peek() | 0x20);
            if ((s == 's' || s == 'c' || s == 'd') && !(FPos + 1 < FText.size() && (IsAlpha(Byte(FText[FPos + 1])) || IsDigit(Byte(FText[FPos + 1]))))) {
                Suffix = s;
                isFloat = true;
                ++FPos;
            }
        }
        String t(num.begin(), num.end());
        if (!isFloat) {
            // An integer too large for Int64 falls through and is parsed as a float.
            if (TextToInt64(t, Int)) {
                Kind = tkInt;
                return;
            }
            // too large for 64 bits: keep it as a float
        }
        if (!TextToFloat(t, Flt)) Fail(u"Invalid number");
        Kind = tkFlt;
    }

    void Hex() {
        std::size_t start = FPos++;
        while (FPos < FText.size() && HexVal(Peek()) >= 0) ++FPos;
        std::string num = FText.substr(start, FPos - start);
        // The length includes the '$', so one to sixteen hex digits pass; "$" alone or more than
        // sixteen digits are refused.
        if (num.size() < 2 || num.size() > 17) Fail(u"Invalid number");
        if (!TextToInt64(String(num.begin(), num.end()), Int)) Fail(u"Invalid number");
        Kind = tkInt;
    }

    // Reads hex digit pairs up to '}', skipping blanks and line breaks and counting newlines: "{0A
    // FF}" gives bytes 0x0A and 0xFF, while "{ABC}" leaves a digit without its pair and fails.
    void Binary() {
        ++FPos;
        Bin.clear();
        int hi = -1;
        for (;;) {
            if (FPos >= FText.size()) Fail(u"Unterminated binary value");
            unsigned char c = Peek();
            ++FPos;
            if (c == '}') break;
            if (c == '\n') ++Line;
            if (c <= ' ') continue;
            int v = HexVal(c);
            if (v < 0) Fail(u"Invalid binary value");
            if (hi < 0) hi = v;
            else {
                Bin.push_back(char(hi * 16 + v));
                hi = -1;
            }
        }
        if (hi >= 0) Fail(u"Invalid binary value");
        Kind = tkBin;
    }
};

// Walks the token stream of one object and writes the same structure through the writer, so the
// nesting in the text becomes nested null-terminated lists in the binary.
class TextToBinaryConverter {
public:
    TextToBinaryConverter(Parser& P, TWriter& W) : FP(P), FW(W) {}

    void Object(int Depth) {
        // Depth grows by one for each nested object, so text nested too deep is refused before
        // recursion can exhaust the stack.
        if (Depth > MaxStreamNesting) FP.Fail(u"Nesting too deep");
        TFilerFlags flags;
        if (FP.IsSymbol(u"inherited")) flags.Include(ffInherited);
        else if (FP.IsSymbol(u"inline")) flags.Include(ffInline);
        else if (!FP.IsSymbol(u"object")) FP.Fail(u"'object' expected");
        FP.Next();
        // With one identifier it is the class name and the name stays empty; "Button1: TButton"
        // moves the first identifier into name.
        String name, className = Identifier();
        if (FP.IsChar(u':')) {
            FP.Next();
            name = className;
            className = Identifier();
        }
        Integer pos = 0;
        if (FP.IsChar(u'[')) {
            FP.Next();
            if (FP.Kind != tkInt) FP.Fail(u"Integer expected");
            pos = Integer(FP.Int);
            flags.Include(ffChildPos);
            FP.Next();
            FP.Expect(u']');
        }
        // The binary order is prefix, class name, object name, unlike the text, which puts the
        // name first.
        FW.WritePrefix(flags, pos);
        FW.WriteStr(className);
        FW.WriteStr(name);
        while (FP.Kind == tkSymbol && !IsObjectStart() && !FP.IsSymbol(u"end")) Property(Depth);
        // The first null ends the property list and the second ends the child list, so an object
        // with no children still writes two terminators.
        FW.WriteListEnd();
        while (IsObjectStart()) Object(Depth + 1);
        FW.WriteListEnd();
        if (!FP.IsSymbol(u"end")) FP.Fail(u"'end' expected");
        FP.Next();
    }

private:
    Parser& FP;
    TWriter& FW;

    bool IsObjectStart() const { return FP.IsSymbol(u"object") || FP.IsSymbol(u"inherited") || FP.IsSymbol(u"inline"); }

    // Names are written as short strings with a one-byte length, so more than 255 characters are
    // refused here.
    String Identifier() {
        if (FP.Kind != tkSymbol) FP.Fail(u"Identifier expected");
        String s = FP.Text;
        if (s.size() > 255) FP.Fail(u"Identifier too long");
        FP.Next();
        return s;
    }

    void Property(int Depth) {
        FW.WriteStr(Identifier());
        FP.Expect(u'=');
        Value(Depth);
    }

    // Chooses the binary tag from the token: integers and floats by kind and suffix, strings
    // joined by '+', symbols as identifiers, and '[', '(' and '<' for sets, lists and collections.
    void Value(int Depth) {
        if (Depth > MaxStreamNesting) FP.Fail(u"Nesting too deep");
        switch (FP.Kind) {
        case tkInt: FW.WriteInteger(FP.Int); FP.Next(); return;
        case tkFlt:
            switch (FP.Suffix) {
            case 's': FW.WriteSingle(Single(FP.Flt)); break;
            case 'c':
                // Currency is fixed point with four decimals, so the limit keeps the scaled units
                // inside Int64; the negated form also refuses NaN, which fails every comparison.
                if (!(std::fabs(FP.Flt) < 9.2e14)) FP.Fail(u"Invalid number");
                FW.WriteCurrency(Currency::FromUnits(qoz_typinfo::CurrencyUnits(FP.Flt)));
                break;
            case 'd': FW.WriteDate(TDateTime(FP.Flt)); break;
            default: FW.WriteFloat(FP.Flt); break;
            }
            FP.Next();
            return;
        case tkStr: {
            String s = FP.Text;
            FP.Next();
            while (FP.IsChar(u'+')) {
                FP.Next();
                if (FP.Kind != tkStr) FP.Fail(u"String expected");
                s += FP.Text;
                FP.Next();
            }
            FW.WriteString(s);
            return;
        }
        // A symbol value such as True, nil or clNone is handed to WriteIdent, which picks its tag.
        case tkSymbol: FW.WriteIdent(Identifier()); return;
        case tkBin:
            FW.WriteBinary(FP.Bin.data(), Integer(FP.Bin.size()));
            FP.Next();
            return;
        case tkChr:
            if (FP.IsChar(u'[')) {
                FP.Next();
                FW.WriteValue(vaSet);
                if (!FP.IsChar(u']')) {
                    // Set element names are written one after another and ended by an empty name.
                    // The counter stops a list once it passes 64.
                    for (int n = 0;; ++n) {
                        if (n > 64) FP.Fail(u"Too many set elements");
                        FW.WriteStr(Identifier());
                        if (!FP.IsChar(u',')) break;
                        FP.Next();
                    }
                }
                FP.Expect(u']');
                FW.WriteStr(String());
                return;
            }
            if (FP.IsChar(u'(')) {
                FP.Next();
                FW.WriteListBegin();
                while (!FP.IsChar(u')')) {
                    // Without this check a missing ')' would reach the end of the text and fail
                    // with the less specific "Invalid property value".
                    if (FP.Kind == tkEOF) FP.Fail(u"')' expected");
                    Value(Depth + 1);
                }
                FP.Next();
                FW.WriteListEnd();
                return;
            }
            if (FP.IsChar(u'<')) {
                FP.Next();
                FW.WriteValue(vaCollection);
                while (!FP.IsChar(u'>')) {
                    if (!FP.IsSymbol(u"item")) FP.Fail(u"'item' expected");
                    FP.Next();
                    // The optional "item [n]" index is written as an integer right before that
                    // item's property list.
                    if (FP.IsChar(u'[')) {
                        FP.Next();
                        if (FP.Kind != tkInt) FP.Fail(u"Integer expected");
                        FW.WriteInteger(FP.Int);
                        FP.Next();
                        FP.Expect(u']');
                    }
                    FW.WriteListBegin();
                    while (!FP.IsSymbol(u"end")) {
                        if (FP.Kind != tkSymbol) FP.Fail(u"'end' expected");
                        Property(Depth + 1);
                    }
                    FP.Next();
                    FW.WriteListEnd();
                }
                FP.Next();
                FW.WriteListEnd();
                return;
            }
            [[fallthrough]];
        default: FP.Fail(u"Invalid property value");
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Binary to text

class BinaryToTextConverter {
public:
    BinaryToTextConverter(TReader& R, std::string& Out) : FR(R), FOut(Out) {}

    // Mirrors the text-to-binary converter: it reads prefix, class and name, then properties and
    // children up to their null terminators. Indent grows by two per level, so Indent / 2 is the
    // nesting depth checked against MaxStreamNesting.
    void Object(int Indent) {
        if (Indent / 2 > MaxStreamNesting) throw EReadError(u"Invalid stream format: nesting too deep");
        TFilerFlags flags;
        Integer pos;
        FR.ReadPrefix(flags, pos);
        String className = FR.ReadStr();
        String name = FR.ReadStr();
        Pad(Indent);
        Put(flags.Contains(ffInherited) ? "inherited " : flags.Contains(ffInline) ? "inline " : "object ");
        if (!name.empty()) {
            Put(name);
            Put(": ");
        }
        Put(className);
        if (flags.Contains(ffChildPos)) {
            Put(" [");
            Put(IntText(pos));
            Put("]");
        }
        Put("\r\n");
        while (!FR.EndOfList()) Property(Indent + 2);
        FR.ReadListEnd();
        while (!FR.EndOfList()) Object(Indent + 2);
        FR.ReadListEnd();
        Pad(Indent);
        Put("end\r\n");
    }

private:
    TReader& FR;
    std::string& FOut;

    void Put(const char* s) { FOut += s; }
    void Put(const String& s) {
        for (Char c : s) FOut.push_back(c < 0x80 ? char(c) : '?'); // names are ASCII; strings go through Quote
    }
    void Pad(int n) { FOut.append(std::size_t(n), ' '); }

    void Property(int Indent) {
        Pad(Indent);
        Put(FR.ReadStr());
        Put(" = ");
        Value(Indent, 0);
        Put("\r\n");
    }

    // Printable ASCII inside quotes, everything else as #code.
    static std::string Quote(const String& s) {
        std::string out;
        bool inQuote = false;
        for (Char c : s) {
            if (c >= u' ' && c < 0x7F) {
                if (!inQuote) out.push_back('\''), inQuote = true;
                if (c == u'\'') out.push_back('\'');
                out.push_back(char(c));
            } else {
                if (inQuote) out.push_back('\''), inQuote = false;
                // A surrogate pair comes out as two codes, which the parser reads back as the same
                // two units.
                out += "#" + std::to_string(unsigned(c));
            }
        }
        if (inQuote) out.push_back('\'');
        if (out.empty()) out = "''";
        return out;
    }

    // Appends ".0" when a finite value prints with no dot or exponent (3 gives "3.0"), so the
    // parser reads it back as a float and not an integer.
    void FloatText(Extended v, const char* suffix) {
        String t = FloatToText(v);
        std::string s(t.begin(), t.end());
        if (std::isfinite(double(v)) && s.find_first_of(".eE") == std::string::npos) s += ".0";
        FOut += s;
        FOut += suffix;
    }

    // Chooses the text form from the next tag without consuming it; cases that print delimiters
    // consume the tag with ReadValue first, and the typed reads consume their own tag.
    void Value(int Indent, int Depth) {
        if (Depth > MaxStreamNesting) throw EReadError(u"Invalid stream format: nesting too deep");
        switch (FR.NextValue()) {
        case vaList:
            FR.ReadValue();
            Put("(");
            while (!FR.EndOfList()) {
                Put("\r\n");
                Pad(Indent + 2);
                Value(Indent + 2, Depth + 1);
            }
            FR.ReadListEnd();
            Put(")");
            return;
        case vaInt8: case vaInt16: case vaInt32: case vaInt64: Put(IntText(FR.ReadInt64())); return;
        case vaExtended: case vaDouble: FloatText(FR.ReadFloat(), ""); return;
        case vaSingle: FloatText(FR.ReadFloat(), "s"); return;
        case vaDate: FloatText(FR.ReadFloat(), "d"); return;
        case vaCurrency: {
            Currency c = FR.ReadCurrency();
            // exact decimal text of the fixed-point units
            Int64 u = c.Value;
            bool neg = u < 0;
            // Negating through UInt64 keeps the most negative Int64 from overflowing.
            UInt64 a = neg ? UInt64(0) - UInt64(u) : UInt64(u);
            std::string frac = std::to_string(a % 10000);
            frac = std::string(4 - frac.size(), '0') + frac;
            while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
            FOut += (neg ? "-" : "") + std::to_string(a / 10000) + "." + frac + "c";
            return;
        }
        case vaString: case vaLString: case vaWString: case vaUTF8String: {
            String s = FR.ReadString();
            // Strings of up to 64 units stay on the property line; longer ones are split into
            // pieces of 64 on their own lines joined by '+', so 130 units give pieces of 64, 64
            // and 2.
            if (s.size() <= 64) {
                FOut += Quote(s);
                return;
            }
            for (std::size_t i = 0; i < s.size(); i += 64) {
                std::size_t n = std::min<std::size_t>(64, s.size() - i);
                // a surrogate pair stays in one piece
                if (i + n < s.size() && s[i + n - 1] >= 0xD800 && s[i + n - 1] <= 0xDBFF) ++n;
                Put("\r\n");
                Pad(Indent + 2);
                FOut += Quote(s.substr(i, n));
                if (i + n < s.size()) Put(" +");
                // The loop header adds 64 again, so the next piece starts at i + n even when a
                // surrogate pair made this piece 65 units long.
                i += n - 64;
            }
            return;
        }
        // Each of these tags carries only a name, so ReadIdent yields its text.
        case vaIdent: case vaFalse: case vaTrue: case vaNil: case vaNull: Put(FR.ReadIdent()); return;
        case vaBinary: {
            FR.ReadValue();
            TBytes data = FR.ReadBinary();
            static const char hex[] = "0123456789ABCDEF";
            Put("{");
            for (std::size_t i = 0; i < data.size(); ++i) {
                // Thirty-two bytes, that is 64 hex digits, per indented line.
                if (i % 32 == 0) {
                    Put("\r\n");
                    Pad(Indent + 2);
                }
                FOut.push_back(hex[data[i] >> 4]);
                FOut.push_back(hex[data[i] & 15]);
            }
            Put("}");
            return;
        }
        case vaSet: {
            FR.ReadValue();
            Put("[");
            // Names run up to the empty terminator; the counter refuses a set once it passes 64
            // names.
            for (int n = 0;; ++n) {
                String name = FR.ReadStr();
                if (name.empty()) break;
                if (n > 64) throw EReadError(u"Invalid stream format");
                if (n) Put(", ");
                Put(name);
            }
            Put("]");
            return;
        }
        case vaCollection: {
            FR.ReadValue();
            Put("<");
            while (!FR.EndOfList()) {
                Put("\r\n");
                Pad(Indent + 2);
                Put("item");
                TValueType t = FR.NextValue();
                // Only an Int8, Int16 or Int32 tag before the list is read as an item index; any
                // other value is left for ReadListBegin, which then rejects it.
                if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
                    Put(" [");
                    Put(IntText(FR.ReadInt64()));
                    Put("]");
                }
                Put("\r\n");
                FR.ReadListBegin();
                while (!FR.EndOfList()) {
                    if (Depth > MaxStreamNesting) throw EReadError(u"Invalid stream format: nesting too deep");
                    Pad(Indent + 4);
                    Put(FR.ReadStr());
                    Put(" = ");
                    Value(Indent + 4, Depth + 1);
                    Put("\r\n");
                }
                FR.ReadListEnd();
                Pad(Indent + 2);
                Put("end");
            }
            FR.ReadListEnd();
            Put(">");
            return;
        }
        default: throw EReadError(u"Invalid stream format");
        }
    }
};

} // namespace

void ObjectTextToBinary(TStream* Input, TStream* Output) {
    // The whole rest of the input is read into memory, since the parser works on one string;
    // ReadBuffer takes an Integer count, hence the size limit.
    Int64 size = Input->Size() - Input->Position();
    if (size < 0) size = 0;
    if (size > std::numeric_limits<Integer>::max()) throw EReadError(u"Stream read error");
    std::string text(std::size_t(size), '\0');
    if (size) Input->ReadBuffer(text.data(), Integer(size));
    Parser parser(std::move(text));
    TWriter writer(Output);
    writer.WriteSignature();
    TextToBinaryConverter conv(parser, writer);
    conv.Object(0);
    // Exactly one root object is allowed; any token after its 'end' is an error.
    if (parser.Kind != tkEOF) parser.Fail(u"End of file expected");
    // Sends the writer's buffered bytes to Output before the function returns.
    writer.FlushBuffer();
}

void ObjectBinaryToText(TStream* Input, TStream* Output) {
    std::string out;
    {
        // The reader lives in its own scope so that its destructor gives buffered but unread bytes
        // back to Input; the text is written to Output only after the whole conversion succeeded,
        // so a malformed stream writes nothing.
        TReader reader(Input);
        reader.ReadSignature();
        BinaryToTextConverter conv(reader, out);
        conv.Object(0);
    }
    if (!out.empty()) Output->WriteBuffer(out.data(), Integer(out.size()));
}

void ObjectResourceToText(TStream* Input, TStream* Output) {
    // 0xFF, the type as a word (RT_RCDATA), the name up to a zero byte, a flags word, the size
    Byte marker = 0;
    Word type = 0, flags = 0;
    Input->ReadBuffer(&marker, 1);
    // The type word is read in the host's byte order and must be 10, the numeric value of
    // RT_RCDATA.
    Input->ReadBuffer(&type, 2);
    if (marker != 0xFF || type != 10) throw EReadError(u"Invalid stream format");
    // The name is skipped up to its zero byte; a name longer than 255 bytes is refused so a stream
    // with no zero does not run to its end.
    for (int n = 0;; ++n) {
        Byte c;
        Input->ReadBuffer(&c, 1);
        if (!c) break;
        if (n >= 255) throw EReadError(u"Invalid stream format");
    }
    Input->ReadBuffer(&flags, 2);
    Cardinal size = 0;
    Input->ReadBuffer(&size, 4);
    // The declared size is checked against what Input still holds before any byte is copied.
    if (Int64(size) > Input->Size() - Input->Position()) throw EReadError(u"Stream read error");
    TMemoryStream body;
    if (size) body.CopyFrom(Input, size);
    body.SetPosition(0);
    ObjectBinaryToText(&body, Output);
}

void ObjectTextToResource(TStream* Input, TStream* Output) {
    TMemoryStream binary;
    ObjectTextToBinary(Input, &binary);
    // the resource is named after the class of the root
    binary.SetPosition(4);
    String className;
    {
        TReader reader(&binary);
        TFilerFlags fl;
        Integer pos;
        reader.ReadPrefix(fl, pos);
        className = reader.ReadStr();
    }
    std::string header = "\xFF";
    header.push_back(10);
    header.push_back(0);
    // Letters a–z are upper-cased as the resource name; every other unit is written as its low
    // byte.
    for (Char c : className) header.push_back(char(c >= u'a' && c <= u'z' ? c - 32 : c));
    header.push_back(0);
    // The flags word of the resource header.
    header.push_back(0x30);
    header.push_back(0x10);
    // The size is written in the host's byte order, and it covers the whole binary stream,
    // signature included.
    Cardinal size = Cardinal(binary.Size());
    header.append(reinterpret_cast<const char*>(&size), 4);
    Output->WriteBuffer(header.data(), Integer(header.size()));
    binary.SetPosition(0);
    Output->CopyFrom(&binary, 0);
}
