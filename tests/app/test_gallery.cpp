// The gallery's main window, headless: start-up state, the style-element switches and the probe.

#include "Startup.h"
#include "uVCLStyles.h"

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

// Collects every message the style manager reports through its error hook; SetUp clears it before
// start-up, so a test sees only errors raised during its own run.
std::vector<String> gStyleErrors;

// A place on the first page that no control of the page covers.
const TPoint kEmptyOnSheet1{360, 460};

// Each test gets a fresh headless backend and driver and a newly started gallery, so state such as
// the active style or a changed handler never carries over from one test to the next.
class TGalleryTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    // Members are built in declaration order, so Backend already exists when Driver is built with
    // a reference to it.
    TTestDriver Driver{Backend};

    void SetUp() override {
        ResetApplication();
        // Hands the driver the application's dispatch function, so input the driver generates is
        // processed as the application would process it.
        Driver.SetDispatch(&ApplicationDispatch);
        gStyleErrors.clear();
        // The hook is installed before StartGallery so that style errors raised while the gallery
        // starts are also collected.
        TStyleManager::SetErrorHook([](const String& Message) { gStyleErrors.push_back(Message); });
        try {
            // An exception from start-up is turned into a test failure showing its class and
            // message; FAIL returns from SetUp, so the assertion on Form3 below is not reached and
            // the test body is skipped.
            StartGallery();
        } catch (Exception& e) {
            FAIL() << "start-up raised " << UTF8Encode(e.ClassName()) << ": " << UTF8Encode(e.Message());
        }
        // Every test body dereferences Form3, so a gallery that started without creating it stops
        // here.
        ASSERT_NE(Form3, nullptr);
    }
    void TearDown() override {
        // The main form is cleared before Form3 is deleted, so the application never holds a
        // pointer to a deleted form; Form3 is then set to null, so the next SetUp's check tests a
        // value that start-up itself set.
        Application->SetMainForm_(nullptr);
        delete Form3;
        Form3 = nullptr;
        // The hook is detached before the reset, so nothing the reset reports can reach
        // gStyleErrors once the test is over.
        TStyleManager::SetErrorHook(nullptr);
        TStyleManager::ResetForTesting();
    }
};

TEST_F(TGalleryTest, StartsWithItsStyleAndTheStreamedWindow) {
    EXPECT_TRUE(Application->MainFormOnTaskbar());
    EXPECT_EQ(Application->MainForm(), Form3);
    ASSERT_NE(TStyleManager::ActiveStyle(), nullptr);
    // The start style is active at once, even though the chooser's text after Show reads "Windows"
    // (checked below): showing a name and applying a style are separate.
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), u"Sapphire Kamri");
    EXPECT_TRUE(gStyleErrors.empty());

    EXPECT_EQ(Form3->Caption(), u"Parvel VCL Styles");
    EXPECT_EQ(Form3->ClientWidth(), 782);
    EXPECT_EQ(Form3->ClientHeight(), 575);
    EXPECT_EQ(Form3->Left(), 0);
    EXPECT_EQ(Form3->Top(), 0);
    EXPECT_EQ(Form3->Color(), clBtnFace);
    EXPECT_EQ(Form3->Font()->Name(), u"Segoe UI");
    // A negative height is the Windows font convention for the character height in pixels, without
    // internal leading.
    EXPECT_EQ(Form3->Font()->Height(), -11);
    EXPECT_TRUE(Form3->KeyPreview());
    ASSERT_NE(Form3->Panel3, nullptr);
    // Bounds takes left, top, width and height, so the strip spans the whole 782-pixel client
    // width and is 33 pixels tall.
    EXPECT_EQ(Form3->Panel3->BoundsRect(), Bounds(0, 0, 782, 33));
    EXPECT_EQ(Form3->CheckBox2->Parent(), Form3->Panel3);
    // Handlers are bound by name from the stream.
    EXPECT_TRUE(Form3->OnCreate);
    // These handlers are only present if binding by name from the stream succeeded.
    EXPECT_TRUE(Form3->OnKeyDown);

    // The switches were streamed hidden and are shown, still checked, by the creation handler.
    for (TCheckBox* box : {Form3->CheckBox2, Form3->CheckBox3, Form3->CheckBox4}) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->Visible()) << UTF8Encode(box->Name());
        EXPECT_TRUE(box->Checked()) << UTF8Encode(box->Name());
        // Nothing was applied at start.
        EXPECT_EQ(box->StyleElements(), (TStyleElements{seFont, seClient, seBorder}));
    }
    // The captions name the style element each switch controls, and the switches test relies on
    // them in this order.
    EXPECT_EQ(Form3->CheckBox2->Caption(), u"seFont");
    EXPECT_EQ(Form3->CheckBox3->Caption(), u"seClient");
    EXPECT_EQ(Form3->CheckBox4->Caption(), u"seBorder");

    // The chooser lists every style but shows the first name without having applied it.
    ASSERT_NE(Form3->ComboBox1, nullptr);
    const std::vector<String> names = TStyleManager::StyleNames();
    // The chooser must list the style manager's names in the same order, because the other tests
    // move through it by index and by keys.
    ASSERT_EQ(Form3->ComboBox1->Items()->Count(), int(names.size()));
    for (int i = 0; i < int(names.size()); ++i) EXPECT_EQ(Form3->ComboBox1->Items()->Strings(i), names[i]);
    EXPECT_EQ(Form3->ComboBox1->ItemIndex(), 0);
    Form3->Show();
    Driver.ProcessMessages();
    // The text is read only after Show and message processing, once the combo box has a window
    // that shows the text.
    EXPECT_EQ(Form3->ComboBox1->Text(), u"Windows");
    EXPECT_EQ(Form3->ComboBox1->Parent(), Form3->Panel3);
    EXPECT_EQ(Form3->ComboBox1->Align(), alRight);
    EXPECT_EQ(Form3->ActiveControl(), Form3->ComboBox1);
    ASSERT_NE(Form3->Timer1, nullptr);
    // The probe test advances time by exactly this interval to cause one tick.
    EXPECT_EQ(Form3->Timer1->Interval(), 300u);
    EXPECT_TRUE(Form3->Timer1->Enabled());
}

TEST_F(TGalleryTest, ChoosingAStyleInTheChooserRestylesTheWindow) {
    Form3->Show();
    Driver.ProcessMessages();
    const std::vector<String> names = TStyleManager::StyleNames();
    ASSERT_GT(names.size(), 2u);
    TComboBox* chooser = Form3->ComboBox1;
    // The sample point has a negative Y, above the client origin, so it reads the window's frame
    // rather than its client area; a style change must alter this pixel.
    auto caption = [&] { return Backend.Pixel(Form3->Handle(), 300, -8); };
    const std::uint32_t sapphireCaption = caption();

    // Keyboard: the next name is applied at once.
    chooser->SetFocus();
    // Down moves the selection from 0 to 1, and the change handler applies the style immediately,
    // with no confirming step.
    Driver.KeyPress(VK_DOWN);
    Driver.ProcessMessages();
    ASSERT_EQ(chooser->ItemIndex(), 1);
    ASSERT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), names[1]);
    EXPECT_NE(caption(), sapphireCaption) << UTF8Encode(names[1]);

    // "Windows" goes back to the system style.
    Driver.KeyPress(VK_HOME);
    // Home selects index 0, "Windows", which must deactivate any custom style.
    Driver.ProcessMessages();
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    const std::uint32_t systemCaption = caption();
    EXPECT_NE(systemCaption, sapphireCaption);

    // Mouse: drop the list down and click the last name.
    const int last = int(names.size()) - 1;
    // Clicking the middle of the box drops its list down.
    Driver.Click(chooser->Handle(), chooser->Width() / 2, chooser->Height() / 2);
    Driver.ProcessMessages();
    const int itemHeight = chooser->ItemHeight();
    // The list opens below the box; the items start inside its one-pixel border.
    const int visible = std::min(last + 1, chooser->DropDownCount());
    // The row centre is the box height plus a one-pixel border plus (visible − 1) rows plus half a
    // row; for instance, with Height 21, ItemHeight 15 and DropDownCount 8 among 19 names, visible
    // = 8 and y = 21 + 1 + 105 + 7 = 134, with x = 20 inside the list.
    TPoint at = chooser->ClientToScreen(TPoint{20, chooser->Height() + 1 + (visible - 1) * itemHeight + itemHeight / 2});
    // Scroll the list to its end first so the last row shows the last name.
    Driver.KeyPress(VK_END);
    // After End scrolls the dropped list to its bottom, the last visible row holds the last name,
    // so the point computed above hits it.
    Driver.ProcessMessages();
    Driver.MoveTo(at.X, at.Y);
    Driver.Press();
    Driver.Release();
    Driver.ProcessMessages();
    EXPECT_EQ(chooser->ItemIndex(), last);
    ASSERT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), names[last]);
    EXPECT_NE(caption(), systemCaption);

    // With no selection the system style is chosen.
    chooser->SetItemIndex(-1);
    // The change handler is called directly so that it runs with no item selected, the case where
    // it must fall back to the system style.
    Form3->ComboBox1Change(chooser);
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
}

TEST_F(TGalleryTest, F5GivesTheFocusToTheChooserFromAnyControl) {
    Form3->Show();
    Driver.ProcessMessages();
    // Both elements are cast to their common base so the braced list deduces one element type.
    for (TWinControl* from : {static_cast<TWinControl*>(Form3->Edit1), static_cast<TWinControl*>(Form3->CheckBox3)}) {
        from->SetFocus();
        ASSERT_TRUE(from->Focused());
        Driver.KeyPress(VK_F5);
        Driver.ProcessMessages();
        EXPECT_TRUE(Form3->ComboBox1->Focused()) << UTF8Encode(from->Name());
    }
    // The key is not swallowed: the control that had the focus still receives it.
    int f5Seen = 0;
    // Adding the comparison counts 1 for each F5 that reaches the edit; the form previews keys,
    // and this checks the edit still gets exactly one.
    Form3->Edit1->OnKeyDown = TKeyEvent([&](TObject*, Word& Key, TShiftState) { f5Seen += Key == VK_F5; });
    Form3->Edit1->SetFocus();
    Driver.KeyPress(VK_F5);
    Driver.ProcessMessages();
    EXPECT_EQ(f5Seen, 1);
    EXPECT_TRUE(Form3->ComboBox1->Focused());
    // The handler captures the local counter by reference, so it is removed before that counter
    // goes out of scope.
    Form3->Edit1->OnKeyDown = TKeyEvent();

    // Other keys leave the focus where it is.
    Form3->Edit1->SetFocus();
    // F6 is a control case showing that only F5 moves the focus.
    Driver.KeyPress(VK_F6);
    Driver.ProcessMessages();
    EXPECT_TRUE(Form3->Edit1->Focused());
}

TEST_F(TGalleryTest, TimerWritesTheProbeIntoTheEdit) {
    Form3->Show();
    Driver.ProcessMessages();
    // Point (600, 20) of the client lies inside the 33-pixel strip along the top, where the probe
    // should report the strip's class.
    const TPoint strip = Form3->ClientToScreen(TPoint{600, 20});
    Driver.MoveTo(strip.X, strip.Y);
    // Advancing by the timer's 300 ms interval causes one tick, which writes the probe result into
    // the edit.
    Driver.AdvanceTime(300);
    Driver.ProcessMessages();
    EXPECT_EQ(Form3->Edit1->Text(), u"TPanel");
    // The form sits at 0,0 with a 782 × 575 client area, so this screen point is outside it, and
    // the probe reports "nil".
    Driver.MoveTo(1900, 1000);
    Driver.AdvanceTime(300);
    Driver.ProcessMessages();
    EXPECT_EQ(Form3->Edit1->Text(), u"nil");
}

TEST_F(TGalleryTest, StandardControlsStandOnTheirPages) {
    TPageControl* pages = Form3->PageControl1;
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->Align(), alClient);
    EXPECT_EQ(pages->BoundsRect(), Bounds(10, 49, 762, 516));
    EXPECT_EQ(pages->ActivePage(), Form3->TabSheet1);
    struct Sheet {
        TTabSheet* Page;
        const char16_t* Caption;
        int ImageIndex;
    };
    // The table lists the expected pages in index order, so Pages(i) must match entry i; the first
    // page has no image.
    const Sheet sheets[] = {{Form3->TabSheet1, u"Labels/Buttons", -1},
                            {Form3->TabSheet2, u"Edits/Lists/Combos", 1},
                            {Form3->TabSheet3, u"HTML Controls", 2},
                            {Form3->TabSheet5, u"RTF Controls", 4},
                            {Form3->TabSheet6, u"Text Controls", 5}};
    ASSERT_EQ(pages->PageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(pages->Pages(i), sheets[i].Page) << i;
        EXPECT_EQ(sheets[i].Page->Caption(), sheets[i].Caption);
        EXPECT_EQ(sheets[i].Page->ImageIndex(), sheets[i].ImageIndex);
    }
    struct Placed {
        TControl* Control;
        TTabSheet* Page;
        TRect Bounds;
    };
    // Each rectangle is relative to the page that is the control's parent, as left, top, width and
    // height.
    const Placed placed[] = {{Form3->SpeedButton1, Form3->TabSheet1, Bounds(32, 397, 104, 32)},
                             {Form3->ScrollBar1, Form3->TabSheet1, Bounds(476, 423, 201, 17)},
                             {Form3->ProgressBar1, Form3->TabSheet1, Bounds(476, 70, 201, 17)},
                             {Form3->HeaderControl1, Form3->TabSheet1, Bounds(288, 0, 304, 33)},
                             {Form3->ListBox1, Form3->TabSheet2, Bounds(16, 360, 99, 81)},
                             {Form3->ComboBox2, Form3->TabSheet2, Bounds(320, 456, 177, 21)}};
    for (const Placed& p : placed) {
        ASSERT_NE(p.Control, nullptr);
        EXPECT_EQ(p.Control->Parent(), p.Page) << UTF8Encode(p.Control->Name());
        EXPECT_EQ(p.Control->BoundsRect(), p.Bounds) << UTF8Encode(p.Control->Name());
    }
    EXPECT_EQ(Form3->SpeedButton1->Caption(), u"VCL SpeedButton");
    EXPECT_EQ(Form3->ProgressBar1->Position(), 30);
    EXPECT_EQ(Form3->HeaderControl1->Align(), alNone);
    THeaderSections* sections = Form3->HeaderControl1->Sections();
    ASSERT_EQ(sections->Count(), 2);
    EXPECT_EQ(sections->Items(0)->Text(), u"VCL Header Section1");
    EXPECT_EQ(sections->Items(0)->Width(), 120);
    EXPECT_EQ(sections->Items(1)->Text(), u"Section 2");
    EXPECT_EQ(sections->Items(1)->Width(), 100);
    EXPECT_EQ(sections->Items(1)->ImageIndex(), -1);
    EXPECT_EQ(Form3->ListBox1->Items()->Count(), 3);
    EXPECT_EQ(Form3->ListBox1->Items()->Strings(0), u"VCL ListBox");
    // Three rows of 13 pixels make 39 pixels of items in an 81-pixel list, which leaves the empty
    // band that the pixel test samples below them.
    EXPECT_EQ(Form3->ListBox1->ItemHeight(), 13);
    EXPECT_EQ(Form3->ComboBox2->Items()->Count(), 3);
    EXPECT_EQ(Form3->ComboBox2->Text(), u"VCL ComboBox");
}

TEST_F(TGalleryTest, StyleElementSwitchesColourThePageControlsButNotTheFrameOrTheStrip) {
    Form3->Show();
    Driver.ProcessMessages();
    // These are the page controls whose style elements the switches change; each check below runs
    // over all of them.
    const std::vector<TControl*> pageControls{Form3->SpeedButton1, Form3->ScrollBar1, Form3->ProgressBar1,
                                              Form3->HeaderControl1, Form3->ListBox1, Form3->ComboBox2};
    std::vector<TControl*> untouched{Form3->Panel3, Form3->ComboBox1, Form3->Edit1, Form3->CheckBox2,
                                     Form3->CheckBox3, Form3->CheckBox4, Form3->PageControl1};
    // The untouched set also holds every page, and their colours are captured before any click so
    // each step can be compared with the start.
    for (int i = 0; i < Form3->PageControl1->PageCount(); ++i) untouched.push_back(Form3->PageControl1->Pages(i));
    std::vector<TColor> untouchedColors;
    for (TControl* c : untouched) untouchedColors.push_back(c->Color());
    // The click lands six pixels from the switch's left edge, at half its height.
    auto click = [&](TCheckBox* b) {
        Driver.Click(b->Handle(), 6, b->Height() / 2);
        Driver.ProcessMessages();
    };
    // Every untouched control must keep the full element set, the window-text font colour and its
    // original colour; the prefix says which step failed.
    auto expectUntouched = [&](const char* when) {
        for (std::size_t i = 0; i < untouched.size(); ++i) {
            TControl* c = untouched[i];
            EXPECT_EQ(c->StyleElements(), (TStyleElements{seFont, seClient, seBorder})) << when << UTF8Encode(c->Name());
            EXPECT_EQ(c->Font()->Color(), clWindowText) << when << UTF8Encode(c->Name());
            EXPECT_EQ(c->Color(), untouchedColors[i]) << when << UTF8Encode(c->Name());
        }
    };

    click(Form3->CheckBox2); // seFont off
    ASSERT_FALSE(Form3->CheckBox2->Checked());
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seClient, seBorder})) << UTF8Encode(c->Name());
        // With seFont off, a page control's font turns red while its colour stays something other
        // than green.
        EXPECT_EQ(c->Font()->Color(), clRed) << UTF8Encode(c->Name());
        EXPECT_NE(c->Color(), clGreen) << UTF8Encode(c->Name());
    }
    expectUntouched("seFont off: ");

    click(Form3->CheckBox2); // seFont back on
    click(Form3->CheckBox3); // seClient off
    ASSERT_FALSE(Form3->CheckBox3->Checked());
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seFont, seBorder})) << UTF8Encode(c->Name());
        // After seFont is turned back on the font is back to the window-text colour, and with
        // seClient off the colour is green.
        EXPECT_EQ(c->Font()->Color(), clWindowText) << UTF8Encode(c->Name());
        EXPECT_EQ(c->Color(), clGreen) << UTF8Encode(c->Name());
    }
    expectUntouched("seClient off: ");

    // Checking seClient again leaves the green in place.
    click(Form3->CheckBox3);
    // The preceding click re-enabled seClient, and the green remains; seBorder off now leaves only
    // font and client in the set.
    click(Form3->CheckBox4); // seBorder off
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seFont, seClient})) << UTF8Encode(c->Name());
        EXPECT_EQ(c->Color(), clGreen) << UTF8Encode(c->Name());
    }
    expectUntouched("seClient on again: ");
    // The form itself keeps its streamed colour throughout.
    EXPECT_EQ(Form3->Color(), clBtnFace);
}

// On screen under the start style: seClient off shows a page's list box green and leaves the
// page in the style's face; seClient on again keeps the green.
TEST_F(TGalleryTest, ClientSwitchTurnsThePageControlsGreenOnScreen) {
    Form3->Show();
    // The second page is made active before messages are processed, so it is painted in the first
    // pass.
    Form3->PageControl1->SetActivePage(Form3->TabSheet2);
    Driver.ProcessMessages();
    auto pixel = [&](TWinControl* c, int X, int Y) {
        char b[8];
        // The 8-byte buffer holds six hex digits and a terminator; snprintf truncates rather than
        // overflows if the value is wider.
        std::snprintf(b, sizeof b, "%06x", unsigned(Backend.Pixel(c->Handle(), X, Y)));
        return std::string(b);
    };
    // Below the list's three items, and a place on the page that no control covers.
    auto list = [&] { return pixel(Form3->ListBox1, 50, 60); };
    // Point (700, 470) on the second page lies to the right of ComboBox2, which ends at x = 497,
    // so it shows the page's own background.
    auto page = [&] { return pixel(Form3->TabSheet2, 700, 470); };
    const std::string styledList = list();
    EXPECT_NE(styledList, "008000");
    // This is the value the face table in the style test gives for "Sapphire Kamri", the start
    // style.
    EXPECT_EQ(page(), "dbe6f4");
    auto click = [&](TCheckBox* b) {
        Driver.Click(b->Handle(), 6, b->Height() / 2);
        Driver.ProcessMessages();
    };
    click(Form3->CheckBox3);
    EXPECT_EQ(list(), "008000");
    EXPECT_EQ(page(), "dbe6f4");
    // Turning seClient back on does not restore the list's styled colour.
    click(Form3->CheckBox3);
    EXPECT_EQ(list(), "008000");
}

TEST_F(TGalleryTest, ProbeNamesTheWindowedControlUnderThePointer) {
    Form3->Show();
    Driver.ProcessMessages();
    TTabSheet* sheet = Form3->TabSheet1;
    // Control positions are relative to the page, so the point is converted through the sheet,
    // four pixels inside the control's top-left corner.
    auto onSheet = [&](TControl* c) { return sheet->ClientToScreen(TPoint{c->Left() + 4, c->Top() + 4}); };
    struct Case {
        const char* Where;
        TPoint At;
        String Expected;
    };
    const Case cases[] = {
        {"empty area of a tab sheet", sheet->ClientToScreen(kEmptyOnSheet1), u"TTabSheet"},
        {"graphic control on a tab sheet", onSheet(Form3->SpeedButton1), u"TTabSheet"},
        {"windowed control on a tab sheet", onSheet(Form3->ProgressBar1), u"TProgressBar"},
        {"scroll bar", onSheet(Form3->ScrollBar1), u"TScrollBar"},
        {"header control", onSheet(Form3->HeaderControl1), u"THeaderControl"},
        {"strip", Form3->ClientToScreen(TPoint{600, 20}), u"TPanel"},
        {"probe edit", Form3->Edit1->ClientToScreen(TPoint{4, 4}), u"TEdit"},
        {"desktop", TPoint{1900, 1000}, u"nil"},
    };
    for (const Case& c : cases) {
        Driver.MoveTo(c.At.X, c.At.Y);
        Driver.ProcessMessages();
        // Both sides are compared as UTF-8 so a failure prints readable text.
        EXPECT_EQ(UTF8Encode(Form3->ProbeText()), UTF8Encode(c.Expected)) << c.Where;
    }
}

// Each style chosen in the chooser fills the empty area of a page with the style's face colour
// (the palette's face in the style file); the system style with the classic button face.
TEST_F(TGalleryTest, EachChosenStyleFillsThePageWithItsFace) {
    // The chooser must list exactly these names, since the count is asserted to match the map's
    // size; each entry is the expected page colour under that style.
    const std::map<std::string, std::uint32_t> faces = {
        {"Windows", 0xd4d0c8}, {"Amakrits", 0x33373d}, {"Amethyst Kamri", 0xe6dff0}, {"Aqua Graphite", 0x3c3f42},
        {"Aqua Light Slate", 0xdfe5ea}, {"Auric", 0x2b2924}, {"Carbon", 0x3a3a3a}, {"Charcoal Dark Slate", 0x2f353b},
        {"Cobalt XEMedia", 0x1c3160}, {"Cyan Dusk", 0x3b4a5a}, {"Cyan Night", 0x1b222b},
        {"Emerald Light Slate", 0xdde3e6}, {"Golden Graphite", 0x404040}, {"Iceberg Classico", 0xdcebf5},
        {"Lavender Classico", 0xe6e1f2}, {"Ruby Graphite", 0x3e3e40}, {"Sapphire Kamri", 0xdbe6f4},
        {"Slate Classico", 0xc9ced3}, {"Smokey Quartz Kamri", 0x4a423c},
    };
    Form3->Show();
    Driver.ProcessMessages();
    TComboBox* chooser = Form3->ComboBox1;
    ASSERT_EQ(chooser->Items()->Count(), int(faces.size()));
    chooser->SetFocus();
    // The first name is shown but not applied at start; Down then Home applies it through the
    // change handler like every other name after it.
    Driver.KeyPress(VK_DOWN);
    // Down followed by Home runs the change handler for index 0, so "Windows" is applied through
    // the same path as the names after it.
    Driver.KeyPress(VK_HOME);
    Driver.ProcessMessages();
    for (int i = 0; i < chooser->Items()->Count(); ++i) {
        if (i > 0) {
            Driver.KeyPress(VK_DOWN);
            Driver.ProcessMessages();
        }
        const std::string name = UTF8Encode(chooser->Items()->Strings(i));
        SCOPED_TRACE(name);
        ASSERT_EQ(chooser->ItemIndex(), i);
        // The item index and the active style name must both match before the pixel is compared.
        ASSERT_EQ(UTF8Encode(TStyleManager::ActiveStyle()->Name()), name);
        auto face = faces.find(name);
        ASSERT_NE(face, faces.end());
        char got[8], want[8];
        // The first page is active by default, and kEmptyOnSheet1 lies on no control, so the pixel
        // shows the page's face colour.
        std::snprintf(got, sizeof got, "%06x", unsigned(Backend.Pixel(Form3->TabSheet1->Handle(), kEmptyOnSheet1.X, kEmptyOnSheet1.Y)));
        std::snprintf(want, sizeof want, "%06x", unsigned(face->second));
        EXPECT_STREQ(got, want);
    }
}

} // namespace

// What the user sees after each switch and each style change is what a full repaint of the
// window shows: no control keeps pixels of the look before.
TEST_F(TGalleryTest, SwitchesAndStyleChangesLeaveNoStalePixels) {
    Form3->Show();
    Driver.ProcessMessages();
    RECT cr{};
    // The client size sets the snapshot bounds, and its width is used to turn a pixel index back
    // into coordinates.
    GetClientRect(Form3->Handle(), &cr);
    auto snapshot = [&] {
        std::vector<std::uint32_t> v;
        // Pixels are stored row by row, so index = y × width + x.
        for (int y = 0; y < cr.Bottom; y += 1)
            for (int x = 0; x < cr.Right; x += 1) v.push_back(Backend.Pixel(Form3->Handle(), x, y));
        return v;
    };
    auto expectFresh = [&](const std::string& Step) {
        Driver.ProcessMessages();
        std::vector<std::uint32_t> shown = snapshot();
        // These flags invalidate, erase and redraw the window, its frame and every child
        // synchronously, giving the full-repaint reference image.
        RedrawWindow(Form3->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Driver.ProcessMessages();
        std::vector<std::uint32_t> fresh = snapshot();
        std::size_t stale = 0, first = shown.size();
        // first starts at size(), meaning no difference was found; the post-increment test records
        // only the first differing index.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != fresh[i] && stale++ == 0) first = i;
        // The first stale index is split back into x and y; for instance, with a width of 782,
        // index 1600 gives x = 36 and y = 2.
        EXPECT_EQ(stale, 0u) << Step << ": first at " << first % std::size_t(cr.Right) << "," << first / std::size_t(cr.Right);
    };
    auto click = [&](TCheckBox* b) {
        Driver.Click(b->Handle(), 6, b->Height() / 2);
        Driver.ProcessMessages();
    };
    // On both pages, each switch is turned off and back on, with a freshness check after every
    // click.
    for (TTabSheet* page : {Form3->TabSheet1, Form3->TabSheet2}) {
        Form3->PageControl1->SetActivePage(page);
        const std::string on = UTF8Encode(page->Name());
        expectFresh(on);
        for (TCheckBox* box : {Form3->CheckBox2, Form3->CheckBox3, Form3->CheckBox4}) {
            click(box);
            expectFresh(on + " " + UTF8Encode(box->Caption()) + " off");
            click(box);
            expectFresh(on + " " + UTF8Encode(box->Caption()) + " on");
        }
    }
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico", u"Windows"}) {
        // IndexOf gives −1 for a missing name, and the handler then falls back to the system
        // style; "Windows" comes last and returns the window to the system style.
        Form3->ComboBox1->SetItemIndex(Form3->ComboBox1->Items()->IndexOf(style));
        Form3->ComboBox1Change(Form3->ComboBox1);
        expectFresh(UTF8Encode(style));
    }
}
