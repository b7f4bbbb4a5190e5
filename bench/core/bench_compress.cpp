// The library's LZ block coder against zlib at levels 1 and 9, on the same data in one run:
// text, a bitmap-like buffer and random bytes, 1 MB and 16 MB each. Speeds are MB/s of the
// uncompressed size; after the runs a table gives the compressed sizes and the speed ratios
// of the LZ coder to zlib level 1 (compression) and to zlib's inflate (decompression).
// zlib works on each buffer whole, at its best; the LZ coder runs through the compressed
// stream, chunk by chunk, as the library uses it.

#include "core/QOZProcsCompress.h"
#include "rtl/Streams.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Buffer = std::vector<Byte>;

Buffer MakeText(std::size_t n) {
    static const char* words[] = {
        "the ",     "of ",      "and ",    "to ",        "in ",      "component ", "window ",
        "paint ",   "style ",   "theme ",  "returns ",   "value ",   "property ",  "when ",
        "is ",      "a ",       "control ", "message ",  "stream ",  "bitmap ",    "which ",
        "list ",    "item ",    "owner ",  "changes ",   "its ",     "that ",      "with ",
        "for ",     "each ",    "draws ",  "colour ",    "index ",   "file ",      "reads ",
        "writes ",  "text ",    "font ",   "border ",    "caption ", "handle ",    "size "};
    constexpr std::size_t count = sizeof words / sizeof *words;
    std::mt19937 g(11);
    // Word frequencies fall off as in prose: the first words are the most common.
    std::geometric_distribution<int> pick(0.12);
    Buffer r;
    r.reserve(n + 16);
    int inLine = 0;
    while (r.size() < n) {
        std::size_t i = std::size_t(pick(g)) % count;
        const char* w = words[i];
        r.insert(r.end(), w, w + std::strlen(w));
        if (++inLine == 12) {
            r.push_back('.');
            r.push_back('\r');
            r.push_back('\n');
            inLine = 0;
        }
    }
    r.resize(n);
    return r;
}

// 32-bit pixels of a user-interface picture: flat panels, gradients, a few edges and some
// anti-aliasing noise.
Buffer MakeBitmap(std::size_t n) {
    constexpr int width = 1024;
    std::mt19937 g(5);
    Buffer r(n);
    for (std::size_t p = 0; p + 4 <= n; p += 4) {
        std::size_t pixel = p / 4;
        int x = int(pixel % width), y = int(pixel / width);
        Byte b, gr, rd;
        if ((y / 64) % 3 == 0) { // gradient band
            b = Byte(x / 4);
            gr = Byte(128 + (y % 64));
            rd = Byte(255 - x / 4);
        } else if (x % 200 < 2 || y % 48 < 1) { // edges
            b = gr = rd = 0x40;
        } else { // flat panel with occasional noise
            b = 0xF0;
            gr = 0xF0;
            rd = 0xF0;
            if (g() % 16 == 0) b = Byte(0xE0 + g() % 16);
        }
        r[p] = b;
        r[p + 1] = gr;
        r[p + 2] = rd;
        r[p + 3] = 0xFF;
    }
    return r;
}

Buffer MakeRandom(std::size_t n) {
    std::mt19937 g(3);
    Buffer r(n);
    for (auto& b : r) b = Byte(g());
    return r;
}

const Buffer& Data(int kind, std::size_t size) {
    static std::map<std::pair<int, std::size_t>, Buffer> cache;
    auto key = std::make_pair(kind, size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Buffer b = kind == 0 ? MakeText(size) : kind == 1 ? MakeBitmap(size) : MakeRandom(size);
    return cache.emplace(key, std::move(b)).first->second;
}

// The LZ coder is measured as the library uses it: through the compressed stream, from a
// stream over the buffer into a memory stream whose room is made once, outside the timing.
class TBufferStream : public TCustomMemoryStream {
public:
    TBufferStream(const void* Data, std::size_t Size) { SetPointer(const_cast<void*>(Data), Int64(Size)); }
};

std::size_t LZCompressInto(const Buffer& in, TMemoryStream& out) {
    TBufferStream src(in.data(), in.size());
    out.SetPosition(0);
    QOZSaveCompressedStream(&src, &out, Integer(in.size()), ctLZRW);
    return std::size_t(out.Position());
}

void LZDecompressInto(const Buffer& packed, std::size_t packedSize, TMemoryStream& out, std::size_t size) {
    TBufferStream src(packed.data(), packedSize);
    out.SetPosition(0);
    QOZLoadCompressedStream(&src, &out, ctLZRW);
    if (std::size_t(out.Position()) != size) std::abort();
}

// Output buffers are made once, outside the timed loops, so that page faults of fresh memory
// are not charged to either coder.
std::size_t ZCompressInto(const Buffer& in, int level, Buffer& out) {
    uLongf n = compressBound(uLong(in.size()));
    out.resize(n);
    if (compress2(out.data(), &n, in.data(), uLong(in.size()), level) != Z_OK) std::abort();
    return n;
}

void ZDecompress(const Buffer& packed, Buffer& out, std::size_t size) {
    uLongf n = uLongf(size);
    if (uncompress(out.data(), &n, packed.data(), uLong(packed.size())) != Z_OK || n != size)
        std::abort();
}

const char* KindName(int k) { return k == 0 ? "text" : k == 1 ? "bitmap" : "random"; }
const char* CoderName(int c) { return c == 0 ? "lz" : c == 1 ? "zlib1" : "zlib9"; }

struct Result {
    double compressMBs = 0, decompressMBs = 0;
    std::size_t packedSize = 0;
};
std::map<std::string, Result> results; // key: kind/size/coder

std::string Key(int kind, std::size_t size, int coder) {
    return std::string(KindName(kind)) + "/" + std::to_string(size >> 20) + "MB/" + CoderName(coder);
}

void Finish(benchmark::State& state, std::size_t size, std::size_t packed) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["ratio"] = double(packed) / double(size);
    state.counters["packed"] = double(packed);
}

void BM_Compress(benchmark::State& state, int kind, std::size_t size, int coder) {
    const Buffer& in = Data(kind, size);
    TMemoryStream lz;
    Buffer z;
    std::size_t packed = 0;
    // One untimed run touches the output memory.
    if (coder == 0)
        LZCompressInto(in, lz);
    else
        ZCompressInto(in, coder == 1 ? 1 : 9, z);
    for (auto _ : state) {
        if (coder == 0)
            packed = LZCompressInto(in, lz);
        else
            packed = ZCompressInto(in, coder == 1 ? 1 : 9, z);
        benchmark::ClobberMemory();
    }
    Finish(state, size, packed);
    results[Key(kind, size, coder)].packedSize = packed;
}

void BM_Decompress(benchmark::State& state, int kind, std::size_t size, int coder) {
    const Buffer& in = Data(kind, size);
    std::size_t packed = 0;
    const Byte* restored = nullptr;
    TMemoryStream lzOut, lzPacked;
    Buffer out(size), p;
    if (coder == 0) {
        packed = LZCompressInto(in, lzPacked);
        p.assign(static_cast<const Byte*>(lzPacked.Memory()), static_cast<const Byte*>(lzPacked.Memory()) + packed);
        LZDecompressInto(p, packed, lzOut, size);
        for (auto _ : state) {
            LZDecompressInto(p, packed, lzOut, size);
            benchmark::ClobberMemory();
        }
        restored = static_cast<const Byte*>(lzOut.Memory());
    } else {
        packed = ZCompressInto(in, coder == 1 ? 1 : 9, p);
        p.resize(packed);
        for (auto _ : state) {
            ZDecompress(p, out, size);
            benchmark::ClobberMemory();
        }
        restored = out.data();
    }
    if (std::memcmp(restored, in.data(), size) != 0) state.SkipWithError("restored data differs");
    Finish(state, size, packed);
}

// Collects the speeds for the summary table while the console shows the usual output.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            std::string name = r.benchmark_name();
            auto bps = r.counters.find("bytes_per_second");
            if (bps == r.counters.end()) continue;
            double mbs = bps->second.value / 1e6;
            bool compress = name.rfind("compress/", 0) == 0;
            std::string key = name.substr(name.find('/') + 1);
            key = key.substr(0, key.find("/real_time"));
            (compress ? results[key].compressMBs : results[key].decompressMBs) = mbs;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::size_t sizes[] = {std::size_t(1) << 20, std::size_t(16) << 20};
    for (int kind = 0; kind < 3; ++kind)
        for (std::size_t size : sizes)
            for (int coder = 0; coder < 3; ++coder) {
                std::string key = Key(kind, size, coder);
                benchmark::RegisterBenchmark(("compress/" + key).c_str(), BM_Compress, kind, size, coder)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(("decompress/" + key).c_str(), BM_Decompress, kind, size, coder)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-16s %10s %10s %10s | %8s %8s %8s | %8s %8s %8s | %9s %9s\n", "data", "lz size",
                "zlib1 size", "zlib9 size", "lz c", "zlib1 c", "zlib9 c", "lz d", "zlib1 d", "zlib9 d",
                "c lz/z1", "d lz/infl");
    for (int kind = 0; kind < 3; ++kind)
        for (std::size_t size : sizes) {
            const Result& lz = results[Key(kind, size, 0)];
            const Result& z1 = results[Key(kind, size, 1)];
            const Result& z9 = results[Key(kind, size, 2)];
            if (!lz.compressMBs && !lz.decompressMBs) continue;
            std::string name = std::string(KindName(kind)) + " " + std::to_string(size >> 20) + "MB";
            auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            std::printf("%-16s %10zu %10zu %10zu | %8.0f %8.0f %8.0f | %8.0f %8.0f %8.0f | %8.2fx %8.2fx\n",
                        name.c_str(), lz.packedSize, z1.packedSize, z9.packedSize, lz.compressMBs,
                        z1.compressMBs, z9.compressMBs, lz.decompressMBs, z1.decompressMBs,
                        z9.decompressMBs, ratio(lz.compressMBs, z1.compressMBs),
                        ratio(lz.decompressMBs, std::max(z1.decompressMBs, z9.decompressMBs)));
        }
    std::printf("(sizes in bytes; c/d: compression/decompression in MB/s of uncompressed data;\n"
                " c lz/z1: LZ compression speed over zlib level 1; d lz/infl: LZ decompression speed over\n"
                " the faster of the two inflate runs)\n");
    return 0;
}
