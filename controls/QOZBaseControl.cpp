/*
 * Base of the non-windowed controls. It publishes About, which is never stored, and the two mouse
 * events. QueryInterface is routed to the shared component helper. The enter and exit events fire
 * only for enabled controls outside design time, and at design time Paint draws a dashed frame.
 */
#include "controls/QOZBaseControl.h"

#include "controls/QOZControl.h"
#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZBaseControl) {
    b.property(u"About", &TQOZBaseControl::About, &TQOZBaseControl::SetAbout).stored(false);
    b.property(u"OnMouseEnter", &TQOZBaseControl::OnMouseEnter);
    b.property(u"OnMouseExit", &TQOZBaseControl::OnMouseExit);
}

TQOZBaseControl::TQOZBaseControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

Integer TQOZBaseControl::getQOZPackage() { return QOZPackageCore; }

HRESULT TQOZBaseControl::QueryInterface(const TGUID& IID, void** Obj) {
    return QOZComponentQueryInterface(this, IID, Obj);
}

void TQOZBaseControl::MouseEnter() {
    if (ComponentState().Contains(csDesigning)) return;
    if (Enabled() && OnMouseEnter) OnMouseEnter(this);
}

void TQOZBaseControl::MouseLeave() {
    // The design-time check sits here and the Enabled check in MouseExit, so an override of
    // MouseExit still never runs at design time.
    if (!ComponentState().Contains(csDesigning)) MouseExit();
}

void TQOZBaseControl::MouseExit() {
    if (Enabled() && OnMouseExit) OnMouseExit(this);
}

void TQOZBaseControl::Paint() {
    if (ComponentState().Contains(csDesigning)) DrawDashedFrame();
}

void TQOZBaseControl::DrawDashedFrame() {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psDash);
    c->Pen()->SetMode(pmCopy);
    c->Brush()->SetStyle(bsClear);
    // With a clear brush, Rectangle draws only the outline of the full control bounds.
    c->Rectangle(0, 0, Width(), Height());
}

void TQOZBaseControl::FillControl() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->Pen()->SetStyle(psClear);
    // The pen is cleared, so only the brush in Color() covers the client area.
    c->FillRect(ClientRect());
}
