/*
 * Lets components intercept a control's messages by replacing its WindowProc. Hook components
 * attach to a control through one TCtlHook per control, kept in a process-wide TQOZHookList
 * created on first activation. A TCtlHook runs the attached components' before-handlers, then the
 * control's previous procedure, then the after-handlers. The hook list also owns a utility window
 * whose messages free an emptied TCtlHook or reinstall one. TQOZWndProcComponent instead
 * subclasses its owner directly, either through WindowProc or, for an MDI parent form, through its
 * client window's procedure.
 */
#include "core/QOZHookComponent.h"

#include "core/QOZDebugUnit.h"
#include "vcl/Forms.h"

#include <algorithm>

IMPLEMENT_CLASS(TQOZCustomHookComponent)
IMPLEMENT_CLASS(TQOZHookComponent)
IMPLEMENT_CLASS(TQOZWndProcComponent)

namespace {
// Message codes handled by TQOZHookList::WndProc; the message's LParam carries the TCtlHook
// concerned.
constexpr UINT QOZ_HOOK_RELEASE = 0x473;
constexpr UINT QOZ_HOOK_RECREATE = 0x474;
} // namespace

// One per hooked control: runs the attached components around the control's own procedure.
class TCtlHook : public TObject {
public:
    explicit TCtlHook(TControl* AControl) : FControl(AControl) {}
    // FDestroying is set first, so a message arriving during teardown skips the before-handlers.
    // The handlers are dropped before the control's procedure is restored.
    ~TCtlHook() override {
        FDestroying = true;
        FHooks.clear();
        if (FOldWndProc && FControl) FControl->WindowProc = FOldWndProc;
    }
    // Only the first hook saves and replaces WindowProc, and later hooks are just appended. The
    // saved procedure is therefore the one the control had before any hook.
    void AddHook(TQOZCustomHookComponent* Hook) {
        FHooks.push_back(Hook);
        if (!FOldWndProc) {
            FOldWndProc = FControl->WindowProc;
            FControl->WindowProc = TWndMethod(this, &TCtlHook::HookWndProc);
        }
    }
    // std::erase removes every occurrence of Hook. Once the last hook is gone the control's own
    // procedure is restored, but the TCtlHook stays in the hook list.
    void RemoveHook(TQOZCustomHookComponent* Hook) {
        std::erase(FHooks, Hook);
        if (FHooks.empty() && FOldWndProc) {
            if (FControl) FControl->WindowProc = FOldWndProc;
            FOldWndProc = nullptr;
        }
    }
    // Takes whatever WindowProc is current as the previous procedure and installs itself on top of
    // it.
    void RecreateHook() {
        FOldWndProc = FControl->WindowProc;
        FControl->WindowProc = TWndMethod(this, &TCtlHook::HookWndProc);
    }
    void HookWndProc(TMessage& Message) {
        bool handled = false;
        // A handler may detach a hook (its own or another): the index is checked against the
        // current count on every step.
        if (Message.Msg != WM_QUIT && !FDestroying) {
            // Handlers run newest first. Handled from a before-handler skips the old procedure,
            // while the after-handlers still run with Handled reset and stop at the first one that
            // sets it.
            for (int i = int(FHooks.size()) - 1; i >= 0 && !handled; --i) {
                if (i >= int(FHooks.size())) continue;
                FHooks[i]->TriggerBeforeProcessEvent(Message, handled);
            }
        }
        // WM_QUIT and teardown skip only the before-handlers; the message still reaches the old
        // procedure.
        if (!handled && FOldWndProc) FOldWndProc(Message);
        handled = false;
        for (int i = int(FHooks.size()) - 1; i >= 0 && !handled; --i) {
            if (i >= int(FHooks.size())) continue;
            FHooks[i]->TriggerAfterProcessEvent(Message, handled);
        }
    }
    TControl* Control() const { return FControl; }
    bool Empty() const { return FHooks.empty(); }

private:
    // These pointers are not owned and are kept in attach order.
    std::vector<TQOZCustomHookComponent*> FHooks;
    TControl* FControl;
    TWndMethod FOldWndProc;
    bool FDestroying = false;
};

class TQOZHookList : public TObject {
public:
    // The window created here delivers its messages to WndProc below.
    TQOZHookList() { FHandle = AllocateHWnd(TWndMethod(this, &TQOZHookList::WndProc)); }
    ~TQOZHookList() override {
        // Deleting each TCtlHook restores its control's procedure if the control is still hooked.
        for (auto* h : FCtlHooks) delete h;
        FCtlHooks.clear();
        if (FHandle) DeallocateHWnd(FHandle);
    }
    TCtlHook* GetCtlHook(TControl* Control) const {
        for (auto* h : FCtlHooks)
            if (h->Control() == Control) return h;
        return nullptr;
    }
    TCtlHook* Add(TControl* Control) {
        auto* h = new TCtlHook(Control);
        FCtlHooks.push_back(h);
        return h;
    }
    HWND Handle() const { return FHandle; }
    void WndProc(TMessage& Message);

private:
    std::vector<TCtlHook*> FCtlHooks;
    HWND FHandle = nullptr;
};

namespace {
// Null until the first activation, and null again after finalization or after the last TCtlHook is
// released.
TQOZHookList* HookList = nullptr;
}

TQOZHookList* QOZHookList() { return HookList; }
HWND QOZHookListHandle() { return HookList ? HookList->Handle() : nullptr; }

void QOZHookListFinalize() {
    try {
        // A failure during teardown is written to debug output rather than propagated, and the
        // pointer is cleared either way.
        delete HookList;
    } catch (Exception& e) {
        QOZDebug(u"ERROR finalization QOZHookComponent: " + e.Message());
    }
    HookList = nullptr;
}

void TQOZHookList::WndProc(TMessage& Message) {
    try {
        auto* rec = reinterpret_cast<TCtlHook*>(Message.LParam);
        switch (Message.Msg) {
        case QOZ_HOOK_RELEASE:
            // The release acts only on a TCtlHook that is still listed and has no hooks, so a
            // stale or repeated release does nothing.
            if (rec && rec->Empty() && std::find(FCtlHooks.begin(), FCtlHooks.end(), rec) != FCtlHooks.end()) {
                std::erase(FCtlHooks, rec);
                delete rec;
                if (FCtlHooks.empty()) {
                    HookList = nullptr;
                    // The list deletes itself and returns at once, since its members are gone; the
                    // next activation creates a fresh list.
                    delete this;
                    return;
                }
            }
            break;
        case QOZ_HOOK_RECREATE:
            try {
                // Failures while reinstalling are swallowed.
                if (rec) rec->RecreateHook();
            } catch (...) {
            }
            break;
        // Returning 1 lets the session end.
        case WM_QUERYENDSESSION: Message.Result = 1; return;
        default: break;
        }
        Message.Result = 0;
    } catch (...) {
        // Any other failure goes to the application's exception handler.
        if (Application) Application->HandleException(this);
    }
}

// ---------------------------------------------------------------------------------------------

TQOZCustomHookComponent::TQOZCustomHookComponent(TComponent* AOwner) : TQOZCustomComponent(AOwner) {}

TQOZCustomHookComponent::~TQOZCustomHookComponent() {
    FDestroying = true;
    // Detaching unhooks the component if it is active and drops the control's free notification.
    SetControl(nullptr);
}

bool TQOZCustomHookComponent::CanHook() const {
    // In the designer, either on this component or through its owner, hooking happens only with
    // DesignActive set; at run time it always happens.
    bool designing = ComponentState().Contains(csDesigning) ||
                     (Owner() && Owner()->ComponentState().Contains(csDesigning));
    return !designing || FDesignActive;
}

void TQOZCustomHookComponent::ApplyActive(bool Value) {
    // Without a control, or when hooking is not allowed, only the Active flag changes. Activation
    // finds or creates the control's record, appends this component, then calls Init; deactivation
    // removes it, then calls RestoreState.
    if (!CanHook() || !FControl) return;
    if (Value) {
        if (!HookList) HookList = new TQOZHookList();
        TCtlHook* rec = HookList->GetCtlHook(FControl);
        if (!rec) rec = HookList->Add(FControl);
        rec->AddHook(this);
        Init();
    } else {
        if (HookList)
            if (TCtlHook* rec = HookList->GetCtlHook(FControl)) rec->RemoveHook(this);
        RestoreState();
    }
}

void TQOZCustomHookComponent::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    ApplyActive(Value);
}

void TQOZCustomHookComponent::SetDesignActive(bool Value) {
    if (FDesignActive == Value) return;
    bool wasHooking = CanHook();
    FDesignActive = Value;
    bool designing = ComponentState().Contains(csDesigning);
    // Acts only on an active component in the designer, when the permission really flips. For
    // example, turning DesignActive on takes CanHook from false to true and hooks the control.
    if (designing && wasHooking != CanHook() && FActive) ApplyActive(CanHook());
}

void TQOZCustomHookComponent::SetControl(TControl* Value) {
    if (FControl == Value) return;
    // The old control is unhooked with Active briefly false, and the new one is hooked if the
    // component was active. The flag survives a null control, but nothing is hooked until a
    // control is set.
    bool active = FActive;
    if (FActive) {
        ApplyActive(false);
        FActive = false;
    }
    // A control that is being destroyed is left alone here.
    if (FControl && !FControl->ComponentState().Contains(csDestroying)) FControl->RemoveFreeNotification(this);
    FControl = Value;
    if (FControl) {
        FActive = active;
        if (active) ApplyActive(true);
        FControl->FreeNotification(this);
    } else {
        FActive = active;
    }
}

void TQOZCustomHookComponent::Notification(TComponent* AComponent, TOperation Operation) {
    TQOZCustomComponent::Notification(AComponent, Operation);
    // A freed control detaches this component.
    if (Operation == opRemove && AComponent == FControl) SetControl(nullptr);
}

void TQOZCustomHookComponent::TriggerBeforeProcessEvent(TMessage& Message, bool& Handled) {
    if (OnBeforeProcess) OnBeforeProcess(this, Message, Handled);
}

void TQOZCustomHookComponent::TriggerAfterProcessEvent(TMessage& Message, bool& Handled) {
    if (OnAfterProcess) OnAfterProcess(this, Message, Handled);
}

void TQOZHookComponent::TriggerBeforeProcessEvent(TMessage& Message, bool& Handled) {
    TQOZCustomHookComponent::TriggerBeforeProcessEvent(Message, Handled);
    // OnMessage runs after OnBeforeProcess and sees Handled as that event left it.
    if (OnMessage) OnMessage(this, Message, Handled);
}

// ---------------------------------------------------------------------------------------------

TQOZWndProcComponent::TQOZWndProcComponent(TComponent* AOwner) : TQOZCustomComponent(AOwner) {
    // FMDIForm becomes 1 for an MDI child owner and 2 for an MDI parent owner; other owners leave
    // it unchanged.
    if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) {
        if (form->FormStyle() == fsMDIChild) FMDIForm = 1;
        else if (form->FormStyle() == fsMDIForm) FMDIForm = 2;
    }
}

TQOZWndProcComponent::~TQOZWndProcComponent() { RestoreWndProc(); }

TCustomForm* TQOZWndProcComponent::WndOwner() const { return dynamic_cast<TCustomForm*>(Owner()); }

bool TQOZWndProcComponent::Designing() const {
    // Counts as designing only in the designer while DesignEnabled is off.
    return ComponentState().Contains(csDesigning) && !FDesignEnabled;
}

void TQOZWndProcComponent::Loaded() {
    TQOZCustomComponent::Loaded();
    // After loading, hooks the owner unless designing, then reports EnabledChanged.
    if (Designing()) return;
    Init();
    EnabledChanged();
}

void TQOZWndProcComponent::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    // At design time only EnabledChanged runs.
    if (!ComponentState().Contains(csDesigning)) {
        if (Value) Init();
        else RestoreState();
    }
    EnabledChanged();
}

void TQOZWndProcComponent::Init() {
    // Hooks only when enabled and not already hooked, so repeated calls never stack procedures.
    if (FEnabled && !ExistWndProcOld()) NewWndProc();
}

void TQOZWndProcComponent::RestoreState() { RestoreWndProc(); }

bool TQOZWndProcComponent::ExistWndProcOld() const {
    return bool(FWndProcOld) || FClientWndProcOld != nullptr;
}

HWND TQOZWndProcComponent::GetOwnerHandle() const {
    if (!Owner()) return nullptr;
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    // An MDI parent gives its client window unless FHandleMDI is set. Other windowed owners give
    // their own handle, and a handle that cannot be obtained gives null instead of raising.
    if (form && FMDIForm == 2 && !FHandleMDI) return form->ClientHandle();
    auto* ctl = dynamic_cast<TWinControl*>(Owner());
    if (!ctl) return nullptr;
    try {
        return ctl->Handle();
    } catch (...) {
        return nullptr;
    }
}

bool TQOZWndProcComponent::ValidOwner() const {
    return GetOwnerHandle() && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying);
}

// An MDI parent's client window is subclassed with an object instance through SetWindowLongPtr;
// other owners get WindowProc replaced. Any failure rolls back through RestoreWndProc.
bool TQOZWndProcComponent::NewWndProc() {
    auto* owner = dynamic_cast<TControl*>(Owner());
    if (!owner || ExistWndProcOld() || Designing()) return false;
    HWND h = GetOwnerHandle();
    if (!h) return false;
    FDestroying = false;
    try {
        if (FHandleApp) FHooked = true;
        if (FMDIForm == 2 && !FHandleMDI) {
            FClientInstance = MakeObjectInstance(TWndMethod(this, &TQOZWndProcComponent::ClientWndProc));
            FClientWndProcOld = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC));
            SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FClientInstance));
            return true;
        }
        FWndProcOld = owner->WindowProc;
        owner->WindowProc = TWndMethod(this, &TQOZWndProcComponent::WndProc);
        return true;
    } catch (...) {
        RestoreWndProc();
        return false;
    }
}

bool TQOZWndProcComponent::RestoreWndProc() {
    auto* owner = dynamic_cast<TControl*>(Owner());
    // With FSilent set the procedure is left in place, but all saved state below is still cleared.
    if (!FSilent && ExistWndProcOld() && owner) {
        if (FClientWndProcOld) {
            if (HWND h = GetOwnerHandle()) SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FClientWndProcOld));
            if (FClientInstance) FreeObjectInstance(FClientInstance);
        } else if (FWndProcOld) {
            owner->WindowProc = FWndProcOld;
        }
    }
    FWndProcOld = nullptr;
    FClientWndProcOld = nullptr;
    FClientInstance = nullptr;
    FHooked = false;
    FSilent = false;
    FDestroying = false;
    return true;
}

// Calls whichever previous procedure was saved; the client-window procedure's result is stored in
// Message.Result.
void TQOZWndProcComponent::CallPrevWndProc(TMessage& Message) {
    if (FWndProcOld) FWndProcOld(Message);
    if (FClientWndProcOld)
        Message.Result = CallWindowProc(FClientWndProcOld, GetOwnerHandle(), Message.Msg, Message.WParam, Message.LParam);
}

void TQOZWndProcComponent::WndProc(TMessage& Message) {
    if (FDestroying) return;
    // Messages are dropped while FDestroying. An MDI child unhooks on WM_DESTROY without passing
    // that message on.
    if (Message.Msg == WM_DESTROY && FMDIForm == 1) {
        RestoreWndProc();
        return;
    }
    CallPrevWndProc(Message);
    if (Message.Msg == CM_RECREATEWND) Init();
}

void TQOZWndProcComponent::DesignEnabledChanged() {
    if (Designing()) RestoreWndProc();
}

void TQOZWndProcComponent::SilentRemove() {
    // The restore leaves the procedure in place and clears FSilent. The restore that
    // SetEnabled(false) then triggers at run time finds nothing saved.
    FSilent = true;
    RestoreWndProc();
    SetEnabled(false);
}

void TQOZWndProcComponent::Notification(TComponent* AComponent, TOperation Operation) {
    TQOZCustomComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == this) RestoreWndProc();
}
