/*
 * Records every message that reaches windows of the two logging classes into one log, so tests can
 * compare what the window manager sent or posted against expected tables. The logging procedure
 * reads and clears a dispatch flag set around each DispatchMessage, records the message, then lets
 * an optional per-test handler answer before default processing. The log, the flag and the handler
 * are function-local statics shared by every test, so the fixture resets them in SetUp and
 * TearDown. SequenceIs narrows a recording to the message kinds a table names, then compares
 * window, message, posted flag and any checked parameter in order.
 */
#pragma once
// Shared fixture of the window manager tests: a headless session, a window class whose
// procedure records messages (marking those that arrived through DispatchMessage as posted),
// and a comparison of recorded sequences against expected tables.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wmtest {

// One call of CALLBACK_Log, kept in arrival order; Posted is true only when the call came straight
// from DispatchMarked.
struct TEntry {
    HWND Wnd;
    UINT Msg;
    WPARAM W;
    LPARAM L;
    bool Posted;
};

// Wnd, Msg and Posted must always match the recorded entry exactly; W and L are compared only when
// their flags are set.
struct TExpect {
    HWND Wnd;
    UINT Msg;
    bool Posted = false;
    // Checked only when set.
    bool CheckW = false;
    WPARAM W = 0;
    bool CheckL = false;
    LPARAM L = 0;
};

inline TExpect Sent(HWND w, UINT m) { return {w, m, false}; }
inline TExpect Posted(HWND w, UINT m) { return {w, m, true}; }
// Aggregate initialization follows field order, so SentW fills Wnd, Msg, Posted, CheckW and W and
// leaves L unchecked; the WL forms also set CheckL and L.
inline TExpect SentW(HWND w, UINT m, WPARAM wp) { return {w, m, false, true, wp}; }
inline TExpect SentWL(HWND w, UINT m, WPARAM wp, LPARAM lp) { return {w, m, false, true, wp, true, lp}; }
inline TExpect PostedW(HWND w, UINT m, WPARAM wp) { return {w, m, true, true, wp}; }
inline TExpect PostedWL(HWND w, UINT m, WPARAM wp, LPARAM lp) { return {w, m, true, true, wp, true, lp}; }

class TLog {
public:
    std::vector<TEntry> Entries;
    // Empty means every message is recorded; tests set it to narrow a long sequence down to the
    // messages under test.
    std::vector<UINT> Only; // when set, record just these messages
    void Clear() { Entries.clear(); }
    void Record(HWND h, UINT m, WPARAM w, LPARAM l, bool posted) {
        // The filter applies at record time, so messages left out of Only are lost for good, not
        // merely hidden from For, Has or Count.
        if (!Only.empty() && std::find(Only.begin(), Only.end(), m) == Only.end()) return;
        Entries.push_back({h, m, w, l, posted});
    }
    // Returns a copy of the entries for one window in recorded order, which drops messages sent to
    // parents or other windows in between.
    std::vector<TEntry> For(HWND h) const {
        std::vector<TEntry> r;
        for (auto& e : Entries)
            if (e.Wnd == h) r.push_back(e);
        return r;
    }
    bool Has(HWND h, UINT m) const {
        for (auto& e : Entries)
            if (e.Wnd == h && e.Msg == m) return true;
        return false;
    }
    int Count(HWND h, UINT m) const {
        int n = 0;
        for (auto& e : Entries)
            if (e.Wnd == h && e.Msg == m) ++n;
        return n;
    }
};

inline TLog& Log() {
    // One log for the whole process, shared by all tests; the fixture clears it in SetUp.
    static TLog log;
    return log;
}

// Set by the fixture's pump around DispatchMessage; the procedure takes it, so messages the
// handler sends in turn count as sent.
inline bool& InDispatch() {
    static bool b = false;
    return b;
}

// Per-window reactions for a test: return true with Result set to answer a message.
using THandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
inline THandler& Handler() {
    static THandler h;
    return h;
}

inline LRESULT CALLBACK_Log(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The flag is read and cleared before anything else, so a message the handler or DefWindowProc
    // sends while this one is handled is recorded as sent. For example, a pumped WM_PAINT is
    // recorded as posted, and the WM_NCPAINT and WM_ERASEBKGND that default processing sends from
    // it are recorded as sent.
    bool posted = InDispatch();
    InDispatch() = false;
    Log().Record(h, m, w, l, posted);
    LRESULT r = 0;
    // The message is recorded before the handler sees it, so answered messages still appear in the
    // log; a true return skips DefWindowProc and returns r.
    if (Handler() && Handler()(h, m, w, l, r)) return r;
    return DefWindowProc(h, m, w, l);
}

inline const Char* kLogClass = u"WmTestLog";
inline const Char* kLogClassDbl = u"WmTestLogDbl";

// The classes outlive each test, so each registration is skipped when GetClassInfoEx already finds
// the class, which lets every SetUp call this.
inline void RegisterLogClasses() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CALLBACK_Log;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(5 + 1)); // COLOR_WINDOW + 1
    // Tests rely on these sizes: with 16 window extra bytes an 8-byte long at index 8 fits and one
    // at index 9 does not.
    wc.cbWndExtra = 16;
    wc.cbClsExtra = 8;
    wc.lpszClassName = kLogClass;
    if (!GetClassInfoEx(nullptr, kLogClass, &wc)) RegisterClassEx(&wc);
    // The second class differs from the first only in CS_DBLCLKS and its name.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kLogClassDbl;
    if (!GetClassInfoEx(nullptr, kLogClassDbl, &wc)) RegisterClassEx(&wc);
}

inline LRESULT DispatchMarked(const MSG* m) {
    InDispatch() = true;
    LRESULT r = DispatchMessage(m);
    // Cleared again after dispatch because a window whose procedure is not CALLBACK_Log never
    // consumes the flag; left set, it would mark the next sent message as posted.
    InDispatch() = false;
    return r;
}

class WmTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    // Declared after Backend so that Backend is built first and is ready when the driver is
    // constructed with it.
    TTestDriver Driver{Backend};

    void SetUp() override {
        RegisterLogClasses();
        Log().Clear();
        Log().Only.clear();
        Handler() = nullptr;
        // Gives the driver DispatchMarked as its dispatch function, so messages it dispatches are
        // marked as posted just as Pump's are.
        Driver.SetDispatch(&DispatchMarked);
    }
    void TearDown() override {
        Handler() = nullptr;
        Log().Only.clear();
    }

    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, TRect r = Bounds(100, 100, 300, 200),
             DWORD ex = 0, const Char* cls = nullptr) {
        // With no class given, the window uses the logging class, so its messages reach the log.
        return CreateWindowEx(ex, cls ? cls : kLogClass, u"Top", style, r.Left, r.Top, r.Width(), r.Height(),
                              nullptr, nullptr, nullptr, nullptr);
    }
    HWND Child(HWND parent, TRect r, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0, int id = 0,
               const Char* cls = nullptr) {
        // A child's id travels in the menu argument, cast from the integer.
        return CreateWindowEx(ex, cls ? cls : kLogClass, u"Child", style, r.Left, r.Top, r.Width(), r.Height(),
                              parent, reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    }

    // Retrieves and dispatches everything queued, marking dispatched messages as posted.
    void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT stops the pump and leaves any later messages queued.
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMarked(&m);
        }
    }
};

inline std::string MsgName(UINT m) {
    char buf[16];
    // Four hex digits at least, for example WM_PAINT prints as 0x000F; the failure dump appends
    // "p" to posted entries.
    std::snprintf(buf, sizeof buf, "0x%04X", m);
    return buf;
}

// The recorded messages (restricted to those the table names) must equal the table.
inline ::testing::AssertionResult SequenceIs(const std::vector<TEntry>& got, const std::vector<TExpect>& want) {
    std::vector<TEntry> g;
    // An entry is kept when its message kind appears anywhere in the table, for any window. For
    // example, recorded NCCREATE, GETTEXT, CREATE against a table of NCCREATE and CREATE keeps
    // only the first and third.
    for (auto& e : got)
        for (auto& x : want)
            if (x.Msg == e.Msg) {
                g.push_back(e);
                break;
            }
    auto dump = [&] {
        std::string s = "\n  got:";
        for (auto& e : g) s += " " + MsgName(e.Msg) + (e.Posted ? "p" : "");
        s += "\n  want:";
        for (auto& e : want) s += " " + MsgName(e.Msg) + (e.Posted ? "p" : "");
        return s;
    };
    // The lengths must match exactly, so a missing or an extra message of a named kind fails
    // before any element is compared.
    if (g.size() != want.size()) return ::testing::AssertionFailure() << "length differs" << dump();
    for (std::size_t i = 0; i < g.size(); ++i) {
        const TEntry& e = g[i];
        const TExpect& x = want[i];
        if (e.Wnd != x.Wnd || e.Msg != x.Msg || e.Posted != x.Posted)
            return ::testing::AssertionFailure() << "at " << i << dump();
        if (x.CheckW && e.W != x.W)
            return ::testing::AssertionFailure() << "wParam at " << i << " is " << e.W << ", want " << x.W << dump();
        if (x.CheckL && e.L != x.L)
            return ::testing::AssertionFailure() << "lParam at " << i << " is " << e.L << ", want " << x.L << dump();
    }
    return ::testing::AssertionSuccess();
}

} // namespace wmtest
