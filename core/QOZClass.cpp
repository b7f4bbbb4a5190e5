/*
 * Registers the base classes, publishes the margin and controller properties, and implements
 * change notification. Each Change fires OnChange unless an update is open, except for margins,
 * which have no guard. A controller holds plain pointers to its links, and each side clears the
 * other on destruction.
 */
#include "core/QOZClass.h"

#include "vcl/TypInfo.h"

#include <algorithm>

IMPLEMENT_CLASS(TQOZObject)
IMPLEMENT_CLASS(TQOZCustomComponent)
IMPLEMENT_CLASS(TQOZChangeLink)

PUBLISHED(TQOZMargins) {
    b.property(u"Left", &TQOZMargins::Left, &TQOZMargins::SetLeft).defaultValue(0);
    b.property(u"Top", &TQOZMargins::Top, &TQOZMargins::SetTop).defaultValue(0);
    b.property(u"Right", &TQOZMargins::Right, &TQOZMargins::SetRight).defaultValue(0);
    b.property(u"Bottom", &TQOZMargins::Bottom, &TQOZMargins::SetBottom).defaultValue(0);
}

PUBLISHED(TQOZBaseController) {
    // stored(false) keeps About out of stored component streams.
    b.property(u"About", &TQOZBaseController::About, &TQOZBaseController::SetAbout).stored(false);
    b.property(u"OnChange", &TQOZBaseController::OnChange, &TQOZBaseController::SetOnChange);
}

// ---------------------------------------------------------------------------------------------
TQOZObject::TQOZObject(TPersistent* AOwner) : FOwner(AOwner) {}

void TQOZObject::GetChange(TObject* Sender) { Change(); }

void TQOZObject::Change() {
    if (FOnChange && FUpdate == 0) FOnChange(this);
}

String TQOZObject::GetSetStr() { return String(); }

// The flag is reset outright, so one call ends any number of BeginUpdate calls, and
// EndUpdate(false) closes the batch without any notification.
void TQOZObject::EndUpdate(bool Notify) {
    FUpdate = 0;
    if (Notify) Change();
}

// ---------------------------------------------------------------------------------------------
TQOZMargins::TQOZMargins(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
    : FTop(ATop), FLeft(ALeft), FRight(ARight), FBottom(ABottom) {}

TQOZMargins::TQOZMargins(const TRect& R) : TQOZMargins(R.Left, R.Top, R.Right, R.Bottom) {}

void TQOZMargins::Assign(TPersistent* Source) {
    // The four values are copied without calling Change, so OnChange does not fire on Assign, and
    // any other source goes to the inherited Assign.
    if (auto* m = dynamic_cast<TQOZMargins*>(Source)) {
        FLeft = m->FLeft;
        FTop = m->FTop;
        FRight = m->FRight;
        FBottom = m->FBottom;
        return;
    }
    inherited::Assign(Source);
}

void TQOZMargins::Change() {
    if (FOnChange) FOnChange(this);
}

void TQOZMargins::SetInteger(int Index, Integer Value) {
    Integer* field = nullptr;
    switch (Index) {
    case 0: field = &FLeft; break;
    case 1: field = &FTop; break;
    case 2: field = &FRight; break;
    case 3: field = &FBottom; break;
    default: return;
    }
    // An equal value is not reported: SetTop(5) with Top already 5 returns here.
    if (*field == Value) return;
    *field = Value;
    Change();
}

// ---------------------------------------------------------------------------------------------
TQOZCustomComponent::TQOZCustomComponent(TComponent* AOwner) : TComponent(AOwner) {}

Integer TQOZCustomComponent::getQOZPackage() { return QOZPackageCore; }

void TQOZCustomComponent::GetChange(TObject* Sender) { Change(); }

void TQOZCustomComponent::Change() {
    if (FOnChange && FUpdateCount == 0) FOnChange(this);
}

void TQOZCustomComponent::EndUpdate(bool Notify) {
    // For example, Begin, Begin, EndUpdate(true) leaves the count at 1 and stays silent, and the
    // next EndUpdate(true) reaches 0 and notifies.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && Notify) Change();
}

HRESULT TQOZCustomComponent::QueryInterface(const TGUID& IID, void** Obj) {
    void* p = nullptr;
    if (IID == IInterface::IID) p = static_cast<IInterface*>(this);
    else if (IID == IQOZComponent::IID) p = static_cast<IQOZComponent*>(this);
    // A non-null Obj is always written, with null for any other IID, so the caller's pointer is
    // cleared when the query fails.
    if (Obj) *Obj = p;
    return p ? S_OK : E_NOINTERFACE;
}

// ---------------------------------------------------------------------------------------------
TQOZBaseController::TQOZBaseController(TComponent* AOwner) : TQOZCustomComponent(AOwner) {
    FComponentStyle.Exclude(csInheritable);
}

// Unregistering from the back clears each link's sender, so a link freed later makes no call into
// this controller. Each call erases the entry it found, which ends the loop.
TQOZBaseController::~TQOZBaseController() {
    while (!FClients.empty()) UnRegisterChanges(FClients.back());
}

void TQOZBaseController::Change() {
    // While updating or loading, neither OnChange nor the links are told.
    if (IsUpdating() || ComponentState().Contains(csLoading)) return;
    inherited::Change();
    // A client may register or unregister links while it is told; the links added meanwhile
    // wait for the next change, and a shrunken list ends the round early.
    std::size_t count = FClients.size();
    for (std::size_t i = 0; i < count && i < FClients.size(); ++i) FClients[i]->Change();
}

void TQOZBaseController::RegisterChanges(TQOZChangeLink* Value) {
    if (!Value) return;
    Value->SetSender(this);
    // There is no duplicate check, so a link registered twice is told twice per change and needs
    // two UnRegisterChanges calls.
    FClients.push_back(Value);
}

void TQOZBaseController::UnRegisterChanges(TQOZChangeLink* Value) {
    // Unknown or null links are ignored, and only the first matching entry is removed.
    auto it = std::find(FClients.begin(), FClients.end(), Value);
    if (it == FClients.end()) return;
    Value->SetSender(nullptr);
    FClients.erase(it);
}

// ---------------------------------------------------------------------------------------------
TQOZChangeLink::~TQOZChangeLink() {
    if (FSender) FSender->UnRegisterChanges(this);
}

void TQOZChangeLink::Change() {
    // The controller, not the link, is passed as the sender.
    if (FOnChange) FOnChange(FSender);
}
