// Format: specifiers, width, precision, indexes and errors.
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(Format, Specifiers) {
    const String name = u"Ann";
    const AnsiString ansi = "caf\xE9";
    const Int64 big = Int64(1) << 40;
    // %d takes 64-bit signed and unsigned values, %u shows -1 as a 32-bit unsigned value, %x
    // prints uppercase hex, %s takes wide, narrow and Ansi strings, index prefixes move the
    // argument pointer so a later plain %s continues after it, * reads width or precision from the
    // arguments, and %m puts negatives in parentheses.
    struct Case {
        String got;
        const char16_t* want;
    } cases[] = {
        {Format(u"%d items", {5}), u"5 items"},
        {Format(u"%5d|%-5d|", {42, 42}), u"   42|42   |"},
        {Format(u"%.4d", {-42}), u"-0042"},
        {Format(u"%d", {big}), u"1099511627776"},
        {Format(u"%d", {UINT64_MAX}), u"18446744073709551615"},
        {Format(u"%u", {-1}), u"4294967295"},
        {Format(u"%x %.4X", {255, 255}), u"FF 00FF"},
        {Format(u"%x", {Int64(-1)}), u"FFFFFFFFFFFFFFFF"},
        {Format(u"%s/%s/%s/%s", {name, u"w", "u8", ansi}), u"Ann/w/u8/café"},
        {Format(u"[%6s][%-6s][%.2s]", {name, name, name}), u"[   Ann][Ann   ][An]"},
        {Format(u"%s%c", {u'x', u'y'}), u"xy"},
        {Format(u"%1:s %0:s %s", {u"a", u"b"}), u"b a b"},
        {Format(u"%*d|%-*d|%.*f", {5, 42, 4, 7, 1, 3.14159}), u"   42|7   |3.1"},
        {Format(u"%f %.3f %.0f", {3.14159, 3.14159, 2.5}), u"3.14 3.142 3"},
        {Format(u"%n", {1234567.891}), u"1,234,567.89"},
        {Format(u"%m|%m|%.0m", {1234.5, -5.0, 7.0}), u"$1,234.50|($5.00)|$7"},
        {Format(u"%m", {Currency(12)}), u"$12.00"},
        {Format(u"%e|%.3e", {1234.5, 1234.5}), u"1.23450000000000E+003|1.23E+003"},
        {Format(u"%g|%g|%.3g", {0.1 + 0.2, 1e20, 1234.5}), u"0.3|1E20|1.23E3"},
        {Format(u"%p", {reinterpret_cast<const void*>(0x1234)}), u"0000000000001234"},
        {Format(u"100%% %D", {1}), u"100% 1"},
        {Format(u"%8.3f|", {-1.5}), u"  -1.500|"},
        {Format(u"no args", {}), u"no args"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, BadFormatOrArgumentRaisesConvertError) {
    // Each call must throw EConvertError whose message quotes the format; getting past the try
    // block counts as a failure.
    auto bad = [](const String& fmt, TVarRecs args) {
        try {
            Format(fmt, args);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"Format '" + fmt + u"' invalid or incompatible with argument");
            return;
        }
        ADD_FAILURE() << UTF8Encode(fmt) << " did not raise";
    };
    // Errors cover a value of the wrong type for the specifier, too few arguments, a trailing %,
    // an unknown letter, an index past the arguments, a non-integer for * and a width too large to
    // read.
    bad(u"%d", {1.5});
    bad(u"%f", {1});
    bad(u"%s", {5});
    bad(u"%s", {true});
    bad(u"%d", {});
    bad(u"%d %d", {1});
    bad(u"abc%", {1});
    bad(u"%q", {1});
    bad(u"%5:d", {1});
    bad(u"%*d", {u"x", 1});
    bad(u"%c", {1});
    bad(u"%99999999999d", {1});
}

TEST(Format, SettingsAndFmtStr) {
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    // Explicit settings swap the decimal and thousands separators for this call only.
    EXPECT_EQ(Format(u"%.2f|%n", {1.5, 1234.5}, fs), u"1,50|1.234,50");

    // The global settings are copied and restored so other tests keep the defaults; CurrencyFormat
    // 3 puts the currency string after the amount with a space.
    TFormatSettings saved = FormatSettings;
    FormatSettings.CurrencyString = u"EUR";
    FormatSettings.CurrencyFormat = 3;
    EXPECT_EQ(Format(u"%m", {2.0}), u"2.00 EUR");
    FormatSettings = saved;

    String r;
    // FmtStr writes the formatted text into its first argument.
    FmtStr(r, u"%s=%d", {u"n", 3});
    EXPECT_EQ(r, u"n=3");
    // The exception constructor formats its message with the same rules as Format.
    EXPECT_EQ(EConvertError(u"bad %s at %d", {u"x", 4}).Message(), u"bad x at 4");
}
