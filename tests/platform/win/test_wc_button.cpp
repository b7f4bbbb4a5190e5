// The BUTTON and STATIC classes driven with the mouse and keyboard: what the parent hears and
// what the buttons report.

#include "test_wm_util.h"
#include "win/CommCtrl.h"

using namespace wmtest;

namespace {

// Fixture that gives each test a visible top-level parent with the system control classes
// registered. Button creates a child whose id travels in the HMENU argument, Commands filters the
// message log for one control's notifications, and Check reads BM_GETCHECK.
class WcButtonTest : public WmTest {
protected:
    HWND Parent = nullptr;
    void SetUp() override {
        WmTest::SetUp();
        EnsureSystemClasses();
        Parent = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        // Messages left over from creating the parent are processed before any test starts.
        Driver.ProcessMessages();
    }
    HWND Button(DWORD style, TRect r, int id, const Char* text = u"Btn") {
        return CreateWindowEx(0, WC_BUTTON, text, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width(),
                              r.Height(), Parent, reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
    }
    // BN_/STN_ codes the parent received from a control, in order.
    std::vector<WORD> Commands(HWND from) {
        std::vector<WORD> r;
        for (auto& e : Log().For(Parent))
            if (e.Msg == WM_COMMAND && reinterpret_cast<HWND>(e.L) == from) r.push_back(HIWORD(e.W));
        return r;
    }
    LRESULT Check(HWND b) { return SendMessage(b, BM_GETCHECK, 0, 0); }
};

TEST_F(WcButtonTest, ClassesRegisterOnceAndCreate) {
    EnsureSystemClasses(); // again: no harm
    WNDCLASSEXW wc{};
    EXPECT_TRUE(GetClassInfoEx(nullptr, u"BUTTON", &wc));
    // Class lookup ignores case: 'static' finds the STATIC class.
    EXPECT_TRUE(GetClassInfoEx(nullptr, u"static", &wc));
    EXPECT_TRUE(GetClassInfoEx(nullptr, PROGRESS_CLASS, &wc));
    HWND b = Button(BS_PUSHBUTTON, Bounds(10, 10, 80, 24), 7, u"OK");
    ASSERT_TRUE(b);
    Char buf[8]{};
    GetWindowText(b, buf, 8);
    EXPECT_EQ(String(buf), u"OK");
}

TEST_F(WcButtonTest, CheckBoxClickTogglesAndNotifies) {
    HWND cb = Button(BS_AUTOCHECKBOX, Bounds(10, 10, 120, 20), 11);
    Driver.ProcessMessages();
    // Clearing the log after setup leaves only the click's messages in it.
    Log().Clear();
    Driver.Click(cb, 5, 10);
    EXPECT_EQ(Check(cb), LRESULT(BST_CHECKED));
    // The click also moves focus to the box, and the space-key part below relies on that.
    EXPECT_EQ(GetFocus(), cb);
    EXPECT_EQ(Commands(cb), std::vector<WORD>{BN_CLICKED});
    // The WM_COMMAND carries the control's id.
    for (auto& e : Log().For(Parent)) {
        if (e.Msg == WM_COMMAND) {
            // The low word of wParam carries the id 11 given at creation.
            EXPECT_EQ(LOWORD(e.W), 11);
        }
    }
    Driver.Click(cb, 5, 10);
    EXPECT_EQ(Check(cb), LRESULT(BST_UNCHECKED));

    // Pressing, leaving the button and releasing outside is no click.
    Log().Clear();
    // The drag presses inside the box and releases well outside it, so neither the state nor any
    // notification changes, and capture is released.
    Driver.Drag(cb, TPoint(5, 10), TPoint(200, 100));
    EXPECT_EQ(Check(cb), LRESULT(BST_UNCHECKED));
    EXPECT_TRUE(Commands(cb).empty());
    EXPECT_EQ(GetCapture(), nullptr);

    // Space while focused clicks too; the button shows pressed between down and up.
    Driver.KeyDown(VK_SPACE);
    EXPECT_TRUE(SendMessage(cb, BM_GETSTATE, 0, 0) & BST_PUSHED);
    Driver.KeyUp(VK_SPACE);
    EXPECT_FALSE(SendMessage(cb, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(Check(cb), LRESULT(BST_CHECKED));
    EXPECT_EQ(Commands(cb), std::vector<WORD>{BN_CLICKED});
}

TEST_F(WcButtonTest, CheckStatesPerKind) {
    // BM_SETCHECK with each value, per kind of button: what BM_GETCHECK then answers.
    struct Case {
        DWORD Kind;
        WPARAM Set;
        LRESULT Got;
    } cases[] = {
        {BS_CHECKBOX, BST_CHECKED, BST_CHECKED},       {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},
        {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE}, {BS_AUTO3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},    {BS_PUSHBUTTON, BST_CHECKED, 0},
        {BS_GROUPBOX, BST_CHECKED, 0},
    };
    // A two-state box turns BST_INDETERMINATE into checked, only the 3-state kinds keep it, and
    // push buttons and group boxes answer 0.
    for (auto& k : cases) {
        HWND b = Button(k.Kind, Bounds(10, 10, 100, 20), 1);
        SendMessage(b, BM_SETCHECK, k.Set, 0);
        EXPECT_EQ(Check(b), k.Got) << "kind " << k.Kind << " set " << k.Set;
        DestroyWindow(b);
    }

    // Clicks: a plain check box leaves its state to the parent; auto 3-state cycles.
    HWND plain = Button(BS_CHECKBOX, Bounds(10, 10, 100, 20), 2);
    HWND tri = Button(BS_AUTO3STATE, Bounds(10, 40, 100, 20), 3);
    Driver.ProcessMessages();
    // BS_CHECKBOX is not automatic, so the click leaves it unchecked.
    Driver.Click(plain, 5, 5);
    EXPECT_EQ(Check(plain), 0);
    std::vector<LRESULT> seen;
    for (int i = 0; i < 4; ++i) {
        Driver.Click(tri, 5, 5);
        seen.push_back(Check(tri));
    }
    // Starting unchecked, the auto 3-state box goes checked, indeterminate, unchecked and back to
    // checked over four clicks.
    EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
}

TEST_F(WcButtonTest, AutoRadioButtonsUncheckTheirGroupOnly) {
    HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP, Bounds(10, 10, 100, 20), 1, u"A");
    HWND b = Button(BS_AUTORADIOBUTTON, Bounds(10, 35, 100, 20), 2, u"B");
    HWND c = Button(BS_AUTORADIOBUTTON, Bounds(10, 60, 100, 20), 3, u"C");
    HWND x = Button(BS_AUTORADIOBUTTON | WS_GROUP, Bounds(10, 90, 100, 20), 4, u"X");
    Driver.ProcessMessages();
    // WS_GROUP on X starts a second group, so A, B and C form one group and X stands alone.
    Driver.Click(x, 5, 5);
    Driver.Click(a, 5, 5);
    EXPECT_EQ(Check(a), 1);
    Driver.Click(c, 5, 5);
    // Clicking C unchecks A and B but leaves X checked.
    EXPECT_EQ(std::vector<LRESULT>({Check(a), Check(b), Check(c), Check(x)}), std::vector<LRESULT>({0, 0, 1, 1}));
    // Only the checked one of a group is a tab stop.
    EXPECT_TRUE(GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtr(a, GWL_STYLE) & WS_TABSTOP);
    // BM_CLICK behaves like the mouse.
    Log().Clear();
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(std::vector<LRESULT>({Check(a), Check(b), Check(c)}), std::vector<LRESULT>({0, 1, 0}));
    EXPECT_EQ(Commands(b), std::vector<WORD>{BN_CLICKED});
    // A disabled button ignores BM_CLICK.
    EnableWindow(a, FALSE);
    // A is disabled, so BM_CLICK leaves it unchecked after B took the check.
    SendMessage(a, BM_CLICK, 0, 0);
    EXPECT_EQ(Check(a), 0);
}

TEST_F(WcButtonTest, OwnerDrawButtonGetsItsStates) {
    HWND od = Button(BS_OWNERDRAW, Bounds(10, 10, 80, 30), 21);
    std::vector<UINT> states;
    // The handler intercepts WM_DRAWITEM on the parent and records each itemState drawn.
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (h == Parent && m == WM_DRAWITEM) {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            EXPECT_EQ(di->CtlType, ODT_BUTTON);
            EXPECT_EQ(di->CtlID, 21u);
            EXPECT_EQ(di->hwndItem, od);
            states.push_back(di->itemState);
            r = TRUE;
            return true;
        }
        return false;
    };
    UpdateWindow(od);
    ASSERT_FALSE(states.empty());
    // Before any input the button draws with no state bits.
    EXPECT_EQ(states.back(), 0u);
    Driver.MoveTo(od, 5, 5);
    Driver.Press();
    UpdateWindow(od);
    // While pressed it draws as selected and, because the press focused it, as focused.
    EXPECT_EQ(states.back(), ODS_SELECTED | ODS_FOCUS);
    Driver.Release();
    UpdateWindow(od);
    EXPECT_EQ(states.back(), UINT(ODS_FOCUS));
    EnableWindow(od, FALSE);
    UpdateWindow(od);
    // Disabling the button adds ODS_DISABLED.
    EXPECT_TRUE(states.back() & ODS_DISABLED);
}

TEST_F(WcButtonTest, PushButtonStyleAndDialogCodes) {
    HWND p = Button(BS_PUSHBUTTON, Bounds(10, 10, 80, 24), 1);
    // A plain push button reports itself as non-default until BM_SETSTYLE makes it
    // BS_DEFPUSHBUTTON.
    EXPECT_EQ(SendMessage(p, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(p, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(p, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongPtr(p, GWL_STYLE) & WS_CHILD); // the high word survives
    // BM_SETSTATE sets the pushed look directly.
    SendMessage(p, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(SendMessage(p, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(WcButtonTest, StaticNotifiesOnlyWhenAsked) {
    HWND quiet = CreateWindowEx(0, WC_STATIC, u"Quiet", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 80, 20, Parent,
                                nullptr, nullptr, nullptr);
    HWND loud = CreateWindowEx(0, WC_STATIC, u"Loud", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 80, 20, Parent,
                               reinterpret_cast<HMENU>(std::intptr_t(5)), nullptr, nullptr);
    Driver.ProcessMessages();
    Log().Clear();
    Driver.Click(quiet, 5, 5);
    // The click falls through to the parent beneath the label.
    EXPECT_TRUE(Log().Has(Parent, WM_LBUTTONDOWN));
    Driver.AdvanceTime(1000);
    Driver.Click(loud, 5, 5);
    EXPECT_EQ(Commands(loud), std::vector<WORD>{STN_CLICKED});
    // A label with SS_NOTIFY reports STN_CLICKED to its parent and answers DLGC_STATIC.
    EXPECT_EQ(SendMessage(loud, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(WcButtonTest, ProgressRangePositionAndStep) {
    HWND pb = CreateWindowEx(0, PROGRESS_CLASS, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 18, Parent, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(pb);
    SendMessage(pb, PBM_SETRANGE32, 10, 50);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 10); // clamped into the new range
    EXPECT_EQ(SendMessage(pb, PBM_SETPOS, 30, 0), 10); // answers the old position
    // 99 is clamped to the top of 50, and PBM_DELTAPOS then adds -15 to reach 35.
    EXPECT_EQ(SendMessage(pb, PBM_SETPOS, 99, 0), 30);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessage(pb, PBM_DELTAPOS, WPARAM(-15), 0), 50);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 35);
    PBRANGE r{};
    EXPECT_EQ(SendMessage(pb, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 10);
    EXPECT_EQ(r.iHigh, 50);
    // Stepping past the top wraps round.
    SendMessage(pb, PBM_SETSTEP, 10, 0);
    SendMessage(pb, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 45);
    SendMessage(pb, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 15);
    // PBM_SETSTATE answers the previous state, and an unknown state answers 0.
    EXPECT_EQ(SendMessage(pb, PBM_SETSTATE, PBST_ERROR, 0), LRESULT(PBST_NORMAL));
    EXPECT_EQ(SendMessage(pb, PBM_GETSTATE, 0, 0), LRESULT(PBST_ERROR));
    EXPECT_EQ(SendMessage(pb, PBM_SETSTATE, 9, 0), 0); // not a state
    UpdateWindow(pb); // paints without trouble
}

// A split button: the drop-down part reports BCN_DROPDOWN on the press (with the part's
// rectangle) and no click; the rest clicks as a push button does. The split styles move or
// remove the part.
TEST_F(WcButtonTest, SplitButtonPartsReportDropDownOrClick) {
    HWND b = Button(BS_SPLITBUTTON, Bounds(10, 10, 120, 30), 21, u"Save");
    std::vector<RECT> drops;
    bool noCaptureDuring = false;
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        auto* nm = reinterpret_cast<NMBCDROPDOWN*>(l);
        // Only BCN_DROPDOWN from this button is handled; every other message falls through to
        // default handling.
        if (h != Parent || m != WM_NOTIFY || nm->hdr.hwndFrom != b || nm->hdr.code != BCN_DROPDOWN) return false;
        EXPECT_EQ(nm->hdr.idFrom, 21u);
        drops.push_back(nm->rcButton);
        noCaptureDuring = GetCapture() == nullptr; // no capture held while the parent shows its menu
        r = 0;
        return true;
    };
    Driver.ProcessMessages();
    struct Case {
        UINT SplitStyle;
        int SplitWidth;
        int X;
        bool Drops;
        RECT Part;
    } cases[] = {{0, 0, 112, true, RECT(104, 0, 120, 30)},     {0, 0, 60, false, RECT()},
                 {0, 30, 95, true, RECT(90, 0, 120, 30)},      {BCSS_ALIGNLEFT, 0, 5, true, RECT(0, 0, 16, 30)},
                 {BCSS_ALIGNLEFT, 0, 112, false, RECT()},      {BCSS_NOSPLIT, 0, 30, true, RECT(0, 0, 120, 30)}};
    // With no width set, the drop-down part is the 16 pixels at the right edge (104 to 120 of a
    // 120-wide button), or at the left edge with BCSS_ALIGNLEFT; a width of 30 moves the edge to
    // 90, and BCSS_NOSPLIT makes the whole button the part, so any click drops down.
    for (auto& k : cases) {
        BUTTON_SPLITINFO si{BCSIF_STYLE | BCSIF_SIZE, nullptr, k.SplitStyle, SIZE(k.SplitWidth, 0)};
        ASSERT_TRUE(SendMessage(b, BCM_SETSPLITINFO, 0, reinterpret_cast<LPARAM>(&si)));
        drops.clear();
        Log().Clear();
        Driver.AdvanceTime(1000);
        Driver.Click(b, k.X, 15);
        EXPECT_EQ(drops.size(), k.Drops ? 1u : 0u) << k.X;
        if (k.Drops && !drops.empty()) {
            EXPECT_EQ(drops[0], k.Part) << k.X;
            EXPECT_TRUE(noCaptureDuring);
        }
        EXPECT_EQ(Commands(b), k.Drops ? std::vector<WORD>{} : std::vector<WORD>{BN_CLICKED}) << k.X;
        // After each click the pushed look is cleared, whether the button dropped down or clicked.
        EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    }
    BUTTON_SPLITINFO got{BCSIF_STYLE | BCSIF_SIZE, nullptr, 0, SIZE()};
    SendMessage(b, BCM_GETSPLITINFO, 0, reinterpret_cast<LPARAM>(&got));
    // The last case left BCSS_NOSPLIT set, and its width of 0 reads back as 16.
    EXPECT_EQ(got.uSplitStyle, BCSS_NOSPLIT);
    EXPECT_EQ(got.size.cx, 16);
    // Split buttons and command links are push buttons to the dialog keys.
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // A default command link reports itself as the default push button.
    HWND def = Button(BS_DEFCOMMANDLINK, Bounds(10, 50, 200, 50), 22);
    EXPECT_EQ(SendMessage(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(WcButtonTest, CommandLinkNoteAndStyleChanges) {
    HWND link = Button(BS_COMMANDLINK, Bounds(10, 10, 220, 60), 31, u"Install");
    HWND push = Button(BS_PUSHBUTTON | BS_MULTILINE | BS_LEFT, Bounds(10, 80, 90, 40), 32);
    // A note can only be set on a command link; a push button refuses BCM_SETNOTE.
    EXPECT_FALSE(SendMessage(push, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(u"x")));
    EXPECT_TRUE(SendMessage(link, BCM_SETNOTE, 0, reinterpret_cast<LPARAM>(u"Copies the files")));
    // The length is 16 characters, not counting the zero.
    EXPECT_EQ(SendMessage(link, BCM_GETNOTELENGTH, 0, 0), 16);
    // Too small a buffer is refused with the size needed; a big enough one gets the note.
    Char buf[32]{};
    DWORD size = 4;
    EXPECT_FALSE(SendMessage(link, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), reinterpret_cast<LPARAM>(buf)));
    // The size needed counts the zero: 16 plus 1.
    EXPECT_EQ(size, 17u);
    size = 32;
    EXPECT_TRUE(SendMessage(link, BCM_GETNOTE, reinterpret_cast<WPARAM>(&size), reinterpret_cast<LPARAM>(buf)));
    EXPECT_EQ(String(buf), u"Copies the files");
    Driver.ProcessMessages();
    Log().Clear();
    Driver.Click(link, 100, 30);
    EXPECT_EQ(Commands(link), std::vector<WORD>{BN_CLICKED});
    // BM_SETSTYLE changes the type alone.
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The low word holds the button type and the BS_ flags; only the type changed, from push to
    // default push, and BS_MULTILINE and BS_LEFT remain.
    EXPECT_EQ(DWORD(GetWindowLong(push, GWL_STYLE)) & 0xFFFF, BS_DEFPUSHBUTTON | BS_MULTILINE | BS_LEFT);
    // Repainting the parent draws the restyled buttons once more.
    UpdateWindow(Parent);
}

} // namespace
