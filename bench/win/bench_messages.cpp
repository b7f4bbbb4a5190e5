// Message delivery cost: SendMessage, and PostMessage + GetMessage + DispatchMessage, against
// a direct virtual call doing the same work, in one run; prints messages per second and the
// ratios to the direct call.

#include "backend/Headless.h"
#include "win/Windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
// The window procedure and TCounter both add to gCount, so all three paths do the same work.
long gCount = 0;

// Only WM_USER counts; every other message goes to DefWindowProc, so creation and destruction get
// default handling.
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) {
        gCount += long(w);
        return gCount;
    }
    return DefWindowProc(h, m, w, l);
}

struct THandlerBase {
    virtual ~THandlerBase() = default;
    virtual LRESULT Handle(UINT m, WPARAM w, LPARAM l) = 0;
};
struct TCounter : THandlerBase {
    LRESULT Handle(UINT m, WPARAM w, LPARAM) override {
        if (m == WM_USER) gCount += long(w);
        return gCount;
    }
};

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = u"BenchMessages";
    // The class is registered once per process; the second benchmark to call MakeWindow finds it
    // already registered.
    if (!GetClassInfoEx(nullptr, wc.lpszClassName, &wc)) RegisterClassEx(&wc);
    return CreateWindowEx(0, u"BenchMessages", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Out of line, so the call below cannot be devirtualized.
__attribute__((noinline)) THandlerBase* MakeHandler() { return new TCounter; }

void BM_DirectVirtualCall(benchmark::State& state) {
    std::unique_ptr<THandlerBase> owner(MakeHandler());
    THandlerBase* h = owner.get();
    for (auto _ : state) {
        // Hiding h each iteration keeps the compiler from treating the call target as known.
        benchmark::DoNotOptimize(h);
        benchmark::DoNotOptimize(h->Handle(WM_USER, 1, 0));
    }
    // SetItemsProcessed produces the items_per_second counter that TRateReporter collects.
    state.SetItemsProcessed(state.iterations());
}

void BM_SendMessage(benchmark::State& state) {
    HWND h = MakeWindow();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(h, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(h);
}

void BM_PostGetDispatch(benchmark::State& state) {
    HWND h = MakeWindow();
    MSG m;
    for (auto _ : state) {
        // Each iteration makes one full trip through the queue: post, take off, dispatch.
        PostMessage(h, WM_USER, 1, 0);
        GetMessage(&m, nullptr, 0, 0);
        benchmark::DoNotOptimize(DispatchMessage(&m));
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(h);
}

BENCHMARK(BM_DirectVirtualCall);
BENCHMARK(BM_SendMessage);
BENCHMARK(BM_PostGetDispatch);

// Keeps each benchmark's rate for the summary.
class TRateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Rates;
    // Records each run's rate, then passes the runs on so the console table still prints.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) Rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    THeadlessOptions options;
    options.VirtualClock = false;
    // The backend has to exist before any benchmark creates a window, and it lives until main
    // returns.
    THeadlessBackend backend(options);
    benchmark::Initialize(&argc, argv);
    TRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // operator[] inserts 0 if the direct benchmark was filtered out; its own line then prints with
    // a ratio of 0.0.
    double direct = reporter.Rates["BM_DirectVirtualCall"];
    std::printf("\nmessages per second:\n");
    // The map yields names in sorted order, not in run order.
    for (auto& [name, rate] : reporter.Rates)
        std::printf("  %-24s %14.0f  (direct call / this = %.1f)\n", name.c_str(), rate, rate > 0 ? direct / rate : 0.0);
    return 0;
}
