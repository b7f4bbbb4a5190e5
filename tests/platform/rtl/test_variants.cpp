// Variant: types, conversions, casts and comparisons.
#include "rtl/DateUtils.h"
#include "rtl/Variants.h"

#include <gtest/gtest.h>

// Each constructor overload maps to its platform type. short gives varSmallint, unsigned gives
// varLongWord, and narrow, wide and String text all give varUString. A date needs VarFromDateTime,
// because a plain double gives varDouble.
TEST(Variants, ConstructionGivesThePlatformTypes) {
    struct Case {
        Variant v;
        TVarType type;
    } cases[] = {
        {Variant(), varEmpty},           {Null(), varNull},
        {Variant(true), varBoolean},     {Variant(5), varInteger},
        {Variant(short(5)), varSmallint}, {Variant(Byte(5)), varByte},
        {Variant(Word(5)), varWord},     {Variant(5u), varLongWord},
        {Variant(Int64(5)), varInt64},   {Variant(UInt64(5)), varUInt64},
        {Variant(1.5f), varSingle},      {Variant(1.5), varDouble},
        {Variant(Currency(2)), varCurrency}, {VarFromDateTime(45000.5), varDate},
        {Variant(u"x"), varUString},     {Variant("x"), varUString},
        {Variant(String(u"x")), varUString},
    };
    for (const Case& c : cases) EXPECT_EQ(VarType(c.v), c.type) << UTF8Encode(VarTypeAsText(c.type));
    EXPECT_TRUE(VarIsEmpty(Unassigned()));
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_TRUE(VarIsNumeric(Variant(1.5)));
    EXPECT_TRUE(VarIsOrdinal(Variant(true)));
    EXPECT_TRUE(VarIsStr(Variant(u"a")));
    // A string counts as a string even when its text is a number.
    EXPECT_FALSE(VarIsNumeric(Variant(u"1")));
}

TEST(Variants, ToText) {
    EXPECT_EQ(VarToStr(Variant(42)), u"42");
    // Int64 and UInt64 print in full. Doubles print at FloatToStr's 15 digits, so 0.1 + 0.2 gives
    // "0.3". A Single prints from its own value, not the double it widens to. A Boolean prints as
    // "True", unlike BoolToStr's default "-1". VarToStrDef uses its default only for Null; Empty
    // still gives "".
    EXPECT_EQ(VarToStr(Variant(Int64(-1) << 40)), u"-1099511627776");
    EXPECT_EQ(VarToStr(Variant(UINT64_MAX)), u"18446744073709551615");
    EXPECT_EQ(VarToStr(Variant(0.1 + 0.2)), u"0.3");
    EXPECT_EQ(VarToStr(Variant(0.1f)), u"0.1"); // a Single keeps its own precision
    EXPECT_EQ(VarToStr(Variant(StrToCurr(u"12.5")) ), u"12.5");
    EXPECT_EQ(VarToStr(Variant(true)), u"True");
    EXPECT_EQ(VarToStr(VarFromDateTime(EncodeDateTime(2023, 3, 5, 14, 7, 9, 0))), u"3/5/2023 2:07:09 PM");
    EXPECT_EQ(VarToStr(Variant()), u"");
    EXPECT_EQ(VarToStr(Null()), u"");
    EXPECT_EQ(VarToStrDef(Null(), u"n/a"), u"n/a");
    EXPECT_EQ(VarToStrDef(Variant(), u"n/a"), u"");
    EXPECT_EQ(String(Variant(7)), u"7");

    // FormatSettings is global, so it is restored for later tests. EXPECT failures do not abort,
    // so the restore always runs. The separator applies to both writing and reading.
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(VarToStr(Variant(1.5)), u"1,5");
    EXPECT_EQ(Variant(u"2,5").AsDouble(), 2.5);
    FormatSettings = saved;
}

TEST(Variants, NumericConversions) {
    // Strings go through the integer syntax, with '$' for hex. Unlike TryStrToInt, blanks on both
    // sides are allowed.
    EXPECT_EQ(Variant(u" 42 ").AsInteger(), 42);
    EXPECT_EQ(Variant(u"$10").AsInteger(), 16);
    // Floats and Currency round to the nearest whole number with ties to even: 2.5 gives 2, 3.5
    // gives 4, and -3.5 gives -4. True is -1 and Empty is 0.
    EXPECT_EQ(Variant(u"2.5").AsInteger(), 2); // half to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant(StrToCurr(u"2.5")).AsInt64(), 2);
    EXPECT_EQ(Variant(StrToCurr(u"-3.5")).AsInt64(), -4);
    EXPECT_EQ(Variant(u"1e3").AsDouble(), 1000);
    // 7 becomes 70000 units. "1.23456" is 12345.6 units and rounds to 12346.
    EXPECT_EQ(Variant(7).AsCurrency().Value, 70000);
    EXPECT_EQ(Variant(u"1.23456").AsCurrency().Value, 12346);
    EXPECT_TRUE(Variant(u"true").AsBoolean());
    EXPECT_TRUE(Variant(2).AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    EXPECT_EQ(Variant(u"3/5/2023").AsDateTime(), EncodeDate(2023, 3, 5));
    // An integer is read directly as the date-time value. A LongWord keeps its bits, so 4294967295
    // becomes -1 without an overflow error.
    EXPECT_EQ(Variant(45000).AsDateTime(), 45000);
    EXPECT_EQ(Variant(4294967295u).AsInteger(), -1); // the bits of a LongWord
}

TEST(Variants, FailedConversionsRaiseWithTypeNames) {
    try {
        Variant(u"abc").AsInteger();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        // Messages name both types with VarTypeAsText's spelling.
        EXPECT_EQ(e.Message(), u"Could not convert variant of type (UnicodeString) into type (Integer)");
    }
    try {
        Null().AsDouble();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (Double)");
    }
    EXPECT_THROW(Variant(u"maybe").AsBoolean(), EVariantTypeCastError);
    EXPECT_THROW(Variant(u"x").AsDateTime(), EVariantTypeCastError);
    EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
    // A value outside the target's range raises EVariantOverflowError rather than a cast error.
    // Examples are 2^40 into an Integer, 1e30 or UINT64_MAX into an Int64, and 300 into a Byte.
    EXPECT_THROW(Variant(Int64(1) << 40).AsInteger(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e30).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(UINT64_MAX).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Null(), varInteger), EVariantTypeCastError);
    EXPECT_TRUE((std::is_base_of_v<EVariantError, EVariantTypeCastError>));
}

TEST(Variants, VarAsType) {
    // VarAsType changes the stored type itself, not just the value read out. Any value cast to
    // varNull becomes Null.
    Variant v = VarAsType(Variant(u"12"), varInteger);
    EXPECT_EQ(VarType(v), varInteger);
    EXPECT_EQ(v.AsInteger(), 12);
    EXPECT_EQ(VarType(VarAsType(Variant(12), varUString)), varUString);
    EXPECT_EQ(VarAsType(Variant(12), varOleStr).AsString(), u"12");
    EXPECT_EQ(VarType(VarAsType(Variant(255), varByte)), varByte);
    EXPECT_EQ(VarType(VarAsType(Variant(1.5), varCurrency)), varCurrency);
    EXPECT_EQ(VarAsType(Variant(u"True"), varBoolean).AsBoolean(), true);
    EXPECT_TRUE(VarIsNull(VarAsType(Variant(5), varNull)));
    EXPECT_EQ(VarType(VarAsType(Variant(45000.25), varDate)), varDate);
    EXPECT_EQ(VarTypeAsText(varLongWord), u"Cardinal");
}

TEST(Variants, Comparisons) {
    // Mixed types compare by value: 5, 5.0 and "5" are equal. Strings compare with case.
    EXPECT_TRUE(Variant(5) == Variant(5.0));
    EXPECT_TRUE(Variant(5) == Variant(u"5"));
    EXPECT_TRUE(Variant(Int64(5)) < Variant(5.5));
    EXPECT_TRUE(Variant(u"abc") == Variant(u"abc"));
    EXPECT_FALSE(Variant(u"abc") == Variant(u"ABC"));
    EXPECT_TRUE(Variant(u"abc") < Variant(u"abd"));
    // Empty equals both 0 and "".
    EXPECT_TRUE(Variant() == Variant(0));
    EXPECT_TRUE(Variant() == Variant(u""));
    // Null equals only Null and orders against nothing. Both < and >= are false, so !(a < b) does
    // not imply a >= b.
    EXPECT_TRUE(Null() == Null());
    EXPECT_FALSE(Null() == Variant(0));
    EXPECT_FALSE(Null() < Variant(0));
    EXPECT_FALSE(Null() >= Variant(0));
    EXPECT_EQ(VarCompareValue(Null(), Variant(1)), vrNotEqual);
    // Values are compared by magnitude, not by bits, so UINT64_MAX stays above -1.
    EXPECT_TRUE(Variant(UINT64_MAX) > Variant(-1));
    EXPECT_TRUE(Variant(StrToCurr(u"1.0001")) > Variant(StrToCurr(u"1")));
    // True holds -1, so it equals -1.
    EXPECT_TRUE(Variant(true) == Variant(-1));
    // VarSameValue is stricter than ==: Empty is not the same as 0.
    EXPECT_FALSE(VarSameValue(Variant(), Variant(0)));
    // A string that is not a number cannot be compared with a number and raises.
    EXPECT_THROW((void)(Variant(u"x") == Variant(1)), EVariantTypeCastError);
}
