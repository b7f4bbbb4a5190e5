#include "core/QOZProcsCompress.h"

#include "core/QOZZCommonUnit.h"
#include "rtl/Streams.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace {

const char16_t* const SCompressedDamaged = u"Compressed data is damaged";

[[noreturn]] void RaiseDamaged() { throw EReadError(SCompressedDamaged); }

// The hash of three bytes at a position. Positions near the end read zeros in place of the
// bytes beyond the input: no match can reach past the end from there, so they never change
// the result.
inline unsigned HashAt(const Byte* s, int x, int n) {
    unsigned b0 = s[x];
    unsigned b1 = x + 1 < n ? s[x + 1] : 0;
    unsigned b2 = x + 2 < n ? s[x + 2] : 0;
    unsigned h = (((b0 << 4) ^ b1) << 4) ^ b2;
    return ((h * 40543u) >> 4) & 0x0FFF;
}

inline bool Match(const Byte* s, int x, int n, SmallInt* hash, int& size, int& pos) {
    unsigned h = HashAt(s, x, n);
    // Entries are 16-bit: positions from 32768 on wrap to negative values and so never match,
    // which keeps the coded form of a full chunk the same as every other coder of this format.
    int e = hash[h];
    hash[h] = SmallInt(x);
    if (e == -1 || x - e >= 4096) return false;
    int limit = std::min(18, n - x);
    const Byte* a = s + x;
    const Byte* b = s + e;
    int k = 0;
    while (k < limit && a[k] == b[k]) ++k;
    if (k < 3) return false;
    size = k;
    pos = e;
    return true;
}

} // namespace

bool FindMatch(const Byte* Source, Word X, Word SourceSize, SmallInt* Hash, Word& Size, Word& Pos) {
    int size = 0, pos = 0;
    if (X >= SourceSize) return false;
    if (!Match(Source, X, SourceSize, Hash, size, pos)) return false;
    Size = Word(size);
    Pos = Word(pos);
    return true;
}

namespace {

inline std::uint64_t Load64(const Byte* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

} // namespace

namespace {

// The coder's state for one block. The fast part works item by item through FastStep, so that
// two blocks can be coded side by side: each item waits on a chain of dependent loads (input,
// hash entry, candidate), and a second, independent chain keeps the processor busy meanwhile.
struct TLZCoder {
    const Byte* src;
    Byte* dst;
    int n;
    const Byte* ip;
    Byte* op;
    Byte* ctrl;
    const Byte* ipFast; // the fast part needs 18 readable bytes at ip ...
    const Byte* opFast; // ... and room for a control word and the largest item at op
    int b = 0;          // items under the current control word
    unsigned w = 0;     // the control word's flags so far
    SmallInt hash[QOZLZRWHashSize];

    TLZCoder(const Byte* Source, Byte* Dest, int N)
        : src(Source), dst(Dest), n(N), ip(Source), op(Dest + 3), ctrl(Dest + 1),
          ipFast(Source + N - 18), opFast(Dest + N - 6) {
        // An empty entry lies so far back that no position ever matches it: the same outcome
        // as the -1 of the table's definition, with one comparison less per position.
        std::fill(std::begin(hash), std::end(hash), SmallInt(-4096));
        dst[0] = FLAG_Compress;
    }

    // One item of the fast part, with the control word before it when one is due; false when
    // the fast part is over (and then again on every further call).
    [[gnu::always_inline]] inline bool FastStep() {
        if (!(ip < ipFast && op <= opFast)) return false;
        if (b == 16) {
            ctrl[0] = Byte(w >> 8);
            ctrl[1] = Byte(w);
            ctrl = op;
            op += 2;
            b = 0;
            w = 0;
        }
        ++b;
        const Byte c = ip[0];
        const std::uint64_t here = Load64(ip);
        // Only runs of 16 or more become run items, so 16 equal bytes decide.
        const std::uint64_t cc = c * 0x0101010101010101ull;
        if (here == cc && Load64(ip + 8) == cc) [[unlikely]] {
            const Byte* const rend = ip + std::min<std::ptrdiff_t>(4095, src + n - ip);
            const Byte* q = ip + 16;
            while (q < rend && *q == c) ++q;
            const int r = int(q - ip);
            op[0] = 0;
            op[1] = Byte((r - 16) >> 8);
            op[2] = Byte((r - 16) & 0xFF);
            op[3] = c;
            op += 4;
            ip = q;
            w = (w << 1) | 1;
            return true;
        }
        unsigned h = (((unsigned(c) << 4) ^ ip[1]) << 4) ^ ip[2];
        h = ((h * 40543u) >> 4) & 0x0FFF;
        const int pos = int(ip - src);
        const unsigned dist = unsigned(pos - hash[h]);
        hash[h] = SmallInt(pos);
        // Compare first and decide after: an entry out of reach compares the input with itself
        // and gets a forced difference in its first byte, so neither the reach nor the
        // comparison needs a guess.
        const unsigned reach = 0u - unsigned(dist < 4096u);
        const Byte* const cand = ip - (dist & reach);
        const std::uint64_t d = (here ^ Load64(cand)) | std::uint64_t(~reach & 1u);
        if ((d & 0xFFFFFF) == 0) {
            // At least 3 bytes agree; the length comes without further guesses up to 16.
            const std::uint64_t d2 = Load64(ip + 8) ^ Load64(cand + 8);
            int len = std::countr_zero(d) >> 3;
            len += d == 0 ? std::countr_zero(d2) >> 3 : 0;
            if (len == 16 && ip[16] == cand[16]) len = ip[17] == cand[17] ? 18 : 17;
            const unsigned k = (dist << 4) + unsigned(len - 3);
            op[0] = Byte(k >> 8);
            op[1] = Byte(k);
            op += 2;
            ip += len;
            w = (w << 1) | 1;
        } else {
            *op++ = c;
            ++ip;
            w <<= 1;
        }
        return true;
    }

    // The rest of the block with every bound checked, then the stored form when the coded one
    // would not be shorter. Returns the block length.
    Word Finish() {
        int x = int(ip - src), y = int(op - dst), z = int(ctrl - dst);
        // y never passes n: the first item that would take it beyond n decides the stored form,
        // exactly as finishing the item and then comparing would.
        bool stored = n < 3;
        while (!stored && x < n) {
            if (b > 15) {
                if (y + 2 > n) {
                    stored = true;
                    break;
                }
                dst[z] = Byte(w >> 8);
                dst[z + 1] = Byte(w);
                z = y;
                y += 2;
                b = 0;
                w = 0;
            }
            const Byte c = src[x];
            int r = 1;
            const int rmax = std::min(4095, n - x);
            while (r < rmax && src[x + r] == c) ++r;
            if (r >= 16) {
                if (y + 4 > n) {
                    stored = true;
                    break;
                }
                dst[y] = 0;
                dst[y + 1] = Byte((r - 16) >> 8);
                dst[y + 2] = Byte((r - 16) & 0xFF);
                dst[y + 3] = c;
                y += 4;
                x += r;
                w = (w << 1) | 1;
            } else {
                int len, pos;
                if (Match(src, x, n, hash, len, pos)) {
                    if (y + 2 > n) {
                        stored = true;
                        break;
                    }
                    unsigned k = (unsigned(x - pos) << 4) + unsigned(len - 3);
                    dst[y] = Byte(k >> 8);
                    dst[y + 1] = Byte(k);
                    y += 2;
                    x += len;
                    w = (w << 1) | 1;
                } else {
                    if (y + 1 > n) {
                        stored = true;
                        break;
                    }
                    dst[y++] = c;
                    ++x;
                    w <<= 1;
                }
            }
            ++b;
        }
        if (stored) {
            if (n) std::memcpy(dst + 1, src, n);
            dst[0] = FLAG_Copied;
            return Word(n + 1);
        }
        w = (w << (16 - b)) & 0xFFFF;
        dst[z] = Byte(w >> 8);
        dst[z + 1] = Byte(w);
        return Word(y);
    }
};

} // namespace

Word QOZLZRWCompress(const Byte* Source, Byte* Dest, Word SourceSize) {
    if (SourceSize < 3) {
        if (SourceSize) std::memcpy(Dest + 1, Source, SourceSize);
        Dest[0] = FLAG_Copied;
        return Word(SourceSize + 1);
    }
    TLZCoder coder(Source, Dest, SourceSize);
    while (coder.FastStep()) {
    }
    return coder.Finish();
}

void QOZLZRWCompressPair(const Byte* Source1, Byte* Dest1, Word SourceSize1, Word& Result1,
                         const Byte* Source2, Byte* Dest2, Word SourceSize2, Word& Result2) {
    if (SourceSize1 < 3 || SourceSize2 < 3) {
        Result1 = QOZLZRWCompress(Source1, Dest1, SourceSize1);
        Result2 = QOZLZRWCompress(Source2, Dest2, SourceSize2);
        return;
    }
    TLZCoder A(Source1, Dest1, SourceSize1);
    TLZCoder B(Source2, Dest2, SourceSize2);
    for (;;) {
        const bool more1 = A.FastStep();
        const bool more2 = B.FastStep();
        if (!more1 || !more2) break;
    }
    while (A.FastStep()) {
    }
    while (B.FastStep()) {
    }
    Result1 = A.Finish();
    Result2 = B.Finish();
}

Word QOZLZRWDecompress(const Byte* Source, Byte* Dest, Word SourceSize) {
    const int m = SourceSize;
    constexpr int cap = MaxBufferIndex;
    if (m == 0) RaiseDamaged();
    if (Source[0] == FLAG_Copied) {
        if (m - 1 > cap) RaiseDamaged();
        std::memcpy(Dest, Source + 1, m - 1);
        return Word(m - 1);
    }
    // Any other first byte means coded items, which need at least the control word.
    if (m < 3) RaiseDamaged();
    int x = 3, y = 0;
    unsigned w = (unsigned(Source[1]) << 8) | Source[2];
    int f = 16;
    while (x < m) {
        if (f == 0) {
            if (x + 2 >= m) RaiseDamaged(); // a control word needs an item behind it
            w = (unsigned(Source[x]) << 8) | Source[x + 1];
            f = 16;
            x += 2;
        }
        if (!(w & 0x8000)) {
            if (y >= cap) RaiseDamaged();
            Dest[y++] = Source[x++];
        } else {
            if (x + 2 > m) RaiseDamaged();
            const unsigned b0 = Source[x], b1 = Source[x + 1];
            const int d = int(b0 << 4) | int(b1 >> 4);
            if (d == 0) {
                if (x + 4 > m) RaiseDamaged();
                const int count = int(((b1 & 0x0F) << 8) | Source[x + 2]) + 16;
                if (count > cap - y) RaiseDamaged();
                std::memset(Dest + y, Source[x + 3], count);
                y += count;
                x += 4;
            } else {
                const int len = int(b1 & 0x0F) + 3;
                if (d > y || len > cap - y) RaiseDamaged();
                Byte* out = Dest + y;
                const Byte* from = out - d;
                if (d >= 8 && y <= cap - 24) {
                    // Whole 8-byte steps: each reads only bytes written before it, so the
                    // result is the byte-by-byte copy's; the few bytes beyond the copy are
                    // overwritten by what follows or lie beyond the restored size.
                    std::memcpy(out, from, 8);
                    std::memcpy(out + 8, from + 8, 8);
                    if (len > 16) std::memcpy(out + 16, from + 16, 8);
                } else {
                    // The copy overlaps what it produces: byte by byte repeats the pattern.
                    for (int i = 0; i < len; ++i) out[i] = from[i];
                }
                y += len;
                x += 2;
            }
        }
        w <<= 1;
        --f;
    }
    return Word(y);
}

// ---------------------------------------------------------------------------------------------
// zlib chunks

namespace {

struct ZStream {
    z_stream s{};
    bool deflating;
    bool open = false;
    explicit ZStream(bool deflating) : deflating(deflating) {}
    ~ZStream() {
        if (!open) return;
        if (deflating)
            deflateEnd(&s);
        else
            inflateEnd(&s);
    }
};

// The compressed block's room when the routine allocates it: a tenth more than the input plus
// the stream's header, rounded to whole 256-byte steps.
std::size_t InitialDeflateRoom(Cardinal n) {
    std::size_t r = std::size_t(n) + n / 10 + 12 + 255;
    return r & ~std::size_t(255);
}

} // namespace

Integer QOZZLibCompress(const Byte* Source, TBytes& Dest, Cardinal SourceSize) {
    const bool allocated = Dest.empty();
    try {
        if (allocated) Dest.resize(InitialDeflateRoom(SourceSize));
        ZStream z(true);
        z.s.next_in = const_cast<Bytef*>(Source);
        z.s.avail_in = SourceSize;
        z.s.next_out = Dest.data();
        z.s.avail_out = uInt(Dest.size());
        CCheck(deflateInit(&z.s, 9));
        z.open = true;
        for (;;) {
            if (CCheck(deflate(&z.s, Z_FINISH)) == Z_STREAM_END) break;
            const std::size_t done = z.s.total_out;
            Dest.resize(Dest.size() + 256);
            z.s.next_out = Dest.data() + done;
            z.s.avail_out = uInt(Dest.size() - done);
        }
        const Integer result = Integer(z.s.total_out);
        z.open = false;
        CCheck(deflateEnd(&z.s));
        if (allocated) Dest.resize(result);
        return result;
    } catch (...) {
        if (allocated) TBytes().swap(Dest);
        throw;
    }
}

namespace {

// Inflates one block; Limit bounds the restored size (0: no bound) so that a reader of outside
// data never grows a buffer beyond what a writer could have produced.
Integer InflateBlock(const Byte* Source, TBytes& Dest, Cardinal SourceSize, std::size_t Limit) {
    const bool allocated = Dest.empty();
    std::size_t step = (std::size_t(SourceSize) + 255) & ~std::size_t(255);
    if (step == 0) step = 256;
    try {
        if (allocated) Dest.resize(Limit ? std::min(step, Limit + 1) : step);
        ZStream z(false);
        z.s.next_in = const_cast<Bytef*>(Source);
        z.s.avail_in = SourceSize;
        z.s.next_out = Dest.data();
        z.s.avail_out = uInt(Dest.size());
        CCheck(inflateInit(&z.s));
        z.open = true;
        for (;;) {
            int r = inflate(&z.s, Z_NO_FLUSH);
            // A block that asks for a preset dictionary cannot be ours; without this it would
            // report progress forever.
            if (r == Z_NEED_DICT) r = Z_DATA_ERROR;
            if (CCheck(r) == Z_STREAM_END) break;
            const std::size_t done = z.s.total_out;
            std::size_t grown = Dest.size() + step;
            if (Limit) {
                if (done > Limit) RaiseDamaged();
                grown = std::min(grown, Limit + 1);
            }
            Dest.resize(grown);
            z.s.next_out = Dest.data() + done;
            z.s.avail_out = uInt(Dest.size() - done);
        }
        const Integer result = Integer(z.s.total_out);
        if (Limit && std::size_t(result) > Limit) RaiseDamaged();
        z.open = false;
        CCheck(inflateEnd(&z.s));
        if (allocated) Dest.resize(result);
        return result;
    } catch (...) {
        if (allocated) TBytes().swap(Dest);
        throw;
    }
}

} // namespace

Integer QOZZLibDecompress(const Byte* Source, TBytes& Dest, Cardinal SourceSize) {
    return InflateBlock(Source, Dest, SourceSize, 0);
}

// ---------------------------------------------------------------------------------------------
// Compressed streams

namespace {

const char16_t* const SStreamRead = u"Stream read error";

// The longest chunk a reader accepts: one stored LZ chunk, or the deflate bound of a full zlib
// chunk.
Integer MaxChunkLength(TQOZCompressionType CompressionType) {
    return CompressionType == ctZLib ? Integer(compressBound(MaxBufferSize)) : MaxBufferIndex + 1;
}

} // namespace

void QOZSaveCompressedStream(TStream* Source, TStream* Dest, Integer Size,
                             TQOZCompressionType CompressionType) {
    const bool zlib = CompressionType == ctZLib;
    const Integer chunk = zlib ? MaxBufferSize : MaxBufferIndex;
    const Int64 p0 = Dest->Position();
    Int64 total = 0;
    Dest->WriteValue<Integer>(0); // the total, filled in at the end

    // Reads the next chunk; a source that ends early would otherwise be asked again and again
    // for nothing.
    auto readChunk = [&](Byte* buffer) {
        const Integer want = std::min(Size, chunk);
        if (Source->Read(buffer, want) != want) throw EReadError(SStreamRead);
        Size -= want;
        return want;
    };
    auto writeBlock = [&](const Byte* block, Integer len) {
        Dest->WriteValue<Integer>(len);
        Dest->WriteBuffer(block, len);
        total += len + 4;
    };

    if (zlib) {
        std::vector<Byte> in(chunk);
        TBytes out;
        while (Size > 0) {
            const Integer n = readChunk(in.data());
            writeBlock(out.data(), QOZZLibCompress(in.data(), out, Cardinal(n)));
        }
    } else {
        // Two chunks at a time: the coder works on both side by side.
        std::vector<Byte> in1(chunk), in2(chunk), out1(MaxBufferIndex + 1), out2(MaxBufferIndex + 1);
        while (Size > 0) {
            const Integer n1 = readChunk(in1.data());
            if (Size > 0) {
                const Integer n2 = readChunk(in2.data());
                Word len1, len2;
                QOZLZRWCompressPair(in1.data(), out1.data(), Word(n1), len1, in2.data(), out2.data(), Word(n2), len2);
                writeBlock(out1.data(), len1);
                writeBlock(out2.data(), len2);
            } else {
                writeBlock(out1.data(), QOZLZRWCompress(in1.data(), out1.data(), Word(n1)));
            }
        }
    }
    // The total is a signed 32-bit count: an input that near the limit cannot be described.
    if (total > INT32_MAX) throw EWriteError(u"Stream write error");
    const Int64 p1 = Dest->Position();
    Dest->SetPosition(p0);
    Dest->WriteValue<Integer>(Integer(total));
    Dest->SetPosition(p1);
}

void QOZLoadCompressedStream(TStream* Source, TStream* Dest, TQOZCompressionType CompressionType) {
    const bool zlib = CompressionType == ctZLib;
    const Integer maxChunk = MaxChunkLength(CompressionType);
    Integer total = Source->ReadValue<Integer>();
    // Every length is checked against what the source still holds before anything is read,
    // so a damaged prefix cannot make the reader allocate or wait for bytes that are not there.
    if (total < 0 || total > Source->Size() - Source->Position()) RaiseDamaged();
    std::vector<Byte> in(maxChunk);
    std::vector<Byte> out(zlib ? 0 : MaxBufferIndex);
    TBytes zout;
    while (total > 0) {
        if (total < 4) RaiseDamaged();
        const Integer len = Source->ReadValue<Integer>();
        if (len < 0 || len > maxChunk || len > total - 4) RaiseDamaged();
        Source->ReadBuffer(in.data(), len);
        if (zlib) {
            const Integer n = InflateBlock(in.data(), zout, Cardinal(len), MaxBufferSize);
            Dest->WriteBuffer(zout.data(), n);
        } else {
            const Integer n = QOZLZRWDecompress(in.data(), out.data(), Word(len));
            Dest->WriteBuffer(out.data(), n);
        }
        total -= len + 4;
    }
}
