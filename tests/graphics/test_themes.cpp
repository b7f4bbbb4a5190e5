// Theme services: mode resolution, renderers, the theme-change window, and the three roads of
// every drawing, measuring and colour operation under the system style and two custom styles.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "graphics/QOZThemes.h"
#include "rtl/StringList.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A control that counts the private theme-changed message that reaches it through its form,
// and what the services said meanwhile.
class TCountPanel : public TCustomControl {
    DECLARE_CLASS(TCountPanel, TCustomControl)
public:
    // The 50×20 bounds give the panel a real size on its form, so it behaves as a visible child
    // when the theme-changed broadcast is sent to the form.
    explicit TCountPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 50, 20); }
    int Count = 0;
    bool SawChanging = false;

protected:
    // Every message still goes on to the base WndProc, so counting changes nothing else about the
    // panel. Only CM_QOZTHEMECHANGED is counted.
    void WndProc(TMessage& M) override {
        if (M.Msg == CM_QOZTHEMECHANGED) {
            ++Count;
            // The flag is OR-ed and never reset here, so a test can check after the broadcast that
            // the services reported a change in progress while it was being delivered, even though
            // they report false again afterwards.
            SawChanging = SawChanging || QOZThemeServices()->SystemThemeIsChanging();
        }
        TCustomControl::WndProc(M);
    }
};
IMPLEMENT_CLASS(TCountPanel)

// A component that publishes a theme mode, and one that does not.
class TModeComp : public TComponent {
    DECLARE_CLASS(TModeComp, TComponent)
public:
    using TComponent::TComponent;
    TQOZThemeMode ThemeMode() const { return FMode; }
    void SetThemeMode(TQOZThemeMode V) { FMode = V; }

private:
    TQOZThemeMode FMode = ttmPlatform;
};
// Publishing ThemeMode is the only difference between TModeComp and a plain TComponent.
// QOZSetThemeMode is expected to change only components that carry this published property.
PUBLISHED(TModeComp) { b.property(u"ThemeMode", &TModeComp::ThemeMode, &TModeComp::SetThemeMode); }

// A renderer that records what reaches it.
class TLogRenderer : public TQOZThemeRenderer {
public:
    explicit TLogRenderer(String AName) : Name(std::move(AName)) {}
    String Name;
    bool On = true;
    std::vector<std::string> Log;

    // Tests turn the renderer off by writing On directly, which the services see through
    // GetEnabled without any SetEnabled call.
    bool GetEnabled() override { return On; }
    void SetEnabled(bool V) override { On = V; }
    String GetThemeRendererName() override { return Name; }
    // A registration logs "default::apply": the services pass an empty theme name with Apply set
    // to true.
    bool ActivateDefaultTheme(const String& S, bool Apply) override {
        Log.push_back("default:" + UTF8Encode(S) + (Apply ? ":apply" : ""));
        return true;
    }
    bool ActivateColorScheme(const String& S, bool) override {
        Log.push_back("scheme:" + UTF8Encode(S));
        return true;
    }
    void DeactivateTheme() override { Log.push_back("deactivate"); }
    // Logs the button's ordinal and adds ":clip" only when a clip rectangle is given.
    // tbPushButtonHot shows up as "button:3".
    void DrawElement(HDC, TThemedButton D, const TRect& R, const TRect* Clip) override {
        Log.push_back("button:" + std::to_string(int(D)) + (Clip ? ":clip" : ""));
    }
    // Logs element, part and state ordinals with the text, so a test can see whether a toolbar
    // element was swapped before it reached the renderer.
    bool DrawThemeText(HDC, TThemedElement E, int P, int S, const String& T, int, DWORD, DWORD, const TRect&) override {
        Log.push_back("text:" + std::to_string(int(E)) + "," + std::to_string(P) + "," + std::to_string(S) + ":" +
                      UTF8Encode(T));
        return true;
    }
    Cardinal GetThemeColor(TThemedElement, int, int, int PropId) override { return Cardinal(PropId); }
};

class ThemesTest : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    TCustomForm* Owner = nullptr;
    TCountPanel* Form = nullptr; // stands for the forms the broadcast reaches

    // The application and style manager are reset first, so every test starts under the system
    // style with no renderers. The panel is parented to a shown form, which is where the broadcast
    // is delivered.
    void SetUp() override {
        ResetApplication();
        TStyleManager::ResetForTesting();
        Owner = TCustomForm::CreateNew(nullptr);
        Form = new TCountPanel(Owner);
        Form->SetParent(Owner);
        Owner->Show();
    }
    // Owner is deleted before the services and application are freed, and Owner's deletion also
    // frees the panel. The style manager is reset last so the next test starts clean.
    void TearDown() override {
        delete Owner;
        QOZFreeThemeServices();
        QOZFreeApplication();
        TStyleManager::ResetForTesting();
    }
    TQOZThemeServices* TS() { return QOZThemeServices(); }
};

// The first name gives the system style (IsCustomStyleActive false). The other two are custom
// styles, and loops over this array cover all three roads.
const char16_t* const kStyles[] = {u"Windows", u"Sapphire Kamri", u"Carbon"};

// The 40×30 bitmap starts entirely fuchsia, so any drawing that reaches it shows up as non-fuchsia
// pixels.
struct Probe {
    TBitmap Bmp{40, 30};
    Probe() {
        Bmp.Canvas()->Brush()->SetColor(clFuchsia);
        Bmp.Canvas()->FillRect(TRect(0, 0, 40, 30));
    }
    HDC DC() { return Bmp.Canvas()->Handle(); }
    // Scans all 1200 pixels. A result of 0 means nothing was drawn through DC().
    int Changed() {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) n += Bmp.Canvas()->Pixels(x, y) != clFuchsia;
        return n;
    }
};

} // namespace

TEST_F(ThemesTest, ModeResolutionUnderEachStyleAndRenderer) {
    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        TStyleManager::SetStyle(style);
        bool custom = TStyleManager::IsCustomStyleActive();
        // With no renderer, ttmPlatform resolves to itself only under a custom style. Under the
        // system style it falls to ttmNone.
        TQOZThemeMode platform = custom ? ttmPlatform : ttmNone;
        EXPECT_EQ(TS()->UseTheme(ttmNone), ttmNone);
        EXPECT_EQ(TS()->UseTheme(ttmPlatform), platform);
        EXPECT_EQ(TS()->UseTheme(ttmNative), platform); // no renderer: the platform road
        EXPECT_TRUE(TS()->ThemesEnabled(ttmNone));
        // ThemesEnabled is true only for ttmNone here: with no renderer, neither the platform nor
        // the native mode counts as themed.
        EXPECT_FALSE(TS()->ThemesEnabled(ttmPlatform)); // the platform has no visual themes
        EXPECT_FALSE(TS()->ThemesEnabled(ttmNative));
    }
    TLogRenderer r(u"R");
    TS()->RegisterThemeRenderer(&r);
    // Once an enabled renderer is registered, native mode resolves to itself under any style, and
    // ThemesEnabled(ttmNative) becomes true.
    EXPECT_EQ(TS()->UseTheme(ttmNative), ttmNative);
    EXPECT_EQ(TS()->UseTheme(ttmNone), ttmNone);
    EXPECT_TRUE(TS()->ThemesEnabled(ttmNative));
    r.On = false;
    // The loop above left Carbon active, so a disabled renderer drops native mode to the platform
    // road, not to ttmNone.
    EXPECT_EQ(TS()->UseTheme(ttmNative), ttmPlatform); // Carbon is still active
    EXPECT_FALSE(TS()->ThemesEnabled(ttmNative));
}

TEST_F(ThemesTest, RenderersRegisterSelectAndBroadcast) {
    // With no renderer, activating a scheme or theme fails, and deactivating broadcasts nothing,
    // as the count of 0 shows.
    EXPECT_FALSE(TS()->ActivateColorScheme(u"Blue"));
    EXPECT_FALSE(TS()->ActivateTheme(u"x", u"y"));
    TS()->DeactivateTheme();
    EXPECT_EQ(Form->Count, 0);

    TLogRenderer a(u"A"), b(u"B");
    // The first renderer registered becomes current, receives the default theme with Apply, and
    // one broadcast goes out.
    TS()->RegisterThemeRenderer(&a);
    EXPECT_EQ(TS()->CurrentRenderer(), &a);
    EXPECT_EQ(a.Log, (std::vector<std::string>{"default::apply"}));
    EXPECT_EQ(Form->Count, 1);
    // A second registration only adds to the list. The current renderer stays a, and no broadcast
    // is sent.
    TS()->RegisterThemeRenderer(&b);
    EXPECT_EQ(TS()->CurrentRenderer(), &a);
    EXPECT_EQ(TS()->AvailableRenderers()->Count(), 2);
    EXPECT_EQ(Form->Count, 1);

    // Unknown names and indexes out of range change nothing and broadcast nothing.
    TS()->SelectThemeRenderer(u"C");
    // With two renderers the valid indexes are 0 and 1, so 2 and −1, like the unknown name "C",
    // are ignored.
    TS()->SelectThemeRenderer(2);
    TS()->SelectThemeRenderer(-1);
    EXPECT_EQ(TS()->CurrentRenderer(), &a);
    EXPECT_EQ(Form->Count, 1);

    // Selecting by index switches the current renderer, gives b its own "default::apply" and sends
    // one broadcast.
    TS()->SelectThemeRenderer(1);
    EXPECT_EQ(TS()->CurrentRenderer(), &b);
    EXPECT_EQ(Form->Count, 2);
    EXPECT_TRUE(TS()->ActivateColorScheme(u"Blue"));
    // Together the scheme activation and the deactivation raise the count by exactly one, from 2
    // to 3.
    TS()->DeactivateTheme();
    EXPECT_EQ(b.Log, (std::vector<std::string>{"default::apply", "scheme:Blue", "deactivate"}));
    EXPECT_EQ(Form->Count, 3);

    // The services keep only references: freeing them leaves the renderers alone.
    QOZFreeThemeServices();
    // The renderer's fields are still readable after the services are freed, because the services
    // never owned it.
    EXPECT_EQ(a.Name, u"A");
}

TEST_F(ThemesTest, SubstToolBarToButtonBroadcastsOnlyOnChange) {
    // The option starts true. Setting the same value sends no broadcast, and only the real change
    // to false sends one.
    EXPECT_TRUE(TS()->SubstToolBarToButton());
    TS()->SetSubstToolBarToButton(true);
    EXPECT_EQ(Form->Count, 0);
    TS()->SetSubstToolBarToButton(false);
    EXPECT_EQ(Form->Count, 1);
}

TEST_F(ThemesTest, SystemThemeChangeFollowsTheApplicationsThemeUse) {
    // Under the system style the application uses no themes: the window ignores the change.
    SendMessage(TS()->Handle(), WM_THEMECHANGED, 0, 0);
    // Under the system style the application uses no themes, so the services' window does not pass
    // WM_THEMECHANGED on to the forms.
    EXPECT_EQ(Form->Count, 0);

    TStyleManager::SetStyle(u"Sapphire Kamri");
    Form->Count = 0;
    // Under a custom style the message returns 0 and reaches the panel once. During delivery
    // SystemThemeIsChanging is true, and it is false again afterwards.
    EXPECT_EQ(SendMessage(TS()->Handle(), WM_THEMECHANGED, 0, 0), 0);
    EXPECT_EQ(Form->Count, 1);
    EXPECT_TRUE(Form->SawChanging);
    EXPECT_FALSE(TS()->SystemThemeIsChanging());

    // The application can switch its theme use off.
    QOZApplication->SetXPThemeSupport(false);
    // With XP theme support switched off, the change is ignored even though Sapphire Kamri is
    // still the active style.
    Form->Count = 0;
    SendMessage(TS()->Handle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(Form->Count, 0);
}

TEST_F(ThemesTest, SetThemeModeVisitsOwnedComponentsWithTheProperty) {
    auto* withMode = new TModeComp(Owner);
    auto* plain = new TComponent(Owner);
    auto* nested = new TModeComp(withMode);
    QOZSetThemeMode(Owner, ttmNone);
    // Only components that Owner owns directly are visited: nested belongs to withMode and keeps
    // its default ttmPlatform, and plain has no property to set.
    EXPECT_EQ(withMode->ThemeMode(), ttmNone);
    EXPECT_EQ(nested->ThemeMode(), ttmPlatform);
    (void)plain;
    // A null owner must simply return.
    QOZSetThemeMode(nullptr, ttmNative); // no form: nothing
}

namespace {
// R supplies the renderer the controller stands for, and Registered counts every
// RegisterController call, so both can be checked from outside.
class TTestController : public TQOZThemesControllerBase {
public:
    using TQOZThemesControllerBase::TQOZThemesControllerBase;
    TLogRenderer* R = nullptr;
    int Registered = 0;
    TQOZThemeRenderer* GetThemeRenderer() override { return R; }
    void RegisterController() override { ++Registered; }
    void UnregisterController() override {}
};
} // namespace

// The base controller starts enabled. Its three hooks throw, each with the exact message checked
// below.
TEST_F(ThemesTest, ControllerAndRendererBases) {
    TQOZThemesControllerBase base(nullptr);
    EXPECT_TRUE(base.Enabled());
    try {
        base.GetThemeRenderer();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TQOZThemesControllerBase.GetThemeRenderer method is not implemented!");
    }
    try {
        base.RegisterController();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TQOZThemesControllerBase.RegisterController method undefined!");
    }
    try {
        base.UnregisterController();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TQOZThemesControllerBase.UnregisterController method undefined!");
    }

    TLogRenderer a(u"A"), b(u"B");
    TS()->RegisterThemeRenderer(&a);
    TS()->RegisterThemeRenderer(&b);
    TTestController ctl(nullptr);
    ctl.R = &b;
    // Enabling or disabling the controller is forwarded to its renderer's SetEnabled. Disabling
    // leaves a as current, and enabling again makes b the current renderer.
    ctl.SetEnabled(false);
    EXPECT_FALSE(b.On);
    EXPECT_EQ(TS()->CurrentRenderer(), &a);
    ctl.SetEnabled(true);
    EXPECT_TRUE(b.On);
    EXPECT_EQ(TS()->CurrentRenderer(), &b);
    // Any insertion makes the controller register again.
    TComponent other(nullptr);
    // One insertion gives exactly one RegisterController call.
    ctl.InsertComponent(&other);
    EXPECT_EQ(ctl.Registered, 1);
    ctl.RemoveComponent(&other);

    // The bare renderer has an empty name and form theme providers off. Its abstract methods throw
    // EAbstractError, and Init throws a plain Exception with its own message.
    TQOZThemeRenderer plain;
    EXPECT_EQ(plain.GetThemeRendererName(), u"");
    EXPECT_FALSE(plain.GetFormThemeProvidersEnabled());
    EXPECT_THROW(plain.GetEnabled(), EAbstractError);
    EXPECT_THROW(plain.Create(), EAbstractError);
    EXPECT_THROW(plain.DrawElement(nullptr, tbPushButtonNormal, TRect(0, 0, 1, 1), nullptr), EAbstractError);
    try {
        plain.Init();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TQOZThemesRenderer.Init method is not implemented!");
    }
    // The handle is 1 while the renderer is enabled and 0 once it is disabled.
    EXPECT_EQ(a.GetCurrentThemeHandle(), 1u);
    a.On = false;
    EXPECT_EQ(a.GetCurrentThemeHandle(), 0u);
}

// Every operation with ttmNone, under a custom style, draws nothing and gives its fallback.
TEST_F(ThemesTest, NoThemeDrawsNothingAndFallsBack) {
    // A custom style is active, so any output seen here would come from the ttmNone road itself.
    TStyleManager::SetStyle(u"Carbon");
    Probe p;
    const TRect r(2, 3, 30, 20);
    TSize size(7, 7);
    TRect ext(1, 1, 1, 1);
    LOGFONTW font{};
    TS()->DrawElement(ttmNone, p.DC(), tbPushButtonNormal, r);
    TS()->DrawElement(ttmNone, p.DC(), teEditTextNormal, r);
    TS()->DrawElement(ttmNone, p.DC(), TS()->GetDetails(teButton, tbPushButtonHot), r);
    TS()->DrawThemeText(ttmNone, p.DC(), TS()->GetDetails(teButton, tbPushButtonNormal), u"Text", -1, 0, 0, r);
    TS()->DrawThemeParentBackground(ttmNone, nullptr, p.DC(), &r);
    // Neither the drawing calls nor the parent-background call may touch the bitmap.
    EXPECT_EQ(p.Changed(), 0);
    // With no theme, the content rectangle is the rectangle passed in.
    EXPECT_EQ(TS()->ContentRect(ttmNone, p.DC(), TS()->GetDetails(teButton, tbPushButtonNormal), r), r);
    EXPECT_FALSE(TS()->GetThemePartSize(ttmNone, p.DC(), teButton, 1, 1, size));
    EXPECT_FALSE(TS()->GetThemePartSizeNew(ttmNone, p.DC(), teButton, 1, 1, size));
    // Failed size queries leave the caller's TSize exactly as it was (7,7).
    EXPECT_EQ(size, TSize(7, 7));
    EXPECT_EQ(TS()->GetThemeSysSize(ttmNone, teButton, 1), 0);
    EXPECT_FALSE(TS()->GetThemeFont(ttmNone, p.DC(), teButton, 1, 1, 210, font));
    EXPECT_FALSE(TS()->GetThemeTextExtent(ttmNone, p.DC(), teButton, 1, 1, u"a", -1, 0, nullptr, ext));
    EXPECT_FALSE(TS()->GetThemeBackgroundExtent(ttmNone, p.DC(), teButton, 1, 1, r, ext));
    // A failed extent query leaves ext unchanged, and colour queries answer clNone.
    EXPECT_EQ(ext, TRect(1, 1, 1, 1));
    EXPECT_EQ(TS()->GetThemeColor(ttmNone, teButton, 1, 1, TMT_TEXTCOLOR), clNone);
    EXPECT_EQ(TS()->GetThemeSysColor(ttmNone, teButton, COLOR_WINDOW), clNone);
    EXPECT_FALSE(TS()->DrawThemeEdge(ttmNone, p.DC(), teButton, 1, 1, r, EDGE_RAISED, BF_RECT, nullptr));
}

// The platform road under two custom styles: the services answer as the style services do; the
// measures of the visual-theme library fail as on a machine without themes. Under the system
// style the road is never taken.
TEST_F(ThemesTest, PlatformRoadFollowsTheActiveStyle) {
    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        TStyleManager::SetStyle(style);
        bool custom = TStyleManager::IsCustomStyleActive();
        TCustomStyleServices* ss = StyleServices();
        const TRect r(2, 3, 32, 25);
        auto button = ss->GetElementDetails(tbPushButtonNormal);

        Probe viaServices, direct;
        // Under the system style neither bitmap is drawn on, so both stay fuchsia and the pixel
        // comparison below still holds.
        TS()->DrawElement(ttmPlatform, viaServices.DC(), tbPushButtonNormal, r);
        if (custom) ss->DrawElement(direct.DC(), button, r);
        EXPECT_EQ(viaServices.Changed() > 0, custom);
        // Samples every third pixel: 14 columns by 10 rows, 140 points. Drawing through the
        // services must match the style services' own drawing at each of them.
        for (int y = 0; y < 30; y += 3)
            for (int x = 0; x < 40; x += 3)
                ASSERT_EQ(viaServices.Bmp.Canvas()->Pixels(x, y), direct.Bmp.Canvas()->Pixels(x, y)) << x << "," << y;

        TRect content;
        // Under the system style the expected content rectangle is simply r.
        if (custom) ss->GetElementContentRect(viaServices.DC(), button, r, content);
        else content = r;
        EXPECT_EQ(TS()->ContentRect(ttmPlatform, viaServices.DC(), button, r), content);

        TColor text = clNone;
        if (custom) ss->GetElementColor(button, ecTextColor, text);
        // TMT_TEXTCOLOR maps to the style's ecTextColor, and TMT_BORDERCOLOR to ecBorderColor.
        // Both are clNone under the system style.
        EXPECT_EQ(TS()->GetThemeColor(ttmPlatform, button, TMT_TEXTCOLOR), text);
        TColor border = clNone;
        if (custom) ss->GetElementColor(button, ecBorderColor, border);
        EXPECT_EQ(TS()->GetThemeColor(ttmPlatform, button, TMT_BORDERCOLOR), border);

        // COLOR_WINDOW maps to the style's edit colour, and COLOR_BTNFACE to the style's system
        // colour for clBtnFace.
        EXPECT_EQ(TS()->GetThemeSysColor(ttmPlatform, teEdit, COLOR_WINDOW), custom ? ss->GetStyleColor(scEdit) : clNone);
        EXPECT_EQ(TS()->GetThemeSysColor(ttmPlatform, teEdit, COLOR_BTNFACE),
            custom ? ss->GetSystemColor(clBtnFace) : clNone);

        TSize size;
        // The older part-size query always fails on this road. The newer one succeeds exactly when
        // the style reports an actual size, and then returns that size.
        EXPECT_FALSE(TS()->GetThemePartSize(ttmPlatform, viaServices.DC(), button, size));
        TSize styleSize;
        bool hasSize = custom && ss->GetElementSize(viaServices.DC(), button, esActual, styleSize);
        EXPECT_EQ(TS()->GetThemePartSizeNew(ttmPlatform, viaServices.DC(), button, size), hasSize);
        if (hasSize) { EXPECT_EQ(size, styleSize); }
    }
}

TEST_F(ThemesTest, SystemColourWindowIsTheStylesEditColour) {
    TStyleManager::SetStyle(u"Carbon");
    TCustomStyleServices* ss = StyleServices();
    // Checks the COLOR_WINDOW mapping under Carbon alone, outside the loop.
    EXPECT_EQ(TS()->GetThemeSysColor(ttmPlatform, teEdit, COLOR_WINDOW), ss->GetStyleColor(scEdit));
}

TEST_F(ThemesTest, TextExtentUnderACustomStyle) {
    TStyleManager::SetStyle(u"Sapphire Kamri");
    Probe p;
    auto details = TS()->GetDetails(teButton, tbPushButtonNormal);
    TRect ext;
    // The style's text measure must agree with the plain GDI measure of the same nine characters
    // on the same DC.
    ASSERT_TRUE(TS()->GetThemeTextExtent(ttmPlatform, p.DC(), details, u"Wide text", -1, DT_SINGLELINE, nullptr, ext));
    SIZE sz;
    GetTextExtentPoint32(p.DC(), u"Wide text", 9, &sz);
    EXPECT_EQ(ext.Width(), sz.cx);
    EXPECT_EQ(ext.Height(), sz.cy);

    // No device context: the style cannot measure; the plain measure stays inside the bounds.
    const TRect bounds(10, 20, 30, 25);
    // Without a DC the query still succeeds, and the result stays inside the given bounds.
    EXPECT_TRUE(TS()->GetThemeTextExtent(ttmPlatform, nullptr, details, u"Wide text", -1, 0, &bounds, ext));
    EXPECT_GE(ext.Left, 10);
    EXPECT_GE(ext.Top, 20);
    EXPECT_LE(ext.Right, 30);
    EXPECT_LE(ext.Bottom, 25);
}

TEST_F(ThemesTest, NativeRoadReachesTheRendererWithSubstitutedToolBarText) {
    TLogRenderer r(u"R");
    TS()->RegisterThemeRenderer(&r);
    // The log is cleared to drop the "default::apply" left by registration.
    r.Log.clear();
    Probe p;
    const TRect rc(0, 0, 10, 10);
    TS()->DrawElement(ttmNative, p.DC(), tbPushButtonHot, rc);
    // Under the system style, the platform road reaches neither the renderer nor the bitmap.
    TS()->DrawElement(ttmPlatform, p.DC(), tbPushButtonHot, rc); // system style: nothing
    TThemedElementDetails disabledTool{teToolBar, 1, 4};
    // With substitution on by default, this toolbar text reaches the renderer as element 0. After
    // it is switched off, the same details arrive as element 27 with part and state kept.
    TS()->DrawThemeText(ttmNative, p.DC(), disabledTool, u"T", 1, 0, 0, rc);
    TS()->SetSubstToolBarToButton(false);
    TS()->DrawThemeText(ttmNative, p.DC(), disabledTool, u"T", 1, 0, 0, rc);
    TS()->DrawThemeText(ttmNative, p.DC(), TThemedElementDetails{teToolBar, 1, 3}, u"T", 1, 0, 0, rc);
    EXPECT_EQ(r.Log, (std::vector<std::string>{"button:3", "text:0,1,4:T", "text:27,1,4:T", "text:27,1,3:T"}));
    EXPECT_EQ(TS()->GetThemeColor(ttmNative, teButton, 1, 1, 3803), TColor(3803));
    // The native road draws only through the renderer, so the bitmap is never touched.
    EXPECT_EQ(p.Changed(), 0);
}

// GetDetails and GetDetailOrd must agree with the platform's family enumerations: every member
// past the "don't care" and root values comes back to its own ordinal.
TEST_F(ThemesTest, DetailOrdinalsRoundTripThroughEveryFamily) {
    // The highest part each element's table lists; parts past it have no base.
    struct Family {
        TThemedElement E;
        int Last;
        int LastPart;
    };
    // Each entry gives an element, its last ordinal, and the highest part its table lists.
    const Family families[] = {{teButton, tbCommandLinkGlyphDefaultedAnimating, 3},
        {teComboBox, tcDropDownButtonLeftDisabled, 1}, {teEdit, teEditBorderNoScrollDisabled, 2},
        {teHeader, thHeaderOverflowHot, 4}, {teProgress, tpTransparentBarVert, 4},
        {teScrollBar, tsSizeBoxHalfTopLeftAlign, 10}, {teSpin, tsDownHorzDisabled, 4}, {teStatus, tsGripper, 3},
        {teTab, ttAeroWizardBody, 10}, {teToolBar, ttbSeparatorVertOtherSideHot, 6},
        {teTrackBar, ttbThumbTicsVert, 10}, {teTreeview, ttHotGlyphOpened, 3}};
    int checked = 0;
    for (const Family& f : families) {
        // Ordinals start at 2, skipping the "don't care" and root values, which do not round-trip.
        for (int ord = 2; ord <= f.Last; ++ord) {
            auto d = TS()->GetDetails(f.E, ord);
            EXPECT_EQ(d.Element, f.E);
            // Parts past LastPart have no table base, so they are only checked for belonging to
            // the right element.
            if (d.Part > f.LastPart) continue;
            ++checked;
            EXPECT_EQ(TS()->GetDetailOrd(d), ord) << "element " << f.E << " part " << d.Part << " state " << d.State;
        }
    }
    // Guards against the skip hiding the whole test: more than 250 ordinals must actually
    // round-trip.
    EXPECT_GT(checked, 250);
    // Window: only the part the table lists.
    for (int ord = twHorzScrollNormal; ord <= twHorzScrollDisabled; ++ord)
        EXPECT_EQ(TS()->GetDetailOrd(TS()->GetDetails(teWindow, ord)), TS()->GetDetails(teWindow, ord).Part == 19 ? ord : 0);
    EXPECT_EQ(TS()->GetDetailOrd(TS()->GetDetails(teWindow, twCaptionActive)), 0);

    // The listed special cases and elements outside the table.
    EXPECT_EQ(TS()->GetDetailOrd({teButton, 1, 1}), 2);
    EXPECT_EQ(TS()->GetDetailOrd({teButton, 0, 0}), 0);
    EXPECT_EQ(TS()->GetDetailOrd({teHeader, 0, 0}), 2);
    EXPECT_EQ(TS()->GetDetailOrd({teComboBox, 0, 4}), 5);
    EXPECT_EQ(TS()->GetDetailOrd({teMenu, 1, 1}), 0);
    // Every element of the GetDetails table yields details of that element.
    const TThemedElement listed[] = {teButton, teClock, teComboBox, teEdit, teExplorerBar, teHeader, teListView,
        teMenu, tePage, teProgress, teRebar, teScrollBar, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar,
        teToolBar, teToolTip, teTrackBar, teTrayNotify, teTreeview, teWindow};
    // At ordinal 2, GetDetails must match ElementDetailsOfOrdinal for every listed element.
    for (TThemedElement e : listed) {
        EXPECT_EQ(TS()->GetDetails(e, 2).Element, e);
        EXPECT_EQ(TS()->GetDetails(e, 2), ElementDetailsOfOrdinal(e, 2));
    }
}
