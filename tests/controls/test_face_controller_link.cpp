// A windowed control attached to a face controller: it paints with the settings of the state it
// is in (hot, focused, disabled) and with its own otherwise, it lets go of a controller that is
// freed, and its FaceController reference survives a form's stream.
#include "controls/QOZCustomControl.h"
#include "controls_test_util.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZCFCSettings.h"
#include "graphics/QOZFaceController.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZStyleMan.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"

#include <algorithm>
#include <functional>
#include <utility>

using namespace ctltest;

namespace {

class TFcControl : public TQOZCustomControl {
    DECLARE_CLASS(TFcControl, TQOZCustomControl)
public:
    using TQOZCustomControl::TQOZCustomControl;
};
IMPLEMENT_CLASS(TFcControl)

struct FaceLinkTest : FormTest {
    TQOZFaceController* Fc = nullptr;
    TFont *HotFont = nullptr, *FocusedFont = nullptr, *DisabledFont = nullptr;
    TQOZFillObject* HotFill = nullptr;
    TQOZBevel* HotBevel = nullptr;
    TQOZColorObject* HotColor = nullptr;
    TQOZCFCStateObject *Hot = nullptr, *Focused = nullptr, *Disabled = nullptr;

    template <class T> T* Setting(TQOZCFCSettingObjectKind Kind) {
        return static_cast<T*>(Fc->Settings()->Items(Fc->AddSettingObject(Kind)));
    }
    TQOZCFCStateObject* State(const TQOZStateList& Kind, std::initializer_list<TPersistent*> Objs) {
        TQOZCFCStateObject* s = Fc->States()->Add();
        s->SetKind(Kind);
        for (TPersistent* o : Objs) EXPECT_TRUE(s->Add(o, false));
        return s;
    }
    void SetUp() override {
        FormTest::SetUp();
        Fc = new TQOZFaceController(Form.get());
        HotFont = Setting<TFont>(cfcFont);
        FocusedFont = Setting<TFont>(cfcFont);
        DisabledFont = Setting<TFont>(cfcFont);
        HotFill = Setting<TQOZFillObject>(cfcFillObject);
        HotBevel = Setting<TQOZBevel>(cfcBevel);
        HotColor = Setting<TQOZColorObject>(cfcColor);
        HotColor->SetColor(clRed);
        Hot = State(stateHot, {HotFont, HotFill, HotBevel, HotColor});
        Focused = State(stateFocused, {FocusedFont});
        Disabled = State(stateDisabled, {DisabledFont});
    }
    // An unthemed control, so that its fill shows the background colour it paints with.
    TFcControl* Control(int X = 10, int Y = 10) {
        auto* c = Add<TFcControl>(Form.get(), X, Y, 60, 30);
        c->SetParentThemeMode(false);
        c->SetThemeMode(ttmNone);
        c->SetColor(clWhite);
        c->SetFaceController(Fc);
        return c;
    }
};

} // namespace

TEST_F(FaceLinkTest, TakesTheStatesSettingsWhenHotOrFocusedAndItsOwnOtherwise) {
    TFcControl* c = Control();
    Pump();
    EXPECT_EQ(Fc->Controls(), std::vector<TControl*>{c});

    struct Expect {
        TFont* font;
        TQOZFillObject* fill;
        TQOZBevel* bevel;
        TColor color;
    };
    auto check = [&](const char* what, const Expect& e) {
        SCOPED_TRACE(what);
        EXPECT_EQ(c->GetFont(), e.font);
        EXPECT_EQ(c->GetFillObject(), e.fill);
        EXPECT_EQ(c->GetBevel(), e.bevel);
        EXPECT_EQ(c->GetBackColor(), e.color);
        EXPECT_EQ(c->GetBackFX(), c->BackFX()); // no state gives an effect: the own one
        EXPECT_EQ(At(c, 30, 15), Rgb(e.color)); // and what is on screen follows at once
    };
    check("normal: own settings", {c->Font(), nullptr, nullptr, clWhite});

    Driver.MoveTo(c->Handle(), 30, 15);
    EXPECT_TRUE(c->MouseAbove());
    check("hot", {HotFont, HotFill, HotBevel, clRed});

    Driver.MoveTo(Form->Handle(), 300, 250);
    EXPECT_FALSE(c->MouseAbove());
    check("left again: own settings", {c->Font(), nullptr, nullptr, clWhite});

    c->SetFocus();
    Driver.ProcessMessages();
    Pump();
    check("focused", {FocusedFont, nullptr, nullptr, clWhite});

    Driver.MoveTo(c->Handle(), 30, 15);
    Pump();
    check("focused under the mouse: focused wins", {FocusedFont, nullptr, nullptr, clWhite});

    c->SetEnabled(false);
    EXPECT_EQ(c->GetFont(), DisabledFont);
}

// The controller hears of each state change as it happens: its style manager restyles the
// control with the style of the state the control is in now.
TEST_F(FaceLinkTest, StateChangesReachTheControllersStyleManager) {
    auto* mgr = new TQOZStyleManager(Form.get());
    TStringStream styles(u"[Box]\nHint:string=box\n[Box|Box.hot]\nHint:string=hot\n"
                         u"[Box|Box.focused]\nHint:string=focused\n[Box|Box.disabled]\nHint:string=disabled\n");
    styles.SetPosition(0);
    mgr->LoadFromStream(&styles);
    for (auto [state, name] : {std::pair{Hot, u"Box.hot"}, {Focused, u"Box.focused"}, {Disabled, u"Box.disabled"}}) {
        auto* style = Setting<TQOZStyleObject>(cfcStyle);
        style->SetStyleName(name);
        ASSERT_TRUE(state->Add(style, false));
    }
    TFcControl* c = Control();
    auto* other = Control(10, 60);
    Fc->SetStyleName(u"Box");
    Fc->SetStyleManager(mgr);
    ASSERT_EQ(c->Hint(), u"box");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char16_t* hint;
    } steps[] = {
        {"mouse enters", [&] { Driver.MoveTo(c->Handle(), 30, 15); }, u"hot"},
        {"mouse leaves", [&] { Driver.MoveTo(Form->Handle(), 300, 250); }, u"box"},
        {"focus comes", [&] { c->SetFocus(); Driver.ProcessMessages(); }, u"focused"},
        {"focus goes", [&] { other->SetFocus(); Driver.ProcessMessages(); }, u"box"},
        {"disabled", [&] { c->SetEnabled(false); }, u"disabled"},
        {"enabled again", [&] { c->SetEnabled(true); }, u"box"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(c->Hint(), s.hint);
    }
}

TEST_F(FaceLinkTest, ControlAnswersItsOwnStateNotTheControllers) {
    TFcControl* c = Control();
    c->SetTransparent(true);
    IQOZFaceController* intf = nullptr;
    ASSERT_EQ(c->QueryInterface(IQOZFaceController::IID, reinterpret_cast<void**>(&intf)), S_OK);
    Driver.MoveTo(c->Handle(), 30, 15);
    EXPECT_TRUE(intf->fcGetMouseAbove());
    EXPECT_EQ(intf->fcGetBackColor(), clWhite); // not the hot state's red
    EXPECT_TRUE(intf->fcGetTransparent());
    EXPECT_TRUE(intf->fcGetEnabled());
    EXPECT_FALSE(intf->fcGetCtlXP());

    // FillControlList attaches the owner's controls through the interface.
    auto* other = Add<TFcControl>(Form.get(), 10, 60, 60, 30);
    Fc->FillControlList();
    EXPECT_EQ(other->FaceController(), Fc);
    EXPECT_EQ(c->FaceController(), Fc);
    EXPECT_EQ(std::count(Fc->Controls().begin(), Fc->Controls().end(), c), 1); // unchanged: not twice
}

TEST_F(FaceLinkTest, FreeingEitherSideUndoesTheLink) {
    TFcControl* a = Control();
    TFcControl* b = Control(10, 60);
    Driver.MoveTo(a->Handle(), 30, 15);
    ASSERT_EQ(a->GetFont(), HotFont);

    delete b; // a control that goes leaves the controller's list
    EXPECT_EQ(Fc->Controls(), std::vector<TControl*>{a});

    auto* second = new TQOZFaceController(Form.get());
    a->SetFaceController(second);
    EXPECT_TRUE(Fc->Controls().empty());
    EXPECT_EQ(second->Controls(), std::vector<TControl*>{a});
    delete Fc;
    Fc = nullptr;
    EXPECT_EQ(a->FaceController(), second); // the former controller's going is no concern

    delete second;
    EXPECT_EQ(a->FaceController(), nullptr);
    EXPECT_EQ(a->GetFont(), a->Font());
    EXPECT_EQ(a->GetBackColor(), clWhite);
    Pump(); // paints without the controller
}

TEST_F(FaceLinkTest, FaceControllerReferenceStreamsWithTheForm) {
    Form->SetName(u"F");
    Fc->SetName(u"FC1");
    TFcControl* c = Control();
    c->SetName(u"C1");
    auto* loose = Add<TFcControl>(Form.get(), 10, 60, 60, 30);
    loose->SetName(u"C2");
    const String text = ComponentToText(Form.get());
    EXPECT_NE(text.find(u"FaceController = FC1"), String::npos);
    // Only the attached control stores the reference.
    EXPECT_EQ(text.find(u"FaceController", text.find(u"FaceController = FC1") + 1), String::npos);

    RegisterClasses({TQOZFaceController::StaticClass(), TFcControl::StaticClass()});
    Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
    TextToComponent(text, Form.get());
    auto* fc = dynamic_cast<TQOZFaceController*>(Form->FindComponent(u"FC1"));
    auto* c1 = dynamic_cast<TFcControl*>(Form->FindComponent(u"C1"));
    auto* c2 = dynamic_cast<TFcControl*>(Form->FindComponent(u"C2"));
    ASSERT_TRUE(fc && c1 && c2);
    EXPECT_EQ(c1->FaceController(), fc);
    EXPECT_EQ(c2->FaceController(), nullptr);
    EXPECT_EQ(fc->Controls(), std::vector<TControl*>{c1});
    // The states came along, so the read control answers from them.
    c1->SetEnabled(false);
    TFont* f = c1->GetFont();
    EXPECT_NE(f, c1->Font());
}
