// The BUTTON class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons. A click is a press and a release inside the button while it holds the capture (or
// Space down and up while it has the focus); it toggles auto check boxes, checks an auto radio
// button and unchecks the rest of its group, then tells the parent BN_CLICKED.
// A split button's drop-down part (at the right) reports BCN_DROPDOWN on the press instead of a
// click; a command link shows an arrow, its caption in bold and a note (BCM_SETNOTE) beneath.

#include "win/WcCommon.h"
#include "win/CommCtrl.h"

#include <algorithm>
#include <memory>

namespace {

// Per-window state, reached through the pointer at window-long offset 0. Every handler here does
// nothing, or falls to DefWindowProc, when StateOf is null.
struct TButtonState {
    // BM_SETCHECK keeps BST_INDETERMINATE only for the two three-state types.
    UINT Check = BST_UNCHECKED;
    bool Pushed = false;   // drawn pressed
    bool Tracking = false; // mouse press in progress (holds the capture)
    // Set between Space down and up. Losing the focus clears it, together with the pushed look,
    // and no click follows.
    bool SpaceDown = false;
    bool Focus = false;
    bool Hot = false;
    bool DropPushed = false; // a split button's drop-down part drawn pressed
    // Draws the elevation shield in place of a command link's arrow, or in front of a push
    // button's caption.
    bool Shield = false;
    String Note;
    // BCSS_* bits set through BCM_SETSPLITINFO; DropRect and Paint read BCSS_NOSPLIT and
    // BCSS_ALIGNLEFT.
    UINT SplitStyle = 0;
    int SplitWidth = 0; // 0: the default width
    // Stored and returned by the split-info messages only; Paint always draws its own arrow.
    HIMAGELIST SplitGlyph = nullptr;
    // Paint draws with DEFAULT_GUI_FONT while this is null, but WM_GETFONT still returns null.
    HFONT Font = nullptr;
};

// Default drop-down width, padding inside command links, and the square size of the arrow and
// shield glyphs.
constexpr int kSplitWidth = 16, kLinkMargin = 8, kGlyph = 16;

TButtonState* StateOf(HWND h) { return reinterpret_cast<TButtonState*>(GetWindowLongPtr(h, 0)); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
DWORD TypeOf(HWND h) { return StyleOf(h) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsSplitType(DWORD t) { return t == BS_SPLITBUTTON || t == BS_DEFSPLITBUTTON; }
bool IsLinkType(DWORD t) { return t == BS_COMMANDLINK || t == BS_DEFCOMMANDLINK; }
bool IsDefaultType(DWORD t) { return t == BS_DEFPUSHBUTTON || t == BS_DEFSPLITBUTTON || t == BS_DEFCOMMANDLINK; }
// Split buttons count as push buttons for painting; command links are not included and are painted
// separately.
bool IsPushType(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || IsSplitType(t); }

// A split button's drop-down part; the whole button when it has no split.
RECT DropRect(HWND h, const TButtonState& s) {
    RECT rc;
    GetClientRect(h, &rc);
    if (s.SplitStyle & BCSS_NOSPLIT) return rc;
    // The width is clamped to the client width: a 10-pixel button with the default 16 gets a part
    // 10 pixels wide covering all of it.
    int w = std::min(int(rc.Width()), s.SplitWidth > 0 ? s.SplitWidth : kSplitWidth);
    if (s.SplitStyle & BCSS_ALIGNLEFT) return RECT(rc.Left, rc.Top, rc.Left + w, rc.Bottom);
    return RECT(rc.Right - w, rc.Top, rc.Right, rc.Bottom);
}

String TextOf(HWND h) {
    int n = GetWindowTextLength(h);
    // One extra unit for the terminator; the string is then cut to the length GetWindowText
    // reports, or to 0 on a negative answer.
    String s(std::size_t(n) + 1, u'\0');
    n = GetWindowText(h, s.data(), n + 1);
    s.resize(std::size_t(n < 0 ? 0 : n));
    return s;
}

// WM_COMMAND carries the control id in the low word, the code in the high word and the button in
// lParam; without a parent nothing is sent.
void NotifyParent(HWND h, WORD code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    WORD id = WORD(GetWindowLongPtr(h, GWLP_ID));
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(h));
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// The radio group: from the nearest sibling at or before h carrying WS_GROUP up to the next
// one that carries it.
void UncheckGroup(HWND h) {
    HWND parent = GetParent(h);
    if (!parent) return;
    HWND first = h;
    // Walks back to the group's start. When no earlier sibling carries WS_GROUP, the walk stops at
    // the first sibling.
    while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP)) break;
        if (w == h) continue;
        // Siblings are asked through WM_GETDLGCODE, so any control reporting DLGC_RADIOBUTTON, not
        // just this class, gets unchecked; h itself is skipped.
        if (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Check changes go through BM_SETCHECK so that the redraw and radio tab-stop upkeep run.
// BN_CLICKED follows for every type, plain push buttons included.
void Click(HWND h) {
    DWORD t = TypeOf(h);
    TButtonState* s = StateOf(h);
    if (!s) return;
    switch (t) {
    case BS_AUTOCHECKBOX:
        SendMessage(h, BM_SETCHECK, s->Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate: (0+1)%3 = 1, (1+1)%3 = 2, (2+1)%3 = 0.
        SendMessage(h, BM_SETCHECK, (s->Check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        // h is checked before the group is cleared, and UncheckGroup skips h, so h ends as the
        // only checked button.
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(h);
        break;
    default:
        break;
    }
    NotifyParent(h, BN_CLICKED);
}

// Redraws only when the value changes, so repeated mouse moves inside a pressed button cause no
// repaint.
void SetPushed(HWND h, bool pushed) {
    TButtonState* s = StateOf(h);
    if (s && s->Pushed != pushed) {
        s->Pushed = pushed;
        Redraw(h);
    }
}

// The parent may supply a brush through WM_CTLCOLORBTN; a null answer, or having no parent, falls
// back to the button-face brush.
HBRUSH Background(HWND h, HDC dc) {
    HWND parent = GetParent(h);
    HBRUSH br = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(h)))
                       : nullptr;
    return br ? br : GetSysColorBrush(COLOR_BTNFACE);
}

// Both bits of BS_CENTER together mean centred, one bit alone means left or right, and neither
// takes defHorz (centred for push buttons, left for check boxes and radios).
UINT TextFormat(DWORD style, UINT defHorz) {
    UINT f = 0;
    switch (style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= defHorz;
    }
    // Wrapped text is not DT_VCENTER-centred; DrawLabel centres it by measuring first.
    if (style & BS_MULTILINE) f |= DT_WORDBREAK;
    else f |= DT_SINGLELINE | DT_VCENTER;
    return f;
}

// Draws text vertically centred even when it wraps over several lines.
void DrawLabel(HDC dc, const String& text, RECT r, UINT fmt, bool enabled) {
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if (fmt & DT_WORDBREAK) {
        RECT calc = r;
        DrawText(dc, text.c_str(), int(text.size()), &calc, fmt | DT_CALCRECT);
        // A 40-pixel rectangle with 28 pixels of text gives dy 6. Text taller than the rectangle
        // stays top-aligned, since dy is then not positive.
        int dy = (r.Height() - calc.Height()) / 2;
        if (dy > 0) r.Top += dy;
    }
    DrawText(dc, text.c_str(), int(text.size()), &r, fmt);
}

// Fill and outline share one colour. The temporary brush and pen are swapped back out before
// deletion, which restores the DC's earlier objects.
void FillPolygon(HDC dc, const POINT* pts, int n, COLORREF colour) {
    HBRUSH br = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
    Polygon(dc, pts, n);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(br);
    DeleteObject(pen);
}

} // namespace

void DrawButtonDropArrow(HDC DC, const RECT& R, COLORREF Color) {
    // Centre (20,10) gives the points (17,9), (23,9) and (20,12), a small triangle pointing down.
    int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
    POINT pts[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    FillPolygon(DC, pts, 3, Color);
}

void DrawCommandLinkArrow(HDC DC, int X, int Y, COLORREF Color) {
    // Drawn inside a kGlyph square at (X,Y): a bar from X+2 to X+9 over rows Y+6 to Y+10, then a
    // head from X+8 to X+14 pointing right.
    RECT shaft(X + 2, Y + 6, X + 9, Y + 10);
    HBRUSH br = CreateSolidBrush(Color);
    FillRect(DC, &shaft, br);
    DeleteObject(br);
    POINT head[] = {{X + 8, Y + 2}, {X + 14, Y + 8}, {X + 8, Y + 14}};
    FillPolygon(DC, head, 3, Color);
}

void DrawElevationShield(HDC DC, int X, int Y, COLORREF Outline, COLORREF Face) {
    // The outline colour fills the outer pentagon, then the face colour fills a copy 2 pixels
    // inside it, leaving a border.
    POINT outer[] = {{X + 2, Y + 1}, {X + 13, Y + 1}, {X + 13, Y + 8}, {X + 7, Y + 14}, {X + 2, Y + 8}};
    FillPolygon(DC, outer, 5, Outline);
    POINT inner[] = {{X + 4, Y + 3}, {X + 11, Y + 3}, {X + 11, Y + 8}, {X + 7, Y + 12}, {X + 4, Y + 8}};
    FillPolygon(DC, inner, 5, Face);
}

namespace {

COLORREF GlyphColor(bool enabled) { return GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT); }

// Copies the DC's current font so the bold caption keeps its face and size; the caller must delete
// the returned font.
HFONT BoldFontOf(HDC dc) {
    LOGFONT lf{};
    GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirect(&lf);
}

// The caption (in bold) and the note are measured before anything is drawn, so the glyph and both
// texts can be placed. The bold font is selected only while the caption is measured and drawn.
void PaintCommandLink(HWND h, HDC dc, TButtonState& s, const String& text, RECT rc, bool enabled) {
    bool isDefault = IsDefaultType(TypeOf(h));
    RECT fr = rc;
    if (isDefault) {
        FrameRect(dc, &fr, GetSysColorBrush(COLOR_WINDOWFRAME));
        fr.Inflate(-1, -1);
    }
    // Flat at rest; raised under the mouse, sunken while pressed.
    if (s.Pushed) DrawEdge(dc, &fr, EDGE_SUNKEN, BF_RECT);
    else if (s.Hot || s.Focus) DrawEdge(dc, &fr, EDGE_RAISED, BF_RECT);
    RECT cr = rc;
    cr.Inflate(-kLinkMargin, -kLinkMargin);
    // While pressed, the glyph and text shift one pixel down and right.
    if (s.Pushed) cr.Offset(1, 1);
    HFONT bold = BoldFontOf(dc);
    HGDIOBJ old = SelectObject(dc, bold);
    // The text starts after the glyph plus one more margin.
    RECT tr(cr.Left + kGlyph + kLinkMargin, cr.Top, cr.Right, cr.Bottom);
    RECT calc = tr;
    DrawText(dc, text.c_str(), int(text.size()), &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    RECT nr = tr;
    if (!s.Note.empty()) DrawText(dc, s.Note.c_str(), int(s.Note.size()), &nr, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    // Without a note the caption sits in the middle; with one the two start at the top.
    int top = s.Note.empty() ? cr.Top + std::max(0, (cr.Height() - calc.Height()) / 2) : cr.Top;
    // Centres the 16-pixel glyph on the caption when there is no note: a caption 20 high puts it
    // at top + 2.
    int glyphTop = s.Note.empty() ? top + (calc.Height() - kGlyph) / 2 : top;
    if (s.Shield) DrawElevationShield(dc, cr.Left, glyphTop, GlyphColor(enabled), GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    else DrawCommandLinkArrow(dc, cr.Left, glyphTop, GetSysColor(enabled ? COLOR_HOTLIGHT : COLOR_GRAYTEXT));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    tr.Top = top;
    tr.Bottom = top + calc.Height();
    SelectObject(dc, bold);
    DrawText(dc, text.c_str(), int(text.size()), &tr, DT_LEFT | DT_WORDBREAK);
    SelectObject(dc, old);
    DeleteObject(bold);
    if (!s.Note.empty()) {
        // The note starts 2 pixels below the caption's drawn bottom, in the DC's non-bold font.
        RECT note(tr.Left, tr.Bottom + 2, cr.Right, cr.Bottom);
        DrawText(dc, s.Note.c_str(), int(s.Note.size()), &note, DT_LEFT | DT_WORDBREAK);
    }
    if (s.Focus) {
        RECT f = rc;
        f.Inflate(-3, -3);
        DrawFocusRect(dc, &f);
    }
}

// Owner-draw buttons are handed to the parent. Command links, push-like shapes, check boxes and
// radios, and group boxes each paint their own way, and any other type only fills the background.
void Paint(HWND h, HDC dc) {
    TButtonState* s = StateOf(h);
    if (!s) return;
    DWORD style = StyleOf(h);
    DWORD t = style & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(h) != 0;
    RECT rc;
    GetClientRect(h, &rc);

    if (t == BS_OWNERDRAW) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_BUTTON;
        di.CtlID = UINT(GetWindowLongPtr(h, GWLP_ID));
        di.itemAction = ODA_DRAWENTIRE;
        if (s->Pushed) di.itemState |= ODS_SELECTED;
        if (s->Focus) di.itemState |= ODS_FOCUS;
        if (!enabled) di.itemState |= ODS_DISABLED;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = rc;
        // Only sent when there is a parent; otherwise nothing is drawn.
        if (HWND parent = GetParent(h)) SendMessage(parent, WM_DRAWITEM, WPARAM(GetWindowLongPtr(h, GWLP_ID)), reinterpret_cast<LPARAM>(&di));
        return;
    }

    // The font and background mode set here are restored after every branch below.
    HGDIOBJ oldFont = SelectObject(dc, s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    String text = TextOf(h);
    HBRUSH bg = Background(h, dc);

    if (IsLinkType(t)) {
        FillRect(dc, &rc, bg);
        PaintCommandLink(h, dc, *s, text, rc, enabled);
    } else if (IsPushType(t) || (IsCheckType(t) && (style & BS_PUSHLIKE))) {
        FillRect(dc, &rc, bg);
        RECT r = rc;
        bool isDefault = IsDefaultType(t);
        bool down = s->Pushed || (IsCheckType(t) && s->Check == BST_CHECKED);
        if (isDefault) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            r.Inflate(-1, -1);
        }
        // A pressed default button is drawn flat: a window-frame outline, a shadow frame and a
        // face fill, in place of the sunken frame control.
        if (down && isDefault) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            r.Inflate(-1, -1);
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        } else {
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? UINT(DFCS_PUSHED) : 0u));
        }
        RECT tr = rc;
        if (IsSplitType(t)) {
            RECT drop = DropRect(h, *s);
            if (!(s->SplitStyle & BCSS_NOSPLIT)) {
                // The caption area leaves out the drop-down part.
                if (s->SplitStyle & BCSS_ALIGNLEFT) tr.Left = drop.Right;
                else tr.Right = drop.Left;
                // An etched line parts the drop-down from the main part.
                int x = (s->SplitStyle & BCSS_ALIGNLEFT) ? drop.Right - 1 : drop.Left - 1;
                RECT line(x, r.Top + 3, x + 2, r.Bottom - 3);
                DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
            }
            RECT part = drop;
            part.Inflate(-2, -2);
            // The drop-down part gets its own sunken edge only when it alone is pressed.
            if (s->DropPushed && !s->Pushed) DrawEdge(dc, &part, BDR_SUNKENOUTER, BF_RECT);
            if (s->DropPushed || down) part.Offset(1, 1);
            // With BCSS_NOSPLIT the drop part is the whole button, so the arrow is moved into its
            // rightmost kSplitWidth pixels.
            if (s->SplitStyle & BCSS_NOSPLIT) part.Left = part.Right - kSplitWidth;
            DrawButtonDropArrow(dc, part, GlyphColor(enabled));
        }
        tr.Inflate(-4, -2);
        if (down) tr.Offset(1, 1);
        if (s->Shield) {
            // The shield leads the caption; the two are centred together.
            SIZE ext{};
            GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &ext);
            // With tr 100 wide and text 40 wide, x = tr.Left + (100 - 16 - 4 - 40) / 2 = tr.Left +
            // 20.
            int x = tr.Left + std::max(0, (tr.Width() - kGlyph - 4 - int(ext.cx)) / 2);
            DrawElevationShield(dc, x, tr.Top + (tr.Height() - kGlyph) / 2, GlyphColor(enabled), GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            tr.Left = x + kGlyph + 4;
            tr.Right = std::max(tr.Left, tr.Left + int(ext.cx) + 1);
        }
        DrawLabel(dc, text, tr, TextFormat(style, DT_CENTER), enabled);
        if (s->Focus) {
            RECT fr = rc;
            fr.Inflate(-4, -4);
            DrawFocusRect(dc, &fr);
        }
    } else if (IsCheckType(t)) {
        FillRect(dc, &rc, bg);
        // The box or circle is 13 pixels square and centred vertically; the label takes the rest
        // after a 4-pixel gap.
        constexpr int box = 13;
        bool right = (style & BS_RIGHTBUTTON) != 0;
        int top = rc.Top + (rc.Height() - box) / 2;
        RECT br = right ? RECT(rc.Right - box, top, rc.Right, top + box) : RECT(rc.Left, top, rc.Left + box, top + box);
        UINT st = UINT(DFCS_BUTTONCHECK);
        if (IsRadioType(t)) st = DFCS_BUTTONRADIO;
        else if (s->Check == BST_INDETERMINATE) st = DFCS_BUTTON3STATE | DFCS_CHECKED;
        if (s->Check == BST_CHECKED) st |= DFCS_CHECKED;
        if (s->Pushed) st |= DFCS_PUSHED;
        if (!enabled) st |= DFCS_INACTIVE;
        DrawFrameControl(dc, &br, DFC_BUTTON, st);
        RECT tr = rc;
        if (right) tr.Right -= box + 4;
        else tr.Left += box + 4;
        DrawLabel(dc, text, tr, TextFormat(style, DT_LEFT), enabled);
        if (s->Focus && !text.empty()) {
            RECT calc = tr;
            UINT fmt = TextFormat(style, DT_LEFT);
            DrawText(dc, text.c_str(), int(text.size()), &calc, fmt | DT_CALCRECT);
            // The focus frame spans the measured text plus one pixel on each side, is centred on
            // the client height, and is cut at the label's right edge.
            RECT fr(tr.Left - 1, rc.Top + (rc.Height() - calc.Height()) / 2 - 1, tr.Left + calc.Width() + 1,
                    rc.Top + (rc.Height() + calc.Height()) / 2 + 1);
            if (fr.Right > tr.Right) fr.Right = tr.Right;
            DrawFocusRect(dc, &fr);
        }
    } else if (t == BS_GROUPBOX) {
        FillRect(dc, &rc, bg);
        SIZE ext{};
        // The frame starts half a text line down so the caption sits across its top edge; "Xy"
        // supplies the line height.
        GetTextExtentPoint32(dc, u"Xy", 2, &ext);
        RECT fr = rc;
        fr.Top += ext.cy / 2;
        DrawEdge(dc, &fr, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            SIZE ts{};
            GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &ts);
            int x = rc.Left + 8;
            if ((style & BS_CENTER) == BS_CENTER) x = rc.Left + (rc.Width() - ts.cx) / 2;
            else if ((style & BS_CENTER) == BS_RIGHT) x = rc.Right - 8 - ts.cx;
            // The caption's strip is filled 2 pixels wider on each side, breaking the etched line
            // behind the text.
            RECT tr(x - 2, rc.Top, x + ts.cx + 2, rc.Top + ext.cy);
            FillRect(dc, &tr, bg);
            tr.Left += 2;
            tr.Right -= 2;
            SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            DrawText(dc, text.c_str(), int(text.size()), &tr, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
        }
    } else {
        FillRect(dc, &rc, bg);
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// Group boxes ignore presses. The capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming while the
// mouse is outside the button.
LRESULT PressButton(HWND h, TButtonState& s, DWORD t) {
    if (t == BS_GROUPBOX) return 0;
    s.Tracking = true;
    SetCapture(h);
    if (GetFocus() != h) SetFocus(h);
    SetPushed(h, true);
    return 0;
}

// The drop-down part shows pressed while the parent answers BCN_DROPDOWN (typically by showing a
// menu below the button); no click follows.
void DropDown(HWND h, TButtonState& s) {
    if (GetFocus() != h) SetFocus(h);
    // Handlers of the focus change may destroy the button, so it is checked before the state is
    // touched.
    if (!IsWindow(h)) return;
    s.DropPushed = true;
    Redraw(h);
    // Paints the pressed part at once, before the parent handles the notification.
    UpdateWindow(h);
    if (HWND parent = GetParent(h)) {
        NMBCDROPDOWN nm{{h, UINT_PTR(GetWindowLongPtr(h, GWLP_ID)), BCN_DROPDOWN}, DropRect(h, s)};
        SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
    }
    // The parent may destroy the button while it handles WM_NOTIFY, so the state is re-read from a
    // live window instead of going through s.
    if (TButtonState* alive = IsWindow(h) ? StateOf(h) : nullptr) {
        alive->DropPushed = false;
        Redraw(h);
    }
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TButtonState* s = StateOf(h);
    LRESULT r;
    // Lifetime messages are handed to wc::StateLifetime first, before the state pointer taken
    // above is checked.
    if (wc::StateLifetime<TButtonState>(h, msg, w, l, r)) return r;
    if (!s) return DefWindowProc(h, msg, w, l);
    DWORD t = TypeOf(h);
    switch (msg) {
    case WM_GETDLGCODE:
        switch (t) {
        // Dialog navigation relies on these codes; UncheckGroup relies on DLGC_RADIOBUTTON to find
        // radio partners.
        case BS_DEFPUSHBUTTON: case BS_DEFSPLITBUTTON: case BS_DEFCOMMANDLINK: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: case BS_PUSHBOX: case BS_OWNERDRAW: case BS_SPLITBUTTON: case BS_COMMANDLINK:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_NCHITTEST:
        // A group box lets clicks through to whatever lies beneath its frame.
        if (t == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(h, msg, w, l);
    // Background erase is skipped; every branch of Paint except owner-draw fills the client area
    // itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return wc::PaintMessage(h, w, &Paint);
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case WM_SETFONT:
        s->Font = reinterpret_cast<HFONT>(w);
        // LOWORD(lParam) is the redraw flag.
        if (LOWORD(l)) Redraw(h);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->Font);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, w, l);
        Redraw(h);
        return r;
    }
    case WM_ENABLE: Redraw(h); return 0;
    case WM_SETFOCUS:
        s->Focus = true;
        Redraw(h);
        if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->Focus = false;
        // Losing the focus in the middle of a Space press cancels it without a click; a mouse
        // press is left to the capture handling.
        if (s->SpaceDown) {
            s->SpaceDown = false;
            s->Pushed = false;
        }
        Redraw(h);
        if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
        // A press on a split button's drop-down part reports BCN_DROPDOWN instead of starting a
        // press, and only while no mouse press is already tracked.
        if (IsSplitType(t) && !s->Tracking && DropRect(h, *s).Contains(TPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)))) {
            DropDown(h, *s);
            return 0;
        }
        if (msg == WM_LBUTTONDOWN) return PressButton(h, *s, t);
        // A double click becomes BN_DOUBLECLICKED for BS_NOTIFY buttons, radios and owner-draw
        // buttons; other types treat it as a second press.
        if ((StyleOf(h) & BS_NOTIFY) || IsRadioType(t) || t == BS_OWNERDRAW) {
            NotifyParent(h, BN_DOUBLECLICKED);
            return 0;
        }
        return PressButton(h, *s, t);
    case WM_MOUSELEAVE:
        if (s->Hot) {
            s->Hot = false;
            Redraw(h);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Command links and split buttons light up under the mouse.
        if (!s->Hot && (IsLinkType(t) || IsSplitType(t))) {
            s->Hot = true;
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, h, 0};
            TrackMouseEvent(&tme);
            Redraw(h);
        }
        if (s->Tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            // While tracking, leaving the client area unpushes the button and coming back pushes
            // it again; the release clicks only if it is pushed then.
            SetPushed(h, rc.Contains(TPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))));
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->Tracking) {
            // Whether the release counts as a click is read before SetPushed clears Pushed.
            bool inside = s->Pushed;
            s->Tracking = false;
            SetPushed(h, false);
            if (GetCapture() == h) ReleaseCapture();
            // Click runs only when the release was inside and the window still exists after the
            // capture is released.
            if (inside && IsWindow(h)) Click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the press with no click. WM_LBUTTONUP clears
        // Tracking first, so the capture change from its own ReleaseCapture does nothing here.
        if (s->Tracking) {
            s->Tracking = false;
            SetPushed(h, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_SPACE && t != BS_GROUPBOX) {
            // Key repeat, or a mouse press already in progress, does not restart the press.
            if (!s->SpaceDown && !s->Tracking) {
                s->SpaceDown = true;
                SetPushed(h, true);
            }
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_KEYUP:
        if (w == VK_SPACE && s->SpaceDown) {
            s->SpaceDown = false;
            SetPushed(h, false);
            Click(h);
            return 0;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_CHAR:
        // The space character produced by the key is consumed, so it does not reach DefWindowProc.
        if (w == u' ') return 0;
        return DefWindowProc(h, msg, w, l);
    case BM_GETCHECK: return IsCheckType(t) ? LRESULT(s->Check) : 0;
    case BM_SETCHECK: {
        if (!IsCheckType(t)) return 0;
        UINT v = UINT(w);
        // Values above indeterminate become checked, and so does indeterminate unless the type is
        // three-state: w = 5 on a check box gives BST_CHECKED.
        if (v > BST_INDETERMINATE) v = BST_CHECKED;
        if (v == BST_INDETERMINATE && !(t == BS_3STATE || t == BS_AUTO3STATE)) v = BST_CHECKED;
        if (s->Check != v) {
            s->Check = v;
            Redraw(h);
        }
        // A checked radio button is a tab stop; its unchecked partners are not.
        if (IsRadioType(t)) {
            DWORD st = StyleOf(h);
            DWORD ns = v == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP);
            if (ns != st) SetWindowLongPtr(h, GWL_STYLE, LONG_PTR(ns));
        }
        return 0;
    }
    case BM_GETSTATE: {
        // The check state is combined with the pushed, focus and hot bits.
        LRESULT r = IsCheckType(t) ? LRESULT(s->Check) : 0;
        if (s->Pushed) r |= BST_PUSHED;
        if (s->Focus) r |= BST_FOCUS;
        if (s->Hot) r |= BST_HOT;
        return r;
    }
    case BM_SETSTATE: SetPushed(h, w != 0); return 0;
    case BM_SETSTYLE: {
        // Only the type changes; word wrap, alignment and the rest stay as they were.
        DWORD st = StyleOf(h);
        DWORD ns = (st & ~BS_TYPEMASK) | (DWORD(w) & BS_TYPEMASK);
        SetWindowLongPtr(h, GWL_STYLE, LONG_PTR(ns));
        if (l) Redraw(h);
        return 0;
    }
    case BM_CLICK:
        // A programmatic click: no pressed look, and disabled buttons and group boxes are skipped.
        if (IsWindowEnabled(h) && t != BS_GROUPBOX) Click(h);
        return 0;
    case BCM_SETNOTE:
        if (!IsLinkType(t)) return FALSE;
        // A null lParam clears the note.
        s->Note = l ? String(reinterpret_cast<LPCWSTR>(l)) : String();
        Redraw(h);
        return TRUE;
    case BCM_GETNOTELENGTH: return IsLinkType(t) ? LRESULT(s->Note.size()) : 0;
    case BCM_GETNOTE: {
        // wParam points at the buffer's size in characters; too small a buffer gets the size needed.
        auto* size = reinterpret_cast<DWORD*>(w);
        auto* buf = reinterpret_cast<LPWSTR>(l);
        if (!IsLinkType(t) || !size) return FALSE;
        // A note "Save" needs 5 units: a *size of 3 is set to 5 and FALSE is returned, without
        // copying.
        if (!buf || *size < s->Note.size() + 1) {
            *size = DWORD(s->Note.size() + 1);
            return FALSE;
        }
        std::copy(s->Note.begin(), s->Note.end(), buf);
        buf[s->Note.size()] = 0;
        return TRUE;
    }
    case BCM_SETSHIELD:
        // Accepted for any button type, and always answers 1.
        s->Shield = l != 0;
        Redraw(h);
        return 1;
    case BCM_SETDROPDOWNSTATE:
        if (!IsSplitType(t)) return FALSE;
        s->DropPushed = w != 0;
        Redraw(h);
        return TRUE;
    case BCM_SETSPLITINFO:
    case BCM_GETSPLITINFO: {
        auto* si = reinterpret_cast<BUTTON_SPLITINFO*>(l);
        if (!IsSplitType(t) || !si) return FALSE;
        if (msg == BCM_GETSPLITINFO) {
            if (si->mask & BCSIF_STYLE) si->uSplitStyle = s->SplitStyle;
            // Only cx is reported, as the effective width: kSplitWidth while no width has been
            // set.
            if (si->mask & BCSIF_SIZE) si->size = SIZE(s->SplitWidth > 0 ? s->SplitWidth : kSplitWidth, 0);
            if (si->mask & (BCSIF_GLYPH | BCSIF_IMAGE)) si->himlGlyph = s->SplitGlyph;
            return TRUE;
        }
        if (si->mask & BCSIF_STYLE) s->SplitStyle = si->uSplitStyle;
        // A negative width is stored as 0, which means the default kSplitWidth.
        if (si->mask & BCSIF_SIZE) s->SplitWidth = std::max(0, int(si->size.cx));
        if (si->mask & (BCSIF_GLYPH | BCSIF_IMAGE)) s->SplitGlyph = si->himlGlyph;
        Redraw(h);
        return TRUE;
    }
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterStaticClass_();
void RegisterProgressClass_();
void RegisterScrollBarClass_();
void RegisterTabClass_();
void RegisterHeaderClass_();

static void RegisterButtonClass() {
    // CS_DBLCLKS is what lets WM_LBUTTONDBLCLK reach ButtonProc.
    wc::RegisterSystemClass(WC_BUTTON, &ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}

void EnsureSystemClasses() {
    WNDCLASSEXW probe{};
    // The button class is registered only when absent; the other registration calls run every
    // time.
    if (!GetClassInfoEx(nullptr, WC_BUTTON, &probe)) RegisterButtonClass();
    RegisterStaticClass_();
    RegisterProgressClass_();
    RegisterScrollBarClass_();
    RegisterTabClass_();
    RegisterHeaderClass_();
}

void InitCommonControls() { EnsureSystemClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* p) {
    // Only dwSize is checked. The requested classes are ignored, and the same set as
    // InitCommonControls is registered.
    if (!p || p->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    EnsureSystemClasses();
    return TRUE;
}
