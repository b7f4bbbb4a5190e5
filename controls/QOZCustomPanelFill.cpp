/*
 * Adds a fill, an effect caption and a bevel to the panel, painted over a cached back bitmap. The
 * panel owns the fill and caption objects, and they report their changes to GetChange. GetChange
 * rebuilds the cache through CreateBack, repaints and refreshes the background chain. Enabled,
 * text, font and image-list changes are routed there as well. Paint fills the control, draws the
 * bevel and then draws the caption inside the rect the bevel leaves.
 */
#include "controls/QOZCustomPanelFill.h"

#include "core/QOZUtils.h"
#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZGraphUtils.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>

PUBLISHED(TQOZCustomPanelFill) {
    b.property(u"Alignment", &TQOZCustomPanelFill::Alignment, &TQOZCustomPanelFill::SetAlignment).defaultValue(agCenter);
    b.property(u"FontFX", &TQOZCustomPanelFill::FontFX, &TQOZCustomPanelFill::SetFontFX);
    b.property(u"FillObject", &TQOZCustomPanelFill::FillObject, &TQOZCustomPanelFill::SetFillObject);
    b.property(u"TransparentBorder", &TQOZCustomPanelFill::TransparentBorder, &TQOZCustomPanelFill::SetTransparentBorder)
        .defaultValue(false);
}

TQOZCustomPanelFill::TQOZCustomPanelFill(TComponent* AOwner) : TQOZCustomParentPanel(AOwner) {
    FControlStyle.Include(csSetCaption);
    FFontFx = new TQOZFxCaption(this);
    FFontFx->SetOnChange(TNotifyEvent(this, &TQOZCustomPanelFill::GetChange));
    FFillObject = new TQOZFillObject(this);
    FFillObject->SetOnChange(TNotifyEvent(this, &TQOZCustomPanelFill::GetChange));
}

TQOZCustomPanelFill::~TQOZCustomPanelFill() {
    // The handlers are cleared first, so changes reported while the objects are freed do not reach
    // GetChange.
    FFontFx->SetOnChange(TNotifyEvent());
    FFillObject->SetOnChange(TNotifyEvent());
    delete FFontFx;
    FFontFx = nullptr;
    delete FFillObject;
    FFillObject = nullptr;
}

void TQOZCustomPanelFill::SetAlignment(TQOZAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}

// Both setters copy into the owned objects, so the panel never takes ownership of Value.
void TQOZCustomPanelFill::SetFontFX(TQOZFxCaption* Value) { FFontFx->Assign(Value); }

void TQOZCustomPanelFill::SetFillObject(TQOZFillObject* Value) { FFillObject->Assign(Value); }

void TQOZCustomPanelFill::SetTransparentBorder(bool Value) {
    if (FTransparentBorder == Value) return;
    FTransparentBorder = Value;
    Invalidate();
}

TQOZFillObject* TQOZCustomPanelFill::GetFillObject() {
    if (TQOZFillObject* fc = TQOZCustomParentPanel::GetFillObject()) return fc;
    return FFillObject;
}

TQOZ3DCaption* TQOZCustomPanelFill::GetFont3D() {
    if (TQOZ3DCaption* fc = TQOZCustomParentPanel::GetFont3D()) return fc;
    return FFontFx;
}

bool TQOZCustomPanelFill::GetEmpty() {
    // The panel is empty only when the base says so, the caption is blank and the fill reports
    // empty; Paint then skips the bevel and the caption.
    return TQOZCustomParentPanel::GetEmpty() && Caption().empty() && GetFillObject()->Empty();
}

HPALETTE TQOZCustomPanelFill::GetPalette() { return FFillObject ? FFillObject->Palette() : nullptr; }

void TQOZCustomPanelFill::GetIMLChange(TObject*) {
    // The chosen image-list item becomes the fill's list bitmap, or the list bitmap is cleared
    // when the list has nothing to give; the change then takes the fill's path in GetChange.
    if (IMLEmpty()) {
        FFillObject->SetListBitmap(nullptr);
    } else {
        auto bmp = std::make_unique<TBitmap>();
        QOZIMLItemBitmap(ImageList(), ListIndex(), ImageIndex(), bmp.get(), clNone);
        FFillObject->SetListBitmap(bmp.get());
    }
    GetChange(FFillObject);
}

void TQOZCustomPanelFill::CreateBack(bool Force) {
    if (!HandleAllocated()) return;
    const bool t = GetTransparent();
    TQOZBitmapEffectObject* fx = GetBackFX();
    const bool fxOn = fx && fx->Enabled();
    TQOZFillObject* fill = GetFillObject();
    // No cache is kept for an empty opaque fill, nor for a transparent panel unless an enabled
    // effect is passed on; FNeedInvalidate records the drop.
    if ((fill->Empty() && !t) || (t && (!fxOn || !BackFXPass()))) {
        FreeBack();
        FNeedInvalidate = true;
        return;
    }
    if (!FBack) FBack = new TBitmap();
    const TRect cr = ClientRect();
    // When not forced, a non-gradient cache is reused while the client rect lies inside it;
    // gradients depend on the size and are redrawn.
    if (!Force && fill->Style() != sfGradient && cr.Left >= 0 && cr.Top >= 0 && cr.Right < FBack->Width() &&
        cr.Bottom < FBack->Height())
        return;
    FBack->SetSize(Width(), Height());
    // A transparent panel that passes its effect caches its own raw background area instead of its
    // fill.
    if (t && BackFXPass()) {
        FreeBack();
        if (!BackBitmap()) return;
        auto tmp = std::make_unique<TBitmap>();
        tmp->SetSize(Width() + 1, Height() + 1);
        BackDrawArea(tmp->Canvas(), ClientRect(), TPoint(0, 0), 0);
        FBack = new TBitmap();
        FBack->Assign(tmp.get());
    } else {
        fill->FillCanvas(FBack->Canvas(), TRect(0, 0, FBack->Width(), FBack->Height()), Color());
    }
    FBack->SetPixelFormat(pf24bit);
    if (fx) fx->Draw(FBack);
}

void TQOZCustomPanelFill::Loaded() {
    TQOZCustomParentPanel::Loaded();
    // At design time an optimized panel refreshes the background chain once loading ends, and a
    // passed effect is forwarded then.
    if (ComponentState().Contains(csDesigning) && CheckOptimized()) BackUpdate();
    if (BackFXPass()) DoForwardBackFX();
}

void TQOZCustomPanelFill::GetChange(TObject* Sender) {
    if (IsUpdating()) return;
    // A caption-effect change only resets the canvas font and refreshes the background; the cache
    // is not rebuilt.
    if (Sender && Sender == FFontFx) {
        FCanvas->SetFont(GetFont());
        // Only outline fonts rotate: a raster font would ignore the angle.
        if (FFontFx->Angle() != 0 && !QOZIsTrueTypeFontCheck(FCanvas.get())) Font()->SetName(u"Arial");
        BackUpdate();
        return;
    }
    const TComponentState st = ComponentState();
    // Other changes rebuild the cache, except while streaming or destroying; a bevel change is
    // announced to the panel and its children instead of invalidating.
    if (st.Contains(csLoading) || st.Contains(csReading) || st.Contains(csDestroying)) return;
    CreateBack(true);
    if (Sender && Sender == Bevel()) {
        Perform(CM_QOZBEVELCHANGED, 0, 0);
        NotifyControls(CM_COLORCHANGED);
        return;
    }
    Invalidate();
    if (Sender && (Sender == FFillObject || Sender == GetBackFX())) BackUpdate();
}

void TQOZCustomPanelFill::Paint() {
    if (ComponentState().Contains(csLoading)) return;
    if (Owner() && Owner()->Is<TCustomForm>() && !Showing()) return;
    FillControl();
    if (!GetEmpty()) {
        TRect r = ClientRect();
        TQOZBevel* fcBevel = TQOZCustomControl::GetBevel();
        // The bevel is drawn unless the panel is flat and not entered, and always when the face
        // controller supplies one; its returned rect frames the caption.
        if (!Flat() || Entered() || fcBevel) r = GetBevel()->PaintBevel(FCanvas.get(), ClientRect(), FTransparentBorder);
        DrawCaption(r, FAlignment);
    } else if (ComponentState().Contains(csDesigning)) {
        DrawDashedFrame();
    }
}

void TQOZCustomPanelFill::DrawCaption(const TRect& Rect, TQOZAlignment Align) {
    static constexpr Cardinal kAlignFlags[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    TCanvas* c = FCanvas.get();
    c->Brush()->SetStyle(bsClear);
    c->Brush()->SetColor(Color());
    c->SetFont(GetFont());
    Cardinal flags = Cardinal(DrawTextBiDiModeFlags(0));
    TRect r = Rect;
    TQOZ3DCaption* fx3d = GetFont3D();
    auto* fxc = dynamic_cast<TQOZFxCaption*>(fx3d);
    // A rotated caption gets its rect from QOZAlignTextRect for every alignment except top-left.
    if (fxc && fxc->Angle() != 0 && FAlignment != agTopLeft)
        r = QOZAlignTextRect(FAlignment, Caption(), fx3d, r, GetFont(), false, false, Integer(flags));
    flags |= kAlignFlags[Align] | 0x40 | 0x20 | 0x800;
    TQOZDrawTextStyles styles{Enabled() ? dtEnabled : dtDisabled, dtClip};
    QOZDrawTextExt(c, Caption(), fx3d, r, flags, styles, nullptr);
}

void TQOZCustomPanelFill::MouseEnter() { TQOZCustomParentPanel::MouseEnter(); }

void TQOZCustomPanelFill::MouseExit() { TQOZCustomParentPanel::MouseExit(); }

void TQOZCustomPanelFill::Resize() {
    TQOZCustomParentPanel::Resize();
    // A gradient fill changes with the size, so the children are sent CM_COLORCHANGED.
    if (FFillObject && GetFillObject()->Style() == sfGradient) NotifyControls(CM_COLORCHANGED);
}

void TQOZCustomPanelFill::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
        inherited::Dispatch(M);
        // Enabled and text changes rebuild the cache and repaint through GetChange's general path.
        GetChange(nullptr);
        return;
    case CM_FONTCHANGED:
        inherited::Dispatch(M);
        // Any font change ends ParentFont and then takes the caption-font path in GetChange.
        SetParentFont(false);
        GetChange(FFontFx);
        return;
    default:
        inherited::Dispatch(M);
    }
}
