// The SCROLLBAR class: what the parent hears for each gesture, repeat while held, and the
// SBM_ messages.

#include "test_wm_util.h"
#include "win/CommCtrl.h"

using namespace wmtest;

namespace {

class WcScrollBarTest : public WmTest {
protected:
    HWND Parent = nullptr;
    HWND Bar = nullptr;
    std::vector<std::pair<WORD, int>> Codes; // (code, position) in arrival order
    void SetUp() override {
        WmTest::SetUp();
        EnsureSystemClasses();
        Parent = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        // A horizontal bar 216 wide and 16 high: arrows of 16, a track of 184.
        Bar = CreateWindowEx(0, WC_SCROLLBAR, u"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 216, 16, Parent, nullptr,
                             nullptr, nullptr);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
        SendMessage(Bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
        Handler() = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            if (h == Parent && m == WM_HSCROLL && reinterpret_cast<HWND>(l) == Bar) {
                Codes.push_back({LOWORD(w), int(SHORT(HIWORD(w)))});
                r = 0;
                return true;
            }
            return false;
        };
        Driver.ProcessMessages();
    }
    std::vector<WORD> CodesOnly() const {
        std::vector<WORD> r;
        for (auto& c : Codes) r.push_back(c.first);
        return r;
    }
};

TEST_F(WcScrollBarTest, ClicksOnEachPartReportTheirCode) {
    struct Case {
        int X;
        WORD Code;
    } cases[] = {{5, SB_LINELEFT}, {210, SB_LINERIGHT}, {150, SB_PAGERIGHT}};
    for (auto& k : cases) {
        Codes.clear();
        Driver.AdvanceTime(1000);
        Driver.Click(Bar, k.X, 8);
        EXPECT_EQ(CodesOnly(), (std::vector<WORD>{k.Code, SB_ENDSCROLL})) << k.X;
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Left of the thumb is a page left.
    SendMessage(Bar, SBM_SETPOS, 90, TRUE);
    Codes.clear();
    Driver.AdvanceTime(1000);
    Driver.Click(Bar, 30, 8);
    EXPECT_EQ(CodesOnly(), (std::vector<WORD>{SB_PAGELEFT, SB_ENDSCROLL}));
}

TEST_F(WcScrollBarTest, HoldingAnArrowRepeats) {
    Driver.MoveTo(Bar, 210, 8);
    Driver.Press();
    Driver.AdvanceTime(399);
    EXPECT_EQ(Codes.size(), 1u); // the first step, then a pause
    Driver.AdvanceTime(1 + 50 * 4);
    EXPECT_EQ(Codes.size(), 6u);
    // Off the arrow the repeat pauses; back on, it resumes.
    Driver.MoveTo(Bar, 100, 40);
    Driver.AdvanceTime(200);
    EXPECT_EQ(Codes.size(), 6u);
    Driver.Release();
    EXPECT_EQ(Codes.back().first, SB_ENDSCROLL);
    Driver.AdvanceTime(500);
    EXPECT_EQ(Codes.back().first, SB_ENDSCROLL);
}

TEST_F(WcScrollBarTest, DraggingTheThumbTracksThenPositions) {
    // Page 10 of 100: the thumb is 18 long and starts at 16.
    Driver.Drag(Bar, TPoint(24, 8), TPoint(24 + 83, 8), 4);
    ASSERT_GE(Codes.size(), 3u);
    for (std::size_t i = 0; i + 2 < Codes.size(); ++i) EXPECT_EQ(Codes[i].first, SB_THUMBTRACK);
    EXPECT_EQ(Codes[Codes.size() - 2].first, SB_THUMBPOSITION);
    EXPECT_EQ(Codes.back().first, SB_ENDSCROLL);
    // Half the free track is half the position span (0..90).
    EXPECT_NEAR(Codes[Codes.size() - 2].second, 45, 1);
    // The parent did not move the bar, so the position stays.
    EXPECT_EQ(SendMessage(Bar, SBM_GETPOS, 0, 0), 0);
    // Dragging far past the end stops at the last position.
    Codes.clear();
    Driver.AdvanceTime(1000);
    Driver.Drag(Bar, TPoint(24, 8), TPoint(400, 8), 2);
    EXPECT_EQ(Codes[Codes.size() - 2], (std::pair<WORD, int>{SB_THUMBPOSITION, 90}));
}

TEST_F(WcScrollBarTest, PositionAndRangeMessages) {
    EXPECT_EQ(SendMessage(Bar, SBM_SETPOS, 500, FALSE), 0); // answers the old position
    EXPECT_EQ(SendMessage(Bar, SBM_GETPOS, 0, 0), 90);      // the last whole page
    SendMessage(Bar, SBM_SETRANGE, 0, 50);
    EXPECT_EQ(SendMessage(Bar, SBM_GETPOS, 0, 0), 41);
    int lo = -1, hi = -1;
    SendMessage(Bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    SendMessage(Bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nTrackPos, 41);
    // Keys report their codes.
    SetFocus(Bar);
    Codes.clear();
    Driver.KeyPress(VK_HOME);
    Driver.KeyPress(VK_NEXT);
    EXPECT_EQ(CodesOnly(), (std::vector<WORD>{SB_TOP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    UpdateWindow(Bar);
}

// A size grip in the corner of a window sizes that window by its corner; the sizes it passes
// through are the window manager's own (WM_SIZING), and a window without a sizing border stays.
TEST_F(WmTest, SizeGripDragResizesTheTopLevelWindow) {
    EnsureSystemClasses();
    struct Case {
        DWORD Style;
        bool Resizes;
    } cases[] = {{WS_OVERLAPPEDWINDOW | WS_VISIBLE, true},
                 {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, false},
                 {WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE, false}};
    for (auto& k : cases) {
        HWND top = Top(k.Style, Bounds(60, 60, 300, 200));
        if (k.Style & WS_MAXIMIZE) ShowWindow(top, SW_MAXIMIZE);
        RECT cr{};
        GetClientRect(top, &cr);
        HWND grip = CreateWindowEx(0, WC_SCROLLBAR, u"", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, cr.Right - 16,
                                   cr.Bottom - 16, 16, 16, top, nullptr, nullptr, nullptr);
        Driver.ProcessMessages();
        RECT before{}, after{};
        GetWindowRect(top, &before);
        Log().Clear();
        Driver.AdvanceTime(1000);
        Driver.Drag(grip, TPoint(8, 8), TPoint(8 + 40, 8 + 25), 4);
        GetWindowRect(top, &after);
        EXPECT_EQ(after.Left, before.Left) << k.Style;
        EXPECT_EQ(after.Top, before.Top);
        EXPECT_EQ(after.Width() - before.Width(), k.Resizes ? 40 : 0) << k.Style;
        EXPECT_EQ(after.Height() - before.Height(), k.Resizes ? 25 : 0) << k.Style;
        EXPECT_EQ(Log().Has(top, WM_SIZING), k.Resizes);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(top);
    }
}

} // namespace
