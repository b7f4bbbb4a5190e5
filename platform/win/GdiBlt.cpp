// Block transfers: PatBlt, BitBlt, StretchBlt and MaskBlt with ternary raster operations and
// the colour/monochrome conversions, AlphaBlend, TransparentBlt, GradientFill and the DIB calls.

#include <algorithm>
#include <cmath>

#include "win/GdiInternal.h"

using namespace gdi;

namespace {

// Packs the colour bytes into 0xRRGGBB and drops rgbReserved, so a table entry can be compared
// with plain values such as 0 and 0xFFFFFF.
uint32_t Quad(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// A source of pixels: a DC's buffer or a decoded DIB.
struct TSrc {
    // Pixels are row-major with StridePx pixels per row. At does no bounds check, so callers must
    // test x against W and y against H first, as ForEachDest does.
    const uint32_t* Px = nullptr;
    int W = 0, H = 0, StridePx = 0;
    bool Mono = false;
    // MakeConv copies this into TConv::SrcBk. When a colour source is drawn onto a mono target,
    // source pixels equal to it become white and all others black.
    uint32_t Bk = 0xFFFFFF; // the source DC's background colour, for conversion to mono
    uint32_t At(int x, int y) const { return Px[std::ptrdiff_t(y) * StridePx + x]; }
};

struct TBltGeom {
    int Dx, Dy, Dw, Dh; // destination in buffer pixels (w/h may be negative for mirroring)
    int Sx, Sy, Sw, Sh; // source in source pixels
};

// The device rectangle of logical (x, y, w, h), kept unnormalised so negative sizes mirror.
void DevRect(TDC* dc, const TTarget& t, int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh) {
    // Both corners go through the mapping separately. A mapping mode that flips an axis therefore
    // yields a negative ow or oh, which ForEachDest reads as a mirror.
    TPoint a = ToDevice(dc->S, {x, y}), b = ToDevice(dc->S, {x + w, y + h});
    ox = a.X + t.Ox;
    oy = a.Y + t.Oy;
    ow = b.X - a.X;
    oh = b.Y - a.Y;
}

// Runs the per-pixel operation over the destination, clipped, with nearest-pixel stretching.
template <class F> void ForEachDest(TTarget& t, const TBltGeom& g, const TSrc* src, F&& f) {
    // A negative extent mirrors; its first pixel is still the one at the origin.
    int dx0 = g.Dw < 0 ? g.Dx + g.Dw + 1 : g.Dx, dy0 = g.Dh < 0 ? g.Dy + g.Dh + 1 : g.Dy;
    // Turns the signed extent into a half-open range. For example, Dx=10 and Dw=-4 give dx0=7 and
    // dx1=11, which covers pixels 7..10.
    int dx1 = dx0 + std::abs(g.Dw), dy1 = dy0 + std::abs(g.Dh);
    // Mirroring happens only when exactly one of the destination and source extents is negative;
    // two negative extents cancel out.
    bool mirrorX = (g.Dw < 0) != (g.Sw < 0), mirrorY = (g.Dh < 0) != (g.Sh < 0);
    int sw = std::abs(g.Sw), sh = std::abs(g.Sh), dw = dx1 - dx0, dh = dy1 - dy0;
    int sx0 = g.Sw < 0 ? g.Sx + g.Sw + 1 : g.Sx, sy0 = g.Sh < 0 ? g.Sy + g.Sh + 1 : g.Sy;
    // A zero extent draws nothing, and the check comes before the vectors are sized from dw and
    // dh.
    if (dw <= 0 || dh <= 0) return;
    TRect dr{dx0, dy0, dx1, dy1};
    std::vector<int> mapX(static_cast<size_t>(dw)), mapY(static_cast<size_t>(dh));
    for (int i = 0; i < dw; ++i) {
        // Samples at each destination pixel's centre. With dw=4 and sw=2, i=0..3 give k=0,0,1,1.
        // The 64-bit product keeps large extents from overflowing.
        int k = int((int64_t(2 * i + 1) * sw) / (2 * dw));
        mapX[size_t(i)] = sx0 + (mirrorX ? sw - 1 - k : k);
    }
    for (int i = 0; i < dh; ++i) {
        int k = int((int64_t(2 * i + 1) * sh) / (2 * dh));
        mapY[size_t(i)] = sy0 + (mirrorY ? sh - 1 - k : k);
    }
    // Each clip rectangle is intersected with the destination separately, so only pixels inside
    // the clip are visited.
    for (const TRect& c : t.Clip.Rects) {
        TRect r;
        if (!IntersectRect(r, c, dr)) continue;
        for (int y = r.Top; y < r.Bottom; ++y) {
            int sy = mapY[size_t(y - dy0)];
            // When a source is given, source rows and columns outside it leave the destination
            // pixel as it was. Pattern-only operations pass no source and skip these tests.
            if (src && (sy < 0 || sy >= src->H)) continue;
            uint32_t* row = t.Row(y);
            for (int x = r.Left; x < r.Right; ++x) {
                int sx = mapX[size_t(x - dx0)];
                if (src && (sx < 0 || sx >= src->W)) continue;
                f(row[x], x, y, sx, sy);
            }
        }
    }
}

// Takes the source DC's buffer as-is, in device pixels. The background colour comes from the
// source DC, because that is the colour that turns white in a colour-to-mono transfer.
bool MakeSrc(TDC* dc, TTarget& st, TSrc& s) {
    if (!SourceTarget(dc, st)) return false;
    s.Px = st.Bits;
    s.W = st.Width;
    s.H = st.Height;
    s.StridePx = st.StridePx;
    s.Mono = st.Mono;
    s.Bk = ToPixel(ResolveColor(dc, dc->S.BkColor));
    return true;
}

// Source pixel converted to the destination's format.
struct TConv {
    // At most one of these is set; between two targets of the same kind, operator() passes the
    // pixel through with its top byte cleared.
    bool ToMono = false, FromMono = false;
    uint32_t SrcBk = 0, Text = 0, Bk = 0;
    uint32_t operator()(uint32_t s) const {
        s &= 0xFFFFFF;
        if (ToMono) return s == SrcBk ? 0xFFFFFF : 0;
        // A mono source pixel that is non-zero (white) takes the destination's background colour;
        // zero (black) takes its text colour.
        if (FromMono) return s ? Bk : Text;
        return s;
    }
};

TConv MakeConv(TDC* dst, const TTarget& t, const TSrc& s) {
    TConv c;
    c.ToMono = t.Mono && !s.Mono;
    c.FromMono = s.Mono && !t.Mono;
    c.SrcBk = s.Bk & 0xFFFFFF;
    c.Text = ToPixel(ResolveColor(dst, dst->S.TextColor));
    c.Bk = ToPixel(ResolveColor(dst, dst->S.BkColor));
    return c;
}

// With no pattern in use it returns 0, and for a solid brush it returns the colour. Otherwise it
// tiles the pattern from its origin and wraps negative remainders. For example, x=3, OrgX=5 and
// PatW=8 give -2, which wraps to 6.
uint32_t PatAt(const TPaint& p, bool has, int x, int y) {
    if (!has) return 0;
    if (!p.Pattern) return p.Color;
    int px = (x - p.OrgX) % p.PatW, py = (y - p.OrgY) % p.PatH;
    if (px < 0) px += p.PatW;
    if (py < 0) py += p.PatH;
    return p.Pat[py * p.PatW + px];
}

// Copies the source so that overlapping transfers inside one buffer read the old pixels.
struct TSrcCopy {
    std::vector<uint32_t> Data;
    // Copies only when the source and destination share one buffer. The copy spans StridePx*H
    // pixels, and s then reads the old pixels while the destination is rewritten.
    void Detach(TSrc& s, const TTarget& t) {
        if (s.Px != t.Bits) return;
        Data.assign(s.Px, s.Px + size_t(s.StridePx) * s.H);
        s.Px = Data.data();
    }
};

BOOL StretchCore(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs,
                 DWORD rop, const TSrc* rawSrc, TBitmapObj* mask, int xm, int ym) {
    TDC* dst = DCOf(hdcDest);
    if (!dst) return FALSE;
    // The low 24 bits are the ternary raster operation used where the mask bit is set (or
    // everywhere when there is no mask).
    DWORD fore = rop & 0x00FFFFFF;
    // With a mask, the rop's high byte is moved into the raster-op index position and becomes the
    // background operation for clear mask bits.
    DWORD back = mask ? ((rop >> 8) & 0x00FF0000) : fore;
    bool needSrc = RopUsesSource(fore) || RopUsesSource(back);
    TDC* src = nullptr;
    // A source DC is looked up only when an operation reads the source. This lets PatBlt pass a
    // null hdcSrc, and lets DIB callers pass their pixels in rawSrc instead.
    if (needSrc && !rawSrc) {
        src = DCOf(hdcSrc);
        if (!src) return FALSE;
    }
    TTarget t;
    // A destination that cannot be started is reported as success with nothing drawn.
    if (!BeginTarget(dst, t)) return TRUE;
    TBltGeom g;
    DevRect(dst, t, xd, yd, wd, hd, g.Dx, g.Dy, g.Dw, g.Dh);
    TSrc s;
    TTarget st;
    TSrcCopy copy;
    if (needSrc) {
        if (rawSrc) {
            s = *rawSrc;
        } else {
            // BeginTarget has already run on the destination, so it must be ended before the
            // failure is returned.
            if (!MakeSrc(src, st, s)) {
                EndTarget(t);
                return FALSE;
            }
            int sx, sy, sw, sh;
            // The source rectangle uses the source DC's own mapping. A rawSrc rectangle is already
            // in source pixels and skips this step.
            DevRect(src, st, xs, ys, ws, hs, sx, sy, sw, sh);
            xs = sx, ys = sy, ws = sw, hs = sh;
        }
        copy.Detach(s, t);
        g.Sx = xs, g.Sy = ys, g.Sw = ws, g.Sh = hs;
    } else {
        // Making the source extent equal to the destination extent keeps ForEachDest from
        // mirroring or stretching an operation that has no source.
        g.Sx = 0, g.Sy = 0, g.Sw = g.Dw, g.Sh = g.Dh;
    }
    TPaint pat;
    // The brush is only resolved when an operation reads the pattern. Otherwise hasPat stays false
    // and PatAt supplies 0.
    bool hasPat = (RopUsesPattern(fore) || RopUsesPattern(back)) && BrushPaint(dst, t, dst->S.Brush, pat);
    TConv conv = needSrc ? MakeConv(dst, t, s) : TConv{};
    // Load must come before the per-pixel lambda reads mask->Pixels().
    if (mask) mask->Load();
    // Fast path: plain copies between buffers of one format, no stretching.
    if (fore == SRCCOPY && !mask && needSrc && g.Dw == g.Sw && g.Dh == g.Sh && g.Dw > 0 && g.Dh > 0 &&
        !conv.ToMono && !conv.FromMono) {
        TRect dr{g.Dx, g.Dy, g.Dx + g.Dw, g.Dy + g.Dh};
        for (const TRect& c : t.Clip.Rects) {
            TRect r;
            if (!IntersectRect(r, c, dr)) continue;
            // Destination x maps to source column x - Dx + Sx, so only x in [Dx - Sx, Dx - Sx + W)
            // reads inside the source. For example, Dx=5, Sx=-2 and W=10 give x0≥7 and x1≤17.
            int x0 = std::max(r.Left, g.Dx - g.Sx), x1 = std::min(r.Right, g.Dx - g.Sx + s.W);
            if (x1 <= x0) continue;
            for (int y = r.Top; y < r.Bottom; ++y) {
                int sy = y - g.Dy + g.Sy;
                if (sy < 0 || sy >= s.H) continue;
                // The rows never overlap, because Detach gave a separate copy whenever the source
                // buffer is the destination buffer.
                std::memcpy(t.Row(y) + x0, s.Px + std::ptrdiff_t(sy) * s.StridePx + (x0 - g.Dx + g.Sx), size_t(x1 - x0) * 4);
            }
        }
        EndTarget(t);
        return TRUE;
    }
    // HALFTONE shrinking averages the source pixels that fall on each destination pixel.
    if (dst->S.StretchMode == HALFTONE && fore == SRCCOPY && !mask && needSrc && !conv.ToMono && !conv.FromMono &&
        (std::abs(g.Dw) < std::abs(g.Sw) || std::abs(g.Dh) < std::abs(g.Sh)) && g.Dw && g.Dh) {
        // This path runs only when at least one axis shrinks. An axis that grows falls back to
        // repeating source pixels through range.
        int dw = std::abs(g.Dw), dh = std::abs(g.Dh), sw = std::abs(g.Sw), sh = std::abs(g.Sh);
        int sx0 = g.Sw < 0 ? g.Sx + g.Sw + 1 : g.Sx, sy0 = g.Sh < 0 ? g.Sy + g.Sh + 1 : g.Sy;
        bool mx = (g.Dw < 0) != (g.Sw < 0), my = (g.Dh < 0) != (g.Sh < 0);
        int dx0 = g.Dw < 0 ? g.Dx + g.Dw + 1 : g.Dx, dy0 = g.Dh < 0 ? g.Dy + g.Dh + 1 : g.Dy;
        // Gives the source span [a, b) for destination index i, with at least one pixel. For
        // example, d=3 and sLen=8 give spans [0,2), [2,5) and [5,8). Mirroring reverses i first.
        auto range = [](int i, int d, int sLen, bool mirror, int& a, int& b) {
            int k = mirror ? d - 1 - i : i;
            a = int(int64_t(k) * sLen / d);
            b = std::max(a + 1, int(int64_t(k + 1) * sLen / d));
        };
        TRect dr{dx0, dy0, dx0 + dw, dy0 + dh};
        for (const TRect& c : t.Clip.Rects) {
            TRect r;
            if (!IntersectRect(r, c, dr)) continue;
            for (int y = r.Top; y < r.Bottom; ++y) {
                int ya, yb;
                range(y - dy0, dh, sh, my, ya, yb);
                for (int x = r.Left; x < r.Right; ++x) {
                    int xa, xb;
                    range(x - dx0, dw, sw, mx, xa, xb);
                    uint32_t sr = 0, sg = 0, sb = 0, n = 0;
                    for (int yy = sy0 + ya; yy < sy0 + yb; ++yy) {
                        if (yy < 0 || yy >= s.H) continue;
                        for (int xx = sx0 + xa; xx < sx0 + xb; ++xx) {
                            if (xx < 0 || xx >= s.W) continue;
                            uint32_t v = s.At(xx, yy);
                            sr += (v >> 16) & 0xFF, sg += (v >> 8) & 0xFF, sb += v & 0xFF, ++n;
                        }
                    }
                    // Rounds each channel's average. Reds of 10, 11 and 11 give (32+1)/3=11. When
                    // every sampled pixel lay outside the source (n is 0), the destination is left
                    // unchanged.
                    if (n) t.Row(y)[x] = (((sr + n / 2) / n) << 16) | (((sg + n / 2) / n) << 8) | ((sb + n / 2) / n);
                }
            }
        }
        EndTarget(t);
        return TRUE;
    }
    // The general path handles raster operations, masks, format conversion and plain nearest-pixel
    // stretching.
    ForEachDest(t, g, needSrc ? &s : nullptr, [&](uint32_t& d, int x, int y, int sx, int sy) {
        uint32_t sv = needSrc ? conv(s.At(sx, sy)) : 0;
        uint32_t pv = PatAt(pat, hasPat, x, y);
        DWORD r = fore;
        if (mask) {
            // The mask is read 1:1 relative to the destination origin and is never stretched.
            // MaskBlt passes equal source and destination sizes.
            int mx = x - g.Dx + xm, my = y - g.Dy + ym;
            // Mask pixels outside the bitmap count as clear bits and select the background
            // operation.
            bool bit = mx >= 0 && my >= 0 && mx < mask->Width && my < mask->Height && (mask->Pixels()[my * mask->Width + mx] & 0xFFFFFF);
            r = bit ? fore : back;
        }
        // Rop3 gets the destination without its top byte; on mono targets the result is passed
        // through MonoPixel.
        d = Rop3(r, pv, sv, d & 0xFFFFFF);
        if (t.Mono) d = MonoPixel(d);
    });
    EndTarget(t);
    return TRUE;
}

} // namespace

BOOL PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
    // An operation that reads the source cannot be done without one, so it fails before anything
    // is drawn.
    if (RopUsesSource(rop)) return FALSE;
    return StretchCore(h, x, y, w, ht, nullptr, 0, 0, 0, 0, rop, nullptr, nullptr, 0, 0);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
    // Equal source and destination sizes let a SRCCOPY between buffers of one format take
    // StretchCore's memcpy path.
    return StretchCore(hdc, x, y, cx, cy, src, x1, y1, cx, cy, rop, nullptr, nullptr, 0, 0);
}

BOOL StretchBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
    return StretchCore(hdc, xd, yd, wd, hd, src, xs, ys, ws, hs, rop, nullptr, nullptr, 0, 0);
}

BOOL MaskBlt(HDC hdc, int xd, int yd, int w, int h, HDC src, int xs, int ys, HBITMAP hbmMask, int xm, int ym, DWORD rop) {
    auto* mask = static_cast<TBitmapObj*>(LookupObj(hbmMask, TKind::Bitmap));
    // A non-null handle must name a mono bitmap. A null mask falls back to BitBlt using only the
    // low 24 bits as the operation.
    if (hbmMask && (!mask || !mask->Mono)) return FALSE;
    if (!mask) return BitBlt(hdc, xd, yd, w, h, src, xs, ys, rop & 0xFFFFFF);
    return StretchCore(hdc, xd, yd, w, h, src, xs, ys, w, h, rop, nullptr, mask, xm, ym);
}

// ---------------------------------------------------------------------------------------------

static inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // Computes a*b/255 rounded, for 8-bit values. 255*255 gives 255, and 128*255 gives 128.
    uint32_t v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

BOOL AlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
    TDC* dst = DCOf(hdcDest);
    TDC* src = DCOf(hdcSrc);
    if (!dst || !src || bf.BlendOp != AC_SRC_OVER) return FALSE;
    // Negative extents are refused, so AlphaBlend never mirrors.
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0) return FALSE;
    TTarget t, st;
    TSrc s;
    if (!MakeSrc(src, st, s)) return FALSE;
    int sx, sy, sw, sh;
    DevRect(src, st, xs, ys, ws, hs, sx, sy, sw, sh);
    // The source rectangle must lie inside the source surface.
    if (sx < 0 || sy < 0 || sx + sw > s.W || sy + sh > s.H) return FALSE;
    // The source is checked before the destination target is started, so those failures need no
    // EndTarget.
    if (!BeginTarget(dst, t)) return TRUE;
    TSrcCopy copy;
    copy.Detach(s, t);
    TBltGeom g;
    DevRect(dst, t, xd, yd, wd, hd, g.Dx, g.Dy, g.Dw, g.Dh);
    g.Sx = sx, g.Sy = sy, g.Sw = sw, g.Sh = sh;
    uint32_t ca = bf.SourceConstantAlpha;
    // With AC_SRC_ALPHA the source is taken as premultiplied. Every source channel is scaled by
    // the constant alpha, and the destination is scaled by 255 minus the scaled source alpha.
    bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
    ForEachDest(t, g, &s, [&](uint32_t& d, int, int, int px, int py) {
        uint32_t sv = s.At(px, py);
        if (perPixel) {
            uint32_t sr = Mul255((sv >> 16) & 0xFF, ca), sg = Mul255((sv >> 8) & 0xFF, ca), sb = Mul255(sv & 0xFF, ca);
            uint32_t sa = Mul255(sv >> 24, ca), inv = 255 - sa;
            uint32_t dr = sr + Mul255((d >> 16) & 0xFF, inv), dg = sg + Mul255((d >> 8) & 0xFF, inv);
            uint32_t db = sb + Mul255(d & 0xFF, inv), da = sa + Mul255(d >> 24, inv);
            // The sum can pass 255 when a source colour channel is larger than its alpha, so each
            // channel is clamped.
            d = (std::min(da, 255u) << 24) | (std::min(dr, 255u) << 16) | (std::min(dg, 255u) << 8) | std::min(db, 255u);
        } else {
            // Without per-pixel alpha, every channel, including the top byte, is a blend of source
            // and destination weighted by ca and 255 - ca.
            uint32_t inv = 255 - ca;
            uint32_t dr = Mul255((sv >> 16) & 0xFF, ca) + Mul255((d >> 16) & 0xFF, inv);
            uint32_t dg = Mul255((sv >> 8) & 0xFF, ca) + Mul255((d >> 8) & 0xFF, inv);
            uint32_t db = Mul255(sv & 0xFF, ca) + Mul255(d & 0xFF, inv);
            uint32_t da = Mul255(sv >> 24, ca) + Mul255(d >> 24, inv);
            d = (std::min(da, 255u) << 24) | (std::min(dr, 255u) << 16) | (std::min(dg, 255u) << 8) | std::min(db, 255u);
        }
        if (t.Mono) d = MonoPixel(d);
    });
    EndTarget(t);
    return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys, int ws, int hs, UINT crTransparent) {
    TDC* dst = DCOf(hdcDest);
    TDC* src = DCOf(hdcSrc);
    // TransparentBlt requires positive extents on both sides, so it does not mirror.
    if (!dst || !src || wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return FALSE;
    TTarget t, st;
    TSrc s;
    if (!MakeSrc(src, st, s)) return FALSE;
    if (!BeginTarget(dst, t)) return TRUE;
    TSrcCopy copy;
    copy.Detach(s, t);
    TBltGeom g;
    DevRect(dst, t, xd, yd, wd, hd, g.Dx, g.Dy, g.Dw, g.Dh);
    DevRect(src, st, xs, ys, ws, hs, g.Sx, g.Sy, g.Sw, g.Sh);
    TConv conv = MakeConv(dst, t, s);
    // The key colour is resolved against the source DC. For a mono source it is reduced with
    // MonoPixel so that it can match the source's own pixels.
    uint32_t key = ToPixel(ResolveColor(src, crTransparent));
    if (s.Mono) key = MonoPixel(key);
    ForEachDest(t, g, &s, [&](uint32_t& d, int, int, int px, int py) {
        // The comparison uses the raw source value, and only pixels that do not match are
        // converted and written.
        uint32_t sv = s.At(px, py) & 0xFFFFFF;
        if (sv != key) d = conv(sv);
    });
    EndTarget(t);
    return TRUE;
}

BOOL GradientFill(HDC h, TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, ULONG mode) {
    TDC* dc = DCOf(h);
    if (!dc || !v || !mesh) return FALSE;
    TTarget t;
    if (!BeginTarget(dc, t)) return TRUE;
    // Vertex positions are logical coordinates, mapped to buffer pixels the same way DevRect maps
    // them.
    auto pix = [&](const TRIVERTEX& q) {
        TPoint p = ToDevice(dc->S, {q.x, q.y});
        return TPoint(p.X + t.Ox, p.Y + t.Oy);
    };
    auto put = [&](uint32_t& d, double r, double g, double b) {
        // TRIVERTEX channels are 16-bit, so shifting right by 8 keeps the high byte. For example,
        // 0xFF00 becomes 255.
        auto c8 = [](double c) { return uint32_t(std::clamp(int(c) >> 8, 0, 255)); };
        d = (c8(r) << 16) | (c8(g) << 8) | c8(b);
        if (t.Mono) d = MonoPixel(d);
    };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        auto* rects = static_cast<GRADIENT_RECT*>(mesh);
        for (ULONG i = 0; i < nm; ++i) {
            // The destination target is ended before an out-of-range vertex index fails the call.
            // Rectangles drawn before it stay drawn.
            if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) { EndTarget(t); return FALSE; }
            const TRIVERTEX &a = v[rects[i].UpperLeft], &b = v[rects[i].LowerRight];
            TPoint pa = pix(a), pb = pix(b);
            const TRIVERTEX *lo = &a, *hi = &b;
            bool horz = mode == GRADIENT_FILL_RECT_H;
            // Orders the two corners along the gradient axis and swaps their colours with them, so
            // lo is always the colour at the smaller coordinate.
            if ((horz ? pa.X > pb.X : pa.Y > pb.Y)) std::swap(lo, hi), std::swap(pa, pb);
            TRect r(pa, pb);
            r.NormalizeRect();
            // When the span is zero, f stays 0 and the whole rectangle takes lo's colour.
            int span = horz ? pb.X - pa.X : pb.Y - pa.Y;
            for (const TRect& c : t.Clip.Rects) {
                TRect x;
                if (!IntersectRect(x, c, r)) continue;
                for (int yy = x.Top; yy < x.Bottom; ++yy)
                    for (int xx = x.Left; xx < x.Right; ++xx) {
                        int k = horz ? xx - pa.X : yy - pa.Y;
                        // f is 0 at pa's edge and grows by 1/span for each pixel toward pb.
                        double f = span > 0 ? double(k) / span : 0;
                        put(t.Row(yy)[xx], lo->Red + (hi->Red - lo->Red) * f, lo->Green + (hi->Green - lo->Green) * f,
                            lo->Blue + (hi->Blue - lo->Blue) * f);
                    }
            }
        }
    } else if (mode == GRADIENT_FILL_TRIANGLE) {
        auto* tris = static_cast<GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < nm; ++i) {
            if (tris[i].Vertex1 >= nv || tris[i].Vertex2 >= nv || tris[i].Vertex3 >= nv) { EndTarget(t); return FALSE; }
            const TRIVERTEX* q[3] = {&v[tris[i].Vertex1], &v[tris[i].Vertex2], &v[tris[i].Vertex3]};
            TPoint p[3] = {pix(*q[0]), pix(*q[1]), pix(*q[2])};
            // Only pixels inside both the triangle and the clip are filled.
            TRegion area = PolygonRegion({{p[0], p[1], p[2]}}, WINDING);
            area = Combine(area, t.Clip, TRgnOp::And);
            // This is twice the signed area of the triangle. A zero value means the vertices are
            // collinear, and that triangle is skipped.
            double det = double(p[1].Y - p[2].Y) * (p[0].X - p[2].X) + double(p[2].X - p[1].X) * (p[0].Y - p[2].Y);
            if (det == 0) continue;
            for (const TRect& c : area.Rects)
                for (int yy = c.Top; yy < c.Bottom; ++yy)
                    for (int xx = c.Left; xx < c.Right; ++xx) {
                        double px = xx + 0.5, py = yy + 0.5;
                        // These are the barycentric weights of the pixel centre, and each weight
                        // is 1 at its own vertex. l2 follows because the three weights sum to 1.
                        double l0 = ((p[1].Y - p[2].Y) * (px - p[2].X) + (p[2].X - p[1].X) * (py - p[2].Y)) / det;
                        double l1 = ((p[2].Y - p[0].Y) * (px - p[2].X) + (p[0].X - p[2].X) * (py - p[2].Y)) / det;
                        double l2 = 1 - l0 - l1;
                        put(t.Row(yy)[xx], l0 * q[0]->Red + l1 * q[1]->Red + l2 * q[2]->Red,
                            l0 * q[0]->Green + l1 * q[1]->Green + l2 * q[2]->Green,
                            l0 * q[0]->Blue + l1 * q[1]->Blue + l2 * q[2]->Blue);
                    }
        }
    } else {
        // Any other mode fails, and the target is ended first.
        EndTarget(t);
        return FALSE;
    }
    EndTarget(t);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps

namespace {
const RGBQUAD* ColorsOf(const BITMAPINFO* bmi) {
    // The colour table starts after the header, whose size is taken from biSize. A biSize smaller
    // than BITMAPINFOHEADER still skips a full BITMAPINFOHEADER.
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + std::max<DWORD>(bmi->bmiHeader.biSize, sizeof(BITMAPINFOHEADER)));
}

int ColorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    // Depths above 8 bits have no table. biClrUsed is capped at 2^bpp, so an 8-bit header with
    // biClrUsed=300 gets 256 entries, and one with 0 also gets 256.
    return h.biClrUsed ? std::min<int>(int(h.biClrUsed), 1 << h.biBitCount) : 1 << h.biBitCount;
}

// A converter over caller memory in a DIB layout; never registered as a handle.
bool MakeView(const BITMAPINFO* bmi, const void* bits, int lines, TBitmapObj& v, UINT usage, TDC* dc) {
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    // INT32_MIN is refused because std::abs and negation of it overflow.
    if (h.biWidth <= 0 || lines < 0 || h.biHeight == INT32_MIN) return false;
    // Headers come from files: refuse sizes no bitmap of this platform can have.
    if (int64_t(h.biWidth) * std::max(lines, 1) > (int64_t(1) << 28)) return false;
    v.IsDIB = true;
    v.Width = h.biWidth;
    // The view covers only the lines being transferred, not the whole image height.
    v.Height = lines;
    v.BitsPixel = bpp;
    v.TopDown = h.biHeight < 0;
    v.Compression = h.biCompression;
    // Each row is padded to a multiple of 4 bytes. For example, a width of 3 at 24 bits gives
    // (72+31)/32*4 = 12 bytes per row.
    v.DibStride = ((h.biWidth * bpp + 31) / 32) * 4;
    v.DibBits = static_cast<uint8_t*>(const_cast<void*>(bits));
    // With BI_BITFIELDS, the masks sit where the colour table would start.
    if (h.biCompression == BI_BITFIELDS) std::memcpy(v.Masks, ColorsOf(bmi), sizeof v.Masks);
    int n = ColorCount(h);
    v.ColorTable.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // With DIB_PAL_COLORS the table holds 16-bit indices into the DC's palette. Each one is
        // resolved through the PALETTEINDEX COLORREF form and then stored as an RGBQUAD in blue,
        // green, red order.
        if (usage == DIB_PAL_COLORS) {
            WORD idx = reinterpret_cast<const WORD*>(ColorsOf(bmi))[i];
            COLORREF c = ResolveColor(dc, 0x01000000 | idx);
            v.ColorTable[size_t(i)] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        } else {
            v.ColorTable[size_t(i)] = ColorsOf(bmi)[i];
        }
    }
    // Own holds one 32-bit pixel per position for the view's lines. Callers fill it before Store
    // or read it after Load.
    v.Own.assign(size_t(v.Width) * std::max(lines, 0), 0);
    return true;
}

// Declared right after the view, so every return path clears DibBits when the view goes out of
// scope.
struct TViewGuard {
    TBitmapObj& V;
    ~TViewGuard() { V.DibBits = nullptr; } // caller memory: not ours to free
};

// The default colour tables GetDIBits reports for bitmaps without their own.
void DefaultTable(int bpp, std::vector<RGBQUAD>& t) {
    // Clearing first leaves the table empty for depths above 8 bits.
    t.clear();
    if (bpp == 1) {
        t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        static const BYTE v[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
            {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The entries above are written red, green, blue; RGBQUAD wants blue, green, red.
        for (auto& c : v) t.push_back({c[2], c[1], c[0], 0});
    } else if (bpp == 8) {
        // This is a 6×6×6 colour cube with steps of 51 (0, 51, ..., 255), giving 216 entries.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) t.push_back({BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
        // Forty greys (i=0..39, spaced 255/39 apart from 0 to 255) fill the table to 256 entries.
        for (int i = 0; t.size() < 256; ++i) {
            BYTE v = BYTE(i * 255 / 39);
            t.push_back({v, v, v, 0});
        }
    }
}
} // namespace

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID bits, BITMAPINFO* bmi, UINT usage) {
    auto* b = static_cast<TBitmapObj*>(LookupObj(hbm, TKind::Bitmap));
    TDC* dc = DCOf(hdc);
    if (!b || !bmi || !dc) return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    // A null bits pointer with biBitCount 0 asks only for the bitmap's description; no pixels and
    // no table are written.
    if (!bits && h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = b->Width;
        // The height is reported as negative only for top-down DIBs.
        h.biHeight = b->IsDIB && b->TopDown ? -b->Height : b->Height;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->BitsPixel);
        h.biCompression = b->IsDIB ? b->Compression : BI_RGB;
        // For example, a 10×4 bitmap at 24 bits gives rows of 32 bytes and a biSizeImage of 128.
        h.biSizeImage = DWORD(((b->Width * b->BitsPixel + 31) / 32) * 4 * b->Height);
        h.biClrUsed = 0;
        // Returns 1 for an empty bitmap, so success is never reported as 0.
        return b->Height ? int(b->Height) : 1;
    }
    int bpp = h.biBitCount;
    std::vector<RGBQUAD> table;
    if (bpp <= 8) {
        // The bitmap's own table is used only when it is a DIB of the requested depth; every other
        // case gets the default table.
        if (b->IsDIB && b->BitsPixel == bpp) table = b->ColorTable;
        else DefaultTable(bpp, table);
        auto* out = const_cast<RGBQUAD*>(ColorsOf(bmi));
        for (size_t i = 0; i < table.size(); ++i) out[i] = table[i];
        // Clearing biClrUsed makes MakeView read the full 2^bpp entries that were just written.
        h.biClrUsed = 0;
    }
    if (!bits) return b->Height ? int(b->Height) : 1;
    if (start >= UINT(b->Height)) return 0;
    // Clamps to the lines that exist. For example, Height=100, start=90 and cLines=20 give 10
    // lines.
    int lines = int(std::min<UINT>(cLines, UINT(b->Height) - start));
    TBitmapObj v;
    TViewGuard guard{v};
    // The caller's own header: its colour table or bit masks lie beyond a copied BITMAPINFO
    // (the table was written and biClrUsed cleared above).
    if (!MakeView(bmi, bits, lines, v, DIB_RGB_COLORS, dc)) return 0;
    v.TopDown = h.biHeight < 0;
    if (bpp <= 8) v.ColorTable = table;
    b->Load();
    const uint32_t* px = b->Pixels();
    bool mono = b->Mono;
    for (int k = 0; k < lines; ++k) {
        // Row k of the view from the top; scan line numbers count from the bottom for bottom-up DIBs.
        int srcY = v.TopDown ? int(start) + k : b->Height - 1 - int(start) - (lines - 1 - k);
        for (int x = 0; x < v.Width; ++x) {
            // Columns of the view beyond the bitmap's width are filled with 0.
            uint32_t p = x < b->Width ? px[size_t(srcY) * b->Width + x] : 0;
            // Only a 32-bit output keeps the top byte, and only when the bitmap is not mono.
            if (bpp != 32) p &= 0xFFFFFF;
            if (mono && bpp == 32) p &= 0xFFFFFF;
            v.Own[size_t(k) * v.Width + x] = p;
        }
    }
    // Store runs before the guard clears DibBits on return.
    v.Store();
    (void)usage;
    return lines;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    auto* b = static_cast<TBitmapObj*>(LookupObj(hbm, TKind::Bitmap));
    // The DC is optional and is only handed to MakeView for resolving DIB_PAL_COLORS indices.
    TDC* dc = hdc ? DCOf(hdc) : nullptr;
    if (!b || !bmi || !bits) return 0;
    if (start >= UINT(b->Height)) return 0;
    int lines = int(std::min<UINT>(cLines, UINT(b->Height) - start));
    TBitmapObj v;
    TViewGuard guard{v};
    if (!MakeView(bmi, bits, lines, v, usage, dc)) return 0;
    // Load fills Own from the caller's bits before the rows are copied out of it.
    v.Load();
    b->Load();
    uint32_t* px = b->Pixels();
    for (int k = 0; k < lines; ++k) {
        // Rows are placed the same way GetDIBits reads them, so bottom-up data fills the bitmap
        // from scan line start upward.
        int dstY = v.TopDown ? int(start) + k : b->Height - 1 - int(start) - (lines - 1 - k);
        // Columns beyond either width are left alone.
        for (int x = 0; x < std::min(v.Width, b->Width); ++x) {
            uint32_t p = v.Own[size_t(k) * v.Width + x];
            // Mono bitmaps get MonoPixel values. Colour bitmaps keep the top byte only when the
            // DIB is 32-bit.
            if (b->Mono) p = MonoPixel(p);
            else if (bmi->bmiHeader.biBitCount != 32) p &= 0xFFFFFF;
            px[size_t(dstY) * b->Width + x] = p;
        }
    }
    b->Store();
    return lines;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* h, DWORD init, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    if (!h || h->biHeight == INT32_MIN || (bmi && bmi->bmiHeader.biHeight == INT32_MIN)) return nullptr;
    // The bitmap is made compatible with hdc and takes the header's absolute height.
    HBITMAP b = CreateCompatibleBitmap(hdc, h->biWidth, std::abs(h->biHeight));
    if (b && (init & CBM_INIT) && bits && bmi) {
        // A temporary DC is enough here, since SetDIBits only uses the DC to resolve palette
        // indices.
        HDC tmp = CreateCompatibleDC(nullptr);
        SetDIBits(tmp, b, 0, UINT(std::abs(bmi->bmiHeader.biHeight)), bits, bmi, usage);
        DeleteDC(tmp);
    }
    return b;
}

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    TDC* dc = DCOf(hdc);
    if (!dc || !bmi || bmi->bmiHeader.biHeight == INT32_MIN) return 0;
    TSrc s;
    TBitmapObj v;
    TViewGuard guard{v};
    int hgt = std::abs(bmi->bmiHeader.biHeight);
    // The DIB is decoded only when the operation reads the source. Otherwise s stays empty and
    // StretchCore does not touch it.
    if (RopUsesSource(rop)) {
        if (!bits || !MakeView(bmi, bits, hgt, v, usage, dc)) return 0;
        v.Load();
        // Own is packed with no padding, so the stride equals the width.
        s.Px = v.Own.data();
        s.W = v.Width;
        s.H = v.Height;
        s.StridePx = v.Width;
        // The source counts as mono only when its table is exactly black then white. With any
        // other 1-bit table, the pixels are used as colours.
        s.Mono = bmi->bmiHeader.biBitCount == 1 && v.ColorTable.size() == 2 &&
                 Quad(v.ColorTable[0]) == 0 && Quad(v.ColorTable[1]) == 0xFFFFFF;
        // Source rows count from the bottom for bottom-up DIBs.
        if (bmi->bmiHeader.biHeight > 0) ys = hgt - ys - hs;
    }
    if (!StretchCore(hdc, xd, yd, wd, hd, nullptr, xs, ys, ws, hs, rop, &s, nullptr, 0, 0)) return 0;
    // Reports |hs| lines, or 1 when hs is 0.
    return hs ? std::abs(hs) : 1;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT cLines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
    TDC* dc = DCOf(hdc);
    if (!dc || !bmi || !bits || bmi->bmiHeader.biHeight == INT32_MIN) return 0;
    int hgt = std::abs(bmi->bmiHeader.biHeight);
    // Clamps the band to the lines left from startScan. For example, hgt=100, startScan=90 and
    // cLines=20 give 10 lines; a startScan beyond the image gives 0.
    int lines = int(std::min<UINT>(cLines, UINT(std::max(0, hgt - int(startScan)))));
    TBitmapObj v;
    TViewGuard guard{v};
    if (!MakeView(bmi, bits, lines, v, usage, dc)) return 0;
    v.Load();
    TSrc s;
    s.Px = v.Own.data();
    s.W = v.Width;
    // The source is just the band, so StretchCore skips rows outside it.
    s.H = lines;
    s.StridePx = v.Width;
    // The band holds scan lines startScan .. startScan + lines - 1 of the whole image.
    int srcTop;
    // For example, hgt=100, startScan=20, lines=30, ys=25 and h=10 give (100-25-10) - (100-20-30)
    // = 65 - 50 = 15.
    if (bmi->bmiHeader.biHeight > 0) srcTop = (hgt - ys - int(h)) - (hgt - int(startScan) - lines);
    else srcTop = ys - int(startScan);
    // This is an unstretched SRCCOPY. Its result is not checked, and the call reports the band's
    // line count either way.
    StretchCore(hdc, xd, yd, int(w), int(h), nullptr, xs, srcTop, int(w), int(h), SRCCOPY, &s, nullptr, 0, 0);
    return lines;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT n, RGBQUAD* out) {
    TDC* dc = DCOf(hdc);
    if (!dc || !dc->S.Bitmap || !dc->S.Bitmap->IsDIB || !out) return 0;
    auto& t = dc->S.Bitmap->ColorTable;
    UINT k = 0;
    // Copies until n entries are done or the table ends, and returns how many were copied. A start
    // past the end returns 0.
    for (; k < n && start + k < t.size(); ++k) out[k] = t[start + k];
    return k;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT n, const RGBQUAD* in) {
    TDC* dc = DCOf(hdc);
    if (!dc || !dc->S.Bitmap || !dc->S.Bitmap->IsDIB || !in) return 0;
    auto& t = dc->S.Bitmap->ColorTable;
    UINT k = 0;
    // Writes stop at the end of the table and never grow it.
    for (; k < n && start + k < t.size(); ++k) t[start + k] = in[k];
    dc->S.Bitmap->SnapshotValid = false; // the same indices now mean other colours
    return k;
}

// A pattern brush from a packed DIB (header, colour table, bits).
HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
    if (!packed) return nullptr;
    auto* bmi = static_cast<const BITMAPINFO*>(packed);
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biHeight == INT32_MIN) return nullptr;
    int colors = ColorCount(h);
    // Entries are 2-byte palette indices with DIB_PAL_COLORS and 4-byte RGBQUADs otherwise.
    size_t tableBytes = usage == DIB_PAL_COLORS ? size_t(colors) * 2 : size_t(colors) * 4;
    // With BI_BITFIELDS the 12 bytes of masks take the place of the table.
    if (h.biCompression == BI_BITFIELDS) tableBytes = 12;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(ColorsOf(bmi)) + tableBytes;
    HBITMAP bm = CreateDIBSection(nullptr, bmi, usage, nullptr, nullptr, 0);
    if (!bm) return nullptr;
    // No DC is given, so MakeView receives none for resolving DIB_PAL_COLORS entries.
    SetDIBits(nullptr, bm, 0, UINT(std::abs(h.biHeight)), bits, bmi, usage);
    HBRUSH br = CreatePatternBrush(bm);
    DeleteObject(bm);
    return br;
}
