// Compressed streams: chunking, the total, positions, and damaged input.

#include "core/QOZProcsCompress.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Seeded bytes, the same on every run.
TBytes Random(std::size_t n, unsigned seed) {
    std::mt19937 g(seed);
    TBytes r(n);
    for (auto& b : r) b = Byte(g());
    return r;
}

// Seeded word text, so the same n always gives the same bytes.
TBytes Text(std::size_t n) {
    static const char* words[] = {"one ", "two ", "three\r\n", "four ", "five "};
    std::mt19937 g(1);
    TBytes r;
    while (r.size() < n) {
        std::string w = words[g() % 5];
        r.insert(r.end(), w.begin(), w.end());
    }
    r.resize(n);
    return r;
}

// Compresses all of data from the start of a memory stream, and keeps only the first Size() bytes
// of the destination's buffer.
TBytes Save(const TBytes& data, TQOZCompressionType type) {
    TBytesStream src(data), dst;
    QOZSaveCompressedStream(&src, &dst, Integer(data.size()), type);
    TBytes r = dst.Bytes();
    r.resize(std::size_t(dst.Size()));
    return r;
}

// Decompresses packed and also checks that the reader stops exactly at the end of the source.
TBytes Load(const TBytes& packed, TQOZCompressionType type) {
    TBytesStream src(packed), dst;
    QOZLoadCompressedStream(&src, &dst, type);
    EXPECT_EQ(src.Position(), src.Size()) << "the reader stops behind the stream";
    TBytes r = dst.Bytes();
    r.resize(std::size_t(dst.Size()));
    return r;
}

// Reads or writes a 4-byte Integer at a byte offset in host byte order, the form the total and the
// chunk lengths take in the packed stream.
Integer I32(const TBytes& b, std::size_t at) {
    Integer v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutI32(TBytes& b, std::size_t at, Integer v) { std::memcpy(b.data() + at, &v, 4); }

// The input sizes of the chunks of a compressed stream.
std::vector<int> ChunkInputs(const TBytes& packed, TQOZCompressionType type) {
    // The layout is a 4-byte total of the bytes that follow, then for each chunk a 4-byte length
    // and that many block bytes. Each block is decoded on its own to learn how many input bytes it
    // holds.
    std::vector<int> sizes;
    for (std::size_t at = 4; at < packed.size();) {
        Integer len = I32(packed, at);
        TBytes block(packed.begin() + at + 4, packed.begin() + at + 4 + len), out;
        if (type == ctZLib) {
            sizes.push_back(QOZZLibDecompress(block.data(), out, Cardinal(len)));
        } else {
            out.resize(MaxBufferIndex);
            sizes.push_back(QOZLZRWDecompress(block.data(), out.data(), Word(len)));
        }
        at += 4 + len;
    }
    return sizes;
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return UTF8Encode(e.Message());
    }
    return "<no exception>";
}

// With no input, only the total is written (four zero bytes) and no chunk follows.
TEST(CompressedStream, EmptySourceWritesOnlyTheTotal) {
    for (auto type : {ctLZRW, ctZLib}) {
        TBytes packed = Save({}, type);
        EXPECT_EQ(packed, TBytes(4, 0));
        EXPECT_TRUE(Load(packed, type).empty());
    }
}

TEST(CompressedStream, ChunksOfEachMethodAndTheTotal) {
    TBytes data = Text(100000);
    struct Case {
        TQOZCompressionType type;
        std::vector<int> chunks;
    } cases[] = {{ctLZRW, {32781, 32781, 32781, 1657}}, {ctZLib, {32767, 32767, 32767, 1699}}};
    // 100000 bytes split into MaxBufferIndex-sized LZ chunks, 3 × 32781 + 1657, and into
    // 32767-byte zlib chunks, 3 × 32767 + 1699.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        TBytes packed = Save(data, c.type);
        // The leading total counts every byte after itself.
        EXPECT_EQ(I32(packed, 0), Integer(packed.size() - 4));
        EXPECT_EQ(ChunkInputs(packed, c.type), c.chunks);
        EXPECT_LT(packed.size(), data.size() / 2);
        EXPECT_EQ(Load(packed, c.type), data);
    }
    // Any type value other than zlib's is the LZ method.
    EXPECT_EQ(Load(Save(data, ctLZRW), TQOZCompressionType(7)), data);
}

TEST(CompressedStream, IncompressibleChunkIsStored) {
    // The stored chunk is MaxBufferIndex + 1 = 32782 bytes (flag and data), and the total adds its
    // own 4-byte length: 32786.
    TBytes data = Random(MaxBufferIndex, 2);
    TBytes packed = Save(data, ctLZRW);
    ASSERT_EQ(packed.size(), std::size_t(4 + 4 + MaxBufferIndex + 1));
    EXPECT_EQ(I32(packed, 0), 32786);
    EXPECT_EQ(I32(packed, 4), 32782);
    EXPECT_EQ(packed[8], FLAG_Copied);
    EXPECT_EQ(Load(packed, ctLZRW), data);
}

TEST(CompressedStream, WorksFromAndToTheStreamsPositions) {
    TBytes data = Text(40000);
    TBytesStream src(data), dst;
    // Saving reads from the source's current position and writes at the destination's, so 30000
    // bytes from offset 1000 land after "head". Loading from offset 4 reads only as far as the
    // total says, leaves "tail" unread, and appends after the byte already in back.
    dst.WriteBuffer("head", 4);
    src.SetPosition(1000);
    QOZSaveCompressedStream(&src, &dst, 30000, ctLZRW);
    EXPECT_EQ(src.Position(), 31000);
    EXPECT_EQ(dst.Position(), dst.Size());
    dst.WriteBuffer("tail", 4);

    dst.SetPosition(4);
    TBytesStream back;
    back.WriteBuffer("X", 1);
    QOZLoadCompressedStream(&dst, &back, ctLZRW);
    EXPECT_EQ(dst.Position(), dst.Size() - 4); // the tail is not part of the stream
    ASSERT_EQ(back.Size(), 30001);
    EXPECT_EQ(back.Bytes()[0], 'X');
    EXPECT_TRUE(std::equal(data.begin() + 1000, data.begin() + 31000, back.Bytes().begin() + 1));
}

TEST(CompressedStream, SourceEndingEarlyRaisesInsteadOfLooping) {
    TBytes data = Text(1000);
    for (auto type : {ctLZRW, ctZLib}) {
        TBytesStream src(data), dst;
        // A count of 5000 asks for more than the 1000 bytes present; the save raises EReadError
        // instead of waiting for more.
        EXPECT_THROW(QOZSaveCompressedStream(&src, &dst, 5000, type), EReadError);
    }
}

TEST(CompressedStream, DamagedStreamsRaiseCleanly) {
    // 70000 bytes give two full chunks and a shorter last one; first is the length of the first
    // chunk's block.
    const TBytes good = Save(Text(70000), ctLZRW); // three chunks
    const Integer first = I32(good, 4);
    struct Case {
        const char* name;
        std::function<void(TBytes&)> damage;
    } cases[] = {
        {"total cut off", [](TBytes& b) { b.resize(3); }},
        {"negative total", [](TBytes& b) { PutI32(b, 0, -8); }},
        {"total beyond the source", [](TBytes& b) { PutI32(b, 0, I32(b, 0) + 1); }},
        {"stream cut off inside a chunk", [](TBytes& b) { b.resize(b.size() - 10); }},
        {"negative chunk length", [](TBytes& b) { PutI32(b, 4, -1); }},
        {"chunk longer than any chunk", [](TBytes& b) { PutI32(b, 4, MaxBufferIndex + 2); }},
        {"chunk beyond the total", [](TBytes& b) { PutI32(b, 0, I32(b, 4) + 2); }},
        {"total ends inside a length", [first](TBytes& b) { PutI32(b, 0, first + 4 + 2); }},
        {"empty chunk", [](TBytes& b) {
             b = TBytes(8, 0);
             PutI32(b, 0, 4);
         }},
        {"copy reaching before the output", [](TBytes& b) {
             b = {12, 0, 0, 0, 8, 0, 0, 0, 0x40, 0x40, 0x00, 'a', 0x00, 0x20, 0, 0};
             b.resize(16);
         }},
    };
    // In the length cases, MaxBufferIndex + 2 is one more than the largest stored chunk. A total
    // of first + 2 ends two bytes before the first chunk does, and first + 4 + 2 ends two bytes
    // into the second length. The last case puts the copy-before-the-output block inside a valid
    // total and length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes bad = good;
        c.damage(bad);
        EXPECT_THROW(Load(bad, ctLZRW), EReadError);
    }
}

TEST(CompressedStream, DamagedZLibChunksRaiseCompressionErrors) {
    TBytes good = Save(Text(5000), ctZLib);
    TBytes bad = good;
    bad[8] = 0x12; // the zlib header
    EXPECT_EQ(MessageOf([&] { Load(bad, ctZLib); }), "Compression error -3");
    // The LZ form read as zlib.
    EXPECT_EQ(MessageOf([&] { Load(Save(Text(5000), ctLZRW), ctZLib); }).rfind("Compression error", 0), 0u);

    // A chunk that restores more than a writer ever puts in one chunk.
    TBytes zeros(MaxBufferSize + 1, 0), block(compressBound(zeros.size()));
    // MaxBufferSize + 1 zeros packed at level 9 form one well-formed chunk, with a total of its
    // length plus 4; the reader must refuse it because it restores more than one chunk's input.
    uLongf n = uLongf(block.size());
    ASSERT_EQ(compress2(block.data(), &n, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    TBytes big(8);
    PutI32(big, 0, Integer(n + 4));
    PutI32(big, 4, Integer(n));
    big.insert(big.end(), block.begin(), block.begin() + n);
    EXPECT_THROW(Load(big, ctZLib), EReadError);
}

} // namespace
