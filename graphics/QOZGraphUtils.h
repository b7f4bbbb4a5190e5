#pragma once
// The library's stateless drawing routines on the platform canvas and on device contexts:
// colour helpers, frames and borders, button faces, arrows, gradients and captions.
#include "core/QOZClass.h"
#include "graphics/QOZButtonBase.h"
#include "graphics/QOZGraph.h"
#include "win/WinGdi.h"

class TBitmap;
class TCanvas;
class TFont;
class TList;
class TWinControl;
class TQOZ3DCaption;
class TQOZGlyphTextLayout;

// ---------------------------------------------------------------------------------------------
// Colours.

// HLS scale of the colour conversion; greys get the hue "undefined".
inline constexpr int hlsMax = 252;
inline constexpr int rgbMax = 255;
inline constexpr int hlsMaxD2 = hlsMax / 2;
inline constexpr int hlsMaxD3 = hlsMax / 3;
inline constexpr int hlsMaxD6 = hlsMax / 6;
inline constexpr int hlsMaxD12 = hlsMax / 12;
inline constexpr int hlsMaxM2D3 = hlsMax * 2 / 3;
inline constexpr int rgbMaxM2 = rgbMax * 2;
inline constexpr int undefined = hlsMaxM2D3;

Byte QOZGetRedValue(TColor AColor);
Byte QOZGetGreenValue(TColor AColor);
Byte QOZGetBlueValue(TColor AColor);
TColor QOZGetColor(Byte ARed, Byte AGreen, Byte ABlue);
Cardinal QOZGetARGBColor(Byte AAlpha, Byte ARed, Byte AGreen, Byte ABlue);
TColor QOZColorLighter(TColor Color, Byte Percent);
TColor QOZColorDarker(TColor Color, Byte Percent);
// Hue + lightness shl 8 + saturation shl 16, each 0..252.
Integer QOZRGBtoHLS(TColor rgbc);
void QOZCheckHLSRange(Integer& hls);

// ---------------------------------------------------------------------------------------------
// Frames, button faces and arrows. A rectangle passed by reference comes back as the area left
// inside what was drawn.

bool QOZDrawFrame3D(TCanvas* aCanvas, TRect& dRect, TQOZBevelStyle Style, TColor LightColor, TColor ShadowColor,
    Integer Depth);
bool QOZDrawFrameShadow(TCanvas* aCanvas, TRect& aRect, TColor LightColor, TColor ShadowColor, TColor BorderColor,
    Byte WidthOuter, Byte WidthInner, bool Transparent, Word flags);
Integer QOZDrawStdFrameExt(TQOZBorderStyle Style);
bool QOZDrawStdFrame(TCanvas* aCanvas, TRect& aRect, TQOZBorderStyle Style, Word flags);
bool QOZDrawStdFrame(HDC AHdc, TRect& aRect, TQOZBorderStyle Style, Word flags);
Byte QOZGetCtrlBorderWidth(bool aCtl3D, int aBorderStyle, bool useXP);

bool QOZDrawBtnIsFlat(TQOZUserButtonStyle Style);
bool QOZDrawBtnFace(TCanvas* aCanvas, bool MouseIsOver, TRect& dRect, TQOZUserButtonStyle Style, TQOZButtonState State,
    Word flags, TColor aColor);
bool QOZDrawBtnFaceExt(TWinControl* aControl, TCanvas* aCanvas, bool MouseIsOver, TRect& dRect,
    TQOZUserButtonStyle Style, TQOZButtonState State, Word flags, TColor aColor, TQOZThemeMode aTheme);

using TQOZArrowDir = Byte;
inline constexpr TQOZArrowDir eadLeft = 0;
inline constexpr TQOZArrowDir eadUp = 1;
inline constexpr TQOZArrowDir eadRight = 2;
inline constexpr TQOZArrowDir eadDown = 3;
void QOZDrawArrow(TCanvas* Canvas, TQOZArrowDir Dir, const TRect& R, TColor Color, bool Enabled);

// ---------------------------------------------------------------------------------------------
// Gradients. A colour list holds RGB values (red in the low byte) as pointer-sized integers.

TColor QOZGradientGetColor(TColor Color, TColor EndColor, Integer CurrentStep, Integer ColorCount);
void QOZGradientCreateColorList(TColor Color, TColor EndColor, TQOZColorCount ColorCount, TList* ColorList, bool Clear);
// A palette of the list's colours, or 0 for no colours; the caller deletes it.
HPALETTE QOZGradientCreatePalette(TList* ColorList);
Byte QOZCalcProportion(Byte bv, Byte ev, Integer dist, Integer pos);
// pos packs a clip offset: x in the low 16 bits, y in the high 16 bits.
void QOZGradientPaintExt(TCanvas* aCanvas, const TRect& aRect, TQOZGradientStyle gStyle, TList* ColorList,
    HPALETTE Palette, Word flags, Cardinal pos);
void QOZGradientPaint(TCanvas* aCanvas, const TRect& aRect, TColor Color, TColor EndColor, TQOZColorCount ColorCount,
    TQOZGradientStyle gStyle, Word flags, Cardinal pos);

// ---------------------------------------------------------------------------------------------
// Text and captions.

inline constexpr Cardinal DT_QOZ_USE_EXTTEXTOUT = 0x80000000u;
inline constexpr Cardinal DT_QOZCUSTOMDRAW = 0x10000000u;

struct TQOZWhereRect {
    TRect CompleteRect;
    TRect TextRect;
    TRect GlyphRect;
    TRect ArrowRect;
};

TRect QOZAlignRect(TQOZAlignment Alignment, const TRect& srcRect, const TRect& destRect);
TRect QOZAlignTextRect(TQOZAlignment Alignment, const String& aString, TQOZ3DCaption* Effects, const TRect& aRect,
    TFont* Font, bool MultiLine, bool Accel, Integer flags);
void QOZDrawTextExt(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects, const TRect& aRect, Cardinal flags,
    TQOZDrawTextStyles Extflags, const TRect* NRect);
void QOZDrawTextCalc(const String& aString, TQOZ3DCaption* Effects, TRect& aRect, TFont* Font, bool MultiLine,
    bool Accel, Integer BExt, Integer flags);
void QOZDrawTextCalcExt(TCanvas* Canvas, const String& aString, TQOZ3DCaption* Effects, TRect& aRect, TFont* Font,
    bool MultiLine, bool Accel, Integer BExt, Integer flags);
TQOZWhereRect QOZDrawTextAndGlyphExt(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects,
    const TRect& aDest, TCanvas* srcCanvas, TRect& srcRect, TQOZGlyphTextLayout* aLayout, bool MultiLine, bool Accel,
    const TQOZGlyphTransp& ATransparency, TQOZDrawTextStyles ExtFlags, Integer flags);
void QOZDrawTextAndGlyph(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects, const TRect& aDest,
    TBitmap* aGlyph, TQOZGlyphTextLayout* aLayout, bool MultiLine, bool Accel, const TQOZGlyphTransp& ATransparency,
    TQOZDrawTextStyles ExtFlags, Integer flags);
Integer QOZGet3DTextHeight(TQOZ3DCaption* Effects, TFont* aFont);
TQOZDrawTextStyles QOZConvertFocusStyle(TQOZGlyphTextFocusStyle Style);
