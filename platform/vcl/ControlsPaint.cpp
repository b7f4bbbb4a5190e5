// Painting controls: the control canvas, graphic controls on their parent's window, custom
// controls with their own canvas, and the hint window.
#include "vcl/Controls.h"
#include "vcl/ControlsInternal.h"

// Each control canvas draws on a DC it borrows from a window: the control's own window for
// windowed controls, the parent's window for graphic ones.
IMPLEMENT_CLASS(TControlCanvas)

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// Switching to another control drops the DC taken for the old one, because its window, origin and
// clip belong to that control. Setting the same control again keeps the current DC.
void TControlCanvas::SetControl(TControl* AControl) {
    if (FControl == AControl) return;
    FreeHandle();
    FControl = AControl;
}

// The DC is detached from the canvas before it goes back to the window it came from, so the canvas
// never holds a released DC. Both fields are cleared so the next CreateHandle starts afresh.
// Without a DC the call does nothing.
void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
}

// Takes a cached DC that leaves out sibling windows. With no control set, the canvas stays without
// a handle.
void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
        FWindowHandle = w->Handle();
        FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    } else {
        // A graphic control draws on its parent's window, moved and clipped to its bounds.
        TWinControl* p = FControl->Parent();
        if (!p) throw EInvalidOperation(Format(u"Control '%s' has no parent window", {FControl->Name()}));
        FWindowHandle = p->Handle();
        FDeviceContext = GetDCEx(FWindowHandle, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
        // Example: a control at Left 10, Top 20, sized 50x30, draws from (0,0) to (50,30) in its
        // own coordinates. That lands at (10,20) to (60,50) on the parent, and anything beyond it
        // is clipped away.
        SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
        IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
    // GetDCEx may return null, and the canvas then keeps no handle.
    if (FDeviceContext) SetHandle(FDeviceContext);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    // Each graphic control owns its canvas through the unique pointer. The canvas points back at
    // the control so it knows whose window to take a DC from.
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

// Any DC the canvas still holds goes back to its window before the canvas is destroyed with the
// control.
TGraphicControl::~TGraphicControl() {
    if (FCanvas) FCanvas->FreeHandle();
}

void TGraphicControl::WMPaint(TWMPaint& M) {
    // Without a DC from the parent there is nothing to draw on. A control that is in the middle of
    // destroying its handle skips painting.
    if (!M.DC || FControlState.Contains(csDestroyingHandle)) return;
    // The parent passes its own device context, already moved and clipped to us.
    qoz_controls::TCanvasPaintScope scope(FCanvas.get(), M.DC);
    // Paint runs while the scope lends M.DC to the canvas, and the canvas lets go of it when the
    // scope ends, even if Paint throws.
    Paint();
}

void TGraphicControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // WM_PAINT is answered here and never reaches the inherited dispatch.
    case WM_PAINT: WMPaint(reinterpret_cast<TWMPaint&>(M)); return;
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() {
    if (FCanvas) FCanvas->FreeHandle();
}

// Called from the base paint path with the DC in use. The canvas borrows that DC only for the
// length of the Paint call.
void TCustomControl::PaintWindow(HDC DC) {
    qoz_controls::TCanvasPaintScope scope(FCanvas.get(), DC);
    Paint();
}

void TCustomControl::WMPaint(TWMPaint& M) {
    // csCustomPaint marks the control as painting through its canvas while the base handler runs.
    // The flag is cleared on both the normal and the exceptional path.
    FControlState.Include(csCustomPaint);
    try {
        TWinControl::WMPaint(M);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

void TCustomControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: WMPaint(reinterpret_cast<TWMPaint&>(M)); return;
    // The window is gone after WM_NCDESTROY, so any DC the canvas took from it is released before
    // the base class sees the message.
    case WM_NCDESTROY: FCanvas->FreeHandle(); break;
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(THintWindow)

THintWindowClass HintWindowClass = THintWindow::StaticClass();

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    // The background comes from the hint colour hook when one is set, otherwise from the system
    // info background colour.
    FColor = qoz_controls::HintColorHook ? qoz_controls::HintColorHook() : TColor(clInfoBk);
    FFont->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // Replaces the inherited style outright: a bordered popup with no parent window that stays
    // above other windows, is kept off the taskbar and does not take activation.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
}

// Measures the text wrapped to MaxWidth (300 when MaxWidth is 0 or less) in the hint font, on a
// screen DC. DT_CALCRECT sets r.Bottom to the text height and may narrow r.Right. Example: text
// measured at 120x15 gives a 126x17 rectangle.
TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*) {
    TRect r(0, 0, MaxWidth > 0 ? MaxWidth : 300, 0);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FFont->Handle());
    DrawText(dc, AHint.c_str(), int(AHint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

// The caption is stored for Paint to read. The handle must exist before SetWindowPos, which shows
// the window topmost at Rect without activating it.
void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
    SetCaption(AHint);
    HandleNeeded();
    SetWindowText(FHandle, AHint.c_str());
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    SetWindowPos(FHandle, HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FActive = true;
    Invalidate();
}

// Fills the whole client area, then draws the caption inset 2 pixels left and right and 1 pixel
// top and bottom. The transparent mode lets the fill show behind the text.
void THintWindow::Paint() {
    TRect r = ClientRect();
    FCanvas->Brush()->SetColor(FColor);
    FCanvas->FillRect(r);
    r.Inflate(-2, -1);
    FCanvas->Font()->Assign(FFont.get());
    SetBkMode(FCanvas->Handle(), TRANSPARENT);
    String s = Caption();
    DrawText(FCanvas->Handle(), s.c_str(), int(s.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
