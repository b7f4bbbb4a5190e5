// The multi-state glyph of buttons.
#include "graphics/QOZGlyph.h"

#include "graphics/QOZCaption.h"
#include "graphics/QOZGraphBitmaps.h"
#include "graphics/QOZGraphUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

IMPLEMENT_CLASS(TQOZGlyph)

using QOZButtonBase::bsDown;
using QOZButtonBase::bsUp;

// Every change report from the glyph bitmap goes through GlyphChanged. The master is a separate
// bitmap, so an owner-supplied image never overwrites the glyph.
TQOZGlyph::TQOZGlyph() {
    FGlyph = new TBitmap();
    FGlyph->OnChange = TNotifyEvent(this, &TQOZGlyph::GlyphChanged);
    FMaster = new TBitmap();
}

// The handler is detached before the glyph bitmap is freed, so no change report from it can reach
// this object while it is being destroyed.
TQOZGlyph::~TQOZGlyph() {
    ClearCache();
    FGlyph->OnChange = TNotifyEvent();
    delete FGlyph;
    delete FMaster;
}

void TQOZGlyph::SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }

void TQOZGlyph::SetNumGlyphs(TQOZNumGlyphs Value) {
    // Out-of-range counts are pulled into 1..5: 0 becomes 1 and 7 becomes 5. Changed(false) keeps
    // the count given here instead of guessing it from the image size.
    const TQOZNumGlyphs v = std::clamp<TQOZNumGlyphs>(Value, 1, 5);
    if (v == FNumGlyphs) return;
    FNumGlyphs = v;
    Changed(false);
}

void TQOZGlyph::SetStyle(TQOZGlyphStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed(false);
}

void TQOZGlyph::GlyphChanged(TObject*) { Changed(true); }

// The master is rebuilt before the guess, which reads its size. The cache is emptied after both,
// because every cached bitmap was cut from the old master with the old count and style.
void TQOZGlyph::Changed(bool AGuessGlyphNum) {
    UpdateMaster();
    if (AGuessGlyphNum) GuessGlyphNumber();
    ClearCache();
    if (OnChange) OnChange(this);
}

// The handler receives an emptied master. Unless it sets handled, the master becomes a copy of the
// glyph with its alpha format marked as defined.
void TQOZGlyph::UpdateMaster() {
    bool handled = false;
    if (OnGetBitmap) {
        FMaster->Assign(nullptr);
        OnGetBitmap(this, FMaster, handled);
    }
    if (!handled) {
        FMaster->Assign(FGlyph);
        FMaster->SetAlphaFormat(afDefined);
    }
}

// A strip of square images counts itself; any other shape is one image.
void TQOZGlyph::GuessGlyphNumber() {
    // Worked: 64x16 gives 4 images. 96x16 would give 6, over the limit, and 20x16 leaves a
    // remainder, so both stay at 1.
    FNumGlyphs = 1;
    if (FMaster->Empty()) return;
    const int w = FMaster->Width(), h = FMaster->Height();
    if (w % h == 0 && w / h >= 1 && w / h <= 5) FNumGlyphs = TQOZNumGlyphs(w / h);
}

void TQOZGlyph::ClearCache() {
    for (TBitmap*& b : FCache) {
        delete b;
        b = nullptr;
    }
}

// A disabled-down press always shares the disabled-up slot. Any other state past the strip falls
// back: the standard style to up, the explorer style to down for an open drop-down and to
// mouse-over otherwise. An empty master yields null and fills no slot.
TBitmap* TQOZGlyph::GetCachedBitmap(TQOZButtonState State) {
    TQOZButtonState s = State;
    if (s == bsDisabledDown) {
        s = bsDisabledUp;
    } else if (s != bsDisabledUp && Byte(s) >= FNumGlyphs) {
        if (FStyle == gsStandard) s = bsUp;
        else s = s == bsDropDownOpen ? bsDown : bsMouseOver;
    }
    if (FMaster->Empty()) return nullptr;
    if (!FCache[s]) FCache[s] = CreateBitmap(s);
    return FCache[s];
}

void TQOZGlyph::GetStateBitmap(TQOZButtonState State, TBitmap* Target) {
    if (TBitmap* b = GetCachedBitmap(State)) Target->Assign(b);
}

TBitmap* TQOZGlyph::CreateBitmap(TQOZButtonState State) {
    Assert(!FMaster->Empty(), "QOZGlyph: empty master");
    const int w = FMaster->Width() / FNumGlyphs, h = FMaster->Height();
    // A state reads its own strip image, except the explorer up state, which is always derived.
    // Worked: a 64x16 master with 4 images gives w = 16, so the state with ordinal 2 copies
    // columns 32..48.
    const bool useIndex = Byte(State) < FNumGlyphs && !(FStyle == gsExplorer && State == bsUp);
    auto result = std::make_unique<TBitmap>();
    const TRect src = useIndex ? TRect(State * w, 0, (State + 1) * w, h) : TRect(0, 0, w, h);
    const TRect dst(0, 0, w, h);
    // Strip images, and first images that carry partial transparency, are copied unchanged; a
    // custom pixel format becomes 24-bit.
    if (useIndex || FMaster->SupportsPartialTransparency()) {
        result->SetPixelFormat(FMaster->PixelFormat() == pfCustom ? pf24bit : FMaster->PixelFormat());
        result->SetSize(w, h);
        result->SetAlphaFormat(FMaster->AlphaFormat());
        result->SetTransparentColor(FMaster->TransparentColor());
        if (FMaster->PixelFormat() == pf32bit) {
            // Straight pixel copy: the alpha bytes must survive.
            for (int y = 0; y < h; ++y)
                std::memcpy(result->ScanLine(y), static_cast<const Byte*>(FMaster->ScanLine(y)) + std::size_t(src.Left) * 4,
                            std::size_t(w) * 4);
        } else {
            result->Canvas()->CopyRect(dst, FMaster->Canvas(), src);
        }
        return result.release();
    }
    // Derived looks start from the first image.
    TBitmap first;
    first.SetPixelFormat(FMaster->PixelFormat() == pfCustom ? pf24bit : FMaster->PixelFormat());
    first.SetSize(w, h);
    first.Canvas()->CopyRect(dst, FMaster->Canvas(), src);
    first.SetTransparentColor(FMaster->TransparentColor());
    // Explorer up becomes a grayscale of the first image and both disabled states get the disabled
    // drawing. Mouse-over, option-set and down reuse the first image, and any other state gets a
    // blank w by h bitmap.
    switch (State) {
    case bsUp:
        QOZBmpCreateGrayscale(result.get(), &first);
        result->SetTransparentMode(tmAuto);
        break;
    case bsDisabledUp:
    case bsDisabledDown:
        result->SetSize(w, h);
        QOZBmpDrawDisabledState(result.get(), &first, 0, 0);
        result->SetTransparentMode(tmAuto);
        break;
    case bsMouseOver:
    case bsOptionSet:
    case bsDown: result->Assign(&first); break;
    default: result->SetSize(w, h); break;
    }
    return result.release();
}

void TQOZGlyph::DrawButtonGlyphAndText(TCanvas* Canvas, const String& Text, TQOZ3DCaption* Caption, const TRect& R,
                                       TQOZButtonState State, TQOZGlyphTextLayout* Layout, TQOZDrawTextStyles Flags,
                                       bool MultiLine, Integer BiDiFlags) {
    // Transparency follows the bitmap: alpha when it supports partial transparency, with its
    // format left untouched; otherwise its transparent colour; otherwise opaque.
    TBitmap* bmp = GetCachedBitmap(State);
    TQOZGlyphTransp transp = TQOZGlyphTransp::Default();
    TCanvas* glyphCanvas = nullptr;
    if (bmp) {
        FDrawnRect = TRect(0, 0, bmp->Width(), bmp->Height());
        const bool ok = transp.TrySetAlpha(bmp, afIgnored) || transp.TrySetColor(bmp);
        transp.Init(ok, gtOpaque);
        glyphCanvas = bmp->Canvas();
    } else {
        FDrawnRect = TRect(0, 0, 0, 0);
    }
    TQOZWhereRect where = QOZDrawTextAndGlyphExt(Canvas, Text, Caption, R, glyphCanvas, FDrawnRect, Layout, MultiLine,
                                                 true, transp, Flags, BiDiFlags);
    FGlyphRect = where.GlyphRect;
    FTextRect = where.TextRect;
}

void TQOZGlyph::CalcGlyphAndTextRect(TCanvas* Canvas, const String& Text, TQOZ3DCaption* Caption, const TRect& R,
                                     TQOZButtonState State, TQOZGlyphTextLayout* Layout, TQOZDrawTextStyles Flags,
                                     bool MultiLine, Integer BiDiFlags, TRect& Out) {
    // The same layout with dtCalculate added and opaque transparency, returning the whole
    // rectangle; the glyph and text rectangles keep their values from the last draw.
    TBitmap* bmp = GetCachedBitmap(State);
    FDrawnRect = bmp ? TRect(0, 0, bmp->Width(), bmp->Height()) : TRect(0, 0, 0, 0);
    TQOZDrawTextStyles flags = Flags;
    flags.Include(dtCalculate);
    TQOZWhereRect where = QOZDrawTextAndGlyphExt(Canvas, Text, Caption, R, bmp ? bmp->Canvas() : nullptr, FDrawnRect,
                                                 Layout, MultiLine, true, TQOZGlyphTransp::Default(), flags, BiDiFlags);
    Out = where.CompleteRect;
}
