// The headless backend and its test driver: surfaces follow the top-level windows, typed text
// goes through the keyboard path, and the screen size is the configured one.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {
String gChars;
LRESULT CharProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CHAR) gChars += Char(w);
    return DefWindowProc(h, m, w, l);
}

HWND MakeWindow(DWORD style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CharProc;
    wc.lpszClassName = u"HeadlessTest";
    if (!GetClassInfoEx(nullptr, wc.lpszClassName, &wc)) RegisterClassEx(&wc);
    return CreateWindowEx(0, u"HeadlessTest", u"", style, 10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

TEST(Headless, SurfacesFollowTopLevelWindows) {
    THeadlessOptions o;
    o.ScreenWidth = 640;
    o.ScreenHeight = 480;
    THeadlessBackend backend(o);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    HWND h = MakeWindow(WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(backend.SurfaceVisible(h));
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(backend.SurfaceVisible(h));
    MoveWindow(h, 30, 40, 250, 120, TRUE);
    EXPECT_EQ(backend.SurfaceRect(h), Bounds(30, 40, 250, 120));
    TBackBufferView v;
    ASSERT_TRUE(GetWindowBackBuffer(h, v));
    EXPECT_EQ(v.Width, 250);
    EXPECT_EQ(v.Height, 120);
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(backend.SurfaceVisible(h));
}

TEST(Headless, DriverTypesThroughTheKeyboard) {
    THeadlessBackend backend;
    TTestDriver driver(backend);
    HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetFocus(), h);
    gChars.clear();
    driver.TypeText(u"Hi, there!\u00e9");
    EXPECT_EQ(gChars, u"Hi, there!\u00e9");
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000); // every key released again
    gChars.clear();
    driver.KeyPress('A', dsCtrl);
    EXPECT_EQ(gChars, String(1, Char(1)));
    // The backend's clock is the one in force.
    UInt64 t = GetTickCount64();
    driver.AdvanceTime(250);
    EXPECT_EQ(GetTickCount64() - t, 250u);
}
