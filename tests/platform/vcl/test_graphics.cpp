/*
 * Tests the graphics layer: colour names and values, fonts and their handles, and canvas drawing
 * read back pixel by pixel. They also cover bitmap pixel formats and scan lines, transparency and
 * alpha, BMP reading and writing including damaged files, resources, pictures, and the streaming
 * of fonts, brushes and pictures through form streams. Helpers build filled bitmaps, assemble BMP
 * files byte by byte, load bytes into a bitmap through a memory stream, and read a pixel with its
 * top byte masked off. Most checks draw through a bitmap's canvas and then inspect either Pixels
 * or the raw ScanLine bytes.
 */
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 32-bit bitmap of the given size filled with one colour.
std::unique_ptr<TBitmap> Filled(int W, int H, TColor C, TPixelFormat PF = pf32bit) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(PF);
    b->SetSize(W, H);
    b->Canvas()->Brush()->SetColor(C);
    // The fill goes through the canvas, so the brush stays set to C for any drawing that follows.
    b->Canvas()->FillRect(Rect(0, 0, W, H));
    return b;
}

std::vector<uint8_t> Bytes(TStream& S) {
    // Works only for a TMemoryStream, whose Memory exposes the whole buffer. All Size bytes are
    // copied regardless of the current position.
    const auto* p = static_cast<const uint8_t*>(static_cast<TMemoryStream&>(S).Memory());
    return std::vector<uint8_t>(p, p + S.Size());
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    // BMP fields are little-endian, so 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// A BMP file from its parts: header of HeaderSize bytes (12, 40, 108 or 124), optional masks
// after a 40-byte header, colour table and pixel bytes as given.
std::vector<uint8_t> MakeBmp(int HeaderSize, int W, int H, int Bpp, uint32_t Compression,
    const std::vector<uint8_t>& Extra, const std::vector<uint8_t>& Pixels, uint32_t ClrUsed = 0) {
    std::vector<uint8_t> h;
    Put32(h, uint32_t(HeaderSize));
    // A 12-byte core header stores width, height, planes and bit count as 16-bit fields and has no
    // compression or colour-count fields.
    if (HeaderSize == 12) {
        Put16(h, uint16_t(W));
        Put16(h, uint16_t(H));
        Put16(h, 1);
        Put16(h, uint16_t(Bpp));
    } else {
        Put32(h, uint32_t(W));
        Put32(h, uint32_t(H));
        Put16(h, 1);
        Put16(h, uint16_t(Bpp));
        // The remaining fields are compression, image size (the pixel byte count), two resolutions
        // left at zero, colours used and important colours. Larger headers are then zero-padded up
        // to HeaderSize.
        Put32(h, Compression);
        Put32(h, uint32_t(Pixels.size()));
        Put32(h, 0);
        Put32(h, 0);
        Put32(h, ClrUsed);
        Put32(h, 0);
        while (int(h.size()) < HeaderSize) h.push_back(0);
    }
    std::vector<uint8_t> f = {'B', 'M'};
    // The pixel offset counts the 14-byte file header, the info header and the masks or colour
    // table. For a 40-byte header with three 4-byte masks it is 14 + 40 + 12 = 66, and the file
    // size adds the pixel bytes to that.
    uint32_t off = uint32_t(14 + h.size() + Extra.size());
    Put32(f, uint32_t(off + Pixels.size()));
    Put32(f, 0);
    Put32(f, off);
    f.insert(f.end(), h.begin(), h.end());
    f.insert(f.end(), Extra.begin(), Extra.end());
    f.insert(f.end(), Pixels.begin(), Pixels.end());
    return f;
}

std::unique_ptr<TBitmap> Load(const std::vector<uint8_t>& File) {
    TMemoryStream m;
    m.WriteBuffer(File.data(), Integer(File.size()));
    // The stream is rewound before loading because writing leaves the position at the end.
    m.SetPosition(0);
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(&m);
    return b;
}

// The top byte can carry flag bits, so only the low 24 bits are compared.
TColor Px(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X, Y) & 0xFFFFFF; }

} // namespace

// ---------------------------------------------------------------------------------------------
TEST(Colors, NamesAndNumbersConvertBothWays) {
    struct {
        TColor Color;
        const char16_t* Text;
    } cases[] = {{clRed, u"clRed"}, {clBtnFace, u"clBtnFace"}, {clNone, u"clNone"}, {clDefault, u"clDefault"},
        {clMoneyGreen, u"clMoneyGreen"}, {cl3DDkShadow, u"cl3DDkShadow"}, {0x123456, u"$00123456"},
        {TColor(0xFF00FFEEu), u"$FF00FFEE"}};
    // Each case must round-trip. Named colours, including system and special values, print as
    // their names, and other values print as $ followed by eight hex digits, top byte included.
    for (auto& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color);
    }
    EXPECT_EQ(StringToColor(u"clred"), clRed) << "names ignore case";
    // Plain numbers are accepted too. TColor keeps red in the low byte, so 255 is clRed.
    EXPECT_EQ(StringToColor(u"255"), clRed);
    EXPECT_THROW(StringToColor(u"clNoSuchColor"), EConvertError);
    // System colours resolve to the platform's current value, while clNone passes through
    // unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clRed), 0xFFu);
    EXPECT_EQ(ColorToRGB(clNone), TColorRef(clNone));

    std::vector<String> names;
    GetColorValues(TGetStrProc([&](const String& s) { names.push_back(s); }));
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names.front(), u"clBlack");
    EXPECT_EQ(names.back(), u"clWindowText");
}

TEST(Colors, PublishedColorsUseNamesInPropertyText) {
    // The colour idents must be registered before property text uses names instead of numbers.
    RegisterColorIdents();
    TFont f;
    EXPECT_EQ(GetPropText(&f, u"Color"), u"clWindowText");
    SetPropText(&f, u"Color", u"clRed");
    EXPECT_EQ(f.Color(), clRed);
    // A value with no name is written back in its $ form.
    SetPropText(&f, u"Color", u"$00102030");
    EXPECT_EQ(f.Color(), 0x102030);
    EXPECT_EQ(GetPropText(&f, u"Color"), u"$00102030");
}

TEST(Font, SizeHeightStyleAndAssign) {
    TFont f;
    int changes = 0;
    f.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    // The height matches 12 * 96 / 72 = 16 pixels and is negative because it measures the
    // character without internal leading.
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    EXPECT_EQ(f.Size(), 12);
    f.SetStyle({fsBold, fsItalic});
    f.SetName(u"Arial");
    // One change event each for size, style and name.
    EXPECT_EQ(changes, 3);
    f.SetName(u"Arial");
    EXPECT_EQ(changes, 3) << "no change, no event";

    LOGFONT lf;
    // GetObject must fill a whole LOGFONT, showing that the handle is built from the current name,
    // height and style.
    ASSERT_EQ(GetObject(f.Handle(), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(String(lf.lfFaceName), u"Arial");

    TFont g;
    g.Assign(&f);
    EXPECT_EQ(g.Name(), u"Arial");
    EXPECT_EQ(g.Height(), -16);
    EXPECT_TRUE(g.Style().Contains(fsItalic));

    // Charset and style pass through property text as an identifier name and as set notation.
    SetPropText(&g, u"Charset", u"SYMBOL_CHARSET");
    EXPECT_EQ(g.Charset(), SYMBOL_CHARSET);
    EXPECT_EQ(GetPropText(&g, u"Charset"), u"SYMBOL_CHARSET");
    SetPropText(&g, u"Style", u"[fsUnderline]");
    EXPECT_EQ(g.Style(), TFontStyles{fsUnderline});
    EXPECT_FALSE(IsStoredProp(&g, GetPropInfo(&g, u"Size"))) << "Height carries the size in streams";
    TFont def;
    // A freshly made font has every listed property at its default, so none of them is written to
    // a stream.
    for (const char16_t* p : {u"Name", u"Height", u"Color", u"Charset", u"Style", u"Pitch"})
        EXPECT_TRUE(IsDefaultPropertyValue(&def, GetPropInfo(&def, p))) << UTF8Encode(p);
}

// ---------------------------------------------------------------------------------------------
TEST(Canvas, ShapesLinesAndPixels) {
    auto b = Filled(20, 20, clWhite);
    TCanvas* c = b->Canvas();
    int changes = 0;
    c->OnChange = TNotifyEvent([&](TObject*) { ++changes; });

    c->Pen()->SetColor(clBlue);
    c->Brush()->SetColor(clRed);
    // Rectangle draws the pen outline on (2, 2) to (9, 9) and fills the inside with the brush; the
    // right and bottom coordinates are one past the last pixel.
    c->Rectangle(2, 2, 10, 10);
    EXPECT_EQ(Px(*b, 2, 2), clBlue);
    EXPECT_EQ(Px(*b, 9, 5), clBlue);
    EXPECT_EQ(Px(*b, 5, 5), clRed);
    EXPECT_EQ(Px(*b, 10, 10), clWhite) << "right and bottom edges are exclusive";

    c->MoveTo(0, 15);
    c->LineTo(10, 15);
    EXPECT_EQ(Px(*b, 0, 15), clBlue);
    EXPECT_EQ(Px(*b, 9, 15), clBlue);
    EXPECT_EQ(Px(*b, 10, 15), clWhite) << "the last point is not drawn";
    // LineTo leaves the pen at its end point.
    EXPECT_EQ(c->PenPos(), TPoint(10, 15));

    c->Pen()->SetStyle(psClear);
    c->Brush()->SetColor(clLime);
    // With psClear no outline is drawn, and (12, 0), a corner of the bounding box, lies outside
    // the ellipse.
    c->Ellipse(12, 0, 20, 8);
    EXPECT_EQ(Px(*b, 16, 4), clLime);
    EXPECT_EQ(Px(*b, 12, 0), clWhite);

    c->Brush()->SetColor(clYellow);
    std::vector<TPoint> tri = {{0, 19}, {8, 19}, {0, 11}};
    c->Polygon(tri);
    EXPECT_EQ(Px(*b, 1, 18), clYellow);

    auto ff = Filled(8, 8, clWhite);
    ff->Canvas()->Brush()->SetStyle(bsClear);
    // Because of bsClear only the outline is drawn, leaving the inside white for the fills below.
    ff->Canvas()->Rectangle(1, 1, 7, 7); // a black frame
    ff->Canvas()->Brush()->SetColor(clAqua);
    // fsBorder fills outward from (3, 3) until it meets black, so the fill stays inside the frame.
    ff->Canvas()->FloodFill(3, 3, clBlack, fsBorder);
    EXPECT_EQ(Px(*ff, 3, 3), clAqua);
    EXPECT_EQ(Px(*ff, 1, 1), clBlack);
    EXPECT_EQ(Px(*ff, 0, 0), clWhite) << "the frame stops the fill";
    ff->Canvas()->Brush()->SetColor(clLime);
    // fsSurface fills only pixels of the given colour connected to (0, 0). That is the white ring
    // outside the frame, which reaches (7, 7), while the aqua inside stays.
    ff->Canvas()->FloodFill(0, 0, clWhite, fsSurface);
    EXPECT_EQ(Px(*ff, 7, 7), clLime);
    EXPECT_EQ(Px(*ff, 4, 4), clAqua);

    c->SetPixels(19, 19, clFuchsia);
    EXPECT_EQ(c->Pixels(19, 19), clFuchsia);
    EXPECT_EQ(c->ClipRect(), Rect(0, 0, 20, 20));
    // Five drawing calls reached this canvas: Rectangle, LineTo, Ellipse, Polygon and SetPixels.
    // The flood fills were on a different bitmap.
    EXPECT_EQ(changes, 5) << "every drawing call reports a change; moving the pen does not";

    c->Pen()->SetStyle(psSolid);
    // XOR with white turns the white pixel at (11, 16) black. That pixel lies right of the
    // triangle, so it was still white.
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(10, 16);
    c->LineTo(13, 16);
    EXPECT_EQ(Px(*b, 11, 16), clBlack) << "xor pen over white";
}

TEST(Canvas, CurvedShapesFillTheRightParts) {
    // GDI draws arcs counterclockwise from the start radial to the end radial. From (20, 10) on
    // the right to (10, 0) at the top gives the top-right quarter, and from the right to (0, 10)
    // on the left gives the upper half.
    struct Case {
        const char* Name;
        void (*Draw)(TCanvas*);
        TPoint Inside, Outside;
    } cases[] = {
        {"round rect", [](TCanvas* c) { c->RoundRect(0, 0, 20, 20, 10, 10); }, {10, 10}, {0, 0}},
        {"pie, top-right quarter", [](TCanvas* c) { c->Pie(0, 0, 20, 20, 20, 10, 10, 0); }, {14, 6}, {6, 14}},
        {"chord, upper half", [](TCanvas* c) { c->Chord(0, 0, 20, 20, 20, 10, 0, 10); }, {10, 5}, {10, 15}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.Name);
        auto b = Filled(20, 20, clWhite);
        b->Canvas()->Pen()->SetColor(clBlue);
        b->Canvas()->Brush()->SetColor(clRed);
        k.Draw(b->Canvas());
        EXPECT_EQ(Px(*b, k.Inside.X, k.Inside.Y), clRed);
        EXPECT_EQ(Px(*b, k.Outside.X, k.Outside.Y), clWhite);
    }
    auto b = Filled(20, 20, clWhite);
    b->Canvas()->Pen()->SetColor(clBlue);
    b->Canvas()->Arc(0, 0, 20, 20, 20, 10, 0, 10); // the upper half of the circle, not filled
    int top = 0, bottom = 0;
    // The arc's top lies in column 10 within the first rows. The lower half is never drawn, so no
    // blue appears near the bottom and the centre stays white.
    for (int y = 0; y < 3; ++y) top += Px(*b, 10, y) == clBlue;
    for (int y = 17; y < 20; ++y) bottom += Px(*b, 10, y) == clBlue;
    EXPECT_GE(top, 1);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(Px(*b, 10, 10), clWhite);
}

TEST(Canvas, BrushStylesFrameAndText) {
    auto b = Filled(16, 16, clWhite);
    TCanvas* c = b->Canvas();
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clRed);
    c->Rectangle(0, 0, 8, 8);
    EXPECT_EQ(Px(*b, 4, 4), clWhite) << "a clear brush leaves the inside";
    c->Brush()->SetColor(clNavy); // setting a colour makes the brush solid again
    EXPECT_EQ(c->Brush()->Style(), bsSolid);
    // FrameRect draws the border in the brush colour and leaves the inside alone.
    c->FrameRect(Rect(8, 8, 16, 16));
    EXPECT_EQ(Px(*b, 8, 8), clNavy);
    EXPECT_EQ(Px(*b, 12, 12), clWhite);

    c->Brush()->SetStyle(bsHorizontal);
    c->FillRect(Rect(0, 8, 8, 16));
    int navy = 0;
    // Column 3 is sampled through the hatched rectangle to find both navy lines and white gaps.
    for (int y = 8; y < 16; ++y) navy += Px(*b, 3, y) == clNavy;
    EXPECT_GT(navy, 0);
    EXPECT_LT(navy, 8) << "hatch lines, white between them";

    c->Font()->SetHeight(-12);
    TSize ext = c->TextExtent(u"Hello");
    EXPECT_GT(ext.cx, 10);
    EXPECT_GT(ext.cy, 8);
    EXPECT_EQ(c->TextWidth(u""), 0);
    c->Brush()->SetStyle(bsClear);
    // Moving the pen to (0, 0) first means its later position can only have come from TextOut.
    c->MoveTo(0, 0);
    c->TextOut(1, 1, u"W");
    EXPECT_EQ(c->PenPos(), TPoint(1 + c->TextWidth(u"W"), 1)) << "the pen follows the text";
}

// Raw GDI calls on Handle() draw with the canvas's current pen, brush and font, as callers of
// the platform expect; a change after that is selected again on the next Handle().
TEST(Canvas, HandleCarriesTheCurrentPenBrushAndFont) {
    auto b = Filled(24, 24, clWhite);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clLime);
    c->Pen()->SetColor(clRed);
    ::Rectangle(c->Handle(), 0, 0, 10, 10);
    EXPECT_EQ(Px(*b, 0, 0), clRed);
    EXPECT_EQ(Px(*b, 5, 5), clLime);
    c->Brush()->SetColor(clBlue);
    RECT r{12, 12, 20, 20};
    ::FillRect(c->Handle(), &r, HBRUSH(GetCurrentObject(c->Handle(), OBJ_BRUSH)));
    EXPECT_EQ(Px(*b, 15, 15), clBlue);
    c->Font()->SetColor(clRed);
    // The font colour becomes the DC's text colour.
    EXPECT_EQ(GetTextColor(c->Handle()) & 0xFFFFFF, COLORREF(clRed));
}

TEST(Canvas, CopyDrawStretchAndBrushCopy) {
    auto src = Filled(4, 4, clRed);
    src->Canvas()->SetPixels(0, 0, clBlue);
    auto dst = Filled(16, 16, clWhite);
    TCanvas* c = dst->Canvas();
    // Draw places the 4 by 4 source at (1, 1), covering (1, 1) to (4, 4). Its blue corner lands at
    // (1, 1), and (5, 5) is outside it.
    c->Draw(1, 1, src.get());
    EXPECT_EQ(Px(*dst, 1, 1), clBlue);
    EXPECT_EQ(Px(*dst, 4, 4), clRed);
    EXPECT_EQ(Px(*dst, 5, 5), clWhite);

    // Stretching 4 pixels across 8 doubles each one, so the blue source pixel covers (8, 8) to (9,
    // 9).
    c->StretchDraw(Rect(8, 8, 16, 16), src.get());
    EXPECT_EQ(Px(*dst, 9, 9), clBlue) << "the blue pixel doubled";
    EXPECT_EQ(Px(*dst, 10, 10), clRed);

    // CopyRect copies the top-left 2 by 2 block: blue at its top-left corner and red elsewhere.
    c->CopyRect(Rect(0, 8, 2, 10), src->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Px(*dst, 0, 8), clBlue);
    EXPECT_EQ(Px(*dst, 1, 9), clRed);

    c->Brush()->SetColor(clLime);
    c->BrushCopy(Rect(10, 0, 14, 4), src.get(), Rect(0, 0, 4, 4), clRed);
    EXPECT_EQ(Px(*dst, 10, 0), clBlue) << "other colours copy through";
    EXPECT_EQ(Px(*dst, 12, 2), clLime) << "the given colour becomes the brush";

    TCanvas bare;
    EXPECT_THROW(bare.Handle(), EInvalidOperation);
}

TEST(Canvas, TransparentAndAlphaDraw) {
    auto src = Filled(4, 4, clRed);
    src->Canvas()->SetPixels(1, 1, clBlue);
    src->SetTransparent(true); // the bottom-left pixel's colour (red) is transparent
    auto dst = Filled(8, 8, clWhite);
    dst->Canvas()->Draw(0, 0, src.get());
    // The source is red except at (1, 1), so red is left undrawn and only the blue pixel reaches
    // the destination.
    EXPECT_EQ(Px(*dst, 0, 0), clWhite);
    EXPECT_EQ(Px(*dst, 1, 1), clBlue);

    TBitmap a;
    a.SetPixelFormat(pf32bit);
    a.SetSize(2, 1);
    auto* p = static_cast<uint32_t*>(a.ScanLine(0));
    // In memory the bytes are blue, green, red, alpha, so this value holds alpha 0x80 and red 0xFF
    // with no green or blue.
    p[0] = 0x80FF0000; // half-transparent red
    p[1] = 0x00000000;
    a.SetAlphaFormat(afDefined);
    EXPECT_TRUE(a.SupportsPartialTransparency());
    auto over = Filled(2, 1, clWhite);
    // Blending over white: red is 255 * 128/255 + 255 * 127/255 = 255, and green is 255 * (1 -
    // 128/255), about 127. The second pixel is fully transparent and leaves white.
    over->Canvas()->Draw(0, 0, &a);
    TColor c0 = Px(*over, 0, 0);
    EXPECT_EQ(GetRedValue(c0), 255);
    EXPECT_NEAR(GetGreenValue(c0), 127, 2);
    EXPECT_EQ(Px(*over, 1, 0), clWhite);

    a.SetAlphaFormat(afPremultiplied);
    // Premultiplying scales each colour by alpha: 0xFF * 0x80 / 0xFF = 0x80. Switching back to
    // afDefined divides the red back up to 0xFF.
    EXPECT_EQ(static_cast<uint32_t*>(a.ScanLine(0))[0], 0x80800000u);
    a.SetAlphaFormat(afDefined);
    EXPECT_EQ(static_cast<uint32_t*>(a.ScanLine(0))[0], 0x80FF0000u);
}

// ---------------------------------------------------------------------------------------------
TEST(Bitmap, ScanLineLayoutsAndConversionsPerFormat) {
    // Four pure colours that every colour format holds exactly, converted from 24 bits.
    const TColor colors[4] = {clRed, clLime, clBlue, clWhite};
    // Each row is padded to a multiple of four bytes. Four pixels take 1 byte at 1 bit, 2 at 4
    // bits, 4 at 8 bits, 8 at 15 or 16 bits, 12 at 24 and 16 at 32, so only the three smallest
    // formats show padding.
    struct Case {
        TPixelFormat PF;
        int Stride; // bytes per row for 4 pixels
        std::vector<uint8_t> Row;
    } cases[] = {
        {pf1bit, 4, {0x10, 0, 0, 0}}, // only white is light: the fourth pixel
        {pf4bit, 4, {0x9A, 0xCF, 0, 0}},
        {pf8bit, 4, {9, 10, 12, 15}},
        {pf15bit, 8, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}},
        {pf16bit, 8, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}},
        {pf24bit, 12, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
        {pf32bit, 16, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.PF));
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(4, 2);
        // The colours are written into row 1 in 24-bit blue, green, red byte order before the
        // conversion to the case's format.
        auto* row = static_cast<uint8_t*>(b.ScanLine(1));
        for (int x = 0; x < 4; ++x) {
            TColorRef rgb = ColorToRGB(colors[x]);
            row[3 * x] = GetBlueValue(rgb), row[3 * x + 1] = GetGreenValue(rgb), row[3 * x + 2] = GetRedValue(rgb);
        }
        b.SetPixelFormat(c.PF);
        EXPECT_EQ(b.PixelFormat(), c.PF);
        EXPECT_EQ(b.RowBytes(), c.Stride);
        EXPECT_EQ(static_cast<uint8_t*>(b.ScanLine(1)) - static_cast<uint8_t*>(b.ScanLine(0)), c.Stride);
        std::vector<uint8_t> got(static_cast<uint8_t*>(b.ScanLine(1)), static_cast<uint8_t*>(b.ScanLine(1)) + c.Row.size());
        EXPECT_EQ(got, c.Row);
        // A 1-bit conversion keeps only light or dark, so no colours can be read back from it.
        if (c.PF != pf1bit) {
            EXPECT_EQ(Px(b, 0, 1), clRed) << "the canvas reads the format's pixels";
            EXPECT_EQ(Px(b, 2, 1), clBlue);
            // Converting back to 24 bits must restore the pure colours: red's blue byte 0 and red
            // byte 255, and lime's green byte at offset 4.
            b.SetPixelFormat(pf24bit);
            auto* back = static_cast<uint8_t*>(b.ScanLine(1));
            EXPECT_EQ(back[0], 0);
            EXPECT_EQ(back[2], 255);
            EXPECT_EQ(back[4], 255) << "lime's green";
        }
    }
    TBitmap b(2, 2);
    // A bitmap two rows high has only rows 0 and 1.
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(Bitmap, DrawingOnIndexedAndPackedFormatsStaysInStep) {
    for (TPixelFormat pf : {pf4bit, pf8bit, pf15bit, pf16bit, pf24bit}) {
        SCOPED_TRACE(int(pf));
        auto b = Filled(8, 4, clWhite, pf);
        b->Canvas()->Brush()->SetColor(clRed);
        // The left half is filled red and the right half stays white.
        b->Canvas()->FillRect(Rect(0, 0, 4, 4));
        auto* row = static_cast<uint8_t*>(b->ScanLine(2));
        if (pf == pf8bit) { EXPECT_EQ(row[0], 9); }
        if (pf == pf24bit) { EXPECT_EQ(row[2], 255); }
        // Bytes written through the scan line are what the canvas draws with next.
        auto copy = Filled(8, 4, clBlack, pf);
        // Copying only row 0's bytes into a black bitmap of the same format must give red at x = 1
        // and white at x = 6, and must leave row 1 black.
        std::memcpy(copy->ScanLine(0), b->ScanLine(0), size_t(b->RowBytes()));
        EXPECT_EQ(Px(*copy, 1, 0), clRed);
        EXPECT_EQ(Px(*copy, 6, 0), clWhite);
        EXPECT_EQ(Px(*copy, 1, 1), clBlack);
    }
}

TEST(Bitmap, PixelsInEveryFormatFollowTheDeviceContext) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(pf));
        // A 1-bit bitmap holds only black and white, so black is the ink there.
        TColor ink = pf == pf1bit ? clBlack : clRed;
        auto b = Filled(11, 2, clWhite, pf);
        b->Canvas()->SetPixels(9, 1, ink);
        EXPECT_EQ(b->Canvas()->Pixels(9, 1), ink);
        EXPECT_EQ(b->Canvas()->Pixels(8, 1), clWhite);
        // x = 11 is one past the last column of this 11-wide bitmap, and Pixels answers -1 there.
        EXPECT_EQ(b->Canvas()->Pixels(11, 0), TColor(-1)) << "outside the bitmap";
        auto shown = Filled(11, 2, clLime);
        shown->Canvas()->Brush()->SetColor(clWhite); // a monochrome bitmap's white draws in the brush colour
        shown->Canvas()->Draw(0, 0, b.get());
        EXPECT_EQ(Px(*shown, 9, 1), ink) << "drawing sees the pixel";
        EXPECT_EQ(Px(*shown, 10, 1), clWhite);
        // With the window origin moved, logical coordinates are shifted as for any drawing.
        SetWindowOrgEx(b->Canvas()->Handle(), -2, 0, nullptr);
        EXPECT_EQ(b->Canvas()->Pixels(7, 1), ink);
        b->Canvas()->SetPixels(0, 0, ink);
        SetWindowOrgEx(b->Canvas()->Handle(), 0, 0, nullptr);
        EXPECT_EQ(b->Canvas()->Pixels(2, 0), ink);
    }
}

TEST(Bitmap, SizeKeepsPixelsAndRefusesHugeSizes) {
    auto b = Filled(4, 4, clRed, pf24bit);
    // Widening and shortening keep the overlapping 4 by 2 block of pixels.
    b->SetSize(6, 2);
    EXPECT_EQ(Px(*b, 3, 1), clRed);
    EXPECT_EQ(Px(*b, 5, 0), clWhite) << "new pixels are white";
    // 100000 by 100000 pixels at 3 bytes each is 30 billion bytes, and the request is refused with
    // an exception.
    EXPECT_THROW(b->SetSize(100000, 100000), EOutOfResources);
    EXPECT_EQ(b->Width(), 6) << "a refused size changes nothing";
    // A zero width makes the bitmap empty even though the height is non-zero.
    b->SetSize(0, 5);
    EXPECT_TRUE(b->Empty());

    TBitmap c;
    // Assign copies the temporary's pixel format, pixels and palette, so the temporary can be
    // freed at the end of the statement.
    c.Assign(Filled(3, 3, clBlue, pf8bit).get());
    EXPECT_EQ(c.PixelFormat(), pf8bit);
    EXPECT_EQ(Px(c, 2, 2), clBlue);
    EXPECT_EQ(c.Palette() != nullptr, true);
    // ReleaseHandle hands the HBITMAP to the caller, here deleted by the test, and the bitmap
    // keeps its image without it.
    HBITMAP h = c.ReleaseHandle();
    EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BITMAP));
    DeleteObject(h);
    EXPECT_EQ(Px(c, 2, 2), clBlue) << "the image stays after its handle is released";
}

TEST(Bitmap, MaskAndTransparentColor) {
    auto b = Filled(9, 2, clRed, pf24bit);
    b->Canvas()->SetPixels(1, 0, clBlue);
    b->Canvas()->SetPixels(8, 1, clBlue);
    // The default transparent colour comes from the bottom-left pixel, (0, 1), which is red.
    EXPECT_EQ(b->TransparentColor(), TColor(clRed | 0x02000000)) << "bottom-left pixel, palette-relative";
    b->SetTransparentColor(clBlue);
    // Setting a colour switches the mode to tmFixed; going back to tmAuto uses the bottom-left
    // pixel again.
    EXPECT_EQ(b->TransparentMode(), tmFixed);
    EXPECT_EQ(b->TransparentColor() & 0xFFFFFF, clBlue);
    b->SetTransparentMode(tmAuto);
    EXPECT_EQ(b->TransparentColor() & 0xFFFFFF, clRed);

    // Mask makes the bitmap 1 bit per pixel, white where the colour was blue and black elsewhere.
    // With the most significant bit first, (1, 0) is bit 6 of row 0, which is 0x40. (8, 1) is bit
    // 7 of row 1's second byte, which is 0x80.
    b->Mask(clBlue);
    EXPECT_TRUE(b->Monochrome());
    EXPECT_EQ(b->PixelFormat(), pf1bit);
    auto* r0 = static_cast<uint8_t*>(b->ScanLine(0));
    auto* r1 = static_cast<uint8_t*>(b->ScanLine(1));
    EXPECT_EQ(r0[0], 0x40) << "white (1) where the colour was";
    EXPECT_EQ(r1[0], 0x00);
    EXPECT_EQ(r1[1], 0x80);
    EXPECT_EQ(b->TransparentColor() & 0xFFFFFF, clWhite);

    // A monochrome mask blits with the text and background colours, as masks are used.
    auto dst = Filled(9, 2, clLime);
    HDC dc = dst->Canvas()->Handle();
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // SRCAND with a black text colour and a white background keeps the destination where the mask
    // is white and blacks it out where the mask is black: lime at (1, 0) and black at (0, 0).
    BitBlt(dc, 0, 0, 9, 2, b->Canvas()->Handle(), 0, 0, SRCAND);
    EXPECT_EQ(Px(*dst, 1, 0), clLime);
    EXPECT_EQ(Px(*dst, 0, 0), clBlack);
}

// ---------------------------------------------------------------------------------------------
TEST(BitmapFiles, RoundTripAtEveryDepth) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(pf));
        TBitmap b;
        b.SetPixelFormat(pf);
        b.SetSize(5, 3); // odd width: rows are padded
        for (int y = 0; y < 3; ++y) {
            auto* row = static_cast<uint8_t*>(b.ScanLine(y));
            // Every byte of each row, padding included, gets a value computed from y and i.
            for (int i = 0; i < b.RowBytes(); ++i) row[i] = uint8_t(y * 31 + i * 7 + 1);
        }
        TMemoryStream m;
        b.SaveToStream(&m);
        auto bytes = Bytes(m);
        // 54 bytes is the 14-byte file header plus a 40-byte info header.
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        uint32_t off;
        std::memcpy(&off, &bytes[10], 4);
        // The pixel data runs from the stored offset to the end of the file as three padded rows
        // of RowBytes each.
        EXPECT_EQ(off + 3u * b.RowBytes(), bytes.size());
        // Rows are stored bottom-up.
        EXPECT_EQ(std::memcmp(&bytes[off], b.ScanLine(2), size_t(b.RowBytes())), 0);

        m.SetPosition(0);
        TBitmap c;
        c.LoadFromStream(&m);
        EXPECT_EQ(c.PixelFormat(), pf);
        ASSERT_EQ(c.Width(), 5);
        ASSERT_EQ(c.Height(), 3);
        // For 5 pixels at 4 bits, (20 + 7) / 8 = 3 bytes of a 4-byte row carry data; at 24 bits it
        // is 15 of 16.
        int used = (5 * c.BitsPerPixel() + 7) / 8; // padding bytes need not survive
        for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(c.ScanLine(y), b.ScanLine(y), size_t(used)), 0) << y;
        EXPECT_EQ(m.Position(), m.Size());
    }
}

TEST(BitmapFiles, ReadsEveryHeaderAndCompression) {
    // 12-byte header, 8 bits with a three-byte colour table, bottom-up.
    {
        std::vector<uint8_t> pal;
        // A 12-byte header uses 3-byte colour entries in blue, green, red order, so entry i has
        // blue i and red 255 - i.
        for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {uint8_t(i), 0, uint8_t(255 - i)});
        // The two rows are 2 bytes each, padded to 4; the first stored row is {1, 2} and the
        // second is {3, 4}.
        auto b = Load(MakeBmp(12, 2, 2, 8, 0, pal, {1, 2, 0, 0, 3, 4, 0, 0}));
        EXPECT_EQ(b->PixelFormat(), pf8bit);
        EXPECT_EQ(static_cast<uint8_t*>(b->ScanLine(0))[0], 3) << "the first stored row is the bottom";
        // The top-left pixel holds index 3, which is blue 3 and red 252.
        EXPECT_EQ(Px(*b, 0, 0), TColor(RGB(255 - 3, 0, 3)));
    }
    // 40-byte header, top-down 24 bits.
    {
        // A negative height marks top-down rows. Each 3-byte blue, green, red pixel is padded to 4
        // bytes, giving blue in row 0 and red in row 1.
        auto b = Load(MakeBmp(40, 1, -2, 24, BI_RGB, {}, {255, 0, 0, 0, 0, 0, 255, 0}));
        EXPECT_EQ(Px(*b, 0, 0), clBlue);
        EXPECT_EQ(Px(*b, 0, 1), clRed);
    }
    // 16 bits 5-6-5 with masks after the 40-byte header.
    {
        std::vector<uint8_t> masks;
        for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(masks, m);
        // The stored pixel is 0x07E0 in little-endian order, exactly the green mask, so it reads
        // as full green.
        auto b = Load(MakeBmp(40, 1, 1, 16, BI_BITFIELDS, masks, {0xE0, 0x07, 0, 0}));
        EXPECT_EQ(b->PixelFormat(), pf16bit);
        EXPECT_EQ(Px(*b, 0, 0), clLime);
    }
    // 108- and 124-byte headers with masks inside: standard 32-bit, and a swapped layout.
    for (int hs : {108, 124}) {
        std::vector<uint8_t> px = {0x11, 0x22, 0x33, 0x44};
        auto file = MakeBmp(hs, 1, 1, 32, BI_BITFIELDS, {}, px);
        // The masks start 40 bytes into the header, which is 14 + 40 bytes into the file, in red,
        // green, blue, alpha order.
        size_t m = 14 + 40;
        uint32_t std4[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        std::memcpy(&file[m], std4, 16);
        auto b = Load(file);
        EXPECT_EQ(b->PixelFormat(), pf32bit);
        // The standard masks map straight to pf32bit, so the bytes stay as stored and read as
        // 0x44332211 in little-endian order.
        EXPECT_EQ(static_cast<uint32_t*>(b->ScanLine(0))[0], 0x44332211u);
        uint32_t swapped[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}; // red in the low byte
        std::memcpy(&file[m], swapped, 16);
        auto c = Load(file);
        // Masks with no matching format give pfCustom, read through the masks: red 0x11, green
        // 0x22, blue 0x33.
        EXPECT_EQ(c->PixelFormat(), pfCustom);
        EXPECT_EQ(Px(*c, 0, 0), TColor(RGB(0x11, 0x22, 0x33)));
    }
    // RLE8: a run, an absolute run, end of line, delta, end of bitmap.
    {
        std::vector<uint8_t> pal;
        for (int i = 0; i < 4; ++i) Put32(pal, uint32_t(i * 0x40));
        std::vector<uint8_t> rle = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1};
        // A ClrUsed of 4 limits the colour table to the four entries given.
        auto b = Load(MakeBmp(40, 4, 3, 8, BI_RLE8, pal, rle, 4));
        EXPECT_EQ(b->PixelFormat(), pf8bit);
        auto row = [&](int y) { auto* p = static_cast<uint8_t*>(b->ScanLine(y)); return std::vector<int>(p, p + 4); };
        EXPECT_EQ(row(2), (std::vector<int>{1, 1, 1, 0})) << "bottom row";
        EXPECT_EQ(row(1), (std::vector<int>{2, 3, 1, 0}));
        EXPECT_EQ(row(0), (std::vector<int>{0, 2, 0, 0})) << "after a delta of one column and one row";
    }
    // RLE4: runs alternate the two nibbles.
    {
        std::vector<uint8_t> pal;
        for (int i = 0; i < 16; ++i) Put32(pal, uint32_t(i));
        // A run of 5 with 0x12 gives the pixels 1, 2, 1, 2, 1, packed two per byte as 0x12, 0x12,
        // 0x10; the following 0, 1 ends the bitmap.
        auto b = Load(MakeBmp(40, 5, 1, 4, BI_RLE4, pal, {5, 0x12, 0, 1}));
        EXPECT_EQ(b->PixelFormat(), pf4bit);
        auto* p = static_cast<uint8_t*>(b->ScanLine(0));
        EXPECT_EQ(p[0], 0x12);
        EXPECT_EQ(p[1], 0x12);
        EXPECT_EQ(p[2], 0x10);
    }
}

TEST(BitmapFiles, CorruptAndTruncatedFilesAreRejected) {
    TBitmap good;
    good.SetPixelFormat(pf8bit);
    good.SetSize(7, 5);
    TMemoryStream m;
    good.SaveToStream(&m);
    auto file = Bytes(m);

    // Returns true only for EInvalidGraphic with the invalid-bitmap message. A load that succeeds,
    // or throws that type with another message, returns false, and any other exception escapes and
    // fails the test.
    auto rejects = [](const std::vector<uint8_t>& f) {
        try {
            Load(f);
        } catch (const EInvalidGraphic& e) {
            return e.Message() == u"Bitmap image is not valid";
        }
        return false;
    };
    // The cuts fall inside the signature, inside the 14-byte file header, inside the info header,
    // right after the 54 header bytes, and at one byte short of the end.
    for (size_t cut : {size_t(1), size_t(13), size_t(20), size_t(54), size_t(300), file.size() - 1}) {
        std::vector<uint8_t> t(file.begin(), file.begin() + std::ptrdiff_t(cut));
        EXPECT_TRUE(rejects(t)) << "cut at " << cut;
    }
    // Each patch overwrites bytes at a standard BMP field offset in a valid 8-bit file, and every
    // patched file must be rejected.
    struct Patch {
        size_t At;
        std::vector<uint8_t> Bytes;
    } patches[] = {
        {0, {'X'}},                   // signature
        {14, {41}},                   // header size
        {18, {0, 0, 0, 0}},           // width 0
        {28, {7}},                    // bits per pixel
        {30, {9}},                    // compression
        {46, {0, 2, 0, 0}},           // more colours than 8 bits index
        {10, {0xFF, 0xFF, 0, 0}},     // pixel offset past the end
        {18, {0xA0, 0x86, 0x01, 0}},  // 100000 wide: more data declared than present
    };
    for (auto& p : patches) {
        auto t = file;
        std::copy(p.Bytes.begin(), p.Bytes.end(), t.begin() + std::ptrdiff_t(p.At));
        EXPECT_TRUE(rejects(t)) << "patch at " << p.At;
    }
    // Declared sizes far beyond any data are refused before memory is taken for them.
    EXPECT_TRUE(rejects(MakeBmp(40, 60000, 60000, 32, BI_RGB, {}, {0, 0, 0, 0})));
    // A 4000 by 4000 RLE8 image with only two bytes of data is refused, as is the 60000 by 60000
    // image above, which at 32 bits would need 14.4 billion bytes with only four present.
    EXPECT_TRUE(rejects(MakeBmp(40, 4000, 4000, 8, BI_RLE8, std::vector<uint8_t>(1024, 0), {0, 1})));

    TMemoryStream empty;
    TBitmap e;
    // A stream with no bytes is not an error.
    e.LoadFromStream(&empty);
    EXPECT_TRUE(e.Empty()) << "no bytes: an empty bitmap";
}

TEST(BitmapFiles, StreamDataResourcesAndPictures) {
    auto b = Filled(3, 2, clTeal, pf24bit);
    TMemoryStream m;
    // WriteData and ReadData pair up, and reading consumes exactly what was written.
    b->WriteData(&m);
    m.SetPosition(0);
    TBitmap c;
    c.ReadData(&m);
    EXPECT_EQ(Px(c, 2, 1), clTeal);
    EXPECT_EQ(m.Position(), m.Size());

    // A bitmap resource is the DIB without the file header.
    TMemoryStream f;
    b->SaveToStream(&f);
    static std::vector<uint8_t> dib;
    auto bytes = Bytes(f);
    dib.assign(bytes.begin() + 14, bytes.end());
    RegisterResource(u"QOZTESTBMP", RT_BITMAP, dib.data(), dib.size());
    TBitmap r;
    r.LoadFromResourceName(HInstance, u"QOZTESTBMP");
    EXPECT_EQ(Px(r, 0, 0), clTeal);
    UnregisterResource(u"QOZTESTBMP", RT_BITMAP);
    EXPECT_THROW(r.LoadFromResourceName(HInstance, u"QOZTESTBMP"), EResNotFound);

    TPicture pic;
    int changes = 0;
    pic.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    // SetGraphic copies b, so b's later changes would not reach the picture, while changes to the
    // picture's own bitmap do.
    pic.SetGraphic(b.get());
    EXPECT_NE(pic.Graphic(), b.get()) << "the picture keeps a copy";
    EXPECT_EQ(pic.Width(), 3);
    pic.Bitmap()->Canvas()->SetPixels(0, 0, clRed);
    EXPECT_GE(changes, 2) << "the graphic's changes reach the picture";
    f.SetPosition(0);
    pic.LoadFromStream(&f);
    EXPECT_TRUE(dynamic_cast<TBitmap*>(pic.Graphic()));
    EXPECT_EQ(TPicture::FileFormatClass(u".BMP"), TBitmap::StaticClass());
    EXPECT_THROW(pic.LoadFromFile(u"picture.xyz"), EInvalidGraphic);
}

// ---------------------------------------------------------------------------------------------
namespace {
// A component with three published object properties. Each setter copies into the object the
// holder already owns through Assign, so reading a stream fills those objects in place and the
// holder keeps ownership of them.
class TGfxHolder : public TComponent {
    DECLARE_CLASS(TGfxHolder, TComponent)
public:
    explicit TGfxHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* V) { FFont->Assign(V); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* V) { FBrush->Assign(V); }
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* V) { FPicture->Assign(V); }
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TBrush> FBrush = std::make_unique<TBrush>();
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};
// Publishing the three properties is what lets WriteComponent and ReadComponent reach the nested
// font, brush and picture values.
PUBLISHED(TGfxHolder) {
    b.property(u"Font", &TGfxHolder::Font, &TGfxHolder::SetFont);
    b.property(u"Brush", &TGfxHolder::Brush, &TGfxHolder::SetBrush);
    b.property(u"Picture", &TGfxHolder::Picture, &TGfxHolder::SetPicture);
}
} // namespace

TEST(GraphicsStreaming, FontBrushAndPictureGoThroughFormStreams) {
    RegisterColorIdents();
    RegisterClass(TGfxHolder::StaticClass());
    TGfxHolder a(nullptr);
    a.SetName(u"Holder");
    a.Font()->SetName(u"Arial");
    a.Font()->SetStyle({fsBold});
    a.Font()->SetColor(clRed);
    a.Brush()->SetColor(clBtnFace);
    a.Picture()->SetGraphic(Filled(2, 2, clNavy, pf24bit).get());
    TMemoryStream bin, text;
    WriteComponent(&bin, &a);
    bin.SetPosition(0);
    // The binary stream is converted to text so that the nested properties can be checked as
    // Name.Property lines.
    ObjectBinaryToText(&bin, &text);
    std::string t(static_cast<const char*>(text.Memory()), size_t(text.Size()));
    EXPECT_NE(t.find("Font.Name = 'Arial'"), std::string::npos) << t;
    EXPECT_NE(t.find("Font.Style = [fsBold]"), std::string::npos) << t;
    EXPECT_NE(t.find("Font.Color = clRed"), std::string::npos) << t;
    EXPECT_NE(t.find("Brush.Color = clBtnFace"), std::string::npos) << t;
    // Font.Height is absent because the font's height was never changed from its default.
    EXPECT_EQ(t.find("Font.Height"), std::string::npos) << "defaults are not written";
    EXPECT_NE(t.find("Picture.Data"), std::string::npos) << t;

    text.SetPosition(0);
    TGfxHolder b(nullptr);
    ReadComponent(&text, &b);
    EXPECT_EQ(b.Font()->Name(), u"Arial");
    EXPECT_EQ(b.Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(b.Font()->Color(), clRed);
    EXPECT_EQ(b.Brush()->Color(), clBtnFace);
    auto* bmp = dynamic_cast<TBitmap*>(b.Picture()->Graphic());
    ASSERT_NE(bmp, nullptr);
    // The picture's data restores a bitmap with the navy pixels.
    EXPECT_EQ(Px(*bmp, 1, 1), clNavy);
}
