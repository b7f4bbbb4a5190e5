// The COMBOBOX class: dropping the list down and picking with mouse and keyboard.

#include "test_wm_util.h"
#include "win/WcStdCtrls2.h"

using namespace wmtest;

namespace {

class ComboTest : public WmTest {
protected:
    HWND Form = nullptr;
    std::vector<DRAWITEMSTRUCT> Drawn;
    std::vector<MEASUREITEMSTRUCT> Measured;
    HWND ColorList = nullptr;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        Log().Only = {WM_COMMAND};
        // Returns false for any window but Form and for every other message, so default processing
        // still runs. The colour branch only records the list handle and does not answer the
        // message. Measure and draw requests are answered with TRUE and marked handled.
        Handler() = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (h != Form) return false;
            if (m == WM_CTLCOLORLISTBOX && !ColorList) ColorList = HWND(l);
            if (m == WM_MEASUREITEM) {
                auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
                // Item -1 is the selection field. Giving it 18 and the list items 16 lets a test
                // tell the two apart through CB_GETITEMHEIGHT, and places list item 2 at 2 * 16 =
                // 32 to 48.
                mi->itemHeight = mi->itemID == UINT(-1) ? 18 : 16;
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
    // The control ID 5 is what Codes filters on. The items land at indexes red 0, green 1, blue 2,
    // cyan 3. Pumping messages afterwards drains creation-time notifications before a test clears
    // the log.
    HWND Combo(DWORD style, TRect r = Bounds(10, 10, 150, 200)) {
        HWND c = CreateWindowEx(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, r.Left, r.Top,
                                r.Width(), r.Height(), Form, reinterpret_cast<HMENU>(5), nullptr, nullptr);
        for (auto* s : {u"red", u"green", u"blue", u"cyan"}) SendMessage(c, CB_ADDSTRING, 0, LPARAM(s));
        Driver.ProcessMessages();
        return c;
    }
    COMBOBOXINFO Info(HWND c) {
        // cbSize has to be filled in before GetComboBoxInfo will accept the struct; if the call
        // fails, the zeroed struct is returned unchanged.
        COMBOBOXINFO i{};
        i.cbSize = sizeof i;
        GetComboBoxInfo(c, &i);
        return i;
    }
    std::vector<WORD> Codes() {
        std::vector<WORD> r;
        // Keeps only WM_COMMAND from control 5, in log order; the high word of wParam carries the
        // CBN_ code.
        for (auto& x : Log().For(Form))
            if (x.Msg == WM_COMMAND && LOWORD(x.W) == 5) r.push_back(HIWORD(x.W));
        return r;
    }
    static String Text(HWND h) {
        Char buf[128];
        GetWindowText(h, buf, 128);
        return buf;
    }
    // Client point of item i in the dropped list.
    TPoint ItemPoint(HWND list, int i) {
        RECT r;
        SendMessage(list, LB_GETITEMRECT, WPARAM(i), LPARAM(&r));
        // X is fixed 10 px into the list; Y is the item's vertical middle, so a rect from 32 to 48
        // gives 40.
        return {10, (r.Top + r.Bottom) / 2};
    }
};

TEST_F(ComboTest, DropDownListPickedWithTheMouse) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    RECT wr;
    GetWindowRect(c, &wr);
    // The window was created 200 high, but the closed control's window rect covers the field
    // alone.
    EXPECT_LT(wr.Bottom - wr.Top, 40); // the field only; the rest is the list's
    COMBOBOXINFO info = Info(c);
    EXPECT_EQ(info.hwndItem, c);
    HWND list = info.hwndList;
    EXPECT_TRUE(GetWindowLong(list, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_POPUP);
    Log().Clear();
    // Clicking the field both focuses the control and drops the list, which is why CBN_SETFOCUS
    // leads the expected codes below.
    Driver.Click(c, 20, 8);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetFocus(), c); // the list never takes the focus
    Driver.ProcessMessages();
    EXPECT_EQ(ColorList, list); // the owner colours the list before it paints
    RECT lr;
    GetWindowRect(list, &lr);
    // The popup list opens directly under the field, flush with its left edge.
    EXPECT_EQ(lr.Top, wr.Bottom);
    EXPECT_EQ(lr.Left, wr.Left);
    // Hovering moves the highlight; releasing over an item picks it.
    TPoint p = ItemPoint(list, 2);
    // Hovering alone changes the current selection while the list is still open, before any button
    // is pressed.
    Driver.MoveTo(list, p.X, p.Y);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    Driver.Click(list, p.X, p.Y);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Text(c), u"blue");
    // The hover produced SELCHANGE; releasing the button gives SELENDOK and then CLOSEUP.
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    // A click outside closes without changing anything.
    Driver.AdvanceTime(1000);
    // The clock was advanced first so that this click, at the same point as the first one, is not
    // paired with it as a double click.
    Driver.Click(c, 20, 8);
    Log().Clear();
    // The hover over item 0 moves only the highlight; the click outside cancels, so the selection
    // stays at 2.
    p = ItemPoint(list, 0);
    Driver.MoveTo(list, p.X, p.Y);
    Driver.Click(Form, 300, 200);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, KeyboardDropsMovesAndCloses) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    SetFocus(c);
    Log().Clear();
    Driver.KeyPress(VK_DOWN); // closed: selects directly
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SELCHANGE}));
    Driver.KeyPress(VK_F4);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    // With the list dropped, two presses of Down move the selection from 0 to 2.
    Driver.KeyPress(VK_DOWN);
    Driver.KeyPress(VK_DOWN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    Driver.KeyPress(VK_ESCAPE); // back to where it was
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    // Alt+Down drops the list just as F4 does.
    Driver.KeyPress(VK_DOWN, dsAlt);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    // End moves to the last item, cyan. The log is cleared afterwards so that only the closing
    // codes remain.
    Driver.KeyPress(VK_END);
    Log().Clear();
    Driver.KeyPress(VK_RETURN);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(c), u"cyan");
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP}));
    // Typing a letter selects the first item that starts with it.
    Driver.TypeText(u"g");
    EXPECT_EQ(Text(c), u"green");
    // Focus loss closes the list.
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    HWND other = Child(Form, Bounds(10, 100, 50, 20));
    // Moving focus to a sibling child is enough to close the list opened by CB_SHOWDROPDOWN.
    SetFocus(other);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboTest, DropDownEditFollowsTheListAndReportsEdits) {
    HWND c = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    // With CBS_DROPDOWN the field is a separate edit child, unlike the drop-down list, where
    // hwndItem is the combo itself.
    HWND edit = Info(c).hwndItem;
    ASSERT_NE(edit, c);
    Driver.Click(edit, 5, 5);
    EXPECT_EQ(GetFocus(), edit);
    Log().Clear();
    Driver.TypeText(u"x");
    // The update code comes before the change code for each edit.
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(Text(c), u"x");
    // With the list closed, Down replaces the typed "x" with the first item.
    Driver.KeyPress(VK_DOWN);
    EXPECT_EQ(Text(c), u"red");
    // MAKELPARAM puts the start (1) in the low word and the end (2) in the high word.
    SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 2));
    DWORD a = 0, b = 0;
    SendMessage(c, CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    SendMessage(c, CB_LIMITTEXT, 3, 0);
    // The text is emptied first, so the limit of 3 cuts "abcd" to "abc".
    SetWindowText(c, u"");
    Driver.TypeText(u"abcd");
    EXPECT_EQ(Text(c), u"abc");
    // The button drops the list; typing a matching text shows that item.
    SetWindowText(c, u"blue");
    RECT b2 = Info(c).rcButton;
    // rcButton is in the combo's client coordinates, which Click also uses, so this hits the
    // centre of the button.
    Driver.Click(c, (b2.Left + b2.Right) / 2, (b2.Top + b2.Bottom) / 2);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), edit);
    SendMessage(c, CB_SETDROPPEDWIDTH, 300, 0);
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDWIDTH, 0, 0), 300);
}

TEST_F(ComboTest, SimpleComboShowsItsListAndOwnerDrawGetsTheField) {
    // A CBS_SIMPLE list is a visible child of the combo, not a popup.
    HWND s = Combo(CBS_SIMPLE, Bounds(10, 10, 150, 120));
    HWND list = Info(s).hwndList;
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetParent(list), s);
    RECT lr;
    SendMessage(list, LB_GETITEMRECT, 1, LPARAM(&lr));
    Driver.Click(list, 10, (lr.Top + lr.Bottom) / 2);
    EXPECT_EQ(Text(s), u"green");
    // Time is advanced so the double click below is not joined to the single click above.
    Driver.AdvanceTime(1000);
    Log().Clear();
    SendMessage(list, LB_GETITEMRECT, 2, LPARAM(&lr));
    Driver.DoubleClick(list, 10, (lr.Top + lr.Bottom) / 2);
    EXPECT_EQ(Text(s), u"blue");
    EXPECT_EQ(Codes().back(), CBN_DBLCLK);

    HWND od = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, Bounds(200, 10, 150, 150));
    // The field's request (item -1) comes first, followed by at least one request for the items.
    ASSERT_GE(Measured.size(), 2u);
    EXPECT_EQ(Measured[0].itemID, UINT(-1));
    EXPECT_EQ(Measured[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(SendMessage(od, CB_GETITEMHEIGHT, WPARAM(-1), 0), 18);
    EXPECT_EQ(SendMessage(od, CB_GETITEMHEIGHT, 0, 0), 16);
    // Painting the focused field yields one draw for the current item, flagged as field, selected
    // and focused, and aimed at the combo itself.
    SendMessage(od, CB_SETCURSEL, 1, 0);
    SetFocus(od);
    Drawn.clear();
    UpdateWindow(od);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].itemID, 1u);
    EXPECT_EQ(Drawn[0].itemState & (ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS),
              ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(Drawn[0].hwndItem, od);
    Drawn.clear();
    // Painting the dropped list draws each of the 4 items. Item 1 is the selection, and item 2
    // falls at 2 * 16 = 32 to 48.
    SendMessage(od, CB_SHOWDROPDOWN, TRUE, 0);
    UpdateWindow(Info(od).hwndList);
    ASSERT_EQ(Drawn.size(), 4u);
    EXPECT_EQ(Drawn[1].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(Drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(Drawn[2].rcItem.Top, 32);
    EXPECT_EQ(Drawn[2].rcItem.Bottom, 48);
}

} // namespace
