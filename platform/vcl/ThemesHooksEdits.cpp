// Style hooks of edits, memos, list boxes, combo boxes and their lists, scroll bars, window scroll bars and scroll boxes.
//
// The system window classes paint with the system colours; while one paints for a hook, the
// style lends it its colours (SetSysColorOverride), so text, fill and selection come out in the
// style without a second copy of the classes' layout. Frames, buttons and scroll bars the
// classes draw in the classic look are painted over with the style's elements.
#include "vcl/ThemesHooksEdits.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/ScrollBox.h"
#include "vcl/StdButtons.h"
#include "vcl/StdEdits.h"
#include "vcl/ThemesInternal.h"
#include "win/WinUser.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

IMPLEMENT_CLASS(TScrollingStyleHook)
IMPLEMENT_CLASS(TEditStyleHook)
IMPLEMENT_CLASS(TMemoStyleHook)
IMPLEMENT_CLASS(TListBoxStyleHook)
IMPLEMENT_CLASS(TComboBoxStyleHook)
IMPLEMENT_CLASS(TScrollBarStyleHook)
IMPLEMENT_CLASS(TScrollBoxStyleHook)

namespace {

bool IsSystemColor(TColor C) { return (std::uint32_t(C) >> 24) == 0xFF; }

// One brush per colour, shared by every hook that answers WM_CTLCOLOR*. A class paints with the
// brush it is given at once, so only the colours used of late are kept (a control whose colour
// keeps changing would otherwise leave a brush behind for each); the rest go at exit.
HBRUSH BrushOf(TColor Color) {
    constexpr std::size_t kKept = 16;
    static std::vector<std::pair<TColorRef, HBRUSH>> cache; // the latest used last
    static struct TFree {
        ~TFree() {
            for (auto& e : cache) DeleteObject(e.second);
        }
    } freeAtExit;
    TColorRef rgb = ColorToRGB(Color);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == rgb) {
            std::rotate(it, it + 1, cache.end());
            return cache.back().second;
        }
    if (cache.size() >= kKept) {
        DeleteObject(cache.front().second);
        cache.erase(cache.begin());
    }
    HBRUSH b = CreateSolidBrush(rgb);
    cache.emplace_back(rgb, b);
    return b;
}

// The system colours a class paints with while it paints for a hook: the system's own, except
// for the entries the style lends.
class TLentColors {
public:
    TLentColors() {
        const COLORREF* current = SysColorOverride();
        SetSysColorOverride(nullptr);
        for (int i = 0; i < QOZ_SYSCOLOR_COUNT; ++i) FTable[i] = GetSysColor(i);
        SetSysColorOverride(current);
    }
    void Lend(int Index, TColor Color) { FTable[Index] = ColorToRGB(Color); }
    // The style's highlight for selections.
    void LendHighlight() {
        TCustomStyleServices* s = StyleServices();
        Lend(COLOR_HIGHLIGHT, s->GetSystemColor(clHighlight));
        Lend(COLOR_HIGHLIGHTTEXT, s->GetSystemColor(clHighlightText));
    }
    const COLORREF* Table() const { return FTable; }

private:
    COLORREF FTable[QOZ_SYSCOLOR_COUNT];
};

// Lends the colours for a scope; nested scopes give back what was lent before them.
class TLendScope {
public:
    explicit TLendScope(const TLentColors& Colors) : FSaved(SysColorOverride()) { SetSysColorOverride(Colors.Table()); }
    ~TLendScope() { SetSysColorOverride(FSaved); }
    TLendScope(const TLendScope&) = delete;
    TLendScope& operator=(const TLendScope&) = delete;

private:
    const COLORREF* FSaved;
};

// The face of a text field: which style colours stand for its fill and text.
struct TFieldColors {
    TStyleColor Back, BackDisabled;
    TStyleFont Text, TextDisabled;
};
constexpr TFieldColors kEditColors{scEdit, scEditDisabled, sfEditBoxTextNormal, sfEditBoxTextDisabled};
constexpr TFieldColors kListColors{scListBox, scListBoxDisabled, sfListItemTextNormal, sfListItemTextDisabled};
constexpr TFieldColors kComboColors{scComboBox, scComboBoxDisabled, sfComboBoxItemNormal, sfComboBoxItemDisabled};

// The fill of a field: the style's while the control keeps a system colour, else its own.
TColor FieldBack(TWinControl* C, bool StyleClient, bool Enabled, const TFieldColors& F) {
    if (!StyleClient || !IsSystemColor(C->Color())) return C->Color();
    return StyleServices()->GetStyleColor(Enabled ? F.Back : F.BackDisabled);
}

// Colours a WM_CTLCOLOR* answer sets: text and background on the DC, the fill brush returned.
LRESULT FieldColors(HDC DC, TWinControl* C, bool StyleFont, bool StyleClient, bool Enabled, const TFieldColors& F) {
    TColor back = FieldBack(C, StyleClient, Enabled, F);
    if (StyleFont) SetTextColor(DC, ColorToRGB(StyleServices()->GetStyleFontColor(Enabled ? F.Text : F.TextDisabled)));
    else if (Enabled) SetTextColor(DC, ColorToRGB(C->Font()->Color()));
    SetBkColor(DC, ColorToRGB(back));
    return reinterpret_cast<LRESULT>(BrushOf(back));
}

// What a class paints with for a field: the style's fill, text and highlight.
TLentColors FieldLoan(TWinControl* C, bool StyleFont, bool StyleClient, bool Enabled, const TFieldColors& F,
    bool Highlight = true) {
    TLentColors lent;
    TCustomStyleServices* s = StyleServices();
    if (StyleClient) {
        if (Highlight) lent.LendHighlight();
        lent.Lend(COLOR_WINDOW, FieldBack(C, true, true, F));
        lent.Lend(COLOR_BTNFACE, FieldBack(C, true, Enabled, F));
    }
    if (StyleFont) {
        lent.Lend(COLOR_WINDOWTEXT, s->GetStyleFontColor(F.Text));
        lent.Lend(COLOR_GRAYTEXT, s->GetStyleFontColor(F.TextDisabled));
    }
    return lent;
}

// Geometry of a window's non-client parts, relative to its window's top-left.
struct TNCLayout {
    TRect Window, Client, VScroll, HScroll, SizeBox;
};

TNCLayout NCLayout(HWND Wnd) {
    TNCLayout l;
    RECT wr{}, cr{};
    GetWindowRect(Wnd, &wr);
    GetClientRect(Wnd, &cr);
    POINT o{0, 0};
    ClientToScreen(Wnd, &o);
    l.Window = TRect(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
    int x = o.X - wr.Left, y = o.Y - wr.Top;
    l.Client = TRect(x, y, x + cr.Right, y + cr.Bottom);
    DWORD st = DWORD(GetWindowLong(Wnd, GWL_STYLE));
    if (st & WS_VSCROLL) {
        TRect v(l.Client.Right, l.Client.Top, l.Client.Right + GetSystemMetrics(SM_CXVSCROLL), l.Client.Bottom);
        if (v.Right <= l.Window.Right) l.VScroll = v;
    }
    if (st & WS_HSCROLL) {
        TRect h(l.Client.Left, l.Client.Bottom, l.Client.Right, l.Client.Bottom + GetSystemMetrics(SM_CYHSCROLL));
        if (h.Bottom <= l.Window.Bottom) l.HScroll = h;
    }
    if (!l.VScroll.IsEmpty() && !l.HScroll.IsEmpty())
        l.SizeBox = TRect(l.VScroll.Left, l.HScroll.Top, l.VScroll.Right, l.HScroll.Bottom);
    return l;
}

// The parts of one window scroll bar, laid out as the window manager lays them out.
struct TBarParts {
    TRect Arrow1, Arrow2, Track, Thumb;
    bool HasThumb = false;
};

TBarParts BarParts(HWND Wnd, int Bar, const TRect& R) {
    TBarParts p;
    bool vert = Bar == SB_VERT;
    int len = vert ? R.Height() : R.Width();
    int thick = vert ? R.Width() : R.Height();
    int arrow = std::min(thick, len / 2);
    if (vert) {
        p.Arrow1 = TRect(R.Left, R.Top, R.Right, R.Top + arrow);
        p.Arrow2 = TRect(R.Left, R.Bottom - arrow, R.Right, R.Bottom);
        p.Track = TRect(R.Left, R.Top + arrow, R.Right, R.Bottom - arrow);
    } else {
        p.Arrow1 = TRect(R.Left, R.Top, R.Left + arrow, R.Bottom);
        p.Arrow2 = TRect(R.Right - arrow, R.Top, R.Right, R.Bottom);
        p.Track = TRect(R.Left + arrow, R.Top, R.Right - arrow, R.Bottom);
    }
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    if (!GetScrollInfo(Wnd, Bar, &si)) return p;
    int trackLen = len - 2 * arrow;
    int range = si.nMax - si.nMin + 1;
    if (range <= 1 || (si.nPage && int(si.nPage) >= range)) return p;
    int thumbLen = si.nPage ? std::max(int(Int64(trackLen) * si.nPage / range), 8) : thick;
    if (thumbLen > trackLen) return p;
    int maxPos = si.nMax - std::max<int>(int(si.nPage) - 1, 0);
    int span = std::max(maxPos - si.nMin, 1);
    int offset = int(Int64(trackLen - thumbLen) * (std::clamp(si.nTrackPos, si.nMin, std::max(si.nMin, maxPos)) - si.nMin) / span);
    p.HasThumb = true;
    p.Thumb = vert ? TRect(R.Left, p.Track.Top + offset, R.Right, p.Track.Top + offset + thumbLen)
                   : TRect(p.Track.Left + offset, R.Top, p.Track.Left + offset + thumbLen, R.Bottom);
    return p;
}

// 0 normal, 1 hot, 2 pressed, 3 disabled: the order of the scroll bar elements' states.
int State4(bool Disabled, bool Pressed, bool Hot) { return Disabled ? 3 : Pressed ? 2 : Hot ? 1 : 0; }

void DrawScrollBarParts(HDC DC, bool Vert, const TRect& Arrow1, const TRect& Arrow2, const TRect& Track,
    const TRect* Thumb, bool Disabled, int Hot, int Pressed) {
    TCustomStyleServices* s = StyleServices();
    using SP = TScrollingStyleHook;
    s->DrawElement(DC, s->GetElementDetails(Vert ? tsUpperTrackVertNormal : tsUpperTrackHorzNormal), Track);
    if (Pressed == SP::spPageUp || Pressed == SP::spPageDown) {
        // The pressed page shows between the arrow and the thumb.
        TRect page = Track;
        if (Thumb) {
            if (Pressed == SP::spPageUp) (Vert ? page.Bottom : page.Right) = Vert ? Thumb->Top : Thumb->Left;
            else (Vert ? page.Top : page.Left) = Vert ? Thumb->Bottom : Thumb->Right;
        }
        s->DrawElement(DC, s->GetElementDetails(Vert ? tsLowerTrackVertPressed : tsLowerTrackHorzPressed), page);
    }
    int a1 = State4(Disabled, Pressed == SP::spLineUp, Hot == SP::spLineUp);
    int a2 = State4(Disabled, Pressed == SP::spLineDown, Hot == SP::spLineDown);
    s->DrawElement(DC, s->GetElementDetails(TThemedScrollBar((Vert ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal) + a1)), Arrow1);
    s->DrawElement(DC, s->GetElementDetails(TThemedScrollBar((Vert ? tsArrowBtnDownNormal : tsArrowBtnRightNormal) + a2)), Arrow2);
    if (Thumb && !Disabled) {
        int t = State4(false, Pressed == SP::spThumb, Hot == SP::spThumb);
        s->DrawElement(DC, s->GetElementDetails(TThemedScrollBar((Vert ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal) + t)), *Thumb);
    }
}

// Windows whose window scroll bars a hook paints: the window manager's own redraws of them
// (scrolling, tracking) are painted over as they happen.
struct TScrollTarget {
    std::function<bool()> Styled;
    const TScrollingStyleHook::TScrollBarPart* Hot;
    const TScrollingStyleHook::TScrollBarPart* Pressed;
};

std::map<HWND, TScrollTarget>& ScrollTargets() {
    static std::map<HWND, TScrollTarget> m;
    return m;
}

void ScrollBarsRedrawn(HWND Wnd) {
    if (!TStyleManager::IsCustomStyleActive()) return;
    auto it = ScrollTargets().find(Wnd);
    if (it == ScrollTargets().end() || !it->second.Styled()) return;
    TScrollTarget t = it->second;
    if (HDC dc = GetWindowDC(Wnd)) {
        TScrollingStyleHook::PaintWindowScrollBars(Wnd, dc, *t.Hot, *t.Pressed);
        ReleaseDC(Wnd, dc);
    }
}

// Tracks the hot and pressed parts of a window's scroll bars from its non-client mouse
// messages; true when the message was one of them and Paint should follow.
bool TrackScrollParts(HWND Wnd, const TMessage& M, TScrollingStyleHook::TScrollBarPart& Hot) {
    if (M.Msg == WM_NCMOUSEMOVE) {
        RECT wr{};
        GetWindowRect(Wnd, &wr);
        TPoint p(GET_X_LPARAM(M.LParam) - wr.Left, GET_Y_LPARAM(M.LParam) - wr.Top);
        auto part = TScrollingStyleHook::WindowScrollBarPartAt(Wnd, p);
        TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, Wnd, 0};
        TrackMouseEvent(&t);
        if (part == Hot) return false;
        Hot = part;
        return true;
    }
    if (M.Msg == WM_NCMOUSELEAVE) {
        if (Hot.Bar < 0) return false;
        Hot = {};
        return true;
    }
    return false;
}

// The dropped list of a combo box (a COMBOLBOX window) and its edit part are no controls of
// ours: the combo box's hook subclasses them for their painting.
struct TListSubclass {
    WNDPROC Old = nullptr;
    TComboBoxStyleHook* Hook = nullptr;
    bool IsList = false;
    TScrollingStyleHook::TScrollBarPart Hot, Pressed;
};

std::map<HWND, TListSubclass>& ListSubclasses() {
    static std::map<HWND, TListSubclass> m;
    return m;
}

} // namespace

// The hooks' protected state, for the helpers above.
struct TScrollingHookAccess {
    static bool StyleBorder(TScrollingStyleHook* H) { return H->StyleBorder(); }
    static bool StyleClient(TStyleHook* H) { return H->Control()->StyleElements().Contains(seClient); }
    static bool StyleFont(TStyleHook* H) { return H->Control()->StyleElements().Contains(seFont); }

    // A text field's WM_CTLCOLOR* answer: the control's own first, the style's colours over it.
    static bool AnswerFieldColors(TScrollingStyleHook* H, TMessage& M, const TFieldColors& F) {
        if (!H->CallDefault(M)) return true;
        TWinControl* c = H->Control();
        bool enabled = IsWindowEnabled(c->Handle()) != 0;
        M.Result = FieldColors(reinterpret_cast<HDC>(M.WParam), c, StyleFont(H), StyleClient(H), enabled, F);
        return true;
    }
    // A text field's WM_PAINT: the class paints while the style lends it the field's colours.
    static bool PaintField(TScrollingStyleHook* H, TMessage& M, const TFieldColors& F) {
        TWinControl* c = H->Control();
        bool enabled = IsWindowEnabled(c->Handle()) != 0;
        TLentColors lent = FieldLoan(c, StyleFont(H), StyleClient(H), enabled, F);
        TLendScope scope(lent);
        H->CallDefault(M);
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// TScrollingStyleHook

TScrollingStyleHook::~TScrollingStyleHook() {
    *FAlive = false;
    if (FAttached) ScrollTargets().erase(FAttached);
}

void TScrollingStyleHook::SetMouseInChild(bool Value) {
    if (FMouseInChild == Value) return;
    bool was = MouseOver();
    FMouseInChild = Value;
    if (was != MouseOver()) HotChanged();
}

void TScrollingStyleHook::Attach() {
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return;
    HWND h = c->Handle();
    if (FAttached == h) return;
    if (FAttached) ScrollTargets().erase(FAttached);
    FAttached = h;
    ScrollTargets()[h] = TScrollTarget{[this] { return StyleBorder(); }, &FHot, &FPressed};
}

bool TScrollingStyleHook::CallDefault(TMessage& Message) {
    TMessage* saved = FPassing;
    FPassing = &Message;
    std::shared_ptr<bool> alive = FAlive;
    TWinControl* c = Control();
    try {
        if (c->WindowProc) c->WindowProc(Message);
        else c->WndProc(Message);
    } catch (...) {
        if (*alive) FPassing = saved;
        throw;
    }
    if (!*alive) return false;
    FPassing = saved;
    return true;
}

TRect TScrollingStyleHook::WindowScrollBarRect(HWND Wnd, int Bar) {
    TNCLayout l = NCLayout(Wnd);
    return Bar == SB_VERT ? l.VScroll : Bar == SB_HORZ ? l.HScroll : TRect();
}

TScrollingStyleHook::TScrollBarPart TScrollingStyleHook::WindowScrollBarPartAt(HWND Wnd, const TPoint& P) {
    TNCLayout l = NCLayout(Wnd);
    for (int bar : {SB_VERT, SB_HORZ}) {
        const TRect& r = bar == SB_VERT ? l.VScroll : l.HScroll;
        if (r.IsEmpty() || !r.Contains(P)) continue;
        TBarParts p = BarParts(Wnd, bar, r);
        TScrollPart part = spNone;
        if (p.Arrow1.Contains(P)) part = spLineUp;
        else if (p.Arrow2.Contains(P)) part = spLineDown;
        else if (p.HasThumb && p.Thumb.Contains(P)) part = spThumb;
        else if (p.HasThumb) part = (bar == SB_VERT ? P.Y < p.Thumb.Top : P.X < p.Thumb.Left) ? spPageUp : spPageDown;
        return {bar, part};
    }
    return {};
}

void TScrollingStyleHook::PaintWindowScrollBars(HWND Wnd, HDC WindowDC, const TScrollBarPart& Hot, const TScrollBarPart& Pressed) {
    if (!WindowDC) return;
    TNCLayout l = NCLayout(Wnd);
    bool enabled = IsWindowEnabled(Wnd) != 0;
    for (int bar : {SB_VERT, SB_HORZ}) {
        const TRect& r = bar == SB_VERT ? l.VScroll : l.HScroll;
        if (r.IsEmpty()) continue;
        TBarParts p = BarParts(Wnd, bar, r);
        DrawScrollBarParts(WindowDC, bar == SB_VERT, p.Arrow1, p.Arrow2, p.Track, p.HasThumb ? &p.Thumb : nullptr,
            !enabled || !p.HasThumb, Hot.Bar == bar ? Hot.Part : spNone, Pressed.Bar == bar ? Pressed.Part : spNone);
    }
    if (!l.SizeBox.IsEmpty()) {
        TCustomStyleServices* s = StyleServices();
        s->DrawElement(WindowDC, s->GetElementDetails(tsUpperTrackVertNormal), l.SizeBox);
    }
}

void TScrollingStyleHook::PaintWindowBorder(HWND Wnd, HDC WindowDC, TThemedEdit State) {
    if (!WindowDC) return;
    DWORD st = DWORD(GetWindowLong(Wnd, GWL_STYLE)), ex = DWORD(GetWindowLong(Wnd, GWL_EXSTYLE));
    if (!(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && !(st & WS_BORDER)) return;
    TNCLayout l = NCLayout(Wnd);
    int saved = SaveDC(WindowDC);
    for (const TRect* r : {&l.Client, &l.VScroll, &l.HScroll, &l.SizeBox})
        if (!r->IsEmpty()) ExcludeClipRect(WindowDC, r->Left, r->Top, r->Right, r->Bottom);
    TCustomStyleServices* s = StyleServices();
    s->DrawElement(WindowDC, s->GetElementDetails(State), l.Window);
    RestoreDC(WindowDC, saved);
}

TThemedEdit TScrollingStyleHook::BorderState() const {
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return teEditTextNormal;
    HWND h = c->Handle();
    if (!IsWindowEnabled(h)) return teEditTextDisabled;
    if (GetFocus() == h) return teEditTextFocused;
    return MouseOver() ? teEditTextHot : teEditTextNormal;
}

void TScrollingStyleHook::PaintNonClient() {
    TWinControl* c = Control();
    if (!c->HandleAllocated() || !StyleBorder() || !TStyleManager::IsCustomStyleActive()) return;
    HWND h = c->Handle();
    if (!IsWindowVisible(h)) return;
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    PaintWindowBorder(h, dc, BorderState());
    PaintWindowScrollBars(h, dc, FHot, FPressed);
    ReleaseDC(h, dc);
}

void TScrollingStyleHook::HotChanged() { PaintNonClient(); }

bool TScrollingStyleHook::HandleMessage(TMessage& Message) {
    if (Passing(Message)) return false;
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return false;
    Attach();
    HWND h = c->Handle();
    switch (Message.Msg) {
    case WM_NCPAINT:
        if (!StyleBorder()) return false;
        // The window manager keeps its frame logic; the style paints over what it drew.
        if (CallDefault(Message)) PaintNonClient();
        return true;
    case WM_NCMOUSEMOVE:
    case WM_NCMOUSELEAVE: {
        bool inFrame = Message.Msg == WM_NCMOUSEMOVE;
        bool was = MouseOver();
        FMouseInFrame = inFrame;
        bool partChanged = StyleBorder() && TrackScrollParts(h, Message, FHot);
        if (!inFrame) FHot = {};
        if (was != MouseOver()) HotChanged();
        else if (partChanged) PaintNonClient();
        return false;
    }
    case WM_MOUSEMOVE:
        if (!FMouseInClient) {
            FMouseInClient = true;
            bool wasFrame = FMouseInFrame;
            FMouseInFrame = false;
            if (!wasFrame) HotChanged();
        }
        return false;
    case WM_MOUSELEAVE:
        if (FMouseInClient) {
            FMouseInClient = false;
            if (!MouseOver()) HotChanged();
        }
        return false;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        if (!StyleBorder() || (Message.WParam != HTVSCROLL && Message.WParam != HTHSCROLL)) return false;
        RECT wr{};
        GetWindowRect(h, &wr);
        TPoint p(GET_X_LPARAM(Message.LParam) - wr.Left, GET_Y_LPARAM(Message.LParam) - wr.Top);
        FPressed = WindowScrollBarPartAt(h, p);
        PaintNonClient();
        // The window manager tracks the press in a loop of its own; the parts repaint as it
        // scrolls, and once more when it lets go.
        if (!CallDefault(Message)) return true;
        FPressed = {};
        PaintNonClient();
        return true;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_STYLECHANGED:
        if (!StyleBorder()) return false;
        if (CallDefault(Message)) PaintNonClient();
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TEditStyleHook

bool TEditStyleHook::HandleMessage(TMessage& Message) {
    if (Passing(Message)) return false;
    if (TScrollingStyleHook::HandleMessage(Message)) return true;
    TWinControl* c = Control();
    if (!c->HandleAllocated() || (!StyleFont() && !StyleClient())) return false;
    switch (Message.Msg) {
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: return TScrollingHookAccess::AnswerFieldColors(this, Message, kEditColors);
    case WM_PAINT: return TScrollingHookAccess::PaintField(this, Message, kEditColors);
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TListBoxStyleHook

bool TListBoxStyleHook::HandleMessage(TMessage& Message) {
    if (Passing(Message)) return false;
    if (TScrollingStyleHook::HandleMessage(Message)) return true;
    TWinControl* c = Control();
    if (!c->HandleAllocated() || (!StyleFont() && !StyleClient())) return false;
    switch (Message.Msg) {
    case CN_CTLCOLORLISTBOX: return TScrollingHookAccess::AnswerFieldColors(this, Message, kListColors);
    case WM_PAINT: {
        // Owner-drawn items are their owner's: it paints them in whatever colours it picks.
        DWORD st = DWORD(GetWindowLong(c->Handle(), GWL_STYLE));
        if (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) return false;
        return TScrollingHookAccess::PaintField(this, Message, kListColors);
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TComboBoxStyleHook

struct TComboListAccess {
    static LRESULT ListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        auto& subs = ListSubclasses();
        auto it = subs.find(Wnd);
        if (it == subs.end()) return DefWindowProc(Wnd, Msg, WParam, LParam);
        WNDPROC old = it->second.Old;
        TComboBoxStyleHook* hook = it->second.Hook;
        if (!hook) {
            // Retired: the hook went while another procedure sat above ours; pass everything on.
            if (Msg == WM_NCDESTROY) subs.erase(it);
            return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        }
        if (Msg == WM_NCDESTROY) {
            SetWindowLongPtr(Wnd, GWLP_WNDPROC, LONG_PTR(old));
            subs.erase(it);
            if (hook->FList == Wnd) hook->FList = nullptr;
            if (hook->FEdit == Wnd) hook->FEdit = nullptr;
            ScrollTargets().erase(Wnd);
            return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        }
        if (!TStyleManager::IsCustomStyleActive()) return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        TWinControl* combo = hook->Control();
        bool styleClient = TScrollingHookAccess::StyleClient(hook), styleFont = TScrollingHookAccess::StyleFont(hook);
        bool styleBorder = TScrollingHookAccess::StyleBorder(hook);
        TListSubclass& sub = it->second;
        if (!sub.IsList) {
            // The pointer over the edit part is over the combo box.
            if (Msg == WM_MOUSEMOVE) {
                TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, Wnd, 0};
                TrackMouseEvent(&t);
                hook->SetMouseInChild(true);
            } else if (Msg == WM_MOUSELEAVE) {
                hook->SetMouseInChild(false);
            } else if ((Msg == WM_SETFOCUS || Msg == WM_KILLFOCUS) && combo->HandleAllocated()) {
                // The combo box's border shows where the focus is.
                InvalidateRect(combo->Handle(), nullptr, FALSE);
            }
            // The edit part: its fill and text come from the combo box's WM_CTLCOLOREDIT answer;
            // the selection from the lent highlight.
            if (Msg != WM_PAINT || (!styleClient && !styleFont)) return CallWindowProc(old, Wnd, Msg, WParam, LParam);
            TLentColors lent = FieldLoan(combo, styleFont, styleClient, IsWindowEnabled(Wnd) != 0, kComboColors);
            TLendScope scope(lent);
            return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        }
        switch (Msg) {
        case WM_PAINT: {
            DWORD st = DWORD(GetWindowLong(Wnd, GWL_STYLE));
            if ((!styleClient && !styleFont) || (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
                return CallWindowProc(old, Wnd, Msg, WParam, LParam);
            TLentColors lent = FieldLoan(combo, styleFont, styleClient, IsWindowEnabled(Wnd) != 0, kComboColors);
            TLendScope scope(lent);
            return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        }
        case WM_NCPAINT: {
            LRESULT r = CallWindowProc(old, Wnd, Msg, WParam, LParam);
            if (styleBorder) PaintListFrame(Wnd, sub);
            return r;
        }
        case WM_NCMOUSEMOVE:
        case WM_NCMOUSELEAVE: {
            TMessage m{Msg, WParam, LParam, 0};
            if (styleBorder && TrackScrollParts(Wnd, m, sub.Hot)) PaintListFrame(Wnd, sub);
            return CallWindowProc(old, Wnd, Msg, WParam, LParam);
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            if (!styleBorder || (WParam != HTVSCROLL && WParam != HTHSCROLL)) break;
            RECT wr{};
            GetWindowRect(Wnd, &wr);
            sub.Pressed = TScrollingStyleHook::WindowScrollBarPartAt(
                Wnd, TPoint(GET_X_LPARAM(LParam) - wr.Left, GET_Y_LPARAM(LParam) - wr.Top));
            PaintListFrame(Wnd, sub);
            LRESULT r = CallWindowProc(old, Wnd, Msg, WParam, LParam);
            // The list may be gone once the loop ends.
            auto again = ListSubclasses().find(Wnd);
            if (again != ListSubclasses().end()) {
                again->second.Pressed = {};
                PaintListFrame(Wnd, again->second);
            }
            return r;
        }
        default: break;
        }
        return CallWindowProc(old, Wnd, Msg, WParam, LParam);
    }

    static void PaintListFrame(HWND Wnd, const TListSubclass& Sub) {
        if (!IsWindowVisible(Wnd)) return;
        HDC dc = GetWindowDC(Wnd);
        if (!dc) return;
        TScrollingStyleHook::PaintWindowBorder(Wnd, dc, IsWindowEnabled(Wnd) ? teEditTextNormal : teEditTextDisabled);
        TScrollingStyleHook::PaintWindowScrollBars(Wnd, dc, Sub.Hot, Sub.Pressed);
        ReleaseDC(Wnd, dc);
    }
};

TComboBoxStyleHook::~TComboBoxStyleHook() {
    Unhook(FList);
    Unhook(FEdit);
}

void TComboBoxStyleHook::HookChildren() {
    auto* combo = dynamic_cast<TCustomComboBox*>(Control());
    if (!combo) return;
    Hook(FList, combo->ListHandle(), true);
    Hook(FEdit, combo->EditHandle(), false);
}

void TComboBoxStyleHook::Hook(HWND& Field, HWND Child, bool IsList) {
    if (Child == Field) return;
    Unhook(Field);
    if (!Child || !IsWindow(Child)) return;
    TListSubclass sub;
    sub.Hook = this;
    sub.IsList = IsList;
    sub.Old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Child, GWLP_WNDPROC));
    auto& entry = ListSubclasses()[Child];
    entry = sub;
    SetWindowLongPtr(Child, GWLP_WNDPROC, LONG_PTR(&TComboListAccess::ListProc));
    Field = Child;
    if (IsList) ScrollTargets()[Child] = TScrollTarget{[this] { return StyleBorder(); }, &entry.Hot, &entry.Pressed};
}

void TComboBoxStyleHook::Unhook(HWND& Field) {
    if (!Field) return;
    auto it = ListSubclasses().find(Field);
    if (it != ListSubclasses().end()) {
        // Put the window's own procedure back only while ours is the one installed. When the
        // combo box put back its own already, ours is out of the chain; when another procedure
        // sits above ours, ours stays and passes everything on.
        bool window = IsWindow(Field) != 0;
        bool top = window && reinterpret_cast<WNDPROC>(GetWindowLongPtr(Field, GWLP_WNDPROC)) == &TComboListAccess::ListProc;
        if (top) SetWindowLongPtr(Field, GWLP_WNDPROC, LONG_PTR(it->second.Old));
        if (top || !window) ListSubclasses().erase(it);
        else it->second.Hook = nullptr;
    }
    ScrollTargets().erase(Field);
    Field = nullptr;
}

TRect TComboBoxStyleHook::ButtonRect() const {
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return TRect();
    auto* combo = dynamic_cast<TCustomComboBox*>(c);
    if (combo && combo->Style() == csSimple) return TRect();
    RECT r{};
    GetClientRect(c->Handle(), &r);
    // Where the combo box class puts its button.
    return TRect(r.Right - 2 - GetSystemMetrics(SM_CXVSCROLL), 2, r.Right - 2, r.Bottom - 2);
}

void TComboBoxStyleHook::HotChanged() {
    if (Control()->HandleAllocated()) InvalidateRect(Control()->Handle(), nullptr, FALSE);
}

bool TComboBoxStyleHook::HandleMessage(TMessage& Message) {
    if (Passing(Message)) return false;
    // The border the focus shows on lies in the client area, which the class leaves alone when
    // the focus comes or goes.
    if ((Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) && Control()->HandleAllocated())
        InvalidateRect(Control()->Handle(), nullptr, FALSE);
    if (TScrollingStyleHook::HandleMessage(Message)) return true;
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return false;
    HookChildren();
    HWND h = c->Handle();
    bool enabled = IsWindowEnabled(h) != 0;
    switch (Message.Msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The edit part and the list ask the combo box for their colours.
        if (!StyleFont() && !StyleClient()) return false;
        Message.Result = FieldColors(reinterpret_cast<HDC>(Message.WParam), c, StyleFont(), StyleClient(), enabled, kComboColors);
        return true;
    case WM_PAINT: {
        if (!StyleFont() && !StyleClient() && !StyleBorder()) return false;
        {
            // An owner-drawn field is its owner's: only the fill behind it is lent.
            DWORD st = DWORD(GetWindowLong(h, GWL_STYLE));
            bool ownerDraw = (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
            TLentColors lent = FieldLoan(c, StyleFont() && !ownerDraw, StyleClient(), enabled, kComboColors, !ownerDraw);
            TLendScope scope(lent);
            if (!CallDefault(Message)) return true;
        }
        auto* combo = dynamic_cast<TCustomComboBox*>(c);
        RECT cr{};
        GetClientRect(h, &cr);
        TRect field(0, 0, cr.Right, cr.Bottom);
        if (combo && combo->Style() == csSimple && FList) {
            RECT lr{};
            GetWindowRect(FList, &lr);
            POINT o{lr.Left, lr.Top};
            ScreenToClient(h, &o);
            field.Bottom = o.Y;
        }
        HDC dc = GetDC(h);
        if (!dc) return true;
        TCustomStyleServices* s = StyleServices();
        bool focused = GetFocus() == h || (FEdit && GetFocus() == FEdit);
        bool dropped = SendMessage(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (StyleBorder()) {
            // The class draws a two-pixel sunken edge round the field; the style's border
            // takes its place.
            TThemedComboBox b = !enabled ? tcBorderDisabled : focused || dropped ? tcBorderFocused
                                : MouseOver()                       ? tcBorderHot
                                                                    : tcBorderNormal;
            int saved = SaveDC(dc);
            ExcludeClipRect(dc, field.Left + 2, field.Top + 2, field.Right - 2, field.Bottom - 2);
            s->DrawElement(dc, s->GetElementDetails(b), field);
            RestoreDC(dc, saved);
        }
        TRect button = ButtonRect();
        if (StyleClient() && !button.IsEmpty()) {
            TThemedComboBox d = !enabled ? tcDropDownButtonDisabled : dropped ? tcDropDownButtonPressed
                                : MouseOver()                  ? tcDropDownButtonHot
                                                               : tcDropDownButtonNormal;
            s->DrawElement(dc, s->GetElementDetails(d), button);
        }
        ReleaseDC(h, dc);
        return true;
    }
    case CN_COMMAND: {
        WORD code = HIWORD(Message.WParam);
        if (code != CBN_DROPDOWN && code != CBN_CLOSEUP) return false;
        if (CallDefault(Message)) InvalidateRect(h, nullptr, FALSE);
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TScrollBarStyleHook

namespace {
// The layout of a SCROLLBAR window, as the class lays it out.
struct TCtlBar {
    bool Vert = false;
    TRect Client, Arrow1, Arrow2, Track, Thumb;
    bool HasThumb = false;
};

TCtlBar CtlBarLayout(HWND Wnd) {
    TCtlBar b;
    RECT rc{};
    GetClientRect(Wnd, &rc);
    b.Client = rc;
    b.Vert = (GetWindowLongPtr(Wnd, GWL_STYLE) & SBS_VERT) != 0;
    int length = b.Vert ? rc.Bottom : rc.Right, thick = b.Vert ? rc.Right : rc.Bottom;
    int arrow = std::min(thick, length / 2);
    auto part = [&](int from, int len) {
        return b.Vert ? TRect(0, from, rc.Right, from + len) : TRect(from, 0, from + len, rc.Bottom);
    };
    b.Arrow1 = part(0, arrow);
    b.Arrow2 = part(length - arrow, arrow);
    int trackLen = std::max(0, length - 2 * arrow);
    b.Track = part(arrow, trackLen);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SendMessage(Wnd, SBM_GETSCROLLINFO, 0, LPARAM(&si));
    int range = si.nMax - si.nMin + 1;
    if (range <= 1 || si.nMax <= si.nMin || (si.nPage > 0 && int(si.nPage) >= range) || !IsWindowEnabled(Wnd)) return b;
    int minThumb = std::max(8, thick / 2);
    int len = si.nPage > 0 ? std::max(minThumb, int(Int64(trackLen) * si.nPage / range)) : std::max(minThumb, thick);
    if (len > trackLen) return b;
    int maxPos = std::max(si.nMin, si.nMax - std::max(int(si.nPage) - 1, 0));
    int span = maxPos - si.nMin;
    int start = arrow + (span > 0 ? int(Int64(trackLen - len) * (si.nPos - si.nMin) / span) : 0);
    b.Thumb = part(start, len);
    b.HasThumb = true;
    return b;
}
} // namespace

int TScrollBarStyleHook::PartAt(const TPoint& P) const {
    TCtlBar b = CtlBarLayout(Control()->Handle());
    using SP = TScrollingStyleHook;
    if (!b.Client.Contains(P)) return SP::spNone;
    if (b.Arrow1.Contains(P)) return SP::spLineUp;
    if (b.Arrow2.Contains(P)) return SP::spLineDown;
    if (!b.HasThumb) return SP::spNone;
    if (b.Thumb.Contains(P)) return SP::spThumb;
    return (b.Vert ? P.Y < b.Thumb.Top : P.X < b.Thumb.Left) ? SP::spPageUp : SP::spPageDown;
}

void TScrollBarStyleHook::Paint(HDC DC) {
    HWND h = Control()->Handle();
    TCtlBar b = CtlBarLayout(h);
    DWORD st = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    TCustomStyleServices* s = StyleServices();
    if (st & (SBS_SIZEGRIP | SBS_SIZEBOX)) {
        s->DrawElement(DC, s->GetElementDetails(tsUpperTrackVertNormal), b.Client);
        if (st & SBS_SIZEGRIP) s->DrawElement(DC, s->GetElementDetails(tsSizeBoxRightAlign), b.Client);
        return;
    }
    bool disabled = !IsWindowEnabled(h) || !b.HasThumb;
    DrawScrollBarParts(DC, b.Vert, b.Arrow1, b.Arrow2, b.Track, b.HasThumb ? &b.Thumb : nullptr, disabled,
        FHot, FPressed);
}

bool TScrollBarStyleHook::HandleMessage(TMessage& Message) {
    TWinControl* c = Control();
    if (!c->HandleAllocated()) return false;
    HWND h = c->Handle();
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        if (!StyleClient()) return false;
        Message.Result = 1;
        return true;
    case WM_PAINT: {
        if (!StyleClient()) return false;
        return PaintHookMessage(h, Message, [&](HDC dc) { Paint(dc); });
    }
    case WM_MOUSEMOVE: {
        int part = PartAt(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        if (part != FHot) {
            FHot = part;
            InvalidateRect(h, nullptr, FALSE);
        }
        return false;
    }
    case WM_MOUSELEAVE:
        if (FHot) {
            FHot = 0;
            InvalidateRect(h, nullptr, FALSE);
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        FPressed = PartAt(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        InvalidateRect(h, nullptr, FALSE);
        return false;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (FPressed) {
            FPressed = 0;
            InvalidateRect(h, nullptr, FALSE);
        }
        return false;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TScrollBoxStyleHook

bool TScrollBoxStyleHook::HandleMessage(TMessage& Message) {
    if (Passing(Message)) return false;
    if (TScrollingStyleHook::HandleMessage(Message)) return true;
    TWinControl* c = Control();
    if (!c->HandleAllocated() || !StyleClient()) return false;
    switch (Message.Msg) {
    case WM_ERASEBKGND:
    case WM_PAINT: {
        // The control fills with its Color: the default face colour becomes the style's panel
        // colour, another system colour as the style maps it, and a colour of its own stays.
        // Only that one entry is lent, so graphic children paint as they would elsewhere.
        TColor color = c->Color();
        if (!IsSystemColor(color)) return false;
        TCustomStyleServices* s = StyleServices();
        int index = int(color & 0xFF);
        if (index >= QOZ_SYSCOLOR_COUNT) return false;
        TLentColors lent;
        lent.Lend(index, index == COLOR_BTNFACE ? s->GetStyleColor(scPanel) : s->GetSystemColor(color));
        TLendScope scope(lent);
        CallDefault(Message);
        return true;
    }
    default: return false;
    }
}

void RegisterEditStyleHooks(TStyleHookList& Hooks) {
    SetScrollBarPaintHook(&ScrollBarsRedrawn);
    Hooks.emplace_back(TCustomEdit::StaticClass(), TEditStyleHook::StaticClass());
    Hooks.emplace_back(TCustomMemo::StaticClass(), TMemoStyleHook::StaticClass());
    Hooks.emplace_back(TCustomListBox::StaticClass(), TListBoxStyleHook::StaticClass());
    Hooks.emplace_back(TCustomComboBox::StaticClass(), TComboBoxStyleHook::StaticClass());
    Hooks.emplace_back(TScrollBar::StaticClass(), TScrollBarStyleHook::StaticClass());
    Hooks.emplace_back(TScrollBox::StaticClass(), TScrollBoxStyleHook::StaticClass());
}
