/*
 * Implements actions, the lists that hold them and the links that tie controls to them. A
 * TCustomAction setter for caption, checked, enabled, hint, image index or visible first pushes
 * the new value through every TActionLink in FClients, then stores it and calls Change, which
 * fires OnChange and each link's Change. Execution runs from a link through the action to its
 * list: the list's OnExecute may claim it, otherwise the action's own OnExecute runs. Action, list
 * and link hold raw pointers to one another, so each destructor clears or unregisters the pointers
 * the other side keeps.
 */
#include "vcl/ActnList.h"

#include "vcl/ImgList.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
PUBLISHED(TBasicAction) {
    b.property(u"OnExecute", &TBasicAction::OnExecute);
    b.property(u"OnUpdate", &TBasicAction::OnUpdate);
}

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Each link loses its pointer to the action, so the link's destructor or a later SetAction does
// not call UnRegisterChanges on the destroyed action; popping first makes each pass shrink the
// vector.
TBasicAction::~TBasicAction() {
    // Clients forget the action before it goes.
    while (!FClients.empty()) {
        TBasicActionLink* l = FClients.back();
        FClients.pop_back();
        l->FAction = nullptr;
    }
}

// The result only says whether a handler was assigned; the handler itself cannot report that it
// did nothing.
bool TBasicAction::Execute() {
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    return false;
}

// Same rule as Execute: true only when OnUpdate is assigned.
bool TBasicAction::Update() {
    if (OnUpdate) {
        OnUpdate(this);
        return true;
    }
    return false;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    // A link already registered is not added again, so it gets one Change per change of the
    // action.
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
    // Removes every copy of the link; a link that is not registered leaves the vector unchanged.
    FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
}

void TBasicAction::Change() {
    if (OnChange) OnChange(this);
    // Iterates over a copy because a link's OnChange handler may attach or detach links, which
    // would invalidate iterators into FClients.
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients)) l->Change();
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TContainedAction) {
    b.property(u"Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

// Leaves the list so the list keeps no pointer to a destroyed action.
TContainedAction::~TContainedAction() {
    if (FActionList) FActionList->RemoveAction(this);
}

// RemoveAction clears FActionList and AddAction sets it, so afterwards FActionList equals Value;
// joining another list appends the action at its end.
void TContainedAction::SetActionList(TCustomActionList* Value) {
    if (FActionList == Value) return;
    if (FActionList) FActionList->RemoveAction(this);
    if (Value) Value->AddAction(this);
}

void TContainedAction::SetCategory(const String& Value) {
    if (FCategory == Value) return;
    FCategory = Value;
    // A category change is reported to the list's OnChange only; the action's Change does not run
    // and its links are not told.
    if (FActionList && FActionList->OnChange) FActionList->OnChange(FActionList);
}

// Linear search; -1 both when the action has no list and when the list no longer holds it.
int TContainedAction::Index() const {
    if (!FActionList) return -1;
    auto& l = FActionList->FActions;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : int(it - l.begin());
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

// Parents that are not action lists are ignored and the action keeps its current list.
void TContainedAction::SetParentComponent(TComponent* Value) {
    if (auto* l = dynamic_cast<TCustomActionList*>(Value)) SetActionList(l);
}

// The list sees the action first; the action's own handler runs when nobody handled it.
bool TContainedAction::Execute() {
    if (FActionList && FActionList->ExecuteAction(this)) return true;
    // inherited::Execute is TBasicAction::Execute, so the result is false when neither the list
    // nor OnExecute handled the action.
    return inherited::Execute();
}

bool TContainedAction::Update() {
    // Update follows the same order as Execute: the list's OnUpdate first, then the action's own.
    if (FActionList && FActionList->UpdateAction(this)) return true;
    return inherited::Update();
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TCustomAction) {
    // Each default matches the field's initial value in TCustomAction: AutoCheck false, Enabled
    // true, ImageIndex -1, GroupIndex and ShortCut 0, Visible true.
    b.property(u"AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).defaultValue(false);
    b.property(u"Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    b.property(u"Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).defaultValue(false);
    b.property(u"Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).defaultValue(true);
    b.property(u"GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).defaultValue(0);
    b.property(u"Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    b.property(u"ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).defaultValue(-1);
    b.property(u"ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).defaultValue(0);
    b.property(u"Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).defaultValue(true);
}

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

// Works on a snapshot of the clients for the same reason as Change, and skips links that are only
// TBasicActionLink, which have no property setters.
template <class F> static void ForLinks(std::vector<TBasicActionLink*>& Clients, F f) {
    for (TBasicActionLink* l : std::vector<TBasicActionLink*>(Clients))
        if (auto* al = dynamic_cast<TActionLink*>(l)) f(al);
}

// Links are told before FCaption changes, so a TControlActionLink still compares its client with
// the old caption and updates only a client that showed it; Change then reaches all links. The
// other pushing setters keep this order.
void TCustomAction::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    ForLinks(FClients, [&](TActionLink* l) { l->SetCaption(Value); });
    FCaption = Value;
    Change();
}

void TCustomAction::SetChecked(bool Value) {
    // FChecking stops a nested call on this action while it is still pushing its state, for
    // example when a link's SetChecked leads back here.
    if (FChecking || FChecked == Value) return;
    FChecking = true;
    ForLinks(FClients, [&](TActionLink* l) { l->SetChecked(Value); });
    FChecked = Value;
    // Actions of one group behave as radio items: checking one unchecks the others.
    if (Value && FGroupIndex > 0 && ActionList()) {
        // Example: A, B and C share group 1 and B is checked; A.SetChecked(true) calls
        // B.SetChecked(false) and C.SetChecked(false), the latter returning at once. Unchecking
        // never walks the group.
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto* a = dynamic_cast<TCustomAction*>(ActionList()->Actions(i)); a && a != this && a->FGroupIndex == FGroupIndex)
                a->SetChecked(false);
    }
    // The guard drops before Change, so handlers reached from Change may set Checked again.
    FChecking = false;
    Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    ForLinks(FClients, [&](TActionLink* l) { l->SetEnabled(Value); });
    FEnabled = Value;
    Change();
}

void TCustomAction::SetHint(const String& Value) {
    if (FHint == Value) return;
    ForLinks(FClients, [&](TActionLink* l) { l->SetHint(Value); });
    FHint = Value;
    Change();
}

void TCustomAction::SetImageIndex(int Value) {
    if (FImageIndex == Value) return;
    ForLinks(FClients, [&](TActionLink* l) { l->SetImageIndex(Value); });
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (FVisible == Value) return;
    ForLinks(FClients, [&](TActionLink* l) { l->SetVisible(Value); });
    FVisible = Value;
    Change();
}

// Only stores the index: no link is told, and actions already checked in the new group stay
// checked.
void TCustomAction::SetGroupIndex(int Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    Change();
}

// The shortcut is not pushed to links; they learn of it only through Change.
void TCustomAction::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    Change();
}

// The image list is the action list's; an action without a list has none.
TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::Execute() {
    // A disabled action does nothing, and says so.
    Update();
    if (!FEnabled) return false;
    // With AutoCheck the mark flips before the handler runs, except that a checked action in a
    // group stays checked as a radio item: unchecked in group 2 becomes checked, checked in group
    // 0 becomes unchecked.
    if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
    return inherited::Execute();
}

// Leaves HintStr as it is and always returns true.
bool TCustomAction::DoHint(String& HintStr) {
    (void)HintStr;
    return true;
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TCustomActionList) {
    b.property(u"Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
    b.property(u"OnChange", &TCustomActionList::OnChange);
    b.property(u"OnExecute", &TCustomActionList::OnExecute);
    b.property(u"OnUpdate", &TCustomActionList::OnUpdate);
}
IMPLEMENT_CLASS(TActionList)
IMPLEMENT_CLASS(TAction)

TCustomActionList::~TCustomActionList() {
    // Clears each action's back pointer without RemoveAction, so actions that outlive the list do
    // not reach it from their destructors or SetActionList.
    for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) a->FActionList = nullptr;
    FActions.clear();
}

TContainedAction* TCustomActionList::Actions(int Index) const {
    // Valid indices run from 0 to ActionCount()-1; any other throws EListError naming the index.
    if (Index < 0 || Index >= ActionCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return FActions[std::size_t(Index)];
}

// No duplicate check: SetActionList returns early when the action is already in this list.
// FreeNotification makes Notification below run when the action is destroyed.
void TCustomActionList::AddAction(TContainedAction* Action) {
    FActions.push_back(Action);
    Action->FActionList = this;
    Action->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
    // Removes every copy and clears the back pointer even when the action was not in this list.
    FActions.erase(std::remove(FActions.begin(), FActions.end(), Action), FActions.end());
    Action->FActionList = nullptr;
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // Moves the free notification from the old image list to the new one, so Notification can
    // clear FImages when the new one is destroyed.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Only removal matters: a destroyed image list is forgotten and a destroyed action of this
    // list leaves it.
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (auto* a = dynamic_cast<TContainedAction*>(AComponent); a && a->ActionList() == this) RemoveAction(a);
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
    // The handler claims the action by setting handled; with no handler the result is false and
    // the action's own OnExecute runs.
    bool handled = false;
    if (OnExecute) OnExecute(Action, handled);
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
    bool handled = false;
    if (OnUpdate) OnUpdate(Action, handled);
    return handled;
}

void TCustomActionList::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Reports actions in list order, and only those owned by Root.
    for (TContainedAction* a : FActions)
        if (a->Owner() == Root) Proc(a);
}

void TCustomActionList::SetChildOrder(TComponent* Component, int Order) {
    // Components that are not actions of this list are ignored. Order is clamped after removal:
    // with three actions and Order 10, two remain, Order becomes 2 and the action goes last.
    auto* a = dynamic_cast<TContainedAction*>(Component);
    auto it = std::find(FActions.begin(), FActions.end(), a);
    if (it == FActions.end()) return;
    FActions.erase(it);
    Order = std::clamp(Order, 0, int(FActions.size()));
    FActions.insert(FActions.begin() + Order, a);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBasicActionLink)
IMPLEMENT_CLASS(TActionLink)
IMPLEMENT_CLASS(TControlActionLink)
IMPLEMENT_CLASS(TWinControlActionLink)

TBasicActionLink::~TBasicActionLink() {
    // Unregisters so the action never calls Change on a destroyed link.
    if (FAction) FAction->UnRegisterChanges(this);
}

// Moves registration from the old action to the new one; nullptr only detaches.
void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (FAction == Value) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = Value;
    if (Value) Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // ActionComponent names the triggering component for as long as Execute runs and is cleared
    // after it on both the normal and the throwing path.
    FAction->SetActionComponent(AComponent);
    bool r = false;
    try {
        r = FAction->Execute();
    } catch (...) {
        // FAction is checked again because the action may be destroyed while it executes, and its
        // destructor nulls this pointer.
        if (FAction) FAction->SetActionComponent(nullptr);
        throw;
    }
    if (FAction) FAction->SetActionComponent(nullptr);
    return r;
}

// False when there is no action or nothing handled the update.
bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
    // The action, not the link, is passed as the sender.
    if (OnChange) OnChange(FAction);
}

static TCustomAction* CustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }

// Every property of a TCustomAction counts as linked here; for a plain TBasicAction only OnExecute
// is linked.
bool TActionLink::IsCaptionLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsCheckedLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction(FAction) != nullptr; }
bool TActionLink::IsOnExecuteLinked() { return FAction != nullptr; }

// A client follows the action only while it still shows what the action last told it.
bool TControlActionLink::IsCaptionLinked() {
    // As the action calls the link before storing the new value, this compares with the old one:
    // client "Open" and action "Open" set to "Save" gives "Save"; a client showing "Load" keeps
    // it.
    return TActionLink::IsCaptionLinked() && FClient && FClient->Caption() == CustomAction(FAction)->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient && FClient->Enabled() == CustomAction(FAction)->Enabled();
}
bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient && FClient->Hint() == CustomAction(FAction)->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient && FClient->Visible() == CustomAction(FAction)->Visible();
}
bool TControlActionLink::IsOnExecuteLinked() {
    // The client's OnClick follows OnExecute only while the two are equal.
    return TActionLink::IsOnExecuteLinked() && FClient && FClient->OnClick == FAction->OnExecute;
}
// Each setter writes to the client only while its matching Is...Linked check holds.
void TControlActionLink::SetCaption(const String& Value) {
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}
