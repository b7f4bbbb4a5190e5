// Fonts, text output and the DrawText layout, against the fixed-metric test face and the pinned
// font set.

#include <gtest/gtest.h>

#include <set>

#include "GdiTestUtil.h"

namespace {
// Tests treat kWhite as unpainted background: each canvas is reset with Fill(kWhite) between
// steps, and ink is counted as kBlack or another non-white colour.
const COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// The escapement is passed as both escapement and orientation, so the glyphs turn with the
// baseline. A negative height asks for the character (em) height and a positive one for the cell
// height.
HFONT Font(const char16_t* face, int height, int weight = FW_NORMAL, int escapement = 0) {
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, face);
}

// A canvas with the box face selected: every glyph is a box of 1/2 em by 1 em, 4/5 em above the
// baseline. At -10: advance 5, ascent 8, descent 2.
struct TBoxCanvas : TGdiCanvas {
    // Owned by the canvas and deleted in the destructor.
    HFONT F;
    // The default of -10 gives the numbers in the comment above: a 5-pixel advance, ascent 8,
    // descent 2, and a 10-pixel line.
    TBoxCanvas(int w, int h, int height = -10) : TGdiCanvas(w, h), F(Font(u"QOZ Test Box", height)) {
        SelectObject(DC, F);
        // In transparent mode only glyph ink changes pixels, so the tests can count black pixels
        // as pure glyph area.
        SetBkMode(DC, TRANSPARENT);
    }
    // The stock font is selected back in before the font is deleted, because a font still selected
    // into a DC must not be deleted.
    ~TBoxCanvas() {
        SelectObject(DC, GetStockObject(SYSTEM_FONT));
        DeleteObject(F);
    }
};

TEST(GdiFont, TestFaceMetricsAndExtents) {
    // At -20 every size doubles from the -10 figures: ascent 16 (4/5 of 20), descent 4, and an
    // advance of 10.
    TBoxCanvas c(4, 4, -20);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.DC, &tm));
    EXPECT_EQ(tm.tmAscent, 16);
    EXPECT_EQ(tm.tmDescent, 4);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, 10);
    SIZE sz;
    // Three advances of 10 give a width of 30, and the height is the full line of 20.
    EXPECT_TRUE(GetTextExtentPoint32(c.DC, u"abc", 3, &sz));
    EXPECT_EQ(sz, TSize(30, 20));
    // The 2 extra pixels are added after every character, the last one included: 30 + 3 × 2 = 36.
    SetTextCharacterExtra(c.DC, 2);
    GetTextExtentPoint32(c.DC, u"abc", 3, &sz);
    EXPECT_EQ(sz.cx, 36);
    SetTextCharacterExtra(c.DC, 0);
    int fit = -1, dx[5];
    // With a limit of 25, "a" ends at 10 and "b" at 20, but "c" would end at 30. So fit is 2,
    // while dx still gets all five cumulative ends (10 … 50) and sz the whole string.
    EXPECT_TRUE(GetTextExtentExPoint(c.DC, u"abcde", 5, 25, &fit, dx, &sz));
    EXPECT_EQ(fit, 2);
    EXPECT_EQ(dx[0], 10);
    EXPECT_EQ(dx[4], 50);
    EXPECT_EQ(sz.cx, 50);
    INT w[3];
    // w[2] is the width of 'c'.
    EXPECT_TRUE(GetCharWidth32(c.DC, 'a', 'c', w));
    EXPECT_EQ(w[2], 10);
    // A positive height is the cell height.
    HFONT cell = Font(u"QOZ Test Box", 20);
    SelectObject(c.DC, cell);
    GetTextMetrics(c.DC, &tm);
    EXPECT_EQ(tm.tmHeight, 20);
    // The box font is selected back before the cell font is deleted, so the destructor finds its
    // own font selected.
    SelectObject(c.DC, c.F);
    DeleteObject(cell);
}

TEST(GdiFont, TextOutAlignment) {
    // Each expected box is the 10 × 10 ink of "ab" at -10. A baseline y of 11 puts the top at 11 -
    // 8 = 3, and a bottom y of 13 puts it at 13 - 10 = 3. TA_RIGHT at x 20 gives left 10, and
    // TA_CENTER at 15 also gives 10 to 20.
    struct TCase {
        UINT align;
        int x, y;
        TRect box; // the ink of "ab" at -10: 10 x 10
    } cases[] = {
        {TA_LEFT | TA_TOP, 2, 3, {2, 3, 12, 13}},
        {TA_LEFT | TA_BASELINE, 2, 11, {2, 3, 12, 13}},
        {TA_LEFT | TA_BOTTOM, 2, 13, {2, 3, 12, 13}},
        {TA_RIGHT | TA_TOP, 20, 3, {10, 3, 20, 13}},
        {TA_CENTER | TA_TOP, 15, 3, {10, 3, 20, 13}},
    };
    for (const auto& k : cases) {
        TBoxCanvas c(24, 16);
        SetTextAlign(c.DC, k.align);
        EXPECT_TRUE(TextOut(c.DC, k.x, k.y, u"ab", 2));
        // Box glyphs fill their cells completely, so every pixel inside the box must be black and
        // every pixel outside must be white.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(c.At(x, y) == kBlack, k.box.Contains({x, y})) << "align " << k.align << " at " << x << "," << y;
    }
    // TA_UPDATECP draws at the current position and moves it.
    TBoxCanvas c(24, 16);
    // With TA_UPDATECP the x and y arguments (100, 100) are ignored. Drawing starts at the
    // MoveToEx point (1, 0) and each advance of 5 moves it on: 1 → 6 → 11, so row 0 has ink in x 1
    // to 10.
    SetTextAlign(c.DC, TA_UPDATECP);
    MoveToEx(c.DC, 1, 0, nullptr);
    TextOut(c.DC, 100, 100, u"a", 1);
    TextOut(c.DC, 100, 100, u"b", 1);
    POINT cur;
    GetCurrentPositionEx(c.DC, &cur);
    EXPECT_EQ(cur, TPoint(11, 0));
    EXPECT_EQ(c.Mask(kBlack, 0, 0, 12, 1), ".##########.");
}

TEST(GdiFont, ScalingMapModeDrawsAtTheMappedSize) {
    TBoxCanvas c(30, 30);
    // A window extent of 1 and a viewport extent of 2 scale by 2. Logical (1, 1) becomes device
    // (2, 2), and the -10 font draws each box 10 wide and 20 tall in device pixels.
    SetMapMode(c.DC, MM_ANISOTROPIC);
    SetWindowExtEx(c.DC, 1, 1, nullptr);
    SetViewportExtEx(c.DC, 2, 2, nullptr);
    TextOut(c.DC, 1, 1, u"ab", 2);
    // Two boxes of 10 x 20 from device (2, 2); measuring stays in logical units.
    EXPECT_EQ(c.Mask(kBlack, 0, 10, 30, 11), "..####################........");
    // The ink covers rows 2 to 21, so row 21 is the last black row and row 22 is white.
    EXPECT_EQ(c.At(5, 21), kBlack);
    EXPECT_EQ(c.At(5, 22), kWhite);
    SIZE sz;
    GetTextExtentPoint32(c.DC, u"ab", 2, &sz);
    EXPECT_EQ(sz, TSize(10, 10));
}

TEST(GdiFont, BackgroundAndClipping) {
    TBoxCanvas c(20, 12);
    // In OPAQUE mode the cells are filled with the background colour. The space covers x 5 to 9
    // and shows red, "a" covers x 0 to 4, and nothing is drawn past "b", which ends at 14.
    SetBkMode(c.DC, OPAQUE);
    SetBkColor(c.DC, kRed);
    TextOut(c.DC, 0, 0, u"a b", 3); // the space shows the background
    EXPECT_EQ(c.At(7, 5), kRed);
    EXPECT_EQ(c.At(2, 5), kBlack);
    EXPECT_EQ(c.At(16, 5), kWhite);
    c.Fill(kWhite);
    SetBkMode(c.DC, TRANSPARENT);
    SetBkColor(c.DC, kBlue);
    RECT r{0, 0, 7, 12};
    // ETO_CLIPPED limits the ink to the 7-pixel-wide rectangle. ETO_OPAQUE fills that rectangle
    // with the background colour even though the mode is TRANSPARENT, so row 11, below the
    // 10-pixel text, is blue.
    ExtTextOut(c.DC, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, u"ab", 2, nullptr);
    EXPECT_EQ(c.Mask(kBlack, 0, 5, 12, 6), "#######.....");
    EXPECT_EQ(c.At(6, 11), kBlue); // opaque rectangle below the text
    // Explicit advances.
    c.Fill(kWhite);
    // An advance of 7 instead of 5 leaves a 2-pixel gap: "a" covers x 0 to 4 and "b" covers x 7 to
    // 11.
    INT dx[2] = {7, 7};
    ExtTextOut(c.DC, 0, 0, 0, nullptr, u"ab", 2, dx);
    EXPECT_EQ(c.Mask(kBlack, 0, 5, 14, 6), "#####..#####..");
}

TEST(GdiFont, TextOnAMonochromeBitmapStaysTwoColoured) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A 1-bit bitmap has only the two colours. Grey text and any smoothing must therefore come out
    // as pure black or pure white, which the loop checks pixel by pixel.
    HBITMAP bm = CreateBitmap(40, 20, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 40, 20, WHITENESS);
    HFONT f = Font(u"Arial", -14);
    SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(60, 60, 60)); // nearer black
    TextOut(dc, 2, 2, u"Wag", 3);
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
            black += c == 0;
        }
    EXPECT_GT(black, 20);
    // Font and bitmap are deselected before they are deleted, and the DC is deleted last.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(GdiFont, PinnedFontsMapTheDesktopFaceNames) {
    // Each requested desktop face must keep its name in GetTextFace and report the expected
    // metrics. The ascent and descent come from the pinned set, and tmHeight minus internal
    // leading equals the requested em height.
    struct TCase {
        const char16_t* face;
        int height;
        int ascent, descent;
    } cases[] = {
        {u"Arial", -12, 11, 3},
        {u"Tahoma", -11, 10, 3},
        {u"Segoe UI", -11, 10, 3},
        {u"Courier New", -13, 11, 4},
        {u"Times New Roman", -16, 14, 3},
    };
    TGdiCanvas c(4, 4);
    for (const auto& k : cases) {
        HFONT f = Font(k.face, k.height);
        SelectObject(c.DC, f);
        TEXTMETRIC tm;
        GetTextMetrics(c.DC, &tm);
        EXPECT_EQ(tm.tmAscent, k.ascent) << UTF8Encode(k.face);
        EXPECT_EQ(tm.tmDescent, k.descent) << UTF8Encode(k.face);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -k.height) << UTF8Encode(k.face);
        Char name[LF_FACESIZE];
        GetTextFace(c.DC, LF_FACESIZE, name);
        EXPECT_EQ(String(name), String(k.face));
        // The stock font is selected back before each font is deleted.
        SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
    // Pitch: the low bit of tmPitchAndFamily is set for variable pitch.
    HFONT mono = Font(u"Courier New", -13), prop = Font(u"Arial", -13), bold = Font(u"Arial", -13, FW_BOLD);
    TEXTMETRIC tm;
    SelectObject(c.DC, mono);
    GetTextMetrics(c.DC, &tm);
    // The bit is clear for Courier New, and its 'i' and 'm' advance alike.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    INT wi, wm;
    GetCharWidth32(c.DC, 'i', 'i', &wi);
    GetCharWidth32(c.DC, 'm', 'm', &wm);
    EXPECT_EQ(wi, wm);
    SelectObject(c.DC, prop);
    GetTextMetrics(c.DC, &tm);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    SIZE a, b;
    GetTextExtentPoint32(c.DC, u"Hello world", 11, &a);
    SelectObject(c.DC, bold);
    GetTextExtentPoint32(c.DC, u"Hello world", 11, &b);
    // The bold face widens the same string.
    EXPECT_GT(b.cx, a.cx);
    GetTextMetrics(c.DC, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {mono, prop, bold}) DeleteObject(f);
}

// Collects TrueType face names into the set passed through lp. Returning 0 stops the enumeration,
// so a non-TrueType family would end the walk early and make EnumFontFamilies return 0 instead of
// the expected 1.
int CollectFamily(const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM lp) {
    auto* s = reinterpret_cast<std::set<String>*>(lp);
    if (type != TRUETYPE_FONTTYPE) return 0;
    s->insert(String(lf->lfFaceName));
    return 1;
}

// Callbacks may read the larger records the pointers stand for.
int CollectStyles(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD, LPARAM lp) {
    // These casts hold for EnumFontFamiliesEx, whose records carry the style name and the em size
    // after the plain LOGFONT and TEXTMETRIC parts.
    auto* elf = reinterpret_cast<const ENUMLOGFONTEX*>(lf);
    auto* ntm = reinterpret_cast<const NEWTEXTMETRICEX*>(tm);
    auto* s = reinterpret_cast<std::set<String>*>(lp);
    s->insert(String(elf->elfStyle));
    EXPECT_GT(ntm->ntmTm.ntmSizeEM, 0u);
    return 1;
}

// Counts its calls and returns 0, so the enumeration stops after the first font.
int StopAtFirst(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    return 0;
}

TEST(GdiFont, EnumeratesInstalledFamilies) {
    TGdiCanvas c(1, 1);
    std::set<String> fams;
    // With no face name, each installed family is reported once.
    EXPECT_EQ(EnumFontFamilies(c.DC, nullptr, CollectFamily, LPARAM(&fams)), 1);
    for (const char16_t* f : {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono", u"Carlito", u"DejaVu Sans"})
        EXPECT_TRUE(fams.count(f)) << UTF8Encode(f);
    std::set<String> one;
    LOGFONT lf;
    std::u16string n = u"Liberation Sans";
    std::copy(n.begin(), n.end(), lf.lfFaceName);
    // With a face name set, only that family is reported, as the one-element set shows. With
    // CollectStyles, each of its styles comes back as its own callback.
    EnumFontFamiliesEx(c.DC, &lf, CollectFamily, LPARAM(&one), 0);
    EXPECT_EQ(one, std::set<String>{u"Liberation Sans"});
    std::set<String> styles;
    EnumFontFamiliesEx(c.DC, &lf, CollectStyles, LPARAM(&styles), 0);
    EXPECT_TRUE(styles.count(u"Bold")) << styles.size();
    EXPECT_TRUE(styles.count(u"Regular"));
    int calls = 0;
    // EnumFonts returns the value of the last callback, here 0.
    EXPECT_EQ(EnumFonts(c.DC, nullptr, StopAtFirst, LPARAM(&calls)), 0);
    EXPECT_EQ(calls, 1);
}

TEST(GdiFont, RealTextLeavesInkInsideItsExtentAndRotates) {
    TGdiCanvas c(80, 80);
    HFONT f = Font(u"Arial", -16);
    SelectObject(c.DC, f);
    SetBkMode(c.DC, TRANSPARENT);
    TextOut(c.DC, 5, 5, u"Hello", 5);
    SIZE sz;
    GetTextExtentPoint32(c.DC, u"Hello", 5, &sz);
    int ink = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            if (c.At(x, y) == kWhite) continue;
            ++ink;
            // The rectangle is one column wider than the extent, to allow a glyph that overhangs
            // its advance by one pixel.
            if (!TRect(5, 5, 5 + sz.cx + 1, 5 + sz.cy).Contains({x, y})) ++outside;
        }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(outside, 0);
    // Rotated by 90 degrees the text runs upwards from its origin.
    c.Fill(kWhite);
    // An escapement of 900 tenths of a degree turns the text 90 degrees counter-clockwise.
    HFONT up = Font(u"Arial", -16, FW_NORMAL, 900);
    SelectObject(c.DC, up);
    TextOut(c.DC, 20, 75, u"Hello", 5);
    // The box starts inverted (left and top at 80, right and bottom at 0), so the first ink pixel
    // sets all four sides through min and max.
    TRect box{80, 80, 0, 0};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (c.At(x, y) != kWhite) {
                box.Left = std::min(box.Left, x), box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1), box.Bottom = std::max(box.Bottom, y + 1);
            }
    EXPECT_GT(box.Height(), box.Width());
    // Text that runs upward from the origin (20, 75) keeps its ink at or above row 75 and at or
    // right of column 20.
    EXPECT_LE(box.Bottom, 76);
    EXPECT_GE(box.Left, 20);
    // Outlined text through a path.
    c.Fill(kWhite);
    SelectObject(c.DC, f);
    // Between BeginPath and EndPath, TextOut records the glyph outlines instead of drawing them.
    // StrokePath then draws them with the selected pen.
    BeginPath(c.DC);
    TextOut(c.DC, 5, 5, u"O", 1);
    EndPath(c.DC);
    EXPECT_TRUE(StrokePath(c.DC));
    EXPECT_GT(c.Count(kBlack), 10);
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteObject(up);
}

// DrawText against the box face at -10: characters 5 wide, lines 10 high.
TEST(GdiDrawText, CalcRectLayouts) {
    struct TCase {
        const char16_t* text;
        UINT fmt;
        int width;
        int expectRight, expectHeight;
    } cases[] = {
        {u"abc", DT_SINGLELINE, 100, 15, 10},
        {u"aa bb cc", DT_WORDBREAK, 27, 25, 20},       // "aa bb" / "cc"
        {u"aa bb cc", DT_WORDBREAK, 100, 40, 10},
        {u"aaaaaa bb", DT_WORDBREAK, 12, 30, 20},      // a long word stays whole
        {u"aaaaaa", DT_WORDBREAK | DT_EDITCONTROL, 12, 10, 30}, // ...unless like an edit control
        {u"ab\r\ncd\nef", 0, 100, 10, 30},
        {u"ab\r\ncd", DT_SINGLELINE, 100, 20, 10},
        {u"&File", 0, 100, 20, 10},
        {u"a&&b", 0, 100, 15, 10},
        {u"&File", DT_NOPREFIX, 100, 25, 10},
        {u"a\tb", DT_EXPANDTABS, 100, 45, 10},            // tab stops every 8 average widths
        {u"", 0, 100, 0, 0},
    };
    TBoxCanvas c(4, 4);
    for (const auto& k : cases) {
        RECT r{0, 0, k.width, 0};
        // A length of -1 means a null-terminated string. With DT_CALCRECT, right and bottom are
        // set to the laid-out size and the height is returned.
        int h = DrawText(c.DC, k.text, -1, &r, k.fmt | DT_CALCRECT);
        EXPECT_EQ(h, k.expectHeight) << UTF8Encode(k.text) << " " << std::hex << k.fmt;
        EXPECT_EQ(r.Right, k.expectRight) << UTF8Encode(k.text) << " " << std::hex << k.fmt;
        EXPECT_EQ(r.Bottom, k.expectHeight) << UTF8Encode(k.text) << " " << std::hex << k.fmt;
    }
    EXPECT_EQ(c.Count(kBlack), 0); // measuring draws nothing
}

TEST(GdiDrawText, AlignmentPrefixAndClipping) {
    struct TCase {
        UINT fmt;
        int firstInkX, firstInkY;
    } cases[] = {
        {DT_LEFT | DT_SINGLELINE, 0, 0},
        {DT_CENTER | DT_SINGLELINE, 15, 0},
        {DT_RIGHT | DT_SINGLELINE, 30, 0},
        {DT_SINGLELINE | DT_VCENTER, 0, 5},
        {DT_SINGLELINE | DT_BOTTOM, 0, 10},
    };
    for (const auto& k : cases) {
        TBoxCanvas c(40, 20);
        RECT r{0, 0, 40, 20};
        DrawText(c.DC, u"ab", 2, &r, k.fmt);
        int fx = -1, fy = -1;
        // The outer condition stops the row scan once the inner break has found the first black
        // pixel.
        for (int y = 0; y < 20 && fx < 0; ++y)
            for (int x = 0; x < 40; ++x)
                if (c.At(x, y) == kBlack) {
                    fx = x, fy = y;
                    break;
                }
        EXPECT_EQ(fx, k.firstInkX) << std::hex << k.fmt;
        EXPECT_EQ(fy, k.firstInkY) << std::hex << k.fmt;
    }
    // The prefixed character is underlined below the baseline; DT_HIDEPREFIX draws no line.
    TBoxCanvas c(30, 14);
    SetTextColor(c.DC, kRed);
    RECT r{0, 0, 30, 14};
    DrawText(c.DC, u"a&bc", -1, &r, DT_NOCLIP);
    // The text shows as "abc", and the underline lies in row 10, just below the glyph boxes, under
    // "b" at x 5 to 9.
    EXPECT_EQ(c.Mask(kRed, 0, 10, 15, 11), ".....#####.....");
    c.Fill(kWhite);
    DrawText(c.DC, u"a&bc", -1, &r, DT_HIDEPREFIX);
    // Three glyphs of 5 × 10 give 150 red pixels and no underline.
    EXPECT_EQ(c.Count(kRed), 150);
    c.Fill(kWhite);
    DrawText(c.DC, u"a&bc", -1, &r, DT_PREFIXONLY);
    // Only the 5-pixel underline is drawn.
    EXPECT_EQ(c.Count(kRed), 5);
    // Without DT_NOCLIP the text stays inside the rectangle.
    c.Fill(kWhite);
    RECT small{0, 0, 7, 5};
    // Box glyphs fill the cell, so clipping "abc" (15 × 10) to 7 × 5 leaves exactly 35 red pixels.
    DrawText(c.DC, u"abc", -1, &small, DT_SINGLELINE);
    EXPECT_EQ(c.Count(kRed), 35);
}

TEST(GdiDrawText, Ellipses) {
    struct TCase {
        const char16_t* text;
        UINT fmt;
        int width;
        const char16_t* shown;
    } cases[] = {
        {u"abcdefgh", DT_END_ELLIPSIS, 30, u"abc..."},
        {u"abcdef", DT_END_ELLIPSIS, 30, u"abcdef"},
        {u"ab cdefgh", DT_WORD_ELLIPSIS, 35, u"ab c..."},
        {u"ab cdefgh", DT_END_ELLIPSIS, 30, u"ab..."}, // no space before the dots
        {u"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 80, u"c:\\d...\\file.txt"},
        {u"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 90, u"c:\\dir...\\file.txt"},
        {u"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 60, u"...\\file.txt"},
    };
    TBoxCanvas c(4, 4);
    for (const auto& k : cases) {
        // A writable copy, because DT_MODIFYSTRING writes the shown text back into it.
        String buf(k.text);
        RECT r{0, 0, k.width, 10};
        DrawText(c.DC, buf.data(), -1, &r, k.fmt | DT_SINGLELINE | DT_MODIFYSTRING | DT_CALCRECT);
        String expect(k.shown);
        // Each shown character is 5 wide, so "abc..." gives a right edge of 30.
        EXPECT_EQ(r.Right, int(expect.size()) * 5) << UTF8Encode(k.text);
        // The buffer receives the shown text, never more than it held.
        EXPECT_EQ(String(buf.c_str()), expect.substr(0, buf.size())) << UTF8Encode(k.text);
    }
}

TEST(GdiDrawText, PinnedFontGeometryAgreesWithExtents) {
    TGdiCanvas c(4, 4);
    HFONT f = Font(u"Tahoma", -11);
    SelectObject(c.DC, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.DC, &tm);
    SIZE sz;
    GetTextExtentPoint32(c.DC, u"Open file", 9, &sz);
    RECT r{10, 10, 10, 10};
    // The prefix mark is removed before measuring, so the width equals the extent of "Open file"
    // measured from left 10.
    EXPECT_EQ(DrawText(c.DC, u"&Open file", -1, &r, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(r, TRect(10, 10, 10 + sz.cx, 10 + tm.tmHeight));
    // Word-broken lines never exceed the width unless a single word does.
    const char16_t* text = u"The quick brown fox jumps over the lazy dog again and again";
    RECT w{0, 0, 80, 0};
    int h = DrawText(c.DC, text, -1, &w, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_GT(h / tm.tmHeight, 2);
    EXPECT_LE(w.Right, 80);
    RECT ext{0, 0, 80, 0};
    // DT_EXTERNALLEADING adds the external leading to every line, so the height is the line count
    // times (tmHeight + tmExternalLeading).
    EXPECT_EQ(DrawText(c.DC, text, -1, &ext, DT_WORDBREAK | DT_CALCRECT | DT_EXTERNALLEADING), h / tm.tmHeight * (tm.tmHeight + tm.tmExternalLeading));
    SelectObject(c.DC, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiDrawText, ReturnsHeightAndDrawsLines) {
    TBoxCanvas c(20, 40);
    RECT r{0, 0, 12, 40};
    // Only one 10-wide "ab" fits in 12, giving three lines at rows 0, 10 and 20 with 2 × 5 × 10 =
    // 100 black pixels each.
    EXPECT_EQ(DrawText(c.DC, u"ab ab ab", -1, &r, DT_WORDBREAK), 30);
    EXPECT_EQ(c.Count(kBlack), 3 * 100);
    EXPECT_EQ(c.At(0, 25), kBlack);
    EXPECT_EQ(c.At(0, 35), kWhite);
    // DT_EDITCONTROL leaves out a partially visible last line.
    c.Fill(kWhite);
    RECT part{0, 0, 12, 25};
    // With a height of 25, the third line (rows 20 to 29) would be cut off, so only two lines are
    // drawn.
    DrawText(c.DC, u"ab ab ab", -1, &part, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_EQ(c.Count(kBlack), 2 * 100);
    DRAWTEXTPARAMS p;
    p.iLeftMargin = 3;
    c.Fill(kWhite);
    Char text[] = u"a";
    // The left margin of 3 moves the glyph, so x 3 is black and x 2 stays white.
    DrawTextEx(c.DC, text, -1, &r, DT_SINGLELINE, &p);
    EXPECT_EQ(c.At(3, 0), kBlack);
    EXPECT_EQ(c.At(2, 0), kWhite);
    // DT_TABSTOP takes the tab length in characters from bits 8-15.
    c.Fill(kWhite);
    RECT wide{0, 0, 20, 10};
    // 0x0200 puts 2 in bits 8-15, giving a tab length of 2 characters (10 pixels). "a" covers 0 to
    // 4, the tab moves to 10, and "b" covers 10 to 14.
    DrawText(c.DC, u"a\tb", -1, &wide, DT_EXPANDTABS | DT_TABSTOP | 0x0200);
    EXPECT_EQ(c.Mask(kBlack, 0, 5, 16, 6), "#####.....#####.");
}
} // namespace
