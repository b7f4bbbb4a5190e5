/*
 * Declares the visual-theme calls, plus the few types and ids their callers pass in. OpenThemeData
 * and GetWindowTheme always answer 0, so every HTHEME these calls hand out is null. Most drawing
 * and measuring calls return E_NOTIMPL whatever handle they get, so callers must check the HRESULT
 * and take the classic path. GetThemeSysColor, DrawThemeParentBackground and the app-property pair
 * do real work without a handle.
 */
#pragma once
// Visual-theme library. This platform has no visual-theme service: every call answers as a
// machine with themes switched off, so callers fall back to the classic drawing (DrawEdge,
// DrawFrameControl, system colours). Custom looks come from the style engine (vcl/Themes.h).
#include "win/WinGdi.h"
#include "win/WinTypes.h"


// Property ids used by callers that map them to element colours.
inline constexpr int TMT_BORDERCOLOR = 3801;
inline constexpr int TMT_TEXTCOLOR = 3803;
inline constexpr int TMT_BODYTEXTCOLOR = 3827;
// Passed as eSize to GetThemePartSize, which ignores it and answers a zero size.
enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

// Plain bit values combined with |; the stored app properties start as STAP_ALLOW_NONCLIENT |
// STAP_ALLOW_CONTROLS.
inline constexpr DWORD STAP_ALLOW_NONCLIENT = 1;
inline constexpr DWORD STAP_ALLOW_CONTROLS = 2;
inline constexpr DWORD STAP_ALLOW_WEBCONTENT = 4;

// dwSize starts as the struct's own size, so a default-constructed value can be passed as it is.
struct DTBGOPTS {
    DWORD dwSize = sizeof(DTBGOPTS);
    DWORD dwFlags = 0;
    RECT rcClip{};
};

struct MARGINS {
    int cxLeftWidth = 0;
    int cxRightWidth = 0;
    int cyTopHeight = 0;
    int cyBottomHeight = 0;
};

bool InitThemeLibrary();
bool UseThemes();
BOOL IsThemeActive();
BOOL IsAppThemed();
HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
HRESULT CloseThemeData(HTHEME hTheme);
HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect, const RECT* pClipRect);
HRESULT DrawThemeBackgroundEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect, const DTBGOPTS* pOptions);
HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText, DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect);
HRESULT DrawThemeEdge(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pDestRect, UINT uEdge, UINT uFlags, RECT* pContentRect);
// When psz is non-null it is zeroed before failing, so a caller that ignores the result reads a 0
// by 0 size rather than stale data.
HRESULT GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* prc, THEMESIZE eSize, SIZE* psz);
HRESULT GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);
HRESULT GetThemeFont(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, int iPropId, LOGFONTW* pFont);
int GetThemeSysSize(HTHEME hTheme, int iSizeId);
COLORREF GetThemeSysColor(HTHEME hTheme, int iColorId);
HRESULT GetThemeTextExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int cchText, DWORD dwTextFlags, const RECT* pBoundingRect, RECT* pExtentRect);
HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pBoundingRect, RECT* pContentRect);
HRESULT GetThemeBackgroundExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pContentRect, RECT* pExtentRect);
// Returns E_FAIL without a DC or a parent window, and S_OK without painting when the rectangle is
// empty.
HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME hTheme, int iPartId, int iStateId);
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
HTHEME GetWindowTheme(HWND hwnd);
// The flags are only stored; GetThemeAppProperties returns the last value set.
void SetThemeAppProperties(DWORD dwFlags);
DWORD GetThemeAppProperties();
