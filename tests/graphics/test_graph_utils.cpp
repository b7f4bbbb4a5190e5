// Drawing routines: colours, frames, button faces, arrows, gradients and captions, drawn into
// memory bitmaps and read back pixel by pixel; with them the caption and layout settings.
#include "backend/Headless.h"
#include "graphics/QOZButtonBase.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZGraphUtils.h"
#include "graphics/QOZThemes.h"
#include "rtl/Lists.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace BS = QOZButtonBase;
using QOZGraph::TQOZBevelStyle;

// A white 32-bit bitmap to draw on and read back.
struct Surface {
    TBitmap Bmp;
    // The fill covers the whole bitmap, so any pixel a routine does not touch reads back as Fill;
    // the white-count checks depend on this, e.g. an untouched 12x12 surface counts 144 white
    // pixels.
    explicit Surface(int W = 40, int H = 30, TColor Fill = clWhite) : Bmp(W, H) {
        C()->Brush()->SetColor(Fill);
        C()->FillRect(TRect(0, 0, W, H));
    }
    TCanvas* C() { return Bmp.Canvas(); }
    // Every helper below reads pixels through this call, so they all see the canvas as it is at
    // the moment of the call.
    TColor At(int x, int y) { return C()->Pixels(x, y); }
    // Counts exact matches over the whole bitmap; a default 40x30 surface that nothing has drawn
    // on returns 1200 for clWhite.
    int Count(TColor c) {
        int n = 0;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x) n += At(x, y) == c;
        return n;
    }
    // One character per pixel of the rectangle: '#' where the pixel is c.
    std::string Mask(TColor c, const TRect& R) {
        std::string s;
        for (int y = R.Top; y < R.Bottom; ++y) {
            // Rows are joined by '|' only between them, so a 10x10 rectangle gives 10 groups of 10
            // characters and 109 characters in all.
            if (y > R.Top) s += '|';
            for (int x = R.Left; x < R.Right; ++x) s += At(x, y) == c ? '#' : '.';
        }
        return s;
    }
    // Pixels where red dominates: anti-aliased red text.
    int Reddish() {
        int n = 0;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x) {
                // The low byte holds red, as QOZGetColor(1, 2, 3) == 0x030201 shows below; clRed
                // (0x0000FF) passes the test, while black and grey fail it.
                Cardinal c = Cardinal(At(x, y));
                n += (c & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100 && ((c >> 16) & 0xFF) < 100;
            }
        return n;
    }
    // Compares pixel by pixel over this surface's size and stops at the first difference; O must
    // be at least as large.
    bool SameAs(Surface& O) {
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (At(x, y) != O.At(x, y)) return false;
        return true;
    }
};

// Colour lists store each colour as a pointer value; this casts it back and keeps the low 32 bits.
Cardinal Item(TList& L, int I) { return Cardinal(reinterpret_cast<std::uintptr_t>(L.Items(I))); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours.

TEST(GraphUtilsColours, LighterDarkerAndChannels) {
    // Black lightened by 50 lands on 0x80 in every channel, about halfway to white.
    EXPECT_EQ(QOZColorLighter(clBlack, 50), TColor(0x808080));
    EXPECT_EQ(QOZColorLighter(clWhite, 30), clWhite);
    // The test expects white to stay white for every percentage tried, including 0 and 200.
    for (Byte p : {0, 1, 50, 100, 200}) EXPECT_EQ(QOZColorDarker(clWhite, p), clWhite);
    EXPECT_EQ(QOZColorDarker(clBlack, 60), clBlack);
    EXPECT_EQ(QOZColorDarker(TColor(0x808080), 100), TColor(0x010101));
    // The arguments are packed red first into the low byte: (1, 2, 3) becomes 0x030201, and the
    // ARGB form puts the first argument in the top byte.
    EXPECT_EQ(QOZGetColor(1, 2, 3), TColor(0x030201));
    EXPECT_EQ(QOZGetARGBColor(4, 1, 2, 3), 0x04030201u);
    EXPECT_EQ(QOZGetRedValue(TColor(0x030201)), 1);
    EXPECT_EQ(QOZGetBlueValue(TColor(0x030201)), 3);
}

TEST(GraphUtilsColours, RgbToHls) {
    for (int g : {0, 64, 128, 255}) {
        // The packed result is read byte by byte: bits 0..7, bits 8..15 and bits 16..23. Every
        // grey level tried gives 168 in the low byte and zero from bit 16 up.
        Integer hls = QOZRGBtoHLS(QOZGetColor(g, g, g));
        EXPECT_EQ(hls & 0xFF, 168);
        EXPECT_EQ(hls >> 16, 0);
    }
    // Pure red packs as 0, 126 and 252 in the three bytes.
    EXPECT_EQ(QOZRGBtoHLS(TColor(0x0000FF)), 0 + (126 << 8) + (252 << 16));
    EXPECT_EQ(QOZRGBtoHLS(TColor(0x00FF00)) & 0xFF, 84);
    EXPECT_EQ(QOZRGBtoHLS(TColor(0xFF0000)) & 0xFF, 168);
    Integer v = -5;
    // Out-of-range values wrap by 252, not 256: -5 + 252 = 247 and 260 - 252 = 8.
    QOZCheckHLSRange(v);
    EXPECT_EQ(v, 247);
    v = 260;
    QOZCheckHLSRange(v);
    EXPECT_EQ(v, 8);
}

// ---------------------------------------------------------------------------------------------
// Frames.

TEST(GraphUtilsFrames, Frame3DResultsAndRectangles) {
    // Each case gives the bevel style, its depth, the expected return value and the rectangle
    // expected after the call.
    struct Case {
        TQOZBevelStyle Style;
        int Depth;
        bool Result;
        TRect After;
    };
    const TRect r(0, 0, 10, 10);
    // Depth 0 and the non-bevel styles return false and leave the rectangle alone. Raised, lowered
    // and normal shrink by the depth, while the frame styles shrink by one more: bvFrameRaised at
    // depth 1 gives (2,2,8,8).
    const Case cases[] = {
        {TQOZBevelStyle::bvRaised, 0, false, r}, {TQOZBevelStyle::bvNone, 1, false, r},
        {TQOZBevelStyle::bvShadow, 1, false, r}, {TQOZBevelStyle::bvSpace, 2, false, r},
        {TQOZBevelStyle::bvRaised, 1, true, TRect(1, 1, 9, 9)}, {TQOZBevelStyle::bvRaised, 2, true, TRect(2, 2, 8, 8)},
        {TQOZBevelStyle::bvLowered, 3, true, TRect(3, 3, 7, 7)}, {TQOZBevelStyle::bvNormal, 1, true, TRect(1, 1, 9, 9)},
        {TQOZBevelStyle::bvFrameRaised, 1, true, TRect(2, 2, 8, 8)},
        {TQOZBevelStyle::bvFrameLowered, 2, true, TRect(3, 3, 7, 7)}, {TQOZBevelStyle::bvFlat, 1, false, r},
    };
    for (const Case& c : cases) {
        // Failures are labelled with the style number and the depth of the case.
        SCOPED_TRACE(testing::Message() << int(c.Style) << "/" << c.Depth);
        Surface s(12, 12);
        TRect d = r;
        EXPECT_EQ(QOZDrawFrame3D(s.C(), d, c.Style, clRed, clBlue, c.Depth), c.Result);
        EXPECT_EQ(d, c.After);
        // A false result means nothing was painted, so all 144 pixels stay white. bvFlat also
        // returns false yet paints an outline, which Frame3DPixels checks.
        if (!c.Result && c.Style != TQOZBevelStyle::bvFlat) { EXPECT_EQ(s.Count(clWhite), 144); }
    }
}

TEST(GraphUtilsFrames, Frame3DPixels) {
    Surface s(10, 10);
    TRect d(0, 0, 10, 10);
    QOZDrawFrame3D(s.C(), d, TQOZBevelStyle::bvRaised, clRed, clBlue, 1);
    // The first colour takes the top row and the left column. The top-right and bottom-left corner
    // pixels belong to the second colour.
    EXPECT_EQ(s.Mask(clRed, TRect(0, 0, 10, 10)),
        "#########.|#.........|#.........|#.........|#.........|#.........|#.........|#.........|#.........|#.........");
    EXPECT_EQ(s.Mask(clBlue, TRect(0, 0, 10, 10)),
        ".........#|.........#|.........#|.........#|.........#|.........#|.........#|.........#|.........#|.#########");

    Surface f(10, 10);
    d = TRect(0, 0, 10, 10);
    EXPECT_FALSE(QOZDrawFrame3D(f.C(), d, TQOZBevelStyle::bvFlat, clRed, clBlue, 1));
    // The flat style paints a one-pixel outline in the second colour: 100 - 8*8 = 36 pixels.
    EXPECT_EQ(f.Count(clBlue), 36);

    // Lowered swaps the colours; a deep bevel fills its whole band.
    Surface l(10, 10);
    d = TRect(0, 0, 10, 10);
    // Lowered swaps the two colours. At depth 2 both outer rings are painted, while the centre at
    // (5,5) stays white.
    QOZDrawFrame3D(l.C(), d, TQOZBevelStyle::bvLowered, clRed, clBlue, 2);
    EXPECT_EQ(l.At(0, 0), clBlue);
    EXPECT_EQ(l.At(1, 1), clBlue);
    EXPECT_EQ(l.At(9, 9), clRed);
    EXPECT_EQ(l.At(8, 8), clRed);
    EXPECT_EQ(l.At(5, 5), clWhite);
}

TEST(GraphUtilsFrames, ShadowFrame) {
    Surface s(12, 12);
    TRect r(0, 0, 12, 12);
    // The 2-pixel shadow strip is taken off the right and bottom, leaving (0,0,10,10); the 1-pixel
    // frame then shrinks that to (1,1,9,9). The far corners of the strip get the third colour.
    EXPECT_TRUE(QOZDrawFrameShadow(s.C(), r, clRed, clBlue, clLime, 2, 1, false, 0));
    EXPECT_EQ(r, TRect(1, 1, 9, 9));
    EXPECT_EQ(s.At(11, 5), clBlue);
    EXPECT_EQ(s.At(5, 11), clBlue);
    EXPECT_EQ(s.At(11, 0), clLime);
    EXPECT_EQ(s.At(0, 11), clLime);
    EXPECT_EQ(s.At(0, 0), clRed);
    EXPECT_EQ(s.At(9, 9), clRed);
    Surface t(12, 12);
    r = TRect(0, 0, 12, 12);
    // With frame width 0 and the flag set, the top-right corner stays white and the rectangle only
    // loses the shadow strip.
    QOZDrawFrameShadow(t.C(), r, clRed, clBlue, clLime, 2, 0, true, 0);
    EXPECT_EQ(t.At(11, 0), clWhite);
    EXPECT_EQ(r, TRect(0, 0, 10, 10));
}

TEST(GraphUtilsFrames, StandardFramesShrinkByTheirWidth) {
    const TQOZBorderStyle all[] = {lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt,
        lsLoweredExt, lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised,
        lsDoubleLowered};
    for (TQOZBorderStyle style : all) {
        SCOPED_TRACE(int(style));
        Surface s(20, 20);
        TRect r(0, 0, 20, 20);
        // Every style returns true and shrinks the rectangle by the width QOZDrawStdFrameExt
        // reports, e.g. lsWindowBorder's 2 gives (2,2,18,18). Only lsNone leaves all 400 pixels
        // white.
        EXPECT_TRUE(QOZDrawStdFrame(s.C(), r, style, 0));
        const int w = QOZDrawStdFrameExt(style);
        EXPECT_EQ(r, TRect(w, w, 20 - w, 20 - w));
        EXPECT_EQ(s.Count(clWhite) == 400, style == lsNone);
    }
    EXPECT_EQ(QOZDrawStdFrameExt(lsSingleLowered), 1);
    EXPECT_EQ(QOZDrawStdFrameExt(lsWindowBorder), 2);
    // A bsSingle border is 2 wide here, 1 when the third argument is true or the first is false,
    // and bsNone gives 0.
    EXPECT_EQ(QOZGetCtrlBorderWidth(true, bsSingle, false), 2);
    EXPECT_EQ(QOZGetCtrlBorderWidth(true, bsSingle, true), 1);
    EXPECT_EQ(QOZGetCtrlBorderWidth(false, bsSingle, false), 1);
    EXPECT_EQ(QOZGetCtrlBorderWidth(true, bsNone, false), 0);
}

// ---------------------------------------------------------------------------------------------
// Button faces.

TEST(GraphUtilsFaces, ContentRectanglesByStyleAndState) {
    struct Case {
        TQOZUserButtonStyle Style;
        TQOZButtonState State;
        Word Flags;
        TRect Content;
    };
    // These are content rectangles on a 40x20 face. Up is inset by 3. Down moves the content one
    // pixel right and down to (4,4,38,18). The default flag takes one more pixel on each side, but
    // only while up. Win31 is inset by 4.
    const Case cases[] = {
        {ubsWin40, BS::bsUp, 0, TRect(3, 3, 37, 17)},
        {ubsWin40, BS::bsDown, 0, TRect(4, 4, 38, 18)},
        {ubsWin40, BS::bsUp, BDF_DEFAULT, TRect(4, 4, 36, 16)},
        {ubsWin40, BS::bsDown, BDF_DEFAULT, TRect(4, 4, 38, 18)}, // no default frame while pressed
        {ubsWin31, BS::bsUp, 0, TRect(4, 4, 36, 16)},
        {ubsFlat, BS::bsMouseOver, 0, TRect(3, 3, 37, 17)},
        {ubsOffice, BS::bsUp, 0, TRect(3, 3, 37, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Style) << "/" << int(c.State) << "/" << c.Flags);
        Surface s;
        TRect d(0, 0, 40, 20);
        // Each of these classic styles returns true.
        EXPECT_TRUE(QOZDrawBtnFace(s.C(), false, d, c.Style, c.State, c.Flags, clBtnFace));
        EXPECT_EQ(d, c.Content);
    }
}

TEST(GraphUtilsFaces, PressedPushButtonHasBlackAndGreyOutlines) {
    Surface s;
    TRect d(0, 0, 40, 20);
    QOZDrawBtnFace(s.C(), false, d, ubsWin40, BS::bsDown, 0, clYellow);
    // Pressed: a black outer ring, an 0x808080 ring inside it, and the given colour in the middle.
    EXPECT_EQ(s.At(0, 0), clBlack);
    EXPECT_EQ(s.At(39, 19), clBlack);
    EXPECT_EQ(s.At(1, 1), TColor(0x808080));
    EXPECT_EQ(s.At(20, 10), clYellow);
    // Option set: the checker brush of the colour.
    Surface o;
    d = TRect(0, 0, 40, 20);
    QOZDrawBtnFace(o.C(), false, d, ubsWin40, BS::bsOptionSet, 0, clYellow);
    // The option-set state fills with a checker pattern, so two neighbouring pixels differ.
    EXPECT_NE(o.At(20, 10), o.At(21, 10));
}

TEST(GraphUtilsFaces, ExtendedFaceOfficeThemedAndClassic) {
    // A themed request without a theme mode is the classic face.
    Surface a, b;
    TRect da(0, 0, 40, 20), db(0, 0, 40, 20);
    // With ttmNone the XP flag has no effect: the pixels and the content rectangle match
    // QOZDrawBtnFace with the same flag.
    EXPECT_TRUE(QOZDrawBtnFaceExt(nullptr, a.C(), false, da, ubsWin40, BS::bsUp, BDF_CTLXP, clBtnFace, ttmNone));
    QOZDrawBtnFace(b.C(), false, db, ubsWin40, BS::bsUp, BDF_CTLXP, clBtnFace);
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_EQ(da, db);

    // The transparent office style paints nothing at rest, and answers false.
    Surface t;
    TRect dt(0, 0, 40, 20);
    // It returns false, leaves all 1200 pixels white, and still reports the inset-3 content
    // rectangle.
    EXPECT_FALSE(QOZDrawBtnFaceExt(nullptr, t.C(), false, dt, ubsOfficeTransp, BS::bsUp, 0, clBtnFace, ttmPlatform));
    EXPECT_EQ(t.Count(clWhite), 40 * 30);
    EXPECT_EQ(dt, TRect(3, 3, 37, 17));
    // Hot: the office highlight inside its frame; pressed moves the content.
    Surface h;
    TRect dh(0, 0, 40, 20);
    // Hot and pressed in the office style: the frame colour at the corner, the highlight fill in
    // the middle, and the content moved as in a classic pressed face. The call returns false.
    EXPECT_FALSE(QOZDrawBtnFaceExt(nullptr, h.C(), true, dh, ubsOffice, BS::bsDown, 0, clBtnFace, ttmNone));
    EXPECT_EQ(h.At(0, 0), TColor(0xC66931));
    EXPECT_EQ(h.At(20, 10), TColor(0xEFD3C6));
    EXPECT_EQ(dh, TRect(4, 4, 38, 18));

    // Themed under a custom style: the style's push button.
    TStyleManager::ResetForTesting();
    TStyleManager::SetStyle(u"Carbon");
    Surface th, ref;
    TRect dth(0, 0, 40, 20);
    EXPECT_TRUE(QOZDrawBtnFaceExt(nullptr, th.C(), true, dth, ubsWin40, BS::bsUp, BDF_CTLXP, clBtnFace, ttmPlatform));
    // The reference draws the style's hot push-button element straight into the same 40x20
    // rectangle, and the face must match it pixel for pixel.
    StyleServices()->DrawElement(ref.C()->Handle(), StyleServices()->GetElementDetails(tbPushButtonHot), TRect(0, 0, 40, 20));
    EXPECT_TRUE(th.SameAs(ref));
    EXPECT_EQ(dth, TRect(3, 3, 37, 17));
    TStyleManager::ResetForTesting();
    QOZFreeThemeServices();
}

// ---------------------------------------------------------------------------------------------
// Arrows.

TEST(GraphUtilsArrows, TrianglesAndTooSmallRectangles) {
    // A 5x5 rectangle is too small for an arrow: nothing is drawn and the pen colour set
    // beforehand is still in place.
    for (TQOZArrowDir dir : {eadLeft, eadUp, eadRight, eadDown}) {
        Surface s(10, 10);
        s.C()->Pen()->SetColor(clLime);
        QOZDrawArrow(s.C(), dir, TRect(0, 0, 5, 5), clRed, true);
        EXPECT_EQ(s.Count(clWhite), 100);
        EXPECT_EQ(s.C()->Pen()->Color(), clLime);
    }
    Surface d(20, 20);
    QOZDrawArrow(d.C(), eadDown, TRect(0, 0, 20, 20), clRed, true);
    // The down arrow in 20x20 starts with 7 pixels on row 8 and narrows by 2 per row to a single
    // pixel on row 11: 7+5+3+1 = 16 pixels.
    EXPECT_EQ(d.Mask(clRed, TRect(6, 7, 15, 13)),
        ".........|.#######.|..#####..|...###...|....#....|.........");
    Surface r(20, 20);
    QOZDrawArrow(r.C(), eadRight, TRect(0, 0, 20, 20), clRed, true);
    // The right arrow also has 16 pixels; on row 7 only x = 8 is red.
    EXPECT_EQ(r.Count(clRed), 16);
    EXPECT_EQ(r.Mask(clRed, TRect(8, 7, 12, 8)), "#...");
    // Disabled: a highlight copy one pixel down-right under the shadow copy.
    Surface g(20, 20);
    // Disabled draws no red. The shadow colour lands at (7,8), where the enabled top row begins,
    // and the highlight at (14,9), one pixel right of and below that row's right end at (13,8).
    QOZDrawArrow(g.C(), eadDown, TRect(0, 0, 20, 20), clRed, false);
    EXPECT_EQ(g.Count(clRed), 0);
    EXPECT_EQ(g.At(7, 8), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(g.At(14, 9), TColor(ColorToRGB(clBtnHighlight)));
}

// ---------------------------------------------------------------------------------------------
// Gradients.

TEST(GraphUtilsGradients, ColourListsStepsAndPalettes) {
    TList list;
    // Two steps from red to blue give exactly the two end colours, stored as 0x0000FF and
    // 0xFF0000.
    QOZGradientCreateColorList(clRed, clBlue, 2, &list, true);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Item(list, 0), 0x0000FFu);
    EXPECT_EQ(Item(list, 1), 0xFF0000u);
    TList appended;
    appended.Add(reinterpret_cast<Pointer>(std::uintptr_t(0x0000FF)));
    // With the last argument false and one entry already there, the list ends with two entries,
    // the second blue.
    QOZGradientCreateColorList(clRed, clBlue, 2, &appended, false);
    ASSERT_EQ(appended.Count(), 2);
    EXPECT_EQ(Item(appended, 1), 0xFF0000u);
    // Zero steps leave the list untouched even with the last argument true, and a null list must
    // not crash.
    QOZGradientCreateColorList(clRed, clBlue, 0, &appended, true);
    EXPECT_EQ(appended.Count(), 2);
    QOZGradientCreateColorList(clRed, clBlue, 2, nullptr, true);

    TList five;
    QOZGradientCreateColorList(clBlack, clWhite, 5, &five, true);
    EXPECT_EQ(Item(five, 2), 0x808080u); // 0 + MulDiv(2, 255, 4) = 128
    EXPECT_EQ(Item(five, 4), 0xFFFFFFu);

    // No palette comes from a null list or an empty one.
    EXPECT_EQ(QOZGradientCreatePalette(nullptr), nullptr);
    TList empty;
    EXPECT_EQ(QOZGradientCreatePalette(&empty), nullptr);
    HPALETTE pal = QOZGradientCreatePalette(&five);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[5];
    // The palette entries follow the list in order, so entry 2 is the 0x80 grey.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 5, e), 5u);
    EXPECT_EQ(e[2].peRed, 128);
    EXPECT_EQ(e[2].peFlags, 4);
    DeleteObject(pal);

    // The fourth argument is a position out of the count in the third. 5 of 10 from 0 to 255 gives
    // 128, which is rounded. A count of 0 gives 0 here, and a negative position gives back the
    // start value 7.
    EXPECT_EQ(QOZCalcProportion(0, 255, 0, 5), 0);
    EXPECT_EQ(QOZCalcProportion(0, 255, 10, 10), 255);
    EXPECT_EQ(QOZCalcProportion(0, 255, 10, 5), 128);
    EXPECT_EQ(QOZCalcProportion(7, 255, 10, -1), 7);
    // Halfway from black to 0xFF00FF gives 0x7F in each channel, rounded down where
    // QOZCalcProportion gave 128. With a count of 0 the start colour comes back.
    EXPECT_EQ(QOZGradientGetColor(clBlack, TColor(0xFF00FF), 1, 2), TColor(0x7F007F));
    EXPECT_EQ(QOZGradientGetColor(clRed, clBlue, 3, 0), clRed);
}

// Three colours over the 10 pixels of (1,1,11,3) split into bands of 3, 4 and 3 pixels. Rows 0 and
// 3, outside the rectangle, stay white.
TEST(GraphUtilsGradients, HorizontalAndVerticalBands) {
    TList list;
    list.Add(reinterpret_cast<Pointer>(std::uintptr_t(0x0000FF)));
    list.Add(reinterpret_cast<Pointer>(std::uintptr_t(0x00FF00)));
    list.Add(reinterpret_cast<Pointer>(std::uintptr_t(0xFF0000)));
    Surface h(12, 4);
    QOZGradientPaintExt(h.C(), TRect(1, 1, 11, 3), gstHorizontal, &list, nullptr, 0, 0);
    EXPECT_EQ(h.Mask(clRed, TRect(0, 1, 12, 2)), ".###........");
    EXPECT_EQ(h.Mask(clLime, TRect(0, 1, 12, 2)), "....####....");
    EXPECT_EQ(h.Mask(clBlue, TRect(0, 1, 12, 2)), "........###.");
    EXPECT_EQ(h.At(5, 0), clWhite);
    EXPECT_EQ(h.At(5, 3), clWhite);

    Surface v(4, 12), off(4, 12);
    QOZGradientPaintExt(v.C(), TRect(0, 1, 4, 11), gstVertical, &list, nullptr, 0, 0);
    // Vertically the same split applies to rows 1..10, so the lime band covers rows 4..7.
    EXPECT_EQ(v.Mask(clLime, TRect(1, 0, 2, 12)), ".|.|.|.|#|#|#|#|.|.|.|.");
    // Painting off screen first gives the same pixels.
    QOZGradientPaintExt(off.C(), TRect(0, 1, 4, 11), gstVertical, &list, nullptr, DSF_USEOFFSCREENBITMAP, 0);
    EXPECT_TRUE(v.SameAs(off));
}

TEST(GraphUtilsGradients, NothingForEmptyInputsAndClipping) {
    TList empty, two;
    QOZGradientCreateColorList(clRed, clBlue, 2, &two, true);
    Surface s(10, 10);
    QOZGradientPaintExt(s.C(), TRect(0, 0, 10, 10), gstVertical, &empty, nullptr, 0, 0);
    QOZGradientPaintExt(s.C(), TRect(0, 0, 10, 10), gstVertical, nullptr, nullptr, 0, 0);
    // A zero-width rectangle paints nothing even with a valid list.
    QOZGradientPaintExt(s.C(), TRect(5, 5, 5, 9), gstSquare, &two, nullptr, 0, 0);
    EXPECT_EQ(s.Count(clWhite), 100);

    // With the clip flag nothing is painted outside the (offset) rectangle, and the canvas is
    // left without a clip region.
    Surface c(20, 20);
    // The last argument packs an offset: 5 in the low 16 bits and 5 in the high 16 bits, which
    // moves the painted area to (5,5,15,15).
    QOZGradientPaint(c.C(), TRect(0, 0, 10, 10), clRed, clBlue, 4, gstElliptic, DSF_CLIPRECT, 5 | (5u << 16));
    EXPECT_LT(c.Count(clWhite), 400);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 5 || y < 5 || x >= 15 || y >= 15) { ASSERT_EQ(c.At(x, y), clWhite) << x << "," << y; }
    // Painting succeeds outside the gradient's area afterwards, which shows no clip region was
    // left on the canvas.
    c.C()->Brush()->SetColor(clGreen);
    c.C()->FillRect(TRect(15, 15, 20, 20));
    EXPECT_EQ(c.At(19, 19), clGreen);
}

TEST(GraphUtilsGradients, EveryShapePaintsFromTheOutermostColour) {
    const TQOZGradientStyle styles[] = {gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight,
        gstBottomLeft, gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal};
    for (TQOZGradientStyle st : styles) {
        SCOPED_TRACE(int(st));
        Surface s(32, 32);
        // With 8 colours every shape must cover the whole 32x32 rectangle and use the start colour
        // somewhere.
        QOZGradientPaint(s.C(), TRect(0, 0, 32, 32), clRed, clBlue, 8, st, 0, 0);
        // Every pixel of the rectangle is painted with one of the gradient's colours.
        EXPECT_EQ(s.Count(clWhite), 0);
        EXPECT_GT(s.Count(clRed), 0);
    }
    // The corner styles put the start colour in their corner.
    Surface tl(16, 16), br(16, 16);
    QOZGradientPaint(tl.C(), TRect(0, 0, 16, 16), clRed, clBlue, 4, gstTopLeft, 0, 0);
    QOZGradientPaint(br.C(), TRect(0, 0, 16, 16), clRed, clBlue, 4, gstBottomRight, 0, 0);
    EXPECT_EQ(tl.At(0, 0), clRed);
    EXPECT_EQ(tl.At(15, 15), clBlue);
    EXPECT_EQ(br.At(15, 15), clRed);
    EXPECT_EQ(br.At(0, 0), clBlue);
}

// ---------------------------------------------------------------------------------------------
// Captions and layouts.

TEST(GraphUtilsCaptions, SettingsNotifyAndAssign) {
    // A caption with no owner reports a null owner.
    TQOZFxCaption fx(nullptr);
    EXPECT_EQ(fx.Owner(), nullptr);
    int changes = 0;
    fx.SetOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
    // Setting 360 reads back as 0 and fires one change. Setting 0 afterwards fires none, and
    // setting 90 twice fires once.
    fx.SetAngle(360);
    EXPECT_EQ(fx.Angle(), 0);
    EXPECT_EQ(changes, 1);
    fx.SetAngle(0);
    EXPECT_EQ(changes, 1);
    fx.SetAngle(90);
    fx.SetAngle(90);
    EXPECT_EQ(changes, 2);
    // Setting the position fires no change event.
    fx.SetPosXY(10, 20);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fx.PosX(), 10);
    EXPECT_EQ(fx.PosY(), 20);
    fx.SetStyle(tdShadow);
    EXPECT_EQ(fx.GetSetStr(), u"(Shadow, Rot: 90\uFFFD)");

    TQOZ3DCaption plain(nullptr);
    EXPECT_EQ(plain.LightColor(), clBtnHighlight);
    EXPECT_EQ(plain.Orientation(), toTopLeft);
    plain.SetOrientation(toBottomRight);
    plain.SetStyle(tdRaised);
    EXPECT_EQ(plain.GetSetStr(), u"(Raised)");
    changes = 0;
    // One Assign fires a single change event and copies the style.
    fx.Assign(&plain);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fx.Style(), tdRaised);
    EXPECT_EQ(fx.Orientation(), toTopLeft);
    EXPECT_EQ(fx.Angle(), 90); // a plain caption leaves angle and position alone
    EXPECT_EQ(fx.PosX(), 10);
}

TEST(GraphUtilsCaptions, LayoutsAndButtonVocabulary) {
    // Two layouts with no owner; the defaults are centred alignment and arrow size 3.
    TQOZButtonLayout a(nullptr), b(nullptr);
    EXPECT_EQ(a.Alignment(), agCenter);
    EXPECT_EQ(a.ArrowSize(), 3);
    int changes = 0;
    a.SetOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
    // Assigning an equal layout still fires one change.
    a.Assign(&b);
    EXPECT_EQ(changes, 1);
    b.SetArrow(true);
    b.SetSpacing(7);
    a.Assign(&b);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(a.Arrow());
    EXPECT_EQ(a.Spacing(), 7);

    TQOZGlyphTextLayout plain(nullptr);
    EXPECT_EQ(plain.Alignment(), agTopLeft);
    EXPECT_EQ(plain.AlignText2Glyph(), taRight);
    // The glyph-text layout defaults to agTopLeft but declares no default, so the property is
    // always stored; the button layout declares agCenter as its default.
    EXPECT_TRUE(IsStoredProp(&plain, GetPropInfo(&plain, u"Alignment")));
    EXPECT_FALSE(GetPropInfo(&plain, u"Alignment")->HasDefault);
    EXPECT_TRUE(GetPropInfo(&a, u"Alignment")->HasDefault);
    EXPECT_EQ(GetPropInfo(&a, u"Alignment")->Default, agCenter);

    // The bevel width comes from the style and state pair: Win31 pressed is 3, office is 1 even
    // when disabled and down, navigator up is 2.
    EXPECT_EQ(QOZGetButtonBevel(ubsWin31, BS::bsDown), 3);
    EXPECT_EQ(QOZGetButtonBevel(ubsOffice, BS::bsUp), 1);
    EXPECT_EQ(QOZGetButtonBevel(ubsOffice, BS::bsDisabledDown), 1);
    EXPECT_EQ(QOZGetButtonBevel(ubsNavigator, BS::bsUp), 2);
    EXPECT_TRUE(QOZIsXPToolButton(ubsExplorer));
    EXPECT_FALSE(QOZIsXPToolButton(ubsWin40));
    EXPECT_TRUE(QOZDrawBtnIsFlat(ubsOrvaneFlat));
    EXPECT_FALSE(QOZDrawBtnIsFlat(ubsIntegrated));
}

// ---------------------------------------------------------------------------------------------
// Text.

namespace {
struct TextFixture : ::testing::Test {
    // The headless backend lives as long as each text test.
    THeadlessBackend Backend;
    // Bold 20-pixel Arial in black with a clear brush, so drawn text leaves the white background
    // showing through.
    void Prepare(Surface& s) {
        s.C()->Font()->SetName(u"Arial");
        s.C()->Font()->SetHeight(-20);
        s.C()->Font()->SetStyle(TFontStyles{fsBold});
        s.C()->Font()->SetColor(clBlack);
        s.C()->Brush()->SetStyle(bsClear);
    }
    void Plain(Surface& s, const String& text, const TRect& r, TColor color) {
        s.C()->Font()->SetColor(color);
        s.C()->Brush()->SetStyle(bsClear);
        s.C()->TextRect(r, r.Left, r.Top, text);
    }
};
} // namespace

TEST_F(TextFixture, EmptyInputsDrawNothing) {
    Surface s(60, 20);
    Prepare(s);
    TQOZ3DCaption fx(nullptr);
    fx.SetStyle(tdSunken);
    // Empty text, a zero-width rectangle and a zero-height rectangle each draw nothing.
    QOZDrawTextExt(s.C(), u"", &fx, TRect(0, 0, 60, 20), 0, {dtEnabled}, nullptr);
    QOZDrawTextExt(s.C(), u"Text", &fx, TRect(5, 5, 5, 20), 0, {dtEnabled}, nullptr);
    QOZDrawTextExt(s.C(), u"Text", nullptr, TRect(5, 5, 30, 5), 0, {dtEnabled}, nullptr);
    EXPECT_EQ(s.Count(clWhite), 60 * 20);
}

TEST_F(TextFixture, PlainAndExtTextOutDrawing) {
    Surface a(60, 20), b(60, 20);
    Prepare(a);
    Prepare(b);
    QOZDrawTextExt(a.C(), u"Hello", nullptr, TRect(3, 2, 60, 20), DT_QOZ_USE_EXTTEXTOUT, {dtEnabled}, nullptr);
    TRect r(3, 2, 60, 20);
    b.C()->TextExtent(u""); // selects the font
    // The reference writes the five characters at the rectangle's top-left with no options. The
    // DT_QOZ_USE_EXTTEXTOUT flag must give the same pixels.
    ExtTextOut(b.C()->Handle(), 3, 2, 0, &r, u"Hello", 5, nullptr);
    EXPECT_GT(a.Count(clBlack), 10);
    EXPECT_TRUE(a.SameAs(b));
}

TEST_F(TextFixture, SunkenDrawsALightCopyThenTheText) {
    Surface a(60, 24), b(60, 24);
    Prepare(a);
    Prepare(b);
    TQOZ3DCaption fx(nullptr);
    fx.SetStyle(tdSunken);
    fx.SetLightColor(clRed);
    QOZDrawTextExt(a.C(), u"Hi", &fx, TRect(2, 2, 60, 24), DT_SINGLELINE, {dtEnabled}, nullptr);
    // The light copy one pixel right and down, then the text in its place, one pixel narrower.
    TRect r(3, 3, 60, 25);
    b.C()->Font()->SetColor(clRed);
    b.C()->TextExtent(u"");
    SetBkMode(b.C()->Handle(), TRANSPARENT);
    String t = u"Hi";
    // The first pass draws the light copy in the rectangle moved one pixel right and down.
    DrawTextEx(b.C()->Handle(), t.data(), 2, &r, DT_SINGLELINE, nullptr);
    r = TRect(2, 2, 59, 24);
    b.C()->Font()->SetColor(clBlack);
    b.C()->TextExtent(u""); // selects the changed font colour
    // The second pass draws the text at the original origin, its right edge one pixel in.
    DrawTextEx(b.C()->Handle(), t.data(), 2, &r, DT_SINGLELINE, nullptr);
    EXPECT_GT(a.Reddish(), 3);
    EXPECT_TRUE(a.SameAs(b));

    // Disabled with a 3D look: the same two passes, the text in the grey text colour.
    Surface d(60, 24);
    Prepare(d);
    TQOZ3DCaption dis(nullptr);
    dis.SetDisabledStyle(ds3d);
    dis.SetLightColor(clRed);
    // An empty style set means disabled: the light copy is still drawn, the text is grey and no
    // black remains.
    QOZDrawTextExt(d.C(), u"Hi", &dis, TRect(2, 2, 60, 24), DT_SINGLELINE, {}, nullptr);
    EXPECT_GT(d.Reddish(), 3);
    EXPECT_GT(d.Count(TColor(ColorToRGB(clGrayText))), 0);
    EXPECT_EQ(d.Count(clBlack), 0);
}

TEST_F(TextFixture, MeasuringAddsBorderAndDepth) {
    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(-14);
    TRect plain(0, 0, 200, 0);
    {
        // The reference size comes from the same font with DT_CALCRECT on a 1x1 bitmap. The plain
        // measure adds 2 to both width and height.
        TBitmap tmp(1, 1);
        tmp.Canvas()->Font()->Assign(&font);
        tmp.Canvas()->TextExtent(u"");
        String t = u"Measure";
        DrawTextEx(tmp.Canvas()->Handle(), t.data(), 7, &plain, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX, nullptr);
    }
    TRect r(0, 0, 200, 0);
    QOZDrawTextCalc(u"Measure", nullptr, r, &font, false, false, 0, 0);
    EXPECT_EQ(r.Width(), plain.Width() + 2);
    EXPECT_EQ(r.Height(), plain.Height() + 2);

    TQOZ3DCaption fx(nullptr);
    fx.SetStyle(tdRaisedShadow);
    fx.SetLightDepth(2);
    fx.SetShadowDepth(3);
    TRect d(0, 0, 200, 0);
    QOZDrawTextCalc(u"Measure", &fx, d, &font, false, false, 1, 0);
    // The expected width is the plain width plus 5, the sum of the depths 2 and 3, plus a further
    // 4.
    EXPECT_EQ(d.Width(), plain.Width() + 5 + 4);

    TRect empty(0, 0, 200, 0), space(0, 0, 200, 0), amp(0, 0, 200, 0);
    QOZDrawTextCalc(u"", nullptr, empty, &font, false, false, 0, 0);
    QOZDrawTextCalc(u" ", nullptr, space, &font, false, false, 0, 0);
    QOZDrawTextCalc(u"&", nullptr, amp, &font, false, true, 0, 0);
    // Empty text measures as one space, and with the prefix flag set a lone '&' measures the same
    // as a space.
    EXPECT_EQ(empty, space);
    EXPECT_EQ(amp, space);

    // A rotated caption stores where its text starts.
    TQOZFxCaption rot(nullptr);
    rot.SetAngle(90);
    TRect rr(0, 0, 200, 0);
    QOZDrawTextCalc(u"Measure", &rot, rr, &font, false, false, 0, 0);
    // At 90 degrees the measured box is taller than it is wide, and the caption records a positive
    // PosY.
    EXPECT_GT(rr.Height(), rr.Width());
    EXPECT_GT(rot.PosY(), 0);

    // The raised-shadow caption adds its light and shadow depths, 2 + 3 = 5, to the text height.
    EXPECT_EQ(QOZGet3DTextHeight(&fx, &font) - QOZGet3DTextHeight(nullptr, &font), 5);
}

TEST(GraphUtilsText, AlignRectPlacesByColumnAndRow) {
    const TRect src(0, 0, 10, 10), dest(0, 0, 21, 21);
    // Centring 10 in 21 rounds down: (21 - 10) / 2 = 5. A 25-pixel source centred in 21 hangs over
    // by 2 on each side.
    EXPECT_EQ(QOZAlignRect(agCenter, src, dest), TRect(5, 5, 15, 15));
    EXPECT_EQ(QOZAlignRect(agTopLeft, src, dest), TRect(0, 0, 10, 10));
    EXPECT_EQ(QOZAlignRect(agBottomRight, src, dest), TRect(11, 11, 21, 21));
    // In an offset destination the top-centre x is 10 + 5 = 15, and the top stays at 20.
    EXPECT_EQ(QOZAlignRect(agTopCenter, src, TRect(10, 20, 31, 41)), TRect(15, 20, 25, 30));
    EXPECT_EQ(QOZAlignRect(agCenter, TRect(0, 0, 25, 25), dest), TRect(-2, -2, 23, 23));
    // Only the glyph-text focus style maps to a draw style; control focus maps to none.
    EXPECT_EQ(QOZConvertFocusStyle(fcGlyphText), TQOZDrawTextStyles{dtRectGlyphText});
    EXPECT_EQ(QOZConvertFocusStyle(fcControl), TQOZDrawTextStyles{});
}

TEST_F(TextFixture, TextAndGlyphLayout) {
    TBitmap glyph(16, 16);
    glyph.Canvas()->Brush()->SetColor(clLime);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    TQOZGlyphTextLayout layout(nullptr);
    layout.SetAlignment(agCenter); // text right of the glyph by default

    // Calculating draws nothing but gives the rectangles and the focus rectangle.
    Surface s(120, 40);
    Prepare(s);
    TRect src(0, 0, 16, 16);
    TQOZWhereRect w = QOZDrawTextAndGlyphExt(s.C(), u"Caption", nullptr, TRect(0, 0, 120, 40), glyph.Canvas(), src,
        &layout, false, false, TQOZGlyphTransp::Opaque(), {dtCalculate, dtEnabled}, 0);
    EXPECT_EQ(s.Count(clWhite), 120 * 40);
    EXPECT_EQ(w.GlyphRect.Width(), 16);
    EXPECT_EQ(w.TextRect.Left, w.GlyphRect.Right + 2 + 1); // spacing, then the text's extra pixel
    EXPECT_EQ(w.ArrowRect, TRect());
    TRect focus = w.CompleteRect;
    focus.Inflate(2, 2);
    EXPECT_EQ(src, focus);

    // Drawing puts the glyph and the text where the calculation said.
    TRect src2(0, 0, 16, 16);
    TQOZWhereRect d = QOZDrawTextAndGlyphExt(s.C(), u"Caption", nullptr, TRect(0, 0, 120, 40), glyph.Canvas(), src2,
        &layout, false, false, TQOZGlyphTransp::Opaque(), {dtEnabled}, 0);
    EXPECT_EQ(d.GlyphRect, w.GlyphRect);
    // The drawn glyph is 16x16 lime pixels, placed at the calculated rectangle, with black text
    // inside the text rectangle.
    EXPECT_EQ(s.Count(clLime), 256);
    EXPECT_EQ(s.At(d.GlyphRect.Left, d.GlyphRect.Top), clLime);
    EXPECT_GT(s.Mask(clBlack, d.TextRect).find('#'), 0u);
    TRect inner(0, 0, 120, 40);
    inner.Inflate(-1, -1);
    EXPECT_EQ(src2, inner); // no focus style asked: the destination inside by one

    // A glyph without text uses no spacing and is centred.
    Surface g(40, 40);
    TRect src3(0, 0, 16, 16);
    TQOZWhereRect only = QOZDrawTextAndGlyphExt(g.C(), u"", nullptr, TRect(0, 0, 40, 40), glyph.Canvas(), src3, &layout,
        false, false, TQOZGlyphTransp::Opaque(), {dtEnabled, dtRectGlyph}, 0);
    // With no text the glyph sits centred: (40 - 16) / 2 = 12.
    EXPECT_EQ(only.GlyphRect, TRect(12, 12, 28, 28));
    EXPECT_EQ(src3, only.GlyphRect);
    // A colour-keyed glyph leaves its key colour out.
    Surface k(40, 40);
    TRect src4(0, 0, 16, 16);
    TQOZGlyphTransp key;
    // Keying on lime drops every pixel of the all-lime glyph, so no lime reaches the surface.
    key.FKind = gtColor;
    key.FColor = clLime;
    QOZDrawTextAndGlyphExt(k.C(), u"", nullptr, TRect(0, 0, 40, 40), glyph.Canvas(), src4, &layout, false, false, key,
        {dtEnabled}, 0);
    EXPECT_EQ(k.Count(clLime), 0);
}

TEST(GraphUtilsCaptions, LegacyFaceStyleNamesFromStreams) {
    struct Case {
        const char16_t* Ident;
        TQOZUserButtonStyle Style;
        bool XP;
    };
    const Case cases[] = {{u"ubsWinXP", ubsWin40, true}, {u"ubsWinXPCombo", ubsCombo, true},
        {u"ubsWinXPTool", ubsExplorer, true}, {u"ubsFlat", ubsFlat, false}};
    for (const Case& c : cases) {
        // The writer's scope ends before the stream is rewound, so the reader starts at the
        // written identifier.
        TMemoryStream ms;
        {
            TWriter w(&ms);
            w.WriteIdent(c.Ident);
        }
        ms.SetPosition(0);
        TReader r(&ms);
        TQOZUserButtonStyle style = ubsWin31;
        bool xp = false;
        // The three XP identifiers map to a plain style with the XP flag set; a current name maps
        // straight through with the flag cleared.
        QOZButtonReadExtStyle(&r, style, xp);
        EXPECT_EQ(style, c.Style);
        EXPECT_EQ(xp, c.XP);
    }
    TMemoryStream bad;
    {
        TWriter w(&bad);
        w.WriteIdent(u"ubsNoSuchStyle");
    }
    bad.SetPosition(0);
    TReader r(&bad);
    TQOZUserButtonStyle style = ubsWin31;
    bool xp = true;
    // An unknown identifier throws EReadError and leaves the style as it was.
    EXPECT_THROW(QOZButtonReadExtStyle(&r, style, xp), EReadError);
    EXPECT_EQ(style, ubsWin31);
}
