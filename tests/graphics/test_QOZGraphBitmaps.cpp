// Bitmap placement, transparency, blending and the glyph looks, drawn into memory bitmaps and
// probed pixel by pixel.

#include "graphics/QOZGraphBitmaps.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A bitmap of one colour, 24-bit unless another format is given.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor c, TPixelFormat pf = pf24bit) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

TColorRef Px(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF; }

void FillRectOf(TBitmap* b, const TRect& r, TColor c) {
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(r);
}

const TColorRef kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0), kWhite = RGB(255, 255, 255);

// For example, centring a 16 x 16 source in 100 x 20 gives ((100 - 16) / 2, (20 - 16) / 2) = (42,
// 2). A 30 x 30 source centred in 10 x 10 starts at (10 - 30) / 2 = -10. The keep-width case gives
// a width of 60 = 30 x 20 / 10. With DSF_TILE, or with a source of zero width or height, the whole
// target rectangle comes back.
TEST(QOZBmpDrawExt, PlacementByFlags) {
    struct Case {
        const char* what;
        Word flags;
        TSize src;
        TRect target;
        TRect expected;
    };
    const Case cases[] = {
        {"plain", 0, {16, 16}, {5, 6, 100, 100}, {5, 6, 21, 22}},
        {"empty target", 0, {16, 16}, {10, 10, 10, 40}, {0, 0, 0, 0}},
        {"centre", DSF_CENTER, {16, 16}, {0, 0, 100, 20}, {42, 2, 58, 18}},
        {"centre of a larger image", DSF_CENTER, {30, 30}, {0, 0, 10, 10}, {-10, -10, 20, 20}},
        {"stretch", DSF_STRETCH, {20, 10}, {3, 4, 53, 34}, {3, 4, 53, 34}},
        {"keep height", DSF_STRETCHKEEPHEIGHT, {20, 10}, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"keep width", DSF_STRETCHKEEPWIDTH, {20, 10}, {0, 0, 100, 30}, {0, 0, 60, 30}},
        {"keep ratio at the top-left", DSF_STRETCHKEEPRATIO, {20, 10}, {10, 10, 110, 110}, {10, 10, 110, 60}},
        {"tile", DSF_TILE, {16, 16}, {0, 0, 40, 40}, {0, 0, 40, 40}},
        {"tile replaces centre", DSF_TILE | DSF_CENTER, {16, 16}, {2, 2, 40, 40}, {2, 2, 40, 40}},
        {"tile of nothing", DSF_TILE, {0, 0}, {0, 0, 40, 40}, {0, 0, 40, 40}},
        {"nothing to place", 0, {0, 5}, {1, 1, 40, 40}, {1, 1, 40, 40}},
        {"keep ratio of nothing", DSF_STRETCHKEEPRATIO, {0, 0}, {0, 0, 40, 40}, {0, 0, 40, 40}},
    };
    // One target and one source serve every case; only the returned rectangle is checked.
    auto target = Filled(120, 120, clWhite);
    auto src = Filled(32, 32, clRed);
    for (const Case& c : cases) {
        const TRect r = QOZBmpDrawExt(target->Canvas(), c.target, src->Canvas(), Rect(0, 0, c.src.cx, c.src.cy),
                                      c.flags, clNone, nullptr, nullptr);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(QOZBmpDrawExt, TilesCoverTheRectangleFromItsCorner) {
    auto src = Filled(16, 16, clRed);
    FillRectOf(src.get(), Rect(0, 0, 1, 1), clBlue); // marks each tile's corner
    auto target = Filled(60, 60, clWhite);
    target->Canvas()->Brush()->SetColor(clWhite);
    // Tiles start at (4, 4) and repeat every 16 pixels: 4, 20, 36. The third tile covers 36..51,
    // past the rectangle's edge at 44, so (51, 51) is red, while (53, 53) and (3, 3) stay white.
    QOZBmpDrawExt(target->Canvas(), Rect(4, 4, 44, 44), src->Canvas(), Rect(0, 0, 16, 16), DSF_TILE, clNone, nullptr,
                  nullptr);
    // Three rows and columns of tiles; the last ones reach past the rectangle.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Px(target.get(), 4 + 16 * c, 4 + 16 * r), kBlue) << r << c;
    EXPECT_EQ(Px(target.get(), 51, 51), kRed);
    EXPECT_EQ(Px(target.get(), 53, 53), kWhite);
    EXPECT_EQ(Px(target.get(), 3, 3), kWhite);
}

TEST(QOZBmpDrawExt, StretchScalesTheSource) {
    auto src = Filled(2, 2, clRed);
    FillRectOf(src.get(), Rect(1, 1, 2, 2), clBlue);
    auto target = Filled(20, 20, clWhite);
    QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 20, 20), src->Canvas(), Rect(0, 0, 2, 2), DSF_STRETCH, clNone, nullptr,
                  nullptr);
    // Each pixel of the 2 x 2 source becomes a 10 x 10 block. (15, 15) comes from source (1, 1),
    // which is blue, and (15, 5) from source (1, 0), which is red.
    EXPECT_EQ(Px(target.get(), 5, 5), kRed);
    EXPECT_EQ(Px(target.get(), 15, 15), kBlue);
    EXPECT_EQ(Px(target.get(), 15, 5), kRed);
}

// A red image with a blue square at (2, 2)..(6, 6): red is the transparent colour.
std::unique_ptr<TBitmap> KeyedImage() {
    // The blue square covers pixels 2..5, so every border pixel, and the bottom-left corner in
    // particular, is red.
    auto b = Filled(8, 8, clRed);
    FillRectOf(b.get(), Rect(2, 2, 6, 6), clBlue);
    return b;
}

TEST(QOZBmpDrawExt, ColourKeyLeavesTheBackground) {
    auto src = KeyedImage();
    auto target = Filled(20, 20, clGreen);
    QOZBmpDrawExt(target->Canvas(), Rect(10, 10, 20, 20), src->Canvas(), Rect(0, 0, 8, 8), DSF_TRANSPARENCY, clRed,
                  nullptr, nullptr);
    // The source is drawn at (10, 10), so (13, 13) shows source (3, 3), which is blue. (17, 17)
    // shows source (7, 7), which is red and therefore transparent.
    EXPECT_EQ(Px(target.get(), 10, 10), kGreen);
    EXPECT_EQ(Px(target.get(), 13, 13), kBlue);
    EXPECT_EQ(Px(target.get(), 17, 17), kGreen);
    // Without a colour the flag copies opaquely.
    QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 8, 8), src->Canvas(), Rect(0, 0, 8, 8), DSF_TRANSPARENCY, clNone,
                  nullptr, nullptr);
    EXPECT_EQ(Px(target.get(), 0, 0), kRed);
}

TEST(QOZBmpDrawExt, MaskCanvasCutsTheImage) {
    auto src = KeyedImage();
    auto mask = std::make_unique<TBitmap>();
    auto image = std::make_unique<TBitmap>();
    // The 1-bit mask is white where the source has the transparent colour and black elsewhere. The
    // image is black where the source is transparent and keeps the source colours elsewhere.
    QOZBmpCreateMasks(src.get(), mask.get(), image.get(), clRed);
    ASSERT_EQ(mask->PixelFormat(), pf1bit);
    EXPECT_EQ(Px(mask.get(), 0, 0), kWhite);
    EXPECT_EQ(Px(mask.get(), 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(Px(image.get(), 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(image.get(), 3, 3), kBlue);

    auto target = Filled(10, 10, clGreen);
    TQOZGlyphTransp t{gtMask, mask->Canvas(), clNone};
    const TRect r = QOZBmpDrawExt(target->Canvas(), Rect(1, 1, 9, 9), image->Canvas(), Rect(0, 0, 8, 8), t);
    EXPECT_EQ(r, Rect(1, 1, 9, 9));
    // Target (1, 1) corresponds to source (0, 0), which the mask marks transparent, so it stays
    // green. Target (4, 4) shows source (3, 3), which is blue.
    EXPECT_EQ(Px(target.get(), 1, 1), kGreen);
    EXPECT_EQ(Px(target.get(), 4, 4), kBlue);
}

TEST(QOZBmpDrawExt, RecordKinds) {
    auto src = KeyedImage();
    auto target = Filled(8, 8, clGreen);
    QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 8, 8), src->Canvas(), Rect(0, 0, 8, 8), TQOZGlyphTransp::Opaque());
    EXPECT_EQ(Px(target.get(), 0, 0), kRed);

    target = Filled(8, 8, clGreen);
    QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 8, 8), src->Canvas(), Rect(0, 0, 8, 8),
                  TQOZGlyphTransp{gtColor, nullptr, clRed});
    EXPECT_EQ(Px(target.get(), 0, 0), kGreen);
    EXPECT_EQ(Px(target.get(), 3, 3), kBlue);

    // Per-pixel alpha: a half-transparent white pixel (premultiplied, as the blend reads it)
    // over black, stretched to the target.
    auto alpha = std::make_unique<TBitmap>();
    alpha->SetPixelFormat(pf32bit);
    alpha->SetSize(1, 1);
    *static_cast<uint32_t*>(alpha->ScanLine(0)) = 0x80808080u;
    target = Filled(4, 4, clBlack);
    const TRect r = QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 4, 4), alpha->Canvas(), Rect(0, 0, 1, 1),
                                  TQOZGlyphTransp::Alpha());
    EXPECT_EQ(r, Rect(0, 0, 4, 4));
    const TColorRef mixed = Px(target.get(), 3, 3);
    EXPECT_NEAR(GetRedValue(mixed), 128, 2);

    TQOZGlyphTransp bad{TQOZGlyphTranspKind(7), nullptr, clNone};
    // Kind 7 is not a valid kind and fails an assertion.
    EXPECT_THROW(QOZBmpDrawExt(target->Canvas(), Rect(0, 0, 4, 4), src->Canvas(), Rect(0, 0, 8, 8), bad),
                 EAssertionFailed);
}

TEST(QOZBmpDraw, BrushCopyPaintsTheTransparentColourWithTheBrush) {
    auto src = KeyedImage(); // its bottom-left pixel is red: the transparent colour
    auto target = Filled(8, 8, clWhite);
    // The red transparent pixels are painted with the colour passed in, green. The blue square is
    // copied as it is.
    const TRect r = QOZBmpDraw(target->Canvas(), Rect(0, 0, 8, 8), src.get(), DSF_BRUSHCOPY, clGreen);
    EXPECT_EQ(r, Rect(0, 0, 8, 8));
    EXPECT_EQ(Px(target.get(), 0, 0), kGreen);
    EXPECT_EQ(Px(target.get(), 3, 3), kBlue);
}

TEST(QOZBmpDraw, PenAtMinusOneDrawsNothing) {
    auto src = Filled(4, 4, clRed);
    auto target = Filled(4, 4, clWhite);
    // While the source canvas's pen sits at x = -1, QOZBmpDraw draws nothing and returns an empty
    // rectangle. Once the pen moves back to (0, 0), drawing resumes. A null bitmap also returns an
    // empty rectangle.
    src->Canvas()->MoveTo(-1, 0);
    EXPECT_EQ(QOZBmpDraw(target->Canvas(), Rect(0, 0, 4, 4), src.get(), 0, clNone), TRect());
    EXPECT_EQ(Px(target.get(), 1, 1), kWhite);
    src->Canvas()->MoveTo(0, 0);
    EXPECT_EQ(QOZBmpDraw(target->Canvas(), Rect(0, 0, 4, 4), src.get(), 0, clNone), Rect(0, 0, 4, 4));
    EXPECT_EQ(Px(target.get(), 1, 1), kRed);
    EXPECT_EQ(QOZBmpDraw(target->Canvas(), Rect(0, 0, 4, 4), nullptr, 0, clNone), TRect());
}

TEST(QOZBmpClipDraw, ClipsToTheShiftedRectangleAndReleasesTheClip) {
    auto src = Filled(20, 20, clRed);
    auto target = Filled(40, 40, clWhite);
    // The clip is the rectangle moved by (10, 5): only its lower-right part is drawn.
    const Integer pos = 10 | (5 << 16);
    // The position packs x = 10 into the low 16 bits and y = 5 into the high bits. The clip is
    // therefore (10, 5, 30, 25): (5, 10) is left of it, (12, 2) is above it, and (12, 10) is
    // inside it.
    const TRect r = QOZBmpClipDraw(target->Canvas(), Rect(0, 0, 20, 20), src.get(), DSF_CLIPRECT, pos, clNone);
    EXPECT_EQ(r, Rect(0, 0, 20, 20));
    EXPECT_EQ(Px(target.get(), 5, 10), kWhite);
    EXPECT_EQ(Px(target.get(), 12, 2), kWhite);
    EXPECT_EQ(Px(target.get(), 12, 10), kRed);
    // No clip is left behind.
    target->Canvas()->Brush()->SetColor(clBlue);
    // Filling the whole canvas reaches (1, 1), which shows that no clip was left selected.
    target->Canvas()->FillRect(Rect(0, 0, 40, 40));
    EXPECT_EQ(Px(target.get(), 1, 1), kBlue);

    // Without the flag the colour key still applies.
    auto keyed = KeyedImage();
    auto t2 = Filled(8, 8, clGreen);
    QOZBmpClipDraw(t2->Canvas(), Rect(0, 0, 8, 8), keyed.get(), DSF_TRANSPARENCY, 0, clRed);
    EXPECT_EQ(Px(t2.get(), 0, 0), kGreen);
    EXPECT_EQ(Px(t2.get(), 3, 3), kBlue);
}

TEST(QOZAlphaCopyRect, MixesByTheAlphaLevel) {
    struct Case {
        Byte level;
        Byte expected; // red channel of source 200 over destination 100
    };
    // (a x 200 + (256 - a) x 100) shr 8
    const Case cases[] = {{0, 100}, {255, 199}, {128, 150}};
    for (const Case& c : cases) {
        auto src = Filled(4, 4, TColor(RGB(200, 0, 0)));
        auto dst = Filled(6, 6, TColor(RGB(100, 0, 0)));
        QOZAlphaCopyRect(dst->Canvas()->Handle(), Rect(1, 1, 5, 5), src->Canvas()->Handle(), Rect(0, 0, 4, 4), c.level,
                         true);
        EXPECT_EQ(GetRedValue(Px(dst.get(), 2, 2)), c.expected) << int(c.level);
        EXPECT_EQ(GetRedValue(Px(dst.get(), 0, 0)), 100);
    }
}

TEST(QOZAlphaFillRect, BlendsAColourOverTheCanvas) {
    auto dst = Filled(10, 10, clBlack);
    QOZAlphaFillRect(dst->Canvas(), Rect(2, 2, 8, 8), clWhite, 128);
    // 128 x 255 = 32640, and shifted right by 8 that is 127. Pixels (1, 1) and (8, 8) lie just
    // outside Rect(2, 2, 8, 8), whose right and bottom edges are exclusive, so they stay black.
    EXPECT_EQ(GetGreenValue(Px(dst.get(), 4, 4)), (128 * 255) >> 8);
    EXPECT_EQ(Px(dst.get(), 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(Px(dst.get(), 8, 8), RGB(0, 0, 0));
}

TEST(QOZAlphaBlend, FallsBackToAPlainCopyWithoutTheEntryPoint) {
    // The library and both entry points must have been loaded for either path to be tested.
    ASSERT_NE(QOZGraphUtils::hMSILib, nullptr);
    ASSERT_NE(QOZGraphUtils::AlphaBlendFunc, nullptr);
    ASSERT_NE(QOZGraphUtils::TransparentBltFunc, nullptr);
    auto src = Filled(4, 4, clRed);
    BLENDFUNCTION half;
    half.SourceConstantAlpha = 128;

    auto blended = Filled(8, 8, clBlue);
    QOZAlphaBlend(blended->Canvas()->Handle(), 0, 0, 8, 8, src->Canvas()->Handle(), 0, 0, 4, 4, half);
    // The 4 x 4 red source, stretched over 8 x 8 blue at alpha 128, gives red near 128.
    EXPECT_NEAR(GetRedValue(Px(blended.get(), 6, 6)), 128, 2);

    const auto saved = QOZGraphUtils::AlphaBlendFunc;
    // Without the entry point, the source is copied at its own 4 x 4 size, with no blending and no
    // stretching. The pointer is restored at once so that later code sees it again.
    QOZGraphUtils::AlphaBlendFunc = nullptr;
    auto copied = Filled(8, 8, clBlue);
    QOZAlphaBlend(copied->Canvas()->Handle(), 0, 0, 8, 8, src->Canvas()->Handle(), 0, 0, 4, 4, half);
    QOZGraphUtils::AlphaBlendFunc = saved;
    EXPECT_EQ(Px(copied.get(), 3, 3), kRed); // unblended
    EXPECT_EQ(Px(copied.get(), 6, 6), kBlue); // unstretched
}

TEST(QOZDrawTransparentBitmapEx, LeavesOutTheTransparentColour) {
    auto src = KeyedImage();
    // ReleaseHandle hands the handle over to the test, and SetHandle gives it back to a bitmap
    // below.
    HBITMAP h = src->ReleaseHandle();
    auto target = Filled(20, 20, clGreen);
    // Source rectangle (1, 1, 7, 7) is drawn at (5, 5), so target (5, 5) shows source (1, 1) and
    // target (7, 7) shows source (3, 3). The drawn area ends before column 11.
    QOZDrawTransparentBitmapEx(target->Canvas()->Handle(), h, 5, 5, Rect(1, 1, 7, 7), clRed);
    EXPECT_EQ(Px(target.get(), 5, 5), kGreen);  // source (1, 1): red
    EXPECT_EQ(Px(target.get(), 7, 7), kBlue);   // source (3, 3)
    EXPECT_EQ(Px(target.get(), 11, 11), kGreen); // outside
    // The bitmap itself is restored.
    TBitmap back;
    back.SetHandle(h);
    EXPECT_EQ(Px(&back, 1, 1), kRed);
    EXPECT_EQ(Px(&back, 3, 3), kBlue);
}

TEST(QOZBmpCreateFromRect, SizesAndFills) {
    TBitmap b;
    // The bitmap takes the rectangle's size, 15 - 10 = 5 by 13 - 10 = 3, and is filled with the
    // colour.
    QOZBmpCreateFromRect(&b, Rect(10, 10, 15, 13), clBlue);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(Px(&b, 4, 2), kBlue);
    // A zero-width rectangle leaves the earlier 5 x 3 bitmap, and a null bitmap is accepted.
    QOZBmpCreateFromRect(&b, Rect(0, 0, 0, 9), clRed); // empty: untouched
    EXPECT_EQ(b.Width(), 5);
    QOZBmpCreateFromRect(nullptr, Rect(0, 0, 2, 2), clRed);
}

TEST(QOZBmpCreateGrayscale, FourTonesByBrightness) {
    auto src = Filled(4, 1, clFuchsia); // pixel (0, 0) sets the transparent colour
    src->Canvas()->SetPixels(1, 0, clWhite);
    src->Canvas()->SetPixels(2, 0, clBlack);
    src->Canvas()->SetPixels(3, 0, TColor(RGB(128, 128, 128)));
    TBitmap dest;
    // The fuchsia pixel is the transparent colour and is left out of the mean: white counts 765,
    // black 0 and grey 128 x 3 = 384. Brightness is a shared value left behind by the last call.
    QOZBmpCreateGrayscale(&dest, src.get());
    // Mean brightness (765 + 0 + 384) / 3 = 383, so the offset is 183.
    EXPECT_EQ(QOZGraphUtils::Brightness, 183);
    EXPECT_EQ(Px(&dest, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(Px(&dest, 1, 0), kWhite);
    EXPECT_EQ(Px(&dest, 2, 0), RGB(0, 0, 0));
    // Fuchsia stays fuchsia, white stays white, black stays black, and the mid grey becomes
    // clBtnShadow.
    EXPECT_EQ(Px(&dest, 3, 0), ColorToRGB(clBtnShadow) & 0xFFFFFF);

    auto uniform = Filled(3, 3, TColor(RGB(10, 20, 30)));
    TBitmap copy;
    // Every pixel matches pixel (0, 0), so nothing is counted. Brightness is 0 and the colours are
    // copied unchanged.
    QOZBmpCreateGrayscale(&copy, uniform.get());
    EXPECT_EQ(QOZGraphUtils::Brightness, 0);
    EXPECT_EQ(Px(&copy, 2, 2), RGB(10, 20, 30));
}

TEST(QOZBmpDrawDisabledState, EngravesTheDarkParts) {
    auto src = Filled(6, 6, clWhite);
    src->Canvas()->SetPixels(2, 2, clBlack);
    auto dest = Filled(8, 8, clRed);
    // The source's black pixel at (2, 2), drawn at offset (1, 1), becomes clBtnShadow at (3, 3),
    // with clBtnHighlight one pixel down and to the right.
    QOZBmpDrawDisabledState(dest.get(), src.get(), 1, 1);
    EXPECT_EQ(Px(dest.get(), 3, 3), ColorToRGB(clBtnShadow) & 0xFFFFFF);
    EXPECT_EQ(Px(dest.get(), 4, 4), ColorToRGB(clBtnHighlight) & 0xFFFFFF);
    // (0, 0) lies outside the placed source, yet it comes out white rather than the red it started
    // with.
    EXPECT_EQ(Px(dest.get(), 0, 0), kWhite); // the source's transparent colour
    EXPECT_EQ(Px(dest.get(), 6, 6), kWhite);
}

TEST(QOZGlyphTransp, InitAndTries) {
    TQOZGlyphTransp t{gtColor, nullptr, clRed};
    // With true, Init keeps the current kind, gtColor. With false, it takes the given kind, and
    // gtOpaque also resets the colour to clNone. gtMask fails an assertion.
    t.Init(true, gtAlpha);
    EXPECT_EQ(t.Kind(), gtColor);
    t.Init(false, gtAlpha);
    EXPECT_EQ(t.Kind(), gtAlpha);
    t.Init(false, gtOpaque);
    EXPECT_EQ(t.Kind(), gtOpaque);
    EXPECT_EQ(t.Color(), clNone);
    EXPECT_THROW(t.Init(false, gtMask), EAssertionFailed);
    EXPECT_EQ(TQOZGlyphTransp::Default().Kind(), gtOpaque);

    // A null bitmap, or a false flag, makes TrySetColor fail. With true, it takes red from the
    // keyed image and switches to gtColor.
    EXPECT_FALSE(t.TrySetAlpha(nullptr, afDefined));
    EXPECT_FALSE(t.TrySetColor(nullptr));
    EXPECT_FALSE(t.TrySetColor(false, KeyedImage().get()));
    auto keyed = KeyedImage();
    ASSERT_TRUE(t.TrySetColor(true, keyed.get()));
    EXPECT_EQ(t.Kind(), gtColor);
    EXPECT_EQ(ColorToRGB(t.Color()) & 0xFFFFFF, kRed);

    // A 24-bit bitmap cannot carry alpha; a 32-bit one gets its alpha defined quietly.
    auto rgb = Filled(2, 2, clRed);
    EXPECT_FALSE(t.TrySetAlpha(rgb.get(), afDefined));
    EXPECT_EQ(t.Kind(), gtColor);
    auto argb = Filled(2, 2, clRed, pf32bit);
    int changes = 0;
    argb->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    // A 32-bit bitmap is refused with afIgnored and accepted with afDefined. The bitmap's
    // AlphaFormat becomes afDefined without firing OnChange, and the handler stays installed.
    EXPECT_FALSE(t.TrySetAlpha(argb.get(), afIgnored));
    ASSERT_TRUE(t.TrySetAlpha(argb.get(), afDefined));
    EXPECT_EQ(t.Kind(), gtAlpha);
    EXPECT_EQ(argb->AlphaFormat(), afDefined);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(argb->OnChange);
}

} // namespace
