// The panel takes its colours from an active custom style where allowed; the bevel panel frames
// its client area with its bevel (or its window border), keeps aligned children inside it,
// reacts to bevel and theme changes and streams its settings with the form.
#include "controls/QOZCustomBevelPanel.h"
#include "controls/QOZCustomPanel.h"
#include "controls/QOZSimplePanel.h"
#include "controls/QOZBackPanel.h"
#include "controls/QOZPanelFill.h"
#include "graphics/QOZFillObject.h"
#include "graphics/QOZBitmapEffect.h"
#include "vcl/ImgList.h"
#include "controls_test_util.h"

#include "graphics/QOZBevel.h"
#include "vcl/Filer.h"

using namespace ctltest;

namespace {

// Counts window creations and three messages, so tests can tell a realign from a recreate and can
// see the theme and colour notices that reach children.
class TLogBevelPanel : public TQOZCustomBevelPanel {
    DECLARE_CLASS(TLogBevelPanel, TQOZCustomBevelPanel)
public:
    using TQOZCustomBevelPanel::TQOZCustomBevelPanel;
    int Creates = 0, BorderChanges = 0, ThemeMessages = 0, ColorChanges = 0;
    void CreateWnd() override {
        ++Creates;
        TQOZCustomBevelPanel::CreateWnd();
    }
    // Each message is counted before the base dispatch, whatever the base then does with it.
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_BORDERCHANGED) ++BorderChanges;
        if (M.Msg == WM_THEMECHANGED) ++ThemeMessages;
        if (M.Msg == CM_COLORCHANGED) ++ColorChanges;
        TQOZCustomBevelPanel::Dispatch(M);
    }
};
IMPLEMENT_CLASS(TLogBevelPanel)

class TPlainPanel : public TQOZCustomPanel {
    DECLARE_CLASS(TPlainPanel, TQOZCustomPanel)
public:
    using TQOZCustomPanel::TQOZCustomPanel;
};
IMPLEMENT_CLASS(TPlainPanel)

struct PanelTest : FormTest {
    // Turns off ParentBackground and paints yellow, so sampled pixels show the panel's own colour
    // and not its parent's.
    template <class T> T* Opaque(int X, int Y, int W, int H) {
        auto* p = Add<T>(Form.get(), X, Y, W, H);
        p->SetParentBackground(false);
        p->SetColor(clYellow);
        return p;
    }
    // Asks the active style for its panel fill colour, and stays clNone when the style gives none.
    static TColor StylePanelColor() {
        TColor c = clNone;
        VclStyleServices()->GetElementColor(VclStyleServices()->GetElementDetails(tpPanelBackground), ecFillColor, c);
        return c;
    }
};

} // namespace

// Under the Windows style the panel paints its own yellow. Under Carbon it takes the style's panel
// colour and text colour. Dropping seClient restores the fill but not the text colours, and the
// unthemed mode uses its own colours throughout.
TEST_F(PanelTest, BackgroundIsTheStylesPanelColourOnlyWhereTheStyleMayApply) {
    Style(u"Windows");
    auto* p = Opaque<TPlainPanel>(10, 10, 60, 40);
    Pump();
    EXPECT_FALSE(p->UseVCLStyles());
    EXPECT_EQ(p->GetBackColor(), clYellow);
    EXPECT_EQ(At(p, 30, 20), Rgb(clYellow));

    Style(u"Carbon");
    const TColor styled = StylePanelColor();
    // These guards make sure the styled colour exists and can be told apart from yellow, or the
    // pixel checks would prove nothing.
    ASSERT_NE(styled, clNone);
    ASSERT_NE(Rgb(styled), Rgb(clYellow));
    EXPECT_TRUE(p->UseVCLStyles());
    EXPECT_EQ(p->GetBackColor(), styled);
    EXPECT_EQ(At(p, 30, 20), Rgb(styled));
    TColor text = clNone;
    VclStyleServices()->GetElementColor(VclStyleServices()->GetElementDetails(tpPanelBackground), ecTextColor, text);
    // Falls back to the passed colour when the style gives no text colour.
    EXPECT_EQ(p->GetThemedTextColor(clLime), text == clNone ? clLime : text);

    // Without seClient the own colour; the font colours still follow the style.
    p->SetStyleElements(TStyleElements{seFont, seBorder});
    Pump();
    EXPECT_EQ(At(p, 30, 20), Rgb(clYellow));
    EXPECT_EQ(p->GetThemedTextColor(clLime), text == clNone ? clLime : text);

    // Unthemed: own colours throughout, under the custom style too.
    p->SetStyleElements(TStyleElements{seFont, seClient, seBorder});
    p->SetParentThemeMode(false);
    p->SetThemeMode(ttmNone);
    Pump();
    EXPECT_FALSE(p->UseVCLStyles());
    EXPECT_EQ(At(p, 30, 20), Rgb(clYellow));
    EXPECT_EQ(p->GetThemedTextColor(clLime), clLime);
    EXPECT_EQ(p->GetThemedTextDisabledColor(clLime), clLime);
}

TEST_F(PanelTest, PanelAcceptsChildControls) {
    auto* p = Add<TPlainPanel>(Form.get(), 0, 0, 50, 50);
    EXPECT_TRUE(p->ControlStyle().Contains(csAcceptsControls));
    EXPECT_TRUE(p->ControlStyle().Contains(csReplicatable));
}

// A raised outer bevel 2 wide paints light red on the left and top (columns and rows 0 to 1) and
// shadow blue on the right and bottom (58 to 59). The client rectangle is 60x40 inset by 2 on each
// side, giving 2,2,58,38.
TEST_F(PanelTest, BevelFramesTheClientAreaUnderBothStyles) {
    for (const char16_t* style : {u"Windows", u"Carbon"}) {
        SCOPED_TRACE(std::string(style, style + 7));
        Style(style);
        auto* p = Opaque<TLogBevelPanel>(10, 10, 60, 40);
        p->SetParentThemeMode(false);
        p->SetThemeMode(ttmNone); // the own colour inside, under either style
        TQOZBevel* b = p->Bevel();
        b->SetBevelStyleOuter(QOZGraph::bvRaised);
        b->SetBevelWidthOuter(2);
        b->SetLightColor(clRed);
        b->SetShadowColor(clBlue);
        Pump();
        EXPECT_EQ(p->BevelExt(), 2);
        EXPECT_FALSE(p->GetEmpty());
        EXPECT_EQ(At(p, 0, 0), Rgb(clRed));
        EXPECT_EQ(At(p, 1, 20), Rgb(clRed));
        EXPECT_EQ(At(p, 59, 39), Rgb(clBlue));
        EXPECT_EQ(At(p, 58, 20), Rgb(clBlue));
        EXPECT_EQ(At(p, 30, 20), Rgb(clYellow));
        TRect r;
        p->BeveledRect(r);
        EXPECT_EQ(r, TRect(2, 2, 58, 38));

        // Flat, unfocused and not hovered: the border strips show the background instead.
        p->SetFlat(true);
        // In flat mode, unfocused and not hovered, the strips that held red and blue now show
        // yellow.
        Pump();
        EXPECT_EQ(At(p, 0, 0), Rgb(clYellow));
        EXPECT_EQ(At(p, 59, 39), Rgb(clYellow));
        EXPECT_EQ(At(p, 58, 20), Rgb(clYellow));
        // Freed so the next style's panel is the only one at this position.
        delete p;
    }
}

// An alClient child first fills the whole 100x60 panel. A lowered bevel 3 wide shrinks it to
// 3,3,97,57 through a border-change message, with no new window created.
TEST_F(PanelTest, AlignedChildrenStayInsideTheBevelAndBevelChangesRealignWithoutRecreating) {
    auto* p = Add<TLogBevelPanel>(Form.get(), 10, 10, 100, 60);
    auto* child = new TPlainPanel(Form.get());
    child->SetParent(p);
    child->SetAlign(alClient);
    p->HandleNeeded();
    EXPECT_EQ(child->BoundsRect(), TRect(0, 0, 100, 60));
    // Reset after the handle exists, so only the bevel changes are counted.
    p->Creates = p->BorderChanges = 0;
    p->Bevel()->SetBevelStyleOuter(QOZGraph::bvLowered);
    p->Bevel()->SetBevelWidthOuter(3);
    EXPECT_GE(p->BorderChanges, 1);
    EXPECT_EQ(p->Creates, 0);
    EXPECT_EQ(child->BoundsRect(), TRect(3, 3, 97, 57));

    // Assigning a bevel copies its settings.
    TQOZBevel other(nullptr);
    other.SetBevelStyleOuter(QOZGraph::bvRaised);
    other.SetBevelWidthOuter(1);
    // SetBevel copies the settings and keeps the panel's own object. Width 1 moves the child to
    // 1,1,99,59.
    p->SetBevel(&other);
    EXPECT_NE(p->Bevel(), &other);
    EXPECT_EQ(p->BevelExt(), 1);
    EXPECT_EQ(child->BoundsRect(), TRect(1, 1, 99, 59));
}

// In bmWindows mode, unthemed, the bevel is the window border: WS_EX_CLIENTEDGE when Ctl3D is on,
// WS_BORDER otherwise. Themed under Carbon, neither style bit is set.
TEST_F(PanelTest, WindowsModeBevelIsTheWindowBorderUntilThemed) {
    Style(u"Windows");
    auto* p = Add<TLogBevelPanel>(Form.get(), 10, 10, 100, 60);
    p->SetParentThemeMode(false);
    p->SetThemeMode(ttmNone);
    p->Bevel()->SetMode(bmWindows);
    p->HandleNeeded();
    EXPECT_FALSE(p->GetEmpty());
    const bool ctl3d = p->Ctl3D();
    const LONG ex = GetWindowLong(p->Handle(), GWL_EXSTYLE), st = GetWindowLong(p->Handle(), GWL_STYLE);
    if (ctl3d) EXPECT_TRUE(ex & WS_EX_CLIENTEDGE);
    else EXPECT_TRUE(st & WS_BORDER);

    Style(u"Carbon");
    p->SetThemeMode(ttmPlatform);
    ASSERT_TRUE(p->IsThemed());
    // Recreated so the window styles are worked out again under the new theme mode.
    p->RecreateWnd();
    p->HandleNeeded();
    EXPECT_FALSE(GetWindowLong(p->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(GetWindowLong(p->Handle(), GWL_STYLE) & WS_BORDER);
}

// A theme-mode change recreates the panel once and sends one WM_THEMECHANGED to each child.
TEST_F(PanelTest, ThemeChangeRecreatesTheWindowAndTellsEveryChild) {
    auto* p = Add<TLogBevelPanel>(Form.get(), 10, 10, 100, 60);
    auto* a = new TLogBevelPanel(Form.get());
    a->SetParent(p);
    auto* b = new TLogBevelPanel(Form.get());
    b->SetParent(p);
    p->HandleNeeded();
    p->Creates = 0;
    // Reset so only messages caused by the theme-mode change are counted.
    a->ThemeMessages = b->ThemeMessages = 0;
    p->SetParentThemeMode(false); // a theme-mode change reaches DoThemeChanged
    EXPECT_EQ(p->Creates, 1);
    EXPECT_EQ(a->ThemeMessages, 1);
    EXPECT_EQ(b->ThemeMessages, 1);
}

// The grip fills the bottom-right corner inside the bevel. A 120x80 panel with a 2-pixel bevel
// ends at 118,78, and the grip is one scroll-bar metric wide and high, scaled by PPI/96. For
// example, a metric of 17 at 96 PPI puts its left edge at 101.
TEST_F(PanelTest, SizeGripSitsInTheBottomRightOfTheBevelledArea) {
    auto* p = Add<TLogBevelPanel>(Form.get(), 10, 10, 120, 80);
    p->Bevel()->SetBevelStyleOuter(QOZGraph::bvRaised);
    p->Bevel()->SetBevelWidthOuter(2);
    p->SetShowGrip(true);
    p->HandleNeeded();
    TRect r;
    p->GetSizeRect(r);
    const int ppi = p->CurrentPPI();
    EXPECT_EQ(r, TRect(118 - GetSystemMetrics(SM_CXHSCROLL) * ppi / 96, 78 - GetSystemMetrics(SM_CYVSCROLL) * ppi / 96,
                       118, 78));
    Pump(); // the grip paints unthemed and themed without fault
    Style(u"Carbon");
}

// Locked, NoHandleUpdate and the bevel's style, width and mode all survive writing the form to
// text and reading it back.
TEST_F(PanelTest, SettingsStreamWithTheForm) {
    Form->SetName(u"F");
    auto* p = Add<TLogBevelPanel>(Form.get(), 10, 10, 100, 60);
    p->SetName(u"P1");
    p->SetLocked(true);
    p->SetNoHandleUpdate(true);
    p->Bevel()->SetBevelStyleOuter(QOZGraph::bvRaised);
    p->Bevel()->SetBevelWidthOuter(4);
    p->Bevel()->SetMode(bmEdge);
    const String text = ComponentToText(Form.get());
    EXPECT_NE(text.find(u"Locked = True"), String::npos);

    // Registered so the reader can create the test class from its name in the text.
    RegisterClasses({TLogBevelPanel::StaticClass()});
    Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
    TextToComponent(text, Form.get());
    auto* q = dynamic_cast<TLogBevelPanel*>(Form->FindComponent(u"P1"));
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->Locked());
    EXPECT_TRUE(q->NoHandleUpdate());
    EXPECT_EQ(q->Bevel()->StyleOuter(), QOZGraph::bvRaised);
    EXPECT_EQ(q->Bevel()->WidthOuter(), 4);
    EXPECT_EQ(q->Bevel()->Mode(), bmEdge);
    // The bevel read back answers true for SupportWindowsMode.
    EXPECT_TRUE(q->Bevel()->SupportWindowsMode());
}

// The simple panel starts opaque. Its grip takes the bottom 16 pixels from an alClient child, so
// 80 becomes 64. ParentBackground is not written to the text, yet the panel read back has it off.
TEST_F(PanelTest, SimplePanelIsOpaqueKeepsChildrenOffTheGripAndStreams) {
    Form->SetName(u"F");
    auto* p = Add<TQOZSimplePanel>(Form.get(), 10, 10, 100, 80);
    p->SetName(u"S1");
    EXPECT_FALSE(p->ParentBackground());
    EXPECT_FALSE(p->IsNotOpaque());
    auto* child = new TPlainPanel(Form.get());
    child->SetParent(p);
    child->SetAlign(alClient);
    p->SetShowGrip(true);
    p->HandleNeeded();
    // Realigned after the grip is shown and the handle exists, so the child's bounds take the grip
    // into account.
    p->Realign();
    EXPECT_EQ(child->BoundsRect(), TRect(0, 0, 100, 64));
    delete child;

    p->SetColor(clAqua);
    p->SetFlat(true);
    p->Bevel()->SetBevelStyleInner(QOZGraph::bvLowered);
    const String text = ComponentToText(Form.get());
    EXPECT_EQ(text.find(u"ParentBackground"), String::npos);
    Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
    TextToComponent(text, Form.get()); // the library registers the class itself
    auto* q = dynamic_cast<TQOZSimplePanel*>(Form->FindComponent(u"S1"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Color(), clAqua);
    EXPECT_TRUE(q->Flat());
    EXPECT_TRUE(q->SizeGrip());
    EXPECT_EQ(q->Bevel()->StyleInner(), QOZGraph::bvLowered);
    EXPECT_FALSE(q->ParentBackground());
}

// Themed in bmWindows mode, the frame takes 1 pixel on each side, so 100x80 gives a 98x78 client
// area. Unthemed, the platform border comes back and the width drops below 100 again.
TEST_F(PanelTest, ThemedWindowsModeSimplePanelGivesOnePixelEachSideToItsFrame) {
    Style(u"Carbon");
    auto* p = Add<TQOZSimplePanel>(Form.get(), 10, 10, 100, 80);
    p->Bevel()->SetMode(bmWindows);
    p->RecreateWnd();
    p->HandleNeeded();
    ASSERT_TRUE(p->IsThemed());
    EXPECT_EQ(p->ClientWidth(), 98);
    EXPECT_EQ(p->ClientHeight(), 78);
    Pump(); // paints the themed frame without fault

    p->SetParentThemeMode(false);
    p->SetThemeMode(ttmNone);
    p->HandleNeeded();
    EXPECT_LT(p->ClientWidth(), 100); // the platform's border again
}

namespace {

// An 8x8 image: red top-left quarter, blue elsewhere.
TImageList* QuarterImageList(TComponent* Owner) {
    // Fills the whole 8x8 bitmap blue, then the top-left 4x4 red, and adds it with no mask.
    auto* list = new TImageList(Owner);
    list->SetSize(8, 8);
    TBitmap bmp;
    bmp.SetSize(8, 8);
    bmp.Canvas()->Brush()->SetColor(clBlue);
    bmp.Canvas()->FillRect(TRect(0, 0, 8, 8));
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(TRect(0, 0, 4, 4));
    list->Add(&bmp, nullptr);
    return list;
}

} // namespace

// The 8x8 image tiles the panel: 1,1 is red and 5,5 blue. 9,9 is 1,1 of the next tile, so red, and
// 37,37 is 5,5 of its tile (37 mod 8 = 5), so blue. Clearing the list drops the own background,
// and the panel shows yellow again.
TEST_F(PanelTest, BackPanelTilesItsImageAndDropsItWithTheList) {
    auto* p = Opaque<TQOZBackPanel>(10, 10, 40, 40);
    p->HandleNeeded();
    EXPECT_EQ(p->OwnBack(), nullptr);
    p->SetImageList(QuarterImageList(Form.get()));
    ASSERT_NE(p->OwnBack(), nullptr);
    Pump();
    EXPECT_EQ(At(p, 1, 1), Rgb(clRed));
    EXPECT_EQ(At(p, 5, 5), Rgb(clBlue));
    EXPECT_EQ(At(p, 9, 9), Rgb(clRed));
    EXPECT_EQ(At(p, 37, 37), Rgb(clBlue));

    // A transparent child panel gets that background through its own effect, or unprocessed
    // when it passes the effect on.
    auto* child = new TPlainPanel(Form.get());
    // At 8,8, the child's point 1,1 lies over the panel's 9,9 (red) and its point 5,5 over 13,13
    // (blue). Inverting turns these into aqua and yellow.
    child->SetParent(p);
    child->SetBounds(8, 8, 16, 16);
    child->SetParentThemeMode(false);
    child->SetThemeMode(ttmNone);
    child->SetTransparent(true);
    Pump();
    EXPECT_EQ(At(child, 1, 1), Rgb(clRed));
    child->BackFX()->SetInvert(true);
    Pump();
    EXPECT_EQ(At(child, 1, 1), Rgb(clAqua)); // inverted red
    EXPECT_EQ(At(child, 5, 5), Rgb(clYellow)); // inverted blue
    child->SetPassBackFX(true);
    // Invalidated so the next Pump repaints the child with PassBackFX in force, showing the red
    // without the effect.
    child->Invalidate();
    Pump();
    EXPECT_EQ(At(child, 1, 1), Rgb(clRed));
    delete child;

    p->SetImageList(nullptr);
    EXPECT_EQ(p->OwnBack(), nullptr);
    Pump();
    EXPECT_EQ(At(p, 1, 1), Rgb(clYellow));
}

// A transparent back panel rebuilt with CreateBack keeps no own bitmap, and turning on FDSupport
// does not build one either.
TEST_F(PanelTest, TransparentBackPanelWithoutEffectPassKeepsNoOwnBackground) {
    auto* p = Opaque<TQOZBackPanel>(10, 10, 40, 40);
    p->SetImageList(QuarterImageList(Form.get()));
    ASSERT_NE(p->OwnBack(), nullptr);
    p->SetTransparent(true);
    p->CreateBack(true);
    EXPECT_EQ(p->OwnBack(), nullptr);
    p->SetFDSupport(true); // repaints, nothing else
    EXPECT_TRUE(p->FDSupport());
    EXPECT_EQ(p->OwnBack(), nullptr);
}

// A lime brush fill is shown through the panel's own bitmap, and inverting it gives fuchsia. The
// caption W&W paints some black, but none in columns 5 and 115, so it sits away from both sides.
TEST_F(PanelTest, PanelFillShowsItsFillThroughItsEffectAndDrawsItsCaption) {
    for (const char16_t* style : {u"Windows", u"Carbon"}) {
        SCOPED_TRACE(std::string(style, style + 7));
        Style(style);
        auto* p = Add<TQOZPanelFill>(Form.get(), 10, 10, 120, 60);
        EXPECT_FALSE(p->ParentBackground());
        p->FillObject()->SetFillStyle(sfBrush);
        p->FillObject()->Brush()->SetColor(clLime);
        p->HandleNeeded();
        // Reports the fill change with the fill object as sender, so OwnBack is built from the
        // lime brush before painting.
        p->GetChange(p->FillObject());
        Pump();
        ASSERT_NE(p->OwnBack(), nullptr);
        EXPECT_EQ(At(p, 3, 3), Rgb(clLime));
        p->BackFX()->SetInvert(true);
        Pump();
        EXPECT_EQ(At(p, 3, 3), Rgb(clFuchsia)); // inverted lime

        p->Font()->SetColor(clBlack);
        p->SetText(u"W&W");
        Pump();
        int ink = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) ink += At(p, x, y) == Rgb(clBlack);
        EXPECT_GT(ink, 0);
        // Centred: nothing in the left and right quarters.
        for (int y = 0; y < 60; ++y) {
            EXPECT_NE(At(p, 5, y), Rgb(clBlack));
            EXPECT_NE(At(p, 115, y), Rgb(clBlack));
        }
        delete p;
    }
}

// The caption, alignment, TransparentBorder and fill style survive writing the form to text and
// reading it back.
TEST_F(PanelTest, PanelFillSettingsStreamWithTheForm) {
    Form->SetName(u"F");
    auto* p = Add<TQOZPanelFill>(Form.get(), 10, 10, 120, 60);
    p->SetName(u"PF");
    p->SetText(u"Hello");
    p->SetAlignment(agBottomRight);
    p->SetTransparentBorder(true);
    p->FillObject()->SetFillStyle(sfGradient);
    const String text = ComponentToText(Form.get());
    Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
    TextToComponent(text, Form.get());
    auto* q = dynamic_cast<TQOZPanelFill*>(Form->FindComponent(u"PF"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Caption(), u"Hello");
    EXPECT_EQ(q->Alignment(), agBottomRight);
    EXPECT_TRUE(q->TransparentBorder());
    EXPECT_EQ(q->FillObject()->Style(), sfGradient);
}

// With a brush fill, shrinking the panel sends the child no colour notice. With a gradient,
// shrinking sends at least one, and OwnBack is rebuilt at the new width of 90.
TEST_F(PanelTest, GradientPanelFillRebuildsOnEveryResizeAndTellsItsChildren) {
    auto* p = Add<TQOZPanelFill>(Form.get(), 10, 10, 120, 60);
    auto* child = new TLogBevelPanel(Form.get());
    child->SetParent(p);
    p->HandleNeeded();
    p->FillObject()->SetFillStyle(sfBrush);
    p->SetBounds(10, 10, 100, 50);
    EXPECT_EQ(child->ColorChanges, 0);
    p->FillObject()->SetFillStyle(sfGradient);
    // Reset after switching to the gradient, so only the resize is counted.
    child->ColorChanges = 0;
    TBitmap* before = p->OwnBack();
    ASSERT_NE(before, nullptr);
    p->SetBounds(10, 10, 90, 40); // smaller: a brush fill would keep its background
    EXPECT_GE(child->ColorChanges, 1);
    ASSERT_NE(p->OwnBack(), nullptr);
    EXPECT_EQ(p->OwnBack()->Width(), 90);
}
