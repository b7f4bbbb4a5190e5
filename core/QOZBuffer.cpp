/*
 * Implements a buffer base with stream and file persistence, plus a singly linked LIFO buffer, a
 * stack whose Pop discards the top item, and a doubly linked list with a cursor. Persistence walks
 * nodes through FirstNode, NextNode and GetItem, which each container defines. Saving writes a
 * length-prefixed marker followed by size-prefixed item blocks; loading checks the marker, clears,
 * and Puts freshly allocated blocks. Item sizes come only from the OnGetItemSize event.
 */
#include "core/QOZBuffer.h"

#include "rtl/Streams.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_CLASS(TQOZBuffer)
IMPLEMENT_CLASS(TQOZDynLIFOBuffer)
IMPLEMENT_CLASS(TQOZStack)
IMPLEMENT_CLASS(TQOZList)

namespace {
constexpr Integer kMarkerLength = 22;

[[noreturn]] void ReadError() { throw EReadError(u"Stream read error"); }
} // namespace

// ---------------------------------------------------------------------------------------------
TQOZBuffer::TQOZBuffer(TPersistent* AOwner) : TQOZObject(AOwner) {}

// Without an OnGetItemSize handler every size is 0, so only size fields are written.
Integer TQOZBuffer::GetItemSize(Pointer Node) {
    Integer size = 0;
    if (FOnGetItemSize) FOnGetItemSize(this, GetItem(Node), size);
    return size;
}

void TQOZBuffer::SaveToStream(TStream* Stream) {
    Stream->WriteValue<Integer>(kMarkerLength);
    // The marker is written as kMarkerLength characters, so its byte count depends on
    // sizeof(Char).
    Stream->WriteBuffer(QOZBufferStreamMarker, kMarkerLength * Integer(sizeof(Char)));
    Pointer node = nullptr;
    // The LIFO buffer is walked from its oldest entry up to the top, so reloading with Put
    // rebuilds the same order.
    for (FirstNode(node); !EOFBuffer(node); NextNode(node)) {
        Pointer item = GetItem(node);
        // A size that cannot be read back (negative, or data that is not there) is written as 0.
        Integer size = item ? std::max(GetItemSize(node), 0) : 0;
        Stream->WriteValue<Integer>(size);
        if (size > 0) Stream->WriteBuffer(item, size);
    }
}

void TQOZBuffer::LoadFromStream(TStream* Stream) {
    Integer length = 0;
    // A short read or an unexpected marker length returns silently, leaving the contents
    // untouched.
    if (Stream->ReadData(length) != Integer(sizeof length) || length != kMarkerLength) return;
    Char marker[kMarkerLength];
    if (Stream->Read(marker, Integer(sizeof marker)) != Integer(sizeof marker)) return;
    // Contents are cleared only after the marker matches.
    if (String(marker, kMarkerLength) != QOZBufferStreamMarker) return;
    Clear();
    while (Stream->Position() < Stream->Size()) {
        Integer size = Stream->ReadValue<Integer>();
        // Checked before allocating: a damaged size must not become a huge allocation.
        if (size < 0 || size > Stream->Size() - Stream->Position()) ReadError();
        // A zero-size item still gets a 1-byte block, so a null result can only mean out of
        // memory.
        Pointer block = std::malloc(std::size_t(size > 0 ? size : 1));
        if (!block) throw EOutOfMemory(u"Out of memory");
        try {
            Stream->ReadBuffer(block, size);
        } catch (...) {
            std::free(block);
            throw;
        }
        if (!Put(block)) std::free(block); // a full buffer keeps nothing of it
    }
}

void TQOZBuffer::SaveToFile(const String& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TQOZBuffer::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------------------------
TQOZDynLIFOBuffer::TQOZDynLIFOBuffer(TPersistent*) : TQOZBuffer(nullptr) {}

// Remaining items are released through clearItem.
TQOZDynLIFOBuffer::~TQOZDynLIFOBuffer() { Clear(); }

void TQOZDynLIFOBuffer::clearItem(Pointer Item) {
    // Items go to OnDestroyItem when it is set, otherwise to free.
    if (FOnDestroyItem) FOnDestroyItem(this, Item);
    else if (Item) std::free(Item);
}

// Traversal starts at the bottom, oldest node. Each NextNode rescans from the top, so a full walk
// costs time quadratic in the count.
void TQOZDynLIFOBuffer::FirstNode(Pointer& Node) {
    TQOZDynNode* n = FTop;
    while (n && n->Next) n = n->Next;
    Node = n;
}

void TQOZDynLIFOBuffer::NextNode(Pointer& Node) {
    TQOZDynNode* target = static_cast<TQOZDynNode*>(Node);
    TQOZDynNode* above = nullptr;
    // Finds the node whose Next is the target; past the top this yields null, which ends the walk.
    for (TQOZDynNode* n = FTop; n && n != target; n = n->Next) above = n;
    Node = above;
}

Pointer TQOZDynLIFOBuffer::GetItem(Pointer Node) { return Node ? static_cast<TQOZDynNode*>(Node)->Item : nullptr; }

bool TQOZDynLIFOBuffer::Put(Pointer Item) {
    // In circle mode a full buffer drops its bottom, oldest entry to make room; otherwise Put
    // fails and the caller keeps Item.
    if (IsFull()) {
        // A limit below 1 leaves no entry to drop for the new one.
        if (!FCircleMode || FMaxEntries < 1) return false;
        // With a limit of 1 the only entry is the bottom, so Clear drops it.
        if (FMaxEntries == 1) Clear();
        else {
            TQOZDynNode* prev = nullptr;
            TQOZDynNode* bottom = FTop;
            while (bottom->Next) {
                prev = bottom;
                bottom = bottom->Next;
            }
            if (prev) prev->Next = nullptr;
            else FTop = nullptr;
            // The cursor is reset if it was on the dropped node, so it does not point at freed
            // memory.
            if (FCurrent == bottom) FCurrent = nullptr;
            Pointer old = bottom->Item;
            delete bottom;
            --FCount;
            clearItem(old);
        }
    }
    FTop = new TQOZDynNode{Item, FTop};
    ++FCount;
    return true;
}

// Pops the top node and hands its item to the caller; returns null when the buffer is empty.
Pointer TQOZDynLIFOBuffer::Get() {
    if (!FTop) return nullptr;
    TQOZDynNode* n = FTop;
    FTop = n->Next;
    if (FCurrent == n) FCurrent = nullptr;
    Pointer item = n->Item;
    delete n;
    --FCount;
    return item;
}

void TQOZDynLIFOBuffer::Clear() {
    // Each node is unlinked and counted down before its item is released.
    while (TQOZDynNode* n = FTop) {
        FTop = n->Next;
        --FCount;
        Pointer item = n->Item;
        delete n;
        clearItem(item);
    }
    FCount = 0;
    FCurrent = nullptr;
}

// ---------------------------------------------------------------------------------------------
void TQOZStack::Pop() {
    // Popping an empty stack does nothing; otherwise the top item is released through clearItem.
    if (IsEmpty()) return;
    clearItem(Get());
}

// ---------------------------------------------------------------------------------------------
TQOZList::TQOZList(TPersistent* AOwner) : TQOZBuffer(AOwner) {}

TQOZList::~TQOZList() { Clear(); }

void TQOZList::NextNode(Pointer& Node) { Node = Node ? static_cast<TQOZBiDynNode*>(Node)->Next : nullptr; }

Pointer TQOZList::GetItem(Pointer Node) { return Node ? static_cast<TQOZBiDynNode*>(Node)->Item : nullptr; }

// Every node is created here so FCount rises in one place; the caller sets the links.
TQOZBiDynNode* TQOZList::NewNode(Pointer Item) {
    auto* n = new TQOZBiDynNode;
    n->Item = Item;
    ++FCount;
    return n;
}

// Appends at the end; the first node ever added also becomes the cursor.
bool TQOZList::Put(Pointer Item) {
    if (IsFull()) return false;
    TQOZBiDynNode* n = NewNode(Item);
    n->Prev = FLast;
    if (FLast) FLast->Next = n;
    else {
        FRoot = n;
        FCurrent = n;
    }
    FLast = n;
    return true;
}

bool TQOZList::Insert(Pointer Item) {
    if (IsFull()) return false;
    // With no cursor this appends; otherwise the new node is linked after the cursor, which does
    // not move.
    if (!FCurrent) return Put(Item);
    TQOZBiDynNode* n = NewNode(Item);
    n->Prev = FCurrent;
    n->Next = FCurrent->Next;
    if (FCurrent->Next) FCurrent->Next->Prev = n;
    else FLast = n;
    FCurrent->Next = n;
    return true;
}

bool TQOZList::Add(Pointer Item) {
    Last();
    return Insert(Item);
}

bool TQOZList::Prepend(Pointer Item) {
    // An empty list goes through Put so FRoot, FLast and the cursor all get set.
    if (IsEmpty()) return Put(Item);
    if (IsFull()) return false;
    TQOZBiDynNode* n = NewNode(Item);
    n->Next = FRoot;
    FRoot->Prev = n;
    FRoot = n;
    return true;
}

bool TQOZList::InsertAt(Pointer Item, Integer Position) {
    // Positions are 1-based, and 0 or below prepends. For example, InsertAt(x,2) on a,b,c gives
    // a,b,x,c. An out-of-range Position leaves the cursor where it was and inserts after it.
    if (Position <= 0) return Prepend(Item);
    Seek(Position);
    return Insert(Item);
}

void TQOZList::Next() {
    // From no cursor this starts at the first node; at the last node the cursor stays put.
    if (!FCurrent) FCurrent = FRoot;
    else if (FCurrent->Next) FCurrent = FCurrent->Next;
}

void TQOZList::Prev() {
    if (FCurrent && FCurrent->Prev) FCurrent = FCurrent->Prev;
}

TQOZBiDynNode* TQOZList::NodeAt(Integer Position) const {
    if (Position < 1 || Position > FCount) return nullptr;
    TQOZBiDynNode* n;
    // Walks from the nearer end. For example, with 10 nodes, position 3 walks forward from FRoot
    // and position 8 walks back from FLast.
    if (Position < FCount / 2) {
        n = FRoot;
        for (Integer i = 1; i < Position; ++i) n = n->Next;
    } else {
        n = FLast;
        for (Integer i = FCount; i > Position; --i) n = n->Prev;
    }
    return n;
}

void TQOZList::Seek(Integer Position) {
    // Out-of-range positions leave the cursor unchanged.
    if (TQOZBiDynNode* n = NodeAt(Position)) FCurrent = n;
}

// Unlinks the cursor node, returns its item, and moves the cursor to the following node, or to
// null after the last.
Pointer TQOZList::Get() {
    TQOZBiDynNode* n = FCurrent;
    if (!n) return nullptr;
    if (n->Prev) n->Prev->Next = n->Next;
    else FRoot = n->Next;
    if (n->Next) n->Next->Prev = n->Prev;
    else FLast = n->Prev;
    FCurrent = n->Next;
    Pointer item = n->Item;
    delete n;
    --FCount;
    return item;
}

void TQOZList::Delete() {
    if (!FCurrent) return;
    Pointer item = Get();
    // The item is handed to OnDestroyItem only if a handler is set.
    if (FOnDestroyItem) FOnDestroyItem(this, item);
}

Pointer TQOZList::ExtractByNr(Integer Position) {
    // Checked first because Seek would not move the cursor, and Get would then remove whatever
    // node the cursor is on.
    if (Position < 1 || Position > FCount) return nullptr;
    Seek(Position);
    return Get();
}

Pointer TQOZList::GetItemByNr(Integer Position) {
    TQOZBiDynNode* n = NodeAt(Position);
    return n ? n->Item : nullptr;
}

void TQOZList::SetItem(Integer Position, Pointer Item) {
    if (TQOZBiDynNode* n = NodeAt(Position)) n->Item = Item;
}

Integer TQOZList::IndexOf(Pointer Item) {
    if (!FRoot) return -1;
    Integer i = 0;
    // Counts from 0, unlike the 1-based positions. The cursor is left on the match, or on the last
    // node when the item is absent; Remove relies on this to Get the found node.
    for (FCurrent = FRoot;; FCurrent = FCurrent->Next, ++i) {
        if (FCurrent->Item == Item) return i;
        if (!FCurrent->Next) return -1;
    }
}

void TQOZList::Remove(Pointer Item) {
    if (IndexOf(Item) >= 0) Get();
}

void TQOZList::Clear() {
    // Deletes the nodes only; items are not passed to OnDestroyItem.
    while (TQOZBiDynNode* n = FRoot) {
        FRoot = n->Next;
        delete n;
    }
    FRoot = FLast = FCurrent = nullptr;
    FCount = 0;
}

void TQOZList::LoadFromStream(TStream* Stream) {
    // EndUpdate and First run whether or not loading throws, leaving the cursor on the first node.
    BeginUpdate();
    try {
        inherited::LoadFromStream(Stream);
    } catch (...) {
        EndUpdate();
        First();
        throw;
    }
    EndUpdate();
    First();
}
