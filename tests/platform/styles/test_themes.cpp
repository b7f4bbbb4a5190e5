// The style engine: element details, the manager, style files and the drawing of all styles.
#include "rtl/Resources.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"
#include "win/DwmApi.h"
#include "win/UxTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// The inverse conversion that callers of the style services rely on: ordinal = state + base - 1
// with a base per element and part.
int DetailOrd(const TThemedElementDetails& D) {
    static const std::map<TThemedElement, std::map<int, int>> bases = {
        {teButton, {{1, 2}, {2, 8}, {3, 16}}},
        {teComboBox, {{1, 2}}},
        {teEdit, {{1, 2}, {2, 9}}},
        {teHeader, {{1, 2}, {2, 5}, {3, 8}, {4, 11}}},
        {teProgress, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {teScrollBar, {{1, 2}, {2, 22}, {3, 26}, {4, 30}, {5, 35}, {6, 40}, {7, 45}, {8, 50}, {9, 55}, {10, 60}}},
        {teSpin, {{1, 2}, {2, 6}, {3, 10}, {4, 14}}},
        {teStatus, {{1, 2}, {2, 3}, {3, 4}}},
        {teTab, {{1, 2}, {2, 7}, {3, 12}, {4, 17}, {5, 22}, {6, 27}, {7, 32}, {8, 37}, {9, 42}, {10, 43}}},
        {teToolBar, {{1, 2}, {2, 10}, {3, 18}, {4, 26}, {5, 34}, {6, 42}}},
        {teTrackBar, {{1, 2}, {2, 3}, {3, 4}, {4, 9}, {5, 14}, {6, 19}, {7, 24}, {8, 29}, {9, 34}, {10, 35}}},
        {teTreeview, {{0, 1}, {1, 2}, {2, 8}, {3, 10}}},
        {teWindow, {{19, 56}}},
    };
    // An element that is not in the table gives 0, and so does a part that is not listed for a
    // known element. For example, {teButton, 0, 0} fails the part lookup because teButton lists
    // only parts 1 to 3.
    auto e = bases.find(D.Element);
    if (e == bases.end()) return 0;
    auto b = e->second.find(D.Part);
    // std::max keeps the result at 0 or above, even when the state is below 1.
    return b == e->second.end() ? 0 : std::max(0, D.State + b->second - 1);
}

// Lists the eighteen embedded styles. With the system style "Windows" they make the 19 names that
// StyleNames must return.
const char* const kStyleNames[] = {"Amakrits", "Amethyst Kamri", "Aqua Graphite", "Aqua Light Slate", "Auric",
    "Carbon", "Charcoal Dark Slate", "Cobalt XEMedia", "Cyan Dusk", "Cyan Night", "Emerald Light Slate",
    "Golden Graphite", "Iceberg Classico", "Lavender Classico", "Ruby Graphite", "Sapphire Kamri",
    "Slate Classico", "Smokey Quartz Kamri"};

// Turns a UTF-8 literal into the String type that the style manager compares and stores.
String U(const char* s) { return UTF8Decode(s); }

// Resets the manager before and after each test, so a style that was activated or a file that was
// loaded cannot leak into the next test.
struct StylesTest : ::testing::Test {
    void SetUp() override { TStyleManager::ResetForTesting(); }
    void TearDown() override {
        TStyleManager::ResetForTesting();
        // Clears the dialog hook that a test may install, so later tests reach the normal error
        // dialog path.
        SetMessageDlgHook(nullptr);
    }
};

// A small 32-bit bitmap to paint elements into and read them back.
struct Probe {
    // Every test rectangle is {0, 0, 64, 40}, so each draw covers the whole bitmap and the centre
    // pixel is always inside the element.
    TBitmap Bmp{64, 40};
    HDC DC() { return Bmp.Canvas()->Handle(); }
    // Masks off the top byte and keeps only the 24-bit RGB value, so the result can be compared
    // directly with TColor values masked the same way.
    TColor At(int x, int y) { return TColor(GetPixel(DC(), x, y) & 0xFFFFFF); }
};

// A TColor whose top byte is 0xFF refers to a system colour, and its low byte is the index given
// to GetSysColor. For example, 0xFF000000 | COLOR_BTNFACE resolves to GetSysColor(COLOR_BTNFACE).
// Other values come back unchanged.
TColor Resolve(TColor c) { return (std::uint32_t(c) >> 24) == 0xFF ? TColor(GetSysColor(c & 0xFF)) : c; }

} // namespace

TEST(ThemesDetails, OrdinalsFollowTheBaseTableInEveryFamily) {
    struct Family {
        TThemedElement E;
        int Last;
    };
    // Each family is paired with its last member. Its ordinals therefore run from 0 to Last, which
    // gives Last + 1 members.
    const Family families[] = {{teButton, tbCommandLinkGlyphDefaultedAnimating}, {teClock, tcTimeNormal},
        {teComboBox, tcDropDownButtonLeftDisabled}, {teEdit, teEditBorderNoScrollDisabled},
        {teExplorerBar, tebSpecialGroupHead}, {teHeader, thHeaderOverflowHot}, {teListView, tlEmptyText},
        {teMenu, tmPopupSubMenuDisabled}, {tePage, tpDownHorzDisabled}, {teProgress, tpTransparentBarVert},
        {teRebar, trChevronVertDisabled}, {teScrollBar, tsSizeBoxHalfTopLeftAlign}, {teSpin, tsDownHorzDisabled},
        {teStartPanel, tspPreview}, {teStatus, tsGripper}, {teTab, ttAeroWizardBody},
        {teTaskBand, ttbandFlashButtonGroupMenu}, {teTaskBar, ttbSizingBarLeft},
        {teToolBar, ttbSeparatorVertOtherSideHot}, {teToolTip, tttClosePressed}, {teTrackBar, ttbThumbTicsVert},
        {teTrayNotify, ttnAnimBackground}, {teTreeview, ttHotGlyphOpened}, {teWindow, twFrame},
        {teTextLabel, ttlTextLabelDisabled}, {tePanel, tpDockPanelCloseNormal}, {teHint, thHintBalloon},
        {teGrid, tgFixedCellPressed}, {teCheckListBox, tclHeaderItemDisabled}};
    // Lists only the parts that DetailOrd has a base for. For other parts the loop checks just the
    // element, because DetailOrd would return 0 for them.
    const std::map<TThemedElement, std::set<int>> listedParts = {{teButton, {1, 2, 3}}, {teComboBox, {1}},
        {teEdit, {1, 2}}, {teHeader, {1, 2, 3, 4}}, {teProgress, {1, 2, 3, 4}},
        {teScrollBar, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {teSpin, {1, 2, 3, 4}}, {teStatus, {1, 2, 3}},
        {teTab, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {teToolBar, {1, 2, 3, 4, 5, 6}},
        {teTrackBar, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {teTreeview, {0, 1, 2, 3}}, {teWindow, {19}}};
    for (const Family& f : families) {
        SCOPED_TRACE(int(f.E));
        // The enumeration and the details table agree on the number of members.
        EXPECT_EQ(ElementMemberCount(f.E), f.Last + 1);
        auto listed = listedParts.find(f.E);
        for (int ord = 0; ord <= f.Last; ++ord) {
            TThemedElementDetails d = ElementDetailsOfOrdinal(f.E, ord);
            EXPECT_EQ(d.Element, f.E);
            // The ordinal round trip is checked only for listed parts. For an unlisted part it
            // would always fail, since DetailOrd gives 0.
            if (listed != listedParts.end() && listed->second.count(d.Part)) {
                EXPECT_EQ(DetailOrd(d), ord) << "ordinal " << ord;
            }
        }
    }
    // Spot checks of the mapping from enumeration to details. For twSmallCloseButtonNormal,
    // DetailOrd gives 1 + 56 - 1 = 56.
    auto* s = StyleServices();
    EXPECT_EQ(s->GetElementDetails(tbPushButtonNormal), (TThemedElementDetails{teButton, 1, 1}));
    EXPECT_EQ(DetailOrd(s->GetElementDetails(tbPushButtonNormal)), 2);
    EXPECT_EQ(DetailOrd({teButton, 0, 0}), 0);
    EXPECT_EQ(s->GetElementDetails(twSmallCloseButtonNormal), (TThemedElementDetails{teWindow, 19, 1}));
    EXPECT_EQ(s->GetElementDetails(tbCheckBoxCheckedNormal), (TThemedElementDetails{teButton, 3, 5}));
    EXPECT_EQ(s->GetElementDetails(ttbButtonDisabled), (TThemedElementDetails{teToolBar, 1, 4}));
    EXPECT_EQ(s->GetElementDetails(tsThumbBtnVertNormal), (TThemedElementDetails{teScrollBar, 3, 1}));
    EXPECT_EQ(s->GetElementDetails(ttlTextLabelNormal), (TThemedElementDetails{teTextLabel, 1, 1}));
}

TEST(ThemesDetails, TextFormatConvertsBothWays) {
    // All five flags must survive the round trip, including DT_END_ELLIPSIS and DT_NOPREFIX, which
    // are not asserted one by one.
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    TTextFormat f = TTextFormatFlags(flags);
    EXPECT_TRUE(f.Contains(tfCenter) && f.Contains(tfVerticalCenter) && f.Contains(tfSingleLine));
    EXPECT_FALSE(f.Contains(tfLeft));
    // Converting back must give exactly the original bits, so no flag may be lost and no flag may
    // be added.
    EXPECT_EQ(TextFormatToFlags(f), flags);
}

TEST_F(StylesTest, ManagerListsTheSystemStyleFirstThenEveryEmbeddedStyle) {
    std::vector<String> names = TStyleManager::StyleNames();
    // 19 is the system style plus the eighteen embedded styles of kStyleNames.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names[0], u"Windows");
    for (const char* n : kStyleNames)
        EXPECT_NE(std::find(names.begin(), names.end(), U(n)), names.end()) << n;
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    EXPECT_TRUE(StyleServices()->IsSystemStyle());
    // The system style reports itself as not Enabled, while a custom style reports both Enabled
    // and Available.
    EXPECT_FALSE(StyleServices()->Enabled());

    TStyleManager::SetStyle(u"Sapphire Kamri");
    EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(StyleServices()->Name(), u"Sapphire Kamri");
    EXPECT_TRUE(StyleServices()->Enabled() && StyleServices()->Available());
    // Under a custom style there is no visual-theme handle, so Theme returns 0.
    EXPECT_EQ(StyleServices()->Theme(teButton), 0);
    TStyleManager::SetStyle(u"Windows");
    // Choosing "Windows" again makes StyleServices return the very object that SystemStyle
    // returns, not a copy.
    EXPECT_EQ(StyleServices(), TStyleManager::SystemStyle());
}

TEST_F(StylesTest, UnknownStyleRaisesOrReportsAndKeepsTheActiveStyle) {
    TStyleManager::SetStyle(u"Carbon");
    // A failed SetStyle throws and leaves the previous style active.
    EXPECT_THROW(TStyleManager::SetStyle(u"No Such Style"), EStyleEngineException);
    EXPECT_EQ(StyleServices()->Name(), u"Carbon");

    static String shown;
    shown.clear();
    TStyleManager::SetErrorHook([](const String& m) { shown = m; });
    // With false the failure is silent. With true it is reported through the error hook, and the
    // message contains the requested name.
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"No Such Style", false));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"No Such Style", true));
    EXPECT_NE(shown.find(u"No Such Style"), String::npos);
    EXPECT_EQ(StyleServices()->Name(), u"Carbon");

    // Without a hook the message goes to the platform's error dialog.
    TStyleManager::SetErrorHook(nullptr);
    // Without an error hook the report goes to the message dialog hook. The hook returns mrOk so
    // no dialog waits for a person.
    TMsgDlgInfo seen;
    SetMessageDlgHook([&](const TMsgDlgInfo& i) {
        seen = i;
        return TModalResult(mrOk);
    });
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"Nope", true));
    EXPECT_EQ(seen.DlgType, mtError);
    EXPECT_NE(seen.Text.find(u"Nope"), String::npos);
    // A successful TrySetStyle returns true and activates the style at once.
    EXPECT_TRUE(TStyleManager::TrySetStyle(u"Auric", true));
    EXPECT_EQ(StyleServices()->Name(), u"Auric");
}

TEST_F(StylesTest, LoadFromFileRegistersWithoutActivatingAndRejectsDuplicates) {
    // Files go in a fixed folder under the temporary directory, and each run overwrites them.
    auto dir = std::filesystem::temp_directory_path() / "qoz_styles_test";
    std::filesystem::create_directories(dir);
    auto good = dir / "mint.style";
    // The smallest accepted file: a [style] section with a name, and a palette with face, text and
    // accent. A file without 'text' fails, as the parser cases show.
    std::ofstream(good) << "[style]\nname = Mint\n[palette]\nface = #e0f0e8\ntext = #102018\naccent = #20a060\n";
    auto bad = dir / "bad.style";
    // The face value has hex digits that are not valid, so parsing this file fails.
    std::ofstream(bad) << "[style]\nname = Bad\n[palette]\nface = #zzzzzz\n";
    String goodName = UTF8Decode(good.string()), badName = UTF8Decode(bad.string());

    TStyleInfo info;
    // The overload with a TStyleInfo fills in the name read from the file. The overload without it
    // only answers yes or no.
    EXPECT_TRUE(TStyleManager::IsValidStyle(goodName, info));
    EXPECT_EQ(info.Name, u"Mint");
    EXPECT_FALSE(TStyleManager::IsValidStyle(badName));
    EXPECT_FALSE(TStyleManager::IsValidStyle(u"/no/such/file.style"));

    TStyleManager::SetStyle(u"Carbon");
    // Loading registers the style and appends it to the end of StyleNames, but the active style
    // stays Carbon.
    EXPECT_NE(TStyleManager::LoadFromFile(goodName), nullptr);
    EXPECT_EQ(StyleServices()->Name(), u"Carbon");
    EXPECT_EQ(TStyleManager::StyleNames().back(), u"Mint");
    // A second load of the same name is refused. A malformed file throws the more specific
    // ECustomStyleException.
    EXPECT_THROW(TStyleManager::LoadFromFile(goodName), EStyleEngineException);
    EXPECT_THROW(TStyleManager::LoadFromFile(badName), ECustomStyleException);
    EXPECT_EQ(StyleServices()->Name(), u"Carbon");
    // The embedded ones are registered already; an unknown resource is an error too.
    EXPECT_THROW(TStyleManager::LoadFromResource(HInstance, u"CARBON"), EStyleEngineException);
    EXPECT_THROW(TStyleManager::LoadFromResource(HInstance, u"NOSUCHSTYLE"), EStyleEngineException);
}

TEST(ThemesStyleFile, MalformedFilesFailNamingTheLine) {
    const std::string head = "[style]\nname = X\n[palette]\nface = #808080\ntext = #000000\naccent = #0000ff\n";
    struct Case {
        std::string Text;
        // A substring that the exception message must contain, not the full message.
        const char* Expect; // part of the message
    } cases[] = {
        {"", "no [style]"},
        {"# only a comment\n", "no [style]"},
        {"[palette]\nface = #fff\n", "line 1"},
        {"name = X\n", "line 1"},
        {"[style\nname = X\n", "line 1"},
        {"[style]\nname X\n", "line 2"},
        {"[style]\nname = X\n[bogus]\n", "line 3"},
        {"[style]\nmode = dim\n", "line 2"},
        {"[style]\nname = Windows\n", "system style"},
        {"[style]\n[palette]\nface = #808080\n", "no name"},
        {"[style]\nname = X\n[palette]\nface = #808080\n", "'text'"},
        {head + "[palette]\nwindow = #12345\n", "line 8"},
        {head + "[palette]\nwindow = #12345g\n", "line 8"},
        {head + "[palette]\nsparkle = #123456\n", "line 8"},
        {head + "[colors]\nscNothing = #123456\n", "line 8"},
        {head + "[fonts]\nsfButtonTextNormal = nowhere\n", "line 8"},
        {head + "[syscolors]\nclBtnFace = none\n", "line 8"},
        {head + "[metrics]\ncaptionheight = 900\n", "line 8"},
        {head + "[metrics]\nradius = -1\n", "line 8"},
        {head + "[recipe button.push]\n", "line 7"},
        {head + "[recipe button.push.sideways]\nfill = face\n", "line 7"},
        {head + "[recipe button.push.hot]\nfill = vertical face\n", "line 8"},
        {head + "[recipe button.push.hot]\nborder = accent 99\n", "line 8"},
        {head + "[recipe button.push.hot]\nsparkle = yes\n", "line 8"},
        {head + "[recipe button.push.hot]\ntext = none\n", "line 8"},
        {head + "[recipe button.push.hot]\nfill = accent+200\n", "line 8"},
        {"[style]\nname = X\x01\n", "line 2"},
        {std::string(300 * 1024, '#'), "too large"},
    };
    // Every case must throw ECustomStyleException. Any other exception type escapes the catch and
    // fails the test.
    for (const Case& c : cases) {
        // Only the first 80 characters are traced, because the size-limit case is 300 KiB long.
        SCOPED_TRACE(c.Text.substr(0, 80));
        try {
            ParseStyleText(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const ECustomStyleException& e) {
            EXPECT_NE(UTF8Encode(e.Message()).find(c.Expect), std::string::npos) << UTF8Encode(e.Message());
        }
    }
    // What the grammar allows: comments, a byte-order mark, palette arithmetic, overrides.
    auto ok = ParseStyleText("\xEF\xBB\xBF# c\n" + head + "; x\n[colors]\nscPanel = face-10\n[recipe button.push.hot]\nfill = horizontal accent #00ff00\nborder = none\n");
    // "face-10" resolves against the palette, giving Darken(0x808080, 10).
    EXPECT_EQ(ok->StyleColors[scPanel], Darken(0x808080, 10));
    EXPECT_EQ(ok->Recipe("button.push.hot").Fill, fkHorizontal);
    EXPECT_EQ(ok->Recipe("button.push.hot").Border, clNone);
}

// Every text colour of every style reads on the fill it is drawn on.
TEST_F(StylesTest, TextIsReadableOnEveryFillOfEveryStyle) {
    // Only custom styles are checked, and "Windows" is skipped.
    for (const String& name : TStyleManager::StyleNames()) {
        if (name == u"Windows") continue;
        const TStyleData& d = TStyleManager::Style(name)->Data();
        // Each pair names a font and the recipe whose fill that font is drawn on.
        for (const TFontBackground& fb : FontBackgrounds()) {
            const TRecipe& r = d.Recipe(fb.RecipeKey);
            TColor text = d.StyleFonts[fb.Font];
            // A recipe with no fill is drawn on a style colour. Keys that start with "list" use
            // scListBox and every other key uses scPanel. rfind with position 0 serves as a prefix
            // test.
            TColor base = r.Fill == fkNone ? d.StyleColors[std::string(fb.RecipeKey).rfind("list", 0) == 0 ? scListBox : scPanel] : r.Fill1;
            // A gradient runs from Fill1 to Fill2. For any other fill the end is the same as the
            // base, so both ratios below are equal.
            TColor end = r.Fill == fkVertical || r.Fill == fkHorizontal ? r.Fill2 : base;
            // Disabled text must reach a contrast of 2.5, and all other text 4.5.
            double need = fb.Disabled ? 2.5 : 4.5;
            // Taking the smaller of the two ratios means the text must read at both ends of a
            // gradient.
            EXPECT_GE(std::min(ContrastRatio(text, base), ContrastRatio(text, end)), need)
                << UTF8Encode(name) << " font " << int(fb.Font) << " on " << fb.RecipeKey;
        }
    }
}

// The caption bar, panel and button of each style drawn into a bitmap. The caption row says
// which way each style's bar leans: dark, light, or a hue.
TEST_F(StylesTest, EachStyleDrawsPanelButtonStatesAndCaption) {
    // Sets the expected lean of each active caption. Any skips the colour check, and only the
    // system row uses it.
    enum Lean { Dark, Blue, Violet, Green, Grey, Any };
    struct Row {
        const char* Name;
        bool DarkStyle;
        Lean Caption;
    } rows[] = {
        {"Windows", false, Any}, {"Amakrits", true, Dark}, {"Amethyst Kamri", false, Violet},
        {"Aqua Graphite", true, Dark}, {"Aqua Light Slate", false, Grey}, {"Auric", true, Dark},
        {"Carbon", true, Dark}, {"Charcoal Dark Slate", true, Dark}, {"Cobalt XEMedia", true, Blue},
        {"Cyan Dusk", true, Dark}, {"Cyan Night", true, Dark}, {"Emerald Light Slate", false, Green},
        {"Golden Graphite", true, Dark}, {"Iceberg Classico", false, Blue}, {"Lavender Classico", false, Violet},
        {"Ruby Graphite", true, Dark}, {"Sapphire Kamri", false, Blue}, {"Slate Classico", false, Grey},
        {"Smokey Quartz Kamri", true, Dark},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TStyleManager::SetStyle(U(row.Name));
        TCustomStyleServices* s = StyleServices();
        // IsDark must match the DarkStyle column of each row.
        EXPECT_EQ(s->IsDark(), row.DarkStyle);
        Probe p;
        TRect r{0, 0, 64, 40};
        ASSERT_TRUE(s->DrawElement(p.DC(), s->GetElementDetails(tpPanelBackground), r));
        // The colour is resolved and masked because the system style's scPanel may be a
        // system-colour reference, while the probe returns plain RGB.
        EXPECT_EQ(p.At(30, 20), Resolve(s->GetStyleColor(scPanel)) & 0xFFFFFF);

        // Each state is drawn over the whole bitmap and its centre pixel is kept.
        TColor centre[4];
        const TThemedButton states[] = {tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(s->DrawElement(p.DC(), s->GetElementDetails(states[i]), r));
            centre[i] = p.At(32, 20);
        }
        // Hot, pressed and disabled must each differ from normal, but they may match each other.
        for (int i = 1; i < 4; ++i) EXPECT_NE(centre[i], centre[0]) << "state " << i;

        s->DrawElement(p.DC(), s->GetElementDetails(twCaptionActive), r);
        TColor active = p.At(32, 20);
        s->DrawElement(p.DC(), s->GetElementDetails(twCaptionInactive), r);
        EXPECT_NE(p.At(32, 20), active);
        // A TColor stores red in the low byte, green in the next and blue at bits 16 to 23.
        int R = active & 0xFF, G = (active >> 8) & 0xFF, B = (active >> 16) & 0xFF;
        switch (row.Caption) {
        // The thresholds are: dark means no channel reaches 80, and grey means the channels differ
        // by less than 60. For example, Blue needs B > R + 40 and B > G.
        case Dark: EXPECT_LT(std::max({R, G, B}), 80); break;
        case Blue: EXPECT_GT(B, R + 40); EXPECT_GT(B, G); break;
        case Violet: EXPECT_GT(B, G + 20); EXPECT_GT(R, G + 10); break;
        case Green: EXPECT_GT(G, R + 30); EXPECT_GT(G, B); break;
        case Grey: EXPECT_LT(std::max({R, G, B}) - std::min({R, G, B}), 60); break;
        case Any: break;
        }
        TColor captionText = Resolve(s->GetStyleFontColor(sfCaptionTextNormal));
        // Caption text must reach a contrast of 4.5 on the sampled active caption pixel.
        EXPECT_GE(ContrastRatio(captionText, active), 4.5);
    }
}

TEST_F(StylesTest, ServicesAnswerColoursSizesAndMargins) {
    TStyleManager::SetStyle(u"Ruby Graphite");
    TCustomStyleServices* s = StyleServices();
    TColor c;
    EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(tbPushButtonNormal), ecTextColor, c));
    // A button's text colour comes from the style font colour of that button state.
    EXPECT_EQ(c, s->GetStyleFontColor(sfButtonTextNormal));
    EXPECT_TRUE(s->GetElementColor(s->GetElementDetails(tbPushButtonHot), ecBorderColor, c));
    // A toolbar button has no border colour, so the call returns false and sets c to clNone.
    EXPECT_FALSE(s->GetElementColor(s->GetElementDetails(ttbButtonNormal), ecBorderColor, c));
    EXPECT_EQ(c, clNone);
    // A system-colour reference maps to a style colour, here button face to scPanel, while a plain
    // RGB value passes through unchanged.
    EXPECT_EQ(s->GetSystemColor(TColor(0xFF000000u | COLOR_BTNFACE)), s->GetStyleColor(scPanel));
    EXPECT_EQ(s->GetSystemColor(0x123456), 0x123456);
    TSize sz;
    EXPECT_TRUE(s->GetElementSize(nullptr, s->GetElementDetails(tbCheckBoxUncheckedNormal), esActual, sz));
    EXPECT_EQ(sz.cx, 13);
    // At 192 DPI the 13-pixel checkbox becomes 26, which is double the default size.
    EXPECT_TRUE(s->GetElementSize(nullptr, s->GetElementDetails(tbCheckBoxUncheckedNormal), esActual, sz, 192));
    EXPECT_EQ(sz.cx, 26);
    TRect content;
    EXPECT_TRUE(s->GetElementContentRect(nullptr, s->GetElementDetails(tpPanelBackground), TRect(1, 2, 30, 40), content));
    // A panel background has no inset, so the content rect equals the bounds.
    EXPECT_EQ(content, TRect(1, 2, 30, 40));
    TElementMargins m;
    // The top caption margin equals the style's caption height.
    EXPECT_TRUE(s->GetElementMargins(nullptr, s->GetElementDetails(twCaptionActive), emCaption, m));
    EXPECT_EQ(m.cyTopHeight, s->CaptionHeight());

    // The system style maps nothing: colours come back as the system colours themselves.
    TCustomStyleServices* sys = TStyleManager::SystemStyle();
    // The system style returns system-colour references, not resolved RGB values.
    EXPECT_EQ(sys->GetStyleColor(scPanel), TColor(0xFF000000u | COLOR_BTNFACE));
    EXPECT_EQ(sys->GetSystemColor(TColor(0xFF000000u | COLOR_WINDOW)), TColor(0xFF000000u | COLOR_WINDOW));
}

TEST_F(StylesTest, StyleHooksAreFoundThroughTheClassAncestry) {
    TStyleEngine* engine = TStyleManager::Engine();
    // Exception classes stand in for a control hierarchy: ECustomStyleException derives from
    // EStyleEngineException, which derives from Exception.
    EXPECT_EQ(engine->FindStyleHook(ECustomStyleException::StaticClass()), nullptr);
    engine->RegisterStyleHook(EStyleEngineException::StaticClass(), TStyleHook::StaticClass());
    // A hook registered on a base class is found for a derived class by walking up the ancestry.
    EXPECT_EQ(engine->FindStyleHook(ECustomStyleException::StaticClass()), TStyleHook::StaticClass());
    // The lookup never goes down, so the ancestor Exception gets no hook.
    EXPECT_EQ(engine->FindStyleHook(Exception::StaticClass()), nullptr);
    engine->UnRegisterStyleHook(EStyleEngineException::StaticClass(), TStyleHook::StaticClass());
    // Unregistering the same pair removes the hook again for the derived class.
    EXPECT_EQ(engine->FindStyleHook(ECustomStyleException::StaticClass()), nullptr);
}

TEST(ThemesPlatform, NoVisualThemesAndNoComposition) {
    EXPECT_FALSE(IsThemeActive());
    EXPECT_FALSE(IsAppThemed());
    // With themes inactive, OpenThemeData returns a null handle. The draw, size and colour calls
    // below then return failure codes (nonzero), not success.
    HTHEME t = OpenThemeData(nullptr, u"BUTTON");
    EXPECT_EQ(t, 0);
    RECT r{0, 0, 10, 10};
    SIZE sz{5, 5};
    EXPECT_NE(DrawThemeBackground(t, nullptr, 1, 1, &r, nullptr), 0);
    EXPECT_NE(GetThemePartSize(t, nullptr, 1, 1, nullptr, TS_TRUE, &sz), 0);
    COLORREF c = 0;
    EXPECT_NE(GetThemeColor(t, 1, 1, TMT_TEXTCOLOR, &c), 0);
    // GetThemeSysColor falls back to the plain system colour.
    EXPECT_EQ(GetThemeSysColor(t, COLOR_WINDOW), GetSysColor(COLOR_WINDOW));

    // on starts as true, so the check proves the call wrote false.
    BOOL on = true;
    EXPECT_EQ(DwmIsCompositionEnabled(&on), 0);
    EXPECT_FALSE(on);
    // Two distinct handle values, since the rendering policy is stored per handle.
    HWND a = reinterpret_cast<HWND>(std::uintptr_t(0x1234)), b = reinterpret_cast<HWND>(std::uintptr_t(0x5678));
    // got starts at 99 so that each read must overwrite it.
    DWORD policy = DWMNCRP_DISABLED, got = 99;
    EXPECT_EQ(DwmSetWindowAttribute(a, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy), 0);
    EXPECT_EQ(DwmGetWindowAttribute(a, DWMWA_NCRENDERING_POLICY, &got, sizeof got), 0);
    EXPECT_EQ(got, DWORD(DWMNCRP_DISABLED));
    // A handle that was never set reads the default DWMNCRP_USEWINDOWSTYLE.
    EXPECT_EQ(DwmGetWindowAttribute(b, DWMWA_NCRENDERING_POLICY, &got, sizeof got), 0);
    EXPECT_EQ(got, DWORD(DWMNCRP_USEWINDOWSTYLE));
    // A policy value outside the accepted ones is refused with a nonzero result.
    policy = 7;
    EXPECT_NE(DwmSetWindowAttribute(a, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy), 0);
}

// A contact sheet of sample elements under every style, for a person to look at.
TEST_F(StylesTest, ContactSheet) {
    std::vector<String> names = TStyleManager::StyleNames();
    // Each style gets a row 44 pixels high, with a 180-pixel column for its caption and name. For
    // example, 19 styles make a sheet 836 pixels high.
    const int rowH = 44, labelW = 180, w = 820;
    TBitmap sheet(w, rowH * int(names.size()));
    HDC dc = sheet.Canvas()->Handle();
    for (int i = 0; i < int(names.size()); ++i) {
        // Switching style before each row makes every element in that row use that style.
        TStyleManager::SetStyle(names[i]);
        TCustomStyleServices* s = StyleServices();
        int y = i * rowH;
        // A generic lambda, so it accepts any element enumeration that GetElementDetails accepts.
        auto draw = [&](auto detail, TRect r) { s->DrawElement(dc, s->GetElementDetails(detail), r); };
        // The panel background is drawn first so the other elements of the row paint over it.
        draw(tpPanelBackground, TRect(0, y, w, y + rowH));
        TRect cap(4, y + 4, labelW, y + 26);
        draw(twCaptionActive, cap);
        // The style name is inset 6 pixels from the caption's left edge.
        TRect capText(cap.Left + 6, cap.Top, cap.Right, cap.Bottom);
        s->DrawText(dc, s->GetElementDetails(twCaptionActive), names[i], capText, TTextFormatFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE));
        // The hot close button sits at the right end of the caption strip.
        draw(twCloseButtonHot, TRect(labelW - 22, y + 5, labelW - 2, y + 25));
        draw(twCaptionInactive, TRect(4, y + 28, labelW, y + 40));
        int x = labelW + 8;
        const TThemedButton buttons[] = {tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled};
        for (TThemedButton b : buttons) {
            // The buttons are 54 pixels wide and x advances by 58, leaving a 4-pixel gap.
            TRect br(x, y + 8, x + 54, y + 34);
            draw(b, br);
            s->DrawText(dc, s->GetElementDetails(b), u"OK", br, TTextFormatFlags(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
            x += 58;
        }
        // The 13-pixel boxes match the checkbox size at the default DPI.
        draw(tbCheckBoxCheckedNormal, TRect(x, y + 14, x + 13, y + 27));
        draw(tbCheckBoxUncheckedHot, TRect(x + 16, y + 14, x + 29, y + 27));
        draw(tbRadioButtonCheckedNormal, TRect(x + 32, y + 14, x + 45, y + 27));
        x += 52;
        TRect edit(x, y + 10, x + 70, y + 32);
        draw(teEditTextNormal, edit);
        TRect et(edit.Left + 4, edit.Top, edit.Right, edit.Bottom);
        s->DrawText(dc, s->GetElementDetails(teEditTextNormal), u"Text", et, TTextFormatFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE));
        x += 76;
        draw(tcBorderNormal, TRect(x, y + 10, x + 60, y + 32));
        draw(tcDropDownButtonNormal, TRect(x + 42, y + 11, x + 59, y + 31));
        x += 66;
        draw(ttTabItemNormal, TRect(x, y + 8, x + 40, y + 24));
        draw(ttTabItemSelected, TRect(x + 40, y + 6, x + 80, y + 24));
        draw(ttPane, TRect(x, y + 24, x + 90, y + 40));
        x += 96;
        draw(tpBar, TRect(x, y + 10, x + 70, y + 20));
        draw(tpChunk, TRect(x + 1, y + 11, x + 45, y + 19));
        draw(tsUpperTrackVertNormal, TRect(x + 74, y + 4, x + 90, y + 40));
        draw(tsThumbBtnVertNormal, TRect(x + 75, y + 16, x + 89, y + 30));
        draw(tsArrowBtnUpNormal, TRect(x + 74, y + 4, x + 90, y + 16));
        draw(thHeaderItemNormal, TRect(x, y + 24, x + 70, y + 40));
    }
    // QOZ_TEST_OUTPUT sets the output folder. When it is unset, the temporary directory is used.
    const char* out = std::getenv("QOZ_TEST_OUTPUT");
    std::filesystem::path dir = out ? out : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    TPngImage png;
    png.Assign(&sheet);
    png.SaveToFile(UTF8Decode((dir / "styles_contact_sheet.png").string()));
    // Only the file's existence is checked. Judging its content is left to a person.
    EXPECT_TRUE(std::filesystem::exists(dir / "styles_contact_sheet.png"));
}
