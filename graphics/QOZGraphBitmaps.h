#pragma once
// The bitmap routines of the drawing kit: placing a bitmap in a rectangle (centred, stretched
// with or without its proportions, tiled), making it transparent (mask bitmap, colour key,
// brush copy, per-pixel alpha), clipping, constant-alpha blending of rectangles, and the
// grey-scale and engraved disabled looks of glyphs.

#include "graphics/QOZGraph.h"
#include "win/WinGdi.h"

// The optional blending entry points of the system library "msimg32", looked up when this
// module starts; null when missing, and QOZAlphaBlend then copies instead.
namespace QOZGraphUtils {
using TAlphaBlendFunc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using TTransparentBltFunc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
extern HMODULE hMSILib;
extern TAlphaBlendFunc AlphaBlendFunc;
extern TTransparentBltFunc TransparentBltFunc;
// Scratch value of the grey-scale routine.
extern Integer Brightness;
} // namespace QOZGraphUtils

// Brightness thresholds (R + G + B) of the four tones of QOZBmpCreateGrayscale.
inline constexpr Integer QOZBRIGHTNESS_1 = 550;
inline constexpr Integer QOZBRIGHTNESS_2 = 250;
inline constexpr Integer QOZBRIGHTNESS_3 = 50;

// Blends through the system entry point, or copies (no blending, no stretching) without it.
BOOL QOZAlphaBlend(HDC DC, int X, int Y, int W, int H, HDC DC6, int X6, int Y6, int W6, int H6,
                   BLENDFUNCTION Blend);
// Source (stretched to Dest's size when the sizes differ) over Dest: each colour channel
// becomes (a x source + (256 - a) x destination) shr 8, a being AlphaLevel or, without
// UseAlphaLevel, the source pixel's alpha byte.
void QOZAlphaCopyRect(HDC DestDC, const TRect& Dest, HDC SourceDC, const TRect& Source, Byte AlphaLevel,
                      bool UseAlphaLevel);
void QOZAlphaFillRect(TCanvas* Canvas, const TRect& ARect, TColor Color, Byte AlphaLevel);
// Src of Bitmap at (X, Y), leaving out the pixels of colour Transparent. Bitmap must not be
// selected into another device context.
void QOZDrawTransparentBitmapEx(HDC DC, HBITMAP Bitmap, Integer X, Integer Y, const TRect& Src, TColor Transparent);

// aValue sized to aRect and, unless fColor is clNone, filled with it.
void QOZBmpCreateFromRect(TBitmap* aValue, const TRect& aRect, TColor fColor);
// A four-tone copy (white, button highlight, button shadow, black) by brightness; pixels of
// the colour of Src's pixel (0, 0) keep their colour.
void QOZBmpCreateGrayscale(TBitmap* Dest, TBitmap* Src);
// NewImage: a copy of the area, black where the colour was MaskColor. aMask: a monochrome
// mask of it, white there and black elsewhere. Nothing unless both bitmaps are given.
void QOZBmpCreateMasks(TBitmap* srcBmp, TBitmap* Mask, TBitmap* NewImage, TColor MaskColor);
void QOZBmpCreateMasksExt(TCanvas* srcCanvas, const TRect& srcRect, TBitmap* aMask, TBitmap* NewImage,
                          TColor MaskColor);

// Draws srcRect of srcCanvas into aRect by the DSF_ flags and returns the rectangle covered
// (aRect when tiling or when the placement has no size; empty for an empty aRect). Add is the
// bitmap of DSF_BRUSHCOPY (srcCanvas may then be null) or the mask canvas of
// DSF_TRANSPARENCY_MASK; pal, when given, is the palette of the image.
TRect QOZBmpDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect, Word flags,
                    TColor TransColor, HPALETTE pal, TObject* Add);
// By the record: opaque, mask, colour key, or per-pixel alpha (stretched to aRect, which is
// returned as given).
TRect QOZBmpDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect,
                    const TQOZGlyphTransp& ATransparency);
// The whole of aBitmap. With DSF_PALETTEREALIZE the bitmap's palette is realised into aCanvas.
TRect QOZBmpDraw(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Word flags, TColor TransColor);
TRect QOZBmpClipDraw(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Word flags, Integer pos,
                     TColor MaskColor);
// With DSF_CLIPRECT drawing is clipped to aRect moved by (low word, high word) of pos. The
// canvas has no clip region afterwards.
TRect QOZBmpClipDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect, Word flags,
                        Integer pos, TColor MaskColor, TObject* Add);
// The engraved disabled look of SrcBmp at (x, y) of DestBmp, on SrcBmp's transparent colour.
void QOZBmpDrawDisabledState(TBitmap* DestBmp, TBitmap* SrcBmp, Integer x, Integer y);
