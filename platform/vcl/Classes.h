#pragma once
// The component model: components with owners, names and notifications, collections,
// reference-counted interfaces; and, through the headers it includes, lists, string lists,
// streams and component streaming. Code of the platform and the library includes this one.

#include "win/WinTypes.h"
#include "rtl/Persistent.h"
#include "rtl/Types.h"
#include "vcl/TypInfo.h"

#include "rtl/SysUtils.h"
#include "rtl/Lists.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"

#include <atomic>

class TFiler;
class TReader;
class TWriter;
class TStream;
class TComponent;
class TCollection;

enum TOperation { opInsert, opRemove };
enum TComponentStateItem {
    csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
    csFreeNotification, csInline, csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;
enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem>;

using TGetChildProc = TEvent<TComponent*>;
using TComponentClass = TClass;

// ---------------------------------------------------------------------------------------------
// TComponent: owned objects with names, notifications and streaming.
class TComponent : public TPersistent {
    DECLARE_CLASS(TComponent, TPersistent)
public:
    using TOwnerType = TComponent;
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    void BeforeDestruction() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const; // raises EListError out of range
    int ComponentIndex() const;              // -1 without an owner
    void SetComponentIndex(int Value);
    const String& Name() const { return FName; }
    // Names must be identifiers (or empty) and unique among the owner's components, ignoring
    // case: EComponentError otherwise.
    virtual void SetName(const String& NewName);
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt Value) { FTag = Value; }
    TComponentState ComponentState() const { return FComponentState; }
    TComponentStyle ComponentStyle() const { return FComponentStyle; }
    Integer DesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(Integer Value) { FDesignInfo = Value; }

    TComponent* FindComponent(const String& AName) const; // case-insensitive; null when absent
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees the owned components, last first.
    void DestroyComponents();
    // Marks this component and everything it owns as being destroyed.
    void Destroying();

    // AComponent's Notification(this, opRemove) runs when this component is freed, and the other
    // way round: the link is mutual.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);
    void SetSubComponent(bool IsSubComponent);

    String GetNamePath() override;
    TPersistent* GetOwner() override { return FOwner; }
    void DefineProperties(TFiler* Filer) override;

    // Named event handlers of this component (a form's methods), which streams bind events to.
    void RegisterMethod(const String& Name, const TMethod& Method);
    template <class... A> void RegisterMethod(const String& Name, const TEvent<A...>& Handler) {
        RegisterMethod(Name, Handler.Method());
    }
    TMethod MethodAddress(const String& Name) const; // empty when not registered
    String MethodName(const TMethod& Method) const;  // empty when not registered

    // Streaming hooks.
    virtual void GetChildren(TGetChildProc Proc, TComponent* Root) {}
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent* Child, int Order) {}
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* Value) {}
    virtual void ReadState(TReader* Reader);
    virtual void WriteState(TWriter* Writer);
    virtual void Loaded();
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value);
    void SetAncestor(bool Value);
    virtual void Updating();
    virtual void Updated();

protected:
    virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
    virtual void ValidateContainer(TComponent* AComponent);
    virtual void ValidateInsert(TComponent* AComponent) {}
    void ChangeName(const String& NewName) { FName = NewName; }

    TComponentState FComponentState;
    TComponentStyle FComponentStyle{csInheritable};

private:
    friend class TReader;
    friend class TWriter;
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    String FName;
    NativeInt FTag = 0;
    Integer FDesignInfo = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::unique_ptr<std::vector<std::pair<String, TMethod>>> FMethods;
};

bool IsValidIdent(const String& Ident, bool AllowDots = false);

// References read from a stream that wait for another root (a form not created yet); a
// component going away drops those it holds.
namespace qoz_detail {
extern std::atomic<bool> gHasPendingFixups;
}
void RemoveFixupReferences(TComponent* Component);

// ---------------------------------------------------------------------------------------------
// Collections: a list of items of one class that an owner publishes as a property.
enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    DECLARE_CLASS(TCollectionItem, TPersistent)
public:
    using TOwnerType = TCollection;
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    void SetCollection(TCollection* Value);
    int ID() const { return FID; }
    int Index() const; // -1 outside a collection
    virtual void SetIndex(int Value);
    String DisplayName() { return GetDisplayName(); }
    virtual void SetDisplayName(const String& Value) { Changed(false); }
    String GetNamePath() override;
    TPersistent* GetOwner() override;

protected:
    // Tells the collection that this item (or, with AllItems, the whole list) changed.
    void Changed(bool AllItems);
    virtual String GetDisplayName() { return ClassName(); }

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};
using TCollectionItemClass = TClass;

class TCollection : public TPersistent {
    DECLARE_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    void Exchange(int Index1, int Index2);
    int Count() const { return int(FItems.size()); }
    TCollectionItem* Items(int Index) const; // raises EListError out of range
    void SetItem(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }
    TCollectionItem* FindItemID(int ID) const;
    int NextID() const { return FNextID; }
    TCollectionItemClass ItemClass() const { return FItemClass; }
    int UpdateCount() const { return FUpdateCount; }

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    void Assign(TPersistent* Source) override;
    String GetNamePath() override;
    TPersistent* GetOwner() override { return nullptr; }
    // The name of the owner's property that holds this collection (for name paths).
    String PropName();
    void SetPropName(const String& Value) { FPropName = Value; }

    // Typed access for the many collections of one item class.
    template <class T> T* ItemAs(int Index) const { return static_cast<T*>(Items(Index)); }

protected:
    void Changed();
    // Item is null when the whole list changed.
    virtual void Update(TCollectionItem* Item) {}
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {}
    virtual void Added(TCollectionItem* Item) {}
    virtual void Deleting(TCollectionItem* Item) {}

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
    String FPropName;
};

class TOwnedCollection : public TCollection {
    DECLARE_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
        : TCollection(ItemClass), FOwner(AOwner) {}
    TPersistent* GetOwner() override { return FOwner; }
    TPersistent* Owner() const { return FOwner; }

private:
    TPersistent* FOwner;
};

// ---------------------------------------------------------------------------------------------
// Interfaces: abstract classes with an identifier, queried with Supports.
struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0, D3 = 0;
    Byte D4[8] = {};
    constexpr bool operator==(const TGUID&) const = default;
};
// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" at compile time.
constexpr TGUID StringToGUID(const char* S) {
    auto hex = [](char c) -> unsigned {
        return c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : unsigned(c - 'A' + 10);
    };
    auto val = [&](int pos, int digits) {
        unsigned long v = 0;
        for (int i = 0; i < digits; ++i) v = v * 16 + hex(S[pos + i]);
        return v;
    };
    TGUID g;
    g.D1 = Cardinal(val(1, 8));
    g.D2 = Word(val(10, 4));
    g.D3 = Word(val(15, 4));
    g.D4[0] = Byte(val(20, 2));
    g.D4[1] = Byte(val(22, 2));
    for (int i = 0; i < 6; ++i) g.D4[2 + i] = Byte(val(25 + 2 * i, 2));
    return g;
}
// Inside an interface: INTERFACE_ID("{...}") gives it the identifier that Supports compares.
#define INTERFACE_ID(Guid) static constexpr TGUID IID = StringToGUID(Guid);


class IInterface {
public:
    INTERFACE_ID("{00000000-0000-0000-C000-000000000046}")
    virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual Integer _AddRef() = 0;
    virtual Integer _Release() = 0;

protected:
    ~IInterface() = default;
};

// An object freed when its last counted reference goes; one never counted is freed by its
// creator as usual.
class TInterfacedObject : public TObject, public IInterface {
    DECLARE_CLASS(TInterfacedObject, TObject)
public:
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override { return ++FRefCount; }
    Integer _Release() override;
    Integer RefCount() const { return FRefCount; }

private:
    std::atomic<Integer> FRefCount{0};
};

// The platform's query: true and Intf set when Instance implements I (whose identifier IID
// names). A null instance or an identifier that is not I's gives false and a null Intf.
template <class I, class Obj> bool Supports(Obj* Instance, const TGUID& IID, I*& Intf) {
    static_assert(std::is_polymorphic_v<Obj>, "Supports needs an object or an interface");
    Intf = nullptr;
    if (!Instance || !(IID == I::IID)) return false;
    Intf = dynamic_cast<I*>(Instance);
    return Intf != nullptr;
}
template <class I> bool Supports(std::nullptr_t, const TGUID&, I*& Intf) {
    Intf = nullptr;
    return false;
}
template <class I> bool Supports(TObject* Instance) {
    return Instance && dynamic_cast<I*>(Instance) != nullptr;
}

// Registers the query of one interface so that QueryInterface (and Supports without a typed
// result) can answer for it by identifier.
void RegisterInterfaceQuery(const TGUID& IID, void* (*Query)(TObject*));
template <class I> void RegisterInterface() {
    RegisterInterfaceQuery(I::IID, [](TObject* o) -> void* { return dynamic_cast<I*>(o); });
}
bool Supports(TObject* Instance, const TGUID& IID);

#include "vcl/Filer.h"
