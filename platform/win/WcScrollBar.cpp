// The SCROLLBAR class: arrows, track and thumb in the classic look. Clicks on the arrows and the
// track tell the parent SB_LINE*/SB_PAGE* and repeat while the button is held over the same
// part; dragging the thumb reports SB_THUMBTRACK and SB_THUMBPOSITION; every gesture ends with
// SB_ENDSCROLL. The parent moves the position (SBM_SETPOS / SetScrollInfo), as on the platform.
// With SBS_SIZEGRIP or SBS_SIZEBOX the bar is a size box instead: dragging it sizes the
// top-level window by its bottom-right corner.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>

namespace {

// Parts in the order they lie along the bar from its start; HitTest relies on that order, and
// spNone also means that no press is held.
enum TPart { spNone, spArrow1, spPage1, spThumb, spPage2, spArrow2 };

struct TScrollState {
    // Pos changes only through the SBM_* messages. TrackPos is the drag position reported to the
    // parent and returned for SIF_TRACKPOS while the thumb is held.
    int Min = 0, Max = 100, Page = 0, Pos = 0, TrackPos = 0;
    // ESB_* bits from SBM_ENABLE_ARROWS; a disabled arrow ignores presses and paints inactive.
    UINT Disabled = ESB_ENABLE_BOTH;
    TPart Held = spNone;  // the part pressed
    bool Inside = false;  // the pointer over the held part
    int GrabOffset = 0;   // pointer to thumb start while dragging
};

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: the first repeat of a held arrow or page waits 400, and later ones come every 50.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;

TScrollState* StateOf(HWND h) { return reinterpret_cast<TScrollState*>(GetWindowLongPtr(h, 0)); }
bool IsVert(HWND h) { return (GetWindowLongPtr(h, GWL_STYLE) & SBS_VERT) != 0; }

// Highest position at which a full page still fits: with Min 0, Max 99 and Page 10 it is 99 - 9 =
// 90. With Page 0 it is Max, and it never falls below Min.
int MaxPos(const TScrollState& s) { return std::max(s.Min, s.Max - std::max(s.Page - 1, 0)); }

// All lengths are in client pixels, measured along the bar unless noted.
struct TGeom {
    int Length, Thick;   // along and across the bar
    int Arrow;           // each arrow's length
    int TrackStart, TrackLen;
    int ThumbStart, ThumbLen; // ThumbLen 0: no thumb
};

// Arrow is at most half the length, so a short bar is split between its arrows with TrackLen 0.
// Worked example for a vertical bar 16 wide and 100 tall: Arrow 16, track from 16 with TrackLen
// 68. With Min 0, Max 99, Page 10 and Pos 45: range 100, the proportional length 68*10/100 = 6
// rises to the minimum 8, span 90, and ThumbStart = 16 + 60*45/90 = 46.
TGeom Geometry(HWND h, const TScrollState& s) {
    RECT rc;
    GetClientRect(h, &rc);
    bool v = IsVert(h);
    TGeom g{};
    g.Length = v ? rc.Height() : rc.Width();
    g.Thick = v ? rc.Width() : rc.Height();
    g.Arrow = std::min(g.Thick, g.Length / 2);
    g.TrackStart = g.Arrow;
    g.TrackLen = std::max(0, g.Length - 2 * g.Arrow);
    int range = s.Max - s.Min + 1;
    // There is no thumb when the range holds one value or fewer, when the page covers the whole
    // range, or when the window is disabled; callers read ThumbLen 0 as nothing to scroll.
    if (range <= 1 || s.Max <= s.Min || (s.Page > 0 && s.Page >= range) || !IsWindowEnabled(h)) return g;
    int minThumb = std::max(8, g.Thick / 2);
    // Int64 keeps TrackLen*Page from overflowing. Without a page the thumb is as long as the bar
    // is thick, and never shorter than minThumb.
    int len = s.Page > 0 ? std::max(minThumb, int(Int64(g.TrackLen) * s.Page / range)) : std::max(minThumb, g.Thick);
    // A thumb too long for the track is dropped, not shrunk.
    if (len > g.TrackLen) return g;
    int span = MaxPos(s) - s.Min;
    g.ThumbLen = len;
    g.ThumbStart = g.TrackStart + (span > 0 ? int(Int64(g.TrackLen - len) * (s.Pos - s.Min) / span) : 0);
    return g;
}

// Arrows are tested before the thumb, so they still hit when there is no thumb, and the track then
// answers spNone. Only the coordinate along the bar is checked.
TPart HitTest(HWND h, const TScrollState& s, TPoint p) {
    TGeom g = Geometry(h, s);
    int at = IsVert(h) ? p.Y : p.X;
    if (at < 0 || at >= g.Length) return spNone;
    if (at < g.Arrow) return spArrow1;
    if (at >= g.Length - g.Arrow) return spArrow2;
    if (g.ThumbLen == 0) return spNone;
    if (at < g.ThumbStart) return spPage1;
    if (at < g.ThumbStart + g.ThumbLen) return spThumb;
    return spPage2;
}

// The position travels in the high word cut to 16 bits, so 70000 arrives as 4464. SendMessage is
// synchronous, so the parent can set the position before this returns.
void Notify(HWND h, WORD code, int pos = 0) {
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, IsVert(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), reinterpret_cast<LPARAM>(h));
}

// The thumb and spNone fall to SB_ENDSCROLL, which StepHeld never sends because it skips both.
WORD CodeOf(TPart p) {
    switch (p) {
    case spArrow1: return SB_LINEUP;
    case spArrow2: return SB_LINEDOWN;
    case spPage1: return SB_PAGEUP;
    case spPage2: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

RECT PartRect(HWND h, int from, int len) {
    RECT rc;
    GetClientRect(h, &rc);
    if (IsVert(h)) return RECT(rc.Left, from, rc.Right, from + len);
    return RECT(from, rc.Top, from + len, rc.Bottom);
}

// A size box only fills with the face colour, plus the grip glyph for SBS_SIZEGRIP. A normal bar
// paints the arrows, the track and the darkened pressed page area, and paints the thumb last so it
// stays on top.
void Paint(HWND h, HDC dc) {
    TScrollState* s = StateOf(h);
    if (!s) return;
    RECT rc;
    GetClientRect(h, &rc);
    DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    if (style & (SBS_SIZEGRIP | SBS_SIZEBOX)) {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        if (style & SBS_SIZEGRIP) DrawFrameControl(dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        return;
    }
    bool v = IsVert(h);
    bool enabled = IsWindowEnabled(h) != 0;
    TGeom g = Geometry(h, *s);
    HWND parent = GetParent(h);
    // A brush returned by the parent stays the parent's and is not deleted here.
    HBRUSH track = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(h)))
                          : nullptr;
    HBRUSH own = nullptr;
    if (!track) {
        // The classic track is a fine dither of highlight and face; its average reads the same.
        COLORREF a = GetSysColor(COLOR_BTNHIGHLIGHT), b = GetSysColor(COLOR_BTNFACE);
        // Averages each 8-bit channel separately, so sums never carry into the next byte: 255 and
        // 192 give 223.
        auto mix = [&](int shift) { return ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift; };
        own = CreateSolidBrush(COLORREF(mix(0) | mix(8) | mix(16)));
        track = own;
    }
    RECT a1 = PartRect(h, 0, g.Arrow), a2 = PartRect(h, g.Length - g.Arrow, g.Arrow);
    auto arrowState = [&](TPart part, UINT disableBit) {
        UINT st = 0;
        // An arrow looks inactive when the window is disabled, when SBM_ENABLE_ARROWS disabled it,
        // or when there is no thumb.
        if (!enabled || (s->Disabled & disableBit) || g.ThumbLen == 0) st |= DFCS_INACTIVE;
        // Drawn pressed only while the pointer stays over it; moving off pops it up without ending
        // the gesture.
        if (s->Held == part && s->Inside) st |= DFCS_PUSHED | DFCS_FLAT;
        return st;
    };
    DrawFrameControl(dc, &a1, DFC_SCROLL, (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | arrowState(spArrow1, ESB_DISABLE_LTUP));
    DrawFrameControl(dc, &a2, DFC_SCROLL, (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | arrowState(spArrow2, ESB_DISABLE_RTDN));
    RECT tr = PartRect(h, g.TrackStart, g.TrackLen);
    FillRect(dc, &tr, track);
    if (g.ThumbLen > 0) {
        // The pressed page area darkens while it repeats.
        if ((s->Held == spPage1 || s->Held == spPage2) && s->Inside) {
            RECT pr = s->Held == spPage1 ? PartRect(h, g.TrackStart, g.ThumbStart - g.TrackStart)
                                         : PartRect(h, g.ThumbStart + g.ThumbLen,
                                                    g.TrackStart + g.TrackLen - g.ThumbStart - g.ThumbLen);
            FillRect(dc, &pr, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
        RECT th = PartRect(h, g.ThumbStart, g.ThumbLen);
        FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
    }
    if (own) DeleteObject(own);
}

// No erase is needed: WM_ERASEBKGND is swallowed and Paint covers the whole client area.
void Redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// Clamps into Min..MaxPos and returns the previous position, repainting only when asked and moved.
// With Min 0, Max 99 and Page 10, asking for 120 stores 90.
int SetPos(HWND h, TScrollState& s, int pos, bool redraw) {
    int old = s.Pos;
    s.Pos = std::clamp(pos, s.Min, MaxPos(s));
    if (redraw && s.Pos != old) Redraw(h);
    return old;
}

// Called on each repeat tick. The thumb never repeats, and a part the pointer has left stays
// silent until the pointer returns.
void StepHeld(HWND h, TScrollState& s) {
    if (s.Held != spNone && s.Held != spThumb && s.Inside) {
        // A page click stops once the thumb reaches the pointer.
        Notify(h, CodeOf(s.Held));
    }
}

LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TScrollState* s = StateOf(h);
    LRESULT r;
    // StateLifetime sees every message first. s was read before that call and may be null, in
    // which case messages go to DefWindowProc.
    if (wc::StateLifetime<TScrollState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    case WM_NCHITTEST:
        // A size box reports itself as the bottom-right sizing border, so a press on it arrives as
        // WM_NCLBUTTONDOWN with HTBOTTOMRIGHT.
        if (GetWindowLongPtr(h, GWL_STYLE) & (SBS_SIZEGRIP | SBS_SIZEBOX)) return HTBOTTOMRIGHT;
        return DefWindowProc(h, msg, w, l);
    case WM_NCLBUTTONDOWN:
        // The grip sizes the window it sits in, as that window's own corner would: only a sizable one.
        if ((GetWindowLongPtr(h, GWL_STYLE) & (SBS_SIZEGRIP | SBS_SIZEBOX)) && w == WPARAM(HTBOTTOMRIGHT)) {
            // A grip never sizes itself as a root window. SC_SIZE + WMSZ_BOTTOMRIGHT starts the
            // system sizing loop from that corner, passing the press point on in lParam.
            HWND top = GetAncestor(h, GA_ROOT);
            if (top && top != h && (GetWindowLongPtr(top, GWL_STYLE) & WS_THICKFRAME))
                SendMessage(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, l);
            // Returns 0 even when the root cannot be sized, so a press on the grip does nothing
            // else.
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case WM_ENABLE: Redraw(h); return 0;
    // Keeps arrow keys coming to WM_KEYDOWN inside a dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // Because of CS_DBLCLKS, a fast second click arrives as WM_LBUTTONDBLCLK and starts a gesture
    // like any press.
    case WM_LBUTTONDBLCLK: {
        if (GetWindowLongPtr(h, GWL_STYLE) & (SBS_SIZEGRIP | SBS_SIZEBOX)) return 0;
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        TPart part = HitTest(h, *s, p);
        if (part == spNone) return 0;
        // Only arrows honour the disabled bits; the page areas and the thumb still take presses.
        if ((part == spArrow1 && (s->Disabled & ESB_DISABLE_LTUP)) || (part == spArrow2 && (s->Disabled & ESB_DISABLE_RTDN)))
            return 0;
        if (GetWindowLongPtr(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
        s->Held = part;
        s->Inside = true;
        // Capture keeps moves and the release coming while the pointer is outside the bar.
        SetCapture(h);
        if (part == spThumb) {
            TGeom g = Geometry(h, *s);
            // Offset of the press inside the thumb, so a drag keeps that point under the pointer
            // instead of snapping the thumb's start to it.
            s->GrabOffset = (IsVert(h) ? p.Y : p.X) - g.ThumbStart;
            s->TrackPos = s->Pos;
        } else {
            // The first step goes out at once; the timer adds repeats after the first delay.
            Notify(h, CodeOf(part));
            SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
        }
        Redraw(h);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (s->Held == spNone) return 0;
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (s->Held == spThumb) {
            TGeom g = Geometry(h, *s);
            int span = MaxPos(*s) - s->Min;
            int room = g.TrackLen - g.ThumbLen;
            int at = (IsVert(h) ? p.Y : p.X) - s->GrabOffset - g.TrackStart;
            // Inverse of Geometry's mapping, rounded to nearest. Continuing the example
            // (TrackStart 16, room 60, span 90) with GrabOffset 3 and the pointer at 49: at = 30,
            // so pos = (2700 + 30)/60 = 45. The clamp keeps pos inside Min..MaxPos however far the
            // pointer goes.
            int pos = room > 0 ? s->Min + int((Int64(std::clamp(at, 0, room)) * span + room / 2) / room) : s->Min;
            if (pos != s->TrackPos) {
                s->TrackPos = pos;
                Notify(h, SB_THUMBTRACK, pos);
            }
            return 0;
        }
        // Arrows and pages only track whether the pointer is still over the pressed part.
        bool inside = HitTest(h, *s, p) == s->Held;
        if (inside != s->Inside) {
            s->Inside = inside;
            Redraw(h);
        }
        return 0;
    }
    case WM_TIMER:
        if (w == kRepeatTimer) {
            // A tick arriving after the gesture ended kills the timer.
            if (s->Held == spNone) {
                KillTimer(h, kRepeatTimer);
                return 0;
            }
            // Re-arming the same id replaces the first delay with the repeat interval.
            SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
            // The thumb may have moved under the pointer: a page repeat re-checks the part.
            POINT cur{};
            GetCursorPos(&cur);
            ScreenToClient(h, &cur);
            s->Inside = HitTest(h, *s, cur) == s->Held;
            StepHeld(h, *s);
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        // Held is cleared first because ReleaseCapture sends WM_CAPTURECHANGED here, and that
        // message then returns at the top instead of ending the gesture twice.
        if (s->Held == spNone) return 0;
        TPart held = s->Held;
        s->Held = spNone;
        KillTimer(h, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
        // The drag's last position goes out before SB_ENDSCROLL; Pos itself stays as it is until
        // the parent sets it.
        if (held == spThumb) Notify(h, SB_THUMBPOSITION, s->TrackPos);
        Notify(h, SB_ENDSCROLL);
        Redraw(h);
        return 0;
    }
    case WM_KEYDOWN: {
        bool v = IsVert(h);
        // 0xFFFF marks keys with no code; arrow keys across the bar and unlisted keys go to
        // DefWindowProc. Each mapped key sends its code and then SB_ENDSCROLL.
        WORD code = 0xFFFF;
        switch (w) {
        case VK_UP: if (v) code = SB_LINEUP; break;
        case VK_DOWN: if (v) code = SB_LINEDOWN; break;
        case VK_LEFT: if (!v) code = SB_LINELEFT; break;
        case VK_RIGHT: if (!v) code = SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code == 0xFFFF) return DefWindowProc(h, msg, w, l);
        Notify(h, code);
        Notify(h, SB_ENDSCROLL);
        return 0;
    }
    // A nonzero lParam asks for a repaint; the previous position is returned.
    case SBM_SETPOS: return SetPos(h, *s, int(w), l != 0);
    case SBM_GETPOS: return s->Pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        s->Min = int(w);
        s->Max = int(l);
        // Re-clamps the position into the new range without repainting and returns the old
        // position.
        int old = SetPos(h, *s, s->Pos, false);
        if (msg == SBM_SETRANGEREDRAW) Redraw(h);
        return old;
    }
    case SBM_GETRANGE:
        // Either pointer may be null; only the ones given are filled.
        if (auto* p = reinterpret_cast<int*>(w)) *p = s->Min;
        if (auto* p = reinterpret_cast<int*>(l)) *p = s->Max;
        return 0;
    case SBM_ENABLE_ARROWS:
        // Replaces the whole mask, so ESB_ENABLE_BOTH re-enables both arrows.
        s->Disabled = UINT(w);
        Redraw(h);
        return TRUE;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(l);
        if (!si) return s->Pos;
        if (si->fMask & SIF_RANGE) {
            s->Min = si->nMin;
            // A Max below nMin is raised to nMin, so the range always holds at least one value:
            // nMin 10 with nMax 5 gives 10..10.
            s->Max = std::max(si->nMin, si->nMax);
        }
        // The page is held within 0..range: with range 100, a page of 150 becomes 100, which hides
        // the thumb in Geometry.
        if (si->fMask & SIF_PAGE) s->Page = std::clamp(int(si->nPage), 0, s->Max - s->Min + 1);
        if (si->fMask & SIF_POS) s->Pos = si->nPos;
        // Clamped again even when only the range or the page changed, since MaxPos depends on
        // both.
        s->Pos = std::clamp(s->Pos, s->Min, MaxPos(*s));
        // wParam is the redraw flag; the clamped position is returned.
        if (w) Redraw(h);
        return s->Pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(l);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = s->Min;
            si->nMax = s->Max;
        }
        if (si->fMask & SIF_PAGE) si->nPage = UINT(s->Page);
        if (si->fMask & SIF_POS) si->nPos = s->Pos;
        if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->Held == spThumb ? s->TrackPos : s->Pos;
        return TRUE;
    }
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterScrollBarClass_() {
    // CS_HREDRAW and CS_VREDRAW repaint on each resize, since the geometry depends on the client
    // size.
    wc::RegisterSystemClass(WC_SCROLLBAR, &ScrollBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC);
}
