/*
 * Tests for the string helpers: blank checks, trimming and slashes, searches that return 1-based
 * positions with 0 meaning not found, character classes and byte sets, delimited fields,
 * hexadecimal parsing, and text forms of points, rectangles and fonts. They also cover reading and
 * writing ANSI streams, case mapping, and the reversible settings encodings. Most tests are tables
 * of input and expected output checked in a loop, with the input added to the failure message.
 */
#include "core/QOZStrings.h"
#include "vcl/Graphics.h"

#include "rtl/StringList.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

namespace {

TEST(QOZStrings, BlanksTrimmingAndSlashes) {
    // Only spaces count as blank, so a tab is not empty, although QOZTrim strips tabs, line breaks
    // and the control character at the end.
    EXPECT_TRUE(QOZEmpty(u"   "));
    EXPECT_TRUE(QOZEmpty(u""));
    EXPECT_FALSE(QOZEmpty(u"\t"));
    EXPECT_EQ(QOZTrim(u"\t\r\n x y \x01"), u"x y");
    EXPECT_EQ(QOZFillString(3, u'-'), u"---");
    // A negative count gives an empty string.
    EXPECT_EQ(QOZFillString(-2, u'-'), u"");

    // QOZSlashAdd appends a backslash unless one already ends the string, and QOZSlashRemove drops
    // one trailing backslash; blank input is not trimmed first, so an empty string gains a lone
    // backslash.
    struct Case {
        String in, added, removed;
    } cases[] = {
        {u"", u"\\", u""},
        {u"  ", u"  \\", u"  "},
        {u"C:\\dir\\", u"C:\\dir\\", u"C:\\dir"},
        {u"C:\\dir", u"C:\\dir\\", u"C:\\dir"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(QOZSlashAdd(c.in), c.added) << UTF8Encode(c.in);
        EXPECT_EQ(QOZSlashRemove(c.in), c.removed) << UTF8Encode(c.in);
    }
}

TEST(QOZStrings, PositionsAndPieces) {
    // The last occurrence wins: ab occurs at 1 and 4, giving 4, while an empty or longer pattern
    // gives 0.
    EXPECT_EQ(QOZLastPos(u"ab", u"abcab"), 4);
    EXPECT_EQ(QOZLastPos(u"", u"abc"), 0);
    EXPECT_EQ(QOZLastPos(u"abcd", u"abc"), 0);
    EXPECT_EQ(QOZBackPos(u'b', u"abcab"), 5);
    EXPECT_EQ(QOZBackPos(u'z', u"abcab"), 0);
    EXPECT_EQ(QOZCount(u"abcab", u'a'), 2);
    EXPECT_EQ(QOZCount(u"", u'a'), 0);
    // The third argument is the 1-based start: from 3 the next b is at 5, and a start past the end
    // gives 0.
    EXPECT_EQ(QOZAnsiPosEx("b", "abcab", 1), 2);
    EXPECT_EQ(QOZAnsiPosEx("b", "abcab", 3), 5);
    EXPECT_EQ(QOZAnsiPosEx("b", "abcab", 6), 0);
    EXPECT_EQ(QOZAnsiPosEx("", "abcab", 1), 0);

    // A null prefix matches and a null subject does not.
    EXPECT_TRUE(QOZStrStartsWith(u"abc", nullptr));
    EXPECT_FALSE(QOZStrStartsWith(nullptr, u"a"));
    EXPECT_TRUE(QOZStrStartsWith(u"abc", u"ab"));
    EXPECT_FALSE(QOZStrStartsWith(u"ab", u"abc"));

    // The position is 1-based: an empty needle matches at 3 in a three-character string but not at
    // 0 or 4.
    EXPECT_TRUE(QOZContainsAt(u"abc", 2, u"bc"));
    EXPECT_TRUE(QOZContainsAt(u"abc", 3, u""));
    EXPECT_FALSE(QOZContainsAt(u"abc", 3, u"cd"));
    EXPECT_FALSE(QOZContainsAt(u"abc", 0, u""));
    EXPECT_FALSE(QOZContainsAt(u"abc", 4, u""));

    // The string is split at the first delimiter, and with no delimiter the second part is the
    // whole string; QOZGetRightTrimmedString cuts at the last delimiter.
    EXPECT_EQ(QOZGetFirstString(u"key:value:x", u':'), u"key");
    EXPECT_EQ(QOZGetSecondString(u"key:value:x", u':'), u"value:x");
    EXPECT_EQ(QOZGetSecondString(u"no colon", u':'), u"no colon");
    EXPECT_EQ(QOZGetRightTrimmedString(u"a.b.c", u'.'), u"a.b");
    EXPECT_EQ(QOZGetRightTrimmedString(u"abc", u'.'), u"abc");

    // QOZExtractStr removes and returns Count characters from the 1-based Index: from abcdef at 2
    // it returns bcd and leaves aef. A count past the end stops at the end, and an index past the
    // end gives an empty result.
    String s = u"abcdef";
    EXPECT_EQ(QOZExtractStr(s, 2, 3), u"bcd");
    EXPECT_EQ(s, u"aef");
    EXPECT_EQ(QOZExtractStr(s, 3, 10), u"f");
    EXPECT_EQ(s, u"ae");
    EXPECT_EQ(QOZExtractStr(s, 5, 1), u"");
}

TEST(QOZStrings, CharacterClasses) {
    // Letters outside ASCII count as alphabetic.
    EXPECT_TRUE(QOZIsCharAlpha(u'\u00E9'));
    EXPECT_TRUE(QOZIsCharAlpha(u'\u03A9'));
    EXPECT_FALSE(QOZIsCharAlpha(u'5'));
    EXPECT_TRUE(QOZIsCharAlphaNumeric(u'5'));
    EXPECT_FALSE(QOZIsCharAlphaNumeric(u'-'));
    EXPECT_TRUE(QOZIsCharUpper(u'\u00C9'));
    EXPECT_FALSE(QOZIsCharUpper(u'\u00E9'));
    EXPECT_TRUE(QOZIsCharLower(u'\u00E9'));
    // A set of bytes: characters above 0xFF are expected to be rejected rather than matched by
    // their low byte.
    TQOZAnsiCharSet digits;
    for (Byte b = '0'; b <= '9'; ++b) digits.Include(b);
    digits.Include(Byte(0xE9));
    EXPECT_TRUE(QOZCharInSet(u'7', digits));
    EXPECT_TRUE(QOZCharInSet(u'\u00E9', digits));
    EXPECT_FALSE(QOZCharInSet(u'a', digits));
    EXPECT_FALSE(QOZCharInSet(Char(0x0137), digits)); // low byte 0x37 is '7'
}

TEST(QOZStrings, CodedStrings) {
    // Empty fields are kept, so a, empty and c join as a;;c.
    EXPECT_EQ(QOZCodeString({u"a", u"", u"c"}, u';'), u"a;;c");
    EXPECT_EQ(QOZCodeInt({1, -2, 30}, u','), u"1,-2,30");
    EXPECT_EQ(QOZWideCodeInt({7}, u','), u"7");

    // Field indexes are 0-based, and a negative index or one past the last field gives an empty
    // result.
    struct Get {
        String s;
        int index;
        String field;
    } gets[] = {
        {u"a,b", 2, u""}, {u"a", 0, u"a"}, {u"a,b,c", 1, u"b"}, {u"a,b,c", 2, u"c"},
        {u",x", 0, u""},  {u"a,b", -1, u""}, {u"", 0, u""},
    };
    for (auto& g : gets) EXPECT_EQ(QOZGetCodedString(g.s, u',', g.index), g.field) << UTF8Encode(g.s) << g.index;

    // Replaces the field at the index, padding with empty fields when the index is past the end:
    // a,b with index 3 becomes a,b,,X.
    struct Set {
        String s;
        int index;
        String result;
    } sets[] = {
        {u"a,b,c", 1, u"a,X,c"}, {u"a,b", 3, u"a,b,,X"}, {u"", 0, u"X"},
        {u"a,b,c", 0, u"X,b,c"}, {u"a,b,c", 2, u"a,b,X"}, {u"a", 1, u"a,X"},
    };
    for (auto& c : sets) {
        String s = c.s;
        QOZSetCodedString(s, u"X", u',', c.index);
        EXPECT_EQ(s, c.result) << UTF8Encode(c.s) << c.index;
    }
}

// The list is emptied before fields are added. A trailing delimiter adds no field but a leading
// one does, so a lone comma gives one empty field.
TEST(QOZStrings, ParseToStrList) {
    struct Case {
        String s;
        std::vector<String> fields;
    } cases[] = {
        {u"a,,b", {u"a", u"", u"b"}}, {u"a,b,", {u"a", u"b"}}, {u",a", {u"", u"a"}}, {u",", {u""}}, {u"abc", {u"abc"}},
    };
    for (auto& c : cases) {
        TStringList list;
        list.Add(u"old");
        QOZParseToStrList(c.s, u',', &list);
        std::vector<String> got;
        for (int i = 0; i < list.Count(); ++i) got.push_back(list[i]);
        EXPECT_EQ(got, c.fields) << UTF8Encode(c.s);
    }
    TStringList untouched;
    untouched.Add(u"old");
    // An empty input leaves the list as it was, and a nil list is accepted.
    QOZParseToStrList(u"", u',', &untouched);
    EXPECT_EQ(untouched.Count(), 1);
    QOZParseToStrList(u"a,b", u',', nullptr);
}

TEST(QOZStrings, HexadecimalNumbers) {
    struct Case {
        const char* text;
        Integer value;
    } good[] = {{"$1F", 31}, {"-1f", -31}, {" ff ", 255}, {"+10", 16}, {"$ 7", 7}, {"FFFFFFFF", -1}, {"-80000000", INT32_MIN}};
    for (auto& c : good) EXPECT_EQ(QOZAnsiH2D(c.text), c.value) << c.text;

    // Rejected: a prefix or sign alone, a non-hex digit, blank text, a sign after $, nine digits
    // and inner spaces. The message quotes the input between doubled quotes.
    for (const char* bad : {"$", "1G", "", "  ", "-", "$-", "100000000", "1 2"}) {
        try {
            QOZAnsiH2D(bad);
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"''" + Str(bad) + u"'' is not a valid Integer value");
        }
    }
    EXPECT_EQ(QOZH2D(u"$7fffffff"), 0x7FFFFFFF);
    // The default is returned only when the text is not valid hex; a alone reads as 10.
    EXPECT_EQ(QOZH2DDef(u"zz", -5), -5);
    EXPECT_EQ(QOZH2DDef(u"a", -5), 10);
}

TEST(QOZStrings, PointAndRectTextForms) {
    EXPECT_EQ(QOZPointToString(TPoint(-3, 4)), u"-3,4");
    // The cases fix the parsing by example: "3," gives (0,0) while ",5" keeps its 5, a field that
    // is not a number becomes 0, and a third field leaves y at 0.
    struct PointCase {
        String text;
        TPoint p;
    } points[] = {{u"3,", {}}, {u",5", {0, 5}}, {u"3, 4", {3, 4}}, {u"x,4", {0, 4}}, {u"34", {}}, {u"1,2,3", {1, 0}}};
    for (auto& c : points) EXPECT_EQ(QOZStringToPoint(c.text), c.p) << UTF8Encode(c.text);

    EXPECT_EQ(QOZRectToString(TRect(1, 2, 3, 4)), u"1,2,3,4");
    EXPECT_EQ(QOZStringToRect(u"1,2,3,4"), TRect(1, 2, 3, 4));
    // A field that is not a number becomes 0, and three or five fields give an empty rect.
    EXPECT_EQ(QOZStringToRect(u"1, 2,x,4"), TRect(1, 2, 0, 4));
    EXPECT_EQ(QOZStringToRect(u"1,2,3"), TRect());
    EXPECT_EQ(QOZStringToRect(u"1,2,3,4,"), TRect(1, 2, 3, 4)); // a trailing delimiter adds no field
    EXPECT_EQ(QOZStringToRect(u"1,2,3,4,5"), TRect());
}

// The return value is the number of bytes written. After reading two bytes from position 1 only
// one byte is left, so asking for five raises EReadError, and a count of zero reads nothing.
TEST(QOZStrings, AnsiStreams) {
    TMemoryStream m;
    EXPECT_EQ(QOZAnsiStringToStream("abc\xE9", &m), 4);
    EXPECT_EQ(m.Size(), 4);
    m.SetPosition(1);
    EXPECT_EQ(QOZAnsiStreamToString(&m, 2), "bc");
    EXPECT_THROW(QOZAnsiStreamToString(&m, 5), EReadError);
    EXPECT_EQ(QOZAnsiStreamToString(&m, 0), "");
}

TEST(QOZStrings, CaseDelegatesToUnicodeRules) {
    EXPECT_EQ(QOZUpperCase(u"stra\u00DFe"), u"STRA\u00DFE");
    EXPECT_EQ(QOZLowerCase(u"\u0130X"), u"ix");
    EXPECT_EQ(QOZUpperCaseChar(u'i'), u'I');
    EXPECT_TRUE(QOZSameText(u"\u03C3x", u"\u03A3X"));
    // The result is the difference of character codes, so an empty string against a gives -97.
    EXPECT_EQ(QOZCompareStr(u"", u"a"), -97);
}

// Each string, including an embedded NUL and a 0xFF byte, survives both the 64 form and the keyed
// form; the 64 form begins with the byte count and a colon.
TEST(QOZStrings, SettingsEncodings) {
    EXPECT_EQ(QOZAnsiEncode64(""), "0:8200");
    EXPECT_EQ(QOZAnsiEncode64("a"), "1:HB0P");
    EXPECT_EQ(QOZAnsiEncode64("abc"), "3:HF9S");
    for (const AnsiString& s : {AnsiString(""), AnsiString("a"), AnsiString("ab"), AnsiString("abcd\0\xFF", 6)}) {
        EXPECT_EQ(QOZAnsiDecode64(QOZAnsiEncode64(s)), s);
        // The keyed form keeps the length of its input.
        AnsiString enc = QOZAnsiEncode(s, 1234);
        EXPECT_EQ(enc.size(), s.size());
        EXPECT_EQ(QOZAnsiDecode(enc, 1234), s);
    }
    // The running key: the second byte depends on the first encoded byte.
    EXPECT_EQ(QOZAnsiEncode(AnsiString("\0\0", 2), 0x0100), AnsiString("\x01\x94", 2));
    EXPECT_EQ(QOZDecode(QOZEncode(u"caf\u00E9", 77), 77), u"caf\u00E9");
    EXPECT_EQ(QOZDecode64(QOZEncode64(u"x y")), u"x y");
    QOZAnsiDecode64("9:H"); // a short group is ignored
    // A value that never went through the encoder has no count: the conversion error, not "".
    for (const char* junk : {"", "abc", "x:HB0P", ":HB0P", "99999999999999999999:0"}) {
        SCOPED_TRACE(junk);
        EXPECT_THROW(QOZAnsiDecode64(junk), EConvertError);
        EXPECT_THROW(QOZDecode64(AnsiToString(junk)), EConvertError);
    }
    EXPECT_EQ(QOZAnsiDecode64("5:HB0P"), "a  "); // a count larger than the data gives what is there
}

// The text form is name, size, colour, then four 0/1 flags; bold alone sets the first flag.
TEST(QOZStrings, FontTextForm) {
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(10);
    font.SetColor(clRed);
    font.SetStyle(TFontStyles{fsBold});
    EXPECT_EQ(QOZFontToString(&font), u"Arial,10,clRed,1,0,0,0");

    TFont back;
    QOZStringToFont(u"Courier New,12,$00102030,0,1,0,1", &back);
    EXPECT_EQ(back.Name(), u"Courier New");
    EXPECT_EQ(back.Size(), 12);
    EXPECT_EQ(back.Color(), TColor(0x102030));
    // Reading a font from text and writing it back reproduces the same text.
    EXPECT_EQ(QOZFontToString(&back), u"Courier New,12,$00102030,0,1,0,1");
    // Only the low 8 bits of a flag count; an unreadable size is 10.
    QOZStringToFont(u"Arial,big,clRed,256,1,0,0", &back);
    EXPECT_EQ(back.Size(), 10);
    EXPECT_EQ(QOZFontToString(&back), u"Arial,10,clRed,0,1,0,0");

    // Six or eight fields change nothing (a name with "," cannot come back).
    for (const Char* other : {u"Arial,10,clRed,1,0,0", u"A,B,10,clRed,1,0,0,0"}) {
        QOZStringToFont(other, &back);
        EXPECT_EQ(QOZFontToString(&back), u"Arial,10,clRed,0,1,0,0");
    }
    // An unknown colour or a flag that is not a number raises, and the font stays as it was.
    for (const Char* bad : {u"Times,9,clNoSuch,0,0,0,0", u"Times,9,clRed,0,yes,0,0"}) {
        EXPECT_THROW(QOZStringToFont(bad, &back), EConvertError);
        EXPECT_EQ(QOZFontToString(&back), u"Arial,10,clRed,0,1,0,0");
    }
}

} // namespace
