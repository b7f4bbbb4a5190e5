// Regions as band lists and the region API.

#include <algorithm>
#include <cmath>

#include "win/GdiInternal.h"

namespace gdi {

// Left and Right are the minimum and maximum over all rects. Top comes from the first rect and
// Bottom from the last, which holds because rects are kept in bands ordered top to bottom. An
// empty region gives a value-initialised rect.
TRect TRegion::Box() const {
    if (Rects.empty()) return {};
    TRect b = Rects.front();
    for (const TRect& r : Rects) {
        b.Left = std::min(b.Left, r.Left);
        b.Right = std::max(b.Right, r.Right);
    }
    b.Bottom = Rects.back().Bottom;
    return b;
}

// The test is half-open, so a point on Right or Bottom is outside. The loop stops at the first
// rect that starts below y, because rects are ordered by band top and no later one can cover that
// row.
bool TRegion::Contains(int x, int y) const {
    for (const TRect& r : Rects) {
        if (r.Top > y) break;
        if (y < r.Bottom && x >= r.Left && x < r.Right) return true;
    }
    return false;
}

// An empty query never hits. All comparisons are strict, so a rect that only shares an edge with
// the query does not count: a region rect ending at x = 10 misses a query starting at 10.
bool TRegion::Intersects(const TRect& q) const {
    if (q.IsEmpty()) return false;
    for (const TRect& r : Rects) {
        if (r.Top >= q.Bottom) break;
        if (r.Bottom > q.Top && r.Left < q.Right && r.Right > q.Left) return true;
    }
    return false;
}

// Every rect moves by the same amount, so band order and band merging stay as they are.
void TRegion::Offset(int dx, int dy) {
    for (TRect& r : Rects) r.Offset(dx, dy);
}

// Swapped corners are normalised first, so (10,10,0,0) gives the same region as (0,0,10,10). An
// empty rect gives a region with no rects at all.
TRegion TRegion::FromRect(const TRect& r) {
    TRegion g;
    TRect n = r;
    n.NormalizeRect();
    if (!n.IsEmpty()) g.Rects.push_back(n);
    return g;
}

namespace {

// One horizontal slab: every row in [Top, Bottom) is covered by the same sorted, disjoint x spans.
struct TBand {
    int Top, Bottom;
    std::vector<TSpan> Spans;
};

// Consecutive rects with the same Top form one band. Only the first rect's Bottom is kept, so this
// relies on all rects of a band also sharing Bottom, as AppendBand and TRowBuilder emit them.
std::vector<TBand> ToBands(const TRegion& g) {
    std::vector<TBand> out;
    for (const TRect& r : g.Rects) {
        if (out.empty() || out.back().Top != r.Top) out.push_back({r.Top, r.Bottom, {}});
        out.back().Spans.push_back({r.Left, r.Right});
    }
    return out;
}

// Spans are compared by position, so equal sets only match when both lists are sorted the same
// way.
bool SameSpans(const std::vector<TSpan>& a, const std::vector<TSpan>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].X0 != b[i].X0 || a[i].X1 != b[i].X1) return false;
    return true;
}

// A sweep over the edges of both sorted span lists. An even edge index is a span's X0 (entering)
// and an odd one its X1 (leaving); the span is index / 2. An exhausted list reports INT32_MAX so
// the other keeps advancing. An out-to-in change of the op's result records start; an in-to-out
// change emits [start, x). Example: Or of {[0,5)} and {[3,8)}: at 0 A enters and start is 0, at 3
// B enters, at 5 A leaves but B still covers, at 8 B leaves, giving [0,8).
void CombineSpans(const std::vector<TSpan>& a, const std::vector<TSpan>& b, TRgnOp op,
                  std::vector<TSpan>& out) {
    out.clear();
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    // Walk the edges of both lists in x order.
    int x = INT32_MIN;
    bool wasIn = false;
    int start = 0;
    // Turns membership in each input into membership in the result for the chosen op.
    auto eval = [&](bool pa, bool pb) {
        switch (op) {
        case TRgnOp::And: return pa && pb;
        case TRgnOp::Or: return pa || pb;
        case TRgnOp::Xor: return pa != pb;
        case TRgnOp::Diff: return pa && !pb;
        }
        return false;
    };
    while (i < a.size() * 2 || j < b.size() * 2) {
        int xa = i < a.size() * 2 ? (i % 2 ? a[i / 2].X1 : a[i / 2].X0) : INT32_MAX;
        int xb = j < b.size() * 2 ? (j % 2 ? b[j / 2].X1 : b[j / 2].X0) : INT32_MAX;
        x = std::min(xa, xb);
        // Edges of both lists at the same x are taken in one step. Thus [0,5) Or [5,9) has A
        // leaving and B entering together, the result stays inside, and no zero-width gap is
        // emitted.
        if (xa == x) { inA = !(i % 2); ++i; }
        if (xb == x) { inB = !(j % 2); ++j; }
        bool now = eval(inA, inB);
        if (now && !wasIn) start = x;
        else if (!now && wasIn) {
            // A span that begins exactly where the last emitted one ended is joined to it, so
            // output spans never touch.
            if (!out.empty() && out.back().X1 == start) out.back().X1 = x;
            else out.push_back({start, x});
        }
        wasIn = now;
    }
}

// Empty span lists and zero-height bands add nothing. lastTop is the Top of the band most recently
// pushed; merged bands keep their first Top, so counting trailing rects with that Top recovers the
// previous band. Example: previous band [0,10) with span [2,4), then top 10 with span [2,4): that
// band's Bottom is stretched to the new bottom and no rect is added.
void AppendBand(TRegion& g, int top, int bottom, const std::vector<TSpan>& spans, int& lastTop) {
    if (spans.empty() || top >= bottom) return;
    // Merge with the previous band when it touches and has the same spans.
    if (!g.Rects.empty() && g.Rects.back().Bottom == top) {
        size_t n = 0;
        size_t k = g.Rects.size();
        while (k > 0 && g.Rects[k - 1].Top == lastTop) --k, ++n;
        if (n == spans.size()) {
            bool same = true;
            for (size_t m = 0; m < n; ++m)
                if (g.Rects[k + m].Left != spans[m].X0 || g.Rects[k + m].Right != spans[m].X1) same = false;
            if (same) {
                for (size_t m = 0; m < n; ++m) g.Rects[k + m].Bottom = bottom;
                return;
            }
        }
    }
    // Otherwise the band is pushed as one rect per span, and its top becomes the band that the
    // next call may extend.
    for (const TSpan& s : spans) g.Rects.push_back({s.X0, top, s.X1, bottom});
    lastTop = top;
}

} // namespace

// Empty operands are answered directly. Otherwise every band Top and Bottom of both inputs is
// sorted and deduplicated. Each consecutive pair [y0, y1) is a slab where each input has one
// band's spans or none. Example: a has band [0,10) and b has [5,15), so ys = {0,5,10,15}. The
// slabs are [0,5) from a only, [5,10) from both and [10,15) from b only.
TRegion Combine(const TRegion& a, const TRegion& b, TRgnOp op) {
    if (op == TRgnOp::And && (a.Empty() || b.Empty())) return {};
    if (op == TRgnOp::Diff && (a.Empty() || b.Empty())) return a;
    if ((op == TRgnOp::Or || op == TRgnOp::Xor) && a.Empty()) return b;
    if ((op == TRgnOp::Or || op == TRgnOp::Xor) && b.Empty()) return a;
    std::vector<TBand> ba = ToBands(a), bb = ToBands(b);
    std::vector<int> ys;
    ys.reserve((ba.size() + bb.size()) * 2);
    for (auto& x : ba) ys.push_back(x.Top), ys.push_back(x.Bottom);
    for (auto& x : bb) ys.push_back(x.Top), ys.push_back(x.Bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    TRegion out;
    size_t ia = 0, ib = 0;
    // A static empty list gives sa and sb something to refer to in slabs where an input has no
    // band.
    static const std::vector<TSpan> none;
    std::vector<TSpan> spans;
    // Only read once out already has rects, and by then AppendBand has set it.
    int lastTop = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        while (ia < ba.size() && ba[ia].Bottom <= y0) ++ia;
        while (ib < bb.size() && bb[ib].Bottom <= y0) ++ib;
        const auto& sa = (ia < ba.size() && ba[ia].Top <= y0) ? ba[ia].Spans : none;
        const auto& sb = (ib < bb.size() && bb[ib].Top <= y0) ? bb[ib].Spans : none;
        CombineSpans(sa, sb, op, spans);
        AppendBand(out, y0, y1, spans, lastTop);
    }
    return out;
}

// Each rect is clipped to r, and the scan stops at the first rect starting at or below r.Bottom.
// An Or of the result with itself runs the band sweep, which rejoins vertically adjacent bands
// whose spans became equal after clipping.
TRegion Intersect(const TRegion& a, const TRect& r) {
    if (r.IsEmpty()) return {};
    TRegion out;
    for (const TRect& q : a.Rects) {
        TRect x;
        if (q.Top >= r.Bottom) break;
        if (IntersectRect(x, q, r)) out.Rects.push_back(x);
    }
    // Clipping keeps the band order; merge bands that became identical.
    if (out.Rects.size() > 1) return Combine(out, out, TRgnOp::Or);
    return out;
}

// Emits the current run of identical rows, from FPrevTop down to Bottom, as one rect per span. An
// empty span list or zero height emits nothing.
void TRowBuilder::Flush(int Bottom) {
    if (FPrev.empty() || Bottom <= FPrevTop) return;
    for (const TSpan& s : FPrev) FOut.Rects.push_back({s.X0, FPrevTop, s.X1, Bottom});
}

// The first row (FY == FTop) always starts a run, and a row whose spans differ closes the run at
// FY. Identical rows only advance FY, so ten rows of [3,7) become one rect ten pixels high. Empty
// rows start an empty run that Flush later skips.
void TRowBuilder::AddRow(const std::vector<TSpan>& Spans) {
    if (FY == FTop || !SameSpans(Spans, FPrev)) {
        Flush(FY);
        FPrev = Spans;
        FPrevTop = FY;
    }
    ++FY;
}

// Closes the last run. FPrev is cleared and the built region is moved out to the caller.
TRegion TRowBuilder::Finish() {
    Flush(FY);
    FPrev.clear();
    return std::move(FOut);
}

// Pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) is; vertices lie on pixel corners.
TRegion PolygonRegionF(const std::vector<std::vector<std::pair<double, double>>>& Polys, int Mode) {
    // An edge reordered so that Y0 < Y1. Dir is +1 when the polygon runs toward larger y and -1
    // when it ran upward, which feeds the winding count.
    struct TEdge {
        double X0, Y0, X1, Y1;
        int Dir;
    };
    std::vector<TEdge> edges;
    double minY = 1e18, maxY = -1e18;
    for (const auto& p : Polys) {
        size_t n = p.size();
        // Figures with fewer than two points have no edges. The modulo adds the closing edge from
        // the last point back to the first. Horizontal edges are dropped because the half-open row
        // test can never pick them.
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            auto a = p[i], b = p[(i + 1) % n];
            if (a.second == b.second) continue;
            int dir = 1;
            if (a.second > b.second) std::swap(a, b), dir = -1;
            edges.push_back({a.first, a.second, b.first, b.second, dir});
            minY = std::min(minY, a.second);
            maxY = std::max(maxY, b.second);
        }
    }
    if (edges.empty()) return {};
    // Rows are those whose centre y + 0.5 lies in [minY, maxY). Example: minY = 2 and maxY = 5
    // give y0 = ceil(1.5) = 2 and y1 = ceil(4.5) = 5, that is rows 2, 3 and 4 with centres 2.5 to
    // 4.5.
    int y0 = int(std::ceil(minY - 0.5)), y1 = int(std::ceil(maxY - 0.5));
    TRowBuilder rb(y0);
    std::vector<std::pair<double, int>> xs;
    std::vector<TSpan> spans;
    for (int y = y0; y < y1; ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (const TEdge& e : edges)
            if (sy >= e.Y0 && sy < e.Y1) xs.push_back({e.X0 + (sy - e.Y0) * (e.X1 - e.X0) / (e.Y1 - e.Y0), e.Dir});
        std::sort(xs.begin(), xs.end());
        spans.clear();
        int wind = 0;
        // The interval after crossing i is inside when WINDING's summed directions are non-zero;
        // any other mode counts crossings and takes their parity.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += Mode == WINDING ? xs[i].second : 1;
            bool inside = Mode == WINDING ? wind != 0 : (wind & 1) != 0;
            if (!inside) continue;
            // The pixel columns whose centres lie in [xa, xb). Example: crossings at 1.2 and 4.7
            // give px0 = ceil(0.7) = 1 and px1 = ceil(4.2) = 5, which is columns 1 to 4.
            int px0 = int(std::ceil(xs[i].first - 0.5)), px1 = int(std::ceil(xs[i + 1].first - 0.5));
            if (px1 <= px0) continue;
            // Crossings are sorted, so px0 never decreases. An interval overlapping or touching
            // the last span widens it instead of adding a new one.
            if (!spans.empty() && spans.back().X1 >= px0) spans.back().X1 = std::max(spans.back().X1, px1);
            else spans.push_back({px0, px1});
        }
        rb.AddRow(spans);
    }
    return rb.Finish();
}

// Integer vertices become doubles on pixel corners; an empty point list gives an empty region.
TRegion PolygonRegion(const std::vector<std::vector<TPoint>>& Polys, int Mode) {
    std::vector<std::vector<std::pair<double, double>>> f;
    for (const auto& p : Polys) {
        f.emplace_back();
        for (const TPoint& q : p) f.back().push_back({double(q.X), double(q.Y)});
    }
    return PolygonRegionF(f, Mode);
}

namespace {
// Span of the ellipse inscribed in [l, r) x [t, b) on row y; false when the row misses it.
bool EllipseSpan(int l, int t, int r, int b, int y, int& x0, int& x1) {
    // Centre and radii of the box. A zero width or height has no ellipse.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    if (rx <= 0 || ry <= 0) return false;
    // The row centre's distance from cy in radii; rows at or beyond one radius miss.
    double dy = (y + 0.5 - cy) / ry;
    if (dy * dy >= 1) return false;
    // Half-width of the ellipse at that row. The columns kept are those whose centres fall within
    // [cx - dx, cx + dx]. Example: box 0..10 and row 0 give dy = -0.9, dx = 2.179, x0 =
    // ceil(2.321) = 3 and x1 = floor(6.679) + 1 = 7.
    double dx = rx * std::sqrt(1 - dy * dy);
    x0 = int(std::ceil(cx - dx - 0.5));
    x1 = int(std::floor(cx + dx - 0.5)) + 1;
    if (x1 <= x0) {
        // Keep thin rows connected: at least the pixel under the centre.
        x0 = int(std::floor(cx - 0.5 + 1e-9));
        x1 = x0 + 1;
        if (r - l < 1) return false;
    }
    return true;
}
} // namespace

// Corners are swapped into order. Every row from t to b is passed to AddRow, even empty ones, so
// later rows keep their y.
TRegion EllipseRegion(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    TRowBuilder rb(t);
    std::vector<TSpan> spans;
    for (int y = t; y < b; ++y) {
        spans.clear();
        int x0, x1;
        if (EllipseSpan(l, t, r, b, y, x0, x1)) spans.push_back({x0, x1});
        rb.AddRow(spans);
    }
    return rb.Finish();
}

// The corner ellipse is clamped to the box, and corners smaller than two pixels give a plain rect.
// The first h / 2 rows take their ends from the ellipses in the top corner boxes, and the last h -
// h / 2 rows map back into the same ellipse by yy = y - (b - h) + t. For example, row b - 1 maps
// to t + h - 1. Middle rows span [l, r). A missed row sets each end to the far side, which leaves
// the span empty.
TRegion RoundRectRegion(int l, int t, int r, int b, int w, int h) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    if (w < 2 || h < 2) return TRegion::FromRect({l, t, r, b});
    TRowBuilder rb(t);
    std::vector<TSpan> spans;
    int half = h / 2;
    for (int y = t; y < b; ++y) {
        spans.clear();
        int x0 = l, x1 = r, e0, e1;
        if (y < t + half) {
            if (EllipseSpan(l, t, l + w, t + h, y, e0, e1)) x0 = e0; else x0 = r;
            if (EllipseSpan(r - w, t, r, t + h, y, e0, e1)) x1 = e1; else x1 = l;
        } else if (y >= b - (h - half)) {
            int yy = y - (b - h) + t;
            if (EllipseSpan(l, t, l + w, t + h, yy, e0, e1)) x0 = e0; else x0 = r;
            if (EllipseSpan(r - w, t, r, t + h, yy, e0, e1)) x1 = e1; else x1 = l;
        }
        if (x1 > x0) spans.push_back({x0, x1});
        rb.AddRow(spans);
    }
    return rb.Finish();
}

} // namespace gdi

using namespace gdi;

// A null result means the handle is not a live region; every caller below checks for it.
static TRegionObj* Rgn(HRGN h) { return static_cast<TRegionObj*>(LookupObj(h, TKind::Region)); }

// The handle is the registered object's own address.
static HRGN NewRgn(TRegion g) {
    auto* o = new TRegionObj;
    o->Rgn = std::move(g);
    RegisterObj(o);
    return reinterpret_cast<HRGN>(o);
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRgn(TRegion::FromRect({x1, y1, x2, y2})); }
// A null RECT gives a null handle instead of a region.
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr; }
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) { return NewRgn(RoundRectRegion(x1, y1, x2, y2, w, h)); }
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) { return NewRgn(EllipseRegion(x1, y1, x2, y2)); }
HRGN CreateEllipticRgnIndirect(const RECT* r) { return r ? CreateEllipticRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr; }

// n == 0 passes an empty figure, which has no edges and gives an empty region.
HRGN CreatePolygonRgn(const POINT* pts, int n, int mode) {
    if (!pts || n < 0) return nullptr;
    return NewRgn(PolygonRegion({std::vector<TPoint>(pts, pts + n)}, mode));
}

// counts gives the point count of each figure in order, and pts advances past each figure. A
// negative count returns null before any region is made.
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int nPoly, int mode) {
    if (!pts || !counts || nPoly < 0) return nullptr;
    std::vector<std::vector<TPoint>> polys;
    for (int i = 0; i < nPoly; ++i) {
        if (counts[i] < 0) return nullptr;
        polys.emplace_back(pts, pts + counts[i]);
        pts += counts[i];
    }
    return NewRgn(PolygonRegion(polys, mode));
}

// RGN_COPY needs only src1, so src2 is checked afterwards. An unknown mode returns ERROR and
// leaves dst as it was. Combine builds a new region before the assignment, so dst may also be a
// source.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    TRegionObj *d = Rgn(dst), *a = Rgn(src1), *b = Rgn(src2);
    if (!d || !a) return ERROR;
    if (mode == RGN_COPY) {
        d->Rgn = a->Rgn;
        return d->Rgn.Complexity();
    }
    if (!b) return ERROR;
    TRgnOp op;
    switch (mode) {
    case RGN_AND: op = TRgnOp::And; break;
    case RGN_OR: op = TRgnOp::Or; break;
    case RGN_XOR: op = TRgnOp::Xor; break;
    case RGN_DIFF: op = TRgnOp::Diff; break;
    default: return ERROR;
    }
    d->Rgn = Combine(a->Rgn, b->Rgn, op);
    return d->Rgn.Complexity();
}

// Returns the complexity after the move.
int OffsetRgn(HRGN h, int x, int y) {
    TRegionObj* o = Rgn(h);
    if (!o) return ERROR;
    o->Rgn.Offset(x, y);
    return o->Rgn.Complexity();
}

// The region is replaced by the normalised rect; an empty rect leaves an empty region.
BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    TRegionObj* o = Rgn(h);
    if (!o) return FALSE;
    o->Rgn = TRegion::FromRect({l, t, r, b});
    return TRUE;
}

BOOL PtInRegion(HRGN h, int x, int y) {
    TRegionObj* o = Rgn(h);
    return o && o->Rgn.Contains(x, y);
}

// The rect is normalised, so swapped corners still test the same area.
BOOL RectInRegion(HRGN h, const RECT* r) {
    TRegionObj* o = Rgn(h);
    if (!o || !r) return FALSE;
    TRect n = *r;
    n.NormalizeRect();
    return o->Rgn.Intersects(n);
}

// An empty region reports a zero rect.
int GetRgnBox(HRGN h, LPRECT r) {
    TRegionObj* o = Rgn(h);
    if (!o || !r) return ERROR;
    *r = o->Rgn.Box();
    return o->Rgn.Complexity();
}

// The rect lists are compared element by element, so the answer depends on both regions being
// stored in the same band form.
BOOL EqualRgn(HRGN a, HRGN b) {
    TRegionObj *x = Rgn(a), *y = Rgn(b);
    if (!x || !y) return ERROR;
    return x->Rgn.Rects == y->Rgn.Rects;
}

// With no buffer the required byte size is returned, and a buffer smaller than that returns 0. The
// rects follow the header as consecutive RECT-sized entries, with the bounding box in rcBound.
DWORD GetRegionData(HRGN h, DWORD n, RGNDATA* data) {
    TRegionObj* o = Rgn(h);
    if (!o) return 0;
    DWORD need = DWORD(sizeof(RGNDATAHEADER) + o->Rgn.Rects.size() * sizeof(RECT));
    if (!data) return need;
    if (n < need) return 0;
    data->rdh = RGNDATAHEADER{};
    data->rdh.nCount = DWORD(o->Rgn.Rects.size());
    data->rdh.nRgnSize = DWORD(o->Rgn.Rects.size() * sizeof(RECT));
    data->rdh.rcBound = o->Rgn.Box();
    std::memcpy(data->Buffer, o->Rgn.Rects.data(), data->rdh.nRgnSize);
    return need;
}

// A transform is not taken, iType must be 1 and n must cover the header plus nCount rects. Each
// rect is copied out with memcpy, so Buffer need not be aligned. Each rect is then unioned in,
// which makes order and overlaps irrelevant.
HRGN ExtCreateRegion(const void* xform, DWORD n, const RGNDATA* data) {
    if (xform || !data || n < sizeof(RGNDATAHEADER)) return nullptr;
    if (data->rdh.iType != 1 || n < sizeof(RGNDATAHEADER) + size_t(data->rdh.nCount) * sizeof(RECT)) return nullptr;
    TRegion r;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    // The rectangles may come in any order: build the region by union.
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT q;
        std::memcpy(&q, rects + i, sizeof q);
        r = Combine(r, TRegion::FromRect(q), TRgnOp::Or);
    }
    return NewRgn(std::move(r));
}
