// Edits, memos, list boxes and combo boxes driven like a user, with their events.

#include "test_controls_util.h"
#include "vcl/Filer.h"
#include "vcl/StdCtrls.h"

#include <cstdlib>

using namespace ctltest;

namespace {

// Each test gets a shown 420x320 form and an Events log that the Note handlers fill in firing
// order.
class StdEditsTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    std::vector<std::string> Events;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm(50, 50, 420, 320);
        Form->Show();
    }
    // The lambda keeps only the pointer `what`, so callers pass string literals that outlive the
    // handler.
    TNotifyEvent Note(const char* what) {
        return TNotifyEvent([this, what](TObject*) { Events.push_back(what); });
    }
};

TEST_F(StdEditsTest, EditTypingSelectionAndClipboard) {
    auto* e = Make<TEdit>(Form, "Edit1", 10, 10, 150, 21);
    EXPECT_EQ(e->Text(), u"Edit1"); // a new edit shows its name
    e->SetText(u"");
    e->OnChange = Note("change");
    e->SetMaxLength(8);
    Driver.Click(e->Handle(), 5, 5);
    Driver.TypeText(u"hello");
    EXPECT_EQ(e->Text(), u"hello");
    // One change event per typed character: five for "hello".
    EXPECT_EQ(Events.size(), 5u);
    EXPECT_TRUE(e->Modified());
    Driver.KeyPress(VK_HOME);
    Driver.KeyPress(VK_RIGHT, dsShift);
    Driver.KeyPress(VK_RIGHT, dsShift);
    // Home and then two Shift+Right keys select the first two characters.
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 2);
    EXPECT_EQ(e->SelText(), u"he");
    e->CutToClipboard();
    EXPECT_EQ(e->Text(), u"llo");
    Driver.KeyPress(VK_END);
    // Ctrl+V at the end pastes the "he" that was cut, giving "llohe".
    Driver.KeyPress('V', dsCtrl);
    EXPECT_EQ(e->Text(), u"llohe");
    Driver.TypeText(u"wxyz"); // limited to eight
    // "llohe" has 5 characters, so with the limit of 8 only "wxy" fits and "z" is dropped.
    EXPECT_EQ(e->Text(), u"llohewxy");
    e->SetSelStart(1);
    e->SetSelLength(2);
    e->SetSelText(u"-");
    // Replacing the 2 characters from index 1 ("lo") with "-" turns "llohewxy" into "l-hewxy".
    EXPECT_EQ(e->Text(), u"l-hewxy");
    e->SetReadOnly(true);
    Driver.TypeText(u"q");
    EXPECT_EQ(e->Text(), u"l-hewxy");
    // A password edit keeps its text through re-creation and shows masks.
    e->SetReadOnly(false);
    e->SetPasswordChar(u'#');
    e->SetCharCase(ecUpperCase); // re-creates the window
    EXPECT_EQ(e->Text(), u"l-hewxy");
    EXPECT_EQ(SendMessage(e->Handle(), EM_GETPASSWORDCHAR, 0, 0), u'#');
    e->SelectAll();
    Driver.TypeText(u"ab");
    // The typed text replaces the whole selection and is upper-cased by ecUpperCase, so "ab"
    // becomes "AB".
    EXPECT_EQ(e->Text(), u"AB");
}

TEST_F(StdEditsTest, MemoLinesKeysAndMouse) {
    auto* m = Make<TMemo>(Form, "Memo1", 10, 40, 200, 100);
    m->Lines()->Clear();
    m->Lines()->Add(u"first");
    m->Lines()->Add(u"second");
    // Lines are joined with CR LF, and no break follows the last one.
    EXPECT_EQ(m->Text(), u"first\r\nsecond");
    EXPECT_EQ(m->Lines()->Count(), 2);
    // A click at 1,3 lands before the first character, so the caret is at 0.
    Driver.Click(m->Handle(), 1, 3);
    EXPECT_EQ(m->SelStart(), 0);
    // Ctrl+End moves to the end of the text, so Return opens a third line and "third" becomes line
    // index 2.
    Driver.KeyPress(VK_END, dsCtrl);
    Driver.KeyPress(VK_RETURN);
    Driver.TypeText(u"third");
    EXPECT_EQ(m->Lines()->Count(), 3);
    EXPECT_EQ(m->Lines()->Get(2), u"third");
    m->Lines()->Delete(0);
    EXPECT_EQ(m->Text(), u"second\r\nthird");
    // Tabs are the dialog's unless the memo wants them.
    EXPECT_FALSE(SendMessage(m->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
    m->SetWantTabs(true);
    EXPECT_TRUE(SendMessage(m->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
    m->SetScrollBars(ssVertical);
    // Changing the scroll bars is a style change, and the text must come through it whole.
    EXPECT_EQ(m->Text(), u"second\r\nthird");
}

TEST_F(StdEditsTest, ListBoxSelectsInEveryModeAndKeepsItemsAcrossRecreation) {
    auto* lb = Make<TListBox>(Form, "ListBox1", 10, 10, 150, 120);
    lb->OnClick = Note("click");
    for (const Char* s : {u"one", u"two", u"three", u"four"}) lb->Items()->Add(s);
    // The integer 33, stored as an object pointer, marks item 2 so the test can check that item
    // data survives re-creation.
    lb->Items()->SetObjects(2, reinterpret_cast<TObject*>(std::intptr_t(33)));
    TRect r1 = lb->ItemRect(1);
    // Clicking at the vertical middle of item 1's rectangle picks that item and fires one click
    // event.
    Driver.Click(lb->Handle(), 10, (r1.Top + r1.Bottom) / 2);
    EXPECT_EQ(lb->ItemIndex(), 1);
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
    EXPECT_EQ(lb->ItemAtPos(TPoint(10, (r1.Top + r1.Bottom) / 2), true), 1);
    EXPECT_EQ(lb->ItemAtPos(TPoint(10, 1000), true), -1);
    // Past the last item, Existing=true gives -1, while Existing=false gives the insertion index,
    // which here is Count = 4.
    EXPECT_EQ(lb->ItemAtPos(TPoint(10, 1000), false), 4);

    lb->SetMultiSelect(true); // re-creates the window
    EXPECT_EQ(lb->Count(), 4);
    EXPECT_EQ(lb->Items()->Objects(2), reinterpret_cast<TObject*>(std::intptr_t(33)));
    TRect r0 = lb->ItemRect(0), r3 = lb->ItemRect(3);
    // The clock moves between clicks so they count as separate clicks and not as a double click.
    Driver.AdvanceTime(1000);
    Driver.Click(lb->Handle(), 10, (r0.Top + r0.Bottom) / 2);
    Driver.AdvanceTime(1000);
    Driver.KeyDown(VK_SHIFT);
    // A Shift-click on item 3 after clicking item 0 selects the range 0..3, all four items.
    Driver.Click(lb->Handle(), 10, (r3.Top + r3.Bottom) / 2);
    Driver.KeyUp(VK_SHIFT);
    EXPECT_EQ(lb->SelCount(), 4);
    lb->SetSelected(1, false);
    EXPECT_FALSE(lb->Selected(1));
    // With item 1 cleared, items 0, 2 and 3 are deleted, which leaves only "two".
    lb->DeleteSelected();
    EXPECT_EQ(lb->Count(), 1);
    EXPECT_EQ(lb->Items()->Get(0), u"two");

    lb->SetExtendedSelect(false);
    lb->SetSorted(true);
    lb->Items()->Add(u"alpha");
    // With sorting on, the new item "alpha" goes before "two" and lands at index 0.
    EXPECT_EQ(lb->Items()->Get(0), u"alpha");
    // Only 2 items remain, so index 9 is out of range and throws.
    EXPECT_THROW(lb->Selected(9), EListError);
    lb->Clear();
    EXPECT_EQ(lb->Count(), 0);
}

TEST_F(StdEditsTest, OwnerDrawnListBoxMeasuresAndDraws) {
    auto* lb = Make<TListBox>(Form, "ListBox2", 10, 10, 150, 120);
    lb->SetStyle(lbOwnerDrawVariable);
    std::vector<std::pair<int, TRect>> drawn;
    std::vector<int> measured;
    lb->OnMeasureItem = TMeasureItemEvent([&](TWinControl*, int i, int& h) {
        measured.push_back(i);
        // Item i is 18 + i pixels high: 18, 19 and 20.
        h = 18 + i;
    });
    lb->OnDrawItem = TDrawItemEvent([&](TWinControl*, int i, const TRect& r, TOwnerDrawState s) {
        drawn.push_back({i, r});
        if (i == 1) { EXPECT_TRUE(s.Contains(odSelected)); }
    });
    for (const Char* s : {u"a", u"b", u"c"}) lb->Items()->Add(s);
    // Each item is measured once, as it is added, in order.
    EXPECT_EQ(measured, (std::vector<int>{0, 1, 2}));
    lb->SetItemIndex(1);
    drawn.clear();
    lb->Repaint();
    ASSERT_EQ(drawn.size(), 3u);
    // The item tops add up: item 0 covers 0..18, item 1 starts at 18 and is 19 high, so item 2
    // starts at 18 + 19 = 37.
    EXPECT_EQ(drawn[1].second.Top, 18);
    EXPECT_EQ(drawn[1].second.Height(), 19);
    EXPECT_EQ(drawn[2].second.Top, 37);

    auto* v = Make<TListBox>(Form, "ListBox3", 170, 10, 150, 120);
    v->SetStyle(lbVirtual);
    v->OnData = TLBGetDataEvent([](TWinControl*, int i, String& s) { s = u"row " + IntToStr(i); });
    v->SetCount(500);
    EXPECT_EQ(v->Count(), 500);
    // A virtual list stores no strings: Get(499) is answered by OnData, which gives "row 499".
    EXPECT_EQ(v->Items()->Get(499), u"row 499");
    // lb is owner-drawn but not virtual, so setting its count directly throws.
    EXPECT_THROW(lb->SetCount(3), EListError);
}

TEST_F(StdEditsTest, ComboBoxDropsAndPicksWithMouseAndKeyboard) {
    auto* c = Make<TComboBox>(Form, "ComboBox1", 10, 10, 150, 21);
    c->SetStyle(csDropDownList);
    for (const Char* s : {u"red", u"green", u"blue"}) c->Items()->Add(s);
    c->OnDropDown = Note("dropdown");
    c->OnSelect = Note("select");
    c->OnCloseUp = Note("closeup");
    c->Items()->SetObjects(1, reinterpret_cast<TObject*>(std::intptr_t(7)));
    // A click on the field drops the list down.
    Driver.Click(c->Handle(), 20, 8);
    EXPECT_TRUE(c->DroppedDown());
    HWND list = c->ListHandle();
    ASSERT_TRUE(list);
    RECT lr;
    GetWindowRect(list, &lr);
    int ih = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // The extra 2 pixels are the list window's border.
    EXPECT_EQ(lr.Bottom - lr.Top, ih * 3 + 2); // three items, fewer than the drop-down count
    RECT ir;
    SendMessage(list, LB_GETITEMRECT, 1, LPARAM(&ir));
    Driver.Click(list, 10, (ir.Top + ir.Bottom) / 2);
    // Clicking item 1 in the list picks it and closes the list, firing drop-down, select and
    // close-up in that order.
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), 1);
    EXPECT_EQ(c->Text(), u"green");
    EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "select", "closeup"}));
    Events.clear();
    Driver.KeyPress(VK_DOWN);
    // With the list closed, Down moves to the next item, "blue", and fires only a select, with no
    // drop-down or close-up.
    EXPECT_EQ(c->Text(), u"blue");
    EXPECT_EQ(Events, (std::vector<std::string>{"select"}));
    // Items and data survive re-creation.
    c->SetStyle(csDropDown);
    EXPECT_EQ(c->Items()->Count(), 3);
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(c->Items()->Objects(1), reinterpret_cast<TObject*>(std::intptr_t(7)));
    // Only the csDropDown style has an edit window, which the typing below goes into.
    ASSERT_TRUE(c->EditHandle());
    Events.clear();
    c->OnChange = Note("change");
    c->SetFocus();
    Driver.KeyPress(VK_END);
    Driver.TypeText(u"s");
    EXPECT_EQ(c->Text(), u"blues");
    // Typing one letter at the end fires exactly one change event.
    EXPECT_EQ(Events, (std::vector<std::string>{"change"}));
    // Picking from the list is a selection, not an edit: one event, with the new text.
    Events.clear();
    c->OnSelect = TNotifyEvent([&](TObject*) { Events.push_back(UTF8Encode(c->Text())); });
    // The handler reads Text, so the "green" it logs shows the text is already updated when
    // OnSelect fires.
    Driver.KeyPress(VK_UP);
    EXPECT_EQ(Events, (std::vector<std::string>{"green"}));
    c->SetSelStart(1);
    c->SetSelLength(3);
    // Characters 1 to 3 of "green" are "ree".
    EXPECT_EQ(c->SelText(), u"ree");
}

TEST_F(StdEditsTest, OwnerDrawnComboBoxDrawsFieldAndList) {
    auto* c = Make<TComboBox>(Form, "ComboBox3", 10, 10, 150, 21);
    c->SetStyle(csOwnerDrawFixed);
    c->SetItemHeight(20);
    for (const Char* s : {u"a", u"b", u"c"}) c->Items()->Add(s);
    c->SetItemIndex(2);
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    c->OnDrawItem = TDrawItemEvent([&](TWinControl*, int i, const TRect&, TOwnerDrawState s) { drawn.push_back({i, s}); });
    // With the list closed, a repaint draws only the field: one call, for the selected item 2,
    // marked odComboBoxEdit.
    c->Repaint();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 2);
    EXPECT_TRUE(drawn[0].second.Contains(odComboBoxEdit));
    drawn.clear();
    c->SetDroppedDown(true);
    // UpdateWindow paints the dropped list at once, so the three item calls arrive before the
    // checks; item 2 is drawn as selected.
    UpdateWindow(c->ListHandle());
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FALSE(drawn[0].second.Contains(odComboBoxEdit));
    EXPECT_TRUE(drawn[2].second.Contains(odSelected));
    // The list's item height shows that SetItemHeight(20) reached the native list.
    EXPECT_EQ(SendMessage(c->ListHandle(), LB_GETITEMHEIGHT, 0, 0), 20);
    c->SetDroppedDown(false);
}

TEST_F(StdEditsTest, PictureOfAFormWithTheControls) {
    Form->SetColor(clBtnFace);
    auto* e = Make<TEdit>(Form, "Edit1", 10, 10, 150, 21);
    e->SetText(u"Some text");
    auto* m = Make<TMemo>(Form, "Memo1", 10, 40, 150, 80);
    m->Lines()->SetText(u"A memo with words that wrap at the edge of the box\r\nSecond line");
    m->SetScrollBars(ssVertical);
    auto* lb = Make<TListBox>(Form, "ListBox1", 170, 10, 120, 110);
    for (int i = 0; i < 12; ++i) lb->Items()->Add(u"Item " + IntToStr(i));
    lb->SetItemIndex(2);
    auto* c = Make<TComboBox>(Form, "ComboBox1", 10, 130, 150, 21);
    c->SetStyle(csDropDownList);
    for (const Char* s : {u"First", u"Second", u"Third"}) c->Items()->Add(s);
    c->SetItemIndex(0);
    auto* c2 = Make<TComboBox>(Form, "ComboBox2", 170, 130, 120, 21);
    c2->SetText(u"Editable");
    e->SetFocus();
    e->SelectAll();
    Form->Repaint();
    Driver.ProcessMessages();
    // The edit's text is drawn: some pixel in its field is not the window colour.
    bool ink = false;
    // Pixels at x 2..59 and y 2..14 are compared with the one at (140,10), near the field's right
    // end where "Some text" does not reach; any difference counts as drawn text or selection
    // highlight.
    for (int x = 2; x < 60 && !ink; ++x)
        for (int y = 2; y < 15 && !ink; ++y)
            if (Backend.Pixel(e->Handle(), x, y) != Backend.Pixel(e->Handle(), 140, 10)) ink = true;
    EXPECT_TRUE(ink);
    // Unlike the other picture tests, the picture is saved only when QOZ_TEST_OUTPUT is set.
    if (const char* dir = std::getenv("QOZ_TEST_OUTPUT")) {
        EXPECT_TRUE(Backend.SavePng(Form->Handle(), std::string(dir) + "/stdedits_form.png"));
    }
}

TEST_F(StdEditsTest, FormFilesCreateTheControls) {
    // Each class must be registered by name, since reading a form file creates controls from their
    // class names.
    for (const char16_t* n : {u"TEdit", u"TMemo", u"TListBox", u"TComboBox"}) EXPECT_TRUE(GetClass(n)) << UTF8Encode(n);
    auto* c = Make<TComboBox>(Form, "ComboBox1", 10, 10, 150, 21);
    c->SetStyle(csDropDownList);
    c->Items()->Add(u"x");
    String text = ComponentToText(c);
    // csDropDownList is not the default style, so it is written out.
    EXPECT_NE(text.find(u"Style = csDropDownList"), String::npos);
    EXPECT_EQ(text.find(u"DropDownCount"), String::npos); // default values are not written
}

} // namespace
