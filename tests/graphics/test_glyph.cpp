// The multi-state glyph: guessing the number of images, mapping states to images, deriving the
// grey, disabled and colour looks, caching, and drawing with a caption.
#include "graphics/QOZButtonBase.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZGlyph.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using QOZButtonBase::bsDown;
using QOZButtonBase::bsUp;

// A strip of square images of the given colours on a white key colour at the bottom-left
// pixel of each image (the automatic transparent colour).
void Strip(TBitmap& B, const std::vector<TColor>& Colors, int Size = 16, TPixelFormat PF = pf24bit) {
    // Fills the whole strip white, then paints each image's square inset by 2 pixels, so the edge
    // of each image, including its bottom-left pixel, stays white. For example, three 16-pixel
    // images give a 48x16 strip.
    B.SetPixelFormat(PF);
    B.SetSize(Size * int(Colors.size()), Size);
    TCanvas* c = B.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, B.Width(), Size));
    for (int i = 0; i < int(Colors.size()); ++i) {
        c->Brush()->SetColor(Colors[i]);
        c->FillRect(TRect(i * Size + 2, 2, (i + 1) * Size - 2, Size - 2));
    }
}

// Reads the centre pixel, which for 16-pixel images lies inside the coloured square.
TColor Mid(TBitmap* B) { return B->Canvas()->Pixels(B->Width() / 2, B->Height() / 2); }
// True when the red, green and blue bytes of the colour are equal.
bool IsGrey(TColor C) {
    return (C & 0xFF) == ((C >> 8) & 0xFF) && ((C >> 8) & 0xFF) == ((C >> 16) & 0xFF);
}

} // namespace

// A width that is a whole multiple of the height, up to five, gives that many images: 64x16 gives
// 4 and 80x16 gives 5. Six squares, a width that is no multiple, or an empty bitmap give 1,
// overriding the earlier SetNumGlyphs(3).
TEST(Glyph, NumberOfImagesIsGuessedFromTheShape) {
    struct Case {
        int w, h, n;
    } cases[] = {{64, 16, 4}, {96, 16, 1}, {20, 16, 1}, {16, 16, 1}, {80, 16, 5}, {0, 0, 1}};
    for (const Case& c : cases) {
        TQOZGlyph g;
        g.SetNumGlyphs(3);
        TBitmap b(c.w, c.h);
        g.SetGlyph(&b);
        EXPECT_EQ(g.NumGlyphs(), c.n) << c.w << "x" << c.h;
    }
}

// SetNumGlyphs clamps to 1 to 5. A value of 0 becomes 1, which equals the default and so raises no
// event, while 9 becomes 5 and raises one.
TEST(Glyph, NumberOfImagesIsClampedAndOnlyChangesNotify) {
    TQOZGlyph g;
    int changes = 0;
    g.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    g.SetNumGlyphs(0);
    EXPECT_EQ(g.NumGlyphs(), 1);
    EXPECT_EQ(changes, 0);
    g.SetNumGlyphs(9);
    EXPECT_EQ(g.NumGlyphs(), 5);
    EXPECT_EQ(changes, 1);
    g.SetNumGlyphs(5);
    // Setting the count and the style already held raises nothing.
    g.SetStyle(gsStandard);
    EXPECT_EQ(changes, 1);
    g.SetStyle(gsExplorer);
    EXPECT_EQ(changes, 2);
}

// With one image in the standard style, the enabled states share one cached bitmap and the
// disabled states share another, embossed one of the same size.
TEST(Glyph, OneImageStandardSharesBitmapsAmongStates) {
    TQOZGlyph g;
    EXPECT_EQ(g.GetCachedBitmap(bsUp), nullptr); // nothing without a glyph
    TBitmap b;
    Strip(b, {clRed});
    g.SetGlyph(&b);
    TBitmap* up = g.GetCachedBitmap(bsUp);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(Mid(up), clRed);
    EXPECT_EQ(g.GetCachedBitmap(bsMouseOver), up);
    EXPECT_EQ(g.GetCachedBitmap(bsDown), up);
    EXPECT_EQ(g.GetCachedBitmap(bsDefaultEd), up);
    TBitmap* dis = g.GetCachedBitmap(bsDisabledUp);
    EXPECT_NE(dis, up);
    EXPECT_EQ(g.GetCachedBitmap(bsDisabledDown), dis);
    EXPECT_NE(Mid(dis), clRed); // embossed
    EXPECT_EQ(dis->Width(), 16);

    TBitmap copy;
    // GetStateBitmap copies the state's image into the given bitmap.
    g.GetStateBitmap(bsDown, &copy);
    EXPECT_EQ(Mid(&copy), clRed);
}

TEST(Glyph, ExplorerStyleGreysTheUpState) {
    // One image, and a strip of two: both give a grey up state and a colour hot state.
    for (int n : {1, 2}) {
        TQOZGlyph g;
        g.SetStyle(gsExplorer);
        TBitmap b;
        Strip(b, n == 1 ? std::vector<TColor>{clRed} : std::vector<TColor>{clRed, clBlue});
        g.SetGlyph(&b);
        ASSERT_EQ(g.NumGlyphs(), n);
        TBitmap* up = g.GetCachedBitmap(bsUp);
        TBitmap* hot = g.GetCachedBitmap(bsMouseOver);
        ASSERT_TRUE(up && hot);
        EXPECT_EQ(up->Width(), 16);
        EXPECT_EQ(hot->Width(), 16);
        EXPECT_TRUE(IsGrey(Mid(up))) << std::hex << Mid(up);
        EXPECT_EQ(Mid(hot), clRed);
        EXPECT_EQ(Mid(g.GetCachedBitmap(bsDropDownOpen)), clRed);
        EXPECT_EQ(g.GetCachedBitmap(bsDown), hot);
        if (n == 2) { EXPECT_EQ(Mid(g.GetCachedBitmap(bsDisabledUp)), clBlue); }
    }
}

// The strips hold red, blue, lime, yellow and fuchsia in that order. With 5 images in the standard
// style, down is the fifth image, option set the fourth, disabled down the second and drag over
// the first; with 3, down is the first and hot the third.
TEST(Glyph, StripStatesMapToTheirImages) {
    const std::vector<TColor> colors{clRed, clBlue, clLime, clYellow, clFuchsia};
    struct Case {
        TQOZGlyphStyle style;
        int images;
        TQOZButtonState state;
        TColor expect;
    } cases[] = {
        {gsStandard, 5, bsDown, clFuchsia},          {gsStandard, 5, bsOptionSet, clYellow},
        {gsStandard, 5, bsDisabledDown, clBlue},     {gsStandard, 5, bsDragOver, clRed},
        {gsStandard, 3, bsDown, clRed},              {gsStandard, 3, bsMouseOver, clLime},
        {gsExplorer, 5, bsDropDownOpen, clFuchsia},  {gsExplorer, 5, bsDragOver, clLime},
        {gsExplorer, 3, bsDropDownOpen, clRed},      {gsExplorer, 3, bsDefaultEd, clLime},
        {gsExplorer, 3, bsDisabledDown, clBlue},
    };
    // Each case builds its own glyph, so one case's cache cannot leak into another.
    for (const Case& c : cases) {
        TQOZGlyph g;
        g.SetStyle(c.style);
        TBitmap b;
        Strip(b, std::vector<TColor>(colors.begin(), colors.begin() + c.images));
        g.SetGlyph(&b);
        TBitmap* s = g.GetCachedBitmap(c.state);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Mid(s), c.expect) << int(c.style) << " " << c.images << " " << int(c.state);
    }
}

// A 32-bit glyph keeps its format, defined alpha and colour for the disabled state instead of
// being embossed.
TEST(Glyph, AlphaGlyphIsCopiedNotGreyed) {
    TQOZGlyph g;
    TBitmap b;
    Strip(b, {clRed}, 16, pf32bit);
    g.SetGlyph(&b);
    TBitmap* dis = g.GetCachedBitmap(bsDisabledUp);
    ASSERT_NE(dis, nullptr);
    EXPECT_EQ(dis->PixelFormat(), pf32bit);
    EXPECT_EQ(dis->AlphaFormat(), afDefined);
    EXPECT_EQ(Mid(dis), clRed);
}

// A handler that sets handled replaces the master image: its two-image strip sets the count to 2,
// and the lime glyph is not used.
TEST(Glyph, OwnerCanSupplyTheMaster) {
    TQOZGlyph g;
    g.OnGetBitmap = TQOZGlyphGetBitmapEvent([](TObject*, TBitmap* master, bool& handled) {
        Strip(*master, {clBlue, clRed});
        handled = true;
    });
    TBitmap b;
    Strip(b, {clLime});
    g.SetGlyph(&b);
    EXPECT_EQ(g.NumGlyphs(), 2);
    EXPECT_EQ(Mid(g.GetCachedBitmap(bsUp)), clBlue);
    EXPECT_EQ(Mid(g.GetCachedBitmap(bsDisabledUp)), clRed);
}

// Drawing records where the glyph and the text went, while measuring computes the rectangles
// without painting.
TEST(Glyph, DrawsGlyphWithCaptionAndRemembersWhere) {
    TQOZGlyph g;
    TQOZGlyphTextLayout layout(nullptr);
    TBitmap surface(100, 40);
    surface.Canvas()->Brush()->SetColor(clSilver);
    surface.Canvas()->FillRect(TRect(0, 0, 100, 40));

    // Without a glyph the text is laid out alone.
    g.DrawButtonGlyphAndText(surface.Canvas(), u"Text", nullptr, TRect(0, 0, 100, 40), bsUp, &layout,
                             TQOZDrawTextStyles{dtEnabled}, false, 0);
    // With no glyph the glyph rectangle stays empty, and only the text gets a place.
    EXPECT_TRUE(g.GlyphRect().IsEmpty());
    EXPECT_FALSE(g.TextRect().IsEmpty());

    TBitmap b;
    Strip(b, {clRed});
    g.SetGlyph(&b);
    g.DrawButtonGlyphAndText(surface.Canvas(), u"", nullptr, TRect(0, 0, 100, 40), bsUp, &layout,
                             TQOZDrawTextStyles{dtEnabled}, false, 0);
    // The glyph is drawn at its 16-pixel size with a red centre.
    const TRect gr = g.GlyphRect();
    ASSERT_EQ(gr.Width(), 16);
    EXPECT_EQ(surface.Canvas()->Pixels(gr.Left + 8, gr.Top + 8), clRed);
    // The white key colour was left out.
    EXPECT_EQ(surface.Canvas()->Pixels(gr.Left, gr.Bottom - 1), clSilver);

    // CalcGlyphAndTextRect fills measured but leaves the canvas unpainted, still the white the
    // test expects of a new bitmap. It also leaves GlyphRect as the drawing set it.
    TRect measured;
    TBitmap other(100, 40);
    g.CalcGlyphAndTextRect(other.Canvas(), u"", nullptr, TRect(0, 0, 100, 40), bsUp, &layout,
                           TQOZDrawTextStyles{dtEnabled}, false, 0, measured);
    EXPECT_EQ(measured.Width(), 16);
    EXPECT_EQ(other.Canvas()->Pixels(gr.Left + 8, gr.Top + 8), clWhite); // measuring paints nothing
    EXPECT_EQ(g.GlyphRect(), gr);
}
