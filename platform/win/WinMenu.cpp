// Popup menus: items kept per HMENU, shown by TrackPopupMenu in a top-level popup window that
// never takes the activation, drawn in the classic look (raised frame, menu colours, etched
// separators, embossed disabled captions). The component library's popup menus are shown
// through here too, so a style's paint hook reaches every menu.

#include "win/WinMenu.h"
#include "win/Backend.h"
#include "win/Windows.h"

#include "rtl/Clock.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

struct TMenuRec;

// One entry of a menu. Id is 0 for separators; for a popup item it holds the handle value passed
// to AppendMenu, and ItemOf never compares it. The item does not own Sub: the sub-menu stays a
// menu of its own, so code checks Alive before following it.
struct TMenuItemRec {
    UINT Flags = 0;
    UINT_PTR Id = 0;
    String Text;
    TMenuRec* Sub = nullptr; // MF_POPUP
};

// Items keep the order in which AppendMenu added them, and a position is an index into this
// vector.
struct TMenuRec {
    std::vector<TMenuItemRec> Items;
};

// The set of live menu records. A handle is the record's address, and membership in this set is
// what makes the handle valid. DestroyMenu takes a record out of the set before freeing it, and a
// record that is still shown leaves the set but stays allocated until its loop ends.
std::unordered_set<TMenuRec*>& Menus() {
    static std::unordered_set<TMenuRec*> s;
    return s;
}

// Checks a handle against the live set and sets ERROR_INVALID_MENU_HANDLE for a null or unknown
// handle. Alive makes the same test without touching the last error.
TMenuRec* FromHandle(HMENU h) {
    auto* m = reinterpret_cast<TMenuRec*>(h);
    if (!m || !Menus().count(m)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return m;
}

bool Alive(TMenuRec* m) { return m && Menus().count(m); }

// The item an identifier or position names; by identifier the sub-menus are searched too.
TMenuItemRec* ItemOf(TMenuRec* m, UINT id, UINT flags) {
    // By position the id is an index, and whatever item sits at that index is returned, separators
    // and popup items included.
    if (flags & MF_BYPOSITION) return id < m->Items.size() ? &m->Items[id] : nullptr;
    // By identifier, separators never match and popup items are only searched through, so the
    // answer is the first match in depth-first order.
    for (auto& it : m->Items) {
        if (it.Flags & MF_SEPARATOR) continue;
        if (it.Flags & MF_POPUP) {
            if (Alive(it.Sub))
                if (TMenuItemRec* r = ItemOf(it.Sub, id, flags)) return r;
            continue;
        }
        if (it.Id == id) return &it;
    }
    return nullptr;
}

constexpr int kFrame = 3;      // the raised edge and a pixel of menu colour inside it
constexpr int kItemHeight = 20; // as the library's popup menus
// The height of a separator row; every other item is kItemHeight tall.
constexpr int kLineHeight = 8;
constexpr int kTextLeft = 22;   // room for a check mark
constexpr int kTextRight = 8;
constexpr int kArrowWidth = 14; // a sub-menu's arrow at the right
const Char* const kMenuClass = u"#32768";

// Separators, and items with either disabled flag, can be neither highlighted nor chosen.
bool Selectable(const TMenuItemRec& it) { return !(it.Flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The state of one shown menu: the one TrackPopupMenu shows, and the sub-menu open from it
// (Parent names the menu it was opened from). gTrack is the innermost.
struct TTrack {
    TMenuRec* Menu = nullptr;
    HMENU Handle = nullptr;
    HWND Wnd = nullptr;
    HWND Owner = nullptr;
    // Both fonts belong to this record. HideMenuWindow deletes them, or the creator does when the
    // window cannot be shown.
    HFONT Font = nullptr;
    HFONT Bold = nullptr; // the default item's
    // Parallel to Menu->Items, one rectangle per item, filled by Layout when the window is shown.
    std::vector<RECT> Rects; // client coordinates
    // -1 means that no item is highlighted.
    int Selected = -1;
    // 0 means that nothing was chosen, so an item whose Id is 0 can never be reported as a choice.
    UINT_PTR Chosen = 0;
    // Ends this level's RunLoop.
    bool Done = false;
    bool CloseAll = false; // the whole cascade closes, not only this level
    UINT Flags = 0;
    TTrack* Parent = nullptr;
};
// Points at a TTrack on the stack of TrackPopupMenu or OpenSub. ShowMenuWindow sets it and
// HideMenuWindow moves it back to Parent. It is null while no menu is shown, which is how
// TrackPopupMenu refuses a second menu.
TTrack* gTrack = nullptr;

// Walks from the innermost level outward. MenuWndProc uses it, so a window that is no longer in
// the chain gets default handling.
TTrack* TrackOfWindow(HWND w) {
    for (TTrack* t = gTrack; t; t = t->Parent)
        if (t->Wnd == w) return t;
    return nullptr;
}

// GetMenuItemRect uses this, so only a menu being shown has rectangles to report.
TTrack* TrackOfMenu(HMENU h) {
    for (TTrack* t = gTrack; t; t = t->Parent)
        if (t->Handle == h) return t;
    return nullptr;
}

// Both fonts come from the menu font in the non-client metrics, the bold one with its weight
// raised to FW_BOLD. If the metrics cannot be read, both stay null and drawing falls back to the
// stock GUI font.
void MenuFonts(HFONT& normal, HFONT& bold) {
    normal = bold = nullptr;
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return;
    normal = CreateFontIndirect(&ncm.lfMenuFont);
    ncm.lfMenuFont.lfWeight = FW_BOLD;
    bold = CreateFontIndirect(&ncm.lfMenuFont);
}

// Used by both Layout and Paint, so the widths that are measured match the text that is drawn,
// bold for the default item when a bold font exists.
HGDIOBJ FontOf(const TTrack& t, const TMenuItemRec& it) {
    if ((it.Flags & MF_DEFAULT) && t.Bold) return t.Bold;
    return t.Font ? HGDIOBJ(t.Font) : GetStockObject(DEFAULT_GUI_FONT);
}

// Splits at the first tab, so "Open", a tab and "Ctrl+O" give "Open" and "Ctrl+O". Without a tab,
// find answers npos, left takes the whole caption and right is empty.
void SplitCaption(const String& s, String& left, String& right) {
    auto tab = s.find(u'\t');
    left = s.substr(0, tab);
    right = tab == String::npos ? String() : s.substr(tab + 1);
}

// r is taken by value, so DrawText works on a copy. DT_SINGLELINE is needed for DT_VCENTER to
// centre the line within the item.
void DrawCaption(HDC dc, const String& s, RECT r, UINT align, COLORREF color) {
    SetTextColor(dc, color);
    DrawText(dc, s.c_str(), int(s.size()), &r, align | DT_VCENTER | DT_SINGLELINE);
}

// Draws the background and the raised frame first, then for each item, in its Layout rectangle,
// the highlight, the check mark, the sub-menu arrow and the two caption halves. Text is drawn
// transparently over the fill already there, and the font selected at entry is put back at the
// end.
void Paint(TTrack& t, HDC dc) {
    RECT cr;
    GetClientRect(t.Wnd, &cr);
    FillRect(dc, &cr, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &cr, EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, t.Font ? HGDIOBJ(t.Font) : GetStockObject(DEFAULT_GUI_FONT));
    for (std::size_t i = 0; i < t.Menu->Items.size(); ++i) {
        const TMenuItemRec& it = t.Menu->Items[i];
        RECT r = t.Rects[i];
        SelectObject(dc, FontOf(t, it));
        if (it.Flags & MF_SEPARATOR) {
            // An 8-pixel row starting at 3 has its middle at 7, which gives a band from 6 to 8
            // whose top edge carries the etched line.
            RECT l{r.Left + 1, r.Top + (r.Bottom - r.Top) / 2 - 1, r.Right - 1, r.Top + (r.Bottom - r.Top) / 2 + 1};
            DrawEdge(dc, &l, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool sel = int(i) == t.Selected;
        bool enabled = Selectable(it);
        if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        if (it.Flags & MF_CHECKED) {
            // The mark box is 16 pixels wide and starts 2 pixels in, so it stays inside the 22
            // pixels that kTextLeft keeps free.
            RECT m{r.Left + 2, r.Top + 2, r.Left + 18, r.Bottom - 2};
            DrawFrameControl(dc, &m, DFC_MENU, (it.Flags & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        }
        if (it.Flags & MF_POPUP) {
            RECT a{r.Right - kArrowWidth, r.Top + 2, r.Right - 2, r.Bottom - 2};
            DrawFrameControl(dc, &a, DFC_MENU, DFCS_MENUARROW);
        }
        String left, right;
        SplitCaption(it.Text, left, right);
        RECT tr{r.Left + kTextLeft, r.Top, r.Right - kTextRight, r.Bottom};
        for (int part = 0; part < 2; ++part) {
            const String& s = part ? right : left;
            if (s.empty()) continue;
            UINT align = part ? DT_RIGHT : DT_LEFT;
            // A disabled item that is highlighted skips the shadow and goes to the branch below,
            // where it is drawn once in grey.
            if (!enabled && !sel) {
                // Classic disabled text: a highlight shadow under the grey caption.
                RECT sh{tr.Left + 1, tr.Top + 1, tr.Right + 1, tr.Bottom + 1};
                // The shadow is drawn first, so the grey caption drawn one pixel up and to the
                // left covers most of it.
                DrawCaption(dc, s, sh, align, GetSysColor(COLOR_3DHILIGHT));
                DrawCaption(dc, s, tr, align, GetSysColor(COLOR_GRAYTEXT));
            } else {
                DrawCaption(dc, s, tr, align,
                            GetSysColor(!enabled ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
            }
        }
    }
    SelectObject(dc, oldFont);
}

// Handles only painting, erasing, activation and the handle query. All input reaches the menu
// through RunLoop, which takes it from the queue before anything is dispatched.
LRESULT MenuWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    TTrack* t = TrackOfWindow(h);
    switch (m) {
    case WM_PAINT:
        if (t) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            // A hook that answers true has drawn the menu itself. Otherwise, or when there is no
            // hook, Paint draws the classic look.
            if (!PopupMenuPaintHook || !PopupMenuPaintHook(h, t->Handle, dc, t->Selected)) Paint(*t, dc);
            EndPaint(h, &ps);
            return 0;
        }
        break;
    // Paint fills the whole client area, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    // Clicking the menu does not activate it, so the owner stays the active window while the menu
    // runs.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case MN_GETHMENU: return t ? LRESULT(t->Handle) : 0;
    default: break;
    }
    return DefWindowProc(h, m, w, l);
}

// The flag is set only when RegisterClassEx succeeds, so a failed registration is tried again for
// the next menu.
void EnsureClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | CS_DROPSHADOW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &MenuWndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    registered = RegisterClassEx(&wc) != 0;
}

// Rectangles are half-open, so a point on an item's bottom edge belongs to the item below. Answers
// -1 when no rectangle holds the point.
int ItemAt(const TTrack& t, POINT p) {
    for (std::size_t i = 0; i < t.Rects.size(); ++i) {
        const RECT& r = t.Rects[i];
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return int(i);
    }
    return -1;
}

// Passing the current index does nothing. Any change repaints the whole window.
void Select(TTrack& t, int i) {
    if (t.Selected == i) return;
    t.Selected = i;
    InvalidateRect(t.Wnd, nullptr, TRUE);
}

// Moves the highlight in direction dir to the next selectable item, wrapping around. fromEnd
// starts before the first item for dir 1 and after the last for dir -1, as Home and End need. With
// nothing selected, dir -1 also starts after the last item; for n = 4 and start 4, one step gives
// ((3 % 4) + 4) % 4 = 3. Each item is tried at most once, so an all-disabled menu keeps its
// selection, and an empty menu never reaches the modulo.
void Step(TTrack& t, int dir, bool fromEnd = false) {
    int n = int(t.Menu->Items.size());
    int i = fromEnd ? (dir > 0 ? -1 : n) : t.Selected;
    if (!fromEnd && i < 0 && dir < 0) i = n;
    for (int k = 0; k < n; ++k) {
        i = ((i + dir) % n + n) % n;
        if (Selectable(t.Menu->Items[std::size_t(i)])) {
            Select(t, i);
            return;
        }
    }
}

void OpenSub(TTrack& t, int i);

// False for -1, for an item that is not a popup, and for a popup whose sub-menu has been
// destroyed.
bool IsPopup(const TTrack& t, int i) {
    return i >= 0 && (t.Menu->Items[std::size_t(i)].Flags & MF_POPUP) && Alive(t.Menu->Items[std::size_t(i)].Sub);
}

// A popup item opens its sub-menu, and OpenSub runs that level's whole loop before it returns. Any
// other selectable item becomes the choice and ends this level.
void Choose(TTrack& t, int i) {
    if (i < 0 || !Selectable(t.Menu->Items[std::size_t(i)])) return;
    if (t.Menu->Items[std::size_t(i)].Flags & MF_POPUP) {
        Select(t, i);
        if (IsPopup(t, i)) OpenSub(t, i);
        return;
    }
    t.Chosen = t.Menu->Items[std::size_t(i)].Id;
    t.Done = true;
}

// OpenSub passes CloseAll up to the parent level when the sub-menu's loop returns, so the flag
// spreads to every level.
void CloseAll(TTrack& t) {
    t.Done = true;
    t.CloseAll = true;
}

// Answers the upper-cased character after the first single '&', skipping '&&' pairs: "Save &As"
// gives 'A' and "A && B" gives 0. A trailing '&' is never read, because the loop stops one
// character short of the end.
Char AccelOf(const String& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u'&') continue;
        if (s[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Char(std::towupper(wint_t(s[i + 1])));
    }
    return 0;
}

// A character picks the item it is the accelerator of; several such items are stepped through.
void Accelerator(TTrack& t, Char c) {
    Char u = Char(std::towupper(wint_t(c)));
    // If items 1 and 3 both match and item 1 is highlighted, next becomes 3. If item 3 is
    // highlighted, no later match exists, so the highlight wraps to first, which is 1.
    int n = int(t.Menu->Items.size()), first = -1, count = 0, next = -1;
    for (int i = 0; i < n; ++i) {
        const TMenuItemRec& it = t.Menu->Items[std::size_t(i)];
        if (!Selectable(it) || AccelOf(it.Text) != u) continue;
        ++count;
        if (first < 0) first = i;
        if (next < 0 && i > t.Selected) next = i;
    }
    if (count == 1) Choose(t, first);
    else if (count > 1) Select(t, next >= 0 ? next : first);
}

// Whether the point (in t's client coordinates) lies on one of the menus t was opened from.
bool OnAncestor(const TTrack& t, POINT p) {
    // Compares in screen coordinates because each ancestor is a separate top-level window. t's own
    // window is not tested.
    MapWindowPoints(t.Wnd, HWND_DESKTOP, &p, 1);
    for (const TTrack* a = t.Parent; a; a = a->Parent) {
        RECT r;
        GetWindowRect(a->Wnd, &r);
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return true;
    }
    return false;
}

// Answers true for every message it consumes, so RunLoop dispatches only the rest. Keys,
// characters, the listed mouse messages and the wheel are all consumed here.
bool HandleInput(TTrack& t, MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (m.wParam) {
        case VK_DOWN: Step(t, 1); break;
        case VK_UP: Step(t, -1); break;
        case VK_HOME: Step(t, 1, true); break;
        case VK_END: Step(t, -1, true); break;
        case VK_RETURN: Choose(t, t.Selected); break;
        case VK_RIGHT:
            // Opens only a live, enabled sub-menu and otherwise does nothing.
            if (IsPopup(t, t.Selected) && Selectable(t.Menu->Items[std::size_t(t.Selected)])) OpenSub(t, t.Selected);
            break;
        case VK_LEFT:
            // At the top level there is no parent to return to, so Left does nothing.
            if (t.Parent) t.Done = true;
            break;
        case VK_ESCAPE: t.Done = true; break; // one level
        case VK_MENU:
        case VK_F10: CloseAll(t); break;
        // TranslateMessage posts the character message that a later pass hands to Accelerator.
        default: TranslateMessage(&m); break; // letters come back as characters
        }
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    case WM_SYSCHAR:
        // Characters below 32 are control codes and are never accelerators.
        if (m.wParam >= 32) Accelerator(t, Char(m.wParam));
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        // Coordinates are relative to the window the message was posted to, so they are mapped
        // into t's client area when that window is not t.Wnd.
        if (m.hwnd != t.Wnd) MapWindowPoints(m.hwnd, t.Wnd, &p, 1);
        RECT cr;
        GetClientRect(t.Wnd, &cr);
        bool inside = p.X >= cr.Left && p.X < cr.Right && p.Y >= cr.Top && p.Y < cr.Bottom;
        int i = inside ? ItemAt(t, p) : -1;
        switch (m.message) {
        case WM_MOUSEMOVE:
            if (inside) Select(t, i >= 0 && Selectable(t.Menu->Items[std::size_t(i)]) ? i : -1);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // The right button chooses only under TPM_RIGHTBUTTON, which sub-menus inherit.
            // Presses inside the menu choose nothing; the choice happens on release.
            if (m.message == WM_RBUTTONUP && !(t.Flags & TPM_RIGHTBUTTON)) break;
            if (inside) Choose(t, i);
            break;
        case WM_MBUTTONUP: break;
        default:
            // A press outside the menu dismisses it; the press itself goes nowhere. On the
            // menu a sub-menu was opened from, only the sub-menu closes.
            if (!inside) {
                if (OnAncestor(t, p)) t.Done = true;
                else CloseAll(t);
            }
            break;
        }
        return true;
    }
    case WM_MOUSEWHEEL:
    // Wheel messages are swallowed, so nothing scrolls under an open menu.
    case WM_MOUSEHWHEEL: return true;
    default: return false;
    }
}

bool IsInput(UINT m) {
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
}

// A session whose clock only moves when told (a test) can bring no more input once nothing but
// timers keeps the loop waiting; after this long without input the menu gives up.
constexpr UInt64 kScriptedIdleLimitMs = 60000;

// Runs one level's modal loop until Done is set. When the queue is empty, it first runs
// WinProcessPending, which may end the menu or post messages, then sleeps until the next event or
// the next due time.
void RunLoop(TTrack& t) {
    UInt64 lastInput = ClockMilliseconds();
    // Under a virtual clock, time moves only when the test advances it, so the idle limit applies
    // only then.
    bool scripted = dynamic_cast<TVirtualClock*>(&CurrentClock()) != nullptr;
    while (!t.Done) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            WinProcessPending();
            if (t.Done) break;
            // Pending work may have posted messages, so the loop goes round to take them before
            // sleeping.
            if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
            if (scripted && ClockMilliseconds() - lastInput > kScriptedIdleLimitMs) {
                CloseAll(t);
                break;
            }
            const TWinBackend* b = GetWinBackend();
            if (b && b->WaitEvents) {
                UInt64 due = WinNextDueTime(), now = ClockMilliseconds();
                // UINT64_MAX means nothing is due, so the wait has no bound (-1). A due time
                // already passed gives 0. Otherwise the wait is the gap, capped at the largest
                // int; for example, due 1500 and now 1200 give 300.
                int timeout = due == UINT64_MAX ? -1 : due <= now ? 0 : int(std::min<UInt64>(due - now, 0x7FFFFFFF));
                // A false answer from WaitEvents closes the menu instead of looping again at once.
                if (!b->WaitEvents(timeout)) {
                    CloseAll(t);
                    break;
                }
            } else {
                WaitMessage();
            }
            continue;
        }
        if (m.message == WM_QUIT) {
            // Removing WM_QUIT from the queue would lose it otherwise, and the menu closes at
            // every level.
            PostQuitMessage(int(m.wParam)); // for the program's own loop
            CloseAll(t);
            break;
        }
        // Only keyboard and mouse messages reset the idle time used by the scripted limit.
        if (IsInput(m.message)) lastInput = ClockMilliseconds();
        // This check runs before HandleInput, which is why OpenSub takes the capture back for the
        // parent after a sub-menu closes.
        if (GetCapture() != t.Wnd && m.message != WM_PAINT && m.message != WM_TIMER) {
            // Someone took the mouse away (another window was activated): close, leaving the
            // message to its window.
            CloseAll(t);
            TranslateMessage(&m);
            DispatchMessage(&m);
            break;
        }
        if (HandleInput(t, m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Lays the items out and sizes the window; answers the size.
SIZE Layout(TTrack& t) {
    // Width starts at a floor of 80 and grows to the widest item. Each item is its caption width
    // plus 22 + 8 + 6 + 10 = 46, plus the shortcut width and 16 when there is a shortcut, plus 14
    // for an arrow. For example, a 60-pixel caption with a 40-pixel shortcut gives 60 + 46 + 40 +
    // 16 = 162.
    int width = 80, top = kFrame;
    // Measures on the screen DC, because the menu window does not exist yet.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, t.Font ? HGDIOBJ(t.Font) : GetStockObject(DEFAULT_GUI_FONT));
    for (const auto& it : t.Menu->Items) {
        int hgt = (it.Flags & MF_SEPARATOR) ? kLineHeight : kItemHeight;
        // Rects is appended to, so each fresh TTrack is laid out once. Right is filled in after
        // the loop, once the widest item is known.
        t.Rects.push_back(RECT{kFrame, top, 0, top + hgt});
        top += hgt;
        if (it.Flags & MF_SEPARATOR) continue;
        SelectObject(dc, FontOf(t, it));
        String left, right;
        SplitCaption(it.Text, left, right);
        RECT lr{0, 0, 0, 0}, rr{0, 0, 0, 0};
        DrawText(dc, left.c_str(), int(left.size()), &lr, DT_CALCRECT | DT_SINGLELINE);
        int w = (lr.Right - lr.Left) + kTextLeft + kTextRight + 2 * kFrame + 10;
        if (!right.empty()) {
            DrawText(dc, right.c_str(), int(right.size()), &rr, DT_CALCRECT | DT_SINGLELINE);
            w += (rr.Right - rr.Left) + 16;
        }
        if (it.Flags & MF_POPUP) w += kArrowWidth;
        width = std::max(width, w);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    for (auto& r : t.Rects) r.Right = width - kFrame;
    // Three items and one separator give top = 3 + 60 + 8 = 71 and a height of 74. An empty menu
    // still gets 10 pixels, so its frame shows.
    int height = top + kFrame;
    if (t.Menu->Items.empty()) height = 2 * kFrame + 4;
    return SIZE{width, height};
}

// Shows t's window at the screen point as aligned, kept on the screen: where it would run off, it
// goes to the other side of flipX (horizontally) or of the point (vertically).
bool ShowMenuWindow(TTrack& t, int x, int y, int flipX, UINT flags) {
    SIZE size = Layout(t);
    int width = size.cx, height = size.cy;
    int left = (flags & TPM_RIGHTALIGN) ? x - width : (flags & TPM_CENTERALIGN) ? x - width / 2 : x;
    int topY = (flags & TPM_BOTTOMALIGN) ? y - height : (flags & TPM_VCENTERALIGN) ? y - height / 2 : y;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // With a 1024-pixel screen, x and flipX at 1000 and a width of 150, the right edge 1150 runs
    // off the screen, so left becomes 850 and the menu opens to the left. A sub-menu passes its
    // parent item's left edge as flipX, so it opens on the parent's other side.
    if (left + width > sw) left = std::max(0, flipX - width);
    if (topY + height > sh) topY = std::max(0, y - height);
    // Clamping to 0 comes last, so a menu wider or taller than the screen starts at the screen's
    // edge and runs off the far side.
    left = std::max(0, left);
    topY = std::max(0, topY);

    EnsureClass();
    t.Wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, nullptr, WS_POPUP, left, topY, width, height,
                           t.Owner, nullptr, nullptr, nullptr);
    if (!t.Wnd) return false;
    // gTrack changes only after the window exists, so a failure leaves the chain as it was.
    gTrack = &t;
    // The window is shown topmost without being activated, so the owner keeps the activation.
    SetWindowPos(t.Wnd, HWND_TOPMOST, left, topY, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(t.Wnd);
    // Capture sends mouse messages from anywhere on the screen to this window, which is how
    // HandleInput sees a press outside the menu.
    SetCapture(t.Wnd);
    return true;
}

void HideMenuWindow(TTrack& t) {
    // The chain is restored before the window is destroyed, so TrackOfWindow no longer finds this
    // level for messages sent during destruction.
    gTrack = t.Parent;
    if (GetCapture() == t.Wnd) ReleaseCapture();
    DestroyWindow(t.Wnd);
    if (t.Font) DeleteObject(t.Font);
    if (t.Bold) DeleteObject(t.Bold);
}

// Opens the sub-menu of t's item i beside it and runs it; a choice there ends t too.
void OpenSub(TTrack& t, int i) {
    TMenuRec* sub = t.Menu->Items[std::size_t(i)].Sub;
    HMENU h = reinterpret_cast<HMENU>(sub);
    if (t.Owner) {
        // The low word carries the item's position and the high word FALSE. The owner may change
        // or destroy menus, or end the menu, while it handles the message, which is why the checks
        // follow.
        SendMessage(t.Owner, WM_INITMENUPOPUP, WPARAM(h), MAKELPARAM(WORD(i), FALSE));
        if (!Alive(sub) || !Alive(t.Menu) || t.Done) return;
    }
    TTrack c;
    c.Menu = sub;
    c.Handle = h;
    c.Owner = t.Owner;
    // Only TPM_RIGHTBUTTON is inherited. Alignment flags are not, so the sub-menu opens with its
    // left edge beyond the parent item's right edge.
    c.Flags = t.Flags & TPM_RIGHTBUTTON;
    c.Parent = &t;
    MenuFonts(c.Font, c.Bold);
    RECT item = t.Rects[std::size_t(i)];
    MapWindowPoints(t.Wnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&item), 2);
    // The window's top is the item's top minus kFrame, so the sub-menu's first item, which sits
    // kFrame into its window, lines up with the parent item. item.Left - kFrame is the edge the
    // sub-menu flips to when there is no room on the right.
    if (!ShowMenuWindow(c, item.Right + kFrame, item.Top - kFrame, item.Left - kFrame, c.Flags)) {
        if (c.Font) DeleteObject(c.Font);
        if (c.Bold) DeleteObject(c.Bold);
        return;
    }
    // On an exception, the window, the capture and the fonts are released, and a menu destroyed in
    // the meantime is freed, before the exception is rethrown.
    try {
        RunLoop(c);
    } catch (...) {
        HideMenuWindow(c);
        if (!Alive(sub)) delete sub;
        throw;
    }
    HideMenuWindow(c);
    // DestroyMenu leaves a shown menu allocated, so one destroyed during the loop is freed here.
    if (!Alive(sub)) delete sub;
    if (t.Owner && IsWindow(t.Owner)) SendMessage(t.Owner, WM_UNINITMENUPOPUP, WPARAM(h), 0);
    // A choice in the sub-menu ends the parent level with the same identifier, and so on up the
    // cascade.
    if (c.Chosen) {
        t.Chosen = c.Chosen;
        t.Done = true;
    }
    if (c.CloseAll) CloseAll(t);
    // The sub-menu took the capture. Without taking it back, RunLoop's capture check would close
    // the whole cascade on the next message.
    if (!t.Done) SetCapture(t.Wnd);
}

} // namespace

// Null by default. When set, it is asked to paint every menu window and answers whether it did.
bool (*PopupMenuPaintHook)(HWND Wnd, HMENU Menu, HDC DC, int Selected) = nullptr;

// The handle is the record's address. The record stays allocated until DestroyMenu frees it, or,
// for a menu being shown, until its loop ends.
HMENU CreatePopupMenu() {
    auto* m = new TMenuRec;
    Menus().insert(m);
    return reinterpret_cast<HMENU>(m);
}

// Also destroys, recursively, every live sub-menu the menu holds. The record leaves the live set
// first, so the recursion and any shown level already treat it as gone.
BOOL DestroyMenu(HMENU h) {
    TMenuRec* m = FromHandle(h);
    if (!m) return FALSE;
    Menus().erase(m);
    for (auto& it : m->Items)
        if ((it.Flags & MF_POPUP) && Alive(it.Sub)) DestroyMenu(reinterpret_cast<HMENU>(it.Sub));
    // A menu being shown stays readable until its loop ends, which frees it then; its loop and
    // every level of the cascade close.
    bool shown = false;
    for (TTrack* t = gTrack; t; t = t->Parent) shown = shown || t->Menu == m;
    if (shown)
        for (TTrack* t = gTrack; t; t = t->Parent) CloseAll(*t);
    else
        delete m;
    return TRUE;
}

// Refuses while the menu is shown at any level, since Rects must stay parallel to Items. With
// MF_POPUP, the id argument is the sub-menu's handle.
BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
    TMenuRec* m = FromHandle(h);
    if (!m) return FALSE;
    for (TTrack* t = gTrack; t; t = t->Parent)
        if (t->Menu == m) {
            SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
            return FALSE;
        }
    TMenuItemRec it;
    it.Flags = flags;
    if (flags & MF_POPUP) {
        // A menu can hold a sub-menu once, and never itself or a menu it is inside.
        TMenuRec* sub = FromHandle(reinterpret_cast<HMENU>(id));
        if (!sub) return FALSE;
        // Walks the sub-menu and everything under it, because meeting m would mean appending makes
        // a cycle. For example, with B inside A, appending A to B pushes A, then A's child B,
        // which is m, so the call fails.
        std::vector<TMenuRec*> todo{sub};
        while (!todo.empty()) {
            TMenuRec* s = todo.back();
            todo.pop_back();
            if (s == m) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            for (auto& si : s->Items)
                if ((si.Flags & MF_POPUP) && Alive(si.Sub)) todo.push_back(si.Sub);
        }
        // Every live menu is searched, m included, so the same sub-menu cannot be appended twice,
        // even to one menu.
        for (TMenuRec* other : Menus())
            for (auto& oi : other->Items)
                if ((oi.Flags & MF_POPUP) && oi.Sub == sub) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return FALSE;
                }
        it.Sub = sub;
    }
    // Separators keep Id 0 and no text, whatever the caller passed.
    it.Id = (flags & MF_SEPARATOR) ? 0 : id;
    if (!(flags & MF_SEPARATOR) && text) it.Text = text;
    m->Items.push_back(std::move(it));
    return TRUE;
}

int GetMenuItemCount(HMENU h) {
    TMenuRec* m = FromHandle(h);
    // A bad handle gives -1, so 0 always means a real, empty menu.
    return m ? int(m->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
    TMenuRec* m = FromHandle(h);
    if (!m || pos < 0 || pos >= int(m->Items.size())) return UINT(-1);
    const TMenuItemRec& it = m->Items[std::size_t(pos)];
    // Popup items answer -1, the same as a bad position, and separators answer 0.
    if (it.Flags & MF_POPUP) return UINT(-1);
    return (it.Flags & MF_SEPARATOR) ? 0 : UINT(it.Id);
}

HMENU GetSubMenu(HMENU h, int pos) {
    TMenuRec* m = FromHandle(h);
    if (!m || pos < 0 || pos >= int(m->Items.size())) return nullptr;
    const TMenuItemRec& it = m->Items[std::size_t(pos)];
    return (it.Flags & MF_POPUP) && Alive(it.Sub) ? reinterpret_cast<HMENU>(it.Sub) : nullptr;
}

UINT GetMenuState(HMENU h, UINT id, UINT flags) {
    TMenuRec* m = FromHandle(h);
    if (!m) return UINT(-1);
    TMenuItemRec* it = ItemOf(m, id, flags);
    if (!it) return UINT(-1);
    if (it->Flags & MF_POPUP) {
        // A popup's answer carries its sub-menu's item count, capped at 255, in bits 8 to 15. For
        // example, three items with MF_CHECKED set give (3 << 8) | MF_CHECKED | MF_POPUP. A
        // destroyed sub-menu counts as 0.
        UINT n = Alive(it->Sub) ? UINT(std::min<std::size_t>(it->Sub->Items.size(), 0xFF)) : 0;
        return (n << 8) | ((it->Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_POPUP);
    }
    return it->Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MFT_RADIOCHECK | MF_DEFAULT);
}

BOOL SetMenuDefaultItem(HMENU h, UINT item, UINT byPos) {
    TMenuRec* m = FromHandle(h);
    if (!m) return FALSE;
    TMenuItemRec* target = nullptr;
    // UINT(-1) clears the default without setting a new one. By identifier, popups and separators
    // are skipped and the last matching item wins; by position a popup item may become the
    // default, but a separator may not.
    if (item != UINT(-1)) {
        if (byPos) target = item < m->Items.size() ? &m->Items[item] : nullptr;
        else
            for (auto& it : m->Items)
                if (!(it.Flags & (MF_SEPARATOR | MF_POPUP)) && it.Id == item) target = &it;
        if (!target || (target->Flags & MF_SEPARATOR)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // Clearing every item first keeps at most one default per menu.
    for (auto& it : m->Items) it.Flags &= ~MF_DEFAULT;
    if (target) target->Flags |= MF_DEFAULT;
    return TRUE;
}

// The third argument is ignored. By identifier, a popup default answers -1, the same as no default
// at all.
UINT GetMenuDefaultItem(HMENU h, UINT byPos, UINT) {
    TMenuRec* m = FromHandle(h);
    if (!m) return UINT(-1);
    for (std::size_t i = 0; i < m->Items.size(); ++i) {
        const TMenuItemRec& it = m->Items[i];
        if (!(it.Flags & MF_DEFAULT)) continue;
        if (byPos) return UINT(i);
        return (it.Flags & MF_POPUP) ? UINT(-1) : UINT(it.Id);
    }
    return UINT(-1);
}

int GetMenuString(HMENU h, UINT id, LPWSTR buf, int cch, UINT flags) {
    TMenuRec* m = FromHandle(h);
    if (!m) return 0;
    TMenuItemRec* it = ItemOf(m, id, flags);
    if (!it) return 0;
    // A null buffer or a non-positive size asks only for the caption's length.
    if (!buf || cch <= 0) return int(it->Text.size());
    // Copies at most cch - 1 characters and then terminates, so "Open" with cch 3 copies "Op" and
    // answers 2.
    int n = std::min<int>(int(it->Text.size()), cch - 1);
    std::copy_n(it->Text.data(), n, buf);
    buf[n] = 0;
    return n;
}

// Only a menu being shown has rectangles, so any other menu answers FALSE. The window argument is
// ignored, and the result is in screen coordinates.
BOOL GetMenuItemRect(HWND, HMENU h, UINT pos, RECT* out) {
    TTrack* t = TrackOfMenu(h);
    if (!out || !t || pos >= t->Rects.size()) return FALSE;
    RECT r = t->Rects[pos];
    MapWindowPoints(t->Wnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    *out = r;
    return TRUE;
}

// Runs one menu at a time until a choice or a dismissal. The owner gets WM_ENTERMENULOOP and
// WM_INITMENUPOPUP before the window appears, and WM_UNINITMENUPOPUP and WM_EXITMENULOOP after it
// goes. The fifth argument and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    TMenuRec* menu = FromHandle(h);
    if (!menu) return FALSE;
    if (gTrack) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (owner) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(owner, WM_INITMENUPOPUP, WPARAM(h), 0);
        // The owner may have changed the menu, or destroyed it.
        if (!Menus().count(menu)) {
            SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
            return FALSE;
        }
    }
    TTrack t;
    t.Menu = menu;
    t.Handle = h;
    t.Flags = flags;
    t.Owner = owner;
    MenuFonts(t.Font, t.Bold);
    // The root passes x as flipX, so a menu with no room on the right ends at the point instead.
    if (!ShowMenuWindow(t, x, y, x, flags)) {
        if (t.Font) DeleteObject(t.Font);
        if (t.Bold) DeleteObject(t.Bold);
        if (owner) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
        return FALSE;
    }
    // Shared by the normal and the exception paths. The owner may have been destroyed during the
    // loop, so it is checked before being told.
    auto finish = [&] {
        HideMenuWindow(t);
        if (owner && IsWindow(owner)) {
            SendMessage(owner, WM_UNINITMENUPOPUP, WPARAM(h), 0);
            SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
        }
    };
    try {
        RunLoop(t);
    } catch (...) {
        finish();
        if (!Menus().count(menu)) delete menu;
        throw;
    }
    // A choice made as the menu was destroyed does not count.
    UINT_PTR id = Menus().count(menu) ? t.Chosen : 0;
    finish();
    // Frees a menu that DestroyMenu left allocated because it was shown. A menu destroyed before
    // it was shown was already freed and returned earlier.
    if (!Menus().count(menu)) delete menu;
    // With TPM_RETURNCMD, the answer is the chosen identifier, or 0 when nothing was chosen.
    // Otherwise the answer is TRUE whether or not a choice was made, and a choice is posted to the
    // owner as WM_COMMAND with the identifier cut to its low 16 bits.
    if (flags & TPM_RETURNCMD) return BOOL(id);
    if (id && owner && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
    return TRUE;
}
