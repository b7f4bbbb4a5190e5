// Input: mouse activation, capture, double clicks, keyboard messages and state, focus and
// activation sequences, the wheel, mouse tracking and cursors.

#include "test_wm_util.h"

using namespace wmtest;

// Window b is created last, so it starts out active. Clicking the child c of the inactive window a
// gives a full activation sequence before the button messages are posted.
TEST_F(WmTest, ClickingAnInactiveWindowActivatesIt) {
    HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(500, 100, 300, 200));
    HWND c = Child(a, Bounds(10, 10, 50, 50));
    Driver.ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), b);
    Log().Clear();
    Log().Only = {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_LBUTTONDOWN, WM_LBUTTONUP};
    Driver.Click(c, 5, 6);
    // WM_MOUSEACTIVATE goes first to the child and then to its top-level parent, both with wParam
    // a. Then b deactivates and a activates with WA_CLICKACTIVE. Focus then moves from b to a
    // itself, not to c. The button messages are posted only after all of this, in c's client
    // coordinates.
    EXPECT_TRUE(SequenceIs(Log().Entries, {
        SentWL(c, WM_MOUSEACTIVATE, WPARAM(a), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
        SentWL(a, WM_MOUSEACTIVATE, WPARAM(a), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), // asked by the child
        SentW(b, WM_NCACTIVATE, FALSE), SentWL(b, WM_ACTIVATE, WA_INACTIVE, LPARAM(a)),
        SentW(a, WM_NCACTIVATE, TRUE), SentWL(a, WM_ACTIVATE, WA_CLICKACTIVE, LPARAM(b)),
        SentW(b, WM_KILLFOCUS, WPARAM(a)), SentW(a, WM_SETFOCUS, WPARAM(b)),
        PostedWL(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)), PostedWL(c, WM_LBUTTONUP, 0, MAKELPARAM(5, 6))}));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetTopWindow(nullptr), a);

    // The answers to WM_MOUSEACTIVATE: activate or not, and eat the click or not.
    struct Case {
        LRESULT Answer;
        bool Activates, Delivered;
    } cases[] = {{MA_ACTIVATE, true, true}, {MA_NOACTIVATE, false, true},
                 {MA_ACTIVATEANDEAT, true, false}, {MA_NOACTIVATEANDEAT, false, false}};
    // Each case starts from b active, so only the WM_MOUSEACTIVATE answer decides whether a
    // becomes active. The handler gives that answer for every window it is asked about, and the
    // *EAT answers keep WM_LBUTTONDOWN from reaching c.
    for (auto& k : cases) {
        SetActiveWindow(b);
        Handler() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != WM_MOUSEACTIVATE) return false;
            r = k.Answer;
            return true;
        };
        Log().Clear();
        Driver.Click(c, 5, 5);
        EXPECT_EQ(GetActiveWindow() == a, k.Activates) << k.Answer;
        EXPECT_EQ(Log().Has(c, WM_LBUTTONDOWN), k.Delivered) << k.Answer;
    }
}

TEST_F(WmTest, CaptureRoutesTheMouse) {
    HWND a = Top(WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 200));
    HWND b = Top(WS_POPUP | WS_VISIBLE, Bounds(400, 100, 200, 200));
    Driver.ProcessMessages();
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    Log().Clear();
    Log().Only = {WM_MOUSEMOVE, WM_CAPTURECHANGED};
    // The point (450, 150) is translated to a's client coordinates: 450 - 100 = 350 and 150 - 100
    // = 50.
    Driver.MoveTo(450, 150); // over b, yet a gets it in its client coordinates
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedWL(a, WM_MOUSEMOVE, 0, MAKELPARAM(350, 50))}));
    Log().Clear();
    // SetCapture returns the previous holder. That holder is told of the change by a sent
    // WM_CAPTURECHANGED whose lParam is the new holder.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentWL(a, WM_CAPTURECHANGED, 0, LPARAM(b))}));
    Log().Clear();
    // Releasing the capture tells the holder with lParam 0, because no window takes over.
    ReleaseCapture();
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentWL(b, WM_CAPTURECHANGED, 0, 0)}));
    EXPECT_EQ(GetCapture(), nullptr);
    // A captured window that is destroyed lets go.
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WmTest, DoubleClicks) {
    struct Case {
        bool ClassDbl;
        UInt64 Gap;
        int Dx;
        UINT Second;
    } cases[] = {
        {true, 100, 0, WM_LBUTTONDBLCLK}, {true, 500, 2, WM_LBUTTONDBLCLK}, {true, 501, 0, WM_LBUTTONDOWN},
        {true, 100, 3, WM_LBUTTONDOWN},   {false, 100, 0, WM_LBUTTONDOWN},
    };
    // Each case makes a first click after a 1000 ms pause, waits Gap, then clicks again Dx pixels
    // to the right. A double click needs the class flag, a gap of at most 500 ms and a small
    // offset. The cases show that a gap of 501 ms fails, and so does an offset of 3.
    for (auto& k : cases) {
        HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100), 0, k.ClassDbl ? kLogClassDbl : kLogClass);
        Driver.AdvanceTime(1000);
        Driver.Click(h, 10, 10);
        Driver.AdvanceTime(k.Gap);
        Log().Clear();
        Log().Only = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
        Driver.Click(h, 10 + k.Dx, 10);
        EXPECT_TRUE(SequenceIs(Log().Entries, {Posted(h, k.Second)})) << k.Gap << " " << k.Dx;
        // A third click is a single click again.
        Log().Clear();
        Driver.Click(h, 10 + k.Dx, 10);
        // After a double click the pair is used up, so the third click is a plain down. When the
        // class allows double clicks but the second click was single, the third click lands on the
        // same spot with no delay, so it pairs with the second one. For example, Dx 3 gives DOWN
        // and then DBLCLK.
        UINT third = k.Second == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : k.Second;
        if (k.ClassDbl && k.Second == WM_LBUTTONDOWN) third = WM_LBUTTONDBLCLK;
        EXPECT_TRUE(SequenceIs(Log().Entries, {Posted(h, third)}));
        DestroyWindow(h);
        Log().Only.clear();
    }
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(WmTest, KeyMessagesAndKeyboardState) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Driver.ProcessMessages();
    Log().Clear();
    Log().Only = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
    WinInputKey('A', true);
    // The async state changes as soon as the input arrives. GetKeyState only follows the messages
    // this thread has retrieved, so it still shows A as up before Pump.
    EXPECT_TRUE(GetAsyncKeyState('A') & 0x8000); // at once
    EXPECT_FALSE(GetKeyState('A') & 0x8000);     // once retrieved
    WinInputKey('A', true); // auto-repeat
    WinInputKey('A', false);
    WinInputKey(VK_LEFT, true);
    WinInputKey(VK_MENU, true);
    WinInputKey(VK_F4 + 1, true);
    WinInputKey(VK_F4 + 1, false);
    WinInputKey(VK_MENU, false);
    Pump();
    // Builds a keystroke lParam: repeat count 1, the scan code in bits 16-23, the extended flag in
    // bit 24, the Alt context in bit 29, the previous state in bit 30 and the transition in bit
    // 31. For example, bits(0x1E, false, false, true, true) is 0xC01E0001.
    auto bits = [](UINT scan, bool ext, bool alt, bool prev, bool up) {
        return LPARAM(std::uint32_t(1 | (scan << 16) | (ext ? 1u << 24 : 0) | (alt ? 1u << 29 : 0) |
                                    (prev ? 1u << 30 : 0) | (up ? 1u << 31 : 0)));
    };
    // The repeated A has the previous-state bit set. While Alt is held, keys become WM_SYS*
    // messages with the context bit set. Releasing Alt itself is reported as a plain WM_KEYUP with
    // that bit clear.
    EXPECT_TRUE(SequenceIs(Log().Entries, {
        PostedWL(h, WM_KEYDOWN, 'A', bits(0x1E, false, false, false, false)),
        PostedWL(h, WM_KEYDOWN, 'A', bits(0x1E, false, false, true, false)),
        PostedWL(h, WM_KEYUP, 'A', bits(0x1E, false, false, true, true)),
        PostedWL(h, WM_KEYDOWN, VK_LEFT, bits(0x4B, true, false, false, false)),
        PostedWL(h, WM_SYSKEYDOWN, VK_MENU, bits(0x38, false, true, false, false)),
        PostedWL(h, WM_SYSKEYDOWN, VK_F5, bits(0x3F, false, true, false, false)),
        PostedWL(h, WM_SYSKEYUP, VK_F5, bits(0x3F, false, true, true, true)),
        PostedWL(h, WM_KEYUP, VK_MENU, bits(0x38, false, false, true, true))}));
    // VK_LEFT was pressed and never released, so it still reads as down after the pump.
    EXPECT_TRUE(GetKeyState(VK_LEFT) & 0x8000);

    // Toggle keys flip their low bit on each press.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    // A full press and release flips the toggle bit but leaves the key reading as up.
    Driver.KeyPress(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_FALSE(GetKeyState(VK_CAPITAL) & 0x8000);
    Log().Only = {WM_CHAR};
    Log().Clear();
    Driver.TypeText(u"a"); // Caps Lock is on
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedW(h, WM_CHAR, 'A')}));
    Driver.KeyPress(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    BYTE ks[256];
    GetKeyboardState(ks);
    EXPECT_TRUE(ks[VK_LEFT] & 0x80);
    // MapVirtualKey converts in both directions between the virtual key A and its scan code, and
    // maps VK_OEM_2 to the character it types.
    EXPECT_EQ(MapVirtualKey('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKey(0x1E, MAPVK_VSC_TO_VK), UINT('A'));
    EXPECT_EQ(MapVirtualKey(VK_OEM_2, MAPVK_VK_TO_CHAR), UINT('/'));

    // Alt+F4 closes the window through DefWindowProc.
    Driver.KeyPress(VK_F4, dsAlt);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WmTest, FocusAndActivationSequences) {
    HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 300, 300));
    HWND c1 = Child(a, Bounds(0, 0, 10, 10));
    HWND c2 = Child(a, Bounds(20, 0, 10, 10));
    SetFocus(c1);
    Log().Clear();
    Log().Only = {WM_SETFOCUS, WM_KILLFOCUS};
    EXPECT_EQ(SetFocus(c2), c1);
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(c1, WM_KILLFOCUS, WPARAM(c2)), SentW(c2, WM_SETFOCUS, WPARAM(c1))}));

    // Another window activates; coming back restores the focus inside the first one.
    HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(400, 0, 300, 300));
    // A newly shown overlapped window becomes active and takes the focus.
    EXPECT_EQ(GetFocus(), b);
    Log().Clear();
    Log().Only = {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS};
    // Reactivating a gives the focus back to c2, the child that last had it inside a. The focus
    // does not go to a itself, and b's WM_KILLFOCUS names c2.
    SetActiveWindow(a);
    EXPECT_TRUE(SequenceIs(Log().Entries, {
        SentW(b, WM_NCACTIVATE, FALSE), SentWL(b, WM_ACTIVATE, WA_INACTIVE, LPARAM(a)),
        SentW(a, WM_NCACTIVATE, TRUE), SentWL(a, WM_ACTIVATE, WA_ACTIVE, LPARAM(b)),
        SentW(b, WM_KILLFOCUS, WPARAM(c2)), SentW(c2, WM_SETFOCUS, WPARAM(b))}));
    EXPECT_EQ(GetFocus(), c2);
    EXPECT_EQ(GetForegroundWindow(), a);

    // Focus into another top-level window activates it first.
    Log().Clear();
    // Focusing a window in another top-level window activates that window first.
    SetFocus(b);
    EXPECT_EQ(GetActiveWindow(), b);
    // The application loses activation when no window of it is active.
    Log().Clear();
    // When no window is active, every top-level window of the application receives WM_ACTIVATEAPP,
    // and nothing keeps the focus.
    SetActiveWindow(nullptr);
    EXPECT_TRUE(Log().Has(a, WM_ACTIVATEAPP));
    EXPECT_TRUE(Log().Has(b, WM_ACTIVATEAPP));
    EXPECT_EQ(GetFocus(), nullptr);
    // Hiding the active window activates another one.
    SetActiveWindow(b);
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    // A modal loop's owner is disabled: clicks on it only beep.
    EnableWindow(a, FALSE);
    Log().Clear();
    Log().Only.clear();
    // A click on a disabled window delivers no button message. The backend records a beep instead.
    Driver.Click(a, 50, 50);
    EXPECT_FALSE(Log().Has(a, WM_LBUTTONDOWN));
    EXPECT_FALSE(Backend.Beeps().empty());
}

TEST_F(WmTest, WheelGoesToTheFocusAndUpTheParents) {
    HWND p = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 300, 300));
    HWND c = Child(p, Bounds(0, 0, 10, 10));
    SetFocus(c);
    Driver.MoveTo(200, 200);
    Log().Clear();
    Log().Only = {WM_MOUSEWHEEL};
    // The cursor at (200, 200) is outside the 10 by 10 child, yet the wheel is posted to the
    // focused child with screen coordinates in lParam. The parent then receives it as a send with
    // the same wParam. The log entry for the parent checks only wParam.
    Driver.Wheel(-WHEEL_DELTA);
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedWL(c, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), MAKELPARAM(200, 200)),
                                          SentW(p, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))))}));
}

TEST_F(WmTest, TrackMouseEventLeaveAndHover) {
    HWND a = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Top(WS_POPUP | WS_VISIBLE, Bounds(200, 0, 100, 100));
    Driver.MoveTo(50, 50);
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE | TME_HOVER, a, HOVER_DEFAULT};
    EXPECT_TRUE(TrackMouseEvent(&t));
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
    TrackMouseEvent(&q);
    EXPECT_EQ(q.hwndTrack, a);
    Log().Clear();
    Log().Only = {WM_MOUSEHOVER, WM_MOUSELEAVE};
    // With HOVER_DEFAULT, 399 ms over a is not yet a hover; the next millisecond posts
    // WM_MOUSEHOVER at the cursor's client position.
    Driver.AdvanceTime(399);
    EXPECT_FALSE(Log().Has(a, WM_MOUSEHOVER));
    Driver.AdvanceTime(1);
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedWL(a, WM_MOUSEHOVER, 0, MAKELPARAM(50, 50))}));
    Driver.MoveTo(60, 60); // still inside: no leave
    EXPECT_FALSE(Log().Has(a, WM_MOUSELEAVE));
    // Moving onto the other popup at x 250 leaves a and posts WM_MOUSELEAVE exactly once.
    Driver.MoveTo(250, 50);
    EXPECT_EQ(Log().Count(a, WM_MOUSELEAVE), 1);
    Driver.MoveTo(50, 50);
    Driver.MoveTo(250, 50);
    EXPECT_EQ(Log().Count(a, WM_MOUSELEAVE), 1); // tracking ended with the first leave
    // Asking while outside answers at once; cancelling stops tracking.
    Log().Clear();
    // Asking for tracking while the cursor is already outside a produces a WM_MOUSELEAVE at once.
    EXPECT_TRUE(TrackMouseEvent(&t));
    Driver.ProcessMessages();
    EXPECT_EQ(Log().Count(a, WM_MOUSELEAVE), 1);
    Driver.MoveTo(50, 50);
    TrackMouseEvent(&t);
    // TME_CANCEL with both flags removes the tracking just requested, so neither a hover after
    // 1000 ms nor a leave on the move out is posted.
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | TME_LEAVE | TME_HOVER, a, 0};
    TrackMouseEvent(&cancel);
    Log().Clear();
    Driver.AdvanceTime(1000);
    Driver.MoveTo(250, 50);
    EXPECT_TRUE(Log().Entries.empty());
}

TEST_F(WmTest, CursorsFollowTheHitTest) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    // LoadCursor returns the same handle for repeated loads of one system cursor. It fails for an
    // id with no system cursor.
    EXPECT_EQ(GetCursorId(LoadCursor(nullptr, IDC_ARROW)), 32512u);
    EXPECT_EQ(LoadCursor(nullptr, IDC_IBEAM), LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_FALSE(LoadCursor(nullptr, MAKEINTRESOURCE(1)));
    // The class cursor is the I-beam, so the client area must show 32513, the IDC_IBEAM id.
    SetClassLongPtr(h, GCLP_HCURSOR, LONG_PTR(LoadCursor(nullptr, IDC_IBEAM)));
    Log().Clear();
    Log().Only = {WM_SETCURSOR, WM_NCHITTEST};
    Driver.MoveTo(h, 20, 20);
    // The hit test receives screen coordinates. The expected point shows that the client origin
    // lies 4 pixels in from the window's left edge and 4 + 23 pixels down from its top.
    // WM_SETCURSOR then carries the hit-test code and the mouse message.
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentWL(h, WM_NCHITTEST, 0, MAKELPARAM(100 + 4 + 20, 100 + 4 + 23 + 20)),
                                          SentWL(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE))}));
    EXPECT_EQ(Backend.CursorId(), 32513u);
    Driver.MoveTo(101, 200); // the left sizing border
    EXPECT_EQ(Backend.CursorId(), 32644u); // IDC_SIZEWE
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, TPoint(101, 200));
    // SetCursorPos changes the position that GetCursorPos reports.
    SetCursorPos(5, 6);
    GetCursorPos(&p);
    EXPECT_EQ(p, TPoint(5, 6));
}
