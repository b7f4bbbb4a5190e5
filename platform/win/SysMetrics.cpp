// System metrics and parameters: one fixed table (at 96 dpi), shared with the non-client painter.

#include "WndInternal.h"

#include <algorithm>
#include <iterator>

using namespace wm;

namespace wm {
static TSize Screen() {
    // Makes sure the desktop window exists before its rectangle is read.
    EnsureInit();
    return G().Desktop->Rect.Size();
}

TRect WorkArea() {
    TSize s = Screen();
    // The work area is therefore always the whole screen.
    return Rect(0, 0, s.cx, s.cy); // no task bar on this desktop
}

// Sizes are fixed at 96 dpi. Screen-based values are computed on each call, and unknown indices
// return 0.
int Metric(int i) {
    switch (i) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return Screen().cx;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return Screen().cy;
    // On a 1080-pixel-high screen this is 1080 - 23 = 1057.
    case SM_CYFULLSCREEN: return WorkArea().Height() - Metric(SM_CYCAPTION);
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CYSMCAPTION: return 19;
    case SM_CXSMSIZE: return 22;
    case SM_CYSMSIZE: return 18;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXMIN: case SM_CXMINTRACK: return 136;
    case SM_CYMIN: case SM_CYMINTRACK: return 39;
    // A screen 1920 wide gives 1920 + 8 + 12 = 1940.
    case SM_CXMAXTRACK: return Screen().cx + 2 * Metric(SM_CXFRAME) + 12;
    case SM_CYMAXTRACK: return Screen().cy + 2 * Metric(SM_CYFRAME) + 12;
    // A maximized window's frame hangs one frame width past each side of the work area: 1920 + 8 =
    // 1928.
    case SM_CXMAXIMIZED: return WorkArea().Width() + 2 * Metric(SM_CXFRAME);
    case SM_CYMAXIMIZED: return WorkArea().Height() + 2 * Metric(SM_CYFRAME);
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMINSPACING: case SM_CXMINIMIZED: return 160;
    case SM_CYMINSPACING: case SM_CYMINIMIZED: return 28;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_ARRANGE: return 8;
    case SM_NETWORK: return 3;
    }
    return 0;
}

// The user-interface font of the platform: 9 points at 96 dpi.
LOGFONTW UIFont() {
    LOGFONTW lf{};
    // A negative height means character height: 9 pt × 96 / 72 = 12 pixels.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const Char face[] = u"Segoe UI";
    // The array's terminating zero is copied too.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return lf;
}
} // namespace wm

int GetSystemMetrics(int i) { return Metric(i); }

BOOL SystemParametersInfo(UINT action, UINT, LPVOID pv, UINT) {
    // A null pv fails for every action, including unknown ones. The unnamed parameters are
    // ignored.
    if (!pv) return FALSE;
    auto setBool = [&](BOOL v) {
        *static_cast<BOOL*>(pv) = v;
        return TRUE;
    };
    auto setUint = [&](UINT v) {
        *static_cast<UINT*>(pv) = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA: *static_cast<RECT*>(pv) = WorkArea(); return TRUE;
    case SPI_GETFONTSMOOTHING: return setBool(TRUE);
    case SPI_GETFONTSMOOTHINGTYPE: return setUint(FE_FONTSMOOTHINGSTANDARD);
    case SPI_GETFONTSMOOTHINGCONTRAST: return setUint(1400);
    case SPI_GETCARETWIDTH: return setUint(1);
    case SPI_GETWHEELSCROLLLINES: return setUint(3);
    case SPI_GETBORDER: return setUint(1);
    case SPI_GETKEYBOARDSPEED: return setUint(31);
    case SPI_GETKEYBOARDDELAY: return setUint(1);
    case SPI_GETMOUSEHOVERWIDTH: case SPI_GETMOUSEHOVERHEIGHT: return setUint(4);
    case SPI_GETMOUSEHOVERTIME: return setUint(400);
    case SPI_GETMENUSHOWDELAY: return setUint(400);
    case SPI_GETFOCUSBORDERWIDTH: case SPI_GETFOCUSBORDERHEIGHT: return setUint(1);
    case SPI_GETDRAGFULLWINDOWS: case SPI_GETHOTTRACKING: case SPI_GETGRADIENTCAPTIONS: case SPI_GETUIEFFECTS:
        return setBool(TRUE);
    case SPI_GETKEYBOARDCUES: case SPI_GETMENUANIMATION: case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING: case SPI_GETMENUFADE: case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION: case SPI_GETTOOLTIPFADE: case SPI_GETCURSORSHADOW: case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW: case SPI_GETSCREENSAVEACTIVE:
        return setBool(FALSE);
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSW*>(pv);
        // Only the exact structure size is accepted.
        if (m->cbSize != sizeof(NONCLIENTMETRICSW)) return FALSE;
        m->iBorderWidth = 1;
        m->iScrollWidth = Metric(SM_CXVSCROLL);
        m->iScrollHeight = Metric(SM_CYHSCROLL);
        m->iCaptionWidth = Metric(SM_CXSIZE);
        m->iCaptionHeight = Metric(SM_CYSIZE);
        m->iSmCaptionWidth = Metric(SM_CXSMSIZE);
        m->iSmCaptionHeight = Metric(SM_CYSMSIZE);
        m->iMenuWidth = Metric(SM_CXMENUSIZE);
        m->iMenuHeight = Metric(SM_CYMENUSIZE);
        m->iPaddedBorderWidth = 0;
        m->lfCaptionFont = m->lfSmCaptionFont = m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = UIFont();
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: *static_cast<LOGFONTW*>(pv) = UIFont(); return TRUE;
    case SPI_GETHIGHCONTRAST: {
        // Only these two fields are written.
        auto* hc = static_cast<HIGHCONTRASTW*>(pv);
        hc->dwFlags = 0;
        hc->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    }
    return FALSE;
}

BOOL MessageBeep(UINT type) {
    const TWinBackend* b = G().Backend;
    // Returns TRUE even when the backend has no beep.
    if (b && b->Beep) b->Beep(type);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Monitors.
namespace {
// The only monitor handle. GetMonitorInfo accepts no other.
HMONITOR ThePrimaryMonitor() { return reinterpret_cast<HMONITOR>(std::uintptr_t(0x10001)); }

HMONITOR MonitorFor(const TRect& r, DWORD flags) {
    TRect screen(0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN)), i;
    // A point arrives as an empty rectangle, so it matches when its corner lies on the screen. Any
    // flag other than MONITOR_DEFAULTTONULL still yields the primary monitor.
    if (IntersectRect(i, r, screen) || (r.IsEmpty() && screen.Contains(r.TopLeft())) || flags != MONITOR_DEFAULTTONULL)
        return ThePrimaryMonitor();
    return nullptr;
}
} // namespace

HMONITOR MonitorFromWindow(HWND h, DWORD flags) {
    RECT r;
    // A window without a rectangle is treated like a point off every monitor.
    if (!GetWindowRect(h, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : ThePrimaryMonitor();
    return MonitorFor(r, flags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return MonitorFor(Rect(pt.X, pt.Y, pt.X, pt.Y), flags); }

HMONITOR MonitorFromRect(const RECT* r, DWORD flags) {
    return r ? MonitorFor(*r, flags) : (flags == MONITOR_DEFAULTTONULL ? nullptr : ThePrimaryMonitor());
}

BOOL GetMonitorInfo(HMONITOR m, MONITORINFO* mi) {
    if (m != ThePrimaryMonitor() || !mi || mi->cbSize < sizeof(MONITORINFO)) return FALSE;
    mi->rcMonitor = Rect(0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN));
    mi->rcWork = WorkArea();
    mi->dwFlags = MONITORINFOF_PRIMARY;
    // The device name is filled in only when cbSize covers the extended structure.
    if (mi->cbSize >= sizeof(MONITORINFOEXW)) {
        const Char name[] = u"\\\\.\\DISPLAY1";
        std::copy(std::begin(name), std::end(name), static_cast<MONITORINFOEXW*>(mi)->szDevice);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC fn, LPARAM data) {
    if (!fn) return FALSE;
    RECT r = Rect(0, 0, Metric(SM_CXSCREEN), Metric(SM_CYSCREEN));
    // A clip that misses the screen still succeeds, with no callback call. Otherwise the callback
    // receives the clipped rectangle, and its result is ignored.
    if (clip && !IntersectRect(r, r, *clip)) return TRUE;
    fn(ThePrimaryMonitor(), nullptr, &r, data);
    return TRUE;
}

// Every valid window reports as Unicode.
BOOL IsWindowUnicode(HWND h) { return IsWindow(h); }
