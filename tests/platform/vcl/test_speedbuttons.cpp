// Speed buttons clicked like a user clicks them: grouped ones keep one down.

#include "test_controls_util.h"

#include "vcl/Buttons.h"

using namespace ctltest;

namespace {

class TSpeedButtonTest : public TControlsTest {
protected:
    TForm* Form = nullptr;
    TEventLog Log;
    void SetUp() override {
        TControlsTest::SetUp();
        Form = NewForm();
    }
    TSpeedButton* Button(const char* name, int x, int group) {
        auto* b = Make<TSpeedButton>(Form, name, x, 10, 23, 22);
        b->SetGroupIndex(group);
        b->OnClick = TNotifyEvent([this](TObject* s) { Log.Add(static_cast<TComponent*>(s), "click"); });
        return b;
    }
    void ClickOn(TSpeedButton* b) {
        Driver.AdvanceTime(1000);
        Driver.Click(Form->Handle(), b->Left() + 5, b->Top() + 5);
    }
};

TEST_F(TSpeedButtonTest, GroupKeepsOneDown) {
    auto* a = Button("A", 10, 1);
    auto* b = Button("B", 40, 1);
    auto* other = Button("Other", 70, 2);
    auto* plain = Button("Plain", 100, 0);
    Form->Show();
    Driver.ProcessMessages();
    other->SetDown(true);
    ClickOn(a);
    ClickOn(b);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(other->Down()); // another group
    // Without AllowAllUp the last one down stays down.
    ClickOn(b);
    EXPECT_TRUE(b->Down());
    b->SetDown(false);
    EXPECT_TRUE(b->Down());
    // AllowAllUp spreads through the group and lets the down one come up.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp());
    ClickOn(b);
    EXPECT_FALSE(b->Down());
    // An ungrouped button springs back.
    ClickOn(plain);
    EXPECT_FALSE(plain->Down());
    EXPECT_EQ(plain->State(), bsUp);
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"A:click", "B:click", "B:click", "B:click", "Plain:click"}));
}

TEST_F(TSpeedButtonTest, PressShowsDownAndReleasingOutsideIsNoClick) {
    auto* a = Button("A", 10, 0);
    Form->Show();
    Driver.ProcessMessages();
    Driver.MoveTo(Form->Handle(), 15, 15);
    Driver.Press();
    EXPECT_EQ(a->State(), bsDown);
    Driver.MoveTo(Form->Handle(), 200, 200);
    EXPECT_EQ(a->State(), bsUp);
    Driver.Release();
    EXPECT_TRUE(Log.Entries.empty());
    // The glyph strip sets the glyph count.
    TBitmap strip;
    strip.SetSize(32, 16);
    a->SetGlyph(&strip);
    EXPECT_EQ(a->NumGlyphs(), 2);
    a->Repaint();
}

} // namespace
