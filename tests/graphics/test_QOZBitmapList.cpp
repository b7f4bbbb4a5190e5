// The bitmap list: single bitmaps behind the common image-list interface, their record format
// and on-demand loading from an item container's source.

#include "graphics/QOZBitmapList.h"
#include "graphics/QOZImageList.h"

#include "core/QOZStreamUtils.h"
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TBitmap> Solid(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

TColorRef Px(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF; }

std::vector<Byte> Bytes(TStream& s) {
    std::vector<Byte> v(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!v.empty()) s.ReadBuffer(v.data(), Integer(v.size()));
    return v;
}

// An item without a bitmap writes only its description record: the ITF_DESCRIPTION byte, a length
// of 1, then the character 'e'. Loading that record into an item that already holds a red bitmap
// leaves the item empty, so a load does not keep the earlier bitmap.
TEST(QOZBitmapList, RecordsCarryTheBitmapOnlyWhenThereIsOne) {
    TQOZBitmapListItem empty(nullptr);
    empty.SetDescription(u"e");
    TBytesStream s;
    empty.SaveToStream(&s);
    EXPECT_EQ(Bytes(s), (std::vector<Byte>{ITF_DESCRIPTION, 1, 'e'}));
    TQOZBitmapListItem back(nullptr);
    back.SetBitmap(Solid(3, 3, clRed).get());
    // The stream is rewound because SaveToStream left its position at the end, where
    // LoadFromStream would find nothing to read.
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_TRUE(back.Empty());
    EXPECT_EQ(back.Description(), u"e");

    // spf8bit: flag 0x40 and data bit 8, then a 256-colour bitmap record.
    TQOZBitmapListItem full(nullptr);
    full.SetBitmap(Solid(5, 3, clBlue).get());
    full.SetPixelFormat(spf8bit);
    TBytesStream f;
    full.SaveToStream(&f);
    // The expected bytes are built from the same stream helpers: one byte that ORs the 256-colour
    // flag with the data flag, then a bitmap record limited to 256 colours.
    TBytesStream expected;
    stWriteByte(&expected, ITF_BMP256 | ITF_DATA);
    stWriteBitmap(&expected, full.Bitmap(), false, 256);
    EXPECT_EQ(Bytes(f), Bytes(expected));
    TQOZBitmapListItem read(nullptr);
    f.SetPosition(0);
    read.LoadFromStream(&f);
    // The checked pixel (4, 2) is the last one of the 5 x 3 bitmap, so the whole bitmap must have
    // been decoded for it to read back blue.
    EXPECT_EQ(read.PixelFormat(), spf8bit);
    EXPECT_EQ(read.Bitmap()->Width(), 5);
    EXPECT_EQ(Px(read.Bitmap(), 4, 2), RGB(0, 0, 255));
}

// The common interface ignores the image index. ItemCount is 1 for an item with a bitmap, 0 for an
// empty item and 0 for an index past the end. IsValidItem accepts any image index, even 99.
// Dimensions uses 0 for width and 1 for height. An index past the end gives 0, but -1 throws
// EListError.
TEST(QOZBitmapList, CommonInterfaceIgnoresTheImageIndex) {
    TQOZBitmapList list(nullptr);
    list.Items(list.Add(nullptr))->SetBitmap(Solid(32, 16, clBlue).get());
    list.Add(nullptr);
    EXPECT_EQ(list.ItemCount(0), 1);
    EXPECT_EQ(list.ItemCount(1), 0);
    EXPECT_EQ(list.ItemCount(2), 0);
    EXPECT_TRUE(list.IsValidItem(0, 99));
    EXPECT_FALSE(list.IsValidItem(1, 0));
    EXPECT_FALSE(list.IsValidItem(2, 0));
    EXPECT_EQ(list.Dimensions(0, 0), 32);
    EXPECT_EQ(list.Dimensions(0, 1), 16);
    EXPECT_EQ(list.Dimensions(2, 0), 0);
    EXPECT_EQ(list.ItemRect(0, 5), Rect(0, 0, 32, 16));
    EXPECT_FALSE(list.Masked(0));
    // Asking for the colour of an item index past the end gives white, 0xFFFFFF, not an error.
    EXPECT_EQ(list.GetColorAtPoint(Point(1, 1), 3, 0), TColor(0xFFFFFF));
    EXPECT_EQ(ColorToRGB(list.GetColorAtPoint(Point(1, 1), 0, 0)), RGB(0, 0, 255));
    EXPECT_THROW(list.Dimensions(-1, 0), EListError);

    // Drawn at (10, 20), the 32 x 16 bitmap covers columns 10..41 and rows 20..35. The probes at
    // (41, 35), (42, 35) and (41, 36) check its last pixel and the pixel just beyond each edge.
    auto target = Solid(60, 60, clWhite);
    list.Draw(target->Canvas(), 10, 20, 0, 7);
    EXPECT_EQ(Px(target.get(), 10, 20), RGB(0, 0, 255));
    EXPECT_EQ(Px(target.get(), 41, 35), RGB(0, 0, 255));
    EXPECT_EQ(Px(target.get(), 42, 35), RGB(255, 255, 255));
    EXPECT_EQ(Px(target.get(), 41, 36), RGB(255, 255, 255));
    // DSF_CENTER in a 60 x 60 rectangle puts the 32 x 16 bitmap at ((60 - 32) / 2, (60 - 16) / 2)
    // = (14, 22), so it ends at (46, 38).
    EXPECT_EQ(list.DrawExt(target->Canvas(), Rect(0, 0, 60, 60), DSF_CENTER, 0, 0), Rect(14, 22, 46, 38));

    TBitmap copy;
    list.GetBitmapItem(0, 0, &copy);
    EXPECT_EQ(copy.Width(), 32);
}

// SetBitmap on an item fires no OnChange. Changing the list's source fires OnChange once and
// leaves the item empty.
TEST(QOZBitmapList, SettingABitmapReportsNoChange) {
    TQOZBitmapList list(nullptr);
    auto* item = list.Items(list.Add(nullptr));
    int changes = 0;
    list.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    item->SetBitmap(Solid(4, 4, clRed).get());
    EXPECT_EQ(changes, 0);
    list.SetSource(sdFile); // empties the items' bitmaps
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(item->Empty());
}

class BitmapListFiles : public ::testing::Test {
protected:
    // Each name handed out is recorded so that TearDown can delete the file. A file that was never
    // written makes std::remove fail, and that failure is ignored.
    String Path(const char16_t* name) {
        String p = UTF8Decode(::testing::TempDir()) + name;
        made.push_back(p);
        return p;
    }
    void TearDown() override {
        for (const String& p : made) std::remove(UTF8Encode(p).c_str());
    }
    std::vector<String> made;
};

// Item 1 is saved compressed and item 2 at 4 bits per pixel; both settings must survive the round
// trip. The probed pixel (5, 3) is the last pixel of each 6 x 4 bitmap.
TEST_F(BitmapListFiles, RoundTripAndRandomAccess) {
    TQOZBitmapList list(nullptr);
    const TColor colours[] = {clRed, clLime, clBlue};
    for (TColor c : colours) list.Items(list.Add(nullptr))->SetBitmap(Solid(6, 4, c).get());
    list.Items(1)->SetCompressed(true);
    list.Items(2)->SetPixelFormat(spf4bit);
    const String name = Path(u"three.bml");
    list.SaveToFile(name);

    TQOZBitmapList back(nullptr);
    back.LoadFromFile(name);
    ASSERT_EQ(back.Count(), 3);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Px(back.Items(i)->Bitmap(), 5, 3), ColorToRGB(colours[i]) & 0xFFFFFF);
    EXPECT_TRUE(back.Items(1)->Compressed());
    EXPECT_EQ(back.Items(2)->PixelFormat(), spf4bit);

    TBitmap one;
    // QOZBMLGetItem reads a single item, index 1, straight from the file, without loading a list.
    // Index 1 is the lime item, RGB(0, 255, 0).
    EXPECT_TRUE(QOZBMLGetItem(name, 1, &one));
    EXPECT_EQ(Px(&one, 0, 0), RGB(0, 255, 0));

    TQOZImageList wrongKind(nullptr);
    const String iml = Path(u"images.iml");
    // A file saved by an image list is a different kind of file. Both the single-item reader and
    // LoadFromFile throw on it, and the failed load leaves the three items already in the list.
    wrongKind.SaveToFile(iml);
    EXPECT_THROW(QOZBMLGetItem(iml, 0, &one), Exception);
    EXPECT_THROW(back.LoadFromFile(iml), Exception);
    EXPECT_EQ(back.Count(), 3);
}

// An item container whose items are bitmap-list items, as programs define them.
class TBitmapContainer : public TQOZCustomContainer {
    DECLARE_CLASS(TBitmapContainer, TQOZCustomContainer)
public:
    // Setting FListClass makes the container's Add create bitmap-list items, which the static_cast
    // in the test below relies on. FListType marks the items as bitmaps.
    explicit TBitmapContainer(TComponent* AOwner) : TQOZCustomContainer(AOwner) {
        FListClass = TQOZBitmapListItem::StaticClass();
        FListType = icBitmap;
    }
};
IMPLEMENT_CLASS(TBitmapContainer)

TEST_F(BitmapListFiles, ItemsOfAContainerLoadOnDemand) {
    TQOZBitmapList source(nullptr);
    source.Items(source.Add(nullptr))->SetBitmap(Solid(2, 2, clRed).get());
    source.Items(source.Add(nullptr))->SetBitmap(Solid(3, 3, clBlue).get());
    const String name = Path(u"demand.bml");
    source.SaveToFile(name);

    TBitmapContainer box(nullptr);
    // Identifier 1 picks the second saved item, the 3 x 3 blue one. It is read from the file on
    // the first call to Bitmap(), and OnChange was set before that call, so the load itself
    // reports no change.
    auto* item = static_cast<TQOZBitmapListItem*>(box.Contents(box.Add(nullptr)));
    item->SetIdent(1);
    box.SetFileName(name);
    box.SetPrefix(ppFixed);
    box.SetSource(sdFile);
    int changes = 0;
    box.SetOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
    EXPECT_EQ(item->Bitmap()->Width(), 3);
    EXPECT_EQ(Px(item->Bitmap(), 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(changes, 0);

    // sdPath: the folder, the first three letters of the file name, the identifier, ".bmp".
    const String bmp = Path(u"dem1.bmp");
    // The file name here is the folder, then "dem" (the first three letters of "demand.bml"), then
    // identifier 1, then ".bmp".
    Solid(4, 1, clLime)->SaveToFile(bmp);
    box.SetSource(sdPath);
    // Switching the source empties the item. Empty() does not load anything, but the next Bitmap()
    // call loads the 4 x 1 file.
    EXPECT_TRUE(item->Empty());
    EXPECT_EQ(item->Bitmap()->Width(), 4);

    // A list that is not an item container loads nothing.
    TQOZBitmapList plain(nullptr);
    plain.SetFileName(name);
    plain.SetSource(sdFile);
    auto* own = plain.Items(plain.Add(nullptr));
    own->SetIdent(1);
    EXPECT_TRUE(own->Bitmap()->Empty());
}

} // namespace
