// Painting: update regions, WM_PAINT and its erase, clipping of window DCs, scrolling, redraw
// control and the default non-client look.

#include "test_wm_util.h"

#include <cstdlib>
#include <filesystem>

using namespace wmtest;

namespace {
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Fills the client area with a colour in WM_PAINT.
struct TFill {
    HWND Wnd;
    COLORREF Color;
};
std::vector<TFill>* gFills;

bool FillingHandler(HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_PAINT) return false;
    for (auto& f : *gFills)
        if (f.Wnd == h) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            HBRUSH b = CreateSolidBrush(f.Color);
            FillRect(dc, &rc, b);
            DeleteObject(b);
            EndPaint(h, &ps);
            r = 0;
            return true;
        }
    return false;
}

class WmPaintTest : public WmTest {
protected:
    std::vector<TFill> Fills;
    void SetUp() override {
        WmTest::SetUp();
        gFills = &Fills;
        Handler() = &FillingHandler;
    }
    std::uint32_t Px(HWND h, int x, int y) { return Backend.Pixel(h, x, y); }
};
} // namespace

TEST_F(WmPaintTest, UpdateRegionsAndBeginPaint) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 200, 100));
    Handler() = nullptr;
    Pump();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
    RECT a = Rect(10, 10, 20, 20), b = Rect(50, 5, 60, 15);
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, TRUE);
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(r, Rect(10, 5, 60, 20));
    RECT outside = Rect(300, 300, 400, 400); // clipped to the client area: nothing
    ValidateRect(h, &b);
    InvalidateRect(h, &outside, FALSE);
    GetUpdateRect(h, &r, FALSE);
    EXPECT_EQ(r, a);

    PAINTSTRUCT seen{};
    bool erasedFirst = false;
    Handler() = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT& res) {
        if (w != h || m != WM_PAINT) return false;
        std::size_t before = Log().Entries.size();
        BeginPaint(w, &seen);
        erasedFirst = Log().Entries.size() > before && Log().Entries.back().Msg == WM_ERASEBKGND;
        EndPaint(w, &seen);
        res = 0;
        return true;
    };
    Log().Clear();
    Pump();
    EXPECT_EQ(Log().Count(h, WM_PAINT), 1);
    EXPECT_TRUE(erasedFirst); // the erase from InvalidateRect(b, TRUE) is still pending
    EXPECT_EQ(seen.rcPaint, a);
    EXPECT_FALSE(seen.fErase); // the class brush erased it
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));

    // UpdateWindow paints at once, through a sent WM_PAINT.
    InvalidateRect(h, nullptr, FALSE);
    Log().Clear();
    UpdateWindow(h);
    EXPECT_TRUE(SequenceIs(Log().For(h), {Sent(h, WM_PAINT)}));
    // A WM_PAINT handler that never validates does not loop.
    Handler() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) { return m == WM_PAINT; };
    InvalidateRect(h, nullptr, FALSE);
    Log().Clear();
    Pump();
    EXPECT_EQ(Log().Count(h, WM_PAINT), 1);
}

TEST_F(WmPaintTest, ParentsPaintBeforeChildrenAndClipChildren) {
    for (DWORD clip : {DWORD(0), WS_CLIPCHILDREN}) {
        HWND p = Top(WS_POPUP | WS_VISIBLE | clip, Bounds(0, 0, 200, 200));
        HWND c = Child(p, Bounds(50, 50, 40, 40));
        Fills = {{p, RGB(0, 255, 0)}, {c, RGB(255, 0, 0)}};
        Log().Clear();
        Log().Only = {WM_PAINT};
        Pump();
        EXPECT_TRUE(SequenceIs(Log().Entries, {Posted(p, WM_PAINT), Posted(c, WM_PAINT)}));
        EXPECT_EQ(Px(p, 10, 10), kGreen);
        EXPECT_EQ(Px(c, 5, 5), kRed);
        EXPECT_EQ(Px(p, 55, 55), kRed); // the child's pixels, seen from the parent
        // Repaint the parent alone: only WS_CLIPCHILDREN keeps its paint off the child.
        RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(Px(c, 5, 5), clip ? kRed : kGreen) << "clip " << clip;
        DestroyWindow(p);
    }
}

TEST_F(WmPaintTest, WindowDCsStartAtTheClientOriginAndClipSiblings) {
    HWND p = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 200, 200));
    HWND upper = Child(p, Bounds(20, 20, 60, 60), WS_CHILD | WS_VISIBLE | WS_BORDER);
    HWND lower = Child(p, Bounds(50, 50, 60, 60), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    Fills = {{p, RGB(255, 255, 255)}, {upper, RGB(0, 0, 255)}, {lower, RGB(0, 255, 0)}};
    Pump();
    EXPECT_EQ(Px(upper, 0, 0), kBlue);
    EXPECT_EQ(Px(p, 21, 21), kBlue); // inside the 1-pixel border
    EXPECT_EQ(Px(p, 20, 20), 0x000000u); // the border
    EXPECT_EQ(Px(p, 60, 60), kBlue);     // the lower sibling is clipped by the upper one
    EXPECT_EQ(Px(p, 100, 100), kGreen);

    HDC dc = GetDC(lower);
    RECT r = Rect(0, 0, 60, 60);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    ReleaseDC(lower, dc);
    EXPECT_EQ(Px(p, 60, 60), kBlue);
    EXPECT_EQ(Px(p, 100, 100), kRed);
    // A window DC reaches the non-client area; the client DC does not.
    dc = GetWindowDC(upper);
    FillRect(dc, &r, red);
    ReleaseDC(upper, dc);
    EXPECT_EQ(Px(p, 20, 20), kRed);
    DeleteObject(red);
    Driver.ProcessMessages(); // idle: what was drawn reaches the screen
    EXPECT_GT(Backend.PresentCount(), 0);
}

TEST_F(WmPaintTest, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Handler() = nullptr;
    Pump();
    HDC dc = GetDC(h);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT stripe = Rect(0, 40, 100, 50);
    FillRect(dc, &stripe, blue);
    ReleaseDC(h, dc);
    DeleteObject(blue);
    RECT upd;
    EXPECT_EQ(ScrollWindowEx(h, 0, -30, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(upd, Rect(0, 70, 100, 100));
    EXPECT_EQ(Px(h, 50, 15), kBlue); // moved up by 30
    EXPECT_NE(Px(h, 50, 45), kBlue);
    RECT r;
    GetUpdateRect(h, &r, FALSE);
    EXPECT_EQ(r, Rect(0, 70, 100, 100));
    // Children move with SW_SCROLLCHILDREN.
    HWND c = Child(h, Bounds(10, 10, 10, 10));
    ScrollWindowEx(h, 5, 0, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.Left, 15);
}

TEST_F(WmPaintTest, RedrawControl) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Pump();
    // WM_SETREDRAW FALSE: invalidation is ignored until drawing is back on.
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    Log().Clear();
    Pump();
    EXPECT_FALSE(Log().Has(h, WM_PAINT));
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    Pump();
    EXPECT_TRUE(Log().Has(h, WM_PAINT));

    // LockWindowUpdate: drawing goes nowhere; unlocking repaints everything.
    Fills = {{h, RGB(0, 255, 0)}};
    InvalidateRect(h, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(LockWindowUpdate(h));
    HWND other = Top(WS_POPUP);
    EXPECT_FALSE(LockWindowUpdate(other)); // one lock at a time
    Fills = {{h, RGB(255, 0, 0)}};
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Px(h, 50, 50), kGreen);
    LockWindowUpdate(nullptr);
    Pump();
    EXPECT_EQ(Px(h, 50, 50), kRed);

    // WM_PRINT asks for the client through WM_PRINTCLIENT.
    Log().Clear();
    HDC dc = GetDC(h);
    SendMessage(h, WM_PRINT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    ReleaseDC(h, dc);
    EXPECT_TRUE(SequenceIs(Log().For(h), {Sent(h, WM_PRINT), Sent(h, WM_ERASEBKGND), Sent(h, WM_PRINTCLIENT)}));
}

TEST_F(WmPaintTest, DefaultFrameAndCaptionFollowActivation) {
    HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    Pump();
    int f = GetSystemMetrics(SM_CXFRAME);
    auto rgb = [](COLORREF c) { return std::uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); };
    // A caption pixel near its left end, in window coordinates (negative client coordinates).
    int capY = -GetSystemMetrics(SM_CYCAPTION) / 2;
    EXPECT_EQ(Px(a, 0, capY), rgb(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(Px(a, -f, -GetSystemMetrics(SM_CYCAPTION) - f), rgb(GetSysColor(COLOR_3DLIGHT)));
    HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(500, 100, 300, 200));
    Pump();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(Px(a, 0, capY), rgb(GetSysColor(COLOR_INACTIVECAPTION)));
    EXPECT_EQ(Px(b, 0, capY), rgb(GetSysColor(COLOR_ACTIVECAPTION)));

    if (const char* out = std::getenv("QOZ_TEST_OUTPUT")) {
        std::filesystem::create_directories(out);
        std::string file = std::string(out) + "/wm_frame.png";
        EXPECT_TRUE(Backend.SavePng(a, file));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST_F(WmPaintTest, RegionsAndScrollDC) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Handler() = nullptr;
    Pump();
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(50, 50, 60, 70);
    CombineRgn(a, a, b, RGN_OR);
    InvalidateRgn(h, a, FALSE);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(got, 55, 65));
    EXPECT_FALSE(PtInRegion(got, 30, 30));
    ValidateRgn(h, b);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), SIMPLEREGION);
    RECT r;
    GetUpdateRect(h, &r, FALSE);
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
    ValidateRgn(h, nullptr);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), NULLREGION);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(got);

    // ScrollDC moves what the DC shows and reports what it uncovered.
    HDC dc = GetDC(h);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT stripe = Rect(0, 0, 10, 100);
    FillRect(dc, &stripe, blue);
    RECT all = Rect(0, 0, 100, 100), upd;
    EXPECT_TRUE(ScrollDC(dc, 20, 0, &all, &all, nullptr, &upd));
    ReleaseDC(h, dc);
    DeleteObject(blue);
    EXPECT_EQ(upd, Rect(0, 0, 20, 100));
    EXPECT_EQ(Px(h, 25, 50), kBlue);
}
