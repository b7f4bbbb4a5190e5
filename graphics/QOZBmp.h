#pragma once
// Scan-line effects on 24- and 32-bit bitmaps: grey scale, flips, inversion, brightness and the
// blend of two bitmaps. Each reads a rectangle of the source (right and bottom edges
// exclusive) and writes it to the target with its top-left pixel at the target point; source
// and target may be the same bitmap. Colour routines keep the fourth byte of 32-bit pixels;
// the flips move whole pixels.

#include "rtl/Exceptions.h"
#include "rtl/Types.h"

class TBitmap;

DECLARE_EXCEPTION(EQOZWrongPixelFormat, Exception)

using TQOZBrightness = SmallInt; // -255..255
inline constexpr Integer TQOZBrightnessLow = -255;
inline constexpr Integer TQOZBrightnessHigh = 255;

// A source of another pixel format is copied to the target unchanged. The target takes the
// source's pixel format first. Pixels that would fall outside either bitmap are left out.
void QOZBmpGrayScale(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt);
void QOZBmpFlipVertical(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt);
void QOZBmpFlipHorizontal(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt);
void QOZBmpInvert(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt);
void QOZBMPBrightness(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt,
                      TQOZBrightness brightness);
// target = bmp2 + (bmp1 - bmp2) x Strength per colour byte, modulo 256 (Strength is not
// limited). bmp2 is read at the same-sized rectangle whose top-left is bmp2Pt. Any bitmap that
// is neither 24- nor 32-bit raises EQOZWrongPixelFormat before a pixel changes.
void QOZBmpAlphaBlend(TBitmap* bmp1, TBitmap* bmp2, const TRect& bmpRect, const TPoint& bmp2Pt, TBitmap* target,
                      float Strength, const TPoint& targetPt);
