/*
 * Exercises the thread class. It covers creation in the suspended state, Start and Resume,
 * Terminate, which Execute must poll through Terminated, and WaitFor returning the value set by
 * SetReturnValue. Exceptions escaping Execute are kept as FatalException. Synchronize and Queue
 * send work to the main thread, which runs it only inside WaitFor or CheckSynchronize;
 * WakeMainThread is called to announce it. TLambdaThread runs a test's lambda as Execute and
 * exposes the protected calls, while PumpUntil stands in for the main message loop. Every test
 * body runs on the thread whose id is MainThreadID.
 */
#include "rtl/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace {
// A thread whose body is a lambda, so each test states what it does.
class TLambdaThread : public TThread {
public:
    // The body receives the thread itself so it can poll Terminated and reach the protected calls.
    std::function<void(TLambdaThread*)> Body;
    explicit TLambdaThread(std::function<void(TLambdaThread*)> body) : Body(std::move(body)) {}
    // A started thread that does not free itself is stopped and joined here. Otherwise a failing
    // test could destroy the lambda's captured locals while its thread still runs.
    ~TLambdaThread() override {
        if (Started() && !FreeOnTerminate()) {
            Terminate();
            WaitFor();
        }
    }
    using TThread::Queue;
    using TThread::SetReturnValue;
    using TThread::Synchronize;

protected:
    void Execute() override { Body(this); }
};

// Runs the main thread's queue until Done or a deadline, as a message loop would.
void PumpUntil(const std::function<bool()>& Done) {
    // The deadline keeps a lost wake-up from hanging the test. Each pass runs whatever work has
    // been queued.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done() && std::chrono::steady_clock::now() < end) CheckSynchronize(10);
}
} // namespace

TEST(TThreadTest, RunsExecuteOnItsOwnThreadUntilTerminated) {
    std::atomic<int> loops{0};
    TLambdaThread t([&](TLambdaThread* self) {
        while (!self->Terminated()) {
            ++loops;
            Sleep(1);
        }
        self->SetReturnValue(42);
    });
    // A new thread starts suspended. Resume starts it, and a second Resume on a running thread
    // does nothing.
    EXPECT_TRUE(t.Suspended());
    t.Resume(); // what the platform's suspended threads are started with
    EXPECT_FALSE(t.Suspended());
    t.Resume(); // already running: nothing
    EXPECT_NE(t.ThreadID(), 0u);
    EXPECT_NE(t.ThreadID(), MainThreadID);
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
    while (loops < 3) Sleep(1);
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 42);
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(t.FatalException(), nullptr);
    // A thread runs only once: Start on a finished thread raises EThread.
    EXPECT_THROW(t.Start(), EThread);
}

TEST(TThreadTest, ExceptionsInExecuteBecomeFatalException) {
    TLambdaThread t([](TLambdaThread*) { throw EConvertError(u"bad value"); });
    t.Start();
    t.WaitFor();
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_TRUE(t.FatalException()->Is<EConvertError>());
    EXPECT_EQ(t.FatalException()->Message(), u"bad value");

    // A thrown value that is not an exception class still leaves a FatalException object.
    TLambdaThread other([](TLambdaThread*) { throw 7; });
    other.Start();
    other.WaitFor();
    ASSERT_NE(other.FatalException(), nullptr);
}

TEST(TThreadTest, SynchronizeRunsOnTheMainThreadWhileWaitForServesIt) {
    DWORD ranOn = 0;
    bool raisedBack = false;
    int terminateCalls = 0;
    DWORD terminateOn = 0;
    // Synchronize blocks the worker until the main thread has run the method. Here the main thread
    // is inside WaitFor, which must serve those calls. An exception raised by the method is raised
    // again on the worker.
    TLambdaThread t([&](TLambdaThread* self) {
        self->Synchronize(TThreadMethod([&] { ranOn = GetCurrentThreadId(); }));
        try {
            self->Synchronize(TThreadMethod([] { throw EAbort(u"from main"); }));
        } catch (const EAbort& e) {
            raisedBack = e.Message() == u"from main" && GetCurrentThreadId() != MainThreadID;
        }
    });
    // OnTerminate must run exactly once, on the main thread, with the thread as sender.
    t.OnTerminate = [&](TObject* sender) {
        EXPECT_EQ(sender, &t);
        ++terminateCalls;
        terminateOn = GetCurrentThreadId();
    };
    t.Start();
    t.WaitFor(); // would deadlock if it did not run the synchronized calls
    EXPECT_EQ(ranOn, MainThreadID);
    EXPECT_TRUE(raisedBack);
    EXPECT_EQ(terminateCalls, 1);
    EXPECT_EQ(terminateOn, MainThreadID);

    // On the main thread both run at once.
    int direct = 0;
    // On the main thread the static forms, given no thread, run at once, so direct reaches 2
    // without any pumping.
    TThread::Synchronize(nullptr, TThreadMethod([&] { ++direct; }));
    TThread::Queue(nullptr, TThreadMethod([&] { ++direct; }));
    EXPECT_EQ(direct, 2);
}

TEST(TThreadTest, QueueWakesTheMainThreadAndRunsInOrder) {
    std::atomic<int> wakes{0};
    TObject* wakeSender = nullptr;
    // WakeMainThread is called once per Queue call, with the queuing thread as sender, so three
    // calls mean three wakes.
    WakeMainThread = [&](TObject* sender) {
        wakeSender = sender;
        ++wakes;
    };
    std::vector<int> order;
    std::atomic<bool> queued{false};
    TLambdaThread t([&](TLambdaThread* self) {
        // i is captured by value so each entry records its own index, and order then shows the
        // queue runs first in, first out.
        for (int i = 0; i < 3; ++i) self->Queue(TThreadMethod([&order, i] { order.push_back(i); }));
        queued = true;
        EXPECT_THROW(CheckSynchronize(), EThread); // only the main thread runs the queue
    });
    t.Start();
    PumpUntil([&] { return queued && order.size() == 3; });
    t.WaitFor();
    // The hook is cleared before the locals it captures go out of scope.
    WakeMainThread = nullptr;
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(wakeSender, &t);
    EXPECT_FALSE(CheckSynchronize());
}

TEST(TThreadTest, QueuedWorkOfAFreedThreadIsDropped) {
    bool ran = false;
    {
        TLambdaThread t([&](TLambdaThread* self) { self->Queue(TThreadMethod([&] { ran = true; })); });
        t.Start();
        while (!t.Finished()) Sleep(1);
        // Removing the thread's queued entries before it is destroyed leaves nothing for the later
        // CheckSynchronize, so ran stays false.
        TThread::RemoveQueuedEvents(&t);
    }
    CheckSynchronize();
    EXPECT_FALSE(ran);
}

TEST(TThreadTest, FreeOnTerminateThreadsDeleteThemselves) {
    // The flag is static because a local class cannot refer to the enclosing function's automatic
    // variables.
    static std::atomic<bool> destroyed{false};
    struct TSelfFreeing : TThread {
        ~TSelfFreeing() override { destroyed = true; }
        void Execute() override { Sleep(1); }
    };
    auto* t = new TSelfFreeing;
    t->SetFreeOnTerminate(true);
    // WaitFor is refused for a thread that frees itself, even before it has started.
    EXPECT_THROW(t->WaitFor(), EThread);
    t->Start();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!destroyed && std::chrono::steady_clock::now() < end) Sleep(1);
    EXPECT_TRUE(destroyed);
}

TEST(TThreadTest, SleepWaitsAtLeastTheTimeAsked) {
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    // Only a lower bound is checked, since scheduling may make Sleep run long.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
