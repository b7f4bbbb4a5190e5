/*
 * Tests for TQOZObjectList, a list of untyped pointers that can also own TObject items: its growth
 * and shrink rules, bounds errors and their messages, insertion, search, reordering and range
 * deletion. With AutoClearObjects set, deleting, replacing or dropping an item frees it. An
 * OnDelete handler can take an item over by freeing it and setting it to null. Tracked counts
 * destructions, so each test can check that every owned object is freed exactly once. Most items
 * are small integers cast to pointers, which Items reads back for comparison.
 */
#include "core/QOZObjectList.h"

#include <gtest/gtest.h>

namespace {

// An object that records its destruction, so double frees and leaks show up as counts.
struct Tracked : TObject {
    // A counter owned by the test, incremented by each destructor.
    int* freed;
    explicit Tracked(int* f) : freed(f) {}
    ~Tracked() override { ++*freed; }
};

// Turns a small integer into a pointer value; these pointers are only stored and compared, never
// dereferenced.
Pointer P(std::intptr_t v) { return reinterpret_cast<Pointer>(v); }

std::vector<std::intptr_t> Items(TQOZObjectList& l) {
    std::vector<std::intptr_t> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(reinterpret_cast<std::intptr_t>(l[i]));
    return r;
}

// Appends the values 1 to n, so index i holds i + 1.
void Fill(TQOZObjectList& l, int n) {
    for (int i = 1; i <= n; ++i) l.Add(P(i));
}

// Capacity steps 1, 4, 4, 4, 13 as five items are added. Deleting from the end down to six items
// keeps it at 13, and the next delete, leaving five, drops it to 6; growing from 640 adds 1280
// slots.
TEST(QOZObjectList, GrowsAndShrinksByItsRules) {
    TQOZObjectList l;
    std::vector<int> caps;
    for (int i = 1; i <= 5; ++i) {
        l.Add(P(i));
        caps.push_back(l.Capacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{1, 4, 4, 4, 13}));
    for (int i = 6; i <= 10; ++i) l.Add(P(i));
    EXPECT_EQ(l.Capacity(), 13);
    while (l.Count() > 6) {
        l.Delete(l.Count() - 1);
        EXPECT_EQ(l.Capacity(), 13);
    }
    l.Delete(0);
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Capacity(), 6);

    TQOZObjectList big;
    // The count is set before the capacity, because a capacity below the count raises, as the
    // range test checks.
    big.SetCount(640);
    big.SetCapacity(640);
    big.Add(nullptr);
    EXPECT_EQ(big.Capacity(), 640 + 1280);
}

// Each out-of-range call raises EQOZListError with the rejected value in its message, for example
// DeleteRange(2, 1) reports 1 and MoveRange(0, 2, 1) reports the target 1, and none of the calls
// changes the list. On an empty list, First raises while Last returns null.
TEST(QOZObjectList, RangeErrorsCarryTheOffendingValue) {
    TQOZObjectList l;
    Fill(l, 3);
    // Runs fn and returns the error text as UTF-8, or "no error" when nothing was raised.
    auto message = [&](auto fn) {
        try {
            fn();
        } catch (const EQOZListError& e) {
            return UTF8Encode(e.Message());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { l.Get(3); }), "List index (3) out of bounds ");
    EXPECT_EQ(message([&] { l.Get(-1); }), "List index (-1) out of bounds ");
    EXPECT_EQ(message([&] { l.Insert(4, nullptr); }), "List index (4) out of bounds ");
    EXPECT_EQ(message([&] { l.DeleteRange(2, 1); }), "List index (1) out of bounds ");
    EXPECT_EQ(message([&] { l.MoveRange(0, 2, 1); }), "List index (1) out of bounds ");
    EXPECT_EQ(message([&] { l.SetCapacity(2); }), "List index (2) out of bounds ");
    EXPECT_EQ(message([&] { l.SetCount(MaxListSize + 1); }), "List index (134217728) out of bounds ");
    EXPECT_EQ(message([&] { l.IndexOfBack(5, nullptr); }), "List index (5) out of bounds ");
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_THROW(TQOZObjectList().First(), EQOZListError);
    EXPECT_EQ(TQOZObjectList().Last(), nullptr);
}

// IndexOfFrom searches forward from its start and IndexOfBack searches backward, both returning -1
// when the value is absent. AddAndCheckDuplicates returns the existing index for a value already
// present without adding it again, and the new index otherwise.
TEST(QOZObjectList, InsertSearchAndReorder) {
    TQOZObjectList l;
    Fill(l, 3);
    l.Insert(3, P(4)); // at count appends
    l.Insert(0, P(0));
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(l.IndexOf(P(3)), 3);
    EXPECT_EQ(l.IndexOfFrom(4, P(3)), -1);
    EXPECT_EQ(l.IndexOfBack(4, P(1)), 1);
    EXPECT_EQ(l.IndexOfBack(4, P(9)), -1);
    EXPECT_EQ(l.AddAndCheckDuplicates(P(2)), 2);
    EXPECT_EQ(l.AddAndCheckDuplicates(P(5)), 5);
    // Trace: {0,1,2,3,4,5} becomes {5,1,2,3,4,0} after the exchange, then taking 5 out of index 0
    // and inserting it at index 2 gives {1,2,5,3,4,0}.
    l.Exchange(0, 5);
    l.Move(0, 2);
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 2, 5, 3, 4, 0}));

    // MoveRange puts the block first..last in front of the item that held index target before the
    // move: moving A B in front of D gives C A B D E, and moving A in front of E gives B C D A E.
    struct Case {
        int first, last, target;
        std::vector<std::intptr_t> result;
    } cases[] = {
        {0, 1, 3, {3, 1, 2, 4, 5}}, // C A B D E
        {3, 4, 0, {4, 5, 1, 2, 3}}, // D E A B C
        {1, 1, 1, {1, 2, 3, 4, 5}},
        {0, 0, 4, {2, 3, 4, 1, 5}},
    };
    for (auto& c : cases) {
        TQOZObjectList m;
        Fill(m, 5);
        m.MoveRange(c.first, c.last, c.target);
        EXPECT_EQ(Items(m), c.result) << c.first << " " << c.last << " " << c.target;
    }
}

// DeleteRange(2, 4) removes indexes 2 to 4 inclusive, that is the values 3, 4 and 5. SetCount(9)
// pads with two nulls, and after the first item is nulled, Pack removes all three nulls.
TEST(QOZObjectList, DeleteRangeAndPack) {
    TQOZObjectList l;
    Fill(l, 10);
    l.DeleteRange(2, 4);
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 2, 6, 7, 8, 9, 10}));
    l.SetCount(9);
    l.Put(0, nullptr);
    l.Pack();
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{2, 6, 7, 8, 9, 10}));
}

// Five Tracked objects are created in all, and the final count of five shows each was freed once,
// by the test or by the list.
TEST(QOZObjectList, OwnershipFreesEachObjectOnce) {
    int freed = 0;
    {
        TQOZObjectList l;
        l.SetAutoClearObjects(true);
        auto* a = new Tracked(&freed);
        auto* b = new Tracked(&freed);
        l.Add(a);
        l.Add(b);
        l.Add(new Tracked(&freed));
        EXPECT_EQ(l.Remove(a), 0); // Remove never frees
        EXPECT_EQ(freed, 0);
        // a was removed without being freed, so the test frees it itself.
        delete a;
        l.Delete(0); // b
        EXPECT_EQ(freed, 2);
        l.Put(0, l[0]); // the same object again: nothing happens
        EXPECT_EQ(freed, 2);
        l.Put(0, new Tracked(&freed)); // replacing frees the old one
        EXPECT_EQ(freed, 3);
        l.Add(new Tracked(&freed));
        l.SetCount(1); // dropping owned objects frees them
        EXPECT_EQ(freed, 4);
        // Growing the count pads with nulls; the one object still held is freed when the list goes
        // out of scope.
        l.SetCount(3);
        EXPECT_EQ(l[2], nullptr);
    }
    EXPECT_EQ(freed, 5);
}

// A handler that frees the item and sets it to null takes it over, so the list does not free it
// again: three objects give three frees. a comes first in the seen order because of Delete(0).
TEST(QOZObjectList, DeleteEventCanTakeItemsOver) {
    int freed = 0;
    std::vector<Pointer> seen;
    TQOZObjectList l;
    l.SetAutoClearObjects(true);
    l.SetOnDelete([&](TObject* sender, Pointer& item) {
        EXPECT_EQ(sender, &l);
        seen.push_back(item);
        delete static_cast<Tracked*>(item);
        item = nullptr;
    });
    auto* a = new Tracked(&freed);
    auto* b = new Tracked(&freed);
    auto* c = new Tracked(&freed);
    l.Add(a);
    l.Add(b);
    l.Add(c);
    l.Delete(0);
    EXPECT_EQ(freed, 1);
    l.Clear();
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(seen, (std::vector<Pointer>{a, c, b})); // Clear runs from the last to the first
    // Clear also releases the storage, leaving capacity 0 and a null backing array.
    EXPECT_EQ(l.Capacity(), 0);
    EXPECT_EQ(l.List(), nullptr);
}

TEST(QOZObjectList, DeleteEventHandlerFailuresAndChanges) {
    int freed = 0;
    TQOZObjectList l;
    l.SetAutoClearObjects(true);
    // A throwing handler that took the item over: the list does not free it again.
    auto* a = new Tracked(&freed);
    l.Add(a);
    l.SetOnDelete([&](TObject*, Pointer& item) {
        delete static_cast<Tracked*>(item);
        item = nullptr;
        throw Exception(u"handler failed");
    });
    // The handler's exception is not expected to escape Delete, and the item is still removed.
    l.Delete(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(l.Count(), 0);

    // A handler that empties the list while Clear walks it.
    TQOZObjectList m;
    Fill(m, 5);
    int calls = 0;
    // The handler cuts the list to one item on its first call, and Clear is expected to cope with
    // the shorter list, giving just two handler calls before the list is empty.
    m.SetOnDelete([&](TObject*, Pointer&) {
        ++calls;
        if (m.Count() > 1) m.SetCount(1);
    });
    m.Clear();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(m.Count(), 0);

    // And one that shortens the list during DeleteRange.
    TQOZObjectList n;
    Fill(n, 6);
    // The range holds the values 2 to 5; when the handler sees 5 it cuts the list to three items,
    // and only the first item is expected to remain.
    n.SetOnDelete([&](TObject*, Pointer& item) {
        if (item == P(5)) n.SetCount(3);
    });
    n.DeleteRange(1, 4);
    EXPECT_EQ(Items(n), (std::vector<std::intptr_t>{1}));
}

// Assign copies pointers: the object held only by dst is freed, the shared one survives, and dst
// stops owning its items, so the two lists never free the same object. Assigning a list to itself
// keeps its contents, and src frees the remaining two when it goes out of scope.
TEST(QOZObjectList, AssignCopiesReferencesWithoutDoubleFrees) {
    int freed = 0;
    {
        TQOZObjectList src, dst;
        src.SetAutoClearObjects(true);
        dst.SetAutoClearObjects(true);
        auto* shared = new Tracked(&freed);
        src.Add(shared);
        src.Add(new Tracked(&freed));
        dst.Add(shared);                  // also held by the source: must survive
        dst.Add(new Tracked(&freed));     // only in dst: freed by the assignment
        dst.Assign(&src);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(dst.Count(), 2);
        EXPECT_EQ(dst[0], shared);
        EXPECT_FALSE(dst.AutoClearObjects()); // the source keeps ownership
        dst.Assign(&dst);
        EXPECT_EQ(dst.Count(), 2);
    }
    EXPECT_EQ(freed, 3);

    TQOZObjectList plain;
    TQOZMargins notAList;
    // Assigning from an object that is not a list raises EConvertError.
    EXPECT_THROW(plain.Assign(&notAList), EConvertError);
}

// Sort passes its cargo pointer to every comparison, here a call counter, and the duplicate values
// end up adjacent; SortC takes the same comparison signature, and a reversed comparison sorts in
// descending order.
TEST(QOZObjectList, SortOrdersByTheComparison) {
    TQOZObjectList l;
    for (int v : {5, 3, 9, 1, 7, 3, 2}) l.Add(P(v));
    int calls = 0;
    l.Sort(
        [](Pointer a, Pointer b, Pointer cargo) {
            ++*static_cast<int*>(cargo);
            auto x = reinterpret_cast<std::intptr_t>(a), y = reinterpret_cast<std::intptr_t>(b);
            return x < y ? -1 : x > y ? 1 : 0;
        },
        &calls);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 2, 3, 3, 5, 7, 9}));
    l.SortC([](Pointer a, Pointer b, Pointer) { return a > b ? -1 : a < b ? 1 : 0; }, nullptr);
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{9, 7, 5, 3, 3, 2, 1}));
    TQOZObjectList empty;
    // Sorting an empty list with no comparison function is expected to do nothing.
    empty.Sort(nullptr, nullptr);
}

} // namespace
