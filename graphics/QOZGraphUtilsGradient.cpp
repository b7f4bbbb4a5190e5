// Gradients: colour steps between two colours, their palette, and painting them in ten shapes
// from the outermost colour inwards.
#include "graphics/QOZGraphUtils.h"

#include "core/QOZSysIn.h"
#include "rtl/Lists.h"
#include "rtl/Math.h"
#include "vcl/Graphics.h"

#include <cmath>

namespace {
// Channel bytes as packed in the list: red low, blue in bits 16–23.
Byte R(Cardinal c) { return Byte(c); }
Byte G(Cardinal c) { return Byte(c >> 8); }
Byte B(Cardinal c) { return Byte(c >> 16); }
Cardinal RGBOf(int r, int g, int b) { return Cardinal(Byte(r)) | Cardinal(Byte(g)) << 8 | Cardinal(Byte(b)) << 16; }
constexpr Byte kPcNoCollapse = 4; // PC_NOCOLLAPSE
// List entries are colour values stored directly in the pointer slots, not pointers to colours.
Cardinal ListColor(TList* List, int I) { return Cardinal(reinterpret_cast<std::uintptr_t>(List->Items(I))); }

// Whether a palette is to be selected and realised for the flags: only where the screen needs it.
bool WantPalette(Word flags) {
    if (!(flags & DSF_PALETTEREALIZE)) return false;
    // With the application's auto-realize option on and a colour depth below 9 bits, false is
    // returned; otherwise the flag decides.
    return !(QOZApplication->Options().Contains(aoAutoRealizePalette) && QOZSIColorDepth() < 9);
}
} // namespace

TColor QOZGradientGetColor(TColor Color, TColor EndColor, Integer CurrentStep, Integer ColorCount) {
    // No steps to spread over: the start colour, rather than a division by zero.
    if (ColorCount == 0) return Color;
    auto channel = [&](Byte s, Byte e) {
        // The channel moves linearly and is truncated, so from 0 to 255 over 4 steps, step 1 gives
        // trunc(63.75) = 63.
        return int(std::trunc(double(CurrentStep) * (double(e) - double(s)) / double(ColorCount) + double(s)));
    };
    const Cardinal c = Cardinal(Color), e = Cardinal(EndColor);
    return TColor(RGBOf(channel(R(c), R(e)), channel(G(c), G(e)), channel(B(c), B(e))));
}

// Appends ColorCount evenly spaced colours from Color to EndColor. Without Clear, the list is kept
// and the start colour (index 0) is skipped, so only ColorCount - 1 entries are added.
void QOZGradientCreateColorList(TColor Color, TColor EndColor, TQOZColorCount ColorCount, TList* ColorList, bool Clear) {
    if (!ColorList || ColorCount == 0) return;
    const Cardinal s = ColorToRGB(Color), e = ColorToRGB(EndColor);
    const int n = ColorCount - 1;
    // A single band is the start colour (a division by zero would make it almost white).
    auto step = [&](Byte a, Byte b, int i) { return n == 0 ? int(a) : a + MulDiv(i, int(b) - int(a), n); };
    int first = 1;
    if (Clear) {
        ColorList->Clear();
        first = 0;
    }
    for (int i = first; i < ColorCount; ++i) {
        Cardinal c = RGBOf(step(R(s), R(e), i), step(G(s), G(e), i), step(B(s), B(e), i));
        ColorList->Add(reinterpret_cast<Pointer>(std::uintptr_t(c)));
    }
}

// The caller must delete the returned palette.
HPALETTE QOZGradientCreatePalette(TList* ColorList) {
    if (!ColorList || ColorList->Count() == 0) return nullptr;
    const int n = ColorList->Count();
    // LOGPALETTE already holds one entry, so n - 1 more are appended after it in the buffer.
    std::vector<Byte> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (n - 1));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i) {
        Cardinal c = ListColor(ColorList, i);
        lp->palPalEntry[i] = PALETTEENTRY{R(c), G(c), B(c), kPcNoCollapse};
    }
    return CreatePalette(lp);
}

// Returns the value a share pos/dist of the way from bv to ev, clamped to bv for a negative
// position or zero distance and to ev at or past the end. For 10 to 110 with pos 1 of 4, the
// result is 35.
Byte QOZCalcProportion(Byte bv, Byte ev, Integer dist, Integer pos) {
    if (pos < 0 || dist == 0) return bv;
    if (pos >= dist) return ev;
    return Byte(bv + MulDiv(int(ev) - int(bv), pos, dist));
}

// Paints the list's colours as bands; entry 0 is the outermost band, painted last for all styles
// but horizontal.
void QOZGradientPaintExt(TCanvas* aCanvas, const TRect& aRect, TQOZGradientStyle gStyle, TList* ColorList,
    HPALETTE Palette, Word flags, Cardinal pos) {
    if (!ColorList || ColorList->Count() == 0 || aRect.IsEmpty()) return;
    const int n = ColorList->Count();
    const int w = aRect.Width(), h = aRect.Height();
    const bool realize = WantPalette(flags) && Palette;

    TRect s;
    // s is the seed rectangle each style grows its bands from: the whole area, the centre, or a
    // corner, in coordinates relative to aRect.
    switch (gStyle) {
    case gstHorizontal: case gstVertical: s = TRect(0, 0, w, h); break;
    case gstSquare: case gstElliptic: s = TRect(w / 2, h / 2, w / 2, h / 2); break;
    case gstTopLeft: case gstTopLeftDiagonal: s = TRect(0, 0, 1, 1); break;
    case gstTopRight: s = TRect(w, 1, w + 1, 0); break;
    case gstBottomLeft: s = TRect(1, h, 0, h + 1); break;
    case gstBottomRight: s = TRect(w, h, w + 1, h + 1); break;
    case gstTopRightDiagonal: s = TRect(w, 0, w + 1, 0); break;
    }

    // Declared before the cleanup struct, so the region is released before the bitmap is
    // destroyed.
    std::unique_ptr<TBitmap> offscreen;
    TCanvas* surface = aCanvas;
    HRGN clip = nullptr;
    // The clip region and the off-screen bitmap go whatever happens while painting.
    struct TCleanup {
        TCanvas* Canvas;
        HRGN& Clip;
        ~TCleanup() {
            if (!Clip) return;
            DeleteObject(Clip);
            SelectClipRgn(Canvas->Handle(), nullptr);
        }
    } cleanup{aCanvas, clip};

    // An off-screen bitmap keeps the seed relative to (0, 0) and is copied to aRect at the end;
    // otherwise the seed moves into aRect and drawing goes straight onto the canvas.
    if (flags & DSF_USEOFFSCREENBITMAP) {
        offscreen = std::make_unique<TBitmap>(w, h);
        surface = offscreen->Canvas();
    } else {
        s.Offset(aRect.Left, aRect.Top);
        if (flags & DSF_CLIPRECT) {
            TRect c = aRect;
            // A nonzero pos moves the clip rectangle by its packed x and y offsets.
            if (pos != 0) c.Offset(int(pos & 0xFFFF), int(pos >> 16));
            clip = CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom);
            SelectClipRgn(aCanvas->Handle(), clip);
        }
    }
    HDC dc = surface->Handle();
    if (realize) {
        SelectPalette(dc, Palette, false);
        RealizePalette(dc);
    }
    surface->Brush()->SetStyle(bsSolid);
    surface->Pen()->SetStyle(psClear);
    auto setColor = [&](int i) {
        Cardinal c = ListColor(ColorList, i);
        // With a realised palette, the 0x02000000 bit marks the colour as palette-relative, as
        // PALETTERGB does.
        surface->Brush()->SetColor(realize ? TColor(0x02000000 | c) : TColor(c));
    };

    const int L = s.Left, T = s.Top, Rt = s.Right, Bt = s.Bottom;
    if (gStyle == gstHorizontal) {
        // Horizontal bands are n side-by-side columns split by MulDiv. With w = 100 and n = 3 the
        // boundaries are 0, 33, 67 and 100.
        for (int i = 0; i < n; ++i) {
            setColor(i);
            surface->FillRect(TRect(L + MulDiv(i, w, n), T, L + MulDiv(i + 1, w, n), Bt));
        }
    } else {
        // The other styles paint the largest band first and overlay each smaller one on it, so the
        // first list colour ends up innermost and the last outermost.
        for (int i = n - 1; i >= 0; --i) {
            setColor(i);
            switch (gStyle) {
            case gstVertical: surface->FillRect(TRect(L, T + MulDiv(i, h, n), Rt, T + MulDiv(i + 1, h, n))); break;
            case gstSquare: {
                int dx = MulDiv(i + 1, w, n) / 2, dy = MulDiv(i + 1, h, n) / 2;
                surface->Rectangle(L - dx, T - dy, L + dx + 2, T + dy + 2);
                break;
            }
            case gstElliptic: {
                // Dividing by 1.4 instead of 2 makes the outermost ellipse reach past the corners
                // of the rectangle.
                int dx = int(std::nearbyint(MulDiv(i + 1, w + 1, n) / 1.4));
                int dy = int(std::nearbyint(MulDiv(i + 1, h + 1, n) / 1.4));
                surface->Ellipse(L - dx, T - dy, L + dx, T + dy);
                break;
            }
            case gstTopLeft: case gstTopRight: case gstBottomLeft: case gstBottomRight: {
                int dx = MulDiv(i + 1, w, n), dy = MulDiv(i + 1, h, n);
                if (gStyle == gstTopLeft) surface->Rectangle(L, T, Rt + dx, Bt + dy);
                else if (gStyle == gstTopRight) surface->Rectangle(L - dx, T + dy, Rt, Bt);
                else if (gStyle == gstBottomLeft) surface->Rectangle(L + dx, T - dy, Rt, Bt);
                else surface->Rectangle(L - dx, T - dy, Rt, Bt);
                break;
            }
            case gstTopLeftDiagonal: case gstTopRightDiagonal: {
                // The diagonal bands are parallelograms whose widths are twice the step share, so
                // the later, larger steps fill the whole area.
                int dx = 2 * MulDiv(i + 1, w, n), dy = 2 * MulDiv(i + 1, h, n);
                if (gStyle == gstTopLeftDiagonal)
                    surface->Polygon({TPoint(L, T), TPoint(L + dx, T), TPoint(L, Bt + dy), TPoint(L - dx, Bt + dy)});
                else
                    surface->Polygon({TPoint(Rt, T), TPoint(Rt - dx, T), TPoint(Rt, Bt + dy), TPoint(Rt + dx, Bt + dy)});
                break;
            }
            default: break;
            }
        }
    }

    // The palette is also selected into the target canvas so that copying the bitmap and later
    // drawing use the same colours.
    if (realize) {
        SelectPalette(aCanvas->Handle(), Palette, false);
        RealizePalette(aCanvas->Handle());
    }
    if (offscreen) aCanvas->Draw(aRect.Left, aRect.Top, offscreen.get());
}

// Builds a temporary colour list, and a palette only when palette realisation is asked for; the
// palette is deleted when the function returns, after painting.
void QOZGradientPaint(TCanvas* aCanvas, const TRect& aRect, TColor Color, TColor EndColor, TQOZColorCount ColorCount,
    TQOZGradientStyle gStyle, Word flags, Cardinal pos) {
    TList list;
    QOZGradientCreateColorList(Color, EndColor, ColorCount, &list, true);
    HPALETTE palette = (flags & DSF_PALETTEREALIZE) ? QOZGradientCreatePalette(&list) : nullptr;
    struct TFreePalette {
        HPALETTE P;
        ~TFreePalette() {
            if (P) DeleteObject(P);
        }
    } freePalette{palette};
    QOZGradientPaintExt(aCanvas, aRect, gStyle, &list, palette, flags, pos);
}
