/*
 * Exercises the image list: adding, inserting, replacing, moving and deleting images, change
 * notification through links and OnChange, drawing with masks, background and blend colours, alpha
 * and disabled styles, and streaming out and back, including damaged data. Small helpers build
 * solid-colour bitmaps and read single pixels back. Corner and Colors identify each stored image
 * by the colour at (1,1). The optional corner pixel in Solid never touches that position, so a
 * masked top-left pixel does not change which colour identifies an image.
 */
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A W x H bitmap of one colour with an optional differently coloured top-left pixel.
std::unique_ptr<TBitmap> Solid(int W, int H, TColor C, TColor Corner = clNone) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(W, H);
    b->Canvas()->Brush()->SetColor(C);
    b->Canvas()->FillRect(Rect(0, 0, W, H));
    if (Corner != clNone) b->Canvas()->SetPixels(0, 0, Corner);
    return b;
}

// Copies image Index out with GetBitmap and reads pixel (1,1), so the corner pixel Solid may set
// at (0,0) never decides the answer. The 0xFFFFFF mask keeps only the RGB bytes of the TColor.
TColor Corner(TCustomImageList& L, int Index) {
    TBitmap b;
    EXPECT_TRUE(L.GetBitmap(Index, &b));
    return b.Canvas()->Pixels(1, 1) & 0xFFFFFF;
}

// Lists the identifying colour of every image in order, so a whole reordering is checked in one
// comparison.
std::vector<TColor> Colors(TCustomImageList& L) {
    std::vector<TColor> v;
    for (int i = 0; i < L.Count(); ++i) v.push_back(Corner(L, i));
    return v;
}

TColor Px(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X, Y) & 0xFFFFFF; }

} // namespace

TEST(ImageList, AddInsertReplaceDeleteMove) {
    TImageList il(nullptr, 4, 4);
    EXPECT_EQ(il.Add(Solid(4, 4, clRed).get(), nullptr), 0);
    // The list is 4 wide, so an 8x4 strip gives 8 / 4 = 2 images. Add returns the index of the
    // first of them, and the count becomes 1 + 2 = 3.
    EXPECT_EQ(il.Add(Solid(8, 4, clBlue).get(), nullptr), 1) << "a strip adds as many images as it holds";
    EXPECT_EQ(il.Count(), 3);
    // Insert at 0 shifts every image up by one: red goes to 1 and the two blues to 2 and 3.
    il.Insert(0, Solid(4, 4, clLime).get(), nullptr);
    EXPECT_EQ(Colors(il), (std::vector<TColor>{clLime, clRed, clBlue, clBlue}));
    il.Replace(3, Solid(4, 4, clYellow).get(), nullptr);
    // Move takes the image out and reinserts it rather than swapping, so yellow goes to the front
    // and the others each move down one; Move(0, 3) below undoes it.
    il.Move(3, 0);
    EXPECT_EQ(Colors(il), (std::vector<TColor>{clYellow, clLime, clRed, clBlue}));
    il.Move(0, 3);
    EXPECT_EQ(Colors(il), (std::vector<TColor>{clLime, clRed, clBlue, clYellow}));
    il.Delete(1);
    EXPECT_EQ(Colors(il), (std::vector<TColor>{clLime, clBlue, clYellow}));
    // With 3 images, index 3 equals Count and is accepted as an append, unlike index 9 below.
    il.Insert(3, Solid(4, 4, clAqua).get(), nullptr);
    EXPECT_EQ(Corner(il, 3), clAqua) << "inserting at the end appends";

    // The list now holds 4 images, so index 4 is out of range and these calls throw. A null bitmap
    // in Add returns -1 instead, and GetBitmap reports a bad index by returning false.
    EXPECT_THROW(il.Delete(4), EInvalidOperation);
    EXPECT_THROW(il.Replace(-1, Solid(4, 4, clRed).get(), nullptr), EInvalidOperation);
    EXPECT_THROW(il.Move(0, 9), EInvalidOperation);
    EXPECT_THROW(il.Insert(9, Solid(4, 4, clRed).get(), nullptr), EInvalidOperation);
    EXPECT_EQ(il.Add(nullptr, nullptr), -1);
    TBitmap none;
    EXPECT_FALSE(il.GetBitmap(4, &none));

    il.SetWidth(8);
    EXPECT_EQ(il.Count(), 0) << "a new size discards the images";
    EXPECT_THROW(il.SetHeight(0), EInvalidOperation);
}

TEST(ImageList, ChangeLinksAndUpdates) {
    // Held in a unique_ptr so the list can be destroyed partway through to check that it releases
    // its links.
    auto il = std::make_unique<TImageList>(nullptr);
    int linkCalls = 0, events = 0;
    TObject* sender = nullptr;
    TChangeLink link;
    link.OnChange = TNotifyEvent([&](TObject* s) { ++linkCalls, sender = s; });
    il->RegisterChanges(&link);
    il->OnChange = TNotifyEvent([&](TObject*) { ++events; });
    il->Add(Solid(16, 16, clRed).get(), nullptr);
    EXPECT_EQ(linkCalls, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sender, il.get());
    // Between BeginUpdate and EndUpdate the two Adds and the Clear send nothing; EndUpdate sends a
    // single change, taking linkCalls from 1 to 2.
    il->BeginUpdate();
    il->Add(Solid(16, 16, clRed).get(), nullptr);
    il->Add(Solid(16, 16, clRed).get(), nullptr);
    il->Clear();
    EXPECT_EQ(linkCalls, 1);
    il->EndUpdate();
    EXPECT_EQ(linkCalls, 2) << "one change for the whole update";
    {
        // temp is destroyed at the end of this block, so the Add below must notify only link,
        // leaving linkCalls at 3.
        TChangeLink temp;
        il->RegisterChanges(&temp);
    } // a link going away unregisters itself
    il->Add(Solid(16, 16, clRed).get(), nullptr);
    EXPECT_EQ(linkCalls, 3);
    // Destroying the list clears the link's Sender, so the link no longer refers to freed memory.
    il.reset();
    EXPECT_EQ(link.Sender(), nullptr) << "the list going away lets go of its links";
}

TEST(ImageList, DrawMaskedEnabledDisabledAndStyles) {
    TImageList il(nullptr, 4, 4);
    il.AddMasked(Solid(4, 4, clRed, clFuchsia).get(), clFuchsia); // top-left pixel transparent
    TBitmap stored;
    // The stored image keeps its mask separately, so GetBitmap returns the transparent pixel as
    // black.
    il.GetBitmap(0, &stored);
    EXPECT_EQ(Px(stored, 0, 0), clBlack) << "masked pixels are black in the image";

    // Each check uses a fresh 12x12 canvas, so every draw starts from one known colour.
    auto canvasOf = [](TColor C) { return Solid(12, 12, C); };
    auto c = canvasOf(clWhite);
    // Drawn at (2,2): canvas (2,2) is the transparent top-left of the image, (3,3) is image pixel
    // (1,1), and (6,6) lies past the image, which ends at 5.
    il.Draw(c->Canvas(), 2, 2, 0);
    EXPECT_EQ(Px(*c, 2, 2), clWhite) << "transparent pixel";
    EXPECT_EQ(Px(*c, 3, 3), clRed);
    EXPECT_EQ(Px(*c, 6, 6), clWhite) << "outside the image";

    // Once a background colour is set, a normal draw fills the masked pixels with it, while
    // dsTransparent lets the canvas show through.
    il.SetBkColor(clYellow);
    c = canvasOf(clWhite);
    il.Draw(c->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(*c, 0, 0), clYellow) << "the background colour fills the transparent part";
    il.Draw(c->Canvas(), 6, 6, 0, dsTransparent, itImage);
    EXPECT_EQ(Px(*c, 6, 6), clWhite) << "transparent style ignores the background colour";
    il.SetBkColor(clNone);

    // dsSelected mixes each image pixel with the blend colour: red (255,0,0) with blue (0,0,255)
    // gives about half of each, (127,0,127).
    il.SetBlendColor(clBlue);
    c = canvasOf(clWhite);
    il.Draw(c->Canvas(), 0, 0, 0, dsSelected, itImage);
    EXPECT_EQ(Px(*c, 1, 1), TColor(RGB(127, 0, 127))) << "half red, half the blend colour";

    c = canvasOf(clWhite);
    // itMask draws the mask itself: white where the image is transparent, black where it is
    // opaque.
    il.Draw(c->Canvas(), 0, 0, 0, dsNormal, itMask);
    EXPECT_EQ(Px(*c, 0, 0), clWhite);
    EXPECT_EQ(Px(*c, 1, 1), clBlack);

    c = canvasOf(clGray);
    // Passing false draws the disabled look. Opaque pixels become shadow in place and highlight
    // shifted one pixel down and right. At offset (2,2) the image spans 2..5: (3,3) gets shadow,
    // (6,6) gets only highlight, and (2,2) stays gray because image (0,0) is transparent.
    il.Draw(c->Canvas(), 2, 2, 0, false);
    EXPECT_EQ(Px(*c, 3, 3), TColor(ColorToRGB(clBtnShadow))) << "engraved: shadow in place";
    EXPECT_EQ(Px(*c, 6, 6), TColor(ColorToRGB(clBtnHighlight))) << "and highlight one pixel down and right";
    EXPECT_EQ(Px(*c, 2, 2), clGray);

    // With masking off, the black stored in the formerly transparent pixel is drawn as it is.
    il.SetMasked(false);
    c = canvasOf(clWhite);
    il.Draw(c->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(*c, 0, 0), clBlack) << "an unmasked list draws every pixel";
}

TEST(ImageList, AlphaImagesBlend) {
    TImageList il(nullptr, 2, 1);
    TBitmap a;
    a.SetPixelFormat(pf32bit);
    a.SetSize(2, 1);
    auto* p = static_cast<uint32_t*>(a.ScanLine(0));
    p[0] = 0x800000FF; // half-transparent blue
    p[1] = 0xFF00FF00;
    // afDefined marks the top byte of each pixel as alpha, so Draw blends by it instead of using a
    // mask.
    a.SetAlphaFormat(afDefined);
    il.Add(&a, nullptr);
    // Over white, alpha 0x80 of 255 leaves red at about half of 255, hence the tolerance of 2.
    // Blue stays 255 because both colours have full blue, and the opaque second pixel comes out
    // pure green.
    auto c = Solid(2, 1, clWhite);
    il.Draw(c->Canvas(), 0, 0, 0);
    TColor half = Px(*c, 0, 0);
    EXPECT_NEAR(GetRedValue(half), 127, 2);
    EXPECT_EQ(GetBlueValue(half), 255);
    EXPECT_EQ(Px(*c, 1, 0), clLime);
    TBitmap back;
    // The round trip returns the alpha format and the exact raw pixel word that was added.
    il.GetBitmap(0, &back);
    EXPECT_EQ(back.AlphaFormat(), afDefined);
    EXPECT_EQ(static_cast<uint32_t*>(back.ScanLine(0))[0], 0x800000FFu);
}

TEST(ImageList, StreamsOutAndBack) {
    TImageList il(nullptr, 3, 2);
    // A 6x2 strip makes two 3x2 images, and only the first has the masked corner pixel.
    il.AddMasked(Solid(6, 2, clRed, clFuchsia).get(), clFuchsia);
    il.SetBkColor(clAqua);
    TMemoryStream m;
    il.WriteData(&m);
    // Reading starts at the current position, so the stream is rewound after writing.
    m.SetPosition(0);
    TImageList back(nullptr);
    back.ReadData(&m);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Height(), 2);
    ASSERT_EQ(back.Count(), 2);
    auto c = Solid(3, 2, clWhite);
    back.Draw(c->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(*c, 0, 0), clWhite) << "the mask survived";
    EXPECT_EQ(Px(*c, 1, 0), clRed);

    // Through a component stream, as forms keep it: published properties and "Bitmap".
    RegisterClass(TImageList::StaticClass());
    // WriteComponent then ReadComponent must carry Count, BkColor and Width across through
    // published properties.
    il.SetName(u"Images");
    TMemoryStream form;
    WriteComponent(&form, &il);
    form.SetPosition(0);
    TImageList read(nullptr);
    ReadComponent(&form, &read);
    EXPECT_EQ(read.Count(), 2);
    EXPECT_EQ(read.BkColor(), clAqua);
    EXPECT_EQ(read.Width(), 3);

    // Damaged data: a wrong tag, a truncated image, a count beyond the data.
    auto bytes = [&] {
        // A copy of the valid WriteData output, so each damaged variant starts from good data.
        const auto* p = static_cast<const uint8_t*>(m.Memory());
        return std::vector<uint8_t>(p, p + m.Size());
    }();
    // Loads the given bytes into a fresh list; any failure escapes as the thrown exception.
    auto readBack = [](std::vector<uint8_t> b) {
        TMemoryStream s;
        s.WriteBuffer(b.data(), Integer(b.size()));
        s.SetPosition(0);
        TImageList l(nullptr);
        l.ReadData(&s);
    };
    auto wrongTag = bytes;
    wrongTag[0] = 'X';
    EXPECT_THROW(readBack(wrongTag), EReadError);
    // Dropping the last 3 bytes truncates the image data.
    EXPECT_THROW(readBack(std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)), EReadError);
    auto huge = bytes;
    // INT32_MAX written over the four bytes at offset 12 makes the data claim far more than it
    // holds, and ReadData throws EReadError.
    int32_t count = 0x7FFFFFFF;
    std::memcpy(&huge[12], &count, 4);
    EXPECT_THROW(readBack(huge), EReadError);
}
