// Aliased drawing on 32-bit pixel buffers: brushes and pens with the binary raster operations,
// rectangles, lines with the platform's end-point rule, polygons, ellipses and arcs.

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "win/GdiInternal.h"

namespace gdi {

// Solid fills are the hot path of every paint; the optimiser's default cost model leaves the
// plain loop scalar, so it is widened by hand.
static inline void FillPixels(uint32_t* p, int n, uint32_t v) {
#if defined(__SSE2__)
    // Writes four pixels per unaligned 128-bit store, then finishes the remaining zero to three
    // pixels one at a time. For example, n = 10 gives two vector stores and two scalar writes, and
    // n <= 0 writes nothing.
    __m128i w = _mm_set1_epi32(int(v));
    for (; n >= 4; n -= 4, p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), w);
#endif
    for (; n > 0; --n) *p++ = v;
}

// The common codes return directly. Any other code becomes rop2 − 1, a 4-bit truth table in which
// bit i, if set, adds the minterm whose pen term comes from bit 1 of i and whose destination term
// comes from bit 0. For example, R2_MASKPEN (9) gives t = 8, only i = 3, so p & d. The top byte is
// always cleared.
uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
    switch (rop2) {
    case R2_COPYPEN: return p;
    case R2_XORPEN: return (p ^ d) & 0xFFFFFF;
    case R2_NOT: return ~d & 0xFFFFFF;
    case R2_NOP: return d;
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    }
    unsigned t = unsigned(rop2 - 1);
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        if (t & (1u << i)) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    // The ternary operation code is the third byte of the raster op. Its bit i selects the minterm
    // with pattern on bit 2, source on bit 1 and destination on bit 0. For example, 0xCC sets bits
    // 2, 3, 6 and 7, which all have source set, giving s.
    unsigned t = (rop >> 16) & 0xFF;
    switch (t) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x5A: return p ^ d;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (t & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

bool RopUsesSource(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    // Compares the truth-table entries with source set (bits 2, 3, 6, 7, shifted down) against
    // those with source clear (bits 0, 1, 4, 5). Equal means the output never depends on the
    // source. For example, 0xF0 gives 0x30 on both sides, so false.
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RopUsesPattern(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    // The high nibble holds the entries with pattern set and the low nibble those with it clear.
    // For example, 0xCC gives 0xC and 0xC, so false.
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

void SolidPaint(const TTarget& t, COLORREF c, TPaint& p) {
    // The paint is reset first so no pattern state from an earlier use survives.
    p = TPaint{};
    p.Color = ToPixel(c);
    if (t.Mono) p.Color = MonoPixel(p.Color);
}

// Six 8×8 masks of 0/1 bytes are built on first use and reused afterwards. A hatch outside 0..5 is
// clamped into that range.
static const uint8_t* HatchBits(int hatch) {
    static uint8_t bits[6][64];
    static bool init = false;
    if (!init) {
        for (int h = 0; h < 6; ++h)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Horizontal and vertical strokes sit on row and column 3. The two diagonals
                    // are x == y and x + y == 7. Any index not matched earlier gets both
                    // diagonals.
                    bool hor = y == 3, ver = x == 3, fd = x == y, bd = x + y == 7;
                    bool on = h == HS_HORIZONTAL ? hor : h == HS_VERTICAL ? ver : h == HS_FDIAGONAL ? fd
                            : h == HS_BDIAGONAL ? bd : h == HS_CROSS ? (hor || ver) : (fd || bd);
                    bits[h][y * 8 + x] = on;
                }
        init = true;
    }
    return bits[std::clamp(hatch, 0, 5)];
}

// Returns false for a missing or null brush, and callers then skip the fill. The origin includes
// the target offset so that Span tiles patterns in pixel space.
bool BrushPaint(TDC* dc, const TTarget& t, TBrushObj* b, TPaint& p) {
    p = TPaint{};
    if (!b || b->Style == BS_NULL) return false;
    p.OrgX = dc->S.BrushOrg.X + t.Ox;
    p.OrgY = dc->S.BrushOrg.Y + t.Oy;
    auto conv = [&](uint32_t px) { return t.Mono ? MonoPixel(px) : px; };
    switch (b->Style) {
    case BS_SOLID:
        // A DC brush takes the DC's current brush colour, not its own.
        p.Color = conv(ToPixel(ResolveColor(dc, b->DCBrush ? dc->S.DCBrushColor : b->Color)));
        return true;
    case BS_HATCHED: {
        p.Pattern = true;
        p.PatW = p.PatH = 8;
        const uint8_t* bits = HatchBits(b->Hatch);
        uint32_t fg = conv(ToPixel(ResolveColor(dc, b->Color)));
        uint32_t bg = conv(ToPixel(ResolveColor(dc, dc->S.BkColor)));
        p.PatStore.resize(64);
        // The mask is kept so that Span can skip background pixels in transparent mode. Only hatch
        // paints carry a mask.
        p.PatMask.assign(bits, bits + 64);
        for (int i = 0; i < 64; ++i) p.PatStore[i] = bits[i] ? fg : bg;
        p.TransparentBg = dc->S.BkMode == TRANSPARENT;
        p.Pat = p.PatStore.data();
        return true;
    }
    default: {
        p.Pattern = true;
        p.PatW = b->PatW;
        p.PatH = b->PatH;
        if (b->MonoPattern) {
            uint32_t fg = conv(ToPixel(ResolveColor(dc, dc->S.TextColor)));
            uint32_t bg = conv(ToPixel(ResolveColor(dc, dc->S.BkColor)));
            p.PatStore.resize(b->Pattern.size());
            // In a monochrome pattern a set entry takes the background colour and a clear entry
            // takes the text colour.
            for (size_t i = 0; i < b->Pattern.size(); ++i) p.PatStore[i] = b->Pattern[i] ? bg : fg;
            p.Pat = p.PatStore.data();
        } else if (t.Mono) {
            p.PatStore.resize(b->Pattern.size());
            for (size_t i = 0; i < b->Pattern.size(); ++i) p.PatStore[i] = MonoPixel(b->Pattern[i]);
            p.Pat = p.PatStore.data();
        } else {
            // No copy is made, so Pat points into the brush's own pattern vector.
            p.Pat = b->Pattern.data();
        }
        return true;
    }
    }
}

// Returns a remainder that is never negative, so patterns tile across negative coordinates. For
// example, Mod(-3, 8) = 5. m must not be zero.
static inline int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

// Fills the half-open range [x0, x1) on row y with no clipping or bounds check, so callers must
// pass a clipped range.
static void Span(TTarget& t, int y, int x0, int x1, const TPaint& p, int rop2) {
    uint32_t* row = t.Row(y);
    if (!p.Pattern) {
        if (rop2 == R2_COPYPEN) {
            FillPixels(row + x0, x1 - x0, p.Color);
            return;
        }
        for (int x = x0; x < x1; ++x) row[x] = Rop2(rop2, p.Color, row[x]);
        return;
    }
    int py = Mod(y - p.OrgY, p.PatH);
    const uint32_t* prow = p.Pat + size_t(py) * p.PatW;
    const uint8_t* mrow = p.PatMask.empty() ? nullptr : p.PatMask.data() + size_t(py) * p.PatW;
    // The pattern column starts at the phase of x0 and then wraps. For example, OrgX = 2, x0 = 0
    // and PatW = 8 give px = 6.
    int px = Mod(x0 - p.OrgX, p.PatW);
    for (int x = x0; x < x1; ++x) {
        if (!(p.TransparentBg && mrow && !mrow[px])) row[x] = Rop2(rop2, prow[px], row[x]);
        if (++px == p.PatW) px = 0;
    }
}

void FillRectPix(TTarget& t, TRect r, const TPaint& p, int rop2) {
    r.NormalizeRect();
    if (r.IsEmpty()) return;
    for (const TRect& c : t.Clip.Rects) {
        // Relies on the clip rectangles being sorted by Top. Once one starts at or below the
        // bottom of the fill, none of the rest can overlap it.
        if (c.Top >= r.Bottom) break;
        TRect x;
        if (!IntersectRect(x, c, r)) continue;
        for (int y = x.Top; y < x.Bottom; ++y) Span(t, y, x.Left, x.Right, p, rop2);
    }
}

void FillRegionPix(TTarget& t, const TRegion& r, const TPaint& p, int rop2) {
    // Clips the whole region once, then fills each resulting rectangle row by row.
    TRegion x = Combine(r, t.Clip, TRgnOp::And);
    for (const TRect& c : x.Rects)
        for (int y = c.Top; y < c.Bottom; ++y) Span(t, y, c.Left, c.Right, p, rop2);
}

// Per-pixel clip test for lines, caching the clip band of the last row.
class TPixelClip {
public:
    // Holds a reference, so the region must outlive the clipper. FY starts at INT32_MIN so that
    // the first In call loads a band.
    explicit TPixelClip(const TRegion& r) : FR(r) {}
    bool In(int x, int y) {
        if (y != FY) Load(y);
        for (size_t i = FB; i < FE; ++i)
            if (x >= FR.Rects[i].Left && x < FR.Rects[i].Right) return true;
        return false;
    }

private:
    const TRegion& FR;
    int FY = INT32_MIN;
    size_t FB = 0, FE = 0;
    // Skips the rectangles that end at or above y. If the next one starts below y, the band is
    // empty. Otherwise the band is the run of rectangles that share its Top, so regions must keep
    // bands contiguous and sorted.
    void Load(int y) {
        FY = y;
        FB = FE = 0;
        const auto& v = FR.Rects;
        size_t i = 0;
        while (i < v.size() && v[i].Bottom <= y) ++i;
        if (i == v.size() || v[i].Top > y) return;
        FB = i;
        int top = v[i].Top;
        while (i < v.size() && v[i].Top == top) ++i;
        FE = i;
    }
};

// Returns alternating on/off lengths in pixels, starting with on. Kinds with no case get the empty
// pattern, which draws a continuous line.
static const std::vector<int>& StylePattern(const TPenObj* pen) {
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3},
        alt{1, 1}, none{};
    switch (pen->Kind()) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    case PS_ALTERNATE: return alt;
    case PS_USERSTYLE: {
        // User styles are copied into a thread-local vector, so the returned reference is
        // overwritten by the next user-style call on the same thread. Each length is raised to at
        // least 1 so that the walk in Plot always advances.
        static thread_local std::vector<int> user;
        user.assign(pen->UserStyle.begin(), pen->UserStyle.end());
        for (int& v : user) v = std::max(v, 1);
        return user;
    }
    }
    return none;
}

namespace {
struct TLineCtx {
    TTarget* T;
    TPixelClip Clip;
    uint32_t Fg, Bg;
    bool DrawGaps;
    int Rop2Code;
    const std::vector<int>* Style;
    int StylePos = 0; // pixels into the style pattern
    int StyleLen = 0;
    TLineCtx(TTarget& t, const TRegion& clip) : T(&t), Clip(clip) {}

    // The style position advances for every step, including clipped ones, so dashes keep their
    // phase across clipping and across the segments of one stroke. For example, dash {18, 6} gives
    // StyleLen 24, and StylePos 20 lands at k = 1, which is a gap.
    void Plot(int x, int y) {
        bool on = true;
        if (StyleLen) {
            int pos = StylePos % StyleLen, k = 0;
            while (pos >= (*Style)[k]) pos -= (*Style)[k], ++k;
            on = (k % 2) == 0;
            ++StylePos;
        }
        if (!on && !DrawGaps) return;
        if (x < 0 || y < 0 || x >= T->Width || y >= T->Height || !Clip.In(x, y)) return;
        uint32_t* px = T->Row(y) + x;
        *px = Rop2(Rop2Code, on ? Fg : Bg, *px);
    }
};

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded.
void Bresenham(TLineCtx& c, int x0, int y0, int x1, int y1) {
    // Draws the start point and excludes the end point, so joined segments never touch a shared
    // vertex twice, which would undo an XOR. On a tie the minor axis steps only when the major
    // axis runs negative. For example, (0,0)→(4,2) plots (0,0), (1,0), (2,1) and (3,1). A
    // zero-length segment plots nothing.
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            c.Plot(x0, y0);
            if (err > 0 || (err == 0 && sx < 0)) y0 += sy, err -= 2 * dx;
            err += 2 * dy;
            x0 += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            c.Plot(x0, y0);
            if (err > 0 || (err == 0 && sy < 0)) x0 += sx, err -= 2 * dy;
            err += 2 * dx;
            y0 += sy;
        }
    }
}

// The area a wide pen covers along a segment: a band of the pen's width with round ends.
TRegion WideSegment(TPoint a, TPoint b, int w) {
    // Places a disc of diameter w on each end point. For example, w = 5 at (10,10) gives the box
    // 8..13.
    TRegion r = EllipseRegion(a.X - w / 2, a.Y - w / 2, a.X - w / 2 + w, a.Y - w / 2 + w);
    r = Combine(r, EllipseRegion(b.X - w / 2, b.Y - w / 2, b.X - w / 2 + w, b.Y - w / 2 + w), TRgnOp::Or);
    double dx = b.X - a.X, dy = b.Y - a.Y, len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) {
        // The normal is scaled to half the width. Adding 0.5 moves the quad's vertices to pixel
        // centres, since polygon fills put vertices on pixel corners. When a == b only the discs
        // remain.
        double nx = -dy / len * w / 2.0, ny = dx / len * w / 2.0;
        double ax = a.X + 0.5, ay = a.Y + 0.5, bx = b.X + 0.5, by = b.Y + 0.5;
        r = Combine(r, PolygonRegionF({{{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}}, WINDING), TRgnOp::Or);
    }
    return r;
}
} // namespace

// The width is scaled to device units and floored at 1, so a zero-width pen still draws one pixel
// wide.
static int PenWidth(TDC* dc, TPenObj* pen) { return std::max(1, ScaleX(dc->S, pen->Width)); }

static uint32_t PenColor(TDC* dc, const TTarget& t, TPenObj* pen) {
    uint32_t c = ToPixel(ResolveColor(dc, pen->DCPen ? dc->S.DCPenColor : pen->Color));
    return t.Mono ? MonoPixel(c) : c;
}

// devPts in device coordinates.
void StrokePolyline(TDC* dc, TTarget& t, const std::vector<TPoint>& devPts, bool closed) {
    TPenObj* pen = dc->S.Pen;
    if (!pen || pen->Kind() == PS_NULL || devPts.empty()) return;
    // Works on a copy moved into pixel space. A closed stroke repeats the first point to draw the
    // closing segment.
    std::vector<TPoint> pts = devPts;
    for (TPoint& p : pts) p.Offset(t.Ox, t.Oy);
    if (closed && pts.size() > 1) pts.push_back(pts.front());
    int w = PenWidth(dc, pen);
    // Geometric pens wider than one pixel become a union of wide segments filled in the pen
    // colour, so line styles do not apply to them. A single point becomes one disc. Cosmetic
    // extended pens always take the thin path.
    if (w > 1 && !(pen->Ext && (pen->Style & PS_TYPE_MASK) == PS_COSMETIC)) {
        TRegion area;
        for (size_t i = 0; i + 1 < pts.size(); ++i) area = Combine(area, WideSegment(pts[i], pts[i + 1], w), TRgnOp::Or);
        if (pts.size() == 1) area = WideSegment(pts[0], pts[0], w);
        TPaint p;
        p.Color = PenColor(dc, t, pen);
        FillRegionPix(t, area, p, dc->S.Rop2);
        return;
    }
    TLineCtx c(t, t.Clip);
    c.Fg = PenColor(dc, t, pen);
    c.Bg = ToPixel(ResolveColor(dc, dc->S.BkColor));
    if (t.Mono) c.Bg = MonoPixel(c.Bg);
    c.Rop2Code = dc->S.Rop2;
    c.Style = &StylePattern(pen);
    for (int v : *c.Style) c.StyleLen += v;
    // Gaps are painted in the background colour only in opaque mode, and never for alternate or
    // user styles.
    c.DrawGaps = dc->S.BkMode == OPAQUE && pen->Kind() != PS_ALTERNATE && pen->Kind() != PS_USERSTYLE;
    // One context serves every segment, so the style phase carries on through the joints. A single
    // point plots nothing here.
    for (size_t i = 0; i + 1 < pts.size(); ++i) Bresenham(c, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y);
}

} // namespace gdi

using namespace gdi;

// Opens the target on construction and closes it on destruction only if it was opened. ok is false
// when the DC is missing or BeginTarget fails.
struct TDraw {
    TDC* dc;
    TTarget t;
    bool ok;
    explicit TDraw(HDC h) : dc(DCOf(h)), ok(dc && BeginTarget(dc, t)) {}
    ~TDraw() {
        if (ok) EndTarget(t);
    }
    // Converts the logical corners to device units, normalises them and moves the result into the
    // target's pixel space.
    TRect PixRect(int l, int tp, int r, int b) const {
        TPoint a = ToDevice(dc->S, {l, tp}), c = ToDevice(dc->S, {r, b});
        TRect x(a, c);
        x.NormalizeRect();
        x.Offset(t.Ox, t.Oy);
        return x;
    }
    TPoint Pix(TPoint p) const {
        p = ToDevice(dc->S, p);
        p.Offset(t.Ox, t.Oy);
        return p;
    }
};

// Paths record instead of drawing (GdiPath.cpp).
namespace gdi {
bool PathAddPolyline(TDC* dc, const std::vector<TPoint>& logical, bool startNew, bool closed);
bool PathAddRegionShape(TDC* dc, const std::vector<std::pair<double, double>>& devicePts);
} // namespace gdi

// ---------------------------------------------------------------------------------------------
// Rectangles and regions

int FillRect(HDC h, const RECT* r, HBRUSH hbr) {
    if (!r) return FALSE;
    TDraw d(h);
    if (!d.dc) return FALSE;
    // A handle value in the range 1..QOZ_SYSCOLOR_COUNT that is not a brush is read as a system
    // colour index plus one.
    auto* b = static_cast<TBrushObj*>(LookupObj(hbr, TKind::Brush));
    // System colour brushes may be passed as COLOR_xxx + 1.
    if (!b && std::uintptr_t(hbr) > 0 && std::uintptr_t(hbr) <= QOZ_SYSCOLOR_COUNT)
        b = SysBrushObj(int(std::uintptr_t(hbr)) - 1);
    if (!b) return FALSE;
    // With a valid DC but no target, nothing is drawn but the call still succeeds.
    if (!d.ok) return TRUE;
    TPaint p;
    if (!BrushPaint(d.dc, d.t, b, p)) return TRUE;
    // Always copies the brush, ignoring the DC's raster operation.
    FillRectPix(d.t, d.PixRect(r->Left, r->Top, r->Right, r->Bottom), p, R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC h, const RECT* r, HBRUSH hbr) {
    if (!r) return FALSE;
    TDraw d(h);
    auto* b = static_cast<TBrushObj*>(LookupObj(hbr, TKind::Brush));
    if (!d.dc || !b) return FALSE;
    if (!d.ok) return TRUE;
    TRect x = d.PixRect(r->Left, r->Top, r->Right, r->Bottom);
    if (x.IsEmpty()) return TRUE;
    TPaint p;
    if (!BrushPaint(d.dc, d.t, b, p)) return TRUE;
    // A one-pixel ring: the rectangle minus itself inset by one on every side.
    TRegion ring = Combine(TRegion::FromRect(x), TRegion::FromRect({x.Left + 1, x.Top + 1, x.Right - 1, x.Bottom - 1}), TRgnOp::Diff);
    FillRegionPix(d.t, ring, p, R2_COPYPEN);
    return TRUE;
}

BOOL InvertRect(HDC h, const RECT* r) {
    if (!r) return FALSE;
    TDraw d(h);
    if (!d.dc) return FALSE;
    if (!d.ok) return TRUE;
    TPaint p;
    // The paint is left at its defaults because R2_NOT never reads the pen colour.
    FillRectPix(d.t, d.PixRect(r->Left, r->Top, r->Right, r->Bottom), p, R2_NOT);
    return TRUE;
}

// A dotted rectangle drawn with XOR, every other pixel, so a second call removes it.
BOOL DrawFocusRect(HDC h, const RECT* r) {
    if (!r) return FALSE;
    TDraw d(h);
    if (!d.dc) return FALSE;
    if (!d.ok) return TRUE;
    TRect x = d.PixRect(r->Left, r->Top, r->Right, r->Bottom);
    if (x.IsEmpty()) return TRUE;
    TPixelClip clip(d.t.Clip);
    auto plot = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= d.t.Width || py >= d.t.Height || !clip.In(px, py)) return;
        uint32_t* q = d.t.Row(py) + px;
        *q = (*q ^ 0xFFFFFF) & 0xFFFFFF;
    };
    // The dots keep their phase with the rectangle's corner so that both passes match.
    for (int px = x.Left; px < x.Right; px += 2) plot(px, x.Top);
    // Dots form a checkerboard anchored at the top-left corner, so pixel (x, y) is hit when (x −
    // Left) + (y − Top) is even. A one-row rectangle skips the bottom row, since XOR-ing the top
    // row twice would erase it.
    for (int px = x.Left + ((x.Height() - 1) % 2); px < x.Right; px += 2)
        if (x.Height() > 1) plot(px, x.Bottom - 1);
    // The side columns stop short of the top and bottom rows, which the row loops already cover.
    // For example, width 5 puts the right column at an even offset, so it starts at Top + 2.
    for (int py = x.Top + 2; py < x.Bottom - 1; py += 2) plot(x.Left, py);
    for (int py = x.Top + ((x.Width() - 1) % 2 ? 1 : 2); py < x.Bottom - 1; py += 2)
        if (x.Width() > 1) plot(x.Right - 1, py);
    return TRUE;
}

// Only adds the target offset, so regions are never scaled.
static TRegion RegionToPix(TDraw& d, const TRegion& r) {
    // Regions are in device units; the mapping scale applies only to the origin.
    TRegion x = r;
    x.Offset(d.t.Ox, d.t.Oy);
    return x;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH hbr) {
    TDraw d(h);
    auto* r = static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region));
    auto* b = static_cast<TBrushObj*>(LookupObj(hbr, TKind::Brush));
    if (!d.dc || !r || !b) return FALSE;
    if (!d.ok) return TRUE;
    TPaint p;
    if (!BrushPaint(d.dc, d.t, b, p)) return TRUE;
    TRegion x = r->Rgn;
    // Regions are moved by the device position of the logical origin, then into pixel space.
    TPoint o = ToDevice(d.dc->S, {0, 0});
    x.Offset(o.X, o.Y);
    FillRegionPix(d.t, RegionToPix(d, x), p, R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    // Fills with the DC's selected brush by passing its object pointer as the brush handle.
    return FillRgn(h, rgn, reinterpret_cast<HBRUSH>(static_cast<TObj*>(dc->S.Brush)));
}

BOOL InvertRgn(HDC h, HRGN rgn) {
    TDraw d(h);
    auto* r = static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region));
    if (!d.dc || !r) return FALSE;
    if (!d.ok) return TRUE;
    TRegion x = r->Rgn;
    TPoint o = ToDevice(d.dc->S, {0, 0});
    x.Offset(o.X, o.Y);
    TPaint p;
    FillRegionPix(d.t, RegionToPix(d, x), p, R2_NOT);
    return TRUE;
}

// The frame is the part of the region within w/h of its outside.
BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH hbr, int w, int hh) {
    TDraw d(h);
    auto* r = static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region));
    auto* b = static_cast<TBrushObj*>(LookupObj(hbr, TKind::Brush));
    if (!d.dc || !r || !b || w < 0 || hh < 0) return FALSE;
    if (!d.ok) return TRUE;
    // Erodes the region by intersecting it with copies shifted by −w, 0, +w horizontally and −hh,
    // 0, +hh vertically. A zero amount yields only the 0 shift. For example, a 0..10 rectangle
    // with w = 2 and hh = 0 keeps 2..8, leaving two-pixel side bands. The amounts are in device
    // units.
    TRegion inner = r->Rgn;
    // Erode: the region shifted each way, intersected.
    for (int dx = -w; dx <= w; dx += w ? w : 1)
        for (int dy = -hh; dy <= hh; dy += hh ? hh : 1) {
            TRegion s = r->Rgn;
            s.Offset(dx, dy);
            inner = Combine(inner, s, TRgnOp::And);
            if (!hh) break;
        }
    TRegion ring = Combine(r->Rgn, inner, TRgnOp::Diff);
    TPoint o = ToDevice(d.dc->S, {0, 0});
    ring.Offset(o.X, o.Y);
    TPaint p;
    if (!BrushPaint(d.dc, d.t, b, p)) return TRUE;
    FillRegionPix(d.t, RegionToPix(d, ring), p, R2_COPYPEN);
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    TDraw d(h);
    if (!d.ok) return CLR_INVALID;
    TPoint p = d.Pix({x, y});
    if (p.X < 0 || p.Y < 0 || p.X >= d.t.Width || p.Y >= d.t.Height || !d.t.Clip.Contains(p.X, p.Y)) return CLR_INVALID;
    // Writes the pixel directly, ignoring the raster operation. It returns the colour actually
    // stored, after any monochrome conversion, or CLR_INVALID when the pixel is outside the target
    // or clipped.
    uint32_t v = ToPixel(ResolveColor(d.dc, c));
    if (d.t.Mono) v = MonoPixel(v);
    d.t.Row(p.Y)[p.X] = v;
    return ToColorRef(v);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF c) { return SetPixel(h, x, y, c) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
    TDC* dc = DCOf(h);
    TTarget t;
    if (!dc || !BeginTarget(dc, t)) return CLR_INVALID;
    TPoint p = ToDevice(dc->S, {x, y});
    p.Offset(t.Ox, t.Oy);
    if (p.X < 0 || p.Y < 0 || p.X >= t.Width || p.Y >= t.Height || !t.Clip.Contains(p.X, p.Y)) return CLR_INVALID;
    // The top byte of the stored pixel is dropped.
    return ToColorRef(t.Row(p.Y)[p.X] & 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Lines

BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    if (old) *old = dc->S.Cur;
    dc->S.Cur = {x, y};
    // While a path is recording, each move starts a new figure at the point.
    if (dc->PathOpen) PathAddPolyline(dc, {{x, y}}, true, false);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, LPPOINT p) {
    TDC* dc = DCOf(h);
    if (!dc || !p) return FALSE;
    *p = dc->S.Cur;
    return TRUE;
}

static BOOL DrawPolyline(HDC h, const std::vector<TPoint>& logical, bool closed) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    // In path mode the points become a new figure in logical units. Otherwise they are stroked,
    // and the last pixel stays unpainted because Bresenham excludes end points.
    if (d.dc->PathOpen) return PathAddPolyline(d.dc, logical, true, closed);
    if (!d.ok) return TRUE;
    std::vector<TPoint> dev;
    dev.reserve(logical.size());
    for (const TPoint& p : logical) dev.push_back(ToDevice(d.dc->S, p));
    StrokePolyline(d.dc, d.t, dev, closed);
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    TPoint from = dc->S.Cur;
    // The current position moves even when there is nothing to draw on.
    dc->S.Cur = {x, y};
    if (dc->PathOpen) return PathAddPolyline(dc, {{x, y}}, false, false);
    return DrawPolyline(h, {from, {x, y}}, false);
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
    if (!pts || n < 2) return FALSE;
    return DrawPolyline(h, std::vector<TPoint>(pts, pts + n), false);
}

BOOL PolylineTo(HDC h, const POINT* pts, int n) {
    TDC* dc = DCOf(h);
    if (!dc || !pts || n < 1) return FALSE;
    std::vector<TPoint> v{dc->S.Cur};
    v.insert(v.end(), pts, pts + n);
    dc->S.Cur = pts[n - 1];
    // In path mode only the new points are appended, extending the current figure.
    if (dc->PathOpen) return PathAddPolyline(dc, std::vector<TPoint>(pts, pts + n), false, false);
    return DrawPolyline(h, v, false);
}

BOOL PolyPolyline(HDC h, const POINT* pts, const DWORD* counts, DWORD n) {
    if (!pts || !counts) return FALSE;
    for (DWORD i = 0; i < n; ++i) {
        // Stops at the first bad count, leaving earlier polylines drawn. Each polyline is stroked
        // separately, so the style restarts for each one.
        if (counts[i] < 2) return FALSE;
        if (!Polyline(h, pts, int(counts[i]))) return FALSE;
        pts += counts[i];
    }
    return TRUE;
}

// Samples each cubic in 16 steps and emits the first control point once. For example, n = 7 gives
// two segments and 1 + 32 = 33 points.
static std::vector<TPoint> BezierPoints(const POINT* p, DWORD n) {
    std::vector<TPoint> out{p[0]};
    for (DWORD i = 0; i + 3 < n + 0 && i + 3 <= n - 1; i += 3) {
        const int steps = 16;
        for (int s = 1; s <= steps; ++s) {
            double t = double(s) / steps, u = 1 - t;
            double x = u * u * u * p[i].X + 3 * u * u * t * p[i + 1].X + 3 * u * t * t * p[i + 2].X + t * t * t * p[i + 3].X;
            double y = u * u * u * p[i].Y + 3 * u * u * t * p[i + 1].Y + 3 * u * t * t * p[i + 2].Y + t * t * t * p[i + 3].Y;
            out.push_back({int(std::lround(x)), int(std::lround(y))});
        }
    }
    return out;
}

BOOL PolyBezier(HDC h, const POINT* pts, DWORD n) {
    // n must be 1 + 3k.
    if (!pts || n < 4 || (n - 1) % 3) return FALSE;
    return DrawPolyline(h, BezierPoints(pts, n), false);
}

BOOL PolyBezierTo(HDC h, const POINT* pts, DWORD n) {
    TDC* dc = DCOf(h);
    // The current position is prefixed as the first control point, so n must be a multiple of 3.
    if (!dc || !pts || n < 3 || n % 3) return FALSE;
    std::vector<POINT> v{dc->S.Cur};
    v.insert(v.end(), pts, pts + n);
    dc->S.Cur = pts[n - 1];
    auto bp = BezierPoints(v.data(), DWORD(v.size()));
    // The first sample is the current position, where the figure already ends, so it is dropped.
    if (dc->PathOpen) return PathAddPolyline(dc, std::vector<TPoint>(bp.begin() + 1, bp.end()), false, false);
    return DrawPolyline(h, bp, false);
}

// ---------------------------------------------------------------------------------------------
// Filled shapes: the brush fills the inside, the pen outlines it.

static void FillAndFrame(TDraw& d, const TRegion& fill, const TRegion& frame) {
    TPaint p;
    // Both regions are already in pixel space. The brush fills first and the pen colour paints the
    // frame over it, both under the DC's raster operation.
    if (BrushPaint(d.dc, d.t, d.dc->S.Brush, p)) FillRegionPix(d.t, fill, p, d.dc->S.Rop2);
    TPenObj* pen = d.dc->S.Pen;
    if (pen && pen->Kind() != PS_NULL && !frame.Empty()) {
        TPaint q;
        q.Color = PenColor(d.dc, d.t, pen);
        FillRegionPix(d.t, frame, q, d.dc->S.Rop2);
    }
}

static bool NullPen(TDC* dc) { return !dc->S.Pen || dc->S.Pen->Kind() == PS_NULL; }

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    // Recorded as a closed four-point figure in logical units.
    if (d.dc->PathOpen) return PathAddPolyline(d.dc, {{l, t}, {r, t}, {r, b}, {l, b}}, true, true);
    if (!d.ok) return TRUE;
    TRect x = d.PixRect(l, t, r, b);
    if (NullPen(d.dc)) {
        // Without a pen the fill stops one pixel short on the right and bottom.
        FillAndFrame(d, TRegion::FromRect({x.Left, x.Top, x.Right - 1, x.Bottom - 1}), {});
        return TRUE;
    }
    int w = PenWidth(d.dc, d.dc->S.Pen);
    TRect outer = x;
    // A wide pen is centred on the edges. w = 5 widens 2 on every side, and w = 4 widens 2 on the
    // left and top and 1 on the right and bottom. PS_INSIDEFRAME keeps the outline inside the box.
    if (w > 1 && d.dc->S.Pen->Kind() != PS_INSIDEFRAME) outer = {x.Left - w / 2, x.Top - w / 2, x.Right + (w - 1) / 2, x.Bottom + (w - 1) / 2};
    TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
    TRegion ring = Combine(TRegion::FromRect(outer), TRegion::FromRect(inner), TRgnOp::Diff);
    if (d.dc->S.Pen->Kind() == PS_SOLID || d.dc->S.Pen->Kind() == PS_INSIDEFRAME || w > 1) {
        FillAndFrame(d, TRegion::FromRect(inner), ring);
    } else {
        FillAndFrame(d, TRegion::FromRect(inner), {});
        // Thin styled pens stroke the outer pixel rectangle instead. The points are moved back to
        // device units because StrokePolyline adds the offset again.
        std::vector<TPoint> dev{{x.Left, x.Top}, {x.Right - 1, x.Top}, {x.Right - 1, x.Bottom - 1}, {x.Left, x.Bottom - 1}};
        for (TPoint& p : dev) p.Offset(-d.t.Ox, -d.t.Oy);
        StrokePolyline(d.dc, d.t, dev, true);
    }
    return TRUE;
}

// Closed outlines of ellipses and rounded rectangles for paths, in logical coordinates.
static std::vector<TPoint> EllipsePoints(int l, int t, int r, int b, int cw, int ch) {
    std::vector<TPoint> pts;
    double rx = cw / 2.0, ry = ch / 2.0;
    const int steps = 16; // per quarter
    struct TCorner {
        double cx, cy, a0;
    } corners[4] = {{r - rx, t + ry, 0}, {l + rx, t + ry, M_PI / 2}, {l + rx, b - ry, M_PI}, {r - rx, b - ry, 3 * M_PI / 2}};
    for (const auto& c : corners)
        for (int i = 0; i <= steps; ++i) {
            double a = c.a0 + (M_PI / 2) * i / steps;
            TPoint p{int(std::lround(c.cx + rx * std::cos(a))), int(std::lround(c.cy - ry * std::sin(a)))};
            if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
        }
    return pts;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    if (d.dc->PathOpen) return PathAddPolyline(d.dc, EllipsePoints(l, t, r, b, r - l, b - t), true, true);
    if (!d.ok) return TRUE;
    TRect x = d.PixRect(l, t, r, b);
    if (NullPen(d.dc)) {
        FillAndFrame(d, EllipseRegion(x.Left, x.Top, x.Right - 1, x.Bottom - 1), {});
        return TRUE;
    }
    int w = PenWidth(d.dc, d.dc->S.Pen);
    // The same widening as Rectangle. The pen ring is filled solid, so styles do not apply.
    if (w > 1 && d.dc->S.Pen->Kind() != PS_INSIDEFRAME) x = {x.Left - w / 2, x.Top - w / 2, x.Right + (w - 1) / 2, x.Bottom + (w - 1) / 2};
    TRegion outer = EllipseRegion(x.Left, x.Top, x.Right, x.Bottom);
    TRegion inner = EllipseRegion(x.Left + w, x.Top + w, x.Right - w, x.Bottom - w);
    FillAndFrame(d, inner, Combine(outer, inner, TRgnOp::Diff));
    return TRUE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int cw, int ch) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    if (d.dc->PathOpen)
        return PathAddPolyline(d.dc, EllipsePoints(l, t, r, b, std::min(std::abs(cw), r - l), std::min(std::abs(ch), b - t)), true, true);
    if (!d.ok) return TRUE;
    TRect x = d.PixRect(l, t, r, b);
    cw = ScaleX(d.dc->S, std::abs(cw));
    ch = ScaleY(d.dc->S, std::abs(ch));
    if (NullPen(d.dc)) {
        FillAndFrame(d, RoundRectRegion(x.Left, x.Top, x.Right - 1, x.Bottom - 1, cw, ch), {});
        return TRUE;
    }
    int w = PenWidth(d.dc, d.dc->S.Pen);
    TRegion outer = RoundRectRegion(x.Left, x.Top, x.Right, x.Bottom, cw, ch);
    // The inner corners shrink by 2w so that they follow the outer curve.
    TRegion inner = RoundRectRegion(x.Left + w, x.Top + w, x.Right - w, x.Bottom - w, cw - 2 * w, ch - 2 * w);
    FillAndFrame(d, inner, Combine(outer, inner, TRgnOp::Diff));
    return TRUE;
}

static BOOL PolyPolygonImpl(HDC h, const std::vector<std::vector<TPoint>>& polys) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    // Each polygon becomes its own closed figure.
    if (d.dc->PathOpen) {
        for (auto& p : polys) PathAddPolyline(d.dc, p, true, true);
        return TRUE;
    }
    if (!d.ok) return TRUE;
    std::vector<std::vector<TPoint>> pix;
    for (auto& p : polys) {
        pix.emplace_back();
        for (const TPoint& q : p) pix.back().push_back(d.Pix(q));
    }
    TPaint br;
    // All polygons are filled as one region, so the fill mode sees their overlaps together. The
    // outlines follow, one closed stroke per polygon.
    if (BrushPaint(d.dc, d.t, d.dc->S.Brush, br)) FillRegionPix(d.t, PolygonRegion(pix, d.dc->S.PolyFillMode), br, d.dc->S.Rop2);
    for (auto& p : polys) {
        std::vector<TPoint> dev;
        for (const TPoint& q : p) dev.push_back(ToDevice(d.dc->S, q));
        StrokePolyline(d.dc, d.t, dev, true);
    }
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
    if (!pts || n < 2) return FALSE;
    return PolyPolygonImpl(h, {std::vector<TPoint>(pts, pts + n)});
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int n) {
    if (!pts || !counts || n <= 0) return FALSE;
    std::vector<std::vector<TPoint>> polys;
    for (int i = 0; i < n; ++i) {
        // Every count is checked before anything is drawn.
        if (counts[i] < 2) return FALSE;
        polys.emplace_back(pts, pts + counts[i]);
        pts += counts[i];
    }
    return PolyPolygonImpl(h, polys);
}

// ---------------------------------------------------------------------------------------------
// Arcs

namespace {
enum class TArcKind { Arc, ArcTo, Pie, Chord };

// Points of the arc in pixel-centre space, from the start radial to the end radial.
std::vector<std::pair<double, double>> ArcPoints(const TRect& box, TPoint s, TPoint e, bool clockwise) {
    // The centre and radii are in pixel-centre space. For example, box 0..10 gives cx = 4.5 and rx
    // = 4.5. An empty box gives no points.
    double cx = (box.Left + box.Right - 1) / 2.0, cy = (box.Top + box.Bottom - 1) / 2.0;
    double rx = (box.Right - box.Left - 1) / 2.0, ry = (box.Bottom - box.Top - 1) / 2.0;
    std::vector<std::pair<double, double>> out;
    if (rx < 0 || ry < 0) return out;
    // Gives the ellipse parameter at which each radial meets the curve, with y negated for screen
    // space. A zero radius is replaced by 1.
    double a0 = std::atan2(-(s.Y - cy) * (rx ? rx : 1), (s.X - cx) * (ry ? ry : 1));
    double a1 = std::atan2(-(e.Y - cy) * (rx ? rx : 1), (e.X - cx) * (ry ? ry : 1));
    double sweep = clockwise ? a0 - a1 : a1 - a0;
    while (sweep <= 0) sweep += 2 * M_PI;
    // Uses about one step per pixel of arc on the larger radius, with a minimum of 4. For example,
    // radius 4.5 over π gives 14 steps and 15 points.
    int steps = std::max(4, int(sweep * std::max(rx, ry)));
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + (clockwise ? -1 : 1) * sweep * i / steps;
        out.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return out;
}
} // namespace

static BOOL ArcShape(HDC h, TArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    TDraw d(h);
    if (!d.dc) return FALSE;
    TRect box = d.PixRect(l, t, r, b);
    TPoint s = d.Pix({x1, y1}), e = d.Pix({x2, y2});
    bool cw = d.dc->S.ArcDirection == AD_CLOCKWISE;
    auto pts = ArcPoints(box, s, e, cw);
    if (pts.empty()) return TRUE;
    std::vector<TPoint> line;
    for (auto& p : pts) {
        TPoint q{int(std::lround(p.first)), int(std::lround(p.second))};
        if (line.empty() || !(line.back() == q)) line.push_back(q);
    }
    TPoint centre{int(std::lround((box.Left + box.Right - 1) / 2.0)), int(std::lround((box.Top + box.Bottom - 1) / 2.0))};
    // ArcTo draws a line from the current position to the arc start and moves the current position
    // to the rounded arc end.
    if (kind == TArcKind::ArcTo) {
        TPoint cur = d.Pix(d.dc->S.Cur);
        line.insert(line.begin(), cur);
        TPoint endLog{line.back().X - d.t.Ox, line.back().Y - d.t.Oy};
        d.dc->S.Cur = ToLogical(d.dc->S, endLog);
    }
    if (d.dc->PathOpen) {
        std::vector<TPoint> logical;
        // The arc is computed in pixel space, so paths get its points converted back to logical
        // units. ArcTo continues the current figure instead of starting one.
        for (TPoint p : line) logical.push_back(ToLogical(d.dc->S, {p.X - d.t.Ox, p.Y - d.t.Oy}));
        if (kind == TArcKind::Pie) logical.push_back(ToLogical(d.dc->S, {centre.X - d.t.Ox, centre.Y - d.t.Oy}));
        return PathAddPolyline(d.dc, logical, kind != TArcKind::ArcTo, kind == TArcKind::Pie || kind == TArcKind::Chord);
    }
    if (!d.ok) return TRUE;
    if (kind == TArcKind::Pie || kind == TArcKind::Chord) {
        std::vector<std::pair<double, double>> poly;
        // Fill vertices are moved by 0.5 so pixel centres land on the pixel-corner grid that
        // polygon fills use. A pie closes through the centre and a chord closes straight.
        for (auto& p : pts) poly.push_back({p.first + 0.5, p.second + 0.5});
        if (kind == TArcKind::Pie) poly.push_back({centre.X + 0.5, centre.Y + 0.5});
        TPaint br;
        if (BrushPaint(d.dc, d.t, d.dc->S.Brush, br)) FillRegionPix(d.t, PolygonRegionF({poly}, WINDING), br, d.dc->S.Rop2);
        if (kind == TArcKind::Pie) line.push_back(centre);
    }
    std::vector<TPoint> dev;
    for (TPoint p : line) dev.push_back({p.X - d.t.Ox, p.Y - d.t.Oy});
    bool closed = kind == TArcKind::Pie || kind == TArcKind::Chord;
    // An open arc includes its last pixel, unlike LineTo.
    if (!closed && dev.size() >= 1) {
        TPoint last = dev.back();
        // A second one-pixel segment is stroked from the last point, because Bresenham would
        // otherwise leave that point unplotted.
        dev.push_back({last.X + 1, last.Y});
        StrokePolyline(d.dc, d.t, std::vector<TPoint>(dev.begin(), dev.end() - 1), false);
        StrokePolyline(d.dc, d.t, {last, dev.back()}, false);
    } else {
        StrokePolyline(d.dc, d.t, dev, closed);
    }
    return TRUE;
}

// Each of the four shapes is ArcShape with its kind, and all follow the DC's arc direction.
BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(h, TArcKind::Arc, l, t, r, b, x1, y1, x2, y2); }
BOOL ArcTo(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(h, TArcKind::ArcTo, l, t, r, b, x1, y1, x2, y2); }
BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(h, TArcKind::Pie, l, t, r, b, x1, y1, x2, y2); }
BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(h, TArcKind::Chord, l, t, r, b, x1, y1, x2, y2); }
