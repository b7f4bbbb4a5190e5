// The non-client area: borders, caption and system buttons, window scroll bars (drawn and
// tracked here), hit testing, the move/size loop, and DefWindowProc.

#include "WndInternal.h"
#include "rtl/Clock.h"

#include <algorithm>
#include <cstdlib>

using namespace wm;

namespace {
// Local names for the system colour indices that the drawing code passes to SysColorRGB and
// GetSysColor.
enum : int {
    COLOR_SCROLLBAR_ = 0, COLOR_ACTIVECAPTION_ = 2, COLOR_INACTIVECAPTION_ = 3, COLOR_WINDOWFRAME_ = 6,
    COLOR_CAPTIONTEXT_ = 9, COLOR_ACTIVEBORDER_ = 10, COLOR_INACTIVEBORDER_ = 11, COLOR_BTNFACE_ = 15,
    COLOR_BTNSHADOW_ = 16, COLOR_GRAYTEXT_ = 17, COLOR_BTNTEXT_ = 18, COLOR_INACTIVECAPTIONTEXT_ = 19,
    COLOR_BTNHIGHLIGHT_ = 20, COLOR_3DDKSHADOW_ = 21, COLOR_3DLIGHT_ = 22,
    COLOR_GRADIENTACTIVECAPTION_ = 27, COLOR_GRADIENTINACTIVECAPTION_ = 28
};

// Where each part of the frame lies, in window coordinates.
struct TNCLayout {
    int Frame = 0;      // outer border thickness
    bool Thick = false; // sizing border
    bool Raised = false; // a 3-D dialog or sizing frame (else a flat line)
    int Edge = 0;       // client edge (2) or static edge (1)
    TRect Inner;        // inside frame and caption: edge + scroll bars + client
    TRect Caption;      // empty when none
    // Each of these stays a default (empty) rectangle when the style lacks that part.
    // PaintNonClient skips empty ones, and NCHitTest tests points against them with Contains.
    TRect Close, Max, Min, SysMenu;
    TRect VScroll, HScroll, SizeBox;
};

// Builds the frame layout from the style bits and the current window and client rectangles, in
// window coordinates with the window's top-left at 0,0. It is recomputed on every call, so it
// follows style changes at once. The frame kinds are tested in order: a sizing frame, then a
// dialog frame, then a plain border.
TNCLayout Layout(TWnd* w) {
    TNCLayout l;
    DWORD st = w->Style, ex = w->ExStyle;
    TRect r(0, 0, w->Rect.Width(), w->Rect.Height());
    if (st & WS_THICKFRAME) {
        l.Frame = Metric(SM_CXFRAME);
        l.Thick = l.Raised = true;
    } else if ((st & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        l.Frame = Metric(SM_CXDLGFRAME);
        l.Raised = true;
    } else if (st & WS_BORDER) {
        l.Frame = Metric(SM_CXBORDER);
    }
    // A client edge is SM_CXEDGE thick and a static edge one pixel. PaintNonClient draws a double
    // line only when this is 2 and a single line only when it is 1.
    l.Edge = (ex & WS_EX_CLIENTEDGE) ? Metric(SM_CXEDGE) : (ex & WS_EX_STATICEDGE) ? 1 : 0;
    TRect in = r;
    in.Inflate(-l.Frame, -l.Frame);
    // WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME, so both must be set. A captioned
    // window without WS_THICKFRAME therefore takes its frame width from SM_CXDLGFRAME.
    if ((st & WS_CAPTION) == WS_CAPTION) {
        int ch = (ex & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION);
        // The caption rectangle is one pixel shorter than the caption height. The row below it is
        // painted as a separator and still counts as caption in NCHitTest. Example: with frame 4
        // and height 18, the caption spans rows 4..21 and the inner area starts at 22.
        l.Caption = Rect(in.Left, in.Top, in.Right, in.Top + ch - 1);
        in.Top += ch;
        int bw = ((ex & WS_EX_TOOLWINDOW) ? Metric(SM_CXSMSIZE) : Metric(SM_CXSIZE)) - 2;
        int bh = ((ex & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMSIZE) : Metric(SM_CYSIZE)) - 4;
        // Example: with SM_CXSIZE 36 and SM_CYSIZE 18, bw starts at 34 and bh at 14. The cap is
        // 14+2+11 = 27, so each button ends up 27 wide.
        bw = std::min(bw, bh + 2 + bw / 3); // wide classic buttons look odd: keep them near square
        int top = l.Caption.Top + (l.Caption.Height() - bh) / 2;
        // Buttons are placed from right to left, starting 2 pixels inside the caption's right end.
        // Close comes first, followed by a 2-pixel gap.
        int right = l.Caption.Right - 2;
        if (st & WS_SYSMENU) {
            l.Close = Rect(right - bw, top, right, top + bh);
            right -= bw + 2;
            // Either box style adds both Min and Max, side by side with no gap between them. Tool
            // windows get only Close.
            if ((st & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(ex & WS_EX_TOOLWINDOW)) {
                l.Max = Rect(right - bw, top, right, top + bh);
                l.Min = Rect(right - 2 * bw, top, right - bw, top + bh);
            }
            // The system-menu hot spot is a square the height of the caption at its left end. It
            // is used only for hit testing and is never drawn.
            l.SysMenu = Rect(l.Caption.Left + 1, l.Caption.Top, l.Caption.Left + 1 + l.Caption.Height(), l.Caption.Bottom);
        }
    }
    l.Inner = in;
    TRect c = w->Client;
    // Each scroll bar lies just outside the client rectangle, where WM_NCCALCSIZE reserved room
    // for it. It is dropped when there is no room inside the inner edge. This happens when
    // DefWindowProc skipped the reservation because the area was narrower than the bar.
    if (st & WS_VSCROLL) {
        l.VScroll = Rect(c.Right, c.Top, c.Right + Metric(SM_CXVSCROLL), c.Bottom);
        if (c.Right + Metric(SM_CXVSCROLL) > in.Right - l.Edge) l.VScroll = TRect();
    }
    if (st & WS_HSCROLL) {
        l.HScroll = Rect(c.Left, c.Bottom, c.Right, c.Bottom + Metric(SM_CYHSCROLL));
        if (c.Bottom + Metric(SM_CYHSCROLL) > in.Bottom - l.Edge) l.HScroll = TRect();
    }
    // The size box fills the corner square between the two bars. It exists only when both bars are
    // shown.
    if (!l.VScroll.IsEmpty() && !l.HScroll.IsEmpty())
        l.SizeBox = Rect(l.VScroll.Left, l.HScroll.Top, l.VScroll.Right, l.HScroll.Bottom);
    return l;
}

// Parts of a scroll bar along its axis.
struct TSBParts {
    TRect Bar, Arrow1, Arrow2, Track, Thumb;
    int TrackLen = 0, ThumbLen = 0, ThumbOffset = 0;
    bool HasThumb = false;
};

// The largest position that still lets a full page fit. Example: Min 0, Max 99, Page 10 gives 90.
// A page of 0 or 1 gives Max.
int MaxScrollPos(const TScrollBarState& s) { return s.Max - std::max<int>(int(s.Page) - 1, 0); }

// Splits a bar into two arrows, the track between them, and a thumb placed for pos. Each arrow is
// a square the bar's thickness, or half the length when the bar is shorter than two thicknesses.
// When there is nothing to scroll, the page covers the range, or both arrows are disabled, the
// result has no thumb.
TSBParts SBParts(const TRect& bar, bool vert, const TScrollBarState& s, int pos) {
    TSBParts p;
    p.Bar = bar;
    int len = vert ? bar.Height() : bar.Width();
    int thick = vert ? bar.Width() : bar.Height();
    int arrow = std::min(thick, len / 2);
    if (vert) {
        p.Arrow1 = Rect(bar.Left, bar.Top, bar.Right, bar.Top + arrow);
        p.Arrow2 = Rect(bar.Left, bar.Bottom - arrow, bar.Right, bar.Bottom);
        p.Track = Rect(bar.Left, bar.Top + arrow, bar.Right, bar.Bottom - arrow);
    } else {
        p.Arrow1 = Rect(bar.Left, bar.Top, bar.Left + arrow, bar.Bottom);
        p.Arrow2 = Rect(bar.Right - arrow, bar.Top, bar.Right, bar.Bottom);
        p.Track = Rect(bar.Left + arrow, bar.Top, bar.Right - arrow, bar.Bottom);
    }
    p.TrackLen = len - 2 * arrow;
    int range = s.Max - s.Min + 1;
    if (range <= 1 || (s.Page && int(s.Page) >= range) || s.Disabled == ESB_DISABLE_BOTH) return p;
    // The thumb's length is proportional to the page, with a minimum of 8. Without a page it is a
    // square. Example: track 100, page 10, range 100 gives a thumb of 10.
    p.ThumbLen = s.Page ? std::max(int(Int64(p.TrackLen) * s.Page / range), 8) : thick;
    // A thumb that cannot fit in the track is not shown, and HasThumb stays false.
    if (p.ThumbLen > p.TrackLen) return p;
    int span = std::max(MaxScrollPos(s) - s.Min, 1);
    // Example, continuing: MaxScrollPos is 90, so pos 45 gives an offset of 90*45/90 = 45. The
    // position is clamped first, so an out-of-range TrackPos still draws inside the track. Int64
    // keeps the product from overflowing.
    p.ThumbOffset = int(Int64(p.TrackLen - p.ThumbLen) * (std::clamp(pos, s.Min, MaxScrollPos(s)) - s.Min) / span);
    p.HasThumb = true;
    if (vert)
        p.Thumb = Rect(bar.Left, p.Track.Top + p.ThumbOffset, bar.Right, p.Track.Top + p.ThumbOffset + p.ThumbLen);
    else
        p.Thumb = Rect(p.Track.Left + p.ThumbOffset, bar.Top, p.Track.Left + p.ThumbOffset + p.ThumbLen, bar.Bottom);
    return p;
}

// Drawing into the top-level buffer through the window's visible region.
struct TPainter {
    // Clip is in buffer coordinates. Org shifts the window-coordinate rectangles handed to Fill,
    // FillRGB and Frame into the buffer.
    TWnd* Top;
    TRegion Clip;
    TPoint Org; // window origin in the buffer
    void Fill(TRect r, int color) {
        r.Offset(Org.X, Org.Y);
        FillBuffer(Top, Clip, r, SysColorRGB(color));
    }
    void FillRGB(TRect r, std::uint32_t rgb) {
        r.Offset(Org.X, Org.Y);
        FillBuffer(Top, Clip, r, rgb);
    }
    // Two-colour 1-pixel frame: top/left in a, bottom/right in b.
    void Frame(const TRect& r, int a, int b) {
        if (r.IsEmpty()) return;
        Fill(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), a);
        Fill(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), a);
        Fill(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), b);
        Fill(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), b);
    }
    // Two nested frames give the 3-D look. When pressed, the light and dark colours swap, so the
    // button looks sunken.
    void RaisedButton(TRect r, bool pressed) {
        if (r.IsEmpty()) return;
        Fill(r, COLOR_BTNFACE_);
        if (pressed) {
            Frame(r, COLOR_3DDKSHADOW_, COLOR_BTNHIGHLIGHT_);
            r.Inflate(-1, -1);
            Frame(r, COLOR_BTNSHADOW_, COLOR_3DLIGHT_);
        } else {
            Frame(r, COLOR_3DLIGHT_, COLOR_3DDKSHADOW_);
            r.Inflate(-1, -1);
            Frame(r, COLOR_BTNHIGHLIGHT_, COLOR_BTNSHADOW_);
        }
    }
    // A filled triangle pointing in dir (0 up, 1 down, 2 left, 3 right), centred in r.
    void Arrow(const TRect& r, int dir, int color) {
        // Each of the size rows (or columns) is centred on r and widened by half on both sides.
        // Example: size 4 pointing up gives rows of width 1, 3, 5 and 7 from top to bottom.
        // Pointing down reverses that order.
        int size = std::max(2, std::min(r.Width(), r.Height()) / 4);
        TPoint c = r.CenterPoint();
        for (int i = 0; i < size; ++i) {
            int half = (dir == 0 || dir == 2) ? i : size - 1 - i;
            int off = i - size / 2;
            if (dir <= 1)
                Fill(Rect(c.X - half, c.Y + off, c.X + half + 1, c.Y + off + 1), color);
            else
                Fill(Rect(c.X + off, c.Y - half, c.X + off + 1, c.Y + half + 1), color);
        }
    }
};

// Non-client drawing may cover the whole window, including the area over child windows, but never
// the client area. Siblings are clipped only when the window has WS_CLIPSIBLINGS.
TPainter MakePainter(TWnd* w) {
    TPainter p{TopLevelOf(w), VisibleRegion(w, false, false, (w->Style & WS_CLIPSIBLINGS) != 0), WindowOriginInTop(w)};
    p.Clip.Subtract(ClientRectInTop(w));
    return p;
}

void DrawScrollBar(TPainter& p, TWnd* w, const TRect& bar, bool vert) {
    if (bar.IsEmpty()) return;
    const TScrollBarState& s = w->Scroll[vert ? SB_VERT : SB_HORZ];
    // While the thumb is dragged, TrackPos is drawn instead of Pos, so the thumb follows the
    // pointer before the owner updates the position.
    TSBParts parts = SBParts(bar, vert, s, s.Tracking ? s.TrackPos : s.Pos);
    // With no thumb, both arrows are drawn grey, whatever the individual arrow flags say.
    bool off = s.Disabled == ESB_DISABLE_BOTH || !parts.HasThumb;
    p.RaisedButton(parts.Arrow1, false);
    p.RaisedButton(parts.Arrow2, false);
    int a1 = off || (s.Disabled & ESB_DISABLE_LTUP) ? COLOR_GRAYTEXT_ : COLOR_BTNTEXT_;
    int a2 = off || (s.Disabled & ESB_DISABLE_RTDN) ? COLOR_GRAYTEXT_ : COLOR_BTNTEXT_;
    p.Arrow(parts.Arrow1, vert ? 0 : 2, a1);
    p.Arrow(parts.Arrow2, vert ? 1 : 3, a2);
    // The track is the classic dither of face and highlight.
    TRect t = parts.Track;
    t.Offset(p.Org.X, p.Org.Y);
    std::uint32_t face = SysColorRGB(COLOR_BTNFACE_), hi = SysColorRGB(COLOR_BTNHIGHLIGHT_);
    // The dither is written directly into the buffer's pixels rather than through FillBuffer. The
    // clip is therefore also cut to the buffer bounds to keep every index inside it. Stride is
    // divided by 4 to count in pixels.
    if (p.Top->Buffer && p.Top->Buffer->Bits()) {
        TBackBuffer& b = *p.Top->Buffer;
        std::uint32_t* bits = b.Bits();
        int stride = b.Stride() / 4;
        TRegion clip = p.Clip;
        clip.Intersect(t);
        clip.Intersect(Rect(0, 0, b.Width, b.Height));
        for (auto& r : clip.Rects) {
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) bits[std::size_t(y) * stride + x] = ((x + y) & 1) ? face : hi;
            // Each written rectangle is reported so the next present copies it out.
            MarkDirty(p.Top, r);
        }
    }
    // The thumb is drawn last, over the dither.
    if (parts.HasThumb && !off) p.RaisedButton(parts.Thumb, false);
}
} // namespace

namespace wm {
// The result is empty when the bar is hidden or dropped for lack of room.
TRect ScrollBarRect(TWnd* w, int bar) {
    TNCLayout l = Layout(w);
    return bar == SB_VERT ? l.VScroll : l.HScroll;
}

// When set through SetScrollBarPaintHook, this hook is called after DrawScrollBars repaints a
// window's bars. PaintNonClient does not call it.
SCROLLBARPAINTHOOK gScrollBarPaintHook = nullptr;

// Repaints only the scroll bars and size box, not the rest of the frame. It does nothing for
// hidden windows or windows without bars.
void DrawScrollBars(TWnd* w) {
    if (!IsVisibleChain(w)) return;
    TNCLayout l = Layout(w);
    if (l.VScroll.IsEmpty() && l.HScroll.IsEmpty()) return;
    TPainter p = MakePainter(w);
    DrawScrollBar(p, w, l.VScroll, true);
    DrawScrollBar(p, w, l.HScroll, false);
    if (!l.SizeBox.IsEmpty()) p.Fill(l.SizeBox, COLOR_BTNFACE_);
    if (gScrollBarPaintHook) gScrollBarPaintHook(w->Handle);
}

void PaintNonClient(TWnd* w) {
    // When the client rectangle covers the whole window there is no non-client area and nothing to
    // paint.
    if (!IsVisibleChain(w) || w->Client == Rect(0, 0, w->Rect.Width(), w->Rect.Height())) return;
    TNCLayout l = Layout(w);
    TPainter p = MakePainter(w);
    TRect r(0, 0, w->Rect.Width(), w->Rect.Height());
    // The parts are drawn in order: frame, caption, title, buttons, edge, then scroll bars. Later
    // parts overdraw earlier ones. The client area stays untouched because MakePainter clipped it
    // out.
    if (l.Raised) {
        // A sizing band uses the active or inactive border colour, depending on the NCActive state
        // set by WM_NCACTIVATE. A dialog frame uses button face.
        p.Fill(r, l.Thick ? (w->NCActive ? COLOR_ACTIVEBORDER_ : COLOR_INACTIVEBORDER_) : COLOR_BTNFACE_);
        p.Frame(r, COLOR_3DLIGHT_, COLOR_3DDKSHADOW_);
        TRect i = r;
        i.Inflate(-1, -1);
        p.Frame(i, COLOR_BTNHIGHLIGHT_, COLOR_BTNSHADOW_);
        if (l.Thick) {
            // The sizing band's inner line, as the classic frame has it.
            TRect j = r;
            j.Inflate(-(l.Frame - 1), -(l.Frame - 1));
            p.Frame(j, COLOR_BTNFACE_, COLOR_BTNFACE_);
        }
    } else if (l.Frame) {
        p.Frame(r, COLOR_WINDOWFRAME_, COLOR_WINDOWFRAME_);
    }
    if (!l.Caption.IsEmpty()) {
        bool active = w->NCActive;
        std::uint32_t c1 = SysColorRGB(active ? COLOR_ACTIVECAPTION_ : COLOR_INACTIVECAPTION_);
        std::uint32_t c2 = SysColorRGB(active ? COLOR_GRADIENTACTIVECAPTION_ : COLOR_GRADIENTINACTIVECAPTION_);
        int wdt = std::max(1, l.Caption.Width());
        // The caption is drawn one column at a time, blending each channel linearly from c1 to c2.
        // Example: a channel going from 0 to 200 across 100 columns is 100 at column 50. wdt is
        // never 0, so the division is defined.
        for (int x = 0; x < l.Caption.Width(); ++x) {
            auto mix = [&](int sh) {
                int a = (c1 >> sh) & 0xFF, b = (c2 >> sh) & 0xFF;
                return std::uint32_t(a + (b - a) * x / wdt) << sh;
            };
            p.FillRGB(Rect(l.Caption.Left + x, l.Caption.Top, l.Caption.Left + x + 1, l.Caption.Bottom),
                      mix(16) | mix(8) | mix(0));
        }
        // This fills the separator row that Layout left below the caption rectangle.
        p.Fill(Rect(l.Caption.Left, l.Caption.Bottom, l.Caption.Right, l.Caption.Bottom + 1), COLOR_BTNFACE_);
#if QOZ_WM_GDI
        if (!w->Text.empty()) {
            HDC dc = GetWindowDC(w->Handle);
            if (dc) {
                TRect tr = l.Caption;
                tr.Left += 4;
                // The title stops 2 pixels before the leftmost caption button present, or at the
                // caption's end when there are none. Overflowing text ends in an ellipsis.
                tr.Right = (l.Min.IsEmpty() ? (l.Close.IsEmpty() ? l.Caption.Right : l.Close.Left) : l.Min.Left) - 2;
                // The font is created on first use and shared by every window's caption from then
                // on.
                static HFONT font = [] {
                    LOGFONTW lf = UIFont();
                    return CreateFontIndirect(&lf);
                }();
                HGDIOBJ old = SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT_ : COLOR_INACTIVECAPTIONTEXT_));
                DrawText(dc, w->Text.c_str(), int(w->Text.size()), &tr,
                         DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
                SelectObject(dc, old);
                ReleaseDC(w->Handle, dc);
            }
        }
#endif
        // A button matching PressedButton is drawn sunken, with its glyph shifted one pixel down
        // and right. The glyph sits in the button inset by a quarter of each side plus one.
        auto button = [&](const TRect& b, LRESULT hit, int glyph) {
            if (b.IsEmpty()) return;
            p.RaisedButton(b, w->PressedButton == hit);
            TRect g = b;
            g.Inflate(-b.Width() / 4 - 1, -b.Height() / 4 - 1);
            if (w->PressedButton == hit) g.Offset(1, 1);
            int k = COLOR_BTNTEXT_;
            if (glyph == 0) { // close: a cross
                int n = std::min(g.Width(), g.Height());
                for (int i = 0; i < n; ++i) {
                    // Each row draws two pixels of both diagonals, forming a cross n rows tall.
                    p.Fill(Rect(g.Left + i, g.Top + i, g.Left + i + 2, g.Top + i + 1), k);
                    p.Fill(Rect(g.Left + n - 1 - i, g.Top + i, g.Left + n + 1 - i, g.Top + i + 1), k);
                }
            } else if (glyph == 1) { // maximize or restore: a window
                p.Frame(g, k, k);
                p.Fill(Rect(g.Left, g.Top + 1, g.Right, g.Top + 2), k);
            } else { // minimize: a bar
                p.Fill(Rect(g.Left, g.Bottom - 2, g.Right - 2, g.Bottom), k);
            }
        };
        button(l.Close, HTCLOSE, 0);
        button(l.Max, HTMAXBUTTON, 1);
        button(l.Min, HTMINBUTTON, 2);
    }
    // A client edge draws two nested sunken frames, and a static edge draws one.
    if (l.Edge == 2) {
        TRect e = l.Inner;
        p.Frame(e, COLOR_BTNSHADOW_, COLOR_BTNHIGHLIGHT_);
        e.Inflate(-1, -1);
        p.Frame(e, COLOR_3DDKSHADOW_, COLOR_3DLIGHT_);
    } else if (l.Edge == 1) {
        p.Frame(l.Inner, COLOR_BTNSHADOW_, COLOR_BTNHIGHLIGHT_);
    }
    DrawScrollBar(p, w, l.VScroll, true);
    DrawScrollBar(p, w, l.HScroll, false);
    if (!l.SizeBox.IsEmpty()) p.Fill(l.SizeBox, COLOR_BTNFACE_);
}

// Tests are made in window coordinates, in this order: outside, client, frame band, caption,
// scroll bars, size box. Anything left over is border.
LRESULT NCHitTest(TWnd* w, TPoint screen) {
    TPoint o = ScreenOrigin(w);
    TPoint p{screen.X - o.X, screen.Y - o.Y};
    TRect r(0, 0, w->Rect.Width(), w->Rect.Height());
    if (!r.Contains(p)) return HTNOWHERE;
    if (w->Client.Contains(p)) return HTCLIENT;
    TNCLayout l = Layout(w);
    if (l.Frame && !TRect(l.Frame, l.Frame, r.Right - l.Frame, r.Bottom - l.Frame).Contains(p)) {
        if (!l.Thick) return HTBORDER;
        // On a sizing frame, the corner zones reach a caption height plus the frame along each
        // edge. Example: frame 4 and caption 18 give 22. A point at (10,2) is then in the top band
        // within the left corner zone, so the result is HTTOPLEFT.
        int corner = Metric(SM_CYCAPTION) + l.Frame;
        bool left = p.X < corner, right = p.X >= r.Right - corner;
        bool top = p.Y < corner, bottom = p.Y >= r.Bottom - corner;
        if (p.Y < l.Frame) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.Y >= r.Bottom - l.Frame) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.X < l.Frame) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // The caption test includes the separator row below the caption rectangle.
    if (!l.Caption.IsEmpty() && TRect(l.Caption.Left, l.Caption.Top, l.Caption.Right, l.Caption.Bottom + 1).Contains(p)) {
        if (l.Close.Contains(p)) return HTCLOSE;
        if (l.Max.Contains(p)) return HTMAXBUTTON;
        if (l.Min.Contains(p)) return HTMINBUTTON;
        if (l.SysMenu.Contains(p)) return HTSYSMENU;
        return HTCAPTION;
    }
    if (l.VScroll.Contains(p)) return HTVSCROLL;
    if (l.HScroll.Contains(p)) return HTHSCROLL;
    if (l.SizeBox.Contains(p)) {
        // The size box sizes its window only where it sits at the window's corner.
        return (l.Thick && !(w->Style & WS_CHILD)) ? HTBOTTOMRIGHT : HTGROWBOX;
    }
    return HTBORDER;
}
} // namespace wm

// ---------------------------------------------------------------------------------------------
// Scroll bar functions.
namespace {
// Here the range is Max-Min, without the +1 that SBParts uses. Example: Min 0, Max 99 gives 99. A
// page of 50 shows the bar, and a page of 100 hides it.
bool ShouldShow(const TScrollBarState& s) {
    int range = s.Max - s.Min;
    return range > 0 && (!s.Page || int(s.Page) <= range);
}

// SB_BOTH, or any bar other than the two, changes both style bits. An unchanged style returns
// before SetWindowPosInternal, which otherwise recomputes the frame without moving, sizing or
// reordering the window.
void ShowBar(TWnd* w, int bar, bool show) {
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD st = show ? (w->Style | bits) : (w->Style & ~bits);
    if (st == w->Style) return;
    w->Style = st;
    SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
} // namespace

void SetScrollBarPaintHook(SCROLLBARPAINTHOOK Hook) { wm::gScrollBarPaintHook = Hook; }

// SB_CTL is forwarded to the scroll-bar control itself. The window's own bars index Scroll by the
// bar value, so only SB_HORZ and SB_VERT are accepted.
int SetScrollInfo(HWND h, int bar, const SCROLLINFO* si, BOOL redraw) {
    if (!si) return 0;
    if (bar == SB_CTL) return int(SendMessage(h, SBM_SETSCROLLINFO, redraw, LPARAM(si)));
    TWnd* w = FromHandle(h);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    TScrollBarState& s = w->Scroll[bar];
    if (si->fMask & SIF_RANGE) {
        s.Min = si->nMin;
        // Max is raised to at least Min, so the range is never negative.
        s.Max = std::max(si->nMax, si->nMin);
    }
    // The page is capped at the number of positions in the range.
    if (si->fMask & SIF_PAGE) s.Page = std::min<UINT>(si->nPage, UINT(s.Max - s.Min + 1));
    if (si->fMask & SIF_POS) s.Pos = si->nPos;
    // Pos is clamped even when SIF_POS is absent, so a new range or page pulls it back in.
    // Example: Min 0, Max 99, Page 10 moves a Pos of 95 to 90.
    s.Pos = std::clamp(s.Pos, s.Min, std::max(s.Min, MaxScrollPos(s)));
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool show = ShouldShow(s);
        // SIF_DISABLENOSCROLL keeps the bar shown and greys it out instead of hiding it. This
        // overwrites any arrow state set by EnableScrollBar.
        if (si->fMask & SIF_DISABLENOSCROLL) {
            s.Disabled = show ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            ShowBar(w, bar, true);
        } else {
            ShowBar(w, bar, show);
        }
    }
    // The window is looked up again because ShowBar's frame change may have destroyed it.
    if (redraw && (w = FromHandleQuiet(h))) DrawScrollBars(w);
    return s.Pos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* si) {
    if (!si) return FALSE;
    if (bar == SB_CTL) return BOOL(SendMessage(h, SBM_GETSCROLLINFO, 0, LPARAM(si)));
    TWnd* w = FromHandle(h);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    const TScrollBarState& s = w->Scroll[bar];
    // Only the fields named in fMask are written. The rest of the caller's structure is left as it
    // was.
    if (si->fMask & SIF_RANGE) si->nMin = s.Min, si->nMax = s.Max;
    if (si->fMask & SIF_PAGE) si->nPage = s.Page;
    if (si->fMask & SIF_POS) si->nPos = s.Pos;
    // The track position equals Pos except during a thumb drag.
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.Tracking ? s.TrackPos : s.Pos;
    return TRUE;
}

// The value returned is the position before the change, not the clamped new one.
int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return int(SendMessage(h, SBM_SETPOS, WPARAM(pos), redraw));
    TWnd* w = FromHandle(h);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    int old = w->Scroll[bar].Pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int bar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    if (bar == SB_CTL) return int(SendMessage(h, SBM_GETPOS, 0, 0));
    // Returns 0 for an invalid window or bar.
    return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw) {
    if (bar == SB_CTL) return BOOL(SendMessage(h, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(lo), LPARAM(hi)));
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    SetScrollInfo(h, bar, &si, redraw);
    // The result reports whether the window still exists after the change.
    return IsWindow(h);
}

BOOL GetScrollRange(HWND h, int bar, int* lo, int* hi) {
    if (bar == SB_CTL) {
        // For a control, this reports success whatever the control did with the message.
        SendMessage(h, SBM_GETRANGE, WPARAM(lo), LPARAM(hi));
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(h, bar, &si)) return FALSE;
    if (lo) *lo = si.nMin;
    if (hi) *hi = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    // For SB_CTL, the handle is the scroll-bar control, so the window itself is shown or hidden.
    if (bar == SB_CTL) return ShowWindow(h, show ? SW_SHOW : SW_HIDE), TRUE;
    ShowBar(w, bar, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
    if (bar == UINT(SB_CTL)) return BOOL(SendMessage(h, SBM_ENABLE_ARROWS, arrows, 0));
    TWnd* w = FromHandle(h);
    if (!w) return FALSE;
    bool changed = false;
    // b 0 and 1 are SB_HORZ and SB_VERT, which also index Scroll. SB_BOTH sets both. The result is
    // TRUE only when some arrow state actually changed.
    for (int b = 0; b < 2; ++b)
        if (bar == UINT(SB_BOTH) || bar == UINT(b)) {
            changed |= w->Scroll[b].Disabled != arrows;
            w->Scroll[b].Disabled = arrows;
        }
    if (changed) DrawScrollBars(w);
    return changed ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Modal tracking: scroll bars, caption buttons, moving and sizing.
namespace {
// The state of one scroll-bar press. It lives on TrackScrollBar's stack while its modal loop runs.
// StartOffset is the thumb's offset at the press, and Last is the latest pointer position on the
// screen.
struct TScrollTrack {
    TWnd* W;
    HWND H;
    int Bar;
    WORD Code;      // SB_LINEUP... or SB_THUMBTRACK
    TPoint Start;   // screen point of the press
    int StartOffset;
    bool Done = false;
    UINT_PTR Timer = 0;
    TPoint Last;
};
// The timer callback gets no context, so it reaches the current press through this pointer.
// TrackScrollBar saves and restores it around nested loops.
TScrollTrack* gScroll = nullptr;

UINT ScrollMsg(int bar) { return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

TSBParts PartsOf(TWnd* w, int bar) {
    TRect r = ScrollBarRect(w, bar);
    const TScrollBarState& s = w->Scroll[bar];
    return SBParts(r, bar == SB_VERT, s, s.Tracking ? s.TrackPos : s.Pos);
}

// Whether the press's part is still under the pointer (autorepeat stops when it is not).
bool StillOnPart(TScrollTrack& t, TPoint screen) {
    TPoint o = ScreenOrigin(t.W);
    TPoint p{screen.X - o.X, screen.Y - o.Y};
    TSBParts parts = PartsOf(t.W, t.Bar);
    switch (t.Code) {
    case SB_LINEUP: return parts.Arrow1.Contains(p);
    case SB_LINEDOWN: return parts.Arrow2.Contains(p);
    case SB_PAGEUP: return parts.Track.Contains(p) && (t.Bar == SB_VERT ? p.Y < parts.Thumb.Top : p.X < parts.Thumb.Left);
    case SB_PAGEDOWN:
        return parts.Track.Contains(p) && (t.Bar == SB_VERT ? p.Y >= parts.Thumb.Bottom : p.X >= parts.Thumb.Right);
    }
    return false;
}

// The first tick comes after 200 ms, and each tick re-arms the timer at 50 ms. The step is sent
// only while the pointer is on the pressed part, but the timer keeps running, so repeats resume
// when the pointer returns.
void ScrollRepeat(HWND, UINT, UINT_PTR, DWORD) {
    TScrollTrack* t = gScroll;
    if (!t || t->Done || !IsWindow(t->H)) return;
    if (t->Code != SB_THUMBTRACK && StillOnPart(*t, t->Last)) SendMessage(t->H, ScrollMsg(t->Bar), MAKEWPARAM(t->Code, 0), 0);
    if (t->Timer) {
        KillSystemTimer(nullptr, t->Timer);
        t->Timer = SetSystemTimer(nullptr, 0, 50, &ScrollRepeat);
    }
}

bool ScrollHandle(void* ctx, const MSG& m) {
    auto& t = *static_cast<TScrollTrack*>(ctx);
    if (!IsWindow(t.H)) {
        t.Done = true;
        return false;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
        // Mouse coordinates are in the receiving window's client area and are turned into screen
        // points before use.
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        ClientToScreen(m.hwnd, &p);
        t.Last = p;
        if (t.Code == SB_THUMBTRACK) {
            TScrollBarState& s = t.W->Scroll[t.Bar];
            TSBParts parts = PartsOf(t.W, t.Bar);
            int delta = t.Bar == SB_VERT ? p.Y - t.Start.Y : p.X - t.Start.X;
            int room = std::max(parts.TrackLen - parts.ThumbLen, 1);
            int off = std::clamp(t.StartOffset + delta, 0, room);
            // The drag moves the thumb from its offset at the press, and the result is mapped back
            // to a position. Example: room 90, span 0..90, start offset 45, dragged 18 pixels
            // gives offset 63 and position 63. The message's word carries only the low 16 bits of
            // the position.
            int pos = s.Min + int(Int64(off) * (MaxScrollPos(s) - s.Min) / room);
            if (m.message == WM_MOUSEMOVE && pos != s.TrackPos) {
                s.TrackPos = pos;
                DrawScrollBars(t.W);
                SendMessage(t.H, ScrollMsg(t.Bar), MAKEWPARAM(SB_THUMBTRACK, WORD(pos)), 0);
            }
            if (m.message == WM_LBUTTONUP) {
                s.TrackPos = pos;
                SendMessage(t.H, ScrollMsg(t.Bar), MAKEWPARAM(SB_THUMBPOSITION, WORD(pos)), 0);
            }
        }
        if (m.message == WM_LBUTTONUP) t.Done = true;
        return true;
    }
    // Other mouse messages are swallowed while tracking. Keys other than Escape, and all non-mouse
    // messages, go on to be dispatched.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return true;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
        t.Done = true;
        return true;
    }
    return false;
}

// The loop also ends when another window takes the capture.
bool TrackDone(void* ctx) { return static_cast<TScrollTrack*>(ctx)->Done || GetCapture() != static_cast<TScrollTrack*>(ctx)->H; }
} // namespace

namespace wm {
// Works out which part was pressed and captures the mouse. For the thumb, it sets the Tracking
// state. For an arrow or page area, it sends the first step at once and starts autorepeat. It then
// runs the modal loop until release, Escape or loss of capture, and finally sends SB_ENDSCROLL.
void TrackScrollBar(TWnd* w, int bar, TPoint screen) {
    TPoint o = ScreenOrigin(w);
    TPoint p{screen.X - o.X, screen.Y - o.Y};
    TScrollBarState& s = w->Scroll[bar];
    TSBParts parts = PartsOf(w, bar);
    // A bar without a thumb, which includes one with both arrows disabled, ignores presses.
    if (s.Disabled == ESB_DISABLE_BOTH || !parts.HasThumb) return;
    // The SB_ENDSCROLL code is only a placeholder until the pressed part is chosen below.
    TScrollTrack t{w, w->Handle, bar, SB_ENDSCROLL, screen, parts.ThumbOffset, false, 0, screen};
    t.Last = screen;
    if (parts.Arrow1.Contains(p)) {
        if (s.Disabled & ESB_DISABLE_LTUP) return;
        t.Code = SB_LINEUP;
    } else if (parts.Arrow2.Contains(p)) {
        if (s.Disabled & ESB_DISABLE_RTDN) return;
        t.Code = SB_LINEDOWN;
    } else if (parts.Thumb.Contains(p))
        t.Code = SB_THUMBTRACK;
    else if (bar == SB_VERT ? p.Y < parts.Thumb.Top : p.X < parts.Thumb.Left)
        t.Code = SB_PAGEUP;
    else
        t.Code = SB_PAGEDOWN;
    HWND h = w->Handle;
    SetCapture(h);
    TScrollTrack* saved = gScroll;
    gScroll = &t;
    if (t.Code == SB_THUMBTRACK) {
        s.Tracking = true;
        s.TrackPos = s.Pos;
    } else {
        SendMessage(h, ScrollMsg(bar), MAKEWPARAM(t.Code, 0), 0);
        t.Timer = SetSystemTimer(nullptr, 0, 200, &ScrollRepeat);
    }
    PumpModal(&ScrollHandle, &TrackDone, &t);
    if (t.Timer) KillSystemTimer(nullptr, t.Timer);
    gScroll = saved;
    // The window may have been destroyed during the loop, so it is looked up again before any
    // state is touched.
    if (TWnd* a = FromHandleQuiet(h)) {
        a->Scroll[bar].Tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        SendMessage(h, ScrollMsg(bar), MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        if ((a = FromHandleQuiet(h))) DrawScrollBars(a);
    }
}
} // namespace wm

namespace {
// Inside records whether the pointer is over the pressed button, so the button is redrawn only
// when that changes.
struct TButtonTrack {
    HWND H;
    LRESULT Hit;
    bool Done = false;
    bool Inside = true;
};

bool ButtonHandle(void* ctx, const MSG& m) {
    auto& t = *static_cast<TButtonTrack*>(ctx);
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        ClientToScreen(m.hwnd, &p);
        TWnd* w = FromHandleQuiet(t.H);
        if (!w) {
            t.Done = true;
            return true;
        }
        // NCHitTest is used so the button counts as under the pointer only when it is the topmost
        // part there.
        bool inside = NCHitTest(w, p) == t.Hit;
        if (inside != t.Inside) {
            t.Inside = inside;
            w->PressedButton = inside ? t.Hit : 0;
            PaintNonClient(w);
        }
        if (m.message == WM_LBUTTONUP) t.Done = true;
        return true;
    }
    // Mouse messages are swallowed, and everything else is dispatched.
    return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
}

bool ButtonDone(void* ctx) {
    auto& t = *static_cast<TButtonTrack*>(ctx);
    return t.Done || GetCapture() != t.H;
}

// Orig is the window rectangle at the press, and Last is the last screen point that was acted on.
struct TMoveSize {
    TWnd* W;
    HWND H;
    WPARAM Edge; // 0 = move, WMSZ_* = size
    TPoint Start;
    TRect Orig; // parent-client coordinates
    bool Done = false;
    bool Cancelled = false;
    TPoint Last;
};

bool MoveSizeHandle(void* ctx, const MSG& m) {
    auto& t = *static_cast<TMoveSize*>(ctx);
    if (!IsWindow(t.H)) {
        t.Done = true;
        return false;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        ClientToScreen(m.hwnd, &p);
        // Done is set before the duplicate check, so a release at the last move's point still ends
        // the loop.
        if (m.message == WM_LBUTTONUP) t.Done = true;
        if (p == t.Last) return true; // the release where the last move already went
        t.Last = p;
        int dx = p.X - t.Start.X, dy = p.Y - t.Start.Y;
        // Each step starts again from Orig plus the total offset rather than adding deltas, so the
        // rectangle cannot drift. Example: WMSZ_BOTTOMRIGHT dragged by (+10,+5) turns
        // (0,0,200,100) into (0,0,210,105).
        TRect r = t.Orig;
        if (t.Edge == 0)
            r.Offset(dx, dy);
        else {
            WPARAM e = t.Edge;
            if (e == WMSZ_LEFT || e == WMSZ_TOPLEFT || e == WMSZ_BOTTOMLEFT) r.Left += dx;
            if (e == WMSZ_RIGHT || e == WMSZ_TOPRIGHT || e == WMSZ_BOTTOMRIGHT) r.Right += dx;
            if (e == WMSZ_TOP || e == WMSZ_TOPLEFT || e == WMSZ_TOPRIGHT) r.Top += dy;
            if (e == WMSZ_BOTTOM || e == WMSZ_BOTTOMLEFT || e == WMSZ_BOTTOMRIGHT) r.Bottom += dy;
        }
        // WM_MOVING and WM_SIZING see (and may change) the rectangle in screen coordinates.
        TPoint po = t.W->Parent ? ClientScreenOrigin(t.W->Parent) : TPoint();
        TRect sr = r;
        sr.Offset(po.X, po.Y);
        SendMessage(t.H, t.Edge ? WM_SIZING : WM_MOVING, t.Edge, LPARAM(&sr));
        // The WM_MOVING or WM_SIZING handler may have destroyed the window.
        if (!IsWindow(t.H)) return true;
        sr.Offset(-po.X, -po.Y);
        SetWindowPos(t.H, nullptr, sr.Left, sr.Top, sr.Width(), sr.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return true;
    // Return accepts the current rectangle, while Escape marks the loop cancelled so the window
    // returns to Orig.
    if (m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
        t.Cancelled = m.wParam == VK_ESCAPE;
        t.Done = true;
        return true;
    }
    return false;
}

bool MoveSizeDone(void* ctx) {
    auto& t = *static_cast<TMoveSize*>(ctx);
    // Losing the capture ends the loop as a cancellation.
    if (!t.Done && GetCapture() != t.H) t.Cancelled = t.Done = true;
    return t.Done;
}
} // namespace

namespace wm {
void MoveSizeLoop(TWnd* w, WPARAM cmd, TPoint screen) {
    HWND h = w->Handle;
    // Maximized and minimized windows are not moved or sized this way.
    if (w->Style & (WS_MAXIMIZE | WS_MINIMIZE)) return;
    // The low four bits of an SC_SIZE command carry the WMSZ edge, while SC_MOVE gives edge 0
    // whatever its low bits hold.
    TMoveSize t{w, h, (cmd & 0xFFF0) == SC_MOVE ? 0 : (cmd & 0xF), screen, w->Rect, false, false, screen};
    SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
    if (!IsWindow(h)) return;
    SetCapture(h);
    bool ok = PumpModal(&MoveSizeHandle, &MoveSizeDone, &t);
    if (!IsWindow(h)) return;
    if (GetCapture() == h) ReleaseCapture();
    // Both a cancellation and a loop that could not go on put the window back to its rectangle at
    // the press.
    if (t.Cancelled || !ok)
        SetWindowPos(h, nullptr, t.Orig.Left, t.Orig.Top, t.Orig.Width(), t.Orig.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsWindow(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

void NCButtonDown(TWnd* w, WPARAM hit, TPoint screen) {
    HWND h = w->Handle;
    // The screen point is packed as two 16-bit words, as WM_SYSCOMMAND expects.
    LPARAM lp = MAKELPARAM(WORD(screen.X), WORD(screen.Y));
    switch (LRESULT(hit)) {
    case HTCAPTION: SendMessage(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp); return;
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOM:
    case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
        // HTLEFT through HTBOTTOMRIGHT run in the same order as WMSZ_LEFT through
        // WMSZ_BOTTOMRIGHT. Subtracting HTLEFT and adding 1 therefore gives the edge for SC_SIZE.
        if (w->Style & WS_THICKFRAME) SendMessage(h, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lp);
        return;
    case HTVSCROLL: SendMessage(h, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lp); return;
    case HTHSCROLL: SendMessage(h, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lp); return;
    case HTCLOSE: case HTMAXBUTTON: case HTMINBUTTON: {
        // The button is drawn pressed, the mouse is captured, and the loop follows the pointer
        // until release.
        TButtonTrack t{h, LRESULT(hit)};
        w->PressedButton = LRESULT(hit);
        PaintNonClient(w);
        SetCapture(h);
        PumpModal(&ButtonHandle, &ButtonDone, &t);
        TWnd* a = FromHandleQuiet(h);
        if (!a) return;
        if (GetCapture() == h) ReleaseCapture();
        // The command fires only when the loop ended with a release over the button. Losing the
        // capture or releasing elsewhere only redraws the button.
        bool fire = t.Inside && t.Done;
        a->PressedButton = 0;
        PaintNonClient(a);
        if (!fire) return;
        // The maximize button restores a maximized window and maximizes any other.
        WPARAM cmd = hit == WPARAM(HTCLOSE)       ? SC_CLOSE
                     : hit == WPARAM(HTMINBUTTON) ? SC_MINIMIZE
                     : (a->Style & WS_MAXIMIZE)   ? SC_RESTORE
                                                  : SC_MAXIMIZE;
        SendMessage(h, WM_SYSCOMMAND, cmd, lp);
        return;
    }
    }
}
} // namespace wm

// ---------------------------------------------------------------------------------------------
// The default window procedure.
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages for unknown or destroyed handles return 0.
    TWnd* w = FromHandleQuiet(h);
    if (!w) return 0;
    TState& g = G();
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        // The initial text is taken unless the name is an integer resource identifier.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // A nonzero wParam means an NCCALCSIZE_PARAMS whose first rectangle is adjusted. Otherwise
        // lParam is a plain rectangle.
        RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
        if (!r) return 0;
        TRect b = NCBorders(w->Style, w->ExStyle);
        r->Left += b.Left, r->Top += b.Top, r->Right -= b.Right, r->Bottom -= b.Bottom;
        // A bar is reserved only when the remaining area can hold it. Layout then drops a bar
        // without reserved room. The rectangle is finally clamped so it never turns inside out.
        if ((w->Style & WS_VSCROLL) && r->Width() >= Metric(SM_CXVSCROLL)) r->Right -= Metric(SM_CXVSCROLL);
        if ((w->Style & WS_HSCROLL) && r->Height() >= Metric(SM_CYHSCROLL)) r->Bottom -= Metric(SM_CYHSCROLL);
        if (r->Right < r->Left) r->Right = r->Left;
        if (r->Bottom < r->Top) r->Bottom = r->Top;
        return 0;
    }
    case WM_NCHITTEST: return NCHitTest(w, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT: PaintNonClient(w); return 0;
    case WM_NCACTIVATE:
        // The caption and border are redrawn in the new state. Returning TRUE lets the activation
        // change go ahead.
        w->NCActive = wp != 0;
        PaintNonClient(w);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // An empty BeginPaint and EndPaint pair validates the update region, so WM_PAINT stops
        // coming.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Without a class brush, the result 0 tells the caller nothing was erased.
        if (!w->Class->Background) return 0;
        EraseBackground(w, reinterpret_cast<HDC>(wp));
        return 1;
    case WM_PRINT:
        if ((lp & PRF_CHECKVISIBLE) && !IsWindowVisible(h)) return 0;
        if (lp & PRF_ERASEBKGND) SendMessage(h, WM_ERASEBKGND, wp, 0);
        if (lp & PRF_CLIENT) SendMessage(h, WM_PRINTCLIENT, wp, lp);
        return 0;
    case WM_SETTEXT:
        w->Text = lp ? String(reinterpret_cast<LPCWSTR>(lp)) : String();
        // Only windows with a caption show their text in the frame, so only they are repainted.
        if ((w->Style & WS_CAPTION) == WS_CAPTION) PaintNonClient(w);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPWSTR>(lp);
        if (!buf || wp == 0) return 0;
        // wParam is the buffer size in characters, including the terminator. Example: with text
        // "Hello" and wParam 4, the buffer gets "Hel" and the result is 3.
        std::size_t n = std::min<std::size_t>(w->Text.size(), wp - 1);
        std::copy_n(w->Text.data(), n, buf);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->Text.size());
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SYSCOMMAND: {
        TPoint pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The low four bits of a system command carry extra data and are masked off.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
        case SC_MOVE:
        case SC_SIZE: MoveSizeLoop(w, wp, pt); return 0;
        case SC_VSCROLL: TrackScrollBar(w, SB_VERT, pt); return 0;
        case SC_HSCROLL: TrackScrollBar(w, SB_HORZ, pt); return 0;
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        NCButtonDown(w, wp, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption toggles maximize, one on the system-menu spot closes, and
        // one on a scroll bar acts as a second press.
        if (wp == WPARAM(HTCAPTION) && (w->Style & WS_MAXIMIZEBOX) && !(w->Style & WS_CHILD))
            SendMessage(h, WM_SYSCOMMAND, (w->Style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lp);
        else if (wp == WPARAM(HTSYSMENU) && (w->Style & WS_SYSMENU))
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
        else if (wp == WPARAM(HTVSCROLL) || wp == WPARAM(HTHSCROLL))
            NCButtonDown(w, wp, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED))
            SendMessage(h, WM_MOVE, 0, MAKELPARAM(WORD(w->Rect.Left + w->Client.Left), WORD(w->Rect.Top + w->Client.Top)));
        // The window is looked up again because the WM_MOVE handler may have destroyed it.
        if ((!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) && (w = FromHandleQuiet(h))) {
            WPARAM type = (w->Style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessage(h, WM_SIZE, type, MAKELPARAM(WORD(w->Client.Width()), WORD(w->Client.Height())));
        }
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A child lets its parent decide first, and any nonzero answer from the parent wins.
        if ((w->Style & WS_CHILD) && w->Parent) {
            LRESULT r = SendMessage(w->Parent->Handle, WM_MOUSEACTIVATE, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !(w->Style & WS_MINIMIZE)) {
            HWND last = w->LastFocus;
            w->LastFocus = nullptr;
            // Focus goes back to the child that had it at deactivation if that child still exists
            // inside this window. Otherwise it goes to the window itself.
            SetFocus(IsWindow(last) && IsChild(h, last) ? last : h);
        }
        return 0;
    case WM_SETCURSOR: {
        // A child lets its parent set the cursor first, except when that parent is the desktop.
        if ((w->Style & WS_CHILD) && w->Parent && w->Parent->Parent) {
            if (SendMessage(w->Parent->Handle, WM_SETCURSOR, wp, lp)) return TRUE;
            if (!(w = FromHandleQuiet(h))) return FALSE;
        }
        // The low word of lParam is the hit-test code, and the high word is the mouse message.
        SHORT hit = SHORT(LOWORD(std::uintptr_t(lp)));
        LPCWSTR id = IDC_ARROW;
        switch (hit) {
        case HTCLIENT:
            // Returning FALSE when the class has no cursor leaves the cursor unchanged.
            if (!w->Class->Cursor) return FALSE;
            SetCursor(w->Class->Cursor);
            return TRUE;
        case HTERROR:
            if (HIWORD(std::uintptr_t(lp)) == WM_LBUTTONDOWN || HIWORD(std::uintptr_t(lp)) == WM_RBUTTONDOWN)
                MessageBeep(0);
            break;
        case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        }
        SetCursor(LoadCursor(nullptr, id));
        return TRUE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // These messages bubble up to the parent until they reach a top-level window.
        if ((w->Style & WS_CHILD) && w->Parent && w->Parent->Parent) return SendMessage(w->Parent->Handle, msg, wp, lp);
        return 0;
    case WM_RBUTTONUP:
        SendMessage(h, WM_CONTEXTMENU, WPARAM(h), LPARAM(GetMessagePos()));
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set when Alt is held, so Alt+F4 closes the top-level window
        // containing this one.
        if (wp == VK_F4 && (lp & (LPARAM(1) << 29))) {
            HWND top = TopLevelOf(w)->Handle;
            SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CANCELMODE:
        // Only a capture held by this window is released.
        if (g.Capture == w) ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        // Turning drawing off hides the window from painting without hiding it from the user.
        if (wp) w->Style |= WS_VISIBLE;
        else w->Style &= ~WS_VISIBLE;
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_NOTIFYFORMAT: return 2; // NFR_UNICODE
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
#if QOZ_WM_GDI
        HDC dc = reinterpret_cast<HDC>(wp);
        bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        // Scroll bars get the scroll-bar colour, edits and list boxes the window colours, and
        // everything else button face. The matching system brush is returned for the background.
        int back = msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR_ : edit ? 5 /* COLOR_WINDOW */ : COLOR_BTNFACE_;
        SetTextColor(dc, GetSysColor(edit ? 8 /* COLOR_WINDOWTEXT */ : COLOR_BTNTEXT_));
        SetBkColor(dc, GetSysColor(back));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
#else
        return 0;
#endif
    }
    }
    return 0;
}
