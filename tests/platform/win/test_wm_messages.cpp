// The message queue: ordering, filters, quitting, translation, re-entrant sends and posting
// from other threads.

#include "test_wm_util.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "rtl/Threads.h"

using namespace wmtest;

// The retrieval order is checked against an arrival order that differs: posted messages come first
// in the order they were posted, then input, then paint, and the timer comes last.
TEST_F(WmTest, RetrievalOrderPostedInputPaintTimer) {
    HWND h = Top(WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    Pump();
    SetTimer(h, 1, 10, nullptr);
    // Advancing the clock past the 10 ms interval makes the timer due before anything else is
    // queued, yet WM_TIMER still comes last. The clock moves 20 ms, which is two intervals, but
    // only one WM_TIMER is expected.
    Backend.Clock()->AdvanceMilliseconds(20);
    InvalidateRect(h, nullptr, FALSE);
    InvalidateRect(h, nullptr, FALSE); // coalesced into one WM_PAINT
    WinInputKey('A', true);
    PostMessage(h, WM_USER, 1, 0);
    PostMessage(h, WM_USER, 2, 0);
    // SetFocus makes h the focus, so the key press is delivered to h. Pump turns the key into
    // WM_CHAR 'a' in lower case, because no Shift key is down.
    SetFocus(h);
    Log().Clear();
    Log().Only = {WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER, WM_CHAR};
    Pump();
    EXPECT_TRUE(SequenceIs(Log().Entries, {PostedW(h, WM_USER, 1), PostedW(h, WM_USER, 2), PostedW(h, WM_KEYDOWN, 'A'),
                                          PostedW(h, WM_CHAR, 'a'), Posted(h, WM_PAINT), PostedW(h, WM_TIMER, 1)}));
}

TEST_F(WmTest, PeekFiltersAndNoRemove) {
    HWND a = Top(WS_POPUP);
    HWND b = Top(WS_POPUP);
    PostMessage(a, WM_USER + 5, 0, 0);
    PostMessage(b, WM_USER + 1, 0, 0);
    PostMessage(nullptr, WM_USER + 2, 0, 0);
    MSG m;
    // PM_NOREMOVE leaves the message in place, so the same message is found twice.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 5);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)); // still there
    EXPECT_EQ(m.message, WM_USER + 5);
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE)); // by window
    EXPECT_EQ(m.message, WM_USER + 1);
    // An hwnd of -1 matches only messages posted with a null window, so b's message and a's
    // message are skipped.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)); // thread messages only
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_FALSE(m.hwnd);
    // The only message left is WM_USER + 5, which lies outside the range WM_USER to WM_USER + 4.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 4, PM_REMOVE)); // by range
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // Posting to a handle that names no window fails and sets the last error.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x7777000), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WmTest, QuitEndsTheLoopAfterPostedMessages) {
    HWND h = Top(WS_POPUP);
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostMessage(h, WM_USER + 1, 0, 0);
    // The low word of GetQueueStatus reports that posted messages are waiting.
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) & 0xFFFF, QS_POSTMESSAGE);
    MSG m;
    std::vector<UINT> got;
    while (GetMessage(&m, nullptr, 0, 0)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // WM_QUIT passes any range filter.
    PostQuitMessage(4);
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(WmTest, TranslateMessageMakesCharacters) {
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Log().Clear();
    Log().Only = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP};
    struct Case {
        unsigned Shift;
        UINT Vk;
        bool Sys;
        Char Ch;
    } cases[] = {
        {0, 'Q', false, u'q'},      {dsShift, 'Q', false, u'Q'}, {dsShift, '1', false, u'!'},
        {dsCtrl, 'C', false, 0x03}, {0, VK_RETURN, false, u'\r'}, {0, VK_OEM_PERIOD, false, u'.'},
        {dsAlt, 'F', true, u'f'},   {0, VK_LEFT, false, 0},       {0, VK_BACK, false, 0x08},
    };
    for (auto& k : cases) {
        Log().Clear();
        // Modifiers go down before the key and come up after it in reverse order, as they would
        // from a keyboard.
        if (k.Shift & dsCtrl) WinInputKey(VK_CONTROL, true);
        if (k.Shift & dsAlt) WinInputKey(VK_MENU, true);
        if (k.Shift & dsShift) WinInputKey(VK_SHIFT, true);
        WinInputKey(k.Vk, true);
        WinInputKey(k.Vk, false);
        if (k.Shift & dsShift) WinInputKey(VK_SHIFT, false);
        if (k.Shift & dsAlt) WinInputKey(VK_MENU, false);
        if (k.Shift & dsCtrl) WinInputKey(VK_CONTROL, false);
        Pump();
        // Alt+F yields WM_SYSKEYDOWN and WM_SYSCHAR, Ctrl+C yields the control code 0x03, and
        // VK_LEFT yields no character. The count adds both kinds of character message, so the
        // check holds whichever kind a case produces.
        UINT charMsg = k.Sys ? WM_SYSCHAR : WM_CHAR;
        int chars = Log().Count(h, WM_CHAR) + Log().Count(h, WM_SYSCHAR);
        EXPECT_EQ(chars, k.Ch ? 1 : 0) << k.Vk;
        for (auto& e : Log().Entries) {
            if (e.Msg == charMsg) {
                EXPECT_EQ(e.W, WPARAM(k.Ch)) << k.Vk;
            }
            if ((e.Msg == WM_KEYDOWN || e.Msg == WM_SYSKEYDOWN) && e.W == k.Vk) {
                EXPECT_EQ(e.Msg, k.Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) << k.Vk;
            }
        }
    }
    // Text that no key produces.
    Log().Clear();
    // Text injected directly arrives as WM_CHAR carrying the code unit 0xE9, without any key
    // messages.
    WinInputText(u"\u00e9");
    Pump();
    ASSERT_EQ(Log().Count(h, WM_CHAR), 1);
    EXPECT_EQ(Log().For(h).back().W, WPARAM(0xE9));
}

TEST_F(WmTest, SendMessageIsDirectAndReentrant) {
    HWND h = Top(WS_POPUP);
    int depth = 0, maxDepth = 0;
    Handler() = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_USER) return false;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Each level sends to itself with wp one lower and adds 1 to the result. Starting with wp
        // 4 this nests 5 levels deep and returns 5.
        r = wp == 0 ? 1 : SendMessage(w, WM_USER, wp - 1, 0) + 1;
        --depth;
        return true;
    };
    EXPECT_EQ(SendMessage(h, WM_USER, 4, 0), 5);
    EXPECT_EQ(maxDepth, 5);
    // Sending to a handle that names no window returns 0.
    EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(0x1230000), WM_USER, 0, 0), 0);
}

TEST_F(WmTest, OtherThreadsPostAndWakeTheLoop) {
    HWND h = Top(WS_POPUP);
    DWORD ui = GetWindowThreadProcessId(h, nullptr);
    EXPECT_EQ(ui, GetWindowManagerThreadId());
    LRESULT sendResult = -1;
    std::atomic<bool> go{false};
    std::thread t([&] {
        while (!go) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the loop is waiting by now
        // A send from a thread other than the window's thread returns 0 and is not delivered.
        sendResult = SendMessage(h, WM_USER, 0, 0); // not marshalled: rejected
        for (int i = 0; i < 100; ++i) PostMessage(h, WM_USER + 1, WPARAM(i), 0);
        PostThreadMessage(ui, WM_USER + 2, 0, 0);
    });
    go = true;
    MSG m;
    std::vector<WPARAM> order;
    bool threadMsg = false;
    // The loop stops at the thread message, which has a null hwnd. It was posted after the 100
    // window posts, so they must all have been retrieved already, in order.
    while (!threadMsg && GetMessage(&m, nullptr, 0, 0)) {
        if (m.message == WM_USER + 1) order.push_back(m.wParam);
        if (m.message == WM_USER + 2) threadMsg = !m.hwnd;
    }
    t.join();
    EXPECT_EQ(sendResult, 0);
    ASSERT_EQ(order.size(), 100u);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(threadMsg);
    // Posting to thread id ui + 1 fails.
    EXPECT_FALSE(PostThreadMessage(ui + 1, WM_USER, 0, 0));
}

TEST_F(WmTest, WakeHandlerRunsWhenTheQueueIsWoken) {
    // calls is static so that the lambda needs no capture. It is reset here because a static keeps
    // its value from one run to the next.
    static int calls = 0;
    calls = 0;
    SetMessageQueueWakeHandler([] { ++calls; });
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WakeMessageQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PostThreadMessage(GetWindowManagerThreadId(), WM_USER, 0, 0);
    });
    MSG m;
    // WakeMessageQueue runs the handler but gives GetMessage no message, so GetMessage keeps
    // waiting until the posted WM_USER arrives. Across the wake and the post, the handler is
    // expected to run once.
    GetMessage(&m, nullptr, 0, 0);
    t.join();
    // The handler is cleared so that later tests do not call it.
    SetMessageQueueWakeHandler(nullptr);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(calls, 1);
}

TEST_F(WmTest, QueuedThreadWorkRunsFromTheMessageLoop) {
    HWND h = Top(WS_POPUP);
    bool ran = false;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The queued work runs inside GetMessage without being returned as a message. The loop
        // below waits for the post so that the work has surely run before the check.
        TThread::Queue(nullptr, TThreadMethod([&] { ran = true; }));
        PostMessage(h, WM_USER, 0, 0);
    });
    MSG m;
    GetMessage(&m, nullptr, 0, 0); // woken by the queued work, then the post
    while (m.message != WM_USER) GetMessage(&m, nullptr, 0, 0);
    t.join();
    EXPECT_TRUE(ran);
}
