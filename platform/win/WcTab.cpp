// The tab control: one row of tabs above a raised display area. When the tabs do not fit, a
// pair of arrow buttons at the right scrolls the row. Changing the selection by mouse or key
// asks the parent first (TCN_SELCHANGING, vetoed by a nonzero answer), then tells it
// (TCN_SELCHANGE); TCM_SETCURSEL changes it quietly.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>
#include <vector>

namespace {

struct TTab {
    String Text;
    int Image = -1;
    LPARAM Param = 0;
};

struct TTabState {
    std::vector<TTab> Tabs;
    int Sel = -1;
    int First = 0; // first tab shown when the row scrolls
    HFONT Font = nullptr;
    LPARAM Images = 0;
    bool Focus = false;
};

constexpr int kTabHeight = 20, kPadX = 6, kArrow = 16;

TTabState* StateOf(HWND h) { return reinterpret_cast<TTabState*>(GetWindowLongPtr(h, 0)); }

int TextWidth(HWND h, TTabState& s, const String& t) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, s.Font ? HGDIOBJ(s.Font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), int(t.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return sz.cx;
}

// Tab rectangles in client coordinates, before scrolling; index i at rects[i].
std::vector<RECT> Layout(HWND h, TTabState& s) {
    std::vector<RECT> r;
    int x = 2;
    for (auto& t : s.Tabs) {
        int w = TextWidth(h, s, t.Text) + 2 * kPadX;
        r.push_back(RECT(x, 2, x + w, 2 + kTabHeight));
        x += w;
    }
    return r;
}

bool Overflows(HWND h, TTabState& s, const std::vector<RECT>& r) {
    RECT cr;
    GetClientRect(h, &cr);
    return !r.empty() && r.back().Right > cr.Right - 2;
}

// The visible rectangle of tab i (shifted by the scroll), or an empty one when scrolled away.
RECT ItemRect(HWND h, TTabState& s, int i) {
    auto r = Layout(h, s);
    if (i < 0 || i >= int(r.size())) return RECT();
    int shift = s.First > 0 && s.First < int(r.size()) ? r[std::size_t(s.First)].Left - 2 : 0;
    RECT x = r[std::size_t(i)];
    x.Offset(-shift, 0);
    if (i < s.First) return RECT(x.Left, x.Top, x.Left, x.Bottom);
    return x;
}

RECT ArrowRect(HWND h, int which) {
    RECT cr;
    GetClientRect(h, &cr);
    int right = cr.Right - (which == 1 ? 0 : kArrow);
    return RECT(right - kArrow, 2, right, 2 + kArrow);
}

int HitItem(HWND h, TTabState& s, TPoint p) {
    for (int i = s.First; i < int(s.Tabs.size()); ++i)
        if (ItemRect(h, s, i).Contains(p)) return i;
    return -1;
}

LRESULT NotifyParent(HWND h, UINT code) {
    HWND parent = GetParent(h);
    if (!parent) return 0;
    NMHDR nm{h, UINT_PTR(GetWindowLongPtr(h, GWLP_ID)), code};
    return SendMessage(parent, WM_NOTIFY, WPARAM(nm.idFrom), reinterpret_cast<LPARAM>(&nm));
}

void EnsureVisible(HWND h, TTabState& s, int i) {
    if (i < 0) return;
    if (i < s.First) s.First = i;
    RECT cr;
    GetClientRect(h, &cr);
    auto r = Layout(h, s);
    int limit = cr.Right - (Overflows(h, s, r) ? 2 * kArrow + 2 : 2);
    while (s.First < i && r[std::size_t(i)].Right - (r[std::size_t(s.First)].Left - 2) > limit) ++s.First;
}

// A user's change of tab: asked, made, told.
void UserSelect(HWND h, TTabState& s, int i) {
    if (i == s.Sel || i < 0 || i >= int(s.Tabs.size())) return;
    if (NotifyParent(h, TCN_SELCHANGING)) return;
    s.Sel = i;
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, TCN_SELCHANGE);
}

void Paint(HWND h, HDC dc) {
    TTabState* s = StateOf(h);
    if (!s) return;
    RECT cr;
    GetClientRect(h, &cr);
    HWND parent = GetParent(h);
    HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(h)))
                       : nullptr;
    FillRect(dc, &cr, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
    RECT body(cr.Left, 2 + kTabHeight, cr.Right, cr.Bottom);
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    HGDIOBJ oldFont = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    auto layout = Layout(h, *s);
    bool over = Overflows(h, *s, layout);
    int clipRight = over ? cr.Right - 2 * kArrow - 2 : cr.Right;
    for (int i = s->First; i < int(s->Tabs.size()); ++i) {
        RECT r = ItemRect(h, *s, i);
        if (r.Left >= clipRight) break;
        bool sel = i == s->Sel;
        // The selected tab stands taller and merges with the display area.
        if (sel) r = RECT(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1);
        RECT face = r;
        FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &face, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        RECT tr = r;
        const String& t = s->Tabs[std::size_t(i)].Text;
        DrawText(dc, t.c_str(), int(t.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (sel && s->Focus) {
            RECT fr = r;
            fr.Inflate(-3, -3);
            DrawFocusRect(dc, &fr);
        }
    }
    if (over) {
        RECT a = ArrowRect(h, 0), b = ArrowRect(h, 1);
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLLEFT | (s->First == 0 ? UINT(DFCS_INACTIVE) : 0u));
        bool atEnd = s->First >= int(s->Tabs.size()) - 1 || ItemRect(h, *s, int(s->Tabs.size()) - 1).Right <= clipRight;
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | (atEnd ? UINT(DFCS_INACTIVE) : 0u));
    }
    SelectObject(dc, oldFont);
}

LRESULT TabProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TTabState* s = StateOf(h);
    LRESULT r;
    if (wc::StateLifetime<TTabState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case WM_SETFONT: s->Font = reinterpret_cast<HFONT>(w); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_SIZE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS: s->Focus = true; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_KILLFOCUS: s->Focus = false; InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: {
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        auto layout = Layout(h, *s);
        if (Overflows(h, *s, layout)) {
            if (ArrowRect(h, 0).Contains(p)) {
                if (s->First > 0) --s->First;
                InvalidateRect(h, nullptr, TRUE);
                return 0;
            }
            if (ArrowRect(h, 1).Contains(p)) {
                RECT cr;
                GetClientRect(h, &cr);
                int last = int(s->Tabs.size()) - 1;
                if (ItemRect(h, *s, last).Right > cr.Right - 2 * kArrow - 2) ++s->First;
                InvalidateRect(h, nullptr, TRUE);
                return 0;
            }
        }
        int i = HitItem(h, *s, p);
        if (i >= 0) {
            if (!(GetWindowLongPtr(h, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(h);
            UserSelect(h, *s, i);
        }
        return 0;
    }
    case WM_KEYDOWN:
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
        int at = std::clamp(int(w), 0, int(s->Tabs.size()));
        TTab t;
        if ((it->mask & TCIF_TEXT) && it->pszText) t.Text = it->pszText;
        if (it->mask & TCIF_IMAGE) t.Image = it->iImage;
        if (it->mask & TCIF_PARAM) t.Param = it->lParam;
        s->Tabs.insert(s->Tabs.begin() + at, t);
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
        if (s->Sel == i) s->Sel = -1;
        else if (s->Sel > i) --s->Sel;
        s->First = std::clamp(s->First, 0, std::max(0, int(s->Tabs.size()) - 1));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->Tabs.clear();
        s->Sel = -1;
        s->First = 0;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return s->Sel;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        int old = s->Sel;
        int i = int(w);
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
    case TCM_GETROWCOUNT: return 1;
    case TCM_ADJUSTRECT: {
        // wParam TRUE: display rectangle to window rectangle; FALSE: the reverse.
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r) return 0;
        if (w) *r = RECT(r->Left - 2, r->Top - kTabHeight - 4, r->Right + 2, r->Bottom + 2);
        else *r = RECT(r->Left + 2, r->Top + kTabHeight + 4, r->Right - 2, r->Bottom - 2);
        return 0;
    }
    case TCM_SETIMAGELIST: {
        LPARAM old = s->Images;
        s->Images = l;
        return old;
    }
    case TCM_GETIMAGELIST: return s->Images;
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterTabClass_() {
    WNDCLASSEXW wc{};
    if (GetClassInfoEx(nullptr, WC_TABCONTROL, &wc)) return;
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &TabProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TABCONTROL;
    RegisterClassEx(&wc);
}
