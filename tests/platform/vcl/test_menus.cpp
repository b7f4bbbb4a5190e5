/*
 * Exercises menu items, popup menus and hints through the shared form test helpers. Items are
 * built into a tree under a popup menu's root item and then shown with Popup, which the tests
 * expect to block until an item is chosen, Escape is pressed, a click lands outside, or no input
 * is left. Keyboard and mouse input is queued with the WinInput helpers, either before Popup or
 * from inside OnPopup. A one-shot timer passes the open menu window to the callback in gInMenu.
 * Click handlers append the item caption to a shared log, so each test can check which item fired,
 * and the hint tests move the pointer with Driver and advance its clock past HintPause and
 * HintHidePause.
 */
#include "test_controls_util.h"

#include "vcl/Menus.h"

#include <functional>

using namespace ctltest;

namespace {

using TMenusTest = TControlsTest;

// Creates an owned item that is not yet in any menu. When Log is given, OnClick pushes the UTF-8
// caption with its ampersand, so "E&xit" is logged as "E&xit". The lambda keeps only the Log
// pointer, so the vector must outlive every click.
TMenuItem* Item(TComponent* Owner, const char16_t* Caption, std::vector<std::string>* Log = nullptr) {
    auto* i = new TMenuItem(Owner);
    i->SetCaption(Caption);
    if (Log) {
        std::string name = UTF8Encode(Caption);
        i->OnClick = TNotifyEvent([Log, name](TObject*) { Log->push_back(name); });
    }
    return i;
}

TEST_F(TMenusTest, ItemsFormATree) {
    TForm* form = NewForm();
    auto* menu = new TPopupMenu(form);
    TMenuItem* root = menu->Items();
    TMenuItem* a = Item(form, u"&Open");
    TMenuItem* b = Item(form, u"-");
    TMenuItem* c = Item(form, u"E&xit");
    root->Add(a);
    root->Add(c);
    // Insert at index 1 shifts c to index 2, giving the order a, b, c.
    root->Insert(1, b);
    EXPECT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Items(1), b);
    EXPECT_TRUE(b->IsLine());
    EXPECT_EQ(c->MenuIndex(), 2);
    EXPECT_EQ(c->Parent(), root);
    // Find is expected to ignore case and the accelerator ampersand, so "exit" matches "E&xit".
    EXPECT_EQ(root->Find(u"exit"), c);
    EXPECT_EQ(c->GetParentMenu(), menu);
    EXPECT_THROW(root->Add(a), EMenuError);   // already in a menu
    // Count is 3 here, so index 5 is out of range and raises instead of returning null.
    EXPECT_THROW(root->Items(5), EMenuError);
    root->Delete(1); // taken out, not freed
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(root->Count(), 2);
    // b has left the tree without being freed, so it is deleted here by hand.
    delete b;
    // Radio items of one group uncheck each other; Default is one per menu.
    TMenuItem* r1 = Item(form, u"One");
    TMenuItem* r2 = Item(form, u"Two");
    // Both radio items share group 3 under a, which makes a a sub-menu.
    for (TMenuItem* r : {r1, r2}) {
        r->SetRadioItem(true);
        r->SetGroupIndex(3);
        a->Add(r);
    }
    r1->SetChecked(true);
    // Checking r2 in the same group is expected to clear r1.
    r2->SetChecked(true);
    EXPECT_FALSE(r1->Checked());
    r1->SetDefault(true);
    // Default is expected to move to r2 and leave r1 unset.
    r2->SetDefault(true);
    EXPECT_FALSE(r1->Default());
    // Clear frees the sub-items.
    a->Clear();
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(form->FindComponent(u""), nullptr);
    // Shortcuts as text and back.
    EXPECT_EQ(ShortCutToText(ShortCut('S', {ssCtrl})), u"Ctrl+S");
    // The text form lists Shift before Ctrl and names the F-keys, and it parses to the same packed
    // value ShortCut builds.
    EXPECT_EQ(TextToShortCut(u"Shift+Ctrl+F5"), TShortCut(VK_F5 | scShift | scCtrl));
    c->SetShortCut(ShortCut(VK_F4, {ssAlt}));
    // The search covers the items under Items and matches the packed key and modifier value.
    EXPECT_EQ(menu->FindItemByShortCut(TShortCut(VK_F4 | scAlt)), c);
}

TEST_F(TMenusTest, PopupTracksUntilAnItemIsChosen) {
    TForm* form = NewForm(0, 0, 400, 300);
    form->Show();
    std::vector<std::string> log;
    auto* menu = new TPopupMenu(form);
    TMenuItem* open = Item(form, u"&Open", &log);
    TMenuItem* line = Item(form, u"-", &log);
    TMenuItem* off = Item(form, u"&Disabled", &log);
    TMenuItem* hidden = Item(form, u"&Hidden", &log);
    TMenuItem* exit = Item(form, u"E&xit", &log);
    off->SetEnabled(false);
    hidden->SetVisible(false);
    // Items are added in this order, so a first Down from no selection lands on Open, and a second
    // Down skips the separator, Disabled and Hidden to reach Exit.
    for (TMenuItem* i : {open, line, off, hidden, exit}) menu->Items()->Add(i);
    int popups = 0;
    HWND seenWindow = nullptr;
    menu->OnPopup = TNotifyEvent([&](TObject*) { ++popups; });

    // Down skips the separator, the disabled and the hidden item.
    WinInputKey(VK_DOWN, true);
    WinInputKey(VK_DOWN, false);
    WinInputKey(VK_DOWN, true);
    WinInputKey(VK_DOWN, false);
    WinInputKey(VK_RETURN, true);
    WinInputKey(VK_RETURN, false);
    menu->Popup(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"E&xit"}));
    EXPECT_EQ(popups, 1);
    // Once Popup has returned, no popup window remains active.
    EXPECT_EQ(TPopupMenu::ActivePopupWindow(), nullptr);

    // Escape closes without a choice; so does a click outside the menu.
    log.clear();
    WinInputKey(VK_ESCAPE, true);
    WinInputKey(VK_ESCAPE, false);
    menu->Popup(100, 100);
    // The point 390,290 is inside the 400 x 300 form but away from a menu opened at 100,100, so
    // the click is outside the menu.
    WinInputMouseMove(390, 290);
    WinInputMouseButton(0, true);
    WinInputMouseButton(0, false);
    // Each Popup is expected to use up only its own queued input: the first ends on Escape, the
    // second on the outside click.
    menu->Popup(100, 100);
    EXPECT_TRUE(log.empty());

    // Accelerator characters choose directly; a click on an item chooses it.
    WinInputKey('O', true);
    WinInputKey('O', false);
    menu->Popup(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"&Open"}));
    log.clear();
    // The handler still counts popups and now queues a click 12 pixels below the popup point,
    // where the test expects the Open item to be.
    menu->OnPopup = TNotifyEvent([&](TObject*) {
        ++popups;
        // The window appears after OnPopup; the click is queued for the loop.
        WinInputMouseMove(110, 100 + 12);
        WinInputMouseButton(0, true);
        WinInputMouseButton(0, false);
    });
    menu->Popup(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"&Open"}));
    (void)seenWindow;
    // Nothing arrives: the menu closes on its own.
    log.clear();
    // With no handler and nothing queued, Popup is expected to return without a choice rather than
    // wait.
    menu->OnPopup = nullptr;
    menu->Popup(100, 100);
    EXPECT_TRUE(log.empty());
}

TEST_F(TMenusTest, ContextMenuOfAControlPopsUpItsPopupMenu) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* panel = Make<TTestPanel>(form, "Panel", 10, 10, 200, 100);
    auto* menu = new TPopupMenu(form);
    std::vector<std::string> log;
    menu->Items()->Add(Item(form, u"&Copy", &log));
    // Linking the menu lets a click on the panel through Driver with button 1 open it, with the
    // panel as PopupComponent.
    panel->SetPopupMenu(menu);
    TComponent* popupFor = nullptr;
    menu->OnPopup = TNotifyEvent([&](TObject*) {
        popupFor = menu->PopupComponent();
        WinInputKey(VK_RETURN, true); // the first item is not selected yet: Enter does nothing
        // Down selects Copy and the second Return chooses it.
        WinInputKey(VK_DOWN, true);
        WinInputKey(VK_RETURN, true);
    });
    form->Show();
    Driver.Click(panel->Handle(), 20, 20, 1);
    EXPECT_EQ(popupFor, panel);
    EXPECT_EQ(log, (std::vector<std::string>{"&Copy"}));
    // OnContextPopup can take the request instead.
    log.clear();
    // Setting handled to true takes the request away from the popup menu, so nothing is logged.
    panel->OnContextPopup = TContextPopupEvent([](TObject*, TPoint, bool& handled) { handled = true; });
    Driver.Click(panel->Handle(), 20, 20, 1);
    EXPECT_TRUE(log.empty());
    // Freeing the menu is expected to clear the panel's reference to it.
    delete menu;
    EXPECT_EQ(panel->PopupMenu(), nullptr);
}

// This callback sits at namespace scope because the timer procedure below cannot carry captures.
std::function<void(HWND)> gInMenu;
// This is the procedure for a thread timer with no window. It kills its own timer first so that it
// fires only once, then calls gInMenu with the active popup window when both exist.
void InMenuTimer(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    if (HWND w = TPopupMenu::ActivePopupWindow(); w && gInMenu) gInMenu(w);
}

// The menu shown is the window manager's, built from the visible items with their states; a
// sub-item is chosen through its sub-menu.
TEST_F(TMenusTest, PopupShowsTheItemsAsAWindowManagerMenu) {
    TForm* form = NewForm(0, 0, 400, 300);
    form->Show();
    std::vector<std::string> log;
    auto* menu = new TPopupMenu(form);
    TMenuItem* open = Item(form, u"&Open", &log);
    TMenuItem* off = Item(form, u"&Disabled", &log);
    TMenuItem* hidden = Item(form, u"&Hidden", &log);
    TMenuItem* radio = Item(form, u"&Radio", &log);
    TMenuItem* more = Item(form, u"&More", &log);
    TMenuItem* inner = Item(form, u"&Inner", &log);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    open->SetDefault(true);
    off->SetEnabled(false);
    hidden->SetVisible(false);
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    more->Add(inner);
    // The separator is made inline without a log. Hidden is added but is expected to be left out,
    // so 6 items give 5 menu entries.
    for (TMenuItem* i : {open, Item(form, u"-"), off, hidden, radio, more}) menu->Items()->Add(i);
    menu->SetAlignment(paRight);
    // A 10 ms timer is started from OnPopup because the menu window exists only after OnPopup
    // returns, and the timer then fires inside the menu loop.
    menu->OnPopup = TNotifyEvent([](TObject*) { SetTimer(nullptr, 0, 10, &InMenuTimer); });
    int looks = 0;
    gInMenu = [&](HWND w) {
        ++looks;
        Char cls[16] = {};
        GetClassName(w, cls, 16);
        EXPECT_EQ(String(cls), u"#32768");
        RECT wr{};
        GetWindowRect(w, &wr);
        EXPECT_EQ(wr.Right, 300); // right-aligned at the point
        EXPECT_EQ(wr.Top, 100);
        // MN_GETHMENU asks the popup window for the menu handle it displays.
        HMENU m = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));
        ASSERT_EQ(GetMenuItemCount(m), 5);
        Char buf[32] = {};
        GetMenuString(m, 0, buf, 32, MF_BYPOSITION);
        EXPECT_EQ(String(buf), u"&Open\tCtrl+O");
        // The expected states in order are: Open as default, the separator, Disabled grayed, Radio
        // radio-checked, and More as a popup whose high byte holds its item count, 1 for Inner.
        const UINT want[] = {MF_DEFAULT, MF_SEPARATOR, MF_GRAYED, MF_CHECKED | MFT_RADIOCHECK, (1u << 8) | MF_POPUP};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuState(m, UINT(i), MF_BYPOSITION), want[i]) << i;
        WinInputKey('M', true); // opens More's sub-menu
        WinInputKey('M', false);
        WinInputKey('I', true);
        WinInputKey('I', false);
    };
    // With paRight alignment, popping up at 300,100 puts the window's right edge at x 300 and its
    // top at y 100.
    menu->Popup(300, 100);
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"&Inner"}));
    EXPECT_EQ(TPopupMenu::ActivePopupWindow(), nullptr);
    // An item freed while the menu is open is not clicked.
    log.clear();
    gInMenu = [&](HWND) {
        // radio is freed while its entry is still shown, so choosing R must not reach the freed
        // item's handler.
        delete radio;
        WinInputKey('R', true);
        WinInputKey('R', false);
        WinInputKey(VK_ESCAPE, true); // in case R chose nothing
    };
    menu->Popup(300, 100);
    EXPECT_TRUE(log.empty());
    // This clears the callback so that a later timer finds nothing to run.
    gInMenu = nullptr;
}

// ---------------------------------------------------------------------------------------------
using THintsTest = TControlsTest;

TEST_F(THintsTest, HintShowsAfterThePauseAndHidesOnLeaving) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* a = Make<TTestPanel>(form, "A", 10, 10, 100, 50);
    auto* b = Make<TTestPanel>(form, "B", 150, 10, 100, 50);
    a->SetHint(u"First hint");
    a->SetShowHint(true);
    b->SetHint(u"Second");
    b->SetShowHint(true);
    form->Show();
    Driver.ProcessMessages();
    Driver.MoveTo(a->Handle(), 20, 20);
    // Returns the hint caption only while the hint window exists, has a handle and is visible, and
    // an empty string otherwise.
    auto shown = [] {
        THintWindow* h = Application->HintWindow_();
        return h && h->HandleAllocated() && IsWindowVisible(h->Handle()) ? h->Caption() : String();
    };
    EXPECT_EQ(shown(), u"");
    // Resting over a for 10 ms past HintPause shows its hint.
    Driver.AdvanceTime(Application->HintPause() + 10);
    EXPECT_EQ(shown(), u"First hint");
    // Moving to b hides a's hint at once, and b's hint then needs its own pause.
    Driver.MoveTo(b->Handle(), 20, 20);
    EXPECT_EQ(shown(), u"");
    Driver.AdvanceTime(Application->HintPause() + 10);
    EXPECT_EQ(shown(), u"Second");
    Application->CancelHint();
    EXPECT_EQ(shown(), u"");
    // A control without ShowHint shows nothing, and the hide pause ends a hint by itself.
    b->SetShowHint(false);
    Driver.MoveTo(a->Handle(), 30, 30);
    Driver.MoveTo(b->Handle(), 30, 30);
    Driver.AdvanceTime(Application->HintPause() + 10);
    EXPECT_EQ(shown(), u"");
    Driver.MoveTo(a->Handle(), 40, 40);
    Driver.AdvanceTime(Application->HintPause() + 10);
    EXPECT_EQ(shown(), u"First hint");
    // HintHidePause ends the hint without any pointer move.
    Driver.AdvanceTime(Application->HintHidePause() + 10);
    EXPECT_EQ(shown(), u"");
}

// This panel answers CM_HINTSHOW itself. It replaces the hint text with one built from the cursor
// X and sets Result to 1 to refuse the hint when Refuse is set, or 0 to allow it. All other
// messages go to the base Dispatch.
class THintShowPanel : public TTestPanel {
public:
    explicit THintShowPanel(TComponent* AOwner) : TTestPanel(AOwner) {}
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_HINTSHOW) {
            // For this message LParam carries a pointer to the THintInfo being prepared.
            auto* info = reinterpret_cast<THintInfo*>(M.LParam);
            info->HintStr = u"At " + IntToStr(Integer(info->CursorPos.X));
            M.Result = Refuse ? 1 : 0;
            return;
        }
        TTestPanel::Dispatch(M);
    }
    bool Refuse = false;
};

TEST_F(THintsTest, CmHintShowMayChangeOrRefuseTheHint) {
    TForm* form = NewForm(0, 0, 400, 300);
    auto* p = new THintShowPanel(form);
    p->SetBounds(10, 10, 100, 50);
    p->SetParent(form);
    p->SetHint(u"plain");
    p->SetShowHint(true);
    form->Show();
    Driver.ProcessMessages();
    Driver.MoveTo(p->Handle(), 25, 20);
    Driver.AdvanceTime(Application->HintPause() + 10);
    ASSERT_NE(Application->HintWindow_(), nullptr);
    // The cursor rests at 25,20 within the panel, so CursorPos.X is 25 and the caption becomes "At
    // 25" in place of "plain".
    EXPECT_EQ(Application->HintWindow_()->Caption(), u"At 25");
    Application->CancelHint();
    p->Refuse = true;
    // Leaving for the form first makes the next move a new entry into p, so a new hint cycle
    // starts.
    Driver.MoveTo(form->Handle(), 300, 200);
    Driver.MoveTo(p->Handle(), 30, 20);
    Driver.AdvanceTime(Application->HintPause() + 10);
    // A refused hint must leave no visible hint window.
    EXPECT_FALSE(Application->HintWindow_()->HandleAllocated() && IsWindowVisible(Application->HintWindow_()->Handle()));
}

} // namespace
