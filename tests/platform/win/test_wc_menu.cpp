// Popup menus (TrackPopupMenu) driven by keyboard and mouse, and the EDIT class's context menu.

#include "test_wm_util.h"
#include "win/WcStdCtrls2.h"
#include "win/WinMenu.h"

#include <cstdlib>
#include <functional>

using namespace wmtest;

namespace {

// Runs each step once the menu's loop is under way (from timers the loop itself dispatches),
// with the menu's window and handle, so a test can aim the mouse at an item it can only locate
// then, and look at the menu between steps.
using TMenuStep = std::function<void(HWND, HMENU)>;
// Function-local static queue shared by InMenuTimer and WhileMenuOpen; it outlives each test, so
// the fixtures' TearDown clears it.
std::vector<TMenuStep>& MenuSteps() {
    static std::vector<TMenuStep> steps;
    return steps;
}
// One-shot thread timer. It kills itself, pops the front step and arms a fresh 10 ms timer before
// running that step, so each step runs on its own tick and the menu loop handles the step's input
// in between. The next tick is already armed even if the assertion that a menu window exists fails
// and returns early.
void InMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (MenuSteps().empty()) return;
    TMenuStep step = std::move(MenuSteps().front());
    MenuSteps().erase(MenuSteps().begin());
    if (!MenuSteps().empty()) SetTimer(nullptr, 0, 10, &InMenuTimer);
    HWND w = FindWindow(u"#32768", nullptr);
    ASSERT_NE(w, nullptr);
    step(w, reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0)));
}
// Replaces any pending steps. A thread timer fires only when some loop dispatches WM_TIMER, so a
// test must call this before TrackPopupMenu, whose loop then runs the steps.
void WhileMenuOpen(std::vector<TMenuStep> steps) {
    MenuSteps() = std::move(steps);
    SetTimer(nullptr, 0, 10, &InMenuTimer);
}
void WhileMenuOpen(TMenuStep step) { WhileMenuOpen(std::vector<TMenuStep>{std::move(step)}); }

// Screen coordinates, fed through the input layer. Button 0 is the left button and 1 the right
// one, as the TPM_RIGHTBUTTON case shows.
void ClickAt(POINT p, int button = 0) {
    WinInputMouseMove(p.X, p.Y);
    WinInputMouseButton(button, true);
    WinInputMouseButton(button, false);
}
// Integer midpoint: a rect from 10 to 31 gives 20.
POINT Center(const RECT& r) { return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Each key is pressed and released in turn. Input queued before TrackPopupMenu is read by the
// menu's loop once it starts.
void Keys(std::initializer_list<UINT> vks) {
    for (UINT vk : vks) {
        WinInputKey(vk, true);
        WinInputKey(vk, false);
    }
}

class MenuTest : public WmTest {
protected:
    HWND Form = nullptr;
    HMENU Menu = nullptr;
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
        SetFocus(Form);
        Driver.ProcessMessages();
        Menu = CreatePopupMenu();
        // Positions and IDs: 0 Open (1), 1 separator (0), 2 grayed Gray (2), 3 Save (3), 4 Exit
        // (4). Position and ID coincide for every item except the separator.
        AppendMenu(Menu, MF_STRING, 1, u"&Open");
        AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(Menu, MF_STRING | MF_GRAYED, 2, u"&Gray");
        AppendMenu(Menu, MF_STRING, 3, u"&Save\tCtrl+S");
        AppendMenu(Menu, MF_STRING, 4, u"E&xit");
    }
    void TearDown() override {
        // Steps left over from a test whose menu never opened would otherwise run in the next
        // test. Menu is null once a test has destroyed it.
        MenuSteps().clear();
        if (Menu) DestroyMenu(Menu);
        WmTest::TearDown();
    }
    // Shows the menu at screen point 120,120, owned by Form. With TPM_RETURNCMD it returns the
    // chosen ID, or 0 when there is no choice.
    int Track(UINT flags = TPM_RETURNCMD) { return TrackPopupMenu(Menu, flags, 120, 120, 0, Form, nullptr); }
};

TEST_F(MenuTest, KeyboardPicksOrDismisses) {
    struct TCase {
        const char* Name;
        std::vector<UINT> Keys;
        int Want;
    } cases[] = {
        {"down skips the separator and the grayed item", {VK_DOWN, VK_DOWN, VK_RETURN}, 3},
        {"up from nothing wraps to the last", {VK_UP, VK_RETURN}, 4},
        {"home then end then up", {VK_HOME, VK_END, VK_UP, VK_RETURN}, 3},
        {"accelerator chooses at once", {'X'}, 4},
        {"accelerator of a grayed item does nothing", {'G', VK_ESCAPE}, 0},
        {"enter with nothing selected does nothing", {VK_RETURN, VK_ESCAPE}, 0},
        {"escape", {VK_ESCAPE}, 0},
    };
    for (const auto& c : cases) {
        // The keys are queued before Track and consumed by the menu loop. For example, the first
        // Down selects Open, and the second skips the separator and Gray to reach Save, 3.
        for (UINT vk : c.Keys) Keys({vk});
        EXPECT_EQ(Track(), c.Want) << c.Name;
        Pump();
        // After each session the menu window must be gone and capture released, or the next case
        // would start inside a stale loop.
        EXPECT_EQ(FindWindow(u"#32768", nullptr), nullptr) << c.Name;
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // A session with no more input closes the menu without a choice.
    EXPECT_EQ(Track(), 0);
}

TEST_F(MenuTest, MouseChoosesItemsAndAClickOutsideDismisses) {
    struct TCase {
        const char* Name;
        int Item;    // position to click, or -1 for outside the menu
        int Button;
        UINT Flags;
        int Want;
    } cases[] = {
        {"left click on an item", 3, 0, TPM_RETURNCMD, 3},
        {"right click counts with TPM_RIGHTBUTTON", 0, 1, TPM_RETURNCMD | TPM_RIGHTBUTTON, 1},
        {"right click without it does not", 0, 1, TPM_RETURNCMD, 0},
        {"a grayed item cannot be chosen", 2, 0, TPM_RETURNCMD, 0},
        {"a separator cannot be chosen", 1, 0, TPM_RETURNCMD, 0},
        {"outside", -1, 0, TPM_RETURNCMD, 0},
    };
    for (const auto& c : cases) {
        // The lambda takes c by reference. This holds because Track runs the step inside the same
        // loop iteration.
        WhileMenuOpen([&](HWND w, HMENU m) {
            EXPECT_EQ(m, Menu);
            RECT r{};
            if (c.Item >= 0) {
                // GetMenuItemRect with no window gives a screen rect, and only while the menu is
                // shown.
                ASSERT_TRUE(GetMenuItemRect(nullptr, m, UINT(c.Item), &r));
                ClickAt(Center(r), c.Button);
            } else {
                GetWindowRect(w, &r);
                // Aims 20 px beyond the menu's bottom-right corner.
                ClickAt(POINT{r.Right + 20, r.Bottom + 20});
            }
            Keys({VK_ESCAPE}); // ends the cases the click did not
        });
        EXPECT_EQ(Track(c.Flags), c.Want) << c.Name;
        Pump(); // what the choice left unread
    }
}

TEST_F(MenuTest, OwnerHearsTheLoopAndTheChoiceUnlessTold) {
    Log().Only = {WM_INITMENUPOPUP, WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_UNINITMENUPOPUP, WM_COMMAND};
    Keys({'S'});
    // Without TPM_RETURNCMD, Track returns TRUE and the choice made by the accelerator, Save (3),
    // reaches the owner as a posted WM_COMMAND after the loop ends.
    EXPECT_EQ(Track(0), TRUE);
    Pump();
    // Order: enter loop, init popup with Menu in wParam, uninit, exit loop, then the command
    // posted with ID 3.
    EXPECT_TRUE(SequenceIs(Log().For(Form), {Sent(Form, WM_ENTERMENULOOP), SentW(Form, WM_INITMENUPOPUP, WPARAM(Menu)),
                                             Sent(Form, WM_UNINITMENUPOPUP), Sent(Form, WM_EXITMENULOOP),
                                             PostedW(Form, WM_COMMAND, 3)}));
    // TPM_NONOTIFY and TPM_RETURNCMD keep the choice from the owner.
    for (UINT flags : {UINT(TPM_NONOTIFY), UINT(TPM_RETURNCMD)}) {
        Log().Clear();
        Keys({'S'});
        Track(flags);
        Pump();
        EXPECT_FALSE(Log().Has(Form, WM_COMMAND)) << flags;
    }
}

TEST_F(MenuTest, LosingTheMouseClosesTheMenuAndKeepsTheMessage) {
    Log().Only = {WM_USER + 1};
    WhileMenuOpen([&](HWND, HMENU) {
        // Taking capture inside the loop ends the menu with no choice; the message posted here
        // must survive the loop unread.
        SetCapture(Form); // another window took the mouse
        PostMessage(Form, WM_USER + 1, 0, 0);
    });
    EXPECT_EQ(Track(), 0);
    EXPECT_EQ(FindWindow(u"#32768", nullptr), nullptr);
    EXPECT_TRUE(Log().Has(Form, WM_USER + 1));
    // Form still holds capture, which would leak into later cases.
    ReleaseCapture();
}

TEST_F(MenuTest, PaintsTheClassicLookAndFollowsTheMouse) {
    COLORREF hl = 0, plain = 0;
    WhileMenuOpen({[&](HWND, HMENU m) {
                       RECT save{};
                       GetMenuItemRect(nullptr, m, 3, &save);
                       // The first step moves the mouse over Save, position 3. The second runs on
                       // the next tick, after the loop has handled the move.
                       WinInputMouseMove(save.Left + 4, (save.Top + save.Bottom) / 2);
                   },
                   [&](HWND w, HMENU m) {
                       RECT save{}, exit{};
                       GetMenuItemRect(nullptr, m, 3, &save);
                       GetMenuItemRect(nullptr, m, 4, &exit);
                       UpdateWindow(w);
                       HDC dc = GetDC(w);
                       // Samples 4 px right of and 2 px below the top-left of Save and Exit. The
                       // rects are in screen coordinates, hence the conversion to client
                       // coordinates.
                       POINT s{save.Left + 4, save.Top + 2}, e{exit.Left + 4, exit.Top + 2};
                       ScreenToClient(w, &s);
                       ScreenToClient(w, &e);
                       hl = GetPixel(dc, s.X, s.Y);
                       plain = GetPixel(dc, e.X, e.Y);
                       ReleaseDC(w, dc);
                       // The PNG is written only when that environment variable names a directory.
                       if (const char* dir = std::getenv("QOZ_TEST_OUTPUT")) {
                           EXPECT_TRUE(Backend.SavePng(w, std::string(dir) + "/popup_menu.png"));
                       }
                       // Return picks the hovered item, so Track returns 3.
                       Keys({VK_RETURN});
                   }});
    EXPECT_EQ(Track(), 3); // the hovered item is the selected one
    EXPECT_EQ(hl, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(plain, GetSysColor(COLOR_MENU));
}

TEST_F(MenuTest, APaintHookTakesOverOrLeavesTheClassicLook) {
    struct THook {
        // The hook is assigned as a plain function, so it keeps its state in function-local
        // statics instead of captured locals. Returning false leaves the classic drawing in place;
        // returning true means the hook painted the whole client area green.
        static bool Paint(HWND w, HMENU m, HDC dc, int selected) {
            Calls().push_back({m, selected});
            if (!Take()) return false;
            RECT r;
            GetClientRect(w, &r);
            HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
            FillRect(dc, &r, b);
            DeleteObject(b);
            return true;
        }
        static std::vector<std::pair<HMENU, int>>& Calls() {
            static std::vector<std::pair<HMENU, int>> c;
            return c;
        }
        static bool& Take() {
            static bool t = false;
            return t;
        }
    };
    PopupMenuPaintHook = &THook::Paint;
    for (bool take : {true, false}) {
        THook::Take() = take;
        THook::Calls().clear();
        COLORREF seen = 0;
        WhileMenuOpen([&](HWND w, HMENU) {
            UpdateWindow(w);
            HDC dc = GetDC(w);
            seen = GetPixel(dc, 10, 10);
            ReleaseDC(w, dc);
            Keys({VK_ESCAPE});
        });
        Track();
        ASSERT_FALSE(THook::Calls().empty());
        // The first paint comes with selection -1, before any item is highlighted.
        EXPECT_EQ(THook::Calls().front(), std::make_pair(Menu, -1));
        // Pixel 10,10 shows the hook's green when the hook takes over, and the menu colour
        // otherwise.
        EXPECT_EQ(seen, take ? RGB(10, 200, 30) : GetSysColor(COLOR_MENU)) << take;
    }
    PopupMenuPaintHook = nullptr;
}

TEST_F(MenuTest, HandlesAndItemQueries) {
    EXPECT_EQ(GetMenuItemCount(Menu), 5);
    EXPECT_EQ(GetMenuItemID(Menu, 3), 3u);
    EXPECT_EQ(GetMenuItemID(Menu, 1), 0u); // a separator
    // Looked up by command: ID 2 is the grayed item.
    EXPECT_EQ(GetMenuState(Menu, 2, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(Menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    // An unknown ID yields -1 rather than 0.
    EXPECT_EQ(GetMenuState(Menu, 99, MF_BYCOMMAND), UINT(-1));
    Char buf[32];
    // Returns 5, the length without the terminator; the ampersand is kept in the text.
    EXPECT_EQ(GetMenuString(Menu, 4, buf, 32, MF_BYCOMMAND), 5);
    EXPECT_EQ(String(buf), u"E&xit");
    RECT r;
    EXPECT_FALSE(GetMenuItemRect(nullptr, Menu, 0, &r)); // only while shown
    HMENU gone = CreatePopupMenu();
    // A destroyed handle fails every later call: a second DestroyMenu sets
    // ERROR_INVALID_MENU_HANDLE, and the item count is -1.
    EXPECT_TRUE(DestroyMenu(gone));
    EXPECT_FALSE(DestroyMenu(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(AppendMenu(gone, MF_STRING, 1, u"x"));
    EXPECT_FALSE(TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, Form, nullptr));
    EXPECT_EQ(GetMenuItemCount(gone), -1);
    // One menu at a time; the owner destroying the menu while it shows ends it safely.
    WhileMenuOpen([&](HWND, HMENU m) {
        HMENU other = CreatePopupMenu();
        AppendMenu(other, MF_STRING, 9, u"x");
        // Only one popup can be tracked at a time; a nested TrackPopupMenu fails with
        // ERROR_POPUP_ALREADY_ACTIVE.
        EXPECT_FALSE(TrackPopupMenu(other, TPM_RETURNCMD, 0, 0, 0, Form, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_POPUP_ALREADY_ACTIVE);
        DestroyMenu(other);
        // Destroying the shown menu ends the loop with 0.
        EXPECT_TRUE(DestroyMenu(m));
    });
    EXPECT_EQ(Track(), 0);
    // Nulled so TearDown does not destroy it a second time.
    Menu = nullptr;
}

TEST_F(MenuTest, StaysOnTheScreen) {
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT seen{};
    WhileMenuOpen([&](HWND w, HMENU) {
        GetWindowRect(w, &seen);
        Keys({VK_ESCAPE});
    });
    // Requested 5 px inside the bottom-right corner of the screen.
    TrackPopupMenu(Menu, TPM_RETURNCMD, screen.cx - 5, screen.cy - 5, 0, Form, nullptr);
    EXPECT_LE(seen.Right, screen.cx);
    EXPECT_LE(seen.Bottom, screen.cy);
    // The width check shows the menu was moved rather than squeezed to fit.
    EXPECT_GT(seen.Right - seen.Left, 40);
    // Flipped to the other side of the point.
    EXPECT_EQ(seen.Right, screen.cx - 5);
    EXPECT_EQ(seen.Bottom, screen.cy - 5);
}

// A sub-menu on Menu's last position: More opens Alpha (10), Beta (11) and a checked radio item.
class SubMenuTest : public MenuTest {
protected:
    HMENU Sub = nullptr;
    // Adds More at position 5, whose "ID" is the Sub handle. Sub holds IDs 10, 11 and 12.
    void SetUp() override {
        MenuTest::SetUp();
        Sub = CreatePopupMenu();
        AppendMenu(Sub, MF_STRING, 10, u"&Alpha");
        AppendMenu(Sub, MF_STRING, 11, u"&Beta");
        AppendMenu(Sub, MF_STRING | MF_CHECKED | MFT_RADIOCHECK, 12, u"&Gamma");
        ASSERT_TRUE(AppendMenu(Menu, MF_STRING | MF_POPUP, UINT_PTR(Sub), u"&More"));
    }
};

TEST_F(SubMenuTest, KeyboardOpensAndClosesTheSubMenu) {
    struct TCase {
        const char* Name;
        std::vector<UINT> Keys;
        int Want;
    } cases[] = {
        {"accelerators down the cascade", {'M', 'B'}, 11},
        {"right opens the selected sub-menu", {VK_END, VK_RIGHT, VK_DOWN, VK_RETURN}, 10},
        {"left closes it again", {VK_END, VK_RETURN, VK_LEFT, VK_UP, VK_RETURN}, 4},
        {"escape closes one level", {'M', VK_ESCAPE, 'X'}, 4},
        {"alt closes every level", {'M', VK_MENU}, 0},
        {"right on a plain item does nothing", {VK_HOME, VK_RIGHT, VK_RETURN}, 1},
    };
    // For example, in "left closes it again": End selects More, Return opens Sub, Left closes it,
    // Up moves to Exit and Return picks 4.
    for (const auto& c : cases) {
        for (UINT vk : c.Keys) Keys({vk});
        EXPECT_EQ(Track(), c.Want) << c.Name;
        Pump();
        EXPECT_EQ(FindWindow(u"#32768", nullptr), nullptr) << c.Name;
        EXPECT_EQ(GetCapture(), nullptr) << c.Name;
    }
}

TEST_F(SubMenuTest, MouseOpensTheSubMenuBesideItsItem) {
    struct TCase {
        const char* Name;
        int Target; // after opening More: 0/1 an item of the sub-menu, 3 Save on the menu, -1 outside
        int Want;
    } cases[] = {
        {"an item of the sub-menu", 1, 11},
        {"an item of the menu it came from", 3, 3},
        {"outside both", -1, 0},
    };
    for (const auto& c : cases) {
        RECT more{};
        WhileMenuOpen({[&](HWND, HMENU m) {
                           // The first step clicks More to open Sub. The second checks that Sub
                           // sits to the right of More with its top within 8 px, then aims at its
                           // target.
                           ASSERT_TRUE(GetMenuItemRect(nullptr, m, 5, &more));
                           ClickAt(Center(more));
                       },
                       [&](HWND, HMENU) {
                           RECT r{}, first{};
                           ASSERT_TRUE(GetMenuItemRect(nullptr, Sub, 0, &first)); // shown now
                           EXPECT_GE(first.Left, more.Right);
                           EXPECT_LT(std::abs(first.Top - more.Top), 8);
                           if (c.Target < 0) {
                               // Screen point 5,5 lies outside both menus, which open near
                               // 120,120.
                               ClickAt(POINT{5, 5});
                           } else {
                               GetMenuItemRect(nullptr, c.Target == 3 ? Menu : Sub, UINT(c.Target), &r);
                               ClickAt(Center(r));
                           }
                           // Two escapes close both levels if the click left them open.
                           Keys({VK_ESCAPE, VK_ESCAPE}); // ends the cases the click did not
                       }});
        EXPECT_EQ(Track(), c.Want) << c.Name;
        Pump();
        EXPECT_EQ(FindWindow(u"#32768", nullptr), nullptr) << c.Name;
    }
}

TEST_F(SubMenuTest, QueriesDefaultItemAndOwnership) {
    EXPECT_EQ(GetSubMenu(Menu, 5), Sub);
    EXPECT_EQ(GetSubMenu(Menu, 0), nullptr);
    // A sub-menu item has no command ID.
    EXPECT_EQ(GetMenuItemID(Menu, 5), UINT(-1));
    // The high byte holds Sub's item count, 3, alongside MF_POPUP.
    EXPECT_EQ(GetMenuState(Menu, 5, MF_BYPOSITION), (3u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(Menu, 12, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK); // found in the sub-menu
    // A sub-menu belongs to one menu, and a menu never holds itself.
    HMENU other = CreatePopupMenu();
    // Sub already belongs to Menu and cannot be attached again. Putting Menu inside its own
    // sub-menu would form a loop and fails with ERROR_INVALID_PARAMETER. A handle that is not a
    // menu is also refused.
    EXPECT_FALSE(AppendMenu(other, MF_POPUP, UINT_PTR(Sub), u"again"));
    EXPECT_FALSE(AppendMenu(Sub, MF_POPUP, UINT_PTR(Menu), u"loop"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(AppendMenu(Menu, MF_POPUP, UINT_PTR(99), u"bad"));
    DestroyMenu(other);
    // One default item.
    EXPECT_EQ(GetMenuDefaultItem(Menu, FALSE, 0), UINT(-1));
    // Set by command ID 1, which is position 0. Setting position 4 afterwards replaces it and
    // clears the default state from ID 1.
    EXPECT_TRUE(SetMenuDefaultItem(Menu, 1, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(Menu, TRUE, 0), 0u);
    EXPECT_TRUE(SetMenuDefaultItem(Menu, 4, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(Menu, FALSE, 0), 4u);
    EXPECT_EQ(GetMenuState(Menu, 1, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(Menu, 4, MF_BYPOSITION), MF_DEFAULT);
    EXPECT_FALSE(SetMenuDefaultItem(Menu, 1, TRUE)); // a separator
    EXPECT_FALSE(SetMenuDefaultItem(Menu, 77, FALSE));
    // Passing -1 clears the default.
    EXPECT_TRUE(SetMenuDefaultItem(Menu, UINT(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(Menu, FALSE, 0), UINT(-1));
    // Destroying a menu destroys its sub-menus.
    EXPECT_TRUE(DestroyMenu(Menu));
    Menu = nullptr;
    EXPECT_EQ(GetMenuItemCount(Sub), -1);
}

// The default item's caption is bold: more of it is inked than of the same caption plain.
TEST_F(MenuTest, TheDefaultItemIsDrawnBold) {
    // The same caption appears twice so that only the default flag on item 2 differs.
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 1, u"Wide Words");
    AppendMenu(m, MF_STRING, 2, u"Wide Words");
    SetMenuDefaultItem(m, 2, FALSE);
    int ink[2] = {0, 0};
    WhileMenuOpen([&](HWND w, HMENU) {
        UpdateWindow(w);
        HDC dc = GetDC(w);
        for (int i = 0; i < 2; ++i) {
            RECT r{};
            GetMenuItemRect(nullptr, m, UINT(i), &r);
            // The item rects come in screen coordinates and are mapped into the menu window for
            // GetPixel.
            MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) {
                    COLORREF c = GetPixel(dc, x, y);
                    // Counts pixels whose R+G+B is below 300.
                    ink[i] += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; // dark text on the light menu
                }
        }
        ReleaseDC(w, dc);
        Keys({VK_ESCAPE});
    });
    TrackPopupMenu(m, TPM_RETURNCMD, 120, 120, 0, Form, nullptr);
    DestroyMenu(m);
    EXPECT_GT(ink[0], 10);
    // The bold copy needs over 10% more ink: with 200 plain pixels it must exceed 220.
    EXPECT_GT(ink[1], ink[0] + ink[0] / 10);
}

// ---------------------------------------------------------------------------------------------
// The EDIT class's own context menu.
class EditMenuTest : public WmTest {
protected:
    HWND Form = nullptr;
    // No menu is created here; TearDown only clears leftover steps.
    void SetUp() override {
        WmTest::SetUp();
        Form = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 400, 300));
    }
    void TearDown() override {
        MenuSteps().clear();
        WmTest::TearDown();
    }
    // Control ID 7, 200 by 24, with a client edge.
    HWND Edit(DWORD style, const Char* text) {
        HWND e = CreateWindowEx(WS_EX_CLIENTEDGE, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, Form,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
        Driver.ProcessMessages();
        return e;
    }
    static String Text(HWND e) {
        Char buf[256];
        GetWindowText(e, buf, 256);
        return buf;
    }
    static void SetClipboardText(const Char* s) {
        // Empties the clipboard, so a null s leaves it empty. The terminator is copied too, and
        // SetClipboardData takes ownership of the global block.
        OpenClipboard(nullptr);
        EmptyClipboard();
        if (s) {
            std::size_t n = std::char_traits<Char>::length(s);
            HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (n + 1) * sizeof(Char));
            auto* p = static_cast<Char*>(GlobalLock(g));
            std::copy(s, s + n + 1, p);
            GlobalUnlock(g);
            SetClipboardData(CF_UNICODETEXT, g);
        }
        CloseClipboard();
    }
    // Opens the edit's menu by a right click and records which items are enabled (by caption).
    std::string Enabled(HWND e) {
        std::string on;
        // Skips separators (empty captions) and grayed items, strips the ampersands and joins the
        // rest with commas. The step runs inside the loop started by the right click below, so on
        // is filled when Click returns.
        WhileMenuOpen([&](HWND, HMENU m) {
            for (int i = 0; i < GetMenuItemCount(m); ++i) {
                Char buf[32] = {};
                GetMenuString(m, UINT(i), buf, 32, MF_BYPOSITION);
                if (!buf[0] || (GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_GRAYED)) continue;
                String s = buf;
                std::string key;
                for (Char c : s)
                    if (c != u'&') key += char(c);
                on += (on.empty() ? "" : ",") + key;
            }
            Keys({VK_ESCAPE});
        });
        Driver.Click(e, 5, 5, 1);
        return on;
    }
};

TEST_F(EditMenuTest, ItemsAreEnabledAsTheyWouldAct) {
    struct TCase {
        const char* Name;
        DWORD Style;
        const Char* Text;
        int SelFrom, SelTo;
        bool Typed; // something to undo
        const Char* Clip;
        const char* Want;
    } cases[] = {
        {"empty edit, empty clipboard", 0, u"", 0, 0, false, nullptr, ""},
        {"text, no selection, clipboard", 0, u"abc", 1, 1, false, u"x", "Paste,Select All"},
        {"part selected", 0, u"abc", 0, 2, false, nullptr, "Cut,Copy,Delete,Select All"},
        {"all selected", 0, u"abc", 0, -1, false, nullptr, "Cut,Copy,Delete"},
        {"after typing", 0, u"", 0, 0, true, nullptr, "Undo,Select All"},
        {"read-only", ES_READONLY, u"abc", 0, 2, false, u"x", "Copy,Select All"},
        {"password", ES_PASSWORD, u"abc", 0, 2, false, nullptr, "Delete,Select All"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh edit, destroyed at the end.
        HWND e = Edit(c.Style, c.Text);
        SetFocus(e);
        // Typing before EM_SETSEL leaves something to undo; a SelTo of -1 selects to the end.
        if (c.Typed) Driver.TypeText(u"ab");
        SendMessage(e, EM_SETSEL, WPARAM(c.SelFrom), LPARAM(c.SelTo));
        SetClipboardText(c.Clip);
        EXPECT_EQ(Enabled(e), c.Want) << c.Name;
        DestroyWindow(e);
    }
}

TEST_F(EditMenuTest, CommandsActOnTheEditAndTheKeyboardOpensIt) {
    HWND e = Edit(0, u"hello");
    Driver.Click(e, 5, 5);
    // The caret is at the end, so the paste appends.
    SendMessage(e, EM_SETSEL, 5, 5);
    SetClipboardText(u" world");
    // Right click, then Paste with the mouse.
    WhileMenuOpen([&](HWND, HMENU m) {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(nullptr, m, 4, &r)); // Undo, -, Cut, Copy, Paste
        ClickAt(Center(r));
    });
    Driver.Click(e, 5, 5, 1);
    EXPECT_EQ(Text(e), u"hello world");
    // Shift+F10 opens it at the edit; A is Select All's accelerator.
    WinInputKey(VK_SHIFT, true);
    WinInputKey(VK_F10, true);
    WinInputKey(VK_F10, false);
    WinInputKey(VK_SHIFT, false);
    // 'A' is queued after Shift+F10, and the menu loop that ProcessMessages enters consumes it,
    // selecting 0 to 11, the length of "hello world".
    Keys({'A'});
    Driver.ProcessMessages();
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 11u);
    // The menu key, then Delete chosen by arrows; Undo brings the text back.
    RECT er;
    GetWindowRect(e, &er);
    RECT menuAt{};
    WhileMenuOpen([&](HWND w, HMENU) {
        GetWindowRect(w, &menuAt);
        Keys({VK_UP, VK_RETURN}); // from the end: Select All is grayed now, so Delete
    });
    // The menu key opens the menu centred horizontally on the edit; Delete clears all 11
    // characters, and WM_UNDO restores them.
    Keys({VK_APPS});
    Driver.ProcessMessages();
    EXPECT_EQ(Text(e), u"");
    EXPECT_EQ(menuAt.Left, (er.Left + er.Right) / 2); // the middle of the edit
    SendMessage(e, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"hello world");
}

} // namespace
