/*
 * Implements the kit's bitmap drawing: placement, transparency, clipping, constant-alpha
 * compositing and the grey-scale and disabled glyph looks. A static lookup object loads the
 * optional msimg32 entry points when the module starts and clears them when it ends; QOZAlphaBlend
 * copies instead when they are missing. QOZBmpDraw and QOZBmpClipDraw first pass
 * PrepareBitmapDraw, which checks the bitmap and may realise its palette. They then call the Ext
 * variants, and QOZBmpClipDrawExt wraps QOZBmpDrawExt in a temporary clip region. QOZBmpDrawExt
 * computes where the image goes and picks one transparency path, reusing QOZBmpCreateMasksExt for
 * colour keys. QOZBmpCreateGrayscale leaves its computed base level in the shared Brightness.
 */
#include "graphics/QOZGraphBitmaps.h"

#include "core/QOZClass.h"
#include "core/QOZProcs.h"
#include "core/QOZSysIn.h"
#include "win/WinBase.h"

#include <cmath>

namespace QOZGraphUtils {
// Module handle of msimg32, null when loading failed; the destructor of the lookup object frees
// it.
HMODULE hMSILib = nullptr;
TAlphaBlendFunc AlphaBlendFunc = nullptr;
TTransparentBltFunc TransparentBltFunc = nullptr;
// Written only by QOZBmpCreateGrayscale: 0 on entry, then round(average brightness − 200) of the
// non-key pixels, e.g. 150 for an average of 350.
Integer Brightness = 0;
} // namespace QOZGraphUtils

namespace {

namespace G = QOZGraphUtils;

// The drawing routines make their own lookup rather than trust another module's start-up.
struct TMsImgLookup {
    // Runs during static initialisation of this module; if the library does not load, the entry
    // points stay null and QOZAlphaBlend falls back to BitBlt.
    TMsImgLookup() {
        G::AlphaBlendFunc = nullptr;
        G::hMSILib = LoadLibrary(u"msimg32.dll");
        if (!G::hMSILib) return;
        G::AlphaBlendFunc = reinterpret_cast<G::TAlphaBlendFunc>(GetProcAddress(G::hMSILib, "AlphaBlend"));
        G::TransparentBltFunc = reinterpret_cast<G::TTransparentBltFunc>(GetProcAddress(G::hMSILib, "TransparentBlt"));
    }
    // The pointers are cleared before the library is freed, so later callers see null rather than
    // addresses inside an unloaded module.
    ~TMsImgLookup() {
        G::AlphaBlendFunc = nullptr;
        G::TransparentBltFunc = nullptr;
        if (G::hMSILib) FreeLibrary(G::hMSILib);
        G::hMSILib = nullptr;
    }
} gMsImgLookup;

// A palette is realised only where it can matter: not when the application realises palettes
// itself on a screen of 8 bits or fewer.
bool PaletteWanted(Word flags) {
    if (!(flags & DSF_PALETTEREALIZE)) return false;
    return !(QOZApplication->Options().Contains(aoAutoRealizePalette) && QOZSIColorDepth() < 9);
}

Integer RoundHalfEven(double V) { return Integer(std::nearbyint(V)); }

// Background and text colour of a device context for the duration of a masked blit: a
// monochrome source gives the background colour for its white pixels, the text colour for its
// black ones.
class TMonoColors {
public:
    // SetBkColor and SetTextColor return the previous colours, so the members hold what the
    // destructor puts back; FDC is declared first and is therefore set before they run.
    TMonoColors(HDC DC, COLORREF Back, COLORREF Text)
        : FDC(DC), FBack(SetBkColor(DC, Back)), FText(SetTextColor(DC, Text)) {}
    // Restores on scope exit, including when an exception leaves the scope.
    ~TMonoColors() {
        SetBkColor(FDC, FBack);
        SetTextColor(FDC, FText);
    }

private:
    HDC FDC;
    COLORREF FBack, FText;
};

} // namespace

// Without the system entry point, W6, H6 and Blend are ignored: the W×H block at (X6, Y6) is
// copied unchanged.
BOOL QOZAlphaBlend(HDC DC, int X, int Y, int W, int H, HDC DC6, int X6, int Y6, int W6, int H6,
                   BLENDFUNCTION Blend) {
    if (G::AlphaBlendFunc) return G::AlphaBlendFunc(DC, X, Y, W, H, DC6, X6, Y6, W6, H6, Blend);
    return BitBlt(DC, X, Y, W, H, DC6, X6, Y6, SRCCOPY);
}

// Both areas are copied into 32-bit scratch bitmaps of Dest's size, the blend is written into the
// source copy, and that copy goes back to DestDC. Example: a = 128, source 200 and destination 100
// give (25600 + 12800) shr 8 = 150.
void QOZAlphaCopyRect(HDC DestDC, const TRect& Dest, HDC SourceDC, const TRect& Source, Byte AlphaLevel,
                      bool UseAlphaLevel) {
    const int w = Dest.Width(), h = Dest.Height();
    // An empty destination draws nothing.
    if (w <= 0 || h <= 0) return;
    TBitmap src;
    src.SetPixelFormat(pf32bit);
    src.SetSize(w, h);
    HDC sdc = src.Canvas()->Handle();
    if (Source.Width() == w && Source.Height() == h)
        BitBlt(sdc, 0, 0, w, h, SourceDC, Source.Left, Source.Top, SRCCOPY);
    else
        StretchBlt(sdc, 0, 0, w, h, SourceDC, Source.Left, Source.Top, Source.Width(), Source.Height(), SRCCOPY);
    TBitmap dst;
    dst.SetPixelFormat(pf32bit);
    dst.SetSize(w, h);
    BitBlt(dst.Canvas()->Handle(), 0, 0, w, h, DestDC, Dest.Left, Dest.Top, SRCCOPY);

    for (int y = 0; y < h; ++y) {
        Byte* s = static_cast<Byte*>(src.ScanLine(y));
        const Byte* d = static_cast<const Byte*>(dst.ScanLine(y));
        for (int x = 0; x < w; ++x, s += 4, d += 4) {
            // In 32-bit scanlines bytes 0 to 2 are the colour channels (blue, green, red) and byte
            // 3 is the alpha read when UseAlphaLevel is false.
            const int a = UseAlphaLevel ? AlphaLevel : s[3];
            for (int i = 0; i < 3; ++i) s[i] = Byte((a * s[i] + (256 - a) * d[i]) >> 8);
            // The composited pixel is written back with alpha 0.
            s[3] = 0;
        }
    }
    BitBlt(DestDC, Dest.Left, Dest.Top, w, h, src.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Fills a scratch bitmap with Color and blends it with the constant AlphaLevel; the source
// rectangle has ARect's size, so QOZAlphaCopyRect takes its BitBlt path. Example: white at level
// 64 over black gives (64 × 255) shr 8 = 63 per channel.
void QOZAlphaFillRect(TCanvas* Canvas, const TRect& ARect, TColor Color, Byte AlphaLevel) {
    const int w = ARect.Width(), h = ARect.Height();
    if (w <= 0 || h <= 0) return;
    TBitmap fill;
    fill.SetPixelFormat(pf32bit);
    fill.SetSize(w + 1, h + 1);
    fill.Canvas()->Brush()->SetColor(Color);
    fill.Canvas()->FillRect(Rect(0, 0, w + 1, h + 1));
    QOZAlphaCopyRect(Canvas->Handle(), ARect, fill.Canvas()->Handle(), Rect(0, 0, w, h), AlphaLevel, true);
}

// Classic mask blit: the destination area is cleared where the bitmap is opaque, the bitmap is
// cleared where it is transparent, and the two are ORed in dcMem before one copy to DC, so DC
// never shows an intermediate state.
void QOZDrawTransparentBitmapEx(HDC DC, HBITMAP Bitmap, Integer X, Integer Y, const TRect& Src, TColor Transparent) {
    const int w = Src.Width(), h = Src.Height();
    if (!Bitmap || w <= 0 || h <= 0) return;
    HDC dcTemp = CreateCompatibleDC(DC);
    HGDIOBJ oldTemp = SelectObject(dcTemp, Bitmap);
    // The temporary DC takes DC's mapping mode, so coordinates in Src are read in the same units
    // as X and Y.
    SetMapMode(dcTemp, GetMapMode(DC));

    HDC dcBack = CreateCompatibleDC(DC), dcObject = CreateCompatibleDC(DC);
    HDC dcMem = CreateCompatibleDC(DC), dcSave = CreateCompatibleDC(DC);
    HBITMAP bmBack = CreateBitmap(w, h, 1, 1, nullptr), bmObject = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP bmMem = CreateCompatibleBitmap(DC, w, h), bmSave = CreateCompatibleBitmap(DC, w, h);
    HGDIOBJ oldBack = SelectObject(dcBack, bmBack), oldObject = SelectObject(dcObject, bmObject);
    HGDIOBJ oldMem = SelectObject(dcMem, bmMem), oldSave = SelectObject(dcSave, bmSave);

    // dcSave keeps the untouched source area, because the AND at the fourth blit below alters
    // Bitmap itself.
    BitBlt(dcSave, 0, 0, w, h, dcTemp, Src.Left, Src.Top, SRCCOPY);
    // The mask: 1 where the bitmap has the transparent colour.
    const COLORREF oldBk = SetBkColor(dcTemp, ColorToRGB(Transparent) & 0xFFFFFF);
    // In a colour-to-monochrome blit, pixels equal to the source DC's background colour become 1
    // and all others 0.
    BitBlt(dcObject, 0, 0, w, h, dcTemp, Src.Left, Src.Top, SRCCOPY);
    SetBkColor(dcTemp, oldBk);
    // dcBack is the inverse mask: 1 where the bitmap is opaque.
    BitBlt(dcBack, 0, 0, w, h, dcObject, 0, 0, NOTSRCCOPY);

    // The monochrome masks expand with these colours: white for 1, black for 0.
    SetBkColor(dcMem, RGB(255, 255, 255));
    SetTextColor(dcMem, RGB(0, 0, 0));
    SetBkColor(dcTemp, RGB(255, 255, 255));
    SetTextColor(dcTemp, RGB(0, 0, 0));
    BitBlt(dcMem, 0, 0, w, h, DC, X, Y, SRCCOPY);
    // Destination kept where transparent (mask 1 expands to white), black where opaque.
    BitBlt(dcMem, 0, 0, w, h, dcObject, 0, 0, SRCAND);
    // Bitmap pixels kept where opaque, blackened where transparent.
    BitBlt(dcTemp, Src.Left, Src.Top, w, h, dcBack, 0, 0, SRCAND);
    BitBlt(dcMem, 0, 0, w, h, dcTemp, Src.Left, Src.Top, SRCPAINT);
    BitBlt(DC, X, Y, w, h, dcMem, 0, 0, SRCCOPY);
    // Puts Bitmap's original pixels back from dcSave.
    BitBlt(dcTemp, Src.Left, Src.Top, w, h, dcSave, 0, 0, SRCCOPY);

    // SelectObject hands back the scratch bitmap it replaces, so each one is deleted once
    // deselected.
    DeleteObject(SelectObject(dcBack, oldBack));
    DeleteObject(SelectObject(dcObject, oldObject));
    DeleteObject(SelectObject(dcMem, oldMem));
    DeleteObject(SelectObject(dcSave, oldSave));
    DeleteDC(dcBack);
    DeleteDC(dcObject);
    DeleteDC(dcMem);
    DeleteDC(dcSave);
    SelectObject(dcTemp, oldTemp);
    DeleteDC(dcTemp);
}

// Only aRect's size is used, not its position; with clNone the bitmap is resized but not painted.
void QOZBmpCreateFromRect(TBitmap* aValue, const TRect& aRect, TColor fColor) {
    if (!aValue || aRect.IsEmpty()) return;
    aValue->SetSize(aRect.Width(), aRect.Height());
    if (fColor == clNone) return;
    TCanvas* c = aValue->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fColor);
    c->FillRect(Rect(0, 0, aRect.Width(), aRect.Height()));
}

void QOZBmpCreateGrayscale(TBitmap* Dest, TBitmap* Src) {
    // Reset first so every early return leaves 0.
    G::Brightness = 0;
    if (!Dest || !Src) return;
    // Dest starts as a copy, so pixels skipped below keep Src's colours.
    Dest->Assign(Src);
    const int w = Src->Width(), h = Src->Height();
    if (w == 0 || h == 0) return;
    TCanvas* sc = Src->Canvas();
    // The colour of pixel (0, 0) is taken as the transparent key; brightness is R + G + B in
    // 0..765.
    const TColorRef tc = ColorToRGB(sc->Pixels(0, 0)) & 0xFFFFFF;
    auto brightnessOf = [](TColorRef c) { return Integer(GetRedValue(c)) + GetGreenValue(c) + GetBlueValue(c); };

    Int64 sum = 0, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColorRef c = ColorToRGB(sc->Pixels(x, y)) & 0xFFFFFF;
            if (c == tc) continue;
            sum += brightnessOf(c);
            ++count;
        }
    // a = −round(200 − average). Example: average 350 gives a = 150, so white needs b > 700,
    // highlight b > 400, shadow b > 200; b = 500 becomes highlight. If every pixel has the key
    // colour, a is 0 and nothing is drawn.
    const Integer a = count ? -RoundHalfEven(200.0 - double(sum) / double(count)) : 0;
    G::Brightness = a;

    TCanvas* dc = Dest->Canvas();
    const TColor highlight = TColor(ColorToRGB(clBtnHighlight));
    const TColor shadow = TColor(ColorToRGB(clBtnShadow));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColorRef c = ColorToRGB(sc->Pixels(x, y)) & 0xFFFFFF;
            if (c == tc) continue;
            const Integer b = brightnessOf(c);
            const TColor tone = b > a + QOZBRIGHTNESS_1   ? clWhite
                                : b > a + QOZBRIGHTNESS_2 ? highlight
                                : b > a + QOZBRIGHTNESS_3 ? shadow
                                                          : clBlack;
            dc->SetPixels(x, y, tone);
        }
}

// Covers the whole of srcBmp; a null srcBmp does nothing.
void QOZBmpCreateMasks(TBitmap* srcBmp, TBitmap* Mask, TBitmap* NewImage, TColor MaskColor) {
    if (!srcBmp) return;
    QOZBmpCreateMasksExt(srcBmp->Canvas(), Rect(0, 0, srcBmp->Width(), srcBmp->Height()), Mask, NewImage, MaskColor);
}

void QOZBmpCreateMasksExt(TCanvas* srcCanvas, const TRect& srcRect, TBitmap* aMask, TBitmap* NewImage,
                          TColor MaskColor) {
    // Any null argument or empty area leaves both bitmaps unchanged.
    if (!aMask || !NewImage || !srcCanvas) return;
    const int w = srcRect.Width(), h = srcRect.Height();
    if (w <= 0 || h <= 0) return;
    const TRect all = Rect(0, 0, w, h);
    NewImage->SetSize(w, h);
    NewImage->Canvas()->CopyRect(all, srcCanvas, srcRect);
    // Given true colour before the copy: a mask bitmap used before is monochrome and would
    // flatten the colours that the key is compared with.
    aMask->SetPixelFormat(pf24bit);
    aMask->SetSize(w, h);
    aMask->Canvas()->CopyRect(all, srcCanvas, srcRect);
    aMask->Mask(TColor(ColorToRGB(MaskColor)));
    HDC idc = NewImage->Canvas()->Handle();
    // With black background and white text, the mask's white (key) pixels AND as black and its
    // black pixels as white, so NewImage loses exactly its key-coloured pixels.
    TMonoColors colors(idc, RGB(0, 0, 0), RGB(255, 255, 255));
    BitBlt(idc, 0, 0, w, h, aMask->Canvas()->Handle(), 0, 0, SRCAND);
}

TRect QOZBmpDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect, Word flags,
                    TColor TransColor, HPALETTE pal, TObject* Add) {
    TRect result;
    if (!aCanvas || aRect.IsEmpty()) return result;
    const int bw = srcRect.Width(), bh = srcRect.Height();
    const int aW = aRect.Width(), aH = aRect.Height();

    bool tile = false;
    int rows = 1, cols = 1;
    int x = aRect.Left, y = aRect.Top, w = bw, h = bh;
    // Centring: aW = 100, bw = 40 gives x = Left + 30; a source larger than aRect gets a negative
    // offset and starts before aRect.
    if (flags & DSF_CENTER) {
        x = aRect.Left + (aW - bw) / 2;
        y = aRect.Top + (aH - bh) / 2;
    }
    // Stretching overrides any centring: the placement starts at aRect's corner.
    if (flags & DSF_STRETCH) {
        SetStretchBltMode(aCanvas->Handle(), COLORONCOLOR);
        x = aRect.Left;
        y = aRect.Top;
        w = aW;
        h = aH;
        // A source without size has no proportions to keep: the placement gets no size.
        if ((flags & DSF_KEEPRATIO) == DSF_KEEPRATIO) {
            if (bw > 0 && bh > 0) {
                const TRect fit = QOZAffineRect(Rect(0, 0, bw, bh), Rect(0, 0, aW, aH));
                w = fit.Width();
                h = fit.Height();
            } else {
                w = h = 0;
            }
        } else if (flags & DSF_KEEPHEIGHT) {
            // Width stays aW. Example: aW = 100, bw = 40, bh = 30 gives h = round(100 / 40 × 30) =
            // 75.
            h = bw != 0 ? RoundHalfEven(double(aW) / bw * bh) : 0;
        } else if (flags & DSF_KEEPWIDTH) {
            w = bh != 0 ? RoundHalfEven(double(aH) / bh * bw) : 0;
        }
    }
    // Tiles are drawn at source size from aRect's corner, ignoring centring and stretching. The
    // extra row and column cover the remainder: aH = 100, bh = 30 gives 4 rows reaching 120
    // pixels, beyond aRect unless the caller clips.
    if (flags & DSF_TILE) {
        tile = true;
        if (bw != 0 && bh != 0) {
            rows = aH / bh + 1;
            cols = aW / bw + 1;
        }
    }
    result = (tile || w == 0 || h == 0) ? aRect : TRect(x, y, x + w, y + h);

    // A source without pixels leaves nothing to copy.
    if (bw <= 0 || bh <= 0) return result;
    HDC dc = aCanvas->Handle();
    // dynamic_cast gives null when Add is of another type. For DSF_BRUSHCOPY that ends the call; a
    // non-canvas Add with DSF_TRANSPARENCY_MASK falls through to the colour-key or plain path.
    auto* brushBitmap = (flags & DSF_BRUSHCOPY) ? dynamic_cast<TBitmap*>(Add) : nullptr;
    auto* maskCanvas = (flags & DSF_TRANSPARENCY_MASK) ? dynamic_cast<TCanvas*>(Add) : nullptr;
    if (flags & DSF_BRUSHCOPY) {
        if (!brushBitmap) return result;
    } else if (!srcCanvas) {
        return result;
    }

    // The colour-key path builds its mask once for all tiles.
    std::unique_ptr<TBitmap> keyMask, keyImage;
    // The mask and image are built at source size, which is why their blits below read from (0, 0)
    // with bw × bh.
    if (!brushBitmap && !maskCanvas && (flags & DSF_TRANSPARENCY) && TransColor != clNone) {
        keyMask = std::make_unique<TBitmap>();
        keyImage = std::make_unique<TBitmap>();
        // The image copy is true colour: it has no colour table to take pal.
        (void)pal;
        QOZBmpCreateMasksExt(srcCanvas, srcRect, keyMask.get(), keyImage.get(), TransColor);
    }

    auto drawAt = [&](int dx, int dy, int dw, int dh) {
        if (brushBitmap) {
            aCanvas->Brush()->SetColor(TransColor);
            // The bitmap's own TransparentColor is passed as the colour to replace, and the brush
            // just set to TransColor is the replacement; the area is srcRect of the bitmap.
            aCanvas->BrushCopy(Rect(dx, dy, dx + dw, dy + dh), brushBitmap, srcRect, brushBitmap->TransparentColor());
        } else if (maskCanvas) {
            // White mask pixels AND as white and keep the destination; black ones clear it. The OR
            // that follows then needs the source to be black wherever the mask is white, as
            // QOZBmpCreateMasksExt's image is.
            TMonoColors colors(dc, RGB(255, 255, 255), RGB(0, 0, 0));
            StretchBlt(dc, dx, dy, dw, dh, maskCanvas->Handle(), srcRect.Left, srcRect.Top, bw, bh, SRCAND);
            StretchBlt(dc, dx, dy, dw, dh, srcCanvas->Handle(), srcRect.Left, srcRect.Top, bw, bh, SRCPAINT);
        } else if (keyMask) {
            TMonoColors colors(dc, RGB(255, 255, 255), RGB(0, 0, 0));
            StretchBlt(dc, dx, dy, dw, dh, keyMask->Canvas()->Handle(), 0, 0, bw, bh, SRCAND);
            StretchBlt(dc, dx, dy, dw, dh, keyImage->Canvas()->Handle(), 0, 0, bw, bh, SRCPAINT);
        } else {
            // The plain path, stretched by CopyRect from the source area to dw × dh.
            aCanvas->CopyRect(Rect(dx, dy, dx + dw, dy + dh), srcCanvas,
                              Rect(srcRect.Left, srcRect.Top, srcRect.Left + bw, srcRect.Top + bh));
        }
    };

    if (tile) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) drawAt(aRect.Left + c * bw, aRect.Top + r * bh, bw, bh);
    } else if (w > 0 && h > 0) {
        drawAt(x, y, w, h);
    }
    return result;
}

// Maps the transparency record onto the flag-based overload; gtAlpha blends directly and returns
// aRect as given.
TRect QOZBmpDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect,
                    const TQOZGlyphTransp& ATransparency) {
    switch (ATransparency.Kind()) {
    case gtOpaque: return QOZBmpDrawExt(aCanvas, aRect, srcCanvas, srcRect, 0, clNone, nullptr, nullptr);
    case gtMask:
        return QOZBmpDrawExt(aCanvas, aRect, srcCanvas, srcRect, DSF_TRANSPARENCY_MASK, clNone, nullptr,
                             ATransparency.Mask());
    case gtColor:
        return QOZBmpDrawExt(aCanvas, aRect, srcCanvas, srcRect, DSF_TRANSPARENCY, ATransparency.Color(), nullptr,
                             nullptr);
    case gtAlpha: {
        BLENDFUNCTION blend;
        blend.BlendOp = AC_SRC_OVER;
        blend.BlendFlags = 0;
        blend.SourceConstantAlpha = 255;
        // AC_SRC_ALPHA with constant alpha 255 uses the source's per-pixel alpha, which AlphaBlend
        // expects premultiplied.
        blend.AlphaFormat = AC_SRC_ALPHA;
        if (aCanvas && srcCanvas)
            AlphaBlend(aCanvas->Handle(), aRect.Left, aRect.Top, aRect.Width(), aRect.Height(), srcCanvas->Handle(),
                       srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height(), blend);
        return aRect;
    }
    }
    // Reached only for a Kind outside the four cases.
    Assert(false, "Assertion failure");
    return TRect();
}

namespace {

// What QOZBmpDraw and QOZBmpClipDraw share: the pen-position guard and the palette.
bool PrepareBitmapDraw(TCanvas* aCanvas, TBitmap* aBitmap, Word flags, HPALETTE& pal) {
    // pal is null on every failing return and is set only when a palette was actually selected.
    pal = nullptr;
    if (!aCanvas || !aBitmap) return false;
    // A bitmap canvas whose pen stands at x = -1 is one being drawn on elsewhere; reading the
    // position gives the bitmap its device context.
    if (aBitmap->Canvas()->PenPos().X == -1) return false;
    if (PaletteWanted(flags)) {
        if (HPALETTE p = aBitmap->Palette()) {
            HDC dc = aCanvas->Handle();
            // FALSE selects the palette as a foreground palette before RealizePalette maps it into
            // the DC.
            SelectPalette(dc, p, FALSE);
            RealizePalette(dc);
            pal = p;
        }
    }
    return true;
}

} // namespace

TRect QOZBmpDraw(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Word flags, TColor TransColor) {
    HPALETTE pal = nullptr;
    if (!PrepareBitmapDraw(aCanvas, aBitmap, flags, pal)) return TRect();
    const TRect all = Rect(0, 0, aBitmap->Width(), aBitmap->Height());
    // The brush-copy path hands the bitmap over as Add with no source canvas.
    if (flags & DSF_BRUSHCOPY) return QOZBmpDrawExt(aCanvas, aRect, nullptr, all, flags, TransColor, nullptr, aBitmap);
    return QOZBmpDrawExt(aCanvas, aRect, aBitmap->Canvas(), all, flags, TransColor, pal, nullptr);
}

TRect QOZBmpClipDraw(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, Word flags, Integer pos,
                     TColor MaskColor) {
    HPALETTE pal = nullptr;
    // Same guard as QOZBmpDraw; a failing guard returns an empty rectangle without touching the
    // clip region.
    if (!PrepareBitmapDraw(aCanvas, aBitmap, flags, pal)) return TRect();
    const TRect all = Rect(0, 0, aBitmap->Width(), aBitmap->Height());
    if (flags & DSF_BRUSHCOPY) return QOZBmpClipDrawExt(aCanvas, aRect, nullptr, all, flags, pos, MaskColor, aBitmap);
    return QOZBmpClipDrawExt(aCanvas, aRect, aBitmap->Canvas(), all, flags, pos, MaskColor, nullptr);
}

TRect QOZBmpClipDrawExt(TCanvas* aCanvas, const TRect& aRect, TCanvas* srcCanvas, const TRect& srcRect, Word flags,
                        Integer pos, TColor MaskColor, TObject* Add) {
    // A null canvas returns an empty rectangle.
    if (!aCanvas) return TRect();
    HRGN rgn = nullptr;
    if (flags & DSF_CLIPRECT) {
        TRect clip = aRect;
        // pos packs the offset as two unsigned 16-bit halves: 0x00050003 moves the clip by (3, 5);
        // no offset can be negative.
        if (pos != 0) clip.Offset(Integer(Cardinal(pos) & 0xFFFF), Integer((Cardinal(pos) >> 16) & 0xFFFF));
        rgn = CreateRectRgn(clip.Left, clip.Top, clip.Right, clip.Bottom);
        // Any clip region the canvas had is replaced.
        SelectClipRgn(aCanvas->Handle(), rgn);
    }
    TRect result;
    try {
        result = QOZBmpDrawExt(aCanvas, aRect, srcCanvas, srcRect, flags, MaskColor, nullptr, Add);
    } catch (...) {
        // On an exception the clipping is removed and the exception rethrown, so the canvas is not
        // left clipped.
        if (rgn && DeleteObject(rgn)) SelectClipRgn(aCanvas->Handle(), nullptr);
        throw;
    }
    if (rgn && DeleteObject(rgn)) SelectClipRgn(aCanvas->Handle(), nullptr);
    return result;
}

// Paints the highlight copy one pixel down and right, then the shadow copy at (x, y) over it,
// giving the engraved look. The whole of DestBmp is first filled with SrcBmp's transparent colour.
void QOZBmpDrawDisabledState(TBitmap* DestBmp, TBitmap* SrcBmp, Integer x, Integer y) {
    if (!DestBmp || !SrcBmp || SrcBmp->Empty()) return;
    const int w = SrcBmp->Width(), h = SrcBmp->Height();
    // The monochrome copy is white where the glyph is black (the brush colour of the
    // conversion) and black elsewhere: the brush goes where the glyph's dark parts are.
    TBitmap mono;
    mono.Assign(SrcBmp);
    mono.Mask(clBlack);

    TCanvas* dest = DestBmp->Canvas();
    dest->Brush()->SetStyle(bsSolid);
    dest->Brush()->SetColor(TColor(SrcBmp->TransparentColor() & 0xFFFFFF));
    dest->FillRect(Rect(0, 0, DestBmp->Width(), DestBmp->Height()));

    HDC dc = dest->Handle();
    HDC mdc = mono.Canvas()->Handle();
    TMonoColors colors(dc, RGB(255, 255, 255), RGB(0, 0, 0));
    auto blitWith = [&](TColor brushColor, int dx, int dy) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(brushColor));
        HGDIOBJ old = SelectObject(dc, brush);
        // DSPDxax yields D xor ((D xor P) and S): the brush P where the monochrome source is white
        // (the glyph's black parts), the destination unchanged where it is black.
        BitBlt(dc, dx, dy, w, h, mdc, 0, 0, ROP_DSPDxax);
        SelectObject(dc, old);
        DeleteObject(brush);
    };
    blitWith(clBtnHighlight, x + 1, y + 1);
    blitWith(clBtnShadow, x, y);
}
