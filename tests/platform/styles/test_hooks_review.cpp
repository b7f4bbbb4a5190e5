// The style hooks of every control family together: faults a user meets when switching styles,
// turning single style elements off, or moving the mouse over controls that change state.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdButtons.h"
#include "vcl/StdCtrls.h"
#include "vcl/StdEdits.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"
#include "win/Backend.h"
#include "win/CommCtrl.h"
#include "win/GdiInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::uint32_t Rgb(TColor c) { return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

int Distance(std::uint32_t A, std::uint32_t B) {
    int d = 0;
    for (int sh : {0, 8, 16}) d = std::max(d, std::abs(int(A >> sh & 0xFF) - int(B >> sh & 0xFF)));
    return d;
}

// A graphic control whose painting fails.
class TFailingPaint : public TGraphicControl {
    DECLARE_CLASS(TFailingPaint, TGraphicControl)
public:
    explicit TFailingPaint(TComponent* AOwner) : TGraphicControl(AOwner) {}

protected:
    void Paint() override { throw Exception(u"paint failed"); }
};
IMPLEMENT_CLASS(TFailingPaint)

struct HooksReviewTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    std::unique_ptr<TCustomForm> Form;

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
        Form.reset(TCustomForm::CreateNew(nullptr));
        Form->SetBounds(20, 20, 560, 420);
    }
    void TearDown() override {
        Form.reset();
        TStyleManager::ResetForTesting();
    }

    template <class T> T* Add(int X, int Y, int W, int H, const String& Caption = u"") {
        auto* c = new T(Form.get());
        c->SetAlign(alNone); // a header control would take the top edge
        c->SetParent(Form.get());
        c->SetBounds(X, Y, W, H);
        if (!Caption.empty()) c->SetCaption(Caption);
        return c;
    }
    // Shown once its controls are in place, as a streamed form is.
    void Show() {
        Form->Show();
        Driver.ProcessMessages();
    }
    void Style(const char16_t* Name) {
        TStyleManager::SetStyle(Name);
        Pump();
    }
    void Pump() {
        Form->Repaint();
        Driver.ProcessMessages();
    }
    // How many pixels of R in W are within 24 of Colour on every channel.
    int CountNear(HWND W, const TRect& R, TColor Colour) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += Distance(Backend.Pixel(W, x, y), Rgb(Colour)) <= 24;
        return n;
    }

    // One control of every family the hooks paint.
    std::vector<TControl*> AddEveryFamily() {
        std::vector<TControl*> all;
        all.push_back(Add<TButton>(8, 8, 90, 26, u"Button"));
        all.push_back(Add<TCheckBox>(8, 40, 100, 20, u"Check"));
        all.push_back(Add<TRadioButton>(8, 64, 100, 20, u"Radio"));
        all.push_back(Add<TGroupBox>(8, 90, 140, 60, u"Group"));
        auto* panel = Add<TPanel>(8, 156, 140, 40, u"Panel");
        panel->SetBorderStyle(bsSingle);
        all.push_back(panel);
        auto* text = Add<TStaticText>(8, 200, 100, 20, u"Static");
        text->SetBorderStyle(sbsSingle);
        all.push_back(text);
        auto* bar = Add<TProgressBar>(8, 226, 140, 18);
        bar->SetPosition(40);
        all.push_back(bar);
        auto* edit = Add<TEdit>(160, 8, 120, 22);
        edit->SetText(u"Edit");
        all.push_back(edit);
        auto* memo = Add<TMemo>(160, 36, 120, 60);
        memo->SetScrollBars(ssBoth);
        all.push_back(memo);
        auto* list = Add<TListBox>(160, 100, 120, 60);
        for (int i = 0; i < 10; ++i) list->Items()->Add(u"Item");
        all.push_back(list);
        auto* combo = Add<TComboBox>(160, 166, 120, 22);
        combo->Items()->Add(u"One");
        combo->SetItemIndex(0);
        all.push_back(combo);
        all.push_back(Add<TScrollBar>(160, 196, 120, 17));
        all.push_back(Add<TScrollBox>(160, 220, 120, 60));
        auto* pages = Add<TPageControl>(300, 8, 240, 150);
        for (const char16_t* caption : {u"One", u"Two"}) {
            auto* sheet = new TTabSheet(Form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
        }
        pages->SetActivePageIndex(0);
        all.push_back(pages);
        auto* header = Add<THeaderControl>(300, 170, 240, 22);
        header->Sections()->Add()->SetText(u"Section");
        all.push_back(header);
        return all;
    }
};

} // namespace

// Painting every control under every kind of style, with each style element off alone, hands
// back every pen, brush, font, region and device context it takes: the count of live handles
// stays put once the caches the hooks keep on purpose are filled.
TEST_F(HooksReviewTest, PaintingEveryFamilyLeaksNoGdiHandles) {
    std::vector<TControl*> all = AddEveryFamily();
    Show();
    const TStyleElements full{seFont, seClient, seBorder};
    const TStyleElements sets[] = {full, {seClient, seBorder}, {seFont, seBorder}, {seFont, seClient}};
    auto paintAll = [&] {
        for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
            Style(style);
            for (const TStyleElements& set : sets) {
                for (TControl* c : all) c->SetStyleElements(set);
                Pump();
            }
        }
    };
    paintAll();
    std::size_t before = gdi::LiveObjectCount();
    paintAll();
    paintAll();
    EXPECT_EQ(gdi::LiveObjectCount(), before);
}

// A disabled control whose style leaves the text colour to it (seFont off) shows grey text in
// every family, as the classic controls do; its own font colour is for the enabled state.
TEST_F(HooksReviewTest, DisabledTextIsGreyWithSeFontOffInEveryFamily) {
    auto* button = Add<TButton>(8, 8, 120, 30, u"MMMMMM");
    auto* pages = Add<TPageControl>(140, 8, 300, 120);
    for (const char16_t* caption : {u"MMMMMM", u"WWWWWW"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    pages->SetActivePageIndex(0);
    auto* header = Add<THeaderControl>(8, 150, 300, 24);
    header->Sections()->Add()->SetText(u"MMMMMM");
    header->Sections()->Items(0)->SetWidth(150);
    Show();
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        SCOPED_TRACE(UTF8Encode(style));
        Style(style);
        for (TWinControl* c : std::initializer_list<TWinControl*>{button, pages, header}) {
            SCOPED_TRACE(UTF8Encode(c->ClassName()));
            c->SetStyleElements({seClient, seBorder});
            c->Font()->SetColor(clRed);
            c->SetEnabled(false);
            Pump();
            RECT cr{};
            GetClientRect(c->Handle(), &cr);
            EXPECT_EQ(CountNear(c->Handle(), TRect(cr), clRed), 0);
            EXPECT_GT(CountNear(c->Handle(), TRect(cr), TColor(ColorToRGB(clGrayText))), 5);
        }
    }
}

// What a switch of style or of one style element shows must be what a full repaint shows: no
// control keeps pixels of the look before, client area or frame.
TEST_F(HooksReviewTest, SwitchesLeaveNoStalePixels) {
    std::vector<TControl*> all = AddEveryFamily();
    Show();
    static_cast<TWinControl*>(all.front())->SetFocus();
    RECT cr{};
    GetClientRect(Form->Handle(), &cr);
    auto snapshot = [&] {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < cr.Bottom; ++y)
            for (int x = 0; x < cr.Right; ++x) v.push_back(Backend.Pixel(Form->Handle(), x, y));
        return v;
    };
    auto expectFresh = [&](const char* Step) {
        SCOPED_TRACE(Step);
        Pump();
        std::vector<std::uint32_t> shown = snapshot();
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Driver.ProcessMessages();
        std::vector<std::uint32_t> fresh = snapshot();
        int stale = 0, firstX = -1, firstY = -1;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != fresh[i] && stale++ == 0) {
                firstX = int(i % std::size_t(cr.Right));
                firstY = int(i / std::size_t(cr.Right));
            }
        EXPECT_EQ(stale, 0) << "first at " << firstX << "," << firstY;
    };
    auto setAll = [&](TStyleElements Set) {
        for (TControl* c : all) c->SetStyleElements(Set);
    };
    TStyleManager::SetStyle(u"Carbon");
    expectFresh("Carbon");
    setAll({seClient, seBorder});
    expectFresh("seFont off");
    setAll({seFont, seBorder});
    expectFresh("seClient off");
    setAll({seFont, seClient});
    expectFresh("seBorder off");
    setAll({seFont, seClient, seBorder});
    expectFresh("all on again");
    TStyleManager::SetStyle(u"Iceberg Classico");
    expectFresh("Iceberg Classico");
    TStyleManager::SetStyle(u"Windows");
    expectFresh("Windows");
}

// A control disabled under the mouse and enabled again once the mouse has gone shows no hot
// part, in every family that tracks one.
TEST_F(HooksReviewTest, HotStateEndsWhenDisabledUnderTheMouse) {
    auto* button = Add<TButton>(8, 8, 120, 30, u"Button");
    auto* pages = Add<TPageControl>(140, 8, 300, 120);
    for (const char16_t* caption : {u"One", u"Two"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    pages->SetActivePageIndex(0);
    auto* header = Add<THeaderControl>(8, 150, 300, 24);
    header->Sections()->Add()->SetText(u"Section");
    header->Sections()->Items(0)->SetWidth(150);
    auto* bar = Add<TScrollBar>(8, 190, 200, 17);
    auto* edit = Add<TEdit>(8, 220, 120, 22);
    auto* combo = Add<TComboBox>(140, 220, 120, 22);
    Show();
    Style(u"Carbon");
    RECT tab{};
    SendMessage(pages->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    struct TCase {
        TWinControl* Control;
        TPoint At;
    } cases[] = {{button, {60, 15}}, {pages, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2}}, {header, {40, 12}},
        {bar, {8, 8}}, {edit, {30, 10}}, {combo, {30, 10}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.Control->ClassName()));
        // The same cycle away from the mouse gives what the control shows at rest: a control
        // disabled with the focus does not get it back.
        c.Control->SetEnabled(false);
        Pump();
        c.Control->SetEnabled(true);
        Pump();
        // The control's whole window, frame included, as the form shows it.
        TRect wr = c.Control->BoundsRect();
        auto shown = [&] {
            std::vector<std::uint32_t> v;
            for (int y = wr.Top; y < wr.Bottom; ++y)
                for (int x = wr.Left; x < wr.Right; ++x) v.push_back(Backend.Pixel(Form->Handle(), x, y));
            return v;
        };
        std::vector<std::uint32_t> rest = shown();
        Driver.MoveTo(c.Control->Handle(), c.At.X, c.At.Y);
        Pump();
        EXPECT_NE(shown(), rest); // hot
        c.Control->SetEnabled(false);
        Driver.MoveTo(Form->Handle(), 500, 380);
        Pump();
        c.Control->SetEnabled(true);
        Pump();
        std::vector<std::uint32_t> after = shown();
        EXPECT_EQ(std::mismatch(after.begin(), after.end(), rest.begin()).first - after.begin(), std::ptrdiff_t(after.size()));
    }
}

// Printing a control into a caller's DC leaves the DC as it came: the font, brush and pen the
// caller had selected are still selected afterwards, whatever the style elements.
TEST_F(HooksReviewTest, PrintingIntoADcLeavesItsObjectsSelected) {
    std::vector<TControl*> all = AddEveryFamily();
    Show();
    Style(u"Carbon");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HGDIOBJ oldFont = SelectObject(dc, font), oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    const TStyleElements sets[] = {{seFont, seClient, seBorder}, {seClient, seBorder}, {seFont, seBorder}, {seFont, seClient}};
    for (const TStyleElements& set : sets) {
        for (TControl* c : all) {
            auto* w = static_cast<TWinControl*>(c);
            SCOPED_TRACE(UTF8Encode(w->ClassName()));
            w->SetStyleElements(set);
            SendMessage(w->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), HGDIOBJ(font));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), HGDIOBJ(brush));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), HGDIOBJ(pen));
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(brush);
    DeleteObject(pen);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// The mouse going from a tab straight into the page below it leaves no tab hot.
TEST_F(HooksReviewTest, TabHotStateEndsWhenTheMouseEntersThePage) {
    auto* pages = Add<TPageControl>(8, 8, 300, 160);
    for (const char16_t* caption : {u"One", u"Two"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    pages->SetActivePageIndex(0);
    Show();
    Style(u"Carbon");
    RECT tab{};
    SendMessage(pages->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    TPoint probe(tab.Left + 4, tab.Bottom - 3);
    std::uint32_t rest = Backend.Pixel(pages->Handle(), probe.X, probe.Y);
    Driver.MoveTo(pages->Handle(), (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
    Pump();
    ASSERT_NE(Backend.Pixel(pages->Handle(), probe.X, probe.Y), rest);
    Driver.MoveTo(pages->Pages(0)->Handle(), 60, 60);
    Pump();
    EXPECT_EQ(Backend.Pixel(pages->Handle(), probe.X, probe.Y), rest);
}

// Every element of every family stays inside the rectangle it is given, however small a control
// makes it: nothing lands on the neighbours.
TEST_F(HooksReviewTest, ElementsPaintOnlyInsideTheirRectangle) {
    constexpr int kSide = 48, kAt = 20;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp && bits);
    HGDIOBJ old = SelectObject(dc, bmp);
    auto* px = static_cast<std::uint32_t*>(bits);
    const std::uint32_t kMark = 0x00123456;
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        TStyleManager::SetStyle(style);
        TCustomStyleServices* s = StyleServices();
        for (int e = teButton; e <= teToggleSwitch; ++e)
            for (int ord = 1; ord < ElementMemberCount(TThemedElement(e)); ++ord)
                for (TSize size : {TSize{1, 1}, TSize{3, 3}, TSize{6, 5}, TSize{13, 9}}) {
                    std::fill(px, px + kSide * kSide, kMark);
                    TThemedElementDetails d = ElementDetailsOfOrdinal(TThemedElement(e), ord);
                    TRect r(kAt, kAt, kAt + size.cx, kAt + size.cy);
                    s->DrawElement(dc, d, r);
                    GdiFlush();
                    int outside = 0;
                    for (int y = 0; y < kSide; ++y)
                        for (int x = 0; x < kSide; ++x)
                            outside += !r.Contains(TPoint(x, y)) && (px[y * kSide + x] & 0xFFFFFF) != kMark;
                    EXPECT_EQ(outside, 0) << UTF8Encode(style) << " element " << e << " part " << d.Part << " state "
                                          << d.State << " in " << size.cx << "x" << size.cy;
                }
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// Printed into a caller's DC, a control too small for its parts still paints only its own
// client area: the caller's pixels around it stay.
TEST_F(HooksReviewTest, PrintedControlsStayInsideTheirClientArea) {
    std::vector<TControl*> all = AddEveryFamily();
    for (TControl* c : all) c->SetBounds(c->Left(), c->Top(), 9, 7);
    Show();
    constexpr int kSide = 48, kAt = 20;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp && bits);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetViewportOrgEx(dc, kAt, kAt, nullptr);
    auto* px = static_cast<std::uint32_t*>(bits);
    const std::uint32_t kMark = 0x00123456;
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        Style(style);
        for (TControl* c : all) {
            auto* w = static_cast<TWinControl*>(c);
            // The list classes print themselves, the style only lending colours.
            if (dynamic_cast<TCustomListBox*>(w) || dynamic_cast<TCustomComboBox*>(w)) continue;
            RECT cr{};
            GetClientRect(w->Handle(), &cr);
            std::fill(px, px + kSide * kSide, kMark);
            SendMessage(w->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            GdiFlush();
            TRect inside(kAt, kAt, kAt + cr.Right, kAt + cr.Bottom);
            int outside = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) outside += !inside.Contains(TPoint(x, y)) && (px[y * kSide + x] & 0xFFFFFF) != kMark;
            EXPECT_EQ(outside, 0) << UTF8Encode(style) << " " << UTF8Encode(w->ClassName());
        }
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// A form that keeps its own frame and background (no style elements of its own) still holds
// styled controls: they take each new style at once too.
TEST_F(HooksReviewTest, ControlsOfAnUnstyledFormFollowTheStyle) {
    Form->SetStyleElements({});
    auto* button = Add<TButton>(8, 8, 120, 30, u"Button");
    auto* edit = Add<TEdit>(8, 50, 120, 22);
    Show();
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico", u"Windows"}) {
        SCOPED_TRACE(UTF8Encode(style));
        TStyleManager::SetStyle(style);
        Driver.ProcessMessages();
        for (TWinControl* c : std::initializer_list<TWinControl*>{button, edit}) {
            TRect r = c->BoundsRect();
            std::vector<std::uint32_t> shown, fresh;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) shown.push_back(Backend.Pixel(Form->Handle(), x, y));
            RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
            Driver.ProcessMessages();
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) fresh.push_back(Backend.Pixel(Form->Handle(), x, y));
            EXPECT_EQ(shown, fresh) << UTF8Encode(c->ClassName());
        }
    }
}

// A paint that fails while the style lends a window class its colours gives the system colours
// back: the next window painted, any program's, sees the system's own.
TEST_F(HooksReviewTest, LentSystemColoursComeBackWhenAPaintFails) {
    auto* box = Add<TScrollBox>(8, 8, 200, 120);
    auto* failing = new TFailingPaint(Form.get());
    failing->SetParent(box);
    failing->SetBounds(4, 4, 40, 40);
    Show();
    TStyleManager::SetStyle(u"Carbon");
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    try {
        Driver.ProcessMessages();
        box->Repaint();
        Driver.ProcessMessages();
    } catch (const Exception&) {
    }
    EXPECT_EQ(SysColorOverride(), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
}

// An edit whose colour keeps changing (a colour picker's preview) does not pile up a brush for
// every colour it has shown.
TEST_F(HooksReviewTest, ChangingFieldColoursKeepTheBrushCountBounded) {
    auto* edit = Add<TEdit>(8, 8, 120, 22);
    edit->SetText(u"Preview");
    Show();
    Style(u"Carbon");
    auto paintIn = [&](int From, int Count) {
        for (int i = From; i < From + Count; ++i) {
            edit->SetColor(TColor(RGB(i & 0xFF, (i >> 8) & 0xFF, 77)));
            Pump();
        }
    };
    paintIn(0, 100);
    std::size_t before = gdi::LiveObjectCount();
    paintIn(100, 300);
    EXPECT_LE(gdi::LiveObjectCount(), before);
}

// Moving the focus from control to control shows at once what a full repaint shows: no control
// keeps its focused look after the focus left, nor misses it when the focus came.
TEST_F(HooksReviewTest, FocusChangesLeaveNoStalePixels) {
    std::vector<TControl*> all = AddEveryFamily();
    auto* combo = new TComboBox(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(300, 200, 120, 22);
    combo->SetStyle(csDropDown);
    all.push_back(combo);
    Show();
    Style(u"Carbon");
    RECT cr{};
    GetClientRect(Form->Handle(), &cr);
    auto snapshot = [&] {
        std::vector<std::uint32_t> v;
        for (int y = 0; y < cr.Bottom; ++y)
            for (int x = 0; x < cr.Right; ++x) v.push_back(Backend.Pixel(Form->Handle(), x, y));
        return v;
    };
    for (TControl* c : all) {
        auto* w = static_cast<TWinControl*>(c);
        if (!w->CanFocus() || dynamic_cast<TScrollBox*>(w) || dynamic_cast<TGroupBox*>(w) || dynamic_cast<TPanel*>(w)) continue;
        w->SetFocus();
        Driver.ProcessMessages();
        std::vector<std::uint32_t> shown = snapshot();
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Driver.ProcessMessages();
        std::vector<std::uint32_t> fresh = snapshot();
        std::size_t stale = 0, first = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != fresh[i] && stale++ == 0) first = i;
        EXPECT_EQ(stale, 0u) << UTF8Encode(w->ClassName()) << " first at " << first % std::size_t(cr.Right) << ","
                             << first / std::size_t(cr.Right);
    }
}

// A control that stays on screen through a round of styles (its form keeps its own look, so its
// window is not made anew) starts each style afresh: the mouse that left it meanwhile leaves
// it not hot.
TEST_F(HooksReviewTest, HotStateDoesNotSurviveARoundOfStyles) {
    Form->SetStyleElements({});
    auto* button = Add<TButton>(8, 8, 120, 30, u"Button");
    Show();
    Style(u"Carbon");
    TRect r = button->BoundsRect();
    auto shown = [&] {
        std::vector<std::uint32_t> v;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) v.push_back(Backend.Pixel(Form->Handle(), x, y));
        return v;
    };
    std::vector<std::uint32_t> rest = shown();
    Driver.MoveTo(button->Handle(), 60, 15);
    Pump();
    ASSERT_NE(shown(), rest);
    Style(u"Windows");
    Driver.MoveTo(Form->Handle(), 400, 300);
    Pump();
    Style(u"Carbon");
    EXPECT_EQ(shown(), rest);
}
