/*
 * Implements TList, a pointer array whose FList vector always holds FCapacity slots, of which the
 * first FCount are in use and the rest stay null, together with TObjectList, which can own its
 * objects. Adding or dropping a non-null pointer (Add, Insert, Put, Delete, Extract, or SetCount
 * and Clear through Delete) reports it to the virtual Notify after the array has changed. Move,
 * Exchange, Sort and Pack only reorder or compact, and they never notify. Index and count errors
 * go through Error. TObjectList deletes an owned object on lnDeleted, so Extract is the way to
 * take one out alive.
 */
#include "rtl/Lists.h"

#include <algorithm>

IMPLEMENT_CLASS(TList)
IMPLEMENT_CLASS(TObjectList)

TList::~TList() { Clear(); }

// Passes Data as the argument for Msg's %d. It is noreturn, so a failed check never reaches the
// access that follows it.
void TList::Error(const char16_t* Msg, Integer Data) { throw EListError(Msg, {Data}); }

Pointer TList::Get(Integer Index) const {
    if (Index < 0 || Index >= FCount) Error(u"List index out of bounds (%d)", Index);
    return FList[std::size_t(Index)];
}

void TList::Grow() {
    // Capacity grows 0→4→8→12→28→44→60→76→95: steps of 4 up to 8, 16 up to 64, and a quarter after
    // that, capped at MaxListSize.
    Integer delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(std::min(MaxListSize, FCapacity + delta));
}

void TList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(u"List capacity out of bounds (%d)", NewCapacity);
    if (NewCapacity == FCapacity) return;
    // FList's size tracks FCapacity exactly, and new slots come in null.
    FList.resize(std::size_t(NewCapacity), nullptr);
    FList.shrink_to_fit();
    FCapacity = NewCapacity;
}

void TList::SetCount(Integer NewCount) {
    if (NewCount < 0 || NewCount > MaxListSize) Error(u"List count out of bounds (%d)", NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > FCount) {
        std::fill(FList.begin() + FCount, FList.begin() + NewCount, nullptr);
        FCount = NewCount;
    } else {
        // Growing fills nulls without Notify. Shrinking goes through Delete from the end, so each
        // dropped item is notified.
        for (Integer i = FCount - 1; i >= NewCount; --i) Delete(i);
    }
}

Integer TList::Add(Pointer Item) {
    if (FCount == MaxListSize) Error(u"List count out of bounds (%d)", FCount + 1);
    if (FCount == FCapacity) Grow();
    Integer index = FCount;
    FList[std::size_t(index)] = Item;
    ++FCount;
    if (Item) Notify(Item, lnAdded);
    return index;
}

void TList::Insert(Integer Index, Pointer Item) {
    if (Index < 0 || Index > FCount) Error(u"List index out of bounds (%d)", Index);
    if (FCount == MaxListSize) Error(u"List count out of bounds (%d)", FCount + 1);
    if (FCount == FCapacity) Grow();
    // Shifts the tail right one slot. Grow has made room for it. For example, Insert(1, X) on
    // [A,B,C] gives [A,X,B,C].
    std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[std::size_t(Index)] = Item;
    ++FCount;
    if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
    if (Index < 0 || Index >= FCount) Error(u"List index out of bounds (%d)", Index);
    Pointer item = FList[std::size_t(Index)];
    std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
    --FCount;
    // Keeps the freed tail slot null.
    FList[std::size_t(FCount)] = nullptr;
    // Notified after removal, so a handler sees the list without the item.
    if (item) Notify(item, lnDeleted);
}

Integer TList::Remove(Pointer Item) {
    Integer i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}

Pointer TList::Extract(Pointer Item) {
    Integer i = IndexOf(Item);
    if (i < 0) return nullptr;
    std::move(FList.begin() + i + 1, FList.begin() + FCount, FList.begin() + i);
    --FCount;
    FList[std::size_t(FCount)] = nullptr;
    // lnExtracted rather than lnDeleted, so an owning TObjectList hands the object back instead of
    // freeing it.
    if (Item) Notify(Item, lnExtracted);
    return Item;
}

void TList::Clear() {
    // Deletes every item first so each one is notified, then releases the storage.
    SetCount(0);
    SetCapacity(0);
}

Integer TList::IndexOf(Pointer Item) const {
    for (Integer i = 0; i < FCount; ++i)
        if (FList[std::size_t(i)] == Item) return i;
    return -1;
}

void TList::Put(Integer Index, Pointer Item) {
    if (Index < 0 || Index >= FCount) Error(u"List index out of bounds (%d)", Index);
    Pointer old = FList[std::size_t(Index)];
    // Storing the same pointer does nothing. Otherwise the old item is notified as deleted before
    // the new one as added, so an owning TObjectList frees a replaced object.
    if (old == Item) return;
    FList[std::size_t(Index)] = Item;
    if (old) Notify(old, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (CurIndex < 0 || CurIndex >= FCount) Error(u"List index out of bounds (%d)", CurIndex);
    if (NewIndex < 0 || NewIndex >= FCount) Error(u"List index out of bounds (%d)", NewIndex);
    auto b = FList.begin();
    // For [A,B,C,D], Move(0,2) gives [B,C,A,D] and Move(3,1) gives [A,D,B,C]. Equal indices return
    // before any bounds check.
    if (CurIndex < NewIndex) std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
    else std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
}

void TList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= FCount) Error(u"List index out of bounds (%d)", Index1);
    if (Index2 < 0 || Index2 >= FCount) Error(u"List index out of bounds (%d)", Index2);
    std::swap(FList[std::size_t(Index1)], FList[std::size_t(Index2)]);
}

void TList::Pack() {
    // For [A,nil,B,nil] the result is [A,B] with Count 2. Capacity is unchanged.
    auto e = std::remove(FList.begin(), FList.begin() + FCount, nullptr);
    Integer n = Integer(e - FList.begin());
    std::fill(e, FList.begin() + FCount, nullptr);
    FCount = n;
}

void TList::Sort(TListSortCompare Compare) {
    if (!Compare || FCount < 2) return;
    std::stable_sort(FList.begin(), FList.begin() + FCount,
                     [Compare](Pointer a, Pointer b) { return Compare(a, b) < 0; });
}

TList* TList::Expand() {
    if (FCount == FCapacity) Grow();
    return this;
}

void TList::Assign(TList* Source, TListAssignOp Operator) {
    // A null Source leaves the list unchanged for every operator.
    if (!Source || Source == this) {
        if (Operator == laCopy || Operator == laAnd || Operator == laOr) return;
        if (Source == this) Clear(); // xor and the differences of a list with itself are empty
        return;
    }
    switch (Operator) {
    case laCopy:
        Clear();
        SetCapacity(Source->Count());
        for (Pointer p : *Source) Add(p);
        break;
    case laAnd:
        // Walks backward so that deleting doesn't shift entries not yet visited.
        for (Integer i = FCount - 1; i >= 0; --i)
            if (Source->IndexOf(Get(i)) < 0) Delete(i);
        break;
    case laOr:
        for (Pointer p : *Source)
            if (IndexOf(p) < 0) Add(p);
        break;
    case laXor: {
        // Collected before the deletions, otherwise shared items would look absent and be added
        // back. For this [A,B] and Source [B,C], the result is [A,C].
        std::vector<Pointer> extra;
        for (Pointer p : *Source)
            if (IndexOf(p) < 0) extra.push_back(p);
        for (Integer i = FCount - 1; i >= 0; --i)
            if (Source->IndexOf(Get(i)) >= 0) Delete(i);
        for (Pointer p : extra) Add(p);
        break;
    }
    case laSrcUnique: {
        std::vector<Pointer> keep;
        for (Pointer p : *Source)
            if (IndexOf(p) < 0) keep.push_back(p);
        Clear();
        for (Pointer p : keep) Add(p);
        break;
    }
    case laDestUnique:
        for (Integer i = FCount - 1; i >= 0; --i)
            if (Source->IndexOf(Get(i)) >= 0) Delete(i);
        break;
    }
}

TObjectList::~TObjectList() {
    // TList's destructor can no longer reach this class's Notify, so free the objects here.
    Clear();
}

void TObjectList::Notify(Pointer Ptr, TListNotification Action) {
    // Frees before the base Notify, and only on lnDeleted.
    if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
    inherited::Notify(Ptr, Action);
}

Integer TObjectList::FindInstanceOf(TClass AClass, bool AExact, Integer AStartAt) const {
    // A negative AStartAt starts at 0, and null entries are skipped.
    for (Integer i = std::max(0, AStartAt); i < Count(); ++i) {
        auto* o = static_cast<TObject*>(Get(i));
        if (o && (AExact ? o->ClassType() == AClass : o->InheritsFrom(AClass))) return i;
    }
    return -1;
}
