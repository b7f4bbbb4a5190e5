// Answers of a machine whose visual themes are switched off: no theme handle is ever given out,
// drawing and measuring fail, and the classic system values stand in where the library has one.
#include "win/UxTheme.h"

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
HRESULT DrawThemeParentBackground(HWND, HDC, const RECT*) { return E_NOTIMPL; }
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int, int) { return false; }
// Accepted and forgotten: with no themes there is nothing a window's theme would change.
HRESULT SetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return 0; }
HTHEME GetWindowTheme(HWND) { return 0; }
void SetThemeAppProperties(DWORD dwFlags) { GAppProperties = dwFlags; }
DWORD GetThemeAppProperties() { return GAppProperties; }
