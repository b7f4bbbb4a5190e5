// Page controls switched the way a user switches them: by clicking tabs and with Ctrl+Tab.

#include "test_controls_util.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "win/CommCtrl.h"

using namespace ctltest;

namespace {

// Builds a shown form with a page control holding three sheets, First, Second and Third, in
// insertion order. The sheets are owned by the form and parented through SetPageControl. Events
// records changes, and Allow decides whether OnChanging permits them.
class TPageControlTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* Sheet[3]{};
    std::vector<std::string> Events;
    bool Allow = true;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm();
        Pages = Make<TPageControl>(Form, "Pages", 10, 10, 300, 200);
        const char* names[] = {"First", "Second", "Third"};
        for (int i = 0; i < 3; ++i) {
            Sheet[i] = new TTabSheet(Form);
            Sheet[i]->SetName(Str(names[i]));
            Sheet[i]->SetCaption(Str(names[i]));
            Sheet[i]->SetPageControl(Pages);
        }
        // Runs before the switch, so the active page is still the old one. Setting allow from
        // Allow lets a test veto the change.
        Pages->OnChanging = TTabChangingEvent([this](TObject*, bool& allow) {
            Events.push_back("changing:" + UTF8Encode(Pages->ActivePage()->Name()));
            allow = Allow;
        });
        // Runs after the switch and reports the new active page.
        Pages->OnChange = TNotifyEvent(
            [this](TObject*) { Events.push_back("change:" + UTF8Encode(Pages->ActivePage()->Name())); });
        Form->Show();
        Driver.ProcessMessages();
    }
    // Clicks the centre of a tab's rectangle as the tab window reports it. tabIndex is a
    // visible-tab index and not a page index.
    void ClickTab(int tabIndex) {
        RECT r{};
        ASSERT_TRUE(SendMessage(Pages->Handle(), TCM_GETITEMRECT, WPARAM(tabIndex), reinterpret_cast<LPARAM>(&r)));
        // Advances the driver's clock 1000 before the click, spacing it in time from any earlier
        // input.
        Driver.AdvanceTime(1000);
        Driver.Click(Pages->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

// First is active after setup and only the active sheet is visible.
TEST_F(TPageControlTest, ClickingTabsAsksThenChanges) {
    EXPECT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->ActivePage(), Sheet[0]); // the first page inserted
    EXPECT_TRUE(Sheet[0]->Visible());
    EXPECT_FALSE(Sheet[1]->Visible());
    ClickTab(2);
    EXPECT_EQ(Pages->ActivePage(), Sheet[2]);
    EXPECT_EQ(Pages->ActivePageIndex(), 2);
    EXPECT_TRUE(Sheet[2]->Visible());
    EXPECT_FALSE(Sheet[0]->Visible());
    // A successful click produces changing with the old page, then change with the new page.
    EXPECT_EQ(Events, (std::vector<std::string>{"changing:First", "change:Third"}));
    // The page fills the display area below the tabs.
    EXPECT_GT(Sheet[2]->Top(), 15);
    EXPECT_LT(Sheet[2]->Width(), Pages->Width());
    // A veto keeps the page and the tab.
    Events.clear();
    Allow = false;
    ClickTab(0);
    EXPECT_EQ(Pages->ActivePage(), Sheet[2]);
    // The veto must also leave the tab window's current selection at 2, not only ActivePage.
    EXPECT_EQ(SendMessage(Pages->Handle(), TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Events, std::vector<std::string>{"changing:Third"});
}

// A check box on the first page takes the focus, so Ctrl+Tab is pressed from inside the page
// control.
TEST_F(TPageControlTest, CtrlTabTurnsPagesSkippingHiddenTabs) {
    auto* check = Make<TCheckBox>(Sheet[0], "Check", 10, 10, 100, 20);
    check->SetFocus();
    Driver.ProcessMessages();
    // Hiding Second's tab leaves two tabs. Second gets tab index -1, and Third moves to tab index
    // 1.
    Sheet[1]->SetTabVisible(false);
    EXPECT_EQ(SendMessage(Pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Sheet[1]->TabIndex(), -1);
    // From First the next visible page is Third, because hidden Second is skipped. The next press
    // wraps to First, and Ctrl+Shift+Tab goes back to Third.
    Driver.KeyPress(VK_TAB, dsCtrl);
    EXPECT_EQ(Pages->ActivePage(), Sheet[2]);
    EXPECT_EQ(Pages->TabIndex(), 1);
    Driver.KeyPress(VK_TAB, dsCtrl);
    EXPECT_EQ(Pages->ActivePage(), Sheet[0]);
    Driver.KeyPress(VK_TAB, dsCtrl | dsShift);
    EXPECT_EQ(Pages->ActivePage(), Sheet[2]);
    // Each of the three switches logs one changing/change pair.
    EXPECT_EQ(Events, (std::vector<std::string>{"changing:First", "change:Third", "changing:Third", "change:First",
                                                "changing:First", "change:Third"}));
}

TEST_F(TPageControlTest, RemovingAndReorderingPages) {
    // Moving Third to page index 0 also reorders the tabs in the tab window, as TCM_GETITEM on tab
    // 0 shows.
    Sheet[2]->SetPageIndex(0);
    EXPECT_EQ(Pages->Pages(0), Sheet[2]);
    // Only the text is requested, into a 16-character buffer that is reused for the second query.
    TCITEMW it{TCIF_TEXT, 0, 0, nullptr, 0, 0, 0};
    Char buf[16]{};
    it.pszText = buf;
    it.cchTextMax = 16;
    SendMessage(Pages->Handle(), TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(String(buf), u"Third");
    Sheet[0]->SetCaption(u"Renamed");
    // First is now at tab 1, and the tab window shows its new caption.
    SendMessage(Pages->Handle(), TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(String(buf), u"Renamed");
    // Freeing the active page activates a neighbour; nothing dangles.
    delete Sheet[0];
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_NE(Pages->ActivePage(), nullptr);
    EXPECT_EQ(SendMessage(Pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
}

} // namespace

namespace {

// Builds a top-aligned header with three 80-pixel sections, Name, Size and Date, at 0-80, 80-160
// and 160-240. Events collects clicks, resizes and only the begin and end of tracking, because
// moves during a drag are skipped.
class THeaderControlTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    THeaderControl* Hdr = nullptr;
    std::vector<std::string> Events;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm();
        Hdr = Make<THeaderControl>(Form, "Header", 0, 0, 300, 20);
        const char16_t* names[] = {u"Name", u"Size", u"Date"};
        for (auto* n : names) {
            THeaderSection* s = Hdr->Sections()->Add();
            s->SetText(n);
            s->SetWidth(80);
        }
        auto name = [](THeaderSection* s) { return UTF8Encode(s->Text()); };
        Hdr->OnSectionClick = TSectionNotifyEvent([this, name](THeaderControl*, THeaderSection* s) {
            Events.push_back("click:" + name(s));
        });
        Hdr->OnSectionResize = TSectionNotifyEvent([this, name](THeaderControl*, THeaderSection* s) {
            Events.push_back("resize:" + name(s) + "=" + std::to_string(s->Width()));
        });
        Hdr->OnSectionTrack = TSectionTrackEvent([this](THeaderControl*, THeaderSection*, int w, TSectionTrackState st) {
            if (st != tsTrackMove) Events.push_back((st == tsTrackBegin ? "begin:" : "end:") + std::to_string(w));
        });
        Form->Show();
        Driver.ProcessMessages();
    }
};

// Dragging the Name/Size divider from 80 to 150 would make Name 150 wide, but MaxWidth stops it at
// 100, so Size starts at 100.
TEST_F(THeaderControlTest, DividerDragRespectsMinAndMaxWidth) {
    EXPECT_EQ(Hdr->Align(), alTop);
    Hdr->Sections()->Items(0)->SetMaxWidth(100);
    Driver.Drag(Hdr->Handle(), TPoint(80, 10), TPoint(150, 10), 3);
    EXPECT_EQ(Hdr->Sections()->Items(0)->Width(), 100);
    EXPECT_EQ(Hdr->Sections()->Items(1)->Left(), 100);
    RECT r{};
    SendMessage(Hdr->Handle(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Left, 100); // the window agrees
    // Tracking reports the start width 80 and the clamped end width 100, followed by one resize.
    EXPECT_EQ(Events, (std::vector<std::string>{"begin:80", "end:100", "resize:Name=100"}));
    Events.clear();
    Hdr->Sections()->Items(1)->SetMinWidth(30);
    Driver.AdvanceTime(1000);
    // Size now spans 100-180. Dragging its right divider from 180 to 100 would leave it 0 wide;
    // MinWidth keeps 30.
    Driver.Drag(Hdr->Handle(), TPoint(180, 10), TPoint(100, 10), 3);
    EXPECT_EQ(Hdr->Sections()->Items(1)->Width(), 30);
}

TEST_F(THeaderControlTest, ClicksAndDragReorder) {
    // x=120 falls in Size; x=200 falls in Date, which no longer allows clicks, so only one click
    // is logged.
    Driver.Click(Hdr->Handle(), 120, 10);
    Hdr->Sections()->Items(2)->SetAllowClick(false);
    Driver.AdvanceTime(1000);
    Driver.Click(Hdr->Handle(), 200, 10);
    EXPECT_EQ(Events, std::vector<std::string>{"click:Size"});
    // Without DragReorder a drag moves nothing; with it the sections follow the drop.
    Driver.AdvanceTime(1000);
    // A drag from Name (x=20) to Date (x=230) while DragReorder is off leaves the order unchanged.
    Driver.Drag(Hdr->Handle(), TPoint(20, 10), TPoint(230, 10), 4);
    EXPECT_EQ(Hdr->Sections()->Items(0)->Text(), u"Name");
    Hdr->SetDragReorder(true);
    std::vector<std::string> drags;
    Hdr->OnSectionDrag = TSectionDragEvent([&](TObject*, THeaderSection* from, THeaderSection* to, bool& allow) {
        drags.push_back(UTF8Encode(from->Text()) + ">" + UTF8Encode(to->Text()));
        allow = true;
    });
    Driver.AdvanceTime(1000);
    // With DragReorder on, the same drag asks OnSectionDrag once with Name and Date. Since it
    // allows the move, Name becomes the last section and Size the first.
    Driver.Drag(Hdr->Handle(), TPoint(20, 10), TPoint(230, 10), 4);
    EXPECT_EQ(drags, std::vector<std::string>{"Name>Date"});
    EXPECT_EQ(Hdr->Sections()->Items(2)->Text(), u"Name");
    EXPECT_EQ(Hdr->Sections()->Items(0)->Text(), u"Size");
    int order[3]{};
    SendMessage(Hdr->Handle(), HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    EXPECT_EQ(order[0], 0); // the window was rebuilt in the sections' order
}

} // namespace
