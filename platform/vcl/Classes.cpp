/*
 * Keeps a tree of components in which each owner lists what it owns, rejects case-insensitive
 * duplicate names among them and deletes them, last first, when it goes. Free-notification links
 * are kept on both ends, so whichever side goes first tells the other and both links drop.
 * Collections own items given unique increasing IDs; BeginUpdate and EndUpdate fold many changes
 * into one Update call. Interface lookup goes through a GUID-keyed table of query functions
 * guarded by a mutex, and TInterfacedObject frees itself when its count reaches zero.
 */
#include "vcl/Classes.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {
// Only ASCII a to z are folded, so names differing in other letters' case count as different.
Char Up(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }
bool SameName(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Up(a[i]) != Up(b[i])) return false;
    return true;
}
[[noreturn]] void ListIndexError(int Index) { throw EListError(u"List index out of bounds (%d)", {Index}); }
} // namespace

// While this is false, destructors skip the fixup scan.
std::atomic<bool> qoz_detail::gHasPendingFixups{false};

// The first character must be a letter or underscore, and later ones letters, digits or
// underscores. With dots each segment is checked alone: "a.b" passes, while ".a", "a..b" and "a."
// fail. The last fails because start is still true at the end.
bool IsValidIdent(const String& Ident, bool AllowDots) {
    if (Ident.empty()) return false;
    bool start = true;
    for (Char c : Ident) {
        bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        bool digit = c >= u'0' && c <= u'9';
        if (AllowDots && c == u'.' && !start) {
            start = true;
            continue;
        }
        if (start ? !alpha : !(alpha || digit)) return false;
        start = false;
    }
    return !start;
}

// ---------------------------------------------------------------------------------------------
// TComponent

PUBLISHED(TComponent) {
    // Name is marked not stored.
    b.property(u"Name", &TComponent::Name, &TComponent::SetName).stored(false);
    b.property(u"Tag", &TComponent::Tag, &TComponent::SetTag).defaultValue(0);
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

// Watchers hear of the end while the whole object still exists; owned components go in the
// destructor, after the derived destructors, which may still use them.
void TComponent::BeforeDestruction() {
    Destroying();
    RemoveFreeNotifications();
}

// Destroying and RemoveFreeNotifications are both safe to repeat, so running them after
// BeforeDestruction does nothing more. Owned components are freed before this one leaves its
// owner.
TComponent::~TComponent() {
    Destroying();
    RemoveFreeNotifications(); // when deleted without BeforeDestruction
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
    if (qoz_detail::gHasPendingFixups) RemoveFixupReferences(this);
}

// Each notified component loses its link first, so an override that skips the inherited
// Notification cannot loop.
void TComponent::RemoveFreeNotifications() {
    // The link is popped before the calls, so the loop shrinks by one each pass even if
    // Notification adds nothing back.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
}

void TComponent::Destroying() {
    // The guard stops the recursion from marking a subtree twice.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    // Each component leaves the list before deletion, so the loop ends even if a destructor
    // touches the owner. Plain Remove skips the opRemove broadcast to siblings when none are
    // watching.
    while (!FComponents.empty()) {
        TComponent* instance = FComponents.back();
        // A component others watch tells its siblings it goes before it is freed.
        if (instance->FComponentState.Contains(csFreeNotification)) RemoveComponent(instance);
        else Remove(instance);
        instance->BeforeDestruction();
        delete instance;
    }
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
    return FComponents[std::size_t(Index)];
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

// The target is clamped: with 3 components, 10 becomes 2. Erasing first leaves n-1 items, so
// inserting at the clamped index is always in range.
void TComponent::SetComponentIndex(int Value) {
    if (!FOwner) return;
    int cur = ComponentIndex();
    if (cur < 0) return;
    auto& list = FOwner->FComponents;
    Value = std::clamp(Value, 0, int(list.size()) - 1);
    if (Value == cur) return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
    if (FName == NewName) return;
    // An empty name is allowed and skips the identifier check.
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(u"Component name \"%s\" is not a valid identifier", {NewName});
    if (FOwner) FOwner->ValidateRename(this, FName, NewName);
    else ValidateRename(nullptr, FName, NewName);
    ChangeName(NewName);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
    // A rename that changes only the case passes without a search. Otherwise another owned
    // component with the same name, ignoring case, raises an error.
    if (AComponent && !NewName.empty() && !SameName(CurName, NewName)) {
        TComponent* other = FindComponent(NewName);
        if (other && other != AComponent)
            throw EComponentError(u"A component named %s already exists", {NewName});
    }
}

void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }

TComponent* TComponent::FindComponent(const String& AName) const {
    // The first match in list order is returned, and an empty name never matches.
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameName(c->FName, AName)) return c;
    return nullptr;
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    AComponent->FOwner = nullptr;
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent) return;
    // Validation runs in the new owner before the component leaves its old one, so a throw leaves
    // it where it was. Children inherit the designing state, and the owner and its components then
    // hear opInsert.
    if (AComponent->FOwner == this) return;
    AComponent->ValidateContainer(this);
    ValidateRename(AComponent, String(), AComponent->FName); // before it leaves its old owner
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    // Notification runs while the component is still listed and owned, so handlers can still reach
    // it through its owner.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A removal breaks any free-notification link with the removed component on both sides.
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Owned components hear about their siblings; iterate backwards since a handler may free.
    for (std::size_t i = FComponents.size(); i-- > 0;) {
        // A handler may free siblings. An index past the shrunken list is skipped and the
        // countdown continues.
        if (i >= FComponents.size()) continue;
        FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // The link is made on both ends: the reciprocal call finds this one already listed, so it
    // stops. Self and null are ignored, and csFreeNotification ends up set on both.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FreeNotification(this);
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::SetSubComponent(bool IsSubComponent) {
    if (IsSubComponent) FComponentStyle.Include(csSubComponent);
    else FComponentStyle.Exclude(csSubComponent);
}

String TComponent::GetNamePath() { return FName; }

void TComponent::RegisterMethod(const String& Name, const TMethod& Method) {
    // The list is created on first use. A name already present, ignoring case, has its method
    // replaced.
    if (!FMethods) FMethods = std::make_unique<std::vector<std::pair<String, TMethod>>>();
    for (auto& [n, m] : *FMethods)
        if (SameName(n, Name)) {
            m = Method;
            return;
        }
    FMethods->emplace_back(Name, Method);
}

TMethod TComponent::MethodAddress(const String& Name) const {
    if (FMethods)
        for (auto& [n, m] : *FMethods)
            if (SameName(n, Name)) return m;
    return TMethod();
}

String TComponent::MethodName(const TMethod& Method) const {
    // Returns the name of the first entry holding an equal method. A null method yields an empty
    // string.
    if (FMethods && Method)
        for (auto& [n, m] : *FMethods)
            if (m == Method) return n;
    return String();
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value) FComponentState.Include(csDesigning);
    else FComponentState.Exclude(csDesigning);
    // Recursion here is optional, unlike SetAncestor, which always walks the whole subtree.
    if (SetChildren)
        for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) {
    if (Value) FComponentState.Include(csInline);
    else FComponentState.Exclude(csInline);
}

void TComponent::SetAncestor(bool Value) {
    if (Value) FComponentState.Include(csAncestor);
    else FComponentState.Exclude(csAncestor);
    for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::Updating() { FComponentState.Include(csUpdating); }
void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

// ---------------------------------------------------------------------------------------------
// TCollectionItem / TCollection

IMPLEMENT_CLASS(TCollectionItem)
IMPLEMENT_CLASS(TCollection)
IMPLEMENT_CLASS(TOwnedCollection)

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // The item joins before the derived constructors run; Add brackets the call with BeginUpdate
    // so Update waits for the finished item.
    if (Collection) Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    // (the constructor cannot check: the object does not have its final class yet)
    if (Value && !InheritsFrom(Value->FItemClass)) throw EListError(u"Invalid collection item class");
    // Moving to a new collection goes through InsertItem, so the item receives a fresh ID there.
    if (FCollection) FCollection->RemoveItem(this);
    if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    int cur = Index();
    // A free item, or one already in place, does nothing. For example, in [A,B,C], B.SetIndex(2)
    // gives [A,C,B]. The move is reported as a change to all items.
    if (cur < 0 || cur == Value) return;
    auto& items = FCollection->FItems;
    if (Value < 0 || Value >= int(items.size())) ListIndexError(Value);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
    // Inside an update nothing is sent, and EndUpdate later reports the whole collection. A
    // single-item change passes the item itself.
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

String TCollectionItem::GetNamePath() {
    if (!FCollection) return ClassName();
    // The index is appended to the collection's path, for example "Form1.Columns[2]".
    return FCollection->GetNamePath() + u"[" + [&] {
        std::string s = std::to_string(Index());
        return String(s.begin(), s.end());
    }() + u"]";
}

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
    FUpdateCount = 1; // the owner is going: no Update calls from here on
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
    if (!FItemClass) throw EListError(u"Collection has no item class");
    // The base constructor inserts the item before the item class's own constructor has run:
    // Update, which reads the items, waits until the item is whole.
    BeginUpdate();
    TObject* obj = nullptr;
    try {
        obj = FItemClass->Create(this);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // An object that is not an item, or not of the item class, is deleted before the error so
    // nothing leaks.
    auto* item = dynamic_cast<TCollectionItem*>(obj);
    if (!item) {
        delete obj;
        throw EListError(u"Invalid collection item class");
    }
    if (!item->InheritsFrom(FItemClass)) {
        delete item;
        throw EListError(u"Invalid collection item class");
    }
    // SetCollection inserts it outside the update bracket, so that insert notifies at once.
    if (item->FCollection != this) item->SetCollection(this); // a constructor that passed no collection
    Added(item);
    return item;
}

TCollectionItem* TCollection::Insert(int Index) {
    TCollectionItem* item = Add();
    // Add puts the item at the end, then it is moved. The index is clamped: with 3 items after the
    // add, 10 keeps it last and -1 moves it first.
    item->SetIndex(std::clamp(Index, 0, Count() - 1));
    return item;
}

void TCollection::Delete(int Index) {
    // Notify and Deleting both see the item still in the list. Its destructor then removes it,
    // which sends cnExtracting and Changed.
    TCollectionItem* item = Items(Index);
    Notify(item, cnDeleting);
    Deleting(item);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    // Each deletion removes the item through its destructor. The bracket turns all of them into
    // one Update at the end.
    try {
        while (!FItems.empty()) delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Exchange(int Index1, int Index2) {
    // Called only for their bounds checks, so a bad index throws before anything is swapped.
    Items(Index1);
    Items(Index2);
    std::swap(FItems[std::size_t(Index1)], FItems[std::size_t(Index2)]);
    Changed();
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FItems[std::size_t(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    // IDs come from a counter that only grows, so an ID is never reused within one collection.
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

void TCollection::EndUpdate() {
    // Nested brackets need matching EndUpdate calls; only the last one reports. An extra EndUpdate
    // at zero is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    // The ID is assigned before the item is announced as added.
    Item->FID = FNextID++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    Notify(Item, cnExtracting);
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FCollection = nullptr;
    Changed();
}

void TCollection::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCollection*>(Source);
    // A non-collection source goes to the base class, and copying onto itself does nothing.
    // Otherwise new items are created from this collection's item class and each assigned from its
    // source item, all under one update.
    if (!src) return inherited::Assign(Source);
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TCollection::PropName() {
    if (!FPropName.empty()) return FPropName;
    TPersistent* owner = GetOwner();
    if (!owner) return String();
    for (const TPropInfo& p : GetPropList(owner))
        if (p.Kind == tkClass && GetObjectProp(owner, &p) == this) return FPropName = p.Name;
    return String();
}

String TCollection::GetNamePath() {
    TPersistent* owner = GetOwner();
    // The path falls back to the class name whenever the owner, its path or the property name is
    // missing.
    if (!owner) return ClassName();
    String ownerPath = owner->GetNamePath();
    if (ownerPath.empty()) return ClassName();
    String prop = PropName();
    if (prop.empty()) return ClassName();
    return ownerPath + u"." + prop;
}

// ---------------------------------------------------------------------------------------------
// Interfaces

IMPLEMENT_CLASS(TInterfacedObject)

namespace {
// Maps an interface ID to a function that returns that interface of an object, or null. A
// function-local static builds it on first use.
struct InterfaceQueries {
    std::mutex lock;
    std::vector<std::pair<TGUID, void* (*)(TObject*)>> list;
};
InterfaceQueries& Queries() {
    static InterfaceQueries q;
    return q;
}
void* QueryByID(TObject* Instance, const TGUID& IID) {
    auto& q = Queries();
    std::lock_guard g(q.lock);
    for (auto& [id, fn] : q.list)
        if (id == IID) return fn(Instance);
    return nullptr;
}
} // namespace

// Registering an ID again replaces the earlier function.
void RegisterInterfaceQuery(const TGUID& IID, void* (*Query)(TObject*)) {
    auto& q = Queries();
    std::lock_guard g(q.lock);
    for (auto& e : q.list)
        if (e.first == IID) {
            e.second = Query;
            return;
        }
    q.list.emplace_back(IID, Query);
}

bool Supports(TObject* Instance, const TGUID& IID) {
    if (!Instance) return false;
    // IInterface is answered with a cast. Any other ID depends on a registered query returning
    // non-null.
    if (IID == IInterface::IID) return dynamic_cast<IInterface*>(Instance) != nullptr;
    return QueryByID(Instance, IID) != nullptr;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
    void* p = IID == IInterface::IID ? static_cast<IInterface*>(this) : QueryByID(this, IID);
    // The result is written even when null. A reference is added only on success.
    if (Obj) *Obj = p;
    if (!p) return E_NOINTERFACE;
    _AddRef();
    return S_OK;
}

Integer TInterfacedObject::_Release() {
    Integer n = --FRefCount;
    // n is read before the delete, so the return does not touch the freed object.
    if (n == 0) delete this;
    return n;
}
