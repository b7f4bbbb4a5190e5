/*
 * Implements a bevel panel that may keep a background bitmap of its own, FBack, and serves it
 * through BackBitmap, BackDrawArea and BackMapPoint. CreateBack decides whether FBack exists: for
 * an opaque panel it is the image-list image tiled to the panel's size, and for a transparent
 * panel whose effect is passed on it is a snapshot of what lies behind. Loaded, GetChange,
 * BackUpdate and WM_SIZE rebuild it. While FBack is absent, every background call falls through to
 * the inherited behaviour.
 */
#include "controls/QOZCustomParentPanel.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZGraph.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <memory>

PUBLISHED(TQOZCustomParentPanel) {
    b.property(u"QuickDraw", &TQOZCustomParentPanel::QuickDraw, &TQOZCustomParentPanel::SetQuickDraw)
        .defaultValue(false);
    b.property(u"FDSupport", &TQOZCustomParentPanel::FDSupport, &TQOZCustomParentPanel::SetFDSupport)
        .defaultValue(false);
}

TQOZCustomParentPanel::TQOZCustomParentPanel(TComponent* AOwner) : TQOZCustomBevelPanel(AOwner) {}

TQOZCustomParentPanel::~TQOZCustomParentPanel() { FreeBack(); }

void TQOZCustomParentPanel::FreeBack() {
    delete FBack;
    FBack = nullptr;
}

// An unchanged value returns early, and during loading or design time no background refresh runs.
void TQOZCustomParentPanel::SetFDSupport(bool Value) {
    if (FFDSupport == Value) return;
    FFDSupport = Value;
    const TComponentState st = ComponentState();
    if (!st.Contains(csLoading) && !st.Contains(csDesigning)) BackUpdate();
}

void TQOZCustomParentPanel::CreateBack(bool Force) {
    const bool t = GetTransparent();
    TQOZBitmapEffectObject* fx = GetBackFX();
    const bool fxOn = fx && fx->Enabled();
    // Nothing of its own to show: opaque with no image, or transparent without an enabled effect
    // that is passed on. FNeedInvalidate is flagged.
    if ((IMLEmpty() && !t) || (t && (!fxOn || !BackFXPass()))) {
        FreeBack();
        FNeedInvalidate = true;
        return;
    }
    if (!FBack) FBack = new TBitmap();
    const TRect cr = ClientRect();
    // Unless forced, an existing bitmap is kept while the client rectangle fits strictly inside
    // it. For example, client 0,0,100,50 keeps a 101×51 bitmap but rebuilds a 100×50 one.
    if (!Force && cr.Left >= 0 && cr.Top >= 0 && cr.Right < FBack->Width() && cr.Bottom < FBack->Height()) return;
    FBack->SetSize(Width(), Height());
    Word flags = DSF_TILE;
    const bool autoRealize = QOZApplicationExists() && QOZApplication->Options().Contains(aoAutoRealizePalette);
    HDC screen = GetDC(nullptr);
    const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    // Palette realization is requested unless the application auto-realizes palettes and the
    // screen depth (bits per pixel times planes) is 8 or less.
    if (!(autoRealize && depth <= 8)) flags |= DSF_PALETTEREALIZE;
    if (!t) {
        QOZIMLClipDraw(FBack->Canvas(), TRect(0, 0, FBack->Width(), FBack->Height()), flags, 0, TColor(0), ImageList(),
                       ListIndex(), ImageIndex());
        return;
    }
    // Transparent with the effect passed on: keep the unprocessed background behind the panel.
    FreeBack();
    if (!BackBitmap()) return;
    auto tmp = std::make_unique<TBitmap>();
    // One pixel larger each way, so the strict fit test in a later non-forced call keeps it.
    tmp->SetSize(Width() + 1, Height() + 1);
    BackDrawArea(tmp->Canvas(), ClientRect(), TPoint(0, 0), 0);
    FBack = new TBitmap();
    FBack->Assign(tmp.get());
}

void TQOZCustomParentPanel::Loaded() {
    TQOZCustomBevelPanel::Loaded();
    CreateBack(true);
}

void TQOZCustomParentPanel::Notification(TComponent* AComponent, TOperation Operation) {
    // Taken before the inherited call so the comparison uses the image list as it was on entry.
    const bool wasList = Operation == opRemove && AComponent && AComponent == ImageList();
    TQOZCustomBevelPanel::Notification(AComponent, Operation);
    if (wasList) FNeedInvalidate = true;
}

void TQOZCustomParentPanel::GetChange(TObject* Sender) {
    const TComponentState st = ComponentState();
    // Change notices during loading, reading or destruction are ignored; Loaded rebuilds once with
    // force afterwards.
    if (st.Contains(csLoading) || st.Contains(csReading) || st.Contains(csDestroying)) return;
    CreateBack(true);
    if (Sender && Sender == Bevel()) Perform(CM_QOZBEVELCHANGED, 0, 0);
    Invalidate();
}

void TQOZCustomParentPanel::DoForwardBackFX() { GetChange(GetBackFX()); }

bool TQOZCustomParentPanel::CheckOptimized() { return FBack != nullptr || BackBitmapCheck(); }

void TQOZCustomParentPanel::FillControl() {
    // Copies from the own or inherited background when one is available; if there is none or the
    // copy fails, the base fill paints.
    if (CheckOptimized() && BackDrawArea(FCanvas.get(), ClientRect(), TPoint(0, 0), 0)) return;
    TQOZCustomControl::FillControl();
}

bool TQOZCustomParentPanel::GetEmpty() { return TQOZCustomBevelPanel::GetEmpty() && IMLEmpty(); }

void TQOZCustomParentPanel::GetIMLChange(TObject* Sender) {
    GetChange(Sender);
    BackUpdate();
}

HPALETTE TQOZCustomParentPanel::GetPalette() { return IMLEmpty() ? nullptr : QOZIMLPalette(ImageList(), ListIndex()); }

void TQOZCustomParentPanel::Paint() {
    if (ComponentState().Contains(csLoading)) return;
    FillControl();
    if (!GetEmpty()) Bevel()->PaintBevel(FCanvas.get(), ClientRect(), true);
    else if (ComponentState().Contains(csDesigning)) DrawDashedFrame();
}

bool TQOZCustomParentPanel::BackBitmapCheck() {
    // An opaque panel only has a background to give if it built one itself.
    if (!GetTransparent()) return FBack != nullptr;
    return TQOZCustomBevelPanel::BackBitmapCheck();
}

TBitmap* TQOZCustomParentPanel::BackBitmap() { return FBack ? FBack : TQOZCustomBevelPanel::BackBitmap(); }

TPoint TQOZCustomParentPanel::BackMapPoint(const TPoint& Pt) {
    // The own background is in the panel's own coordinates.
    return FBack ? Pt : TQOZCustomBevelPanel::BackMapPoint(Pt);
}

bool TQOZCustomParentPanel::BackDrawArea(TCanvas* Canvas, const TRect& Dest, const TPoint& SrcPt, Word Flags) {
    if (ComponentState().Contains(csLoading)) return false;
    if (!FBack) return TQOZCustomBevelPanel::BackDrawArea(Canvas, Dest, SrcPt, Flags);
    TRect dst, src;
    // A full-client request copies just the canvas clip rectangle at the same coordinates. Any
    // other request reads Dest shifted by SrcPt; for example, Dest 10,10,20,20 with SrcPt 5,0
    // reads 15,10,25,20.
    if (Dest == ClientRect()) {
        dst = Canvas->ClipRect();
        src = dst;
    } else {
        dst = Dest;
        src = Dest;
        src.Offset(SrcPt.X, SrcPt.Y);
    }
    // QuickDraw skips selecting and realizing the bitmap's palette.
    if (!FQuickDraw && FBack->Palette()) {
        SelectPalette(Canvas->Handle(), FBack->Palette(), FALSE);
        RealizePalette(Canvas->Handle());
    }
    Canvas->CopyRect(dst, FBack->Canvas(), src);
    return true;
}

void TQOZCustomParentPanel::BackUpdate() {
    // Rebuilds only when the effect is passed on, then the inherited update runs.
    if (BackFXPass()) CreateBack(true);
    TQOZCustomBevelPanel::BackUpdate();
}

void TQOZCustomParentPanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SIZE:
        // A resize rebuilds without forcing, so a bitmap that still covers the client area is
        // kept.
        if (!ComponentState().Contains(csLoading)) CreateBack(false);
        inherited::Dispatch(M);
        return;
    // Swallowed rather than passed to the inherited handler.
    case CM_QOZBACKCHANGED:
        return;
    default:
        inherited::Dispatch(M);
    }
}
