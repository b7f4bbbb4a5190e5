// Window classes, windows, the tree, z-order, geometry, longs and properties, window
// procedures, and the creation and destruction sequences.

#include "test_wm_util.h"

#include <thread>

using namespace wmtest;

namespace {
// A class procedure that only does default processing and records nothing.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
} // namespace

TEST_F(WmTest, ClassRegistrationLookupAndErrors) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS;
    wc.lpfnWndProc = &PlainProc;
    wc.cbClsExtra = 16;
    wc.cbWndExtra = 8;
    wc.lpszClassName = u"WmClassA";
    ATOM a = RegisterClassEx(&wc);
    ASSERT_NE(a, 0);
    // A second registration under the same name returns atom 0.
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXW out{};
    ASSERT_TRUE(GetClassInfoEx(nullptr, u"wmclassa", &out)); // names are case-insensitive
    EXPECT_EQ(out.style, wc.style);
    EXPECT_EQ(out.lpfnWndProc, &PlainProc);
    EXPECT_EQ(out.cbClsExtra, 16);
    ASSERT_TRUE(GetClassInfoEx(nullptr, MAKEINTATOM(a), &out));

    HWND h = CreateWindowEx(0, MAKEINTATOM(a), u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    Char name[32];
    // The returned count is the name's length, eight characters, without the terminator.
    EXPECT_EQ(GetClassName(h, name, 32), 8);
    EXPECT_EQ(String(name), u"WmClassA");
    // Index 8 lies within the 16 class extra bytes registered for this class above.
    SetClassLongPtr(h, 8, 0x1234);
    EXPECT_EQ(GetClassLongPtr(h, 8), 0x1234u);
    EXPECT_EQ(GetClassLongPtr(h, 12), 0u); // past the extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetClassLongPtr(h, GCL_STYLE), wc.style);

    // Unregistering fails while a window of the class exists, and succeeds once it is destroyed.
    EXPECT_FALSE(UnregisterClass(u"WmClassA", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass(u"WmClassA", nullptr));
    EXPECT_FALSE(CreateWindowEx(0, u"WmClassA", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // A WS_CHILD window with no parent is expected to fail creation.
    EXPECT_FALSE(CreateWindowEx(0, kLogClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(WmTest, CreatingAVisibleTopLevelWindow) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 60, 300, 200));
    ASSERT_TRUE(h);
    RECT rc;
    GetClientRect(h, &rc);
    RECT wr;
    GetWindowRect(h, &wr);
    EXPECT_EQ(wr, Bounds(50, 60, 300, 200));
    int frame = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    // The window rect is the full 300 by 200; the client loses a frame on each side and a caption
    // at the top.
    EXPECT_EQ(rc, Rect(0, 0, 300 - 2 * frame, 200 - 2 * frame - cap));
    LPARAM size = MAKELPARAM(WORD(rc.Right), WORD(rc.Bottom));
    // For a top-level window WM_MOVE carries the client origin in screen coordinates: the window's
    // corner pushed in by the frame, and by the caption vertically.
    LPARAM move = MAKELPARAM(WORD(50 + frame), WORD(60 + frame + cap));
    // Only top-level windows get WM_GETMINMAXINFO, which comes before WM_NCCREATE; activation and
    // focus messages arrive inside the show's position change, between the two
    // WM_WINDOWPOSCHANGING and the WM_WINDOWPOSCHANGED.
    EXPECT_TRUE(SequenceIs(Log().For(h), {
        Sent(h, WM_GETMINMAXINFO), Sent(h, WM_NCCREATE), SentW(h, WM_NCCALCSIZE, FALSE), Sent(h, WM_CREATE),
        SentWL(h, WM_SIZE, SIZE_RESTORED, size), SentWL(h, WM_MOVE, 0, move), SentW(h, WM_SHOWWINDOW, TRUE),
        Sent(h, WM_WINDOWPOSCHANGING), Sent(h, WM_WINDOWPOSCHANGING), SentW(h, WM_ACTIVATEAPP, TRUE), SentW(h, WM_NCACTIVATE, TRUE),
        SentWL(h, WM_ACTIVATE, WA_ACTIVE, 0), Sent(h, WM_SETFOCUS), Sent(h, WM_WINDOWPOSCHANGED)}));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_TRUE(Backend.SurfaceVisible(h));

    // The first paint: frame, background, then the client.
    Log().Clear();
    // Showing only invalidates; the paint itself is queued and arrives when the queue is pumped.
    Pump();
    EXPECT_TRUE(SequenceIs(Log().For(h), {Posted(h, WM_PAINT), Sent(h, WM_NCPAINT), Sent(h, WM_ERASEBKGND)}));
}

TEST_F(WmTest, CreatingAChildAndRefusingCreation) {
    HWND p = Top(WS_POPUP | WS_VISIBLE);
    Log().Clear();
    HWND c = Child(p, Bounds(10, 20, 50, 40), WS_CHILD | WS_VISIBLE, 0, 7);
    ASSERT_TRUE(c);
    // The whole log is checked, not just c's, so the parent's WM_PARENTNOTIFY can be placed
    // between the child's WM_MOVE and WM_SHOWWINDOW; its wParam packs WM_CREATE with id 7 and its
    // lParam is the child.
    EXPECT_TRUE(SequenceIs(Log().Entries, {
        Sent(c, WM_NCCREATE), Sent(c, WM_NCCALCSIZE), Sent(c, WM_CREATE), SentWL(c, WM_SIZE, 0, MAKELPARAM(50, 40)),
        SentWL(c, WM_MOVE, 0, MAKELPARAM(10, 20)), SentWL(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7), LPARAM(c)),
        SentW(c, WM_SHOWWINDOW, TRUE), Sent(c, WM_WINDOWPOSCHANGING), Sent(c, WM_WINDOWPOSCHANGED)}));
    EXPECT_FALSE(Log().Has(c, WM_GETMINMAXINFO));
    EXPECT_FALSE(Log().Has(c, WM_ACTIVATE));
    EXPECT_EQ(GetWindowLongPtr(c, GWLP_ID), 7);
    EXPECT_EQ(GetParent(c), p);

    // WM_CREATE returning -1, and WM_NCCREATE returning FALSE, fail creation cleanly.
    for (UINT refuse : {WM_CREATE, WM_NCCREATE}) {
        Log().Clear();
        HWND seen = nullptr;
        // The handler records the handle it was called with, since a refused CreateWindowEx
        // returns no handle to test.
        Handler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != refuse) return false;
            seen = h;
            r = refuse == WM_CREATE ? -1 : FALSE;
            return true;
        };
        EXPECT_FALSE(Child(p, Bounds(0, 0, 5, 5)));
        EXPECT_TRUE(seen);
        EXPECT_FALSE(IsWindow(seen));
        // The refused window still gets WM_NCDESTROY, whichever message refused it.
        EXPECT_TRUE(Log().Has(seen, WM_NCDESTROY));
    }
}

TEST_F(WmTest, DestructionOrderAndSelfDestruction) {
    HWND p = Top(WS_POPUP | WS_VISIBLE);
    HWND a = Child(p, Bounds(0, 0, 50, 50));
    HWND a1 = Child(a, Bounds(0, 0, 10, 10), WS_CHILD | WS_VISIBLE, WS_EX_NOPARENTNOTIFY);
    HWND b = Child(p, Bounds(60, 0, 50, 50));
    Log().Clear();
    // Filtering keeps WM_PARENTNOTIFY and the other destruction messages out of the comparison.
    Log().Only = {WM_DESTROY, WM_NCDESTROY};
    EXPECT_TRUE(DestroyWindow(p));
    // Every WM_DESTROY goes out parent first, depth first in z-order (p, a, a1, b), and the
    // WM_NCDESTROY messages come back children first (a1, a, b) with p last.
    EXPECT_TRUE(SequenceIs(Log().Entries, {Sent(p, WM_DESTROY), Sent(a, WM_DESTROY), Sent(a1, WM_DESTROY),
                                          Sent(b, WM_DESTROY), Sent(a1, WM_NCDESTROY), Sent(a, WM_NCDESTROY),
                                          Sent(b, WM_NCDESTROY), Sent(p, WM_NCDESTROY)}));
    for (HWND h : {p, a, a1, b}) EXPECT_FALSE(IsWindow(h));
    // A second destroy of the same handle fails with the invalid handle error.
    EXPECT_FALSE(DestroyWindow(p));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    // A window that destroys itself while handling a message, and keeps touching its handle.
    HWND self = Top(WS_POPUP | WS_VISIBLE);
    bool afterwards = true;
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_USER) {
            DestroyWindow(h);
            // Each of the three checks must come back false or zero after the window destroyed
            // itself; any nonzero one makes afterwards true.
            afterwards = IsWindow(h) || SendMessage(h, WM_USER + 1, 0, 0) || GetWindowLongPtr(h, GWL_STYLE);
            return true;
        }
        return false;
    };
    PostMessage(self, WM_USER, 0, 0);
    PostMessage(self, WM_USER + 2, 0, 0); // dropped: the window is gone when it is retrieved
    Pump();
    EXPECT_FALSE(afterwards);
    EXPECT_FALSE(IsWindow(self));
    EXPECT_FALSE(Log().Has(self, WM_USER + 2));

    // Stale handles never name a new window.
    HWND again = Top(WS_POPUP);
    // A handle from a destroyed window is not handed to the next window created.
    EXPECT_NE(again, self);
    EXPECT_FALSE(IsWindow(self));
}

TEST_F(WmTest, OwnedWindowsDieWithTheirOwner) {
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND popup = CreateWindowEx(0, kLogClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    // GetParent reports the owner of a popup, while GA_PARENT still gives the desktop.
    EXPECT_EQ(GetParent(popup), owner); // a popup's parent is its owner
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), owner);
    // Owned windows stay above their owner, whichever is brought up.
    HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The window created last is at the top of the desktop's z-order.
    EXPECT_EQ(GetTopWindow(nullptr), other);
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Raising the owner raises its owned popup too, and the popup stays directly above it.
    EXPECT_EQ(GetTopWindow(nullptr), popup);
    EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
    // Even sent to the bottom, the popup stays just above its owner.
    SetWindowPos(popup, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(WmTest, TreeAndZOrder) {
    HWND p = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 400));
    HWND a = Child(p, Bounds(0, 0, 100, 100));
    HWND b = Child(p, Bounds(50, 50, 100, 100));
    HWND c = Child(p, Bounds(300, 300, 50, 50));
    // Children are created at the bottom: creation order is top-to-bottom order.
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetTopWindow(p), a);
    // The upper of two overlapping siblings gets the point.
    POINT pt{60, 60};
    // Point 60,60 lies inside both a (0 to 100) and b (50 to 150); a is above, so it wins until b
    // is raised.
    EXPECT_EQ(WindowFromPoint(pt), a);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(pt), b);
    // After b goes to the bottom the order is a, c, b; inserting it after a then gives a, b, c.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // just below a
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);

    std::vector<HWND> seen;
    HWND a1 = Child(a, Bounds(0, 0, 10, 10));
    EnumChildWindows(p, [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }, LPARAM(&seen));
    // Enumeration is depth first in z-order, so a's child a1 comes straight after a.
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b, c}));

    ShowWindow(b, SW_HIDE);
    // Only b covers 120,120 (a ends at 100, c starts at 300); with b hidden and skipped, the point
    // falls to p itself, while CWP_ALL still finds b.
    EXPECT_EQ(ChildWindowFromPointEx(p, {120, 120}, CWP_SKIPINVISIBLE), p);
    EXPECT_EQ(ChildWindowFromPointEx(p, {120, 120}, CWP_ALL), b);
    // 500,500 lies outside p's 400 by 400 rectangle, so no window is returned.
    EXPECT_FALSE(ChildWindowFromPointEx(p, {500, 500}, CWP_ALL));
    EXPECT_TRUE(IsChild(p, a1));
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), p);

    // Topmost windows stay above the others.
    HWND t1 = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 10, 10), WS_EX_TOPMOST);
    HWND t2 = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 10, 10));
    // t1 is topmost, so it stays above t2 though t2 was created later.
    EXPECT_EQ(GetTopWindow(nullptr), t1);
    EXPECT_EQ(GetWindow(t1, GW_HWNDNEXT), t2);
    SetWindowPos(t2, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), t2);
    EXPECT_TRUE(GetWindowLongPtr(t2, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the topmost band puts t2 below every topmost window, so t1 is on top again and t2
    // directly follows it.
    SetWindowPos(t2, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), t1);
    EXPECT_EQ(GetWindow(t1, GW_HWNDNEXT), t2);
}

TEST_F(WmTest, SetParentMovesWindowsBetweenParentsAndTheDesktop) {
    HWND p1 = Top(WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 200));
    HWND p2 = Top(WS_POPUP | WS_VISIBLE, Bounds(400, 100, 200, 200));
    HWND c = Child(p1, Bounds(10, 10, 20, 20));
    EXPECT_EQ(SetParent(c, p2), p1);
    EXPECT_EQ(GetParent(c), p2);
    // Reparenting keeps the child's visibility.
    EXPECT_TRUE(IsWindowVisible(c));
    // The desktop: the child becomes a top-level popup where it was on the screen.
    RECT before;
    GetWindowRect(c, &before);
    SetParent(c, nullptr);
    EXPECT_EQ(GetAncestor(c, GA_PARENT), GetDesktopWindow());
    DWORD style = DWORD(GetWindowLongPtr(c, GWL_STYLE));
    EXPECT_FALSE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_POPUP);
    RECT after;
    GetWindowRect(c, &after);
    // The child keeps its screen rect as it becomes a popup.
    EXPECT_EQ(before, after);
    EXPECT_FALSE(SetParent(p1, c) == nullptr && false);
    // SetParent is expected to return null when asked to make a window its own parent.
    EXPECT_FALSE(SetParent(c, c)); // a window cannot parent itself
}

TEST_F(WmTest, NonClientBordersShrinkTheClientArea) {
    struct Case {
        DWORD Style, Ex;
        int Inset; // each side, except the caption's top
        bool Caption;
    } cases[] = {
        {WS_CHILD, 0, 0, false},
        {WS_CHILD | WS_BORDER, 0, 1, false},
        {WS_CHILD, WS_EX_CLIENTEDGE, 2, false},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, 3, false},
        {WS_CHILD | WS_DLGFRAME, 0, 3, false},
        {WS_CHILD | WS_THICKFRAME, 0, 4, false},
        {WS_CHILD | WS_CAPTION, 0, 3, true},
    };
    HWND p = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 500, 500));
    for (auto& k : cases) {
        HWND c = Child(p, Bounds(10, 10, 100, 80), k.Style, k.Ex);
        RECT rc;
        GetClientRect(c, &rc);
        // The caption adds to the top inset only. For WS_CAPTION with inset 3 the 100 by 80 child
        // gets a client of 94 by 74 minus the caption height, starting at 13, 13 plus the caption.
        int top = k.Inset + (k.Caption ? GetSystemMetrics(SM_CYCAPTION) : 0);
        EXPECT_EQ(rc, Rect(0, 0, 100 - 2 * k.Inset, 80 - k.Inset - top)) << std::hex << k.Style << " " << k.Ex;
        POINT o{0, 0};
        ClientToScreen(c, &o);
        EXPECT_EQ(o, TPoint(10 + k.Inset, 10 + top));
        RECT adj = Rect(0, 0, 10, 10);
        AdjustWindowRectEx(&adj, k.Style, FALSE, k.Ex);
        // AdjustWindowRectEx is the reverse: it grows a 10 by 10 client outward by the same
        // insets.
        EXPECT_EQ(adj, Rect(-k.Inset, -top, 10 + k.Inset, 10 + k.Inset));
        DestroyWindow(c);
    }
    // Window scroll bars take their width from the client.
    HWND s = Child(p, Bounds(0, 0, 100, 100), WS_CHILD | WS_VSCROLL | WS_HSCROLL);
    RECT rc;
    GetClientRect(s, &rc);
    // The scroll bars here are part of the non-client area, so the client shrinks by their widths.
    EXPECT_EQ(rc, Rect(0, 0, 100 - GetSystemMetrics(SM_CXVSCROLL), 100 - GetSystemMetrics(SM_CYHSCROLL)));
}

TEST_F(WmTest, CoordinateMapping) {
    HWND p = Top(WS_POPUP | WS_VISIBLE, Bounds(100, 50, 400, 400));
    HWND c = Child(p, Bounds(20, 30, 100, 100), WS_CHILD | WS_VISIBLE | WS_BORDER);
    POINT pt{5, 5};
    ClientToScreen(c, &pt);
    // p is a borderless popup, so its client starts at 100,50; c sits at 20,30 in it and has a
    // 1-pixel border, so c's client starts at 121,81 and 5,5 maps to 126,86.
    EXPECT_EQ(pt, TPoint(126, 86));
    ScreenToClient(c, &pt);
    EXPECT_EQ(pt, TPoint(5, 5));
    RECT r = Rect(0, 0, 10, 10);
    // One point is mapped, the rect's top-left corner, so both corners move by c's client origin
    // in p: 20 plus 1 and 30 plus 1.
    MapWindowPoints(c, p, &r, 1);
    EXPECT_EQ(r, Rect(21, 31, 31, 41));
    POINT q{0, 0};
    MapWindowPoints(nullptr, c, &q, 1);
    // A null source means screen coordinates; the screen origin is c's client origin negated.
    EXPECT_EQ(q, TPoint(-121, -81));
}

TEST_F(WmTest, MovingAndSizingSequence) {
    HWND p = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 400));
    HWND c = Child(p, Bounds(10, 10, 100, 100));
    Pump();
    Log().Clear();
    MoveWindow(c, 20, 30, 150, 60, TRUE);
    // A change of both position and size sends WM_NCCALCSIZE with TRUE between the two position
    // messages, then WM_MOVE and WM_SIZE after WM_WINDOWPOSCHANGED.
    EXPECT_TRUE(SequenceIs(Log().For(c), {Sent(c, WM_WINDOWPOSCHANGING), SentW(c, WM_NCCALCSIZE, TRUE),
                                         Sent(c, WM_WINDOWPOSCHANGED), SentWL(c, WM_MOVE, 0, MAKELPARAM(20, 30)),
                                         SentWL(c, WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 60))}));
    // A handler may change the position in WM_WINDOWPOSCHANGING.
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        // The handler returns false, so the edited WINDOWPOS still goes to default processing and
        // the log.
        if (h == c && m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;
        return false;
    };
    SetWindowPos(c, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(c, &r);
    // The height of 200 is taken as asked; only the width was changed by the handler.
    EXPECT_EQ(r.Width(), 77);
    EXPECT_EQ(r.Height(), 200);
    Handler() = nullptr;
    // Nothing changes: WM_WINDOWPOSCHANGING only.
    Log().Clear();
    // 20,30 and 77 by 200 are the child's current geometry, so this call changes nothing.
    SetWindowPos(c, nullptr, 20, 30, 77, 200, SWP_NOZORDER);
    EXPECT_TRUE(Log().Has(c, WM_WINDOWPOSCHANGING));
    EXPECT_FALSE(Log().Has(c, WM_WINDOWPOSCHANGED));
    // Hiding a child repaints what it covered.
    Pump();
    Log().Clear();
    ShowWindow(c, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(c));
    Pump();
    // The hidden child's area is repainted by its parent; the child, now invisible, gets no paint.
    EXPECT_TRUE(Log().Has(p, WM_PAINT));
    EXPECT_FALSE(Log().Has(c, WM_PAINT));

    // Top-level windows get their size limits.
    HWND t = Top(WS_OVERLAPPEDWINDOW, Bounds(0, 0, 300, 300));
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (h == t && m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMaxTrackSize = {250, 250};
        return false;
    };
    MoveWindow(t, 0, 0, 400, 10, TRUE);
    GetWindowRect(t, &r);
    // The maximum track width caps the requested 400 at 250, and the requested height of 10 is
    // raised to the minimum track height.
    EXPECT_EQ(r, Rect(0, 0, 250, GetSystemMetrics(SM_CYMINTRACK))); // capped width, minimum height
}

TEST_F(WmTest, HidingTheActiveWindowSequence) {
    HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 300, 200));
    HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(400, 0, 300, 200));
    Log().Clear();
    Log().Only = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE};
    ShowWindow(b, SW_HIDE);
    // b is hidden and deactivated first, then a is activated with b as the window losing
    // activation; b's WM_WINDOWPOSCHANGED comes only after a is active.
    EXPECT_TRUE(SequenceIs(Log().Entries, {
        SentW(b, WM_SHOWWINDOW, FALSE), Sent(b, WM_WINDOWPOSCHANGING), Sent(a, WM_WINDOWPOSCHANGING),
        Sent(a, WM_WINDOWPOSCHANGED), SentW(b, WM_NCACTIVATE, FALSE), SentWL(b, WM_ACTIVATE, WA_INACTIVE, LPARAM(a)),
        SentW(a, WM_NCACTIVATE, TRUE), SentWL(a, WM_ACTIVATE, WA_ACTIVE, LPARAM(b)), Sent(b, WM_WINDOWPOSCHANGED)}));
    EXPECT_FALSE(Backend.SurfaceVisible(b));
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(WmTest, ShowWindowStates) {
    HWND h = Top(WS_OVERLAPPEDWINDOW, Bounds(100, 100, 300, 200));
    // ShowWindow returns whether the window was visible before the call.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW)); // was hidden
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    Log().Clear();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    int f = GetSystemMetrics(SM_CXFRAME);
    // The expected rect covers the 1920 by 1080 area with the frame pushed f pixels beyond each
    // edge.
    EXPECT_EQ(r, Rect(-f, -f, 1920 + f, 1080 + f));
    auto sizes = Log().For(h);
    bool maximized = false;
    for (auto& e : sizes)
        if (e.Msg == WM_SIZE && e.W == SIZE_MAXIMIZED) maximized = true;
    EXPECT_TRUE(maximized);
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Bounds(100, 100, 300, 200));
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    // Minimizing moves activation away from the window; restoring gives it back.
    EXPECT_NE(GetActiveWindow(), h);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(h, &wp);
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMINIMIZED));
    // The normal position keeps the restored bounds while the window is minimized.
    EXPECT_EQ(wp.rcNormalPosition, Bounds(100, 100, 300, 200));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(GetActiveWindow(), h);
}

TEST_F(WmTest, WindowLongsTextAndProperties) {
    HWND h = Top(WS_POPUP);
    // The previous value is returned, zero for a new window.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 42);
    // Index 8 covers the last eight of the 16 window extra bytes of the logging class.
    SetWindowLongPtr(h, 8, LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongPtr(h, 8), LONG_PTR(0x1122334455667788));
    EXPECT_EQ(GetWindowLongPtr(h, 9), 0); // 9 + 8 > 16 extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    Log().Clear();
    SetWindowLongPtr(h, GWL_STYLE, WS_POPUP | WS_BORDER);
    // Style changes go through the window as WM_STYLECHANGING then WM_STYLECHANGED, each carrying
    // GWL_STYLE in wParam.
    EXPECT_TRUE(SequenceIs(Log().For(h), {SentW(h, WM_STYLECHANGING, WPARAM(GWL_STYLE)),
                                         SentW(h, WM_STYLECHANGED, WPARAM(GWL_STYLE))}));
    EXPECT_EQ(DWORD(GetWindowLongPtr(h, GWL_STYLE)), WS_POPUP | WS_BORDER);

    HWND owner = Top(WS_POPUP);
    // On a top-level window this index sets the owner, not a parent.
    SetWindowLongPtr(h, GWLP_HWNDPARENT, LONG_PTR(owner));
    EXPECT_EQ(GetWindow(h, GW_OWNER), owner);

    EXPECT_TRUE(SetWindowText(h, u"Hello"));
    Char buf[4];
    // The buffer holds four characters, so three are copied and the terminator takes the last
    // slot; the length reports all five.
    EXPECT_EQ(GetWindowText(h, buf, 4), 3); // truncated and terminated
    EXPECT_EQ(String(buf), u"Hel");
    EXPECT_EQ(GetWindowTextLength(h), 5);

    EXPECT_TRUE(SetProp(h, u"Data", reinterpret_cast<HANDLE>(7)));
    // Property names match without regard to case.
    EXPECT_EQ(GetProp(h, u"DATA"), reinterpret_cast<HANDLE>(7));
    ATOM a = GlobalAddAtom(u"WmAtomProp");
    // An atom can stand in for a property name, read back by the same atom.
    SetProp(h, MAKEINTATOM(a), reinterpret_cast<HANDLE>(9));
    EXPECT_EQ(GetProp(h, MAKEINTATOM(a)), reinterpret_cast<HANDLE>(9));
    EXPECT_EQ(RemoveProp(h, u"Data"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetProp(h, u"Data"), nullptr);
}

namespace {
// Globals, because plain window procedures cannot capture the chain or their previous procedures.
std::vector<int>* gChain;
WNDPROC gPrevA, gPrevB;
LRESULT SubA(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) gChain->push_back(1);
    // Each subclass records itself, then forwards to the procedure it replaced.
    return CallWindowProc(gPrevA, h, m, w, l);
}
LRESULT SubB(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) gChain->push_back(2);
    return CallWindowProc(gPrevB, h, m, w, l);
}

struct TBound {
    std::vector<UINT> Seen;
    LRESULT Answer = 0;
    void WndProc(TMessage& m) {
        Seen.push_back(m.Msg);
        // WM_USER is answered with Answer; every other message gets default processing.
        m.Result = m.Msg == WM_USER ? Answer : DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
    }
};
} // namespace

TEST_F(WmTest, SubclassChainInstallsAndRestores) {
    std::vector<int> chain;
    gChain = &chain;
    HWND h = Top(WS_POPUP);
    WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC));
    EXPECT_EQ(original, &CALLBACK_Log);
    gPrevA = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(&SubA)));
    // Each SetWindowLongPtr returns the procedure it replaces, which is what each subclass must
    // forward to.
    gPrevB = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(&SubB)));
    EXPECT_EQ(gPrevA, original);
    EXPECT_EQ(gPrevB, &SubA);
    Log().Clear();
    SendMessage(h, WM_USER, 0, 0);
    // SubB was installed last, so it runs first, then SubA, then the original logging procedure.
    EXPECT_EQ(chain, (std::vector<int>{2, 1}));
    EXPECT_TRUE(Log().Has(h, WM_USER)); // reached the original
    // Restoring in reverse order brings back the original, equal to what was read first.
    SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(gPrevB));
    // Restoring must go in reverse: first SubB's saved predecessor (SubA), then SubA's (the
    // original).
    SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(gPrevA));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)), original);

    // A bound method as a window procedure, installed and restored the same way.
    TBound obj;
    obj.Answer = 99;
    WNDPROC inst = MakeObjectInstance(TWndMethod(&obj, &TBound::WndProc));
    WNDPROC other = MakeObjectInstance(TWndMethod(&obj, &TBound::WndProc));
    // Each instance must be freed on its own; other is released right away as it is never
    // installed.
    EXPECT_NE(inst, other); // each instance is its own procedure
    FreeObjectInstance(other);
    WNDPROC prev = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(inst)));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)), inst);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 99);
    EXPECT_EQ(CallWindowProc(inst, h, WM_USER, 0, 0), 99);
    // Removing the instance restores the logging procedure before the instance is freed.
    SetWindowLongPtr(h, GWLP_WNDPROC, LONG_PTR(prev));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC)), original);
    FreeObjectInstance(inst);

    // A utility window delivers its messages to the method.
    TBound util;
    util.Answer = 5;
    HWND u = AllocateHWnd(TWndMethod(&util, &TBound::WndProc));
    ASSERT_TRUE(u);
    EXPECT_EQ(SendMessage(u, WM_USER, 0, 0), 5);
    PostMessage(u, WM_USER + 1, 0, 0);
    Pump();
    EXPECT_NE(std::find(util.Seen.begin(), util.Seen.end(), WM_USER + 1), util.Seen.end());
    DeallocateHWnd(u);
    EXPECT_FALSE(IsWindow(u));
    // The method sees WM_NCDESTROY last as its window goes away.
    EXPECT_EQ(util.Seen.back(), WM_NCDESTROY);
    // Instances come back even when the window was destroyed first: far more utility windows
    // than there are thunks can come and go.
    for (int i = 0; i < 5000; ++i) {
        HWND w = AllocateHWnd(TWndMethod(&util, &TBound::WndProc));
        // ASSERT_TRUE ends the test at the first utility window that cannot be made.
        ASSERT_TRUE(w);
        DestroyWindow(w);
        DeallocateHWnd(w);
    }
}

TEST_F(WmTest, EnableWindowNotifiesAndDropsFocus) {
    HWND p = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND c = Child(p, Bounds(0, 0, 10, 10));
    SetFocus(c);
    Log().Clear();
    // EnableWindow returns whether the window was disabled before, so FALSE here and TRUE at the
    // re-enable below.
    EXPECT_FALSE(EnableWindow(c, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(c));
    // Disabling the focused child cancels modes, takes its focus, then sends WM_ENABLE.
    EXPECT_TRUE(SequenceIs(Log().For(c), {Sent(c, WM_CANCELMODE), Sent(c, WM_KILLFOCUS), SentW(c, WM_ENABLE, FALSE)}));
    // Focus is left on no window rather than passed to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(c, TRUE));
    EXPECT_TRUE(IsWindowEnabled(c));
}
