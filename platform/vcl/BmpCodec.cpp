// The BMP reader: core, info, V4 and V5 headers, bottom-up and top-down rows, RLE4 and RLE8,
// bit fields; and the icon image decoder built on it.

#include "vcl/GraphicsInternal.h"

#include <cstring>

namespace qoz_gfx {

namespace {
// Little-endian read; p must have 4 readable bytes.
uint32_t Rd32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Little-endian read of 2 bytes.
uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Bit fields with an alpha mask; ReadDib treats it like BI_BITFIELDS with a fourth mask.
constexpr DWORD BI_ALPHABITFIELDS = 6;

// Expands RLE8 or RLE4 data into one index byte per pixel, w*h in all, top row first; pixels never
// written stay 0. A run is a count and a value; in RLE4 the value's high and low nibbles
// alternate, so count 5 with value 0x12 gives 1,2,1,2,1.
void DecodeRle(const uint8_t* s, size_t len, int Bpp, int w, int h, std::vector<uint8_t>& idx) {
    idx.assign(size_t(w) * h, 0);
    int x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](int v) {
        // Pixels past w or h are dropped, but x still advances so the rest of the run stays off
        // the row too.
        if (x < w && y < h) idx[size_t(h - 1 - y) * w + x] = uint8_t(v);
        ++x;
    };
    size_t p = 0;
    while (y < h) {
        if (p >= len) break; // data ending without its end marker: what came is kept
        // A single trailing byte cannot form a pair and makes the bitmap invalid.
        if (p + 2 > len) InvalidBitmap();
        int c = s[p], v = s[p + 1];
        p += 2;
        if (c) {
            if (x >= w) continue; // a run past the row's end draws nothing
            for (int i = 0; i < c; ++i) put(Bpp == 8 ? v : (i & 1) ? (v & 15) : (v >> 4));
        } else if (v == 0) {
            // Escape 0,0 ends the row: back to column 0, one row up.
            x = 0;
            ++y;
        } else if (v == 1) {
            // Escape 0,1 ends the bitmap.
            break;
        } else if (v == 2) {
            if (p + 2 > len) InvalidBitmap();
            // Escape 0,2: the next two bytes move x right and y up; y reaching h ends the loop.
            x += s[p];
            y += s[p + 1];
            p += 2;
        } else {
            // Absolute mode: v literal pixels taking v bytes in RLE8 and (v+1)/2 in RLE4, padded
            // to an even count: RLE4 with v=5 takes 3 bytes and skips 4.
            size_t bytes = Bpp == 8 ? size_t(v) : size_t(v + 1) / 2;
            if (len - p < bytes) InvalidBitmap();
            for (int i = 0; i < v; ++i) put(Bpp == 8 ? s[p + i] : (i & 1) ? (s[p + i / 2] & 15) : (s[p + i / 2] >> 4));
            // min keeps p within len when the last pad byte is missing.
            p += std::min(len - p, (bytes + 1) & ~size_t(1));
        }
    }
}
} // namespace

// Parses a DIB, optionally behind a 14-byte file header, into Out with rows top row first, raising
// InvalidBitmap on malformed data; Consumed gets the bytes used.
void ReadDib(const uint8_t* d, size_t size, bool WithFileHeader, TDibImage& Out, size_t* Consumed) {
    size_t pos = 0;
    // need compares with the bytes left after pos, so it cannot overflow the way pos+n could.
    auto need = [&](size_t n) {
        if (size - pos < n) InvalidBitmap();
    };
    uint32_t offBits = 0;
    if (WithFileHeader) {
        need(14);
        if (d[0] != 'B' || d[1] != 'M') InvalidBitmap();
        // The offset at byte 10 locates the pixel data; 0 leaves it right after the palette.
        offBits = Rd32(d + 10);
        pos = 14;
    }
    need(4);
    const uint8_t* hp = d + pos;
    uint32_t hsz = Rd32(hp);
    Int64 w, h;
    int bpp;
    uint32_t comp = BI_RGB, clrUsed = 0, sizeImage = 0;
    DWORD masks[4] = {0, 0, 0, 0};
    bool core = false;
    // The 12-byte core header has 16-bit width and height and 3-byte palette entries; the other
    // accepted sizes share the info header layout.
    if (hsz == 12) {
        need(12);
        w = Rd16(hp + 4);
        // A negative height marks a top-down bitmap.
        h = int16_t(Rd16(hp + 6));
        bpp = Rd16(hp + 10);
        core = true;
    } else if (hsz == 40 || hsz == 52 || hsz == 56 || hsz == 108 || hsz == 124) {
        need(hsz);
        w = int32_t(Rd32(hp + 4));
        h = int32_t(Rd32(hp + 8));
        bpp = Rd16(hp + 14);
        comp = Rd32(hp + 16);
        sizeImage = Rd32(hp + 20);
        clrUsed = Rd32(hp + 32);
        // Headers of 52 bytes and more carry the colour masks; 56 and more add the alpha mask.
        if (hsz >= 52)
            for (int i = 0; i < 3; ++i) masks[i] = Rd32(hp + 40 + 4 * i);
        if (hsz >= 56) masks[3] = Rd32(hp + 52);
    } else {
        InvalidBitmap();
    }
    pos += hsz;
    if (w <= 0 || h == 0) InvalidBitmap();
    Int64 ah = h < 0 ? -h : h;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();
    bool fields = comp == BI_BITFIELDS || comp == BI_ALPHABITFIELDS;
    // Run-length data must be bottom-up and of its own depth.
    if (comp == BI_RLE8 && (bpp != 8 || h < 0)) InvalidBitmap();
    if (comp == BI_RLE4 && (bpp != 4 || h < 0)) InvalidBitmap();
    if (fields && bpp != 16 && bpp != 32) InvalidBitmap();
    if (comp != BI_RGB && comp != BI_RLE8 && comp != BI_RLE4 && !fields) InvalidBitmap();
    // Refused before anything is allocated for it.
    if (w > 0xFFFF * 4 || ah > 0xFFFF * 4 || w * ah > MaxBitmapPixels) InvalidBitmap();
    // With the 40-byte header the masks follow it: three, or four for BI_ALPHABITFIELDS.
    if (fields && hsz == 40) {
        size_t n = comp == BI_ALPHABITFIELDS ? 16 : 12;
        need(n);
        for (size_t i = 0; i < n / 4; ++i) masks[i] = Rd32(d + pos + 4 * i);
        pos += n;
    }
    if (fields) {
        // Colour masks must be nonzero and disjoint, and fit in 16 bits at 16 bpp.
        if (!masks[0] || !masks[1] || !masks[2]) InvalidBitmap();
        if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2])) InvalidBitmap();
        if (bpp == 16 && ((masks[0] | masks[1] | masks[2] | masks[3]) >> 16)) InvalidBitmap();
    }
    std::vector<RGBQUAD> colors;
    if (bpp <= 8) {
        // clrUsed 0 means the full palette, 256 entries at 8 bpp or 16 at 4 bpp; entries are 3
        // bytes for core and 4 otherwise, the fourth byte dropped and stored as 0.
        uint32_t n = clrUsed ? clrUsed : (1u << bpp);
        if (n > (1u << bpp)) InvalidBitmap();
        size_t entry = core ? 3 : 4;
        need(n * entry);
        colors.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* c = d + pos + i * entry;
            colors[i] = {c[0], c[1], c[2], 0};
        }
        pos += n * entry;
    } else if (clrUsed) {
        if (clrUsed > 256) InvalidBitmap();
        need(size_t(clrUsed) * 4);
        pos += size_t(clrUsed) * 4;
    }
    if (offBits) {
        // The data offset may not point back into headers or palette, nor past the end.
        if (offBits < pos || offBits > size) InvalidBitmap();
        pos = offBits;
    }
    int iw = int(w), ih = int(ah);
    size_t stride = size_t(StrideOf(iw, bpp));
    Out.Width = iw;
    Out.Height = ih;
    Out.Bpp = bpp;
    Out.HasMasks = fields;
    std::memcpy(Out.Masks, masks, sizeof masks);
    // Masks from a header are kept only for bit-field bitmaps.
    if (!fields) std::memset(Out.Masks, 0, sizeof Out.Masks);
    Out.Colors = std::move(colors);
    if (comp == BI_RLE8 || comp == BI_RLE4) {
        size_t avail = size - pos;
        // sizeImage bounds the run data only when set and no larger than what is available.
        size_t len = sizeImage && sizeImage <= avail ? sizeImage : avail;
        // Runs give at most 255 pixels per two bytes: a picture much larger than its data is
        // not a real one.
        if (w * ah > std::max<Int64>(Int64(1) << 20, Int64(len) * 256)) InvalidBitmap();
        std::vector<uint8_t> idx;
        DecodeRle(d + pos, len, bpp, iw, ih, idx);
        Out.Bits.assign(stride * ih, 0);
        for (int y = 0; y < ih; ++y) {
            uint8_t* row = Out.Bits.data() + stride * y;
            const uint8_t* src = idx.data() + size_t(y) * iw;
            // 8 bpp rows take the indices as they are; 4 bpp rows pack two per byte, even x in the
            // high nibble.
            if (bpp == 8) std::memcpy(row, src, size_t(iw));
            else
                for (int x = 0; x < iw; ++x) row[x / 2] |= uint8_t((src[x] & 15) << (x & 1 ? 0 : 4));
        }
        pos += len;
    } else {
        // Uncompressed rows are stride bytes each, padded as StrideOf gives.
        need(stride * ih);
        Out.Bits.resize(stride * ih);
        // Bottom-up data is flipped: with ih=3, output row 0 takes source row 2.
        for (int y = 0; y < ih; ++y)
            std::memcpy(Out.Bits.data() + stride * y, d + pos + stride * size_t(h < 0 ? y : ih - 1 - y), stride);
        pos += stride * ih;
    }
    // Consumed ends after the pixel data, where an icon's mask begins.
    if (Consumed) *Consumed = pos;
}

void ReadDibFromStream(TStream* Stream, bool WithFileHeader, TDibImage& Out) {
    // Reads all bytes up to the stream's end, then seeks back to just after the bytes ReadDib
    // used, so data after the bitmap stays readable.
    Int64 start = Stream->Position();
    Int64 avail = Stream->Size() - start;
    Out = TDibImage{};
    if (avail <= 0) return; // nothing to read: an empty bitmap
    // Read takes an Integer count, so more than 2^31-1 bytes is refused.
    if (avail > (Int64(1) << 31) - 1) InvalidBitmap();
    std::vector<uint8_t> buf(static_cast<size_t>(avail));
    if (Stream->Read(buf.data(), Integer(avail)) != Integer(avail)) InvalidBitmap();
    size_t used = 0;
    ReadDib(buf.data(), buf.size(), WithFileHeader, Out, &used);
    Stream->SetPosition(start + Int64(used));
}

void DecodeIconImage(const uint8_t* Data, size_t Size, int& W, int& H, std::vector<uint32_t>& Pixels) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG-compressed icon images go straight to DecodePng.
    if (Size >= 8 && !std::memcmp(Data, pngSig, 8)) {
        DecodePng(Data, Size, W, H, Pixels);
        return;
    }
    // A DIB whose header gives the height of image and mask together; the AND mask (1 bit,
    // set where transparent) follows the colour rows.
    if (Size < 16) InvalidIcon();
    // A copy has its height halved in place so ReadDib reads only the colour rows: a 32x64 header
    // becomes 32x32.
    std::vector<uint8_t> copy(Data, Data + Size);
    uint32_t hsz = Rd32(copy.data());
    if (hsz == 12) {
        uint16_t hh = Rd16(copy.data() + 6);
        hh /= 2;
        copy[6] = uint8_t(hh), copy[7] = uint8_t(hh >> 8);
    } else {
        if (Size < 40) InvalidIcon();
        int32_t hh = int32_t(Rd32(copy.data() + 8)) / 2;
        std::memcpy(copy.data() + 8, &hh, 4);
        // The size of the image data includes the mask: it is not a usable bound here.
        std::memset(copy.data() + 20, 0, 4);
    }
    TDibImage img;
    size_t used = 0;
    try {
        ReadDib(copy.data(), copy.size(), false, img, &used);
    } catch (const EInvalidGraphic&) {
        InvalidIcon();
    }
    W = img.Width;
    H = img.Height;
    TRowLayout L;
    L.Bpp = img.Bpp;
    std::memcpy(L.Masks, img.Masks, sizeof L.Masks);
    // L points into img.Colors, which outlives the DecodeRow calls below.
    L.Colors = img.Colors.data();
    L.NumColors = int(img.Colors.size());
    Pixels.assign(size_t(W) * H, 0);
    size_t stride = size_t(StrideOf(W, img.Bpp));
    bool anyAlpha = false;
    for (int y = 0; y < H; ++y) {
        uint32_t* row = Pixels.data() + size_t(y) * W;
        DecodeRow(L, img.Bits.data() + stride * y, W, row);
        // At 32 bpp any nonzero top byte means the image carries its own alpha.
        if (img.Bpp == 32)
            for (int x = 0; x < W; ++x) anyAlpha |= (row[x] >> 24) != 0;
    }
    size_t mstride = size_t(StrideOf(W, 1));
    // The mask starts where ReadDib stopped, one bit per pixel with rows padded by StrideOf; when
    // too little is left every pixel becomes opaque.
    bool hasMask = Size - used >= mstride * H;
    for (int y = 0; y < H; ++y) {
        uint32_t* row = Pixels.data() + size_t(y) * W;
        // Mask rows are bottom-up while Pixels is top row first, hence H-1-y.
        const uint8_t* m = hasMask ? Data + used + mstride * size_t(H - 1 - y) : nullptr;
        for (int x = 0; x < W; ++x) {
            // An image with its own alpha keeps it and the mask is ignored.
            if (anyAlpha) continue;
            // Bits run from the most significant: x=0 is bit 7 of the row's first byte; a set bit
            // clears the pixel to 0, otherwise alpha becomes 0xFF.
            bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
            row[x] = transparent ? 0 : (row[x] | 0xFF000000);
        }
    }
}

} // namespace qoz_gfx
