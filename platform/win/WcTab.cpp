// The tab control: tabs above a raised display area. In one row, a pair of arrow buttons at the
// right scrolls the row when the tabs do not fit; with TCS_MULTILINE the tabs wrap into rows
// instead, stretched to the full width, and the row holding the selected tab turns to the front
// (next to the display area). TCS_BUTTONS draws the tabs as push buttons over a borderless
// area, TCS_FLATBUTTONS as flat ones. An image list's images sit left of the captions.
// Changing the selection by mouse or key asks the parent first (TCN_SELCHANGING, vetoed by a
// nonzero answer), then tells it (TCN_SELCHANGE); TCM_SETCURSEL changes it quietly.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>
#include <vector>

namespace {

// One tab: its caption, its image index (-1 for none) and the caller's value that TCM_GETITEM
// hands back.
struct TTab {
    String Text;
    int Image = -1;
    LPARAM Param = 0;
};

// Per-window state, reached through the pointer in window long 0; Sel and Hot use -1 for no tab.
struct TTabState {
    std::vector<TTab> Tabs;
    int Sel = -1;
    int First = 0; // first tab shown when a single row scrolls
    HFONT Font = nullptr;
    HIMAGELIST Images = nullptr;
    bool Focus = false;
    // Index of the tab under the mouse; set only with TCS_HOTTRACK and cleared on leave and on
    // every deletion.
    int Hot = -1;
};

constexpr int kTabHeight = 20, kPadX = TAB_PADDING_X, kArrow = TAB_ARROW_SIZE, kMargin = 2, kImageGap = TAB_IMAGE_GAP,
              kButtonGap = 3;

// Null when no state is attached, which TabProc checks before handling any message.
TTabState* StateOf(HWND h) { return reinterpret_cast<TTabState*>(GetWindowLongPtr(h, 0)); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
bool IsButtons(HWND h) { return (StyleOf(h) & TCS_BUTTONS) != 0; }
bool IsMulti(HWND h) { return (StyleOf(h) & TCS_MULTILINE) != 0; }

// An image index outside the list's count gets neither room in the layout nor a drawn image.
bool HasImage(const TTabState& s, const TTab& t) { return t.Image >= 0 && t.Image < ImageList_GetImageCount(s.Images); }

SIZE ImageSize(const TTabState& s) {
    SIZE sz{};
    if (s.Images) ImageList_GetIconSize(s.Images, &sz.cx, &sz.cy);
    return sz;
}

// Measures with the control's font, or the default GUI font when none is set, the same choice
// Paint makes, so measured widths match drawn text.
int TextWidth(HWND h, TTabState& s, const String& t) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), int(t.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return sz.cx;
}

// At least 20 pixels, taller for tall images: 16-pixel images give max(20, 22) = 22.
int RowHeight(const TTabState& s) { return std::max(kTabHeight, ImageSize(s).cy + 6); }

// Where every tab goes, in client coordinates; a single row before scrolling.
struct TLayout {
    std::vector<RECT> Items;
    std::vector<int> RowOf;
    int Rows = 1;
    int Strip = 0; // height of the band of tabs above the display area
};

// Rebuilt on every paint, hit test and query with no cache, so changes to tabs, font, images or
// size take effect at once.
TLayout Layout(HWND h, TTabState& s) {
    TLayout lay;
    RECT cr;
    GetClientRect(h, &cr);
    DWORD style = StyleOf(h);
    bool buttons = (style & TCS_BUTTONS) != 0, multi = (style & TCS_MULTILINE) != 0;
    int gap = buttons ? kButtonGap : 0;
    int rowH = RowHeight(s);
    int left = buttons ? 0 : kMargin;
    // Usable width between the margins; buttons use the full client width. Never below 1.
    int avail = std::max(1, int(cr.Right) - (buttons ? 0 : kMargin) - left);
    int imgW = ImageSize(s).cx;
    std::vector<int> widths;
    // Each width is text plus padding on both sides, plus the image and its gap when the tab has a
    // valid image.
    for (auto& t : s.Tabs) widths.push_back(TextWidth(h, s, t.Text) + 2 * kPadX + (HasImage(s, t) ? imgW + kImageGap : 0));

    // Rows by wrapping; a tab wider than the control gets a row of its own.
    std::vector<int> xs;
    int row = 0, x = 0;
    for (int w : widths) {
        // Only multiline wraps, and never before the first tab of a row, so an over-wide tab still
        // gets placed. A single row just keeps growing past the edge and is scrolled instead.
        if (multi && x > 0 && x + w > avail) {
            ++row;
            x = 0;
        }
        xs.push_back(x);
        lay.RowOf.push_back(row);
        // x carries the gap after each tab, so the wrap test counts the previous tab's trailing
        // gap.
        x += w + gap;
    }
    lay.Rows = row + 1;
    std::vector<int> extra(widths.size(), 0), shift(widths.size(), 0);
    // Stretching applies to tabs only (buttons keep their natural widths), needs more than one
    // row, and is skipped with TCS_RAGGEDRIGHT.
    if (multi && !buttons && lay.Rows > 1 && !(style & TCS_RAGGEDRIGHT)) {
        // Every row stretches to the full width, its spare pixels shared among its tabs.
        for (int r = 0; r < lay.Rows; ++r) {
            std::vector<std::size_t> members;
            int used = 0;
            for (std::size_t i = 0; i < widths.size(); ++i)
                if (lay.RowOf[i] == r) {
                    members.push_back(i);
                    used += widths[i];
                }
            int spare = avail - used;
            if (spare <= 0 || members.empty()) continue;
            int n = int(members.size()), given = 0;
            for (int k = 0; k < n; ++k) {
                // The remainder goes one pixel each to the first tabs: spare 10 over 3 tabs gives
                // 4, 3, 3 extra pixels and shifts 0, 4, 7.
                int add = spare / n + (k < spare % n ? 1 : 0);
                shift[members[std::size_t(k)]] = given;
                extra[members[std::size_t(k)]] = add;
                given += add;
            }
        }
    }
    // Row of the selected tab; row 0 when nothing valid is selected.
    int selRow = s.Sel >= 0 && s.Sel < int(lay.RowOf.size()) ? lay.RowOf[std::size_t(s.Sel)] : 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        int r = lay.RowOf[i];
        int top;
        if (buttons) {
            // Button rows stay in order from the top and do not rotate.
            top = r * (rowH + gap);
        } else {
            // Rows turn round so that the selected one lies against the display area.
            int pos = (r - selRow + lay.Rows) % lay.Rows;
            top = kMargin + (lay.Rows - 1 - pos) * rowH;
        }
        int l = left + xs[i] + shift[i];
        lay.Items.push_back(RECT(l, top, l + widths[i] + extra[i], top + rowH));
    }
    // Button rows include a gap below each; tab rows include the top margin.
    lay.Strip = buttons ? lay.Rows * (rowH + gap) : kMargin + lay.Rows * rowH;
    return lay;
}

// Only a single row overflows: the unscrolled right edge of the last tab is compared with the
// client width less the margin.
bool Overflows(HWND h, const TLayout& lay) {
    if (IsMulti(h) || lay.Items.empty()) return false;
    RECT cr;
    GetClientRect(h, &cr);
    return lay.Items.back().Right > cr.Right - kMargin;
}

// The visible rectangle of tab i (shifted by the scroll), or an empty one when scrolled away.
RECT ItemRect(HWND h, TTabState& s, const TLayout& lay, int i) {
    if (i < 0 || i >= int(lay.Items.size())) return RECT();
    RECT x = lay.Items[std::size_t(i)];
    if (IsMulti(h)) return x;
    // The scroll offset is the distance from tab 0 to tab First; a First of 0 or out of range
    // means no shift.
    int shift = s.First > 0 && s.First < int(lay.Items.size()) ? lay.Items[std::size_t(s.First)].Left - lay.Items[0].Left : 0;
    x.Offset(-shift, 0);
    // Tabs scrolled off to the left collapse to zero width, so nothing can hit them and their
    // rectangle is empty.
    if (i < s.First) return RECT(x.Left, x.Top, x.Left, x.Bottom);
    return x;
}
RECT ItemRect(HWND h, TTabState& s, int i) { return ItemRect(h, s, Layout(h, s), i); }

// which 1 is the rightmost arrow, 0 the one just left of it; both are kArrow squares at the top
// margin.
RECT ArrowRect(HWND h, int which) {
    RECT cr;
    GetClientRect(h, &cr);
    int right = cr.Right - (which == 1 ? 0 : kArrow);
    return RECT(right - kArrow, kMargin, right, kMargin + kArrow);
}

// In a single row the search starts at First, skipping tabs scrolled away.
int HitItem(HWND h, TTabState& s, TPoint p) {
    TLayout lay = Layout(h, s);
    for (int i = IsMulti(h) ? 0 : s.First; i < int(s.Tabs.size()); ++i)
        if (ItemRect(h, s, lay, i).Contains(p)) return i;
    return -1;
}

// Returns the parent's answer; with no parent it is 0, so a change is never vetoed.
LRESULT NotifyParent(HWND h, UINT code) {
    HWND parent = GetParent(h);
    if (!parent) return 0;
    NMHDR nm{h, UINT_PTR(GetWindowLongPtr(h, GWLP_ID)), code};
    return SendMessage(parent, WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
}

// Scrolls left in one jump to i. Scrolling right moves First one tab at a time until tab i's
// shifted right edge fits the limit, which leaves room for the arrows when the row overflows.
void EnsureVisible(HWND h, TTabState& s, int i) {
    if (i < 0 || IsMulti(h)) return;
    if (i < s.First) s.First = i;
    RECT cr;
    GetClientRect(h, &cr);
    TLayout lay = Layout(h, s);
    auto& r = lay.Items;
    int limit = cr.Right - (Overflows(h, lay) ? 2 * kArrow + kMargin : kMargin);
    while (s.First < i && r[std::size_t(i)].Right - (r[std::size_t(s.First)].Left - r[0].Left) > limit) ++s.First;
}

// A user's change of tab: asked, made, told.
void UserSelect(HWND h, TTabState& s, int i) {
    // Reselecting the current tab or an index out of range does nothing and sends no notification.
    if (i == s.Sel || i < 0 || i >= int(s.Tabs.size())) return;
    // A nonzero reply vetoes the change and leaves everything as it was.
    if (NotifyParent(h, TCN_SELCHANGING)) return;
    s.Sel = i;
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, TCN_SELCHANGE);
}

// Image and caption as one group centred in r.
void DrawContent(HWND h, HDC dc, TTabState& s, const TTab& t, RECT r) {
    bool enabled = IsWindowEnabled(h) != 0;
    SIZE img = HasImage(s, t) ? ImageSize(s) : SIZE();
    SIZE ext{};
    GetTextExtentPoint32(dc, t.Text.c_str(), int(t.Text.size()), &ext);
    int total = ext.cx + (img.cx ? img.cx + kImageGap : 0);
    // The group is centred but starts at least kPadX in: width 100 and group 60 give an offset of
    // 20. A group wider than r starts at kPadX and the caption is cut with an ellipsis.
    int x = r.Left + std::max(kPadX, (r.Width() - total) / 2);
    if (img.cx) {
        s.Images->Draw(t.Image, dc, x, r.Top + (r.Height() - img.cy) / 2, ILD_TRANSPARENT, enabled);
        x += img.cx + kImageGap;
    }
    // The caption's box ends half a padding before the edge; max keeps its width from going
    // negative.
    RECT tr(x, r.Top, std::max(x, int(r.Right) - kPadX / 2), r.Bottom);
    DrawText(dc, t.Text.c_str(), int(t.Text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void PaintTab(HWND h, HDC dc, TTabState& s, int i, RECT r) {
    bool sel = i == s.Sel;
    DWORD style = StyleOf(h);
    if (style & TCS_BUTTONS) {
        bool flat = (style & TCS_FLATBUTTONS) != 0;
        RECT face = r;
        if (sel) {
            FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &face, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
            // The selected button's content moves one pixel down and right so it looks pressed.
            r.Offset(1, 1);
        } else if (!flat) {
            DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
        } else if (i == s.Hot) {
            DrawEdge(dc, &face, BDR_RAISEDINNER, BF_RECT);
        }
    } else {
        // The selected tab stands taller and merges with the display area.
        if (sel) r = RECT(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        // Restores the original bottom, so the content lies in the taller part above the display
        // area's edge.
        if (sel) r.Bottom -= 1;
    }
    // Disabled wins over hot. The hot colour needs TCS_HOTTRACK and the tab under the mouse.
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? (i == s.Hot && (style & TCS_HOTTRACK) ? COLOR_HOTLIGHT : COLOR_BTNTEXT)
                                                    : COLOR_GRAYTEXT));
    DrawContent(h, dc, s, s.Tabs[std::size_t(i)], r);
    // The focus rectangle marks only the selected tab, and only while the control has focus.
    if (sel && s.Focus) {
        RECT fr = r;
        fr.Inflate(-3, -3);
        DrawFocusRect(dc, &fr);
    }
}

void Paint(HWND h, HDC dc) {
    TTabState* s = StateOf(h);
    if (!s) return;
    RECT cr;
    GetClientRect(h, &cr);
    DWORD style = StyleOf(h);
    HWND parent = GetParent(h);
    // The parent may supply the background brush through WM_CTLCOLORSTATIC; without one the button
    // face colour is used.
    HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(h)))
                       : nullptr;
    FillRect(dc, &cr, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
    TLayout lay = Layout(h, *s);
    // In button mode there is no framed display area, only the buttons on the background.
    if (!(style & TCS_BUTTONS)) {
        RECT body(cr.Left, lay.Strip, cr.Right, cr.Bottom);
        DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    HGDIOBJ oldFont = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    bool over = Overflows(h, lay);
    // When the row overflows, tabs stop short of the two arrows and the margin.
    int clipRight = over ? cr.Right - 2 * kArrow - kMargin : cr.Right;
    int first = IsMulti(h) ? 0 : s->First;
    for (int i = first; i < int(s->Tabs.size()); ++i) {
        RECT r = ItemRect(h, *s, lay, i);
        // Tabs in a single row lie left to right, so the first one starting past the clip ends the
        // loop.
        if (r.Left >= clipRight) break;
        if (i == s->Sel) continue; // last, over its neighbours
        PaintTab(h, dc, *s, i, r);
        // An etched line in the gap right of each unselected flat button.
        if ((style & (TCS_BUTTONS | TCS_FLATBUTTONS)) == (TCS_BUTTONS | TCS_FLATBUTTONS)) {
            // Flat buttons are set apart by etched lines in the gaps.
            RECT sep(r.Right + kButtonGap / 2 - 1, r.Top + 2, r.Right + kButtonGap / 2 + 1, r.Bottom - 2);
            DrawEdge(dc, &sep, EDGE_ETCHED, BF_LEFT);
        }
    }
    // The selected tab is painted after the rest so its enlarged shape covers its neighbours. It
    // is skipped when scrolled away before First.
    if (s->Sel >= first && s->Sel < int(s->Tabs.size())) {
        RECT r = ItemRect(h, *s, lay, s->Sel);
        if (r.Left < clipRight) PaintTab(h, dc, *s, s->Sel, r);
    }
    if (over) {
        RECT a = ArrowRect(h, 0), b = ArrowRect(h, 1);
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLLEFT | (s->First == 0 ? UINT(DFCS_INACTIVE) : 0u));
        // The right arrow greys out when the last tab already ends inside the clip or First is the
        // last tab.
        bool atEnd = s->First >= int(s->Tabs.size()) - 1 || ItemRect(h, *s, lay, int(s->Tabs.size()) - 1).Right <= clipRight;
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | (atEnd ? UINT(DFCS_INACTIVE) : 0u));
    }
    SelectObject(dc, oldFont);
}

// TME_LEAVE is asked for so that WM_MOUSELEAVE clears the hot tab later.
void SetHot(HWND h, TTabState& s, int i) {
    if (i == s.Hot) return;
    s.Hot = i;
    if (i >= 0) {
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, 0};
        TrackMouseEvent(&t);
    }
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT TabProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TTabState* s = StateOf(h);
    LRESULT r;
    // Messages wc::StateLifetime reports as handled return its result before the state pointer is
    // used.
    if (wc::StateLifetime<TTabState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    // Paint fills the whole client area itself, so no separate erase is done.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    // The new font is used from the next paint on; this message does not invalidate.
    case WM_SETFONT: s->Font = reinterpret_cast<HFONT>(w); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_SIZE: InvalidateRect(h, nullptr, TRUE); return 0;
    // Arrow keys reach WM_KEYDOWN instead of moving dialog focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS: s->Focus = true; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KILLFOCUS: s->Focus = false; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_MOUSEMOVE:
        if (StyleOf(h) & TCS_HOTTRACK) SetHot(h, *s, HitItem(h, *s, TPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))));
        return 0;
    case WM_MOUSELEAVE: SetHot(h, *s, -1); return 0;
    case WM_LBUTTONDOWN: {
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        TLayout lay = Layout(h, *s);
        if (Overflows(h, lay)) {
            if (ArrowRect(h, 0).Contains(p)) {
                if (s->First > 0) --s->First;
                InvalidateRect(h, nullptr, TRUE);
                return 0;
            }
            if (ArrowRect(h, 1).Contains(p)) {
                RECT cr;
                GetClientRect(h, &cr);
                int last = int(s->Tabs.size()) - 1;
                // Scrolls right only while the last tab still ends past the space left of the
                // arrows; a click at the end only repaints.
                if (ItemRect(h, *s, lay, last).Right > cr.Right - 2 * kArrow - kMargin) ++s->First;
                InvalidateRect(h, nullptr, TRUE);
                return 0;
            }
        }
        int i = HitItem(h, *s, p);
        if (i >= 0) {
            // Focus is taken before selecting unless TCS_FOCUSNEVER is set.
            if (!(StyleOf(h) & TCS_FOCUSNEVER)) SetFocus(h);
            UserSelect(h, *s, i);
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Stepping past either end gives an index that UserSelect ignores. With no selection,
        // Right selects tab 0.
        if (w == VK_LEFT) UserSelect(h, *s, s->Sel - 1);
        else if (w == VK_RIGHT) UserSelect(h, *s, s->Sel + 1);
        else if (w == VK_HOME) UserSelect(h, *s, 0);
        else if (w == VK_END) UserSelect(h, *s, int(s->Tabs.size()) - 1);
        else return DefWindowProc(h, msg, w, l);
        return 0;
    case TCM_GETITEMCOUNT: return LRESULT(s->Tabs.size());
    case TCM_INSERTITEM: {
        auto* it = reinterpret_cast<const TCITEMW*>(l);
        if (!it) return -1;
        // The index is clamped, so a too-large one appends; the return value is the index actually
        // used.
        int at = std::clamp(int(w), 0, int(s->Tabs.size()));
        TTab t;
        if ((it->mask & TCIF_TEXT) && it->pszText) t.Text = it->pszText;
        if (it->mask & TCIF_IMAGE) t.Image = it->iImage;
        if (it->mask & TCIF_PARAM) t.Param = it->lParam;
        s->Tabs.insert(s->Tabs.begin() + at, t);
        // Inserting at or before the selection keeps the same tab selected. The first tab added to
        // an empty control becomes selected.
        if (s->Sel >= at) ++s->Sel;
        else if (s->Sel < 0 && s->Tabs.size() == 1) s->Sel = 0;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEMW*>(l);
        int i = int(w);
        if (!it || i < 0 || i >= int(s->Tabs.size())) return FALSE;
        TTab& t = s->Tabs[std::size_t(i)];
        if (msg == TCM_SETITEM) {
            if ((it->mask & TCIF_TEXT) && it->pszText) t.Text = it->pszText;
            if (it->mask & TCIF_IMAGE) t.Image = it->iImage;
            if (it->mask & TCIF_PARAM) t.Param = it->lParam;
            InvalidateRect(h, nullptr, TRUE);
        } else {
            if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
                // Copies at most cchTextMax - 1 characters plus the zero: "Hello" with cchTextMax
                // 4 gives "Hel".
                int n = std::min(int(t.Text.size()), it->cchTextMax - 1);
                std::copy_n(t.Text.data(), n, it->pszText);
                it->pszText[n] = 0;
            }
            if (it->mask & TCIF_IMAGE) it->iImage = t.Image;
            if (it->mask & TCIF_PARAM) it->lParam = t.Param;
        }
        return TRUE;
    }
    case TCM_DELETEITEM: {
        int i = int(w);
        if (i < 0 || i >= int(s->Tabs.size())) return FALSE;
        s->Tabs.erase(s->Tabs.begin() + i);
        // Deleting the selected tab leaves no selection and sends no notification.
        if (s->Sel == i) s->Sel = -1;
        else if (s->Sel > i) --s->Sel;
        // First is clamped into the remaining tabs, or 0 when none remain.
        s->First = std::clamp(s->First, 0, std::max(0, int(s->Tabs.size()) - 1));
        s->Hot = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->Tabs.clear();
        s->Sel = -1;
        s->First = 0;
        s->Hot = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
    // Focus and selection are the same index here.
    case TCM_GETCURFOCUS: return s->Sel;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        int old = s->Sel;
        int i = int(w);
        // -1 clears the selection. Quiet: the previous index is returned and the parent is not
        // notified.
        if (i < -1 || i >= int(s->Tabs.size())) return -1;
        s->Sel = i;
        EnsureVisible(h, *s, i);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || int(w) < 0 || int(w) >= int(s->Tabs.size())) return FALSE;
        *r = ItemRect(h, *s, int(w));
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* hi = reinterpret_cast<TCHITTESTINFO*>(l);
        if (!hi) return -1;
        int i = HitItem(h, *s, hi->pt);
        hi->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return i;
    }
    // A single-line control always reports one row.
    case TCM_GETROWCOUNT: return IsMulti(h) ? Layout(h, *s).Rows : 1;
    case TCM_ADJUSTRECT: {
        // wParam TRUE: display rectangle to window rectangle; FALSE: the reverse. Buttons have
        // no frame round the display area.
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r) return 0;
        int strip = Layout(h, *s).Strip;
        int frame = IsButtons(h) ? 0 : 2;
        // With strip 24 and frame 2, the display rectangle (0,0,100,100) becomes (-2,-26,102,102);
        // FALSE undoes exactly this.
        if (w) *r = RECT(r->Left - frame, r->Top - strip - frame, r->Right + frame, r->Bottom + frame);
        else *r = RECT(r->Left + frame, r->Top + strip + frame, r->Right - frame, r->Bottom - frame);
        return 0;
    }
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = s->Images;
        // The previous list is returned to the caller and is not destroyed here.
        s->Images = reinterpret_cast<HIMAGELIST>(l);
        InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->Images);
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterTabClass_() {
    // CS_HREDRAW and CS_VREDRAW repaint the whole control on resize, which the stretched layout
    // relies on.
    wc::RegisterSystemClass(WC_TABCONTROL, &TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
