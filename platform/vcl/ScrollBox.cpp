/*
 * A scroll box that scrolls by moving its child controls. One TControlScrollBar per axis holds
 * range, position and line increment, and TScrollingWinControl owns both. Child moves, resizes,
 * list changes and WM_SIZE lead to UpdateScrollBars. That call recomputes the ranges from the
 * children's extent, then lets each bar show or hide itself and send its SCROLLINFO to the window.
 * Scroll messages from the window's own bars become a new position, which SetPosition clamps and
 * turns into a ScrollBy that shifts every child. FUpdatingScrollBars keeps those child moves from
 * re-entering the range calculation.
 */
#include "vcl/ScrollBox.h"

#include "vcl/Graphics.h"
#include "vcl/TypInfo.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TControlScrollBar
PUBLISHED(TControlScrollBar) {
    b.property(u"Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).defaultValue(8);
    b.property(u"Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).defaultValue(0);
    b.property(u"Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).defaultValue(0);
    b.property(u"Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).defaultValue(true);
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, bool Vertical)
    : FControl(AControl), FVertical(Vertical) {}

// Range is set before Position so the copied position is clamped against the new range rather than
// the old one.
void TControlScrollBar::Assign(TPersistent* Source) {
    if (auto* o = dynamic_cast<TControlScrollBar*>(Source)) {
        FVisible = o->FVisible;
        FIncrement = o->FIncrement;
        SetRange(o->FRange);
        SetPosition(o->FPosition);
        return;
    }
    inherited::Assign(Source);
}

// Before a handle exists the full Width or Height is used; afterwards it is the client rect, which
// excludes borders and any shown scroll bar.
int TControlScrollBar::ControlSize() const {
    if (!FControl->HandleAllocated()) return FVertical ? FControl->Height() : FControl->Width();
    RECT r{};
    GetClientRect(FControl->Handle_(), &r);
    int size = FVertical ? r.Height() : r.Width();
    return size;
}

// For example, a Range of 300 with a client height of 200 shows the bar, while a Range of 200 does
// not.
bool TControlScrollBar::IsScrollBarVisible() const { return FVisible && FRange > ControlSize(); }

void TControlScrollBar::SetRange(int Value) {
    FRange = std::max(0, Value);
    FControl->UpdateScrollBars();
}

// The position is clamped to 0..Range minus view. With Range 500 and view 200, SetPosition(400)
// becomes 300. Moving from 0 to 300 gives a delta of -300, which moves every child 300 pixels up
// or left.
void TControlScrollBar::SetPosition(int Value) {
    int maxPos = std::max(0, FRange - ControlSize());
    Value = std::clamp(Value, 0, maxPos);
    if (Value == FPosition) return;
    int delta = FPosition - Value;
    FPosition = Value;
    if (FVertical) FControl->ScrollBy(0, delta);
    else FControl->ScrollBy(delta, 0);
    if (FControl->HandleAllocated()) SetScrollPos(FControl->Handle(), FVertical ? SB_VERT : SB_HORZ, FPosition, TRUE);
}

void TControlScrollBar::SetVisible(bool Value) {
    FVisible = Value;
    FControl->UpdateScrollBars();
}

void TControlScrollBar::Update() {
    if (!FControl->HandleAllocated()) return;
    HWND h = FControl->Handle();
    int bar = FVertical ? SB_VERT : SB_HORZ;
    bool show = IsScrollBarVisible();
    // FShown mirrors the window's bar state, so ShowScrollBar is called only on a change.
    if (show != FShown) {
        FShown = show;
        ShowScrollBar(h, bar, show);
    }
    if (show) {
        // nMax is Range-1 and nPage is the view, so with Range 500 and view 200 the thumb's
        // highest position is 300, the same limit SetPosition enforces.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, FRange - 1, UINT(ControlSize()), FPosition, 0};
        SetScrollInfo(h, bar, &si, TRUE);
    }
    // A range shrinking below the view brings the position back.
    int maxPos = show ? std::max(0, FRange - ControlSize()) : 0;
    if (FPosition > maxPos) SetPosition(maxPos);
}

void TControlScrollBar::ScrollMessage(TMessage& M) {
    // A page is 90% of the view and never less than 1: a 200-pixel view pages by 180.
    int page = std::max(1, ControlSize() * 9 / 10);
    int pos = FPosition;
    switch (LOWORD(M.WParam)) {
    case SB_LINEUP: pos -= FIncrement; break;
    case SB_LINEDOWN: pos += FIncrement; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The track position is read from the bar rather than from the 16-bit HIWORD of WParam, so
        // ranges above 65535 still work.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(FControl->Handle(), FVertical ? SB_VERT : SB_HORZ, &si);
        pos = si.nTrackPos;
        break;
    }
    case SB_TOP: pos = 0; break;
    // SetPosition clamps this down to Range minus view.
    case SB_BOTTOM: pos = FRange; break;
    // Other codes, such as SB_ENDSCROLL, leave the position unchanged.
    default: return;
    }
    SetPosition(pos);
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl
PUBLISHED(TScrollingWinControl) {
    b.property(u"AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).defaultValue(true);
    b.property(u"HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar);
    b.property(u"VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar);
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    FHorz = std::make_unique<TControlScrollBar>(this, false);
    FVert = std::make_unique<TControlScrollBar>(this, true);
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::CreateWnd() {
    inherited::CreateWnd();
    // A new window starts with no bars, so clearing FShown makes the next Update call
    // ShowScrollBar again.
    FHorz->FShown = FVert->FShown = false;
    UpdateScrollBars();
}

void TScrollingWinControl::SetAutoScroll(bool Value) {
    if (FAutoScroll == Value) return;
    FAutoScroll = Value;
    // Zeroed ranges hide both bars, and Update then pulls the positions back to 0.
    if (!Value) {
        FHorz->FRange = 0;
        FVert->FRange = 0;
    }
    UpdateScrollBars();
}

void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY) {
    if (!DeltaX && !DeltaY) return;
    // Moving the children must not feed back into the range while it is being scrolled.
    bool was = FUpdatingScrollBars;
    // The previous flag is restored rather than cleared, because ScrollBy can run inside
    // UpdateScrollBars through Update and SetPosition.
    FUpdatingScrollBars = true;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    }
    FUpdatingScrollBars = was;
    Invalidate();
}

// Child coordinates are relative to the scrolled view. A child past the right edge scrolls just
// enough to show its right edge, but never past its left edge. With a view of 200 and a child at
// Left 150, Width 100, the scroll is min(150, 50) = 50.
void TScrollingWinControl::ScrollInView(TControl* AControl) {
    if (!AControl || AControl->Parent() != this) return;
    int cw = FHorz->ControlSize(), ch = FVert->ControlSize();
    if (AControl->Left() < 0) FHorz->SetPosition(FHorz->FPosition + AControl->Left());
    else if (AControl->Left() + AControl->Width() > cw)
        FHorz->SetPosition(FHorz->FPosition + std::min(AControl->Left(), AControl->Left() + AControl->Width() - cw));
    if (AControl->Top() < 0) FVert->SetPosition(FVert->FPosition + AControl->Top());
    else if (AControl->Top() + AControl->Height() > ch)
        FVert->SetPosition(FVert->FPosition + std::min(AControl->Top(), AControl->Top() + AControl->Height() - ch));
}

// The range is the far edge of the children, measured from the unscrolled origin.
void TScrollingWinControl::CalcAutoRange() {
    if (!FAutoScroll) return;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Aligned children fill the client area and so never extend the range.
        if (!c->Visible() || c->Align() != alNone) continue;
        // Adding the position undoes the scroll: a child at Left -100, Width 50 with position 100
        // gives a right edge of 50.
        right = std::max(right, c->Left() + c->Width() + FHorz->FPosition);
        bottom = std::max(bottom, c->Top() + c->Height() + FVert->FPosition);
    }
    FHorz->FRange = right;
    FVert->FRange = bottom;
}

void TScrollingWinControl::UpdateScrollBars() {
    // Calls made while an update or ScrollBy is running return at once, which breaks the loop of
    // child moves triggering realignment.
    if (FUpdatingScrollBars) return;
    FUpdatingScrollBars = true;
    try {
        CalcAutoRange();
        FHorz->Update();
        FVert->Update();
        // Showing one bar narrows the view of the other: settle once more.
        FHorz->Update();
    } catch (...) {
        // The flag is reset before rethrowing; otherwise every later update would be skipped.
        FUpdatingScrollBars = false;
        throw;
    }
    FUpdatingScrollBars = false;
}

// Every child move or resize passes here: the range follows it.
void TScrollingWinControl::AlignControl(TControl* AControl) {
    inherited::AlignControl(AControl);
    UpdateScrollBars();
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    inherited::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

void TScrollingWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_HSCROLL:
        // A zero LParam means the message comes from the window's own scroll bar. Messages from a
        // child scroll-bar control carry its handle and go to the inherited handler.
        if (!M.LParam) {
            FHorz->ScrollMessage(M);
            M.Result = 0;
            return;
        }
        break;
    case WM_VSCROLL:
        if (!M.LParam) {
            FVert->ScrollMessage(M);
            M.Result = 0;
            return;
        }
        break;
    // These change the view size or the children, so the ranges are recomputed after the inherited
    // handling.
    case WM_SIZE:
    case CM_CONTROLCHANGE:
    case CM_CONTROLLISTCHANGE:
        inherited::Dispatch(M);
        UpdateScrollBars();
        return;
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TScrollBox
PUBLISHED(TScrollBox) {
    b.property(u"BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).defaultValue(bsSingle);
    b.property(u"Color", &TScrollBox::ColorProp, &TScrollBox::SetColorProp).defaultValue(clBtnFace).typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).defaultValue(false);
    b.property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).defaultValue(true);
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FColor = clBtnFace;
    FParentColor = false;
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // The extended style only takes effect at window creation, which is why SetBorderStyle
    // recreates the window.
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

// The temporary brush is deleted right after the fill, so no GDI object outlives a paint.
void TScrollBox::PaintWindow(HDC DC) {
    RECT r{};
    GetClientRect(Handle(), &r);
    HBRUSH b = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(DC, &r, b);
    DeleteObject(b);
}

// Registers TScrollBox during static initialization; the comma expression turns the call into a
// bool initializer.
static const bool gScrollBoxRegistered = (RegisterClass(TScrollBox::StaticClass()), true);
