// Pixel rows in the DIB layouts, and temporary 32-bit drawing surfaces.

#include "vcl/GraphicsInternal.h"

#include <cstring>

namespace qoz_gfx {

// Rows are padded to whole 32-bit words: width 3 at 24 bpp is 72 bits, (72 + 31) / 32 = 3 words,
// or 12 bytes. Int64 keeps Width * Bpp from overflowing.
int StrideOf(int Width, int Bpp) { return int(((Int64(Width) * Bpp + 31) / 32) * 4); }

namespace {
// Gives the position of the lowest set bit; a zero mask gives 0.
int Shift(DWORD m) {
    int s = 0;
    if (!m) return 0;
    while (!(m & 1)) m >>= 1, ++s;
    return s;
}
// Counts every set bit, which is the channel width when the mask bits are contiguous.
int BitCount(DWORD m) {
    int n = 0;
    while (m) n += int(m & 1), m >>= 1;
    return n;
}
// A channel of Bits bits widened to 8 by repeating its top bits, so full scale stays full.
uint32_t Widen(uint32_t v, int bits) {
    if (bits <= 0) return 0;
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    uint32_t r = 0;
    int have = 0;
    // Example: the 5-bit value 31 becomes 1023 over ten bits, then shifts right by two to 255. The
    // value 16 becomes 528, then 132.
    while (have < 8) {
        r = (r << bits) | v;
        have += bits;
    }
    return (r >> (have - 8)) & 0xFF;
}
struct TMaskInfo {
    DWORD M = 0;
    int S = 0, N = 0;
    void Set(DWORD m) { M = m, S = Shift(m), N = BitCount(m); }
    // Extracts the channel and widens it to 8 bits. An empty mask gives 0, so alpha is 0 when
    // there is no alpha mask.
    uint32_t Get(uint32_t v) const { return N ? Widen((v & M) >> S, N) : 0; }
    uint32_t Put(uint32_t c8) const {
        if (!N) return 0;
        // Narrows by dropping low bits: 0xFF into the 5-bit red mask 0x7C00 is 31, shifted by 10
        // to 0x7C00.
        uint32_t v = N >= 8 ? c8 << (N - 8) : c8 >> (8 - N);
        return (v << S) & M;
    }
};
struct TMasks {
    TMaskInfo R, G, B, A;
    explicit TMasks(const TRowLayout& L) {
        DWORD r = L.Masks[0], g = L.Masks[1], b = L.Masks[2];
        // With no colour masks, 16-bit pixels take 5-5-5 masks and 32-bit pixels take 8-8-8. Alpha
        // keeps whatever Masks[3] holds.
        if (!r && !g && !b) {
            if (L.Bpp == 16) r = 0x7C00, g = 0x03E0, b = 0x001F;
            else r = 0xFF0000, g = 0xFF00, b = 0xFF;
        }
        R.Set(r), G.Set(g), B.Set(b), A.Set(L.Masks[3]);
    }
};
uint32_t Quad(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }
} // namespace

void DecodeRow(const TRowLayout& L, const uint8_t* Src, int Width, uint32_t* Dst) {
    switch (L.Bpp) {
    case 1:
    case 4:
    case 8: {
        int per = 8 / L.Bpp, mask = (1 << L.Bpp) - 1;
        for (int x = 0; x < Width; ++x) {
            // The leftmost pixel sits in the high bits: at 4 bpp, x = 0 is the high nibble of
            // Src[0] and x = 1 the low nibble. Indices past the colour table decode as 0.
            int idx = (Src[x / per] >> ((per - 1 - x % per) * L.Bpp)) & mask;
            Dst[x] = idx < L.NumColors ? Quad(L.Colors[idx]) : 0;
        }
        return;
    }
    case 16: {
        TMasks m(L);
        for (int x = 0; x < Width; ++x) {
            uint32_t v = Src[2 * x] | (uint32_t(Src[2 * x + 1]) << 8);
            Dst[x] = (m.A.Get(v) << 24) | (m.R.Get(v) << 16) | (m.G.Get(v) << 8) | m.B.Get(v);
        }
        return;
    }
    case 24:
        for (int x = 0; x < Width; ++x)
            Dst[x] = (uint32_t(Src[3 * x + 2]) << 16) | (uint32_t(Src[3 * x + 1]) << 8) | Src[3 * x];
        return;
    case 32:
        if (!L.Masks[0] && !L.Masks[1] && !L.Masks[2]) {
            // Plain 32-bit pixels are copied byte for byte, so in little-endian memory the bytes
            // B, G, R, A read as 0xAARRGGBB.
            std::memcpy(Dst, Src, size_t(Width) * 4);
        } else {
            TMasks m(L);
            for (int x = 0; x < Width; ++x) {
                uint32_t v;
                std::memcpy(&v, Src + 4 * x, 4);
                Dst[x] = (m.A.Get(v) << 24) | (m.R.Get(v) << 16) | (m.G.Get(v) << 8) | m.B.Get(v);
            }
        }
        return;
    }
}

int TNearest::Index(uint32_t Rgb) {
    Rgb &= 0xFFFFFF;
    // The cache catches runs of the same colour. FLastRgb starts at 0xFFFFFFFF, which no masked
    // value can equal, so the first call always searches.
    if (Rgb == FLastRgb) return FLastIdx;
    int best = 0;
    long bestD = 1L << 30;
    int r = (Rgb >> 16) & 0xFF, g = (Rgb >> 8) & 0xFF, b = Rgb & 0xFF;
    for (int i = 0; i < FL.NumColors; ++i) {
        long dr = FL.Colors[i].rgbRed - r, dg = FL.Colors[i].rgbGreen - g, db = FL.Colors[i].rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        // Uses squared RGB distance. Ties keep the earlier entry, an exact match ends the search,
        // and an empty table gives index 0.
        if (d < bestD) bestD = d, best = i;
        if (!d) break;
    }
    FLastRgb = Rgb;
    FLastIdx = best;
    return best;
}

void EncodeRow(const TRowLayout& L, const uint32_t* Src, int Width, uint8_t* Dst, TNearest& Nearest) {
    switch (L.Bpp) {
    case 1:
    case 4:
    case 8: {
        int per = 8 / L.Bpp, mask = (1 << L.Bpp) - 1;
        // The packed bytes are cleared first because pixels are ORed in. Only the bytes covering
        // Width are touched, not the row padding.
        std::memset(Dst, 0, size_t((Width + per - 1) / per));
        for (int x = 0; x < Width; ++x)
            Dst[x / per] |= uint8_t((Nearest.Index(Src[x]) & mask) << ((per - 1 - x % per) * L.Bpp));
        return;
    }
    case 16: {
        TMasks m(L);
        for (int x = 0; x < Width; ++x) {
            uint32_t p = Src[x];
            uint32_t v = m.R.Put((p >> 16) & 0xFF) | m.G.Put((p >> 8) & 0xFF) | m.B.Put(p & 0xFF) | m.A.Put(p >> 24);
            Dst[2 * x] = uint8_t(v), Dst[2 * x + 1] = uint8_t(v >> 8);
        }
        return;
    }
    case 24:
        for (int x = 0; x < Width; ++x) {
            uint32_t p = Src[x];
            Dst[3 * x] = uint8_t(p), Dst[3 * x + 1] = uint8_t(p >> 8), Dst[3 * x + 2] = uint8_t(p >> 16);
        }
        return;
    case 32:
        if (!L.Masks[0] && !L.Masks[1] && !L.Masks[2]) {
            std::memcpy(Dst, Src, size_t(Width) * 4);
        } else {
            TMasks m(L);
            for (int x = 0; x < Width; ++x) {
                uint32_t p = Src[x];
                uint32_t v = m.R.Put((p >> 16) & 0xFF) | m.G.Put((p >> 8) & 0xFF) | m.B.Put(p & 0xFF) | m.A.Put(p >> 24);
                std::memcpy(Dst + 4 * x, &v, 4);
            }
        }
        return;
    }
}

std::vector<RGBQUAD> DefaultColors(int Bpp) {
    auto q = [](int r, int g, int b) { return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}; };
    static const int vga[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
        {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> t;
    if (Bpp == 1) {
        t = {q(0, 0, 0), q(255, 255, 255)};
    } else if (Bpp == 4) {
        for (auto& c : vga) t.push_back(q(c[0], c[1], c[2]));
    } else if (Bpp == 8) {
        // The 16 standard colours, a 6x6x6 cube and a grey ramp.
        for (auto& c : vga) t.push_back(q(c[0], c[1], c[2]));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) t.push_back(q(r * 51, g * 51, b * 51));
        // The 16 standard entries plus 216 cube entries leave room for 24 grey steps, from 8 up to
        // 238 in tens. Other depths get an empty table.
        for (int i = 0; t.size() < 256; ++i) {
            int v = 8 + i * 10;
            t.push_back(q(v, v, v));
        }
    }
    return t;
}

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(u"Bitmap image is not valid"); }
[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(u"Icon image is not valid"); }

TDibSurface::TDibSurface(int W, int H) : Width(W), Height(H) {
    BITMAPINFO bi{};
    // A zero or negative size still makes a 1x1 surface. The negative height makes the rows
    // top-down, matching the Bits layout.
    bi.bmiHeader.biWidth = std::max(W, 1);
    bi.bmiHeader.biHeight = -std::max(H, 1);
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!Bmp) throw EOutOfResources(u"Not enough storage is available to process this command");
    Bits = static_cast<uint32_t*>(bits);
    DC = CreateCompatibleDC(nullptr);
    // The previous object is kept so the destructor can select it back before deleting the DC and
    // then the bitmap.
    Old = SelectObject(DC, Bmp);
}

TDibSurface::~TDibSurface() {
    if (DC) {
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
    if (Bmp) DeleteObject(Bmp);
}

void AlphaDraw(TCanvas* Canvas, const TRect& Rect, const uint32_t* Premultiplied, int W, int H, Byte Opacity) {
    // Nothing is drawn for an empty image, so the 1x1 fallback of TDibSurface is never blitted
    // here.
    if (W <= 0 || H <= 0) return;
    TDibSurface s(W, H);
    std::memcpy(s.Bits, Premultiplied, size_t(W) * H * 4);
    BLENDFUNCTION bf;
    bf.BlendOp = AC_SRC_OVER;
    bf.SourceConstantAlpha = Opacity;
    bf.AlphaFormat = AC_SRC_ALPHA;
    // AlphaBlend scales W x H to Rect and applies per-pixel alpha, which needs premultiplied
    // colour, multiplied by the constant Opacity.
    AlphaBlend(Canvas->Handle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), s.DC, 0, 0, W, H, bf);
}

} // namespace qoz_gfx
