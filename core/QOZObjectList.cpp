/*
 * Keeps a growable array of untyped pointers, with an optional OnDelete handler and an optional
 * ownership flag under which the list frees the objects it drops. Slots at or past the count are
 * kept null, so raising the count needs no fill. Put, Delete, Remove, DeleteRange and Clear first
 * show each non-null item to the handler. The handler may null the slot to keep the object from
 * being freed, or may change the list, so these methods re-check the count before touching slots
 * again. Assign and ClearKeeping share ownership rules so that no object is freed by two lists.
 */
#include "core/QOZObjectList.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(EQOZListError)
IMPLEMENT_CLASS(TQOZObjectList)

namespace {
const Char* const SListIndexError = u"List index (%d) out of bounds ";
}

TQOZObjectList::~TQOZObjectList() { Clear(); }

// Every bounds failure ends here, with the offending index formatted into the message.
void TQOZObjectList::Error(Integer Index) { throw EQOZListError(SListIndexError, {Index}); }

void TQOZObjectList::FreeObject(Pointer Item) { delete static_cast<TObject*>(Item); }

// The new array is zero-initialised, so fresh slots are null. At most NewCapacity items are
// copied, so a caller shrinking below FCount must lower the count first. A capacity of 0 leaves
// FList empty.
void TQOZObjectList::Reallocate(Integer NewCapacity) {
    std::unique_ptr<Pointer[]> list;
    if (NewCapacity > 0) {
        list.reset(new Pointer[std::size_t(NewCapacity)]());
        std::copy_n(FList.get(), std::min(FCount, NewCapacity), list.get());
    }
    FList = std::move(list);
    FCapacity = NewCapacity;
}

void TQOZObjectList::Grow() {
    // Counts 0, 1 and 4 give capacities 1, 4 and 13; one step never adds more than 1280 slots.
    Integer delta = std::min(2 * FCount + 1, 1280);
    Reallocate(FCapacity + delta);
}

void TQOZObjectList::GrowIfFull() {
    if (FCount == FCapacity) Grow();
}

void TQOZObjectList::Shrink() {
    // Halves only below half full: a capacity of 13 holding 5 items becomes 6, which still leaves
    // room for the next Add.
    if (FCount < (FCapacity >> 1)) Reallocate(FCapacity >> 1);
}

void TQOZObjectList::RemoveSlots(Integer Index, Integer N) {
    Pointer* p = FList.get();
    // Shifts the tail left by N and nulls the vacated end slots, keeping the null invariant; the
    // removed objects are not freed here.
    std::copy(p + Index + N, p + FCount, p + Index);
    std::fill(p + FCount - N, p + FCount, nullptr);
    FCount -= N;
}

Pointer TQOZObjectList::Get(Integer Index) {
    CheckIndex(Index);
    return FList[Index];
}

void TQOZObjectList::TriggerDeleteEvent(Pointer& Item, Integer Index) {
    // Null items are never reported. The handler gets a copy, and setting that copy to null clears
    // the slot so an owning list will not free the object.
    if (!FOnDelete || !Item) return;
    Pointer ref = Item;
    try {
        FOnDelete(this, ref);
    } catch (...) {
        // A failing handler must not stop the deletion that asked it.
    }
    // The handler may have changed the list, so the slot is only touched while it still exists.
    if (ref == nullptr && Index >= 0 && Index < FCount) FList[Index] = nullptr;
    Item = ref;
}

void TQOZObjectList::Put(Integer Index, Pointer Item) {
    CheckIndex(Index);
    // Storing the same reference again would free the object the slot keeps pointing to.
    if (FList[Index] == Item) return;
    if (Pointer old = FList[Index]) {
        TriggerDeleteEvent(old, Index);
        // The handler may have shortened the list, so the index is checked again and a vanished
        // slot throws.
        CheckIndex(Index);
        if (FAutoClearObjects && FList[Index]) {
            Pointer obj = FList[Index];
            FList[Index] = nullptr;
            FreeObject(obj);
            CheckIndex(Index);
        }
    }
    FList[Index] = Item;
}

Integer TQOZObjectList::IndexOf(Pointer Item) const {
    for (Integer i = 0; i < FCount; ++i)
        if (FList[i] == Item) return i;
    return -1;
}

Integer TQOZObjectList::IndexOfFrom(Integer Start, Pointer Item) {
    // Start must be a valid index, so on an empty list this search and IndexOfBack throw rather
    // than answer -1.
    CheckIndex(Start);
    for (Integer i = Start; i < FCount; ++i)
        if (FList[i] == Item) return i;
    return -1;
}

Integer TQOZObjectList::IndexOfBack(Integer Start, Pointer Item) {
    CheckIndex(Start);
    for (Integer i = Start; i >= 0; --i)
        if (FList[i] == Item) return i;
    return -1;
}

Integer TQOZObjectList::Add(Pointer Item) {
    GrowIfFull();
    FList[FCount] = Item;
    return FCount++;
}

Integer TQOZObjectList::AddAndCheckDuplicates(Pointer Item) {
    Integer i = IndexOf(Item);
    // A linear search, so each call costs the length of the list.
    return i >= 0 ? i : Add(Item);
}

void TQOZObjectList::Insert(Integer Index, Pointer Item) {
    // Index equal to FCount is allowed and appends.
    if (Index < 0 || Index > FCount) Error(Index);
    GrowIfFull();
    Pointer* p = FList.get();
    // GrowIfFull guarantees that slot FCount exists for the last item to shift into.
    std::copy_backward(p + Index, p + FCount, p + FCount + 1);
    p[Index] = Item;
    ++FCount;
}

TQOZObjectList* TQOZObjectList::Expand() {
    GrowIfFull();
    return this;
}

void TQOZObjectList::Delete(Integer Index) {
    CheckIndex(Index);
    Pointer item = FList[Index];
    if (item) {
        TriggerDeleteEvent(item, Index);
        if (Index >= FCount) return; // the handler already removed it
        // Re-read because the handler may have nulled or replaced the slot; a nulled slot is still
        // removed, but nothing is freed.
        item = FList[Index];
    }
    RemoveSlots(Index, 1);
    Shrink();
    // Freed after the slot is gone, so a destructor that looks for itself in the list
    // finds nothing to remove twice.
    if (FAutoClearObjects && item) FreeObject(item);
}

// The handler runs, but the object itself is never freed here, even on an owning list.
Integer TQOZObjectList::Remove(Pointer Item) {
    Integer index = IndexOf(Item);
    if (index < 0) return -1;
    Pointer item = FList[index];
    TriggerDeleteEvent(item, index);
    if (index < FCount) {
        RemoveSlots(index, 1);
        Shrink();
    }
    return index;
}

void TQOZObjectList::DeleteRange(Integer First, Integer Last) {
    CheckIndex(First);
    CheckIndex(Last);
    if (Last < First) Error(Last);
    // Handlers run from Last down to First. The slots are then removed as one block without
    // freeing, and the block is cut at the new end if a handler shortened the list.
    for (Integer i = Last; i >= First; --i) {
        if (i >= FCount) continue; // a handler shortened the list
        Pointer item = FList[i];
        TriggerDeleteEvent(item, i);
    }
    if (First >= FCount) return;
    Last = std::min(Last, FCount - 1);
    RemoveSlots(First, Last - First + 1);
    Shrink();
}

void TQOZObjectList::Clear() { ClearKeeping(nullptr); }

void TQOZObjectList::ClearKeeping(const TQOZObjectList* Keep) {
    // Handlers and destructors may change the list, so each step re-reads the count.
    for (Integer i = FCount - 1; i >= 0; i = std::min(i - 1, FCount - 1)) {
        Pointer item = FList[i];
        TriggerDeleteEvent(item, i);
    }
    if (FAutoClearObjects) {
        // Freeing starts only after every handler has run, and objects that Keep also holds are
        // skipped.
        for (Integer i = FCount - 1; i >= 0; i = std::min(i - 1, FCount - 1)) {
            Pointer obj = FList[i];
            if (!obj || (Keep && Keep->IndexOf(obj) >= 0)) continue;
            FList[i] = nullptr;
            FreeObject(obj);
        }
    }
    FCount = 0;
    Reallocate(0);
}

void TQOZObjectList::Pack() {
    for (Integer i = FCount - 1; i >= 0; --i)
        if (i < FCount && FList[i] == nullptr) Delete(i);
}

void TQOZObjectList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[Index1], FList[Index2]);
}

void TQOZObjectList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Pointer* p = FList.get();
    // [A,B,C,D] with Move(0,2) gives [B,C,A,D]; with Move(3,1) it gives [A,D,B,C].
    if (CurIndex < NewIndex) std::rotate(p + CurIndex, p + CurIndex + 1, p + NewIndex + 1);
    else std::rotate(p + NewIndex, p + CurIndex, p + CurIndex + 1);
}

void TQOZObjectList::MoveRange(Integer First, Integer Last, Integer Target) {
    if (First == Target) return;
    CheckIndex(First);
    CheckIndex(Last);
    CheckIndex(Target);
    if (Last < First) Error(Last);
    if (Target >= First && Target <= Last) Error(Target);
    Pointer* p = FList.get();
    // The block ends up right before the item that stood at Target.
    if (Target < First) std::rotate(p + Target, p + First, p + Last + 1);
    else std::rotate(p + First, p + Last + 1, p + Target);
}

void TQOZObjectList::SetCapacity(Integer Value) {
    // The capacity can never drop below the current count.
    if (Value < FCount || Value > MaxListSize) Error(Value);
    if (Value != FCapacity) Reallocate(Value);
}

void TQOZObjectList::SetCount(Integer Value) {
    if (Value < 0 || Value > MaxListSize) Error(Value);
    if (Value > FCapacity) Reallocate(Value);
    if (Value >= FCount) {
        FCount = Value; // the new slots are already null
        return;
    }
    // An owning list frees what it drops; otherwise the objects would be lost for good.
    std::vector<Pointer> dropped;
    if (FAutoClearObjects)
        for (Integer i = FCount - 1; i >= Value; --i)
            if (FList[i]) dropped.push_back(FList[i]);
    // Slots are nulled and the count lowered before any object is freed, so destructors see the
    // shorter list; no delete event fires here.
    std::fill(FList.get() + Value, FList.get() + FCount, nullptr);
    FCount = Value;
    for (Pointer obj : dropped) FreeObject(obj);
}

void TQOZObjectList::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TQOZObjectList*>(Source);
    if (!src) {
        inherited::Assign(Source);
        return;
    }
    if (src == this) return;
    // Objects that the source also holds survive the clearing; and when the source owns its
    // objects this list only refers to them, or both lists would free them.
    ClearKeeping(src);
    if (src->FAutoClearObjects) FAutoClearObjects = false;
    // The clearing left the count at 0, so this only sizes the array to the source's capacity and
    // copies nothing.
    Reallocate(src->FCapacity);
    std::copy_n(src->FList.get(), src->FCount, FList.get());
    FCount = src->FCount;
}

void TQOZObjectList::QuickSort(Integer L, Integer R, const TQOZListSortCompareC& Compare, Pointer Cargo) {
    Integer i;
    do {
        i = L;
        Integer j = R;
        // The pivot is held by value, so the swaps cannot move it during this Hoare-style
        // partition around the middle item.
        Pointer pivot = FList[(L + R) >> 1];
        do {
            while (Compare(FList[i], pivot, Cargo) < 0) ++i;
            while (Compare(FList[j], pivot, Cargo) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(FList[i], FList[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Only the left part recurses; the right part is taken by the outer loop through L = i.
        if (L < j) QuickSort(L, j, Compare, Cargo);
        L = i;
    } while (i < R);
}

void TQOZObjectList::Sort(TQOZListSortCompare Compare, Pointer Cargo) {
    // Both sorting entry points do nothing on an empty list or without a comparer.
    if (FCount > 0 && Compare) QuickSort(0, FCount - 1, Compare, Cargo);
}

void TQOZObjectList::SortC(const TQOZListSortCompareC& Compare, Pointer Cargo) {
    if (FCount > 0 && Compare) QuickSort(0, FCount - 1, Compare, Cargo);
}
