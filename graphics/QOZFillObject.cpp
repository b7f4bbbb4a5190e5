// Fill settings and the fill operation.
#include "graphics/QOZFillObject.h"

#include "core/QOZSysIn.h"
#include "graphics/QOZGraphBitmaps.h"
#include "graphics/QOZGraphUtils.h"
#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "win/WinGdi.h"

#include <memory>

PUBLISHED(TQOZShapeFill) {
    // TileMode defaults to tmTile. The fill object below redeclares Style with the default sfNone,
    // which its constructor sets.
    b.property(u"Bitmap", &TQOZShapeFill::Bitmap, &TQOZShapeFill::SetBitmap);
    b.property(u"Png", &TQOZShapeFill::Png, &TQOZShapeFill::SetPng);
    b.property(u"Gradient", &TQOZShapeFill::Gradient, &TQOZShapeFill::SetGradient);
    b.property(u"Style", &TQOZShapeFill::Style, &TQOZShapeFill::SetFillStyle).defaultValue(sfBrush);
    b.property(u"TileMode", &TQOZShapeFill::TileMode, &TQOZShapeFill::SetTileMode).defaultValue(tmTile);
}

PUBLISHED(TQOZFillObject) {
    b.property(u"AlphaLevel", &TQOZFillObject::AlphaLevel, &TQOZFillObject::SetAlphaLevel).defaultValue(255);
    b.property(u"Alignment", &TQOZFillObject::Alignment, &TQOZFillObject::SetAlignment).defaultValue(agTopLeft);
    b.property(u"Brush", &TQOZFillObject::Brush, &TQOZFillObject::SetBrush);
    b.property(u"OffsetX", &TQOZFillObject::OffsetX, &TQOZFillObject::SetOffsetX).defaultValue(0);
    b.property(u"OffsetY", &TQOZFillObject::OffsetY, &TQOZFillObject::SetOffsetY).defaultValue(0);
    b.property(u"Options", &TQOZFillObject::Options, &TQOZFillObject::SetOptions).defaultValue(QOZDefaultFillOptions);
    b.redeclare(u"Style").defaultValue(sfNone);
}

// ---------------------------------------------------------------------------------------------
TQOZShapeFill::TQOZShapeFill(TPersistent*) : TQOZObject(nullptr) {
    // Changes to the bitmap and gradient reach GetChange; the list bitmap and PNG have no handler,
    // so changing them directly reports no change.
    FPng = new TPngImage();
    FBitmap = new TBitmap();
    FBitmap->OnChange = TNotifyEvent(static_cast<TQOZObject*>(this), &TQOZObject::GetChange);
    FListBitmap = new TBitmap();
    FGradient = new TQOZGradient(nullptr);
    FGradient->SetOnChange(TNotifyEvent(static_cast<TQOZObject*>(this), &TQOZObject::GetChange));
}

TQOZShapeFill::~TQOZShapeFill() {
    // Handlers are detached before deletion so no change event reaches this object while it is
    // being destroyed.
    FBitmap->OnChange = TNotifyEvent();
    delete FBitmap;
    delete FPng;
    delete FListBitmap;
    FGradient->SetOnChange(TNotifyEvent());
    delete FGradient;
}

// These setters copy into the owned objects; the caller keeps Value.
void TQOZShapeFill::SetBitmap(TBitmap* Value) { FBitmap->Assign(Value); }
void TQOZShapeFill::SetPng(TPngImage* Value) { FPng->Assign(Value); }
void TQOZShapeFill::SetGradient(TQOZGradient* Value) { FGradient->Assign(Value); }
void TQOZShapeFill::SetListBitmap(TBitmap* Value) { FListBitmap->Assign(Value); }

void TQOZShapeFill::SetFillStyle(TQOZFillStyle Value) {
    // The setters report a change only when the value differs.
    if (FFillStyle == Value) return;
    FFillStyle = Value;
    Change();
}

void TQOZShapeFill::SetTileMode(TQOZTileMode Value) {
    if (FTileMode == Value) return;
    FTileMode = Value;
    Change();
}

TBitmap* TQOZShapeFill::CurrentBitmap() const {
    // Only the two bitmap styles have a current bitmap; every other style gets null.
    if (FFillStyle == sfBitmap) return FBitmap;
    if (FFillStyle == sfBitmapList) return FListBitmap;
    return nullptr;
}

bool TQOZShapeFill::Empty() const {
    switch (FFillStyle) {
    case sfNone: return true;
    case sfBitmap: return FBitmap->Empty();
    case sfBitmapList: return FListBitmap->Empty();
    // Gradient, brush, brush bitmap and PNG styles always count as non-empty here.
    default: return false;
    }
}

bool TQOZShapeFill::SizeDependent() const {
    switch (FFillStyle) {
    // A brush fill looks the same at any size, and so does a tiled bitmap. Other bitmap modes,
    // gradients and PNGs depend on the target size.
    case sfBrushBitmap:
    case sfBrush: return false;
    case sfBitmap:
    case sfBitmapList: return FTileMode != tmTile;
    default: return true;
    }
}

HPALETTE TQOZShapeFill::Palette() const {
    switch (FFillStyle) {
    case sfBrushBitmap:
    // A brush-bitmap fill uses FBitmap's palette, the same as sfBitmap.
    case sfBitmap: return FBitmap->Palette();
    case sfBitmapList: return FListBitmap->Palette();
    case sfGradient: return FGradient->GetPalette();
    default: return nullptr;
    }
}

void TQOZShapeFill::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZShapeFill*>(Source)) {
        // The copy runs under one update. On an exception the update ends without a change report
        // and the exception propagates. The PNG is not copied.
        BeginUpdate();
        try {
            FBitmap->Assign(src->FBitmap);
            FListBitmap->Assign(src->FListBitmap);
            FGradient->Assign(src->FGradient);
            FFillStyle = src->FFillStyle;
            FTileMode = src->FTileMode;
        } catch (...) {
            EndUpdate(false);
            throw;
        }
        EndUpdate(true);
        return;
    }
    inherited::Assign(Source);
}

String TQOZShapeFill::GetSetStr() {
    String name = GetEnumName(QozEnumInfo(static_cast<TQOZFillStyle*>(nullptr)), FFillStyle);
    // Drops the first two characters of the enum name, so sfGradient becomes "(Gradient)"; a name
    // of two characters or fewer is kept whole.
    return u"(" + (name.size() > 2 ? name.substr(2) : name) + u")";
}

// ---------------------------------------------------------------------------------------------
TQOZFillObject::TQOZFillObject(TPersistent* AOwner) : TQOZShapeFill(AOwner) {
    FBrush = new TBrush();
    FOptions = QOZDefaultFillOptions;
    FAlphaLevel = 255;
    // Defaults are set inside an update that ends without reporting, so construction raises no
    // change. The brush handler is attached only afterwards.
    BeginUpdate();
    SetFillStyle(sfNone);
    SetAlignment(agTopLeft);
    EndUpdate(false);
    FBrush->OnChange = TNotifyEvent(static_cast<TQOZObject*>(this), &TQOZObject::GetChange);
}

TQOZFillObject::~TQOZFillObject() {
    FBrush->OnChange = TNotifyEvent();
    delete FBrush;
}

// Alignment and offsets only show on an unscaled bitmap.
void TQOZFillObject::SetAlignment(TQOZAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // For example, a tiled or stretched bitmap reports nothing here.
    if ((FFillStyle == sfBitmap || FFillStyle == sfBitmapList) && FTileMode == tmNone) Change();
}

void TQOZFillObject::SetInteger(int Index, Integer Value) {
    // Index 0 selects OffsetX and 1 selects OffsetY; any other index is ignored.
    Integer* field = Index == 0 ? &FOffsetX : Index == 1 ? &FOffsetY : nullptr;
    if (!field || *field == Value) return;
    *field = Value;
    if ((FFillStyle == sfBitmap || FFillStyle == sfBitmapList) && FTileMode == tmNone) Change();
}

void TQOZFillObject::SetAlphaLevel(Byte Value) {
    if (FAlphaLevel == Value) return;
    FAlphaLevel = Value;
    Change();
}

void TQOZFillObject::SetOptions(TQOZFillOptions Value) {
    if (FOptions == Value) return;
    FOptions = Value;
    Change();
}

void TQOZFillObject::SetBrush(TBrush* Value) { FBrush->Assign(Value); }

bool TQOZFillObject::Transparent() const {
    switch (FFillStyle) {
    case sfNone: return true;
    // Transparent means parts of R may stay unpainted: no fill, a non-solid brush, or a bitmap
    // that is unscaled or centred. With foFillInner set, the background is painted first.
    case sfBrush: return FBrush->Style() != bsSolid && !FOptions.Contains(foFillInner);
    case sfBitmap:
    case sfBitmapList: return (FTileMode == tmNone || FTileMode == tmCenter) && !FOptions.Contains(foFillInner);
    default: return false;
    }
}

void TQOZFillObject::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZFillObject*>(Source)) {
        // Placement, offsets, opacity and the PNG image belong to the target.
        BeginUpdate();
        try {
            FBrush->Assign(src->FBrush);
            FOptions = src->FOptions;
            FBitmap->Assign(src->FBitmap);
            FListBitmap->Assign(src->FListBitmap);
            FGradient->Assign(src->FGradient);
            // Style and tile mode go through their setters; their change reports are held until
            // EndUpdate.
            SetFillStyle(src->FFillStyle);
            SetTileMode(src->FTileMode);
        } catch (...) {
            EndUpdate(false);
            throw;
        }
        EndUpdate(true);
        return;
    }
    inherited::Assign(Source);
}

void TQOZFillObject::FillInner(TCanvas* target, const TRect& R, TColor orgC) {
    // Paints R solid with orgC only when foFillInner is set; the bitmap modes that may not cover R
    // call it first.
    if (!FOptions.Contains(foFillInner)) return;
    target->Brush()->SetStyle(bsSolid);
    target->Brush()->SetColor(orgC);
    target->FillRect(R);
}

bool TQOZFillObject::FillTarget(TCanvas* target, const TRect& R, TColor orgC) {
    // Returns whether the style drew anything; false for sfNone and for an empty bitmap.
    switch (FFillStyle) {
    case sfNone: return false;
    case sfBrushBitmap: {
        // pattern is declared outside the if so it outlives the FillRect that uses it.
        std::unique_ptr<TBitmap> pattern;
        if (!FBitmap->Empty()) {
            if (QOZSIWindowsNT) {
                target->Brush()->SetBitmap(FBitmap);
            } else {
                // Off NT the brush gets an 8x8 copy of the bitmap's top-left corner instead of the
                // whole bitmap.
                pattern = std::make_unique<TBitmap>(8, 8);
                pattern->Canvas()->CopyRect(TRect(0, 0, 8, 8), FBitmap->Canvas(), TRect(0, 0, 8, 8));
                target->Brush()->SetBitmap(pattern.get());
            }
        }
        // The brush bitmap is cleared after the fill on both paths, so the canvas keeps no pointer
        // to FBitmap or to the temporary pattern.
        try {
            target->FillRect(R);
        } catch (...) {
            target->Brush()->SetBitmap(nullptr);
            throw;
        }
        target->Brush()->SetBitmap(nullptr);
        return true;
    }
    case sfBrush:
        target->Brush()->Assign(FBrush);
        target->Pen()->SetColor(orgC);
        // With a non-solid brush, the device context's background colour becomes orgC, which fills
        // the gaps of a hatched pattern.
        if (FBrush->Style() != bsSolid) SetBkColor(target->Handle(), ColorToRGB(orgC));
        target->FillRect(R);
        return true;
    case sfBitmap:
    case sfBitmapList: {
        TBitmap* src = FFillStyle == sfBitmap ? FBitmap : FListBitmap;
        if (src->Empty()) {
            FillInner(target, R, orgC);
            return false;
        }
        // foQuickDraw skips palette realization.
        const Word flags = FOptions.Contains(foQuickDraw) ? 0 : DSF_PALETTEREALIZE;
        switch (FTileMode) {
        case tmNone: {
            FillInner(target, R, orgC);
            // The bitmap's own-size rect is aligned inside R and then moved by the offsets;
            // offsets of 2 and -3 move it 2 right and 3 up.
            TRect d = QOZAlignRect(FAlignment, TRect(0, 0, src->Width(), src->Height()), R);
            d.Offset(FOffsetX, FOffsetY);
            QOZBmpDraw(target, d, src, flags, 0);
            break;
        }
        case tmCenter:
            FillInner(target, R, orgC);
            QOZBmpDraw(target, R, src, flags | DSF_CENTER, 0);
            break;
        case tmStretch: QOZBmpDraw(target, R, src, flags | DSF_STRETCH, 0); break;
        case tmTile: QOZBmpDraw(target, R, src, flags | DSF_TILE, 0); break;
        case tmVerticalTile:
        case tmHorizontalTile: {
            // The image spans one side of R and repeats along the other.
            const bool vert = FTileMode == tmVerticalTile;
            // For example, a vertical tile over an R 100 wide with a 20x30 image makes a 100x30
            // strip. The image is stretched into it once and the strip is tiled down R. A zero or
            // negative size skips drawing but still returns true.
            const int w = vert ? R.Width() : src->Width();
            const int h = vert ? src->Height() : R.Height();
            if (w <= 0 || h <= 0) break;
            TBitmap strip(w, h);
            QOZBmpDraw(strip.Canvas(), TRect(0, 0, w, h), src, DSF_STRETCH, 0);
            QOZBmpDraw(target, R, &strip, flags | DSF_TILE, 0);
            break;
        }
        }
        return true;
    }
    case sfGradient: {
        // foGrUseBitmap asks the gradient painter for an offscreen bitmap, and the gradient's own
        // setting decides palette realization.
        Word flags = FOptions.Contains(foGrUseBitmap) ? DSF_USEOFFSCREENBITMAP : 0;
        if (FGradient->PaletteRealize()) flags |= DSF_PALETTEREALIZE;
        QOZGradientPaintExt(target, R, FGradient->Style(), FGradient->ColorList(), FGradient->GetPalette(), flags, 0);
        return true;
    }
    case sfPng:
        // The PNG is drawn only for tmNone and tmStretch, in both cases stretched to R. Other tile
        // modes draw nothing but still return true.
        if (FTileMode == tmNone || FTileMode == tmStretch) target->StretchDraw(R, FPng);
        return true;
    }
    return false;
}

bool TQOZFillObject::FillCanvas(TCanvas* aCanvas, const TRect& aRect, TColor orgC) {
    std::unique_ptr<TBitmap> temp;
    TCanvas* target = aCanvas;
    TRect R = aRect;
    // Below full opacity with a non-empty rect, the fill goes into an offscreen bitmap of aRect's
    // size at the origin. It is then blended onto aCanvas at AlphaLevel. At full opacity or with
    // an empty rect the fill draws directly.
    if (FAlphaLevel != 255 && aRect.Width() > 0 && aRect.Height() > 0) {
        temp = std::make_unique<TBitmap>(aRect.Width(), aRect.Height());
        target = temp->Canvas();
        R = TRect(0, 0, aRect.Width(), aRect.Height());
    }
    const bool result = FillTarget(target, R, orgC);
    // The blend happens only when FillTarget drew something.
    if (result && temp) QOZAlphaCopyRect(aCanvas->Handle(), aRect, target->Handle(), R, FAlphaLevel, true);
    return result;
}

bool TQOZFillObject::ClipFill(TCanvas* aCanvas, const TRect& aRect, TColor orgC, Integer pos) {
    // The offscreen-bitmap gradient is filled without any clip region.
    if (FFillStyle == sfGradient && FOptions.Contains(foGrUseBitmap)) return FillCanvas(aCanvas, aRect, orgC);
    TRect r = aRect;
    // pos packs an unsigned offset, X in the low 16 bits and Y in the high 16 bits; pos 0x00050003
    // moves the clip rect 3 right and 5 down. Only the clip moves; the fill still uses aRect.
    if (pos != 0) r.Offset(Integer(Word(Cardinal(pos) & 0xFFFF)), Integer(Word(Cardinal(pos) >> 16)));
    HRGN rgn = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    HDC dc = aCanvas->Handle();
    SelectClipRgn(dc, rgn);
    bool result = false;
    try {
        result = FillCanvas(aCanvas, aRect, orgC);
    } catch (...) {
        // SelectClipRgn copies the region, so it is deleted right away and the clip is cleared on
        // both the error and the normal path.
        DeleteObject(rgn);
        SelectClipRgn(dc, nullptr);
        throw;
    }
    DeleteObject(rgn);
    SelectClipRgn(dc, nullptr);
    return result;
}
