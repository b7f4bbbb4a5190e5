#include "rtl/Threads.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

IMPLEMENT_CLASS(TThread)

DWORD GetCurrentThreadId() {
    thread_local DWORD id = DWORD(::syscall(SYS_gettid));
    return id;
}

// Static initialisation runs on the thread that starts the process.
const DWORD MainThreadID = GetCurrentThreadId();

TNotifyEvent WakeMainThread;

void Sleep(DWORD Milliseconds) {
    timespec ts{time_t(Milliseconds / 1000), long(Milliseconds % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
struct SyncItem {
    TThreadMethod Method;
    TThread* Thread = nullptr;
    bool Synchronous = false;
    bool Done = false;
    std::exception_ptr Error;
};

// One lock and one condition for the queue and for thread ends: the main thread waiting in
// WaitFor must wake for either.
struct SyncState {
    std::mutex Lock;
    std::condition_variable Signal;
    std::deque<std::shared_ptr<SyncItem>> Items;
};
SyncState& Sync() {
    static SyncState* s = new SyncState; // never destroyed: threads may outlive static destruction
    return *s;
}

thread_local TThread* tCurrentThread = nullptr;

bool IsMainThread() { return GetCurrentThreadId() == MainThreadID; }

void Post(TThread* AThread, const std::shared_ptr<SyncItem>& Item) {
    {
        std::lock_guard g(Sync().Lock);
        Sync().Items.push_back(Item);
    }
    Sync().Signal.notify_all();
    if (WakeMainThread) WakeMainThread(AThread);
}
} // namespace

bool CheckSynchronize(Integer Timeout) {
    if (!IsMainThread())
        throw EThread(u"CheckSynchronize called from thread %d, which is NOT the main thread", {Integer(GetCurrentThreadId())});
    SyncState& s = Sync();
    std::deque<std::shared_ptr<SyncItem>> batch;
    {
        std::unique_lock g(s.Lock);
        if (s.Items.empty() && Timeout > 0)
            s.Signal.wait_for(g, std::chrono::milliseconds(Timeout), [&] { return !s.Items.empty(); });
        batch.swap(s.Items);
    }
    if (batch.empty()) return false;
    while (!batch.empty()) {
        std::shared_ptr<SyncItem> item = batch.front();
        batch.pop_front();
        if (item->Synchronous) {
            try {
                item->Method();
            } catch (...) {
                item->Error = std::current_exception(); // raised again in the waiting thread
            }
            {
                std::lock_guard g(s.Lock);
                item->Done = true;
            }
            s.Signal.notify_all();
        } else {
            try {
                item->Method();
            } catch (...) {
                // Keep what has not run yet, in order, ahead of anything queued since.
                std::lock_guard g(s.Lock);
                s.Items.insert(s.Items.begin(), batch.begin(), batch.end());
                throw;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TThread

// The hand-shake of Start lives apart from the thread object: a FreeOnTerminate thread may
// free itself before Start has returned.
struct StartState {
    std::mutex Lock;
    std::condition_variable Signal;
    DWORD Tid = 0;
};

struct TThread::TImpl {
    std::thread Thread;
};

TThread::TThread() : FImpl(std::make_unique<TImpl>()) {}

TThread::~TThread() {
    if (FStarted && FImpl->Thread.joinable()) {
        if (FImpl->Thread.get_id() == std::this_thread::get_id()) {
            FImpl->Thread.detach(); // a FreeOnTerminate thread freeing itself
        } else {
            Terminate();
            WaitFor();
        }
    }
    RemoveQueuedEvents(this);
}

TThread* TThread::CurrentThread() { return tCurrentThread; }

void TThread::Start() {
    if (FStarted) throw EThread(u"Cannot call Start on a running or finished thread");
    FStarted = true;
    auto state = std::make_shared<StartState>();
    std::unique_lock g(state->Lock);
    // The new thread cannot get past its first lock until the std::thread is stored here.
    FImpl->Thread = std::thread(&TThread::Run, this, state);
    // ThreadID is known once Start returns. From here on only the shared state is touched.
    state->Signal.wait(g, [&] { return state->Tid != 0; });
}

void TThread::Run(TThread* Self, std::shared_ptr<void> Handshake) {
    tCurrentThread = Self;
    auto* state = static_cast<StartState*>(Handshake.get());
    {
        std::lock_guard g(state->Lock);
        Self->FThreadID = GetCurrentThreadId();
        state->Tid = Self->FThreadID;
        state->Signal.notify_all(); // under the lock: Start may return (and the state go) after it
    }
    try {
        if (!Self->Terminated()) Self->Execute();
    } catch (Exception& e) {
        Self->FFatalExceptionPtr = std::current_exception();
        Self->FFatalException = &e; // the object lives as long as the exception_ptr
    } catch (...) {
        Self->FFatalExceptionPtr = std::current_exception();
        Self->FOwnedFatal = std::make_unique<Exception>(u"Unknown exception in thread");
        Self->FFatalException = Self->FOwnedFatal.get();
    }
    try {
        Self->DoTerminate();
    } catch (...) {
        // OnTerminate's failure must not take the process down from a worker thread.
    }
    bool freeSelf = Self->FFreeOnTerminate;
    {
        std::lock_guard g(Sync().Lock);
        Self->FFinished.store(true, std::memory_order_release);
    }
    Sync().Signal.notify_all();
    tCurrentThread = nullptr;
    if (freeSelf) delete Self;
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize(this, TThreadMethod([this] { OnTerminate(this); }));
}

void TThread::Terminate() {
    FTerminated.store(true, std::memory_order_release);
    TerminatedSet();
}

Integer TThread::WaitFor() {
    if (FFreeOnTerminate) throw EThread(u"Cannot call WaitFor on a thread with FreeOnTerminate");
    if (!FStarted) throw EThread(u"Cannot call WaitFor on a thread that was not started");
    if (FImpl->Thread.joinable() && FImpl->Thread.get_id() == std::this_thread::get_id())
        throw EThread(u"Cannot call WaitFor on the thread itself");
    SyncState& s = Sync();
    if (IsMainThread()) {
        // The thread may be waiting in Synchronize for us: keep serving the queue.
        for (;;) {
            CheckSynchronize();
            std::unique_lock g(s.Lock);
            if (Finished()) break;
            s.Signal.wait(g, [&] { return Finished() || !s.Items.empty(); });
            if (Finished() && s.Items.empty()) break;
        }
    } else {
        std::unique_lock g(s.Lock);
        s.Signal.wait(g, [&] { return Finished(); });
    }
    if (FImpl->Thread.joinable()) FImpl->Thread.join();
    return FReturnValue;
}

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
    if (!Method) return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto item = std::make_shared<SyncItem>();
    item->Method = Method;
    item->Thread = AThread;
    item->Synchronous = true;
    Post(AThread, item);
    {
        std::unique_lock g(Sync().Lock);
        Sync().Signal.wait(g, [&] { return item->Done; });
    }
    if (item->Error) std::rethrow_exception(item->Error);
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method) {
    if (!Method) return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto item = std::make_shared<SyncItem>();
    item->Method = Method;
    item->Thread = AThread;
    Post(AThread, item);
}

void TThread::RemoveQueuedEvents(TThread* AThread) {
    std::lock_guard g(Sync().Lock);
    auto& items = Sync().Items;
    for (auto it = items.begin(); it != items.end();) {
        if ((*it)->Thread == AThread && !(*it)->Synchronous) it = items.erase(it);
        else ++it;
    }
}
