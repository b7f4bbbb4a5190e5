// Block transfers: raster operations, monochrome conversions, blending, DIB formats.

#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kWhite = 0xFFFFFF, kBlack = 0;

// A memory DC holding a monochrome bitmap painted from a picture of '#' (black, 0) and '.' (white, 1).
struct TMono {
    HDC DC;
    HBITMAP Bmp;
    HGDIOBJ Old;
    TMono(int w, int h, const char* pic) {
        Bmp = CreateBitmap(w, h, 1, 1, nullptr);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bmp);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(DC, x, y, pic[y * w + x] == '#' ? kBlack : kWhite);
    }
    ~TMono() {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bmp);
    }
};

TEST(GdiBlt, RasterOperationsOnColours) {
    struct TCase {
        DWORD rop;
        COLORREF expect; // dst 0x00F0F0, src 0x0F0FFF (as COLORREF), brush 0x3C3C3C
    } cases[] = {
        {SRCCOPY, 0x0F0FFF},     {SRCPAINT, 0x0FFFFF},    {SRCAND, 0x0000F0},     {SRCINVERT, 0x0FFF0F},
        {SRCERASE, 0x0F0F0F},    {NOTSRCCOPY, 0xF0F000},  {NOTSRCERASE, 0xF00000}, {MERGECOPY, 0x0C0C3C},
        {MERGEPAINT, 0xF0F0F0},  {PATCOPY, 0x3C3C3C},     {PATPAINT, 0xFCFCFC},   {PATINVERT, 0x3CCCCC},
        {DSTINVERT, 0xFF0F0F},   {BLACKNESS, 0x000000},   {WHITENESS, 0xFFFFFF},
        {0x00E20746, 0x0CFC3C}, // ((P ^ D) & S) ^ D
    };
    TGdiCanvas src(1, 1, 0x0F0FFF);
    HBRUSH br = CreateSolidBrush(0x3C3C3C);
    for (const auto& k : cases) {
        TGdiCanvas dst(1, 1, 0x00F0F0);
        SelectObject(dst.DC, br);
        EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 1, 1, src.DC, 0, 0, k.rop));
        EXPECT_EQ(dst.At(0, 0), k.expect) << std::hex << k.rop;
        SelectObject(dst.DC, GetStockObject(WHITE_BRUSH));
    }
    TGdiCanvas dst(2, 1, kWhite);
    EXPECT_TRUE(PatBlt(dst.DC, 0, 0, 1, 1, BLACKNESS));
    EXPECT_EQ(dst.Mask(kBlack), "#.");
    EXPECT_FALSE(PatBlt(dst.DC, 0, 0, 1, 1, SRCCOPY)); // needs a source
    DeleteObject(br);
}

TEST(GdiBlt, MonochromeConversions) {
    // From mono: 0 becomes the destination's text colour, 1 its background colour.
    TMono m(4, 1, "#.#.");
    TGdiCanvas c(4, 1);
    SetTextColor(c.DC, kRed);
    SetBkColor(c.DC, kBlue);
    BitBlt(c.DC, 0, 0, 4, 1, m.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(c.Mask(kRed), "#.#.");
    EXPECT_EQ(c.Mask(kBlue), ".#.#");
    // To mono: pixels of the source's background colour become 1 (white), others 0.
    TGdiCanvas col(4, 1, kGreen);
    SetPixel(col.DC, 1, 0, kRed);
    SetPixel(col.DC, 3, 0, kWhite);
    SetBkColor(col.DC, kGreen);
    TMono out(4, 1, "....");
    BitBlt(out.DC, 0, 0, 4, 1, col.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(out.DC, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(out.DC, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(out.DC, 2, 0), kWhite);
    EXPECT_EQ(GetPixel(out.DC, 3, 0), kBlack); // white is not the background colour
    // Drawing on a mono bitmap picks the nearer of black and white.
    EXPECT_EQ(SetPixel(out.DC, 0, 0, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(SetPixel(out.DC, 0, 0, RGB(60, 60, 60)), kBlack);
    // A compatible bitmap of a fresh memory DC is monochrome, as on the platform.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(mem, 4, 4);
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(bm);
    bm = CreateCompatibleBitmap(nullptr, 4, 4);
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(bm);
    DeleteDC(mem);
}

TEST(GdiBlt, TransparentMaskMethodAndDisabledGlyph) {
    // The classic mask method: AND a mono mask, then OR the masked image.
    TMono mask(3, 1, ".#.");  // white = transparent
    TGdiCanvas img(3, 1, kBlack);
    SetPixel(img.DC, 1, 0, kRed);
    TGdiCanvas c(3, 1, kBlue);
    SetTextColor(c.DC, kBlack);
    SetBkColor(c.DC, kWhite);
    BitBlt(c.DC, 0, 0, 3, 1, mask.DC, 0, 0, SRCAND);
    BitBlt(c.DC, 0, 0, 3, 1, img.DC, 0, 0, SRCPAINT);
    EXPECT_EQ(c.Mask(kBlue), "#.#");
    EXPECT_EQ(c.At(1, 0), kRed);
    // 0xE20746 with a mono source paints the brush where the source is white (1 -> background).
    TGdiCanvas d(3, 1, kGreen);
    HBRUSH br = CreateSolidBrush(kRed);
    SelectObject(d.DC, br);
    SetTextColor(d.DC, kBlack);
    SetBkColor(d.DC, kWhite);
    BitBlt(d.DC, 0, 0, 3, 1, mask.DC, 0, 0, 0x00E20746);
    EXPECT_EQ(d.Mask(kRed), "#.#");
    EXPECT_EQ(d.At(1, 0), kGreen);
    SelectObject(d.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(br);
    // MaskBlt: foreground operation where the mask is 1, background where it is 0.
    TGdiCanvas e(3, 1, kGreen);
    TGdiCanvas s(3, 1, kRed);
    EXPECT_TRUE(MaskBlt(e.DC, 0, 0, 3, 1, s.DC, 0, 0, mask.Bmp, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(e.Mask(kRed), "#.#");
}

TEST(GdiBlt, StretchMirrorAndOverlap) {
    TGdiCanvas s(2, 1, kRed);
    SetPixel(s.DC, 1, 0, kBlue);
    TGdiCanvas d(4, 2);
    StretchBlt(d.DC, 0, 0, 4, 2, s.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(d.Mask(kRed), "##..|##..");
    StretchBlt(d.DC, 3, 0, -4, 1, s.DC, 0, 0, 2, 1, SRCCOPY); // mirrored
    EXPECT_EQ(d.Mask(kBlue, 0, 0, 4, 1), "##..");
    // HALFTONE averages when shrinking; the default mode picks pixels.
    TGdiCanvas h(1, 1);
    SetStretchBltMode(h.DC, HALFTONE);
    StretchBlt(h.DC, 0, 0, 1, 1, s.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(h.At(0, 0), RGB(128, 0, 128));
    SetStretchBltMode(h.DC, COLORONCOLOR);
    StretchBlt(h.DC, 0, 0, 1, 1, s.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_TRUE(h.At(0, 0) == kRed || h.At(0, 0) == kBlue);
    // Scrolling inside one bitmap reads the pixels before they are overwritten.
    TGdiCanvas c(5, 1);
    for (int x = 0; x < 5; ++x) SetPixel(c.DC, x, 0, RGB(x * 10, 0, 0));
    BitBlt(c.DC, 1, 0, 4, 1, c.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 0), RGB(30, 0, 0));
    // Source pixels outside the source bitmap leave the destination alone.
    TGdiCanvas e(3, 1, kGreen);
    BitBlt(e.DC, 0, 0, 3, 1, s.DC, 1, 0, SRCCOPY);
    EXPECT_EQ(e.At(0, 0), kBlue);
    EXPECT_EQ(e.At(1, 0), kGreen);
}

TEST(GdiBlt, AlphaBlendArithmetic) {
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    TGdiCanvas s(2, 1, RGB(200, 100, 0));
    TGdiCanvas d(2, 1, RGB(0, 100, 200));
    EXPECT_TRUE(AlphaBlend(d.DC, 0, 0, 1, 1, s.DC, 0, 0, 1, 1, half));
    EXPECT_EQ(d.At(0, 0), RGB(100, 100, 100));
    EXPECT_EQ(d.At(1, 0), RGB(0, 100, 200));
    // Per-pixel alpha with a premultiplied source: 50% red over blue.
    s.Bits[0] = 0x80800000; // a = 128, r = 128 premultiplied
    s.Bits[1] = 0x00000000; // fully transparent
    d.Fill(RGB(0, 0, 255));
    BLENDFUNCTION per{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(d.DC, 0, 0, 2, 1, s.DC, 0, 0, 2, 1, per));
    EXPECT_EQ(d.At(0, 0), RGB(128, 0, 127));
    EXPECT_EQ(d.At(1, 0), RGB(0, 0, 255));
    // Constant and per-pixel alpha together.
    d.Fill(0);
    BLENDFUNCTION both{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    s.Bits[0] = 0xFFFF0000;
    AlphaBlend(d.DC, 0, 0, 1, 1, s.DC, 0, 0, 1, 1, both);
    EXPECT_EQ(d.At(0, 0), RGB(128, 0, 0));
    // A source rectangle outside the source, or negative sizes, fail.
    EXPECT_FALSE(AlphaBlend(d.DC, 0, 0, 1, 1, s.DC, 1, 0, 2, 1, half));
    EXPECT_FALSE(AlphaBlend(d.DC, 0, 0, -1, 1, s.DC, 0, 0, 1, 1, half));
}

TEST(GdiBlt, TransparentBltSkipsTheKeyColour) {
    TGdiCanvas s(2, 2, kGreen);
    SetPixel(s.DC, 0, 0, kRed);
    TGdiCanvas d(4, 4, kBlue);
    EXPECT_TRUE(TransparentBlt(d.DC, 0, 0, 4, 4, s.DC, 0, 0, 2, 2, kGreen));
    EXPECT_EQ(d.Mask(kRed), "##..|##..|....|....");
    EXPECT_EQ(d.Count(kBlue), 12);
    EXPECT_FALSE(TransparentBlt(d.DC, 0, 0, 0, 4, s.DC, 0, 0, 2, 2, kGreen));
}

TEST(GdiBlt, GradientFills) {
    TGdiCanvas c(5, 3);
    TRIVERTEX v[2];
    v[0] = {0, 0, 0, 0, 0, 0};
    v[1] = {5, 3, 0xFF00, 0, 0xA000, 0};
    GRADIENT_RECT gr{0, 1};
    EXPECT_TRUE(GradientFill(c.DC, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 2), RGB(204, 0, 128));
    EXPECT_EQ(c.At(2, 0), c.At(2, 2)); // constant down a column
    EXPECT_TRUE(GradientFill(c.DC, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.At(0, 1), c.At(4, 1)); // constant along a row
    EXPECT_EQ(c.At(0, 1), RGB(85, 0, 53));
    GRADIENT_RECT bad{0, 7};
    EXPECT_FALSE(GradientFill(c.DC, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    // A triangle takes its vertex colours near the vertices.
    TGdiCanvas t(20, 20);
    TRIVERTEX tv[3] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 0, 0, 0xFF00, 0, 0}, {0, 20, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    EXPECT_TRUE(GradientFill(t.DC, tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_GT(GetRValue(t.At(0, 0)), 230);
    EXPECT_GT(GetGValue(t.At(18, 0)), 200);
    EXPECT_GT(GetBValue(t.At(0, 18)), 200);
    EXPECT_EQ(t.At(19, 19), kWhite); // outside the triangle
}

TEST(GdiBlt, DibSectionFormats) {
    struct TCase {
        int bpp;
        size_t offset; // byte of pixel (1, 0) in the first stored row
        uint8_t expect; // after painting pixel (1, 0) red
    } cases[] = {{1, 0, 0x40}, {4, 0, 0x01}, {8, 1, 1}, {16, 2, 0x00}, {24, 5, 0xFF}, {32, 6, 0xFF}};
    for (const auto& k : cases) {
        std::vector<uint8_t> buf(sizeof(BITMAPINFO) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
        bi->bmiHeader.biWidth = 4;
        bi->bmiHeader.biHeight = -2; // top-down
        bi->bmiHeader.biBitCount = WORD(k.bpp);
        bi->bmiHeader.biClrUsed = k.bpp <= 8 ? 2 : 0;
        bi->bmiColors[0] = {0, 0, 0, 0};
        (&bi->bmiColors[0])[1] = {0, 0, 255, 0}; // index 1 = red
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr) << k.bpp;
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, b);
        SetPixel(dc, 1, 0, kRed);
        EXPECT_EQ(static_cast<uint8_t*>(bits)[k.offset], k.expect) << k.bpp;
        if (k.bpp == 16) {
            EXPECT_EQ(static_cast<uint8_t*>(bits)[3], 0x7C) << "555 red";
        }
        EXPECT_EQ(GetPixel(dc, 1, 0), kRed) << k.bpp;
        EXPECT_EQ(GetPixel(dc, 0, 0), kBlack) << k.bpp;
        // Writing the bits directly shows in the next call.
        if (k.bpp == 8) {
            static_cast<uint8_t*>(bits)[0] = 1;
            EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
        }
        DIBSECTION ds;
        EXPECT_EQ(GetObject(b, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, k.bpp);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, ((4 * k.bpp + 31) / 32) * 4);
        DeleteDC(dc);
        DeleteObject(b);
    }
    BITMAPINFO bad{};
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    // Headers read from files may be hostile: absurd sizes fail instead of allocating.
    bad.bmiHeader.biBitCount = 24;
    for (auto [w, h] : {std::pair{1 << 20, 1 << 20}, std::pair{4, INT32_MIN}, std::pair{-4, 4}}) {
        bad.bmiHeader.biWidth = w;
        bad.bmiHeader.biHeight = h;
        EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr) << w << "x" << h;
    }
    TGdiCanvas c(2, 2);
    uint8_t px[16] = {};
    bad.bmiHeader.biWidth = 1 << 30;
    bad.bmiHeader.biHeight = 2;
    EXPECT_EQ(SetDIBits(c.DC, c.Bmp, 0, 2, px, &bad, DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(c.DC, 0, 0, 2, 2, 0, 0, 2, 2, px, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GdiBlt, BottomUpDibSeesDirectWritesAndPaletteQuantises) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 2;
    bi.bmiHeader.biHeight = 2; // bottom-up: the first stored row is the bottom one
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, b);
    SetPixel(dc, 0, 1, kRed);
    auto* p = static_cast<uint8_t*>(bits);
    EXPECT_EQ(p[2], 255); // bottom-left pixel, red byte
    p[2] = 0, p[0] = 255; // make it blue behind the DC's back
    EXPECT_EQ(GetPixel(dc, 0, 1), kBlue);
    DeleteDC(dc);
    DeleteObject(b);
    // An 8-bit DIB holds only its table's colours: a drawn colour reads back as the nearest.
    std::vector<uint8_t> buf(sizeof(BITMAPINFO) + 2 * sizeof(RGBQUAD));
    auto* pi = reinterpret_cast<BITMAPINFO*>(buf.data());
    pi->bmiHeader = BITMAPINFOHEADER{};
    pi->bmiHeader.biWidth = 2;
    pi->bmiHeader.biHeight = 1;
    pi->bmiHeader.biBitCount = 8;
    pi->bmiHeader.biClrUsed = 2;
    (&pi->bmiColors[0])[0] = {0, 0, 0, 0};
    (&pi->bmiColors[0])[1] = {0, 0, 200, 0};
    b = CreateDIBSection(nullptr, pi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, b);
    SetPixel(dc, 0, 0, RGB(250, 10, 10));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0));
    DeleteDC(dc);
    DeleteObject(b);
}

TEST(GdiBlt, DIBitsRoundTripBottomUp) {
    TGdiCanvas c(3, 2);
    SetPixel(c.DC, 0, 0, kRed);
    SetPixel(c.DC, 2, 1, kBlue);
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = 2; // bottom-up
    bi.bmiHeader.biBitCount = 24;
    std::vector<uint8_t> px(2 * 12);
    EXPECT_EQ(GetDIBits(c.DC, c.Bmp, 0, 2, px.data(), &bi, DIB_RGB_COLORS), 2);
    // Bottom row first, pixels as blue, green, red; rows padded to 4 bytes.
    EXPECT_EQ(px[6], 255);       // (2, 1) blue
    EXPECT_EQ(px[12 + 2], 255);  // (0, 0) red
    EXPECT_EQ(px[12 + 3], 255);  // (1, 0) white
    px[12 + 3] = 0, px[12 + 4] = 255, px[12 + 5] = 0; // (1, 0) green
    TGdiCanvas d(3, 2, kBlack);
    EXPECT_EQ(SetDIBits(d.DC, d.Bmp, 0, 2, px.data(), &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.At(0, 0), kRed);
    EXPECT_EQ(d.At(1, 0), kGreen);
    EXPECT_EQ(d.At(2, 1), kBlue);
    // The size query fills the header.
    BITMAPINFO q{};
    EXPECT_NE(GetDIBits(c.DC, c.Bmp, 0, 0, nullptr, &q, DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.bmiHeader.biWidth, 3);
    EXPECT_EQ(q.bmiHeader.biBitCount, 32);
    // StretchDIBits draws the bottom-up image upright, doubled.
    TGdiCanvas e(6, 4);
    EXPECT_EQ(StretchDIBits(e.DC, 0, 0, 6, 4, 0, 0, 3, 2, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(e.Mask(kRed), "##....|##....|......|......");
    EXPECT_EQ(e.At(5, 3), kBlue);
    TGdiCanvas f(3, 2);
    EXPECT_EQ(SetDIBitsToDevice(f.DC, 0, 0, 3, 2, 0, 0, 0, 2, px.data(), &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(f.At(0, 0), kRed);
    EXPECT_EQ(f.At(2, 1), kBlue);
}
} // namespace
