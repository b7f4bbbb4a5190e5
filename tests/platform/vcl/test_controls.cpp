/*
 * Tests the control layer on a simulated windowing backend, through the shared TControlsTest
 * fixture. The tests build forms with NewForm and controls with Make. Showing a form creates the
 * windows; Driver feeds mouse, keyboard and time to them, and Backend reads back pixels and
 * cursors. The areas covered are layout (alignment, constraints, anchors, auto size, coordinates),
 * window handles, messages and painting, mouse tracking and capture, focus and keys, property
 * inheritance, and building on a registered system window class. Table-driven tests build and free
 * a new form for each case.
 */
#include "test_controls_util.h"

using namespace ctltest;

IMPLEMENT_CLASS(TTestPanel)
IMPLEMENT_CLASS(TTestGraphic)
PUBLISHED(TTestButton) {
    b.property(u"Caption", &TControl::Caption, &TControl::SetCaption);
    // Publishes Caption and TabStop for TTestButton; TabStop is given a default value of true.
    b.property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).defaultValue(true);
}

namespace {

using TControlsLayout = TControlsTest;

// One aligned child of a case: its bounds before alignment, the bounds expected after, and whether
// it is aligned with margins.
struct TAlignChild {
    TAlign Align;
    TRect Bounds;       // before alignment
    TRect Expected;     // after
    bool WithMargins = false;
};

struct TAlignCase {
    const char* Name;
    std::vector<TAlignChild> Children;
    // Border width of the 200x100 panel; it shrinks the area the children are aligned in.
    int BorderWidth = 0;
};

// Worked example for "all five" in the 200x100 panel: top takes y 0-20 and bottom y 70-100. Left
// and right then split the remaining band y 20-70 at x 0-40 and 150-200, and client gets what is
// left: 40,20,110,50. Creation order is reversed on purpose, so the layout cannot depend on it. In
// the margins case the expected values imply 3 pixels on each side: 3+20+3 fills y 0-26, the plain
// top child takes y 26-36, and the client gets y 39-97.
TEST_F(TControlsLayout, AlignPlacesChildrenInOrder) {
    const TAlignCase cases[] = {
        {"top", {{alTop, Bounds(5, 40, 10, 20), Bounds(0, 0, 200, 20)}}},
        {"bottom", {{alBottom, Bounds(5, 5, 10, 30), Bounds(0, 70, 200, 30)}}},
        {"left", {{alLeft, Bounds(5, 5, 40, 10), Bounds(0, 0, 40, 100)}}},
        {"right", {{alRight, Bounds(5, 5, 50, 10), Bounds(150, 0, 50, 100)}}},
        {"client", {{alClient, Bounds(5, 5, 10, 10), Bounds(0, 0, 200, 100)}}},
        {"all five",
         {{alClient, Bounds(0, 0, 1, 1), Bounds(40, 20, 110, 50)},
          {alRight, Bounds(0, 0, 50, 1), Bounds(150, 20, 50, 50)},
          {alLeft, Bounds(0, 0, 40, 1), Bounds(0, 20, 40, 50)},
          {alBottom, Bounds(0, 0, 1, 30), Bounds(0, 70, 200, 30)},
          {alTop, Bounds(0, 0, 1, 20), Bounds(0, 0, 200, 20)}}},
        // Two of one alignment keep their order by position, not by creation.
        {"top order by position",
         {{alTop, Bounds(0, 50, 1, 10), Bounds(0, 20, 200, 10)}, {alTop, Bounds(0, 10, 1, 20), Bounds(0, 0, 200, 20)}}},
        {"bottom order by position",
         {{alBottom, Bounds(0, 10, 1, 10), Bounds(0, 80, 200, 10)}, {alBottom, Bounds(0, 60, 1, 10), Bounds(0, 90, 200, 10)}}},
        {"margins",
         {{alTop, Bounds(0, 0, 1, 20), Bounds(3, 3, 194, 20), true},
          {alTop, Bounds(0, 30, 1, 10), Bounds(0, 26, 200, 10)},
          {alClient, Bounds(0, 0, 1, 1), Bounds(3, 39, 194, 58), true}}},
        {"border width", {{alClient, Bounds(0, 0, 1, 1), Bounds(5, 5, 190, 90)}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = NewForm();
        auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
        panel->SetBorderWidth(c.BorderWidth);
        std::vector<TTestGraphic*> kids;
        // Alignment is held until every child has its final bounds and alignment. EnableAlign then
        // places all of them in one pass, and ties within one alignment are broken by the bounds
        // listed in the case.
        panel->DisableAlign();
        for (std::size_t i = 0; i < c.Children.size(); ++i) {
            auto* g = Make<TTestGraphic>(panel, ("G" + std::to_string(i)).c_str(), 0, 0, 1, 1);
            g->SetBoundsRect(c.Children[i].Bounds);
            g->SetAlignWithMargins(c.Children[i].WithMargins);
            g->SetAlign(c.Children[i].Align);
            kids.push_back(g);
        }
        panel->EnableAlign();
        for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(kids[i]->BoundsRect(), c.Children[i].Expected) << i;
        // The same placement holds once the windows exist.
        form->Show();
        // After the windows exist a second, explicit realign must give the same rectangles as the
        // pass without windows.
        panel->Realign();
        for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(kids[i]->BoundsRect(), c.Children[i].Expected) << i;
        // The form and its controls are freed for each case, and Owned is emptied with them, so
        // the next case starts from a fresh form.
        delete form;
        Owned.clear();
    }
}

TEST_F(TControlsLayout, ConstraintsLimitSizeAndAlignedNeighboursTakeTheRest) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
    auto* left = Make<TTestGraphic>(panel, "Left", 0, 0, 10, 10);
    // Width is clamped on each set: 80 with MaxWidth 30 becomes 30, and later 5 with MinWidth 20
    // becomes 20.
    left->Constraints()->SetMaxWidth(30);
    left->SetWidth(80);
    EXPECT_EQ(left->Width(), 30);
    left->Constraints()->SetMinWidth(20);
    left->SetWidth(5);
    EXPECT_EQ(left->Width(), 20);
    left->SetAlign(alLeft);
    auto* client = Make<TTestGraphic>(panel, "Client", 0, 0, 10, 10);
    client->Constraints()->SetMaxHeight(60);
    client->SetAlign(alClient);
    // The left child keeps its clamped width of 20. The client fills the other 180 pixels across
    // but stops at its MaxHeight of 60.
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 0, 20, 100));
    EXPECT_EQ(client->BoundsRect(), Bounds(20, 0, 180, 60));
    // CanResize may refuse a size outright.
    client->SetAlign(alNone);
    // The handler refuses any width of 100 or more. So 150 is rejected and the width stays at its
    // aligned 180, while 50 is accepted.
    client->OnCanResize = TCanResizeEvent([](TObject*, int& w, int&, bool& ok) { ok = w < 100; });
    client->SetBounds(0, 0, 150, 10);
    EXPECT_EQ(client->Width(), 180);
    client->SetBounds(0, 0, 50, 10);
    EXPECT_EQ(client->Width(), 50);
}

// The child starts at 120,10,40,20 inside a 200x100 panel that grows by 100 across and 60 down.
TEST_F(TControlsLayout, AnchorsFollowTheParentSize) {
    struct TCase {
        const char* Name;
        TAnchors Anchors;
        TRect Expected; // after the parent grows from 200x100 to 300x160
    } cases[] = {
        {"left top", {akLeft, akTop}, Bounds(120, 10, 40, 20)},
        {"right top", {akRight, akTop}, Bounds(220, 10, 40, 20)},
        {"left right", {akLeft, akTop, akRight}, Bounds(120, 10, 140, 20)},
        {"bottom", {akLeft, akBottom}, Bounds(120, 70, 40, 20)},
        {"all four", {akLeft, akTop, akRight, akBottom}, Bounds(120, 10, 140, 80)},
        {"none: centre keeps its proportion", {}, Bounds(190, 22, 40, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = NewForm();
        auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
        auto* g = Make<TTestGraphic>(panel, "G", 120, 10, 40, 20);
        g->SetAnchors(c.Anchors);
        panel->SetBounds(0, 0, 300, 160);
        EXPECT_EQ(g->BoundsRect(), c.Expected);
        // Shrinking back restores the original placement.
        panel->SetBounds(0, 0, 200, 100);
        EXPECT_EQ(g->BoundsRect(), Bounds(120, 10, 40, 20));
        delete form;
        Owned.clear();
    }
}

TEST_F(TControlsLayout, AutoSizeWrapsVisibleChildren) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
    Make<TTestGraphic>(panel, "A", 10, 10, 50, 20);
    auto* b = Make<TTestGraphic>(panel, "B", 30, 40, 60, 10);
    auto* hidden = Make<TTestGraphic>(panel, "Hidden", 100, 100, 60, 60);
    hidden->SetVisible(false);
    // The panel grows to the right and bottom edges of its visible children, measured from its own
    // origin. A ends at 60,30 and B at 90,50, so the panel is 90x50; Hidden, which would reach
    // 160,160, is ignored.
    panel->SetAutoSize(true);
    EXPECT_EQ(panel->Width(), 90);
    EXPECT_EQ(panel->Height(), 50);
    // B now ends at 130,70, and the auto-sized panel follows it.
    b->SetBounds(30, 40, 100, 30);
    EXPECT_EQ(panel->Width(), 130);
    EXPECT_EQ(panel->Height(), 70);
    // Constraints still win over auto size.
    panel->Constraints()->SetMaxWidth(120);
    EXPECT_EQ(panel->Width(), 120);
}

TEST_F(TControlsLayout, ClientToScreenOverNestedWindows) {
    TForm* form = NewForm(100, 50, 400, 300);
    auto* outer = Make<TTestPanel>(form, "Outer", 10, 20, 200, 150);
    auto* inner = Make<TTestPanel>(outer, "Inner", 5, 7, 100, 80);
    auto* g = Make<TTestGraphic>(inner, "G", 3, 4, 20, 10);
    // Taken before any window exists, so the result comes from the control offsets alone; below it
    // must match the result with windows.
    TPoint before = g->ClientToScreen(TPoint(1, 1)); // no windows yet
    form->Show();
    POINT p{0, 0};
    ::ClientToScreen(form->Handle(), &p);
    EXPECT_EQ(form->ClientOrigin(), TPoint(p));
    // Offsets of form client, outer, inner and g add up: x 10+5+3+1 = 19 and y 20+7+4+1 = 32 above
    // the form's client origin.
    TPoint expected(p.X + 10 + 5 + 3 + 1, p.Y + 20 + 7 + 4 + 1);
    EXPECT_EQ(g->ClientToScreen(TPoint(1, 1)), expected);
    EXPECT_EQ(before, expected);
    POINT q{2, 3};
    ::ClientToScreen(inner->Handle(), &q);
    EXPECT_EQ(inner->ClientToScreen(TPoint(2, 3)), TPoint(q));
    EXPECT_EQ(inner->ScreenToClient(TPoint(q)), TPoint(2, 3));
    // The origin of g relative to the form is 10+5+3 = 18 and 20+7+4 = 31.
    EXPECT_EQ(g->ClientToParent(TPoint(0, 0), form), TPoint(18, 31));
}

// ---------------------------------------------------------------------------------------------
using TControlsWindows = TControlsTest;

// The window is created only when the form is shown. It then belongs to the form's window, maps
// back to the control, and follows Visible and Enabled.
TEST_F(TControlsWindows, HandlesFollowParentAndVisibility) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 100, 50);
    EXPECT_FALSE(panel->HandleAllocated());
    form->Show();
    ASSERT_TRUE(panel->HandleAllocated());
    EXPECT_EQ(FindControl(panel->Handle()), panel);
    EXPECT_EQ(GetParent(panel->Handle()), form->Handle());
    EXPECT_TRUE(IsWindowVisible(panel->Handle()));
    EXPECT_TRUE(panel->Showing());
    panel->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(panel->Handle()));
    EXPECT_FALSE(panel->Showing());
    panel->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(panel->Handle()));
    // A control without a parent window cannot make one.
    TTestPanel orphan(nullptr);
    // A control with no parent has no window to be placed in, so asking for a handle throws.
    EXPECT_THROW(orphan.HandleNeeded(), EInvalidOperation);
    // Taking the control out of its parent destroys its window.
    panel->SetParent(nullptr);
    EXPECT_FALSE(panel->HandleAllocated());
    delete panel;
}

TEST_F(TControlsWindows, TextLivesInTheWindowAndSurvivesRecreation) {
    TForm* form = NewForm();
    auto* outer = Make<TTestPanel>(form, "Outer", 10, 10, 200, 150);
    auto* inner = Make<TTestButton>(outer, "Inner", 5, 5, 80, 25);
    auto* g = Make<TTestGraphic>(outer, "G", 100, 5, 20, 20);
    outer->SetText(u"caption");
    EXPECT_EQ(outer->Text(), u"caption");
    EXPECT_EQ(outer->GetTextLen(), 7);
    g->SetText(u"graphic");
    EXPECT_EQ(g->Caption(), u"graphic");
    form->Show();
    inner->SetFocus();
    ASSERT_EQ(GetFocus(), inner->Handle());
    // Text set on the window directly is what the control reports and keeps.
    SetWindowText(outer->Handle(), u"changed");
    EXPECT_EQ(outer->Text(), u"changed");
    HWND oldOuter = outer->Handle(), oldInner = inner->Handle();
    // Recreation must give new windows for outer and its windowed child. It must keep the text set
    // directly on the window, the bounds, the child's position inside outer, the focus, the
    // child's visibility and the graphic child's parent.
    outer->RecreateWnd();
    EXPECT_NE(outer->Handle_(), oldOuter);
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_NE(inner->Handle_(), oldInner);
    EXPECT_FALSE(IsWindow(oldOuter));
    EXPECT_EQ(outer->Text(), u"changed");
    EXPECT_EQ(outer->BoundsRect(), Bounds(10, 10, 200, 150));
    RECT r{};
    GetWindowRect(inner->Handle(), &r);
    MapWindowPoints(HWND_DESKTOP, outer->Handle(), &r, 1);
    EXPECT_EQ(TRect(r), Bounds(5, 5, 80, 25));
    EXPECT_EQ(GetFocus(), inner->Handle());
    EXPECT_EQ(g->Parent(), outer);
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
}

// Three panels replace their WindowProc. Each answers the private message by logging its name and
// setting Result (42 for B, 0 otherwise), and passes every other message to the old procedure.
TEST_F(TControlsWindows, PerformAndBroadcastStopAtFirstAnswer) {
    TForm* form = NewForm();
    std::vector<std::string> seen;
    auto* a = Make<TTestPanel>(form, "A", 0, 0, 10, 10);
    auto* b = Make<TTestPanel>(form, "B", 0, 0, 10, 10);
    auto* c = Make<TTestPanel>(form, "C", 0, 0, 10, 10);
    constexpr UINT msg = WM_APP + 7;
    for (TTestPanel* p : {a, b, c}) {
        TWndMethod old = p->WindowProc;
        p->WindowProc = TWndMethod([p, old, &seen](TMessage& m) {
            if (m.Msg == msg) {
                seen.push_back(UTF8Encode(p->Name()));
                m.Result = p->Name() == u"B" ? 42 : 0;
                return;
            }
            old(m);
        });
    }
    TMessage m{msg, 0, 0, 0};
    // Broadcast goes through the form's children in order and stops at the first nonzero Result. A
    // answers 0, B answers 42, and C never sees the message.
    form->Broadcast(m);
    EXPECT_EQ(m.Result, 42);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    // Perform reaches C directly and returns the Result C set, 0.
    EXPECT_EQ(c->Perform(msg, 0, 0), 0);
}

// Low covers 10-50 and High 30-70 in panel coordinates, so the two overlap in the square 30-50.
TEST_F(TControlsWindows, GraphicControlsPaintOnTheParentInZOrder) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
    panel->SetColor(clWhite);
    auto* low = Make<TTestGraphic>(panel, "Low", 10, 10, 40, 40);
    auto* high = Make<TTestGraphic>(panel, "High", 30, 30, 40, 40);
    low->PaintColor = clRed;
    high->PaintColor = clBlue;
    form->Show();
    Driver.ProcessMessages();
    EXPECT_GT(low->Paints, 0);
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 15, 15), 0xFF0000u);
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 35, 35), 0x0000FFu); // the later one lies on top
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 100, 80), 0xFFFFFFu);
    // Moving Low to the front makes it paint last, so the overlap shows red.
    low->BringToFront();
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 35, 35), 0xFF0000u);
    // Drawing on the canvas outside WM_PAINT lands at the control's offset at once.
    high->Canvas()->Brush()->SetColor(clLime);
    high->Canvas()->FillRect(Rect(0, 0, 5, 5));
    // The canvas's device context is released before the pixels are read.
    static_cast<TControlCanvas*>(high->Canvas())->FreeHandle();
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 31, 31), 0x00FF00u);
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 36, 36), 0xFF0000u); // clipped to the control
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 66, 66), 0x0000FFu);
}

TEST_F(TControlsWindows, PrintClientPaintsIntoTheGivenDCWithGraphicChildren) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 60, 40);
    panel->SetColor(clWhite);
    auto* g = Make<TTestGraphic>(panel, "G", 10, 10, 10, 10);
    g->PaintColor = clBlue;
    form->Show();
    Driver.ProcessMessages();
    // The bitmap is painted red first, so any pixel left red was not printed.
    TBitmap bmp(60, 40);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(Rect(0, 0, 60, 40));
    HDC dc = bmp.Canvas()->Handle();
    int paints = panel->Paints;
    // The panel paints exactly once into the supplied DC. Its white background and the blue
    // graphic child at 10-20 must both appear.
    SendMessage(panel->Handle(), WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
    EXPECT_EQ(panel->Paints, paints + 1);
    EXPECT_EQ(bmp.Canvas()->Pixels(40, 30), clWhite);
    EXPECT_EQ(bmp.Canvas()->Pixels(15, 15), clBlue);
    // A hidden window asked to check its visibility prints nothing.
    panel->Hide();
    bmp.Canvas()->FillRect(Rect(0, 0, 60, 40));
    // PRF_CHECKVISIBLE together with the hidden panel means nothing is printed, so the bitmap
    // stays red.
    SendMessage(panel->Handle(), WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_CHECKVISIBLE);
    EXPECT_EQ(bmp.Canvas()->Pixels(40, 30), clRed);
}

// ---------------------------------------------------------------------------------------------
using TControlsMouse = TControlsTest;

// In panel coordinates G spans 50-90 by 20-40. The moves go from the panel edge into G, stay
// inside G, return to the bare panel, go to Other, and finally leave every window.
TEST_F(TControlsMouse, EnterAndLeaveForWindowedAndGraphicControls) {
    TEventLog log;
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 50, 20, 40, 20);
    auto* other = Make<TTestPanel>(form, "Other", 250, 10, 100, 100);
    panel->Log = &log;
    g->Log = &log;
    other->Log = &log;
    form->Show();
    Driver.ProcessMessages();
    Driver.MoveTo(panel->Handle(), 5, 5);
    // Moving into G counts as leaving the panel, so the panel and its graphic child are never
    // entered at the same time.
    Driver.MoveTo(panel->Handle(), 55, 25);
    Driver.MoveTo(panel->Handle(), 60, 30);
    Driver.MoveTo(panel->Handle(), 5, 50);
    Driver.MoveTo(other->Handle(), 5, 5);
    Driver.MoveTo(1500, 900); // outside every window of ours
    // A move that reaches no window leaves its leave notice queued behind it.
    Driver.ProcessMessages();
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"Panel:enter", "Panel:leave", "G:enter", "G:leave", "Panel:enter",
                                                     "Panel:leave", "Other:enter", "Other:leave"}));
    // Once the last leave is processed, no control is under the mouse.
    EXPECT_EQ(qoz_controls::MouseControl(), nullptr);
}

// G spans 50-90 by 20-40 inside the panel.
TEST_F(TControlsMouse, GraphicControlCapturesAndClicksOnlyOnReleaseInside) {
    TEventLog log;
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 50, 20, 40, 20);
    g->Log = &log;
    int clicks = 0;
    std::vector<TPoint> moves;
    g->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    g->OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState, int x, int y) { moves.push_back(TPoint(x, y)); });
    form->Show();
    Driver.ProcessMessages();

    Driver.MoveTo(panel->Handle(), 55, 25);
    // A press on G captures the mouse for G; at window level the capture is held by the panel's
    // window.
    Driver.Press();
    EXPECT_EQ(GetCaptureControl(), g);
    EXPECT_EQ(GetCapture(), panel->Handle());
    moves.clear();
    // 150,90 lies outside G, but the capture still sends the move to G, converted to G's
    // coordinates: 150-50 = 100 and 90-20 = 70.
    Driver.MoveTo(panel->Handle(), 150, 90); // outside the control, still its moves
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), TPoint(100, 70));
    // Releasing outside G gives no click and ends the capture.
    Driver.Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCaptureControl(), nullptr);

    Driver.Click(panel->Handle(), 60, 30);
    EXPECT_EQ(clicks, 1);
    // A press elsewhere that is released inside is no click either.
    Driver.MoveTo(panel->Handle(), 5, 5);
    Driver.Press();
    Driver.MoveTo(panel->Handle(), 60, 30);
    Driver.Release();
    EXPECT_EQ(clicks, 1);
}

// The second press of a double click is logged as down2. It fires OnDblClick instead of a second
// OnClick, so the counts are one click and one double click.
TEST_F(TControlsMouse, DoubleClicksNeedCsDoubleClicks) {
    TEventLog log;
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 50, 20, 40, 20);
    g->Log = &log;
    int dbl = 0, clicks = 0;
    g->OnDblClick = TNotifyEvent([&](TObject*) { ++dbl; });
    g->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    form->Show();
    Driver.ProcessMessages();
    Driver.DoubleClick(panel->Handle(), 55, 25);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"G:enter", "G:down", "G:up", "G:down2", "G:up"}));

    log.Clear();
    // Without csDoubleClicks the same input is two plain press/release pairs, adding two clicks (1
    // + 2 = 3).
    g->SetControlStyle(g->ControlStyle() - csDoubleClicks);
    // Moves the clock past the previous double click so the new pair starts fresh.
    Driver.AdvanceTime(2000);
    Driver.DoubleClick(panel->Handle(), 55, 25);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(clicks, 3); // the second press is a plain press: two clicks
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"G:down", "G:up", "G:down", "G:up"}));
}

TEST_F(TControlsMouse, FindVCLWindowResolvesToTheWindowedControl) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 50, 20, 40, 20);
    form->Show();
    Driver.ProcessMessages();
    // A point over the graphic G resolves to its windowed parent, the panel. FindDragTarget called
    // with false returns G itself.
    EXPECT_EQ(FindVCLWindow(g->ClientToScreen(TPoint(5, 5))), panel);
    EXPECT_EQ(FindDragTarget(g->ClientToScreen(TPoint(5, 5)), false), g);
    EXPECT_EQ(FindVCLWindow(panel->ClientToScreen(TPoint(150, 80))), panel);
    EXPECT_EQ(FindVCLWindow(form->ClientToScreen(TPoint(300, 200))), form);
    EXPECT_EQ(FindVCLWindow(TPoint(1500, 900)), nullptr);
    // A window that is not ours has no control.
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.hInstance = HInstance;
    wc.lpszClassName = u"ForeignTestWindow";
    RegisterClass(&wc);
    // A window created with a class registered here, and not through a control, must map to no
    // control, both by point and by handle.
    HWND foreign = CreateWindowEx(0, u"ForeignTestWindow", u"x", WS_POPUP | WS_VISIBLE, 1200, 800, 50, 50, nullptr,
                                  nullptr, HInstance, nullptr);
    ASSERT_TRUE(foreign);
    EXPECT_EQ(FindVCLWindow(TPoint(1210, 810)), nullptr);
    EXPECT_EQ(FindControl(foreign), nullptr);
    DestroyWindow(foreign);
    UnregisterClass(u"ForeignTestWindow", HInstance);
}

// ---------------------------------------------------------------------------------------------
using TControlsFocus = TControlsTest;

// The focus test layout. A and D sit directly on the form, while B and C sit inside the Group
// panel. All are owned by the form.
struct TFocusForm {
    TForm* Form;
    TTestButton* A;
    TTestButton* B;
    TTestButton* C;
    TTestPanel* Group;
    TTestButton* D;
};

// The parents are set in the order A, Group, D, with B and C inside Group. The tests expect this
// to give the tab order A, B, C, D. Each caption marks its first letter as an accelerator, and
// every button writes to the shared log.
TFocusForm MakeFocusForm(TControlsTest& T, TForm* form, TEventLog& log) {
    TFocusForm f{};
    f.Form = form;
    f.A = new TTestButton(form);
    f.A->SetName(u"A");
    f.A->SetCaption(u"&Alpha");
    f.A->SetBounds(10, 10, 75, 25);
    f.A->SetParent(form);
    f.Group = new TTestPanel(form);
    f.Group->SetName(u"Group");
    f.Group->SetBounds(10, 50, 200, 100);
    f.Group->SetParent(form);
    f.B = new TTestButton(form);
    f.B->SetName(u"B");
    f.B->SetCaption(u"&Bravo");
    f.B->SetBounds(5, 5, 75, 25);
    f.B->SetParent(f.Group);
    f.C = new TTestButton(form);
    f.C->SetName(u"C");
    f.C->SetCaption(u"&Charlie");
    f.C->SetBounds(5, 40, 75, 25);
    f.C->SetParent(f.Group);
    f.D = new TTestButton(form);
    f.D->SetName(u"D");
    f.D->SetCaption(u"&Delta");
    f.D->SetBounds(100, 10, 75, 25);
    f.D->SetParent(form);
    for (TTestButton* b : {f.A, f.B, f.C, f.D}) b->Log = &log;
    (void)T;
    return f;
}

TEST_F(TControlsFocus, TabAndShiftTabFollowTabOrderSkippingWhatCannotFocus) {
    TEventLog log;
    TForm* form = NewForm();
    TFocusForm f = MakeFocusForm(*this, form, log);
    form->Show();
    Driver.ProcessMessages();
    // When the form is shown, the focus goes to the first control in tab order.
    EXPECT_EQ(form->ActiveControl(), f.A);
    EXPECT_EQ(GetFocus(), f.A->Handle());
    auto focused = [] { return FindControl(GetFocus()); };
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.B);
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.C);
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.D);
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.A);
    // Shift+Tab from A wraps back to the last control, D.
    Driver.KeyPress(VK_TAB, dsShift);
    EXPECT_EQ(focused(), f.D);

    // Disabled and hidden controls are skipped; their own SetFocus is refused.
    f.B->SetEnabled(false);
    f.D->SetVisible(false);
    f.A->SetFocus();
    // With B disabled and D hidden, the tab cycle is A, C, A.
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.C);
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.A);
    EXPECT_THROW(f.B->SetFocus(), EInvalidOperation);
    EXPECT_THROW(f.D->SetFocus(), EInvalidOperation);
    EXPECT_FALSE(f.B->CanFocus());
    EXPECT_EQ(focused(), f.A);

    // TabOrder changes the sequence.
    f.B->SetEnabled(true);
    f.D->SetVisible(true);
    // D moves to the front of the form's tab order, so Tab from D now reaches A.
    f.D->SetTabOrder(0);
    EXPECT_EQ(f.D->TabOrder(), 0);
    f.D->SetFocus();
    Driver.KeyPress(VK_TAB);
    EXPECT_EQ(focused(), f.A);
}

TEST_F(TControlsFocus, EnterAndExitRunThroughContainers) {
    TEventLog log;
    TForm* form = NewForm();
    TFocusForm f = MakeFocusForm(*this, form, log);
    std::vector<std::string> group;
    f.Group->OnEnter = TNotifyEvent([&](TObject*) { group.push_back("enter"); });
    f.Group->OnExit = TNotifyEvent([&](TObject*) { group.push_back("exit"); });
    form->Show();
    Driver.ProcessMessages();
    // The log is cleared so the entries from the initial focus on A do not count.
    log.Clear();
    f.B->SetFocus();
    f.C->SetFocus();
    f.D->SetFocus();
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"A:exit", "B:enter", "B:exit", "C:enter", "C:exit", "D:enter"}));
    // Moving between B and C stays inside Group, so Group gets one enter when the focus arrives at
    // B and one exit when it goes to D.
    EXPECT_EQ(group, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(Screen->ActiveControl(), f.D);
    EXPECT_TRUE(f.D->Focused());
}

TEST_F(TControlsFocus, ArrowsMoveAmongGroupedControls) {
    TEventLog log;
    TForm* form = NewForm();
    TFocusForm f = MakeFocusForm(*this, form, log);
    form->Show();
    f.B->SetFocus();
    // Down and Up only cycle through Group's controls, B and C.
    Driver.KeyPress(VK_DOWN);
    EXPECT_EQ(FindControl(GetFocus()), f.C);
    Driver.KeyPress(VK_DOWN); // wraps inside the group, never leaves it
    EXPECT_EQ(FindControl(GetFocus()), f.B);
    Driver.KeyPress(VK_UP);
    EXPECT_EQ(FindControl(GetFocus()), f.C);
}

TEST_F(TControlsFocus, AcceleratorsDefaultAndCancelButtons) {
    TEventLog log;
    TForm* form = NewForm();
    TFocusForm f = MakeFocusForm(*this, form, log);
    // C is the default button and D the cancel button.
    f.C->Default = true;
    f.D->Cancel = true;
    form->Show();
    f.A->SetFocus();
    log.Clear();
    // With A focused, the plain letter already fires B's accelerator, and Alt+D fires D's.
    Driver.KeyPress('B');
    EXPECT_EQ(f.B->Clicks, 1);
    Driver.KeyPress('D', dsAlt);
    EXPECT_EQ(f.D->Clicks, 1);
    f.B->SetFocus();
    log.Clear();
    // B has the focus and takes Enter itself, so C, the default button, is not clicked.
    Driver.KeyPress(VK_RETURN); // the focused button takes Enter before the default one
    EXPECT_EQ(f.B->Clicks, 2);
    f.A->Default = false;
    f.B->SetEnabled(false);
    f.A->SetFocus();
    // With B disabled and A focused, Enter clicks A and Escape clicks D, the cancel button. C, the
    // default button, is never clicked in this test.
    Driver.KeyPress(VK_RETURN);
    EXPECT_EQ(f.A->Clicks, 1);
    Driver.KeyPress(VK_ESCAPE);
    EXPECT_EQ(f.D->Clicks, 2);
    EXPECT_EQ(f.C->Clicks, 0);
    // A disabled button's accelerator does nothing.
    Driver.KeyPress('B');
    EXPECT_EQ(f.B->Clicks, 2);
}

TEST_F(TControlsFocus, KeyPreviewLetsTheFormSeeKeysFirst) {
    TEventLog log;
    TForm* form = NewForm();
    TFocusForm f = MakeFocusForm(*this, form, log);
    std::vector<std::string> keys;
    f.A->OnKeyDown = TKeyEvent([&](TObject*, Word& k, TShiftState) { keys.push_back("A:" + std::to_string(k)); });
    f.A->OnKeyPress = TKeyPressEvent([&](TObject*, Char& c) { keys.push_back(std::string("A:") + char(c)); });
    form->OnKeyDown = TKeyEvent([&](TObject*, Word& k, TShiftState) {
        keys.push_back("F:" + std::to_string(k));
        // Setting the key to 0 in the form's handler keeps it from the focused control; that is
        // why F2 never reaches A.
        if (k == VK_F2) k = 0; // eaten by the form
    });
    form->OnKeyPress = TKeyPressEvent([&](TObject*, Char& c) { keys.push_back(std::string("F:") + char(c)); });
    form->Show();
    f.A->SetFocus();
    // Without KeyPreview only the focused control sees the key. Function keys give no character,
    // so OnKeyPress never logs.
    Driver.KeyPress(VK_F3);
    EXPECT_EQ(keys, (std::vector<std::string>{"A:" + std::to_string(VK_F3)}));
    keys.clear();
    // With KeyPreview the form's OnKeyDown runs before A's for each key.
    form->SetKeyPreview(true);
    Driver.KeyPress(VK_F3);
    Driver.KeyPress(VK_F2);
    EXPECT_EQ(keys, (std::vector<std::string>{"F:" + std::to_string(VK_F3), "A:" + std::to_string(VK_F3),
                                              "F:" + std::to_string(VK_F2)}));
}

} // namespace

namespace {

using TControlsInherit = TControlsTest;

TEST_F(TControlsInherit, ParentFontColorAndShowHintFlowDownUntilSetLocally) {
    TForm* form = NewForm();
    auto* panel = Make<TTestPanel>(form, "Panel", 0, 0, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 0, 0, 10, 10);
    auto* own = Make<TTestGraphic>(panel, "Own", 0, 0, 10, 10);
    // Setting a font or colour locally turns off ParentFont or ParentColor for that control.
    own->Font()->SetName(u"Courier New");
    own->SetColor(clYellow);
    EXPECT_FALSE(own->ParentFont());
    EXPECT_FALSE(own->ParentColor());
    // Changes on the form reach the panel and G, which still use their parent's values, but not
    // Own.
    form->Font()->SetSize(14);
    form->Font()->SetName(u"Arial");
    form->SetColor(clAqua);
    form->SetShowHint(true);
    EXPECT_EQ(g->Font()->Name(), u"Arial");
    EXPECT_EQ(g->Font()->Size(), 14);
    EXPECT_TRUE(g->ParentFont());
    EXPECT_EQ(panel->Color(), clAqua);
    EXPECT_EQ(g->Color(), clAqua);
    EXPECT_EQ(own->Font()->Name(), u"Courier New");
    EXPECT_EQ(own->Color(), clYellow);
    // These notifications are sent straight to the form and the panel; the test checks no result
    // of them.
    form->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    panel->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    // Going back to the parent's value takes it at once.
    own->SetParentFont(true);
    own->SetParentColor(true);
    EXPECT_EQ(own->Font()->Name(), u"Arial");
    EXPECT_EQ(own->Color(), clAqua);
}

TEST_F(TControlsInherit, CursorWheelAndTheStyleHookPoint) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* g = Make<TTestGraphic>(panel, "G", 50, 20, 40, 20);
    g->SetCursor(crHandPoint);
    panel->SetCursor(crIBeam);
    form->Show();
    Driver.ProcessMessages();
    // The cursor follows the control under the mouse: G's cursor over G, and the panel's cursor
    // elsewhere on the panel. A cursor set on Screen overrides both until it is set back to
    // crDefault.
    Driver.MoveTo(panel->Handle(), 55, 25);
    EXPECT_EQ(Backend.CursorId(), 32649u); // the hand
    Driver.MoveTo(panel->Handle(), 5, 5);
    EXPECT_EQ(Backend.CursorId(), 32513u); // the I-beam
    Screen->SetCursor(crHourGlass);
    Driver.MoveTo(panel->Handle(), 6, 6);
    EXPECT_EQ(Backend.CursorId(), 32514u); // the screen's cursor wins
    Screen->SetCursor(crDefault);

    // The wheel goes to the focused control and up its parents until one takes it.
    auto* b = Make<TTestButton>(panel, "B", 5, 60, 75, 25);
    std::vector<std::string> wheel;
    // B sees each wheel turn first but never handles it, so the turn goes on to its parents.
    b->OnMouseWheel = TMouseWheelEvent([&](TObject*, TShiftState, int d, TPoint, bool& h) {
        wheel.push_back("B" + std::to_string(d));
        h = false;
    });
    // The panel handles only downward turns. The -120 turn stops here, while the +120 turn passes
    // on to the form.
    panel->OnMouseWheelDown = TMouseWheelUpDownEvent([&](TObject*, TShiftState, TPoint, bool& h) {
        wheel.push_back("Panel down");
        h = true;
    });
    form->OnMouseWheel = TMouseWheelEvent([&](TObject*, TShiftState, int, TPoint, bool&) { wheel.push_back("Form"); });
    b->SetFocus();
    Driver.Wheel(-120);
    Driver.Wheel(120);
    EXPECT_EQ(wheel, (std::vector<std::string>{"B-120", "Panel down", "B120", "Form"}));

    // A style hook sees the messages of windowed controls first.
    static int seen = 0;
    // The hook is a lambda without captures, so it counts through a static local. It counts the
    // panel's WM_PAINT and returns false each time.
    StyleHookMessage = [](TWinControl* c, TMessage& m) {
        if (m.Msg == WM_PAINT && c->Name() == u"Panel") ++seen;
        return false;
    };
    panel->Invalidate();
    Driver.ProcessMessages();
    StyleHookMessage = nullptr;
    EXPECT_GE(seen, 1);
}

} // namespace

namespace {

// A window class of "the system" that a control builds on: it wants arrows, counts what it
// receives and tells its parent when clicked.
int gSysCreates = 0;
// Window procedure of the registered test class. It counts WM_CREATE, asks for arrow keys in
// WM_GETDLGCODE, and on a left button release sends WM_COMMAND to its parent with its own ID and
// notification code 7.
LRESULT SysProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
    switch (Msg) {
    case WM_CREATE: ++gSysCreates; return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONUP:
        SendMessage(GetParent(W), WM_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtr(W, GWLP_ID)), 7), LPARAM(W));
        return 0;
    default: return DefWindowProc(W, Msg, WP, LP);
    }
}

// A windowed control whose window is of the registered class QozSysTest. It records the
// notification code of each CN_COMMAND it receives.
class TSysControl : public TWinControl {
    DECLARE_CLASS(TSysControl, TWinControl)
public:
    // Starts with TabStop on so the control can take the focus like a system control.
    explicit TSysControl(TComponent* AOwner) : TWinControl(AOwner) { FTabStop = true; }
    std::vector<int> Notifications;
    // Takes the high word of WParam, the notification code, which is 7 for a click on SysProc's
    // window, and does not pass CN_COMMAND on.
    void Dispatch(TMessage& M) override {
        if (M.Msg == CN_COMMAND) {
            Notifications.push_back(HIWORD(M.WParam));
            return;
        }
        inherited::Dispatch(M);
    }

protected:
    // Base parameters first, then the class switch to QozSysTest, so the window is created from
    // that registered class.
    void CreateParams(TCreateParams& P) override {
        inherited::CreateParams(P);
        CreateSubClass(P, u"QozSysTest");
    }
};
IMPLEMENT_CLASS(TSysControl)

using TControlsSubclass = TControlsTest;

TEST_F(TControlsSubclass, SystemClassKeepsItsProcedureAndNotificationsComeBack) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &SysProc;
    wc.hInstance = HInstance;
    wc.lpszClassName = u"QozSysTest";
    // The class must be registered before the form is shown, because the window of the control is
    // created from it at that point.
    ASSERT_TRUE(RegisterClass(&wc));
    gSysCreates = 0;
    TForm* form = NewForm(0, 0, 400, 300);
    auto* sys = Make<TSysControl>(form, "Sys", 10, 10, 100, 30);
    form->Show();
    // One WM_CREATE shows the system procedure saw the creation, and DefWndProc shows the control
    // still passes unhandled messages to SysProc.
    EXPECT_EQ(gSysCreates, 1);
    EXPECT_EQ(sys->DefWndProc(), &SysProc);
    EXPECT_EQ(sys->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    // SysProc's WM_COMMAND to the form comes back to this control as CN_COMMAND with code 7.
    Driver.Click(sys->Handle(), 5, 5);
    EXPECT_EQ(sys->Notifications, (std::vector<int>{7}));
    // It wants arrows, so they stay with it instead of moving the focus.
    auto* other = Make<TTestButton>(form, "Other", 10, 60, 75, 25);
    sys->SetFocus();
    // Because SysProc asks for arrows, Down stays with the control instead of moving the focus to
    // Other.
    Driver.KeyPress(VK_DOWN);
    EXPECT_EQ(FindControl(GetFocus()), sys);
    (void)other;
    // The form is freed before the class is unregistered, so no window of that class still exists
    // when it is removed.
    delete form;
    Owned.clear();
    UnregisterClass(u"QozSysTest", HInstance);
}

TEST_F(TControlsSubclass, DoubleBufferedControlsPaintTheSame) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    panel->SetColor(clWhite);
    auto* g = Make<TTestGraphic>(panel, "G", 10, 10, 40, 40);
    g->PaintColor = clRed;
    // With double buffering on, the panel must show the same pixels as in the unbuffered paint
    // test: red where G lies and white elsewhere.
    panel->SetDoubleBuffered(true);
    form->Show();
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 15, 15), 0xFF0000u);
    EXPECT_EQ(Backend.Pixel(panel->Handle(), 100, 80), 0xFFFFFFu);
    EXPECT_GT(panel->Paints, 0);
}

} // namespace
