// The header control: sections side by side in display order. Dragging a divider resizes the
// section to its left (HDN_BEGINTRACK may veto, HDN_TRACK follows, HDN_ENDTRACK ends); a
// click on a section with HDS_BUTTONS presses it and reports HDN_ITEMCLICK; with
// HDS_DRAGDROP a section dragged sideways is reordered (HDN_BEGINDRAG / HDN_ENDDRAG). A section
// with HDF_IMAGE shows its image-list image left of its text.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The item record of a notification that carries a width or an order.
HDITEMW HeaderItem(UINT Mask, int Width = 0) {
    // Every field except mask and cxy stays zero, so an order notification built here carries cxy
    // 0 and gets its iOrder filled in by the caller afterwards.
    HDITEMW hi{};
    hi.mask = Mask;
    hi.cxy = Width;
    return hi;
}

// One section as stored. HDM_INSERTITEM starts from these defaults and overwrites only what its
// mask names, so an item inserted with text alone is 50 pixels wide, left-aligned and has no image
// (-1).
struct TItem {
    int Width = 50;
    String Text;
    int Fmt = HDF_LEFT | HDF_STRING;
    LPARAM Param = 0;
    int Image = -1;
};

// What the left button is doing. It is set on button down, or when a press becomes a drag, and
// returns to hmNone on button up or when capture is lost to another window.
enum TMode { hmNone, hmPress, hmTrack, hmDrag };

// Per-window state, reached through StateOf. Items is indexed by the item index that callers use,
// and Order maps display position to that index, so reordering sections never renumbers items.
struct THeaderState {
    std::vector<TItem> Items;
    std::vector<int> Order; // display position -> item index
    HFONT Font = nullptr;
    HIMAGELIST Images = nullptr;
    TMode Mode = hmNone;
    int Item = -1;      // the item pressed, tracked or dragged
    // True while the cursor is over the pressed section. Only then is the section drawn pushed,
    // and only then does button up report a click.
    bool Inside = false;
    // Mouse x at button down and the tracked section's width at that moment. The new width is
    // StartWidth plus the distance moved since then: a 60-wide section grabbed at x=100 and moved
    // to x=130 becomes 90.
    int GrabX = 0, StartWidth = 0;
    // Section under the mouse, used for hot tracking and flat style, or -1 when there is none.
    int Hot = -1;
    int DropPos = -1;   // display position a drag would drop at
};

constexpr int kGrip = 4; // half-width of a divider's hit zone
// Pixels the mouse must move sideways from the press point before an HDS_DRAGDROP press turns into
// a drag.
constexpr int kDragStart = 4;
constexpr int kImageGap = 3; // between a section's image and its text

// The state pointer lives at offset 0 of the window's extra memory and is null whenever no state
// is attached.
THeaderState* StateOf(HWND h) { return reinterpret_cast<THeaderState*>(GetWindowLongPtr(h, 0)); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }

// Walks the sections in display order, summing widths, so a section's left edge is the total width
// of the sections shown before it. With widths 40 then 60 the second spans [40,100). An index
// missing from Order yields an empty rect.
RECT ItemRect(HWND h, const THeaderState& s, int item) {
    RECT cr;
    GetClientRect(h, &cr);
    int x = 0;
    for (int idx : s.Order) {
        int w = s.Items[std::size_t(idx)].Width;
        if (idx == item) return RECT(x, 0, x + w, cr.Bottom);
        x += w;
    }
    return RECT();
}

// Which item and where on it; a divider belongs to the item on its left.
int HitTest(HWND h, const THeaderState& s, TPoint p, UINT& flags) {
    RECT cr;
    GetClientRect(h, &cr);
    // A point outside the client area gets only the ABOVE, BELOW, TOLEFT or TORIGHT flags,
    // possibly several of them, and no item.
    flags = 0;
    if (p.Y < 0) flags |= HHT_ABOVE;
    if (p.Y >= cr.Bottom) flags |= HHT_BELOW;
    if (p.X < 0) flags |= HHT_TOLEFT;
    if (p.X >= cr.Right) flags |= HHT_TORIGHT;
    if (flags) return -1;
    // Dividers first, from the right so that a zero-width item can still be reached.
    int x = 0;
    std::vector<int> rights;
    // rights[i] is the right edge of the section at display position i.
    for (int idx : s.Order) rights.push_back(x += s.Items[std::size_t(idx)].Width);
    for (int i = int(s.Order.size()) - 1; i >= 0; --i) {
        // The divider zone covers kGrip pixels on each side of a right edge. A zero-width section
        // shares its edge with the section before it; because the scan goes right to left, the
        // zero-width one wins and reports HHT_ONDIVOPEN.
        if (p.X >= rights[std::size_t(i)] - kGrip && p.X < rights[std::size_t(i)] + kGrip) {
            int idx = s.Order[std::size_t(i)];
            flags = s.Items[std::size_t(idx)].Width == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
            return idx;
        }
    }
    // Reached only when no divider matched. A point to the right of every section falls through to
    // HHT_NOWHERE.
    for (int idx : s.Order)
        if (ItemRect(h, s, idx).Contains(p)) {
            flags = HHT_ONHEADER;
            return idx;
        }
    flags = HHT_NOWHERE;
    return -1;
}

// Sends WM_NOTIFY with the header's control id to the parent and returns its answer, or 0 without
// a parent. Callers treat a nonzero answer to HDN_BEGINTRACK, HDN_TRACK, HDN_BEGINDRAG or
// HDN_ENDDRAG as a refusal, and they read hi back because the parent may change it.
LRESULT Notify(HWND h, UINT code, int item, HDITEMW* hi = nullptr, int button = 0) {
    HWND parent = GetParent(h);
    if (!parent) return 0;
    NMHEADERW nm{{h, UINT_PTR(GetWindowLongPtr(h, GWLP_ID)), code}, item, button, hi};
    return SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

void Paint(HWND h, HDC dc) {
    THeaderState* s = StateOf(h);
    if (!s) return;
    DWORD style = StyleOf(h);
    RECT cr;
    GetClientRect(h, &cr);
    FillRect(dc, &cr, GetSysColorBrush(COLOR_BTNFACE));
    // Without WM_SETFONT the stock GUI font is used. The previous font is selected back at the
    // end.
    HGDIOBJ oldFont = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    int right = 0;
    for (int idx : s->Order) {
        const TItem& it = s->Items[std::size_t(idx)];
        RECT r = ItemRect(h, *s, idx);
        right = r.Right;
        // A section looks pushed only while it is pressed and the cursor is still over it.
        bool pressed = s->Mode == hmPress && s->Item == idx && s->Inside;
        if (it.Fmt & HDF_OWNERDRAW) {
            // An owner-drawn section is left entirely to the parent. It gets the section's rect
            // and lParam, and ODS_SELECTED when pushed.
            DRAWITEMSTRUCT di{ODT_HEADER, UINT(GetWindowLongPtr(h, GWLP_ID)), UINT(idx), ODA_DRAWENTIRE,
                              pressed ? UINT(ODS_SELECTED) : 0u, h, dc, r, ULONG_PTR(it.Param)};
            if (HWND parent = GetParent(h))
                SendMessage(parent, WM_DRAWITEM, WPARAM(GetWindowLongPtr(h, GWLP_ID)), reinterpret_cast<LPARAM>(&di));
            continue;
        }
        RECT fr = r;
        // Flat style draws a full raised or sunken edge only on the hot or pressed section; every
        // other section gets a single etched line on its right.
        if (style & HDS_FLAT) {
            if (pressed || s->Hot == idx) DrawEdge(dc, &fr, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            else DrawEdge(dc, &fr, EDGE_ETCHED, BF_RIGHT);
        } else {
            DrawFrameControl(dc, &fr, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? UINT(DFCS_PUSHED) : 0u));
        }
        RECT tr = r;
        // Content is inset 6 pixels on each side, and a pressed section's content shifts one pixel
        // right and down.
        tr.Inflate(-6, 0);
        if (pressed) tr.Offset(1, 1);
        // The image stays inside its section however narrow the section gets.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        // The image is drawn only when the format asks for it and the index lies inside the image
        // list. It is centred vertically, and the text then starts the icon width plus kImageGap
        // further right: 16 + 3 = 19 pixels for a 16-pixel icon.
        if ((it.Fmt & HDF_IMAGE) && it.Image >= 0 && it.Image < ImageList_GetImageCount(s->Images)) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s->Images, &cx, &cy);
            s->Images->Draw(it.Image, dc, tr.Left, tr.Top + (r.Height() - cy) / 2, ILD_TRANSPARENT, IsWindowEnabled(h) != 0);
            tr.Left += cx + kImageGap;
        }
        // The justify bits select right or centre. Any other value, left included, draws
        // left-aligned.
        UINT just = (it.Fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (it.Fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
        SetTextColor(dc, GetSysColor(s->Hot == idx && (style & HDS_HOTTRACK) ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
        // Text is skipped once padding and image leave no width; otherwise it is cut with an
        // ellipsis to fit a single line.
        if (tr.Right > tr.Left)
            DrawText(dc, it.Text.c_str(), int(it.Text.size()), &tr, just | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        // Restoring the DC drops this section's clip rectangle before the next section is drawn.
        RestoreDC(dc, saved);
    }
    // The area to the right of the last section gets a soft raised edge, except in flat style.
    if (!(style & HDS_FLAT) && right < cr.Right) {
        RECT rest(right, 0, cr.Right, cr.Bottom);
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    // The drop marker is a 2-pixel bar centred on the left edge of the section at DropPos, or on
    // the end of the last section when DropPos equals the section count.
    if (s->Mode == hmDrag && s->DropPos >= 0) {
        int x = 0;
        for (int i = 0; i < s->DropPos && i < int(s->Order.size()); ++i) x += s->Items[std::size_t(s->Order[std::size_t(i)])].Width;
        RECT mark(x - 1, 0, x + 1, cr.Bottom);
        FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SelectObject(dc, oldFont);
}

// Invalidates without erasing, because WM_ERASEBKGND is swallowed and Paint fills the whole client
// area itself.
void Redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// Fills in only the fields the caller's mask asks for. Text is cut to cchTextMax - 1 characters
// and always terminated, so a 5-character buffer receives the first 4 characters of a longer name.
void FillItem(const TItem& it, int order, HDITEMW* hi) {
    if (hi->mask & HDI_WIDTH) hi->cxy = it.Width;
    if ((hi->mask & HDI_TEXT) && hi->pszText && hi->cchTextMax > 0) {
        int n = std::min(int(it.Text.size()), hi->cchTextMax - 1);
        std::copy_n(it.Text.data(), n, hi->pszText);
        hi->pszText[n] = 0;
    }
    if (hi->mask & HDI_FORMAT) hi->fmt = it.Fmt;
    if (hi->mask & HDI_LPARAM) hi->lParam = it.Param;
    if (hi->mask & HDI_IMAGE) hi->iImage = it.Image;
    if (hi->mask & HDI_ORDER) hi->iOrder = order;
}

// Copies the masked fields from the caller's record. A negative width becomes 0, and a null text
// pointer leaves the text as it was. HDI_ORDER is handled by the insert and set-item messages
// themselves.
void ApplyItem(TItem& it, const HDITEMW* hi) {
    if (hi->mask & HDI_WIDTH) it.Width = std::max(0, hi->cxy);
    if ((hi->mask & HDI_TEXT) && hi->pszText) it.Text = hi->pszText;
    if (hi->mask & HDI_FORMAT) it.Fmt = hi->fmt;
    if (hi->mask & HDI_LPARAM) it.Param = hi->lParam;
    if (hi->mask & HDI_IMAGE) it.Image = hi->iImage;
}

// Display position of an item, or Order.size() if the item is not in Order.
int OrderOf(const THeaderState& s, int item) {
    return int(std::find(s.Order.begin(), s.Order.end(), item) - s.Order.begin());
}

// Position in display order where a point would drop a dragged section.
int DropPosAt(HWND h, const THeaderState& s, int x) {
    // Each section's midpoint splits it: a point left of the midpoint drops before the section,
    // otherwise after it. With widths 40 and 60, x=25 passes the first midpoint (20) but not the
    // second (70), giving position 1.
    int acc = 0;
    for (int i = 0; i < int(s.Order.size()); ++i) {
        int w = s.Items[std::size_t(s.Order[std::size_t(i)])].Width;
        if (x < acc + w / 2) return i;
        acc += w;
    }
    // Past every midpoint means after the last section.
    return int(s.Order.size());
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    THeaderState* s = StateOf(h);
    LRESULT r;
    // When StateLifetime reports that it handled the message, its result is returned as it stands.
    if (wc::StateLifetime<THeaderState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    // Erasing is suppressed because Paint covers the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case WM_SETFONT: s->Font = reinterpret_cast<HFONT>(w); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    // WM_SETCURSOR carries no coordinates, so the cursor position is read fresh. Over a divider
    // the resize cursor is set, and returning TRUE keeps the default procedure from replacing it.
    case WM_SETCURSOR: {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        UINT flags = 0;
        HitTest(h, *s, p, flags);
        if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return DefWindowProc(h, msg, w, l);
    }
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: {
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        UINT flags = 0;
        // Double clicks arrive here because the class has CS_DBLCLKS. A double click on a divider
        // reports HDN_DIVIDERDBLCLICK instead of starting a track, and one on a section reports
        // HDN_ITEMDBLCLICK instead of a press.
        int item = HitTest(h, *s, p, flags);
        if (item < 0) return 0;
        if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            if (msg == WM_LBUTTONDBLCLK) {
                Notify(h, HDN_DIVIDERDBLCLICK, item);
                return 0;
            }
            HDITEMW hi = HeaderItem(HDI_WIDTH, s->Items[std::size_t(item)].Width);
            // A nonzero answer to HDN_BEGINTRACK vetoes the resize, and the mode stays hmNone.
            if (Notify(h, HDN_BEGINTRACK, item, &hi)) return 0;
            s->Mode = hmTrack;
            s->Item = item;
            s->GrabX = p.X;
            s->StartWidth = s->Items[std::size_t(item)].Width;
            // Capture keeps moves and the release coming here even when the mouse leaves the
            // control.
            SetCapture(h);
            return 0;
        }
        if (msg == WM_LBUTTONDBLCLK) {
            Notify(h, HDN_ITEMDBLCLICK, item);
            return 0;
        }
        // A press starts on any section whether or not HDS_BUTTONS is set; the style matters only
        // at button up.
        s->Mode = hmPress;
        s->Item = item;
        s->Inside = true;
        s->GrabX = p.X;
        SetCapture(h);
        Redraw(h);
        return 0;
    }
    case WM_MOUSEMOVE: {
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        if (s->Mode == hmNone) {
            if (StyleOf(h) & (HDS_HOTTRACK | HDS_FLAT)) {
                UINT flags = 0;
                int item = HitTest(h, *s, p, flags);
                // Dividers and empty space count as no hot section.
                if (!(flags & HHT_ONHEADER)) item = -1;
                if (item != s->Hot) {
                    s->Hot = item;
                    // TME_LEAVE requests a single WM_MOUSELEAVE, which clears the hot section once
                    // the mouse leaves the window.
                    TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, 0};
                    TrackMouseEvent(&t);
                    Redraw(h);
                }
            }
            return 0;
        }
        if (s->Mode == hmTrack) {
            // The width never goes negative: dragging 80 pixels left on a 50-wide section gives 0.
            int width = std::max(0, s->StartWidth + p.X - s->GrabX);
            HDITEMW hi = HeaderItem(HDI_WIDTH, width);
            if (Notify(h, HDN_TRACK, s->Item, &hi)) return 0; // the parent holds the width
            // Full drag resizes live (to the width the parent may have adjusted); otherwise the
            // width is applied at the end.
            if (StyleOf(h) & HDS_FULLDRAG) {
                // The parent may have rewritten cxy, so it is clamped again.
                s->Items[std::size_t(s->Item)].Width = std::max(0, hi.cxy);
                Redraw(h);
            }
            return 0;
        }
        // On an HDS_DRAGDROP header, a press becomes a drag once the mouse is kDragStart pixels
        // sideways of the press point. A nonzero HDN_BEGINDRAG keeps it a press.
        if (s->Mode == hmPress && (StyleOf(h) & HDS_DRAGDROP) && std::abs(p.X - s->GrabX) >= kDragStart) {
            if (!Notify(h, HDN_BEGINDRAG, s->Item)) {
                s->Mode = hmDrag;
                // Inside is cleared so the section stops looking pushed during the drag.
                s->Inside = false;
            }
        }
        if (s->Mode == hmDrag) {
            int pos = DropPosAt(h, *s, p.X);
            if (pos != s->DropPos) {
                s->DropPos = pos;
                Redraw(h);
            }
            return 0;
        }
        // For a plain press, a repaint is needed only when the cursor crosses the edge of the
        // pressed section.
        RECT r = ItemRect(h, *s, s->Item);
        bool inside = r.Contains(p);
        if (inside != s->Inside) {
            s->Inside = inside;
            Redraw(h);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        if (s->Hot != -1) {
            s->Hot = -1;
            Redraw(h);
        }
        return 0;
    case WM_LBUTTONUP: {
        TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        // The mode is reset before capture is released, so the WM_CAPTURECHANGED handler, which
        // cancels any active mode, leaves this release alone.
        TMode mode = s->Mode;
        int item = s->Item;
        s->Mode = hmNone;
        if (GetCapture() == h) ReleaseCapture();
        if (mode == hmTrack) {
            // The final width comes from the release point, not from whatever the parent returned
            // during HDN_TRACK. The parent sees the same record in HDN_ENDTRACK and
            // HDN_ITEMCHANGING and may change cxy before it is stored.
            int width = std::max(0, s->StartWidth + p.X - s->GrabX);
            HDITEMW hi = HeaderItem(HDI_WIDTH, width);
            Notify(h, HDN_ENDTRACK, item, &hi);
            Notify(h, HDN_ITEMCHANGING, item, &hi);
            s->Items[std::size_t(item)].Width = std::max(0, hi.cxy);
            Notify(h, HDN_ITEMCHANGED, item, &hi);
        } else if (mode == hmDrag) {
            // DropPos counts gaps with the dragged section still in place, so removing the section
            // first shifts later gaps one to the left; that is why the decrement is needed.
            // Dragging position 1 of four to gap 3 turns a,b,c,d into a,c,b,d.
            int from = OrderOf(*s, item);
            int to = s->DropPos;
            s->DropPos = -1;
            if (to > from) --to;
            HDITEMW hi = HeaderItem(HDI_ORDER);
            // The target is clamped into the existing positions, and the parent may change it in
            // HDN_ENDDRAG.
            hi.iOrder = std::clamp(to, 0, int(s->Order.size()) - 1);
            // A nonzero answer keeps the order as it was.
            if (!Notify(h, HDN_ENDDRAG, item, &hi) && hi.iOrder != from) {
                s->Order.erase(s->Order.begin() + from);
                s->Order.insert(s->Order.begin() + hi.iOrder, item);
            }
        } else if (mode == hmPress && s->Inside && (StyleOf(h) & HDS_BUTTONS)) {
            s->Inside = false;
            Redraw(h);
            Notify(h, HDN_ITEMCLICK, item);
        }
        s->Inside = false;
        Redraw(h);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing capture to another window in the middle of an operation cancels it without any
        // end notification.
        if (s->Mode != hmNone && reinterpret_cast<HWND>(l) != h) {
            s->Mode = hmNone;
            s->DropPos = -1;
            s->Inside = false;
            Redraw(h);
        }
        return 0;
    case HDM_GETITEMCOUNT: return LRESULT(s->Items.size());
    case HDM_INSERTITEM: {
        auto* hi = reinterpret_cast<const HDITEMW*>(l);
        if (!hi) return -1;
        // wParam is the index to insert at, clamped to 0..count, so an oversized index appends.
        int at = std::clamp(int(w), 0, int(s->Items.size()));
        TItem it;
        ApplyItem(it, hi);
        s->Items.insert(s->Items.begin() + at, it);
        // Existing indices at or after the new one move up by one, so Order keeps naming the same
        // sections.
        for (int& o : s->Order)
            if (o >= at) ++o;
        // Without HDI_ORDER the new section goes to the display position equal to its index.
        // Inserting at index 1 into Order [1,0] first renumbers it to [2,0], then gives [2,1,0].
        int pos = (hi->mask & HDI_ORDER) ? std::clamp(hi->iOrder, 0, int(s->Order.size())) : at;
        pos = std::min(pos, int(s->Order.size()));
        s->Order.insert(s->Order.begin() + pos, at);
        Redraw(h);
        return at;
    }
    case HDM_DELETEITEM: {
        // Removes the item and its display slot, then renumbers the larger indices down so Order
        // stays a permutation of 0..count-1.
        int i = int(w);
        if (i < 0 || i >= int(s->Items.size())) return FALSE;
        s->Items.erase(s->Items.begin() + i);
        s->Order.erase(std::find(s->Order.begin(), s->Order.end(), i));
        for (int& o : s->Order)
            if (o > i) --o;
        Redraw(h);
        return TRUE;
    }
    case HDM_GETITEM:
    case HDM_SETITEM: {
        auto* hi = reinterpret_cast<HDITEMW*>(l);
        int i = int(w);
        if (!hi || i < 0 || i >= int(s->Items.size())) return FALSE;
        if (msg == HDM_GETITEM) {
            // The reported order is the item's display position.
            FillItem(s->Items[std::size_t(i)], OrderOf(*s, i), hi);
            return TRUE;
        }
        ApplyItem(s->Items[std::size_t(i)], hi);
        // HDI_ORDER moves the item to the requested display position, clamped to the range that
        // exists.
        if (hi->mask & HDI_ORDER) {
            int to = std::clamp(hi->iOrder, 0, int(s->Order.size()) - 1);
            s->Order.erase(std::find(s->Order.begin(), s->Order.end(), i));
            s->Order.insert(s->Order.begin() + to, i);
        }
        Redraw(h);
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || int(w) < 0 || int(w) >= int(s->Items.size())) return FALSE;
        *r = ItemRect(h, *s, int(w));
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* hi = reinterpret_cast<HDHITTESTINFO*>(l);
        if (!hi) return -1;
        // HitTest fills in the flags; the item index, -1 for none, is both stored and returned.
        hi->iItem = HitTest(h, *s, hi->pt, hi->flags);
        return hi->iItem;
    }
    case HDM_ORDERTOINDEX:
        // An out-of-range position comes back unchanged rather than as an error.
        return int(w) >= 0 && int(w) < int(s->Order.size()) ? s->Order[w] : int(w);
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(l);
        // The caller's count must equal the section count exactly.
        if (!out || int(w) != int(s->Order.size())) return FALSE;
        std::copy(s->Order.begin(), s->Order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        auto* in = reinterpret_cast<const int*>(l);
        if (!in || int(w) != int(s->Order.size())) return FALSE;
        // Only a permutation of the items is an order.
        std::vector<int> o(in, in + w), sorted = o, want(o.size());
        // Sorting a copy and comparing it with 0..n-1 rejects duplicate and out-of-range indices:
        // {2,0,2} sorts to {0,2,2}, which is not {0,1,2}.
        std::sort(sorted.begin(), sorted.end());
        std::iota(want.begin(), want.end(), 0);
        if (sorted != want) return FALSE;
        s->Order = o;
        Redraw(h);
        return TRUE;
    }
    case HDM_LAYOUT: {
        auto* lay = reinterpret_cast<HDLAYOUT*>(l);
        if (!lay || !lay->prc) return FALSE;
        // The height is the current font's text height plus 6 pixels of padding, or 0 with
        // HDS_HIDDEN.
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
        SIZE sz{};
        GetTextExtentPoint32(dc, u"Ag", 2, &sz);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        int height = (StyleOf(h) & HDS_HIDDEN) ? 0 : sz.cy + 6;
        // The header takes the top strip of the given rectangle at its full width. The rectangle's
        // top moves down by that height, leaving the remainder for the caller.
        RECT r = *lay->prc;
        if (lay->pwpos) {
            *lay->pwpos = WINDOWPOS{};
            lay->pwpos->hwnd = h;
            lay->pwpos->x = r.Left;
            lay->pwpos->y = r.Top;
            lay->pwpos->cx = r.Width();
            lay->pwpos->cy = height;
        }
        lay->prc->Top += height;
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        // The previous list is returned to the caller.
        HIMAGELIST old = s->Images;
        s->Images = reinterpret_cast<HIMAGELIST>(l);
        Redraw(h);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->Images);
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

// CS_DBLCLKS lets double clicks reach HeaderProc. The redraw styles repaint the whole header on
// any size change, since the area right of the last section depends on the client width.
void RegisterHeaderClass_() {
    wc::RegisterSystemClass(WC_HEADER, &HeaderProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
