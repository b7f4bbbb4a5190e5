// A form holding the standard controls, painted and written to a PNG for a person to look at.

#include "test_controls_util.h"

#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/PngImage.h"
#include "vcl/StdCtrls.h"
#include "win/CommCtrl.h"

#include <cstdlib>
#include <filesystem>

using namespace ctltest;

namespace {

// Adds nothing to TControlsTest; it only gives these picture tests their own suite name.
class TStdCtrlsPicture : public TControlsTest {};

// One or more of each standard control is laid out on a form, the whole window is painted and
// copied into a bitmap, and the bitmap is saved as stdctrls_form.png for a person to inspect; the
// file's existence and one check box's state are the only automatic checks.
TEST_F(TStdCtrlsPicture, FormOfStandardControlsIsWrittenAsPng) {
    TForm* form = NewForm(50, 50, 480, 500);
    form->SetCaption(u"Standard controls");
    auto* panel = Make<TPanel>(form, "Panel1", 0, 0, 480, 36);
    // Docked with alTop, the panel runs across the top of the form, which is why the first row of
    // buttons starts at y=48, below its 36-pixel height.
    panel->SetAlign(alTop);
    panel->SetCaption(u"A panel with a raised bevel");
    auto* ok = Make<TButton>(form, "OkButton", 12, 48, 75, 25);
    // The ampersand makes O the mnemonic, so the picture shows it underlined; SetDefault gives
    // this button the default-button frame.
    ok->SetCaption(u"&OK");
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(form, "CancelButton", 96, 48, 75, 25);
    cancel->SetCaption(u"Cancel");
    auto* off = Make<TButton>(form, "Disabled", 180, 48, 75, 25);
    off->SetCaption(u"Disabled");
    // A disabled button is included so the picture also shows grayed text.
    off->SetEnabled(false);
    auto* c1 = Make<TCheckBox>(form, "Check1", 12, 84, 140, 20);
    c1->SetCaption(u"Checked box");
    c1->SetCheckedProp(true);
    auto* c2 = Make<TCheckBox>(form, "Check2", 12, 106, 140, 20);
    c2->SetCaption(u"Grayed box");
    c2->SetAllowGrayed(true);
    // The three boxes show all three check states: checked, grayed and clear.
    c2->SetState(cbGrayed);
    auto* c3 = Make<TCheckBox>(form, "Check3", 12, 128, 140, 20);
    c3->SetCaption(u"Plain box");
    auto* group = Make<TGroupBox>(form, "Group1", 170, 84, 170, 90);
    group->SetCaption(u"Group box");
    // The radio buttons are made inside the group box, so their 10,22 and 10,46 offsets count from
    // the group box's corner rather than from the form's.
    auto* r1 = Make<TRadioButton>(group, "Radio1", 10, 22, 140, 20);
    r1->SetCaption(u"First choice");
    auto* r2 = Make<TRadioButton>(group, "Radio2", 10, 46, 140, 20);
    r2->SetCaption(u"Second choice");
    r2->SetCheckedProp(true);
    auto* lbl = Make<TLabel>(form, "Label1", 12, 160, 10, 10);
    lbl->SetCaption(u"A &label");
    auto* st = Make<TStaticText>(form, "Static1", 12, 184, 140, 20);
    st->SetCaption(u"Sunken static text");
    st->SetBorderStyle(sbsSunken);
    auto* p1 = Make<TProgressBar>(form, "Progress1", 12, 220, 200, 18);
    // The two horizontal bars differ only in smoothness (block segments against a solid fill), at
    // 60 and 35.
    p1->SetPosition(60);
    auto* p2 = Make<TProgressBar>(form, "Progress2", 12, 246, 200, 18);
    p2->SetSmooth(true);
    p2->SetPosition(35);
    // Given as 18 wide and 150 high, this bar stands upright to match its vertical orientation.
    auto* p3 = Make<TProgressBar>(form, "Progress3", 360, 84, 18, 150);
    p3->SetOrientation(pbVertical);
    p3->SetSmooth(true);
    p3->SetPosition(70);
    auto* lowered = Make<TPanel>(form, "Panel2", 230, 190, 110, 50);
    lowered->SetBevelOuter(bvLowered);
    lowered->SetBevelInner(bvRaised);
    lowered->SetCaption(u"Lowered");
    auto* hs = Make<TScrollBar>(form, "HScroll", 230, 250, 200, 16);
    // A page size of 20 gives the thumb a size proportional to the range instead of a fixed one.
    hs->SetPageSize(20);
    hs->SetPosition(30);
    auto* vs = Make<TScrollBar>(form, "VScroll", 400, 84, 16, 150);
    vs->SetKind(sbVertical);
    // The bounds are set again after the switch to vertical, so the 16x150 shape holds even if
    // changing the kind swaps the width and height.
    vs->SetBounds(400, 84, 16, 150);
    vs->SetPosition(80);
    const char* names[] = {"Speed1", "Speed2", "Speed3"};
    for (int i = 0; i < 3; ++i) {
        // The three buttons sit at x = 280, 310 and 340 and are labelled A, B and C from u'A' + i.
        auto* sp = Make<TSpeedButton>(form, names[i], 280 + i * 30, 48, 28, 25);
        sp->SetCaption(String(1, Char(u'A' + i)));
        // Sharing group index 1 makes them one group in which only one button is down; the second
        // is pressed and the third is drawn flat.
        sp->SetGroupIndex(1);
        sp->SetFlat(i == 2);
        if (i == 1) sp->SetDown(true);
    }
    auto* pages = Make<TPageControl>(form, "Pages", 12, 300, 440, 150);
    for (const char16_t* n : {u"General", u"Advanced options", u"About"}) {
        // Each sheet belongs to the form but joins the page control as a page, in loop order, so
        // Pages(0) is "General".
        auto* sheet = new TTabSheet(form);
        sheet->SetCaption(n);
        sheet->SetPageControl(pages);
    }
    // The header control is put on the first page, "General", with three 110-wide sections.
    auto* hdr = Make<THeaderControl>(pages->Pages(0), "Header", 0, 0, 100, 20);
    for (const char16_t* n : {u"Name", u"Size", u"Modified"}) {
        THeaderSection* sec = hdr->Sections()->Add();
        sec->SetText(n);
        sec->SetWidth(110);
    }
    form->Show();
    Driver.ProcessMessages();
    // ProcessMessages drains pending messages, and RDW_UPDATENOW with RDW_ALLCHILDREN then paints
    // the form and every child at once, before the copy, so the bitmap does not catch half-painted
    // controls.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    RECT wr{};
    // GetWindowRect includes the frame and caption, and so does the window DC, so copying from 0,0
    // with that size captures the whole window and not just the client area.
    GetWindowRect(form->Handle(), &wr);
    TBitmap bmp;
    bmp.SetSize(wr.Width(), wr.Height());
    HDC src = GetWindowDC(form->Handle());
    BitBlt(bmp.Canvas()->Handle(), 0, 0, wr.Width(), wr.Height(), src, 0, 0, SRCCOPY);
    ReleaseDC(form->Handle(), src);

    const char* out = std::getenv("QOZ_TEST_OUTPUT");
    // Pictures go to the folder named by QOZ_TEST_OUTPUT, or to the system temp folder when it is
    // unset; create_directories leaves an existing folder alone.
    std::filesystem::path dir = out ? out : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    TPngImage png;
    png.Assign(&bmp);
    png.SaveToFile(UTF8Decode((dir / "stdctrls_form.png").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "stdctrls_form.png"));
    // The checked box's window reports its state after all the painting.
    EXPECT_EQ(SendMessage(c1->Handle(), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
}

// The looks of the common controls' extras: tab images, rows and buttons of tabs, header images,
// command links, a split button, a running marquee and a size grip.
TEST_F(TStdCtrlsPicture, CommonControlExtrasAreWrittenAsPng) {
    TForm* form = NewForm(50, 50, 520, 470);
    form->SetCaption(u"Common control extras");
    // The image list holds three 16x16 images, each a red, green or blue square with a white
    // centre, at indexes 0, 1 and 2.
    auto* images = new TImageList(form, 16, 16);
    for (TColor c : {clRed, clGreen, clBlue}) {
        TBitmap b;
        b.SetSize(16, 16);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(0, 0, 16, 16));
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect(Rect(4, 4, 12, 12));
        images->Add(&b, nullptr);
    }
    auto* rows = Make<TPageControl>(form, "Rows", 10, 10, 240, 150);
    rows->SetImages(images);
    // Six tabs do not fit on one line in 240 pixels, so the multi-line control wraps them into
    // rows; the RowCount check at the end relies on this.
    rows->SetMultiLine(true);
    const char16_t* names[] = {u"General", u"Layout", u"Colours", u"Fonts", u"Printing", u"About"};
    for (int i = 0; i < 6; ++i) {
        auto* sheet = new TTabSheet(form);
        sheet->SetCaption(names[i]);
        // i % 3 cycles the images 0, 1, 2, 0, 1, 2 across the six tabs.
        sheet->SetImageIndex(i % 3);
        sheet->SetPageControl(rows);
    }
    rows->SetActivePageIndex(5);
    TTabStyle looks[] = {tsButtons, tsFlatButtons};
    for (int k = 0; k < 2; ++k) {
        // For k = 0 the "Buttons" control sits at y=10 with tsButtons; for k = 1 the "Flat"
        // control sits at y=85 with tsFlatButtons.
        auto* buttons = Make<TPageControl>(form, k ? "Flat" : "Buttons", 260, 10 + k * 75, 240, 65);
        buttons->SetStyle(looks[k]);
        for (const char16_t* n : {u"One", u"Two", u"Three"}) {
            auto* sheet = new TTabSheet(form);
            sheet->SetCaption(n);
            sheet->SetPageControl(buttons);
        }
        buttons->SetActivePageIndex(1);
    }
    auto* hdr = Make<THeaderControl>(form, "Header", 10, 170, 490, 22);
    hdr->SetAlign(alNone);
    // With alignment removed, the bounds set again here take effect as given instead of being
    // docked.
    hdr->SetBounds(10, 170, 490, 22);
    hdr->SetImages(images);
    for (int i = 0; i < 3; ++i) {
        THeaderSection* sec = hdr->Sections()->Add();
        sec->SetText(names[i]);
        sec->SetWidth(120);
        // The three sections reuse the first three tab names; the middle one, "Layout", gets -1
        // and so shows no image, while the other two show images 0 and 2.
        sec->SetImageIndex(i == 1 ? -1 : i);
    }
    auto* link = Make<TButton>(form, "Link", 10, 205, 240, 60);
    link->SetStyle(bsCommandLink);
    link->SetCaption(u"Install now");
    // The hint is the smaller second line that a command link draws under its caption.
    link->SetCommandLinkHint(u"Copies the files and sets up the shortcuts");
    link->SetDefault(true);
    auto* shield = Make<TButton>(form, "Shield", 10, 275, 240, 45);
    shield->SetStyle(bsCommandLink);
    shield->SetCaption(u"Change settings");
    // A button that needs elevation is drawn with the shield icon beside its caption.
    shield->SetElevationRequired(true);
    auto* split = Make<TButton>(form, "Split", 270, 205, 110, 27);
    split->SetStyle(bsSplitButton);
    split->SetCaption(u"Save");
    auto* elevated = Make<TButton>(form, "Elevated", 390, 205, 110, 27);
    elevated->SetCaption(u"Apply");
    elevated->SetElevationRequired(true);
    auto* marquee = Make<TProgressBar>(form, "Marquee", 270, 245, 230, 18);
    marquee->SetStyle(pbstMarquee);
    // The marquee's interval is the time in milliseconds between animation steps, so 30 makes it
    // move several times during the 600 ms advanced below.
    marquee->SetMarqueeInterval(30);
    auto* smooth = Make<TProgressBar>(form, "SmoothMarquee", 270, 270, 230, 18);
    smooth->SetStyle(pbstMarquee);
    smooth->SetSmooth(true);
    smooth->SetState(pbsPaused);
    auto* grip = Make<TScrollBar>(form, "Grip", 0, 0, 16, 16);
    form->Show();
    Driver.ProcessMessages();
    // The grip is a size box in the form's corner.
    SetWindowLongPtr(grip->Handle(), GWL_STYLE, GetWindowLongPtr(grip->Handle(), GWL_STYLE) | SBS_SIZEGRIP);
    // The size-grip style is added to a window that already exists, and the grip is then moved
    // flush into the client area's bottom-right corner: the client width minus 16, and the client
    // height minus 16.
    grip->SetBounds(form->ClientWidth() - 16, form->ClientHeight() - 16, 16, 16);
    // The test clock is advanced so the running marquee has moved before the window is captured.
    Driver.AdvanceTime(600);
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    RECT wr{};
    GetWindowRect(form->Handle(), &wr);
    TBitmap bmp;
    bmp.SetSize(wr.Width(), wr.Height());
    HDC src = GetWindowDC(form->Handle());
    BitBlt(bmp.Canvas()->Handle(), 0, 0, wr.Width(), wr.Height(), src, 0, 0, SRCCOPY);
    ReleaseDC(form->Handle(), src);
    const char* out = std::getenv("QOZ_TEST_OUTPUT");
    std::filesystem::path dir = out ? out : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    TPngImage png;
    png.Assign(&bmp);
    png.SaveToFile(UTF8Decode((dir / "stdctrls_extras.png").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "stdctrls_extras.png"));
    // At least two rows confirms that the six tabs really wrapped.
    EXPECT_GE(rows->RowCount(), 2);
}

} // namespace

