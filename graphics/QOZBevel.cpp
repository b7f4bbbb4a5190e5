// Border settings and their painting.
#include "graphics/QOZBevel.h"

#include "graphics/QOZGraphUtils.h"
#include "vcl/Graphics.h"
#include "win/WinGdi.h"

using QOZGraph::bvNone;

// Each default equals the field's initial value in the header, so a freshly made bevel writes none
// of these. The three colours carry the TColor type name. BorderInnerWidth reads and writes
// FBorderSpace.
PUBLISHED(TQOZBevel) {
    b.property(u"StyleInner", &TQOZBevel::StyleInner, &TQOZBevel::SetBevelStyleInner).defaultValue(bvNone);
    b.property(u"StyleOuter", &TQOZBevel::StyleOuter, &TQOZBevel::SetBevelStyleOuter).defaultValue(bvNone);
    b.property(u"WidthInner", &TQOZBevel::WidthInner, &TQOZBevel::SetBevelWidthInner).defaultValue(1);
    b.property(u"WidthOuter", &TQOZBevel::WidthOuter, &TQOZBevel::SetBevelWidthOuter).defaultValue(1);
    b.property(u"BorderColor", &TQOZBevel::BorderColor, &TQOZBevel::SetBorderColor)
        .defaultValue(clBtnFace)
        .typeName(u"TColor");
    b.property(u"BorderSides", &TQOZBevel::BorderSides, &TQOZBevel::SetBorderSides).defaultValue(QOZAllFrameSides);
    b.property(u"BorderWidth", &TQOZBevel::BorderWidth, &TQOZBevel::SetBorderWidth).defaultValue(0);
    b.property(u"BorderInnerWidth", &TQOZBevel::BorderInnerWidth, &TQOZBevel::SetBorderSpace).defaultValue(0);
    b.property(u"EdgeStyle", &TQOZBevel::EdgeStyle, &TQOZBevel::SetEdgeStyle).defaultValue(etEtched);
    b.property(u"LightColor", &TQOZBevel::LightColor, &TQOZBevel::SetLightColor)
        .defaultValue(clBtnHighlight)
        .typeName(u"TColor");
    b.property(u"Mode", &TQOZBevel::Mode, &TQOZBevel::SetMode).defaultValue(bmCustom);
    b.property(u"ShadowColor", &TQOZBevel::ShadowColor, &TQOZBevel::SetShadowColor)
        .defaultValue(clBtnShadow)
        .typeName(u"TColor");
    b.property(u"StandardStyle", &TQOZBevel::StandardStyle, &TQOZBevel::SetStyle).defaultValue(lsSingleLowered);
}

// The defaults need no notification: the cached extents (0) already fit them.
TQOZBevel::TQOZBevel(TPersistent* AOwner) : TQOZObject(AOwner) {}

// Suppose both bevels are bvShadow and inner is set to bvFrameRaised. Outer is first reset to
// bvNone, so the pair ends up as bvFrameRaised and bvNone.
void TQOZBevel::SetBevelStyleInner(TQOZBevelStyle Value) {
    if (FBevelStyleInner == Value) return;
    // The shadow look needs both bevels: leaving it on one side leaves it on the other too.
    if (FBevelStyleInner == bvShadow) FBevelStyleOuter = bvNone;
    FBevelStyleInner = Value;
    if (Value == bvShadow) FBevelStyleOuter = bvShadow;
    Change();
}

// Mirrors SetBevelStyleInner with the two sides swapped, so a shadow set on either side is set on
// both.
void TQOZBevel::SetBevelStyleOuter(TQOZBevelStyle Value) {
    if (FBevelStyleOuter == Value) return;
    if (FBevelStyleOuter == bvShadow) FBevelStyleInner = bvNone;
    FBevelStyleOuter = Value;
    if (Value == bvShadow) FBevelStyleInner = bvShadow;
    Change();
}

// Each setter returns early on an equal value; otherwise Change recomputes the cached extents
// before listeners are told.
void TQOZBevel::SetBevelWidthInner(TQOZBevelWidth Value) {
    if (FBevelWidthInner == Value) return;
    FBevelWidthInner = Value;
    Change();
}

void TQOZBevel::SetBevelWidthOuter(TQOZBevelWidth Value) {
    if (FBevelWidthOuter == Value) return;
    FBevelWidthOuter = Value;
    Change();
}

// An index other than 0, 1 or 2 selects no field and is ignored. An equal colour causes no Change.
void TQOZBevel::SetColor(int Index, TColor Value) {
    TColor* field = Index == 0 ? &FBorderColor : Index == 1 ? &FLightColor : Index == 2 ? &FShadowColor : nullptr;
    if (!field || *field == Value) return;
    *field = Value;
    Change();
}

void TQOZBevel::SetBorderSpace(TQOZBorderWidth Value) {
    if (FBorderSpace == Value) return;
    FBorderSpace = Value;
    Change();
}

void TQOZBevel::SetBorderWidth(TQOZBorderWidth Value) {
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    Change();
}

void TQOZBevel::SetBorderSides(TQOZFrameSides Value) {
    if (FBorderSides == Value) return;
    FBorderSides = Value;
    Change();
}

void TQOZBevel::SetEdgeStyle(TQOZEdgeStyle Value) {
    if (FEdgeStyle == Value) return;
    FEdgeStyle = Value;
    Change();
}

// FModeChanging is true only while Change runs, so code reached through the notification can tell
// that it is a mode switch. The catch clears the flag before rethrowing so it is never left set.
void TQOZBevel::SetMode(TQOZBevelMode Value) {
    if (FMode == Value) return;
    FMode = Value;
    FModeChanging = true;
    try {
        Change();
    } catch (...) {
        FModeChanging = false;
        throw;
    }
    FModeChanging = false;
}

// Outside the standard mode the standard style does not show, so it needs no repaint.
void TQOZBevel::SetStyle(TQOZBorderStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    // FStyle is still stored outside standard mode, and the next switch to bmStandard runs Change
    // through SetMode, so the extents catch up then.
    if (FMode == bmStandard) Change();
}

// FExt is the frame width on the left and top sides; FExtr is the width on the right and bottom
// sides. They differ only for a custom shadow. Example: inner width 1, outer width 3, space 2,
// with both bevels shadowed, gives FExt = 1 + 2 = 3 and FExtr = 1 + 3 + 2 = 6.
void TQOZBevel::Change() {
    FExt = GetBevelExtend();
    FExtr = FExt;
    if (FMode == bmCustom && FBevelStyleOuter == bvShadow)
        FExtr = Integer(FBevelWidthInner) + FBevelWidthOuter + FBorderSpace;
    inherited::Change();
}

// Frame styles take one extra pixel beyond their width in GetBevelExtend.
static bool IsFrameStyle(TQOZBevelStyle S) { return S == bvFrameLowered || S == bvFrameRaised; }

// Computes the frame width on one side for the current mode. Custom example: border width 2, space
// 1, outer bvFrameRaised of width 1, inner bvNone gives 2 + 1, then + 1 + 1, for 5. With both
// bevels off, only border width plus space remains. Edge mode counts 2 if any side is chosen.
// Windows mode counts 0 when supported. A mode outside the four cases gives 0.
Integer TQOZBevel::GetBevelExtend() {
    switch (FMode) {
    case bmCustom: {
        if (FBevelStyleInner == bvShadow) return Integer(FBevelWidthInner) + FBorderSpace;
        Integer r = Integer(FBorderWidth) + FBorderSpace;
        if (FBevelStyleInner == bvNone && FBevelStyleOuter == bvNone) return r;
        if (FBevelStyleOuter != bvNone) r += FBevelWidthOuter + (IsFrameStyle(FBevelStyleOuter) ? 1 : 0);
        if (FBevelStyleInner != bvNone) r += FBevelWidthInner + (IsFrameStyle(FBevelStyleInner) ? 1 : 0);
        return r;
    }
    case bmStandard: return QOZDrawStdFrameExt(FStyle) + FBorderSpace;
    case bmEdge: return (FBorderSides.Empty() ? 0 : 2) + FBorderSpace;
    case bmWindows: return FSupport ? 0 : FBorderSpace + 2;
    }
    return 0;
}

// Works from the cached FExt, so the result is current only after Change has run. Example:
// (0,0,100,50) with FExt 3 becomes (3,3,97,47). A custom shadow insets the right and bottom
// further, by the outer width.
TRect TQOZBevel::ClientRect(const TRect& ControlRect) const {
    TRect r = ControlRect;
    if (FMode == bmCustom && FBevelStyleOuter == bvShadow) {
        Integer lt = Integer(FBevelWidthInner) + FBorderSpace;
        Integer rb = lt + FBevelWidthOuter;
        r.Left += lt;
        r.Top += lt;
        r.Right -= rb;
        r.Bottom -= rb;
        return r;
    }
    r.Left += FExt;
    r.Top += FExt;
    r.Right -= FExt;
    r.Bottom -= FExt;
    return r;
}

// R is shrunk in place by n on every side. A transparent gap only moves R. Otherwise n nested
// one-pixel frames are drawn in the border colour, stepping inward by one pixel after each.
void TQOZBevel::PaintGap(TCanvas* aCanvas, TRect& R, Integer n, bool Transparent) {
    if (n <= 0) return;
    if (Transparent) {
        R.Left += n;
        R.Top += n;
        R.Right -= n;
        R.Bottom -= n;
        return;
    }
    aCanvas->Brush()->SetColor(FBorderColor);
    for (Integer i = 0; i < n; ++i) {
        aCanvas->FrameRect(R);
        R.Left += 1;
        R.Top += 1;
        R.Right -= 1;
        R.Bottom -= 1;
    }
}

// Returns aRect untouched when the cached extent is 0; this covers Windows mode with support on,
// where GetBevelExtend gives 0. Custom bevels are drawn from the outside in: the outer bevel, the
// border-width gap, then the inner bevel, with R passed from one step to the next.
TRect TQOZBevel::PaintBevel(TCanvas* aCanvas, const TRect& aRect, bool Transparent) {
    TRect R = aRect;
    if (FExt == 0) return aRect;
    switch (FMode) {
    case bmCustom:
        if (FBevelStyleOuter == bvShadow) {
            QOZDrawFrameShadow(aCanvas, R, FLightColor, FShadowColor, FBorderColor, FBevelWidthOuter, FBevelWidthInner,
                               Transparent, 0);
        } else {
            QOZDrawFrame3D(aCanvas, R, FBevelStyleOuter, FLightColor, FShadowColor, FBevelWidthOuter);
            PaintGap(aCanvas, R, FBorderWidth, Transparent);
            QOZDrawFrame3D(aCanvas, R, FBevelStyleInner, FLightColor, FShadowColor, FBevelWidthInner);
        }
        break;
    case bmStandard: QOZDrawStdFrame(aCanvas, R, FStyle, 0); break;
    case bmEdge:
        if (!FBorderSides.Empty()) {
            // Looked up by the edge style's ordinal; an ordinal past etSunken falls back to the
            // etEtched entry.
            static constexpr UINT kEdge[] = {BDR_RAISEDINNER, BDR_RAISEDOUTER, BDR_SUNKENINNER, BDR_SUNKENOUTER,
                                             EDGE_BUMP,       EDGE_ETCHED,     EDGE_RAISED,     EDGE_SUNKEN};
            UINT edge = kEdge[FEdgeStyle <= etSunken ? FEdgeStyle : etEtched];
            UINT flags = 0;
            TRect O = R, I = R;
            if (FBorderSides.Contains(fsBottom)) flags |= BF_BOTTOM, O.Bottom += 2, I.Bottom -= 2;
            if (FBorderSides.Contains(fsTop)) flags |= BF_TOP, O.Top -= 2, I.Top += 2;
            if (FBorderSides.Contains(fsRight)) flags |= BF_RIGHT, O.Right += 2, I.Right -= 2;
            if (FBorderSides.Contains(fsLeft)) flags |= BF_LEFT, O.Left -= 2, I.Left += 2;
            RECT rc{R.Left, R.Top, R.Right, R.Bottom};
            HDC dc = aCanvas->Handle();
            DrawEdge(dc, &rc, edge, flags);
            // After the 2-pixel step back, O equals R on the chosen sides and lies 2 pixels inside
            // R on the other sides. Clipping to R minus O therefore limits FillRect to the strips
            // along the unchosen sides.
            if (!Transparent) {
                // Sides without an edge still take two pixels, in the canvas brush.
                O.Left += 2;
                O.Top += 2;
                O.Right -= 2;
                O.Bottom -= 2;
                SaveDC(dc);
                IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
                ExcludeClipRect(dc, O.Left, O.Top, O.Right, O.Bottom);
                aCanvas->FillRect(R);
                // Restores the clip saved by SaveDC, then clears the device context's clip region.
                RestoreDC(dc, -1);
                SelectClipRgn(dc, nullptr);
            }
            // The drawn edge did not move R, so R takes the inner rectangle worked out above.
            R = I;
        }
        break;
    case bmWindows: QOZDrawStdFrame(aCanvas, R, lsLoweredExt, 0); break;
    }
    // The border space is the innermost ring in every mode and comes after the mode's own frame.
    PaintGap(aCanvas, R, FBorderSpace, Transparent);
    return R;
}

// Copies every field directly, so the setters' shadow pairing and their separate Change calls are
// skipped and one Change follows the whole copy. FModeChanging is set only when the mode differs,
// and it is cleared the same way SetMode clears it. Sources of other types go to the base class.
void TQOZBevel::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* src = dynamic_cast<TQOZBevel*>(Source)) {
        bool modeChanged = FMode != src->FMode;
        FBevelStyleInner = src->FBevelStyleInner;
        FBevelStyleOuter = src->FBevelStyleOuter;
        FBevelWidthInner = src->FBevelWidthInner;
        FBevelWidthOuter = src->FBevelWidthOuter;
        FBorderSides = src->FBorderSides;
        FBorderSpace = src->FBorderSpace;
        FBorderWidth = src->FBorderWidth;
        FBorderColor = src->FBorderColor;
        FLightColor = src->FLightColor;
        FShadowColor = src->FShadowColor;
        FMode = src->FMode;
        FStyle = src->FStyle;
        FEdgeStyle = src->FEdgeStyle;
        FSupport = src->FSupport;
        FModeChanging = modeChanged;
        try {
            Change();
        } catch (...) {
            FModeChanging = false;
            throw;
        }
        FModeChanging = false;
        return;
    }
    inherited::Assign(Source);
}

String TQOZBevel::GetSetStr() {
    // Drops the first two characters of the mode's enum name, so bmEdge gives "(Edge)"; a name of
    // two characters or fewer is kept whole.
    String name = GetEnumName(QozEnumInfo(static_cast<TQOZBevelMode*>(nullptr)), FMode);
    return u"(" + (name.size() > 2 ? name.substr(2) : name) + u")";
}
