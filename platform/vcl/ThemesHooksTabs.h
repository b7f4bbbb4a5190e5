#pragma once
// Style hooks of page controls, tab sheets, header controls and popup menus.
#include "vcl/Themes.h"

// Page controls: tabs, pane and scroll arrows in the style; the hot tab follows the mouse.
class TTabControlStyleHook : public TStyleHook {
    DECLARE_CLASS(TTabControlStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;

    // The hot part under the mouse: a tab index, or one of these.
    static constexpr int kNone = -1, kLeftArrow = -2, kRightArrow = -3;
    int HotPart() const { return FHot; }

private:
    void Paint(HDC DC);
    int PartAt(TPoint P) const;
    int FHot = kNone;
};

// Tab sheets: the client area in the style's face colour (or the sheet's own colour).
class TTabSheetStyleHook : public TStyleHook {
    DECLARE_CLASS(TTabSheetStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
};

class TCanvas;

// Header controls: sections normal, hot and pressed, and the empty area after the last one;
// owner-drawn sections stay with their owner.
class THeaderStyleHook : public TStyleHook {
    DECLARE_CLASS(THeaderStyleHook, TStyleHook)
public:
    using TStyleHook::TStyleHook;
    bool HandleMessage(TMessage& Message) override;
    int HotSection() const { return FHot; }
    int PressedSection() const { return FInside ? FPressed : -1; }

protected:
    // Paints the section of item Index in R, or with Index -1 and IsBackground the header's
    // background (the area the sections leave). Descendants paint sections their own way here.
    virtual void DrawHeaderSection(TCanvas* Canvas, const TRect& R, int Index, const String& Text, bool IsPressed,
        bool IsBackground, bool IsRightToLeft);

private:
    void Paint(HDC DC);
    int SectionAt(TPoint P, bool* OnDivider = nullptr) const;
    int FHot = -1;
    int FPressed = -1;      // the section the left button went down on
    bool FInside = false;   // the mouse is still over the pressed section
    bool FOnDivider = false; // the left button went down on a divider: a resize is running
    int FGrabX = 0;
    int FDropPos = -1;      // where a section dragged to a new place would go, in display order
};

// Popup menus are no controls: the window manager's menus (the component library's popup menus
// among them) paint through these under a custom style, in the same item geometry (a check mark at
// the left, the caption after it, the shortcut and a sub-menu arrow at the right).
struct TStyledMenuItem {
    String Caption;  // "&" marks the accelerator
    String ShortCut; // right-aligned
    bool Line = false;
    bool Enabled = true;
    bool Checked = false;
    bool Radio = false;
    bool SubMenu = false;
};
void DrawStyledMenuBackground(HDC DC, const TRect& ClientRect);
void DrawStyledMenuItem(HDC DC, const TStyledMenuItem& Item, const TRect& R, bool Selected);
