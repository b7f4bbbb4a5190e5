// Answers of a machine whose visual themes are switched off: no theme handle is ever given out,
// drawing and measuring fail, and the classic system values stand in where the library has one.
#include "win/UxTheme.h"

#include "win/WinUser.h"

namespace {
DWORD GAppProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS;
}

bool InitThemeLibrary() { return false; }
bool UseThemes() { return false; }
BOOL IsThemeActive() { return false; }
BOOL IsAppThemed() { return false; }
HTHEME OpenThemeData(HWND, LPCWSTR) { return 0; }
HRESULT CloseThemeData(HTHEME) { return 0; }
HRESULT DrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) { return E_NOTIMPL; }
HRESULT DrawThemeBackgroundEx(HTHEME, HDC, int, int, const RECT*, const DTBGOPTS*) { return E_NOTIMPL; }
HRESULT DrawThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) { return E_NOTIMPL; }
HRESULT DrawThemeEdge(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) { return E_NOTIMPL; }
HRESULT GetThemePartSize(HTHEME, HDC, int, int, const RECT*, THEMESIZE, SIZE* psz) {
    if (psz) *psz = SIZE{};
    return E_NOTIMPL;
}
HRESULT GetThemeColor(HTHEME, int, int, int, COLORREF*) { return E_NOTIMPL; }
HRESULT GetThemeFont(HTHEME, HDC, int, int, int, LOGFONTW*) { return E_NOTIMPL; }
int GetThemeSysSize(HTHEME, int) { return 0; }
// Without a theme the platform answers with the classic system colour.
COLORREF GetThemeSysColor(HTHEME, int iColorId) { return GetSysColor(iColorId); }
HRESULT GetThemeTextExtent(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) { return E_NOTIMPL; }
HRESULT GetThemeBackgroundContentRect(HTHEME, HDC, int, int, const RECT*, RECT*) { return E_NOTIMPL; }
HRESULT GetThemeBackgroundExtent(HTHEME, HDC, int, int, const RECT*, RECT*) { return E_NOTIMPL; }
// Needs no theme: the parent erases and paints its client area into the DC, moved so that the
// parent's point under the window's top-left lands on the DC's origin, and clipped to prc (the
// window's client area when there is none).
HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc) {
    HWND parent = hwnd ? GetParent(hwnd) : nullptr;
    if (!hdc || !parent) return E_FAIL;
    RECT r{};
    if (prc) r = *prc;
    else GetClientRect(hwnd, &r);
    if (r.IsEmpty()) return S_OK;
    POINT at{0, 0};
    MapWindowPoints(hwnd, parent, &at, 1);
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, r.Left, r.Top, r.Right, r.Bottom);
    OffsetViewportOrgEx(hdc, -at.X, -at.Y, nullptr);
    SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    SendMessage(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
    RestoreDC(hdc, saved);
    return S_OK;
}
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return false; }
// Accepted and forgotten: with no themes there is nothing a window's theme would change.
HRESULT SetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return 0; }
HTHEME GetWindowTheme(HWND) { return 0; }
void SetThemeAppProperties(DWORD dwFlags) { GAppProperties = dwFlags; }
DWORD GetThemeAppProperties() { return GAppProperties; }
