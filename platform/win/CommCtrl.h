/*
 * Common-control surface: the registration entry points, the image-list interface the controls
 * draw through, and the class names, styles, message numbers, flags and structures of the progress
 * bar, tab control, header control and split and command-link buttons. Only the three ImageList_
 * helpers carry code, and each checks for a null list before calling the list's virtual methods.
 * Message numbers are offsets from a per-control base. Notification codes are unsigned values
 * counted from a base below zero.
 */
#pragma once
// The common controls: progress bar (and the messages and structures the platform classes use).
// InitCommonControls registers them together with the standard control classes.

#include "win/WcStdCtrls.h"

void InitCommonControls();
// dwSize holds the structure's size and dwICC an OR of ICC_ flags.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
// 0xFF takes in the bar (0x04), tab (0x08) and progress (0x20) bits; ICC_STANDARD_CLASSES (0x4000)
// lies outside it.
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

// ---------------------------------------------------------------------------------------------
// Image lists. The pixels live with whoever made the list (the component library's image list);
// the window classes only count, measure and draw its images through this handle.
struct _IMAGELIST {
    // HIMAGELIST is a raw pointer to this interface, so holding one owns nothing.
    virtual ~_IMAGELIST() = default;
    virtual int GetImageCount() = 0;
    virtual SIZE GetIconSize() = 0;
    // ImageList_Draw always passes Enabled as true.
    virtual void Draw(int Index, HDC DC, int X, int Y, UINT Style, bool Enabled) = 0;
};
using HIMAGELIST = _IMAGELIST*;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

// A null list counts as zero images.
inline int ImageList_GetImageCount(HIMAGELIST himl) { return himl ? himl->GetImageCount() : 0; }
inline BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    // When any pointer is null, nothing is written and FALSE is returned.
    if (!himl || !cx || !cy) return FALSE;
    SIZE sz = himl->GetIconSize();
    *cx = sz.cx;
    *cy = sz.cy;
    return TRUE;
}
inline BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    // The index is checked against the current count on each call: in a 3-image list, i = 3 or -1
    // returns FALSE without drawing.
    if (!himl || i < 0 || i >= himl->GetImageCount()) return FALSE;
    himl->Draw(i, hdcDst, x, y, fStyle, true);
    return TRUE;
}

inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
inline constexpr UINT CCM_FIRST = 0x2000;
// CCM_SETBKCOLOR is 0x2001; PBM_SETBKCOLOR reuses it instead of taking a WM_USER number.
inline constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

// ---------------------------------------------------------------------------------------------
// Progress bar.
inline constexpr const Char* PROGRESS_CLASS = u"msctls_progress32";
// Progress styles are separate bits and may be combined.
inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;
inline constexpr DWORD PBS_MARQUEE = 0x08;
inline constexpr DWORD PBS_SMOOTHREVERSE = 0x10;

// Progress messages are offsets from WM_USER.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr UINT PBM_SETMARQUEE = WM_USER + 10;
inline constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;
inline constexpr UINT PBM_GETSTEP = WM_USER + 13;
inline constexpr UINT PBM_GETBKCOLOR = WM_USER + 14;
inline constexpr UINT PBM_GETBARCOLOR = WM_USER + 15;
inline constexpr UINT PBM_SETSTATE = WM_USER + 16;
inline constexpr UINT PBM_GETSTATE = WM_USER + 17;
// State values are numbered from 1.
inline constexpr WPARAM PBST_NORMAL = 1;
inline constexpr WPARAM PBST_ERROR = 2;
inline constexpr WPARAM PBST_PAUSED = 3;

// The lower and upper bounds of a range.
struct PBRANGE {
    int iLow;
    int iHigh;
};

// ---------------------------------------------------------------------------------------------
// Common notification header codes.
inline constexpr UINT NM_FIRST = 0;
// The subtraction wraps in unsigned arithmetic: for a 32-bit UINT, NM_CLICK is 0xFFFFFFFE.
inline constexpr UINT NM_CLICK = UINT(NM_FIRST - 2);
inline constexpr UINT NM_DBLCLK = UINT(NM_FIRST - 3);
inline constexpr UINT NM_RCLICK = UINT(NM_FIRST - 5);

// ---------------------------------------------------------------------------------------------
// Tab control: one row of tabs (two arrow buttons at the right scroll it when they overflow), or
// with TCS_MULTILINE as many rows as the tabs need; TCS_BUTTONS draws them as buttons.
inline constexpr const Char* WC_TABCONTROL = u"SysTabControl32";
// The tab class's layout, for whoever paints its tabs in another look: the side of a scroll arrow
// button, the padding beside a caption and the gap between a tab's image and its caption.
inline constexpr int TAB_ARROW_SIZE = 16, TAB_PADDING_X = 6, TAB_IMAGE_GAP = 3;
// TCS_TABS is 0, which means only that TCS_BUTTONS is absent.
inline constexpr DWORD TCS_TABS = 0x0000;
inline constexpr DWORD TCS_BUTTONS = 0x0100;
inline constexpr DWORD TCS_FLATBUTTONS = 0x0008;
inline constexpr DWORD TCS_HOTTRACK = 0x0040;
inline constexpr DWORD TCS_MULTILINE = 0x0200;
inline constexpr DWORD TCS_FOCUSNEVER = 0x8000;
inline constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
inline constexpr DWORD TCS_RAGGEDRIGHT = 0x0800;

// Tab messages are offsets from 0x1300; the item get, set and insert messages sit at +60 to +62.
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 60;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 61;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 62;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
inline constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;

// Bits of TCITEMW::mask that say which fields hold data.
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEMICON = 0x0002;
inline constexpr UINT TCHT_ONITEMLABEL = 0x0004;
// 0x2 | 0x4 = 0x6, so flags & TCHT_ONITEM is nonzero on either part of a tab.
inline constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

// Tab notifications count down: TCN_SELCHANGING is TCN_FIRST - 2, which is UINT(-552).
inline constexpr UINT TCN_FIRST = UINT(0U - 550U);
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// pszText points to a buffer whose length in characters is cchTextMax.
struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TCITEM = TCITEMW;
using TTCItem = TCITEMW;
// pt is the point to test and flags takes TCHT_ bits.
struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};
using TTCHitTestInfo = TCHITTESTINFO;

// ---------------------------------------------------------------------------------------------
// Header control: a row of sections with draggable dividers.
inline constexpr const Char* WC_HEADER = u"SysHeader32";
// Header styles are separate bits; HDS_HORZ is 0.
inline constexpr DWORD HDS_HORZ = 0x0000;
inline constexpr DWORD HDS_BUTTONS = 0x0002;
inline constexpr DWORD HDS_HOTTRACK = 0x0004;
inline constexpr DWORD HDS_HIDDEN = 0x0008;
inline constexpr DWORD HDS_DRAGDROP = 0x0040;
inline constexpr DWORD HDS_FULLDRAG = 0x0080;
inline constexpr DWORD HDS_FLAT = 0x0200;

// Header messages are offsets from 0x1200.
inline constexpr UINT HDM_FIRST = 0x1200;
inline constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
inline constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
inline constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
inline constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
inline constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
inline constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
inline constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
inline constexpr UINT HDM_INSERTITEM = HDM_FIRST + 10;
inline constexpr UINT HDM_GETITEM = HDM_FIRST + 11;
inline constexpr UINT HDM_SETITEM = HDM_FIRST + 12;
inline constexpr UINT HDM_ORDERTOINDEX = HDM_FIRST + 15;
inline constexpr UINT HDM_GETORDERARRAY = HDM_FIRST + 17;
inline constexpr UINT HDM_SETORDERARRAY = HDM_FIRST + 18;

inline constexpr UINT HDI_WIDTH = 0x0001;
// HDI_HEIGHT is the same bit as HDI_WIDTH: both select the single field cxy.
inline constexpr UINT HDI_HEIGHT = HDI_WIDTH;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_IMAGE = 0x0020;
inline constexpr UINT HDI_ORDER = 0x0080;

// Justification occupies the low two bits: fmt & HDF_JUSTIFYMASK gives 0 (left), 1 (right) or 2
// (center).
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_OWNERDRAW = 0x8000;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_IMAGE = 0x0800;

// Hit-test bits; the ABOVE, BELOW, TORIGHT and TOLEFT values sit in the 0x100 to 0x800 range.
inline constexpr UINT HHT_NOWHERE = 0x0001;
inline constexpr UINT HHT_ONHEADER = 0x0002;
inline constexpr UINT HHT_ONDIVIDER = 0x0004;
inline constexpr UINT HHT_ONDIVOPEN = 0x0008;
inline constexpr UINT HHT_ABOVE = 0x0100;
inline constexpr UINT HHT_BELOW = 0x0200;
inline constexpr UINT HHT_TORIGHT = 0x0400;
inline constexpr UINT HHT_TOLEFT = 0x0800;

// Header notifications count down from HDN_FIRST: the drag pair sits at -10 and -11, tracking at
// -26 to -28.
inline constexpr UINT HDN_FIRST = UINT(0U - 300U);
inline constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 20;
inline constexpr UINT HDN_ITEMCHANGED = HDN_FIRST - 21;
inline constexpr UINT HDN_ITEMCLICK = HDN_FIRST - 22;
inline constexpr UINT HDN_ITEMDBLCLICK = HDN_FIRST - 23;
inline constexpr UINT HDN_DIVIDERDBLCLICK = HDN_FIRST - 25;
inline constexpr UINT HDN_BEGINTRACK = HDN_FIRST - 26;
inline constexpr UINT HDN_ENDTRACK = HDN_FIRST - 27;
inline constexpr UINT HDN_TRACK = HDN_FIRST - 28;
inline constexpr UINT HDN_BEGINDRAG = HDN_FIRST - 10;
inline constexpr UINT HDN_ENDDRAG = HDN_FIRST - 11;

// mask takes HDI_ bits selecting the valid fields; fmt takes HDF_ values.
struct HDITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using HDITEM = HDITEMW;
using THDItem = HDITEMW;
// flags takes HHT_ bits; iItem is the section at pt.
struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};
using THDHitTestInfo = HDHITTESTINFO;
// Two pointers: prc points to a RECT and pwpos to a WINDOWPOS.
struct HDLAYOUT {
    RECT* prc;
    WINDOWPOS* pwpos;
};
// The structure begins with NMHDR, so the NMHDR pointer of a WM_NOTIFY can be cast to it.
struct NMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMW* pitem;
};
using NMHEADER = NMHEADERW;
using TNMHeader = NMHEADERW;

// ---------------------------------------------------------------------------------------------
// BUTTON types of the common controls: split buttons (a main part and a drop-down part at the
// right) and command links (an arrow, a caption and a note beneath it).
inline constexpr DWORD BS_SPLITBUTTON = 0x000C;
// Each default type is its base type plus 1: 0xC becomes 0xD, and 0xE becomes 0xF.
inline constexpr DWORD BS_DEFSPLITBUTTON = 0x000D;
inline constexpr DWORD BS_COMMANDLINK = 0x000E;
inline constexpr DWORD BS_DEFCOMMANDLINK = 0x000F;

// Button messages are offsets from 0x1600.
inline constexpr UINT BCM_FIRST = 0x1600;
inline constexpr UINT BCM_SETDROPDOWNSTATE = BCM_FIRST + 0x0006;
inline constexpr UINT BCM_SETSPLITINFO = BCM_FIRST + 0x0007;
inline constexpr UINT BCM_GETSPLITINFO = BCM_FIRST + 0x0008;
inline constexpr UINT BCM_SETNOTE = BCM_FIRST + 0x0009;
inline constexpr UINT BCM_GETNOTE = BCM_FIRST + 0x000A;
inline constexpr UINT BCM_GETNOTELENGTH = BCM_FIRST + 0x000B;
inline constexpr UINT BCM_SETSHIELD = BCM_FIRST + 0x000C;

// Unlike the tab and header codes, these count up: BCN_DROPDOWN is BCN_FIRST + 2, which is
// UINT(-1248).
inline constexpr UINT BCN_FIRST = UINT(0U - 1250U);
inline constexpr UINT BCN_HOTITEMCHANGE = BCN_FIRST + 0x0001;
inline constexpr UINT BCN_DROPDOWN = BCN_FIRST + 0x0002;

// Bits of BUTTON_SPLITINFO::mask selecting the fields that hold data.
inline constexpr UINT BCSIF_GLYPH = 0x0001;
inline constexpr UINT BCSIF_IMAGE = 0x0002;
inline constexpr UINT BCSIF_STYLE = 0x0004;
inline constexpr UINT BCSIF_SIZE = 0x0008;
// Bits for BUTTON_SPLITINFO::uSplitStyle.
inline constexpr UINT BCSS_NOSPLIT = 0x0001;
inline constexpr UINT BCSS_STRETCH = 0x0002;
inline constexpr UINT BCSS_ALIGNLEFT = 0x0004;
inline constexpr UINT BCSS_IMAGE = 0x0008;

struct BUTTON_SPLITINFO {
    UINT mask;
    HIMAGELIST himlGlyph;
    UINT uSplitStyle;
    SIZE size;
};
using TButtonSplitInfo = BUTTON_SPLITINFO;
// An NMHDR header followed by the button's rectangle.
struct NMBCDROPDOWN {
    NMHDR hdr;
    RECT rcButton;
};
using TNMBCDropDown = NMBCDROPDOWN;
