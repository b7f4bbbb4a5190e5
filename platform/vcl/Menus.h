#pragma once
// Menus: menu items in a tree (TMenuItem), menus that own such a tree (TMenu) and the popup
// menu (TPopupMenu), shown and tracked as a window manager's popup menu built from its items.

#include "vcl/ActnList.h"
#include "vcl/Controls.h"

class TMenu;
class TCustomImageList;

DECLARE_EXCEPTION(EMenuError, Exception)

enum TPopupAlignment { paLeft, paRight, paCenter };
REGISTER_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

// Shortcuts: a virtual key in the low byte and scShift, scCtrl, scAlt above it.
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(Word Key, TShiftState Shift);
String ShortCutToText(TShortCut Value);
TShortCut TextToShortCut(const String& Text);
void ShortCutToKey(TShortCut Value, Word& Key, TShiftState& Shift);

class TMenuItem : public TComponent {
    DECLARE_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    Byte GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
    void SetAction(TBasicAction* Value);

    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    TMenu* GetParentMenu() const;
    bool IsLine() const { return FCaption == u"-"; }
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out of the menu without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    int IndexOf(TMenuItem* Item) const;
    TMenuItem* Find(const String& ACaption) const;
    virtual void Click();
    void InitiateAction();

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    void ActionChanged(TObject* Sender);
    void Changed();
    String FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FAutoCheck = false;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    Byte FGroupIndex = 0;
    String FHint;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> FItems;
    TActionLink* FActionLink = nullptr;
};

class TMenu : public TComponent {
    DECLARE_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The item whose shortcut this key is, or null.
    TMenuItem* FindItemByShortCut(TShortCut Value) const;
    bool IsShortCut(TWMKey& Message);

protected:
    TMenuItem* FItems;
    TCustomImageList* FImages = nullptr;
};

class TPopupMenu : public TMenu {
    DECLARE_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Shows the visible items at the screen point as a window manager's popup menu (items with
    // sub-items open sub-menus) and runs until it closes; the chosen item's Click runs after the
    // menu is gone.
    virtual void Popup(int X, int Y);
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    TPoint PopupPoint() const { return FPopupPoint; }
    // The "#32768" window of the open menu (null when closed), for tests.
    static HWND ActivePopupWindow();

    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup(TObject* Sender);

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPopupAlignment FAlignment = paLeft;
    TPoint FPopupPoint{-1, -1};
};
