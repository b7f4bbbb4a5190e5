/*
 * Declares the drawing enumerations, each followed by a registration, together with subrange
 * bounds, the DrawText alignment table, the bitmap draw flags and the glyph-transparency record.
 * The record starts opaque and is only ever replaced as a whole, either by its factories or by the
 * Try methods; a failed Try leaves it as it was. Callers can therefore chain attempts and end with
 * Init, which supplies a default only when none succeeded.
 */
#pragma once
// The drawing vocabulary shared by the library's paint code and published properties: the
// drawing enumerations, the glyph-transparency record and the draw flags of the bitmap routines.
// Ordinals are stored in form streams: keep every member's position.

#include "rtl/Types.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

enum TQOZTextDrawType : Byte { tdtNormal, tdtShadowed, tdtRaised };
// Each REGISTER_ENUM repeats its enum's members in declaration order, so a member added to an enum
// belongs in its list at the same position.
REGISTER_ENUM(TQOZTextDrawType, tdtNormal, tdtShadowed, tdtRaised)
enum TQOZExButtonState : Byte { ebsUp, ebsDisabled, ebsDown, ebsExclusive, ebsArrDown };
REGISTER_ENUM(TQOZExButtonState, ebsUp, ebsDisabled, ebsDown, ebsExclusive, ebsArrDown)
enum TQOZVerticalAlign : Byte { vaTop, vaMiddle, vaBottom };
REGISTER_ENUM(TQOZVerticalAlign, vaTop, vaMiddle, vaBottom)
enum TQOZShadowStyle : Byte { hssNone, hssSolid, hssTracing };
REGISTER_ENUM(TQOZShadowStyle, hssNone, hssSolid, hssTracing)
enum TQOZOrientation : Byte { toHorizontal, toVertical };
REGISTER_ENUM(TQOZOrientation, toHorizontal, toVertical)
enum TQOZBevelMode : Byte { bmCustom, bmStandard, bmEdge, bmWindows };
REGISTER_ENUM(TQOZBevelMode, bmCustom, bmStandard, bmEdge, bmWindows)
enum TQOZBorderStyle : Byte {
    lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt, lsLoweredExt, lsFrameInset,
    lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised, lsDoubleLowered
};
REGISTER_ENUM(TQOZBorderStyle, lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt,
              lsLoweredExt, lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered,
              lsDoubleRaised, lsDoubleLowered)
enum TQOZEdgeStyle : Byte {
    etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised, etSunken
};
REGISTER_ENUM(TQOZEdgeStyle, etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised,
              etSunken)
enum TQOZFrameSide : Byte { fsBottom, fsLeft, fsRight, fsTop };
REGISTER_ENUM(TQOZFrameSide, fsBottom, fsLeft, fsRight, fsTop)
enum TQOZBorderSide : Byte { ebsLeft, ebsRight, ebsTop, ebsBottom };
REGISTER_ENUM(TQOZBorderSide, ebsLeft, ebsRight, ebsTop, ebsBottom)
using TQOZBorderSides = TSet<TQOZBorderSide>;
// The set holding all four sides.
inline const TQOZBorderSides QOZFullBorderSides{ebsLeft, ebsRight, ebsTop, ebsBottom};
enum TQOZCutType : Byte { ctNone, ctLine, ctRound };
REGISTER_ENUM(TQOZCutType, ctNone, ctLine, ctRound)
enum TQOZValueType : Byte { vtAbsolute, vtPercent };
REGISTER_ENUM(TQOZValueType, vtAbsolute, vtPercent)
enum TQOZCutValueUsage : Byte { cvuBoth, cvuXOnly, cvuYOnly, cvuMin, cvuMax, cvuAverage };
REGISTER_ENUM(TQOZCutValueUsage, cvuBoth, cvuXOnly, cvuYOnly, cvuMin, cvuMax, cvuAverage)
enum TQOZRectangleCorner : Byte { rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight };
REGISTER_ENUM(TQOZRectangleCorner, rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight)
enum TQOZTextArrange : Byte { taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft };
REGISTER_ENUM(TQOZTextArrange, taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft)
enum TQOZAlignment : Byte {
    agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight, agBottomLeft, agBottomCenter,
    agBottomRight
};
REGISTER_ENUM(TQOZAlignment, agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight,
              agBottomLeft, agBottomCenter, agBottomRight)
enum TQOZFillStyle : Byte { sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient, sfPng };
// sfBrush is the shape fill's default style.
REGISTER_ENUM(TQOZFillStyle, sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient, sfPng)
enum TQOZTileMode : Byte { tmNone, tmCenter, tmStretch, tmTile, tmVerticalTile, tmHorizontalTile };
// tmTile is the shape fill's default tile mode.
REGISTER_ENUM(TQOZTileMode, tmNone, tmCenter, tmStretch, tmTile, tmVerticalTile, tmHorizontalTile)
enum TQOZGradientStyle : Byte {
    gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight, gstBottomLeft, gstBottomRight,
    gstTopLeftDiagonal, gstTopRightDiagonal
};
REGISTER_ENUM(TQOZGradientStyle, gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight,
              gstBottomLeft, gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal)
enum TQOZBackgroundType : Byte {
    bgtTileBitmap, bgtStretchBitmap, bgtColorFill, bgtCenterBitmap, bgtTopLeftBitmap, bgtHorzGradient,
    bgtVertGradient, bgtSquareGradient, bgtEllipticGradient, bgtTopLeftGradient, bgtTopRightGradient,
    bgtBottomLeftGradient, bgtBottomRightGradient, bgtTopLeftDiagonalGradient, bgtTopRightDiagonalGradient
};
REGISTER_ENUM(TQOZBackgroundType, bgtTileBitmap, bgtStretchBitmap, bgtColorFill, bgtCenterBitmap, bgtTopLeftBitmap,
              bgtHorzGradient, bgtVertGradient, bgtSquareGradient, bgtEllipticGradient, bgtTopLeftGradient,
              bgtTopRightGradient, bgtBottomLeftGradient, bgtBottomRightGradient, bgtTopLeftDiagonalGradient,
              bgtTopRightDiagonalGradient)
enum TQOZDrawTextStyle : Byte {
    // The glyph's CalcGlyphAndTextRect adds dtCalculate to the caller's flags when it only
    // measures.
    dtDisabled, dtEnabled, dt3DDisabled, dtClip, dtAccelChar, dtAutoSize, dtRectText, dtRectGlyph,
    dtRectGlyphText, dtCalculate, dtGhostGlyph, dtRectClip
};
REGISTER_ENUM(TQOZDrawTextStyle, dtDisabled, dtEnabled, dt3DDisabled, dtClip, dtAccelChar, dtAutoSize, dtRectText,
              dtRectGlyph, dtRectGlyphText, dtCalculate, dtGhostGlyph, dtRectClip)
using TQOZDrawTextStyles = TSet<TQOZDrawTextStyle>;
enum TQOZGlyphTextFocusStyle : Byte { fcControl, fcText, fcGlyph, fcGlyphText, fcNone };
REGISTER_ENUM(TQOZGlyphTextFocusStyle, fcControl, fcText, fcGlyph, fcGlyphText, fcNone)
enum TQOZGlyphTranspKind : Byte { gtOpaque, gtMask, gtColor, gtAlpha };
// Init accepts only gtOpaque and gtAlpha as defaults; gtMask goes with the record's mask canvas
// and gtColor with its colour.
REGISTER_ENUM(TQOZGlyphTranspKind, gtOpaque, gtMask, gtColor, gtAlpha)
enum TQOZThreeDStyle : Byte {
    tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken, tdPColorRaised, tdShadow,
    tdOutline, tdExtrude, tdExtrudeEnh
};
REGISTER_ENUM(TQOZThreeDStyle, tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken,
              tdPColorRaised, tdShadow, tdOutline, tdExtrude, tdExtrudeEnh)
enum TQOZThreeDOrientation : Byte { toBottomLeft, toBottomRight, toTopLeft, toTopRight };
REGISTER_ENUM(TQOZThreeDOrientation, toBottomLeft, toBottomRight, toTopLeft, toTopRight)
enum TQOZDisabledStyle : Byte { dsAuto, dsStandard, ds3d, dsNone };
REGISTER_ENUM(TQOZDisabledStyle, dsAuto, dsStandard, ds3d, dsNone)
enum TQOZTransparentMode : Byte { tpNone, tpRestoreBack, tpTransparentColor, tpRBTranspColor };
REGISTER_ENUM(TQOZTransparentMode, tpNone, tpRestoreBack, tpTransparentColor, tpRBTranspColor)
enum TQOZBitmapStyle : Byte { sbNone, sbAutosize, sbCenter, sbStretch, sbTile, sbKeepAspRatio, sbKeepWidth, sbKeepHeight };
REGISTER_ENUM(TQOZBitmapStyle, sbNone, sbAutosize, sbCenter, sbStretch, sbTile, sbKeepAspRatio, sbKeepWidth,
              sbKeepHeight)
enum TQOZDirection : Byte { tdRight, tdDown, tdLeft, tdUp };
REGISTER_ENUM(TQOZDirection, tdRight, tdDown, tdLeft, tdUp)
enum TQOZMeterDirection : Byte { mdHorizontal, mdVertical, mdHorizontalReverse, mdVerticalReverse };
REGISTER_ENUM(TQOZMeterDirection, mdHorizontal, mdVertical, mdHorizontalReverse, mdVerticalReverse)
enum TQOZMeterTextOptions : Byte { toNoText, toCaption, toPercent };
REGISTER_ENUM(TQOZMeterTextOptions, toNoText, toCaption, toPercent)
enum TQOZSavePixelFormat : Byte { spfDefault, spfMono, spf4bit, spf8bit, spf16bit };
REGISTER_ENUM(TQOZSavePixelFormat, spfDefault, spfMono, spf4bit, spf8bit, spf16bit)
enum TQOZLightColor : Byte { lcNone, lcBlue, lcRed, lcGreen, lcYellow, lcMarine, lcPurple };
REGISTER_ENUM(TQOZLightColor, lcNone, lcBlue, lcRed, lcGreen, lcYellow, lcMarine, lcPurple)

// bvNone, bvLowered, bvRaised and bvSpace are also the platform's bevel cuts (bvSpace with
// another ordinal), so the bevel styles keep a scope of their own: QOZGraph::bvSpace; the
// names the platform does not use are brought out.
namespace QOZGraph {
// Inside this scope bvSpace has ordinal 7, counting from bvNone at 0; the using declarations below
// bring out only the five names the platform does not share.
enum TQOZBevelStyle : Byte {
    bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow, bvSpace, bvFlat
};
REGISTER_ENUM(TQOZBevelStyle, bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow,
              bvSpace, bvFlat)
} // namespace QOZGraph
using QOZGraph::TQOZBevelStyle;
using QOZGraph::bvFrameLowered;
using QOZGraph::bvFrameRaised;
using QOZGraph::bvNormal;
using QOZGraph::bvShadow;
using QOZGraph::bvFlat;

// Subranges: the type is the base type, the bounds are named for the checks that need them.
using TQOZAngle = Word; // 0..360
// Plain constants: the Word type does not enforce them, so any check must use them explicitly.
inline constexpr Integer TQOZAngleLow = 0;
inline constexpr Integer TQOZAngleHigh = 360;
using TQOZColorCount = Word; // 2..65535
// A colour count needs at least two entries; the high bound is the largest value a Word holds.
inline constexpr Integer TQOZColorCountLow = 2;
inline constexpr Integer TQOZColorCountHigh = 65535;

// DrawText alignment flags of each TQOZAlignment.
inline constexpr Cardinal TQOZALIGNFLAGS[9] = {0, 1, 2, 4, 5, 6, 8, 9, 0x0A};

// ---------------------------------------------------------------------------------------------
// Draw flags of the bitmap routines (the gradient painter uses 1, 4 and 0x1000 as well).
inline constexpr Word DSF_CLIPRECT = 1;
// The base flags are single bits from 1 to 0x1000 and combine by OR; each named combination below
// is such an OR.
inline constexpr Word DSF_USEOFFSCREENBITMAP = 4;
inline constexpr Word DSF_CENTER = 8;
inline constexpr Word DSF_STRETCH = 0x10;
inline constexpr Word DSF_TILE = 0x20;
inline constexpr Word DSF_TRANSPARENCY = 0x40;
inline constexpr Word DSF_BRUSHCOPY = 0x80;
inline constexpr Word DSF_TRANSPARENCY_MASK = 0x100;
inline constexpr Word DSF_KEEPWIDTH = 0x200;
inline constexpr Word DSF_KEEPHEIGHT = 0x400;
// KEEPWIDTH or KEEPHEIGHT: 0x200 + 0x400 = 0x600.
inline constexpr Word DSF_KEEPRATIO = 0x600;
// STRETCH or KEEPHEIGHT: 0x10 + 0x400 = 0x410.
inline constexpr Word DSF_STRETCHKEEPHEIGHT = 0x410;
// STRETCH or KEEPWIDTH: 0x10 + 0x200 = 0x210.
inline constexpr Word DSF_STRETCHKEEPWIDTH = 0x210;
// STRETCH or KEEPRATIO: 0x10 + 0x600 = 0x610.
inline constexpr Word DSF_STRETCHKEEPRATIO = 0x610;
// The gradient passes this flag to its painter only while PaletteRealize is on.
inline constexpr Word DSF_PALETTEREALIZE = 0x1000;

// Paints the brush where a monochrome source is black and leaves the destination elsewhere.
inline constexpr DWORD ROP_DSPDxax = 0xE20746;

// ---------------------------------------------------------------------------------------------
// How a glyph bitmap is made transparent. A value type: copies are independent.
struct TQOZGlyphTransp {
    // A default-constructed record is opaque, the same value Opaque() and Default() return.
    TQOZGlyphTranspKind FKind = gtOpaque;
    TCanvas* FMask = nullptr; // gtMask: white where transparent, black where opaque; not owned
    TColor FColor = clNone;   // gtColor: the transparent colour

    TQOZGlyphTranspKind Kind() const { return FKind; }
    TCanvas* Mask() const { return FMask; }
    TColor Color() const { return FColor; }

    // Each factory builds a whole record, so assigning one also clears a mask or colour left over
    // from an earlier kind.
    static TQOZGlyphTransp Opaque() { return {gtOpaque, nullptr, clNone}; }
    // Glyph drawing and measuring start from this value before trying alpha or a colour.
    static TQOZGlyphTransp Default() { return Opaque(); }
    static TQOZGlyphTransp Alpha() { return {gtAlpha, nullptr, clNone}; }

    // Only opaque and alpha can be defaults: anything else is a programming error.
    void Init(bool AlreadyInited, TQOZGlyphTranspKind ADefault);
    // Sets the alpha format without telling the bitmap's change handler.
    static void DefineAlpha(TBitmap* B, TAlphaFormat AAlphaFormat);
    // True switches the record to alpha; false leaves it unchanged, though a 32-bit bitmap may
    // already have had its alpha format set.
    bool TrySetAlpha(TBitmap* B, TAlphaFormat ADefineAlphaFormat);
    // True stores the bitmap's transparent colour; a null bitmap or clNone leaves the record as it
    // is.
    bool TrySetColor(TBitmap* ATranspColorSource);
    // With Allow false the bitmap is not read at all.
    bool TrySetColor(bool Allow, TBitmap* ATranspColorSource) { return Allow && TrySetColor(ATranspColorSource); }
};
