// Format, IntToStr, FloatToStr and StrToFloat beside the C library's snprintf and strtod on the
// same values. After the table it prints how many times slower (or faster) each is.
#include "rtl/SysUtils.h"

#include "BenchRatios.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

namespace {
// The 256 inputs of each kind, made once from a fixed seed so that every benchmark and every run
// reads the same values; the float texts are FloatToStr's own output, and the C copies are their
// UTF-8 encoding, so that StrToFloat and strtod parse the same digits.
struct TValues {
    std::vector<int> Ints;
    std::vector<double> Doubles;
    std::vector<String> FloatTexts;
    std::vector<std::string> FloatTextsC;
    TValues() {
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<int> ints(-1000000, 1000000);
        std::uniform_real_distribution<double> mant(-1, 1);
        std::uniform_int_distribution<int> expo(-8, 12);
        for (int i = 0; i < 256; ++i) {
            Ints.push_back(ints(rng));
            // A value in [-1, 1) scaled by a power of ten from -8 to 12, e.g. 0.5 * 10^3 = 500, so
            // small fractions and large whole numbers both occur.
            double d = mant(rng) * std::pow(10.0, expo(rng));
            Doubles.push_back(d);
            FloatTexts.push_back(FloatToStr(d));
            FloatTextsC.push_back(UTF8Encode(FloatTexts.back()));
        }
    }
};
// A function-local static, built on the first call; each benchmark calls it before its timed loop,
// so the generation is never timed.
const TValues& Values() {
    static const TValues v;
    return v;
}

void Format_Platform(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    const String name = u"item";
    for (auto _ : state) {
        // i & 255 wraps the index over the 256 values without a division, e.g. i = 300 reads entry
        // 300 & 255 = 44.
        String s = Format(u"%s %d: %.2f", {name, v.Ints[i & 255], v.Doubles[i & 255]});
        benchmark::DoNotOptimize(s);
        ++i;
    }
}
void Format_Snprintf(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    // 128 characters hold "item", an int down to -1000000 and a fixed-point value below 10^12 in
    // magnitude with two decimals.
    char buf[128];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, "%s %d: %.2f", "item", v.Ints[i & 255], v.Doubles[i & 255]);
        benchmark::DoNotOptimize(n);
        // The buffer is passed too, so the compiler must keep the written text and not only its
        // length.
        benchmark::DoNotOptimize(buf);
        ++i;
    }
}
void IntToStr_Platform(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        String s = IntToStr(v.Ints[i++ & 255]);
        benchmark::DoNotOptimize(s);
    }
}
void IntToStr_Snprintf(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    char buf[32];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, "%d", v.Ints[i++ & 255]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
    }
}
void FloatToStr_Platform(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        String s = FloatToStr(v.Doubles[i++ & 255]);
        benchmark::DoNotOptimize(s);
    }
}
void FloatToStr_Snprintf(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    char buf[40];
    for (auto _ : state) {
        // %.15g writes up to 15 significant digits, switching to exponent form for very large or
        // very small magnitudes.
        int n = std::snprintf(buf, sizeof buf, "%.15g", v.Doubles[i++ & 255]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
    }
}
void StrToFloat_Platform(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        Extended d = StrToFloat(v.FloatTexts[i++ & 255]);
        benchmark::DoNotOptimize(d);
    }
}
void StrToFloat_Strtod(benchmark::State& state) {
    const TValues& v = Values();
    std::size_t i = 0;
    for (auto _ : state) {
        double d = std::strtod(v.FloatTextsC[i++ & 255].c_str(), nullptr);
        benchmark::DoNotOptimize(d);
    }
}

// These names are looked up in main's pairs; a pair whose names did not run prints no ratio line.
BENCHMARK(Format_Platform);
BENCHMARK(Format_Snprintf);
BENCHMARK(IntToStr_Platform);
BENCHMARK(IntToStr_Snprintf);
BENCHMARK(FloatToStr_Platform);
BENCHMARK(FloatToStr_Snprintf);
BENCHMARK(StrToFloat_Platform);
BENCHMARK(StrToFloat_Strtod);

// Keeps each run's time per iteration so the ratios can be printed after the table.
} // namespace

int main(int argc, char** argv) {
    // Each line is the subject's CPU time over its reference's, e.g. 120 ns against 40 ns prints
    // 3.00.
    return qozbench::RunWithRatios(argc, argv, "Time relative to the C library",
                                   {
                                       {"Format_Platform", "Format_Snprintf"},
                                       {"IntToStr_Platform", "IntToStr_Snprintf"},
                                       {"FloatToStr_Platform", "FloatToStr_Snprintf"},
                                       {"StrToFloat_Platform", "StrToFloat_Strtod"}
                                   });
}
