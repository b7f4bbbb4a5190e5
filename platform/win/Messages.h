/*
 * A window procedure receives a TMessage and reinterprets it as the view that fits its message
 * number, such as TWMLButtonDown for WM_LBUTTONDOWN, then reads named fields and sets Result.
 * Views whose LParam carries a pointer, such as TWMCreate, TWMNotify or TWMWindowPosMsg, lead to
 * the records declared in the middle section. Every view opens with the same Msg head from
 * QOZ_MSG_HEAD, which is undefined again after the views. A compile-time check at the end confirms
 * that twelve of the views match TMessage in size and in the offset of Result.
 */
#pragma once
// Window messages with the platform's numbers, the records some of them point to, and typed
// views of TMessage that name the fields each message packs into WParam and LParam.

#include "win/WinTypes.h"

#include <cstddef>

// ---------------------------------------------------------------------------------------------
// Message numbers.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
// WM_SETTINGCHANGE and WM_WININICHANGE share 0x001A, so a switch may use only one of them as a
// case label, and a handler for either one sees both.
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_QUEUESYNC = 0x0023;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_PAINTICON = 0x0026;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_GETOBJECT = 0x003D;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CANCELJOURNAL = 0x004B;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
inline constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_USERCHANGED = 0x0054;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// WM_KEYFIRST and WM_KEYLAST bound an inclusive range, 0x0100 through 0x0109, that takes in every
// key message below, WM_UNICHAR included; the test Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST catches
// them all.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_UNICHAR = 0x0109;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
inline constexpr UINT WM_CHANGEUISTATE = 0x0127;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
inline constexpr UINT WM_QUERYUISTATE = 0x0129;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// The mouse range runs from 0x0200 through WM_MOUSELAST at 0x020E, so it includes both wheel
// messages; the non-client mouse messages at 0x00A0-0x00A9 and the hover and leave messages at
// 0x02A0-0x02A3 fall outside it.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_MDIACTIVATE = 0x0222;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_IME_SETCONTEXT = 0x0281;
inline constexpr UINT WM_IME_NOTIFY = 0x0282;
inline constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_RENDERFORMAT = 0x0305;
inline constexpr UINT WM_RENDERALLFORMATS = 0x0306;
inline constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
inline constexpr UINT WM_PAINTCLIPBOARD = 0x0309;
inline constexpr UINT WM_CLIPBOARDUPDATE = 0x031D;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_APPCOMMAND = 0x0319;
inline constexpr UINT WM_THEMECHANGED = 0x031A;
// Numbers from WM_USER (0x0400) up are left for a window class's own messages, and numbers from
// WM_APP (0x8000) up for the application's; none of the constants above reach 0x0400.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// ---------------------------------------------------------------------------------------------
// Records that messages carry pointers to.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// WM_CREATE and WM_NCCREATE carry a pointer to this record, read through TWMCreate::CreateStruct.
// The fields run cy, cx, y, x in the platform's order, so code that fills the record by position
// must not put x first.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCT = CREATESTRUCTW*;
using TCreateStruct = CREATESTRUCTW;
using PCreateStruct = CREATESTRUCTW*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;
using TWindowPos = WINDOWPOS;
using PWindowPos = WINDOWPOS*;

// Reached through TWMNCCalcSize::CalcSize_Params; rgrc holds three rectangles, and lppos points at
// a WINDOWPOS record.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};
using TNCCalcSizeParams = NCCALCSIZE_PARAMS;
using PNCCalcSizeParams = NCCALCSIZE_PARAMS*;

// A WM_GETMINMAXINFO handler reaches this through TWMGetMinMaxInfo::MinMaxInfo and edits the sizes
// in place.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using TMinMaxInfo = MINMAXINFO;
using PMinMaxInfo = MINMAXINFO*;

// TWMNotify::NMHdr points at this header, and code tells which notification was sent. Larger
// notification records begin with these same three fields, so the pointer can be cast to them.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using TNMHdr = NMHDR;
using PNMHdr = NMHDR*;

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};
using TStyleStruct = STYLESTRUCT;

// ---------------------------------------------------------------------------------------------
// Typed views. Each has TMessage's layout (Msg, WParam, LParam, Result, 64-bit slots), so a
// handler may reinterpret_cast the TMessage it received. Fields that share a slot sit in its
// low bytes; fillers keep the slots aligned.
struct TSmallPoint {
    // Coordinates are signed 16-bit values, so a point left of or above the origin keeps its sign:
    // a low word of 0xFFF6 reads as x = -10.
    SmallInt x;
    SmallInt y;
};

// MsgFiller pads Msg out to its slot so that the next field lands where TMessage's WParam does.
#define QOZ_MSG_HEAD                                                                              \
    Cardinal Msg;                                                                                 \
    Cardinal MsgFiller

// The view for messages that use neither parameter; only Msg and Result carry meaning, and the
// aliases after the views map several messages onto it.
struct TWMNoParams {
    QOZ_MSG_HEAD;
    WPARAM Unused0;
    LPARAM Unused1;
    LRESULT Result;
};

struct TWMKey {
    QOZ_MSG_HEAD;
    // CharCode is the low word of WParam: a virtual-key code for the key-down and key-up messages,
    // and a character for WM_CHAR and the other character messages.
    Word CharCode;
    Word Unused;
    DWORD WParamFiller;
    // KeyData is the low 32 bits of LParam as a signed value, so a set top bit makes it negative.
    LongInt KeyData;
    DWORD LParamFiller;
    LRESULT Result;
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysKeyUp = TWMKey;
using TWMDeadChar = TWMKey;

// On a little-endian target, an LParam of 0x00140064 reads as XPos 100 and YPos 20 through either
// the struct or Pos. LParamFull gives the whole slot, and writing it replaces both coordinates.
struct TWMMouse {
    QOZ_MSG_HEAD;
    WPARAM Keys;
    union {
        struct {
            SmallInt XPos;
            SmallInt YPos;
        };
        TSmallPoint Pos;
        LPARAM LParamFull;
    };
    LRESULT Result;
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TWMMouseMove = TWMMouse;

// WParam splits into Keys in its low word and a signed WheelDelta in the next word: low 32 bits of
// 0xFF880000 give Keys 0 and WheelDelta -120.
struct TWMMouseWheel {
    QOZ_MSG_HEAD;
    Word Keys;
    SmallInt WheelDelta;
    DWORD WParamFiller;
    union {
        struct {
            SmallInt XPos;
            SmallInt YPos;
        };
        TSmallPoint Pos;
        LPARAM LParamFull;
    };
    LRESULT Result;
};

// HitTest takes all of WParam, and the cursor position sits in the low four bytes of LParam as two
// signed coordinates.
struct TWMNCHitMessage {
    QOZ_MSG_HEAD;
    WPARAM HitTest;
    SmallInt XCursor;
    SmallInt YCursor;
    DWORD LParamFiller;
    LRESULT Result;
};
using TWMNCLButtonDown = TWMNCHitMessage;
using TWMNCLButtonUp = TWMNCHitMessage;
using TWMNCLButtonDblClk = TWMNCHitMessage;
using TWMNCRButtonDown = TWMNCHitMessage;
using TWMNCRButtonUp = TWMNCHitMessage;
using TWMNCMouseMove = TWMNCHitMessage;

struct TWMPaint {
    QOZ_MSG_HEAD;
    HDC DC;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMEraseBkgnd {
    QOZ_MSG_HEAD;
    HDC DC;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMPrintClient {
    QOZ_MSG_HEAD;
    HDC DC;
    LPARAM Flags;
    LRESULT Result;
};
using TWMPrint = TWMPrintClient;

struct TWMNCPaint {
    QOZ_MSG_HEAD;
    HRGN RGN;
    LPARAM Unused;
    LRESULT Result;
};

// Width and Height are unsigned Words, unlike the signed mouse coordinates: an LParam of
// 0x01E00280 gives Width 640 and Height 480.
struct TWMSize {
    QOZ_MSG_HEAD;
    WPARAM SizeType;
    Word Width;
    Word Height;
    DWORD LParamFiller;
    LRESULT Result;
};

// Uses the same LParam union as TWMMouse; WParam carries nothing.
struct TWMMove {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    union {
        struct {
            SmallInt XPos;
            SmallInt YPos;
        };
        TSmallPoint Pos;
        LPARAM LParamFull;
    };
    LRESULT Result;
};

// A WParam of 0x00010064 splits into ItemID 100 and NotifyCode 1; Ctl takes the whole LParam slot.
struct TWMCommand {
    QOZ_MSG_HEAD;
    Word ItemID;
    Word NotifyCode;
    DWORD WParamFiller;
    HWND Ctl;
    LRESULT Result;
};

// NMHdr is LParam viewed as a pointer; a handler checks NMHdr->code before casting it to a larger
// notification record.
struct TWMNotify {
    QOZ_MSG_HEAD;
    WPARAM IDCtrl;
    NMHDR* NMHdr;
    LRESULT Result;
};

// HitTest is signed, so negative hit-test codes keep their sign; MouseMsg holds the number of the
// mouse message that triggered the request.
struct TWMSetCursor {
    QOZ_MSG_HEAD;
    HWND CursorWnd;
    SmallInt HitTest;
    Word MouseMsg;
    DWORD LParamFiller;
    LRESULT Result;
};

struct TWMNCHitTest {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    union {
        struct {
            SmallInt XPos;
            SmallInt YPos;
        };
        TSmallPoint Pos;
        LPARAM LParamFull;
    };
    LRESULT Result;
};

struct TWMTimer {
    QOZ_MSG_HEAD;
    WPARAM TimerID;
    LPARAM TimerProc;
    LRESULT Result;
};

// ScrollCode and Pos each take a signed word of WParam, so Pos can carry only -32768 through
// 32767.
struct TWMScroll {
    QOZ_MSG_HEAD;
    SmallInt ScrollCode;
    SmallInt Pos;
    DWORD WParamFiller;
    HWND ScrollBar;
    LRESULT Result;
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMWindowPosMsg {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    WINDOWPOS* WindowPos;
    LRESULT Result;
};
using TWMWindowPosChanging = TWMWindowPosMsg;
using TWMWindowPosChanged = TWMWindowPosMsg;

struct TWMNCCalcSize {
    QOZ_MSG_HEAD;
    WPARAM CalcValidRects;
    NCCALCSIZE_PARAMS* CalcSize_Params;
    LRESULT Result;
};

struct TWMGetMinMaxInfo {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    MINMAXINFO* MinMaxInfo;
    LRESULT Result;
};

// Active is the low word of WParam and Minimized the high word; ActiveWindow takes all of LParam.
struct TWMActivate {
    QOZ_MSG_HEAD;
    Word Active;
    Word Minimized;
    DWORD WParamFiller;
    HWND ActiveWindow;
    LRESULT Result;
};

struct TWMNCActivate {
    QOZ_MSG_HEAD;
    WPARAM Active;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMActivateApp {
    QOZ_MSG_HEAD;
    WPARAM Active;
    LPARAM ThreadId;
    LRESULT Result;
};

// TopLevel takes all of WParam. LParam's low word is the hit-test code and its next word is the
// mouse message number, the same split that TWMSetCursor uses.
struct TWMMouseActivate {
    QOZ_MSG_HEAD;
    HWND TopLevel;
    Word HitTestCode;
    Word MouseMsg;
    DWORD LParamFiller;
    LRESULT Result;
};

struct TWMSetFocus {
    QOZ_MSG_HEAD;
    HWND FocusedWnd;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMKillFocus {
    QOZ_MSG_HEAD;
    HWND FocusedWnd;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMCreate {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    CREATESTRUCTW* CreateStruct;
    LRESULT Result;
};
using TWMNCCreate = TWMCreate;

struct TWMShowWindow {
    QOZ_MSG_HEAD;
    WPARAM Show;
    LPARAM Status;
    LRESULT Result;
};

struct TWMSetText {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    LPCWSTR Text;
    LRESULT Result;
};

// TextMax is the whole WParam: the capacity, in characters, of the caller's buffer at Text.
struct TWMGetText {
    QOZ_MSG_HEAD;
    WPARAM TextMax;
    LPWSTR Text;
    LRESULT Result;
};

struct TWMSetFont {
    QOZ_MSG_HEAD;
    HFONT Font;
    WPARAM Redraw;
    LRESULT Result;
};

// CmdType takes all of WParam; XPos and YPos are the signed low words of LParam.
struct TWMSysCommand {
    QOZ_MSG_HEAD;
    WPARAM CmdType;
    SmallInt XPos;
    SmallInt YPos;
    DWORD LParamFiller;
    LRESULT Result;
};

// Uses the same LParam union as TWMMouse, with the window handle in the WParam slot.
struct TWMContextMenu {
    QOZ_MSG_HEAD;
    HWND hWnd;
    union {
        struct {
            SmallInt XPos;
            SmallInt YPos;
        };
        TSmallPoint Pos;
        LPARAM LParamFull;
    };
    LRESULT Result;
};

struct TWMEnable {
    QOZ_MSG_HEAD;
    WPARAM Enabled;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMSetRedraw {
    QOZ_MSG_HEAD;
    WPARAM Redraw;
    LPARAM Unused;
    LRESULT Result;
};

struct TWMCaptureChanged {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    HWND NewCapture;
    LRESULT Result;
};

struct TWMStyleChanged {
    QOZ_MSG_HEAD;
    WPARAM StyleType;
    STYLESTRUCT* StyleStruct;
    LRESULT Result;
};
using TWMStyleChanging = TWMStyleChanged;

// Event is the low word of WParam and ChildID the high word; Value takes all of LParam.
struct TWMParentNotify {
    QOZ_MSG_HEAD;
    Word Event;
    Word ChildID;
    DWORD WParamFiller;
    LPARAM Value;
    LRESULT Result;
};

struct TWMGetDlgCode {
    QOZ_MSG_HEAD;
    WPARAM Unused;
    LPARAM Msg2; // the MSG* being examined, or 0
    LRESULT Result;
};

using TWMDestroy = TWMNoParams;
using TWMNCDestroy = TWMNoParams;
using TWMClose = TWMNoParams;
using TWMCancelMode = TWMNoParams;
using TWMGetFont = TWMNoParams;
using TWMMouseLeave = TWMNoParams;

#undef QOZ_MSG_HEAD

namespace qoz_detail {
// Compares only the total size and the offset of Result. It catches a view whose slots grew or
// shrank, but fields rearranged inside one slot still pass.
template <class T> constexpr bool SameLayoutAsMessage() {
    return sizeof(T) == sizeof(TMessage) && offsetof(T, Result) == offsetof(TMessage, Result);
}
// The build stops here if any listed view differs from TMessage in size or in where Result lies;
// each of the twelve splits at least one slot into smaller fields.
static_assert(SameLayoutAsMessage<TWMKey>() && SameLayoutAsMessage<TWMMouse>() &&
              SameLayoutAsMessage<TWMMouseWheel>() && SameLayoutAsMessage<TWMSize>() &&
              SameLayoutAsMessage<TWMCommand>() && SameLayoutAsMessage<TWMSetCursor>() &&
              SameLayoutAsMessage<TWMScroll>() && SameLayoutAsMessage<TWMActivate>() &&
              SameLayoutAsMessage<TWMMouseActivate>() && SameLayoutAsMessage<TWMNCHitMessage>() &&
              SameLayoutAsMessage<TWMParentNotify>() && SameLayoutAsMessage<TWMSysCommand>());
} // namespace qoz_detail
