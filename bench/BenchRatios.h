#pragma once
// Shared by the benchmarks: run them, then print the time of each subject relative to its peer
// or limit measured in the same run. The ratio is the figure that is tracked.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qozbench {

// Keeps each benchmark's CPU time per iteration while printing the usual table.
class TTimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

struct TPair {
    const char* Subject;
    const char* Reference;
};

// Runs the registered benchmarks and prints "subject  ratio x reference" for every pair that
// ran (1.00 = as fast, above 1 = slower).
inline int RunWithRatios(int argc, char** argv, const std::string& title, std::initializer_list<TPair> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s (1.00 = as fast, above 1 = slower):\n", title.c_str());
    for (const TPair& p : pairs) {
        auto a = reporter.Times.find(p.Subject), b = reporter.Times.find(p.Reference);
        if (a != reporter.Times.end() && b != reporter.Times.end() && b->second > 0)
            std::printf("  %-28s %8.2f x %s\n", p.Subject, a->second / b->second, p.Reference);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace qozbench
