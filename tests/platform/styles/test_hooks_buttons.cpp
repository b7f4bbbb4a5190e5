// The button family under a custom style: push buttons, check boxes, radio buttons, group boxes,
// panels, static text, progress bars, labels and speed buttons paint in the style's colours,
// part by part as their StyleElements allow, and the classic way under the system style.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdButtons.h"
#include "vcl/Themes.h"
#include "win/CommCtrl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// The back buffer reports 0x00RRGGBB; colours are 0x00BBGGRR.
std::uint32_t Rgb(TColor c) {
    // ColorToRGB first resolves system colours such as clBtnFace to a concrete value. The bytes
    // are then swapped, so TColor 0x0000FF becomes 0xFF0000, which is why the tests expect
    // 0xFF0000u for that colour.
    c = TColor(ColorToRGB(c));
    return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// Sums the absolute differences of the three channels: 0 for the same colour, at most 765. The
// tests treat a distance of 8 or less as the text colour.
int Distance(std::uint32_t a, std::uint32_t b) {
    return std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) + std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) +
           std::abs(int(a & 0xFF) - int(b & 0xFF));
}

// Each looped test runs under both styles, so a colour cannot match one style's value by chance.
const char* const kDark = "Carbon";
const char* const kLight = "Iceberg Classico";

// The headless backend renders windows into buffers that Pixel reads back, and the driver feeds
// messages to the application's dispatch. The form owns every control made by Add, so resetting
// Form frees them. This happens before the style manager is reset.
struct ButtonHooksTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    std::unique_ptr<TForm> Form;

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
        Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
        Form->SetBounds(20, 20, 420, 320);
        Form->Show();
    }
    void TearDown() override {
        Form.reset();
        TStyleManager::ResetForTesting();
    }

    // The form is both owner, which frees the control, and parent. An empty caption is not set, so
    // the control keeps its default.
    template <class T> T* Add(int X, int Y, int W, int H, const String& Caption = u"") {
        auto* c = new T(Form.get());
        c->SetParent(Form.get());
        c->SetBounds(X, Y, W, H);
        if (!Caption.empty()) c->SetCaption(Caption);
        return c;
    }

    // The style is global; the repaint that follows makes the pixels show it.
    void Style(const char* Name) {
        TStyleManager::SetStyle(UTF8Decode(Name));
        Pump();
    }
    // Repaint invalidates the form and ProcessMessages delivers the paint messages.
    void Pump() {
        Form->Repaint();
        Driver.ProcessMessages();
    }
    // Coordinates are in the control's own window.
    std::uint32_t At(TWinControl* C, int X, int Y) { return Backend.Pixel(C->Handle(), X, Y); }
    // A graphic control's pixel, through its parent's window.
    std::uint32_t At(TControl* C, int X, int Y) { return Backend.Pixel(C->Parent()->Handle(), C->Left() + X, C->Top() + Y); }

    // The nearest any pixel of R comes to Colour: text is anti-aliased, but its stems carry the
    // colour itself.
    template <class C> int Nearest(C* Control, const TRect& R, TColor Colour) {
        // An empty rectangle leaves INT_MAX, so a check of 8 or less fails instead of passing.
        int best = INT_MAX;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) best = std::min(best, Distance(At(Control, x, y), Rgb(Colour)));
        return best;
    }

    // What the style draws for an element in a W x H rectangle, at (X, Y).
    static std::uint32_t Element(const TThemedElementDetails& D, int W, int H, int X, int Y) {
        // The element is drawn at the control's own size so stretched or shaded images line up
        // pixel for pixel. GetPixel returns BBGGRR, which is masked to 24 bits and swapped like
        // any colour.
        TBitmap bmp(W, H);
        HDC dc = bmp.Canvas()->Handle();
        StyleServices()->DrawElement(dc, D, TRect(0, 0, W, H));
        COLORREF c = GetPixel(dc, X, Y);
        return Rgb(TColor(c & 0xFFFFFF));
    }
};

// These read the style that is current, so they must be called after Style().
TColor Font(TStyleFont F) { return StyleServices()->GetStyleFontColor(F); }
TColor Panel() { return StyleServices()->GetStyleColor(scPanel); }

} // namespace

TEST_F(ButtonHooksTest, PanelBackgroundBevelAndCaptionFollowStyleAndStyleElements) {
    auto* panel = Add<TPanel>(10, 10, 200, 60, u"MMMM");
    panel->Font()->SetSize(16);
    panel->Font()->SetStyle({fsBold});
    auto* red = Add<TPanel>(220, 10, 100, 60);
    red->SetColor(TColor(0x0000FF));
    Pump();
    // These samples are taken under the system style, before any custom style is set.
    std::uint32_t classicBack = At(panel, 20, 5), classicEdge = At(panel, 0, 0);
    TRect caption(60, 15, 140, 45);

    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        // Under a style the face takes the panel colour. The top-left edge takes the highlight
        // colour and the bottom-right the shadow, giving a raised bevel.
        EXPECT_EQ(At(panel, 20, 5), Rgb(Panel()));
        EXPECT_EQ(At(panel, 0, 0), Rgb(StyleServices()->GetSystemColor(clBtnHighlight)));
        EXPECT_EQ(At(panel, 199, 59), Rgb(StyleServices()->GetSystemColor(clBtnShadow)));
        EXPECT_LE(Nearest(panel, caption, Font(sfPanelTextNormal)), 8);
        // A colour of the user's own stands.
        EXPECT_EQ(At(red, 50, 30), 0xFF0000u);
        // The disabled caption takes the disabled text colour. The panel is enabled again before
        // the next style.
        panel->SetEnabled(false);
        Pump();
        EXPECT_LE(Nearest(panel, caption, Font(sfPanelTextDisabled)), 8);
        panel->SetEnabled(true);
    }

    // Without seClient the panel keeps its classic face, the caption still takes the style.
    panel->SetStyleElements({seFont, seBorder});
    Pump();
    EXPECT_EQ(At(panel, 20, 5), classicBack);
    EXPECT_LE(Nearest(panel, caption, Font(sfPanelTextNormal)), 8);
    // Without seFont the panel's own font colour stands.
    panel->Font()->SetColor(TColor(0x00FF00));
    panel->SetStyleElements({seClient, seBorder});
    Pump();
    EXPECT_EQ(At(panel, 20, 5), Rgb(Panel()));
    EXPECT_LE(Nearest(panel, caption, TColor(0x00FF00)), 8);
    // No element at all: the classic panel.
    panel->SetStyleElements({});
    Pump();
    EXPECT_EQ(At(panel, 20, 5), classicBack);
    EXPECT_EQ(At(panel, 0, 0), classicEdge);
}

TEST_F(ButtonHooksTest, PushButtonStatesDrawTheStyleElements) {
    auto* button = Add<TButton>(10, 10, 120, 40, u"MMMM");
    button->Font()->SetSize(14);
    button->Font()->SetStyle({fsBold});
    auto* other = Add<TButton>(150, 10, 120, 40, u"Other");
    Pump();
    // Both this sample and the text rectangle fall in the button's plain face.
    std::uint32_t classic = At(button, 8, 8);
    TRect text(30, 10, 90, 30);
    // A point of the face away from the text and the focus rectangle.
    auto face = [&](TThemedButton e) { return Element(StyleServices()->GetElementDetails(e), 120, 40, 8, 8); };

    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonNormal));
        EXPECT_LE(Nearest(button, text, Font(sfButtonTextNormal)), 8);

        button->Perform(CM_MOUSEENTER, 0, 0);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonHot));
        // The hot face must differ from the normal one; otherwise the hover checks would prove
        // nothing.
        EXPECT_NE(face(tbPushButtonHot), face(tbPushButtonNormal));
        button->Perform(CM_MOUSELEAVE, 0, 0);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonNormal));
        // The real mouse: over the button and away again.
        Driver.MoveTo(button->Handle(), 60, 20);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonHot));
        Driver.MoveTo(Form->Handle(), 300, 250);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonNormal));

        // BM_SETSTATE 1 shows the pressed state without a click. 0 clears it again.
        SendMessage(button->Handle(), BM_SETSTATE, 1, 0);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonPressed));
        SendMessage(button->Handle(), BM_SETSTATE, 0, 0);

        button->SetEnabled(false);
        Pump();
        EXPECT_EQ(At(button, 8, 8), face(tbPushButtonDisabled));
        EXPECT_LE(Nearest(button, text, Font(sfButtonTextDisabled)), 8);
        button->SetEnabled(true);

        other->SetDefault(true);
        Pump();
        EXPECT_EQ(At(other, 8, 8), Element(StyleServices()->GetElementDetails(tbPushButtonDefaulted), 120, 40, 8, 8));
        other->SetDefault(false);
    }

    button->SetStyleElements({});
    Pump();
    EXPECT_EQ(At(button, 8, 8), classic);
    // other never lost its style elements, so it looks classic again only because the system style
    // is back. It matches button's classic sample because both are plain buttons of the same size.
    Style("Windows");
    EXPECT_EQ(At(other, 8, 8), classic);
}

TEST_F(ButtonHooksTest, SplitButtonsAndShieldsTakeTheStyleColours) {
    auto* split = Add<TButton>(10, 10, 120, 40, u"");
    split->SetStyle(bsSplitButton);
    auto* shield = Add<TButton>(10, 60, 120, 40, u"");
    shield->SetElevationRequired(true);
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        TThemedElementDetails d = StyleServices()->GetElementDetails(tbPushButtonNormal);
        TColor line = clNone;
        // ASSERT stops the loop here, since line is used right after.
        ASSERT_TRUE(StyleServices()->GetElementColor(d, ecBorderColor, line));
        EXPECT_EQ(At(split, 8, 8), Element(d, 120, 40, 8, 8));
        // The drop-down part is the right 16 pixels: a parting line and the arrow.
        EXPECT_EQ(At(split, 104, 20), Rgb(line));
        EXPECT_EQ(At(split, 112, 20), Rgb(Font(sfButtonTextNormal)));
        // Without a caption the shield sits in the middle: outline in the text colour, face in
        // the style's selection colour.
        EXPECT_EQ(At(shield, 60 - 10 + 7, 20 - 8 + 1), Rgb(Font(sfButtonTextNormal)));
        EXPECT_EQ(At(shield, 60 - 10 + 7, 20 - 8 + 5), Rgb(StyleServices()->GetSystemColor(clHighlight)));
    }
}

TEST_F(ButtonHooksTest, CommandLinksAreFlatUntilHotAndDrawTheirNote) {
    auto* link = Add<TButton>(10, 10, 220, 60, u"MMMM");
    link->SetStyle(bsCommandLink);
    link->SetCommandLinkHint(u"MMMMMMMM");
    link->Font()->SetSize(12);
    auto* other = Add<TButton>(10, 100, 80, 30, u"Other");
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        // Focus moves to the other button so the link is drawn at rest, not focused.
        other->SetFocus();
        Pump();
        // At rest the link lies flat on the panel colour; its caption and note read as text on it.
        EXPECT_EQ(At(link, 4, 4), Rgb(Panel()));
        EXPECT_LE(Nearest(link, TRect(30, 4, 120, 56), Font(sfTextLabelNormal)), 8);
        // The glyph area at the link's left is drawn in the hot-light colour.
        EXPECT_LE(Nearest(link, TRect(8, 8, 24, 24), StyleServices()->GetSystemColor(clHotLight)), 8);
        link->Perform(CM_MOUSEENTER, 0, 0);
        Pump();
        EXPECT_EQ(At(link, 4, 4), Element(StyleServices()->GetElementDetails(tbCommandLinkHot), 220, 60, 4, 4));
        EXPECT_NE(At(link, 4, 4), Rgb(Panel()));
        link->Perform(CM_MOUSELEAVE, 0, 0);
    }
}

TEST_F(ButtonHooksTest, SingleBordersTakeTheStyleBorderColour) {
    auto* panel = Add<TPanel>(10, 10, 100, 50);
    panel->SetBorderStyle(bsSingle);
    auto* text = Add<TStaticText>(10, 80, 100, 20, u"Text");
    text->SetBorderStyle(sbsSingle);
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        // x = -1 lies one pixel left of the client area, where the single border is drawn.
        EXPECT_EQ(At(panel, -1, 20), Rgb(StyleServices()->GetStyleColor(scBorder)));
        EXPECT_EQ(At(text, -1, 10), Rgb(StyleServices()->GetStyleColor(scBorder)));
    }
}

// A custom control that paints nothing itself still erases in the style's face colour; a
// colour of its own stands.
namespace {
class TBlankControl : public TCustomControl {
    DECLARE_CLASS(TBlankControl, TCustomControl)
public:
    explicit TBlankControl(TComponent* AOwner) : TCustomControl(AOwner) {}

protected:
    // Painting nothing leaves only the background erase to be seen.
    void Paint() override {}
};
IMPLEMENT_CLASS(TBlankControl)
} // namespace

TEST_F(ButtonHooksTest, OtherCustomControlsEraseInTheStyleFaceColour) {
    auto* blank = Add<TBlankControl>(10, 10, 60, 40);
    // clBtnFace is the colour the style replaces; the red one is the control's own and stays.
    blank->SetColor(clBtnFace);
    auto* own = Add<TBlankControl>(100, 10, 60, 40);
    own->SetColor(TColor(0x0000FF));
    Style(kDark);
    EXPECT_EQ(At(blank, 30, 20), Rgb(Panel()));
    EXPECT_EQ(At(own, 30, 20), 0xFF0000u);
    blank->SetStyleElements({seFont, seBorder});
    Pump();
    // Without seClient the control erases in the system face colour again.
    EXPECT_EQ(At(blank, 30, 20), Rgb(clBtnFace));
}

TEST_F(ButtonHooksTest, CheckBoxesAndRadioButtonsShowTheirCheckStates) {
    auto* box = Add<TCheckBox>(10, 10, 160, 24, u"MMMM");
    box->Font()->SetSize(14);
    box->Font()->SetStyle({fsBold});
    box->SetAllowGrayed(true);
    auto* radio = Add<TRadioButton>(10, 50, 160, 24, u"MMMM");
    radio->Font()->SetSize(14);
    radio->Font()->SetStyle({fsBold});
    Pump();
    // This point lies right of the caption, so it shows only background.
    std::uint32_t classicBack = At(box, 150, 3);
    TRect text(18, 0, 100, 24);
    // The box is 13 pixels square, centred vertically at the left.
    auto glyph = [&](TThemedButton e) { return Element(StyleServices()->GetElementDetails(e), 13, 13, 6, 6); };
    auto centre = [&](TWinControl* c) { return At(c, 6, 5 + 6); };

    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        EXPECT_EQ(At(box, 150, 3), Rgb(Panel()));
        EXPECT_EQ(centre(box), glyph(tbCheckBoxUncheckedNormal));
        EXPECT_LE(Nearest(box, text, Font(sfCheckBoxTextNormal)), 8);
        box->SetState(cbGrayed);
        Pump();
        EXPECT_EQ(centre(box), glyph(tbCheckBoxMixedNormal));
        EXPECT_NE(glyph(tbCheckBoxMixedNormal), glyph(tbCheckBoxUncheckedNormal));
        box->SetState(cbChecked);
        box->Perform(CM_MOUSEENTER, 0, 0);
        Pump();
        // Column 1 of row 11 is the box's left edge. It matches column 1 of the element's middle
        // row.
        EXPECT_EQ(At(box, 1, 11), Element(StyleServices()->GetElementDetails(tbCheckBoxCheckedHot), 13, 13, 1, 6));
        EXPECT_LE(Nearest(box, text, Font(sfCheckBoxTextHot)), 8);
        box->Perform(CM_MOUSELEAVE, 0, 0);
        box->SetEnabled(false);
        Pump();
        EXPECT_EQ(At(box, 1, 11), Element(StyleServices()->GetElementDetails(tbCheckBoxCheckedDisabled), 13, 13, 1, 6));
        EXPECT_LE(Nearest(box, text, Font(sfCheckBoxTextDisabled)), 8);
        box->SetEnabled(true);
        box->SetState(cbUnchecked);

        EXPECT_EQ(At(radio, 150, 3), Rgb(Panel()));
        EXPECT_LE(Nearest(radio, text, Font(sfRadioButtonTextNormal)), 8);
        radio->SetCheckedProp(true);
        Pump();
        EXPECT_EQ(centre(radio), glyph(tbRadioButtonCheckedNormal));
        radio->SetCheckedProp(false);
        Pump();
        EXPECT_EQ(centre(radio), glyph(tbRadioButtonUncheckedNormal));
    }

    // Text on the left puts the box at the right end.
    box->SetAlignment(taLeftJustify);
    Pump();
    // At the right end the box spans columns 147 to 159, so its centre column is 160 - 13 + 6 =
    // 153, which is 160 - 7.
    EXPECT_EQ(At(box, 160 - 7, 11), glyph(tbCheckBoxUncheckedNormal));
    box->SetAlignment(taRightJustify);

    // seFont off: the box and background stay styled, the font colour is the control's own.
    box->Font()->SetColor(TColor(0x00FF00));
    // seFont off: the box and background stay styled, and the text takes the control's own colour.
    box->SetStyleElements({seClient, seBorder});
    Pump();
    EXPECT_EQ(At(box, 150, 3), Rgb(Panel()));
    EXPECT_LE(Nearest(box, text, TColor(0x00FF00)), 8);
    box->SetStyleElements({});
    Pump();
    EXPECT_EQ(At(box, 150, 3), classicBack);
}

TEST_F(ButtonHooksTest, GroupBoxFrameCaptionAndGraphicChildren) {
    auto* group = Add<TGroupBox>(10, 10, 200, 120, u"MMMM");
    group->Font()->SetSize(14);
    group->Font()->SetStyle({fsBold});
    // The label has its own red colour and, once not transparent, fills its rectangle with it, so
    // the pixel shows whether it was painted.
    auto* label = new TLabel(Form.get());
    label->SetParent(group);
    label->SetTransparent(false);
    label->SetColor(TColor(0x0000FF));
    label->SetBounds(20, 60, 30, 20);
    label->SetCaption(u"");
    Pump();
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        TThemedElementDetails d = StyleServices()->GetElementDetails(tbGroupBoxNormal);
        TColor border = clNone;
        ASSERT_TRUE(StyleServices()->GetElementColor(d, ecBorderColor, border));
        EXPECT_EQ(At(group, 100, 100), Rgb(Panel()));
        // Column 0 at row 90 lies on the frame's left side, below the caption.
        EXPECT_EQ(At(group, 0, 90), Rgb(border));
        EXPECT_LE(Nearest(group, TRect(8, 0, 70, 20), Font(sfGroupBoxTextNormal)), 8);
        // The hook paints the whole window, so it paints the graphic children as well.
        EXPECT_EQ(At(group, 30, 70), 0xFF0000u);
    }
}

TEST_F(ButtonHooksTest, ProgressBarsFillWithTheStyleChunkBothWays) {
    auto* bar = Add<TProgressBar>(10, 10, 200, 20);
    auto* vert = Add<TProgressBar>(250, 10, 20, 200);
    vert->SetOrientation(pbVertical);
    // At position 50, sample point 50 lies in the filled part and 150 beyond it. The horizontal
    // bar fills from the left; the vertical bar fills from the bottom, so its filled part is at y
    // 150.
    bar->SetPosition(50);
    vert->SetPosition(50);
    Pump();
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        TColor fill = clNone;
        ASSERT_TRUE(StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tpBar), ecFillColor, fill));
        // The chunk element is drawn at the filled part's size, 100 by 20, and sampled at its
        // middle.
        std::uint32_t chunk = Element(StyleServices()->GetElementDetails(tpChunk), 100, 20, 50, 10);
        EXPECT_EQ(At(bar, 50, 10), chunk);
        EXPECT_EQ(At(bar, 150, 10), Rgb(fill));
        std::uint32_t chunkVert = Element(StyleServices()->GetElementDetails(tpChunkVert), 20, 100, 10, 50);
        EXPECT_EQ(At(vert, 10, 150), chunkVert);
        EXPECT_EQ(At(vert, 10, 50), Rgb(fill));
    }
    // The error state has no element in the style: the bar shows it the classic way.
    std::uint32_t styled = At(bar, 50, 10);
    bar->SetState(pbsError);
    Pump();
    EXPECT_NE(At(bar, 50, 10), styled);
}

TEST_F(ButtonHooksTest, MarqueeBarRunsItsBandInTheStyle) {
    auto* bar = Add<TProgressBar>(10, 10, 200, 20);
    bar->SetStyle(pbstMarquee);
    Style(kDark);
    TColor fill = clNone;
    ASSERT_TRUE(StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tpBar), ecFillColor, fill));
    // Where the band is: the columns off the bar's fill.
    auto band = [&] {
        std::vector<int> cols;
        // Columns 0 to 2 and 197 to 199 are left out so the bar's edge is not counted as band.
        for (int x = 3; x < 197; ++x)
            if (At(bar, x, 10) != Rgb(fill)) cols.push_back(x);
        return cols;
    };
    EXPECT_TRUE(band().empty()); // no tick yet
    // Advancing the clock runs the marquee timer once before the band is drawn.
    Driver.AdvanceTime(60);
    Pump();
    std::vector<int> first = band();
    ASSERT_FALSE(first.empty());
    std::uint32_t chunk = Element(StyleServices()->GetElementDetails(tpChunk), 40, 20, 20, 10);
    EXPECT_EQ(Distance(At(bar, first.back(), 10), chunk), 0);
    Driver.AdvanceTime(60);
    Pump();
    std::vector<int> second = band();
    ASSERT_FALSE(second.empty());
    // The band's right end moves further right with each tick.
    EXPECT_GT(second.back(), first.back());
    // Stopped, the band goes.
    SendMessage(bar->Handle(), PBM_SETMARQUEE, FALSE, 0);
    Pump();
    EXPECT_TRUE(band().empty());
}

TEST_F(ButtonHooksTest, StaticTextAndLabelsTakeTheStyleTextColours) {
    auto* text = Add<TStaticText>(10, 10, 150, 30, u"MMMM");
    text->Font()->SetSize(14);
    text->Font()->SetStyle({fsBold});
    auto* label = Add<TLabel>(10, 60, 150, 30, u"MMMM");
    label->Font()->SetSize(14);
    label->Font()->SetStyle({fsBold});
    label->SetTransparent(false);
    Pump();
    // Sampled near the label's right edge, clear of its text, under the system style.
    std::uint32_t classicLabelBack = At(label, label->Width() - 2, 2);
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        TRect all(0, 0, 60, 20);
        // (140, 25) lies clear of the caption, so it shows only the control's background.
        EXPECT_EQ(At(text, 140, 25), Rgb(Panel()));
        EXPECT_LE(Nearest(text, all, Font(sfTextLabelNormal)), 8);
        EXPECT_EQ(At(label, label->Width() - 2, 2), Rgb(Panel()));
        EXPECT_LE(Nearest(label, all, Font(sfTextLabelNormal)), 8);
        label->SetEnabled(false);
        text->SetEnabled(false);
        Pump();
        EXPECT_LE(Nearest(label, all, Font(sfTextLabelDisabled)), 8);
        EXPECT_LE(Nearest(text, all, Font(sfTextLabelDisabled)), 8);
        label->SetEnabled(true);
        text->SetEnabled(true);
    }
    label->Font()->SetColor(TColor(0x00FF00));
    // With only seClient the background stays styled, and the text takes the label's own green.
    label->SetStyleElements({seClient});
    Pump();
    EXPECT_LE(Nearest(label, TRect(0, 0, 60, 20), TColor(0x00FF00)), 8);
    label->SetStyleElements({});
    Pump();
    EXPECT_EQ(At(label, label->Width() - 2, 2), classicLabelBack);
}

TEST_F(ButtonHooksTest, SpeedButtonsDrawPushOrToolElements) {
    auto* speed = Add<TSpeedButton>(10, 10, 60, 30);
    auto* flat = Add<TSpeedButton>(100, 10, 60, 30);
    // A flat button in group 1 with AllowAllUp can be set down and released again with
    // SetDown(false).
    flat->SetFlat(true);
    flat->SetGroupIndex(1);
    flat->SetAllowAllUp(true);
    Pump();
    std::uint32_t classic = At(speed, 5, 5);
    for (const char* name : {kDark, kLight}) {
        SCOPED_TRACE(name);
        Style(name);
        auto el = [](auto e, int x, int y) { return Element(StyleServices()->GetElementDetails(e), 60, 30, x, y); };
        EXPECT_EQ(At(speed, 5, 5), el(tbPushButtonNormal, 5, 5));
        speed->Perform(CM_MOUSEENTER, 0, 0);
        Pump();
        EXPECT_EQ(At(speed, 5, 5), el(tbPushButtonHot, 5, 5));
        speed->Perform(CM_MOUSELEAVE, 0, 0);
        speed->SetEnabled(false);
        Pump();
        EXPECT_EQ(At(speed, 5, 5), el(tbPushButtonDisabled, 5, 5));
        speed->SetEnabled(true);

        // A flat button shows the form through it until the mouse comes or it is down.
        EXPECT_EQ(At(flat, 30, 15), Rgb(StyleServices()->GetStyleColor(scWindow)));
        flat->Perform(CM_MOUSEENTER, 0, 0);
        Pump();
        EXPECT_EQ(At(flat, 30, 15), el(ttbButtonHot, 30, 15));
        flat->Perform(CM_MOUSELEAVE, 0, 0);
        flat->SetDown(true);
        Pump();
        EXPECT_EQ(At(flat, 30, 15), el(ttbButtonChecked, 30, 15));
        flat->SetDown(false);
    }
    speed->SetStyleElements({});
    Pump();
    EXPECT_EQ(At(speed, 5, 5), classic);
}

// Under the system style nothing is hooked: every control looks as it did before any style ran.
TEST_F(ButtonHooksTest, SystemStyleStillDrawsTheClassicWay) {
    Add<TPanel>(10, 10, 100, 40, u"Panel");
    Add<TButton>(10, 60, 100, 30, u"Button");
    auto* box = Add<TCheckBox>(10, 100, 100, 20, u"Check");
    box->SetCheckedProp(true);
    Add<TRadioButton>(10, 130, 100, 20, u"Radio");
    Add<TGroupBox>(150, 10, 120, 80, u"Group");
    Add<TStaticText>(150, 100, 100, 20, u"Static");
    Add<TLabel>(150, 130, 100, 20, u"Label");
    Add<TSpeedButton>(150, 160, 60, 25);
    Add<TProgressBar>(10, 200, 200, 20)->SetPosition(40);
    Pump();
    std::vector<std::uint32_t> before;
    // Samples every third pixel: 100 columns by 80 rows, stored row by row.
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 300; x += 3) before.push_back(Backend.Pixel(Form->Handle(), x, y));
    Style(kDark);
    // Pixel (15, 15) lies inside the panel, and its index is (15 / 3) * 100 + 15 / 3 = 505. It
    // must change under the custom style; otherwise matching after the return would prove nothing.
    EXPECT_NE(Backend.Pixel(Form->Handle(), 15, 15), before[(15 / 3) * 100 + 15 / 3]);
    Style("Windows");
    std::size_t i = 0, differing = 0;
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 300; x += 3) differing += Backend.Pixel(Form->Handle(), x, y) != before[i++];
    // After returning to the system style, every sample must match its value from before any style
    // was set.
    EXPECT_EQ(differing, 0u);
}
