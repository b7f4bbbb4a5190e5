#pragma once
// Private to the GDI modules: the object records behind the handles, regions as band lists,
// the pixel target of a device context and the rasteriser's entry points.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/GdiSurface.h"
#include "win/WinGdi.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace gdi {

// ---------------------------------------------------------------------------------------------
// Regions: non-overlapping rectangles sorted in bands (same Top/Bottom), each band sorted by
// Left, touching rectangles of a band merged, identical neighbouring bands merged.
struct TRegion {
    std::vector<TRect> Rects;
    bool Empty() const { return Rects.empty(); }
    TRect Box() const;
    int Complexity() const { return Rects.empty() ? NULLREGION : Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    bool Contains(int x, int y) const;
    bool Intersects(const TRect& r) const;
    void Offset(int dx, int dy);
    static TRegion FromRect(const TRect& r);
};
enum class TRgnOp { And, Or, Xor, Diff };
TRegion Combine(const TRegion& a, const TRegion& b, TRgnOp op);
TRegion Intersect(const TRegion& a, const TRect& r);
// Builds a region from one span list per row; spans of a row must be sorted and disjoint.
struct TSpan {
    int X0, X1;
};
class TRowBuilder {
public:
    explicit TRowBuilder(int Top) : FTop(Top), FY(Top) {}
    void AddRow(const std::vector<TSpan>& Spans); // rows are added top to bottom
    TRegion Finish();

private:
    int FTop, FY;
    std::vector<TSpan> FPrev;
    int FPrevTop = 0;
    TRegion FOut;
    void Flush(int Bottom);
};
TRegion PolygonRegion(const std::vector<std::vector<TPoint>>& Polys, int Mode);
TRegion PolygonRegionF(const std::vector<std::vector<std::pair<double, double>>>& Polys, int Mode);
TRegion EllipseRegion(int l, int t, int r, int b);
TRegion RoundRectRegion(int l, int t, int r, int b, int w, int h);

// ---------------------------------------------------------------------------------------------
// Objects
enum class TKind : uint8_t { Pen, Brush, Font, Bitmap, Region, Palette, DC };

struct TDC;
struct TObj {
    TKind Kind;
    bool Stock = false;
    bool PendingDelete = false; // deleted while selected: freed when the last DC lets it go
    int Refs = 0;               // DC state slots (current and saved) that hold it
    TDC* SelectedIn = nullptr;  // bitmaps: the one DC they may be selected into
    explicit TObj(TKind k) : Kind(k) {}
    virtual ~TObj() = default;
};

// Registers, validates and frees handles; lookups of a stale handle answer null.
void RegisterObj(TObj* o);
void UnregisterObj(TObj* o);
// Handles alive now, device contexts included; tests compare it around work that must not leak.
std::size_t LiveObjectCount();
TObj* LookupObj(const void* h, TKind k);
TObj* LookupAny(const void* h);
void Acquire(TObj* o);
void Release(TObj* o);

struct TPenObj : TObj {
    TPenObj() : TObj(TKind::Pen) {}
    DWORD Style = PS_SOLID; // full style word
    int Width = 1;
    COLORREF Color = 0;
    bool Ext = false;
    bool DCPen = false;
    std::vector<DWORD> UserStyle;
    int Kind() const { return int(Style & PS_STYLE_MASK); }
};

struct TBitmapObj;
struct TBrushObj : TObj {
    TBrushObj() : TObj(TKind::Brush) {}
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    bool DCBrush = false;
    bool MonoPattern = false;             // pattern colours come from the DC's text/bk colours
    int PatW = 0, PatH = 0;
    std::vector<uint32_t> Pattern;        // 0x00RRGGBB; mono patterns hold 0 or 0xFFFFFF
};

struct TPaletteObj : TObj {
    TPaletteObj() : TObj(TKind::Palette) {}
    std::vector<PALETTEENTRY> Entries;
};

// A realised font: the face chosen for a LOGFONT at its pixel size, with GDI metrics and a cache
// of glyph indices and advances (GdiFonts.cpp).
struct TFontImpl {
    struct TGlyph {
        uint32_t Index = 0;
        int Advance = 0;
        uint8_t Slot = 0; // 0: this font, 1: the fallback font
    };
    bool TestFace = false;
    String Family;   // the installed family
    int Ppem = 0;    // em size in pixels
    double XScale = 1;
    double Angle = 0; // escapement in radians, counter-clockwise
    bool Antialias = true;
    int Ascent = 0, Descent = 0, IntLeading = 0, ExtLeading = 0, AveWidth = 0, MaxWidth = 0;
    int Weight = FW_NORMAL;
    bool Italic = false, FixedPitch = false;
    BYTE FamilyBits = FF_SWISS;
    int UnderlinePos = 1, UnderlineSize = 1, StrikePos = 0, StrikeSize = 1; // from the baseline, down positive
    int UnitsPerEm = 0;
    cairo_scaled_font_t* Scaled[2] = {nullptr, nullptr}; // anti-aliased, aliased
    TFontImpl* Fallback = nullptr;
    const TGlyph& Glyph(char32_t c);
    cairo_scaled_font_t* ScaledFont(bool aliased);

    // internals of GdiFonts.cpp
    void* FtFace = nullptr;
    void* FontFace = nullptr;
    int Synth = 0;
    TGlyph Low[256];
    bool LowDone[256] = {};
    std::unordered_map<char32_t, TGlyph> High;
};
struct TFontObj;
TFontImpl* RealizeFont(TFontObj* f);
TFontImpl* RealizeFont(const LOGFONT& lf);
struct TFontObj : TObj {
    TFontObj() : TObj(TKind::Font) {}
    ~TFontObj() override;
    LOGFONT Lf;
    TFontImpl* Impl = nullptr; // shared from the font cache, created on first use
};

struct TRegionObj : TObj {
    TRegionObj() : TObj(TKind::Region) {}
    TRegion Rgn;
};

// A bitmap's pixels are held as 32-bit 0x00RRGGBB (monochrome bitmaps as 0 or 0xFFFFFF).
// DIB sections in other formats, or stored bottom-up, keep the caller's bits as the truth and a
// 32-bit working copy that is loaded before and stored after each drawing call.
struct TBitmapObj : TObj {
    TBitmapObj() : TObj(TKind::Bitmap) {}
    ~TBitmapObj() override;
    int Width = 0, Height = 0;
    int BitsPixel = 32; // 1 for monochrome bitmaps
    bool Mono = false;
    std::vector<uint32_t> Own; // 32-bit pixels when not direct
    // DIB section
    bool IsDIB = false;
    uint8_t* DibBits = nullptr;
    int DibStride = 0;
    bool TopDown = false;
    DWORD Compression = BI_RGB;
    DWORD Masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> ColorTable;
    // The caller's bits as of the last load or store: an unchanged DIB is not decoded again.
    std::vector<uint8_t> Snapshot;
    bool SnapshotValid = false;

    // Only the plain 0x00RRGGBB layout can be drawn on in place.
    bool Direct() const {
        return IsDIB && BitsPixel == 32 && TopDown &&
               (Compression != BI_BITFIELDS || !Masks[0] || (Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 && Masks[2] == 0xFF));
    }
    uint32_t* Pixels() { return Direct() ? reinterpret_cast<uint32_t*>(DibBits) : Own.data(); }
    int Stride() const { return Width * 4; }
    void Load();  // DIB bits -> working copy
    void Store(); // working copy -> DIB bits
};

// ---------------------------------------------------------------------------------------------
struct TGdiSurfaceImpl;

// The drawing state that SaveDC keeps.
struct TDCState {
    TPenObj* Pen = nullptr;
    TBrushObj* Brush = nullptr;
    TFontObj* Font = nullptr;
    TBitmapObj* Bitmap = nullptr;
    TPaletteObj* Palette = nullptr;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int PolyFillMode = ALTERNATE;
    int MapMode = MM_TEXT;
    int ArcDirection = AD_COUNTERCLOCKWISE;
    UINT TextAlign = 0;
    int CharExtra = 0;
    TPoint VpOrg, WinOrg;
    TSize VpExt{1, 1}, WinExt{1, 1};
    TPoint BrushOrg;
    TPoint Cur;
    bool HasClip = false;
    TRegion Clip; // device coordinates
    COLORREF DCBrushColor = 0xFFFFFF, DCPenColor = 0;
};

enum class TDCType { Memory, Surface, Info };

struct TPathData {
    std::vector<std::vector<std::pair<double, double>>> Figures;
    std::vector<bool> Closed;
    bool Ended = false;
};
bool PathAddFigures(TDC* dc, const std::vector<std::vector<std::pair<double, double>>>& figs);

struct TDC : TObj {
    TDC() : TObj(TKind::DC) {}
    ~TDC() override;
    TDCType Type = TDCType::Memory;
    TDCState S;
    std::vector<TDCState> Saved;
    TGdiSurface* Surface = nullptr;
    TPoint Origin;           // surface pixels of device (0,0)
    bool HasVisible = false;
    TRegion Visible;         // device coordinates
    // Path recording
    bool PathOpen = false;
    std::unique_ptr<TPathData> Path;
};
TDC* DCOf(HDC h);
TBitmapObj* DefaultBitmap();
// The region of the DC's drawing surface in device coordinates.
TRect DeviceBounds(TDC* dc);

// The pixel buffer a DC draws into, with its effective clip in buffer pixels.
struct TTarget {
    uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;
    int StridePx = 0;
    int Ox = 0, Oy = 0;   // buffer pixel = device + (Ox, Oy)
    bool Mono = false;
    TRegion Clip;
    TBitmapObj* Bitmap = nullptr; // to store back after drawing
    uint32_t* Row(int y) const { return Bits + std::ptrdiff_t(y) * StridePx; }
};
// Prepares the target (loads DIB bits); End stores them back.
bool BeginTarget(TDC* dc, TTarget& t);
void EndTarget(TTarget& t);
// A target without clip for reading pixels (blit sources).
bool SourceTarget(TDC* dc, TTarget& t);

// Coordinates
TPoint ToDevice(const TDCState& s, TPoint p);
TPoint ToLogical(const TDCState& s, TPoint p);
int ScaleX(const TDCState& s, int v);
int ScaleY(const TDCState& s, int v);

// Colours
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColorRef(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }
COLORREF ResolveColor(TDC* dc, COLORREF c);
inline uint32_t MonoPixel(uint32_t p) {
    unsigned s = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return s >= 0x180 ? 0xFFFFFF : 0;
}

// ---------------------------------------------------------------------------------------------
// Filling: a paint source for brushes and pens.
struct TPaint {
    bool Pattern = false;
    uint32_t Color = 0;          // solid
    const uint32_t* Pat = nullptr; // pattern pixels
    std::vector<uint32_t> PatStore;
    std::vector<uint8_t> PatMask; // hatch: 1 = foreground; with TransparentBg the rest is skipped
    bool TransparentBg = false;
    int PatW = 0, PatH = 0;
    int OrgX = 0, OrgY = 0;      // buffer pixels
};
// Builds the paint for a brush in the DC; false for a null brush.
bool BrushPaint(TDC* dc, const TTarget& t, TBrushObj* b, TPaint& p);
void SolidPaint(const TTarget& t, COLORREF c, TPaint& p);
// Fills the region (buffer pixels) with the paint and the binary raster operation, clipped.
void FillRegionPix(TTarget& t, const TRegion& r, const TPaint& p, int rop2);
void FillRectPix(TTarget& t, TRect r, const TPaint& p, int rop2);
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);

// Pen drawing of a polyline in device coordinates (last point excluded per segment as LineTo).
void StrokePolyline(TDC* dc, TTarget& t, const std::vector<TPoint>& devPts, bool closed);

// Shared helpers
std::mutex& GdiLock();
TBrushObj* SysBrushObj(int index);

} // namespace gdi
