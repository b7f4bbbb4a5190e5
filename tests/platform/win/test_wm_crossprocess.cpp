// WM_COPYDATA between two real processes: the child sends to a window of the parent through the
// handle value alone, as a later program instance does with the handle it read from shared memory.

#include "backend/Headless.h"
#include "win/Windows.h"
#include "rtl/Threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct TReceived {
    std::string Data;
    ULONG_PTR Id = 0;
    DWORD Thread = 0;
    int Count = 0;
} gReceived;

LRESULT ReceiverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
        gReceived.Data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        gReceived.Id = cds->dwData;
        gReceived.Thread = GetCurrentThreadId();
        ++gReceived.Count;
        return 77;
    }
    if (msg == WM_USER + 5) return LRESULT(wp + lp);
    return DefWindowProc(h, msg, wp, lp);
}

HWND MakeReceiver() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ReceiverProc;
    wc.lpszClassName = u"QOZCrossProcessReceiver";
    RegisterClassEx(&wc);
    return CreateWindowEx(0, u"QOZCrossProcessReceiver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                          nullptr);
}

// Runs this test program again as the sender and pumps messages until it ends.
int RunChild(const std::string& test, HWND target, HWND gone) {
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=CrossProcessChild." + test;
    std::string targetEnv = "QOZ_XPROC_TARGET=" + std::to_string(std::uintptr_t(target));
    std::string goneEnv = "QOZ_XPROC_GONE=" + std::to_string(std::uintptr_t(gone));
    char* argv[] = {self.data(), const_cast<char*>("--gtest_also_run_disabled_tests"), filter.data(), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(targetEnv.data());
    env.push_back(goneEnv.data());
    env.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(CrossProcess, CopyDataReachesTheOtherProcessOnItsInterfaceThread) {
    THeadlessBackend backend;
    HWND target = MakeReceiver();
    ASSERT_NE(target, nullptr);
    HWND gone = MakeReceiver();
    DestroyWindow(gone); // its handle names no window any more
    gReceived = {};
    EXPECT_EQ(RunChild("DISABLED_Sender", target, gone), 0);
    EXPECT_EQ(gReceived.Count, 1);
    EXPECT_EQ(gReceived.Data, std::string("hello\0world", 11));
    EXPECT_EQ(gReceived.Id, ULONG_PTR(42));
    EXPECT_EQ(gReceived.Thread, GetCurrentThreadId());
    DestroyWindow(target);
}

// The sender side, run only as the child of the test above.
TEST(CrossProcessChild, DISABLED_Sender) {
    const char* t = getenv("QOZ_XPROC_TARGET");
    const char* g = getenv("QOZ_XPROC_GONE");
    ASSERT_TRUE(t && g);
    HWND target = reinterpret_cast<HWND>(std::uintptr_t(std::stoull(t)));
    HWND gone = reinterpret_cast<HWND>(std::uintptr_t(std::stoull(g)));
    THeadlessBackend backend;
    HWND mine = MakeReceiver();
    // Handles of the two processes never coincide: each carries its process's tag.
    EXPECT_NE(std::uintptr_t(mine) >> 24, std::uintptr_t(target) >> 24);

    EXPECT_TRUE(IsWindow(target));
    const char payload[] = "hello\0world";
    COPYDATASTRUCT cds{42, 11, const_cast<char*>(payload)};
    EXPECT_EQ(SendMessage(target, WM_COPYDATA, WPARAM(mine), reinterpret_cast<LPARAM>(&cds)), 77);
    EXPECT_EQ(SendMessage(target, WM_USER + 5, 40, 2), 42);

    // A window that is gone: no answer, and the caller can tell.
    EXPECT_FALSE(IsWindow(gone));
    SetLastError(0);
    EXPECT_EQ(SendMessage(gone, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Messages whose parameters are pointers do not cross.
    EXPECT_EQ(SendMessage(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), 0);
    DestroyWindow(mine);
}

} // namespace
