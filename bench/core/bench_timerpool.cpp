// The timer pool's dispatch of one tick to 100 pooled timers (each due on every tick) against
// one plain window timer delivering its tick to one handler, in one run. Both ticks go through
// DispatchMessage to a hidden window, as the message loop delivers them.

#include "backend/Headless.h"
#include "core/QOZClass.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

namespace {

struct TSession {
    THeadlessBackend Backend{THeadlessOptions{1920, 1080, true}};
    TSession() { ResetApplication(); }
};

void BM_Pool100Timers(benchmark::State& State) {
    TSession session;
    TQOZTimerPool pool(nullptr, 50);
    long fired = 0;
    for (Word id = 1; id <= 100; ++id) pool.AddTimer(id, 50, TNotifyEvent([&](TObject*) { ++fired; }));
    MSG msg{pool.Handle_(), WM_TIMER, 1, 0, 0, {}};
    for (auto _ : State) DispatchMessage(&msg);
    State.counters["timers/tick"] = double(fired) / double(State.iterations());
    State.SetItemsProcessed(State.iterations() * 100);
}
BENCHMARK(BM_Pool100Timers);

struct TPlainTimer {
    long Fired = 0;
    void WndProc(TMessage& M) {
        if (M.Msg == WM_TIMER) ++Fired;
    }
};

void BM_OnePlainWindowTimer(benchmark::State& State) {
    TSession session;
    TPlainTimer t;
    HWND wnd = AllocateHWnd(TWndMethod(&t, &TPlainTimer::WndProc));
    SetTimer(wnd, 1, 50, nullptr);
    MSG msg{wnd, WM_TIMER, 1, 0, 0, {}};
    for (auto _ : State) DispatchMessage(&msg);
    KillTimer(wnd, 1);
    DeallocateHWnd(wnd);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_OnePlainWindowTimer);

} // namespace

BENCHMARK_MAIN();
