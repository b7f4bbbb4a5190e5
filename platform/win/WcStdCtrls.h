/*
 * Declares the BUTTON, STATIC and SCROLLBAR class names, the glyph helpers, and the style, message
 * and notification values these classes read and answer with. Style words mix two kinds of value:
 * a type held in low bits and picked out through a mask (BS_TYPEMASK, SS_TYPEMASK,
 * SS_ELLIPSISMASK), and single-bit flags ORed on top. Several names alias one value, so a switch
 * can hold only one of each pair. Owner drawing uses DRAWITEMSTRUCT and the ODT_, ODA_ and ODS_
 * values declared here, which win/WcStdCtrls2.h takes over by including this header.
 */
#pragma once
// The system's standard control classes (BUTTON, STATIC, SCROLLBAR): their styles, messages and
// notifications. The classes register on first use: EnsureSystemClasses (or InitCommonControls
// from win/CommCtrl.h) before CreateWindowEx or GetClassInfo names them. They paint in the
// classic look with the system colours; the background comes from the parent's WM_CTLCOLOR*.

#include "win/WinUser.h"

// Registers BUTTON, STATIC, SCROLLBAR and the common controls of win/CommCtrl.h unless the
// window manager already knows them. Cheap to call again.
void EnsureSystemClasses();

// The u prefix makes the class names char16_t literals, so Char must be char16_t for them to
// compile.
inline constexpr const Char* WC_BUTTON = u"Button";

// The glyphs of split buttons and command links, for whoever paints a button in another look:
// the drop-down arrow centred in R; the link arrow and the elevation shield in 16-pixel squares.
void DrawButtonDropArrow(HDC DC, const RECT& R, COLORREF Color);
void DrawCommandLinkArrow(HDC DC, int X, int Y, COLORREF Color);
void DrawElevationShield(HDC DC, int X, int Y, COLORREF Outline, COLORREF Face);
inline constexpr const Char* WC_STATIC = u"Static";
inline constexpr const Char* WC_SCROLLBAR = u"ScrollBar";

// ---------------------------------------------------------------------------------------------
// BUTTON
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_USERBUTTON = 0x0008;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_PUSHBOX = 0x000A;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
// The same bit as BS_LEFTTEXT under a second name.
inline constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;
// Zero, so text is what a button shows when neither BS_ICON nor BS_BITMAP is set.
inline constexpr DWORD BS_TEXT = 0x0000;
inline constexpr DWORD BS_ICON = 0x0040;
inline constexpr DWORD BS_BITMAP = 0x0080;
// Horizontal alignment is a two-bit field where BS_CENTER is BS_LEFT|BS_RIGHT, so test it as
// (style & BS_CENTER) == value; the vertical field from BS_TOP to BS_VCENTER works the same way.
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_TOP = 0x0400;
inline constexpr DWORD BS_BOTTOM = 0x0800;
inline constexpr DWORD BS_VCENTER = 0x0C00;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

// Check values travel as WPARAM; the pushed, focus and hot bits below are typed LRESULT because
// they come back as answers.
inline constexpr WPARAM BST_UNCHECKED = 0x0000;
inline constexpr WPARAM BST_CHECKED = 0x0001;
inline constexpr WPARAM BST_INDETERMINATE = 0x0002;
inline constexpr LRESULT BST_PUSHED = 0x0004;
inline constexpr LRESULT BST_FOCUS = 0x0008;
inline constexpr LRESULT BST_HOT = 0x0200;

// Sent in the high word of WM_COMMAND's wParam; BN_DBLCLK is another name for BN_DOUBLECLICKED.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_PAINT = 1;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_DBLCLK = BN_DOUBLECLICKED;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// WM_GETDLGCODE answers.
#ifndef QOZ_DLGC_CODES
#define QOZ_DLGC_CODES
// Whichever header is included first defines these under QOZ_DLGC_CODES; a later block behind the
// same guard is skipped, so each name is defined once.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares 0x0004 with DLGC_WANTALLKEYS.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
// The static control answers WM_GETDLGCODE with this, the scroll bar with DLGC_WANTARROWS.
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;
#endif

// Owner drawing (WM_DRAWITEM; lParam points at a DRAWITEMSTRUCT).
inline constexpr UINT ODT_MENU = 1;
// ODT_STATIC is what the static control puts in CtlType; the header, tab and list view types sit
// apart, from 100 up.
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODT_HEADER = 100;
inline constexpr UINT ODT_TAB = 101;
inline constexpr UINT ODT_LISTVIEW = 102;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
// ODS_ values are bits combined in itemState; the static control sets only ODS_DISABLED.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
inline constexpr UINT ODS_HOTLIGHT = 0x0040;
inline constexpr UINT ODS_INACTIVE = 0x0080;
inline constexpr UINT ODS_NOACCEL = 0x0100;
inline constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// Passed by pointer in WM_DRAWITEM's lParam; the static control puts its whole client rectangle in
// rcItem and the DC it is painting in hDC.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    // Pointer-sized, so it can carry a pointer or a handle.
    ULONG_PTR itemData;
};
using TDrawItemStruct = DRAWITEMSTRUCT;
using PDrawItemStruct = DRAWITEMSTRUCT*;

// ---------------------------------------------------------------------------------------------
// STATIC
inline constexpr DWORD SS_LEFT = 0x0000;
// Static types are whole values within SS_TYPEMASK and are compared whole, not tested as bits.
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKRECT = 0x0004;
inline constexpr DWORD SS_GRAYRECT = 0x0005;
inline constexpr DWORD SS_WHITERECT = 0x0006;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_GRAYFRAME = 0x0008;
inline constexpr DWORD SS_WHITEFRAME = 0x0009;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_OWNERDRAW = 0x000D;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDVERT = 0x0011;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
// Five bits wide, so it covers the etched types at 0x10 to 0x12.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
// Ellipsis is a two-bit field: SS_WORDELLIPSIS has both bits and equals SS_ELLIPSISMASK, so a
// plain bit test for it would also match the other two.
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;
inline constexpr DWORD SS_WORDELLIPSIS = 0xC000;
inline constexpr DWORD SS_ELLIPSISMASK = 0xC000;

// Sent in the high word of WM_COMMAND, and only when the control has SS_NOTIFY.
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;
inline constexpr WORD STN_ENABLE = 2;
inline constexpr WORD STN_DISABLE = 3;

// ---------------------------------------------------------------------------------------------
// SCROLLBAR
inline constexpr DWORD SBS_HORZ = 0x0000;
// The only bit the scroll bar reads for its direction; SBS_HORZ is its absence.
inline constexpr DWORD SBS_VERT = 0x0001;
// The align names share bits in pairs, so which meaning holds depends on SBS_VERT.
inline constexpr DWORD SBS_TOPALIGN = 0x0002;
inline constexpr DWORD SBS_LEFTALIGN = 0x0002;
inline constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
inline constexpr DWORD SBS_RIGHTALIGN = 0x0004;
// Either bit turns the scroll bar into a size box; only SBS_SIZEGRIP also draws the grip glyph.
inline constexpr DWORD SBS_SIZEBOX = 0x0008;
inline constexpr DWORD SBS_SIZEGRIP = 0x0010;
