// TPngImage over libpng. libpng reports errors by longjmp: the functions that call it keep
// their C++ objects in the caller's frame and turn a jump into an EPNGError there.

#include "vcl/PngImage.h"

#include "vcl/GraphicsInternal.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <map>

using namespace qoz_gfx;

namespace {

// Shared state handed to libpng as both its error pointer and its I/O pointer. Reading uses Data,
// Size and Pos, and writing appends to Out. ErrorFn leaves the message in Msg, so the text is
// still there after the libpng structs are destroyed.
struct TPngCtx {
    const uint8_t* Data = nullptr;
    size_t Size = 0, Pos = 0;
    std::vector<uint8_t>* Out = nullptr;
    char Msg[256] = {};
};

// Installed as libpng's error handler. The message is copied into the context first, because
// png_longjmp leaves the libpng call. Control then resumes at the setjmp in DoRead or DoWrite,
// which return false.
void ErrorFn(png_structp png, png_const_charp msg) {
    auto* c = static_cast<TPngCtx*>(png_get_error_ptr(png));
    std::snprintf(c->Msg, sizeof c->Msg, "%s", msg ? msg : "unknown error");
    png_longjmp(png, 1);
}
// Warnings are dropped; only errors stop decoding or encoding.
void WarnFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
    auto* c = static_cast<TPngCtx*>(png_get_io_ptr(png));
    // Written as a subtraction so it cannot overflow: Pos never passes Size, so Size - Pos is the
    // number of bytes left. A short file raises a libpng error here, which ends as EPNGError
    // rather than a read past the buffer.
    if (c->Size - c->Pos < n) png_error(png, "unexpected end of data");
    std::memcpy(out, c->Data + c->Pos, n);
    c->Pos += n;
}
void WriteFn(png_structp png, png_bytep in, png_size_t n) {
    auto* c = static_cast<TPngCtx*>(png_get_io_ptr(png));
    c->Out->insert(c->Out->end(), in, in + n);
}
void FlushFn(png_structp) {}

// Each byte of the message becomes one Char as it is, so text beyond ASCII is not decoded.
[[noreturn]] void PngFail(const char* msg) {
    String m;
    for (const char* p = msg; *p; ++p) m.push_back(Char(uint8_t(*p)));
    throw EPNGError(u"Invalid PNG image: %s", {m});
}

// Decoder output. ColorType, Depth and Trns describe the file before any transform. Pixels points
// at the caller's buffer, and Rows holds one pointer per image row into it.
struct TDecoded {
    int W = 0, H = 0;
    unsigned ColorType = 0, Depth = 0;
    bool Trns = false;
    std::vector<uint32_t>* Pixels = nullptr;
    std::vector<png_bytep> Rows;
};

// Returns false after a libpng error (message in the context).
bool DoRead(png_structp png, png_infop info, TDecoded* d) {
    // setjmp returns nonzero when ErrorFn jumps back here. Everything after it is plain libpng
    // calls; the C++ objects live in the caller's frame.
    if (setjmp(png_jmpbuf(png))) return false;
    // Before the header is read, width and height are each capped at 0x10000 and any single chunk
    // allocation at 16 << 20 bytes.
    png_set_user_limits(png, 0x10000, 0x10000);
    png_set_chunk_malloc_max(png, 16u << 20);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Refused before the pixels are allocated.
    if (Int64(w) * h > MaxBitmapPixels) png_error(png, "image too large");
    d->W = int(w);
    d->H = int(h);
    d->ColorType = png_get_color_type(png, info);
    d->Depth = png_get_bit_depth(png, info);
    d->Trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // These transforms turn every colour type and depth into 8-bit B, G, R, A bytes per pixel.
    // Palettes, low-depth grey and tRNS keys are expanded, 16-bit samples are cut to 8, grey is
    // copied to RGB, and an opaque alpha is added where the file has none. Read as a little-endian
    // uint32, each pixel is then 0xAARRGGBB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After png_read_update_info the row size must be exactly 4 bytes per pixel, since each row
    // pointer below points straight into the 32-bit pixel array.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unsupported pixel layout");
    d->Pixels->assign(size_t(w) * h, 0);
    d->Rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) d->Rows[y] = reinterpret_cast<png_bytep>(d->Pixels->data() + size_t(y) * w);
    // With interlace handling enabled, png_read_image runs all passes into the same rows, so
    // interlaced files come out like plain ones.
    png_read_image(png, d->Rows.data());
    png_read_end(png, nullptr);
    return true;
}

void Decode(TPngCtx& ctx, TDecoded& d) {
    // The signature is checked before any libpng struct exists, so data that is short or not PNG
    // throws at once.
    if (ctx.Size < 8 || png_sig_cmp(ctx.Data, 0, 8)) throw EPNGError(u"Invalid PNG image: not a PNG signature");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, ErrorFn, WarnFn);
    if (!png) throw EOutOfMemory(u"Out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw EOutOfMemory(u"Out of memory");
    }
    png_set_read_fn(png, &ctx, ReadFn);
    // The structs are destroyed before the error is thrown, whether or not DoRead succeeded. The
    // message survives because it lives in ctx.
    bool ok = DoRead(png, info, &d);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) PngFail(ctx.Msg);
}

// True only for the colour type and depth pairs PNG allows; for example, palette at 16 or RGB at 4
// is refused.
bool ValidType(unsigned t, unsigned d) {
    switch (t) {
    case COLOR_GRAYSCALE: return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case COLOR_PALETTE: return d == 1 || d == 2 || d == 4 || d == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA: return d == 8 || d == 16;
    default: return false;
    }
}

// Encoder input. Rows are already packed in the file's layout. Palette and PalAlpha are used only
// for palette images, and Key only when HasKey is set.
struct TEncode {
    int W = 0, H = 0;
    unsigned ColorType = 0, Depth = 0;
    std::vector<png_color> Palette;
    std::vector<png_byte> PalAlpha;
    bool HasKey = false;
    png_color_16 Key{};
    std::vector<std::vector<png_byte>> Rows;
};

bool DoWrite(png_structp png, png_infop info, TEncode* e) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Images are always written without interlace, with libpng's default compression and filters.
    png_set_IHDR(png, info, png_uint_32(e->W), png_uint_32(e->H), int(e->Depth), int(e->ColorType), PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (e->ColorType == COLOR_PALETTE) {
        png_set_PLTE(png, info, e->Palette.data(), int(e->Palette.size()));
        if (!e->PalAlpha.empty()) png_set_tRNS(png, info, e->PalAlpha.data(), int(e->PalAlpha.size()), nullptr);
    } else if (e->HasKey) {
        png_set_tRNS(png, info, nullptr, 0, &e->Key);
    }
    png_write_info(png, info);
    for (auto& r : e->Rows) png_write_row(png, r.data());
    png_write_end(png, info);
    return true;
}

// Weighted luma rounded to nearest: white 0xFFFFFF gives (255*1000 + 500) / 1000 = 255, and pure
// red gives (255*299 + 500) / 1000 = 76.
unsigned Lum(uint32_t p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

} // namespace

namespace qoz_gfx {
// Decodes a PNG held in memory into 0xAARRGGBB pixels without a TPngImage, throwing EPNGError on
// bad data.
void DecodePng(const uint8_t* Data, size_t Size, int& W, int& H, std::vector<uint32_t>& Pixels) {
    TPngCtx ctx;
    ctx.Data = Data;
    ctx.Size = Size;
    TDecoded d;
    d.Pixels = &Pixels;
    Decode(ctx, d);
    W = d.W;
    H = d.H;
}
} // namespace qoz_gfx

// ---------------------------------------------------------------------------------------------

IMPLEMENT_CLASS(EPNGError)
IMPLEMENT_CLASS(TPngImage)

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

// Only the colour type and depth used on save are set here. The pixels are always 32-bit and start
// as zero, that is, transparent black.
void TPngImage::CreateBlank(unsigned ColorType, unsigned BitDepth, int AWidth, int AHeight) {
    if (!ValidType(ColorType, BitDepth)) throw EPNGError(u"Invalid PNG image: unsupported colour type and bit depth");
    if (AWidth < 0 || AHeight < 0 || Int64(AWidth) * AHeight > MaxBitmapPixels)
        throw EOutOfResources(u"Not enough storage is available to process this command");
    FColorType = ColorType;
    FBitDepth = BitDepth;
    FTransparency = false;
    FWidth = AWidth;
    FHeight = AHeight;
    FPixels.assign(size_t(AWidth) * AHeight, 0);
    Changed(this);
}

void TPngImage::SetSize(int AWidth, int AHeight) {
    // An unchanged size returns without raising Changed.
    if (AWidth == FWidth && AHeight == FHeight) return;
    if (AWidth < 0 || AHeight < 0 || Int64(AWidth) * AHeight > MaxBitmapPixels)
        throw EOutOfResources(u"Not enough storage is available to process this command");
    // Keeps the overlapping top-left block and fills the rest with zero. Going from 4x3 to 2x5
    // copies 3 rows of 2 pixels and leaves rows 3 and 4 transparent.
    std::vector<uint32_t> px(size_t(AWidth) * AHeight, 0);
    for (int y = 0; y < std::min(AHeight, FHeight); ++y)
        std::memcpy(px.data() + size_t(y) * AWidth, FPixels.data() + size_t(y) * FWidth, size_t(std::min(AWidth, FWidth)) * 4);
    FPixels.swap(px);
    FWidth = AWidth;
    FHeight = AHeight;
    Changed(this);
}

bool TPngImage::SupportsPartialTransparency() const {
    // FTransparency covers files without an alpha channel that carried a colour key or palette
    // alpha.
    return FColorType == COLOR_RGBALPHA || FColorType == COLOR_GRAYSCALEALPHA || FTransparency;
}

uint32_t* TPngImage::ScanLine(int Row) {
    // Rows outside 0..Height-1 throw rather than return a pointer outside the pixel array.
    if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation(u"Scan line index out of range");
    return FPixels.data() + size_t(Row) * FWidth;
}

TColor TPngImage::Pixels(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
    uint32_t p = FPixels[size_t(Y) * FWidth + X];
    // Swaps red and blue from the stored 0xAARRGGBB into TColor's 0x00BBGGRR and drops alpha:
    // 0xFF112233 gives 0x332211.
    return TColor(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

void TPngImage::SetPixels(int X, int Y, TColor Value) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    // ColorToRGB resolves the TColor first, and the stored pixel gets alpha 0xFF.
    uint32_t c = ColorToRGB(Value);
    FPixels[size_t(Y) * FWidth + X] = 0xFF000000 | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    Changed(this);
}

Byte TPngImage::Alpha(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
    return Byte(FPixels[size_t(Y) * FWidth + X] >> 24);
}

void TPngImage::SetAlpha(int X, int Y, Byte Value) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    uint32_t& p = FPixels[size_t(Y) * FWidth + X];
    // Only the top byte changes, so the colour under it is kept.
    p = (p & 0xFFFFFF) | (uint32_t(Value) << 24);
    Changed(this);
}

void TPngImage::Assign(TPersistent* Source) {
    if (!Source) {
        // A null source empties the image without touching colour type or depth.
        FWidth = FHeight = 0;
        FPixels.clear();
        Changed(this);
        return;
    }
    if (auto* p = dynamic_cast<TPngImage*>(Source)) {
        // Self-assignment returns early without raising Changed.
        if (p == this) return;
        FWidth = p->FWidth;
        FHeight = p->FHeight;
        FColorType = p->FColorType;
        FBitDepth = p->FBitDepth;
        FTransparency = p->FTransparency;
        FPixels = p->FPixels;
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        int w = b->Width(), h = b->Height();
        std::vector<uint32_t> px;
        bool alpha = b->SupportsPartialTransparency();
        BitmapToArgb(*b, px);
        // Pixels from a bitmap without alpha are made opaque, and premultiplied ones are
        // unpremultiplied so FPixels stays straight alpha. The image then becomes RGB or RGBA at
        // depth 8.
        for (uint32_t& p : px) {
            if (!alpha) p |= 0xFF000000;
            else if (b->AlphaFormat() == afPremultiplied) p = Unpremultiply(p);
        }
        FWidth = w;
        FHeight = h;
        FColorType = alpha ? COLOR_RGBALPHA : COLOR_RGB;
        FBitDepth = 8;
        FTransparency = false;
        FPixels.swap(px);
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        // Images with alpha go to a 32-bit bitmap with rows copied as they are. Others go to a
        // 24-bit bitmap, with blue, green and red taken from the low three bytes of each pixel.
        bool alpha = SupportsPartialTransparency();
        b->Assign(nullptr);
        b->SetAlphaFormat(afIgnored);
        b->SetPixelFormat(alpha ? pf32bit : pf24bit);
        b->SetSize(FWidth, FHeight);
        for (int y = 0; y < FHeight; ++y) {
            const uint32_t* src = FPixels.data() + size_t(y) * FWidth;
            auto* dst = static_cast<uint8_t*>(b->ScanLine(y));
            if (alpha) {
                std::memcpy(dst, src, size_t(FWidth) * 4);
            } else {
                for (int x = 0; x < FWidth; ++x)
                    dst[3 * x] = uint8_t(src[x]), dst[3 * x + 1] = uint8_t(src[x] >> 8), dst[3 * x + 2] = uint8_t(src[x] >> 16);
            }
        }
        // The alpha format is declared only after the rows are filled; until then it is afIgnored.
        if (alpha) b->SetAlphaFormat(afDefined);
        return;
    }
    inherited::AssignTo(Dest);
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) { DrawTransparent(ACanvas, Rect, 255); }

void TPngImage::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) {
    if (Empty()) return;
    std::vector<uint32_t> pm(FPixels.size());
    // A premultiplied copy is made on each draw and passed to AlphaDraw; FPixels itself stays
    // straight.
    for (size_t i = 0; i < pm.size(); ++i) pm[i] = Premultiply(FPixels[i]);
    AlphaDraw(ACanvas, Rect, pm.data(), FWidth, FHeight, Opacity);
}

void TPngImage::LoadFromStream(TStream* Stream) {
    Int64 start = Stream->Position();
    Int64 avail = Stream->Size() - start;
    // The rest of the stream must hold at least a signature and fit in an Integer, since the whole
    // remainder is read in one call.
    if (avail < 8 || avail > (Int64(1) << 31) - 1) throw EPNGError(u"Invalid PNG image: not a PNG signature");
    std::vector<uint8_t> buf(static_cast<size_t>(avail));
    if (Stream->Read(buf.data(), Integer(avail)) != Integer(avail)) throw EPNGError(u"Invalid PNG image: read error");
    TPngCtx ctx;
    ctx.Data = buf.data();
    ctx.Size = buf.size();
    std::vector<uint32_t> px;
    TDecoded d;
    d.Pixels = &px;
    Decode(ctx, d);
    // The stream is left just after the bytes libpng consumed, so data after the PNG stays unread.
    Stream->SetPosition(start + Int64(ctx.Pos));
    FWidth = d.W;
    FHeight = d.H;
    FColorType = d.ColorType;
    FBitDepth = d.Depth;
    // The file's own colour type, depth and transparency flag are kept so SaveToStream writes the
    // same kind of file.
    FTransparency = d.Trns;
    FPixels.swap(px);
    Changed(this);
}

void TPngImage::SaveToStream(TStream* Stream) {
    if (Empty()) throw EPNGError(u"Invalid PNG image: an empty image cannot be saved");
    TEncode e;
    e.W = FWidth;
    e.H = FHeight;
    e.ColorType = FColorType;
    e.Depth = FBitDepth;
    if (e.ColorType == COLOR_PALETTE) {
        // Assigns palette slots in the order colours first appear, stopping once 2^Depth slots are
        // taken. The check below then looks for any pixel left without a slot.
        std::map<uint32_t, int> index;
        for (uint32_t p : FPixels) {
            if (index.count(p)) continue;
            if (index.size() >= (size_t(1) << e.Depth)) break;
            int i = int(index.size());
            index[p] = i;
        }
        if (index.size() > (size_t(1) << e.Depth) || [&] {
                for (uint32_t p : FPixels)
                    if (!index.count(p)) return true;
                return false;
            }()) {
            // More colours than the palette holds: the image is written in full colour.
            e.ColorType = COLOR_RGBALPHA;
            e.Depth = 8;
        } else {
            // Each palette entry and its alpha come from the colour value itself. Palette alpha is
            // written only when some colour is not fully opaque.
            e.Palette.resize(index.size());
            std::vector<png_byte> alpha(index.size(), 255);
            bool anyAlpha = false;
            for (auto& [p, i] : index) {
                e.Palette[size_t(i)] = {png_byte(p >> 16), png_byte(p >> 8), png_byte(p)};
                alpha[size_t(i)] = png_byte(p >> 24);
                anyAlpha |= (p >> 24) != 255;
            }
            if (anyAlpha) e.PalAlpha = alpha;
            e.Rows.resize(size_t(e.H));
            // Pixels per byte, with the first pixel in the high bits: at depth 2, per is 4, and
            // pixel x = 5 goes to byte 1 shifted left by (3 - 1) * 2 = 2.
            int per = 8 / int(e.Depth);
            for (int y = 0; y < e.H; ++y) {
                auto& r = e.Rows[size_t(y)];
                r.assign(size_t((e.W + per - 1) / per), 0);
                for (int x = 0; x < e.W; ++x) {
                    int v = index[FPixels[size_t(y) * e.W + x]];
                    r[size_t(x / per)] |= png_byte(v << ((per - 1 - x % per) * int(e.Depth)));
                }
            }
        }
    }
    if (e.ColorType != COLOR_PALETTE) {
        bool grey = e.ColorType == COLOR_GRAYSCALE || e.ColorType == COLOR_GRAYSCALEALPHA;
        bool alpha = e.ColorType == COLOR_GRAYSCALEALPHA || e.ColorType == COLOR_RGBALPHA;
        int d = int(e.Depth);
        if (!alpha) {
            // Transparent pixels of a type without alpha survive as a colour key.
            for (uint32_t p : FPixels)
                if ((p >> 24) == 0) {
                    // Only the colour of the first fully transparent pixel found becomes the key.
                    e.HasKey = true;
                    unsigned scale = (1u << d) - 1;
                    // Scales an 8-bit value to the target depth with rounding: at depth 4 the
                    // scale is 15, and 255 gives (3825 + 127) / 255 = 15.
                    auto ch = [&](unsigned v) { return png_uint_16((v * scale + 127) / 255); };
                    if (grey) e.Key.gray = ch(Lum(p));
                    else e.Key.red = ch((p >> 16) & 0xFF), e.Key.green = ch((p >> 8) & 0xFF), e.Key.blue = ch(p & 0xFF);
                    break;
                }
        }
        e.Rows.resize(size_t(e.H));
        for (int y = 0; y < e.H; ++y) {
            auto& r = e.Rows[size_t(y)];
            const uint32_t* src = FPixels.data() + size_t(y) * e.W;
            // Among valid types, depths below 8 occur only for grey, so pixels are packed as
            // scaled luma. At depth 1, luma 200 gives (200 + 127) / 255 = 1.
            if (d < 8) {
                int per = 8 / d;
                unsigned scale = (1u << d) - 1;
                r.assign(size_t((e.W + per - 1) / per), 0);
                for (int x = 0; x < e.W; ++x) {
                    unsigned v = (Lum(src[x]) * scale + 127) / 255;
                    r[size_t(x / per)] |= png_byte(v << ((per - 1 - x % per) * d));
                }
                continue;
            }
            // At depth 16 each byte is written twice, so 0xAB becomes 0xABAB, its exact 16-bit
            // equivalent.
            auto put = [&](unsigned v) {
                r.push_back(png_byte(v));
                if (d == 16) r.push_back(png_byte(v));
            };
            for (int x = 0; x < e.W; ++x) {
                uint32_t p = src[x];
                if (grey) put(Lum(p));
                else put((p >> 16) & 0xFF), put((p >> 8) & 0xFF), put(p & 0xFF);
                if (alpha) put(p >> 24);
            }
        }
    }
    // The encoded file is built in memory and written to the stream only after libpng succeeds, so
    // a failed save writes nothing.
    std::vector<uint8_t> out;
    TPngCtx ctx;
    ctx.Out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, ErrorFn, WarnFn);
    if (!png) throw EOutOfMemory(u"Out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw EOutOfMemory(u"Out of memory");
    }
    png_set_write_fn(png, &ctx, WriteFn, FlushFn);
    bool ok = DoWrite(png, info, &e);
    // As with decoding, the struct is destroyed before the stored message is thrown.
    png_destroy_write_struct(&png, &info);
    if (!ok) PngFail(ctx.Msg);
    Stream->WriteBuffer(out.data(), Integer(out.size()));
}
