/*
 * Declares the control hierarchy and the vocabulary it shares: two blocks of private message
 * numbers, the enumerations and sets for layout, style, state and input, and the classes from
 * TControl down to hint windows. TControl keeps bounds, visual properties and mouse handling, and
 * declares WindowProc, Perform, Dispatch and WndProc as its message path. TWinControl adds a
 * window handle, two child lists (graphic and windowed), tab order, focus and keyboard handling,
 * and lays children out inside its client rectangle. TGraphicControl and TCustomControl each own a
 * TControlCanvas and call a virtual Paint; the first draws on its parent's window and the second
 * on its own. Free functions and hook pointers link controls to capture, window lookup, cursors,
 * the application layer and a style engine.
 */
#pragma once
// Controls: the visual component roots. TControl (bounds, parent, visibility, text, font and
// colour, alignment, mouse), TWinControl (a window of the window manager, children, focus and
// keyboard, dialog keys), TGraphicControl (paints on its parent's window), TCustomControl (a
// window with its own canvas), the control messages (CM_ and the reflected CN_ block), the mouse
// and capture, hint windows and the lookup routines (FindControl, FindVCLWindow).

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Control messages: a block of our own, far from the user range the library uses for its own
// private messages.
inline constexpr UINT CM_BASE = 0xB000;
// Each CM_ code is CM_BASE plus a fixed offset, so the block runs from 0xB000 to 0xB04D (offset
// 77, CM_CUSTOMSTYLECHANGED) and stays below CN_BASE. A new code takes the next free offset,
// because two codes with one value could not be told apart by any handler.
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
// Changed() performs this code with the control itself in LParam, so the receiver can tell which
// control changed.
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
inline constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
inline constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
inline constexpr UINT CM_FLOAT = CM_BASE + 58;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
inline constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
inline constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
inline constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 69;
inline constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 70;
inline constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 71;
inline constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 72;
inline constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 73;
inline constexpr UINT CM_STYLECHANGED = CM_BASE + 74;
inline constexpr UINT CM_THEMECHANGED = CM_BASE + 75;
inline constexpr UINT CM_INPUTLANGCHANGE = CM_BASE + 76;
inline constexpr UINT CM_CUSTOMSTYLECHANGED = CM_BASE + 77;

// Messages a parent reflects to the child control that sent them.
inline constexpr UINT CN_BASE = 0xBC00;
// Each reflected code is CN_BASE plus the number of the message the parent received, so
// subtracting CN_BASE gives the original back: WM_COMMAND is 0x0111, which makes CN_COMMAND
// 0xBD11. The highest code here, CN_BASE + WM_CTLCOLORSTATIC (0x0138), is 0xBD38, well clear of
// the CM_ block. DoControlMsg, near the end, is how a message a child sent comes back to it under
// its CN_ code.
inline constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
inline constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
inline constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
inline constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
inline constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// CM_FOCUSCHANGED's sender, CM_CHILDKEY and friends read their control from LParam.
class TControl;
// These classes are only named here, so the declarations below can hold pointers to them but
// cannot call into them inline.
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;
class THintWindow;

// ---------------------------------------------------------------------------------------------
// Enumerations and sets.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = TSet<TAlign>;
// AnchorAlign, below, holds one anchor set for each TAlign value in enumeration order, so
// AnchorAlign[Align] is the set that belongs to an alignment. alTop (1) gives left, top and right;
// alLeft (4) gives left, top and bottom; alClient (5) gives all four; alNone (0) and alCustom (6)
// give left and top. The table needs exactly seven entries, one for each enumerator.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
// The value is only stored: UseRightToLeftAlignment, UseRightToLeftReading and IsRightToLeft in
// TControl return false whatever it holds.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel };
enum TStyleElement { seFont, seClient, seBorder };
using TStyleElements = TSet<TStyleElement>;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Modifier keys, pressed mouse buttons and input-kind flags share one set, so a single TShiftState
// passed to the key and mouse events carries both keyboard and button state.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal };
using TShiftState = TSet<TShiftStateItem>;
enum TMouseActivate { maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat };

// Capability flags, kept in FControlStyle. Some properties read a flag here instead of keeping a
// field of their own, as ParentBackground does with csParentBackground.
enum TControlStyleItem {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption,
    csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
    csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint,
    csParentBackground, csPannable, csAlignWithMargins, csGestures, csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleItem>;
// Transient flags, kept in FControlState. SetControlState replaces the whole set, so code that
// changes one flag reads ControlState, changes the copy and writes it back.
enum TControlStateItem {
    csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
    csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning,
    csRecreating, csAligning, csGlassPaint, csPrintClient
};
using TControlState = TSet<TControlStateItem>;

// Text alignment of captions (the standard controls and the library's use these).
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// The values are fixed at 0 and 1, the same ordinals as taLeftJustify and taRightJustify, so a
// TLeftRight converts to a TAlignment by its number.
enum TLeftRight { lrLeftJustify = 0, lrRightJustify = 1 };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
// Each registration lists the names in declaration order, which is also the order of the
// enumerators' values. A new enumerator has to be added to both the enum and its list.
REGISTER_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
REGISTER_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)

REGISTER_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
REGISTER_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
REGISTER_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
REGISTER_ENUM(TDragMode, dmManual, dmAutomatic)
REGISTER_ENUM(TDragKind, dkDrag, dkDock)
REGISTER_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel)
REGISTER_ENUM(TStyleElement, seFont, seClient, seBorder)
REGISTER_ENUM(TBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)

inline const TAnchors AnchorAlign[] = {
    {akLeft, akTop}, {akLeft, akTop, akRight}, {akLeft, akRight, akBottom}, {akLeft, akTop, akBottom},
    {akRight, akTop, akBottom}, {akLeft, akTop, akRight, akBottom}, {akLeft, akTop}};

// Cursors: the platform's numbering; positive values are the program's own cursors.
using TCursor = SmallInt;
// Zero is the default cursor and the stock cursors take negative values. CursorHandle turns any of
// these numbers into the HCURSOR actually shown.
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
    crSize = -22, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
    crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
    crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;
// The Ident pair returns whether a match was found and writes its result through the reference.
// The String pair returns its result directly.
bool CursorToIdent(Integer Cursor, String& Ident);
bool IdentToCursor(const String& Ident, Integer& Cursor);
String CursorToString(TCursor Cursor);
TCursor StringToCursor(const String& S);

// Keyboard helpers.
TShiftState KeysToShiftState(Word Keys);
// One TShiftState from three sources: a Word of key flags, the LongInt key data of a key message,
// or no argument at all, in which case the state is read when the call is made.
TShiftState KeyDataToShiftState(LongInt KeyData);
TShiftState KeyboardStateToShiftState();
// Accelerators: true when Text has "&" before the character VK (case-insensitive).
bool IsAccel(Word VK, const String& Str);
// A result of 0 means no hotkey, so callers test for zero before comparing the result with a key.
Char GetHotkey(const String& Text);          // 0 when none
String StripHotkey(const String& Text);

// Message-ish records.
struct TCreateParams {
    // The arguments for making one window: title, style bits, extended style bits, position, size,
    // owner window and a creation parameter. CreateParams takes the record by non-const reference
    // to fill it, and CreateWindowHandle takes it by const reference to read it.
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    LPVOID Param = nullptr;
    // The window class the new window is made from, given both as a class record and by name.
    // CreateSubClass takes a control class name alongside this record.
    WNDCLASSW WindowClass{};
    String WinClassName;
};

// One hint request: the control, where and how wide to show the hint, its colour and text, the
// cursor rectangle and position it belongs to, and two timeouts. HintColor starts as clInfoBk, and
// HintMaxWidth and both timeouts start at 0.
struct THintInfo {
    TControl* HintControl = nullptr;
    HWND HintWindowClass = nullptr; // unused: the hint window class is HintWindowClass
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;
    TPoint CursorPos;
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    String HintStr;
    void* HintData = nullptr;
};

// CM_MOUSEWHEEL carries the wheel message's own fields.
struct TCMMouseWheel {
    // Msg and the fillers pair up into three eight-byte slots (Msg with MsgFiller, ShiftStateW and
    // WheelDelta with WParamFiller, XPos and YPos with LParamFiller). The fields therefore fall
    // where a wheel message keeps them: key state in the low word of wParam, the signed delta in
    // its high word, and the coordinates in the two low words of lParam.
    Cardinal Msg;
    Cardinal MsgFiller;
    Word ShiftStateW;
    // Signed: one notch of a standard wheel is 120 (WHEEL_DELTA), positive when the wheel is
    // turned away from the user.
    SmallInt WheelDelta;
    DWORD WParamFiller;
    // Screen coordinates, signed because a point on a monitor to the left of or above the primary
    // one is negative.
    SmallInt XPos, YPos;
    DWORD LParamFiller;
    LRESULT Result;
};

// Event types.
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, Word&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, Char&>;
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int, TPoint, bool&>;
using TMouseWheelUpDownEvent = TEvent<TObject*, TShiftState, TPoint, bool&>;
using TContextPopupEvent = TEvent<TObject*, TPoint, bool&>;
using TCanResizeEvent = TEvent<TObject*, int&, int&, bool&>;
using TConstrainedResizeEvent = TEvent<TObject*, int&, int&, int&, int&>;
using TMouseActivateEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int, int, TMouseActivate&>;
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, int, bool&>;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TStartDragEvent = TEvent<TObject*, TObject*&>;
using TAlignPositionEvent = TEvent<TWinControl*, TControl*, int&, int&, int&, int&, TRect&>;

// Touch input settings and gesture notices: published for every control; no gesture engine
// raises them on this platform yet.
struct TGestureEventInfo {
    int GestureID = 0;
    TPoint Location;
    int Flags = 0;
    int Angle = 0;
    int Distance = 0;
};
using TGestureEvent = TEvent<TObject*, const TGestureEventInfo&, bool&>;

// The touch settings of one control. FControl points back to that control, is null by default and
// is never deleted by this class.
class TTouchManager : public TPersistent {
    DECLARE_CLASS(TTouchManager, TPersistent)
public:
    explicit TTouchManager(TControl* Control = nullptr) : FControl(Control) {}
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;
    bool InteractiveGestures() const { return FInteractiveGestures; }
    void SetInteractiveGestures(bool Value) { FInteractiveGestures = Value; }

private:
    TControl* FControl;
    // Starts true; SetInteractiveGestures only stores the value.
    bool FInteractiveGestures = true;
};

// ---------------------------------------------------------------------------------------------
// Margins, padding, constraints.
class TMargins : public TPersistent {
    // Four edge distances for one control, each starting at 3. Every inline setter goes through
    // SetMargin, and Change is virtual so a subclass can override what happens after an edge
    // changes.
    DECLARE_CLASS(TMargins, TPersistent)
public:
    explicit TMargins(TControl* Control = nullptr);
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int V) { SetMargin(FLeft, V); }
    void SetTop(int V) { SetMargin(FTop, V); }
    void SetRight(int V) { SetMargin(FRight, V); }
    void SetBottom(int V) { SetMargin(FBottom, V); }
    // Takes the edges in left, top, right, bottom order, the same order as the fields.
    void SetBounds(int ALeft, int ATop, int ARight, int ABottom);
    TNotifyEvent OnChange;

protected:
    // Field is a reference to one of FLeft, FTop, FRight or FBottom, so one routine serves all
    // four inline setters.
    void SetMargin(int& Field, int Value);
    virtual void Change();
    // The control these margins belong to, null by default. TControl names TMargins as a friend,
    // so this class may reach the control's private members through this pointer.
    TControl* FControl;
    int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

// A TMargins under its own class name; only its constructor is its own.
class TPadding : public TMargins {
    DECLARE_CLASS(TPadding, TMargins)
public:
    explicit TPadding(TControl* Control = nullptr);
};

// Minimum and maximum width and height, all starting at 0. The getters are inline, but the four
// setters are out of line and Change is private, so every change goes through those setters.
// TControl names this class as a friend, so it may reach the control's private members through
// FControl.
class TSizeConstraints : public TPersistent {
    DECLARE_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* Control = nullptr) : FControl(Control) {}
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MinHeight() const { return FMinHeight; }
    int MinWidth() const { return FMinWidth; }
    void SetMaxHeight(int V);
    void SetMaxWidth(int V);
    void SetMinHeight(int V);
    void SetMinWidth(int V);
    TNotifyEvent OnChange;

private:
    void Change();
    TControl* FControl;
    int FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// ---------------------------------------------------------------------------------------------
// TControl
class TControl : public TComponent {
    // The root of every visual component. It keeps its bounds in FLeft, FTop, FWidth and FHeight
    // and its parent in FParent, and owns its font, margins, constraints and touch settings
    // through unique_ptrs. Most property setters go through SetBounds or a protected virtual hook,
    // so a subclass changes behaviour by overriding one place.
    DECLARE_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Bounds (in the parent's client coordinates; a top-level window's in screen coordinates).
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Each single-edge setter passes the other three current values to SetBounds, so an override
    // of SetBounds sees every bounds change. SetWidth(200) on a control at (10, 20, 100, 50) calls
    // SetBounds(10, 20, 200, 50).
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // BoundsRect is built from the four fields, and SetBoundsRect goes the other way: a rect from
    // (10, 20) to (110, 70) becomes SetBounds(10, 20, 100, 50).
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Virtual, and overridden in TWinControl. ClientWidth and ClientHeight call it each time and
    // store nothing.
    virtual TRect ClientRect();
    int ClientWidth() { return ClientRect().Width(); }
    int ClientHeight() { return ClientRect().Height(); }
    // Each setter keeps the other dimension at its current value and hands both to SetClientSize,
    // so SetClientWidth(300) with a client height of 150 passes (300, 150).
    void SetClientWidth(int Value) { SetClientSize(TPoint(Value, ClientHeight())); }
    void SetClientHeight(int Value) { SetClientSize(TPoint(ClientWidth(), Value)); }
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(const TPoint& P);
    TPoint ScreenToClient(const TPoint& P);
    TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr);
    TPoint ParentToClient(const TPoint& P, TWinControl* AParent = nullptr);

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show();
    void Hide() { SetVisible(false); }
    virtual bool Showing();
    // Enabled and SetEnabled are non-virtual wrappers over the protected virtuals GetEnabled and
    // SetEnabledImpl. A subclass changes how the enabled state is read or written by overriding
    // those two.
    bool Enabled() const { return GetEnabled(); }
    void SetEnabled(bool Value) { SetEnabledImpl(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont.get(); }
    // The font object is owned here and is not replaced: SetFont copies Value into it with Assign,
    // so the caller keeps its own object and FFont keeps its address. SetMargins, SetConstraints,
    // SetTouch and TWinControl's SetPadding work the same way.
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    String Text();
    void SetText(const String& Value);
    // Caption and SetCaption are only other names for Text and SetText; there is no separate
    // caption field.
    String Caption() { return Text(); }
    void SetCaption(const String& Value) { SetText(Value); }
    int GetTextBuf(Char* Buffer, int BufSize);
    int GetTextLen();
    void SetTextBuf(const Char* Buffer);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    TMargins* Margins() const { return FMargins.get(); }
    void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const String& Hint() const { return FHint; }
    // Only stores the text, unlike SetShowHint, which is out of line.
    void SetHint(const String& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value) { FParentBiDiMode = Value; }
    bool UseRightToLeftAlignment() const { return false; }
    bool UseRightToLeftReading() const { return false; }
    // Text drawing flags for DrawText: left to right only, so Flags comes back unchanged.
    LongInt DrawTextBiDiModeFlags(LongInt Flags) const { return Flags; }
    LongInt DrawTextBiDiModeFlagsReadingOnly() const { return 0; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    TStyleElements StyleElements() const { return FStyleElements; }
    void SetStyleElements(TStyleElements Value);
    TTouchManager* Touch() const { return FTouch.get(); }
    void SetTouch(TTouchManager* Value) { FTouch->Assign(Value); }
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    bool IsRightToLeft() const { return false; }
    int CurrentPPI() const;
    // Out of line because capture belongs to a window. As the capture routines below say, a
    // graphic control captures through its parent's window.
    bool MouseCapture();
    void SetMouseCapture(bool Value);
    bool MouseInClient() const { return FMouseInClient; }
    // Public setter of the flag that MouseInClient reports, so code outside the class that tracks
    // the pointer can update it.
    void FMouseInClientSet(bool Value) { FMouseInClient = Value; }

    // Messages.
    TWndMethod WindowProc;
    // Takes the three parts of one message and returns an LRESULT. Changed() below uses it to
    // deliver CM_CHANGED to the control itself.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Dispatch and DefaultHandler override the TObject message routing, and WndProc is virtual;
    // TWinControl overrides all three.
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    virtual void WndProc(TMessage& Message);

    // Painting.
    virtual void Invalidate();
    // Invalidate, Repaint and Update are virtual and TWinControl overrides each one. Refresh is
    // only Repaint under another name.
    virtual void Repaint();
    virtual void Update();
    void Refresh() { Repaint(); }
    // Returns null in TControl; a subclass overrides it to supply a palette.
    virtual HPALETTE GetPalette() { return nullptr; }

    void BringToFront();
    void SendToBack();
    void SetZOrder(bool TopMost);
    void Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }
    virtual void Click();
    virtual void DblClick();
    // Both return a bool and take the proposed size by reference, so an override can change the
    // numbers it is given as well as answer.
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    virtual void AdjustSize();
    virtual void Resize();
    void ScaleForPPI(int NewPPI);
    virtual void ChangeScale(int M, int D);
    virtual TPopupMenu* GetPopupMenu() { return FPopupMenu; }
    virtual void InitiateAction();
    // Returns true for every TControl. GetParentComponent and SetParentComponent are the
    // out-of-line pair that report and set the parent component.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    bool IsParentOf(TControl* AControl) const;
    TCustomForm* GetParentFormOf() const;
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetName(const String& NewName) override;
    // Where the control's window is drawn; graphic controls draw on their parent's.
    virtual bool HandleAllocatedForPaint() { return false; }

    // Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;
    TConstrainedResizeEvent OnConstrainedResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;
    // The dock events reuse the drag event types, so a dock handler has the same parameters as its
    // drag counterpart.
    TDragOverEvent OnDockOver;
    TDragDropEvent OnDockDrop;
    TEndDragEvent OnEndDock;
    TStartDragEvent OnStartDock;
    TGestureEvent OnGesture;

    // Action links.
    TControlActionLink* ActionLink() const { return FActionLink; }
    // FActionLink starts null and ActionLink returns it as it is, so callers check for null before
    // using the link.
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    virtual TClass GetActionLinkClass();

    // Internal state that the alignment engine of the parent keeps.
    TPoint FAnchorOrigin{};          // left/top at the time the anchor rules were taken
    TSize FAnchorSize{};             // width/height then
    TSize FOriginalParentSize{};     // the parent's client size then
    bool FAnchorMove = false;        // bounds set by the parent's alignment: keep the rules

protected:
    virtual bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabledImpl(bool Value);
    // Value.X is the client width and Value.Y the client height, the way SetClientWidth and
    // SetClientHeight pass them.
    virtual void SetClientSize(TPoint Value);
    virtual void UpdateAnchorRules();
    virtual void RequestAlign();
    virtual void VisibleChanging() {}
    // All three take the size by reference, so each step can narrow the proposed width and height
    // in place. ConstrainedResize receives the four limits the same way, so an override can change
    // the limits as well.
    void DoConstrainedResize(int& NewWidth, int& NewHeight);
    virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    bool CheckNewSize(int& NewWidth, int& NewHeight);
    virtual void DoAutoSize();
    void SendCancelMode(TControl* Sender);
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    void UpdateBoundsRect(const TRect& R);
    // The virtual mouse hooks receive a button, a TShiftState and client coordinates. The private
    // DoMouseDown and DoMouseUp take the raw TWMMouse together with the button.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Each returns whether the wheel turn was handled. DoMouseWheel receives the signed delta,
    // while the Up and Down pair receive only the shift state and the position.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // clWindow, the same value FColor starts with.
    virtual TColor GetDefaultColor() const { return clWindow; }
    virtual void SetText_(const String& Value);
    // StyleElements changed: the style engine re-reads what it paints for this control.
    virtual void UpdateStyleElements() {}
    virtual void FontChanged(TObject* Sender);
    void ApplyParentFont(TFont* ParentFontObj);
    void DoActionChange(TObject* Sender);
    virtual bool IsCaptionStored() const;

    // Message handlers.
    void WMLButtonDown(TWMMouse& M);
    // Three buttons, each with down, up and double-click handlers: nine handlers, all taking the
    // TWMMouse record.
    void WMLButtonUp(TWMMouse& M);
    void WMLButtonDblClk(TWMMouse& M);
    void WMRButtonDown(TWMMouse& M);
    void WMRButtonUp(TWMMouse& M);
    void WMRButtonDblClk(TWMMouse& M);
    void WMMButtonDown(TWMMouse& M);
    void WMMButtonUp(TWMMouse& M);
    void WMMButtonDblClk(TWMMouse& M);
    void WMMouseMove(TWMMouse& M);
    void WMMouseWheel(TWMMouseWheel& M);
    void WMCancelMode(TMessage& M);
    void WMWindowPosChanged(TMessage& M);
    void CMVisibleChanged(TMessage& M);
    void CMEnabledChanged(TMessage& M);
    void CMFontChanged(TMessage& M);
    void CMColorChanged(TMessage& M);
    void CMParentFontChanged(TMessage& M);
    void CMParentColorChanged(TMessage& M);
    void CMParentShowHintChanged(TMessage& M);
    void CMHitTest(TMessage& M);
    void CMMouseEnter(TMessage& M);
    void CMMouseLeave(TMessage& M);
    // Receives the TCMMouseWheel record declared above, whose fields lie over the parts of the
    // message.
    void CMMouseWheel(TCMMouseWheel& M);
    void CMHintShow(TMessage& M);
    void WMContextMenu(TWMContextMenu& M);

    // The windowed control this one sits in, null for none; Parent() returns it unchanged.
    TWinControl* FParent = nullptr;
    // All four start at 0, so a new control has no size until SetBounds runs.
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TControlStyle FControlStyle;
    TControlState FControlState;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentFont = true;
    // All four Parent... flags start true.
    bool FParentColor = true;
    bool FParentShowHint = true;
    bool FParentBiDiMode = true;
    bool FShowHint = false;
    bool FAutoSize = false;
    bool FAlignWithMargins = false;
    bool FMouseInClient = false;
    bool FIsControl = false;
    bool FDesktopFont = false;
    TAlign FAlign = alNone;
    // Starts as left and top, the same set AnchorAlign gives for alNone.
    TAnchors FAnchors{akLeft, akTop};
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    TBiDiMode FBiDiMode = bdLeftToRight;
    // Starts with all three style elements. SetStyleElements is out of line, and
    // UpdateStyleElements is the hook a subclass overrides.
    TStyleElements FStyleElements{seFont, seClient, seBorder};
    String FText;
    String FHint;
    // Owned parts: each is destroyed with the control through its unique_ptr, and the setters copy
    // into them with Assign instead of replacing them.
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TMargins> FMargins;
    std::unique_ptr<TSizeConstraints> FConstraints;
    std::unique_ptr<TTouchManager> FTouch;
    TPopupMenu* FPopupMenu = nullptr;
    TControlActionLink* FActionLink = nullptr;
    // Starts at 96, the platform's standard logical DPI. ChangeScale takes a multiplier M and a
    // divisor D, so a move from 96 to 144 pixels per inch is the ratio 144/96, which is 1.5.
    int FScalingPPI = 96;
    // A count, not a flag.
    int FAutoSizing = 0;

private:
    // These friends can call DoMouseDown and DoMouseUp and read FFontUpdating, the private members
    // below.
    friend class TWinControl;
    friend class TSizeConstraints;
    friend class TMargins;
    void DoMouseDown(TWMMouse& M, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& M, TMouseButton Button);
    bool FFontUpdating = false;
};

// ---------------------------------------------------------------------------------------------
// TWinControl
class TWinControl : public TControl {
    // A control with a window of its own. FHandle is the window once it exists, children are split
    // into graphic controls in FControls and windowed ones in FWinControls, and FTabList is kept
    // for the tab order.
    DECLARE_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    // A control placed on a window that belongs to someone else (a plug-in host).
    static TWinControl* CreateParented(HWND ParentWindow);
    ~TWinControl() override;

    // Handle returns the window and creates it first when there is none; Handle_ reads FHandle
    // without creating it. HandleAllocated only tests FHandle against null.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND Value);
    void DestroyHandle();
    void RecreateWnd();
    void UpdateControlState();
    void UpdateShowing();

    // Counts graphic and windowed children together: 2 in FControls and 3 in FWinControls give 5,
    // and Controls(Index) takes an index in that combined range, 0 to 4.
    int ControlCount() const { return int(FControls.size() + FWinControls.size()); }
    TControl* Controls(int Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    // Both take the rectangle by reference and may narrow it in place. ControlsAligned is an empty
    // hook.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect);
    void Realign();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel != 0; }
    virtual void ControlsAligned() {}
    void NotifyControls(UINT Msg);
    void Broadcast(TMessage& Message);
    void PaintControls(HDC DC, TControl* First);
    void PaintHandler(TWMPaint& Message);
    virtual void PaintWindow(HDC DC);
    void DefaultHandler(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void MainWndProc(TMessage& Message);
    TRect ClientRect() override;
    TPoint ClientOrigin() override;
    bool Showing() override { return FShowing; }

    // Focused, CanFocus and SetFocus are virtual. SelectNext and FindNextControl start from
    // CurControl and move forward or back depending on GoForward.
    virtual bool Focused();
    virtual bool CanFocus();
    virtual void SetFocus();
    void SelectFirst();
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    // Fills the caller's vector; the caller owns that list.
    void GetTabOrderList(std::vector<TWinControl*>& List);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    bool ParentBackground() const { return FControlStyle.Contains(csParentBackground); }
    virtual void SetParentBackground(bool Value);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value);
    bool ParentDoubleBuffered() const { return FParentDoubleBuffered; }
    void SetParentDoubleBuffered(bool Value) { FParentDoubleBuffered = Value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    const String& ImeName() const { return FImeName; }
    void SetImeName(const String& Value) { FImeName = Value; }
    bool UseDockManager() const { return FUseDockManager; }
    void SetUseDockManager(bool Value) { FUseDockManager = Value; }
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    TPadding* Padding() const { return FPadding.get(); }
    void SetPadding(TPadding* Value) { FPadding->Assign(Value); }
    // AllowWinControls and AllLevels default to false; AllowDisabled must always be given.
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false, bool AllLevels = false);
    bool ContainsControl(TControl* Control) const;
    void ScaleBy(int M, int D);
    void ChangeScale(int M, int D) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    void SetParent(TWinControl* AParent) override;
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    bool HandleAllocatedForPaint() override { return HandleAllocated(); }
    // Answers the dialog-code bits for this control (the WM_GETDLGCODE result).
    TWinControl* FindChildControl(const String& ControlName);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseActivateEvent OnMouseActivate;
    TAlignPositionEvent OnAlignPosition;
    TNotifyEvent OnAlignInsertBefore_; // reserved

    // Read-only views of FDefWndProc and FObjectInstance, for code that binds a window to its
    // control.
    WNDPROC DefWndProc() const { return FDefWndProc; }
    HWND Handle_() const { return FHandle; } // without creating it
    // Used by the window procedure that binds a new window to its control.
    void BindHandle_(HWND Wnd);
    WNDPROC ObjectInstance_() const { return FObjectInstance; }

protected:
    // CreateParams, CreateWnd and CreateWindowHandle are separate virtual steps. CreateParams
    // fills the record through a non-const reference, and CreateWindowHandle only reads it.
    virtual void CreateHandle();
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    void CreateSubClass(TCreateParams& Params, const Char* ControlClassName);
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    virtual void UpdateBounds();
    virtual void AlignControl(TControl* AControl);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(Char& Key);
    // DoKeyDown, DoKeyUp and DoKeyPress take the raw key message and return a bool. The virtual
    // KeyDown, KeyUp and KeyPress take Key by reference, so an override can change the key that is
    // passed on.
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    virtual bool DoHandleStyleMessage(TMessage& Message);
    void SelectNextHelper(bool GoForward);
    virtual void ShowControl(TControl* AControl);
    TRect ClientRectNoHandle();
    virtual void SetZOrderPosition(int Position);

    // Message handlers.
    void WMPaint(TWMPaint& M);
    void WMEraseBkgnd(TWMEraseBkgnd& M);
    void WMPrintClient(TMessage& M);
    void WMNCDestroy(TMessage& M);
    void WMSetFocus(TMessage& M);
    void WMKillFocus(TMessage& M);
    void WMKeyDown(TWMKey& M);
    void WMKeyUp(TWMKey& M);
    void WMChar(TWMKey& M);
    void WMSysKeyDown(TWMKey& M);
    void WMSysChar(TWMKey& M);
    void WMGetDlgCode(TMessage& M);
    void WMSize(TWMSize& M);
    void WMMove(TMessage& M);
    void WMWindowPosChanged(TMessage& M);
    void WMSetCursor(TWMSetCursor& M);
    void WMCommand(TMessage& M);
    void WMNotify(TMessage& M);
    void WMReflect(TMessage& M); // draw item, measure item, scroll, colour messages
    void WMMouseLeave(TMessage& M);
    void WMContextMenu(TWMContextMenu& M);
    void WMMouseActivate(TMessage& M);
    // These handlers receive key messages under their reflected codes, CN_BASE plus the original
    // message number.
    void CNKeyDown(TWMKey& M);
    void CNKeyUp(TWMKey& M);
    void CNChar(TWMKey& M);
    void CNSysKeyDown(TWMKey& M);
    void CNSysChar(TWMKey& M);
    void CMDialogKey(TMessage& M);
    void CMDialogChar(TMessage& M);
    void CMEnter(TMessage& M);
    void CMExit(TMessage& M);
    void CMFocusChanged(TMessage& M);
    void CMShowingChanged(TMessage& M);
    void CMVisibleChanged(TMessage& M);
    void CMEnabledChanged(TMessage& M);
    void CMFontChanged(TMessage& M);
    void CMColorChanged(TMessage& M);
    void CMCtl3DChanged(TMessage& M);
    void CMParentCtl3DChanged(TMessage& M);
    void CMTextChanged(TMessage& M);
    void CMRecreateWnd(TMessage& M);
    void CMInvalidate(TMessage& M);
    void CMChildKey(TMessage& M);
    void CMSysColorChange(TMessage& M);
    void CMSysFontChanged(TMessage& M);
    void CMBorderChanged(TMessage& M);
    void CMMouseWheel(TCMMouseWheel& M);

    // Null until the window exists. HandleAllocated tests this field, and Handle_ returns it
    // unchanged.
    HWND FHandle = nullptr;
    HWND FParentWindow = nullptr;
    WNDPROC FObjectInstance = nullptr;
    WNDPROC FDefWndProc = nullptr;
    std::vector<TControl*> FControls;    // graphic controls, in z-order (bottom first)
    // Windowed children. ControlCount adds this list's size to that of FControls.
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;
    // A count, not a flag: AlignDisabled is true for any value other than 0, so DisableAlign and
    // EnableAlign calls have to be balanced.
    int FAlignLevel = 0;
    int FBorderWidth = 0;
    // Showing() returns this field, which is separate from Visible.
    bool FShowing = false;
    bool FTabStop = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FDoubleBuffered = false;
    bool FParentDoubleBuffered = true;
    bool FUseDockManager = false;
    bool FDockSite = false;
    bool FInKeyReflect = false;
    bool FMeasuring = false;
    int FLoadedTabOrder = -1; // read from a stream; applied once all siblings exist
    TImeMode FImeMode = imDontCare;
    String FImeName;
    // Owned through the unique_ptr; SetPadding copies into it with Assign.
    std::unique_ptr<TPadding> FPadding;
    friend class TControl;
    friend class TCustomForm;

private:
    // Takes Rect by reference, like AlignControls.
    void DoAlign(TControl* AControl, TAlign AAlign, TRect& Rect);
    void RemoveFocus(bool Removing);
    void UpdateTabOrder(int Value);
    void FixupTabList();
    void MoveFocusIfNeeded();
};

// ---------------------------------------------------------------------------------------------
// Canvas of a control: a DC of the control's window, or of the parent's for graphic controls,
// clipped and offset to the control.
class TControlCanvas : public TCanvas {
    // CreateHandle is the TCanvas override that supplies the DC for FControl. FreeHandle is public
    // so the owner of the canvas can release the DC.
    DECLARE_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* AControl);
    void FreeHandle();
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;

private:
    // The control, the DC and the window the DC belongs to are kept side by side, and all three
    // are null when no DC is held.
    TControl* FControl = nullptr;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;
};

// Has no window: it paints through a TControlCanvas on its parent's window. Paint is empty until a
// subclass overrides it, and the class overrides Dispatch and declares its own WMPaint.
class TGraphicControl : public TControl {
    DECLARE_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    void Dispatch(TMessage& Message) override;

protected:
    virtual void Paint() {}
    void WMPaint(TWMPaint& M);
    // Owned by the control and destroyed with it.
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that owns a canvas. It overrides PaintWindow, TWinControl's painting hook,
// and Paint is the empty virtual that subclasses fill in.
class TCustomControl : public TWinControl {
    DECLARE_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    void Dispatch(TMessage& Message) override;

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void WMPaint(TWMPaint& M);
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control with no painting of its own, the usual base of hosted windows.
class THintWindow : public TCustomControl {
    // ActivateHint and CalcHintRect are virtual, so a subclass can size and show hints its own
    // way. Active reports FActive, which starts false, and ReleaseHandle only calls DestroyHandle.
    DECLARE_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner);
    virtual void ActivateHint(TRect Rect, const String& AHint);
    virtual TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData);
    void ReleaseHandle() { DestroyHandle(); }
    bool Active() const { return FActive; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    bool FActive = false;
};
using THintWindowClass = TClass;
// The class hint windows are made from. THintWindowClass is plain TClass, so nothing in this
// header checks that it derives from THintWindow.
extern THintWindowClass HintWindowClass;

// ---------------------------------------------------------------------------------------------
// The mouse.
class TMouse {
public:
    TPoint CursorPos() const;
    void SetCursorPos(const TPoint& P);
    // Asks the platform through GetCapture on every call and keeps no copy, so it reports capture
    // taken by any window of the calling thread.
    HWND Capture() const { return GetCapture(); }
    void SetCapture(HWND Wnd);
    // Both answer true without asking the system.
    bool MousePresent() const { return true; }
    bool WheelPresent() const { return true; }
    int WheelScrollLines() const;
    int DragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(int V) { FDragThreshold = V; }
    bool DragImmediate() const { return FDragImmediate; }
    void SetDragImmediate(bool V) { FDragImmediate = V; }

private:
    // The drag threshold starts at 5 and DragImmediate at true; both setters store without any
    // check.
    int FDragThreshold = 5;
    bool FDragImmediate = true;
};
extern TMouse* Mouse;

// Capture of a control (a graphic control captures through its parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control behind a window handle, when the window is ours.
TWinControl* FindControl(HWND Handle);
// The windowed control under a screen point (none outside our windows).
TWinControl* FindVCLWindow(const TPoint& Pos);
// The control (graphic controls included) under a screen point that accepts drops.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// TopForm defaults to true.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// The cursor handle behind a TCursor value (Screen.Cursors).
HCURSOR CursorHandle(TCursor Cursor);
// Paints the part of Control's parent's background that lies under Control into DC (whose
// origin is Control's top-left corner): what a transparent control shows behind it.
void PerformEraseBackground(TControl* Control, HDC DC);
// Messages a subclassed system control sends to its parent come back to the child as CN_...
bool DoControlMsg(HWND ControlHandle, TMessage& Message);

// The hooks through which the application object learns what the controls do (set by Forms).
namespace qoz_controls {
// Plain function pointers, so the application layer can install behaviour here without this unit
// depending on it.
extern void (*HandleExceptionHook)(TObject* Sender);
extern void (*CancelHintHook)();
extern void (*ControlDestroyedHook)(TControl* Control);
extern void (*FocusChangedHook)(TWinControl* Control);
extern TColor (*HintColorHook)();
extern TCursor (*ScreenCursorHook)(); // Screen.Cursor, which overrides every control's
void ResetMouseControl(); // forgets the control under the mouse (tests, window resets)
TControl* MouseControl();
} // namespace qoz_controls

// The one place where a style engine takes over windowed controls and forms: every message of
// a windowed control passes here first (painting, non-client drawing, mouse tracking); a hook
// that handled the message returns true and the control does not see it. Unset, the classic
// look paints.
using TStyleHookProc = bool (*)(TWinControl* Control, TMessage& Message);
// A plain function pointer of type TStyleHookProc; its Control argument tells the hook which
// windowed control the message belongs to.
extern TStyleHookProc StyleHookMessage;

// Window-message constants this unit needs that the window manager left out.
#ifndef QOZ_DLGC_CODES
#define QOZ_DLGC_CODES // also defined by win/WcStdCtrls.h
// Bits of the WM_GETDLGCODE answer, combined with OR: a control that wants arrow keys and
// characters answers DLGC_WANTARROWS | DLGC_WANTCHARS, which is 0x0081.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, 0x0004, as in the platform's own headers.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;
#endif
