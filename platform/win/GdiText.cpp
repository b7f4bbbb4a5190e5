// Text output and measuring: TextOut and ExtTextOut through cached glyph runs, extents, and the
// DrawText layout engine (word breaks, tabs, prefixes, ellipses, CALCRECT).

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "win/GdiInternal.h"

namespace gdi {
namespace {

// A negative count means the text is nul-terminated; a null pointer counts as empty.
size_t Length(LPCWSTR s, int c) {
    if (!s) return 0;
    if (c >= 0) return size_t(c);
    return std::char_traits<char16_t>::length(s);
}

// A high surrogate followed by a low one decodes to one code point, e.g. D83D DE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600. low marks the second unit of such a pair so callers skip it. An
// unpaired surrogate is returned as it is.
char32_t CodeAt(const Char* s, size_t n, size_t i, bool& low) {
    low = false;
    char16_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    if (c >= 0xDC00 && c < 0xE000 && i > 0 && s[i - 1] >= 0xD800 && s[i - 1] < 0xDC00) low = true;
    return c;
}

// Advances of each UTF-16 unit (the second unit of a pair has none), character extra included.
void Advances(TFontImpl* f, const Char* s, size_t n, int extra, std::vector<int>& adv) {
    // There is one entry per UTF-16 unit, with the low half of a pair given 0, so summing adv
    // always gives the run width.
    adv.resize(n);
    for (size_t i = 0; i < n; ++i) {
        bool low;
        char32_t c = CodeAt(s, n, i, low);
        adv[i] = low ? 0 : f->Glyph(c).Advance + extra;
    }
}

// Wraps the target's own pixels in a cairo image surface, with a stride of StridePx * 4 bytes, and
// clips it to the union of the region's rects. The destructor flushes before destroying, so
// everything drawn lands in the buffer.
struct TCairo {
    cairo_surface_t* Surf = nullptr;
    cairo_t* Cr = nullptr;
    TCairo(TTarget& t, const TRegion& clip) {
        Surf = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(t.Bits), CAIRO_FORMAT_RGB24,
                                                   t.Width, t.Height, t.StridePx * 4);
        Cr = cairo_create(Surf);
        for (const TRect& r : clip.Rects) cairo_rectangle(Cr, r.Left, r.Top, r.Width(), r.Height());
        cairo_clip(Cr);
    }
    ~TCairo() {
        cairo_destroy(Cr);
        cairo_surface_flush(Surf);
        cairo_surface_destroy(Surf);
    }
};

} // namespace

// Draws one run of text; positions are in buffer pixels with (x, y) the left end of the baseline.
static void DrawGlyphs(TTarget& t, TFontImpl* f, const Char* s, size_t n, const std::vector<int>& adv,
                       double x, double y, uint32_t color, const TRegion& clip, bool aliased) {
    // color is 0x00RRGGBB. The run direction is (cos, -sin) because device y grows downward.
    // Glyphs are batched per font slot, where slot 1 is the fallback font, and a slot change
    // flushes the batch. Pen positions come from adv, not from the font, so caller dx values and
    // scaled advances are honoured. Units below 32 draw nothing but still advance the pen.
    TCairo c(t, clip);
    cairo_set_source_rgb(c.Cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    double dx = std::cos(f->Angle), dy = -std::sin(f->Angle);
    std::vector<cairo_glyph_t> run;
    int slot = -1;
    auto flush = [&] {
        if (run.empty()) return;
        TFontImpl* src = slot == 1 ? f->Fallback : f;
        cairo_set_scaled_font(c.Cr, src->ScaledFont(aliased));
        cairo_show_glyphs(c.Cr, run.data(), int(run.size()));
        run.clear();
    };
    double pen = 0;
    for (size_t i = 0; i < n; ++i) {
        bool low;
        char32_t ch = CodeAt(s, n, i, low);
        if (!low && ch >= 32 && ch != 0xA0 + 0x10000) {
            const auto& g = f->Glyph(ch);
            if (g.Slot != slot) flush(), slot = g.Slot;
            // A space can switch the slot but adds no glyph.
            if (ch != ' ') run.push_back({g.Index, x + pen * dx, y + pen * dy});
        }
        pen += adv[i];
    }
    flush();
}

// Glyph outlines into the DC's open path, flattened, in device coordinates.
static void GlyphPath(TDC* dc, TFontImpl* f, const Char* s, size_t n, const std::vector<int>& adv, double x, double y) {
    // A 1x1 scratch surface only provides a cairo context to collect outlines; only units above
    // the space character add any.
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surf);
    double dx = std::cos(f->Angle), dy = -std::sin(f->Angle), pen = 0;
    for (size_t i = 0; i < n; ++i) {
        bool low;
        char32_t ch = CodeAt(s, n, i, low);
        if (!low && ch > 32) {
            const auto& g = f->Glyph(ch);
            TFontImpl* src = g.Slot ? f->Fallback : f;
            cairo_set_scaled_font(cr, src->ScaledFont(false));
            cairo_glyph_t cg{g.Index, x + pen * dx, y + pen * dy};
            cairo_glyph_path(cr, &cg, 1);
        }
        pen += adv[i];
    }
    // The flattened path holds only move and line elements; each element takes header.length
    // entries. A move starts a new figure and a line appends to the current one, while close
    // elements fall to the default case. The figures then go into the DC's open path.
    cairo_path_t* p = cairo_copy_path_flat(cr);
    std::vector<std::vector<std::pair<double, double>>> figs;
    for (int i = 0; i < p->num_data; i += p->data[i].header.length) {
        const cairo_path_data_t& d = p->data[i];
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO: figs.emplace_back(); [[fallthrough]];
        case CAIRO_PATH_LINE_TO:
            if (figs.empty()) figs.emplace_back();
            figs.back().push_back({p->data[i + 1].point.x, p->data[i + 1].point.y});
            break;
        default: break;
        }
    }
    cairo_path_destroy(p);
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    PathAddFigures(dc, figs);
}

// The common text output: logical (x, y) with the DC's alignment; advances already known.
// The font at device size: under a scaling map mode, layout stays in logical units (measured at
// the logical size) and the glyphs are drawn at the mapped size.
static TFontImpl* DeviceFont(TDC* dc, bool& scaled) {
    const TDCState& st = dc->S;
    // The font is treated as scaled only outside MM_TEXT, with non-zero window extents and with
    // differing absolute viewport and window extents.
    scaled = st.MapMode != MM_TEXT && st.WinExt.cx && st.WinExt.cy &&
             (std::abs(st.VpExt.cx) != std::abs(st.WinExt.cx) || std::abs(st.VpExt.cy) != std::abs(st.WinExt.cy));
    if (!scaled || !dc->S.Font) return RealizeFont(dc->S.Font);
    LOGFONT lf = dc->S.Font->Lf;
    // lfHeight -12 with viewport cy 200 and window cy 100 becomes -24. A result of 0 is forced to
    // -1, because 0 in a LOGFONT asks for a default height.
    lf.lfHeight = LONG(std::lround(double(lf.lfHeight) * std::abs(st.VpExt.cy) / std::abs(st.WinExt.cy)));
    if (!lf.lfHeight) lf.lfHeight = -1;
    lf.lfWidth = LONG(std::lround(double(lf.lfWidth) * std::abs(st.VpExt.cx) / std::abs(st.WinExt.cx)));
    return RealizeFont(lf);
}

static BOOL TextOutCore(TDC* dc, int x, int y, UINT options, const RECT* rect, const Char* s, size_t n,
                        std::vector<int>& adv) {
    bool scaled;
    TFontImpl* f = DeviceFont(dc, scaled);
    if (!f) return FALSE;
    UINT align = dc->S.TextAlign;
    // TA_UPDATECP draws at the current position instead of (x, y).
    if (align & TA_UPDATECP) x = dc->S.Cur.X, y = dc->S.Cur.Y;
    int width = 0;
    for (int a : adv) width += a;
    int logicalWidth = width;
    if (scaled) {
        // Logical advances to device ones, rounding the running position so errors do not add up.
        int prev = 0, cum = 0;
        for (int& a : adv) {
            cum += a;
            int d = ScaleX(dc->S, cum);
            a = d - prev;
            prev = d;
        }
        width = prev;
    }
    TPoint org = ToDevice(dc->S, {x, y});
    double ca = std::cos(f->Angle), sa = -std::sin(f->Angle);
    int shift = 0;
    // Centre and right alignment start the run half or all of the device width before the
    // reference point.
    switch (align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER: shift = -width / 2; break;
    case TA_RIGHT: shift = -width; break;
    }
    // The current position moves by the logical width, forward for left and back for right
    // alignment; centred text leaves it where it is.
    if (align & TA_UPDATECP) {
        if ((align & (TA_CENTER | TA_RIGHT)) == TA_LEFT) dc->S.Cur.X = x + logicalWidth;
        else if ((align & (TA_CENTER | TA_RIGHT)) == TA_RIGHT) dc->S.Cur.X = x - logicalWidth;
    }
    int base = 0; // baseline offset below the reference point
    // With TA_BOTTOM the baseline lies Descent above the reference point; with top alignment (the
    // default case) it lies Ascent below.
    switch (align & TA_BASELINE) {
    case TA_BASELINE: base = 0; break;
    case TA_BOTTOM: base = -f->Descent; break;
    default: base = f->Ascent; break;
    }
    // Baseline start in device coordinates; with escapement the text runs along (ca, sa) and
    // "down" is (-sa, ca).
    double bx = org.X + shift * ca - base * sa;
    double by = org.Y + shift * sa + base * ca;
    // With a path open only outlines are added: no background, no pixels and no underline.
    if (dc->PathOpen) {
        GlyphPath(dc, f, s, n, adv, bx, by);
        return TRUE;
    }
    TTarget t;
    // A DC with nothing to draw into still reports success.
    if (!BeginTarget(dc, t)) return TRUE;
    TRect clipRect;
    bool hasRect = rect != nullptr;
    if (hasRect) {
        // The rect is mapped to device units, then shifted into buffer pixels by the target
        // offset, like the baseline below.
        TPoint a = ToDevice(dc->S, rect->TopLeft()), b = ToDevice(dc->S, rect->BottomRight());
        clipRect = TRect(a, b);
        clipRect.NormalizeRect();
        clipRect.Offset(t.Ox, t.Oy);
    }
    bx += t.Ox;
    by += t.Oy;
    uint32_t bk = ToPixel(ResolveColor(dc, dc->S.BkColor));
    uint32_t fg = ToPixel(ResolveColor(dc, dc->S.TextColor));
    if (t.Mono) bk = MonoPixel(bk), fg = MonoPixel(fg);
    TPaint bkPaint;
    bkPaint.Color = bk;
    // ETO_OPAQUE fills the rect with the background colour whatever BkMode is, before any glyph is
    // drawn.
    if ((options & ETO_OPAQUE) && hasRect) FillRectPix(t, clipRect, bkPaint, R2_COPYPEN);
    TRegion clip = t.Clip;
    // ETO_CLIPPED narrows the clip for the background band, the glyphs and the lines alike.
    if ((options & ETO_CLIPPED) && hasRect) clip = Intersect(clip, clipRect);
    TTarget clipped = t;
    clipped.Clip = clip;
    // Builds a rectangle in pen coordinates, with u along the baseline and v below it, rasterised
    // as a polygon so it follows the escapement.
    auto box = [&](double from, double to, double top, double bottom) {
        // A band along the baseline from pen positions from..to, top..bottom below the baseline.
        auto pt = [&](double u, double v) { return std::make_pair(bx + u * ca - v * sa, by + u * sa + v * ca); };
        return PolygonRegionF({{pt(from, top), pt(to, top), pt(to, bottom), pt(from, bottom)}}, WINDING);
    };
    if (dc->S.BkMode == OPAQUE && n) {
        if (f->Angle == 0) {
            // Unrotated text fills a plain rect from the top of the ascent to the bottom of the
            // descent.
            TRect r{int(std::lround(bx)), int(std::lround(by)) - f->Ascent, int(std::lround(bx)) + width, int(std::lround(by)) + f->Descent};
            FillRectPix(clipped, r, bkPaint, R2_COPYPEN);
        } else {
            FillRegionPix(clipped, box(0, width, -f->Ascent, f->Descent), bkPaint, R2_COPYPEN);
        }
    }
    if (n) {
        // Mono targets are drawn without antialiasing, and the loop below forces any remaining
        // pixels back to two colours.
        bool aliased = t.Mono || !f->Antialias;
        DrawGlyphs(t, f, s, n, adv, bx, by, fg, clip, aliased);
        if (t.Mono) {
            // Keep the bitmap two-coloured, where the glyphs may have gone.
            TRect r = clip.Box();
            if (f->Angle == 0) {
                int x0 = int(std::floor(bx)), y0 = int(std::floor(by));
                // For unrotated text only a box around the ink is re-thresholded: Ppem to each
                // side and 2 rows above and below. Rotated text re-thresholds the whole clip box.
                TRect ink{x0 - f->Ppem, y0 - f->Ascent - 2, x0 + width + f->Ppem, y0 + f->Descent + 2};
                if (!IntersectRect(r, r, ink)) r = {};
            }
            for (int yy = r.Top; yy < r.Bottom; ++yy)
                for (int xx = r.Left; xx < r.Right; ++xx) t.Row(yy)[xx] = MonoPixel(t.Row(yy)[xx]);
        }
        TPaint ink;
        ink.Color = fg;
        // UnderlinePos and StrikePos are offsets below the baseline, so both lines run the full
        // device width along the text direction.
        if (dc->S.Font->Lf.lfUnderline)
            FillRegionPix(clipped, box(0, width, f->UnderlinePos, f->UnderlinePos + f->UnderlineSize), ink, R2_COPYPEN);
        if (dc->S.Font->Lf.lfStrikeOut)
            FillRegionPix(clipped, box(0, width, f->StrikePos, f->StrikePos + f->StrikeSize), ink, R2_COPYPEN);
    }
    EndTarget(t);
    return TRUE;
}

} // namespace gdi

using namespace gdi;

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT c, const INT* dx) {
    TDC* dc = DCOf(h);
    if (!dc || (c && !s)) return FALSE;
    // The font realised at logical size measures the text; TextOutCore may realise a scaled one
    // for drawing.
    TFontImpl* f = RealizeFont(dc->S.Font);
    if (!f) return FALSE;
    std::vector<int> adv;
    // Caller widths replace the font advances and are read for all c units.
    if (dx) adv.assign(dx, dx + c);
    else Advances(f, s, c, dc->S.CharExtra, adv);
    return TextOutCore(dc, x, y, options, rect, s, c, adv);
}

BOOL TextOut(HDC h, int x, int y, LPCWSTR s, int c) {
    // A negative count is rejected, so this form cannot take nul-terminated text.
    if (c < 0) return FALSE;
    return ExtTextOut(h, x, y, 0, nullptr, s, UINT(c), nullptr);
}

BOOL GetTextExtentPoint32(HDC h, LPCWSTR s, int c, SIZE* size) {
    TDC* dc = DCOf(h);
    if (!dc || !size || c < 0 || (c && !s)) return FALSE;
    TFontImpl* f = RealizeFont(dc->S.Font);
    std::vector<int> adv;
    Advances(f, s, size_t(c), dc->S.CharExtra, adv);
    int w = 0;
    for (int a : adv) w += a;
    *size = {w, f->Ascent + f->Descent};
    return TRUE;
}

BOOL GetTextExtentPoint(HDC h, LPCWSTR s, int c, SIZE* size) { return GetTextExtentPoint32(h, s, c, size); }

BOOL GetTextExtentExPoint(HDC h, LPCWSTR s, int c, int maxExtent, INT* fit, INT* dxOut, SIZE* size) {
    TDC* dc = DCOf(h);
    if (!dc || c < 0 || (c && !s)) return FALSE;
    TFontImpl* f = RealizeFont(dc->S.Font);
    std::vector<int> adv;
    Advances(f, s, size_t(c), dc->S.CharExtra, adv);
    int w = 0, n = 0;
    bool fitting = true;
    // dxOut gets running widths. fit counts the leading units whose running width is at most
    // maxExtent, and a negative maxExtent lets all of them fit. Example: advances 5, 5, 5 and
    // maxExtent 12 give dxOut 5, 10, 15 and fit 2.
    for (int i = 0; i < c; ++i) {
        w += adv[size_t(i)];
        if (dxOut) dxOut[i] = w;
        if (fitting && (maxExtent < 0 || w <= maxExtent)) n = i + 1;
        else fitting = false;
    }
    if (fit) *fit = n;
    if (size) *size = {w, f->Ascent + f->Descent};
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// DrawText

namespace {

struct TLine {
    String Text;
    // Under runs parallel to Text, one flag per UTF-16 unit.
    std::vector<bool> Under; // prefix underline per character
};

struct TLayout {
    TFontImpl* F;
    int Extra;
    int TabWidth; // 0: tabs are not expanded
    int Width(const String& s) const {
        int x = 0;
        for (size_t i = 0; i < s.size(); ++i) x = Advance(s, i, x);
        return x;
    }
    int Advance(const String& s, size_t i, int x) const {
        // A tab jumps to the next multiple of TabWidth: x = 13 or x = 16 with TabWidth 8 give 16
        // and 24. Without expansion a tab, like the low half of a pair, adds no width.
        if (s[i] == '\t' && TabWidth > 0) return (x / TabWidth + 1) * TabWidth;
        bool low;
        char32_t c = CodeAt(s.data(), s.size(), i, low);
        if (low) return x;
        if (s[i] == '\t') return x;
        return x + F->Glyph(c).Advance + Extra;
    }
};

bool IsSpace(Char c) { return c == ' ' || c == '\t'; }

// Removes the prefix characters: "&&" is one "&", "&x" underlines x.
void StripPrefix(const String& in, UINT fmt, String& out, std::vector<bool>& under) {
    out.clear();
    under.clear();
    // DT_NOPREFIX keeps every '&'. DT_HIDEPREFIX still removes the prefix but sets no underline.
    // "&File && Exit" becomes "File & Exit", with only the F marked.
    if (fmt & DT_NOPREFIX) {
        out = in;
        under.assign(in.size(), false);
        return;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += u'&';
                under.push_back(false);
                ++i;
                continue;
            }
            if (i + 1 < in.size()) {
                out += in[i + 1];
                under.push_back(!(fmt & DT_HIDEPREFIX));
                ++i;
            }
            continue; // a trailing '&' shows nothing
        }
        out += in[i];
        under.push_back(false);
    }
}

// Cuts s so that s + "..." fits in width. A word that does not fit is cut inside (the word
// ellipsis truncates the word, it does not drop it).
String Ellipsize(const TLayout& L, const String& s, int width, size_t& keep) {
    const String dots = u"...";
    // keep is how many source units survive. Units are dropped from the end until prefix plus dots
    // fits, then trailing spaces and tabs go too. If nothing fits the result is just the dots and
    // keep is 0.
    keep = s.size();
    if (L.Width(s) <= width) return s;
    int dw = L.Width(dots);
    size_t n = s.size();
    while (n > 0 && L.Width(s.substr(0, n)) + dw > width) --n;
    while (n > 0 && IsSpace(s[n - 1])) --n;
    keep = n;
    return s.substr(0, n) + dots;
}

String PathEllipsize(const TLayout& L, const String& s, int width, size_t& cutFrom, size_t& cutLen) {
    cutFrom = cutLen = 0;
    if (L.Width(s) <= width) return s;
    // The last separator and everything after it always stay. Units before it are dropped from the
    // end until head, dots and tail fit, even down to an empty head. cutFrom and cutLen tell the
    // caller which source units the dots replace.
    size_t sep = s.find_last_of(u"\\/");
    if (sep == String::npos) {
        size_t keep;
        String r = Ellipsize(L, s, width, keep);
        cutFrom = keep, cutLen = s.size() - keep;
        return r;
    }
    String tail = s.substr(sep);
    size_t head = sep;
    while (head > 0 && L.Width(s.substr(0, head) + u"..." + tail) > width) --head;
    cutFrom = head;
    cutLen = sep - head;
    return s.substr(0, head) + u"..." + tail;
}

// Breaks one paragraph into lines no wider than width (a word wider than the line stays whole
// unless breakWords).
void Wrap(const TLayout& L, const TLine& para, int width, bool breakWords, std::vector<TLine>& out) {
    // An empty paragraph still gives one empty line, so blank lines keep their height.
    const String& s = para.Text;
    size_t start = 0;
    while (true) {
        if (start >= s.size()) {
            if (start == 0) out.push_back(para);
            return;
        }
        int x = 0;
        size_t i = start, breakEnd = String::npos, nextStart = String::npos;
        bool broke = false;
        for (; i < s.size(); ++i) {
            // A non-space after a space is a break point; breakEnd backs up over the spaces so
            // they do not end the line.
            if (i > start && IsSpace(s[i - 1]) && !IsSpace(s[i])) {
                breakEnd = i, nextStart = i;
                while (breakEnd > start && IsSpace(s[breakEnd - 1])) --breakEnd;
            }
            int nx = L.Advance(s, i, x);
            // Only a non-space past the line's first unit can force a break, so each line holds at
            // least one unit and trailing spaces may hang past width. Without a break point,
            // breakWords cuts the word at i; otherwise the word overflows.
            if (nx > width && !IsSpace(s[i]) && i > start) {
                if (nextStart != String::npos && breakEnd > start) {
                    broke = true;
                    break;
                }
                if (breakWords) {
                    breakEnd = nextStart = i;
                    broke = true;
                    break;
                }
            }
            x = nx;
        }
        TLine line;
        size_t end = broke ? breakEnd : s.size();
        line.Text = s.substr(start, end - start);
        line.Under.assign(para.Under.begin() + std::ptrdiff_t(start), para.Under.begin() + std::ptrdiff_t(end));
        out.push_back(std::move(line));
        if (!broke) return;
        start = nextStart;
        while (start < s.size() && s[start] == ' ') ++start;
        if (start >= s.size()) return;
    }
}

int DrawTextImpl(HDC h, Char* buf, const Char* text, int cch, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* params) {
    TDC* dc = DCOf(h);
    if (!dc || !rc || (cch && !text)) return 0;
    TFontImpl* f = RealizeFont(dc->S.Font);
    if (!f) return 0;
    size_t n = Length(text, cch);
    String src(text ? text : u"", n);
    int tabChars = 8;
    // The tab length sits in bits 8-15 of fmt. iTabLength in params overrides it, and the tab
    // width is AveWidth times that length.
    if (fmt & DT_TABSTOP) {
        // The tab length shares bits 8-15 with other flags, which then do not apply.
        tabChars = int((fmt >> 8) & 0xFF);
        fmt &= ~UINT(0xFF00);
    }
    if (params && params->iTabLength > 0) tabChars = params->iTabLength;
    int leftMargin = params ? params->iLeftMargin : 0, rightMargin = params ? params->iRightMargin : 0;
    TLayout L{f, dc->S.CharExtra, (fmt & DT_EXPANDTABS) ? f->AveWidth * tabChars : 0};
    int lineH = f->Ascent + f->Descent + ((fmt & DT_EXTERNALLEADING) ? f->ExtLeading : 0);
    TRect r = *rc;
    // avail can go negative with wide margins, which makes Wrap put one word on each line.
    int avail = r.Width() - leftMargin - rightMargin;

    String shown;
    std::vector<bool> under;
    StripPrefix(src, fmt, shown, under);

    // Paragraphs, then lines.
    std::vector<TLine> lines;
    // In single-line mode line ends stay in the text and are drawn as spaces later.
    if (fmt & DT_SINGLELINE) {
        lines.push_back({shown, under});
    } else {
        size_t s0 = 0;
        // The scan reaches shown.size() so the last paragraph is emitted even when empty; "a\n"
        // gives "a" and an empty line. \r\n counts as a single break.
        for (size_t i = 0; i <= shown.size(); ++i) {
            bool endPara = i == shown.size() || shown[i] == '\r' || shown[i] == '\n';
            if (!endPara) continue;
            TLine para{shown.substr(s0, i - s0), std::vector<bool>(under.begin() + std::ptrdiff_t(s0), under.begin() + std::ptrdiff_t(i))};
            if (fmt & DT_WORDBREAK) Wrap(L, para, avail, (fmt & DT_EDITCONTROL) != 0, lines);
            else lines.push_back(std::move(para));
            if (i < shown.size() && shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
            s0 = i + 1;
        }
    }
    // Empty text has no lines, so nothing is drawn and the height is 0.
    if (n == 0) lines.clear();

    // Ellipses.
    String modified;
    bool changed = false;
    // Only lines wider than avail change. The path branch rebuilds Under from the flags before the
    // cut, three false entries for the dots and the flags after the cut.
    if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (TLine& ln : lines) {
            if (L.Width(ln.Text) <= avail) continue;
            String before = ln.Text;
            if (fmt & DT_PATH_ELLIPSIS) {
                size_t from, len;
                ln.Text = PathEllipsize(L, ln.Text, avail, from, len);
                std::vector<bool> u(ln.Under.begin(), ln.Under.begin() + std::ptrdiff_t(from));
                u.insert(u.end(), 3, false);
                u.insert(u.end(), ln.Under.begin() + std::ptrdiff_t(from + len), ln.Under.end());
                ln.Under = u;
            } else {
                size_t keep;
                ln.Text = Ellipsize(L, ln.Text, avail, keep);
                ln.Under.resize(keep);
                ln.Under.insert(ln.Under.end(), 3, false);
            }
            changed = changed || ln.Text != before;
        }
        if (changed && lines.size() == 1) modified = lines[0].Text;
    }
    // Only a single changed line is written back, at most n units, with a terminator when the new
    // text is shorter.
    if ((fmt & DT_MODIFYSTRING) && changed && buf && lines.size() == 1) {
        // Never past the caller's text: the platform needs room for four more characters,
        // which callers do not always give.
        size_t k = std::min(modified.size(), n);
        std::copy(modified.begin(), modified.begin() + std::ptrdiff_t(k), buf);
        if (k < n) buf[k] = 0;
    }

    int maxW = 0;
    for (const TLine& ln : lines) maxW = std::max(maxW, L.Width(ln.Text));
    int total = int(lines.size()) * lineH;

    // Nothing is drawn. The rect grows to the widest line plus margins and to the line count times
    // lineH. Empty text collapses it to its top-left corner and returns 0.
    if (fmt & DT_CALCRECT) {
        if (lines.empty()) {
            rc->Right = rc->Left;
            rc->Bottom = rc->Top;
            return 0;
        }
        rc->Right = rc->Left + maxW + leftMargin + rightMargin;
        rc->Bottom = rc->Top + total;
        if (params) params->uiLengthDrawn = UINT(n);
        return total;
    }

    int y = r.Top;
    if (fmt & DT_SINGLELINE) {
        // Only single lines are placed vertically; a rect 30 high with lineH 16 puts y at Top + 7.
        if (fmt & DT_VCENTER) y = r.Top + (r.Height() - lineH) / 2;
        else if (fmt & DT_BOTTOM) y = r.Bottom - lineH;
    }
    int saveAlign = int(dc->S.TextAlign);
    // Left/top alignment makes each (x, y) the top-left of its line; the caller's alignment is
    // restored afterwards.
    dc->S.TextAlign = TA_LEFT | TA_TOP;
    bool clip = !(fmt & DT_NOCLIP);
    TRect clipRect = r;
    for (const TLine& ln : lines) {
        // Edit controls stop before a line that would be cut by the bottom edge, but always draw
        // the first one.
        if ((fmt & DT_EDITCONTROL) && !(fmt & DT_NOCLIP) && y + lineH > r.Bottom && y > r.Top) break;
        int w = L.Width(ln.Text);
        int x = r.Left + leftMargin;
        if (fmt & DT_CENTER) x = r.Left + leftMargin + (avail - w) / 2;
        else if (fmt & DT_RIGHT) x = r.Right - rightMargin - w;
        // Advances come from the layout so tabs keep their expanded widths in the drawn text.
        std::vector<int> adv(ln.Text.size());
        int px = 0;
        for (size_t i = 0; i < ln.Text.size(); ++i) {
            int nx = L.Advance(ln.Text, i, px);
            adv[i] = nx - px;
            px = nx;
        }
        // Tabs and line ends are not drawn as glyphs.
        String drawText = ln.Text;
        for (Char& c : drawText)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        // DT_PREFIXONLY draws only the underlines.
        if (!(fmt & DT_PREFIXONLY))
            TextOutCore(dc, x, y, clip ? UINT(ETO_CLIPPED) : 0u, clip ? &clipRect : nullptr, drawText.data(), drawText.size(), adv);
        // Prefix underlines in the text colour.
        int ux = x;
        for (size_t i = 0; i < ln.Text.size(); ++i) {
            if (i < ln.Under.size() && ln.Under[i] && adv[i] > 0) {
                TTarget t;
                if (BeginTarget(dc, t)) {
                    TPoint p = ToDevice(dc->S, {ux, y + f->Ascent + f->UnderlinePos});
                    p.Offset(t.Ox, t.Oy);
                    TPaint ink;
                    SolidPaint(t, ResolveColor(dc, dc->S.TextColor), ink);
                    if (clip) {
                        TRect cr = clipRect;
                        TPoint a = ToDevice(dc->S, cr.TopLeft()), b = ToDevice(dc->S, cr.BottomRight());
                        cr = TRect(a, b);
                        cr.Offset(t.Ox, t.Oy);
                        t.Clip = Intersect(t.Clip, cr);
                    }
                    FillRectPix(t, {p.X, p.Y, p.X + adv[i] - dc->S.CharExtra, p.Y + f->UnderlineSize}, ink, R2_COPYPEN);
                    EndTarget(t);
                }
            }
            ux += adv[i];
        }
        y += lineH;
    }
    dc->S.TextAlign = UINT(saveAlign);
    // Reports the whole source length, whatever was drawn.
    if (params) params->uiLengthDrawn = UINT(n);
    if (lines.empty()) return 0;
    // After the single pass y is the line top plus lineH, so a 30-high rect with lineH 16 returns
    // 23.
    if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - r.Top;
    return total;
}

} // namespace

int DrawText(HDC h, LPCWSTR text, int cch, LPRECT rc, UINT fmt) {
    // The platform writes an ellipsised text back into the caller's buffer even here.
    return DrawTextImpl(h, const_cast<Char*>(text), text, cch, rc, fmt, nullptr);
}

int DrawTextEx(HDC h, LPWSTR text, int cch, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* params) {
    // cbSize must match exactly, otherwise nothing is drawn.
    if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
    return DrawTextImpl(h, text, text, cch, rc, fmt, params);
}
