// The non-client area: hit testing, window scroll bars and their tracking, moving and sizing
// by the frame, and the caption buttons.

#include "test_wm_util.h"

#include <cstdlib>
#include <filesystem>

using namespace wmtest;

// Every point is in screen coordinates around a 300x200 window at (100,100), so its outer pixels
// run 100..399 across and 100..299 down. Each case pairs a point with the code the default
// WM_NCHITTEST handling must return.
TEST_F(WmTest, HitTestCodes) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, Bounds(100, 100, 300, 200),
                 WS_EX_CLIENTEDGE);
    // X and Y are the screen point packed into lParam; Hit is the expected result.
    struct Case {
        int X, Y;
        LRESULT Hit;
    } cases[] = {
        {100, 100, HTTOPLEFT},     {250, 101, HTTOP},         {101, 200, HTLEFT},      {398, 200, HTRIGHT},
        {250, 299, HTBOTTOM},      {399, 299, HTBOTTOMRIGHT}, {200, 110, HTCAPTION},   {380, 110, HTCLOSE},
        {340, 110, HTMAXBUTTON},   {310, 110, HTMINBUTTON},   {106, 110, HTSYSMENU},   {200, 150, HTCLIENT},
        {385, 150, HTVSCROLL},     {200, 285, HTHSCROLL},     {385, 285, HTBOTTOMRIGHT}, {105, 150, HTBORDER},
        {50, 50, HTNOWHERE},
    };
    // Both scroll bars meet at (385,285), and that corner must act as the sizing grip. (50,50)
    // lies outside the window and must give HTNOWHERE. The streamed coordinates name the failing
    // case.
    for (auto& k : cases)
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(k.X, k.Y)), k.Hit) << k.X << "," << k.Y;
    // A plain border is not a sizing border.
    HWND c = Child(h, Bounds(0, 0, 50, 50), WS_CHILD | WS_VISIBLE | WS_BORDER);
    POINT o{0, 0};
    ClientToScreen(c, &o);
    // o is the child's client origin on screen, so x - 1 lands on the child's one-pixel WS_BORDER.
    // That pixel must report HTBORDER, not HTLEFT.
    EXPECT_EQ(SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(o.X - 1, o.Y + 5)), HTBORDER);
    // Hit testing decides the message: a press on the caption is a non-client message.
    Log().Clear();
    // Limits the log to these three messages, so only mouse traffic is compared.
    Log().Only = {WM_NCLBUTTONDOWN, WM_NCMOUSEMOVE, WM_LBUTTONDOWN};
    WinInputMouseMove(200, 110);
    Driver.ProcessMessages();
    // Only the move is expected. It is posted as WM_NCMOUSEMOVE, with the hit code in wParam and
    // the screen point in lParam, rather than as WM_MOUSEMOVE.
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedWL(h, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(200, 110))}));
}

TEST_F(WmTest, ScrollBarInfoShowsAndHidesTheBar) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    RECT before;
    GetClientRect(h, &before);
    Log().Clear();
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The requested position 95 is clamped to nMax - nPage + 1 = 99 - 10 + 1 = 90, and
    // SetScrollInfo returns that clamped value.
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90); // the last page starts at 90
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
    RECT after;
    GetClientRect(h, &after);
    // Showing the bar takes SM_CXVSCROLL columns from the client area and sends WM_SIZE.
    EXPECT_EQ(after.Right, before.Right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(Log().Has(h, WM_SIZE));
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nPos, 90);
    // With no drag in progress, the track position equals the position.
    EXPECT_EQ(got.nTrackPos, 90);
    // Returns the old position 90; the new value -5 is clamped up to nMin, 0.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    int lo, hi;
    // Setting a range on a bar that is not shown adds WS_HSCROLL.
    SetScrollRange(h, SB_HORZ, 0, 50, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_HSCROLL);
    GetScrollRange(h, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 50);
    // A page as large as the range hides the bar; SIF_DISABLENOSCROLL keeps it, disabled.
    SCROLLINFO big{sizeof big, SIF_PAGE, 0, 0, 100, 0, 0};
    SetScrollInfo(h, SB_VERT, &big, TRUE);
    EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
    big.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &big, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL);
    ShowScrollBar(h, SB_BOTH, FALSE);
    EXPECT_FALSE(GetWindowLongPtr(h, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(WmTest, ScrollBarTracking) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200), WS_EX_CLIENTEDGE);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    // Only SB_THUMBPOSITION commits a position. HIWORD holds it as 16 bits, and the SHORT cast
    // keeps its sign. Returning false leaves the message unhandled.
    Handler() = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(w, SB_VERT, SHORT(HIWORD(wp)), TRUE);
        return false;
    };
    // Runs pending messages first, so they stay out of the logs below.
    Driver.ProcessMessages();
    // The vertical bar spans window rows 29..177 (screen 129..277): arrows of 17, a thumb of 11.
    Log().Clear();
    Log().Only = {WM_VSCROLL, WM_CAPTURECHANGED};
    // Window rows 29..177 map to screen rows 129..277. The down arrow covers screen rows 261..277,
    // so y = 270 hits it. Each click is expected to send one step on the press and SB_ENDSCROLL
    // after capture is released.
    Driver.Click(nullptr, 385, 270); // the down arrow
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0)), Sent(h, WM_CAPTURECHANGED),
                                          SentW(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0))}));
    Log().Clear();
    // At position 0, the thumb sits under the up arrow on screen rows 146..156. Row 250 therefore
    // falls in the track below it.
    Driver.Click(nullptr, 385, 250); // the track below the thumb
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0)), Sent(h, WM_CAPTURECHANGED),
                                          SentW(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0))}));
    // Dragging the thumb to the end of the track.
    Log().Clear();
    Log().Only = {WM_VSCROLL};
    // Starts at the thumb's middle row, 151. The 149-row bar, less two 17-row arrows and the
    // 11-row thumb, leaves 104 rows of travel, so +200 overshoots and the thumb pins at the last
    // position, 90.
    Driver.Drag(nullptr, {385, 151}, {385, 151 + 200});
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 90)),
                                          SentW(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 90)),
                                          SentW(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0))}));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 90);
    EXPECT_EQ(GetCapture(), nullptr);
    if (const char* out = std::getenv("QOZ_TEST_OUTPUT")) {
        std::filesystem::create_directories(out);
        Backend.SavePng(h, std::string(out) + "/wm_scrollbars.png");
    }
    // A disabled bar does nothing.
    EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH);
    Log().Clear();
    // A disabled bar sends no WM_VSCROLL at all.
    Driver.Click(nullptr, 385, 270);
    EXPECT_TRUE(Log().Entries.empty());
}

TEST_F(WmTest, MovingAndSizingByTheFrame) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    Driver.ProcessMessages();
    Log().Clear();
    Log().Only = {WM_ENTERSIZEMOVE, WM_MOVING, WM_SIZING, WM_EXITSIZEMOVE, WM_SYSCOMMAND};
    // The caption drag moves the window by (+50,+30), from (100,100) to (150,130), and leaves its
    // size unchanged.
    Driver.Drag(nullptr, {200, 110}, {250, 140});
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Bounds(150, 130, 300, 200));
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION), Sent(h, WM_ENTERSIZEMOVE),
                                          Sent(h, WM_MOVING), Sent(h, WM_EXITSIZEMOVE)}));
    // The backend surface must follow the new window rectangle.
    EXPECT_EQ(Backend.SurfaceRect(h), r);

    // The right border sizes; WM_SIZING may adjust the rectangle.
    Handler() = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        // Each WM_SIZING lowers the bottom by 10. The log holds a single WM_SIZING, so the window
        // grows by 10 once.
        if (m == WM_SIZING) reinterpret_cast<RECT*>(lp)->Bottom += 10;
        return false;
    };
    Log().Clear();
    // The right edge is at 150 + 300 - 1 = 449, so +30 gives width 330. Height becomes 200 + 10 =
    // 210.
    Driver.Drag(nullptr, {449, 200}, {479, 200});
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Bounds(150, 130, 330, 210));
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_SYSCOMMAND, SC_SIZE + WMSZ_RIGHT), Sent(h, WM_ENTERSIZEMOVE),
                                          SentW(h, WM_SIZING, WMSZ_RIGHT), Sent(h, WM_EXITSIZEMOVE)}));
    // Clears the handler so the cancelled drag below is not adjusted.
    Handler() = nullptr;

    // Escape puts the window back.
    WinInputMouseMove(300, 140);
    WinInputMouseButton(0, true);
    WinInputMouseMove(400, 300);
    WinInputKey(VK_ESCAPE, true);
    WinInputMouseButton(0, false);
    Driver.ProcessMessages();
    GetWindowRect(h, &r);
    EXPECT_EQ(r, Bounds(150, 130, 330, 210));
}

TEST_F(WmTest, CaptionButtonsAndDoubleClick) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    Driver.ProcessMessages();
    // (340,110) is the maximize button, as in HitTestCodes.
    Driver.Click(nullptr, 340, 110); // maximize
    EXPECT_TRUE(IsZoomed(h));
    // Moves the clock on so this click and the next are not paired as a double click.
    Driver.AdvanceTime(1000);
    // The maximized window's caption runs along the screen top, so y = 10 is on it.
    Driver.DoubleClick(nullptr, 200, 10); // the caption of the maximized window: restore
    EXPECT_FALSE(IsZoomed(h));
    Driver.AdvanceTime(1000);
    // Pressing close and leaving the button before the release does nothing.
    Driver.Drag(nullptr, {380, 110}, {200, 250});
    EXPECT_TRUE(IsWindow(h));
    Driver.AdvanceTime(1000);
    Log().Clear();
    Log().Only = {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    Driver.Click(nullptr, 380, 110);
    // The default close path is expected to go from SC_CLOSE to WM_CLOSE to WM_DESTROY.
    EXPECT_TRUE(SequenceIs(Log().Entries, {SentW(h, WM_SYSCOMMAND, SC_CLOSE), Sent(h, WM_CLOSE), Sent(h, WM_DESTROY)}));
    EXPECT_FALSE(IsWindow(h));
}
