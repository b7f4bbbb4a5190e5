// The one drawer of the style engine: every element of every style is painted here from the
// style's recipes, one place per element family, with no code for any particular style.
#include "vcl/ThemesInternal.h"

#include <algorithm>

namespace {

// How an element is painted around or inside its recipe box. shNothing paints nothing. shLine
// paints a one-pixel line across the middle. shGrip adds a triangle of dots. The check, radio,
// arrow, caption-button and tab shapes each add their own mark or geometry.
enum TShape { shBox, shCheck, shMixed, shRadio, shRadioChecked, shArrow, shCaptionButton, shTab, shLine, shGrip, shNothing };
// The four arrows must stay in the order up, down, left, right. The scroll-bar arrow picks its
// glyph as gkUp plus a direction index from 0 to 3.
enum TGlyphKind { gkNone, gkUp, gkDown, gkLeft, gkRight, gkClose, gkMin, gkMax, gkRestore, gkHelp, gkSys };

// What Plan derives from an element's details: the recipe to look up, the shape to paint and the
// glyph to put on it.
struct TPlan {
    // Always "family.state", for example "button.push.hot", which is the name passed to
    // Style.Recipe.
    std::string Key;
    TShape Shape = shBox;
    TGlyphKind Glyph = gkNone;
    // For boxes this swaps the gradient direction of the recipe. For lines it selects a vertical
    // line instead of a horizontal one.
    bool Vertical = false;
};

const char* const kState4[] = {"normal", "hot", "pressed", "disabled"};

// Folds any state into the four names: 1 gives normal, 4 gives disabled, and 0 or anything above 4
// clamps to normal or disabled.
const char* State4(int s) { return kState4[std::clamp(s - 1, 0, 3)]; }

// Maps element, part and state to a plan. Any element without a case gets the panel background as
// a plain box.
TPlan Plan(const TThemedElementDetails& D) {
    TPlan p;
    const int part = D.Part, s = D.State;
    auto key = [&](const char* family, const char* state) { p.Key = std::string(family) + "." + state; };
    switch (D.Element) {
    case teButton:
        if (part == 2) {
            // Radio states run in two runs of four, unchecked then checked. (s - 1) % 4 + 1 folds
            // them to 1..4, so s = 6 gives "hot" and a checked dot.
            key("button.radio", State4((s - 1) % 4 + 1));
            p.Shape = s > 4 ? shRadioChecked : shRadio;
        } else if (part == 3) {
            key("button.check", State4((s - 1) % 4 + 1));
            // Check states come in groups of four: unchecked, checked, mixed. s = 10 gives group 2
            // (mixed) and state (9 % 4) + 1 = 2, "hot". A group of 3 or more paints an empty box.
            int group = (s - 1) / 4;
            p.Shape = group == 1 ? shCheck : group == 2 ? shMixed : shBox;
        } else if (part == 4) {
            key("button.group", s == 2 ? "disabled" : "normal");
        } else {
            // States 5 and 6 both map to the "default" push-button recipe.
            static const char* const st[] = {"normal", "hot", "pressed", "disabled", "default", "default"};
            key("button.push", st[std::clamp(s - 1, 0, 5)]);
        }
        break;
    case teComboBox:
        if (part == 4) {
            key("combobox.border", State4(s));
        } else if (part == 5) {
            key("button.push", State4(s));
        } else {
            key("combobox.button", State4(s));
            p.Shape = shArrow;
            p.Glyph = gkDown;
        }
        break;
    case teEdit: {
        static const char* const text[] = {"normal", "hot", "focused", "disabled", "focused", "readonly", "normal"};
        static const char* const back[] = {"normal", "hot", "disabled", "focused", "readonly", "normal"};
        static const char* const bord[] = {"normal", "hot", "focused", "disabled"};
        // Part 2 paints nothing, but still receives a key from the text table below, so
        // RecipeKeyOf answers for it.
        if (part == 2) p.Shape = shNothing;
        if (part == 3) key("edit.field", back[std::clamp(s - 1, 0, 5)]);
        else if (part == 5) key("edit.field", back[std::clamp(s - 1, 0, 3)]);
        else if (part == 6) key("edit.field", bord[std::clamp(s - 1, 0, 3)]);
        else key("edit.field", text[std::clamp(s - 1, 0, 6)]);
        break;
    }
    case teScrollBar:
        if (part == 1) {
            // States 1 to 16 are four per direction; from 17 on, each state is the hot state of
            // one direction. s = 6 gives direction 1 (down) and "hot", and s = 19 gives direction
            // 2 (left), also hot.
            int dir = s >= 17 ? s - 17 : (s - 1) / 4;
            key("scrollbar.arrow", s >= 17 ? "hot" : State4((s - 1) % 4 + 1));
            p.Shape = shArrow;
            p.Glyph = TGlyphKind(gkUp + std::clamp(dir, 0, 3));
        } else if (part == 2 || part == 3) {
            key("scrollbar.thumb", State4(s));
            p.Vertical = part == 3;
        } else if (part >= 4 && part <= 7) {
            key("scrollbar.track", "normal");
        } else {
            key("scrollbar.track", "normal");
            // Only part 10, the size box, paints a grip; other trailing parts paint nothing.
            p.Shape = part == 10 ? shGrip : shNothing;
        }
        break;
    case teSpin:
    case tePage:
        key("spin.button", State4(s));
        p.Shape = shArrow;
        // Spin and page buttons share one recipe: part 1 up, 2 down, 3 right, and any other part
        // left.
        p.Glyph = part == 1 ? gkUp : part == 2 ? gkDown : part == 3 ? gkRight : gkLeft;
        break;
    case teTab:
        if (part >= 1 && part <= 8) {
            // States 3 and 5 both give "tab.item.selected". The tab painter recognises a selected
            // tab by exactly that key.
            static const char* const st[] = {"normal", "hot", "selected", "disabled", "selected"};
            key("tab.item", st[std::clamp(s - 1, 0, 4)]);
            p.Shape = shTab;
        } else if (part == 9) {
            key("tab.pane", "normal");
        } else {
            key("panel.background", "normal");
        }
        break;
    case teHeader:
        if (part == 4) {
            key("header.item", "normal");
            p.Shape = shArrow;
            // Part 4 is a sort arrow pointing down only in state 2.
            p.Glyph = s == 2 ? gkDown : gkUp;
        } else {
            static const char* const st[] = {"normal", "hot", "pressed"};
            key("header.item", st[std::clamp(s - 1, 0, 2)]);
        }
        break;
    case teProgress:
        key(part == 1 || part == 2 ? "progress.bar" : "progress.chunk", "normal");
        // Even parts are vertical, which turns the recipe's gradient a quarter turn in PaintBox.
        p.Vertical = part % 2 == 0;
        break;
    case teTrackBar:
        // Parts up to 2 are tracks, parts 3 to 8 thumbs, and the rest tick lines.
        if (part <= 2) {
            key("trackbar.track", "normal");
        } else if (part <= 8) {
            static const char* const st[] = {"normal", "hot", "pressed", "hot", "disabled"};
            key("trackbar.thumb", st[std::clamp(s - 1, 0, 4)]);
        } else {
            key("trackbar.track", "normal");
            p.Shape = shLine;
        }
        break;
    case teToolBar:
        if (part >= 5) {
            key("panel.bevel", "normal");
            p.Shape = shLine;
            // Parts from 5 on are separators, and only part 6 runs vertically. Parts 2 and 4 below
            // carry a drop-down arrow, painted in a 12-pixel strip at the button's right edge.
            p.Vertical = part == 6;
        } else {
            static const char* const st[] = {"normal", "hot", "pressed", "disabled", "checked", "checked", "hot", "hot"};
            key("toolbar.button", st[std::clamp(s - 1, 0, 7)]);
            if (part == 2 || part == 4) p.Glyph = gkDown;
        }
        break;
    case teRebar:
        key("toolbar.background", "normal");
        break;
    case teWindow:
        if (part >= 1 && part <= 6) {
            key("window.caption", s == 1 ? "active" : "inactive");
        } else if (part >= 7 && part <= 12) {
            key("window.frame", s == 1 ? "active" : "inactive");
        } else if (part >= 13 && part <= 24) {
            // Of the caption-button parts 13 to 24, only 18 to 20 use the close recipe. The rest
            // share the generic window-button recipe and differ only by glyph.
            bool close = part == 18 || part == 19 || part == 20;
            key(close ? "window.close" : "window.button", State4(s));
            p.Shape = shCaptionButton;
            p.Glyph = close ? gkClose
                      : part == 15 || part == 16 ? gkMin
                      : part == 17 ? gkMax
                      : part == 21 || part == 22 ? gkRestore
                      : part == 23 || part == 24 ? gkHelp
                                                 : gkSys;
        } else if (part >= 25 && part <= 28) {
            // Odd parts 25 and 27 are tracks in the fixed "normal" state; even parts are thumbs
            // that follow the state.
            key(part % 2 ? "scrollbar.track" : "scrollbar.thumb", part % 2 ? "normal" : State4(s));
        } else {
            key("panel.background", "normal");
        }
        break;
    case teListView:
    case teTreeview:
    case teCheckListBox:
        // Tree parts from 2 on are glyphs: part 3 a line, the others an arrow. The arrow points
        // down only for parts 2 or 4 in state 2.
        if (D.Element == teTreeview && part >= 2) {
            key("list.item", "normal");
            p.Shape = part == 3 ? shLine : shArrow;
            p.Glyph = (part == 2 || part == 4) && s == 2 ? gkDown : gkRight;
        } else if (part == 1 || (D.Element == teCheckListBox && part == 1)) {
            // Item states: 1 normal, 2 and 6 hot, 4 disabled, 3 and 5 selected. Out-of-range
            // states clamp to 1 or 6.
            int st = std::clamp(s, 1, 6);
            key("list.item", st == 1 ? "normal" : st == 2 || st == 6 ? "hot" : st == 4 ? "disabled" : "selected");
        } else {
            key("list.background", "normal");
        }
        break;
    case teGrid:
        if (part == 2) key("grid.fixed", State4(s));
        else key(s == 1 ? "list.background" : "list.item", s == 1 ? "normal" : "selected");
        break;
    case teMenu:
        if (part == 9 || part == 10 || part == 13) key("menu.popup", "normal");
        else if (part == 14) key("menu.item", s == 2 || s == 4 ? "hot" : s == 3 ? "disabled" : "normal");
        else if (part == 8) key(s == 2 || s == 3 ? "menu.item" : "menu.bar", s == 2 || s == 3 ? "hot" : "normal");
        else if (part == 15 || part == 6) {
            key("panel.bevel", "normal");
            p.Shape = shLine;
        } else if (part == 11) {
            // Odd states use the normal check recipe and even ones the disabled one. States 1 and
            // 2 draw a tick, later ones a radio dot.
            key("button.check", s % 2 ? "normal" : "disabled");
            p.Shape = s <= 2 ? shCheck : shRadioChecked;
        } else if (part == 16) {
            key("menu.item", s == 2 ? "disabled" : "normal");
            p.Shape = shArrow;
            p.Glyph = gkRight;
        } else {
            key("menu.bar", "normal");
        }
        break;
    case teToolTip:
    case teHint:
        if (D.Element == teToolTip && part == 5) {
            key("window.close", s == 2 ? "hot" : s == 3 ? "pressed" : "normal");
            p.Shape = shCaptionButton;
            p.Glyph = gkClose;
        } else {
            key("hint.background", "normal");
        }
        break;
    case tePanel:
        key(part == 2 ? "panel.bevel" : "panel.background", "normal");
        break;
    case teStatus:
        key("status.pane", "normal");
        if (part == 3) p.Shape = shGrip;
        break;
    case teTextLabel:
        key("textlabel.text", "normal");
        p.Shape = shNothing;
        break;
    default:
        key("panel.background", "normal");
        break;
    }
    return p;
}

// Owns a solid brush and deletes it at scope end. It is only handed to FillRect and FrameRect,
// never selected into the DC.
struct TGdiBrush {
    HBRUSH H;
    explicit TGdiBrush(TColor c) : H(CreateSolidBrush(COLORREF(c))) {}
    ~TGdiBrush() { DeleteObject(H); }
};

// TColor holds red in the low byte, then green, then blue. COLOR16 wants 16-bit intensities, so
// each byte is shifted up: 0xFF becomes 0xFF00. c1 sits at the top-left vertex and c2 at the
// bottom-right.
void FillGradient(HDC DC, const TRect& R, TColor c1, TColor c2, bool Vertical) {
    TRIVERTEX v[2];
    v[0].x = R.Left, v[0].y = R.Top;
    v[1].x = R.Right, v[1].y = R.Bottom;
    auto set = [](TRIVERTEX& t, TColor c) {
        t.Red = COLOR16((c & 0xFF) << 8);
        t.Green = COLOR16(((c >> 8) & 0xFF) << 8);
        t.Blue = COLOR16(((c >> 16) & 0xFF) << 8);
    };
    set(v[0], c1);
    set(v[1], c2);
    GRADIENT_RECT gr{0, 1};
    GradientFill(DC, v, 2, &gr, 1, Vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// Paints a recipe box in three stages. Fill and highlight happen inside a clip of the rounded or
// elliptic shape, the clip is dropped, then the border is drawn over the edge.
void PaintBox(HDC DC, const TRecipe& Rc, const TRect& R, bool Vertical, bool Ellipse = false) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    // The radius is capped at half the shorter side: Radius 8 on a 10 by 30 box becomes 5.
    int radius = std::min({Rc.Radius, (R.Right - R.Left) / 2, (R.Bottom - R.Top) / 2});
    // SaveDC and the RestoreDC below bring the caller's clip back unchanged.
    int saved = SaveDC(DC);
    HRGN rgn = nullptr;
    // Regions end before their right and bottom, as rectangles do: the frame stays inside R.
    if (Ellipse) rgn = CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom);
    else if (radius > 0) rgn = CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom, radius * 2, radius * 2);
    if (rgn) {
        // A clip region is in device coordinates and the shape in logical ones: a graphic
        // control paints through a moved viewport.
        POINT org{0, 0};
        LPtoDP(DC, &org, 1);
        OffsetRgn(rgn, org.X, org.Y);
        // RGN_AND intersects with the existing clip, so the caller's clipping still holds.
        ExtSelectClipRgn(DC, rgn, RGN_AND);
        // The region goes back to logical coordinates because FrameRgn below reads it that way.
        OffsetRgn(rgn, -org.X, -org.Y);
    }
    // A solid fill of clNone leaves what is already there.
    if (Rc.Fill == fkSolid && Rc.Fill1 != clNone) {
        TGdiBrush b(Rc.Fill1);
        FillRect(DC, &R, b.H);
    } else if (Rc.Fill == fkVertical || Rc.Fill == fkHorizontal) {
        bool v = Rc.Fill == fkVertical;
        // Vertical swaps the direction the recipe names: a vertical scroll-bar thumb with an
        // fkVertical recipe gets a left-to-right gradient.
        FillGradient(DC, R, Rc.Fill1, Rc.Fill2, Vertical ? !v : v);
    }
    if (Rc.Highlight != clNone) {
        TGdiBrush b(Rc.Highlight);
        // The highlight is one pixel tall just inside the border, so with BorderWidth 2 it lies on
        // the third row.
        int bw = Rc.Border != clNone ? Rc.BorderWidth : 0;
        TRect top{R.Left + bw, R.Top + bw, R.Right - bw, R.Top + bw + 1};
        FillRect(DC, &top, b.H);
    }
    // The border is painted after the clip is gone so that the shape's own edge is not cut away.
    if (rgn) SelectClipRgn(DC, nullptr);
    RestoreDC(DC, saved);
    if (Rc.Border != clNone && Rc.BorderWidth > 0) {
        TGdiBrush b(Rc.Border);
        if (rgn) {
            FrameRgn(DC, rgn, b.H, Rc.BorderWidth, Rc.BorderWidth);
        } else {
            TRect f = R;
            // Square frames are nested one pixel apart. BorderWidth 2 on a 10 by 10 box frames 10
            // by 10 and then 8 by 8, stopping early if the box collapses.
            for (int i = 0; i < Rc.BorderWidth && f.Right > f.Left && f.Bottom > f.Top; ++i) {
                FrameRect(DC, &f, b.H);
                f = TRect(f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1);
            }
        }
    }
    // Deleted only now because FrameRgn above still needs it.
    if (rgn) DeleteObject(rgn);
}

void Line(HDC DC, int x1, int y1, int x2, int y2) {
    MoveToEx(DC, x1, y1, nullptr);
    LineTo(DC, x2, y2);
}

void PaintGlyph(HDC DC, TGlyphKind Kind, TColor Color, const TRect& R) {
    if (Kind == gkNone || Color == clNone) return;
    int w = R.Right - R.Left, h = R.Bottom - R.Top;
    int cx = R.Left + w / 2, cy = R.Top + h / 2;
    // n is the glyph's half-size, at least 2. A 16 by 16 rect gives n = 4 and a pen width of
    // max(1, 16 / 12) = 1.
    int n = std::max(2, std::min(w, h) / 4);
    HPEN pen = CreatePen(PS_SOLID, std::max(1, std::min(w, h) / 12), COLORREF(Color));
    HBRUSH br = CreateSolidBrush(COLORREF(Color));
    // Pen and brush share the colour so Polygon outlines and fills the arrows alike. Both are
    // restored and deleted at the end.
    HGDIOBJ op = SelectObject(DC, pen), ob = SelectObject(DC, br);
    POINT pts[3];
    switch (Kind) {
    case gkUp: pts[0] = {cx - n, cy + n / 2}, pts[1] = {cx + n, cy + n / 2}, pts[2] = {cx, cy - n / 2 - 1}; Polygon(DC, pts, 3); break;
    case gkDown: pts[0] = {cx - n, cy - n / 2}, pts[1] = {cx + n, cy - n / 2}, pts[2] = {cx, cy + n / 2 + 1}; Polygon(DC, pts, 3); break;
    case gkLeft: pts[0] = {cx + n / 2, cy - n}, pts[1] = {cx + n / 2, cy + n}, pts[2] = {cx - n / 2 - 1, cy}; Polygon(DC, pts, 3); break;
    case gkRight: pts[0] = {cx - n / 2, cy - n}, pts[1] = {cx - n / 2, cy + n}, pts[2] = {cx + n / 2 + 1, cy}; Polygon(DC, pts, 3); break;
    case gkClose:
        // LineTo stops short of its end point, so the extra pixel lets each stroke reach the
        // corner at cx + n.
        Line(DC, cx - n, cy - n, cx + n + 1, cy + n + 1);
        Line(DC, cx + n, cy - n, cx - n - 1, cy + n + 1);
        break;
    case gkMin: {
        // A two-pixel bar along the bottom of the glyph's square.
        TRect b{cx - n, cy + n - 1, cx + n + 1, cy + n + 1};
        FillRect(DC, &b, br);
        break;
    }
    case gkMax: {
        // A frame with a two-pixel bar across its top.
        TRect b{cx - n, cy - n, cx + n + 1, cy + n + 1};
        FrameRect(DC, &b, br);
        TRect t{b.Left, b.Top, b.Right, b.Top + 2};
        FillRect(DC, &t, br);
        break;
    }
    case gkRestore: {
        // Two frames, the back one shifted right and up, the front one left and down, so that they
        // overlap.
        TRect back{cx - n + 2, cy - n, cx + n + 1, cy + n - 2};
        TRect front{cx - n, cy - n + 3, cx + n - 2, cy + n + 1};
        FrameRect(DC, &back, br);
        TGdiBrush none(0);
        FrameRect(DC, &front, br);
        break;
    }
    case gkHelp: {
        TRect q = R;
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, COLORREF(Color));
        ::DrawText(DC, u"?", 1, &q, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    case gkSys: {
        TRect b{cx - n, cy - n, cx + n, cy + n};
        FillRect(DC, &b, br);
        break;
    }
    default: break;
    }
    SelectObject(DC, op);
    SelectObject(DC, ob);
    DeleteObject(pen);
    DeleteObject(br);
}

void PaintCheck(HDC DC, TColor Color, const TRect& R) {
    int w = R.Right - R.Left, h = R.Bottom - R.Top;
    HPEN pen = CreatePen(PS_SOLID, std::max(2, std::min(w, h) / 6), COLORREF(Color));
    HGDIOBJ op = SelectObject(DC, pen);
    // The tick is three points at fixed fractions of the box. On 20 by 20 it runs (4,10), (8,14),
    // (15,6) with a pen of max(2, 20 / 6) = 3.
    MoveToEx(DC, R.Left + w * 22 / 100, R.Top + h * 52 / 100, nullptr);
    LineTo(DC, R.Left + w * 42 / 100, R.Top + h * 72 / 100);
    LineTo(DC, R.Left + w * 78 / 100, R.Top + h * 30 / 100);
    SelectObject(DC, op);
    DeleteObject(pen);
}

} // namespace

// Gives the same recipe name that DrawStyleElement looks up for these details.
std::string RecipeKeyOf(const TThemedElementDetails& Details) { return Plan(Details).Key; }

bool DrawStyleElement(HDC DC, const TStyleData& Style, const TThemedElementDetails& Details, const TRect& R) {
    // Returns false only for a missing DC or an empty rect. Every other case returns true, even
    // when nothing is painted.
    if (!DC || R.Right <= R.Left || R.Bottom <= R.Top) return false;
    TPlan p = Plan(Details);
    const TRecipe& rc = Style.Recipe(p.Key);
    switch (p.Shape) {
    case shNothing: return true;
    case shLine: {
        // Lines take the border colour, else the glyph colour; with neither, nothing is drawn.
        TColor c = rc.Border != clNone ? rc.Border : rc.Glyph;
        if (c == clNone) return true;
        TGdiBrush b(c);
        // A one-pixel line through the centre, two pixels short of each end: horizontal in a 20 by
        // 20 rect, it covers x 2 to 18 on row 10.
        TRect l = p.Vertical ? TRect((R.Left + R.Right) / 2, R.Top + 2, (R.Left + R.Right) / 2 + 1, R.Bottom - 2)
                             : TRect(R.Left + 2, (R.Top + R.Bottom) / 2, R.Right - 2, (R.Top + R.Bottom) / 2 + 1);
        FillRect(DC, &l, b.H);
        return true;
    }
    case shGrip: {
        PaintBox(DC, rc, R, p.Vertical);
        // Grip dots take the bevel border colour, falling back to mid grey.
        TColor c = Style.Recipe("panel.bevel.normal").Border;
        TGdiBrush b(c == clNone ? TColor(0x808080) : c);
        // Row i holds i + 1 dots of 2 by 2 on a 4-pixel grid, set against the bottom-right corner.
        // This gives a triangle of 1, 2 and 3 dots.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j) {
                TRect d{R.Right - 4 - 4 * j, R.Bottom - 4 - 4 * (2 - i), R.Right - 2 - 4 * j, R.Bottom - 2 - 4 * (2 - i)};
                FillRect(DC, &d, b.H);
            }
        return true;
    }
    case shCheck:
    case shMixed:
    case shBox:
        PaintBox(DC, rc, R, p.Vertical);
        if (p.Shape == shCheck) PaintCheck(DC, rc.Glyph, R);
        if (p.Shape == shMixed && rc.Glyph != clNone) {
            TGdiBrush b(rc.Glyph);
            int w = R.Right - R.Left, h = R.Bottom - R.Top;
            // The mixed mark is the middle half of the box: 4 to 12 in a 16-pixel box.
            TRect m{R.Left + w / 4, R.Top + h / 4, R.Right - w / 4, R.Bottom - h / 4};
            FillRect(DC, &m, b.H);
        }
        if (p.Glyph != gkNone) {
            TRect g = R;
            if (Details.Element == teToolBar) g = TRect(R.Right - 12, R.Top, R.Right, R.Bottom);
            // Glyphs use the glyph colour, falling back to the text colour.
            PaintGlyph(DC, p.Glyph, rc.Glyph != clNone ? rc.Glyph : rc.Text, g);
        }
        return true;
    case shRadio:
    case shRadioChecked: {
        // The circle is the largest centred square: in 20 by 14 it is 14 wide, starting 3 pixels
        // in.
        int d = std::min(R.Right - R.Left, R.Bottom - R.Top);
        TRect c{R.Left + (R.Right - R.Left - d) / 2, R.Top + (R.Bottom - R.Top - d) / 2, 0, 0};
        c.Right = c.Left + d;
        c.Bottom = c.Top + d;
        PaintBox(DC, rc, c, false, true);
        if (p.Shape == shRadioChecked && rc.Glyph != clNone) {
            HBRUSH br = CreateSolidBrush(COLORREF(rc.Glyph));
            // The null pen keeps the dot free of an outline.
            HGDIOBJ ob = SelectObject(DC, br), op = SelectObject(DC, GetStockObject(NULL_PEN));
            // The dot is inset 30% of the diameter, at least 2. The +1 on the far sides keeps it
            // centred, since Ellipse leaves out its right and bottom edges.
            int in = std::max(2, d * 3 / 10);
            Ellipse(DC, c.Left + in, c.Top + in, c.Right - in + 1, c.Bottom - in + 1);
            SelectObject(DC, ob);
            SelectObject(DC, op);
            DeleteObject(br);
        }
        return true;
    }
    case shArrow:
    case shCaptionButton: {
        TRect b = R;
        // The caption-button box is inset one pixel, but its glyph is still centred on the full
        // rect.
        if (p.Shape == shCaptionButton) b = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        PaintBox(DC, rc, b, false);
        PaintGlyph(DC, p.Glyph, rc.Glyph != clNone ? rc.Glyph : rc.Text, R);
        return true;
    }
    case shTab: {
        // Tabs stand on the pane: no border along their foot, and the selected one is taller.
        TRect t = R;
        bool sel = p.Key == "tab.item.selected";
        // Unselected tabs start two pixels lower, so the selected one stands taller.
        if (!sel) t.Top += 2;
        TRecipe body = rc;
        body.Highlight = clNone;
        // The box runs Radius + 1 pixels below the rect, so its rounded lower corners and bottom
        // border lie past the tab's foot. The highlight is removed from this copy and drawn
        // instead as a two-pixel stripe on top.
        PaintBox(DC, body, TRect(t.Left, t.Top, t.Right, t.Bottom + body.Radius + 1), false);
        if (rc.Highlight != clNone) {
            TGdiBrush hb(rc.Highlight);
            TRect stripe{t.Left + 1, t.Top, t.Right - 1, t.Top + 2};
            FillRect(DC, &stripe, hb.H);
        }
        return true;
    }
    }
    return true;
}
