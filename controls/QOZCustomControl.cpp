/*
 * Implements the base of the library's windowed controls on top of the windowed root. A face
 * controller, when set, answers most look questions in place of the control's own fields, and is
 * told of focus, enable and hover changes. Transparency and theme settings decide the csOpaque
 * style through CheckOpaqueState. The erase and paint handlers then copy the container's
 * background, let the theme draw the parent, or fill with a solid colour. Flat borders are drawn
 * on focus and hover and restored on exit, and the hit test turns the client area into a sizing
 * edge or a caption for run-time moving and sizing.
 */
#include "controls/QOZCustomControl.h"

#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZThemes.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Themes.h"
#include "vcl/TypInfo.h"

PUBLISHED(TQOZCustomControl) {
    // Defaults to ttmPlatform, the value the constructor sets; Transparent's false default
    // likewise matches the constructor.
    b.property(u"ThemeMode", &TQOZCustomControl::ThemeMode, &TQOZCustomControl::SetThemeMode).defaultValue(ttmPlatform);
    b.property(u"ThemeGlobalMode", &TQOZCustomControl::ThemeGlobalMode, &TQOZCustomControl::SetThemeGlobalMode)
        .defaultValue(false);
    b.property(u"ParentThemeMode", &TQOZCustomControl::ParentThemeMode, &TQOZCustomControl::SetParentThemeMode)
        .defaultValue(true);
    b.property(u"Transparent", &TQOZCustomControl::Transparent, &TQOZCustomControl::SetTransparent).defaultValue(false);
    b.property(u"BackFXPass", &TQOZCustomControl::BackFXPass, &TQOZCustomControl::SetPassBackFX).defaultValue(false);
    b.property(u"BackFX", &TQOZCustomControl::BackFX, &TQOZCustomControl::SetBackFXObject);
    b.property(u"Flat", &TQOZCustomControl::Flat, &TQOZCustomControl::SetFlat).defaultValue(false);
    b.property(u"AllowMoving", &TQOZCustomControl::AllowMoving, &TQOZCustomControl::SetAllowMoving).defaultValue(false);
    b.property(u"AllowSizing", &TQOZCustomControl::AllowSizing, &TQOZCustomControl::SetAllowSizing).defaultValue(false);
    b.property(u"ControlLocked", &TQOZCustomControl::ControlLocked, &TQOZCustomControl::SetControlLocked)
        .defaultValue(false);
    b.property(u"SizeGrip", &TQOZCustomControl::SizeGrip, &TQOZCustomControl::SetShowGrip).defaultValue(false);
    // Stored only when the list is not a global identifier; those go through the Internal property
    // instead.
    b.property(u"ImageList", &TQOZCustomControl::ImageList, &TQOZCustomControl::SetImageList)
        .stored(&TQOZCustomControl::IsImageListStored);
    b.property(u"ImageIndex", &TQOZCustomControl::ImageIndex, &TQOZCustomControl::SetImageIndex).defaultValue(0);
    b.property(u"ListIndex", &TQOZCustomControl::ListIndex, &TQOZCustomControl::SetListIndex).defaultValue(0);
    b.property(u"FaceController", &TQOZCustomControl::FaceController, &TQOZCustomControl::SetFaceController);
    b.property(u"OnMove", &TQOZCustomControl::OnMove);
    b.property(u"OnAfterEnter", &TQOZCustomControl::OnAfterEnter);
    b.property(u"OnAfterExit", &TQOZCustomControl::OnAfterExit);
}

TQOZCustomControl::TQOZCustomControl(TComponent* AOwner)
    : TQOZBaseCustomControl(AOwner), FChangeLink(std::make_unique<TChangeLink>()) {
    // The setup runs inside an update, and EndUpdate(false) closes it without asking for a
    // repaint.
    BeginUpdate();
    SetParentThemeMode(true);
    SetColor(clBtnFace);
    // Default size is 100 by 40 at the current position.
    SetBounds(Left(), Top(), 100, 40);
    SetTabStop(false);
    EndUpdate(false);
    FAutoBring = true;
    FTransparent = false;
    // Image-list change notices go to GetIMLChange, which forwards them to GetChange.
    FChangeLink->OnChange = TNotifyEvent(this, &TQOZCustomControl::GetIMLChange);
    FFwdBackFX = false;
    // The control's own effect, deleted in the destructor; its changes repaint through GetChange.
    FBackFX = new TQOZBitmapEffectObject(nullptr);
    FBackFX->SetOnChange(TNotifyEvent(this, &TQOZCustomControl::GetChange));
    FThemeMode = ttmPlatform;
    // Not evaluated until a theme or transparency change: a new control starts non-opaque.
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Include(csParentBackground);
}

TQOZCustomControl::~TQOZCustomControl() {
    // First of all: the controller must not ask a half-destroyed control about its state.
    SetFaceController(nullptr);
    // Handlers are cleared before each object goes, so no notice reaches a control being torn
    // down.
    FBackFX->SetOnChange(TNotifyEvent());
    delete FBackFX;
    FBackFX = nullptr;
    FChangeLink->OnChange = TNotifyEvent();
    FChangeLink.reset(); // leaves the list it is registered with
}

// Answers the background, position-size and face-controller interfaces itself, and anything else
// through the root; Obj may be null when only the answer is wanted.
HRESULT TQOZCustomControl::QueryInterface(const TGUID& IID, void** Obj) {
    if (IID == IQOZBackground::IID) {
        if (Obj) *Obj = static_cast<IQOZBackground*>(this);
        return S_OK;
    }
    if (IID == IQOZControlPosSize::IID) {
        if (Obj) *Obj = static_cast<IQOZControlPosSize*>(this);
        return S_OK;
    }
    if (IID == IQOZFaceController::IID) {
        if (Obj) *Obj = static_cast<IQOZFaceController*>(this);
        return S_OK;
    }
    return TQOZBaseCustomControl::QueryInterface(IID, Obj);
}

// Face controller -------------------------------------------------------------------------------

void TQOZCustomControl::SetFaceController(TQOZFaceController* Value) {
    // The old controller is unregistered and its removal notice dropped before the new one is
    // linked; the new one gets its notice first, then registration.
    if (FFaceController == Value) return;
    if (FFaceController) {
        FFaceController->UnregisterControl(this);
        FFaceController->RemoveFreeNotification(this);
    }
    FFaceController = Value;
    if (FFaceController) {
        FFaceController->FreeNotification(this);
        FFaceController->RegisterControl(this);
    }
    const TComponentState st = ComponentState();
    // No repaint while loading, reading or being destroyed.
    if (!st.Contains(csLoading) && !st.Contains(csReading) && !st.Contains(csDestroying)) Invalidate();
}

void TQOZCustomControl::NotifyStateChanged() {
    if (FFaceController) FFaceController->StateChanged(this);
}

TFont* TQOZCustomControl::GetFont() {
    // The controller's font if it gives one, else the control's own Font; GetBackFX follows the
    // same fallback.
    if (FFaceController)
        if (TFont* f = FFaceController->GetFont(this)) return f;
    return Font();
}

TQOZ3DCaption* TQOZCustomControl::GetFont3D() { return FFaceController ? FFaceController->GetFont3D(this) : nullptr; }

bool TQOZCustomControl::GetCtlXP() {
    // Without a controller this reads the stored mode, not the resolved one.
    return FFaceController ? FFaceController->GetBorderCtlXP(this) : FThemeMode == ttmPlatform;
}

TQOZFillObject* TQOZCustomControl::GetFillObject() {
    return FFaceController ? FFaceController->GetFillObject(this) : nullptr;
}

TQOZBevel* TQOZCustomControl::GetBevel() { return FFaceController ? FFaceController->GetBevel(this) : nullptr; }

bool TQOZCustomControl::GetBorderCtl3D() { return FFaceController ? FFaceController->GetBorderCtl3D(this) : Ctl3D(); }

TQOZBitmapEffectObject* TQOZCustomControl::GetBackFX() {
    if (FFaceController)
        if (TQOZBitmapEffectObject* fx = FFaceController->GetBackFX(this)) return fx;
    return FBackFX;
}

void TQOZCustomControl::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    // Children are clipped out of the control's painting. The class styles that redraw the whole
    // window on each resize are removed; WMSize invalidates instead.
    Params.Style |= WS_CLIPCHILDREN;
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Theme mode ----------------------------------------------------------------------------------

TQOZThemeMode TQOZCustomControl::UseThemeMode() {
    // Resolved on each call from the stored mode, the parent and the application, so the answer
    // can change without a setter here running.
    return QOZResolveThemeMode(this, FThemeMode, FParentThemeMode, FThemeGlobalMode);
}

void TQOZCustomControl::SetThemeMode(TQOZThemeMode Value) {
    if (FThemeMode == Value) return;
    FThemeMode = Value;
    // While global mode is on, changing the stored mode signals no theme change.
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
    // CtlXP on means ttmPlatform, off means ttmNone. Another stored mode such as ttmNative reads
    // as off, so setting false leaves it alone and setting true switches it to ttmPlatform.
    if (Value != CtlXP()) SetThemeMode(Value ? ttmPlatform : ttmNone);
}

void TQOZCustomControl::DoThemeChanged() {
    // At design time nothing happens, not even the notice to children.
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
    // Answers whether csOpaque changed: wasOpaque equals nonOpaque only when the control went from
    // opaque to not, or back. E.g. opaque before and Transparent now set gives true == true.
    return wasOpaque == nonOpaque;
}

void TQOZCustomControl::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // Only a real change of opaqueness sends CM_TRANSPARENTCHANGED, which Dispatch turns into a
    // new window for a visible control.
    if (CheckOpaqueState()) Perform(CM_TRANSPARENTCHANGED, 0, 0);
}

void TQOZCustomControl::SetParentBackground(bool Value) {
    if (ParentBackground() == Value) return;
    if (Value) FControlStyle.Include(csParentBackground);
    else FControlStyle.Exclude(csParentBackground);
    // Unlike SetTransparent, no notice is sent while an update is open.
    if (CheckOpaqueState() && !IsUpdating()) Perform(CM_TRANSPARENTCHANGED, 0, 0);
}

void TQOZCustomControl::SetPassBackFX(bool Value) {
    if (FFwdBackFX == Value) return;
    FFwdBackFX = Value;
    DoForwardBackFX();
}

void TQOZCustomControl::SetBackFXObject(TQOZBitmapEffectObject* Value) { FBackFX->Assign(Value); }

void TQOZCustomControl::DropBackFXBuffer() {
    // Drops the buffer of whichever effect GetBackFX picks, the controller's or the control's own.
    if (TQOZBitmapEffectObject* fx = GetBackFX()) fx->DestroyBuffer();
}

bool TQOZCustomControl::GetTransparent() {
    return FFaceController ? FFaceController->GetTransparent(this) : FTransparent;
}

TColor TQOZCustomControl::GetBackColor() { return FFaceController ? FFaceController->GetBackColor(this) : Color(); }

// Optimized means transparent, by controller or own flag, with a container picture available;
// erase, size, move and fill then take the copy path.
bool TQOZCustomControl::CheckOptimized() { return GetTransparent() && BackBitmapCheck(); }

// Background chain ----------------------------------------------------------------------------

TBitmap* TQOZCustomControl::BackBitmap() { return BackBitmapCheck() ? QOZBackBitmap(this) : nullptr; }

bool TQOZCustomControl::BackBitmapCheck() { return QOZBackBitmapCheck(this); }

// Returns false here, so FillControl falls through to the solid fill unless a descendant draws the
// area.
bool TQOZCustomControl::BackDrawArea(TCanvas*, const TRect&, const TPoint&, Word) { return false; }

HPALETTE TQOZCustomControl::BackBitmapPalette() { return QOZBackBitmapPalette(this); }

void TQOZCustomControl::BackUpdate() {
    // Skipped while loading or destroying. Otherwise the effect buffer is dropped before the
    // repaint so it is rebuilt from the current background, and QOZBackUpdate runs last.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    DropBackFXBuffer();
    Repaint();
    QOZBackUpdate(this);
}

// Painting ------------------------------------------------------------------------------------

void TQOZCustomControl::Paint() {
    // Nothing is painted while loading. At run time the border restore follows the fill; at design
    // time an empty control gets a dashed outline instead.
    if (ComponentState().Contains(csLoading)) return;
    FillControl();
    if (!ComponentState().Contains(csDesigning)) RestoreBorderBack();
    else if (GetEmpty()) DrawDashedFrame();
}

void TQOZCustomControl::FillControl() {
    // Themed with the parent's background: the erase step has drawn it already.
    if (IsThemed() && ParentBackground()) return;
    const TRect r = ClientRect();
    // The optimized path may draw the background itself; when BackDrawArea declines, the solid
    // fill below runs.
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
    // Themed and not opaque: the parent's look is painted into the erase DC. A double-buffered
    // parent goes through PerformEraseBackground; otherwise the platform style draws it for
    // ttmPlatform, or the library's services for the native mode. Result 1 marks the background as
    // erased.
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
    // Every other case gets the default erase.
    TMessage& msg = reinterpret_cast<TMessage&>(M);
    inherited::Dispatch(msg);
}

void TQOZCustomControl::WMSize(TWMSize& M) {
    inherited::Dispatch(reinterpret_cast<TMessage&>(M));
    // A new size invalidates the effect buffer; the optimized case refreshes through BackUpdate,
    // any other case just invalidates.
    DropBackFXBuffer();
    if (CheckOptimized()) BackUpdate();
    else Invalidate();
}

void TQOZCustomControl::WMMove(TMessage& M) {
    inherited::Dispatch(M);
    // A moved transparent control shows a different part of the container, so it repaints at once
    // together with its non-windowed children.
    if (CheckOptimized()) {
        DropBackFXBuffer();
        Repaint();
        PaintControls(FCanvas->Handle(), nullptr);
    }
    // FMoving is set by the hit test when a caption drag starts, so OnMove fires on the first
    // WM_MOVE after each such hit test.
    if (FMoving) {
        FMoving = false;
        DoMove();
    }
}

void TQOZCustomControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // The library's theme notice goes straight to DoThemeChanged; the platform's WM_THEMECHANGED
    // is handled by the base first and ignored at design time.
    case CM_QOZTHEMECHANGED: DoThemeChanged(); return;
    case WM_THEMECHANGED:
        inherited::Dispatch(M);
        if (!ComponentState().Contains(csDesigning)) DoThemeChanged();
        return;
    case CM_STYLECHANGED: return; // a style switch reaches us by window recreation alone
    case CM_TRANSPARENTCHANGED:
        // Opaqueness here takes a new window; hidden or handle-less controls are left alone.
        if (Visible() && HandleAllocated()) RecreateWnd();
        return;
    case CM_QOZSCROLLBOXSCROLLEVENT:
        // Scrolling a container moves the picture under a transparent control, so its children are
        // told the background changed.
        if (CheckOptimized()) NotifyControls(CM_QOZBACKCHANGED);
        return;
    case CM_SYSCOLORCHANGE:
        inherited::Dispatch(M);
        if (!FTransparent) Invalidate();
        return;
    case WM_ERASEBKGND: WMEraseBkgnd(reinterpret_cast<TWMEraseBkgnd&>(M)); return;
    case WM_SIZE: WMSize(reinterpret_cast<TWMSize&>(M)); return;
    case WM_MOVE: WMMove(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        inherited::Dispatch(M);
        // The after-enter/exit event is posted, so it fires only after the focus change and its
        // handlers are done.
        if (HandleAllocated())
            PostMessage(Handle(), M.Msg == WM_SETFOCUS ? CM_QOZAFTERENTER : CM_QOZAFTEREXIT, 0, 0);
        NotifyStateChanged();
        GetChange(nullptr);
        return;
    case CM_ENABLEDCHANGED:
        NotifyStateChanged();
        // Falls through to the inherited handling after telling the controller.
        break;
    case CM_QOZAFTERENTER:
        if (OnAfterEnter) OnAfterEnter(this);
        return;
    case CM_QOZAFTEREXIT:
        if (OnAfterExit) OnAfterExit(this);
        return;
    default: break;
    }
    inherited::Dispatch(M);
}

// Focus, mouse and flat borders ----------------------------------------------------------------

void TQOZCustomControl::DoEnter() {
    inherited::DoEnter();
    // Entered is set and the controller told only after the base's enter handling has run.
    FEntered = true;
    NotifyStateChanged();
    if (FFlat || FFaceController) RestoreBorderFront();
}

void TQOZCustomControl::DoExit() {
    // The reverse of DoEnter: state and border go first, the base's exit handling last.
    FEntered = false;
    NotifyStateChanged();
    RestoreBorderBack();
    inherited::DoExit();
}

// Each switch costs a realign, a change notice and a background refresh, so MouseEnter calls it
// only when the hot state is not already set.
void TQOZCustomControl::InternalMouseAbove(bool Value) {
    NotifyStateChanged();
    FInternalMouseAbove = Value;
    Realign();
    GetChange(nullptr);
    BackUpdate();
}

void TQOZCustomControl::MouseEnter() {
    TQOZBaseCustomControl::MouseEnter();
    // Set before the controller is told and the control repaints, so both see the hot state.
    FMouseAbove = true; // entering does not redraw a flat border
    if (FFaceController && !FInternalMouseAbove) InternalMouseAbove(true);
}

void TQOZCustomControl::MouseExit() {
    FMouseAbove = false;
    // The flat border goes back only when the control was not entered and is not held hot for a
    // controller.
    if (!FEntered && FFlat && !FInternalMouseAbove) RestoreBorderBack();
    if (FFaceController) {
        // A leave into one of our own children keeps the hot look.
        POINT pt{};
        GetCursorPos(&pt);
        // Example: a cursor at client (10, 5) inside a 100 by 40 client rect means the mouse left
        // into a child, so the hot state stays.
        if (!ClientRect().Contains(ScreenToClient(pt))) InternalMouseAbove(false);
    }
    TQOZBaseCustomControl::MouseExit();
}

void TQOZCustomControl::SetEntered(bool Value) {
    if (FEntered == Value) return;
    FEntered = Value;
    // Clearing it on a flat control restores the border at once.
    if (!Value && FFlat) RestoreBorderBack();
}

void TQOZCustomControl::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    DoFlatChanged();
    // After DoFlatChanged, a newly flat control restores its resting border and a no-longer-flat
    // one draws its front border.
    if (FFlat) RestoreBorderBack();
    else RestoreBorderFront();
}

void TQOZCustomControl::DrawThemeBevel(TQOZThemeMode Mode, TCanvas* Canvas, const TRect& Rect) {
    TThemedEdit detail = teEditTextNormal;
    // Disabled wins over read-only, read-only over hot, and hot over focused.
    if (!Enabled()) detail = teEditTextDisabled;
    else if (GetReadOnly()) detail = teEditTextReadOnly;
    else if (FMouseAbove) detail = teEditTextHot;
    else if (Focused()) detail = teEditTextFocused;
    QOZThemeServices()->DrawElement(Mode, Canvas->Handle(), detail, Rect);
}

// The unthemed borders go on the whole window, non-client area included.
void TQOZCustomControl::PaintClassicBorder(bool Front) {
    if (!HandleAllocated()) return;
    HWND wnd = Handle();
    // The window DC covers the non-client area with its origin at the window's top left, hence r
    // from 0,0 to the window size.
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    RECT wr{};
    GetWindowRect(wnd, &wr);
    TRect r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
    auto frame = [dc](const TRect& R, TColor C) {
        HBRUSH br = CreateSolidBrush(ColorToRGB(C));
        RECT rr = R;
        FrameRect(dc, &rr, br);
        DeleteObject(br);
    };
    if (Front) {
        if (Ctl3D()) {
            // Front and 3D: a dark frame shifted one pixel to the bottom right, a face-coloured
            // one at the top left, then a sunken edge drawn over them.
            frame(TRect(r.Left + 1, r.Top + 1, r.Right, r.Bottom), clWindowFrame);
            frame(TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), clBtnFace);
            RECT rr = r;
            DrawEdge(dc, &rr, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        } else {
            frame(r, clWindowFrame);
        }
    } else {
        // Back: the border is painted over with the face colour, two rings deep when the border is
        // 3D, one otherwise.
        if (GetBorderCtl3D()) {
            frame(r, clBtnFace);
            r.Inflate(-1, -1);
        }
        frame(r, clBtnFace);
    }
    ReleaseDC(wnd, dc);
}

void TQOZCustomControl::RestoreBorderFront() {
    const TQOZThemeMode mode = UseThemeMode();
    if (mode != ttmNone) DrawThemeBevel(mode, FCanvas.get(), ClientRect());
    else PaintClassicBorder(true);
}

void TQOZCustomControl::RestoreBorderBack() {
    // Focused, non-flat or hovered controls keep their front border.
    if (Focused() || !FFlat || FMouseAbove) return;
    const TQOZThemeMode mode = UseThemeMode();
    if (mode != ttmNone) DrawThemeBevel(mode, FCanvas.get(), ClientRect());
    else PaintClassicBorder(false);
}

// Moving and sizing ----------------------------------------------------------------------------

void TQOZCustomControl::SetShowGrip(bool Value) {
    if (FShowGrip == Value) return;
    FShowGrip = Value;
    // A loading control is not recreated.
    if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TQOZCustomControl::DoMove() {
    if (OnMove) OnMove(this);
}

void TQOZCustomControl::GetMoveRect(TRect& Rect) { Rect = ClientRect(); }

void TQOZCustomControl::GetSizeRect(TRect& Rect) { Rect = ClientRect(); }

void TQOZCustomControl::WMNCHitTest(TMessage& M) {
    inherited::Dispatch(M);
    // Locked and design-time controls keep the default hit test.
    if (FLocked || ComponentState().Contains(csDesigning)) return;
    // LParam holds screen coordinates as signed 16-bit halves, so a point left of or above the
    // primary screen stays negative.
    const TPoint p = ScreenToClient(TPoint(SHORT(M.LParam & 0xFFFF), SHORT((M.LParam >> 16) & 0xFFFF)));
    auto bringToFront = [this] {
        if (FAutoBring && HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    // Sizing is tried first, and only over the client area. With the grip, any point at or past
    // the grip's top left is the bottom-right corner; without it, the border band of width
    // FBorderSense decides.
    if (FAllowSize && M.Result == HTCLIENT) {
        LRESULT code = HTNOWHERE;
        if (FShowGrip) {
            TRect r;
            GetSizeRect(r);
            if (p.X >= r.Left && p.Y >= r.Top) code = HTBOTTOMRIGHT;
        } else {
            code = QOZControlSizingHitTest(HandleAllocated() ? Handle() : nullptr, p, ClientRect(), FBorderSense);
        }
        if (code != HTNOWHERE) {
            bringToFront();
            M.Result = code;
            return;
        }
    }
    // Aligned controls cannot be moved by dragging.
    if (Align() != alNone) return;
    TRect r;
    GetMoveRect(r);
    if (FAllowMove && r.Contains(p) && M.Result == HTCLIENT) {
        FMoving = true;
        // The caption answer lets the system drag the window, and FMoving makes the next WM_MOVE
        // fire OnMove.
        MouseMove(TShiftState(), p.X, p.Y);
        M.Result = HTCAPTION;
        bringToFront();
    }
}

// Image-list link ------------------------------------------------------------------------------

bool TQOZCustomControl::SwapImageList(TCustomImageList* Value) {
    return QOZSwapImageList(this, FChangeLink.get(), FImageList, Value);
}

void TQOZCustomControl::SetImageList(TCustomImageList* Value) {
    SwapImageList(Value);
    GetIMLChange(nullptr); // even for the same list
}

void TQOZCustomControl::SetIndex(int Index, Integer Value) {
    Integer& field = Index == 0 ? FIndex : FListIndex;
    // Negative values are ignored, e.g. SetImageIndex(-1) leaves FIndex as it is; without a list
    // nothing is refreshed.
    if (Value < 0 || field == Value) return;
    field = Value;
    if (FImageList) GetIMLChange(nullptr);
}

bool TQOZCustomControl::IsImageListStored() const { return FImageList && !QOZIsGlobalIdent(FImageList); }

// Empty when there is no list or the list and index pair is not a valid item.
bool TQOZCustomControl::IMLEmpty() { return !(FImageList && QOZIMLIsValidItem(FImageList, FListIndex, FIndex)); }

void TQOZCustomControl::GetIMLChange(TObject* Sender) { GetChange(Sender); }

void TQOZCustomControl::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    QOZDefineRootProperties(Filer, FImageList, TEvent<TCustomImageList*>(this, &TQOZCustomControl::SetImageList),
                            TEvent<bool>(this, &TQOZCustomControl::SetCtlXP));
}

void TQOZCustomControl::Loaded() {
    inherited::Loaded();
    // Lists that are resolved only after the whole stream is read get one refresh here.
    if (QOZImageListResolvedOnLoad(FImageList)) GetIMLChange(nullptr);
}

void TQOZCustomControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Only removals matter; the image list, the face controller and the effect's alpha list are
    // each dropped when they go.
    if (Operation != opRemove || !AComponent) return;
    if (AComponent == FImageList) SetImageList(nullptr);
    if (AComponent == FFaceController) SetFaceController(nullptr);
    QOZEffectListRemoved(this, FBackFX, AComponent);
}
