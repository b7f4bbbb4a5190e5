/*
 * Provides the process-wide clock. It pairs a real clock, built on the steady and realtime system
 * clocks, with an atomic pointer that SetClock replaces. CurrentClock falls back to the real clock
 * while no clock is installed.
 */
#include "rtl/Clock.h"

#include <chrono>
#include <ctime>

namespace {
class TRealClock : public TClock {
public:
    UInt64 MonotonicMicroseconds() const override {
        using namespace std::chrono;
        return UInt64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    TDateTime LocalNow() const override {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        std::time_t secs = ts.tv_sec;
        std::tm local;
        localtime_r(&secs, &local);
        // Seconds east of UTC for this moment, so the result is local time.
        double localSecs = double(secs) + double(local.tm_gmtoff) + ts.tv_nsec / 1e9;
        return 25569.0 + localSecs / 86400.0; // 25569 = 1970-01-01 as TDateTime
    }
};
TRealClock gRealClock;
std::atomic<TClock*> gClock{nullptr};
} // namespace

TClock& CurrentClock() {
    // The acquire load pairs with the release store in SetClock, so a clock installed on another
    // thread is seen fully constructed.
    TClock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : gRealClock;
}

void SetClock(TClock* Clock) { gClock.store(Clock, std::memory_order_release); }
