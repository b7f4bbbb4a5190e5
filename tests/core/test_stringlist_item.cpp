// String-list items: their record, their form-stream property and their copies.

#include "core/QOZProcsCompress.h"
#include "core/QOZStringList.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

namespace {

// Rewinds and reads the whole stream, leaving its position at the end; ReadBuffer is skipped for
// an empty stream.
TBytes Contents(TStream& s) {
    TBytes r(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!r.empty()) s.ReadBuffer(r.data(), Integer(r.size()));
    return r;
}

// Two lines, a description, an ident and the compression flag, so every part of the record is
// filled.
void Fill(TQOZStringListItem& item, bool compressed) {
    item.Items()->Add(u"a");
    item.Items()->Add(u"b");
    item.SetDescription(u"x");
    item.SetIdent(7);
    item.SetCompressed(compressed);
}

TEST(StringListItem, RecordFixture) {
    TQOZStringListItem item(nullptr);
    Fill(item, false);
    TBytesStream s;
    item.SaveToStream(&s);
    // The whole record is compared byte for byte, so any change to its layout shows up here.
    EXPECT_EQ(Contents(s), (TBytes{0x0E, 0x01, 0x78, 0x07, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x61,
                                   0x0D, 0x0A, 0x62, 0x0D, 0x0A}));
    TQOZStringListItem back(nullptr);
    s.SetPosition(0);
    back.LoadFromStream(&s);
    // Each line comes back followed by CR LF.
    EXPECT_EQ(back.Items()->Text(), u"a\r\nb\r\n");
    EXPECT_EQ(back.Description(), u"x");
    EXPECT_EQ(back.Ident(), 7);
}

TEST(StringListItem, CompressedRecordCarriesTheSameText) {
    TQOZStringListItem item(nullptr);
    Fill(item, true);
    TBytesStream s;
    item.SaveToStream(&s);
    TBytes b = Contents(s);
    ASSERT_GT(b.size(), 7u);
    // Only the header is compared exactly; the text after it is checked by decompressing, so the
    // test does not depend on the compressor's output bytes.
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 7), (TBytes{0x0F, 0x01, 0x78, 0x07, 0x00, 0x00, 0x00}));
    s.SetPosition(7);
    TBytesStream text;
    QOZLoadCompressedStream(&s, &text, ctLZRW);
    EXPECT_EQ(Contents(text), (TBytes{0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}));
    // The compressed block fills the record to its end.
    EXPECT_EQ(s.Position(), s.Size());

    TQOZStringListItem back(nullptr);
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_TRUE(back.Compressed());
    EXPECT_EQ(back.Items()->Text(), u"a\r\nb\r\n");
}

TEST(StringListItem, NoLinesIsOneZeroByteAndReadingItClearsTheLines) {
    TQOZStringListItem empty(nullptr), other(nullptr);
    TBytesStream s;
    empty.SaveToStream(&s);
    // An item with no lines and an empty header saves a single zero byte.
    EXPECT_EQ(Contents(s), TBytes{0x00});
    Fill(other, false);
    s.SetPosition(0);
    other.LoadFromStream(&s);
    // Loading that byte into a filled item clears its lines, and the item then reports Empty.
    EXPECT_EQ(other.Items()->Count(), 0);
    EXPECT_TRUE(other.Empty());
}

TEST(StringListItem, AssignFromLinesItemsAndStrangers) {
    TQOZStringListItem item(nullptr), src(nullptr);
    Fill(src, true);
    item.SetDescription(u"mine");
    TStringList lines;
    lines.Add(u"one");
    // A plain string list replaces only the lines; description, ident and flag stay as they were.
    item.Assign(&lines);
    EXPECT_EQ(item.Items()->Text(), u"one\r\n");
    EXPECT_EQ(item.Description(), u"mine"); // lines alone leave the header

    item.Assign(&src);
    EXPECT_EQ(item.Items()->Text(), u"a\r\nb\r\n");
    EXPECT_EQ(item.Description(), u"x");
    EXPECT_EQ(item.Ident(), 7);
    EXPECT_TRUE(item.Compressed());
    // The copy gets its own list object rather than sharing the source's.
    EXPECT_NE(item.Items(), src.Items());

    TQOZMargins other;
    // A source that is neither a string list nor an item is refused with EConvertError.
    EXPECT_THROW(item.Assign(&other), EConvertError);

    item.SetItems(&lines); // writing the property copies
    EXPECT_EQ(item.Items()->Text(), u"one\r\n");
    EXPECT_NE(item.Items(), static_cast<TStrings*>(&lines));
}

TEST(StringListItem, TypedAccessOfTheStringList) {
    TQOZStringList list(nullptr);
    EXPECT_EQ(list.ListType(), icStringList);
    EXPECT_TRUE(QOZ_ICRegistered[icStringList]);
    // The item class is found by name through GetClass, so reading a form stream can create it.
    EXPECT_EQ(GetClass(u"TQOZStringListItem"), TQOZStringListItem::StaticClass());
    auto* item = list.Items(list.Add(nullptr));
    item->SetDescription(u"x");
    // Lookup by description is case-sensitive: "X" does not find "x".
    EXPECT_EQ(list.ItemByName(u"x"), item);
    EXPECT_EQ(list.ItemByName(u"X"), nullptr);
    // With one item, index 1 is out of range and raises EListError.
    EXPECT_THROW(list.Items(1), EListError);
}

} // namespace
