#pragma once
// Private to the graphics modules: pixel rows in every DIB layout, converted to and from
// 32-bit 0xAARRGGBB, and the BMP file codec.

#include "vcl/Graphics.h"

#include <cstdint>
#include <vector>

namespace qoz_gfx {

// How the pixels of one row are laid out.
struct TRowLayout {
    int Bpp = 32;
    DWORD Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha; all zero: the plain layouts
    const RGBQUAD* Colors = nullptr;
    int NumColors = 0;
};
int StrideOf(int Width, int Bpp);
// Plain 16-bit pixels are 5-5-5; plain 32-bit pixels keep their fourth byte as alpha. Formats
// without alpha give alpha 0.
void DecodeRow(const TRowLayout& L, const uint8_t* Src, int Width, uint32_t* Dst);
// Indexed layouts take the nearest colour-table entry.
class TNearest {
public:
    explicit TNearest(const TRowLayout& L) : FL(L) {}
    int Index(uint32_t Rgb);

private:
    const TRowLayout& FL;
    uint32_t FLastRgb = 0xFFFFFFFF;
    int FLastIdx = 0;
};
void EncodeRow(const TRowLayout& L, const uint32_t* Src, int Width, uint8_t* Dst, TNearest& Nearest);

// The standard palettes of the indexed formats.
std::vector<RGBQUAD> DefaultColors(int Bpp);

inline uint32_t Premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m((p >> 16) & 0xFF) << 16) | (m((p >> 8) & 0xFF) << 8) | m(p & 0xFF);
}
inline uint32_t Unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0 || a == 255) return p;
    auto d = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (d((p >> 16) & 0xFF) << 16) | (d((p >> 8) & 0xFF) << 8) | d(p & 0xFF);
}

// The bitmap's pixels as 0xAARRGGBB, top-down, without touching its format or handle (the
// fourth byte as stored for 32-bit layouts, 0 for the others).
void BitmapToArgb(const TBitmap& B, std::vector<uint32_t>& Out);

[[noreturn]] void InvalidBitmap();
[[noreturn]] void InvalidIcon();

// A 32-bit top-down DIB section with its memory DC, for temporary drawing.
struct TDibSurface {
    HDC DC = nullptr;
    HBITMAP Bmp = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;
    TDibSurface(int W, int H);
    ~TDibSurface();
    TDibSurface(const TDibSurface&) = delete;
    TDibSurface& operator=(const TDibSurface&) = delete;
};
// Blends premultiplied 32-bit pixels (W x H, top-down) over Rect of the canvas, scaled.
void AlphaDraw(TCanvas* Canvas, const TRect& Rect, const uint32_t* Premultiplied, int W, int H, Byte Opacity = 255);

// The parts of a BMP image, as read.
struct TDibImage {
    int Width = 0, Height = 0, Bpp = 0;
    DWORD Masks[4] = {0, 0, 0, 0};
    bool HasMasks = false;
    std::vector<RGBQUAD> Colors;
    std::vector<uint8_t> Bits; // top-down rows, StrideOf(Width, Bpp) apart
};
// Reads a DIB (header, colour table, pixels) from Data. WithFileHeader: a BMP file. Raises
// EInvalidGraphic for anything malformed. Consumed receives the bytes the image used.
void ReadDib(const uint8_t* Data, size_t Size, bool WithFileHeader, TDibImage& Out, size_t* Consumed = nullptr);
// Reads a BMP from the stream's current position to its end (or to the image's end).
void ReadDibFromStream(TStream* Stream, bool WithFileHeader, TDibImage& Out);

// Decodes a PNG stream to non-premultiplied 0xAARRGGBB pixels (PngImage.cpp); EPNGError when
// it is not a valid one.
void DecodePng(const uint8_t* Data, size_t Size, int& W, int& H, std::vector<uint32_t>& Pixels);

// Decodes one icon image (DIB with AND mask, or PNG) to non-premultiplied 0xAARRGGBB pixels.
void DecodeIconImage(const uint8_t* Data, size_t Size, int& W, int& H, std::vector<uint32_t>& Pixels);

} // namespace qoz_gfx
