// Pixel rules of the aliased drawing calls, regions, clipping and coordinate mapping.

#include <gtest/gtest.h>

#include "GdiTestUtil.h"
#include "win/GdiSurface.h"

namespace {
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = 0xFFFFFF, kBlack = 0;

// The brush rectangle {1, 1, 4, 3} paints columns 1 to 3 and rows 1 to 2, so it is 3 by 2 pixels.
// In each expected mask string, '|' separates rows and '#' marks a pixel equal to the colour asked
// for.
TEST(GdiDraw, FillRectExcludesRightAndBottom) {
    TGdiCanvas c(6, 5);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{1, 1, 4, 3};
    EXPECT_TRUE(FillRect(c.DC, &r, b));
    EXPECT_EQ(c.Mask(kRed), "......|.###..|.###..|......|......");
    // A system colour index + 1 stands for its brush.
    RECT all{0, 0, 6, 5};
    FillRect(c.DC, &all, reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNFACE));
    DeleteObject(b);
}

// The start point is always drawn and the end point never is. So 1,1 -> 5,1 and its reverse 4,1 ->
// 0,1 both paint x = 1..4, and a zero-length line paints nothing.
TEST(GdiDraw, LineToLeavesOutTheLastPixel) {
    struct TCase {
        int x0, y0, x1, y1;
        const char* mask;
    } cases[] = {
        {1, 1, 5, 1, "......|.####.|......|......|......|......"},
        {4, 1, 0, 1, "......|.####.|......|......|......|......"},
        {1, 0, 1, 4, ".#....|.#....|.#....|.#....|......|......"},
        {0, 0, 4, 4, "#.....|.#....|..#...|...#..|......|......"},
        {2, 2, 2, 2, "......|......|......|......|......|......"},
    };
    // Each case gets a fresh canvas and its own pen, so one case's pixels or current position
    // cannot affect the next.
    for (const auto& k : cases) {
        TGdiCanvas c(6, 6);
        HPEN p = CreatePen(PS_SOLID, 1, kBlack);
        HGDIOBJ old = SelectObject(c.DC, p);
        MoveToEx(c.DC, k.x0, k.y0, nullptr);
        LineTo(c.DC, k.x1, k.y1);
        EXPECT_EQ(c.Mask(kBlack), k.mask) << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
        POINT cur;
        GetCurrentPositionEx(c.DC, &cur);
        // The current position moves to the end point even though that pixel was left unpainted.
        EXPECT_EQ(cur, TPoint(k.x1, k.y1));
        SelectObject(c.DC, old);
        DeleteObject(p);
    }
}

// A white pen XORed over black turns a pixel back to black if it is drawn twice. Every corner
// reads '#', which shows that each shared vertex is drawn exactly once. The closing point equals
// the start, and as an end point it is not drawn again.
TEST(GdiDraw, PolylineDrawsSharedCornersOnceUnderXor) {
    TGdiCanvas c(6, 6, kBlack);
    HPEN p = CreatePen(PS_SOLID, 1, kWhite);
    SelectObject(c.DC, p);
    SetROP2(c.DC, R2_XORPEN);
    POINT pts[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}};
    Polyline(c.DC, pts, 5);
    EXPECT_EQ(c.Mask(kWhite), "......|.####.|.#..#.|.#..#.|.####.|......");
    SelectObject(c.DC, GetStockObject(BLACK_PEN));
    DeleteObject(p);
}

// The pen outlines columns 1..5 and rows 1..4 of the box (1, 1, 6, 5). The brush fills only the
// interior, columns 2..4 and rows 2..3.
TEST(GdiDraw, RectangleOutlineAndFill) {
    TGdiCanvas c(7, 6);
    HBRUSH b = CreateSolidBrush(kRed);
    SelectObject(c.DC, b);
    Rectangle(c.DC, 1, 1, 6, 5);
    EXPECT_EQ(c.Mask(kBlack), ".......|.#####.|.#...#.|.#...#.|.#####.|.......");
    EXPECT_EQ(c.Mask(kRed), ".......|.......|..###..|..###..|.......|.......");
    // Without a pen the fill is one pixel smaller on the right and bottom.
    c.Fill(kWhite);
    // With NULL_PEN the fill covers columns 1..4 and rows 1..3, one pixel short of the pen
    // outline's right and bottom edges.
    SelectObject(c.DC, GetStockObject(NULL_PEN));
    Rectangle(c.DC, 1, 1, 6, 5);
    EXPECT_EQ(c.Mask(kRed), ".......|.####..|.####..|.####..|.......|.......");
    SelectObject(c.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

// A width of 3 centred on y = 3 covers rows 2 to 4. The loop checks only x = 3..8, so the end
// pixels at 2 and 9, where the cap shape varies, are never asserted.
TEST(GdiDraw, WidePenAndStyledPen) {
    TGdiCanvas c(12, 8);
    HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(c.DC, wide);
    MoveToEx(c.DC, 2, 3, nullptr);
    LineTo(c.DC, 9, 3);
    // Three rows thick, centred on the line.
    for (int x = 3; x < 9; ++x) {
        EXPECT_EQ(c.At(x, 2), kBlack);
        EXPECT_EQ(c.At(x, 3), kBlack);
        EXPECT_EQ(c.At(x, 4), kBlack);
        EXPECT_EQ(c.At(x, 1), kWhite);
        EXPECT_EQ(c.At(x, 5), kWhite);
    }
    SelectObject(c.DC, GetStockObject(BLACK_PEN));
    DeleteObject(wide);

    // PS_DOT over 12 pixels gives runs of three on and three off. TRANSPARENT leaves the gaps
    // white. OPAQUE fills exactly those gaps with the background colour, so the red mask is the
    // complement of the black one.
    TGdiCanvas d(12, 3);
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    SelectObject(d.DC, dot);
    SetBkMode(d.DC, TRANSPARENT);
    MoveToEx(d.DC, 0, 1, nullptr);
    LineTo(d.DC, 12, 1);
    // The rectangle arguments restrict the mask to row 1, all 12 columns.
    EXPECT_EQ(d.Mask(kBlack, 0, 1, 12, 2), "###...###...");
    SetBkMode(d.DC, OPAQUE);
    SetBkColor(d.DC, kRed);
    MoveToEx(d.DC, 0, 1, nullptr);
    LineTo(d.DC, 12, 1);
    EXPECT_EQ(d.Mask(kRed, 0, 1, 12, 2), "...###...###");
    SelectObject(d.DC, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
}

// Expected values as COLORREF: XOR gives 0x00FF0F ^ 0x0000FF = 0x00FFF0. R2_NOT ignores the pen:
// ~0x00FF00 = 0xFF00FF. NOTXOR gives ~0x00FFF0 = 0xFF000F. MASK (AND) gives 0x00000F, and MERGE
// (OR) gives 0x00FFFF.
TEST(GdiDraw, BinaryRasterOperations) {
    struct TCase {
        int rop;
        COLORREF dst, pen, expect;
    } cases[] = {
        {R2_COPYPEN, 0x00FF00, 0x0000FF, 0x0000FF},
        {R2_XORPEN, 0x00FF0F, 0x0000FF, 0x00FFF0},
        {R2_NOT, 0x00FF00, 0x0000FF, 0xFF00FF},
        {R2_NOTXORPEN, 0x00FF0F, 0x0000FF, 0xFF000F},
        {R2_MASKPEN, 0x00FF0F, 0x0000FF, 0x00000F},
        {R2_MERGEPEN, 0x00FF00, 0x0000FF, 0x00FFFF},
    };
    for (const auto& k : cases) {
        TGdiCanvas c(3, 1, k.dst);
        HPEN p = CreatePen(PS_SOLID, 1, k.pen);
        SelectObject(c.DC, p);
        SetROP2(c.DC, k.rop);
        MoveToEx(c.DC, 0, 0, nullptr);
        LineTo(c.DC, 2, 0);
        EXPECT_EQ(c.At(0, 0), k.expect) << "rop2 " << k.rop;
        // Pixel 2 is the line's end point, so it must keep the destination colour whatever the
        // raster operation.
        EXPECT_EQ(c.At(2, 0), k.dst);
        SelectObject(c.DC, GetStockObject(BLACK_PEN));
        DeleteObject(p);
    }
}

// Every pixel is checked three ways: it lies inside the box 1..10 by 1..8; it matches its mirror
// across x = 5.5 (11 - x); and it matches its mirror across y = 4.5 (9 - y).
TEST(GdiDraw, EllipseIsSymmetricAndInsideItsBox) {
    TGdiCanvas c(12, 10);
    SelectObject(c.DC, GetStockObject(BLACK_BRUSH));
    Ellipse(c.DC, 1, 1, 11, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            bool in = c.At(x, y) == kBlack;
            if (x < 1 || x >= 11 || y < 1 || y >= 9) {
                EXPECT_FALSE(in) << x << "," << y;
            }
            EXPECT_EQ(in, c.At(11 - x, y) == kBlack) << x << "," << y;
            EXPECT_EQ(in, c.At(x, 9 - y) == kBlack) << x << "," << y;
        }
    // (6, 1) lies on the top edge and (1, 5) on the left edge; the corner (1, 1) lies outside the
    // curve.
    EXPECT_EQ(c.At(6, 1), kBlack);
    EXPECT_EQ(c.At(1, 5), kBlack);
    EXPECT_EQ(c.At(1, 1), kWhite);
}

// 15 black pixels fits one full hatch row plus one full hatch column that share a pixel: 8 + 8 -
// 1. In OPAQUE mode the remaining 49 pixels take the background colour.
TEST(GdiDraw, HatchBrushHonoursBackgroundMode) {
    TGdiCanvas c(8, 8, kRed);
    HBRUSH h = CreateHatchBrush(HS_CROSS, kBlack);
    RECT r{0, 0, 8, 8};
    SetBkMode(c.DC, TRANSPARENT);
    FillRect(c.DC, &r, h);
    int black = c.Count(kBlack);
    EXPECT_EQ(black, 15);
    EXPECT_EQ(c.Count(kRed), 64 - 15);
    SetBkMode(c.DC, OPAQUE);
    SetBkColor(c.DC, kBlue);
    FillRect(c.DC, &r, h);
    EXPECT_EQ(c.Count(kBlue), 64 - 15);
    DeleteObject(h);
}

// Bit 1 maps to the background colour (blue) and bit 0 to the text colour (red). Row 0 is 1 0 and
// row 1 is 0 1, repeated across the 4 pixel width.
TEST(GdiDraw, PatternBrushFromMonochromeBitmapUsesTextAndBackgroundColours) {
    const BYTE bits[4] = {0x80, 0, 0x40, 0}; // rows padded to 16 bits: 1 0 / 0 1
    HBITMAP pat = CreateBitmap(2, 2, 1, 1, bits);
    HBRUSH b = CreatePatternBrush(pat);
    DeleteObject(pat); // the brush keeps its own copy
    TGdiCanvas c(4, 2);
    SetTextColor(c.DC, kRed);
    SetBkColor(c.DC, kBlue);
    RECT r{0, 0, 4, 2};
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.Mask(kBlue), "#.#.|.#.#");
    EXPECT_EQ(c.Mask(kRed), ".#.#|#.#.");
    // The brush origin shifts the pattern.
    SetBrushOrgEx(c.DC, 1, 0, nullptr);
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.Mask(kBlue), ".#.#|#.#.");
    DeleteObject(b);
}

// FillPath fills without stroking. The path rectangle (2, 2, 8, 6) gives exactly 6 * 4 red pixels
// and no black outline.
TEST(GdiDraw, PathsFillAndStroke) {
    TGdiCanvas c(12, 12);
    HBRUSH b = CreateSolidBrush(kRed);
    SelectObject(c.DC, b);
    BeginPath(c.DC);
    Rectangle(c.DC, 2, 2, 8, 6);
    EndPath(c.DC);
    EXPECT_TRUE(FillPath(c.DC));
    EXPECT_EQ(c.Count(kRed), 6 * 4);
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_FALSE(FillPath(c.DC)); // the path is used up
    c.Fill(kWhite);
    BeginPath(c.DC);
    Ellipse(c.DC, 0, 0, 12, 12);
    EndPath(c.DC);
    HRGN r = PathToRegion(c.DC);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 6, 6));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    DeleteObject(r);
    // The stroked path keeps the line rule: x = 1..9 are drawn and the end pixel at 10 is left
    // out.
    BeginPath(c.DC);
    MoveToEx(c.DC, 1, 10, nullptr);
    LineTo(c.DC, 10, 10);
    EndPath(c.DC);
    EXPECT_TRUE(StrokePath(c.DC));
    EXPECT_EQ(c.Mask(kBlack, 0, 10, 12, 11), ".#########..");
    SelectObject(c.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

// A 1 by 1 frame traces the edge of 1..6 by 1..4. A width of 2 paints columns 1-2 and 5-6 on the
// inner rows.
TEST(GdiDraw, RegionPaintingAndInversion) {
    TGdiCanvas c(8, 6);
    HBRUSH b = CreateSolidBrush(kRed);
    HRGN l = CreateRectRgn(1, 1, 7, 5);
    EXPECT_TRUE(FrameRgn(c.DC, l, b, 1, 1));
    EXPECT_EQ(c.Mask(kRed), "........|.######.|.#....#.|.#....#.|.######.|........");
    c.Fill(kWhite);
    EXPECT_TRUE(FrameRgn(c.DC, l, b, 2, 1));
    EXPECT_EQ(c.Mask(kRed, 0, 2, 8, 3), ".##..##.");
    c.Fill(kWhite);
    // Viewport origin x = 1 moves the region 1..6 to device columns 2..7.
    SetViewportOrgEx(c.DC, 1, 0, nullptr); // regions follow the origin
    FillRgn(c.DC, l, b);
    EXPECT_EQ(c.Mask(kRed, 0, 1, 8, 2), "..######");
    SetViewportOrgEx(c.DC, 0, 0, nullptr);
    RECT r{0, 0, 4, 1};
    // Row 0 is still white after the region fill, so inverting columns 0..3 turns them black.
    EXPECT_TRUE(InvertRect(c.DC, &r));
    EXPECT_EQ(c.Mask(kBlack, 0, 0, 8, 1), "####....");
    DeleteObject(l);
    DeleteObject(b);
}

TEST(GdiDraw, FocusRectIsDottedAndUndoesItself) {
    TGdiCanvas c(8, 6);
    RECT r{1, 1, 7, 5};
    // Pixels alternate along the edge. The second call restores all 8 * 6 = 48 white pixels, so
    // drawing the focus rectangle twice cancels out.
    DrawFocusRect(c.DC, &r);
    EXPECT_EQ(c.At(1, 1), kBlack);
    EXPECT_EQ(c.At(2, 1), kWhite);
    EXPECT_EQ(c.At(3, 1), kBlack);
    EXPECT_EQ(c.At(3, 3), kWhite);
    EXPECT_GT(c.Count(kBlack), 6);
    DrawFocusRect(c.DC, &r);
    EXPECT_EQ(c.Count(kWhite), 48);
}

// Region a covers 0..9 and b covers 5..14. The probe (2, 2) lies only in a, (7, 7) in both, and
// (12, 12) only in b. So AND gives 2, OR gives 7, XOR gives 1 + 4, DIFF gives 1, and COPY (a)
// gives 1 + 2.
TEST(GdiRegion, CombineResultsAndQueries) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    struct TCase {
        int mode, result;
        RECT box;
        int inside; // points (2,2) (7,7) (12,12) as bits 1 2 4
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 2},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 7},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 5},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 1},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, 3},
    };
    for (const auto& k : cases) {
        // The region d is reused as the destination each time, and every CombineRgn replaces its
        // contents.
        EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.result) << k.mode;
        RECT box;
        GetRgnBox(d, &box);
        EXPECT_EQ(box, k.box) << k.mode;
        // PtInRegion is summed as 0 or 1, so the total is the bit mask described at inside.
        EXPECT_EQ(PtInRegion(d, 2, 2) + 2 * PtInRegion(d, 7, 7) + 4 * PtInRegion(d, 12, 12), k.inside) << k.mode;
    }
    HRGN far = CreateRectRgn(20, 20, 30, 30);
    EXPECT_EQ(CombineRgn(d, a, far, RGN_AND), NULLREGION);
    // Union of touching rectangles is one rectangle again.
    HRGN l = CreateRectRgn(0, 0, 5, 10), r = CreateRectRgn(5, 0, 10, 10);
    // l and r meet at x = 5, and their union equals a exactly.
    EXPECT_EQ(CombineRgn(d, l, r, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d, a));
    // d moves to 3..12 by 4..13. probe overlaps it at (12, 13). miss starts on the exclusive right
    // and bottom edges, so it does not overlap.
    EXPECT_EQ(OffsetRgn(d, 3, 4), SIMPLEREGION);
    RECT probe{12, 13, 14, 15}, miss{13, 14, 20, 20};
    EXPECT_TRUE(RectInRegion(d, &probe));
    EXPECT_FALSE(RectInRegion(d, &miss));
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
    // Region data round trip.
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(x, a, b, RGN_XOR);
    // A zero size with a null buffer returns the byte count needed, which the next call then fills
    // exactly.
    DWORD size = GetRegionData(x, 0, nullptr);
    std::vector<char> data(size);
    EXPECT_EQ(GetRegionData(x, size, reinterpret_cast<RGNDATA*>(data.data())), size);
    HRGN y = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
    EXPECT_TRUE(EqualRgn(x, y));
    // A buffer one byte short of the reported size is rejected.
    EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, reinterpret_cast<RGNDATA*>(data.data())), nullptr);
    DeleteObject(x);
    DeleteObject(y);
    for (HRGN h : {a, b, d, far, l, r}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(PtInRegion(a, 1, 1)); // stale handle answers nothing
}

TEST(GdiRegion, PolygonFillModesAndShapes) {
    // A five-pointed star: its centre is inside for WINDING only.
    POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), win = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(win, 50, 50));
    EXPECT_TRUE(PtInRegion(alt, 50, 10));
    // A square polygon covers the same pixels as the rectangle region.
    POINT sq[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    // A polygon region, like a rectangle region, excludes its right and bottom edges, so the two
    // regions compare equal.
    HRGN p = CreatePolygonRgn(sq, 4, ALTERNATE), q = CreateRectRgn(2, 2, 8, 6);
    EXPECT_TRUE(EqualRgn(p, q));
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    RECT box;
    EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
    EXPECT_EQ(box, TRect(0, 0, 20, 10));
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    // The 6 by 6 corner rounding cuts off (0, 0). Points further along the top edge (3, 0) and
    // left edge (0, 10) stay inside.
    HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 6, 6);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 3, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    for (HRGN h : {alt, win, p, q, e, rr}) DeleteObject(h);
}

TEST(GdiClip, ClipRegionsLimitDrawing) {
    TGdiCanvas c(10, 4);
    HBRUSH b = CreateSolidBrush(kRed);
    RECT all{0, 0, 10, 4};
    HRGN r = CreateRectRgn(2, 0, 8, 4);
    // The clip starts as columns 2..7. Excluding 4..5 by 1..2 makes a hole, and intersecting with
    // rows 0..2 drops row 3, which gives the mask that follows.
    EXPECT_EQ(SelectClipRgn(c.DC, r), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c.DC, 4, 1, 6, 3), COMPLEXREGION);
    EXPECT_EQ(IntersectClipRect(c.DC, 0, 0, 10, 3), COMPLEXREGION);
    FillRect(c.DC, &all, b);
    EXPECT_EQ(c.Mask(kRed), "..######..|..##..##..|..##..##..|..........");
    RECT box;
    EXPECT_EQ(GetClipBox(c.DC, &box), COMPLEXREGION);
    EXPECT_EQ(box, TRect(2, 0, 8, 3));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 while a clip region is set and 0 after it is cleared. (5, 2) lies in
    // the excluded hole.
    EXPECT_EQ(GetClipRgn(c.DC, got), 1);
    EXPECT_FALSE(PtInRegion(got, 5, 2));
    SelectClipRgn(c.DC, nullptr);
    EXPECT_EQ(GetClipRgn(c.DC, got), 0);
    EXPECT_EQ(GetClipBox(c.DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, TRect(0, 0, 10, 4));
    // The selected region is copied: changing it later changes nothing.
    SelectClipRgn(c.DC, r);
    OffsetRgn(r, 100, 0);
    c.Fill(kWhite);
    FillRect(c.DC, &all, b);
    // The DC holds its own copy of the region, so moving r by 100 leaves (3, 0) inside the clip.
    EXPECT_EQ(c.At(3, 0), kRed);
    for (HGDIOBJ h : {HGDIOBJ(b), HGDIOBJ(r), HGDIOBJ(got)}) DeleteObject(h);
}

TEST(GdiClip, ClipIsInDeviceUnitsAndOriginsMoveDrawing) {
    TGdiCanvas c(10, 6);
    HBRUSH b = CreateSolidBrush(kBlue);
    // Device = logical - window origin + viewport origin. Here the logical rectangle 0..1 lands on
    // device 3..4 by 2..3.
    SetViewportOrgEx(c.DC, 3, 2, nullptr);
    RECT r{0, 0, 2, 2};
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.Mask(kBlue), "..........|..........|...##.....|...##.....|..........|..........");
    // With window origin (1, 1) the same rectangle maps to device (2, 1)-(3, 2), so (4, 3) stays
    // white.
    SetWindowOrgEx(c.DC, 1, 1, nullptr);
    c.Fill(kWhite);
    FillRect(c.DC, &r, b);
    EXPECT_EQ(c.At(2, 1), kBlue);
    EXPECT_EQ(c.At(4, 3), kWhite);
    POINT p;
    GetViewportOrgEx(c.DC, &p);
    EXPECT_EQ(p, TPoint(3, 2));
    // The offset adds to the current origin: (3, 2) + (1, 1) = (4, 3). p gets the previous origin,
    // which the next Get call then overwrites.
    OffsetViewportOrgEx(c.DC, 1, 1, &p);
    GetViewportOrgEx(c.DC, &p);
    EXPECT_EQ(p, TPoint(4, 3));
    // IntersectClipRect takes logical coordinates; the clip stays put when the origin moves.
    SetViewportOrgEx(c.DC, 0, 0, nullptr);
    SetWindowOrgEx(c.DC, 0, 0, nullptr);
    // With both origins at zero the clip is fixed at device 0..1 by 0..1. Moving the viewport
    // afterwards shifts drawing but not the clip, so only those 4 pixels turn blue.
    IntersectClipRect(c.DC, 0, 0, 2, 2);
    SetViewportOrgEx(c.DC, 5, 0, nullptr);
    c.Fill(kWhite);
    RECT big{-10, -10, 10, 10};
    FillRect(c.DC, &big, b);
    EXPECT_EQ(c.Count(kBlue), 4);
    EXPECT_EQ(c.At(0, 0), kBlue);
    // Anisotropic mapping scales.
    SelectClipRgn(c.DC, nullptr);
    SetViewportOrgEx(c.DC, 0, 0, nullptr);
    SetMapMode(c.DC, MM_ANISOTROPIC);
    SetWindowExtEx(c.DC, 1, 1, nullptr);
    // A 1:2 extent ratio maps logical (1, 1)-(2, 2) to device (2, 2)-(4, 4), a 2 by 2 block.
    SetViewportExtEx(c.DC, 2, 2, nullptr);
    c.Fill(kWhite);
    RECT one{1, 1, 2, 2};
    FillRect(c.DC, &one, b);
    EXPECT_EQ(c.Mask(kBlue, 0, 0, 5, 5), ".....|.....|..##.|..##.|.....");
    DeleteObject(b);
}

TEST(GdiClip, SaveDCRestoresStateAndClip) {
    TGdiCanvas c(4, 4);
    HPEN p = CreatePen(PS_SOLID, 1, kRed);
    int s1 = SaveDC(c.DC);
    SelectObject(c.DC, p);
    SetTextColor(c.DC, kBlue);
    IntersectClipRect(c.DC, 0, 0, 1, 1);
    int s2 = SaveDC(c.DC);
    EXPECT_EQ(s2, s1 + 1);
    SetViewportOrgEx(c.DC, 2, 2, nullptr);
    // RestoreDC(-1) returns to the state saved at s2: the origin is back at 0, 0, but the red pen
    // is still selected.
    EXPECT_TRUE(RestoreDC(c.DC, -1));
    POINT org;
    GetViewportOrgEx(c.DC, &org);
    EXPECT_EQ(org, TPoint(0, 0));
    EXPECT_EQ(GetCurrentObject(c.DC, OBJ_PEN), HGDIOBJ(p));
    // Restoring to s1 undoes the pen, text colour and clip set after it. It also discards s1 and
    // every later save, so the later RestoreDC(1) has nothing left to restore.
    EXPECT_TRUE(RestoreDC(c.DC, s1));
    EXPECT_EQ(GetTextColor(c.DC), kBlack);
    EXPECT_NE(GetCurrentObject(c.DC, OBJ_PEN), HGDIOBJ(p));
    RECT box;
    EXPECT_EQ(GetClipBox(c.DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, TRect(0, 0, 4, 4));
    EXPECT_FALSE(RestoreDC(c.DC, 1)); // nothing saved any more
    DeleteObject(p);
}

TEST(GdiObjects, DeletingSelectedObjects) {
    TGdiCanvas c(4, 4);
    HPEN p = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(c.DC, p);
    // The pen is released when the DC lets go of it; its handle is dead at once.
    EXPECT_TRUE(DeleteObject(p));
    EXPECT_EQ(GetObjectType(p), 0u);
    MoveToEx(c.DC, 0, 0, nullptr);
    LineTo(c.DC, 2, 0);
    // The deleted pen still draws red because the DC holds it until the stock pen replaces it.
    EXPECT_EQ(c.At(0, 0), kRed);
    SelectObject(c.DC, GetStockObject(BLACK_PEN));
    // A selected bitmap cannot be deleted nor selected into a second DC.
    EXPECT_FALSE(DeleteObject(c.Bmp));
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, c.Bmp), nullptr);
    DeleteDC(other);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects survive
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
    // A null handle makes DeleteObject fail.
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(GdiSurfaceDC, OriginAndVisibleClip) {
    TGdiSurface* s = GdiCreateSurface(20, 10);
    ASSERT_NE(GdiSurfaceBits(s), nullptr);
    // A stride of 80 for 20 pixels means 4 bytes per pixel. Pixels read as 0x00RRGGBB, so red is
    // 0xFF0000, unlike a COLORREF.
    EXPECT_EQ(GdiSurfaceStride(s), 80);
    EXPECT_EQ(GdiSurfaceBits(s)[0], 0xFFFFFFu);
    HRGN vis = CreateRectRgn(5, 2, 15, 8);
    // The DC origin (5, 2) and the visible region are given in surface coordinates. The oversized
    // fill reaches only 5..14 by 2..7.
    HDC dc = GdiCreateSurfaceDC(s, TPoint(5, 2), vis);
    DeleteObject(vis); // the DC keeps a copy
    HBRUSH b = CreateSolidBrush(kRed);
    RECT r{-5, -5, 100, 100};
    FillRect(dc, &r, b);
    // The row index uses 20 pixels per row, which is the stride 80 divided by 4.
    auto px = [&](int x, int y) { return GdiSurfaceBits(s)[y * 20 + x]; };
    EXPECT_EQ(px(5, 2), 0xFF0000u);
    EXPECT_EQ(px(14, 7), 0xFF0000u);
    EXPECT_EQ(px(4, 2), 0xFFFFFFu);
    EXPECT_EQ(px(15, 7), 0xFFFFFFu);
    // The DC's own clip is in its coordinates and intersected with the visible region.
    HRGN clip = CreateRectRgn(-5, 0, 3, 100);
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, TRect(0, 0, 3, 6));
    GdiDeleteSurfaceDC(dc);
    // Resizing to 30 by 12 gives a stride of 30 * 4 = 120. The old pixel (5, 2) keeps its colour
    // at its new index, and the added area is white.
    GdiResizeSurface(s, 30, 12);
    EXPECT_EQ(GdiSurfaceStride(s), 120);
    EXPECT_EQ(GdiSurfaceBits(s)[2 * 30 + 5], 0xFF0000u); // kept
    EXPECT_EQ(GdiSurfaceBits(s)[11 * 30 + 29], 0xFFFFFFu);
    GdiDestroySurface(s);
    DeleteObject(b);
    DeleteObject(clip);
}
} // namespace
