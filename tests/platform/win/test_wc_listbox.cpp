// The LISTBOX class driven by mouse and keyboard through the headless backend.

#include "test_wm_util.h"
#include "win/WcStdCtrls2.h"

using namespace wmtest;

namespace {

// The owner gives item n a height of 20 + 2n (20, 22, 24, ...) unless itemID is -1, and records
// every measure and draw request it receives.
class ListBoxTest : public WmTest {
protected:
    HWND Form = nullptr;
    std::vector<MEASUREITEMSTRUCT> Measured;
    std::vector<DRAWITEMSTRUCT> Drawn;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        Log().Only = {WM_COMMAND};
        Handler() = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (h != Form) return false;
            if (m == WM_MEASUREITEM) {
                auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
                if (mi->itemID != UINT(-1)) mi->itemHeight = 20 + mi->itemID * 2;
                Measured.push_back(*mi);
                r = TRUE;
                return true;
            }
            if (m == WM_DRAWITEM) {
                Drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
                r = TRUE;
                return true;
            }
            return false;
        };
    }
    // Lists are created with control ID 9, and the items are added with LB_ADDSTRING before
    // messages are processed.
    HWND List(DWORD style, std::initializer_list<const Char*> items, TRect r = Bounds(10, 10, 150, 100)) {
        HWND lb = CreateWindowEx(WS_EX_CLIENTEDGE, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | style, r.Left, r.Top,
                                 r.Width(), r.Height(), Form, reinterpret_cast<HMENU>(9), nullptr, nullptr);
        for (auto* s : items) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(s));
        Driver.ProcessMessages();
        return lb;
    }
    // Returns the vertical middle of item i's rectangle, a click point that lies inside that item.
    int ItemY(HWND lb, int i) {
        RECT r;
        SendMessage(lb, LB_GETITEMRECT, WPARAM(i), LPARAM(&r));
        return (r.Top + r.Bottom) / 2;
    }
    // LB_GETSELITEMS returns LB_ERR (-1) on a single-selection list, and clamping to 0 turns that
    // into an empty vector.
    std::vector<int> SelItems(HWND lb) {
        int buf[64];
        int n = int(SendMessage(lb, LB_GETSELITEMS, 64, LPARAM(buf)));
        return std::vector<int>(buf, buf + std::max(0, n));
    }
    std::vector<WORD> Codes() {
        std::vector<WORD> r;
        for (auto& x : Log().For(Form))
            if (x.Msg == WM_COMMAND && LOWORD(x.W) == 9) r.push_back(HIWORD(x.W));
        return r;
    }
};

TEST_F(ListBoxTest, SingleSelectionByMouseAndKeyboard) {
    // LBS_SORT orders the ten names as apple, banana, cherry, date, elder, fig, grape, kiwi,
    // lemon, pear, so index 2 is cherry.
    HWND lb = List(LBS_NOTIFY | LBS_SORT | WS_VSCROLL, {u"pear", u"apple", u"fig", u"banana", u"cherry", u"date",
                                                       u"elder", u"grape", u"kiwi", u"lemon"});
    Char buf[32];
    SendMessage(lb, LB_GETTEXT, 0, LPARAM(buf));
    EXPECT_EQ(String(buf), u"apple");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    Log().Clear();
    // The first click both focuses the list and selects the item, and the notifications come in
    // that order.
    Driver.Click(lb, 20, ItemY(lb, 2));
    EXPECT_EQ(GetFocus(), lb);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    Driver.AdvanceTime(1000);
    Log().Clear();
    // Clicking the already selected item again sends no notification at all.
    Driver.Click(lb, 20, ItemY(lb, 2)); // the same item again: no change
    EXPECT_TRUE(Codes().empty());
    Driver.KeyPress(VK_DOWN);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    Driver.KeyPress(VK_END);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 9);
    EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0); // scrolled to show the last item
    // Typing b jumps to the first item starting with it, banana at 1.
    Driver.TypeText(u"b");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    Driver.AdvanceTime(1000);
    Log().Clear();
    Driver.DoubleClick(lb, 20, ItemY(lb, 1));
    EXPECT_EQ(Codes().back(), LBN_DBLCLK);
    // Finding and selecting by text.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), LPARAM(u"CH")), 2);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"ch")), LB_ERR);
    // A search from 8 starts after lemon, tries pear, then wraps to apple at 0.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 8, LPARAM(u"a")), 0); // wraps around
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, WPARAM(-1), LPARAM(u"gr")), 6);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 6);
    // Deleting before the selection moves it; deleting it clears it.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 5);
    SendMessage(lb, LB_DELETESTRING, 5, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    // 99 is out of range. LB_GETSELCOUNT gives LB_ERR on this single-selection list.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 99, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, ExtendedSelection) {
    HWND lb = List(LBS_NOTIFY | LBS_EXTENDEDSEL, {u"a", u"b", u"c", u"d", u"e"});
    // Tracing the anchor: the click anchors at 1, and Shift+click selects 1..3. Ctrl+click on 2
    // toggles it off and moves the anchor to 2. Shift+Down then moves the caret from 2 to 3 and
    // selects anchor to caret, 2..3.
    Driver.Click(lb, 20, ItemY(lb, 1));
    EXPECT_EQ(SelItems(lb), (std::vector<int>{1}));
    Driver.AdvanceTime(1000);
    Driver.KeyDown(VK_SHIFT);
    Driver.Click(lb, 20, ItemY(lb, 3));
    Driver.KeyUp(VK_SHIFT);
    EXPECT_EQ(SelItems(lb), (std::vector<int>{1, 2, 3}));
    Driver.AdvanceTime(1000);
    Driver.KeyDown(VK_CONTROL);
    Driver.Click(lb, 20, ItemY(lb, 2));
    Driver.KeyUp(VK_CONTROL);
    EXPECT_EQ(SelItems(lb), (std::vector<int>{1, 3}));
    Driver.KeyPress(VK_DOWN, dsShift); // anchor at 2 now
    EXPECT_EQ(SelItems(lb), (std::vector<int>{2, 3}));
    // Home without modifiers selects only item 0.
    Driver.KeyPress(VK_HOME);
    EXPECT_EQ(SelItems(lb), (std::vector<int>{0}));
    Driver.AdvanceTime(1000);
    Driver.Drag(lb, {20, ItemY(lb, 0)}, {20, ItemY(lb, 2)});
    EXPECT_EQ(SelItems(lb), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
    // An index of -1 with FALSE clears every item. LB_SETCURSEL is refused on an
    // extended-selection list.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ListBoxTest, MultipleSelectionToggles) {
    HWND lb = List(LBS_NOTIFY | LBS_MULTIPLESEL, {u"a", u"b", u"c", u"d"});
    // Each click toggles one item, so clicking 0 again deselects it.
    Driver.Click(lb, 20, ItemY(lb, 0));
    Driver.AdvanceTime(1000);
    Driver.Click(lb, 20, ItemY(lb, 2));
    EXPECT_EQ(SelItems(lb), (std::vector<int>{0, 2}));
    Driver.AdvanceTime(1000);
    Driver.Click(lb, 20, ItemY(lb, 0));
    EXPECT_EQ(SelItems(lb), (std::vector<int>{2}));
    // The caret is at 0 after the last click. Down moves it to 1 without selecting, and Space
    // toggles item 1.
    Driver.KeyPress(VK_DOWN); // moves the caret only
    EXPECT_EQ(SelItems(lb), (std::vector<int>{2}));
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 1);
    Driver.KeyPress(VK_SPACE);
    EXPECT_EQ(SelItems(lb), (std::vector<int>{1, 2}));
}

TEST_F(ListBoxTest, OwnerDrawMeasuresAndDrawsWithRectsAndStates) {
    // Fixed owner draw is measured with itemID 0, so the handler returns 20, the height of every
    // item.
    HWND fixed = List(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {u"x", u"y"});
    ASSERT_FALSE(Measured.empty());
    EXPECT_EQ(Measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(Measured[0].CtlID, 9u);
    EXPECT_EQ(SendMessage(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
    SendMessage(fixed, LB_SETCURSEL, 1, 0);
    SetFocus(fixed);
    Drawn.clear();
    UpdateWindow(fixed);
    ASSERT_EQ(Drawn.size(), 2u);
    // The 150-pixel window with its client edge leaves 146 pixels of client width, and each row is
    // 20 high.
    EXPECT_EQ(Drawn[0].rcItem, TRect(0, 0, 146, 20));
    EXPECT_EQ(Drawn[1].rcItem, TRect(0, 20, 146, 40));
    EXPECT_EQ(Drawn[0].itemState, 0u);
    // Item 1 is the current selection and the list has the focus, so its state is ODS_SELECTED |
    // ODS_FOCUS, while item 0's state is 0.
    EXPECT_EQ(Drawn[1].itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(Drawn[1].hwndItem, fixed);

    Measured.clear();
    // Variable owner draw measures each item as it is added, passing that item's ID and data.
    HWND var = List(LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, {}, Bounds(170, 10, 150, 100));
    for (ULONG_PTR d : {ULONG_PTR(100), ULONG_PTR(200), ULONG_PTR(300)})
        SendMessage(var, LB_ADDSTRING, 0, LPARAM(d));
    ASSERT_EQ(Measured.size(), 3u);
    EXPECT_EQ(Measured[1].itemID, 1u);
    EXPECT_EQ(Measured[1].itemData, 200u);
    RECT r;
    SendMessage(var, LB_GETITEMRECT, 2, LPARAM(&r));
    // Item 2 starts below items of 20 and 22 pixels, at 42, and is 24 high.
    EXPECT_EQ(r.Top, 20 + 22);
    EXPECT_EQ(r.Bottom, 20 + 22 + 24);
    EXPECT_EQ(SendMessage(var, LB_GETITEMDATA, 1, 0), 200);
    // Without strings, LB_FINDSTRING compares the lParam against item data, so 300 finds item 2.
    EXPECT_EQ(SendMessage(var, LB_FINDSTRING, WPARAM(-1), 300), 2); // data compared without strings
    Drawn.clear();
    UpdateWindow(var);
    ASSERT_EQ(Drawn.size(), 3u);
    EXPECT_EQ(Drawn[2].itemData, 300u);
    EXPECT_EQ(Drawn[2].rcItem, TRect(r));
}

TEST_F(ListBoxTest, ScrollingColumnsAndVirtualCount) {
    HWND lb = List(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, {});
    for (int i = 0; i < 30; ++i) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(u"item"));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(lb, SB_VERT, &si);
    // 30 items give a range of 0..29, and nPage is the number of rows that fit.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_GT(si.nPage, 0u);
    SendMessage(lb, LB_SETTOPINDEX, 10, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10);
    SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 11);
    // SB_BOTTOM stops with the last page full, at 30 minus the page size.
    SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 30 - int(si.nPage));
    // Item 25 lies within that last page, and a high word of 0 means the point is in the client
    // area.
    LRESULT hit = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, WORD(ItemY(lb, 25))));
    EXPECT_EQ(LOWORD(hit), 25);
    EXPECT_EQ(HIWORD(hit), 0);

    HWND cols = List(LBS_MULTICOLUMN | WS_HSCROLL, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"},
                     Bounds(170, 10, 200, 60));
    SendMessage(cols, LB_SETCOLUMNWIDTH, 50, 0);
    int h = int(SendMessage(cols, LB_GETITEMHEIGHT, 0, 0));
    RECT c;
    GetClientRect(cols, &c);
    // rows is how many items fit in one column. The item at index rows starts the second column,
    // at x 50..100 in the top row.
    int rows = c.Bottom / h;
    RECT r;
    SendMessage(cols, LB_GETITEMRECT, WPARAM(rows), LPARAM(&r));
    EXPECT_EQ(r, TRect(50, 0, 100, h));
    // Clicking at x 60 in the top row selects that item. Left then moves to the same row of the
    // previous column, item 0.
    Driver.Click(cols, 60, h / 2);
    EXPECT_EQ(SendMessage(cols, LB_GETCURSEL, 0, 0), rows);
    Driver.KeyPress(VK_LEFT);
    EXPECT_EQ(SendMessage(cols, LB_GETCURSEL, 0, 0), 0);

    HWND nodata = List(LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL, {}, Bounds(10, 120, 150, 100));
    // With LBS_NODATA, LB_ADDSTRING is refused, and LB_SETCOUNT alone sets the number of items.
    EXPECT_EQ(SendMessage(nodata, LB_ADDSTRING, 0, 0), LB_ERR);
    SendMessage(nodata, LB_SETCOUNT, 1000, 0);
    EXPECT_EQ(SendMessage(nodata, LB_GETCOUNT, 0, 0), 1000);
    SendMessage(nodata, LB_SETSEL, TRUE, 999);
    EXPECT_EQ(SelItems(nodata), (std::vector<int>{999}));
    // Shrinking the count to 10 drops item 999 along with its selection.
    SendMessage(nodata, LB_SETCOUNT, 10, 0);
    EXPECT_EQ(SendMessage(nodata, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, IntegralHeightTrimsThePartialRow) {
    // Without LBS_NOINTEGRALHEIGHT the 103-pixel list shrinks so its client height holds a whole
    // number of rows. With the style the window keeps its 103 pixels.
    HWND lb = List(0, {u"a"}, Bounds(10, 10, 150, 103));
    RECT c;
    GetClientRect(lb, &c);
    EXPECT_EQ(c.Bottom % SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 0);
    HWND free = List(LBS_NOINTEGRALHEIGHT, {u"a"}, Bounds(170, 10, 150, 103));
    RECT w;
    GetWindowRect(free, &w);
    EXPECT_EQ(w.Bottom - w.Top, 103);
}

} // namespace
