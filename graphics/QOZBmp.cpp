#include "graphics/QOZBmp.h"

#include "vcl/Graphics.h"

#include <array>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(EQOZWrongPixelFormat)

namespace {

// Bytes per pixel of the two formats the routines work on; 0 for any other.
int GapOf(TBitmap* B) {
    switch (B->PixelFormat()) {
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: return 0;
    }
}

Byte CBounds(Integer V) { return Byte(V < 0 ? 0 : V > 255 ? 255 : V); }

// The tables are computed in extended precision and rounded half to even, as the library
// always did; a few entries differ by one from rounding the exact decimal products.
Integer RoundExt(long double V) { return Integer(std::nearbyintl(V)); }

// The source pixels of a rectangle, read before anything is written so that a target that is
// the source itself (or overlaps it) sees the original pixels.
struct TSnapshot {
    TRect Area; // the part of the requested rectangle that lies inside the bitmap
    int Gap = 0;
    std::vector<Byte> Bytes;

    TSnapshot(TBitmap* B, const TRect& R, int AGap) : Gap(AGap) {
        Area = TRect(std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, B->Width()),
                     std::min(R.Bottom, B->Height()));
        if (Area.IsEmpty()) return;
        const std::size_t rowBytes = std::size_t(Area.Width()) * std::size_t(Gap);
        Bytes.resize(rowBytes * std::size_t(Area.Height()));
        for (int y = Area.Top; y < Area.Bottom; ++y) {
            const Byte* row = static_cast<const Byte*>(B->ScanLine(y)) + std::size_t(Area.Left) * Gap;
            std::copy(row, row + rowBytes, Bytes.data() + std::size_t(y - Area.Top) * rowBytes);
        }
    }
    const Byte* Pixel(int X, int Y) const {
        return Bytes.data() + (std::size_t(Y - Area.Top) * std::size_t(Area.Width()) + std::size_t(X - Area.Left)) * Gap;
    }
};

enum class TMap { Straight, FlipVertical, FlipHorizontal };

// Target position of source pixel (X, Y) of R placed at T.
TPoint MapPixel(TMap Map, const TRect& R, const TPoint& T, int X, int Y) {
    switch (Map) {
    case TMap::FlipVertical: return {T.X + (X - R.Left), T.Y + (R.Bottom - 1 - Y)};
    case TMap::FlipHorizontal: return {T.X + (R.Right - 1 - X), T.Y + (Y - R.Top)};
    default: return {T.X + (X - R.Left), T.Y + (Y - R.Top)};
    }
}

// The common frame of the single-source routines. Op receives the source pixel and the target
// pixel (both Gap bytes); pixels outside either bitmap are left out.
template <class TOp> void Process(TBitmap* bmp, const TRect& R, TBitmap* target, const TPoint& T, TMap Map, TOp Op) {
    const int gap = GapOf(bmp);
    if (!gap) {
        target->Assign(bmp);
        return;
    }
    if (target->PixelFormat() != bmp->PixelFormat()) target->SetPixelFormat(bmp->PixelFormat());
    TSnapshot src(bmp, R, gap);
    if (src.Area.IsEmpty()) return;
    const int tw = target->Width(), th = target->Height();
    for (int y = src.Area.Top; y < src.Area.Bottom; ++y) {
        // Every pixel of one source row lands in one target row.
        const TPoint first = MapPixel(Map, R, T, src.Area.Left, y);
        if (first.Y < 0 || first.Y >= th) continue;
        Byte* row = static_cast<Byte*>(target->ScanLine(first.Y));
        for (int x = src.Area.Left; x < src.Area.Right; ++x) {
            const int tx = MapPixel(Map, R, T, x, y).X;
            if (tx < 0 || tx >= tw) continue;
            Op(src.Pixel(x, y), row + std::size_t(tx) * gap, gap);
        }
    }
}

void CopyPixel(const Byte* S, Byte* D, int Gap) { std::copy(S, S + Gap, D); }

void CheckPF(TBitmap* B, const char16_t* Name) {
    if (!GapOf(B)) throw EQOZWrongPixelFormat(String(u"Wrong PixelFormat in ") + Name + u" bitmap!");
}

} // namespace

void QOZBmpGrayScale(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt) {
    static const auto tables = [] {
        std::array<std::array<Byte, 256>, 3> w{};
        for (int i = 0; i < 256; ++i) {
            w[0][i] = Byte(RoundExt(i * 0.3L));
            w[1][i] = Byte(RoundExt(i * 0.11L));
            w[2][i] = Byte(RoundExt(i * 0.59L));
        }
        return w;
    }();
    // Blue weighs 0.3 and red 0.59: the library's own weighting, which stored glyphs rely on.
    Process(bmp, bmpRect, target, targetPt, TMap::Straight, [](const Byte* s, Byte* d, int) {
        const Byte grey = Byte(tables[0][s[0]] + tables[1][s[1]] + tables[2][s[2]]);
        d[0] = d[1] = d[2] = grey;
    });
}

void QOZBmpFlipVertical(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt) {
    Process(bmp, bmpRect, target, targetPt, TMap::FlipVertical, CopyPixel);
}

void QOZBmpFlipHorizontal(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt) {
    Process(bmp, bmpRect, target, targetPt, TMap::FlipHorizontal, CopyPixel);
}

void QOZBmpInvert(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt) {
    Process(bmp, bmpRect, target, targetPt, TMap::Straight, [](const Byte* s, Byte* d, int) {
        for (int i = 0; i < 3; ++i) d[i] = Byte(255 - s[i]);
    });
}

void QOZBMPBrightness(TBitmap* bmp, const TRect& bmpRect, TBitmap* target, const TPoint& targetPt,
                      TQOZBrightness brightness) {
    const Integer b = brightness;
    Process(bmp, bmpRect, target, targetPt, TMap::Straight, [b](const Byte* s, Byte* d, int) {
        for (int i = 0; i < 3; ++i) d[i] = CBounds(s[i] + b);
    });
}

void QOZBmpAlphaBlend(TBitmap* bmp1, TBitmap* bmp2, const TRect& bmpRect, const TPoint& bmp2Pt, TBitmap* target,
                      float Strength, const TPoint& targetPt) {
    CheckPF(bmp1, u"Source 1");
    CheckPF(bmp2, u"Source 2");
    CheckPF(target, u"Target");
    const int gap1 = GapOf(bmp1);
    // Each source is read in its own layout: a 24-bit second source under a 32-bit first one
    // would otherwise be read a byte per pixel off and past its rows' end.
    const int gap2 = GapOf(bmp2);
    if (target->PixelFormat() != bmp1->PixelFormat()) target->SetPixelFormat(bmp1->PixelFormat());

    // V[d] = d x Strength, kept modulo 256 since only the low byte of the sum is stored.
    std::array<Byte, 511> v{};
    for (int d = -255; d <= 255; ++d) {
        const long double r = std::nearbyintl(d * static_cast<long double>(Strength));
        long double m = std::isfinite(r) ? std::fmod(r, 256.0L) : 0.0L;
        if (m < 0) m += 256.0L;
        v[std::size_t(d + 255)] = Byte(Integer(m));
    }

    TSnapshot s1(bmp1, bmpRect, gap1);
    if (s1.Area.IsEmpty()) return;
    const TRect r2 = TRect(bmp2Pt.X, bmp2Pt.Y, bmp2Pt.X + bmpRect.Width(), bmp2Pt.Y + bmpRect.Height());
    TSnapshot s2(bmp2, r2, gap2);
    const int tw = target->Width(), th = target->Height();
    for (int y = s1.Area.Top; y < s1.Area.Bottom; ++y) {
        const int ty = targetPt.Y + (y - bmpRect.Top);
        const int y2 = bmp2Pt.Y + (y - bmpRect.Top);
        if (ty < 0 || ty >= th || y2 < s2.Area.Top || y2 >= s2.Area.Bottom) continue;
        Byte* row = static_cast<Byte*>(target->ScanLine(ty));
        for (int x = s1.Area.Left; x < s1.Area.Right; ++x) {
            const int tx = targetPt.X + (x - bmpRect.Left);
            const int x2 = bmp2Pt.X + (x - bmpRect.Left);
            if (tx < 0 || tx >= tw || x2 < s2.Area.Left || x2 >= s2.Area.Right) continue;
            const Byte* p1 = s1.Pixel(x, y);
            const Byte* p2 = s2.Pixel(x2, y2);
            Byte* d = row + std::size_t(tx) * gap1;
            for (int i = 0; i < 3; ++i) d[i] = Byte(v[std::size_t(p1[i] - p2[i] + 255)] + p2[i]);
        }
    }
}
