// String routines, integer and float conversions of SysUtils.
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <random>

namespace {
// Turns a String into UTF-8 so gtest can print it in failure messages and compare it with narrow
// literals.
std::string U8(const String& s) { return UTF8Encode(s); }
} // namespace

// Every position here is 1-based. Copy(u"Hello", 2, 3) starts at 'e' and takes three units, giving
// "ell". Pos returns 0 both for a miss and for an empty pattern, so 0 always means "not found".
TEST(SysUtilsStrings, CopyPosDeleteInsertUseOneBasedPositions) {
    EXPECT_EQ(Copy(u"Hello", 2, 3), u"ell");
    EXPECT_EQ(Copy(u"Hello", 0, 2), u"He"); // index clamps, count stays
    EXPECT_EQ(Copy(u"Hello", 4, 100), u"lo");
    EXPECT_EQ(Copy(u"Hello", 3), u"llo");
    EXPECT_EQ(Copy(u"Hello", 6, 1), u"");
    EXPECT_EQ(Copy(u"Hello", 2, -1), u"");
    EXPECT_EQ(Copy(u"Hello", 2, MaxInt), u"ello"); // no overflow in Index + Count

    EXPECT_EQ(Pos(u"lo", u"Hello"), 4);
    EXPECT_EQ(Pos(u"x", u"Hello"), 0);
    EXPECT_EQ(Pos(u"", u"Hello"), 0);
    EXPECT_EQ(Pos(u'l', u"Hello"), 3);
    // PosEx searches from its offset. Offset 4 finds the second 'l' at 4. Offset 6 lies past the
    // five units and gives 0. Offset 0 also gives 0: unlike Copy's index, it is not clamped up to
    // 1.
    EXPECT_EQ(PosEx(u"l", u"Hello", 4), 4);
    EXPECT_EQ(PosEx(u"l", u"Hello", 6), 0);
    EXPECT_EQ(PosEx(u"H", u"Hello", 0), 0);

    String s = u"Hello";
    // Delete(s, 2, 2) removes "el". An index of 0, or one past the end, leaves the string as it
    // is, where Copy would clamp. A count that runs past the end just cuts off the tail.
    Delete(s, 2, 2);
    EXPECT_EQ(s, u"Hlo");
    Delete(s, 0, 2);
    EXPECT_EQ(s, u"Hlo");
    Delete(s, 2, 100);
    EXPECT_EQ(s, u"H");
    Delete(s, 5, 1);
    EXPECT_EQ(s, u"H");

    s = u"Hello";
    // Insert(u"XY", s, 3) puts the text before the third unit, giving "He" + "XY" + "llo". An
    // index past the end appends, and a negative index prepends.
    Insert(u"XY", s, 3);
    EXPECT_EQ(s, u"HeXYllo");
    Insert(u"!", s, 100);
    EXPECT_EQ(s, u"HeXYllo!");
    Insert(u">", s, -3);
    EXPECT_EQ(s, u">HeXYllo!");
    EXPECT_EQ(StringOfChar(u'-', 3), u"---");
    // A negative count gives an empty string, not an error.
    EXPECT_EQ(StringOfChar(u'-', -1), u"");
}

TEST(SysUtilsStrings, TrimAndCaseMapping) {
    // Trimming removes every leading or trailing unit at or below the space, so control characters
    // such as \x01 go as well as blanks.
    EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
    EXPECT_EQ(TrimLeft(u"  a "), u"a ");
    EXPECT_EQ(TrimRight(u"  a \x01"), u"  a");
    EXPECT_EQ(Trim(u"   "), u"");

    // The plain forms touch ASCII only; the Ansi forms map all of Unicode.
    EXPECT_EQ(U8(UpperCase(Str("äbc"))), "äBC");
    // UpperCase and LowerCase change ASCII letters only, so ä and Ä come back untouched.
    EXPECT_EQ(U8(LowerCase(Str("ÄBC"))), "Äbc");
    // AnsiUpperCase maps one unit to one unit. σ becomes Σ, but ß stays as it is because its
    // capital would take more than one letter.
    EXPECT_EQ(U8(AnsiUpperCase(Str("äbcßσ"))), "ÄBCßΣ"); // ß has no one-letter capital
    EXPECT_EQ(U8(AnsiLowerCase(Str("ÀÉΣЖ"))), "àéσж");
    EXPECT_EQ(U8(AnsiUpperCase(Str("\xF0\x90\x90\xA8x"))), "\xF0\x90\x90\x80X"); // outside the BMP
    // The single-character mappings also reach beyond Latin-1. ÿ maps to Ÿ, and dotted capital İ
    // lowers to a plain ASCII i.
    EXPECT_EQ(ToUpper(u'ÿ'), u'Ÿ');
    EXPECT_EQ(ToLower(u'İ'), u'i');
}

TEST(SysUtilsStrings, Comparisons) {
    EXPECT_LT(CompareStr(u"abc", u"abd"), 0);
    // CompareStr compares code units: 'a' is 0x61 and 'B' is 0x42, so "a" sorts after "B". A
    // proper prefix sorts first.
    EXPECT_GT(CompareStr(u"a", u"B"), 0); // ordinal
    EXPECT_GT(CompareStr(u"abc", u"ab"), 0);
    EXPECT_EQ(CompareText(u"Hello", u"hELLO"), 0);
    // CompareText folds letters to upper case before comparing. In "A_" against "AB", '_' (0x5F)
    // is compared with 'B' (0x42), so the result is positive. Folding to lower case instead would
    // compare '_' with 'b' (0x62) and give a negative result.
    EXPECT_GT(CompareText(u"A_", u"ab"), 0); // letters compare as upper case
    EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
    // SameText folds ASCII only, so é and É differ. AnsiSameText folds all of Unicode.
    EXPECT_FALSE(SameText(Str("é"), Str("É")));
    EXPECT_TRUE(AnsiSameText(Str("é"), Str("É")));
    EXPECT_FALSE(AnsiSameText(u"ab", u"abc"));

    // AnsiCompareStr orders by letter first and uses case only to break a tie. So "a" sorts before
    // "B", and "a" sorts before "A".
    EXPECT_LT(AnsiCompareStr(u"a", u"B"), 0); // alphabetic before ordinal
    EXPECT_LT(AnsiCompareStr(u"a", u"A"), 0); // lower case first on a tie
    EXPECT_GT(AnsiCompareStr(u"b", u"A"), 0);
    EXPECT_EQ(AnsiCompareStr(u"abc", u"abc"), 0);
    // The two strings differ only in the case of their ASCII letters, and both hold the same ß, so
    // they compare equal.
    EXPECT_EQ(AnsiCompareText(Str("Straße"), Str("STRAßE")), 0);
    EXPECT_LT(AnsiCompareText(u"apple", u"Banana"), 0);
}

// Each row is (source, pattern, replacement, flags, expected). Without rfReplaceAll only the first
// match is replaced. Matching runs left to right without overlap, so in "aaa" the pattern "aa" is
// consumed once and "ba" is left. An empty pattern leaves the source unchanged.
TEST(SysUtilsStrings, StringReplace) {
    struct Case {
        const char16_t *s, *old, *repl;
        TReplaceFlags flags;
        const char16_t* want;
    } cases[] = {
        {u"aXbXc", u"X", u"--", {}, u"a--bXc"},
        {u"aXbXc", u"X", u"--", {rfReplaceAll}, u"a--b--c"},
        {u"aXbxc", u"x", u"_", {rfReplaceAll, rfIgnoreCase}, u"a_b_c"},
        {u"aXbxc", u"x", u"_", {rfReplaceAll}, u"aXb_c"},
        {u"aaa", u"aa", u"b", {rfReplaceAll}, u"ba"},
        {u"abc", u"", u"x", {rfReplaceAll}, u"abc"},
        {u"abab", u"ab", u"abab", {rfReplaceAll}, u"abababab"}, // no rescanning of the result
    };
    // Each failure is tagged with its source string so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(StringReplace(c.s, c.old, c.repl, c.flags), c.want) << U8(c.s);
}

TEST(SysUtilsStrings, QuotingAndDelimiters) {
    // QuotedStr wraps the text in the quote and doubles each quote inside it.
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");

    // AnsiExtractQuotedStr returns the unquoted text and moves p just past the closing quote; a
    // doubled quote reads as one. With no closing quote it returns the rest and leaves p on the
    // terminator. If the text does not start with the quote, it returns empty and leaves p where
    // it was.
    String src = u"'a''b'rest";
    const Char* p = src.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(p, u'\''), u"a'b");
    EXPECT_EQ(String(p), u"rest");
    String open = u"'abc";
    p = open.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(p, u'\''), u"abc");
    EXPECT_EQ(*p, 0);
    String plain = u"abc";
    p = plain.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(p, u'\''), u"");
    EXPECT_EQ(p, plain.c_str());

    // AnsiDequotedStr is stricter than the extractor. It returns the input unchanged unless the
    // quotes enclose all of it, so text after the closing quote ("'x'y") or a missing close ("'x")
    // leaves the input whole.
    EXPECT_EQ(AnsiDequotedStr(u"'x''y'", u'\''), u"x'y");
    EXPECT_EQ(AnsiDequotedStr(u"x", u'\''), u"x");
    EXPECT_EQ(AnsiDequotedStr(u"'x'y", u'\''), u"'x'y");
    EXPECT_EQ(AnsiDequotedStr(u"'x", u'\''), u"'x");

    // The index is 1-based: position 2 of "a/b" is '/'. Position 4 lies past the end and gives
    // false.
    EXPECT_TRUE(IsDelimiter(u"\\/", u"a/b", 2));
    EXPECT_FALSE(IsDelimiter(u"\\/", u"a/b", 1));
    EXPECT_FALSE(IsDelimiter(u"\\/", u"a/b", 4));
    // In "c:\dir/file.txt", '\' is at 3, '/' at 7 and '.' at 12. The last of these, the dot at 12,
    // wins. A miss gives 0.
    EXPECT_EQ(LastDelimiter(u"\\/.", u"c:\\dir/file.txt"), 12);
    EXPECT_EQ(LastDelimiter(u".", u"none"), 0);

    // A lone LF, a lone CR and a CRLF each become a single CRLF, so an existing CRLF is not
    // doubled. tlbsLF maps every form to a lone LF instead.
    EXPECT_EQ(AdjustLineBreaks(u"a\nb\rc\r\nd"), u"a\r\nb\r\nc\r\nd");
    EXPECT_EQ(AdjustLineBreaks(u"a\r\nb\r", tlbsLF), u"a\nb\n");
}

TEST(SysUtilsIntegers, ToText) {
    EXPECT_EQ(IntToStr(-5), u"-5");
    // INT64_MIN has no positive counterpart, and the unsigned maxima do not fit a signed type;
    // each must still print in full.
    EXPECT_EQ(IntToStr(Int64(INT64_MIN)), u"-9223372036854775808");
    EXPECT_EQ(IntToStr(Cardinal(4294967295u)), u"4294967295");
    EXPECT_EQ(IntToStr(UInt64(UINT64_MAX)), u"18446744073709551615");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    // The digit count is a minimum width, not a maximum. -1 as an Integer prints all 8 digits of
    // its 32-bit pattern, and as an Int64 all 16. Zero still gives "0" when 0 digits are asked
    // for.
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-1), 0), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0, 0), u"0");
}

// The accepted syntax includes leading blanks, a sign, and '$', "0x" or 'x' for hex. Hex reads as
// a 32-bit pattern, so "$FFFFFFFF" is -1. Leading zeros do not count towards the 32 bits, as
// "$00000000FF" shows.
TEST(SysUtilsIntegers, StrToIntAcceptsThePlatformSyntax) {
    struct Case {
        const char16_t* s;
        Integer want;
    } good[] = {{u"123", 123},         {u"  -42", -42},       {u"+7", 7},
                {u"$FF", 255},         {u"0x1f", 31},         {u"x10", 16},
                {u"$FFFFFFFF", -1},    {u"-$10", -16},        {u"2147483647", 2147483647},
                {u"-2147483648", INT32_MIN}, {u"007", 7},     {u"$00000000FF", 255}};
    for (const Case& c : good) {
        Integer v = 0;
        EXPECT_TRUE(TryStrToInt(c.s, v)) << U8(c.s);
        EXPECT_EQ(v, c.want) << U8(c.s);
    }
    // Trailing blanks, separators, a lone sign or prefix, and values outside the Integer range are
    // all rejected. "$100000000" fails because it needs 33 bits.
    for (const char16_t* bad : {u"", u" ", u"12a", u"2147483648", u"-2147483649", u"1 ", u"-", u"$", u"1.0",
                                u"0x", u"$100000000", u"1,000", u"--1"}) {
        Integer v = 99;
        EXPECT_FALSE(TryStrToInt(bad, v)) << U8(bad);
        // On each rejected text StrToIntDef returns its default.
        EXPECT_EQ(StrToIntDef(bad, -7), -7);
    }
    try {
        StrToInt(u"12a");
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the input as given.
        EXPECT_EQ(e.Message(), u"'12a' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
    // Hex is again read as a bit pattern, so "$8000000000000000" is INT64_MIN. The same magnitude
    // written in decimal is out of range and throws.
    EXPECT_EQ(StrToInt64(u"$8000000000000000"), INT64_MIN);
    EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def(u"x", 3), 3);
}

TEST(SysUtilsIntegers, Booleans) {
    // By default BoolToStr writes the numeric forms "-1" and "0"; passing true as the second
    // argument gives the names. StrToBool accepts the names in any case and any number, and every
    // nonzero number, such as 2.5, is true. Other words throw, unless the Def form supplies the
    // result.
    EXPECT_EQ(BoolToStr(true), u"-1");
    EXPECT_EQ(BoolToStr(false), u"0");
    EXPECT_EQ(BoolToStr(true, true), u"True");
    EXPECT_TRUE(StrToBool(u"true"));
    EXPECT_FALSE(StrToBool(u"FALSE"));
    EXPECT_TRUE(StrToBool(u"-1"));
    EXPECT_TRUE(StrToBool(u"2.5"));
    EXPECT_FALSE(StrToBool(u"0"));
    EXPECT_THROW(StrToBool(u"yes"), EConvertError);
    EXPECT_TRUE(StrToBoolDef(u"yes", true));
}

// FloatToStr keeps 15 significant digits, so 0.1 + 0.2, stored as 0.30000000000000004, prints as
// 0.3. Exponent form starts when the integer part needs 16 digits (1E15) or when the value is
// below 0.0001. The exponent has no plus sign and no leading zeros. 1234567890123456 is cut to 15
// digits, and its 16th digit, 6, rounds the last kept digit up.
TEST(SysUtilsFloat, FloatToStrGivesFifteenDigitsAndSwitchesToExponents) {
    struct Case {
        double v;
        const char16_t* want;
    } cases[] = {
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {0, u"0"},
        {-0.5, u"-0.5"},
        {100, u"100"},
        {123.456, u"123.456"},
        {1e20, u"1E20"},
        {1.5e-5, u"1.5E-5"},
        {0.0001, u"0.0001"},
        {0.00001, u"1E-5"},
        {1e15, u"1E15"},
        {1e14, u"100000000000000"},
        {123456789012345.0, u"123456789012345"},
        {1234567890123456.0, u"1.23456789012346E15"},
        {1234567890123465.0, u"1.23456789012347E15"}, // an exact tie rounds away from zero
        {-1.25e-10, u"-1.25E-10"},
        {1.7976931348623157e308, u"1.79769313486232E308"},
        {4.9406564584124654e-324, u"4.94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
        {std::numeric_limits<double>::infinity(), u"INF"},
        {-std::numeric_limits<double>::infinity(), u"-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.v), c.want) << c.v;

    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    // Only the decimal separator changes the output here.
    EXPECT_EQ(FloatToStr(1.5, fs), u"1,5");
}

// prec is the count of significant digits and digits the count of decimals. 0.125 is an exact tie
// and rounds away from zero; 2.675 is stored just below 2.675 and rounds down. -0.001 rounds to
// zero and loses its sign. 9.999 carries into a new digit, giving 10.00. 1e20 needs more than 15
// digits, so ffFixed falls back to exponent form.
TEST(SysUtilsFloat, FloatToStrF) {
    struct Case {
        double v;
        TFloatFormat f;
        Integer prec, digits;
        const char16_t* want;
    } cases[] = {
        {1234.5678, ffFixed, 15, 2, u"1234.57"},
        {1234.5678, ffNumber, 15, 2, u"1,234.57"},
        {1234567.5, ffNumber, 15, 0, u"1,234,568"},
        {1234.5678, ffCurrency, 15, 2, u"$1,234.57"},
        {-1234.5678, ffCurrency, 15, 2, u"($1,234.57)"},
        {0.125, ffFixed, 15, 2, u"0.13"}, // exact tie
        {2.675, ffFixed, 15, 2, u"2.67"}, // just below the tie in binary
        {-0.001, ffFixed, 15, 2, u"0.00"},
        {0.05, ffFixed, 15, 1, u"0.1"},
        {0.5, ffFixed, 15, 0, u"1"},
        {9.999, ffFixed, 15, 2, u"10.00"},
        {1e20, ffFixed, 15, 2, u"1E20"},
        {1234.5, ffExponent, 5, 2, u"1.2345E+03"},
        {1234.5, ffExponent, 4, 2, u"1.235E+03"},
        {-0.00012, ffExponent, 3, 0, u"-1.20E-4"},
        {0, ffExponent, 3, 2, u"0.00E+00"},
        {1e20, ffGeneral, 15, 3, u"1E020"},
        {12.5, ffGeneral, 2, 0, u"13"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits), c.want) << c.v << " " << c.f;

    TFormatSettings fs;
    fs.ThousandSeparator = u'.';
    fs.DecimalSeparator = u',';
    fs.CurrencyString = Str("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    // With these two format codes the currency string follows the amount after a space, and a
    // negative amount takes a leading minus instead of parentheses.
    EXPECT_EQ(U8(FloatToStrF(1234.5, ffCurrency, 15, 2, fs)), "1.234,50 €");
    EXPECT_EQ(U8(FloatToStrF(-1234.5, ffCurrency, 15, 2, fs)), "-1.234,50 €");
}

// A format has up to three sections split by ';': positive, negative and zero. An explicit
// negative section prints no minus of its own, as the parentheses case shows. An empty middle
// section (";;") lets negatives use the first section with a minus. '0' forces a digit and '#'
// drops it, so 0.5 under "#.##" is ".5" and zero prints as nothing. "E+" always signs the
// exponent, while "E-" signs negative exponents only.
TEST(SysUtilsFloat, FormatFloatSections) {
    // Columns: 1234, -1234, 0.5, 0.
    struct Case {
        const char16_t* fmt;
        const char16_t* want[4];
    } cases[] = {
        {u"", {u"1234", u"-1234", u"0.5", u"0"}},
        {u"0", {u"1234", u"-1234", u"1", u"0"}},
        {u"0.00", {u"1234.00", u"-1234.00", u"0.50", u"0.00"}},
        {u"#.##", {u"1234", u"-1234", u".5", u""}},
        {u"#,##0.00", {u"1,234.00", u"-1,234.00", u"0.50", u"0.00"}},
        {u"#,##0.00;(#,##0.00)", {u"1,234.00", u"(1,234.00)", u"0.50", u"0.00"}},
        {u"#,##0.00;;Zero", {u"1,234.00", u"-1,234.00", u"0.50", u"Zero"}},
        {u"0.000E+00", {u"1.234E+03", u"-1.234E+03", u"5.000E-01", u"0.000E+00"}},
        {u"#.###E-0", {u"1.234E3", u"-1.234E3", u"5E-1", u"0E0"}},
        {u"\"$\"0.0 'u;x'", {u"$1234.0 u;x", u"-$1234.0 u;x", u"$0.5 u;x", u"$0.0 u;x"}},
        {u"00000", {u"01234", u"-01234", u"00001", u"00000"}},
        {u"0.0;-0.0;\"nil\"", {u"1234.0", u"-1234.0", u"0.5", u"nil"}},
    };
    const double values[4] = {1234, -1234, 0.5, 0};
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(FormatFloat(c.fmt, values[i]), c.want[i]) << U8(c.fmt) << " " << values[i];

    // The sign and the section are chosen after rounding. -0.001 rounds to 0.00 and loses its
    // minus. 0.01 rounds to 0.0 at one decimal, so the zero section "nil" applies.
    EXPECT_EQ(FormatFloat(u"0.00", -0.001), u"0.00");         // rounds to zero: no sign
    EXPECT_EQ(FormatFloat(u"0.0;-0.0;\"nil\"", 0.01), u"nil"); // rounds to zero: zero section
    EXPECT_EQ(FormatFloat(u"0.00", 2.675), u"2.67");
    // A single comma anywhere in the integer digits turns on grouping in threes.
    EXPECT_EQ(FormatFloat(u"#,##0", 1234567.0), u"1,234,567");
    // When all the optional decimals round away, the decimal point goes with them.
    EXPECT_EQ(FormatFloat(u"0.##", 0.001), u"0");
}

// Surrounding blanks, a bare leading or trailing point, and underflow to 0 are accepted. Overflow
// (1e400), inner blanks, thousand separators, hex, and the "INF" and "NAN" that FloatToStr writes
// are rejected. So those two texts do not read back.
TEST(SysUtilsFloat, StrToFloat) {
    struct Case {
        const char16_t* s;
        double want;
    } good[] = {{u"1.5", 1.5},   {u" -2.25 ", -2.25}, {u".5", 0.5},     {u"5.", 5},
                {u"1e3", 1000},  {u"1.5E-5", 1.5e-5}, {u"+3", 3},       {u"1e-400", 0},
                {u"0.3", 0.3},   {u"123456789012345678901234567890", 1.2345678901234568e29}};
    for (const Case& c : good) {
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(c.s, v)) << U8(c.s);
        EXPECT_EQ(v, c.want) << U8(c.s);
    }
    for (const char16_t* bad : {u"", u"abc", u"1,5", u"1.5.2", u"1e", u"e5", u"1e400", u"-", u".", u"1 2", u"0x10",
                                u"INF", u"nan"}) {
        double v;
        // Only the return value is checked; v is not read after a failure.
        EXPECT_FALSE(TryStrToFloat(bad, v)) << U8(bad);
    }
    try {
        StrToFloat(u"x1");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'x1' is not a valid floating point value");
    }
    EXPECT_EQ(StrToFloatDef(u"bad", 2.5), 2.5);
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    // The separator in the settings is the only one accepted, so '.' fails once ',' is set.
    EXPECT_EQ(StrToFloat(u"1,5", fs), 1.5);
    EXPECT_THROW(StrToFloat(u"1.5", fs), EConvertError);

    // Every value reads back from the text FloatToStr gives, to its 15 digits.
    for (double v : {0.1, 1.0 / 7, 123456.789, 6.02214076e23, -1.602e-19}) {
        double r = StrToFloat(FloatToStr(v));
        EXPECT_NEAR(r, v, std::fabs(v) * 1e-14);
    }
}

TEST(SysUtilsFloat, CurrencyIsExact) {
    // Currency holds the amount times 10000 in an Int64 Value, so 1234.5678 is 12345678. CurrToStr
    // drops trailing zeros.
    Currency c = StrToCurr(u"1234.5678");
    EXPECT_EQ(c.Value, 12345678);
    EXPECT_EQ(CurrToStr(c), u"1234.5678");
    EXPECT_EQ(CurrToStr(StrToCurr(u"-0.1")), u"-0.1");
    EXPECT_EQ(CurrToStr(Currency(0)), u"0");
    // Parsing rounds to 4 decimals with ties to even. 0.00005 is 0.5 units and rounds to 0;
    // 0.00015 is 1.5 units and rounds to 2.
    EXPECT_EQ(StrToCurr(u"0.00005").Value, 0);  // half to even
    EXPECT_EQ(StrToCurr(u"0.00015").Value, 2);
    EXPECT_EQ(StrToCurr(u"1.5e2").Value, 1500000);
    // The largest amount is INT64_MAX / 10000, which is 922337203685477.5807, so 922337203685478
    // is out of range.
    EXPECT_EQ(StrToCurr(u"922337203685477.5807").Value, INT64_MAX);
    Currency dummy;
    EXPECT_FALSE(TryStrToCurr(u"922337203685478", dummy));
    // CurrToStrF rounds ties away from zero. 1234.565 is exact in Currency and becomes 1234.57,
    // and -2.5 becomes -3. This differs from the half-to-even rule StrToCurr uses.
    EXPECT_EQ(CurrToStrF(StrToCurr(u"1234.565"), ffCurrency, 2), u"$1,234.57");
    EXPECT_EQ(CurrToStrF(StrToCurr(u"-2.5"), ffFixed, 0), u"-3");
    EXPECT_EQ(FloatToCurr(0.1).Value, 1000);
    EXPECT_THROW(FloatToCurr(1e300), EConvertError);
    // FromUnits takes raw units: 25000 is 2.5.
    EXPECT_EQ(CurrToFloat(Currency::FromUnits(25000)), 2.5L);
}

// The reference rounds the exact decimal value. to_chars with 800 digits writes a double's full
// exact expansion, since no double needs that many. Exponent places the point before the first
// digit, so 123.4 ("1.234e+02") has Exponent 3. keep is the stricter of the significant-digit and
// decimal-place limits.
TEST(SysUtilsFloat, DecimalRoundingMatchesTheExactValue) {
    // Reference: round the exact binary value's full expansion half away from zero.
    auto reference = [](double v, int prec, int decimals) {
        qoz_detail::TFloatDecimal r;
        char buf[1000];
        auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 800);
        std::string all(buf, res.ptr);
        std::size_t e = all.find('e');
        int exp10 = std::stoi(all.substr(e + 1));
        // Drops the '.' after the first digit, leaving the bare digit string.
        std::string digits = all.substr(0, 1) + all.substr(2, e - 2);
        r.Exponent = exp10 + 1;
        long keep = std::min<long>(prec, long(r.Exponent) + decimals);
        // A negative keep puts the rounding point left of the first digit, so the value rounds to
        // zero and Digits stays empty. keep == 0 still rounds. For example 0.5 with 0 decimals has
        // Exponent 0, so keep is 0. Digit '5' rounds up to "1" with Exponent 1, which is 1.
        if (keep < 0) return r;
        bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9') digits[std::size_t(i--)] = '0';
            if (i < 0) {
                digits = "1";
                r.Exponent++;
            } else
                ++digits[std::size_t(i)];
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        r.Digits = digits;
        // The sign is kept only if some digit survives, matching the rule that rounding to zero
        // shows no minus.
        r.Negative = v < 0 && !digits.empty();
        return r;
    };
    // The fixed seed makes the 3000 values the same on every run.
    std::mt19937_64 rng(7);
    std::vector<double> values = {0.125, 2.675, 1234567890123465.0, 0.5, 9.5, 99.95, 1e-5, 5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 3000; ++i) {
        switch (i % 3) {
        // Multiples of 1/8 are exact in binary, so values such as x.125 or x.375 are true ties at
        // two decimals.
        case 0: values.push_back(double(rng() % 100000) / 8); break;           // exact ties
        // Multiples of 0.005 are mostly not exact in binary, so they land just above or below a
        // tie.
        case 1: values.push_back(double(rng() % 1000000) * 5 / 1000); break;    // near ties
        default: {
            double d;
            // Random bit patterns cover the whole exponent range, subnormals included. NaNs and
            // infinities are filtered out.
            UInt64 bits = rng();
            std::memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d)) values.push_back(d);
        }
        }
    }
    for (double v : values)
        for (auto [prec, dec] : {std::pair{15, 1 << 20}, {4, 1 << 20}, {15, 2}, {18, 0}, {1, 1 << 20}, {15, 3}}) {
            auto got = qoz_detail::FloatToDecimal(v, prec, dec);
            auto want = reference(v, prec, dec);
            ASSERT_EQ(got.Digits, want.Digits) << v << " " << prec << " " << dec;
            // A result that rounds to nothing has no meaningful exponent or sign, so only its
            // empty digits are compared.
            if (!want.Digits.empty()) {
                ASSERT_EQ(got.Exponent, want.Exponent) << v;
                ASSERT_EQ(got.Negative, want.Negative) << v;
            }
        }
}
