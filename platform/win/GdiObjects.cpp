// GDI object handles: registration, stock objects, pens, brushes, palettes and bitmaps.

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "win/GdiInternal.h"

namespace gdi {

// One process-wide mutex, built on first use, that guards the live-handle set. GetStockObject
// keeps its own mutex because creating an object takes this one.
std::mutex& GdiLock() {
    static std::mutex m;
    return m;
}

// A handle is the address of its object record, so a handle is valid exactly while that address is
// in this set.
static std::unordered_set<const void*>& Live() {
    static std::unordered_set<const void*> s;
    return s;
}

void RegisterObj(TObj* o) {
    std::lock_guard<std::mutex> g(GdiLock());
    // Registering makes the address answer LookupAny; no record is freed here.
    Live().insert(o);
}

void UnregisterObj(TObj* o) {
    std::lock_guard<std::mutex> g(GdiLock());
    // Once erased, lookups of this handle answer null even if the record is still alive, as it is
    // for a pending delete.
    Live().erase(o);
}

std::size_t LiveObjectCount() {
    std::lock_guard<std::mutex> g(GdiLock());
    // Counts every registered record, stock objects and the default bitmap included once they
    // exist.
    return Live().size();
}

TObj* LookupAny(const void* h) {
    // A null handle answers null without taking the lock.
    if (!h) return nullptr;
    std::lock_guard<std::mutex> g(GdiLock());
    // An address that was never registered, or was unregistered, is rejected before anything is
    // dereferenced. The lock is dropped on return, so callers use the pointer outside it.
    if (!Live().count(h)) return nullptr;
    return static_cast<TObj*>(const_cast<void*>(h));
}

TObj* LookupObj(const void* h, TKind k) {
    TObj* o = LookupAny(h);
    // A live handle of another kind, such as a pen passed where a brush is wanted, also answers
    // null.
    return o && o->Kind == k ? o : nullptr;
}

void Acquire(TObj* o) {
    // Refs counts the DC state slots that hold the object. No lock is taken here.
    if (o) ++o->Refs;
}

void Release(TObj* o) {
    if (!o) return;
    // Refs is clamped at zero and SelectedIn is cleared, so a bitmap can be selected elsewhere.
    // The record is freed only if DeleteObject marked it while it was held; it was already
    // unregistered then.
    if (--o->Refs <= 0) {
        o->Refs = 0;
        o->SelectedIn = nullptr;
        if (o->PendingDelete) delete o;
    }
}

// Impl is not deleted here.
TFontObj::~TFontObj() = default; // the realised face is shared through the font cache

// DibBits comes from calloc for DIB sections and stays null for other bitmaps; free accepts both.
TBitmapObj::~TBitmapObj() { std::free(DibBits); }

namespace {
// Rows are padded to a multiple of 32 bits. For example, w=3 at 24 bpp gives (72+31)/32=3 words,
// 12 bytes; w=5 at 1 bpp gives 4 bytes.
int DibStrideOf(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

// RGBQUAD to 0x00RRGGBB.
uint32_t Quad(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// Position of the mask's lowest set bit. The zero check keeps the loop from running forever on an
// empty mask.
int Shift(DWORD m) {
    int s = 0;
    if (!m) return 0;
    while (!(m & 1)) m >>= 1, ++s;
    return s;
}
// Number of set bits in the mask.
int Bits(DWORD m) {
    int n = 0;
    while (m) n += m & 1, m >>= 1;
    return n;
}
// Extracts the field and scales it to 8 bits: wider fields keep their top 8 bits, narrower ones
// repeat their bits downward. For mask 0x7C00 and field 0x1F: r=0xF8, then r|=r>>5 gives 0xFF.
// Field 0x10 gives 0x84.
uint32_t Expand(uint32_t v, DWORD m) {
    int n = Bits(m);
    if (!n) return 0;
    v = (v & m) >> Shift(m);
    if (n >= 8) return v >> (n - 8);
    uint32_t r = v << (8 - n);
    for (int k = n; k < 8; k += n) r |= r >> n;
    return r & 0xFF;
}
// Inverse of Expand: the 8-bit value is cut or widened to the mask's width, then shifted into
// place. For example, 0xFF with mask 0x7C00 gives 0x1F<<10 = 0x7C00.
uint32_t Pack(uint32_t c8, DWORD m) {
    int n = Bits(m);
    if (!n) return 0;
    uint32_t v = n >= 8 ? c8 << (n - 8) : c8 >> (8 - n);
    return (v << Shift(m)) & m;
}
} // namespace

// Index of the nearest colour-table entry, exact matches first.
static int NearestIndex(const std::vector<RGBQUAD>& t, uint32_t px) {
    // Squared RGB distance; the start value exceeds the largest possible one (3*255*255). Ties
    // keep the lower index, an exact match stops the search, and an empty table answers 0.
    int best = 0;
    long bestD = 1L << 30;
    int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    for (size_t i = 0; i < t.size(); ++i) {
        long dr = t[i].rgbRed - r, dg = t[i].rgbGreen - g, db = t[i].rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = int(i);
        if (!d) break;
    }
    return best;
}

void TBitmapObj::Load() {
    // Direct bitmaps are drawn on in DibBits itself, and plain bitmaps live only in Own, so
    // neither needs decoding.
    if (!IsDIB || Direct()) return;
    size_t bytes = size_t(DibStride) * Height;
    // Skips decoding when the caller's bits still equal the last snapshot and the working copy has
    // the right size.
    if (SnapshotValid && Snapshot.size() == bytes && std::memcmp(Snapshot.data(), DibBits, bytes) == 0 &&
        Own.size() == size_t(Width) * Height)
        return;
    Own.resize(size_t(Width) * Height);
    DWORD rm = Masks[0], gm = Masks[1], bm = Masks[2];
    // Without bitfields, 16-bit sections are 5-5-5. A 32-bit bitfields section with a zero red
    // mask falls back to 8-8-8.
    if (BitsPixel == 16 && Compression != BI_BITFIELDS) rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    if (BitsPixel == 32 && Compression == BI_BITFIELDS && !rm) rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
    for (int y = 0; y < Height; ++y) {
        // Bottom-up sections store the last row first, so working row y reads DIB row Height-1-y.
        const uint8_t* src = DibBits + size_t(TopDown ? y : Height - 1 - y) * DibStride;
        uint32_t* dst = Own.data() + size_t(y) * Width;
        switch (BitsPixel) {
        case 1:
        case 4:
        case 8: {
            int per = 8 / BitsPixel, mask = (1 << BitsPixel) - 1;
            for (int x = 0; x < Width; ++x) {
                // The leftmost pixel sits in the high bits. At 4 bpp, x=1 has shift (2-1-1)*4=0,
                // the low nibble. Indices beyond the colour table decode as black.
                int idx = (src[x / per] >> ((per - 1 - x % per) * BitsPixel)) & mask;
                dst[x] = idx < int(ColorTable.size()) ? Quad(ColorTable[idx]) : 0;
            }
            break;
        }
        case 16:
            for (int x = 0; x < Width; ++x) {
                // 16-bit pixels are little-endian words.
                uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = (Expand(v, rm) << 16) | (Expand(v, gm) << 8) | Expand(v, bm);
            }
            break;
        case 24:
            for (int x = 0; x < Width; ++x)
                dst[x] = (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
            break;
        case 32:
            if (Compression == BI_BITFIELDS) {
                for (int x = 0; x < Width; ++x) {
                    uint32_t v;
                    std::memcpy(&v, src + 4 * x, 4);
                    dst[x] = (Expand(v, rm) << 16) | (Expand(v, gm) << 8) | Expand(v, bm);
                }
            } else {
                // Reached only for bottom-up 32-bit BI_RGB sections; the words are copied as they
                // are, top byte included.
                std::memcpy(dst, src, size_t(Width) * 4);
            }
            break;
        }
    }
    // Taken after decoding, so the next Load can tell whether the caller has written to the bits
    // since.
    Snapshot.assign(DibBits, DibBits + bytes);
    SnapshotValid = true;
}

void TBitmapObj::Store() {
    if (!IsDIB || Direct()) return;
    DWORD rm = Masks[0], gm = Masks[1], bm = Masks[2];
    if (BitsPixel == 16 && Compression != BI_BITFIELDS) rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    if (BitsPixel == 32 && Compression == BI_BITFIELDS && !rm) rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
    // No masked pixel equals 0xFFFFFFFF, so the first pixel always searches the table. Runs of one
    // colour reuse the last index.
    uint32_t lastPx = 0xFFFFFFFF;
    int lastIdx = 0;
    for (int y = 0; y < Height; ++y) {
        uint8_t* dst = DibBits + size_t(TopDown ? y : Height - 1 - y) * DibStride;
        const uint32_t* src = Own.data() + size_t(y) * Width;
        switch (BitsPixel) {
        case 1:
        case 4:
        case 8: {
            int per = 8 / BitsPixel, mask = (1 << BitsPixel) - 1;
            // Indices are OR-ed into the row, so it is zeroed first, padding included.
            std::memset(dst, 0, size_t(DibStride));
            for (int x = 0; x < Width; ++x) {
                uint32_t px = src[x] & 0xFFFFFF;
                if (px != lastPx) lastPx = px, lastIdx = NearestIndex(ColorTable, px);
                dst[x / per] |= uint8_t((lastIdx & mask) << ((per - 1 - x % per) * BitsPixel));
            }
            break;
        }
        case 16:
            for (int x = 0; x < Width; ++x) {
                uint32_t p = src[x];
                uint32_t v = Pack((p >> 16) & 0xFF, rm) | Pack((p >> 8) & 0xFF, gm) | Pack(p & 0xFF, bm);
                dst[2 * x] = uint8_t(v), dst[2 * x + 1] = uint8_t(v >> 8);
            }
            break;
        case 24:
            for (int x = 0; x < Width; ++x) {
                uint32_t p = src[x];
                dst[3 * x] = uint8_t(p), dst[3 * x + 1] = uint8_t(p >> 8), dst[3 * x + 2] = uint8_t(p >> 16);
            }
            break;
        case 32:
            if (Compression == BI_BITFIELDS) {
                for (int x = 0; x < Width; ++x) {
                    uint32_t p = src[x];
                    uint32_t v = Pack((p >> 16) & 0xFF, rm) | Pack((p >> 8) & 0xFF, gm) | Pack(p & 0xFF, bm);
                    std::memcpy(dst + 4 * x, &v, 4);
                }
            } else {
                std::memcpy(dst, src, size_t(Width) * 4);
            }
            break;
        }
    }
    // Palette and 16-bit formats lose colour on the way out: the next load decodes again.
    SnapshotValid = BitsPixel >= 24;
    if (SnapshotValid) Snapshot.assign(DibBits, DibBits + size_t(DibStride) * Height);
}

static TBitmapObj* NewDDB(int w, int h, bool mono) {
    auto* b = new TBitmapObj;
    // Negative sizes become 0. Every pixel starts at 0, black. Mono bitmaps still hold one 32-bit
    // word per pixel.
    b->Width = std::max(w, 0);
    b->Height = std::max(h, 0);
    b->Mono = mono;
    b->BitsPixel = mono ? 1 : 32;
    b->Own.assign(size_t(b->Width) * b->Height, mono ? 0u : 0u);
    return b;
}

TBitmapObj* DefaultBitmap() {
    // Created once, thread-safely, as a registered 1x1 monochrome stock bitmap. Stock makes
    // DeleteObject leave it.
    static TBitmapObj* b = [] {
        TBitmapObj* o = NewDDB(1, 1, true);
        o->Stock = true;
        RegisterObj(o);
        return o;
    }();
    return b;
}

// Reads a bitmap in the layout of CreateBitmap (rows padded to 16 bits) into 32-bit pixels.
static void SetDDBBits(TBitmapObj* b, const void* bits, size_t cb) {
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    // Mono rows are padded to 16 bits: width 20 gives (35/16)*2 = 4 bytes. Colour rows take 4
    // bytes per pixel with no padding.
    int wb = b->Mono ? ((b->Width + 15) / 16) * 2 : b->Width * 4;
    for (int y = 0; y < b->Height; ++y) {
        // Stops at the first row that cb does not fully cover; later rows keep their pixels.
        if (size_t(y + 1) * wb > cb) break;
        const uint8_t* row = p + size_t(y) * wb;
        uint32_t* dst = b->Own.data() + size_t(y) * b->Width;
        if (b->Mono)
            for (int x = 0; x < b->Width; ++x) dst[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
        else
            std::memcpy(dst, row, size_t(b->Width) * 4);
    }
}

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------------------
// Pens

static HPEN NewPen(TPenObj* p) {
    // The record's address becomes the handle.
    RegisterObj(p);
    return reinterpret_cast<HPEN>(p);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new TPenObj;
    p->Style = DWORD(style);
    // Style numbers past PS_ALTERNATE become solid, dropping the other bits of the word. Negative
    // widths become 0.
    if ((style & PS_STYLE_MASK) > PS_ALTERNATE) p->Style = PS_SOLID;
    p->Width = std::max(width, 0);
    // Wide pens drawn by CreatePen are solid.
    if (p->Width > 1 && p->Kind() >= int(PS_DASH) && p->Kind() <= int(PS_DASHDOTDOT)) p->Style = PS_SOLID;
    p->Color = color;
    return NewPen(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    // Only the X of lopnWidth is used.
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.X, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD cStyle, const DWORD* pStyle) {
    if (!lb) return nullptr;
    // A user style needs 1 to 16 dash entries. A cosmetic pen must have width 1.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!pStyle || cStyle == 0 || cStyle > 16)) return nullptr;
    if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
    auto* p = new TPenObj;
    p->Ext = true;
    p->Style = style;
    p->Width = int(width);
    p->Color = lb->lbStyle == BS_NULL ? 0 : lb->lbColor;
    // A null brush turns the pen into PS_NULL with colour 0 and keeps the type, end and join bits.
    // For other brushes only lbColor is kept.
    if (lb->lbStyle == BS_NULL) p->Style = (style & ~PS_STYLE_MASK) | PS_NULL;
    // The dash entries are copied whenever the pointer is given, whatever the style.
    if (pStyle) p->UserStyle.assign(pStyle, pStyle + cStyle);
    return NewPen(p);
}

// ---------------------------------------------------------------------------------------------
// Brushes

static HBRUSH NewBrush(TBrushObj* b) {
    RegisterObj(b);
    return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new TBrushObj;
    b->Color = color;
    return NewBrush(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // Hatch indices outside the HS_ range are rejected.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* b = new TBrushObj;
    b->Style = BS_HATCHED;
    b->Hatch = hatch;
    b->Color = color;
    return NewBrush(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto* bm = static_cast<TBitmapObj*>(LookupObj(hbm, TKind::Bitmap));
    if (!bm || bm->Width <= 0 || bm->Height <= 0) return nullptr;
    // Brings a converted DIB's working copy up to date. The pattern is a copy, so later drawing on
    // the bitmap does not change the brush.
    bm->Load();
    auto* b = new TBrushObj;
    b->Style = BS_PATTERN;
    b->PatW = bm->Width;
    b->PatH = bm->Height;
    b->MonoPattern = bm->Mono;
    b->Pattern.resize(size_t(bm->Width) * bm->Height);
    const uint32_t* px = bm->Pixels();
    // The top byte is cleared. A mono pattern takes its colours from the DC's text and background
    // colours.
    for (size_t i = 0; i < b->Pattern.size(); ++i) b->Pattern[i] = px[i] & 0xFFFFFF;
    return NewBrush(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    // An 8x8 pattern brush uses the whole bitmap, like BS_PATTERN. Styles not listed here fail
    // with null.
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
        auto* b = new TBrushObj;
        b->Style = BS_NULL;
        return NewBrush(b);
    }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Palettes: bookkeeping on a true-colour display.

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    // A palette needs at least one entry.
    if (!lp || lp->palNumEntries == 0) return nullptr;
    auto* p = new TPaletteObj;
    p->Entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    RegisterObj(p);
    return reinterpret_cast<HPALETTE>(p);
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
    auto* p = static_cast<TPaletteObj*>(LookupObj(h, TKind::Palette));
    if (!p) return CLR_INVALID;
    std::vector<RGBQUAD> t;
    // The entries are rebuilt as RGBQUADs (blue, green, red) to reuse NearestIndex. ToPixel swaps
    // the COLORREF's red-low order to 0x00RRGGBB.
    for (auto& e : p->Entries) t.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    return UINT(NearestIndex(t, ToPixel(c)));
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT n, PALETTEENTRY* out) {
    auto* p = static_cast<TPaletteObj*>(LookupObj(h, TKind::Palette));
    if (!p) return 0;
    // A null buffer asks for the entry count.
    if (!out) return UINT(p->Entries.size());
    UINT k = 0;
    // Copies at most n entries, stopping at the table's end; a start past the end copies none.
    // Returns the count copied.
    for (; k < n && start + k < p->Entries.size(); ++k) out[k] = p->Entries[start + k];
    return k;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT n, const PALETTEENTRY* in) {
    auto* p = static_cast<TPaletteObj*>(LookupObj(h, TKind::Palette));
    if (!p || !in) return 0;
    UINT k = 0;
    // Writes only existing entries; the palette never grows.
    for (; k < n && start + k < p->Entries.size(); ++k) p->Entries[start + k] = in[k];
    return k;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

static HBITMAP Reg(TBitmapObj* b) {
    RegisterObj(b);
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitCount, const void* bits) {
    // Zero-sized requests get a 1x1 monochrome bitmap.
    if (w < 0 || h < 0 || planes != 1 || bitCount > 32) return nullptr;
    if (w == 0 || h == 0) return Reg(NewDDB(1, 1, true));
    // Caps the pixel count at 2^28; the same limit guards the other creators.
    if (int64_t(w) * h > (int64_t(1) << 28)) return nullptr;
    // Only a bit count of 1 makes a mono bitmap. Every other count is stored as 32-bit pixels, and
    // bits are read in that layout.
    TBitmapObj* b = NewDDB(w, h, bitCount == 1);
    if (bits) {
        size_t wb = b->Mono ? ((w + 15) / 16) * 2 : size_t(w) * 4;
        SetDDBBits(b, bits, wb * h);
    }
    return Reg(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (cx < 0 || cy < 0) return nullptr;
    // A null DC is allowed, but a non-null handle that is not a DC fails.
    TDC* dc = hdc ? DCOf(hdc) : nullptr;
    if (hdc && !dc) return nullptr;
    if (cx == 0 || cy == 0) return Reg(NewDDB(1, 1, true));
    if (int64_t(cx) * cy > (int64_t(1) << 28)) return nullptr;
    // The bitmap is mono only when a memory DC currently holds a mono bitmap.
    bool mono = dc && dc->Type == TDCType::Memory && dc->S.Bitmap && dc->S.Bitmap->Mono;
    TBitmapObj* b = NewDDB(cx, cy, mono);
    return Reg(b);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared first, so every failure leaves the caller's pointer null.
    if (bits) *bits = nullptr;
    if (!bmi) return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    int bpp = h.biBitCount;
    // A negative height means top-down. INT32_MIN is refused because its absolute value overflows.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return nullptr;
    int w = h.biWidth, ht = std::abs(h.biHeight);
    if (int64_t(w) * ht > (int64_t(1) << 28)) return nullptr;
    auto* b = new TBitmapObj;
    b->IsDIB = true;
    b->Width = w;
    b->Height = ht;
    b->BitsPixel = bpp;
    b->TopDown = h.biHeight < 0;
    b->Compression = h.biCompression;
    b->DibStride = DibStrideOf(w, bpp);
    size_t size = size_t(b->DibStride) * ht;
    // calloc zero-fills the bits and asks for at least 1 byte.
    b->DibBits = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!b->DibBits) {
        delete b;
        return nullptr;
    }
    // A header size below the structure's (zeroed memory) is read as the plain header.
    const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + std::max<DWORD>(h.biSize, sizeof(BITMAPINFOHEADER)));
    if (h.biCompression == BI_BITFIELDS) {
        // With bitfields, the three DWORDs after the header are the red, green and blue masks.
        std::memcpy(b->Masks, colors, sizeof(b->Masks));
    }
    if (bpp <= 8) {
        // biClrUsed, capped at 2^bpp, tells how many entries follow; 0 means all. The table always
        // gets 2^bpp slots, so unlisted entries stay black.
        int n = h.biClrUsed ? std::min<int>(int(h.biClrUsed), 1 << bpp) : 1 << bpp;
        b->ColorTable.resize(size_t(1) << bpp);
        if (usage == DIB_PAL_COLORS) {
            // The table holds indices into the DC's palette.
            TDC* dc = hdc ? DCOf(hdc) : nullptr;
            const WORD* idx = reinterpret_cast<const WORD*>(colors);
            for (int i = 0; i < n; ++i) {
                // Each WORD is resolved as a palette index in the 0x01 form.
                COLORREF c = ResolveColor(dc, 0x01000000u | idx[i]);
                if (!dc) {
                    // Without a DC, the entries form a grey ramp instead: for n=2, entry 0 is 0
                    // and entry 1 is 255; for n=256, entry 128 is 127.
                    BYTE v = BYTE(i * 255 / std::max(1, n - 1));
                    c = RGB(v, v, v);
                }
                b->ColorTable[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
            }
        } else {
            for (int i = 0; i < n; ++i) b->ColorTable[i] = colors[i];
        }
        // A black-and-white 1-bit section blits as a monochrome bitmap (text and background
        // colours), as StretchDIBits treats such bits.
        b->Mono = bpp == 1 && Quad(b->ColorTable[0]) == 0 && Quad(b->ColorTable[1]) == 0xFFFFFF;
    }
    // Sections that cannot be drawn in place get a zeroed 32-bit working copy.
    if (!b->Direct()) b->Own.assign(size_t(w) * ht, 0);
    if (bits) *bits = b->DibBits;
    return Reg(b);
}

BOOL GetBitmapDimensionEx(HBITMAP h, SIZE* s) {
    if (!LookupObj(h, TKind::Bitmap) || !s) return FALSE;
    *s = {0, 0};
    return TRUE;
}

LONG GetBitmapBits(HBITMAP h, LONG cb, LPVOID out) {
    auto* b = static_cast<TBitmapObj*>(LookupObj(h, TKind::Bitmap));
    if (!b || !out || cb <= 0) return 0;
    // Decodes a DIB's bits first, so a converted section reports the caller's latest pixels.
    b->Load();
    int wb = b->Mono ? ((b->Width + 15) / 16) * 2 : b->Width * 4;
    auto* p = static_cast<uint8_t*>(out);
    LONG done = 0;
    const uint32_t* px = b->Pixels();
    // Only whole rows that fit in cb are written. The count returned is the bytes written, a
    // multiple of the row size.
    for (int y = 0; y < b->Height && done + wb <= cb; ++y) {
        uint8_t* row = p + done;
        const uint32_t* src = px + size_t(y) * b->Width;
        if (b->Mono) {
            std::memset(row, 0, size_t(wb));
            // Mono rows are packed most significant bit first, and any non-black pixel becomes 1.
            for (int x = 0; x < b->Width; ++x)
                if (src[x] & 0xFFFFFF) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        } else {
            std::memcpy(row, src, size_t(wb));
        }
        done += wb;
    }
    return done;
}

LONG SetBitmapBits(HBITMAP h, DWORD cb, const void* bits) {
    auto* b = static_cast<TBitmapObj*>(LookupObj(h, TKind::Bitmap));
    if (!b || !bits) return 0;
    b->Load();
    // For DIB sections the input is 32-bit 0x00RRGGBB pixels. Load keeps pixels past n current,
    // and Store converts back to the section's format.
    if (b->Direct() || b->IsDIB) {
        size_t n = std::min<size_t>(cb, size_t(b->Width) * b->Height * 4);
        std::memcpy(b->Pixels(), bits, n);
        b->Store();
        return LONG(n);
    }
    // Returns cb even when SetDDBBits reads fewer bytes.
    SetDDBBits(b, bits, cb);
    return LONG(cb);
}

// ---------------------------------------------------------------------------------------------
// Generic object calls

DWORD GetObjectType(HGDIOBJ h) {
    TObj* o = LookupAny(h);
    if (!o) {
        // A handle not in the live set is still tried as a DC through DCOf; otherwise 0.
        if (DCOf(reinterpret_cast<HDC>(h))) return DCOf(reinterpret_cast<HDC>(h))->Type == TDCType::Memory ? OBJ_MEMDC : OBJ_DC;
        return 0;
    }
    switch (o->Kind) {
    case TKind::Pen: return static_cast<TPenObj*>(o)->Ext ? OBJ_EXTPEN : OBJ_PEN;
    case TKind::Brush: return OBJ_BRUSH;
    case TKind::Font: return OBJ_FONT;
    case TKind::Bitmap: return OBJ_BITMAP;
    case TKind::Region: return OBJ_REGION;
    case TKind::Palette: return OBJ_PAL;
    case TKind::DC: return static_cast<TDC*>(o)->Type == TDCType::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ h) {
    TObj* o = LookupAny(h);
    // DC handles are refused here.
    if (!o || o->Kind == TKind::DC) return FALSE;
    // Stock objects report success but are never freed.
    if (o->Stock) return TRUE;
    // A held pen, brush, font, region or palette is unregistered now, so its handle stops
    // resolving, and Release frees the record later.
    if (o->Refs > 0) {
        // A bitmap selected into a DC cannot be deleted; other objects go when released.
        if (o->Kind == TKind::Bitmap) return FALSE;
        o->PendingDelete = true;
        UnregisterObj(o);
        return TRUE;
    }
    UnregisterObj(o);
    delete o;
    return TRUE;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    TObj* o = LookupAny(h);
    if (!o) return 0;
    switch (o->Kind) {
    case TKind::Pen: {
        auto* p = static_cast<TPenObj*>(o);
        if (p->Ext) {
            // A null buffer asks for the size, and a short buffer fails with 0. Only the fixed
            // part is written; dash entries are not copied.
            if (!pv) return int(sizeof(EXTLOGPEN));
            if (c < int(sizeof(EXTLOGPEN))) return 0;
            EXTLOGPEN e;
            e.elpPenStyle = p->Style;
            e.elpWidth = DWORD(p->Width);
            e.elpColor = p->Color;
            e.elpNumEntries = DWORD(p->UserStyle.size());
            std::memcpy(pv, &e, sizeof e);
            return int(sizeof e);
        }
        if (!pv) return int(sizeof(LOGPEN));
        if (c < int(sizeof(LOGPEN))) return 0;
        LOGPEN lp;
        lp.lopnStyle = p->Style;
        lp.lopnWidth = {p->Width, 0};
        lp.lopnColor = p->Color;
        std::memcpy(pv, &lp, sizeof lp);
        return int(sizeof lp);
    }
    case TKind::Brush: {
        auto* b = static_cast<TBrushObj*>(o);
        if (!pv) return int(sizeof(LOGBRUSH));
        if (c < int(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb;
        lb.lbStyle = b->Style;
        lb.lbColor = b->Color;
        // lbHatch holds the hatch index; a pattern brush does not keep its bitmap handle, so it
        // reports 0.
        lb.lbHatch = ULONG_PTR(b->Hatch);
        std::memcpy(pv, &lb, sizeof lb);
        return int(sizeof lb);
    }
    case TKind::Font: {
        auto* f = static_cast<TFontObj*>(o);
        if (!pv) return int(sizeof(LOGFONT));
        // A font copies as much of its LOGFONT as fits, even a partial one.
        int n = std::min<int>(c, int(sizeof(LOGFONT)));
        std::memcpy(pv, &f->Lf, size_t(n));
        return n;
    }
    case TKind::Bitmap: {
        auto* b = static_cast<TBitmapObj*>(o);
        BITMAP bm;
        bm.bmWidth = b->Width;
        bm.bmHeight = b->Height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->BitsPixel);
        bm.bmWidthBytes = b->IsDIB ? b->DibStride : b->Mono ? ((b->Width + 15) / 16) * 2 : b->Width * 4;
        bm.bmBits = b->IsDIB ? b->DibBits : nullptr;
        if (!pv) return int(sizeof(BITMAP));
        // A DIB section given a buffer at least the size of DIBSECTION gets the section header and
        // masks as well as BITMAP.
        if (b->IsDIB && c >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds;
            ds.dsBm = bm;
            ds.dsBmih.biWidth = b->Width;
            ds.dsBmih.biHeight = b->TopDown ? -b->Height : b->Height;
            ds.dsBmih.biBitCount = WORD(b->BitsPixel);
            ds.dsBmih.biCompression = b->Compression;
            ds.dsBmih.biSizeImage = DWORD(b->DibStride) * b->Height;
            ds.dsBmih.biClrUsed = DWORD(b->ColorTable.size());
            std::memcpy(ds.dsBitfields, b->Masks, sizeof ds.dsBitfields);
            std::memcpy(pv, &ds, sizeof ds);
            return int(sizeof ds);
        }
        if (c < int(sizeof(BITMAP))) return 0;
        std::memcpy(pv, &bm, sizeof bm);
        return int(sizeof bm);
    }
    case TKind::Palette: {
        auto* p = static_cast<TPaletteObj*>(o);
        // Answers the entry count as a WORD; with no buffer or a short one, only the size is
        // returned.
        if (!pv || c < int(sizeof(WORD))) return int(sizeof(WORD));
        *static_cast<WORD*>(pv) = WORD(p->Entries.size());
        return int(sizeof(WORD));
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Stock objects

HGDIOBJ GetStockObject(int i) {
    // One cached handle per index, made on the first request and kept for the process.
    static HGDIOBJ table[DC_PEN + 1] = {};
    static std::mutex lock; // not the handle lock: creating an object takes that one
    // Index 9 has no object.
    if (i < 0 || i > DC_PEN || i == 9) return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (table[i]) return table[i];
    HGDIOBJ h = nullptr;
    auto stockFont = [](int height, int weight, const char16_t* face) {
        LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWeight = weight;
        // The face name is cut to LF_FACESIZE-1 characters.
        for (int k = 0; face[k] && k < LF_FACESIZE - 1; ++k) lf.lfFaceName[k] = face[k];
        return reinterpret_cast<HGDIOBJ>(CreateFontIndirect(&lf));
    };
    switch (i) {
    case WHITE_BRUSH: h = CreateSolidBrush(0xFFFFFF); break;
    case LTGRAY_BRUSH: h = CreateSolidBrush(0xC0C0C0); break;
    case GRAY_BRUSH: h = CreateSolidBrush(0x808080); break;
    case DKGRAY_BRUSH: h = CreateSolidBrush(0x404040); break;
    case BLACK_BRUSH: h = CreateSolidBrush(0); break;
    case NULL_BRUSH: {
        LOGBRUSH lb;
        lb.lbStyle = BS_NULL;
        h = CreateBrushIndirect(&lb);
        break;
    }
    case WHITE_PEN: h = CreatePen(PS_SOLID, 0, 0xFFFFFF); break;
    case BLACK_PEN: h = CreatePen(PS_SOLID, 0, 0); break;
    case NULL_PEN: h = CreatePen(PS_NULL, 0, 0); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // Each index makes its own font object, even where parameters repeat.
    case SYSTEM_FIXED_FONT: h = stockFont(16, FW_NORMAL, u"Courier New"); break;
    case ANSI_VAR_FONT: h = stockFont(-11, FW_NORMAL, u"MS Sans Serif"); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: h = stockFont(16, FW_BOLD, u"System"); break;
    case DEFAULT_GUI_FONT: h = stockFont(-11, FW_NORMAL, u"MS Shell Dlg"); break;
    case DEFAULT_PALETTE: {
        static const BYTE v[20][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
            {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
            {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // palPalEntry is a trailing array, so the palette is built in a byte buffer large enough
        // for all 20 entries.
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 20 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 20;
        for (int k = 0; k < 20; ++k) lp->palPalEntry[k] = {v[k][0], v[k][1], v[k][2], 0};
        h = CreatePalette(lp);
        break;
    }
    case DC_BRUSH: {
        // Starts white, matching the default DCBrushColor, and is marked DCBrush.
        h = CreateSolidBrush(0xFFFFFF);
        static_cast<TBrushObj*>(LookupAny(h))->DCBrush = true;
        break;
    }
    case DC_PEN: {
        // Starts black, matching the default DCPenColor, and is marked DCPen.
        h = CreatePen(PS_SOLID, 0, 0);
        static_cast<TPenObj*>(LookupAny(h))->DCPen = true;
        break;
    }
    }
    // Stock makes DeleteObject a no-op. If creation failed, h is null, the slot stays empty and
    // the next call tries again.
    if (TObj* o = LookupAny(h)) o->Stock = true;
    table[i] = h;
    return h;
}
