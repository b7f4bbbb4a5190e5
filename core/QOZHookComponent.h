/*
 * Declares the hook components and TQOZWndProcComponent. A hook component is tied to a TControl
 * and raises OnBeforeProcess and OnAfterProcess around that control's message handling.
 * TQOZWndProcComponent puts its own window procedure in place and keeps the previous one so
 * messages can be passed on. Messages are handed over as a TMessage by reference, and the hook
 * events also pass a Handled flag, so a handler can change or claim a message. The module-level
 * hook list functions give access to the shared list of hooked controls and its hidden window.
 */
#pragma once
// Components that see a control's messages before and after the control does, and the base of
// components that subclass the window procedure of the form that owns them.

#include "core/QOZClass.h"
#include "vcl/Controls.h"

using TQOZHookEvent = TEvent<TObject*, TMessage&, bool&>;

class TQOZCustomHookComponent : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZCustomHookComponent, TQOZCustomComponent)
public:
    explicit TQOZCustomHookComponent(TComponent* AOwner);
    ~TQOZCustomHookComponent() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool DesignActive() const { return FDesignActive; }
    void SetDesignActive(bool Value);
    TControl* Control() const { return FControl; }
    void SetControl(TControl* Value);
    bool Enabled() const { return FEnabled; }
    // Only stores the flag. This setter never calls ApplyActive or any other hooking step.
    void SetEnabled(bool Value) { FEnabled = Value; }
    // Each handler gets the sender, the message by reference and a Handled flag by reference, so
    // it can change the message or mark it handled.
    TQOZHookEvent OnBeforeProcess;
    TQOZHookEvent OnAfterProcess;

    // Virtual so that a subclass can raise its own event as well. TQOZHookComponent overrides the
    // before-message trigger alongside its OnMessage event.
    virtual void TriggerBeforeProcessEvent(TMessage& Message, bool& Handled);
    virtual void TriggerAfterProcessEvent(TMessage& Message, bool& Handled);

protected:
    // Both are empty in this class, so a subclass that needs setup or restore work overrides them.
    virtual void Init() {}
    virtual void RestoreState() {}
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ApplyActive(bool Value);
    bool CanHook() const;
    bool FActive = true;
    bool FDesignActive = false;
    bool FEnabled = true;
    TControl* FControl = nullptr;
    bool FDestroying = false;
};

class TQOZHookComponent : public TQOZCustomHookComponent {
    DECLARE_CLASS(TQOZHookComponent, TQOZCustomHookComponent)
public:
    explicit TQOZHookComponent(TComponent* AOwner) : TQOZCustomHookComponent(AOwner) {}
    TQOZHookEvent OnMessage;
    void TriggerBeforeProcessEvent(TMessage& Message, bool& Handled) override;
    using TQOZCustomComponent::About;
    using TQOZCustomComponent::SetAbout;
};

// The module's list of hooked controls and its hidden window (null until a hook is active).
class TQOZHookList;
TQOZHookList* QOZHookList();
HWND QOZHookListHandle();
void QOZHookListFinalize();

// Subclasses the owner form's window procedure (or, for an MDI parent form, its client window).
class TQOZWndProcComponent : public TQOZCustomComponent {
    DECLARE_CLASS(TQOZWndProcComponent, TQOZCustomComponent)
public:
    explicit TQOZWndProcComponent(TComponent* AOwner);
    ~TQOZWndProcComponent() override;

    // Returns the same handle as GetOwnerHandle.
    HWND WndHandle() const { return GetOwnerHandle(); }
    TCustomForm* WndOwner() const;
    void SilentRemove();
    bool ExistWndProcOld() const;

protected:
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    bool DesignEnabled() const { return FDesignEnabled; }
    // Calls DesignEnabledChanged even when the value does not change.
    void SetDesignEnabled(bool Value) {
        FDesignEnabled = Value;
        DesignEnabledChanged();
    }
    bool HandleApp() const { return FHandleApp; }
    void SetHandleApp(bool Value) { FHandleApp = Value; }
    bool HandleMDI() const { return FHandleMDI; }
    void SetHandleMDI(bool Value) { FHandleMDI = Value; }
    Byte MDIForm() const { return FMDIForm; }
    const TWndMethod& PrevWndProc() const { return FWndProcOld; }

    // The default returns true for every message.
    virtual bool AppWndProc(TMessage&) { return true; }
    virtual void Init();
    virtual void RestoreState();
    virtual void WndProc(TMessage& Message);
    virtual void DesignEnabledChanged();
    virtual void EnabledChanged() {}
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    bool NewWndProc();
    bool RestoreWndProc();
    void CallPrevWndProc(TMessage& Message);
    HWND GetOwnerHandle() const;
    bool ValidOwner() const;

private:
    // Passes client-window messages to the same virtual WndProc the form's messages reach, so a
    // subclass handles both in one place.
    void ClientWndProc(TMessage& Message) { WndProc(Message); }
    bool Designing() const;
    bool FEnabled = true;
    bool FDesignEnabled = false;
    bool FHooked = false;
    bool FSilent = false;
    Byte FMDIForm = 0;
    // The form's previous procedure is kept as a method pointer. The MDI client's previous
    // procedure and its replacement are raw WNDPROC values. PrevWndProc exposes only the method
    // pointer.
    TWndMethod FWndProcOld;
    WNDPROC FClientWndProcOld = nullptr;
    WNDPROC FClientInstance = nullptr;
    bool FDestroying = false;
    bool FHandleApp = false;
    bool FHandleMDI = false;
};
