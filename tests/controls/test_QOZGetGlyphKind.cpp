// The built-in button glyphs cut from the embedded glyph strip.
#include "controls/QOZBase.h"
#include "graphics/QOZButtonBase.h"
#include "rtl/Resources.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the pixels of the columns Left to Left+Width-1, row by row, so that a glyph and one
// cell of the strip compare as flat vectors.
std::vector<TColor> PixelsOf(TBitmap& B, int Left, int Width) {
    std::vector<TColor> out;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = Left; x < Left + Width; ++x) out.push_back(B.Canvas()->Pixels(x, y));
    return out;
}

// Each kind from gkEllipsis to gkFont must give a 13x14 glyph equal to the strip's cell at x =
// 13*(kind-1). The 104-pixel strip holds 8 such cells; for example, kind 3 is columns 26 to 38.
TEST(QOZGetGlyphKind, EachKindIsItsCellOfTheStrip) {
    TBitmap strip;
    std::vector<std::vector<TColor>> glyphs;
    for (int kind = gkEllipsis; kind <= gkFont; ++kind) {
        SCOPED_TRACE(kind);
        TBitmap glyph;
        // The target starts at 40x3, so the checks for 13x14 show that the call resizes it.
        glyph.SetSize(40, 3); // whatever was there before goes
        QOZGetGlyphKind(&glyph, TQOZGlyphKind(kind));
        if (kind == gkEllipsis) {
            // The strip is loaded once, on the first pass, and reused for every later kind.
            strip.LoadFromResourceName(HInstance, u"QOZBMPGLYPH");
            ASSERT_EQ(strip.Width(), 104);
            ASSERT_EQ(strip.Height(), 14);
            EXPECT_EQ(strip.PixelFormat(), pf4bit);
        }
        ASSERT_EQ(glyph.Width(), 13);
        ASSERT_EQ(glyph.Height(), 14);
        glyphs.push_back(PixelsOf(glyph, 0, 13));
        EXPECT_EQ(glyphs.back(), PixelsOf(strip, 13 * (kind - 1), 13));
    }
    // A copy that silently failed would leave the first cell under every kind.
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 1; j < glyphs.size(); ++j) EXPECT_NE(glyphs[i], glyphs[j]) << i + 1 << " vs " << j + 1;
}

// A null bitmap, gkCustom, and a kind past gkFont must each return without touching the target, so
// its 5x6 size stays.
TEST(QOZGetGlyphKind, NoBitmapOrNoCellLeavesThingsAlone) {
    QOZGetGlyphKind(nullptr, gkFolder);
    for (int kind : {int(gkCustom), int(gkFont) + 1}) {
        TBitmap b;
        b.SetSize(5, 6);
        QOZGetGlyphKind(&b, TQOZGlyphKind(kind));
        EXPECT_EQ(b.Width(), 5);
        EXPECT_EQ(b.Height(), 6);
    }
}

} // namespace
