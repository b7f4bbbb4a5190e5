#pragma once
// TList, a growable array of pointers that tells a virtual Notify about items coming and going,
// and TObjectList, which frees the objects it owns.

#include "rtl/Exceptions.h"

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
enum TListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };

// Negative when Item1 sorts before Item2, zero when equal, positive after.
using TListSortCompare = int (*)(Pointer Item1, Pointer Item2);

constexpr Integer MaxListSize = 0x7FFFFFF;

class TList : public TObject {
    DECLARE_CLASS(TList, TObject)
public:
    TList() = default;
    ~TList() override;

    Integer Add(Pointer Item);
    void Insert(Integer Index, Pointer Item);     // Index from 0 to Count
    void Delete(Integer Index);                   // notifies lnDeleted
    Integer Remove(Pointer Item);                 // the first occurrence; -1 when absent
    Pointer Extract(Pointer Item);                // removes without deleting: lnExtracted
    virtual void Clear();
    Integer IndexOf(Pointer Item) const;
    void Move(Integer CurIndex, Integer NewIndex);
    void Exchange(Integer Index1, Integer Index2);
    Pointer First() const { return Get(0); }
    Pointer Last() const { return Get(FCount - 1); }
    void Pack();                                  // drops nil entries
    void Sort(TListSortCompare Compare);          // stable
    TList* Expand();
    // Combines Source into this list; laCopy replaces the content, the others treat both lists
    // as sets of pointers.
    void Assign(TList* Source, TListAssignOp Operator = laCopy);

    Integer Count() const { return FCount; }
    void SetCount(Integer NewCount);   // grows with nil, shrinks by deleting from the end
    Integer Capacity() const { return FCapacity; }
    void SetCapacity(Integer NewCapacity);
    Pointer Get(Integer Index) const;
    void Put(Integer Index, Pointer Item);
    Pointer Items(Integer Index) const { return Get(Index); }
    Pointer operator[](Integer Index) const { return Get(Index); }
    Pointer* List() { return FList.data(); }

    Pointer* begin() { return FList.data(); }
    Pointer* end() { return FList.data() + FCount; }
    Pointer const* begin() const { return FList.data(); }
    Pointer const* end() const { return FList.data() + FCount; }

protected:
    virtual void Notify(Pointer Ptr, TListNotification Action) {}
    virtual void Grow();
    [[noreturn]] static void Error(const char16_t* Msg, Integer Data);

private:
    std::vector<Pointer> FList; // FCapacity slots, the first FCount in use
    Integer FCount = 0;
    Integer FCapacity = 0;
};

class TObjectList : public TList {
    DECLARE_CLASS(TObjectList, TList)
public:
    explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TObjectList() override;

    Integer Add(TObject* AObject) { return inherited::Add(AObject); }
    void Insert(Integer Index, TObject* AObject) { inherited::Insert(Index, AObject); }
    Integer Remove(TObject* AObject) { return inherited::Remove(AObject); }
    TObject* Extract(TObject* Item) { return static_cast<TObject*>(inherited::Extract(Item)); }
    Integer IndexOf(TObject* AObject) const { return inherited::IndexOf(AObject); }
    TObject* Items(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
    TObject* operator[](Integer Index) const { return Items(Index); }
    void SetItem(Integer Index, TObject* AObject) { Put(Index, AObject); }
    TObject* First() const { return static_cast<TObject*>(inherited::First()); }
    TObject* Last() const { return static_cast<TObject*>(inherited::Last()); }
    // The index of the first object of class AClass (or of a descendant unless AExact), from
    // AStartAt on; -1 when none.
    Integer FindInstanceOf(TClass AClass, bool AExact = true, Integer AStartAt = 0) const;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override;

private:
    bool FOwnsObjects;
};
