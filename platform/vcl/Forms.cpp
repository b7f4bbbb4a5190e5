/*
 * Implements the top-level window layer: forms, the global Application object and the Screen
 * registry of forms. A static initializer installs hook functions into the controls layer and
 * creates both globals, and ResetApplication swaps them for fresh ones. Each TCustomForm adds
 * itself to Screen when built and removes itself when destroyed. Forms report activation and focus
 * to Screen, which records the active form and control. TApplication pumps messages in Run,
 * HandleMessage and the nested loop of ShowModal, owns a hidden utility window whose timers drive
 * the hint window, and deletes forms released through CM_RELEASE.
 */
#include "vcl/Forms.h"

#include "vcl/ControlsInternal.h"
#include "vcl/Dialogs.h"
#include "rtl/Clock.h"
#include "vcl/ImgList.h"
#include "win/Backend.h"

#include <algorithm>

// Global application object, created by the static initializer below and replaced by
// ResetApplication; every thunk checks it for null first.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// Routes exceptions from the controls layer to the application; with no application, the exception
// being handled is rethrown.
void HandleExceptionThunk(TObject* Sender) {
    if (Application) Application->HandleException(Sender);
    else throw;
}
void CancelHintThunk() {
    if (Application) Application->CancelHint();
}
void ControlDestroyed(TControl* Control) {
    if (Application) Application->ControlDestroyed_(Control);
}
// Fall back to clInfoBk and crDefault while the globals do not exist.
TColor HintColorThunk() { return Application ? Application->HintColor() : TColor(clInfoBk); }
TCursor ScreenCursorThunk() { return Screen ? Screen->Cursor() : crDefault; }
void HintMouseThunk(TControl* Control, TMessage& Message) {
    if (Application) Application->HintMouseMessage(Control, Message);
}
// Resolves a global component name against the screen's forms with case-insensitive SameText; the
// first match wins, and null comes back when there is no screen or no match.
TComponent* FindGlobalForm(const String& Name) {
    if (!Screen) return nullptr;
    for (int i = 0; i < Screen->CustomFormCount(); ++i)
        if (SameText(Screen->CustomForms(i)->Name(), Name)) return Screen->CustomForms(i);
    return nullptr;
}

// Static object whose constructor runs during static initialization: it connects the controls
// layer to this layer through function hooks, then creates both globals.
struct TFormsInit {
    TFormsInit() {
        qoz_controls::HandleExceptionHook = &HandleExceptionThunk;
        qoz_controls::CancelHintHook = &CancelHintThunk;
        qoz_controls::ControlDestroyedHook = &ControlDestroyed;
        qoz_controls::HintColorHook = &HintColorThunk;
        qoz_controls::ScreenCursorHook = &ScreenCursorThunk;
        qoz_forms_hooks::HintMouseMessage = &HintMouseThunk;
        RegisterFindGlobalComponentProc(&FindGlobalForm);
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
    }
} gFormsInit;
} // namespace

// The new globals are in place before the old objects are deleted, so hooks fired during their
// teardown reach valid objects.
void ResetApplication() {
    // The window manager was reset: every window is gone, so the old objects only forget theirs.
    TApplication* oldApp = Application;
    TScreen* oldScreen = Screen;
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
    qoz_controls::ResetMouseControl();
    // Forms still alive keep talking to the screen they registered with; free it only when none is.
    if (oldScreen && oldScreen->CustomFormCount() == 0) delete oldScreen;
    delete oldApp;
}

// Offers a copy of the message to OnMessage first; a handled message returns 0, otherwise the
// window procedure's result is returned.
LRESULT ApplicationDispatch(const MSG* Msg) {
    MSG m = *Msg;
    bool handled = false;
    if (Application && Application->OnMessage) Application->OnMessage(m, handled);
    if (handled) return 0;
    return DispatchMessage(&m);
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TMonitor)

TRect TMonitor::BoundsRect() const {
    // Covers the primary display only, sized from the system screen metrics.
    return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// An empty work area from the system falls back to the full display bounds.
TRect TMonitor::WorkareaRect() const {
    RECT r{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    if (r.IsEmpty()) return BoundsRect();
    return r;
}

// ---------------------------------------------------------------------------------------------
// TCustomForm
PUBLISHED(TCustomForm) {
    // Streamed form properties; defaultValue gives the value a stream need not store, and Visible
    // is redeclared so forms default to hidden.
    b.property(u"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    b.property(u"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .defaultValue(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    b.property(u"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).defaultValue(bsSizeable);
    b.property(u"Caption", &TCustomForm::CaptionProp, &TCustomForm::SetCaptionProp);
    b.property(u"ClientHeight", &TCustomForm::ClientHeightProp, &TCustomForm::SetClientHeightProp);
    b.property(u"ClientWidth", &TCustomForm::ClientWidthProp, &TCustomForm::SetClientWidthProp);
    b.property(u"Color", &TCustomForm::ColorProp, &TCustomForm::SetColorProp).defaultValue(clBtnFace).typeName(u"TColor");
    b.property(u"Font", &TControl::Font, &TControl::SetFont);
    b.property(u"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).defaultValue(fsNormal);
    b.property(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).defaultValue(false);
    b.property(u"OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).defaultValue(false);
    b.property(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    b.property(u"Position", &TCustomForm::Position, &TCustomForm::SetPosition).defaultValue(poDefaultPosOnly);
    b.property(u"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).defaultValue(true);
    b.property(u"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor).defaultValue(dmActiveForm);
    b.property(u"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).defaultValue(wsNormal);
    b.property(u"OnActivate", &TCustomForm::OnActivate);
    b.property(u"OnClose", &TCustomForm::OnClose);
    b.property(u"OnCloseQuery", &TCustomForm::OnCloseQuery);
    b.property(u"OnCreate", &TCustomForm::OnCreate);
    b.property(u"OnDeactivate", &TCustomForm::OnDeactivate);
    b.property(u"OnDestroy", &TCustomForm::OnDestroy);
    b.property(u"OnHide", &TCustomForm::OnHide);
    b.property(u"OnPaint", &TCustomForm::OnPaint);
    b.property(u"OnShow", &TCustomForm::OnShow);
    b.redeclare(u"Visible").defaultValue(false);
}
IMPLEMENT_CLASS(TForm)

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // fsCreating stays set until AfterConstruction clears it just before OnCreate.
    FFormState.Include(fsCreating);
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Forms start hidden; a Visible set while loading is only acted on at the end of
    // AfterConstruction.
    FVisible = false;
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    FColor = clBtnFace;
    FParentFont = false;
    FParentColor = false;
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
    // Registers with the Screen current at construction; the destructor removes the form from
    // whatever Screen is current then.
    if (Screen) Screen->AddForm_(this);
}

// Builds a plain TForm with no form stream: FCreated is set first so AfterConstruction skips
// InitInheritedComponent, and AfterConstruction is then called explicitly.
TCustomForm* TCustomForm::CreateNew(TComponent* AOwner) {
    auto* f = new TForm(AOwner);
    f->FCreated = true; // no form stream
    f->AfterConstruction();
    return f;
}

void TCustomForm::AfterConstruction() {
    inherited::AfterConstruction();
    if (!FCreated) {
        FCreated = true;
        // The streams of the form's classes below TForm describe it, ancestors first.
        if (ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass())
            InitInheritedComponent(this, TForm::StaticClass());
    }
    // Creation state is cleared before OnCreate runs, so the handler sees a finished form.
    FFormState.Exclude(fsCreating);
    DoCreate();
    // The field is cleared so that Show starts from a hidden form and shows it through SetVisible.
    if (FVisible) {
        FVisible = false;
        Show();
    }
}

void TCustomForm::BeforeDestruction() {
    // OnDestroy runs here only when csDestroying is not yet set; the destructor checks the same
    // flag before calling it.
    if (!ComponentState().Contains(csDestroying)) DoDestroy();
    inherited::BeforeDestruction();
}

TCustomForm::~TCustomForm() {
    if (!FComponentState.Contains(csDestroying)) DoDestroy();
    // Setting csDestroying first makes DefocusControl take its teardown path while children go.
    FComponentState.Include(csDestroying);
    // Unregistering keeps the application and screen from holding this form as main form, hint
    // owner, active form or list entry.
    if (Application) Application->FormDestroyed_(this);
    if (Screen) Screen->RemoveForm_(this);
    // Re-enables windows disabled by a modal loop still running for this form; IsWindow skips
    // those already destroyed.
    for (HWND h : FDisabledWindows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    FActiveControl = nullptr;
    FFocusedControl = nullptr;
    if (FCanvas) FCanvas->FreeHandle();
    // Our children and window go while we are still a form.
    if (FHandle) DestroyHandle();
    DestroyComponents();
}

// Each Do* method, Activate and Deactivate only raise their event when a handler is assigned.
void TCustomForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::ReadState(TReader* Reader) {
    // The stream says how large the client area is; the frame comes from the border style read
    // with it, so the size is settled once everything is read.
    inherited::ReadState(Reader);
}

void TCustomForm::Loaded() {
    inherited::Loaded();
    if (FActiveControl && !FActiveControl->ComponentState().Contains(csLoading)) {
        // Streams name the active control before it exists; it is checked once all are read.
    }
}

// Drops the form's references to a component being removed, so ActiveControl and the focus chain
// never point at freed controls.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FActiveControl) FActiveControl = nullptr;
        if (AComponent == FFocusedControl) FFocusedControl = nullptr;
    }
}

void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Components that are not controls first, then the controls in z-order.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        // HasParent is false for components without a parent control; those are only owned, so the
        // inherited walk over controls would miss them.
        if (!c->HasParent()) Proc(c);
    }
    inherited::GetChildren(Proc, Root);
}

// Window ------------------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& P) {
    inherited::CreateParams(P);
    if (FParent) return; // a form placed inside another control is a child window
    // Top-level forms replace the inherited style; the border style picks the frame, e.g.
    // bsSizeable gives WS_CAPTION | WS_THICKFRAME.
    P.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    P.ExStyle = 0;
    switch (FBorderStyle) {
    case bsNone: P.Style |= WS_POPUP; break;
    case bsSingle: P.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: P.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        P.Style |= WS_POPUP | WS_CAPTION;
        P.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        P.Style |= WS_CAPTION;
        P.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        P.Style |= WS_CAPTION | WS_THICKFRAME;
        P.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // Minimize and maximize boxes exist only for bsSingle and bsSizeable, and the help button only
    // without either box: {biSystemMenu, biHelp} gets WS_EX_CONTEXTHELP, the default icon set does
    // not.
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) P.Style |= WS_SYSMENU;
        if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
            if (FBorderIcons.Contains(biMinimize)) P.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) P.Style |= WS_MAXIMIZEBOX;
        }
        if (FBorderIcons.Contains(biHelp) && !FBorderIcons.Contains(biMinimize) && !FBorderIcons.Contains(biMaximize))
            P.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (FFormStyle == fsStayOnTop) P.ExStyle |= WS_EX_TOPMOST;
    if (!Enabled()) P.Style |= WS_DISABLED;
    P.WndParent = nullptr;
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    // An MDI child needs a main form other than itself whose style is fsMDIForm; otherwise
    // EInvalidOperation is raised.
    if (FFormStyle == fsMDIChild) {
        // An MDI child lives in the client window of the main MDI form.
        if (!main || main == this || main->FormStyle() != fsMDIForm)
            throw EInvalidOperation(u"Cannot create form. No MDI forms are currently active");
        P.ExStyle |= WS_EX_MDICHILD;
        P.Style = (P.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
        // While FMeasuring is set, no window is forced into existence, so parameters can be
        // computed without creating the main form's handle.
        if (!FMeasuring) {
            main->HandleNeeded();
            P.WndParent = main->ClientHandle();
        }
        P.WindowClass.style = CS_DBLCLKS;
        return;
    }
    // Other top-level forms are owned by the main form's window when it exists, which keeps them
    // above it.
    if (!FMeasuring && main && main != this && main->HandleAllocated()) P.WndParent = main->Handle_();
    P.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
    inherited::CreateWnd();
    // Only an fsMDIForm without a client window gets one, sized to the current client area; WMSize
    // keeps it filling that area afterwards.
    if (FFormStyle == fsMDIForm && !FClientHandle) {
        // The client area of an MDI frame is a window of its own that hosts the children.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DefWindowProc;
            wc.hInstance = HInstance;
            wc.lpszClassName = u"MDICLIENT";
            RegisterClass(&wc);
            registered = true;
        }
        RECT r{};
        ::GetClientRect(FHandle, &r);
        FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, u"MDICLIENT", nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, r.Width(),
                                       r.Height(), FHandle, nullptr, HInstance, nullptr);
    }
}

void TCustomForm::DestroyWnd() {
    // The MDI client window and the canvas's device context are dropped before the inherited step
    // runs.
    FClientHandle = nullptr;
    if (FCanvas) FCanvas->FreeHandle();
    inherited::DestroyWnd();
}

TRect TCustomForm::ClientRect() {
    // Without a handle the client rect is computed from the stored size instead of queried from
    // the system.
    if (FHandle) return TWinControl::ClientRect();
    return ClientRectNoHandle();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The frame comes from CreateParams, so a live window is recreated; at design time the
    // existing window is kept.
    if (FHandle && !ComponentState().Contains(csDesigning)) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    if (FHandle) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    FFormStyle = Value;
    if (FHandle) {
        // Switching between fsNormal and fsStayOnTop is done in place with SetWindowPos; the MDI
        // styles rebuild the window through CreateParams.
        if (Value == fsStayOnTop || Value == fsNormal)
            SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        else RecreateWnd();
    }
}

void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetPixelsPerInch(int Value) {
    // Zero or negative values are ignored and the previous value stays.
    if (Value > 0) FPixelsPerInch = Value;
}

TWindowState TCustomForm::WindowState() {
    // With a window the live state is read from the system, so a user's minimize or maximize is
    // reported although FWindowState was not updated.
    if (FHandle) {
        if (IsIconic(FHandle)) return wsMinimized;
        if (IsZoomed(FHandle)) return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    FWindowState = Value;
    if (FHandle && FShowing) {
        // The command table is indexed by the enum value, so wsNormal, wsMinimized and wsMaximized
        // must keep that order; a form not showing only stores the state for CMShowingChanged.
        static const int cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(FHandle, cmds[Value]);
    }
}

TMonitor* TCustomForm::Monitor() const { return Screen ? Screen->PrimaryMonitor() : nullptr; }

void TCustomForm::PlaceOnScreen() {
    // FPlaced makes placement happen once per form, so later shows never move it.
    if (FPlaced) return;
    FPlaced = true;
    TRect area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 1024, 768);
    TRect scr = Screen ? Screen->DesktopRect() : area;
    TCustomForm* center = nullptr;
    // Centring halves the difference of sizes: a 320x240 form on a 1920x1080 desktop lands at
    // (800, 420).
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: {
        TRect r = FPosition == poScreenCenter ? scr : scr;
        SetBounds(r.Left + (r.Width() - FWidth) / 2, r.Top + (r.Height() - FHeight) / 2, FWidth, FHeight);
        return;
    }
    case poMainFormCenter: center = Application ? Application->MainForm() : nullptr; break;
    case poOwnerFormCenter: center = dynamic_cast<TCustomForm*>(Owner()); break;
    // Any other position keeps the bounds as they are.
    default: return;
    }
    // An owner that is not a form, or is this form, falls back to the main form, and then to the
    // desktop.
    if (!center || center == this) center = Application ? Application->MainForm() : nullptr;
    if (center && center != this) {
        TRect r = center->BoundsRect();
        SetBounds(r.Left + (r.Width() - FWidth) / 2, r.Top + (r.Height() - FHeight) / 2, FWidth, FHeight);
    } else {
        SetBounds(scr.Left + (scr.Width() - FWidth) / 2, scr.Top + (scr.Height() - FHeight) / 2, FWidth, FHeight);
    }
}

void TCustomForm::CMShowingChanged(TMessage&) {
    // fsShowing marks the form while OnShow runs and is cleared if the handler throws, so the flag
    // never sticks.
    if (FShowing) {
        FFormState.Include(fsShowing);
        try {
            DoShow();
        } catch (...) {
            FFormState.Exclude(fsShowing);
            throw;
        }
        FFormState.Exclude(fsShowing);
        // Placement follows OnShow, so a handler can still resize the form before it is centred.
        PlaceOnScreen();
        static const int cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
        ShowWindow(FHandle, cmds[FWindowState]);
        if (FFormStyle == fsStayOnTop)
            SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // A form shown minimized is neither brought forward nor activated.
        if (FWindowState != wsMinimized) {
            SetForegroundWindow(FHandle);
            SetActiveWindow(FHandle);
        }
    } else {
        DoHide();
        ShowWindow(FHandle, SW_HIDE);
        // Hiding an active form deactivates it, which raises CM_DEACTIVATE.
        if (FActive) SetActive(false);
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    // An already visible form is still brought forward and activated.
    if (FHandle && FShowing && FWindowState != wsMinimized) {
        SetForegroundWindow(FHandle);
        SetActiveWindow(FHandle);
    }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::SendCancelMode(TControl* Sender) {
    // Lets the active control, and a capturing control other than Sender, abandon any mouse mode
    // they are in.
    if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
    TControl* cap = GetCaptureControl();
    if (cap && cap != Sender) cap->Perform(WM_CANCELMODE, 0, 0);
}

// Activation and focus ------------------------------------------------------------------------

void TCustomForm::WMActivate(TWMActivate& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    // After default handling, the form's own active state follows the activation flag, except at
    // design time.
    if (!ComponentState().Contains(csDesigning)) SetActive(M.Active != WA_INACTIVE);
}

void TCustomForm::SetActive(bool Value) {
    // Deactivating an inactive form does nothing, while activating an active one runs again to
    // restore focus and the screen's record, without a second CM_ACTIVATE.
    if (FActive == Value && !Value) return;
    bool was = FActive;
    FActive = Value;
    if (Value) {
        // With no active control yet, FindNextControl picks the first one.
        if (!FActiveControl && !ComponentState().Contains(csDesigning))
            FActiveControl = FindNextControl(nullptr, true, true, false);
        SetWindowFocus();
        if (Screen) Screen->SetActive_(this, FActiveControl);
        if (!was) Perform(CM_ACTIVATE, 0, 0);
    } else {
        Perform(CM_DEACTIVATE, 0, 0);
    }
}

void TCustomForm::CMActivate(TMessage&) {
    // fsActivated records that the form has been activated at least once.
    FFormState.Include(fsActivated);
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::SetWindowFocus() {
    HWND target = nullptr;
    // Focus goes to the active control when it can take it, otherwise to the form window; nothing
    // is sent when focus is already there.
    if (FActiveControl && FActiveControl->CanFocus()) target = FActiveControl->Handle();
    else target = Handle();
    if (GetFocus() != target) ::SetFocus(target);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    // Only a control on this form, other than the form, that can take focus is accepted; while
    // loading, focusability is not checked. Null clears the active control.
    if (Control && !(Control != this && GetParentForm(Control) == this &&
                     (ComponentState().Contains(csLoading) || Control->CanFocus())))
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    // On an inactive or loading form the choice is only remembered, and SetActive applies it
    // later.
    if (!ComponentState().Contains(csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    bool wasActive = FActive;
    SetActiveControl(Control);
    // An inactive form activates itself, which focuses the new active control; an active one
    // refocuses only when the control's window lacks focus.
    if (!wasActive) SetFocus();
    else if (Control && Control->HandleAllocated() && GetFocus() != Control->Handle_()) SetWindowFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // During teardown references are dropped without any focus work; otherwise a removed control
    // passes the focus chain to its parent, and an active control inside it is cleared through
    // SetActiveControl.
    if (ComponentState().Contains(csDestroying)) {
        if (Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
        if (Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
        return;
    }
    if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
    if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // csFocusing blocks re-entry while enter and exit handlers run; refocusing the current control
    // only refreshes the screen's record.
    if (!Control || Control->FControlState.Contains(csFocusing)) return false;
    if (FFocusedControl == Control) {
        if (Screen) Screen->SetActive_(this, Control);
        return true;
    }
    Control->FControlState.Include(csFocusing);
    try {
        if (Control != this) FActiveControl = Control;
        // Example: moving from Edit1 in Panel1 to Edit2 in Panel2 sends CM_EXIT to Edit1 then
        // Panel1, then CM_ENTER to Panel2 then Edit2.
        TWinControl* cur = FFocusedControl ? FFocusedControl : this;
        // Every control we leave hears CM_EXIT, innermost first; those we enter CM_ENTER,
        // outermost first.
        while (cur && cur != this && !cur->ContainsControl(Control)) {
            TWinControl* next = cur->Parent();
            // FFocusedControl moves before each message, so a handler sees the chain as it will be
            // after the exit.
            FFocusedControl = next;
            cur->Perform(CM_EXIT, 0, 0);
            cur = next;
        }
        // If the walk ended outside the subtree containing Control, entering starts again from the
        // form.
        if (!cur || !cur->ContainsControl(Control)) cur = this;
        while (cur != Control) {
            TWinControl* t = Control;
            while (t->Parent() && t->Parent() != cur) t = t->Parent();
            if (t->Parent() != cur) break;
            cur = t;
            FFocusedControl = t;
            t->Perform(CM_ENTER, 0, 0);
        }
        FFocusedControl = Control;
        Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
        // Screen records null when the form itself takes focus.
        if (Screen) Screen->SetActive_(this, Control == this ? nullptr : Control);
    } catch (...) {
        // The guard flag is cleared on every way out, including a throwing handler.
        Control->FControlState.Exclude(csFocusing);
        throw;
    }
    Control->FControlState.Exclude(csFocusing);
    return true;
}

// Only the form's own visibility and enabled state are checked, not those of its controls.
bool TCustomForm::CanFocus() { return FVisible && Enabled(); }

void TCustomForm::SetFocus() {
    // An inactive form must be focusable and is brought to the foreground; SetActive is called
    // directly only if the WM_ACTIVATE from SetActiveWindow did not already activate it.
    if (!FActive) {
        if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
        SetForegroundWindow(Handle());
        SetActiveWindow(Handle());
        if (!FActive) SetActive(true);
    } else {
        SetWindowFocus();
    }
}

// Keyboard ----------------------------------------------------------------------------------

void TCustomForm::CMDialogKey(TMessage& M) {
    // With Alt held nothing is navigated and the key goes to the children; Tab moves forward,
    // Shift+Tab backward, and Ctrl+Tab is passed on.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (M.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                M.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Arrow keys move among controls in the active control's parent, Right and Down
            // forward; arrows are never broadcast, even when no control is active.
            if (FActiveControl && FActiveControl->Parent()) {
                FActiveControl->Parent()->SelectNext(FActiveControl, M.WParam == VK_RIGHT || M.WParam == VK_DOWN, false);
                M.Result = 1;
            }
            return;
        default: break;
        }
    }
    // Keys not used for navigation are offered to the child controls.
    Broadcast(M);
}

// The form has no shortcuts of its own and always reports the key as not handled.
bool TCustomForm::IsShortCut(TWMKey&) { return false; }

// Closing and modality ----------------------------------------------------------------------

bool TCustomForm::CloseQuery() {
    bool can = true;
    // Closing is allowed unless OnCloseQuery clears the flag.
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
    // During ShowModal a close only sets mrCancel; the modal loop then runs CloseModal.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    // MDI children minimize when they have a minimize box and otherwise refuse to close, unless
    // OnClose changes the action.
    if (FFormStyle == fsMDIChild) action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application for any action but caNone; caFree frees the form
    // later through Release.
    if (Application && Application->MainForm() == this) Application->Terminate();
    else if (action == caHide) Hide();
    else if (action == caMinimize) SetWindowState(wsMinimized);
    else Release();
}

// Runs once the modal loop has a result; a veto from OnCloseQuery or OnClose, or an exception,
// resets the result to mrNone so the loop goes on.
void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    try {
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
    } catch (...) {
        FModalResult = mrNone;
        if (Application) Application->HandleException(this);
        return;
    }
    // caHide and caMinimize keep the result so the loop ends; caFree also queues the form's
    // deletion.
    if (action == caNone) FModalResult = mrNone;
    else if (action == caFree) Release();
}

void TCustomForm::Release() {
    // Deletion is deferred through a posted CM_RELEASE, so the form is not freed while its
    // handlers are on the stack; without a window the application's utility window deletes it from
    // LParam.
    if (HandleAllocated()) PostMessage(FHandle, CM_RELEASE, 0, 0);
    else PostMessage(Application ? Application->Handle() : nullptr, CM_RELEASE, 0, LPARAM(this));
}

// Nothing may touch the form after this call.
void TCustomForm::CMRelease(TMessage&) { delete this; }

namespace {
// Holds the modal form's window, which is skipped, and the list that collects the windows disabled
// for the modal loop.
struct TDisableContext {
    HWND Except;
    std::vector<HWND>* List;
};
// EnumWindows callback: disables each visible, enabled top-level window other than the modal one
// and records it; returning TRUE continues the enumeration.
BOOL DisableWindow(HWND Wnd, LPARAM L) {
    auto* ctx = reinterpret_cast<TDisableContext*>(L);
    if (Wnd != ctx->Except && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
        ctx->List->push_back(Wnd);
        EnableWindow(Wnd, FALSE);
    }
    return TRUE;
}
} // namespace

TModalResult TCustomForm::ShowModal() {
    // Only a hidden, enabled, non-modal form that is not an MDI child can be shown modally.
    if (FVisible || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation(u"Cannot make a visible window modal");
    // Mouse capture is cancelled and released, and hints are cleared, so nothing outside the
    // dialog keeps tracking the mouse.
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    if (Application) Application->CancelHint();
    FFormState.Include(fsModal);
    HWND activeWindow = GetActiveWindow();
    // The handle must exist before enumeration so the form's own window can be excluded.
    HandleNeeded();
    std::vector<HWND> disabled;
    TDisableContext ctx{FHandle, &disabled};
    EnumWindows(&DisableWindow, LPARAM(&ctx));
    // Kept on the form as well, so its destructor re-enables these windows if it dies while modal.
    FDisabledWindows = disabled;
    // Undoes the modal setup; runs on normal return and when an exception escapes.
    auto restore = [&] {
        for (HWND h : FDisabledWindows)
            if (IsWindow(h)) EnableWindow(h, TRUE);
        FDisabledWindows.clear();
        if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
        FFormState.Exclude(fsModal);
    };
    try {
        Show();
        FModalResult = mrNone;
        if (Application) Application->ResetStarved_();
        // Nested loop: runs until a result is set and CloseModal keeps it; termination or a
        // starved wait ends it with mrCancel.
        while (FModalResult == mrNone) {
            Application->HandleMessage();
            if (Application->Terminated() || Application->Starved()) FModalResult = mrCancel;
            else if (FModalResult != mrNone) CloseModal();
        }
        // The form is hidden before the other windows are re-enabled and the previous window is
        // reactivated.
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return FModalResult;
}

// Messages ------------------------------------------------------------------------------------

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMSysCommand(TMessage& M) {
    // The system uses the low four bits of the command, so they are masked off; close requests go
    // through Close so OnCloseQuery can veto them.
    if ((M.WParam & 0xFFF0) == SC_CLOSE) {
        Close();
        return;
    }
    DefaultHandler(M);
}

void TCustomForm::WMDestroy(TMessage& M) { DefaultHandler(M); }

void TCustomForm::CMTextChanged(TMessage&) {}

void TCustomForm::WMGetMinMaxInfo(TMessage& M) {
    // Positive constraints override the default tracking sizes; zero leaves that limit unchanged.
    DefaultHandler(M);
    auto* mmi = reinterpret_cast<MINMAXINFO*>(M.LParam);
    if (!mmi) return;
    if (FConstraints->MinWidth() > 0) mmi->ptMinTrackSize.X = FConstraints->MinWidth();
    if (FConstraints->MinHeight() > 0) mmi->ptMinTrackSize.Y = FConstraints->MinHeight();
    if (FConstraints->MaxWidth() > 0) mmi->ptMaxTrackSize.X = FConstraints->MaxWidth();
    if (FConstraints->MaxHeight() > 0) mmi->ptMaxTrackSize.Y = FConstraints->MaxHeight();
}

void TCustomForm::WMSize(TWMSize& M) {
    // The MDI client window is kept filling the form's new client area.
    if (FClientHandle) MoveWindow(FClientHandle, 0, 0, M.Width, M.Height, TRUE);
    TWinControl::WMSize(M);
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
    // OnPaint draws through the form canvas while scope is alive.
    qoz_controls::TCanvasPaintScope scope(FCanvas.get(), DC);
    Paint();
}

// Routes form messages to their handlers; everything else, and CM_SHOWINGCHANGED for a form placed
// inside another control, goes to the inherited dispatch.
void TCustomForm::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_ACTIVATE: WMActivate(reinterpret_cast<TWMActivate&>(M)); return;
    case WM_CLOSE: WMClose(M); return;
    case WM_SYSCOMMAND: WMSysCommand(M); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(M); return;
    case WM_SIZE: WMSize(reinterpret_cast<TWMSize&>(M)); return;
    case CM_SHOWINGCHANGED:
        if (!FParent) {
            CMShowingChanged(M);
            return;
        }
        break;
    case CM_DIALOGKEY: CMDialogKey(M); return;
    case CM_RELEASE: CMRelease(M); return;
    case CM_ACTIVATE: CMActivate(M); return;
    case CM_DEACTIVATE: CMDeactivate(M); return;
    default: break;
    }
    inherited::Dispatch(M);
}

// ---------------------------------------------------------------------------------------------
// TApplication
IMPLEMENT_CLASS(TApplication)

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    if (FHintWindow) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    // Only a live window whose procedure is not DefWindowProc is deallocated.
    if (FHandle && IsWindow(FHandle) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(FHandle, GWLP_WNDPROC)) != &DefWindowProc)
        DeallocateHWnd(FHandle);
}

HWND TApplication::Handle() {
    // Created on first use and again if the window was destroyed, as after a window manager reset.
    if (!FHandle || !IsWindow(FHandle)) FHandle = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    return FHandle;
}

void TApplication::WndProc(TMessage& M) {
    // Hooks run on a copy of the list, so one may add or remove hooks during the call; the first
    // returning true consumes the message.
    for (auto& hook : std::vector<TWindowHook>(FWindowHooks))
        if (hook && hook(M)) return;
    switch (M.Msg) {
    case WM_TIMER:
        // Timer 1 is the hint delay and timer 2 the hint hide timeout; both are one-shot and
        // killed as they fire.
        if (M.WParam == 1) {
            KillTimer(FHandle, 1);
            HintTimerExpired();
        } else if (M.WParam == 2) {
            KillTimer(FHandle, 2);
            HideHint();
        }
        return;
    case CM_RELEASE:
        // Deferred deletion of a form that had no window when Release was called.
        delete reinterpret_cast<TCustomForm*>(M.LParam);
        return;
    default: M.Result = DefWindowProc(FHandle, M.Msg, M.WParam, M.LParam);
    }
}

void TApplication::HookMainWindow(const TWindowHook& Hook) { FWindowHooks.push_back(Hook); }

void TApplication::UnhookMainWindow() {
    // Removes the most recently added hook, whichever it is.
    if (!FWindowHooks.empty()) FWindowHooks.pop_back();
}

// Creates the instance owned by the application and stores it through Reference when given; the
// first form becomes the main form and gets its window at once, so later forms can be owned by it.
void TApplication::CreateForm(TClass InstanceClass, void* Reference) {
    TObject* obj = InstanceClass->Create(this);
    auto* form = dynamic_cast<TCustomForm*>(obj);
    if (Reference) *static_cast<TObject**>(Reference) = obj;
    if (form && !FMainForm) {
        FMainForm = form;
        form->HandleNeeded();
    }
}

void TApplication::Run() {
    // Shows the main form and pumps messages until termination or a starved wait; FRunning is
    // reset however the loop ends.
    FRunning = true;
    FStarved = false;
    if (FMainForm) FMainForm->SetVisible(true);
    try {
        while (!FTerminate && !FStarved) HandleMessage();
    } catch (...) {
        FRunning = false;
        throw;
    }
    FRunning = false;
}

void TApplication::Terminate() {
    FTerminate = true;
    // WM_QUIT is also queued so any running loop sees it; ProcessMessage turns it back into
    // FTerminate.
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& Msg) {
    // Returns false only on an empty queue; WM_QUIT sets termination without dispatch, and
    // OnMessage can mark a message handled to skip translation and dispatch.
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminate = true;
        return true;
    }
    bool handled = false;
    if (OnMessage) OnMessage(Msg, handled);
    if (!handled) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG m;
    while (ProcessMessage(m)) {
    }
}

void TApplication::HandleMessage() {
    MSG m;
    try {
        // Processes one message or, when none is waiting, does idle work and waits; Exception
        // types are reported, others propagate.
        if (!ProcessMessage(m)) Idle(m);
    } catch (Exception&) {
        HandleException(this);
    }
}

void TApplication::Idle(const MSG&) {
    // done defaults to true, so unless OnIdle clears it the loop then blocks in DoIdleWait.
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    // Controls linked to actions bring their state up to date while nothing else happens.
    if (Screen && Screen->ActiveCustomForm()) {
        TCustomForm* f = Screen->ActiveCustomForm();
        f->InitiateAction();
    }
    if (done) DoIdleWait();
}

void TApplication::DoIdleWait() {
    // Present what was painted; the queue is empty, so nothing else runs here.
    WinProcessPending();
    MSG m;
    // A message posted during idle work, for example by OnIdle, cancels the wait.
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return;
    const TWinBackend* b = GetWinBackend();
    if (b && b->WaitEvents) {
        UInt64 due = WinNextDueTime();
        UInt64 now = ClockMilliseconds();
        // Timeout to the next due time: nothing due waits without limit (-1), overdue polls (0),
        // otherwise the gap capped to fit an int, e.g. due 1500 and now 1200 gives 300.
        int timeout = due == UINT64_MAX ? -1 : due <= now ? 0 : int(std::min<UInt64>(due - now, 0x7FFFFFFF));
        // A failed backend wait marks the application starved, which ends Run and cancels modal
        // loops.
        if (!b->WaitEvents(timeout)) FStarved = true;
    } else {
        WaitMessage();
    }
}

void TApplication::HandleException(TObject* Sender) {
    // Only useful inside a catch block; with no exception in flight it returns at once. EAbort is
    // silent, Exception goes to OnException or ShowException, anything else is rethrown.
    std::exception_ptr ep = std::current_exception();
    if (!ep) return;
    try {
        std::rethrow_exception(ep);
    } catch (EAbort&) {
        return;
    } catch (Exception& e) {
        if (OnException) OnException(Sender, &e);
        else ShowException(&e);
    } catch (...) {
        throw;
    }
}

void TApplication::ShowException(Exception* E) {
    String msg = E->Message();
    // Adds a full stop when missing, e.g. "Disk full" becomes "Disk full.", shown under the
    // application title.
    if (!msg.empty() && msg.back() != u'.') msg += u'.';
    MessageBox(msg, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& Text, const String& Caption, int Flags) {
    // An empty caption falls back to the application title.
    return ApplicationMessageBox_(Text, Caption.empty() ? FTitle : Caption, Flags);
}

void TApplication::BringToFront() {
    if (FMainForm && FMainForm->HandleAllocated()) {
        SetForegroundWindow(FMainForm->Handle_());
        SetActiveWindow(FMainForm->Handle_());
    }
}

void TApplication::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    // Turning hints off removes any pending or visible hint.
    if (!Value) CancelHint();
}

void TApplication::SetHint(const String& Value) {
    if (FHint == Value) return;
    FHint = Value;
    // OnHint fires only when the text actually changes.
    if (OnHint) OnHint(this);
}

// Hints ---------------------------------------------------------------------------------------

static bool EffectiveShowHint(TControl* C) { return C && C->ShowHint() && !C->Hint().empty(); }

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (!Control) return;
    if (Message.Msg != WM_MOUSEMOVE) return;
    // Only a mouse move onto a different control restarts hinting; timer 1 uses the shorter pause
    // when a hint was showing, so moving between controls shows hints sooner.
    if (Control == FHintControl) return;
    bool wasActive = FHintActive;
    CancelHint();
    FHintControl = Control;
    if (FShowHint && EffectiveShowHint(Control)) {
        SetTimer(Handle(), 1, UINT(wasActive ? FHintShortPause : FHintPause), nullptr);
    }
}

void TApplication::HintTimerExpired() {
    POINT p{};
    GetCursorPos(&p);
    ActivateHint(p);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    TControl* c = FHintControl;
    // The hint goes 20 pixels below the cursor; a nonzero CM_HINTSHOW result or OnShowHint can
    // cancel it, and empty text shows nothing.
    if (!c || !EffectiveShowHint(c)) return;
    THintInfo info;
    info.HintControl = c;
    info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);
    info.HintMaxWidth = Screen ? Screen->Width() : 1024;
    info.HintColor = FHintColor;
    info.CursorPos = c->ScreenToClient(CursorPos);
    info.CursorRect = c->ClientRect();
    info.HintStr = c->Hint();
    info.HideTimeout = FHintHidePause;
    bool canShow = c->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
    if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) return;
    // The hint window is created once from HintWindowClass and then reused.
    if (!FHintWindow) FHintWindow = static_cast<THintWindow*>(HintWindowClass->Create(this));
    FHintWindow->SetColor(info.HintColor);
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r.Offset(info.HintPos.X, info.HintPos.Y);
    FHintWindow->ActivateHint(r, info.HintStr);
    FHintActive = true;
    // A positive hide timeout arms timer 2, which calls HideHint.
    if (info.HideTimeout > 0) SetTimer(Handle(), 2, UINT(info.HideTimeout), nullptr);
}

void TApplication::HideHint() {
    // Releases only the window handle; the object stays for reuse.
    if (FHintWindow && FHintWindow->HandleAllocated()) FHintWindow->ReleaseHandle();
    FHintActive = false;
}

void TApplication::CancelHint() {
    // Timers are killed only when the utility window exists, since they are set on it.
    if (FHandle) {
        KillTimer(FHandle, 1);
        KillTimer(FHandle, 2);
    }
    HideHint();
    FHintControl = nullptr;
}

void TApplication::FormDestroyed_(TCustomForm* Form) {
    if (FMainForm == Form) FMainForm = nullptr;
    // Cancels a hint owned by the form or by any control on it.
    if (FHintControl && (FHintControl == Form || Form->IsParentOf(FHintControl))) CancelHint();
}

void TApplication::ControlDestroyed_(TControl* Control) {
    if (FHintControl == Control) CancelHint();
}

// ---------------------------------------------------------------------------------------------
// TScreen
IMPLEMENT_CLASS(TScreen)

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    FMonitor = std::make_unique<TMonitor>();
    FHintFont = std::make_unique<TFont>();
    FMenuFont = std::make_unique<TFont>();
    FIconFont = std::make_unique<TFont>();
    FMessageFont = std::make_unique<TFont>();
    // Hint text defaults to the system info-text colour, matching the clInfoBk hint background.
    FHintFont->SetColor(clInfoText);
}

TScreen::~TScreen() = default;

// Returns null for registered forms that are not TForm.
TForm* TScreen::Forms(int Index) const { return dynamic_cast<TForm*>(CustomForms(Index)); }

TCustomForm* TScreen::CustomForms(int Index) const {
    // Out-of-range indexes raise EListError naming the index.
    if (Index < 0 || Index >= int(FForms.size())) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return FForms[std::size_t(Index)];
}

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(FActiveCustomForm); }

void TScreen::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    POINT p{};
    GetCursorPos(&p);
    // Any other cursor is applied at once, without waiting for the next mouse move.
    if (Value != crDefault) ::SetCursor(CursorHandle(Value));
    else SetCursorPos(p.X, p.Y); // the window under the pointer sets its own cursor again
}

namespace {
// Enumeration callback: adds each face name once, since a family is reported per character set;
// returning 1 continues.
int AddFontName(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM L) {
    auto* list = reinterpret_cast<TStringList*>(L);
    String name = lf->lfFaceName;
    if (list->IndexOf(name) < 0) list->Add(name);
    return 1;
}
} // namespace

TStrings* TScreen::Fonts() {
    // Built on first use for all character sets, then sorted and cached.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        HDC dc = GetDC(nullptr);
        LOGFONT lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesEx(dc, &lf, &AddFontName, LPARAM(FFonts.get()), 0);
        ReleaseDC(nullptr, dc);
        FFonts->Sort();
    }
    return FFonts.get();
}

// Both report the primary display only.
int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::DesktopRect() const { return Rect(0, 0, Width(), Height()); }

TRect TScreen::WorkAreaRect() const { return FMonitor->WorkareaRect(); }

TMonitor* TScreen::Monitors(int Index) const {
    // Only index 0 exists; any other raises EListError.
    if (Index != 0) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return FMonitor.get();
}

void TScreen::AddForm_(TCustomForm* Form) {
    // A form already in the list is not added twice.
    if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end()) FForms.push_back(Form);
}

void TScreen::RemoveForm_(TCustomForm* Form) {
    // Removes every occurrence and, if the form was active, clears both the active form and
    // control.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FActiveCustomForm == Form) {
        FActiveCustomForm = nullptr;
        FActiveControl = nullptr;
    }
}

void TScreen::SetActive_(TCustomForm* Form, TWinControl* Control) {
    bool formChanged = Form != FActiveCustomForm;
    bool controlChanged = Control != FActiveControl;
    // Both fields are stored before either event fires, so a handler reads the new pair.
    FActiveCustomForm = Form;
    FActiveControl = Control;
    if (formChanged && OnActiveFormChange) OnActiveFormChange(this);
    if (controlChanged && OnActiveControlChange) OnActiveControlChange(this);
}
