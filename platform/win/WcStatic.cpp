// The STATIC class: text with alignment and ellipsis, filled and framed rectangles, etched
// lines. Clicks pass through to the parent's area unless SS_NOTIFY asks for STN_CLICKED.

#include "win/CommCtrl.h"
#include "win/WcCommon.h"

namespace {

// Per-window state, allocated on WM_NCCREATE and freed on WM_NCDESTROY. Font is the WM_SETFONT
// handle and is not deleted here; null means DEFAULT_GUI_FONT when painting.
struct TStaticState {
    HFONT Font = nullptr;
};

TStaticState* StateOf(HWND h) { return reinterpret_cast<TStaticState*>(GetWindowLongPtr(h, 0)); }

// The buffer has room for the terminator and is then trimmed to the count GetWindowText reports; a
// negative count gives an empty string.
String TextOf(HWND h) {
    int n = GetWindowTextLength(h);
    String s(std::size_t(n) + 1, u'\0');
    n = GetWindowText(h, s.data(), n + 1);
    s.resize(std::size_t(n < 0 ? 0 : n));
    return s;
}

// Sends WM_COMMAND with the control id in the low word and the code in the high word; nothing is
// sent without a parent.
void Notify(HWND h, WORD code) {
    if (HWND parent = GetParent(h))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtr(h, GWLP_ID)), code), reinterpret_cast<LPARAM>(h));
}

// Rectangle, frame and etched types draw only their shape and return without filling the
// background. Owner-drawn statics hand the whole client rectangle to the parent. Every other type
// fills the background and then draws its text.
void Paint(HWND h, HDC dc) {
    TStaticState* s = StateOf(h);
    DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    // The type is a whole value in the low five bits, so it is compared, not bit-tested.
    DWORD t = style & SS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    HWND parent = GetParent(h);
    HBRUSH bg = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(h)))
                       : nullptr;
    if (!bg) bg = GetSysColorBrush(COLOR_BTNFACE);
    switch (t) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); return;
    case SS_OWNERDRAW: {
        // Zero-initialised, so itemID and itemData reach the parent as 0.
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_STATIC;
        di.CtlID = UINT(GetWindowLongPtr(h, GWLP_ID));
        di.itemAction = ODA_DRAWENTIRE;
        if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = rc;
        if (parent) SendMessage(parent, WM_DRAWITEM, WPARAM(GetWindowLongPtr(h, GWLP_ID)), reinterpret_cast<LPARAM>(&di));
        return;
    }
    default: break;
    }
    FillRect(dc, &rc, bg);
    // BF_ADJUST shrinks rc to inside the edge, so the text does not overwrite it.
    if (style & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    String text = TextOf(h);
    // Empty text still leaves the background and edge painted.
    if (text.empty()) return;
    // The font and the background mode are restored before returning, since the DC can come from a
    // caller.
    HGDIOBJ oldFont = SelectObject(dc, s && s->Font ? HGDIOBJ(s->Font) : GetStockObject(DEFAULT_GUI_FONT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT fmt = DT_EXPANDTABS;
    switch (t) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
    // Any other type, SS_LEFT and SS_ICON included, draws left-aligned wrapped text.
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    // Any ellipsis style turns wrapping off and draws a single line.
    if (style & SS_ELLIPSISMASK) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
    // DT_VCENTER only works with DT_SINGLELINE, so vertical centring also gives up wrapping.
    if (style & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    DrawText(dc, text.c_str(), int(text.size()), &rc, fmt);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(new TStaticState));
        return DefWindowProc(h, msg, w, l);
    case WM_NCDESTROY:
        delete StateOf(h);
        SetWindowLongPtr(h, 0, 0);
        return DefWindowProc(h, msg, w, l);
    case WM_NCHITTEST:
        if (!(GetWindowLongPtr(h, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
        return DefWindowProc(h, msg, w, l);
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        // A subclassing owner that already began painting hands its DC in wParam.
        if (w) {
            Paint(h, reinterpret_cast<HDC>(w));
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(w)); return 0;
    case WM_SETFONT:
        if (TStaticState* s = StateOf(h)) s->Font = reinterpret_cast<HFONT>(w);
        // LOWORD(lParam) is the redraw flag.
        if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return StateOf(h) ? reinterpret_cast<LRESULT>(StateOf(h)->Font) : 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(h, msg, w, l);
        // Repaints after DefWindowProc has stored the new text, returning its result.
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        // Repaints so the text turns grey or back, and tells the parent only when the control has
        // SS_NOTIFY.
        if (GetWindowLongPtr(h, GWL_STYLE) & SS_NOTIFY) Notify(h, w ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetWindowLongPtr(h, GWL_STYLE) & SS_NOTIFY) Notify(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (GetWindowLongPtr(h, GWL_STYLE) & SS_NOTIFY) Notify(h, STN_DBLCLK);
        return 0;
    default: return DefWindowProc(h, msg, w, l);
    }
}

} // namespace

void RegisterStaticClass_() {
    // CS_DBLCLKS lets double clicks arrive as WM_LBUTTONDBLCLK, which feeds STN_DBLCLK.
    wc::RegisterSystemClass(WC_STATIC, &StaticProc, CS_DBLCLKS | CS_PARENTDC);
}
