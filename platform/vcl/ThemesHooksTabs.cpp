// Style hooks of page controls, tab sheets and header controls. The window classes keep their
// layout, hit testing and notifications; the hooks read that layout through the classes' own
// messages and paint it in the style.
#include "vcl/ThemesHooksTabs.h"

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/ThemesInternal.h"
#include "win/CommCtrl.h"
#include "win/WcStdCtrls.h"
#include "win/WinUser.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(TTabControlStyleHook)
IMPLEMENT_CLASS(TTabSheetStyleHook)
IMPLEMENT_CLASS(THeaderStyleHook)

namespace {

void FillSolid(HDC DC, const TRect& R, TColor C) {
    HBRUSH b = CreateSolidBrush(COLORREF(C & 0xFFFFFF));
    FillRect(DC, &R, b);
    DeleteObject(b);
}

// Paints through Paint: into the DC a WM_PAINT or WM_PRINTCLIENT brings, or between
// BeginPaint and EndPaint.
template <class F> void PaintMessage(HWND Wnd, TMessage& Message, F Paint) {
    if (Message.Msg == WM_PRINTCLIENT || Message.WParam) {
        Paint(reinterpret_cast<HDC>(Message.WParam));
    } else {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(Wnd, &ps);
        Paint(dc);
        EndPaint(Wnd, &ps);
    }
    Message.Result = 0;
}

HFONT ControlFont(TWinControl* C) {
    auto f = reinterpret_cast<HFONT>(SendMessage(C->Handle(), WM_GETFONT, 0, 0));
    return f ? f : C->Font()->Handle();
}

// The text colour of a part: the style's, or with seFont off the control's own.
TColor TextColor(bool StyleFont, TWinControl* C, TStyleFont Font) {
    return StyleFont ? StyleServices()->GetStyleFontColor(Font) : C->Font()->Color();
}

TPoint MousePos(const TMessage& M) { return TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)); }

// The tab class's scroll arrows: two squares at the right end of the tab row, and the tabs
// stop short of them.
constexpr int kArrowSize = 16;

TRect ArrowRect(const TRect& Client, bool Right) {
    int r = Client.Right - (Right ? 0 : kArrowSize);
    return TRect(r - kArrowSize, 2, r, 2 + kArrowSize);
}

struct TTabRow {
    std::vector<TRect> Tabs; // as the class reports them; empty for tabs scrolled out of sight
    bool Overflow = false;
    bool CanScrollLeft = false, CanScrollRight = false;
    int ClipRight = 0;
};

TTabRow TabRow(HWND Wnd) {
    TTabRow row;
    RECT cr{};
    GetClientRect(Wnd, &cr);
    int n = int(SendMessage(Wnd, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        RECT r{};
        SendMessage(Wnd, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        row.Tabs.push_back(r);
    }
    row.ClipRight = cr.Right;
    if (n == 0 || (GetWindowLong(Wnd, GWL_STYLE) & TCS_MULTILINE)) return row;
    // The row scrolls by whole tabs: the first tab's offset from the left margin is the scroll.
    int shift = 2 - row.Tabs.front().Left;
    row.Overflow = row.Tabs.back().Right + shift > cr.Right - 2;
    if (!row.Overflow) return row;
    row.ClipRight = cr.Right - 2 * kArrowSize - 2;
    row.CanScrollLeft = shift > 0;
    // The last tab is the first one shown once every tab before it is scrolled away.
    bool lastIsFirst = n == 1 || row.Tabs[std::size_t(n - 2)].IsEmpty();
    row.CanScrollRight = !lastIsFirst && row.Tabs.back().Right > row.ClipRight;
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Page controls

int TTabControlStyleHook::PartAt(TPoint P) const {
    HWND h = Control()->Handle();
    TTabRow row = TabRow(h);
    if (row.Overflow) {
        RECT cr{};
        GetClientRect(h, &cr);
        if (ArrowRect(cr, false).Contains(P)) return kLeftArrow;
        if (ArrowRect(cr, true).Contains(P)) return kRightArrow;
    }
    TCHITTESTINFO hi{{P.X, P.Y}, 0};
    int i = int(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    return i >= 0 ? i : kNone;
}

void TTabControlStyleHook::Paint(HDC DC) {
    TWinControl* c = Control();
    HWND h = c->Handle();
    TCustomStyleServices* s = StyleServices();
    RECT cr{};
    GetClientRect(h, &cr);
    TRect client(cr);
    // Around the tabs the parent shows through; a parent that paints nothing of its own
    // there leaves the style's face.
    FillSolid(DC, client, s->GetStyleColor(scPanel));
    s->DrawParentBackground(h, DC, &client);

    TRect display = client;
    SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    TRect pane(display.Left - 2, display.Top - 2, display.Right + 2, display.Bottom + 2);

    TTabRow row = TabRow(h);
    int sel = int(SendMessage(h, TCM_GETCURSEL, 0, 0));
    bool enabled = IsWindowEnabled(h);
    HGDIOBJ oldFont = SelectObject(DC, ControlFont(c));
    int saved = SaveDC(DC);
    IntersectClipRect(DC, client.Left, client.Top, row.ClipRight, client.Bottom);

    auto tabRect = [&](int i) {
        TRect r = row.Tabs[std::size_t(i)];
        // The selected tab stands taller and wider and merges with the pane.
        if (i == sel) r = TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom);
        r.Bottom = std::max(r.Bottom, pane.Top);
        return r;
    };
    auto drawTab = [&](int i) {
        TRect r = tabRect(i);
        if (r.Right <= r.Left) return;
        bool selected = i == sel, hot = enabled && i == FHot;
        TThemedTab part = !enabled ? ttTabItemDisabled : selected ? ttTabItemSelected : hot ? ttTabItemHot : ttTabItemNormal;
        TThemedElementDetails d = s->GetElementDetails(part);
        s->DrawElement(DC, d, r);
        TStyleFont font = selected ? (!enabled ? sfTabTextActiveDisabled : hot ? sfTabTextActiveHot : sfTabTextActiveNormal)
                                   : (!enabled ? sfTabTextInactiveDisabled : hot ? sfTabTextInactiveHot : sfTabTextInactiveNormal);
        TCITEMW item{TCIF_TEXT};
        Char buf[260] = {};
        item.pszText = buf;
        item.cchTextMax = 260;
        SendMessage(h, TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        TRect text = row.Tabs[std::size_t(i)];
        if (selected) text.Offset(0, -1);
        s->DrawText(DC, d, String(buf), text, TTextFormatFlags(DT_CENTER | DT_VCENTER | DT_SINGLELINE),
            TextColor(StyleFont(), c, font));
        if (selected && GetFocus() == h) {
            TRect f = tabRect(i);
            f = TRect(f.Left + 3, f.Top + 3, f.Right - 3, std::min(f.Bottom, row.Tabs[std::size_t(i)].Bottom) - 2);
            DrawFocusRect(DC, &f);
        }
    };
    // Unselected tabs stand behind the pane's edge; the selected one opens into the pane.
    for (int i = 0; i < int(row.Tabs.size()); ++i)
        if (i != sel) drawTab(i);
    RestoreDC(DC, saved);
    s->DrawElement(DC, s->GetElementDetails(ttPane), pane);
    if (sel >= 0 && sel < int(row.Tabs.size())) {
        saved = SaveDC(DC);
        IntersectClipRect(DC, client.Left, client.Top, row.ClipRight, client.Bottom);
        drawTab(sel);
        RestoreDC(DC, saved);
    }

    if (row.Overflow) {
        auto arrow = [&](bool right, bool can) {
            int base = right ? tpUpHorzNormal : tpDownHorzNormal;
            bool hot = FHot == (right ? kRightArrow : kLeftArrow);
            int state = !enabled || !can ? 3 : hot && GetKeyState(VK_LBUTTON) < 0 ? 2 : hot ? 1 : 0;
            s->DrawElement(DC, s->GetElementDetails(TThemedPage(base + state)), ArrowRect(client, right));
        };
        arrow(false, row.CanScrollLeft);
        arrow(true, row.CanScrollRight);
    }
    SelectObject(DC, oldFont);
}

bool TTabControlStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (!c->HandleAllocated() || !StyleClient()) return false;
    HWND h = c->Handle();
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(h, Message, [&](HDC dc) { Paint(dc); });
        return true;
    case WM_MOUSEMOVE: {
        int part = PartAt(MousePos(Message));
        if (part != FHot) {
            FHot = part;
            InvalidateRect(h, nullptr, FALSE);
        }
        return false;
    }
    case WM_MOUSELEAVE:
        if (FHot != kNone) {
            FHot = kNone;
            InvalidateRect(h, nullptr, FALSE);
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The arrows show pressed while the button is held on them.
        if (FHot == kLeftArrow || FHot == kRightArrow) InvalidateRect(h, nullptr, FALSE);
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Tab sheets

bool TTabSheetStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (Message.Msg != WM_ERASEBKGND || !StyleClient() || !c->HandleAllocated()) return false;
    RECT cr{};
    GetClientRect(c->Handle(), &cr);
    TCustomStyleServices* s = StyleServices();
    // The default face colour takes the style's panel colour; a colour of the sheet's own stays.
    TColor color = c->Color() == clBtnFace ? s->GetStyleColor(scPanel) : s->GetSystemColor(c->Color());
    if ((std::uint32_t(color) >> 24) == 0xFF) color = TColor(GetSysColor(color & 0xFF));
    FillSolid(reinterpret_cast<HDC>(Message.WParam), cr, color);
    Message.Result = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Header controls

int THeaderStyleHook::SectionAt(TPoint P, bool* OnDivider) const {
    HDHITTESTINFO hi{{P.X, P.Y}, 0, -1};
    int i = int(SendMessage(Control()->Handle(), HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    if (OnDivider) *OnDivider = (hi.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
    return (hi.flags & HHT_ONHEADER) ? i : -1;
}

void THeaderStyleHook::Paint(HDC DC) {
    TWinControl* c = Control();
    HWND h = c->Handle();
    TCustomStyleServices* s = StyleServices();
    RECT cr{};
    GetClientRect(h, &cr);
    TRect client(cr);
    bool enabled = IsWindowEnabled(h);
    HGDIOBJ oldFont = SelectObject(DC, ControlFont(c));
    int n = int(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> order(std::size_t(std::max(n, 0)));
    if (n > 0) SendMessage(h, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
    int right = client.Left;
    for (int idx : order) {
        RECT ir{};
        SendMessage(h, HDM_GETITEMRECT, WPARAM(idx), reinterpret_cast<LPARAM>(&ir));
        TRect r(ir);
        right = std::max(right, r.Right);
        if (r.Right <= r.Left) continue;
        Char buf[260] = {};
        HDITEMW item{HDI_TEXT | HDI_FORMAT | HDI_LPARAM};
        item.pszText = buf;
        item.cchTextMax = 260;
        SendMessage(h, HDM_GETITEM, WPARAM(idx), reinterpret_cast<LPARAM>(&item));
        bool pressed = enabled && idx == FPressed && FInside;
        bool hot = enabled && !pressed && FPressed < 0 && idx == FHot;
        TThemedElementDetails d = s->GetElementDetails(pressed ? thHeaderItemPressed : hot ? thHeaderItemHot : thHeaderItemNormal);
        s->DrawElement(DC, d, r);
        if (item.fmt & HDF_OWNERDRAW) {
            // The owner paints over the style's section background, as it would over the face.
            DRAWITEMSTRUCT di{ODT_HEADER, UINT(GetWindowLongPtr(h, GWLP_ID)), UINT(idx), ODA_DRAWENTIRE,
                pressed ? UINT(ODS_SELECTED) : 0u, h, DC, r, ULONG_PTR(item.lParam)};
            if (HWND parent = GetParent(h))
                SendMessage(parent, WM_DRAWITEM, WPARAM(GetWindowLongPtr(h, GWLP_ID)), reinterpret_cast<LPARAM>(&di));
            continue;
        }
        TRect text(r.Left + 6, r.Top, r.Right - 6, r.Bottom);
        if (pressed) text.Offset(1, 1);
        int just = item.fmt & HDF_JUSTIFYMASK;
        UINT flags = (just == HDF_RIGHT ? DT_RIGHT : just == HDF_CENTER ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE |
                     DT_END_ELLIPSIS;
        TStyleFont font = !enabled ? sfHeaderSectionTextDisabled
                          : pressed ? sfHeaderSectionTextPressed
                          : hot     ? sfHeaderSectionTextHot
                                    : sfHeaderSectionTextNormal;
        s->DrawText(DC, d, String(buf), text, TTextFormatFlags(flags), TextColor(StyleFont(), c, font));
    }
    // Beyond the last section the header goes on as an empty one.
    if (right < client.Right)
        s->DrawElement(DC, s->GetElementDetails(thHeaderItemRightNormal), TRect(right, client.Top, client.Right, client.Bottom));
    SelectObject(DC, oldFont);
}

bool THeaderStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (!c->HandleAllocated() || !StyleClient()) return false;
    HWND h = c->Handle();
    auto repaint = [&] { InvalidateRect(h, nullptr, FALSE); };
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(h, Message, [&](HDC dc) { Paint(dc); });
        return true;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return true;
    case WM_LBUTTONDOWN: {
        // A press on a section (not on a divider) shows until the button comes up; the class
        // does the clicking, tracking and dragging.
        bool divider = false;
        int i = SectionAt(MousePos(Message), &divider);
        if (i >= 0 && !divider) {
            FPressed = i;
            FInside = true;
            repaint();
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        TPoint p = MousePos(Message);
        if (FPressed >= 0) {
            RECT r{};
            SendMessage(h, HDM_GETITEMRECT, WPARAM(FPressed), reinterpret_cast<LPARAM>(&r));
            bool inside = TRect(r).Contains(p);
            if (inside != FInside) {
                FInside = inside;
                repaint();
            }
            return false;
        }
        int i = SectionAt(p);
        if (i != FHot) {
            FHot = i;
            repaint();
        }
        return false;
    }
    case WM_MOUSELEAVE:
        if (FHot >= 0) {
            FHot = -1;
            repaint();
        }
        return false;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(Message.LParam) == h) return false;
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        if (FPressed >= 0) {
            FPressed = -1;
            FInside = false;
            repaint();
        }
        return false;
    default: return false;
    }
}

void RegisterTabStyleHooks(TStyleHookList& Hooks) {
    Hooks.emplace_back(TPageControl::StaticClass(), TTabControlStyleHook::StaticClass());
    Hooks.emplace_back(TTabSheet::StaticClass(), TTabSheetStyleHook::StaticClass());
    Hooks.emplace_back(THeaderControl::StaticClass(), THeaderStyleHook::StaticClass());
}
