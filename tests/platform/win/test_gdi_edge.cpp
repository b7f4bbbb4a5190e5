// DrawEdge and DrawFrameControl in the classic look, with distinct system colours so that every
// pixel names the colour it was drawn with.

#include <gtest/gtest.h>

#include "GdiTestUtil.h"

namespace {

const int kIdx[] = {COLOR_3DLIGHT, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DFACE,
                    COLOR_WINDOW, COLOR_WINDOWFRAME, COLOR_WINDOWTEXT, COLOR_BTNTEXT};
const COLORREF kVal[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0),
                         RGB(6, 0, 0), RGB(7, 0, 0), RGB(8, 0, 0), RGB(9, 0, 0)};
enum { L = 1, H, S, D, F, W, WF, WT, BT }; // red values of the colours above

class GdiEdge : public ::testing::Test {
protected:
    COLORREF Saved[9];
    void SetUp() override {
        for (int i = 0; i < 9; ++i) Saved[i] = GetSysColor(kIdx[i]);
        SetSysColors(9, kIdx, kVal);
    }
    void TearDown() override { SetSysColors(9, kIdx, Saved); }
    static int Red(const TGdiCanvas& c, int x, int y) { return c.At(x, y) == 0xFFFFFF ? 0 : int(GetRValue(c.At(x, y))); }
};

TEST_F(GdiEdge, ColoursPerEdgeAndFlag) {
    struct TCase {
        UINT edge, flags;
        int topLeft, inner, bottomRight, innerBR, corner, middle; // (0,0) (1,1) (5,5) (4,4) (5,0) (3,3)
    } cases[] = {
        {EDGE_RAISED, BF_RECT, L, H, D, S, D, 0},
        {EDGE_SUNKEN, BF_RECT, S, D, H, L, H, 0},
        {EDGE_ETCHED, BF_RECT, S, H, H, S, H, 0},
        {EDGE_BUMP, BF_RECT, L, D, D, L, D, 0},
        {EDGE_RAISED, BF_RECT | BF_SOFT, H, L, D, S, D, 0},
        {EDGE_SUNKEN, BF_RECT | BF_SOFT, D, S, H, L, H, 0},
        {EDGE_RAISED, BF_RECT | BF_FLAT, S, F, S, F, S, 0},
        {EDGE_SUNKEN, BF_RECT | BF_MONO, WF, W, WF, W, WF, 0},
        {EDGE_RAISED, BF_RECT | BF_MIDDLE, L, H, D, S, D, F},
        {EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_FLAT, S, F, S, F, S, W},
        {BDR_RAISEDOUTER, BF_RECT, L, 0, D, 0, D, 0},
        {BDR_SUNKENINNER, BF_RECT, D, 0, L, 0, L, 0},
        {EDGE_RAISED, BF_TOPLEFT, L, H, 0, 0, L, 0},
        {EDGE_RAISED, BF_BOTTOMRIGHT, 0, 0, D, S, D, 0},
    };
    for (const auto& k : cases) {
        TGdiCanvas c(6, 6);
        RECT r{0, 0, 6, 6};
        EXPECT_TRUE(DrawEdge(c.DC, &r, k.edge, k.flags));
        SCOPED_TRACE(testing::Message() << "edge " << k.edge << " flags " << std::hex << k.flags);
        EXPECT_EQ(Red(c, 0, 0), k.topLeft);
        EXPECT_EQ(Red(c, 1, 1), k.inner);
        EXPECT_EQ(Red(c, 5, 5), k.bottomRight);
        EXPECT_EQ(Red(c, 4, 4), k.innerBR);
        EXPECT_EQ(Red(c, 5, 0), k.corner);
        EXPECT_EQ(Red(c, 3, 3), k.middle);
        EXPECT_EQ(r, TRect(0, 0, 6, 6)); // unchanged without BF_ADJUST
    }
    // The bottom-left corner belongs to the bottom-right colour.
    TGdiCanvas c(6, 6);
    RECT r{0, 0, 6, 6};
    DrawEdge(c.DC, &r, BDR_RAISEDOUTER, BF_RECT | BF_ADJUST);
    EXPECT_EQ(Red(c, 0, 5), D);
    EXPECT_EQ(Red(c, 0, 4), L);
    EXPECT_EQ(r, TRect(1, 1, 5, 5));
    RECT two{0, 0, 6, 6};
    DrawEdge(c.DC, &two, EDGE_SUNKEN, BF_LEFT | BF_TOP | BF_ADJUST);
    EXPECT_EQ(two, TRect(2, 2, 6, 6));
}

TEST_F(GdiEdge, CheckAndRadioMarks) {
    // A 13 x 13 check box: sunken frame, window-coloured well, the 7 x 7 tick in its middle.
    TGdiCanvas c(13, 13);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(c.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(Red(c, 0, 0), S);
    EXPECT_EQ(Red(c, 1, 1), D);
    EXPECT_EQ(Red(c, 12, 12), H);
    EXPECT_EQ(Red(c, 2, 2), W);
    EXPECT_EQ(c.Mask(RGB(WT, 0, 0), 3, 3, 10, 10), "......#|.....##|#...###|##.###.|#####..|.###...|..#....");
    // Unchecked, inactive: no tick, face-coloured well.
    c.Fill(0xFFFFFF);
    DrawFrameControl(c.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
    EXPECT_EQ(Red(c, 6, 6), F);
    EXPECT_EQ(c.Count(RGB(WT, 0, 0)), 0);
    // Flat: the frame is the shadow colour all round.
    c.Fill(0xFFFFFF);
    DrawFrameControl(c.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
    EXPECT_EQ(Red(c, 0, 0), S);
    EXPECT_EQ(Red(c, 12, 12), S);
    // Radio: shadow ring at the top left, highlight at the bottom right, a dot when checked.
    TGdiCanvas o(12, 12);
    RECT rr{0, 0, 12, 12};
    DrawFrameControl(o.DC, &rr, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(Red(o, 0, 0), 0);   // outside the circle
    EXPECT_EQ(Red(o, 5, 0), S);
    EXPECT_EQ(Red(o, 6, 11), H);
    EXPECT_EQ(Red(o, 5, 1), D);
    EXPECT_EQ(Red(o, 5, 5), WT);  // the dot
    EXPECT_EQ(Red(o, 3, 6), W);
    o.Fill(0xFFFFFF);
    DrawFrameControl(o.DC, &rr, DFC_BUTTON, DFCS_BUTTONRADIO);
    EXPECT_EQ(Red(o, 5, 5), W);
    // Push buttons: raised face, pressed face sunken; DFCS_ADJUSTRECT leaves the content area.
    TGdiCanvas b(10, 8);
    RECT br{0, 0, 10, 8};
    DrawFrameControl(b.DC, &br, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    EXPECT_EQ(Red(b, 0, 0), H);
    EXPECT_EQ(Red(b, 9, 7), D);
    EXPECT_EQ(Red(b, 5, 4), F);
    EXPECT_EQ(br, TRect(2, 2, 8, 6));
    RECT pr{0, 0, 10, 8};
    DrawFrameControl(b.DC, &pr, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(Red(b, 0, 0), D);
    EXPECT_EQ(Red(b, 9, 7), H);
}

TEST_F(GdiEdge, ScrollCaptionAndMenuGlyphs) {
    // A 16 x 16 arrow button holds a 7-wide, 4-high triangle in the text colour.
    TGdiCanvas c(16, 16);
    RECT r{0, 0, 16, 16};
    DrawFrameControl(c.DC, &r, DFC_SCROLL, DFCS_SCROLLDOWN);
    EXPECT_EQ(c.Count(RGB(BT, 0, 0)), 7 + 5 + 3 + 1);
    int top = -1;
    for (int y = 0; y < 16 && top < 0; ++y)
        if (c.Mask(RGB(BT, 0, 0), 0, y, 16, y + 1).find('#') != std::string::npos) top = y;
    ASSERT_GE(top, 0);
    EXPECT_EQ(c.Mask(RGB(BT, 0, 0), 4, top, 12, top + 4), "#######.|.#####..|..###...|...#....");
    // Inactive arrows are embossed: shadow shape with a highlight copy one pixel down-right.
    c.Fill(0xFFFFFF);
    DrawFrameControl(c.DC, &r, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
    EXPECT_EQ(c.Count(RGB(BT, 0, 0)), 0);
    EXPECT_EQ(c.Count(RGB(S, 0, 0)) > 8, true);
    // Caption buttons: a glyph on a raised face.
    for (UINT k : {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE, DFCS_CAPTIONHELP}) {
        TGdiCanvas cap(16, 14);
        RECT cr{0, 0, 16, 14};
        DrawFrameControl(cap.DC, &cr, DFC_CAPTION, k);
        EXPECT_GT(cap.Count(RGB(BT, 0, 0)), 3) << k;
        EXPECT_EQ(Red(cap, 0, 0), H) << k;
    }
    // Menu glyphs are black on white.
    TGdiCanvas m(11, 11);
    RECT mr{0, 0, 11, 11};
    DrawFrameControl(m.DC, &mr, DFC_MENU, DFCS_MENUCHECK);
    EXPECT_EQ(m.Count(0) + m.Count(0xFFFFFF), 121);
    EXPECT_EQ(m.Mask(0, 2, 2, 9, 9), "......#|.....##|#...###|##.###.|#####..|.###...|..#....");
    DrawFrameControl(m.DC, &mr, DFC_MENU, DFCS_MENUBULLET);
    EXPECT_EQ(m.At(5, 5), 0u);
    EXPECT_EQ(m.At(0, 0), 0xFFFFFFu);
}

TEST(GdiSysColors, TableAndBrushes) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_MENUBAR), RGB(212, 208, 200));
    HBRUSH b = GetSysColorBrush(COLOR_BTNSHADOW);
    LOGBRUSH lb;
    GetObject(b, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(DeleteObject(b));  // system brushes cannot be destroyed
    EXPECT_EQ(GetObjectType(b), DWORD(OBJ_BRUSH));
    INT idx = COLOR_BTNSHADOW;
    COLORREF old = GetSysColor(idx), v = RGB(1, 2, 3);
    SetSysColors(1, &idx, &v);
    GetObject(b, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, v); // the brush follows its colour
    SetSysColors(1, &idx, &old);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}
} // namespace
