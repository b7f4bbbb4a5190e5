/*
 * Implements panels and timers. A panel publishes its streamable properties with defaults and
 * paints its background, outer bevel, border gap and inner bevel, then its caption in the area
 * left over. AdjustClientRect shrinks the area given to child controls by the bevels, and each
 * setter repaints, realigns or recreates the window as its property requires. A timer owns a
 * hidden window with a single window timer, id 1. UpdateTimer restarts that timer whenever Enabled
 * or Interval changes, but waits until Loaded while the timer is being streamed in. WM_TIMER then
 * reaches Timer and OnTimer.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// TCustomPanel
IMPLEMENT_CLASS(TCustomPanel)
PUBLISHED(TPanel) {
    // These defaults match the field initialisers in ExtCtrls.h and the colour set in the
    // constructor; a property still at its default need not be written to a stream.
    b.property(u"Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).defaultValue(taCenter);
    b.property(u"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).defaultValue(false);
    b.property(u"BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).defaultValue(bvNone);
    b.property(u"BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).defaultValue(bvRaised);
    b.property(u"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).defaultValue(1);
    b.property(u"BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).defaultValue(bsNone);
    b.property(u"BorderWidth", &TCustomPanel::BorderWidthProp, &TCustomPanel::SetBorderWidthProp).defaultValue(0);
    b.property(u"Caption", &TCustomPanel::CaptionProp, &TCustomPanel::SetCaptionProp);
    // The TColor type name lets the reader turn a colour identifier into an integer through
    // FindIdentToInt on the type name.
    b.property(u"Color", &TCustomPanel::ColorProp, &TCustomPanel::SetColorProp).defaultValue(clBtnFace).typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).defaultValue(true);
    b.property(u"ParentBackground", &TCustomPanel::ParentBackgroundProp, &TCustomPanel::SetParentBackgroundProp)
        .defaultValue(true);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
    b.property(u"ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption).defaultValue(true);
    b.property(u"VerticalAlignment", &TCustomPanel::VerticalAlignment, &TCustomPanel::SetVerticalAlignment)
        .defaultValue(taVerticalCenter);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // csAcceptsControls lets the panel act as a parent for child controls.
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csReplicatable, csParentBackground};
    FColor = clBtnFace;
    FParentColor = false;
    // Default size of 185 by 41 pixels.
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The border comes from the WS_BORDER window style, which is why SetBorderStyle recreates the
    // window.
    if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
    // Without CS_HREDRAW and CS_VREDRAW, a resize does not invalidate the whole window.
    // SetFullRepaint only stores the flag, so a change takes effect when the window is next
    // created.
    if (!FFullRepaint) Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
    inherited::AdjustClientRect(Rect);
    // Example: raised outer and lowered inner bevels with BevelWidth 2 take 2 + 2 = 4 pixels from
    // each side of the client area; a bvNone bevel takes nothing.
    int bevel = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
    Rect.Inflate(-bevel, -bevel);
}

// Two-tone frame of the given width, shrinking the rectangle past it.
static void Frame3D(HDC dc, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    HBRUSH tl = CreateSolidBrush(ColorToRGB(topLeft));
    HBRUSH br = CreateSolidBrush(ColorToRGB(bottomRight));
    for (int i = 0; i < width; ++i) {
        TRect t(r.Left, r.Top, r.Right, r.Top + 1), l(r.Left, r.Top, r.Left + 1, r.Bottom);
        TRect b(r.Left, r.Bottom - 1, r.Right, r.Bottom), rr(r.Right - 1, r.Top, r.Right, r.Bottom);
        FillRect(dc, &t, tl);
        FillRect(dc, &l, tl);
        FillRect(dc, &b, br);
        FillRect(dc, &rr, br);
        r.Inflate(-1, -1);
    }
    DeleteObject(tl);
    DeleteObject(br);
}

void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    // r shrinks in the same order as the layout: outer bevel, then BorderWidth, then inner bevel.
    // The caption is drawn in whatever area remains.
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    HDC dc = c->Handle();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        // A space bevel only leaves a gap of BevelWidth and draws nothing.
        if (cut == bvSpace) {
            r.Inflate(-FBevelWidth, -FBevelWidth);
            return;
        }
        bool raised = cut == bvRaised;
        // Raised uses highlight at the top-left and shadow at the bottom-right; lowered swaps the
        // two colours.
        Frame3D(dc, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, FBevelWidth);
    };
    bevel(FBevelOuter);
    r.Inflate(-BorderWidth(), -BorderWidth());
    bevel(FBevelInner);
    if (!FShowCaption) return;
    String text = Caption();
    if (text.empty()) return;
    // Drawn with the raw DC, so the font is selected here rather than left to the canvas.
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    // A disabled panel draws its caption in clGrayText whatever the font colour.
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    // Single-line drawing is what makes the DT_VCENTER and DT_BOTTOM choices below take effect.
    UINT flags = DT_EXPANDTABS | DT_SINGLELINE;
    switch (FAlignment) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
    }
    switch (FVerticalAlignment) {
    case taAlignTop: flags |= DT_TOP; break;
    case taAlignBottom: flags |= DT_BOTTOM; break;
    case taVerticalCenter: flags |= DT_VCENTER; break;
    }
    DrawText(dc, text.c_str(), int(text.size()), &r, flags);
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    // The child area depends on the bevels, so children are realigned before the repaint.
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int Value) {
    // Values below 1 are clamped, so 0 or -5 become 1.
    if (Value < 1) Value = 1;
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is a window style, so the window has to be recreated for the change to show.
    RecreateWnd();
}
void TCustomPanel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Invalidate();
}
void TCustomPanel::SetVerticalAlignment(TVerticalAlignment Value) {
    if (FVerticalAlignment == Value) return;
    FVerticalAlignment = Value;
    Invalidate();
}
void TCustomPanel::SetShowCaption(bool Value) {
    if (FShowCaption == Value) return;
    FShowCaption = Value;
    Invalidate();
}

void TCustomPanel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The inherited handler runs first, so the new caption or font is already in place when
        // the repaint happens.
        inherited::Dispatch(M);
        Invalidate();
        return;
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TTimer
PUBLISHED(TTimer) {
    b.property(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).defaultValue(true);
    b.property(u"Interval", &TTimer::Interval, &TTimer::SetInterval).defaultValue(1000);
    b.property(u"OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // The window exists before the first UpdateTimer. A timer created outside loading therefore
    // starts at once with the defaults: enabled, 1000 ms.
    FWindowHandle = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
    UpdateTimer();
}

TTimer::~TTimer() {
    // Clearing FEnabled first makes WndProc ignore any WM_TIMER that is delivered during teardown.
    FEnabled = false;
    if (FWindowHandle) {
        KillTimer(FWindowHandle, 1);
        DeallocateHWnd(FWindowHandle);
    }
}

void TTimer::UpdateTimer() {
    if (!FWindowHandle) return;
    // The old timer is always killed first, so every change restarts the countdown from zero; an
    // interval of 0 leaves the timer stopped.
    KillTimer(FWindowHandle, 1);
    // Properties read from a stream arrive one by one: the timer starts once all are in.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
    if (FEnabled && FInterval != 0) SetTimer(FWindowHandle, 1, FInterval, nullptr);
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (FInterval == Value) return;
    FInterval = Value;
    UpdateTimer();
}

// Starts the timer that UpdateTimer held back while properties were being streamed in.
void TTimer::Loaded() {
    inherited::Loaded();
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

void TTimer::WndProc(TMessage& Msg) {
    if (Msg.Msg == WM_TIMER) {
        // A WM_TIMER already queued when the timer was disabled is consumed without firing.
        if (FEnabled) Timer();
        Msg.Result = 0;
        return;
    }
    // Every other message sent to the hidden window gets default handling.
    Msg.Result = DefWindowProc(FWindowHandle, Msg.Msg, Msg.WParam, LPARAM(Msg.LParam));
}

// Registers both classes when the program starts, so a component stream can find them by class
// name.
static const bool gExtCtrlsRegistered = (RegisterClasses({TPanel::StaticClass(), TTimer::StaticClass()}), true);
