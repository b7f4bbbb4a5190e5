// TGraphic and TBitmap: a DIB section in the bitmap's own pixel format.

#include "vcl/GraphicsInternal.h"

#include <cstring>

using namespace qoz_gfx;

// ---------------------------------------------------------------------------------------------
// TGraphic

IMPLEMENT_CLASS(TGraphic)

void TGraphic::SetSize(int AWidth, int AHeight) {
    // Width is applied before height, each through its own virtual setter, so a subclass that only
    // overrides SetWidth and SetHeight can get two change notifications here; TBitmap overrides
    // SetSize itself to resize in one step.
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// Only an actual change of the flag marks the graphic modified and fires OnChange; setting the
// same value again is silent.
void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed(this);
}

// Setting true goes through Changed, so it both sets FModified and fires OnChange; setting false
// only clears the flag and notifies nobody.
void TGraphic::SetModified(bool Value) {
    if (Value) Changed(this);
    else FModified = false;
}

// Sender is not passed on: listeners always receive the graphic itself, even when the change
// started in its canvas.
void TGraphic::Changed(TObject* Sender) {
    FModified = true;
    if (OnChange) OnChange(this);
}

// The file stream is closed when it leaves scope, including when LoadFromStream throws part way
// through.
void TGraphic::LoadFromFile(const String& FileName) {
    TFileStream s(FileName, fmOpenRead);
    LoadFromStream(&s);
}

// fmCreate creates the file or truncates an existing one before the graphic writes to it.
void TGraphic::SaveToFile(const String& FileName) {
    TFileStream s(FileName, fmCreate);
    SaveToStream(&s);
}

// The Data property is written for a non-empty graphic, or, when an ancestor graphic exists, only
// when this one differs from it, so an inherited, unchanged image is not stored twice.
void TGraphic::DefineProperties(TFiler* Filer) {
    bool hasData = !Empty();
    if (auto* a = dynamic_cast<TGraphic*>(Filer->Ancestor())) hasData = !Equals(a);
    Filer->DefineBinaryProperty(u"Data", TStreamProc(this, &TGraphic::ReadData), TStreamProc(this, &TGraphic::WriteData),
        hasData);
}

// The base version ignores Opacity and draws fully opaque; TBitmap overrides it to blend.
void TGraphic::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) { Draw(ACanvas, Rect); }

// Graphics of different classes never compare equal; two empty ones do, and an empty one never
// equals a non-empty one. Otherwise both are serialised through WriteData and compared byte for
// byte, so the result follows the stream form, not the drawn look.
bool TGraphic::Equals(TGraphic* Graphic) {
    if (!Graphic || Graphic->ClassType() != ClassType()) return false;
    if (Empty() || Graphic->Empty()) return Empty() && Graphic->Empty();
    TMemoryStream a, b;
    WriteData(&a);
    Graphic->WriteData(&b);
    return a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), size_t(a.Size())) == 0;
}

// ---------------------------------------------------------------------------------------------
// The canvas of a bitmap: a memory DC with the bitmap selected.

struct TBitmapAccess {
    // Fills Out with Width × Height decoded pixels, rows packed with no padding and in stored
    // order, using the bitmap's bit depth, masks and colour table.
    static void ToArgb(const TBitmap& B, std::vector<uint32_t>& Out) {
        Out.assign(size_t(B.FWidth) * B.FHeight, 0);
        TRowLayout L;
        L.Bpp = B.FBpp;
        std::memcpy(L.Masks, B.FMasks, sizeof B.FMasks);
        L.Colors = B.FColors.data();
        L.NumColors = int(B.FColors.size());
        for (int y = 0; y < B.FHeight; ++y) DecodeRow(L, B.FBits + size_t(y) * B.FStride, B.FWidth, Out.data() + size_t(y) * B.FWidth);
    }
    // One pixel read or written in the bitmap's own layout; false outside the bitmap.
    static bool Pixel(TBitmap& B, int X, int Y, TColor* Get, const TColor* Set) {
        // An empty bitmap has no pixel memory, so every coordinate is rejected and the caller
        // falls back to the device context.
        if (!B.FBits || X < 0 || Y < 0 || X >= B.FWidth || Y >= B.FHeight) return false;
        TRowLayout L;
        L.Bpp = B.FBpp;
        std::memcpy(L.Masks, B.FMasks, sizeof B.FMasks);
        L.Colors = B.FColors.data();
        L.NumColors = int(B.FColors.size());
        // Bit offset of the pixel within its row; for example X = 5 at 4 bits per pixel gives 20,
        // so the pixel lives in byte 2.
        int bits = X * B.FBpp;
        uint8_t* at = B.FBits + size_t(Y) * B.FStride + bits / 8;
        uint32_t px;
        if (B.FBpp >= 8) {
            DecodeRow(L, at, 1, &px);
        } else {
            // Decode the whole byte and pick the pixel it holds.
            uint32_t in[8];
            // A sub-byte format cannot be decoded from the middle of a byte, so all 8 / Bpp pixels
            // of the byte are decoded and one is picked; for X = 5 at 4 bits, (20 % 8) / 4 = 1
            // selects the low nibble.
            DecodeRow(L, at, 8 / B.FBpp, in);
            px = in[(bits % 8) / B.FBpp];
        }
        if (Get) {
            *Get = TColor(((px & 0xFF) << 16) | (px & 0xFF00) | ((px >> 16) & 0xFF));
            return true;
        }
        // System colours are resolved first, then red and blue are swapped into the decoded order
        // the encoder expects.
        TColorRef c = ColorToRGB(*Set);
        uint32_t v = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        TNearest nearest(L);
        if (B.FBpp >= 8) {
            uint8_t out[4];
            EncodeRow(L, &v, 1, out, nearest);
            // Only Bpp / 8 bytes are copied, so writing a 24-bit pixel leaves the first byte of
            // the next pixel untouched.
            std::memcpy(at, out, size_t(B.FBpp / 8));
        } else {
            // Pixels are packed most significant bits first; sh is the left shift of this pixel in
            // its byte. At 1 bit, X = 3 gives sh = 4; at 4 bits, X = 5 gives sh = 0, the same low
            // nibble the reader picks.
            int sh = 8 - B.FBpp - bits % 8, mask = (1 << B.FBpp) - 1;
            *at = uint8_t((*at & ~(mask << sh)) | ((nearest.Index(v) & mask) << sh));
        }
        return true;
    }
};

namespace {
// Canvas whose device context is a memory DC holding the owner's DIB section; it keeps the object
// it displaced so it can put it back before the DC is deleted.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* Owner) : FBitmap(Owner) {}
    ~TBitmapCanvas() override {
        FreeContext();
        if (FProbe) DeleteObject(FProbe);
    }
    // Direct pixel access is used only when canvas coordinates are exactly pixel indices: no DC
    // yet, or MM_TEXT mapping, zero viewport and window origins and no clip region (GetClipRgn
    // returns 0 when none is set). Any failed query answers false, which sends the caller down the
    // DC path.
    bool Unmapped() {
        if (!HandleAllocated()) return true;
        HDC dc = Handle();
        POINT vp, wo;
        if (GetMapMode(dc) != MM_TEXT || !GetViewportOrgEx(dc, &vp) || !GetWindowOrgEx(dc, &wo)) return false;
        if (vp.X || vp.Y || wo.X || wo.Y) return false;
        if (!FProbe) FProbe = CreateRectRgn(0, 0, 0, 0);
        return GetClipRgn(dc, FProbe) == 0;
    }
    // Used for Pixels reads; false also for points outside the bitmap, which then go through the
    // device context.
    bool ReadPixelDirect(int X, int Y, TColor& Color) override {
        return Unmapped() && TBitmapAccess::Pixel(*FBitmap, X, Y, &Color, nullptr);
    }
    bool WritePixelDirect(int X, int Y, TColor Color) override {
        return Unmapped() && TBitmapAccess::Pixel(*FBitmap, X, Y, nullptr, &Color);
    }
    // The canvas is detached from the DC before the DC is destroyed, and the original object is
    // selected back first so the bitmap is no longer selected in it and DestroyImage can delete
    // it.
    void FreeContext() {
        if (!HandleAllocated()) return;
        HDC dc = Handle();
        SetHandle(nullptr);
        if (FOld) SelectObject(dc, FOld);
        FOld = nullptr;
        DeleteDC(dc);
    }

protected:
    // The DC is made only on first use; if creation fails no handle is set and the canvas's Handle
    // raises. An empty bitmap has no section, so its DC keeps the default bitmap it was created
    // with.
    void CreateHandle() override {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return;
        if (HBITMAP h = FBitmap->Handle()) FOld = SelectObject(dc, h);
        SetHandle(dc);
    }

private:
    TBitmap* FBitmap;
    HGDIOBJ FOld = nullptr;
    HRGN FProbe = nullptr;
};

// Storage width per format: pf15bit and pf16bit both take 16 bits, and pfDevice, pf32bit and
// pfCustom all fall to 32.
int BppOf(TPixelFormat PF) {
    switch (PF) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
    }
}

// Copies the first Width pixels of a row. Whole-byte formats copy bytes; packed formats move pixel
// by pixel, keeping the other bits of each destination byte, so pixels to the right stay as they
// were. At 4 bits, x = 3 lands in byte 1 with shift 0.
void CopyRowBits(const uint8_t* Src, uint8_t* Dst, int Width, int Bpp) {
    if (Bpp >= 8) {
        std::memcpy(Dst, Src, size_t(Width) * (Bpp / 8));
        return;
    }
    int per = 8 / Bpp, mask = (1 << Bpp) - 1;
    for (int x = 0; x < Width; ++x) {
        int sh = (per - 1 - x % per) * Bpp;
        int v = (Src[x / per] >> sh) & mask;
        Dst[x / per] = uint8_t((Dst[x / per] & ~(mask << sh)) | (v << sh));
    }
}
} // namespace

// Gives other graphics code the decoded pixels without making TBitmapAccess visible to it.
void qoz_gfx::BitmapToArgb(const TBitmap& B, std::vector<uint32_t>& Out) { TBitmapAccess::ToArgb(B, Out); }

// ---------------------------------------------------------------------------------------------
// TBitmap

IMPLEMENT_CLASS(TBitmap)

TBitmap::TBitmap() = default;

// The pixel format stays pfDevice, so the new image is a 32-bit section.
TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

// The canvas goes first so its DC lets go of the section before DestroyImage deletes it.
TBitmap::~TBitmap() {
    FCanvas.reset();
    DestroyImage();
    if (FPalette) DeleteObject(FPalette);
}

void TBitmap::FreeContext() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
}

// FBits points into the section's own memory, so it is cleared together with the handle; width,
// height and format are left for NewImage to set.
void TBitmap::DestroyImage() {
    FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FBits = nullptr;
}

// The size check runs before anything is destroyed, so a rejected request leaves the old image
// intact. The limit is 2^26 pixels: 8192 × 8192 passes, 8193 × 8192 does not. A zero in either
// dimension makes both zero and no section is created.
void TBitmap::NewImage(int W, int H, TPixelFormat PF, int Bpp, const DWORD* Masks, const std::vector<RGBQUAD>& Colors) {
    if (W < 0 || H < 0 || Int64(W) * H > MaxBitmapPixels)
        throw EOutOfResources(u"Not enough storage is available to process this command");
    DestroyImage();
    // The cached palette was built from the old colour table, so it is dropped and rebuilt on
    // demand by Palette.
    if (FPalette) DeleteObject(FPalette);
    FPalette = nullptr;
    FPixelFormat = PF;
    FBpp = Bpp;
    for (int i = 0; i < 3; ++i) FMasks[i] = Masks ? Masks[i] : 0;
    FColors = Bpp <= 8 ? Colors : std::vector<RGBQUAD>{};
    FWidth = (W && H) ? W : 0;
    FHeight = (W && H) ? H : 0;
    FStride = StrideOf(FWidth, Bpp);
    if (!FWidth) return;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = BITMAPINFOHEADER{};
    bi->bmiHeader.biWidth = W;
    // The buffer has room for either the three masks or up to 256 colour entries after the header.
    bi->bmiHeader.biHeight = -H; // top-down: 32-bit pixels are drawn on in place
    bi->bmiHeader.biBitCount = WORD(Bpp);
    bool fields = FMasks[0] || FMasks[1] || FMasks[2];
    bi->bmiHeader.biCompression = fields ? BI_BITFIELDS : BI_RGB;
    auto* extra = info.data() + sizeof(BITMAPINFOHEADER);
    if (fields) std::memcpy(extra, FMasks, sizeof FMasks);
    if (Bpp <= 8) {
        bi->bmiHeader.biClrUsed = DWORD(FColors.size());
        std::memcpy(extra, FColors.data(), FColors.size() * sizeof(RGBQUAD));
    }
    void* bits = nullptr;
    FHandle = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure the size is zeroed before throwing so the bitmap reads as empty rather than
    // pointing at freed memory.
    if (!FHandle) {
        FWidth = FHeight = 0;
        throw EOutOfResources(u"Not enough storage is available to process this command");
    }
    FBits = static_cast<uint8_t*>(bits);
}

void TBitmap::Changed(TObject* Sender) { inherited::Changed(Sender); }

void TBitmap::CanvasChanging(TObject*) {}

// A null source empties the bitmap but keeps its layout. Another bitmap is copied with the same
// width, depth, masks and colours, so the strides match and the pixels are copied as raw bytes,
// along with the transparency settings; assigning a bitmap to itself does nothing. Any other
// source goes to the inherited Assign.
void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage(0, 0, FPixelFormat, FBpp, FMasks, FColors);
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        NewImage(b->FWidth, b->FHeight, b->FPixelFormat, b->FBpp, b->FMasks, b->FColors);
        if (FBits && b->FBits) std::memcpy(FBits, b->FBits, size_t(FStride) * FHeight);
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FAlphaFormat = b->FAlphaFormat;
        SetTransparent(b->Transparent());
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

// Repeating the current size does nothing and fires no change. The old bytes are saved first
// because NewImage destroys them; an indexed bitmap without a table gets the default one so white
// can be encoded. Resizing 10×10 to 20×5 keeps the left 10 pixels of rows 0 to 4 and fills the
// rest with white.
void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AWidth == FWidth && AHeight == FHeight) return;
    if (AWidth < 0 || AHeight < 0 || Int64(AWidth) * AHeight > MaxBitmapPixels)
        throw EOutOfResources(u"Not enough storage is available to process this command");
    // The old pixels move into the new image; new pixels are white, as a fresh bitmap is.
    std::vector<uint8_t> old;
    int ow = FWidth, oh = FHeight, ostride = FStride;
    if (FBits) old.assign(FBits, FBits + size_t(FStride) * FHeight);
    std::vector<RGBQUAD> colors = FColors.empty() && FBpp <= 8 ? DefaultColors(FBpp) : FColors;
    NewImage(AWidth, AHeight, FPixelFormat, FBpp, FMasks, colors);
    if (FBits) {
        TRowLayout L;
        L.Bpp = FBpp;
        std::memcpy(L.Masks, FMasks, sizeof FMasks);
        L.Colors = FColors.data();
        L.NumColors = int(FColors.size());
        TNearest nearest(L);
        std::vector<uint32_t> white(size_t(FWidth), 0x00FFFFFF);
        std::vector<uint8_t> row(static_cast<size_t>(FStride));
        EncodeRow(L, white.data(), FWidth, row.data(), nearest);
        for (int y = 0; y < FHeight; ++y) std::memcpy(FBits + size_t(y) * FStride, row.data(), size_t(FStride));
        int cw = std::min(ow, FWidth), ch = std::min(oh, FHeight);
        for (int y = 0; y < ch; ++y) CopyRowBits(old.data() + size_t(y) * ostride, FBits + size_t(y) * FStride, cw, FBpp);
    }
    Changed(this);
}

// pfCustom and the current format are ignored. pf16bit gets the 5-6-5 masks, every other format
// none, and indexed formats get the default colour table, whose nearest entry each converted pixel
// takes.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat || Value == pfCustom) return;
    int bpp = BppOf(Value);
    DWORD masks[3] = {0, 0, 0};
    if (Value == pf16bit) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
    std::vector<RGBQUAD> colors = DefaultColors(bpp);
    // Same depth, masks and colour table means the bytes already fit the new format, as with
    // pfDevice and pf32bit, which are both 32 bits with no masks.
    if (bpp == FBpp && !std::memcmp(masks, FMasks, sizeof masks) && (bpp > 8 || colors.size() == FColors.size())) {
        // The same layout under another name (a device bitmap and a 32-bit one): nothing moves.
        if (bpp > 8 || !std::memcmp(colors.data(), FColors.data(), colors.size() * sizeof(RGBQUAD))) {
            FPixelFormat = Value;
            Changed(this);
            return;
        }
    }
    if (Empty()) {
        NewImage(0, 0, Value, bpp, masks, colors);
        Changed(this);
        return;
    }
    TRowLayout from;
    from.Bpp = FBpp;
    std::memcpy(from.Masks, FMasks, sizeof FMasks);
    // The old table is copied because NewImage replaces FColors while the decoded layout still
    // points at it.
    std::vector<RGBQUAD> oldColors = FColors;
    from.Colors = oldColors.data();
    from.NumColors = int(oldColors.size());
    std::vector<uint32_t> px(size_t(FWidth) * FHeight);
    for (int y = 0; y < FHeight; ++y) DecodeRow(from, FBits + size_t(y) * FStride, FWidth, px.data() + size_t(y) * FWidth);
    int w = FWidth, h = FHeight;
    NewImage(w, h, Value, bpp, masks, colors);
    TRowLayout to;
    to.Bpp = bpp;
    std::memcpy(to.Masks, masks, sizeof masks);
    to.Colors = FColors.data();
    to.NumColors = int(FColors.size());
    TNearest nearest(to);
    for (int y = 0; y < h; ++y) EncodeRow(to, px.data() + size_t(y) * w, w, FBits + size_t(y) * FStride, nearest);
    Changed(this);
}

// A device bitmap is only relabelled, since its storage is already a 32-bit top-down DIB. GdiFlush
// lets pending GDI drawing reach the memory before the caller reads it. The pointer stays valid
// until the next call that rebuilds the image.
void* TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(u"Scan line index out of range");
    if (FPixelFormat == pfDevice) FPixelFormat = pf32bit;
    GdiFlush();
    return FBits + size_t(Row) * FStride;
}

// Created on first request; the canvas's OnChange marks the bitmap modified after each drawing
// operation.
TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas.reset(new TBitmapCanvas(this));
        FCanvas->OnChange = TNotifyEvent(this, &TBitmap::Changed);
        FCanvas->OnChanging = TNotifyEvent(this, &TBitmap::CanvasChanging);
    }
    return FCanvas.get();
}

HBITMAP TBitmap::Handle() { return FHandle; }

// The bitmap owns whatever it is given: Value is deleted after its pixels are copied. A null
// handle empties the bitmap and keeps its format.
void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    if (!Value) {
        NewImage(0, 0, FPixelFormat, FBpp, FMasks, FColors);
        Changed(this);
        return;
    }
    DIBSECTION ds;
    int n = GetObject(Value, sizeof ds, &ds);
    // GetObject fills a whole DIBSECTION, with non-null bits, only for a DIB section; anything
    // else is read as a device bitmap below.
    if (n == int(sizeof ds) && ds.dsBm.bmBits) {
        // A DIB section: its pixels are copied in their own layout.
        int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, bpp = ds.dsBm.bmBitsPixel;
        std::vector<RGBQUAD> colors;
        if (bpp <= 8) {
            colors.resize(size_t(1) << bpp);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, Value);
            // The colour table is read while the section is selected into a scratch DC, and the
            // vector is shrunk to the number of entries returned.
            colors.resize(GetDIBColorTable(dc, 0, UINT(colors.size()), colors.data()));
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        DWORD masks[3] = {0, 0, 0};
        if (ds.dsBmih.biCompression == BI_BITFIELDS) std::memcpy(masks, ds.dsBitfields, sizeof masks);
        // 16 bits with 5-6-5 masks is pf16bit, with other masks pfCustom, with none pf15bit; 32
        // bits with masks whose red is not 0xFF0000 is pfCustom, otherwise pf32bit.
        TPixelFormat pf = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : bpp == 8 ? pf8bit : bpp == 24 ? pf24bit
                          : bpp == 16 ? (masks[0] == 0xF800 && masks[1] == 0x07E0 ? pf16bit : masks[0] ? pfCustom : pf15bit)
                          : (masks[0] && masks[0] != 0xFF0000 ? pfCustom : pf32bit);
        if (pf == pf32bit) masks[0] = masks[1] = masks[2] = 0;
        int stride = ds.dsBm.bmWidthBytes;
        // A positive height means bottom-up rows, so stored row y is taken from source row h - 1 -
        // y; with h = 3, row 0 comes from source row 2.
        bool bottomUp = ds.dsBmih.biHeight > 0;
        std::vector<uint8_t> bits(static_cast<uint8_t*>(ds.dsBm.bmBits), static_cast<uint8_t*>(ds.dsBm.bmBits) + size_t(stride) * h);
        NewImage(w, h, pf, bpp, masks, colors);
        for (int y = 0; y < h; ++y)
            std::memcpy(FBits + size_t(y) * FStride, bits.data() + size_t(bottomUp ? h - 1 - y : y) * stride, size_t(FStride));
    } else {
        BITMAP bm;
        // An unreadable handle throws before the bitmap is touched or Value is deleted.
        if (GetObject(Value, sizeof bm, &bm) != int(sizeof bm)) throw EInvalidGraphic(u"Invalid bitmap handle");
        bool mono = bm.bmBitsPixel == 1;
        // A monochrome device bitmap becomes pf1bit; any other depth becomes a 32-bit pfDevice
        // image, and GetDIBits converts it into the top-down layout.
        NewImage(bm.bmWidth, bm.bmHeight, mono ? pf1bit : pfDevice, mono ? 1 : 32, nullptr, DefaultColors(mono ? 1 : 32));
        if (FBits) {
            std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
            auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
            bi->bmiHeader = BITMAPINFOHEADER{};
            bi->bmiHeader.biWidth = FWidth;
            bi->bmiHeader.biHeight = -FHeight;
            bi->bmiHeader.biBitCount = WORD(FBpp);
            HDC dc = CreateCompatibleDC(nullptr);
            GetDIBits(dc, Value, 0, UINT(FHeight), FBits, bi, DIB_RGB_COLORS);
            DeleteDC(dc);
        }
    }
    // The bitmap owns the handle it was given.
    DeleteObject(Value);
    Changed(this);
}

// The caller takes the current section and must delete it; the context is freed first so the
// handle is not left selected, and the bitmap carries on with a copy of its pixels in a new
// section.
HBITMAP TBitmap::ReleaseHandle() {
    if (!FHandle) return nullptr;
    FreeContext();
    HBITMAP h = FHandle;
    // The caller takes the handle; the bitmap keeps its image in a new one.
    std::vector<uint8_t> bits(FBits, FBits + size_t(FStride) * FHeight);
    FHandle = nullptr;
    FBits = nullptr;
    int w = FWidth, hh = FHeight;
    std::vector<RGBQUAD> colors = FColors;
    DWORD masks[3];
    std::memcpy(masks, FMasks, sizeof masks);
    NewImage(w, hh, FPixelFormat, FBpp, masks, colors);
    std::memcpy(FBits, bits.data(), bits.size());
    return h;
}

// bmDDB means pfDevice and bmDIB means pf32bit; between those two only the label changes, while an
// indexed bitmap turned to bmDDB is converted to 32 bits.
void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == HandleType()) return;
    SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

// True only for a 1-bit table of exactly two entries with black first and white second; {white,
// black} does not count.
bool TBitmap::Monochrome() const {
    return FBpp == 1 && FColors.size() == 2 && (FColors[0].rgbRed | FColors[0].rgbGreen | FColors[0].rgbBlue) == 0 &&
           (FColors[1].rgbRed & FColors[1].rgbGreen & FColors[1].rgbBlue) == 255;
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == Monochrome()) return;
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

// An empty bitmap only changes format. Otherwise the new 1-bit image starts as all zero bits and
// each pixel whose colour, alpha ignored, matches the key gets bit 1, most significant first: x =
// 10 sets 0x20 in byte 1.
void TBitmap::Mask(TColor TransparentColor) {
    int w = FWidth, h = FHeight;
    if (!w) {
        SetPixelFormat(pf1bit);
        return;
    }
    TRowLayout from;
    from.Bpp = FBpp;
    std::memcpy(from.Masks, FMasks, sizeof FMasks);
    std::vector<RGBQUAD> colors = FColors;
    from.Colors = colors.data();
    from.NumColors = int(colors.size());
    uint32_t key = ColorToRGB(TransparentColor);
    key = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    std::vector<uint8_t> old(FBits, FBits + size_t(FStride) * h);
    int ostride = FStride;
    NewImage(w, h, pf1bit, 1, nullptr, DefaultColors(1));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        DecodeRow(from, old.data() + size_t(y) * ostride, w, row.data());
        uint8_t* dst = FBits + size_t(y) * FStride;
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) == key) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    Changed(this);
}

// A fixed colour wins; otherwise an empty bitmap has none, a monochrome one gives white, and any
// other gives its bottom-left pixel (the last stored row, since rows are top-down). Every colour
// returned has 0x02000000 added.
TColor TBitmap::TransparentColor() {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return TColor(ColorToRGB(FTransparentColor) | 0x02000000);
    if (Empty()) return clDefault;
    if (Monochrome()) return TColor(clWhite | 0x02000000);
    TRowLayout L;
    L.Bpp = FBpp;
    std::memcpy(L.Masks, FMasks, sizeof FMasks);
    L.Colors = FColors.data();
    L.NumColors = int(FColors.size());
    std::vector<uint32_t> row(static_cast<size_t>(FWidth));
    DecodeRow(L, FBits + size_t(FHeight - 1) * FStride, FWidth, row.data());
    uint32_t p = row[0];
    return TColor((((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF)) | 0x02000000);
}

// Setting clDefault switches back to automatic mode; any other colour fixes it.
void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

// Fixing the mode pins the colour currently in effect, minus the added high bits: with the
// bottom-left pixel red, the fixed colour becomes 0x0000FF.
void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto) SetTransparentColor(clDefault);
    else SetTransparentColor(TransparentColor() & 0xFFFFFF);
}

// Pixel bytes change only for a 32-bit image without masks and only when crossing into or out of
// afPremultiplied; afIgnored to afDefined is a relabel.
void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
    if (Value == FAlphaFormat) return;
    if (FBits && FBpp == 32 && !FMasks[0]) {
        bool toPre = Value == afPremultiplied, fromPre = FAlphaFormat == afPremultiplied;
        if (toPre != fromPre) {
            for (int y = 0; y < FHeight; ++y) {
                auto* p = reinterpret_cast<uint32_t*>(FBits + size_t(y) * FStride);
                for (int x = 0; x < FWidth; ++x) p[x] = toPre ? Premultiply(p[x]) : Unpremultiply(p[x]);
            }
        }
    }
    FAlphaFormat = Value;
    Changed(this);
}

// Built only for an indexed bitmap with a colour table and cached until NewImage deletes it;
// RGBQUAD stores blue first, the palette entry red first, hence the reordering.
HPALETTE TBitmap::Palette() {
    if (FBpp > 8 || FColors.empty()) return nullptr;
    if (!FPalette) {
        std::vector<uint8_t> buf(sizeof(LOGPALETTE) + FColors.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = WORD(FColors.size());
        for (size_t i = 0; i < FColors.size(); ++i)
            lp->palPalEntry[i] = {FColors[i].rgbRed, FColors[i].rgbGreen, FColors[i].rgbBlue, 0};
        FPalette = CreatePalette(lp);
    }
    return FPalette;
}

// Reads at most 2^Bpp entries; the pixel indices stay as they are and now refer to the new
// colours. A null palette, or one given to a bitmap deeper than 8 bits, is ignored and not
// deleted.
void TBitmap::SetPalette(HPALETTE Value) {
    if (!Value || FBpp > 8) return;
    std::vector<PALETTEENTRY> e(size_t(1) << FBpp);
    UINT n = GetPaletteEntries(Value, 0, UINT(e.size()), e.data());
    std::vector<RGBQUAD> colors;
    for (UINT i = 0; i < n; ++i) colors.push_back({e[i].peBlue, e[i].peGreen, e[i].peRed, 0});
    SetColors(colors);
    DeleteObject(Value); // the bitmap owns the palette it is given
}

// A table longer than 2^Bpp entries is cut; the pixel bytes are saved and restored around
// NewImage, so only the colours change.
void TBitmap::SetColors(const std::vector<RGBQUAD>& Value) {
    if (FBpp > 8) return;
    std::vector<RGBQUAD> colors(Value.begin(), Value.begin() + std::min<size_t>(Value.size(), size_t(1) << FBpp));
    std::vector<uint8_t> bits;
    if (FBits) bits.assign(FBits, FBits + size_t(FStride) * FHeight);
    NewImage(FWidth, FHeight, FPixelFormat, FBpp, FMasks, colors);
    if (FBits) std::memcpy(FBits, bits.data(), bits.size());
    Changed(this);
}

// Releases the memory DC; the next use of the canvas makes a fresh one.
void TBitmap::Dormant() { FreeContext(); }

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) { DrawTransparent(ACanvas, Rect, 255); }

// Three paths. With alpha or Opacity below 255 a premultiplied copy is blended through AlphaDraw;
// a bitmap flagged Transparent uses TransparentBlt with its key colour; otherwise StretchBlt uses
// the target's copy mode and puts back its stretch mode.
void TBitmap::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) {
    if (Empty()) return;
    HDC dst = ACanvas->Handle();
    if (SupportsPartialTransparency() || Opacity < 255) {
        std::vector<uint32_t> pm(size_t(FWidth) * FHeight);
        if (SupportsPartialTransparency()) {
            for (int y = 0; y < FHeight; ++y) {
                const auto* p = reinterpret_cast<const uint32_t*>(FBits + size_t(y) * FStride);
                uint32_t* d = pm.data() + size_t(y) * FWidth;
                for (int x = 0; x < FWidth; ++x) d[x] = FAlphaFormat == afPremultiplied ? p[x] : Premultiply(p[x]);
            }
        } else {
            TRowLayout L;
            L.Bpp = FBpp;
            std::memcpy(L.Masks, FMasks, sizeof FMasks);
            L.Colors = FColors.data();
            L.NumColors = int(FColors.size());
            // The key is never equal to a 24-bit masked pixel, so without Transparent every pixel
            // becomes opaque; with it, matching pixels become 0, fully transparent.
            uint32_t key = 0xFFFFFFFF;
            if (Transparent()) {
                uint32_t c = ColorToRGB(TransparentColor());
                key = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            }
            for (int y = 0; y < FHeight; ++y) {
                uint32_t* d = pm.data() + size_t(y) * FWidth;
                DecodeRow(L, FBits + size_t(y) * FStride, FWidth, d);
                for (int x = 0; x < FWidth; ++x) d[x] = (d[x] & 0xFFFFFF) == key ? 0 : (d[x] | 0xFF000000);
            }
        }
        AlphaDraw(ACanvas, Rect, pm.data(), FWidth, FHeight, Opacity);
        return;
    }
    HDC src = Canvas()->Handle();
    if (Transparent()) {
        TransparentBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
            ColorToRGB(TransparentColor()) & 0xFFFFFF);
        return;
    }
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, DWORD(ACanvas->CopyMode()));
    SetStretchBltMode(dst, oldMode);
}

// ---------------------------------------------------------------------------------------------
// Files and streams

void TBitmap::LoadFromStream(TStream* Stream) {
    // An image of zero width clears the bitmap but keeps its format.
    TDibImage img;
    ReadDibFromStream(Stream, true, img);
    if (!img.Width) {
        Assign(nullptr);
        return;
    }
    TPixelFormat pf;
    DWORD masks[3] = {0, 0, 0};
    if (img.HasMasks) std::memcpy(masks, img.Masks, sizeof masks);
    switch (img.Bpp) {
    case 1: pf = pf1bit; break;
    case 4: pf = pf4bit; break;
    case 8: pf = pf8bit; break;
    case 16:
        // 16 bits without masks or with 5-5-5 masks is stored as pf15bit without masks; 5-6-5 is
        // pf16bit; anything else pfCustom. 32 bits follows the same rule with 8-8-8 masks.
        if (!img.HasMasks || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)) {
            pf = pf15bit;
            masks[0] = masks[1] = masks[2] = 0;
        } else {
            pf = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F ? pf16bit : pfCustom;
        }
        break;
    case 24: pf = pf24bit; break;
    default:
        if (!img.HasMasks || (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) {
            pf = pf32bit;
            masks[0] = masks[1] = masks[2] = 0;
        } else {
            pf = pfCustom;
        }
        break;
    }
    NewImage(img.Width, img.Height, pf, img.Bpp, masks, img.Colors);
    // At most the new image's size is copied; if the data is shorter, the remaining pixels stay
    // zero.
    std::memcpy(FBits, img.Bits.data(), std::min(img.Bits.size(), size_t(FStride) * FHeight));
    Changed(this);
}

// An empty bitmap writes nothing. The pixel offset is 14 file bytes, 40 header bytes, 12 for masks
// and 4 per colour: an 8-bit image with 256 colours starts its pixels at 1078.
void TBitmap::SaveToStream(TStream* Stream) {
    if (Empty()) return;
    bool fields = FMasks[0] || FMasks[1] || FMasks[2];
    DWORD ncolors = FBpp <= 8 ? DWORD(FColors.size()) : 0;
    DWORD headerBytes = 14 + 40 + (fields ? 12 : 0) + ncolors * 4;
    DWORD image = DWORD(FStride) * DWORD(FHeight);
    uint8_t fh[14] = {'B', 'M'};
    auto put32 = [](uint8_t* p, DWORD v) { std::memcpy(p, &v, 4); };
    put32(fh + 2, headerBytes + image);
    put32(fh + 10, headerBytes);
    Stream->WriteBuffer(fh, 14);
    BITMAPINFOHEADER h;
    h.biWidth = FWidth;
    h.biHeight = FHeight;
    h.biBitCount = WORD(FBpp);
    h.biCompression = fields ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = image;
    // 3780 pixels per metre is about 96 per inch.
    h.biXPelsPerMeter = h.biYPelsPerMeter = 3780; // 96 dpi
    h.biClrUsed = ncolors;
    Stream->WriteBuffer(&h, 40);
    if (fields) Stream->WriteBuffer(FMasks, 12);
    if (ncolors) Stream->WriteBuffer(FColors.data(), Integer(ncolors * 4));
    // Rows go out last first, the bottom-up order a positive height declares.
    for (int y = FHeight - 1; y >= 0; --y) Stream->WriteBuffer(FBits + size_t(y) * FStride, FStride);
}

// The data is a 4-byte length followed by a .bmp stream, as WriteData writes it; zero or less
// clears the bitmap. Exactly that many bytes are handed to the loader, and the outer stream is
// left just after them however much the loader read.
void TBitmap::ReadData(TStream* Stream) {
    Integer size = 0;
    Stream->ReadBuffer(&size, 4);
    if (size <= 0) {
        Assign(nullptr);
        return;
    }
    Int64 start = Stream->Position();
    if (Stream->Size() - start < size) InvalidBitmap();
    TMemoryStream m;
    m.CopyFrom(Stream, size);
    m.SetPosition(0);
    LoadFromStream(&m);
    Stream->SetPosition(start + size);
}

// An empty bitmap writes a zero length and nothing else.
void TBitmap::WriteData(TStream* Stream) {
    TMemoryStream m;
    SaveToStream(&m);
    Integer size = Integer(m.Size());
    Stream->WriteBuffer(&size, 4);
    if (size) Stream->WriteBuffer(m.Memory(), size);
}

// A missing resource raises EResNotFound; resource data that does not start with "BM" gets a
// 14-byte file header in front whose size field is 14 plus the resource size, then the shared
// stream loader reads it.
void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
    HRSRC r = FindResource(Instance, ResName.c_str(), RT_BITMAP);
    if (!r) throw EResNotFound(u"Resource %s not found", {ResName});
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(Instance, r)));
    DWORD size = SizeofResource(Instance, r);
    // Bitmap resources hold the DIB without the file header; embedded .bmp files keep theirs.
    bool fileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
    TMemoryStream m;
    if (!fileHeader) {
        // Rebuild the file header so the one reader serves both.
        TDibImage probe;
        size_t used = 0;
        ReadDib(data, size, false, probe, &used);
        uint8_t fh[14] = {'B', 'M'};
        DWORD total = DWORD(14 + size), off = 0;
        std::memcpy(fh + 2, &total, 4);
        std::memcpy(fh + 10, &off, 4);
        m.WriteBuffer(fh, 14);
    }
    m.WriteBuffer(data, Integer(size));
    m.SetPosition(0);
    LoadFromStream(&m);
}

// The numeric ID is checked first so the error names it; the load then uses the "#" plus number
// form, which FindResource takes as the same integer ID.
void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
    HRSRC r = FindResource(Instance, MAKEINTRESOURCE(Word(ResID)), RT_BITMAP);
    if (!r) throw EResNotFound(u"Resource %s not found", {ResourceNameToString(MAKEINTRESOURCE(Word(ResID)))});
    LoadFromResourceName(Instance, u"#" + IntToStr(ResID));
}
