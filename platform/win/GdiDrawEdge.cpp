// The classic frame drawing: DrawEdge and DrawFrameControl, in the system colours.

#include <algorithm>

#include "win/GdiInternal.h"

using namespace gdi;

namespace {

// Draws classic 3D borders and frame controls by composing solid fills, single pixels and regions
// through the public GDI calls on the target DC. EdgeColours turns edge and flag bits into system
// colour indices for an outer and an inner ring. Ring draws one ring and shrinks the rectangle, so
// DrawEdge paints the outer ring, then the inner ring, then the middle. DrawFrameControl
// dispatches on the type and the low byte of state to check boxes, radio buttons, button faces,
// scroll arrows and grips, caption glyphs and menu glyphs. Several of these call DrawEdge with
// BF_ADJUST to get the interior they draw into. Brushes, pens and regions are created per drawing
// step and deleted afterwards.
struct TPainter {
    HDC DC;
    // Fill takes a system colour index and FillColor a COLORREF. Each fill creates a solid brush
    // and deletes it after use, and empty or inverted rectangles draw nothing.
    void Fill(int l, int t, int r, int b, int sysColor) const { FillColor(l, t, r, b, GetSysColor(sysColor)); }
    void FillColor(int l, int t, int r, int b, COLORREF c) const {
        if (r <= l || b <= t) return;
        HBRUSH br = CreateSolidBrush(c);
        RECT rc{l, t, r, b};
        FillRect(DC, &rc, br);
        DeleteObject(br);
    }
    // Sets one pixel in the DC's logical coordinates.
    void Pixel(int x, int y, COLORREF c) const { SetPixelV(DC, x, y, c); }
    void FillRgnColor(HRGN rgn, COLORREF c) const {
        HBRUSH br = CreateSolidBrush(c);
        FillRgn(DC, rgn, br);
        DeleteObject(br);
    }
};

// Colours of one border ring: top-left and bottom-right, or -1 for none.
struct TRing {
    int TL = -1, BR = -1;
};

// The outer bits give 1 for raised and 2 for sunken, and the inner bits are shifted down to the
// same scale; other values leave the ring unset. BF_SOFT swaps which shade the top-left takes. For
// EDGE_SUNKEN both are 2: the outer ring is shadow over highlight and the inner ring dark shadow
// over light. Mono and flat recolour only rings already chosen.
void EdgeColours(UINT edge, UINT flags, TRing& outer, TRing& inner) {
    UINT o = edge & BDR_OUTER, i = (edge & BDR_INNER) >> 2;
    bool soft = flags & BF_SOFT;
    if (o == 1) outer = {soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    else if (o == 2) outer = {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT};
    if (i == 1) inner = {soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW};
    else if (i == 2) inner = {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    if (flags & BF_MONO) {
        if (outer.TL >= 0) outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        if (inner.TL >= 0) inner = {COLOR_WINDOW, COLOR_WINDOW};
    } else if (flags & BF_FLAT) {
        if (outer.TL >= 0) outer = {COLOR_3DSHADOW, COLOR_3DSHADOW};
        if (inner.TL >= 0) inner = {COLOR_3DFACE, COLOR_3DFACE};
    }
}

// One ring of the rectangle: the top-left colour runs along the top and left sides, the
// bottom-right colour along the bottom and right and takes the bottom-left and top-right corners.
void Ring(const TPainter& p, TRect& r, TRing c, UINT flags) {
    // Nothing is drawn for an unset ring or an empty rectangle.
    if (c.TL < 0 || r.IsEmpty()) return;
    bool L = flags & BF_LEFT, T = flags & BF_TOP, R = flags & BF_RIGHT, B = flags & BF_BOTTOM;
    // When the right side is drawn, the top stops short of it, and when the bottom is drawn, the
    // left stops short of it, so those corners get the bottom-right colour. On {0, 0, 4, 4} with
    // all sides: the top covers x 0..2, the left y 0..2, the bottom row 3 and the right column 3.
    if (T) p.Fill(r.Left, r.Top, R ? r.Right - 1 : r.Right, r.Top + 1, c.TL);
    if (L) p.Fill(r.Left, r.Top, r.Left + 1, B ? r.Bottom - 1 : r.Bottom, c.TL);
    if (B) p.Fill(r.Left, r.Bottom - 1, r.Right, r.Bottom, c.BR);
    if (R) p.Fill(r.Right - 1, r.Top, r.Right, r.Bottom, c.BR);
    // Only drawn sides shrink, so the next ring nests just inside; {0, 0, 4, 4} becomes {1, 1, 3,
    // 3}.
    if (L) ++r.Left;
    if (T) ++r.Top;
    if (R) --r.Right;
    if (B) --r.Bottom;
}

// Draws in the square of side min(width, height) at the rectangle's top-left. The rectangle itself
// is left unchanged, so BF_ADJUST has no effect here. The two side flags choose the line's
// direction and whether the bottom-right colours apply.
void Diagonal(const TPainter& p, TRect& r, TRing outer, TRing inner, UINT flags) {
    int w = r.Width(), h = r.Height();
    int s = std::min(w, h);
    if (s <= 0) return;
    UINT dir = flags & (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM);
    // Start and step of the line: "/" lines end top-right or bottom-left, "\" lines the others.
    bool slash = dir == (BF_TOP | BF_RIGHT) || dir == (BF_BOTTOM | BF_LEFT);
    // A "/" line starts at the square's bottom-left and climbs one pixel per column; a "\" line
    // starts at the top-left and descends.
    int x0 = r.Left, y0 = slash ? r.Top + s - 1 : r.Top;
    int dy = slash ? -1 : 1;
    bool bottomRightSide = dir == (BF_TOP | BF_RIGHT) || dir == (BF_BOTTOM | BF_RIGHT);
    auto line = [&](int off, int colour) {
        if (colour < 0) return;
        for (int k = 0; k < s; ++k) {
            int x = x0 + k, y = y0 + k * dy + off;
            if (y >= r.Top && y < r.Top + s) p.Pixel(x, y, GetSysColor(colour));
        }
    };
    line(0, bottomRightSide ? outer.BR : outer.TL);
    // The inner line runs one pixel above a "/" line or below a "\" line, and its pixels that fall
    // outside the square are skipped.
    line(slash ? -1 : 1, bottomRightSide ? inner.BR : inner.TL);
    if (flags & BF_MIDDLE) {
        // The half of the square on the side the inner line runs.
        for (int k = 0; k < s; ++k) {
            // Fills each column from two pixels past the line to the square's top for "/" or to
            // its bottom for "\".
            int y = y0 + k * dy + (slash ? -2 : 2);
            int lo = slash ? r.Top : y, hi = slash ? y + 1 : r.Top + s;
            for (int yy = std::max(lo, int(r.Top)); yy < std::min(hi, int(r.Top) + s); ++yy)
                p.Pixel(x0 + k, yy, GetSysColor(COLOR_3DFACE));
        }
    }
}

} // namespace

// Works on a copy of the rectangle; the caller's rectangle is rewritten, to the area inside both
// rings, only when BF_ADJUST is set. Diagonal edges return before the rings, the middle fill and
// BF_ADJUST.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    if (!qrc || !DCOf(hdc)) return FALSE;
    TPainter p{hdc};
    TRing outer, inner;
    EdgeColours(edge, flags, outer, inner);
    TRect r = *qrc;
    if (flags & BF_DIAGONAL) {
        Diagonal(p, r, outer, inner, flags);
        return TRUE;
    }
    Ring(p, r, outer, flags);
    Ring(p, r, inner, flags);
    // Mono and flat edges fill the middle with the window colour, and other edges with the 3D
    // face.
    if (flags & BF_MIDDLE) p.Fill(r.Left, r.Top, r.Right, r.Bottom, (flags & (BF_MONO | BF_FLAT)) ? COLOR_WINDOW : COLOR_3DFACE);
    if (flags & BF_ADJUST) *qrc = r;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// DrawFrameControl

namespace {

// The classic 7 x 7 check mark.
const char* const kCheck[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// Each '#' in a row sets one pixel at (x + column, y + row). Rows end at their terminator, so they
// may differ in length.
void Glyph(const TPainter& p, const char* const* rows, int n, int x, int y, COLORREF c) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; rows[j][i]; ++i)
            if (rows[j][i] == '#') p.Pixel(x + i, y + j, c);
}

// A square of side min(w, h), at the left and centred vertically (or centred horizontally).
TRect SquareIn(const TRect& r) {
    int s = std::min(r.Width(), r.Height());
    int x = r.Left, y = r.Top;
    if (r.Width() > r.Height()) y += (r.Height() - s) / 2;
    else x += (r.Width() - s) / 2;
    return {x, y, x + s, y + s};
}

// Makes a checkerboard by the parity of x + y, set pixel by pixel.
void DitherFill(const TPainter& p, const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            p.Pixel(x, y, GetSysColor(((x + y) & 1) ? COLOR_3DFACE : COLOR_3DHILIGHT));
}

// The sunken edge with BF_ADJUST leaves box as its interior, which is then filled: dithered for a
// checked three-state box, face colour when inactive or pushed, otherwise window colour. The 7 x 7
// check is centred in it (at left + 1 in a 9-pixel interior) and greyed when inactive or
// three-state.
void CheckBox(const TPainter& p, TRect r, UINT state, bool threeState) {
    TRect box = SquareIn(r);
    UINT bf = BF_RECT | BF_ADJUST;
    if (state & DFCS_MONO) bf |= BF_MONO;
    else if (state & DFCS_FLAT) bf |= BF_FLAT;
    DrawEdge(p.DC, &box, EDGE_SUNKEN, bf);
    bool checked = state & DFCS_CHECKED;
    if (threeState && checked) DitherFill(p, box);
    else p.Fill(box.Left, box.Top, box.Right, box.Bottom, (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW);
    if (checked) {
        int gx = box.Left + (box.Width() - 7) / 2, gy = box.Top + (box.Height() - 7) / 2;
        COLORREF c = GetSysColor((state & DFCS_INACTIVE) || threeState ? COLOR_3DSHADOW : COLOR_WINDOWTEXT);
        Glyph(p, kCheck, 7, gx, gy, c);
    }
}

// Uses three concentric ellipses, each one pixel inside the last, for two one-pixel rings and the
// interior. When the low byte holds the mask kind, only a black disc on white is drawn.
void Radio(const TPainter& p, TRect r, UINT state) {
    TRect b = SquareIn(r);
    int s = b.Width();
    if (s <= 0) return;
    HRGN e0 = CreateEllipticRgn(b.Left, b.Top, b.Right, b.Bottom);
    HRGN e1 = CreateEllipticRgn(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
    HRGN e2 = CreateEllipticRgn(b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2);
    if ((state & 0xFF) == DFCS_BUTTONRADIOMASK) {
        p.FillColor(b.Left, b.Top, b.Right, b.Bottom, 0xFFFFFF);
        p.FillRgnColor(e0, 0);
    } else {
        bool mono = state & DFCS_MONO, flat = state & DFCS_FLAT;
        // Ring pixels above the rising diagonal take the top-left colour.
        auto ring = [&](HRGN outerR, HRGN innerR, int tl, int br) {
            HRGN ringR = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(ringR, outerR, innerR, RGN_DIFF);
            // The triangle's long side runs from just right of the top-right corner to just below
            // the bottom-left one, one pixel beyond the square, so the split reaches the ring up
            // to the square's edges.
            POINT tri[3] = {{b.Left - 1, b.Top - 1}, {b.Left + s + 1, b.Top - 1}, {b.Left - 1, b.Top + s + 1}};
            HRGN upper = CreatePolygonRgn(tri, 3, ALTERNATE);
            HRGN a = CreateRectRgn(0, 0, 0, 0), c = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(a, ringR, upper, RGN_AND);
            CombineRgn(c, ringR, upper, RGN_DIFF);
            p.FillRgnColor(a, GetSysColor(tl));
            p.FillRgnColor(c, GetSysColor(br));
            // The regions made inside the lambda are deleted before it returns; e0 to e2 outlive
            // it and are deleted at the end.
            for (HRGN h : {ringR, upper, a, c}) DeleteObject(h);
        };
        if (mono) {
            ring(e0, e1, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
            ring(e1, e2, COLOR_WINDOW, COLOR_WINDOW);
        } else if (flat) {
            ring(e0, e1, COLOR_3DSHADOW, COLOR_3DSHADOW);
            ring(e1, e2, COLOR_3DFACE, COLOR_3DFACE);
        } else {
            ring(e0, e1, COLOR_3DSHADOW, COLOR_3DHILIGHT);
            ring(e1, e2, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
        }
        p.FillRgnColor(e2, GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED) {
            // The dot is a third of the square and at least 2 pixels: s = 13 gives d = 4 at offset
            // 4 on both axes.
            int d = std::max(2, s / 3);
            int cx = b.Left + (s - d) / 2, cy = b.Top + (s - d) / 2;
            HRGN dot = CreateEllipticRgn(cx, cy, cx + d, cy + d);
            p.FillRgnColor(dot, GetSysColor((state & DFCS_INACTIVE) ? COLOR_3DSHADOW : COLOR_WINDOWTEXT));
            DeleteObject(dot);
        }
    }
    for (HRGN h : {e0, e1, e2}) DeleteObject(h);
}

// The face of a push-like button; r becomes its content area.
void ButtonFace(const TPainter& p, TRect& r, UINT state) {
    // BF_ADJUST makes r the inside of the edge, where the caller then draws its glyph.
    UINT bf = BF_RECT | BF_MIDDLE | BF_ADJUST;
    if (state & DFCS_MONO) bf |= BF_MONO;
    else if (state & DFCS_FLAT) bf |= BF_FLAT;
    if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
        if (state & (DFCS_FLAT | DFCS_MONO)) DrawEdge(p.DC, &r, EDGE_SUNKEN, bf);
        else {
            // Pressed: a dark frame around a shadow frame, the classic pushed look.
            TRect x = r;
            // BDR_SUNKENOUTER | BDR_SUNKENINNER with BF_SOFT puts a dark-shadow outer and a shadow
            // inner on the top-left. BF_MIDDLE is dropped so the fill can be chosen here: dithered
            // for checked but not pushed.
            DrawEdge(p.DC, &x, BDR_SUNKENOUTER | BDR_SUNKENINNER, (bf & ~BF_MIDDLE) | BF_SOFT);
            if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) DitherFill(p, x);
            else p.Fill(x.Left, x.Top, x.Right, x.Bottom, COLOR_3DFACE);
            r = x;
        }
    } else {
        DrawEdge(p.DC, &r, EDGE_RAISED, bf | BF_SOFT);
    }
}

// A filled triangle pointing in a direction, its base 2h - 1 wide, centred in r.
void Arrow(const TPainter& p, const TRect& r, int dir, int h, COLORREF c) {
    // dir is 0 for up, 1 down, 2 left and 3 right. Up and down arrows are 2h - 1 wide and h tall,
    // left and right arrows the transpose, and the box is centred in r.
    int cx = r.Left + (r.Width() - (dir < 2 ? 2 * h - 1 : h)) / 2;
    int cy = r.Top + (r.Height() - (dir < 2 ? h : 2 * h - 1)) / 2;
    for (int k = 0; k < h; ++k) {
        // Each step shortens the run by two and moves it in by one, so h = 3 gives runs of 5, 3
        // and 1, with the longest at the base.
        int len = 2 * (h - k) - 1;
        switch (dir) {
        case 0: p.FillColor(cx + k, cy + h - 1 - k, cx + k + len, cy + h - k, c); break; // up
        case 1: p.FillColor(cx + k, cy + k, cx + k + len, cy + k + 1, c); break;       // down
        case 2: p.FillColor(cx + h - 1 - k, cy + k, cx + h - k, cy + k + len, c); break; // left
        case 3: p.FillColor(cx + k, cy + k, cx + k + 1, cy + k + len, c); break;       // right
        }
    }
}

void CaptionGlyph(const TPainter& p, const TRect& r, UINT kind, COLORREF c) {
    int s = std::min(r.Width(), r.Height());
    // The glyph box is three pixels smaller than the shorter side, but at least 4, and is centred
    // in r.
    int g = std::max(4, s - 3); // glyph box
    int x = r.Left + (r.Width() - g) / 2, y = r.Top + (r.Height() - g) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    // The pen is selected for the close lines, and the old object is restored before the pen is
    // deleted.
    HGDIOBJ old = SelectObject(p.DC, pen);
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        // Each diagonal is drawn twice, one pixel apart, for a two-pixel stroke.
        for (int k = 0; k < 2; ++k) {
            MoveToEx(p.DC, x + k, y, nullptr);
            LineTo(p.DC, x + g + k - 1, y + g - 1);
            MoveToEx(p.DC, x + g - 2 + k, y, nullptr);
            LineTo(p.DC, x + k - 1, y + g - 1);
        }
        break;
    case DFCS_CAPTIONMIN: p.FillColor(x + 1, y + g - 2, x + g - 1, y + g, c); break;
    case DFCS_CAPTIONMAX:
        p.FillColor(x, y, x + g, y + 2, c);
        p.FillColor(x, y, x + 1, y + g, c);
        p.FillColor(x + g - 1, y, x + g, y + g, c);
        p.FillColor(x, y + g - 1, x + g, y + g, c);
        break;
    case DFCS_CAPTIONRESTORE: {
        // Draws two boxes with sides two thirds of g: the back one at top-right first, then the
        // front one at bottom-left. g = 10 gives boxes of 6.
        int h = g * 2 / 3;
        for (int k = 0; k < 2; ++k) {
            int bx = x + (k ? 0 : g - h), by = y + (k ? g - h : 0);
            p.FillColor(bx, by, bx + h, by + 2, c);
            p.FillColor(bx, by, bx + 1, by + h, c);
            p.FillColor(bx + h - 1, by, bx + h, by + h, c);
            p.FillColor(bx, by + h - 1, bx + h, by + h, c);
            if (!k) p.FillColor(bx + 1, by + 2, bx + h - 1, by + h - 1, GetSysColor(COLOR_3DFACE));
        }
        break;
    }
    case DFCS_CAPTIONHELP: {
        static const char* const q[7] = {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."};
        Glyph(p, q, 7, x + (g - 5) / 2, y + (g - 7) / 2, c);
        break;
    }
    }
    SelectObject(p.DC, old);
    DeleteObject(pen);
}

} // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
    if (!rc || !DCOf(hdc)) return FALSE;
    TPainter p{hdc};
    TRect r = *rc;
    // The low byte of state holds the kind, and the higher bits hold the state flags.
    UINT kind = state & 0xFF;
    switch (type) {
    case DFC_BUTTON:
        if (kind & DFCS_BUTTONPUSH) {
            ButtonFace(p, r, state);
            // Only the push button writes the content area back.
            if (state & DFCS_ADJUSTRECT) *rc = r;
        } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOMASK | DFCS_BUTTONRADIOIMAGE)) {
            // Each radio kind collapses to either the mask or the plain radio, so Radio only has
            // to test for the mask.
            Radio(p, r, (state & ~0xFFu) | (kind & DFCS_BUTTONRADIOMASK ? DFCS_BUTTONRADIOMASK : DFCS_BUTTONRADIO));
        } else {
            CheckBox(p, r, state, (kind & DFCS_BUTTON3STATE) != 0);
        }
        return TRUE;
    case DFC_SCROLL:
        if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            p.Fill(r.Left, r.Top, r.Right, r.Bottom, COLOR_3DFACE);
            int s = std::min(r.Width(), r.Height());
            // Three ridges of a highlight and two shadow lines, towards the corner.
            for (int d = 1; d < s - 1; ++d) {
                // The diagonals repeat every four: highlight, shadow, shadow, gap. Diagonal d runs
                // from (Right - 1 - d, Bottom - 1) to (Right - 1, Bottom - 1 - d).
                int m = (d - 1) % 4;
                if (m == 3) continue;
                COLORREF c = GetSysColor(m == 0 ? COLOR_3DHILIGHT : COLOR_3DSHADOW);
                for (int k = 0; k <= d && k < s; ++k) p.Pixel(r.Right - 1 - (d - k), r.Bottom - 1 - k, c);
            }
            return TRUE;
        }
        {
            // Any other kind gets a down arrow.
            int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
            if (state & DFCS_PUSHED) {
                UINT bf = BF_RECT | BF_MIDDLE | BF_ADJUST | BF_FLAT;
                if (state & DFCS_MONO) bf = (bf & ~BF_FLAT) | BF_MONO;
                DrawEdge(hdc, &r, EDGE_SUNKEN, bf);
                p.Fill(r.Left, r.Top, r.Right, r.Bottom, COLOR_3DFACE);
            } else {
                ButtonFace(p, r, state);
            }
            // Arrow height comes from the original rectangle: a 16-pixel control gives (16 + 1) /
            // 4 = 4.
            int h = std::max(1, (std::min(rc->Width(), rc->Height()) + 1) / 4);
            TRect g = r;
            if (state & DFCS_PUSHED) g.Offset(1, 1);
            // An inactive glyph is embossed: a highlight copy one pixel down and right sits under
            // the shadow copy.
            if (state & DFCS_INACTIVE) {
                TRect e = g;
                e.Offset(1, 1);
                Arrow(p, e, dir, h, GetSysColor(COLOR_3DHILIGHT));
                Arrow(p, g, dir, h, GetSysColor(COLOR_3DSHADOW));
            } else {
                Arrow(p, g, dir, h, GetSysColor(COLOR_BTNTEXT));
            }
        }
        return TRUE;
    case DFC_CAPTION: {
        // DFCS_CHECKED is masked out, so a caption button never gets the checked dither.
        ButtonFace(p, r, state & ~DFCS_CHECKED);
        TRect g = r;
        if (state & DFCS_PUSHED) g.Offset(1, 1);
        if (state & DFCS_INACTIVE) {
            TRect e = g;
            e.Offset(1, 1);
            CaptionGlyph(p, e, kind, GetSysColor(COLOR_3DHILIGHT));
            CaptionGlyph(p, g, kind, GetSysColor(COLOR_3DSHADOW));
        } else {
            CaptionGlyph(p, g, kind, GetSysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu glyphs are black on white: callers use them as masks.
        p.FillColor(r.Left, r.Top, r.Right, r.Bottom, 0xFFFFFF);
        // Menu kinds other than check and bullet draw a triangle whose height is a third of the
        // shorter side, at least 2.
        if (kind == DFCS_MENUCHECK) {
            Glyph(p, kCheck, 7, r.Left + (r.Width() - 7) / 2, r.Top + (r.Height() - 7) / 2, 0);
        } else if (kind == DFCS_MENUBULLET) {
            int d = std::max(2, std::min(r.Width(), r.Height()) / 3);
            int x = r.Left + (r.Width() - d) / 2, y = r.Top + (r.Height() - d) / 2;
            HRGN dot = CreateEllipticRgn(x, y, x + d, y + d);
            p.FillRgnColor(dot, 0);
            DeleteObject(dot);
        } else {
            int h = std::max(2, std::min(r.Width(), r.Height()) / 3);
            Arrow(p, r, kind == DFCS_MENUARROWRIGHT ? 2 : 3, h, 0);
        }
        return TRUE;
    }
    }
    // Unknown types draw nothing and fail.
    return FALSE;
}
