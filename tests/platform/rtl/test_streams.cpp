/*
 * Tests the stream classes. TMemoryStream, TBytesStream and TStringStream are in-memory streams,
 * and TFileStream works on files. Position, Size, Seek and the typed ReadValue/WriteValue helpers
 * are checked, along with errors for short reads, bad positions and failed opens. ExpectRaises
 * requires an exact exception type and message. The StreamFiles fixture gives each file test its
 * own temporary folder, deleted after the test.
 */
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {
// If f returns normally, the test fails. An exception of another type is not caught here and
// escapes to gtest.
template <class E> void ExpectRaises(std::function<void()> f, const String& message) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// A scratch folder per test, removed afterwards.
class StreamFiles : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/qoz_streams_XXXXXX";
        Dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    String Path(const char* name) { return Str((Dir / name).string()); }
};
} // namespace

TEST(TMemoryStreamTest, WriteSeekReadAndGrowth) {
    TMemoryStream m;
    m.WriteValue<Integer>(0x01020304);
    m.WriteValue<double>(2.5);
    EXPECT_EQ(m.Size(), 12);
    EXPECT_EQ(m.Position(), 12);
    // The lowest byte comes first, so the first byte of 0x01020304 is 0x04.
    EXPECT_EQ(static_cast<Byte*>(m.Memory())[0], 0x04); // little-endian
    m.SetPosition(0);
    EXPECT_EQ(m.ReadValue<Integer>(), 0x01020304);
    EXPECT_EQ(m.ReadValue<double>(), 2.5);
    Byte b;
    // Read returns the count it transferred. ReadValue and ReadBuffer raise instead.
    EXPECT_EQ(m.Read(&b, 1), 0); // a plain Read at the end is short, not an error

    // A write beyond the end leaves a gap of zeros; Seek from the end and current.
    EXPECT_EQ(m.Seek(4, soEnd), 16);
    // The position is 16 and the size 12, so this byte lands at 16. Size becomes 17 and bytes 12
    // to 15 are zero.
    m.WriteValue<Byte>(7);
    EXPECT_EQ(m.Size(), 17);
    // 17 - 5 = 12, the start of the zero gap.
    EXPECT_EQ(m.Seek(-5, soCurrent), 12);
    EXPECT_EQ(m.ReadValue<Integer>(), 0);
    EXPECT_EQ(m.ReadValue<Byte>(), 7);

    std::vector<Byte> big(100000, 0xAB);
    m.WriteBuffer(big.data(), Integer(big.size()));
    EXPECT_GE(m.Capacity(), m.Size());
    // Shrinking below the position pulls the position back to the new size.
    m.SetSize(10);
    EXPECT_EQ(m.Position(), 10);
    // Growing from 10 to 20 fills bytes 10 to 19 with zeros, which the Int64 read below confirms.
    m.SetSize(20);
    m.SetPosition(10);
    EXPECT_EQ(m.ReadValue<Int64>(), 0); // grown bytes are zero
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    // Clear releases the buffer entirely, not just the size.
    EXPECT_EQ(m.Memory(), nullptr);
}

TEST(TMemoryStreamTest, TruncatedReadsAndBadSeeksRaise) {
    TMemoryStream m;
    m.WriteValue<Word>(1);
    m.SetPosition(1);
    // From position 1 only one byte is left, and a Word needs two.
    ExpectRaises<EReadError>([&] { m.ReadValue<Word>(); }, u"Stream read error");
    m.SetPosition(1);
    // 1 - 2 = -1, which is refused.
    ExpectRaises<EStreamError>([&] { m.Seek(-2, soCurrent); }, u"Invalid stream position");
    ExpectRaises<EStreamError>([&] { m.SetPosition(-1); }, u"Invalid stream position");
    EXPECT_EQ(m.Position(), 1); // a refused seek leaves the position alone
    ExpectRaises<EStreamError>([&] { m.SetSize(-1); }, u"Invalid stream position");
    TBytes small(4);
    // An offset of 2 plus a count of 3 runs past the 4-byte TBytes. This raises ERangeError rather
    // than a stream error.
    EXPECT_THROW(m.Read(small, 2, 3), ERangeError);
}

TEST(TMemoryStreamTest, CopyFromWholeOrPart) {
    TMemoryStream src, dst;
    const char text[] = "abcdefgh";
    src.WriteBuffer(text, 8);
    src.SetPosition(5);
    // With count 0 the source is rewound and copied in full, ignoring its position of 5.
    EXPECT_EQ(dst.CopyFrom(&src, 0), 8); // 0: all of it, from the start
    src.SetPosition(2);
    // Copies "cde" from position 2 and appends it at dst's position 8.
    EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
    EXPECT_EQ(std::string(static_cast<char*>(dst.Memory()), std::size_t(dst.Size())), "abcdefghcde");
    src.SetPosition(6);
    // From position 6 only 2 of the 3 requested bytes remain, so the copy raises.
    EXPECT_THROW(dst.CopyFrom(&src, 3), EReadError);
}

TEST(TBytesStreamTest, BytesAlwaysMatchSize) {
    TBytesStream s(TBytes{1, 2, 3});
    EXPECT_EQ(s.Size(), 3);
    s.Seek(0, soEnd);
    // Byte(i) wraps at 256, so item 1002 holds Byte(999). Bytes() grows with each write and its
    // length stays equal to Size.
    for (int i = 0; i < 1000; ++i) s.WriteValue<Byte>(Byte(i));
    EXPECT_EQ(s.Bytes().size(), 1003u);
    EXPECT_EQ(s.Bytes()[3], 0);
    EXPECT_EQ(s.Bytes()[1002], Byte(999));
    // Shrinking truncates Bytes() too.
    s.SetSize(2);
    EXPECT_EQ(s.Bytes(), (TBytes{1, 2}));
}

TEST(TStringStreamTest, EncodesAndDecodesInItsEncoding) {
    struct Case {
        const TEncoding* enc;
        TBytes bytes;
    } cases[] = {
        {TEncoding::UTF8(), {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {TEncoding::ANSI(), {'a', 0xE9, 0x80}},
        {TEncoding::Unicode(), {'a', 0, 0xE9, 0, 0xAC, 0x20}},
        {TEncoding::BigEndianUnicode(), {0, 'a', 0, 0xE9, 0x20, 0xAC}},
    };
    for (const Case& c : cases) {
        // The string is encoded into Bytes() on construction and the position is left at 0.
        // DataString decodes the bytes back through the same encoding.
        TStringStream s(u"a\u00E9\u20AC", c.enc);
        EXPECT_EQ(s.Bytes(), c.bytes) << c.enc->Kind();
        EXPECT_EQ(s.DataString(), u"a\u00E9\u20AC");
        EXPECT_EQ(s.Position(), 0);
    }
    TStringStream s;
    s.WriteString(u"h\u00E9llo");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(3), u"h\u00E9");
    EXPECT_EQ(s.ReadString(100), u"llo");
}

TEST_F(StreamFiles, FileStreamWritesAndReadsBack) {
    String name = Path("data.bin");
    {
        TFileStream f(name, fmCreate);
        f.WriteValue<Int64>(0x1122334455667788);
        f.WriteBuffer("xyz", 3);
        // 8 bytes of Int64 plus 3 of "xyz".
        EXPECT_EQ(f.Size(), 11);
    }
    {
        TFileStream f(name, fmOpenReadWrite);
        EXPECT_EQ(f.ReadValue<Int64>(), 0x1122334455667788);
        // Cuts the file to the Int64 plus 'x'.
        f.SetSize(9);
        EXPECT_EQ(f.Seek(0, soEnd), 9);
        // 9 - 10 = -1 is refused, and the position stays at 9.
        ExpectRaises<EStreamError>([&] { f.Seek(-10, soCurrent); }, u"Invalid stream position");
        EXPECT_EQ(f.Position(), 9);
    }
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(m.Size(), 9);
    EXPECT_EQ(static_cast<char*>(m.Memory())[8], 'x');
    m.SetPosition(8);
    // One byte remains at position 8, too few for a Word.
    ExpectRaises<EReadError>([&] { m.ReadValue<Word>(); }, u"Stream read error");
    m.SaveToFile(Path("copy.bin"));
    EXPECT_EQ(std::filesystem::file_size(Dir / "copy.bin"), 9u);

    // Reading a file opened for reading only fails softly on write.
    TFileStream r(name, fmOpenRead);
    // A stream opened with fmOpenRead raises EWriteError on write.
    EXPECT_THROW(r.WriteValue<Byte>(1), EWriteError);
}

TEST_F(StreamFiles, OpenAndCreateErrorsCarryTheSystemMessage) {
    String missing = Path("missing.bin");
    ExpectRaises<EFOpenError>([&] { TFileStream f(missing, fmOpenRead); },
                              u"Cannot open file \"" + missing + u"\". The system cannot find the file specified.");
    String noDir = Path("nodir/new.bin");
    ExpectRaises<EFCreateError>([&] { TFileStream f(noDir, fmCreate); },
                                u"Cannot create file \"" + noDir + u"\". The system cannot find the file specified.");
    // A folder path exists but cannot be opened as a file stream.
    EXPECT_THROW(TFileStream(Str(Dir.string()), fmOpenRead), EFOpenError); // a folder is no file
}

// The first stream stays open while the second is tried. Whether the second open succeeds depends
// on both streams' access and share flags, as each row of the table states.
TEST_F(StreamFiles, ShareModesAreHonouredBetweenStreams) {
    String name = Path("shared.bin");
    { TFileStream f(name, fmCreate); }
    struct Case {
        Word first, second;
        bool secondOpens;
    } cases[] = {
        {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyNone, true},
        {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareExclusive, true},
        {fmCreate | fmShareExclusive, fmOpenRead, false},
    };
    for (const Case& c : cases) {
        // first lives inside the loop body, so it closes at the end of each case. Each case then
        // starts with the file unlocked.
        TFileStream first(name, c.first);
        bool opened = true;
        try {
            TFileStream second(name, c.second);
        } catch (const EFOpenError& e) {
            opened = false;
            EXPECT_NE(e.Message().find(u"being used by another process"), String::npos);
        }
        // std::hex prints the flag words of a failing row.
        EXPECT_EQ(opened, c.secondOpens) << std::hex << c.first << " then " << c.second;
    }
    // Closing releases the lock.
    { TFileStream f(name, fmOpenRead | fmShareExclusive); }
    // This open fails if closing the earlier exclusive stream had not released its lock.
    TFileStream again(name, fmOpenRead | fmShareExclusive);
}
