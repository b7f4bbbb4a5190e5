// The window manager's hooks for a desktop backend: events fetched while peeking, and printable
// characters that arrive as text of their own instead of being derived from keys.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<std::pair<UINT, WPARAM>> gChars;

LRESULT CharProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CHAR || m == WM_SYSCHAR) gChars.push_back({m, wp});
    return DefWindowProc(w, m, wp, lp);
}

// The headless table with the desktop's text behaviour switched on.
struct TDesktopLike {
    THeadlessBackend Backend;
    const TWinBackend* Headless;
    TWinBackend Table;
    TDesktopLike() : Headless(GetWinBackend()), Table(*Headless) {
        Table.TextInputSeparate = true;
        SetWinBackend(&Table);
    }
    ~TDesktopLike() { SetWinBackend(Headless); }
};

HWND CharWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = &CharProc;
        wc.lpszClassName = u"QozCharSink";
        registered = RegisterClass(&wc) != 0;
    }
    HWND w = CreateWindowEx(0, u"QozCharSink", u"", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    SetFocus(w);
    return w;
}
} // namespace

TEST(DesktopHooks, SeparateTextKeepsControlAndMenuCharactersFromKeys) {
    TDesktopLike d;
    TTestDriver drv(d.Backend);
    CharWindow();
    drv.ProcessMessages();
    gChars.clear();
    drv.KeyPress('A');                  // printable: comes as text, not from the key
    WinInputText(u"a\u00E9");           // the text the desktop sends for it (and a composed one)
    drv.KeyPress(VK_RETURN);            // control characters still come from keys
    drv.KeyPress('A', dsCtrl);          // Ctrl+A: 0x01
    drv.KeyPress(VK_BACK);
    drv.KeyPress('F', dsAlt);           // menu mnemonics: WM_SYSCHAR from the key
    drv.ProcessMessages();
    std::vector<std::pair<UINT, WPARAM>> want = {{WM_CHAR, u'a'},  {WM_CHAR, 0xE9},  {WM_CHAR, u'\r'},
                                                 {WM_CHAR, 0x01}, {WM_CHAR, 0x08}, {WM_SYSCHAR, u'f'}};
    EXPECT_EQ(gChars, want);
}

TEST(DesktopHooks, PeekingFetchesTheBackendsEvents) {
    TDesktopLike d;
    static int polls = 0;
    polls = 0;
    d.Table.PollEvents = [] {
        // Delivered from inside PeekMessage: the same call must already see it.
        if (polls++ == 0) WinInputText(u"x");
    };
    CharWindow();
    TTestDriver(d.Backend).ProcessMessages();
    gChars.clear();
    polls = 0;
    MSG m;
    bool sawPacket = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_KEYDOWN && (m.wParam & 0xFFFF) == VK_PACKET) sawPacket = true;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(sawPacket);
    EXPECT_GT(polls, 0);
    ASSERT_EQ(gChars.size(), 1u);
    EXPECT_EQ(gChars[0].second, WPARAM(u'x'));
}
