// Captions: text with 3D, shadow, outline and extrude effects, rotated text, and a caption laid
// out beside a glyph and an optional drop-down arrow.
#include "graphics/QOZGraphUtils.h"

#include "core/QOZProcs.h"
#include "core/QOZUtils.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZGraphBitmaps.h"
#include "vcl/Graphics.h"
#include "vcl/Graphics.h"
#include "win/WinUser.h"

#include <cmath>
#include <numbers>

namespace {
// Rounds half-way values to even under the default floating-point rounding mode, so 2.5 gives 2
// and 3.5 gives 4.
int Round(double v) { return int(std::nearbyint(v)); }

// The lines of a text cut at its line feeds; a carriage return before a line feed goes too.
std::vector<String> SplitLines(const String& S, bool& HadBreak) {
    // The result always holds at least one line. An empty text gives one empty line, and a
    // trailing line feed adds an empty last line: "a\r\nb\n" yields "a", "b" and "". HadBreak is
    // set only when a line feed was seen.
    std::vector<String> lines;
    size_t start = 0;
    HadBreak = false;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != u'\n') continue;
        HadBreak = true;
        // A carriage return that is not followed by a line feed stays in the line. The i > start
        // test keeps an empty line from reaching back before its own start.
        size_t end = (i > start && S[i - 1] == u'\r') ? i - 1 : i;
        lines.push_back(S.substr(start, end - start));
        start = i + 1;
    }
    lines.push_back(S.substr(start));
    return lines;
}

// Measures the text as a single line in the font selected into DC, with no handling of line
// breaks.
TSize Extent(HDC DC, const String& S) {
    TSize sz;
    GetTextExtentPoint32(DC, S.c_str(), int(S.size()), &sz);
    return sz;
}

// The size of the text as the effect drawer lays it out line by line.
TSize LineBlockSize(HDC DC, const String& S, bool& HadBreak) {
    std::vector<String> lines = SplitLines(S, HadBreak);
    // Without a line feed the whole string is measured once. With line feeds, each line is
    // measured with a space appended, so an empty line still adds a full line height. The width is
    // the widest line and the height is the sum of the line heights.
    if (!HadBreak) return Extent(DC, S);
    TSize total;
    for (size_t i = 0; i < lines.size(); ++i) {
        TSize sz = Extent(DC, lines[i] + u" ");
        total.cx = std::max(total.cx, sz.cx);
        total.cy += sz.cy;
    }
    return total;
}

// Gives the number of pixels by which a style's offset copies push the text box right and down;
// QOZDrawTextCalcExt adds it to both edges. For example, tdRaisedShadow with light depth 1 and
// shadow depth 2 grows the box by 3. Styles without offset copies give 0.
int DepthGrowth(const TQOZ3DCaption* E) {
    switch (E->Style()) {
    case tdSunken: case tdRaised: return E->LightDepth();
    case tdSunkenShadow: case tdRaisedShadow: case tdPColorSunken: case tdPColorRaised:
        return E->LightDepth() + E->ShadowDepth();
    case tdShadow: case tdOutline: case tdExtrude: case tdExtrudeEnh: return E->ShadowDepth();
    default: return 0;
    }
}

// An empty rectangle adds nothing, so a text-only or glyph-only layout gets the other rectangle
// unchanged instead of a box stretched to the origin.
TRect UnionOf(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom));
}

} // namespace

// Reads the alignment's numeric value as a 3x3 grid index: value % 3 picks the column offset (0,
// half or all of the spare width) and value / 3 picks the row. For example, value 4 places a 10x10
// source in a 30x20 destination at (10,5)-(20,15). Only the source's size is used, and a source
// larger than the destination gets negative offsets.
TRect QOZAlignRect(TQOZAlignment Alignment, const TRect& srcRect, const TRect& destRect) {
    const int sw = srcRect.Width(), sh = srcRect.Height(), dw = destRect.Width(), dh = destRect.Height();
    const int col = int(Alignment) % 3, row = int(Alignment) / 3;
    const int dx = col == 0 ? 0 : col == 1 ? (dw - sw) / 2 : dw - sw;
    const int dy = row == 0 ? 0 : row == 1 ? (dh - sh) / 2 : dh - sh;
    return TRect(destRect.Left + dx, destRect.Top + dy, destRect.Left + dx + sw, destRect.Top + dy + sh);
}

TRect QOZAlignTextRect(TQOZAlignment Alignment, const String& aString, TQOZ3DCaption* Effects, const TRect& aRect,
    TFont* Font, bool MultiLine, bool Accel, Integer flags) {
    TRect r = aRect;
    // One pixel is taken off the right edge for measuring. The measured size is then aligned
    // within the full aRect.
    r.Right -= 1;
    QOZDrawTextCalc(aString, Effects, r, Font, MultiLine, Accel, 0, flags);
    return QOZAlignRect(Alignment, r, aRect);
}

void QOZDrawTextExt(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects, const TRect& aRect, Cardinal flags,
    TQOZDrawTextStyles Extflags, const TRect* NRect) {
    // Nothing is drawn for empty text or an empty rectangle.
    if (aString.empty() || aRect.IsEmpty()) return;
    const bool useExtTextOut = flags & DT_QOZ_USE_EXTTEXTOUT;
    // The private flag only chooses ExtTextOut over DrawTextEx. It is cleared here so it never
    // reaches the Windows call as a format bit.
    flags &= ~DT_QOZ_USE_EXTTEXTOUT;
    HDC dc = aCanvas->Handle();
    // Draws the text once at R with no effects. DrawTextEx takes a writable buffer, so it is given
    // a copy of the string.
    auto plain = [&](const TRect& R) {
        TRect r = R;
        if (useExtTextOut) {
            ExtTextOut(dc, r.Left, r.Top, flags, &r, aString.c_str(), UINT(aString.size()), nullptr);
        } else {
            String text = aString;
            DrawTextEx(dc, text.data(), int(text.size()), &r, flags, nullptr);
        }
    };
    if (!Effects) {
        plain(aRect);
        return;
    }

    auto* fx = dynamic_cast<TQOZFxCaption*>(Effects);
    const bool noTracing = Effects->Tracing() == 0;
    // Mode 0 is used when the effects are not an fx caption, mode 1 for an unrotated fx caption
    // without tracing, and mode 2 when rotation or tracing requires line-by-line ExtTextOut
    // output.
    const int mode = !fx ? 0 : (fx->Angle() == 0 && noTracing) ? 1 : 2;
    const double angle = fx ? fx->Angle() * std::numbers::pi / 180.0 : 0.0;

    HRGN clip = nullptr, saved = nullptr;
    bool hadClip = false;
    // The new clip is the given rectangle (NRect, else aRect) combined with any clip region the DC
    // already had. GetClipRgn returns 1 only when such a region exists, and that region is kept in
    // saved so it can be restored.
    if (Extflags.Contains(dtClip)) {
        const TRect& c = NRect ? *NRect : aRect;
        clip = CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom);
        saved = CreateRectRgn(0, 0, 0, 0);
        hadClip = GetClipRgn(dc, saved) == 1;
        if (hadClip) CombineRgn(clip, clip, saved, RGN_OR);
        SelectClipRgn(dc, clip);
    }
    // The clip region and the character spacing are put back however drawing ends.
    struct TRestore {
        HDC DC;
        HRGN& Clip;
        HRGN& Saved;
        bool& HadClip;
        bool Tracing;
        // Runs on every exit, including exceptions. When no clip was requested, Clip stays null
        // and only the character spacing is reset.
        ~TRestore() {
            if (Tracing) SetTextCharacterExtra(DC, 0);
            if (!Clip) return;
            SelectClipRgn(DC, HadClip ? Saved : nullptr);
            DeleteObject(Clip);
            DeleteObject(Saved);
        }
    } restore{dc, clip, saved, hadClip, !noTracing};

    TQOZThreeDStyle style = Effects->Style();
    TColor color;
    // Enabled text, or text with no disabled look, uses the font colour; the PColor styles take
    // the brush colour instead. Disabled text is grey and is switched to sunken when the disabled
    // style is ds3d, or dsAuto with dt3DDisabled set.
    if (Extflags.Contains(dtEnabled) || Effects->DisabledStyle() == dsNone) {
        color = (style == tdPColorSunken || style == tdPColorRaised) ? aCanvas->Brush()->Color() : aCanvas->Font()->Color();
    } else {
        color = clGrayText;
        if (Effects->DisabledStyle() == ds3d || (Effects->DisabledStyle() == dsAuto && Extflags.Contains(dt3DDisabled)))
            style = tdSunken;
    }

    TRect t = aRect;
    if (mode >= 1) {
        // Font orientation is given in tenths of a degree, so 90 degrees becomes 900.
        if (mode == 2 && fx->Angle() != 0) aCanvas->Font()->SetOrientation(fx->Angle() * 10);
        // PosX and PosY come from QOZDrawTextCalcExt. It sets them to the rotated origin in mode 2
        // and to zero in mode 1.
        t = TRect(aRect.Left + fx->PosX(), aRect.Top + fx->PosY(), aRect.Right, aRect.Bottom);
    }
    if (!noTracing) SetTextCharacterExtra(aCanvas->Handle(), Effects->Tracing());

    int stepX = 0, stepY = 0, steps = 0;
    // Each layer steps one pixel away from the named corner, and t is pre-shifted by d+1 for some
    // corners. For example, toBottomRight with depth 3 starts 4 pixels right and down, puts the
    // three shadow layers at 3, 2 and 1, and draws the face at 1 over the last layer. Any other
    // orientation leaves steps at 0, so only the face is drawn.
    if (style == tdExtrude || style == tdExtrudeEnh) {
        const int d = Effects->ShadowDepth();
        switch (Effects->Orientation()) {
        case toBottomLeft: stepX = d, stepY = -d, t.Offset(0, d + 1); break;
        case toBottomRight: stepX = -d, stepY = -d, t.Offset(d + 1, d + 1); break;
        case toTopLeft: stepX = d, stepY = d; break;
        case toTopRight: stepX = -d, stepY = d, t.Offset(d + 1, 0); break;
        }
        steps = std::max(std::abs(stepX), std::abs(stepY));
    }
    // A clear brush stops each pass from painting a background over the layers drawn before it.
    aCanvas->Brush()->SetStyle(bsClear);

    auto drawPass = [&] {
        dc = aCanvas->Handle();
        // With neither rotation nor tracing, a pass is one ordinary text call that honours every
        // flag. Otherwise the text goes out through ExtTextOut, so only DT_CENTER, DT_RIGHT and
        // DT_SINGLELINE still have an effect.
        if (mode < 2 && noTracing) {
            plain(t);
            return;
        }
        bool hadBreak = false;
        std::vector<String> lines = SplitLines(aString, hadBreak);
        const bool multi = !(flags & DT_SINGLELINE) && hadBreak;
        TPoint p(t.Left, t.Top);
        UINT oldAlign = GetTextAlign(dc);
        bool aligned = false;
        // Centre and right alignment are emulated with TA_CENTER or TA_RIGHT, but only for several
        // lines or for tracing; DT_RIGHT wins if both flags are set. For fx captions the reference
        // point moves by the larger of half or all of the width and height, along the text
        // direction. For example, a centred 100x20 rectangle moves 50 right at 0 degrees and 50 up
        // at 90 degrees.
        if ((flags & (DT_CENTER | DT_RIGHT)) && (multi || !noTracing)) {
            double rx = 0, ry = 0;
            if (flags & DT_CENTER) {
                SetTextAlign(dc, TA_CENTER);
                rx = aRect.Width() / 2.0, ry = aRect.Height() / 2.0;
            }
            if (flags & DT_RIGHT) {
                SetTextAlign(dc, TA_RIGHT);
                rx = aRect.Width(), ry = aRect.Height();
            }
            aligned = true;
            if (fx) {
                double r = std::max(rx, ry);
                p.Offset(Round(std::cos(angle) * r), -Round(std::sin(angle) * r));
            } else {
                p.Offset(Round(rx), 0);
            }
        }
        // Each line advances by its own height, and an empty line is measured as a space. Under
        // rotation the advance turns with the angle: at 90 degrees a 16-pixel line moves the next
        // one 16 right.
        if (multi) {
            for (const String& line : lines) {
                ExtTextOut(dc, p.X, p.Y, 0, nullptr, line.c_str(), UINT(line.size()), nullptr);
                const int h = Extent(dc, line.empty() ? String(u" ") : line).cy;
                if (fx) p.Offset(Round(std::sin(angle) * h), Round(std::cos(angle) * h));
                else p.Offset(0, h);
            }
        } else {
            ExtTextOut(dc, p.X, p.Y, 0, nullptr, aString.c_str(), UINT(aString.size()), nullptr);
        }
        if (aligned) SetTextAlign(dc, oldAlign);
    };
    auto pass = [&](int dx, int dy, TColor k) {
        // Offsets add up from pass to pass, so each pass's dx and dy are relative to where the
        // previous pass drew.
        t.Offset(dx, dy);
        aCanvas->Font()->SetColor(k);
        drawPass();
    };
    // Returns -1 for zero as well as for negatives.
    auto sign = [](int v) { return v <= 0 ? -1 : 1; };

    const int ld = Effects->LightDepth(), sd = Effects->ShadowDepth();
    const TColor light = Effects->LightColor(), shadow = Effects->ShadowColor();
    switch (style) {
    case tdSunken:
        // t.Right is trimmed by the total offset so that the copies pushed right still end inside
        // the original right edge. The light copy lands at +ld and the face back at the origin.
        t.Right -= ld;
        pass(ld, ld, light);
        pass(-ld, -ld, color);
        break;
    case tdRaised:
        t.Right -= ld;
        pass(0, 0, light);
        pass(ld, ld, color);
        break;
    // With ld 1 and sd 2, the shadow lands at 0, the light copy at 3 and the face at 2.
    case tdSunkenShadow: case tdPColorSunken:
        t.Right -= ld + sd;
        pass(0, 0, shadow);
        pass(ld + sd, ld + sd, light);
        pass(-ld, -ld, color);
        break;
    // With ld 1 and sd 2, the shadow lands at 3, the light copy at 0 and the face at 1.
    case tdRaisedShadow: case tdPColorRaised:
        t.Right -= ld + sd;
        pass(ld + sd, ld + sd, shadow);
        pass(-ld - sd, -ld - sd, light);
        pass(ld, ld, color);
        break;
    case tdShadow:
        t.Right -= sd;
        pass(sd, sd, shadow);
        pass(-sd, -sd, color);
        break;
    // The text is drawn into a path rather than onto the canvas. The path is then stroked with a
    // solid pen sd pixels wide in the text colour, shifted by half the width so the outer half of
    // the stroke stays inside the grown box.
    case tdOutline: {
        aCanvas->Pen()->SetStyle(psSolid);
        HDC d = aCanvas->Handle();
        BeginPath(d);
        pass(sd / 2, sd / 2, color);
        EndPath(d);
        aCanvas->Pen()->SetColor(color);
        aCanvas->Pen()->SetWidth(sd);
        StrokePath(aCanvas->Handle());
        break;
    }
    case tdExtrude:
        for (int i = 0; i < steps; ++i) pass(sign(stepX), sign(stepY), shadow);
        pass(0, 0, color);
        break;
    case tdExtrudeEnh:
        // Layers run from k = steps down to 1 and take gradient position k-1 of steps. The
        // farthest layer uses position steps-1 and the last layer position 0.
        for (int k = steps; k >= 1; --k) pass(sign(stepX), sign(stepY), QOZGradientGetColor(shadow, light, k - 1, steps));
        pass(0, 0, color);
        break;
    default: pass(0, 0, color); break;
    }
}

void QOZDrawTextCalc(const String& aString, TQOZ3DCaption* Effects, TRect& aRect, TFont* Font, bool MultiLine,
    bool Accel, Integer BExt, Integer flags) {
    // Uses a temporary canvas; QOZDrawTextCalcExt points it at the screen DC for the length of the
    // measurement.
    TCanvas canvas;
    QOZDrawTextCalcExt(&canvas, aString, Effects, aRect, Font, MultiLine, Accel, BExt, flags);
}

void QOZDrawTextCalcExt(TCanvas* Canvas, const String& aString, TQOZ3DCaption* Effects, TRect& aRect, TFont* Font,
    bool MultiLine, bool Accel, Integer BExt, Integer flags) {
    auto* fx = dynamic_cast<TQOZFxCaption*>(Effects);
    // Unlike drawing, only a non-zero angle selects mode 2 here; tracing alone does not.
    const int mode = !fx ? 0 : fx->Angle() != 0 ? 2 : 1;
    // Measures on the screen; the caller's own device context is given back afterwards.
    HDC previous = Canvas->HandleAllocated() ? Canvas->Handle() : nullptr;
    HDC screen = GetDC(nullptr);
    Canvas->SetHandle(screen);
    // Resets the spacing, gives back the earlier handle (or none) and releases the screen DC on
    // every exit.
    struct TRelease {
        TCanvas* C;
        HDC Screen;
        HDC Previous;
        ~TRelease() {
            SetTextCharacterExtra(Screen, 0);
            C->SetHandle(Previous);
            ReleaseDC(nullptr, Screen);
        }
    } release{Canvas, screen, previous};
    // Without a Font, the canvas measures with its own current font.
    if (Font) Canvas->Font()->Assign(Font);
    HDC dc = Canvas->Handle();
    const bool tracing = Effects && Effects->Tracing() != 0;

    // The unrotated block is measured first, with one extra "W" line height when there were line
    // feeds, and QOZCalcRotRect then rotates it. PosX and PosY make the centre of the unrotated
    // block, turned by the angle, fall on the rotated box's centre. For example, at 90 degrees
    // with half sizes 20 and 5 and a box centre of (5,20), the origin is (0,40).
    if (mode == 2) {
        if (tracing) SetTextCharacterExtra(dc, Effects->Tracing());
        bool hadBreak = false;
        TSize sz = LineBlockSize(dc, aString, hadBreak);
        int tw = sz.cx, th = sz.cy;
        aRect = TRect(0, 0, tw, th);
        if (hadBreak) {
            th += Extent(dc, u"W").cy;
            aRect.Bottom = th;
        }
        tw /= 2;
        th /= 2;
        const int a = fx->Angle();
        double s, c;
        // Exact sines and cosines for the right angles avoid floating-point error; 360 falls
        // through to the computed case.
        switch (a) {
        case 90: s = 1, c = 0; break;
        case 180: s = 0, c = -1; break;
        case 270: s = -1, c = 0; break;
        case 0: s = 0, c = 1; break;
        default: s = std::sin(a * std::numbers::pi / 180.0), c = std::cos(a * std::numbers::pi / 180.0); break;
        }
        if (a != 0 && a != 360) QOZCalcRotRect(aRect, a);
        // Pulls the origin up and left by half the effect depth minus one, never below 0. For
        // example, tdShadow with depth 6 gives 2.
        int o = 0;
        switch (Effects->Style()) {
        case tdSunken: case tdRaised: o = Effects->LightDepth() / 2 - 1; break;
        case tdSunkenShadow: case tdRaisedShadow: case tdPColorSunken: case tdPColorRaised:
            o = ((Effects->LightDepth() + Effects->ShadowDepth()) >> 1) - 1;
            break;
        case tdShadow: case tdExtrude: case tdExtrudeEnh: o = Effects->ShadowDepth() / 2 - 1; break;
        default: break;
        }
        o = std::max(o, 0);
        const double xm = (aRect.Left + aRect.Right) / 2.0, ym = (aRect.Top + aRect.Bottom) / 2.0;
        fx->SetPosXY(Word(Round(xm - tw * c - th * s) - o), Word(Round(ym + tw * s - th * c) - o));
    } else {
        if (mode == 1) fx->SetPosXY(0, 0);
        UINT f = UINT(flags) | DT_CALCRECT | DT_EXPANDTABS;
        if (MultiLine) f |= DT_WORDBREAK;
        String text = aString;
        // Empty text, or a lone accelerator marker, is measured as a space so that the box keeps
        // one line's height.
        if (text.empty() || (Accel && text == u"&")) text = u" ";
        if (!Accel) f |= DT_NOPREFIX;
        // With tracing, the block is measured line by line the way the drawer outputs it, at the
        // origin, and word wrap is ignored.
        if (tracing) {
            SetTextCharacterExtra(dc, Effects->Tracing());
            bool hadBreak = false;
            TSize sz = LineBlockSize(dc, text, hadBreak);
            aRect = TRect(0, 0, sz.cx, sz.cy);
        } else {
            // DT_CALCRECT draws nothing and moves aRect's right and bottom edges to the needed
            // size. With DT_WORDBREAK, the incoming width is the wrap width.
            DrawTextEx(dc, text.data(), int(text.size()), &aRect, f, nullptr);
        }
    }
    // For example, a 50x16 text with shadow depth 2 and BExt 1 ends as 56x22.
    if (Effects) {
        const int grow = DepthGrowth(Effects);
        aRect.Right += grow;
        aRect.Bottom += grow;
    }
    aRect.Right += 2 * BExt + 2;
    aRect.Bottom += 2 * BExt + 2;
}

// Returns the height of a "W" in the font plus the depth of the lit or shadowed styles. Unlike
// DepthGrowth, outline and extrude styles add nothing here.
Integer QOZGet3DTextHeight(TQOZ3DCaption* Effects, TFont* aFont) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, aFont->Handle());
    TSize sz = Extent(screen, u"W");
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    int h = sz.cy;
    if (!Effects) return h;
    switch (Effects->Style()) {
    case tdSunken: case tdRaised: h += Effects->LightDepth(); break;
    case tdSunkenShadow: case tdRaisedShadow: case tdPColorSunken: case tdPColorRaised:
        h += Effects->LightDepth() + Effects->ShadowDepth();
        break;
    case tdShadow: h += Effects->ShadowDepth(); break;
    default: break;
    }
    return h;
}

// Any other focus style maps to an empty set.
TQOZDrawTextStyles QOZConvertFocusStyle(TQOZGlyphTextFocusStyle Style) {
    switch (Style) {
    case fcText: return {dtRectText};
    case fcGlyph: return {dtRectGlyph};
    case fcGlyphText: return {dtRectGlyphText};
    default: return {};
    }
}

TQOZWhereRect QOZDrawTextAndGlyphExt(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects,
    const TRect& aDest, TCanvas* srcCanvas, TRect& srcRect, TQOZGlyphTextLayout* aLayout, bool MultiLine, bool Accel,
    const TQOZGlyphTransp& ATransparency, TQOZDrawTextStyles ExtFlags, Integer flags) {
    // The text and glyph are laid out in a local block, which is then placed in aDest and drawn
    // unless dtCalculate is set. The text, glyph and combined rectangles are returned, and srcRect
    // is overwritten with the focus rectangle.
    TQOZWhereRect result{};
    TRect focus = aDest;
    bool focusSet = false;
    // The glyph counts as absent when there is no source rectangle, or no source canvas without
    // dtGhostGlyph.
    const bool glyphEmpty = srcRect.IsEmpty() || (!srcCanvas && !ExtFlags.Contains(dtGhostGlyph));
    const bool hasText = !aString.empty();
    const int spacing = hasText == glyphEmpty ? 0 : aLayout->Spacing(); // both or neither: spaced

    TRect pRect = glyphEmpty ? TRect() : TRect(0, 0, srcRect.Width(), srcRect.Height());
    TRect cRect;
    if (hasText) {
        // The text wraps in the width left after the glyph and spacing. For example, a 100-wide
        // destination with a 16-pixel glyph and spacing 4 wraps the text at 80.
        cRect.Right = std::abs(std::abs(aDest.Width()) - spacing - pRect.Width());
        QOZDrawTextCalc(aString, Effects, cRect, aCanvas->Font(), MultiLine, Accel, 0, flags);
    }

    auto* buttonLayout = dynamic_cast<TQOZButtonLayout*>(aLayout);
    const bool arrow = buttonLayout && buttonLayout->Arrow();
    const int arrowSize = arrow ? buttonLayout->ArrowSize() : 0;
    // An arrow of size 4 takes 7 pixels plus its indent. The room is reserved on the text box for
    // text positions and on the glyph box otherwise.
    const int extent = 2 * arrowSize - 1;
    const int indent = arrow ? buttonLayout->ArrowIndent() : 0;
    const TQOZArrowPosition arrowPos = arrow ? buttonLayout->ArrowPosition() : apRightText;
    if (arrow) {
        if (arrowPos == apRightText || arrowPos == apLeftText) cRect.Right += extent + indent;
        else pRect.Right += extent + indent;
    }

    const bool draw = !ExtFlags.Contains(dtCalculate);
    // In calculate mode nothing is drawn, and the focus rectangle always covers both text and
    // glyph.
    if (!draw) ExtFlags.Include(dtRectGlyphText);

    const int tw = cRect.Width(), th = cRect.Height(), gw = pRect.Width(), gh = pRect.Height();
    const TQOZTextArrange arrange = aLayout->AlignText2Glyph();
    // Arrangements ordered up to taRightTop put text and glyph side by side; the later ones stack
    // them.
    const bool sideBySide = arrange <= taRightTop;
    TRect block;
    int tc, gc;
    if (sideBySide) {
        block = TRect(0, 0, tw + spacing + gw, std::max(th, gh));
        // Centres the smaller part across the larger one. For example, text 13 high beside a
        // 20-high glyph gets tc 3.
        tc = th < gh ? (gh - th) / 2 : 0;
        gc = gh < th ? (th - gh) / 2 : 0;
    } else {
        block = TRect(0, 0, std::max(tw, gw), th + spacing + gh);
        tc = tw < gw ? (gw - tw) / 2 : 0;
        gc = gw < tw ? (tw - gw) / 2 : 0;
    }
    // taRightTop drops the glyph one pixel. taBottomLeft leaves the glyph at the block's top-left
    // corner.
    switch (arrange) {
    case taLeft: cRect.Offset(0, tc); pRect.Offset(tw + spacing, gc); break;
    case taLeftTop: cRect.Offset(0, tc); pRect.Offset(tw + spacing, 0); break;
    case taRight: cRect.Offset(gw + spacing, tc); pRect.Offset(0, gc); break;
    case taRightTop: cRect.Offset(gw + spacing, tc); pRect.Offset(0, 1); break;
    case taTop: cRect.Offset(tc, 0); pRect.Offset(gc, th + spacing); break;
    case taTopLeft: cRect.Offset(tc, 0); pRect.Offset(0, th + spacing); break;
    case taBottom: cRect.Offset(tc, gh + spacing); pRect.Offset(gc, 0); break;
    case taBottomLeft: cRect.Offset(tc, gh + spacing); break;
    }

    // With dtAutoSize, the block sits at aDest's top-left without alignment. Otherwise the block
    // is aligned, and the text is nudged one pixel right and down.
    if (ExtFlags.Contains(dtAutoSize)) {
        cRect.Offset(aDest.Left, aDest.Top);
        pRect.Offset(aDest.Left, aDest.Top);
    } else {
        TRect placed = QOZAlignRect(aLayout->Alignment(), block, aDest);
        cRect.Offset(placed.Left + 1, placed.Top + 1);
        pRect.Offset(placed.Left, placed.Top);
    }
    if (arrow && arrowPos == apLeftText) cRect.Offset(indent + extent, 0);

    aCanvas->Brush()->SetStyle(bsClear);
    Cardinal textFlags = Cardinal(flags) | DT_EXPANDTABS;
    // For wrapped text, the layout's alignment adds its DrawText flag from TQOZALIGNFLAGS.
    if (MultiLine) textFlags |= DT_WORDBREAK | TQOZALIGNFLAGS[aLayout->Alignment()];
    cRect.Offset(aLayout->OffsetX(), aLayout->OffsetY());
    pRect.Offset(aLayout->OffsetX(), aLayout->OffsetY());

    // Only the right and bottom edges are clipped to aDest.
    if (ExtFlags.Contains(dtRectClip)) {
        cRect.Right = std::min(cRect.Right, aDest.Right);
        cRect.Bottom = std::min(cRect.Bottom, aDest.Bottom);
    }
    if (draw) QOZDrawTextExt(aCanvas, aString, Effects, cRect, textFlags, ExtFlags, nullptr);
    result.TextRect = cRect;
    // Later focus checks overwrite earlier ones, so dtRectGlyphText beats dtRectGlyph, which beats
    // dtRectText. With none set, the focus is aDest shrunk by one pixel.
    if (ExtFlags.Contains(dtRectText)) {
        focus = cRect;
        focus.Inflate(1, 1);
        focusSet = true;
    }

    const bool enabled = ExtFlags.Contains(dtEnabled);
    const TColor arrowColor = arrow ? buttonLayout->ArrowColor() : clBlack;
    if (arrow && draw && (arrowPos == apRightText || arrowPos == apLeftText)) {
        // The arrow is centred vertically on the text. On the right it sits arrowSize+1 inside the
        // edge for wrapped text, and extent+1 inside otherwise.
        const int y = cRect.Top + cRect.Height() / 2 - (arrowSize >> 1);
        const int x = arrowPos == apRightText ? (MultiLine ? cRect.Right - (arrowSize + 1) : cRect.Right - extent - 1)
                                              : cRect.Left - (indent + extent);
        QOZDrawTriangle(aCanvas, x, y, arrowSize, arrowColor, true, enabled);
    }
    // The glyph shifts only after the text arrow is drawn, making room for the arrow on its left.
    if (arrow && arrowPos == apLeftGlyph) pRect.Offset(indent + extent, 0);

    if (!glyphEmpty) {
        if (draw && srcCanvas) QOZBmpDrawExt(aCanvas, pRect, srcCanvas, srcRect, ATransparency);
        if (ExtFlags.Contains(dtRectGlyph)) {
            focus = pRect;
            focusSet = true;
        }
    }
    result.GlyphRect = pRect;
    const TRect complete = UnionOf(cRect, pRect);
    if (ExtFlags.Contains(dtRectGlyphText)) {
        focus = complete;
        focus.Inflate(1, 1);
        focusSet = true;
    }
    result.CompleteRect = complete;

    if (arrow && draw && (arrowPos == apRightGlyph || arrowPos == apLeftGlyph)) {
        const int y = pRect.Top + pRect.Height() / 2 - (arrowSize >> 1);
        const int x = arrowPos == apRightGlyph ? pRect.Right - extent : pRect.Left - (indent + extent);
        QOZDrawTriangle(aCanvas, x, y, arrowSize, arrowColor, true, enabled);
    }

    if (!focusSet) {
        focus = aDest;
        focus.Inflate(-1, -1);
    }
    // In calculate mode, together with the dtRectGlyphText inflation, the focus extends two pixels
    // beyond the combined rectangle.
    if (!draw) focus.Inflate(1, 1);
    srcRect = focus;
    return result;
}

void QOZDrawTextAndGlyph(TCanvas* aCanvas, const String& aString, TQOZ3DCaption* Effects, const TRect& aDest,
    TBitmap* aGlyph, TQOZGlyphTextLayout* aLayout, bool MultiLine, bool Accel, const TQOZGlyphTransp& ATransparency,
    TQOZDrawTextStyles ExtFlags, Integer flags) {
    TRect src;
    TCanvas* srcCanvas = nullptr;
    // A null or empty glyph leaves src empty, so the layout treats the glyph as absent.
    if (aGlyph && !aGlyph->Empty()) {
        srcCanvas = aGlyph->Canvas();
        src = TRect(0, 0, aGlyph->Width(), aGlyph->Height());
    }
    QOZDrawTextAndGlyphExt(aCanvas, aString, Effects, aDest, srcCanvas, src, aLayout, MultiLine, Accel, ATransparency,
        ExtFlags, flags);
}
