// Switching the style re-styles every form that lets the style paint it.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdCtrls.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"
#include "win/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

class TStyleProbe : public TCustomControl {
    DECLARE_CLASS(TStyleProbe, TCustomControl)
public:
    explicit TStyleProbe(TComponent* AOwner) : TCustomControl(AOwner) {}
    int StyleChanges = 0;
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_STYLECHANGED) ++StyleChanges;
        inherited::Dispatch(M);
    }
};
IMPLEMENT_CLASS(TStyleProbe)

struct SwitchingTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
    }
    void TearDown() override { TStyleManager::ResetForTesting(); }
};

} // namespace

TEST_F(SwitchingTest, StyledFormsRecreateTheirWindowsAndTellEveryControl) {
    std::unique_ptr<TCustomForm> styled(TCustomForm::CreateNew(nullptr));
    std::unique_ptr<TCustomForm> plain(TCustomForm::CreateNew(nullptr));
    plain->SetStyleElements({});
    auto* inner = new TStyleProbe(styled.get());
    inner->SetParent(styled.get());
    auto* nested = new TStyleProbe(styled.get());
    nested->SetParent(inner);
    auto* other = new TStyleProbe(plain.get());
    other->SetParent(plain.get());
    styled->HandleNeeded();
    inner->HandleNeeded();
    HWND before = styled->Handle();
    int base = inner->StyleChanges;

    TStyleManager::SetStyle(u"Carbon");
    EXPECT_EQ(inner->StyleChanges, base + 1);
    EXPECT_EQ(nested->StyleChanges, 1);
    EXPECT_EQ(other->StyleChanges, 0);
    EXPECT_TRUE(styled->HandleAllocated() || styled->Handle() != before);

    // Setting the active style again changes nothing and tells nobody.
    TStyleManager::SetStyle(u"Carbon");
    EXPECT_EQ(nested->StyleChanges, 1);
    // A failed switch leaves everything alone too.
    EXPECT_FALSE(TStyleManager::TrySetStyle(u"Missing", false));
    EXPECT_EQ(nested->StyleChanges, 1);
}

TEST_F(SwitchingTest, FormHookPaintsClientAndFrameOnlyWhereStyleElementsAllow) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->SetBounds(10, 10, 200, 120);
    form->HandleNeeded();
    TBitmap bmp(40, 40);
    HDC dc = bmp.Canvas()->Handle();
    auto erase = [&] {
        RECT all{0, 0, 40, 40};
        HBRUSH magenta = CreateSolidBrush(0xFF00FF);
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        form->Perform(WM_ERASEBKGND, WPARAM(dc), 0);
        return TColor(GetPixel(dc, 5, 5) & 0xFFFFFF);
    };

    // The system style leaves the form to its classic painting.
    TColor classic = erase();
    TStyleManager::SetStyle(u"Carbon");
    form->HandleNeeded(); // the switch dropped the old window; a hidden form makes it on demand
    EXPECT_EQ(erase(), StyleServices()->GetStyleColor(scWindow));
    form->SetStyleElements({seFont, seBorder});
    EXPECT_EQ(erase(), classic);

    // The frame: caption bar in the style's colours, active and inactive apart; the client
    // area untouched.
    TBitmap frame(200, 100);
    HDC fdc = frame.Canvas()->Handle();
    RECT all{0, 0, 200, 100};
    HBRUSH magenta = CreateSolidBrush(0xFF00FF);
    FillRect(fdc, &all, magenta);
    TRect client(4, 30, 196, 96);
    TFormStyleHook::PaintNonClient(fdc, TRect(0, 0, 200, 100), client, u"Caption", true, WS_OVERLAPPEDWINDOW);
    TColor active = TColor(GetPixel(fdc, 100, 6) & 0xFFFFFF);
    EXPECT_EQ(TColor(GetPixel(fdc, 100, 60) & 0xFFFFFF), TColor(0xFF00FF));
    EXPECT_NE(TColor(GetPixel(fdc, 1, 60) & 0xFFFFFF), TColor(0xFF00FF));
    TFormStyleHook::PaintNonClient(fdc, TRect(0, 0, 200, 100), client, u"Caption", false, WS_OVERLAPPEDWINDOW);
    EXPECT_NE(TColor(GetPixel(fdc, 100, 6) & 0xFFFFFF), active);
    DeleteObject(magenta);
}

TEST_F(SwitchingTest, ThemeChangeRereadsTheSystemColoursAndPassesOn) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->HandleNeeded();
    INT index = COLOR_BTNFACE;
    COLORREF old = GetSysColor(COLOR_BTNFACE), changed = 0x00336699;
    SetSysColors(1, &index, &changed);
    form->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(TStyleManager::SystemStyle()->Data().Recipe("panel.background.normal").Fill1, TColor(changed));
    SetSysColors(1, &index, &old);
    form->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(TStyleManager::SystemStyle()->Data().Recipe("panel.background.normal").Fill1, TColor(old & 0xFFFFFF));
}

namespace {
std::uint32_t Rgb(TColor c) { return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }
} // namespace

// On screen: a shown form and a hint window take the style's colours, and go back to the classic
// look with the system style.
TEST_F(SwitchingTest, ShownFormAndHintPaintInTheActiveStyle) {
    std::unique_ptr<TCustomForm> form(TCustomForm::CreateNew(nullptr));
    form->SetBounds(50, 50, 240, 160);
    form->SetCaption(u"Styled form");
    form->Show();
    Driver.ProcessMessages();
    std::uint32_t classic = Backend.Pixel(form->Handle(), 20, 20);

    TStyleManager::SetStyle(u"Sapphire Kamri");
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(form->Handle(), 20, 20), Rgb(StyleServices()->GetStyleColor(scWindow)));
    if (const char* out = std::getenv("QOZ_TEST_OUTPUT")) {
        std::filesystem::create_directories(out);
        Backend.SavePng(form->Handle(), (std::filesystem::path(out) / "styles_form_sapphire.png").string());
    }

    std::unique_ptr<THintWindow> hint(new THintWindow(nullptr));
    hint->ActivateHint(TRect(300, 300, 400, 330), u"Hint");
    Driver.ProcessMessages();
    TColor top = StyleServices()->Data().Recipe("hint.background.normal").Fill1;
    TColor bottom = StyleServices()->Data().Recipe("hint.background.normal").Fill2;
    std::uint32_t px = Backend.Pixel(hint->Handle(), 50, 1);
    EXPECT_TRUE(px == Rgb(top) || std::abs(int(px & 0xFF) - int(Rgb(top) & 0xFF)) < 12) << std::hex << px;
    EXPECT_NE(Rgb(top), Rgb(bottom));
    hint->ReleaseHandle();

    TStyleManager::SetStyle(u"Windows");
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(form->Handle(), 20, 20), classic);
}

// ---------------------------------------------------------------------------------------------
// A form holding every standard control, switched through every style.

namespace {

// What the screen must show under each style, worked out by hand from the style files: the
// panel fill is the palette's face; the caption bar is a vertical gradient from the caption
// colour lifted by the style's gloss to the caption colour dropped by it, so its middle row is
// the mean of the two stops (a flat style's bar is the caption colour itself). Under "Windows"
// the classic system colours: clBtnFace, and the middle of the classic horizontal gradient from
// the active caption colour to its gradient partner.
struct TStyleRow {
    const char* Name;
    std::uint32_t Panel;   // 0xRRGGBB
    std::uint32_t Caption; // 0xRRGGBB, the middle of the active caption bar
};
const TStyleRow kStyleRows[] = {
    {"Windows", 0xd4d0c8, 0x5877ad},
    {"Amakrits", 0x33373d, 0x292c31},
    {"Amethyst Kamri", 0xe6dff0, 0x6f4da3},
    {"Aqua Graphite", 0x3c3f42, 0x323436},
    {"Aqua Light Slate", 0xdfe5ea, 0x495c6c},
    {"Auric", 0x2b2924, 0x22211e},
    {"Carbon", 0x3a3a3a, 0x292929},
    {"Charcoal Dark Slate", 0x2f353b, 0x24292d},
    {"Cobalt XEMedia", 0x1c3160, 0x1c2a4c},
    {"Cyan Dusk", 0x3b4a5a, 0x323e4a},
    {"Cyan Night", 0x1b222b, 0x161b21},
    {"Emerald Light Slate", 0xdde3e6, 0x277a54},
    {"Golden Graphite", 0x404040, 0x343434},
    {"Iceberg Classico", 0xdcebf5, 0x7fb3db},
    {"Lavender Classico", 0xe6e1f2, 0xa596d6},
    {"Ruby Graphite", 0x3e3e40, 0x323234},
    {"Sapphire Kamri", 0xdbe6f4, 0x2a559a},
    {"Slate Classico", 0xc9ced3, 0x5b6b7a},
    {"Smokey Quartz Kamri", 0x4a423c, 0x3f3834},
};

// Gradients land a step either side of the mean depending on the bar's height.
bool Near(std::uint32_t A, std::uint32_t B, int Tolerance) {
    for (int sh : {0, 8, 16})
        if (std::abs(int((A >> sh) & 0xFF) - int((B >> sh) & 0xFF)) > Tolerance) return false;
    return true;
}

std::string Hex(std::uint32_t C) {
    char b[8];
    std::snprintf(b, sizeof b, "%06x", unsigned(C & 0xFFFFFF));
    return b;
}

struct AllControlsTest : SwitchingTest {
    std::unique_ptr<TCustomForm> Form;
    TPanel* Panel = nullptr;
    TPageControl* Pages = nullptr;
    TMemo* Memo = nullptr;

    template <class T> T* Add(TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
        auto* c = new T(Form.get());
        c->SetName(UTF8Decode(Name));
        c->SetBounds(L, T_, W, H);
        c->SetParent(Parent);
        return c;
    }

    void SetUp() override {
        SwitchingTest::SetUp();
        Form.reset(TCustomForm::CreateNew(nullptr));
        Form->SetPosition(poDesigned);
        // An even width keeps the middle of the classic caption gradient on one exact column.
        Form->SetBounds(20, 20, 600, 440);
        Form->SetCaption(u"Styles");
        TCustomForm* f = Form.get();
        Panel = Add<TPanel>(f, "Panel1", 8, 8, 160, 60);
        Panel->SetCaption(u"Panel");
        Add<TButton>(f, "Button1", 176, 8, 75, 25)->SetCaption(u"Button");
        auto* check = Add<TCheckBox>(f, "CheckBox1", 176, 40, 100, 20);
        check->SetCaption(u"Check");
        check->SetCheckedProp(true);
        Add<TRadioButton>(f, "RadioButton1", 280, 40, 100, 20)->SetCaption(u"Radio");
        auto* group = Add<TGroupBox>(f, "GroupBox1", 8, 76, 160, 70);
        group->SetCaption(u"Group");
        Add<TLabel>(group, "Label1", 10, 22, 60, 15)->SetCaption(u"Label");
        Add<TStaticText>(group, "StaticText1", 10, 42, 100, 17)->SetCaption(u"Static text");
        Add<TEdit>(f, "Edit1", 176, 70, 120, 21)->SetText(u"Edit");
        Memo = Add<TMemo>(f, "Memo1", 176, 96, 120, 60);
        Memo->Lines()->Add(u"Memo");
        auto* list = Add<TListBox>(f, "ListBox1", 304, 70, 100, 86);
        for (const char16_t* s : {u"One", u"Two", u"Three"}) list->Items()->Add(s);
        list->SetItemIndex(1);
        auto* combo = Add<TComboBox>(f, "ComboBox1", 412, 70, 120, 21);
        for (const char16_t* s : {u"Alpha", u"Beta"}) combo->Items()->Add(s);
        combo->SetItemIndex(0);
        Add<TScrollBar>(f, "ScrollBar1", 412, 100, 120, 17)->SetPosition(40);
        Add<TSpeedButton>(f, "SpeedButton1", 412, 124, 60, 25)->SetCaption(u"Speed");
        Add<TProgressBar>(f, "ProgressBar1", 8, 154, 160, 17)->SetPosition(40);
        Pages = Add<TPageControl>(f, "PageControl1", 8, 180, 300, 160);
        for (const char16_t* n : {u"First", u"Second"}) {
            auto* sheet = new TTabSheet(f);
            sheet->SetCaption(n);
            sheet->SetPageControl(Pages);
        }
        auto* header = Add<THeaderControl>(Pages->Pages(0), "HeaderControl1", 0, 0, 200, 20);
        for (const char16_t* n : {u"Name", u"Size"}) {
            THeaderSection* sec = header->Sections()->Add();
            sec->SetText(n);
            sec->SetWidth(90);
        }
        auto* box = Add<TScrollBox>(f, "ScrollBox1", 316, 180, 200, 160);
        // A child past the bottom edge gives the box its scroll bar.
        Add<TButton>(box, "Button2", 10, 200, 75, 25)->SetCaption(u"Far");
        Form->Show();
        Driver.ProcessMessages();
    }
    void TearDown() override {
        Form.reset();
        SwitchingTest::TearDown();
    }

    void Switch(const String& Name) {
        TStyleManager::SetStyle(Name);
        Driver.ProcessMessages();
    }
    std::uint32_t PanelPixel() { return Backend.Pixel(Panel->Handle(), 6, 6); }
    // The middle of the caption bar, halfway between the frame and the client area, and clear of
    // the caption's text and buttons.
    std::uint32_t CaptionPixel() {
        HWND wnd = Form->Handle();
        RECT wr{};
        GetWindowRect(wnd, &wr);
        POINT origin{0, 0};
        ClientToScreen(wnd, &origin);
        int frame = origin.X - wr.Left, clientTop = origin.Y - wr.Top;
        int midX = wr.Width() / 2 - frame, midY = (frame + clientTop) / 2 - clientTop;
        return Backend.Pixel(wnd, midX, midY);
    }
    // The whole top-level window, frame included, as it reached the screen.
    std::vector<std::uint32_t> Snapshot() {
        TBackBufferView v{};
        if (!GetWindowBackBuffer(Form->Handle(), v)) return {};
        std::vector<std::uint32_t> px;
        px.reserve(std::size_t(v.Width) * v.Height);
        for (int y = 0; y < v.Height; ++y)
            for (int x = 0; x < v.Width; ++x) px.push_back(v.Bits[std::size_t(y) * (v.Stride / 4) + x] & 0xFFFFFF);
        return px;
    }
    // Where two snapshots differ: the count and the first place, for the failure message.
    std::string Difference(const std::vector<std::uint32_t>& A, const std::vector<std::uint32_t>& B) {
        if (A.size() != B.size()) return "sizes differ";
        TBackBufferView v{};
        GetWindowBackBuffer(Form->Handle(), v);
        std::size_t count = 0, first = 0;
        for (std::size_t i = 0; i < A.size(); ++i)
            if (A[i] != B[i] && count++ == 0) first = i;
        if (!count) return {};
        int w = std::max(1, v.Width);
        return std::to_string(count) + " pixels, first at " + std::to_string(first % w) + "," + std::to_string(first / w) +
               ": " + Hex(A[first]) + " then " + Hex(B[first]);
    }
};

} // namespace

TEST_F(AllControlsTest, TheTableCoversEveryStyle) {
    std::vector<String> names = TStyleManager::StyleNames();
    ASSERT_EQ(names.size(), std::size(kStyleRows));
    for (const String& name : names)
        EXPECT_TRUE(std::any_of(std::begin(kStyleRows), std::end(kStyleRows), [&](const TStyleRow& r) { return UTF8Decode(r.Name) == name; }))
            << UTF8Encode(name);
}

TEST_F(AllControlsTest, CaptionBarTakesEachStylesColour) {
    for (const String& name : TStyleManager::StyleNames()) {
        SCOPED_TRACE(UTF8Encode(name));
        const TStyleRow& row = *std::find_if(std::begin(kStyleRows), std::end(kStyleRows),
            [&](const TStyleRow& r) { return UTF8Decode(r.Name) == name; });
        Switch(name);
        ASSERT_TRUE(Form->HandleAllocated());
        EXPECT_TRUE(Near(CaptionPixel(), row.Caption, 2)) << Hex(CaptionPixel()) << " expected " << Hex(row.Caption);
        // For a person to look at: the whole form under one light and one dark style.
        const char* out = std::getenv("QOZ_TEST_OUTPUT");
        if (out && (name == u"Carbon" || name == u"Iceberg Classico")) {
            std::filesystem::create_directories(out);
            std::string file = name == u"Carbon" ? "styles_controls_carbon.png" : "styles_controls_iceberg.png";
            Backend.SavePng(Form->Handle(), (std::filesystem::path(out) / file).string());
        }
    }
}

TEST_F(AllControlsTest, PanelFillTakesEachStylesFace) {
    for (const String& name : TStyleManager::StyleNames()) {
        SCOPED_TRACE(UTF8Encode(name));
        const TStyleRow& row = *std::find_if(std::begin(kStyleRows), std::end(kStyleRows),
            [&](const TStyleRow& r) { return UTF8Decode(r.Name) == name; });
        Switch(name);
        EXPECT_EQ(Hex(PanelPixel()), Hex(row.Panel));
    }
}

// Going away from a style and back shows exactly the same window again: nothing painted under
// the style in between (a cached brush, font colour or hook state) lingers anywhere.
TEST_F(AllControlsTest, SwitchingBackAndForthLeavesNoStaleColour) {
    const std::vector<std::uint32_t> classic = Snapshot();
    ASSERT_FALSE(classic.empty());
    Switch(u"Carbon");
    const std::vector<std::uint32_t> carbon = Snapshot();
    const std::uint32_t carbonCaption = CaptionPixel();
    Switch(u"Iceberg Classico");
    EXPECT_NE(CaptionPixel(), carbonCaption);
    EXPECT_EQ(Hex(PanelPixel()), "dcebf5");
    Switch(u"Carbon");
    EXPECT_EQ(Difference(carbon, Snapshot()), "") << "Carbon after Iceberg Classico";
    // Another page shown under one style, the first page again under the next.
    Pages->SetActivePageIndex(1);
    Switch(u"Auric");
    Pages->SetActivePageIndex(0);
    Switch(u"Carbon");
    Driver.ProcessMessages();
    EXPECT_EQ(Difference(carbon, Snapshot()), "") << "Carbon after Auric";
    Switch(u"Windows");
    EXPECT_EQ(Difference(classic, Snapshot()), "") << "Windows after Carbon";
    EXPECT_EQ(Hex(PanelPixel()), "d4d0c8");
}

// Turning the style elements off and on again on every control gives the styled window back
// exactly; while they are off the controls show their classic colours under the style.
TEST_F(AllControlsTest, StyleElementsOffAndOnAgainLeaveNoStaleColour) {
    Switch(u"Carbon");
    const std::vector<std::uint32_t> styled = Snapshot();
    auto setAll = [&](TStyleElements E) {
        for (int i = 0; i < Form->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TControl*>(Form->Components(i))) c->SetStyleElements(E);
        Driver.ProcessMessages();
    };
    setAll({});
    EXPECT_EQ(Hex(PanelPixel()), "d4d0c8");
    auto* edit = dynamic_cast<TWinControl*>(Form->FindComponent(u"Edit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Hex(Backend.Pixel(edit->Handle(), 100, 8)), "ffffff");
    setAll({seFont, seClient, seBorder});
    EXPECT_EQ(Difference(styled, Snapshot()), "");
}

// The colour contract of the hooks, control by control, under a dark and a light style: with
// the default colours, containers and buttons with text show the style's panel colour, text
// controls the style's edit or list colour; the system style keeps the classic colours.
TEST_F(AllControlsTest, EveryControlShowsTheColourItsStyleGives) {
    struct TProbe {
        const char* Control;
        int X, Y;
        TStyleColor Color;
    };
    const TProbe probes[] = {
        {"GroupBox1", 140, 30, scPanel}, {"CheckBox1", 92, 3, scPanel}, {"RadioButton1", 92, 3, scPanel},
        {"ScrollBox1", 150, 50, scPanel}, {"Edit1", 100, 8, scEdit}, {"Memo1", 100, 45, scEdit},
        {"ListBox1", 80, 70, scListBox}, {"ComboBox1", 90, 10, scComboBox},
    };
    auto resolve = [](TColor c) {
        return (std::uint32_t(c) >> 24) == 0xFF ? Rgb(TColor(GetSysColor(c & 0xFF))) : Rgb(c);
    };
    for (const char* style : {"Carbon", "Iceberg Classico", "Windows"}) {
        SCOPED_TRACE(style);
        Switch(UTF8Decode(style));
        auto check = [&](TWinControl* c, int X, int Y, TStyleColor Color, const char* What) {
            EXPECT_EQ(Hex(Backend.Pixel(c->Handle(), X, Y)), Hex(resolve(StyleServices()->GetStyleColor(Color)))) << What;
        };
        for (const TProbe& p : probes) {
            auto* c = dynamic_cast<TWinControl*>(Form->FindComponent(UTF8Decode(p.Control)));
            ASSERT_NE(c, nullptr) << p.Control;
            check(c, p.X, p.Y, p.Color, p.Control);
        }
        check(Pages->Pages(0), 250, 100, scPanel, "TabSheet");
    }
}
