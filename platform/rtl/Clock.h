#pragma once
// The one clock that all time comes from: tick counts, performance counters, timers and
// Now/Date/Time. Programs use the real clock; tests install a virtual clock and advance it.

#include "rtl/System.h"

#include <atomic>

class TClock {
public:
    virtual ~TClock() = default;
    // Monotonic time in microseconds since an arbitrary start.
    virtual UInt64 MonotonicMicroseconds() const = 0;
    // Local wall-clock time as a TDateTime.
    virtual TDateTime LocalNow() const = 0;
};

// The clock in force; SetClock(nullptr) restores the real clock. The clock is not owned.
TClock& CurrentClock();
void SetClock(TClock* Clock);

inline UInt64 ClockMicroseconds() { return CurrentClock().MonotonicMicroseconds(); }
inline UInt64 ClockMilliseconds() { return CurrentClock().MonotonicMicroseconds() / 1000; }

// A clock that moves only when told to. Its wall-clock time starts at Start and moves with it.
class TVirtualClock : public TClock {
public:
    explicit TVirtualClock(TDateTime Start = 45000.5 /* 2023-03-15 12:00 */) : FStart(Start) {}
    UInt64 MonotonicMicroseconds() const override { return FMicro.load(std::memory_order_acquire); }
    TDateTime LocalNow() const override { return FStart + double(MonotonicMicroseconds()) / 86400e6; }
    void AdvanceMicroseconds(UInt64 Us) { FMicro.fetch_add(Us, std::memory_order_acq_rel); }
    void AdvanceMilliseconds(UInt64 Ms) { AdvanceMicroseconds(Ms * 1000); }
    void SetStart(TDateTime Start) { FStart = Start; }

private:
    std::atomic<UInt64> FMicro{1'000'000}; // start past zero so "tick 0" is never special
    TDateTime FStart;
};

// Installs a virtual clock for the lifetime of a scope (tests).
class TScopedVirtualClock {
public:
    explicit TScopedVirtualClock(TDateTime Start = 45000.5) : FClock(Start) { SetClock(&FClock); }
    ~TScopedVirtualClock() { SetClock(nullptr); }
    TVirtualClock& operator*() { return FClock; }
    TVirtualClock* operator->() { return &FClock; }

private:
    TVirtualClock FClock;
};
