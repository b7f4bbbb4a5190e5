/*
 * Checks TList, a growable list of raw pointers, and TObjectList, which can own and delete the
 * TObject items it holds. Small integers cast to Pointer serve as distinct, printable items.
 * TLoggingList records each Notify call so the tests can see which operations report added,
 * extracted or deleted items, and TCounted counts live instances so ownership shows in how many
 * remain. ExpectRaises runs a call and checks both the exception type and its message.
 */
#include "rtl/Lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
// The pointer is never dereferenced; the list only stores and compares it.
Pointer P(std::intptr_t v) { return reinterpret_cast<Pointer>(v); }

// Records what the list tells Notify, to check the hook's contract.
class TLoggingList : public TList {
public:
    std::string Log;
    // Clearing here keeps the deletions going to this class's Notify; once the base destructor
    // runs, virtual calls no longer reach the override.
    ~TLoggingList() override { Clear(); }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override {
        // The notification value indexes "aed", so each entry is the value followed by a, e or d.
        Log += std::to_string(std::intptr_t(Ptr)) + "aed"[Action] + ' ';
    }
};

template <class E> void ExpectRaises(std::function<void()> f, const String& message) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

struct TCounted : TObject {
    // Shared by every test in the file; each test must leave it where it started.
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    ~TCounted() override { --Alive; }
};
} // namespace

TEST(TListTest, AddInsertDeleteMoveExchangeKeepOrder) {
    TList l;
    // Add returns the index of the new item.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(l.Add(P(i)), i - 1);
    l.Insert(0, P(0));
    l.Insert(6, P(6)); // at Count appends
    l.Delete(3);       // removes 3
    l.Move(0, 4);      // 1 2 4 5 0 6
    l.Exchange(0, 5);  // 6 2 4 5 0 1
    std::vector<std::intptr_t> got;
    for (Pointer p : l) got.push_back(std::intptr_t(p));
    EXPECT_EQ(got, (std::vector<std::intptr_t>{6, 2, 4, 5, 0, 1}));
    EXPECT_EQ(l.First(), P(6));
    EXPECT_EQ(l.Last(), P(1));
    EXPECT_EQ(l.IndexOf(P(5)), 3);
    EXPECT_EQ(l.IndexOf(P(42)), -1);
    // Remove returns the index the item was taken from, or -1 when it is absent.
    EXPECT_EQ(l.Remove(P(4)), 2);
    EXPECT_EQ(l.Remove(P(4)), -1);
    // From 6 2 5 0 1, moving index 4 to the front gives 1 6 2 5 0.
    l.Move(4, 0);
    EXPECT_EQ(l[0], P(1));
    EXPECT_EQ(l[1], P(6));
}

TEST(TListTest, CapacityGrowsAndCountPadsWithNil) {
    TList l;
    EXPECT_EQ(l.Capacity(), 0);
    for (int i = 0; i < 100; ++i) l.Add(P(i + 1));
    EXPECT_GE(l.Capacity(), 100);
    // Growing Count pads with nil; after one more nil is put at index 50, Pack drops all three
    // nils, 102 - 3 = 99, and index 50 now holds 52.
    l.SetCount(102);
    EXPECT_EQ(l[101], nullptr);
    l.Put(50, nullptr);
    l.Pack();
    EXPECT_EQ(l.Count(), 99);
    EXPECT_EQ(l[50], P(52));
    l.SetCount(3);
    // Capacity may shrink to Count but not below it.
    l.SetCapacity(3);
    EXPECT_EQ(l.Capacity(), 3);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    // Clear also releases the storage.
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(TListTest, BadIndexesCountsAndCapacitiesRaise) {
    TList l;
    l.Add(P(1));
    l.Add(P(2));
    // Messages carry the bad index; Insert accepts Count but not beyond it, and on an empty list
    // First reports 0 while Last reports -1.
    ExpectRaises<EListError>([&] { l.Get(2); }, u"List index out of bounds (2)");
    ExpectRaises<EListError>([&] { l.Get(-1); }, u"List index out of bounds (-1)");
    ExpectRaises<EListError>([&] { l.Delete(5); }, u"List index out of bounds (5)");
    ExpectRaises<EListError>([&] { l.Insert(3, nullptr); }, u"List index out of bounds (3)");
    ExpectRaises<EListError>([&] { l.Put(2, nullptr); }, u"List index out of bounds (2)");
    ExpectRaises<EListError>([&] { l.Exchange(0, 2); }, u"List index out of bounds (2)");
    ExpectRaises<EListError>([&] { l.Move(0, 7); }, u"List index out of bounds (7)");
    ExpectRaises<EListError>([&] { l.SetCapacity(1); }, u"List capacity out of bounds (1)");
    ExpectRaises<EListError>([&] { l.SetCount(-1); }, u"List count out of bounds (-1)");
    TList empty;
    ExpectRaises<EListError>([&] { empty.First(); }, u"List index out of bounds (0)");
    ExpectRaises<EListError>([&] { empty.Last(); }, u"List index out of bounds (-1)");
    EXPECT_EQ(l.Count(), 2); // nothing changed by the failed calls
}

TEST(TListTest, NotifyReportsAddedExtractedDeletedButNotNil) {
    TLoggingList l;
    l.Add(P(1));
    l.Add(nullptr);
    l.Insert(0, P(2));
    l.Put(0, P(3));      // replaces 2
    l.Extract(P(1));
    l.Delete(0);         // 3
    l.Add(P(4));
    l.SetCount(0);
    // A nil item is never reported; Put reports the old item deleted then the new one added, and
    // SetCount(0) deletes 4 silently for the nil before it.
    EXPECT_EQ(l.Log, "1a 2a 2d 3a 1e 3d 4a 4d ");
    // Extracting an absent item returns nil.
    EXPECT_EQ(l.Extract(P(9)), nullptr);
}

TEST(TListTest, SortIsStableAndAssignCombinesAsSets) {
    TList l;
    for (int v : {35, 12, 31, 22, 11}) l.Add(P(v));
    // The comparer looks only at the tens digit; stable order keeps 12 before 11 and 35 before 31,
    // as they were added.
    l.Sort([](Pointer a, Pointer b) { return int(std::intptr_t(a) / 10 - std::intptr_t(b) / 10); });
    std::vector<std::intptr_t> got;
    for (Pointer p : l) got.push_back(std::intptr_t(p));
    EXPECT_EQ(got, (std::vector<std::intptr_t>{12, 11, 22, 35, 31}));

    auto values = [](TList& x) {
        std::vector<std::intptr_t> v;
        for (Pointer p : x) v.push_back(std::intptr_t(p));
        return v;
    };
    TList a, b;
    struct Case {
        TListAssignOp op;
        std::vector<std::intptr_t> want;
    } cases[] = {{laCopy, {2, 3, 4}}, {laAnd, {2, 3}},  {laOr, {1, 2, 3, 4}},
                 {laXor, {1, 4}},     {laSrcUnique, {4}}, {laDestUnique, {1}}};
    // a starts as {1, 2, 3} and b as {2, 3, 4}; laSrcUnique keeps what only b has, laDestUnique
    // what only a has.
    for (const Case& c : cases) {
        a.Clear();
        b.Clear();
        for (int v : {1, 2, 3}) a.Add(P(v));
        for (int v : {2, 3, 4}) b.Add(P(v));
        a.Assign(&b, c.op);
        EXPECT_EQ(values(a), c.want) << "operator " << c.op;
    }
}

TEST(TObjectListTest, FreesOwnedObjectsOnDeleteClearReplaceAndDestroy) {
    {
        // Owning by default: Delete, SetItem and leaving the scope free items, while Extract hands
        // one back to the caller, so the count goes 4, 3, 3, 2 and then 0.
        TObjectList l;
        for (int i = 0; i < 4; ++i) l.Add(new TCounted);
        EXPECT_EQ(TCounted::Alive, 4);
        l.Delete(0);
        EXPECT_EQ(TCounted::Alive, 3);
        l.SetItem(0, new TCounted); // the replaced object goes
        EXPECT_EQ(TCounted::Alive, 3);
        TObject* kept = l.Extract(l[1]);
        EXPECT_EQ(l.Count(), 2);
        delete kept;
        EXPECT_EQ(TCounted::Alive, 2);
        l.Add(new TCounted);
    }
    EXPECT_EQ(TCounted::Alive, 0);

    TCounted shared;
    {
        // A non-owning list never deletes, so the stack object survives Clear and destruction.
        TObjectList notOwning(false);
        notOwning.Add(&shared);
        notOwning.Clear();
        notOwning.Add(&shared);
    }
    EXPECT_EQ(TCounted::Alive, 1);
}

TEST(TObjectListTest, FindInstanceOfExactOrDescendant) {
    TObjectList l;
    l.Add(new TList);
    l.Add(new TObjectList);
    // By default only the exact class matches; false also accepts descendants, the third argument
    // is the start index, and nothing here is exactly TObject.
    EXPECT_EQ(l.FindInstanceOf(TObjectList::StaticClass()), 1);
    EXPECT_EQ(l.FindInstanceOf(TList::StaticClass(), false), 0);
    EXPECT_EQ(l.FindInstanceOf(TList::StaticClass(), false, 1), 1);
    EXPECT_EQ(l.FindInstanceOf(TObject::StaticClass()), -1);
}
