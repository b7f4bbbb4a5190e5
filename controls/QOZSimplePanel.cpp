/*
 * Implements the form-level bevel panel. When the bevel is in window mode and theming applies,
 * WM_NCCALCSIZE shrinks the client area by one pixel on each side, WM_NCPAINT draws a themed bevel
 * into that ring, and WM_SIZE forces the frame to repaint; otherwise these messages go to the
 * inherited handler.
 */
#include "controls/QOZSimplePanel.h"

#include "graphics/QOZBevel.h"
#include "vcl/Graphics.h"

PUBLISHED(TQOZSimplePanel) {
    b.property(u"Color", &TQOZSimplePanel::ColorProp, &TQOZSimplePanel::SetColorProp)
        .defaultValue(clBtnFace)
        .typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentBackground", &TQOZSimplePanel::ParentBackgroundProp, &TQOZSimplePanel::SetParentBackgroundProp)
        .defaultValue(false);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

static const bool kSimplePanelRegistered = [] {
    RegisterClasses({TQOZSimplePanel::StaticClass()});
    return true;
}();

TQOZSimplePanel::TQOZSimplePanel(TComponent* AOwner) : TQOZCustomBevelPanel(AOwner) {
    FControlStyle.Include(csOpaque);
    FControlStyle.Exclude(csParentBackground);
}

// Both conditions must hold; either one alone leaves the platform border.
bool TQOZSimplePanel::WindowsModeThemed() { return Bevel()->Mode() == bmWindows && IsThemed(); }

void TQOZSimplePanel::AlignControls(TControl* AControl, TRect& Rect) {
    // Keep aligned children off the size grip.
    if (SizeGrip()) Rect.Bottom -= 16;
    TQOZCustomBevelPanel::AlignControls(AControl, Rect);
}

void TQOZSimplePanel::PaintThemedBorder() {
    // The window DC's origin is the window's top-left, so 0,0,Width,Height covers the non-client
    // ring.
    HDC dc = GetWindowDC(Handle());
    // Saved so the clip exclusion is undone before the DC is released.
    const int saved = SaveDC(dc);
    // Only the outermost pixel ring may be painted.
    ExcludeClipRect(dc, 1, 1, Width() - 1, Height() - 1);
    TCanvas canvas;
    canvas.SetHandle(dc);
    DrawThemeBevel(UseThemeMode(), &canvas, TRect(0, 0, Width(), Height()));
    canvas.SetHandle(nullptr);
    RestoreDC(dc, saved);
    ReleaseDC(Handle(), dc);
}

void TQOZSimplePanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_CTL3DCHANGED:
        // In window mode a 3D-setting change recreates the window instead of passing the message
        // on.
        if (Bevel()->Mode() == bmWindows) RecreateWnd();
        else inherited::Dispatch(M);
        return;
    case WM_NCCALCSIZE:
        inherited::Dispatch(M);
        // After the inherited calculation, the proposed client rectangle shrinks one pixel per
        // side to leave the ring PaintThemedBorder fills; for example, 100×40 becomes 98×38.
        if (WindowsModeThemed() && M.LParam) {
            reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0].Inflate(-1, -1);
        }
        return;
    case WM_NCPAINT:
        // Drawn only when not loading and the window exists and is visible; Result 0 marks the
        // message handled.
        if (WindowsModeThemed() && !ComponentState().Contains(csLoading) && HandleAllocated() &&
            IsWindowVisible(Handle())) {
            PaintThemedBorder();
            M.Result = 0;
        } else {
            inherited::Dispatch(M);
        }
        return;
    case WM_SIZE:
        inherited::Dispatch(M);
        // The ring moves with the new size, so the frame is repainted after each resize.
        if (WindowsModeThemed()) Perform(WM_NCPAINT, 0, 0);
        return;
    default:
        inherited::Dispatch(M);
    }
}
