// Compressed blocks and streams from outside: the first byte picks the reader, the rest is its
// input.
// Every outcome is a result or a clean exception; what compresses must restore unchanged.

#include "core/QOZProcsCompress.h"
#include "rtl/Streams.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Byte mode = data[0] % 5;
    const Byte* in = data + 1;
    const std::size_t n = std::min<std::size_t>(size - 1, 65535);
    try {
        if (mode == 0) {
            // Exactly n readable bytes, so any read beyond the block shows up.
            std::vector<Byte> block(in, in + n);
            std::vector<Byte> out(MaxBufferIndex);
            QOZLZRWDecompress(block.data(), out.data(), Word(n));
        } else if (mode == 1) {
            TBytes out;
            QOZZLibDecompress(in, out, Cardinal(n));
        } else if (mode == 3 || mode == 4) {
            TBytesStream src(TBytes(data + 1, data + size)), dst;
            QOZLoadCompressedStream(&src, &dst, mode == 3 ? ctLZRW : ctZLib);
        } else {
            const std::size_t m = std::min<std::size_t>(n, MaxBufferIndex);
            std::vector<Byte> src(in, in + m);
            std::vector<Byte> block(m + 1), back(MaxBufferIndex);
            Word len = QOZLZRWCompress(src.data(), block.data(), Word(m));
            block.resize(len);
            Word got = QOZLZRWDecompress(block.data(), back.data(), len);
            if (got != m || (m && std::memcmp(back.data(), src.data(), m) != 0)) std::abort();
            // Coded side by side with its own second half, each block comes out as alone.
            const std::size_t h = m / 2;
            std::vector<Byte> b1(h + 1), b2(m - h + 1), s1(h + 1), s2(m - h + 1);
            Word l1 = 0, l2 = 0;
            QOZLZRWCompressPair(src.data(), b1.data(), Word(h), l1, src.data() + h, b2.data(), Word(m - h), l2);
            Word r1 = QOZLZRWCompress(src.data(), s1.data(), Word(h));
            Word r2 = QOZLZRWCompress(src.data() + h, s2.data(), Word(m - h));
            if (l1 != r1 || l2 != r2 || std::memcmp(b1.data(), s1.data(), l1) != 0 ||
                std::memcmp(b2.data(), s2.data(), l2) != 0)
                std::abort();
        }
    } catch (const Exception&) {
    }
    return 0;
}
