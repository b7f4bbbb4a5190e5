// GDI throughput beside its limits: filling and blitting an 800 x 600 32-bit surface against
// memcpy of the same bytes, and 10,000 glyphs of TextOut against cairo_show_glyphs of the same
// glyphs with the same scaled font. After the table it prints the ratios.
#include "win/GdiInternal.h"
#include "win/GdiSurface.h"
#include "win/WinGdi.h"

#include "BenchRatios.h"
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr int W = 800, H = 600;

struct TScene {
    // Members initialize in declaration order, so Surface exists before DC is made on it.
    TGdiSurface* Surface = GdiCreateSurface(W, H);
    HDC DC = GdiCreateSurfaceDC(Surface, TPoint(0, 0), nullptr);
    HDC Mem = CreateCompatibleDC(nullptr);
    HBITMAP Bmp = nullptr;
    // The font is selected into DC for TextOut; CairoShowGlyphs realizes the same LOGFONT, so both
    // text benchmarks draw the same glyphs.
    HFONT Font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    // Src and Dst each hold one frame, 800 * 600 * 4 = 1,920,000 bytes, the amount Memcpy_800x600
    // copies.
    std::vector<uint32_t> Src = std::vector<uint32_t>(size_t(W) * H, 0x123456);
    std::vector<uint32_t> Dst = std::vector<uint32_t>(size_t(W) * H);
    String Line;
    TScene() {
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = W;
        // A negative height makes the DIB top-down, so its rows lie in memory in drawing order.
        bi.bmiHeader.biHeight = -H;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        std::memset(bits, 0x5A, size_t(W) * H * 4);
        SelectObject(Mem, Bmp);
        SelectObject(DC, Font);
        // TRANSPARENT mode makes TextOut draw only the glyphs and no background box, the same work
        // cairo_show_glyphs does.
        SetBkMode(DC, TRANSPARENT);
        // Builds 100 characters that cycle through a to z: i = 27 gives 'b'.
        for (int i = 0; i < 100; ++i) Line += Char(u'a' + i % 26);
    }
};
TScene& Scene() {
    // Built on the first call from any benchmark and shared by all of them afterwards.
    static TScene s;
    return s;
}

void FillRect_800x600(benchmark::State& state) {
    TScene& s = Scene();
    // The brush is made outside the timed loop, so only FillRect is measured.
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, W, H};
    for (auto _ : state) FillRect(s.DC, &r, b);
    DeleteObject(b);
}
void BitBlt_800x600(benchmark::State& state) {
    TScene& s = Scene();
    for (auto _ : state) BitBlt(s.DC, 0, 0, W, H, s.Mem, 0, 0, SRCCOPY);
}
void Memcpy_800x600(benchmark::State& state) {
    TScene& s = Scene();
    for (auto _ : state) {
        std::memcpy(s.Dst.data(), s.Src.data(), s.Src.size() * 4);
        // DoNotOptimize and ClobberMemory stop the compiler from removing a copy whose result is
        // never read.
        benchmark::DoNotOptimize(s.Dst.data());
        benchmark::ClobberMemory();
    }
}

// 100 lines of 100 characters.
void TextOut_10000Glyphs(benchmark::State& state) {
    TScene& s = Scene();
    // Each iteration draws 100 lines of 100 glyphs. y = (i * 6) % 580 steps by 6 and wraps: i = 97
    // gives 582 % 580 = 2.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) TextOut(s.DC, 0, (i * 6) % (H - 20), s.Line.data(), int(s.Line.size()));
}

void CairoShowGlyphs_10000Glyphs(benchmark::State& state) {
    TScene& s = Scene();
    LOGFONT lf;
    GetObject(s.Font, sizeof lf, &lf);
    gdi::TFontImpl* f = gdi::RealizeFont(lf);
    std::vector<cairo_glyph_t> glyphs;
    double x = 0;
    // Glyph indices and pen positions are computed once, outside the timed loop, with x advancing
    // by each glyph's advance.
    for (Char c : s.Line) {
        glyphs.push_back({f->Glyph(c).Index, x, 0});
        x += f->Glyph(c).Advance;
    }
    // The cairo surface wraps the GDI surface's own pixels and stride, so both paths write the
    // same memory.
    cairo_surface_t* surf = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(GdiSurfaceBits(s.Surface)),
                                                               CAIRO_FORMAT_RGB24, W, H, GdiSurfaceStride(s.Surface));
    cairo_t* cr = cairo_create(surf);
    cairo_set_scaled_font(cr, f->ScaledFont(false));
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::vector<cairo_glyph_t> line = glyphs;
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            // cairo places glyphs by their baseline, so adding Ascent moves each line down to the
            // rows TextOut uses.
            double y = (i * 6) % (H - 20) + f->Ascent;
            for (size_t k = 0; k < glyphs.size(); ++k) line[k].y = y;
            cairo_show_glyphs(cr, line.data(), int(line.size()));
        }
    cairo_destroy(cr);
    // Flushing after the context is gone writes any pending drawing to the shared pixels before
    // the surface is destroyed.
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
}

BENCHMARK(FillRect_800x600);
BENCHMARK(BitBlt_800x600);
BENCHMARK(Memcpy_800x600);
BENCHMARK(TextOut_10000Glyphs);
BENCHMARK(CairoShowGlyphs_10000Glyphs);

} // namespace

int main(int argc, char** argv) {
    // Each pair is a measured benchmark and the reference its time is divided by.
    return qozbench::RunWithRatios(argc, argv, "Time relative to the limit",
                                   {
                                       {"FillRect_800x600", "Memcpy_800x600"},
                                       {"BitBlt_800x600", "Memcpy_800x600"},
                                       {"TextOut_10000Glyphs", "CairoShowGlyphs_10000Glyphs"}
                                   });
}
