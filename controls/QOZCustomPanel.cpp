/*
 * Gives the panel style-aware colours and serves transparent children from its background bitmap.
 * Each themed colour comes from the active custom style only when UseVCLStyles holds and the
 * matching style element is set; otherwise the given colour passes through. BackDrawArea finds the
 * client area in the background bitmap through BackMapPoint and copies the requested part, either
 * raw or through the bitmap effect.
 */
#include "controls/QOZCustomPanel.h"

#include "graphics/QOZBitmapEffect.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"

#include <memory>

PUBLISHED(TQOZCustomPanel) {
    b.property(u"Locked", &TQOZCustomPanel::Locked, &TQOZCustomPanel::SetLocked).defaultValue(false);
}

TQOZCustomPanel::TQOZCustomPanel(TComponent* AOwner) : TQOZCustomControl(AOwner) {
    FControlStyle.Include(csAcceptsControls);
    FControlStyle.Include(csReplicatable);
}

bool TQOZCustomPanel::UseVCLStyles() { return VclIsCustomStyleActive() && UseThemeMode() == ttmPlatform; }

namespace {

// Falls back when there are no style services, the query fails or the style answers clNone.
TColor PanelElementColor(TElementColor Which, TColor Fallback) {
    TCustomStyleServices* s = VclStyleServices();
    if (!s) return Fallback;
    TColor c = clNone;
    if (!s->GetElementColor(s->GetElementDetails(tpPanelBackground), Which, c) || c == clNone) return Fallback;
    return c;
}

} // namespace

TColor TQOZCustomPanel::GetThemedBackgroundColor(TColor Color) {
    if (UseVCLStyles() && StyleElements().Contains(seClient)) return PanelElementColor(ecFillColor, Color);
    return Color;
}

TColor TQOZCustomPanel::GetThemedTextColor(TColor Color) {
    if (UseVCLStyles() && StyleElements().Contains(seFont)) return PanelElementColor(ecTextColor, Color);
    return Color;
}

TColor TQOZCustomPanel::GetThemedTextDisabledColor(TColor Color) {
    if (UseVCLStyles() && StyleElements().Contains(seFont)) {
        if (TCustomStyleServices* s = VclStyleServices()) {
            const TColor c = s->GetStyleFontColor(sfPanelTextDisabled);
            if (c != clNone) return c;
        }
    }
    return Color;
}

// The panel's own colour or the style's: a face controller's colour does not apply to panels.
TColor TQOZCustomPanel::GetBackColor() { return GetThemedBackgroundColor(Color()); }

bool TQOZCustomPanel::BackBitmapCheck() { return QOZBackBitmapCheck(this); }

TBitmap* TQOZCustomPanel::BackBitmap() {
    TBitmap* bmp = TQOZCustomControl::BackBitmap();
    if (bmp && BackBitmapCheck()) {
        TQOZBitmapEffectObject* fx = GetBackFX();
        // The effects work on 24-bit pixels only.
        if (fx && fx->Enabled()) bmp->SetPixelFormat(pf24bit);
    }
    return bmp;
}

TPoint TQOZCustomPanel::BackMapPoint(const TPoint& Pt) {
    // Without a usable background bitmap the point passes through unchanged; otherwise Width 104
    // with ClientWidth 100, for example, adds 2 to X.
    if (!BackBitmapCheck()) return Pt;
    TPoint r;
    QOZBackMapPoint(this, Pt, r);
    // A border of equal width on each side lies between the window's origin and the client's.
    r.X += (Width() - ClientWidth()) / 2;
    r.Y += (Height() - ClientHeight()) / 2;
    return r;
}

bool TQOZCustomPanel::BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) {
    bool result = TQOZCustomControl::BackDrawArea(Canvas, Dest, SrcPt, Flags);
    // While loading or destroying, or without a background bitmap, the base result stands;
    // otherwise r is the client area in bitmap coordinates and src is the requested part of it.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return result;
    TBitmap* back = BackBitmap();
    if (!back) return result;
    const TPoint m = BackMapPoint(TPoint(0, 0));
    const TRect r(m.X, m.Y, m.X + ClientWidth(), m.Y + ClientHeight());
    TRect src = Dest;
    src.Offset(SrcPt.X + r.Left, SrcPt.Y + r.Top);
    TQOZBitmapEffectObject* fx = GetBackFX();
    // With no enabled effect, or when the effect is passed on to the children, the raw background
    // is copied.
    if (!fx || !fx->Enabled() || BackFXPass()) {
        Canvas->CopyRect(Dest, back->Canvas(), src);
        return true;
    }
    // Effect output is read in client coordinates, so the bitmap offset is taken back out of src.
    src.Offset(-r.Left, -r.Top);
    if (fx->BufferValid() && fx->BufferBitmap()) {
        Canvas->CopyRect(Dest, fx->BufferBitmap()->Canvas(), src);
        return true;
    }
    // Without a valid buffer, the cut area is rendered into a 24-bit temporary that is freed on
    // return.
    auto tmp = std::make_unique<TBitmap>();
    tmp->SetPixelFormat(pf24bit);
    tmp->SetSize(r.Width() + 2, r.Height() + 2);
    back->SetPixelFormat(pf24bit);
    fx->DrawCutRect2(back, r, tmp.get(), tmp->Canvas()->ClipRect());
    Canvas->CopyRect(Dest, tmp->Canvas(), src);
    return true;
}

void TQOZCustomPanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SIZE:
        // Inherited first so the new size is in place; the effect buffer no longer matches it and
        // is dropped.
        inherited::Dispatch(M);
        if (TQOZBitmapEffectObject* fx = GetBackFX()) fx->DestroyBuffer();
        return;
    case WM_MOVE:
        inherited::Dispatch(M);
        if (CheckOptimized()) BackUpdate();
        return;
    default:
        inherited::Dispatch(M);
    }
}
