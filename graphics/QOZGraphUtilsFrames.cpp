// Colour helpers, frames and borders, button faces and the small direction arrow.
#include "graphics/QOZGraphUtils.h"

#include "core/QOZProcs.h"
#include "vcl/Graphics.h"
#include "graphics/QOZThemes.h"
#include "rtl/Math.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <cmath>

using QOZGraph::TQOZBevelStyle;
namespace BS = QOZButtonBase;

// ---------------------------------------------------------------------------------------------
// Colours.

Byte QOZGetRedValue(TColor AColor) { return Byte(Cardinal(AColor)); }
// Each channel is one byte of the colour value: red in bits 0–7, green in bits 8–15, blue in bits
// 16–23, so a system colour must pass through ColorToRGB before these are used.
Byte QOZGetGreenValue(TColor AColor) { return Byte(Cardinal(AColor) >> 8); }
Byte QOZGetBlueValue(TColor AColor) { return Byte(Cardinal(AColor) >> 16); }
// Packs the channels into the same layout the three getters read, leaving the top byte 0.
TColor QOZGetColor(Byte ARed, Byte AGreen, Byte ABlue) { return TColor(ARed + (AGreen << 8) + (ABlue << 16)); }
// Same layout as QOZGetColor, with alpha added in the top byte.
Cardinal QOZGetARGBColor(Byte AAlpha, Byte ARed, Byte AGreen, Byte ABlue) {
    return Cardinal(ARed) + (Cardinal(AGreen) << 8) + (Cardinal(ABlue) << 16) + (Cardinal(AAlpha) << 24);
}

// Moves each channel the given share of its distance towards 255. MulDiv rounds, so with Percent
// 50 a channel of 100 becomes 100 + MulDiv(155, 50, 100) = 178, and Percent 100 gives white.
TColor QOZColorLighter(TColor Color, Byte Percent) {
    // ColorToRGB turns system colours into plain RGB before the byte split.
    TColor c = TColor(ColorToRGB(Color));
    auto up = [&](Byte v) { return Byte(v + MulDiv(255 - v, Percent, 100)); };
    return QOZGetColor(up(QOZGetRedValue(c)), up(QOZGetGreenValue(c)), up(QOZGetBlueValue(c)));
}

// Subtracts from each channel the given share of its distance to 255, clamped at 0. With Percent
// 50, a channel of 200 loses round(27.5) = 28 and becomes 172, while a channel of 100 loses 78 and
// becomes 22.
TColor QOZColorDarker(TColor Color, Byte Percent) {
    TColor c = TColor(ColorToRGB(Color));
    const float factor = float(Percent) / 100.0f;
    auto down = [&](Byte v) {
        // nearbyint under the default rounding mode sends half-way values to the even neighbour.
        int r = int(v) - int(std::nearbyint(double(float(255 - v) * factor)));
        return Byte(r < 0 ? 0 : r);
    };
    return QOZGetColor(down(QOZGetRedValue(c)), down(QOZGetGreenValue(c)), down(QOZGetBlueValue(c)));
}

// Wraps a hue back into 0..hlsMax by a single period only, so a value more than one period out of
// range stays out of range.
void QOZCheckHLSRange(Integer& hls) {
    if (hls < 0) hls += hlsMax;
    if (hls > hlsMax) hls -= hlsMax;
}

// Converts to the packed hue, lightness and saturation form. Pure red (255, 0, 0) gives L =
// round(64515 / 510) = 126, S = 252 and H = 0, so the result is 0 + (126 << 8) + (252 << 16).
Integer QOZRGBtoHLS(TColor rgbc) {
    const double r = QOZGetRedValue(rgbc), g = QOZGetGreenValue(rgbc), b = QOZGetBlueValue(rgbc);
    const double cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    auto round = [](double v) { return Integer(std::nearbyint(v)); };
    // Lightness is the mean of the largest and smallest channel, scaled to hlsMax; the added
    // rgbMax is half the divisor and rounds the result.
    const Integer L = round(((cMax + cMin) * hlsMax + rgbMax) / rgbMaxM2);
    Integer H, S;
    // Greys have no chroma, so the saturation is 0 and the hue is the fixed undefined value.
    if (cMax == cMin) {
        S = 0;
        H = undefined;
    } else {
        const double cDiff = cMax - cMin, cSum = cMax + cMin;
        // The saturation divisor depends on whether lightness is in the lower or upper half; each
        // numerator adds half its divisor for rounding.
        S = L <= hlsMaxD2 ? round((cDiff * hlsMax + cSum / 2) / cSum)
                          : round((cDiff * hlsMax + (rgbMaxM2 - cSum) / 2) / (rgbMaxM2 - cSum));
        // Each channel's distance from the maximum is scaled to a sixth of the hue circle.
        const double rD = ((cMax - r) * hlsMax / 6 + cDiff / 2) / cDiff;
        const double gD = ((cMax - g) * hlsMax / 6 + cDiff / 2) / cDiff;
        const double bD = ((cMax - b) * hlsMax / 6 + cDiff / 2) / cDiff;
        // The hue sector follows whichever channel is the maximum: red at 0, green at a third,
        // blue at two thirds. It can come out negative, which is why QOZCheckHLSRange follows.
        double h = r == cMax ? bD - gD : g == cMax ? hlsMaxD3 + rD - bD : hlsMaxM2D3 + gD - rD;
        H = round(h);
        QOZCheckHLSRange(H);
    }
    return H + (L << 8) + (S << 16);
}

// ---------------------------------------------------------------------------------------------
// Frames.

namespace {
// Sets a one-pixel solid pen; used before outlines and line drawing so that an earlier pen width
// or style does not leak in.
void SolidPen(TCanvas* C, TColor Color) {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(Color);
}

// FrameRect draws with the brush, not the pen, so the brush is what gets the colour here.
void Frame(TCanvas* C, const TRect& R, TColor Color) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FrameRect(R);
}

// A pen-drawn rectangle border with a clear brush, leaving the inside untouched.
void Outline(TCanvas* C, const TRect& R, TColor Color) {
    SolidPen(C, Color);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(R);
}

// DrawEdge adjusts R itself when Flags contains BF_ADJUST; without it R is left alone.
void Edge(TCanvas* C, TRect& R, UINT EdgeKind, UINT Flags) { DrawEdge(C->Handle(), &R, EdgeKind, Flags); }

// Paints the four corner pixels with the button face colour to soften a square outline.
void RoundCorners(TCanvas* C, const TRect& R) {
    C->SetPixels(R.Left, R.Top, clBtnFace);
    C->SetPixels(R.Right - 1, R.Top, clBtnFace);
    C->SetPixels(R.Left, R.Bottom - 1, clBtnFace);
    C->SetPixels(R.Right - 1, R.Bottom - 1, clBtnFace);
}

// DrawFocusRect inverts pixels, so drawing the same rectangle twice removes it. The text colour is
// set to 0 only for this call and restored afterwards.
void FocusRect(TCanvas* C, const TRect& R) {
    C->Brush()->SetStyle(bsSolid);
    HDC dc = C->Handle();
    COLORREF old = SetTextColor(dc, 0);
    C->DrawFocusRect(R);
    SetTextColor(dc, old);
}
} // namespace

// Returns false when nothing bevelled was drawn: for depth 0, for styles without a bevel, and for
// bvFlat, which draws a one-pixel frame but leaves dRect unchanged.
bool QOZDrawFrame3D(TCanvas* aCanvas, TRect& dRect, TQOZBevelStyle Style, TColor LightColor, TColor ShadowColor,
    Integer Depth) {
    if (Depth == 0 || Style == TQOZBevelStyle::bvNone || Style == TQOZBevelStyle::bvShadow ||
        Style == TQOZBevelStyle::bvSpace)
        return false;
    TColor tl = LightColor, br = ShadowColor;
    // Lowered styles swap the colours, so the shadow falls on the top-left edges.
    if (Style == TQOZBevelStyle::bvLowered || Style == TQOZBevelStyle::bvFrameLowered) tl = ShadowColor, br = LightColor;
    // bvNormal draws both sides in colour 0.
    if (Style == TQOZBevelStyle::bvNormal) tl = br = 0;

    switch (Style) {
    case TQOZBevelStyle::bvLowered: case TQOZBevelStyle::bvRaised: case TQOZBevelStyle::bvNormal: {
        // Net effect on dRect: one pixel in from every side for depth 1, and Depth pixels for a
        // larger depth. The decrements and the trailing increments of Right and Bottom cancel out.
        dRect.Bottom -= 1;
        if (Depth == 1) {
            dRect.Right -= 1;
            SolidPen(aCanvas, tl);
            // Left and top edges are drawn in the light colour, from the bottom-left corner
            // through the top-left to the top-right.
            aCanvas->Polyline({TPoint(dRect.Left, dRect.Bottom), TPoint(dRect.Left, dRect.Top), TPoint(dRect.Right, dRect.Top)});
            SolidPen(aCanvas, br);
            aCanvas->Polyline({TPoint(dRect.Right, dRect.Top), TPoint(dRect.Right, dRect.Bottom), TPoint(dRect.Left, dRect.Bottom)});
            dRect.Inflate(-1, -1);
        } else {
            // The inner rectangle is the bevel's inside edge; the two polygons fill the bands
            // between it and dRect.
            TRect i(dRect.Left + Depth, dRect.Top + Depth, dRect.Right - Depth, dRect.Bottom - Depth);
            aCanvas->Pen()->SetStyle(psClear);
            aCanvas->Brush()->SetStyle(bsSolid);
            aCanvas->Brush()->SetColor(br);
            // The bottom-right polygon is painted first, then the top-left one partly overlaps it
            // along the diagonal joins.
            aCanvas->Polygon({TPoint(dRect.Left, dRect.Bottom + 1), TPoint(i.Left, i.Bottom), TPoint(i.Right, i.Bottom),
                TPoint(i.Right, i.Top), TPoint(dRect.Right, dRect.Top), TPoint(dRect.Right, dRect.Bottom + 1)});
            i.Right -= 1;
            aCanvas->Brush()->SetColor(tl);
            aCanvas->Polygon({TPoint(dRect.Left, dRect.Bottom), TPoint(i.Left, i.Bottom), TPoint(i.Left, i.Top),
                TPoint(i.Right, i.Top), TPoint(dRect.Right - 1, dRect.Top), TPoint(dRect.Left, dRect.Top)});
            dRect.Inflate(-Depth, -Depth);
            dRect.Right -= 1;
        }
        dRect.Right += 1;
        dRect.Bottom += 1;
        return true;
    }
    case TQOZBevelStyle::bvFrameLowered: case TQOZBevelStyle::bvFrameRaised:
        for (int i = 0; i < Depth; ++i) {
            // Each pass draws a shadow frame shifted one pixel further in at the top-left, then a
            // light frame shortened by the same amount at the bottom-right. Depth 2 gives two such
            // pairs.
            Frame(aCanvas, TRect(dRect.Left + i + 1, dRect.Top + i + 1, dRect.Right, dRect.Bottom), br);
            Frame(aCanvas, TRect(dRect.Left, dRect.Top, dRect.Right - i - 1, dRect.Bottom - i - 1), tl);
        }
        // Frame styles consume Depth + 1 pixels per side, one more than the plain bevels.
        dRect = TRect(dRect.Left + Depth + 1, dRect.Top + Depth + 1, dRect.Right - Depth - 1, dRect.Bottom - Depth - 1);
        return true;
    case TQOZBevelStyle::bvFlat: Frame(aCanvas, dRect, ShadowColor); return false;
    default: return false;
    }
}

// The trailing flags are ignored. The drop shadow is WidthOuter pixels wide along the right and
// bottom, starting WidthOuter pixels in from the top and left ends.
bool QOZDrawFrameShadow(TCanvas* aCanvas, TRect& aRect, TColor LightColor, TColor ShadowColor, TColor BorderColor,
    Byte WidthOuter, Byte WidthInner, bool Transparent, Word) {
    aCanvas->Brush()->SetStyle(bsSolid);
    aCanvas->Pen()->SetStyle(psClear);
    const int w = WidthOuter;
    aCanvas->Brush()->SetColor(ShadowColor);
    aCanvas->FillRect(TRect(aRect.Right - w, aRect.Top + w, aRect.Right, aRect.Bottom));
    aCanvas->FillRect(TRect(aRect.Left + w, aRect.Bottom - w, aRect.Right, aRect.Bottom));
    // When not transparent, the two notches beside the shadow are filled with BorderColor;
    // otherwise they keep what was already there.
    if (!Transparent) {
        aCanvas->Brush()->SetColor(BorderColor);
        aCanvas->FillRect(TRect(aRect.Right - w, aRect.Top, aRect.Right, aRect.Top + w));
        aCanvas->FillRect(TRect(aRect.Left, aRect.Bottom - w, aRect.Left + w, aRect.Bottom));
    }
    // The shadow strips are cut off dRect before the inner frames are drawn.
    aRect = TRect(aRect.Left, aRect.Top, aRect.Right - w, aRect.Bottom - w);
    // Each inner frame is one pixel wide and moves aRect one pixel further in, so WidthInner 2
    // leaves aRect two pixels inside the shadow-free area.
    for (int i = 0; i < WidthInner; ++i) {
        Frame(aCanvas, aRect, LightColor);
        aRect.Inflate(-1, -1);
    }
    aCanvas->Pen()->SetWidth(1);
    return true;
}

// Border thickness per style in pixels: 0 for none, 1 for the single-line styles and 2 for every
// other style.
Integer QOZDrawStdFrameExt(TQOZBorderStyle Style) {
    switch (Style) {
    case lsNone: return 0;
    case lsSingle: case lsSingleRaised: case lsSingleLowered: return 1;
    default: return 2;
    }
}

bool QOZDrawStdFrame(TCanvas* aCanvas, TRect& aRect, TQOZBorderStyle Style, Word flags) {
    return QOZDrawStdFrame(aCanvas->Handle(), aRect, Style, flags);
}

bool QOZDrawStdFrame(HDC AHdc, TRect& aRect, TQOZBorderStyle Style, Word flags) {
    // BF_ADJUST is always added, so each DrawEdge call moves aRect in by the edge it drew, and
    // later calls in the same case draw inside earlier ones.
    const UINT f = UINT(flags) | BF_ADJUST;
    auto edge = [&](UINT e, UINT more) { DrawEdge(AHdc, &aRect, e, f | more); };
    switch (Style) {
    case lsNone: break;
    case lsSingle:
        edge(BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_SOFT);
        edge(BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
        break;
    case lsLowered: edge(EDGE_SUNKEN, BF_RECT | BF_SOFT); break;
    case lsRaised: edge(EDGE_RAISED, BF_RECT | BF_SOFT); break;
    // Only the right and bottom get the inner raised edge, so the top and left are moved in by
    // hand to keep the frame two pixels on every side.
    case lsRaisedspb: case lsRaisedExt:
        edge(BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
        edge(BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
        aRect.Top += 1;
        aRect.Left += 1;
        break;
    // Mirror of the raised case: only the left and top get the inner edge, so the right and bottom
    // are moved in by hand.
    case lsLoweredspb: case lsLoweredExt:
        edge(BDR_SUNKENOUTER, BF_RECT);
        edge(BDR_SUNKENINNER, BF_LEFT | BF_TOP);
        aRect.Right -= 1;
        aRect.Bottom -= 1;
        break;
    case lsFrameInset: edge(EDGE_ETCHED, BF_RECT); break;
    case lsFrameOffset:
        edge(BDR_RAISEDINNER, BF_RECT);
        edge(BDR_SUNKENOUTER, BF_RECT);
        break;
    // The outer edge covers only the right and bottom, so the top and left are moved in by hand
    // before the full inner edge is drawn.
    case lsWindowBorder:
        edge(BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
        aRect.Top += 1;
        aRect.Left += 1;
        edge(BDR_RAISEDINNER, BF_RECT);
        break;
    case lsSingleRaised: edge(BDR_RAISEDINNER, BF_RECT); break;
    case lsSingleLowered: edge(BDR_SUNKENOUTER, BF_RECT); break;
    case lsDoubleRaised:
        // Drawing the same edge twice gives a double line, because BF_ADJUST moves the second one
        // a pixel further in.
        edge(BDR_RAISEDINNER, BF_RECT);
        edge(BDR_RAISEDINNER, BF_RECT);
        break;
    case lsDoubleLowered:
        edge(BDR_SUNKENOUTER, BF_RECT);
        edge(BDR_SUNKENOUTER, BF_RECT);
        break;
    }
    return true;
}

// Only the single border style has a width: 1 pixel when 3D is off or XP styling is on, otherwise
// 2.
Byte QOZGetCtrlBorderWidth(bool aCtl3D, int aBorderStyle, bool useXP) {
    if (aBorderStyle != bsSingle) return 0;
    return (!aCtl3D || useXP) ? 1 : 2;
}

// ---------------------------------------------------------------------------------------------
// Button faces.

bool QOZDrawBtnIsFlat(TQOZUserButtonStyle Style) { return Style >= ubsOrvaneFlat && Style <= ubsExplorerColored; }

// Returns true with dRect set to the content area: three pixels inside the frame area and shifted
// (1, 1) when pressed. The face is drawn first, then a focus or default outline, then a frame
// chosen by kind, then a focus rectangle.
bool QOZDrawBtnFace(TCanvas* aCanvas, bool MouseIsOver, TRect& dRect, TQOZUserButtonStyle Style, TQOZButtonState State,
    Word flags, TColor aColor) {
    // kind picks the frame drawing below. Styles not remapped here keep int(Style) + 1, and styles
    // whose value matches no case get no frame.
    int kind = int(Style) + 1;
    if (Style == ubsOrvane) kind = 5;
    else if (Style == ubsWin40) kind = (flags & BDF_SPEEDBUTTON) ? 2 : 3;
    else if (QOZDrawBtnIsFlat(Style)) kind = 4;
    else if (Style == ubsCombo) kind = 10;

    aCanvas->Pixels(0, 0); // makes the device context
    const bool explorer = Style == ubsExplorer || Style == ubsExplorerColored;
    auto fill = [&] {
        aCanvas->Brush()->SetStyle(bsSolid);
        aCanvas->Brush()->SetColor(aColor);
        aCanvas->FillRect(dRect);
    };
    bool isDown = false;
    switch (State) {
    // A set option button in a non-flat style is filled with the brush bitmap for aColor; a flat
    // style under the mouse gets a solid fill instead. The brush bitmap is cleared afterwards so
    // later fills are solid again.
    case BS::bsOptionSet:
        isDown = true;
        if (!explorer) {
            if (kind == 4 && MouseIsOver) {
                fill();
            } else {
                aCanvas->Brush()->SetBitmap(QOZApplication->GetBrushBitmap(aColor));
                aCanvas->FillRect(dRect);
                aCanvas->Brush()->SetBitmap(nullptr);
            }
        }
        break;
    // These pressed states, like the set option, draw the sunken variants below.
    case BS::bsDown: case BS::bsDropDownOpen: case BS::bsDisabledDown:
        isDown = true;
        if (!explorer) fill();
        break;
    default:
        if (!explorer) fill();
        break;
    }

    // A focused or default button that is not pressed gets a window-frame outline, and everything
    // else is drawn one pixel inside it. Win31 corners are rounded here once, and the flag is
    // cleared so case 1 does not round the inner rectangle.
    if (!isDown && (flags & (BDF_FOCUSED | BDF_DEFAULT))) {
        Outline(aCanvas, dRect, clWindowFrame);
        if (Style == ubsWin31 && (flags & BDF_ROUNDED)) {
            RoundCorners(aCanvas, dRect);
            flags &= ~BDF_ROUNDED;
        }
        dRect.Inflate(-1, -1);
    }
    // aRect keeps the area inside any outline; the final content rectangle and the focus rectangle
    // are measured from it rather than from what the frame left in dRect.
    TRect aRect = dRect;

    switch (kind) {
    case 1:
        // Case 1 draws a one-pixel outer edge, then either a sunken inner edge (pressed) or two
        // raised inner edges.
        Edge(aCanvas, dRect, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_SOFT);
        Edge(aCanvas, dRect, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
        if (flags & BDF_ROUNDED) RoundCorners(aCanvas, dRect);
        dRect.Inflate(-1, -1);
        if (isDown) {
            Edge(aCanvas, dRect, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
        } else {
            Edge(aCanvas, dRect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            Edge(aCanvas, dRect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        }
        // This style's content and focus rectangle sit one pixel further in than the others.
        aRect.Inflate(-1, -1);
        break;
    case 2:
        if (!isDown) QOZDrawStdFrame(aCanvas, dRect, lsRaisedspb, BF_RECT);
        else if (flags & BDF_EXTDOWNSTYLE) Edge(aCanvas, dRect, EDGE_SUNKEN, BF_RECT);
        else QOZDrawStdFrame(aCanvas, dRect, lsLowered, BF_RECT);
        break;
    case 3:
        // Pressed: a black outline with a second outline one pixel inside, after which dRect is
        // restored to its outer size.
        if (isDown) {
            Outline(aCanvas, dRect, clBlack);
            dRect.Inflate(-1, -1);
            Outline(aCanvas, dRect, TColor(0x808080));
            dRect.Inflate(1, 1);
            aCanvas->Pen()->SetColor(clBlack);
        } else if (flags & BDF_FOCUSED) {
            Edge(aCanvas, dRect, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
            Edge(aCanvas, dRect, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
        } else {
            QOZDrawStdFrame(aCanvas, dRect, lsRaisedspb, BF_RECT);
        }
        break;
    case 4:
        // For these two flat styles, Rectangle uses whatever pen and brush the canvas holds at
        // this point, then the edge is drawn one pixel inside it.
        if ((Style == ubsNavigator || Style == ubsOrvaneFlat) && (isDown || MouseIsOver)) {
            aCanvas->Rectangle(dRect);
            dRect.Inflate(-1, -1);
        }
        if (isDown) Edge(aCanvas, dRect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        else if (MouseIsOver) Edge(aCanvas, dRect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        else if (!explorer) fill();
        break;
    case 5:
        // Case 5 always gets a black outline. Pressed adds two inner lines along the top and left
        // edges; raised adds an inner edge one pixel inside.
        Outline(aCanvas, dRect, clBlack);
        if (isDown) {
            aCanvas->Pen()->SetColor(TColor(0x808080));
            aCanvas->MoveTo(dRect.Left + 1, dRect.Top + 1);
            aCanvas->LineTo(dRect.Right - 1, dRect.Top + 1);
            aCanvas->MoveTo(dRect.Left + 1, dRect.Top + 1);
            aCanvas->LineTo(dRect.Left + 1, dRect.Bottom - 1);
        } else {
            TRect inner = dRect;
            inner.Inflate(-1, -1);
            Edge(aCanvas, inner, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        }
        break;
    case 10:
        if (isDown) {
            Outline(aCanvas, dRect, TColor(0x808080));
        } else {
            Outline(aCanvas, dRect, clBlack);
            aCanvas->Pen()->SetColor(clBtnFace);
            // Unpressed combo button: a black outline whose top and left are overdrawn in the
            // button face colour, a white inner outline, and a final line set along the inner
            // right and bottom.
            aCanvas->Polyline({TPoint(dRect.Right - 2, dRect.Top), TPoint(dRect.Left, dRect.Top),
                TPoint(dRect.Left, dRect.Bottom - 1)});
            Outline(aCanvas, TRect(dRect.Left + 1, dRect.Top + 1, dRect.Right - 1, dRect.Bottom - 1), clWhite);
            aCanvas->Pen()->SetColor(TColor(0x808080));
            aCanvas->Polyline({TPoint(dRect.Right - 2, dRect.Top + 1), TPoint(dRect.Right - 2, dRect.Bottom - 2),
                TPoint(dRect.Left, dRect.Bottom - 2)});
        }
        break;
    case 14:
        if (isDown) Edge(aCanvas, dRect, EDGE_SUNKEN, BF_RECT);
        else if (MouseIsOver) QOZDrawStdFrame(aCanvas, dRect, lsRaisedspb, BF_RECT);
        else Edge(aCanvas, dRect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        break;
    default: break; // the office styles have no frame
    }

    // The focus rectangle sits three pixels inside aRect, or four when pressed.
    if (flags & BDF_FOCUSED) {
        dRect = aRect;
        dRect.Inflate(isDown ? -4 : -3, isDown ? -4 : -3);
        FocusRect(aCanvas, dRect);
    }
    aRect.Inflate(-3, -3);
    if (isDown) aRect.Offset(1, 1);
    dRect = aRect;
    return true;
}

namespace {
bool PressedState(TQOZButtonState S) {
    return S == BS::bsOptionSet || S == BS::bsDown || S == BS::bsDropDownOpen || S == BS::bsDisabledDown;
}
bool DisabledState(TQOZButtonState S) { return S == BS::bsDisabledUp || S == BS::bsDisabledDown; }
} // namespace

// The control argument is not used. With XP drawing requested and a theme active, the face comes
// from the theme and the function returns true. Office styles are painted here and return false.
// Every other style goes to QOZDrawBtnFace.
bool QOZDrawBtnFaceExt(TWinControl*, TCanvas* aCanvas, bool MouseIsOver, TRect& dRect, TQOZUserButtonStyle Style,
    TQOZButtonState State, Word flags, TColor aColor, TQOZThemeMode aTheme) {
    // The hover flag counts as hover even when MouseIsOver is false.
    const bool hot = MouseIsOver || (flags & BDF_MOUSEOVER);
    if ((flags & BDF_CTLXP) && aTheme != ttmNone) {
        HDC dc = aCanvas->Handle();
        switch (Style) {
        case ubsWin31: case ubsWin40: case ubsOrvane: case ubsIntegrated: case ubsWin40Ext: {
            TThemedButton b = hot ? tbPushButtonHot : (flags & BDF_DEFAULT) ? tbPushButtonDefaulted : tbPushButtonNormal;
            // Pressed overrides hot and defaulted, and disabled overrides everything, because each
            // later assignment wins.
            if (PressedState(State)) b = tbPushButtonPressed;
            if (DisabledState(State)) b = tbPushButtonDisabled;
            QOZThemeServices()->DrawElement(aTheme, dc, b, dRect);
            break;
        }
        case ubsCombo: {
            TThemedComboBox c = hot ? tcDropDownButtonHot : tcDropDownButtonNormal;
            if (PressedState(State)) c = tcDropDownButtonPressed;
            if (DisabledState(State)) c = tcDropDownButtonDisabled;
            QOZThemeServices()->DrawElement(aTheme, dc, c, dRect);
            break;
        }
        // The toolbar parts are addressed as a base part plus a state offset: hot 1, pressed 2,
        // disabled 3, set option 4, hot set option 5. For example, the drop-down half of a split
        // button under the mouse is ttbSplitButtonDropDownNormal + 1.
        default: {
            int base = ttbButtonNormal;
            if (flags & BDF_SPLIT) base = (flags & BDF_SPLITPARTTWO) ? ttbSplitButtonDropDownNormal : ttbSplitButtonNormal;
            int offset = 0;
            if (hot) offset = State == BS::bsOptionSet ? 5 : 1;
            else if (State == BS::bsOptionSet) offset = 4;
            if (State == BS::bsDown || State == BS::bsDropDownOpen || State == BS::bsDisabledDown) offset = 2;
            if (DisabledState(State)) offset = 3;
            QOZThemeServices()->DrawElement(aTheme, dc, TThemedToolBar(base + offset), dRect);
            break;
        }
        }
        // Themed faces report a content area three pixels inside, with no pressed offset.
        dRect.Inflate(-3, -3);
        if (flags & BDF_FOCUSED) FocusRect(aCanvas, dRect);
        return true;
    }
    if (Style != ubsOffice && Style != ubsOfficeTransp)
        return QOZDrawBtnFace(aCanvas, MouseIsOver, dRect, Style, State, flags, aColor);

    TColor fillColor = aColor;
    // Pressed and hovered states replace the fill with fixed colours; hover is checked last, so it
    // wins over pressed.
    if (PressedState(State)) fillColor = TColor(0xF7DFD6);
    if (hot) fillColor = TColor(State == BS::bsOptionSet ? 0xE0A88D : 0xEFD3C6);
    // Only a changed colour gets a border, drawn in a fixed pen colour. A plain office button is
    // filled with its own colour, and the transparent variant draws nothing.
    if (fillColor != aColor) {
        SolidPen(aCanvas, TColor(0xC66931));
        aCanvas->Brush()->SetStyle(bsSolid);
        aCanvas->Brush()->SetColor(fillColor);
        aCanvas->Rectangle(dRect);
    } else if (Style == ubsOffice) {
        SolidPen(aCanvas, aColor);
        aCanvas->Brush()->SetStyle(bsSolid);
        aCanvas->Brush()->SetColor(aColor);
        aCanvas->Rectangle(dRect);
    }
    dRect.Inflate(-3, -3);
    if (flags & BDF_FOCUSED) FocusRect(aCanvas, dRect);
    if (PressedState(State)) dRect.Offset(1, 1);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Arrow.

void QOZDrawArrow(TCanvas* Canvas, TQOZArrowDir Dir, const TRect& R, TColor Color, bool Enabled) {
    // The pen colour is restored at the end whether or not the arrow fitted.
    const TColor saved = Canvas->Pen()->Color();
    Canvas->Pen()->SetColor(Enabled ? Color : clBtnHighlight);
    const bool horizontal = Dir == eadLeft || Dir == eadRight;
    // The arrow needs a 4×7 box pointing sideways or 7×4 pointing up or down; rectangles smaller
    // than the checked minimums, and directions above eadDown, draw nothing.
    const bool fits = horizontal ? (R.Width() >= 3 && R.Height() >= 6) : (R.Width() >= 6 && R.Height() >= 3);
    if (fits && Dir <= eadDown) {
        TRect box;
        // box comes back relative to R's origin for the arrow's size, and is then moved onto R.
        QOZCenterRects(horizontal ? 4 : 7, R.Width(), horizontal ? 7 : 4, R.Height(), box);
        box.Offset(R.Left, R.Top);
        // A disabled arrow is first drawn one pixel down-right in the highlight colour, then again
        // at its own place in the shadow colour, giving an embossed look.
        if (!Enabled) box.Offset(1, 1);
        auto draw = [&] {
            const int x = box.Left, y = box.Top;
            auto line = [&](int x1, int y1, int x2, int y2) {
                Canvas->MoveTo(x1, y1);
                Canvas->LineTo(x2, y2);
            };
            switch (Dir) {
            case eadLeft:
                // LineTo leaves out its end point, so the four lines are 7, 5, 3 and 1 pixels long
                // and form the triangle, with the tip at the last line.
                line(x + 3, y, x + 3, y + 7); line(x + 2, y + 1, x + 2, y + 6);
                line(x + 1, y + 2, x + 1, y + 5); line(x, y + 3, x, y + 4);
                break;
            case eadUp:
                line(x, y + 3, x + 7, y + 3); line(x + 1, y + 2, x + 6, y + 2);
                line(x + 2, y + 1, x + 5, y + 1); line(x + 3, y, x + 4, y);
                break;
            case eadRight:
                line(x, y, x, y + 7); line(x + 1, y + 1, x + 1, y + 6);
                line(x + 2, y + 2, x + 2, y + 5); line(x + 3, y + 3, x + 3, y + 4);
                break;
            default:
                line(x, y, x + 7, y); line(x + 1, y + 1, x + 6, y + 1);
                line(x + 2, y + 2, x + 5, y + 2); line(x + 3, y + 3, x + 4, y + 3);
                break;
            }
        };
        draw();
        if (!Enabled) {
            Canvas->Pen()->SetColor(clBtnShadow);
            box.Offset(-1, -1);
            draw();
        }
    }
    Canvas->Pen()->SetColor(saved);
}
