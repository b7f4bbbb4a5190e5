/*
 * Implements the base control and the shared machinery around it. This covers the globals that
 * track which control is under the mouse and which holds the capture, the mapping from cursor
 * names to system cursors, helpers for shift state and hotkeys, margins and size constraints, and
 * TControl itself. Every message goes Perform → WindowProc (WndProc by default) → Dispatch → a
 * specific handler, and from there often to DefaultHandler, which also keeps the text. SetBounds
 * first passes the size through CheckNewSize (OnCanResize, auto-size, constraints). Only then does
 * it store the bounds, record the anchors, invalidate, ask the parent to realign and fire Resize.
 * A non-windowed control captures the mouse through its parent's window and is remembered in
 * gCaptureControl. Window handles lead back to their controls through a window property.
 */
#include "vcl/Controls.h"

#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/ControlsInternal.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Hooks and shared state.
namespace qoz_controls {
// All these hooks start out null. Each one called in this file is checked for null before the
// call.
void (*HandleExceptionHook)(TObject* Sender) = nullptr;
void (*CancelHintHook)() = nullptr;
void (*ControlDestroyedHook)(TControl* Control) = nullptr;
void (*FocusChangedHook)(TWinControl* Control) = nullptr;
TColor (*HintColorHook)() = nullptr;
TCursor (*ScreenCursorHook)() = nullptr;

// The control the pointer was last reported over, as SetMouseControl tracks it.
TControl* gMouseControl = nullptr;
// Set only when a non-windowed control holds the capture through its parent's window; see
// SetCaptureControl.
TControl* gCaptureControl = nullptr;

// Clears both globals without sending CM_MOUSELEAVE to anyone.
void ResetMouseControl() {
    gMouseControl = nullptr;
    gCaptureControl = nullptr;
}
TControl* MouseControl() { return gMouseControl; }

// The control the mouse is over changed: the old one hears it left, the new one that it entered.
void SetMouseControl(TControl* Control) {
    // A repeat call for the same control does nothing, so a stream of WM_MOUSEMOVE messages causes
    // only one enter.
    if (Control == gMouseControl) return;
    TControl* old = gMouseControl;
    gMouseControl = Control;
    if (old) {
        old->FMouseInClientSet(false);
        old->Perform(CM_MOUSELEAVE, 0, 0);
    }
    // The old control's leave handler runs first and can itself call SetMouseControl. This check
    // keeps the enter from going to a control that is no longer current.
    if (Control && gMouseControl == Control) {
        Control->FMouseInClientSet(true);
        Control->Perform(CM_MOUSEENTER, 0, 0);
    }
}
} // namespace qoz_controls

using namespace qoz_controls;

namespace qoz_forms_hooks {
void (*HintMouseMessage)(TControl* Control, TMessage& Message) = nullptr;
}

// Mouse points at this one static instance for the whole program.
static TMouse gMouse;
TMouse* Mouse = &gMouse;

// ---------------------------------------------------------------------------------------------
// Cursors.
static const TIdentMapEntry kCursors[] = {
    {crDefault, u"crDefault"}, {crNone, u"crNone"}, {crArrow, u"crArrow"}, {crCross, u"crCross"},
    {crIBeam, u"crIBeam"}, {crSizeNESW, u"crSizeNESW"}, {crSizeNS, u"crSizeNS"},
    {crSizeNWSE, u"crSizeNWSE"}, {crSizeWE, u"crSizeWE"}, {crUpArrow, u"crUpArrow"},
    {crHourGlass, u"crHourGlass"}, {crDrag, u"crDrag"}, {crNoDrop, u"crNoDrop"},
    {crHSplit, u"crHSplit"}, {crVSplit, u"crVSplit"}, {crMultiDrag, u"crMultiDrag"},
    {crSQLWait, u"crSQLWait"}, {crNo, u"crNo"}, {crAppStart, u"crAppStart"}, {crHelp, u"crHelp"},
    {crHandPoint, u"crHandPoint"}, {crSizeAll, u"crSizeAll"}, {crSize, u"crSize"}};

// Succeeds only for values listed in kCursors.
bool CursorToIdent(Integer Cursor, String& Ident) {
    return IntToIdent(Cursor, Ident, kCursors, int(std::size(kCursors)));
}
bool IdentToCursor(const String& Ident, Integer& Cursor) {
    return IdentToInt(Ident, Cursor, kCursors, int(std::size(kCursors)));
}
// A cursor that is not in the table comes back as its number in decimal text.
String CursorToString(TCursor Cursor) {
    String s;
    if (CursorToIdent(Cursor, s)) return s;
    return IntToStr(Cursor);
}
// Tries the names in the table first, and only then reads S as a number.
TCursor StringToCursor(const String& S) {
    Integer v;
    if (IdentToCursor(S, v)) return TCursor(v);
    return TCursor(StrToInt(S));
}

namespace {
struct TCursorRegistration {
    // Runs during static initialisation and registers the name converters under "TCursor", the
    // type name that the Cursor and DragCursor properties declare.
    TCursorRegistration() { RegisterIntegerConsts(u"TCursor", &IdentToCursor, &CursorToIdent); }
} gCursorRegistration;
} // namespace

// Several cursors share a system cursor: crVSplit uses the north-south sizing cursor, crHSplit the
// west-east one, crSQLWait the wait cursor and crNo the no cursor. Every value without a case,
// such as crDefault, crArrow, crDrag or crSize, falls back to the arrow.
HCURSOR CursorHandle(TCursor Cursor) {
    LPCWSTR id = IDC_ARROW;
    switch (Cursor) {
    // crNone gives no cursor handle at all.
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: id = IDC_WAIT; break;
    case crNoDrop: case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
    }
    // With a null instance, LoadCursor returns one of the shared system cursors.
    return LoadCursor(nullptr, id);
}

// ---------------------------------------------------------------------------------------------
// Keyboard helpers.
TShiftState KeysToShiftState(Word Keys) {
    // Keys holds the MK_ flags of a mouse message. Alt is not among those flags, so it is read
    // from GetKeyState, where a negative value means the key is down.
    TShiftState s;
    if (Keys & MK_SHIFT) s.Include(ssShift);
    if (Keys & MK_CONTROL) s.Include(ssCtrl);
    if (Keys & MK_LBUTTON) s.Include(ssLeft);
    if (Keys & MK_RBUTTON) s.Include(ssRight);
    if (Keys & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LongInt KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    // KF_ALTDOWN is a flag in the high word of the key data, which is why it is shifted by 16.
    if (KeyData & (LongInt(KF_ALTDOWN) << 16)) s.Include(ssAlt);
    return s;
}

// Reads the live state of all three modifier keys and all three mouse buttons.
TShiftState KeyboardStateToShiftState() {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
    return s;
}

// Changes ASCII letters only: 'a' minus 32 is 'A', and every other character comes back unchanged.
static Char UpCaseChar(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }

// "&&" stands for a literal ampersand and is skipped. For "Save && &Exit" the result is 'E'. A
// lone "&" at the very end is never examined, and text without a marker gives 0.
Char GetHotkey(const String& Text) {
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != u'&') continue;
        if (Text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Text[i + 1];
    }
    return 0;
}

bool IsAccel(Word VK, const String& Str) {
    Char c = GetHotkey(Str);
    // Compares without regard to case, for ASCII letters only. The virtual-key codes of letter
    // keys are the uppercase letters.
    return c != 0 && UpCaseChar(c) == UpCaseChar(Char(VK));
}

// A doubled "&" becomes one, and a single "&" is dropped. For example, "Save && &Exit" becomes
// "Save & Exit".
String StripHotkey(const String& Text) {
    String r;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'&') {
            if (i + 1 < Text.size() && Text[i + 1] == u'&') r += u'&', ++i;
            continue;
        }
        r += Text[i];
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Margins and constraints.
PUBLISHED(TMargins) {
    b.property(u"Left", &TMargins::Left, &TMargins::SetLeft).defaultValue(3);
    b.property(u"Top", &TMargins::Top, &TMargins::SetTop).defaultValue(3);
    b.property(u"Right", &TMargins::Right, &TMargins::SetRight).defaultValue(3);
    b.property(u"Bottom", &TMargins::Bottom, &TMargins::SetBottom).defaultValue(3);
}
// The padding constructor zeroes all four sides, so the published defaults are redeclared as 0 to
// match.
PUBLISHED(TPadding) {
    b.redeclare(u"Left").defaultValue(0);
    b.redeclare(u"Top").defaultValue(0);
    b.redeclare(u"Right").defaultValue(0);
    b.redeclare(u"Bottom").defaultValue(0);
}

TMargins::TMargins(TControl* Control) : FControl(Control) {}

TPersistent* TMargins::GetOwner() { return FControl; }

void TMargins::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TMargins*>(Source)) {
        // Going through SetBounds means copying all four sides raises at most one Change.
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    inherited::Assign(Source);
}

// Shared by the four single-side setters. An unchanged value raises no Change.
void TMargins::SetMargin(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    Change();
}

void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
    if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom) return;
    FLeft = ALeft, FTop = ATop, FRight = ARight, FBottom = ABottom;
    Change();
}

// For a control's margins, OnChange is the handler installed in the TControl constructor, which
// realigns only when AlignWithMargins is set.
void TMargins::Change() {
    if (OnChange) OnChange(this);
}

// Padding starts at 0 on every side, where margins start at 3.
TPadding::TPadding(TControl* Control) : TMargins(Control) { FLeft = FTop = FRight = FBottom = 0; }

PUBLISHED(TSizeConstraints) {
    b.property(u"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).defaultValue(0);
    b.property(u"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).defaultValue(0);
    b.property(u"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).defaultValue(0);
    b.property(u"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).defaultValue(0);
}

TPersistent* TSizeConstraints::GetOwner() { return FControl; }

void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinHeight = c->FMinHeight, FMaxHeight = c->FMaxHeight;
        FMinWidth = c->FMinWidth, FMaxWidth = c->FMaxWidth;
        // The fields are copied directly, skipping the setters' coupling of minimum and maximum.
        // Change then runs once, even if nothing differed.
        Change();
        return;
    }
    inherited::Assign(Source);
}

// A minimum above the maximum drags the maximum along, and the other way round.
void TSizeConstraints::SetMaxHeight(int V) {
    // Negative values become 0, and 0 means no limit; DoConstrainedResize only applies limits
    // above 0. With MinHeight 100, SetMaxHeight(50) pulls MinHeight down to 50, while
    // SetMaxHeight(0) leaves the minimum alone.
    V = std::max(V, 0);
    if (V == FMaxHeight) return;
    FMaxHeight = V;
    if (V > 0 && V < FMinHeight) FMinHeight = V;
    Change();
}
void TSizeConstraints::SetMaxWidth(int V) {
    V = std::max(V, 0);
    if (V == FMaxWidth) return;
    FMaxWidth = V;
    if (V > 0 && V < FMinWidth) FMinWidth = V;
    Change();
}
void TSizeConstraints::SetMinHeight(int V) {
    V = std::max(V, 0);
    if (V == FMinHeight) return;
    FMinHeight = V;
    if (FMaxHeight > 0 && V > FMaxHeight) FMaxHeight = V;
    Change();
}
void TSizeConstraints::SetMinWidth(int V) {
    V = std::max(V, 0);
    if (V == FMinWidth) return;
    FMinWidth = V;
    if (FMaxWidth > 0 && V > FMaxWidth) FMaxWidth = V;
    Change();
}

void TSizeConstraints::Change() {
    // Puts the control's current bounds back through SetBounds so the new limits apply at once.
    // This is skipped while the control is loading.
    if (FControl && !FControl->ComponentState().Contains(csLoading))
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
    if (OnChange) OnChange(this);
}

PUBLISHED(TTouchManager) {
    b.property(u"InteractiveGestures", &TTouchManager::InteractiveGestures, &TTouchManager::SetInteractiveGestures)
        .defaultValue(true);
}

TPersistent* TTouchManager::GetOwner() { return FControl; }

void TTouchManager::Assign(TPersistent* Source) {
    if (auto* t = dynamic_cast<TTouchManager*>(Source)) {
        // Copies the value without raising any change notification.
        FInteractiveGestures = t->FInteractiveGestures;
        return;
    }
    inherited::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// TControl
PUBLISHED(TControl) {
    // Descendants publish what they offer; the root publishes the properties every control has.
    b.property(u"Left", &TControl::Left, &TControl::SetLeft);
    b.property(u"Top", &TControl::Top, &TControl::SetTop);
    b.property(u"Width", &TControl::Width, &TControl::SetWidth);
    b.property(u"Height", &TControl::Height, &TControl::SetHeight);
    // The "TCursor" type name links this property to the name converters registered above.
    b.property(u"Cursor", &TControl::Cursor, &TControl::SetCursor).defaultValue(crDefault).typeName(u"TCursor");
    b.property(u"Hint", &TControl::Hint, &TControl::SetHint);
    b.property(u"Align", &TControl::Align, &TControl::SetAlign).defaultValue(alNone);
    b.property(u"AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).defaultValue(false);
    b.property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).defaultValue(TAnchors{akLeft, akTop});
    b.property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    b.property(u"Margins", &TControl::Margins, &TControl::SetMargins);
    b.property(u"Visible", &TControl::Visible, &TControl::SetVisible).defaultValue(true);
    b.property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).defaultValue(true);
    b.property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).defaultValue(false);
    b.property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).defaultValue(true);
    b.property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    b.property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).defaultValue(bdLeftToRight);
    b.property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).defaultValue(crDrag).typeName(u"TCursor");
    b.property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).defaultValue(dkDrag);
    b.property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).defaultValue(dmManual);
    b.property(u"StyleElements", &TControl::StyleElements, &TControl::SetStyleElements)
        .defaultValue(TStyleElements{seFont, seClient, seBorder});
    b.property(u"Touch", &TControl::Touch, &TControl::SetTouch);
    b.property(u"OnGesture", &TControl::OnGesture);
    b.property(u"OnClick", &TControl::OnClick);
    b.property(u"OnDblClick", &TControl::OnDblClick);
    b.property(u"OnMouseDown", &TControl::OnMouseDown);
    b.property(u"OnMouseMove", &TControl::OnMouseMove);
    b.property(u"OnMouseUp", &TControl::OnMouseUp);
    b.property(u"OnMouseWheel", &TControl::OnMouseWheel);
    b.property(u"OnMouseWheelDown", &TControl::OnMouseWheelDown);
    b.property(u"OnMouseWheelUp", &TControl::OnMouseWheelUp);
    b.property(u"OnMouseEnter", &TControl::OnMouseEnter);
    b.property(u"OnMouseLeave", &TControl::OnMouseLeave);
    b.property(u"OnResize", &TControl::OnResize);
    b.property(u"OnContextPopup", &TControl::OnContextPopup);
    b.property(u"OnCanResize", &TControl::OnCanResize);
    b.property(u"OnConstrainedResize", &TControl::OnConstrainedResize);
    b.property(u"OnDragDrop", &TControl::OnDragDrop);
    b.property(u"OnDragOver", &TControl::OnDragOver);
    b.property(u"OnEndDrag", &TControl::OnEndDrag);
    b.property(u"OnStartDrag", &TControl::OnStartDrag);
    b.property(u"OnDockDrop", &TControl::OnDockDrop);
    b.property(u"OnDockOver", &TControl::OnDockOver);
    b.property(u"OnEndDock", &TControl::OnEndDock);
    b.property(u"OnStartDock", &TControl::OnStartDock);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // WindowProc starts out as WndProc. Replacing it lets a caller see every message that Perform
    // sends.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    // The default style captures the mouse, raises click events, lets the caption follow the name
    // and accepts double clicks.
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FFont = std::make_unique<TFont>();
    FFont->SetOwnerObject(this);
    FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
    FMargins = std::make_unique<TMargins>(this);
    // A margin change realigns the control only while AlignWithMargins is set.
    FMargins->OnChange = TNotifyEvent([this](TObject*) {
        if (FAlignWithMargins) RequestAlign();
    });
    FConstraints = std::make_unique<TSizeConstraints>(this);
    FTouch = std::make_unique<TTouchManager>(this);
    FColor = clWindow;
}

TControl::~TControl() {
    // The hook hears about the destruction before any of the control's state is torn down.
    if (ControlDestroyedHook) ControlDestroyedHook(this);
    // Clears the global references so the mouse and capture code never reach the freed control.
    // When this control held the capture through its parent, the platform capture is released too.
    if (gMouseControl == this) gMouseControl = nullptr;
    if (gCaptureControl == this) {
        gCaptureControl = nullptr;
        ReleaseCapture();
    }
    if (FParent) FParent->RemoveControl(this);
    delete FActionLink;
    FActionLink = nullptr;
    // The font is destroyed after this body with the other members. Disconnecting its OnChange
    // first keeps it from calling back into a control that is partly destroyed.
    if (FFont) FFont->OnChange = TNotifyEvent();
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Only a windowed control can become the parent. Any other component is ignored.
void TControl::SetParentComponent(TComponent* Value) {
    if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

bool TControl::IsParentOf(TControl* AControl) const {
    // Starts at AControl's parent, so a control is not its own parent. A null AControl gives
    // false.
    for (TControl* c = AControl ? AControl->FParent : nullptr; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

TCustomForm* TControl::GetParentFormOf() const { return GetParentForm(const_cast<TControl*>(this)); }

void TControl::SetName(const String& NewName) {
    String old = Name();
    // Computed before the rename because afterwards Name() no longer equals the old text. For
    // example, Name and Text "Button1" renamed to "OK" change the text to "OK", while a text of
    // "Save" stays as it is.
    bool changeText = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      Name() == Text() && (!Owner() || !Owner()->ComponentState().Contains(csLoading));
    inherited::SetName(NewName);
    if (changeText && old != NewName) SetText(NewName);
}

void TControl::Loaded() {
    inherited::Loaded();
    // CheckDefaults is true here, so values read from the stream win over the action's.
    if (FActionLink) ActionChange(FActionLink->Action(), true);
    // UpdateAnchorRules is skipped while loading, so the anchor reference is first recorded here.
    UpdateAnchorRules();
    // The parent's font or colour may have arrived after ours was read.
    if (FParent) {
        if (FParentFont) ApplyParentFont(FParent->Font());
        if (FParentColor) FColor = FParent->Color();
    }
    RequestAlign();
}

void TControl::ReadState(TReader* Reader) {
    // A component read inside a windowed control of the stream is placed on it.
    FControlState.Include(csReadingState);
    // csReadingState is cleared on both the normal path and the exception path. The catch block
    // rethrows after clearing it.
    try {
        if (auto* p = dynamic_cast<TWinControl*>(Reader->Parent())) SetParent(p);
        inherited::ReadState(Reader);
    } catch (...) {
        FControlState.Exclude(csReadingState);
        throw;
    }
    FControlState.Exclude(csReadingState);
    // Once reading is done, the parent's font, colour and hint flag are adopted wherever the
    // matching Parent flag is set.
    if (FParent) {
        if (FParentFont) ApplyParentFont(FParent->Font());
        if (FParentColor) FColor = FParent->Color();
        if (FParentShowHint) FShowHint = FParent->ShowHint();
    }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        // Drops the popup menu as soon as it is freed, so no dangling pointer remains.
        // SetPopupMenu asked for this notice.
        if (FPopupMenu && AComponent == static_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
        // An action being freed has already dropped its links.
        if (FActionLink && (AComponent == FActionLink->Action() || !FActionLink->Action())) SetAction(nullptr);
    }
}

// Bounds ------------------------------------------------------------------------------------

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
    // A handler can tighten or widen the limits for this one resize. It changes the local copies
    // made in DoConstrainedResize, not FConstraints.
    if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
    int minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
    int maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
    ConstrainedResize(minW, minH, maxW, maxH);
    // The maximum is tested first, and a limit of 0 is ignored. With Min 100 and Max 300, a width
    // of 400 becomes 300 and a width of 50 becomes 100.
    if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
    else if (minW > 0 && NewWidth < minW) NewWidth = minW;
    if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
    else if (minH > 0 && NewHeight < minH) NewHeight = minH;
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool r = true;
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, r);
    return r;
}

bool TControl::CanAutoSize(int&, int&) { return true; }

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
    // The work is done on copies, so a veto leaves the caller's NewWidth and NewHeight untouched.
    int w = NewWidth, h = NewHeight;
    if (!CanResize(w, h)) return false;
    // Auto-sizing runs only outside loading and only when no auto-size pass is already under way,
    // since FAutoSizing is 0. DoAutoSize raises FAutoSizing around its own SetBounds, so that call
    // does not auto-size a second time.
    if (FAutoSize && FAutoSizing == 0 && !ComponentState().Contains(csLoading)) {
        int aw = w, ah = h;
        ++FAutoSizing;
        bool ok = CanAutoSize(aw, ah);
        --FAutoSizing;
        if (ok) {
            // The alignment owns the stretched side: a top or bottom control keeps its width,
            // a left or right one its height.
            if (FAlign != alTop && FAlign != alBottom && FAlign != alClient) w = aw;
            if (FAlign != alLeft && FAlign != alRight && FAlign != alClient) h = ah;
        }
    }
    // Constraints come after auto-sizing, and negative sizes are clamped to 0 last. For example,
    // an alTop control whose auto size is 80×20 keeps the requested width and takes the height 20.
    DoConstrainedResize(w, h);
    NewWidth = std::max(w, 0);
    NewHeight = std::max(h, 0);
    return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A veto from CheckNewSize leaves the bounds exactly as they were.
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    // Invalidates the old rectangle before the fields change. The Invalidate after the change then
    // covers the new one, so both areas repaint.
    InvalidateControl(Visible(), false);
    FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
    UpdateAnchorRules();
    Invalidate();
    // Sent through Perform, so handlers of WM_WINDOWPOSCHANGED see the new bounds. The default
    // handler does nothing with it.
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    // Resize fires only when the size changed, not for a pure move, and never while loading.
    if (sized && !ComponentState().Contains(csLoading)) Resize();
}

// Stores the rectangle directly. There are no size checks, no invalidation and no Resize.
void TControl::UpdateBoundsRect(const TRect& R) {
    FLeft = R.Left, FTop = R.Top, FWidth = R.Width(), FHeight = R.Height();
}

void TControl::UpdateAnchorRules() {
    // Records the position, size and parent client size that anchoring works from. This is skipped
    // while the anchors themselves are moving the control and while loading. Without a parent, the
    // parent size is zeroed.
    if (FAnchorMove || ComponentState().Contains(csLoading)) return;
    FAnchorOrigin = {FLeft, FTop};
    FAnchorSize = {FWidth, FHeight};
    if (FParent) {
        TRect r = FParent->ClientRect();
        FOriginalParentSize = {r.Width(), r.Height()};
    } else {
        FOriginalParentSize = {};
    }
}

void TControl::SetClientSize(TPoint Value) {
    TRect c = ClientRect();
    // Keeps the non-client part and adds the new client size. For example, a control 200 wide with
    // a 180-wide client area, asked for 300, becomes 320.
    SetBounds(FLeft, FTop, FWidth - c.Width() + Value.X, FHeight - c.Height() + Value.Y);
}

// The base control has no frame, so its client area is its whole size with the origin at 0,0.
TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

TPoint TControl::ClientOrigin() {
    // Adds this control's offset to its parent's ClientOrigin. A control with no parent throws.
    if (!FParent) throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    TPoint p = FParent->ClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) {
    TPoint o = ClientOrigin();
    return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) {
    TPoint o = ClientOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) {
    if (!AParent) AParent = FParent;
    if (!AParent) throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    TPoint r = P;
    // Adds each Left and Top on the way up until AParent is reached, and throws if AParent is not
    // an ancestor. For example, a control at (10,5) in a panel at (20,30) on the form maps (1,1)
    // to (31,36) on the form.
    for (TControl* c = this; c != AParent; c = c->FParent) {
        if (!c->FParent) throw EInvalidOperation(u"Invalid parent");
        r.X += c->FLeft, r.Y += c->FTop;
    }
    return r;
}

// The inverse of ClientToParent, using the offset of the point (0,0).
TPoint TControl::ParentToClient(const TPoint& P, TWinControl* AParent) {
    TPoint o = ClientToParent(TPoint(0, 0), AParent);
    return {P.X - o.X, P.Y - o.Y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    TAlign old = FAlign;
    FAlign = Value;
    // Every change of alignment replaces the anchors with the set that AnchorAlign gives for the
    // new value, so anchors set earlier are lost.
    FAnchors = AnchorAlign[Value];
    if (!ComponentState().Contains(csLoading) && (Value == alNone || old == alNone)) {
        // Leaving or entering alignment keeps what the control had: its own size in the
        // dimension the alignment did not dictate.
    }
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value) {
    if (FAlignWithMargins == Value) return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    // The anchor reference is taken again from the current bounds.
    UpdateAnchorRules();
}

// Aligning is done by the parent. A control without a parent is not aligned at all.
void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    // Turning auto-size on resizes at once. Turning it off keeps the current size.
    if (Value) AdjustSize();
}

void TControl::AdjustSize() {
    if (!ComponentState().Contains(csLoading)) DoAutoSize();
}

void TControl::DoAutoSize() {
    // FAutoSizing is a guard against reentry. CanAutoSize is also asked with the counter raised.
    if (!FAutoSize || FAutoSizing) return;
    ++FAutoSizing;
    int w = FWidth, h = FHeight;
    bool ok = CanAutoSize(w, h);
    --FAutoSizing;
    if (!ok) return;
    // The side the alignment dictates keeps its current length, and an alClient control is not
    // resized at all.
    if (FAlign == alLeft || FAlign == alRight || FAlign == alClient) h = FHeight;
    if (FAlign == alTop || FAlign == alBottom || FAlign == alClient) w = FWidth;
    if (FAlign == alClient) return;
    ++FAutoSizing;
    // Raising the counter stops CheckNewSize from running a second auto-size pass. The catch block
    // restores the counter if SetBounds throws.
    try {
        SetBounds(FLeft, FTop, w, h);
    } catch (...) {
        --FAutoSizing;
        throw;
    }
    --FAutoSizing;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

int TControl::CurrentPPI() const { return FScalingPPI; }

void TControl::ScaleForPPI(int NewPPI) {
    // Non-positive values and the current PPI are ignored.
    if (NewPPI <= 0 || NewPPI == FScalingPPI) return;
    int old = FScalingPPI;
    ChangeScale(NewPPI, old);
}

void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) return;
    // Rounds half away from zero and multiplies in 64 bits so large coordinates cannot overflow.
    // At 144/96, a Left of 10 becomes 15.
    auto mul = [&](int v) { return int((Int64(v) * M + (v >= 0 ? D / 2 : -D / 2)) / D); };
    int l = mul(FLeft), t = mul(FTop);
    // The width is the scaled right edge minus the scaled left, so neighbours stay edge to edge. A
    // Width of 25 at Left 10 gives 53 − 15 = 38.
    int w = FControlStyle.Contains(csFixedWidth) ? FWidth : mul(FLeft + FWidth) - l;
    int h = FControlStyle.Contains(csFixedHeight) ? FHeight : mul(FTop + FHeight) - t;
    if (!FParentFont) FFont->SetHeight(mul(FFont->Height()));
    // The stored PPI is scaled by the same ratio, so 96 becomes 144.
    FScalingPPI = int(Int64(FScalingPPI) * M / D);
    SetBounds(l, t, w, h);
}

// Parent, visibility, enabling ----------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    // A control that is its own parent is refused with an exception. Removal from the old parent
    // comes before insertion into the new one.
    if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // The anchor reference is recorded against the new parent's client area.
        UpdateAnchorRules();
    }
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // VisibleChanging runs while the old value is still in place.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
    RequestAlign();
}

void TControl::Show() {
    if (FParent) FParent->ShowControl(this);
    // At design time, a control that is hidden stays hidden. Only a control already visible goes
    // through SetVisible.
    if (!ComponentState().Contains(csDesigning) || FVisible) SetVisible(true);
}

bool TControl::Showing() {
    // A graphic control shows when it and every parent up to a showing window are visible.
    if (!FVisible) return false;
    // With no parent, the control is never showing.
    return FParent && FParent->Showing();
}

void TControl::SetEnabledImpl(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // An explicit colour stops the control from following its parent's colour.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (FParentColor == Value) return;
    FParentColor = Value;
    // Turning the flag on pulls in the parent's colour at once through the message, except while
    // reading. Turning it off keeps the current colour.
    if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
    // ApplyParentFont sets FFontUpdating, so copying the parent's font does not clear FParentFont
    // here.
    if (FFontUpdating) return;
    FParentFont = false;
    FDesktopFont = false;
    // A font with a non-zero height is stamped with the control's current scaling PPI.
    if (FFont->Height() != 0) FFont->SetPixelsPerInch(FScalingPPI);
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::ApplyParentFont(TFont* ParentFontObj) {
    if (!ParentFontObj) return;
    // A null font is ignored. This method sends no CM_FONTCHANGED itself; CMParentFontChanged
    // sends it after the call.
    FFontUpdating = true;
    FFont->Assign(ParentFontObj);
    FFontUpdating = false;
}

void TControl::SetParentFont(bool Value) {
    if (FParentFont == Value) return;
    FParentFont = Value;
    if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (FParentShowHint == Value) return;
    FParentShowHint = Value;
    if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetStyleElements(TStyleElements Value) {
    if (FStyleElements == Value) return;
    FStyleElements = Value;
    UpdateStyleElements();
    Perform(CM_STYLECHANGED, 0, 0);
    // What the style paints of the control changed: show it now, not at the next paint.
    Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    // The control asks to be told when the menu is freed, which lets Notification clear
    // FPopupMenu.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

// Text ----------------------------------------------------------------------------------------

int TControl::GetTextLen() { return int(Perform(WM_GETTEXTLENGTH, 0, 0)); }

int TControl::GetTextBuf(Char* Buffer, int BufSize) {
    return int(Perform(WM_GETTEXT, WPARAM(BufSize), LPARAM(Buffer)));
}

void TControl::SetTextBuf(const Char* Buffer) {
    Perform(WM_SETTEXT, 0, LPARAM(Buffer));
    // CM_TEXTCHANGED always follows WM_SETTEXT, even when the text did not change.
    Perform(CM_TEXTCHANGED, 0, 0);
}

String TControl::Text() {
    int len = GetTextLen();
    if (len <= 0) return String();
    // Allocates one extra character for the terminator. The result is then cut to what GetTextBuf
    // reported, kept between 0 and len. For example, "OK" gives len 2, a buffer of 3 and got 2.
    String s(std::size_t(len) + 1, u'\0');
    int got = GetTextBuf(s.data(), len + 1);
    s.resize(std::size_t(std::max(0, std::min(got, len))));
    return s;
}

void TControl::SetText(const String& Value) {
    // Equal text is not sent again, so no CM_TEXTCHANGED fires for it.
    if (Text() == Value) return;
    SetText_(Value);
}

void TControl::SetText_(const String& Value) { SetTextBuf(Value.c_str()); }

bool TControl::IsCaptionStored() const { return true; }

// Messages ----------------------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The message starts with Result 0, and that is what comes back if no handler sets it.
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    m.Result = 0;
    if (WindowProc) WindowProc(m);
    else WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    UINT msg = Message.Msg;
    // Wheel messages are left out of this mouse branch.
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) {
        if (!FControlStyle.Contains(csDoubleClicks) &&
            (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK))
            Message.Msg = msg = msg - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
        switch (msg) {
        case WM_MOUSEMOVE:
            // While another control holds the capture, moving over this one does not make it the
            // mouse control.
            if (!GetCaptureControl() || GetCaptureControl() == this) SetMouseControl(this);
            if (qoz_forms_hooks::HintMouseMessage) qoz_forms_hooks::HintMouseMessage(this, Message);
            break;
        case WM_LBUTTONDOWN:
        // The left button's state is tracked so WMCancelMode can tell whether a press is under
        // way.
        case WM_LBUTTONDBLCLK: FControlState.Include(csLButtonDown); break;
        case WM_LBUTTONUP: FControlState.Exclude(csLButtonDown); break;
        default: break;
        }
    } else if (msg == CM_VISIBLECHANGED || msg == CM_ENABLEDCHANGED) {
        // A disabled control gives up the capture it held.
        if (msg == CM_ENABLEDCHANGED && !Enabled() && GetCaptureControl() == this) SetCaptureControl(nullptr);
    }
    // Every message reaches Dispatch, including those the branches above rewrote.
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_LBUTTONUP: WMLButtonUp(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_RBUTTONDOWN: WMRButtonDown(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_RBUTTONUP: WMRButtonUp(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_MBUTTONDOWN: WMMButtonDown(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_MBUTTONUP: WMMButtonUp(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_MOUSEMOVE: WMMouseMove(reinterpret_cast<TWMMouse&>(M)); return;
    case WM_MOUSEWHEEL: WMMouseWheel(reinterpret_cast<TWMMouseWheel&>(M)); return;
    case WM_CANCELMODE: WMCancelMode(M); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); return;
    case WM_CONTEXTMENU: WMContextMenu(reinterpret_cast<TWMContextMenu&>(M)); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); return;
    case CM_FONTCHANGED: CMFontChanged(M); return;
    case CM_COLORCHANGED: CMColorChanged(M); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); return;
    case CM_HITTEST: CMHitTest(M); return;
    case CM_MOUSEENTER: CMMouseEnter(M); return;
    case CM_MOUSELEAVE: CMMouseLeave(M); return;
    case CM_MOUSEWHEEL: CMMouseWheel(reinterpret_cast<TCMMouseWheel&>(M)); return;
    case CM_HINTSHOW: CMHintShow(M); return;
    default: break;
    }
    // Messages with no case here go to the inherited Dispatch.
    inherited::Dispatch(M);
}

void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<Char*>(M.LParam);
        int n = int(M.WParam);
        // A null buffer or a size of 0 copies nothing and returns 0.
        if (!buf || n <= 0) {
            M.Result = 0;
            return;
        }
        // Copies at most n − 1 characters and adds the terminator. For FText "Hello" and n 3, the
        // result is "He" with Result 2.
        int len = std::min(int(FText.size()), n - 1);
        std::copy_n(FText.data(), len, buf);
        buf[len] = 0;
        M.Result = len;
        return;
    }
    case WM_GETTEXTLENGTH: M.Result = LRESULT(FText.size()); return;
    case WM_SETTEXT: {
        auto* s = reinterpret_cast<const Char*>(M.LParam);
        // A null string sets an empty text.
        FText = s ? String(s) : String();
        M.Result = 1;
        return;
    }
    default: break;
    }
}

void TControl::SendCancelMode(TControl* Sender) {
    // Hands the cancel to the nearest form up the parent chain. Without a form, nothing happens.
    for (TControl* c = this; c; c = c->FParent)
        if (auto* f = dynamic_cast<TCustomForm*>(c)) {
            f->SendCancelMode(Sender);
            return;
        }
}

void TControl::DoMouseDown(TWMMouse& M, TMouseButton Button, TShiftState Shift) {
    // The shift state comes from the message's key flags plus Shift, which adds ssDouble for
    // double clicks. csNoStdEvents suppresses the event.
    if (!FControlStyle.Contains(csNoStdEvents)) MouseDown(Button, KeysToShiftState(Word(M.Keys)) + Shift, M.XPos, M.YPos);
}

void TControl::DoMouseUp(TWMMouse& M, TMouseButton Button) {
    if (!FControlStyle.Contains(csNoStdEvents)) MouseUp(Button, KeysToShiftState(Word(M.Keys)), M.XPos, M.YPos);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::WMLButtonDown(TWMMouse& M) {
    // Sends cancel mode to the form first, before this control takes the capture.
    SendCancelMode(this);
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    // The capture makes the release come back to this control even when the pointer has left it.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // csClicked marks a click waiting for the matching button-up.
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TWMMouse& M) {
    SendCancelMode(this);
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // DblClick fires before the mouse-down event. csClicked is not set here, so the button-up that
    // follows raises no Click.
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    // The capture is released before Click runs.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        // Click fires only if the button goes up inside the client area, so dragging off the
        // control cancels the click.
        if (ClientRect().Contains(TPoint(M.XPos, M.YPos))) Click();
    }
    DoMouseUp(M, mbLeft);
}

// The right and middle buttons neither capture the mouse nor raise clicks.
void TControl::WMRButtonDown(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseDown(M, mbRight, {});
}
void TControl::WMRButtonUp(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseUp(M, mbRight);
}
void TControl::WMRButtonDblClk(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseDown(M, mbRight, {ssDouble});
}
void TControl::WMMButtonDown(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseDown(M, mbMiddle, {});
}
void TControl::WMMButtonUp(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseUp(M, mbMiddle);
}
void TControl::WMMButtonDblClk(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    DoMouseDown(M, mbMiddle, {ssDouble});
}

void TControl::WMMouseMove(TWMMouse& M) {
    DefaultHandler(reinterpret_cast<TMessage&>(M));
    if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(Word(M.Keys)), M.XPos, M.YPos);
}

void TControl::WMMouseWheel(TWMMouseWheel& M) {
    TCMMouseWheel w{};
    w.Msg = CM_MOUSEWHEEL;
    // The shift state travels packed into a Word, and CMMouseWheel unpacks it.
    w.ShiftStateW = Word(KeysToShiftState(M.Keys).Bits());
    w.WheelDelta = M.WheelDelta;
    w.XPos = M.XPos;
    w.YPos = M.YPos;
    auto& tm = reinterpret_cast<TMessage&>(w);
    WindowProc ? WindowProc(tm) : WndProc(tm);
    // CM_MOUSEWHEEL already went up through every parent: the window's own bubbling would
    // offer the same turn to them a second time.
    M.Result = w.Result;
}

void TControl::CMMouseWheel(TCMMouseWheel& M) {
    TShiftState shift = TShiftState::FromBits(M.ShiftStateW);
    M.Result = DoMouseWheel(shift, M.WheelDelta, TPoint(M.XPos, M.YPos)) ? 1 : 0;
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        // OnMouseWheel has the first say. If it does not handle the turn, the sign of the delta
        // picks the down or up handler, and a delta of 0 reaches neither.
        if (WheelDelta < 0) handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0) handled = DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::WMCancelMode(TMessage& M) {
    // The capture is released only during a left press that this control holds the capture for. A
    // pending click is dropped in every case.
    if (FControlState.Contains(csLButtonDown) && GetCaptureControl() == this) SetCaptureControl(nullptr);
    FControlState.Exclude(csClicked);
    DefaultHandler(M);
}

void TControl::WMWindowPosChanged(TMessage& M) { DefaultHandler(M); }

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TWMContextMenu& M) {
    // A non-zero Result means the message was already handled, so it is left alone.
    if (M.Result != 0) return;
    TPoint pt(M.XPos, M.YPos);
    // (-1,-1) marks a menu asked for from the keyboard. That value is passed on unchanged, and the
    // popup is then placed at the control's top-left corner.
    TPoint local = (pt.X == -1 && pt.Y == -1) ? TPoint(-1, -1) : ScreenToClient(pt);
    bool handled = false;
    DoContextPopup(local, handled);
    M.Result = handled ? 1 : 0;
    if (handled) return;
    TPopupMenu* pm = GetPopupMenu();
    if (pm && pm->AutoPopup()) {
        SendCancelMode(nullptr);
        pm->SetPopupComponent(this);
        if (pt.X == -1 && pt.Y == -1) pt = ClientToScreen(TPoint(0, 0));
        pm->Popup(pt.X, pt.Y);
        M.Result = 1;
        return;
    }
    // Without a handler or an automatic popup menu here, the parent gets the same message and can
    // offer its own menu.
    if (FParent) {
        TMessage& tm = reinterpret_cast<TMessage&>(M);
        M.Result = FParent->Perform(WM_CONTEXTMENU, tm.WParam, tm.LParam);
    }
}

// The background is erased unless the control becomes visible and is opaque. Hiding always erases,
// because the opaque flag is then false.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage& M) {
    if (!FParentFont) return;
    // A non-zero WParam means LParam carries the font to use. Otherwise the parent's font is used.
    TFont* src = M.WParam ? reinterpret_cast<TFont*>(M.LParam) : (FParent ? FParent->Font() : nullptr);
    ApplyParentFont(src);
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::CMParentColorChanged(TMessage& M) {
    if (!FParentColor) return;
    // A non-zero WParam means LParam carries the colour. An unchanged colour sends no
    // CM_COLORCHANGED.
    TColor c = M.WParam ? TColor(M.LParam) : (FParent ? FParent->Color() : FColor);
    if (c == FColor) return;
    FColor = c;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (FParentShowHint && FParent) {
        FShowHint = FParent->ShowHint();
        FParentShowHint = true;
    }
}

// The whole of a base control counts as client area.
void TControl::CMHitTest(TMessage& M) { M.Result = HTCLIENT; }

void TControl::CMMouseEnter(TMessage& M) {
    // OnMouseEnter fires only when LParam is 0, as SetMouseControl sends it. MouseEnter runs
    // either way.
    if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
    MouseEnter();
}

void TControl::CMMouseLeave(TMessage& M) {
    if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
    MouseLeave();
}

void TControl::CMHintShow(TMessage& M) { M.Result = 0; }

void TControl::Click() {
    // The action runs unless an OnClick of our own was set apart from it.
    TBasicAction* a = FActionLink ? FActionLink->Action() : nullptr;
    // If OnClick is the action's own OnExecute, set by ActionChange, the link executes the action.
    // At design time a control with an action calls OnClick instead.
    if (OnClick && (!a || !(OnClick == a->OnExecute))) OnClick(this);
    else if (a && !ComponentState().Contains(csDesigning)) FActionLink->Execute(this);
    else if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    if (MouseCapture() == Value) return;
    // Calling it again with the current state does nothing.
    SetCaptureControl(Value ? this : nullptr);
}

// Painting ----------------------------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // Does nothing without a parent window or when not visible.
    if (!FParent || !FParent->HandleAllocated() || !IsVisible) return;
    TRect r = BoundsRect();
    // The rectangle is in the parent's coordinates. The background is erased unless the control is
    // opaque or the parent double-buffers.
    InvalidateRect(FParent->Handle_(), &r, !(IsOpaque || FParent->DoubleBuffered()));
}

void TControl::Invalidate() { InvalidateControl(Visible(), FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    if (!Visible() || !FParent || !FParent->HandleAllocated()) return;
    // An opaque control is painted at once: the parent's DC is clipped to the control's bounds and
    // the parent paints its controls from this one onward. SaveDC and RestoreDC undo the clip.
    // Otherwise the area is invalidated and the parent updated.
    if (FControlStyle.Contains(csOpaque)) {
        HDC dc = GetDC(FParent->Handle_());
        int saved = SaveDC(dc);
        IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
        FParent->PaintControls(dc, this);
        RestoreDC(dc, saved);
        ReleaseDC(FParent->Handle_(), dc);
    } else {
        Invalidate();
        Update();
    }
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

void TControl::SetZOrder(bool TopMost) {
    if (!FParent) return;
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The end of the parent's FControls list is the top. A control not found in the list is left
    // alone.
    if (TopMost) list.push_back(this);
    else list.insert(list.begin(), this);
    Invalidate();
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

// Actions -----------------------------------------------------------------------------------

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TClass TControl::GetActionLinkClass() { return TControlActionLink::StaticClass(); }

void TControl::SetAction(TBasicAction* Value) {
    // A null action frees the link and clears csActionClient.
    if (!Value) {
        delete FActionLink;
        FActionLink = nullptr;
        FControlStyle.Exclude(csActionClient);
        return;
    }
    FControlStyle.Include(csActionClient);
    if (!FActionLink) {
        // The link is created only once, from GetActionLinkClass, so a descendant can supply its
        // own link class.
        FActionLink = static_cast<TControlActionLink*>(GetActionLinkClass()->Create(nullptr));
        FActionLink->SetClient(this);
    }
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
    // While loading, CheckDefaults keeps the streamed values. The free notification lets
    // Notification drop the action when it is freed.
    ActionChange(Value, ComponentState().Contains(csLoading));
    Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    // A change from an action that is no longer linked is ignored.
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    // With CheckDefaults, each value is copied only where the control still holds a
    // default-looking one. That means an empty caption or one equal to the name, enabled, an empty
    // hint, visible, and no OnClick. For example, a hint of "Save file" survives loading.
    if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
    if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
    if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
    if (!CheckDefaults || FVisible) SetVisible(a->Visible());
    if (!CheckDefaults || !OnClick) OnClick = a->OnExecute;
}

// ---------------------------------------------------------------------------------------------
// Lookup routines.
static const Char* const kControlProp = u"QOZVclControl";

// Reads the control pointer stored on the window under kControlProp. A null handle or one that is
// not a window gives null.
TWinControl* FindControl(HWND Handle) {
    if (!Handle || !IsWindow(Handle)) return nullptr;
    return static_cast<TWinControl*>(GetProp(Handle, kControlProp));
}

namespace qoz_controls {
// Exposes the same property name that FindControl reads.
const Char* ControlPropName() { return kControlProp; }
} // namespace qoz_controls

// Walks up from the window under the point to the first one that has a control.
TWinControl* FindVCLWindow(const TPoint& Pos) {
    HWND h = WindowFromPoint(Pos);
    while (h) {
        if (TWinControl* c = FindControl(h)) return c;
        h = GetParent(h);
    }
    return nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    TWinControl* w = FindVCLWindow(Pos);
    if (!w) return nullptr;
    // Prefers the child control at the point, given in the window's client coordinates, and falls
    // back to the window itself.
    TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
    return c ? c : w;
}

TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
    if (!Control) return nullptr;
    TControl* c = Control;
    // With TopForm, only the root of the parent chain is checked, and it must be a form. Otherwise
    // the nearest form up the chain is returned.
    if (TopForm) {
        while (c->Parent()) c = c->Parent();
        return dynamic_cast<TCustomForm*>(c);
    }
    for (; c; c = c->Parent())
        if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
    return nullptr;
}

TControl* GetCaptureControl() {
    TControl* r = FindControl(GetCapture());
    // When the window holding the platform capture is gCaptureControl's parent, the non-windowed
    // child is the one reported. A stale gCaptureControl belonging to another window is ignored.
    if (r && gCaptureControl && gCaptureControl->Parent() == r) r = gCaptureControl;
    return r;
}

void SetCaptureControl(TControl* Control) {
    // The old capture is always released first. A non-windowed control without a parent then gets
    // no capture at all.
    ReleaseCapture();
    gCaptureControl = nullptr;
    if (!Control) return;
    if (!dynamic_cast<TWinControl*>(Control)) {
        if (!Control->Parent()) return;
        gCaptureControl = Control;
        Control = Control->Parent();
    }
    // A non-windowed control captures through its parent's window and is remembered in
    // gCaptureControl.
    SetCapture(static_cast<TWinControl*>(Control)->Handle());
}

void PerformEraseBackground(TControl* Control, HDC DC) {
    TWinControl* p = Control ? Control->Parent() : nullptr;
    if (!p || !DC) return;
    POINT old{};
    // Shifts the DC origin by the control's offset, so the parent's erase paints the background
    // that lies behind the control. The old origin is restored afterwards.
    OffsetWindowOrgEx(DC, Control->Left(), Control->Top(), &old);
    p->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
    SetWindowOrgEx(DC, old.X, old.Y, nullptr);
}

bool DoControlMsg(HWND ControlHandle, TMessage& Message) {
    TWinControl* c = FindControl(ControlHandle);
    if (!c) return false;
    // Reflects the message to the control owning the handle as Msg + CN_BASE. Returns false when
    // no control owns it.
    Message.Result = c->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TMouse
TPoint TMouse::CursorPos() const {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

void TMouse::SetCursorPos(const TPoint& P) { ::SetCursorPos(P.X, P.Y); }

// A null window releases the capture instead of setting it.
void TMouse::SetCapture(HWND Wnd) {
    if (Wnd) ::SetCapture(Wnd);
    else ReleaseCapture();
}

int TMouse::WheelScrollLines() const {
    // 3 is only the starting value; the system query overwrites it with the user's setting.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return int(lines);
}
