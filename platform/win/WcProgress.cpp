// The progress bar: a sunken well filled from the low end (left, or bottom when vertical) in
// proportion to the position; segmented blocks unless PBS_SMOOTH. The error and paused states
// change the bar's colour.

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
};

TProgressState* StateOf(HWND h) { return reinterpret_cast<TProgressState*>(GetWindowLongPtr(h, 0)); }

int Clamp(const TProgressState& s, int v) { return std::clamp(v, std::min(s.Low, s.High), std::max(s.Low, s.High)); }

LRESULT SetPos(HWND h, TProgressState& s, int v) {
    int old = s.Pos;
    s.Pos = Clamp(s, v);
    if (s.Pos != old) InvalidateRect(h, nullptr, FALSE);
    return old;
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
    rc.Inflate(-1, -1);
    bool vertical = (style & PBS_VERTICAL) != 0;
    double range = double(s->High) - double(s->Low);
    double frac = range > 0 ? (double(s->Pos) - s->Low) / range : 0.0;
    int extent = vertical ? rc.Height() : rc.Width();
    int filled = int(frac * extent + 0.5);
    COLORREF colour = s->Bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->Bar;
    if (s->State == PBST_ERROR) colour = 0x000000D0; // red
    else if (s->State == PBST_PAUSED) colour = 0x0000C0D0; // amber
    HBRUSH bar = CreateSolidBrush(colour);
    if (style & PBS_SMOOTH) {
        RECT f = rc;
        if (vertical) f.Top = f.Bottom - filled;
        else f.Right = f.Left + filled;
        if (filled > 0) FillRect(dc, &f, bar);
    } else {
        // Blocks two thirds as long as the bar is thick, one pixel apart.
        int thick = vertical ? rc.Width() : rc.Height();
        int block = std::max(2, thick * 2 / 3);
        for (int at = 0; at < filled; at += block + 1) {
            int len = std::min(block, extent - at);
            RECT f = rc;
            if (vertical) {
                f.Bottom = rc.Bottom - at;
                f.Top = f.Bottom - len;
            } else {
                f.Left = rc.Left + at;
                f.Right = f.Left + len;
            }
            FillRect(dc, &f, bar);
        }
    }
    DeleteObject(bar);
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
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterProgressClass_() {
    WNDCLASSEXW wc{};
    if (GetClassInfoEx(nullptr, PROGRESS_CLASS, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &ProgressProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = PROGRESS_CLASS;
    RegisterClassEx(&wc);
}
