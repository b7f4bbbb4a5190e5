// Timers on the one clock: window and callback timers fire at their virtual times in order;
// the multimedia timer's worker posts to the user-interface thread.

#include "test_wm_util.h"

#include <atomic>
#include <thread>

using namespace wmtest;

TEST_F(WmTest, WindowTimersFireAtTheirTimesInOrder) {
    HWND h = Top(WS_POPUP);
    DWORD start = GetTickCount();
    std::vector<std::pair<UINT_PTR, DWORD>> fired;
    Handler() = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
        // Records each timer id with the milliseconds elapsed since start.
        if (m == WM_TIMER) fired.emplace_back(w, GetTickCount() - start);
        return m == WM_TIMER;
    };
    // With a window, SetTimer returns the id it was given.
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    EXPECT_EQ(SetTimer(h, 2, 250, nullptr), 2u);
    Driver.AdvanceTime(520);
    // Timer 1 fires at 100 through 500 and timer 2 at 250 and 500. When both are due at 500, id 1
    // comes first. Nothing is due between 500 and 520.
    std::vector<std::pair<UINT_PTR, DWORD>> want{{1, 100}, {1, 200}, {2, 250}, {1, 300}, {1, 400}, {1, 500}, {2, 500}};
    EXPECT_EQ(fired, want);

    // Setting an existing timer again restarts it; killing it stops it.
    fired.clear();
    start = GetTickCount();
    // Setting id 2 again restarts it from now with a 50 ms period, so within 120 ms it fires at 50
    // and 100.
    SetTimer(h, 2, 50, nullptr);
    EXPECT_TRUE(KillTimer(h, 1));
    // A timer that was already killed cannot be killed again.
    EXPECT_FALSE(KillTimer(h, 1));
    Driver.AdvanceTime(120);
    want = {{2, 50}, {2, 100}};
    EXPECT_EQ(fired, want);
    // A window's timers die with it.
    DestroyWindow(h);
    EXPECT_FALSE(KillTimer(h, 2));
}

namespace {
std::vector<std::pair<UINT_PTR, DWORD>>* gCallbacks;
// Records only timers without a window, with the time argument the callback receives.
void TimerCallback(HWND h, UINT m, UINT_PTR id, DWORD now) {
    if (m == WM_TIMER && !h) gCallbacks->emplace_back(id, now);
}
} // namespace

TEST_F(WmTest, CallbackTimersAndTheClock) {
    std::vector<std::pair<UINT_PTR, DWORD>> calls;
    gCallbacks = &calls;
    DWORD t0 = GetTickCount();
    // With no window, id 0 lets SetTimer choose a nonzero id.
    UINT_PTR a = SetTimer(nullptr, 0, 30, &TimerCallback);
    UINT_PTR b = SetTimer(nullptr, 0, 45, &TimerCallback);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    Driver.AdvanceTime(90);
    // a fires at 30, 60 and 90 and b at 45 and 90. At 90, a comes before b.
    std::vector<std::pair<UINT_PTR, DWORD>> want{{a, t0 + 30}, {b, t0 + 45}, {a, t0 + 60}, {a, t0 + 90}, {b, t0 + 90}};
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));

    // Every time source reads the same clock.
    Int64 q0, q1, freq;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&q0);
    UInt64 t64 = GetTickCount64();
    DWORD mm = timeGetTime();
    Driver.AdvanceTime(1234);
    QueryPerformanceCounter(&q1);
    // freq is counts per second, so multiplying the count difference by 1000 and dividing by freq
    // gives milliseconds: 1234.
    EXPECT_EQ((q1 - q0) * 1000 / freq, 1234);
    EXPECT_EQ(GetTickCount64() - t64, 1234u);
    EXPECT_EQ(timeGetTime() - mm, 1234u);
}

namespace {
std::atomic<int> gEvents{0};
std::atomic<bool> gOnWorker{true};
HWND gEventTarget;
// user points to the test thread's id, and gOnWorker turns false if the callback runs on that
// thread. Each call posts WM_USER.
void EventCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    if (std::this_thread::get_id() == *reinterpret_cast<std::thread::id*>(user)) gOnWorker = false;
    ++gEvents;
    PostMessage(gEventTarget, WM_USER, 0, 0);
}
} // namespace

TEST_F(WmTest, MultimediaTimerPostsFromItsWorker) {
    HWND h = Top(WS_POPUP);
    gEventTarget = h;
    gEvents = 0;
    std::thread::id ui = std::this_thread::get_id();
    MMRESULT id = timeSetEvent(50, 1, &EventCallback, DWORD_PTR(&ui), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    Log().Clear();
    Log().Only = {WM_USER};
    Driver.AdvanceTime(210);
    // A 50 ms period fires at 50, 100, 150 and 200 within 210 ms: 4 events.
    EXPECT_EQ(gEvents, 4);
    EXPECT_EQ(Log().Count(h, WM_USER), 4);
    EXPECT_TRUE(gOnWorker);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    Driver.AdvanceTime(200);
    EXPECT_EQ(gEvents, 4);
    // A killed event id is rejected the second time.
    EXPECT_NE(timeKillEvent(id), TIMERR_NOERROR);

    MMRESULT once = timeSetEvent(10, 1, &EventCallback, DWORD_PTR(&ui), TIME_ONESHOT);
    Driver.AdvanceTime(100);
    // The one-shot event fires once at 10 ms, bringing the total from 4 to 5.
    EXPECT_EQ(gEvents, 5);
    (void)once;
    TIMECAPS caps;
    EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
}
