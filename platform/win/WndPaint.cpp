// Painting: update regions, WM_PAINT, device contexts over the top-level back buffers,
// scrolling and presenting to the backend.

#include "WndInternal.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

using namespace wm;

// ---------------------------------------------------------------------------------------------
// Regions.
namespace wm {
// Folds every rectangle into b with UnionRect, starting from a default TRect, so a region with no
// rectangles returns that default rectangle.
TRect TRegion::Bounds() const {
    TRect b;
    for (auto& r : Rects) UnionRect(b, b, r);
    return b;
}

// Each rectangle that overlaps s is split into at most four pieces that do not overlap: full-width
// bands above and below the overlap, then left and right slivers limited to the overlap's rows.
// For example, r=(0,0,10,10) minus s=(3,3,6,6) leaves (0,0,10,3), (0,6,10,10), (0,3,3,6) and
// (6,3,10,6).
void TRegion::Subtract(const TRect& s) {
    if (s.IsEmpty()) return;
    std::vector<TRect> out;
    out.reserve(Rects.size() + 4);
    for (auto& r : Rects) {
        TRect i;
        if (!IntersectRect(i, r, s)) {
            out.push_back(r);
            continue;
        }
        if (r.Top < i.Top) out.emplace_back(r.Left, r.Top, r.Right, i.Top);
        if (i.Bottom < r.Bottom) out.emplace_back(r.Left, i.Bottom, r.Right, r.Bottom);
        if (r.Left < i.Left) out.emplace_back(r.Left, i.Top, i.Left, i.Bottom);
        if (i.Right < r.Right) out.emplace_back(i.Right, i.Top, r.Right, i.Bottom);
    }
    Rects.swap(out);
}

// Keeps the list disjoint: the new rectangle is first cut by every existing rectangle, and only
// what remains is appended, so adding the same rectangle twice adds nothing the second time. Once
// the list passes 64 entries it collapses to its bounds, which can cover pixels that were never
// added.
void TRegion::Add(const TRect& a) {
    if (a.IsEmpty()) return;
    TRegion piece;
    piece.Rects.push_back(a);
    for (auto& r : Rects) piece.Subtract(r);
    for (auto& r : piece.Rects) Rects.push_back(r);
    // Keep lists short: a region that grows piecemeal collapses to its bounds.
    if (Rects.size() > 64) {
        TRect b = Bounds();
        Rects.assign(1, b);
    }
}

// Clips each rectangle to c and drops those that miss it; pieces are not merged afterwards.
void TRegion::Intersect(const TRect& c) {
    std::vector<TRect> out;
    for (auto& r : Rects) {
        TRect i;
        if (IntersectRect(i, r, c)) out.push_back(i);
    }
    Rects.swap(out);
}

// Pairwise intersection of both lists, costing size times size; if both lists are disjoint, the
// pieces it produces are disjoint too.
void TRegion::Intersect(const TRegion& o) {
    std::vector<TRect> out;
    for (auto& r : Rects)
        for (auto& c : o.Rects) {
            TRect i;
            if (IntersectRect(i, r, c)) out.push_back(i);
        }
    Rects.swap(out);
}

void TRegion::Offset(int dx, int dy) {
    for (auto& r : Rects) r.Offset(dx, dy);
}

bool TRegion::Contains(const TPoint& p) const {
    for (auto& r : Rects)
        if (r.Contains(p)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Device contexts.
namespace {
// One entry per DC made in this file. It holds the owning window handle, the top-level window
// whose back buffer the DC draws into, and the clip bounds. Builds without GDI also keep the
// origin and the full clip, because there is no real DC to hold them.
struct TDCInfo {
    HWND Wnd;
    TWnd* Top;
    TRect Bounds; // buffer coordinates reached by the DC
#if !QOZ_WM_GDI
    TPoint Origin;
    TRegion Clip;
#endif
};
// Function-local static registry created on first use; FreeDC, ReleaseDC, EndPaint, WindowFromDC,
// ScrollDC and EraseBackground all find their DC through it.
std::unordered_map<HDC, TDCInfo>& DCs() {
    static std::unordered_map<HDC, TDCInfo> m;
    return m;
}

#if QOZ_WM_GDI
// ORs each rectangle into a region that starts empty; the caller owns the returned HRGN and must
// DeleteObject it, as every caller here does.
HRGN ToHRGN(const TRegion& r) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (auto& x : r.Rects) {
        HRGN part = CreateRectRgn(x.Left, x.Top, x.Right, x.Bottom);
        CombineRgn(rgn, rgn, part, RGN_OR);
        DeleteObject(part);
    }
    return rgn;
}
#else
// Heap object whose address serves as the HDC value in builds without GDI.
struct TPlainDC {
    int Magic = 0x57444321;
};
#endif
} // namespace

// Clip and origin are in the top-level buffer's coordinates, and the bool parameter is ignored. In
// GDI builds the function returns null when the top-level has no buffer or surface. The recorded
// Bounds is the clip's bounding box, which ReleaseDC and EndPaint later mark dirty.
HDC MakeDC(TWnd* w, bool, const TRegion& clip, TPoint origin) {
    TWnd* top = TopLevelOf(w);
    HDC dc;
#if QOZ_WM_GDI
    if (!top->Buffer || !top->Buffer->Surface) return nullptr;
    HRGN rgn = ToHRGN(clip);
    dc = GdiCreateSurfaceDC(top->Buffer->Surface, origin, rgn);
    DeleteObject(rgn);
    if (!dc) return nullptr;
    DCs()[dc] = TDCInfo{w->Handle, top, clip.Bounds()};
#else
    dc = reinterpret_cast<HDC>(new TPlainDC);
    DCs()[dc] = TDCInfo{w->Handle, top, clip.Bounds(), origin, clip};
#endif
    return dc;
}

// Unknown handles are ignored, so a second free of the same DC does nothing; the registry entry is
// erased before the handle is destroyed.
void FreeDC(HDC dc) {
    auto it = DCs().find(dc);
    if (it == DCs().end()) return;
    DCs().erase(it);
#if QOZ_WM_GDI
    GdiDeleteSurfaceDC(dc);
#else
    delete reinterpret_cast<TPlainDC*>(dc);
#endif
}

// Clips r to the buffer and grows the buffer's single Dirty rectangle. For example, with a 100x50
// buffer, r=(90,40,120,60) adds (90,40,100,50).
void MarkDirty(TWnd* top, const TRect& r) {
    if (!top || !top->Buffer) return;
    TRect c;
    if (IntersectRect(c, r, Rect(0, 0, top->Buffer->Width, top->Buffer->Height)))
        UnionRect(top->Buffer->Dirty, top->Buffer->Dirty, c);
}

// Walks the top-level windows (the desktop's children). Dirty is reset even when no backend
// Present exists, so those changes are never presented. Hidden windows keep their dirty rectangle
// until they are shown.
void PresentAll() {
    TState& g = G();
    if (!g.Desktop) return;
    for (TWnd* t : g.Desktop->Children) {
        TBackBuffer* b = t->Buffer.get();
        if (!b || b->Dirty.IsEmpty() || !(t->Style & WS_VISIBLE)) continue;
        if (b->Backend && g.Backend && g.Backend->Present && b->Bits())
            g.Backend->Present(b->Backend, b->Bits(), b->Stride(), b->Width, b->Height, b->Dirty);
        b->Dirty = TRect();
    }
}

// Returns the COLORREF with its low and high bytes swapped: COLORREF 0x000000FF becomes
// 0x00FF0000. In builds without GDI the colour comes from the 31-entry table, and any index
// outside 0..30 gives 0.
std::uint32_t SysColorRGB(int index) {
#if QOZ_WM_GDI
    COLORREF c = GetSysColor(index);
#else
    static const COLORREF table[31] = {
        0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF,
        0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x000000,
        0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6,
        0xC0C0C0, 0xC8D0D4, 0x6A240A, 0xC8D0D4};
    COLORREF c = (index >= 0 && index < 31) ? table[index] : 0;
#endif
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Works in buffer coordinates. Stride is in bytes, so dividing by 4 gives a row length in 32-bit
// pixels. Each clip rectangle is cut to r and to the buffer before filling, and every filled piece
// is marked dirty.
void FillBuffer(TWnd* top, const TRegion& clip, const TRect& r, std::uint32_t color) {
    if (!top || !top->Buffer) return;
    TBackBuffer& b = *top->Buffer;
    std::uint32_t* bits = b.Bits();
    if (!bits) return;
    int stride = b.Stride() / 4;
    for (auto& c : clip.Rects) {
        TRect i;
        if (!IntersectRect(i, c, r) || !IntersectRect(i, i, Rect(0, 0, b.Width, b.Height))) continue;
        for (int y = i.Top; y < i.Bottom; ++y) std::fill_n(bits + std::size_t(y) * stride + i.Left, i.Width(), color);
        MarkDirty(top, i);
    }
}

// Fills the whole client area, limited by the DC's clip. In builds without GDI a brush value from
// 1 to 31 selects system colour value minus 1, so brush 6 gives SysColorRGB(5). Any other value,
// null included, gives white. An unregistered DC erases nothing.
void EraseBackground(TWnd* w, HDC dc) {
    HBRUSH br = w->Class->Background;
    TRect rc(0, 0, w->Client.Width(), w->Client.Height());
#if QOZ_WM_GDI
    FillRect(dc, &rc, br);
#else
    auto it = DCs().find(dc);
    if (it == DCs().end()) return;
    std::uintptr_t v = std::uintptr_t(br);
    std::uint32_t color = v > 0 && v <= 31 ? SysColorRGB(int(v) - 1) : 0xFFFFFF;
    rc.Offset(it->second.Origin.X, it->second.Origin.Y);
    FillBuffer(it->second.Top, it->second.Clip, rc, color);
#endif
}

// ---------------------------------------------------------------------------------------------
// Update regions.
void InvalidateInternal(TWnd* w, const TRegion* rgn, UINT flags) {
    // Regions are in w's client coordinates. A window with no parent, or with a hidden window in
    // its chain, is left unchanged.
    TState& g = G();
    if (!w || !w->Parent || !IsVisibleChain(w)) return;
    TRect client(0, 0, w->Client.Width(), w->Client.Height());
    TRegion r = rgn ? *rgn : TRegion(client);
    TRegion full = r; // before clipping to the client area: children may sit under it
    r.Intersect(client);
    // When both flags are set, RDW_INVALIDATE wins and RDW_VALIDATE is ignored.
    if (flags & RDW_INVALIDATE) {
        if (!r.Empty()) {
            w->Update.Add(r);
            if (flags & RDW_ERASE) w->Erase = true;
            g.MaybePaint = true;
        }
        // NCPaint is set only when the client rectangle differs from the window's own extent, that
        // is, when there is a frame to paint.
        if ((flags & RDW_FRAME) && w->Client != Rect(0, 0, w->Rect.Width(), w->Rect.Height())) {
            w->NCPaint = true;
            g.MaybePaint = true;
        }
        if (flags & RDW_INTERNALPAINT) {
            w->InternalPaint = true;
            g.MaybePaint = true;
        }
    } else if (flags & RDW_VALIDATE) {
        // With a region only that part is validated; with none the whole update region is cleared.
        if (rgn)
            w->Update.Subtract(r);
        else
            w->Update.Clear();
        if (w->Update.Empty()) w->Erase = false;
        // The frame is validated only for a whole-window validate that asks for RDW_FRAME and does
        // not set RDW_NOFRAME.
        if ((flags & RDW_NOFRAME) == 0 && !rgn && (flags & RDW_FRAME)) w->NCPaint = false;
        if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
    }
    if (flags & RDW_NOERASE) w->Erase = false;
    // Children are visited when RDW_ALLCHILDREN is set, or when RDW_NOCHILDREN is absent and w
    // lacks WS_CLIPCHILDREN.
    bool kids = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->Style & WS_CLIPCHILDREN));
    if (!kids) return;
    for (TWnd* c : w->Children) {
        if (!(c->Style & WS_VISIBLE)) continue;
        // c->Rect is in w's client coordinates and c->Client is relative to c's window rectangle.
        // For example, with Rect.Left=10, Rect.Top=20 and a 2-pixel client inset, point (15,25)
        // maps to (3,3) in c's client area.
        TRegion cr = full;
        cr.Intersect(client);
        cr.Intersect(c->Rect);
        if (cr.Empty()) continue;
        TRegion inner = cr;
        inner.Offset(-c->Rect.Left - c->Client.Left, -c->Rect.Top - c->Client.Top);
        TRegion clientPart = inner;
        clientPart.Intersect(Rect(0, 0, c->Client.Width(), c->Client.Height()));
        TRegion ncPart = inner;
        // Any part that lands in the child's frame gives the child RDW_FRAME; the recursion
        // receives inner, and its own client clipping handles the rest.
        ncPart.Subtract(Rect(0, 0, c->Client.Width(), c->Client.Height()));
        UINT f = flags & ~RDW_FRAME;
        if (!ncPart.Empty() || (flags & RDW_FRAME)) f |= RDW_FRAME;
        InvalidateInternal(c, &inner, f);
    }
}

// Clears all pending paint state and frees every DC that belongs to w or draws into w's buffer.
// The iterator is advanced before FreeDC because FreeDC erases the current entry.
void ForgetWindowPaint(TWnd* w) {
    w->Update.Clear();
    w->Erase = w->NCPaint = w->InternalPaint = false;
    for (auto it = DCs().begin(); it != DCs().end();) {
        if (it->second.Wnd == w->Handle || it->second.Top == w) {
            HDC dc = it->first;
            ++it;
            FreeDC(dc);
        } else
            ++it;
    }
}

// A pending erase alone does not count as needing paint.
static bool NeedsPaint(TWnd* w) { return !w->Update.Empty() || w->InternalPaint || w->NCPaint; }

// Depth-first in child-list order, parent before children; a hidden window hides its whole
// subtree.
static TWnd* FindPaintIn(TWnd* w) {
    if (!(w->Style & WS_VISIBLE)) return nullptr;
    if (NeedsPaint(w)) return w;
    for (TWnd* c : w->Children)
        if (TWnd* f = FindPaintIn(c)) return f;
    return nullptr;
}

// MaybePaint is only a hint. It is cleared only after a full unfiltered scan finds nothing, and a
// filtered search never clears it.
TWnd* FindPaintWindow(TWnd* filter) {
    TState& g = G();
    if (!g.MaybePaint) return nullptr;
    if (filter) return IsVisibleChain(filter) ? FindPaintIn(filter) : nullptr;
    for (TWnd* t : g.Desktop->Children)
        if (TWnd* f = FindPaintIn(t)) return f;
    g.MaybePaint = false;
    return nullptr;
}
} // namespace wm

// A null handle repaints every top-level window along with its frame and children. The handles are
// copied first, so the loop does not walk the live child list while the calls run.
BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgnH, UINT flags) {
    EnsureInit();
    TState& g = G();
    if (!h) {
        std::vector<HWND> tops;
        for (TWnd* t : g.Desktop->Children) tops.push_back(t->Handle);
        for (HWND t : tops) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN | RDW_FRAME);
        return TRUE;
    }
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    TRegion rgn;
    bool have = false;
    // A rectangle takes precedence over a region handle. Without GDI the region handle is ignored
    // and the whole client area is used.
    if (rc) {
        rgn.Add(*rc);
        have = true;
    }
#if QOZ_WM_GDI
    else if (rgnH) {
        // GetRegionData is called twice, first for the size and then to fill the buffer. have is
        // set even if reading fails, so an unreadable region invalidates nothing rather than the
        // whole client area.
        DWORD n = GetRegionData(rgnH, 0, nullptr);
        std::vector<BYTE> buf(n);
        if (n && GetRegionData(rgnH, n, reinterpret_cast<RGNDATA*>(buf.data()))) {
            auto* d = reinterpret_cast<RGNDATA*>(buf.data());
            auto* rects = reinterpret_cast<const RECT*>(d->Buffer);
            for (DWORD i = 0; i < d->rdh.nCount; ++i) rgn.Add(rects[i]);
        }
        have = true;
    }
#else
    (void)rgnH;
#endif
    // The invalidation step runs only when a state flag is present; RDW_UPDATENOW or RDW_ERASENOW
    // alone only paint what is already pending.
    if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOERASE))
        InvalidateInternal(w, have ? &rgn : nullptr, flags);
    // The preorder list of handles is built before any message is sent. Children are pushed in
    // reverse so they pop in list order. Each handle is resolved again with FromHandleQuiet,
    // because WM_PAINT may destroy windows.
    if (flags & RDW_UPDATENOW) {
        std::vector<HWND> order;
        std::vector<TWnd*> stack{w};
        while (!stack.empty()) {
            TWnd* x = stack.back();
            stack.pop_back();
            order.push_back(x->Handle);
            if (flags & RDW_ALLCHILDREN || !(flags & RDW_NOCHILDREN))
                for (auto it = x->Children.rbegin(); it != x->Children.rend(); ++it) stack.push_back(*it);
        }
        for (HWND x : order)
            if (TWnd* p = FromHandleQuiet(x); p && IsVisibleChain(p) && NeedsPaint(p)) {
                SendMessage(x, WM_PAINT, 0, 0);
                // If the window procedure did not consume the pending paint through BeginPaint,
                // the state is dropped here so the window is not sent WM_PAINT again and again.
                if ((p = FromHandleQuiet(x)) && NeedsPaint(p)) {
                    p->Update.Clear();
                    p->Erase = p->NCPaint = p->InternalPaint = false;
                }
            }
    } else if (flags & RDW_ERASENOW) {
        // The frame is painted first. w is resolved again because WM_NCPAINT may destroy the
        // window. The erase DC is clipped to the visible update area in buffer coordinates, and
        // Erase is cleared before sending.
        if (w->NCPaint) {
            w->NCPaint = false;
            SendMessage(h, WM_NCPAINT, 1, 0);
        }
        if ((w = FromHandleQuiet(h)) && w->Erase) {
            w->Erase = false;
            TRegion clip = VisibleRegion(w, true, (w->Style & WS_CLIPCHILDREN) != 0, (w->Style & WS_CLIPSIBLINGS) != 0);
            TRegion upd = w->Update;
            TPoint o = ClientRectInTop(w).TopLeft();
            upd.Offset(o.X, o.Y);
            clip.Intersect(upd);
            HDC dc = MakeDC(w, false, clip, o);
            SendMessage(h, WM_ERASEBKGND, WPARAM(dc), 0);
            FreeDC(dc);
        }
    }
    return TRUE;
}

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
    return RedrawWindow(h, r, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

// Validation leaves children untouched.
BOOL ValidateRect(HWND h, const RECT* r) { return RedrawWindow(h, r, nullptr, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    return RedrawWindow(h, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRgn(HWND h, HRGN rgn) { return RedrawWindow(h, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN); }

// The rectangle is in client coordinates and is written before any erase. The erase runs only when
// one is pending and the update is not empty.
BOOL GetUpdateRect(HWND h, RECT* r, BOOL erase) {
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    TRect b = w->Update.Bounds();
    if (r) *r = b;
    if (erase && w->Erase && !b.IsEmpty()) RedrawWindow(h, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
    return b.IsEmpty() ? FALSE : TRUE;
}

// Without GDI, rgn is left untouched and only the kind is returned. The kind counts stored
// rectangles, and Add can split one area into several, so a plain shape may report COMPLEXREGION.
int GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
    TWnd* w = FromHandle(h);
    if (!w) return ERROR;
#if QOZ_WM_GDI
    HRGN src = ToHRGN(w->Update);
    CombineRgn(rgn, src, nullptr, RGN_COPY);
    DeleteObject(src);
#else
    (void)rgn;
#endif
    int kind = w->Update.Empty() ? NULLREGION : w->Update.Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
    if (erase && w->Erase) RedrawWindow(h, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
    return kind;
}

// Paints w and all of its descendants that have pending paint, in order with parents first.
BOOL UpdateWindow(HWND h) {
    return RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN) ;
}

// The frame is painted first. The update state is then captured and cleared before WM_ERASEBKGND,
// so invalidations made while painting fall into the next cycle. The DC clip is the visible region
// intersected with the update region, both in buffer coordinates.
HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    TWnd* w = FromHandle(h);
    if (!w || !ps) return nullptr;
    CaretBeforePaint(w);
    if (w->NCPaint) {
        w->NCPaint = false;
        SendMessage(h, WM_NCPAINT, 1, 0);
        if (!(w = FromHandleQuiet(h))) return nullptr;
    }
    TRegion upd = w->Update;
    bool erase = w->Erase;
    w->Update.Clear();
    w->Erase = false;
    w->InternalPaint = false;
    TRect client(0, 0, w->Client.Width(), w->Client.Height());
    upd.Intersect(client);
    TPoint o = ClientRectInTop(w).TopLeft();
    TRegion clip = VisibleRegion(w, true, (w->Style & WS_CLIPCHILDREN) != 0, (w->Style & WS_CLIPSIBLINGS) != 0);
    TRegion updTop = upd;
    updTop.Offset(o.X, o.Y);
    clip.Intersect(updTop);
    *ps = PAINTSTRUCT{};
    ps->hdc = MakeDC(w, false, clip, o);
    // rcPaint is in client coordinates, while the DC's clip is in buffer coordinates.
    ps->rcPaint = upd.Bounds();
    ps->fErase = FALSE;
    // fErase is TRUE when WM_ERASEBKGND returned zero, meaning the background still needs erasing.
    if (erase) ps->fErase = SendMessage(h, WM_ERASEBKGND, WPARAM(ps->hdc), 0) ? FALSE : TRUE;
    if (TWnd* top = TopLevelOf(w)) MarkDirty(top, clip.Bounds());
    return ps->hdc;
}

// Marks the DC's reach dirty again so drawing done between BeginPaint and EndPaint is presented,
// then frees the DC and restores the caret. A null ps skips all of this.
BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) {
        auto it = DCs().find(ps->hdc);
        if (it != DCs().end()) MarkDirty(it->second.Top, it->second.Bounds);
        FreeDC(ps->hdc);
    }
    if (TWnd* w = FromHandleQuiet(h)) CaretAfterPaint(w);
    return TRUE;
}

// A null handle or the desktop gets a screen DC with no top-level, so ReleaseDC's MarkDirty does
// nothing for it. In GDI builds its 1x1 surface is created once, on first use.
HDC GetDCEx(HWND h, HRGN rgn, DWORD flags) {
    EnsureInit();
    TWnd* w = h ? FromHandle(h) : G().Desktop;
    if (!w) return nullptr;
    if (w == G().Desktop) {
#if QOZ_WM_GDI
        // The screen DC: a scratch surface, for measuring and compatible DCs.
        static TGdiSurface* screen = GdiCreateSurface(1, 1);
        HDC dc = GdiCreateSurfaceDC(screen, TPoint(0, 0), nullptr);
        DCs()[dc] = TDCInfo{nullptr, nullptr, TRect()};
        return dc;
#else
        HDC dc = reinterpret_cast<HDC>(new TPlainDC);
        DCs()[dc] = TDCInfo{nullptr, nullptr, TRect(), TPoint(), TRegion()};
        return dc;
#endif
    }
    bool window = flags & DCX_WINDOW;
    TWnd* target = w;
    // DCX_PARENTCLIP takes the parent's visible region, then limits it to w's own window
    // rectangle.
    if ((flags & DCX_PARENTCLIP) && !w->IsTopLevel()) target = w->Parent;
    bool clipChildren = (flags & DCX_CLIPCHILDREN) || (target->Style & WS_CLIPCHILDREN);
    bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (target->Style & WS_CLIPSIBLINGS);
    // The clip is limited to the client area only when DCX_WINDOW is absent and the parent's
    // region is not used.
    TRegion clip = VisibleRegion(target, !window && target == w, clipChildren, clipSiblings);
    if (target != w) clip.Intersect(WindowRectInTop(w));
    TPoint o = window ? WindowOriginInTop(w) : ClientRectInTop(w).TopLeft();
    // The update region is moved from client to buffer coordinates before it is intersected or
    // excluded.
    if (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) {
        TRegion upd = w->Update;
        TPoint co = ClientRectInTop(w).TopLeft();
        upd.Offset(co.X, co.Y);
        if (flags & DCX_INTERSECTUPDATE)
            clip.Intersect(upd);
        else
            clip.Subtract(upd);
    }
#if QOZ_WM_GDI
    if (rgn && rgn != reinterpret_cast<HRGN>(1) && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // The region is in screen coordinates (the WM_NCPAINT convention).
        DWORD n = GetRegionData(rgn, 0, nullptr);
        std::vector<BYTE> buf(n);
        TRegion r;
        if (n && GetRegionData(rgn, n, reinterpret_cast<RGNDATA*>(buf.data()))) {
            auto* d = reinterpret_cast<RGNDATA*>(buf.data());
            auto* rects = reinterpret_cast<const RECT*>(d->Buffer);
            for (DWORD i = 0; i < d->rdh.nCount; ++i) r.Add(rects[i]);
        }
        // The region arrives in screen coordinates, so the top-level's screen origin is subtracted
        // to reach buffer coordinates.
        TPoint so = ScreenOrigin(TopLevelOf(w));
        r.Offset(-so.X, -so.Y);
        if (flags & DCX_INTERSECTRGN)
            clip.Intersect(r);
        else
            clip.Subtract(r);
    }
#else
    (void)rgn;
#endif
    return MakeDC(w, window, clip, o);
}

HDC GetDC(HWND h) { return GetDCEx(h, nullptr, 0); }
HDC GetWindowDC(HWND h) { return GetDCEx(h, nullptr, DCX_WINDOW); }

// The HWND is ignored. An unknown DC returns 0; otherwise the DC's reach is marked dirty before
// the DC is freed.
int ReleaseDC(HWND, HDC dc) {
    auto it = DCs().find(dc);
    if (it == DCs().end()) return 0;
    MarkDirty(it->second.Top, it->second.Bounds);
    FreeDC(dc);
    return 1;
}

// Returns null for screen DCs and for handles not made here.
HWND WindowFromDC(HDC dc) {
    auto it = DCs().find(dc);
    return it == DCs().end() ? nullptr : it->second.Wnd;
}


// Only one window can be locked at a time. Locking the same window again succeeds, and locking
// another fails. Unlocking invalidates the formerly locked window in full, including its frame and
// children.
BOOL LockWindowUpdate(HWND h) {
    EnsureInit();
    TState& g = G();
    if (!h) {
        TWnd* was = g.LockedWindow;
        g.LockedWindow = nullptr;
        if (was) InvalidateInternal(was, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    TWnd* w = FromHandle(h);
    if (!w || (g.LockedWindow && g.LockedWindow != w)) return FALSE;
    g.LockedWindow = w;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Scrolling.
int ScrollWindowEx(HWND h, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   RECT* prcUpdate, UINT flags) {
    // All rectangles are in client coordinates and are clipped to the client area before use.
    TWnd* w = FromHandle(h);
    if (!w) return ERROR;
    TRect client(0, 0, w->Client.Width(), w->Client.Height());
    TRect src = prcScroll ? *prcScroll : client;
    TRect clip = prcClip ? *prcClip : client;
    IntersectRect(src, src, client);
    IntersectRect(clip, clip, client);
    // The visible region is moved to client coordinates.
    TRegion vis = VisibleRegion(w, true, (w->Style & WS_CLIPCHILDREN) != 0, (w->Style & WS_CLIPSIBLINGS) != 0);
    TPoint o = ClientRectInTop(w).TopLeft();
    vis.Offset(-o.X, -o.Y); // to client coordinates
    // Pixels that are valid to move: inside the scroll rectangle, visible and not awaiting paint.
    TRegion valid(src);
    valid.Intersect(clip);
    valid.Intersect(vis);
    valid.Subtract(w->Update);
    // For example, with valid=(0,0,100,100) and dy=-10, moved becomes (0,-10,100,90), clipped to
    // (0,0,100,90), and exposed is left as (0,90,100,100).
    TRegion moved = valid;
    moved.Offset(dx, dy);
    moved.Intersect(clip);
    moved.Intersect(vis);
    TWnd* top = TopLevelOf(w);
    if (top->Buffer && top->Buffer->Bits() && !moved.Empty() && (dx || dy)) {
        TBackBuffer& b = *top->Buffer;
        std::uint32_t* bits = b.Bits();
        int stride = b.Stride() / 4;
        // Copy each destination rectangle from its source; rows are ordered so overlapping
        // copies read before they write.
        std::vector<std::uint32_t> tmp;
        // Each destination rectangle is copied whole into tmp before being written back. Its
        // source pixel for point (x,y) is (x-dx, y-dy), in buffer coordinates.
        for (auto& d : moved.Rects) {
            TRect dt = d;
            dt.Offset(o.X, o.Y);
            int wdt = dt.Width();
            tmp.resize(std::size_t(wdt) * dt.Height());
            for (int y = 0; y < dt.Height(); ++y)
                std::memcpy(&tmp[std::size_t(y) * wdt], bits + std::size_t(dt.Top + y - dy) * stride + (dt.Left - dx),
                            std::size_t(wdt) * 4);
            for (int y = 0; y < dt.Height(); ++y)
                std::memcpy(bits + std::size_t(dt.Top + y) * stride + dt.Left, &tmp[std::size_t(y) * wdt],
                            std::size_t(wdt) * 4);
            MarkDirty(top, dt);
        }
    }
    // The pending update moves with the pixels.
    if (!w->Update.Empty()) {
        TRegion inside = w->Update;
        inside.Intersect(src);
        w->Update.Subtract(src);
        inside.Offset(dx, dy);
        inside.Intersect(clip);
        w->Update.Add(inside);
    }
    TRegion exposed(src);
    exposed.Intersect(clip);
    exposed.Subtract(moved);
    // Without prcScroll every child moves; otherwise only children overlapping src move. Each
    // moved child is fully invalidated. The handles are copied first because repositioning can
    // change the child list.
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids;
        for (TWnd* c : w->Children) kids.push_back(c->Handle);
        for (HWND k : kids)
            if (TWnd* c = FromHandleQuiet(k)) {
                TRect r;
                if (prcScroll && !IntersectRect(r, c->Rect, src)) continue;
                SetWindowPosInternal(c, nullptr, c->Rect.Left + dx, c->Rect.Top + dy, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
                InvalidateInternal(c, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            }
    }
    // The exposed area is invalidated only with SW_INVALIDATE, but it is reported through
    // prcUpdate, the region handle and the return value either way.
    if (flags & SW_INVALIDATE)
        InvalidateInternal(w, &exposed, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                                            ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    if (prcUpdate) *prcUpdate = exposed.Bounds();
#if QOZ_WM_GDI
    if (hrgnUpdate) {
        HRGN r = ToHRGN(exposed);
        CombineRgn(hrgnUpdate, r, nullptr, RGN_COPY);
        DeleteObject(r);
    }
#else
    (void)hrgnUpdate;
#endif
    return exposed.Empty() ? NULLREGION : exposed.Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Children are scrolled only when the whole client area scrolls, that is, when no scroll rectangle
// is given.
BOOL ScrollWindow(HWND h, int dx, int dy, const RECT* r, const RECT* clip) {
    UINT flags = SW_INVALIDATE | SW_ERASE | (r ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(h, dx, dy, r, clip, nullptr, nullptr, flags) != ERROR;
}

// Pixels are moved only in GDI builds; otherwise only the exposed area is computed. With no scroll
// rectangle and an unknown DC, src is empty and nothing is exposed. Returns TRUE in every case.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clipR, HRGN hrgnUpdate, RECT* prcUpdate) {
    auto it = DCs().find(dc);
    TRect src = scroll ? *scroll : TRect();
    if (!scroll && it != DCs().end()) src = it->second.Bounds; // the DC's reach when none given
    TRect clip = clipR ? *clipR : src;
#if QOZ_WM_GDI
    TRect dest = src;
    dest.Offset(dx, dy);
    TRect d;
    if (IntersectRect(d, dest, clip))
        BitBlt(dc, d.Left, d.Top, d.Width(), d.Height(), dc, d.Left - dx, d.Top - dy, SRCCOPY);
#endif
    TRegion exposed(src);
    exposed.Intersect(clip);
    TRect moved = src;
    moved.Offset(dx, dy);
    exposed.Subtract(moved);
    if (prcUpdate) *prcUpdate = exposed.Bounds();
#if QOZ_WM_GDI
    if (hrgnUpdate) {
        HRGN r = ToHRGN(exposed);
        CombineRgn(hrgnUpdate, r, nullptr, RGN_COPY);
        DeleteObject(r);
    }
#else
    (void)hrgnUpdate;
#endif
    return TRUE;
}

// Succeeds only when the window itself has a buffer with pixel storage; the view is filled from
// that buffer's bits, stride and size.
bool GetWindowBackBuffer(HWND h, TBackBufferView& v) {
    TWnd* w = FromHandleQuiet(h);
    if (!w || !w->Buffer || !w->Buffer->Bits()) return false;
    v = TBackBufferView{w->Buffer->Bits(), w->Buffer->Stride(), w->Buffer->Width, w->Buffer->Height};
    return true;
}
