#include "controls/QOZCustomControl.h"

#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZThemes.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZCustomControl) {
    b.property(u"ThemeMode", &TQOZCustomControl::ThemeMode, &TQOZCustomControl::SetThemeMode).defaultValue(ttmPlatform);
    b.property(u"ThemeGlobalMode", &TQOZCustomControl::ThemeGlobalMode, &TQOZCustomControl::SetThemeGlobalMode)
        .defaultValue(false);
    b.property(u"ParentThemeMode", &TQOZCustomControl::ParentThemeMode, &TQOZCustomControl::SetParentThemeMode)
        .defaultValue(true);
    b.property(u"Transparent", &TQOZCustomControl::Transparent, &TQOZCustomControl::SetTransparent).defaultValue(false);
    b.property(u"BackFXPass", &TQOZCustomControl::BackFXPass, &TQOZCustomControl::SetPassBackFX).defaultValue(false);
    b.property(u"BackFX", &TQOZCustomControl::BackFX, &TQOZCustomControl::SetBackFXObject);
}

TQOZCustomControl::TQOZCustomControl(TComponent* AOwner) : TQOZBaseCustomControl(AOwner) {
    BeginUpdate();
    SetParentThemeMode(true);
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 100, 40);
    SetTabStop(false);
    EndUpdate(false);
    FTransparent = false;
    FFwdBackFX = false;
    FBackFX = new TQOZBitmapEffectObject(nullptr);
    FBackFX->SetOnChange(TNotifyEvent(this, &TQOZCustomControl::GetChange));
    FThemeMode = ttmPlatform;
    // Not evaluated until a theme or transparency change: a new control starts non-opaque.
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Include(csParentBackground);
}

TQOZCustomControl::~TQOZCustomControl() {
    FBackFX->SetOnChange(TNotifyEvent());
    delete FBackFX;
    FBackFX = nullptr;
}

HRESULT TQOZCustomControl::QueryInterface(const TGUID& IID, void** Obj) {
    if (IID == IQOZBackground::IID) {
        if (Obj) *Obj = static_cast<IQOZBackground*>(this);
        return S_OK;
    }
    return TQOZBaseCustomControl::QueryInterface(IID, Obj);
}

void TQOZCustomControl::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Theme mode ----------------------------------------------------------------------------------

TQOZThemeMode TQOZCustomControl::UseThemeMode() {
    return QOZResolveThemeMode(this, FThemeMode, FParentThemeMode, FThemeGlobalMode);
}

void TQOZCustomControl::SetThemeMode(TQOZThemeMode Value) {
    if (FThemeMode == Value) return;
    FThemeMode = Value;
    if (!FThemeGlobalMode) DoThemeChanged();
}

void TQOZCustomControl::SetThemeGlobalMode(bool Value) {
    if (FThemeGlobalMode == Value) return;
    FThemeGlobalMode = Value;
    DoThemeChanged();
}

void TQOZCustomControl::SetParentThemeMode(bool Value) {
    if (FParentThemeMode == Value) return;
    FParentThemeMode = Value;
    DoThemeChanged();
}

void TQOZCustomControl::SetCtlXP(bool Value) {
    if (Value != CtlXP()) SetThemeMode(Value ? ttmPlatform : ttmNone);
}

void TQOZCustomControl::DoThemeChanged() {
    if (ComponentState().Contains(csDesigning)) return;
    CheckOpaqueState(); // the window is not recreated for a theme change
    Invalidate();
    NotifyControls(CM_QOZTHEMECHANGED);
}

// Transparency --------------------------------------------------------------------------------

bool TQOZCustomControl::CheckOpaqueState() {
    const bool wasOpaque = FControlStyle.Contains(csOpaque);
    const bool nonOpaque = FTransparent || (IsThemed() && ParentBackground());
    if (nonOpaque) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    return wasOpaque == nonOpaque;
}

void TQOZCustomControl::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    if (CheckOpaqueState()) Perform(CM_TRANSPARENTCHANGED, 0, 0);
}

void TQOZCustomControl::SetParentBackground(bool Value) {
    if (ParentBackground() == Value) return;
    if (Value) FControlStyle.Include(csParentBackground);
    else FControlStyle.Exclude(csParentBackground);
    if (CheckOpaqueState() && !IsUpdating()) Perform(CM_TRANSPARENTCHANGED, 0, 0);
}

void TQOZCustomControl::SetPassBackFX(bool Value) {
    if (FFwdBackFX == Value) return;
    FFwdBackFX = Value;
    DoForwardBackFX();
}

void TQOZCustomControl::SetBackFXObject(TQOZBitmapEffectObject* Value) { FBackFX->Assign(Value); }

void TQOZCustomControl::DropBackFXBuffer() {
    if (TQOZBitmapEffectObject* fx = GetBackFX()) fx->DestroyBuffer();
}

bool TQOZCustomControl::GetTransparent() { return FTransparent; }

TColor TQOZCustomControl::GetBackColor() { return Color(); }

bool TQOZCustomControl::CheckOptimized() { return GetTransparent() && BackBitmapCheck(); }

// Background chain ----------------------------------------------------------------------------

TBitmap* TQOZCustomControl::BackBitmap() { return BackBitmapCheck() ? QOZBackBitmap(this) : nullptr; }

bool TQOZCustomControl::BackBitmapCheck() { return QOZBackBitmapCheck(this); }

bool TQOZCustomControl::BackDrawArea(TCanvas*, const TRect&, const TPoint&, Word) { return false; }

HPALETTE TQOZCustomControl::BackBitmapPalette() { return QOZBackBitmapPalette(this); }

void TQOZCustomControl::BackUpdate() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    DropBackFXBuffer();
    Repaint();
    QOZBackUpdate(this);
}

// Painting ------------------------------------------------------------------------------------

void TQOZCustomControl::Paint() {
    if (ComponentState().Contains(csLoading)) return;
    FillControl();
    if (ComponentState().Contains(csDesigning) && GetEmpty()) DrawDashedFrame();
}

void TQOZCustomControl::FillControl() {
    // Themed with the parent's background: the erase step has drawn it already.
    if (IsThemed() && ParentBackground()) return;
    const TRect r = ClientRect();
    if (CheckOptimized() && BackDrawArea(FCanvas.get(), r, TPoint(0, 0), 0)) return;
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(GetBackColor());
    FCanvas->FillRect(r);
}

void TQOZCustomControl::DrawDashedFrame() {
    TCanvas* c = FCanvas.get();
    c->Pen()->SetStyle(psDash);
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
}

void TQOZCustomControl::WMEraseBkgnd(TWMEraseBkgnd& M) {
    if (IsThemed() && IsNotOpaque()) {
        TWinControl* parent = Parent();
        if (parent && parent->DoubleBuffered()) {
            PerformEraseBackground(this, M.DC);
        } else {
            const TRect r = ClientRect();
            if (UseThemeMode() == ttmPlatform) StyleServices()->DrawParentBackground(Handle(), M.DC, &r);
            else QOZThemeServices()->DrawThemeParentBackground(ttmNative, Handle(), M.DC, &r);
        }
        M.Result = 1;
        return;
    }
    if (CheckOptimized()) {
        M.Result = 1; // the paint copies the container's background
        return;
    }
    TMessage& msg = reinterpret_cast<TMessage&>(M);
    inherited::Dispatch(msg);
}

void TQOZCustomControl::WMSize(TWMSize& M) {
    inherited::Dispatch(reinterpret_cast<TMessage&>(M));
    DropBackFXBuffer();
    if (CheckOptimized()) BackUpdate();
    else Invalidate();
}

void TQOZCustomControl::WMMove(TMessage& M) {
    inherited::Dispatch(M);
    if (CheckOptimized()) {
        DropBackFXBuffer();
        Repaint();
        PaintControls(FCanvas->Handle(), nullptr);
    }
}

void TQOZCustomControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_QOZTHEMECHANGED: DoThemeChanged(); return;
    case WM_THEMECHANGED:
        inherited::Dispatch(M);
        if (!ComponentState().Contains(csDesigning)) DoThemeChanged();
        return;
    case CM_STYLECHANGED: return; // a style switch reaches us by window recreation alone
    case CM_TRANSPARENTCHANGED:
        if (Visible() && HandleAllocated()) RecreateWnd();
        return;
    case CM_QOZSCROLLBOXSCROLLEVENT:
        if (CheckOptimized()) NotifyControls(CM_QOZBACKCHANGED);
        return;
    case CM_SYSCOLORCHANGE:
        inherited::Dispatch(M);
        if (!FTransparent) Invalidate();
        return;
    case WM_ERASEBKGND: WMEraseBkgnd(reinterpret_cast<TWMEraseBkgnd&>(M)); return;
    case WM_SIZE: WMSize(reinterpret_cast<TWMSize&>(M)); return;
    case WM_MOVE: WMMove(M); return;
    default: break;
    }
    inherited::Dispatch(M);
}
