/*
 * Decides how a glyph bitmap is made transparent: by alpha when the bitmap can hold partial
 * transparency, by its transparent colour otherwise, and by a fixed default when no attempt
 * succeeded.
 */
#include "graphics/QOZGraph.h"

void TQOZGlyphTransp::Init(bool AlreadyInited, TQOZGlyphTranspKind ADefault) {
    if (AlreadyInited) return;
    switch (ADefault) {
    case gtOpaque: *this = Opaque(); break;
    case gtAlpha: *this = Alpha(); break;
    default: Assert(false, "Assertion failure");
    }
}

void TQOZGlyphTransp::DefineAlpha(TBitmap* B, TAlphaFormat AAlphaFormat) {
    // The caller is still preparing the glyph: a change report now would repaint half a state.
    TNotifyEvent saved = B->OnChange;
    B->OnChange = TNotifyEvent();
    try {
        B->SetAlphaFormat(AAlphaFormat);
    } catch (...) {
        B->OnChange = saved;
        throw;
    }
    B->OnChange = saved;
}

// Passing afIgnored leaves the alpha format as it is; otherwise a 32-bit bitmap gets the requested
// format first, so that the check below sees it.
bool TQOZGlyphTransp::TrySetAlpha(TBitmap* B, TAlphaFormat ADefineAlphaFormat) {
    if (!B) return false;
    if (B->PixelFormat() == pf32bit && ADefineAlphaFormat != afIgnored) DefineAlpha(B, ADefineAlphaFormat);
    if (!B->SupportsPartialTransparency()) return false;
    *this = Alpha();
    return true;
}

// clNone means the bitmap names no transparent colour, so the record stays unchanged.
bool TQOZGlyphTransp::TrySetColor(TBitmap* ATranspColorSource) {
    if (!ATranspColorSource) return false;
    const TColor c = ATranspColorSource->TransparentColor();
    if (c == clNone) return false;
    *this = {gtColor, nullptr, c};
    return true;
}
