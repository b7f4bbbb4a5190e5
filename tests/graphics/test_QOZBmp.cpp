// Scan-line effects: colour arithmetic per byte, pixel placement of the flips, pixel formats.

#include "graphics/QOZBmp.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using TPixel = std::array<Byte, 4>; // blue, green, red, fourth byte

// A new bitmap of the given format and size. One made here starts white, which several tests rely
// on to spot pixels that were left untouched.
std::unique_ptr<TBitmap> MakeBitmap(TPixelFormat pf, int w, int h) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(w, h);
    return b;
}

// The number of bytes per pixel in a scan line: 4 for 32-bit and 3 otherwise. The helpers below
// are only used with 24-bit and 32-bit bitmaps.
int GapOf(TBitmap* b) { return b->PixelFormat() == pf32bit ? 4 : 3; }

// Only the first GapOf bytes of the TPixel are written, so in a 24-bit bitmap the fourth byte is
// dropped.
void Put(TBitmap* b, int x, int y, TPixel p) {
    Byte* d = static_cast<Byte*>(b->ScanLine(y)) + x * GapOf(b);
    for (int i = 0; i < GapOf(b); ++i) d[i] = p[std::size_t(i)];
}

// In a 24-bit bitmap the fourth byte of the result stays 0.
TPixel Get(TBitmap* b, int x, int y) {
    const Byte* d = static_cast<const Byte*>(b->ScanLine(y)) + x * GapOf(b);
    TPixel p{};
    for (int i = 0; i < GapOf(b); ++i) p[std::size_t(i)] = d[i];
    return p;
}

// Each pixel a distinct value so that placements can be told apart.
TPixel Tag(int x, int y) { return {Byte(x), Byte(y), Byte(10 * x + y), Byte(100 + x + 10 * y)}; }

// Every pixel gets Tag(x, y). For example, Tag(3, 1) = {3, 1, 31, 113}, so the red byte 10x + y
// tells apart any pixel with x and y below 10.
void FillTagged(TBitmap* b) {
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) Put(b, x, y, Tag(x, y));
}

TEST(QOZBmp, GrayScaleUsesTheLibrarysWeights) {
    struct Case {
        TPixel in;
        Byte grey;
    };
    // Blue weighs 0.3, green 0.11, red 0.59; white is 76 + 28 + 150.
    const Case cases[] = {
        {{255, 255, 255, 0}, 254}, {{0, 0, 255, 0}, 150}, {{0, 255, 0, 0}, 28}, {{255, 0, 0, 0}, 76}, {{0, 0, 0, 0}, 0},
    };
    for (TPixelFormat pf : {pf24bit, pf32bit}) {
        for (const Case& c : cases) {
            auto b = MakeBitmap(pf, 1, 1);
            // The fourth byte is set to 77 so the 32-bit case can show that the grey scale leaves
            // it alone.
            Put(b.get(), 0, 0, {c.in[0], c.in[1], c.in[2], 77});
            QOZBmpGrayScale(b.get(), Rect(0, 0, 1, 1), b.get(), Point(0, 0));
            const TPixel p = Get(b.get(), 0, 0);
            EXPECT_EQ(p[0], c.grey);
            EXPECT_EQ(p[1], c.grey);
            EXPECT_EQ(p[2], c.grey);
            if (pf == pf32bit) { EXPECT_EQ(p[3], 77); } // the fourth byte is not a colour
        }
    }
}

// A 16-bit source is not processed. The target instead becomes a copy of the source, taking its
// format and its 3 x 2 size even though it started as a 24-bit 1 x 1 bitmap.
TEST(QOZBmp, UnsupportedSourceIsCopiedUnchanged) {
    auto src = std::make_unique<TBitmap>();
    src->SetPixelFormat(pf16bit);
    src->SetSize(3, 2);
    src->Canvas()->SetPixels(1, 1, clRed);
    auto dst = MakeBitmap(pf24bit, 1, 1);
    QOZBmpGrayScale(src.get(), Rect(0, 0, 3, 2), dst.get(), Point(0, 0));
    EXPECT_EQ(dst->PixelFormat(), pf16bit);
    EXPECT_EQ(dst->Width(), 3);
    EXPECT_EQ(dst->Height(), 2);
    EXPECT_EQ(ColorToRGB(dst->Canvas()->Pixels(1, 1)), ColorToRGB(clRed));
}

TEST(QOZBmp, TargetTakesTheSourceFormat) {
    auto src = MakeBitmap(pf32bit, 2, 2);
    FillTagged(src.get());
    auto dst = MakeBitmap(pf24bit, 4, 4);
    // The target point (1, 1) shifts everything, so source (1, 1) lands at target (2, 2). Its
    // bytes 1 and 11 invert to 254 and 244.
    QOZBmpInvert(src.get(), Rect(0, 0, 2, 2), dst.get(), Point(1, 1));
    ASSERT_EQ(dst->PixelFormat(), pf32bit);
    const TPixel p = Get(dst.get(), 2, 2); // from source (1, 1)
    EXPECT_EQ(p[0], 255 - Tag(1, 1)[0]);
    EXPECT_EQ(p[2], 255 - Tag(1, 1)[2]);
}

TEST(QOZBmp, InvertKeepsTheFourthByte) {
    auto b = MakeBitmap(pf32bit, 3, 1);
    FillTagged(b.get());
    QOZBmpInvert(b.get(), Rect(0, 0, 3, 1), b.get(), Point(0, 0));
    for (int x = 0; x < 3; ++x) {
        const TPixel p = Get(b.get(), x, 0), t = Tag(x, 0);
        EXPECT_EQ(p[0], 255 - t[0]);
        EXPECT_EQ(p[1], 255 - t[1]);
        EXPECT_EQ(p[2], 255 - t[2]);
        EXPECT_EQ(p[3], t[3]);
    }
}

TEST(QOZBmp, FlipVerticalInPlaceExchangesOuterRows) {
    for (TPixelFormat pf : {pf24bit, pf32bit}) {
        auto b = MakeBitmap(pf, 2, 3);
        FillTagged(b.get());
        // With three rows, rows 0 and 2 trade places and the middle row stays where it is.
        QOZBmpFlipVertical(b.get(), Rect(0, 0, 2, 3), b.get(), Point(0, 0));
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(Get(b.get(), x, 0)[2], Tag(x, 2)[2]);
            EXPECT_EQ(Get(b.get(), x, 1)[2], Tag(x, 1)[2]);
            EXPECT_EQ(Get(b.get(), x, 2)[2], Tag(x, 0)[2]);
            if (pf == pf32bit) { EXPECT_EQ(Get(b.get(), x, 2)[3], Tag(x, 0)[3]); } // whole pixels move
        }
    }
}

TEST(QOZBmp, FlipsPlaceARectangleAtTheTargetPoint) {
    auto src = MakeBitmap(pf24bit, 5, 4);
    FillTagged(src.get());
    auto dst = MakeBitmap(pf24bit, 6, 6);
    // Rectangle columns 1..3, rows 1..2 mirrored left to right, placed at (2, 3).
    QOZBmpFlipHorizontal(src.get(), Rect(1, 1, 4, 3), dst.get(), Point(2, 3));
    // Across the rectangle's 3 columns, target column 2 takes source column 3, column 4 takes
    // column 1, and (3, 4) takes the middle column of the second row, (2, 2). Column 5 lies past
    // the 3 placed columns.
    EXPECT_EQ(Get(dst.get(), 2, 3)[2], Tag(3, 1)[2]);
    EXPECT_EQ(Get(dst.get(), 4, 3)[2], Tag(1, 1)[2]);
    EXPECT_EQ(Get(dst.get(), 3, 4)[2], Tag(2, 2)[2]);
    EXPECT_EQ(Get(dst.get(), 5, 3)[2], 255); // untouched: a fresh bitmap is white
    // The vertical flip at (0, 0) sends source row 2 to target row 0. The rectangle's left column,
    // 1, becomes target column 0, which gives Tag(1, 2).
    QOZBmpFlipVertical(src.get(), Rect(1, 1, 4, 3), dst.get(), Point(0, 0));
    EXPECT_EQ(Get(dst.get(), 0, 0)[2], Tag(1, 2)[2]);
    EXPECT_EQ(Get(dst.get(), 2, 1)[2], Tag(3, 1)[2]);
}

TEST(QOZBmp, FlipHorizontalTwiceRestores) {
    auto b = MakeBitmap(pf32bit, 5, 3);
    FillTagged(b.get());
    QOZBmpFlipHorizontal(b.get(), Rect(0, 0, 5, 3), b.get(), Point(0, 0));
    // After one flip, column 0 holds what was in column 4 of the 5-wide bitmap.
    EXPECT_EQ(Get(b.get(), 0, 1), Tag(4, 1));
    QOZBmpFlipHorizontal(b.get(), Rect(0, 0, 5, 3), b.get(), Point(0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(b.get(), x, y), Tag(x, y));
}

TEST(QOZBmp, BrightnessClampsAndStaysInsideTheTarget) {
    struct Case {
        TQOZBrightness amount;
        Byte expected[3];
    };
    // Each byte of the pixel {10, 200, 250} is shifted and clamped to 0..255. Adding 20 gives {30,
    // 220, 270 → 255}, and subtracting 20 gives {-10 → 0, 180, 230}. Adding or subtracting 255
    // saturates every byte.
    const Case cases[] = {{255, {255, 255, 255}}, {-255, {0, 0, 0}}, {20, {30, 220, 255}}, {-20, {0, 180, 230}}};
    for (const Case& c : cases) {
        auto src = MakeBitmap(pf24bit, 3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) Put(src.get(), x, y, {10, 200, 250, 0});
        auto dst = MakeBitmap(pf24bit, 2, 2);
        // Placed at (1, 1) of a 2 x 2 target: only one pixel fits.
        QOZBMPBrightness(src.get(), Rect(0, 0, 3, 3), dst.get(), Point(1, 1), c.amount);
        const TPixel p = Get(dst.get(), 1, 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[std::size_t(i)], c.expected[i]) << c.amount;
        // Target pixel (0, 0) lies before the placement point, so it keeps the white of a fresh
        // bitmap.
        EXPECT_EQ(Get(dst.get(), 0, 0)[0], 255);
    }
}

TEST(QOZBmp, EmptyRectangleProcessesNothing) {
    auto b = MakeBitmap(pf24bit, 2, 2);
    FillTagged(b.get());
    // Rect(1, 0, 1, 2) has zero width and Rect(0, 1, 2, 1) has zero height. Neither call may
    // change a single pixel.
    QOZBmpInvert(b.get(), Rect(1, 0, 1, 2), b.get(), Point(0, 0));
    QOZBmpFlipVertical(b.get(), Rect(0, 1, 2, 1), b.get(), Point(0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Get(b.get(), x, y)[2], Tag(x, y)[2]);
}

TEST(QOZBmp, RectanglesBeyondTheBitmapsDoNotReachOutside) {
    auto src = MakeBitmap(pf24bit, 4, 4);
    FillTagged(src.get());
    auto dst = MakeBitmap(pf24bit, 3, 3);
    // Mirrored about the requested rectangle, the source's pixels land at columns 5..8: none
    // of them in the target.
    QOZBmpFlipHorizontal(src.get(), Rect(-2, -2, 10, 10), dst.get(), Point(-1, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(dst.get(), x, y)[2], 255) << x << "," << y;
    // Only the source's top-left pixel fits at (2, 2).
    QOZBmpGrayScale(src.get(), Rect(0, 0, 100, 100), dst.get(), Point(2, 2));
    EXPECT_EQ(Get(dst.get(), 2, 2)[0], 0);
    EXPECT_EQ(Get(dst.get(), 1, 1)[0], 255);
    EXPECT_EQ(Get(dst.get(), 1, 2)[0], 255);
}

// The expected values follow b2 + round(strength x (b1 - b2)), taken modulo 256. For example, with
// strength 0.6: 100 + 0.6 x 100 = 160. With strength -1: 0 - 100 = -100, which wraps to 156.
TEST(QOZBmp, BlendMixesBytesModulo256) {
    struct Case {
        float strength;
        Byte b1, b2, expected;
    };
    const Case cases[] = {
        {0.6f, 200, 100, 160}, {0.0f, 200, 100, 100}, {1.0f, 200, 100, 200},
        {0.5f, 0, 255, 127},   // -127.5 rounds half to even: -128, then + 255
        {2.0f, 200, 100, 44},  // 100 + 200 = 300 wraps to 44
        {-1.0f, 100, 0, 156},  // -100 wraps to 156
    };
    for (const Case& c : cases) {
        auto b1 = MakeBitmap(pf24bit, 1, 1);
        auto b2 = MakeBitmap(pf32bit, 3, 3);
        Put(b1.get(), 0, 0, {c.b1, c.b1, c.b1, 0});
        Put(b2.get(), 2, 1, {c.b2, c.b2, c.b2, 9});
        auto t = MakeBitmap(pf24bit, 2, 2);
        // The first source is read at (0, 0) of a 24-bit bitmap and the second at (2, 1) of a
        // 32-bit bitmap, so a mix of the two formats is accepted. The result lands at (1, 0) of
        // the target.
        QOZBmpAlphaBlend(b1.get(), b2.get(), Rect(0, 0, 1, 1), Point(2, 1), t.get(), c.strength, Point(1, 0));
        EXPECT_EQ(Get(t.get(), 1, 0)[0], c.expected) << c.strength << " " << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(Get(t.get(), 0, 0)[0], 255);
    }
}

// Each rejected format names the bitmap that carries it: 16-bit in either source, or 8-bit in the
// target. The target keeps its format and its blue pixel, so the check comes before any write to
// it.
TEST(QOZBmp, BlendRejectsOtherFormatsBeforeTouchingTheTarget) {
    struct Case {
        TPixelFormat f1, f2, ft;
        const char16_t* name;
    };
    const Case cases[] = {{pf16bit, pf24bit, pf24bit, u"Source 1"},
                          {pf24bit, pf16bit, pf24bit, u"Source 2"},
                          {pf24bit, pf24bit, pf8bit, u"Target"}};
    for (const Case& c : cases) {
        auto b1 = MakeBitmap(c.f1, 2, 2);
        auto b2 = MakeBitmap(c.f2, 2, 2);
        auto t = MakeBitmap(c.ft, 2, 2);
        t->Canvas()->SetPixels(0, 0, clBlue);
        try {
            QOZBmpAlphaBlend(b1.get(), b2.get(), Rect(0, 0, 2, 2), Point(0, 0), t.get(), 0.5f, Point(0, 0));
            ADD_FAILURE() << "no error";
        } catch (const EQOZWrongPixelFormat& e) {
            EXPECT_EQ(e.Message(), String(u"Wrong PixelFormat in ") + c.name + u" bitmap!");
        }
        EXPECT_EQ(t->PixelFormat(), c.ft);
        EXPECT_EQ(ColorToRGB(t->Canvas()->Pixels(0, 0)), ColorToRGB(clBlue));
    }
}

} // namespace
