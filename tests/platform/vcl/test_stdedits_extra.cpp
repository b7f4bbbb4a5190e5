// The edits' context menu through the controls, type-ahead in list and combo boxes, owner
// ordering reflected to the control, and a scroll box's range following its children.

#include "test_controls_util.h"
#include "vcl/Menus.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdCtrls.h"

#include <functional>

using namespace ctltest;

namespace {

// Steps run from timers once a popup menu's loop is under way: the menu's window and handle.
using TMenuStep = std::function<void(HWND, HMENU)>;
std::vector<TMenuStep>& MenuSteps() {
    static std::vector<TMenuStep> steps;
    return steps;
}
void InMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (MenuSteps().empty()) return;
    TMenuStep step = std::move(MenuSteps().front());
    MenuSteps().erase(MenuSteps().begin());
    if (!MenuSteps().empty()) SetTimer(nullptr, 0, 10, &InMenuTimer);
    HWND w = FindWindow(u"#32768", nullptr);
    ASSERT_NE(w, nullptr);
    step(w, reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0)));
}
void WhileMenuOpen(TMenuStep step) {
    MenuSteps() = {std::move(step)};
    SetTimer(nullptr, 0, 10, &InMenuTimer);
}
// Clicks the menu's item at a position (Undo, -, Cut, Copy, Paste, Delete, -, Select All).
TMenuStep ClickItem(int pos) {
    return [pos](HWND, HMENU m) {
        RECT r{};
        ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(pos), &r));
        WinInputMouseMove((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        WinInputMouseButton(0, true);
        WinInputMouseButton(0, false);
    };
}
void Keys(std::initializer_list<UINT> vks) {
    for (UINT vk : vks) {
        WinInputKey(vk, true);
        WinInputKey(vk, false);
    }
}
void SetClipboardText(const String& s) {
    OpenClipboard(nullptr);
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(Char));
    auto* p = static_cast<Char*>(GlobalLock(g));
    std::copy(s.c_str(), s.c_str() + s.size() + 1, p);
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
}

class StdEditsExtraTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm(50, 50, 420, 320);
        Form->Show();
    }
    void TearDown() override {
        MenuSteps().clear();
        TControlsTest::TearDown();
    }
};

TEST_F(StdEditsExtraTest, EditContextMenuPastesAndSelectsAll) {
    auto* e = Make<TEdit>(Form, "Edit1", 10, 10, 150, 21);
    auto* m = Make<TMemo>(Form, "Memo1", 10, 40, 150, 80);
    e->SetText(u"abc");
    m->SetText(u"line");
    int changes = 0;
    e->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    SetClipboardText(u"XY");
    for (TCustomEdit* c : {static_cast<TCustomEdit*>(e), static_cast<TCustomEdit*>(m)}) {
        String before = c->Text();
        Driver.Click(c->Handle(), 5, 5);
        c->SetSelStart(int(before.size()));
        // Right click, Paste with the mouse.
        WhileMenuOpen(ClickItem(4));
        Driver.Click(c->Handle(), 20, 5, 1);
        EXPECT_EQ(c->Text(), before + u"XY");
        // The menu key (Shift+F10), then Select All by its accelerator.
        WinInputKey(VK_SHIFT, true);
        Keys({VK_F10});
        WinInputKey(VK_SHIFT, false);
        Keys({'A'});
        Driver.ProcessMessages();
        EXPECT_EQ(c->SelLength(), int(before.size()) + 2);
        EXPECT_EQ(c->SelText(), c->Text());
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(StdEditsExtraTest, OwnPopupMenuOrContextPopupWinsOverTheEditMenu) {
    auto* e = Make<TEdit>(Form, "Edit1", 10, 10, 150, 21);
    auto* menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(Form);
    item->SetCaption(u"&Mine");
    std::vector<std::string> log;
    item->OnClick = TNotifyEvent([&](TObject*) { log.push_back("mine"); });
    menu->Items()->Add(item);
    menu->OnPopup = TNotifyEvent([&](TObject*) {
        log.push_back(FindWindow(u"#32768", nullptr) ? "system menu too" : "popup");
        Keys({'M'});
    });
    e->SetPopupMenu(menu);
    Driver.Click(e->Handle(), 5, 5, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "mine"}));
    // The form's popup menu is not the edit's: the edit's own menu shows.
    e->SetPopupMenu(nullptr);
    Form->SetPopupMenu(menu);
    log.clear();
    bool edits = false;
    WhileMenuOpen([&](HWND, HMENU m) {
        edits = GetMenuItemCount(m) == 8;
        Keys({VK_ESCAPE});
    });
    Driver.Click(e->Handle(), 5, 5, 1);
    EXPECT_TRUE(edits);
    EXPECT_TRUE(log.empty());
    // OnContextPopup may take the request: no menu at all.
    e->OnContextPopup = TContextPopupEvent([&](TObject*, TPoint p, bool& handled) {
        log.push_back(p.X == 5 && p.Y == 5 ? "asked at the point" : "asked elsewhere");
        handled = true;
    });
    WhileMenuOpen([&](HWND, HMENU) { log.push_back("menu shown"); });
    Driver.Click(e->Handle(), 5, 5, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"asked at the point"}));
    Form->SetPopupMenu(nullptr);
}

TEST_F(StdEditsExtraTest, ComboEditShowsTheEditMenuUnlessTheComboHasOne) {
    auto* c = Make<TComboBox>(Form, "Combo1", 10, 10, 150, 21);
    c->SetText(u"ab");
    SetClipboardText(u"Z");
    HWND edit = c->EditHandle();
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 2, 2);
    WhileMenuOpen(ClickItem(4));
    Driver.Click(edit, 5, 5, 1);
    EXPECT_EQ(c->Text(), u"abZ");
    auto* menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(Form);
    item->SetCaption(u"&Combo");
    menu->Items()->Add(item);
    TComponent* shownFor = nullptr;
    menu->OnPopup = TNotifyEvent([&](TObject*) {
        shownFor = menu->PopupComponent();
        Keys({VK_ESCAPE});
    });
    c->SetPopupMenu(menu);
    Driver.Click(edit, 5, 5, 1);
    EXPECT_EQ(shownFor, c);
}

// ---------------------------------------------------------------------------------------------
TEST_F(StdEditsExtraTest, ListAndComboTypeAheadExtendsWithinTheDelay) {
    const std::vector<String> items{u"alpha", u"apple", u"banana", u"bandana", u"band", u"cherry"};
    struct TStep {
        const Char* Typed;
        UInt64 PauseBefore;
        int Want;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
    } cases[] = {
        {"fast: one prefix", {{u"ban", 0, 2}, {u"dan", 100, 3}}},
        {"slow: each letter starts again", {{u"b", 0, 2}, {u"a", 600, 0}, {u"b", 600, 2}}},
        {"fast, no item has the prefix", {{u"ab", 0, 0}}},
        {"mixed", {{u"a", 0, 0}, {u"p", 300, 1}, {u"c", 500, 5}}},
        {"backspace takes a letter back", {{u"band", 0, 3}, {u"\b", 100, 2}}},
        {"no match keeps the selection", {{u"c", 0, 5}, {u"x", 100, 5}}},
    };
    auto* lb = Make<TListBox>(Form, "List1", 10, 10, 150, 120);
    auto* cb = Make<TComboBox>(Form, "Combo1", 200, 10, 150, 21);
    cb->SetStyle(csDropDownList);
    for (auto& s : items) {
        lb->Items()->Add(s);
        cb->Items()->Add(s);
    }
    int clicks = 0, selects = 0;
    lb->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    cb->OnSelect = TNotifyEvent([&](TObject*) { ++selects; });
    for (const auto& c : cases)
        for (TWinControl* w : {static_cast<TWinControl*>(lb), static_cast<TWinControl*>(cb)}) {
            Driver.AdvanceTime(1000);
            lb->SetItemIndex(-1);
            cb->SetItemIndex(-1);
            w->SetFocus();
            for (const auto& s : c.Steps) {
                Driver.AdvanceTime(s.PauseBefore);
                if (s.Typed[0] == u'\b') Driver.KeyPress(VK_BACK);
                else Driver.TypeText(s.Typed);
                int at = w == lb ? lb->ItemIndex() : cb->ItemIndex();
                EXPECT_EQ(at, s.Want) << c.Name << " " << UTF8Encode(w->Name()) << " " << UTF8Encode(s.Typed);
            }
        }
    EXPECT_GT(clicks, 0);
    EXPECT_GT(selects, 0);
    // Turned off, the list's own one-letter search is left.
    lb->SetAutoComplete(false);
    lb->SetItemIndex(-1);
    lb->SetFocus();
    Driver.AdvanceTime(1000);
    Driver.TypeText(u"bc");
    EXPECT_EQ(lb->ItemIndex(), 5);
}

TEST_F(StdEditsExtraTest, EditableComboCompletesTheTypedText) {
    auto* cb = Make<TComboBox>(Form, "Combo1", 10, 10, 150, 21);
    for (auto* s : {u"alpha", u"banana", u"bandana", u"band"}) cb->Items()->Add(s);
    cb->SetText(u"");
    int changes = 0;
    cb->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    cb->SetFocus();
    struct TStep {
        const Char* Typed;
        const Char* Text;
        const Char* Selected;
        int Index;
    } steps[] = {
        {u"b", u"banana", u"anana", 1},
        {u"an", u"banana", u"ana", 1},   // the selection is typed over
        {u"d", u"bandana", u"ana", 2},
        {u"", u"band", u"", 2},      // Delete takes the completion away
        {u"z", u"bandz", u"", 2},        // nothing starts so: the text stays as typed
    };
    for (const auto& s : steps) {
        if (s.Typed[0] == 0x7f) Driver.KeyPress(VK_DELETE);
        else Driver.TypeText(s.Typed);
        EXPECT_EQ(cb->Text(), s.Text) << UTF8Encode(s.Typed);
        EXPECT_EQ(cb->SelText(), s.Selected) << UTF8Encode(s.Typed);
        EXPECT_EQ(cb->ItemIndex(), s.Index) << UTF8Encode(s.Typed);
    }
    EXPECT_EQ(changes, 6);
    // Typing before the end does not complete.
    cb->SetText(u"al");
    cb->SetSelStart(0);
    Driver.TypeText(u"x");
    EXPECT_EQ(cb->Text(), u"xal");
    cb->SetAutoComplete(false);
    cb->SetText(u"");
    Driver.TypeText(u"b");
    EXPECT_EQ(cb->Text(), u"b");
}

TEST_F(StdEditsExtraTest, VirtualListAsksOnDataFindForThePrefix) {
    auto* lb = Make<TListBox>(Form, "List1", 10, 10, 150, 120);
    lb->SetStyle(lbVirtual);
    lb->SetCount(1000);
    lb->OnData = TLBGetDataEvent([](TWinControl*, int i, String& s) { s = u"Item " + IntToStr(i); });
    std::vector<String> asked;
    lb->OnDataFind = TLBFindDataEvent([&](TWinControl*, const String& s, int& index) {
        asked.push_back(s);
        index = s == u"it" ? 42 : -1;
    });
    lb->SetFocus();
    Driver.TypeText(u"it");
    EXPECT_EQ(asked, (std::vector<String>{u"i", u"it"}));
    EXPECT_EQ(lb->ItemIndex(), 42);
    Driver.TypeText(u"z"); // no answer: the selection stays
    EXPECT_EQ(lb->ItemIndex(), 42);
    // Without a handler nothing is found and nothing breaks.
    lb->OnDataFind = nullptr;
    Driver.AdvanceTime(1000);
    Driver.TypeText(u"q");
    EXPECT_EQ(lb->ItemIndex(), 42);
}

// ---------------------------------------------------------------------------------------------
// A sorted owner-drawn list that keeps no strings: the control answers the order it is asked.
class TDataListBox : public TListBox {
public:
    explicit TDataListBox(TComponent* AOwner) : TListBox(AOwner) {}
    int Asked = 0;

protected:
    void CreateParams(TCreateParams& P) override {
        TListBox::CreateParams(P);
        P.Style = (P.Style & ~LBS_HASSTRINGS) | LBS_SORT | LBS_OWNERDRAWFIXED;
    }
    void Dispatch(TMessage& M) override {
        if (M.Msg == CN_COMPAREITEM) {
            auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(M.LParam);
            ++Asked;
            M.Result = c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
            return;
        }
        TListBox::Dispatch(M);
    }
};

TEST_F(StdEditsExtraTest, CompareItemIsReflectedToTheControl) {
    auto* lb = Make<TDataListBox>(Form, "List1", 10, 10, 150, 120);
    for (ULONG_PTR d : {30, 10, 20}) SendMessage(lb->Handle(), LB_ADDSTRING, 0, LPARAM(d));
    std::vector<LRESULT> order;
    for (int i = 0; i < 3; ++i) order.push_back(SendMessage(lb->Handle(), LB_GETITEMDATA, WPARAM(i), 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30}));
    EXPECT_GT(lb->Asked, 0);
}

// ---------------------------------------------------------------------------------------------
TEST_F(StdEditsExtraTest, ScrollBoxRangeFollowsChildrenMovedOrResized) {
    auto* box = Make<TScrollBox>(Form, "Box", 10, 10, 200, 150);
    auto* a = Make<TTestPanel>(box, "A", 10, 10, 50, 50);
    auto* b = Make<TTestPanel>(box, "B", 70, 10, 50, 50);
    Driver.ProcessMessages();
    auto bars = [&] {
        return std::make_pair(box->HorzScrollBar()->IsScrollBarVisible(), box->VertScrollBar()->IsScrollBarVisible());
    };
    auto shown = [&](int bar) {
        return (GetWindowLong(box->Handle(), GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    };
    EXPECT_EQ(bars(), std::make_pair(false, false));
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        int HorzRange, VertRange;
    } cases[] = {
        {"moved out below", [&] { a->SetTop(300); }, 120, 350},
        {"resized wider", [&] { b->SetWidth(400); }, 470, 350},
        {"moved back", [&] { a->SetTop(10); }, 470, 60},
        {"hidden", [&] { b->SetVisible(false); }, 60, 60},
        {"shown again, narrower", [&] {
             b->SetVisible(true);
             b->SetBounds(10, 250, 100, 50);
         }, 110, 300},
        {"aligned children do not count", [&] { b->SetAlign(alBottom); }, 60, 60},
        {"moved out to the right", [&] { a->SetLeft(250); }, 300, 60},
        {"removed", [&] {
             delete a;
             a = nullptr;
         }, 0, 0},
    };
    for (const auto& c : cases) {
        c.Act();
        Driver.ProcessMessages();
        EXPECT_EQ(box->HorzScrollBar()->Range(), c.HorzRange) << c.Name;
        EXPECT_EQ(box->VertScrollBar()->Range(), c.VertRange) << c.Name;
        bool h = c.HorzRange > box->ClientWidth(), v = c.VertRange > box->ClientHeight();
        EXPECT_EQ(bars(), std::make_pair(h, v)) << c.Name;
        EXPECT_EQ(shown(SB_HORZ), h) << c.Name;
        EXPECT_EQ(shown(SB_VERT), v) << c.Name;
    }
    // Scrolled, a child moved further out counts from the unscrolled origin.
    a = Make<TTestPanel>(box, "A2", 10, 300, 50, 50);
    Driver.ProcessMessages();
    box->VertScrollBar()->SetPosition(100);
    EXPECT_EQ(a->Top(), 200);
    a->SetTop(400);
    Driver.ProcessMessages();
    EXPECT_EQ(box->VertScrollBar()->Range(), 550);
    // A box that does not scroll by itself keeps the range it is given.
    box->SetAutoScroll(false);
    a->SetTop(500);
    Driver.ProcessMessages();
    EXPECT_EQ(box->VertScrollBar()->Range(), 0);
}

} // namespace
