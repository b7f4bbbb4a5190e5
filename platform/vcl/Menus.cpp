/*
 * Implements keyboard shortcuts, the menu item tree, menus and popup menus. A shortcut packs a key
 * code into its low byte and adds modifier flag bits, and KeyName turns it into text and back.
 * Each TMenuItem holds a parent pointer and a list of children; Insert, Delete and Remove keep the
 * two in step, and Clear and the destructor free the children. A TMenu owns a root item whose
 * FMenu points back to the menu. TPopupMenu builds a native popup from the visible items on each
 * call, tracks it with TrackPopupMenu returning the chosen command, and clicks that item only
 * after the native menu is destroyed.
 */
#include "vcl/Menus.h"

#include "vcl/ImgList.h"
#include "win/WinMenu.h"

#include <algorithm>

IMPLEMENT_CLASS(EMenuError)

// ---------------------------------------------------------------------------------------------
// Shortcuts.
TShortCut ShortCut(Word Key, TShiftState Shift) {
    // A key above the low byte cannot be packed, so the result is 0, which means no shortcut.
    // Example: ShortCut('S', {ssCtrl}) gives 'S' | scCtrl.
    if (Key & 0xFF00) return 0;
    TShortCut r = Key;
    if (Shift.Contains(ssShift)) r |= scShift;
    if (Shift.Contains(ssCtrl)) r |= scCtrl;
    if (Shift.Contains(ssAlt)) r |= scAlt;
    return r;
}

void ShortCutToKey(TShortCut Value, Word& Key, TShiftState& Shift) {
    // Only the low byte is the key; each modifier bit is decoded on its own.
    Key = Value & 0xFF;
    Shift = {};
    if (Value & scShift) Shift.Include(ssShift);
    if (Value & scCtrl) Shift.Include(ssCtrl);
    if (Value & scAlt) Shift.Include(ssAlt);
}

static String KeyName(Word Key) {
    // Digits and capital letters name themselves because their virtual key codes equal their
    // characters.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return String(1, Char(Key));
    // Example: VK_F5 gives VK_F5 - VK_F1 + 1 = 5, so "F5".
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
    // An empty name marks a key with no text form: ShortCutToText then returns empty text and
    // TextToShortCut never matches it.
    default: return String();
    }
}

String ShortCutToText(TShortCut Value) {
    String name = KeyName(Word(Value & 0xFF));
    // A key with no name gives empty text even when modifier bits are set, so BuildMenu shows no
    // shortcut text for it.
    if (name.empty()) return String();
    String r;
    // Prefixes are written in the order Shift, Ctrl, Alt; TextToShortCut accepts them in any
    // order.
    if (Value & scShift) r += u"Shift+";
    if (Value & scCtrl) r += u"Ctrl+";
    if (Value & scAlt) r += u"Alt+";
    return r + name;
}

static bool StartsText(const String& Sub, const String& S) {
    // A case-insensitive prefix test; the length check keeps substr from being asked for more than
    // S holds.
    return S.size() >= Sub.size() && SameText(S.substr(0, Sub.size()), Sub);
}

TShortCut TextToShortCut(const String& Text) {
    String s = Text;
    TShortCut shift = 0;
    for (;;) {
        // Modifier prefixes are stripped repeatedly, and 6, 5 and 4 are their lengths. Example:
        // "ctrl+shift+F5" leaves "F5" with scCtrl | scShift.
        if (StartsText(u"Shift+", s)) shift |= scShift, s.erase(0, 6);
        else if (StartsText(u"Ctrl+", s)) shift |= scCtrl, s.erase(0, 5);
        else if (StartsText(u"Alt+", s)) shift |= scAlt, s.erase(0, 4);
        else break;
    }
    // Scans the key codes for one whose name matches the rest case-insensitively; "F5" gives VK_F5
    // | scCtrl | scShift, and a rest with no match gives 0.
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

// Detaches from the parent first so the parent's list keeps no dangling pointer, then frees the
// children and the action link.
TMenuItem::~TMenuItem() {
    if (FParent) FParent->Remove(this);
    Clear();
    delete FActionLink;
}

// An empty hook; the setters call it only when a value actually changes.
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
    // Only one default per parent: every sibling, this item included, is cleared before the new
    // value is set, and the siblings get no Changed call.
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

// Returns -1 when there is no parent, as for a menu's root item.
int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
    if (!FParent) return;
    TMenuItem* p = FParent;
    int count = p->Count();
    // The clamp fits the list after Remove, which is one shorter. Example: with 3 items, 10
    // becomes 2, and Insert at 2 of the remaining 2 puts the item last.
    Value = std::clamp(Value, 0, count - 1);
    p->Remove(this);
    p->Insert(Value, this);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->FParent) i = i->FParent;
    // Takes FMenu of the topmost item; TMenu's constructor sets it on its root.
    return i->FMenu;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item) return;
    // An item belongs to one parent at a time, so it must be removed before it is moved.
    if (Item->FParent) throw EMenuError(u"Menu inserted twice");
    if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
    // Walks up from this item to refuse inserting an item into itself or its own descendants,
    // which would form a cycle.
    for (TMenuItem* p = this; p; p = p->FParent)
        if (p == Item) throw EMenuError(u"Sub-menu is not in menu");
    // Every check runs before the list changes, so a throw leaves the tree as it was.
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

void TMenuItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
    TMenuItem* i = FItems[std::size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    // Delete only detaches; the item is not freed.
    i->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0) throw EMenuError(u"Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    // Children go from the back, and FParent is cleared before delete so the child's destructor
    // does not call Remove on this item.
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        delete i;
    }
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
    // Hotkey markers are stripped on both sides and the compare ignores case; only direct children
    // are searched and the first match wins.
    String want = StripHotkey(ACaption);
    for (TMenuItem* i : FItems)
        if (SameText(StripHotkey(i->FCaption), want)) return i;
    return nullptr;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // AutoCheck toggles the check here unless the linked action is a TCustomAction with its own
    // AutoCheck set.
    if (FAutoCheck && !(FActionLink && dynamic_cast<TCustomAction*>(FActionLink->Action()) &&
                        static_cast<TCustomAction*>(FActionLink->Action())->AutoCheck()))
        SetChecked(!FChecked);
    TBasicAction* a = Action();
    // OnClick runs directly when it is not the action's OnExecute, which ActionChanged copies into
    // an empty OnClick. Otherwise the link executes the action, but at design time OnClick is
    // called instead.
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
    // The link is created once and reused when the action changes.
    if (!FActionLink) FActionLink = new TActionLink();
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::ActionChanged);
    // Copies the action's state at once; FreeNotification then lets Notification drop the link
    // when the action is freed.
    ActionChanged(Value);
    Value->FreeNotification(this);
}

void TMenuItem::ActionChanged(TObject* Sender) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    // Fields are set directly, not through the setters, so neither the radio-group clearing nor
    // Changed runs.
    FCaption = a->Caption();
    FChecked = a->Checked();
    FEnabled = a->Enabled();
    FHint = a->Hint();
    FImageIndex = a->ImageIndex();
    FVisible = a->Visible();
    FShortCut = a->ShortCut();
    // OnClick is filled only when empty, and Click tells it apart by comparing it with OnExecute.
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
    // Items directly under a menu's root report the menu as their parent component; deeper items
    // report their parent item.
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (FParent) FParent->Remove(this);
    // Adding to a TMenu means adding to its root item.
    if (auto* m = dynamic_cast<TMenu*>(Value)) m->Items()->Add(this);
    else if (auto* i = dynamic_cast<TMenuItem*>(Value)) i->Add(this);
}

void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Only children owned by Root are reported.
    for (TMenuItem* i : FItems)
        if (i->Owner() == Root) Proc(i);
}

// ---------------------------------------------------------------------------------------------
PUBLISHED(TMenu) {
    b.property(u"Images", &TMenu::Images, &TMenu::SetImages);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root item is owned by the menu as a component, marked as a subcomponent and linked back
    // through FMenu.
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
    // Free notification follows the list, so Notification can clear FImages when the list is
    // freed.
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
    // Depth first and in order: an item is tested before its children. Disabled or hidden items
    // never match, but their children are still searched.
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* c = Item->Items(i);
        if (c->ShortCut() == Value && c->Enabled() && c->Visible()) return c;
        if (TMenuItem* r = FindShortCut(c, Value)) return r;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut Value) const {
    // 0 means no shortcut and never matches.
    if (!Value || !FItems) return nullptr;
    return FindShortCut(FItems, Value);
}

bool TMenu::IsShortCut(TWMKey& Message) {
    // Builds the shortcut from the message's key code and the modifiers in its key data; returns
    // true only when an item was clicked.
    TShortCut sc = ::ShortCut(Message.CharCode, KeyDataToShiftState(Message.KeyData));
    TMenuItem* item = FindItemByShortCut(sc);
    if (!item) return false;
    item->Click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The popup menu is shown by the window manager: a menu built from the visible items, tracked
// by TrackPopupMenu and painted as every menu is (so styles reach it through the one hook).
namespace {
// Null when no popup is tracking; Popup uses it to refuse nesting, and FindPopupWindow uses it to
// pick the window.
HMENU gPopupHandle = nullptr; // the menu a TPopupMenu is tracking

// Appends Parent's visible items to a new menu; Items collects the commands, whose identifier is
// their index there plus one.
HMENU BuildMenu(TMenuItem* Parent, std::vector<TMenuItem*>& Items) {
    // Submenus are built into the same Items vector, so each command identifier is unique across
    // the whole tree.
    HMENU h = CreatePopupMenu();
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* it = Parent->Items(i);
        it->InitiateAction(); // an action may show, hide or rename it
        if (!it->Visible()) continue;
        if (it->IsLine()) {
            AppendMenu(h, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (!it->Enabled()) flags |= MF_GRAYED;
        if (it->Checked()) flags |= MF_CHECKED;
        if (it->RadioItem()) flags |= MFT_RADIOCHECK;
        String text = it->Caption();
        String sc = ShortCutToText(it->ShortCut());
        if (!sc.empty()) text += u"\t" + sc;
        if (it->Count() > 0) {
            AppendMenu(h, flags | MF_POPUP, UINT_PTR(BuildMenu(it, Items)), text.c_str());
        } else {
            Items.push_back(it);
            // The identifier is the size after the push, so the first command gets 1 and 0 stays
            // free for "nothing chosen". Example: the third command gets 3 and maps to Items[2].
            AppendMenu(h, flags, UINT_PTR(Items.size()), text.c_str());
        }
        // The item just appended is at position count - 1.
        if (it->Default()) SetMenuDefaultItem(h, UINT(GetMenuItemCount(h) - 1), TRUE);
    }
    return h;
}

// Searched from the root down: Item may have been freed while the menu was open.
bool InTree(TMenuItem* Root, TMenuItem* Item) {
    // Only compares pointers and never dereferences Item.
    for (int i = 0; i < Root->Count(); ++i)
        if (Root->Items(i) == Item || InTree(Root->Items(i), Item)) return true;
    return false;
}

BOOL FindPopupWindow(HWND Wnd, LPARAM Found) {
    // "#32768" is the system class of popup menu windows; MN_GETHMENU asks each such window for
    // its menu so that only the tracked one matches.
    Char cls[16] = {};
    GetClassName(Wnd, cls, 16);
    // Returning TRUE goes on with the enumeration, and FALSE stops it once the window is found.
    if (String(cls) != u"#32768" || HMENU(SendMessage(Wnd, MN_GETHMENU, 0, 0)) != gPopupHandle) return TRUE;
    *reinterpret_cast<HWND*>(Found) = Wnd;
    return FALSE;
}
} // namespace

PUBLISHED(TPopupMenu) {
    b.property(u"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).defaultValue(paLeft);
    b.property(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).defaultValue(true);
    b.property(u"OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

HWND TPopupMenu::ActivePopupWindow() {
    if (!gPopupHandle) return nullptr;
    HWND found = nullptr;
    EnumWindows(&FindPopupWindow, LPARAM(&found));
    return found;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::Popup(int X, int Y) {
    if (gPopupHandle) return; // one tracking loop at a time
    // The point is saved and OnPopup runs before the menu is built, so the handler can still
    // change the items.
    FPopupPoint = TPoint(X, Y);
    DoPopup(this);
    std::vector<TMenuItem*> items;
    HMENU h = BuildMenu(FItems, items);
    // A menu with nothing visible is not shown.
    if (GetMenuItemCount(h) <= 0) {
        DestroyMenu(h);
        return;
    }
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen identifier instead of posting a
    // command; TPM_NONOTIFY suppresses its notification messages.
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
    if (FAlignment == paRight) flags |= TPM_RIGHTALIGN;
    else if (FAlignment == paCenter) flags |= TPM_CENTERALIGN;
    gPopupHandle = h;
    int id = 0;
    // Both paths clear the handle and destroy the menu, so a throw during tracking does not leave
    // later Popup calls refused.
    try {
        id = TrackPopupMenu(h, flags, X, Y, 0, nullptr, nullptr);
    } catch (...) {
        gPopupHandle = nullptr;
        DestroyMenu(h);
        throw;
    }
    gPopupHandle = nullptr;
    DestroyMenu(h);
    // The chosen item's Click runs after the menu is gone, if the item is still in this menu.
    if (id > 0 && std::size_t(id) <= items.size() && InTree(FItems, items[std::size_t(id) - 1]))
        items[std::size_t(id) - 1]->Click();
}
