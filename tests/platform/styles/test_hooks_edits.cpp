// The style hooks of edits, memos, list and combo boxes, scroll bars and scroll boxes, probed
// on screen under a dark and a light style, with StyleElements switched part by part.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdButtons.h"
#include "vcl/StdEdits.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Converts a TColor to the 0xRRGGBB layout the backend's pixel reads use, so both sides of each
// pixel comparison match. For example, clRed (0x0000FF as a TColor) becomes 0xFF0000.
std::uint32_t Rgb(TColor c) {
    // ColorToRGB first resolves system colours such as clWindow or clHighlight to their current
    // concrete value; without it the byte swap would act on the system-colour constant rather than
    // on a colour.
    c = TColor(ColorToRGB(c));
    return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// Every per-style loop below runs once under each of these two styles, and the tests switch back
// to "Windows" for the classic look.
const char16_t* const kStyles[] = {u"Carbon", u"Iceberg Classico"};

// Each test gets a fresh application, a shown form and the style manager in its initial state.
// Controls are added through Add, and pixels are read back in client coordinates through the
// headless backend.
struct EditHooksTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    std::unique_ptr<TCustomForm> Form;

    void SetUp() override {
        // The application is reset before the driver's dispatch is hooked and before any window
        // exists, so no state from an earlier test reaches the new form.
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
        Form.reset(TCustomForm::CreateNew(nullptr));
        Form->SetBounds(40, 40, 460, 340);
        Form->Show();
        // Messages are pumped so the form has its handle and first paint before a test reads
        // pixels from it.
        Driver.ProcessMessages();
    }
    void TearDown() override {
        // The form goes first, taking its owned controls with it, and only then does the style
        // return to "Windows". Later tests therefore start classic with no styled windows left
        // over.
        Form.reset();
        TStyleManager::SetStyle(u"Windows");
        TStyleManager::ResetForTesting();
    }
    // The form is both owner and parent, so the control gets a window on the form and is deleted
    // with it. T_ is the top coordinate; it is named so because T is the template parameter.
    template <class T> T* Add(int L, int T_, int W, int H) {
        auto* c = new T(Form.get());
        c->SetParent(Form.get());
        c->SetBounds(L, T_, W, H);
        return c;
    }
    void Use(const String& Style) {
        // A style switch only shows on screen after the pump lets the controls repaint, so pixel
        // reads must come after Use, not just after SetStyle.
        TStyleManager::SetStyle(Style);
        Driver.ProcessMessages();
    }
    void Pump() { Driver.ProcessMessages(); }
    // Coordinates are relative to C's client area. Negative values or values past the client rect
    // reach into the frame and scroll bars that the window draws outside it.
    std::uint32_t Px(TWinControl* C, int X, int Y) { return Backend.Pixel(C->Handle(), X, Y); }
    // Whether any pixel of R (client coordinates of C) has the colour.
    bool Shows(TWinControl* C, const TRect& R, TColor Color) {
        // Scans R row by row and stops at the first match, so it proves only that the colour
        // appears somewhere, such as glyph pixels of the text. An empty R returns false.
        std::uint32_t want = Rgb(Color);
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (Px(C, x, y) == want) return true;
        return false;
    }
    // These helpers read from whatever style is active when called, so they only give the expected
    // colours after Use has switched to the style under test.
    static const TRecipe& Recipe(const char* Key) { return StyleServices()->Data().Recipe(Key); }
    static TColor StyleColor(TStyleColor C) { return StyleServices()->GetStyleColor(C); }
    static TColor FontColor(TStyleFont F) { return StyleServices()->GetStyleFontColor(F); }
};

// The client edge is two pixels wide: -2 is its outer line in client coordinates.
constexpr int kEdgeOuter = -2;

TEST_F(EditHooksTest, EditFieldTextBorderAndSelectionFollowTheStyle) {
    auto* edit = Add<TEdit>(10, 10, 200, 30);
    edit->Font()->SetSize(16);
    edit->SetText(u"HHHH");
    Pump();
    // x=180 lies right of the four-letter text in a 200-wide edit, so this pixel is bare field.
    // The classic field and edge are captured before any style so the final check can demand an
    // exact return.
    std::uint32_t classicField = Px(edit, 180, 12), classicEdge = Px(edit, kEdgeOuter, 12);
    EXPECT_EQ(classicField, Rgb(clWindow));

    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        Use(style);
        EXPECT_EQ(Px(edit, 180, 12), Rgb(StyleColor(scEdit)));
        EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), FontColor(sfEditBoxTextNormal)));
        EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.normal").Border));
        // The pointer over the edit makes its border hot.
        Driver.MoveTo(edit->Handle(), 100, 12);
        Pump();
        EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.hot").Border));
        Driver.MoveTo(Form->Handle(), 400, 300);
        Pump();
        EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.normal").Border));
        // Focused, all selected: the selection in the style's highlight, the border focused.
        edit->SetFocus();
        edit->SelectAll();
        Pump();
        EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), StyleServices()->GetSystemColor(clHighlight)));
        EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), StyleServices()->GetSystemColor(clHighlightText)));
        EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.focused").Border));
        ::SetFocus(Form->Handle());
        edit->SetEnabled(false);
        Pump();
        EXPECT_EQ(Px(edit, 180, 12), Rgb(StyleColor(scEditDisabled)));
        EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), FontColor(sfEditBoxTextDisabled)));
        EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.disabled").Border));
        // Re-enabled so that the next style's pass starts from the normal state.
        edit->SetEnabled(true);
        Pump();
    }

    // Going back to the classic style must restore the exact pixels captured before styling, not
    // just similar ones.
    Use(u"Windows");
    EXPECT_EQ(Px(edit, 180, 12), classicField);
    EXPECT_EQ(Px(edit, kEdgeOuter, 12), classicEdge);
}

TEST_F(EditHooksTest, EditStyleElementsLeaveTheirPartToTheControl) {
    auto* edit = Add<TEdit>(10, 10, 200, 30);
    edit->Font()->SetSize(16);
    // Red is a colour no style font uses here. Seeing or not seeing it tells whether the control's
    // own font colour or the style's is painted.
    edit->Font()->SetColor(clRed);
    edit->SetText(u"HHHH");
    Pump();
    std::uint32_t classicEdge = Px(edit, kEdgeOuter, 12);
    Use(u"Carbon");
    // With all elements on, the style's font colour replaces the control's red.
    EXPECT_FALSE(Shows(edit, TRect(2, 2, 80, 24), clRed));

    // Dropping seFont hands the text colour back to the control while the field stays in the
    // style's edit colour.
    edit->SetStyleElements({seClient, seBorder});
    edit->Invalidate();
    Pump();
    EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), clRed));
    EXPECT_EQ(Px(edit, 180, 12), Rgb(StyleColor(scEdit)));

    // Dropping seClient gives the background back (classic clWindow) while the text keeps the
    // style's font colour.
    edit->SetStyleElements({seFont, seBorder});
    edit->Invalidate();
    Pump();
    EXPECT_EQ(Px(edit, 180, 12), Rgb(clWindow));
    EXPECT_TRUE(Shows(edit, TRect(2, 2, 80, 24), FontColor(sfEditBoxTextNormal)));

    // Dropping seBorder restores the classic edge. No Invalidate precedes this check, so changing
    // StyleElements alone must repaint the frame.
    edit->SetStyleElements({seFont, seClient});
    Pump();
    EXPECT_EQ(Px(edit, kEdgeOuter, 12), classicEdge);
    edit->SetStyleElements({seFont, seClient, seBorder});
    Pump();
    EXPECT_EQ(Px(edit, kEdgeOuter, 12), Rgb(Recipe("edit.field.normal").Border));

    // A colour of the control's own stays under the style.
    edit->SetStyleElements({seFont, seClient, seBorder});
    // 0x00336699 is not the default window colour. The field must show it (0x996633 after Rgb)
    // even with seClient on, because the style only replaces default colours.
    edit->SetColor(TColor(0x00336699));
    edit->Invalidate();
    Pump();
    EXPECT_EQ(Px(edit, 180, 12), Rgb(TColor(0x00336699)));
}

TEST_F(EditHooksTest, MemoScrollBarsStayStyledThroughScrollingAndShowHotAndPressedParts) {
    auto* memo = Add<TMemo>(10, 10, 220, 120);
    memo->SetScrollBars(ssVertical);
    // Forty lines overflow the 120-pixel-high memo, so the vertical bar is shown and has a thumb.
    for (int i = 0; i < 40; ++i) memo->Lines()->Add(u"line");
    Pump();
    TRect bar = TScrollingStyleHook::WindowScrollBarRect(memo->Handle(), SB_VERT);
    // An empty rect would mean no scroll bar, and every bar coordinate below would be meaningless.
    ASSERT_FALSE(bar.IsEmpty());
    // Client coordinates of the bar: it lies just right of the client area.
    RECT cr{};
    GetClientRect(memo->Handle(), &cr);
    // x is the middle of the bar's column, since the bar starts at the client's right edge. For
    // example, a 17-wide bar gives cr.Right + 8. trackY sits 4 pixels above the bottom arrow,
    // assuming square arrows one bar width long; bar.Width() + 3 sits just below the top arrow,
    // inside the thumb while the view is at the top.
    int x = cr.Right + bar.Width() / 2;
    int trackY = cr.Bottom - bar.Width() - 4; // the thumb sits at the top
    std::uint32_t classicTrack = Px(memo, x, trackY);

    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        Use(style);
        EXPECT_EQ(Px(memo, x, trackY), Rgb(Recipe("scrollbar.track.normal").Fill1));
        EXPECT_EQ(Px(memo, x, bar.Width() + 3), Rgb(Recipe("scrollbar.thumb.normal").Fill1));
        EXPECT_EQ(Px(memo, 100, 60), Rgb(StyleColor(scEdit)));
        // Scrolling redraws the bars through the window manager; they stay in the style.
        memo->Perform(WM_VSCROLL, SB_BOTTOM, 0);
        memo->Perform(WM_VSCROLL, SB_TOP, 0);
        Pump();
        EXPECT_EQ(Px(memo, x, trackY), Rgb(Recipe("scrollbar.track.normal").Fill1));
        EXPECT_EQ(Px(memo, x, bar.Width() + 3), Rgb(Recipe("scrollbar.thumb.normal").Fill1));
        // The pointer over the thumb makes it hot; leaving makes it normal again.
        Driver.MoveTo(memo->Handle(), x, bar.Width() + 3);
        Pump();
        EXPECT_EQ(Px(memo, x, bar.Width() + 3), Rgb(Recipe("scrollbar.thumb.hot").Fill1));
        Driver.MoveTo(Form->Handle(), 400, 300);
        Pump();
        EXPECT_EQ(Px(memo, x, bar.Width() + 3), Rgb(Recipe("scrollbar.thumb.normal").Fill1));
        // y=1 falls on the top arrow button.
        EXPECT_EQ(Px(memo, x, 1), Rgb(Recipe("scrollbar.arrow.normal").Fill1));
        // Dragging the thumb to the foot: the window manager tracks and redraws; the bar ends
        // in the style with the thumb at the bottom.
        Driver.Drag(memo->Handle(), TPoint(x, bar.Width() + 3), TPoint(x, cr.Bottom + 40));
        Pump();
        // A first visible line above 0 proves the drag really scrolled. The thumb and track sample
        // points then swap roles: the top spot shows track, and trackY shows the thumb.
        EXPECT_GT(SendMessage(memo->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        EXPECT_EQ(Px(memo, x, bar.Width() + 3), Rgb(Recipe("scrollbar.track.normal").Fill1));
        EXPECT_EQ(Px(memo, x, trackY), Rgb(Recipe("scrollbar.thumb.normal").Fill1));
        // Back to the top so the next style's pass finds the thumb where the sample points expect
        // it.
        memo->Perform(WM_VSCROLL, SB_TOP, 0);
        Pump();
    }
    Use(u"Windows");
    EXPECT_EQ(Px(memo, x, trackY), classicTrack);
}

TEST_F(EditHooksTest, MemoWithoutBorderElementKeepsClassicScrollBars) {
    auto* memo = Add<TMemo>(10, 10, 220, 120);
    memo->SetScrollBars(ssVertical);
    for (int i = 0; i < 40; ++i) memo->Lines()->Add(u"line");
    Pump();
    RECT cr{};
    GetClientRect(memo->Handle(), &cr);
    // The bar's width is taken from SM_CXVSCROLL, giving the same column-centre and
    // above-bottom-arrow points as the previous test.
    int x = cr.Right + GetSystemMetrics(SM_CXVSCROLL) / 2, trackY = cr.Bottom - GetSystemMetrics(SM_CXVSCROLL) - 4;
    std::uint32_t classicTrack = Px(memo, x, trackY);
    // seBorder is dropped before the style is applied: the scroll bars belong to the border
    // element, so they must stay classic while the client still takes the style.
    memo->SetStyleElements({seFont, seClient});
    Use(u"Carbon");
    // Page down and back to the top forces a bar redraw under the style, which must still produce
    // the classic pixels.
    memo->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    memo->Perform(WM_VSCROLL, SB_TOP, 0);
    Pump();
    EXPECT_EQ(Px(memo, x, trackY), classicTrack);
    EXPECT_EQ(Px(memo, 100, 60), Rgb(StyleColor(scEdit)));
}

TEST_F(EditHooksTest, ListBoxItemsSelectionAndBackgroundFollowTheStyle) {
    auto* list = Add<TListBox>(10, 10, 160, 150);
    list->Font()->SetSize(14);
    for (const char16_t* s : {u"HHHH", u"HHHH", u"HHHH"}) list->Items()->Add(s);
    list->SetItemIndex(1);
    Pump();
    // With item 1 selected, h + h/2 is the middle of the selected row, h/2 the middle of row 0,
    // and h*4 lies below all three rows on bare background.
    int h = list->ItemHeight();
    EXPECT_EQ(Px(list, 150, h + h / 2), Rgb(clHighlight));

    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        Use(style);
        EXPECT_EQ(Px(list, 150, h / 2), Rgb(StyleColor(scListBox)));
        EXPECT_EQ(Px(list, 150, h * 4), Rgb(StyleColor(scListBox)));
        EXPECT_TRUE(Shows(list, TRect(2, 0, 60, h), FontColor(sfListItemTextNormal)));
        EXPECT_EQ(Px(list, 150, h + h / 2), Rgb(StyleServices()->GetSystemColor(clHighlight)));
        EXPECT_TRUE(Shows(list, TRect(2, h, 60, 2 * h), StyleServices()->GetSystemColor(clHighlightText)));
        // The list box's edge takes the edit field's border recipe.
        EXPECT_EQ(Px(list, kEdgeOuter, 40), Rgb(Recipe("edit.field.normal").Border));
        list->SetEnabled(false);
        Pump();
        EXPECT_EQ(Px(list, 150, h * 4), Rgb(StyleColor(scListBoxDisabled)));
        // Row 2 (2h to 3h) is unselected, so its text shows the disabled item font colour.
        EXPECT_TRUE(Shows(list, TRect(2, 2 * h, 60, 3 * h), FontColor(sfListItemTextDisabled)));
        list->SetEnabled(true);
        Pump();
    }
    // Without seClient, both the background and the selection fall back to classic system colours.
    list->SetStyleElements({seFont, seBorder});
    list->Invalidate();
    Pump();
    EXPECT_EQ(Px(list, 150, h * 4), Rgb(clWindow));
    EXPECT_EQ(Px(list, 150, h + h / 2), Rgb(clHighlight));
}

class TLimeItems : public TListBox {
    DECLARE_CLASS(TLimeItems, TListBox)
public:
    explicit TLimeItems(TComponent* AOwner) : TListBox(AOwner) {}

protected:
    // Fills every item lime regardless of index or state, so any lime pixel proves the owner's
    // painting reached the screen.
    void DrawItem(int, const TRect& Rect, TOwnerDrawState) override {
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(Rect);
    }
};
IMPLEMENT_CLASS(TLimeItems)

class TLimeCombo : public TComboBox {
    DECLARE_CLASS(TLimeCombo, TComboBox)
public:
    explicit TLimeCombo(TComponent* AOwner) : TComboBox(AOwner) {}

protected:
    // Same as the list box: a lime fill for every item in every state, marking the owner's
    // drawing.
    void DrawItem(int, const TRect& Rect, TOwnerDrawState) override {
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(Rect);
    }
};
IMPLEMENT_CLASS(TLimeCombo)

TEST_F(EditHooksTest, OwnerDrawnListItemsStayTheOwners) {
    auto* list = Add<TLimeItems>(10, 10, 160, 150);
    list->SetStyle(lbOwnerDrawFixed);
    list->Items()->Add(u"a");
    list->Items()->Add(u"b");
    // Item 0 is selected, yet both rows must stay lime: the style may not paint its own selection
    // over owner-drawn items.
    list->SetItemIndex(0);
    Use(u"Carbon");
    int h = list->ItemHeight();
    EXPECT_EQ(Px(list, 80, h / 2), Rgb(clLime));
    EXPECT_EQ(Px(list, 80, h + h / 2), Rgb(clLime));
    // h*5 is below the two items, where the style's list box background shows.
    EXPECT_EQ(Px(list, 80, h * 5), Rgb(StyleColor(scListBox)));

    // An owner-drawn combo box: the field's item is the owner's, face and button the style's.
    auto* combo = Add<TLimeCombo>(200, 10, 160, 24);
    combo->SetStyle(csOwnerDrawFixed);
    combo->Items()->Add(u"a");
    combo->SetItemIndex(0);
    Pump();
    RECT cr{};
    GetClientRect(combo->Handle(), &cr);
    EXPECT_EQ(Px(combo, 20, cr.Bottom / 2), Rgb(clLime));
    // cr.Right - 2 - SM_CXVSCROLL + 2 reduces to cr.Right - SM_CXVSCROLL, the left column of the
    // drop-down button area. For example, a right edge of 156 with a 17-pixel metric gives x=139.
    EXPECT_EQ(Px(combo, cr.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) + 2, 4), Rgb(Recipe("combobox.button.normal").Fill1));
    EXPECT_EQ(Px(combo, 0, cr.Bottom / 2), Rgb(Recipe("combobox.border.normal").Border));
}

TEST_F(EditHooksTest, ComboBoxFaceButtonAndDroppedListFollowTheStyle) {
    auto* combo = Add<TComboBox>(10, 10, 180, 24);
    combo->SetStyle(csDropDownList);
    for (const char16_t* s : {u"HHHH", u"HHHH", u"HHHH", u"HHHH"}) combo->Items()->Add(s);
    combo->SetItemIndex(0);
    Pump();
    RECT cr{};
    GetClientRect(combo->Handle(), &cr);
    // bx is the button's left column, and by=4 is near its top. Both are computed once, since the
    // combo's size does not change during the loop.
    int bx = cr.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) + 2, by = 4;
    std::uint32_t classicButton = Px(combo, bx, by);

    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        Use(style);
        EXPECT_EQ(Px(combo, bx, by), Rgb(Recipe("combobox.button.normal").Fill1));
        EXPECT_EQ(Px(combo, 0, cr.Bottom / 2), Rgb(Recipe("combobox.border.normal").Border));
        // Six pixels left of the button is the field face, outside the item text drawn from x=3.
        EXPECT_EQ(Px(combo, bx - 6, cr.Bottom / 2), Rgb(StyleColor(scComboBox)));
        EXPECT_TRUE(Shows(combo, TRect(3, 3, 60, cr.Bottom - 3), FontColor(sfComboBoxItemNormal)));
        Driver.MoveTo(combo->Handle(), bx, by);
        Pump();
        EXPECT_EQ(Px(combo, bx, by), Rgb(Recipe("combobox.button.hot").Fill1));
        Driver.MoveTo(Form->Handle(), 400, 300);
        Pump();

        combo->SetDroppedDown(true);
        Pump();
        // The dropped list is its own window, so its pixels are read through its handle in its own
        // client coordinates.
        HWND list = combo->ListHandle();
        ASSERT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(Px(combo, bx, by), Rgb(Recipe("combobox.button.pressed").Fill1));
        RECT lr{};
        GetClientRect(list, &lr);
        int ih = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        // Item 0 is selected, so the first row shows the style's highlight and the second row the
        // plain combo colour. The right edge is sampled to stay clear of the text.
        EXPECT_EQ(Backend.Pixel(list, lr.Right - 4, ih / 2), Rgb(StyleServices()->GetSystemColor(clHighlight)));
        EXPECT_EQ(Backend.Pixel(list, lr.Right - 4, ih + ih / 2), Rgb(StyleColor(scComboBox)));
        // x=-1 is the list's frame, one pixel outside its client area.
        EXPECT_EQ(Backend.Pixel(list, -1, lr.Bottom / 2), Rgb(Recipe("edit.field.normal").Border));
        combo->SetDroppedDown(false);
        Pump();

        combo->SetEnabled(false);
        Pump();
        EXPECT_EQ(Px(combo, bx, by), Rgb(Recipe("combobox.button.disabled").Fill1));
        EXPECT_EQ(Px(combo, bx - 6, cr.Bottom / 2), Rgb(StyleColor(scComboBoxDisabled)));
        combo->SetEnabled(true);
        Pump();
    }
    // The last style in kStyles is still active here. Dropping seClient alone gives the button
    // back to the classic look, and switching to Windows must keep the same pixels.
    combo->SetStyleElements({seFont, seBorder});
    combo->Invalidate();
    Pump();
    EXPECT_EQ(Px(combo, bx, by), classicButton);
    Use(u"Windows");
    EXPECT_EQ(Px(combo, bx, by), classicButton);
}

TEST_F(EditHooksTest, ComboBoxEditPartTakesTheFieldColours) {
    auto* combo = Add<TComboBox>(10, 10, 180, 24);
    combo->Font()->SetSize(14);
    combo->SetText(u"HHHH");
    // No pump follows SetText here; Use pumps after the style switch, so the first reads see the
    // styled combo.
    Use(u"Iceberg Classico");
    // The pointer over the edit part is over the combo box: its button turns hot.
    RECT cr{};
    GetClientRect(combo->Handle(), &cr);
    int bx = cr.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) + 2;
    // The pointer is over the child edit window, yet the combo's button must turn hot, so hover in
    // the edit part counts for the combo.
    Driver.MoveTo(combo->Handle(), 20, cr.Bottom / 2);
    Pump();
    EXPECT_EQ(Px(combo, bx, 4), Rgb(Recipe("combobox.button.hot").Fill1));
    Driver.MoveTo(Form->Handle(), 400, 300);
    Pump();
    EXPECT_EQ(Px(combo, bx, 4), Rgb(Recipe("combobox.button.normal").Fill1));
    HWND edit = combo->EditHandle();
    ASSERT_TRUE(edit);
    RECT er{};
    GetClientRect(edit, &er);
    // er.Right - 3 is right of the four-letter text, on the edit part's background.
    EXPECT_EQ(Backend.Pixel(edit, er.Right - 3, er.Bottom / 2), Rgb(StyleColor(scComboBox)));
    bool text = false;
    // Scans the first 60 columns of every row for the style's item font colour, like Shows but on
    // a raw window handle rather than a control.
    for (int y = 0; y < er.Bottom && !text; ++y)
        for (int x = 0; x < 60 && !text; ++x) text = Backend.Pixel(edit, x, y) == Rgb(FontColor(sfComboBoxItemNormal));
    EXPECT_TRUE(text);
    // Focused, the edit part's text is selected in the style's highlight.
    combo->SetFocus();
    Pump();
    EXPECT_TRUE(Shows(combo, TRect(3, 3, 60, 20), StyleServices()->GetSystemColor(clHighlight)));

    // Windows made anew under the style (the combo box subclasses its edit part again) keep
    // working and styled.
    combo->SetStyle(csDropDownList);
    // Going through csDropDownList and back recreates the combo's windows, so EditHandle must be
    // fetched anew below.
    combo->SetStyle(csDropDown);
    Pump();
    edit = combo->EditHandle();
    ASSERT_TRUE(edit);
    combo->SetFocus();
    // Typed text arriving in Text proves that the newly created edit part still passes keystrokes
    // through after being styled again.
    Driver.TypeText(u"ab");
    Pump();
    EXPECT_EQ(combo->Text(), u"ab");
    GetClientRect(edit, &er);
    EXPECT_EQ(Backend.Pixel(edit, er.Right - 3, er.Bottom / 2), Rgb(StyleColor(scComboBox)));
}

TEST_F(EditHooksTest, ScrollBarControlPaintsArrowsTrackAndThumbInTheirStates) {
    for (TScrollBarKind kind : {sbVertical, sbHorizontal}) {
        SCOPED_TRACE(kind == sbVertical ? "vertical" : "horizontal");
        // Each orientation starts classic: the previous pass ends under the last style, and
        // classicTrack must be read without any style.
        Use(u"Windows");
        bool vert = kind == sbVertical;
        auto* sb = Add<TScrollBar>(10, 10, 18, 18);
        sb->SetKind(kind);
        // The final bounds follow the kind, 18 thick and 200 long, once the kind is set.
        sb->SetBounds(10, 10, vert ? 18 : 200, vert ? 200 : 18);
        // Position 0 puts the thumb at the start, next to the first arrow, which is where the
        // thumb sample point lies.
        sb->SetParams(0, 0, 100);
        Pump();
        // Points along the bar (A) and across it (B), in client coordinates.
        auto at = [&](int A, int B) { return vert ? TPoint(B, A) : TPoint(A, B); };
        auto px = [&](TPoint P) { return Px(sb, P.X, P.Y); };
        // Sample points: 150 is well into the track past the thumb, 22 is just past the first
        // arrow on the thumb, and (1,1) is inside the first arrow.
        TPoint track = at(150, 9), thumb = at(22, 9), arrow = at(1, 1);
        std::uint32_t classicTrack = px(track);
        for (const char16_t* style : kStyles) {
            SCOPED_TRACE(UTF8Encode(style));
            Use(style);
            EXPECT_EQ(px(track), Rgb(Recipe("scrollbar.track.normal").Fill1));
            EXPECT_EQ(px(thumb), Rgb(Recipe("scrollbar.thumb.normal").Fill1));
            EXPECT_EQ(px(arrow), Rgb(Recipe("scrollbar.arrow.normal").Fill1));
            Driver.MoveTo(sb->Handle(), thumb.X, thumb.Y);
            Pump();
            EXPECT_EQ(px(thumb), Rgb(Recipe("scrollbar.thumb.hot").Fill1));
            Driver.MoveTo(sb->Handle(), arrow.X, arrow.Y);
            // The arrow is pressed and held over the pump, so the pressed state is read before
            // release.
            Driver.Press();
            Pump();
            EXPECT_EQ(px(arrow), Rgb(Recipe("scrollbar.arrow.pressed").Fill1));
            Driver.Release();
            Driver.MoveTo(Form->Handle(), 400, 300);
            Pump();
            EXPECT_EQ(px(arrow), Rgb(Recipe("scrollbar.arrow.normal").Fill1));
            sb->SetEnabled(false);
            Pump();
            EXPECT_EQ(px(arrow), Rgb(Recipe("scrollbar.arrow.disabled").Fill1));
            // While disabled, the thumb's spot shows the track colour, so no thumb is drawn.
            EXPECT_EQ(px(thumb), Rgb(Recipe("scrollbar.track.normal").Fill1));
            sb->SetEnabled(true);
            Pump();
        }
        sb->SetStyleElements({seFont, seBorder});
        Pump();
        EXPECT_EQ(px(track), classicTrack);
        // Deleting the bar takes it off the form, so the next orientation's bar is the only one
        // there.
        delete sb;
    }
}

TEST_F(EditHooksTest, ScrollBoxBackgroundBorderAndScrollBars) {
    auto* box = Add<TScrollBox>(10, 10, 200, 150);
    auto* far = new TEdit(Form.get());
    far->SetParent(box);
    // y=400 lies far below the 150-high box, so the box needs a vertical scroll bar. The edit is
    // owned by the form but parented to the box.
    far->SetBounds(20, 400, 80, 24);
    Pump();
    ASSERT_FALSE(TScrollingStyleHook::WindowScrollBarRect(box->Handle(), SB_VERT).IsEmpty());
    RECT cr{};
    GetClientRect(box->Handle(), &cr);
    // Same column-centre and above-bottom-arrow points as for the memo, using the system scroll
    // bar width.
    int x = cr.Right + GetSystemMetrics(SM_CXVSCROLL) / 2, trackY = cr.Bottom - GetSystemMetrics(SM_CXVSCROLL) - 4;
    std::uint32_t classicFace = Px(box, 150, 10);
    EXPECT_EQ(classicFace, Rgb(clBtnFace));

    for (const char16_t* style : kStyles) {
        SCOPED_TRACE(UTF8Encode(style));
        Use(style);
        EXPECT_EQ(Px(box, 150, 10), Rgb(StyleColor(scPanel)));
        EXPECT_EQ(Px(box, kEdgeOuter, 40), Rgb(Recipe("edit.field.normal").Border));
        EXPECT_EQ(Px(box, x, trackY), Rgb(Recipe("scrollbar.track.normal").Fill1));
    }
    // Still under the last style: a colour of the box's own (clRed) shows instead of the style's
    // panel colour.
    box->SetColor(clRed);
    Pump();
    EXPECT_EQ(Px(box, 150, 10), Rgb(clRed));
    // The colour returns to the default before seClient is dropped, so the final check compares
    // against the classic face captured at the start.
    box->SetColor(clBtnFace);
    box->SetStyleElements({seFont, seBorder});
    box->Invalidate();
    Pump();
    EXPECT_EQ(Px(box, 150, 10), classicFace);
}

} // namespace
