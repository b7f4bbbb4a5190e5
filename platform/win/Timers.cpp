// Timers on the one clock: window and callback timers (WM_TIMER, generated when retrieved),
// tick counts and performance counters, and the multimedia timer's worker thread.

#include "WndInternal.h"
#include "rtl/Clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace wm;

// Window timers are keyed by window and id, and id 0 is reported as 1. Thread timers (null h)
// always end up with a nonzero id that identifies them.
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    EnsureInit();
    TState& g = G();
    TWnd* w = nullptr;
    if (h) {
        w = FromHandle(h);
        if (!w) return 0;
    }
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UInt64 due = ClockMilliseconds() + elapse;
    if (w) {
        for (auto& t : g.Timers)
            if (t.Wnd == w && t.Id == id && !t.System) {
                // Resetting an existing timer restarts its countdown from now.
                t.Elapse = elapse, t.Proc = proc, t.Due = due;
                return id ? id : 1;
            }
        g.Timers.push_back(TTimer{w, h, id, elapse, proc, due, false});
        return id ? id : 1;
    }
    for (auto& t : g.Timers)
        if (!t.Wnd && id && t.Id == id && !t.System) {
            t.Elapse = elapse, t.Proc = proc, t.Due = due;
            return id;
        }
    UINT_PTR nid;
    auto used = [&](UINT_PTR x) {
        return std::any_of(g.Timers.begin(), g.Timers.end(), [&](const TTimer& t) { return !t.Wnd && t.Id == x; });
    };
    do {
        // Ids cycle from 1 to 0x7FFF, skipping any in use; after 0x7FFF the counter wraps to 1.
        nid = g.NextThreadTimerId++;
        if (g.NextThreadTimerId > 0x7FFF) g.NextThreadTimerId = 1;
    } while (used(nid));
    g.Timers.push_back(TTimer{nullptr, nullptr, nid, elapse, proc, due, false});
    return nid;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    TState& g = G();
    // A null h targets thread timers. System timers are never touched here.
    TWnd* w = h ? FromHandleQuiet(h) : nullptr;
    if (h && !w) return FALSE;
    auto it = std::find_if(g.Timers.begin(), g.Timers.end(),
                           [&](const TTimer& t) { return t.Wnd == w && t.Id == id && !t.System; });
    if (it == g.Timers.end()) return FALSE;
    g.Timers.erase(it);
    return TRUE;
}

namespace wm {
UINT_PTR SetSystemTimer(TWnd*, UINT_PTR, UINT elapse, TIMERPROC proc) {
    TState& g = G();
    // The window and id arguments are ignored. Ids begin at 0x8000, above the thread-timer range,
    // and rise until free. An elapse of 0 becomes a one-millisecond period.
    UINT_PTR id = 0x8000 + g.Timers.size();
    while (std::any_of(g.Timers.begin(), g.Timers.end(), [&](const TTimer& t) { return t.Id == id && !t.Wnd; })) ++id;
    g.Timers.push_back(TTimer{nullptr, nullptr, id, std::max(elapse, 1u), proc, ClockMilliseconds() + elapse, true});
    return id;
}

void KillSystemTimer(TWnd*, UINT_PTR id) {
    auto& v = G().Timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const TTimer& t) { return t.System && t.Id == id; }), v.end());
}

bool FindDueTimer(TWnd* filter, bool remove, MSG& out) {
    TState& g = G();
    UInt64 now = ClockMilliseconds();
    TTimer* best = nullptr;
    for (auto& t : g.Timers) {
        if (t.Due > now) continue;
        // With a filter set, only that window's timers and its descendants' timers count; thread
        // timers are excluded.
        if (filter && t.Wnd != filter && !(t.Wnd && IsDescendant(filter, t.Wnd))) continue;
        if (!best || t.Due < best->Due) best = &t;
    }
    if (!best) return false;
    // lParam carries the callback procedure for the dispatcher.
    out = MSG{best->Handle, WM_TIMER, best->Id, reinterpret_cast<LPARAM>(best->Proc), DWORD(now), g.CursorPos};
    // A peek leaves the timer due. Removal reschedules it from now, so a late timer fires once
    // rather than catching up.
    if (remove) best->Due = now + best->Elapse;
    return true;
}

UInt64 NextTimerDue() {
    UInt64 due = UINT64_MAX;
    // UINT64_MAX means no timers. Timers of every window are counted.
    for (auto& t : G().Timers) due = std::min(due, t.Due);
    return due;
}

void ForgetWindowTimers(TWnd* w) {
    auto& v = G().Timers;
    // Meant for window destruction. System timers have a null Wnd and are kept.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const TTimer& t) { return t.Wnd == w; }), v.end());
}
} // namespace wm

// Truncated to 32 bits, so it wraps after about 49.7 days.
DWORD GetTickCount() { return DWORD(ClockMilliseconds()); }
UInt64 GetTickCount64() { return ClockMilliseconds(); }

BOOL QueryPerformanceCounter(Int64* c) {
    if (!c) return FALSE;
    *c = Int64(ClockMicroseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(Int64* f) {
    if (!f) return FALSE;
    *f = 1000000;
    return TRUE;
}

DWORD timeGetTime() { return DWORD(ClockMilliseconds()); }

// ---------------------------------------------------------------------------------------------
// The multimedia timer. Callbacks run on one worker thread. Under a virtual clock the worker
// runs what is due whenever the user-interface thread drives the clock (RunTimeEventsDue).
namespace {
struct TTimeEvent {
    UINT Id;
    UINT Delay;
    LPTIMECALLBACK Callback;
    DWORD_PTR User;
    UINT Flags;
    // Absolute ClockMilliseconds time of the next run.
    UInt64 Due;
};

struct TTimeEvents {
    std::mutex Lock;
    std::condition_variable Changed; // to the worker
    std::condition_variable Done;    // from the worker
    std::vector<TTimeEvent> Events;
    UINT NextId = 1;
    bool Started = false;
    UINT Running = 0;          // id of the callback in progress
    std::thread::id WorkerId;
    UInt64 Generation = 0;     // bumped by each request to run what is due
    // The last Generation the worker has fully handled. RunTimeEventsDue waits until this reaches
    // its own request.
    UInt64 Served = 0;
};

TTimeEvents& TE() {
    static TTimeEvents* t = new TTimeEvents; // the worker outlives static destruction
    return *t;
}

bool VirtualClockInForce() { return dynamic_cast<TVirtualClock*>(&CurrentClock()) != nullptr; }

void Worker() {
    TTimeEvents& t = TE();
    std::unique_lock<std::mutex> lk(t.Lock);
    t.WorkerId = std::this_thread::get_id();
    for (;;) {
        // Read before running callbacks, so a request that arrives during them triggers one more
        // pass.
        UInt64 gen = t.Generation;
        UInt64 now = ClockMilliseconds();
        // Run everything due, earliest first.
        for (;;) {
            auto it = std::min_element(t.Events.begin(), t.Events.end(),
                                       [](const TTimeEvent& a, const TTimeEvent& b) { return a.Due < b.Due; });
            if (it == t.Events.end() || it->Due > now) break;
            // Copied because the entry may be erased and the vector can change while the lock is
            // released.
            TTimeEvent e = *it;
            if (e.Flags & TIME_PERIODIC) {
                UInt64 period = std::max(1u, e.Delay);
                it->Due += period;
                // With period 10, due 100 and now 135, the first step gives 110, still behind, so
                // it becomes 145.
                if (it->Due <= now) it->Due = now + period; // fell behind: no bursts
            } else {
                t.Events.erase(it);
            }
            t.Running = e.Id;
            // Unlocked so a callback may call timeSetEvent or timeKillEvent without deadlocking.
            lk.unlock();
            e.Callback(e.Id, 0, e.User, 0, 0);
            lk.lock();
            t.Running = 0;
        }
        t.Served = gen;
        t.Done.notify_all();
        UInt64 next = UINT64_MAX;
        for (auto& e : t.Events) next = std::min(next, e.Due);
        // With a virtual clock, time moves only when RunTimeEventsDue bumps Generation. Otherwise
        // the worker sleeps until the next due time or a change.
        if (next == UINT64_MAX || VirtualClockInForce())
            t.Changed.wait(lk, [&] { return t.Generation != gen; });
        else {
            UInt64 n2 = ClockMilliseconds();
            if (next > n2) t.Changed.wait_for(lk, std::chrono::milliseconds(next - n2));
        }
    }
}
} // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK cb, DWORD_PTR user, UINT flags) {
    // Returns 0 as the failure id. The resolution argument is ignored.
    if (!cb) return 0;
    TTimeEvents& t = TE();
    std::lock_guard<std::mutex> lk(t.Lock);
    if (!t.Started) {
        // The worker starts lazily on the first event and runs from then on.
        std::thread(Worker).detach();
        t.Started = true;
    }
    UINT id = t.NextId++;
    // Ids skip 0 when the counter wraps.
    if (t.NextId == 0) t.NextId = 1;
    t.Events.push_back(TTimeEvent{id, delay, cb, user, flags, ClockMilliseconds() + delay});
    // Wakes the worker so it recomputes its wait with the new event.
    t.Generation++;
    t.Changed.notify_all();
    return id;
}

MMRESULT timeKillEvent(UINT id) {
    TTimeEvents& t = TE();
    std::unique_lock<std::mutex> lk(t.Lock);
    auto it = std::find_if(t.Events.begin(), t.Events.end(), [&](const TTimeEvent& e) { return e.Id == id; });
    bool found = it != t.Events.end();
    if (found) t.Events.erase(it);
    // Once this returns the callback is not running (unless called from the callback itself).
    if (std::this_thread::get_id() != t.WorkerId) t.Done.wait(lk, [&] { return t.Running != id; });
    if (!found) return 96; // MMSYSERR_INVALPARAM
    t.Changed.notify_all();
    return TIMERR_NOERROR;
}

MMRESULT timeGetDevCaps(TIMECAPS* c, UINT size) {
    if (!c || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    c->wPeriodMin = 1;
    c->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

// Any period of at least 1 is accepted, with no other effect.
MMRESULT timeBeginPeriod(UINT p) { return p >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT p) { return p >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO; }

namespace wm {
void RunTimeEventsDue() {
    TTimeEvents& t = TE();
    std::unique_lock<std::mutex> lk(t.Lock);
    // Returns at once if no worker has started or nothing is scheduled.
    if (!t.Started || t.Events.empty()) return;
    UInt64 gen = ++t.Generation;
    t.Changed.notify_all();
    // Waits up to five seconds for the worker to serve this request, then returns either way.
    t.Done.wait_for(lk, std::chrono::seconds(5), [&] { return t.Served >= gen; });
}

UInt64 NextTimeEventDue() {
    TTimeEvents& t = TE();
    std::lock_guard<std::mutex> lk(t.Lock);
    // UINT64_MAX means no events are scheduled.
    UInt64 next = UINT64_MAX;
    for (auto& e : t.Events) next = std::min(next, e.Due);
    return next;
}
} // namespace wm
