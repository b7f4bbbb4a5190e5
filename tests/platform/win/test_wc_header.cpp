// The header class: dragging dividers, clicking sections, reordering, and its messages.

#include "test_wm_util.h"
#include "win/CommCtrl.h"

using namespace wmtest;

namespace {

// Three 80-pixel sections put dividers at x 80, 160 and 240 in the 300-pixel header, leaving
// 240..300 with no item. The handler records every WM_NOTIFY from the header as (code, item).
class WcHeaderTest : public WmTest {
protected:
    HWND Parent = nullptr;
    HWND Hdr = nullptr;
    std::vector<std::pair<UINT, int>> Notes; // (code, item)
    // Holds the width carried by the last HDN_TRACK, and stays -1 until one arrives.
    int TrackWidth = -1;
    // When set, the handler answers HDN_BEGINTRACK with nonzero, which refuses the drag.
    bool VetoTrack = false;
    void SetUp() override {
        WmTest::SetUp();
        EnsureSystemClasses();
        Parent = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        Hdr = CreateWindowEx(0, WC_HEADER, u"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG, 0, 0,
                             300, 20, Parent, nullptr, nullptr, nullptr);
        const Char* names[] = {u"Name", u"Size", u"Date"};
        for (int i = 0; i < 3; ++i) {
            HDITEMW hi{};
            hi.mask = HDI_TEXT | HDI_WIDTH;
            hi.cxy = 80;
            hi.pszText = const_cast<Char*>(names[i]);
            // HDM_INSERTITEM returns the new item's index, here i, because each insert goes at the
            // end.
            EXPECT_EQ(SendMessage(Hdr, HDM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&hi)), i);
        }
        Handler() = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (h != Parent || m != WM_NOTIFY) return false;
            auto* nm = reinterpret_cast<NMHEADERW*>(l);
            if (nm->hdr.hwndFrom != Hdr) return false;
            Notes.push_back({nm->hdr.code, nm->iItem});
            if (nm->hdr.code == HDN_TRACK) TrackWidth = nm->pitem->cxy;
            r = nm->hdr.code == HDN_BEGINTRACK && VetoTrack;
            return true;
        };
        Driver.ProcessMessages();
    }
    // Only HDI_WIDTH is requested, so only cxy is filled.
    int Width(int i) {
        HDITEMW hi{};
        hi.mask = HDI_WIDTH;
        SendMessage(Hdr, HDM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&hi));
        return hi.cxy;
    }
    // Reads exactly three entries, matching the fixture's three items.
    std::vector<int> Order() {
        std::vector<int> o(3);
        SendMessage(Hdr, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(o.data()));
        return o;
    }
};

TEST_F(WcHeaderTest, DraggingADividerResizesTheSectionOnItsLeft) {
    // Dragging the divider at 80 to 110 in three steps widens section 0 from 80 to 110, so section
    // 1 then starts at 110.
    Driver.Drag(Hdr, TPoint(80, 10), TPoint(110, 10), 3);
    EXPECT_EQ(Width(0), 110);
    EXPECT_EQ(TrackWidth, 110);
    ASSERT_GE(Notes.size(), 3u);
    EXPECT_EQ(Notes.front(), (std::pair<UINT, int>{HDN_BEGINTRACK, 0}));
    EXPECT_EQ(Notes[1].first, HDN_TRACK);
    bool ended = false;
    for (auto& n : Notes) ended = ended || n.first == HDN_ENDTRACK;
    EXPECT_TRUE(ended);
    RECT r{};
    SendMessage(Hdr, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Left, 110);
    // Narrower than nothing is nothing; a veto keeps the width.
    Driver.AdvanceTime(1000);
    // Section 1 now spans 110..190. Dragging its divider to 0 would give a width of -110, which is
    // held at 0.
    Driver.Drag(Hdr, TPoint(190, 10), TPoint(0, 10), 2);
    EXPECT_EQ(Width(1), 0);
    // With the veto the handler refuses HDN_BEGINTRACK, and section 2 keeps its 80.
    VetoTrack = true;
    Driver.AdvanceTime(1000);
    Driver.Drag(Hdr, TPoint(270, 10), TPoint(290, 10), 2);
    EXPECT_EQ(Width(2), 80);
}

TEST_F(WcHeaderTest, HitTestCodesAndClicks) {
    // The points are tested against sections 0..80, 80..160 and 160..240. x 79 falls in section
    // 0's divider zone, x 280 is inside the window but past the last item, y -5 is above, and x
    // 400 is beyond the 300-pixel width.
    struct Case {
        TPoint P;
        int Item;
        UINT Flags;
    } cases[] = {{{40, 10}, 0, HHT_ONHEADER}, {{79, 10}, 0, HHT_ONDIVIDER}, {{120, 10}, 1, HHT_ONHEADER},
                 {{280, 10}, -1, HHT_NOWHERE}, {{40, -5}, -1, HHT_ABOVE}, {{400, 10}, -1, HHT_TORIGHT}};
    for (auto& k : cases) {
        HDHITTESTINFO hi{k.P, 0, 0};
        EXPECT_EQ(SendMessage(Hdr, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), k.Item) << k.P.X << "," << k.P.Y;
        EXPECT_EQ(hi.flags, k.Flags) << k.P.X << "," << k.P.Y;
    }
    // With HDS_BUTTONS, a click on section 1 sends exactly one notification, HDN_ITEMCLICK.
    Driver.Click(Hdr, 120, 10);
    EXPECT_EQ(Notes, (std::vector<std::pair<UINT, int>>{{HDN_ITEMCLICK, 1}}));
    Notes.clear();
    Driver.AdvanceTime(1000);
    // x 160 is the divider after section 1, so the double-click reports HDN_DIVIDERDBLCLICK for
    // item 1.
    Driver.DoubleClick(Hdr, 160, 10);
    bool dbl = false;
    for (auto& n : Notes) dbl = dbl || n == std::pair<UINT, int>{HDN_DIVIDERDBLCLICK, 1};
    EXPECT_TRUE(dbl);
}

TEST_F(WcHeaderTest, DragReorderAndOrderArrays) {
    // Dragging from inside section 0 to inside section 2 moves item 0 to last, giving order (1, 2,
    // 0), and no click is reported.
    Driver.Drag(Hdr, TPoint(20, 10), TPoint(230, 10), 4);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
    bool began = false, ended = false, clicked = false;
    for (auto& n : Notes) {
        began = began || n.first == HDN_BEGINDRAG;
        ended = ended || n.first == HDN_ENDDRAG;
        clicked = clicked || n.first == HDN_ITEMCLICK;
    }
    EXPECT_TRUE(began && ended);
    EXPECT_FALSE(clicked); // a drag is no click
    RECT r{};
    SendMessage(Hdr, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Item 0 now follows two 80-pixel sections, so it starts at 160.
    EXPECT_EQ(r.Left, 160);
    int good[] = {2, 0, 1}, dup[] = {0, 0, 1};
    // An array naming item 0 twice is rejected, and the order stays unchanged.
    EXPECT_FALSE(SendMessage(Hdr, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(dup)));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(SendMessage(Hdr, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(good)));
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
    // Deleting renumbers the order.
    SendMessage(Hdr, HDM_DELETEITEM, 0, 0);
    std::vector<int> o(2);
    SendMessage(Hdr, HDM_GETORDERARRAY, 2, reinterpret_cast<LPARAM>(o.data()));
    EXPECT_EQ(o, (std::vector<int>{1, 0}));
    // The layout takes the header's height off the top.
    RECT area(0, 0, 300, 200);
    WINDOWPOS wp{};
    HDLAYOUT lay{&area, &wp};
    // HDM_LAYOUT reports the header's height in wp.cy and moves area's top down by the same
    // amount.
    EXPECT_TRUE(SendMessage(Hdr, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay)));
    EXPECT_GT(wp.cy, 10);
    EXPECT_EQ(area.Top, wp.cy);
    UpdateWindow(Hdr);
}

} // namespace
