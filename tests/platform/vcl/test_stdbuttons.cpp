// The button family and labels driven like a user drives them: clicks, Space, Enter and
// Escape, accelerators; the properties they report and the order of their events.

#include "test_controls_util.h"

#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"
#include "win/CommCtrl.h"

using namespace ctltest;

namespace {

class TStdButtonsTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    TEventLog Log;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm();
        Form->SetName(u"Form1");
    }
    void Show() {
        Form->Show();
        Driver.ProcessMessages();
        UpdateWindow(Form->Handle());
    }
    TNotifyEvent Logger(const char* What) {
        return TNotifyEvent([this, What](TObject* s) { Log.Add(static_cast<TComponent*>(s), What); });
    }
};

TEST_F(TStdButtonsTest, CheckBoxClicksCycleStatesAndFireOnClickOnce) {
    auto* cb = Make<TCheckBox>(Form, "Check1", 10, 10, 120, 20);
    cb->SetCaption(u"Check");
    cb->OnClick = Logger("click");
    Show();
    Driver.Click(cb->Handle(), 4, 8);
    EXPECT_TRUE(cb->Checked());
    EXPECT_EQ(SendMessage(cb->Handle(), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(Log.Entries, std::vector<std::string>{"Check1:click"});

    // With AllowGrayed the cycle passes through the grayed state.
    cb->SetAllowGrayed(true);
    cb->SetState(cbUnchecked);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        Driver.AdvanceTime(1000); // not a double click
        Driver.Click(cb->Handle(), 4, 8);
        seen.push_back(cb->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_EQ(SendMessage(cb->Handle(), BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));

    // Space toggles the focused box; setting Checked from code fires OnClick too.
    Log.Clear();
    cb->SetAllowGrayed(false);
    Driver.KeyPress(VK_SPACE);
    EXPECT_TRUE(cb->Checked());
    cb->SetCheckedProp(false);
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Check1:click", "Check1:click"}));
    // The state survives a new window.
    cb->SetState(cbChecked);
    cb->SetAlignment(taLeftJustify);
    EXPECT_EQ(SendMessage(cb->Handle(), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_TRUE(GetWindowLong(cb->Handle(), GWL_STYLE) & BS_LEFTTEXT);
}

TEST_F(TStdButtonsTest, RadioButtonsInOneParentFormAGroup) {
    auto* box = Make<TGroupBox>(Form, "Group1", 10, 10, 200, 120);
    box->SetCaption(u"Choice");
    auto* a = Make<TRadioButton>(box, "RadioA", 10, 20, 150, 20);
    auto* b = Make<TRadioButton>(box, "RadioB", 10, 45, 150, 20);
    auto* other = Make<TRadioButton>(Form, "Other", 10, 150, 150, 20);
    for (auto* r : {a, b, other}) r->OnClick = Logger("click");
    other->SetCheckedProp(true);
    a->SetCheckedProp(true);
    Show();
    Log.Clear();
    Driver.Click(b->Handle(), 4, 8);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked()); // another parent, another group
    EXPECT_EQ(SendMessage(a->Handle(), BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(Log.Entries, std::vector<std::string>{"RadioB:click"});
    // Only the checked one is a tab stop; clicking the checked one again is no change.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    Driver.AdvanceTime(1000);
    Driver.Click(b->Handle(), 4, 8);
    EXPECT_EQ(Log.Entries.size(), 1u);
    // Aligned children of the group box stay below its caption.
    a->SetAlign(alTop);
    EXPECT_GT(a->Top(), 8);
}

TEST_F(TStdButtonsTest, ButtonsClickSetModalResultAndAnswerEnterEscape) {
    auto* ok = Make<TButton>(Form, "OkButton", 10, 10, 75, 25);
    auto* cancel = Make<TButton>(Form, "CancelButton", 100, 10, 75, 25);
    auto* cb = Make<TCheckBox>(Form, "Check1", 10, 50, 100, 20);
    ok->SetCaption(u"&OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ok->OnClick = Logger("click");
    cancel->OnClick = Logger("click");
    Show();
    EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));

    Driver.Click(cancel->Handle(), 10, 10);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    // The focused button takes the default look from the default one.
    EXPECT_EQ(GetWindowLong(cancel->Handle(), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
    EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
    Driver.KeyPress(VK_RETURN); // the focused button
    Form->SetModalResult(mrNone);

    cb->SetFocus();
    Driver.ProcessMessages();
    EXPECT_TRUE(ok->Active());
    Driver.KeyPress(VK_RETURN);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    Driver.KeyPress(VK_ESCAPE);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    Driver.KeyPress('O', dsAlt);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"CancelButton:click", "CancelButton:click", "OkButton:click",
                                                     "CancelButton:click", "OkButton:click"}));
    // A disabled button hears nothing.
    ok->SetEnabled(false);
    Log.Clear();
    Driver.KeyPress(VK_RETURN);
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(TStdButtonsTest, LabelSizesItselfAndFocusesItsControl) {
    auto* edit = Make<TCheckBox>(Form, "Target", 10, 100, 100, 20);
    auto* lbl = Make<TLabel>(Form, "Label1", 10, 10, 10, 10);
    lbl->SetCaption(u"&Name of the thing");
    lbl->SetFocusControl(edit);
    Show();
    int w1 = lbl->Width();
    EXPECT_GT(w1, 40);
    EXPECT_GT(lbl->Height(), 8);
    lbl->SetCaption(u"&Name");
    EXPECT_LT(lbl->Width(), w1);
    // Right-aligned text keeps its right edge when the caption shrinks.
    lbl->SetAlignment(taRightJustify);
    int right = lbl->Left() + lbl->Width();
    lbl->SetCaption(u"&N");
    EXPECT_EQ(lbl->Left() + lbl->Width(), right);
    // Without AutoSize the bounds stay.
    lbl->SetAutoSize(false);
    lbl->SetBounds(10, 10, 200, 40);
    lbl->SetCaption(u"&A much longer caption than before");
    EXPECT_EQ(lbl->Width(), 200);

    Driver.KeyPress('A', dsAlt);
    EXPECT_EQ(Form->ActiveControl(), edit);
    // The focus control going away leaves no dangling reference.
    delete edit;
    EXPECT_EQ(lbl->FocusControl(), nullptr);
}

TEST_F(TStdButtonsTest, ScrollBarMovesByItsChangesAndTheThumb) {
    auto* sb = Make<TScrollBar>(Form, "Scroll1", 10, 10, 216, 16);
    sb->SetLargeChange(10);
    sb->SetSmallChange(2);
    std::vector<std::pair<TScrollCode, int>> scrolls;
    int changes = 0;
    sb->OnScroll = TScrollEvent([&](TObject*, TScrollCode c, int& pos) { scrolls.push_back({c, pos}); });
    sb->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    Show();
    Driver.Click(sb->Handle(), 210, 8); // right arrow
    EXPECT_EQ(sb->Position(), 2);
    Driver.AdvanceTime(1000);
    Driver.Click(sb->Handle(), 150, 8); // track right of the thumb
    EXPECT_EQ(sb->Position(), 12);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollCode, int>>{
                           {scLineDown, 2}, {scEndScroll, 2}, {scPageDown, 12}, {scEndScroll, 12}}));
    // Dragging the thumb to the far end: tracking moves the position live.
    scrolls.clear();
    Driver.AdvanceTime(1000);
    int thumbX = 16 + 12 * (216 - 32 - 16) / 100 + 4;
    Driver.Drag(sb->Handle(), TPoint(thumbX, 8), TPoint(300, 8), 3);
    EXPECT_EQ(sb->Position(), 100);
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls.front().first, scTrack);
    EXPECT_EQ(scrolls[scrolls.size() - 2], (std::pair<TScrollCode, int>{scPosition, 100}));
    EXPECT_EQ(SendMessage(sb->Handle(), SBM_GETPOS, 0, 0), 100);
    // OnScroll may veto a move by changing the position it is offered.
    sb->OnScroll = TScrollEvent([](TObject*, TScrollCode, int& pos) { pos = 50; });
    SetFocus(sb->Handle());
    Driver.KeyPress(VK_HOME);
    EXPECT_EQ(sb->Position(), 50);
    // Out-of-range settings are clamped; an inverted range is refused.
    sb->SetPosition(1000);
    EXPECT_EQ(sb->Position(), 100);
    sb->SetPageSize(20);
    EXPECT_EQ(sb->Position(), 81);
    EXPECT_THROW(sb->SetParams(0, 10, 5), EInvalidOperation);
    // Turning it vertical swaps the sides.
    sb->SetKind(sbVertical);
    EXPECT_EQ(sb->Width(), 16);
    EXPECT_TRUE(GetWindowLong(sb->Handle(), GWL_STYLE) & SBS_VERT);
    EXPECT_EQ(SendMessage(sb->Handle(), SBM_GETPOS, 0, 0), 81);
}

TEST_F(TStdButtonsTest, PublishedDefaultsMatchTheConstructors) {
    // A property equal to its default is not written: the defaults must be the real ones.
    struct Case {
        TClass Class;
        const char16_t* Prop;
        Int64 Value;
    } cases[] = {
        {TButton::StaticClass(), u"TabStop", 1},   {TButton::StaticClass(), u"Default", 0},
        {TCheckBox::StaticClass(), u"Alignment", taRightJustify}, {TCheckBox::StaticClass(), u"State", cbUnchecked},
        {TRadioButton::StaticClass(), u"TabStop", 0}, {TLabel::StaticClass(), u"AutoSize", 1},
        {TLabel::StaticClass(), u"ShowAccelChar", 1}, {TLabel::StaticClass(), u"Transparent", 0},
        {TStaticText::StaticClass(), u"Transparent", 1}, {TScrollBar::StaticClass(), u"Max", 100},
        {TScrollBar::StaticClass(), u"TabStop", 1},
    };
    for (auto& k : cases) {
        TComponent* c = static_cast<TComponent*>(k.Class->Create(Form));
        EXPECT_EQ(GetOrdProp(c, k.Prop), k.Value) << UTF8Encode(k.Class->ClassName()) << "." << UTF8Encode(k.Prop);
        EXPECT_TRUE(IsDefaultPropertyValue(c, GetPropInfo(c, k.Prop))) << UTF8Encode(k.Class->ClassName()) << "." << UTF8Encode(k.Prop);
    }
    for (const char16_t* n : {u"TButton", u"TCheckBox", u"TRadioButton", u"TGroupBox", u"TLabel", u"TStaticText", u"TScrollBar"})
        EXPECT_NE(FindClass(n), nullptr) << UTF8Encode(n);
}

} // namespace
