/*
 * Keeps untyped pointers in an owned array of FCapacity slots, of which FCount are in use, as a
 * TPersistent that can be assigned from another. Reads go through the virtual Get, and writes
 * through the virtual Put, so an override changes FastGet, First, Items, SetItems and operator[]
 * together. Removal funnels through the overridable TriggerDeleteEvent with the item by reference.
 * Sorting takes either a plain function pointer or a std::function, each given a Cargo pointer
 * alongside the two items.
 */
#pragma once
// A growable list of untyped references with bounded growth, shrinking capacity, optional
// ownership of its objects and a delete event through which a client can take an item over.

#include "core/QOZClass.h"

#include <functional>

// The exception type this list's errors use.
DECLARE_EXCEPTION(EQOZListError, Exception)

class TQOZObjectList;
// The handler may set Item to null to take the item over (the list then will not free it).
using TQOZListDeleteEvent = TEvent<TObject*, Pointer&>;
using TQOZListSortCompare = int (*)(Pointer Item1, Pointer Item2, Pointer Cargo);
using TQOZListSortCompareC = std::function<int(Pointer Item1, Pointer Item2, Pointer Cargo)>;

// With AutoClearObjects the items are TObject instances that the list frees.
class TQOZObjectList : public TPersistent {
    DECLARE_CLASS(TQOZObjectList, TPersistent)
public:
    TQOZObjectList() = default;
    ~TQOZObjectList() override;

    void Assign(TPersistent* Source) override;

    virtual Pointer Get(Integer Index);
    virtual void Grow();
    virtual void Put(Integer Index, Pointer Item);
    virtual void TriggerDeleteEvent(Pointer& Item, Integer Index);
    virtual void Clear();
    virtual void Delete(Integer Index);
    virtual void DeleteRange(Integer First, Integer Last);

    // Despite the name, this goes through the virtual Get like Items and operator[].
    Pointer FastGet(Integer Index) { return Get(Index); }
    // On an empty list this depends on Get(0), unlike Last, which answers null itself.
    Pointer First() { return Get(0); }
    // Reads the array directly, bypassing any override of Get.
    Pointer Last() { return FCount > 0 ? FList[FCount - 1] : nullptr; }
    Integer IndexOf(Pointer Item) const;
    Integer IndexOfFrom(Integer Start, Pointer Item);
    Integer IndexOfBack(Integer Start, Pointer Item);

    Integer Add(Pointer Item);
    Integer AddAndCheckDuplicates(Pointer Item);
    void Insert(Integer Index, Pointer Item);
    TQOZObjectList* Expand();
    Integer Remove(Pointer Item);
    void Pack();

    void Exchange(Integer Index1, Integer Index2);
    void Move(Integer CurIndex, Integer NewIndex);
    void MoveRange(Integer First, Integer Last, Integer Target);

    void Sort(TQOZListSortCompare Compare, Pointer Cargo);
    void SortC(const TQOZListSortCompareC& Compare, Pointer Cargo);

    bool AutoClearObjects() const { return FAutoClearObjects; }
    void SetAutoClearObjects(bool Value) { FAutoClearObjects = Value; }
    Integer Capacity() const { return FCapacity; }
    void SetCapacity(Integer Value);
    Integer Count() const { return FCount; }
    void SetCount(Integer Value);
    Pointer Items(Integer Index) { return Get(Index); }
    void SetItems(Integer Index, Pointer Item) { Put(Index, Item); }
    Pointer operator[](Integer Index) { return Get(Index); }
    // Null while no slots are allocated, so a caller must check before indexing the raw array.
    Pointer* List() { return FCapacity > 0 ? FList.get() : nullptr; }
    const TQOZListDeleteEvent& OnDelete() const { return FOnDelete; }
    void SetOnDelete(const TQOZListDeleteEvent& Value) { FOnDelete = Value; }

protected:
    // Declared noreturn, so CheckIndex never falls through past a bad index.
    [[noreturn]] static void Error(Integer Index);
    void CheckIndex(Integer Index) const {
        // Valid indexes are 0 to FCount-1: with Count 3, index 3 raises.
        if (Index < 0 || Index >= FCount) Error(Index);
    }
    static void FreeObject(Pointer Item);

private:
    void GrowIfFull();
    void Shrink();
    void Reallocate(Integer NewCapacity);
    void RemoveSlots(Integer Index, Integer N);
    void ClearKeeping(const TQOZObjectList* Keep);
    void QuickSort(Integer L, Integer R, const TQOZListSortCompareC& Compare, Pointer Cargo);

    // Off by default, so the list does not own its items unless asked.
    bool FAutoClearObjects = false;
    Integer FCapacity = 0;
    Integer FCount = 0;
    // Owns the slot array, not the objects the slots point to.
    std::unique_ptr<Pointer[]> FList;
    TQOZListDeleteEvent FOnDelete;
};
