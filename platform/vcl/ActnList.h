/*
 * Declares actions, the lists that hold them and the links by which controls follow them. An
 * action keeps its links in FClients and tells them of every change; a contained action points to
 * its TCustomActionList, which keeps it in FActions, both sides updated together through friend
 * access; a link holds FAction and a control link also its FClient. None of these pointers owns
 * its target, so each side clears or unregisters the other's pointer when it is destroyed.
 */
#pragma once
// Actions: commands with a caption, state and handlers that controls and menu items link to
// (TBasicAction, TContainedAction, TCustomAction, TAction, TActionList) and the links through
// which a client follows its action (TBasicActionLink, TActionLink, TControlActionLink,
// TWinControlActionLink).

#include "vcl/Controls.h"

class TCustomImageList;
class TCustomActionList;
class TBasicActionLink;

using TShortCut = Word;

// Holds handlers only; Execute and Update return whether a handler ran, and subclasses put an
// action list or state checks in front of them.
class TBasicAction : public TComponent {
    DECLARE_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;

    // Runs the action: OnExecute when assigned; true when something handled it.
    virtual bool Execute();
    // Brings the action's state up to date: OnUpdate when assigned.
    virtual bool Update();
    // By default no target is handled, and executing or updating one does nothing.
    virtual bool HandlesTarget(TObject* Target) { return false; }
    virtual void ExecuteTarget(TObject* Target) {}
    virtual void UpdateTarget(TObject* Target) {}
    // Set by TBasicActionLink::Execute to the triggering component for one execution and cleared
    // after it.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }
    // Links register themselves through SetAction and unregister in SetAction or their destructor.
    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    // Fired by Change before any link is told.
    TNotifyEvent OnChange;

protected:
    // Calls OnChange, then Change on a snapshot of every registered link.
    virtual void Change();
    // Registered links, without duplicates; not owned, and their FAction is cleared in the
    // action's destructor.
    std::vector<TBasicActionLink*> FClients;

private:
    TComponent* FActionComponent = nullptr;
};

// An action that may belong to one TCustomActionList, which then comes first in Execute and Update
// and serves as its parent component.
class TContainedAction : public TBasicAction {
    DECLARE_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;
    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* Value);
    const String& Category() const { return FCategory; }
    void SetCategory(const String& Value);
    int Index() const;
    bool Execute() override;
    bool Update() override;
    // The action has a parent only while it belongs to a list.
    bool HasParent() const override { return FActionList != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

private:
    friend class TCustomActionList;
    // Written only by TCustomActionList's AddAction, RemoveAction and destructor; SetActionList
    // goes through the first two.
    TCustomActionList* FActionList = nullptr;
    String FCategory;
};

// Adds the state that linked clients mirror; the setters for caption, checked, enabled, hint,
// image index and visible push a changed value to the links, store it and call Change.
class TCustomAction : public TContainedAction {
    DECLARE_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* AOwner);

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool AutoCheck() const { return FAutoCheck; }
    // Stored without Change or link updates; read by Execute.
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    NativeInt HelpContext() const { return FHelpContext; }
    // Stored without Change or link updates.
    void SetHelpContext(NativeInt Value) { FHelpContext = Value; }
    TCustomImageList* Images() const;
    bool Execute() override;
    // Returns true and leaves the hint unchanged.
    bool DoHint(String& HintStr);

private:
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    String FHint;
    int FImageIndex = -1;
    bool FVisible = true;
    // Only values above 0 make actions of one list with the same index behave as radio items.
    int FGroupIndex = 0;
    bool FAutoCheck = false;
    TShortCut FShortCut = 0;
    NativeInt FHelpContext = 0;
    // True while SetChecked runs, to stop nested calls on the same action.
    bool FChecking = false;
};

class TAction : public TCustomAction {
    DECLARE_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = TEvent<TBasicAction*, bool&>;

// Holds contained actions in order, gives its OnExecute and OnUpdate the first chance at each of
// them and supplies their image list.
class TCustomActionList : public TComponent {
    DECLARE_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TCustomActionList() override;
    int ActionCount() const { return int(FActions.size()); }
    TContainedAction* Actions(int Index) const;
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool State() const { return FState; }
    // Returns whether the list's handler set handled; false without a handler.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Component, int Order) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

private:
    friend class TContainedAction;
    // Private and reached through friendship from TContainedAction, so membership changes only
    // through SetActionList, the action's destructor, Notification and the list's destructor.
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);
    // List order: Index, Actions and GetChildren follow it and SetChildOrder changes it.
    std::vector<TContainedAction*> FActions;
    // Cleared by Notification when the image list is destroyed.
    TCustomImageList* FImages = nullptr;
    bool FState = true;
};

class TActionList : public TCustomActionList {
    DECLARE_CLASS(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Links: the client side of an action.
class TBasicActionLink : public TObject {
    DECLARE_CLASS(TBasicActionLink, TObject)
public:
    // A link registers with its action through SetAction and unregisters in its destructor; the
    // action clears FAction when it is destroyed first.
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicAction* Action() const { return FAction; }
    virtual void SetAction(TBasicAction* Value);
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();
    TNotifyEvent OnChange;

protected:
    // Lets the action's destructor clear FAction and its Change call the protected Change.
    friend class TBasicAction;
    virtual void Change();
    // Not owned; nullptr while detached or after the action was destroyed.
    TBasicAction* FAction = nullptr;
};

// Adds the per-property hooks an action pushes new values through; by default every property of a
// TCustomAction counts as linked and the setters do nothing.
class TActionLink : public TBasicActionLink {
    DECLARE_CLASS(TActionLink, TBasicActionLink)
public:
    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsVisibleLinked();
    virtual bool IsOnExecuteLinked();
    // Base setters ignore the value; subclasses decide which client property to write.
    virtual void SetCaption(const String&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const String&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetVisible(bool) {}
    virtual void SetOnExecute(const TNotifyEvent&) {}
};

// Writes action properties to a TControl while the control's value still matches the action's.
class TControlActionLink : public TActionLink {
    DECLARE_CLASS(TControlActionLink, TActionLink)
public:
    TControlActionLink() = default;
    TControl* Client() const { return FClient; }
    // Sets the client with no check or notification; without a client the overridden Is...Linked
    // checks return false.
    virtual void SetClient(TControl* Value) { FClient = Value; }
    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;
    bool IsHintLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetCaption(const String& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const String& Value) override;
    void SetVisible(bool Value) override;
    void SetOnExecute(const TNotifyEvent& Value) override;

protected:
    // Not owned; nullptr leaves caption, enabled, hint, visible and OnExecute unwritten.
    TControl* FClient = nullptr;
};

// Adds nothing to TControlActionLink.
class TWinControlActionLink : public TControlActionLink {
    DECLARE_CLASS(TWinControlActionLink, TControlActionLink)
public:
    TWinControlActionLink() = default;
};
