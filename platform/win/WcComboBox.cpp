// The COMBOBOX window class: a selection field (an EDIT child, or drawn for drop-down lists)
// with a list that is either always shown below it or drops down as a top-level popup that
// never takes the focus.

#include "WcListInternal.h"
#include "win/Windows.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace wm {
namespace {

// Per-window state of one combo box. Edit is null for a drop-down list. List is a visible child
// below the field for a simple combo and a hidden popup otherwise. Dropped is true only between
// DropDown and CloseUp. SelOnDrop holds the selection that a cancelled drop restores.
struct TCombo {
    HWND Wnd = nullptr;
    HWND Edit = nullptr;
    HWND List = nullptr;
    WNDPROC EditProc = nullptr;
    bool Dropped = false;
    bool Focused = false;
    bool ButtonDown = false;
    // Height given to the popup list, taken from any window height beyond the field at creation or
    // resize; zero means size it by item count.
    int DropHeight = 0;
    // Minimum popup width from CB_SETDROPPEDWIDTH; DropRect never makes the list narrower than the
    // combo itself.
    int DropWidth = 0;
    // Height of the top strip holding the field and button; every rectangle and size rule in this
    // file is measured from it.
    int FieldHeight = 0;
    int SelOnDrop = -1;
    // Null means DEFAULT_GUI_FONT is used for measuring and drawing.
    HFONT Font = nullptr;
    // Set while the combo box writes the field itself: that is no edit by the user.
    bool Syncing = false;
};

// Owns the state of every combo box, keyed by its window. An entry is made on WM_NCCREATE and
// erased on WM_NCDESTROY; the function-local static is built on first use.
std::unordered_map<HWND, std::unique_ptr<TCombo>>& Combos() {
    static std::unordered_map<HWND, std::unique_ptr<TCombo>> m;
    return m;
}
// Null for messages that arrive before WM_NCCREATE or after the entry is erased; callers then fall
// back to default handling.
TCombo* Get(HWND h) {
    auto it = Combos().find(h);
    return it == Combos().end() ? nullptr : it->second.get();
}

DWORD Style(const TCombo& c) { return DWORD(GetWindowLong(c.Wnd, GWL_STYLE)); }
// The low two style bits choose simple, drop-down or drop-down list. The style is read afresh on
// each call, so SetWindowLong changes take effect at once.
DWORD Kind(const TCombo& c) { return Style(c) & 3; }
bool IsSimple(const TCombo& c) { return Kind(c) == CBS_SIMPLE; }
bool IsDropList(const TCombo& c) { return Kind(c) == CBS_DROPDOWNLIST; }
bool OwnerDraw(const TCombo& c) { return (Style(c) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// The parent gets WM_COMMAND with the control ID in the low word, the code in the high word and
// the combo window in lParam. Nothing is sent when there is no parent.
void Notify(const TCombo& c, WORD code) {
    HWND p = GetParent(c.Wnd);
    if (!p) return;
    SendMessage(p, WM_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtr(c.Wnd, GWLP_ID)), code), LPARAM(c.Wnd));
}

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// Selects the font into a temporary DC, reads its height and restores the old object before
// release. The result is at least 1, so the field height never collapses.
int FontHeight(const TCombo& c) {
    HDC dc = GetDC(c.Wnd);
    HGDIOBJ old = SelectObject(dc, c.Font ? HGDIOBJ(c.Font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(c.Wnd, dc);
    return std::max<int>(1, tm.tmHeight);
}

// A simple combo gets an empty rectangle at the right edge, so button hit tests always fail.
// Otherwise it is a scroll-bar-wide strip inset 2 pixels. Example: client width 120, button width
// 17, field height 24 gives 101,2 to 118,22.
RECT ButtonRect(const TCombo& c) {
    RECT r;
    GetClientRect(c.Wnd, &r);
    if (IsSimple(c)) return RECT(r.Right, 0, r.Right, 0);
    return RECT(r.Right - 2 - ButtonWidth(), 2, r.Right - 2, std::min<int>(r.Bottom, c.FieldHeight) - 2);
}

// Inside the 2-pixel sunken edge with one more pixel of margin, ending one pixel before the
// button. With the example above this gives 3,3 to 100,21.
RECT FieldRect(const TCombo& c) {
    RECT r;
    GetClientRect(c.Wnd, &r);
    RECT b = ButtonRect(c);
    return RECT(3, 3, (IsSimple(c) ? r.Right : b.Left) - 1, c.FieldHeight - 3);
}

int Cur(const TCombo& c) { return int(SendMessage(c.List, LB_GETCURSEL, 0, 0)); }

// Returns empty for a bad index, and for owner-draw lists without CBS_HASSTRINGS, whose items hold
// data rather than text. The buffer has one extra slot for the terminator, then is trimmed to the
// length.
String ItemText(const TCombo& c, int i) {
    LRESULT n = SendMessage(c.List, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n == LB_ERR || (OwnerDraw(c) && !(Style(c) & CBS_HASSTRINGS))) return String();
    String s(std::size_t(n) + 1, u'\0');
    SendMessage(c.List, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
    s.resize(std::size_t(n));
    return s;
}

// The field follows the list's selection.
void SyncField(TCombo& c) {
    // Picks up the list's current selection. A drop-down list only needs a redraw, because Paint
    // draws the current item itself.
    int i = Cur(c);
    if (c.Edit) {
        String s = i >= 0 ? ItemText(c, i) : String();
        // Set around the write so the EN_CHANGE and EN_UPDATE that it causes are not reported to
        // the parent as user edits.
        c.Syncing = true;
        SendMessage(c.Edit, WM_SETTEXT, 0, LPARAM(s.c_str()));
        c.Syncing = false;
        // Selects all the text while focused, as EN_SETFOCUS does.
        if (c.Focused || GetFocus() == c.Edit) SendMessage(c.Edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(c.Wnd, nullptr, TRUE);
}

// Fits the edit to FieldRect and makes a simple combo's list fill the space below the field, with
// its height clamped at zero. The popup list is placed only in DropDown.
void Layout(TCombo& c) {
    RECT r;
    GetClientRect(c.Wnd, &r);
    if (c.Edit) {
        RECT f = FieldRect(c);
        MoveWindow(c.Edit, f.Left, f.Top, f.Right - f.Left, f.Bottom - f.Top, TRUE);
    }
    if (IsSimple(c) && c.List) MoveWindow(c.List, 0, c.FieldHeight, r.Right, std::max(0, r.Bottom - c.FieldHeight), TRUE);
}

// Does nothing when not dropped, so the overlapping calls from kill-focus, Escape and clicks are
// harmless. A cancel puts back SelOnDrop and updates the field before the parent hears
// SELENDCANCEL. The order is SELENDOK or SELENDCANCEL, then hide, then CBN_CLOSEUP.
void CloseUp(TCombo& c, bool ok) {
    if (!c.Dropped) return;
    c.Dropped = false;
    if (GetCapture() == c.List) ReleaseCapture();
    if (!ok && Cur(c) != c.SelOnDrop) {
        SendMessage(c.List, LB_SETCURSEL, WPARAM(c.SelOnDrop), 0);
        SyncField(c);
    }
    Notify(c, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    ShowWindow(c.List, SW_HIDE);
    Notify(c, CBN_CLOSEUP);
    InvalidateRect(c.Wnd, nullptr, TRUE);
}

// Screen rectangle for the popup. Example with item height 16: 3 items and no DropHeight give
// 16*3+2=50. With DropHeight 200 the same 3 items are still cut to 50. Twenty items and no
// DropHeight give 16*8+2=130.
RECT DropRect(const TCombo& c) {
    RECT w;
    GetWindowRect(c.Wnd, &w);
    int count = int(SendMessage(c.List, LB_GETCOUNT, 0, 0));
    int ih = int(SendMessage(c.List, LB_GETITEMHEIGHT, 0, 0));
    int h = c.DropHeight > 0 ? c.DropHeight : ih * std::clamp(count, 1, 8) + 2;
    if (c.DropHeight > 0 && count > 0) h = std::min(h, ih * count + 2);
    int width = std::max<int>(w.Right - w.Left, c.DropWidth);
    int top = w.Bottom;
    int screen = GetSystemMetrics(SM_CYSCREEN);
    // Opens upward only when the list would pass the screen bottom and fits above the combo;
    // otherwise it stays below.
    if (top + h > screen && w.Top - h >= 0) top = w.Top - h;
    return RECT(w.Left, top, w.Left + width, top + h);
}

// Ignored when already dropped or simple. Focus is taken first so that losing it later closes the
// list. Mouse capture is given to the list, so clicks outside it also reach the list, which
// reports them through the internal messages.
void DropDown(TCombo& c) {
    if (c.Dropped || IsSimple(c)) return;
    if (GetFocus() != c.Wnd && GetFocus() != c.Edit) SetFocus(c.Edit ? c.Edit : c.Wnd);
    Notify(c, CBN_DROPDOWN);
    // Remembered so that Escape or a lost focus can restore the selection held before the drop.
    c.SelOnDrop = Cur(c);
    // An edit combo shows the item matching its text.
    if (c.Edit) {
        // Text longer than 1023 characters is cut for the match.
        Char buf[1024];
        GetWindowText(c.Edit, buf, 1024);
        LRESULT i = SendMessage(c.List, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(buf));
        if (i != LB_ERR) SendMessage(c.List, LB_SETCURSEL, WPARAM(i), 0);
        // Read again so a cancel keeps the item matched to the text instead of undoing the match.
        c.SelOnDrop = Cur(c);
    }
    RECT r = DropRect(c);
    c.Dropped = true;
    SetWindowPos(c.List, HWND_TOPMOST, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int i = Cur(c);
    // Moves the caret onto the selection without scrolling it into partial view.
    if (i >= 0) SendMessage(c.List, LB_SETCARETINDEX, WPARAM(i), FALSE);
    SetCapture(c.List);
    InvalidateRect(c.Wnd, nullptr, TRUE);
}

// Keys that the field and the list share; true when the combo used the key.
bool ComboKey(TCombo& c, WPARAM vk, bool alt) {
    switch (vk) {
    // F4 toggles the list; closing this way commits the selection.
    case VK_F4:
        if (c.Dropped) CloseUp(c, true);
        else DropDown(c);
        return true;
    case VK_UP:
    case VK_DOWN:
        // Alt+Up or Alt+Down toggles like F4. Without Alt, the arrows fall through to ordinary
        // navigation.
        if (alt) {
            if (c.Dropped) CloseUp(c, true);
            else DropDown(c);
            return true;
        }
        [[fallthrough]];
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
        // Home and End go to the edit's caret when the field is editable and the list is closed,
        // and always in a simple combo with an edit. In a drop-down list they always move the
        // selection.
        if (c.Edit && !c.Dropped && !IsSimple(c) && (vk == VK_HOME || vk == VK_END)) return false;
        if (c.Edit && IsSimple(c) && (vk == VK_HOME || vk == VK_END)) return false;
        int before = Cur(c);
        int n = int(SendMessage(c.List, LB_GETCOUNT, 0, 0));
        // With an empty list the key is consumed and does nothing.
        if (n == 0) return true;
        int to = before;
        // Page keys move 8 items, the most the default dropped height shows.
        int page = 8;
        switch (vk) {
        // Up or Down with nothing selected goes to item 0.
        case VK_UP: to = before < 0 ? 0 : before - 1; break;
        case VK_DOWN: to = before < 0 ? 0 : before + 1; break;
        case VK_PRIOR: to = before - page; break;
        case VK_NEXT: to = before + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        }
        // Example: from item 3 PageUp gives -5, clamped to 0; End in a list of 10 gives 9.
        to = std::clamp(to, 0, n - 1);
        // Only a real move updates the field and sends CBN_SELCHANGE, so Down on the last item
        // does nothing. This works whether or not the list is dropped.
        if (to != before) {
            SendMessage(c.List, LB_SETCURSEL, WPARAM(to), 0);
            SyncField(c);
            Notify(c, CBN_SELCHANGE);
        }
        return true;
    }
    // Return commits and Escape cancels, but only while dropped; otherwise the key is left to the
    // caller.
    case VK_RETURN:
        if (c.Dropped) {
            CloseUp(c, true);
            return true;
        }
        return false;
    case VK_ESCAPE:
        if (c.Dropped) {
            CloseUp(c, false);
            return true;
        }
        return false;
    }
    return false;
}

// Subclass procedure of the edit child, which finds its combo through its parent. Keys are offered
// to ComboKey first, and a used key is swallowed. Once the combo's state is gone, messages go to
// DefWindowProc.
LRESULT EditSubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    HWND combo = GetParent(h);
    TCombo* c = Get(combo);
    if (!c) return DefWindowProc(h, m, w, l);
    WNDPROC old = c->EditProc;
    if (m == WM_KEYDOWN && ComboKey(*c, w, false)) return 0;
    if (m == WM_SYSKEYDOWN && (w == VK_DOWN || w == VK_UP) && ComboKey(*c, w, true)) return 0;
    // Enter and Escape characters are swallowed while the list is closed, so the edit never
    // receives them.
    if (m == WM_CHAR && (w == u'\r' || w == 27) && !c->Dropped) return 0;
    return CallWindowProc(old, h, m, w, l);
}

// A DC in wParam (a subclassing control painting through us) is used as given.
void Paint(TCombo& c, HDC given) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint are paired only when no DC is given.
    HDC dc = given ? given : BeginPaint(c.Wnd, &ps);
    RECT r;
    GetClientRect(c.Wnd, &r);
    bool enabled = IsWindowEnabled(c.Wnd) != 0;
    // The top strip is filled with the window colour, or the button face when disabled, then given
    // a sunken edge. A simple combo's list paints itself below.
    RECT top(0, 0, r.Right, c.FieldHeight);
    FillRect(dc, &top, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &top, EDGE_SUNKEN, BF_RECT);
    if (!IsSimple(c)) {
        RECT b = ButtonRect(c);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (c.ButtonDown ? DFCS_PUSHED | DFCS_FLAT : 0) |
                             (enabled ? 0u : UINT(DFCS_INACTIVE)));
    }
    // With an edit, the edit draws the text; otherwise the current item is drawn here.
    if (!c.Edit) {
        RECT f = FieldRect(c);
        int i = Cur(c);
        // The focus highlight is hidden while dropped, because the list then shows the selection.
        bool focus = c.Focused && !c.Dropped;
        HWND parent = GetParent(c.Wnd);
        // The parent draws the field. itemID is -1 cast to UINT and itemData is 0 when nothing is
        // selected.
        if (OwnerDraw(c)) {
            DRAWITEMSTRUCT d{};
            d.CtlType = ODT_COMBOBOX;
            d.CtlID = UINT(GetWindowLongPtr(c.Wnd, GWLP_ID));
            d.itemID = UINT(i);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = ODS_COMBOBOXEDIT | (focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            d.hwndItem = c.Wnd;
            d.hDC = dc;
            d.rcItem = f;
            d.itemData = i >= 0 ? ULONG_PTR(SendMessage(c.List, LB_GETITEMDATA, WPARAM(i), 0)) : 0;
            if (parent) SendMessage(parent, WM_DRAWITEM, d.CtlID, LPARAM(&d));
        } else {
            HGDIOBJ old = SelectObject(dc, c.Font ? HGDIOBJ(c.Font) : GetStockObject(DEFAULT_GUI_FONT));
            if (focus) FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            SetBkMode(dc, TRANSPARENT);
            String s = i >= 0 ? ItemText(c, i) : String();
            RECT tr = f;
            tr.Left += 2;
            DrawText(dc, s.c_str(), int(s.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (focus) DrawFocusRect(dc, &f);
            SelectObject(dc, old);
        }
    }
    if (!given) EndPaint(c.Wnd, &ps);
}

// Maps CB messages that take the same parameters as their list-box counterparts. Zero means no
// mapping, and the message falls to DefWindowProc.
UINT ToList(UINT m) {
    switch (m) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    }
    return 0;
}

LRESULT ComboProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    TCombo* cp = Get(h);
    // State is created before anything else, so every later message finds it.
    if (m == WM_NCCREATE) {
        auto p = std::make_unique<TCombo>();
        p->Wnd = h;
        Combos()[h] = std::move(p);
        // Scroll bar styles are the list's; the combo box itself shows none.
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        // Cleared both in the CREATESTRUCT and in the style already stored on the window.
        if (cs->style & (WS_VSCROLL | WS_HSCROLL)) {
            cs->style &= ~LONG(WS_VSCROLL | WS_HSCROLL);
            SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~LONG(WS_VSCROLL | WS_HSCROLL));
        }
        return DefWindowProc(h, m, w, l);
    }
    if (!cp) return DefWindowProc(h, m, w, l);
    TCombo& c = *cp;
    switch (m) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        DWORD st = DWORD(cs->style);
        ShowScrollBar(h, SB_BOTH, FALSE);
        // Example: a 16-pixel font gives a 24-pixel field.
        c.FieldHeight = FontHeight(c) + 8;
        if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // Owner-draw asks the parent for the field height with itemID -1, offering font height
            // + 2. The field is the answer + 6, so an unchanged answer of 18 also gives 24.
            MEASUREITEMSTRUCT mi{ODT_COMBOBOX, UINT(GetWindowLongPtr(h, GWLP_ID)), UINT(-1), UINT(cs->cx),
                                 UINT(FontHeight(c) + 2), 0};
            if (HWND p = GetParent(h)) SendMessage(p, WM_MEASUREITEM, mi.CtlID, LPARAM(&mi));
            c.FieldHeight = int(mi.itemHeight) + 6;
        }
        // The list's style is derived from the combo's style bits.
        DWORD lstyle = LBS_NOTIFY | LBS_COMBOBOX | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
        if (st & CBS_SORT) lstyle |= LBS_SORT;
        if (st & CBS_HASSTRINGS) lstyle |= LBS_HASSTRINGS;
        if (st & CBS_OWNERDRAWFIXED) lstyle |= LBS_OWNERDRAWFIXED;
        if (st & CBS_OWNERDRAWVARIABLE) lstyle |= LBS_OWNERDRAWVARIABLE;
        if (st & CBS_DISABLENOSCROLL) lstyle |= LBS_DISABLENOSCROLL;
        // A simple combo gets a visible child list filling the rest of the requested height.
        if ((st & 3) == CBS_SIMPLE) {
            c.List = CreateWindowEx(WS_EX_CLIENTEDGE, u"COMBOLBOX", u"", WS_CHILD | WS_VISIBLE | lstyle, 0,
                                    c.FieldHeight, cs->cx, std::max(0, cs->cy - c.FieldHeight), h,
                                    reinterpret_cast<HMENU>(1000), nullptr, h);
        } else {
            // Any creation height beyond the field becomes the drop height. Example: cy 200 with
            // field 24 gives 176. The popup is a hidden, non-activating tool window owned by the
            // combo, and its height of 100 is replaced at each drop.
            c.DropHeight = std::max(0, cs->cy - c.FieldHeight);
            c.List = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"COMBOLBOX", u"",
                                    WS_POPUP | lstyle, 0, 0, cs->cx, 100, h, reinterpret_cast<HMENU>(1000), nullptr,
                                    h);
        }
        // Returning -1 fails the creation.
        if (!c.List) return -1;
        if ((st & 3) != CBS_DROPDOWNLIST) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
            if (st & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
            if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
            if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
            // The initial text is the window name, unless that is a resource ID.
            c.Edit = CreateWindowEx(0, u"EDIT", cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : u"", es,
                                    0, 0, 10, 10, h, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
            if (!c.Edit) return -1;
            // The edit's own procedure is kept for CallWindowProc in EditSubProc.
            c.EditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(c.Edit, GWLP_WNDPROC));
            SetWindowLongPtr(c.Edit, GWLP_WNDPROC, LONG_PTR(&EditSubProc));
        }
        // A drop-down combo shrinks its window to the field; the list pops up outside it.
        if ((st & 3) != CBS_SIMPLE)
            SetWindowPos(h, nullptr, 0, 0, cs->cx, c.FieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout(c);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // A drop-down combo keeps the height of its field; a taller size is the list's.
        auto* wp = reinterpret_cast<WINDOWPOS*>(l);
        // Example: resizing to 224 with a field of 24 sets DropHeight to 200 and cy to 24. A
        // shorter request is also forced to 24 and leaves DropHeight unchanged.
        if (!IsSimple(c) && c.FieldHeight > 0 && !(wp->flags & SWP_NOSIZE) && wp->cy != c.FieldHeight) {
            if (wp->cy > c.FieldHeight) c.DropHeight = wp->cy - c.FieldHeight;
            wp->cy = c.FieldHeight;
        }
        return DefWindowProc(h, m, w, l);
    }
    case WM_NCDESTROY: {
        // The popup list is destroyed here; the IsWindow check covers a list that is already gone.
        if (c.List && IsWindow(c.List)) DestroyWindow(c.List);
        LRESULT r = DefWindowProc(h, m, w, l);
        // Erased after default handling, so messages sent during it still find the state.
        Combos().erase(h);
        return r;
    }
    case WM_SIZE: Layout(c); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(c, reinterpret_cast<HDC>(w)); return 0;
    // Nothing to erase: Paint fills every pixel of the field itself.
    case WM_ERASEBKGND: return 1;
    // The font is passed on to the edit and the list. Without owner-draw the field height is
    // recomputed and the window resized. Owner-draw keeps its measured height.
    case WM_SETFONT:
        c.Font = reinterpret_cast<HFONT>(w);
        if (c.Edit) SendMessage(c.Edit, WM_SETFONT, w, l);
        SendMessage(c.List, WM_SETFONT, w, l);
        if (!OwnerDraw(c)) {
            c.FieldHeight = FontHeight(c) + 8;
            if (!IsSimple(c)) {
                RECT wr;
                GetWindowRect(h, &wr);
                SetWindowPos(h, nullptr, 0, 0, wr.Right - wr.Left, c.FieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        Layout(c);
        return 0;
    case WM_GETFONT: return LRESULT(c.Font);
    // The values of DLGC_WANTARROWS and DLGC_WANTCHARS, so a dialog passes arrow keys and
    // characters through.
    case WM_GETDLGCODE: return 0x0001 | 0x0080;
    case WM_ENABLE:
        if (c.Edit) EnableWindow(c.Edit, BOOL(w));
        EnableWindow(c.List, BOOL(w));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // Focus moves to the edit, and Focused and CBN_SETFOCUS come through EN_SETFOCUS instead.
        if (c.Edit) {
            SetFocus(c.Edit);
            return 0;
        }
        c.Focused = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(c, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Ignored with an edit, since the combo loses focus to its own edit right after
        // WM_SETFOCUS; closing or notifying here would be wrong.
        if (c.Edit) return 0;
        c.Focused = false;
        CloseUp(c, false);
        InvalidateRect(h, nullptr, TRUE);
        Notify(c, CBN_KILLFOCUS);
        return 0;
    case WM_COMMAND:
        // Edit notifications are turned into CBN codes for the parent. Syncing hides the changes
        // made by SyncField.
        if (HWND(l) == c.Edit && c.Edit) {
            switch (HIWORD(w)) {
            case EN_SETFOCUS:
                c.Focused = true;
                SendMessage(c.Edit, EM_SETSEL, 0, -1);
                Notify(c, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                c.Focused = false;
                CloseUp(c, false);
                Notify(c, CBN_KILLFOCUS);
                break;
            case EN_CHANGE:
                if (!c.Syncing) Notify(c, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!c.Syncing) Notify(c, CBN_EDITUPDATE);
                break;
            case EN_ERRSPACE: Notify(c, CBN_ERRSPACE); break;
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // Colour requests from the edit and list go to the combo's parent, so its colour handling
        // applies to them.
        if (HWND p = GetParent(h)) return SendMessage(p, m, w, l);
        return 0;
    // The key is always consumed, whether or not ComboKey used it.
    case WM_KEYDOWN: ComboKey(c, w, false); return 0;
    case WM_SYSKEYDOWN:
        if ((w == VK_DOWN || w == VK_UP) && ComboKey(c, w, true)) return 0;
        return DefWindowProc(h, m, w, l);
    case WM_CHAR:
        // Type-ahead for drop-down lists. LB_FINDSTRING searches from after the current item for a
        // prefix, so pressing the same letter again steps through the items starting with it.
        // Control characters below 32 are ignored.
        if (!c.Edit && w >= 32) {
            int before = Cur(c);
            Char s[2] = {Char(w), 0};
            LRESULT i = SendMessage(c.List, LB_FINDSTRING, WPARAM(before), LPARAM(s));
            if (i != LB_ERR && int(i) != before) {
                SendMessage(c.List, LB_SETCURSEL, WPARAM(i), 0);
                SyncField(c);
                Notify(c, CBN_SELCHANGE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        RECT b = ButtonRect(c);
        bool onButton = pt.X >= b.Left && pt.X < b.Right && pt.Y >= b.Top && pt.Y < b.Bottom;
        // A combo without an edit takes the focus on a click; one with an edit leaves focus
        // handling to the edit.
        if (!c.Edit && GetFocus() != h) SetFocus(h);
        // A drop-down list toggles on a click anywhere; a drop-down combo toggles only on the
        // button.
        if (!IsSimple(c) && (onButton || IsDropList(c))) {
            if (c.Dropped) CloseUp(c, true);
            else DropDown(c);
        }
        return 0;
    }
    case WM_LBTRACKPOINT_INTERNAL: // the list's selection moved (simple combo clicks)
        SyncField(c);
        Notify(c, CBN_SELCHANGE);
        return 0;
    // A simple combo ignores clicks outside the list (nonzero w) and points that hit no item,
    // which LB_ITEMFROMPOINT flags in the high word. A dropped combo cancels on an outside click;
    // an inside press waits for the release.
    case WM_LBBUTTONDOWN_INTERNAL: {
        if (IsSimple(c)) {
            if (w) return 0;
            LRESULT hit = SendMessage(c.List, LB_ITEMFROMPOINT, 0, l);
            if (HIWORD(hit)) return 0;
            int i = LOWORD(hit);
            if (i != Cur(c)) {
                SendMessage(c.List, LB_SETCURSEL, WPARAM(i), 0);
                SyncField(c);
                Notify(c, CBN_SELCHANGE);
            }
            return 0;
        }
        if (w) CloseUp(c, false); // a click outside the list
        return 0;
    }
    case WM_LBBUTTONUP_INTERNAL: {
        if (IsSimple(c) || !c.Dropped || w) return 0; // released outside: the list stays
        LRESULT hit = SendMessage(c.List, LB_ITEMFROMPOINT, 0, l);
        if (HIWORD(hit)) return 0;
        // Committing on release: CBN_SELCHANGE is sent only when the item differs from the one
        // held at the drop.
        SendMessage(c.List, LB_SETCURSEL, WPARAM(LOWORD(hit)), 0);
        bool changed = Cur(c) != c.SelOnDrop;
        SyncField(c);
        if (changed) Notify(c, CBN_SELCHANGE);
        c.SelOnDrop = Cur(c);
        CloseUp(c, true);
        return 0;
    }
    case WM_SETTEXT:
        if (c.Edit) return SendMessage(c.Edit, WM_SETTEXT, w, l);
        else {
            // A drop-down list selects the exactly matching item, or clears the selection for null
            // or unmatched text, and then returns CB_ERR.
            LRESULT i = l ? SendMessage(c.List, LB_FINDSTRINGEXACT, WPARAM(-1), l) : LB_ERR;
            SendMessage(c.List, LB_SETCURSEL, WPARAM(i == LB_ERR ? -1 : i), 0);
            InvalidateRect(h, nullptr, TRUE);
            return i == LB_ERR ? CB_ERR : TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (c.Edit) return SendMessage(c.Edit, m, w, l);
        int i = Cur(c);
        String s = i >= 0 ? ItemText(c, i) : String();
        if (m == WM_GETTEXTLENGTH) return LRESULT(s.size());
        if (!w || !l) return 0;
        // At most w-1 characters plus a terminator, returning the count copied. Example: w 5 with
        // item "Apples" copies "Appl" and returns 4.
        int n = std::min<int>(int(s.size()), int(w) - 1);
        std::copy_n(s.data(), n, reinterpret_cast<Char*>(l));
        reinterpret_cast<Char*>(l)[n] = 0;
        return n;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return c.Edit ? SendMessage(c.Edit, m, w, l) : 0;

    case CB_SETCURSEL: {
        // Sends no CBN_SELCHANGE. An index of -1 clears the selection, and with it the field.
        LRESULT r = SendMessage(c.List, LB_SETCURSEL, w, 0);
        SyncField(c);
        return r;
    }
    case CB_SELECTSTRING: {
        LRESULT r = SendMessage(c.List, LB_SELECTSTRING, w, l);
        if (r != LB_ERR) SyncField(c);
        return r;
    }
    case CB_RESETCONTENT:
        SendMessage(c.List, LB_RESETCONTENT, 0, 0);
        if (c.Edit) SendMessage(c.Edit, WM_SETTEXT, 0, LPARAM(u""));
        InvalidateRect(h, nullptr, TRUE);
        return CB_OKAY;
    case CB_DELETESTRING: {
        int before = Cur(c);
        LRESULT r = SendMessage(c.List, LB_DELETESTRING, w, 0);
        // A drop-down list is redrawn only when the deletion moved its selection. An edit's text
        // is left as it is.
        if (!c.Edit && Cur(c) != before) InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case CB_SHOWDROPDOWN:
        if (w) DropDown(c);
        else CloseUp(c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return c.Dropped;
    case CB_SETDROPPEDWIDTH:
        c.DropWidth = int(w);
        // Stored as given, but a negative value is reported as 0; DropRect still never goes below
        // the combo's own width.
        return std::max<LRESULT>(c.DropWidth, 0);
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(h, &wr);
        return std::max<int>(c.DropWidth, wr.Right - wr.Left);
    }
    case CB_GETDROPPEDCONTROLRECT: {
        if (!l) return FALSE;
        // The dropped position is computed even while the list is closed. A simple combo uses its
        // list's actual rectangle.
        RECT r = IsSimple(c) ? RECT() : DropRect(c);
        if (IsSimple(c)) GetWindowRect(c.List, &r);
        RECT wr;
        GetWindowRect(h, &wr);
        // The rectangle of the combo box with its list dropped down.
        *reinterpret_cast<RECT*>(l) = RECT(wr.Left, wr.Top, std::max(wr.Right, r.Right), std::max(wr.Bottom, r.Bottom));
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        int hgt = int(l);
        // Heights outside 1 to 255 are refused.
        if (hgt <= 0 || hgt > 255) return CB_ERR;
        if (int(w) == -1) {
            // Index -1 means the field, using the same +6 as the owner-draw creation path.
            // CB_GETITEMHEIGHT undoes it: setting 18 gives a field of 24, which reads back as 18.
            c.FieldHeight = hgt + 6;
            if (!IsSimple(c)) {
                RECT wr;
                GetWindowRect(h, &wr);
                SetWindowPos(h, nullptr, 0, 0, wr.Right - wr.Left, c.FieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            Layout(c);
            return 0;
        }
        return SendMessage(c.List, LB_SETITEMHEIGHT, w, MAKELPARAM(WORD(hgt), 0));
    }
    case CB_GETITEMHEIGHT:
        if (int(w) == -1) return c.FieldHeight - 6;
        return SendMessage(c.List, LB_GETITEMHEIGHT, w, 0);
    case CB_LIMITTEXT:
        if (!c.Edit) return CB_ERR;
        SendMessage(c.Edit, EM_LIMITTEXT, w, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!c.Edit) return CB_ERR;
        // Start and end are sign-extended from the words of lParam, so 0xFFFF stays -1.
        SendMessage(c.Edit, EM_SETSEL, WPARAM(SHORT(LOWORD(l))), LPARAM(SHORT(HIWORD(l))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!c.Edit) return CB_ERR;
        return SendMessage(c.Edit, EM_GETSEL, w, l);
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(l);
        // The caller must set cbSize to this structure's size. Rectangles are in client
        // coordinates, and hwndItem is the combo itself for a drop-down list.
        if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
        info->rcItem = FieldRect(c);
        info->rcButton = ButtonRect(c);
        info->stateButton = IsSimple(c) ? 0x8000 /* invisible */ : (c.ButtonDown ? 0x0008 : 0);
        info->hwndCombo = h;
        info->hwndItem = c.Edit ? c.Edit : h;
        info->hwndList = c.List;
        return TRUE;
    }
    }
    if (UINT lm = ToList(m)) {
        LRESULT r = SendMessage(c.List, lm, w, l);
        // A drop-down list is redrawn after an insertion, since the item drawn in its field may
        // change.
        if ((m == CB_INSERTSTRING || m == CB_ADDSTRING) && !c.Edit) InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    return DefWindowProc(h, m, w, l);
}

} // namespace

void RegisterComboBoxClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS gives the WM_LBUTTONDBLCLK handled above. No background brush is set, because
    // Paint fills the field.
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &ComboProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = u"COMBOBOX";
    RegisterClassEx(&wc);
}

} // namespace wm

BOOL GetComboBoxInfo(HWND hwndCombo, COMBOBOXINFO* pcbi) {
    // Works through CB_GETCOMBOBOXINFO, so it answers for any window that handles that message.
    return BOOL(SendMessage(hwndCombo, CB_GETCOMBOBOXINFO, 0, LPARAM(pcbi)));
}
