// The caret, the clipboard with its global memory, and system metrics and parameters.

#include "test_wm_util.h"

#include <cstring>

using namespace wmtest;

TEST_F(WmTest, CaretShowsBlinksAndNests) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Driver.ProcessMessages();
    // The later checks rely on the caret inverting white to black, so the background must be white
    // first.
    ASSERT_EQ(Backend.Pixel(h, 10, 10), 0xFFFFFFu);
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 14));
    SetCaretPos(10, 10);
    TCaretState s = GetCaretState();
    EXPECT_EQ(s.Owner, h);
    EXPECT_EQ(s.Rect, Bounds(10, 10, 2, 14));
    // The hide count starts at 1; each ShowCaret lowers it and each HideCaret raises it. The caret
    // is drawn only at 0.
    EXPECT_EQ(s.HideCount, 1); // created hidden
    EXPECT_FALSE(s.Blinking);
    ShowCaret(h);
    EXPECT_TRUE(GetCaretState().Blinking);
    // A 2x14 caret at (10,10) covers x 10..11 and y 10..23, so (11,23) is its last pixel and
    // (12,10) lies just outside it.
    EXPECT_EQ(Backend.Pixel(h, 11, 23), 0x000000u); // inverted white
    EXPECT_EQ(Backend.Pixel(h, 12, 10), 0xFFFFFFu);
    // Each blink period toggles whether the caret is drawn, and Blinking reports that state.
    Driver.AdvanceTime(GetCaretBlinkTime());
    EXPECT_FALSE(GetCaretState().Blinking);
    EXPECT_EQ(Backend.Pixel(h, 11, 23), 0xFFFFFFu);
    Driver.AdvanceTime(GetCaretBlinkTime());
    EXPECT_TRUE(GetCaretState().Blinking);

    // Hiding nests; painting takes the caret off and puts it back.
    HideCaret(h);
    HideCaret(h);
    ShowCaret(h);
    // Two hides from 0 make the count 2, and one show brings it back to 1, so the caret stays
    // hidden.
    EXPECT_EQ(GetCaretState().HideCount, 1);
    EXPECT_EQ(Backend.Pixel(h, 10, 10), 0xFFFFFFu);
    ShowCaret(h);
    EXPECT_EQ(Backend.Pixel(h, 10, 10), 0x000000u);
    InvalidateRect(h, nullptr, TRUE);
    Driver.ProcessMessages(); // the erase paints white under the caret
    // The erase turned the area white. The caret is black again afterwards, so it was taken off
    // before painting and redrawn after.
    EXPECT_EQ(Backend.Pixel(h, 10, 10), 0x000000u);
    EXPECT_EQ(Backend.Pixel(h, 30, 30), 0xFFFFFFu);

    SetCaretPos(40, 40);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p, TPoint(40, 40));
    // Moving the caret restores the pixels at the old spot and inverts the new spot.
    EXPECT_EQ(Backend.Pixel(h, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(Backend.Pixel(h, 40, 40), 0x000000u);
    SetCaretBlinkTime(100);
    EXPECT_EQ(GetCaretBlinkTime(), 100u);
    DestroyCaret();
    EXPECT_EQ(Backend.Pixel(h, 40, 40), 0xFFFFFFu);
    EXPECT_EQ(GetCaretState().Owner, nullptr);
    // With no caret left, ShowCaret fails.
    EXPECT_FALSE(ShowCaret(h));

    // A gray (bitmap) caret inverts every other pixel.
    CreateCaret(h, reinterpret_cast<HBITMAP>(1), 4, 4);
    // Handle value 1 asks for a gray caret. Its pattern makes neighbouring pixels differ.
    ShowCaret(h);
    EXPECT_TRUE(GetCaretState().Bitmap);
    EXPECT_NE(Backend.Pixel(h, 0, 0), Backend.Pixel(h, 1, 0));
    // A real bitmap's size wins over the size arguments.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 5, 7);
    ReleaseDC(nullptr, screen);
    CreateCaret(h, bmp, 1, 1);
    // The rectangle is 5x7 from the bitmap, not the 1x1 arguments. It sits at (0,0) because no
    // position was set after the caret was recreated.
    EXPECT_EQ(GetCaretState().Rect, Bounds(0, 0, 5, 7));
    EXPECT_TRUE(GetCaretState().Bitmap);
    DeleteObject(bmp);
    DestroyWindow(h);
    // Destroying the owner window also destroys its caret.
    EXPECT_EQ(GetCaretState().Owner, nullptr);
}

namespace {
HGLOBAL Text16(const String& s) {
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * 2);
    auto* p = static_cast<Char*>(GlobalLock(m));
    std::memcpy(p, s.c_str(), (s.size() + 1) * 2);
    GlobalUnlock(m);
    return m;
}
} // namespace

TEST_F(WmTest, ClipboardTextAndFormats) {
    HWND a = Top(WS_POPUP);
    HWND b = Top(WS_POPUP);
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    // Reading before any OpenClipboard fails and sets ERROR_CLIPBOARD_NOT_OPEN.
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(a));
    // Only one window may hold the clipboard open at a time.
    EXPECT_FALSE(OpenClipboard(b)); // already open
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, Text16(u"h\u00e9llo")));
    UINT fmt = RegisterClipboardFormat(u"WmTestFormat");
    // Registered formats get ids of 0xC000 or above. A second registration with the name in
    // another case returns the same id.
    EXPECT_GE(fmt, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(u"wmtestformat"), fmt);
    HGLOBAL blob = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(blob), "abc", 3);
    GlobalUnlock(blob);
    // The 3 bytes carry no terminator, which is why GlobalSize is checked later.
    SetClipboardData(fmt, blob);
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), a);

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)); // made from the Unicode text
    EXPECT_TRUE(IsClipboardFormatAvailable(fmt));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(b));
    HGLOBAL ansi = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(ansi);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "h\xe9llo");
    GlobalUnlock(ansi);
    HGLOBAL custom = GetClipboardData(fmt);
    EXPECT_EQ(GlobalSize(custom), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(custom), "abc", 3), 0);
    GlobalUnlock(custom);
    Char name[32];
    // Returns the name's length without its terminator: "WmTestFormat" has 12 characters.
    EXPECT_EQ(GetClipboardFormatName(fmt, name, 32), 12);
    EXPECT_EQ(String(name), u"WmTestFormat");
    UINT first = EnumClipboardFormats(0);
    EXPECT_EQ(first, CF_UNICODETEXT);
    // Enumeration yields the formats in the order they were set, and the derived CF_TEXT is not
    // listed between them.
    EXPECT_EQ(EnumClipboardFormats(first), fmt);
    // A new owner empties it: the old one hears about it.
    Log().Clear();
    EmptyClipboard();
    // b empties the clipboard it opened, so a, the previous owner, receives WM_DESTROYCLIPBOARD.
    EXPECT_TRUE(Log().Has(a, WM_DESTROYCLIPBOARD));
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // Global memory lock counts, and freeing twice fails.
    HGLOBAL g = GlobalAlloc(GHND, 10);
    GlobalLock(g);
    GlobalLock(g);
    // Two locks make the count 2. The first unlock leaves 1 and returns TRUE; the second reaches 0
    // and returns FALSE.
    EXPECT_TRUE(GlobalUnlock(g));
    EXPECT_FALSE(GlobalUnlock(g));
    EXPECT_EQ(GlobalFree(g), nullptr);
    // GlobalFree returns null on success and returns the handle itself when the memory is already
    // freed.
    EXPECT_EQ(GlobalFree(g), g);
}

TEST(WmSystemMetrics, OneTableForMetricsAndParameters) {
    THeadlessOptions o;
    o.ScreenWidth = 800;
    o.ScreenHeight = 600;
    // This backend is built here with an 800x600 screen, and every query below reads from it.
    THeadlessBackend backend(o);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT wa;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0));
    // The work area is the whole screen.
    EXPECT_EQ(wa, Rect(0, 0, 800, 600));
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_EQ(ncm.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(ncm.iCaptionHeight, GetSystemMetrics(SM_CYSIZE));
    EXPECT_EQ(String(ncm.lfMessageFont.lfFaceName), u"Segoe UI");
    // A negative lfHeight gives the font's character height rather than its cell height.
    EXPECT_LT(ncm.lfMessageFont.lfHeight, 0);
    ncm.cbSize = 4;
    // A cbSize of 4 is too small for the structure, so the call fails.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));
    UINT lines = 0, width = 0;
    BOOL smoothing = FALSE;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    SystemParametersInfo(SPI_GETCARETWIDTH, 0, &width, 0);
    SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(width, 1u);
    EXPECT_TRUE(smoothing);
    // The metrics the frame uses are the ones the table reports.
    RECT r = Rect(0, 0, 100, 100);
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // The top grows by the caption plus one sizing frame.
    EXPECT_EQ(r.Top, -GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    // One monitor: the screen.
    HMONITOR mon = MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(mon);
    EXPECT_FALSE(MonitorFromPoint({-10, 10}, MONITOR_DEFAULTTONULL));
    // A point left of the screen has no monitor under MONITOR_DEFAULTTONULL;
    // MONITOR_DEFAULTTONEAREST returns the single screen monitor.
    EXPECT_EQ(MonitorFromPoint({-10, 10}, MONITOR_DEFAULTTONEAREST), mon);
    MONITORINFOEXW mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfo(mon, &mi));
    EXPECT_EQ(mi.rcMonitor, Rect(0, 0, 800, 600));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(String(mi.szDevice), u"\\\\.\\DISPLAY1");
    HWND h = CreateWindowEx(0, u"#32769", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Creating a window of that class must succeed.
    EXPECT_TRUE(h); // the desktop's class exists
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    EXPECT_EQ(d, Rect(0, 0, 800, 600));
}

namespace {
// These hooks stand in for the desktop clipboard. gDesktopHas tells FakeGetText whether there is
// text to report.
String gDesktopText;
bool gDesktopHas = false;
bool FakeSetText(const String& t) {
    gDesktopText = t;
    gDesktopHas = true;
    return true;
}
bool FakeGetText(String& t) {
    t = gDesktopText;
    return gDesktopHas;
}
} // namespace

TEST_F(WmTest, ClipboardTextMeetsTheDesktopClipboard) {
    // The backend is zero-initialized except for its name and the two clipboard hooks.
    TWinBackend fake{};
    fake.Name = "fake";
    fake.SetClipboardText = &FakeSetText;
    fake.GetClipboardText = &FakeGetText;
    const TWinBackend* saved = GetWinBackend();
    SetWinBackend(&fake);
    gDesktopHas = false;
    HWND h = Top(WS_POPUP);
    OpenClipboard(h);
    EmptyClipboard();
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, 8);
    // The 8 bytes are four 2-byte Chars: "abc" and its terminator.
    std::memcpy(GlobalLock(m), u"abc", 8);
    GlobalUnlock(m);
    SetClipboardData(CF_UNICODETEXT, m);
    CloseClipboard();
    // Closing the clipboard hands the Unicode text to SetClipboardText.
    EXPECT_EQ(gDesktopText, u"abc"); // handed to the desktop on closing
    // Another program copies: the next opening sees its text, not the stale one.
    gDesktopText = u"from elsewhere";
    OpenClipboard(h);
    // Opening the clipboard again reads the desktop text, so it replaces the "abc" set earlier.
    HGLOBAL got = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(got);
    EXPECT_EQ(String(static_cast<const Char*>(GlobalLock(got))), u"from elsewhere");
    GlobalUnlock(got);
    // Text taken from the desktop has no owning window.
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    CloseClipboard();
    SetWinBackend(saved);
}
