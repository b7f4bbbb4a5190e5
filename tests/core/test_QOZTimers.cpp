// The timer pool, the controls' timer and the high-resolution timer, on the virtual clock.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "core/QOZClass.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each test gets a headless backend whose virtual clock the driver advances, plus a fresh
// application. The mapping name carries the process id, so separate test processes use distinct
// names. TearDown frees the application, and with it the pooled timers.
class TTimersTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        QOZSetInstanceMappingName_(u"QOZTEST_" + IntToStr(Integer(::getpid())));
    }
    void TearDown() override { QOZFreeApplication(); }
};

TEST_F(TTimersTest, PoolItemsFireOnMultiplesOfTheirTickCount) {
    // The pool's base tick is 50 ms. Items of 100 and 150 ms fire every second and third tick, so
    // six ticks in 300 ms record counters 2,4,6 and 3,6.
    TQOZTimerPool pool(nullptr, 50);
    std::vector<int> fired100, fired150;
    pool.AddTimer(1, 100, TNotifyEvent([&](TObject*) { fired100.push_back(pool.TickCounter_()); }));
    pool.AddTimer(2, 150, TNotifyEvent([&](TObject*) { fired150.push_back(pool.TickCounter_()); }));
    EXPECT_TRUE(pool.Active());
    Driver.AdvanceTime(300);
    EXPECT_EQ(fired100, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(fired150, (std::vector<int>{3, 6}));
    // HitValue is the number of base ticks per firing: 150 / 50 = 3.
    EXPECT_EQ(pool.GetTimer(2)->HitValue(), 3);
}

TEST_F(TTimersTest, PoolRejectsBadIdentifiersAndIntervals) {
    TQOZTimerPool pool(nullptr, 50);
    // Identifier 7 is added first so that the duplicate case fails with the list error. Intervals
    // 0, 120 and 25 are not positive multiples of the 50 ms base, so each is refused.
    pool.AddTimer(7, 50, nullptr);
    struct Case {
        Word Ident, Interval;
        const char16_t* Message;
    } cases[] = {
        {7, 100, u"List index out of bounds (7)"},
        {8, 0, u"Interval not compatible with MinInterval property!"},
        {8, 120, u"Interval not compatible with MinInterval property!"},
        {8, 25, u"Interval not compatible with MinInterval property!"},
    };
    for (auto& c : cases) {
        try {
            pool.AddTimer(c.Ident, c.Interval, nullptr);
            ADD_FAILURE() << "no error for " << c.Ident << "/" << c.Interval;
        } catch (Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // Only the first item remains, so no failed addition left an entry behind.
    EXPECT_EQ(pool.Count(), 1);
    // An item cannot be constructed without an owning pool.
    EXPECT_THROW(TQOZTimerItem(nullptr, nullptr, 1), EInvalidOperation);
}

TEST_F(TTimersTest, CallCountDisablesAndZeroRefusesEnabling) {
    TQOZTimerPool pool(nullptr, 50);
    int fired = 0;
    // A call count of 3 lets the item fire three times, after which it disables itself.
    // Re-enabling it restarts the count and gives three more firings.
    pool.AddTimerExt(1, 50, 3, true, TNotifyEvent([&](TObject*) { ++fired; }));
    TQOZTimerItem* item = pool.GetTimer(1);
    Driver.AdvanceTime(500);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(item->Enabled());
    item->SetEnabled(true);
    Driver.AdvanceTime(500);
    EXPECT_EQ(fired, 6);

    // A call count of 0 turns the item off and blocks re-enabling it. A negative count is
    // normalised to -1.
    item->SetCallCount(0);
    EXPECT_FALSE(item->Enabled());
    item->SetEnabled(true);
    EXPECT_FALSE(item->Enabled());
    item->SetCallCount(-5);
    EXPECT_EQ(item->CallCount(), -1);
}

TEST_F(TTimersTest, PoolEventGetsIdentAndCounterWhenItemHasNoCallback) {
    TQOZTimerPool pool(nullptr, 50);
    std::vector<std::pair<Word, int>> seen;
    // When an item has no callback, the pool event receives its identifier and a running hit
    // count: 1 and then 2 after 200 ms at 100 ms.
    pool.SetOnTimer(TQOZTimerPoolEvent([&](TObject*, Word id, Integer n) { seen.push_back({id, n}); }));
    pool.AddTimer(9, 100, nullptr);
    Driver.AdvanceTime(200);
    EXPECT_EQ(seen, (std::vector<std::pair<Word, int>>{{9, 1}, {9, 2}}));
    pool.RemoveTimer(9);
    // Removing the last item deactivates the pool, and an unknown identifier is ignored.
    EXPECT_FALSE(pool.Active());
    pool.RemoveTimer(1234); // unknown: nothing
}

TEST_F(TTimersTest, AFailingHandlerDoesNotStopThePool) {
    TQOZTimerPool pool(nullptr, 50);
    int good = 0, bad = 0;
    String caught;
    // The handler's exception is passed to Application->OnException instead of escaping the timer
    // tick.
    Application->OnException = TExceptionEvent([&](TObject*, Exception* e) { caught = e->Message(); });
    pool.AddTimer(1, 50, TNotifyEvent([&](TObject*) {
        if (++bad == 1) throw EConvertError(u"boom");
    }));
    pool.AddTimer(2, 50, TNotifyEvent([&](TObject*) { ++good; }));
    Driver.AdvanceTime(200);
    EXPECT_EQ(caught, u"boom");
    // Item 1 runs on all four ticks. Item 2 misses only the tick on which item 1 raised, so it
    // runs three times.
    EXPECT_EQ(bad, 4);
    EXPECT_EQ(good, 3); // only the tick that raised lost the second item
    Application->OnException = nullptr;
}

TEST_F(TTimersTest, PooledTimerRoundsItsIntervalAndKeepsTheOldRateOnAnOddOne) {
    int ticks = 0;
    // A pooled timer's interval is rounded up to a multiple of 50, so 120 becomes 150 and 450 ms
    // gives three ticks. The sender passed to the callback is the timer itself.
    TQOZTimer t(120, TNotifyEvent([&](TObject* s) { ++ticks; EXPECT_EQ(s, &t); }), true, true);
    TQOZTimerItem* item = QOZApplication->GetTimer(t.TimerID_());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Interval(), 150);
    Driver.AdvanceTime(450);
    EXPECT_EQ(ticks, 3);
    // The new value 130 is stored on the timer, but the pool item keeps running at 150.
    t.SetInterval(130);
    EXPECT_EQ(t.Interval(), 130);
    EXPECT_EQ(item->Interval(), 150);

    // Rounding 65535 up would give 65550, which does not fit in a Word, so it is rounded down to
    // 65500.
    TQOZTimer wide(65535, nullptr, false, true); // rounding would pass the 16-bit range
    EXPECT_EQ(QOZApplication->GetTimer(wide.TimerID_())->Interval(), 65500);

    // A zero interval raises instead of creating a timer.
    EXPECT_THROW(TQOZTimer(0, nullptr, true, true), Exception);
}

TEST_F(TTimersTest, ApplicationHandsOutTheLowestFreeIdentifier) {
    std::vector<std::unique_ptr<TQOZTimer>> timers;
    // 250 timers take every identifier from 0xFD01 to 0xFDFA, so the 251st raises EOutOfResources.
    for (int i = 0; i < 250; ++i) timers.push_back(std::make_unique<TQOZTimer>(100, nullptr, false, true));
    EXPECT_EQ(timers.front()->TimerID_(), 0xFD01);
    EXPECT_EQ(timers.back()->TimerID_(), 0xFDFA);
    try {
        TQOZTimer extra(100, nullptr, false, true);
        ADD_FAILURE();
    } catch (EOutOfResources& e) {
        EXPECT_EQ(e.Message(), u"Not enough timers available");
    }
    // Freeing the eleventh timer (0xFD0B) makes its identifier the lowest free one, and the next
    // timer reuses it.
    timers[10].reset();
    TQOZTimer again(100, nullptr, false, true);
    EXPECT_EQ(again.TimerID_(), 0xFD0B);
    int before = QOZApplication->Timers()->Count();
    // 0xFD00 lies below the application range, so removing it leaves the count unchanged.
    QOZApplication->RemoveTimer(0xFD00); // not an application identifier
    EXPECT_EQ(QOZApplication->Timers()->Count(), before);
}

TEST_F(TTimersTest, PrivateTimerAndModeSwitch) {
    int ticks = 0;
    // With global mode off the timer runs privately, reports identifier 0 and keeps its exact 70
    // ms interval, giving three ticks in 210 ms.
    TQOZTimer t(70, TNotifyEvent([&](TObject*) { ++ticks; }), true, false);
    EXPECT_EQ(t.TimerID_(), 0);
    Driver.AdvanceTime(210);
    EXPECT_EQ(ticks, 3);
    t.SetEnabled(false);
    Driver.AdvanceTime(210);
    EXPECT_EQ(ticks, 3);
    t.SetEnabled(true);
    // Switching to global mode registers a pool item, rounding 70 up to 100, so the next 200 ms
    // adds two ticks.
    t.SetGlobalMode(true);
    EXPECT_NE(t.TimerID_(), 0);
    Driver.AdvanceTime(200); // 70 rounds up to 100
    EXPECT_EQ(ticks, 5);
}

TEST_F(TTimersTest, HiTimerMessageModeAndClamping) {
    // The interval defaults to 1000, and 0 clamps to MinInterval. With the thread off, ticks come
    // through dispatched messages, so driver time alone advances them; at 20 ms, 100 ms yields at
    // least four ticks.
    TQOZHiTimer hi(nullptr);
    EXPECT_EQ(hi.Interval(), 1000u);
    hi.SetInterval(0);
    EXPECT_EQ(hi.Interval(), hi.MinInterval());
    hi.SetUseThread(false);
    int ticks = 0;
    hi.SetInterval(20);
    hi.SetOnTimer(TNotifyEvent([&](TObject*) { ++ticks; }));
    hi.SetEnabled(true);
    Driver.AdvanceTime(100);
    EXPECT_GE(ticks, 4);
}

TEST_F(TTimersTest, HiTimerWorkerStopsCleanlyEvenWhenFreedInsideItsTick) {
    // The callback deletes the timer on its second synchronised tick. The loop keeps pumping
    // messages and CheckSynchronize until hi is null, and no third tick may arrive afterwards.
    auto* hi = new TQOZHiTimer(nullptr, 5);
    std::atomic<int> ticks{0};
    hi->SetOnTimer(TNotifyEvent([&](TObject*) {
        if (++ticks == 2) {
            delete hi;
            hi = nullptr;
        }
    }));
    hi->SetEnabled(true);
    for (int i = 0; i < 200 && hi; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Driver.ProcessMessages();
        CheckSynchronize();
    }
    EXPECT_EQ(hi, nullptr);
    EXPECT_EQ(ticks.load(), 2);

    // Unsynchronised ticks run on the worker; destruction joins it.
    std::atomic<int> workerTicks{0};
    {
        // With Synchronize off the callback runs on the worker thread. Leaving the scope destroys
        // the timer, and the count must not grow during the following 30 ms.
        TQOZHiTimer w(nullptr, 5);
        w.SetSynchronize(false);
        w.SetOnTimer(TNotifyEvent([&](TObject*) { ++workerTicks; }));
        w.SetEnabled(true);
        for (int i = 0; i < 200 && workerTicks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int after = workerTicks;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(after, 3);
    EXPECT_EQ(workerTicks.load(), after);
}

} // namespace
