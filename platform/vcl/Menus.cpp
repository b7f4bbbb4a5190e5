#include "vcl/Menus.h"

#include "vcl/Forms.h"
#include "rtl/Clock.h"
#include "vcl/ImgList.h"
#include "vcl/Themes.h"
#include "win/Backend.h"

#include <algorithm>

IMPLEMENT_CLASS(EMenuError)

bool (*MenuItemDrawHook)(TMenuItem* Item, HDC DC, const TRect& Rect, bool Selected) = nullptr;

// ---------------------------------------------------------------------------------------------
// Shortcuts.
TShortCut ShortCut(Word Key, TShiftState Shift) {
    if (Key & 0xFF00) return 0;
    TShortCut r = Key;
    if (Shift.Contains(ssShift)) r |= scShift;
    if (Shift.Contains(ssCtrl)) r |= scCtrl;
    if (Shift.Contains(ssAlt)) r |= scAlt;
    return r;
}

void ShortCutToKey(TShortCut Value, Word& Key, TShiftState& Shift) {
    Key = Value & 0xFF;
    Shift = {};
    if (Value & scShift) Shift.Include(ssShift);
    if (Value & scCtrl) Shift.Include(ssCtrl);
    if (Value & scAlt) Shift.Include(ssAlt);
}

static String KeyName(Word Key) {
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return String(1, Char(Key));
    if (Key >= VK_F1 && Key <= VK_F12) return u"F" + IntToStr(Integer(Key - VK_F1 + 1));
    switch (Key) {
    case VK_BACK: return u"BkSp";
    case VK_TAB: return u"Tab";
    case VK_RETURN: return u"Enter";
    case VK_ESCAPE: return u"Esc";
    case VK_SPACE: return u"Space";
    case VK_PRIOR: return u"PgUp";
    case VK_NEXT: return u"PgDn";
    case VK_END: return u"End";
    case VK_HOME: return u"Home";
    case VK_LEFT: return u"Left";
    case VK_UP: return u"Up";
    case VK_RIGHT: return u"Right";
    case VK_DOWN: return u"Down";
    case VK_INSERT: return u"Ins";
    case VK_DELETE: return u"Del";
    default: return String();
    }
}

String ShortCutToText(TShortCut Value) {
    String name = KeyName(Word(Value & 0xFF));
    if (name.empty()) return String();
    String r;
    if (Value & scShift) r += u"Shift+";
    if (Value & scCtrl) r += u"Ctrl+";
    if (Value & scAlt) r += u"Alt+";
    return r + name;
}

static bool StartsText(const String& Sub, const String& S) {
    return S.size() >= Sub.size() && SameText(S.substr(0, Sub.size()), Sub);
}

TShortCut TextToShortCut(const String& Text) {
    String s = Text;
    TShortCut shift = 0;
    for (;;) {
        if (StartsText(u"Shift+", s)) shift |= scShift, s.erase(0, 6);
        else if (StartsText(u"Ctrl+", s)) shift |= scCtrl, s.erase(0, 5);
        else if (StartsText(u"Alt+", s)) shift |= scAlt, s.erase(0, 4);
        else break;
    }
    for (Word k = 8; k < 255; ++k) {
        String n = KeyName(k);
        if (!n.empty() && SameText(n, s)) return TShortCut(k | shift);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TMenuItem) {
    b.property(u"Action", &TMenuItem::Action, &TMenuItem::SetAction);
    b.property(u"AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).defaultValue(false);
    b.property(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    b.property(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).defaultValue(false);
    b.property(u"Default", &TMenuItem::Default, &TMenuItem::SetDefault).defaultValue(false);
    b.property(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).defaultValue(true);
    b.property(u"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).defaultValue(0);
    b.property(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    b.property(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).defaultValue(-1);
    b.property(u"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).defaultValue(false);
    b.property(u"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).defaultValue(0).typeName(u"TShortCut");
    b.property(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).defaultValue(true);
    b.property(u"OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    Clear();
    delete FActionLink;
}

void TMenuItem::Changed() {}

void TMenuItem::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Changed();
}

void TMenuItem::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    // Radio items of one group: checking one clears the others.
    if (Value && FRadioItem && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->FChecked = false;
    Changed();
}

void TMenuItem::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Changed();
}

void TMenuItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

void TMenuItem::SetDefault(bool Value) {
    if (FDefault == Value) return;
    if (Value && FParent)
        for (TMenuItem* s : FParent->FItems) s->FDefault = false;
    FDefault = Value;
    Changed();
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EMenuError(Format(u"Menu index out of range", {}));
    return FItems[std::size_t(Index)];
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
    if (!FParent) return;
    TMenuItem* p = FParent;
    int count = p->Count();
    Value = std::clamp(Value, 0, count - 1);
    p->Remove(this);
    p->Insert(Value, this);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->FParent) i = i->FParent;
    return i->FMenu;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    if (Item->FParent) throw EMenuError(u"Menu inserted twice");
    if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
    for (TMenuItem* p = this; p; p = p->FParent)
        if (p == Item) throw EMenuError(u"Sub-menu is not in menu");
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
    TMenuItem* i = FItems[std::size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    i->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0) throw EMenuError(u"Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        delete i;
    }
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
    String want = StripHotkey(ACaption);
    for (TMenuItem* i : FItems)
        if (SameText(StripHotkey(i->FCaption), want)) return i;
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    if (FAutoCheck && !(FActionLink && dynamic_cast<TCustomAction*>(FActionLink->Action()) &&
                        static_cast<TCustomAction*>(FActionLink->Action())->AutoCheck()))
        SetChecked(!FChecked);
    TBasicAction* a = Action();
    if (OnClick && (!a || !(OnClick == a->OnExecute))) OnClick(this);
    else if (FActionLink && !ComponentState().Contains(csDesigning)) FActionLink->Execute(this);
    else if (OnClick) OnClick(this);
}

void TMenuItem::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

void TMenuItem::SetAction(TBasicAction* Value) {
    if (!Value) {
        delete FActionLink;
        FActionLink = nullptr;
        return;
    }
    if (!FActionLink) FActionLink = new TActionLink();
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::ActionChanged);
    ActionChanged(Value);
    Value->FreeNotification(this);
}

void TMenuItem::ActionChanged(TObject* Sender) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    FCaption = a->Caption();
    FChecked = a->Checked();
    FEnabled = a->Enabled();
    FHint = a->Hint();
    FImageIndex = a->ImageIndex();
    FVisible = a->Visible();
    FShortCut = a->ShortCut();
    if (!OnClick) OnClick = a->OnExecute;
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) {
        delete FActionLink;
        FActionLink = nullptr;
    }
}

TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    if (auto* m = dynamic_cast<TMenu*>(Value)) m->Items()->Add(this);
    else if (auto* i = dynamic_cast<TMenuItem*>(Value)) i->Add(this);
}

void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TMenuItem* i : FItems)
        if (i->Owner() == Root) Proc(i);
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TMenu) {
    b.property(u"Images", &TMenu::Images, &TMenu::SetImages);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    FItems = new TMenuItem(this);
    FItems->SetSubComponent(true);
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // The root item is owned by us as a component; free its tree before the owner loop runs.
    TMenuItem* root = FItems;
    FItems = nullptr;
    if (root) {
        root->FMenu = nullptr;
        delete root;
    }
}

void TMenu::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value) Value->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMenu::GetChildren(TGetChildProc Proc, TComponent* Root) {
    if (FItems) FItems->GetChildren(Proc, Root);
}

static TMenuItem* FindShortCut(TMenuItem* Item, TShortCut Value) {
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* c = Item->Items(i);
        if (c->ShortCut() == Value && c->Enabled() && c->Visible()) return c;
        if (TMenuItem* r = FindShortCut(c, Value)) return r;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut Value) const {
    if (!Value || !FItems) return nullptr;
    return FindShortCut(FItems, Value);
}

bool TMenu::IsShortCut(TWMKey& Message) {
    TShortCut sc = ::ShortCut(Message.CharCode, KeyDataToShiftState(Message.KeyData));
    TMenuItem* item = FindItemByShortCut(sc);
    if (!item) return false;
    item->Click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The popup window and its tracking loop.
namespace {
constexpr int kItemHeight = 20;
constexpr int kLineHeight = 8;
const Char* const kPopupClass = u"QOZPopupMenuWindow";

struct TPopupState {
    TPopupMenu* Menu = nullptr;
    std::vector<TMenuItem*> Items; // the visible items, in order
    std::vector<TRect> Rects;
    int Selected = -1;
    TMenuItem* Chosen = nullptr;
    bool Done = false;
    HWND Wnd = nullptr;
};
TPopupState* gActivePopup = nullptr;

bool Selectable(TMenuItem* I) { return I->Enabled() && !I->IsLine(); }

// Where the parts of an item go: the check mark left, the caption after it, the shortcut right.
TRect CheckRect(const TRect& R) { return TRect(R.Left + 2, R.Top + 2, R.Left + 18, R.Bottom - 2); }
TRect TextRect(const TRect& R) { return TRect(R.Left + 22, R.Top, R.Right - 8, R.Bottom); }

void PaintClassicItem(HDC dc, TMenuItem* It, const TRect& R, bool Sel) {
    if (It->IsLine()) {
        TRect l(R.Left + 1, R.Top + R.Height() / 2 - 1, R.Right - 1, R.Top + R.Height() / 2 + 1);
        DrawEdge(dc, &l, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (Sel) FillRect(dc, &R, GetSysColorBrush(It->Enabled() ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetTextColor(dc, GetSysColor(!It->Enabled() ? COLOR_GRAYTEXT : Sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (It->Checked()) {
        TRect m = CheckRect(R);
        DrawFrameControl(dc, &m, DFC_MENU, It->RadioItem() ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
    TRect t = TextRect(R);
    String cap = It->Caption();
    DrawText(dc, cap.c_str(), int(cap.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    String sc = ShortCutToText(It->ShortCut());
    if (!sc.empty()) DrawText(dc, sc.c_str(), int(sc.size()), &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

// Under a custom style an item is drawn as every popup menu is in the style.
void PaintStyledItem(HDC dc, TMenuItem* It, const TRect& R, bool Sel) {
    TStyledMenuItem item;
    item.Line = It->IsLine();
    item.Caption = It->Caption();
    item.ShortCut = ShortCutToText(It->ShortCut());
    item.Enabled = It->Enabled();
    item.Checked = It->Checked();
    item.Radio = It->RadioItem();
    item.SubMenu = It->Count() > 0;
    DrawStyledMenuItem(dc, item, R, Sel);
}

void PaintPopup(TPopupState& S, HDC dc) {
    RECT cr{};
    GetClientRect(S.Wnd, &cr);
    bool styled = TStyleManager::IsCustomStyleActive();
    if (styled) DrawStyledMenuBackground(dc, TRect(cr));
    else FillRect(dc, &cr, GetSysColorBrush(COLOR_MENU));
    SetBkMode(dc, TRANSPARENT);
    HFONT font = Screen ? Screen->MenuFont()->Handle() : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    for (std::size_t i = 0; i < S.Items.size(); ++i) {
        TMenuItem* it = S.Items[i];
        bool sel = int(i) == S.Selected;
        if (MenuItemDrawHook && MenuItemDrawHook(it, dc, S.Rects[i], sel)) continue;
        if (styled) PaintStyledItem(dc, it, S.Rects[i], sel);
        else PaintClassicItem(dc, it, S.Rects[i], sel);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

LRESULT PopupWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if ((Msg == WM_NCPAINT || Msg == WM_NCACTIVATE) && TStyleManager::IsCustomStyleActive()) {
        // The menu's frame is the style's popup border, over the window manager's classic one.
        LRESULT r = DefWindowProc(Wnd, Msg, W, L);
        DrawStyledMenuFrame(Wnd);
        return r;
    }
    if (Msg == WM_PAINT && gActivePopup && gActivePopup->Wnd == Wnd) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(Wnd, &ps);
        PaintPopup(*gActivePopup, dc);
        EndPaint(Wnd, &ps);
        return 0;
    }
    if (Msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProc(Wnd, Msg, W, L);
}

int ItemAt(TPopupState& S, TPoint P) {
    for (std::size_t i = 0; i < S.Rects.size(); ++i)
        if (S.Rects[i].Contains(P)) return int(i);
    return -1;
}

void Select(TPopupState& S, int Index) {
    if (S.Selected == Index) return;
    S.Selected = Index;
    InvalidateRect(S.Wnd, nullptr, TRUE);
}

void Step(TPopupState& S, bool Down) {
    int n = int(S.Items.size());
    if (n == 0) return;
    int i = S.Selected;
    for (int k = 0; k < n; ++k) {
        i = Down ? (i + 1) % n : (i <= 0 ? n - 1 : i - 1);
        if (Selectable(S.Items[std::size_t(i)])) {
            Select(S, i);
            return;
        }
    }
}

void Choose(TPopupState& S, int Index) {
    if (Index < 0 || !Selectable(S.Items[std::size_t(Index)])) return;
    S.Chosen = S.Items[std::size_t(Index)];
    S.Done = true;
}

bool HandlePopupMessage(TPopupState& S, MSG& M) {
    switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (M.wParam) {
        case VK_DOWN: Step(S, true); break;
        case VK_UP: Step(S, false); break;
        case VK_RETURN: Choose(S, S.Selected); break;
        case VK_ESCAPE:
        case VK_MENU: S.Done = true; break;
        default: TranslateMessage(&M); break; // letters come back as characters: accelerators
        }
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    case WM_SYSCHAR: {
        for (std::size_t i = 0; i < S.Items.size(); ++i)
            if (Selectable(S.Items[i]) && IsAccel(Word(M.wParam), S.Items[i]->Caption())) {
                Choose(S, int(i));
                break;
            }
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        POINT p{SHORT(LOWORD(M.lParam)), SHORT(HIWORD(M.lParam))};
        if (M.hwnd != S.Wnd) MapWindowPoints(M.hwnd, S.Wnd, &p, 1);
        RECT cr{};
        GetClientRect(S.Wnd, &cr);
        bool inside = TRect(cr).Contains(p);
        if (M.message == WM_MOUSEMOVE) {
            if (inside) Select(S, ItemAt(S, p));
        } else if (M.message == WM_LBUTTONUP || M.message == WM_RBUTTONUP) {
            if (inside) Choose(S, ItemAt(S, p));
        } else if (!inside) {
            S.Done = true;
        }
        return true;
    }
    default: return false;
    }
}
} // namespace

PUBLISHED(TPopupMenu) {
    b.property(u"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).defaultValue(paLeft);
    b.property(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).defaultValue(true);
    b.property(u"OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

HWND TPopupMenu::ActivePopupWindow() { return gActivePopup ? gActivePopup->Wnd : nullptr; }

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::Popup(int X, int Y) {
    if (gActivePopup) return; // one tracking loop at a time
    FPopupPoint = TPoint(X, Y);
    DoPopup(this);
    for (int i = 0; i < FItems->Count(); ++i) FItems->Items(i)->InitiateAction();

    TPopupState s;
    s.Menu = this;
    HDC dc = GetDC(nullptr);
    HFONT font = Screen ? Screen->MenuFont()->Handle() : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int width = 80, y = 2;
    for (int i = 0; i < FItems->Count(); ++i) {
        TMenuItem* it = FItems->Items(i);
        if (!it->Visible()) continue;
        int h = it->IsLine() ? kLineHeight : kItemHeight;
        s.Items.push_back(it);
        s.Rects.push_back(TRect(2, y, 0, y + h));
        y += h;
        if (!it->IsLine()) {
            SIZE sz{};
            String c = StripHotkey(it->Caption());
            GetTextExtentPoint32(dc, c.c_str(), int(c.size()), &sz);
            int w = sz.cx + 40;
            String sc = ShortCutToText(it->ShortCut());
            if (!sc.empty()) {
                GetTextExtentPoint32(dc, sc.c_str(), int(sc.size()), &sz);
                w += sz.cx + 16;
            }
            width = std::max(width, w);
        }
    }
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    for (auto& r : s.Rects) r.Right = width - 2;
    int height = y + 2;
    int left = X;
    if (FAlignment == paRight) left = X - width;
    else if (FAlignment == paCenter) left = X - width / 2;
    if (s.Items.empty()) return;

    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.style = CS_SAVEBITS | CS_DROPSHADOW;
        wc.lpfnWndProc = &PopupWndProc;
        wc.hInstance = HInstance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kPopupClass;
        RegisterClass(&wc);
        registered = true;
    }
    s.Wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kPopupClass, nullptr,
                           WS_POPUP | WS_BORDER, left, Y, width, height, nullptr, nullptr, HInstance, nullptr);
    if (!s.Wnd) return;
    // The frame takes some room: size the window so the client holds every item.
    RECT wr{}, cr{};
    GetWindowRect(s.Wnd, &wr);
    GetClientRect(s.Wnd, &cr);
    SetWindowPos(s.Wnd, HWND_TOPMOST, left, Y, width + (wr.Width() - cr.Width()), height + (wr.Height() - cr.Height()),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    gActivePopup = &s;
    SetCapture(s.Wnd);
    try {
        while (!s.Done) {
            MSG m;
            if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                // Nothing queued: present, then wait; a session where nothing can arrive closes
                // the menu.
                WinProcessPending();
                if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
                const TWinBackend* b = GetWinBackend();
                if (b && b->WaitEvents) {
                    UInt64 due = WinNextDueTime(), now = ClockMilliseconds();
                    int timeout = due == UINT64_MAX ? -1 : due <= now ? 0 : int(std::min<UInt64>(due - now, 0x7FFFFFFF));
                    if (!b->WaitEvents(timeout)) s.Done = true;
                } else {
                    WaitMessage();
                }
                continue;
            }
            if (m.message == WM_QUIT) {
                PostQuitMessage(int(m.wParam));
                break;
            }
            if (GetCapture() != s.Wnd) {
                // Someone took the capture away (another window was activated): close.
                if (m.message != WM_PAINT && m.message != WM_TIMER) s.Done = true;
            }
            if (HandlePopupMessage(s, m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    } catch (...) {
        gActivePopup = nullptr;
        if (GetCapture() == s.Wnd) ReleaseCapture();
        DestroyWindow(s.Wnd);
        throw;
    }
    gActivePopup = nullptr;
    if (GetCapture() == s.Wnd) ReleaseCapture();
    DestroyWindow(s.Wnd);
    if (s.Chosen) s.Chosen->Click();
}
