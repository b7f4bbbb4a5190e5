// The LISTBOX window class (and COMBOLBOX, the drop-down list of a combo box): items with
// data, single, multiple and extended selection by mouse and keyboard, owner draw, several
// columns and scroll bars, drawn with system colours.

#include "WcListInternal.h"
#include "win/Windows.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <unordered_map>

namespace {

// One state object per list window, keyed by handle. The map owns each object from WM_NCCREATE
// until its entry is erased at WM_NCDESTROY.
std::unordered_map<HWND, std::unique_ptr<wm::TListBox>>& Lists() {
    static std::unordered_map<HWND, std::unique_ptr<wm::TListBox>> m;
    return m;
}

} // namespace

namespace wm {

// Returns null for any handle without an entry, such as before WM_NCCREATE or after WM_NCDESTROY.
TListBox* GetListBox(HWND h) {
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : it->second.get();
}

namespace {

using L = TListBox;

DWORD Style(const L& l) { return DWORD(GetWindowLong(l.Wnd, GWL_STYLE)); }
bool OwnerDraw(const L& l) { return (Style(l) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Per-item heights apply only to owner-draw-variable lists without columns; a multicolumn list
// uses ItemHeight for every item.
bool Variable(const L& l) { return (Style(l) & LBS_OWNERDRAWVARIABLE) && !(Style(l) & LBS_MULTICOLUMN); }
// A list that is not owner drawn always keeps strings. An owner-drawn one keeps them only with
// LBS_HASSTRINGS; otherwise each item is just its data.
bool HasStrings(const L& l) { return !OwnerDraw(l) || (Style(l) & LBS_HASSTRINGS); }
bool NoData(const L& l) { return (Style(l) & LBS_NODATA) != 0; }
bool MultiSel(const L& l) { return (Style(l) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Extended(const L& l) { return (Style(l) & LBS_EXTENDEDSEL) != 0; }
// With LBS_NODATA no item records exist: the count lives in NoDataCount and the selection in the
// NoDataSel set.
int Count(const L& l) { return NoData(l) ? l.NoDataCount : int(l.Items.size()); }

// Who hears about this list: the combo box for its drop-down, else the parent.
HWND Owner(const L& l) { return l.Combo ? l.Combo : GetParent(l.Wnd); }

// WM_COMMAND notifications go only to the parent of a standalone list with LBS_NOTIFY.
void Notify(const L& l, WORD code) {
    if (l.Combo) return; // the combo box speaks for its list
    if (!(Style(l) & LBS_NOTIFY)) return;
    HWND p = GetParent(l.Wnd);
    if (!p) return;
    SendMessage(p, WM_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtr(l.Wnd, GWLP_ID)), code), LPARAM(l.Wnd));
}

int ItemH(const L& l, int i) {
    if (Variable(l) && i >= 0 && i < int(l.Items.size())) return l.Items[i].Height;
    return l.ItemHeight;
}

RECT Client(const L& l) {
    RECT r;
    GetClientRect(l.Wnd, &r);
    return r;
}

// The number of whole rows that fit the client height, at least 1: a 100-pixel client with
// 16-pixel items gives 6.
int Rows(const L& l) { return std::max(1, int(Client(l).Bottom / std::max(1, l.ItemHeight))); }

// Without LB_SETCOLUMNWIDTH a column spans the whole client width.
int ColWidth(const L& l) { return l.ColumnWidth > 0 ? l.ColumnWidth : std::max(1, int(Client(l).Right)); }

// Items that fit from the top, counting a partly shown last one as not visible.
int PageCount(const L& l) {
    // A multicolumn page is the row count times the number of whole visible columns.
    if (Style(l) & LBS_MULTICOLUMN) return Rows(l) * std::max(1, int(Client(l).Right) / ColWidth(l));
    if (!Variable(l)) return Rows(l);
    // Variable heights are summed from Top until the next item would cross the bottom. The result
    // is at least 1, so paging always moves.
    int h = Client(l).Bottom, n = 0, y = 0;
    for (int i = l.Top; i < Count(l); ++i) {
        y += ItemH(l, i);
        if (y > h) break;
        ++n;
    }
    return std::max(1, n);
}

// Rectangles are relative to Top, so items above it get negative coordinates.
RECT ItemRect(const L& l, int i) {
    RECT c = Client(l);
    if (Style(l) & LBS_MULTICOLUMN) {
        int rows = Rows(l);
        int rel = i - l.Top;
        // The column rounds toward minus infinity, so items before Top fall into negative columns.
        // With 6 rows, rel = -1 gives column -1 and row 5.
        int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
        int row = rel - col * rows;
        int w = ColWidth(l);
        return RECT(col * w, row * l.ItemHeight, col * w + w, row * l.ItemHeight + l.ItemHeight);
    }
    int y = 0;
    // With variable heights, y is the sum of the heights from Top up to i, and it goes negative
    // for items above Top.
    if (Variable(l)) {
        if (i >= l.Top)
            for (int k = l.Top; k < i; ++k) y += ItemH(l, k);
        else
            for (int k = i; k < l.Top; ++k) y -= ItemH(l, k);
    } else {
        y = (i - l.Top) * l.ItemHeight;
    }
    // Rows are at least as wide as the horizontal extent and shift left by XOffset when scrolled
    // sideways.
    int w = std::max<int>(c.Right, l.HExtent);
    return RECT(-l.XOffset, y, w - l.XOffset, y + ItemH(l, i));
}

// Maps a client point to the nearest item and returns -1 only for an empty list. outside reports
// whether the point lay outside the client area, which lets callers tell a real hit from a clamped
// one.
int ItemAt(const L& l, int x, int y, bool* outside = nullptr) {
    RECT c = Client(l);
    if (outside) *outside = x < c.Left || x >= c.Right || y < c.Top || y >= c.Bottom;
    int n = Count(l);
    if (n == 0) return -1;
    if (Style(l) & LBS_MULTICOLUMN) {
        int rows = Rows(l);
        int col = std::max(0, x) / ColWidth(l);
        // Column comes from x and row from y, both clamped. With 6 rows, Top 0, 80-wide columns
        // and 16-pixel items, the point (170, 20) gives column 2, row 1, item 13.
        int row = std::clamp(y / std::max(1, l.ItemHeight), 0, rows - 1);
        return std::clamp(l.Top + col * rows + row, 0, n - 1);
    }
    // A point above the client area maps to the item before Top, so a drag above the list scrolls
    // it up one item at a time.
    if (y < 0) return std::max(0, l.Top - 1);
    int yy = 0;
    for (int i = l.Top; i < n; ++i) {
        int h = ItemH(l, i);
        if (y < yy + h) return i;
        yy += h;
    }
    // A point below the last item maps to the last item.
    return n - 1;
}

bool IsSel(const L& l, int i) {
    if (i < 0 || i >= Count(l)) return false;
    // Single selection keeps no flags: the selected item is simply Cur.
    if (!MultiSel(l)) return i == l.Cur;
    if (NoData(l)) return l.NoDataSel.count(i) != 0;
    return l.Items[i].Sel;
}

// Only marks the item; the caller repaints and notifies.
void SetSelFlag(L& l, int i, bool on) {
    if (i < 0 || i >= Count(l)) return;
    if (NoData(l)) {
        if (on) l.NoDataSel.insert(i);
        else l.NoDataSel.erase(i);
    } else {
        l.Items[i].Sel = on;
    }
}

void InvalidateItem(const L& l, int i) {
    // -1, meaning no item, is ignored.
    if (i < 0) return;
    RECT r = ItemRect(l, i);
    InvalidateRect(l.Wnd, &r, TRUE);
}

void UpdateScroll(L& l) {
    // Which bars are wanted comes from WantV and WantH, recorded from the creation style, not from
    // the live style bits.
    DWORD s = Style(l) & ~(WS_VSCROLL | WS_HSCROLL);
    if (l.WantV) s |= WS_VSCROLL;
    if (l.WantH) s |= WS_HSCROLL;
    int n = Count(l);
    // A multicolumn list scrolls by column: the range is 0..columns-1, the page is the visible
    // whole columns, and the position is Top divided by rows. 20 items in 6 rows make 4 columns.
    if (s & LBS_MULTICOLUMN) {
        if (!(s & WS_HSCROLL)) return;
        int rows = Rows(l), cols = (n + rows - 1) / rows;
        int vis = std::max(1, int(Client(l).Right) / ColWidth(l));
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, cols - 1), UINT(vis), l.Top / rows, 0};
        if (s & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(l.Wnd, SB_HORZ, &si, TRUE);
        return;
    }
    if (s & WS_VSCROLL) {
        // Vertical scrolling counts items: the range is 0..count-1, the page is the items that
        // fit, and the position is Top.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), UINT(PageCount(l)), l.Top, 0};
        if (s & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(l.Wnd, SB_VERT, &si, TRUE);
    }
    // With no horizontal extent the horizontal bar is hidden, unless LBS_DISABLENOSCROLL is set.
    if ((s & WS_HSCROLL) && l.HExtent <= 0 && !(s & LBS_DISABLENOSCROLL)) ShowScrollBar(l.Wnd, SB_HORZ, FALSE);
    if ((s & WS_HSCROLL) && l.HExtent > 0) {
        // The horizontal range is the extent in pixels, with the client width as the page.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, l.HExtent - 1, UINT(Client(l).Right), l.XOffset, 0};
        if (s & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
        SetScrollInfo(l.Wnd, SB_HORZ, &si, TRUE);
    }
}

// The largest Top that still fills the view. With fixed heights it is the count minus the rows: 20
// items in 6 rows give 14.
int MaxTop(const L& l) {
    int n = Count(l);
    if (Style(l) & LBS_MULTICOLUMN) {
        int rows = Rows(l);
        int vis = std::max(1, int(Client(l).Right) / ColWidth(l));
        int cols = (n + rows - 1) / rows;
        return std::max(0, cols - vis) * rows;
    }
    if (!Variable(l)) return std::max(0, n - Rows(l));
    // With variable heights, the loop walks back from the end while the items still fit; the first
    // item of that tail is the answer.
    int h = Client(l).Bottom, y = 0, i = n;
    while (i > 0 && y + ItemH(l, i - 1) <= h) y += ItemH(l, --i);
    return std::min(i, std::max(0, n - 1));
}

// Clamps to 0..MaxTop and, with columns, rounds down to the start of a column, so Top stays a
// multiple of the rows: with 6 rows a request for 8 becomes 6.
void SetTop(L& l, int top) {
    top = std::clamp(top, 0, MaxTop(l));
    if (Style(l) & LBS_MULTICOLUMN) top -= top % Rows(l);
    if (top == l.Top) return;
    l.Top = top;
    UpdateScroll(l);
    InvalidateRect(l.Wnd, nullptr, TRUE);
}

// Scrolls the least amount that brings item i into full view. An item above Top becomes the new
// Top.
void ShowItem(L& l, int i) {
    if (i < 0) return;
    if (i < l.Top) {
        SetTop(l, i);
        return;
    }
    if (Style(l) & LBS_MULTICOLUMN) {
        int page = PageCount(l);
        // Past the visible columns, Top moves so that i's column becomes the last visible one.
        // With 6 rows, a 12-item page and i = 13, the request 7 rounds to Top 6.
        if (i >= l.Top + page) SetTop(l, i - page + Rows(l));
        return;
    }
    RECT r = ItemRect(l, i);
    // The item already ends above the bottom edge, so nothing moves.
    if (r.Bottom <= Client(l).Bottom) return;
    int top = l.Top;
    // Otherwise Top advances until the items from Top through i fit the client height. If i alone
    // is too tall, Top stops at i.
    while (top < i) {
        ++top;
        int y = 0;
        for (int k = top; k <= i; ++k) y += ItemH(l, k);
        if (y <= Client(l).Bottom) break;
    }
    SetTop(l, top);
}

void SetCaret(L& l, int i) {
    // Repaints both the old and the new caret item so the focus rectangle moves.
    if (i == l.Caret) return;
    InvalidateItem(l, l.Caret);
    l.Caret = i;
    InvalidateItem(l, i);
}

// Single selection: the current item is the selection.
void SetCur(L& l, int i) {
    if (i == l.Cur) return;
    InvalidateItem(l, l.Cur);
    l.Cur = i;
    InvalidateItem(l, i);
}

// The order of the ends does not matter. The range is clipped to existing items, only items whose
// state changes are repainted, and nothing is notified.
void SelectRange(L& l, int a, int b, bool on) {
    if (a > b) std::swap(a, b);
    for (int i = std::max(0, a); i <= b && i < Count(l); ++i)
        if (IsSel(l, i) != on) {
            SetSelFlag(l, i, on);
            InvalidateItem(l, i);
        }
}

void ClearAll(L& l) { SelectRange(l, 0, Count(l) - 1, false); }

// Asks for an item's height with WM_MEASUREITEM, starting from the current ItemHeight. A combo's
// list reports as the combo box, using its id, to the combo's parent. The result is at least 1.
int Measure(L& l, int index, ULONG_PTR data) {
    HWND owner = Owner(l);
    MEASUREITEMSTRUCT mi{};
    UINT id = UINT(GetWindowLongPtr(l.Combo ? l.Combo : l.Wnd, GWLP_ID));
    mi.CtlType = l.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mi.CtlID = id;
    mi.itemID = UINT(index);
    mi.itemHeight = UINT(l.ItemHeight);
    mi.itemData = data;
    RECT c = Client(l);
    mi.itemWidth = UINT(c.Right);
    HWND to = l.Combo ? GetParent(l.Combo) : owner;
    if (to) SendMessage(to, WM_MEASUREITEM, id, LPARAM(&mi));
    return std::max(1, int(mi.itemHeight));
}

// Compares case-insensitively, one character at a time through towlower. A proper prefix sorts
// first, so "ab" comes before "abc".
int CompareText(const String& a, const String& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        wint_t x = std::towlower(wint_t(a[i])), y = std::towlower(wint_t(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWith(const String& s, const String& prefix) {
    return s.size() >= prefix.size() && CompareText(s.substr(0, prefix.size()), prefix) == 0;
}

// A sorted list without strings cannot order its items itself: its owner compares two items'
// data (WM_COMPAREITEM; -1, 0 or 1 as item 1 goes before, with or after item 2).
int CompareData(const L& l, ULONG_PTR data, int i) {
    // The new data is item 1 with id -1; the existing item i is item 2. Without a parent the
    // answer is 1, so a new item sorts after every existing one.
    HWND ctl = l.Combo ? l.Combo : l.Wnd;
    HWND to = l.Combo ? GetParent(l.Combo) : GetParent(l.Wnd);
    if (!to) return 1;
    COMPAREITEMSTRUCT c{};
    c.CtlType = l.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
    c.CtlID = UINT(GetWindowLongPtr(ctl, GWLP_ID));
    c.hwndItem = ctl;
    c.itemID1 = UINT(-1);
    c.itemData1 = data;
    c.itemID2 = UINT(i);
    c.itemData2 = l.Items[i].Data;
    c.dwLocaleId = 0x0400; // the user's default locale
    return int(SendMessage(to, WM_COMPAREITEM, WPARAM(GetWindowLongPtr(ctl, GWLP_ID)), LPARAM(&c)));
}

// Returns the index used, or LB_ERR. LBS_NODATA lists reject inserts, and a null string makes an
// empty item.
LRESULT Insert(L& l, int index, LPARAM lp, bool sorted) {
    if (NoData(l)) return LB_ERR;
    TListBox::TItem it;
    if (HasStrings(l)) {
        const auto* s = reinterpret_cast<const Char*>(lp);
        it.Text = s ? String(s) : String();
    } else {
        it.Data = ULONG_PTR(lp);
    }
    int n = int(l.Items.size());
    // Sorted strings use a linear scan for the first item that sorts strictly after the new one,
    // so equal strings keep their arrival order.
    if (sorted && HasStrings(l)) {
        index = n;
        for (int i = 0; i < n; ++i)
            if (CompareText(it.Text, l.Items[i].Text) < 0) {
                index = i;
                break;
            }
    } else if (sorted) {
        // After the items that compare equal, so equal items keep the order they came in.
        int lo = 0, hi = n;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (CompareData(l, it.Data, mid) < 0) hi = mid;
            else lo = mid + 1;
        }
        index = lo;
    } else if (index < 0 || index > n) {
        if (index != -1) return LB_ERR;
        index = n;
    }
    it.Height = l.ItemHeight;
    // Variable owner-draw items are measured once, at insertion, with their final index.
    if (Style(l) & LBS_OWNERDRAWVARIABLE) it.Height = Measure(l, index, it.Data);
    l.Items.insert(l.Items.begin() + index, std::move(it));
    // Cur, Caret and Anchor at or after the insertion point move down by one so they keep naming
    // the same items. Cur is adjusted only in single selection.
    if (!MultiSel(l) && l.Cur >= index) ++l.Cur;
    if (l.Caret >= index) ++l.Caret;
    if (l.Anchor >= index) ++l.Anchor;
    UpdateScroll(l);
    InvalidateRect(l.Wnd, nullptr, TRUE);
    return index;
}

void DeleteNotify(L& l, int i) {
    // WM_DELETEITEM goes out only for owner-drawn lists without strings, carrying the item's data.
    if (!OwnerDraw(l) || HasStrings(l)) return;
    HWND to = l.Combo ? GetParent(l.Combo) : GetParent(l.Wnd);
    if (!to) return;
    DELETEITEMSTRUCT d{};
    HWND ctl = l.Combo ? l.Combo : l.Wnd;
    d.CtlType = l.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
    d.CtlID = UINT(GetWindowLongPtr(ctl, GWLP_ID));
    d.itemID = UINT(i);
    d.hwndItem = ctl;
    d.itemData = l.Items[i].Data;
    SendMessage(to, WM_DELETEITEM, d.CtlID, LPARAM(&d));
}

// Reports deletions from the last item back, then clears the items, the selection, the caret, the
// anchor and both scroll offsets.
void Reset(L& l) {
    if (!NoData(l))
        for (int i = int(l.Items.size()) - 1; i >= 0; --i) DeleteNotify(l, i);
    l.Items.clear();
    l.NoDataCount = 0;
    l.NoDataSel.clear();
    l.Cur = -1;
    l.Caret = -1;
    l.Anchor = -1;
    l.Top = 0;
    l.XOffset = 0;
    UpdateScroll(l);
    InvalidateRect(l.Wnd, nullptr, TRUE);
}

HFONT FontOf(const L& l) { return l.Font ? l.Font : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

int FontHeight(const L& l) {
    HDC dc = GetDC(l.Wnd);
    HGDIOBJ old = SelectObject(dc, FontOf(l));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(l.Wnd, dc);
    // A text list's item height is the font's tmHeight, at least 1.
    return std::max<int>(1, tm.tmHeight);
}

// Shrinks the window so the client height is a whole number of items: a 100-pixel client with
// 16-pixel items loses 4 pixels. InIntegral stops the WM_SIZE that this resize triggers from
// starting another one.
void ApplyIntegralHeight(L& l) {
    DWORD s = Style(l);
    if ((s & LBS_NOINTEGRALHEIGHT) || Variable(l) || l.Combo || l.InIntegral) return;
    RECT c = Client(l);
    int extra = c.Bottom % std::max(1, l.ItemHeight);
    // A client no taller than one item is left alone, so the list never shrinks to nothing.
    if (extra == 0 || c.Bottom <= l.ItemHeight) return;
    RECT w;
    GetWindowRect(l.Wnd, &w);
    l.InIntegral = true;
    SetWindowPos(l.Wnd, nullptr, 0, 0, w.Right - w.Left, w.Bottom - w.Top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    l.InIntegral = false;
}

// A DC in wParam (a subclassing control painting through us) is used as given.
void Paint(L& l, HDC given) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(l.Wnd, &ps);
    HWND owner = Owner(l);
    HBRUSH br = nullptr;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // The owner may supply the background brush and set colours on the DC through
    // WM_CTLCOLORLISTBOX. Those colours are then used for unselected items.
    if (owner) br = reinterpret_cast<HBRUSH>(SendMessage(owner, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(l.Wnd)));
    if (!br) br = GetSysColorBrush(COLOR_WINDOW);
    RECT c = Client(l);
    FillRect(dc, &c, br);
    HGDIOBJ old = SelectObject(dc, FontOf(l));
    COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    bool enabled = IsWindowEnabled(l.Wnd) != 0;
    // A drop-down never holds the focus itself, so it shows focus whenever it has a caret.
    bool focused = l.Focused || (l.Combo && l.Caret >= 0);
    int n = Count(l);
    for (int i = l.Top; i < n; ++i) {
        RECT r = ItemRect(l, i);
        // A single-column list stops at the first row below the client area. A multicolumn list
        // goes on to later columns and stops at the first column right of the client area.
        if (r.Top >= c.Bottom && !(Style(l) & LBS_MULTICOLUMN)) break;
        if (r.Left >= c.Right) break;
        bool sel = IsSel(l, i);
        if (OwnerDraw(l)) {
            DRAWITEMSTRUCT d{};
            HWND ctl = l.Combo ? l.Combo : l.Wnd;
            d.CtlType = l.Combo ? ODT_COMBOBOX : ODT_LISTBOX;
            d.CtlID = UINT(GetWindowLongPtr(ctl, GWLP_ID));
            d.itemID = UINT(i);
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = (sel ? ODS_SELECTED : 0) | (focused && i == l.Caret ? ODS_FOCUS : 0) |
                          (enabled ? 0 : ODS_DISABLED);
            d.hwndItem = l.Wnd;
            d.hDC = dc;
            d.rcItem = r;
            // LBS_NODATA lists have no data to pass, so the owner gets 0.
            d.itemData = NoData(l) ? 0 : l.Items[i].Data;
            HWND to = l.Combo ? GetParent(l.Combo) : GetParent(l.Wnd);
            if (to) SendMessage(to, WM_DRAWITEM, d.CtlID, LPARAM(&d));
            continue;
        }
        if (sel) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        } else {
            // A disabled list draws unselected text in grey; selected items keep the highlight
            // colours.
            SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
            SetBkColor(dc, back);
        }
        const String& s = l.Items[i].Text;
        RECT tr = r;
        tr.Left += 2;
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, s.c_str(), int(s.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Drop-downs get no focus rectangle; the highlight alone marks their item.
        if (focused && i == l.Caret && !l.Combo) DrawFocusRect(dc, &r);
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(dc, old);
    if (!given) EndPaint(l.Wnd, &ps);
}

// A click or key in a single-selection list.
void SingleSelect(L& l, int i) {
    // Caret and scrolling always follow. LBN_SELCHANGE, and the combo's internal message, go out
    // only when the selection actually changed.
    if (i < 0) return;
    bool changed = i != l.Cur;
    SetCur(l, i);
    SetCaret(l, i);
    ShowItem(l, i);
    if (changed) {
        Notify(l, LBN_SELCHANGE);
        if (l.Combo) SendMessage(l.Combo, WM_LBTRACKPOINT_INTERNAL, 0, 0);
    }
}

// Shift selects from Anchor to i, adding to the selection with Ctrl and replacing it without. A
// plain move selects only i and makes it the anchor. Ctrl alone moves just the caret.
// LBN_SELCHANGE is sent on every call.
void ExtendedTo(L& l, int i, bool shift, bool ctrl) {
    if (i < 0) return;
    if (!Extended(l)) { // LBS_MULTIPLESEL: keys only move the caret
        SetCaret(l, i);
        ShowItem(l, i);
        return;
    }
    if (shift) {
        // A missing anchor counts as the first item.
        if (l.Anchor < 0) l.Anchor = 0;
        if (!ctrl) ClearAll(l);
        SelectRange(l, l.Anchor, i, true);
    } else if (!ctrl) {
        ClearAll(l);
        SelectRange(l, i, i, true);
        l.Anchor = i;
    }
    SetCaret(l, i);
    ShowItem(l, i);
    Notify(l, LBN_SELCHANGE);
}

void KeyDown(L& l, WPARAM vk) {
    int n = Count(l);
    if (n == 0) return;
    // With LBS_WANTKEYBOARDINPUT the parent sees the key first. -2 means it handled the key, an
    // index 0..count-1 moves there, and any other answer lets default handling go on.
    if ((Style(l) & LBS_WANTKEYBOARDINPUT) && !l.Combo) {
        HWND p = GetParent(l.Wnd);
        LRESULT r = p ? SendMessage(p, WM_VKEYTOITEM, MAKEWPARAM(WORD(vk), WORD(l.Caret)), LPARAM(l.Wnd)) : -1;
        if (r == -2) return;
        if (r >= 0 && r < n) {
            if (MultiSel(l)) ExtendedTo(l, int(r), false, false);
            else SingleSelect(l, int(r));
            return;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // Keys move from the caret. With no caret, single selection starts from Cur and multiple
    // selection from item 0.
    int cur = l.Caret < 0 ? (MultiSel(l) ? 0 : l.Cur) : l.Caret;
    int to = cur;
    // A page step is one less than the items that fit, so one item stays in view across pages; a
    // multicolumn list pages by the full page.
    int page = std::max(1, PageCount(l) - (Style(l) & LBS_MULTICOLUMN ? 0 : 1));
    bool multicol = (Style(l) & LBS_MULTICOLUMN) != 0;
    switch (vk) {
    case VK_UP: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = cur < 0 ? 0 : cur + 1; break;
    // In a multicolumn list Left and Right move a whole column, which is Rows items.
    case VK_LEFT: to = cur < 0 ? 0 : cur - (multicol ? Rows(l) : 1); break;
    case VK_RIGHT: to = cur < 0 ? 0 : cur + (multicol ? Rows(l) : 1); break;
    case VK_PRIOR: to = cur < 0 ? 0 : cur - page; break;
    case VK_NEXT: to = cur < 0 ? 0 : cur + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
        // In multiple selection, or with Ctrl in extended selection, Space toggles the caret item
        // and makes it the anchor. Plain or Shift+Space in extended selection selects as a click
        // would.
        if (MultiSel(l) && cur >= 0) {
            if (!Extended(l) || ctrl) {
                SetSelFlag(l, cur, !IsSel(l, cur));
                l.Anchor = cur;
            } else {
                ExtendedTo(l, cur, shift, false);
                return;
            }
            InvalidateItem(l, cur);
            Notify(l, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    // Clamping stops a step past either end at the first or last item.
    to = std::clamp(to, 0, n - 1);
    if (MultiSel(l)) ExtendedTo(l, to, shift, ctrl);
    else SingleSelect(l, to);
}

// A printable character jumps to the next item whose text starts with it, ignoring case. The
// search begins after the caret and wraps round; characters below 32 are ignored.
void CharKey(L& l, Char c) {
    int n = Count(l);
    if (n == 0 || c < 32 || !HasStrings(l) || NoData(l)) return;
    if ((Style(l) & LBS_WANTKEYBOARDINPUT) && OwnerDraw(l) && !HasStrings(l)) return;
    int start = l.Caret < 0 ? -1 : l.Caret;
    String key(1, c);
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (StartsWith(l.Items[i].Text, key)) {
            if (MultiSel(l)) ExtendedTo(l, i, false, false);
            else SingleSelect(l, i);
            return;
        }
    }
}

// Searches from the item after start and wraps round once; a start outside the list begins at item
// 0. Exact mode compares the whole text, otherwise a prefix is enough, and both ignore case.
LRESULT Find(const L& l, int start, const Char* s, bool exact) {
    int n = Count(l);
    if (n == 0 || !s || NoData(l)) return LB_ERR;
    // Without strings the "text" is item data, never to be read as characters.
    String key = HasStrings(l) ? String(s) : String();
    for (int k = 1; k <= n; ++k) {
        // With 5 items and start 3, the items are tried in the order 4, 0, 1, 2, 3.
        int i = ((start < 0 || start >= n ? -1 : start) + k) % n;
        if (!HasStrings(l)) {
            // Sorted data lists ask the owner to compare. Unsorted ones compare the lParam value
            // directly with each item's data.
            bool same = (Style(l) & LBS_SORT) ? CompareData(l, ULONG_PTR(s), i) == 0 : l.Items[i].Data == ULONG_PTR(s);
            if (same) return i;
            continue;
        }
        if (exact ? CompareText(l.Items[i].Text, key) == 0 : StartsWith(l.Items[i].Text, key)) return i;
    }
    return LB_ERR;
}

void MouseAt(L& l, int x, int y, bool down, WPARAM keys) {
    bool outside = false;
    int i = ItemAt(l, x, y, &outside);
    if (i < 0) return;
    // down false means a move with the button held. LBS_MULTIPLESEL ignores such drags.
    if (!down) { // dragging
        if (Style(l) & LBS_MULTIPLESEL) return;
        // Dragging outside the client area scrolls the nearest item into view.
        if (outside) ShowItem(l, i);
        // An extended drag reselects exactly the items from Anchor to the item under the mouse.
        if (Extended(l)) {
            if (i != l.Caret) {
                ClearAll(l);
                SelectRange(l, l.Anchor, i, true);
                SetCaret(l, i);
                Notify(l, LBN_SELCHANGE);
            }
        } else {
            SingleSelect(l, i);
        }
        return;
    }
    // A click outside the client area, which can arrive under capture, does nothing.
    if (outside) return;
    // In multiple selection, each click toggles one item and makes it the anchor.
    if (Style(l) & LBS_MULTIPLESEL) {
        SetSelFlag(l, i, !IsSel(l, i));
        InvalidateItem(l, i);
        l.Anchor = i;
        SetCaret(l, i);
        Notify(l, LBN_SELCHANGE);
    } else if (Extended(l)) {
        bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
        // Ctrl-click toggles one item and moves the anchor to it.
        if (ctrl && !shift) {
            SetSelFlag(l, i, !IsSel(l, i));
            InvalidateItem(l, i);
            l.Anchor = i;
            SetCaret(l, i);
            Notify(l, LBN_SELCHANGE);
        } else {
            ExtendedTo(l, i, shift, ctrl);
        }
    } else {
        SingleSelect(l, i);
    }
}

LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM lp) {
    L* l = GetListBox(h);
    // The state is made at WM_NCCREATE so that WM_CREATE and later messages find it. A list
    // created as COMBOLBOX with create parameters takes those parameters as its combo box.
    if (m == WM_NCCREATE) {
        auto p = std::make_unique<L>();
        p->Wnd = h;
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        p->WantV = (cs->style & WS_VSCROLL) != 0;
        p->WantH = (cs->style & WS_HSCROLL) != 0;
        // lpszClass may be an atom rather than a string, so it is compared only when it is a real
        // pointer.
        if (cs->lpCreateParams && cs->lpszClass && !IS_INTRESOURCE(cs->lpszClass) &&
            CompareText(String(cs->lpszClass), u"COMBOLBOX") == 0)
            p->Combo = static_cast<HWND>(cs->lpCreateParams);
        Lists()[h] = std::move(p);
        return DefWindowProc(h, m, w, lp);
    }
    if (!l) return DefWindowProc(h, m, w, lp);
    L& L_ = *l;
    switch (m) {
    case WM_CREATE: {
        // The item height starts at the font height. Fixed owner draw asks the owner once, with
        // index 0 and no data.
        L_.ItemHeight = FontHeight(L_);
        if (Style(L_) & LBS_OWNERDRAWFIXED) L_.ItemHeight = Measure(L_, 0, 0);
        ApplyIntegralHeight(L_);
        UpdateScroll(L_);
        return 0;
    }
    case WM_NCDESTROY: {
        // The owner hears of every item's deletion before the state goes; the map entry is erased
        // after default processing.
        if (!NoData(L_))
            for (int i = int(L_.Items.size()) - 1; i >= 0; --i) DeleteNotify(L_, i);
        LRESULT r = DefWindowProc(h, m, w, lp);
        Lists().erase(h);
        return r;
    }
    case WM_SIZE:
        ApplyIntegralHeight(L_);
        // Top is re-clamped after a resize so the view stays filled when the list grows.
        SetTop(L_, L_.Top);
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_PAINT: Paint(L_, reinterpret_cast<HDC>(w)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        L_.Font = reinterpret_cast<HFONT>(w);
        // Owner-drawn heights came from the owner, so a new font leaves them as they are.
        if (!OwnerDraw(L_)) L_.ItemHeight = FontHeight(L_);
        ApplyIntegralHeight(L_);
        UpdateScroll(L_);
        // LOWORD(lParam) is the redraw flag.
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LRESULT(L_.Font);
    case WM_GETDLGCODE: return 0x0001 | 0x0080; // arrows, chars
    case WM_MOUSEACTIVATE:
        if (L_.Combo) return MA_NOACTIVATE; // a drop-down never takes the focus
        return DefWindowProc(h, m, w, lp);
    case WM_SETFOCUS:
        L_.Focused = true;
        // On focus, a single-selection list gets its caret at the current item.
        if (L_.Caret < 0 && !MultiSel(L_)) L_.Caret = L_.Cur;
        InvalidateItem(L_, L_.Caret);
        Notify(L_, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        L_.Focused = false;
        InvalidateItem(L_, L_.Caret);
        Notify(L_, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KEYDOWN: KeyDown(L_, w); return 0;
    case WM_CHAR: CharKey(L_, Char(w)); return 0;
    case WM_LBUTTONDOWN:
        // A drop-down's clicks go to the combo box through its internal messages, with wParam
        // telling whether the point was outside the list.
        if (L_.Combo) {
            bool outside = false;
            ItemAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &outside);
            SendMessage(L_.Combo, WM_LBBUTTONDOWN_INTERNAL, outside, lp);
            return 0;
        }
        if (GetFocus() != h) SetFocus(h);
        MouseAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), true, w);
        // Tracking together with capture makes later moves extend the selection until button up or
        // loss of capture.
        L_.Tracking = true;
        SetCapture(h);
        return 0;
    case WM_MOUSEMOVE:
        if (L_.Combo) {
            // Only a dropped-down list follows the mouse; a simple combo's list waits for a click.
            if (!(Style(L_) & WS_POPUP)) return 0;
            bool outside = false;
            int i = ItemAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &outside);
            // Hovering moves the highlight without sending selection notifications.
            if (!outside && i >= 0 && i != L_.Cur) {
                SetCur(L_, i);
                SetCaret(L_, i);
            }
            return 0;
        }
        if (L_.Tracking && GetCapture() == h) MouseAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), false, w);
        return 0;
    case WM_LBUTTONUP:
        if (L_.Combo) {
            bool outside = false;
            ItemAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &outside);
            SendMessage(L_.Combo, WM_LBBUTTONUP_INTERNAL, outside, lp);
            return 0;
        }
        if (L_.Tracking) {
            L_.Tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED: L_.Tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
        if (L_.Combo) {
            // The double click first acts as a click.
            SendMessage(h, WM_LBUTTONDOWN, w, lp);
            // A simple combo's always-shown list reports double clicks for the combo box.
            HWND owner = GetParent(L_.Combo);
            if (!(Style(L_) & WS_POPUP) && owner)
                SendMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtr(L_.Combo, GWLP_ID)), CBN_DBLCLK),
                            LPARAM(L_.Combo));
            return 0;
        }
        bool outside = false;
        int i = ItemAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &outside);
        // LBN_DBLCLK is sent only for a double click on an item inside the client area.
        if (!outside && i >= 0) Notify(L_, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Each full wheel notch scrolls 3 items, or 3 columns in a multicolumn list. A positive
        // delta scrolls up, and a delta below one notch scrolls nothing.
        int d = -GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3;
        SetTop(L_, L_.Top + d * ((Style(L_) & LBS_MULTICOLUMN) ? Rows(L_) : 1));
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        bool cols = (Style(L_) & LBS_MULTICOLUMN) != 0;
        if (m == WM_HSCROLL && !cols) {
            // A single-column list scrolls sideways in pixels: 8 per line and a client width per
            // page. The offset is clamped so the far end of the extent can just reach the right
            // edge.
            int x = L_.XOffset, page = Client(L_).Right;
            switch (LOWORD(w)) {
            case SB_LINELEFT: x -= 8; break;
            case SB_LINERIGHT: x += 8; break;
            case SB_PAGELEFT: x -= page; break;
            case SB_PAGERIGHT: x += page; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: x = HIWORD(w); break;
            case SB_LEFT: x = 0; break;
            }
            L_.XOffset = std::clamp(x, 0, std::max(0, L_.HExtent - int(Client(L_).Right)));
            UpdateScroll(L_);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        // Vertical bars, and multicolumn horizontal bars, scroll by item or by column. Thumb
        // positions count columns, so they are multiplied by the rows.
        int unit = cols ? Rows(L_) : 1, page = std::max(1, PageCount(L_) - (cols ? 0 : 1));
        int top = L_.Top;
        switch (LOWORD(w)) {
        case SB_LINEUP: top -= unit; break;
        case SB_LINEDOWN: top += unit; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_TOP: top = 0; break;
        // SB_BOTTOM asks for a position past the end, which SetTop clamps to MaxTop.
        case SB_BOTTOM: top = Count(L_); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = HIWORD(w) * unit; break;
        }
        SetTop(L_, top);
        return 0;
    }

    // Only LB_ADDSTRING sorts; LB_INSERTSTRING places the item at the given index even in a sorted
    // list.
    case LB_ADDSTRING: return Insert(L_, -1, lp, (Style(L_) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(L_, int(w), lp, false);
    case LB_DELETESTRING: {
        int i = int(w);
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        if (NoData(L_)) {
            L_.NoDataCount--;
        } else {
            DeleteNotify(L_, i);
            L_.Items.erase(L_.Items.begin() + i);
        }
        // An index that pointed at the deleted item becomes -1, and later ones move up by one.
        auto fix = [&](int& v) {
            if (v == i) v = -1;
            else if (v > i) --v;
        };
        fix(L_.Cur);
        fix(L_.Caret);
        fix(L_.Anchor);
        SetTop(L_, L_.Top);
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        // Returns the count that remains.
        return Count(L_);
    }
    case LB_RESETCONTENT: Reset(L_); return 0;
    case LB_GETCOUNT: return Count(L_);
    case LB_SETCOUNT: {
        if (!NoData(L_)) return LB_ERR;
        // Only LBS_NODATA lists accept a count. Shrinking drops the selections, Cur and Caret that
        // lie past the new end.
        L_.NoDataCount = int(w);
        for (auto it = L_.NoDataSel.begin(); it != L_.NoDataSel.end();)
            it = *it >= int(w) ? L_.NoDataSel.erase(it) : std::next(it);
        if (L_.Cur >= int(w)) L_.Cur = -1;
        if (L_.Caret >= int(w)) L_.Caret = -1;
        SetTop(L_, L_.Top);
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case LB_GETTEXT: {
        int i = int(w);
        if (i < 0 || i >= Count(L_) || NoData(L_)) return LB_ERR;
        // Without strings, the item's data is written as a ULONG_PTR and its size is returned.
        if (!HasStrings(L_)) {
            if (lp) *reinterpret_cast<ULONG_PTR*>(lp) = L_.Items[i].Data;
            return sizeof(ULONG_PTR);
        }
        const String& s = L_.Items[i].Text;
        if (lp) {
            auto* buf = reinterpret_cast<Char*>(lp);
            // The caller's buffer must hold the text plus its terminator; LB_GETTEXTLEN gives the
            // length.
            std::copy(s.begin(), s.end(), buf);
            buf[s.size()] = 0;
        }
        return LRESULT(s.size());
    }
    case LB_GETTEXTLEN: {
        int i = int(w);
        if (i < 0 || i >= Count(L_) || NoData(L_)) return LB_ERR;
        return HasStrings(L_) ? LRESULT(L_.Items[i].Text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    case LB_SETCURSEL: {
        // Single selection only. -1 clears the selection and still returns LB_ERR; an out-of-range
        // index also clears it first.
        if (MultiSel(L_)) return LB_ERR;
        int i = int(w);
        if (i < -1 || i >= Count(L_)) {
            SetCur(L_, -1);
            return LB_ERR;
        }
        SetCur(L_, i);
        SetCaret(L_, i);
        ShowItem(L_, i);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        // A multiple-selection list reports its caret as the current item.
        if (MultiSel(L_)) return L_.Caret;
        return L_.Cur;
    case LB_SETSEL: {
        if (!MultiSel(L_)) return LB_ERR;
        int i = int(lp);
        // lParam -1 selects or deselects every item without moving the caret or the anchor.
        if (i == -1) {
            SelectRange(L_, 0, Count(L_) - 1, w != 0);
            return 0;
        }
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        SelectRange(L_, i, i, w != 0);
        L_.Anchor = i;
        SetCaret(L_, i);
        return 0;
    }
    case LB_SELITEMRANGE:
        if (!MultiSel(L_)) return LB_ERR;
        // The range arrives as the two 16-bit halves of lParam.
        SelectRange(L_, LOWORD(lp), HIWORD(lp), w != 0);
        return 0;
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(L_)) return LB_ERR;
        int a = int(w), b = int(lp);
        // The order of the two indices picks the action: ascending selects, descending deselects.
        if (a <= b) SelectRange(L_, a, b, true);
        else SelectRange(L_, b, a, false);
        return 0;
    }
    case LB_GETSEL: {
        int i = int(w);
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        return IsSel(L_, i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
        if (!MultiSel(L_)) return LB_ERR;
        int c = 0;
        for (int i = 0; i < Count(L_); ++i) c += IsSel(L_, i);
        return c;
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(L_)) return LB_ERR;
        int* out = reinterpret_cast<int*>(lp);
        int c = 0;
        // Writes at most wParam indices, lowest first. A null buffer only counts them.
        for (int i = 0; i < Count(L_) && c < int(w); ++i)
            if (IsSel(L_, i)) {
                if (out) out[c] = i;
                ++c;
            }
        return c;
    }
    case LB_SETTOPINDEX:
        // The index must exist, except that an empty list accepts 0.
        if (int(w) < 0 || int(w) >= std::max(1, Count(L_))) return LB_ERR;
        SetTop(L_, int(w));
        return 0;
    case LB_GETTOPINDEX: return L_.Top;
    case LB_SETITEMDATA: {
        int i = int(w);
        if (NoData(L_)) return LB_ERR;
        // -1 sets the data of every item.
        if (i == -1) {
            for (auto& it : L_.Items) it.Data = ULONG_PTR(lp);
            return 0;
        }
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        L_.Items[i].Data = ULONG_PTR(lp);
        return 0;
    }
    case LB_GETITEMDATA: {
        int i = int(w);
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        return NoData(L_) ? 0 : LRESULT(L_.Items[i].Data);
    }
    case LB_SETITEMHEIGHT: {
        int hgt = LOWORD(lp);
        // Heights are limited to 1..255.
        if (hgt <= 0 || hgt > 255) return LB_ERR;
        if (Variable(L_)) {
            int i = int(w);
            if (i < 0 || i >= int(L_.Items.size())) return LB_ERR;
            L_.Items[i].Height = hgt;
        } else {
            L_.ItemHeight = hgt;
            ApplyIntegralHeight(L_);
        }
        SetTop(L_, L_.Top);
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case LB_GETITEMHEIGHT: {
        if (Variable(L_)) {
            int i = int(w);
            // An empty variable list reports the default height for any index.
            if (i < 0 || i >= int(L_.Items.size())) return L_.Items.empty() ? L_.ItemHeight : LB_ERR;
            return L_.Items[i].Height;
        }
        return L_.ItemHeight;
    }
    case LB_GETITEMRECT: {
        int i = int(w);
        // Index 0 of an empty list is allowed and gets the rectangle where the first item would
        // go.
        if (i < 0 || (i >= Count(L_) && !(i == 0 && Count(L_) == 0)) || !lp) return LB_ERR;
        *reinterpret_cast<RECT*>(lp) = ItemRect(L_, i);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        int i = ItemAt(L_, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), &outside);
        // For an empty list, the high word 1 marks the point as outside.
        if (i < 0) return MAKELRESULT(0, 1);
        if (!outside) {
            RECT r = ItemRect(L_, i);
            // A point below the item's rectangle or right of the row's full width counts as
            // outside, for example a point below the last item.
            if (GET_Y_LPARAM(lp) >= r.Bottom || GET_X_LPARAM(lp) >= r.Right + L_.XOffset) outside = true;
        }
        return MAKELRESULT(WORD(i), WORD(outside ? 1 : 0));
    }
    case LB_FINDSTRING: return Find(L_, int(w), reinterpret_cast<const Char*>(lp), false);
    case LB_FINDSTRINGEXACT: return Find(L_, int(w), reinterpret_cast<const Char*>(lp), true);
    case LB_SELECTSTRING: {
        LRESULT i = Find(L_, int(w), reinterpret_cast<const Char*>(lp), false);
        if (i == LB_ERR) return LB_ERR;
        // A multiple-selection list only moves the caret and scrolls; the selection itself is left
        // unchanged.
        if (MultiSel(L_)) {
            SetCaret(L_, int(i));
            ShowItem(L_, int(i));
        } else {
            SetCur(L_, int(i));
            SetCaret(L_, int(i));
            ShowItem(L_, int(i));
        }
        return i;
    }
    case LB_SETHORIZONTALEXTENT:
        L_.HExtent = int(w);
        // Shrinking the extent pulls XOffset back so no blank area is left scrolled into view.
        L_.XOffset = std::clamp(L_.XOffset, 0, std::max(0, L_.HExtent - int(Client(L_).Right)));
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETHORIZONTALEXTENT: return L_.HExtent;
    case LB_SETCARETINDEX: {
        int i = int(w);
        if (i < 0 || i >= Count(L_)) return LB_ERR;
        SetCaret(L_, i);
        if (!MultiSel(L_)) SetCur(L_, i);
        // A nonzero LOWORD(lParam) leaves the scroll position alone.
        if (!LOWORD(lp)) ShowItem(L_, i);
        return 0;
    }
    // A single-selection list with no caret reports Cur.
    case LB_GETCARETINDEX: return MultiSel(L_) ? L_.Caret : (L_.Caret >= 0 ? L_.Caret : L_.Cur);
    case LB_SETCOLUMNWIDTH:
        L_.ColumnWidth = int(w);
        UpdateScroll(L_);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_SETANCHORINDEX:
        // -1 clears the anchor.
        if (int(w) < -1 || int(w) >= Count(L_)) return LB_ERR;
        L_.Anchor = int(w);
        return 0;
    case LB_GETANCHORINDEX: return L_.Anchor;
    }
    return DefWindowProc(h, m, w, lp);
}

} // namespace

// Both classes share ListProc. LISTBOX uses its parent's DC class, while COMBOLBOX, used as a
// drop-down, saves the bits under it and casts a drop shadow.
void RegisterListBoxClasses() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &ListProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = u"LISTBOX";
    RegisterClassEx(&wc);
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_DROPSHADOW | CS_GLOBALCLASS;
    wc.lpszClassName = u"COMBOLBOX";
    RegisterClassEx(&wc);
}

} // namespace wm
