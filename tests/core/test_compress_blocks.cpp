// The LZ block coder and the zlib chunk coder over plain buffers.

#include "core/QOZProcsCompress.h"
#include "core/QOZZCommonUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a byte vector from int literals, each cut to a Byte, so fixtures can mix hex values and
// character literals.
TBytes Bytes(std::initializer_list<int> v) {
    TBytes r;
    for (int b : v) r.push_back(Byte(b));
    return r;
}
TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Runs the LZ coder into a buffer one byte longer than the input, which is the size of a stored
// block (flag byte plus the input), then trims it to the length the coder returns.
TBytes Compress(const TBytes& in) {
    TBytes out(in.size() + 1);
    Word n = QOZLZRWCompress(in.data(), out.data(), Word(in.size()));
    out.resize(n);
    return out;
}

// Decodes into a buffer of MaxBufferIndex bytes, the most one chunk restores, then trims it to the
// returned length; damaged blocks are expected to raise EReadError rather than return.
TBytes Decompress(const TBytes& block) {
    TBytes out(MaxBufferIndex);
    Word n = QOZLZRWDecompress(block.data(), out.data(), Word(block.size()));
    out.resize(n);
    return out;
}

// Seeded pseudo-random bytes: the same on every run and, in practice, not compressible.
TBytes Random(std::size_t n, unsigned seed) {
    std::mt19937 g(seed);
    TBytes r(n);
    for (auto& b : r) b = Byte(g());
    return r;
}

// Text-like data with repeats at every distance the coder can reach.
TBytes Text(std::size_t n) {
    // The fixed seed makes each call with the same n return the same bytes, and a shorter result
    // is a prefix of a longer one.
    static const char* words[] = {"alpha ", "beta ", "gamma\r\n", "delta ", "epsilon ", "zeta "};
    std::mt19937 g(7);
    TBytes r;
    while (r.size() < n) {
        std::string w = words[g() % 6];
        r.insert(r.end(), w.begin(), w.end());
    }
    r.resize(n);
    return r;
}

// Runs f and returns the UTF-8 message of the Exception it raises, or "<no exception>" when it
// returns normally, so tests can compare exact error texts.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return UTF8Encode(e.Message());
    }
    return "<no exception>";
}

// Each block starts with a flag byte, 0x80 for stored and 0x40 for coded, then a 16-bit control
// word whose bits, from the top, mark each item as a literal (0) or a copy or run (1). Traced for
// abcabcabc: a, b and c are literals; at position 3 the table holds 0 and the match runs 6 bytes,
// so the item is (3 << 4) + (6 - 3) = 0x33; the control bits 0001 shifted up give 0x1000.
TEST(LZRWBlock, FixturesFromTheFormat) {
    struct Case {
        const char* name;
        TBytes input;
        TBytes block;
    } cases[] = {
        {"empty chunk", {}, Bytes({0x80})},
        {"20 equal bytes are one run", TBytes(20, 'x'), Bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'x'})},
        {"abcabcabc: three literals and an overlapping copy", Bytes("abcabcabc"),
         Bytes({0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x33})},
        {"4100 equal bytes: longest run, literal, copy", TBytes(4100, 'v'),
         Bytes({0x40, 0xA0, 0x00, 0x00, 0x0F, 0xEF, 'v', 'v', 0x00, 0x11})},
        {"too short to code", Bytes("ab"), Bytes({0x80, 'a', 'b'})},
    };
    // For 4100 v bytes the run stops at its 4095 cap (count 4095 - 16 = 0x0FEF). Runs enter no
    // table slot, so the next v is a literal, and the last four bytes copy from distance 1: (1 <<
    // 4) + 1 = 0x11. Bits 101 give 0xA0 0x00. "ab" is stored because the coded form needs at least
    // three bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compress(c.input), c.block);
        EXPECT_EQ(Decompress(c.block), c.input);
    }
}

// Random data would grow when coded, so the coder falls back to the stored form: the flag and the
// chunk unchanged, MaxBufferIndex + 1 bytes.
TEST(LZRWBlock, IncompressibleChunkIsStoredAsItIs) {
    TBytes in = Random(MaxBufferIndex, 1);
    TBytes block = Compress(in);
    ASSERT_EQ(block.size(), std::size_t(MaxBufferIndex + 1));
    EXPECT_EQ(block[0], FLAG_Copied);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), block.begin() + 1));
    EXPECT_EQ(Decompress(block), in);
}

TEST(LZRWBlock, LongestCopyAndControlWordsAfterSixteenItems) {
    // 18 distinct bytes, then the same 18 again: one copy of the maximal length 18.
    TBytes in;
    for (int i = 0; i < 18; ++i) in.push_back(Byte('A' + i));
    in.insert(in.end(), in.begin(), in.end());
    // The 16 literals fill the first control word with zero bits. The second word is reserved only
    // when a 17th item follows, at offset 3 + 16. At position 18 the table holds 0, so the copy
    // has distance 18 and length 18: (18 << 4) + 15 = 0x12F, written high byte first as 0x01 0x2F.
    TBytes block = Compress(in);
    // 18 literals need a second control word after the first 16 items.
    ASSERT_EQ(block.size(), std::size_t(3 + 16 + 2 + 2 + 2));
    EXPECT_EQ(block[1], 0x00);
    EXPECT_EQ(block[2], 0x00);
    EXPECT_EQ(block[3 + 16], 0x20); // second control word: two literals, then the copy
    EXPECT_EQ(block[3 + 17], 0x00);
    EXPECT_EQ(block[3 + 16 + 2 + 2], (18 << 4) >> 8);
    EXPECT_EQ(block[3 + 16 + 2 + 3], ((18 << 4) & 0xF0) | 15);
    EXPECT_EQ(Decompress(block), in);
}

// The sizes sit at the coder's bounds: 15 and 16 equal bytes are on either side of the shortest
// run of 16, 4095 is the longest run, and 4111 is that run plus a second run of exactly 16. The
// mixed input joins text, random bytes and zeros, then is cut or padded with 0x55 to one full
// chunk.
TEST(LZRWBlock, RoundTripsAcrossSizesAndKinds) {
    TBytes mixed = Text(20000);
    TBytes rnd = Random(5000, 3);
    mixed.insert(mixed.end(), rnd.begin(), rnd.end());
    mixed.insert(mixed.end(), 6000, 0);
    mixed.resize(MaxBufferIndex, 0x55);
    const TBytes inputs[] = {Bytes("a"),      Bytes("abc"),          TBytes(15, 1), TBytes(16, 1),
                             TBytes(4095, 9), TBytes(4111, 9),       Text(19),      Text(4000),
                             Text(MaxBufferIndex), mixed, Random(100, 2)};
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.size());
        TBytes block = Compress(in);
        // No block may exceed the stored form's size of input plus one.
        EXPECT_LE(block.size(), in.size() + 1);
        EXPECT_EQ(Decompress(block), in);
    }
    // Repetitive text must code to under half its size, which fails for a coder that only ever
    // stores.
    EXPECT_LT(Compress(Text(MaxBufferIndex)).size(), std::size_t(MaxBufferIndex / 2));
}

// The coder as the format describes it, step by step, without any shortcut: the library's
// coder must produce exactly the same blocks.
TBytes ReferenceCompress(const TBytes& in) {
    // x reads the input, y writes the output, z marks where the current control word goes (two
    // bytes reserved before its items), b counts that word's items, and w collects their bits. The
    // loop ends when the input is used up or the output has passed the input's size, since such a
    // block is stored anyway.
    const int n = int(in.size());
    TBytes s(in);
    s.resize(n + 3, 0);             // the description reads up to 2 bytes beyond the input
    TBytes d(n + 8, 0);             // ... and writes up to 6 bytes beyond before it stores
    // One slot per 12-bit hash, each holding the last input position entered there, or -1 when
    // empty.
    SmallInt hash[4096];
    std::fill(std::begin(hash), std::end(hash), SmallInt(-1));
    d[0] = 0x40;
    int x = 0, y = 3, z = 1, b = 0;
    Word w = 0;
    while (x < n && y <= n) {
        // A full control word is written out only when another item follows, so a block never ends
        // with an empty control word; the next word's two bytes are reserved at the current output
        // position.
        if (b > 15) {
            d[z] = Byte(w >> 8);
            d[z + 1] = Byte(w);
            z = y;
            y += 2;
            b = 0;
        }
        int r = 1;
        while (s[x + r] == s[x] && r < 4095 && x + r < n) ++r;
        // A run of at least 16 equal bytes, capped at 4095 and at the input end, takes four bytes:
        // zero, the count minus 16 high byte first, then the byte. The count minus 16 is at most
        // 4079 = 0x0FEF, so the upper 12 bits of the first two bytes are zero, while a copy's
        // distance field is at least 1.
        if (r >= 16) {
            d[y] = 0;
            d[y + 1] = Byte((r - 16) >> 8);
            d[y + 2] = Byte((r - 16) & 0xFF);
            d[y + 3] = s[x];
            y += 4;
            x += r;
            w = Word(w * 2 + 1);
        } else {
            // Three bytes are folded, multiplied and masked to 12 bits, so h lies in 0..4095; near
            // the end the reads of x + 1 and x + 2 fall in the zero padding.
            std::uint32_t h = ((std::uint32_t(s[x]) << 4) ^ s[x + 1]) << 4 ^ s[x + 2];
            h = ((h * 40543u) >> 4) & 0x0FFF;
            int e = hash[h], size = 0;
            bool found = false;
            // A candidate counts only if its distance fits the 12-bit field (below 4096). The
            // match may overlap the current position, stops at 18 bytes so length minus 3 fits 4
            // bits, and must be at least 3 bytes long.
            if (e != -1 && x - e < 4096) {
                while (size < 18 && s[x + size] == s[e + size] && x + size < n) ++size;
                found = size >= 3;
            }
            // The slot takes the current position whether or not a copy was found, while run items
            // enter nothing; the library has to do exactly the same to produce equal blocks.
            hash[h] = SmallInt(x);
            if (found) {
                // Distance in the upper 12 bits and length minus 3 in the lower 4, written high
                // byte first.
                int k = ((x - e) << 4) + (size - 3);
                d[y] = Byte(k >> 8);
                d[y + 1] = Byte(k);
                y += 2;
                x += size;
                w = Word(w * 2 + 1);
            } else {
                d[y++] = s[x++];
                w = Word(w * 2);
            }
        }
        ++b;
    }
    // Shifts the last, partly filled control word up so its first item sits in the top bit; for b
    // = 3 and bits 101 this gives 0xA000.
    w = Word(w << (16 - b));
    d[z] = Byte(w >> 8);
    d[z + 1] = Byte(w);
    // A coded block longer than the input is replaced by the stored form: flag 0x80 and the input
    // unchanged, n + 1 bytes.
    if (y > n) {
        std::copy(in.begin(), in.end(), d.begin() + 1);
        d[0] = 0x80;
        y = n + 1;
    }
    d.resize(y);
    return d;
}

// Pixels of a user-interface picture: flat areas, gradients, edges, a little noise.
TBytes BitmapLike(std::size_t n, unsigned seed) {
    // Four bytes per pixel and 300 pixels per row. Every fourth byte is 0xFF, every seventh row is
    // a gradient of the column, other rows are 0xF0 with 0x40 stripes two columns wide every 50
    // columns, and about one byte in 97 is replaced by a random value.
    std::mt19937 g(seed);
    TBytes r(n);
    for (std::size_t p = 0; p < n; ++p) {
        std::size_t px = p / 4, x = px % 300, y = px / 300;
        Byte v = (p % 4 == 3) ? 0xFF : y % 7 == 0 ? Byte(x) : x % 50 < 2 ? 0x40 : 0xF0;
        if (g() % 97 == 0) v = Byte(g());
        r[p] = v;
    }
    return r;
}

TEST(LZRWBlock, SameBlocksAsTheFormatsStepByStepCoder) {
    std::vector<TBytes> inputs = {Text(MaxBufferIndex), BitmapLike(MaxBufferIndex, 1),
                                  Random(MaxBufferIndex, 4), TBytes(MaxBufferIndex, 7)};
    // The seed makes the 40 glued inputs the same on every run. A third of them are one full
    // chunk; the rest are up to 39999 bytes, cut to MaxBufferIndex.
    std::mt19937 g(99);
    for (int i = 0; i < 40; ++i) {
        // Pieces of every kind glued together, at sizes around every bound of the coder.
        TBytes in;
        std::size_t target = g() % 3 == 0 ? MaxBufferIndex : g() % 40000;
        while (in.size() < target) {
            TBytes piece;
            switch (g() % 4) {
            case 0: piece = Text(g() % 3000); break;
            case 1: piece = BitmapLike(g() % 3000, g()); break;
            case 2: piece = Random(g() % 200, g()); break;
            default: piece = TBytes(g() % 5000, Byte(g())); break;
            }
            in.insert(in.end(), piece.begin(), piece.end());
        }
        in.resize(std::min<std::size_t>(target, MaxBufferIndex));
        inputs.push_back(in);
    }
    // Short texts near the three-byte minimum and near the sixteen items one control word holds.
    for (std::size_t n : {3, 4, 17, 18, 19, 20, 21, 22, 40}) inputs.push_back(Text(n));
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.size());
        TBytes block = Compress(in);
        // ASSERT stops at the first mismatch, so the trace names the size of the input that
        // differed.
        ASSERT_EQ(block, ReferenceCompress(in));
        ASSERT_EQ(Decompress(block), in);
    }
    // Two blocks coded side by side come out as each alone, whichever ends its fast part first.
    for (std::size_t i = 0; i + 1 < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const TBytes &a = inputs[i], &b = inputs[i + 1];
        // Neighbouring inputs are paired, and each output buffer gets the stored form's room of
        // input plus one.
        TBytes outA(a.size() + 1), outB(b.size() + 1);
        Word lenA = 0, lenB = 0;
        QOZLZRWCompressPair(a.data(), outA.data(), Word(a.size()), lenA, b.data(), outB.data(), Word(b.size()), lenB);
        outA.resize(lenA);
        outB.resize(lenB);
        ASSERT_EQ(outA, ReferenceCompress(a));
        ASSERT_EQ(outB, ReferenceCompress(b));
    }
}

TEST(LZRWBlock, AnyFirstByteOtherThanStoredMeansCodedItems) {
    // Flag 0x00 is read as coded: control word 0x0000 marks both items as literals, which gives h
    // and i.
    EXPECT_EQ(Decompress(Bytes({0x00, 0x00, 0x00, 'h', 'i'})), Bytes("hi"));
}

// In order: no flag; a flag with only one byte of the control word; a set control bit followed by
// two zero bytes and nothing more; the same with a count but no byte to repeat; literal 'a' then
// copy word 0x0020 (distance 2, length 3) behind only one output byte; sixteen literals and then a
// second control word with no item; a stored block one data byte longer than a chunk.
TEST(LZRWBlock, DamagedBlocksRaiseTheReadError) {
    struct Case {
        const char* name;
        TBytes block;
    } cases[] = {
        {"empty block", {}},
        {"coded block without control word", Bytes({0x40, 0x80})},
        {"copy cut off at the block end", Bytes({0x40, 0x80, 0x00, 0x00})},
        {"run cut off at the block end", Bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04})},
        {"copy before the output start", Bytes({0x40, 0x40, 0x00, 'a', 0x00, 0x20})},
        {"control word without an item behind it",
         [] {
             TBytes b = Bytes({0x40, 0x00, 0x00});
             b.insert(b.end(), 16, 'q');
             b.push_back(0);
             b.push_back(0);
             return b;
         }()},
        {"stored block larger than a chunk", [] {
             TBytes b(MaxBufferIndex + 2, 0);
             b[0] = 0x80;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Decompress(c.block), EReadError);
    }

    // Runs that together restore more than one chunk.
    TBytes runs = Bytes({0x40, 0xFF, 0xFF});
    // Control word 0xFFFF marks every item as non-literal, and each item 00 0F FF 01 holds a count
    // of 0x0FFF + 16 = 4111, so nine of them add up to 36999 bytes.
    for (int i = 0; i < 9; ++i) {
        runs.insert(runs.end(), {0x00, 0x0F, 0xFF, 0x01});
    }
    EXPECT_THROW(Decompress(runs), EReadError);
}

TEST(LZRWBlock, FindMatchEntersEveryPositionItRunsAt) {
    // FindMatch uses a table the caller owns, with QOZLZRWHashSize slots that all start at -1.
    SmallInt hash[QOZLZRWHashSize];
    std::fill(std::begin(hash), std::end(hash), SmallInt(-1));
    TBytes s = Bytes("xyzxyzQ");
    Word size = 0, pos = 0;
    // Position 0 has no earlier entry and finds nothing, but is entered. Position 3 then finds
    // "xyz" at 0, and the match stops at 3 bytes because 'Q' differs.
    EXPECT_FALSE(FindMatch(s.data(), 0, Word(s.size()), hash, size, pos));
    EXPECT_TRUE(FindMatch(s.data(), 3, Word(s.size()), hash, size, pos));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(pos, 0);
    // Position 3 replaced position 0 in the table.
    EXPECT_TRUE(FindMatch(s.data(), 3, Word(s.size()), hash, size, pos));
    // The slot now holds 3, so the repeated lookup finds the current position itself.
    EXPECT_EQ(pos, 3);
}

TEST(ZLibBlock, RoundTripWithAllocatedAndGivenBuffers) {
    TBytes in = Text(MaxBufferSize);
    TBytes packed;
    // Given an empty vector, the routine allocates the output and returns the packed length.
    Integer n = QOZZLibCompress(in.data(), packed, Cardinal(in.size()));
    ASSERT_GT(n, 2);
    EXPECT_EQ(packed.size(), std::size_t(n)); // trimmed when the routine allocated it
    EXPECT_EQ(packed[0], 0x78);               // zlib header of a default window
    EXPECT_EQ(packed[1], 0xDA);               // ... at the best level

    TBytes restored;
    ASSERT_EQ(QOZZLibDecompress(packed.data(), restored, Cardinal(n)), Integer(in.size()));
    EXPECT_EQ(restored, in);

    // A given buffer far too small for the result grows in steps and is not trimmed.
    TBytes given(16);
    ASSERT_EQ(QOZZLibDecompress(packed.data(), given, Cardinal(n)), Integer(in.size()));
    EXPECT_GE(given.size(), in.size());
    EXPECT_TRUE(std::equal(in.begin(), in.end(), given.begin()));

    // Random data packs to more than its 3000 bytes, so the 8-byte buffer has to grow.
    TBytes rnd = Random(3000, 5), small(8);
    Integer m = QOZZLibCompress(rnd.data(), small, Cardinal(rnd.size()));
    EXPECT_GT(m, Integer(rnd.size()));
    TBytes back;
    QOZZLibDecompress(small.data(), back, Cardinal(m));
    EXPECT_EQ(back, rnd);

    TBytes empty;
    // A null source of length zero still gives a zlib stream, and it restores to zero bytes.
    Integer e = QOZZLibCompress(nullptr, empty, 0);
    TBytes none;
    EXPECT_EQ(QOZZLibDecompress(empty.data(), none, Cardinal(e)), 0);
}

TEST(ZLibBlock, DamagedDataRaisesCompressionError) {
    TBytes in = Text(5000), packed;
    Integer n = QOZZLibCompress(in.data(), packed, Cardinal(in.size()));
    TBytes out;
    // Half the stream ends inside the data, which gives zlib's Z_BUF_ERROR code -5; a first byte
    // of 0x12 is not a valid zlib header and gives Z_DATA_ERROR, -3.
    EXPECT_EQ(MessageOf([&] { QOZZLibDecompress(packed.data(), out, Cardinal(n / 2)); }),
              "Compression error -5");
    EXPECT_TRUE(out.empty()); // the buffer the routine allocated is released
    TBytes bad = packed;
    bad[0] = 0x12;
    EXPECT_EQ(MessageOf([&] { QOZZLibDecompress(bad.data(), out, Cardinal(n)); }),
              "Compression error -3");
    // A stream that wants a preset dictionary is refused instead of looping.
    TBytes dict = Bytes({0x78, 0xBB, 0x00, 0x00, 0x00, 0x01});
    // 0x78 0xBB is a header with the preset-dictionary bit set, followed by a four-byte dictionary
    // id.
    EXPECT_EQ(MessageOf([&] { QOZZLibDecompress(dict.data(), out, Cardinal(dict.size())); }),
              "Compression error -3");
}

TEST(ZLibBlock, CCheckPassesResultsAndRaisesNegativeOnes) {
    // Non-negative zlib results come back unchanged; negative ones become an Exception whose
    // message carries the code.
    EXPECT_EQ(CCheck(1), 1);
    EXPECT_EQ(CCheck(0), 0);
    EXPECT_EQ(MessageOf([] { CCheck(-3); }), "Compression error -3");
}

} // namespace
