#pragma once
// Threads with the platform's TThread shape, and the process-wide queue through which worker
// threads hand work to the user-interface (main) thread: Synchronize waits for it, Queue does not.
// The main thread runs queued work in CheckSynchronize; WakeMainThread tells its message loop
// that there is some.

#include "rtl/Exceptions.h"

#include <atomic>
#include <exception>
#include <memory>

class TThread;
using TThreadMethod = TEvent<>;

// Kept for the platform's interface; threads here all run at the system's normal priority,
// which an unprivileged process cannot raise.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The id of the thread that started the process, and of the calling thread (kernel ids).
extern const DWORD MainThreadID;
DWORD GetCurrentThreadId();
void Sleep(DWORD Milliseconds);

// Called (from the queuing thread, Sender the TThread or null) whenever work is queued for the
// main thread. Set it once, before threads start.
extern TNotifyEvent WakeMainThread;

// Runs the work queued for the main thread; true when it ran any. Timeout (ms) waits for work
// to arrive when there is none. Only the main thread may call it (EThread otherwise).
// An exception from queued (asynchronous) work propagates from here, the rest stays queued.
bool CheckSynchronize(Integer Timeout = 0);

class TThread : public TObject {
    DECLARE_CLASS(TThread, TObject)
public:
    // Threads are created suspended: Start runs Execute on a new thread.
    TThread();
    // Terminates and waits for a thread still running. A descendant whose Execute uses its own
    // members should do the same in its own destructor, before those members go.
    ~TThread() override;

    void Start(); // EThread "Cannot call Start on a running or finished thread"
    void Terminate();
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    bool Started() const { return FStarted; }
    // A thread is suspended until it starts; Resume starts it (and does nothing afterwards).
    bool Suspended() const { return !FStarted; }
    void Resume() {
        if (!FStarted) Start();
    }
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority Value) { FPriority = Value; }
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // Waits until Execute has returned and OnTerminate has run; on the main thread it keeps
    // running synchronized work meanwhile. Returns ReturnValue.
    Integer WaitFor();

    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
    Integer ReturnValue() const { return FReturnValue; }
    DWORD ThreadID() const { return FThreadID; }
    // The exception that ended Execute, or null. Owned by the thread.
    Exception* FatalException() const { return FFatalException; }

    // Runs on the main thread after Execute (Sender: the thread).
    TNotifyEvent OnTerminate;

    static TThread* CurrentThread(); // null outside TThread threads
    // Runs Method on the main thread and waits; on the main thread it runs at once. An exception
    // raised by Method is raised again in the calling thread.
    static void Synchronize(TThread* AThread, const TThreadMethod& Method);
    // Queues Method for the main thread and returns; on the main thread it runs at once.
    static void Queue(TThread* AThread, const TThreadMethod& Method);
    // Drops work that AThread queued and that has not run yet.
    static void RemoveQueuedEvents(TThread* AThread);

protected:
    virtual void Execute() = 0;
    virtual void DoTerminate();
    virtual void TerminatedSet() {}
    void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
    void Queue(const TThreadMethod& Method) { Queue(this, Method); }
    void SetReturnValue(Integer Value) { FReturnValue = Value; }

private:
    struct TImpl;
    static void Run(TThread* Self, std::shared_ptr<void> Handshake);
    std::unique_ptr<TImpl> FImpl;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    bool FStarted = false;
    bool FFreeOnTerminate = false;
    Integer FReturnValue = 0;
    TThreadPriority FPriority = tpNormal;
    DWORD FThreadID = 0;
    Exception* FFatalException = nullptr;
    std::exception_ptr FFatalExceptionPtr; // keeps FFatalException alive when it was thrown
    std::unique_ptr<Exception> FOwnedFatal; // for throws that were not Exceptions
};
