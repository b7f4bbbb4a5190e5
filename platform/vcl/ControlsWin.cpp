// TWinControl: windows, children, alignment, focus and keyboard.
#include "vcl/Controls.h"
#include "vcl/ControlsInternal.h"
#include "vcl/Forms.h"

#include <algorithm>

using namespace qoz_controls;

// Our message blocks stay clear of the library's private numbers (0x5E0-0x5EC and 0xB15E).
static_assert(CM_CUSTOMSTYLECHANGED < 0xB15E && CM_BASE > 0x5EC && CN_BASE > 0xB15E);

namespace {
// Holds the control whose window is being created. Set only around CreateWindowHandle in
// CreateWnd, and read and cleared by InitWndProc on the new window's first message.
TWinControl* gCreationControl = nullptr;

// Every class we register starts windows here: the first message binds the window to the
// control that is being created and switches the window to the control's own procedure.
LRESULT InitWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    TWinControl* c = gCreationControl;
    // A window of one of our classes that starts with no control waiting gets only default
    // handling.
    if (!c) return DefWindowProc(Wnd, Msg, W, L);
    gCreationControl = nullptr;
    // After binding, the first message itself goes through the control's own procedure.
    c->BindHandle_(Wnd);
    return CallWindowProc(c->ObjectInstance_(), Wnd, Msg, W, L);
}

// Packs a point into an LPARAM as signed 16-bit words, the layout of mouse messages. Example: (-1,
// 5) gives a low word of 0xFFFF and a high word of 5.
LPARAM PointToLParam(const TPoint& P) { return MAKELPARAM(WORD(SHORT(P.X)), WORD(SHORT(P.Y))); }
} // namespace

// Registers the streamed properties with their default values. The TabOrder default of -1 is what
// TabOrder returns for a control without a parent or one outside the tab list.
PUBLISHED(TWinControl) {
    b.property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).defaultValue(false);
    b.property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).defaultValue(-1);
    b.property(u"Padding", &TWinControl::Padding, &TWinControl::SetPadding);
    b.property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).defaultValue(false);
    b.property(u"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).defaultValue(imDontCare);
    b.property(u"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
    b.property(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).defaultValue(false);
    b.property(u"UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager).defaultValue(false);
    b.property(u"OnEnter", &TWinControl::OnEnter);
    b.property(u"OnExit", &TWinControl::OnExit);
    b.property(u"OnKeyDown", &TWinControl::OnKeyDown);
    b.property(u"OnKeyPress", &TWinControl::OnKeyPress);
    b.property(u"OnKeyUp", &TWinControl::OnKeyUp);
    b.property(u"OnMouseActivate", &TWinControl::OnMouseActivate);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    // The object instance is a window procedure bound to this object that forwards to MainWndProc.
    // BindHandle_ installs it on the window, and the destructor frees it.
    FObjectInstance = MakeObjectInstance(TWndMethod(this, &TWinControl::MainWndProc));
    FPadding = std::make_unique<TPadding>(this);
    // Any padding change re-runs the alignment of the children.
    FPadding->OnChange = TNotifyEvent([this](TObject*) { Realign(); });
    FColor = clBtnFace;
}

// The new control has no owner, so the caller must delete it.
TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
    auto* c = new TWinControl(nullptr);
    c->SetParentWindow(ParentWindow);
    return c;
}

TWinControl::~TWinControl() {
    // csDestroying is marked first, so RemoveControl and AlignControl skip repainting, list
    // notices and realignment during teardown.
    FComponentState.Include(csDestroying);
    if (FParent) FParent->RemoveControl(this);
    // The window goes before the children are deleted; DestroyHandle also destroys the children's
    // windows.
    if (FHandle) DestroyHandle();
    // Children go with their parent, whoever owns them.
    while (!FControls.empty() || !FWinControls.empty()) {
        // Windowed children are taken from the back first, then graphic ones. Each is unlinked
        // before it is deleted, so the loop ends once both lists are empty.
        TControl* c = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        RemoveControl(c);
        c->BeforeDestruction();
        delete c;
    }
    FreeObjectInstance(FObjectInstance);
    FObjectInstance = nullptr;
    // A control that never had a window, or lost it without the style engine seeing the last
    // message, still lets go of its style hook: a later control at this address starts afresh.
    if (StyleHookMessage) {
        TMessage m{};
        m.Msg = WM_NCDESTROY;
        StyleHookMessage(this, m);
    }
}

// The prop lets a window handle be mapped back to this control. Replacing the window procedure
// with the object instance sends every later message to MainWndProc.
void TWinControl::BindHandle_(HWND Wnd) {
    FHandle = Wnd;
    SetProp(Wnd, ControlPropName(), HANDLE(this));
    SetWindowLongPtr(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance));
}

// Children ----------------------------------------------------------------------------------

TControl* TWinControl::Controls(int Index) const {
    // Graphic children come first in the index space, then windowed ones. Example: with 2 graphic
    // and 3 windowed children, index 3 is FWinControls[1] and index 5 throws.
    int n = int(FControls.size());
    if (Index < 0 || Index >= ControlCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return Index < n ? FControls[std::size_t(Index)] : FWinControls[std::size_t(Index - n)];
}

void TWinControl::InsertControl(TControl* AControl) {
    // The changing notice goes out before the lists change. The change notices follow once the
    // child is linked, has taken its inherited settings and is aligned.
    Perform(CM_CONTROLLISTCHANGING, WPARAM(AControl), LPARAM(TRUE));
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // A windowed child also joins the end of the tab list, so a newly inserted child is last
        // in tab order.
        FWinControls.push_back(w);
        FTabList.push_back(w);
    } else {
        FControls.push_back(AControl);
    }
    AControl->FParent = this;
    // Children that follow their parent take its font, colour and hint setting at insertion time.
    if (AControl->FParentFont) AControl->ApplyParentFont(FFont.get());
    if (AControl->FParentColor) AControl->FColor = FColor;
    if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        if (w->FParentCtl3D) w->FCtl3D = FCtl3D;
        if (w->FParentDoubleBuffered) w->FDoubleBuffered = FDoubleBuffered;
        // A windowed child may need its own window now if the whole parent chain is showing.
        w->UpdateControlState();
    } else if (HandleAllocated()) {
        // A graphic child has no window of its own and is drawn by this control, so its area here
        // is invalidated.
        AControl->Invalidate();
    }
    // Only aligned or auto-sized children trigger alignment on insertion.
    if (AControl->FAlign != alNone || AControl->FAutoSize) AlignControl(AControl);
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), LPARAM(TRUE));
    Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), LPARAM(TRUE));
}

void TWinControl::RemoveControl(TControl* AControl) {
    // Notices go out before anything changes, while the child is still linked to this parent.
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), LPARAM(FALSE));
    Perform(CM_CONTROLLISTCHANGING, WPARAM(AControl), LPARAM(FALSE));
    // Look the control up by address: one that is being destroyed no longer knows its class.
    auto wit = std::find_if(FWinControls.begin(), FWinControls.end(),
                            [&](TWinControl* w) { return static_cast<TControl*>(w) == AControl; });
    if (wit != FWinControls.end()) {
        TWinControl* w = *wit;
        // Focus leaves the child and its window is destroyed while the child is still listed under
        // this parent.
        w->RemoveFocus(true);
        w->DestroyHandle();
        FWinControls.erase(std::find(FWinControls.begin(), FWinControls.end(), w));
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
    } else {
        // A graphic child's area on this window is repainted, unless this control is itself being
        // destroyed.
        if (HandleAllocated() && !ComponentState().Contains(csDestroying))
            AControl->InvalidateControl(AControl->Visible(), false);
        FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
        // A graphic child that held the mouse capture gives it up.
        if (gCaptureControl == AControl) SetCaptureControl(nullptr);
    }
    // The hover record is cleared for either kind of child.
    if (gMouseControl == AControl) gMouseControl = nullptr;
    AControl->FParent = nullptr;
    // While this control is being destroyed, the final list notice and the realignment are
    // skipped.
    if (!ComponentState().Contains(csDestroying)) {
        Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), LPARAM(FALSE));
        Realign();
    }
}

// Walks up the parent chain from Control. A control contains itself, and a null Control gives
// false.
bool TWinControl::ContainsControl(TControl* Control) const {
    for (TControl* c = Control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// Searches only direct windowed children, and compares names without regard to case.
TWinControl* TWinControl::FindChildControl(const String& ControlName) {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && SameText(w->Name(), ControlName)) return w;
    return nullptr;
}

// Reports only the children owned by Root, in index order, graphic ones first.
void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Owner() == Root) Proc(c);
    }
}

// Order is in the combined index space of Controls, so for a windowed child the graphic count is
// subtracted and the result clamped into its own list. Example: with 2 graphic and 3 windowed
// children, Order 3 puts a windowed child at FWinControls[1], and Order 0 clamps to 0. Children
// found in neither list are ignored.
void TWinControl::SetChildOrder(TComponent* Child, int Order) {
    if (auto* w = dynamic_cast<TWinControl*>(Child)) {
        auto it = std::find(FWinControls.begin(), FWinControls.end(), w);
        if (it != FWinControls.end()) {
            FWinControls.erase(it);
            Order = std::clamp(Order - int(FControls.size()), 0, int(FWinControls.size()));
            FWinControls.insert(FWinControls.begin() + Order, w);
        }
    } else if (auto* c = dynamic_cast<TControl*>(Child)) {
        auto it = std::find(FControls.begin(), FControls.end(), c);
        if (it != FControls.end()) {
            FControls.erase(it);
            Order = std::clamp(Order, 0, int(FControls.size()));
            FControls.insert(FControls.begin() + Order, c);
        }
    }
}

// Broadcasts a message carrying only its number to the children.
void TWinControl::NotifyControls(UINT Msg) {
    TMessage m;
    m.Msg = Msg;
    Broadcast(m);
}

// Each child receives the message through its WindowProc when one is set. The first child to set a
// non-zero Result stops the broadcast, and that Result stays in Message.
void TWinControl::Broadcast(TMessage& Message) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->WindowProc ? c->WindowProc(Message) : c->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

// Pos is in this control's client coordinates. Windowed children are tried before graphic ones,
// each list from last to first so the topmost child wins. A child counts when Pos lies in its
// bounds, it is visible (or shown at design time), it is enabled unless AllowDisabled is set, and
// it answers CM_HITTEST non-zero for the point in its own coordinates.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) {
    auto hit = [&](TControl* c) -> bool {
        TPoint p(Pos.X - c->FLeft, Pos.Y - c->FTop);
        if (!c->BoundsRect().Contains(Pos)) return false;
        if (!(c->FVisible || (c->ComponentState().Contains(csDesigning) && !c->FControlStyle.Contains(csNoDesignVisible))))
            return false;
        if (!(c->Enabled() || AllowDisabled)) return false;
        return c->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
    };
    TControl* found = nullptr;
    if (AllowWinControls)
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend() && !found; ++it)
            if (hit(*it)) found = *it;
    if (!found)
        for (auto it = FControls.rbegin(); it != FControls.rend() && !found; ++it)
            if (hit(*it)) found = *it;
    // With AllLevels set, the search continues inside a windowed hit, with the point moved into
    // its coordinates. If nothing is found there, the windowed child itself is returned.
    if (found && AllLevels)
        if (auto* w = dynamic_cast<TWinControl*>(found)) {
            TPoint p(Pos.X - w->FLeft, Pos.Y - w->FTop);
            if (TControl* inner = w->ControlAtPos(p, AllowDisabled, true, true)) found = inner;
        }
    return found;
}

// Handles -----------------------------------------------------------------------------------

HWND TWinControl::Handle() {
    // Reading the handle creates the window when there is none.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    // The parent's window is created first, because a child window needs its parent's handle.
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value) {
    // Only a control without a parent control can live in a foreign window. If a window exists and
    // both the old and the new parent window are set, the window is moved in place. Otherwise it
    // is destroyed, and UpdateControlState recreates it under the new parent if it should show.
    if (FParent || FParentWindow == Value) return;
    if (FHandle && FParentWindow && Value) {
        ::SetParent(FHandle, Value);
    } else {
        DestroyHandle();
    }
    FParentWindow = Value;
    UpdateControlState();
}

void TWinControl::CreateParams(TCreateParams& P) {
    // Starts from defaults, so nothing from a previous call or a caller's struct carries over.
    P = TCreateParams();
    P.Caption = FText;
    P.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Containers clip their children's windows and let dialog navigation step into them.
    if (FControlStyle.Contains(csAcceptsControls)) {
        P.Style |= WS_CLIPCHILDREN;
        P.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // A disabled control's window starts disabled, except at design time.
    if (!ComponentState().Contains(csDesigning) && !Enabled()) P.Style |= WS_DISABLED;
    if (FTabStop) P.Style |= WS_TABSTOP;
    P.X = FLeft;
    P.Y = FTop;
    P.Width = FWidth;
    P.Height = FHeight;
    // While measuring, the parent window is left null so the parent's window is not created.
    // Otherwise FParent->Handle() creates it if needed.
    if (FParent) P.WndParent = FMeasuring ? nullptr : FParent->Handle();
    else P.WndParent = FParentWindow;
    P.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    P.WindowClass.lpfnWndProc = &DefWindowProc;
    P.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    P.WindowClass.hbrBackground = nullptr;
    P.WindowClass.hInstance = HInstance;
    // Each class gets a window class named after itself; CreateWnd registers it.
    P.WinClassName = ClassName();
}

// Bases the window class on an existing system or registered class and keeps its procedure, which
// CreateWnd stores as FDefWndProc. Only the listed style bits are kept, and the instance becomes
// ours. An unknown class name leaves Params unchanged.
void TWinControl::CreateSubClass(TCreateParams& Params, const Char* ControlClassName) {
    WNDCLASSW wc{};
    if (ControlClassName && GetClassInfo(HInstance, ControlClassName, &wc)) {
        constexpr UINT keep = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_PARENTDC | CS_OWNDC | CS_CLASSDC;
        Params.WindowClass = wc;
        Params.WindowClass.style = wc.style & keep;
        Params.WindowClass.hInstance = HInstance;
    }
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
    // A failed creation leaves FHandle as it was; CreateWnd checks it afterwards.
    HWND h = CreateWindowEx(P.ExStyle, P.WinClassName.c_str(), P.Caption.c_str(), P.Style, P.X, P.Y, P.Width,
                            P.Height, P.WndParent, nullptr, HInstance, P.Param);
    if (h) FHandle = h;
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    // A child-style window with no parent is refused, except while its owner is being read.
    if (!p.WndParent && (p.Style & WS_CHILD) && !(Owner() && Owner()->ComponentState().Contains(csReading)))
        throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    // The class's own procedure is kept for DefaultHandler, because the registered class sends new
    // windows to InitWndProc instead.
    FDefWndProc = p.WindowClass.lpfnWndProc;
    WNDCLASSW existing{};
    bool registered = GetClassInfo(HInstance, p.WinClassName.c_str(), &existing) != 0;
    // Registers the class once. A class of that name registered with another procedure is
    // replaced, so new windows always start in InitWndProc.
    if (!registered || existing.lpfnWndProc != &InitWndProc) {
        if (registered) UnregisterClass(p.WinClassName.c_str(), HInstance);
        WNDCLASSW wc = p.WindowClass;
        wc.lpfnWndProc = &InitWndProc;
        wc.lpszClassName = p.WinClassName.c_str();
        wc.lpszMenuName = nullptr;
        if (!RegisterClass(&wc)) RaiseLastOSError();
    }
    // The global is set only for the span of window creation and is cleared even when creation
    // throws, so a later unrelated window cannot bind to this control.
    gCreationControl = this;
    try {
        CreateWindowHandle(p);
    } catch (...) {
        gCreationControl = nullptr;
        throw;
    }
    gCreationControl = nullptr;
    if (!FHandle) RaiseLastOSError();
    // A child window without an id gets its own handle as its id. WMReflect relies on this to find
    // the child from item messages.
    if ((GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongPtr(FHandle, GWLP_ID) == 0)
        SetWindowLongPtr(FHandle, GWLP_ID, LONG_PTR(FHandle));
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    // Sets the prop that maps the window back to this control, as BindHandle_ also does on the
    // first message.
    SetProp(FHandle, ControlPropName(), HANDLE(this));
    // Later siblings lie above earlier ones.
    if (FParent) {
        // Example: siblings A, B and C in that order, where only C has a window. Creating A finds
        // C and places A below it, which keeps the list order on screen.
        HWND after = HWND_TOP;
        auto& sibs = FParent->FWinControls;
        auto it = std::find(sibs.begin(), sibs.end(), this);
        if (it != sibs.end())
            for (++it; it != sibs.end(); ++it)
                if ((*it)->FHandle) {
                    after = (*it)->FHandle;
                    break;
                }
        if (after != HWND_TOP) {
            // SetWindowPos places us behind "after": below the next sibling that has a window.
            SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else {
            SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    // Reads back the bounds the window actually got, then aligns the children to it.
    UpdateBounds();
    Realign();
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // csDestroyingHandle stays set across the whole teardown: the children's windows first, then
    // this one.
    FControlState.Include(csDestroyingHandle);
    for (TWinControl* c : FWinControls) c->DestroyHandle();
    DestroyWnd();
    FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWnd() {
    // The window holds the text while it exists; keep it for the next window.
    int len = GetWindowTextLength(FHandle);
    // The buffer holds len characters plus the terminator. It is cut to what GetWindowText copied,
    // so a failed read (0) leaves an empty text.
    String s(std::size_t(len) + 1, u'\0');
    int got = GetWindowText(FHandle, s.data(), len + 1);
    s.resize(std::size_t(std::max(0, got)));
    FText = s;
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    // The prop is removed before DestroyWindow, so lookups by handle stop finding this control
    // during destruction.
    FControlState.Include(csDestroyingHandle);
    HWND h = FHandle;
    if (h) {
        RemoveProp(h, ControlPropName());
        DestroyWindow(h);
    }
    // The fields are cleared even if no window existed.
    FHandle = nullptr;
    FShowing = false;
    FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::WMNCDestroy(TMessage& M) {
    // The default procedure runs first; only then is the handle forgotten, since the window is
    // gone after WM_NCDESTROY.
    DefaultHandler(M);
    if (FHandle) RemoveProp(FHandle, ControlPropName());
    FHandle = nullptr;
    FShowing = false;
}

void TWinControl::RecreateWnd() {
    // Without a window there is nothing to recreate; one is created when it is next needed.
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    // The focus comes back to whichever of our windows held it.
    TWinControl* focused = FindControl(GetFocus());
    // Focus that lies outside this control's subtree is not restored.
    if (focused && !ContainsControl(focused)) focused = nullptr;
    FControlState.Include(csRecreating);
    try {
        DestroyHandle();
        // Destroys the windows, then lets UpdateControlState create them again if the control
        // should be showing. csRecreating marks the span.
        UpdateControlState();
    } catch (...) {
        FControlState.Exclude(csRecreating);
        throw;
    }
    FControlState.Exclude(csRecreating);
    if (focused && focused->HandleAllocated()) ::SetFocus(focused->FHandle);
}

void TWinControl::UpdateControlState() {
    // Only a chain of showing parents that ends in a form or a foreign window can show us.
    TWinControl* c = this;
    // Stops at the first ancestor that is not showing. Example: with a hidden panel between this
    // control and the form, no window is created or shown.
    while (c->FParent) {
        c = c->FParent;
        if (!c->Showing()) return;
    }
    // The top of the chain must be a form, or must sit in a foreign window.
    if (dynamic_cast<TCustomForm*>(c) || c->FParentWindow) UpdateShowing();
}

void TWinControl::UpdateShowing() {
    // At design time a control shows regardless of Visible, unless it has csNoDesignVisible.
    bool show = FVisible || (ComponentState().Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible));
    if (show) {
        if (!FHandle) CreateHandle();
        // Iterates over a copy, so changes to FWinControls during the calls do not upset the loop.
        for (TWinControl* w : std::vector<TWinControl*>(FWinControls)) w->UpdateShowing();
    }
    // The notice goes out only when the state flips and a window exists. If handling it throws,
    // FShowing goes back to its old value.
    if (FHandle && FShowing != show) {
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

void TWinControl::CMShowingChanged(TMessage&) {
    constexpr UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Shows or hides the window without moving, sizing, reordering or activating it.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& M) {
    // A hidden control that has a parent first loses focus.
    if (!FVisible && FParent) RemoveFocus(false);
    // At design time the window is left as it is, unless the control has csNoDesignVisible.
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible)) UpdateControlState();
    (void)M;
}

void TWinControl::SetParent(TWinControl* AParent) {
    // Setting the same parent again does nothing.
    if (FParent == AParent) return;
    if (!AParent && FParent == nullptr) return;
    inherited::SetParent(AParent);
}

void TWinControl::ShowControl(TControl* AControl) {
    // Showing a child passes the request up through this control's own parent, ending at a control
    // with no parent.
    if (FParent) FParent->ShowControl(this);
}

void TWinControl::ReadState(TReader* Reader) {
    // Alignment is held while the children are read, so each streamed bounds change does not
    // realign. EnableAlign afterwards runs one realignment if any was asked for.
    DisableAlign();
    try {
        inherited::ReadState(Reader);
        // The tab order read for each child is applied only once all its siblings exist.
        FixupTabList();
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::FixupTabList() {
    // Places children into slots by their read tab order; out-of-range values and the second of
    // two equal values are dropped. Then each slotted child moves to its slot, in ascending order.
    // Example: three children read with orders 2, 0 and -1 put the first in slot 2 and the second
    // in slot 0. The third keeps its place in the list.
    std::vector<TWinControl*> slots(FWinControls.size(), nullptr);
    for (TWinControl* c : FWinControls) {
        int j = c->FLoadedTabOrder;
        if (j >= 0 && j < int(slots.size()) && !slots[std::size_t(j)]) slots[std::size_t(j)] = c;
        c->FLoadedTabOrder = -1;
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) slots[i]->UpdateTabOrder(int(i));
}

void TWinControl::Loaded() {
    inherited::Loaded();
    // Once loading ends, the bounds are read back from the window and the delayed alignment runs.
    if (FHandle) UpdateBounds();
    Realign();
}

// Bounds and alignment ----------------------------------------------------------------------

TRect TWinControl::ClientRectNoHandle() {
    // AdjustWindowRectEx grows an empty rectangle by the frame the style gives, so its width and
    // height are the frame totals. Example: a 100x50 control whose style adds 1 pixel on each side
    // has a 98x48 client area. A negative result is clamped to 0.
    TCreateParams p;
    TRect r(0, 0, 0, 0);
    // What the frame takes comes from the style the window will have; measuring must not
    // create the parent's window.
    FMeasuring = true;
    try {
        CreateParams(p);
    } catch (...) {
        FMeasuring = false;
        throw;
    }
    FMeasuring = false;
    AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
    return Rect(0, 0, std::max(0, FWidth - r.Width()), std::max(0, FHeight - r.Height()));
}

TRect TWinControl::ClientRect() {
    if (FHandle) {
        RECT r{};
        ::GetClientRect(FHandle, &r);
        return r;
    }
    return ClientRectNoHandle();
}

TPoint TWinControl::ClientOrigin() {
    if (FHandle) {
        POINT p{0, 0};
        ::ClientToScreen(FHandle, &p);
        return p;
    }
    if (FParent) return TControl::ClientOrigin();
    // A top-level window without a window yet: its frame sits around the client area.
    TCreateParams cp;
    FMeasuring = true;
    try {
        CreateParams(cp);
    } catch (...) {
        FMeasuring = false;
        throw;
    }
    FMeasuring = false;
    TRect r(0, 0, 0, 0);
    AdjustWindowRectEx(&r, cp.Style, FALSE, cp.ExStyle);
    // After adjustment r.Left and r.Top are zero or negative, so subtracting them moves the origin
    // inside the frame.
    return TPoint(FLeft - r.Left, FTop - r.Top);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A size the control refuses ends the call; unchanged bounds also do nothing.
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    // With a window that is not minimised, the window is moved and the fields follow through
    // UpdateBounds; WMSize then realigns. Without one, the fields are set directly, and a size
    // change realigns and calls Resize unless the control is loading.
    if (FHandle && !IsIconic(FHandle)) {
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window may have refused (a top-level window's minimum size): take what it has.
        UpdateBounds();
        if (FLeft != ALeft || FTop != ATop || FWidth != AWidth || FHeight != AHeight) {
            // Keep what the caller asked for when the window manager did not call back.
        }
    } else {
        FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
        if (sized) {
            Realign();
            if (!ComponentState().Contains(csLoading)) Resize();
        }
    }
    // The anchor rules and the parent's alignment are updated on both paths.
    UpdateAnchorRules();
    RequestAlign();
}

void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    RECT r{};
    GetWindowRect(FHandle, &r);
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
        HWND p = GetParent(FHandle);
        if (p) MapWindowPoints(HWND_DESKTOP, p, &r, 1);
    }
    // The anchor rules are recomputed only when the bounds read from the window differ from the
    // fields.
    if (r.Left != FLeft || r.Top != FTop || r.Width() != FWidth || r.Height() != FHeight) {
        FLeft = r.Left, FTop = r.Top, FWidth = r.Width(), FHeight = r.Height();
        UpdateAnchorRules();
    }
}

void TWinControl::WMWindowPosChanged(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
}

// The order is bounds first, then the default procedure, then alignment to the new client area,
// then Resize unless loading.
void TWinControl::WMSize(TWMSize& M) {
    UpdateBounds();
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
}

// Shrinks the area children may use by the border width on every side, then by the padding.
// Example: (0,0,200,100) with BorderWidth 2 and padding 5 all round becomes (7,7,193,93).
void TWinControl::AdjustClientRect(TRect& R) {
    R.Inflate(-FBorderWidth, -FBorderWidth);
    R.Left += FPadding->Left();
    R.Top += FPadding->Top();
    R.Right -= FPadding->Right();
    R.Bottom -= FPadding->Bottom();
}

// Calls nest: each DisableAlign needs a matching EnableAlign.
void TWinControl::DisableAlign() { ++FAlignLevel; }

// The level never drops below 0. The call that brings it to 0 realigns only if a request came in
// while alignment was held.
void TWinControl::EnableAlign() {
    if (FAlignLevel > 0) --FAlignLevel;
    if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

// Aligns all children, with no control asking for precedence.
void TWinControl::Realign() { AlignControl(nullptr); }

// While alignment is held or the control is loading, the request is only recorded in
// csAlignmentNeeded. Otherwise the level is raised for the pass, so nested requests are recorded
// instead of running. AControl, if given, is seeded first among the controls sharing its
// alignment.
void TWinControl::AlignControl(TControl* AControl) {
    if (ComponentState().Contains(csDestroying)) return;
    if (FAlignLevel != 0 || ComponentState().Contains(csLoading)) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    try {
        TRect r = ClientRect();
        AlignControls(AControl, r);
    } catch (...) {
        FControlState.Exclude(csAlignmentNeeded);
        --FAlignLevel;
        throw;
    }
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
    if (FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControls(TControl* AControl, TRect& R) {
    AdjustClientRect(R);
    if (ControlCount() > 0) {
        FControlState.Include(csAligning);
        // Top controls take strips off the top of R, then bottom, left and right ones take theirs.
        // Client controls fill what remains, custom ones go to OnAlignPosition, and alNone handles
        // anchors. csAligning marks the pass.
        for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) DoAlign(AControl, a, R);
        FControlState.Exclude(csAligning);
    }
    ControlsAligned();
    // Auto-sizing runs after the alignment; FAutoSizing keeps it from re-entering.
    if (FAutoSize && !FAutoSizing) DoAutoSize();
}

// Orders controls of one alignment by their current position. For alTop the higher control comes
// first. For alBottom the one whose bottom edge is lower comes first, so it ends up nearest that
// edge. Ties place the new control after for top and left, and before for bottom and right.
static bool AlignInsertBefore(TControl* C1, TControl* C2, TAlign A) {
    switch (A) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
    }
}

void TWinControl::DoAlign(TControl* AControl, TAlign AAlign, TRect& R) {
    auto eligible = [&](TControl* c) {
        return c->FAlign == AAlign &&
               (c->FVisible || (c->ComponentState().Contains(csDesigning) && !c->FControlStyle.Contains(csNoDesignVisible)));
    };
    if (AAlign == alNone) {
        // Anchored controls follow the parent's client size.
        TRect cr = ClientRect();
        TSize ps(cr.Width(), cr.Height());
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->FAlign != alNone || c->FAnchors == TAnchors{akLeft, akTop}) continue;
            // A control whose original parent size was never recorded gets its anchor rules now
            // and is not moved in this pass. This also keeps the divisions below from dividing by
            // zero.
            if (c->FOriginalParentSize.cx == 0 || c->FOriginalParentSize.cy == 0) {
                c->UpdateAnchorRules();
                continue;
            }
            int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
            // dx and dy are how much the parent's client area has grown since the anchor rules
            // were taken.
            int dx = ps.cx - c->FOriginalParentSize.cx, dy = ps.cy - c->FOriginalParentSize.cy;
            // With both left and right anchors the width stretches, and with right alone the
            // control moves. With neither, its centre stays at the same proportion of the parent
            // width. Example: original parent width 200, centre at 50, width 40, parent now 400:
            // the centre becomes 100 and the left edge 80.
            if (c->FAnchors.Contains(akRight)) {
                if (c->FAnchors.Contains(akLeft)) w = c->FAnchorSize.cx + dx, l = c->FAnchorOrigin.X;
                else l = c->FAnchorOrigin.X + dx;
            } else if (!c->FAnchors.Contains(akLeft)) {
                int center = c->FAnchorOrigin.X + c->FAnchorSize.cx / 2;
                // The product is taken in Int64 so large coordinates do not overflow before the
                // division.
                l = int(Int64(center) * ps.cx / c->FOriginalParentSize.cx) - w / 2;
            }
            if (c->FAnchors.Contains(akBottom)) {
                if (c->FAnchors.Contains(akTop)) h = c->FAnchorSize.cy + dy, t = c->FAnchorOrigin.Y;
                else t = c->FAnchorOrigin.Y + dy;
            } else if (!c->FAnchors.Contains(akTop)) {
                int center = c->FAnchorOrigin.Y + c->FAnchorSize.cy / 2;
                t = int(Int64(center) * ps.cy / c->FOriginalParentSize.cy) - h / 2;
            }
            // FAnchorMove is set only across the SetBounds call and is cleared even if it throws.
            c->FAnchorMove = true;
            try {
                c->SetBounds(l, t, w, h);
            } catch (...) {
                c->FAnchorMove = false;
                throw;
            }
            c->FAnchorMove = false;
        }
        return;
    }

    std::vector<TControl*> list;
    // The control that asked is seeded into the list and skipped in the loop. The others are
    // insertion-sorted around it with AlignInsertBefore. Example for alTop: controls at Top 50 and
    // Top 10 end up in the order 10, 50.
    if (AControl && AControl->FParent == this && eligible(AControl)) list.push_back(AControl);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c == AControl || !eligible(c)) continue;
        std::size_t j = 0;
        while (j < list.size() && !AlignInsertBefore(c, list[j], AAlign)) ++j;
        list.insert(list.begin() + std::ptrdiff_t(j), c);
    }

    for (TControl* c : list) {
        int ml = 0, mt = 0, mr = 0, mb = 0;
        if (c->FAlignWithMargins) {
            ml = c->FMargins->Left(), mt = c->FMargins->Top();
            mr = c->FMargins->Right(), mb = c->FMargins->Bottom();
        }
        // Each control gets the remaining area minus its margins, except along the edge it sticks
        // to, where it keeps its own size. Example for alTop: R (0,0,200,100), height 30, margins
        // 2 all round places it at (2,2) with size 196x30, and R.Top becomes 34.
        int l = R.Left + ml, t = R.Top + mt;
        int w = R.Width() - ml - mr, h = R.Height() - mt - mb;
        switch (AAlign) {
        case alTop:
            h = c->FHeight;
            R.Top += h + mt + mb;
            break;
        case alBottom:
            h = c->FHeight;
            R.Bottom -= h + mt + mb;
            // For alBottom, R.Bottom shrinks first and the control sits just above the new bottom,
            // inside its top margin. With the numbers above, R.Bottom becomes 66 and the control's
            // top is 68.
            t = R.Bottom + mt;
            break;
        case alLeft:
            w = c->FWidth;
            R.Left += w + ml + mr;
            break;
        case alRight:
            w = c->FWidth;
            R.Right -= w + ml + mr;
            l = R.Right + ml;
            break;
        case alCustom:
            l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
            // alCustom starts from the current bounds; the handler may change them and R.
            if (OnAlignPosition) OnAlignPosition(this, c, l, t, w, h, R);
            break;
        default: break;
        }
        c->FAnchorMove = true;
        try {
            // Negative sizes from an exhausted area are clamped to 0.
            c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
        } catch (...) {
            c->FAnchorMove = false;
            throw;
        }
        c->FAnchorMove = false;
        // A control that did not take the size it was given (constraints) leaves the rest of
        // the area to the others.
        if (c->FWidth != w || c->FHeight != h) {
            // Example for alTop: a control given height 30 that stays at 20 hands 10 back, so
            // R.Top moves up by 10.
            switch (AAlign) {
            case alTop: R.Top -= h - c->FHeight; break;
            case alBottom: R.Bottom += h - c->FHeight; break;
            case alLeft: R.Left -= w - c->FWidth; break;
            case alRight: R.Right += w - c->FWidth; break;
            default: break;
            }
        }
    }
}

// Computes a size that fits the children. Hidden and client-aligned children are ignored. With no
// children the size passed in is kept, and the change is always accepted.
bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight) {
    if (ControlCount() == 0) return true;
    // Controls stacked along an edge add up along that axis; everything else (free controls and
    // the cross axis of aligned ones, with their margins) contributes its far edge.
    int stackH = 0, stackV = 0, farH = 0, farV = 0;
    bool anyH = false, anyV = false;
    TRect cr = ClientRect();
    TRect adj = cr;
    AdjustClientRect(adj);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->FVisible || c->FAlign == alClient) continue;
        int ml = 0, mt = 0, mr = 0, mb = 0;
        if (c->FAlignWithMargins) {
            ml = c->FMargins->Left(), mt = c->FMargins->Top();
            mr = c->FMargins->Right(), mb = c->FMargins->Bottom();
        }
        int w = ml + c->FWidth + mr, h = mt + c->FHeight + mb;
        switch (c->FAlign) {
        case alLeft:
        // Left- and right-aligned children add their widths with margins, and the tallest of them
        // sets the vertical extent.
        case alRight: stackH += w, farV = std::max(farV, h); break;
        case alTop:
        case alBottom: stackV += h, farH = std::max(farH, w); break;
        default:
            // Free children count to their far edge, measured from the adjusted client origin and
            // including the right or bottom margin.
            farH = std::max(farH, c->FLeft + c->FWidth + mr - adj.Left);
            farV = std::max(farV, c->FTop + c->FHeight + mb - adj.Top);
            break;
        }
        // Both flags are set together, so both dimensions are recomputed as soon as any child
        // counts.
        anyH = anyV = true;
    }
    // frameW comes to FWidth minus the adjusted client width: the frame, border and padding
    // together. Example: width 200 with an adjusted client width of 186 gives frameW 14. One left
    // child 50 wide and a free child reaching 80 then give NewWidth 14 + 50 + 80 = 144.
    int frameW = FWidth - cr.Width() + (cr.Width() - adj.Width());
    int frameH = FHeight - cr.Height() + (cr.Height() - adj.Height());
    if (anyH) NewWidth = frameW + stackH + farH;
    if (anyV) NewHeight = frameH + stackV + farV;
    return true;
}

void TWinControl::ScaleBy(int M, int D) { ChangeScale(M, D); }

// Children are scaled before this control, and alignment is held so it runs once at the end.
void TWinControl::ChangeScale(int M, int D) {
    DisableAlign();
    try {
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(M, D);
        inherited::ChangeScale(M, D);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

// The change travels as CM_BORDERCHANGED, which realigns and repaints.
void TWinControl::SetBorderWidth(int Value) {
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::CMBorderChanged(TMessage&) {
    Realign();
    Invalidate();
}

// Setting the value explicitly stops following the parent. CMCtl3DChanged then tells the children
// that do follow.
void TWinControl::SetCtl3D(bool Value) {
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

// Turning on parent-following takes the parent's value at once, if there is a parent.
void TWinControl::SetParentCtl3D(bool Value) {
    if (FParentCtl3D == Value) return;
    FParentCtl3D = Value;
    if (FParent && Value) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::CMCtl3DChanged(TMessage&) { NotifyControls(CM_PARENTCTL3DCHANGED); }

// Takes the parent's value and passes a change on to its own children through CM_CTL3DCHANGED.
void TWinControl::CMParentCtl3DChanged(TMessage&) {
    if (FParentCtl3D && FParent) {
        bool v = FParent->Ctl3D();
        if (v != FCtl3D) {
            FCtl3D = v;
            Perform(CM_CTL3DCHANGED, 0, 0);
        }
        FParentCtl3D = true;
    }
}

// Parent background is kept as a control style bit; changing it repaints.
void TWinControl::SetParentBackground(bool Value) {
    if (ParentBackground() == Value) return;
    if (Value) FControlStyle.Include(csParentBackground);
    else FControlStyle.Exclude(csParentBackground);
    Invalidate();
}

// Setting the value explicitly stops following the parent.
void TWinControl::SetDoubleBuffered(bool Value) {
    if (FDoubleBuffered == Value) return;
    FDoubleBuffered = Value;
    FParentDoubleBuffered = false;
    Perform(CM_DOUBLEBUFFEREDCHANGED, 0, 0);
}

void TWinControl::SetZOrderPosition(int) {}

// A disabled control that has a parent loses focus first. Its window is then enabled or disabled
// to match, except at design time.
void TWinControl::CMEnabledChanged(TMessage& M) {
    if (!Enabled() && FParent) RemoveFocus(false);
    if (FHandle && !ComponentState().Contains(csDesigning)) EnableWindow(FHandle, Enabled());
    TControl::CMEnabledChanged(M);
}

// After its own handling, each direct child is sent the font change, with WParam 1 and the font
// pointer in LParam.
void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    TMessage n;
    n.Msg = CM_PARENTFONTCHANGED;
    n.WParam = 1;
    n.LParam = LPARAM(FFont.get());
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(n.Msg, n.WParam, n.LParam);
}

// Each direct child is sent the new colour in LParam, with WParam 1.
void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_PARENTCOLORCHANGED, 1, LPARAM(FColor));
}

void TWinControl::CMTextChanged(TMessage&) {}

// System colour and font changes pass on to the children, stopping at the first child that sets a
// Result.
void TWinControl::CMSysColorChange(TMessage& M) { Broadcast(M); }

void TWinControl::CMSysFontChanged(TMessage& M) { Broadcast(M); }

// WParam 0 invalidates this window. The parent is sent WParam 1, which only carries the notice
// further up the chain without invalidating the parent. Opaque controls skip the background erase.
// Nothing happens without a window.
void TWinControl::CMInvalidate(TMessage& M) {
    if (FHandle) {
        if (FParent) FParent->Perform(CM_INVALIDATE, 1, 0);
        if (M.WParam == 0) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
    }
}

// Painting ------------------------------------------------------------------------------------

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

// Paints any pending invalid area now, if there is a window.
void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// Lets the window's original procedure paint into DC, which it receives as WParam of WM_PAINT.
void TWinControl::PaintWindow(HDC DC) {
    TMessage m;
    m.Msg = WM_PAINT;
    m.WParam = WPARAM(DC);
    DefaultHandler(m);
}

// Paints graphic children in list order, from First onward, or from the start if First is null or
// not found; later children paint over earlier ones. Each child gets the DC moved to its top-left
// and clipped to its size, restored afterwards. Children outside the DC's clip are skipped.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto start = FControls.begin();
    if (First) {
        auto it = std::find(FControls.begin(), FControls.end(), First);
        if (it != FControls.end()) start = it;
    }
    // Iterates over a copy, so a child that changes the list while painting does not upset the
    // loop.
    std::vector<TControl*> list(start, FControls.end());
    for (TControl* c : list) {
        bool visible = c->FVisible ||
                       (c->ComponentState().Contains(csDesigning) && !c->FControlStyle.Contains(csNoDesignVisible));
        if (!visible) continue;
        TRect b = c->BoundsRect();
        if (!RectVisible(DC, &b)) continue;
        if (FControlStyle.Contains(csParentBackground) && false) continue;
        int saved = SaveDC(DC);
        POINT old{};
        OffsetViewportOrgEx(DC, c->FLeft, c->FTop, &old);
        IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
        c->Perform(WM_PAINT, WPARAM(DC), 0);
        RestoreDC(DC, saved);
    }
}

// Uses the DC from the message, or begins a paint on the window when there is none, and ends it on
// every path. Visible opaque graphic children are cut out of the clip while the window paints, so
// their area is not painted twice. The clip is restored before the children paint.
void TWinControl::PaintHandler(TWMPaint& M) {
    PAINTSTRUCT ps{};
    HDC dc = M.DC;
    if (!dc) dc = BeginPaint(FHandle, &ps);
    try {
        if (FControls.empty()) {
            PaintWindow(dc);
        } else {
            int saved = SaveDC(dc);
            for (TControl* c : FControls)
                if (c->FVisible && c->FControlStyle.Contains(csOpaque))
                    ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
            PaintWindow(dc);
            RestoreDC(dc, saved);
        }
        PaintControls(dc, nullptr);
    } catch (...) {
        if (!M.DC) EndPaint(FHandle, &ps);
        throw;
    }
    if (!M.DC) EndPaint(FHandle, &ps);
}

void TWinControl::WMPaint(TWMPaint& M) {
    // Double buffering applies only to a real WM_PAINT; a message that already carries a DC paints
    // directly into it.
    if (!FDoubleBuffered || M.DC) {
        PaintHandler(M);
        return;
    }
    // Double buffering: erase and paint into a bitmap, then copy it in one go.
    RECT cr{};
    ::GetClientRect(FHandle, &cr);
    HDC screen = GetDC(nullptr);
    // The bitmap is at least 1x1, so an empty client area still yields a bitmap.
    HBITMAP bmp = CreateCompatibleBitmap(screen, std::max(1, int(cr.Right)), std::max(1, int(cr.Bottom)));
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(FHandle, &ps);
    try {
        // Background and children are painted into the memory DC, then copied to the window DC
        // from BeginPaint in one blit. M.DC is reset afterwards so the message reads as it came.
        Perform(WM_ERASEBKGND, WPARAM(mem), LPARAM(mem));
        M.DC = mem;
        PaintHandler(M);
        M.DC = nullptr;
        BitBlt(dc, 0, 0, cr.Right, cr.Bottom, mem, 0, 0, SRCCOPY);
    } catch (...) {
        M.DC = nullptr;
        EndPaint(FHandle, &ps);
        // The bitmap is deselected before the DC and the bitmap are deleted, on this path and on
        // the normal one.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bmp);
        throw;
    }
    EndPaint(FHandle, &ps);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& M) {
    // Fills the client area with Color unless the control is opaque; at design time it always
    // fills.
    if (!FControlStyle.Contains(csOpaque) || ComponentState().Contains(csDesigning)) {
        RECT r{};
        ::GetClientRect(FHandle, &r);
        TColor c = FColor;
        HBRUSH br = CreateSolidBrush(ColorToRGB(c));
        FillRect(M.DC, &r, br);
        DeleteObject(br);
    }
    // Result 1 tells Windows the background is handled, whether or not it was filled.
    M.Result = 1;
}

// Asked to print its client area (a child drawing its parent's background, for one), a window
// paints into the given DC exactly as it would on WM_PAINT.
void TWinControl::WMPrintClient(TMessage& M) {
    HDC dc = reinterpret_cast<HDC>(M.WParam);
    // Falls back to default handling when the message is already handled (Result 1), there is no
    // DC or window, or the caller asked for a visibility check and the control is hidden.
    if (M.Result == 1 || !dc || !FHandle || ((M.LParam & PRF_CHECKVISIBLE) && !Visible())) {
        DefaultHandler(M);
        return;
    }
    int saved = SaveDC(dc);
    // A WM_PAINT carrying the caller's DC makes PaintHandler paint into it without BeginPaint. The
    // DC state is restored afterwards.
    TMessage paint{WM_PAINT, M.WParam, 0, 0};
    try {
        PaintHandler(reinterpret_cast<TWMPaint&>(paint));
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// Focus -------------------------------------------------------------------------------------

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

bool TWinControl::CanFocus() {
    // The form itself may still be hidden: a control can be its active control before it shows.
    TCustomForm* form = GetParentForm(this);
    // Every control from this one up to, but not including, its form must be visible and enabled.
    // Without a form, the whole chain is checked.
    for (TControl* c = this; c && c != form; c = c->FParent)
        if (!(c->FVisible && c->Enabled())) return false;
    return true;
}

// Inside a form, the form moves the focus. A control in a foreign window, or one with no parent,
// focuses its own window and creates it if needed. A parented control with no form cannot be
// focused.
void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) {
        form->FocusControl(this);
    } else if (FParentWindow || !FParent) {
        if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
        ::SetFocus(Handle());
    } else {
        throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    }
}

void TWinControl::RemoveFocus(bool Removing) {
    // Removing is passed to the form unchanged; nothing happens outside a form.
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, Removing);
}

void TWinControl::WMSetFocus(TMessage& M) {
    DefaultHandler(M);
    // After the default procedure, the parent form records this control as focused, and a form
    // focused directly records itself. The focus hook hears of it last.
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->SetFocusedControl(this);
    else if (auto* f = dynamic_cast<TCustomForm*>(this)) f->SetFocusedControl(this);
    if (FocusChangedHook) FocusChangedHook(this);
}

void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}
// Result is cleared after the broadcast, so whatever a child set is not returned.
void TWinControl::CMFocusChanged(TMessage& M) { Broadcast(M); M.Result = 0; }

// The position in the parent's tab list, or -1 with no parent or outside the list.
int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : int(it - l.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (ComponentState().Contains(csReading)) {
        // Later siblings are not read yet: the order is settled when the parent has them all.
        FLoadedTabOrder = Value;
        return;
    }
    UpdateTabOrder(Value);
}

void TWinControl::UpdateTabOrder(int Value) {
    if (!FParent) return;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    if (it == l.end()) return;
    int cur = int(it - l.begin());
    int count = int(l.size());
    // Out-of-range values, negative or past the end, move the control to the last position.
    // Example: in a list of 4, Value 9 becomes 3. The control is erased before it is reinserted,
    // so index Value refers to the final list.
    if (Value < 0 || Value >= count) Value = count - 1;
    if (Value == cur) return;
    l.erase(it);
    l.insert(l.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    // An existing window gets WS_TABSTOP updated in its style directly.
    if (FHandle) {
        LONG s = GetWindowLong(FHandle, GWL_STYLE);
        SetWindowLong(FHandle, GWL_STYLE, Value ? (s | LONG(WS_TABSTOP)) : (s & ~LONG(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Depth first: each child, then its own tab list, so a container comes before its contents.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    auto it = std::find(list.begin(), list.end(), CurControl);
    // The search is cyclic from CurControl's place in the flattened list. When CurControl is
    // absent, forward search starts after the last entry, which means at the first, and backward
    // search starts at the last. The start entry is checked last. Example: list A, B, C with
    // CurControl B going forward checks C, then A, then B.
    int start = it == list.end() ? (GoForward ? n - 1 : 0) : int(it - list.begin());
    int i = start;
    do {
        if (GoForward) {
            if (++i == n) i = 0;
        } else {
            if (i == 0) i = n;
            --i;
        }
        TWinControl* c = list[std::size_t(i)];
        // A candidate must be focusable, must be a tab stop when CheckTabStop is set, and must be
        // a direct child when CheckParent is set.
        if (c->CanFocus() && (!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // Without tab-stop checking, the search is limited to direct children.
    if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

// Prefers the first tab stop in tab order and falls back to any focusable control. Nothing happens
// outside a form.
void TWinControl::SelectFirst() {
    TCustomForm* form = GetParentForm(this);
    if (!form) return;
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c) c->SetFocus();
}

// Keyboard ----------------------------------------------------------------------------------

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(Char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

bool TWinControl::DoKeyDown(TWMKey& M) {
    TCustomForm* form = GetParentForm(this);
    // With KeyPreview on, the parent form sees the key first and can consume it.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(M)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        TShiftState shift = KeyDataToShiftState(M.KeyData);
        Word key = M.CharCode;
        KeyDown(key, shift);
        M.CharCode = key;
        // Handlers may change the key; setting it to 0 consumes it and the window never sees it.
        // csNoStdEvents skips the events.
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& M) {
    TCustomForm* form = GetParentForm(this);
    // Same flow as DoKeyDown: form preview first, then KeyUp, where a key set to 0 is consumed.
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(M)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        TShiftState shift = KeyDataToShiftState(M.KeyData);
        Word key = M.CharCode;
        KeyUp(key, shift);
        M.CharCode = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& M) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(M)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        // The character is passed through Char and written back, so a handler can replace it; 0
        // consumes it.
        Char ch = Char(M.CharCode);
        KeyPress(ch);
        M.CharCode = Word(ch);
        if (ch == 0) return true;
    }
    return false;
}

void TWinControl::WMKeyDown(TWMKey& M) {
    if (!DoKeyDown(M)) DefaultHandler(reinterpret_cast<TMessage&>(M));
}
void TWinControl::WMSysKeyDown(TWMKey& M) {
    if (!DoKeyDown(M)) DefaultHandler(reinterpret_cast<TMessage&>(M));
}
void TWinControl::WMKeyUp(TWMKey& M) {
    if (!DoKeyUp(M)) DefaultHandler(reinterpret_cast<TMessage&>(M));
}
void TWinControl::WMChar(TWMKey& M) {
    if (!DoKeyPress(M)) DefaultHandler(reinterpret_cast<TMessage&>(M));
}
void TWinControl::WMSysChar(TWMKey& M) { DefaultHandler(reinterpret_cast<TMessage&>(M)); }

void TWinControl::WMGetDlgCode(TMessage& M) { DefaultHandler(M); }

// Result 1 means the key was taken and the window never sees it; 0 lets it through. At design time
// every key passes.
void TWinControl::CNKeyDown(TWMKey& M) {
    M.Result = 1;
    if (ComponentState().Contains(csDesigning)) {
        M.Result = 0;
        return;
    }
    // Parents get the first chance at the key through CM_CHILDKEY.
    if (Perform(CM_CHILDKEY, M.CharCode, LPARAM(this)) != 0) return;
    LRESULT mask = 0;
    switch (M.CharCode) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // Tab, arrows and the dialog keys go to the form as CM_DIALOGKEY, unless the control asks for
    // them through CM_WANTSPECIALKEY or its dialog code.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, M.CharCode, M.KeyData) == 0 &&
        (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
        if (TCustomForm* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGKEY, M.CharCode, M.KeyData) != 0) return;
    }
    M.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& M) { M.Result = 0; }

void TWinControl::CNChar(TWMKey& M) {
    M.Result = 1;
    // Characters go to the form as CM_DIALOGCHAR, unless the control's dialog code asks for all
    // characters or it is design time.
    if (!ComponentState().Contains(csDesigning) && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
        if (TCustomForm* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGCHAR, M.CharCode, M.KeyData) != 0) return;
    }
    M.Result = 0;
}

void TWinControl::CNSysKeyDown(TWMKey& M) {
    M.Result = 1;
    // Only the parent chain, through CM_CHILDKEY, can take system keys here.
    if (Perform(CM_CHILDKEY, M.CharCode, LPARAM(this)) != 0) return;
    M.Result = 0;
}

void TWinControl::CNSysChar(TWMKey& M) {
    M.Result = 1;
    // System characters go to the form as dialog chars, except space, which always reaches the
    // window.
    if (M.CharCode != VK_SPACE)
        if (TCustomForm* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGCHAR, M.CharCode, M.KeyData) != 0) return;
    M.Result = 0;
}

void TWinControl::CMChildKey(TMessage& M) {
    // Passes the key up the chain; the answer from the top comes back down as Result.
    if (FParent) M.Result = FParent->Perform(CM_CHILDKEY, M.WParam, M.LParam);
}

// Dialog keys and chars go to the children, stopping at the first one that sets a Result.
void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }

void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }

// Mouse ---------------------------------------------------------------------------------------

void TWinControl::WMSetCursor(TWMSetCursor& M) {
    // Only the client area of this window is handled. A screen-wide cursor from the hook wins.
    // Otherwise the cursor comes from the capture holder, then the child under the pointer, then
    // this control. crDefault leaves the choice to the default procedure.
    if (M.CursorWnd == FHandle && M.HitTest == SHORT(HTCLIENT)) {
        TCursor cur = crDefault;
        if (ScreenCursorHook) cur = ScreenCursorHook();
        if (cur == crDefault) {
            POINT p{};
            GetCursorPos(&p);
            TPoint cp = ScreenToClient(p);
            TControl* c = GetCaptureControl();
            if (!c) c = ControlAtPos(cp, false);
            if (!c) c = this;
            cur = c->Cursor();
        }
        if (cur != crDefault) {
            ::SetCursor(CursorHandle(cur));
            M.Result = 1;
            return;
        }
    }
    DefaultHandler(reinterpret_cast<TMessage&>(M));
}

void TWinControl::WMMouseLeave(TMessage& M) {
    // Acts only when the hovered control is this one or one of its direct children.
    if (gMouseControl && (gMouseControl == this || gMouseControl->FParent == this)) {
        // The pointer may have moved into one of our children; only a move outside all of our
        // windows ends the hover.
        POINT p{};
        GetCursorPos(&p);
        HWND under = WindowFromPoint(p);
        if (!under || (under != FHandle && !IsChild(FHandle, under))) SetMouseControl(nullptr);
    }
    DefaultHandler(M);
}

void TWinControl::WMContextMenu(TWMContextMenu& M) {
    if (M.Result != 0) return;
    TPoint pt(M.XPos, M.YPos);
    // A Result already set means another handler took the menu. The point (-1,-1) marks a menu
    // raised from the keyboard, which has no position, so no child lookup is done; otherwise the
    // child under the point gets the first chance.
    if (!(pt.X == -1 && pt.Y == -1)) {
        TControl* c = ControlAtPos(ScreenToClient(pt), false);
        if (c) {
            TMessage& tm = reinterpret_cast<TMessage&>(M);
            M.Result = c->Perform(WM_CONTEXTMENU, tm.WParam, tm.LParam);
            if (M.Result) return;
        }
    }
    TControl::WMContextMenu(M);
}

void TWinControl::WMMouseActivate(TMessage& M) {
    if (OnMouseActivate && !ComponentState().Contains(csDesigning)) {
        // The high word holds the mouse message that caused activation, the low word the hit-test
        // code. The handler gets the button, the pointer in client coordinates and that hit-test
        // code.
        UINT mouseMsg = HIWORD(M.LParam);
        TMouseButton button = (mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_RBUTTONDBLCLK)   ? mbRight
                              : (mouseMsg == WM_MBUTTONDOWN || mouseMsg == WM_MBUTTONDBLCLK) ? mbMiddle
                                                                                             : mbLeft;
        POINT p{};
        GetCursorPos(&p);
        TPoint cp = ScreenToClient(p);
        TMouseActivate ma = maDefault;
        OnMouseActivate(this, button, KeyboardStateToShiftState(), cp.X, cp.Y, int(SHORT(LOWORD(M.LParam))), ma);
        // The table is indexed by the TMouseActivate value, so its entries follow that enum's
        // order; maDefault is never looked up.
        static const LRESULT results[] = {0, MA_ACTIVATE, MA_ACTIVATEANDEAT, MA_NOACTIVATE, MA_NOACTIVATEANDEAT};
        if (ma != maDefault) {
            M.Result = results[ma];
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::CMMouseWheel(TCMMouseWheel& M) {
    TControl::CMMouseWheel(M);
    // A wheel message this control leaves unhandled goes up to its parent.
    if (M.Result == 0 && FParent) {
        auto& tm = reinterpret_cast<TMessage&>(M);
        M.Result = FParent->Perform(CM_MOUSEWHEEL, tm.WParam, tm.LParam);
    }
}

// Notifications from child windows come back to the child as CN_ messages.
void TWinControl::WMCommand(TMessage& M) {
    // LParam holds the child window that sent the command; what DoControlMsg leaves unhandled goes
    // to default processing.
    if (!DoControlMsg(reinterpret_cast<HWND>(M.LParam), M)) DefaultHandler(M);
}

void TWinControl::WMNotify(TMessage& M) {
    auto* h = reinterpret_cast<NMHDR*>(M.LParam);
    // A notification with a null header goes straight to default processing.
    if (!h || !DoControlMsg(h->hwndFrom, M)) DefaultHandler(M);
}

void TWinControl::WMReflect(TMessage& M) {
    HWND child = nullptr;
    // Scroll and colour messages carry the child window in LParam. Item messages carry the child's
    // id in WParam, which CreateWnd set to the child's handle.
    switch (M.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: child = reinterpret_cast<HWND>(M.LParam); break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
        // The control's id is its window handle (set at creation).
        child = reinterpret_cast<HWND>(M.WParam);
        break;
    }
    default: break;
    }
    if (!child || !DoControlMsg(child, M)) DefaultHandler(M);
}

// Message routing -----------------------------------------------------------------------------

void TWinControl::MainWndProc(TMessage& Message) {
    // The entry point from the object instance. WindowProc lets users hook messages, and WndProc
    // is the default path. After WM_NCDESTROY the handle is dropped. Exceptions go to the hook
    // when one is set and otherwise leave the window procedure.
    try {
        if (WindowProc) WindowProc(Message);
        else WndProc(Message);
        if (Message.Msg == WM_NCDESTROY) FHandle = nullptr;
    } catch (...) {
        if (HandleExceptionHook) HandleExceptionHook(this);
        else throw;
    }
}

TStyleHookProc StyleHookMessage = nullptr;

void TWinControl::WndProc(TMessage& Message) {
    // The style hook sees messages first, outside design time; a true return ends the handling
    // there.
    if (StyleHookMessage && !ComponentState().Contains(csDesigning) && StyleHookMessage(this, Message)) return;
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        // The form may refuse the focus change; the message then stops here.
        if (TCustomForm* form = GetParentForm(this); form && form != this && !form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR: {
        // The control sees its keys first as CN_ messages: there dialog keys and accelerators
        // are taken before the key reaches the window.
        if (!FInKeyReflect && !ComponentState().Contains(csDesigning)) {
            // FInKeyReflect keeps a CN_ handler that sends the key again from reflecting it a
            // second time. It is cleared on the exceptional path as well.
            FInKeyReflect = true;
            LRESULT r = 0;
            try {
                r = Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
            } catch (...) {
                FInKeyReflect = false;
                throw;
            }
            FInKeyReflect = false;
            if (r != 0) {
                // A taken key is answered with 0 and is not passed on.
                Message.Result = 0;
                return;
            }
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (FHandle) {
            // Asks Windows for WM_MOUSELEAVE when the pointer leaves this window, which
            // WMMouseLeave relies on.
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, FHandle, 0};
            TrackMouseEvent(&t);
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        if (ComponentState().Contains(csDesigning)) break;
        // Graphic children take the mouse messages over them (or while they capture it).
        auto& mm = reinterpret_cast<TWMMouse&>(Message);
        TControl* target = nullptr;
        // While this window holds the capture, only a capturing direct child gets the messages;
        // otherwise it goes to the child under the point. The coordinates are translated into the
        // child's own.
        if (FHandle && GetCapture() == FHandle) {
            if (gCaptureControl && gCaptureControl->FParent == this) target = gCaptureControl;
        } else {
            target = ControlAtPos(TPoint(mm.XPos, mm.YPos), false);
        }
        if (target) {
            TPoint p(mm.XPos - target->FLeft, mm.YPos - target->FTop);
            Message.Result = target->Perform(Message.Msg, Message.WParam, PointToLParam(p));
            return;
        }
        break;
    }
    default: break;
    }
    TControl::WndProc(Message);
}

// Routes message numbers to their handlers. Anything not listed goes to the inherited dispatch.
void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: WMPaint(reinterpret_cast<TWMPaint&>(M)); return;
    case WM_ERASEBKGND: WMEraseBkgnd(reinterpret_cast<TWMEraseBkgnd&>(M)); return;
    case WM_PRINTCLIENT: WMPrintClient(M); return;
    case WM_NCDESTROY: WMNCDestroy(M); return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_KEYDOWN: WMKeyDown(reinterpret_cast<TWMKey&>(M)); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(reinterpret_cast<TWMKey&>(M)); return;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(reinterpret_cast<TWMKey&>(M)); return;
    case WM_CHAR: WMChar(reinterpret_cast<TWMKey&>(M)); return;
    case WM_SYSCHAR: WMSysChar(reinterpret_cast<TWMKey&>(M)); return;
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case WM_SIZE: WMSize(reinterpret_cast<TWMSize&>(M)); return;
    case WM_MOVE: WMMove(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case WM_SETCURSOR: WMSetCursor(reinterpret_cast<TWMSetCursor&>(M)); return;
    case WM_COMMAND: WMCommand(M); return;
    case WM_NOTIFY: WMNotify(M); return;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: WMReflect(M); return;
    case WM_MOUSELEAVE: WMMouseLeave(M); return;
    case WM_CONTEXTMENU: WMContextMenu(reinterpret_cast<TWMContextMenu&>(M)); return;
    case WM_MOUSEACTIVATE: WMMouseActivate(M); return;
    case CN_KEYDOWN: CNKeyDown(reinterpret_cast<TWMKey&>(M)); return;
    case CN_KEYUP:
    // System key-up uses the same handler as plain key-up.
    case CN_BASE + WM_SYSKEYUP: CNKeyUp(reinterpret_cast<TWMKey&>(M)); return;
    case CN_CHAR: CNChar(reinterpret_cast<TWMKey&>(M)); return;
    case CN_SYSKEYDOWN: CNSysKeyDown(reinterpret_cast<TWMKey&>(M)); return;
    case CN_SYSCHAR: CNSysChar(reinterpret_cast<TWMKey&>(M)); return;
    case CM_DIALOGKEY: CMDialogKey(M); return;
    case CM_DIALOGCHAR: CMDialogChar(M); return;
    case CM_ENTER: CMEnter(M); return;
    case CM_EXIT: CMExit(M); return;
    case CM_FOCUSCHANGED: CMFocusChanged(M); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); return;
    case CM_FONTCHANGED: CMFontChanged(M); return;
    case CM_COLORCHANGED: CMColorChanged(M); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(M); return;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(M); return;
    case CM_TEXTCHANGED: CMTextChanged(M); return;
    case CM_RECREATEWND: CMRecreateWnd(M); return;
    case CM_INVALIDATE: CMInvalidate(M); return;
    case CM_CHILDKEY: CMChildKey(M); return;
    case CM_SYSCOLORCHANGE: CMSysColorChange(M); return;
    case CM_SYSFONTCHANGED: CMSysFontChanged(M); return;
    case CM_BORDERCHANGED: CMBorderChanged(M); return;
    case CM_MOUSEWHEEL: CMMouseWheel(reinterpret_cast<TCMMouseWheel&>(M)); return;
    default: break;
    }
    inherited::Dispatch(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
    // With a window, the message goes to the class's original procedure, or DefWindowProc when
    // there is none. Our own CM_ and CN_ numbers are dropped without touching Result. Without a
    // window, the base handler runs.
    if (FHandle) {
        // Messages of our own numbering mean nothing to the window's original procedure.
        if (M.Msg >= CM_BASE && M.Msg < CN_BASE + 0x400) return;
        M.Result = CallWindowProc(FDefWndProc ? FDefWndProc : &DefWindowProc, FHandle, M.Msg, M.WParam, M.LParam);
        return;
    }
    TControl::DefaultHandler(M);
}

bool TWinControl::DoHandleStyleMessage(TMessage&) { return false; }

void TWinControl::MoveFocusIfNeeded() {}
