/*
 * Declares the window manager's functions with the platform's signatures, along with the constant
 * sets and plain structures that callers pass by pointer. The inline helpers only forward:
 * CreateWindow to CreateWindowEx with no extended style, the RECT form of MapWindowPoints to the
 * POINT form, the local atom calls to the global table, and _TrackMouseEvent to TrackMouseEvent.
 * Several constant families share a prefix or a value while meaning different things. Many calls
 * come in pairs that must balance, such as BeginPaint and EndPaint, GetDC and ReleaseDC,
 * MakeObjectInstance and FreeObjectInstance, and HideCaret and ShowCaret.
 */
#pragma once
// The window manager: window classes and windows, the message queue, painting, input, focus
// and activation, timers, caret, clipboard and system metrics, with the platform's names.
//
// Threading: the window manager belongs to one user-interface thread (the first thread that
// uses it). PostMessage, PostThreadMessage and the time-event functions are safe from any
// thread; SendMessage from another thread is rejected (returns 0, ERROR_ACCESS_DENIED); post
// instead. Thread ids are the kernel's thread ids.

#include "rtl/Exceptions.h" // GetLastError, SetLastError
#include "rtl/Resources.h"  // MAKEINTRESOURCE, IS_INTRESOURCE, HInstance
#include "win/Messages.h"
#include "win/WinGdi.h"
#include "win/WinTypes.h"

// ---------------------------------------------------------------------------------------------
// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_OVERLAPPED is zero, so style & WS_OVERLAPPED is never true; an overlapped window is one where
// (style & (WS_POPUP | WS_CHILD)) == 0.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_CAPTION is exactly WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so (style & WS_CAPTION)
// is non-zero for a plain bordered window too; test (style & WS_CAPTION) == WS_CAPTION to find a
// caption.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX reuse the bits of WS_GROUP and WS_TABSTOP, so a style value
// alone cannot tell them apart; a WS_TABSTOP test on a window with a maximize box also comes out
// true.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_TILED = WS_OVERLAPPED;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Works out to 0x00CF0000: the caption bits 0x00C00000 plus 0x000F0000 for the system menu, thick
// frame and both boxes.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Works out to 0x80880000.
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_RIGHT = 0x00001000;
// WS_EX_LEFT is zero, the default alignment, so it can only be detected as the absence of
// WS_EX_RIGHT.
inline constexpr DWORD WS_EX_LEFT = 0x00000000;
inline constexpr DWORD WS_EX_RTLREADING = 0x00002000;
inline constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
// Shares its value with WS_TABSTOP, but the two live in different style words (GWL_EXSTYLE and
// GWL_STYLE); both are DWORD, so putting one in the other's CreateWindowEx argument still
// compiles.
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Works out to 0x00000300.
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
inline constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
inline constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
// Class styles form a bit set of their own, carried in the WNDCLASS style field or GCL_STYLE,
// separate from window styles; CS_DROPSHADOW (0x00020000) sits above the low 16 bits the others
// use.
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;
inline constexpr UINT CS_DROPSHADOW = 0x00020000;

// int(0x80000000) wraps to INT_MIN (-2147483648), so it compares equal to
// std::numeric_limits<int>::min().
inline constexpr int CW_USEDEFAULT = int(0x80000000);

// Special window handles.
inline HWND const HWND_DESKTOP = nullptr;
// These are const rather than constexpr because reinterpret_cast is not allowed in constant
// expressions. HWND_TOP and HWND_DESKTOP are both null, so a nullptr insert-after handle is the
// same as HWND_TOP.
inline HWND const HWND_TOP = reinterpret_cast<HWND>(0);
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
// HWND_TOPMOST and HWND_NOTOPMOST are SetWindowPos insert-after markers and HWND_MESSAGE is a
// parent marker; the casts of -1, -2 and -3 give pointer values near the top of the address space.
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(-3);
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
// SW_NORMAL and SW_MAXIMIZE are aliases of SW_SHOWNORMAL and SW_SHOWMAXIMIZED, so both spellings
// pass the same value.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
// SW_PARENTCLOSING and SW_PARENTOPENING are WM_SHOWWINDOW status codes, not ShowWindow commands,
// yet they equal SW_SHOWNORMAL and SW_SHOWMAXIMIZED, so passing one to ShowWindow compiles and
// acts as that command.
inline constexpr int SW_PARENTCLOSING = 1;
inline constexpr int SW_PARENTOPENING = 3;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_ flags combine by OR; SWP_NOSIZE | SWP_NOMOVE (0x0003) makes SetWindowPos ignore X, Y,
// cx and cy, leaving only the z-order or the show state to change.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
// SWP_DRAWFRAME and SWP_FRAMECHANGED share 0x0020, as SWP_NOOWNERZORDER and SWP_NOREPOSITION share
// 0x0200; each pair is one flag with two names.
inline constexpr UINT SWP_DRAWFRAME = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOREPOSITION = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Set in WM_WINDOWPOSCHANGED when the window state (minimized/maximized) changed.
inline constexpr UINT SWP_STATECHANGED = 0x8000;

// WM_SIZE types.
inline constexpr WPARAM SIZE_RESTORED = 0;
// WM_SIZE carries one of these in wParam, with the new client width in LOWORD(lParam) and the
// height in HIWORD(lParam).
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;

// GetWindow, GetAncestor.
inline constexpr UINT GW_HWNDFIRST = 0;
// GW_ values go to GetWindow and GetNextWindow, and GA_ values to GetAncestor; the two sets
// overlap in number (GW_HWNDLAST and GA_PARENT are both 1), so the types do not catch a mix-up.
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// ChildWindowFromPointEx.
inline constexpr UINT CWP_ALL = 0x0000;
// CWP_ALL is zero, so the skip flags are simply OR-ed together: CWP_SKIPINVISIBLE |
// CWP_SKIPDISABLED is 0x0003.
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// Window and class longs.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_USERDATA = -21;
// Class indices address a separate table, read by GetClassLongPtr and GetClassLong. Several repeat
// window indices (GCLP_MENUNAME and GWLP_HWNDPARENT are both -8, GCLP_HMODULE and GWL_STYLE both
// -16), so a class index given to GetWindowLongPtr names an unrelated window slot.
inline constexpr int GCLP_MENUNAME = -8;
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_HMODULE = -16;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;
inline constexpr int GCW_ATOM = -32;
inline constexpr int GCLP_HICONSM = -34;

// ---------------------------------------------------------------------------------------------
// Window classes.
struct WNDCLASSEXW {
    // WNDCLASSEXW is WNDCLASSW with cbSize in front and hIconSm at the end. Neither struct has
    // member initializers, so a default-initialized local holds indeterminate values; write
    // WNDCLASSEXW wc{} and set cbSize to sizeof(WNDCLASSEXW).
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    // The number of extra bytes kept with the class itself and with each of its windows.
    int cbClsExtra;
    int cbWndExtra;
    // A class is found by its name together with this instance, which is why UnregisterClass and
    // the GetClassInfo calls take both.
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    // Either a string or an atom made with MAKEINTATOM.
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using WNDCLASSEX = WNDCLASSEXW;
using WNDCLASS = WNDCLASSW;
using TWndClassEx = WNDCLASSEXW;
using TWndClass = WNDCLASSW;

// Atoms stand in for names where the platform allows it (class names, property names).
inline LPCWSTR MAKEINTATOM(ATOM a) { return reinterpret_cast<LPCWSTR>(std::uintptr_t(a)); }

// Both return the atom that names the new class, or 0 on failure; ERROR_CLASS_ALREADY_EXISTS below
// is the code for registering a name that is already taken.
ATOM RegisterClass(const WNDCLASSW* lpWndClass);
ATOM RegisterClassEx(const WNDCLASSEXW* lpWndClass);
// ERROR_CLASS_HAS_WINDOWS below is the code for unregistering while windows of the class still
// exist.
BOOL UnregisterClass(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);
BOOL GetClassInfoEx(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSEXW* lpWndClass);
int GetClassName(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// The non-Ptr forms return DWORD, so class slots holding handles or the procedure must be read
// with GetClassLongPtr to keep all 64 bits.
ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
DWORD GetClassLong(HWND hWnd, int nIndex);
DWORD SetClassLong(HWND hWnd, int nIndex, LONG dwNewLong);
// A null name gives the instance of the running program.
HINSTANCE GetModuleHandle(LPCWSTR lpModuleName);

// ---------------------------------------------------------------------------------------------
// Windows.
HWND CreateWindowEx(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                    int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam);
// lpParam reaches the new window's creation data unchanged.
inline HWND CreateWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                         int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                          hInstance, lpParam);
}
// A handle keeps its value after its window is destroyed; IsWindow is how to ask whether it still
// names a live window.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
// Parent comes first here, the reverse of SetParent's child-first order; SetParent returns the
// previous parent.
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
HWND GetDesktopWindow();
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetAncestor(HWND hWnd, UINT gaFlags);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetNextWindow(HWND hWnd, UINT wCmd);
HWND GetLastActivePopup(HWND hWnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The callback returns TRUE to continue and FALSE to stop; lParam is handed to every call
// unchanged.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
HWND FindWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// WindowFromPoint takes screen coordinates, while the ChildWindowFromPoint calls take client
// coordinates of hWndParent.
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
HWND ChildWindowFromPointEx(HWND hWndParent, POINT Point, UINT uFlags);
// The result is the kernel thread id, the same kind GetWindowManagerThreadId returns;
// lpdwProcessId may be null when the process id is not wanted.
DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId);

// For a child window X and Y are in the parent's client coordinates; for a top-level window they
// are screen coordinates.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL BringWindowToTop(HWND hWnd);
// GetWindowRect gives screen coordinates including the frame, while GetClientRect always has left
// and top at 0, so its right and bottom are the client width and height.
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
// The result packs the horizontal offset in LOWORD and the vertical offset in HIWORD.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);
// Treats each RECT as its two corner points, so it relies on RECT having the layout of two
// consecutive POINTs; three rects map as six points.
inline int MapWindowPoints(HWND hWndFrom, HWND hWndTo, RECT* lpRect, UINT cRects) {
    return MapWindowPoints(hWndFrom, hWndTo, reinterpret_cast<POINT*>(lpRect), cRects * 2);
}
// Grows a client rectangle by the frame, caption and optional menu that the given styles add,
// giving the window rectangle to pass to CreateWindowEx.
BOOL AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu);

// length is set to sizeof(WINDOWPLACEMENT) before either call; rcNormalPosition holds the restored
// position, kept while the window is minimized or maximized.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);

// Counts are in characters without the terminator, so a buffer for the whole text needs
// GetWindowTextLength(hWnd) + 1 elements.
int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCWSTR lpString);

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
// A result of 0 can be a real previous value, so callers that must detect failure call
// SetLastError(0) first and check GetLastError afterwards.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);

// Properties are keyed by string or by MAKEINTATOM atom; RemoveProp returns the stored handle so
// the caller can release what it refers to.
HANDLE GetProp(HWND hWnd, LPCWSTR lpString);
BOOL SetProp(HWND hWnd, LPCWSTR lpString, HANDLE hData);
HANDLE RemoveProp(HWND hWnd, LPCWSTR lpString);

// Each GlobalAddAtom of an existing string raises its count and needs its own GlobalDeleteAtom.
ATOM GlobalAddAtom(LPCWSTR lpString);
ATOM GlobalFindAtom(LPCWSTR lpString);
ATOM GlobalDeleteAtom(ATOM nAtom);
UINT GlobalGetAtomName(ATOM nAtom, LPWSTR lpBuffer, int nSize);
// The local atom calls forward to the global table, so AddAtom and GlobalAddAtom share one set of
// atoms and one count per atom.
inline ATOM AddAtom(LPCWSTR s) { return GlobalAddAtom(s); }
inline ATOM FindAtom(LPCWSTR s) { return GlobalFindAtom(s); }
inline ATOM DeleteAtom(ATOM a) { return GlobalDeleteAtom(a); }

// ---------------------------------------------------------------------------------------------
// Window procedures. WNDPROC is a plain function pointer; a bound method gets one from a
// table of thunks (MakeObjectInstance), so installing and restoring a procedure compares
// equal either way.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Messages a procedure leaves unhandled go to DefWindowProc, or through CallWindowProc to the
// procedure it replaced in GWLP_WNDPROC.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

using TWndMethod = TEvent<TMessage&>;
// The procedure calls Method with a TMessage and returns its Result. Raises EOutOfResources
// when all thunks are in use.
WNDPROC MakeObjectInstance(TWndMethod Method);
// Hand each MakeObjectInstance result back here once the procedure is no longer installed; a thunk
// that is never freed keeps its table slot, and a full table is what raises EOutOfResources.
void FreeObjectInstance(WNDPROC ObjectInstance);
// A hidden window whose messages go to Method (utility windows for timers and notifications).
HWND AllocateHWnd(TWndMethod Method);
// Destroys a window made by AllocateHWnd; call it before the object whose Method it calls goes
// away.
void DeallocateHWnd(HWND Wnd);

// ---------------------------------------------------------------------------------------------
// Messages and the queue.
struct MSG {
    // Null for messages posted with PostThreadMessage, which have no window to be dispatched to.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The time and screen position when the message was queued; GetMessageTime and GetMessagePos
    // return these for the last message retrieved.
    DWORD time;
    POINT pt;
};
using TMsg = MSG;
using LPMSG = MSG*;

// PM_NOREMOVE is zero, so PeekMessage leaves the message queued unless PM_REMOVE is OR-ed in.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_HOTKEY = 0x0080;
inline constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
// QS_ALLEVENTS works out to 0xBF, every bit from QS_KEY to QS_HOTKEY except QS_SENDMESSAGE, which
// QS_ALLINPUT adds to make 0xFF; neither includes QS_ALLPOSTMESSAGE (0x0100).
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// SendMessage runs the target's procedure before returning its LRESULT; PostMessage only queues
// and returns at once, so pointers in wParam or lParam must stay valid until the message is
// handled.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns FALSE on WM_QUIT, which ends the usual while (GetMessage(...)) loop; a filter range of
// 0, 0 takes every message.
BOOL GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Queues character messages made from key-down messages, so it runs before DispatchMessage in the
// loop.
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
// nExitCode arrives as the wParam of WM_QUIT.
void PostQuitMessage(int nExitCode);
BOOL WaitMessage();
// HIWORD of the result holds the QS_ bits of messages now in the queue, LOWORD those added since
// the last check.
DWORD GetQueueStatus(UINT flags);
BOOL InSendMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
// The same string always yields the same id, so cooperating windows agree on a message number
// without fixing one in code.
UINT RegisterWindowMessage(LPCWSTR lpString);
// The thread that owns the window manager (the user-interface thread).
DWORD GetWindowManagerThreadId();

// Wake is safe from any thread and makes a waiting GetMessage or WaitMessage return to its
// loop, which then runs the wake handler; without one it runs CheckSynchronize (on the main
// thread). The window manager installs WakeMessageQueue as the thread library's WakeMainThread,
// so work queued with TThread::Queue or Synchronize runs from the message loop.
void WakeMessageQueue();
// The handler runs on the thread whose message loop was woken, not on the thread that called
// WakeMessageQueue.
void SetMessageQueueWakeHandler(void (*Handler)());

// ---------------------------------------------------------------------------------------------
// Painting.
struct PAINTSTRUCT {
    // BeginPaint fills this struct and EndPaint receives the same one; hdc is valid only between
    // the two calls.
    HDC hdc;
    BOOL fErase;
    // The update rectangle in client coordinates; drawing can be limited to it.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using TPaintStruct = PAINTSTRUCT;

// The flags come in opposites (INVALIDATE/VALIDATE, ERASE/NOERASE, ALLCHILDREN/NOCHILDREN,
// FRAME/NOFRAME, INTERNALPAINT/NOINTERNALPAINT), and a call sets at most one of each pair;
// RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW is 0x0105.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

inline constexpr DWORD DCX_WINDOW = 0x00000001;
inline constexpr DWORD DCX_CACHE = 0x00000002;
inline constexpr DWORD DCX_NORESETATTRS = 0x00000004;
inline constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
inline constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
inline constexpr DWORD DCX_PARENTCLIP = 0x00000020;
// DCX_EXCLUDERGN and DCX_INTERSECTRGN are the flags that make GetDCEx use its hrgnClip argument.
inline constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
inline constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
inline constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
inline constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
inline constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
inline constexpr DWORD DCX_VALIDATE = 0x00200000;

// ScrollWindowEx flags, unrelated to the ShowWindow SW_ commands despite the prefix;
// SW_SCROLLCHILDREN equals SW_SHOWNORMAL (1).
inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
inline constexpr UINT SW_INVALIDATE = 0x0002;
inline constexpr UINT SW_ERASE = 0x0004;

// WM_PRINT and WM_PRINTCLIENT take these in lParam; PRF_CLIENT | PRF_NONCLIENT | PRF_CHILDREN is
// 0x0016.
inline constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;
inline constexpr LPARAM PRF_NONCLIENT = 0x0002;
inline constexpr LPARAM PRF_CLIENT = 0x0004;
inline constexpr LPARAM PRF_ERASEBKGND = 0x0008;
inline constexpr LPARAM PRF_CHILDREN = 0x0010;
inline constexpr LPARAM PRF_OWNED = 0x0020;

// Region results (ERROR, NULLREGION, SIMPLEREGION, COMPLEXREGION) are GDI's.

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
// BeginPaint validates the update region, so asking before it shows whether a paint is pending,
// and asking after it reports empty.
BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase);
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Sends WM_PAINT straight to the window procedure when the update region is not empty, instead of
// waiting for the queue.
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// Each DC from GetDC, GetDCEx or GetWindowDC goes back through ReleaseDC with the same window; the
// DC from BeginPaint goes back through EndPaint instead.
HDC GetDC(HWND hWnd);
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
HDC GetWindowDC(HWND hWnd);
// Platform extension: called after the window manager redraws a window's scroll bars outside
// WM_NCPAINT (scrolling, tracking, enabling), so a style can paint its own over them.
using SCROLLBARPAINTHOOK = void (*)(HWND hWnd);
// The hook gets only the window, so it reads the bar positions back with GetScrollInfo.
void SetScrollBarPaintHook(SCROLLBARPAINTHOOK Hook);
int ReleaseDC(HWND hWnd, HDC hDC);
HWND WindowFromDC(HDC hDC);
// Shifts client pixels by dx and dy (positive is right and down) and reports the uncovered area
// through hrgnUpdate or prcUpdate; SW_INVALIDATE also invalidates it.
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   RECT* prcUpdate, UINT flags);
BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
              RECT* lprcUpdate);
// Only one window can be locked at a time; LockWindowUpdate(nullptr) removes the lock.
BOOL LockWindowUpdate(HWND hWndLock);

// ---------------------------------------------------------------------------------------------
// Focus, activation, capture.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Like SetFocus and SetCapture, returns the window that held the state before, or null, which lets
// a caller hand it back later.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hWnd);
// Capture also ends when another window takes it; WM_CAPTURECHANGED tells the window that lost it.
BOOL ReleaseCapture();
HWND GetCapture();

// WM_ACTIVATE carries one of these in LOWORD(wParam); WA_CLICKACTIVE marks activation by a mouse
// click.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;
// Return values for WM_MOUSEACTIVATE; the ANDEAT forms also discard the click that caused the
// message.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// ---------------------------------------------------------------------------------------------
// Keyboard.
inline constexpr UINT VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04;
inline constexpr UINT VK_XBUTTON1 = 0x05, VK_XBUTTON2 = 0x06;
inline constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
inline constexpr UINT VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
inline constexpr UINT VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F;
// Letter and digit keys use their uppercase character codes in the gap between VK_HELP and
// VK_LWIN: '0' to '9' are 0x30 to 0x39 and 'A' to 'Z' are 0x41 to 0x5A.
inline constexpr UINT VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_SLEEP = 0x5F;
inline constexpr UINT VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63;
inline constexpr UINT VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67;
inline constexpr UINT VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74;
inline constexpr UINT VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79;
inline constexpr UINT VK_F11 = 0x7A, VK_F12 = 0x7B;
inline constexpr UINT VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
// Left and right variants come from GetKeyState and GetAsyncKeyState; key messages report the
// generic VK_SHIFT, VK_CONTROL and VK_MENU.
inline constexpr UINT VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3;
inline constexpr UINT VK_LMENU = 0xA4, VK_RMENU = 0xA5;
// The OEM codes vary with the keyboard layout; ToUnicode gives the character they produce.
inline constexpr UINT VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB;
inline constexpr UINT VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;
inline constexpr UINT VK_PROCESSKEY = 0xE5, VK_PACKET = 0xE7;

// The result is negative (top bit set) while the key is down, and bit 0 is set while a toggle key
// such as VK_CAPITAL is on; GetKeyState follows the queue at the last message, GetAsyncKeyState
// the hardware now.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
// Both use a 256-byte array indexed by virtual-key code, each byte with the same top-bit and bit-0
// meaning.
BOOL GetKeyboardState(BYTE* lpKeyState);
BOOL SetKeyboardState(const BYTE* lpKeyState);
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
// With MAPVK_VK_TO_CHAR the unshifted character is in the low word of the result.
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
inline constexpr UINT MAPVK_VSC_TO_VK_EX = 3;
UINT MapVirtualKey(UINT uCode, UINT uMapType);
// The low byte is the virtual key and the high byte the shift state (1 Shift, 2 Ctrl, 4 Alt); the
// result is -1 when no key produces the character.
SHORT VkKeyScan(Char ch);
// Returns the count of characters written, a negative value for a dead key, or 0 when the key
// gives none.
int ToUnicode(UINT wVirtKey, UINT wScanCode, const BYTE* lpKeyState, LPWSTR pwszBuff, int cchBuff,
              UINT wFlags);

// lParam bits of key messages.
inline constexpr LPARAM KF_EXTENDED = 0x0100;
// These are bits of HIWORD(lParam): lParam bit 24 becomes KF_EXTENDED (0x0100) after the 16-bit
// shift, so test HIWORD(lParam) & KF_UP, not lParam & KF_UP, whose bit 15 lies in the repeat
// count.
inline constexpr LPARAM KF_ALTDOWN = 0x2000;
inline constexpr LPARAM KF_REPEAT = 0x4000;
inline constexpr LPARAM KF_UP = 0x8000;

// ---------------------------------------------------------------------------------------------
// Mouse.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// The buttons and modifier keys held when a mouse message was made, in wParam; for WM_MOUSEWHEEL
// they sit in the low word.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr WPARAM MK_XBUTTON1 = 0x0020;
inline constexpr WPARAM MK_XBUTTON2 = 0x0040;
// One wheel notch; fine-resolution wheels can send less, so sum the deltas and scroll by total *
// lines / WHEEL_DELTA instead of dividing each one.
inline constexpr int WHEEL_DELTA = 120;
// The SHORT cast keeps the sign: a high word of 0xFF88 gives -120, one notch toward the user.
inline int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return SHORT(HIWORD(w)); }
inline WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }

// Hit-test codes.
inline constexpr LRESULT HTERROR = -2;
// Negative codes lie outside the window's areas; HTTRANSPARENT passes the mouse to the window
// underneath in the same thread.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTGROWBOX = 4;
// HTSIZE is HTGROWBOX, HTREDUCE is HTMINBUTTON and HTZOOM is HTMAXBUTTON: aliases, not separate
// areas.
inline constexpr LRESULT HTSIZE = 4;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTMINBUTTON = 8;
inline constexpr LRESULT HTREDUCE = 8;
inline constexpr LRESULT HTMAXBUTTON = 9;
inline constexpr LRESULT HTZOOM = 9;
// The eight sizing edges run from 10 to 17 in the order left, right, top, top-left, top-right,
// bottom, bottom-left, bottom-right; a WM_NCHITTEST handler that returns one makes that border
// resize the window.
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTOBJECT = 19;
inline constexpr LRESULT HTCLOSE = 20;
inline constexpr LRESULT HTHELP = 21;

// System commands.
inline constexpr WPARAM SC_SIZE = 0xF000;
// Every SC_ value is a multiple of 0x10 because the low four bits of WM_SYSCOMMAND's wParam are
// used by the platform, so compare (wParam & 0xFFF0) with these.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
inline constexpr WPARAM SC_CONTEXTHELP = 0xF180;

// WM_PARENTNOTIFY, WM_SHOWWINDOW status.
inline constexpr LPARAM SW_OTHERUNZOOM = 4;
// WM_SHOWWINDOW status values in lParam; SW_PARENTCLOSING_STATUS repeats SW_PARENTCLOSING's 1 with
// the LPARAM type, so it compares with lParam without a cast.
inline constexpr LPARAM SW_OTHERZOOM = 2;
inline constexpr LPARAM SW_PARENTCLOSING_STATUS = 1;

// Cursors: the standard ids, as resource-style pointers.
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
// The standard cursors are integer ids in a pointer, loaded with LoadCursor and a null instance;
// GetCursorId turns such a cursor back into its id.
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCWSTR const IDC_SIZE = MAKEINTRESOURCE(32640);
inline LPCWSTR const IDC_ICON = MAKEINTRESOURCE(32641);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCE(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCE(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline LPCWSTR const IDC_HELP = MAKEINTRESOURCE(32651);

HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Returns the previous cursor; a window that shows its own cursor sets it on WM_SETCURSOR and
// returns TRUE there.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The standard id (32512...) of a cursor from LoadCursor, 0 for others (backends map ids).
UINT GetCursorId(HCURSOR hCursor);
BOOL GetCursorPos(POINT* lpPoint);
BOOL SetCursorPos(int X, int Y);
// Moves a display counter up or down by one and returns the new count; the cursor shows while the
// count is 0 or more, so calls must balance.
int ShowCursor(BOOL bShow);
// Milliseconds allowed between the two clicks of a double-click.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT uInterval);
BOOL SwapMouseButton(BOOL fSwap);
BOOL DragDetect(HWND hwnd, POINT pt);

// cbSize is sizeof(TRACKMOUSEEVENT) and dwHoverTime is in milliseconds or HOVER_DEFAULT. A request
// yields one WM_MOUSELEAVE or WM_MOUSEHOVER, so a handler that wants the next one calls
// TrackMouseEvent again.
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using TTrackMouseEvent = TRACKMOUSEEVENT;
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_NONCLIENT = 0x00000010;
// TME_QUERY fills the struct with the current request instead of making one; TME_CANCEL is OR-ed
// with TME_LEAVE or TME_HOVER to end that kind.
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* e) { return TrackMouseEvent(e); }

BOOL MessageBeep(UINT uType);

// ---------------------------------------------------------------------------------------------
// Timers. Window timers post WM_TIMER; callback timers call their TIMERPROC from
// DispatchMessage. All times come from the one clock (rtl/Clock.h).
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// With a window, reusing an nIDEvent replaces that timer; with a null window the returned id is
// the one to pass to KillTimer.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// Bounds for uElapse: 10 ms up to 0x7FFFFFFF ms, about 24.8 days.
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// The 32-bit count of milliseconds wraps after about 49.7 days; GetTickCount() - start in DWORD
// arithmetic still gives the right interval across one wrap, and GetTickCount64 is 64-bit.
DWORD GetTickCount();
UInt64 GetTickCount64();
// Seconds are count divided by frequency: a difference of 30 000 000 at a frequency of 10 000 000
// is 3 s; divide last, or go through double, to keep precision.
BOOL QueryPerformanceCounter(Int64* lpPerformanceCount);
BOOL QueryPerformanceFrequency(Int64* lpFrequency);

// The multimedia timer: callbacks run on a worker thread, which usually posts to the
// user-interface thread.
using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);
// The smallest and largest periods, in milliseconds, that timeBeginPeriod accepts.
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;
// TIME_ONESHOT and TIME_CALLBACK_FUNCTION are zero, so fuEvent = TIME_PERIODIC alone asks for a
// repeating function callback.
inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
// With this flag timeKillEvent waits out a callback that is running, so the callback's data can be
// freed as soon as it returns.
inline constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;
DWORD timeGetTime();
// Returns the timer id, or 0 on failure; dwUser reaches every callback unchanged.
MMRESULT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK fptc, DWORD_PTR dwUser, UINT fuEvent);
MMRESULT timeKillEvent(UINT uTimerID);
MMRESULT timeGetDevCaps(TIMECAPS* ptc, UINT cbtc);
// Each timeBeginPeriod is matched by a timeEndPeriod with the same uPeriod.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// ---------------------------------------------------------------------------------------------
// Caret.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// HideCaret and ShowCaret nest through HideCount: after two hides it takes two shows before the
// caret is drawn.
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
// Coordinates are in the owner's client area, as in TCaretState::Rect.
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(POINT* lpPoint);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);

// What the caret is doing now, for tests and the backend.
struct TCaretState {
    HWND Owner;
    TRect Rect;     // client coordinates of the owner
    int HideCount;  // 0 = shown
    bool Blinking;  // drawn (inverted) at this moment
    bool Bitmap;    // shape from a bitmap
};
// Returns a copy, which does not follow later caret calls.
TCaretState GetCaretState();

// ---------------------------------------------------------------------------------------------
// Clipboard and the global memory it carries.
inline constexpr UINT CF_TEXT = 1;
// Formats from RegisterClipboardFormat get ids above these; GetClipboardFormatName names only
// those registered ones.
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;
inline constexpr UINT CF_DIBV5 = 17;

// A write runs OpenClipboard, EmptyClipboard to become owner, SetClipboardData once per format,
// then CloseClipboard; ERROR_CLIPBOARD_NOT_OPEN below is the code for calls made without an open
// clipboard.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCWSTR lpszFormat);
int GetClipboardFormatName(UINT format, LPWSTR lpszFormatName, int cchMaxCount);
// Start with 0 and pass each result back in; a result of 0 ends the walk.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// GHND is 0x0042 and GPTR 0x0040; a GMEM_MOVEABLE block gives its address only through GlobalLock,
// and each lock is matched by GlobalUnlock.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT uFlags, std::size_t dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);
std::size_t GlobalSize(HGLOBAL hMem);

// ---------------------------------------------------------------------------------------------
// Window scroll bars.
inline constexpr int SB_HORZ = 0;
// SB_HORZ and SB_VERT name a window's own scroll bars, SB_CTL a SCROLLBAR control window itself,
// and SB_BOTH both bars for ShowScrollBar and EnableScrollBar.
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;
// Request codes found in LOWORD(wParam) of WM_HSCROLL and WM_VSCROLL, with vertical and horizontal
// names sharing values; for the two thumb codes HIWORD holds only 16 bits, so read nTrackPos
// through GetScrollInfo for larger ranges.
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_PAGERIGHT = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_LEFT = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_RIGHT = 7;
inline constexpr WORD SB_ENDSCROLL = 8;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
// Works out to 0x17 and leaves out SIF_DISABLENOSCROLL, which is OR-ed in by hand when wanted.
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// ESB_DISABLE_BOTH is LEFT | RIGHT (3); the UP, DOWN, LTUP and RTDN names are aliases for the
// vertical bar.
inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;
inline constexpr UINT ESB_DISABLE_LEFT = 0x0001;
inline constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
inline constexpr UINT ESB_DISABLE_UP = 0x0001;
inline constexpr UINT ESB_DISABLE_DOWN = 0x0002;
inline constexpr UINT ESB_DISABLE_LTUP = ESB_DISABLE_LEFT;
inline constexpr UINT ESB_DISABLE_RTDN = ESB_DISABLE_RIGHT;

// Messages of the SCROLLBAR control, which SB_CTL forwards to.
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;
inline constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// WM_SIZING edges.
inline constexpr WPARAM WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6, WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;

// nMax is inclusive and the thumb covers nPage units, so the highest nPos is nMax - nPage + 1:
// with nMin 0, nMax 99 and nPage 10, positions run from 0 to 90. Only fields named in fMask are
// read or written, and cbSize is sizeof(SCROLLINFO).
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using TScrollInfo = SCROLLINFO;
int SetScrollInfo(HWND hwnd, int nBar, const SCROLLINFO* lpsi, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int nBar, SCROLLINFO* lpsi);
// Returns the position before the change.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

// ---------------------------------------------------------------------------------------------
// Monitors: the screen is the one monitor.
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
// With MONITOR_DEFAULTTONULL (0) the MonitorFrom calls return null when nothing matches; the other
// two always pick a monitor.
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
// rcMonitor and rcWork are in screen coordinates; dwFlags has MONITORINFOF_PRIMARY set for the
// primary monitor.
struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
// Derives from MONITORINFO, so its address passes to GetMonitorInfo without a cast; cbSize =
// sizeof(MONITORINFOEXW) asks for szDevice as well.
struct MONITORINFOEXW : MONITORINFO {
    Char szDevice[32];
};
using TMonitorInfo = MONITORINFO;
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(const RECT* lprc, DWORD dwFlags);
// Fills a MONITORINFO, or a MONITORINFOEXW when cbSize says so.
BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* lpmi);
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, RECT*, LPARAM);
// The callback returns TRUE to continue; with a null hdc and a null clip it gets each monitor's
// rectangle in screen coordinates.
BOOL EnumDisplayMonitors(HDC hdc, const RECT* lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData);
BOOL IsWindowUnicode(HWND hWnd);

// ---------------------------------------------------------------------------------------------
// System metrics and parameters.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3;
// SM_CX and SM_CY pairs give a horizontal and a vertical size in pixels.
inline constexpr int SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11;
inline constexpr int SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYKANJIWINDOW = 18;
inline constexpr int SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_DEBUG = 22;
inline constexpr int SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40;
inline constexpr int SM_DBCSENABLED = 42, SM_CMOUSEBUTTONS = 43;
// The FIXEDFRAME and SIZEFRAME names are aliases of DLGFRAME and FRAME, not extra metrics.
inline constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME, SM_CYFIXEDFRAME = SM_CYDLGFRAME;
inline constexpr int SM_CXSIZEFRAME = SM_CXFRAME, SM_CYSIZEFRAME = SM_CYFRAME;
inline constexpr int SM_SECURE = 44, SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXMINSPACING = 47;
inline constexpr int SM_CYMINSPACING = 48, SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52, SM_CYSMSIZE = 53, SM_CXMENUSIZE = 54, SM_CYMENUSIZE = 55;
inline constexpr int SM_ARRANGE = 56, SM_CXMINIMIZED = 57, SM_CYMINIMIZED = 58;
inline constexpr int SM_CXMAXTRACK = 59, SM_CYMAXTRACK = 60, SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62, SM_NETWORK = 63, SM_CLEANBOOT = 67, SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69, SM_SHOWSOUNDS = 70, SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72;
inline constexpr int SM_SLOWMACHINE = 73, SM_MIDEASTENABLED = 74, SM_MOUSEWHEELPRESENT = 75;
inline constexpr int SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80, SM_SAMEDISPLAYFORMAT = 81;
inline constexpr int SM_CXFOCUSBORDER = 83, SM_CYFOCUSBORDER = 84, SM_TABLETPC = 86;
inline constexpr int SM_REMOTESESSION = 0x1000, SM_CXPADDEDBORDER = 92;
int GetSystemMetrics(int nIndex);

// What pvParam points to depends on the action: SPI_GETWORKAREA writes a RECT,
// SPI_GETWHEELSCROLLLINES a UINT and SPI_GETICONTITLELOGFONT a LOGFONTW.
inline constexpr UINT SPI_GETBORDER = 0x0005;
inline constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;
inline constexpr UINT SPI_ICONHORIZONTALSPACING = 0x000D;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
inline constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;
inline constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETHIGHCONTRAST = 0x0042;
inline constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETMENUANIMATION = 0x1002;
inline constexpr UINT SPI_GETCOMBOBOXANIMATION = 0x1004;
inline constexpr UINT SPI_GETLISTBOXSMOOTHSCROLLING = 0x1006;
inline constexpr UINT SPI_GETGRADIENTCAPTIONS = 0x1008;
inline constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
inline constexpr UINT SPI_GETHOTTRACKING = 0x100E;
inline constexpr UINT SPI_GETMENUFADE = 0x1012;
inline constexpr UINT SPI_GETSELECTIONFADE = 0x1014;
inline constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
inline constexpr UINT SPI_GETTOOLTIPFADE = 0x1018;
inline constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
inline constexpr UINT SPI_GETUIEFFECTS = 0x103E;
inline constexpr UINT SPI_GETFLATMENU = 0x1022;
inline constexpr UINT SPI_GETDROPSHADOW = 0x1024;
inline constexpr UINT SPI_GETCARETWIDTH = 0x2006;
inline constexpr UINT SPI_GETFONTSMOOTHINGTYPE = 0x200A;
inline constexpr UINT SPI_GETFONTSMOOTHINGCONTRAST = 0x200C;
inline constexpr UINT SPI_GETFOCUSBORDERWIDTH = 0x200E;
inline constexpr UINT SPI_GETFOCUSBORDERHEIGHT = 0x2010;
inline constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
inline constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
inline constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
inline constexpr UINT SPI_GETMENUSHOWDELAY = 0x006A;
// cbSize is sizeof(HIGHCONTRASTW); high contrast is on when dwFlags has HCF_HIGHCONTRASTON.
struct HIGHCONTRASTW {
    UINT cbSize;
    DWORD dwFlags;
    LPWSTR lpszDefaultScheme;
};
inline constexpr DWORD HCF_HIGHCONTRASTON = 0x00000001;
// Values that SPI_GETFONTSMOOTHINGTYPE writes.
inline constexpr UINT FE_FONTSMOOTHINGSTANDARD = 0x0001;
inline constexpr UINT FE_FONTSMOOTHINGCLEARTYPE = 0x0002;
// Sizes are in pixels; the LOGFONTW members describe the caption, small caption, menu, status and
// message fonts.
struct NONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
using NONCLIENTMETRICS = NONCLIENTMETRICSW;
using TNonClientMetrics = NONCLIENTMETRICSW;
// SPI_GETNONCLIENTMETRICS wants cbSize set; the other SPI_ values write a BOOL, UINT, RECT or
// LOGFONTW as on the platform.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

// The window manager's own error codes (GetLastError); the general ones are in WinBase.h.
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
// CreateWindowEx reports this when WS_CHILD is set with no parent window.
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;

// The block that WM_COPYDATA carries (lParam); it also crosses to windows of other processes.
struct COPYDATASTRUCT {
    // dwData is a plain value for the receiver, and cbData counts the bytes at lpData, which the
    // receiver reads during WM_COPYDATA and copies if it needs them later.
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
};
using TCopyDataStruct = COPYDATASTRUCT;
