// Item containers: the list operations and their change notifications, the item record, the
// container stream and file, random access, and what damaged files leave behind.

#include "core/QOZCustomContainer.h"
#include "core/QOZStringList.h"
#include "core/QOZWave.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Copies the whole stream from position 0 and leaves the position at the end; ReadBuffer is
// skipped for an empty stream.
TBytes Contents(TStream& s) {
    TBytes r(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!r.empty()) s.ReadBuffer(r.data(), Integer(r.size()));
    return r;
}

struct TempFile {
    std::filesystem::path path;
    // The name joins a tag and the process id under the system temp directory, so separate tests
    // and processes use separate files; the destructor removes the file.
    explicit TempFile(const char* tag)
        : path(std::filesystem::temp_directory_path() /
               (std::string("qozcont-") + tag + "-" + std::to_string(::getpid()))) {}
    ~TempFile() { std::filesystem::remove(path); }
    String Name() const { return Str(path.string()); }
    TBytes Read() const {
        std::ifstream f(path, std::ios::binary);
        // Reads the whole file as bytes; the default iterator marks end of file.
        return TBytes(std::istreambuf_iterator<char>(f), {});
    }
    void Write(const TBytes& b) const {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
};

// Add(nullptr) makes the list create a new item and returns its index; the item's fields are set
// only after it is in the list.
TQOZStringListItem* AddItem(TQOZStringList& list, const String& desc, Word ident,
                            std::initializer_list<const char16_t*> lines, bool compressed = false) {
    auto* item = list.Items(list.Add(nullptr));
    item->SetDescription(desc);
    item->SetIdent(ident);
    item->SetCompressed(compressed);
    for (auto* l : lines) item->Items()->Add(l);
    return item;
}

// One entry per item, "description/ident[/c]:text|", so two containers compare as one string.
std::string Describe(TQOZStringList& list) {
    std::string r;
    for (Integer i = 0; i < list.Count(); ++i) {
        auto* it = list.Items(i);
        r += UTF8Encode(it->Description()) + "/" + std::to_string(it->Ident()) + (it->Compressed() ? "/c" : "") +
             ":" + UTF8Encode(it->Items()->Text()) + "|";
    }
    return r;
}

// Counts the container's change notifications (its OnChange with the container as sender).
struct ChangeCounter {
    int changes = 0;
    std::vector<TObject*> senders;
    // Replaces any earlier OnChange handler of the container; the counter must outlive every
    // change it records.
    explicit ChangeCounter(TQOZCustomContainer& c) {
        c.SetOnChange([this](TObject* s) {
            ++changes;
            senders.push_back(s);
        });
    }
};

TEST(Container, ListOperationsAndTheirChanges) {
    TQOZStringList list(nullptr);
    ChangeCounter counter(list);
    EXPECT_TRUE(list.Empty());
    auto* a = AddItem(list, u"a", 1, {});
    auto* b = AddItem(list, u"b", 2, {});
    auto* c = AddItem(list, u"c", 3, {});
    EXPECT_EQ(a->Owner(), &list);
    EXPECT_EQ(c->ListIndex(), 2);

    counter.changes = 0;
    // Moving an item to its own index changes nothing and sends no notification.
    list.Move(2, 2);
    EXPECT_EQ(counter.changes, 0);
    list.Move(2, 0);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(list.Contents(0), c);
    EXPECT_EQ(list.IndexOf(b), 2);

    // Insert with nullptr creates an item of the list's item class at index 1; the insert and the
    // delete each add one notification, three counting the move.
    list.Insert(1, nullptr);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Contents(1)->ClassType(), TQOZStringListItem::StaticClass());
    list.Delete(1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(counter.changes, 3);

    // Each out-of-range index raises EListError and leaves the count unchanged.
    EXPECT_THROW(list.Contents(3), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Move(0, 7), EListError);
    EXPECT_THROW(list.Insert(9, nullptr), EListError);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ComponentCount(), 3); // the refused insert made no stray item

    // Names compare exactly, first match wins.
    AddItem(list, u"b", 9, {});
    // A second item named "b" does not hide the first, and "B" finds nothing.
    EXPECT_EQ(list.ContentsByName(u"b"), b);
    EXPECT_EQ(list.ContentsByName(u"B"), nullptr);

    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.ComponentCount(), 0);
}

TEST(Container, ItemChangesReachTheContainerEvenInsideAnUpdate) {
    TQOZStringList list(nullptr);
    auto* a = AddItem(list, u"a", 1, {});
    ChangeCounter counter(list);
    // The single notification has the item itself as its sender, and EndUpdate(false) adds none.
    list.BeginUpdate();
    a->SetIdent(5);
    list.EndUpdate(false);
    ASSERT_EQ(counter.senders.size(), 1u);
    EXPECT_EQ(counter.senders[0], a);
}

TEST(Container, ItemFreedFromOutsideLeavesTheList) {
    TQOZStringList list(nullptr);
    auto* a = AddItem(list, u"a", 1, {});
    AddItem(list, u"b", 2, {});
    // Deleting an item directly takes it out of the list, and the other item stays.
    delete a;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Contents(0)->Description(), u"b");

    // An item that the container does not own, added twice, freed once.
    auto* stray = new TQOZStringListItem(nullptr);
    list.Add(stray);
    list.Add(stray);
    // Clear empties the list even when the same item, which the list does not own, is in it twice.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Container, AssignCopiesWithOneChangeAndRefusesStrangers) {
    TQOZStringList src(nullptr), dst(nullptr);
    // Five items, the odd ones compressed, each with one line; dst's old item is to be replaced.
    for (int i = 0; i < 5; ++i) AddItem(src, u"item" + Str(std::to_string(i)), Word(i), {u"line"}, i % 2 == 1);
    src.SetDefaultCompressed(true);
    AddItem(dst, u"old", 1, {});
    ChangeCounter counter(dst);
    dst.Assign(&src);
    // The whole Assign sends one notification; the items are new copies owned by dst, and
    // DefaultCompressed is copied too.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(Describe(dst), Describe(src));
    EXPECT_TRUE(dst.DefaultCompressed());
    EXPECT_NE(dst.Contents(0), src.Contents(0));
    EXPECT_EQ(dst.Contents(0)->Owner(), &dst);

    TQOZWaveList waves(nullptr);
    // A wave list holds another kind of item, so Assign raises EConvertError.
    EXPECT_THROW(dst.Assign(&waves), EConvertError);
}

TEST(Container, SourceChangeFreesItemData) {
    TQOZStringList list(nullptr);
    auto* a = AddItem(list, u"a", 1, {u"x", u"y"});
    ChangeCounter counter(list);
    // Switching the source to sdFile empties every item's lines and notifies once; setting the
    // same source again does nothing, while a new prefix notifies.
    list.SetSource(sdFile);
    EXPECT_EQ(a->Items()->Count(), 0);
    EXPECT_EQ(list.Source(), sdFile);
    EXPECT_EQ(counter.changes, 1);
    list.SetSource(sdFile);
    EXPECT_EQ(counter.changes, 1);
    list.SetPrefix(ppFixed);
    EXPECT_EQ(list.FilePrefix(), ppFixed);
    EXPECT_EQ(counter.changes, 2);
}

// The first byte holds flags, as the fixtures show: 0x01 compressed, 0x02 a description follows as
// a length byte and ANSI bytes, 0x04 a 4-byte identifier follows. An item without lines writes
// nothing more.
TEST(ItemRecord, CommonHeaderFixtures) {
    struct Case {
        const char* name;
        String desc;
        Word ident;
        bool compressed;
        TBytes bytes;
    } cases[] = {
        {"nothing set", u"", 0, false, {0x00}},
        {"largest identifier", u"", 65535, false, {0x04, 0xFF, 0xFF, 0x00, 0x00}},
        {"compressed flag alone", u"", 0, true, {0x01}},
        {"description in ANSI", u"\u00e9t\u00e9", 2, false, {0x06, 0x03, 0xE9, 't', 0xE9, 0x02, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQOZStringListItem item(nullptr), back(nullptr);
        item.SetDescription(c.desc);
        item.SetIdent(c.ident);
        item.SetCompressed(c.compressed);
        TBytesStream s;
        item.SaveToStream(&s);
        EXPECT_EQ(Contents(s), c.bytes);
        // back first holds other values, so the load must reset fields the record leaves out and
        // drop the old line.
        back.SetDescription(u"previous");
        back.SetIdent(4);
        back.Items()->Add(u"previous line");
        s.SetPosition(0);
        back.LoadFromStream(&s);
        EXPECT_EQ(back.Description(), c.desc);
        EXPECT_EQ(back.Ident(), c.ident);
        EXPECT_EQ(back.Compressed(), c.compressed);
        EXPECT_EQ(back.Items()->Count(), 0);
        EXPECT_EQ(s.Position(), s.Size());
    }
}

// Descriptions are cut to 255 characters so their length fits the byte; the record is flags,
// length, 255 bytes and the 4-byte identifier.
TEST(ItemRecord, LongDescriptionsAreCutSoTheLengthByteHolds) {
    TQOZStringListItem item(nullptr), back(nullptr);
    String longText(300, u'x');
    longText[254] = u'\u20ac'; // one byte in the ANSI code page
    item.SetDescription(longText);
    item.SetIdent(3);
    TBytesStream s;
    item.SaveToStream(&s);
    TBytes b = Contents(s);
    ASSERT_EQ(b.size(), 1u + 1 + 255 + 4);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[2 + 254], 0x80);
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_EQ(back.Description(), longText.substr(0, 255));
    EXPECT_EQ(back.Ident(), 3);
}

TEST(ContainerStream, EmptyAndRoundTrip) {
    TQOZStringList empty(nullptr);
    TBytesStream s;
    // An empty container writes only its 4-byte item count.
    empty.SaveToStream(&s);
    EXPECT_EQ(Contents(s), TBytes(4, 0));

    TQOZStringList list(nullptr), back(nullptr);
    AddItem(list, u"first", 1, {u"a", u"b"});
    AddItem(list, u"", 0, {});
    AddItem(list, u"third", 300, {u"c"}, true);
    TBytesStream t;
    list.SaveToStream(&t);
    TBytes bytes = Contents(t);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], ITF_DESCRIPTION | ITF_IDENT | ITF_DATA); // no signature, no offsets
    AddItem(back, u"old", 9, {u"z"});
    ChangeCounter counter(back);
    t.SetPosition(0);
    // Loading replaces the old item and sends one notification.
    back.LoadFromStream(&t);
    EXPECT_EQ(Describe(back), Describe(list));
    EXPECT_EQ(counter.changes, 1);
}

TEST(ContainerFile, LayoutSignatureAndOffsets) {
    TempFile f("layout");
    TQOZStringList empty(nullptr);
    // A file puts a length byte of 8 and an 8-character signature before the count: 13 bytes for
    // an empty list.
    empty.SaveToFile(f.Name());
    TBytes e = f.Read();
    TBytes expected = {8};
    for (char ch : std::string("QOZSLL30")) expected.push_back(Byte(ch));
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(e, expected);

    TQOZStringList list(nullptr);
    AddItem(list, u"one", 1, {u"1"});
    AddItem(list, u"two", 2, {u"2", u"22"});
    AddItem(list, u"three", 3, {u"3"}, true);
    list.SaveToFile(f.Name());
    TBytes b = f.Read();
    Integer off[3];
    // After the count at offset 9 comes one 4-byte offset per item, so the first record starts at
    // 13 + 3 × 4 = 25 and each next one follows the previous record's size.
    std::memcpy(off, b.data() + 13, 12);
    EXPECT_EQ(b[9], 3);
    EXPECT_EQ(off[0], 25);
    TBytesStream first;
    list.Contents(0)->SaveToStream(&first);
    TBytesStream second;
    list.Contents(1)->SaveToStream(&second);
    EXPECT_EQ(off[1], 25 + Integer(first.Size()));
    EXPECT_EQ(off[2], off[1] + Integer(second.Size()));

    TQOZStringList back(nullptr);
    back.LoadFromFile(f.Name());
    EXPECT_EQ(Describe(back), Describe(list));

    // Random access reads the third record alone: the first two may be garbage.
    for (Integer i = 25; i < off[2]; ++i) b[std::size_t(i)] = 0xEE;
    f.Write(b);
    Integer count = -1;
    TList offsets;
    // The type, the count and the offset table come from the header alone, so the overwritten
    // records do not matter.
    EXPECT_EQ(QOZListGetFileType(f.Name(), count, &offsets), icStringList);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(offsets.Count(), 3);
    TQOZStringListItem item(nullptr);
    EXPECT_TRUE(QOZListGetItemFromFile(f.Name(), icStringList, nullptr, 2, &item));
    EXPECT_EQ(item.Description(), u"three");
    EXPECT_EQ(item.Items()->Text(), u"3\r\n");
    EXPECT_TRUE(item.Compressed());
    TQOZStringListItem viaList(nullptr);
    EXPECT_TRUE(QOZListGetItemFromFile(f.Name(), icWave, &offsets, 2, &viaList)); // a given list is trusted
    EXPECT_EQ(viaList.Description(), u"three");
    // Index 3 is past the three offsets.
    EXPECT_THROW(QOZListGetItemFromFile(f.Name(), icStringList, &offsets, 3, &viaList), EListError);
    // A null stream returns false instead of raising.
    EXPECT_FALSE(QOZListGetItemFromStream(nullptr, nullptr, 0, &viaList));
}

TEST(ContainerFile, KindsAndWrongSignatures) {
    TempFile f("kinds");
    TQOZStringList list(nullptr);
    AddItem(list, u"keep", 1, {u"x"});
    list.SaveToFile(f.Name());

    TQOZWaveList waves(nullptr);
    waves.Add(nullptr);
    ChangeCounter counter(waves);
    // Loading a string-list file into a wave list raises a plain Exception naming the file and the
    // class; the wave list keeps its item and sends no notification.
    try {
        waves.LoadFromFile(f.Name());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassType(), Exception::StaticClass());
        EXPECT_EQ(UTF8Encode(e.Message()), "Cannot open file \"" + f.path.string() + "\": TQOZWaveList");
    }
    EXPECT_EQ(waves.Count(), 1);
    EXPECT_EQ(counter.changes, 0);
    TQOZWaveListItem witem(nullptr);
    EXPECT_THROW(QOZListGetItemFromFile(f.Name(), icWave, nullptr, 0, &witem), Exception);

    // The first matching signature wins: the image list's, never the image-list item's.
    TBytes iml = {8, 'Q', 'O', 'Z', 'I', 'M', 'L', '3', '0', 0, 0, 0, 0};
    f.Write(iml);
    Integer count = -1;
    EXPECT_EQ(QOZListGetFileType(f.Name(), count, nullptr), icImageList);
    EXPECT_EQ(count, 0);

    TBytes unknown = {8, 'Q', 'O', 'Z', 'X', 'X', 'L', '3', '0', 2, 0, 0, 0, 1, 2, 3, 4};
    // An unknown signature gives icInvalid; the count is still reported, and the offset list keeps
    // its one entry.
    f.Write(unknown);
    TList offsets;
    offsets.Add(reinterpret_cast<Pointer>(NativeInt(77)));
    EXPECT_EQ(QOZListGetFileType(f.Name(), count, &offsets), icInvalid);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(offsets.Count(), 1); // left alone

    // Count bytes that make a value far larger than a 13-byte file could hold raise EReadError.
    TBytes huge = iml;
    huge[9] = 0xFF;
    huge[12] = 0x7F;
    f.Write(huge);
    EXPECT_THROW(QOZListGetFileType(f.Name(), count, &offsets), EReadError);

    EXPECT_THROW(list.LoadFromFile(f.Name() + u".missing"), EFOpenError);
}

TEST(ContainerFile, Suffixes) {
    struct Case {
        TQOZListItemClassType type;
        bool dot;
        const char16_t* suffix;
    } cases[] = {{icWave, true, u".wav"},  {icGeneric, false, u"*"},       {icInvalid, true, u""},
                 {icStringList, true, u".txt"}, {icImageListItem, false, u"bmp"}, {icImageList, false, u"iml"}};
    // Suffixes for each kind, with or without the leading dot; the generic kind gives "*" and the
    // invalid kind an empty string.
    for (const auto& c : cases) EXPECT_EQ(QOZICGetItemSuffix(c.type, c.dot), c.suffix) << int(c.type);
}

TEST(ContainerStream, DamagedDataRaisesAndLeavesTheContainerAsItWas) {
    TQOZStringList good(nullptr);
    AddItem(good, u"alpha", 1, {u"a", u"b"});
    AddItem(good, u"beta", 2, {u"c"}, true);
    TBytesStream gs;
    good.SaveToStream(&gs);
    const TBytes bytes = Contents(gs);
    // Layout: count(4) | 0E 05 "alpha" id(4) len(4) text(6) | 0F 04 "beta" id(4) compressed...
    struct Case {
        const char* name;
        std::function<void(TBytes&)> damage;
    } cases[] = {
        {"count cut off", [](TBytes& b) { b.resize(2); }},
        {"negative count", [](TBytes& b) { b[3] = 0x80; }},
        {"count larger than the stream can hold", [](TBytes& b) { b[0] = 200; }},
        {"record cut off at the flags", [](TBytes& b) { b[0] = 3; }},
        {"description length past the record", [](TBytes& b) {
             b.resize(6);
             b[5] = 50;
         }},
        {"identifier cut off", [](TBytes& b) { b.resize(4 + 2 + 5 + 2); }},
        {"negative text length", [](TBytes& b) { b[4 + 2 + 5 + 4 + 3] = 0xFF; }},
        {"text length beyond the stream", [](TBytes& b) { b[4 + 2 + 5 + 4] = 0xF0; }},
        {"compressed text cut off", [](TBytes& b) { b.resize(b.size() - 3); }},
    };
    // Offsets follow the layout above: 4 + 2 + 5 is past the count, flags, length byte and
    // "alpha", so 4 + 2 + 5 + 4 is the first byte of the text length and + 3 its top byte; 0xF0 in
    // the first byte makes the length exceed the stream. Every damage must raise before the list
    // changes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes bad = bytes;
        c.damage(bad);
        TQOZStringList list(nullptr);
        AddItem(list, u"keep", 7, {u"kept"});
        const std::string before = Describe(list);
        ChangeCounter counter(list);
        TBytesStream s(bad);
        EXPECT_THROW(list.LoadFromStream(&s), EReadError);
        EXPECT_EQ(Describe(list), before);
        EXPECT_EQ(counter.changes, 0);
        EXPECT_EQ(list.ComponentCount(), 1); // nothing half-read stays behind
    }
}

// A form that holds a string list.
class TListHolder : public TComponent {
    DECLARE_CLASS(TListHolder, TComponent)
public:
    explicit TListHolder(TComponent* AOwner) : TComponent(AOwner) {}
    // Passes each owned component to Proc, which is how WriteComponent reaches the lists.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};
IMPLEMENT_CLASS(TListHolder)

TEST(Container, ItemsStreamAsChildComponentsOfTheContainer) {
    // Registers the list classes so that ReadComponent can create them from the stream.
    RegisterClasses({TQOZStringList::StaticClass(), TQOZWaveList::StaticClass()});
    TListHolder form(nullptr);
    auto* list = new TQOZStringList(&form);
    list->SetName(u"Strings");
    list->SetDefaultCompressed(true);
    AddItem(*list, u"first", 1, {u"a", u"b"});
    AddItem(*list, u"", 0, {});
    AddItem(*list, u"third", 3, {u"c"}, true);
    auto* waves = new TQOZWaveList(&form);
    waves->SetName(u"Sounds");
    auto* w = waves->Items(waves->Add(nullptr));
    // These bytes must come back unchanged from the read item's memory wave.
    const TBytes wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                        1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    TBytesStream ws(wav);
    w->Wave()->LoadFromStream(&ws);
    w->SetDescription(u"beep");
    w->SetCompressed(true);
    TBytesStream s;
    WriteComponent(&s, &form);

    TListHolder back(nullptr);
    s.SetPosition(0);
    ReadComponent(&s, &back);
    auto* read = dynamic_cast<TQOZStringList*>(back.FindComponent(u"Strings"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->DefaultCompressed());
    EXPECT_EQ(Describe(*read), Describe(*list));
    // Items that were read in belong to the list they were read into.
    EXPECT_EQ(read->Contents(2)->Owner(), read);
    auto* readWaves = dynamic_cast<TQOZWaveList*>(back.FindComponent(u"Sounds"));
    ASSERT_NE(readWaves, nullptr);
    ASSERT_EQ(readWaves->Count(), 1);
    EXPECT_EQ(readWaves->Items(0)->Description(), u"beep");
    EXPECT_TRUE(readWaves->Items(0)->Compressed());
    EXPECT_EQ(Contents(*readWaves->Items(0)->Wave()->MemoryWave()), wav);
}

} // namespace
