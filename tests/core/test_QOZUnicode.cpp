/*
 * Checks the generated case-folding table returned by rcc() and the routines built on it: upper
 * and lower conversion, text comparison, raw wide-string helpers, and UTF-16 to UTF-8 conversion
 * with strict or lenient surrogate handling and an optional byte-order mark. The table tests count
 * entries per status, check the two special entries and check the entry order, where the
 * upper-case head of a folding group may come before lower codes. The routine tests run
 * table-style cases through each function.
 */
#include "core/QOZUnicode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Counts, by a linear scan over all max_trans entries, those whose Status equals the given value.
int CountStatus(Byte status) {
    int n = 0;
    for (int i = 0; i < max_trans; ++i) n += rcc()[i].Status == status;
    return n;
}

TEST(QOZUnicodeTable, CountsOfTheGeneratedTable) {
    // The 3.1 foldings of the plane as the installed database gives them (see gen_casefold.py).
    EXPECT_EQ(CountStatus(CFT_COMMON), 682);
    EXPECT_EQ(CountStatus(CFT_SIMPLE), 27);
    EXPECT_EQ(CountStatus(CFT_FULL), 103);
    EXPECT_EQ(CountStatus(CFT_SPECIAL), 2);
    // The four statuses add up to the whole table, so no entry has any other status.
    EXPECT_EQ(max_trans, 682 + 27 + 103 + 2);
    for (int i = 0; i < max_trans; ++i) EXPECT_EQ(rcc()[i].Zero, 0);
}

TEST(QOZUnicodeTable, TurkicEntriesAreTheOldLayout) {
    // Maps the code of each special entry to its first folded unit.
    std::map<Word, Word> special;
    for (int i = 0; i < max_trans; ++i)
        if (rcc()[i].Status == CFT_SPECIAL) special[rcc()[i].Code] = rcc()[i].Folded[0];
    EXPECT_EQ(special, (std::map<Word, Word>{{0x0130, 0x0069}, {0x0131, 0x0131}}));
}

// Code order, except that the upper-case letter of a folded character heads its group.
TEST(QOZUnicodeTable, OrderPutsTheUpperCaseLetterFirstInItsGroup) {
    const std::map<Word, Word> heads = {
        {0x0069, 0x0049}, {0x006B, 0x004B}, {0x0073, 0x0053}, {0x00E5, 0x00C5}, {0x01C6, 0x01C4},
        {0x01C9, 0x01C7}, {0x01CC, 0x01CA}, {0x01F3, 0x01F1}, {0x03B2, 0x0392}, {0x03B5, 0x0395},
        {0x03B8, 0x0398}, {0x03B9, 0x0399}, {0x03BA, 0x039A}, {0x03BC, 0x039C}, {0x03C0, 0x03A0},
        {0x03C1, 0x03A1}, {0x03C3, 0x03A3}, {0x03C6, 0x03A6}, {0x03C9, 0x03A9}, {0x1E61, 0x1E60}};
    // Groups the entries that are not full foldings by their first folded unit. A group of two or
    // more shares one folding, and its first member is the one listed first in the table.
    std::map<Word, std::vector<Word>> groups;
    for (int i = 0; i < max_trans; ++i)
        if (rcc()[i].Status != CFT_FULL) groups[rcc()[i].Folded[0]].push_back(rcc()[i].Code);
    std::map<Word, Word> found;
    for (auto& [folded, codes] : groups) {
        if (codes.size() < 2) continue;
        found[folded] = codes[0];
        // After the head, the remaining codes of each group must be in ascending order.
        EXPECT_TRUE(std::is_sorted(codes.begin() + 1, codes.end())) << std::hex << folded;
    }
    EXPECT_EQ(found, heads);

    // Collects the heads that are not the smallest code of their group, meaning they were placed
    // ahead of lower codes. Only two such heads are expected.
    std::set<Word> moved;
    for (auto& [folded, head] : heads)
        if (groups[folded][0] != *std::min_element(groups[folded].begin(), groups[folded].end())) moved.insert(head);
    EXPECT_EQ(moved, (std::set<Word>{0x039C, 0x0399}));
    Word prev = 0;
    for (int i = 0; i < max_trans; ++i) {
        Word c = rcc()[i].Code;
        // Apart from the common entries of the moved heads, the codes must never decrease along
        // the table.
        if (moved.count(c) && rcc()[i].Status == CFT_COMMON) continue;
        EXPECT_LE(prev, c) << "entry " << i + 1;
        prev = c;
    }
}

TEST(QOZUnicode, CaseConversion) {
    struct Case {
        String in, upper, lower;
    } cases[] = {
        {u"straße", u"STRAßE", u"straße"},   // the sharp s only has a full folding
        {u"STRASSE", u"STRASSE", u"strasse"},
        {u"\u0130", u"\u0130", u"i"},        // dotted capital I lower-cases to plain i
        {u"i", u"I", u"i"},
        {u"\u0131", u"\u0131", u"\u0131"},   // dotless i is listed with itself
        {u"\u03BC\u00B5", u"\u039C\u00B5", u"\u03BC\u03BC"}, // micro sign is no folded form
        {u"\u03C2\u03C3", u"\u03C2\u03A3", u"\u03C3\u03C3"},
        {u"\u212A", u"\u212A", u"k"},        // Kelvin sign
        {u"k", u"K", u"k"},
        {u"\u0345", u"\u0345", u"\u03B9"},
        {u"", u"", u""},
    };
    for (auto& c : cases) {
        // Both conversions are checked for every case, including the empty string.
        EXPECT_EQ(QOZUnicodeUpper(c.in), c.upper) << UTF8Encode(c.in);
        EXPECT_EQ(QOZUnicodeLower(c.in), c.lower) << UTF8Encode(c.in);
    }
    EXPECT_EQ(QOZUnicodeUpperChar(u'\u03BC'), u'\u039C');
    EXPECT_EQ(QOZUnicodeUpperChar(u'a'), u'A');
    // A character that has only a full folding has no single-unit upper case, so it is returned
    // unchanged.
    EXPECT_EQ(QOZUnicodeUpperChar(u'\u00DF'), u'\u00DF');
}

TEST(QOZUnicode, Comparisons) {
    // SameText does not match every pair that QOZUnicodeLower maps to the same text: the Kelvin
    // sign lowers to k, yet it does not equal K.
    EXPECT_FALSE(QOZUnicodeSameText(u"\u212A", u"K"));
    EXPECT_TRUE(QOZUnicodeSameText(u"\u03C3", u"\u03A3"));
    EXPECT_FALSE(QOZUnicodeSameText(u"\u03C2", u"\u03A3"));
    EXPECT_TRUE(QOZUnicodeSameText(u"Hello", u"hELLO"));

    // CompareText returns only -1, 0 or 1. Units compare as unsigned, so 0xFFFF sorts after 'a',
    // and comparison stops at a NUL unit, so texts that differ only after it are equal.
    EXPECT_EQ(QOZUnicodeCompareText(u"abc", u"ABC"), 1);
    EXPECT_EQ(QOZUnicodeCompareText(u"ab", u"abc"), -1);
    EXPECT_EQ(QOZUnicodeCompareText(u"\uFFFF", u"a"), 1); // unsigned units
    EXPECT_EQ(QOZUnicodeCompareText(String(u"a\0b", 3), String(u"a\0c", 3)), 0);

    // CompareStr returns the difference of the first differing units, counting a missing unit as
    // 0: "" against "a" gives 0 - 97 = -97, and "abcd" against "abc" gives 'd' - 0.
    EXPECT_EQ(QOZUnicodeCompareStr(u"", u"a"), -97);
    EXPECT_EQ(QOZUnicodeCompareStr(u"b", u"a"), 1);
    EXPECT_EQ(QOZUnicodeCompareStr(u"abc", u"abc"), 0);
    EXPECT_EQ(QOZUnicodeCompareStr(u"abcd", u"abc"), 'd');
}

TEST(QOZUnicode, WideStringPrimitives) {
    const Char text[] = u"abc";
    // StrScan can find the terminating NUL itself, and it returns nullptr when the unit is absent.
    EXPECT_EQ(QOZUnicodeStrScan(text, u'b'), text + 1);
    EXPECT_EQ(QOZUnicodeStrScan(text, 0), text + 3);
    EXPECT_EQ(QOZUnicodeStrScan(text, u'z'), nullptr);
    EXPECT_EQ(QOZUnicodeGetStringOf(u'x', 3), u"xxx");
    // A negative count gives an empty string here and leaves the buffer untouched below.
    EXPECT_EQ(QOZUnicodeGetStringOf(u'x', -1), u"");
    Char buf[4] = {u'a', u'a', u'a', 0};
    QOZFillUnicodeChar(buf, 2, u'z');
    EXPECT_EQ(String(buf), u"zza");
    QOZFillUnicodeChar(buf, -5, u'q');
    EXPECT_EQ(String(buf), u"zza");
}

TEST(QOZUnicode, ConvertUTF16toUTF8) {
    struct Case {
        String src;
        ConversionFlags flags;
        bool bom;
        ConversionResult result;
        std::string target;
    } cases[] = {
        {u"A\u00E9\u20AC", strictConversion, false, conversionOK, "A\xC3\xA9\xE2\x82\xAC"},
        {u"\xD83D\xDE00", strictConversion, false, conversionOK, "\xF0\x9F\x98\x80"},
        {u"\xDC00", strictConversion, false, sourceIllegal, ""},
        {u"ab\xD800x", strictConversion, false, sourceIllegal, "ab"},
        {u"ab\xD800", strictConversion, false, sourceIllegal, "ab"}, // trailing high surrogate
        {u"\xDC00", lenientConversion, false, conversionOK, "\xEF\xBF\xBD"},
        {u"\xD800x", lenientConversion, false, conversionOK, "\xEF\xBF\xBDx"},
        {u"", strictConversion, true, conversionOK, "\xEF\xBB\xBF"},
        {u"\uFEFF", strictConversion, true, conversionOK, "\xEF\xBB\xBF"}, // already there
        {u"\xDC00", strictConversion, true, sourceIllegal, "\xEF\xBB\xBF"},
    };
    for (auto& c : cases) {
        // target is preset to junk so each case shows it is overwritten. On failure it holds only
        // what came before the bad unit, including the BOM when one is requested. A BOM already at
        // the start of the source is not written twice, and lenient mode writes a replacement
        // sequence for each unpaired surrogate and carries on.
        RawByteString target = "junk";
        EXPECT_EQ(QOZConvertUTF16toUTF8(c.src, target, c.flags, c.bom), c.result) << UTF8Encode(c.src);
        EXPECT_EQ(target, c.target);
    }
}

} // namespace
