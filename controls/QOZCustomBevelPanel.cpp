/*
 * Implements a panel whose bevel object decides both its painted frame and, in window mode, its
 * window border. Bevel changes arrive in GetChange, which either re-reads the border and realigns
 * or recreates the window. Theme and Ctl3D messages also recreate it, because CreateParams picks
 * the border from the bevel mode and the theme. A face controller's bevel, when it gives one,
 * replaces the panel's own wherever GetBevel is used. Painting fills the face, then draws the
 * bevel or, for a flat panel at rest, restores the background under the border strips, and adds a
 * size grip when asked.
 */
#include "controls/QOZCustomBevelPanel.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZThemes.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"

PUBLISHED(TQOZCustomBevelPanel) {
    b.property(u"Bevel", &TQOZCustomBevelPanel::Bevel, &TQOZCustomBevelPanel::SetBevel);
    b.property(u"NoHandleUpdate", &TQOZCustomBevelPanel::NoHandleUpdate, &TQOZCustomBevelPanel::SetNoHandleUpdate)
        .defaultValue(false);
}

TQOZCustomBevelPanel::TQOZCustomBevelPanel(TComponent* AOwner) : TQOZCustomPanel(AOwner) {
    // GetBevelClass lets a descendant choose the bevel class; an object of any other type is
    // deleted and a plain TQOZBevel takes its place.
    TObject* obj = GetBevelClass()->Create(this);
    FBevel = dynamic_cast<TQOZBevel*>(obj);
    if (!FBevel) {
        delete obj;
        FBevel = new TQOZBevel(this);
    }
    FBevel->SetSupportWindowsMode(true);
    // Every bevel change is routed to GetChange, which tells it apart from other senders.
    FBevel->SetOnChange(TNotifyEvent(this, &TQOZCustomBevelPanel::GetChange));
}

TQOZCustomBevelPanel::~TQOZCustomBevelPanel() {
    // The handler is cleared before delete, so the bevel no longer points at this panel while it
    // is destroyed.
    FBevel->SetOnChange(TNotifyEvent());
    delete FBevel;
    FBevel = nullptr;
}

TClass TQOZCustomBevelPanel::GetBevelClass() { return TQOZBevel::StaticClass(); }

void TQOZCustomBevelPanel::SetBevel(TQOZBevel* Value) { FBevel->Assign(Value); }

TQOZBevel* TQOZCustomBevelPanel::GetBevel() {
    // The face controller's bevel wins; FBevel is still owned and used when the controller gives
    // none.
    if (TQOZBevel* fc = TQOZCustomControl::GetBevel()) return fc;
    return FBevel;
}

void TQOZCustomBevelPanel::BeveledRect(TRect& Rect) { Rect = GetBevel()->ClientRect(ClientRect()); }

void TQOZCustomBevelPanel::AdjustClientRect(TRect& Rect) {
    TQOZCustomPanel::AdjustClientRect(Rect);
    // Aligned children stay inside the bevel.
    if (FBevel) Rect = GetBevel()->ClientRect(Rect);
}

Integer TQOZCustomBevelPanel::BevelExt() { return GetBevel()->BevelExtend(); }

bool TQOZCustomBevelPanel::GetEmpty() {
    TQOZBevel* b = GetBevel();
    // Empty means a zero-width bevel that is not drawn as the window border either.
    return b->BevelExtend() == 0 && b->Mode() != bmWindows;
}

void TQOZCustomBevelPanel::GetSizeRect(TRect& Rect) {
    BeveledRect(Rect);
    const int ppi = CurrentPPI();
    // A grip square at the bevel area's bottom right, scaled from 96 DPI: a 17-pixel metric at 144
    // PPI gives 17 * 144 / 96 = 25 pixels after integer division.
    Rect.Left = Rect.Right - GetSystemMetrics(SM_CXHSCROLL) * ppi / 96;
    Rect.Top = Rect.Bottom - GetSystemMetrics(SM_CYVSCROLL) * ppi / 96;
}

void TQOZCustomBevelPanel::CreateParams(TCreateParams& Params) {
    TQOZCustomPanel::CreateParams(Params);
    // In window mode the border comes from the window style: a client edge with Ctl3D, else a
    // plain border.
    if (FBevel && GetBevel()->Mode() == bmWindows) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
    // Themed, the style draws the frame: the window border would double it.
    if (IsThemed()) {
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
        Params.Style &= ~WS_BORDER;
    }
}

void TQOZCustomBevelPanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_QOZBEVELCHANGED:
        // Not passed on; a new window is made only when the bevel supports window mode.
        if (GetBevel()->SupportWindowsMode()) RecreateWnd();
        return;
    case CM_CTL3DCHANGED:
        // A Ctl3D switch changes the style CreateParams picks, but only for an unthemed
        // window-mode bevel.
        if (GetBevel()->Mode() == bmWindows && !IsThemed()) RecreateWnd();
        inherited::Dispatch(M);
        return;
    default:
        inherited::Dispatch(M);
    }
}

void TQOZCustomBevelPanel::GetChange(TObject* Sender) {
    const TComponentState st = ComponentState();
    // Changes during loading, reading or destruction are ignored.
    if (st.Contains(csLoading) || st.Contains(csReading) || st.Contains(csDestroying)) return;
    if (Sender != FBevel || !FBevel) {
        TQOZCustomPanel::GetChange(Sender);
        return;
    }
    // With no mode change, or with NoHandleUpdate set, the border is re-read and children
    // realigned in place. A mode change otherwise needs a new window so CreateParams can switch
    // the border style.
    if (FNoHandleUpdate || !FBevel->ModeChanging()) {
        Perform(CM_BORDERCHANGED, 0, 0);
        Realign();
    } else {
        RecreateWnd();
    }
}

void TQOZCustomBevelPanel::DoThemeChanged() {
    const TComponentState st = ComponentState();
    if (st.Contains(csLoading) || st.Contains(csReading)) return;
    // Children hear the theme change first; the recreated window then takes its border from
    // CreateParams.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(WM_THEMECHANGED, 0, 0);
    RecreateWnd();
}

void TQOZCustomBevelPanel::Paint() {
    FillControl();
    const bool designing = ComponentState().Contains(csDesigning);
    // At design time, an empty panel without a grip shows only a dashed outline.
    if (designing && GetEmpty() && !SizeGrip()) {
        DrawDashedFrame();
        return;
    }
    // A flat panel at rest, unfocused, not designing and without a controller bevel shows
    // background in place of its bevel.
    if (Focused() || !Flat() || designing || TQOZCustomControl::GetBevel())
        GetBevel()->PaintBevel(FCanvas.get(), ClientRect(), Transparent());
    else
        RestoreBorderBack();
    if (SizeGrip()) {
        TRect r;
        GetSizeRect(r);
        const TQOZThemeMode mode = UseThemeMode();
        if (mode != ttmNone) {
            QOZThemeServices()->DrawElement(mode, FCanvas->Handle(), VclStyleServices()->GetElementDetails(tsGripper), r);
        } else {
            DrawFrameControl(FCanvas->Handle(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
    }
}

void TQOZCustomBevelPanel::RestoreBorderFront() {
    if (GetBevel()->Mode() == bmWindows) TQOZCustomPanel::RestoreBorderFront();
    else GetBevel()->PaintBevel(FCanvas.get(), ClientRect(), true);
}

void TQOZCustomBevelPanel::RepBack(const TRect& R) {
    if (IsThemed() || R.IsEmpty()) return;
    // Transparent with a container picture: the strip is copied from the matching spot of that
    // picture, offset by where the control's origin maps into it.
    if (CheckOptimized()) {
        if (TBitmap* back = QOZBackBitmap(this)) {
            TPoint p;
            QOZBackMapPoint(this, TPoint(0, 0), p);
            TRect src = R;
            src.Offset(p.X, p.Y);
            FCanvas->CopyRect(R, back->Canvas(), src);
            return;
        }
    }
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(Color());
    FCanvas->FillRect(R);
}

void TQOZCustomBevelPanel::RestoreBorderBack() {
    if (TQOZBevel* fc = TQOZCustomControl::GetBevel()) {
        fc->PaintBevel(FCanvas.get(), ClientRect(), true);
        return;
    }
    if (Focused() || !Flat() || MouseAbove()) return;
    TQOZBevel* b = GetBevel();
    if (b->Mode() == bmWindows) {
        TQOZCustomPanel::RestoreBorderBack();
        return;
    }
    // Four strips, e.g. w 100, h 40, ext 2, extr 2: top (0,0,100,2), left (0,2,2,40), bottom
    // (2,37,100,40) and right (98,2,100,38).
    const int w = Width(), h = Height(), ext = b->BevelExtend(), extr = b->BevelExtendRight();
    RepBack(TRect(0, 0, w, ext));
    RepBack(TRect(0, ext, ext, h));
    RepBack(TRect(ext, h - extr - 1, w, h));
    RepBack(TRect(w - extr, ext, w, h - extr));
}

void TQOZCustomBevelPanel::MouseEnter() {
    // ForceMouseAbove runs before the border is drawn and before the base's enter handling.
    ForceMouseAbove();
    if (!Focused() && Flat() && !Entered()) RestoreBorderFront();
    TQOZCustomPanel::MouseEnter();
}

void TQOZCustomBevelPanel::MouseExit() { TQOZCustomPanel::MouseExit(); }

void TQOZCustomBevelPanel::DoEnter() {
    // The front border shows on entry for a flat panel not yet focused, or whenever a face
    // controller is set.
    if ((!Focused() && Flat()) || FaceController()) RestoreBorderFront();
    TQOZCustomPanel::DoEnter();
}

void TQOZCustomBevelPanel::DoExit() { TQOZCustomPanel::DoExit(); }
