// Style hooks of page controls, tab sheets and header controls. The window classes keep their
// layout, hit testing and notifications; the hooks read that layout through the classes' own
// messages and paint it in the style.
#include "vcl/ThemesHooksTabs.h"

#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/ThemesInternal.h"
#include "win/CommCtrl.h"
#include "win/WcStdCtrls.h"
#include "win/WinMenu.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_CLASS(TTabControlStyleHook)
IMPLEMENT_CLASS(TTabSheetStyleHook)
IMPLEMENT_CLASS(THeaderStyleHook)

namespace {

// The font the window class lays its items out with, so that the text fits where it measured.
HGDIOBJ ControlFont(TWinControl* C) {
    // WM_GETFONT yields null while the control uses the system font, so DEFAULT_GUI_FONT stands in
    // for it.
    auto f = reinterpret_cast<HFONT>(SendMessage(C->Handle(), WM_GETFONT, 0, 0));
    return f ? HGDIOBJ(f) : GetStockObject(DEFAULT_GUI_FONT);
}

// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so points left of or above the client area, such as
// during capture, stay negative.
TPoint MousePos(const TMessage& M) { return TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)); }

// The tab class's scroll arrows: two squares at the right end of the tab row, and the tabs
// stop short of them. Inside a tab, the class's padding and the gap after an image.
constexpr int kArrowSize = TAB_ARROW_SIZE, kPadX = TAB_PADDING_X, kImageGap = TAB_IMAGE_GAP;

// The right arrow ends at the client's right edge and the left arrow sits just before it, both
// starting 2 pixels from the top. If kArrowSize were 16 and Client.Right 300, the left arrow would
// span 268..284 and the right arrow 284..300.
TRect ArrowRect(const TRect& Client, bool Right) {
    int r = Client.Right - (Right ? 0 : kArrowSize);
    return TRect(r - kArrowSize, 2, r, 2 + kArrowSize);
}

// Overflow is set only for a single row whose tabs do not fit. ClipRight is the right edge that
// tabs may be painted up to, which is the full client width unless the arrows take the row's end.
struct TTabRow {
    std::vector<TRect> Tabs; // as the class reports them; empty for tabs scrolled out of sight
    bool Overflow = false;
    bool CanScrollLeft = false, CanScrollRight = false;
    int ClipRight = 0;
};

// Reads the row back from the tab class, with every tab's rectangle in index order, and works out
// from them whether the row scrolls and which way it can.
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
    // With no tabs, or with several rows, nothing scrolls: there are no arrows and the whole width
    // is usable.
    if (n == 0 || (GetWindowLong(Wnd, GWL_STYLE) & TCS_MULTILINE)) return row;
    // The row scrolls by whole tabs: the first tab's offset from where the row starts (the
    // margin, none for buttons) is the scroll.
    int start = (GetWindowLong(Wnd, GWL_STYLE) & TCS_BUTTONS) ? 0 : 2;
    // Example: the row starts at 2 and the first tab's Left is -98, so shift is 100. If the last
    // tab's Right is 350, the unscrolled row would end at 450, which overflows any client narrower
    // than 452.
    int shift = start - row.Tabs.front().Left;
    row.Overflow = row.Tabs.back().Right + shift > cr.Right - 2;
    if (!row.Overflow) return row;
    // Room for both arrows plus a 2-pixel gap is taken from the tab area.
    row.ClipRight = cr.Right - 2 * kArrowSize - 2;
    // A positive shift means some tabs are already scrolled off to the left.
    row.CanScrollLeft = shift > 0;
    // The last tab is the first one shown once every tab before it is scrolled away.
    bool lastIsFirst = n == 1 || row.Tabs[std::size_t(n - 2)].IsEmpty();
    // Scrolling right is offered only while the last tab still pokes past the clip edge and more
    // than one tab is still shown.
    row.CanScrollRight = !lastIsFirst && row.Tabs.back().Right > row.ClipRight;
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Page controls

int TTabControlStyleHook::PartAt(TPoint P) const {
    // The arrows are tested before the tabs, because tab rectangles reported by the class can lie
    // under them.
    HWND h = Control()->Handle();
    TTabRow row = TabRow(h);
    if (row.Overflow) {
        RECT cr{};
        GetClientRect(h, &cr);
        if (ArrowRect(cr, false).Contains(P)) return kLeftArrow;
        if (ArrowRect(cr, true).Contains(P)) return kRightArrow;
    }
    // TCM_HITTEST answers -1 when no tab is under the point, and that becomes kNone.
    TCHITTESTINFO hi{{P.X, P.Y}, 0};
    int i = int(SendMessage(h, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    return i >= 0 ? i : kNone;
}

namespace {

// The look of one tab: tabs standing on the pane, push buttons, or flat tool-bar buttons.
struct TTabLook {
    // The element painted as the tab's face.
    TThemedElementDetails Details;
    // The style font whose colour the caption takes.
    TStyleFont Font;
};

// The states take precedence in the order disabled, selected, hot, normal. Flat buttons are tested
// first because TCS_FLATBUTTONS only counts together with TCS_BUTTONS. For tabs, the text font is
// chosen by selection first, then by state.
TTabLook LookOf(DWORD Style, bool Enabled, bool Selected, bool Hot) {
    TCustomStyleServices* s = StyleServices();
    if (Style & TCS_FLATBUTTONS && Style & TCS_BUTTONS)
        return {s->GetElementDetails(!Enabled ? ttbButtonDisabled : Selected ? ttbButtonChecked : Hot ? ttbButtonHot : ttbButtonNormal),
            !Enabled ? sfToolItemTextDisabled : Selected ? sfToolItemTextSelected : Hot ? sfToolItemTextHot : sfToolItemTextNormal};
    if (Style & TCS_BUTTONS)
        return {s->GetElementDetails(!Enabled ? tbPushButtonDisabled : Selected ? tbPushButtonPressed : Hot ? tbPushButtonHot : tbPushButtonNormal),
            !Enabled ? sfButtonTextDisabled : Selected ? sfButtonTextPressed : Hot ? sfButtonTextHot : sfButtonTextNormal};
    return {s->GetElementDetails(!Enabled ? ttTabItemDisabled : Selected ? ttTabItemSelected : Hot ? ttTabItemHot : ttTabItemNormal),
        Selected ? (!Enabled ? sfTabTextActiveDisabled : Hot ? sfTabTextActiveHot : sfTabTextActiveNormal)
                 : (!Enabled ? sfTabTextInactiveDisabled : Hot ? sfTabTextInactiveHot : sfTabTextInactiveNormal)};
}

// A tab's image and caption as one group centred in R, as the tab class lays them out.
void DrawTabContent(HDC DC, HWND Wnd, int Index, const TRect& R, const TThemedElementDetails& Details, TColor Color) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    Char buf[260] = {};
    item.pszText = buf;
    item.cchTextMax = 260;
    // -1 stays when the class reports no image, so the range check below rejects it.
    item.iImage = -1;
    SendMessage(Wnd, TCM_GETITEM, WPARAM(Index), reinterpret_cast<LPARAM>(&item));
    String text(buf);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(Wnd, TCM_GETIMAGELIST, 0, 0));
    int imgW = 0, imgH = 0;
    // An image is drawn only when the tab has an image list and the index lies within its count.
    bool image = images && item.iImage >= 0 && item.iImage < ImageList_GetImageCount(images);
    if (image) ImageList_GetIconSize(images, &imgW, &imgH);
    SIZE ext{};
    GetTextExtentPoint32(DC, text.c_str(), int(text.size()), &ext);
    int total = ext.cx + (image ? imgW + kImageGap : 0);
    // Example: a tab 100 wide with 60 pixels of content starts the content 20 pixels in. If the
    // content were 120 wide, the negative margin gives way to kPadX and the caption is cut short
    // with an ellipsis.
    int x = R.Left + std::max(kPadX, (R.Width() - total) / 2);
    if (image) {
        images->Draw(item.iImage, DC, x, R.Top + (R.Height() - imgH) / 2, ILD_TRANSPARENT, IsWindowEnabled(Wnd) != 0);
        x += imgW + kImageGap;
    }
    // The right edge is never left of x, so the text rectangle never turns inverted.
    TRect tr(x, R.Top, std::max(x, R.Right - kPadX / 2), R.Bottom);
    StyleServices()->DrawText(DC, Details, text, tr, TTextFormatFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS), Color);
}

} // namespace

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

    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    bool buttons = (style & TCS_BUTTONS) != 0;
    TRect display = client;
    // TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the display area. Growing that
    // area by 2 on each side gives the pane with its border.
    SendMessage(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    TRect pane(display.Left - 2, display.Top - 2, display.Right + 2, display.Bottom + 2);

    TTabRow row = TabRow(h);
    int sel = int(SendMessage(h, TCM_GETCURSEL, 0, 0));
    bool enabled = IsWindowEnabled(h);
    HGDIOBJ oldFont = SelectObject(DC, ControlFont(c));

    // The selected tab grows by 2 on three sides and reaches down at least to the pane's top, so
    // no gap shows between them.
    auto tabRect = [&](int i) {
        TRect r = row.Tabs[std::size_t(i)];
        // The selected tab stands taller and wider and merges with the pane.
        if (i == sel && !buttons) r = TRect(r.Left - 2, r.Top - 2, r.Right + 2, std::max(r.Bottom, pane.Top));
        return r;
    };
    auto drawTab = [&](int i) {
        TRect r = tabRect(i);
        // Tabs scrolled out of sight have empty rectangles and are skipped.
        if (r.Right <= r.Left) return;
        bool selected = i == sel, hot = enabled && i == FHot;
        TTabLook look = LookOf(style, enabled, selected, hot);
        // A tab's foot reaches into the pane: the selected one opens into it, the others stay
        // behind its edge.
        TRect clip(r.Left, r.Top, std::min(r.Right, row.ClipRight), r.Bottom + (selected && !buttons ? 4 : 0));
        s->DrawElement(DC, look.Details, r, &clip);

        TRect content = row.Tabs[std::size_t(i)];
        // A pressed push button shifts its content down and right, while a selected tab's content
        // rises by one pixel.
        if (selected && buttons && !(style & TCS_FLATBUTTONS)) content.Offset(1, 1);
        if (selected && !buttons) content.Offset(0, -1);
        // The clip rectangle is set inside SaveDC and RestoreDC so that it does not limit the next
        // tab or the pane.
        int saved = SaveDC(DC);
        IntersectClipRect(DC, clip.Left, clip.Top, clip.Right, clip.Bottom);
        DrawTabContent(DC, h, i, content, look.Details, HookTextColor(StyleFont(), look.Font, c, enabled));
        // The focus rectangle shows only on the selected tab, and only while the tab window itself
        // has the focus.
        if (selected && GetFocus() == h) {
            TRect f = row.Tabs[std::size_t(i)];
            f = TRect(f.Left + 3, f.Top + 3 - (buttons ? 0 : 2), f.Right - 3, f.Bottom - 3);
            DrawFocusRect(DC, &f);
        }
        RestoreDC(DC, saved);
    };
    // Unselected tabs come first, then the pane over their feet, and the selected tab last so it
    // overlaps the pane's top edge.
    for (int i = 0; i < int(row.Tabs.size()); ++i)
        if (i != sel) drawTab(i);
    if (!buttons) s->DrawElement(DC, s->GetElementDetails(ttPane), pane);
    // TCM_GETCURSEL gives -1 when no tab is selected, and then no tab is drawn raised.
    if (sel >= 0 && sel < int(row.Tabs.size())) drawTab(sel);

    if (row.Overflow) {
        auto arrow = [&](bool right, bool can) {
            // The arrow states are taken as offsets 0 to 3 from the normal element: normal, hot,
            // pressed, disabled. The right arrow uses the up-horizontal elements and the left
            // arrow the down-horizontal ones.
            int base = right ? tpUpHorzNormal : tpDownHorzNormal;
            bool hot = FHot == (right ? kRightArrow : kLeftArrow);
            // Example: an enabled, scrollable arrow under the mouse with the left button held
            // gives state 2, the pressed element. If it cannot scroll, it gives 3 whatever the
            // mouse does.
            int state = !enabled || !can ? 3 : hot && GetKeyState(VK_LBUTTON) < 0 ? 2 : hot ? 1 : 0;
            s->DrawElement(DC, s->GetElementDetails(TThemedPage(base + state)), ArrowRect(client, right));
        };
        arrow(false, row.CanScrollLeft);
        arrow(true, row.CanScrollRight);
    }
    // The control's font is deselected again before PaintHookMessage hands the DC back.
    SelectObject(DC, oldFont);
}

bool TTabControlStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    // Without a window, or with style client painting off, every message goes to the control
    // untouched.
    if (!c->HandleAllocated() || !StyleClient()) return false;
    HWND h = c->Handle();
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintHookMessage(h, Message, [&](HDC dc) { Paint(dc); });
    case WM_MOUSEMOVE: {
        int part = PartAt(MousePos(Message));
        if (part != FHot) {
            FHot = part;
            // FALSE skips the erase, since Paint covers the whole client area itself.
            InvalidateRect(h, nullptr, FALSE);
        }
        // Returning false lets the tab class still see the move after the hot part is updated.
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
    // Only WM_ERASEBKGND is taken over; painting of the sheet's children is left as it is.
    if (Message.Msg != WM_ERASEBKGND || !StyleClient() || !c->HandleAllocated()) return false;
    RECT cr{};
    GetClientRect(c->Handle(), &cr);
    TCustomStyleServices* s = StyleServices();
    // The default face colour takes the style's panel colour; a colour of the sheet's own stays.
    TColor color = c->Color() == clBtnFace ? s->GetStyleColor(scPanel) : s->GetSystemColor(c->Color());
    // A colour whose top byte is 0xFF is still a system colour index after the style mapping, and
    // its low byte is resolved with GetSysColor.
    if ((std::uint32_t(color) >> 24) == 0xFF) color = TColor(GetSysColor(color & 0xFF));
    FillSolid(reinterpret_cast<HDC>(Message.WParam), cr, color);
    // A nonzero result tells the window that the background is erased.
    Message.Result = 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Header controls

int THeaderStyleHook::SectionAt(TPoint P, bool* OnDivider) const {
    HDHITTESTINFO hi{{P.X, P.Y}, 0, -1};
    int i = int(SendMessage(Control()->Handle(), HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    // A point on either a visible divider or a divider of a zero-width section counts as on a
    // divider.
    if (OnDivider) *OnDivider = (hi.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
    // The index is given only for a point on a section itself; dividers and empty space give -1.
    return (hi.flags & HHT_ONHEADER) ? i : -1;
}

// The last flag is unused. A negative Index or IsBackground paints only the empty header face
// across R.
void THeaderStyleHook::DrawHeaderSection(TCanvas* Canvas, const TRect& R, int Index, const String& Text, bool IsPressed,
    bool IsBackground, bool) {
    TWinControl* c = Control();
    HWND h = c->Handle();
    HDC dc = Canvas->Handle();
    TCustomStyleServices* s = StyleServices();
    if (IsBackground || Index < 0) {
        s->DrawElement(dc, s->GetElementDetails(thHeaderItemRightNormal), R);
        return;
    }
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_LPARAM | HDI_IMAGE;
    item.iImage = -1;
    SendMessage(h, HDM_GETITEM, WPARAM(Index), reinterpret_cast<LPARAM>(&item));
    bool enabled = IsWindowEnabled(h);
    // A pressed section shows pressed, never hot.
    bool hot = enabled && !IsPressed && Index == FHot;
    TThemedElementDetails d = s->GetElementDetails(IsPressed ? thHeaderItemPressed : hot ? thHeaderItemHot : thHeaderItemNormal);
    s->DrawElement(dc, d, R);
    // The style's section is drawn before the owner is asked, so the owner paints over it.
    if (item.fmt & HDF_OWNERDRAW) {
        // The owner paints over the style's section, as it would over the face.
        DRAWITEMSTRUCT di{ODT_HEADER, UINT(GetWindowLongPtr(h, GWLP_ID)), UINT(Index), ODA_DRAWENTIRE,
            IsPressed ? UINT(ODS_SELECTED) : 0u, h, dc, R, ULONG_PTR(item.lParam)};
        // The DRAWITEMSTRUCT carries the header's control ID and the item's lParam, as the parent
        // expects for a header item.
        if (HWND parent = GetParent(h))
            SendMessage(parent, WM_DRAWITEM, WPARAM(GetWindowLongPtr(h, GWLP_ID)), reinterpret_cast<LPARAM>(&di));
        return;
    }
    // Text is inset 6 pixels on each side, and a pressed section shifts its content by one pixel
    // like a push button.
    TRect text(R.Left + 6, R.Top, R.Right - 6, R.Bottom);
    if (IsPressed) text.Offset(1, 1);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(h, HDM_GETIMAGELIST, 0, 0));
    if ((item.fmt & HDF_IMAGE) && item.iImage >= 0 && item.iImage < ImageList_GetImageCount(images)) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        images->Draw(item.iImage, dc, text.Left, text.Top + (R.Height() - cy) / 2, ILD_TRANSPARENT, enabled);
        // The caption starts 3 pixels after the image.
        text.Left += cx + 3;
    }
    // HDF_JUSTIFYMASK picks the justification, and anything that is neither right nor centred is
    // drawn left.
    int just = item.fmt & HDF_JUSTIFYMASK;
    UINT flags = (just == HDF_RIGHT ? DT_RIGHT : just == HDF_CENTER ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    TStyleFont font = !enabled ? sfHeaderSectionTextDisabled
                      : IsPressed ? sfHeaderSectionTextPressed
                      : hot       ? sfHeaderSectionTextHot
                                  : sfHeaderSectionTextNormal;
    // A section too narrow for any text gets no DrawText call at all.
    if (text.Right > text.Left) s->DrawText(dc, d, Text, text, TTextFormatFlags(flags), HookTextColor(StyleFont(), font, c, enabled));
    RestoreDC(dc, saved);
}

void THeaderStyleHook::Paint(HDC DC) {
    TWinControl* c = Control();
    HWND h = c->Handle();
    RECT cr{};
    GetClientRect(h, &cr);
    // A canvas let go of its DC leaves stock objects selected: the DC gets back the caller's.
    int saved = SaveDC(DC);
    TCanvas canvas;
    canvas.SetHandle(DC);
    SelectObject(DC, ControlFont(c));
    // The whole client area gets the empty face first. Sections are drawn over it, and what lies
    // right of the last section keeps the face.
    DrawHeaderSection(&canvas, TRect(cr), -1, String(), false, true, false);
    int n = int(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
    // HDM_GETORDERARRAY lists item indexes in display order, so rects ends up in display order
    // too. That is the order FDropPos counts positions in.
    std::vector<int> order(std::size_t(std::max(n, 0)));
    if (n > 0) SendMessage(h, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
    std::vector<TRect> rects;
    for (int idx : order) {
        RECT ir{};
        SendMessage(h, HDM_GETITEMRECT, WPARAM(idx), reinterpret_cast<LPARAM>(&ir));
        TRect r(ir);
        rects.push_back(r);
        // A zero-width section is not painted, but its rectangle stays in rects so positions keep
        // matching the order.
        if (r.Right <= r.Left) continue;
        Char buf[260] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buf;
        item.cchTextMax = 260;
        SendMessage(h, HDM_GETITEM, WPARAM(idx), reinterpret_cast<LPARAM>(&item));
        DrawHeaderSection(&canvas, r, idx, String(buf), idx == PressedSection(), false, false);
    }
    if (FDropPos >= 0 && !rects.empty()) {
        // Where the dragged section would land: a bar in the style's highlight.
        int x = FDropPos < int(rects.size()) ? rects[std::size_t(FDropPos)].Left : rects.back().Right;
        FillSolid(DC, TRect(x - 1, cr.Top, x + 1, cr.Bottom), StyleServices()->GetSystemColor(clHighlight));
    }
    // The canvas is detached before RestoreDC, so it does not act on the caller's DC after this.
    canvas.SetHandle(nullptr);
    RestoreDC(DC, saved);
}

bool THeaderStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (!c->HandleAllocated() || !StyleClient()) return false;
    HWND h = c->Handle();
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    auto repaint = [&] { InvalidateRect(h, nullptr, FALSE); };
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintHookMessage(h, Message, [&](HDC dc) { Paint(dc); });
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so the erase is skipped to avoid flicker.
        Message.Result = 1;
        return true;
    case WM_LBUTTONDOWN: {
        // A press on a section of a button header shows until the button comes up; the class
        // does the clicking, resizing and dragging.
        bool divider = false;
        int i = SectionAt(MousePos(Message), &divider);
        FOnDivider = divider;
        // A press on a divider starts a resize, so no section stays hot meanwhile.
        if (divider) FHot = -1;
        // Only headers with HDS_BUTTONS show a pressed section. FGrabX remembers where the press
        // began, for the drag threshold.
        if (i >= 0 && !divider && (style & HDS_BUTTONS)) {
            FPressed = i;
            FInside = true;
            FGrabX = MousePos(Message).X;
        }
        repaint();
        return false;
    }
    case WM_MOUSEMOVE: {
        TPoint p = MousePos(Message);
        if (FOnDivider) {
            repaint(); // the sections follow the resize
            return false;
        }
        if (FPressed >= 0) {
            // A drag begins once the pointer has moved 4 pixels from the press, and it goes on
            // after that wherever the pointer is.
            if ((style & HDS_DRAGDROP) && (FDropPos >= 0 || std::abs(p.X - FGrabX) >= 4)) {
                // A drag to a new place: the drop position follows the section midpoints.
                FInside = false;
                // pos defaults to n, which means after the last section when the pointer is past
                // every midpoint.
                int n = int(SendMessage(h, HDM_GETITEMCOUNT, 0, 0)), pos = n, acc = 0;
                std::vector<int> order(std::size_t(std::max(n, 0)));
                if (n > 0) SendMessage(h, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
                for (int k = 0; k < n; ++k) {
                    RECT r{};
                    SendMessage(h, HDM_GETITEMRECT, WPARAM(order[std::size_t(k)]), reinterpret_cast<LPARAM>(&r));
                    // Example: widths 100 and 80 with p.X at 130. The first midpoint is 50, which
                    // fails, and acc becomes 100. The second midpoint is 140, which holds, so pos
                    // is 1.
                    if (p.X < acc + r.Width() / 2) {
                        pos = k;
                        break;
                    }
                    acc += r.Width();
                }
                if (pos != FDropPos) {
                    FDropPos = pos;
                    repaint();
                }
                return false;
            }
            RECT r{};
            SendMessage(h, HDM_GETITEMRECT, WPARAM(FPressed), reinterpret_cast<LPARAM>(&r));
            // The pressed look holds only while the pointer stays over the pressed section.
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
        // The lParam is the window that gains the capture; if that is the header itself, nothing
        // ends.
        if (reinterpret_cast<HWND>(Message.LParam) == h) return false;
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        // A button release, a lost capture or WM_CANCELMODE clears the press, the resize and the
        // drop bar together.
        if (FPressed >= 0 || FOnDivider || FDropPos >= 0) {
            FPressed = -1;
            FInside = false;
            FOnDivider = false;
            FDropPos = -1;
            repaint();
        }
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Popup menus

namespace {
// A check column 16 wide, starting 2 pixels in from the item's left.
TRect MenuCheckRect(const TRect& R) { return TRect(R.Left + 2, R.Top + 2, R.Left + 18, R.Bottom - 2); }
// The caption and shortcut share this rectangle, 22 pixels from the left and 8 from the right.
TRect MenuTextRect(const TRect& R) { return TRect(R.Left + 22, R.Top, R.Right - 8, R.Bottom); }
// The submenu arrow, 12 pixels wide at the right end.
TRect MenuArrowRect(const TRect& R) { return TRect(R.Right - 14, R.Top + 2, R.Right - 2, R.Bottom - 2); }
} // namespace

void DrawStyledMenuBackground(HDC DC, const TRect& ClientRect) {
    StyleServices()->DrawElement(DC, StyleServices()->GetElementDetails(tmPopupBackground), ClientRect);
}

void DrawStyledMenuItem(HDC DC, const TStyledMenuItem& Item, const TRect& R, bool Selected) {
    TCustomStyleServices* s = StyleServices();
    // A separator gets only its element: no text, mark or arrow.
    if (Item.Line) {
        s->DrawElement(DC, s->GetElementDetails(tmPopupSeparator), R);
        return;
    }
    bool enabled = Item.Enabled;
    // A disabled item under the mouse shows no highlight, as in the classic look.
    TThemedMenu back = !enabled ? tmPopupItemDisabled : Selected ? tmPopupItemHot : tmPopupItemNormal;
    TThemedElementDetails d = s->GetElementDetails(back);
    s->DrawElement(DC, d, R);
    if (Item.Checked) {
        TThemedMenu mark = Item.Radio ? (enabled ? tmPopupBulletNormal : tmPopupBulletDisabled)
                                      : (enabled ? tmPopupCheckMarkNormal : tmPopupCheckMarkDisabled);
        TRect m = MenuCheckRect(R);
        // Example: an item 20 high gives a 16 by 16 check rectangle, a side of 14, and a 1-pixel
        // margin on each side.
        int side = std::min(m.Width(), m.Height()) - 2;
        TRect box(m.Left + (m.Width() - side) / 2, m.Top + (m.Height() - side) / 2, 0, 0);
        box.Right = box.Left + side;
        box.Bottom = box.Top + side;
        s->DrawElement(DC, s->GetElementDetails(mark), box);
    }
    TColor color = s->GetStyleFontColor(!enabled ? sfPopupMenuItemTextDisabled : Selected ? sfPopupMenuItemTextHot : sfPopupMenuItemTextNormal);
    // TRANSPARENT keeps the text from filling its cells over the item's background.
    int oldMode = SetBkMode(DC, TRANSPARENT);
    TRect t = MenuTextRect(R);
    s->DrawText(DC, d, Item.Caption, t, TTextFormatFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE), color);
    // The shortcut starts again from the full text rectangle, right-aligned in the same space as
    // the caption.
    t = MenuTextRect(R);
    if (!Item.ShortCut.empty()) s->DrawText(DC, d, Item.ShortCut, t, TTextFormatFlags(DT_RIGHT | DT_VCENTER | DT_SINGLELINE), color);
    SetBkMode(DC, oldMode);
    if (Item.SubMenu)
        s->DrawElement(DC, s->GetElementDetails(enabled ? tmPopupSubMenuNormal : tmPopupSubMenuDisabled), MenuArrowRect(R));
}

namespace {

// The window manager's menus (an edit's context menu, the library's popup menus): their items
// read back through the menu queries. The menu window has no frame of its own: the background's
// border is the menu's edge.
bool PaintWindowMenu(HWND Wnd, HMENU Menu, HDC DC, int Selected) {
    // False tells the caller to paint the menu itself when no custom style is active.
    if (!TStyleManager::IsCustomStyleActive()) return false;
    RECT cr{};
    GetClientRect(Wnd, &cr);
    DrawStyledMenuBackground(DC, TRect(cr));
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    bool metrics = SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    // When the system metrics cannot be read, both fonts stay null and DEFAULT_GUI_FONT is used
    // throughout.
    HFONT font = metrics ? CreateFontIndirect(&ncm.lfMenuFont) : nullptr;
    // A bold copy of the menu font, used for the default item.
    ncm.lfMenuFont.lfWeight = FW_BOLD;
    HFONT bold = metrics ? CreateFontIndirect(&ncm.lfMenuFont) : nullptr;
    HGDIOBJ normalFont = font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ oldFont = SelectObject(DC, normalFont);
    int n = GetMenuItemCount(Menu);
    for (int i = 0; i < n; ++i) {
        RECT r{};
        // GetMenuItemRect gives screen coordinates, which are mapped into the menu window's client
        // area. Items it cannot report are skipped.
        if (!GetMenuItemRect(Wnd, Menu, UINT(i), &r)) continue;
        MapWindowPoints(HWND_DESKTOP, Wnd, reinterpret_cast<POINT*>(&r), 2);
        UINT state = GetMenuState(Menu, UINT(i), MF_BYPOSITION);
        TStyledMenuItem item;
        item.Line = (state & MF_SEPARATOR) != 0;
        item.Enabled = !(state & (MF_GRAYED | MF_DISABLED));
        item.Checked = (state & MF_CHECKED) != 0;
        item.SubMenu = (state & MF_POPUP) != 0;
        // A radio mark is honoured only for items without a submenu.
        item.Radio = !item.SubMenu && (state & MFT_RADIOCHECK);
        SelectObject(DC, !item.SubMenu && (state & MF_DEFAULT) && bold ? HGDIOBJ(bold) : normalFont);
        Char buf[260] = {};
        GetMenuString(Menu, UINT(i), buf, 260, MF_BYPOSITION);
        String text(buf);
        // A tab separates the caption from the shortcut. Without one, the whole string is the
        // caption and no shortcut is drawn.
        std::size_t tab = text.find(u'\t');
        item.Caption = text.substr(0, tab);
        if (tab != String::npos) item.ShortCut = text.substr(tab + 1);
        DrawStyledMenuItem(DC, item, TRect(r), i == Selected);
    }
    SelectObject(DC, oldFont);
    // The fonts are deleted only after the caller's font is back in the DC.
    if (font) DeleteObject(font);
    if (bold) DeleteObject(bold);
    return true;
}

} // namespace

// Each pair ties a control class to the hook class that styles it.
void RegisterTabStyleHooks(TStyleHookList& Hooks) {
    Hooks.emplace_back(TPageControl::StaticClass(), TTabControlStyleHook::StaticClass());
    Hooks.emplace_back(TTabSheet::StaticClass(), TTabSheetStyleHook::StaticClass());
    Hooks.emplace_back(THeaderControl::StaticClass(), THeaderStyleHook::StaticClass());
    // The window manager's menus are no controls either; they ask before painting.
    PopupMenuPaintHook = &PaintWindowMenu;
}
