/*
 * Tests the component and persistence core. Ownership and destruction order are traced through a
 * logging component. Names are checked against identifier rules and case-insensitive uniqueness
 * under an owner. Further tests cover moving components between owners, mutual free notification,
 * creating through a class reference, named handler lookup, collections (IDs, reordering, batched
 * updates, Assign) and interface queries by identifier. The global log is filled only while a
 * LogScope is alive, so notifications from setup outside a scope are dropped.
 */
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

// Null outside a LogScope, so Log does nothing while no test is recording.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& s) {
    if (gLog) gLog->push_back(s);
}
// Converts a String to UTF-8 so names can be put into std::string log entries and SCOPED_TRACE.
std::string N(const String& s) { return UTF8Encode(s); }

// A component that records its notifications and destruction, and clears a reference to a
// watched component the way library code does.
class TLogComp : public TComponent {
    DECLARE_CLASS(TLogComp, TComponent)
public:
    explicit TLogComp(TComponent* AOwner) : TComponent(AOwner) {}
    // The derived destructor body runs before TComponent's own destructor, so this entry comes
    // before the base class frees any owned components. By then csDestroying already marks the
    // component when its owner is freeing it.
    ~TLogComp() override {
        Log("free " + N(Name()) + (ComponentState().Contains(csDestroying) ? " destroying" : ""));
    }
    TComponent* Watched = nullptr;
    // The registration on the old target is dropped first, so after SetWatched(nullptr) the old
    // target's death is no longer reported (see FreeNotificationIsMutualAndRemovable).
    void SetWatched(TComponent* Value) {
        if (Watched) Watched->RemoveFreeNotification(this);
        Watched = Value;
        if (Value) Value->FreeNotification(this);
    }
    // Logs "<own name> +<other>" on insert and "<own name> -<other>" on removal, then drops
    // Watched when the watched component goes, so no pointer to a freed component is kept.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        inherited::Notification(AComponent, Operation);
        Log(N(Name()) + (Operation == opInsert ? " +" : " -") + N(AComponent->Name()));
        if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    }
};
IMPLEMENT_CLASS(TLogComp)

struct LogScope {
    // Receives every Log call made while this scope is alive; the destructor detaches it again so
    // later tests do not write into a dead vector.
    std::vector<std::string> log;
    LogScope() { gLog = &log; }
    ~LogScope() { gLog = nullptr; }
};

// Creates a logging component under owner (or none for nullptr) and names it, because the log
// entries identify components by name.
TLogComp* Make(TComponent* owner, const char16_t* name) {
    auto* c = new TLogComp(owner);
    c->SetName(name);
    return c;
}

// Root owns A, B and C in creation order. B is watched by Outside (which has no owner) and by its
// sibling A.
TEST(Component, OwnerFreesOwnedComponentsLastFirstAfterNotifyingWatchers) {
    LogScope s;
    auto* root = Make(nullptr, u"Root");
    auto* a = Make(root, u"A");
    auto* b = Make(root, u"B");
    Make(root, u"C");
    auto* outside = Make(nullptr, u"Outside");
    outside->SetWatched(b);
    a->SetWatched(b);
    // Registering a free notification marks the watched component with csFreeNotification; this
    // flag is what later makes its removal announced to its owner's other components.
    EXPECT_TRUE(b->ComponentState().Contains(csFreeNotification));
    // Setup has already logged the inserts; clearing here leaves only the destruction sequence.
    s.log.clear();

    FreeAndNil(root); // BeforeDestruction first, as for every platform destruction
    // Owned components go last first, all marked as being destroyed; the owner's components hear
    // of a watched sibling's removal, and its other watchers before it is freed.
    std::vector<std::string> expected = {
        "free Root destroying", "free C destroying",
        "B -B", "A -B",   // B leaves its owner, which tells its components
        "Outside -B",     // B's remaining watcher
        "free B destroying",
        "A -A", "free A destroying"};
    // C appears only once because nothing watches it and it watches nothing. A's removal reaches
    // only A itself: it is the last owned component left, and it carries free notification from
    // watching B, which the mutual behaviour below shows.
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(outside->Watched, nullptr);
    delete outside;
}

// Owner is on the stack and frees a and b when the test ends.
TEST(Component, NamesAreIdentifiersAndUniqueAmongTheOwnersComponents) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(u"Button1");
    struct Case {
        const char16_t* name;
        bool ok;
    } cases[] = {{u"_x9", true}, {u"", true}, {u"1abc", false}, {u"a b", false}, {u"a.b", false},
                 {u"BUTTON1", false}, {u"Ä", false}};
    // The cases run in order against the same b. The last accepted name is the empty one, so b is
    // unnamed by the time the two message checks below run. BUTTON1 fails because names are
    // compared without regard to case against a's Button1.
    for (auto& c : cases) {
        SCOPED_TRACE(N(c.name));
        if (c.ok) {
            EXPECT_NO_THROW(b->SetName(c.name));
        } else {
            EXPECT_THROW(b->SetName(c.name), EComponentError);
        }
    }
    try {
        b->SetName(u"9");
        FAIL();
    } catch (const EComponentError& e) {
        // The invalid-identifier message quotes the name.
        EXPECT_EQ(e.Message(), u"Component name \"9\" is not a valid identifier");
    }
    try {
        b->SetName(u"button1");
        FAIL();
    } catch (const EComponentError& e) {
        // The duplicate message gives the requested spelling, button1, and not the existing
        // Button1.
        EXPECT_EQ(e.Message(), u"A component named button1 already exists");
    }
    a->SetName(u"BUTTON1"); // renaming itself with other case is fine
    // FindComponent also ignores case: a lowercase lookup finds the component now named BUTTON1.
    EXPECT_EQ(owner.FindComponent(u"button1"), a);
    // an unnamed component may join an owner that already has unnamed ones; a named duplicate not
    auto* dup = new TComponent(nullptr);
    dup->SetName(u"Button1");
    EXPECT_THROW(owner.InsertComponent(dup), EComponentError);
    EXPECT_EQ(dup->Owner(), nullptr);
    delete dup;
}

// Components are indexed in insertion order: a=0, b=1, c=2.
TEST(Component, InsertRemoveIndexAndFind) {
    TComponent owner(nullptr), other(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    auto* c = new TComponent(&owner);
    b->SetName(u"B");
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(c->ComponentIndex(), 2);
    // Moving c to index 0 shifts the others up: the order becomes c, a, b, so index 3 is now out
    // of range.
    c->SetComponentIndex(0);
    EXPECT_EQ(owner.Components(0), c);
    EXPECT_EQ(owner.Components(1), a);
    EXPECT_THROW(owner.Components(3), EListError);
    auto* clash = new TComponent(&other);
    clash->SetName(u"b");
    // other already holds "b", which clashes with "B" without regard to case, so the move is
    // refused before b is taken from its old owner.
    EXPECT_THROW(other.InsertComponent(b), EComponentError);
    EXPECT_EQ(b->Owner(), &owner) << "a refused move keeps the old owner";
    delete clash;
    other.InsertComponent(b); // moves from its old owner
    EXPECT_EQ(b->Owner(), &other);
    EXPECT_EQ(owner.FindComponent(u"B"), nullptr);
    EXPECT_EQ(other.FindComponent(u"b"), b);
    // Deleting a child removes it from its owner's list; only c is left.
    delete a; // leaves its owner
    EXPECT_EQ(owner.ComponentCount(), 1);
    // DestroyComponents frees what remains, so the stack owners have nothing left to free later.
    owner.DestroyComponents();
    EXPECT_EQ(owner.ComponentCount(), 0);
}

// y watches x and then stops watching it. Only x's own free entry may appear.
TEST(Component, FreeNotificationIsMutualAndRemovable) {
    LogScope s;
    auto* x = Make(nullptr, u"X");
    auto* y = Make(nullptr, u"Y");
    y->SetWatched(x);
    y->SetWatched(nullptr); // removed: X's death is not reported
    delete x;
    EXPECT_EQ(s.log, (std::vector<std::string>{"free X"}));
    s.log.clear();
    auto* z = Make(nullptr, u"Z");
    z->SetWatched(y);
    // Z registered on Y, and Y also hears of Z, which shows the notification works both ways.
    delete z; // the watcher goes first: Y hears of it and keeps no stale link
    delete y;
    EXPECT_EQ(s.log, (std::vector<std::string>{"free Z", "Y -Z", "free Y"}));
}

TEST(Component, ClassReferenceBuildsWithOwnerAndHandlersResolveByName) {
    TComponent owner(nullptr);
    // Create goes through the class reference, and the test expects it to build a TLogComp with
    // the given owner, checked by the dynamic_cast and the Owner comparison.
    TObject* o = TLogComp::StaticClass()->Create(&owner);
    auto* c = dynamic_cast<TLogComp*>(o);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Owner(), &owner);
    int hits = 0;
    TNotifyEvent h = [&](TObject*) { ++hits; };
    // Handlers are registered under a name. MethodAddress looks the name up without regard to
    // case, and MethodName maps the handler's method back to the registered spelling.
    owner.RegisterMethod(u"FormClick", h);
    EXPECT_TRUE(owner.MethodAddress(u"formclick"));
    EXPECT_EQ(owner.MethodName(h.Method()), u"FormClick");
    EXPECT_FALSE(owner.MethodAddress(u"Other"));
}

// ---------------------------------------------------------------------------------------------

class TTestItem : public TCollectionItem {
    DECLARE_CLASS(TTestItem, TCollectionItem)
public:
    explicit TTestItem(TCollection* C) : TCollectionItem(C) {}
    int Value = 0;
    // Copies Value only from another TTestItem; any other source goes to the base class.
    void Assign(TPersistent* Source) override {
        if (auto* s = dynamic_cast<TTestItem*>(Source)) Value = s->Value;
        else inherited::Assign(Source);
    }
};
IMPLEMENT_CLASS(TTestItem)

class TTestCollection : public TOwnedCollection {
public:
    using TOwnedCollection::TOwnedCollection;
    // Records each Update call: "all" for a whole-collection change (null item) and "item<ID>" for
    // a single item.
    std::vector<std::string> updates;
    void Update(TCollectionItem* Item) override {
        updates.push_back(Item ? "item" + std::to_string(Item->ID()) : "all");
    }
};

class TCollOwner : public TComponent {
    DECLARE_CLASS(TCollOwner, TComponent)
public:
    // FItems is built with this component as owner and TTestItem as its item class, so Add creates
    // TTestItem objects.
    explicit TCollOwner(TComponent* AOwner) : TComponent(AOwner), FItems(this, TTestItem::StaticClass()) {}
    TTestCollection* Items() { return &FItems; }
    // Assigning the property copies items into the owned collection instead of replacing the
    // member.
    void SetItems(TTestCollection* Value) { FItems.Assign(Value); }
    TTestCollection FItems;
};
// Publishes the collection as "Items"; this property name is what GetNamePath returns after the
// owner's name.
PUBLISHED(TCollOwner) { b.property(u"Items", &TCollOwner::Items, &TCollOwner::SetItems); }

TEST(Collection, AddInsertDeleteReorderAndIDs) {
    TCollOwner owner(nullptr);
    owner.SetName(u"Grid");
    auto& c = *owner.Items();
    // The three items get IDs 0, 1 and 2.
    for (int i = 0; i < 3; ++i) c.Add();
    // IDs come from a counter, not from position: the inserted item gets ID 3 at index 1, so the
    // IDs in order are 0, 3, 1, 2 and NextID becomes 4.
    TCollectionItem* ins = c.Insert(1);
    EXPECT_EQ(ins->ID(), 3);
    EXPECT_EQ(ins->Index(), 1);
    EXPECT_EQ(c.NextID(), 4);
    // The item at index 0 has ID 0; afterwards the IDs in order are 3, 1, 2, and deleted IDs are
    // not found again.
    c.Delete(0); // ID 0
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.FindItemID(0), nullptr);
    EXPECT_EQ(c.FindItemID(2), c.Items(2));
    // Moving ID 2 to the front gives the ID order 2, 3, 1.
    c.Items(2)->SetIndex(0);
    EXPECT_EQ(c.Items(0)->ID(), 2);
    // Name path = owner name + "." + property name + "[index]".
    EXPECT_EQ(c.Items(1)->GetNamePath(), u"Grid.Items[1]");
    EXPECT_THROW(c.Items(3), EListError);
    EXPECT_THROW(c.Items(-1), EListError);
    // With three items, index 5 is out of range for SetIndex as well as for Items.
    EXPECT_THROW(c.Items(0)->SetIndex(5), EListError);
    // With no display name set, the item's class name is shown.
    EXPECT_EQ(c.Items(0)->DisplayName(), u"TTestItem");
    EXPECT_EQ(c.Owner(), &owner);
}

TEST(Collection, UpdatesAreBatchedAndClearFreesItems) {
    TTestCollection c(nullptr, TTestItem::StaticClass());
    c.Add();
    auto* item = c.Add();
    // Each Add outside an update block reports one whole-collection change.
    EXPECT_EQ(c.updates, (std::vector<std::string>{"all", "all"}));
    c.updates.clear();
    // This is the second item added, ID 1, so the change is reported as "item1" and not as "all".
    item->SetDisplayName(u"x"); // the item alone changed
    // Nested blocks: the Add, the Delete and the inner Begin/End pair report nothing until the
    // outermost EndUpdate, which then reports one "all".
    c.BeginUpdate();
    c.Add();
    c.Delete(0);
    c.BeginUpdate();
    c.EndUpdate();
    EXPECT_EQ(c.updates, (std::vector<std::string>{"item1"}));
    c.EndUpdate();
    EXPECT_EQ(c.updates, (std::vector<std::string>{"item1", "all"}));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    // The constructor puts the item into c and the destructor takes it out again, so the count
    // stays 0.
    delete new TTestItem(&c); // an item freed directly leaves its collection
    EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, AssignCopiesItemsAndRejectsForeignClasses) {
    TTestCollection a(nullptr, TTestItem::StaticClass()), b(nullptr, TTestItem::StaticClass());
    for (int v : {5, 7}) static_cast<TTestItem*>(a.Add())->Value = v;
    b.Add();
    // Assign replaces b's single item with copies of a's two, and TTestItem::Assign carries over
    // the values 5 and 7.
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.ItemAs<TTestItem>(1)->Value, 7);
    TCollection typed(TTestItem::StaticClass());
    TCollection untyped(TCollectionItem::StaticClass());
    auto* plainItem = new TCollectionItem(&untyped);
    // typed accepts only TTestItem items, so a plain TCollectionItem is refused and stays in its
    // original collection.
    EXPECT_THROW(plainItem->SetCollection(&typed), EListError);
    EXPECT_EQ(typed.Count(), 0);
    EXPECT_EQ(plainItem->Collection(), &untyped);
    TComponent notACollection(nullptr);
    // A component is not a collection, so Assign fails with a conversion error.
    EXPECT_THROW(typed.Assign(&notACollection), EConvertError);
}

} // namespace

namespace {
// IShape and IColored are matched only by the identifier strings given to INTERFACE_ID. IColored
// declares no methods and serves as an identifier the square does not support.
class IShape : public IInterface {
public:
    INTERFACE_ID("{6A2B1C3D-0001-4E5F-8899-AABBCCDDEEFF}")
    virtual int Sides() = 0;
};
class IColored : public IInterface {
public:
    INTERFACE_ID("{6A2B1C3D-0002-4E5F-8899-AABBCCDDEEFF}")
};
bool gSquareFreed = false;
// The square inherits IInterface twice, through TInterfacedObject and through IShape. The
// overrides below send IShape's reference-counting and query entries to the TInterfacedObject
// code, so both paths share one count.
class TSquare : public TInterfacedObject, public IShape {
public:
    ~TSquare() override { gSquareFreed = true; }
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return TInterfacedObject::QueryInterface(IID, Obj); }
    Integer _AddRef() override { return TInterfacedObject::_AddRef(); }
    Integer _Release() override { return TInterfacedObject::_Release(); }
    int Sides() override { return 4; }
};

TEST(Interfaces, SupportsQueriesByIdentifierAndLastReleaseFrees) {
    RegisterInterface<IShape>();
    auto* sq = new TSquare;
    IShape* shape = nullptr;
    IColored* colored = nullptr;
    // Supports fills the typed result on success and leaves it null on failure.
    EXPECT_TRUE(Supports(sq, IShape::IID, shape));
    EXPECT_EQ(shape->Sides(), 4);
    EXPECT_FALSE(Supports(sq, IColored::IID, colored));
    EXPECT_EQ(colored, nullptr);
    // The identifier must belong to the result's type; asking for IColored into an IShape* gives
    // false.
    EXPECT_FALSE(Supports(sq, IColored::IID, shape)) << "an identifier that is not the result's type";
    EXPECT_TRUE(Supports(sq, IShape::IID));
    EXPECT_FALSE(Supports(nullptr, IShape::IID, shape));
    void* p = nullptr;
    EXPECT_EQ(static_cast<TInterfacedObject*>(sq)->QueryInterface(IShape::IID, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(static_cast<IShape*>(sq)));
    // After all the queries the test expects exactly one outstanding reference. The single
    // _Release below drops it to zero, and the destructor sets gSquareFreed.
    EXPECT_EQ(sq->RefCount(), 1);
    EXPECT_FALSE(gSquareFreed);
    static_cast<IShape*>(sq)->_Release();
    EXPECT_TRUE(gSquareFreed);
}
} // namespace
