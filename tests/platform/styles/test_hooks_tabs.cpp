// Page controls, tab sheets and header controls under a custom style: what reaches the screen.
#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"
#include "win/Backend.h"
#include "win/CommCtrl.h"
#include "win/UxTheme.h"
#include "win/WinMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::uint32_t Rgb(TColor c) { return std::uint32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

// A screen pixel lies on a recipe's fill: its colour, or between the stops of its gradient.
::testing::AssertionResult OnFill(std::uint32_t Pixel, const std::string& Key) {
    const TRecipe& r = StyleServices()->Data().Recipe(Key);
    std::uint32_t a = Rgb(r.Fill1), b = Rgb(r.Fill == fkSolid ? r.Fill1 : r.Fill2);
    for (int sh : {0, 8, 16}) {
        int p = int(Pixel >> sh) & 0xFF, x = int(a >> sh) & 0xFF, y = int(b >> sh) & 0xFF;
        if (p < std::min(x, y) - 2 || p > std::max(x, y) + 2)
            return ::testing::AssertionFailure() << std::hex << Pixel << " is not on " << Key << " (" << a << ".." << b << ")";
    }
    return ::testing::AssertionSuccess();
}

// How many pixels of a rectangle are close to a colour: text is smoothed, so its strokes blend
// into the background at their edges.
int CountNear(THeadlessBackend& B, HWND W, const TRect& R, TColor C) {
    std::uint32_t c = Rgb(C);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x) {
            std::uint32_t p = B.Pixel(W, x, y);
            int d = 0;
            for (int sh : {0, 8, 16}) d = std::max(d, std::abs(int(p >> sh & 0xFF) - int(c >> sh & 0xFF)));
            n += d <= 24;
        }
    return n;
}

// Two solid images, red and blue.
TImageList* MakeImages(TComponent* Owner, int W = 16, int H = 16) {
    auto* il = new TImageList(Owner, W, H);
    for (TColor c : {clRed, clBlue}) {
        TBitmap b;
        b.SetSize(W, H);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(0, 0, W, H));
        il->Add(&b, nullptr);
    }
    return il;
}

struct TabHooksTest : ::testing::Test {
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    std::unique_ptr<TCustomForm> Form;
    TPageControl* Pages = nullptr;

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
        Form.reset(TCustomForm::CreateNew(nullptr));
        Form->SetBounds(40, 40, 360, 240);
    }
    void TearDown() override {
        Form.reset();
        TStyleManager::ResetForTesting();
    }

    void MakePages(int Count, int Width = 300) {
        Pages = new TPageControl(Form.get());
        Pages->SetParent(Form.get());
        Pages->SetBounds(10, 10, Width, 150);
        for (int i = 0; i < Count; ++i) {
            auto* sheet = new TTabSheet(Form.get());
            sheet->SetPageControl(Pages);
            sheet->SetCaption(u"Page " + String(1, Char(u'1' + i)));
        }
        Pages->SetActivePageIndex(0);
    }
    void Show() {
        Form->Show();
        Driver.ProcessMessages();
    }
    void SetStyle(const String& Name) {
        TStyleManager::SetStyle(Name);
        Driver.ProcessMessages();
    }
    TRect TabRect(int i) {
        RECT r{};
        SendMessage(Pages->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::uint32_t PagesPixel(int X, int Y) { return Backend.Pixel(Pages->Handle(), X, Y); }
};

} // namespace

// Each part of the page control takes the colours of the style, dark and light alike; the
// system style still draws the classic way.
TEST_F(TabHooksTest, PageControlAndSheetPaintInTheStyle) {
    MakePages(3);
    Show();
    TTabSheet* sheet = Pages->Pages(0);
    std::uint32_t classicSheet = Backend.Pixel(sheet->Handle(), 50, 50);
    EXPECT_EQ(classicSheet, Rgb(TColor(GetSysColor(COLOR_BTNFACE))));
    std::uint32_t classicTab = PagesPixel(TabRect(1).Left + 4, TabRect(1).Bottom - 3);

    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        SCOPED_TRACE(UTF8Encode(style));
        SetStyle(style);
        TCustomStyleServices* s = StyleServices();
        // The sheet's empty area shows the style's face colour.
        EXPECT_EQ(Backend.Pixel(sheet->Handle(), 50, 50), Rgb(s->GetStyleColor(scPanel)));
        // The selected tab, an unselected one, the pane's edge.
        TRect sel = TabRect(0), other = TabRect(1);
        EXPECT_TRUE(OnFill(PagesPixel(sel.Left + 3, sel.Top + 4), "tab.item.selected"));
        EXPECT_TRUE(OnFill(PagesPixel(other.Left + 4, other.Bottom - 3), "tab.item.normal"));
        RECT cr{};
        GetClientRect(Pages->Handle(), &cr);
        EXPECT_EQ(PagesPixel(cr.Right - 1, cr.Bottom - 1), Rgb(s->Data().Recipe("tab.pane.normal").Border));
        // Tab captions in the style's text colours for the active and the other tabs.
        EXPECT_GT(CountNear(Backend, Pages->Handle(), sel, s->GetStyleFontColor(sfTabTextActiveNormal)), 5);
        EXPECT_GT(CountNear(Backend, Pages->Handle(), other, s->GetStyleFontColor(sfTabTextInactiveNormal)), 5);
        // Right of the last tab the form shows through.
        EXPECT_EQ(PagesPixel(cr.Right - 10, 5), Rgb(s->GetStyleColor(scWindow)));
    }

    SetStyle(u"Windows");
    EXPECT_EQ(Backend.Pixel(Pages->Pages(0)->Handle(), 50, 50), classicSheet);
    EXPECT_EQ(PagesPixel(TabRect(1).Left + 4, TabRect(1).Bottom - 3), classicTab);
}

// The colour contract of a sheet, and StyleElements switching the style off part by part.
TEST_F(TabHooksTest, SheetColourAndStyleElements) {
    MakePages(2);
    Show();
    SetStyle(u"Carbon");
    TTabSheet* sheet = Pages->Pages(0);
    sheet->SetColor(TColor(0x2040C0));
    sheet->Invalidate();
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(sheet->Handle(), 40, 40), Rgb(TColor(0x2040C0)));

    sheet->SetColor(clBtnFace);
    sheet->SetStyleElements({seFont, seBorder});
    sheet->Invalidate();
    Driver.ProcessMessages();
    EXPECT_EQ(Backend.Pixel(sheet->Handle(), 40, 40), Rgb(TColor(GetSysColor(COLOR_BTNFACE))));

    // Without seClient the page control draws its classic tabs.
    Pages->SetStyleElements({seFont, seBorder});
    Pages->Invalidate();
    Driver.ProcessMessages();
    TRect other = TabRect(1);
    EXPECT_EQ(PagesPixel(other.Left + 4, other.Bottom - 3), Rgb(TColor(GetSysColor(COLOR_BTNFACE))));
}

// The tab under the mouse shows hot and goes back when the mouse leaves; a disabled control
// shows every tab disabled.
TEST_F(TabHooksTest, HotAndDisabledTabs) {
    MakePages(3);
    Show();
    SetStyle(u"Iceberg Classico");
    TRect other = TabRect(2);
    TPoint probe(other.Left + 4, other.Bottom - 3);
    EXPECT_TRUE(OnFill(PagesPixel(probe.X, probe.Y), "tab.item.normal"));
    Driver.MoveTo(Pages->Handle(), other.Left + other.Width() / 2, other.Top + 8);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(probe.X, probe.Y), "tab.item.hot"));
    Driver.MoveTo(Form->Handle(), 340, 200);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(probe.X, probe.Y), "tab.item.normal"));

    Pages->SetEnabled(false);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(probe.X, probe.Y), "tab.item.disabled"));
    EXPECT_GT(CountNear(Backend, Pages->Handle(), other, StyleServices()->GetStyleFontColor(sfTabTextInactiveDisabled)), 5);
}

// Tabs that do not fit scroll with two arrows in the style; each arrow is disabled at its end
// of the row.
TEST_F(TabHooksTest, OverflowArrowsInTheStyle) {
    MakePages(8, 200);
    Show();
    SetStyle(u"Carbon");
    RECT cr{};
    GetClientRect(Pages->Handle(), &cr);
    TPoint left(cr.Right - 16 - 3, 4), right(cr.Right - 3, 4); // inside each arrow, off the glyph
    EXPECT_TRUE(OnFill(PagesPixel(left.X, 9), "spin.button.disabled"));
    EXPECT_TRUE(OnFill(PagesPixel(right.X - 2, 9), "spin.button.normal"));
    // Scrolling right: now both ways are open.
    Driver.Click(Pages->Handle(), cr.Right - 8, 10);
    Driver.MoveTo(Form->Handle(), 340, 200);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(left.X, 9), "spin.button.normal"));
    // No tab paints under the arrows.
    EXPECT_EQ(PagesPixel(cr.Right - 2 * 16 - 1, 12), Rgb(StyleServices()->GetStyleColor(scWindow)));
}

// Tabs keep their images, wrap into rows and take the button looks under the style.
TEST_F(TabHooksTest, ImagesRowsAndButtonLooks) {
    MakePages(6, 160);
    Pages->SetMultiLine(true);
    Pages->SetImages(MakeImages(Form.get()));
    Pages->Pages(1)->SetImageIndex(0);
    Show();
    SetStyle(u"Iceberg Classico");
    ASSERT_GT(SendMessage(Pages->Handle(), TCM_GETROWCOUNT, 0, 0), 1);
    EXPECT_GT(CountNear(Backend, Pages->Handle(), TabRect(1), clRed), 100);
    // Every row is styled, the one away from the pane too.
    int far = -1;
    for (int i = 0; i < 6; ++i)
        if (TabRect(i).Top < TabRect(0).Top) far = i;
    ASSERT_GE(far, 0);
    EXPECT_TRUE(OnFill(PagesPixel(TabRect(far).Left + 3, TabRect(far).Bottom - 3), "tab.item.normal"));
    EXPECT_TRUE(OnFill(PagesPixel(TabRect(0).Left + 3, TabRect(0).Top + 4), "tab.item.selected"));

    Pages->SetMultiLine(false);
    Pages->SetStyle(tsButtons);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(TabRect(0).Left + 3, TabRect(0).Bottom - 4), "button.push.pressed"));
    EXPECT_TRUE(OnFill(PagesPixel(TabRect(1).Right - 3, TabRect(1).Bottom - 4), "button.push.normal"));
    Pages->SetStyle(tsFlatButtons);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(PagesPixel(TabRect(0).Left + 3, TabRect(0).Bottom - 4), "toolbar.button.checked"));
    // Buttons stand on no pane: below them the sheet begins.
    EXPECT_EQ(Backend.Pixel(Pages->Pages(0)->Handle(), 2, 2), Rgb(StyleServices()->GetStyleColor(scPanel)));
}

// ---------------------------------------------------------------------------------------------
// Header controls

namespace {

struct HeaderHooksTest : TabHooksTest {
    THeaderControl* Header = nullptr;
    int OwnerDraws = 0;
    void MakeHeader() {
        Header = new THeaderControl(Form.get());
        Header->SetParent(Form.get());
        Header->SetBounds(10, 10, 300, 24);
        for (const char16_t* t : {u"Name", u"Size", u"Owner"}) {
            THeaderSection* sec = Header->Sections()->Add();
            sec->SetText(t);
            sec->SetWidth(70);
        }
        Header->Sections()->Items(2)->SetStyle(hsOwnerDraw);
        Header->OnDrawSection = TDrawSectionEvent([this](THeaderControl* HC, THeaderSection*, const TRect& R, bool) {
            ++OwnerDraws;
            HC->Canvas()->Brush()->SetColor(TColor(0x00FF00));
            HC->Canvas()->FillRect(TRect(R.Left + 2, R.Top + 2, R.Left + 10, R.Bottom - 2));
        });
    }
    std::uint32_t HeaderPixel(int X, int Y) { return Backend.Pixel(Header->Handle(), X, Y); }
};

} // namespace

TEST_F(HeaderHooksTest, SectionsHotPressedAndTheRestInTheStyle) {
    MakeHeader();
    Show();
    std::uint32_t classic = HeaderPixel(100, 12);
    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        SCOPED_TRACE(UTF8Encode(style));
        SetStyle(style);
        TCustomStyleServices* s = StyleServices();
        EXPECT_TRUE(OnFill(HeaderPixel(100, 12), "header.item.normal"));
        EXPECT_TRUE(OnFill(HeaderPixel(280, 12), "header.item.normal")); // after the last section
        EXPECT_GT(CountNear(Backend, Header->Handle(), TRect(0, 0, 70, 24), s->GetStyleFontColor(sfHeaderSectionTextNormal)), 5);
        // The owner still draws its section, over the style's background.
        EXPECT_EQ(HeaderPixel(145, 12), 0x00FF00u);
        EXPECT_TRUE(OnFill(HeaderPixel(200, 12), "header.item.normal"));
    }

    Driver.MoveTo(Header->Handle(), 100, 12);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(HeaderPixel(120, 12), "header.item.hot"));
    EXPECT_TRUE(OnFill(HeaderPixel(60, 12), "header.item.normal"));
    Driver.Press();
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(HeaderPixel(120, 12), "header.item.pressed"));
    // Dragged off the section it shows raised again; released elsewhere nothing stays pressed.
    Driver.MoveTo(Header->Handle(), 100, 60);
    Driver.ProcessMessages();
    EXPECT_FALSE(OnFill(HeaderPixel(120, 12), "header.item.pressed"));
    Driver.Release();
    Driver.MoveTo(Form->Handle(), 340, 200);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(HeaderPixel(120, 12), "header.item.normal"));

    Header->SetStyleElements({seFont, seBorder});
    Header->Invalidate();
    Driver.ProcessMessages();
    EXPECT_EQ(HeaderPixel(100, 12), classic);
}

// ---------------------------------------------------------------------------------------------
// Popup menus

namespace {

// The menu's tracking loop runs inside Popup: a timer looks at the open menu, then closes it.
std::function<void(HWND)> gLookAtMenu;

std::function<void(HWND)> gLookAtWindowMenu;

void LookAtMenu(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    if (HWND w = TPopupMenu::ActivePopupWindow(); w && gLookAtMenu) gLookAtMenu(w);
    if (HWND w = FindWindow(u"#32768", nullptr); w && gLookAtWindowMenu) {
        UpdateWindow(w);
        gLookAtWindowMenu(w);
    }
    WinInputKey(VK_ESCAPE, true);
    WinInputKey(VK_ESCAPE, false);
}

TMenuItem* NewItem(TComponent* Owner, const String& Caption) {
    auto* i = new TMenuItem(Owner);
    i->SetCaption(Caption);
    return i;
}

} // namespace

// Background, hot item, separator, check mark, disabled text and sub-menu arrow of a popup menu
// in the style; the system style keeps the classic menu.
TEST_F(TabHooksTest, PopupMenuPaintsInTheStyle) {
    Show();
    auto* menu = new TPopupMenu(Form.get());
    TMenuItem* open = NewItem(Form.get(), u"&Open");
    open->SetChecked(true);
    TMenuItem* off = NewItem(Form.get(), u"&Disabled");
    off->SetEnabled(false);
    TMenuItem* more = NewItem(Form.get(), u"&More");
    more->Add(NewItem(Form.get(), u"Inner"));
    for (TMenuItem* i : {open, NewItem(Form.get(), u"-"), off, more}) menu->Items()->Add(i);
    menu->OnPopup = TNotifyEvent([](TObject*) {
        WinInputMouseMove(160, 112); // over Open: it becomes the hot item
        SetTimer(nullptr, 0, 10, &LookAtMenu);
    });
    int looks = 0;

    gLookAtMenu = [&](HWND w) {
        ++looks;
        RECT cr{};
        GetClientRect(w, &cr);
        EXPECT_EQ(Backend.Pixel(w, cr.Right - 4, 40), Rgb(TColor(GetSysColor(COLOR_MENU))));
    };
    menu->Popup(100, 100);

    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        SCOPED_TRACE(UTF8Encode(style));
        SetStyle(style);
        gLookAtMenu = [&](HWND w) {
            ++looks;
            TCustomStyleServices* s = StyleServices();
            const TStyleData& d = s->Data();
            // The rows of Open, the separator, Disabled and More, as the menu laid them out.
            HMENU m = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));
            TRect row[4];
            for (int i = 0; i < 4; ++i) {
                RECT r{};
                ASSERT_TRUE(GetMenuItemRect(w, m, UINT(i), &r));
                MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
                row[i] = TRect(r);
            }
            int right = row[0].Right;
            EXPECT_TRUE(OnFill(Backend.Pixel(w, right - 2, row[2].Top + 10), "menu.popup.normal"));
            // The frame: the style's border at the window's edge, the menu's fill inside it.
            RECT wr{};
            GetWindowRect(w, &wr);
            POINT o{0, 0};
            ClientToScreen(w, &o);
            EXPECT_EQ(Backend.Pixel(w, wr.Left - o.X, 40), Rgb(d.Recipe("menu.popup.normal").Border));
            if (o.X - wr.Left > 1) {
                EXPECT_TRUE(OnFill(Backend.Pixel(w, -1, 40), "menu.popup.normal"));
            }
            EXPECT_TRUE(OnFill(Backend.Pixel(w, right - 6, row[0].Top + 10), "menu.item.hot"));
            const TRect& open = row[0], &line = row[1], &off = row[2], &more = row[3];
            EXPECT_GT(CountNear(Backend, w, TRect(open.Left + 20, open.Top, right - 8, open.Bottom), s->GetStyleFontColor(sfPopupMenuItemTextHot)), 5);
            EXPECT_GT(CountNear(Backend, w, TRect(off.Left + 20, off.Top, right - 8, off.Bottom), s->GetStyleFontColor(sfPopupMenuItemTextDisabled)), 5);
            EXPECT_EQ(Backend.Pixel(w, line.Left + 18, line.Top + line.Height() / 2), Rgb(d.Recipe("panel.bevel.normal").Border));
            EXPECT_GT(CountNear(Backend, w, TRect(open.Left + 2, open.Top + 2, open.Left + 18, open.Bottom - 2), d.Recipe("button.check.normal").Glyph), 3);
            EXPECT_GT(CountNear(Backend, w, TRect(right - 14, more.Top + 2, right - 2, more.Bottom - 2), d.Recipe("menu.item.normal").Text), 3);
        };
        menu->Popup(100, 100);
    }
    EXPECT_EQ(looks, 3);
    gLookAtMenu = nullptr;
}

// The window manager's menus (an edit's context menu) take the same style; under the system
// style they keep their classic look.
TEST_F(TabHooksTest, WindowManagerMenusPaintInTheStyle) {
    Show();
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, u"&Undo\tCtrl+Z");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 2, u"&Paste");
    AppendMenu(menu, MF_STRING | MF_CHECKED, 3, u"&Wrap");
    int looks = 0;
    auto track = [&] {
        SetTimer(nullptr, 0, 10, &LookAtMenu);
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, Form->Handle(), nullptr);
        Driver.ProcessMessages();
    };
    auto itemRect = [](HWND w, HMENU m, int i) {
        RECT r{};
        GetMenuItemRect(w, m, UINT(i), &r);
        MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
        return TRect(r);
    };
    gLookAtMenu = nullptr; // the window manager's menu is not the library's popup window
    std::function<void(HWND)> look;
    // The timer finds the open menu window itself: the one top-level window of class "#32768".
    gLookAtWindowMenu = [&](HWND w) { look(w); };

    look = [&](HWND w) {
        ++looks;
        TRect paste = itemRect(w, menu, 2);
        EXPECT_EQ(Backend.Pixel(w, paste.Right - 3, paste.Top + 10), Rgb(TColor(GetSysColor(COLOR_MENU))));
    };
    track();

    for (const char16_t* style : {u"Carbon", u"Iceberg Classico"}) {
        SCOPED_TRACE(UTF8Encode(style));
        SetStyle(style);
        look = [&](HWND w) {
            ++looks;
            TCustomStyleServices* s = StyleServices();
            const TStyleData& d = s->Data();
            TRect undo = itemRect(w, menu, 0), line = itemRect(w, menu, 1), paste = itemRect(w, menu, 2), wrap = itemRect(w, menu, 3);
            EXPECT_TRUE(OnFill(Backend.Pixel(w, paste.Right - 3, paste.Top + 10), "menu.popup.normal"));
            EXPECT_EQ(Backend.Pixel(w, line.Left + 20, line.Top + line.Height() / 2), Rgb(d.Recipe("panel.bevel.normal").Border));
            EXPECT_GT(CountNear(Backend, w, TRect(undo.Left + 22, undo.Top, undo.Left + 60, undo.Bottom), s->GetStyleFontColor(sfPopupMenuItemTextNormal)), 5);
            // The shortcut, right-aligned.
            EXPECT_GT(CountNear(Backend, w, TRect(undo.Right - 40, undo.Top, undo.Right - 8, undo.Bottom), s->GetStyleFontColor(sfPopupMenuItemTextNormal)), 5);
            EXPECT_GT(CountNear(Backend, w, TRect(paste.Left + 22, paste.Top, paste.Left + 60, paste.Bottom), s->GetStyleFontColor(sfPopupMenuItemTextDisabled)), 5);
            EXPECT_GT(CountNear(Backend, w, TRect(wrap.Left + 2, wrap.Top + 2, wrap.Left + 18, wrap.Bottom - 2), d.Recipe("button.check.normal").Glyph), 3);
        };
        track();
    }
    EXPECT_EQ(looks, 3);
    gLookAtWindowMenu = nullptr;
    DestroyMenu(menu);
}

// A disabled menu item must not read as an enabled one in any style.
TEST_F(TabHooksTest, DisabledMenuTextDiffersFromEnabledInEveryStyle) {
    for (const String& name : TStyleManager::StyleNames()) {
        if (name == u"Windows") continue;
        TCustomStyleServices* s = TStyleManager::Style(name);
        EXPECT_NE(s->GetStyleFontColor(sfPopupMenuItemTextDisabled), s->GetStyleFontColor(sfPopupMenuItemTextNormal)) << UTF8Encode(name);
        EXPECT_NE(s->GetStyleFontColor(sfMenuItemTextDisabled), s->GetStyleFontColor(sfMenuItemTextNormal)) << UTF8Encode(name);
    }
}

// ---------------------------------------------------------------------------------------------
// Caption buttons of a styled form

namespace {

// The screen rectangle where the window's hit test answers Hit.
TRect HitArea(HWND W, LRESULT Hit) {
    RECT wr{};
    GetWindowRect(W, &wr);
    TRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = wr.Top; y < wr.Top + 60; ++y)
        for (int x = wr.Left; x < wr.Right; ++x)
            if (SendMessage(W, WM_NCHITTEST, 0, MAKELPARAM(WORD(x), WORD(y))) == Hit)
                r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
    return r;
}

} // namespace

TEST_F(TabHooksTest, CaptionButtonsFollowTheMouseAndStillClick) {
    Show();
    SetStyle(u"Carbon");
    Form->Show();
    Driver.ProcessMessages();
    HWND w = Form->Handle();
    auto screenPixel = [&](TPoint p) {
        POINT o{0, 0};
        ClientToScreen(w, &o);
        return Backend.Pixel(w, p.X - o.X, p.Y - o.Y);
    };
    TRect max = HitArea(w, HTMAXBUTTON), caption = HitArea(w, HTCAPTION);
    ASSERT_FALSE(max.IsEmpty());
    TPoint centre(max.Left + max.Width() / 2, max.Top + max.Height() / 2);
    TPoint probe(max.Left + 4, centre.Y); // on the button, off its glyph
    TPoint onCaption(caption.Left + 10, centre.Y);
    EXPECT_TRUE(OnFill(screenPixel(probe), "window.caption.active"));

    Driver.MoveTo(centre.X, centre.Y);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(screenPixel(probe), "window.button.hot"));
    Driver.MoveTo(onCaption.X, onCaption.Y);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(screenPixel(probe), "window.caption.active"));

    // Held: pushed; dragged off: raised again and a release there does nothing.
    Driver.MoveTo(centre.X, centre.Y);
    Driver.Press();
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(screenPixel(probe), "window.button.pressed"));
    Driver.MoveTo(onCaption.X, onCaption.Y);
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(screenPixel(probe), "window.caption.active"));
    Driver.Release();
    Driver.ProcessMessages();
    EXPECT_EQ(Form->WindowState(), wsNormal);

    // A full click maximizes, as the window manager's own button does; then the close button.
    Driver.AdvanceTime(1000); // not a double click
    Driver.MoveTo(centre.X, centre.Y);
    Driver.Press();
    Driver.Release();
    Driver.ProcessMessages();
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    TRect close = HitArea(w, HTCLOSE);
    Driver.AdvanceTime(1000);
    Driver.MoveTo(close.Left + close.Width() / 2, close.Top + close.Height() / 2);
    Driver.Press();
    Driver.ProcessMessages();
    EXPECT_TRUE(OnFill(screenPixel(TPoint(close.Left + 4, close.Top + close.Height() / 2)), "window.close.pressed"));
    Driver.Release();
    Driver.ProcessMessages();
    EXPECT_FALSE(Form->Visible());
}

// ---------------------------------------------------------------------------------------------
// Parent backgrounds

namespace {

// A parent whose client area is red left of x = 100 and blue from there, and that logs the
// messages a child's background request brings.
class TStripedParent : public TCustomControl {
    DECLARE_CLASS(TStripedParent, TCustomControl)
public:
    explicit TStripedParent(TComponent* AOwner) : TCustomControl(AOwner) {}
    std::vector<UINT> Log;
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_ERASEBKGND || M.Msg == WM_PRINTCLIENT) {
            Log.push_back(M.Msg);
            HDC dc = reinterpret_cast<HDC>(M.WParam);
            HBRUSH red = CreateSolidBrush(0x0000FF), blue = CreateSolidBrush(0xFF0000);
            RECT l{0, 0, 100, 100}, r{100, 0, 200, 100};
            if (M.Msg == WM_PRINTCLIENT) FillRect(dc, &r, blue);
            else FillRect(dc, &l, red);
            DeleteObject(red);
            DeleteObject(blue);
            M.Result = 1;
            return;
        }
        inherited::Dispatch(M);
    }
};
IMPLEMENT_CLASS(TStripedParent)

} // namespace

// The parent erases, then paints its client, under the child's place and only inside the rect.
TEST_F(TabHooksTest, DrawParentBackgroundPaintsWhatLiesUnderTheChild) {
    auto* parent = new TStripedParent(Form.get());
    parent->SetParent(Form.get());
    parent->SetBounds(0, 0, 200, 100);
    parent->SetStyleElements({}); // its own painting, not a style's, under every style
    auto* child = new TStripedParent(Form.get());
    child->SetParent(parent);
    child->SetBounds(90, 10, 40, 40);
    Show();
    parent->Log.clear();
    TBitmap bmp(40, 40);
    HDC dc = bmp.Canvas()->Handle();
    RECT all{0, 0, 40, 40};
    HBRUSH magenta = CreateSolidBrush(0xFF00FF);
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    TRect part(0, 0, 30, 40);
    for (const char16_t* style : {u"Windows", u"Carbon"}) {
        SCOPED_TRACE(UTF8Encode(style));
        TStyleManager::SetStyle(style);
        parent->Log.clear();
        ASSERT_TRUE(StyleServices()->DrawParentBackground(child->Handle(), dc, &part));
        EXPECT_EQ(parent->Log, (std::vector<UINT>{WM_ERASEBKGND, WM_PRINTCLIENT}));
        EXPECT_EQ(TColor(GetPixel(dc, 5, 20) & 0xFFFFFF), TColor(0x0000FF));  // the parent's x = 95
        EXPECT_EQ(TColor(GetPixel(dc, 15, 20) & 0xFFFFFF), TColor(0xFF0000)); // the parent's x = 105
        EXPECT_EQ(TColor(GetPixel(dc, 35, 20) & 0xFFFFFF), TColor(0xFF00FF)); // outside the rect
        // Painting on in the DC goes on at the child's own origin, unclipped.
        SetPixel(dc, 35, 35, 0x00FF00);
        EXPECT_EQ(TColor(GetPixel(dc, 35, 35) & 0xFFFFFF), TColor(0x00FF00));
        SetPixel(dc, 35, 35, 0xFF00FF);
    }
    // The platform's own request does the same, with no visual theme; a window without a
    // parent has no background to borrow.
    parent->Log.clear();
    EXPECT_EQ(DrawThemeParentBackground(child->Handle(), dc, &part), S_OK);
    EXPECT_EQ(parent->Log, (std::vector<UINT>{WM_ERASEBKGND, WM_PRINTCLIENT}));
    EXPECT_FALSE(StyleServices()->DrawParentBackground(Form->Handle(), dc, &part));
}

// ---------------------------------------------------------------------------------------------
// More of the header: images, flat headers, resizing and reordering, and the section painter
// that descendants of the hook replace.

namespace {

struct TSectionCall {
    int Index;
    bool Pressed, Background;
};

class TLoggingHeaderHook : public THeaderStyleHook {
    DECLARE_CLASS(TLoggingHeaderHook, THeaderStyleHook)
public:
    using THeaderStyleHook::THeaderStyleHook;
    static std::vector<TSectionCall> Calls;

protected:
    void DrawHeaderSection(TCanvas* Canvas, const TRect& R, int Index, const String& Text, bool IsPressed,
        bool IsBackground, bool IsRightToLeft) override {
        Calls.push_back({Index, IsPressed, IsBackground});
        inherited::DrawHeaderSection(Canvas, R, Index, Text, IsPressed, IsBackground, IsRightToLeft);
    }
};
std::vector<TSectionCall> TLoggingHeaderHook::Calls;
IMPLEMENT_CLASS(TLoggingHeaderHook)

class TMyHeader : public THeaderControl {
    DECLARE_CLASS(TMyHeader, THeaderControl)
public:
    using THeaderControl::THeaderControl;
};
IMPLEMENT_CLASS(TMyHeader)

} // namespace

TEST_F(HeaderHooksTest, ImagesFlatHeadersResizingAndReordering) {
    MakeHeader();
    Header->SetImages(MakeImages(Form.get()));
    Header->Sections()->Items(1)->SetImageIndex(1);
    Header->SetDragReorder(true);
    Show();
    SetStyle(u"Carbon");
    EXPECT_GT(CountNear(Backend, Header->Handle(), TRect(70, 0, 140, 24), clBlue), 100);

    // On a divider nothing shows hot or pressed while the resize runs.
    Driver.MoveTo(Header->Handle(), 70, 12);
    Driver.Press();
    Driver.MoveTo(Header->Handle(), 90, 12);
    EXPECT_TRUE(OnFill(HeaderPixel(60, 4), "header.item.normal"));
    Driver.Release();
    EXPECT_EQ(Header->Sections()->Items(0)->Width(), 90);
    Driver.AdvanceTime(1000);

    // Dragging a section shows where it would land, and nothing pressed.
    Driver.MoveTo(Header->Handle(), 20, 12);
    Driver.Press();
    Driver.MoveTo(Header->Handle(), 100, 12);
    Driver.MoveTo(Header->Handle(), 150, 12); // before the third section's middle
    RECT second{};
    SendMessage(Header->Handle(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(HeaderPixel(second.Right, 12), Rgb(StyleServices()->GetSystemColor(clHighlight)));
    EXPECT_FALSE(OnFill(HeaderPixel(60, 4), "header.item.pressed"));
    Driver.Release();
    EXPECT_NE(HeaderPixel(second.Right, 12), Rgb(StyleServices()->GetSystemColor(clHighlight)));
    Driver.AdvanceTime(1000);

    // A flat header shows a press as hot, not pressed.
    Header->SetStyle(hsFlat);
    Driver.ProcessMessages();
    RECT first{};
    SendMessage(Header->Handle(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    Driver.MoveTo(Header->Handle(), first.Right - 10, 12);
    Driver.Press();
    EXPECT_TRUE(OnFill(HeaderPixel(first.Right - 4, 4), "header.item.hot"));
    Driver.Release();
}

// A hook derived from the header hook paints through its own section painter: the background
// first, then every section, the held one pressed.
TEST_F(HeaderHooksTest, DerivedHooksPaintSectionsTheirOwnWay) {
    TStyleEngine::RegisterStyleHook(TMyHeader::StaticClass(), TLoggingHeaderHook::StaticClass());
    Header = new TMyHeader(Form.get());
    Header->SetParent(Form.get());
    Header->SetBounds(10, 10, 300, 24);
    for (int i = 0; i < 2; ++i) Header->Sections()->Add()->SetWidth(80);
    Show();
    SetStyle(u"Carbon");
    TLoggingHeaderHook::Calls.clear();
    Driver.MoveTo(Header->Handle(), 100, 12);
    Driver.Press();
    auto& calls = TLoggingHeaderHook::Calls;
    ASSERT_GE(calls.size(), 3u);
    std::vector<TSectionCall> last(calls.end() - 3, calls.end());
    EXPECT_TRUE(last[0].Background && last[0].Index == -1);
    EXPECT_TRUE(last[1].Index == 0 && !last[1].Pressed && !last[1].Background);
    EXPECT_TRUE(last[2].Index == 1 && last[2].Pressed);
    Driver.Release();
    TStyleEngine::UnRegisterStyleHook(TMyHeader::StaticClass(), TLoggingHeaderHook::StaticClass());
}
