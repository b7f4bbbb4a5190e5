#pragma once
// Style hooks of edits, memos, list boxes, combo boxes and their lists, scroll bars, window scroll bars and scroll boxes.
#include "vcl/Themes.h"

// The window scroll bars (drawn by the window manager in the non-client area) and the client-edge
// border of a control, in the style; the edit, list box, combo box and scroll box hooks build on it.
class TScrollingStyleHook : public TStyleHook {
    DECLARE_CLASS(TScrollingStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    ~TScrollingStyleHook() override;
    bool HandleMessage(TMessage& Message) override;

    // A part of a window scroll bar: Bar is SB_HORZ or SB_VERT (-1 for none), Part one of the
    // values below.
    enum TScrollPart { spNone, spLineUp, spPageUp, spThumb, spPageDown, spLineDown };
    struct TScrollBarPart {
        int Bar = -1;
        TScrollPart Part = spNone;
        bool operator==(const TScrollBarPart&) const = default;
    };
    // Where the window scroll bars of Wnd lie, relative to its window's top-left; empty when off.
    static TRect WindowScrollBarRect(HWND Wnd, int Bar);
    // The part of Wnd's window scroll bars under a point relative to the window's top-left.
    static TScrollBarPart WindowScrollBarPartAt(HWND Wnd, const TPoint& P);
    // Paints the style's scroll bars over Wnd's window scroll bars into its window DC.
    static void PaintWindowScrollBars(HWND Wnd, HDC WindowDC, const TScrollBarPart& Hot, const TScrollBarPart& Pressed);
    // Paints the style's edit border over Wnd's frame (everything outside the client area and
    // the scroll bars) into its window DC.
    static void PaintWindowBorder(HWND Wnd, HDC WindowDC, TThemedEdit State);

protected:
    // Runs the control's own handling of Message, with this hook stepping aside; false when
    // the hook was destroyed meanwhile (the control's window went), so the caller must return.
    bool CallDefault(TMessage& Message);
    // True for the message CallDefault is handing on: every hook of the family lets it pass.
    bool Passing(const TMessage& Message) const { return &Message == FPassing; }
    // The non-client area: border and window scroll bars, painted now.
    void PaintNonClient();
    virtual TThemedEdit BorderState() const;
    bool MouseOver() const { return FMouseInClient || FMouseInFrame || FMouseInChild; }
    // The pointer over a child window that is part of the control (a combo box's edit).
    void SetMouseInChild(bool Value);
    // Repaints what shows the hot state; the frame by default.
    virtual void HotChanged();

private:
    friend struct TScrollingHookAccess;
    void Attach();
    TMessage* FPassing = nullptr;
    HWND FAttached = nullptr;
    bool FMouseInClient = false;
    bool FMouseInFrame = false;
    bool FMouseInChild = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    TScrollBarPart FHot, FPressed;
};

// Edits and memos: the field in scEdit (scEditDisabled), text in the edit box text colours,
// selection in the style's highlight, the client edge as the style's edit border.
class TEditStyleHook : public TScrollingStyleHook {
    DECLARE_CLASS(TEditStyleHook, TScrollingStyleHook)
public:
    using TScrollingStyleHook::TScrollingStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

class TMemoStyleHook : public TEditStyleHook {
    DECLARE_CLASS(TMemoStyleHook, TEditStyleHook)
public:
    using TEditStyleHook::TEditStyleHook;
};

// List boxes: background in scListBox, item text in the list item colours, selected items in
// the style's highlight; owner-drawn items are left to their owner.
class TListBoxStyleHook : public TScrollingStyleHook {
    DECLARE_CLASS(TListBoxStyleHook, TScrollingStyleHook)
public:
    using TScrollingStyleHook::TScrollingStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

// Combo boxes: the field, its border and drop-down button, the edit part and the dropped list
// (reached by subclassing the list window) in the style.
class TComboBoxStyleHook : public TScrollingStyleHook {
    DECLARE_CLASS(TComboBoxStyleHook, TScrollingStyleHook)
public:
    using TScrollingStyleHook::TScrollingStyleHook;
    ~TComboBoxStyleHook() override;
    bool HandleMessage(TMessage& Message) override;
    // The drop-down button's rectangle in client coordinates (empty for a simple combo box).
    TRect ButtonRect() const;

protected:
    void HotChanged() override;

private:
    friend struct TComboListAccess;
    // The list and the edit part are windows of the combo box class, not controls: they are
    // subclassed while the hook lives.
    void HookChildren();
    void Hook(HWND& Field, HWND Child, bool IsList);
    void Unhook(HWND& Field);
    HWND FList = nullptr;
    HWND FEdit = nullptr;
};

// Scroll bar controls (the SCROLLBAR class): arrows, track and thumb, with hot and pressed parts.
class TScrollBarStyleHook : public TStyleHook {
    DECLARE_CLASS(TScrollBarStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;

private:
    int PartAt(const TPoint& P) const;
    void Paint(HDC DC);
    int FHot = 0;
    int FPressed = 0;
};

// Scroll boxes: background (scPanel for the default face colour), border and window scroll bars.
class TScrollBoxStyleHook : public TScrollingStyleHook {
    DECLARE_CLASS(TScrollBoxStyleHook, TScrollingStyleHook)
public:
    using TScrollingStyleHook::TScrollingStyleHook;
    bool HandleMessage(TMessage& Message) override;
};
