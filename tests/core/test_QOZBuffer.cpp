/*
 * Tests for three pointer containers, a LIFO buffer, a stack and a list with a cursor, and for the
 * stream format they share. Most items are small integers cast to pointers, so nothing is
 * allocated and identity is easy to check. The stream tests use real 4-byte heap blocks that the
 * test frees itself. OnDestroyItem handlers record what a container throws away instead of freeing
 * it, and OnGetItemSize tells the save code how many bytes to write for each item.
 */
#include "core/QOZBuffer.h"

#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// P and V turn small integers into pointers and back, so items can be compared by value.
Pointer P(std::intptr_t v) { return reinterpret_cast<Pointer>(v); }
std::intptr_t V(Pointer p) { return reinterpret_cast<std::intptr_t>(p); }

// A LIFO buffer of tagged pointers whose destruction is recorded instead of freed.
struct Recorded {
    std::vector<std::intptr_t> destroyed;
    TQOZDestroyItemEvent Event() {
        return TQOZDestroyItemEvent([this](TObject*, Pointer item) { destroyed.push_back(V(item)); });
    }
};

// Pops until empty, so the result lists the buffer from the top down.
std::vector<std::intptr_t> Drain(TQOZDynLIFOBuffer& b) {
    std::vector<std::intptr_t> r;
    while (!b.IsEmpty()) r.push_back(V(b.Get()));
    return r;
}

TEST(QOZDynLIFOBuffer, LimitsWithAndWithoutCircleMode) {
    struct Case {
        int max;
        bool circle;
        std::vector<std::intptr_t> held;      // top first
        std::vector<std::intptr_t> destroyed;
    } cases[] = {
        {3, true, {4, 3, 2}, {1}},
        {3, false, {3, 2, 1}, {}},
        {1, true, {4}, {1, 2, 3}},
        {-1, true, {4, 3, 2, 1}, {}},
        {0, true, {}, {}},  // no entry to drop: nothing is stored
        {-5, true, {}, {}},
    };
    // With max 3 and circle mode, the oldest item, 1, is destroyed to make room for 4. Without
    // circle mode, 4 is refused and not destroyed. With max 1, each Put drops the item before it.
    // -1 sets no limit. 0 and -5 store nothing.
    for (auto& c : cases) {
        Recorded rec;
        TQOZDynLIFOBuffer b(nullptr);
        b.SetOnDestroyItem(rec.Event());
        b.SetMaxEntries(c.max);
        b.SetCircleMode(c.circle);
        for (int i = 1; i <= 4; ++i) b.Put(P(i));
        EXPECT_EQ(b.Count(), int(c.held.size()));
        EXPECT_EQ(Drain(b), c.held) << c.max << c.circle;
        EXPECT_EQ(rec.destroyed, c.destroyed) << c.max << c.circle;
        // Get on an empty buffer returns nullptr.
        EXPECT_EQ(b.Get(), nullptr);
        EXPECT_EQ(b.Count(), 0);
    }
}

TEST(QOZDynLIFOBuffer, ClearDestroysFromTheTop) {
    Recorded rec;
    {
        TQOZDynLIFOBuffer b(nullptr);
        b.SetOnDestroyItem(rec.Event());
        for (int i = 1; i <= 3; ++i) b.Put(P(i));
        // Clear destroys from the top, 3, 2, 1. The buffer stays usable, and its destructor later
        // destroys the 9.
        b.Clear();
        EXPECT_EQ(rec.destroyed, (std::vector<std::intptr_t>{3, 2, 1}));
        b.Put(P(9));
    }
    EXPECT_EQ(rec.destroyed.back(), 9); // destruction clears
}

TEST(QOZStack, PushPopTopAndExtract) {
    Recorded rec;
    TQOZStack s(nullptr);
    s.SetOnDestroyItem(rec.Event());
    EXPECT_EQ(s.Top(), nullptr); // an empty stack stays empty
    EXPECT_EQ(s.Count(), 0);
    // Pop on an empty stack calls no destroy handler.
    s.Pop();
    EXPECT_TRUE(rec.destroyed.empty());
    s.Push(P(1));
    s.Push(P(2));
    EXPECT_EQ(V(s.Top()), 2);
    EXPECT_EQ(s.Count(), 2);
    s.Pop();
    EXPECT_EQ(rec.destroyed, (std::vector<std::intptr_t>{2}));
    // ExtractTop hands the item back without destroying it, so only 2 is ever recorded.
    EXPECT_EQ(V(s.ExtractTop()), 1);
    EXPECT_EQ(s.ExtractTop(), nullptr);
    EXPECT_EQ(rec.destroyed.size(), 1u);
}

// Walks the 1-based numbers from 1 to Count.
std::vector<std::intptr_t> Items(TQOZList& l) {
    std::vector<std::intptr_t> r;
    for (int i = 1; i <= l.Count(); ++i) r.push_back(V(l.GetItemByNr(i)));
    return r;
}

TEST(QOZList, PositionsSearchAndRemoval) {
    TQOZList l(nullptr);
    EXPECT_EQ(l.IndexOf(P(1)), -1);
    EXPECT_TRUE(l.IsLast());
    for (int i = 1; i <= 3; ++i) l.Add(P(i));
    EXPECT_EQ(V(l.GetItemByNr(2)), 2);
    EXPECT_EQ(l.GetItemByNr(0), nullptr);
    EXPECT_EQ(l.GetItemByNr(4), nullptr);
    // IndexOf is 0-based, while GetItemByNr is 1-based: item 2 is the second node and has index 1.
    EXPECT_EQ(l.IndexOf(P(2)), 1);
    EXPECT_EQ(V(l.Item()), 2); // the search leaves the cursor on the match
    EXPECT_EQ(l.IndexOf(P(7)), -1);
    // A failed search leaves the cursor at the end.
    EXPECT_TRUE(l.IsLast());
    l.Remove(P(2));
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 3}));
    l.Remove(P(7));
    EXPECT_EQ(l.Count(), 2);
    l.SetItem(2, P(5));
    // SetItem with number 3 on a list of two items is ignored.
    l.SetItem(3, P(6));
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{1, 5}));
    EXPECT_EQ(V(l.ExtractByNr(1)), 1);
    EXPECT_EQ(l.ExtractByNr(2), nullptr);
    EXPECT_EQ(l.IndexOf(P(5)), 0);
    EXPECT_EQ(V(l.LastItem()), 5);
}

TEST(QOZList, InsertionsAndCursor) {
    struct Case {
        int position;
        std::vector<std::intptr_t> result;
    } cases[] = {{1, {1, 9, 2}}, {0, {9, 1, 2}}, {-3, {9, 1, 2}}, {2, {1, 2, 9}}};
    for (auto& c : cases) {
        TQOZList l(nullptr);
        l.Put(P(1));
        l.Put(P(2));
        l.InsertAt(P(9), c.position);
        EXPECT_EQ(Items(l), c.result) << c.position;
    }

    TQOZList l(nullptr);
    l.Put(P(1));
    EXPECT_EQ(V(l.Item()), 1); // the first node becomes the cursor
    l.Put(P(2));
    l.Prepend(P(0));
    l.Last();
    // Next on the last node stays there, and Prev on the first node stays there.
    l.Next();
    EXPECT_EQ(V(l.Item()), 2);
    l.First();
    l.Prev();
    EXPECT_EQ(V(l.Item()), 0);
    l.Seek(2);
    EXPECT_EQ(V(l.Item()), 1);
    // Seek uses 1-based numbers; an out-of-range number leaves the cursor where it was.
    l.Seek(5);
    EXPECT_EQ(V(l.Item()), 1);
    EXPECT_EQ(V(l.Get()), 1); // the cursor moves on to the following node
    EXPECT_EQ(V(l.Item()), 2);
    EXPECT_EQ(V(l.Get()), 2);
    EXPECT_EQ(l.Item(), nullptr);
    // Each Get above also took its node out of the list, so only 0 is left. With the cursor past
    // the end, Get returns nullptr, and Next goes back to the first node.
    EXPECT_EQ(l.Get(), nullptr);
    l.Next();
    EXPECT_EQ(V(l.Item()), 0);

    std::vector<std::intptr_t> destroyed;
    l.SetOnDestroyItem([&](TObject*, Pointer item) { destroyed.push_back(V(item)); });
    l.Delete();
    EXPECT_EQ(destroyed, (std::vector<std::intptr_t>{0}));
    EXPECT_TRUE(l.IsEmpty());

    TQOZList full(nullptr);
    full.SetMaxEntries(2);
    EXPECT_TRUE(full.Add(P(1)));
    EXPECT_TRUE(full.Prepend(P(0)));
    // Once the list holds MaxEntries items, Add, Prepend and InsertAt all return false and leave
    // it unchanged.
    EXPECT_FALSE(full.Add(P(2)));
    EXPECT_FALSE(full.Prepend(P(3)));
    EXPECT_FALSE(full.InsertAt(P(4), 1));
    EXPECT_EQ(Items(full), (std::vector<std::intptr_t>{0, 1}));
}

// Items of buffers that hold raw blocks: 4-byte blocks with a value.
Pointer Block(std::int32_t v) {
    // The block comes from malloc; whoever ends up holding it must free it.
    auto* p = static_cast<std::int32_t*>(std::malloc(4));
    *p = v;
    return p;
}
std::int32_t BlockValue(Pointer p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
TQOZGetItemSizeEvent FourBytes() {
    return TQOZGetItemSizeEvent([](TObject*, Pointer, Integer& size) { size = 4; });
}
void FreeListItems(TQOZList& l) {
    // The list has no destroy handler here, so the blocks are freed one by one before Clear.
    for (int i = 1; i <= l.Count(); ++i) std::free(l.GetItemByNr(i));
    l.Clear();
}

TEST(QOZBufferStream, SaveAndLoadKeepTheOrder) {
    TMemoryStream m;
    {
        TQOZDynLIFOBuffer b(nullptr);
        b.SetOnGetItemSize(FourBytes());
        for (int v : {10, 20, 30}) b.Put(Block(v));
        b.SaveToStream(&m);
    }
    EXPECT_EQ(m.Size(), 72); // 4 + 44 + 3 * (4 + 4)
    const auto* bytes = static_cast<const Byte*>(m.Memory());
    // The first byte is the marker length, 22. The marker takes 44 bytes, at two bytes per
    // character.
    EXPECT_EQ(bytes[0], 22);
    EXPECT_EQ(String(reinterpret_cast<const Char*>(bytes + 4), 22), u"@QOZBufferStream-V0.1@");
    // Offset 52 is 4 + 44 for the header plus the first item's 4-byte size field.
    EXPECT_EQ(BlockValue(const_cast<Byte*>(bytes + 52)), 10); // oldest first

    m.SetPosition(0);
    TQOZDynLIFOBuffer b(nullptr);
    b.LoadFromStream(&m);
    std::vector<std::int32_t> values;
    while (!b.IsEmpty()) {
        Pointer p = b.Get();
        values.push_back(BlockValue(p));
        std::free(p);
    }
    // The buffer saved its oldest item first, so loading it back puts 30 on top again.
    EXPECT_EQ(values, (std::vector<std::int32_t>{30, 20, 10}));

    m.SetPosition(0);
    TQOZList l(nullptr);
    l.LoadFromStream(&m);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(BlockValue(l.Item()), 10); // cursor on the first node
    EXPECT_EQ(BlockValue(l.GetItemByNr(3)), 30);
    // The list's update count is back at zero after loading.
    EXPECT_FALSE(l.Updating());
    TMemoryStream again;
    l.SetOnGetItemSize(FourBytes());
    l.SaveToStream(&again);
    ASSERT_EQ(again.Size(), m.Size());
    // The list writes exactly the bytes the buffer wrote.
    EXPECT_EQ(std::memcmp(again.Memory(), m.Memory(), 72), 0);
    FreeListItems(l);
}

TEST(QOZBufferStream, FilesAndItemsWithoutSize) {
    auto path = std::filesystem::temp_directory_path() / ("qozbuffer-" + std::to_string(::getpid()) + ".bin");
    String name = Str(path.string());
    TQOZList l(nullptr);
    l.Add(P(1));
    l.Add(P(2));
    l.SaveToFile(name); // no OnGetItemSize: only the size fields
    // 48 is the 4-byte length plus the 44-byte marker; 8 is two 4-byte size fields with no data
    // after them.
    EXPECT_EQ(std::filesystem::file_size(path), 48u + 8u);
    l.Clear();
    l.LoadFromFile(name);
    EXPECT_EQ(l.Count(), 2);
    FreeListItems(l);
    std::filesystem::remove(path);
    // The file is gone, so loading raises EFOpenError.
    EXPECT_THROW(l.LoadFromFile(name), EFOpenError);
}

std::unique_ptr<TMemoryStream> Stream(std::initializer_list<std::int32_t> sizesAndData, bool goodHeader = true,
                                      int extraBytes = 0) {
    auto m = std::make_unique<TMemoryStream>();
    // Writes the header, then each value as 4 bytes: a size field, then that many bytes of data.
    // extraBytes lengthens the stream past the last value.
    m->WriteValue<std::int32_t>(22);
    String marker = goodHeader ? u"@QOZBufferStream-V0.1@" : u"@QOZBufferStream-V0.2@";
    m->WriteBuffer(marker.data(), 44);
    for (std::int32_t v : sizesAndData) m->WriteValue(v);
    m->SetSize(m->Size() + extraBytes);
    m->SetPosition(0);
    return m;
}

TEST(QOZBufferStream, DamagedStreams) {
    struct Case {
        const char* what;
        std::unique_ptr<TMemoryStream> stream;
        bool raises;
        std::vector<std::int32_t> held; // top first; 99 is the block held before loading
    } cases[] = {
        {"wrong marker", Stream({4, 7}, false), false, {99}},
        {"empty stream", std::make_unique<TMemoryStream>(), false, {99}},
        {"no items", Stream({}), false, {}},
        {"one item", Stream({4, 7}), false, {7}},
        {"truncated item", Stream({4, 7, 8, 1}), true, {7}},
        {"negative size", Stream({4, 7, -1}), true, {7}},
        {"huge size", Stream({0x7FFFFFFF}), true, {}},
        {"half a size field", Stream({4, 7}, true, 2), true, {7}},
    };
    // A wrong marker or an empty stream leaves the held 99 alone. A good header replaces the
    // contents, so even "no items" drops 99. A bad item after a good one raises EReadError and
    // keeps what was read before it. A huge size raises before anything is stored.
    for (auto& c : cases) {
        TQOZDynLIFOBuffer b(nullptr); // frees its raw blocks, so the leak checker sees every path
        b.Put(Block(99));
        if (c.raises) EXPECT_THROW(b.LoadFromStream(c.stream.get()), EReadError) << c.what;
        else EXPECT_NO_THROW(b.LoadFromStream(c.stream.get())) << c.what;
        std::vector<std::int32_t> held;
        while (!b.IsEmpty()) {
            Pointer p = b.Get();
            held.push_back(BlockValue(p));
            std::free(p);
        }
        EXPECT_EQ(held, c.held) << c.what;
    }
}

TEST(QOZBufferStream, BlocksThatCannotBeStoredAreFreed) {
    std::unique_ptr<TMemoryStream> m(Stream({4, 1, 4, 2, 4, 3}));
    TQOZDynLIFOBuffer b(nullptr);
    b.SetCircleMode(false);
    // Circle mode is off and the limit is 2, so the third loaded block is refused rather than
    // making room for itself.
    b.SetMaxEntries(2);
    b.LoadFromStream(m.get()); // the third block has no room; the leak checker sees it freed
    EXPECT_EQ(b.Count(), 2);
    b.Clear();
}

} // namespace
