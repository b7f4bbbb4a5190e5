// The payload routines that item records are written with.

#include "core/QOZStreamUtils.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

namespace {

// Reads the whole stream from its start into a byte vector, skipping ReadBuffer for an empty
// stream, and leaves the position at the end.
TBytes Contents(TStream& s) {
    TBytes r(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!r.empty()) s.ReadBuffer(r.data(), Integer(r.size()));
    return r;
}

TEST(StreamUtils, ScalarsAndTheirEnd) {
    TBytesStream s;
    stWriteInteger(&s, 65535);
    stWriteByte(&s, 0xAB);
    stWriteInteger(&s, -2);
    // Integers take four bytes, low byte first, and a byte takes one, so 65535 gives FF FF 00 00,
    // -2 gives FE FF FF FF and the whole is nine bytes.
    EXPECT_EQ(Contents(s), (TBytes{0xFF, 0xFF, 0, 0, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF}));
    s.SetPosition(0);
    EXPECT_EQ(stReadInteger(&s), 65535);
    EXPECT_EQ(stReadByte(&s), 0xAB);
    EXPECT_EQ(stReadInteger(&s), -2);
    // At the end a record is cut off: that is an error, not a value.
    EXPECT_THROW(stReadByte(&s), EReadError);
    // Two bytes before the end hold only half an integer, which must raise as well rather than
    // give a partial value.
    s.SetPosition(s.Size() - 2);
    EXPECT_THROW(stReadInteger(&s), EReadError);
}

TEST(StreamUtils, StringListsPlainAndCompressed) {
    TStringList lines;
    lines.Add(u"a");
    lines.Add(u"b");
    TBytesStream plain;
    stWriteStringList(&plain, &lines, false);
    // The plain form is the four-byte length of the text, 6 here, followed by each line ended with
    // CR LF.
    EXPECT_EQ(Contents(plain), (TBytes{6, 0, 0, 0, 'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A}));

    TStringList many;
    for (int i = 0; i < 5000; ++i) many.Add(u"line " + Str(std::to_string(i % 37)) + u" \u00e9");
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        TBytesStream s;
        stWriteInteger(&s, 12345); // something before, so positions matter
        stWriteStringList(&s, &many, compressed);
        stWriteByte(&s, 0x5A);
        // Reading starts after the leading integer, and the trailing 0x5A must come next, so each
        // form has to stop exactly at the end of its own record; the old line must be replaced,
        // not kept.
        s.SetPosition(4);
        TStringList back;
        back.Add(u"old");
        stReadStringList(&s, &back, compressed);
        EXPECT_EQ(back.Text(), many.Text());
        EXPECT_EQ(stReadByte(&s), 0x5A);
    }
}

TEST(StreamUtils, DamagedStringListLengthsRaiseBeforeReading) {
    // A negative length, one beyond the six bytes present and INT32_MAX all raise before any text
    // is read, leaving the list's old line in place.
    for (Integer len : {-1, 11, INT32_MAX}) {
        SCOPED_TRACE(len);
        TBytesStream s;
        stWriteInteger(&s, len);
        s.WriteBuffer("a\r\nb\r\n", 6);
        s.SetPosition(0);
        TStringList back;
        back.Add(u"kept");
        EXPECT_THROW(stReadStringList(&s, &back, false), EReadError);
        EXPECT_EQ(back.Text(), u"kept\r\n");
    }
}

} // namespace
