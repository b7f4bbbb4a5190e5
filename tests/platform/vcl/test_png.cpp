/*
 * Tests the PNG, icon, picture and bitmap image classes by saving to and loading from memory
 * streams and comparing pixels. Save and LoadAs carry a graphic through a TMemoryStream. Sample
 * builds a 7 x 3 image whose values the chosen colour type and depth hold exactly, so a round trip
 * must return the same 32-bit pixels. Crc32 and PutBE patch raw PNG bytes to make headers the
 * loader must refuse, while Put16, Put32, MakeIco and Dib4 assemble icon files byte by byte in
 * little-endian order. The last test reads image files from the test data folder that another
 * encoder wrote.
 */
#include "vcl/PngImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies out the bytes that SaveToStream wrote before the stream is destroyed.
std::vector<uint8_t> Save(TGraphic& G) {
    TMemoryStream m;
    G.SaveToStream(&m);
    const auto* p = static_cast<const uint8_t*>(m.Memory());
    return std::vector<uint8_t>(p, p + m.Size());
}

// Writes the bytes, rewinds to 0 so that loading starts at the signature, then lets G parse them.
// Loader exceptions pass to the caller.
template <class G> std::unique_ptr<G> LoadAs(const std::vector<uint8_t>& Bytes) {
    TMemoryStream m;
    m.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    m.SetPosition(0);
    auto g = std::make_unique<G>();
    g->LoadFromStream(&m);
    return g;
}

// This is the CRC-32 that PNG chunks use: start at all ones, shift each bit out through the
// reflected polynomial, and invert at the end. 0u - (c & 1) is all ones when the low bit is set
// and zero otherwise, so the polynomial is XORed in without a branch.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
// Stores x big-endian at offset at, as PNG header fields are stored. v must already hold at + 4
// bytes.
void PutBE(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (24 - 8 * i));
}

// A small image whose pixels the given colour type and depth hold exactly.
std::unique_ptr<TPngImage> Sample(unsigned Type, unsigned Depth) {
    auto p = std::make_unique<TPngImage>();
    p->CreateBlank(Type, Depth, 7, 3);
    // levels is the number of grey steps the depth can hold. Depth 16 gets 256, the same as depth
    // 8.
    unsigned levels = Depth >= 8 ? 256 : (1u << Depth);
    for (int y = 0; y < 3; ++y) {
        uint32_t* row = p->ScanLine(y);
        for (int x = 0; x < 7; ++x) {
            // k changes from pixel to pixel, so neighbouring pixels differ.
            unsigned k = unsigned(x * 3 + y * 5 + 1);
            // Spreads the step over 0..255. For example, at depth 2 levels is 4, and k = 1 gives 1
            // * 255 / 3 = 85.
            uint32_t v = (k % levels) * 255 / (levels - 1);
            uint32_t a = 255;
            // Only the alpha colour types get varying alpha; every other type stays opaque at 255.
            if (Type == COLOR_GRAYSCALEALPHA || Type == COLOR_RGBALPHA) a = (k * 37) & 0xFF;
            switch (Type) {
            case COLOR_GRAYSCALE:
            case COLOR_GRAYSCALEALPHA: row[x] = (a << 24) | (v << 16) | (v << 8) | v; break;
            case COLOR_PALETTE: {
                static const uint32_t pal[4] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00000000};
                // Colours are packed as ARGB and include partial and full transparency. At most
                // the first 4 entries are used, and only 2 at depth 1, so the colours always fit
                // the palette.
                row[x] = pal[k % std::min(levels, 4u)];
                break;
            }
            // Each channel uses a different multiplier masked to one byte, so red, green and blue
            // differ.
            default: row[x] = (a << 24) | ((k * 53 & 0xFF) << 16) | ((k * 97 & 0xFF) << 8) | (k * 11 & 0xFF); break;
            }
        }
    }
    return p;
}

} // namespace

TEST(Png, RoundTripsEveryColourTypeAndDepth) {
    struct Case {
        unsigned Type, Depth;
    } cases[] = {{COLOR_GRAYSCALE, 1}, {COLOR_GRAYSCALE, 2}, {COLOR_GRAYSCALE, 4}, {COLOR_GRAYSCALE, 8},
        {COLOR_GRAYSCALE, 16}, {COLOR_RGB, 8}, {COLOR_RGB, 16}, {COLOR_PALETTE, 1}, {COLOR_PALETTE, 2},
        {COLOR_PALETTE, 4}, {COLOR_PALETTE, 8}, {COLOR_GRAYSCALEALPHA, 8}, {COLOR_GRAYSCALEALPHA, 16},
        {COLOR_RGBALPHA, 8}, {COLOR_RGBALPHA, 16}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Depth));
        auto a = Sample(c.Type, c.Depth);
        auto bytes = Save(*a);
        // A valid file must be longer than the 8-byte signature.
        ASSERT_GT(bytes.size(), 8u);
        // The 8-byte signature is followed by IHDR's length and type at offsets 8 to 15, width at
        // 16, height at 20, then bit depth at 24 and colour type at 25.
        EXPECT_EQ(bytes[24], c.Depth) << "IHDR bit depth";
        EXPECT_EQ(bytes[25], c.Type) << "IHDR colour type";
        // The loaded image must keep the saved type and depth rather than convert them.
        auto b = LoadAs<TPngImage>(bytes);
        EXPECT_EQ(b->ColorType(), c.Type);
        EXPECT_EQ(b->BitDepth(), c.Depth);
        ASSERT_EQ(b->Width(), 7);
        ASSERT_EQ(b->Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(b->ScanLine(y)[x], a->ScanLine(y)[x]) << x << "," << y;
    }
    TPngImage bad;
    // RGB allows only depths 8 and 16, so depth 4 is refused.
    EXPECT_THROW(bad.CreateBlank(COLOR_RGB, 4, 1, 1), EPNGError);
}

TEST(Png, ColourKeySurvivesAndPaletteOverflowFallsBack) {
    TPngImage p;
    p.CreateBlank(COLOR_RGB, 8, 2, 1);
    p.ScanLine(0)[0] = 0xFF102030;
    p.ScanLine(0)[1] = 0x00ABCDEF; // transparent: written as the colour key
    auto q = LoadAs<TPngImage>(Save(p));
    EXPECT_EQ(q->ScanLine(0)[0], 0xFF102030u);
    // The keyed pixel reads back with alpha 0, while the opaque pixel is unchanged.
    EXPECT_EQ(q->Alpha(1, 0), 0);
    EXPECT_TRUE(q->SupportsPartialTransparency());

    TPngImage many;
    // Depth 1 allows two palette entries, but three distinct colours are written.
    many.CreateBlank(COLOR_PALETTE, 1, 3, 1);
    many.ScanLine(0)[0] = 0xFF000001, many.ScanLine(0)[1] = 0xFF000002, many.ScanLine(0)[2] = 0xFF000003;
    auto r = LoadAs<TPngImage>(Save(many));
    EXPECT_EQ(r->ScanLine(0)[2], 0xFF000003u) << "three colours do not fit one bit: no colour is lost";
}

TEST(Png, AssignWithBitmapsAndDrawWithAlpha) {
    TPngImage p;
    p.CreateBlank(COLOR_RGBALPHA, 8, 2, 1);
    p.ScanLine(0)[0] = 0x80FF0000;
    p.ScanLine(0)[1] = 0xFF0000FF;
    TBitmap b;
    // The bitmap keeps the ARGB value as written; a premultiplied value would read 0x80800000.
    b.Assign(&p);
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(b.AlphaFormat(), afDefined);
    EXPECT_EQ(static_cast<uint32_t*>(b.ScanLine(0))[0], 0x80FF0000u);

    TPngImage back;
    back.Assign(&b);
    EXPECT_EQ(back.ColorType(), unsigned(COLOR_RGBALPHA));
    EXPECT_EQ(back.ScanLine(0)[0], 0x80FF0000u);

    TBitmap opaque;
    opaque.SetPixelFormat(pf24bit);
    opaque.SetSize(1, 1);
    opaque.Canvas()->SetPixels(0, 0, clLime);
    TPngImage fromOpaque;
    // An opaque 24-bit bitmap becomes RGB with alpha 255, so clLime reads as 0xFF00FF00.
    fromOpaque.Assign(&opaque);
    EXPECT_EQ(fromOpaque.ColorType(), unsigned(COLOR_RGB));
    EXPECT_EQ(fromOpaque.ScanLine(0)[0], 0xFF00FF00u);
    TBitmap again;
    again.Assign(&fromOpaque);
    EXPECT_EQ(again.PixelFormat(), pf24bit);

    TBitmap canvas;
    canvas.SetPixelFormat(pf32bit);
    canvas.SetSize(2, 1);
    canvas.Canvas()->Brush()->SetColor(clWhite);
    canvas.Canvas()->FillRect(Rect(0, 0, 2, 1));
    // Drawing blends over white. Pixel 0 has alpha 0x80 and red 255, so red stays 255 and green
    // drops to about 255 * (255 - 128) / 255 = 127. Pixel 1 is opaque blue.
    canvas.Canvas()->Draw(0, 0, &p);
    TColor c = canvas.Canvas()->Pixels(0, 0);
    EXPECT_EQ(GetRedValue(c), 255);
    EXPECT_NEAR(GetGreenValue(c), 127, 2);
    EXPECT_EQ(canvas.Canvas()->Pixels(1, 0) & 0xFFFFFF, clBlue);
}

TEST(Png, CorruptTruncatedAndHugeImagesRaise) {
    auto good = Save(*Sample(COLOR_RGBALPHA, 8));
    auto fails = [](const std::vector<uint8_t>& b) {
        try {
            LoadAs<TPngImage>(b);
        } catch (const EInvalidGraphic&) {
            return true;
        }
        return false;
    };
    // Every prefix, in steps of 5 bytes starting from empty, must raise EInvalidGraphic.
    for (size_t cut = 0; cut < good.size(); cut += 5)
        EXPECT_TRUE(fails(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)))) << "cut at " << cut;
    auto sig = good;
    // Changing one signature byte must be enough for the file to be refused.
    sig[1] = 'Q';
    EXPECT_TRUE(fails(sig));
    auto crc = good;
    crc[40] ^= 0x55; // inside the image data: its checksum no longer matches
    EXPECT_TRUE(fails(crc));
    // Declared 40000 x 40000: refused before room is made for the pixels.
    auto huge = good;
    // Width at 16 and height at 20 become 40000. IHDR's CRC at 29 is then recomputed over its type
    // and data, 4 + 13 = 17 bytes from offset 12, so the size is the only fault.
    PutBE(huge, 16, 40000);
    PutBE(huge, 20, 40000);
    PutBE(huge, 29, Crc32(&huge[12], 17));
    EXPECT_TRUE(fails(huge));
    // The same file is loaded again to check that an EPNGError names the size in its message.
    try {
        LoadAs<TPngImage>(huge);
    } catch (const EPNGError& e) {
        EXPECT_NE(e.Message().find(u"too large"), String::npos);
    }
}

// ---------------------------------------------------------------------------------------------
namespace {
// Appends x little-endian, the order in which icon and bitmap headers store their fields.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// An icon file of the given entry images (width, height, bits per pixel, data).
struct TEntry {
    int W, H, Bpp;
    std::vector<uint8_t> Data;
};
// Writes a 6-byte header (reserved 0, type 1, count), one 16-byte entry per image, then each
// image's data in order. The first offset comes right after the entries, 6 + 16 * count, which is
// 38 for two images, and each later offset adds the sizes before it. Width and height are cut to
// one byte, and colour count and reserved are 0.
std::vector<uint8_t> MakeIco(const std::vector<TEntry>& Entries) {
    std::vector<uint8_t> f;
    Put16(f, 0);
    Put16(f, 1);
    Put16(f, uint16_t(Entries.size()));
    uint32_t off = uint32_t(6 + 16 * Entries.size());
    for (auto& e : Entries) {
        f.push_back(uint8_t(e.W));
        f.push_back(uint8_t(e.H));
        f.push_back(0);
        f.push_back(0);
        Put16(f, 1);
        Put16(f, uint16_t(e.Bpp));
        Put32(f, uint32_t(e.Data.size()));
        Put32(f, off);
        off += uint32_t(e.Data.size());
    }
    for (auto& e : Entries) f.insert(f.end(), e.Data.begin(), e.Data.end());
    return f;
}
// A 2 x 2, 4-bit icon image: colour 1 is red; the AND mask hides the bottom-right pixel.
std::vector<uint8_t> Dib4() {
    std::vector<uint8_t> d;
    // The 40-byte info header gives width 2, height doubled to 4, one plane and 4 bits per pixel.
    Put32(d, 40);
    Put32(d, 2);
    Put32(d, 4); // image and mask
    Put16(d, 1);
    Put16(d, 4);
    // Compression, image size, resolutions and colour counts are all zero.
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    // The 16 palette entries are stored as blue, green, red and reserved, so 0x00FF0000 written
    // little-endian is pure red.
    for (int i = 0; i < 16; ++i) Put32(d, i == 1 ? 0x00FF0000u : 0u);
    // Each 4-bit row holds two nibbles of index 1 and is padded to 4 bytes.
    for (int y = 0; y < 2; ++y) Put32(d, 0x11); // both rows: two red pixels
    Put32(d, 0x40);                             // bottom row: the second pixel is transparent
    // The top row's mask is all clear, so both of its pixels show.
    Put32(d, 0x00);
    return d;
}
} // namespace

TEST(Icon, PicksTheLargestImageReadsMasksAndPngEntries) {
    TPngImage png;
    png.CreateBlank(COLOR_RGBALPHA, 8, 4, 4);
    png.ScanLine(0)[0] = 0x8000FF00;
    // The file has a 2 x 2 bitmap entry and a 4 x 4 PNG entry, and the larger one is expected to
    // be shown.
    auto file = MakeIco({{2, 2, 4, Dib4()}, {4, 4, 32, Save(png)}});
    auto icon = LoadAs<TIcon>(file);
    EXPECT_EQ(icon->ImageCount(), 2);
    EXPECT_EQ(icon->Width(), 4);
    EXPECT_EQ(icon->Pixels()[0], 0x8000FF00u);
    EXPECT_EQ(Save(*icon), file) << "written back as read";
    // Resizing a loaded icon is refused.
    EXPECT_THROW(icon->SetWidth(8), EInvalidGraphicOperation);

    auto small = LoadAs<TIcon>(MakeIco({{2, 2, 4, Dib4()}}));
    ASSERT_EQ(small->Width(), 2);
    // With only the bitmap entry, pixel 0 is red with alpha 255.
    EXPECT_EQ(small->Pixels()[0], 0xFFFF0000u);
    // On a 2-wide image, index 3 is the pixel at 1,1, the one the mask hides.
    EXPECT_EQ(small->Pixels()[3] >> 24, 0u) << "the AND mask makes the pixel transparent";

    TBitmap b;
    b.Assign(small.get());
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(b.AlphaFormat(), afDefined);
    TBitmap canvas;
    canvas.SetSize(2, 2);
    canvas.Canvas()->Brush()->SetColor(clWhite);
    canvas.Canvas()->FillRect(Rect(0, 0, 2, 2));
    canvas.Canvas()->Draw(0, 0, small.get());
    EXPECT_EQ(canvas.Canvas()->Pixels(0, 0) & 0xFFFFFF, clRed);
    // The masked pixel leaves the white background showing.
    EXPECT_EQ(canvas.Canvas()->Pixels(1, 1) & 0xFFFFFF, clWhite);

    auto fails = [](const std::vector<uint8_t>& b) {
        try {
            LoadAs<TIcon>(b);
        } catch (const EInvalidGraphic&) {
            return true;
        }
        return false;
    };
    auto bad = file;
    // Byte 4 is the low byte of the image count.
    bad[4] = 0; // no images
    EXPECT_TRUE(fails(bad));
    bad = file;
    // Byte 6 + 12 is the low byte of the first entry's data offset.
    bad[6 + 12] = 0xF0; // an offset past the end
    EXPECT_TRUE(fails(bad));
    // The cuts fall inside the header, inside the entries, inside the first image, and one byte
    // short of the end.
    for (size_t cut : {size_t(3), size_t(20), size_t(60), file.size() - 1})
        EXPECT_TRUE(fails(std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(cut)))) << cut;
}

TEST(Picture, LoadsByExtensionAndSignatureAndStreamsItsGraphic) {
    String dir = UTF8Decode(testing::TempDir());
    String name = dir + u"/qoz_picture_test.png";
    auto img = Sample(COLOR_RGB, 8);
    img->SaveToFile(name);
    TPicture pic;
    pic.LoadFromFile(name);
    // Loading from the file is expected to choose the PNG class.
    ASSERT_TRUE(dynamic_cast<TPngImage*>(pic.Graphic()));
    EXPECT_EQ(pic.Width(), 7);

    TMemoryStream m;
    img->SaveToStream(&m);
    m.SetPosition(0);
    TPicture byBytes;
    // A stream has no extension, so the class must be chosen from the leading bytes.
    byBytes.LoadFromStream(&m);
    EXPECT_TRUE(dynamic_cast<TPngImage*>(byBytes.Graphic()));
    TBitmap* asBitmap = byBytes.Bitmap();
    EXPECT_TRUE(asBitmap->Empty()) << "asking for a bitmap replaces another graphic";
}

TEST(ImageFiles, ReadsFilesFromAnotherEncoder) {
    auto load = [](const char16_t* Name) {
        auto pic = std::make_unique<TPicture>();
        pic->LoadFromFile(UTF8Decode(QOZ_TEST_DATA) + u"/images/" + Name);
        return pic;
    };
    // px compares RGB only. It is used on the bitmap files alone, because Bitmap() would replace a
    // PNG graphic.
    auto px = [](TPicture& P, int X, int Y) { return P.Bitmap()->Canvas()->Pixels(X, Y) & 0xFFFFFF; };
    auto rle = load(u"rle8.bmp");
    EXPECT_EQ(px(*rle, 0, 1), 0x070707);
    EXPECT_EQ(px(*rle, 2, 1), 0x000000) << "skipped by the delta";
    EXPECT_EQ(px(*rle, 3, 0), 0x040404);
    auto core = load(u"core8.bmp");
    EXPECT_EQ(px(*core, 0, 0), 0x030303);
    auto v5 = load(u"v5_32.bmp");
    EXPECT_EQ(px(*v5, 0, 0), TColor(RGB(0x33, 0x22, 0x11)));
    auto mono = load(u"mono.bmp");
    EXPECT_TRUE(mono->Bitmap()->Monochrome());
    EXPECT_EQ(px(*mono, 0, 1), clWhite);
    EXPECT_EQ(px(*mono, 1, 1), clBlack);
    EXPECT_EQ(px(*mono, 1, 0), clWhite);

    // The graphic is copied into a new TPngImage because the picture returned by load is freed
    // when this lambda returns.
    auto png = [&](const char16_t* Name) {
        auto p = load(Name);
        auto* g = dynamic_cast<TPngImage*>(p->Graphic());
        EXPECT_NE(g, nullptr);
        auto copy = std::make_unique<TPngImage>();
        copy->Assign(g);
        return copy;
    };
    auto il = png(u"interlaced.png");
    EXPECT_EQ(il->ScanLine(0)[0], 0xFFFF0000u);
    EXPECT_EQ(il->ScanLine(0)[1], 0xFF00FF00u);
    EXPECT_EQ(il->ScanLine(1)[0], 0xFF0000FFu);
    EXPECT_EQ(il->ScanLine(1)[1], 0xFFFFFFFFu);
    auto pal = png(u"pal2.png");
    EXPECT_EQ(pal->ScanLine(0)[0], 0x80FF0000u);
    EXPECT_EQ(pal->ScanLine(0)[3], 0xFFFFFFFFu);
    auto key = png(u"rgbkey.png");
    EXPECT_EQ(key->Alpha(0, 0), 255);
    EXPECT_EQ(key->Alpha(1, 0), 0);
    auto grey = png(u"grey16.png");
    EXPECT_EQ(grey->ScanLine(0)[0], 0xFF121212u);
    EXPECT_EQ(grey->ScanLine(1)[0], 0xFFFFFFFFu);

    auto ico = load(u"two.ico");
    auto* icon = dynamic_cast<TIcon*>(ico->Graphic());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Pixels()[0], 0x80FF0000u) << "of two images of one size, the deeper";
}
