// Utility routines: line breaks, the triangle glyph, window placement, file sizes, colour lists
// and the once-per-form check.

#include "backend/Headless.h"
#include "core/QOZShUtils.h"
#include "core/QOZUtils.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A lone LF, a lone CR or an LF followed by CR each become CR LF, and an existing CR LF is kept as
// it is. So "a\n\r" yields two pairs.
TEST(QOZUtils, ConvertBreaksMakesEveryBreakAPair) {
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        {u"a\nb", u"a\r\nb"},     {u"a\rb", u"a\r\nb"},         {u"a\r\nb", u"a\r\nb"},
        {u"\nx", u"\r\nx"},       {u"a\n\nb", u"a\r\n\r\nb"},   {u"a\n\r", u"a\r\n\r\n"},
        {u"", u""},               {u"plain", u"plain"},
    };
    for (auto& c : cases) EXPECT_EQ(QOZConvertBreaksFormat(c.In), c.Out) << UTF8Encode(c.In);
}

TEST(QOZUtils, FileSizeOfTheExactFile) {
    auto dir = std::filesystem::temp_directory_path() / ("qozfs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The name contains a literal '*', and a sibling aXb.txt of a different size exists, so a
    // wildcard match would return the wrong size. The '?' name, the directory and the missing path
    // each return -1.
    std::ofstream(dir / "a*b.txt") << "12345";
    std::ofstream(dir / "aXb.txt") << "1";
    EXPECT_EQ(QOZGetFileSize(UTF8Decode((dir / "a*b.txt").string())), 5);
    EXPECT_EQ(QOZGetFileSize(UTF8Decode((dir / "a?b.txt").string())), -1);
    EXPECT_EQ(QOZGetFileSize(UTF8Decode(dir.string())), -1);
    EXPECT_EQ(QOZGetFileSize(UTF8Decode((dir / "none").string())), -1);

    // Colour lists go through INI files; lines without "=" are skipped.
    TIniFile ini(UTF8Decode((dir / "c.ini").string()));
    TStringList list, back;
    list.Add(u"ColorA=FF0000");
    list.Add(u"junk");
    list.Add(u"ColorB=00FF00");
    QOZSaveCustomColorList(&ini, u"Colors", &list);
    // back holds a stale line beforehand, and the expected text shows that loading replaces its
    // contents rather than appending.
    back.Add(u"stale");
    QOZLoadCustomColorList(&ini, u"Colors", &back);
    EXPECT_EQ(back.Text(), u"ColorA=FF0000\r\nColorB=00FF00\r\n");
    TStringList notIni;
    // A string list that is not an INI file leaves back unchanged.
    QOZLoadCustomColorList(&notIni, u"Colors", &back); // not a settings file: nothing
    EXPECT_EQ(back.Count(), 2);
    std::filesystem::remove_all(dir);
}

class TUtilsWindowTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    void SetUp() override { ResetApplication(); }
};

TEST_F(TUtilsWindowTest, TriangleRowsAndSizeLimits) {
    TBitmap bmp;
    bmp.SetSize(40, 40);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 40, 40));
    // Sizes 1 and 16 draw nothing, so the pixel at (5,5) stays white.
    QOZDrawTriangle(c, 5, 5, 1, clRed, true, true);
    QOZDrawTriangle(c, 5, 5, 16, clRed, true, true);
    EXPECT_EQ(c->Pixels(5, 5), clWhite);
    // Size 2 fills a top row from x 5 to 7 and a row below it that starts at x 6, so (5,6) stays
    // white.
    QOZDrawTriangle(c, 5, 5, 2, clRed, true, true);
    EXPECT_EQ(c->Pixels(5, 5), clRed);
    EXPECT_EQ(c->Pixels(7, 5), clRed);
    EXPECT_EQ(c->Pixels(8, 5), clWhite);
    EXPECT_EQ(c->Pixels(6, 6), clRed);
    EXPECT_EQ(c->Pixels(5, 6), clWhite);
    // Drawn the other way with size 3, the apex sits at (21,20) and the shape widens to x 19
    // through 23 two rows down.
    QOZDrawTriangle(c, 20, 20, 3, clBlue, false, true); // centred on 21
    EXPECT_EQ(c->Pixels(21, 20), clBlue);
    EXPECT_EQ(c->Pixels(20, 20), clWhite);
    EXPECT_EQ(c->Pixels(19, 22), clBlue);
    EXPECT_EQ(c->Pixels(23, 22), clBlue);
}

TEST_F(TUtilsWindowTest, PlacementStaysOnTheDesktop) {
    TCustomForm* f = TCustomForm::CreateNew(nullptr);
    f->SetBounds(0, 0, 200, 100);
    HWND h = f->Handle();
    // A target rectangle reaching past the desktop is clamped to it, so bottom-right placement
    // puts the 200x100 window in the desktop's corner.
    QOZPositionWindow(h, TRect(-500, -500, 5000, 5000), bpBottomRight, false);
    TRect desk = Screen->DesktopRect();
    EXPECT_EQ(f->BoundsRect(), TRect(desk.Width() - 200, desk.Height() - 100, desk.Width(), desk.Height()));
    // Centred in (100,100,500,300), the left is 100 + (400 - 200) / 2 = 200 and the top is 100 +
    // (200 - 100) / 2 = 150.
    QOZPositionWindow(h, TRect(100, 100, 500, 300), bpCenter, false);
    EXPECT_EQ(f->BoundsRect().TopLeft(), TPoint(200, 150));

    TCustomForm* child = TCustomForm::CreateNew(nullptr);
    child->SetBounds(0, 0, desk.Width() + 50, 80);
    // A child wider than the desktop is pinned at left 0, and the call returns 0.
    EXPECT_EQ(QOZCenterChild(f, child, false), 0);
    EXPECT_EQ(child->Left(), 0);
    delete child;
    delete f;
}

TEST_F(TUtilsWindowTest, OncePerFormCheck) {
    TCustomForm* f = TCustomForm::CreateNew(nullptr);
    // With one pool on the form the check returns false. A second pool makes it return true, and a
    // null owner also returns true.
    new TQOZTimerPool(f);
    EXPECT_FALSE(QOZCheckForSameClass(f, TQOZTimerPool::StaticClass(), false));
    new TQOZTimerPool(f);
    EXPECT_TRUE(QOZCheckForSameClass(f, TQOZTimerPool::StaticClass(), false));
    EXPECT_TRUE(QOZCheckForSameClass(nullptr, TQOZTimerPool::StaticClass(), false));
    delete f;
    // Codes 1 and 0 give the two messages, each prefixed by the class name and a CR. Other codes
    // give an empty message.
    EXPECT_EQ(EQOZOneInstError(u"TX", 1).Message(), u"TX:\rAlready one TX control in this project!");
    EXPECT_EQ(EQOZOneInstError(u"TX", 0).Message(), u"TX:\rInvalid owner (<>TForm) or second instance on a form");
    EXPECT_EQ(EQOZOneInstError(u"TX", 5).Message(), u"");
}

} // namespace
