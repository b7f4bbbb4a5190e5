// Paint settings objects: bevel, gradient, fill object, alpha and bitmap-effect objects. They
// paint into memory bitmaps that are read back at a few decisive pixels, and stream through a
// small host component.
#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZBmp.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZImageList.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZGradient.h"
#include "rtl/Lists.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/PngImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using QOZGraph::bvNone;
using QOZGraph::bvLowered;
using QOZGraph::bvRaised;

struct Surface {
    TBitmap Bmp;
    // The fill colour defaults to white, so a Count(clWhite) equal to W*H, for example 400 on a 20
    // x 20 surface, proves that a paint call left every pixel alone.
    explicit Surface(int W = 40, int H = 30, TColor Fill = clWhite) : Bmp(W, H) {
        C()->Brush()->SetColor(Fill);
        C()->FillRect(TRect(0, 0, W, H));
    }
    TCanvas* C() { return Bmp.Canvas(); }
    TColor At(int x, int y) { return C()->Pixels(x, y); }
    // Reads every pixel through the canvas one at a time, which is only practical for the small
    // surfaces these tests use.
    int Count(TColor c) {
        int n = 0;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x) n += At(x, y) == c;
        return n;
    }
};

// A 24-bit bitmap filled with one colour.
void Solid(TBitmap& B, int W, int H, TColor C, TPixelFormat PF = pf24bit) {
    // The pixel format defaults to pf24bit; the alpha-blend test passes pf32bit to see Draw bring
    // the bitmap back to 24 bits.
    B.SetPixelFormat(PF);
    B.SetSize(W, H);
    B.Canvas()->Brush()->SetColor(C);
    B.Canvas()->FillRect(TRect(0, 0, W, H));
}

// TList holds only pointers, so a colour is stored as its Cardinal value widened to a pointer, and
// ItemOf narrows it back; the round trip is exact because Cardinal fits in uintptr_t.
Pointer Item(TColor C) { return reinterpret_cast<Pointer>(std::uintptr_t(Cardinal(C))); }
TColor ItemOf(TList* L, int I) { return TColor(Cardinal(reinterpret_cast<std::uintptr_t>(L->Items(I)))); }

// Streamed text is searched as a UTF-8 std::string so std::string::find and npos can be used on
// it.
std::string U8(const String& s) { return UTF8Encode(s); }

// Hosts the settings objects as published sub-objects, as a control would.
class TSettingsHost : public TComponent {
    // Stands in for a control so that ComponentToText and TextToComponent have something that
    // carries the four settings objects as properties.
    DECLARE_CLASS(TSettingsHost, TComponent)
public:
    explicit TSettingsHost(TComponent* AOwner) : TComponent(AOwner) {}
    // Each sub-object is created in the field initialisers with this host as its owner and deleted
    // here by hand.
    ~TSettingsHost() override {
        delete FBevel;
        delete FFill;
        delete FGradient;
        delete FEffect;
    }
    TQOZBevel* Bevel() const { return FBevel; }
    // Every setter copies into the existing object with Assign and never swaps the pointer, so the
    // object a getter returns stays the same for the host's whole life.
    void SetBevel(TQOZBevel* V) { FBevel->Assign(V); }
    TQOZFillObject* Fill() const { return FFill; }
    void SetFill(TQOZFillObject* V) { FFill->Assign(V); }
    TQOZGradient* Gradient() const { return FGradient; }
    void SetGradient(TQOZGradient* V) { FGradient->Assign(V); }
    TQOZBitmapEffectObject* Effect() const { return FEffect; }
    void SetEffect(TQOZBitmapEffectObject* V) { FEffect->Assign(V); }

    TQOZBevel* FBevel = new TQOZBevel(this);
    TQOZFillObject* FFill = new TQOZFillObject(this);
    TQOZGradient* FGradient = new TQOZGradient(this);
    TQOZBitmapEffectObject* FEffect = new TQOZBitmapEffectObject(this);
};

// These names become the prefixes in the streamed text, for example "Gradient.ColorList" or
// "Effect.AlphaBlend.Strength", which the streaming tests search for.
PUBLISHED(TSettingsHost) {
    b.property(u"Bevel", &TSettingsHost::Bevel, &TSettingsHost::SetBevel);
    b.property(u"Fill", &TSettingsHost::Fill, &TSettingsHost::SetFill);
    b.property(u"Gradient", &TSettingsHost::Gradient, &TSettingsHost::SetGradient);
    b.property(u"Effect", &TSettingsHost::Effect, &TSettingsHost::SetEffect);
}

// The lambda captures this, so a Counter must outlive every object whose OnChange it was given;
// several tests hand one counter to two objects and count their calls together.
struct Counter {
    int n = 0;
    TNotifyEvent Event() {
        return TNotifyEvent([this](TObject*) { ++n; });
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Bevel

TEST(Bevel, ExtentByModeAndSettings) {
    // Worked rows: the first is raised outer 2 + border 3 + lowered inner 1 + space 1 = 7; with
    // both styles bvNone the widths drop out and 3 + 1 = 4 remains; an edge on one side only still
    // keeps 2 on every side; Windows mode gives 6 with space 4, or 0 when SupportWindowsMode is
    // set.
    struct Case {
        TQOZBevelMode mode;
        TQOZBevelStyle outer, inner;
        int wOuter, wInner, border, inner_gap;
        bool support;
        TQOZFrameSides sides;
        int ext;
    } cases[] = {
        {bmCustom, bvRaised, bvLowered, 2, 1, 3, 1, false, QOZAllFrameSides, 7},
        {bmCustom, bvFrameRaised, bvLowered, 2, 1, 3, 1, false, QOZAllFrameSides, 8},
        {bmCustom, bvNone, bvNone, 5, 5, 3, 1, false, QOZAllFrameSides, 4},
        {bmStandard, bvNone, bvNone, 1, 1, 0, 1, false, QOZAllFrameSides, 2}, // lsSingleLowered: 1
        {bmEdge, bvNone, bvNone, 1, 1, 0, 3, false, TQOZFrameSides{}, 3},
        {bmEdge, bvNone, bvNone, 1, 1, 0, 0, false, TQOZFrameSides{fsBottom}, 2},
        {bmWindows, bvNone, bvNone, 1, 1, 0, 4, false, QOZAllFrameSides, 6},
        {bmWindows, bvNone, bvNone, 1, 1, 0, 4, true, QOZAllFrameSides, 0},
    };
    // A fresh bevel for each row, with the mode set after every other setting.
    for (const Case& c : cases) {
        TQOZBevel b(nullptr);
        b.SetSupportWindowsMode(c.support);
        b.SetBevelStyleOuter(c.outer);
        b.SetBevelStyleInner(c.inner);
        b.SetBevelWidthOuter(Byte(c.wOuter));
        b.SetBevelWidthInner(Byte(c.wInner));
        b.SetBorderWidth(Byte(c.border));
        b.SetBorderSpace(Byte(c.inner_gap));
        b.SetBorderSides(c.sides);
        b.SetMode(c.mode);
        // For these styles the left/top and right/bottom extents are equal, so ClientRect insets
        // the rectangle by the same amount on all four sides.
        EXPECT_EQ(b.BevelExtend(), c.ext) << int(c.mode) << " " << int(c.outer);
        EXPECT_EQ(b.BevelExtendRight(), c.ext);
        EXPECT_EQ(b.ClientRect(TRect(0, 0, 100, 50)), TRect(c.ext, c.ext, 100 - c.ext, 50 - c.ext));
    }
}

TEST(Bevel, FreshBevelHasNoExtentAndPaintsNothing) {
    // A fresh bevel is in custom mode with no styles, so PaintBevel returns the rectangle
    // unchanged and the 20 x 20 surface keeps all 400 white pixels.
    TQOZBevel b(nullptr);
    EXPECT_EQ(b.BevelExtend(), 0);
    EXPECT_EQ(b.GetSetStr(), u"(Custom)");
    Surface s(20, 20);
    EXPECT_EQ(b.PaintBevel(s.C(), TRect(2, 3, 18, 17), false), TRect(2, 3, 18, 17));
    EXPECT_EQ(s.Count(clWhite), 400);
}

TEST(Bevel, ShadowStyleCouplesBothSidesAndHasUnevenExtent) {
    TQOZBevel b(nullptr);
    // bvShadow on one side forces bvShadow on the other side too; setting a non-shadow style on
    // the second side then resets the first side to bvNone.
    b.SetBevelStyleOuter(bvShadow);
    EXPECT_EQ(b.StyleInner(), bvShadow);
    b.SetBevelStyleInner(bvLowered);
    EXPECT_EQ(b.StyleOuter(), bvNone);
    EXPECT_EQ(b.StyleInner(), bvLowered);

    b.SetBevelStyleInner(bvShadow);
    EXPECT_EQ(b.StyleOuter(), bvShadow);
    b.SetBevelWidthOuter(3);
    // With shadow on both sides the extent is uneven: 1 on the left and top, 1 + 3 = 4 on the
    // right and bottom, so ClientRect(0,0,100,50) becomes (1,1,96,46).
    EXPECT_EQ(b.BevelExtend(), 1);
    EXPECT_EQ(b.BevelExtendRight(), 4);
    EXPECT_EQ(b.ClientRect(TRect(0, 0, 100, 50)), TRect(1, 1, 96, 46));
}

TEST(Bevel, CustomPaintDrawsOuterGapInnerAndInnerSpace) {
    TQOZBevel b(nullptr);
    b.SetLightColor(clRed);
    b.SetShadowColor(clBlue);
    b.SetBorderColor(clLime);
    b.SetBevelStyleOuter(bvRaised);
    b.SetBevelWidthOuter(2);
    b.SetBorderWidth(1);
    b.SetBevelStyleInner(bvLowered);
    b.SetBorderSpace(1);
    Surface s(30, 20);
    // Layout from the edge inwards: raised outer at x 0–1, the border gap at x 2, lowered inner at
    // x 3, the inner space at x 4, so the client area starts at 5 and ends at 30 − 5 = 25 and 20 −
    // 5 = 15.
    TRect r = b.PaintBevel(s.C(), TRect(0, 0, 30, 20), false);
    EXPECT_EQ(r, TRect(5, 5, 25, 15));
    EXPECT_EQ(s.At(0, 10), clRed);   // raised: light left
    EXPECT_EQ(s.At(1, 1), clRed);
    EXPECT_EQ(s.At(29, 10), clBlue); // raised: shadow right
    EXPECT_EQ(s.At(2, 10), clLime);  // the gap between the bevels
    EXPECT_EQ(s.At(3, 10), clBlue);  // lowered: shadow left
    EXPECT_EQ(s.At(26, 10), clRed);  // lowered: light right
    EXPECT_EQ(s.At(4, 10), clLime);  // the innermost space
    EXPECT_EQ(s.At(15, 10), clWhite);

    // Transparent: the gaps are left as they were.
    Surface t(30, 20);
    // With transparent set, the bevel lines are still drawn, but the border gap and the inner
    // space keep what was under them.
    EXPECT_EQ(b.PaintBevel(t.C(), TRect(0, 0, 30, 20), true), TRect(5, 5, 25, 15));
    EXPECT_EQ(t.At(2, 10), clWhite);
    EXPECT_EQ(t.At(4, 10), clWhite);
}

TEST(Bevel, EdgeOnOneSideKeepsTwoPixelsOnEverySide) {
    TQOZBevel b(nullptr);
    b.SetBorderSides(TQOZFrameSides{fsBottom});
    b.SetBorderSpace(1);
    b.SetBorderColor(clRed);
    b.SetMode(bmEdge);
    // 2 for the edge plus 1 for the inner space.
    EXPECT_EQ(b.BevelExtend(), 3);
    Surface s(20, 20);
    // The canvas brush is set to lime so the sides without an edge, which PaintBevel fills with
    // the canvas brush, can be told apart from the red border colour.
    s.C()->Brush()->SetColor(clLime);
    TRect r = b.PaintBevel(s.C(), TRect(0, 0, 20, 20), false);
    EXPECT_EQ(r, TRect(1, 1, 19, 17)); // smaller by 2 at the bottom only, then the inner space
    // The sides without an edge get the canvas brush, then the inner space is framed on the
    // outer of those two pixels; the edge side keeps its edge.
    EXPECT_EQ(s.At(0, 5), clRed);
    EXPECT_EQ(s.At(1, 5), clLime);
    EXPECT_EQ(s.At(10, 0), clRed);
    EXPECT_EQ(s.At(10, 1), clLime);
    EXPECT_EQ(s.At(18, 5), clLime);
    // The bottom row holds the drawn edge, which is neither the brush nor the border colour; its
    // exact colour is not checked.
    EXPECT_NE(s.At(10, 19), clLime);
    EXPECT_NE(s.At(10, 19), clRed);
    EXPECT_EQ(s.At(10, 10), clWhite);

    // No sides: only the inner space counts, and no edge is drawn.
    b.SetBorderSides(TQOZFrameSides{});
    // With no sides only the inner space of 1 is left, and a transparent paint leaves all 400
    // pixels white.
    EXPECT_EQ(b.BevelExtend(), 1);
    Surface e(20, 20);
    EXPECT_EQ(b.PaintBevel(e.C(), TRect(0, 0, 20, 20), true), TRect(1, 1, 19, 19));
    EXPECT_EQ(e.Count(clWhite), 400);
}

TEST(Bevel, WindowsModeWithOwnBorderPaintsNothing) {
    TQOZBevel b(nullptr);
    // With SupportWindowsMode set, bmWindows has an extent of 0 even with BorderSpace 5, matching
    // the last row of the extent table, and nothing is painted.
    b.SetSupportWindowsMode(true);
    b.SetBorderSpace(5);
    b.SetMode(bmWindows);
    Surface s(20, 20);
    EXPECT_EQ(b.PaintBevel(s.C(), TRect(0, 0, 20, 20), false), TRect(0, 0, 20, 20));
    EXPECT_EQ(s.Count(clWhite), 400);
    EXPECT_EQ(b.GetSetStr(), u"(Windows)");
}

TEST(Bevel, NotificationsFollowWhatShows) {
    TQOZBevel b(nullptr);
    Counter c;
    bool changingSeen = false;
    // The handler also records whether ModeChanging was true while the mode change was being
    // reported.
    b.SetOnChange(TNotifyEvent([&](TObject*) {
        ++c.n;
        changingSeen = changingSeen || b.ModeChanging();
    }));
    // Only changes that affect the output notify: a standard style while in custom mode and a
    // colour set to its current value both leave the count at 0.
    b.SetStyle(lsRaised); // custom mode: the standard style does not show
    EXPECT_EQ(c.n, 0);
    b.SetLightColor(b.LightColor());
    EXPECT_EQ(c.n, 0);
    // One notification for the mode change; ModeChanging is true inside that call and false again
    // afterwards.
    b.SetMode(bmStandard);
    EXPECT_EQ(c.n, 1);
    EXPECT_TRUE(changingSeen);
    EXPECT_FALSE(b.ModeChanging());
    EXPECT_EQ(b.BevelExtend(), 2); // lsRaised
    b.SetStyle(lsSingle);
    EXPECT_EQ(c.n, 2);
    EXPECT_EQ(b.BevelExtend(), 1);

    TQOZBevel copy(nullptr);
    // The copy's handler and the lambda on b share the counter c.n, so Assign adds exactly one
    // call, raising it from 2 to 3.
    copy.SetOnChange(c.Event());
    copy.Assign(&b);
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(copy.Mode(), bmStandard);
    EXPECT_EQ(copy.BevelExtend(), 1);
    TQOZGradient g(nullptr);
    // Assigning from an object of another class throws EConvertError.
    EXPECT_THROW(copy.Assign(&g), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// Gradient

TEST(Gradient, DefaultsAndSummaries) {
    TQOZGradient g(nullptr);
    // The default band list has 16 entries running from 0xFF0000 (clBlue in the VCL's BGR layout)
    // to 0 (clBlack), matching the summary text.
    ASSERT_EQ(g.ColorList()->Count(), 16);
    EXPECT_EQ(ItemOf(g.ColorList(), 0), TColor(0xFF0000));
    EXPECT_EQ(ItemOf(g.ColorList(), 15), TColor(0));
    EXPECT_EQ(g.GetPalette(), nullptr);
    EXPECT_EQ(g.GetSetStr(), u"(Vertical, clBlue - clBlack)");
    g.SetTwoColors(false);
    g.SetStyle(gstTopLeftDiagonal);
    EXPECT_EQ(g.GetSetStr(), u"(TopLeftDiagonal, Multi color)");
    // In multi-colour mode with no colours set, the band list is empty.
    EXPECT_EQ(g.ColorList()->Count(), 0); // no colour list: nothing to paint
}

TEST(Gradient, ColourListSegmentsAndHardSteps) {
    struct Case {
        std::vector<TColor> colors;
        std::vector<TColor> expectFirstLast; // first and last band
        int count;
    } cases[] = {
        {{clRed, clLime, clBlue}, {clRed, clBlue}, 7},
        {{clRed, clLime, clNone, clBlue}, {clRed, clBlue}, 4},
        {{clRed, clNone, clBlue}, {clRed, clBlue}, 2}, // a step right after the first colour
        {{clRed}, {}, 0},
    };
    for (const Case& c : cases) {
        TQOZGradient g(nullptr);
        TList l;
        for (TColor col : c.colors) l.Add(Item(col));
        g.SetColors(&l);
        // The band count is changed inside an update closed with EndUpdate(false); the checks
        // below only need it to be in effect once SetTwoColors(false) rebuilds the list.
        g.BeginUpdate();
        g.SetColorCount(12);
        g.EndUpdate(false);
        g.SetTwoColors(false);
        // Worked fourth case: a single colour gives no segment and so an empty list. In the second
        // case, 12 bands over four entries gives 3 red-to-lime bands, the third being lime, then
        // one blue band for a total of 4.
        ASSERT_EQ(g.ColorList()->Count(), c.count) << c.colors.size();
        if (c.count) {
            EXPECT_EQ(ItemOf(g.ColorList(), 0), c.expectFirstLast[0]);
            EXPECT_EQ(ItemOf(g.ColorList(), c.count - 1), c.expectFirstLast[1]);
        }
    }
    // Segments of one band each start with their own first colour.
    {
        TQOZGradient one(nullptr);
        TList l3;
        for (TColor col : {clRed, clLime, clBlue}) l3.Add(Item(col));
        one.SetColors(&l3);
        one.SetColorCount(4); // 4 div 3: one band per segment
        one.SetTwoColors(false);
        ASSERT_EQ(one.ColorList()->Count(), 1);
        EXPECT_EQ(ItemOf(one.ColorList(), 0), clRed);
    }
    // The hard step: the three red-to-green bands, then blue at once.
    TQOZGradient g(nullptr);
    TList l;
    for (TColor col : {clRed, clLime, clNone, clBlue}) l.Add(Item(col));
    g.SetColors(&l);
    g.SetColorCount(12);
    g.SetTwoColors(false);
    // Index 2 is the last of the three red-to-lime bands; blue follows with no blend in between.
    EXPECT_EQ(ItemOf(g.ColorList(), 2), clLime);
}

TEST(Gradient, PaletteFollowsTheSetting) {
    TQOZGradient g(nullptr);
    // GetPalette is non-null only while PaletteRealize is set.
    g.SetPaletteRealize(true);
    EXPECT_NE(g.GetPalette(), nullptr);
    g.SetPaletteRealize(false);
    EXPECT_EQ(g.GetPalette(), nullptr);
}

TEST(Gradient, PaintsFromFirstToLastBand) {
    TQOZGradient g(nullptr);
    g.SetColor(clRed);
    g.SetEndColor(clLime);
    Surface s(40, 40);
    // The default gradient is vertical; which corner gets the first colour is not assumed, so both
    // corners go into a set and each end colour must appear, while a white count of 0 proves the
    // whole rectangle was painted.
    g.PaintGradient(s.C(), TRect(0, 0, 40, 40));
    EXPECT_EQ(s.Count(clWhite), 0);
    std::set<TColor> corners{s.At(0, 0), s.At(39, 39)};
    EXPECT_TRUE(corners.count(clRed)) << std::hex << s.At(0, 0) << " " << s.At(39, 39);
    EXPECT_TRUE(corners.count(clLime));
}

TEST(Gradient, ColorListStreamsAndRebuildsTheBands) {
    TSettingsHost src(nullptr);
    String plain = ComponentToText(&src);
    // A host with default settings writes no Gradient property at all.
    EXPECT_EQ(U8(plain).find("ColorList"), std::string::npos);
    EXPECT_EQ(U8(plain).find("Gradient."), std::string::npos); // defaults are not written

    TList l;
    for (TColor col : {clRed, clLime, clBlue}) l.Add(Item(col));
    src.Gradient()->SetColors(&l);
    src.Gradient()->SetTwoColors(false);
    src.Gradient()->SetColorCount(12);
    String text = ComponentToText(&src);
    EXPECT_NE(U8(text).find("Gradient.ColorList"), std::string::npos) << U8(text);

    TSettingsHost dst(nullptr);
    TextToComponent(text, &dst);
    // Only the three source colours are streamed; the 7-band list is rebuilt from them with count
    // 12, and writing the copy again gives identical text.
    ASSERT_EQ(dst.Gradient()->Colors()->Count(), 3);
    EXPECT_EQ(ItemOf(dst.Gradient()->Colors(), 2), clBlue);
    EXPECT_EQ(dst.Gradient()->ColorList()->Count(), 7);
    EXPECT_EQ(ComponentToText(&dst), text);
}

// ---------------------------------------------------------------------------------------------
// Shape fill and fill object

TEST(FillObject, FreshObjectFillsNothing) {
    // Defaults: sfNone, transparent and empty, so FillCanvas returns false and leaves all 100
    // pixels white. A TQOZShapeFill starts with sfBrush and is not size-dependent.
    TQOZFillObject f(nullptr);
    EXPECT_EQ(f.Owner(), nullptr);
    EXPECT_EQ(f.Style(), sfNone);
    EXPECT_TRUE(f.Transparent());
    EXPECT_TRUE(f.SizeDependent());
    EXPECT_TRUE(f.Empty());
    EXPECT_EQ(f.GetSetStr(), u"(None)");
    Surface s(10, 10);
    EXPECT_FALSE(f.FillCanvas(s.C(), TRect(0, 0, 10, 10), clRed));
    EXPECT_EQ(s.Count(clWhite), 100);

    TQOZShapeFill sf(nullptr);
    EXPECT_EQ(sf.Style(), sfBrush);
    EXPECT_FALSE(sf.SizeDependent());
    EXPECT_EQ(sf.GetSetStr(), u"(Brush)");
}

TEST(FillObject, EmptyBitmapFillsTheUncoveredAreaAndReportsNothingDrawn) {
    TQOZFillObject f(nullptr);
    f.SetFillStyle(sfBitmap);
    Surface s(10, 10);
    // sfBitmap with no bitmap still paints the background colour over the whole rectangle, yet
    // reports false because no picture was drawn.
    EXPECT_FALSE(f.FillCanvas(s.C(), TRect(0, 0, 10, 10), clRed));
    EXPECT_EQ(s.Count(clRed), 100);
}

TEST(FillObject, UnscaledBitmapIsAlignedAndOffset) {
    TQOZFillObject f(nullptr);
    TBitmap bmp;
    Solid(bmp, 10, 10, clBlue);
    f.SetBitmap(&bmp);
    f.SetFillStyle(sfBitmap);
    f.SetTileMode(tmNone);
    f.SetAlignment(agBottomRight);
    f.SetOffsetX(-5);
    f.SetOffsetY(3);
    Surface s(100, 50);
    // Worked placement: bottom-right alignment of a 10 x 10 bitmap in 100 x 50 puts it at (90,40);
    // offset (−5,+3) moves it to (85,43)–(95,53), and the surface clips it at row 50, leaving 10 ×
    // 7 = 70 blue pixels. The lime probes sit just left of, above and right of that block.
    EXPECT_TRUE(f.FillCanvas(s.C(), TRect(0, 0, 100, 50), clLime));
    EXPECT_EQ(s.At(85, 43), clBlue);
    EXPECT_EQ(s.At(94, 49), clBlue);
    EXPECT_EQ(s.At(84, 45), clLime);
    EXPECT_EQ(s.At(90, 42), clLime);
    EXPECT_EQ(s.At(95, 45), clLime);
    EXPECT_EQ(s.Count(clBlue), 70); // rows 43..49 of the bitmap's ten
    EXPECT_TRUE(f.Transparent() == false);
}

TEST(FillObject, TileModesPlaceTheBitmap) {
    // A 4 x 2 bitmap: red row over blue row.
    TBitmap bmp;
    // A 4 x 2 bitmap probed on a 20 x 6 surface. Centre mode puts it at ((20−4)/2, (6−2)/2) =
    // (8,2), so (9,2) is red and the corner keeps the lime background. Tile repeats rows every 2,
    // so y 2 is red and y 3 is blue.
    Solid(bmp, 4, 2, clRed);
    bmp.Canvas()->Brush()->SetColor(clBlue);
    bmp.Canvas()->FillRect(TRect(0, 1, 4, 2));
    struct Case {
        TQOZTileMode mode;
        TPoint probe;
        TColor expect;
    } cases[] = {
        {tmTile, {5, 2}, clRed},         {tmTile, {5, 3}, clBlue},
        {tmVerticalTile, {15, 4}, clRed}, {tmVerticalTile, {15, 5}, clBlue},
        {tmHorizontalTile, {1, 2}, clRed}, {tmHorizontalTile, {1, 4}, clBlue}, // spans the height
        {tmStretch, {19, 2}, clRed},     {tmStretch, {19, 4}, clBlue},
        {tmCenter, {9, 2}, clRed},       {tmCenter, {0, 0}, clLime},
    };
    for (const Case& c : cases) {
        TQOZFillObject f(nullptr);
        f.SetBitmap(&bmp);
        f.SetFillStyle(sfBitmap);
        f.SetTileMode(c.mode);
        Surface s(20, 6);
        EXPECT_TRUE(f.FillCanvas(s.C(), TRect(0, 0, 20, 6), clLime));
        EXPECT_EQ(s.At(c.probe.X, c.probe.Y), c.expect) << int(c.mode) << " at " << c.probe.X << "," << c.probe.Y;
        // Tile is the only mode whose output does not depend on the rectangle's size.
        EXPECT_EQ(f.SizeDependent(), c.mode != tmTile);
    }
}

TEST(FillObject, TranslucentBrushBlendsOntoTheCanvas) {
    TQOZFillObject f(nullptr);
    f.Brush()->SetColor(clRed);
    f.SetFillStyle(sfBrush);
    f.SetAlphaLevel(128);
    Surface s(10, 10);
    EXPECT_TRUE(f.FillCanvas(s.C(), TRect(2, 2, 8, 8), clWhite));
    // Alpha 128 blends red over white: in BGR, red stays at 0xFF while green and blue fall from
    // 0xFF to 0x7F; pixels outside (2,2,8,8) stay white.
    EXPECT_EQ(s.At(5, 5), TColor(0x7F7FFF));
    EXPECT_EQ(s.At(1, 1), clWhite);
    EXPECT_FALSE(f.Transparent());
    f.Brush()->SetStyle(bsCross);
    EXPECT_FALSE(f.Transparent()); // the inner fill covers the gaps
    // With the default options even a hatched brush reports not transparent; with an empty option
    // set the gaps are left open and the object reports transparent.
    f.SetOptions(TQOZFillOptions{});
    EXPECT_TRUE(f.Transparent());
}

TEST(FillObject, GradientAndPngStyles) {
    TQOZFillObject f(nullptr);
    f.SetFillStyle(sfGradient);
    // Both gradient ends are red, so every one of the 100 pixels must be red whatever the gradient
    // style.
    f.Gradient()->SetColor(clRed);
    f.Gradient()->SetEndColor(clRed);
    Surface s(10, 10);
    EXPECT_TRUE(f.FillCanvas(s.C(), TRect(0, 0, 10, 10), clWhite));
    EXPECT_EQ(s.Count(clRed), 100);

    TPngImage png;
    // PNG colour type 6 (RGBA) at 8 bits per channel, 4 x 4 pixels.
    png.CreateBlank(6 /* RGBA */, 8, 4, 4);
    f.SetPng(&png);
    f.SetFillStyle(sfPng);
    Surface p(10, 10);
    EXPECT_TRUE(f.FillCanvas(p.C(), TRect(0, 0, 10, 10), clLime)); // tmTile: nothing drawn, still true
    // Not even the lime background is painted, yet FillCanvas still returns true and the object is
    // not empty.
    EXPECT_EQ(p.Count(clWhite), 100);
    EXPECT_FALSE(f.Empty());
}

TEST(FillObject, PlacementChangesNotifyOnlyWhereTheyShow) {
    TQOZFillObject f(nullptr);
    Counter c;
    f.SetOnChange(c.Event());
    f.SetFillStyle(sfBitmap);
    // Changing the style notifies once; in tile mode the offsets and alignment do not show, so
    // those two calls add nothing.
    EXPECT_EQ(c.n, 1);
    f.SetOffsetX(4); // tmTile
    f.SetAlignment(agCenter);
    EXPECT_EQ(c.n, 1);
    f.SetTileMode(tmNone);
    f.SetOffsetX(5);
    f.SetOffsetY(5);
    // After switching to tmNone, the mode and both offsets each notify, giving 1 + 3 = 4.
    EXPECT_EQ(c.n, 4);
    f.Brush()->SetColor(clRed); // owned parts report through the object
    f.Gradient()->SetStyle(gstSquare);
    // Changes to the owned brush and gradient reach the fill object's handler, adding 2 more.
    EXPECT_EQ(c.n, 6);
}

TEST(FillObject, AssignKeepsTheTargetsPlacementAndOpacity) {
    TQOZFillObject a(nullptr), b(nullptr);
    a.SetFillStyle(sfBrush);
    a.Brush()->SetColor(clRed);
    a.SetAlphaLevel(10);
    a.SetAlignment(agCenter);
    a.SetOptions(TQOZFillOptions{foQuickDraw});
    b.SetAlphaLevel(200);
    b.SetAlignment(agBottomLeft);
    Counter c;
    b.SetOnChange(c.Event());
    // Assign copies style, brush and options, keeps the target's alpha level and alignment, and
    // notifies once.
    b.Assign(&a);
    EXPECT_EQ(c.n, 1);
    EXPECT_EQ(b.Style(), sfBrush);
    EXPECT_EQ(b.Brush()->Color(), clRed);
    EXPECT_EQ(b.Options(), TQOZFillOptions{foQuickDraw});
    EXPECT_EQ(b.AlphaLevel(), 200);
    EXPECT_EQ(b.Alignment(), agBottomLeft);
}

TEST(FillObject, ClipFillClipsToTheMovedRectangle) {
    TQOZFillObject f(nullptr);
    f.SetFillStyle(sfBrush);
    f.Brush()->SetColor(clRed);
    Surface s(12, 12);
    // The expected red area covers x 2–9 and y 3–9, which is 8 × 7 = 56 pixels inside the given
    // rectangle; (1,1) and (2,2) lie outside it and stay white.
    EXPECT_TRUE(f.ClipFill(s.C(), TRect(0, 0, 10, 10), clWhite, 0x00030002));
    EXPECT_EQ(s.At(1, 1), clWhite);
    EXPECT_EQ(s.At(2, 3), clRed);
    EXPECT_EQ(s.At(9, 9), clRed);
    EXPECT_EQ(s.At(2, 2), clWhite);
    EXPECT_EQ(s.Count(clRed), 8 * 7);
    // The clip is gone afterwards.
    s.C()->Brush()->SetColor(clBlue);
    // A fill at (0,0), outside the former red area, must land, showing that ClipFill removed its
    // clip region.
    s.C()->FillRect(TRect(0, 0, 1, 1));
    EXPECT_EQ(s.At(0, 0), clBlue);
}

TEST(FillObject, StreamsThroughItsHost) {
    TSettingsHost src(nullptr);
    src.Fill()->SetFillStyle(sfBrush);
    src.Fill()->Brush()->SetColor(clRed);
    src.Fill()->SetOptions(TQOZFillOptions{foQuickDraw});
    src.Fill()->SetAlphaLevel(100);
    src.Bevel()->SetBevelStyleOuter(bvRaised);
    src.Bevel()->SetBorderSides(TQOZFrameSides{fsTop, fsLeft});
    // Edge mode with only the top and left sides still gives an extent of 2, the same as an edge
    // with no inner space in the extent table.
    src.Bevel()->SetMode(bmEdge);
    String text = ComponentToText(&src);
    TSettingsHost dst(nullptr);
    TextToComponent(text, &dst);
    EXPECT_EQ(dst.Fill()->Style(), sfBrush);
    EXPECT_EQ(dst.Fill()->Brush()->Color(), clRed);
    EXPECT_EQ(dst.Fill()->AlphaLevel(), 100);
    EXPECT_EQ(dst.Bevel()->Mode(), bmEdge);
    EXPECT_EQ(dst.Bevel()->StyleOuter(), bvRaised);
    EXPECT_EQ(dst.Bevel()->BorderSides(), (TQOZFrameSides{fsTop, fsLeft}));
    EXPECT_EQ(dst.Bevel()->BevelExtend(), 2);
    // A byte-equal second write shows that every streamed value was read back.
    EXPECT_EQ(ComponentToText(&dst), text);
}

// ---------------------------------------------------------------------------------------------
// Alpha object and bitmap effects

TEST(BitmapEffect, DefaultsChangeNothing) {
    TQOZBitmapEffectObject e(nullptr);
    // Disabled by default, so Draw leaves both the red pixel and the blue pixel as they were.
    EXPECT_FALSE(e.Enabled());
    EXPECT_EQ(e.GetSetStr(), u"(Disabled)");
    EXPECT_EQ(e.AlphaBlend()->GetSetStr(), u"(Disabled)");
    TBitmap b;
    Solid(b, 3, 3, clRed);
    b.Canvas()->SetPixels(1, 1, clBlue);
    e.Draw(&b);
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), clBlue);
}

TEST(BitmapEffect, EffectsAddUpInTheirOrder) {
    TQOZBitmapEffectObject e(nullptr);
    // The vertical flip runs before the greyscale, so the blue bottom row ends up on top and is
    // then greyed.
    e.SetFlipVertical(true);
    e.SetGrayScale(true);
    EXPECT_TRUE(e.Enabled());
    TBitmap b;
    Solid(b, 2, 2, clRed);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(TRect(0, 1, 2, 2));
    e.Draw(&b);
    TBitmap grayBlue;
    Solid(grayBlue, 1, 1, clBlue);
    QOZBmpGrayScale(&grayBlue, TRect(0, 0, 1, 1), &grayBlue, TPoint(0, 0));
    TBitmap grayRed;
    Solid(grayRed, 1, 1, clRed);
    QOZBmpGrayScale(&grayRed, TRect(0, 0, 1, 1), &grayRed, TPoint(0, 0));
    // The grey references are made with QOZBmpGrayScale in place; they must differ, otherwise the
    // checks below could not tell whether the flip happened.
    ASSERT_NE(grayBlue.Canvas()->Pixels(0, 0), grayRed.Canvas()->Pixels(0, 0));
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), grayBlue.Canvas()->Pixels(0, 0)); // blue came up, then grey
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), grayRed.Canvas()->Pixels(0, 0));
}

TEST(BitmapEffect, AlphaBlendMixesTheFillByStrength) {
    TQOZBitmapEffectObject e(nullptr);
    TQOZAlphaObject* a = e.AlphaBlend();
    a->FillObject()->SetFillStyle(sfBrush);
    a->FillObject()->Brush()->SetColor(clBlue);
    EXPECT_TRUE(a->Enabled());
    // The default strength is 0.6, and with a brush fill the summary names both the fill and the
    // strength.
    EXPECT_EQ(a->GetSetStr(), u"(Brush, Strength: 0.600)");
    EXPECT_EQ(e.GetSetStr(), u"(Alpha)");
    TBitmap b;
    Solid(b, 4, 4, clRed, pf32bit);
    e.Draw(&b);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    // In BGR, 0x660099 has red 0x99 = 153 = 0.6 × 255 and blue 0x66 = 102 = 0.4 × 255.
    EXPECT_EQ(b.Canvas()->Pixels(2, 2), TColor(0x660099)); // 60 % red over blue

    // Strength 1: not enabled, yet the blend runs and only the pixel format changes.
    a->SetSingle(1.0f);
    // At strength 1 the object reports disabled, yet Draw still converts the 32-bit bitmap to 24
    // bits and leaves the pixel red.
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(e.Enabled());
    TBitmap c;
    Solid(c, 4, 4, clRed, pf32bit);
    e.Draw(&c);
    EXPECT_EQ(c.PixelFormat(), pf24bit);
    EXPECT_EQ(c.Canvas()->Pixels(2, 2), clRed);
}

TEST(BitmapEffect, BufferHoldsTheResultUntilAChange) {
    TQOZBitmapEffectObject e(nullptr);
    e.SetInvert(true);
    e.SetBuffered(true);
    // Turning buffering on creates the buffer bitmap at once, but it holds no valid result until
    // the first Draw.
    ASSERT_NE(e.BufferBitmap(), nullptr);
    EXPECT_FALSE(e.BufferValid());
    TBitmap a;
    Solid(a, 3, 3, clWhite);
    e.Draw(&a);
    EXPECT_EQ(a.Canvas()->Pixels(1, 1), clBlack);
    EXPECT_TRUE(e.BufferValid());
    TBitmap b;
    Solid(b, 3, 3, clRed);
    // While the buffer is valid, Draw writes the stored result, so the red bitmap comes out black
    // like the inverted white one.
    e.Draw(&b); // the buffer, not the effects
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), clBlack);
    e.SetInvert(false);
    // Any effect change marks the buffer invalid; the next Draw recomputes it.
    EXPECT_FALSE(e.BufferValid());
    e.SetInvert(true);
    Solid(b, 3, 3, clRed);
    e.Draw(&b);
    // Inverting red 0x0000FF gives 0xFFFF00.
    EXPECT_EQ(b.Canvas()->Pixels(1, 1), TColor(0xFFFF00)); // inverted red
    e.SetBuffered(false);
    // Turning buffering off frees the buffer bitmap.
    EXPECT_EQ(e.BufferBitmap(), nullptr);
}

TEST(BitmapEffect, CopyAndCutVariants) {
    TQOZBitmapEffectObject e(nullptr);
    e.SetInvert(true);
    TBitmap src;
    Solid(src, 6, 6, clWhite);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(TRect(3, 3, 6, 6));

    TBitmap t1;
    Solid(t1, 6, 6, clLime);
    // The red 3 x 3 block is copied to (1,1) and inverted there; (0,0) and (4,4) lie outside the
    // copied block and stay lime.
    e.DrawCopyRect(&src, TRect(3, 3, 6, 6), &t1, TPoint(1, 1));
    EXPECT_EQ(t1.Canvas()->Pixels(1, 1), TColor(0xFFFF00)); // red copied, then inverted
    EXPECT_EQ(t1.Canvas()->Pixels(0, 0), clLime);
    EXPECT_EQ(t1.Canvas()->Pixels(4, 4), clLime);

    TBitmap t2;
    Solid(t2, 6, 6, clLime);
    // The whole picture is drawn, and only the part inside (3,0,6,3) is inverted: (4,1) white
    // becomes black, while (1,1) white and (4,4) red stay plain.
    e.DrawCutRect(&src, TRect(0, 0, 6, 6), &t2, TRect(3, 0, 6, 3));
    EXPECT_EQ(t2.Canvas()->Pixels(4, 1), clBlack);  // only targetRect shows the effect
    EXPECT_EQ(t2.Canvas()->Pixels(1, 1), clWhite);  // the plain picture elsewhere
    EXPECT_EQ(t2.Canvas()->Pixels(4, 4), clRed);

    TBitmap t3;
    Solid(t3, 8, 8, clLime);
    // Same as DrawCutRect but effected in (0,0,3,3); (7,7) lies outside the 6 x 6 picture and
    // keeps the lime target.
    e.DrawCutRect2(&src, TRect(0, 0, 6, 6), &t3, TRect(0, 0, 3, 3));
    EXPECT_EQ(t3.Canvas()->Pixels(1, 1), clBlack);
    EXPECT_EQ(t3.Canvas()->Pixels(4, 4), clRed);
    EXPECT_EQ(t3.Canvas()->Pixels(7, 7), clLime);
}

TEST(BitmapEffect, SummaryAndIndexNotifications) {
    TQOZBitmapEffectObject e(nullptr);
    e.SetFlipHorizontal(true);
    e.SetBrightness(20);
    // Each enabled effect adds a short tag in a fixed order; Alpha is missing while the fill style
    // is sfNone.
    EXPECT_EQ(e.GetSetStr(), u"(FH, B)");
    Counter c;
    e.AlphaBlend()->SetOnChange(c.Event());
    // Setting the index to its current value still notifies.
    e.AlphaBlend()->SetImageIndex(0); // the current value still re-renders and notifies
    EXPECT_EQ(c.n, 1);
    e.AlphaBlend()->FillObject()->SetFillStyle(sfGradient);
    EXPECT_EQ(c.n, 2);
    EXPECT_EQ(e.AlphaBlend()->GetSetStr(), u"(Grad, Strength: 0.600)");

    TQOZBitmapEffectObject copy(nullptr);
    copy.Assign(&e);
    // The copy's fill is now a gradient, so Alpha is listed ahead of the copied flip and
    // brightness tags.
    EXPECT_EQ(copy.GetSetStr(), u"(Alpha, FH, B)");
    EXPECT_EQ(copy.AlphaBlend()->FillObject()->Style(), sfGradient);
}

TEST(BitmapEffect, StrengthIsStreamedOnlyWhenNotTheDefault) {
    TSettingsHost src(nullptr);
    src.Effect()->SetGrayScale(true);
    String text = ComponentToText(&src);
    // At the default 0.6 the strength is not written at all.
    EXPECT_EQ(U8(text).find("Strength"), std::string::npos) << U8(text);
    src.Effect()->AlphaBlend()->SetSingle(0.5f);
    src.Effect()->AlphaBlend()->FillObject()->SetFillStyle(sfBrush);
    text = ComponentToText(&src);
    EXPECT_NE(U8(text).find("Effect.AlphaBlend.Strength = 0.5"), std::string::npos) << U8(text);
    TSettingsHost dst(nullptr);
    TextToComponent(text, &dst);
    EXPECT_FLOAT_EQ(dst.Effect()->AlphaBlend()->Strength(), 0.5f);
    EXPECT_TRUE(dst.Effect()->GrayScale());
    EXPECT_EQ(dst.Effect()->AlphaBlend()->FillObject()->Style(), sfBrush);
}

TEST(BitmapEffect, AlphaObjectFollowsItsImageList) {
    auto* il = new TCustomImageList(nullptr, 4, 4);
    TBitmap img;
    Solid(img, 4, 4, clBlue);
    il->Add(&img, nullptr);
    TQOZAlphaObject a(nullptr);
    Counter c;
    a.SetOnChange(c.Event());
    // Setting the list notifies once and loads image 0 into the fill object's list bitmap.
    a.SetImageList(il);
    EXPECT_EQ(c.n, 1);
    EXPECT_FALSE(a.IMLEmpty());
    ASSERT_FALSE(a.FillObject()->ListBitmap()->Empty());
    EXPECT_EQ(a.FillObject()->ListBitmap()->Canvas()->Pixels(2, 2), clBlue);

    // Blending with the list image: the fill takes the list bitmap.
    a.FillObject()->SetFillStyle(sfBitmapList);
    // Strength 0 lets the fill replace the target completely, so red becomes the list's blue.
    a.SetSingle(0.0f);
    TBitmap t;
    Solid(t, 4, 4, clRed);
    a.AlphaBlend(&t);
    EXPECT_EQ(t.Canvas()->Pixels(1, 1), clBlue);

    // An index past the single image empties the list bitmap.
    a.SetImageIndex(3); // no such image
    EXPECT_TRUE(a.IMLEmpty());
    EXPECT_TRUE(a.FillObject()->ListBitmap()->Empty());

    TQOZAlphaObject copy(nullptr);
    copy.Assign(&a);
    EXPECT_EQ(copy.ImageList(), il);
    // Freeing the list clears the reference in both the original and the copy; index 0 then finds
    // no image.
    delete il; // both references go with the list
    EXPECT_EQ(a.ImageList(), nullptr);
    EXPECT_EQ(copy.ImageList(), nullptr);
    a.SetImageIndex(0);
    EXPECT_TRUE(a.IMLEmpty());
}

TEST(BitmapEffect, GlobalImageListStreamsByIdentifier) {
    TSettingsHost src(nullptr);
    TCustomImageList* global = QOZContainer->ImageList();
    ASSERT_NE(global, nullptr);
    src.Effect()->AlphaBlend()->SetImageList(global);
    String text = ComponentToText(&src);
    // The shared container's list is written under "Internal" instead of as a component reference,
    // and reading it back resolves to the same global list.
    EXPECT_NE(U8(text).find("Effect.AlphaBlend.Internal"), std::string::npos) << U8(text);
    EXPECT_EQ(U8(text).find("Effect.AlphaBlend.ImageList"), std::string::npos);
    TSettingsHost dst(nullptr);
    TextToComponent(text, &dst);
    EXPECT_EQ(dst.Effect()->AlphaBlend()->ImageList(), global);
}
