// Bitmap payloads: the platform BMP form, the device-independent writer and damaged input.

#include "core/QOZStreamUtils.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

DWORD DWordAt(const Byte* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
Word WordAt(const Byte* p) {
    Word v;
    std::memcpy(&v, p, 2);
    return v;
}

// 5 x 3 so that rows need padding at every depth.
std::unique_ptr<TBitmap> Sample(TPixelFormat pf = pf24bit) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(5, 3);
    TCanvas* c = b->Canvas();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) c->SetPixels(x, y, (x + y) % 2 ? clWhite : clBlack);
    c->SetPixels(4, 0, clRed);
    return b;
}

TEST(BitmapStreams, DIBLayoutFollowsTheColourCount) {
    struct Case {
        Integer colors;
        int bits;
        Integer infoSize;
    };
    // 16-bit requests come out as 24 bits; only palette depths carry a colour table.
    const Case cases[] = {{2, 1, 48}, {16, 4, 104}, {256, 8, 1064}, {65536, 24, 40}, {0, 24, 40}};
    auto bmp = Sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        Integer info = 0, image = 0;
        QOZBmpGetDIBInfo(bmp->Handle(), info, image, c.colors);
        const Integer stride = ((5 * c.bits + 31) / 32) * 4;
        EXPECT_EQ(info, c.infoSize);
        EXPECT_EQ(image, stride * 3);

        Integer size = 0;
        std::unique_ptr<Byte[]> block(QOZBmpDIBFromBitmap(bmp->Handle(), nullptr, c.colors, size));
        ASSERT_EQ(size, 14 + info + image);
        const Byte* p = block.get();
        EXPECT_EQ(p[0], 'B');
        EXPECT_EQ(p[1], 'M');
        EXPECT_EQ(DWordAt(p + 2), DWORD(size));
        EXPECT_EQ(DWordAt(p + 6), 0u);
        EXPECT_EQ(DWordAt(p + 10), DWORD(14 + info));
        EXPECT_EQ(DWordAt(p + 14), 40u);
        EXPECT_EQ(Integer(DWordAt(p + 18)), 5);
        EXPECT_EQ(Integer(DWordAt(p + 22)), 3);
        EXPECT_EQ(WordAt(p + 26), 1);
        EXPECT_EQ(WordAt(p + 28), c.bits);
        EXPECT_EQ(DWordAt(p + 30), DWORD(BI_RGB));
        EXPECT_EQ(DWordAt(p + 34), DWORD(image));
        for (int off : {38, 42, 46, 50}) EXPECT_EQ(DWordAt(p + off), 0u) << off;

        // The platform's loader reads the block back with the same pixels.
        TMemoryStream s;
        s.WriteBuffer(p, size);
        s.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(&s);
        EXPECT_EQ(back.Width(), 5);
        EXPECT_EQ(back.Height(), 3);
        EXPECT_EQ(back.Canvas()->Pixels(0, 0), clBlack);
        EXPECT_EQ(back.Canvas()->Pixels(1, 0), clWhite);
        if (c.bits >= 4) { EXPECT_EQ(back.Canvas()->Pixels(4, 0), clRed); }
    }
}

TEST(BitmapStreams, NullHandleIsRefused) {
    Integer size = -7;
    EXPECT_THROW(QOZBmpDIBFromBitmap(nullptr, nullptr, 256, size), Exception);
    TMemoryStream s;
    EXPECT_THROW(QOZBitmapToDIBStream(&s, nullptr, nullptr, true, 256), Exception);
    EXPECT_EQ(s.Size(), 0);
}

TEST(BitmapStreams, DIBStreamWithAndWithoutSize) {
    auto bmp = Sample();
    TMemoryStream sized;
    QOZBitmapToDIBStream(&sized, bmp->Handle(), nullptr, true, 256);
    const Integer expected = 14 + 1064 + 8 * 3;
    ASSERT_EQ(sized.Size(), 4 + expected);
    EXPECT_EQ(Integer(DWordAt(static_cast<const Byte*>(sized.Memory()))), expected);

    // A monochrome bitmap is written with 1 bit whatever count is asked for; the stream is
    // rewound for the caller.
    auto mono = Sample();
    mono->SetMonochrome(true);
    TMemoryStream s;
    QOZBmpSaveDIBStream(&s, mono.get(), 256);
    EXPECT_EQ(s.Position(), 0);
    ASSERT_EQ(s.Size(), 14 + 48 + 4 * 3);
    EXPECT_EQ(WordAt(static_cast<const Byte*>(s.Memory()) + 28), 1);
}

TEST(BitmapStreams, RoundTripsInEveryForm) {
    struct Case {
        bool compressed;
        Integer colors;
    };
    const Case cases[] = {{false, -1}, {true, -1}, {false, 256}, {true, 256}, {false, 65536}, {true, 2}};
    auto bmp = Sample();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compressed << " " << c.colors);
        TMemoryStream s;
        stWriteInteger(&s, 77); // something before and after, so positions matter
        stWriteBitmap(&s, bmp.get(), c.compressed, c.colors);
        stWriteByte(&s, 0x5A);
        if (!c.compressed) {
            // The plain prefix counts exactly the BMP bytes that follow it.
            const Byte* p = static_cast<const Byte*>(s.Memory());
            EXPECT_EQ(Int64(DWordAt(p + 4)), s.Size() - 9);
            EXPECT_EQ(p[8], 'B');
        }
        s.SetPosition(4);
        TBitmap back;
        stReadBitmap(&s, &back, c.compressed);
        EXPECT_EQ(stReadByte(&s), 0x5A);
        ASSERT_EQ(back.Width(), 5);
        ASSERT_EQ(back.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(back.Canvas()->Pixels(x, y), bmp->Canvas()->Pixels(x, y));
        if (c.colors != 2) { EXPECT_EQ(back.Canvas()->Pixels(4, 0), clRed); }
    }
}

TEST(BitmapStreams, DamagedInputRaisesAndKeepsTheBitmap) {
    auto bmp = Sample();
    TMemoryStream good;
    stWriteBitmap(&good, bmp.get(), false, 256);
    const Integer bmpSize = Integer(good.Size()) - 4;
    const Byte* g = static_cast<const Byte*>(good.Memory());

    // Lengths beyond what remains, or negative, fail before anything is allocated.
    for (Integer len : {-1, bmpSize + 1, INT32_MAX}) {
        SCOPED_TRACE(len);
        TMemoryStream s;
        stWriteInteger(&s, len);
        s.WriteBuffer(g + 4, bmpSize);
        s.SetPosition(0);
        auto keep = Sample();
        EXPECT_THROW(stReadBitmap(&s, keep.get(), false), EReadError);
        EXPECT_EQ(keep->Width(), 5);
    }
    // A consistent prefix over BMP data cut short is the bitmap loader's error, not a crash.
    TMemoryStream cut;
    stWriteInteger(&cut, 40);
    cut.WriteBuffer(g + 4, 40);
    cut.SetPosition(0);
    TBitmap back;
    EXPECT_ANY_THROW(stReadBitmap(&cut, &back, false));
    // A stream that ends inside the prefix.
    TMemoryStream empty;
    EXPECT_THROW(stReadBitmap(&empty, &back, false), EReadError);
}

} // namespace
