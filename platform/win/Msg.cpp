// The message queue: sending, posting, retrieving and dispatching messages, waiting, and the
// thunks that turn bound methods into window procedures.

#include "WndInternal.h"
#include "win/CrossProcess.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Threads.h"

#include <algorithm>
#include <climits>

using namespace wm;

namespace wm {
// Wakes both possible sleepers: the condition variable that WaitForEvents blocks on when the
// backend cannot wait, and the backend's own event wait. Callers change the queue state under
// QueueLock first and call this after releasing the lock.
void WakeQueue() {
    TState& g = G();
    g.QueueCV.notify_all();
    if (g.Backend && g.Backend->Wake) g.Backend->Wake();
}

// A null filter matches every message. The filter -1 matches only messages posted without a window
// (thread messages). Any other filter matches that window and its descendants, as IsChild decides.
static bool MatchWnd(HWND mh, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return mh == nullptr;
    return mh == filter || IsChild(filter, mh);
}

// Both bounds zero means no range filter. Otherwise the range is inclusive at both ends, so lo ==
// hi selects a single message.
static bool MatchRange(UINT m, UINT lo, UINT hi) {
    if (lo == 0 && hi == 0) return true;
    return m >= lo && m <= hi;
}
} // namespace wm

void SetWinBackend(const TWinBackend* b) {
    TState& g = G();
    g.Backend = b;
    // The desktop takes the backend's screen size only when the desktop already exists and the
    // backend reports a size; WinResetState repeats the same step.
    if (g.Desktop && b && b->ScreenSize) {
        TSize s = b->ScreenSize();
        g.Desktop->Rect = g.Desktop->Client = Rect(0, 0, s.cx, s.cy);
    }
}

const TWinBackend* GetWinBackend() { return G().Backend; }

// ---------------------------------------------------------------------------------------------
// Sending and posting.
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TWnd* w = FromHandleQuiet(h);
    // The handle is not a local window. Cross-process sends happen only from the UI thread, and in
    // every other case the result stays 0.
    if (!w) {
        LRESULT r = 0;
        if (IsForeignHandle(h) && OnUIThread()) CrossProcessSend(h, msg, wp, lp, r);
        else SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return r;
    }
    if (!OnUIThread()) {
        // Sending across threads is not marshalled: the caller must post.
        SetLastError(5);
        return 0;
    }
    // The send is a direct, synchronous call of the window procedure on the calling UI thread.
    return CallProc(w, msg, wp, lp);
}

BOOL SendNotifyMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // On the UI thread the notification is delivered at once as a send, and FALSE only means a
    // dead handle. From any other thread it becomes a post, since sends are not marshalled.
    if (OnUIThread()) {
        if (!FromHandle(h)) return FALSE;
        SendMessage(h, msg, wp, lp);
        return TRUE;
    }
    return PostMessage(h, msg, wp, lp);
}

// Sends never cross threads here, because SendMessage refuses them off the UI thread. So no
// procedure ever runs inside another thread's send.
BOOL InSendMessage() { return FALSE; }

static BOOL PostInternal(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TState& g = G();
    // The time and cursor position are taken when posting. They become GetMessageTime and
    // GetMessagePos once PeekMessage hands the message out.
    MSG m{h, msg, wp, lp, DWORD(ClockMilliseconds()), g.CursorPos};
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        g.Posted.push_back(m);
    }
    // Waking after the lock is released lets the woken thread take QueueLock at once.
    WakeQueue();
    return TRUE;
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Only the UI thread checks the target window, since window lookups are UI-thread state. From
    // other threads any handle is queued, and a dead one is dropped when retrieved. A null handle
    // makes a thread message.
    if (OnUIThread()) {
        EnsureInit();
        if (h && !FromHandle(h)) return FALSE; // dead windows are dropped at retrieval otherwise
    }
    return PostInternal(h, msg, wp, lp);
}

BOOL PostThreadMessage(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
    TState& g = G();
    // The UI thread's queue is the only queue, so only its id is accepted, and none is accepted
    // before a UI thread is recorded (0).
    if (g.UIThread == 0 || tid != g.UIThread) {
        SetLastError(1444); // ERROR_INVALID_THREAD_ID
        return FALSE;
    }
    // Thread messages carry no window; MatchWnd's -1 filter selects exactly these.
    return PostInternal(nullptr, msg, wp, lp);
}

void PostQuitMessage(int code) {
    TState& g = G();
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        // Quit is a flag rather than a queued message, so PeekMessage returns it only after every
        // posted message. A second call before retrieval just replaces the exit code.
        g.QuitPosted = true;
        g.QuitCode = code;
    }
    WakeQueue();
}

void WakeMessageQueue() {
    TState& g = G();
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        // The flag makes the next PeekMessage run the wake handler, or CheckSynchronize on the
        // main thread. Several wakes before then run it only once.
        g.Woken = true;
    }
    WakeQueue();
}

// A handler set here replaces the default CheckSynchronize call, and null restores it.
void SetMessageQueueWakeHandler(void (*handler)()) { G().WakeHandler = handler; }

// ---------------------------------------------------------------------------------------------
// Retrieval. Order: posted messages, WM_QUIT, input, WM_PAINT, WM_TIMER.
BOOL PeekMessage(MSG* out, HWND filter, UINT lo, UINT hi, UINT flags) {
    // Initialization runs before the thread check, and retrieval works only on the UI thread.
    // PollEvents lets the backend move pending window-system events into g.Input before anything
    // is looked at.
    EnsureInit();
    TState& g = G();
    if (!OnUIThread() || !out) return FALSE;
    if (g.Backend && g.Backend->PollEvents) g.Backend->PollEvents();
    bool remove = (flags & PM_REMOVE) != 0;
    bool woken = false;
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        // Woken is read and cleared under the lock, and the handler then runs outside it. So each
        // wake runs the handler once, and the handler may post messages without deadlocking.
        woken = g.Woken;
        g.Woken = false;
    }
    if (woken) {
        if (g.WakeHandler)
            g.WakeHandler();
        else if (GetCurrentThreadId() == MainThreadID)
            CheckSynchronize();
    }
    CheckMouseTracking();

    {
        std::unique_lock<std::mutex> lk(g.QueueLock);
        for (auto it = g.Posted.begin(); it != g.Posted.end();) {
            // Messages for windows that died after the post are dropped as the scan passes them,
            // whether or not they match the filter.
            if (it->hwnd && !FromHandleQuiet(it->hwnd)) {
                it = g.Posted.erase(it); // the window died after the post
                continue;
            }
            if (MatchWnd(it->hwnd, filter) && MatchRange(it->message, lo, hi)) {
                *out = *it;
                // With PM_NOREMOVE the message is copied but stays queued, so the next peek
                // returns it again.
                if (remove) g.Posted.erase(it);
                g.MessageTime = out->time;
                g.MessagePos = out->pt;
                return TRUE;
            }
            ++it;
        }
        // WM_QUIT comes after all posted messages and ignores the window filter and the range.
        // With PM_REMOVE the flag is cleared, so it is returned once.
        if (g.QuitPosted) {
            *out = MSG{nullptr, WM_QUIT, WPARAM(g.QuitCode), 0, DWORD(ClockMilliseconds()), g.CursorPos};
            if (remove) g.QuitPosted = false;
            return TRUE;
        }
    }

    // Input is cooked from raw events in arrival order. CookInput with commit false only predicts
    // the message; with commit true it also applies the event's side effects. An event that stays
    // queued is therefore only ever cooked with false.
    while (!g.Input.empty()) {
        TInputEvent e = g.Input.front();
        MSG m{};
        bool consumed = false;
        if (remove && !filter && lo == 0 && hi == 0) {
            // Nothing to filter: cook once and commit.
            g.Input.pop_front();
            // A committed event that yields no message has already been popped, so the loop moves
            // on to the next event.
            if (!CookInput(e, m, true, consumed)) continue;
        } else {
            bool have = CookInput(e, m, false, consumed);
            if (consumed) {
                bool c2 = false;
                CookInput(e, m, true, c2); // commits the event's side effects (key state, beeps)
                if (!g.Input.empty()) g.Input.pop_front();
                continue;
            }
            // The first event that yields no message yet, or does not match the filter, stops
            // input retrieval. Later input is never taken out of order past it.
            if (!have) break;
            if (!(MatchWnd(m.hwnd, filter) && MatchRange(m.message, lo, hi))) break;
            if (remove) {
                g.Input.pop_front();
                bool c2 = false;
                // The dry run matched, but committing can still eat the event. It is popped either
                // way and the next event is tried.
                if (!CookInput(e, m, true, c2)) continue; // eaten by activation
            }
        }
        *out = m;
        g.MessageTime = m.time;
        g.MessagePos = m.pt;
        return TRUE;
    }

    // WM_PAINT is synthesized from windows that need painting rather than queued, and is never
    // removed here. It keeps being returned until DispatchMessage clears the update after the
    // handler. The -1 filter excludes it because paints always have a window, and a filter naming
    // a dead window yields none.
    if (MatchRange(WM_PAINT, lo, hi) && filter != reinterpret_cast<HWND>(-1)) {
        TWnd* f = filter ? FromHandleQuiet(filter) : nullptr;
        if (!filter || f)
            if (TWnd* w = FindPaintWindow(f)) {
                *out = MSG{w->Handle, WM_PAINT, 0, 0, DWORD(ClockMilliseconds()), g.CursorPos};
                return TRUE;
            }
    }
    if (MatchRange(WM_TIMER, lo, hi)) {
        TWnd* f = nullptr;
        // A filter that names a dead window returns nothing at all rather than searching every
        // timer.
        if (filter && filter != reinterpret_cast<HWND>(-1)) {
            f = FromHandleQuiet(filter);
            if (!f) return FALSE;
        }
        if (FindDueTimer(f, remove, *out)) {
            // Under the -1 filter only thread timers (no window) count, so finding a window timer
            // makes the peek return FALSE.
            if (filter == reinterpret_cast<HWND>(-1) && out->hwnd) return FALSE;
            return TRUE;
        }
    }
    return FALSE;
}

namespace wm {
// Blocks until something may have arrived. Returns false when nothing ever can (a modal
// loop then gives up).
static bool WaitForEvents(bool modal) {
    TState& g = G();
    // Pending drawing is presented before blocking, so the screen is current while the thread
    // sleeps.
    PresentAll();
    UInt64 due = WinNextDueTime();
    UInt64 now = ClockMilliseconds();
    // -1 waits without limit when nothing is scheduled, and 0 means something is already due.
    // Otherwise the wait is the distance to the due time, capped at INT_MAX; e.g. due = now + 250
    // gives 250 ms.
    int timeout = due == UINT64_MAX ? -1 : due <= now ? 0 : int(std::min<UInt64>(due - now, INT_MAX));
    if (timeout == 0) return true;
    if (g.Backend && g.Backend->WaitEvents) {
        // If the backend wait reports that nothing came, a modal loop gives up. A non-modal caller
        // still falls through to the condition variable.
        if (g.Backend->WaitEvents(timeout)) return true;
        if (modal) return false;
    }
    std::unique_lock<std::mutex> lk(g.QueueLock);
    // Input is not part of the predicate: it arrives through the backend's poll, not through the
    // posted queue.
    auto ready = [&] { return !g.Posted.empty() || g.Woken || g.QuitPosted; };
    if (timeout < 0)
        g.QueueCV.wait(lk, ready);
    else
        g.QueueCV.wait_for(lk, std::chrono::milliseconds(timeout), ready);
    return true;
}

bool PumpModal(bool (*handle)(void*, const MSG&), bool (*done)(void*), void* ctx) {
    TState& g = G();
    // The previous InModalLoop value is restored on exit, so a nested modal loop leaves the outer
    // one still marked modal.
    bool saved = g.InModalLoop;
    g.InModalLoop = true;
    bool ok = true;
    // Under a virtual clock nobody can release a button while the loop waits: a loop that has
    // seen no input for a long (virtual) while gives up instead of spinning on its timers.
    bool virtualClock = dynamic_cast<TVirtualClock*>(&CurrentClock()) != nullptr;
    // Mouse and key messages reset lastInput. With a virtual clock the loop ends once more than
    // 10000 virtual ms pass without any.
    UInt64 lastInput = ClockMilliseconds();
    while (!done(ctx)) {
        MSG m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // WM_QUIT is re-posted so the program's outer loop still sees it after this loop
                // returns false.
                PostQuitMessage(int(m.wParam));
                ok = false;
                break;
            }
            if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
                lastInput = ClockMilliseconds();
            // A handler that returns true has consumed the message; otherwise the message is
            // translated and dispatched as usual.
            if (handle && handle(ctx, m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        if ((virtualClock && ClockMilliseconds() - lastInput > 10000) || !WaitForEvents(true)) {
            ok = false;
            break;
        }
    }
    g.InModalLoop = saved;
    return ok;
}
} // namespace wm

BOOL GetMessage(MSG* out, HWND filter, UINT lo, UINT hi) {
    // A null out returns -1, the error result. WM_QUIT returns FALSE and every other message TRUE.
    // The loop ends only with a message, so a filter that nothing matches keeps it waiting.
    if (!out) return -1;
    for (;;) {
        if (PeekMessage(out, filter, lo, hi, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
        WaitForEvents(false);
    }
}

BOOL WaitMessage() {
    MSG m;
    // The peek leaves the queue as it is but still has its side effects (backend poll, wake
    // handler). If anything is waiting it returns at once; otherwise it blocks once and returns
    // TRUE whatever woke it.
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    WaitForEvents(false);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    EnsureInit();
    TState& g = G();
    UINT present = 0;
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        if (!g.Posted.empty() || g.QuitPosted) present |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    // g.Input is read without the queue lock, as PeekMessage reads it. Packet events count as
    // keys, and every kind other than key, packet and move counts as a mouse button.
    for (auto& e : g.Input) {
        if (e.Kind == TInputEvent::Key || e.Kind == TInputEvent::Packet) present |= QS_KEY;
        else if (e.Kind == TInputEvent::MouseMove) present |= QS_MOUSEMOVE;
        else present |= QS_MOUSEBUTTON;
    }
    if (FindPaintWindow(nullptr)) present |= QS_PAINT;
    if (NextTimerDue() <= ClockMilliseconds()) present |= QS_TIMER;
    present &= flags;
    // The same bits go into both halves of the result; e.g. a posted message asked for with
    // QS_POSTMESSAGE sets that bit in the low word and in the high word.
    return DWORD(present) | (DWORD(present) << 16);
}

DWORD GetMessageTime() { return G().MessageTime; }
// X goes into the low word and Y into the high word, each truncated to 16 bits, so -1 becomes
// 0xFFFF.
DWORD GetMessagePos() { return DWORD(MakeLong(WORD(G().MessagePos.X), WORD(G().MessagePos.Y))); }

// ---------------------------------------------------------------------------------------------
// Translation (a US keyboard layout) and dispatch.
namespace {
Char VkToChar(UINT vk, bool shift, bool caps, bool ctrl, bool numLock) {
    // With Ctrl, letters give the control codes 1 to 26 ('A' gives 1). Otherwise Shift or Caps
    // Lock, but not both, keeps the capital; e.g. vk 'A' with neither gives 'A' + 32, which is
    // 'a'.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return Char(vk - 'A' + 1);
        return Char((shift != caps) ? vk : vk + 32);
    }
    // With Ctrl held, only these keys give a character; every other non-letter gives none.
    if (ctrl) {
        switch (vk) {
        case VK_OEM_4: return 0x1B;
        case VK_OEM_5: return 0x1C;
        case VK_OEM_6: return 0x1D;
        case VK_RETURN: return 0x0A;
        case VK_BACK: return 0x7F;
        case VK_ESCAPE: return 0x1B;
        case VK_SPACE: return u' ';
        }
        return 0;
    }
    // Shifted digits index the symbol row by digit, so '1' gives '!' and '0' gives ')'.
    if (vk >= '0' && vk <= '9') return shift ? Char(u")!@#$%^&*("[vk - '0']) : Char(vk);
    // Keypad digits type only with Num Lock on; otherwise they give 0, meaning no character.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return numLock ? Char(u'0' + (vk - VK_NUMPAD0)) : 0;
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return numLock ? u'.' : 0;
    case VK_DIVIDE: return u'/';
    case VK_OEM_1: return shift ? u':' : u';';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_3: return shift ? u'~' : u'`';
    case VK_OEM_4: return shift ? u'{' : u'[';
    case VK_OEM_5: return shift ? u'|' : u'\\';
    case VK_OEM_6: return shift ? u'}' : u']';
    case VK_OEM_7: return shift ? u'"' : u'\'';
    case VK_OEM_102: return shift ? u'|' : u'\\';
    }
    return 0;
}
} // namespace

int ToUnicode(UINT vk, UINT, const BYTE* ks, LPWSTR buf, int n, UINT) {
    if (!ks || !buf || n <= 0) return 0;
    // The high bit 0x80 of an entry means the key is down. For Caps Lock and Num Lock the low bit
    // is their toggle state.
    bool shift = ks[VK_SHIFT] & 0x80, ctrl = ks[VK_CONTROL] & 0x80, alt = ks[VK_MENU] & 0x80;
    bool caps = ks[VK_CAPITAL] & 1, num = ks[VK_NUMLOCK] & 1;
    if (ctrl && alt) return 0; // no AltGr characters on this layout
    Char c = VkToChar(vk, shift, caps, ctrl, num);
    if (!c) return 0;
    // Only one character is written, with no terminator; the return value is the count, 0 or 1.
    buf[0] = c;
    return 1;
}

SHORT VkKeyScan(Char ch) {
    // Keys are tried in vk order with Shift off before Shift on, with Caps Lock off and Num Lock
    // on, and the first match wins. E.g. '*' is found as '8' with Shift (0x108) before the
    // keypad's multiply key.
    for (UINT vk = 1; vk < 256; ++vk)
        for (int shift = 0; shift < 2; ++shift)
            if (VkToChar(vk, shift, false, false, true) == ch) return SHORT(vk | (shift ? 0x100 : 0));
    // Control codes 1 to 26 that no key produced map to their letter with 0x200 set; e.g. 1 gives
    // 'A' | 0x200.
    if (ch >= 1 && ch <= 26) return SHORT(('A' + ch - 1) | 0x200);
    return -1;
}

BOOL TranslateMessage(const MSG* m) {
    if (!m) return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN) return FALSE;
    UINT vk = UINT(m->wParam & 0xFFFF);
    bool sys = m->message == WM_SYSKEYDOWN;
    Char c;
    // VK_PACKET keys carry their character in the high 16 bits of wParam.
    if (vk == VK_PACKET) {
        c = Char(m->wParam >> 16);
    } else {
        BYTE ks[256];
        GetKeyboardState(ks);
        if (sys) ks[VK_MENU] = 0; // WM_SYSCHAR carries the plain character
        Char buf[2];
        if (ToUnicode(vk, 0, ks, buf, 2, 0) != 1) return FALSE;
        c = buf[0];
    }
    if (!c) return FALSE;
    // Such a backend delivers printable characters as text of their own (with the desktop's
    // keyboard layout and input methods); deriving them here too would double them.
    if (vk != VK_PACKET && !sys && c >= 0x20 && c != 0x7F && G().Backend && G().Backend->TextInputSeparate)
        return FALSE;
    // The character is queued ahead of any later input, as posted messages are.
    PostInternal(m->hwnd, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(c), m->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
    if (!m) return 0;
    if (m->message == WM_TIMER && m->lParam) {
        // Only a procedure that a live timer names is called.
        auto p = reinterpret_cast<TIMERPROC>(m->lParam);
        for (auto& t : G().Timers)
            if (t.Proc == p && t.Id == m->wParam && t.Handle == m->hwnd) {
                // The timer procedure receives the current clock time, not the time the timer fell
                // due.
                p(m->hwnd, WM_TIMER, m->wParam, DWORD(ClockMilliseconds()));
                return 0;
            }
        return 0;
    }
    if (!m->hwnd) return 0;
    TWnd* w = FromHandle(m->hwnd);
    if (!w) return 0;
    if (m->message == WM_PAINT) {
        // The handle is saved and the window looked up again after the call, because the handler
        // may destroy the window.
        HWND h = w->Handle;
        LRESULT r = CallProc(w, WM_PAINT, m->wParam, m->lParam);
        // A handler that never validates would get WM_PAINT forever; the update is dropped.
        if (TWnd* a = FromHandleQuiet(h); a && (!a->Update.Empty() || a->InternalPaint || a->NCPaint)) {
            a->Update.Clear();
            a->Erase = a->NCPaint = a->InternalPaint = false;
        }
        return r;
    }
    return CallProc(w, m->message, m->wParam, m->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    TWnd* w = FromHandleQuiet(h);
    // A handle that is not a local window is passed straight to proc, with no lifetime guard.
    if (!w) return proc(h, msg, wp, lp);
    // Busy keeps the window object alive while proc runs. The guard's destructor also runs when
    // proc throws, and it deletes a window destroyed meanwhile once the outermost call returns.
    ++w->Busy;
    struct G_ {
        TWnd* W;
        ~G_() {
            if (--W->Busy == 0 && W->Dead) delete W;
        }
    } guard{w};
    return proc(h, msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// Driving the queue from a backend or a test.
UInt64 WinNextDueTime() {
    // Takes the earliest of timers, mouse tracking and scheduled time events. The result is
    // UINT64_MAX when there are none, which WaitForEvents reads as waiting without limit.
    UInt64 t = NextTimerDue();
    t = std::min(t, TrackingDue());
    t = std::min(t, NextTimeEventDue());
    return t;
}

void WinProcessPending(LRESULT (*dispatch)(const MSG*)) {
    EnsureInit();
    // Due time events run before the queue is drained.
    RunTimeEventsDue();
    MSG m;
    int guard = 0;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam)); // left for the program's own loop
            break;
        }
        // dispatch may replace DispatchMessage, for example to observe every message; translation
        // still runs first.
        TranslateMessage(&m);
        (dispatch ? dispatch : &DispatchMessage)(&m);
        if (++guard > 1000000) break; // a window that keeps posting to itself
    }
    // Drawing is presented once, after the whole batch.
    PresentAll();
}

void WinResetState() {
    EnsureInit();
    TState& g = G();
    LockWindowUpdate(nullptr);
    // Top-level windows are destroyed in rounds, at most 100, until the desktop has none, since a
    // round may leave some behind. Each round works on a copy of the handles because DestroyWindow
    // changes Children.
    for (int guard = 0; guard < 100 && !g.Desktop->Children.empty(); ++guard) {
        std::vector<HWND> tops;
        for (TWnd* t : g.Desktop->Children) tops.push_back(t->Handle);
        for (HWND t : tops) DestroyWindow(t);
    }
    DestroyCaret();
    ClipboardReset();
    {
        std::lock_guard<std::mutex> lk(g.QueueLock);
        g.Posted.clear();
        g.QuitPosted = false;
        g.Woken = false;
    }
    g.Input.clear();
    g.Timers.clear();
    g.Focus = g.Active = g.Capture = nullptr;
    g.MouseWnd = g.TrackWnd = g.LastClickWnd = nullptr;
    g.TrackFlags = 0;
    g.LastClickMsg = 0;
    std::fill(std::begin(g.KeyState), std::end(g.KeyState), BYTE(0));
    std::fill(std::begin(g.AsyncKeyState), std::end(g.AsyncKeyState), BYTE(0));
    g.CursorPos = {0, 0};
    g.Cursor = nullptr;
    g.CursorShowCount = 0;
    // Restores the defaults: a 500 ms double-click time and, below, a 530 ms caret blink.
    g.DoubleClickTime = 500;
    g.MaybePaint = false;
    g.InModalLoop = false;
    SetCaretBlinkTime(530);
    if (g.Backend && g.Backend->ScreenSize) {
        TSize s = g.Backend->ScreenSize();
        g.Desktop->Rect = g.Desktop->Client = Rect(0, 0, s.cx, s.cy);
    }
}
