// Sorted owner-drawn lists without strings (WM_COMPAREITEM), and the EDIT class's OEM
// conversion and out-of-space notification.

#include "test_wm_util.h"
#include "win/WcListInternal.h"
#include "win/WcStdCtrls2.h"

using namespace wmtest;

namespace {

// The owner answers WM_COMPAREITEM from item data alone. It returns -1 when itemData1 is larger,
// so larger data sorts first, and 0 for equal data. Every request is copied into Asked. Items
// measure 16 pixels high, and WM_DRAWITEM is claimed without drawing.
class CompareItemTest : public WmTest {
protected:
    HWND Form = nullptr;
    std::vector<COMPAREITEMSTRUCT> Asked;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        // The owner orders items by their data, descending.
        Handler() = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (h != Form) return false;
            if (m == WM_COMPAREITEM) {
                auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
                Asked.push_back(*c);
                r = c->itemData1 > c->itemData2 ? -1 : c->itemData1 < c->itemData2 ? 1 : 0;
                return true;
            }
            if (m == WM_MEASUREITEM) {
                reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 16;
                r = TRUE;
                return true;
            }
            return m == WM_DRAWITEM;
        };
    }
};

TEST_F(CompareItemTest, OwnerDecidesWhereItemsGoInListsAndCombos) {
    // The same sequence runs against a list box and a drop-down list combo box, each with its own
    // class messages.
    struct TCase {
        const Char* Class;
        DWORD Style;
        UINT Add, GetData, Find;
        UINT CtlType;
    } cases[] = {
        {u"LISTBOX", LBS_SORT | LBS_OWNERDRAWFIXED, LB_ADDSTRING, LB_GETITEMDATA, LB_FINDSTRINGEXACT, ODT_LISTBOX},
        {u"COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED, CB_ADDSTRING, CB_GETITEMDATA, CB_FINDSTRINGEXACT,
         ODT_COMBOBOX},
    };
    for (const auto& c : cases) {
        Asked.clear();
        // Without a has-strings style the lParam of each add is kept as item data, and placement
        // is decided through WM_COMPAREITEM.
        HWND w = CreateWindowEx(0, c.Class, u"", WS_CHILD | WS_VISIBLE | c.Style, 10, 10, 150, 120, Form,
                                reinterpret_cast<HMENU>(3), nullptr, nullptr);
        std::vector<LRESULT> at;
        // Tracing the adds: 20 goes to 0, and 50 sorts above it to 0. Then 10 lands after both at
        // 2. The second 50 compares equal to the first and goes after it at 1. Finally 30 goes
        // above 20 at 2, giving 50, 50, 30, 20, 10.
        for (ULONG_PTR d : {20, 50, 10, 50, 30}) at.push_back(SendMessage(w, c.Add, 0, LPARAM(d)));
        // Descending, and the second 50 after the first.
        EXPECT_EQ(at, (std::vector<LRESULT>{0, 0, 2, 1, 2})) << UTF8Encode(c.Class);
        std::vector<ULONG_PTR> order;
        for (int i = 0; i < 5; ++i) order.push_back(ULONG_PTR(SendMessage(w, c.GetData, WPARAM(i), 0)));
        EXPECT_EQ(order, (std::vector<ULONG_PTR>{50, 50, 30, 20, 10}));
        // The first add found an empty list and asked nothing, so the first request comes from
        // adding 50. The new item has itemID1 -1 because it has no index yet.
        ASSERT_FALSE(Asked.empty());
        const COMPAREITEMSTRUCT& q = Asked.front();
        EXPECT_EQ(q.CtlType, c.CtlType);
        EXPECT_EQ(q.hwndItem, w);
        EXPECT_EQ(q.itemID1, UINT(-1));
        EXPECT_EQ(q.itemData1, 50u);
        // Finding by data asks the owner too.
        EXPECT_EQ(SendMessage(w, c.Find, WPARAM(-1), LPARAM(30)), 2);
        EXPECT_EQ(SendMessage(w, c.Find, WPARAM(-1), LPARAM(31)), LB_ERR);
        // Destroying the control before the next case frees the same ID and position for reuse.
        DestroyWindow(w);
    }
}

TEST_F(CompareItemTest, ListsWithStringsSortThemselves) {
    // With LBS_HASSTRINGS the list compares the strings itself, so no WM_COMPAREITEM reaches the
    // owner and "a" sorts to 0.
    HWND w = CreateWindowEx(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            10, 10, 150, 120, Form, reinterpret_cast<HMENU>(3), nullptr, nullptr);
    SendMessage(w, LB_ADDSTRING, 0, LPARAM(u"b"));
    SendMessage(w, LB_ADDSTRING, 0, LPARAM(u"a"));
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(SendMessage(w, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"a")), 0);
}

// ---------------------------------------------------------------------------------------------
class EditExtraTest : public WmTest {
protected:
    HWND Form = nullptr;
    // wm::EditBufferLimit is global, so its value is saved here and restored in TearDown after
    // tests that change it.
    std::size_t SavedLimit = wm::EditBufferLimit;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        Log().Only = {WM_COMMAND};
    }
    void TearDown() override {
        wm::EditBufferLimit = SavedLimit;
        WmTest::TearDown();
    }
    // Unlike the other edit fixture, this edit has no client edge and takes the focus at once.
    HWND Edit(DWORD style) {
        HWND e = CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, Form,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
        SetFocus(e);
        Driver.ProcessMessages();
        return e;
    }
    static String Text(HWND e) {
        Char buf[512];
        GetWindowText(e, buf, 512);
        return buf;
    }
    // Counts a code from any control on the form, not only ID 7; the combo check filters by window
    // separately.
    int Count(WORD code) {
        int n = 0;
        for (auto& x : Log().For(Form))
            if (x.Msg == WM_COMMAND && HIWORD(x.W) == code) ++n;
        return n;
    }
};

TEST_F(EditExtraTest, OemConvertRoundTripsTypedText) {
    struct TCase {
        const Char* Typed;
        const Char* Want;
        // Cases type their text by default; Pasted inserts it through EM_REPLACESEL instead.
        bool Pasted = false;
    } cases[] = {
        {u"plain ASCII 123", u"plain ASCII 123"},
        {u"\u00e9t\u00e9 \u00c7a \u00b1\u00bd\u03c0", u"\u00e9t\u00e9 \u00c7a \u00b1\u00bd\u03c0"}, // in the OEM set
        {u"\u20ac \u00c0 \u0160", u"? ? ?"},            // not in it
        {u"\U0001F600!", u"?!"},                        // a surrogate pair is one character
        {u"\U0001F600!", u"?!", true},
    };
    // The ES_OEMCONVERT edit should turn each character outside the OEM set into '?', with one '?'
    // per surrogate pair. The plain edit keeps the input verbatim.
    HWND oem = Edit(ES_AUTOHSCROLL | ES_OEMCONVERT), plain = Edit(ES_AUTOHSCROLL);
    for (const auto& c : cases) {
        for (HWND e : {oem, plain}) {
            // Each edit is emptied before each case so results do not accumulate.
            SetWindowText(e, u"");
            SetFocus(e);
            if (c.Pasted) SendMessage(e, EM_REPLACESEL, TRUE, LPARAM(c.Typed));
            else Driver.TypeText(c.Typed);
        }
        EXPECT_EQ(Text(oem), c.Want) << UTF8Encode(c.Typed);
        EXPECT_EQ(Text(plain), c.Typed);
    }
}

TEST_F(EditExtraTest, TextBeyondTheBufferIsRefusedWithErrSpace) {
    // A buffer of 10 characters under a limit of 100 makes the buffer the binding bound.
    wm::EditBufferLimit = 10;
    HWND e = Edit(ES_AUTOHSCROLL);
    SendMessage(e, EM_SETLIMITTEXT, 100, 0); // more than the buffer can hold
    Driver.TypeText(u"12345678");
    Log().Clear();
    // A paste that would grow past the buffer changes nothing.
    SendMessage(e, EM_REPLACESEL, TRUE, LPARAM(u"abc"));
    EXPECT_EQ(Text(e), u"12345678");
    EXPECT_EQ(Count(EN_ERRSPACE), 1);
    EXPECT_EQ(Count(EN_CHANGE), 0);
    // Typing up to the buffer's size still works; the next character does not.
    Driver.TypeText(u"90");
    EXPECT_EQ(Text(e), u"1234567890");
    Log().Clear();
    Driver.TypeText(u"x");
    EXPECT_EQ(Text(e), u"1234567890");
    EXPECT_EQ(Count(EN_ERRSPACE), 1);
    // Setting a text too long fails, and says so.
    EXPECT_FALSE(SendMessage(e, WM_SETTEXT, 0, LPARAM(u"0123456789ABC")));
    EXPECT_EQ(Text(e), u"1234567890");
    EXPECT_EQ(Count(EN_ERRSPACE), 2);
    // Replacing a selection by something no longer fits.
    SendMessage(e, EM_SETSEL, 0, 5);
    SendMessage(e, EM_REPLACESEL, TRUE, LPARAM(u"xy"));
    EXPECT_EQ(Text(e), u"xy67890");
    // A combo box's edit tells its owner through the combo box.
    HWND combo = CreateWindowEx(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 40, 150, 100, Form,
                                reinterpret_cast<HMENU>(8), nullptr, nullptr);
    Log().Clear();
    EXPECT_FALSE(SendMessage(combo, WM_SETTEXT, 0, LPARAM(u"0123456789ABC")));
    int errs = 0;
    for (auto& x : Log().For(Form))
        if (x.Msg == WM_COMMAND && HWND(x.L) == combo && HIWORD(x.W) == CBN_ERRSPACE) ++errs;
    EXPECT_EQ(errs, 1);
    // A limit below the buffer's size gives EN_MAXTEXT instead.
    SendMessage(e, EM_SETLIMITTEXT, 8, 0);
    Log().Clear();
    Driver.TypeText(u"abc");
    EXPECT_EQ(Text(e), u"xya67890");
    EXPECT_EQ(Count(EN_MAXTEXT), 2);
    EXPECT_EQ(Count(EN_ERRSPACE), 0);
}

} // namespace
