// The image list: building strips, drawing, and the image-list file and stream format, byte
// for byte, with damaged input.

#include "graphics/QOZImageList.h"

#include "core/QOZStreamUtils.h"
#include "graphics/QOZBitmapList.h"
#include "rtl/FileUtils.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const TColorRef kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0), kWhite = RGB(255, 255, 255);

// Builds an owned 24-bit bitmap of w by h pixels filled with one colour; most tests draw onto one
// of these and probe single pixels.
std::unique_ptr<TBitmap> Solid(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

// Reads one pixel through the canvas, turns it into RGB with ColorToRGB and masks off the top
// byte, so the result compares directly with the constants above.
TColorRef Px(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF; }

// A 16 x 16 image: red background (the transparent colour, bottom-left) with a blue square.
std::unique_ptr<TBitmap> Glyph(TColor inner = clBlue) {
    // The inner fill Rect(4, 4, 12, 12) covers pixels 4 to 11, so (6, 6) reads the inner colour
    // and (0, 15) reads red: the two probes used by Describe.
    auto b = Solid(16, 16, clRed);
    b->Canvas()->Brush()->SetColor(inner);
    b->Canvas()->FillRect(Rect(4, 4, 12, 12));
    return b;
}

// Always rewinds first, so the whole stream is returned whatever its position, and the stream is
// left at its end; an empty stream skips ReadBuffer.
std::vector<Byte> Bytes(TStream& s) {
    std::vector<Byte> v(std::size_t(s.Size()));
    s.SetPosition(0);
    if (!v.empty()) s.ReadBuffer(v.data(), Integer(v.size()));
    return v;
}

std::vector<Byte> FileBytes(const String& name) {
    TFileStream f(name, fmOpenRead);
    return Bytes(f);
}

// fmCreate creates or truncates the file, so an empty vector leaves a zero-length file.
void WriteFileBytes(const String& name, const std::vector<Byte>& v) {
    TFileStream f(name, fmCreate);
    if (!v.empty()) f.WriteBuffer(v.data(), Integer(v.size()));
}

// Copies four bytes in host order with no bounds check, so at + 4 must not exceed v.size(); the
// byte literals below expect little-endian integers.
Integer IntAt(const std::vector<Byte>& v, std::size_t at) {
    Integer x;
    std::memcpy(&x, v.data() + at, 4);
    return x;
}

// Path records every name it hands out and TearDown removes each one; names never written, such as
// "missing.iml", just make std::remove fail quietly.
class ImageListFiles : public ::testing::Test {
protected:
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

// A summary of a list that two equal lists share.
std::string Describe(TQOZImageList& l) {
    // Equal strings mean equal fields and equal probe pixels (corner and interior, plus the mask's
    // when masked), not pixel-identical strips.
    std::string s;
    for (Integer i = 0; i < l.Count(); ++i) {
        TQOZImageListItem* it = l.Items(i);
        s += UTF8Encode(it->Description()) + "|" + std::to_string(it->Ident()) + "|" + std::to_string(it->Width()) +
             "x" + std::to_string(it->Height()) + "|" + std::to_string(it->Count()) + "|" +
             std::to_string(it->Masked()) + "|" + std::to_string(it->PixelFormat()) + "|" +
             std::to_string(it->Compressed()) + "|" + std::to_string(it->AllocBy()) + ";";
        for (Integer k = 0; k < it->Count(); ++k) {
            TBitmap b;
            it->GetBitmap(k, &b);
            s += std::to_string(Px(&b, 0, 15)) + "," + std::to_string(Px(&b, 6, 6)) + " ";
            if (it->Masked()) {
                TBitmap m;
                it->GetMaskBitmap(k, &m);
                s += "m" + std::to_string(Px(&m, 0, 15)) + "," + std::to_string(Px(&m, 6, 6)) + " ";
            }
        }
        s += "\n";
    }
    return s;
}

void Fill(TQOZImageList& list) {
    // Three items in a fixed order, which the format tests rely on: "plain" is unmasked with two
    // images, item 1 is masked, compressed, 8-bit with ident 7, and item 2 has no images, AllocBy
    // 9 and width 8.
    auto* plain = list.Items(list.Add(nullptr));
    plain->SetDescription(u"plain");
    plain->Add(Glyph().get(), nullptr);
    plain->Add(Glyph(clGreen).get(), nullptr);
    auto* masked = list.Items(list.Add(nullptr));
    masked->SetMaskedState(true);
    masked->SetIdent(7);
    masked->SetCompressed(true);
    masked->SetPixelFormat(spf8bit);
    masked->AddMasked(Glyph().get(), clRed);
    auto* empty = list.Items(list.Add(nullptr));
    empty->SetAllocBy(9);
    empty->SetWidth(8);
}

// ---------------------------------------------------------------------------------------------
// Items

TEST(QOZImageListItem, StripGrowsByAllocBy) {
    TQOZImageListItem item(nullptr);
    EXPECT_EQ(item.Width(), 16);
    EXPECT_EQ(item.Height(), 16);
    EXPECT_EQ(item.AllocBy(), 4);
    EXPECT_TRUE(item.Empty());
    auto wide = Solid(32, 16, clBlue);
    wide->Canvas()->Brush()->SetColor(clGreen);
    wide->Canvas()->FillRect(Rect(16, 0, 32, 16));
    // The strip is allocated AllocBy slots at a time: one Add gives a width of 4 x 16 = 64, while
    // Used counts only the 16 columns actually filled.
    EXPECT_EQ(item.Add(wide.get(), nullptr), 0); // only the left image is taken
    EXPECT_EQ(item.Count(), 1);
    EXPECT_EQ(item.GetImageBitmap()->Width(), 64);
    EXPECT_EQ(item.Used(), 16);
    TBitmap b;
    item.GetBitmap(0, &b);
    EXPECT_EQ(Px(&b, 15, 15), kBlue);
    EXPECT_EQ(item.Add(nullptr, nullptr), 1); // an empty slot
    EXPECT_EQ(item.Used(), 32);
    // A mask with no image is refused with -1 and adds nothing.
    EXPECT_EQ(item.Add(nullptr, Solid(16, 16, clRed).get()), -1);
}

TEST(QOZImageListItem, ImageSizeIsChecked) {
    TQOZImageListItem item(nullptr);
    // A 32-wide bitmap was taken above, but 20 wide, 32 high or 15 wide are each refused.
    const TSize bad[] = {{20, 16}, {16, 32}, {15, 16}};
    for (TSize s : bad) {
        auto b = Solid(s.cx, s.cy, clRed);
        EXPECT_THROW(item.Add(b.get(), nullptr), EInvalidGraphicOperation) << s.cx << "x" << s.cy;
    }
    EXPECT_EQ(item.Count(), 0);
    // The constructor refuses a zero width or a negative height.
    EXPECT_THROW(TQOZImageListItem(nullptr, 0, 16), EInvalidGraphicOperation);
    EXPECT_THROW(TQOZImageListItem(nullptr, 16, -1), EInvalidGraphicOperation);
    TQOZImageListItem other(nullptr, 8, 16);
    other.Add(Solid(8, 16, clRed).get(), nullptr);
    try {
        // The source item is 8 wide and this one 16, so AddImages raises before copying anything.
        item.AddImages(&other);
        ADD_FAILURE();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message(), u"Invalid image size");
    }
}

TEST(QOZImageListItem, StripHoldsAtMost32768Pixels) {
    // 2048 images of 16 by 1 fill a strip exactly 32768 pixels wide; one more image would pass
    // that limit.
    TQOZImageListItem item(nullptr, 16, 1);
    auto full = Solid(32768, 1, clRed);
    item.ConvertBmpToIML(full.get(), 2048, false);
    EXPECT_EQ(item.Count(), 2048);
    try {
        item.Add(Solid(16, 1, clBlue).get(), nullptr);
        ADD_FAILURE();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message(), u"Too many images");
    }
    // The failed Add leaves both the count and the used width as they were.
    EXPECT_EQ(item.Count(), 2048);
    EXPECT_EQ(item.Used(), 32768);
}

TEST(QOZImageListItem, DeleteInsertAndMoveKeepOffsetsAndPixels) {
    TQOZImageListItem item(nullptr);
    // Masked, so the mask given to Insert below is kept and reported through HasMask.
    item.SetMaskedState(true);
    const TColor colours[] = {clRed, clGreen, clBlue};
    for (TColor c : colours) item.Add(Solid(16, 16, c).get(), nullptr);
    auto colourAt = [&](Integer i) {
        TBitmap b;
        item.GetBitmap(i, &b);
        return Px(&b, 8, 8);
    };
    // Deleting the red image shifts green and blue left: offsets are recomputed to 0 and 16 and
    // Used drops from 48 to 32.
    item.Delete(0);
    ASSERT_EQ(item.Count(), 2);
    EXPECT_EQ(item.Info()[0].Offset, 0);
    EXPECT_EQ(item.Info()[1].Offset, 16);
    EXPECT_EQ(colourAt(0), kGreen);
    EXPECT_EQ(colourAt(1), kBlue);
    EXPECT_EQ(item.Used(), 32);
    // An index past the end of Delete is ignored, whereas Replace(3) on three images below raises
    // EListError.
    item.Delete(5); // past the end: nothing

    auto white = Solid(16, 16, clWhite);
    auto mask = Solid(16, 16, clWhite); // all transparent
    item.Insert(0, white.get(), mask.get());
    EXPECT_EQ(colourAt(0), kWhite);
    EXPECT_EQ(colourAt(1), kGreen);
    EXPECT_EQ(colourAt(2), kBlue);
    EXPECT_TRUE(item.Info()[0].HasMask);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(item.Info()[std::size_t(i)].Offset, i * 16);

    // Moving slot 0 to slot 2 shifts green and blue down one place; the white image's all-white
    // mask travels with it, while green, added with no mask, reads black.
    item.Move(0, 2);
    EXPECT_EQ(colourAt(0), kGreen);
    EXPECT_EQ(colourAt(2), kWhite);
    TBitmap m;
    item.GetMaskBitmap(2, &m);
    EXPECT_EQ(Px(&m, 3, 3), kWhite); // the mask moved with its image
    item.GetMaskBitmap(0, &m);
    EXPECT_EQ(Px(&m, 3, 3), RGB(0, 0, 0));
    EXPECT_THROW(item.Replace(3, white.get(), nullptr), EListError);
}

TEST(QOZImageListItem, MaskedAddLeavesTheKeyTransparent) {
    TQOZImageListItem item(nullptr);
    item.SetMaskedState(true);
    // Red is the key, so drawing at (10, 10) leaves green at the corner, blue at (16, 16) = 10 +
    // 6, and green again at (30, 30), past the image's last column 25.
    item.AddMasked(Glyph().get(), clRed);
    auto target = Solid(40, 40, clGreen);
    item.Draw(target->Canvas(), 10, 10, 0);
    EXPECT_EQ(Px(target.get(), 10, 10), kGreen);
    EXPECT_EQ(Px(target.get(), 16, 16), kBlue);
    EXPECT_EQ(Px(target.get(), 30, 30), kGreen);

    // The mask itself as the image type.
    item.SetImageType(itMask);
    item.Draw(target->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(target.get(), 0, 0), kWhite);
    EXPECT_EQ(Px(target.get(), 6, 6), RGB(0, 0, 0));
}

TEST(QOZImageListItem, DrawingStylesComposeOnABackground) {
    TQOZImageListItem item(nullptr);
    item.SetMaskedState(true);
    item.AddMasked(Glyph().get(), clRed);
    // The background colour fills the keyed parts, and the blend colour is the pattern laid over
    // them.
    item.SetBKColor(clWhite);
    item.SetBlendColor(clBlack);

    item.SetDrawingStyle(dsSelected);
    auto target = Solid(140, 80, clGreen);
    item.Draw(target->Canvas(), 100, 50, 0);
    // A checkerboard of the blend colour over the composed image at (100, 50).
    EXPECT_EQ(Px(target.get(), 100, 50), kWhite);
    // The pattern is keyed to the image's origin: local (1, 0), (0, 1) and (7, 6) have odd
    // coordinate sums and turn black, while (0, 0) and (6, 6) keep the composed white and blue.
    EXPECT_EQ(Px(target.get(), 101, 50), RGB(0, 0, 0));
    EXPECT_EQ(Px(target.get(), 100, 51), RGB(0, 0, 0));
    EXPECT_EQ(Px(target.get(), 106, 56), kBlue);
    EXPECT_EQ(Px(target.get(), 107, 56), RGB(0, 0, 0));
    EXPECT_EQ(Px(target.get(), 99, 50), kGreen);

    // In local coordinates (1, 1) keeps the background while (0, 1) and (1, 0) take the blend
    // colour.
    item.SetDrawingStyle(dsFocus); // three pixels of four
    item.Draw(target->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(target.get(), 1, 1), kWhite);
    EXPECT_EQ(Px(target.get(), 0, 1), RGB(0, 0, 0));
    EXPECT_EQ(Px(target.get(), 1, 0), RGB(0, 0, 0));

    item.SetDrawingStyle(dsNormal); // the background, no pattern
    // Without a pattern, (21, 0) shows the white background in place of the green underneath, and
    // (26, 6) shows the blue glyph.
    item.Draw(target->Canvas(), 20, 0, 0);
    EXPECT_EQ(Px(target.get(), 21, 0), kWhite);
    EXPECT_EQ(Px(target.get(), 26, 6), kBlue);
}

TEST(QOZImageListItem, DrawExtOfAnUnmaskedStripKeysOnItsCorner) {
    TQOZImageListItem item(nullptr);
    item.Add(Glyph().get(), nullptr);
    // With no mask, the transparent colour of image 0 is read from the strip; here it is the red
    // of the glyph's bottom-left corner.
    EXPECT_EQ(ColorToRGB(item.TransparentColor(0)) & 0xFFFFFF, kRed);
    auto target = Solid(32, 32, clGreen);
    // DSF_CENTER places the 16-pixel image in the 32-pixel rectangle at (32 - 16) / 2 = 8, which
    // DrawExt returns, and DSF_TRANSPARENCY lets the red key show the green target through.
    const TRect r = item.DrawExt(target->Canvas(), Rect(0, 0, 32, 32), DSF_TRANSPARENCY | DSF_CENTER, 0);
    EXPECT_EQ(r, Rect(8, 8, 24, 24));
    EXPECT_EQ(Px(target.get(), 8, 8), kGreen);
    EXPECT_EQ(Px(target.get(), 14, 14), kBlue);
    // Without flags, the red corner is painted over the target.
    item.DrawExt(target->Canvas(), Rect(0, 0, 16, 16), 0, 0); // no flag: opaque
    EXPECT_EQ(Px(target.get(), 0, 0), kRed);
}

TEST(QOZImageListItem, ConvertSplitsABitmap) {
    // The blue square at columns 20 to 27 lies in image 1 (columns 16 to 31), at local columns 4
    // to 11.
    auto strip = Solid(48, 16, clRed);
    strip->Canvas()->Brush()->SetColor(clBlue);
    strip->Canvas()->FillRect(Rect(20, 4, 28, 12)); // inside the second image
    TQOZImageListItem item(nullptr);
    item.ConvertBmpToIML(strip.get(), 3, true);
    EXPECT_EQ(item.Count(), 3);
    EXPECT_EQ(item.Width(), 16);
    auto target = Solid(16, 16, clGreen);
    // With the last argument of ConvertBmpToIML true, the red corner is drawn as transparent.
    item.Draw(target->Canvas(), 0, 0, 1);
    EXPECT_EQ(Px(target.get(), 0, 0), kGreen);
    EXPECT_EQ(Px(target.get(), 6, 6), kBlue);
    // Five images need 80 columns but the strip has 48; a count of 0 is refused too.
    EXPECT_THROW(item.ConvertBmpToIML(strip.get(), 5, false), EInvalidGraphicOperation);
    EXPECT_THROW(item.ConvertBmpToIML(strip.get(), 0, false), EInvalidGraphicOperation);
}

TEST(QOZImageListItem, SizeChangeDiscardsImages) {
    TQOZImageListItem item(nullptr);
    item.Add(Glyph().get(), nullptr);
    // A width of 0 is ignored, but a real size change empties the strip.
    item.SetWidth(0); // ignored
    EXPECT_EQ(item.Count(), 1);
    item.SetWidth(8);
    EXPECT_EQ(item.Count(), 0);
    EXPECT_EQ(item.Used(), 0);
}

// ---------------------------------------------------------------------------------------------
// The list

TEST(QOZImageList, CountsItemsAndQueriesThem) {
    TQOZImageList list(nullptr);
    for (int k = 0; k < 2; ++k) {
        auto* item = list.Items(list.Add(nullptr));
        for (int i = 0; i < 5; ++i) item->Add(Glyph().get(), nullptr);
    }
    // Out-of-range queries answer quietly (-1, 0, false, white), except that a negative index to
    // ItemCount raises EListError.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemCount(0), 5);
    EXPECT_EQ(list.ItemCount(2), -1);
    EXPECT_EQ(list.Dimensions(0, 0), 16);
    EXPECT_EQ(list.Dimensions(0, 2), 0);
    EXPECT_EQ(list.Dimensions(2, 0), 0);
    EXPECT_TRUE(list.IsValidItem(1, 4));
    EXPECT_FALSE(list.IsValidItem(1, 5));
    EXPECT_FALSE(list.IsValidItem(2, 0));
    // Image 2 of item 1 starts at 2 x 16 = 32 in its strip.
    EXPECT_EQ(list.ItemRect(1, 2), Rect(32, 0, 48, 16));
    EXPECT_EQ(list.TransparentColor(5, 0), TColor(0xFFFFFF));
    EXPECT_THROW(list.ItemCount(-1), EListError);
}

TEST(QOZImageList, UpdatesBatchChanges) {
    TQOZImageList list(nullptr);
    int changes = 0;
    TChangeLink link;
    // The lambda counts every OnChange notification the list sends through this link.
    link.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    list.RegisterChanges(&link);
    list.BeginUpdate();
    for (int i = 0; i < 3; ++i) list.Add(nullptr);
    // EndUpdate(true) sends one notification for the three Adds; EndUpdate(false) below sends
    // none.
    list.EndUpdate(true);
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate(false);
    EXPECT_EQ(changes, 1);
    // A change inside an item stays with the item.
    list.Items(0)->Add(Glyph().get(), nullptr);
    EXPECT_EQ(changes, 1);
    // Unregistering stops the list from keeping a pointer to link, which is destroyed before list
    // at the end of the scope.
    list.UnRegisterChanges(&link);
}

TEST(QOZImageList, IndexStaysInsideTheList) {
    TQOZImageList list(nullptr);
    list.Add(nullptr);
    list.Add(nullptr);
    // With two items, index 2 raises and leaves the index at 0, while -1 is accepted.
    EXPECT_THROW(list.SetIndex(2), EInvalidGraphicOperation);
    EXPECT_EQ(list.Index(), 0);
    list.SetIndex(-1);
    EXPECT_EQ(list.Index(), -1);
    list.SetIndex(1);
    EXPECT_EQ(list.Item(), list.Items(1));
}

TEST(QOZImageList, AssignCopiesItemsAndDefaults) {
    TQOZImageList a(nullptr), b(nullptr);
    Fill(a);
    a.SetDefaultCompressed(true);
    a.SetDefaultPixelFormat(spf4bit);
    a.SetIndex(2);
    // Assign copies the items themselves, each owned by b, and the defaults, but b's index ends at
    // 0, not a's 2.
    b.Assign(&a);
    EXPECT_EQ(Describe(b), Describe(a));
    EXPECT_TRUE(b.DefaultCompressed());
    EXPECT_EQ(b.DefaultPixelFormat(), spf4bit);
    EXPECT_EQ(b.Index(), 0);
    EXPECT_NE(b.Items(0), a.Items(0));
    EXPECT_EQ(b.Items(0)->Owner(), &b);
}

// ---------------------------------------------------------------------------------------------
// Format

TEST_F(ImageListFiles, EmptyListFileIsThirteenBytes) {
    TQOZImageList list(nullptr);
    const String name = Path(u"empty.iml");
    list.SaveToFile(name);
    // A length byte of 8, the eight signature characters, then a four-byte item count of 0.
    const std::vector<Byte> expected = {8, 'Q', 'O', 'Z', 'I', 'M', 'L', '3', '0', 0, 0, 0, 0};
    EXPECT_EQ(FileBytes(name), expected);
}

TEST_F(ImageListFiles, RecordLayout) {
    TQOZImageList list(nullptr);
    auto* item = list.Items(list.Add(nullptr));
    item->SetDescription(u"ab");
    item->SetIdent(3);
    item->Add(Glyph().get(), nullptr);
    const String name = Path(u"one.iml");
    list.SaveToFile(name);
    const std::vector<Byte> v = FileBytes(name);

    // The strip as the bitmap writer puts it: trimmed to the one image.
    TBytesStream strip;
    // The expected strip bytes come from the same bitmap writer, so this test checks the bytes
    // around the bitmap, not its encoding.
    stWriteBitmap(&strip, item->GetImageBitmap(), false, -1);
    ASSERT_EQ(item->GetImageBitmap()->Width(), 16);

    // After a count of 1 comes an offset table with one entry, 17 = 9 signature bytes + 4 count
    // bytes + 4 offset bytes, so the record starts right after the table.
    std::vector<Byte> expected = {8, 'Q', 'O', 'Z', 'I', 'M', 'L', '3', '0', 1, 0, 0, 0, 17, 0, 0, 0};
    const Byte record[] = {ITF_DESCRIPTION | ITF_IDENT, 2, 'a', 'b', 3, 0, 0, 0, // header
                           16, 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0};  // h, w, alloc, masked, count
    expected.insert(expected.end(), std::begin(record), std::end(record));
    const std::vector<Byte> bmp = Bytes(strip);
    expected.insert(expected.end(), bmp.begin(), bmp.end());
    EXPECT_EQ(v, expected);
}

TEST_F(ImageListFiles, ItemWithoutImagesWritesItsFieldsAndACountOfZero) {
    TQOZImageListItem item(nullptr, 8, 4);
    item.SetMaskedState(true);
    item.SetPixelFormat(spfMono);
    TBytesStream s;
    item.SaveToStream(&s);
    // The pixel format travels in the flag byte; then height 4, width 8, AllocBy 4, a one-byte
    // masked flag of 1, a count of 0 and no bitmap.
    const std::vector<Byte> expected = {ITF_BMPMONO, 4, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(s), expected);
}

TEST_F(ImageListFiles, RoundTripThroughFilesAndStreams) {
    TQOZImageList list(nullptr);
    Fill(list);
    const String name = Path(u"round.iml");
    list.SaveToFile(name);
    const std::vector<Byte> first = FileBytes(name);
    // The offset table points at each record's flag byte.
    ASSERT_EQ(IntAt(first, 9), 3);
    // Three items give a table of 12 bytes, so the first record starts at 13 + 12 = 25.
    EXPECT_EQ(IntAt(first, 13), 25);
    EXPECT_EQ(first[std::size_t(IntAt(first, 13))], 2); // "plain": description only

    TQOZImageList back(nullptr);
    back.LoadFromFile(name);
    EXPECT_EQ(Describe(back), Describe(list));
    EXPECT_EQ(back.Items(1)->Info()[0].HasMask, true);
    back.SaveToFile(name);
    // Loading then saving again gives the same bytes, byte for byte.
    EXPECT_EQ(FileBytes(name), first);

    // Streams carry neither signature nor offsets.
    TBytesStream s;
    list.SaveToStream(&s);
    // A stream keeps the count but drops the 9 signature bytes and the three 4-byte offsets.
    EXPECT_EQ(s.Size(), Int64(first.size()) - 9 - 12);
    TQOZImageList fromStream(nullptr);
    s.SetPosition(0);
    fromStream.LoadFromStream(&s);
    EXPECT_EQ(Describe(fromStream), Describe(list));
}

TEST_F(ImageListFiles, WrongKindIsRefused) {
    TQOZBitmapList bitmaps(nullptr);
    bitmaps.Add(nullptr);
    const String name = Path(u"bitmaps.bml");
    bitmaps.SaveToFile(name);
    TQOZImageList list(nullptr);
    Fill(list);
    const std::string before = Describe(list);
    try {
        list.LoadFromFile(name);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // A bitmap-list file carries a different signature; the load raises an error naming the
        // class and leaves the list's contents unchanged.
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + name + u"\": TQOZImageList");
    }
    EXPECT_EQ(Describe(list), before);
    EXPECT_THROW(list.LoadFromFile(Path(u"missing.iml")), EFOpenError);
}

TEST_F(ImageListFiles, DamagedFilesRaiseAndLeaveTheListAlone) {
    TQOZImageList source(nullptr);
    Fill(source);
    const String good = Path(u"good.iml");
    source.SaveToFile(good);
    const std::vector<Byte> v = FileBytes(good);

    struct Case {
        const char* what;
        std::vector<Byte> bytes;
    };
    std::vector<Case> cases;
    // The cuts land in the signature (5), in the count (11), in the offset table (20, between 13
    // and 25), inside the first record (30), halfway and one byte short.
    for (std::size_t cut : {std::size_t(5), std::size_t(11), std::size_t(20), std::size_t(30), v.size() / 2, v.size() - 1})
        cases.push_back({"truncated", std::vector<Byte>(v.begin(), v.begin() + std::ptrdiff_t(cut))});
    auto patched = [&](std::size_t at, Integer value) {
        std::vector<Byte> c = v;
        std::memcpy(c.data() + at, &value, 4);
        return c;
    };
    cases.push_back({"huge count", patched(9, 0x7FFFFFFF)});
    cases.push_back({"negative count", patched(9, -1)});
    const std::size_t rec = std::size_t(IntAt(v, 13));
    // With the record at 25, the height is at 25 + 7 = 32; the width follows at +4, AllocBy at +8,
    // the masked byte at +12, the image count at +13 and the bitmap's length at +17.
    const std::size_t fields = rec + 1 + 1 + 5; // flag, length, "plain"
    cases.push_back({"zero height", patched(fields, 0)});
    cases.push_back({"negative width", patched(fields + 4, -16)});
    // "plain" has two images, so 3 runs past its strip and 5000 past any strip the size limit
    // allows.
    cases.push_back({"image count beyond the strip", patched(fields + 13, 3)});
    cases.push_back({"image count beyond any strip", patched(fields + 13, 5000)});
    cases.push_back({"bitmap length beyond the end", patched(fields + 17, 0x10000000)});

    const String bad = Path(u"bad.iml");
    for (const Case& c : cases) {
        WriteFileBytes(bad, c.bytes);
        TQOZImageList list(nullptr);
        // Each load starts from a list holding one "kept" item, which must survive every failed
        // load untouched.
        list.Items(list.Add(nullptr))->SetDescription(u"kept");
        bool raised = false;
        try {
            list.LoadFromFile(bad);
        } catch (const EReadError&) {
            raised = true;
        } catch (const Exception& e) {
            // Every other error must be an EReadError; only a file cut before its ninth byte may
            // fail as the wrong kind.
            raised = c.bytes.size() < 9; // a cut signature is the wrong-kind error
            EXPECT_TRUE(raised) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(raised) << c.what << " " << c.bytes.size();
        ASSERT_EQ(list.Count(), 1) << c.what;
        EXPECT_EQ(list.Items(0)->Description(), u"kept") << c.what;
    }
}

TEST_F(ImageListFiles, SingleItemFiles) {
    TQOZImageListItem item(nullptr);
    item.SetMaskedState(true);
    item.AddMasked(Glyph().get(), clRed);
    item.SetDescription(u"solo");
    const String name = Path(u"item.iml");
    item.SaveToFile(name);
    const std::vector<Byte> v = FileBytes(name);
    EXPECT_EQ(IntAt(v, 9), 1);
    // A saved item is written as a list file of one: a count of 1 and a record at 17.
    EXPECT_EQ(IntAt(v, 13), 17);

    // The one-item file is an image-list file too.
    TQOZImageList list(nullptr);
    list.LoadFromFile(name);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Description(), u"solo");

    TQOZImageListItem back(nullptr);
    back.LoadFromFile(name);
    EXPECT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Masked());
    auto target = Solid(16, 16, clGreen);
    back.Draw(target->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(target.get(), 0, 0), kGreen);
    EXPECT_EQ(Px(target.get(), 6, 6), kBlue);

    TQOZBitmapList other(nullptr);
    const String bml = Path(u"other.bml");
    other.SaveToFile(bml);
    // The bitmap-list file is refused and the item keeps its one image.
    EXPECT_THROW(back.LoadFromFile(bml), Exception);
    EXPECT_EQ(back.Count(), 1);
}

TEST_F(ImageListFiles, LoadFromBitmapFile) {
    auto strip = Solid(32, 16, clRed);
    const String name = Path(u"strip.bmp");
    strip->SaveToFile(name);
    TQOZImageListItem item(nullptr);
    // The 32-column bitmap is split into two images and the description is taken from the file
    // name; three images would need 48 columns, so that load raises.
    EXPECT_TRUE(item.LoadFromBitmap(name, 2, false));
    EXPECT_EQ(item.Count(), 2);
    EXPECT_EQ(item.Description(), u"strip.bmp");
    EXPECT_THROW(item.LoadFromBitmap(name, 3, false), Exception);
}

class TListHolder : public TComponent {
    DECLARE_CLASS(TListHolder, TComponent)
public:
    explicit TListHolder(TComponent* AOwner) : TComponent(AOwner) {}
    // Reports every owned component as a child, so WriteComponent writes the image list inside the
    // form and ReadComponent rebuilds it by class name, which is why the classes are registered
    // first.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};
IMPLEMENT_CLASS(TListHolder)

TEST(QOZImageList, ItemsStreamWithTheFormAsChildComponents) {
    RegisterClasses({TQOZImageList::StaticClass(), TListHolder::StaticClass()});
    TListHolder form(nullptr);
    auto* list = new TQOZImageList(&form);
    list->SetName(u"Images");
    list->SetDefaultPixelFormat(spf8bit);
    Fill(*list);
    TBytesStream s;
    WriteComponent(&s, &form);

    TListHolder back(nullptr);
    s.SetPosition(0);
    ReadComponent(&s, &back);
    auto* read = dynamic_cast<TQOZImageList*>(back.FindComponent(u"Images"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DefaultPixelFormat(), spf8bit);
    // The items come back through component streaming with their fields and pixels, and each is
    // owned by the new list.
    EXPECT_EQ(Describe(*read), Describe(*list));
    EXPECT_EQ(read->Items(1)->Owner(), read);
}

} // namespace
