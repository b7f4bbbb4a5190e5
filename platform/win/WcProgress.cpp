// The progress bar: a sunken well filled from the low end (left, or bottom when vertical) in
// proportion to the position; segmented blocks unless PBS_SMOOTH. The error and paused states
// change the bar's colour. With PBS_MARQUEE the position is not shown: while PBM_SETMARQUEE has
// it running, a band runs from the low end to the high end on a timer and starts over.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>

namespace {

struct TProgressState {
    int Low = 0;
    int High = 100;
    int Pos = 0;
    int Step = 10;
    UINT State = UINT(PBST_NORMAL);
    COLORREF Bar = CLR_DEFAULT;
    COLORREF Back = CLR_DEFAULT;
    bool Marquee = false;
    int MarqueeAt = 0; // leading edge of the band along the bar
};

constexpr UINT_PTR kMarqueeTimer = 1;
constexpr UINT kDefaultMarqueeInterval = 30;

// The well inside the sunken edge and its one-pixel gap, and the length of a block.
struct TBarGeom {
    RECT Well;
    bool Vertical;
    int Extent;
    int Block;
};

TBarGeom Geometry(HWND h) {
    TBarGeom g{};
    GetClientRect(h, &g.Well);
    g.Well.Inflate(-2, -2);
    g.Vertical = (GetWindowLongPtr(h, GWL_STYLE) & PBS_VERTICAL) != 0;
    g.Extent = std::max(0, g.Vertical ? g.Well.Height() : g.Well.Width());
    // Blocks two thirds as long as the bar is thick, one pixel apart.
    g.Block = std::max(2, (g.Vertical ? g.Well.Width() : g.Well.Height()) * 2 / 3);
    return g;
}

// The marquee band: five blocks long, at least a fifth of the bar.
int BandLength(const TBarGeom& g) { return std::max(5 * (g.Block + 1), g.Extent / 5); }

TProgressState* StateOf(HWND h) { return reinterpret_cast<TProgressState*>(GetWindowLongPtr(h, 0)); }

int Clamp(const TProgressState& s, int v) { return std::clamp(v, std::min(s.Low, s.High), std::max(s.Low, s.High)); }

LRESULT SetPos(HWND h, TProgressState& s, int v) {
    int old = s.Pos;
    s.Pos = Clamp(s, v);
    if (s.Pos != old) InvalidateRect(h, nullptr, FALSE);
    return old;
}

// Fills [from, to) of the well, counted from its low end.
void FillSpan(HDC dc, const TBarGeom& g, int from, int to, HBRUSH bar) {
    from = std::max(from, 0);
    to = std::min(to, g.Extent);
    if (to <= from) return;
    RECT f = g.Well;
    if (g.Vertical) {
        f.Bottom = g.Well.Bottom - from;
        f.Top = g.Well.Bottom - to;
    } else {
        f.Left = g.Well.Left + from;
        f.Right = g.Well.Left + to;
    }
    FillRect(dc, &f, bar);
}

void Paint(HWND h, HDC dc) {
    TProgressState* s = StateOf(h);
    if (!s) return;
    DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    RECT rc;
    GetClientRect(h, &rc);
    DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    HBRUSH back = s->Back == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->Back);
    FillRect(dc, &rc, back);
    if (s->Back != CLR_DEFAULT) DeleteObject(back);
    TBarGeom g = Geometry(h);
    COLORREF colour = s->Bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->Bar;
    if (s->State == PBST_ERROR) colour = 0x000000D0; // red
    else if (s->State == PBST_PAUSED) colour = 0x0000C0D0; // amber
    HBRUSH bar = CreateSolidBrush(colour);
    int from = 0, to = 0;
    if (style & PBS_MARQUEE) {
        if (s->Marquee) {
            from = s->MarqueeAt - BandLength(g);
            to = s->MarqueeAt;
        }
    } else {
        double range = double(s->High) - double(s->Low);
        double frac = range > 0 ? (double(s->Pos) - s->Low) / range : 0.0;
        to = int(frac * g.Extent + 0.5);
    }
    if (style & PBS_SMOOTH) {
        FillSpan(dc, g, from, to, bar);
    } else {
        // Blocks stay on their grid, so a moving band steps a whole block at a time.
        for (int at = from; at < to; at += g.Block + 1) FillSpan(dc, g, at, std::min(at + g.Block, to), bar);
    }
    DeleteObject(bar);
}

void StepMarquee(HWND h, TProgressState& s) {
    TBarGeom g = Geometry(h);
    s.MarqueeAt += g.Block + 1;
    // Once the band has left the far end it comes in again at the near one.
    if (s.MarqueeAt - BandLength(g) >= g.Extent) s.MarqueeAt = 0;
    InvalidateRect(h, nullptr, FALSE);
}

LRESULT ProgressProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TProgressState* s = StateOf(h);
    LRESULT r;
    if (wc::StateLifetime<TProgressState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        LRESULT old = MAKELPARAM(WORD(s->Low), WORD(s->High));
        if (msg == PBM_SETRANGE) {
            s->Low = int(LOWORD(std::uintptr_t(l)));
            s->High = int(HIWORD(std::uintptr_t(l)));
        } else {
            s->Low = int(w);
            s->High = int(l);
        }
        s->Pos = Clamp(*s, s->Pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(l)) *r = {s->Low, s->High};
        return w ? s->Low : s->High;
    }
    case PBM_SETPOS: return SetPos(h, *s, int(w));
    case PBM_GETPOS: return s->Pos;
    case PBM_DELTAPOS: return SetPos(h, *s, s->Pos + int(w));
    case PBM_SETSTEP: {
        int old = s->Step;
        s->Step = int(w);
        return old;
    }
    case PBM_GETSTEP: return s->Step;
    case PBM_STEPIT: {
        // Stepping past the end wraps round to the start, so a busy loop keeps showing motion.
        int old = s->Pos;
        int next = s->Pos + s->Step;
        if (next > s->High) next = s->Low + (next - s->High);
        else if (next < s->Low) next = s->High - (s->Low - next);
        s->Pos = Clamp(*s, next);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = s->Bar;
        s->Bar = COLORREF(l);
        InvalidateRect(h, nullptr, FALSE);
        return LRESULT(old);
    }
    case PBM_GETBARCOLOR: return LRESULT(s->Bar);
    case PBM_SETBKCOLOR: {
        COLORREF old = s->Back;
        s->Back = COLORREF(l);
        InvalidateRect(h, nullptr, FALSE);
        return LRESULT(old);
    }
    case PBM_GETBKCOLOR: return LRESULT(s->Back);
    case PBM_SETSTATE: {
        if (w < PBST_NORMAL || w > PBST_PAUSED) return 0;
        UINT old = s->State;
        s->State = UINT(w);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETSTATE: return s->State;
    case PBM_SETMARQUEE:
        if (!(GetWindowLongPtr(h, GWL_STYLE) & PBS_MARQUEE)) return FALSE;
        s->Marquee = w != 0;
        if (s->Marquee) SetTimer(h, kMarqueeTimer, l > 0 ? UINT(l) : kDefaultMarqueeInterval, nullptr);
        else KillTimer(h, kMarqueeTimer);
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case WM_TIMER:
        if (w != kMarqueeTimer) return DefWindowProc(h, msg, w, l);
        if (s->Marquee) StepMarquee(h, *s);
        else KillTimer(h, kMarqueeTimer);
        return 0;
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterProgressClass_() {
    wc::RegisterSystemClass(PROGRESS_CLASS, &ProgressProc, CS_HREDRAW | CS_VREDRAW);
}
