// Panels lay their children out inside bevels and border; timers tick on the message loop;
// the progress bar keeps its position in range with or without a window.

#include "test_controls_util.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

using namespace ctltest;

namespace {

class TExtCtrlsTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm();
    }
};

TEST_F(TExtCtrlsTest, PanelClientAreaShrinksByBevelsAndBorder) {
    auto* panel = Make<TPanel>(Form, "Panel1", 10, 10, 200, 100);
    auto* child = Make<TTestPanel>(panel, "Child", 0, 0, 10, 10);
    child->SetAlign(alClient);
    // Default: one raised outer bevel, one pixel wide.
    EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 199, 99));
    struct Case {
        TBevelCut Inner, Outer;
        int BevelWidth, BorderWidth, Inset;
    } cases[] = {{bvNone, bvNone, 1, 0, 0}, {bvLowered, bvRaised, 2, 0, 4}, {bvNone, bvRaised, 3, 5, 8}, {bvSpace, bvNone, 2, 1, 3}};
    for (auto& k : cases) {
        panel->SetBevelInner(k.Inner);
        panel->SetBevelOuter(k.Outer);
        panel->SetBevelWidth(k.BevelWidth);
        panel->SetBorderWidthProp(k.BorderWidth);
        EXPECT_EQ(child->BoundsRect(), TRect(k.Inset, k.Inset, 200 - k.Inset, 100 - k.Inset))
            << k.Inner << " " << k.Outer << " " << k.BevelWidth << " " << k.BorderWidth;
    }
    panel->SetBevelWidth(0); // never below one
    EXPECT_EQ(panel->BevelWidth(), 1);
}

TEST_F(TExtCtrlsTest, TimerTicksOnlyWhileEnabled) {
    auto* timer = new TTimer(Form);
    int ticks = 0;
    timer->OnTimer = TNotifyEvent([&](TObject* s) {
        EXPECT_EQ(s, timer);
        ++ticks;
    });
    timer->SetInterval(100);
    Driver.AdvanceTime(350);
    EXPECT_EQ(ticks, 3);
    timer->SetEnabled(false);
    Driver.AdvanceTime(500);
    EXPECT_EQ(ticks, 3);
    // Re-enabling starts a full interval afresh.
    timer->SetEnabled(true);
    Driver.AdvanceTime(99);
    EXPECT_EQ(ticks, 3);
    Driver.AdvanceTime(1);
    EXPECT_EQ(ticks, 4);
    timer->SetInterval(0); // zero interval: stopped
    Driver.AdvanceTime(1000);
    EXPECT_EQ(ticks, 4);
    delete timer;
    Driver.AdvanceTime(1000); // nothing left behind
}

TEST_F(TExtCtrlsTest, ProgressBarPositionStaysInRange) {
    auto* pb = Make<TProgressBar>(Form, "Progress1", 10, 10, 200, 18);
    // Without a window and with one, the same answers.
    for (bool withWindow : {false, true}) {
        if (withWindow) pb->HandleNeeded();
        pb->SetMin(0);
        pb->SetMax(50);
        pb->SetPosition(80);
        EXPECT_EQ(pb->Position(), 50) << withWindow;
        pb->SetPosition(-5);
        EXPECT_EQ(pb->Position(), 0) << withWindow;
        pb->SetStep(20);
        pb->StepIt();
        pb->StepIt();
        EXPECT_EQ(pb->Position(), 40) << withWindow;
        pb->StepIt(); // wraps past the end
        EXPECT_EQ(pb->Position(), 10) << withWindow;
        pb->SetMax(5); // the position follows a shrinking range
        EXPECT_EQ(pb->Position(), 5) << withWindow;
        pb->SetMax(100);
    }
    pb->SetPosition(30);
    pb->SetOrientation(pbVertical); // a new window keeps the settings
    EXPECT_EQ(pb->Position(), 30);
    EXPECT_TRUE(GetWindowLong(pb->Handle(), GWL_STYLE) & PBS_VERTICAL);
    pb->SetState(pbsError);
    EXPECT_EQ(SendMessage(pb->Handle(), PBM_GETSTATE, 0, 0), LRESULT(PBST_ERROR));
}

} // namespace

#include "vcl/ScrollBox.h"

namespace {

TEST_F(TExtCtrlsTest, ScrollBoxRangeFollowsChildrenAndScrollsThem) {
    Form->Show();
    auto* box = Make<TScrollBox>(Form, "Box", 10, 10, 200, 120);
    auto* child = Make<TTestPanel>(box, "Far", 10, 300, 50, 50);
    Driver.ProcessMessages();
    EXPECT_EQ(box->VertScrollBar()->Range(), 350);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(box->Handle(), SB_VERT, &si));
    EXPECT_EQ(si.nMax, 349);
    // The user clicks the bar's down arrow: one increment.
    RECT cr{};
    GetClientRect(box->Handle(), &cr);
    Driver.Click(box->Handle(), cr.Right + 4, cr.Bottom - 4);
    EXPECT_EQ(box->VertScrollBar()->Position(), 8);
    EXPECT_EQ(child->Top(), 292);
    // Far past the end stops at the last view; the range stays the unscrolled extent.
    box->VertScrollBar()->SetPosition(1000);
    int last = 350 - box->ClientHeight();
    EXPECT_EQ(box->VertScrollBar()->Position(), last);
    EXPECT_EQ(child->Top(), 300 - last);
    EXPECT_EQ(box->VertScrollBar()->Range(), 350);
    // Scrolling a control into view.
    box->VertScrollBar()->SetPosition(0);
    box->ScrollInView(child);
    EXPECT_GE(child->Top(), 0);
    EXPECT_LE(child->Top() + child->Height(), box->ClientHeight());
}

} // namespace
