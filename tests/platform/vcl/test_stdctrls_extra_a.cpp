// Images on tabs and header sections, rows and buttons of tabs, the marquee progress bar, and
// command-link and split buttons, driven as a user drives them and probed on the screen.

#include "test_controls_util.h"

#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "win/CommCtrl.h"

#include <map>

using namespace ctltest;

namespace {

TColorRef Pixel(HWND h, int X, int Y) {
    HDC dc = GetDC(h);
    TColorRef c = GetPixel(dc, X, Y) & 0xFFFFFF;
    ReleaseDC(h, dc);
    return c;
}

// Whether any pixel of r (client coordinates of h) has colour c.
bool Shows(HWND h, RECT r, TColorRef c) {
    HDC dc = GetDC(h);
    bool found = false;
    for (int y = r.Top; y < r.Bottom && !found; ++y)
        for (int x = r.Left; x < r.Right && !found; ++x) found = (GetPixel(dc, x, y) & 0xFFFFFF) == c;
    ReleaseDC(h, dc);
    return found;
}

class TExtraTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    TImageList* Images = nullptr;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm(100, 100, 500, 360);
    }
    // Two images of W x H: red and blue.
    TImageList* MakeImages(int W = 16, int H = 16) {
        auto* il = new TImageList(Form, W, H);
        for (TColor c : {clRed, clBlue}) {
            TBitmap b;
            b.SetSize(W, H);
            b.Canvas()->Brush()->SetColor(c);
            b.Canvas()->FillRect(Rect(0, 0, W, H));
            il->Add(&b, nullptr);
        }
        return il;
    }
    void Show() {
        Form->Show();
        Driver.ProcessMessages();
        UpdateWindow(Form->Handle());
    }
    void Repaint(TWinControl* C) {
        RedrawWindow(C->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
};

// ---------------------------------------------------------------------------------------------
// Page controls
class TPagesExtraTest : public TExtraTest {
protected:
    TPageControl* Pages = nullptr;
    std::vector<TTabSheet*> Sheets;
    void MakePages(int Count, int Width = 400) {
        Pages = Make<TPageControl>(Form, "Pages", 10, 10, Width, 200);
        for (int i = 0; i < Count; ++i) {
            auto* sheet = new TTabSheet(Form);
            sheet->SetCaption(u"Page " + String(1, Char(u'A' + i)));
            sheet->SetPageControl(Pages);
            Sheets.push_back(sheet);
        }
    }
    RECT TabRect(int i) {
        RECT r{};
        EXPECT_TRUE(SendMessage(Pages->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    void ClickTab(int i) {
        RECT r = TabRect(i);
        Driver.AdvanceTime(1000);
        Driver.Click(Pages->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

TEST_F(TPagesExtraTest, TabImagesWidenTheirTabsAndFollowTheList) {
    MakePages(3);
    Show();
    int plain[3], topBefore = Sheets[0]->Top();
    for (int i = 0; i < 3; ++i) plain[i] = TabRect(i).Right - TabRect(i).Left;
    Images = MakeImages(16, 24);
    Sheets[0]->SetImageIndex(0);
    Sheets[1]->SetImageIndex(5); // beyond the list: no image, no room for one
    Pages->SetImages(Images);
    Repaint(Pages);
    EXPECT_EQ(TabRect(0).Right - TabRect(0).Left, plain[0] + 16 + 3);
    EXPECT_EQ(TabRect(1).Right - TabRect(1).Left, plain[1]);
    EXPECT_EQ(TabRect(2).Right - TabRect(2).Left, plain[2]);
    // The 24-pixel images make the row taller; the pages move down with it.
    EXPECT_EQ(Sheets[0]->Top(), topBefore + 10);
    EXPECT_TRUE(Shows(Pages->Handle(), TabRect(0), ColorToRGB(clRed)));
    EXPECT_FALSE(Shows(Pages->Handle(), TabRect(1), ColorToRGB(clRed)));
    EXPECT_FALSE(Shows(Pages->Handle(), TabRect(1), ColorToRGB(clBlue)));
    // An image index set later shows at once.
    Sheets[2]->SetImageIndex(1);
    Repaint(Pages);
    EXPECT_TRUE(Shows(Pages->Handle(), TabRect(2), ColorToRGB(clBlue)));
    // Freeing the list takes the images away and nothing dangles in the window.
    delete Images;
    Images = nullptr;
    EXPECT_EQ(Pages->Images(), nullptr);
    EXPECT_EQ(SendMessage(Pages->Handle(), TCM_GETIMAGELIST, 0, 0), 0);
    Repaint(Pages);
    EXPECT_EQ(TabRect(0).Right - TabRect(0).Left, plain[0]);
    EXPECT_EQ(Sheets[0]->Top(), topBefore);
    EXPECT_FALSE(Shows(Pages->Handle(), TabRect(0), ColorToRGB(clRed)));
}

TEST_F(TPagesExtraTest, MultiLineRowsWrapAndTheClickedRowComesToTheFront) {
    MakePages(8, 220);
    Show();
    EXPECT_EQ(Pages->RowCount(), 1);
    int singleTop = Sheets[0]->Top();
    Pages->SetMultiLine(true);
    Driver.ProcessMessages();
    int rows = Pages->RowCount();
    ASSERT_GE(rows, 2);
    // Every row takes the full width, and the pages start below all of them.
    RECT cr{};
    GetClientRect(Pages->Handle(), &cr);
    std::map<int, int> rightOfRow;
    for (int i = 0; i < 8; ++i) rightOfRow[TabRect(i).Top] = std::max(rightOfRow[TabRect(i).Top], int(TabRect(i).Right));
    EXPECT_EQ(int(rightOfRow.size()), rows);
    for (auto& [top, right] : rightOfRow) EXPECT_EQ(right, cr.Right - 2) << "row at " << top;
    EXPECT_EQ(Sheets[0]->Top(), singleTop + (rows - 1) * 20);
    // The first page's row lies against the pages; the last tab is in a row behind it.
    int frontBottom = TabRect(0).Bottom;
    ASSERT_LT(TabRect(7).Bottom, frontBottom);
    ClickTab(7);
    EXPECT_EQ(Pages->ActivePage(), Sheets[7]);
    EXPECT_EQ(TabRect(7).Bottom, frontBottom) << "the clicked row moved to the front";
    EXPECT_LT(TabRect(0).Bottom, frontBottom);
    EXPECT_EQ(Sheets[7]->Top(), Sheets[0]->Top()) << "turning the rows does not move the pages";
    // A tab of the row now behind is clicked where it is drawn now.
    ClickTab(0);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_EQ(TabRect(0).Bottom, frontBottom);
    // Back to one row: the tabs scroll again and the pages take the room.
    Pages->SetMultiLine(false);
    EXPECT_EQ(Pages->RowCount(), 1);
    EXPECT_EQ(Pages->PageCount(), 8);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
    EXPECT_EQ(Sheets[0]->Top(), singleTop);
}

TEST_F(TPagesExtraTest, TabStylesDrawButtonsAndSelectByClick) {
    MakePages(3);
    Show();
    struct Case {
        TTabStyle Style;
        DWORD Bits;
        int SelectedCorner, PlainCorner; // system colours at a button's bottom-right corner
    } cases[] = {{tsButtons, TCS_BUTTONS, COLOR_3DHILIGHT, COLOR_3DDKSHADOW},
                 {tsFlatButtons, TCS_BUTTONS | TCS_FLATBUTTONS, COLOR_3DHILIGHT, COLOR_BTNFACE}};
    for (auto& k : cases) {
        Pages->SetStyle(k.Style);
        Show();
        HWND h = Pages->Handle();
        EXPECT_EQ(DWORD(GetWindowLong(h, GWL_STYLE)) & (TCS_BUTTONS | TCS_FLATBUTTONS), k.Bits);
        EXPECT_EQ(Pages->PageCount(), 3);
        ClickTab(1);
        ASSERT_EQ(Pages->ActivePage(), Sheets[1]);
        Repaint(Pages);
        RECT sel = TabRect(1), plain = TabRect(2);
        EXPECT_EQ(Pixel(h, sel.Right - 1, sel.Bottom - 1), GetSysColor(k.SelectedCorner)) << k.Style;
        EXPECT_EQ(Pixel(h, plain.Right - 1, plain.Bottom - 1), GetSysColor(k.PlainCorner)) << k.Style;
        // Buttons leave the pages without a frame.
        EXPECT_EQ(Sheets[1]->Left(), 0);
    }
    // Tabs again: the selected tab merges with the frame of the pages, the others stand on it.
    Pages->SetStyle(tsTabs);
    Show();
    Repaint(Pages);
    RECT sel = TabRect(1), plain = TabRect(2);
    EXPECT_EQ(Pixel(Pages->Handle(), (sel.Left + sel.Right) / 2, sel.Bottom), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(Pages->Handle(), (plain.Left + plain.Right) / 2, plain.Bottom), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(Sheets[1]->Left(), 2);
}

// ---------------------------------------------------------------------------------------------
// Header sections
TEST_F(TExtraTest, HeaderSectionsShowTheirImagesOnly) {
    auto* hdr = Make<THeaderControl>(Form, "Header", 0, 0, 400, 24);
    struct Case {
        int ImageIndex;
        bool HasFlag;
        TColor Shown;
    } cases[] = {{0, true, clRed}, {-1, false, clNone}, {7, true, clNone}, {1, true, clBlue}};
    for (auto& k : cases) {
        THeaderSection* s = hdr->Sections()->Add();
        s->SetText(u"Col");
        s->SetWidth(90);
        s->SetImageIndex(k.ImageIndex);
    }
    Images = MakeImages();
    hdr->SetImages(Images);
    Show();
    HWND h = hdr->Handle();
    EXPECT_NE(SendMessage(h, HDM_GETIMAGELIST, 0, 0), 0);
    for (int i = 0; i < 4; ++i) {
        HDITEMW it{};
        it.mask = HDI_FORMAT | HDI_IMAGE;
        ASSERT_TRUE(SendMessage(h, HDM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&it)));
        EXPECT_EQ((it.fmt & HDF_IMAGE) != 0, cases[i].HasFlag) << i;
        EXPECT_EQ(it.iImage, cases[i].ImageIndex);
        RECT r{};
        SendMessage(h, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        for (TColor c : {clRed, clBlue})
            EXPECT_EQ(Shows(h, r, ColorToRGB(c)), c == cases[i].Shown) << "section " << i;
    }
    // A narrow section keeps its image inside it.
    hdr->Sections()->Items(0)->SetWidth(10);
    Repaint(hdr);
    RECT next{};
    SendMessage(h, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&next));
    EXPECT_FALSE(Shows(h, next, ColorToRGB(clRed)));
    hdr->SetImages(nullptr);
    Repaint(hdr);
    EXPECT_EQ(SendMessage(h, HDM_GETIMAGELIST, 0, 0), 0);
    RECT last{};
    SendMessage(h, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
    EXPECT_FALSE(Shows(h, last, ColorToRGB(clBlue)));
}

// ---------------------------------------------------------------------------------------------
// Marquee progress
class TMarqueeTest : public TExtraTest {
protected:
    TProgressBar* Bar = nullptr;
    void SetUp() override {
        TExtraTest::SetUp();
        Bar = Make<TProgressBar>(Form, "Bar", 10, 10, 304, 18);
        Bar->SetSmooth(true);
        Bar->SetPosition(50);
    }
    // The band's rightmost pixel of colour c along the middle row; -1 when none.
    int Lead(TColorRef c) {
        int lead = -1;
        for (int x = 0; x < Bar->Width(); ++x)
            if (Pixel(Bar->Handle(), x, 9) == c) lead = x;
        return lead;
    }
    int Lead() { return Lead(GetSysColor(COLOR_HIGHLIGHT)); }
};

TEST_F(TMarqueeTest, BandRunsOnTheClockAndStartsOver) {
    Show();
    EXPECT_EQ(Lead(), 2 + 150 - 1) << "a normal bar shows its position";
    Bar->SetMarqueeInterval(40);
    Bar->SetStyle(pbstMarquee);
    Driver.ProcessMessages();
    EXPECT_TRUE(GetWindowLong(Bar->Handle(), GWL_STYLE) & PBS_MARQUEE);
    EXPECT_EQ(Lead(), -1) << "the position is not shown";
    // Each tick moves the band by one block (two thirds of the 14-pixel well, plus a gap).
    std::vector<int> leads;
    for (int i = 0; i < 4; ++i) {
        Driver.AdvanceTime(40);
        leads.push_back(Lead());
    }
    EXPECT_EQ(leads, (std::vector<int>{2 + 10 - 1, 2 + 20 - 1, 2 + 30 - 1, 2 + 40 - 1}));
    // Past the far end it comes round again.
    int seen = leads.back();
    bool wrapped = false;
    for (int i = 0; i < 60 && !wrapped; ++i) {
        Driver.AdvanceTime(40);
        int now = Lead();
        wrapped = now >= 0 && now < seen;
        if (now >= 0) seen = now;
    }
    EXPECT_TRUE(wrapped);
    // A slower interval holds the band between its ticks.
    Bar->SetMarqueeInterval(200);
    Driver.AdvanceTime(40);
    int held = Lead();
    Driver.AdvanceTime(120);
    EXPECT_EQ(Lead(), held);
    Driver.AdvanceTime(40);
    EXPECT_NE(Lead(), held);
    // Back to normal: the position again, and the timer gone.
    Bar->SetStyle(pbstNormal);
    Driver.ProcessMessages();
    EXPECT_EQ(Bar->Position(), 50);
    Driver.AdvanceTime(400);
    EXPECT_EQ(Lead(), 2 + 150 - 1);
}

TEST_F(TMarqueeTest, StatesColourTheBand) {
    Bar->SetStyle(pbstMarquee);
    Bar->SetMarqueeInterval(20);
    Show();
    struct Case {
        TProgressBarState State;
        TColorRef Colour;
    } cases[] = {{pbsError, 0x0000D0}, {pbsPaused, 0x00C0D0}, {pbsNormal, GetSysColor(COLOR_HIGHLIGHT)}};
    for (auto& k : cases) {
        Bar->SetState(k.State);
        Driver.AdvanceTime(100);
        EXPECT_GE(Lead(k.Colour), 0) << k.State;
    }
}

// ---------------------------------------------------------------------------------------------
// Command links and split buttons
class TButtonExtraTest : public TExtraTest {
protected:
    TEventLog Log;
    TNotifyEvent Logger(const char* What) {
        return TNotifyEvent([this, What](TObject* s) { Log.Add(static_cast<TComponent*>(s), What); });
    }
    static DWORD TypeOf(TWinControl* C) { return DWORD(GetWindowLong(C->Handle(), GWL_STYLE)) & BS_TYPEMASK; }
};

TEST_F(TButtonExtraTest, SplitButtonDropDownPartAndMainPart) {
    auto* b = Make<TButton>(Form, "Split", 20, 20, 120, 30);
    b->SetCaption(u"Save");
    b->SetStyle(bsSplitButton);
    b->OnClick = Logger("click");
    b->OnDropDownClick = Logger("dropdown");
    Show();
    EXPECT_EQ(TypeOf(b) & ~DWORD(1), BS_SPLITBUTTON); // the focused button takes the default look
    struct Case {
        int X;
        const char* Event;
    } cases[] = {{112, "Split:dropdown"}, {40, "Split:click"}, {105, "Split:dropdown"}, {100, "Split:click"}};
    for (auto& k : cases) {
        Log.Clear();
        Driver.AdvanceTime(1000);
        Driver.Click(b->Handle(), k.X, 15);
        EXPECT_EQ(Log.Entries, std::vector<std::string>{k.Event}) << k.X;
    }
    // Space clicks the main part.
    Log.Clear();
    Driver.KeyPress(VK_SPACE);
    EXPECT_EQ(Log.Entries, std::vector<std::string>{"Split:click"});
}

TEST_F(TButtonExtraTest, CommandLinkKeepsItsTypeAndNoteAcrossDefaultChanges) {
    auto* link = Make<TButton>(Form, "Link", 20, 20, 220, 58);
    link->SetCaption(u"Install");
    link->SetCommandLinkHint(u"Copies the files");
    link->SetStyle(bsCommandLink);
    link->SetDefault(true);
    auto* wrap = Make<TButton>(Form, "Wrap", 20, 100, 90, 40);
    wrap->SetCaption(u"Long caption that wraps");
    wrap->SetWordWrap(true);
    Show();
    EXPECT_EQ(TypeOf(link), BS_DEFCOMMANDLINK);
    Char buf[32]{};
    DWORD size = 32;
    ASSERT_TRUE(SendMessage(link->Handle(), BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), reinterpret_cast<LPARAM>(buf)));
    EXPECT_EQ(String(buf), u"Copies the files");
    // Focus on another button takes the default look away, never the command link's type, and
    // the other button keeps its word wrap when it becomes the default.
    wrap->SetFocus();
    Driver.ProcessMessages();
    EXPECT_EQ(TypeOf(link), BS_COMMANDLINK);
    EXPECT_EQ(TypeOf(wrap), BS_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLong(wrap->Handle(), GWL_STYLE) & BS_MULTILINE);
    link->SetFocus();
    Driver.ProcessMessages();
    EXPECT_EQ(TypeOf(link), BS_DEFCOMMANDLINK);
    // The note follows the property; a plain button keeps the property but shows no note.
    link->SetCommandLinkHint(u"Other");
    EXPECT_EQ(SendMessage(link->Handle(), BCM_GETNOTELENGTH, 0, 0), 5);
    link->OnClick = Logger("click");
    Driver.Click(link->Handle(), 100, 30);
    EXPECT_EQ(Log.Entries, std::vector<std::string>{"Link:click"});
    link->SetStyle(bsPushButton);
    EXPECT_EQ(TypeOf(link) & ~BS_DEFPUSHBUTTON, BS_PUSHBUTTON);
    EXPECT_EQ(link->CommandLinkHint(), u"Other");
    EXPECT_EQ(SendMessage(link->Handle(), BCM_GETNOTELENGTH, 0, 0), 0);
}

} // namespace
