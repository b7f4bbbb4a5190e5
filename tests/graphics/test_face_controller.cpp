// The face controller: which state a control is in, what each state answers, the style manager
// it drives, and its streaming. Controls are stood in for by a small double that reports its
// flags through the face-controller interfaces.
#include "graphics/QOZFaceController.h"

#include "graphics/QOZBevel.h"
#include "graphics/QOZBitmapEffect.h"
#include "graphics/QOZCaption.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZStyleMan.h"
#include "rtl/StringList.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "vcl/Filer.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A control double that reports its flags through the three face-controller interfaces. Each
// getter returns the matching public field.
class TFaceDouble : public TControl,
                    public IQOZFaceController,
                    public IQOZFaceControllerPressable,
                    public IQOZFaceControllerEditable {
    DECLARE_CLASS(TFaceDouble, TControl)
public:
    explicit TFaceDouble(TComponent* AOwner = nullptr) : TControl(AOwner) {}

    // The tests set these fields to put the control in a state. A fresh double is enabled, idle
    // and on clWindow.
    bool Focused = false, MouseAbove = false, Transparent = false, CtlXP = false, Ctl3D = false, Enabled = true;
    bool Pressed = false, Modified = false, ReadOnly = false, WrongData = false;
    TColor BackColor = clWindow;
    // Controller records what fcSetFaceController was given, and Invalidates counts Invalidate
    // calls.
    TQOZFaceController* Controller = nullptr;
    int Invalidates = 0;

    bool fcGetFocused() override { return Focused; }
    bool fcGetMouseAbove() override { return MouseAbove; }
    bool fcGetTransparent() override { return Transparent; }
    bool fcGetCtlXP() override { return CtlXP; }
    bool fcGetBorderCtl3D() override { return Ctl3D; }
    bool fcGetEnabled() override { return Enabled; }
    TColor fcGetBackColor() override { return BackColor; }
    void fcSetFaceController(TQOZFaceController* Value) override { Controller = Value; }
    bool fcGetPressed() override { return Pressed; }
    bool fcGetModified() override { return Modified; }
    bool fcGetReadOnly() override { return ReadOnly; }
    bool fcGetInvalidData() override { return WrongData; }

    // Interface lookup is refused and the reference-count methods do nothing, so the double lives
    // by ordinary C++ scope.
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Invalidate() override { ++Invalidates; }
};
IMPLEMENT_CLASS(TFaceDouble)

// A state of the given pattern holding the given setting objects of the controller.
TQOZCFCStateObject* AddState(TQOZFaceController& fc, const TQOZStateList& kind, std::initializer_list<TPersistent*> objs) {
    // AddState expects every Add to succeed, so the objects passed must come from fc's settings
    // and be of different classes.
    TQOZCFCStateObject* s = fc.States()->Add();
    s->SetKind(kind);
    for (TPersistent* o : objs) EXPECT_TRUE(s->Add(o, false));
    return s;
}

TPersistent* NewSetting(TQOZFaceController& fc, TQOZCFCSettingObjectKind kind) {
    // AddSettingObject returns the index of the new object, which Items maps back to the object.
    return fc.Settings()->Items(fc.AddSettingObject(kind));
}

} // namespace

// Four fonts, one per state, show which state the controller picks from the double's flags.
TEST(FaceController, ChoosesTheStateByPrecedence) {
    TQOZFaceController fc(nullptr);
    auto* hotFont = static_cast<TFont*>(NewSetting(fc, cfcFont));
    auto* focusedFont = static_cast<TFont*>(NewSetting(fc, cfcFont));
    auto* disabledFont = static_cast<TFont*>(NewSetting(fc, cfcFont));
    auto* pressedFont = static_cast<TFont*>(NewSetting(fc, cfcFont));
    AddState(fc, stateHot, {hotFont});
    AddState(fc, stateFocused, {focusedFont});
    AddState(fc, stateDisabled, {disabledFont});
    AddState(fc, statePressed, {pressedFont});

    struct Case {
        const char* what;
        bool focused, mouse, enabled, readOnly, pressed, modified;
        TFont* font;
    } cases[] = {
        {"focused under the mouse: focused wins", true, true, true, false, false, false, focusedFont},
        {"hot", false, true, true, false, false, false, hotFont},
        {"disabled beats focused and read-only", true, false, false, true, false, false, disabledFont},
        {"pressed away from the mouse", false, false, true, false, true, false, pressedFont},
        {"read-only has no state: nothing", false, false, true, true, false, false, nullptr},
        {"modified has no state: nothing", false, false, true, false, false, true, nullptr},
        {"normal has no state: nothing", false, false, true, false, false, false, nullptr},
    };
    // Each row builds a fresh double, so no flag carries over from the previous row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFaceDouble d;
        d.Focused = c.focused;
        d.MouseAbove = c.mouse;
        d.Enabled = c.enabled;
        d.ReadOnly = c.readOnly;
        d.Pressed = c.pressed;
        d.Modified = c.modified;
        EXPECT_EQ(fc.GetFont(&d), c.font);
        // No state gives nothing of any kind, and the control's own values come back.
        if (!c.font) {
            EXPECT_EQ(fc.GetBackColor(&d), clWindow);
            EXPECT_FALSE(fc.Paint(&d));
        }
    }
}

// The hot state holds one setting of each of six kinds, and an empty normal state also exists.
// Under the mouse each answer comes from a setting; otherwise it comes from the control.
TEST(FaceController, AnswersEachKindFromTheStateOrTheControl) {
    TQOZFaceController fc(nullptr);
    auto* fx = NewSetting(fc, cfcFontFX);
    auto* fill = NewSetting(fc, cfcFillObject);
    auto* effect = NewSetting(fc, cfcBitmapEffect);
    auto* bevel = NewSetting(fc, cfcBevel);
    auto* color = static_cast<TQOZColorObject*>(NewSetting(fc, cfcColor));
    auto* ctl = static_cast<TQOZCtlSettings*>(NewSetting(fc, cfcCtlSettings));
    color->SetColor(clRed);
    ctl->SetTransparent(true);
    ctl->SetCtlXP(false);
    AddState(fc, stateHot, {fx, fill, effect, bevel, color, ctl});
    AddState(fc, stateNormal, {});

    TFaceDouble d;
    d.MouseAbove = true;
    d.CtlXP = true;
    d.Ctl3D = true;
    // The hot state has no plain font, so GetFont gives nullptr, while GetFont3D finds the effect
    // caption.
    EXPECT_EQ(fc.GetFont(&d), nullptr);
    EXPECT_EQ(static_cast<TPersistent*>(fc.GetFont3D(&d)), fx); // an effect caption is a 3D caption
    EXPECT_EQ(static_cast<TPersistent*>(fc.GetFillObject(&d)), fill);
    EXPECT_EQ(static_cast<TPersistent*>(fc.GetBackFX(&d)), effect);
    EXPECT_EQ(static_cast<TPersistent*>(fc.GetBevel(&d)), bevel);
    // The background colour comes from the colour object. Transparency and the XP border come from
    // the control settings, overriding the double's CtlXP true, and the 3D border comes from the
    // double.
    EXPECT_EQ(fc.GetBackColor(&d), clRed);
    EXPECT_TRUE(fc.GetTransparent(&d));
    EXPECT_FALSE(fc.GetBorderCtlXP(&d));
    EXPECT_TRUE(fc.GetBackCtlXP(&d)); // never from a setting
    EXPECT_TRUE(fc.GetBorderCtl3D(&d));

    // A state without the settings: the control's own answers.
    d.MouseAbove = false;
    d.Transparent = true;
    EXPECT_EQ(fc.GetFont3D(&d), nullptr);
    EXPECT_EQ(fc.GetBackColor(&d), clWindow);
    EXPECT_TRUE(fc.GetTransparent(&d));
    EXPECT_TRUE(fc.GetBorderCtlXP(&d));

    // A control without the interfaces is a normal, enabled control on the default colour.
    TControl plain(nullptr);
    // The plain control falls into the normal state, Items(1), and reports clBackground rather
    // than clWindow.
    EXPECT_EQ(fc.findState(&plain), fc.States()->Items(1));
    EXPECT_EQ(fc.GetBackColor(&plain), clBackground);
    EXPECT_FALSE(fc.GetTransparent(&plain));

    // Removing a setting object drops it from the states that named it.
    fc.RemoveSettingObject(color);
    d.MouseAbove = true;
    EXPECT_EQ(fc.GetBackColor(&d), clWindow);
    EXPECT_EQ(fc.States()->Items(0)->Settings()->Count(), 5);
}

// Tests attaching across the owner, direct registration, and invalidation of registered controls.
TEST(FaceController, KeepsItsControlsAndAttachesTheOwnersControls) {
    TComponent form(nullptr);
    auto* fc = new TQOZFaceController(&form);
    auto* a = new TFaceDouble(&form);
    auto* b = new TFaceDouble(&form);
    new TControl(&form); // without the interface: left alone
    int asked = 0;
    fc->OnSetFaceController = TQOZSetFaceControllerEvent([&](TObject* Sender, TControl* Control, bool& Assign) {
        EXPECT_EQ(Sender, fc);
        ++asked;
        Assign = Control != b;
    });
    // FillControlList asks the event only about the two owned controls that have the interface. It
    // attaches only where Assign stays true, so a gets fc and b does not.
    fc->FillControlList();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(a->Controller, fc);
    EXPECT_EQ(b->Controller, nullptr);

    // After a, b and a again are registered and a is unregistered once, the test expects b then a
    // to remain, and UpdateControls invalidates each once.
    fc->RegisterControl(a);
    fc->RegisterControl(b);
    fc->RegisterControl(a);
    fc->UnregisterControl(a);
    ASSERT_EQ(fc->Controls().size(), 2u);
    EXPECT_EQ(fc->Controls()[0], b);
    EXPECT_EQ(fc->Controls()[1], a);
    fc->UpdateControls();
    EXPECT_EQ(a->Invalidates, 1);
    EXPECT_EQ(b->Invalidates, 1);
}

// A style manager loaded from sectioned text supplies Hint values, and the controller applies
// styles to its registered controls.
TEST(FaceController, DrivesTheStyleManager) {
    TComponent form(nullptr);
    auto* mgr = new TQOZStyleManager(&form);
    {
        TStringStream s(u"[(Default)]\nHint:string=base\n[Box]\nHint:string=box\n"
                        u"[Box|Box.hot]\nHint:string=box hot\n[Box|Box.focused]\nHint:string=box focused\n");
        s.SetPosition(0);
        mgr->LoadFromStream(&s);
    }
    auto* fc = new TQOZFaceController(&form);
    TFaceDouble d;
    TFaceDouble other;
    fc->RegisterControl(&d);
    fc->RegisterControl(&other);

    // Linking the manager applies the (Default) section to the registered controls.
    fc->SetStyleManager(mgr);
    EXPECT_EQ(d.Hint(), u"base");
    // A new style name is applied to every registered control.
    fc->SetStyleName(u"Box");
    EXPECT_EQ(d.Hint(), u"box");
    EXPECT_EQ(other.Hint(), u"box");
    d.SetHint(u"changed");
    fc->SetStyleName(u"Box"); // unchanged: nothing is applied
    EXPECT_EQ(d.Hint(), u"changed");

    // The hot state names the style Box.hot through a style setting, while the focused state holds
    // only a colour.
    auto* hotStyle = static_cast<TQOZStyleObject*>(NewSetting(*fc, cfcStyle));
    hotStyle->SetStyleName(u"Box.hot");
    AddState(*fc, stateHot, {hotStyle});
    AddState(*fc, stateFocused, {NewSetting(*fc, cfcColor)}); // a state without a style setting

    struct Step {
        const char* what;
        bool focused, mouse;
        String hint;
    } steps[] = {
        {"hot with a style setting", false, true, u"box hot"},
        {"focused without a style setting: the last style stays", true, false, u"box hot"},
        {"normal: the base style", false, false, u"box"},
        {"read-only has no state: the base style", false, false, u"box"},
    };
    // The steps run in order on one double, so each expectation depends on the style the previous
    // step left.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        d.Focused = s.focused;
        d.MouseAbove = s.mouse;
        // Only the last row sets read-only. That state has no entry, so the base style comes back.
        d.ReadOnly = std::string(s.what).starts_with("read-only");
        // StateChanged applies the chosen state's style setting and keeps the current style when
        // the state has none. It returns to the base style Box when no state matches, as for
        // normal and read-only.
        fc->StateChanged(&d);
        EXPECT_EQ(d.Hint(), s.hint);
    }

    // A change of the styles re-applies the base style to every control.
    other.SetHint(u"x");
    // Writing a value into the Box section re-applies it to both controls, overwriting the hint
    // set on other.
    mgr->WritePropValue(u"Box", u"Hint", u"string", String(u"box 2"));
    EXPECT_EQ(other.Hint(), u"box 2");
    EXPECT_EQ(d.Hint(), u"box 2");

    // The manager going away is dropped, and with it the link.
    delete mgr;
    EXPECT_EQ(fc->StyleManager(), nullptr);
    d.MouseAbove = true;
    EXPECT_NO_THROW(fc->StateChanged(&d));
}

// Settings and states must survive component streaming, Assign and file save and load together,
// with the state's links rebuilt each time.
TEST(FaceController, StreamsSettingsAndStatesTogether) {
    TQOZFaceController src(nullptr);
    src.SetName(u"Faces");
    auto* font = static_cast<TFont*>(NewSetting(src, cfcFont));
    font->SetColor(clRed);
    auto* color = static_cast<TQOZColorObject*>(NewSetting(src, cfcColor));
    color->SetColor(clYellow);
    AddState(src, stateHot, {font, color});
    src.SetStyleName(u"Box");

    // check looks at the hot state through a double under the mouse: a red font, a yellow
    // background and two setting objects.
    auto check = [](TQOZFaceController& fc) {
        TFaceDouble d;
        d.MouseAbove = true;
        ASSERT_NE(fc.GetFont(&d), nullptr);
        EXPECT_EQ(fc.GetFont(&d)->Color(), clRed);
        EXPECT_EQ(fc.GetBackColor(&d), clYellow);
        EXPECT_EQ(fc.Settings()->Count(), 2);
    };

    TMemoryStream ms;
    WriteComponent(&ms, &src);
    ms.SetPosition(0);
    TQOZFaceController read(nullptr);
    ReadComponent(&ms, &read);
    check(read);
    EXPECT_EQ(read.StyleName(), u"Box");

    TQOZFaceController copy(nullptr);
    copy.Assign(&src);
    check(copy);
    TFaceDouble hot;
    hot.MouseAbove = true;
    EXPECT_NE(copy.GetFont(&hot), font); // a deep copy

    // The file goes into a fresh temporary directory that is removed afterwards.
    auto dir = std::filesystem::temp_directory_path() / "qoz_face_controller";
    std::filesystem::create_directories(dir);
    String file = UTF8Decode((dir / "faces.bin").string());
    src.SaveToFile(file);
    TQOZFaceController loaded(nullptr);
    loaded.LoadFromFile(file);
    check(loaded);
    std::filesystem::remove_all(dir);
}

// The controller is destroyed first while still linked. A later change in the manager must not
// throw, and the control's hint stays empty.
TEST(FaceController, EitherSideMayGoFirst) {
    TQOZStyleManager mgr(nullptr);
    TFaceDouble d;
    {
        TQOZFaceController fc(nullptr);
        fc.RegisterControl(&d);
        fc.SetStyleManager(&mgr);
    }
    EXPECT_NO_THROW(mgr.WritePropValue(u"(Default)", u"Hint", u"string", String(u"after")));
    EXPECT_EQ(d.Hint(), u"");
}
