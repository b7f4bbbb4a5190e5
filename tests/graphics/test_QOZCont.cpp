// The global container and the routines that treat every kind of image list alike.

#include "graphics/QOZCont.h"

#include "core/QOZStringList.h"
#include "core/QOZWave.h"
#include "graphics/QOZBitmapList.h"
#include "graphics/QOZImageList.h"
#include "graphics/QOZPNGImageList.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// kGreen is RGB(0, 128, 0) because that is how clGreen reads back from a canvas.
const TColorRef kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0);

std::unique_ptr<TBitmap> Solid(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

std::unique_ptr<TBitmap> Glyph() {
    // The image is red with a blue square over 4..11. PlatformList masks red, so only the square
    // is opaque.
    auto b = Solid(16, 16, clRed);
    b->Canvas()->Brush()->SetColor(clBlue);
    b->Canvas()->FillRect(Rect(4, 4, 12, 12));
    return b;
}

TColorRef Px(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF; }

// A platform list of three masked 16 x 16 images.
std::unique_ptr<TImageList> PlatformList() {
    // Three identical masked images; red becomes transparent.
    auto l = std::make_unique<TImageList>(nullptr);
    for (int i = 0; i < 3; ++i) l->AddMasked(Glyph().get(), clRed);
    return l;
}

TEST(QOZIML, ValidityAndSizesOfEveryKind) {
    // A null list gives 0, false or nullptr from every query.
    EXPECT_FALSE(QOZIMLIsValidItem(nullptr, 0, 0));
    EXPECT_EQ(QOZIMLItemWidth(nullptr, 0), 0);
    EXPECT_EQ(QOZIMLItemHeight(nullptr, 0), 0);
    EXPECT_EQ(QOZIMLItemRect(nullptr, 0, 0), TRect(0, 0, 0, 0));
    EXPECT_EQ(QOZIMLCount(nullptr, 0), 0);
    EXPECT_EQ(QOZIMLPalette(nullptr, 0), nullptr);

    auto platform = PlatformList();
    EXPECT_TRUE(QOZIMLIsValidItem(platform.get(), 9, 2)); // the list index is ignored
    EXPECT_FALSE(QOZIMLIsValidItem(platform.get(), 0, 3));
    EXPECT_FALSE(QOZIMLIsValidItem(platform.get(), 0, -1));
    EXPECT_EQ(QOZIMLItemWidth(platform.get(), 5), 16);
    EXPECT_EQ(QOZIMLItemRect(platform.get(), 0, 1), Rect(0, 0, 16, 16));
    EXPECT_EQ(QOZIMLCount(platform.get(), 0), 3);

    TQOZImageList strips(nullptr);
    strips.Items(strips.Add(nullptr))->Add(Glyph().get(), nullptr);
    auto* second = strips.Items(strips.Add(nullptr));
    second->SetWidth(8);
    for (int i = 0; i < 4; ++i) second->Add(Solid(8, 16, clGreen).get(), nullptr);
    // For a library list, an index of -1 counts the items (2), an item index counts that item's
    // images, and an item index past the end gives -1.
    EXPECT_EQ(QOZIMLCount(&strips, -1), 2);
    EXPECT_EQ(QOZIMLCount(&strips, 1), 4);
    EXPECT_EQ(QOZIMLCount(&strips, 2), -1);
    EXPECT_EQ(QOZIMLItemWidth(&strips, 1), 8);
    // The second item's images are 8 wide, so its image 2 spans 16..24.
    EXPECT_EQ(QOZIMLItemRect(&strips, 1, 2), Rect(16, 0, 24, 16));
    EXPECT_TRUE(QOZIMLIsValidItem(&strips, 1, 3));
    EXPECT_FALSE(QOZIMLIsValidItem(&strips, 0, 1));

    TQOZBitmapList bitmaps(nullptr);
    bitmaps.Items(bitmaps.Add(nullptr))->SetBitmap(Solid(30, 20, clRed).get());
    bitmaps.Add(nullptr);
    EXPECT_EQ(QOZIMLItemWidth(&bitmaps, 0), 30);
    EXPECT_EQ(QOZIMLItemHeight(&bitmaps, 0), 20);
    // For the bitmap list, an item past the end has width 0, and the count is the item count (2)
    // whatever index is passed.
    EXPECT_EQ(QOZIMLItemWidth(&bitmaps, 2), 0);
    EXPECT_EQ(QOZIMLCount(&bitmaps, 7), 2);
    EXPECT_TRUE(QOZIMLIsValidItem(&bitmaps, 0, 5));
    EXPECT_FALSE(QOZIMLIsValidItem(&bitmaps, 1, 0));
}

TEST(QOZIML, ItemBitmapOfAPlatformListShowsTheFillWhereTransparent) {
    auto platform = PlatformList();
    TBitmap b;
    // With clNone as the fill, transparent pixels of a platform-list image come out as RGB(255, 1,
    // 255). That same colour becomes the result's TransparentColor.
    QOZIMLItemBitmap(platform.get(), 0, 1, &b, clNone);
    ASSERT_EQ(b.Width(), 16);
    EXPECT_EQ(Px(&b, 0, 0), RGB(255, 1, 255));
    EXPECT_EQ(Px(&b, 6, 6), kBlue);
    EXPECT_EQ(ColorToRGB(b.TransparentColor()) & 0xFFFFFF, RGB(255, 1, 255));

    TBitmap g;
    QOZIMLItemBitmap(platform.get(), 0, 1, &g, clGreen);
    EXPECT_EQ(Px(&g, 0, 0), kGreen);

    // A library list hands out its own copy.
    TQOZImageList strips(nullptr);
    strips.Items(strips.Add(nullptr))->Add(Glyph().get(), nullptr);
    TBitmap s;
    QOZIMLItemBitmap(&strips, 0, 0, &s, clGreen);
    // The library list's copy keeps the stored red at (0, 0) even though clGreen is passed as the
    // fill.
    EXPECT_EQ(Px(&s, 0, 0), kRed);
    // A null list or a null target bitmap is accepted; the test only requires that these calls
    // return.
    QOZIMLItemBitmap(nullptr, 0, 0, &s, clGreen);
    QOZIMLItemBitmap(&strips, 0, 0, nullptr, clGreen);
}

TEST(QOZIML, ClipDrawOfEveryKind) {
    auto platform = PlatformList();
    auto target = Solid(40, 20, clGreen);
    QOZIMLClipDraw(target->Canvas(), Rect(0, 0, 16, 16), DSF_CLIPRECT, 0, clNone, platform.get(), 0, 0);
    EXPECT_EQ(Px(target.get(), 6, 6), kBlue);
    // Image index 3 does not exist in the platform list, so nothing is drawn and the target stays
    // green.
    QOZIMLClipDraw(target->Canvas(), Rect(20, 0, 36, 16), 0, 0, clNone, platform.get(), 0, 3); // no such image
    EXPECT_EQ(Px(target.get(), 26, 6), kGreen);

    TQOZImageList strips(nullptr);
    auto* item = strips.Items(strips.Add(nullptr));
    item->SetMaskedState(true);
    item->AddMasked(Glyph().get(), clRed);
    QOZIMLClipDraw(target->Canvas(), Rect(20, 0, 36, 16), 0, 0, clNone, &strips, 0, 0);
    // The item is masked with red, so the red corner at (20, 0) leaves the green underneath.
    EXPECT_EQ(Px(target.get(), 20, 0), kGreen);
    EXPECT_EQ(Px(target.get(), 26, 6), kBlue);
}

TEST(QOZContainer, OwnsOneListOfEachKindAndReportsTheirChanges) {
    TQOZContainer box(nullptr);
    ASSERT_NE(box.BitmapList(), nullptr);
    ASSERT_NE(box.ImageList(), nullptr);
    ASSERT_NE(box.WaveList(), nullptr);
    ASSERT_NE(box.StringList(), nullptr);
    EXPECT_EQ(box.ImageList()->Owner(), &box);
    EXPECT_EQ(box.StringList()->Owner(), &box);
    int changes = 0;
    box.SetOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
    // Each add, one on the image list and one on the string list, reaches the container's single
    // OnChange, giving a count of 2.
    box.ImageList()->Add(nullptr);
    box.StringList()->Add(nullptr);
    EXPECT_EQ(changes, 2);

    // Writing a list property copies the content; the container keeps its own list.
    TQOZBitmapList other(nullptr);
    other.Add(nullptr);
    other.Add(nullptr);
    TQOZBitmapList* own = box.BitmapList();
    box.SetBitmapList(&other);
    EXPECT_EQ(box.BitmapList(), own);
    EXPECT_EQ(own->Count(), 2);
}

TEST(QOZContainer, DesignedContainerMirrorsIntoTheGlobalOne) {
    TQOZContainer box(nullptr);
    // Once the container is marked as designing, a Change() on its list copies the content into
    // the global QOZContainer. The test clears that global list afterwards so later tests start
    // from an empty one.
    box.SetDesigning(true, false);
    auto* item = box.ImageList()->Items(box.ImageList()->Add(nullptr));
    item->SetDescription(u"mirrored");
    box.ImageList()->Change();
    ASSERT_EQ(QOZContainer->ImageList()->Count(), 1);
    EXPECT_EQ(QOZContainer->ImageList()->Items(0)->Description(), u"mirrored");
    QOZContainer->ImageList()->Clear();
}

TEST(QOZContainer, GlobalListsAreNamedInStreams) {
    TImageList platform(nullptr);
    TQOZImageList mine(nullptr);
    EXPECT_TRUE(QOZIsGlobalIdent(QOZContainer->ImageList()));
    EXPECT_TRUE(QOZIsGlobalIdent(QOZContainer->BitmapList()));
    EXPECT_FALSE(QOZIsGlobalIdent(&mine));
    EXPECT_FALSE(QOZIsGlobalIdent(nullptr));

    TBytesStream s;
    {
        TWriter w(&s);
        // Nothing is written for a list that is not global. The reader therefore meets the bitmap
        // list, then the image list, then the plain string, and that string reads back as nullptr.
        QOZWriteGlobalIdent(&w, &mine); // nothing
        QOZWriteGlobalIdent(&w, QOZContainer->BitmapList());
        QOZWriteGlobalIdent(&w, QOZContainer->ImageList());
        w.WriteString(u"qozbml30");
    }
    s.SetPosition(0);
    TReader r(&s);
    EXPECT_EQ(QOZReadGlobalIdent(&r), QOZContainer->BitmapList());
    EXPECT_EQ(QOZReadGlobalIdent(&r), QOZContainer->ImageList());
    EXPECT_EQ(QOZReadGlobalIdent(&r), nullptr);

    // The platform list and the bitmap list hold single images per item. The library image list
    // does not, and the platform list is not a collection list.
    EXPECT_TRUE(QOZIsSingleItemImageList(&platform));
    EXPECT_TRUE(QOZIsSingleItemImageList(QOZContainer->BitmapList()));
    EXPECT_FALSE(QOZIsSingleItemImageList(&mine));
    EXPECT_FALSE(QOZIsSingleItemImageList(nullptr));
    EXPECT_FALSE(QOZIsCollectionImageList(&platform));
}

TEST(QOZPNGImageList, AccessorAnswersNullOutOfRange) {
    TQOZPNGImageList list(nullptr);
    // On an empty list, both index 0 and index -1 give nullptr.
    EXPECT_EQ(list.GetPNGs(0), nullptr);
    EXPECT_EQ(list.GetPNGs(-1), nullptr);
}

} // namespace
