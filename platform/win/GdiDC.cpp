// Device contexts: creation, surfaces, the saved drawing state, object selection, mapping of
// coordinates and clipping.

#include <algorithm>

#include "win/GdiInternal.h"

// Provides device contexts for a software GDI. A TDC is either a memory DC that draws into its
// selected bitmap, or a surface DC that draws into a TGdiSurface pixel buffer at an origin; the DC
// never deletes that surface. Each DC keeps its current drawing state S (selected objects,
// colours, modes, mapping and clip) and a stack Saved of copies. The object pointers in a state
// each hold a reference, taken by AcquireState or Swap and dropped by ReleaseState. Drawing code
// calls BeginTarget to get pixels with the combined clip, draws, then calls EndTarget so bitmap
// pixels are stored back. Logical points reach device pixels through the window and viewport
// origins and extents, and clip regions are kept in device coordinates.
struct TGdiSurface {
    // Row-major pixels, Width * Height entries with a row stride of Width pixels; GdiResizeSurface
    // keeps the buffer in step with the dimensions.
    std::vector<uint32_t> Pixels;
    int Width = 0, Height = 0;
};

namespace gdi {

// Callers here treat a null result as an invalid or non-DC handle.
TDC* DCOf(HDC h) { return static_cast<TDC*>(LookupObj(h, TKind::DC)); }

// Drops the one reference a state holds on each selected object. It is paired with AcquireState,
// so a state's pointers stay counted while the state lives in S or Saved.
static void ReleaseState(TDCState& s) {
    Release(s.Pen);
    Release(s.Brush);
    Release(s.Font);
    Release(s.Bitmap);
    Release(s.Palette);
}

static void AcquireState(TDCState& s) {
    Acquire(s.Pen);
    Acquire(s.Brush);
    Acquire(s.Font);
    Acquire(s.Bitmap);
    Acquire(s.Palette);
}

// S and each saved copy hold their own references (from NewDC, SelectObject and SaveDC), so all of
// them are released here.
TDC::~TDC() {
    ReleaseState(S);
    for (auto& s : Saved) ReleaseState(s);
}

// Each DC starts with the stock black pen, white brush, system font and default palette. Only
// memory DCs get a default bitmap; surface DCs draw into their surface instead.
static TDC* NewDC(TDCType type) {
    auto* dc = new TDC;
    dc->Type = type;
    dc->S.Pen = static_cast<TPenObj*>(LookupAny(GetStockObject(BLACK_PEN)));
    dc->S.Brush = static_cast<TBrushObj*>(LookupAny(GetStockObject(WHITE_BRUSH)));
    dc->S.Font = static_cast<TFontObj*>(LookupAny(GetStockObject(SYSTEM_FONT)));
    dc->S.Palette = static_cast<TPaletteObj*>(LookupAny(GetStockObject(DEFAULT_PALETTE)));
    if (type == TDCType::Memory) dc->S.Bitmap = DefaultBitmap();
    // Takes the state's references before registration, balancing the ReleaseState in the
    // destructor.
    AcquireState(dc->S);
    // Marks the bitmap as selected here, because SelectObject checks SelectedIn to refuse a bitmap
    // already selected into another DC.
    if (dc->S.Bitmap) dc->S.Bitmap->SelectedIn = dc;
    // After registration, DCOf can resolve the returned handle.
    RegisterObj(dc);
    return dc;
}

// Returns the drawable area in device coordinates. A surface DC's device origin sits at Origin
// inside the surface, so Origin (10, 20) on a 100 x 50 surface gives {-10, -20, 90, 30}. A memory
// DC covers its bitmap, and a DC with neither gets a 1 x 1 area.
TRect DeviceBounds(TDC* dc) {
    if (dc->Type == TDCType::Surface && dc->Surface)
        return {-dc->Origin.X, -dc->Origin.Y, dc->Surface->Width - dc->Origin.X, dc->Surface->Height - dc->Origin.Y};
    if (dc->S.Bitmap) return {0, 0, dc->S.Bitmap->Width, dc->S.Bitmap->Height};
    return {0, 0, 1, 1};
}

// The effective clip in device coordinates: surface, visible region and the DC's own clip.
static TRegion EffectiveClip(TDC* dc) {
    // Starting from the device bounds keeps the result inside the pixels even when no visible
    // region or clip is set.
    TRegion r = TRegion::FromRect(DeviceBounds(dc));
    if (dc->HasVisible) r = Combine(r, dc->Visible, TRgnOp::And);
    if (dc->S.HasClip) r = Combine(r, dc->S.Clip, TRgnOp::And);
    return r;
}

// Fills a pixel target from the DC's surface or selected bitmap. It fails when there is no surface
// or bitmap, when the pixels are null, or when a dimension is zero. Only surface targets get an
// origin offset, because a memory DC's device coordinates already are bitmap pixels.
static bool Prepare(TDC* dc, TTarget& t) {
    t = TTarget{};
    if (dc->Type == TDCType::Surface) {
        if (!dc->Surface) return false;
        t.Bits = dc->Surface->Pixels.data();
        t.Width = dc->Surface->Width;
        t.Height = dc->Surface->Height;
        t.StridePx = t.Width;
        t.Ox = dc->Origin.X;
        t.Oy = dc->Origin.Y;
    } else {
        TBitmapObj* b = dc->S.Bitmap;
        if (!b) return false;
        // Load is called before Pixels is read; EndTarget later calls Store on the same bitmap.
        b->Load();
        t.Bits = b->Pixels();
        t.Width = b->Width;
        t.Height = b->Height;
        t.StridePx = b->Width;
        t.Mono = b->Mono;
        t.Bitmap = b;
    }
    return t.Bits != nullptr && t.Width > 0 && t.Height > 0;
}

// The clip is computed in device coordinates and then shifted by the surface origin into target
// pixel coordinates; with Origin (10, 20), device point (0, 0) lands on pixel (10, 20).
bool BeginTarget(TDC* dc, TTarget& t) {
    if (!Prepare(dc, t)) return false;
    t.Clip = EffectiveClip(dc);
    t.Clip.Offset(t.Ox, t.Oy);
    return true;
}

// Gives a target clipped only to its own pixels, ignoring the DC's visible region, its clip and
// the origin offset.
bool SourceTarget(TDC* dc, TTarget& t) {
    if (!Prepare(dc, t)) return false;
    t.Clip = TRegion::FromRect({0, 0, t.Width, t.Height});
    return true;
}

// Only bitmap targets are written back; surface pixels are drawn in place.
void EndTarget(TTarget& t) {
    if (t.Bitmap) t.Bitmap->Store();
}

// MM_TEXT or a zero window extent gives a pure translation, which also avoids dividing by zero.
// Otherwise the offset from the window origin is scaled by VpExt / WinExt and rounded half away
// from zero. In MM_LOMETRIC (254 mapped to 96 and -96), logical (254, 100) gives x = 96 and y =
// -9600 / 254 = -37.8, rounded to -38.
TPoint ToDevice(const TDCState& s, TPoint p) {
    if (s.MapMode == MM_TEXT || s.WinExt.cx == 0 || s.WinExt.cy == 0)
        return {p.X - s.WinOrg.X + s.VpOrg.X, p.Y - s.WinOrg.Y + s.VpOrg.Y};
    auto sc = [](int v, int num, int den) {
        long long n = (long long)v * num;
        return int(n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den));
    };
    int x = sc(p.X - s.WinOrg.X, s.VpExt.cx, s.WinExt.cx);
    int y = sc(p.Y - s.WinOrg.Y, s.VpExt.cy, s.WinExt.cy);
    // A negative window extent flips both signs so the divisor stays positive; the rounding term
    // den / 2 only works with a positive divisor.
    if (s.WinExt.cx < 0) x = sc(p.X - s.WinOrg.X, -s.VpExt.cx, -s.WinExt.cx);
    if (s.WinExt.cy < 0) y = sc(p.Y - s.WinOrg.Y, -s.VpExt.cy, -s.WinExt.cy);
    return {x + s.VpOrg.X, y + s.VpOrg.Y};
}

// Inverse of ToDevice with the extents swapped, the divisor's sign moved into the numerator.
// Because both directions round, a round trip need not be exact: device y -38 in MM_LOMETRIC gives
// -38 * -254 / 96 = 100.54, rounded to 101 rather than 100.
TPoint ToLogical(const TDCState& s, TPoint p) {
    if (s.MapMode == MM_TEXT || s.VpExt.cx == 0 || s.VpExt.cy == 0)
        return {p.X - s.VpOrg.X + s.WinOrg.X, p.Y - s.VpOrg.Y + s.WinOrg.Y};
    auto sc = [](int v, int num, int den) {
        if (den < 0) num = -num, den = -den;
        long long n = (long long)v * num;
        return int(n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den));
    };
    return {sc(p.X - s.VpOrg.X, s.WinExt.cx, s.VpExt.cx) + s.WinOrg.X,
            sc(p.Y - s.VpOrg.Y, s.WinExt.cy, s.VpExt.cy) + s.WinOrg.Y};
}

// Scales a length, not a point. Only the magnitudes of the extents count, so the sign stays as
// given and the result truncates towards zero; 254 units in MM_LOMETRIC give 96.
int ScaleX(const TDCState& s, int v) {
    if (s.MapMode == MM_TEXT || s.WinExt.cx == 0) return v;
    return int((long long)v * std::abs(s.VpExt.cx) / std::abs(s.WinExt.cx));
}

int ScaleY(const TDCState& s, int v) {
    if (s.MapMode == MM_TEXT || s.WinExt.cy == 0) return v;
    return int((long long)v * std::abs(s.VpExt.cy) / std::abs(s.WinExt.cy));
}

// A high byte of 0x01 marks a palette index, whose low 16 bits index the DC's palette; an index
// past the palette's end yields 0. Any other value keeps just its low 24 bits as RGB.
COLORREF ResolveColor(TDC* dc, COLORREF c) {
    if ((c >> 24) == 0x01 && dc && dc->S.Palette) {
        size_t i = c & 0xFFFF;
        const auto& e = dc->S.Palette->Entries;
        if (i < e.size()) return RGB(e[i].peRed, e[i].peGreen, e[i].peBlue);
        return 0;
    }
    return c & 0xFFFFFF;
}

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Surfaces

TGdiSurface* GdiCreateSurface(int Width, int Height) {
    // The new surface is 0 x 0, so the resize fills every pixel with the initial value.
    auto* s = new TGdiSurface;
    GdiResizeSurface(s, Width, Height);
    return s;
}

// Negative sizes clamp to zero, and an unchanged size is a no-op. Otherwise a new buffer is filled
// with 0xFFFFFF and the overlapping top-left part is copied row by row, because the row stride
// changes. For example, 100 x 50 resized to 80 x 60 copies 50 rows of 80 pixels and leaves the
// last 10 rows at the fill value.
void GdiResizeSurface(TGdiSurface* s, int Width, int Height) {
    if (!s) return;
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    if (Width == s->Width && Height == s->Height) return;
    std::vector<uint32_t> n(size_t(Width) * Height, 0xFFFFFF);
    int cw = std::min(Width, s->Width), ch = std::min(Height, s->Height);
    for (int y = 0; y < ch; ++y)
        std::memcpy(n.data() + size_t(y) * Width, s->Pixels.data() + size_t(y) * s->Width, size_t(cw) * 4);
    s->Pixels.swap(n);
    s->Width = Width;
    s->Height = Height;
}

void GdiDestroySurface(TGdiSurface* s) { delete s; }
uint32_t* GdiSurfaceBits(TGdiSurface* s) { return s ? s->Pixels.data() : nullptr; }
// Stride is in bytes, four per pixel, because rows are packed at Width pixels.
int GdiSurfaceStride(TGdiSurface* s) { return s ? s->Width * 4 : 0; }

// GdiDeleteSurfaceDC deletes only the DC, so the surface has to outlive it. The visible region is
// given in surface pixels and shifted by -Origin into device coordinates; BeginTarget shifts it
// back.
HDC GdiCreateSurfaceDC(TGdiSurface* s, TPoint Origin, HRGN VisibleClip) {
    if (!s) return nullptr;
    TDC* dc = NewDC(TDCType::Surface);
    dc->Surface = s;
    dc->Origin = Origin;
    if (auto* r = static_cast<TRegionObj*>(LookupObj(VisibleClip, TKind::Region))) {
        dc->HasVisible = true;
        dc->Visible = r->Rgn;
        dc->Visible.Offset(-Origin.X, -Origin.Y);
    }
    return reinterpret_cast<HDC>(static_cast<TObj*>(dc));
}

// Ignores handles of memory DCs; DeleteDC deletes either kind.
void GdiDeleteSurfaceDC(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc || dc->Type != TDCType::Surface) return;
    UnregisterObj(dc);
    delete dc;
}

// ---------------------------------------------------------------------------------------------
// DCs

HDC CreateCompatibleDC(HDC hdc) {
    // A null hdc is accepted, but a non-null handle has to be a DC. The new DC is a memory DC
    // whatever kind the given one is.
    if (hdc && !DCOf(hdc)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<TObj*>(NewDC(TDCType::Memory)));
}

BOOL DeleteDC(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    UnregisterObj(dc);
    delete dc;
    return TRUE;
}

// Pushes a copy of the current state with its own references and returns the new depth, which is 1
// for the first save.
int SaveDC(HDC h) {
    TDC* dc = DCOf(h);
    if (!dc) return 0;
    dc->Saved.push_back(dc->S);
    AcquireState(dc->Saved.back());
    return int(dc->Saved.size());
}

BOOL RestoreDC(HDC h, int n) {
    TDC* dc = DCOf(h);
    if (!dc) return FALSE;
    // Positive n counts from the first save and negative n back from the latest. With three saves,
    // n = 1 and n = -3 both pick index 0, and n = -1 picks index 2.
    int count = int(dc->Saved.size());
    int idx = n < 0 ? count + n : n - 1; // 0-based index of the state to restore
    if (idx < 0 || idx >= count) return FALSE;
    // The saved entry's references pass to S, so only the old current state and the entries above
    // idx are released. The restored entry and all later ones leave the stack.
    ReleaseState(dc->S);
    dc->S = dc->Saved[idx];
    for (int k = idx + 1; k < count; ++k) ReleaseState(dc->Saved[k]);
    dc->Saved.resize(size_t(idx));
    // The restored bitmap is marked as selected in this DC again.
    if (dc->S.Bitmap) dc->S.Bitmap->SelectedIn = dc;
    return TRUE;
}

// Reports a fixed 1920 x 1080 display at 96 pixels per inch; only a memory DC with a monochrome
// bitmap reports 1 bit per pixel. A null or unknown handle still gets the display values.
int GetDeviceCaps(HDC h, int index) {
    TDC* dc = h ? DCOf(h) : nullptr;
    bool mono = dc && dc->Type == TDCType::Memory && dc->S.Bitmap && dc->S.Bitmap->Mono;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: case DESKTOPHORZRES: return 1920;
    case VERTRES: case DESKTOPVERTRES: return 1080;
    // Physical size in millimetres at 96 pixels per inch: 1920 * 254 / 960 = 508.
    case HORZSIZE: return 1920 * 254 / 960;
    case VERTSIZE: return 1080 * 254 / 960;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_FLOODFILL | RC_STRETCHDIB;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return 0x7F;
    // Unlisted indices report 0.
    default: return 0;
    }
}

// Returns the selected object of the requested type without taking a reference; unknown types and
// bad handles give null.
HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    TDC* dc = DCOf(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: case OBJ_EXTPEN: return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(dc->S.Pen));
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(dc->S.Brush));
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(dc->S.Font));
    case OBJ_BITMAP: return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(dc->S.Bitmap));
    case OBJ_PAL: return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(dc->S.Palette));
    }
    return nullptr;
}

// Acquires the new object before releasing the old one, so reselecting the object already in the
// slot never drops its count to zero in between. Returns the old object's handle.
template <class T> static HGDIOBJ Swap(T*& slot, T* n) {
    T* old = slot;
    Acquire(n);
    slot = n;
    Release(old);
    return reinterpret_cast<HGDIOBJ>(static_cast<TObj*>(old));
}

// Pens, brushes and fonts swap into the state, while bitmaps swap only into memory DCs. A region
// is applied as the clip, and its complexity is returned in place of a handle, as SelectObject
// does for regions.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    TDC* dc = DCOf(h);
    TObj* o = LookupAny(obj);
    if (!dc || !o) return nullptr;
    switch (o->Kind) {
    case TKind::Pen: return Swap(dc->S.Pen, static_cast<TPenObj*>(o));
    case TKind::Brush: return Swap(dc->S.Brush, static_cast<TBrushObj*>(o));
    case TKind::Font: return Swap(dc->S.Font, static_cast<TFontObj*>(o));
    case TKind::Bitmap: {
        auto* b = static_cast<TBitmapObj*>(o);
        if (dc->Type != TDCType::Memory) return nullptr;
        // A bitmap still selected into another DC is refused while it has references, unless it is
        // a stock bitmap.
        if (b->SelectedIn && b->SelectedIn != dc && b->Refs > 0 && !b->Stock) return nullptr;
        // Reselecting the current bitmap returns it unchanged and leaves its reference count
        // alone.
        if (b == dc->S.Bitmap) return obj;
        HGDIOBJ old = Swap(dc->S.Bitmap, b);
        b->SelectedIn = dc;
        return old;
    }
    case TKind::Region:
        return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(h, reinterpret_cast<HRGN>(obj))));
    default: return nullptr;
    }
}

// The background flag is ignored.
HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
    TDC* dc = DCOf(h);
    auto* p = static_cast<TPaletteObj*>(LookupObj(pal, TKind::Palette));
    if (!dc || !p) return nullptr;
    return reinterpret_cast<HPALETTE>(Swap(dc->S.Palette, p));
}

// A valid DC reports 0 entries mapped, and nothing else happens.
UINT RealizePalette(HDC h) { return DCOf(h) ? 0 : UINT(GDI_ERROR); }

COLORREF GetNearestColor(HDC h, COLORREF c) {
    TDC* dc = DCOf(h);
    if (!dc) return CLR_INVALID;
    COLORREF r = ResolveColor(dc, c);
    // A monochrome memory DC reports the colour a 1-bit pixel would hold after conversion.
    if (dc->Type == TDCType::Memory && dc->S.Bitmap && dc->S.Bitmap->Mono) return ToColorRef(MonoPixel(ToPixel(r)));
    return r;
}

BOOL GdiFlush() { return TRUE; }

// ---------------------------------------------------------------------------------------------
// Attributes

#define DC_OR(ret)                                                                                 \
    TDC* dc = DCOf(h);                                                                             \
    if (!dc) return ret

// Stores v and hands back the previous value, which the Set functions return.
template <class T> static T Exchange(T& slot, T v) {
    T old = slot;
    slot = v;
    return old;
}

int SetBkMode(HDC h, int mode) {
    DC_OR(0);
    // Invalid modes are rejected with 0 and leave the state alone; the same pattern guards the
    // ROP2, stretch, fill and arc modes below.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(dc->S.BkMode, mode);
}
int GetBkMode(HDC h) { DC_OR(0); return dc->S.BkMode; }
COLORREF SetBkColor(HDC h, COLORREF c) { DC_OR(CLR_INVALID); return Exchange(dc->S.BkColor, c); }
COLORREF GetBkColor(HDC h) { DC_OR(CLR_INVALID); return dc->S.BkColor; }
COLORREF SetTextColor(HDC h, COLORREF c) { DC_OR(CLR_INVALID); return Exchange(dc->S.TextColor, c); }
COLORREF GetTextColor(HDC h) { DC_OR(CLR_INVALID); return dc->S.TextColor; }
UINT SetTextAlign(HDC h, UINT a) { DC_OR(UINT(GDI_ERROR)); return Exchange(dc->S.TextAlign, a); }
UINT GetTextAlign(HDC h) { DC_OR(UINT(GDI_ERROR)); return dc->S.TextAlign; }
int SetTextCharacterExtra(HDC h, int e) { DC_OR(int(0x80000000)); return Exchange(dc->S.CharExtra, e); }
int GetTextCharacterExtra(HDC h) { DC_OR(int(0x80000000)); return dc->S.CharExtra; }
int SetROP2(HDC h, int r) {
    DC_OR(0);
    if (r < R2_BLACK || r > R2_WHITE) return 0;
    return Exchange(dc->S.Rop2, r);
}
int GetROP2(HDC h) { DC_OR(0); return dc->S.Rop2; }
int SetStretchBltMode(HDC h, int m) {
    DC_OR(0);
    if (m < BLACKONWHITE || m > HALFTONE) return 0;
    return Exchange(dc->S.StretchMode, m);
}
int GetStretchBltMode(HDC h) { DC_OR(0); return dc->S.StretchMode; }
int SetPolyFillMode(HDC h, int m) {
    DC_OR(0);
    if (m != ALTERNATE && m != WINDING) return 0;
    return Exchange(dc->S.PolyFillMode, m);
}
int GetPolyFillMode(HDC h) { DC_OR(0); return dc->S.PolyFillMode; }
int SetArcDirection(HDC h, int d) {
    DC_OR(0);
    if (d != AD_CLOCKWISE && d != AD_COUNTERCLOCKWISE) return 0;
    return Exchange(dc->S.ArcDirection, d);
}
int GetArcDirection(HDC h) { DC_OR(0); return dc->S.ArcDirection; }
COLORREF SetDCBrushColor(HDC h, COLORREF c) { DC_OR(CLR_INVALID); return Exchange(dc->S.DCBrushColor, c); }
COLORREF SetDCPenColor(HDC h, COLORREF c) { DC_OR(CLR_INVALID); return Exchange(dc->S.DCPenColor, c); }
// Stores nothing; both valid modes report GM_COMPATIBLE.
int SetGraphicsMode(HDC h, int m) { DC_OR(0); return m == GM_COMPATIBLE || m == GM_ADVANCED ? GM_COMPATIBLE : 0; }

// The brush origin is stored as given, without mapping.
BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.BrushOrg;
    dc->S.BrushOrg = {x, y};
    return TRUE;
}
BOOL GetBrushOrgEx(HDC h, LPPOINT p) {
    DC_OR(FALSE);
    if (p) *p = dc->S.BrushOrg;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Mapping

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.VpOrg;
    dc->S.VpOrg = {x, y};
    return TRUE;
}
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.WinOrg;
    dc->S.WinOrg = {x, y};
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.VpOrg;
    dc->S.VpOrg.Offset(x, y);
    return TRUE;
}
BOOL OffsetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.WinOrg;
    dc->S.WinOrg.Offset(x, y);
    return TRUE;
}
BOOL GetViewportOrgEx(HDC h, LPPOINT p) {
    DC_OR(FALSE);
    if (p) *p = dc->S.VpOrg;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC h, LPPOINT p) {
    DC_OR(FALSE);
    if (p) *p = dc->S.WinOrg;
    return TRUE;
}
// Extents only change in MM_ISOTROPIC and MM_ANISOTROPIC; other modes report the old value and
// succeed without change. Zero components are refused because ToDevice and ToLogical divide by
// them.
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.VpExt;
    if (dc->S.MapMode != MM_ANISOTROPIC && dc->S.MapMode != MM_ISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->S.VpExt = {x, y};
    return TRUE;
}
BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) {
    DC_OR(FALSE);
    if (old) *old = dc->S.WinExt;
    if (dc->S.MapMode != MM_ANISOTROPIC && dc->S.MapMode != MM_ISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->S.WinExt = {x, y};
    return TRUE;
}
BOOL GetViewportExtEx(HDC h, SIZE* s) {
    DC_OR(FALSE);
    if (s) *s = dc->S.VpExt;
    return TRUE;
}
BOOL GetWindowExtEx(HDC h, SIZE* s) {
    DC_OR(FALSE);
    if (s) *s = dc->S.WinExt;
    return TRUE;
}
// Out-of-range modes return 0. The fixed modes reset both extents, while the two scalable modes
// keep whatever extents were set before.
int SetMapMode(HDC h, int mode) {
    DC_OR(0);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->S.MapMode;
    dc->S.MapMode = mode;
    // The metric modes map to device pixels at 96 dpi with y growing upwards.
    switch (mode) {
    case MM_TEXT: dc->S.WinExt = dc->S.VpExt = {1, 1}; break;
    // 254 units of 0.1 mm make one inch, mapped to 96 pixels, and the negative viewport height
    // flips y. The following modes differ only in units per inch.
    case MM_LOMETRIC: dc->S.WinExt = {254, 254}, dc->S.VpExt = {96, -96}; break;
    case MM_HIMETRIC: dc->S.WinExt = {2540, 2540}, dc->S.VpExt = {96, -96}; break;
    case MM_LOENGLISH: dc->S.WinExt = {100, 100}, dc->S.VpExt = {96, -96}; break;
    case MM_HIENGLISH: dc->S.WinExt = {1000, 1000}, dc->S.VpExt = {96, -96}; break;
    case MM_TWIPS: dc->S.WinExt = {1440, 1440}, dc->S.VpExt = {96, -96}; break;
    default: break;
    }
    return old;
}
int GetMapMode(HDC h) { DC_OR(0); return dc->S.MapMode; }

// A null array is a no-op that still succeeds.
BOOL LPtoDP(HDC h, LPPOINT p, int c) {
    DC_OR(FALSE);
    for (int i = 0; p && i < c; ++i) p[i] = ToDevice(dc->S, p[i]);
    return TRUE;
}
BOOL DPtoLP(HDC h, LPPOINT p, int c) {
    DC_OR(FALSE);
    for (int i = 0; p && i < c; ++i) p[i] = ToLogical(dc->S, p[i]);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Clipping

static TRect RectToDevice(TDC* dc, int l, int t, int r, int b) {
    TPoint a = ToDevice(dc->S, {l, t}), c = ToDevice(dc->S, {r, b});
    TRect x{a, c};
    x.NormalizeRect();
    return x;
}

// Reports the complexity of the whole effective clip, not just the DC's own clip.
static int ClipResult(TDC* dc) { return EffectiveClip(dc).Complexity(); }

// Region coordinates are taken as device coordinates. A null region clears the clip, which is
// allowed only with RGN_COPY. Without a clip, the combining modes start from the full device
// bounds, so RGN_DIFF cuts the region out of the whole area.
int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
    DC_OR(ERROR);
    auto* r = static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region));
    if (!r) {
        if (mode != RGN_COPY) return ERROR;
        dc->S.HasClip = false;
        dc->S.Clip = {};
        return ClipResult(dc);
    }
    TRegion cur = dc->S.HasClip ? dc->S.Clip : TRegion::FromRect(DeviceBounds(dc));
    switch (mode) {
    case RGN_COPY: dc->S.Clip = r->Rgn; break;
    case RGN_AND: dc->S.Clip = Combine(cur, r->Rgn, TRgnOp::And); break;
    case RGN_OR: dc->S.Clip = Combine(cur, r->Rgn, TRgnOp::Or); break;
    case RGN_XOR: dc->S.Clip = Combine(cur, r->Rgn, TRgnOp::Xor); break;
    case RGN_DIFF: dc->S.Clip = Combine(cur, r->Rgn, TRgnOp::Diff); break;
    default: return ERROR;
    }
    dc->S.HasClip = true;
    return ClipResult(dc);
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

// Copies only the DC's own clip, in device coordinates. Returns 1 when a clip is set, 0 when none
// is set, and -1 for a bad DC or region.
int GetClipRgn(HDC h, HRGN rgn) {
    DC_OR(-1);
    auto* r = static_cast<TRegionObj*>(LookupObj(rgn, TKind::Region));
    if (!r) return -1;
    if (!dc->S.HasClip) return 0;
    r->Rgn = dc->S.Clip;
    return 1;
}

// The bounding box of the effective clip is mapped back to logical coordinates and normalized.
int GetClipBox(HDC h, LPRECT out) {
    DC_OR(ERROR);
    if (!out) return ERROR;
    TRegion r = EffectiveClip(dc);
    TRect b = r.Box();
    TPoint a = ToLogical(dc->S, b.TopLeft()), c = ToLogical(dc->S, b.BottomRight());
    *out = TRect(a, c);
    out->NormalizeRect();
    return r.Complexity();
}

// A rectangle whose logical left is past its right, or whose top is past its bottom, becomes empty
// and so clips everything. Without a clip, the intersection starts from the device bounds.
int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    DC_OR(ERROR);
    TRegion q = TRegion::FromRect(RectToDevice(dc, l, t, r, b));
    if (l > r || t > b) q = {};
    dc->S.Clip = dc->S.HasClip ? Combine(dc->S.Clip, q, TRgnOp::And) : Combine(TRegion::FromRect(DeviceBounds(dc)), q, TRgnOp::And);
    dc->S.HasClip = true;
    return ClipResult(dc);
}

// The mapped rectangle is normalized, so an inverted one is excluded too.
int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    DC_OR(ERROR);
    TRegion q = TRegion::FromRect(RectToDevice(dc, l, t, r, b));
    TRegion cur = dc->S.HasClip ? dc->S.Clip : TRegion::FromRect(DeviceBounds(dc));
    dc->S.Clip = Combine(cur, q, TRgnOp::Diff);
    dc->S.HasClip = true;
    return ClipResult(dc);
}

// Moves only the DC's own clip, by the offsets scaled as lengths; with no clip set, nothing moves.
int OffsetClipRgn(HDC h, int x, int y) {
    DC_OR(ERROR);
    if (dc->S.HasClip) dc->S.Clip.Offset(ScaleX(dc->S, x), ScaleY(dc->S, y));
    return ClipResult(dc);
}

// The point is mapped to device coordinates and tested against the full effective clip.
BOOL PtVisible(HDC h, int x, int y) {
    DC_OR(FALSE);
    TPoint p = ToDevice(dc->S, {x, y});
    return EffectiveClip(dc).Contains(p.X, p.Y);
}

BOOL RectVisible(HDC h, const RECT* r) {
    DC_OR(FALSE);
    if (!r) return FALSE;
    return EffectiveClip(dc).Intersects(RectToDevice(dc, r->Left, r->Top, r->Right, r->Bottom));
}
