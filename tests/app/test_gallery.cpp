// The gallery's main window, headless: start-up state, the style-element switches and the probe.

#include "Startup.h"
#include "uVCLStyles.h"

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

namespace {

// A windowed and a graphic control, as the gallery pages hold.
class TProbeBox : public TCustomControl {
    DECLARE_CLASS(TProbeBox, TCustomControl)
public:
    explicit TProbeBox(TComponent* AOwner) : TCustomControl(AOwner) {}
};
IMPLEMENT_CLASS(TProbeBox)

class TProbeShape : public TGraphicControl {
    DECLARE_CLASS(TProbeShape, TGraphicControl)
public:
    explicit TProbeShape(TComponent* AOwner) : TGraphicControl(AOwner) {}
};
IMPLEMENT_CLASS(TProbeShape)

std::vector<String> gStyleErrors;

class TGalleryTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        gStyleErrors.clear();
        TStyleManager::SetErrorHook([](const String& Message) { gStyleErrors.push_back(Message); });
        try {
            StartGallery();
        } catch (Exception& e) {
            FAIL() << "start-up raised " << UTF8Encode(e.ClassName()) << ": " << UTF8Encode(e.Message());
        }
        ASSERT_NE(Form3, nullptr);
    }
    void TearDown() override {
        Application->SetMainForm_(nullptr);
        delete Form3;
        Form3 = nullptr;
        TStyleManager::SetErrorHook(nullptr);
        TStyleManager::ResetForTesting();
    }
    template <class T> T* Add(TWinControl* Parent, int L, int T_, int W, int H) {
        auto* c = new T(Form3);
        c->SetBounds(L, T_, W, H);
        c->SetParent(Parent);
        return c;
    }
};

TEST_F(TGalleryTest, StartsWithItsStyleAndTheStreamedWindow) {
    EXPECT_TRUE(Application->MainFormOnTaskbar());
    EXPECT_EQ(Application->MainForm(), Form3);
    ASSERT_NE(TStyleManager::ActiveStyle(), nullptr);
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), u"Sapphire Kamri");
    EXPECT_TRUE(gStyleErrors.empty());

    EXPECT_EQ(Form3->Caption(), u"Parvel VCL Styles");
    EXPECT_EQ(Form3->ClientWidth(), 782);
    EXPECT_EQ(Form3->ClientHeight(), 575);
    EXPECT_EQ(Form3->Left(), 0);
    EXPECT_EQ(Form3->Top(), 0);
    EXPECT_EQ(Form3->Color(), clBtnFace);
    EXPECT_EQ(Form3->Font()->Name(), u"Segoe UI");
    EXPECT_EQ(Form3->Font()->Height(), -11);
    EXPECT_TRUE(Form3->KeyPreview());
    ASSERT_NE(Form3->Panel3, nullptr);
    EXPECT_EQ(Form3->Panel3->BoundsRect(), Bounds(0, 0, 782, 33));
    EXPECT_EQ(Form3->CheckBox2->Parent(), Form3->Panel3);
    // Handlers are bound by name from the stream.
    EXPECT_TRUE(Form3->OnCreate);
    EXPECT_TRUE(Form3->OnKeyDown);

    // The switches were streamed hidden and are shown, still checked, by the creation handler.
    for (TCheckBox* box : {Form3->CheckBox2, Form3->CheckBox3, Form3->CheckBox4}) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->Visible()) << UTF8Encode(box->Name());
        EXPECT_TRUE(box->Checked()) << UTF8Encode(box->Name());
        // Nothing was applied at start.
        EXPECT_EQ(box->StyleElements(), (TStyleElements{seFont, seClient, seBorder}));
    }
    EXPECT_EQ(Form3->CheckBox2->Caption(), u"seFont");
    EXPECT_EQ(Form3->CheckBox3->Caption(), u"seClient");
    EXPECT_EQ(Form3->CheckBox4->Caption(), u"seBorder");

    // The chooser lists every style but shows the first name without having applied it.
    ASSERT_NE(Form3->ComboBox1, nullptr);
    const std::vector<String> names = TStyleManager::StyleNames();
    ASSERT_EQ(Form3->ComboBox1->Items()->Count(), int(names.size()));
    for (int i = 0; i < int(names.size()); ++i) EXPECT_EQ(Form3->ComboBox1->Items()->Strings(i), names[i]);
    EXPECT_EQ(Form3->ComboBox1->ItemIndex(), 0);
    Form3->Show();
    Driver.ProcessMessages();
    EXPECT_EQ(Form3->ComboBox1->Text(), u"Windows");
    EXPECT_EQ(Form3->ComboBox1->Parent(), Form3->Panel3);
    EXPECT_EQ(Form3->ComboBox1->Align(), alRight);
    EXPECT_EQ(Form3->ActiveControl(), Form3->ComboBox1);
    ASSERT_NE(Form3->Timer1, nullptr);
    EXPECT_EQ(Form3->Timer1->Interval(), 300u);
    EXPECT_TRUE(Form3->Timer1->Enabled());
}

TEST_F(TGalleryTest, ChoosingAStyleInTheChooserRestylesTheWindow) {
    Form3->Show();
    Driver.ProcessMessages();
    const std::vector<String> names = TStyleManager::StyleNames();
    ASSERT_GT(names.size(), 2u);
    TComboBox* chooser = Form3->ComboBox1;
    auto caption = [&] { return Backend.Pixel(Form3->Handle(), 300, -8); };
    auto client = [&] { return Backend.Pixel(Form3->Handle(), 400, 300); };
    const std::uint32_t sapphireCaption = caption(), sapphireClient = client();

    // Keyboard: the next name is applied at once.
    chooser->SetFocus();
    Driver.KeyPress(VK_DOWN);
    Driver.ProcessMessages();
    ASSERT_EQ(chooser->ItemIndex(), 1);
    ASSERT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), names[1]);
    EXPECT_TRUE(caption() != sapphireCaption || client() != sapphireClient) << UTF8Encode(names[1]);

    // "Windows" goes back to the system style.
    Driver.KeyPress(VK_HOME);
    Driver.ProcessMessages();
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    const std::uint32_t systemClient = client();
    EXPECT_NE(systemClient, sapphireClient);

    // Mouse: drop the list down and click the last name.
    const int last = int(names.size()) - 1;
    Driver.Click(chooser->Handle(), chooser->Width() / 2, chooser->Height() / 2);
    Driver.ProcessMessages();
    const int itemHeight = chooser->ItemHeight();
    // The list opens below the box; the items start inside its one-pixel border.
    const int visible = std::min(last + 1, chooser->DropDownCount());
    TPoint at = chooser->ClientToScreen(TPoint{20, chooser->Height() + 1 + (visible - 1) * itemHeight + itemHeight / 2});
    // Scroll the list to its end first so the last row shows the last name.
    Driver.KeyPress(VK_END);
    Driver.ProcessMessages();
    Driver.MoveTo(at.X, at.Y);
    Driver.Press();
    Driver.Release();
    Driver.ProcessMessages();
    EXPECT_EQ(chooser->ItemIndex(), last);
    ASSERT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), names[last]);
    EXPECT_NE(client(), systemClient);
}

TEST_F(TGalleryTest, F5GivesTheFocusToTheChooserFromAnyControl) {
    Form3->Show();
    Driver.ProcessMessages();
    for (TWinControl* from : {static_cast<TWinControl*>(Form3->Edit1), static_cast<TWinControl*>(Form3->CheckBox3)}) {
        from->SetFocus();
        ASSERT_TRUE(from->Focused());
        Driver.KeyPress(VK_F5);
        Driver.ProcessMessages();
        EXPECT_TRUE(Form3->ComboBox1->Focused()) << UTF8Encode(from->Name());
    }
    // Other keys leave the focus where it is.
    Form3->Edit1->SetFocus();
    Driver.KeyPress(VK_F6);
    Driver.ProcessMessages();
    EXPECT_TRUE(Form3->Edit1->Focused());
}

TEST_F(TGalleryTest, TimerWritesTheProbeIntoTheEdit) {
    Form3->Show();
    Driver.ProcessMessages();
    const TPoint strip = Form3->ClientToScreen(TPoint{600, 20});
    Driver.MoveTo(strip.X, strip.Y);
    Driver.AdvanceTime(300);
    Driver.ProcessMessages();
    EXPECT_EQ(Form3->Edit1->Text(), u"TPanel");
    Driver.MoveTo(1900, 1000);
    Driver.AdvanceTime(300);
    Driver.ProcessMessages();
    EXPECT_EQ(Form3->Edit1->Text(), u"nil");
}

TEST_F(TGalleryTest, StyleElementSwitchesColourThePageControlsButNotTheStrip) {
    auto* box = Add<TProbeBox>(Form3, 10, 60, 100, 50);
    auto* shape = Add<TProbeShape>(Form3, 120, 60, 40, 20);
    box->SetColor(clWindow);
    shape->SetColor(clWindow);
    // A non-visual component is passed over.
    new TComponent(Form3);
    Form3->Show();
    Driver.ProcessMessages();
    const std::vector<TControl*> pageControls{box, shape};
    auto click = [&](TCheckBox* b) {
        Driver.Click(b->Handle(), 6, b->Height() / 2);
        Driver.ProcessMessages();
    };

    click(Form3->CheckBox2); // seFont off
    ASSERT_FALSE(Form3->CheckBox2->Checked());
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seClient, seBorder}));
        EXPECT_EQ(c->Font()->Color(), clRed);
        EXPECT_EQ(c->Color(), clWindow);
    }
    for (TCheckBox* b : {Form3->CheckBox2, Form3->CheckBox3, Form3->CheckBox4}) {
        EXPECT_EQ(b->Font()->Color(), clWindowText) << UTF8Encode(b->Name());
        EXPECT_EQ(b->StyleElements(), (TStyleElements{seFont, seClient, seBorder})) << UTF8Encode(b->Name());
    }

    click(Form3->CheckBox2); // seFont back on
    click(Form3->CheckBox3); // seClient off
    ASSERT_FALSE(Form3->CheckBox3->Checked());
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seFont, seBorder}));
        EXPECT_EQ(c->Font()->Color(), clWindowText);
        EXPECT_EQ(c->Color(), clGreen);
    }

    // Checking seClient again leaves the green in place.
    click(Form3->CheckBox3);
    click(Form3->CheckBox4); // seBorder off
    for (TControl* c : pageControls) {
        EXPECT_EQ(c->StyleElements(), (TStyleElements{seFont, seClient}));
        EXPECT_EQ(c->Color(), clGreen);
    }
    EXPECT_EQ(Form3->CheckBox3->Color(), clBtnFace);
    EXPECT_EQ(Form3->Panel3->Color(), clBtnFace);
    EXPECT_EQ(Form3->Panel3->StyleElements(), (TStyleElements{seFont, seClient, seBorder}));
    // The form itself is not one of its own components.
    EXPECT_EQ(Form3->Color(), clBtnFace);
}

TEST_F(TGalleryTest, ProbeNamesTheWindowedControlUnderThePointer) {
    auto* box = Add<TProbeBox>(Form3, 10, 60, 100, 50);
    auto* shape = Add<TProbeShape>(Form3, 200, 60, 40, 20);
    auto* inner = Add<TProbeShape>(box, 5, 5, 20, 20);
    Form3->Show();
    Driver.ProcessMessages();

    struct Case {
        const char* Where;
        TPoint At;
        String Expected;
    };
    const TPoint boxAt = box->ClientToScreen(TPoint{50, 40});
    const TPoint innerAt = box->ClientToScreen(TPoint{inner->Left() + 2, inner->Top() + 2});
    const TPoint shapeAt = Form3->ClientToScreen(TPoint{shape->Left() + 2, shape->Top() + 2});
    const TPoint emptyAt = Form3->ClientToScreen(TPoint{400, 300});
    const Case cases[] = {
        {"windowed control", boxAt, u"TProbeBox"},
        {"graphic control on a windowed one", innerAt, u"TProbeBox"},
        {"graphic control on the form", shapeAt, u"TForm3"},
        {"empty client area", emptyAt, u"TForm3"},
        {"strip", Form3->ClientToScreen(TPoint{600, 20}), u"TPanel"},
        {"desktop", TPoint{1900, 1000}, u"nil"},
    };
    for (const Case& c : cases) {
        Driver.MoveTo(c.At.X, c.At.Y);
        Driver.ProcessMessages();
        EXPECT_EQ(UTF8Encode(Form3->ProbeText()), UTF8Encode(c.Expected)) << c.Where;
    }
}

} // namespace
