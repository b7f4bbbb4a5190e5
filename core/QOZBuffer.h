/*
 * The abstract buffer sets one walk that works on any container. FirstNode starts it with an
 * opaque node pointer, NextNode advances that pointer, GetItem reads each node and EOFBuffer ends
 * the walk, while Put and Get add and take items. The LIFO buffer keeps one chain that runs from
 * its newest node down to the oldest. The stack only renames its Put, Get and top access. The list
 * keeps both ends and a cursor over a doubly linked chain. The count, the entry limit and the item
 * events live in the base and serve every container.
 */
#pragma once
// Small containers of untyped items sharing one base and one stream format: a linked
// last-in-first-out buffer, the object stack on it and a doubly linked list with a cursor.
// Items without an OnDestroyItem handler are raw memory blocks (malloc), as loading makes them.

#include "core/QOZClass.h"

class TStream;

struct TQOZDynNode {
    Pointer Item = nullptr;
    TQOZDynNode* Next = nullptr;
};
// A node of the list's chain, linking from FRoot to FLast.
struct TQOZBiDynNode {
    Pointer Item = nullptr;
    TQOZBiDynNode* Next = nullptr;
    TQOZBiDynNode* Prev = nullptr;
};

using TQOZDestroyItemEvent = TEvent<TObject*, Pointer>;
using TQOZGetItemSizeEvent = TEvent<TObject*, Pointer, Integer&>;
using TQOZCompareItemEvent = TEvent<TObject*, Pointer, Pointer, Integer&>;

// The marker that opens a buffer stream (22 UTF-16 code units after their count).
inline constexpr const Char* QOZBufferStreamMarker = u"@QOZBufferStream-V0.1@";

class TQOZBuffer : public TQOZObject {
    DECLARE_CLASS(TQOZBuffer, TQOZObject)
public:
    explicit TQOZBuffer(TPersistent* AOwner);

    // The node is an in/out value that the caller hands back to NextNode, GetItem and EOFBuffer,
    // and both containers here treat a null node as the end of the walk.
    virtual void FirstNode(Pointer& Node) = 0;
    virtual void NextNode(Pointer& Node) = 0;
    virtual Pointer GetItem(Pointer Node) = 0;
    virtual bool EOFBuffer(Pointer Node) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool IsFull() = 0;
    // Answers whether the item was stored; an item that was not stays the caller's.
    virtual bool Put(Pointer Item) = 0;
    virtual Pointer Get() = 0;
    virtual void Clear() = 0;
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream);

    Integer GetItemSize(Pointer Node);
    void BeginUpdate() { ++FUpdateCount; }
    // The counter nests, so each BeginUpdate needs its own EndUpdate, and extra EndUpdate calls
    // stop at zero instead of going negative.
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    bool Updating() const { return FUpdateCount > 0; }
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

    Integer Count() const { return FCount; }
    Integer MaxEntries() const { return FMaxEntries; }
    // This changes only the limit, so items already stored stay when it drops below Count, and
    // IsFull then answers true.
    void SetMaxEntries(Integer Value) { FMaxEntries = Value; }
    const TQOZDestroyItemEvent& OnDestroyItem() const { return FOnDestroyItem; }
    void SetOnDestroyItem(const TQOZDestroyItemEvent& Value) { FOnDestroyItem = Value; }
    const TQOZGetItemSizeEvent& OnGetItemSize() const { return FOnGetItemSize; }
    void SetOnGetItemSize(const TQOZGetItemSizeEvent& Value) { FOnGetItemSize = Value; }

protected:
    Integer FUpdateCount = 0;
    Integer FMaxEntries = -1; // -1: no limit
    Integer FCount = 0;
    TQOZDestroyItemEvent FOnDestroyItem;
    TQOZGetItemSizeEvent FOnGetItemSize;
};

class TQOZDynLIFOBuffer : public TQOZBuffer {
    DECLARE_CLASS(TQOZDynLIFOBuffer, TQOZBuffer)
public:
    // The owner is not kept.
    explicit TQOZDynLIFOBuffer(TPersistent* AOwner);
    ~TQOZDynLIFOBuffer() override;

    // Oldest to newest, so that loading (which pushes) keeps the order.
    void FirstNode(Pointer& Node) override;
    void NextNode(Pointer& Node) override;
    Pointer GetItem(Pointer Node) override;
    bool EOFBuffer(Pointer Node) override { return Node == nullptr; }
    bool IsEmpty() override { return FTop == nullptr; }
    // A limit of 0, or any negative value other than -1, answers full even when the buffer is
    // empty: with FMaxEntries 0 and FCount 0, the test 0 >= 0 holds.
    bool IsFull() override { return FMaxEntries != -1 && FCount >= FMaxEntries; }
    bool Put(Pointer Item) override;
    Pointer Get() override;
    void Clear() override;

    bool CircleMode() const { return FCircleMode; }
    void SetCircleMode(bool Value) { FCircleMode = Value; }

protected:
    void clearItem(Pointer Item);
    TQOZDynNode* FTop = nullptr; // newest; Next leads to the older ones

private:
    bool FCircleMode = true;
    TQOZDynNode* FCurrent = nullptr;
};

class TQOZStack : public TQOZDynLIFOBuffer {
    DECLARE_CLASS(TQOZStack, TQOZDynLIFOBuffer)
public:
    using TQOZDynLIFOBuffer::TQOZDynLIFOBuffer;
    // Both overloads forward to Put and return its answer.
    bool Push(TObject* Item) { return Put(Item); }
    bool Push(Pointer Item) { return Put(Item); }
    void Pop();
    // This reads without removing and gives null both on an empty stack and for a stored null
    // item, so only IsEmpty tells the two apart.
    Pointer Top() const { return FTop ? FTop->Item : nullptr; }
    Pointer ExtractTop() { return Get(); }
};

// Positions are 1-based from the first node.
class TQOZList : public TQOZBuffer {
    DECLARE_CLASS(TQOZList, TQOZBuffer)
public:
    explicit TQOZList(TPersistent* AOwner);
    ~TQOZList() override;

    // A walk starts at the first node and moves away from it, and the walk leaves the cursor
    // untouched.
    void FirstNode(Pointer& Node) override { Node = FRoot; }
    void NextNode(Pointer& Node) override;
    Pointer GetItem(Pointer Node) override;
    bool EOFBuffer(Pointer Node) override { return Node == nullptr; }
    bool IsEmpty() override { return FRoot == nullptr; }
    bool IsFull() override { return FMaxEntries != -1 && FCount >= FMaxEntries; }
    bool Put(Pointer Item) override;
    Pointer Get() override;
    void Clear() override;
    void LoadFromStream(TStream* Stream) override;

    void First() { FCurrent = FRoot; }
    void Last() { FCurrent = FLast; }
    void Next();
    void Prev();
    // On an empty list both the cursor and FLast are null, so IsLast answers true.
    bool IsLast() const { return FCurrent == FLast; }
    // This gives null when no cursor is set and also when the current item is itself null.
    Pointer Item() const { return FCurrent ? FCurrent->Item : nullptr; }
    Pointer LastItem() const { return FLast ? FLast->Item : nullptr; }
    void Seek(Integer Position);

    bool Insert(Pointer Item);
    bool Add(Pointer Item);
    bool Prepend(Pointer Item);
    bool InsertAt(Pointer Item, Integer Position);
    void Delete();
    Pointer Extract() { return Get(); }
    Pointer ExtractByNr(Integer Position);
    Pointer GetItemByNr(Integer Position);
    void SetItem(Integer Position, Pointer Item);
    Pointer Items(Integer Position) { return GetItemByNr(Position); }
    Integer IndexOf(Pointer Item);
    void Remove(Pointer Item);

    const TQOZCompareItemEvent& OnCompareItem() const { return FOnCompareItem; }
    void SetOnCompareItem(const TQOZCompareItemEvent& Value) { FOnCompareItem = Value; }

private:
    TQOZBiDynNode* NodeAt(Integer Position) const;
    TQOZBiDynNode* NewNode(Pointer Item);

    // FRoot and FLast are the two ends of the chain, and FCurrent is the cursor that First, Last,
    // Next, Prev and Item work on.
    TQOZBiDynNode* FCurrent = nullptr;
    TQOZBiDynNode* FLast = nullptr;
    TQOZBiDynNode* FRoot = nullptr;
    TQOZCompareItemEvent FOnCompareItem;
};
