// The timer pool, its items, the controls' timer and the high-resolution timer.

#include "core/QOZClass.h"
#include "vcl/Forms.h"

#include <condition_variable>
#include <mutex>
#include <thread>

IMPLEMENT_CLASS(TQOZTimerItem)
IMPLEMENT_CLASS(TQOZTimerPool)
IMPLEMENT_CLASS(TQOZTimer)
IMPLEMENT_CLASS(TQOZHiTimer)

namespace {
const Char* const SNoTimers = u"Not enough timers available";

// Hands the exception being handled to the platform application.
void PassToApplication(TObject* Sender) {
    // Called only from catch blocks, so that the platform's HandleException sees the exception in
    // flight.
    if (Application) Application->HandleException(Sender);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Pool items.

TQOZTimerItem::TQOZTimerItem(TQOZTimerPool* AOwner, std::vector<TQOZTimerItem*>* AList, Word AIdent)
    : FIdent(AIdent), FList(AList), FOwner(AOwner) {
    // The list is the pool's vector, which the destructor removes this item from.
    if (!AOwner || !AList) throw EInvalidOperation(ClassName() + u": Invalid Owner or List");
    // The first hit value is one second measured in pool ticks, so a base of 10 gives 100;
    // SetInterval replaces it.
    FInternal = 1000 / AOwner->FInterval;
}

TQOZTimerItem::~TQOZTimerItem() {
    FEnabled = false;
    FOnTimer = nullptr;
    if (FList) std::erase(*FList, this);
}

void TQOZTimerItem::SetInterval(Word Value) {
    if (Value == FInterval) return;
    Word base = FOwner->FInterval;
    // A value that is not a multiple of the base is ignored. Zero passes this test and becomes the
    // base. With base 10, 45 is ignored and 50 gives a hit value of 5.
    if (Value % base != 0) return;
    if (Value == 0) Value = base;
    FInterval = Value;
    FInternal = Value / base;
    FCounter = 0;
}

void TQOZTimerItem::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    // A call count of zero means no calls are left, so enabling is refused.
    if (Value && FCallCount == 0) return;
    FEnabled = Value;
    FCounter = 0;
}

void TQOZTimerItem::SetCallCount(Integer Value) {
    if (Value == FCallCount) return;
    // Values below -1 become -1; the counter never reaches -1, so such an item runs until it is
    // disabled.
    if (Value < -1) Value = -1;
    FCallCount = Value;
    if (Value == 0) FEnabled = false;
}

void TQOZTimerItem::Timer() {
    if (!FEnabled) return;
    FCounter = FCounter == MaxInt ? 0 : FCounter + 1;
    // The item is disabled before the handler runs, so the last call's handler sees it disabled
    // and may enable it again; a call count of 3 gives three calls.
    if (FCounter == FCallCount) FEnabled = false;
    // The item's own handler comes first; otherwise the pool's event gets the identifier and the
    // count.
    if (FOnTimer) FOnTimer(FOwner);
    else if (FOwner->FOnTimerEvent) FOwner->FOnTimerEvent(FOwner, FIdent, FCounter);
}

// ---------------------------------------------------------------------------------------------
// The pool.

TQOZTimerPool::TQOZTimerPool(TComponent* AOwner) : TQOZCustomComponent(AOwner) {}

TQOZTimerPool::TQOZTimerPool(TComponent* AOwner, TQOZTimerInterval Interval) : TQOZCustomComponent(AOwner) {
    // A zero base becomes 1, which keeps the division in each item's constructor valid.
    FInterval = Interval ? Interval : 1;
}

TQOZTimerPool::~TQOZTimerPool() {
    ClearTimers();
    if (FHWND) DeallocateHWnd(FHWND);
    FHWND = nullptr;
}

void TQOZTimerPool::SetInterval(TQOZTimerInterval Value) {
    // Changes only while loading or designing, and only to values of 1 or more.
    if (!(ComponentState() * TComponentState{csLoading, csDesigning}).Empty() && Value >= 1) FInterval = Value;
}

Integer TQOZTimerPool::IndexOf(Word Ident) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->Ident() == Ident) return Integer(i);
    return -1;
}

TQOZTimerItem* TQOZTimerPool::GetTimer(Word Ident) const {
    Integer i = IndexOf(Ident);
    return i < 0 ? nullptr : FList[i];
}

Integer TQOZTimerPool::ActiveTimers() const {
    Integer n = 0;
    for (auto* item : FList)
        if (item->Enabled()) ++n;
    return n;
}

Integer TQOZTimerPool::AddTimer(Word Ident, Word Interval, const TNotifyEvent& Proc) {
    // A duplicate identifier, or an interval that is not a whole multiple of the base of at least
    // one base, raises before anything is added.
    if (IndexOf(Ident) >= 0) throw Exception(u"List index out of bounds (%d)", {Integer(Ident)});
    if (Interval < FInterval || Interval % FInterval != 0)
        throw Exception(u"Interval not compatible with MinInterval property!");
    // The item is given the list so that its destructor can erase it.
    auto* item = new TQOZTimerItem(this, &FList, Ident);
    FList.push_back(item);
    item->SetInterval(Interval);
    item->SetOnTimer(Proc);
    // The main timer is restarted, and only runs if some item is enabled.
    UpdateMainTimer(true);
    return Integer(FList.size()) - 1;
}

Integer TQOZTimerPool::AddTimerExt(Word Ident, Word Interval, Integer CallCount, bool Enabled,
                                   const TNotifyEvent& Proc) {
    Integer index = AddTimer(Ident, Interval, Proc);
    FList[index]->SetCallCount(CallCount);
    FList[index]->SetEnabled(Enabled);
    return index;
}

void TQOZTimerPool::RemoveTimer(Word Ident) {
    // FUpdate keeps HandleTimers idle while an item is being removed.
    FUpdate = 1;
    Integer i = IndexOf(Ident);
    if (i >= 0) {
        TQOZTimerItem* item = FList[i];
        item->SetEnabled(false);
        item->SetOnTimer(nullptr);
        delete item;
        // The main timer stops once the last item is gone.
        if (FList.empty()) UpdateMainTimer(false);
    }
    FUpdate = 0;
}

void TQOZTimerPool::ClearTimers() {
    UpdateMainTimer(false);
    while (!FList.empty()) delete FList.back();
}

// Kills the pool window's timer and restarts it at the base interval only when activating with at
// least one enabled item. The window is made on first activation, and the tick count restarts at
// 1.
void TQOZTimerPool::UpdateMainTimer(bool Activate) {
    if (ComponentState().Contains(csDesigning)) return;
    if (!FHWND && Activate) FHWND = AllocateHWnd(TWndMethod(this, &TQOZTimerPool::WndProc));
    FActive = false;
    if (FHWND) KillTimer(FHWND, 1);
    if (Activate && ActiveTimers() > 0) {
        if (SetTimer(FHWND, 1, FInterval, nullptr) == 0) throw EOutOfResources(SNoTimers);
        FPCounter = 1;
        FActive = true;
    }
}

void TQOZTimerPool::WndProc(TMessage& Message) {
    if (Message.Msg != WM_TIMER) {
        Message.Result = DefWindowProc(FHWND, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // FFLag drops ticks that arrive while handlers still run, for example when a handler pumps
    // messages.
    if (FFLag) return;
    FFLag = true;
    try {
        HandleTimers();
    } catch (...) {
        // A failing handler must not silence every pooled timer of the program.
        FFLag = false;
        PassToApplication(this);
        return;
    }
    FFLag = false;
}

void TQOZTimerPool::HandleTimers() {
    if (FUpdate) return;
    // The size is read on every pass because a handler may add or remove items.
    for (size_t i = 0; i < FList.size(); ++i) {
        TQOZTimerItem* item = FList[i];
        // An item fires when the pool's tick count is a multiple of its hit value, so a hit value
        // of 5 fires on ticks 5, 10, 15.
        if (item->Enabled() && item->HitValue() > 0 && FPCounter % item->HitValue() == 0) item->Timer();
    }
    FPCounter = FPCounter == MaxInt ? 0 : FPCounter + 1;
}

// ---------------------------------------------------------------------------------------------
// The controls' timer.

TQOZTimer::TQOZTimer(Word AInterval, const TNotifyEvent& AOnTimer, bool AEnabled, bool AGlobal)
    : FGlobalTimer(AGlobal), FEnabled(AEnabled), FInterval(AInterval), FOnTimer(AOnTimer) {
    // The timer is set up at construction even when disabled, so the pool slot or private window
    // exists from the start.
    UpdateTimer();
}

TQOZTimer::~TQOZTimer() { RemoveTimer(); }

void TQOZTimer::UpdatePrivate() {
    if (!FTimer) return;
    KillTimer(FTimer, 1);
    // The private timer runs only when enabled and with a non-zero interval.
    if (FEnabled && FInterval > 0 && SetTimer(FTimer, 1, FInterval, nullptr) == 0) throw EOutOfResources(SNoTimers);
}

void TQOZTimer::UpdateTimer() {
    RemoveTimer();
    // A timer that is not global gets its own window and system timer, apart from the pool.
    if (!FGlobalTimer) {
        FTimer = AllocateHWnd(TWndMethod(this, &TQOZTimer::PrivateWndProc));
        UpdatePrivate();
        return;
    }
    // Rounded up to the pool's base in 32 bits, and kept within the largest interval that the
    // pool can hold.
    Cardinal interval = FInterval;
    // The interval is raised to the next multiple of the base, so 25 over a base of 10 becomes 20
    // + 10 = 30. Doing this in 32 bits keeps the sum from wrapping before the cap.
    if (interval % QOZ_DEFINTERVAL != 0) interval = interval / QOZ_DEFINTERVAL * QOZ_DEFINTERVAL + QOZ_DEFINTERVAL;
    if (interval > 65535) interval = 65535 / QOZ_DEFINTERVAL * QOZ_DEFINTERVAL;
    FTimerID = QOZApplication->AddTimer(Word(interval), TNotifyEvent(this, &TQOZTimer::Timer));
    if (FTimerID == 0) throw EOutOfResources(SNoTimers);
    // The pool item's enabled state is made to follow this timer's own flag.
    if (auto* item = QOZApplication->GetTimer(FTimerID)) item->SetEnabled(FEnabled);
}

void TQOZTimer::RemoveTimer() {
    if (FGlobalTimer) {
        // QOZApplicationExists is tested so that teardown after the application is freed does not
        // build a new one.
        if (FTimerID && QOZApplicationExists()) {
            if (auto* item = QOZApplication->GetTimer(FTimerID)) {
                item->SetEnabled(false);
                item->SetOnTimer(nullptr);
            }
            QOZApplication->RemoveTimer(FTimerID);
        }
        FTimerID = 0;
    }
    if (FTimer) {
        KillTimer(FTimer, 1);
        DeallocateHWnd(FTimer);
        FTimer = nullptr;
    }
}

void TQOZTimer::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    if (FGlobalTimer) {
        // With no slot, the flag is only stored.
        if (auto* item = FTimerID ? QOZApplication->GetTimer(FTimerID) : nullptr) item->SetEnabled(Value);
    } else {
        UpdatePrivate();
    }
}

void TQOZTimer::SetInterval(Word Value) {
    if (FInterval == Value) return;
    FInterval = Value;
    if (FGlobalTimer) {
        // The pool item ignores values that are not multiples of its base, while the private timer
        // restarts with any value.
        if (auto* item = FTimerID ? QOZApplication->GetTimer(FTimerID) : nullptr) item->SetInterval(Value);
    } else {
        UpdatePrivate();
    }
}

void TQOZTimer::SetGlobal(bool Value) {
    if (FGlobalTimer == Value) return;
    // Removed under the old mode, then rebuilt under the new one.
    RemoveTimer();
    FGlobalTimer = Value;
    UpdateTimer();
}

void TQOZTimer::Timer(TObject*) {
    if (FOnTimer) FOnTimer(this);
}

void TQOZTimer::PrivateWndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        try {
            Timer(this);
        } catch (...) {
            // Exceptions go to the application so that none leave the window procedure.
            PassToApplication(this);
        }
        return;
    }
    Message.Result = DefWindowProc(FTimer, Message.Msg, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------------------------------------
// The high-resolution timer's worker: it waits on a stop signal rather than sleeping blindly,
// hands synchronised ticks to the user-interface thread without blocking it, and is joined
// whenever the timer stops, so no tick reaches a timer that is gone.

struct TQOZHiTimer::TWorker {
    // State shared by the worker thread and queued calls. A shared_ptr holds it, so a call queued
    // before the worker is destroyed still finds a valid mutex and flags.
    struct TShared {
        std::mutex M;
        std::condition_variable CV;
        bool Stop = false;
        bool Pending = false;
    };
    std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
    std::thread Thread;

    void Run(TQOZHiTimer* Timer, Cardinal Interval) {
        auto sh = Shared;
        for (;;) {
            {
                std::unique_lock lk(sh->M);
                // Waits one interval unless Stop is set, and returns as soon as it is.
                if (sh->CV.wait_for(lk, std::chrono::milliseconds(Interval), [&] { return sh->Stop; })) return;
            }
            // FEnabled is read on every pass; a disabled timer keeps its thread but skips the
            // tick.
            if (!Timer->FEnabled.load()) continue;
            if (Timer->FSynchronize.load()) {
                {
                    std::lock_guard lk(sh->M);
                    if (sh->Stop) return;
                    // Pending marks a queued tick that has not run yet; the worker waits on it, so
                    // at most one tick is queued at a time.
                    sh->Pending = true;
                }
                TThread::Queue(nullptr, TThreadMethod([sh, Timer] {
                    bool run;
                    {
                        std::lock_guard lk(sh->M);
                        // Checked under the lock, so a tick queued before a stop is dropped.
                        run = !sh->Stop;
                    }
                    if (run) {
                        try {
                            Timer->Timer();
                        } catch (...) {
                            PassToApplication(nullptr);
                        }
                    }
                    std::lock_guard lk(sh->M);
                    sh->Pending = false;
                    sh->CV.notify_all();
                }));
                std::unique_lock lk(sh->M);
                // Waits until the user-interface thread has run the tick or a stop is asked for,
                // so ticks do not pile up while that thread is busy.
                sh->CV.wait(lk, [&] { return sh->Stop || !sh->Pending; });
                if (sh->Stop) return;
            } else {
                // Without synchronising, the handler runs on the worker thread.
                Timer->Timer();
            }
        }
    }

    // Sets Stop and wakes every wait, including one on a pending tick, then joins the thread.
    void Stop() {
        {
            std::lock_guard lk(Shared->M);
            Shared->Stop = true;
        }
        Shared->CV.notify_all();
        if (Thread.joinable()) Thread.join();
    }
};

TQOZHiTimer::TQOZHiTimer(TComponent* AOwner) : TQOZHiTimer(AOwner, 1000) {}

TQOZHiTimer::TQOZHiTimer(TComponent* AOwner, Cardinal AInterval) : TQOZCustomComponent(AOwner) {
    timeGetDevCaps(&FTimerCaps, sizeof FTimerCaps);
    // Raises the system timer resolution to its minimum for this object's life; the destructor
    // ends the same period.
    timeBeginPeriod(FTimerCaps.wPeriodMin);
    FInterval = AInterval & 0xFFFF;
}

TQOZHiTimer::~TQOZHiTimer() {
    FOnTimer = nullptr;
    // FDestroying makes UpdateTimer only tear down the worker and the event.
    FDestroying = true;
    UpdateTimer();
    timeEndPeriod(FTimerCaps.wPeriodMin);
    FEnabled = false;
    if (FWindowHandle) DeallocateHWnd(FWindowHandle);
    FWindowHandle = nullptr;
}

void TQOZHiTimer::StopWorker() {
    if (!FThread) return;
    FThread->Stop();
    FThread.reset();
}

void TQOZHiTimer::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    UpdateTimer();
}

void TQOZHiTimer::SetUseThread(bool Value) {
    if (FUseThread == Value) return;
    FUseThread = Value;
    UpdateTimer();
}

void TQOZHiTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    UpdateTimer();
}

void TQOZHiTimer::SetThreadPriority(TThreadPriority Value) {
    if (FThreadPriority == Value) return;
    FThreadPriority = Value;
    if (FUseThread) UpdateTimer();
}

void TQOZHiTimer::SetInterval(Cardinal Value) {
    if (FInterval == Value) return;
    // The value is clamped into the device's range: anything below the minimum rises to it.
    if (Value < FTimerCaps.wPeriodMin) Value = FTimerCaps.wPeriodMin;
    if (Value > FTimerCaps.wPeriodMax) Value = FTimerCaps.wPeriodMax;
    FInterval = Value;
    UpdateTimer();
}

Cardinal TQOZHiTimer::GetInteger(int Index) const {
    // Index 0 gives the maximum period, 1 the minimum, and any other index zero.
    if (Index == 0) return FTimerCaps.wPeriodMax;
    if (Index == 1) return FTimerCaps.wPeriodMin;
    return 0;
}

void TQOZHiTimer::Timer() {
    if (FOnTimer) FOnTimer(this);
}

void TQOZHiTimer::TimeCallback(UINT uTimerID, UINT, DWORD_PTR dwUser, DWORD_PTR, DWORD_PTR) {
    // Runs on the multimedia timer's thread and posts to the window, so the handler runs on the
    // window's thread; the timer ID in WParam lets WndProc ignore stale ticks.
    PostMessage(reinterpret_cast<HWND>(dwUser), WM_TIMER, uTimerID, 0);
}

void TQOZHiTimer::UpdateTimer() {
    if (ComponentState().Contains(csDesigning)) return;
    // The worker and the multimedia event are torn down first; then at most one mechanism is set
    // up.
    StopWorker();
    if (FTimerID) {
        timeKillEvent(FTimerID);
        FTimerID = 0;
    }
    if (FDestroying) return;
    if (FUseThread) {
        if (FWindowHandle) DeallocateHWnd(FWindowHandle);
        FWindowHandle = nullptr;
        // The thread starts only when the timer is enabled and has a handler.
        if (FEnabled && FOnTimer) {
            FThread = std::make_unique<TWorker>();
            Cardinal interval = FInterval & 0xFFFF;
            TWorker* w = FThread.get();
            w->Thread = std::thread([w, this, interval] { w->Run(this, interval); });
        }
        return;
    }
    if (!FWindowHandle) FWindowHandle = AllocateHWnd(TWndMethod(this, &TQOZHiTimer::WndProc));
    if (FInterval != 0 && FEnabled && FOnTimer) {
        FTimerID = timeSetEvent(FInterval, FInterval, &TQOZHiTimer::TimeCallback,
                                reinterpret_cast<DWORD_PTR>(FWindowHandle), TIME_PERIODIC);
        // The reentry flag is reset for the new event.
        FInternalFlag = false;
        if (FTimerID == 0) throw EOutOfResources(SNoTimers);
    }
}

void TQOZHiTimer::WndProc(TMessage& Message) {
    // Only WM_TIMER from the current event is handled; ticks posted by a killed event fall to the
    // default procedure.
    if (Message.Msg == WM_TIMER && FTimerID != 0 && Message.WParam == FTimerID) {
        // Ticks are skipped while the handler is still running.
        if (FInternalFlag) return;
        FInternalFlag = true;
        try {
            Timer();
        } catch (...) {
            PassToApplication(this);
            return;
        }
        FInternalFlag = false;
        Message.Result = 0;
        return;
    }
    Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}
