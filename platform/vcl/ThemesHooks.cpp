// Style hooks: under a custom style a hook paints what the classic window procedure would.
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"
#include "vcl/ThemesInternal.h"
#include "win/WinUser.h"

#include <map>
#include <memory>

IMPLEMENT_CLASS(TFormStyleHook)
IMPLEMENT_CLASS(THintWindowStyleHook)

namespace {

// Each control's hook, with the style it was built under (counted in style switches).
struct THookEntry {
    std::unique_ptr<TStyleHook> Hook;
    unsigned Style = 0;
};

std::map<TWinControl*, THookEntry>& Hooks() {
    static std::map<TWinControl*, THookEntry> m;
    return m;
}

// The window manager owns the layout of the frame (hit testing and sizing stay with it), so
// the hook paints into the same places it uses.
struct TFrameLayout {
    TRect Caption, Close, Max, Min;
};

TFrameLayout Layout(const TRect& W, const TRect& C, DWORD Style) {
    TFrameLayout l;
    int frame = C.Left;
    if ((Style & WS_CAPTION) == WS_CAPTION && C.Top > frame) {
        l.Caption = TRect(frame, frame, W.Width() - frame, C.Top);
        int h = l.Caption.Height();
        int bw = std::max(h, GetSystemMetrics(SM_CXSIZE));
        int x = l.Caption.Right;
        if (Style & WS_SYSMENU) {
            l.Close = TRect(x - bw, l.Caption.Top, x, l.Caption.Bottom);
            x -= bw;
            if (Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                l.Max = TRect(x - bw, l.Caption.Top, x, l.Caption.Bottom);
                x -= bw;
                l.Min = TRect(x - bw, l.Caption.Top, x, l.Caption.Bottom);
            }
        }
    }
    return l;
}

} // namespace

void FillSolid(HDC DC, const TRect& R, TColor C) {
    HBRUSH b = CreateSolidBrush(ColorToRGB(C));
    FillRect(DC, &R, b);
    DeleteObject(b);
}

TColor HookTextColor(bool StyleFont, TStyleFont Font, TWinControl* Control, bool Enabled) {
    if (StyleFont) return StyleServices()->GetStyleFontColor(Font);
    return Enabled ? Control->Font()->Color() : TColor(clGrayText);
}

bool TStyleHook::StyleFont() const { return FControl->StyleElements().Contains(seFont); }
bool TStyleHook::StyleClient() const { return FControl->StyleElements().Contains(seClient); }
bool TStyleHook::StyleBorder() const { return FControl->StyleElements().Contains(seBorder); }

bool TStyleHook::HandleMessage(TMessage&) { return false; }

void TFormStyleHook::PaintNonClient(HDC DC, const TRect& WindowRect, const TRect& ClientRect, const String& Caption,
    bool Active, DWORD Style, LRESULT HotButton, LRESULT PressedButton) {
    TCustomStyleServices* s = StyleServices();
    TRect w(0, 0, WindowRect.Width(), WindowRect.Height());
    int saved = SaveDC(DC);
    ExcludeClipRect(DC, ClientRect.Left, ClientRect.Top, ClientRect.Right, ClientRect.Bottom);
    s->DrawElement(DC, s->GetElementDetails(Active ? twFrameLeftActive : twFrameLeftInactive), w);
    TFrameLayout l = Layout(WindowRect, ClientRect, Style);
    if (!l.Caption.IsEmpty()) {
        TThemedElementDetails cap = s->GetElementDetails(Active ? twCaptionActive : twCaptionInactive);
        s->DrawElement(DC, cap, l.Caption);
        TRect text(l.Caption.Left + 6, l.Caption.Top, (l.Min.IsEmpty() ? l.Close.IsEmpty() ? l.Caption : l.Close : l.Min).Left - 4, l.Caption.Bottom);
        if (l.Min.IsEmpty() && l.Close.IsEmpty()) text.Right = l.Caption.Right - 4;
        TColor color = s->GetStyleFontColor(Active ? sfCaptionTextNormal : sfCaptionTextInactive);
        s->DrawText(DC, cap, Caption, text, TTextFormatFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX), color);
        // Each button family runs normal, hot, pushed, disabled. An inactive window shows its
        // buttons disabled until the mouse is over one.
        auto button = [&](const TRect& r, LRESULT hit, TThemedWindow normal, bool enabled) {
            if (r.IsEmpty()) return;
            int state = !enabled ? 3 : PressedButton == hit ? 2 : HotButton == hit ? 1 : Active ? 0 : 3;
            if (hit == HTCLOSE && state == 3 && enabled) state = 0;
            TRect b(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
            s->DrawElement(DC, s->GetElementDetails(TThemedWindow(normal + state)), b);
        };
        button(l.Close, HTCLOSE, twCloseButtonNormal, true);
        button(l.Max, HTMAXBUTTON, (Style & WS_MAXIMIZE) ? twRestoreButtonNormal : twMaxButtonNormal, (Style & WS_MAXIMIZEBOX) != 0);
        button(l.Min, HTMINBUTTON, twMinButtonNormal, (Style & WS_MINIMIZEBOX) != 0);
    }
    RestoreDC(DC, saved);
}

void TFormStyleHook::PaintFrame(bool Active) {
    TWinControl* c = Control();
    HWND wnd = c->Handle();
    DWORD style = DWORD(GetWindowLong(wnd, GWL_STYLE));
    RECT wr{}, cr{};
    GetWindowRect(wnd, &wr);
    GetClientRect(wnd, &cr);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    TRect client(origin.X - wr.Left, origin.Y - wr.Top, origin.X - wr.Left + cr.Width(), origin.Y - wr.Top + cr.Height());
    if (style & WS_VSCROLL) client.Right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) client.Bottom += GetSystemMetrics(SM_CYHSCROLL);
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    // While the left button is held on a caption button no other button is hot, and that one
    // shows pushed only while the mouse is still over it.
    PaintNonClient(dc, wr, client, c->Caption(), Active, style, FPressedButton ? 0 : FHotButton, PressedButton());
    ReleaseDC(wnd, dc);
}

namespace {
// The caption button a hit-test code names, when the window has that button enabled.
LRESULT CaptionButton(LRESULT Hit, DWORD Style) {
    switch (Hit) {
    case HTCLOSE: return (Style & WS_SYSMENU) ? Hit : 0;
    case HTMAXBUTTON: return (Style & WS_MAXIMIZEBOX) ? Hit : 0;
    case HTMINBUTTON: return (Style & WS_MINIMIZEBOX) ? Hit : 0;
    default: return 0;
    }
}
} // namespace

// The caption buttons follow the mouse: hot while it is over one in the non-client area, pushed
// while the left button is held on one. The hook tracks the press itself rather than leaving it
// to the window manager, whose tracking repaints the classic frame; a release on the button
// sends the same system command the window manager would.
bool TFormStyleHook::TrackButton(TMessage& Message) {
    TWinControl* c = Control();
    HWND wnd = c->Handle();
    DWORD style = DWORD(GetWindowLong(wnd, GWL_STYLE));
    auto* form = static_cast<TCustomForm*>(c);
    auto setHot = [&](LRESULT hot) {
        if (hot == FHotButton) return;
        FHotButton = hot;
        PaintFrame(form->Active());
    };
    switch (Message.Msg) {
    case WM_NCMOUSEMOVE: {
        if (FPressedButton) return false;
        LRESULT hot = CaptionButton(LRESULT(Message.WParam), style);
        if (hot) {
            TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, wnd, 0};
            TrackMouseEvent(&t);
        }
        setHot(hot);
        return false;
    }
    case WM_NCMOUSELEAVE:
        if (!FPressedButton) setHot(0);
        return false;
    case WM_NCLBUTTONDOWN: {
        LRESULT hit = CaptionButton(LRESULT(Message.WParam), style);
        if (!hit) return false;
        FPressedButton = hit;
        FPressedInside = true;
        FHotButton = hit;
        SetCapture(wnd);
        PaintFrame(form->Active());
        Message.Result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!FPressedButton) return false;
        POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        ClientToScreen(wnd, &p);
        LPARAM lp = MAKELPARAM(WORD(p.X), WORD(p.Y));
        bool inside = SendMessage(wnd, WM_NCHITTEST, 0, lp) == FPressedButton;
        LRESULT pressed = FPressedButton;
        if (Message.Msg == WM_MOUSEMOVE) {
            if (inside != FPressedInside) {
                FPressedInside = inside;
                PaintFrame(form->Active());
            }
        } else {
            FPressedButton = 0;
            FPressedInside = false;
            FHotButton = inside ? pressed : 0;
            if (GetCapture() == wnd) ReleaseCapture();
            PaintFrame(form->Active());
            if (inside) {
                WPARAM cmd = pressed == HTCLOSE ? SC_CLOSE : pressed == HTMINBUTTON ? SC_MINIMIZE : (style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
                SendMessage(wnd, WM_SYSCOMMAND, cmd, lp);
            }
        }
        Message.Result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        // Someone else took the mouse: the press ends without a click.
        if (FPressedButton && reinterpret_cast<HWND>(Message.LParam) != wnd) {
            FPressedButton = 0;
            FPressedInside = false;
            FHotButton = 0;
            PaintFrame(form->Active());
        }
        return false;
    default: return false;
    }
}

bool TFormStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    auto* form = dynamic_cast<TCustomForm*>(c);
    if (!form || !c->HandleAllocated()) return false;
    HWND wnd = c->Handle();
    switch (Message.Msg) {
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
        if (!StyleBorder()) return false;
        // The window manager keeps the activation state and draws the window scroll bars; it
        // runs first and the style paints the frame and caption over its drawing.
        LRESULT result = DefWindowProc(wnd, Message.Msg, Message.WParam, Message.LParam);
        PaintFrame(Message.Msg == WM_NCACTIVATE ? Message.WParam != 0 : form->Active());
        Message.Result = result;
        return true;
    }
    case WM_NCMOUSEMOVE:
    case WM_NCMOUSELEAVE:
    case WM_NCLBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        return StyleBorder() && TrackButton(Message);
    case WM_ERASEBKGND: {
        if (!StyleClient()) return false;
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        RECT cr{};
        GetClientRect(wnd, &cr);
        FillSolid(dc, cr, StyleServices()->GetStyleColor(scWindow));
        Message.Result = 1;
        return true;
    }
    default: return false;
    }
}

bool THintWindowStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (Message.Msg == WM_ERASEBKGND && StyleClient()) {
        Message.Result = 1; // the paint below covers the whole client area
        return true;
    }
    if (Message.Msg != WM_PAINT || !StyleClient() || !c->HandleAllocated()) return false;
    HWND wnd = c->Handle();
    return PaintHookMessage(wnd, Message, [&](HDC dc) {
        RECT r{};
        GetClientRect(wnd, &r);
        TCustomStyleServices* s = StyleServices();
        TThemedElementDetails d = s->GetElementDetails(thHintNormal);
        s->DrawElement(dc, d, r);
        HGDIOBJ oldFont = SelectObject(dc, c->Font()->Handle());
        TRect text(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
        // With seFont off the control's own font colour stands.
        TColor color = StyleFont() ? s->GetSystemColor(TColor(0xFF000000u | COLOR_INFOTEXT)) : c->Font()->Color();
        s->DrawText(dc, d, c->Caption(), text, TTextFormatFlags(DT_LEFT | DT_WORDBREAK | DT_NOPREFIX), color);
        SelectObject(dc, oldFont);
    });
}

bool TStyleEngine::HandleMessage(TWinControl* Control, TMessage& Message) {
    auto& hooks = Hooks();
    if (Message.Msg == WM_NCDESTROY) {
        hooks.erase(Control);
        return false;
    }
    // A change of the system theme: the system style reads the system colours again, and the
    // message goes on to the control as the platform passes it.
    if (Message.Msg == WM_THEMECHANGED) {
        TStyleManager::SystemStyle()->ApplyThemeChange();
        return false;
    }
    if (!TStyleManager::IsCustomStyleActive() || !Control) return false;
    TClass hookClass = FindStyleHook(Control->ClassType());
    if (!hookClass) return false;
    auto it = hooks.find(Control);
    unsigned style = StyleSwitchCount();
    if (it == hooks.end() || it->second.Hook->ClassType() != hookClass || it->second.Style != style) {
        // A hook is built for its control and its style: a control at a reused address, or one
        // whose window outlived a change of style (what the mouse did meanwhile went unseen),
        // gets a fresh one.
        auto* hook = dynamic_cast<TStyleHook*>(hookClass->Create(Control));
        if (!hook) return false;
        it = hooks.insert_or_assign(Control, THookEntry{std::unique_ptr<TStyleHook>(hook), style}).first;
    }
    // StyleElements changed: a frame the style painted goes to whoever paints it now, in every
    // family alike.
    if (Message.Msg == CM_STYLECHANGED && Control->HandleAllocated())
        RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return it->second.Hook->HandleMessage(Message);
}
